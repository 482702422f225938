// The chart window's commands on studies and settings, headless: panes and overlays added and
// removed (with the document written at once), the indicator dialog, the Parameter and Chart
// Default sheets and the study and error-tick dialogs driven through the view's commands
// under a modal responder, always on top, and what reloads the series and what only redraws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartParaPages.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DC.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ResourceIds.h"
#include "res/ids/ChartDialogs.h"
#include "res/ids/ChartPages.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

class ChartViewCommandsTest : public test_support::DataWindowTest {
protected:
    ChartViewCommandsTest() : DataWindowTest(31874, "ChartViewCommandsTest") {}
    void RegisterKinds() override { RegisterChartKinds(); }

    CChartView2* Open() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Chart);
        const int slot = reg.OpenCount();
        EXPECT_EQ(OpenNewWindow(CChartView2::kKindName), 1);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CChartView2*>(reg.WindowAtLocked(slot));
    }
    // `n` one-minute bars from 10:00 of 2026-03-02, closes rising and falling in turn.
    CChartView2* OpenLoaded(int n = 40) {
        CChartView2* v = Open();
        for (int k = 0; k < n; ++k) {
            const double c = 100.0 + (k % 7) * 1.5 + k * 0.25;
            CChartSingleQuote b(c - 0.5, c, c + 1.0, c - 1.0, 100);
            b.SetDate(2026, 3, 2);
            b.SetTime(10 + k / 60, k % 60);
            cache_.MutableBars(kChartClassMinute).push_back(b);
        }
        v->SendMessage(WM_CHART_DATA_READY, 5, reinterpret_cast<pf::LPARAM>(&cache_));
        EXPECT_EQ(v->IsValid, 1);
        return v;
    }
    static void Command(CChartView2* v, uint32_t id) {
        v->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(id), 0), 0);
    }
    static pf::CmdUI Update(CChartView2* v, uint32_t id) {
        pf::CmdUI ui(id);
        ui.DoUpdate(v);
        return ui;
    }
    // The document as its file holds it now.
    static ChartViewDocData OnDisk(CChartView2* v) {
        CChartViewDoc d;
        std::ifstream in(v->GetChartDoc()->GetPathName(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(d.LoadFromBytes(bytes));
        return static_cast<const ChartViewDocData&>(d);
    }
    // A chart layer to see whether RedrawChart (which drops it) ran.
    static void Paint(CChartView2* v) { v->chartLayer = pf::Bitmap(4, 4); }
    // Answers the next sheet or dialog with `drive` (it returns the closing button); colour
    // dialogs take `nextColor_`.
    void Respond(std::function<int(pf::Dialog&)> drive) {
        responder_.reset();   // restores the one it replaced: first, or it would undo the new one
        responder_ = std::make_unique<pf::ScopedModalResponder>([this, drive](pf::ModalRequest& r) -> pf::INT_PTR {
            ++modalCount_;
            if (r.kind == pf::ModalKind::Color) {
                r.color->color = nextColor_;
                return pf::IDOK;
            }
            if (r.kind == pf::ModalKind::PropertySheet) {
                auto& sheet = dynamic_cast<pf::PropertySheet&>(*r.dialog);
                caption_ = sheet.GetWindowText();
                const int button = drive(sheet);
                if (!sheet.IsEnded()) sheet.PressButton(button);
                return pf::kModalRunLoop;
            }
            if (r.kind == pf::ModalKind::Dialog) {
                const int button = drive(*r.dialog);
                // A button the dialog lacks must not leave it running for ever.
                if (!r.dialog->ClickDlgButton(button)) {
                    ADD_FAILURE() << "no button " << button;
                    r.dialog->EndDialog(pf::IDCANCEL);
                }
                return pf::kModalRunLoop;
            }
            return pf::ModalDefaultResult(r);
        });
    }
    static pf::Dialog& Page(pf::Dialog& d, int index) {
        auto& sheet = dynamic_cast<pf::PropertySheet&>(d);
        EXPECT_TRUE(sheet.SetActivePage(index));
        return *sheet.GetActivePage();
    }

    std::shared_ptr<CChartCacheContext> ctx_ = std::make_shared<CChartCacheContext>();
    CChartSymbolCache cache_{"USQQQ", 1, ctx_};
    pf::COLORREF nextColor_ = 0x123456;
    int modalCount_ = 0;
    std::string caption_;
};

// ---- panes and overlays -------------------------------------------------------------------------

TEST_F(ChartViewCommandsTest, PanesAndOverlaysKeepTheirRulesAndReachTheFileAtOnce) {
    CChartView2* v = OpenLoaded();
    const size_t subscriptions = v->subscriptionLog.size();

    v->AddStudyPane(CChartPara(19));
    ASSERT_EQ(v->Panes.size(), 2u);
    EXPECT_EQ(v->Panes[1]->Kind, 19);
    auto* macd = dynamic_cast<CStudyPane*>(v->Panes[1].get());
    ASSERT_NE(macd, nullptr);
    EXPECT_FALSE(macd->Series[0].empty());   // computed at once: the data is loaded
    ASSERT_EQ(OnDisk(v).settings.studies.size(), 1u);

    // The price pane and indices past the last cannot be removed.
    for (int index : {0, -1, 2, 99}) {
        v->RemovePane(index);
        EXPECT_EQ(v->Panes.size(), 2u) << index;
    }

    // An overlay of a kind that is shown: nothing changes but the chart redraws.
    v->AddOverlay(CChartPara(52));
    ASSERT_NE(v->Panes[0]->FindOverlay(52), nullptr);
    Paint(v);
    v->AddOverlay(CChartPara(52));
    EXPECT_EQ(v->Panes[0]->Overlays.size(), 1u);
    EXPECT_TRUE(v->chartLayer.IsNull());
    EXPECT_EQ(OnDisk(v).settings.mainStudy.GetOverlays().size(), 1u);

    // VWAP subscribes its composite and the live quotes; removing it lets both go.
    v->AddOverlay(CChartPara(57));
    EXPECT_EQ(v->LiveSubscriptionCount(), 3);
    v->RemoveOverlay(57);
    v->RemoveOverlay(52);
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);
    EXPECT_TRUE(v->Panes[0]->Overlays.empty());
    EXPECT_TRUE(OnDisk(v).settings.mainStudy.GetOverlays().empty());

    v->RemovePane(1);
    EXPECT_EQ(v->Panes.size(), 1u);
    EXPECT_TRUE(OnDisk(v).settings.studies.empty());
    // Studies came and went without asking for the series again.
    for (size_t i = subscriptions; i < v->subscriptionLog.size(); ++i)
        EXPECT_FALSE(v->subscriptionLog[i].key == "USQQQ" && v->subscriptionLog[i].period == 5) << i;
}

