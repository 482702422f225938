// CChartTickView's commands: zoom, scroll, fit, ticks per candle, the chart style, the indicator
// dialog and the operations it calls, the Parameter and Chart Default sheets, the right-clicked
// study's parameters and close, always on top, the chart tool bar and the chart fonts. Every
// change is written into the window's document at once.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "charts/ChartDefaultPages.h"
#include "charts/ChartFrame.h"
#include "charts/ChartPane.h"
#include "charts/ChartParaPages.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartTickDialogs.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "charts/ChartViewOps.h"
#include "charts/ChartWindowShared.h"
#include "charts/IndicatorParamDlg.h"
#include "charts/OverlayDlg.h"
#include "charts/StudyPane.h"
#include "shell/ClientApp.h"

namespace {

// Must not exceed the document's kMaxBarSpacing, also 100: Load refuses a file with a wider
// spacing, so a larger value here would produce files that cannot be reopened.
constexpr int kMaxSpacing = 100;
// The spacing the fit command leaves fit mode with.
constexpr int kUnfitSpacing = 7;
// These two are also the only chartStyle values that the document's Load accepts; SetChartStyle
// ignores every other number.
constexpr int kCandleStyle = 2;
constexpr int kCloseLineStyle = 3;

// The view as the indicator dialog sees it.
class TickViewOps final : public CChartHostOps {
public:
    // The view goes to the base class and is kept here with its full type as well. Only a
    // reference is held, so the view has to outlive this object; OnIndicators keeps it on the
    // stack for the length of the dialog.
    explicit TickViewOps(CChartTickView& v) : CChartHostOps(v), v_(v) {}
    void SetChartStyle(int style) override { v_.SetChartStyle(style); }
    void AddOverlay(const CChartPara& para) override { v_.AddOverlay(para); }
    void RemoveOverlay(int kind) override { v_.RemoveOverlay(kind); }
    void AddStudyPane(const CChartPara& para) override { v_.AddStudyPane(para); }
    void RemoveStudyPane(int position) override { v_.RemoveStudyPane(position); }
    // The tick chart keeps no drawings.
    void AddSupportLine(double, pf::COLORREF) override {}
    void RecomputeStudies() override {
        v_.RecomputePanes();
        v_.RedrawChart();
    }
    void ReloadChartData() override { v_.RedrawChart(); }
    bool IsTickChart() const override { return true; }

private:
    CChartTickView& v_;
};

// The fonts into the view and its document (not written).
void StoreFonts(CChartTickView& v, const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                const char* face2, int32_t height2, int32_t weight2, int32_t style2) {
    // A null face name becomes an empty string, since a std::string may not be assigned from a
    // null pointer.
    v.Font1Face = face1 != nullptr ? face1 : "";
    v.Font1Height = height1;
    v.Font1Weight = weight1;
    v.Font1Italic = style1;
    v.Font2Face = face2 != nullptr ? face2 : "";
    v.Font2Height = height2;
    v.Font2Weight = weight2;
    v.Font2Italic = style2;
    // The view has its new fonts even when there is no document. Callers write the file
    // themselves, which lets OnChartDefault store fonts, colours and options in a single write.
    CChartTickViewDoc* doc = v.GetTickDoc();
    if (doc == nullptr) return;
    doc->font1Face = v.Font1Face;
    doc->font1Height = height1;
    doc->font1Weight = weight1;
    doc->font1Italic = style1;
    doc->font2Face = v.Font2Face;
    doc->font2Height = height2;
    doc->font2Weight = weight2;
    doc->font2Italic = style2;
}

void StoreZoom(CChartTickView& v) {
    CChartTickViewDoc* doc = v.GetTickDoc();
    // Skips the file write when nothing changed. Zooming in at spacing 100, for example, goes to
    // 101, is cut back to 100 and ends here.
    if (doc == nullptr || (doc->barSpacing == v.BarSpacing && doc->fitMode == v.FitMode)) return;
    doc->barSpacing = v.BarSpacing;
    doc->fitMode = v.FitMode;
    v.WriteWindowDocument(*doc);
}

}  // namespace

