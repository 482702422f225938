// Charts opened from a chart window: the spread chart (its pending request, subscriptions, the
// composite history loaded once, the legs' live bars and their arithmetic, its settings), the
// comparison overlay's settings, and the dual-axis / comparison commands, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartCompareView.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

// Builds a bar of March 2026 with open and close both at `close` and a volume of 10. A `high` or
// `low` of 0 means "same as close", so a bar whose high or low is really 0 cannot be asked for.
// The time is given in minutes of the day: 604 becomes 10:04.
CChartSingleQuote At(int day, int minuteOfDay, double close, double high = 0, double low = 0) {
    CChartSingleQuote b(close, close, high != 0 ? high : close, low != 0 ? low : close, 10);
    b.SetDate(2026, 3, day);
    b.SetTime(minuteOfDay / 60, minuteOfDay % 60);
    return b;
}

// A market clock that stands still: it gives the same time for whatever symbol is asked, and moves
// when a test writes to `now`.
class FixedMarketClock : public IChartMarketClock {
public:
    pf::LocalDateTime MarketNow(std::string_view) const override { return now; }
    pf::LocalDateTime now{};
};

// Fixture for chart windows fed by hand. A test opens a window through the pending-request
// globals, then sends it the notifications with caches it has filled itself, and checks the view's
// bars, subscriptions and document. `Send` returns the view's answer, which the tests use to tell
// a message it took (1) from one it ignored (0).
class ChartViewSpreadTest : public test_support::DataWindowTest {
protected:
    ChartViewSpreadTest() : DataWindowTest(31879, "ChartViewSpreadTest") {}
    void RegisterKinds() override {
        RegisterChartKinds();
        // The pending requests are globals that outlive a test. Cleared here, a request left by an
        // earlier test cannot turn the next chart window into a spread; 1 is also the value the
        // kind returns to once a request has been taken.
        g_PendingCompareChart = CPendingCompareChart{};
        g_PendingSpreadChart = CPendingSpreadChart{};
        g_PendingChartDataKind = 1;
    }
    void TearDown() override {
        // The installed clock is a member of this fixture, so it is uninstalled before the base
        // class tears down and before the member is destroyed.
        SetChartMarketClock(nullptr);
        DataWindowTest::TearDown();
    }

