/*
 * Keeps a montage list as a fixed array of rows sorted from best to worst price, groups close
 * prices into coloured levels and draws the array through a virtual list control. Quotes and book
 * levels are turned into a Row and pass through InsertRowLocked and RemoveRowLocked, which keep
 * the order and the levels right. Methods ending in Locked expect the caller to hold lock_; the
 * public ones that edit rows take it and call Changed after letting it go. The route pickers read
 * the rows at the top price of the same array.
 */
#include "books/MontageListCtrl.h"

#include <cmath>
#include <cstring>

#include "books/BookText.h"
#include "net/FieldHelpers.h"

namespace {

// Codes are compared with the first four characters of an MMID. "nybk" is a merged book in the
// table below but is not listed here, so its rows take neither the ECN colours nor the ECN
// treatment in removals.
constexpr std::string_view kEcnCodes[] = {"INET", "ARCA", "ATTN", "BTRD", "BRUT", "INCA", "NTRD", "REDI", "STRK",
                                          "LSPD", "TRAC", "CINN", "GNET", "ADFN", "isbk", "arbk", "inbk", "PACF"};
constexpr std::string_view kBookCodes[] = {"isbk", "arbk", "nybk", "inbk"};

bool KnownSide(char side) { return side == 'B' || side == 'S'; }

// The first `n` characters of an MMID cell, as the removals and pickers read it.
std::string_view Head(const char* mmid, std::size_t n) {
    const std::string_view s(mmid);
    return s.substr(0, std::min(n, s.size()));
}

// Rounded, not cut: a difference of one step must not read as 99 millionths of a 100.
long long Millionths(double v) { return std::llround(v * 1000000.0); }

// The route of a book or ECN code: the merged books stand for their ECNs.
std::string_view RouteForEcn(std::string_view code) {
    if (code == "CINN" || code == "isbk") return "INET";
    if (code == "arbk") return "ARCA";
    if (code == "inbk") return "INCA";
    return code;
}
// The three route maps build on one another, each settling one more code before passing the rest
// down. PACF becomes ARCA only in RouteForListed; the other two leave it as it is.
std::string_view RouteForAny(std::string_view code) {
    if (code == "nybk") return "NYSE";
    return RouteForEcn(code);
}
std::string_view RouteForListed(std::string_view code) {
    if (code == "PACF") return "ARCA";
    return RouteForAny(code);
}

}  // namespace

CMontageListCtrl::CMontageListCtrl() {
    for (int i = 0; i < kLevels; ++i) levelColors_[static_cast<std::size_t>(i)] = kDefaultLevelColors[i];
    for (Row& r : rows_) Blank(r, -1.0);
    // With owner data the control stores no cell text and asks for it through the hook below.
    ModifyStyle(0, pf::LVS_OWNERDATA);
    SetDisplayInfoHook([this](pf::LVITEM& item) { DisplayText(item); });
    // The item count stays at the capacity; rows past count_ are blank and show as empty lines.
    SetItemCount(kCapacity);
}

// The hook captures this, so it is taken off before the object goes.
CMontageListCtrl::~CMontageListCtrl() { SetDisplayInfoHook({}); }

bool CMontageListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // Win32 list views cannot switch to owner data once created, so the style must be in the
    // creation parameters.
    cs.style |= pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

bool CMontageListCtrl::IsEcnMmid(std::string_view mmid) {
    // Shorter text can match no code; longer text is judged by its first four characters, so
    // "isbk3" counts as "isbk".
    if (mmid.size() < 4) return false;
    const std::string_view head = mmid.substr(0, 4);
    for (std::string_view code : kEcnCodes)
        if (head == code) return true;
    return false;
}

void CMontageListCtrl::Blank(Row& r, double price) {
    r.key[0] = r.tick[0] = r.mmid[0] = r.price[0] = r.size[0] = '\0';
    r.value = price;
    r.levelPrice = price;
    r.color = pf::CLR_DEFAULT;
    // Level -1 marks an unused row, which RefreshLevelColors passes over.
    r.level = -1;
    r.ecn = false;
}