// ---------------------------------------------------------------- document and title

void CChartTickView::SaveStudiesToDocument() {
    // Takes PaneLock itself, so the methods here that change panes under that lock leave their
    // locked block before calling it.
    CChartTickViewDoc* doc = GetTickDoc();
    if (doc == nullptr) return;
    {
        // The raw pointers are valid only while no pane is removed, so the lock covers both
        // collecting them and SaveStudies reading through them. It is released before the file is
        // written.
        std::scoped_lock g(PaneLock);
        std::vector<CChartPane*> raw;
        raw.reserve(Panes.size());
        for (const auto& p : Panes) raw.push_back(p.get());
        doc->SaveStudies(raw.data(), static_cast<int>(raw.size()));
    }
    WriteWindowDocument(*doc);
}

void CChartTickView::RecomputePanes() {
    if (IsValid == 0) return;
    // dataLock comes before PaneLock wherever this file takes both. Taking them the other way
    // round in one place could deadlock two threads.
    std::scoped_lock d(dataLock);
    std::scoped_lock g(PaneLock);
    for (auto& p : Panes) {
        p->Recalculate(CChartPane::kFullRecalc);
        p->RecalculateChildren(CChartPane::kFullRecalc);
    }
}

// ---------------------------------------------------------------- zoom, scroll, fit

void CChartTickView::OnRefresh() { RedrawChart(); }

void CChartTickView::OnZoomIn() {
    // Leaving fit mode lands on spacing 1 and not 2: the first zoom in only ends the fitting, the
    // next one widens the bars.
    if (FitMode == 1) {
        BarSpacing = 1;
        FitMode = 0;
        scrollMax = barCount;
    } else {
        ++BarSpacing;
    }
    // The test includes the limit itself, so the step from 99 to 100 already disables the command
    // and no extra click is needed to find the end.
    if (BarSpacing >= kMaxSpacing) {
        BarSpacing = kMaxSpacing;
        CanZoomIn = 0;
    }
    CanZoomOut = 1;
    UpdateBarMetrics();
    ResetScroll();
    StoreZoom(*this);
    RedrawChart();
}

void CChartTickView::OnZoomOut() {
    --BarSpacing;
    // Fit mode is the step below spacing 1. From 2 the first zoom out gives 1, and the next
    // reaches 0, which is put back to 1 with fit mode switched on and further zooming out
    // disabled.
    if (BarSpacing < 1) {
        BarSpacing = 1;
        CanZoomOut = 0;
        FitMode = 1;
    }
    CanZoomIn = 1;
    UpdateBarMetrics();
    ResetScroll();
    // Stored after UpdateBarMetrics and ResetScroll, so the document gets the values the view ends
    // up with.
    StoreZoom(*this);
    RedrawChart();
}

void CChartTickView::OnScrollLeft() {
    // The command is disabled by the click that finds the view already at bar 0, not by the one
    // that arrives there: from bar 1 one click moves to 0 and the next clears the flag.
    if (FirstVisibleBar == 0) {
        CanScrollLeft = 0;
    } else {
        FirstVisibleBar = scrollBar.SetPos(FirstVisibleBar - 1);
        RedrawChart();
    }
    CanScrollRight = 1;
}

void CChartTickView::OnScrollRight() {
    // Up to the strip's last position: half a page of room after the newest bar, never a page
    // that shows nothing.
    if (FirstVisibleBar < scrollBar.MaxPos()) {
        // The position is taken from what SetPos returns and not from the requested number, so the
        // view and the strip agree on the first bar.
        FirstVisibleBar = scrollBar.SetPos(FirstVisibleBar + 1);
        RedrawChart();
    } else {
        CanScrollRight = 0;
    }
    CanScrollLeft = 1;
}

void CChartTickView::OnPageUp() {
    CanScrollRight = 1;
    if (FirstVisibleBar > 0) {
        // A page that would start before the first bar is cut to 0: from bar 30 with 50 bars to a
        // page, 30 - 50 = -20 becomes 0. Unlike the single step, this disables scrolling left at
        // once.
        FirstVisibleBar = scrollBar.SetPos(std::max(0, FirstVisibleBar - PageBars));
        if (FirstVisibleBar == 0) CanScrollLeft = 0;
        RedrawChart();
    }
}

