// The tick chart window's data side headless: its requests, the prints history and the trades
// that come before its end, the bad-tick filter, candles of N ticks, a futures chart that waits
// for its Level I, the error replies, symbol changes, two windows on one symbol, opening from a
// chart window and from files, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "charts/ChartView.h"
#include "net/ConnectionRegistry.h"
#include "net/PrintsHistoryLedger.h"
#include "tests/charts/ChartTickViewFixture.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Frame.h"

namespace {

using namespace tick_test;

class ChartTickViewTest : public TickViewTest {};

// ---- requests ------------------------------------------------------------------------------------

TEST_F(ChartTickViewTest, EachKindSendsItsHistoryAndLevel1RequestsToItsServer) {
    struct Case {
        const char* key;
        int kind;
        CSymbolSubscriptions* registry;
        uint32_t mask;
        CSendQueue* queue;
        std::vector<std::string> frames;
        int denominator;
    };
    const Case cases[] = {
        {"USMSFT", 1, &g_MainSubscriptions, kSubLevel1, &g_MainSendQueue,
         {"\x01T0USMSFT\x03", "\x01" "A,1,1,USMSFT\x03"}, 1},
        {"OPQQQAB", 3, &g_OptionSubscriptions, kSubOptionLevel1, &g_OptionSendQueue,
         {"\x01T1OPQQQAB\x03", "\x01" "A,3,0,OPQQQAB\x03"}, 1},
        {"FUESZ6", 15, &g_OptionSubscriptions, kSubFuturesLevel1, &g_OptionSendQueue,
         {"\x01T2FUESZ6\x03", "\x01" "A,5,0,FUESZ6\x03"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        DrainQueue(g_MainSendQueue);
        DrainQueue(g_OptionSendQueue);
        CChartTickView* v = Open(c.key, c.kind);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Symbol, c.key);
        EXPECT_EQ(v->SymbolKind, c.kind);
        EXPECT_EQ(v->PriceDenominator, c.denominator);
        std::vector<std::string> sent = DrainQueue(*c.queue);
        sent.erase(std::remove_if(sent.begin(), sent.end(),
                                  [](const std::string& f) { return f.rfind("\x01T", 0) != 0 && f.rfind("\x01" "A,", 0) != 0; }),
                   sent.end());
        EXPECT_EQ(sent, c.frames);
        pf::CsGuard g(c.registry->Lock());
        const CSubscriberList* list = c.registry->Find(c.key);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->MaskOf(v), c.mask);
    }
    CChartTickView::TickRequest none;
    EXPECT_FALSE(CChartTickView::MakeTickRequest("USMSFT", 7, none));
}

TEST_F(ChartTickViewTest, ASecondWindowOnASymbolSendsItsOwnHistoryRequest) {
    Open("USMSFT");
    DrainQueue(g_MainSendQueue);
    Open("USMSFT");
    const std::vector<std::string> sent = DrainQueue(g_MainSendQueue);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "\x01T0USMSFT\x03"), sent.end());
}

// ---- history and live trades --------------------------------------------------------------------

TEST_F(ChartTickViewTest, HistoryRowsThenEarlyTradesInArrivalOrderAndTheEndLoads) {
    CChartTickView* v = Open("USMSFT");
    // Rows come newest first; trades that arrive meanwhile wait behind them.
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), Row("USMSFT", "10.03"), Trade("USMSFT", "10.05"),
                     Row("USMSFT", "10.02"), Trade("USMSFT", "10.06"), Row("USMSFT", "10.01")});
    EXPECT_FALSE(v->IsDataLoaded());
    EXPECT_EQ(v->TickCount(), 0);
    EXPECT_EQ(v->PendingCount(), 5);
    FeedAndDrain(v, {End("USMSFT")});
    ASSERT_TRUE(v->IsDataLoaded());
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{10.01, 10.02, 10.03, 10.05, 10.06}));
    EXPECT_EQ(v->HistoryTickCount(), 3);
    EXPECT_EQ(v->PendingCount(), 0);
    EXPECT_EQ(v->barCount, 5);
    EXPECT_EQ(v->GetTickDoc()->GetTitle(), "TickChart1 -- MSFT");

    // Live trades are appended; a trade of another symbol is not.
    FeedAndDrain(v, {Trade("USMSFT", "10.04"), Trade("USIBM", "10.04")});
    EXPECT_EQ(Closes(v->ticks).back(), 10.04);
    EXPECT_EQ(v->HistoryTickCount(), 3);
    EXPECT_EQ(v->barCount, 6);
    EXPECT_EQ(v->dirty, 1);
}