void CMontageListCtrl::DisplayText(pf::LVITEM& item) const {
    // Drawing can ask for text while another thread edits the rows. This method takes the lock
    // itself, so a caller must not already hold it.
    std::lock_guard g(lock_);
    if (item.iItem < 0 || item.iItem >= kCapacity) return;
    const Row& r = rows_[static_cast<std::size_t>(item.iItem)];
    switch (item.iSubItem) {
        case 0: item.text = r.key; break;
        case 1: item.text = r.tick; break;
        case 2: item.text = r.mmid; break;
        case 3: item.text = r.price; break;
        case 4: item.text = r.size; break;
        default: break;
    }
}

// ---------------------------------------------------------------- levels

bool CMontageListCtrl::JoinsLevel(double price, double levelPrice, Bound bound) const {
    // Whole millionths make the bound exact. With a step of 0.01, prices 25.00 and 25.01 differ by
    // 10000 against a step of 10000: the strict bound starts a new level and the inclusive one
    // joins them.
    const long long diff = Millionths(std::fabs(price - levelPrice));
    return bound == Bound::Strict ? diff < levelStepMillionths_ : diff <= levelStepMillionths_;
}

// The level indexes the colour table, so it must lie between 0 and kLevels - 1. levelPrice is the
// price of the level's first row, its anchor.
void CMontageListCtrl::SetLevelLocked(Row& r, int level, double levelPrice) {
    r.level = level;
    r.levelPrice = levelPrice;
    r.color = levelColors_[static_cast<std::size_t>(level)];
}

// Every row from `from` down is levelled against the row above it, so the rows before `from` must
// already be right. The test uses the level's anchor and not the neighbour's own price; otherwise
// a long run of small steps would form one endless level. With a step of 0.02 and the strict
// bound, bids 10.00, 9.99 and 9.98 get levels 0, 0 and 1. After the last level the numbers start
// again at 0.
void CMontageListCtrl::RelevelFromLocked(int from, Bound bound) {
    for (int i = std::max(from, 0); i < count_; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        if (i == 0) {
            SetLevelLocked(r, 0, r.value);
            continue;
        }
        const Row& above = rows_[static_cast<std::size_t>(i - 1)];
        if (JoinsLevel(r.value, above.levelPrice, bound)) SetLevelLocked(r, above.level, above.levelPrice);
        else SetLevelLocked(r, (above.level + 1) % kLevels, r.value);
    }
}