TEST_F(ChartViewCommandsTest, StudyContextCommandsActOnlyOnAStudyThatIsStillThere) {
    CChartView2* v = OpenLoaded();
    v->AddStudyPane(CChartPara(19));
    v->AddStudyPane(CChartPara(5));
    CChartPane* tab = v->Panes[1]->AddTabStudy(CChartPara(8));
    ASSERT_NE(tab, nullptr);
    struct Case {
        int source;
        CChartPane* study;
        size_t panes, tabs;
    } missing[] = {{-1, v->Panes[1].get(), 3, 1}, {7, v->Panes[1].get(), 3, 1}, {1, nullptr, 3, 1},
                   {2, v->Panes[1].get(), 3, 1}};
    for (const Case& c : missing) {
        v->DragSourcePane = c.source;
        v->DragStudy = c.study;
        Command(v, IDM_CV_STUDY_CLOSE);
        Command(v, IDM_CV_STUDY_PARAMETERS);
        EXPECT_EQ(v->Panes.size(), c.panes) << c.source;
        EXPECT_EQ(v->Panes[1]->Tabs.size(), c.tabs) << c.source;
    }
    EXPECT_EQ(modalCount_, 0);

    // A tab study closes alone; its pane stays.
    v->DragSourcePane = 1;
    v->DragStudy = tab;
    Command(v, IDM_CV_STUDY_CLOSE);
    EXPECT_EQ(v->Panes.size(), 3u);
    EXPECT_TRUE(v->Panes[1]->Tabs.empty());
    EXPECT_EQ(v->DragStudy, nullptr);

    // The parameters of the RSI pane: OK recomputes it with the new period and saves it.
    auto* rsi = dynamic_cast<CStudyPane*>(v->Panes[2].get());
    ASSERT_NE(rsi, nullptr);
    v->DragSourcePane = 2;
    v->DragStudy = rsi;
    Respond([](pf::Dialog& d) {
        d.SetDlgItemText(static_cast<int>(IDC_CIP_ROW1_EDIT), "3");
        return pf::IDOK;
    });
    Command(v, IDM_CV_STUDY_PARAMETERS);
    EXPECT_EQ(modalCount_, 1);
    EXPECT_EQ(rsi->Para.GetIntParam(0), 3);
    EXPECT_EQ(rsi->FirstValid[0], 4);   // 15 at the default 14
    ASSERT_EQ(OnDisk(v).settings.studies.size(), 2u);
    EXPECT_EQ(OnDisk(v).settings.studies[1]->GetIntParam(0), 3);

    // The pane itself: the pane closes.
    v->DragSourcePane = 2;
    v->DragStudy = rsi;
    Command(v, IDM_CV_STUDY_CLOSE);
    EXPECT_EQ(v->Panes.size(), 2u);
    EXPECT_EQ(OnDisk(v).settings.studies.size(), 1u);
}