    // The registry lock covers the lookup alone; the pointer is used after it is released, so it
    // holds good just as long as the window stays open. A window of another type gives null
    // through the cast.
    static CChartView2* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Chart);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CChartView2*>(reg.WindowAtLocked(slot));
    }
    // A spread chart as the spread command leaves it: ticker A USABC, ticker B USXYZ.
    CChartView2* OpenSpread(int priceType, double multiplierA, double multiplierB) {
        // The request must be complete before the window is opened, because the new view takes it
        // while opening. Each ticker is a key and a kind, and ticker A is the one the other is
        // subtracted from.
        g_PendingSpreadChart.tickerA = {"USABC", 1};
        g_PendingSpreadChart.tickerB = {"USXYZ", 1};
        g_PendingSpreadChart.priceType = priceType;
        g_PendingSpreadChart.multiplierA = multiplierA;
        g_PendingSpreadChart.multiplierB = multiplierB;
        g_PendingSpreadChart.dataKind = 3;
        g_PendingSpreadChart.barMinutes = 1;
        g_PendingSpreadChart.periodCode = 5;
        g_PendingChartDataKind = 3;
        // Read before opening: the count of open charts is the slot the new one gets, as long as
        // no earlier slot has been freed.
        const int slot = GetWindowRegistry(WindowKind::Chart).OpenCount();
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
        return InSlot(slot);
    }
    // The composite history: one-minute spread bars of 2026-03-02 from 10:00, closes 5, 6, ...
    void LoadSpread(CChartView2* v, int n) {
        // The message carries the bare address of the cache. Kept in the fixture, the cache stays
        // alive after this call, until the next load or the end of the test. Its symbol is the
        // view's own SpreadKey, without which the view would not take the history as its own.
        composite_ = std::make_unique<CChartSymbolCache>(v->SpreadKey, 101, ctx_);
        // Highs lie 1 above and lows 1 below the close. With n = 5 the last bar is 10:04 with
        // close 9, high 10 and low 8, the numbers the later tests start from.
        for (int k = 0; k < n; ++k)
            composite_->MutableBars(composite_->ClassOf(101)).push_back(At(2, 600 + k, 5.0 + k, 5.0 + k + 1, 5.0 + k - 1));
        Send(v, WM_CHART_DATA_READY, 101, *composite_);
    }
    // Delivers a notification synchronously: the period or class goes in the first parameter, the
    // cache's address in the second. When it returns, the view has already handled the message, so
    // tests can check the bars at once without pumping the loop.
    static pf::LRESULT Send(CChartView2* v, pf::UINT msg, int period, CChartSymbolCache& c) {
        return v->SendMessage(msg, static_cast<pf::WPARAM>(period), reinterpret_cast<pf::LPARAM>(&c));
    }
    // Looks at the subscriptions held now, with key, kind and period all matching;
    // `subscriptionLog` keeps the dropped ones as well.
    static bool Holds(const CChartView2* v, const std::string& key, int kind, int period) {
        for (const auto& s : v->LiveSubscriptions())
            if (s.key == key && s.kind == kind && s.period == period) return true;
        return false;
    }
    static std::string Title(CChartView2* v) { return v->GetDocument()->GetTitle(); }
    // Answers the next dialogs with `drive`; it returns the button to close with (a dialog that
    // stays open is cancelled).
    void Respond(std::function<int(pf::Dialog&)> drive) {
        // The old responder restores its predecessor when it goes: it goes first.
        responder_.reset();
        // `drive` is copied into the responder, but whatever it captures by reference must live
        // until the last dialog it answers. Message boxes take the default result and are not
        // counted in `dialogs_`.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this, drive](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(r);
            ++dialogs_;
            captions_.push_back(r.dialog->GetWindowText());
            const int button = drive(*r.dialog);
            // The driver may have ended the dialog itself, so the button is clicked just when it
            // is still open.
            if (!r.dialog->IsEnded()) r.dialog->ClickDlgButton(button);
            // A dialog that refuses its input stays open after OK. Cancelling it here keeps the
            // modal loop from waiting forever.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }

    // Shared by the caches a test makes. Declared before `composite_`, so it is destroyed after
    // it.
    std::shared_ptr<CChartCacheContext> ctx_ = std::make_shared<CChartCacheContext>();
    std::unique_ptr<CChartSymbolCache> composite_;
    FixedMarketClock clock_;
    // Counts dialogs over the whole test, not per responder; `captions_` grows along with it, so
    // its last entry is the latest dialog.
    int dialogs_ = 0;
    std::vector<std::string> captions_;
};

// ---- opening, subscribing, loading ----------------------------------------------------------------

TEST_F(ChartViewSpreadTest, PendingSpreadOpensSubscribesAndLoadsItsHistoryOnce) {
    CChartView2* v = OpenSpread(2, 1.0, 0.5);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(g_PendingChartDataKind, 1);   // taken
    // With the request used up, the next chart window opens as an ordinary chart.
    EXPECT_EQ(g_PendingSpreadChart.dataKind, 0);
    EXPECT_TRUE(v->IsSpreadChart());
    // The view keeps the tickers the other way round from the request: `Symbol` is ticker B and
    // `Symbol2` is ticker A.
    EXPECT_EQ(v->Symbol, "USXYZ");
    EXPECT_EQ(v->Symbol2, "USABC");
    EXPECT_EQ(v->captionBase, "SpreadChart1");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "SpreadChart1.cha"));
    EXPECT_EQ(v->GetChartDoc()->settings.chartKind, 3);
    // The key is put together from multiplier and ticker of A, multiplier and ticker of B, and at
    // the end the price type, here 2 for last trades. The letter before a ticker stands for its
    // kind: s for kind 1.
    EXPECT_EQ(v->SpreadKey, "1.00_sUSABC_0.50_sUSXYZ_1_2");
    // Three streams: the composite history under kind 101, and one live stream per leg under the
    // leg's own kind with period 100.
    EXPECT_TRUE(Holds(v, v->SpreadKey, 101, 1));
    EXPECT_TRUE(Holds(v, "USABC", 1, 100));
    EXPECT_TRUE(Holds(v, "USXYZ", 1, 100));
    EXPECT_EQ(v->LiveSubscriptionCount(), 3);
    // The spread tool bar: intraday periods only.
    CChartFrameBars* bars = ChartFrameBarsOf(v->GetParentFrame());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->PeriodCombo().GetCount(), 5);
    EXPECT_EQ(bars->ItemIndex(IDM_CV_SPREAD), -1);

    // Another key's history is not the spread's.
    CChartSymbolCache other("USABC", 1, ctx_);
    other.MutableBars(kChartClassMinute).push_back(At(2, 600, 50));
    Send(v, WM_CHART_DATA_READY, 5, other);
    EXPECT_FALSE(v->IsDataLoaded());

    LoadSpread(v, 5);
    ASSERT_TRUE(v->IsDataLoaded());
    EXPECT_EQ(v->loadedBarCount, 5);
    EXPECT_EQ(v->PriceDenominator, 1);
    // Loaded once: the composite key is dropped, the legs' streams stay.
    EXPECT_EQ(v->subscriptionLog.back(), (ChartViewSubscription{false, v->SpreadKey, 101, 1}));
    EXPECT_FALSE(Holds(v, v->SpreadKey, 101, 1));
    EXPECT_EQ(v->LiveSubscriptionCount(), 2);
    // The title names both tickers and multipliers, then the last bar.
    const std::string title = Title(v);
    // `rfind` with position 0 can match at the very start and nowhere else, so this tests the
    // prefix. The tickers are shown without their "US".
    EXPECT_EQ(title.rfind("SpreadChart1 -- (ABC * 1.00 - XYZ * 0.50 Last Price)   Hi:", 0), 0u) << title;
    // The close of the fifth bar: 5 + 4.
    EXPECT_NE(title.find("C:9.0000"), std::string::npos) << title;
}