void CChartTickView::OnPageDown() {
    CanScrollLeft = 1;
    // Moves only if bars remain beyond the current page. With first bar 100, 50 bars to a page and
    // scrollMax 150, 150 < 150 fails and the view stays.
    if (FirstVisibleBar + PageBars < scrollMax) {
        // The strip keeps the page within the bars.
        FirstVisibleBar = scrollBar.SetPos(FirstVisibleBar + PageBars);
        RedrawChart();
    }
}

void CChartTickView::OnFitToWindow() {
    if (FitMode == 1) {
        FitMode = 0;
        BarSpacing = kUnfitSpacing;
    } else {
        BarSpacing = 1;
        FitMode = 1;
    }
    UpdateBarMetrics();
    // Without loaded data there is nothing to scroll or draw, but the choice is still stored
    // below.
    if (IsValid) {
        ResetScroll();
        RedrawChart();
    }
    StoreZoom(*this);
}

void CChartTickView::OnUpdateZoomIn(pf::CmdUI* ui) { ui->Enable(CanZoomIn != 0); }
void CChartTickView::OnUpdateZoomOut(pf::CmdUI* ui) { ui->Enable(CanZoomOut != 0); }
void CChartTickView::OnUpdateScrollLeft(pf::CmdUI* ui) { ui->Enable(CanScrollLeft != 0); }
void CChartTickView::OnUpdateScrollRight(pf::CmdUI* ui) { ui->Enable(CanScrollRight != 0); }
void CChartTickView::OnUpdateFitToWindow(pf::CmdUI* ui) { ui->SetCheck(FitMode == 1 ? 1 : 0); }

// ---------------------------------------------------------------- ticks per candle, style

