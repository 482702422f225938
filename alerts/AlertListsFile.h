#pragma once
// The file that keeps the outside alert window's symbol lists across restarts
// ("AlertSymbolLists.txt" in the working directory, beside the settings files). Text, one
// record a line:
//
//   Kestrelvane alert symbol lists 1
//   L,<id>,<name>        a list (id 1 and up, each once; the name is the rest of the line)
//   S,<symbol>           a symbol of the list above it
//
// The reader takes a file whole or not at all: a missing header, an unknown line, a symbol
// before any list, a repeated id or symbol, a text that is empty, too long (63 bytes), not
// UTF-8 or holding a control character (and a symbol holding a comma), or more lists or
// symbols than the window reads, and the file is refused with the reason.
//
// Threading: free functions without state; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kAlertListsFileName = "AlertSymbolLists.txt";
inline constexpr int kAlertListsFileMaxLists = 1000;
inline constexpr int kAlertListsFileMaxSymbols = 10000;   // per list

struct CAlertSymbolListRecord {
    int32_t id = 0;
    std::string name;
    std::vector<std::string> symbols;

    bool operator==(const CAlertSymbolListRecord&) const = default;
};

std::string FormatAlertListsFile(const std::vector<CAlertSymbolListRecord>& lists);
// The lists of a whole file; none (with the reason in *error) when the file is refused.
std::optional<std::vector<CAlertSymbolListRecord>> ParseAlertListsFile(std::string_view text,
                                                                       std::string* error = nullptr);
