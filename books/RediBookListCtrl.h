#pragma once
// CRediBookListCtrl: one side (bids or asks) of the INCA order book. Like CBookListCtrl it
// keeps exactly 50 rows sorted by price and paints each price level in one of seven rotating
// colours; it differs in four ways:
// - opening orders ("OPNG", or the stand-in prices 9,999,999 and -1) sit above every priced
//   order;
// - a new order goes below the orders already at its price (oldest first);
// - the shares carry the order's size code: "500(f)" when below the code's threshold,
//   "5000(5)" when at or above it;
// - a fourth column shows "X" for an order routed elsewhere.
//
// Columns, created by the owner: 0 reference (hidden, the key of every update), 1 price,
// 2 shares, 3 routed mark, 4..9 blank. The rows live in the control (owner data).
//
// Threading: the rows are guarded by the list's own lock; any thread may call the operations
// (the book worker applies the feed, the user-interface thread recolours). No lock is held
// while the list notifies anybody.
#include <limits>
#include <string>
#include <string_view>

#include "books/BookRowsListCtrl.h"

namespace books {
struct RediBookRow {
    // Where an opening order counts among priced ones: above every one of them, whatever price
    // the feed sends (a bid above the bids' stand-in would otherwise pass the opening orders).
    static constexpr double kOpeningBidRank = std::numeric_limits<double>::max();
    static constexpr double kOpeningAskRank = std::numeric_limits<double>::lowest();

    char reference[20];
    char price[24];
    char shares[32];
    char routed[2];
    bool opening;
    double value;          // the shown price read as a number (0 for an opening order)
    pf::COLORREF color;
    int level;

    void Blank() {
        reference[0] = price[0] = shares[0] = routed[0] = '\0';
        opening = false;
        value = 0.0;
        color = pf::CLR_DEFAULT;
        level = -1;
    }
    double Rank(char side) const {
        if (!opening) return value;
        return side == 'B' ? kOpeningBidRank : kOpeningAskRank;
    }
    const char* Cell(int column) const {
        switch (column) {
            case 0: return reference;
            case 1: return price;
            case 2: return shares;
            case 3: return routed;
            default: return nullptr;
        }
    }
};
}  // namespace books

extern template class CBookRowsListCtrl<books::RediBookRow>;

class CRediBookListCtrl : public CBookRowsListCtrl<books::RediBookRow> {
public:
    static constexpr int kColumns = 10;
    // The stand-in prices of an opening order in the feed (bids and asks).
    static constexpr double kOpeningBid = 9999999.0;
    static constexpr double kOpeningAsk = -1.0;
    static constexpr double kOpeningBidRank = books::RediBookRow::kOpeningBidRank;
    static constexpr double kOpeningAskRank = books::RediBookRow::kOpeningAskRank;

    CRediBookListCtrl();
    ~CRediBookListCtrl() override;

    // ---- the book ----
    // A snapshot row, appended below the others as the server sends them. `opening` 'O' marks
    // an opening order, `routed` 'T' a routed one; `sizeCode` 0 for none. Nothing once full.
    void AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference,
                           char opening, char routed, char sizeCode);
    // An order added or changed: 1 when the reference was shown (a given price moves it, below
    // the others of its price), -1 when not (it is then inserted). `flags` starts with 'T' for
    // a routed order. Empty price or shares texts are "not given".
    int AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side,
                 std::string_view flags, char sizeCode);
    // As AddOrder for a shown reference, but an unchanged price only updates the shares; an
    // unknown reference is left out (-1). `placement` 'F' puts an opening order at the very
    // top, anything else below the opening orders already shown.
    int ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference, char side,
                     std::string_view flags, char sizeCode, char placement);
    // RemoveOrder (of the base): a negative size counts from the number in front of the size
    // code, and the sum is shown without it.

    // Inserts an order at its place. False when it falls beyond the 50th row or the side is not
    // 'B' or 'S'.
    bool InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference, char side,
                        std::string_view flags, char sizeCode, char placement);

    // The shares text as shown for size code `code` (0 or an unknown code: unchanged).
    static std::string FormatShares(std::string_view shares, char code);
    // The threshold of a size code in shares; -1 for no threshold.
    static long SizeThreshold(char code);

private:
    using Row = books::RediBookRow;
    bool InsertLocked(std::string_view shares, std::string_view price, std::string_view reference, char side,
                      std::string_view flags, char sizeCode, char placement);
    void MoveLocked(int row, std::string_view price, std::string_view shares, char side, std::string_view flags,
                    char sizeCode, char placement);
};
