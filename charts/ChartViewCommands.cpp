// The chart view's commands on studies and settings: the indicator dialog, the Parameter and
// Chart Default sheets, the right-clicked study's parameters and close, the chart style, the
// error-tick correction, and the operations the dialogs call (panes and overlays added and
// removed). Every change is written into the window's document at once.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "charts/ChartKinds.h"
#include "charts/ChartDefaultPages.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartPane.h"
#include "charts/ChartParaPages.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/ChartStyles.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/ChartViewOps.h"
#include "charts/ChartWindowShared.h"
#include "charts/IndicatorParamDlg.h"
#include "charts/OverlayDlg.h"
#include "charts/StudyPane.h"

namespace {

// The view as the chart dialogs see it.
class ChartViewOpsOf final : public CChartHostOps {
public:
    // The same view goes to the base class and to v_, so the shared operations and the overrides
    // below act on one window.
    explicit ChartViewOpsOf(CChartView2& v) : CChartHostOps(v), v_(v) {}
    void SetChartStyle(int style) override { v_.SetChartType(style); }
    void AddOverlay(const CChartPara& para) override { v_.AddOverlay(para); }
    void RemoveOverlay(int kind) override { v_.RemoveOverlay(kind); }
    void AddStudyPane(const CChartPara& para) override { v_.AddStudyPane(para); }
    void RemoveStudyPane(int position) override { v_.RemovePane(position); }
    // The line is added through the view and its document together, so a view without a document
    // ignores the request.
    void AddSupportLine(double price, pf::COLORREF colour) override {
        CChartViewDoc* doc = v_.GetChartDoc();
        if (doc == nullptr) return;
        ::AddSupportLine(v_, *doc, price, colour);
        // Saving comes before the redraw and also writes the window's file, so the new line is
        // stored as soon as it is added.
        v_.SaveStudiesToDocument();
        v_.RedrawChart();
    }
    void RecomputeStudies() override { v_.RecomputeStudies(); }
    void ReloadChartData() override { v_.ReloadData(); }
    bool IsTickChart() const override { return false; }

private:
    // Borrowed, not owned: the object must not outlive the view. The commands below create it on
    // the stack for the length of one modal dialog.
    CChartView2& v_;
};

}  // namespace

// ---------------------------------------------------------------- document

void CChartView2::SaveStudiesToDocument() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    {
        // SaveStudies reads the panes through borrowed pointers, so the lock has to cover the
        // whole call. The file is written only after the lock is released.
        std::scoped_lock g(PaneLock);
        std::vector<CChartPane*> raw;
        raw.reserve(Panes.size());
        for (const auto& p : Panes) raw.push_back(p.get());
        doc->SaveStudies(raw.data(), static_cast<int>(raw.size()));
    }
    WriteWindowDocument(*doc);
}

// ---------------------------------------------------------------- studies and overlays

void CChartView2::AddStudyPane(const CChartPara& record) {
    {
        std::scoped_lock g(PaneLock);
        // A window that already has kMaxPanes panes ignores the request: nothing is added, laid
        // out or saved.
        if (static_cast<int>(Panes.size()) >= kMaxPanes) return;
        std::unique_ptr<CChartPane> pane = MakeStudyPane(this, record.GetKind(), 0);
        if (!pane) return;
        // The pane gets its own copy of the record, so the caller's record may go away afterwards.
        // ClearStudies has to follow the copy, because a copy made later could bring the cleared
        // entries back.
        pane->Para.CopyFrom(record);
        pane->Para.ClearStudies();
        // Without loaded data the pane is added uncalculated; its parameters are still stored.
        if (IsValid != 0) pane->Recalculate(CChartPane::kFullRecalc);
        Panes.push_back(std::move(pane));
    }
    // The pane is already in the list here, so the ratios and the layout are worked out with it
    // included. PaneLock was released at the end of the block above.
    ResetPaneRatios();
    RecalcChartLayout();
    SaveStudiesToDocument();  // with the new ratios
    if (IsValid != 0) RedrawChart();
}

