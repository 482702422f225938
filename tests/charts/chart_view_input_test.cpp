// The chart view's keys, mouse gestures, tips and context menus, through the window's input
// path (InputInjector) where the path matters and on a view without a window where only the
// arithmetic does.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartPara.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/base/File.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

class ChartViewInputTest : public test_support::DataWindowTest {
protected:
    ChartViewInputTest() : DataWindowTest(31882, "ChartViewInputTest") {}
    void RegisterKinds() override { RegisterChartKinds(); }

    // An open chart with `bars` bars of a 9..12 range, painted once, studies of `studyKinds`
    // below the price pane.
    CChartView2* OpenLoaded(int bars, std::vector<int> studyKinds = {}) {
        if (OpenNewWindow(CChartView2::kKindName) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Chart);
        CChartView2* v = nullptr;
        {
            pf::CsGuard g(reg.Lock());
            v = dynamic_cast<CChartView2*>(reg.WindowAtLocked(0));
        }
        if (v == nullptr) return nullptr;
        for (int kind : studyKinds) v->AddStudyPane(CChartPara(kind));
        {
            pf::CsGuard g(v->barLock);
            v->PriceBars.assign(static_cast<size_t>(bars), CChartSingleQuote(10, 11, 12, 9, 100));
        }
        v->activeBarCount = bars;
        v->IsValid = 1;
        v->RecalcChartLayout();
        v->LayoutPanes();
        v->FitOrScroll();
        Paint(v);
        v->SetFocus();
        return v;
    }
    static void Paint(CChartView2* v) {
        v->RedrawChart();
        v->Invalidate(false);
        v->UpdateWindow();
    }
    static CChartPane& Pane(CChartView2* v, int i) { return *v->Panes[static_cast<size_t>(i)]; }
    static int MidX(CChartView2* v) { return (v->PlotLeft + v->PlotRight) / 2; }
    static int MidY(CChartPane& p) { return (p.Top + p.Bottom) / 2; }
    static const ChartDrawingList* Drawings(CChartView2* v) { return FindDrawings(*v, *v->GetChartDoc()); }
    static size_t DrawingCount(CChartView2* v) {
        const ChartDrawingList* list = Drawings(v);
        return list != nullptr ? list->size() : 0;
    }
    // A drag with the left button through the window's input path.
    void Drag(CChartView2* v, pf::POINT from, std::vector<pf::POINT> path) {
        inj_.MouseDown(v, from);
        for (pf::POINT p : path) inj_.MouseMove(v, p);
        inj_.MouseUp(v, path.empty() ? from : path.back());
    }

    pf::InputInjector inj_;
};

// ---- keys ---------------------------------------------------------------------------------------

TEST_F(ChartViewInputTest, TypedKeysOpenTheSymbolEntryAndPagingStaysInRange) {
    CChartView2* v = OpenLoaded(400);
    ASSERT_NE(v, nullptr);
    struct Typed {
        pf::UINT vk;
        const char* text;
    } typed[] = {{'A', "a"}, {pf::VK_OEM_PERIOD, "."}, {pf::VK_OEM_5, "\\"}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        v->SetFocus();
        inj_.PressKey(t.vk);
        EXPECT_EQ(v->SymbolEntryShown, 1);
        EXPECT_TRUE(v->symbolEdit.IsWindowVisible());
        EXPECT_EQ(v->symbolEdit.GetWindowText(), t.text);
        // While the entry is open the view leaves the keys alone: paging does not move.
        const int first = v->FirstVisibleBar;
        inj_.PressKey(pf::VK_PRIOR);
        EXPECT_EQ(v->FirstVisibleBar, first);
        v->CancelSymbolEntry();
        EXPECT_EQ(v->SymbolEntryShown, 0);
    }

    // The page keys stay where the strip can go (its last position is 100 - 5 + 1).
    struct Page {
        pf::UINT vk;
        int first, page, scrollMax;
        int firstAfter, left, right;
    } pages[] = {
        {pf::VK_PRIOR, 3, 5, 100, 0, 0, 1},   // not below 0, and left scrolling ends
        {pf::VK_PRIOR, 0, 5, 100, 0, 0, 1},
        {pf::VK_PRIOR, 12, 5, 100, 7, 1, 1},
        {pf::VK_NEXT, 90, 5, 100, 95, 1, 1},
        {pf::VK_NEXT, 95, 5, 100, 96, 1, 1},
        {pf::VK_NEXT, 96, 5, 100, 96, 1, 1},  // never past the strip's end
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(std::to_string(p.vk) + " from " + std::to_string(p.first));
        v->SetFocus();
        v->FirstVisibleBar = p.first;
        v->PageBars = p.page;
        v->scrollMax = p.scrollMax;
        v->scrollBar.SetScrollInfo(0, p.scrollMax, p.page, p.first);
        v->canScrollLeft = v->canScrollRight = 1;
        inj_.PressKey(p.vk);
        EXPECT_EQ(v->FirstVisibleBar, p.firstAfter);
        EXPECT_EQ(v->scrollBar.GetPos(), p.firstAfter);
        EXPECT_EQ(v->canScrollLeft, p.left);
        EXPECT_EQ(v->canScrollRight, p.right);
    }
}

