// The chart window headless: its document file, the history and live notifications of the
// chart data service (fed from caches filled by hand), the timer's one repaint per second,
// period switches and their requests, the fixed price range, corrections, refused symbols,
// the registry limit and the end of its subscriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPeriods.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Frame.h"
#include "res/ids/ChartDialogs.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

// Drives a chart window through the window registry the way the data service would. Bars built by
// hand go into a local cache, its address is sent to the view in a window message together with a
// period code, and the view's own state is read straight afterwards. A history message comes
// before the live ones, because live handling compares the cache with what the last load took
// over. The repaint timer is called by hand, so no test waits for a real second. Subscriptions are
// checked either as the set now held or as the ordered log of requests.
CChartSingleQuote MinuteBar(int day, int t, double close, uint32_t volume = 100) {
    // The close is the second argument, before the high and the low. A close of 104 therefore
    // gives a high of 105 and a low of 103, the numbers the range and correction tests rely on.
    CChartSingleQuote b(close - 0.5, close, close + 1.0, close - 1.0, volume);
    b.SetDate(2026, 3, day);
    // `t` counts minutes from midnight: 600 is 10:00, 610 is 10:10 and 1000 is 16:40.
    b.SetTime(t / 60, t % 60);
    return b;
}

// `n` one-minute bars of 2026-03-`day` from 10:00, closes 100, 101, ...
void FillMinutes(CChartSymbolCache& c, int day, int n, double start = 100.0) {
    // Bars are appended, so calls for several days must run in date order. With the start at
    // minute 600, `n` may not pass 840, or the hour would reach 24.
    for (int k = 0; k < n; ++k) c.MutableBars(kChartClassMinute).push_back(MinuteBar(day, 600 + k, start + k));
}

// The base class supplies the scratch folder `dir_`, the message pump and the recorded boxes. Here
// come the steps a chart test repeats: opening a window, sending it a cache and looking up its
// subscriptions.
class ChartViewTest : public test_support::DataWindowTest {
protected:
    ChartViewTest() : DataWindowTest(31871, "ChartViewTest") {}
    void RegisterKinds() override { RegisterChartKinds(); }

    static CWindowRegistry& Reg() { return GetWindowRegistry(WindowKind::Chart); }
    // The registry lock covers only the lookup. The pointer returned is good until that window
    // closes, so a test must not use it after destroying the frame. A window of another class
    // comes back as null.
    static CChartView2* InSlot(int slot) {
        pf::CsGuard g(Reg().Lock());
        return dynamic_cast<CChartView2*>(Reg().WindowAtLocked(slot));
    }
    CChartView2* Open() {
        // A new window takes the slot equal to the number already open: the first goes to slot 0,
        // the second to slot 1. This holds as long as no test closes a window and then opens
        // another.
        const int before = Reg().OpenCount();
        // EXPECT is used because the fatal ASSERT macros need a function returning void. Callers
        // check the returned pointer themselves.
        EXPECT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
        EXPECT_EQ(Reg().OpenCount(), before + 1);
        return InSlot(before);
    }
    // Boxes are counted by their exact text rather than merely found, so a message shown twice
    // fails the test.
    int CountBoxes(const std::string& text) {
        const auto boxes = Boxes();
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; }));
    }
    // A chart set to 5-minute bars from its frame's minutes combo, as a person picks them; the
    // combo, or null when the chart or its combo is missing.
    pf::ComboBox* OpenOnFiveMinutes(CChartView2*& v) {
        v = Open();
        CChartFrameBars* bars = v != nullptr ? ChartFrameBarsOf(v->GetParentFrame()) : nullptr;
        // SelectString gives a negative index when no entry matches, which ends here as a null
        // combo instead of a chart left at another length.
        if (bars == nullptr || bars->MinutesCombo().SelectString(-1, "5 Mins") < 0) return nullptr;
        // The handler is called directly, since the text was selected from code and not by a
        // click.
        v->OnBarMinutesSelected();
        return &bars->MinutesCombo();
    }
    // The period travels as WPARAM and the address of the cache as LPARAM. The default of 5
    // matches what a new chart subscribes to; after a period switch the test must pass the new
    // code. SendMessage returns once the view has handled it, so a local cache is enough.
    static void Ready(CChartView2* v, CChartSymbolCache& c, int period = 5) {
        v->SendMessage(WM_CHART_DATA_READY, static_cast<pf::WPARAM>(period), reinterpret_cast<pf::LPARAM>(&c));
    }
    // The message carries no bar, only the cache. A test changes the cache first and then calls
    // this, and the view works out whether the last bar was revised or a new one added.
    static void Live(CChartView2* v, CChartSymbolCache& c, int period = 5) {
        v->SendMessage(WM_CHART_BARS_CHANGED, static_cast<pf::WPARAM>(period), reinterpret_cast<pf::LPARAM>(&c));
    }
    // Only key and period are compared. Tests that also care about the symbol kind or the order of
    // requests compare `subscriptionLog` instead.
    static bool Holds(const CChartView2* v, const std::string& key, int period) {
        for (const auto& s : v->LiveSubscriptions())
            if (s.key == key && s.period == period) return true;
        return false;
    }

    // GoogleTest builds a new fixture for each test, so caches share this context within one test
    // but not between tests.
    std::shared_ptr<CChartCacheContext> ctx_ = std::make_shared<CChartCacheContext>();
};