TEST_F(ChartViewSpreadTest, EachLegsLastTradeUpdatesTheLastSpreadBar) {
    CChartView2* v = OpenSpread(2, 1.0, 0.5);
    ASSERT_NE(v, nullptr);
    LoadSpread(v, 5);   // last bar 10:04, close 9, high 10, low 8
    // One cache per leg, as the service would send them; the view has to remember the last bar of
    // each leg between messages to work out the spread.
    CChartSymbolCache a("USABC", 1, ctx_), b("USXYZ", 1, ctx_);
    a.MutableBars(kChartClassLive).push_back(At(2, 604, 50));
    // The message is taken (1) although the spread cannot move yet.
    EXPECT_EQ(Send(v, WM_CHART_BARS_CHANGED, 101, a), 1);
    EXPECT_EQ(v->PriceBars.back().GetClose(), 9.0);   // one leg alone makes no spread
    b.MutableBars(kChartClassLive).push_back(At(2, 604, 78));
    Send(v, WM_CHART_BARS_CHANGED, 101, b);
    ASSERT_EQ(v->PriceBars.size(), 5u);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetClose(), 11.0);   // 1.0 x 50 - 0.5 x 78
    // 11 is above the loaded high of 10 and widens the bar; the low of 8 is not touched.
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetHigh(), 11.0);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetLow(), 8.0);

    // The next minute starts a bar of one price.
    v->redrawRequest = 0;
    // Leg A alone moves on to 10:05, and leg B counts with its last price from 10:04: 1.0 x 40 -
    // 0.5 x 78 = 1. The new bar takes the later leg's time and starts with that one price.
    a.MutableBars(kChartClassLive).push_back(At(2, 605, 40));
    Send(v, WM_CHART_BARS_CHANGED, 101, a);
    ASSERT_EQ(v->PriceBars.size(), 6u);
    const CChartSingleQuote& last = v->PriceBars.back();
    EXPECT_DOUBLE_EQ(last.GetOpen(), 1.0);
    EXPECT_DOUBLE_EQ(last.GetHigh(), 1.0);
    EXPECT_DOUBLE_EQ(last.GetLow(), 1.0);
    EXPECT_DOUBLE_EQ(last.GetClose(), 1.0);
    EXPECT_EQ(last.GetMinute(), 5);
    // The field was set to 0 just before the message, so the 2 comes from the added bar and not
    // from the earlier updates.
    EXPECT_EQ(v->redrawRequest, 2);
    // Ask and bid quotes are not for a spread of last trades.
    a.ask = 41.0;
    EXPECT_EQ(Send(v, WM_CHART_BIDASK, 0, a), 0);
}