// A freshly loaded chart shows its newest bar at the right edge with the strip's thumb at its
// right end: Page Down moves nothing (no page past the data); Page Up comes back by a page.
TEST_F(ChartViewInputTest, PageDownOnAFreshChartStopsWhereTheStripEnds) {
    CChartView2* v = OpenLoaded(400);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->PageBars, 1);
    ASSERT_EQ(v->FirstVisibleBar, 400 - v->PageBars);
    EXPECT_EQ(v->scrollBar.GetPos(), v->scrollBar.MaxPos());
    for (int i = 0; i < 2; ++i) {
        v->SetFocus();
        inj_.PressKey(pf::VK_NEXT);
        EXPECT_EQ(v->FirstVisibleBar, 400 - v->PageBars);
        EXPECT_EQ(v->FirstVisibleBar, v->scrollBar.GetPos());
    }
    const int last = v->FirstVisibleBar;
    v->SetFocus();
    inj_.PressKey(pf::VK_PRIOR);
    EXPECT_EQ(v->FirstVisibleBar, last - v->PageBars);
    EXPECT_EQ(v->scrollBar.GetPos(), v->FirstVisibleBar);
}

// ---- divider, study drag, close box ---------------------------------------------------------------

TEST_F(ChartViewInputTest, DividerStaysTwentyPixelsInsideItsNeighbours) {
    CChartView2* v = OpenLoaded(400, {19, 5});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Panes.size(), 3u);
    const int x = MidX(v);
    // Offsets from the upper pane's top (positive) or the lower pane's bottom (negative).
    struct Case {
        int offset;
        bool moves;
    } cases[] = {{21, true}, {20, false}, {0, false}, {-21, true}, {-20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const int divider = Pane(v, 2).Top;
        const int priceBottom = Pane(v, 0).Bottom;
        const int y = c.offset > 0 ? Pane(v, 1).Top + c.offset : c.offset < 0 ? Pane(v, 2).Bottom + c.offset : Pane(v, 1).Top;
        ASSERT_GT(Pane(v, 2).Bottom - Pane(v, 1).Top, 60);
        inj_.MouseDown(v, {x, divider});
        EXPECT_EQ(v->SplitterDragging, 1);
        EXPECT_EQ(v->SplitterPane, 2);
        EXPECT_EQ(v->cursorShape, CChartView2::kCursorSizeNS);
        inj_.MouseMove(v, {x, y});
        EXPECT_EQ(v->SplitterPoint.y, c.moves ? y : divider);
        inj_.MouseUp(v, {x, y});
        EXPECT_EQ(v->SplitterDragging, 0);
        // Only the two neighbours change.
        EXPECT_NEAR(Pane(v, 2).Top, c.moves ? y : divider, 2);
        EXPECT_EQ(Pane(v, 0).Bottom, priceBottom);
    }
    // The first pane's top is no divider: a press there is a crosshair, not a drag.
    inj_.MouseDown(v, {x, Pane(v, 0).Top});
    EXPECT_EQ(v->SplitterDragging, 0);
    inj_.MouseUp(v, {x, Pane(v, 0).Top});
}