// Trades that came while the answer was on its way and that the answer already holds (its
// newest rows again, in order) are the same prints: each is taken once; the trades after them,
// and trades that only look like older rows, are taken.
TEST_F(ChartTickViewTest, EarlyTradesTheHistoryAlreadyHoldsAreNotTakenTwice) {
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), Row("USMSFT", "10.01", 100, 9, 30, 1), Trade("USMSFT", "10.00", 100, 9, 30, 0),
                     Row("USMSFT", "10.00", 100, 9, 30, 0), Trade("USMSFT", "10.01", 100, 9, 30, 1),
                     Row("USMSFT", "10.02", 100, 9, 29, 0), Trade("USMSFT", "10.02", 100, 9, 30, 1), End("USMSFT")});
    ASSERT_TRUE(v->IsDataLoaded());
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{10.02, 10.00, 10.01, 10.02}));
    FeedAndDrain(v, {Trade("USMSFT", "10.01", 100, 9, 30, 1)});
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{10.02, 10.00, 10.01, 10.02, 10.01}));

    // No early trade of the answer's newest rows: every one is taken.
    CChartTickView* w = Open("USIBM");
    FeedAndDrain(w, {Level1("USIBM", "xxx"), Row("USIBM", "10.01", 100, 9, 30, 1), Trade("USIBM", "10.00", 100, 9, 30, 0),
                     Row("USIBM", "10.00", 100, 9, 30, 0), End("USIBM")});
    EXPECT_EQ(Closes(w->ticks), (std::vector<double>{10.00, 10.01, 10.00}));
}

TEST_F(ChartTickViewTest, AHistoryWithoutRowsLoadsAndLiveTradesThenDraw) {
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), End("USMSFT")});
    EXPECT_TRUE(v->IsDataLoaded());
    FeedAndDrain(v, {Trade("USMSFT", "20.00")});
    EXPECT_EQ(Closes(v->ticks), std::vector<double>{20.00});
    EXPECT_EQ(v->barCount, 1);
}

TEST_F(ChartTickViewTest, BadTickFilter) {
    struct Case {
        const char* name;
        double reference;
        std::vector<double> prices;
        std::vector<bool> accepted;
    };
    const Case cases[] = {
        {"a jump past the band is refused three times, then taken", 10.00, {10.50, 10.50, 10.50, 10.50, 10.51},
         {false, false, false, true, true}},
        {"within three cents", 10.00, {10.02, 9.98}, {true, true}},
        {"ratio band of prices under 5", 3.95, {4.00}, {true}},
        {"ratio band of prices of 5 and more", 100.00, {100.40, 100.86}, {true, false}},
        {"no reference yet", 0.0, {50.0}, {true}},
    };
    CChartTickView* v = Open("USMSFT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->referencePrice = c.reference;
        v->rejectCount = 0;
        std::vector<bool> got;
        for (double p : c.prices) got.push_back(v->AcceptTradePrice(p));
        EXPECT_EQ(got, c.accepted);
    }
    // The reference is the last accepted price: a refused one leaves it.
    v->referencePrice = 10.00;
    v->rejectCount = 0;
    EXPECT_FALSE(v->AcceptTradePrice(11.0));
    EXPECT_EQ(v->referencePrice, 10.00);
    EXPECT_EQ(v->rejectCount, 1);
}

TEST_F(ChartTickViewTest, TheFirstHistoryRowIsTheFilterReferenceForEarlyTrades) {
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), Row("USMSFT", "10.00"), Trade("USMSFT", "10.50"),
                     Trade("USMSFT", "10.01"), End("USMSFT")});
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{10.00, 10.01}));
}