// An overlay is held twice: as a study in the price pane, Panes[0], and as a record in MainStudy.
// Both are changed under one lock so that they stay in step. RemoveOverlay undoes both.
void CChartView2::AddOverlay(const CChartPara& record) {
    const int kind = record.GetKind();
    bool added = false;
    {
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        // A null result means the pane did not take the overlay. MainStudy and the document then
        // stay as they are, and only the layout and redraw below still run.
        added = Panes[0]->AddOverlay(record) != nullptr;
        if (added) {
            bool inMain = false;
            // Looks for a record of the same kind, skipping null entries, so that MainStudy does
            // not get a second one. A record already there stays with its old parameters.
            for (const auto& o : MainStudy.GetOverlays()) inMain = inMain || (o && o->GetKind() == kind);
            if (!inMain) MainStudy.AddOverlay(std::make_shared<CChartPara>(record));
        }
    }
    if (added) {
        // Kind 57 draws on a series of its own, so it is subscribed instead of being calculated
        // here. Other kinds are calculated at once if the bars are loaded; the lock is taken again
        // because the block above released it.
        if (kind == 57) {
            SubscribeVwap();
        } else if (IsValid != 0) {
            std::scoped_lock g(PaneLock);
            Panes[0]->RecalculateChildren(CChartPane::kFullRecalc);
        }
        SaveStudiesToDocument();
    }
    RecalcChartLayout();
    if (IsValid != 0) RedrawChart();
}

// Works in two stages: under PaneLock the overlay is looked up, its series key noted and the study
// removed; after the lock is released, its series are unsubscribed, the document saved and the
// window redrawn.
void CChartView2::RemoveOverlay(int kind) {
    bool had = false;
    std::string compareKey;
    int compareKind = 1;
    {
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        const CChartPane* o = Panes[0]->FindOverlay(kind);
        had = o != nullptr;
        // The key and kind of the compared series are copied out now, because the overlay that
        // holds them is gone by the time UnsubscribeSeries needs them.
        if (o != nullptr && kind == 56) {
            compareKey = o->Para.GetName();
            compareKind = o->Para.GetCompareFlag();
        }
        // Nothing may keep pointing at the overlay once it is freed.
        if (o != nullptr && DragStudy == o) {
            DragStudy = nullptr;
            DragSourcePane = -1;
            StudyDragging = 0;
        }
        Panes[0]->RemoveOverlay(kind);
        // MainStudy must lose the kind as well, or the next AddOverlay would find the old record
        // and keep it in place of the new parameters.
        RemoveFromMainStudy(MainStudy, kind);
    }
    if (!had) return;
    // The overlay's own series go with it: nothing else would release them later.
    if (kind == 57) UnsubscribeVwap(Symbol, SymbolKind);
    if (kind == 56) {
        {
            // The comparison bars are guarded by barLock, not PaneLock. The two locks are taken
            // one after the other here, not nested.
            std::scoped_lock g(barLock);
            CompareBars.clear();
        }
        // An empty key means there is no compared series to release. Otherwise the release uses
        // the chart's own period code.
        if (!compareKey.empty()) UnsubscribeSeries(compareKey, compareKind, PeriodCode);
    }
    SaveStudiesToDocument();
    RecalcChartLayout();
    if (IsValid != 0) RedrawChart();
}

// The shared helper does the removal and receives the save as a callback, so the helper decides
// when the document is written.
void CChartView2::RemovePane(int index) {
    RemoveChartPane(*this, *this, index, [this] { SaveStudiesToDocument(); });
}