// ---- the window and its file --------------------------------------------------------------------

TEST_F(ChartViewTest, NewWindowWritesItsFileAtOnceAndSubscribes) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    // Nothing has been saved or closed yet, so the file can only come from opening the window.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "Chart1.cha"));
    EXPECT_EQ(v->captionBase, "Chart1");
    EXPECT_EQ(Reg().GetName(0), "Chart1");
    EXPECT_EQ(v->windowNumber, 0);
    EXPECT_TRUE(Holds(v, "USQQQ", 5));
    // Together with the line above, this shows that the default symbol at period 5 is the sole
    // request.
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);
}

TEST_F(ChartViewTest, RestoredWindowKeepsItsNameAndNewOnesSkipIt) {
    const std::string path = (dir_ / "data" / "Chart2.cha").string();
    CChartViewDoc saved;
    saved.symbol = "USMSFT";
    // Code 61 is the daily period, as the combo text further down confirms.
    saved.periodCode = 61;
    saved.settings.mainStudy.AddOverlay(std::make_shared<CChartPara>(52));
    saved.settings.studies.push_back(std::make_shared<CChartPara>(19));
    ASSERT_TRUE(saved.WriteToFile(path));
    // The file is called Chart2 but lands in slot 0, so a window's name and its slot number need
    // not agree.
    ASSERT_EQ(OpenWindowFile(CChartView2::kKindName, path), 1);
    CChartView2* restored = InSlot(0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->captionBase, "Chart2");
    EXPECT_EQ(Reg().GetName(0), "Chart2");
    EXPECT_EQ(restored->GetChartDoc()->GetPathName(), path);
    EXPECT_EQ(restored->Symbol, "USMSFT");
    EXPECT_TRUE(Holds(restored, "USMSFT", 61));
    // Its panes: the price pane with the moving averages, and a MACD pane below.
    ASSERT_EQ(restored->Panes.size(), 2u);
    EXPECT_NE(restored->Panes[0]->FindOverlay(52), nullptr);
    EXPECT_EQ(restored->Panes[1]->Kind, 19);
    // The frame's combos show the period.
    CChartFrameBars* bars = ChartFrameBarsOf(restored->GetParentFrame());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->PeriodCombo().GetLBText(bars->PeriodCombo().GetCurSel()), "Daily");
    // Restoring from a path must not also write a default file for slot 0.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "Chart1.cha"));

    // Slot 1 would be "Chart2", which the restored window holds.
    CChartView2* fresh = Open();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->captionBase, "Chart3");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "Chart3.cha"));
}

TEST_F(ChartViewTest, NoFreeSlotNoWindowAndNoSlotTaken) {
    CChartView2* first = Open();
    ASSERT_NE(first, nullptr);
    // The limit equals the number of windows open, so the next request finds no slot.
    Reg().SetLimit(1);
    OpenNewWindow(CChartView2::kKindName);
    PumpUntil([] { return true; }, 50);
    EXPECT_EQ(Reg().OpenCount(), 1);
    // The same pointer in slot 0 shows that the first window was neither replaced nor moved by the
    // refused one.
    EXPECT_EQ(InSlot(0), first);
    EXPECT_EQ(Reg().GetName(0), "Chart1");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "Chart2.cha"));
}

