// The book worker: the only reader of the book ring. It keeps the eight order lists of the
// selected books, sums each side into five levels and hands them to the quote worker as
// internal frames through the box's own intake; it never writes a montage list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "stockbox/StockBoxFeedCore.h"
#include "trading/ServerQuantity.h"

namespace stockbox_feed {

namespace {

// Equal prices are not better on either side. Any side letter but B ranks the lowest price first,
// so A and S mean the same here.
bool Better(double a, double b, char side) { return side == 'B' ? a > b : a < b; }

// strtoll needs a closing zero byte, which a view need not have, so up to 31 characters are copied
// and closed first. Empty text gives 0, and trailing text is ignored: 200x gives 200.
long long LeadingInt(std::string_view s) {
    char b[32];
    const size_t n = std::min(s.size(), sizeof b - 1);
    std::memcpy(b, s.data(), n);
    b[n] = '\0';
    return std::strtoll(b, nullptr, 10);   // out of range: the limit, which no check lets through
}

// An order's size as the book takes it: an absent field (the order keeps its size) or a count
// in 0 .. kMaxServerQuantity. A negative or huge size is a damaged field: the message changes
// nothing, so five levels of such orders can never sum past int.
bool SaneShares(std::string_view shares) { return shares.empty() || IsServerQuantity(LeadingInt(shares)); }

double Number(std::string_view s) {
    char b[64];
    const size_t n = std::min(s.size(), sizeof b - 1);
    std::memcpy(b, s.data(), n);
    b[n] = '\0';
    return std::atof(b);
}

int FindReference(const BookList& list, std::string_view reference) {
    // Rows hold references cut to 19 characters: compare the same cut.
    const std::string_view ref = reference.substr(0, CECNRow::kReferenceSize - 1);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->GetReference() == ref) return static_cast<int>(i);
    return -1;
}

// Re-places a found order: new price, new shares or its old ones.
void Replace(BookList& list, int i, std::string_view price, std::string_view shares, std::string_view reference,
             char side) {
    // The size is copied out before the erase destroys its row, and the string must outlive the
    // insert below because only a view of it is passed.
    const std::string oldShares = std::to_string(list[static_cast<size_t>(i)]->m_shares);
    // The old row goes first so that it cannot count in the search for the new place. If that
    // place is at kBookDepth or deeper, InsertBookOrder stores nothing and the order leaves the
    // list.
    list.erase(list.begin() + i);
    InsertBookOrder(list, price, shares.empty() ? std::string_view(oldShares) : shares, reference, side);
}

}  // namespace

// Binary search over a list sorted best price first. A new order lands in front of rows at its own
// price: with bids 10.03, 10.02, 10.02, 10.00, a price of 10.02 moves hi from 3 to 1 and gives 1.
// A price worse than the last row gives the count.
int FindBookPosition(const BookList& list, double price, char side) {
    const int count = static_cast<int>(list.size());
    if (count == 0) return 0;
    // The first row priced at or worse than `price`.
    auto atOrWorse = [&](int i) { return !Better(list[static_cast<size_t>(i)]->m_price, price, side); };
    if (atOrWorse(0)) return 0;
    if (!atOrWorse(count - 1)) return count;
    int lo = 0, hi = count - 1;   // lo better, hi at or worse
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (atOrWorse(mid)) hi = mid;
        else lo = mid;
    }
    return hi;
}

void InsertBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                     char side) {
    if (!price.empty() && price[0] == 'O') return;
    if (!SaneShares(shares)) return;
    const double p = Number(price);
    const int pos = FindBookPosition(list, p, side);
    if (pos >= CStockBoxFeed::kBookDepth) return;
    auto row = std::make_unique<CECNRow>();
    row->m_price = p;
    row->m_shares = static_cast<int32_t>(LeadingInt(shares));
    row->SetReference(reference);
    row->m_index = pos;
    list.insert(list.begin() + pos, std::move(row));
}

// The result is 0 for a refused size, -1 for a reference not in the list and 1 for a known one.
// The -1 comes back whether or not InsertBookOrder kept the order, so it does not prove that a row
// was added.
int AddBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                 char side) {
    if (!SaneShares(shares)) return 0;
    const int i = FindReference(list, reference);
    if (i < 0) {
        InsertBookOrder(list, price, shares, reference, side);
        return -1;
    }
    if (!price.empty()) {
        Replace(list, i, price, shares, reference, side);
    } else if (!shares.empty() && LeadingInt(shares) > 0) {
        list[static_cast<size_t>(i)]->m_shares = static_cast<int32_t>(LeadingInt(shares));
    }
    return 1;
}