int CMontageListCtrl::InsertPositionLocked(double value, char side) const {
    // After every row of an equal or better price: the first row that is worse.
    int lo = 0, hi = count_;
    // Bids 10, 9, 9, 8 and a new 9: mid 2 holds 9, so lo becomes 3; mid 3 holds 8, so hi becomes
    // 3. The row goes in at 3, behind its equals.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const double p = rows_[static_cast<std::size_t>(mid)].value;
        const bool beforeNew = side == 'B' ? p >= value : p <= value;
        if (beforeNew) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

bool CMontageListCtrl::InsertRowLocked(Row& row, char side) {
    const int pos = InsertPositionLocked(row.value, side);
    // This happens only when the list is full and no row is worse than the new one.
    if (pos >= kCapacity) return false;
    // The mark is set here for every insert, so callers need only fill in the MMID.
    row.ecn = IsEcnMmid(row.mmid);
    // In a full list the shift overwrites the last row, so the worst price drops out and count_
    // stays as it is.
    const int last = count_ < kCapacity ? count_ : kCapacity - 1;
    for (int k = last; k > pos; --k) rows_[static_cast<std::size_t>(k)] = rows_[static_cast<std::size_t>(k - 1)];
    rows_[static_cast<std::size_t>(pos)] = row;
    if (count_ < kCapacity) ++count_;
    Row& r = rows_[static_cast<std::size_t>(pos)];
    // A row at the top has no level above to join and always starts the levelling again.
    if (pos > 0) {
        const Row& above = rows_[static_cast<std::size_t>(pos - 1)];
        if (JoinsLevel(r.value, above.levelPrice, Bound::Strict)) {
            // Into an existing level: the rows below keep theirs.
            SetLevelLocked(r, above.level, above.levelPrice);
            return true;
        }
    }
    // A new level: everything below is levelled again from it.
    RelevelFromLocked(pos, Bound::Strict);
    return true;
}

void CMontageListCtrl::RemoveRowLocked(int i) {
    if (i < 0 || i >= count_) return;
    // A copy, because the shift below overwrites this slot.
    const Row gone = rows_[static_cast<std::size_t>(i)];
    // The anchor is the first row of its level, seen by a different level number just above it.
    const bool anchor = i == 0 || rows_[static_cast<std::size_t>(i - 1)].level != gone.level;
    const bool levelGoesOn = i + 1 < count_ && rows_[static_cast<std::size_t>(i + 1)].level == gone.level;
    for (int k = i; k + 1 < count_; ++k) rows_[static_cast<std::size_t>(k)] = rows_[static_cast<std::size_t>(k + 1)];
    // The slot left over at the end must be blank, since the control still draws it.
    Blank(rows_[static_cast<std::size_t>(count_ - 1)], 0.0);
    --count_;
    // Without the anchor's loss the other rows keep their level and its price.
    if (!anchor) return;
    if (levelGoesOn) {
        // The level is anchored at its next row; the rows below are levelled again.
        Row& r = rows_[static_cast<std::size_t>(i)];
        SetLevelLocked(r, gone.level, r.value);
        // With a step of 0.02, bids 10.00 and 9.99 on level 0 and 9.98 on level 1, removing 10.00
        // makes 9.99 the anchor, and 9.98 now joins level 0.
        RelevelFromLocked(i + 1, Bound::Strict);
        return;
    }
    // The row was a level of its own: every level below moves up one.
    for (int k = i; k < count_; ++k) {
        Row& r = rows_[static_cast<std::size_t>(k)];
        // Adding kLevels - 1 before the modulo steps back by one without going negative, so level
        // 0 becomes the last one. The anchor prices stay.
        SetLevelLocked(r, (r.level + kLevels - 1) % kLevels, r.levelPrice);
    }
}

int CMontageListCtrl::FindMmidLocked(std::string_view mmid) const {
    // The search text is cut to the cell's size as the stored one was, so an overlong MMID still
    // finds its own row. The first match is returned, -1 if there is none.
    char cut[sizeof(Row::mmid)];
    books::CopyCell(cut, mmid);
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(rows_[static_cast<std::size_t>(i)].mmid, cut) == 0) return i;
    return -1;
}

// Keys are compared whole, so the caller must cut them to the cell's size in the way the inserts
// do.
int CMontageListCtrl::FindKeyLocked(std::string_view key) const {
    for (int i = 0; i < count_; ++i)
        if (key == rows_[static_cast<std::size_t>(i)].key) return i;
    return -1;
}

template <class Pred>
void CMontageListCtrl::RemoveWhereLocked(Pred pred) {
    // After a removal the next row slides into place i, so the index moves on only when a row
    // stays.
    for (int i = 0; i < count_;) {
        if (pred(rows_[static_cast<std::size_t>(i)])) RemoveRowLocked(i);
        else ++i;
    }
}

// ---------------------------------------------------------------- quotes