// ---- history and live updates -------------------------------------------------------------------

TEST_F(ChartViewTest, RevisedThenAddedBarNeverCountsVolumeTwice) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    // The key has to be the symbol the chart shows, here the default one, because the view ignores
    // messages about other symbols.
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 10);
    Ready(v, c);
    ASSERT_TRUE(v->IsDataLoaded());
    ASSERT_EQ(v->PriceBars.size(), 10u);
    EXPECT_EQ(v->loadedBarCount, 10);

    // This refers to the cache's own vector, so later edits are what the next live message finds.
    auto& src = c.MutableBars(kChartClassMinute);
    // The time stays 10:09, so the bar is replaced: the volume goes from 100 to 150 and the count
    // stays at 10. Adding the volumes would give 250.
    src.back().SetVolume(150);  // the cache revised its last bar
    Live(v, c);
    ASSERT_EQ(v->PriceBars.size(), 10u);
    EXPECT_EQ(v->PriceBars.back().GetVolume(), 150u);

    // Minute 610 is one past the last bar, which makes it a new bar. The bar before must keep its
    // 150, and the new one starts with its own 40.
    src.push_back(MinuteBar(10, 610, 120.0, 40));  // then added one
    Live(v, c);
    ASSERT_EQ(v->PriceBars.size(), 11u);
    EXPECT_EQ(v->PriceBars[9].GetVolume(), 150u);
    EXPECT_EQ(v->PriceBars.back().GetVolume(), 40u);
    // The view remembers the length of the cache and its last volume from the latest message, to
    // tell a revision from an addition next time.
    EXPECT_EQ(v->lastCacheBarCount, 11);
    EXPECT_EQ(v->lastCacheBarVolume, 40);
}

TEST_F(ChartViewTest, TicksWithinOneSecondRepaintTheLiveLayerOnceAndNewBarsRebuild) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 20);
    Ready(v, c);
    // The request has three levels: 0 for nothing to do, 1 for the live layer alone and 2 for a
    // full rebuild.
    EXPECT_EQ(v->redrawRequest, 2);  // a history load rebuilds
    v->OnTimer(CChartView2::kTimerId);
    EXPECT_EQ(v->redrawRequest, 0);
    // No paint runs here, so a bitmap is put in by hand. Without it, the checks could not tell a
    // kept layer from one that was never made.
    v->chartLayer = pf::Bitmap(10, 10);  // as a paint leaves it

    auto& src = c.MutableBars(kChartClassMinute);
    // Three ticks leave the request at 1 each time; it is a level, not a counter, so one timer
    // call clears it.
    for (int tick = 0; tick < 3; ++tick) {
        src.back().SetClose(src.back().GetClose() + 0.01);
        Live(v, c);
        EXPECT_EQ(v->redrawRequest, 1);
    }
    v->OnTimer(CChartView2::kTimerId);  // one live repaint; the chart layer is kept
    EXPECT_EQ(v->redrawRequest, 0);
    EXPECT_FALSE(v->chartLayer.IsNull());

    src.push_back(MinuteBar(10, 620, 130.0));
    Live(v, c);
    src.back().SetClose(130.5);
    // The tick alone would ask for level 1. The request must not fall from 2 to 1, or the new bar
    // would be missing from the kept chart layer.
    Live(v, c);  // a tick after the new bar in the same second keeps the rebuild
    EXPECT_EQ(v->redrawRequest, 2);
    v->OnTimer(CChartView2::kTimerId);
    EXPECT_EQ(v->redrawRequest, 0);
    // A rebuild drops the chart layer, so the next paint has to draw it again.
    EXPECT_TRUE(v->chartLayer.IsNull());
}

