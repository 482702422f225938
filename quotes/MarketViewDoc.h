#pragma once
// CMarketViewDoc: the settings and rows of one market view, its ".mar" file.
//
// File layout, all int32 little-endian unless said otherwise:
//   show flags of Symbol, Name, Last, Pre_Cls, Open, Hi, Low, Change Close, %Change Close,
//     Change Open, %Change Open, Volume, Ask, Bid, Time, Yr_High, Yr_Low, Earn/Shr;
//     of Div/Shr, Yield, Avg_Vol, Ask Size, Bid Size; of P/E, Mkt_Cap; of Hi App, Low App, VWAP
//   colours: alternate background, background, downtick, text, text background, uptick
//   alternate-row period | 28 reserved ints | LOGFONT (14 members, face 32 bytes)
//   widths of Symbol .. Bid; of Ask Size, Bid Size, Hi App, Low App; of Time, Yr_High, Yr_Low,
//     Earn/Shr, P/E, Mkt_Cap, Div/Shr, Yield, Avg_Vol; of VWAP
//   link key | always on top | 100 column-order ints | grid lines | show flag of Currency |
//   reserved int | width of Currency
//   symbol map: count, then per row its key (string) and the row object (CMarketViewRow)
//
// A file is refused as a whole (and the document keeps its defaults) when bytes are missing or
// left over, a row is not a CMarketViewRow of schema 2 or is null, a key is repeated or differs
// from its row's symbol key, the rows' grid items are not 0..count-1 each once, or a
// column-order entry lies outside 0..99.
//
// Threading: settings on the user-interface thread. The symbol map and its rows are shared
// with the window's worker: both sides hold MapLock() while they read or change them, and so
// do storing and loading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/threads/CriticalSection.h"
#include "quotes/MarketViewRow.h"
#include "shell/controls/DataWindowDoc.h"

// The 29 data columns, in table order (the order they are inserted into the grid).
enum MarketViewColumn : int {
    kMvSymbol = 0, kMvName, kMvLast, kMvPreCls, kMvOpen, kMvHi, kMvLow, kMvChangeClose,
    kMvPctChangeClose, kMvChangeOpen, kMvPctChangeOpen, kMvVolume, kMvAsk, kMvBid, kMvAskSize,
    kMvBidSize, kMvHiApp, kMvLowApp, kMvTime, kMvYrHigh, kMvYrLow, kMvEarnShr, kMvPE, kMvMktCap,
    kMvDivShr, kMvYield, kMvAvgVol, kMvVWAP, kMvCurrency,
    kMarketViewColumns   // 29
};

struct MarketViewColumnInfo {
    const char* title;
    bool rightAligned;
    bool shownByDefault;
    int32_t defaultWidth;
    bool numericSort;   // sorts as numbers (the rest compare as text)
};

// Indexed by MarketViewColumn.
extern const std::array<MarketViewColumnInfo, kMarketViewColumns> kMarketViewColumnTable;

// Grid position 0: always there, never filled.
inline constexpr const char* kMarketViewPlaceholderTitle = "Refrence";
inline constexpr int32_t kMarketViewPlaceholderWidth = 0;   // left-aligned
// Behind the last shown data column.
inline constexpr int kMarketViewSpareColumns = 20;
inline constexpr const char* kMarketViewSpareTitle = " ";
inline constexpr int32_t kMarketViewSpareWidth = 80;        // right-aligned

// Symbol key -> owned row, iterated in the order the framework's string map of 10 hash buckets
// keeps (bucket by bucket, newest first inside a bucket), which is the order of the file.
class CMarketViewRowMap {
public:
    static constexpr size_t kHashTableSize = 10;

    CMarketViewRowMap() = default;
    CMarketViewRowMap(const CMarketViewRowMap&) = delete;
    CMarketViewRowMap& operator=(const CMarketViewRowMap&) = delete;
    CMarketViewRowMap(CMarketViewRowMap&&) noexcept = default;
    CMarketViewRowMap& operator=(CMarketViewRowMap&&) noexcept = default;

    CMarketViewRow* Lookup(std::string_view key) const;
    // Takes the row under its symbol key; nullptr (and the row is dropped) when the key is
    // there already.
    CMarketViewRow* Add(std::unique_ptr<CMarketViewRow> row);
    // Deletes the row; false when the key is not there.
    bool Remove(std::string_view key);
    void RemoveAll();
    size_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // The rows in map order.
    std::vector<CMarketViewRow*> Rows() const;