void CMontageListCtrl::UpdateMarketMaker(std::string_view mmid, std::string_view priceText, std::string_view sizeText,
                                         char side, double /*bestPrice*/, std::string* shownPrice) {
    // An empty field means "unchanged", so with both empty there is nothing to apply.
    if (priceText.empty() && sizeText.empty()) return;
    if (!KnownSide(side)) return;
    const double price = books::ParseDecimal(priceText);
    const long size = books::ParseWhole(sizeText);
    {
        std::lock_guard g(lock_);
        const int found = FindMmidLocked(mmid);
        // A given price of zero or less, or a given size of zero, withdraws the quote. Empty
        // fields are left out of the test because they stand for no news and not for zero.
        if ((!priceText.empty() && price <= 0) || (!sizeText.empty() && size == 0)) {
            if (found < 0) return;
            RemoveRowLocked(found);
        } else {
            Row row;
            books::FormatPrice4(row.price, price);
            // The value is read back from the formatted cell, so prices that show the same text
            // compare equal here and RecolorLevels gets the same numbers later.
            row.value = books::ParseDecimal(row.price);
            // Reported only if the message carried a price.
            if (shownPrice != nullptr && !priceText.empty()) shownPrice->assign(row.price);
            if (found >= 0) {
                Row& r = rows_[static_cast<std::size_t>(found)];
                if (priceText.empty() || r.value == row.value) {
                    // With the price unchanged the row keeps its place among its equals, and only
                    // tick and size are rewritten.
                    books::CopyCell(r.tick, "=");
                    if (!sizeText.empty()) books::CopyCell(r.size, sizeText);
                } else {
                    // Old price and size are saved first, because r refers to a slot that
                    // RemoveRowLocked overwrites.
                    const double oldValue = r.value;
                    char oldSize[sizeof(Row::size)];
                    std::memcpy(oldSize, r.size, sizeof(oldSize));
                    RemoveRowLocked(found);
                    row.key[0] = '\0';
                    // A move from 10.00 to 10.01 shows "+", the way back "-".
                    books::CopyCell(row.tick, row.value > oldValue ? "+" : "-");
                    books::CopyCell(row.mmid, mmid);
                    books::CopyCell(row.size, sizeText.empty() ? std::string_view(oldSize) : sizeText);
                    // The removal has just freed a slot, so this insert cannot fail for lack of
                    // room.
                    InsertRowLocked(row, side);
                }
            } else {
                // A market maker not shown yet needs a price and a size.
                if (priceText.empty() || sizeText.empty()) return;
                row.key[0] = '\0';
                books::CopyCell(row.tick, "=");
                books::CopyCell(row.mmid, mmid);
                books::CopyCell(row.size, sizeText);
                // A row too poor for a full list changes nothing, so the return skips Changed.
                if (!InsertRowLocked(row, side)) return;
            }
        }
    }
    // Called once the lock is released, as the drawing methods take the same lock.
    Changed();
}

void CMontageListCtrl::InsertQuoteRow(std::string_view mmid, std::string_view priceText, std::string_view sizeText,
                                      std::string_view key, char side, std::string* shownPrice) {
    // No existing row is looked up here: each call adds one, so an MMID can stand in the list
    // several times.
    const double price = books::ParseDecimal(priceText);
    if (price <= 0 || !KnownSide(side)) return;
    Row row;
    books::CopyCell(row.key, key);
    books::CopyCell(row.tick, "=");
    books::CopyCell(row.mmid, mmid);
    books::FormatPrice4(row.price, price);
    row.value = books::ParseDecimal(row.price);
    books::CopyCell(row.size, sizeText);
    if (shownPrice != nullptr) shownPrice->assign(row.price);
    {
        std::lock_guard g(lock_);
        // Nothing is redrawn if a full list turned the row away.
        if (!InsertRowLocked(row, side)) return;
    }
    Changed();
}

void CMontageListCtrl::InsertBookLevelLocked(std::string_view bookCode, double price, int size, int level, char side) {
    // Sizes come in shares and show in hundreds, so fewer than 100 give no row. The negated price
    // test also turns away NaN.
    if (size / 100 <= 0 || !(price > 0) || !KnownSide(side)) return;
    Row row;
    char* end = row.key + sizeof(row.key) - 1;
    // One byte is kept back for the terminator.
    const std::size_t n = std::min(bookCode.size(), sizeof(row.key) - 1);
    std::memcpy(row.key, bookCode.data(), n);
    // The key is the book code followed by the level, such as "isbk3". to_chars writes no
    // terminator, so one is added after it; if the number does not fit, the key stays the bare
    // code.
    auto r = std::to_chars(row.key + n, end, level);
    *(r.ec == std::errc() ? r.ptr : row.key + n) = '\0';
    books::CopyCell(row.tick, "=");
    books::CopyCell(row.mmid, bookCode);
    books::FormatPrice4(row.price, price);
    row.value = books::ParseDecimal(row.price);
    books::FormatWhole(row.size, size / 100);
    InsertRowLocked(row, side);
}

void CMontageListCtrl::InsertBookLevel(std::string_view bookCode, double price, int size, int level, char side) {
    {
        std::lock_guard g(lock_);
        InsertBookLevelLocked(bookCode, price, size, level, side);
    }
    Changed();
}

