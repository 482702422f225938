#pragma once
// The pieces of the dispatcher that other parts read or reuse: the top-list table it fills,
// the walks over window registries, and the small readers of the fields it looks at.
//
// Threading: g_TopLists is written by the dispatcher and read by the top-list windows, both
// under its own lock. The walks hold one registry lock at a time.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/controls/WindowRegistry.h"

// Top-list rows: markets 'A', 'N', 'Q' x lists 'S', 'W', 'V', 'L', 'G' x 20 rows ('0'..'C')
// x six texts of at most 29 characters (symbol, then fields 3 to 7 of the row's message).
class CTopListTable {
public:
    static constexpr int kMarkets = 3;
    static constexpr int kLists = 5;
    static constexpr int kRows = 20;
    static constexpr int kFields = 6;
    static constexpr int kFieldBytes = 30;

    static constexpr int kTables = kMarkets * kLists;

    using Row = std::array<std::string, kFields>;
    // One table as stored: 20 rows of six NUL-terminated 30-byte texts.
    using RawTable = std::array<std::array<std::array<char, kFieldBytes>, kFields>, kRows>;

    // Index of a market / list letter or row character, -1 when unknown.
    static int MarketIndex(char market);
    static int ListIndex(char list);
    static int RowIndex(char row);

    // Stores the six texts (each cut to 29 characters); false for an unknown letter or row.
    bool Store(char market, char list, char row, const std::array<std::string_view, kFields>& fields);
    // The row as stored (empty texts when never stored or unknown).
    Row Get(char market, char list, int row) const;
    // Table `table` (market index * kLists + list index) copied whole under the lock, so a
    // reader never sees a row half stored; false, and `out` untouched, outside 0..kTables-1.
    bool CopyTable(int table, RawTable& out) const;
    void Clear();

private:
    mutable std::mutex lock_;
    char cells_[kMarkets][kLists][kRows][kFields][kFieldBytes] = {};
};

extern CTopListTable g_TopLists;

// Every window of each kind gets OnServerMessage(message, pointer to a copy of length, 0),
// kind after kind, each registry under its own lock. Returns the number of windows reached.
int SendToWindowsOfKinds(std::initializer_list<WindowKind> kinds, const char* message, short length);
// Only the first registered window of the kind. Returns 1 when there was one.
int SendToFirstWindowOfKind(WindowKind kind, const char* message, short length);

// The symbol that starts at message[offset + 1] and runs to the next ',' or the frame's ETX;
// nullopt when offset is not above 0, the symbol is empty or longer than 19 characters.
std::optional<std::string_view> RoutedSymbol(const char* message, int length, int offset);

// A decimal number field: empty is 0; nullopt for anything that is not a whole number text.
std::optional<double> NumberField(std::string_view text);