// Compact futures prices are filtered as prices: 105 31/32 to 106 is a step of 1/32, not of 69;
// the newest history row is the reference.
TEST_F(ChartTickViewTest, AFuturesChartFiltersConvertedPrices) {
    CChartTickView* v = Open("FUZBZ6", 15);
    FeedAndDrain(v, {Level1("FUZBZ6", "xcF"), Row("FUZBZ6", "10531", 1, 9, 31, 0, true),
                     Row("FUZBZ6", "10530", 1, 9, 30, 0, true), End("FUZBZ6", true)});
    ASSERT_TRUE(v->IsDataLoaded());
    EXPECT_DOUBLE_EQ(v->referencePrice, 105.0 + 31.0 / 32);
    FeedAndDrain(v, {Trade("FUZBZ6", "10600"), Trade("FUZBZ6", "11000")});
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{105.0 + 30.0 / 32, 105.0 + 31.0 / 32, 106.0}));
    EXPECT_EQ(v->rejectCount, 1);  // 110 is still a bad tick
}

// A quote's copy drops its change; a candle keeps the change of its own open and close.
TEST_F(ChartTickViewTest, CandlesKeepTheirChange) {
    CChartTickView* v = Open("USMSFT");
    v->ChartStyle = 2;
    v->ticksPerCandle = 5;
    Load(v, {"10.04", "10.03", "10.02", "10.01", "10.00"});
    FeedAndDrain(v, {Trade("USMSFT", "10.05"), Trade("USMSFT", "10.06")});
    ASSERT_EQ(v->candles.size(), 2u);
    EXPECT_NEAR(v->candles[0].GetChange(), 0.04, 1e-9);
    EXPECT_NEAR(v->candles[1].GetChange(), 0.01, 1e-9);
    v->RebuildCandles();  // a style or N change rebuilds them
    EXPECT_NEAR(v->candles[0].GetChange(), 0.04, 1e-9);
    EXPECT_NEAR(v->candles[1].GetChange(), 0.01, 1e-9);
}

TEST_F(ChartTickViewTest, CandlesOfFiveTicksFromTheHistoryAndFromLiveTrades) {
    const std::vector<double> expectedCloses{10.00, 10.03};
    auto check = [&](CChartTickView* v) {
        ASSERT_EQ(v->candles.size(), 2u);
        const CChartSingleQuote& c1 = v->candles[0];
        EXPECT_EQ(c1.GetOpen(), 10.00);
        EXPECT_EQ(c1.GetHigh(), 10.02);
        EXPECT_EQ(c1.GetLow(), 10.00);
        EXPECT_EQ(c1.GetClose(), 10.00);
        EXPECT_EQ(c1.GetVolume(), 500u);
        EXPECT_EQ(c1.GetValue(), 4);
        EXPECT_EQ(v->candles[1].GetValue(), 0);
        EXPECT_EQ(Closes(v->candles), expectedCloses);
        EXPECT_EQ(v->barCount, 2);
        EXPECT_EQ(v->GetDisplayBars().size(), 2u);
        EXPECT_EQ(v->GetTickBars().size(), 6u);
    };
    {
        SCOPED_TRACE("rebuilt at the history end");
        CChartTickView* v = Open("USMSFT");
        v->ChartStyle = 2;
        v->ticksPerCandle = 5;
        Load(v, {"10.03", "10.00", "10.01", "10.02", "10.01", "10.00"});
        check(v);
        EXPECT_EQ(v->GetTickDoc()->GetTitle(), "TickChart1 -- MSFT-5 ticks");
    }
    {
        SCOPED_TRACE("merged trade by trade");
        CChartTickView* v = Open("USIBM");
        v->ChartStyle = 2;
        v->ticksPerCandle = 5;
        Load(v, {"10.01", "10.00"});
        FeedAndDrain(v, {Trade("USIBM", "10.02"), Trade("USIBM", "10.01"), Trade("USIBM", "10.00"),
                         Trade("USIBM", "10.03")});
        check(v);
    }
}

// ---- futures: held until Level I ------------------------------------------------------------------