TEST_F(ChartViewInputTest, StudyDropsOntoAPaneAnEmptyPaneOrNowhereAndTheCloseBoxRemovesAnEmptyPane) {
    CChartView2* v = OpenLoaded(400, {19, 5, 19});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Panes.size(), 4u);
    auto label = [&](int pane) {
        const pf::RECT r = Pane(v, pane).CaptionLineRect;
        return pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    ASSERT_FALSE(Pane(v, 1).CaptionLineRect.IsEmpty());

    // Released outside every pane (over the price scale): nothing moves.
    Drag(v, label(1), {{v->PlotRight + 10, MidY(Pane(v, 2))}});
    EXPECT_EQ(v->StudyDragging, 0);
    EXPECT_TRUE(Pane(v, 1).IsLive());
    EXPECT_TRUE(Pane(v, 2).Tabs.empty());

    // Onto another pane: a tab study there, the source pane left empty.
    Drag(v, label(1), {{MidX(v), MidY(Pane(v, 2))}});
    ASSERT_EQ(Pane(v, 2).Tabs.size(), 1u);
    EXPECT_EQ(Pane(v, 2).Tabs[0]->Kind, 19);
    EXPECT_FALSE(Pane(v, 1).IsLive());
    // The document holds what the panes show.
    const auto& saved = v->GetChartDoc()->settings.studies;
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_EQ(saved[1]->GetStudies().size(), 1u);
    EXPECT_EQ(saved[1]->GetStudies()[0]->GetKind(), 19);

    // Onto the empty pane: a pane of the study's kind takes its place.
    Paint(v);
    Drag(v, label(3), {{MidX(v), MidY(Pane(v, 1))}});
    EXPECT_TRUE(Pane(v, 1).IsLive());
    EXPECT_EQ(Pane(v, 1).Kind, 19);
    EXPECT_FALSE(Pane(v, 3).IsLive());

    // The close box of the empty pane (10 px at its top right) removes it.
    const int top = Pane(v, 3).Top;
    inj_.Click(v, {v->PlotRight - 5, top + 5});
    EXPECT_EQ(v->Panes.size(), 3u);
    // A live pane has no close box.
    inj_.Click(v, {v->PlotRight - 5, Pane(v, 1).Top + 5});
    EXPECT_EQ(v->Panes.size(), 3u);
}

// ---- tips -----------------------------------------------------------------------------------------

