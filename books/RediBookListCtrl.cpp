#include "books/RediBookListCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "books/BookText.h"

namespace {
constexpr double kSamePrice = 0.00001;   // prices closer than this are the same order price
constexpr std::size_t kSharesKept = 20;  // digits kept in front of the size-code suffix
bool KnownSide(char side) { return side == 'B' || side == 'S'; }
bool OpeningText(std::string_view price) { return !price.empty() && price[0] == 'O'; }
}  // namespace

CRediBookListCtrl::CRediBookListCtrl() {
    for (int i = 0; i < kLevels; ++i) levelColors_[static_cast<std::size_t>(i)] = kDefaultLevelColors[i];
    for (Row& r : rows_) Blank(r);
    ModifyStyle(0, pf::LVS_OWNERDATA);
    SetDisplayInfoHook([this](pf::LVITEM& item) { DisplayText(item); });
    SetItemCount(kCapacity);
}

CRediBookListCtrl::~CRediBookListCtrl() { SetDisplayInfoHook({}); }

bool CRediBookListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    cs.style |= pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

void CRediBookListCtrl::Blank(Row& r) {
    r.reference[0] = r.price[0] = r.shares[0] = r.routed[0] = '\0';
    r.opening = false;
    r.value = 0.0;
    r.color = pf::CLR_DEFAULT;
    r.level = -1;
}

double CRediBookListCtrl::Value(const Row& r, char side) {
    if (!r.opening) return r.value;
    return side == 'B' ? kOpeningBidRank : kOpeningAskRank;
}

void CRediBookListCtrl::SetLevelLocked(Row& r, int level) {
    r.level = level;
    r.color = LevelColorLocked(level);
}

void CRediBookListCtrl::DisplayText(pf::LVITEM& item) const {
    std::lock_guard g(lock_);
    if (item.iItem < 0 || item.iItem >= kCapacity) return;
    const Row& r = rows_[static_cast<std::size_t>(item.iItem)];
    switch (item.iSubItem) {
        case 0: item.text = r.reference; break;
        case 1: item.text = r.price; break;
        case 2: item.text = r.shares; break;
        case 3: item.text = r.routed; break;
        default: break;
    }
}

// ---------------------------------------------------------------- size codes

long CRediBookListCtrl::SizeThreshold(char code) {
    if (code >= '1' && code <= '9') return (code - '0') * 1000L;
    switch (code) {
        case 'F':
        case 'f': return 0;
        case 'a': return 10000;
        case 'b': return 15000;
        case 'c': return 25000;
        case 'd': return 50000;
        case 'e': return 100000;
        default: return -1;
    }
}

std::string CRediBookListCtrl::FormatShares(std::string_view shares, char code) {
    const long threshold = SizeThreshold(code);
    std::string out(shares.substr(0, kSharesKept));
    if (threshold < 0) return out;
    if (books::ParseWhole(out) < threshold) {
        out += "(f)";
    } else {
        out += '(';
        out += code;
        out += ')';
    }
    return out;
}

// ---------------------------------------------------------------- levels and rows

int CRediBookListCtrl::FindLocked(std::string_view reference) const {
    for (int i = 0; i < count_; ++i)
        if (reference == rows_[static_cast<std::size_t>(i)].reference) return i;
    return -1;
}