// Recalculates each pane and then the studies inside it, but saves nothing: a caller that has
// changed parameters must store them itself.
void CChartView2::RecomputeStudies() {
    if (IsValid == 0) return;
    {
        std::scoped_lock g(PaneLock);
        for (auto& p : Panes) {
            p->Recalculate(CChartPane::kFullRecalc);
            p->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    RedrawChart();
}

// ---------------------------------------------------------------- chart style

void CChartView2::SetChartType(int style) {
    // Done before the style changes, and only on a real switch to point and figure. Each call
    // saves and redraws by itself, and does nothing visible if the overlay is not there.
    if (style == kChartStylePointFigure && ChartStyle != style) {
        // Point and figure keeps no overlays; these two hold series of their own.
        RemoveOverlay(56);
        RemoveOverlay(57);
    }
    // The helper gets barLock to take by itself, so it is not held here. If it reports no change,
    // the document and the window are left alone.
    const ChartStyleChange c = ApplyChartStyle(*this, style, pfBoxFixed, &barLock);
    if (!c.changed) return;
    // The count belongs to the new style; under point and figure, for example, it is the number of
    // columns. It is set before the fitting and scrolling below.
    activeBarCount = c.activeBarCount;
    UpdateBarGap();
    FitOrScroll();
    ResetPaneRatios();
    // These fields only change the document in memory. SaveStudiesToDocument below writes the
    // file, so they have to be filled in before it.
    if (CChartViewDoc* doc = GetChartDoc()) {
        doc->settings.chartStyle = ChartStyle;
        doc->barSpacing = BarSpacing;
        doc->fitMode = FitMode;
    }
    SaveStudiesToDocument();
    UpdateTitle();
    RedrawChart();
}

// ---------------------------------------------------------------- settings

void CChartView2::ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                                  const char* face2, int32_t height2, int32_t weight2, int32_t style2) {
    // The variant for a single change: it writes the file at once. OnChartDefault calls
    // StoreChartFonts with false instead, to join several changes into one write.
    StoreChartFonts(face1, height1, weight1, style1, face2, height2, weight2, style2, true);
}

void CChartView2::StoreChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                                  const char* face2, int32_t height2, int32_t weight2, int32_t style2, bool write) {
    // A null face is taken as an empty name, since building a string from a null pointer is not
    // allowed. The document is later filled from the member for the same reason.
    Font1Face = face1 != nullptr ? face1 : "";
    Font1Height = height1;
    Font1Weight = weight1;
    Font1Italic = style1;
    Font2Face = face2 != nullptr ? face2 : "";
    Font2Height = height2;
    Font2Weight = weight2;
    Font2Italic = style2;
    CChartViewDoc* doc = GetChartDoc();
    // Without a document the fonts still apply to the view; they are just not stored.
    if (doc == nullptr) return;
    doc->font1Face = Font1Face;
    doc->font1Height = height1;
    doc->font1Weight = weight1;
    doc->font1Italic = style1;
    doc->font2Face = Font2Face;
    doc->font2Height = height2;
    doc->font2Weight = weight2;
    doc->font2Italic = style2;
    if (write) WriteWindowDocument(*doc);
}

void CChartView2::SetChartColors(const std::array<pf::COLORREF, 11>& colours, bool write) {
    // The document's order; XorColor follows the background by itself.
    pf::COLORREF* host[] = {&DownColor, &UpColor,    &UpWickColor, &DownWickColor, &BackColor,   &DrawingColor,
                            &FrameColor, &ScaleColor, &GridColor,   &DateGridColor, &OutlineColor};
    // The table has 11 entries, as many as the array, so the index fits both. The position decides
    // the meaning: colours[0] goes to DownColor, colours[4] to BackColor and colours[10] to
    // OutlineColor.
    for (size_t i = 0; i < colours.size(); ++i) *host[i] = colours[i];
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    for (size_t i = 0; i < colours.size() && i < doc->colours.size(); ++i) doc->colours[i] = colours[i];
    if (write) WriteWindowDocument(*doc);
}