TEST_F(ChartViewSpreadTest, AskQuotesMergeIntoTheLegsMinute) {
    // These quotes carry a price and no time; the minute they belong to comes from the market
    // clock. It is installed before the window opens and set to 10:04, the minute of the last
    // loaded bar, so the quotes update that bar instead of adding one.
    SetChartMarketClock(&clock_);
    clock_.now = pf::LocalDateTime{2026, 3, 2, 10, 4, 10, 0};
    CChartView2* v = OpenSpread(0, 2.0, 1.0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->SpreadKey, "2.00_sUSABC_1.00_sUSXYZ_1_0");
    LoadSpread(v, 5);
    CChartSymbolCache a("USABC", 1, ctx_), b("USXYZ", 1, ctx_);
    b.ask = 70.0;
    Send(v, WM_CHART_BIDASK, 0, b);
    a.ask = 40.0;
    Send(v, WM_CHART_BIDASK, 0, a);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetClose(), 10.0);   // 2 x 40 - 70
    // Still 10:04, 30 seconds later. A new minute here would start a second bar on the leg and on
    // the spread.
    clock_.now.second = 40;
    a.ask = 41.0;
    Send(v, WM_CHART_BIDASK, 0, a);
    ASSERT_EQ(v->legBars[0].size(), 1u);   // merged into the leg's minute
    EXPECT_DOUBLE_EQ(v->legBars[0].back().GetHigh(), 41.0);
    ASSERT_EQ(v->PriceBars.size(), 5u);
    // 2 x 41 - 70 = 12, which also passes the loaded high of 10.
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetClose(), 12.0);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetHigh(), 12.0);
    // No quote yet on a leg (0) changes nothing.
    CChartSymbolCache quiet("USXYZ", 1, ctx_);
    // The message is accepted but the 0 is not taken as a price. If it were, ticker B would count
    // as 0 and the spread would jump to 2 x 41 = 82.
    EXPECT_EQ(Send(v, WM_CHART_BIDASK, 0, quiet), 1);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetClose(), 12.0);
}

TEST_F(ChartViewSpreadTest, NewTickerBResubscribesAndAnUnknownTickerAIsToldOnce) {
    CChartView2* v = OpenSpread(2, 1.0, 0.5);
    ASSERT_NE(v, nullptr);
    LoadSpread(v, 3);
    // Put in by hand so that the check for an empty leg below proves something: bars of the old
    // ticker B must not be combined with the new one.
    v->legBars[1].push_back(At(2, 602, 40));
    // On a spread chart `SetSymbol` replaces ticker B. Ticker A and its stream stay, while the
    // composite key, which contains both tickers, changes and its history has to be loaded again.
    ASSERT_EQ(v->SetSymbol("USDEF", 0), 1);
    EXPECT_FALSE(v->IsDataLoaded());
    EXPECT_TRUE(v->legBars[1].empty());
    EXPECT_EQ(v->SpreadKey, "1.00_sUSABC_0.50_sUSDEF_1_2");
    EXPECT_TRUE(Holds(v, v->SpreadKey, 101, 1));
    EXPECT_TRUE(Holds(v, "USDEF", 1, 100));
    EXPECT_FALSE(Holds(v, "USXYZ", 1, 100));
    EXPECT_TRUE(Holds(v, "USABC", 1, 100));

    CChartSymbolCache a("USABC", 1, ctx_);
    // The answer concerns one leg: that leg's stream is dropped and a single message box names the
    // ticker without its "US".
    Send(v, WM_CHART_NO_SUCH_SYMBOL, 100, a);
    EXPECT_FALSE(Holds(v, "USABC", 1, 100));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("'ABC'"), std::string::npos) << boxes[0].text;
}