TEST(ChartViewValueTipTest, DecimalsFollowThePaneKindAndItsMaximum) {
    struct Case {
        int kind;
        double min, max;
        const char* format;
    } cases[] = {
        {20, 0, 12345, "%.f"},   // volume: none
        {1, 1, 5, "%.4f"},       // a maximum of 5 or less: four
        {1, -9, -6, "%.2f"},     // the absolute value counts
        {1, -9, -1, "%.4f"},
        {1, 1, 5.01, "%.2f"},
        {19, 0, 100, "%.2f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + std::to_string(c.kind));
        CChartView2 v;
        v.PlotLeft = 5;
        v.PlotRight = 500;
        auto pane = std::make_unique<CChartPane>(&v);
        pane->Kind = c.kind;
        pane->Para.SetShown(1);
        pane->SetVerticalExtent(10, 310);
        pane->MinValue = c.min;
        pane->MaxValue = c.max;
        CChartPane* p = pane.get();
        v.Panes.push_back(std::move(pane));
        const pf::POINT at{100, 123};
        v.ShowValueTip(at);
        char text[64];
        std::snprintf(text, sizeof text, c.format, p->YToValue(at.y));
        EXPECT_DOUBLE_EQ(v.tipValue, std::strtod(text, nullptr));
        // Outside every pane nothing changes.
        v.tipValue = -1;
        v.ShowValueTip({100, 400});
        EXPECT_EQ(v.tipValue, -1);
    }
}

TEST_F(ChartViewInputTest, CrosshairSnapsToTheBarAndItsTipTakesNoFocus) {
    CChartView2* v = OpenLoaded(400);
    ASSERT_NE(v, nullptr);
    const int y = MidY(Pane(v, 0));
    const pf::POINT a{v->PlotLeft + 2 + 10 * v->BarSpacing + 1, y};
    inj_.MouseDown(v, a);
    EXPECT_EQ(v->CrosshairTracking, 1);
    inj_.MouseMove(v, {a.x + v->BarSpacing, y + 7});
    // The bar body's centre of that column.
    EXPECT_EQ(v->CrosshairPoint.x, v->PlotLeft + 2 + 11 * v->BarSpacing + (v->BarSpacing - v->BarGap) / 2);
    EXPECT_EQ(v->CrosshairPoint.y, y + 7);
    EXPECT_EQ(v->CrosshairHidden, 0);
    EXPECT_NE(v->tipValue, 0.0);
    EXPECT_TRUE(v->titleTip.IsShown());
    EXPECT_NE(pf::GetFocus(), static_cast<pf::Wnd*>(&v->titleTip));
    inj_.MouseUp(v, {a.x + v->BarSpacing, y + 7});
    EXPECT_EQ(v->CrosshairTracking, 0);
    EXPECT_EQ(v->CrosshairHidden, 1);
    EXPECT_FALSE(v->titleTip.IsShown());
    EXPECT_EQ(v->tipValue, 0.0);
}

// An overlay whose every bar has a data text.
class TextOverlay : public CChartPane {
public:
    using CChartPane::CChartPane;
    std::string GetDataText(int index) override { return "Bar " + std::to_string(index) + "\nHammer-like"; }
};

TEST_F(ChartViewInputTest, HoverOverABarShowsItsDataTipOverItsColumn) {
    CChartView2* v = OpenLoaded(400);
    ASSERT_NE(v, nullptr);
    {
        pf::CsGuard g(v->PaneLock);
        auto overlay = std::make_unique<TextOverlay>(v);
        overlay->Role = 2;
        overlay->Para.SetShown(1);
        Pane(v, 0).Overlays.push_back(std::move(overlay));
    }
    const int column = 10;
    const int x = v->PlotLeft + 2 + column * v->BarSpacing + 1;
    CChartPane& price = Pane(v, 0);
    const int y = (price.PriceToY(12) + price.PriceToY(9)) / 2;
    inj_.MouseMove(v, {x, y});
    ASSERT_TRUE(v->titleTip.IsShown());
    EXPECT_NE(v->titleTip.GetText().find("Bar " + std::to_string(v->FirstVisibleBar + column)), std::string::npos);
    // Above the bar's high there is no text.
    v->titleTip.Hide();
    inj_.MouseMove(v, {x, price.PriceToY(12) - 10});
    EXPECT_FALSE(v->titleTip.IsShown());
}

// ---- drawings --------------------------------------------------------------------------------------

TEST_F(ChartViewInputTest, ToolGesturesAddLinesThroughTheWindow) {
    CChartView2* v = OpenLoaded(400, {19});
    ASSERT_NE(v, nullptr);
    v->SendMessage(pf::WM_COMMAND, IDM_CV_TOOL_LINE, 0);
    ASSERT_EQ(v->DrawTool, kDrawToolSegment);
    const int x = MidX(v);
    const int y = MidY(Pane(v, 0));

    // 5 px leaves nothing, 7 px a line.
    Drag(v, {x, y}, {{x + 3, y}, {x + 5, y}});
    EXPECT_EQ(DrawingCount(v), 0u);
    Drag(v, {x, y}, {{x + 3, y}, {x + 7, y}});
    ASSERT_EQ(DrawingCount(v), 1u);
    EXPECT_EQ(v->SelectedDrawing, 0);
    EXPECT_EQ(v->ToolAnchor.x, -1);

    // A drag that ends over the study pane ends at its last point inside the price pane.
    const pf::POINT lastInside{x + 40, Pane(v, 0).Bottom - 2};
    Drag(v, {x, y}, {lastInside, {x + 80, MidY(Pane(v, 1))}});
    ASSERT_EQ(DrawingCount(v), 2u);
    const auto& stored = *(*Drawings(v))[1];
    const auto expected = MakeDrawingFromDrag(*v, {x, y}, lastInside);
    ASSERT_NE(expected, nullptr);
    EXPECT_DOUBLE_EQ(stored.price1, expected->price1);
    EXPECT_DOUBLE_EQ(stored.price2, expected->price2);

    // Released outside every pane: discarded.
    Drag(v, {x, y}, {{x + 30, y}, {v->PlotRight + 20, y}});
    EXPECT_EQ(DrawingCount(v), 2u);
    EXPECT_EQ(v->ToolEnd.x, -1);

    // Both are in the window's file at once, not only when a layout is saved.
    const auto bytes = pf::ReadFileBytes(v->GetChartDoc()->GetPathName());
    ASSERT_TRUE(bytes.has_value());
    CChartViewDoc onDisk;
    ASSERT_TRUE(onDisk.LoadFromBytes(*bytes));
    const ChartDrawingList* saved = FindDrawings(*v, onDisk);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->size(), 2u);
}

