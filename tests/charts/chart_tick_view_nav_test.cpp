// The tick chart window's display side: bar metrics, zoom, fit and paging figures, the keys,
// right clicks and context menus, the close box, ticks per candle through its dialog, and a
// paint in both styles on the recording DC. The figures run on a view without a window, laid
// out by hand as the window's layout would; the rest on a tick chart opened headless.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "chartdata/ChartPara.h"
#include "charts/ChartPane.h"
#include "charts/ChartTickDialogs.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ids/ChartTickDialogs.h"
#include "res/ids/ChartTickView.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"
#include "tests/charts/ChartTickViewFixture.h"

namespace {

// A view without a window, its plot laid out so that the usable width is `width`.
class NavTickView : public CChartTickView {
public:
    void SetUsableWidth(int width) {
        clientRect = {0, 0, 800, 420};
        ChartRect = {0, 0, 800, 400};
        RecalcChartLayout();
        ChartRect.right += width - CompressedColumnCount();
        clientRect.right = ChartRect.right;
        RecalcChartLayout();
    }
    // `n` ticks in close-line style: the bars the figures count.
    void Bars(int n) {
        ChartStyle = 3;
        ticks.assign(static_cast<size_t>(n), CChartSingleQuote(10, 11, 12, 9, 100));
        barCount = n;
    }
};

bool Key(CChartTickView& v, pf::UINT vk, pf::UINT message = pf::WM_KEYDOWN) {
    pf::MSG msg{};
    msg.message = message;
    msg.wParam = vk;
    return v.PreTranslateMessage(&msg);
}

// ---- figures ------------------------------------------------------------------------------------

TEST(ChartTickViewNavTest, BarGapAndPageFollowTheSpacing) {
    struct Case {
        int spacing, gap;
    } cases[] = {{1, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {10, 2}, {11, 3}, {19, 3}, {20, 10}, {25, 12}, {100, 50}};
    for (const Case& c : cases) {
        NavTickView v;
        v.SetUsableWidth(600);
        v.BarSpacing = c.spacing;
        v.CanZoomOut = 0;
        v.UpdateBarMetrics();
        SCOPED_TRACE("spacing " + std::to_string(c.spacing));
        EXPECT_EQ(v.BarGap, c.gap);
        EXPECT_EQ(v.PageBars, v.CompressedColumnCount() / c.spacing);
        EXPECT_EQ(v.VisibleBarCount, v.PageBars);
        EXPECT_EQ(v.CanZoomOut, c.spacing > 1 ? 1 : 0);
    }
}

TEST(ChartTickViewNavTest, SizeLaysOutThePlotOnceInitialised) {
    NavTickView idle;
    idle.OnSize(0, 640, 480);
    EXPECT_EQ(idle.ChartRect.right, 0);   // before the initial update nothing is laid out
    pf::MemoryDC probe;
    idle.SelectScaleFont(probe);
    const pf::SIZE ext = probe.GetTextExtent("<<99.99999");
    struct Case {
        int fit, loaded;
        bool studyChildren;
        int chartBottom, plotLeft;
    } cases[] = {{0, 0, false, 460, 5}, {1, 0, false, 480, 5}, {0, 1, false, 460, 5}, {1, 1, true, 480, ext.cx}};
    for (const Case& c : cases) {
        NavTickView v;
        v.Initialised = 1;
        v.FitMode = c.fit;
        v.IsValid = c.loaded;
        v.Bars(c.loaded ? 200 : 0);
        if (c.studyChildren) v.Panes[0]->AddTabStudy(CChartPara(19));
        v.chartLayer = pf::Bitmap(10, 10);
        v.OnSize(0, 640, 480);
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " loaded " + std::to_string(c.loaded));
        EXPECT_EQ(v.ChartRect.bottom, c.chartBottom);
        EXPECT_EQ(v.scrollBar.IsVisible(), c.fit == 0);
        EXPECT_EQ(v.DateAxisHeight, ext.cy + 2);
        EXPECT_EQ(v.PriceAxisWidth, ext.cx);
        EXPECT_EQ(v.PlotLeft, c.plotLeft);
        EXPECT_EQ(v.PlotTop, 8);
        EXPECT_EQ(v.PlotRight, 640 - ext.cx);
        EXPECT_EQ(v.PlotBottom, c.chartBottom - ext.cy - 2);
        EXPECT_EQ(v.PageBars, c.fit == 1 && c.loaded ? 200 : v.CompressedColumnCount() / v.BarSpacing);
        EXPECT_TRUE(v.chartLayer.IsNull());
    }
}

TEST(ChartTickViewNavTest, ZoomAndFitFigures) {
    struct Case {
        const char* name;
        int spacing, fit, bars, width;
        void (CChartTickView::*command)();
        int spacingAfter, fitAfter, zoomIn, zoomOut, page;
    } cases[] = {
        // The usable width is the one before the command (spacing 3 and below: no gap).
        {"out from 2", 2, 0, 1000, 400, &CChartTickView::OnZoomOut, 1, 0, 1, 1, 400},
        {"out from 1: fit", 1, 0, 1000, 400, &CChartTickView::OnZoomOut, 1, 1, 1, 0, 1000},
        {"in from fit", 1, 1, 1000, 400, &CChartTickView::OnZoomIn, 1, 0, 1, 1, 400},
        {"in from 99", 99, 0, 1000, 400, &CChartTickView::OnZoomIn, 100, 0, 0, 1, 4},
        {"fit, 50 bars", 3, 0, 50, 400, &CChartTickView::OnFitToWindow, 8, 1, 1, 1, 50},
        {"fit, 1000 bars", 3, 0, 1000, 400, &CChartTickView::OnFitToWindow, 1, 1, 1, 1, 1000},
        {"fit, 3 bars", 3, 0, 3, 400, &CChartTickView::OnFitToWindow, 100, 1, 1, 1, 3},
        {"fit off", 1, 1, 50, 400, &CChartTickView::OnFitToWindow, 7, 0, 1, 1, 57},
    };
    for (const Case& c : cases) {
        NavTickView v;
        v.BarSpacing = c.spacing;
        v.FitMode = c.fit;
        v.UpdateBarMetrics();
        v.SetUsableWidth(c.width);
        v.Bars(c.bars);
        v.IsValid = 1;
        (v.*c.command)();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.BarSpacing, c.spacingAfter);
        EXPECT_EQ(v.FitMode, c.fitAfter);
        EXPECT_EQ(v.CanZoomIn, c.zoomIn);
        EXPECT_EQ(v.CanZoomOut, c.zoomOut);
        EXPECT_EQ(v.PageBars, c.page);
        EXPECT_EQ(v.VisibleBarCount, c.page);
        // Fit mode hides the strip and gives its 20 pixels to the chart.
        EXPECT_EQ(v.scrollBar.IsVisible(), c.fitAfter == 0);
        EXPECT_EQ(v.ChartRect.bottom, c.fitAfter == 0 ? 400 : 420);
        EXPECT_EQ(v.PlotBottom, v.ChartRect.bottom - v.DateAxisHeight);
        pf::CmdUI in, out, fit;
        v.OnUpdateZoomIn(&in);
        v.OnUpdateZoomOut(&out);
        v.OnUpdateFitToWindow(&fit);
        EXPECT_EQ(in.enabled, c.zoomIn != 0);
        EXPECT_EQ(out.enabled, c.zoomOut != 0);
        EXPECT_EQ(fit.check, c.fitAfter);
    }
}

