/*
 * Keeps the fixed array of rows in order and makes each row's level and colour follow its price.
 * FindLocked or FindInsertPosition yields an index, then RemoveRowLocked or PlaceLocked shifts the
 * rows and renumbers the levels below. Snapshot rows take another path: AppendLocked hands out the
 * next slot and SnapshotLevelLocked numbers it in arrival order. Drawing reads the result through
 * DisplayText and the two background colour overrides. These take lock_ themselves, so they must
 * not be called with it held.
 */
#include "books/BookRowsListCtrl.h"

#include <algorithm>

#include "books/BookListCtrl.h"
#include "books/BookText.h"
#include "books/RediBookListCtrl.h"

template <class Row>
CBookRowsListCtrl<Row>::CBookRowsListCtrl() {
    for (int i = 0; i < kLevels; ++i) levelColors_[static_cast<std::size_t>(i)] = kDefaultLevelColors[i];
    for (Row& r : rows_) r.Blank();
    // The rows are ours: the list shows them through the display hook, always 50 of them.
    ModifyStyle(0, pf::LVS_OWNERDATA);
    SetDisplayInfoHook([this](pf::LVITEM& item) { DisplayText(item); });
    SetItemCount(kCapacity);
}

template <class Row>
CBookRowsListCtrl<Row>::~CBookRowsListCtrl() {
    // The hook captured this object, so it is removed while rows_ and lock_ still exist.
    SetDisplayInfoHook({});
}

template <class Row>
bool CBookRowsListCtrl<Row>::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // A list view settles its owner-data mode at creation, so the flag goes in before the base
    // class passes the structure on.
    cs.style |= pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

template <class Row>
void CBookRowsListCtrl<Row>::SetLevelLocked(Row& r, int level) {
    // The level must be 0 to 6, as it indexes the colour table; callers therefore skip blank rows,
    // whose level is -1. The row gets a copy of the colour, so a later change to the table does
    // not reach it by itself.
    r.level = level;
    r.color = levelColors_[static_cast<std::size_t>(level)];
}

template <class Row>
void CBookRowsListCtrl<Row>::DisplayText(pf::LVITEM& item) const {
    std::lock_guard g(lock_);
    if (item.iItem < 0 || item.iItem >= kCapacity) return;
    // The text is taken under the lock, so a row is not read halfway through a shift. A column
    // without a cell leaves the item's text as it was.
    if (const char* text = At(item.iItem).Cell(item.iSubItem)) item.text = text;
}

// ---------------------------------------------------------------- levels and rows

template <class Row>
int CBookRowsListCtrl<Row>::FindLocked(std::string_view reference) const {
    // The search ends at count_, so an empty reference cannot match a blank row.
    for (int i = 0; i < count_; ++i)
        if (reference == At(i).reference) return i;
    return -1;
}

template <class Row>
bool CBookRowsListCtrl<Row>::RemoveRowLocked(int i) {
    if (!Filled(i)) return false;
    const int level = At(i).level;
    // Decided before the shift, while both neighbours are still in place. From levels 0,1,1,2,
    // removing the first row gives 0,0,1, and removing the second gives 0,1,2.
    const bool sharesLevel = (i > 0 && At(i - 1).level == level) || (i + 1 < kCapacity && At(i + 1).level == level);
    for (int k = i; k + 1 < kCapacity; ++k) {
        Row& to = At(k);
        to = At(k + 1);
        // The order was the only one of its price: every level below moves up one.
        if (!sharesLevel && to.level >= 0) SetLevelLocked(to, (to.level + kLevels - 1) % kLevels);
    }
    // The shift leaves the last row in two slots, so the final one is blanked.
    At(kCapacity - 1).Blank();
    --count_;
    return true;
}

template <class Row>
int CBookRowsListCtrl<Row>::FindInsertPosition(double x, int count, char side) const {
    if (count <= 0) return 0;
    count = std::min(count, kCapacity);
    auto price = [this, side](int i) { return At(i).Rank(side); };
    if (side == 'B') {
        // An equal price also goes to the top, which puts the newest order ahead of its equals.
        if (!(x < price(0))) return 0;
        if (x < price(count - 1)) return count;
        // At least two rows remain here, and throughout the search x < price(lo) and x >=
        // price(hi). Bids 10.05, 10.03, 10.03, 10.01 with x = 10.03: mid 1 sets hi to 1, and 1 is
        // returned, above both equals.
        int lo = 0, hi = count - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x < price(mid)) lo = mid;
            else hi = mid;
        }
        return hi;
    }
    if (side == 'S') {
        if (!(price(0) < x)) return 0;
        if (x > price(count - 1)) return count;
        // The mirror of the bids: price(lo) < x <= price(hi). Asks 10.01, 10.03, 10.05 with x =
        // 10.04: mid 1 sets lo to 1, and 2 is returned.
        int lo = 0, hi = count - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x <= price(mid)) hi = mid;
            else lo = mid;
        }
        return hi;
    }
    // Reached for a side other than 'B' or 'S'; CBookListCtrl turns such an order away before it
    // asks for a position.
    return count - 1;
}