TEST_F(ChartTickViewTest, AFuturesChartKeepsItsWholeHistoryUntilLevel1GivesTheDenominator) {
    CChartTickView* v = Open("FUZBZ6", 15);
    std::vector<std::string> m;
    // 600 rows, newest first: 105 16/32 down to ...; then two trades and the end, all before Level I.
    for (int i = 599; i >= 0; --i) m.push_back(Row("FUZBZ6", std::to_string(10500 + i % 32), 1, 9, 30, 0, true));
    m.push_back(Trade("FUZBZ6", "10516"));
    m.push_back(End("FUZBZ6", true));
    m.push_back(Trade("FUZBZ6", "10517"));
    FeedAndDrain(v, m);
    EXPECT_FALSE(v->IsDataLoaded());
    EXPECT_EQ(v->TickCount(), 0);
    EXPECT_EQ(v->PendingCount(), 600);  // the trades wait in the ring
    // An incomplete Level I (no 0x04) confirms nothing.
    FeedAndDrain(v, {Level1("FUZBZ6", "xcF", false)});
    EXPECT_EQ(v->PriceDenominator, 0);
    EXPECT_FALSE(v->IsDataLoaded());

    FeedAndDrain(v, {Level1("FUZBZ6", "xcF")});
    EXPECT_EQ(v->PriceDenominator, 32);
    EXPECT_EQ(v->level1Seen, 1);
    ASSERT_TRUE(v->IsDataLoaded());
    ASSERT_EQ(v->TickCount(), 602);
    EXPECT_DOUBLE_EQ(v->ticks[0].GetClose(), 105.0);
    EXPECT_DOUBLE_EQ(v->ticks[1].GetClose(), 105.0 + 1.0 / 32);
    EXPECT_DOUBLE_EQ(v->ticks[600].GetClose(), 105.5);
    EXPECT_DOUBLE_EQ(v->ticks[601].GetClose(), 105.0 + 17.0 / 32);
    EXPECT_EQ(v->ticks[5].GetVolume(), 1u);
}

// Any complete Level I record marks the symbol seen, whatever the length of its exchange code;
// only a futures contract's fraction is read from the code.
TEST_F(ChartTickViewTest, ACompleteLevel1MarksTheSymbolSeenAndLiveTradesAreRedrawn) {
    struct Case {
        const char* key;
        int kind;
        std::string level1;
        int seen;
        int denominator;
    };
    const Case cases[] = {
        {"USMSFT", 1, Level1("USMSFT", "Q"), 1, 1},
        {"USMSFT", 1, Level1("USMSFT", "Q", false), 0, 1},
        {"USMSFT", 1, Level1WithVolume("USMSFT", "", "0"), 1, 1},
        {"FUZBZ6", 15, Level1("FUZBZ6", "Cg"), 1, 1},
        {"FUZBZ6", 15, Level1("FUZBZ6", "xcF"), 1, 32},
        {"FUZBZ6", 15, Level1("FUZBZ6", "C"), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level1);
        CChartTickView* v = Open(c.key, c.kind);
        ASSERT_NE(v, nullptr);
        FeedAndDrain(v, {c.level1});
        EXPECT_EQ(v->level1Seen, c.seen);
        EXPECT_EQ(v->PriceDenominator, c.kind == 15 && c.seen == 0 ? 0 : c.denominator);
    }
    // A stock: its live trade is drawn at the next second.
    CChartTickView* v = Open("USIBM");
    FeedAndDrain(v, {Level1("USIBM", "N"), End("USIBM")});
    ASSERT_TRUE(v->IsDataLoaded());
    FeedAndDrain(v, {Trade("USIBM", "20.00")});
    ASSERT_EQ(v->dirty, 1);
    v->OnTimer(CChartTickView::kTimerId);
    EXPECT_EQ(v->dirty, 0);
}

