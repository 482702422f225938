/*
 * Takes framed messages apart and turns them into calls on the bid and ask lists. Accepts screens
 * a message by its type byte; Apply strips the three leading bytes (SOH, type, side) and passes
 * the body to the level or the snapshot path. Both paths share the two marker prices: a snapshot
 * only stores them, while a level marker stores and then removes crossed rows.
 */
#include "books/NyseBook.h"

#include "books/BookFrame.h"
#include "books/BookListCtrl.h"
#include "books/BookText.h"

using books::BodyLength;
using books::Fields;
using books::kSoh;

CNyseBook::CNyseBook(CBookListCtrl& bids, CBookListCtrl& asks) : bids_(bids), asks_(asks) {}

bool CNyseBook::Accepts(const char* message, int length, bool snapshotAwaited) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return false;
    if (message[1] == '9') return true;
    return message[1] == 'H' && snapshotAwaited;
}

void CNyseBook::Apply(const char* message, int length, SnapshotSteps& steps) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return;
    const int body = BodyLength(message, length, 3);
    if (message[1] == '9') ApplyLevel(message + 3, body, message[2]);
    else if (message[1] == 'H') ApplySnapshot(message + 3, body, message[2], steps);
}

void CNyseBook::ResetMarkerPrices() {
    bidMarker_.store(0.0);
    askMarker_.store(0.0);
}

void CNyseBook::RemoveCrossedOrders(double price, char side) {
    if (side == 'B') bids_.RemoveCrossedRows(price, 'B');
    else if (side == 'A') asks_.RemoveCrossedRows(price, 'A');
}

void CNyseBook::StoreMarker(std::atomic<double>& marker, std::string_view price) {
    const double x = books::ParseDecimal(price);
    if (x > 0) marker.store(x);
}

void CNyseBook::ApplyLevel(const char* body, int length, char side) {
    // 0 symbol, 1 unused, 2 price, 3 shares, 4 order reference or "-1".
    const Fields<5> f(body, length);
    // This test comes before the marker check, so a "-1" entry reaches the last known marker price
    // only if its shares field is filled.
    if (f[2].empty() && f[3].empty()) return;
    const bool marker = f[4] == "-1";
    if (side == '1') {
        if (!marker) {
            bids_.UpdateNyseLevel(f[2], f[3], f[4], 'B');
            return;
        }
        // With 25.10 stored, an entry priced 0 leaves 25.10 in place and the removal below runs
        // with it.
        StoreMarker(bidMarker_, f[2]);
        // Without a known price every bid would count as crossed: nothing goes.
        if (const double x = bidMarker_.load(); x > 0) RemoveCrossedOrders(x, 'B');
    } else if (side == '2') {
        if (!marker) {
            asks_.UpdateNyseLevel(f[2], f[3], f[4], 'S');
            return;
        }
        StoreMarker(askMarker_, f[2]);
        if (const double x = askMarker_.load(); x > 0) RemoveCrossedOrders(x, 'A');
    }
}

void CNyseBook::ApplySnapshot(const char* body, int length, char side, SnapshotSteps& steps) {
    // Asked again although Accepts checked it, since the wait may have ended between the two
    // calls.
    if (!steps.SnapshotAwaited()) return;
    // 0 symbol, 1 order reference, "-1" or a marker, 2 price, 3 shares.
    const Fields<4> f(body, length);
    if (!steps.IsCurrentSymbol(f[0])) return;
    const std::string symbol(f[0]);
    const std::string_view ref = f[1];
    const char marker = ref.empty() ? '\0' : ref[0];
    // Control rows return before BeginRow, so an end or a refusal never counts as the first row.
    if (marker == '@') return steps.End(symbol);
    if (marker == '*' || marker == '$') return steps.Refuse(symbol, marker == '$');
    steps.BeginRow(symbol);
    const bool priceMarker = ref == "-1";
    if (side == 'B') {
        // Snapshot sides are 'B' and 'A', not the '1' and '2' of level entries.
        if (priceMarker) StoreMarker(bidMarker_, f[2]);
        else bids_.AppendSnapshotRow(f[3], f[2], ref);
    } else if (side == 'A') {
        if (priceMarker) StoreMarker(askMarker_, f[2]);
        else asks_.AppendSnapshotRow(f[3], f[2], ref);
    }
}
