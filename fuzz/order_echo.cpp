// The order-echo readers (sent orders and cancels) and the internal window-message readers on
// arbitrary bytes: never a crash or a read past the input; an echo that is accepted is found
// under its id; whatever a window-message reader accepts, its writer writes back to the same
// fields.
// link: trading
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "shell/controls/SessionState.h"
#include "trading/OrderEchoes.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/WindowMessages.h"

#include "FuzzCheck.h"

namespace {

// An order the cancel inputs may find.
const std::string kKnownOrder =
    "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03";

// Offers the same bytes to each reader in turn. A reader that returns an empty optional is
// skipped, and one that accepts must survive a round trip: its result is written, read again and
// compared. The branches are independent, so one message may pass through several of them.
void CheckWindowMessages(std::string_view m) {
    if (const auto r = ReadOrderRow(m)) {
        // The second read is tested through `again &&` before its fields are compared, so a writer
        // whose output its own reader refuses fails the check instead of dereferencing an empty
        // optional.
        const auto again = ReadOrderRow(WriteOrderRow(*r));
        FUZZ_CHECK(again && again->orderId == r->orderId && again->currency == r->currency);
    }
    // Here the optionals themselves are compared. An empty second read is unequal to the filled
    // `v`, so this one comparison covers both a refused rewrite and a changed value.
    if (const auto v = ReadBulletAvailability(m)) FUZZ_CHECK(ReadBulletAvailability(WriteBulletAvailability(*v)) == v);
    if (const auto v = ReadExecutedCounts(m)) {
        const auto again = ReadExecutedCounts(WriteExecutedCounts(*v));
        FUZZ_CHECK(again && again->stockShares == v->stockShares && again->optionContracts == v->optionContracts);
    }
    // Only the id and the status are compared here, so a difference in another field would not
    // fail this check.
    if (const auto v = ReadOrderIdChange(m)) {
        const auto again = ReadOrderIdChange(WriteOrderIdChange(*v));
        FUZZ_CHECK(again && again->tradeId == v->tradeId && again->status == v->status);
    }
    if (const auto v = ReadBulletOrderEvent(m)) {
        const auto again = ReadBulletOrderEvent(WriteBulletOrderEvent(*v));
        FUZZ_CHECK(again && again->orderId == v->orderId && again->type == v->type);
    }
    if (const auto v = ReadOpenOrderChange(m)) {
        const auto again = ReadOpenOrderChange(WriteOpenOrderChange(*v));
        FUZZ_CHECK(again && again->unfilled == v->unfilled && again->orderId == v->orderId);
    }
    if (const auto v = ReadHistoryMark(m)) FUZZ_CHECK(ReadHistoryMark(WriteHistoryMark(*v)) == v);
    if (const auto v = ReadAutoOrderIdChange(m)) {
        const auto again = ReadAutoOrderIdChange(WriteAutoOrderIdChange(*v));
        FUZZ_CHECK(again && again->tradeId == v->tradeId);
    }
    if (const auto v = ReadAutoOrderRemove(m)) FUZZ_CHECK(ReadAutoOrderRemove(WriteAutoOrderRemove(*v)) == v);
    if (const auto v = ReadReserveContinues(m)) {
        const auto again = ReadReserveContinues(WriteReserveContinues(*v));
        FUZZ_CHECK(again && again->newOrderId == v->newOrderId);
    }
    if (const auto v = ReadAutoOrderAdd(m)) {
        const auto again = ReadAutoOrderAdd(WriteAutoOrderAdd(*v));
        FUZZ_CHECK(again && again->referenceId == v->referenceId);
    }
    if (const auto v = ReadAccountChange(m)) FUZZ_CHECK(ReadAccountChange(WriteAccountChange(*v)) == v);
    if (const auto v = ReadMarketEvent(m)) {
        const auto again = ReadMarketEvent(WriteMarketEvent(*v));
        FUZZ_CHECK(again && again->description == v->description);
    }
    if (const auto v = ReadOrderConfirmEvent(m)) {
        const auto again = ReadOrderConfirmEvent(WriteOrderConfirmEvent(*v));
        FUZZ_CHECK(again && again->description == v->description);
    }
    (void)ReadServerLockOff(m);
    // These type bytes are only arguments for the two signal tests below. Their answers are
    // discarded, as the loop looks for crashes and bad reads on short or odd messages.
    static constexpr uint8_t kTypes[] = {0x04, 0x05, 0x06, 0x08, 0x09, 0x1D, 'M'};
    for (uint8_t t : kTypes) {
        (void)IsSignal(m, t);
        (void)IsCommaSignal(m, t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The mode byte must exist before it is read; without this, `--size` would also wrap around on
    // an empty input.
    if (size < 1) return 0;
    // A fresh list per input: state kept across inputs would hide which input did what.
    g_SelectedAccount.Set("ACC1");
    COrderList orders;
    // The first byte picks the reader and the rest is its message: a first byte of 7 gives 7 % 4 =
    // 3, the window-message readers.
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    // An exact-size copy so that any read past `size` is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    // An input holding just the mode byte leaves `size` at 0. The buffer then has one unset byte,
    // nothing is copied, and the readers are told the length is 0.
    if (size) std::memcpy(text.get(), data, size);

    switch (mode) {
        case 0:
        case 1: {
            // Modes 0 and 1 differ only in the value passed on as the third argument.
            const EchoResult r = OnSentEcho(text.get(), size, mode, orders);
            // The list started empty, so a refused echo must leave it empty and an accepted one
            // must add exactly one entry. That also makes `front()` below valid.
            FUZZ_CHECK(orders.Count() == (r == EchoResult::Added ? 1 : 0));
            if (r == EchoResult::Added) {
                const auto newest = orders.Entries().front().versions->GetNewest();
                FUZZ_CHECK(newest && newest->GetStatus() == 'S');
                // A newly echoed order has no fills yet, so its whole quantity is still open.
                FUZZ_CHECK(newest->GetUnfilledQty() == newest->GetQuantity());
            }
            break;
        }
        case 2: {
            // The known order goes in first, under id 17 and the selected account ACC1, so that a
            // cancel has something to match.
            FUZZ_CHECK(OnSentEcho(kKnownOrder.data(), kKnownOrder.size(), 0, orders) == EchoResult::Added);
            const EchoResult r = OnCancelEcho(text.get(), size, orders);
            // An accepted cancel becomes a second version of entry 17, giving 2; a refused one
            // leaves the single version from the sent echo. The entry itself must stay in the list
            // either way.
            FUZZ_CHECK(orders.FindEntry("17")->Count() == (r == EchoResult::Added ? 2 : 1));
            break;
        }
        default: CheckWindowMessages(std::string_view(text.get(), size)); break;
    }
    return 0;
}