TEST_F(ChartTickViewTest, TradeSizesFromTheDaysVolume) {
    struct Step {
        char subKind;
        const char* price;
        const char* size;
        const char* dayVolume;
    };
    struct Case {
        const char* name;
        const char* level1Volume;   // empty: the record carries none
        std::vector<Step> trades;
        std::vector<uint32_t> sizes;   // of the ticks taken
    };
    const Case cases[] = {
        {"a '1' trade is the rise since the Level I or the trade before",
         "1000",
         {{'1', "10.00", "1300", ""}, {'2', "10.00", "200", "1700"}, {'1', "10.00", "1750", ""},
          {'2', "10.00", "100", ""}, {'1', "10.00", "1900", ""}},
         {300, 200, 50, 100, 50}},
        {"no volume known: the first '1' trade is 0",
         "",
         {{'1', "10.00", "5000", ""}, {'1', "10.00", "5100", ""}},
         {0, 100}},
        {"a '2' trade without the day's volume adds to none unknown",
         "",
         {{'2', "10.00", "300", ""}, {'1', "10.00", "900000", ""}, {'1', "10.00", "900250", ""}},
         {300, 0, 250}},
        {"a falling volume is 0 and is taken",
         "1000",
         {{'1', "10.00", "900", ""}, {'1', "10.00", "950", ""}},
         {0, 50}},
        {"a trade the filter refuses still moves the volume",
         "1000",
         {{'1', "10.00", "1100", ""}, {'1', "12.00", "1500", ""}, {'1', "10.01", "1600", ""}},
         {100, 100}},
        {"unreadable sizes are 0",
         "1000",
         {{'1', "10.00", "x1", ""}, {'1', "10.00", "1200", ""}, {'2', "10.00", "-5", ""},
          {'1', "10.00", "99999999999999999999", ""}, {'1', "10.00", "1300", ""}},
         {0, 200, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChartTickView* v = Open("USMSFT");
        ASSERT_NE(v, nullptr);
        // One print of the history: the filter's reference.
        FeedAndDrain(v, {Level1WithVolume("USMSFT", "Q", c.level1Volume), Row("USMSFT", "10.00", 7), End("USMSFT")});
        ASSERT_TRUE(v->IsDataLoaded());
        for (const Step& t : c.trades) FeedAndDrain(v, {TradeOf(t.subKind, "USMSFT", t.price, t.size, t.dayVolume)});
        std::vector<uint32_t> sizes;
        for (const auto& tick : v->ticks) sizes.push_back(tick.GetVolume());
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), 7u);
        sizes.erase(sizes.begin());
        EXPECT_EQ(sizes, c.sizes);
    }

    // A new symbol starts without a volume.
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1WithVolume("USMSFT", "Q", "1000"), End("USMSFT"), TradeOf('1', "USMSFT", "10.00", "1300")});
    ASSERT_EQ(v->TickCount(), 1);
    EXPECT_EQ(v->ticks[0].GetVolume(), 300u);
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    FeedAndDrain(v, {Level1WithVolume("USIBM", "Q", ""), End("USIBM"), TradeOf('1', "USIBM", "20.00", "2000"),
                     TradeOf('1', "USIBM", "20.00", "2040")});
    ASSERT_EQ(v->TickCount(), 2);
    EXPECT_EQ(v->ticks[0].GetVolume(), 0u);
    EXPECT_EQ(v->ticks[1].GetVolume(), 40u);
}

// ---- error replies ------------------------------------------------------------------------------

TEST_F(ChartTickViewTest, UnknownAndRefusedSymbolsShowTheirBoxes) {
    const std::string unknown = "'MSFT' シンボルが見つかりません.";
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1("USMSFT", "*"), Level1("USMSFT", "*")});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, unknown);
    EXPECT_EQ(v->barCount, 0);
    {
        // The subscription stays.
        pf::CsGuard g(g_MainSubscriptions.Lock());
        EXPECT_NE(g_MainSubscriptions.Find("USMSFT"), nullptr);
    }
    // A later good reply (the symbol listed after all) is taken, without another box.
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), Level1("USMSFT", "*"), End("USMSFT")});
    EXPECT_EQ(v->level1Seen, 1);
    EXPECT_TRUE(v->IsDataLoaded());
    EXPECT_EQ(Boxes().size(), 1u);

    ClearBoxes();
    CChartTickView* w = Open("USIBM");
    FeedAndDrain(w, {Level1("USIBM", "$")});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "このシンボルのデータは許可されていません 'IBM'");
    pf::CsGuard g(g_MainSubscriptions.Lock());
    EXPECT_EQ(g_MainSubscriptions.Find("USIBM"), nullptr);
}

// ---- symbol changes -----------------------------------------------------------------------------

