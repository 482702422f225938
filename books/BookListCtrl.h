#pragma once
// CBookListCtrl: one side (bids or asks) of an ECN order book: every row one order (reference,
// price, shares), sorted by price (bids falling, asks rising; the newest order first among
// equal prices), exactly 50 rows, each price level painted in one of seven rotating colours.
//
// Columns, created by the owner: 0 reference (hidden, the key of every update), 1 price,
// 2 shares. The rows live in the control itself (owner data): the list always shows 50 rows,
// filled ones first; the owner makes no items.
//
// Threading: the rows are guarded by the list's own lock. Any thread may call the
// operations (the book worker applies the feed, the user-interface thread recolours); the
// presenter reads the rows later. No lock is held while the list notifies anybody.
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/controls/ColorListCtrl.h"

class CBookListCtrl : public CColorListCtrl {
public:
    static constexpr int kCapacity = 50;
    static constexpr int kLevels = 7;
    static constexpr pf::COLORREF kDefaultLevelColors[kLevels] = {
        pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
        pf::RGB(210, 210, 166), pf::RGB(255, 159, 159), pf::RGB(192, 192, 192)};

    CBookListCtrl();
    ~CBookListCtrl() override;

    // ---- the book ----
    void ClearBook();
    // A row of a snapshot, appended below the others as the server sends them (not re-sorted);
    // the texts are shown as received. Nothing once the book is full.
    void AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference);
    // An order added or changed: 1 when the reference was shown, -1 when not (it is then
    // inserted). An empty price or shares text means "not given".
    int AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side);
    // As AddOrder for a shown reference; an unknown one is left out: -1.
    int ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference, char side);
    // Shares 0: the order leaves; above 0: its remaining size; below 0: that many fewer
    // (the order leaves when none remain). 1 when found, -1 when not.
    int RemoveOrder(std::string_view shares, std::string_view reference);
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
    // The first row whose price the new price `x` does not precede among the first `count`
    // filled rows (no lock taken; the caller holds it or owns the list alone).
    int FindInsertPosition(double x, int count, char side) const;

    // ---- colours ----
    void SetLevelColor(int level, pf::COLORREF color);
    pf::COLORREF GetLevelColor(int level) const;
    // Re-applies the level colours to every filled row (after the colours changed).
    void RefreshLevelColors();

    // ---- reading ----
    int GetCount() const;
    int GetRowLevel(int row) const;          // -1 for a blank row
    pf::COLORREF GetRowColor(int row) const; // CLR_DEFAULT for a blank row
    std::string GetRowText(int row, int column) const;

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    struct Row {
        char reference[20];
        char price[24];
        char shares[16];
        double value;          // the price text read as a number
        pf::COLORREF color;
        int level;
    };
    static void Blank(Row& r);
    bool Filled(int row) const { return row >= 0 && row < count_; }
    int FindLocked(std::string_view reference) const;
    pf::COLORREF LevelColorLocked(int level) const { return levelColors_[static_cast<std::size_t>(level)]; }
    void SetLevelLocked(Row& r, int level);
    // Row removal with the level renumbering; false when `row` is not filled.
    bool RemoveRowLocked(int row);
    bool InsertLocked(std::string_view shares, std::string_view price, std::string_view reference, char side,
                      std::string* shownPrice);
    // AddOrder and ReplaceOrder on a shown row.
    void ChangeFoundLocked(int row, std::string_view price, std::string_view shares, char side);
    void DisplayText(pf::LVITEM& item) const;
    void Touch();

    mutable std::mutex lock_;
    std::array<Row, kCapacity> rows_{};
    std::array<pf::COLORREF, kLevels> levelColors_{};
    int count_ = 0;
    int snapshotLevel_ = 0;
    double snapshotPrice_ = 0.0;
};