// Each option is held twice in the view, in GeneralOptions and in a flag of its own, and both must
// be set together. Pass only 0 or 1: the values are stored as given, and loading refuses a file
// with other numbers.
void CChartView2::SetGeneralOptions(int colouredCandles, int grid, int border, bool write) {
    GeneralOptions[0] = colouredCandles;
    GeneralOptions[1] = grid;
    GeneralOptions[2] = border;
    FillCandles = colouredCandles;
    ShowGrid = grid;
    UseOutlineColor = border;
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    doc->generalOptions = {colouredCandles, grid, border};
    if (write) WriteWindowDocument(*doc);
}

void CChartView2::SetExtendedHours(int flag, bool write) {
    // Any nonzero flag becomes 1, the only value besides 0 that loading accepts. Bars already
    // loaded are not touched; OnChartDefault asks for the series again when the flag has changed.
    extendedHours = flag != 0 ? 1 : 0;
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    doc->extendedHours = extendedHours;
    if (write) WriteWindowDocument(*doc);
}

// Drops the loaded bars and asks for the series again. Until new data makes the chart valid, the
// commands that test IsValid do nothing.
void CChartView2::RequestSeriesAgain() {
    {
        std::scoped_lock g(barLock);
        PriceBars.clear();
        Columns.clear();
    }
    // Both counts must go to 0 along with the bars, or they would still allow indexes into the
    // emptied lists.
    loadedBarCount = 0;
    activeBarCount = 0;
    IsValid = 0;
    // A spread has one composite subscription built from both symbols. It is released under its
    // key and made again, and the single-symbol path below is skipped.
    if (IsSpreadChart()) {
        UnsubscribeComposite(SpreadKey, BarMinutes);
        SubscribeSpread(Symbol, SymbolKind, Symbol2, Symbol2Kind, BarMinutes);
        return;
    }
    // A second registration and its release: the service delivers the series once more.
    SubscribeSeries(Symbol, SymbolKind, PeriodCode);
    UnsubscribeSeries(Symbol, SymbolKind, PeriodCode);
    // This overlay has a subscription apart from the price bars, so it has to be renewed
    // separately.
    if (HasVwapOverlay()) {
        UnsubscribeVwap(Symbol, SymbolKind);
        SubscribeVwap();
    }
}

// ---------------------------------------------------------------- commands

void CChartView2::OnIndicators() {
    if (IsValid == 0) return;
    ChartViewOpsOf ops(*this);
    // The dialog makes its changes through ops while it is open, and each of them is saved there.
    // That is why the result of DoModal is not looked at.
    COverlayDlg dlg(ops, this);
    dlg.DoModal();
}

void CChartView2::OnUpdateWhileLoaded(pf::CmdUI* ui) { ui->Enable(IsValid != 0); }