// 80 bars at spacing 7 on a usable width of 213: a page of 30, the newest page shown (first
// bar 50) with the newest bar at the right edge, which is the strip's last position.
void EightyBars(NavTickView& v) {
    v.BarSpacing = 7;
    v.UpdateBarMetrics();
    v.SetUsableWidth(213);
    v.Bars(80);
    v.IsValid = 1;
    v.ResetScroll();
    ASSERT_EQ(v.PageBars, 30);
    ASSERT_EQ(v.scrollMax, 80);
    ASSERT_EQ(v.FirstVisibleBar, 50);
    ASSERT_EQ(v.scrollBar.GetPos(), 50);
    ASSERT_EQ(v.scrollBar.MaxPos(), 50);
}

TEST(ChartTickViewNavTest, PagingAndArrowKeysStopAtBothEnds) {
    NavTickView v;
    EightyBars(v);
    // Page Down on the newest page does not move: no page past the data.
    EXPECT_TRUE(Key(v, pf::VK_NEXT));
    EXPECT_EQ(v.FirstVisibleBar, 50);
    EXPECT_EQ(v.CanScrollLeft, 1);
    // One bar right at the end disables itself only.
    EXPECT_TRUE(Key(v, pf::VK_RIGHT));
    EXPECT_EQ(v.FirstVisibleBar, 50);
    EXPECT_EQ(v.CanScrollRight, 0);
    EXPECT_EQ(v.CanScrollLeft, 1);
    // Page Up: 20, then 0 with scroll-left disabled.
    for (int expected : {20, 0}) {
        EXPECT_TRUE(Key(v, pf::VK_PRIOR));
        EXPECT_EQ(v.FirstVisibleBar, expected);
        EXPECT_EQ(v.scrollBar.GetPos(), expected);
    }
    EXPECT_EQ(v.CanScrollLeft, 0);
    EXPECT_EQ(v.CanScrollRight, 1);
    EXPECT_TRUE(Key(v, pf::VK_LEFT));
    EXPECT_EQ(v.FirstVisibleBar, 0);
    EXPECT_TRUE(Key(v, pf::VK_RIGHT));
    EXPECT_EQ(v.FirstVisibleBar, 1);
    EXPECT_EQ(v.CanScrollLeft, 1);
    // Up and down zoom; key ups of the handled keys, digits and letters are consumed too.
    EXPECT_TRUE(Key(v, pf::VK_UP));
    EXPECT_EQ(v.BarSpacing, 8);
    EXPECT_TRUE(Key(v, pf::VK_DOWN));
    EXPECT_EQ(v.BarSpacing, 7);
    for (pf::UINT vk : {pf::VK_NEXT, pf::VK_LEFT, pf::UINT{'5'}, pf::UINT{'Q'}})
        EXPECT_TRUE(Key(v, vk, pf::WM_KEYUP)) << vk;
}

