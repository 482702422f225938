/*
 * Applies an order feed to one side of a book, on top of the rows, levels and lock of
 * CBookRowsListCtrl. A public operation takes lock_, finds the order by its reference, and passes
 * the work to the Locked helpers, which expect the lock to be held. A new price is handled as a
 * removal followed by a sorted insert, so the price levels are renumbered by those two steps.
 * Changed() is called after the locked block ends, because the display code takes the same mutex
 * and that mutex is not recursive.
 */
#include "books/BookListCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "books/BookText.h"

CBookListCtrl::CBookListCtrl() = default;
CBookListCtrl::~CBookListCtrl() = default;

bool CBookListCtrl::InsertLocked(std::string_view shares, std::string_view price, std::string_view reference,
                                 char side, std::string* shownPrice) {
    // An order of an unknown side has no place in a sorted book.
    if (!KnownSide(side)) return false;
    const double x = books::ParseDecimal(price);
    const int d = FindInsertPosition(x, CountLocked(), side);
    // A full book gives d = 50 when the price sorts behind the last row: with 50 bids ending at
    // 10.00, a bid of 9.90 is refused here.
    if (d < 0 || d >= kCapacity) return false;

    Row row;
    books::CopyCell(row.reference, reference);
    books::CopyCell(row.shares, shares);
    books::FormatPrice4(row.price, x);
    // Read back from the cell, so the number agrees with the text: 10.00004 is shown as "10.0000"
    // and kept as 10.
    row.value = books::ParseDecimal(row.price);
    if (shownPrice != nullptr) shownPrice->assign(row.price);
    PlaceLocked(row, d, x, side);
    return true;
}

void CBookListCtrl::MoveLocked(int i, std::string_view price, std::string_view shares, char side) {
    const Row& r = At(i);
    // The shares and reference are copied out first: r refers to a slot of the array, and
    // RemoveRowLocked moves the next row into that slot.
    char kept[sizeof(r.shares)];
    std::memcpy(kept, r.shares, sizeof(kept));
    char reference[sizeof(r.reference)];
    std::memcpy(reference, r.reference, sizeof(reference));
    RemoveRowLocked(i);
    InsertLocked(shares.empty() ? std::string_view(kept) : shares, price, reference, side, nullptr);
}

void CBookListCtrl::ChangeFoundLocked(int i, std::string_view price, std::string_view shares, char side) {
    Row& r = At(i);
    // A shown 10.1 and a sent "10.1000" differ by 0 and stay in place; "10.1001" differs by 0.0001
    // and moves the row.
    if (!price.empty() && std::fabs(r.value - books::ParseDecimal(price)) >= kSamePrice) {
        MoveLocked(i, price, shares, side);
        return;
    }
    if (price.empty() && shares.empty()) return;
    // At an unchanged price the row keeps its place among its equals. A size that is empty,
    // unreadable or not above 0 leaves the old one standing.
    if (books::ParseWhole(shares) > 0) books::CopyCell(r.shares, shares);
}

// ---------------------------------------------------------------- operations

void CBookListCtrl::AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference) {
    {
        std::lock_guard g(lock_);
        Row* r = AppendLocked();
        if (r == nullptr) return;
        books::CopyCell(r->reference, reference);
        books::CopyCell(r->shares, shares);
        // Shown as the book's other rows are, whatever form the snapshot sent.
        books::FormatPrice4(r->price, books::ParseDecimal(price));
        r->value = books::ParseDecimal(r->price);
        // Must follow AppendLocked, which has already counted this row: a count of 1 is how the
        // level numbering recognises the first row.
        SetLevelLocked(*r, SnapshotLevelLocked(r->value));
    }
    Changed();
}

bool CBookListCtrl::InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference,
                                   char side, std::string* shownPrice) {
    bool done;
    {
        std::lock_guard g(lock_);
        done = InsertLocked(shares, price, reference, side, shownPrice);
    }
    if (done) Changed();
    return done;
}

int CBookListCtrl::AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side) {
    int result;
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        if (i < 0) {
            InsertLocked(shares, price, reference, side, nullptr);
            // -1 says that the reference was not found, whether or not the insert then had room
            // for the order.
            result = -1;
        } else {
            ChangeFoundLocked(i, price, shares, side);
            result = 1;
        }
    }
    Changed();
    return result;
}

int CBookListCtrl::ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference,
                                char side) {
    {
        std::lock_guard g(lock_);
        const int i = FindLocked(reference);
        // No row has changed, so the list is not notified.
        if (i < 0) return -1;
        ChangeFoundLocked(i, price, shares, side);
    }
    Changed();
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
            // Empty text also parses as 0, so it is told apart first: an empty price with shares
            // "500" must change the size, not remove the order.
            if ((!price.empty() && x <= 0) || (!shares.empty() && n == 0)) {
                RemoveRowLocked(i);
            } else if (!price.empty()) {
                // The order is taken out and put back even at the same price, which brings it to
                // the top of its equals.
                MoveLocked(i, price, shares, side);
            } else if (n > 0) {
                books::CopyCell(At(i).shares, shares);
            }
            result = 1;
        } else {
            // Only a real order enters the book: a price and a size above 0.
            if (n > 0 && x > 0) InsertLocked(shares, price, reference, side, nullptr);
            result = -1;
        }
    }
    Changed();
    return result;
}

void CBookListCtrl::RemoveCrossedRows(double x, char side) {
    {
        std::lock_guard g(lock_);
        // Counts the rows beyond the marker. Bids 10.03, 10.02, 10.01 with marker 10.02 stop at
        // index 1, so one row leaves. For asks, blank rows lie below a positive marker and do not
        // stop the loop, so it can reach 50 and is cut to the filled count below.
        int stop = 0;
        for (; stop < kCapacity; ++stop) {
            const double p = At(stop).value;   // blank rows hold 0
            if (side == 'B' ? p <= x : p >= x) break;
        }
        if (stop == 0) return;
        // Only filled rows leave: the book never counts below empty.
        for (int i = std::min(stop, CountLocked()) - 1; i >= 0; --i) RemoveRowLocked(i);
    }
    Changed();
}