TEST_F(ChartViewSpreadTest, VwapOfTickerBAloneIsALineFedByItsQuotes) {
    SetChartMarketClock(&clock_);
    // One minute after the last bar `LoadSpread` makes (10:04), so the quote below adds a sixth
    // bar instead of updating the fifth.
    clock_.now = pf::LocalDateTime{2026, 3, 2, 10, 5, 0, 0};
    // Ticker A is left empty, as the fixture cleared it. Price type 3 needs ticker B alone.
    g_PendingSpreadChart.tickerB = {"USXYZ", 1};
    g_PendingSpreadChart.priceType = 3;
    g_PendingSpreadChart.dataKind = 3;
    g_PendingChartDataKind = 3;
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ChartStyle, 3);
    EXPECT_EQ(v->GetChartDoc()->settings.chartStyle, 3);
    // Both multipliers and ticker A are blank in the key, which leaves the three leading
    // underscores; the price type 3 stands at the end.
    EXPECT_EQ(v->SpreadKey, "___sUSXYZ_1_3");
    LoadSpread(v, 5);
    ASSERT_TRUE(v->IsDataLoaded());
    EXPECT_EQ(Title(v).rfind("SpreadChart1 -- XYZ- 1 Min", 0), 0u) << Title(v);
    CChartSymbolCache b("USXYZ", 1, ctx_);
    b.wValue = 42.5;
    EXPECT_EQ(Send(v, WM_CHART_W_FIELD, 100, b), 1);
    // The new bar's close is the value itself, with no multiplier applied and no second leg waited
    // for.
    ASSERT_EQ(v->PriceBars.size(), 6u);
    EXPECT_DOUBLE_EQ(v->PriceBars.back().GetClose(), 42.5);
    // Another symbol's VWAP is not this chart's.
    CChartSymbolCache other("USABC", 1, ctx_);
    other.wValue = 1.0;
    // The view compares the cache's symbol with its own ticker and returns 0 for any other.
    EXPECT_EQ(Send(v, WM_CHART_W_FIELD, 100, other), 0);
}

// ---- the spread's last bar -------------------------------------------------------------------------

struct SpreadBarCase {
    const char* name;
    int aMinute, bMinute, sMinute;  // minutes of the day; a leg on day 3 when negative (its -minute)
    int minutes;
    bool newBar;
    int lastMinute;                 // minute of the day of the resulting last bar
};