TEST(ChartTickViewNavTest, ScrollCodesKeepTheFirstBarWithinTheStrip) {
    struct Case {
        pf::UINT code, pos;
        int first, canLeft;
    } cases[] = {
        {pf::SB_LINELEFT, 0, 49, 1},    {pf::SB_LINERIGHT, 0, 50, 1},   {pf::SB_PAGELEFT, 0, 20, 1},
        {pf::SB_PAGERIGHT, 0, 50, 1},   {pf::SB_LEFT, 0, 0, 0},          {pf::SB_RIGHT, 0, 50, 1},
        {pf::SB_THUMBTRACK, 10, 10, 1}, {pf::SB_THUMBPOSITION, 0, 0, 0},
    };
    for (const Case& c : cases) {
        NavTickView v;
        EightyBars(v);
        v.chartLayer = pf::Bitmap(10, 10);
        v.OnHScroll(c.code, c.pos, nullptr);
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(v.FirstVisibleBar, c.first);
        EXPECT_EQ(v.scrollBar.GetPos(), c.first);
        EXPECT_EQ(v.CanScrollLeft, c.canLeft);
        EXPECT_TRUE(v.chartLayer.IsNull());   // the next paint draws the new page
    }
}

TEST(ChartTickViewNavTest, CrosshairSnapsToTheBarCentreOnlyOverBars) {
    NavTickView v;
    EightyBars(v);
    const int w = v.BarSpacing;
    // Slot 3 from the first bar: its centre, whatever the x inside the slot.
    const int x = v.PlotLeft + 2 + 3 * w + 1;
    EXPECT_TRUE(v.DrawCrosshair({x, v.PlotTop + 40}));
    EXPECT_EQ(v.CrosshairPoint.x, 3 * w + v.PlotLeft + (w - v.BarGap) / 2 + 2);
    EXPECT_EQ(v.CrosshairPoint.y, v.PlotTop + 40);
    EXPECT_EQ(v.CrosshairHidden, 0);
    // Past the newest bar (first 50 + slot 29 = 79 is the last): nothing stored.
    v.FirstVisibleBar = 66;
    EXPECT_FALSE(v.DrawCrosshair({v.PlotLeft + 2 + 20 * w, v.PlotTop + 40}));
    EXPECT_EQ(v.CrosshairPoint.x, -1);
    // The first move after a paint or the focus only clears the flag.
    v.FirstVisibleBar = 0;
    v.CrosshairFresh = 1;
    EXPECT_FALSE(v.DrawCrosshair({x, v.PlotTop + 40}));
    EXPECT_EQ(v.CrosshairFresh, 0);
    EXPECT_TRUE(v.DrawCrosshair({x, v.PlotTop + 40}));
}

// ---- the window -----------------------------------------------------------------------------------

