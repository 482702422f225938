#pragma once
// CBookListCtrl: one side (bids or asks) of an ECN order book: every row one order (reference,
// price, shares), sorted by price (bids falling, asks rising; the newest order first among
// equal prices), exactly 50 rows, each price level painted in one of seven rotating colours
// (the rows, levels and colours of CBookRowsListCtrl).
//
// Columns, created by the owner: 0 reference (hidden, the key of every update), 1 price,
// 2 shares. The rows live in the control itself (owner data): the list always shows 50 rows,
// filled ones first; the owner makes no items.
//
// Threading: the rows are guarded by the list's own lock. Any thread may call the
// operations (the book worker applies the feed, the user-interface thread recolours); the
// presenter reads the rows later. No lock is held while the list notifies anybody.
#include <string>
#include <string_view>

#include "books/BookRowsListCtrl.h"

namespace books {
struct EcnBookRow {
    char reference[20];
    char price[24];
    char shares[16];
    double value;          // the price text read as a number
    pf::COLORREF color;
    int level;

    void Blank() {
        reference[0] = price[0] = shares[0] = '\0';
        value = 0.0;
        color = pf::CLR_DEFAULT;
        level = -1;
    }
    double Rank(char) const { return value; }
    const char* Cell(int column) const {
        switch (column) {
            case 0: return reference;
            case 1: return price;
            case 2: return shares;
            default: return nullptr;
        }
    }
};
}  // namespace books

extern template class CBookRowsListCtrl<books::EcnBookRow>;

class CBookListCtrl : public CBookRowsListCtrl<books::EcnBookRow> {
public:
    CBookListCtrl();
    ~CBookListCtrl() override;

    // ---- the book ----
    // A row of a snapshot, appended below the others as the server sends them (not re-sorted);
    // the texts are shown as received. Nothing once the book is full.
    void AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference);
    // An order added or changed: 1 when the reference was shown, -1 when not (it is then
    // inserted). An empty price or shares text means "not given".
    int AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side);
    // As AddOrder for a shown reference; an unknown one is left out: -1.
    int ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference, char side);
    // The NYSE book's update: a price of 0 or below, or shares 0, removes; a new price moves
    // the order; an unknown reference with a price and shares above 0 is inserted (-1).
    int UpdateNyseLevel(std::string_view price, std::string_view shares, std::string_view reference, char side);
    // Removes the rows beyond a marker price: for bids ('B') those above `price`, for asks
    // (any other side) those below it, counted from the top.
    void RemoveCrossedRows(double price, char side);

    // Inserts an order at its sorted place; the new order's price text as shown ("%.4f") is
    // written to `shownPrice` when given. False when it falls beyond the 50th row or the side
    // is not 'B' or 'S'.
    bool InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference, char side,
                        std::string* shownPrice = nullptr);

private:
    using Row = books::EcnBookRow;
    bool InsertLocked(std::string_view shares, std::string_view price, std::string_view reference, char side,
                      std::string* shownPrice);
    // A shown order taken out and put back at a new price, keeping its shares unless new ones
    // are given.
    void MoveLocked(int row, std::string_view price, std::string_view shares, char side);
    // AddOrder and ReplaceOrder on a shown row.
    void ChangeFoundLocked(int row, std::string_view price, std::string_view shares, char side);
};