// Unlike AddBookOrder, an unknown reference is not inserted: -1 lets OnEcnBook try the other side
// when the message names none.
int ReplaceBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                     char side) {
    if (!SaneShares(shares)) return 0;
    const int i = FindReference(list, reference);
    if (i < 0) return -1;
    if (!price.empty()) {
        Replace(list, i, price, shares, reference, side);
    } else if (!shares.empty() && LeadingInt(shares) > 0) {
        list[static_cast<size_t>(i)]->m_shares = static_cast<int32_t>(LeadingInt(shares));
    }
    return 1;
}

// The sign picks the meaning: a positive count becomes the new size, a negative one is taken off,
// and zero or an absent field removes the order. For 500 shares, -200 leaves 300, -500 removes the
// row, and 300 sets 300.
int ReduceBookOrder(BookList& list, std::string_view shares, std::string_view reference) {
    const int i = FindReference(list, reference);
    if (i < 0) return -1;
    // A reduction is a negative count: either sign is held to the range of a size.
    const long long n = LeadingInt(shares);
    if (n < -kMaxServerQuantity || n > kMaxServerQuantity) return 0;
    CECNRow& row = *list[static_cast<size_t>(i)];
    if (n > 0) {
        row.m_shares = static_cast<int32_t>(n);
    } else if (n < 0) {
        const long long left = static_cast<long long>(row.m_shares) + n;
        if (left <= 0) list.erase(list.begin() + i);
        else row.m_shares = static_cast<int32_t>(left);
    } else {
        list.erase(list.begin() + i);
    }
    return 1;
}

// The list is sorted best first, so the rows to drop form a run at its front, and a row at exactly
// the given price ends it. With bids 10.05, 10.03, 10.01 and a price of 10.03, just 10.05 goes.
int RemoveBetterBookOrders(BookList& list, double price, char side) {
    const char s = side == 'B' ? 'B' : 'S';
    size_t k = 0;
    while (k < list.size() && Better(list[k]->m_price, price, s)) ++k;
    if (k == 0) return 0;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k));
    return 1;
}

int UpdateNyseBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                        char side) {
    if (!SaneShares(shares)) return 0;
    const long long n = LeadingInt(shares);
    const int i = FindReference(list, reference);
    if (i < 0) {
        if (n != 0 && Number(price) != 0) InsertBookOrder(list, price, shares, reference, side);
        return -1;
    }
    // For a known order an absent field means no change, so each zero test needs its empty test.
    // Otherwise a message with just a new size would delete the order, because its missing price
    // reads as 0.
    if ((!price.empty() && Number(price) <= 0) || (!shares.empty() && n == 0)) {
        list.erase(list.begin() + i);
    } else if (!price.empty()) {
        Replace(list, i, price, shares, reference, side);
    } else if (n > 0) {
        list[static_cast<size_t>(i)]->m_shares = static_cast<int32_t>(n);
    }
    return 1;
}

// Rows at one price are summed into a level. A level with fewer than 100 shares when the price
// changes is overwritten by the next price, not added to it. Bids of 60 at 10.05, 200 and 100 at
// 10.04 and 50 at 10.03 give 300 at 10.04 and 50 at 10.03, with result 2; the last level may stay
// small because no further price replaces it.
int AggregateBookLevels(BookList& list, double levelPrice[5], int levelShares[5], BookList& otherSide, char side) {
    const double otherTop = otherSide.empty() ? 0.0 : otherSide.front()->m_price;
    for (int i = 0; i < 5; ++i) {
        levelPrice[i] = 0;
        levelShares[i] = 0;
    }
    if (list.empty()) return 0;
    int level = 0;
    levelPrice[0] = list[0]->m_price;
    levelShares[0] = list[0]->m_shares;
    for (size_t r = 1; r < list.size(); ++r) {
        const CECNRow& row = *list[r];
        if (row.m_price == levelPrice[level]) {
            levelShares[level] = SaturatedSum(levelShares[level], row.m_shares);
            continue;
        }
        if (levelShares[level] >= 100) {
            if (level + 1 >= 5) break;
            ++level;
        }
        levelPrice[level] = row.m_price;
        levelShares[level] = row.m_shares;
    }
    const int completed = level + 1;
    // A crossed book: the other side's top order is stale; drop it.
    if (levelPrice[0] != 0 && !otherSide.empty()) {
        // The difference must exceed one cent, and 1e-9 absorbs rounding: a bid level at 10.05
        // drops an ask top of 10.02, while 10.03 against 10.02 leaves it. One call drops at most
        // one order.
        if (side == 'B' && levelPrice[0] - otherTop > 0.01 + 1e-9) otherSide.erase(otherSide.begin());
        else if (side != 'B' && otherTop - levelPrice[0] > 0.01 + 1e-9) otherSide.erase(otherSide.begin());
    }
    return completed;
}

}  // namespace stockbox_feed

using namespace stockbox_feed;