TEST_F(ChartViewTest, ScrollFollowsTheNewestBarOnlyWhileItIsInView) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 400);
    Ready(v, c);
    // Scrolling means something only when the bars do not all fit on one page.
    ASSERT_LT(v->PageBars, 400);
    const int first = v->FirstVisibleBar;
    // This amounts to FirstVisibleBar = 400 - PageBars. With a page of 100, the view would start
    // at bar 300 and end at bar 399, the newest.
    ASSERT_EQ(401 - v->PageBars, first + 1) << "the last bar is in view after a load";

    auto& src = c.MutableBars(kChartClassMinute);
    src.push_back(MinuteBar(10, 1000, 90.0));
    Live(v, c);
    EXPECT_EQ(v->FirstVisibleBar, first + 1);

    // Scrolled back: only the range grows, to the newest bar at the right edge.
    v->FirstVisibleBar = 10;
    // The view's first bar and the scroll bar's position are separate values, so both are set to
    // imitate a person scrolling back.
    v->scrollBar.SetPos(10);
    src.push_back(MinuteBar(10, 1001, 91.0));
    Live(v, c);
    EXPECT_EQ(v->FirstVisibleBar, 10);
    EXPECT_EQ(v->scrollMax, 402);
    // The largest position leaves one full page: with a page of 100 it would be 302, showing bars
    // 302 to 401.
    EXPECT_EQ(v->scrollBar.MaxPos(), 402 - v->PageBars);
}

TEST_F(ChartViewTest, PointAndFigureColumnsAreTheActiveArray) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    // The style is set before the history arrives, so the load itself builds the columns.
    v->ChartStyle = 4;
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 30);  // a steady rise: one rising column
    Ready(v, c);
    ASSERT_FALSE(v->Columns.empty());
    // Scrolling and drawing count columns in this style, while the 30 source bars stay in
    // `PriceBars` beside them.
    EXPECT_EQ(v->activeBarCount, static_cast<int>(v->Columns.size()));
    EXPECT_EQ(v->PriceBars.size(), 30u);
}

TEST_F(ChartViewTest, FixedPriceRangeClampsHistoryAndTheLiveBar) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    // A fixed range has to be in place before the load, because the bars are clamped as they are
    // taken over.
    v->autoPriceRange = 0;
    v->priceRangeHigh = 105.0;
    v->priceRangeLow = 101.0;
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 10);  // closes 100..109, highs to 110, lows from 99
    Ready(v, c);
    ASSERT_EQ(v->PriceBars.size(), 10u);
    // Both ends are exercised: the first bar's low of 99 rises to 101, and the last bar's high of
    // 110 falls to 105.
    for (const auto& b : v->PriceBars) {
        EXPECT_LE(b.GetHigh(), 105.0);
        EXPECT_GE(b.GetLow(), 101.0);
        EXPECT_LE(b.GetClose(), 105.0);
    }
    // Live bars come in by another message than the history, so clamping is checked there too: the
    // high of 201 must end at 105 or below.
    c.MutableBars(kChartClassMinute).push_back(MinuteBar(10, 700, 200.0));
    Live(v, c);
    EXPECT_LE(v->PriceBars.back().GetHigh(), 105.0);
    EXPECT_LE(v->PriceBars.back().GetClose(), 105.0);
}

TEST_F(ChartViewTest, CorrectionsApplyOnlyToTheirSeriesKey) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    CChartViewDoc* doc = v->GetChartDoc();
    auto fix = std::make_shared<CChartSingleQuote>(MinuteBar(10, 603, 103.0));
    fix->SetHigh(150.0);
    // The key names the series: the symbol, the period code 5 and a further number. The correction
    // replaces the 10:03 bar, whose high would otherwise be 104.
    doc->CorrectionsFor("USQQQ_5_1").push_back(fix);
    // Uncorrected, the 10:04 bar has a high of 105. A 160 there would mean that a correction of
    // another series had been applied.
    auto other = std::make_shared<CChartSingleQuote>(MinuteBar(10, 604, 104.0));
    other->SetHigh(160.0);
    doc->CorrectionsFor("USQQQ_61_0").push_back(other);     // the daily series'
    doc->CorrectionsFor("USMSFT_5_1").push_back(other);     // another symbol's
    CChartSymbolCache c("USQQQ", 1, ctx_);
    FillMinutes(c, 10, 10);
    Ready(v, c);
    ASSERT_EQ(v->PriceBars.size(), 10u);
    EXPECT_DOUBLE_EQ(v->PriceBars[3].GetHigh(), 150.0);
    EXPECT_DOUBLE_EQ(v->PriceBars[4].GetHigh(), 105.0);
}

