// The chart window's drawings, marks, pivots, spread and comparison against the simulated chart
// server, headless: the program's chart data service with its worker, the simulator answering
// what the service queues, chart windows opened through their templates and driven by their
// messages and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartCompareView.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/base/File.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ids/ChartDialogs.h"
#include "res/ids/ChartTickDialogs.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/ChartServer.h"
#include "tests/charts/ChartSimFixture.h"

namespace {

using namespace chart_sim;

class ChartStudiesSimTest : public ChartSimTest {
protected:
    ChartStudiesSimTest() : ChartSimTest(31879, "ChartStudiesSimTest", true) {}

    static CChartCompareView* CompareInSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::ChartCompareView);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CChartCompareView*>(reg.WindowAtLocked(slot));
    }

    // `symbol` set on `v` and its history in (daily bars when `daily`).
    bool ShowSymbol(CChartView2* v, const std::string& symbol) {
        v->SetSymbol(symbol.c_str(), 0);
        return ServeUntil([&] { return v->Symbol == symbol && v->IsDataLoaded() && !g_ChartDataService.RequestOutstanding(); });
    }
    // A new chart window showing `symbol`'s daily bars.
    CChartView2* OpenDaily(const std::string& symbol) {
        if (OpenNewWindow(CChartView2::kKindName) != 1) return nullptr;
        CChartView2* v = InSlot(0);
        if (v == nullptr) return nullptr;
        v->SelectPeriod(61);
        if (!ShowSymbol(v, symbol) ||
            !ServeUntil([v] { return v->PeriodCode == 61 && v->IsDataLoaded() && !g_ChartDataService.RequestOutstanding(); })) {
            ADD_FAILURE() << "no daily history of " << symbol << " (" << v->Symbol << ", period " << v->PeriodCode << ")";
            return nullptr;
        }
        return v;
    }

    static size_t DrawingCount(CChartView2* v) {
        const ChartDrawingList* list = FindDrawings(*v, *v->GetChartDoc());
        return list != nullptr ? list->size() : 0;
    }

    // A left-button drag as the window receives it: press, moves in steps, release.
    void Drag(CChartView2* v, pf::POINT from, pf::POINT to) {
        inj_.MouseDown(v, from);
        for (int i = 1; i <= 4; ++i)
            inj_.MouseMove(v, pf::POINT{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        inj_.MouseUp(v, to);
    }

    // The price pane's middle band, where a line is drawn.
    static pf::POINT InPricePane(CChartView2* v, int dx, int dy) {
        pf::CsGuard g(v->PaneLock);
        const CChartPane& p = *v->Panes[0];
        return pf::POINT{(v->PlotLeft + v->PlotRight) / 2 + dx, (p.Top + p.Bottom) / 2 + dy};
    }

    pf::InputInjector inj_;
};

// A trend line drawn with the tool on the candle symbol stays with that symbol: another symbol
// shows none, the first shows it again; a copy of the document (as a layout keeps it) opened
// as a new window brings the line back with its prices.
TEST_F(ChartStudiesSimTest, ADrawnLineSurvivesASymbolSwitchAndAReopenedChartFile) {
    CChartView2* v = OpenDaily(kSimCandleDemoSymbol);
    ASSERT_NE(v, nullptr);
    // As on screen: painted, focused, then the tool from its command.
    v->Invalidate(false);
    v->UpdateWindow();
    v->SetFocus();
    v->SendMessage(pf::WM_COMMAND, kDrawingToolCommands[kDrawToolSegment], 0);
    ASSERT_EQ(v->DrawTool, kDrawToolSegment);
    Drag(v, InPricePane(v, -120, 30), InPricePane(v, 80, -40));
    ASSERT_EQ(DrawingCount(v), 1u) << "the drag added no line";
    const CChartDrawObjInfo drawn = *FindDrawings(*v, *v->GetChartDoc())->front();

    ASSERT_TRUE(ShowSymbol(v, "USIBM"));
    EXPECT_EQ(DrawingCount(v), 0u) << "USIBM shows the candle symbol's line";
    ASSERT_TRUE(ShowSymbol(v, kSimCandleDemoSymbol));
    ASSERT_EQ(DrawingCount(v), 1u) << "the line did not come back with its symbol";
    const CChartDrawObjInfo back = *FindDrawings(*v, *v->GetChartDoc())->front();
    EXPECT_EQ(back.barIndex1, drawn.barIndex1);
    EXPECT_EQ(back.barIndex2, drawn.barIndex2);
    EXPECT_DOUBLE_EQ(back.price1, drawn.price1);

    // As a layout saves it: the document in memory copied to a file.
    const std::string path = (dir_ / "data" / "Chart9.cha").string();
    {
        const std::vector<uint8_t> bytes = v->GetChartDoc()->StoreToBytes();
        ASSERT_TRUE(pf::WriteFileAtomic(path, bytes));
    }
    pf::GetDocManager()->CloseAllDocuments(true);
    ASSERT_TRUE(PumpUntil([] { return InSlot(0) == nullptr; }));
    ASSERT_EQ(OpenWindowFile(CChartView2::kKindName, path), 1);
    CChartView2* r = InSlot(0);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ServeUntil([r] { return r->IsDataLoaded(); }));
    EXPECT_EQ(r->Symbol, kSimCandleDemoSymbol);
    ASSERT_EQ(DrawingCount(r), 1u) << "the reopened chart lost the line";
    const CChartDrawObjInfo reopened = *FindDrawings(*r, *r->GetChartDoc())->front();
    EXPECT_EQ(reopened.barIndex1, drawn.barIndex1);
    EXPECT_DOUBLE_EQ(reopened.price1, drawn.price1);
    // And the chart layer draws it.
    pf::RecordingDC dc(r->clientRect.right > 0 ? r->clientRect.right : 1000, r->clientRect.bottom > 0 ? r->clientRect.bottom : 800);
    r->PaintPanes(dc);
    EXPECT_FALSE(r->hitSegments.empty()) << "the reopened line is not drawn";
}