namespace {

constexpr char kEtx = 0x03;

int BodyLength(const char* m, int n, int from) {
    if (n <= from) return 0;
    const void* etx = std::memchr(m + from, kEtx, static_cast<size_t>(n - from));
    const int end = etx ? static_cast<int>(static_cast<const char*>(etx) - m) : n;
    return end - from;
}

template <int N>
struct Fields {
    CommaField f[N];
    Fields(const char* m, int n, int from) {
        const int len = BodyLength(m, n, from);
        SplitCommaFields(len > 0 ? m + from : "", len > 0 ? len : 0, f, N);
    }
    std::string_view operator[](int i) const { return f[i]; }
};

int BookByName(std::string_view name) {
    if (name == "ISLD") return CStockBoxFeed::Inet;
    if (name == "ARCA") return CStockBoxFeed::Arca;
    if (name == "INCA") return CStockBoxFeed::Inca;
    return -1;
}

bool Selected(const CStockBoxFeedOptions& o, int book) {
    switch (book) {
    case CStockBoxFeed::Inet: return o.inetBook;
    case CStockBoxFeed::Arca: return o.arcaBook;
    case CStockBoxFeed::Inca: return o.incaBook;
    case CStockBoxFeed::Nyse: return o.nyseBook;
    default: return false;
    }
}

}  // namespace

void CStockBoxFeed::Core::PostBookLevel(const char* code, int level, double price, int shares, char side) {
    char frame[96];
    const int n = std::snprintf(frame, sizeof frame, "%c%c%s,%d,%.4f,%d,%c%c", 0x01, kBookLevel, code, level, price,
                                shares, side, kEtx);
    // snprintf reports the length it needed, so a frame that did not fit is dropped and not sent
    // cut short without its end byte.
    if (n > 0 && n < static_cast<int>(sizeof frame)) Intake(frame, n);
}

void CStockBoxFeed::Core::PostInternal(char kind) {
    const char frame[3] = {0x01, kind, kEtx};
    Intake(frame, 3);
}

// Under booksLock.
void CStockBoxFeed::Core::RefreshSide(int book, int sideIndex) {
    // Sums one side, compares it with what was last posted for it and posts the differences. Index
    // 0 is the bids and 1 the asks. The summing may erase the top order of the opposite list, so
    // the lock has to cover both sides.
    auto& lists = books[static_cast<size_t>(book)];
    double price[5];
    int shares[5];
    AggregateBookLevels(lists[static_cast<size_t>(sideIndex)], price, shares,
                        lists[static_cast<size_t>(1 - sideIndex)], sideIndex == 0 ? 'B' : 'A');
    // Only the levels that changed go to the quote worker: one order moves one level, and the
    // unchanged four would cost the quote ring four frames for nothing.
    const uint32_t epoch = montageEpoch.load();
    // A new epoch forgets the posted levels of every book, so levels equal to the earlier ones can
    // be sent again.
    if (epoch != postedEpoch) {
        for (auto& b : posted)
            for (auto& side : b) side.fill(PostedLevel{});
        postedEpoch = epoch;
    }
    auto& last = posted[static_cast<size_t>(book)][static_cast<size_t>(sideIndex)];
    for (int i = 0; i < 5; ++i) {
        PostedLevel& p = last[static_cast<size_t>(i)];
        // A level that has emptied differs from its last posted value too, so it goes out with
        // price 0 and 0 shares.
        if (p.price == price[i] && p.shares == shares[i]) continue;
        p.price = price[i];
        p.shares = shares[i];
        PostBookLevel(kBooks[book].code, i, price[i], shares[i], sideIndex == 0 ? 'B' : 'S');
    }
}

void CStockBoxFeed::Core::ClearBook(int book) {
    montageEpoch.fetch_add(1);
    std::lock_guard g(booksLock);
    for (auto& side : books[static_cast<size_t>(book)]) side.clear();
}

void CStockBoxFeed::Core::HandleBook(const char* m, int n) {
    if (n < 2) return;
    switch (m[1]) {
    case 'B': case 'S': case 'R': case 'X': OnEcnBook(m, n); break;
    case 'K': OnBookSnapshot(Inet, m, n); break;
    case 'N': OnBookSnapshot(Arca, m, n); break;
    case 'O': OnBookSnapshot(Inca, m, n); break;
    case 'H': OnBookSnapshot(Nyse, m, n); break;
    case '9': OnNyseBook(m, n); break;
    default: break;
    }
}