class ChartTickViewDisplayTest : public tick_test::TickViewTest {
protected:
    // A loaded stock chart of ten ticks (10.00 .. 10.09, oldest first).
    CChartTickView* OpenLoaded() {
        CChartTickView* v = Open("USMSFT", 1);
        if (v == nullptr) return nullptr;
        std::vector<std::string> newestFirst;
        for (int i = 9; i >= 0; --i) newestFirst.push_back("10.0" + std::to_string(i));
        Load(v, newestFirst);
        EXPECT_EQ(v->IsValid, 1);
        EXPECT_EQ(v->TickCount(), 10);
        return v;
    }
    static pf::POINT Mid(const pf::RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(ChartTickViewDisplayTest, TypingALetterOpensTheSymbolEditWithIt) {
    CChartTickView* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SymbolEntryShown, 0);
    EXPECT_TRUE(Key(*v, 'M'));
    EXPECT_EQ(v->SymbolEntryShown, 1);
    EXPECT_EQ(v->symbolEdit.GetWindowText(), "m");
    EXPECT_TRUE(v->symbolEdit.IsWindowVisible());
    // While it is open the view leaves the keys alone: no second replacement, no scrolling.
    Key(*v, 'X');
    Key(*v, pf::VK_NEXT);
    EXPECT_EQ(v->symbolEdit.GetWindowText(), "m");
    v->CancelSymbolEntry();
    EXPECT_TRUE(Key(*v, pf::VK_OEM_PERIOD));
    EXPECT_EQ(v->symbolEdit.GetWindowText(), ".");
}

TEST_F(ChartTickViewDisplayTest, RightClicksSelectOnlyStudiesAndChooseTheMenu) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    v->PriceOnAxis = 0;
    v->AddOverlay(CChartPara(52));
    CChartPane& price = *v->Panes[0];
    ASSERT_EQ(price.Overlays.size(), 1u);
    CChartPane* overlay = price.Overlays[0].get();
    // The price pane's own legend entry (its bars, kind 2) and the overlay's line below it.
    price.CaptionLineRect = {v->PlotLeft + 10, v->PlotTop + 2, v->PlotLeft + 110, v->PlotTop + 14};
    overlay->CaptionLineRect = {v->PlotLeft + 10, v->PlotTop + 16, v->PlotLeft + 110, v->PlotTop + 28};

    v->OnRButtonDown(0, Mid(price.CaptionLineRect));
    EXPECT_EQ(v->StudyMenuPending, 0);
    EXPECT_EQ(v->DragStudy, nullptr);
    pf::Menu chart;
    EXPECT_EQ(v->PrepareContextMenu(chart), IDR_TICK_CHART_CONTEXT);

    v->IsValid = 0;   // nothing is selected before the history is complete
    v->OnRButtonDown(0, Mid(overlay->CaptionLineRect));
    EXPECT_EQ(v->StudyMenuPending, 0);
    v->IsValid = 1;

    v->OnRButtonDown(0, Mid(overlay->CaptionLineRect));
    EXPECT_EQ(v->StudyMenuPending, 1);
    EXPECT_EQ(v->DragStudy, overlay);
    EXPECT_EQ(v->DragSourcePane, 0);
    pf::Menu study;
    ASSERT_EQ(v->PrepareContextMenu(study), IDR_CV_MENU_STUDY);
    EXPECT_EQ(v->StudyMenuPending, 0);
    EXPECT_NE(study.GetSubMenu(0)->GetMenuState(IDM_CV_STUDY_CLOSE, pf::MF_BYCOMMAND), pf::kMenuNotFound);

    // "閉じる" removes it from the pane and from the document.
    v->OnCloseStudy();
    EXPECT_TRUE(v->Panes[0]->Overlays.empty());
    EXPECT_EQ(v->DragStudy, nullptr);
    EXPECT_TRUE(v->GetTickDoc()->settings.mainStudy.GetOverlays().empty());
}