TEST_F(ChartTickViewTest, ASymbolChangeEmptiesEverythingAndRequestsTheNewSymbol) {
    CChartTickView* v = Open("USMSFT");
    Load(v, {"10.00", "10.01"});
    FeedAndDrain(v, {Trade("USMSFT", "10.50")});  // refused once: a reject is counted
    ASSERT_EQ(v->rejectCount, 1);
    Feed(v, {Trade("USMSFT", "10.00")});          // waits in the ring
    DrainQueue(g_MainSendQueue);

    EXPECT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(v->Symbol, "USIBM");
    EXPECT_FALSE(v->IsDataLoaded());
    EXPECT_EQ(v->TickCount(), 0);
    EXPECT_EQ(v->PendingCount(), 0);
    EXPECT_EQ(v->barCount, 0);
    EXPECT_EQ(v->referencePrice, 0.0);
    EXPECT_EQ(v->rejectCount, 0);
    EXPECT_EQ(v->dataRing.Pending(), 0);
    EXPECT_EQ(v->GetTickDoc()->GetTitle(), "TickChart1");
    const std::vector<std::string> sent = DrainQueue(g_MainSendQueue);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "\x01T0USIBM\x03"), sent.end());
    {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        EXPECT_EQ(g_MainSubscriptions.Find("USMSFT"), nullptr);
    }
    // The old symbol's rows no longer count.
    FeedAndDrain(v, {Level1("USIBM", "xxx"), Row("USMSFT", "10.00"), Row("USIBM", "20.00"), End("USIBM")});
    EXPECT_EQ(Closes(v->ticks), std::vector<double>{20.00});

    // Too short or a null key: refused, nothing changes.
    EXPECT_EQ(v->SetSymbol("US", 0), 0);
    EXPECT_EQ(v->SetSymbol(nullptr, 0), 0);
    EXPECT_EQ(v->Symbol, "USIBM");
}

TEST_F(ChartTickViewTest, ATypedSymbolGoesToTheLinkGroupOnlyAfterItsLevel1) {
    CChartTickView* v = Open("USMSFT");
    v->SetSymbol("USXYZQ", 0);
    EXPECT_EQ(v->linkBroadcastPending, 1);
    FeedAndDrain(v, {Level1("USXYZQ", "*")});
    EXPECT_EQ(v->linkBroadcastPending, 1);  // a symbol the server does not know is not passed on
    v->SetSymbol("USIBM", 0);
    FeedAndDrain(v, {Level1("USMSFT", "xxx")});  // another symbol's reply confirms nothing
    EXPECT_EQ(v->linkBroadcastPending, 1);
    FeedAndDrain(v, {Level1("USIBM", "xxx")});
    EXPECT_EQ(v->linkBroadcastPending, 0);
    // A linked symbol is never passed back, and it ends an open symbol entry.
    v->symbolEdit.ShowWindow(pf::SW_SHOW);
    v->SymbolEntryShown = 1;
    v->ReceiveLinkedSymbol("USAAPL", 0);
    EXPECT_EQ(v->Symbol, "USAAPL");
    EXPECT_EQ(v->linkBroadcastPending, 0);
    EXPECT_EQ(v->SymbolEntryShown, 0);
    EXPECT_FALSE(v->symbolEdit.IsWindowVisible());
}

// ---- two windows on one symbol ------------------------------------------------------------------

TEST_F(ChartTickViewTest, TwoWindowsOnOneSymbolEachTakeOnlyTheirOwnHistory) {
    CChartTickView* a = Open("USMSFT");
    Feed(a, {Level1("USMSFT", "xxx"), Row("USMSFT", "10.02")});
    // B opens while A's answer is still coming: the rest of A's answer reaches B too.
    CChartTickView* b = Open("USMSFT");
    const std::vector<std::string> stream = {Row("USMSFT", "10.01"), End("USMSFT"), Row("USMSFT", "10.04"),
                                             Row("USMSFT", "10.03"), End("USMSFT")};
    FeedAll({a, b}, stream);
    Feed(b, {Level1("USMSFT", "xxx")});
    for (CChartTickView* v : {a, b}) v->DrainLevel1(), v->OnServerData();
    EXPECT_EQ(Closes(a->ticks), (std::vector<double>{10.01, 10.02}));
    EXPECT_EQ(Closes(b->ticks), (std::vector<double>{10.03, 10.04}));
}

TEST_F(ChartTickViewTest, ASymbolTypedAgainTakesItsOwnHistoryNotTheOldTail) {
    CChartTickView* v = Open("USMSFT");
    FeedAndDrain(v, {Level1("USMSFT", "xxx"), Row("USMSFT", "10.05"), Row("USMSFT", "10.04")});
    DrainQueue(g_MainSendQueue);
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    const std::vector<std::string> sent = DrainQueue(g_MainSendQueue);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "\x01T0USMSFT\x03"), sent.end());
    // The rest of the first answer, then the answer to the new request.
    FeedAndDrain(v, {Row("USMSFT", "10.03"), End("USMSFT"), Level1("USMSFT", "xxx"), Row("USMSFT", "10.05"),
                     Row("USMSFT", "10.04"), Row("USMSFT", "10.03"), End("USMSFT")});
    EXPECT_EQ(Closes(v->ticks), (std::vector<double>{10.03, 10.04, 10.05}));
}