bool CRediBookListCtrl::RemoveRowLocked(int i) {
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

int CRediBookListCtrl::FindInsertPosition(double x, int count, char side) const {
    if (count <= 0) return 0;
    count = std::min(count, kCapacity);
    auto price = [this, side](int i) { return Value(rows_[static_cast<std::size_t>(i)], side); };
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

bool CRediBookListCtrl::InsertLocked(std::string_view shares, std::string_view price, std::string_view reference,
                                     char side, std::string_view flags, char sizeCode, char placement) {
    if (!KnownSide(side)) return false;
    const double parsed = books::ParseDecimal(price);
    // The two stand-in prices of an opening order are opening orders too, so the book stays
    // sorted whichever form the feed used.
    const bool opening = OpeningText(price) || parsed == kOpeningBid || parsed == kOpeningAsk;

    Row row;
    books::CopyCell(row.reference, reference);
    books::CopyCell(row.shares, FormatShares(shares, sizeCode));
    books::CopyCell(row.routed, (!flags.empty() && flags[0] == 'T') ? "X" : "");
    row.opening = opening;
    if (opening) {
        books::CopyCell(row.price, "OPNG");
        row.value = 0.0;
    } else {
        books::FormatPrice4(row.price, parsed);
        row.value = books::ParseDecimal(row.price);
    }
    // Sorted by the price as shown.
    const double x = Value(row, side);

    int d = 0;
    if (opening) {
        if (placement != 'F')
            while (d < count_ && rows_[static_cast<std::size_t>(d)].opening) ++d;
    } else {
        d = FindInsertPosition(x, count_, side);
        // The oldest order of a price stays first.
        while (d < count_ && Value(rows_[static_cast<std::size_t>(d)], side) == x) ++d;
    }
    if (d < 0 || d >= kCapacity) return false;

    if (d == kCapacity - 1) {
        const Row& above = rows_[kCapacity - 2];
        const int level =
            above.level < 0 ? 0 : (x == Value(above, side) ? above.level : (above.level + 1) % kLevels);
        SetLevelLocked(row, level);
        rows_[kCapacity - 1] = row;
        if (count_ < kCapacity) ++count_;
        return true;
    }

    bool renumber;
    int level;
    const Row& pushed = rows_[static_cast<std::size_t>(d)];
    const bool pushedFilled = d < count_;
    if (d == 0) {
        renumber = !(pushedFilled && x == Value(pushed, side));
        level = renumber ? 0 : pushed.level;
    } else {
        const Row& above = rows_[static_cast<std::size_t>(d - 1)];
        if (x == Value(above, side)) {
            renumber = false;
            level = above.level;
        } else if (pushedFilled && x == Value(pushed, side)) {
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

void CRediBookListCtrl::MoveLocked(int i, std::string_view price, std::string_view shares, char side,
                                   std::string_view flags, char sizeCode, char placement) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    char kept[24];
    books::FormatWhole(kept, books::ParseWhole(r.shares));
    char reference[sizeof(r.reference)];
    std::memcpy(reference, r.reference, sizeof(reference));
    RemoveRowLocked(i);
    InsertLocked(shares.empty() ? std::string_view(kept) : shares, price, reference, side, flags, sizeCode,
                 placement);
}

// ---------------------------------------------------------------- operations

void CRediBookListCtrl::ClearBook() {
    {
        std::lock_guard g(lock_);
        count_ = 0;
        snapshotLevel_ = 0;
        snapshotPrice_ = 0.0;
        for (Row& r : rows_) Blank(r);
    }
    Changed();
}

void CRediBookListCtrl::AppendSnapshotRow(std::string_view shares, std::string_view price,
                                          std::string_view reference, char opening, char routed, char sizeCode) {
    {
        std::lock_guard g(lock_);
        if (count_ >= kCapacity) return;
        Row& r = rows_[static_cast<std::size_t>(count_)];
        ++count_;
        const double x = books::ParseDecimal(price);
        if (count_ == 1) {
            snapshotPrice_ = x;
            snapshotLevel_ = 0;
        } else if (x != snapshotPrice_) {
            snapshotPrice_ = x;
            snapshotLevel_ = (snapshotLevel_ + 1) % kLevels;
        }
        SetLevelLocked(r, snapshotLevel_);
        books::CopyCell(r.reference, reference);
        r.opening = opening == 'O';
        if (r.opening) {
            books::CopyCell(r.price, "OPNG");
            r.value = 0.0;
        } else {
            books::FormatPrice4(r.price, x);
            r.value = books::ParseDecimal(r.price);
        }
        books::CopyCell(r.shares, FormatShares(shares, sizeCode));
        books::CopyCell(r.routed, routed == 'T' ? "X" : "");
    }
    Changed();
}

bool CRediBookListCtrl::InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference,
                                       char side, std::string_view flags, char sizeCode, char placement) {
    bool done;
    {
        std::lock_guard g(lock_);
        done = InsertLocked(shares, price, reference, side, flags, sizeCode, placement);
    }
    if (done) Changed();
    return done;
}

int CRediBookListCtrl::AddOrder(std::string_view price, std::string_view shares, std::string_view reference,
                                char side, std::string_view flags, char sizeCode) {
    int result = 1;
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) {
            InsertLocked(shares, price, reference, side, flags, sizeCode, 'F');
            result = -1;
        } else if (!price.empty()) {
            // A given price always re-queues the order, even at the same price.
            MoveLocked(i, price, shares, side, flags, sizeCode, 'F');
        } else if (!shares.empty() && books::ParseWhole(shares) > 0) {
            books::CopyCell(rows_[static_cast<std::size_t>(i)].shares, FormatShares(shares, sizeCode));
        }
    }
    Changed();
    return result;
}

int CRediBookListCtrl::ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference,
                                    char side, std::string_view flags, char sizeCode, char placement) {
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) return -1;
        const Row& r = rows_[static_cast<std::size_t>(i)];
        double x = books::ParseDecimal(price);
        if (OpeningText(price) || x == kOpeningBid || x == kOpeningAsk)
            x = side == 'B' ? kOpeningBidRank : kOpeningAskRank;
        if (!price.empty() && std::fabs(Value(r, side) - x) >= kSamePrice) {
            MoveLocked(i, price, shares, side, flags, sizeCode, placement);
        } else if (books::ParseWhole(shares) > 0) {
            books::CopyCell(rows_[static_cast<std::size_t>(i)].shares, FormatShares(shares, sizeCode));
        }
    }
    Changed();
    return 1;
}

