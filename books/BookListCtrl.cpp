#include "books/BookListCtrl.h"

#include <cmath>
#include <cstring>

#include "books/BookText.h"

namespace {
constexpr double kSamePrice = 0.00001;   // prices closer than this are the same order price
bool KnownSide(char side) { return side == 'B' || side == 'S'; }
}  // namespace

CBookListCtrl::CBookListCtrl() {
    for (int i = 0; i < kLevels; ++i) levelColors_[static_cast<std::size_t>(i)] = kDefaultLevelColors[i];
    for (Row& r : rows_) Blank(r);
    // The rows are ours: the list shows them through the display hook, always 50 of them.
    ModifyStyle(0, pf::LVS_OWNERDATA);
    SetDisplayInfoHook([this](pf::LVITEM& item) { DisplayText(item); });
    SetItemCount(kCapacity);
}

CBookListCtrl::~CBookListCtrl() { SetDisplayInfoHook({}); }

bool CBookListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    cs.style |= pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

void CBookListCtrl::Blank(Row& r) {
    r.reference[0] = r.price[0] = r.shares[0] = '\0';
    r.value = 0.0;
    r.color = pf::CLR_DEFAULT;
    r.level = -1;
}

void CBookListCtrl::SetLevelLocked(Row& r, int level) {
    r.level = level;
    r.color = LevelColorLocked(level);
}

void CBookListCtrl::Touch() { Changed(); }

void CBookListCtrl::DisplayText(pf::LVITEM& item) const {
    std::lock_guard g(lock_);
    if (item.iItem < 0 || item.iItem >= kCapacity) return;
    const Row& r = rows_[static_cast<std::size_t>(item.iItem)];
    switch (item.iSubItem) {
        case 0: item.text = r.reference; break;
        case 1: item.text = r.price; break;
        case 2: item.text = r.shares; break;
        default: break;
    }
}

// ---------------------------------------------------------------- levels and rows

int CBookListCtrl::FindLocked(std::string_view reference) const {
    for (int i = 0; i < count_; ++i)
        if (reference == rows_[static_cast<std::size_t>(i)].reference) return i;
    return -1;
}

bool CBookListCtrl::RemoveRowLocked(int i) {
    if (!Filled(i)) return false;
    const int level = rows_[static_cast<std::size_t>(i)].level;
    const bool sharesLevel = (i > 0 && rows_[static_cast<std::size_t>(i - 1)].level == level) ||
                             (i + 1 < kCapacity && rows_[static_cast<std::size_t>(i + 1)].level == level);
    for (int k = i; k + 1 < kCapacity; ++k) {
        Row& to = rows_[static_cast<std::size_t>(k)];
        to = rows_[static_cast<std::size_t>(k + 1)];
        // The order was the only one of its price: every level below moves up one.
        if (!sharesLevel && to.level >= 0) SetLevelLocked(to, (to.level + kLevels - 1) % kLevels);
    }
    Blank(rows_[kCapacity - 1]);
    --count_;
    return true;
}

int CBookListCtrl::FindInsertPosition(double x, int count, char side) const {
    if (count <= 0) return 0;
    count = std::min(count, kCapacity);
    auto price = [this](int i) { return rows_[static_cast<std::size_t>(i)].value; };
    if (side == 'B') {
        if (!(x < price(0))) return 0;
        if (x < price(count - 1)) return count;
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
        int lo = 0, hi = count - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x <= price(mid)) hi = mid;
            else lo = mid;
        }
        return hi;
    }
    return count - 1;
}