// A chart closed while its answer is still coming, and the symbol's chart opened again: the
// old answer's tail (arriving before or after the new window subscribed) and an answer another
// window asked for are skipped; the new chart shows the day's prints once each.
TEST_F(ChartTickViewTest, AChartReopenedWhileAnEarlierAnswerArrivesTakesOnlyItsOwn) {
    const std::vector<std::string> day = {Row("USMSFT", "10.03"), Row("USMSFT", "10.02"), Row("USMSFT", "10.01"),
                                          End("USMSFT")};
    const std::vector<std::string> tail(day.begin() + 1, day.end());
    struct Case {
        const char* what;
        bool tailBeforeReopen;
        bool otherRequest;  // a stock box asks for the day's prints before the chart reopens
    } cases[] = {{"tail after the reopen", false, false},
                 {"tail before the reopen", true, false},
                 {"another window's answer between", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPrintsHistoryLedger();
        CChartTickView* a = Open("USMSFT");
        FeedAndDrain(a, {Level1("USMSFT", "xxx"), day[0]});
        a->GetParentFrame()->DestroyWindow();
        if (c.tailBeforeReopen) FeedAll({}, tail);
        if (c.otherRequest) ASSERT_TRUE(SendFrameToServer("\x01T0USMSFT\x03", kTargetMain));
        CChartTickView* b = Open("USMSFT");
        ASSERT_NE(b, nullptr);
        if (!c.tailBeforeReopen) FeedAll({b}, tail);
        if (c.otherRequest) FeedAll({b}, day);
        FeedAll({b}, {Level1("USMSFT", "xxx")});
        FeedAll({b}, day);
        b->DrainLevel1();
        b->OnServerData();
        ASSERT_TRUE(b->IsDataLoaded());
        EXPECT_EQ(Closes(b->ticks), (std::vector<double>{10.01, 10.02, 10.03}));
        b->GetParentFrame()->DestroyWindow();
        DrainQueue(g_MainSendQueue);
    }
}

// An answer lost in a reconnect: each window still waiting asks again, and both then load, each
// with its own answer; a loaded window does not ask.
TEST_F(ChartTickViewTest, AfterAReconnectTheWaitingWindowsAskAgain) {
    CChartTickView* loaded = Open("USIBM");
    Load(loaded, {"20.00"});
    CChartTickView* a = Open("USMSFT");
    Feed(a, {Row("USMSFT", "10.09")});  // the start of an answer the reconnect cuts
    CChartTickView* b = Open("USMSFT");
    DrainQueue(g_MainSendQueue);
    for (CChartTickView* w : {loaded, a, b}) w->OnTimer(CChartTickView::kTimerId);
    EXPECT_TRUE(DrainQueue(g_MainSendQueue).empty());  // nothing changed yet

    NoteServerConnected(ServerConnection::Main);
    for (CChartTickView* w : {loaded, a, b}) w->OnTimer(CChartTickView::kTimerId);
    EXPECT_EQ(DrainQueue(g_MainSendQueue), (std::vector<std::string>(2, "\x01T0USMSFT\x03")));
    const std::vector<std::string> answers = {Level1("USMSFT", "xxx"), Row("USMSFT", "10.02"),
                                              Row("USMSFT", "10.01"), End("USMSFT"),
                                              Row("USMSFT", "10.03"), End("USMSFT")};
    FeedAll({a, b}, answers);
    for (CChartTickView* w : {a, b}) w->DrainLevel1(), w->OnServerData();
    EXPECT_EQ(Closes(a->ticks), (std::vector<double>{10.01, 10.02}));
    EXPECT_EQ(Closes(b->ticks), (std::vector<double>{10.03}));
    EXPECT_EQ(Closes(loaded->ticks), (std::vector<double>{20.00}));
}

// The dispatcher keeps taking history rows while the window draws (dataLock held).
TEST_F(ChartTickViewTest, HistoryRowsDoNotWaitForADraw) {
    using namespace std::chrono_literals;
    CChartTickView* v = Open("USMSFT");
    std::unique_lock drawing(v->dataLock);
    auto fed = std::async(std::launch::async, [v] { Feed(v, {Row("USMSFT", "10.01"), End("USMSFT")}); });
    EXPECT_EQ(fed.wait_for(10s), std::future_status::ready);
    drawing.unlock();
    fed.wait();
    EXPECT_EQ(v->PendingCount(), 1);
    FeedAndDrain(v, {Level1("USMSFT", "xxx")});
    EXPECT_EQ(Closes(v->ticks), std::vector<double>{10.01});
}

// ---- the rings ----------------------------------------------------------------------------------

TEST_F(ChartTickViewTest, AnOversizedMessageIsCountedAndAFullRingKeepsTheNewestTrades) {
    CChartTickView* v = Open("USMSFT");
    std::string longTrade = Trade("USMSFT", "10.00");
    longTrade.insert(3, std::string(CChartTickView::kMaxMessageBytes, 'X'));
    Feed(v, {longTrade});
    EXPECT_EQ(v->refusedOversized.load(), 1u);
    EXPECT_EQ(v->dataRing.Pending(), 0);

    Load(v, {});
    std::vector<std::string> trades;
    for (int i = 0; i < 300; ++i) trades.push_back(Trade("USMSFT", i < 100 ? "10.00" : "10.01", 1, 10, 0, 0));
    FeedAndDrain(v, trades);
    EXPECT_EQ(v->TickCount(), v->dataRing.Capacity() - 1);
    EXPECT_GT(v->dataRing.GetStats().droppedMarketData, 0u);
    EXPECT_EQ(Closes(v->ticks).back(), 10.01);
}

// ---- opening and closing ------------------------------------------------------------------------

TEST_F(ChartTickViewTest, TheChartWindowsCommandOpensATickChartOfItsSymbol) {
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* chart = nullptr;
    {
        auto& reg = GetWindowRegistry(WindowKind::Chart);
        pf::CsGuard g(reg.Lock());
        chart = dynamic_cast<CChartView2*>(reg.WindowAtLocked(0));
    }
    ASSERT_NE(chart, nullptr);
    chart->SetSymbol("USIBM", 0);
    // Not before the chart's data has come.
    chart->SendMessage(pf::WM_COMMAND, 33116, 0);
    ASSERT_EQ(Reg().OpenCount(), 0);
    chart->IsValid = 1;
    chart->SendMessage(pf::WM_COMMAND, 33116, 0);
    ASSERT_EQ(Reg().OpenCount(), 1);
    CChartTickView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Symbol, "USIBM");
    EXPECT_TRUE(std::filesystem::exists("data/TickChart1.cht"));
    // The symbol was for that window only.
    EXPECT_TRUE(g_PendingChartOpen.symbols[0].key.empty());
    ASSERT_EQ(OpenNewWindow(CChartTickView::kKindName), 1);
    EXPECT_NE(InSlot(1)->Symbol, "USIBM");
}