// Copies the view's settings into the sheet, and on OK takes them back in steps: study defaults,
// price scale, point and figure values, then the comparison or spread group. After that it
// recalculates, redraws and stores everything in the document. Cancel leaves the view as it was.
void CChartView2::OnParameters() {
    ChartMainSettings ms;
    ms.reversalAmount = ReversalAmount;
    ms.boxSize = BoxSize;
    ms.spreadBasis = SpreadBasis;
    // The page's first ticker is a spread's ticker A, which the view keeps as its second symbol.
    ms.multiplier1 = Multiplier2;
    ms.multiplier2 = Multiplier1;
    ms.limitSwitch = autoPriceRange;
    ms.highLimit = priceRangeHigh;
    ms.lowLimit = priceRangeLow;
    CChartParaPageMain main(ms);
    // The sheet gets a copy of the comparison overlay's record, so edits do not reach the live
    // overlay directly. hasCompare tells a real copy from the blank record.
    CChartPara compare(56);
    bool hasCompare = false;
    if (const CChartPara* cmp = CompareOverlay()) {
        compare.CopyFrom(*cmp);
        hasCompare = true;
    }
    main.Prepare(chartKind, ChartStyle, Symbol2, Symbol2Kind, Symbol, SymbolKind, hasCompare ? &compare : nullptr);
    // The sheet edits this copy, so a cancelled sheet leaves OverlayDefaults unchanged.
    ChartOverlayTable table = OverlayDefaults;
    if (!RunChartParameterSheet(table, &main, this)) return;

    // What the table pages edit.
    for (int kind : {52, 53, 39, 38, 36, 37}) OverlayDefaults[static_cast<size_t>(kind)] = table[static_cast<size_t>(kind)];
    // Only the colours of kind 57 are taken over; the other fields of its entry stay as they were.
    OverlayDefaults[57].colors = table[57].colors;

    const ChartMainSettings s = main.Settings();
    const int newAuto = s.limitSwitch != 0 ? 1 : 0;
    // Must be worked out before the members are overwritten. Limits count only in manual mode: a
    // high limit going from 100 to 120 is a change if the range is and stays manual, but none if
    // it is and stays automatic.
    const bool priceScaleChanged =
        newAuto != autoPriceRange || (newAuto == 0 && (s.highLimit != priceRangeHigh || s.lowLimit != priceRangeLow));
    bool pfRebuild = false;
    if (priceScaleChanged) {
        autoPriceRange = newAuto;
        // Switching to automatic leaves the last manual limits in place, and they are still stored
        // in the document below.
        if (newAuto == 0) {
            priceRangeHigh = s.highLimit;
            priceRangeLow = s.lowLimit;
        }
        if (ChartStyle == 4) pfRebuild = ApplyPointFigureSheet(*this, pfBoxFixed, s.boxSize, s.reversalAmount, true).rebuild;
    } else if (ChartStyle == 4) {
        const PointFigureSheetResult r = ApplyPointFigureSheet(*this, pfBoxFixed, s.boxSize, s.reversalAmount, false);
        pfRebuild = r.rebuild;
        if (r.stored) UpdateTitle();
    }
    // The comparison group (other charts) or the spread group (spread charts): a changed spread,
    // or any spread with a changed price scale, is stored and reloaded there.
    ApplyMainPageChartSettings(main, priceScaleChanged);
    // Other charts reload here after a changed price scale. A spread chart does so only when its
    // spread group was hidden, because otherwise the call above has already reloaded it.
    if (priceScaleChanged && (!IsSpreadChart() || main.m_spreadHidden != 0)) ReloadData();

    if (IsValid != 0) {
        if (ChartStyle == 4) {
            // The columns are built again only if the sheet result asked for it, and under barLock
            // because the bar data is involved. The active count then becomes the new number of
            // columns.
            if (pfRebuild) {
                std::scoped_lock g(barLock);
                activeBarCount = RebuildPointFigure(*this, pfBoxFixed).columnCount;
            }
            FitOrScroll();
            UpdateTitle();
        } else {
            std::scoped_lock g(PaneLock);
            for (auto& p : Panes) {
                p->Recalculate(CChartPane::kFullRecalc);
                p->RecalculateChildren(CChartPane::kFullRecalc);
            }
        }
    }
    RecalcChartLayout();
    if (IsValid != 0) RedrawChart();

    if (CChartViewDoc* doc = GetChartDoc()) {
        ChartSettings& cs = doc->settings;
        // The view's table and the document's may differ in length, so the copy stops at the
        // shorter one.
        for (size_t k = 0; k < OverlayDefaults.size() && k < cs.studyDefaults.size(); ++k) {
            const ChartOverlayDefaults& od = OverlayDefaults[k];
            StudyDefaults& sd = cs.studyDefaults[k];
            sd.enabled = od.enabled;
            sd.intParam = od.ints;
            for (size_t i = 0; i < od.colors.size(); ++i) sd.colour[i] = od.colors[i];
            sd.doubleParam = od.doubles;
        }
        cs.pfBoxFixed = pfBoxFixed;
        cs.pfReversal = ReversalAmount;
        if (IsUsableBoxSize(BoxSize)) cs.pfBoxSize = BoxSize;  // the file refuses a box of 0 or below
        cs.spreadPriceType = SpreadBasis;
        // Stored in the view's own order, not swapped: the exchange of the two multipliers above
        // concerns only the sheet's page.
        cs.spreadMultiplier1 = Multiplier1;
        cs.spreadMultiplier2 = Multiplier2;
        cs.autoPriceRange = autoPriceRange;
        cs.priceRangeHigh = priceRangeHigh;
        cs.priceRangeLow = priceRangeLow;
    }
    // The one write for all the settings filled in above, together with the current studies.
    SaveStudiesToDocument();
}

