/*
 * Decodes INCA book messages and turns them into edits of the bid and ask lists. Accepts is a
 * short filter on the message letter and the ECN field; Apply tests the symbol and, for snapshot
 * rows, the awaited state again, because both can change while a message waits. Orders go on to
 * ApplyOrder and snapshot rows to ApplySnapshot, which also reports the start, end and refusal of
 * a snapshot to the host.
 */
#include "books/INCABook.h"

#include "books/BookFrame.h"
#include "books/RediBookListCtrl.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "res/ids/StockFeed.h"

using books::BodyLength;
using books::Fields;
using books::kSoh;

namespace {


}  // namespace

// Only references to the lists are kept, so both must outlive the book.
CIncaBook::CIncaBook(CRediBookListCtrl& bids, CRediBookListCtrl& asks, Host host)
    : bids_(bids), asks_(asks), host_(std::move(host)) {}

bool CIncaBook::Accepts(const char* message, int length) const {
    // Three bytes are the least that make message[1] and message[2] readable here and in Apply.
    if (message == nullptr || length < 3 || message[0] != kSoh) return false;
    switch (message[1]) {
        case '@': return true;
        case 'O': return Awaited();
        case 'B':
        case 'S':
        case 'R':
        case 'X': {
            // Two fields are enough, as the ECN code comes right after the symbol.
            const Fields<2> f(message + 2, BodyLength(message, length, 2));
            return f[1] == kEcn;
        }
        default: return false;
    }
}

void CIncaBook::Apply(const char* message, int length) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return;
    switch (message[1]) {
        case '@': {
            const Fields<1> f(message + 2, BodyLength(message, length, 2));
            if (!Current(f[0])) return;
            bids_.ClearBook();
            asks_.ClearBook();
            break;
        }
        case 'B':
        case 'S':
        case 'R':
        case 'X': ApplyOrder(message[1], message + 2, BodyLength(message, length, 2)); break;
        // In an 'O' message the byte after the letter is the side, so the body starts one byte
        // later than in the others.
        case 'O': ApplySnapshot(message + 3, BodyLength(message, length, 3), message[2]); break;
        default: break;
    }
}

std::string CIncaBook::UnknownSymbolText(const std::string& symbol) {
    return "'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND);
}

std::string CIncaBook::NotPermittedText(const std::string& symbol) {
    return pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + symbol + "'.(INCA)";
}

void CIncaBook::ApplyOrder(char kind, const char* body, int length) {
    // From the symbol: 0 symbol, 1 ECN, 2 price, 3 shares, 4 unused, 5 reference, 6 flags
    // ('B', 'S') or side ('R', 'X'), 7 flags ('R').
    const Fields<8> f(body, length);
    if (f[1] != kEcn || !Current(f[0])) return;
    const std::string_view price = f[2], shares = f[3], ref = f[5];
    switch (kind) {
        case 'B': bids_.AddOrder(price, shares, ref, 'B', f[6], CharAt(f[6], 1)); break;
        case 'S': asks_.AddOrder(price, shares, ref, 'S', f[6], CharAt(f[6], 1)); break;
        case 'R': {
            // A replace with neither price nor shares has nothing to change.
            if (price.empty() && shares.empty()) return;
            const std::string_view flags = f[7];
            const char code = CharAt(flags, 1);
            // The third character counts only when there are exactly three: "T2X" gives placement
            // 'X', while "T2" gives 'F'.
            const char placement = flags.size() == 3 ? flags[2] : 'F';
            const char side = CharAt(f[6], 0);
            // Without a known side the bids are tried first, and a negative result passes the
            // order on to the asks.
            if (side == 'B') bids_.ReplaceOrder(price, shares, ref, 'B', flags, code, placement);
            else if (side == 'S') asks_.ReplaceOrder(price, shares, ref, 'S', flags, code, placement);
            else if (bids_.ReplaceOrder(price, shares, ref, 'B', flags, code, placement) < 0)
                asks_.ReplaceOrder(price, shares, ref, 'S', flags, code, placement);
            break;
        }
        case 'X': {
            const char side = CharAt(f[6], 0);
            if (side == 'B') bids_.RemoveOrder(shares, ref);
            else if (side == 'S') asks_.RemoveOrder(shares, ref);
            else if (bids_.RemoveOrder(shares, ref) < 0) asks_.RemoveOrder(shares, ref);
            break;
        }
        default: break;
    }
}

void CIncaBook::ApplySnapshot(const char* body, int length, char side) {
    // Tested again here because a row can be accepted before the flag falls and applied after it.
    if (!Awaited()) return;
    // 0 symbol, 1 reference or a marker, 2 price, 3 shares, 4 flags (routed, opening, size).
    const Fields<5> f(body, length);
    if (f[0].empty() || !Current(f[0])) return;
    const std::string symbol(f[0]);
    const std::string_view ref = f[1];
    // The end and refusal markers travel in the reference field, so they must be sorted out before
    // the row is treated as an order.
    const char marker = CharAt(ref, 0);
    if (marker == '@') {
        if (host_.snapshotEnd) host_.snapshotEnd(symbol);
        return;
    }
    if (marker == '*' || marker == '$') {
        if (host_.refused) host_.refused(symbol, marker == '$');
        return;
    }
    // The host is told before the append, so that whatever it does on the first row comes before
    // the list changes.
    if (host_.snapshotRow) host_.snapshotRow(symbol);
    if (side != 'B' && side != 'A') return;
    const std::string_view flags = f[4];
    CRediBookListCtrl& list = side == 'B' ? bids_ : asks_;
    // This call takes shares before price, the reverse of AddOrder, and the flags go in as opening
    // mark, routed mark and size code.
    list.AppendSnapshotRow(f[3], f[2], ref, CharAt(flags, 1), CharAt(flags, 0), CharAt(flags, 2));
}