TEST_F(ChartViewCommandsTest, ClosingAPriceOverlayOrLeavingForPointAndFigureReleasesItsSeries) {
    // The comparison series (56) and VWAP (57) hold registrations of their own.
    const auto holds = [](const CChartView2* v, const std::string& key, int period) {
        for (const ChartViewSubscription& s : v->LiveSubscriptions())
            if (s.key == key && s.period == period) return true;
        return false;
    };
    CChartView2* v = OpenLoaded();
    const int before = v->LiveSubscriptionCount();
    const auto add = [&](int kind) {
        if (kind == 56) v->ApplyCompareSettings(true, "USIBM", 1, 1.0, 0xFF);
        else v->AddOverlay(CChartPara(57));
    };
    for (int kind : {56, 57}) {
        SCOPED_TRACE(kind);
        add(kind);
        ASSERT_GT(v->LiveSubscriptionCount(), before);
        EXPECT_EQ(holds(v, "USIBM", 5), kind == 56);
        v->DragSourcePane = 0;
        v->DragStudy = v->Panes[0]->FindOverlay(kind);
        ASSERT_NE(v->DragStudy, nullptr);
        Command(v, IDM_CV_STUDY_CLOSE);
        EXPECT_EQ(v->Panes[0]->FindOverlay(kind), nullptr);
        EXPECT_EQ(v->DragStudy, nullptr);
        EXPECT_EQ(v->LiveSubscriptionCount(), before);
        EXPECT_FALSE(holds(v, "USIBM", 5));
        EXPECT_TRUE(v->VwapKey.empty());
        EXPECT_TRUE(v->CompareBars.empty());
        EXPECT_TRUE(OnDisk(v).settings.mainStudy.GetOverlays().empty());
    }

    // Point and figure keeps no overlays: their series go with them.
    add(56);
    add(57);
    v->DragSourcePane = 0;
    v->DragStudy = v->Panes[0]->FindOverlay(56);
    v->SetChartType(4);
    EXPECT_EQ(v->ChartStyle, 4);
    EXPECT_EQ(v->LiveSubscriptionCount(), before);
    EXPECT_FALSE(holds(v, "USIBM", 5));
    EXPECT_EQ(v->DragStudy, nullptr);
}

// ---- the indicator dialog and the chart style ---------------------------------------------------