template <class Row>
void CBookRowsListCtrl<Row>::PlaceLocked(Row& row, int d, double x, char side) {
    if (d == kCapacity - 1) {
        // The last slot: the order there (if any) is overwritten.
        const Row& above = At(kCapacity - 2);
        // With nothing below to push down, the row above alone decides: an equal price shares its
        // level, another takes the next, and 6 is followed by 0.
        const int level =
            above.level < 0 ? 0 : (x == above.Rank(side) ? above.level : (above.level + 1) % kLevels);
        SetLevelLocked(row, level);
        At(kCapacity - 1) = row;
        if (count_ < kCapacity) ++count_;
        return;
    }

    // The level the new row takes, and whether the rows it pushes down move on one level.
    bool renumber;
    int level;
    const Row& pushed = At(d);
    // The neighbours are examined before the shift, because pushed refers to slot d and would then
    // hold another row.
    const bool pushedFilled = d < count_;
    if (d == 0) {
        // A new best price starts level 0 and moves the rest on by one: 0,0,1 becomes 0,1,1,2.
        renumber = !(pushedFilled && x == pushed.Rank(side));
        level = renumber ? 0 : pushed.level;
    } else {
        const Row& above = At(d - 1);
        if (x == above.Rank(side)) {
            renumber = false;
            level = above.level;
        } else if (pushedFilled && x == pushed.Rank(side)) {
            // A blank row is no price level: a zero price does not join it.
            renumber = false;
            level = pushed.level;
        } else {
            renumber = true;
            level = (above.level + 1) % kLevels;
        }
    }
    // Runs from the bottom, so each row is copied before it is overwritten. In a full book the
    // last row drops out; blank rows keep level -1.
    for (int k = kCapacity - 1; k > d; --k) {
        Row& to = At(k);
        to = At(k - 1);
        if (renumber && to.level >= 0) SetLevelLocked(to, (to.level + 1) % kLevels);
    }
    SetLevelLocked(row, level);
    At(d) = row;
    if (count_ < kCapacity) ++count_;
}

template <class Row>
Row* CBookRowsListCtrl<Row>::AppendLocked() {
    if (count_ >= kCapacity) return nullptr;
    // The slot is counted before it holds anything, so the caller keeps the lock until the row is
    // filled.
    return &At(count_++);
}

template <class Row>
int CBookRowsListCtrl<Row>::SnapshotLevelLocked(double x) {
    // A price is compared with the previous snapshot row alone, so equal prices must arrive
    // together to share a level: 10.05, 10.05, 10.04 get levels 0, 0, 1.
    if (count_ == 1) {
        snapshotPrice_ = x;
        snapshotLevel_ = 0;
    } else if (x != snapshotPrice_) {
        snapshotPrice_ = x;
        snapshotLevel_ = (snapshotLevel_ + 1) % kLevels;
    }
    return snapshotLevel_;
}

// ---------------------------------------------------------------- operations

template <class Row>
void CBookRowsListCtrl<Row>::ClearBook() {
    {
        std::lock_guard g(lock_);
        // The snapshot numbering starts again with the rows; the level colours are kept.
        count_ = 0;
        snapshotLevel_ = 0;
        snapshotPrice_ = 0.0;
        for (Row& r : rows_) r.Blank();
    }
    Changed();
}

template <class Row>
int CBookRowsListCtrl<Row>::RemoveOrder(std::string_view shares, std::string_view reference) {
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) return -1;
        Row& r = At(i);
        // Text that starts with no number reads as 0 too, and so removes the order.
        const long n = books::ParseWhole(shares);
        if (n == 0) {
            RemoveRowLocked(i);
        } else if (n > 0) {
            books::CopyCell(r.shares, shares);
        } else {
            // The number in front of any suffix the shares text carries.
            const long left = books::ParseWhole(r.shares) + n;
            // A row showing 300 with "-100" is left with 200; with "-300" nothing remains and the
            // row goes.
            if (left > 0) books::FormatWhole(r.shares, left);
            else RemoveRowLocked(i);
        }
    }
    Changed();
    return 1;
}

// ---------------------------------------------------------------- colours and reading

template <class Row>
void CBookRowsListCtrl<Row>::SetLevelColor(int level, pf::COLORREF color) {
    if (level < 0 || level >= kLevels) return;
    std::lock_guard g(lock_);
    // Shown rows keep their old colour until RefreshLevelColors copies the table into them.
    levelColors_[static_cast<std::size_t>(level)] = color;
}

template <class Row>
pf::COLORREF CBookRowsListCtrl<Row>::GetLevelColor(int level) const {
    if (level < 0 || level >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return levelColors_[static_cast<std::size_t>(level)];
}

template <class Row>
void CBookRowsListCtrl<Row>::RefreshLevelColors() {
    {
        std::lock_guard g(lock_);
        // A blank row's level of -1 is no valid index into the table.
        for (Row& r : rows_)
            if (r.level != -1) r.color = levelColors_[static_cast<std::size_t>(r.level)];
    }
    Changed();
}

template <class Row>
int CBookRowsListCtrl<Row>::GetCount() const {
    std::lock_guard g(lock_);
    return count_;
}

template <class Row>
int CBookRowsListCtrl<Row>::GetRowLevel(int row) const {
    if (row < 0 || row >= kCapacity) return -1;
    std::lock_guard g(lock_);
    return At(row).level;
}

template <class Row>
pf::COLORREF CBookRowsListCtrl<Row>::GetRowColor(int row) const {
    if (row < 0 || row >= kCapacity) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return At(row).color;
}

template <class Row>
std::string CBookRowsListCtrl<Row>::GetRowText(int row, int column) const {
    pf::LVITEM item;
    item.iItem = row;
    item.iSubItem = column;
    DisplayText(item);
    return item.text;
}

template <class Row>
pf::COLORREF CBookRowsListCtrl<Row>::BkColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    // The row is tested under the lock, since another thread may change the count between the test
    // and the read.
    return Filled(item) ? At(item).color : pf::CLR_DEFAULT;
}

template <class Row>
pf::COLORREF CBookRowsListCtrl<Row>::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    return Filled(item) ? At(item).color : pf::CLR_DEFAULT;
}

// The template's bodies are in this source file, so each row type needs its instantiation here to
// link elsewhere.
template class CBookRowsListCtrl<books::EcnBookRow>;
template class CBookRowsListCtrl<books::RediBookRow>;