TEST_F(ChartViewTest, TwoIntraDayKeepsTheLastTwoDays) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    v->SelectPeriod(2);
    ASSERT_EQ(v->PeriodCode, 2);
    CChartSymbolCache c("USQQQ", 1, ctx_);
    // Three days of five bars make 15. Keeping the last two days leaves 10, starting on day 10.
    FillMinutes(c, 9, 5);
    FillMinutes(c, 10, 5);
    FillMinutes(c, 11, 5);
    Ready(v, c, 2);
    ASSERT_EQ(v->PriceBars.size(), 10u);
    EXPECT_EQ(v->PriceBars.front().GetDay(), 10);
}

// ---- requests ---------------------------------------------------------------------------------

TEST_F(ChartViewTest, DailySwitchSendsOnlyTheDailyRequest) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    // Clearing the log removes the request made on opening, so the comparison sees nothing but the
    // switch.
    v->subscriptionLog.clear();
    v->SelectPeriod(61);
    // The new series first, so a cache both share is never released in between.
    const std::vector<ChartViewSubscription> expected = {{true, "USQQQ", 1, 61}, {false, "USQQQ", 1, 5}};
    EXPECT_EQ(v->subscriptionLog, expected);
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);
    // The old bars no longer count as loaded; the chart waits for the daily history.
    EXPECT_FALSE(v->IsDataLoaded());
}

TEST_F(ChartViewTest, TheFrameCombosDriveThePeriodAndCustomKeepsTheLength) {
    CChartView2* v = nullptr;
    pf::ComboBox* combo = OpenOnFiveMinutes(v);
    ASSERT_NE(combo, nullptr);
    pf::ComboBox& minutes = *combo;
    CChartFrameBars* bars = ChartFrameBarsOf(v->GetParentFrame());
    EXPECT_EQ(v->BarMinutes, 5);
    EXPECT_EQ(v->GetChartDoc()->barMinutes, 5);
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);

    // "Custom" edits the minute list (the dialog is answered here) and keeps the length.
    ASSERT_GE(minutes.SelectString(-1, "Custom"), 0);
    v->OnBarMinutesSelected();
    EXPECT_EQ(v->BarMinutes, 5);
    // The combo goes back from "Custom" to the length in use, since that entry is a command and
    // not a length.
    EXPECT_EQ(minutes.GetLBText(minutes.GetCurSel()), "5 Mins");

    ASSERT_GE(bars->PeriodCombo().SelectString(-1, "Weekly"), 0);
    v->OnPeriodSelected();
    EXPECT_EQ(v->PeriodCode, 62);
    // Weekly bars have no length in minutes, so the second combo is switched off.
    EXPECT_FALSE(minutes.IsWindowEnabled());
}

// "Custom" taking the current length out of the list: the chart moves to the list's first
// entry, and the combo shows it; a cancelled dialog changes nothing.
TEST_F(ChartViewTest, ACustomListWithoutTheLengthMovesTheChartToItsFirstEntry) {
    // The minute list is global and outlives this test, so it is copied here and put back by the
    // last line.
    const std::vector<int> saved = g_ChartMinuteList;
    // The list must be set before the window opens, as the combo shows its entries. The length of
    // 5 sits at index 1, which the responder selects.
    g_ChartMinuteList = {2, 5, 15};
    CChartView2* v = nullptr;
    pf::ComboBox* combo = OpenOnFiveMinutes(v);
    ASSERT_NE(combo, nullptr);
    pf::ComboBox& minutes = *combo;
    ASSERT_EQ(v->BarMinutes, 5);

    pf::INT_PTR answer = pf::IDCANCEL;
    // The fixture's responder is destroyed first. Assigning directly would build the new one while
    // the old still exists and destroy the old one afterwards.
    responder_.reset();
    // The lambda captures `answer` by reference, so one responder serves both rounds of the loop.
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(r);
        dynamic_cast<pf::ListBox*>(r.dialog->GetDlgItem(IDC_CML_LIST))->SetCurSel(1);  // "5 Mins"
        EXPECT_TRUE(r.dialog->ClickDlgButton(static_cast<int>(IDC_CML_DELETE)));
        r.dialog->ClickDlgButton(static_cast<int>(answer));
        return pf::kModalRunLoop;
    });
    // Cancel has to come first. It leaves 5 at index 1 for the second round, whereas OK takes it
    // out of the list for good.
    for (pf::INT_PTR a : {pf::IDCANCEL, pf::IDOK}) {
        answer = a;
        ASSERT_GE(minutes.SelectString(-1, "Custom"), 0);
        v->OnBarMinutesSelected();
        SCOPED_TRACE(a == pf::IDOK ? "OK" : "cancelled");
        const int want = a == pf::IDOK ? 2 : 5;
        EXPECT_EQ(v->BarMinutes, want);
        EXPECT_EQ(v->GetChartDoc()->barMinutes, want);
        ASSERT_GE(minutes.GetCurSel(), 0);
        EXPECT_EQ(minutes.GetLBText(minutes.GetCurSel()), MinutesComboText(want));
        // The combo holds the lengths plus "Custom": 3 + 1 = 4 after the cancel and 2 + 1 = 3
        // after the deletion.
        EXPECT_EQ(minutes.GetCount(), a == pf::IDOK ? 3 : 4);
        EXPECT_EQ(v->LiveSubscriptionCount(), 1);
    }
    g_ChartMinuteList = saved;
}