void CMontageListCtrl::UpdateBookLevel(std::string_view bookCode, int level, double price, int size, char side) {
    char key[sizeof(Row::key)];
    const std::size_t n = std::min(bookCode.size(), sizeof(key) - 1);
    // Built exactly as in InsertBookLevelLocked; the two must change together, or a level would no
    // longer find its row.
    std::memcpy(key, bookCode.data(), n);
    auto tc = std::to_chars(key + n, key + sizeof(key) - 1, level);
    *(tc.ec == std::errc() ? tc.ptr : key + n) = '\0';
    {
        std::lock_guard g(lock_);
        const int i = FindKeyLocked(key);
        if (i < 0) {
            // A level not shown yet needs at least 100 shares to appear.
            if (size / 100 <= 0) return;
            InsertBookLevelLocked(bookCode, price, size, level, side);
        } else if (size == 0) {
            RemoveRowLocked(i);
        } else if (rows_[static_cast<std::size_t>(i)].value == books::RoundedPrice(price)) {
            // At an unchanged price the row keeps its place and only its size is rewritten; 250
            // shares show as 2, and fewer than 100 take the row out.
            Row& r = rows_[static_cast<std::size_t>(i)];
            if (size / 100 > 0) books::FormatWhole(r.size, size / 100);
            else RemoveRowLocked(i);
        } else {
            // A new price means a new position, so the row is taken out and inserted afresh. If
            // the insert refuses the new values, the level stays gone.
            RemoveRowLocked(i);
            InsertBookLevelLocked(bookCode, price, size, level, side);
        }
    }
    Changed();
}

void CMontageListCtrl::ClearRows() {
    {
        std::lock_guard g(lock_);
        // All rows are blanked, not only the first count_, so that no cell keeps old text.
        for (Row& r : rows_) Blank(r, 0.0);
        count_ = 0;
    }
    Changed();
}

// ---------------------------------------------------------------- levels and colours

void CMontageListCtrl::SetLevelStep(double step) {
    // The negated test catches zero, negatives and NaN, and isfinite catches infinity. The
    // fallback equals 100 millionths.
    if (!(step > 0) || !std::isfinite(step)) step = 0.0001;
    std::lock_guard g(lock_);
    levelStep_ = step;
    // Rows already in the list keep their levels until an insert, a removal or RecolorLevels works
    // on them again.
    levelStepMillionths_ = Millionths(step);
}

double CMontageListCtrl::GetLevelStep() const {
    std::lock_guard g(lock_);
    return levelStep_;
}

void CMontageListCtrl::RecolorLevels() {
    {
        std::lock_guard g(lock_);
        for (int i = 0; i < count_; ++i) {
            Row& r = rows_[static_cast<std::size_t>(i)];
            // Price and ECN mark are derived again from the cell text, which the inserts used as
            // well.
            r.value = books::ParseDecimal(r.price);
            r.ecn = IsEcnMmid(r.mmid);
        }
        // The inclusive bound lets a row exactly one step from its anchor join the level here,
        // while inserts and removals give it a level of its own.
        RelevelFromLocked(0, Bound::Inclusive);
    }
    Changed();
}

// Only the table changes. Rows carry a copy of their colour, so RefreshLevelColors must follow to
// make it visible.
void CMontageListCtrl::SetLevelColor(int level, pf::COLORREF color) {
    if (level < 0 || level >= kLevels) return;
    std::lock_guard g(lock_);
    levelColors_[static_cast<std::size_t>(level)] = color;
}