TEST_F(ChartViewCommandsTest, IndicatorDialogAddsOverlaysAndSwitchesToPointAndFigureAndBack) {
    CChartView2* v = Open();
    EXPECT_FALSE(Update(v, IDM_CV_INDICATORS).enabled);   // only while data is loaded
    Command(v, IDM_CV_INDICATORS);
    EXPECT_EQ(modalCount_, 0);
    v = OpenLoaded();   // a second window, loaded
    EXPECT_TRUE(Update(v, IDM_CV_INDICATORS).enabled);
    v->AddStudyPane(CChartPara(19));

    Respond([](pf::Dialog& d) {
        d.ClickDlgButton(IDC_COV_SMA);
        return pf::IDOK;   // "閉じる"
    });
    Command(v, IDM_CV_INDICATORS);
    EXPECT_NE(v->Panes[0]->FindOverlay(52), nullptr);

    Respond([](pf::Dialog& d) {
        d.ClickDlgButton(IDC_COV_STYLE_PF);
        return pf::IDOK;
    });
    Command(v, IDM_CV_INDICATORS);
    EXPECT_EQ(v->ChartStyle, 4);
    EXPECT_EQ(v->Panes.size(), 1u);
    EXPECT_TRUE(v->Panes[0]->Overlays.empty());
    EXPECT_FALSE(v->Columns.empty());
    EXPECT_EQ(v->activeBarCount, static_cast<int>(v->Columns.size()));
    EXPECT_EQ(v->BarSpacing, 10);
    {
        const ChartViewDocData d = OnDisk(v);
        EXPECT_EQ(d.settings.chartStyle, 4);
        EXPECT_TRUE(d.settings.studies.empty());
        EXPECT_TRUE(d.settings.mainStudy.GetOverlays().empty());
    }
    // The error-tick command is not for columns.
    v->rightClickBar = 0;
    EXPECT_FALSE(Update(v, IDM_CV_FIX_ERROR_TICK).enabled);

    // Back to bars: the studies stay gone; between bar styles only the style changes.
    v->SetChartType(1);
    EXPECT_EQ(v->ChartStyle, 1);
    EXPECT_EQ(v->Panes.size(), 1u);
    EXPECT_EQ(v->activeBarCount, 40);
    EXPECT_EQ(v->BarSpacing, 7);
    v->AddStudyPane(CChartPara(19));
    v->SetChartType(3);
    EXPECT_EQ(v->Panes.size(), 2u);
    EXPECT_EQ(OnDisk(v).settings.chartStyle, 3);
}

// ---- the Parameter sheet ------------------------------------------------------------------------

TEST_F(ChartViewCommandsTest, ParameterSheetRecomputesWithoutReloadUnlessThePriceScaleChanges) {
    CChartView2* v = OpenLoaded();
    v->AddOverlay(CChartPara(52));
    auto* sma = dynamic_cast<CStudyPane*>(v->Panes[0]->FindOverlay(52));
    ASSERT_NE(sma, nullptr);
    const int oldPeriod = v->OverlayDefaults[52].GetInt(0);
    const int oldFirst = sma->FirstValid[0];
    const size_t subscriptions = v->subscriptionLog.size();

    // Cancel changes nothing.
    Respond([](pf::Dialog& d) {
        Page(d, 1).SetDlgItemText(static_cast<int>(CChartParaPageESma::SmaRows()[0].edit), "3");
        return pf::PSBTN_CANCEL;
    });
    Command(v, IDM_CV_PARAMETERS);
    EXPECT_EQ(caption_, "Parameter");
    EXPECT_EQ(v->OverlayDefaults[52].GetInt(0), oldPeriod);

    // Only a new SMA period: recomputed, the data kept, nothing asked of the service.
    ASSERT_NE(oldPeriod, 3);
    Respond([](pf::Dialog& d) {
        Page(d, 1).SetDlgItemText(static_cast<int>(CChartParaPageESma::SmaRows()[0].edit), "3");
        return pf::PSBTN_OK;
    });
    Command(v, IDM_CV_PARAMETERS);
    EXPECT_EQ(v->OverlayDefaults[52].GetInt(0), 3);
    EXPECT_NE(sma->FirstValid[0], oldFirst);
    EXPECT_EQ(sma->FirstValid[0], 3);
    EXPECT_EQ(v->IsValid, 1);
    EXPECT_EQ(v->subscriptionLog.size(), subscriptions);
    EXPECT_EQ(OnDisk(v).settings.studyDefaults[52].intParam, v->OverlayDefaults[52].ints);

    // A fixed price range: stored, and the series is asked for again.
    Respond([](pf::Dialog& d) {
        pf::Dialog& main = Page(d, 0);
        main.ClickDlgButton(IDC_CPM_LIMIT_SWITCH);
        main.SetDlgItemText(static_cast<int>(IDC_CPM_HIGH_LIMIT), "104");
        main.SetDlgItemText(static_cast<int>(IDC_CPM_LOW_LIMIT), "99");
        return pf::PSBTN_OK;
    });
    Command(v, IDM_CV_PARAMETERS);
    EXPECT_EQ(v->autoPriceRange, 0);
    EXPECT_EQ(v->priceRangeHigh, 104.0);
    EXPECT_EQ(v->priceRangeLow, 99.0);
    EXPECT_EQ(v->IsValid, 0);
    EXPECT_GT(v->subscriptionLog.size(), subscriptions);
    const ChartViewDocData d = OnDisk(v);
    EXPECT_EQ(d.settings.autoPriceRange, 0);
    EXPECT_EQ(d.settings.priceRangeHigh, 104.0);
}