TEST_F(ChartTickViewTest, ASavedTickChartKeepsItsSymbolOverThePendingOneAndBothExtensionsOpen) {
    CChartTickViewDoc saved;
    saved.symbol = "USAAPL";
    for (const char* name : {"data/Saved.cht", "data/Old.chv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(saved.WriteToFile(name));
        g_PendingChartOpen.symbols[0] = {"USMSFT", 1};
        const int before = Reg().OpenCount();
        ASSERT_NE(pf::GetDocManager()->OpenDocumentFile(std::filesystem::absolute(name).string()), nullptr);
        ASSERT_EQ(Reg().OpenCount(), before + 1);
        CChartTickView* v = InSlot(before);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Symbol, "USAAPL");
    }
    // A new window takes the pending symbol.
    EXPECT_EQ(Open("USMSFT")->Symbol, "USMSFT");
}

TEST_F(ChartTickViewTest, ClosingLeavesNoSubscription) {
    CChartTickView* v = Open("USMSFT");
    CChartTickView* f = Open("FUZBZ6", 15);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(f, nullptr);
    DrainQueue(g_MainSendQueue);
    for (CChartTickView* w : {v, f}) w->GetParentFrame()->DestroyWindow();
    EXPECT_EQ(Reg().OpenCount(), 0);
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

}  // namespace