    static size_t BucketOf(std::string_view key);

private:
    struct Entry {
        std::string key;
        std::unique_ptr<CMarketViewRow> row;
    };
    std::array<std::vector<Entry>, kHashTableSize> buckets_;   // front = newest
    size_t count_ = 0;
};

class CMarketViewDoc : public CDataWindowDoc {
public:
    static constexpr int kColumnOrderEntries = 100;
    static constexpr int kReservedInts = 28;
    static constexpr std::array<int32_t, kReservedInts> kDefaultReserved = {
        1, -1, 2, 3, -1, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, 13, 14, 15, 16, 17};

    CMarketViewDoc();
    ~CMarketViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    // Also sets every row's snapshot state to 0.
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // The framework's save (a layout, Save As); a file that cannot be written is also logged.
    bool OnSaveDocument(const std::string& path) override;

    // Held by the worker and the user-interface thread around the map and its rows.
    pf::CriticalSection& MapLock() const { return mapLock_; }
    CMarketViewRowMap& GetSymbolMap() { return d_.map; }
    const CMarketViewRowMap& GetSymbolMap() const { return d_.map; }

    // col is a MarketViewColumn; outside 0..28 reads 0 and writes nothing.
    int32_t GetShowFlag(int col) const;
    void SetShowFlag(int col, int32_t v);
    int32_t GetColumnWidth(int col) const;
    void SetColumnWidth(int col, int32_t v);

    const pf::LogFont& GetLogFont() const { return d_.font; }
    void SetLogFont(const pf::LogFont& lf) { d_.font = lf; }

    pf::COLORREF GetDowntickColor() const { return d_.downtick; }
    void SetDowntickColor(pf::COLORREF c) { d_.downtick = c; }
    pf::COLORREF GetUptickColor() const { return d_.uptick; }
    void SetUptickColor(pf::COLORREF c) { d_.uptick = c; }
    pf::COLORREF GetTextColor() const { return d_.text; }
    void SetTextColor(pf::COLORREF c) { d_.text = c; }
    pf::COLORREF GetAltBkColor() const { return d_.altBk; }
    void SetAltBkColor(pf::COLORREF c) { d_.altBk = c; }
    pf::COLORREF GetTextBkColor() const { return d_.textBk; }
    void SetTextBkColor(pf::COLORREF c) { d_.textBk = c; }
    pf::COLORREF GetBkColor() const { return d_.bk; }
    void SetBkColor(pf::COLORREF c) { d_.bk = c; }

    int32_t GetPeriod() const { return d_.period; }          // alternate-row period N
    void SetPeriod(int32_t v) { d_.period = v; }
    int32_t GetGridLines() const { return d_.gridLines; }
    void SetGridLines(int32_t v) { d_.gridLines = v; }
    int32_t GetAlwaysOnTop() const { return d_.alwaysOnTop; }
    void SetAlwaysOnTop(int32_t v) { d_.alwaysOnTop = v; }
    int32_t GetLinkKey() const { return d_.linkKey; }
    void SetLinkKey(int32_t v) { d_.linkKey = v; }

    // The header order block (100 entries; the header uses its first header-count ones).
    const std::array<int32_t, kColumnOrderEntries>& GetColumnOrder() const { return d_.columnOrder; }
    // Copies up to 100 entries from the header's order array; the rest stay.
    void SetColumnOrder(std::span<const int> order);
    // The first `headerCount` entries when they are an order of 0..headerCount-1; empty when
    // they are not (the header then keeps its own order) or headerCount is outside 1..100.
    std::vector<int> HeaderOrder(int headerCount) const;

    int32_t GetReserved(int i) const;    // the 28-entry table; outside 0..27 reads 0
    int32_t GetReservedInt() const { return d_.reservedInt; }

private:
    struct Data {
        std::array<int32_t, kMarketViewColumns> show{};
        std::array<int32_t, kMarketViewColumns> width{};
        std::array<int32_t, kReservedInts> reserved = kDefaultReserved;
        int32_t period = 1;
        int32_t reservedInt = -1;
        pf::LogFont font;
        pf::COLORREF downtick = 0, uptick = 0, text = 0, altBk = 0, textBk = 0, bk = 0;
        int32_t gridLines = 1;
        CMarketViewRowMap map;
        int32_t linkKey = -1;
        int32_t alwaysOnTop = 0;
        std::array<int32_t, kColumnOrderEntries> columnOrder{};
        Data();
    };
    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data d_;
    mutable pf::CriticalSection mapLock_;
};