TEST_F(ChartTickViewDisplayTest, ChartMenuGreysWhatCannotBeDone) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    struct Case {
        int zoomOut, zoomIn, left, right, onTop;
    } cases[] = {{1, 1, 1, 1, 0}, {0, 1, 0, 1, 1}, {1, 0, 1, 0, 0}};
    const bool floating = g_FloatingWindows.load() != 0;
    for (const Case& c : cases) {
        v->CanZoomOut = c.zoomOut;
        v->CanZoomIn = c.zoomIn;
        v->CanScrollLeft = c.left;
        v->CanScrollRight = c.right;
        v->alwaysOnTop = c.onTop;
        pf::Menu menu;
        ASSERT_EQ(v->PrepareContextMenu(menu), IDR_TICK_CHART_CONTEXT);
        const pf::Menu& popup = *menu.GetSubMenu(0);
        auto enabled = [&](uint32_t id) { return (popup.GetMenuState(id, pf::MF_BYCOMMAND) & pf::MF_GRAYED) == 0; };
        EXPECT_EQ(enabled(IDM_CV_ZOOM_OUT), c.zoomOut != 0);
        EXPECT_EQ(enabled(IDM_CV_ZOOM_IN), c.zoomIn != 0);
        EXPECT_EQ(enabled(IDM_CV_SCROLL_LEFT), c.left != 0);
        EXPECT_EQ(enabled(IDM_CV_SCROLL_RIGHT), c.right != 0);
        EXPECT_EQ(enabled(IDM_TV_ALWAYS_ON_TOP), floating);
        EXPECT_EQ((popup.GetMenuState(IDM_TV_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_CHECKED) != 0, c.onTop != 0);
        for (uint32_t id : {IDM_CV_INDICATORS, IDM_CV_PARAMETERS, IDM_TV_TICKS_PER_CANDLE, IDM_CV_DEFAULTS})
            EXPECT_NE(popup.GetMenuState(id, pf::MF_BYCOMMAND), pf::kMenuNotFound) << id;
    }
    // A zoom to the limit, sent as the menu sends it, reaches the document.
    v->BarSpacing = 99;
    v->CanZoomIn = 1;
    v->SendMessage(pf::WM_COMMAND, IDM_CV_ZOOM_IN, 0);
    EXPECT_EQ(v->BarSpacing, 100);
    EXPECT_EQ(v->GetTickDoc()->barSpacing, 100);
}

TEST_F(ChartTickViewDisplayTest, TheCloseBoxRemovesAStudyPaneButNeverThePricePane) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    const int fullBottom = v->Panes[0]->Bottom;
    v->AddStudyPane(CChartPara(20));
    ASSERT_EQ(v->Panes.size(), 2u);
    ASSERT_LT(v->Panes[0]->Bottom, fullBottom);
    ASSERT_EQ(v->GetTickDoc()->settings.studies.size(), 1u);

    // An emptied pane shows its close box (10 px at the plot's right edge, at its top).
    v->Panes[0]->Para.SetShown(0);
    v->Panes[1]->Para.SetShown(0);
    v->OnLButtonDown(pf::MK_LBUTTON, {v->PlotRight - 5, v->Panes[0]->Top + 5});
    v->OnLButtonUp(0, {v->PlotRight - 5, v->Panes[0]->Top + 5});
    EXPECT_EQ(v->Panes.size(), 2u);
    v->Panes[0]->Para.SetShown(1);

    const pf::POINT box{v->PlotRight - 5, v->Panes[1]->Top + 5};
    v->OnLButtonDown(pf::MK_LBUTTON, box);
    v->OnLButtonUp(0, box);
    ASSERT_EQ(v->Panes.size(), 1u);
    // The only study pane gone, the price pane has its full height again.
    EXPECT_EQ(v->Panes[0]->Bottom, fullBottom);
    EXPECT_TRUE(v->GetTickDoc()->settings.studies.empty());
    // The indicator dialog's removal never takes the price pane either.
    v->RemoveStudyPane(0);
    EXPECT_EQ(v->Panes.size(), 1u);
}

TEST_F(ChartTickViewDisplayTest, TicksPerCandleThroughItsDialogRefusingWhatIsNotAboveZero) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    v->SetChartStyle(2);
    ASSERT_EQ(v->CandleCount(), 2);   // ten ticks, five a candle
    std::string typed;
    std::string shown;
    responder_.reset();
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(req);
        shown = req.dialog->GetDlgItemText(IDC_CTC_TICKS);
        req.dialog->SetDlgItemText(IDC_CTC_TICKS, typed);
        req.dialog->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    });
    typed = "3";
    v->OnTicksPerCandle();
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(v->ticksPerCandle, 3);
    EXPECT_EQ(v->GetTickDoc()->settings.ticksPerCandle, 3);
    EXPECT_EQ(v->CandleCount(), 4);
    EXPECT_EQ(v->barCount, 4);
    EXPECT_EQ(v->GetTickDoc()->GetTitle(), v->captionBase + " -- MSFT-3 ticks");
    for (const char* refused : {"0", "-2", "abc", "", "4x"}) {
        typed = refused;
        v->OnTicksPerCandle();
        EXPECT_EQ(shown, "3") << refused;
        EXPECT_EQ(v->ticksPerCandle, 3) << refused;
        EXPECT_EQ(v->CandleCount(), 4) << refused;
    }
    // Back to the close line: every tick a bar, the title without the count.
    v->SetChartStyle(3);
    EXPECT_EQ(v->barCount, 10);
    EXPECT_EQ(v->GetTickDoc()->settings.chartStyle, 3);
    EXPECT_EQ(v->GetTickDoc()->GetTitle(), v->captionBase + " -- MSFT");
}