TEST_F(ChartViewCommandsTest, ParameterSheetBoxSizeOfAPointAndFigureChart) {
    CChartView2* v = OpenLoaded();
    v->SetChartType(4);
    Respond([](pf::Dialog& d) {
        pf::Dialog& main = Page(d, 0);
        main.SetDlgItemText(static_cast<int>(IDC_CPM_BOX_SIZE), "0.5");
        main.SetDlgItemText(static_cast<int>(IDC_CPM_REVERSAL), "2");
        return pf::PSBTN_OK;
    });
    const size_t subscriptions = v->subscriptionLog.size();
    Command(v, IDM_CV_PARAMETERS);
    EXPECT_EQ(v->BoxSize, 0.5);
    EXPECT_EQ(v->ReversalAmount, 2);
    EXPECT_EQ(v->pfBoxFixed, 1);
    EXPECT_EQ(v->activeBarCount, static_cast<int>(v->Columns.size()));
    EXPECT_EQ(v->subscriptionLog.size(), subscriptions);
    EXPECT_NE(v->GetChartDoc()->GetTitle().find("BoxSize:0.5000 ReversalAmount:2"), std::string::npos);
    const ChartViewDocData d = OnDisk(v);
    EXPECT_EQ(d.settings.pfBoxSize, 0.5);
    EXPECT_EQ(d.settings.pfReversal, 2);
    EXPECT_EQ(d.settings.pfBoxFixed, 1);
}

// ---- the Chart Default sheet --------------------------------------------------------------------

TEST_F(ChartViewCommandsTest, ChartDefaultColourOnlyRedrawsAndExtendedHoursReloads) {
    CChartView2* v = OpenLoaded();
    const size_t subscriptions = v->subscriptionLog.size();
    Paint(v);
    Respond([](pf::Dialog& d) {
        Page(d, 2).ClickDlgButton(IDC_CDC_BACK);
        return pf::PSBTN_OK;
    });
    Command(v, IDM_CV_DEFAULTS);
    EXPECT_EQ(caption_, "Chart Default");
    EXPECT_EQ(v->BackColor, 0x123456u);
    EXPECT_EQ(v->XorColor(), 0xFFFFFFu - (0x123456u ^ 0xFF0000u));
    EXPECT_TRUE(v->chartLayer.IsNull());
    EXPECT_EQ(v->IsValid, 1);
    EXPECT_EQ(v->subscriptionLog.size(), subscriptions);
    EXPECT_EQ(OnDisk(v).colours[ChartViewDocData::kBackColour], 0x123456u);

    // Extended hours off (the document's default is on): the bars go and the series is
    // delivered again through a second registration and its release.
    ASSERT_EQ(v->extendedHours, 1);
    Respond([](pf::Dialog& d) {
        pf::Dialog& g = Page(d, 0);
        g.ClickDlgButton(IDC_CDG_EXTENDED_HOURS);
        g.ClickDlgButton(IDC_CDG_PRICE_AXIS);
        return pf::PSBTN_OK;
    });
    Command(v, IDM_CV_DEFAULTS);
    EXPECT_EQ(v->extendedHours, 0);
    EXPECT_EQ(v->IsValid, 0);
    EXPECT_TRUE(v->PriceBars.empty());
    ASSERT_EQ(v->subscriptionLog.size(), subscriptions + 2);
    EXPECT_EQ(v->subscriptionLog[subscriptions], (ChartViewSubscription{true, "USQQQ", 1, 5}));
    EXPECT_EQ(v->subscriptionLog[subscriptions + 1], (ChartViewSubscription{false, "USQQQ", 1, 5}));
    EXPECT_EQ(v->LiveSubscriptionCount(), 1);
    EXPECT_EQ(v->LegendBox, 1);
    const ChartViewDocData d = OnDisk(v);
    EXPECT_EQ(d.extendedHours, 0);
    EXPECT_EQ(d.settings.legendBox, 1);

    // Cancel: nothing.
    Respond([](pf::Dialog& d) {
        Page(d, 0).ClickDlgButton(IDC_CDG_EXTENDED_HOURS);
        return pf::PSBTN_CANCEL;
    });
    Command(v, IDM_CV_DEFAULTS);
    EXPECT_EQ(v->extendedHours, 0);
}