bool CBookListCtrl::InsertLocked(std::string_view shares, std::string_view price, std::string_view reference,
                                 char side, std::string* shownPrice) {
    // An order of an unknown side has no place in a sorted book.
    if (!KnownSide(side)) return false;
    const double x = books::ParseDecimal(price);
    const int d = FindInsertPosition(x, count_, side);
    if (d < 0 || d >= kCapacity) return false;

    Row row;
    books::CopyCell(row.reference, reference);
    books::CopyCell(row.shares, shares);
    books::FormatPrice4(row.price, x);
    row.value = books::ParseDecimal(row.price);
    if (shownPrice != nullptr) shownPrice->assign(row.price);

    if (d == kCapacity - 1) {
        // The last slot: the order there (if any) is overwritten.
        const Row& above = rows_[kCapacity - 2];
        const int level = above.level < 0 ? 0 : (x == above.value ? above.level : (above.level + 1) % kLevels);
        SetLevelLocked(row, level);
        rows_[kCapacity - 1] = row;
        if (count_ < kCapacity) ++count_;
        return true;
    }

    // The state the new row takes, and whether the rows it pushes down move on one level.
    bool renumber;
    int level;
    const Row& pushed = rows_[static_cast<std::size_t>(d)];
    const bool pushedFilled = d < count_;
    if (d == 0) {
        renumber = !(pushedFilled && x == pushed.value);
        level = renumber ? 0 : pushed.level;
    } else {
        const Row& above = rows_[static_cast<std::size_t>(d - 1)];
        if (x == above.value) {
            renumber = false;
            level = above.level;
        } else if (pushedFilled && x == pushed.value) {
            // A blank row is no price level: a zero price does not join it.
            renumber = false;
            level = pushed.level;
        } else {
            renumber = true;
            level = (above.level + 1) % kLevels;
        }
    }
    for (int k = kCapacity - 1; k > d; --k) {
        Row& to = rows_[static_cast<std::size_t>(k)];
        to = rows_[static_cast<std::size_t>(k - 1)];
        if (renumber && to.level >= 0) SetLevelLocked(to, (to.level + 1) % kLevels);
    }
    SetLevelLocked(row, level);
    rows_[static_cast<std::size_t>(d)] = row;
    if (count_ < kCapacity) ++count_;
    return true;
}

void CBookListCtrl::ChangeFoundLocked(int i, std::string_view price, std::string_view shares, char side) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    if (!price.empty() && std::fabs(r.value - books::ParseDecimal(price)) >= kSamePrice) {
        char kept[sizeof(r.shares)];
        std::memcpy(kept, r.shares, sizeof(kept));
        char reference[sizeof(r.reference)];
        std::memcpy(reference, r.reference, sizeof(reference));
        RemoveRowLocked(i);
        InsertLocked(shares.empty() ? std::string_view(kept) : shares, price, reference, side, nullptr);
        return;
    }
    if (price.empty() && shares.empty()) return;
    if (books::ParseWhole(shares) > 0) books::CopyCell(r.shares, shares);
}

// ---------------------------------------------------------------- operations

void CBookListCtrl::ClearBook() {
    {
        std::lock_guard g(lock_);
        count_ = 0;
        snapshotLevel_ = 0;
        snapshotPrice_ = 0.0;
        for (Row& r : rows_) Blank(r);
    }
    Touch();
}

void CBookListCtrl::AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference) {
    {
        std::lock_guard g(lock_);
        if (count_ >= kCapacity) return;
        Row& r = rows_[static_cast<std::size_t>(count_)];
        ++count_;
        books::CopyCell(r.reference, reference);
        books::CopyCell(r.shares, shares);
        books::CopyCell(r.price, price);
        r.value = books::ParseDecimal(r.price);
        if (count_ == 1) {
            snapshotPrice_ = r.value;
            snapshotLevel_ = 0;
        } else if (r.value != snapshotPrice_) {
            snapshotPrice_ = r.value;
            snapshotLevel_ = (snapshotLevel_ + 1) % kLevels;
        }
        SetLevelLocked(r, snapshotLevel_);
    }
    Touch();
}

bool CBookListCtrl::InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference,
                                   char side, std::string* shownPrice) {
    bool done;
    {
        std::lock_guard g(lock_);
        done = InsertLocked(shares, price, reference, side, shownPrice);
    }
    if (done) Touch();
    return done;
}

int CBookListCtrl::AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side) {
    int result;
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) {
            InsertLocked(shares, price, reference, side, nullptr);
            result = -1;
        } else {
            ChangeFoundLocked(i, price, shares, side);
            result = 1;
        }
    }
    Touch();
    return result;
}