pf::COLORREF CMontageListCtrl::GetLevelColor(int level) const {
    if (level < 0 || level >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return levelColors_[static_cast<std::size_t>(level)];
}

void CMontageListCtrl::SetEcnColor(pf::COLORREF color) {
    {
        std::lock_guard g(lock_);
        ecnColor_ = color;
    }
    // Rows keep no copy of this colour; it is read while drawing, so a repaint is enough.
    Changed();
}

pf::COLORREF CMontageListCtrl::GetEcnColor() const {
    std::lock_guard g(lock_);
    return ecnColor_;
}

void CMontageListCtrl::RefreshLevelColors() {
    {
        std::lock_guard g(lock_);
        for (Row& r : rows_)
            if (r.level >= 0) r.color = levelColors_[static_cast<std::size_t>(r.level)];
    }
    Changed();
}

// ---------------------------------------------------------------- removals

void CMontageListCtrl::RemoveMarketMakerRows() {
    {
        std::lock_guard g(lock_);
        // Whatever IsEcnMmid does not know counts as a market maker, and that includes "nybk"
        // rows.
        RemoveWhereLocked([](const Row& r) { return !IsEcnMmid(r.mmid); });
    }
    Changed();
}

void CMontageListCtrl::RemoveMmidRows(std::string_view mmid) {
    {
        std::lock_guard g(lock_);
        // The row's first four characters must equal the whole argument, so a longer argument
        // matches nothing.
        RemoveWhereLocked([mmid](const Row& r) { return Head(r.mmid, 4) == mmid; });
    }
    Changed();
}

void CMontageListCtrl::RemoveListedMmids(const std::vector<std::string>& list) {
    {
        std::lock_guard g(lock_);
        RemoveWhereLocked([&list](const Row& r) {
            const std::string_view head = Head(r.mmid, 4);
            for (const std::string& e : list)
                if (head == e) return true;
            return false;
        });
    }
    Changed();
}

void CMontageListCtrl::RemoveUnlistedMarketMakers(const std::vector<std::string>& list) {
    {
        std::lock_guard g(lock_);
        RemoveWhereLocked([&list](const Row& r) {
            const std::string_view head = Head(r.mmid, 4);
            // Merged book rows stay whatever the list says; ECN rows stay only when listed.
            for (std::string_view book : kBookCodes)
                if (head == book) return false;
            for (const std::string& e : list)
                if (head == e) return false;
            return true;
        });
    }
    Changed();
}

// ---------------------------------------------------------------- route pickers

template <class Qualifies, class Map>
bool CMontageListCtrl::PickTopRoute(std::string& route, int* shares, Qualifies qualifies, Map map,
                                    bool needAvailable) const {
    // The results are reset first, so a false return leaves an empty route and zero shares.
    route.clear();
    if (shares != nullptr) *shares = 0;
    std::lock_guard g(lock_);
    if (count_ == 0) return false;
    // The rows are sorted, so the first holds the best price and the scan can stop at the first
    // different one. Exact comparison works because the values are parsed from cells of the same
    // format.
    const double top = rows_[0].value;
    long best = -1;
    std::string_view bestRoute;
    for (int i = 0; i < count_; ++i) {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        if (r.value != top) break;
        const std::string_view code = Head(r.mmid, 7);
        if (!qualifies(code)) continue;
        const std::string_view mapped = map(code);
        // Availability is asked for the mapped route, so an "isbk" row depends on INET.
        if (needAvailable && !IsRouteAvailable(mapped)) continue;
        const long size = books::ParseWhole(r.size);
        // Only a larger size wins, so on a tie the upper row stays: sizes 3, 5, 5 pick the second.
        // Starting from -1 lets a size of zero qualify too.
        if (size > best) {
            best = size;
            bestRoute = mapped;
        }
    }
    if (best < 0) return false;
    // bestRoute may still point into a row's MMID cell, so it is copied while the lock is held.
    route.assign(bestRoute);
    // This is the number in the size cell, which for book levels is in hundreds.
    if (shares != nullptr) *shares = static_cast<int>(best);
    return true;
}

bool CMontageListCtrl::GetTopEcnRoute(std::string& route) const {
    // Only routes available now can be picked here.
    return PickTopRoute(route, nullptr, [](std::string_view code) { return IsEcnMmid(code); }, RouteForEcn, true);
}

bool CMontageListCtrl::GetTopRouteWithMostShares(std::string& route, int& shares) const {
    // Every row qualifies and availability is not asked, so the result can name a route that is
    // not available.
    return PickTopRoute(route, &shares, [](std::string_view) { return true; }, RouteForAny, false);
}

bool CMontageListCtrl::GetTopListedRoute(std::string& route, const std::vector<std::string>& list, int* shares) const {
    // Entries past kRouteScanEntries are ignored. Empty ones are skipped, and a code must match an
    // entry whole and not only by its first four characters.
    const std::size_t n = std::min<std::size_t>(list.size(), kRouteScanEntries);
    auto listed = [&list, n](std::string_view code) {
        for (std::size_t i = 0; i < n; ++i)
            if (!list[i].empty() && code == list[i]) return true;
        return false;
    };
    return PickTopRoute(route, shares, listed, RouteForListed, true);
}

bool CMontageListCtrl::GetTopListedRoute(std::string& route, const char (*list)[8], int entries, int* shares) const {
    // A null list or a negative count scans nothing, so no row qualifies and the result is false.
    const int n = list == nullptr ? 0 : std::clamp(entries, 0, static_cast<int>(kRouteScanEntries));
    auto listed = [list, n](std::string_view code) {
        for (int i = 0; i < n; ++i) {
            // An entry may fill all eight bytes without a terminator, so its length is capped at
            // 8.
            const std::string_view entry(list[i], strnlen(list[i], 8));
            if (!entry.empty() && code == entry) return true;
        }
        return false;
    };
    return PickTopRoute(route, shares, listed, RouteForListed, true);
}

// ---------------------------------------------------------------- reading and drawing

int CMontageListCtrl::GetRowCount() const {
    std::lock_guard g(lock_);
    return count_;
}

int CMontageListCtrl::GetRowLevel(int row) const {
    // The range is the capacity and not count_; a blank row inside it answers -1 through its
    // level.
    if (row < 0 || row >= kCapacity) return -1;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].level;
}

