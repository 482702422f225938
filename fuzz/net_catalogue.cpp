// Every market-data reader on arbitrary frames (as given, and wrapped in SOH..ETX): no crash,
// no read past the frame, and a record that composes again reads back.
// link: net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "net/MarketData.h"

#include "FuzzCheck.h"

namespace {

// Reads the frame, composes the record and reads the result again. Only the second read's success
// is checked, not that the fields match. A frame refused by the reader, or a record that compose
// declines, ends the round without a failure. Rec appears in no parameter, so each call must name
// it.
template <class Rec, class ReadFn, class ComposeFn>
void Try(std::string_view frame, ReadFn read, ComposeFn compose) {
    // Value-initialised, so that compose finds no indeterminate plain fields where the reader left
    // some unset.
    Rec rec{};
    if (!read(frame, rec)) return;
    const auto again = compose(rec);
    if (!again) return;
    // A fresh record, so nothing from the first read can help the second one succeed.
    Rec back{};
    FUZZ_CHECK(read(*again, back));
}

// Every reader gets the same bytes even after another has accepted them, so each also meets frames
// shaped for other records.
void All(std::string_view f) {
    Try<CTradeMsg>(f, ReadTrade, ComposeTrade);
    Try<CBidAskMsg>(f, ReadBidAsk, ComposeBidAsk);
    Try<CFieldUpdateMsg>(f, ReadFieldUpdate, ComposeFieldUpdate);
    Try<CLevel1Msg>(f, ReadLevel1, ComposeLevel1);
    Try<CLevel2SnapshotMsg>(f, ReadLevel2Snapshot, ComposeLevel2Snapshot);
    Try<CLevel2SnapshotMsg>(f, ReadOptionLevel2Snapshot, ComposeOptionLevel2Snapshot);
    Try<CMmQuoteMsg>(f, ReadMmQuote, ComposeMmQuote);
    Try<CPrintMsg>(f, ReadPrintsHistory, ComposePrintsHistory);
    Try<CPrintMsg>(f, ReadFuturesPrintsHistory, ComposeFuturesPrintsHistory);
    Try<CEcnBookMsg>(f, ReadEcnBook, ComposeEcnBook);
    Try<CEcnBookSnapshotMsg>(f, ReadEcnBookSnapshot, ComposeEcnBookSnapshot);
    Try<CNyseBookMsg>(f, ReadNyseBook, ComposeNyseBook);
    Try<CNyseBookSnapshotMsg>(f, ReadNyseBookSnapshot, ComposeNyseBookSnapshot);
    Try<CBookLevelMsg>(f, ReadBookLevel, ComposeBookLevel);
    Try<CAxeQuoteMsg>(f, ReadAxeQuote, ComposeAxeQuote);
    Try<CTopListMsg>(f, ReadTopList, ComposeTopList);
    Try<CMarketClockMsg>(f, ReadMarketClock, ComposeMarketClock);
    Try<CServerLockMsg>(f, ReadServerLock, ComposeServerLock);
    Try<CRouteAvailabilityMsg>(f, ReadRouteAvailability, ComposeRouteAvailability);
    Try<CFuturesDepthMsg>(f, ReadFuturesDepth, ComposeFuturesDepth);
    Try<CFuturesDepthSnapshotMsg>(f, ReadFuturesDepthSnapshot, ComposeFuturesDepthSnapshot);
    Try<COptionChainRowMsg>(f, ReadOptionChainRow, ComposeOptionChainRow);
    Try<CFuturesMarginMsg>(f, ReadFuturesMargin, ComposeFuturesMargin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copies so that a read past the frame is caught.
    std::unique_ptr<char[]> raw(new char[size ? size : 1]);
    // Empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(raw.get(), data, size);
    All(std::string_view(raw.get(), size));

    // Two bytes more than the input and no terminator: 3 input bytes fill indexes 1 to 3, with SOH
    // at 0 and ETX at 4. Empty input still gives the two-byte frame SOH ETX.
    std::unique_ptr<char[]> framed(new char[size + 2]);
    framed[0] = '\x01';
    if (size) std::memcpy(framed.get() + 1, data, size);
    framed[size + 1] = '\x03';
    All(std::string_view(framed.get(), size + 2));
    return 0;
}