void CChartView2::OnChartDefault() {
    ChartDefaultValues v = ChartDefaultValuesFromHost(*this, extendedHours);
    v.priceDisplay = LegendBox;
    if (!RunChartDefaultSheet(v, ChartDefaultVariant::Chart, this)) return;
    // Kept before SetExtendedHours overwrites the member, so that a real change can be recognised
    // at the end.
    const int oldExtended = extendedHours;
    // One write of the file at the end, not one per setter.
    SetGeneralOptions(v.fillCandles, v.grid, v.border, false);
    SetExtendedHours(v.extendedHours, false);
    SetChartColors(v.colors, false);
    // Sizes come back positive; each font keeps the sign of its height.
    const int h1 = Font1Height < 0 ? -v.messageFont.size : v.messageFont.size;
    // With a height of -12 and a returned size of 14 the font gets -14; with a height of 12 it
    // gets 14.
    const int h2 = Font2Height < 0 ? -v.scaleFont.size : v.scaleFont.size;
    StoreChartFonts(v.messageFont.face.c_str(), h1, v.messageFont.weight, v.messageFont.italic,
                    v.scaleFont.face.c_str(), h2, v.scaleFont.weight, v.scaleFont.italic, false);
    // Reduced to 0 or 1, the range that loading accepts. PriceOnAxis takes the same value and must
    // follow each change made here.
    LegendBox = v.priceDisplay != 0 ? 1 : 0;
    PriceOnAxis = LegendBox;
    if (CChartViewDoc* doc = GetChartDoc()) {
        doc->settings.legendBox = LegendBox;
        WriteWindowDocument(*doc);
    }
    RecalcChartLayout();
    LayoutPanes();
    if (IsValid != 0) FitOrScroll();
    // A changed flag needs the series again, which empties the bars, so that branch does not
    // redraw. With no data loaded yet there is nothing to request again.
    if (extendedHours != oldExtended && IsValid != 0)
        RequestSeriesAgain();
    else
        RedrawChart();
}