TEST_F(ChartViewCommandsTest, FontsReachHostAndDocumentWithTheirSigns) {
    CChartView2* v = Open();
    v->ApplyChartFonts("Tahoma", -15, 700, 1, "Courier New", 9, 400, 0);
    EXPECT_EQ(v->Font1Face, "Tahoma");
    EXPECT_EQ(v->Font1Height, -15);
    EXPECT_EQ(v->Font2Height, 9);
    const ChartViewDocData d = OnDisk(v);
    EXPECT_EQ(d.font1Face, "Tahoma");
    EXPECT_EQ(d.font1Height, -15);
    EXPECT_EQ(d.font1Weight, 700);
    EXPECT_EQ(d.font1Italic, 1);
    EXPECT_EQ(d.font2Face, "Courier New");
}

// ---- always on top and the error tick -----------------------------------------------------------

TEST_F(ChartViewCommandsTest, AlwaysOnTopOnlyWithFloatingWindows) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    const int before = g_FloatingWindows.load();
    // Without floating windows the entry is disabled and the command refused.
    g_FloatingWindows = 0;
    EXPECT_FALSE(Update(v, IDM_CV_ALWAYS_ON_TOP).enabled);
    Command(v, IDM_CV_ALWAYS_ON_TOP);
    EXPECT_EQ(v->alwaysOnTop, 0);
    EXPECT_EQ(OnDisk(v).alwaysOnTop, 0);
    // With them: flipped, checked, stored at once.
    g_FloatingWindows = 1;
    EXPECT_TRUE(Update(v, IDM_CV_ALWAYS_ON_TOP).enabled);
    Command(v, IDM_CV_ALWAYS_ON_TOP);
    EXPECT_EQ(v->alwaysOnTop, 1);
    EXPECT_EQ(Update(v, IDM_CV_ALWAYS_ON_TOP).check, 1);
    EXPECT_EQ(OnDisk(v).alwaysOnTop, 1);
    Command(v, IDM_CV_ALWAYS_ON_TOP);
    EXPECT_EQ(OnDisk(v).alwaysOnTop, 0);
    // This window's frame is an MDI child (made while floating was off): never topmost.
    EXPECT_EQ(v->GetParentFrame()->GetExStyle() & pf::WS_EX_TOPMOST, 0u);
    g_FloatingWindows = before;
}

// The tick chart waits for the chart's data, like the other related charts; then it opens on
// the chart's symbol.
TEST_F(ChartViewCommandsTest, TheTickChartCommandWaitsForTheData) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    CWindowRegistry& ticks = GetWindowRegistry(WindowKind::ChartTickView);
    EXPECT_FALSE(Update(v, IDM_CV_TICK_CHART).enabled);
    Command(v, IDM_CV_TICK_CHART);
    EXPECT_EQ(ticks.OpenCount(), 0);
    v = OpenLoaded();
    EXPECT_TRUE(Update(v, IDM_CV_TICK_CHART).enabled);
    Command(v, IDM_CV_TICK_CHART);
    EXPECT_EQ(ticks.OpenCount(), 1);
}

TEST_F(ChartViewCommandsTest, ErrorTickCorrectsTheRightClickedBarAndRemembersIt) {
    CChartView2* v = OpenLoaded();
    v->AddStudyPane(CChartPara(5));
    for (int bar : {-1, 40}) {
        v->rightClickBar = bar;
        EXPECT_FALSE(Update(v, IDM_CV_FIX_ERROR_TICK).enabled) << bar;
    }
    v->rightClickBar = 3;
    EXPECT_TRUE(Update(v, IDM_CV_FIX_ERROR_TICK).enabled);
    Respond([](pf::Dialog& d) {
        d.SetDlgItemText(static_cast<int>(IDC_CET_HIGH), "130");
        d.SetDlgItemText(static_cast<int>(IDC_CET_LOW), "90");
        d.ClickDlgButton(pf::IDOK);   // "適用" stays open
        return pf::IDCANCEL;
    });
    Command(v, IDM_CV_FIX_ERROR_TICK);
    EXPECT_EQ(v->PriceBars[3].GetHigh(), 130.0);
    EXPECT_EQ(v->PriceBars[3].GetLow(), 90.0);
    const ChartViewDocData d = OnDisk(v);
    const auto it = d.corrections.find(v->SeriesKey());
    ASSERT_NE(it, d.corrections.end());
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_EQ(it->second[0]->GetHigh(), 130.0);
    EXPECT_EQ(it->second[0]->GetMinute(), 3);
}

}  // namespace