bool CChartTickView::ApplyTicksPerCandle(const std::string& text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // Empty or blank input is refused before any state is touched. For " 25 " the trimmed range is
    // b = 1, e = 3.
    if (b == e) return false;
    // Only digits pass, so signs, decimal points and inner spaces are refused here; strtol alone
    // would accept "-5" or read "12x" as 12.
    for (size_t i = b; i < e; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // would make a good number look bad. The INT_MAX test is needed where long is wider than int,
    // and n < 1 catches "0".
    errno = 0;
    const long n = std::strtol(text.c_str() + b, nullptr, 10);
    if (errno != 0 || n < 1 || n > INT_MAX) return false;
    ticksPerCandle = static_cast<int>(n);
    if (CChartTickViewDoc* doc = GetTickDoc()) {
        doc->settings.ticksPerCandle = ticksPerCandle;
        WriteWindowDocument(*doc);
    }
    // The close line does not group ticks, so the new count is only remembered; SetChartStyle
    // rebuilds the candles when the user switches to them.
    if (!IsCandleStyle()) return true;
    SetTitleForStyle();
    // Candles first, then the panes, so that the studies are computed over the regrouped bars.
    RebuildCandles();
    RecomputePanes();
    if (IsValid) ResetScroll();
    RedrawChart();
    return true;
}

void CChartTickView::OnTicksPerCandle() {
    CTickChartConfigDlg dlg(this);
    dlg.ticksText = std::to_string(ticksPerCandle);
    if (dlg.DoModal() != pf::IDOK) return;
    // Text that fails the checks leaves the previous count in force.
    ApplyTicksPerCandle(dlg.ticksText);
}

void CChartTickView::SetChartStyle(int style) {
    // Choosing the current style again is ignored too, which spares a full rebuild and a file
    // write.
    if ((style != kCandleStyle && style != kCloseLineStyle) || style == ChartStyle) return;
    ChartStyle = style;
    // Changed in memory only; SaveStudiesToDocument below writes the whole document, this field
    // included.
    if (CChartTickViewDoc* doc = GetTickDoc()) doc->settings.chartStyle = style;
    if (style == kCandleStyle) {
        RebuildCandles();
        // barCount counts candles in one style and single ticks in the other. It has to be
        // switched before the layout and scroll steps below.
        barCount = CandleCount();
    } else {
        barCount = TickCount();
    }
    SetTitleForStyle();
    RecomputePanes();
    ResetPaneRatios();
    RecalcChartLayout();
    SaveStudiesToDocument();
    ResetScroll();
    // In fit mode the spacing follows the new bar count.
    StoreZoom(*this);
    RedrawChart();
}

// ---------------------------------------------------------------- the indicator dialog's operations

void CChartTickView::AddStudyPane(const CChartPara& record) {
    {
        std::scoped_lock d(dataLock);
        std::scoped_lock g(PaneLock);
        // At the pane limit the request is dropped without any change; the early returns release
        // both locks.
        if (static_cast<int>(Panes.size()) >= kMaxPanes) return;
        std::unique_ptr<CChartPane> pane = MakeStudyPane(this, record.GetKind(), 0);
        if (!pane) return;
        pane->Para.CopyFrom(record);
        // The copied record may bring child studies along; the new pane starts without them.
        pane->Para.ClearStudies();
        // Without loaded data the pane is added uncomputed.
        if (IsValid != 0) pane->Recalculate(CChartPane::kFullRecalc);
        Panes.push_back(std::move(pane));
    }
    ResetPaneRatios();
    RecalcChartLayout();
    SaveStudiesToDocument();   // with the new ratios
    if (IsValid != 0) RedrawChart();
}

void CChartTickView::RemoveStudyPane(int index) {
    // The shared routine is handed the save as a callback, so it decides when during the removal
    // the document is written.
    RemoveChartPane(*this, *this, index, [this] { SaveStudiesToDocument(); });
}

void CChartTickView::AddOverlay(const CChartPara& record) {
    const int kind = record.GetKind();
    bool added = false;
    {
        std::scoped_lock d(dataLock);
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        // A null result means the pane did not take the overlay; then MainStudy and the document
        // stay as they are.
        added = Panes[0]->AddOverlay(record) != nullptr;
        if (added) {
            bool inMain = false;
            // MainStudy keeps its own copy of each price pane overlay, at most one added per kind,
            // so an overlay already recorded is not added twice. Empty entries in the list are
            // skipped.
            for (const auto& o : MainStudy.GetOverlays()) inMain = inMain || (o && o->GetKind() == kind);
            if (!inMain) MainStudy.AddOverlay(std::make_shared<CChartPara>(record));
            if (IsValid != 0) Panes[0]->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    if (added) SaveStudiesToDocument();
    RecalcChartLayout();
    if (IsValid != 0) RedrawChart();
}

void CChartTickView::RemoveOverlay(int kind) {
    {
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        const CChartPane* o = Panes[0]->FindOverlay(kind);
        if (o == nullptr) return;
        // Nothing may keep pointing at the overlay once it is freed.
        if (DragStudy == o) {
            DragStudy = nullptr;
            DragSourcePane = -1;
            StudyDragging = 0;
        }
        Panes[0]->RemoveOverlay(kind);
        // Undoes the second half of AddOverlay: the overlay's record must leave MainStudy along
        // with the pane's own overlay, or the two lists would disagree.
        RemoveFromMainStudy(MainStudy, kind);
    }
    SaveStudiesToDocument();
    RecalcChartLayout();
    if (IsValid != 0) RedrawChart();
}

void CChartTickView::OnIndicators() {
    if (IsValid == 0) return;
    TickViewOps ops(*this);
    COverlayDlg dlg(ops, this);
    dlg.DoModal();
}

void CChartTickView::OnUpdateWhileLoaded(pf::CmdUI* ui) { ui->Enable(IsValid != 0); }

// ---------------------------------------------------------------- the two sheets

void CChartTickView::OnParameters() {
    // The sheet edits a copy, so cancelling leaves OverlayDefaults untouched.
    ChartOverlayTable table = OverlayDefaults;
    if (!RunChartParameterSheet(table, nullptr, this)) return;
    // Only these kinds are taken over whole, and of kind 57 only its first colour; changes to
    // other entries of the copy are dropped.
    for (int kind : {52, 53, 39, 38, 36, 37}) OverlayDefaults[static_cast<size_t>(kind)] = table[static_cast<size_t>(kind)];
    OverlayDefaults[57].SetColor(0, table[57].GetColor(0));
    if (IsValid != 0) {
        RecomputePanes();
        RedrawChart();
    }
    CChartTickViewDoc* doc = GetTickDoc();
    if (doc == nullptr) return;
    ChartSettings& cs = doc->settings;
    // The view's table and the document's are separate containers, so the loop stops at the
    // shorter one.
    for (size_t k = 0; k < OverlayDefaults.size() && k < cs.studyDefaults.size(); ++k) {
        const ChartOverlayDefaults& od = OverlayDefaults[k];
        StudyDefaults& sd = cs.studyDefaults[k];
        sd.enabled = od.enabled;
        sd.intParam = od.ints;
        for (size_t i = 0; i < od.colors.size(); ++i) sd.colour[i] = od.colors[i];
        sd.doubleParam = od.doubles;
    }
    cs.pfReversal = ReversalAmount;
    if (BoxSize > 0) cs.pfBoxSize = BoxSize;   // the file refuses a box of 0 or below
    WriteWindowDocument(*doc);
}

void CChartTickView::OnChartDefault() {
    ChartDefaultValues v = ChartDefaultValuesFromHost(*this);
    v.priceDisplay = LegendBox;
    if (!RunChartDefaultSheet(v, ChartDefaultVariant::TickChart, this)) return;
    CChartTickViewDoc* doc = GetTickDoc();
    // Each option is held twice, in GeneralOptions and in a named flag; both are set together so
    // they cannot drift apart.
    GeneralOptions[0] = FillCandles = v.fillCandles;
    GeneralOptions[1] = ShowGrid = v.grid;
    GeneralOptions[2] = UseOutlineColor = v.border;
    // The document's order; the crosshair colour follows the background by itself.
    pf::COLORREF* host[] = {&DownColor, &UpColor,    &UpWickColor, &DownWickColor, &BackColor,   &DrawingColor,
                            &FrameColor, &ScaleColor, &GridColor,   &DateGridColor, &OutlineColor};
    // Sheet, view and document share one colour index, so an entry inserted into host would shift
    // every later colour.
    for (size_t i = 0; i < v.colors.size() && i < std::size(host); ++i) *host[i] = v.colors[i];
    // Sizes come back positive; each font keeps the sign of its height.
    const int h1 = Font1Height < 0 ? -v.messageFont.size : v.messageFont.size;
    // With a stored height of -14 and a chosen size of 16 the result is -16; a stored 14 gives 16.
    // In Windows fonts the sign selects character height or cell height, so losing it would change
    // the drawn size.
    const int h2 = Font2Height < 0 ? -v.scaleFont.size : v.scaleFont.size;
    StoreFonts(*this, v.messageFont.face.c_str(), h1, v.messageFont.weight, v.messageFont.italic,
               v.scaleFont.face.c_str(), h2, v.scaleFont.weight, v.scaleFont.italic);
    // Reduced to 0 or 1 because Load refuses any other legendBox.
    LegendBox = v.priceDisplay != 0 ? 1 : 0;
    PriceOnAxis = LegendBox;
    if (doc != nullptr) {
        doc->generalOptions = {GeneralOptions[0], GeneralOptions[1], GeneralOptions[2]};
        for (size_t i = 0; i < doc->colours.size() && i < v.colors.size(); ++i) doc->colours[i] = v.colors[i];
        doc->settings.legendBox = LegendBox;
        WriteWindowDocument(*doc);
    }
    RecalcChartLayout();
    LayoutPanes();
    if (IsValid != 0) ResetScroll();
    RedrawChart();
}

void CChartTickView::ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                                     const char* face2, int32_t height2, int32_t weight2, int32_t style2) {
    StoreFonts(*this, face1, height1, weight1, style1, face2, height2, weight2, style2);
    if (CChartTickViewDoc* doc = GetTickDoc()) WriteWindowDocument(*doc);
    RecalcChartLayout();
    RedrawChart();
}

// ---------------------------------------------------------------- the right-clicked study

void CChartTickView::OnStudyParameters() {
    CChartPane* study = nullptr;
    {
        std::scoped_lock g(PaneLock);
        if (!StudyStillThere(*this, DragSourcePane, DragStudy)) return;
        study = DragStudy;
    }
    // The lock is not held while the dialog is open, since a modal dialog keeps handling messages
    // and other users of the panes would wait for as long as it is shown.
    CIndicatorParamDlg dlg(study->Para, this);
    if (dlg.DoModal() != pf::IDOK) return;
    if (IsValid != 0) {
        std::scoped_lock d(dataLock);
        std::scoped_lock g(PaneLock);
        // Looked up again because the panes may have changed during the dialog. The local pointer
        // is compared, not DragStudy, which may by now name another study.
        if (StudyStillThere(*this, DragSourcePane, study)) {
            study->Recalculate(CChartPane::kFullRecalc);
            study->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    RedrawChart();
    SaveStudiesToDocument();
}

void CChartTickView::OnCloseStudy() {
    int removePane = -1;
    int overlayKind = -1;
    {
        // Only the decision is made under the lock. Removing a pane or a price pane overlay
        // happens after this block because RemoveOverlay takes PaneLock itself.
        std::scoped_lock g(PaneLock);
        if (!StudyStillThere(*this, DragSourcePane, DragStudy)) return;
        CChartPane& pane = *Panes[static_cast<size_t>(DragSourcePane)];
        if (DragStudy == &pane) {
            removePane = DragSourcePane;
        } else if (DragStudy->Role == 2) {
            overlayKind = DragStudy->Kind;
        } else {
            CChartPane* tab = DragStudy;
            // Cleared before the tab is removed, so the member never points at a freed study.
            DragStudy = nullptr;
            pane.RemoveTabStudy(tab);
        }
    }
    if (removePane >= 0) {
        RemoveStudyPane(removePane);   // the price pane stays
        return;
    }
    if (overlayKind >= 0) {
        // Price pane overlays also have a record in MainStudy, so they go through RemoveOverlay,
        // which drops both. Overlays of other panes have no such record and are removed directly.
        if (DragSourcePane == 0) {
            RemoveOverlay(overlayKind);
        } else {
            std::scoped_lock g(PaneLock);
            DragStudy = nullptr;
            Panes[static_cast<size_t>(DragSourcePane)]->RemoveOverlay(overlayKind);
        }
    }
    DragStudy = nullptr;
    DragSourcePane = -1;
    RecalcChartLayout();
    if (IsValid != 0) ResetScroll();
    RedrawChart();
    SaveStudiesToDocument();
}

// ---------------------------------------------------------------- window

void CChartTickView::OnAlwaysOnTop() {
    alwaysOnTop = ToggleAlwaysOnTop(g_FloatingWindows.load() != 0);
    if (CChartTickViewDoc* doc = GetTickDoc()) {
        doc->SetAlwaysOnTop(alwaysOnTop);
        WriteWindowDocument(*doc);
    }
}

void CChartTickView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(alwaysOnTop != 0 ? 1 : 0);
    ui->Enable(g_FloatingWindows.load() != 0);
}

void CChartTickView::OnShowToolbar() {
    pf::FrameWnd* frame = GetParentFrame();
    if (frame == nullptr) return;
    ToggleFrameToolbar(frame);
    if (CChartTickViewDoc* doc = GetTickDoc()) {
        // The state is read back from the frame after the toggle, so the file records what is
        // really shown.
        doc->toolbarVisible = IsFrameToolbarVisible(frame) ? 1 : 0;
        WriteWindowDocument(*doc);
    }
}

void CChartTickView::OnUpdateShowToolbar(pf::CmdUI* ui) {
    pf::FrameWnd* frame = GetParentFrame();
    // A view without a parent frame shows the command unchecked.
    ui->SetCheck(frame != nullptr && IsFrameToolbarVisible(frame) ? 1 : 0);
}