TEST_F(ChartViewTest, VwapHistoryOnlyForPeriodsOneToFive) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    {
        // The panes are guarded by this lock. The inner block releases it before SelectPeriod
        // runs.
        std::scoped_lock g(v->PaneLock);
        ASSERT_NE(v->Panes[0]->AddOverlay(CChartPara(57)), nullptr);
    }
    const std::string vwapKey = CChartView2::MakeVwapKey("USQQQ", 1);
    EXPECT_EQ(vwapKey, "___sUSQQQ_1_3");
    struct Case {
        int period;
        bool vwap;
    } cases[] = {{1, true}, {61, false}, {3, true}, {30, false}, {5, true}, {64, false}};
    // The periods alternate, so the extra requests have to be dropped and made again several
    // times, not just once.
    for (const Case& k : cases) {
        v->SelectPeriod(k.period);
        EXPECT_EQ(Holds(v, vwapKey, 1), k.vwap) << k.period;
        // The VWAP key does not come alone: the plain symbol at period 100 is requested and
        // dropped with it.
        EXPECT_EQ(Holds(v, "USQQQ", 100), k.vwap) << k.period;
        EXPECT_TRUE(Holds(v, "USQQQ", k.period)) << k.period;
    }
}

TEST_F(ChartViewTest, SetSymbolNeedsThreeCharactersAndMovesTheSubscription) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    v->subscriptionLog.clear();
    // Three ways to be refused: two characters, a null pointer and a comma. Each returns 0 and
    // must leave symbol and subscriptions untouched.
    EXPECT_EQ(v->SetSymbol("AB", 0), 0);
    EXPECT_EQ(v->SetSymbol(nullptr, 0), 0);
    EXPECT_EQ(v->SetSymbol("US,X", 0), 0);  // would break a frame
    EXPECT_TRUE(v->subscriptionLog.empty());
    EXPECT_EQ(v->Symbol, "USQQQ");

    EXPECT_EQ(v->SetSymbol("USMSFT", 1), 1);
    EXPECT_EQ(v->Symbol, "USMSFT");
    // The second argument is not the kind itself: passing 1 yields kind 3.
    EXPECT_EQ(v->SymbolKind, 3);
    // Here the old request ends before the new one starts, the reverse of a period switch. The two
    // symbols have no cache in common that could be released in between.
    const std::vector<ChartViewSubscription> expected = {{false, "USQQQ", 1, 5}, {true, "USMSFT", 3, 5}};
    EXPECT_EQ(v->subscriptionLog, expected);
    EXPECT_EQ(v->linkBroadcastPending, 1);
}

// ---- refused symbols --------------------------------------------------------------------------

