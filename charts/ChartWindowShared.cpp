/*
 * Works on the chart host that both chart windows use: copies studies out as records, builds panes
 * from records, lays out the client area, resets scrolling and handles keys and drags. A drag
 * takes two calls: BeginSplitterDrag or BeginStudyDrag leaves its state in the host, and
 * FinishPaneDrag reads and ends it at button up. Pane 0 carries the price chart and its overlays,
 * and study panes start at 1. PaneLock is held for short blocks that copy, erase or select, with
 * layout, saving and redraw kept outside those blocks.
 */
#include "charts/ChartWindowShared.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "charts/ChartPane.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/TextKeys.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SymbolEdit.h"

// Each record is built with the overlay's kind and filled while the lock is held, so the overlay
// list cannot change under another holder of the lock during the walk.
std::vector<CChartPara> CChartHostOps::GetOverlayRecords() {
    std::vector<CChartPara> out;
    std::scoped_lock g(host_.PaneLock);
    if (host_.Panes.empty()) return out;
    for (const auto& o : host_.Panes[0]->Overlays) {
        CChartPara p(o->Kind);
        p.CopyFrom(o->Para);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<CChartPara> CChartHostOps::GetStudyPaneRecords() {
    std::vector<CChartPara> out;
    std::scoped_lock g(host_.PaneLock);
    // Starting at 1 leaves out the price pane, and also covers an empty host, so no separate check
    // is needed.
    for (size_t i = 1; i < host_.Panes.size(); ++i) {
        CChartPara p(host_.Panes[i]->Kind);
        p.CopyFrom(host_.Panes[i]->Para);
        out.push_back(std::move(p));
    }
    return out;
}

void RemoveFromMainStudy(CChartPara& mainStudy, int kind) {
    const auto& list = mainStudy.GetOverlays();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->GetKind() == kind) {
            // Returns at once after the removal, since later indexes may no longer fit the list.
            mainStudy.RemoveOverlayAt(i);
            return;
        }
}

bool StudyStillThere(const CChartHost& host, int paneIndex, const CChartPane* study) {
    // The pointer is compared and not dereferenced, so asking about a study that is already gone
    // does not touch it. The index is checked before it is used, and a study that now sits in
    // another pane gives false.
    if (study == nullptr || paneIndex < 0 || paneIndex >= static_cast<int>(host.Panes.size())) return false;
    const CChartPane& pane = *host.Panes[static_cast<size_t>(paneIndex)];
    if (&pane == study) return true;
    for (const auto& t : pane.Tabs)
        if (t.get() == study) return true;
    for (const auto& o : pane.Overlays)
        if (o.get() == study) return true;
    return false;
}

void AddStudyPanesFromRecords(CChartHost& host, const CChartPara::Children& records, bool (*isPriceKind)(int)) {
    for (const auto& rec : records) {
        if (!rec || isPriceKind(rec->GetKind())) continue;
        // The limit counts the price pane too. Records skipped above do not use up a place.
        if (static_cast<int>(host.Panes.size()) >= CChartHost::kMaxPanes) break;
        std::unique_ptr<CChartPane> pane = MakeStudyPane(&host, rec->GetKind(), 0);
        pane->Para.CopyFrom(*rec);
        // The copied child records are cleared, because the tabs are made from the source record's
        // children below.
        pane->Para.ClearStudies();
        pane->Para.SetPaneWeight(rec->GetPaneWeight());
        pane->Para.SetShown(rec->GetShown());
        // Taken before the move: the pane itself stays where it is on the heap when its unique_ptr
        // goes into the vector, so the pointer stays valid.
        CChartPane* p = pane.get();
        host.Panes.push_back(std::move(pane));
        // A record with shown 0 still gets its pane, but no tabs.
        if (rec->GetShown() != 0)
            for (const auto& child : rec->GetStudies())
                if (child) p->AddTabStudy(*child);
    }
}

int ChartBarGap(int spacing) {
    // Zero and negative spacings count as 1 and give no gap. The gap steps from 3 at 19 to 10 at
    // 20, and whole division makes 25 give 12.
    const int w = std::max(1, spacing);
    if (w < 4) return 0;
    if (w < 7) return 1;
    if (w < 11) return 2;
    if (w < 20) return 3;
    return w / 2;
}

void LayoutChartClient(CFormViewUpdateWnd& view, CChartHost& host, CChartScrollStrip& strip, CSymbolEdit& symbolEdit,
                       const pf::RECT& client, int scrollBarHeight, int plotTopInset) {
    host.ChartRect = client;
    // With a client bottom of 600, a bar height of 17 and a date axis of 20, the chart ends at 583
    // and the plot at 563. In fit mode they end at 600 and 580.
    if (host.FitMode != 1) host.ChartRect.bottom -= scrollBarHeight;
    strip.Show(host.FitMode != 1);
    host.PlotLeft = host.ChartRect.left + 5;
    host.PlotTop = host.ChartRect.top + plotTopInset;
    host.PlotRight = host.ChartRect.right - host.PriceAxisWidth;
    host.PlotBottom = host.ChartRect.bottom - host.DateAxisHeight;
    // The edit is moved only once it has a window, so a resize may come before it is created.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(host.PlotLeft, host.PlotTop, 50, 20);
    view.RecalcChartLayout();
    host.LayoutPanes();
}

void SetChartStripRange(CChartScrollStrip& strip, int scrollMin, int bars, int page, int first) {
    // The platform's strip ends at max - page + 1: the last bar's position is bars - 1.
    strip.SetScrollInfo(scrollMin, bars - 1, page, first);
}

void ResetChartScroll(CFormViewUpdateWnd& view, CChartHost& host, CChartScrollStrip& strip, int& scrollMax,
                      const pf::RECT& client, int bars, int maxSpacing, int scrollBarHeight,
                      const std::function<void()>& updateBarMetrics) {
    // Read before the strip is shown or hidden, to tell below whether its visibility changed.
    const bool wasVisible = strip.IsVisible();
    const bool fit = host.FitMode == 1;
    if (fit) {
        const int width = host.CompressedColumnCount();
        host.BarSpacing = 1;
        // 800 columns for 300 bars give a spacing of 2; for 100 bars they give 8, cut to
        // maxSpacing if that is smaller. No bars, or at least as many bars as columns, leaves 1,
        // which also avoids a division by zero.
        if (bars > 0 && width > bars) host.BarSpacing = std::clamp(width / bars, 1, maxSpacing);
        // Runs before PageBars is set, because the page it derives from the spacing gives way to
        // the full bar count here.
        updateBarMetrics();
        host.ScrollMin = 0;
        scrollMax = 0;
        host.FirstVisibleBar = 0;
        host.PageBars = bars;
    } else {
        host.ScrollMin = 0;
        // 800 columns at a spacing of 8 make a page of 100, so 250 bars start at bar 150. With 60
        // bars the start would be negative and is held at 0.
        host.PageBars = std::max(0, host.CompressedColumnCount() / std::max(1, host.BarSpacing));
        scrollMax = bars;
        host.FirstVisibleBar = std::max(0, bars - host.PageBars);
    }
    host.VisibleBarCount = host.PageBars;
    strip.Show(!fit);
    // The chart takes the strip's room, or gives it back.
    if (wasVisible == fit) {
        // Reached only when the strip was visible and fit mode hides it, or was hidden and now
        // shows. Otherwise the rectangles already have the right height.
        host.ChartRect.bottom = fit ? client.bottom : client.bottom - scrollBarHeight;
        host.PlotBottom = host.ChartRect.bottom - host.DateAxisHeight;
        view.RecalcChartLayout();
        host.LayoutPanes();
    }
    SetChartStripRange(strip, host.ScrollMin, scrollMax, host.PageBars, host.FirstVisibleBar);
    if (view.GetSafeHwnd() != pf::HWND{}) {
        const pf::RECT rect = CChartScrollStrip::StripRect(client);
        view.InvalidateRect(&rect, false);
    }
}

bool RemoveChartPane(CFormViewUpdateWnd& view, CChartHost& host, int index, const std::function<void()>& save) {
    {
        std::scoped_lock g(host.PaneLock);
        if (index <= 0 || index >= static_cast<int>(host.Panes.size())) return false;
        // Kept only for the comparison below; the erase destroys the pane it points to.
        CChartPane* gone = host.Panes[static_cast<size_t>(index)].get();
        // A right-clicked or dragged study of that pane goes with it.
        if (host.DragSourcePane == index || (host.DragStudy != nullptr && host.DragStudy == gone)) {
            host.DragStudy = nullptr;
            host.DragSourcePane = -1;
            host.StudyDragging = 0;
        } else if (host.DragSourcePane > index) {
            // The source pane moves up one place: with the drag from pane 3, removing pane 1 makes
            // it 2.
            --host.DragSourcePane;
        }
        // Removing pane 2 ends a splitter drag at 2 or 3, whose index no longer fits, and keeps
        // one at 1. The idle value -1 is never matched, as index is at least 1 here.
        if (host.SplitterPane >= index) {
            host.SplitterPane = -1;
            host.SplitterDragging = 0;
        }
        host.Panes.erase(host.Panes.begin() + index);
    }
    host.ResetPaneRatios();
    view.RecalcChartLayout();
    save();
    if (host.IsValid != 0) view.RedrawChart();
    return true;
}

bool BeginSplitterDrag(CFormViewUpdateWnd& view, CChartHost& host, pf::POINT pt, int& cursorShape, int sizeCursor) {
    // Cleared first, so a press that misses every divider leaves no splitter drag on.
    host.SplitterDragging = 0;
    const int divider = host.DividerAt(pt);
    if (divider <= 0) return false;
    host.SplitterPane = divider;
    cursorShape = sizeCursor;
    host.SplitterDragging = 1;
    host.SplitterFresh = 1;
    host.SplitterPoint = pt;
    pf::MemoryDC scratch;
    host.DrawSplitterLine(pt, false, scratch);
    if (view.GetSafeHwnd() != pf::HWND{}) view.Invalidate(false);
    return true;
}

bool BeginStudyDrag(CChartHost& host, pf::POINT pt, int& cursorShape, int studyCursor) {
    CChartPane* study = nullptr;
    const int source = host.StudyLabelAt(pt, &study);
    if (source < 0 || study == nullptr) return false;
    // The host does not own the study through this pointer, which is why RemoveChartPane has to
    // clear it when the pane goes.
    host.DragStudy = study;
    host.DragStudyKind = study->Kind;
    host.DragSourcePane = source;
    host.StudyDragging = 1;
    cursorShape = studyCursor;
    return true;
}

ChartKeyStep PreTranslateChartKey(CChartHost& host, CSymbolEdit& symbolEdit, const pf::MSG& msg) {
    const pf::UINT m = msg.message;
    if (host.SymbolEntryShown == 1 || (m != pf::WM_KEYDOWN && m != pf::WM_KEYUP)) return ChartKeyStep::Pass;
    // A key typed into a field lands in that field.
    if (pf::TakesTypedText(pf::Wnd::FromHandle(msg.hwnd))) return ChartKeyStep::Pass;
    const pf::UINT vk = static_cast<pf::UINT>(msg.wParam);
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = vk >= '0' && vk <= '9';
    // The keys that type "." and "\" on the (US) layout the platform translates with.
    const bool typed = letter || vk == pf::VK_OEM_PERIOD || vk == pf::VK_OEM_5;
    const bool arrow = vk == pf::VK_LEFT || vk == pf::VK_RIGHT || vk == pf::VK_UP || vk == pf::VK_DOWN;
    const bool pageKey = vk == pf::VK_PRIOR || vk == pf::VK_NEXT;
    // The key-up of "." and "\" passes on, although their key-down can start the entry.
    if (m == pf::WM_KEYUP) return letter || digit || arrow || pageKey ? ChartKeyStep::Taken : ChartKeyStep::Pass;
    // A Ctrl combination of a letter is a hotkey's, not the first character of a symbol.
    if (!typed || !pf::KeyTypesCharacter(msg)) return ChartKeyStep::Key;
    std::string first;
    if (letter) first.push_back(static_cast<char>(vk - 'A' + 'a'));
    else first.push_back(vk == pf::VK_OEM_PERIOD ? '.' : '\\');
    // From here on keys pass straight through, so the following characters reach the edit.
    host.SymbolEntryShown = 1;
    symbolEdit.MoveWindow(host.PlotLeft, host.PlotTop, 50, 20);
    symbolEdit.SetWindowText(first);
    symbolEdit.ShowWindow(pf::SW_SHOW);
    symbolEdit.SetFocus();
    // An empty selection at position 1 puts the caret behind the first character, so the next one
    // is added after it and does not replace it.
    symbolEdit.SetSel(static_cast<int>(first.size()), static_cast<int>(first.size()));
    return ChartKeyStep::Taken;
}

bool FinishPaneDrag(CFormViewUpdateWnd& view, CChartHost& host, pf::POINT pt, int& cursorShape,
                    const std::function<void()>& scroll, const std::function<void()>& save) {
    if (host.SplitterDragging != 0) {
        host.SplitterDragging = 0;
        cursorShape = 0;
        host.ApplySplitter();
        host.LayoutPanes();
        save();
        view.RedrawChart();
        return true;
    }
    if (host.StudyDragging == 0) return false;
    host.StudyDragging = 0;
    cursorShape = 0;
    const int target = host.PaneAt(pt);
    // Over its own pane the study is not moved; the drag then acts as a click on its caption. A
    // negative target, outside the panes, changes nothing.
    if (target >= 0 && target == host.DragSourcePane) {
        {
            std::scoped_lock g(host.PaneLock);
            CChartPane& pane = *host.Panes[static_cast<size_t>(target)];
            if (CChartPane* hit = pane.HitTestCaption(pt)) pane.SelectTabByKind(hit->Kind);
        }
        view.RedrawChart();
    } else if (target >= 0 && host.MoveStudyToPane(target)) {
        // Layout comes first, then the scroll of a loaded chart, so the redraw shows the panes as
        // they are after the move.
        view.RecalcChartLayout();
        if (host.IsValid) scroll();
        view.RedrawChart();
        save();
    }
    // Dropped however the study drag ended, so no pointer to a study outlives its drag.
    host.DragStudy = nullptr;
    return true;
}