int CRediBookListCtrl::RemoveOrder(std::string_view shares, std::string_view reference) {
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
            // The shown value is the number in front of the size-code suffix.
            const long left = books::ParseWhole(r.shares) + n;
            if (left > 0) books::FormatWhole(r.shares, left);
            else RemoveRowLocked(i);
        }
    }
    Changed();
    return 1;
}

// ---------------------------------------------------------------- colours and reading

void CRediBookListCtrl::SetLevelColor(int level, pf::COLORREF color) {
    if (level < 0 || level >= kLevels) return;
    std::lock_guard g(lock_);
    levelColors_[static_cast<std::size_t>(level)] = color;
}

pf::COLORREF CRediBookListCtrl::GetLevelColor(int level) const {
    if (level < 0 || level >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return levelColors_[static_cast<std::size_t>(level)];
}

void CRediBookListCtrl::RefreshLevelColors() {
    {
        std::lock_guard g(lock_);
        for (Row& r : rows_)
            if (r.level != -1) r.color = LevelColorLocked(r.level);
    }
    Changed();
}

int CRediBookListCtrl::GetCount() const {
    std::lock_guard g(lock_);
    return count_;
}

int CRediBookListCtrl::GetRowLevel(int row) const {
    if (row < 0 || row >= kCapacity) return -1;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].level;
}

pf::COLORREF CRediBookListCtrl::GetRowColor(int row) const {
    if (row < 0 || row >= kCapacity) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].color;
}

std::string CRediBookListCtrl::GetRowText(int row, int column) const {
    pf::LVITEM item;
    item.iItem = row;
    item.iSubItem = column;
    DisplayText(item);
    return item.text;
}

pf::COLORREF CRediBookListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    return Filled(item) ? rows_[static_cast<std::size_t>(item)].color : pf::CLR_DEFAULT;
}

pf::COLORREF CRediBookListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    return Filled(item) ? rows_[static_cast<std::size_t>(item)].color : pf::CLR_DEFAULT;
}