void CChartView2::OnStudyParameters() {
    CChartPane* study = nullptr;
    {
        std::scoped_lock g(PaneLock);
        // The remembered pointer may be out of date, so it is checked against the panes under the
        // lock before it is used.
        if (!StudyStillThere(*this, DragSourcePane, DragStudy)) return;
        study = DragStudy;
    }
    // The dialog works on the study's own record, so nothing is copied back after OK; only the
    // calculation has to follow. PaneLock is not held while the dialog is open.
    CIndicatorParamDlg dlg(study->Para, this);
    if (dlg.DoModal() != pf::IDOK) return;
    {
        std::scoped_lock g(PaneLock);
        if (IsValid != 0) {
            study->Recalculate(CChartPane::kFullRecalc);
            study->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    RedrawChart();
    SaveStudiesToDocument();
}

// Under the lock it finds out what was clicked: a whole pane, an overlay on the price pane, an
// overlay on another pane, or a tab study. The last two are removed on the spot. The first two are
// only noted, because RemovePane and RemoveOverlay have to run after this lock is released.
void CChartView2::OnCloseStudy() {
    int removePane = -1;
    int priceOverlay = -1;
    {
        std::scoped_lock g(PaneLock);
        if (!StudyStillThere(*this, DragSourcePane, DragStudy)) return;
        CChartPane& pane = *Panes[static_cast<size_t>(DragSourcePane)];
        if (DragStudy == &pane) {
            removePane = DragSourcePane;
        } else if (DragStudy->Role == 2 && DragSourcePane == 0) {
            priceOverlay = DragStudy->Kind;   // RemoveOverlay releases its series too
        } else if (DragStudy->Role == 2) {
            // The kind is read and the pointer cleared before the removal, since the study may not
            // be touched afterwards.
            const int kind = DragStudy->Kind;
            DragStudy = nullptr;
            pane.RemoveOverlay(kind);
        } else {
            // The local copy still names the study for the removal after the member has been
            // cleared.
            CChartPane* tab = DragStudy;
            DragStudy = nullptr;
            pane.RemoveTabStudy(tab);
        }
    }
    if (removePane > 0) {
        RemovePane(removePane);
        return;
    }
    if (removePane == 0) return;  // the price pane stays
    if (priceOverlay >= 0) {
        RemoveOverlay(priceOverlay);
        DragStudy = nullptr;
        DragSourcePane = -1;
        return;
    }
    // Reached only when an overlay or a tab study was removed inside the block above. The pane
    // itself is still there, so a new layout is enough.
    DragSourcePane = -1;
    RecalcChartLayout();
    FitOrScroll();
    RedrawChart();
    SaveStudiesToDocument();
}

void CChartView2::OnFixErrorTick() {
    // Point and figure shows columns instead of single bars, so there is no bar to correct.
    if (IsValid == 0 || ChartStyle == 4) return;
    std::string label;
    if (IsSpreadChart()) {
        // Symbol2 comes first, as on the parameter page. With Multiplier2 at 1 and Multiplier1 at
        // 2.5 the label reads like "A*1.00 - B*2.50". A longer text is cut to fit the buffer.
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s*%.2f - %s*%.2f", SymbolKeyToDisplayText(Symbol2).c_str(), Multiplier2,
                      SymbolKeyToDisplayText(Symbol).c_str(), Multiplier1);
        label = buf;
    } else {
        label = SymbolKeyToDisplayText(Symbol);
    }
    ChartViewOpsOf ops(*this);
    CErrorTickDlg dlg(rightClickBar, &PriceBars, label, &ops, this);
    // Called by the dialog with a corrected bar. It stores the correction in the document under
    // this series' key and writes the file at once.
    dlg.m_recordCorrection = [this](const CChartSingleQuote& bar) {
        CChartViewDoc* doc = GetChartDoc();
        if (doc == nullptr) return;
        ChartCorrectionList& list = doc->CorrectionsFor(SeriesKey());
        // StoreBarCorrection works on plain values while the document keeps shared pointers, so
        // the list is copied out, changed and built again. Null entries are dropped on the way.
        std::vector<CChartSingleQuote> fixes;
        fixes.reserve(list.size());
        for (const auto& b : list)
            if (b) fixes.push_back(*b);
        StoreBarCorrection(fixes, bar);
        list.clear();
        for (const auto& b : fixes) list.push_back(std::make_shared<CChartSingleQuote>(b));
        WriteWindowDocument(*doc);
    };
    dlg.DoModal();
}

void CChartView2::OnUpdateFixErrorTick(pf::CmdUI* ui) {
    // The clicked bar must be one of the active ones: with 200 active bars, indexes 0 to 199
    // enable the command, while -1 and 200 do not.
    ui->Enable(IsValid != 0 && ChartStyle != 4 && rightClickBar >= 0 && rightClickBar < activeBarCount);
}

// ---------------------------------------------------------------- tick chart

void CChartView2::OnTickChart() {
    // A spread has no trades of its own: the tick chart shows its first symbol. Like the other
    // related charts it waits for the data: a key and kind not yet confirmed are not passed on.
    if (IsValid == 0 || Symbol.empty()) return;
    OpenTickChart(Symbol, SymbolKind);
}