TEST_F(ChartViewInputTest, ClicksOnADrawingSelectItAndTheRightClickMenuIsTheDrawingMenu) {
    CChartView2* v = OpenLoaded(400);
    ASSERT_NE(v, nullptr);
    const int x = MidX(v);
    const int y = MidY(Pane(v, 0));
    v->SendMessage(pf::WM_COMMAND, IDM_CV_TOOL_LINE, 0);
    Drag(v, {x - 40, y}, {{x + 40, y}});
    ASSERT_EQ(DrawingCount(v), 1u);
    v->SendMessage(pf::WM_COMMAND, IDM_CV_TOOL_NONE, 0);
    EXPECT_EQ(v->DrawTool, 0);
    v->SelectedDrawing = -1;
    Paint(v);
    ASSERT_FALSE(v->hitSegments.empty());

    // A click on it selects it and starts no crosshair; a second click changes nothing.
    inj_.Click(v, {x, y + 1});
    EXPECT_EQ(v->SelectedDrawing, 0);
    EXPECT_EQ(v->CrosshairTracking, 0);
    inj_.Click(v, {x, y + 1});
    EXPECT_EQ(v->SelectedDrawing, 0);

    // A right click beside it drops the selection and gives the chart menu; one on it selects it
    // and the menu shown on release is the drawing menu.
    std::vector<bool> hasColourItem;
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind == pf::ModalKind::ContextMenu)
            hasColourItem.push_back(req.menu->menu->GetMenuState(IDM_CV_DRAWING_COLOUR, pf::MF_BYCOMMAND) !=
                                    pf::kMenuNotFound);
        return 0;
    });
    inj_.Click(v, {x, y + 40}, pf::MB_RIGHT);
    EXPECT_EQ(v->SelectedDrawing, -1);
    inj_.Click(v, {x, y}, pf::MB_RIGHT);
    EXPECT_EQ(v->SelectedDrawing, 0);
    ASSERT_EQ(hasColourItem.size(), 2u);
    EXPECT_FALSE(hasColourItem[0]);
    EXPECT_TRUE(hasColourItem[1]);
    // A study right-click left pending does not outlive the drawing menu that won.
    v->StudyMenuPending = 1;
    pf::Menu menu;
    EXPECT_EQ(v->PrepareContextMenu(menu), IDR_CV_MENU_DRAWING);
    EXPECT_EQ(v->StudyMenuPending, 0);

    // Delete removes the selected drawing.
    v->SetFocus();
    inj_.PressKey(pf::VK_DELETE);
    EXPECT_EQ(DrawingCount(v), 0u);
    EXPECT_EQ(v->SelectedDrawing, -1);
}

// ---- context menus ------------------------------------------------------------------------------------