TEST_F(ChartTickViewDisplayTest, WhatTheCommandsChangeIsInTheFileOnDisk) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    const std::string path = v->GetTickDoc()->GetPathName();
    ASSERT_FALSE(path.empty());
    v->OnFitToWindow();
    v->SetChartStyle(2);
    ASSERT_TRUE(v->ApplyTicksPerCandle("4"));
    v->AddStudyPane(CChartPara(20));
    v->AddOverlay(CChartPara(52));
    v->ApplyChartFonts("Courier", -15, 700, 1, "Arial", -9, 400, 0);

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CChartTickViewDoc read;
    std::string error;
    ASSERT_TRUE(read.LoadFromBytes(bytes, &error)) << error;
    EXPECT_EQ(read.fitMode, 1);
    EXPECT_EQ(read.barSpacing, v->BarSpacing);
    EXPECT_EQ(read.settings.chartStyle, 2);
    EXPECT_EQ(read.settings.ticksPerCandle, 4);
    ASSERT_EQ(read.settings.studies.size(), 1u);
    EXPECT_EQ(read.settings.studies[0]->GetKind(), 20);
    ASSERT_EQ(read.settings.mainStudy.GetOverlays().size(), 1u);
    EXPECT_EQ(read.settings.mainStudy.GetOverlays()[0]->GetKind(), 52);
    EXPECT_EQ(read.font1Face, "Courier");
    EXPECT_EQ(read.font1Height, -15);
    EXPECT_EQ(read.font2Height, -9);
}

TEST_F(ChartTickViewDisplayTest, PaintDrawsCandlesOrTheCloseLineAndKeepsTheLayer) {
    CChartTickView* v = OpenLoaded();
    ASSERT_NE(v, nullptr);
    const pf::RECT client = v->GetClientRect();
    struct Shape {
        int narrowRects = 0;
        int closeSegments = 0;
    };
    auto paint = [&](Shape& shape) {
        pf::RecordingDC dc(client.right, client.bottom);
        v->PaintTo(dc);
        const pf::DisplayList flat = pf::Flatten(dc.TakeList());
        const CChartPane& price = *v->Panes[0];
        for (const pf::Command& c : flat.commands) {
            if (const auto* rect = std::get_if<pf::RectCmd>(&c)) {
                if (rect->rc.Width() <= v->BarSpacing && rect->rc.top >= price.Top && rect->rc.bottom <= price.Bottom)
                    ++shape.narrowRects;
            } else if (const auto* line = std::get_if<pf::LineCmd>(&c)) {
                // A piece of the close line joins one bar's centre to the next one's.
                for (size_t k = 1; k < line->points.size(); ++k)
                    if (line->points[k].x - line->points[k - 1].x == v->BarSpacing) ++shape.closeSegments;
            }
        }
    };
    v->SetChartStyle(2);
    Shape candles;
    paint(candles);
    EXPECT_EQ(candles.narrowRects, 2);
    EXPECT_EQ(candles.closeSegments, 0);
    ASSERT_FALSE(v->chartLayer.IsNull());

    // A second paint copies the kept layer; a redraw drops it.
    const void* kept = v->chartLayer.Data();
    Shape again;
    paint(again);
    EXPECT_EQ(v->chartLayer.Data(), kept);
    v->RedrawChart();
    EXPECT_TRUE(v->chartLayer.IsNull());

    v->SetChartStyle(3);
    Shape line;
    paint(line);
    EXPECT_EQ(line.narrowRects, 0);
    EXPECT_EQ(line.closeSegments, 9);   // through ten ticks
}

}  // namespace