pf::COLORREF CMontageListCtrl::GetRowColor(int row) const {
    if (row < 0 || row >= kCapacity) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return rows_[static_cast<std::size_t>(row)].color;
}

bool CMontageListCtrl::IsRowEcn(int row) const {
    if (row < 0 || row >= kCapacity) return false;
    std::lock_guard g(lock_);
    return row < count_ && rows_[static_cast<std::size_t>(row)].ecn;
}

std::string CMontageListCtrl::GetRowText(int row, int column) const {
    pf::LVITEM item;
    item.iItem = row;
    item.iSubItem = column;
    DisplayText(item);
    return item.text;
}

// Returning true tells Windows that the background is dealt with, so the list is not wiped before
// each repaint.
bool CMontageListCtrl::OnEraseBkgnd(pf::DC*) { return true; }

pf::COLORREF CMontageListCtrl::TextColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    if (item < 0 || item >= count_) return pf::CLR_DEFAULT;
    const Row& r = rows_[static_cast<std::size_t>(item)];
    // An ECN row shows its level as text colour on the ECN background; other rows show it as their
    // background.
    return r.ecn ? r.color : pf::CLR_DEFAULT;
}

pf::COLORREF CMontageListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    if (item < 0 || item >= count_) return pf::CLR_DEFAULT;
    const Row& r = rows_[static_cast<std::size_t>(item)];
    return r.ecn ? ecnColor_ : r.color;
}

pf::COLORREF CMontageListCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    // A cell starts from the item's colours, and an ECN row's item text is its level colour:
    // left to default, its tick, price and size would vanish into the level's background.
    const pf::COLORREF listText = GetTextColor();
    const pf::COLORREF plain = listText == pf::CLR_DEFAULT ? pf::GetSysColor(pf::COLOR_WINDOWTEXT) : listText;
    std::lock_guard g(lock_);
    if (item < 0 || item >= count_) return pf::CLR_DEFAULT;
    const Row& r = rows_[static_cast<std::size_t>(item)];
    if (!r.ecn) return pf::CLR_DEFAULT;
    // Only the MMID cell has the ECN background, so only there is the level colour readable as
    // text.
    return col == 2 ? r.color : plain;
}

pf::COLORREF CMontageListCtrl::BkColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    std::lock_guard g(lock_);
    if (item < 0 || item >= count_) return pf::CLR_DEFAULT;
    const Row& r = rows_[static_cast<std::size_t>(item)];
    // The other cells of an ECN row keep the level's background, so the row still reads as part of
    // its level.
    return r.ecn && col == 2 ? ecnColor_ : r.color;
}

bool CMontageListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr) {
        const auto* nm = reinterpret_cast<const pf::NMHEADER*>(lParam);
        // The header control can send the ANSI or the Unicode form of this code, so both are
        // tested.
        const bool widthChange = hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW;
        // iItem is read only once the code shows a header notification, since other notifications
        // may carry a smaller structure.
        if (widthChange && (nm->iItem == 0 || nm->iItem >= 5)) {
            // The key and the spare columns keep their widths.
            if (result != nullptr) *result = 1;
            return true;
        }
        if (hdr->code == pf::HDN_ENDDRAG)
            if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_COLUMN_ORDER, static_cast<pf::WPARAM>(nm->iItem), 0);
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