TEST_F(ChartViewInputTest, ContextMenusAndTheirItemStates) {
    CChartView2* v = OpenLoaded(50);
    ASSERT_NE(v, nullptr);
    const int floating = g_FloatingWindows.load();
    struct Case {
        const char* name;
        int kind, chartKind, tool, style, rightBar, studyPending, support;
        uint32_t menu;
        // checked tool item; whether 33290 is enabled; pre-day items enabled
        uint32_t toolItem;
        bool fixTick, preDay;
    } cases[] = {
        {"stock, no tool", 1, 1, 0, 2, 10, 0, 0, IDR_CV_MENU_CHART, IDM_CV_TOOL_NONE, true, true},
        {"retracement tool", 1, 1, 5, 2, -1, 0, 1, IDR_CV_MENU_CHART, IDM_CV_TOOL_FIB_RETRACE, false, true},
        {"time zones, bar past the end", 15, 1, 8, 2, 50, 0, 0, IDR_CV_MENU_CHART, IDM_CV_TOOL_FIB_TIME, false, false},
        {"point and figure", 1, 1, 2, 4, 10, 0, 0, IDR_CV_MENU_CHART, IDM_CV_TOOL_LINE_LEFT, false, true},
        {"spread", 1, 3, 1, 2, 10, 0, 0, IDR_CV_MENU_SPREAD, IDM_CV_TOOL_LINE, true, false},
        {"study", 1, 1, 0, 2, 10, 1, 0, IDR_CV_MENU_STUDY, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->SymbolKind = c.kind;
        v->chartKind = c.chartKind;
        v->DrawTool = c.tool;
        v->ChartStyle = c.style;
        v->rightClickBar = c.rightBar;
        v->StudyMenuPending = c.studyPending;
        v->PreDayLineShown = {0, 0, 1, 0};
        v->MainStudy.ClearStudies();
        if (c.support) v->MainStudy.AddStudy(std::make_shared<CChartPara>(51));
        pf::Menu menu;
        ASSERT_EQ(v->PrepareContextMenu(menu), c.menu);
        EXPECT_EQ(v->StudyMenuPending, 0);
        const pf::Menu& popup = *menu.GetSubMenu(0);
        auto state = [&](uint32_t id) { return popup.GetMenuState(id, pf::MF_BYCOMMAND); };
        if (c.menu == IDR_CV_MENU_STUDY) {
            EXPECT_NE(state(IDM_CV_STUDY_PARAMETERS), pf::kMenuNotFound);
            EXPECT_NE(state(IDM_CV_STUDY_CLOSE), pf::kMenuNotFound);
            continue;
        }
        for (int id : kDrawingToolCommands)
            EXPECT_EQ((state(static_cast<uint32_t>(id)) & pf::MF_CHECKED) != 0, static_cast<uint32_t>(id) == c.toolItem)
                << id;
        EXPECT_EQ((state(IDM_CV_SUPPORT_LINE) & pf::MF_CHECKED) != 0, c.support != 0);
        EXPECT_EQ((state(IDM_CV_FIX_ERROR_TICK) & pf::MF_GRAYED) == 0, c.fixTick);
        EXPECT_EQ((state(IDM_CV_ALWAYS_ON_TOP) & pf::MF_GRAYED) == 0, floating != 0);
        if (c.menu == IDR_CV_MENU_SPREAD) {
            EXPECT_EQ(state(IDM_CV_PREV_DAY_OPEN), pf::kMenuNotFound);
            EXPECT_NE(state(IDM_CV_ZOOM_IN), pf::kMenuNotFound);
            continue;
        }
        EXPECT_EQ((state(IDM_CV_PREV_DAY_LOW) & pf::MF_GRAYED) == 0, c.preDay);
        EXPECT_EQ((state(IDM_CV_PREV_DAY_LOW) & pf::MF_CHECKED) != 0, c.preDay);
        EXPECT_EQ(state(IDM_CV_PREV_DAY_HIGH) & pf::MF_CHECKED, 0u);
    }
    v->chartKind = 1;
    v->SymbolKind = kChartSymbolStock;
    v->DrawTool = 0;
    v->MainStudy.ClearStudies();

    // Through the window, the update handlers agree with the prepared states.
    v->DrawTool = kDrawToolFibFan;
    pf::Menu shown;
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind == pf::ModalKind::ContextMenu) shown = *req.menu->menu;
        return IDM_CV_TOOL_LINE;
    });
    inj_.Click(v, {MidX(v), MidY(Pane(v, 0))}, pf::MB_RIGHT);
    EXPECT_NE(shown.GetMenuState(IDM_CV_TOOL_FIB_FAN, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);
    EXPECT_EQ(shown.GetMenuState(IDM_CV_TOOL_NONE, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);
    // The chosen item runs.
    EXPECT_EQ(v->DrawTool, kDrawToolSegment);
}

}  // namespace