// The candle symbol's daily bars, as the chart shows them, carry the simulator's marks at
// their dates: a bearish key reversal, a shooting star, a bullish engulfing pair.
TEST_F(ChartStudiesSimTest, TheCandleSymbolsMarksFallOnTheirDates) {
    CChartView2* v = OpenDaily(kSimCandleDemoSymbol);
    ASSERT_NE(v, nullptr);
    const auto daily = sim_.DailyBars(kSimCandleDemoSymbol, now_);
    ASSERT_GT(daily.size(), 80u);
    auto dateBack = [&](int k) { return DateOf(daily[daily.size() - 1 - static_cast<size_t>(k)]); };
    const auto bars = BarsOf(v);
    auto indexOf = [&](int date) {
        for (size_t i = 0; i < bars.size(); ++i)
            if (DateOf(bars[i]) == date) return static_cast<int>(i);
        return -1;
    };
    std::vector<CCandlePattern> patterns;
    ASSERT_EQ(ScanCandlePatterns(bars, static_cast<int>(bars.size()), patterns), 1);
    std::vector<CCandleFlags> flags;
    ScanReversalSignals(bars, flags);
    const int star = indexOf(dateBack(kSimShootingStarBack));
    const int engulfing = indexOf(dateBack(kSimEngulfingBack));
    const int reversal = indexOf(dateBack(kSimCandleReversalBack));
    ASSERT_GE(star, 0);
    ASSERT_GE(engulfing, 0);
    ASSERT_GE(reversal, 0);
    EXPECT_EQ(patterns[static_cast<size_t>(star)].GetText(), "Bearish,Reversal,Shooting Star,1, (R)");
    EXPECT_EQ(patterns[static_cast<size_t>(engulfing)].GetText(), "Bullish,Reverdal,Engulfing,2, (R)");
    EXPECT_TRUE(flags[static_cast<size_t>(reversal)].GetKRSell());
    // No other bar of the shaped stretch is a shooting star.
    for (int k = 1; k < 90; ++k) {
        const int i = indexOf(dateBack(k));
        if (i < 0 || i == star) continue;
        EXPECT_EQ(patterns[static_cast<size_t>(i)].GetText().find("Shooting Star"), std::string::npos) << "bar " << k << " back";
    }
}

// The pivots the chart's price pane draws are those of the prior-day message: the classic
// levels of the simulator's previous trading day.
TEST_F(ChartStudiesSimTest, PivotsMatchThePriorDayMessage) {
    CChartView2* v = OpenDaily(kSimCandleDemoSymbol);
    ASSERT_NE(v, nullptr);
    const SimChartBar prior = sim_.PriorDay(kSimCandleDemoSymbol, now_);
    const double p = (prior.high + prior.low + prior.close) / 3;
    const double want[5] = {2 * p - prior.low, p + (prior.high - prior.low), p, 2 * p - prior.high,
                            p - (prior.high - prior.low)};
    double levels[5] = {};
    ASSERT_TRUE(ServeUntil([&] { return g_ChartDataService.GetPivotLevels(v->Symbol.c_str(), levels, 0) == 1; }))
        << "the prior-day message never reached the symbol's cache";
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(levels[i], want[i], 1e-6) << "level " << i;

    // The levels drawn are the user's choice (none by default): all five.
    v->OverlayDefaults[51].SetInt(1, 0x1f);
    v->AddOverlay(CChartPara(51));
    pf::RecordingDC dc(v->clientRect.right > 0 ? v->clientRect.right : 1000, v->clientRect.bottom > 0 ? v->clientRect.bottom : 800);
    v->PaintPanes(dc);
    char pivot[32];
    std::snprintf(pivot, sizeof pivot, "(P)%.2f", p);
    const pf::DisplayList drawn = pf::Flatten(dc.List());
    const auto labels = pf::FindText(drawn, pivot);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const pf::TextCmd* t) { return t->text == pivot; }))
        << "the price pane does not label the pivot " << pivot;
}