// Works on plain bar lists, with no window. Every row uses the prices 30 and 40 with multipliers
// 1.0 and 0.5, so the spread is always 30 - 20 = 10, and the rows differ just in time and bar
// length.
TEST(ChartViewSpreadBar, BucketsDecideBetweenUpdateAndNewBar) {
    // The later of the two legs decides. With 5-minute bars, legs at 605 and 601 against a bar at
    // 600 give a new bar at 605, while 603 stays in the bucket of 600 and the bar keeps its time.
    // Legs older than the bar update it and never move it back. The rows around 06:00 guard the
    // rounding: counted from 06:00 with truncating division, 05:57 would give -3 / 5 = 0 and fall
    // together with 06:00.
    const SpreadBarCase cases[] = {
        {"same 5-minute bucket", 603, 602, 600, 5, false, 600},
        {"next bucket takes the later leg's time", 605, 601, 600, 5, true, 605},
        {"legs older than the spread bar", 598, 590, 600, 5, false, 600},
        {"05:57 and 06:00 are different buckets", 360, 355, 357, 5, true, 360},
        {"05:58 stays in 05:57's bucket", 358, 350, 357, 5, false, 357},
        {"the same time on the next day", -600, 590, 600, 5, true, 600},
        {"one-minute bars", 601, 600, 600, 1, true, 601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative minute puts leg A on the next day; leg B has no such form and stays on day 2.
        std::vector<CChartSingleQuote> legA{At(c.aMinute < 0 ? 3 : 2, std::abs(c.aMinute), 30)};
        std::vector<CChartSingleQuote> legB{At(2, c.bMinute, 40)};
        std::vector<CChartSingleQuote> spread{At(2, c.sMinute, 5, 12, 4)};
        // The result is 1 both for an update and for a new bar, so the size of the list is what
        // tells them apart.
        ASSERT_EQ(CChartView2::AppendSpreadBar(legA, legB, spread, 1.0, 0.5, 5, c.minutes), 1);
        ASSERT_EQ(spread.size(), c.newBar ? 2u : 1u);
        const CChartSingleQuote& last = spread.back();
        EXPECT_EQ(last.GetHour() * 60 + last.GetMinute(), c.lastMinute);
        EXPECT_DOUBLE_EQ(last.GetClose(), 10.0);
        if (c.newBar) {
            EXPECT_DOUBLE_EQ(last.GetOpen(), 10.0);
            EXPECT_DOUBLE_EQ(last.GetHigh(), 10.0);
            EXPECT_DOUBLE_EQ(last.GetLow(), 10.0);
            // A new spread bar has no volume, although both legs carry 10.
            EXPECT_EQ(last.GetVolume(), 0u);
        } else {
            EXPECT_DOUBLE_EQ(last.GetOpen(), 5.0);   // an update keeps the bar's open
            // 10 lies between the bar's 4 and 12, so neither end moves.
            EXPECT_DOUBLE_EQ(last.GetHigh(), 12.0);
            EXPECT_DOUBLE_EQ(last.GetLow(), 4.0);
        }
    }
    // A new high or low widens the bar; an empty leg changes nothing.
    std::vector<CChartSingleQuote> legA{At(2, 601, 30)}, legB{At(2, 601, 4)}, none;
    std::vector<CChartSingleQuote> spread{At(2, 600, 5, 12, 4)};
    EXPECT_EQ(CChartView2::AppendSpreadBar(legA, legB, spread, 1.0, 0.5, 5, 5), 1);
    // 30 - 0.5 x 4 = 28, above the old high of 12.
    EXPECT_DOUBLE_EQ(spread.back().GetHigh(), 28.0);
    legB.back().SetClose(70);
    EXPECT_EQ(CChartView2::AppendSpreadBar(legA, legB, spread, 1.0, 0.5, 5, 5), 1);
    // 30 - 0.5 x 70 = -5. A spread may be negative, so the low must be able to pass below zero.
    EXPECT_DOUBLE_EQ(spread.back().GetLow(), -5.0);
    // With one leg empty there is no spread to work out; the 0 says that nothing was done.
    EXPECT_EQ(CChartView2::AppendSpreadBar(none, legB, spread, 1.0, 0.5, 5, 5), 0);
    EXPECT_EQ(CChartView2::AppendSpreadBar(legA, none, spread, 1.0, 0.5, 5, 5), 0);
}

// ---- commands ---------------------------------------------------------------------------------------

TEST_F(ChartViewSpreadTest, SpreadCommandFromADailyChartOpensFiveIntraDay) {
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    v->SelectPeriod(61);
    ASSERT_EQ(v->PeriodCode, 61);
    // Nothing while no data is loaded.
    Respond([](pf::Dialog&) { return pf::IDOK; });
    v->SendMessage(pf::WM_COMMAND, IDM_CV_SPREAD, 0);
    // The responder is ready to press OK, so a count of 0 shows that the dialog never came up.
    EXPECT_EQ(dialogs_, 0);

    // Marks the chart as loaded without sending it a history, which is enough for the command to
    // go on.
    v->IsValid = 1;
    std::string presetA;
    Respond([&](pf::Dialog& d) {
        // Reads what the dialog offers before OK is pressed. Ticker A and its multiplier are left
        // as offered, and "ibm" is typed in lower case without a market prefix; the new chart must
        // still end up with USIBM.
        presetA = d.GetDlgItemText(IDC_CSP_TICKER_A);
        d.SetDlgItemText(IDC_CSP_TICKER_B, "ibm");
        d.SetDlgItemText(IDC_CSP_MULT_B, "0.5");
        return pf::IDOK;
    });
    v->SendMessage(pf::WM_COMMAND, IDM_CV_SPREAD, 0);
    EXPECT_EQ(presetA, "QQQ");
    // The spread opens in a window of its own; the daily chart keeps slot 0.
    CChartView2* s = InSlot(1);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsSpreadChart());
    // Spreads are intraday, so the daily period 61 is not carried over. The bar minutes are,
    // raised to at least 1.
    EXPECT_EQ(s->PeriodCode, 5);
    EXPECT_EQ(s->BarMinutes, std::max(1, v->BarMinutes));
    EXPECT_EQ(s->Symbol2, "USQQQ");
    EXPECT_EQ(s->Symbol, "USIBM");
    // The numbering follows the view's symbols, not the dialog: `Multiplier1` belongs to `Symbol`
    // (ticker B) and `Multiplier2` to `Symbol2` (ticker A).
    EXPECT_DOUBLE_EQ(s->Multiplier1, 0.5);
    EXPECT_DOUBLE_EQ(s->Multiplier2, 1.0);
    // Numbered 2 although it is the first spread chart, since the ordinary chart already takes the
    // first slot.
    EXPECT_EQ(s->captionBase, "SpreadChart2");
    EXPECT_EQ(g_PendingChartDataKind, 1);
    EXPECT_EQ(s->GetChartDoc()->periodCode, 5);
    // The chart it came from is untouched.
    EXPECT_FALSE(v->IsSpreadChart());
    EXPECT_EQ(v->PeriodCode, 61);
}

