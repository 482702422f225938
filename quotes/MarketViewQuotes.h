#pragma once
// CMarketViewQuotes: how a market view applies one Level I message to its rows and cells.
//
//   '2' trade       (sub-kind in byte 2; fields from byte 3: key, -, price, size or volume,
//                    time as three bytes each plus 45, day volume of sub-kind '2')
//   '3' bid and ask (fields from byte 2: key, -, bid, bid size, ask, ask size)
//   '4' one field   (code in byte 2; fields from byte 3: key, -, value)
//   '6' full record (fields from byte 2; a snapshot when the byte before ETX is 0x04; field 1
//                    '*' unknown symbol, '$' not permitted, its second character a fraction code)
//
// A cell is written only when its value changed by more than 0.000001 (a snapshot writes
// every cell); a cell that takes a field of the message gets the field's own text, computed
// values are "%.4f" (or fraction notation for the prices of fraction-priced rows), integers
// "%d". Fields are cut to 63 bytes; messages for keys not in the map are ignored.
//
// A futures row reads its contract's notation from the one table (FuturesReadingCode), as
// every futures window does: a quote that comes before the row's own record is read in the
// notation the quote or the table names, and its prices are left alone while neither knows.
//
// Threading: Apply runs on the window's worker with the document's map lock held; the sink's
// calls happen under it too and must not wait for the user-interface thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quotes/MarketViewDoc.h"

// The subscription of a row's kind: 0 Level I on the main server, 1 option Level I and 2
// futures Level I on the option server.
struct MarketViewKindSubscription {
    uint32_t mask;
    int target;
    int chartKind;   // the chart data service's code of the kind
};
// nullptr for kinds other than 0, 1, 2 (such rows are not subscribed).
const MarketViewKindSubscription* MarketViewSubscriptionOf(int kind);

class CMarketViewQuotes {
public:
    // Grid position of every data column, -1 while it is hidden.
    using Positions = std::array<int, kMarketViewColumns>;

    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void SetCellText(int item, int column, std::string_view text) = 0;
        // kArrowDown or kArrowUp on the item's Symbol cell.
        virtual void SetItemArrow(int item, int image) = 0;
        // A '*' or '$' record: the row goes and the user is told (without waiting).
        virtual void RemoveRow(const std::string& key, bool notPermitted) = 0;
        // Whether the first full record applied should pass its symbol to the linked windows
        // (the flag is cleared by the call).
        virtual bool TakeLinkPending() = 0;
    };

    static constexpr int kArrowDown = 0;
    static constexpr int kArrowUp = 1;
    static constexpr size_t kFieldMax = 63;
    static constexpr double kThreshold = 0.000001;

    // What Apply leaves for the caller to do once the lock is released.
    struct Result {
        bool applied = false;
        std::string linkKey;   // not empty: pass it to the link group
        int linkKind = 0;
    };

    CMarketViewQuotes(CMarketViewRowMap& map, const Positions& positions, Sink& sink)
        : map_(map), positions_(positions), sink_(sink) {}

    // One message from SOH to ETX (`length` bytes).
    Result Apply(const char* message, int length);

    // The display text of a price of the row: fraction notation for fraction rows, else "%.4f".
    static std::string FormatPrice(const CMarketViewRow& row, double value);
    static double ParsePrice(const CMarketViewRow& row, std::string_view text);

private:
    void ApplyTrade(std::string_view body, char subKind);
    void ApplyBidAsk(std::string_view body);
    void ApplyFieldUpdate(std::string_view body, char code);
    void ApplyLevel1(std::string_view body, bool snapshot, Result& result);
    void ApplyLastSale(CMarketViewRow& row, double price, const std::string& priceText, bool setsOpen);
    void ApplyDerived(CMarketViewRow& row, bool writeAll, double changeOpenThreshold, double pctCloseThreshold);
    void UpdateChangeClose(CMarketViewRow& row, bool writeAll, double pctThreshold);
    void UpdateChangeOpen(CMarketViewRow& row, bool writeAll, double threshold);
    void UpdateApproach(CMarketViewRow& row, bool writeAll);
    void SetArrow(const CMarketViewRow& row);
    // Brings a futures row's notation up to the table after the message's descriptor (`record`
    // for a full record); false while the prices of the row cannot be read.
    static bool TakeNotation(CMarketViewRow& row, std::string_view key, std::string_view descriptor, bool record);
    void WriteCell(const CMarketViewRow& row, int column, std::string_view text);
    bool IsShown(int column) const { return positions_[static_cast<size_t>(column)] >= 0; }

    CMarketViewRowMap& map_;
    const Positions& positions_;
    Sink& sink_;
};
