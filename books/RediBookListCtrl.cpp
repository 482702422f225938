/*
 * Keeps the rows of one book side in step with the order feed: snapshot rows are appended as sent,
 * while later orders are placed by rank, moved or rewritten by reference. The public operations
 * take the list's lock, leave the row work to the Locked helpers and call Changed() once the lock
 * is released. A price move is a removal followed by an insertion, so it follows the same placing
 * rules as a new order.
 */
#include "books/RediBookListCtrl.h"

#include <cmath>
#include <cstring>

#include "books/BookText.h"

namespace {
// Twenty characters, a three-character suffix and the terminator take 24 bytes, within the 32-byte
// shares cell.
constexpr std::size_t kSharesKept = 20;  // digits kept in front of the size-code suffix
bool OpeningText(std::string_view price) { return !price.empty() && price[0] == 'O'; }
}  // namespace

CRediBookListCtrl::CRediBookListCtrl() = default;
CRediBookListCtrl::~CRediBookListCtrl() = default;

// ---------------------------------------------------------------- size codes

long CRediBookListCtrl::SizeThreshold(char code) {
    // '5' gives 5000; '0' is outside the range and ends at -1. The letters are case-sensitive
    // except 'F': 'a' gives 10000, 'A' gives -1.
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

// With code 'b' (15000), "12000" becomes "12000(f)" and "15000" becomes "15000(b)", as equality
// counts as reaching the threshold.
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

// ---------------------------------------------------------------- rows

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
        // Reading the value back from the shown text makes two feed prices that display alike rank
        // as equal, so they queue by arrival.
        row.value = books::ParseDecimal(row.price);
    }
    // Sorted by the price as shown.
    const double x = row.Rank(side);

    const int count = CountLocked();
    int d = 0;
    // 'F' leaves d at 0. Any other placement walks past the opening rows at the top: with two of
    // them shown, the new one lands at row 2.
    if (opening) {
        if (placement != 'F')
            while (d < count && At(d).opening) ++d;
    } else {
        d = FindInsertPosition(x, count, side);
        // The oldest order of a price stays first.
        while (d < count && At(d).Rank(side) == x) ++d;
    }
    if (d < 0 || d >= kCapacity) return false;
    PlaceLocked(row, d, x, side);
    return true;
}

// Re-queues row i by removing and inserting it. r refers to the row itself, so its shares and
// reference are copied to local buffers before RemoveRowLocked changes the rows.
void CRediBookListCtrl::MoveLocked(int i, std::string_view price, std::string_view shares, char side,
                                   std::string_view flags, char sizeCode, char placement) {
    const Row& r = At(i);
    char kept[24];
    // Only the number is kept: "5000(5)" becomes "5000", so InsertLocked adds the suffix for the
    // new size code instead of stacking a second one.
    books::FormatWhole(kept, books::ParseWhole(r.shares));
    char reference[sizeof(r.reference)];
    std::memcpy(reference, r.reference, sizeof(reference));
    RemoveRowLocked(i);
    InsertLocked(shares.empty() ? std::string_view(kept) : shares, price, reference, side, flags, sizeCode,
                 placement);
}

// ---------------------------------------------------------------- operations

void CRediBookListCtrl::AppendSnapshotRow(std::string_view shares, std::string_view price,
                                          std::string_view reference, char opening, char routed, char sizeCode) {
    {
        std::lock_guard g(lock_);
        Row* r = AppendLocked();
        if (r == nullptr) return;
        const double x = books::ParseDecimal(price);
        SetLevelLocked(*r, SnapshotLevelLocked(x));
        books::CopyCell(r->reference, reference);
        r->opening = opening == 'O';
        if (r->opening) {
            books::CopyCell(r->price, "OPNG");
            r->value = 0.0;
        } else {
            books::FormatPrice4(r->price, x);
            r->value = books::ParseDecimal(r->price);
        }
        books::CopyCell(r->shares, FormatShares(shares, sizeCode));
        books::CopyCell(r->routed, routed == 'T' ? "X" : "");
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
            // The -1 reports that the reference was not shown, whether or not InsertLocked finds a
            // place for the order.
            InsertLocked(shares, price, reference, side, flags, sizeCode, 'F');
            result = -1;
        } else if (!price.empty()) {
            // A given price always re-queues the order, even at the same price.
            MoveLocked(i, price, shares, side, flags, sizeCode, 'F');
        } else if (!shares.empty() && books::ParseWhole(shares) > 0) {
            // Shares alone are rewritten in place, so the order keeps its position in the queue at
            // its price.
            books::CopyCell(At(i).shares, FormatShares(shares, sizeCode));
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
        double x = books::ParseDecimal(price);
        // Opening prices are turned into the rank an opening row has. Otherwise a shown opening
        // bid, ranked at the largest double, would seem to change price when 9999999 arrives and
        // lose its place; mapped, the difference is 0.
        if (OpeningText(price) || x == kOpeningBid || x == kOpeningAsk)
            x = side == 'B' ? kOpeningBidRank : kOpeningAskRank;
        if (!price.empty() && std::fabs(At(i).Rank(side) - x) >= kSamePrice) {
            MoveLocked(i, price, shares, side, flags, sizeCode, placement);
        } else if (books::ParseWhole(shares) > 0) {
            books::CopyCell(At(i).shares, FormatShares(shares, sizeCode));
        }
    }
    Changed();
    return 1;
}