TEST_F(ChartViewSpreadTest, DualAxisRefusesTheSameTickerAndComparisonOpensBoth) {
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    v->IsValid = 1;
    CWindowRegistry& compare = GetWindowRegistry(WindowKind::ChartCompareView);
    std::string shown;
    Respond([&](pf::Dialog& d) {
        shown = d.GetDlgItemText(IDC_CDA_TICKER1);
        // The same ticker in different case: the check has to treat "msft" and "MSFT" as equal.
        d.SetDlgItemText(IDC_CDA_TICKER1, "msft");
        d.SetDlgItemText(IDC_CDA_TICKER2, "MSFT");
        return pf::IDOK;
    });
    v->SendMessage(pf::WM_COMMAND, IDM_CV_DUAL_AXIS, 0);
    EXPECT_EQ(shown, "QQQ");
    EXPECT_EQ(captions_.back(), "Dual Axis Chart");
    EXPECT_EQ(compare.OpenCount(), 0);
    // A refused dialog must leave no request behind, or the next comparison window would take it
    // up.
    EXPECT_TRUE(g_PendingCompareChart.symbols[0].key.empty());

    Respond([&](pf::Dialog& d) {
        d.SetDlgItemText(IDC_CDA_TICKER1, "msft");
        d.SetDlgItemText(IDC_CDA_TICKER2, "ibm");
        return pf::IDOK;
    });
    v->SendMessage(pf::WM_COMMAND, IDM_CV_COMPARE, 0);
    EXPECT_EQ(captions_.back(), "Comparison Chart");
    ASSERT_EQ(compare.OpenCount(), 1);
    CChartCompareView* c = nullptr;
    {
        pf::CsGuard g(compare.Lock());
        c = dynamic_cast<CChartCompareView*>(compare.WindowAtLocked(0));
    }
    ASSERT_NE(c, nullptr);
    // The comparison command gives mode 2. The series keep the order of the dialog's fields, and
    // the period comes from the chart the command was given in.
    EXPECT_EQ(c->Data().mode, 2);
    ASSERT_EQ(c->Data().series.size(), 2u);
    EXPECT_EQ(c->Data().series[0].key, "USMSFT");
    EXPECT_EQ(c->Data().series[1].key, "USIBM");
    EXPECT_EQ(c->Data().periodCode, v->PeriodCode);
}

TEST_F(ChartViewSpreadTest, OptionCalculatorOpensOnceAndIsForgottenWhenClosed) {
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    v->SendMessage(pf::WM_COMMAND, IDM_CV_OPTION_CHART, 0);   // also without data
    COptionChartDlg* first = v->optionChartDialog;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    v->SendMessage(pf::WM_COMMAND, IDM_CV_OPTION_CHART, 0);
    // A second command finds the open dialog through the view's pointer and makes no new one.
    EXPECT_EQ(v->optionChartDialog, first);
    // Closing the dialog clears the view's pointer and its slot. `first` must not be used after
    // this line.
    first->SendMessage(pf::WM_COMMAND, pf::IDCANCEL, 0);
    EXPECT_EQ(v->optionChartDialog, nullptr);
    EXPECT_FALSE(v->optionChartSlot);
    // Left open, it goes with the window.
    v->SendMessage(pf::WM_COMMAND, IDM_CV_OPTION_CHART, 0);
    EXPECT_NE(v->optionChartDialog, nullptr);
}

// ---- the Parameter sheet's groups -----------------------------------------------------------------