int CBookListCtrl::ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference,
                                char side) {
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) return -1;
        ChangeFoundLocked(i, price, shares, side);
    }
    Touch();
    return 1;
}

int CBookListCtrl::RemoveOrder(std::string_view shares, std::string_view reference) {
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) return -1;
        Row& r = rows_[static_cast<std::size_t>(i)];
        const long n = books::ParseWhole(shares);
        if (n == 0) {
            RemoveRowLocked(i);
        } else if (n > 0) {
            books::CopyCell(r.shares, shares);
        } else {
            const long left = books::ParseWhole(r.shares) + n;
            if (left > 0) books::FormatWhole(r.shares, left);
            else RemoveRowLocked(i);
        }
    }
    Touch();
    return 1;
}

int CBookListCtrl::UpdateNyseLevel(std::string_view price, std::string_view shares, std::string_view reference,
                                   char side) {
    int result;
    {
        std::lock_guard g(lock_);
        const double x = books::ParseDecimal(price);
        const long n = books::ParseWhole(shares);
        const int i = FindLocked(reference);
        if (i >= 0) {
            Row& r = rows_[static_cast<std::size_t>(i)];
            if ((!price.empty() && x <= 0) || (!shares.empty() && n == 0)) {
                RemoveRowLocked(i);
            } else if (!price.empty()) {
                char kept[sizeof(r.shares)];
                std::memcpy(kept, r.shares, sizeof(kept));
                char ref[sizeof(r.reference)];
                std::memcpy(ref, r.reference, sizeof(ref));
                RemoveRowLocked(i);
                InsertLocked(shares.empty() ? std::string_view(kept) : shares, price, ref, side, nullptr);
            } else if (n > 0) {
                books::CopyCell(r.shares, shares);
            }
            result = 1;
        } else {
            // Only a real order enters the book: a price and a size above 0.
            if (n > 0 && x > 0) InsertLocked(shares, price, reference, side, nullptr);
            result = -1;
        }
    }
    Touch();
    return result;
}

void CBookListCtrl::RemoveCrossedRows(double x, char side) {
    {
        std::lock_guard g(lock_);
        int stop = 0;
        for (; stop < kCapacity; ++stop) {
            const double p = rows_[static_cast<std::size_t>(stop)].value;   // blank rows hold 0
            if (side == 'B' ? p <= x : p >= x) break;
        }
        if (stop == 0) return;
        // Only filled rows leave: the book never counts below empty.
        for (int i = std::min(stop, count_) - 1; i >= 0; --i) RemoveRowLocked(i);
    }
    Touch();
}

// ---------------------------------------------------------------- colours and reading

void CBookListCtrl::SetLevelColor(int level, pf::COLORREF color) {
    if (level < 0 || level >= kLevels) return;
    std::lock_guard g(lock_);
    levelColors_[static_cast<std::size_t>(level)] = color;
}

pf::COLORREF CBookListCtrl::GetLevelColor(int level) const {
    if (level < 0 || level >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return levelColors_[static_cast<std::size_t>(level)];
}

void CBookListCtrl::RefreshLevelColors() {
    {
        std::lock_guard g(lock_);
        for (Row& r : rows_)
            if (r.level != -1) r.color = LevelColorLocked(r.level);
    }
    Touch();
}

int CBookListCtrl::GetCount() const {
    std::lock_guard g(lock_);
    return count_;
}

int CBookListCtrl::GetRowLevel(int row) const {
    if (row < 0 || row >= kCapacity) return -1;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].level;
}

pf::COLORREF CBookListCtrl::GetRowColor(int row) const {
    if (row < 0 || row >= kCapacity) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].color;
}

std::string CBookListCtrl::GetRowText(int row, int column) const {
    pf::LVITEM item;
    item.iItem = row;
    item.iSubItem = column;
    DisplayText(item);
    return item.text;
}

pf::COLORREF CBookListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    return Filled(item) ? rows_[static_cast<std::size_t>(item)].color : pf::CLR_DEFAULT;
}

pf::COLORREF CBookListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    return Filled(item) ? rows_[static_cast<std::size_t>(item)].color : pf::CLR_DEFAULT;
}
