#pragma once
// CBookRowsListCtrl<Row>: what the ECN book lists (CBookListCtrl, CRediBookListCtrl) share:
// exactly 50 rows held in the control itself (owner data; filled ones first, the list makes no
// items), sorted by price, and the price levels painted in seven rotating colours (equal
// prices share a level, each new price takes the next one, modulo 7).
//
// `Row` is the list's row: the cells `reference`, `price` and `shares` (char arrays), `value`
// (the shown price read as a number), `color` and `level` (-1 for a blank row), and
//   void Blank();                      // an empty row
//   double Rank(char side) const;      // where the row sorts among the prices of `side`
//   const char* Cell(int column) const; // a column's text; null for a column it has none for
//
// Threading: the rows are guarded by the list's own lock. Any thread may call the operations
// (the book worker applies the feed, the user-interface thread recolours); the presenter reads
// the rows later. No lock is held while the list notifies anybody.
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/controls/ColorListCtrl.h"

namespace books {
// The level colours of every ECN book.
inline constexpr pf::COLORREF kBookLevelColors[7] = {
    pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
    pf::RGB(210, 210, 166), pf::RGB(255, 159, 159), pf::RGB(192, 192, 192)};
}  // namespace books

template <class Row>
class CBookRowsListCtrl : public CColorListCtrl {
public:
    static constexpr int kCapacity = 50;
    static constexpr int kLevels = 7;
    static constexpr const pf::COLORREF (&kDefaultLevelColors)[kLevels] = books::kBookLevelColors;

    ~CBookRowsListCtrl() override;

    // ---- the book ----
    void ClearBook();
    // Shares 0: the order leaves; above 0: its remaining size (the text as given); below 0:
    // that many fewer than the number the row shows (the order leaves when none remain).
    // 1 when found, -1 when not.
    int RemoveOrder(std::string_view shares, std::string_view reference);
    // The first row whose price `x` does not precede among the first `count` filled rows
    // (bids falling, asks rising; rows compared by their rank). No lock taken: the caller
    // holds it or owns the list alone.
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
    CBookRowsListCtrl();

    static constexpr double kSamePrice = 0.00001;   // prices closer than this are the same order price
    static bool KnownSide(char side) { return side == 'B' || side == 'S'; }

    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

    // Everything below: the caller holds lock_.
    int CountLocked() const { return count_; }
    bool Filled(int row) const { return row >= 0 && row < count_; }
    Row& At(int row) { return rows_[static_cast<std::size_t>(row)]; }
    const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int FindLocked(std::string_view reference) const;
    void SetLevelLocked(Row& r, int level);
    // Row removal with the level renumbering; false when `row` is not filled.
    bool RemoveRowLocked(int row);
    // Puts `row` at `d` (0..49; at 49 the row there is overwritten), `x` its rank: it joins the
    // level of an equal neighbour, otherwise takes the next level and the rows it pushes down
    // move on one. The count grows while below the capacity.
    void PlaceLocked(Row& row, int d, double x, char side);
    // The next snapshot row's slot (counted), null once the book is full; `SnapshotLevelLocked`
    // then gives its level from its price: the first row starts level 0, a new price takes
    // the next level.
    Row* AppendLocked();
    int SnapshotLevelLocked(double x);

    mutable std::mutex lock_;

private:
    void DisplayText(pf::LVITEM& item) const;

    std::array<Row, kCapacity> rows_{};
    std::array<pf::COLORREF, kLevels> levelColors_{};
    int count_ = 0;
    int snapshotLevel_ = 0;
    double snapshotPrice_ = 0.0;
};