TEST_F(ChartViewSpreadTest, SpreadSettingsKeepEachTickersKind) {
    CChartView2* v = OpenSpread(2, 1.0, 0.5);
    ASSERT_NE(v, nullptr);
    LoadSpread(v, 3);
    // The arguments run ticker A with its kind, ticker B with its kind, multiplier A, multiplier
    // B, price type. The kinds differ on purpose, so a mix-up of the two legs would show.
    v->ApplySpreadSettings("USABC", 3, "USXYZ", 15, 2.0, 1.0, 2, false);
    EXPECT_EQ(v->Symbol2Kind, 3);
    EXPECT_EQ(v->SymbolKind, 15);
    // The kind letters have changed along with the kinds: o for 3 and f for 15.
    EXPECT_EQ(v->SpreadKey, "2.00_oUSABC_1.00_fUSXYZ_1_2");
    EXPECT_TRUE(Holds(v, v->SpreadKey, 101, 1));
    EXPECT_TRUE(Holds(v, "USABC", 3, 100));
    EXPECT_TRUE(Holds(v, "USXYZ", 15, 100));
    EXPECT_FALSE(Holds(v, "USABC", 1, 100));
    EXPECT_FALSE(Holds(v, "USXYZ", 1, 100));
    // Two streams were left after the load; the changed key brings the composite back until its
    // history arrives.
    EXPECT_EQ(v->LiveSubscriptionCount(), 3);
    EXPECT_FALSE(v->IsDataLoaded());   // reloading
    const CChartViewDoc* doc = v->GetChartDoc();
    EXPECT_EQ(doc->symbol2Kind, 3);
    EXPECT_EQ(doc->symbolKind, 15);
    EXPECT_DOUBLE_EQ(doc->settings.spreadMultiplier2, 2.0);
    // The same values change nothing.
    const size_t calls = v->subscriptionLog.size();
    v->ApplySpreadSettings("USABC", 3, "USXYZ", 15, 2.0, 1.0, 2, false);
    EXPECT_EQ(v->subscriptionLog.size(), calls);
}

TEST_F(ChartViewSpreadTest, ComparisonSetChangedAndClearedWithItsSubscription) {
    ASSERT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
    CChartView2* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    // Looks the overlay up afresh at each call, because a change of settings may replace or remove
    // it and a kept pointer could be stale.
    auto overlay = [&]() -> CChartPane* { return v->Panes[0]->FindOverlay(56); };
    v->ApplyCompareSettings(true, "USIBM", 1, 1.5, 0x0000FF);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_STREQ(overlay()->Para.GetName(), "USIBM");
    EXPECT_DOUBLE_EQ(overlay()->Para.GetDoubleParam(0), 1.5);
    // The second ticker is subscribed with the chart's own period, 5, so its bars line up with the
    // chart's.
    EXPECT_TRUE(Holds(v, "USIBM", 1, 5));
    CChartSymbolCache ibm("USIBM", 1, ctx_);
    ibm.MutableBars(kChartClassMinute).push_back(At(2, 600, 120));
    // The history of the compared ticker arrives by the same message as the chart's own; the
    // symbol in the cache sends it to `CompareBars`.
    Send(v, WM_CHART_DATA_READY, 5, ibm);
    EXPECT_FALSE(v->CompareBars.empty());

    // Only the colour: no new subscription; the colour is the kind's default from now on.
    const size_t calls = v->subscriptionLog.size();
    v->ApplyCompareSettings(true, "USIBM", 1, 1.5, 0x00FF00);
    EXPECT_EQ(v->subscriptionLog.size(), calls);
    EXPECT_EQ(overlay()->Para.GetColor(0), 0x00FF00u);
    EXPECT_EQ(v->OverlayDefaults[56].colors[0], 0x00FF00u);
    EXPECT_EQ(v->GetChartDoc()->settings.studyDefaults[56].colour[0], 0x00FF00u);

    // Another ticker of another kind replaces the line and its subscription.
    v->ApplyCompareSettings(true, "USAAPL", 3, 1.0, 0x00FF00);
    // The old bars go at once, before the new history arrives, so USIBM prices are never drawn
    // under the name USAAPL.
    EXPECT_TRUE(v->CompareBars.empty());
    EXPECT_FALSE(Holds(v, "USIBM", 1, 5));
    EXPECT_TRUE(Holds(v, "USAAPL", 3, 5));
    // The ticker's kind is stored with the overlay as its compare flag, beside the name.
    EXPECT_EQ(overlay()->Para.GetCompareFlag(), 3);

    // Cleared: the line, its bars and its subscription go, in the view and its document.
    v->ApplyCompareSettings(false, "USAAPL", 3, 1.0, 0x00FF00);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(Holds(v, "USAAPL", 3, 5));
    // What remains is the chart's own stream.
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);
    for (const auto& r : v->GetChartDoc()->settings.mainStudy.GetOverlays()) EXPECT_NE(r->GetKind(), 56);
}

}  // namespace