TEST_F(ChartViewTest, UnknownSymbolOneBoxAndTheBaseCaption) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    CChartSymbolCache c("USQQQ", 1, ctx_);
    CChartSymbolCache other("USIBM", 1, ctx_);
    v->SendMessage(WM_CHART_NO_SUCH_SYMBOL, 5, reinterpret_cast<pf::LPARAM>(&other));  // not this chart's
    v->SendMessage(WM_CHART_NO_SUCH_SYMBOL, 5, reinterpret_cast<pf::LPARAM>(&c));
    // A second refusal for the same symbol, now from period 100, must not bring up a second box.
    v->SendMessage(WM_CHART_NO_SUCH_SYMBOL, 100, reinterpret_cast<pf::LPARAM>(&c));
    // The message drops the leading "US" of the key.
    EXPECT_EQ(CountBoxes("'QQQ' シンボルが見つかりません."), 1);
    // The total covers the other symbol as well: its refusal must show nothing at all.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(v->GetChartDoc()->GetTitle(), "Chart1");
    EXPECT_FALSE(v->IsDataLoaded());
    EXPECT_EQ(v->activeBarCount, 0);
}

// The chart server does not know the new symbol: the title loses the old symbol's name, at
// once and at every later paint.
TEST_F(ChartViewTest, UnknownSymbolAfterAKnownOneKeepsNoneOfItsName) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    CChartSymbolCache msft("USMSFT", 1, ctx_);
    // The name comes from the cache, so it has to be set before the history message hands the
    // cache to the view.
    msft.SetName("SIM USMSFT");
    FillMinutes(msft, 10, 20);
    Ready(v, msft);
    ASSERT_TRUE(v->IsDataLoaded());
    v->UpdateTitle();
    ASSERT_NE(v->GetChartDoc()->GetTitle().find("SIM USMSFT(MSFT-"), std::string::npos) << v->GetChartDoc()->GetTitle();

    ASSERT_EQ(v->SetSymbol("USZZTOP", 0), 1);
    // UpdateTitle stands for what a later paint does; it rebuilds the title from the current
    // symbol.
    v->UpdateTitle();   // before any answer: the new symbol, no name
    EXPECT_EQ(v->GetChartDoc()->GetTitle().find("SIM USMSFT"), std::string::npos) << v->GetChartDoc()->GetTitle();
    EXPECT_NE(v->GetChartDoc()->GetTitle().find("ZZTOP"), std::string::npos) << v->GetChartDoc()->GetTitle();
    CChartSymbolCache unknown("USZZTOP", 1, ctx_);
    v->SendMessage(WM_CHART_NO_SUCH_SYMBOL, 5, reinterpret_cast<pf::LPARAM>(&unknown));
    EXPECT_EQ(CountBoxes("'ZZTOP' シンボルが見つかりません."), 1);
    // Once more after the refusal, because the old name could return when the title is rebuilt.
    v->UpdateTitle();
    EXPECT_EQ(v->GetChartDoc()->GetTitle().find("SIM USMSFT"), std::string::npos) << v->GetChartDoc()->GetTitle();
}

TEST_F(ChartViewTest, RefusedSymbolShowsStringThreeSeventeenAndUnsubscribes) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    CChartSymbolCache c("USMSFT", 1, ctx_);
    v->SendMessage(WM_CHART_NOT_PERMITTED, 5, reinterpret_cast<pf::LPARAM>(&c));
    EXPECT_EQ(CountBoxes("このシンボルのデータは許可されていません 'MSFT'"), 1);
    // A refusal for lack of permission also ends the subscription; the box alone would not show
    // that.
    EXPECT_FALSE(Holds(v, "USMSFT", 5));
    EXPECT_EQ(v->GetChartDoc()->GetTitle(), "Chart1");
}

// ---- closing ----------------------------------------------------------------------------------

TEST_F(ChartViewTest, NothingSubscribedAfterClosing) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USCLOSE", 0), 1);
    // This cache belongs to the real data service and is not filled by hand. No other test in this
    // file uses the symbol, so the one subscriber is this chart.
    auto cache = g_ChartDataService.FindCache("USCLOSE");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->SubscriberCount(CChartSymbolCache::kListMinute), 1);
    // After this call `v` must not be used; what follows reads only the registry and the cache.
    v->GetParentFrame()->DestroyWindow();
    PumpUntil([] { return Reg().OpenCount() == 0; });
    EXPECT_EQ(Reg().OpenCount(), 0);
    EXPECT_EQ(cache->SubscriberCount(CChartSymbolCache::kListMinute), 0);
}

}  // namespace