void CStockBoxFeed::Core::OnEcnBook(const char* m, int n) {
    const char kind = m[1];
    Fields<7> f(m, n, 2);
    const int book = BookByName(f[1]);
    if (book < 0) return;
    const auto o = Options();
    if (!Selected(*o, book)) return;
    std::lock_guard g(booksLock);
    auto& lists = books[static_cast<size_t>(book)];
    if (kind == 'B' || kind == 'S') {
        // Left to AddBookOrder, such a price on a known reference would have Replace erase the
        // order and InsertBookOrder then refuse it.
        if (book == Inca && !f[2].empty() && f[2][0] == 'O') return;
        const int s = kind == 'B' ? 0 : 1;
        AddBookOrder(lists[static_cast<size_t>(s)], f[2], f[3], f[5], kind);
        // Refreshed whatever the result, since -1 also covers a fresh insert; levels that stayed
        // the same post nothing.
        RefreshSide(book, s);
        return;
    }
    if (kind == 'R' && f[2].empty() && f[3].empty()) return;
    auto apply = [&](int s) {
        auto& list = lists[static_cast<size_t>(s)];
        const char side = s == 0 ? 'B' : 'S';
        return kind == 'R' ? ReplaceBookOrder(list, f[2], f[3], f[5], side) : ReduceBookOrder(list, f[3], f[5]);
    };
    const std::string_view side = f[6];
    // Without a side the bids are tried first, and the asks follow if the bids did not give 1. A
    // result of 0 or -1 changed no list, so it brings no refresh.
    if (side == "B") {
        if (apply(0) == 1) RefreshSide(book, 0);
    } else if (side == "S") {
        if (apply(1) == 1) RefreshSide(book, 1);
    } else if (apply(0) == 1) {
        RefreshSide(book, 0);
    } else if (apply(1) == 1) {
        RefreshSide(book, 1);
    }
}

void CStockBoxFeed::Core::OnBookSnapshot(int book, const char* m, int n) {
    if (n < 3) return;
    const auto o = Options();
    auto& expected = bookSnapshot[static_cast<size_t>(book)];
    // Rows count just while this book's snapshot is awaited. An end or failure marker clears the
    // flag, so later rows are ignored until it is set again.
    if (!Selected(*o, book) || !expected.load()) return;
    const char side = m[2];
    Fields<5> f(m, n, 3);
    const char marker = f[1].empty() ? 0 : f[1][0];
    if (marker == '@') {
        expected.store(0);
        {
            std::lock_guard g(booksLock);
            // The rows were inserted without a refresh, so both sides are posted here in one go,
            // and the level frames are handed over before the end frame.
            RefreshSide(book, 0);
            RefreshSide(book, 1);
        }
        PostInternal(kBookSnapshotEnd);
        return;
    }
    if (marker == '*' || marker == '$') {
        expected.store(0);
        PostInternal(kBookUnavailable);
        if (marker == '$') {
            // NYSE reads the text into 60 bytes, the others into 250: keep the cut.
            std::string base = pf::LoadString(IDS_DATA_NOT_PERMITTED);
            const size_t room = book == Nyse ? 59 : 249;
            if (base.size() > room) base.resize(room);
            char text[400];
            std::snprintf(text, sizeof text, kBooks[book].notPermitted, base.c_str(), std::string(f[0]).c_str());
            ShowError(text, book == Nyse ? (pf::MB_OK | pf::MB_ICONERROR) : pf::MB_OK);
        }
        return;
    }
    if (book == Nyse && f[1] == "-1") return;
    PostInternal(kBookSnapshotRow);
    if (book == Inca && f[4].size() >= 2 && f[4][1] == 'O') return;
    std::lock_guard g(booksLock);
    auto& lists = books[static_cast<size_t>(book)];
    // Rows go in as they come, with no search for the reference. The message marks asks with A,
    // while the insert is given S.
    if (side == 'B') InsertBookOrder(lists[0], f[2], f[3], f[1], 'B');
    else if (side == 'A') InsertBookOrder(lists[1], f[2], f[3], f[1], 'S');
}

void CStockBoxFeed::Core::OnNyseBook(const char* m, int n) {
    if (n < 3) return;
    const char code = m[2];
    if (code != '1' && code != '2') return;
    if (!Options()->nyseBook) return;
    Fields<5> f(m, n, 3);
    if (f[2].empty() && f[3].empty()) return;
    const int s = code == '1' ? 0 : 1;
    std::lock_guard g(booksLock);
    auto& list = books[Nyse][static_cast<size_t>(s)];
    // In place of a reference, -1 asks for the orders better than the price to go. Nothing is
    // refreshed when none was removed.
    if (f[4] == "-1") {
        const double price = std::atof(std::string(f[2]).c_str());
        if (price != 0 && RemoveBetterBookOrders(list, price, s == 0 ? 'B' : 'A')) RefreshSide(Nyse, s);
        return;
    }
    UpdateNyseBookOrder(list, f[2], f[3], f[4], s == 0 ? 'B' : 'S');
    RefreshSide(Nyse, s);
}