// "チャート比較" from a loaded chart: the dialog answered with a second ticker opens the compare
// chart with both symbols, and both histories arrive.
TEST_F(ChartStudiesSimTest, ComparisonOpensACompareChartOfBothSymbols) {
    CChartView2* v = OpenDaily("USMSFT");
    ASSERT_NE(v, nullptr);
    // The old responder restores its predecessor when it goes: it goes first.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::Dialog || r.dialog == nullptr) return pf::ModalDefaultResult(r);
        if (pf::Wnd* edit = r.dialog->GetDlgItem(IDC_CDA_TICKER2)) edit->SetWindowText("ibm");
        r.dialog->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    });
    v->OnComparisonChart();
    CChartCompareView* c = CompareInSlot(0);
    ASSERT_NE(c, nullptr) << "no compare chart opened";
    const auto symbols = c->Data().Symbols();
    ASSERT_GE(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].key, "USMSFT");
    EXPECT_EQ(symbols[1].key, "USIBM");
    EXPECT_TRUE(ServeUntil([c] {
        const auto& s = c->Data().series;
        return s.size() >= 2 && s[0].loaded && s[1].loaded;
    })) << "the compare chart did not load both symbols";
    EXPECT_EQ(c->Data().mode, 2);
}

// The spread command on a loaded chart: MSFT less IBM in 5-minute bars; the spread chart's
// bars are the simulator's composite series of the two.
TEST_F(ChartStudiesSimTest, ASpreadChartsBarsAreTheSimulatorsComposite) {
    CChartView2* v = OpenDaily("USMSFT");
    ASSERT_NE(v, nullptr);
    v->SelectPeriod(5);
    v->SelectBarMinutes(5);
    ASSERT_TRUE(ServeUntil([v] { return v->IsDataLoaded() && v->BarMinutes == 5 && !g_ChartDataService.RequestOutstanding(); }));
    // The old responder restores its predecessor when it goes: it goes first.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::Dialog || r.dialog == nullptr) return pf::ModalDefaultResult(r);
        if (pf::Wnd* edit = r.dialog->GetDlgItem(IDC_CSP_TICKER_B)) edit->SetWindowText("IBM");
        r.dialog->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    });
    requests_.clear();
    v->OnSpreadChart();
    CChartView2* s = InSlot(1);
    ASSERT_NE(s, nullptr) << "no spread chart opened";
    ASSERT_TRUE(s->IsSpreadChart());
    ASSERT_TRUE(ServeUntil([s] { return s->IsDataLoaded(); })) << "the spread's history never arrived";
    const auto composite = std::find_if(requests_.begin(), requests_.end(), [](const SimChartRequest& r) { return r.code == 'F'; });
    ASSERT_NE(composite, requests_.end()) << "no composite request reached the chart server";
    // The simulator's reply decoded as the wire carries it: one bar per frame, end marker last.
    std::vector<std::string> frames = sim_.Answer(*composite, now_);
    ASSERT_GT(frames.size(), 1u);
    const auto bars = BarsOf(s);
    ASSERT_FALSE(bars.empty());
    // Each spread bar's close is multiplier A x A - multiplier B x B of the simulator's minute
    // closes at the bar's last minute.
    const auto a = sim_.MinuteBars("USMSFT", now_);
    const auto b = sim_.MinuteBars("USIBM", now_);
    size_t checked = 0;
    for (const CChartSingleQuote& bar : bars) {
        const int date = DateOf(bar);
        const int end = bar.GetHour() * 60 + bar.GetMinute() + 4;
        double ca = 0, cb = 0;
        bool fa = false, fb = false;
        for (const SimChartBar& m : a)
            if (DateOf(m) == date && m.hour * 60 + m.minute <= end && m.hour * 60 + m.minute >= end - 4) ca = m.close, fa = true;
        for (const SimChartBar& m : b)
            if (DateOf(m) == date && m.hour * 60 + m.minute <= end && m.hour * 60 + m.minute >= end - 4) cb = m.close, fb = true;
        if (!fa || !fb) continue;
        ++checked;
        const double either = std::max(std::fabs(s->Multiplier2 * ca - s->Multiplier1 * cb),
                                       std::fabs(s->Multiplier1 * cb - s->Multiplier2 * ca));
        EXPECT_NEAR(std::fabs(bar.GetClose()), either, 0.011) << bar.GetTimeText();
    }
    EXPECT_GT(checked, 50u);
}

}  // namespace
