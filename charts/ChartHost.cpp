/*
 * Holds the state the panes draw from and does the work that spans the whole pane stack. Pane
 * weights are the source of the layout: LayoutPanes turns them into tops and bottoms, hit tests
 * and clipping read those rows, and ApplySplitter changes weights only, so a layout has to follow
 * it. A study drag goes from StudyLabelAt, which finds the study, to MoveStudyToPane, which reads
 * DragStudy, DragStudyKind and DragSourcePane. Code that touches Panes takes PaneLock first, and
 * nested calls rely on that lock being re-entrant.
 */
#include "charts/ChartHost.h"

#include <algorithm>
#include <cmath>

#include "charts/ChartPane.h"
#include "charts/DcState.h"
#include "charts/StudyPane.h"

// Parameter 1 is stored in slot 2 and parameter 2 in slot 1; the others keep their number. Enabled
// flags and integers must go through here, while colours and doubles are indexed directly. On -1
// the getters answer 0 and the setters drop the value.
int ChartOverlayDefaults::Slot(int index) {
    static constexpr int kSlots[6] = {0, 2, 1, 3, 4, 5};
    return index >= 0 && index < 6 ? kSlots[index] : -1;
}
int32_t ChartOverlayDefaults::GetEnabled(int index) const {
    int s = Slot(index);
    return s < 0 ? 0 : enabled[s];
}
int32_t ChartOverlayDefaults::GetInt(int index) const {
    int s = Slot(index);
    return s < 0 ? 0 : ints[s];
}
uint32_t ChartOverlayDefaults::GetColor(int index) const {
    return index >= 0 && index < 6 ? colors[index] : 0;
}
// Reading and writing differ past the third value: GetDouble(5) answers doubles[2], but
// SetDouble(5, v) stores nothing.
double ChartOverlayDefaults::GetDouble(int index) const {
    if (index < 0) return 0.0;
    return doubles[index >= 2 ? 2 : index];
}
void ChartOverlayDefaults::SetEnabled(int index, int32_t v) {
    if (int s = Slot(index); s >= 0) enabled[s] = v;
}
void ChartOverlayDefaults::SetInt(int index, int32_t v) {
    if (int s = Slot(index); s >= 0) ints[s] = v;
}
void ChartOverlayDefaults::SetColor(int index, uint32_t v) {
    if (index >= 0 && index < 6) colors[index] = v;
}
void ChartOverlayDefaults::SetDouble(int index, double v) {
    if (index >= 0 && index < 3) doubles[index] = v;
}
void ChartOverlayDefaults::FromPara(const CChartPara& para) {
    for (int i = 0; i < 6; ++i) {
        SetEnabled(i, para.GetEnabled(i));
        SetInt(i, para.GetIntParam(i));
        SetColor(i, para.GetColor(i));
    }
    for (int i = 0; i < 3; ++i) SetDouble(i, para.GetDoubleParam(i));
}
void ChartOverlayDefaults::ToPara(CChartPara& para) const {
    for (int i = 0; i < 6; ++i) {
        para.SetEnabled(i, GetEnabled(i));
        para.SetIntParam(i, GetInt(i));
        para.SetColor(i, GetColor(i));
    }
    for (int i = 0; i < 3; ++i) para.SetDoubleParam(i, GetDouble(i));
}

// Each overlay record starts with the parameters a newly built CChartPara of its kind holds, so
// the table is usable before any settings are read.
CChartHost::CChartHost() {
    for (int kind = 0; kind < kOverlayKinds; ++kind) {
        CChartPara p(kind);
        OverlayDefaults[static_cast<size_t>(kind)].FromPara(p);
    }
}

// The panes are built with a pointer to this host, and PaneLock is declared after Panes, so it
// would be destroyed before them. Clearing the stack here lets the panes go while the lock and the
// host's fields still exist.
CChartHost::~CChartHost() {
    pf::CsGuard g(PaneLock);
    Panes.clear();
}

// In style 4 the answer holds a span over Columns, not a copy, so it must not be kept across a
// change to that vector.
ChartActiveBars CChartHost::GetBars() const {
    ChartActiveBars a;
    if (ChartStyle == 4) {
        a.columns = Columns;
        a.isColumns = true;
    } else {
        a.bars = PriceBars;
    }
    return a;
}

ChartBars CChartHost::GetPriceBars() const { return PriceBars; }

// With BarGap 1, PlotLeft 0 and PlotRight 516 there are 0 + 516 - 16 = 500 columns, so 2000 bars
// at spacing 1 give 4.0 bars per column. The width test prevents a division by zero or a negative
// result before the window has a size.
double CChartHost::BarsPerSlot() const {
    if (BarSpacing != 1) return 1.0;
    int w = CompressedColumnCount();
    if (w <= 0) return 1.0;
    return static_cast<double>(GetBarCount()) * BarSpacing / w;
}

pf::Font CreateFontByFace(const std::string& face, int height, int weight, int italic) {
    return pf::Font::Create(height, 0, 0, 0, weight, italic != 0, false, false,
                            pf::DEFAULT_CHARSET, pf::OUT_DEFAULT_PRECIS, pf::CLIP_DEFAULT_PRECIS,
                            pf::PROOF_QUALITY, 4, face);
}

pf::Font CChartHost::CreateChartFont(int which) const {
    if (which == 1) return CreateFontByFace(Font1Face, Font1Height, Font1Weight, Font1Italic);
    return CreateFontByFace(Font2Face, Font2Height, Font2Weight, Font2Italic);
}

pf::Font CChartHost::CreateBoldFont() const {
    return CreateFontByFace(Font1Face, Font1Height, 700, Font1Italic);
}

// The caller has to keep the returned font and select it back when done, as DrawCrosshairInfo
// does.
pf::Font CChartHost::SelectCaptionFont(pf::DC& dc) const { return dc.SelectObject(CreateBoldFont()); }
pf::Font CChartHost::SelectValueFont(pf::DC& dc) const { return dc.SelectObject(CreateChartFont(1)); }
pf::Font CChartHost::SelectScaleFont(pf::DC& dc) const { return dc.SelectObject(CreateChartFont(0)); }

// MakeStudyPane answers null for kinds it does not build; the plain pane then needs its kind set
// both on itself and in its parameter record.
std::unique_ptr<CChartPane> CChartHost::CreateStudyPane(int kind, int role) {
    if (auto study = MakeStudyPane(this, kind, role)) return study;
    auto pane = std::make_unique<CChartPane>(this);
    pane->Kind = kind;
    pane->Role = role;
    pane->Para.SetKind(kind);
    return pane;
}

ChartOverlayDefaults* CChartHost::OverlayRecord(int kind) {
    return kind >= 0 && kind < kOverlayKinds ? &OverlayDefaults[static_cast<size_t>(kind)] : nullptr;
}
const ChartOverlayDefaults* CChartHost::OverlayRecord(int kind) const {
    return kind >= 0 && kind < kOverlayKinds ? &OverlayDefaults[static_cast<size_t>(kind)] : nullptr;
}

namespace {

// The standard height ratio of pane i (0 the price pane) in a stack of n.
double StandardPaneRatio(int n, int i) {
    if (n <= 1) return 1.0;
    double d = 0;
    if (n == 2) d = 1.0 / 3;
    else if (n == 3) d = 0.25;
    else if (n <= 5) d = 0.5 / (n - 1);
    else if (n <= 7) d = (2.0 / 3) / (n - 1);
    else if (n <= 9) d = 0.75 / (n - 1);
    else d = 0.8 / (n - 1);
    // The price pane takes what the others leave, so the ratios add up to 1. For n = 4, d is 0.5 /
    // 3, about 0.167, and pane 0 gets 0.5; for n = 10, d is about 0.089 and pane 0 gets 0.2.
    return i == 0 ? 1 - (n - 1) * d : d;
}

}  // namespace

void CChartHost::LayoutPanes() {
    pf::CsGuard g(PaneLock);
    const int n = static_cast<int>(Panes.size());
    // A stack below 1 would leave a blank band under the last pane, one above 1 would push the
    // lower panes out of the chart: either way the ratios are made to add up to 1.
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        CChartPara& para = Panes[static_cast<size_t>(i)]->Para;
        const double w = para.GetPaneWeight();
        // NaN would pass a plain w <= 0 test, hence the isfinite check. Weights 0 and 0.5 in a
        // stack of two become 2/3 and 0.5, and the scaling below turns them into about 0.571 and
        // 0.429.
        if (!std::isfinite(w) || w <= 0) para.SetPaneWeight(StandardPaneRatio(n, i));
        sum += para.GetPaneWeight();
    }
    // Weights near the largest double add up to infinity, and every share of it would be 0.
    if (!std::isfinite(sum)) {
        for (int i = 0; i < n; ++i) Panes[static_cast<size_t>(i)]->Para.SetPaneWeight(StandardPaneRatio(n, i));
        sum = 1;
    }
    // The tolerance keeps mere rounding noise from rewriting the stored weights at each layout.
    if (std::abs(sum - 1) > 1e-9)
        for (auto& pane : Panes) pane->Para.SetPaneWeight(pane->Para.GetPaneWeight() / sum);
    int y = 0;
    for (size_t i = 0; i < Panes.size(); ++i) {
        CChartPane& pane = *Panes[i];
        // Truncation can leave a spare row or so at the bottom but never overshoots. A ChartRect
        // 603 high with weights 0.5, 0.25 and 0.25 gives heights 301, 150 and 150. With a
        // DateAxisHeight of 20 the panes span 3 to 281, 301 to 451 and 451 to 601.
        const int h = static_cast<int>((ChartRect.bottom - ChartRect.top - 1) * pane.Para.GetPaneWeight());
        if (i == 0)
            pane.SetVerticalExtent(y + 3, y + h - DateAxisHeight);
        else
            pane.SetVerticalExtent(y, y + h);
        y += h;
    }
}

void CChartHost::ResetPaneRatios() {
    {
        pf::CsGuard g(PaneLock);
        const int n = static_cast<int>(Panes.size());
        for (int i = 0; i < n; ++i)
            Panes[static_cast<size_t>(i)]->Para.SetPaneWeight(StandardPaneRatio(n, i));
    }
    LayoutPanes();
}

// Both edges count as inside, so a row shared by two neighbours goes to the upper one. The date
// axis strip belongs to no pane and gives -1.
int CChartHost::PaneAt(pf::POINT p) {
    pf::CsGuard g(PaneLock);
    for (size_t i = 0; i < Panes.size(); ++i) {
        const CChartPane& pane = *Panes[i];
        if (p.x >= PlotLeft && p.x <= PlotRight && p.y >= pane.Top && p.y <= pane.Bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// The answer can be 0, the top edge of the price pane. No pane lies above it, so ApplySplitter
// ignores that index.
int CChartHost::DividerAt(pf::POINT p) {
    pf::CsGuard g(PaneLock);
    for (size_t i = 0; i < Panes.size(); ++i) {
        const pf::RECT band{PlotLeft, Panes[i]->Top - 1, PlotRight, Panes[i]->Top + 1};
        if (band.Contains(p)) return static_cast<int>(i);
    }
    return -1;
}

bool CChartHost::ClipToPane(pf::DC& dc, int paneIndex, pf::Region& region) {
    pf::CsGuard g(PaneLock);
    if (paneIndex < 0 || paneIndex >= static_cast<int>(Panes.size())) return false;
    const CChartPane& pane = *Panes[static_cast<size_t>(paneIndex)];
    // Clip regions are in device units while the pane's edges are logical, hence the conversion.
    region = pf::Region(dc.LPtoDP(pf::RECT{PlotLeft, pane.Top, PlotRight, pane.Bottom}));
    dc.SelectClipRgn(&region);
    return true;
}

void CChartHost::DrawPriceBar(pf::DC& dc, int index, pf::COLORREF colour) {
    pf::CsGuard g(PaneLock);
    if (Panes.empty()) return;
    Panes[0]->DrawHighlightedBar(dc, index, colour);
}

int CChartHost::StudyLabelAt(pf::POINT p, CChartPane** study) {
    pf::CsGuard g(PaneLock);
    if (study) *study = nullptr;
    for (size_t i = 0; i < Panes.size(); ++i) {
        CChartPane& pane = *Panes[i];
        CChartPane* hit = pane.HitTestCaption(p);
        if (hit == nullptr || (hit->Kind >= 1 && hit->Kind <= 3)) continue;
        // On a pane with its own study A and a tab study B, a hit on A ends the search with -1 and
        // a null study, while a hit on B answers this pane and B.
        if (hit->Para.GetId() == pane.Para.GetId() && !pane.Tabs.empty()) return -1;
        if (study) *study = hit;
        return static_cast<int>(i);
    }
    return -1;
}

int CChartHost::FindVisiblePane(uint32_t id, CChartPane** pane) {
    pf::CsGuard g(PaneLock);
    if (pane) *pane = nullptr;
    for (size_t i = 0; i < Panes.size(); ++i) {
        if (Panes[i]->Para.GetId() != id || !Panes[i]->IsLive()) continue;
        if (pane) *pane = Panes[i].get();
        return static_cast<int>(i);
    }
    return -1;
}

void CChartHost::SelectClipBoxRegion(pf::DC& dc, pf::Region& region) {
    region = pf::Region(dc.LPtoDP(dc.GetClipBox()));
    dc.SelectClipRgn(&region);
}

void CChartHost::DrawSplitterLine(pf::POINT p, bool final, pf::DC& dc) {
    if (SplitterPane < 0) return;
    CDcState state(dc);
    // In this mode a second pass over the same line restores the pixels, so erasing is simply
    // drawing again at SplitterPoint.
    dc.SetROP2(pf::R2_NOTXORPEN);
    // This pen makes the line appear in FrameColor over BackColor. With white 0xFFFFFF and black 0
    // the pen is 0, and the inverted XOR of 0xFFFFFF and 0 is 0, black.
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, 0xFFFFFF - (BackColor ^ FrameColor)));
    pf::CsGuard g(PaneLock);
    auto line = [&](int y) {
        dc.MoveTo(ChartRect.left, y);
        dc.LineTo(ChartRect.right, y);
    };
    if (final) {
        line(SplitterPoint.y);
        SplitterFresh = 1;
        return;
    }
    if (SplitterPane < 1 || SplitterPane >= static_cast<int>(Panes.size())) return;
    const int upper = Panes[static_cast<size_t>(SplitterPane - 1)]->Top + 20;
    const int lower = Panes[static_cast<size_t>(SplitterPane)]->Bottom - 20;
    // A point too near a neighbour's far edge leaves the old line and SplitterPoint alone, so
    // ApplySplitter later uses the last accepted position.
    if (p.y <= upper || p.y >= lower) return;
    // SplitterFresh is 1 when no line is on screen. It must be set before a drag's first move, or
    // this would draw a stray line instead of erasing one.
    if (!SplitterFresh) line(SplitterPoint.y);
    line(p.y);
    SplitterPoint = pf::POINT{p.x, p.y};
    SplitterFresh = 0;
}

void CChartHost::ApplySplitter() {
    pf::CsGuard g(PaneLock);
    if (SplitterPane < 1 || SplitterPane >= static_cast<int>(Panes.size())) return;
    CChartPane& lower = *Panes[static_cast<size_t>(SplitterPane)];
    CChartPane& upper = *Panes[static_cast<size_t>(SplitterPane - 1)];
    const int y = SplitterPoint.y;
    double moved = 0;  // ratio passed from the upper pane to the lower one
    // Divider dragged up: the upper pane gives the share of its height that lies below y. With
    // neighbours at 301 to 451 and 451 to 601, weights 0.25 each and y = 421, 30 / 150 * 0.25 =
    // 0.05 moves down, leaving 0.20 and 0.30.
    if (y < lower.Top) {
        int b = upper.Bottom;
        int t = upper.Top;
        if (SplitterPane == 1) {
            // LayoutPanes took the date axis strip off the price pane's bottom, so it is added
            // back to measure up to the divider.
            b += DateAxisHeight;
            t -= 8;
        }
        if (b - t <= 0) return;
        moved = static_cast<double>(b - y) / (b - t) * upper.Para.GetPaneWeight();
    } else {
        const int h = lower.Bottom - lower.Top;
        if (h <= 0) return;
        // Divider dragged down: the negative sign hands the lower pane's share to the upper one.
        // The sum of the two weights stays the same, so the other panes keep theirs.
        moved = -static_cast<double>(y - lower.Top) / h * lower.Para.GetPaneWeight();
    }
    lower.Para.SetPaneWeight(lower.Para.GetPaneWeight() + moved);
    upper.Para.SetPaneWeight(upper.Para.GetPaneWeight() - moved);
}

int CChartHost::DrawCrosshairInfo(pf::DC& dc, pf::POINT p) {
    const pf::Font old = SelectValueFont(dc);
    int index = -1;
    {
        pf::CsGuard g(PaneLock);
        if (!Panes.empty()) {
            // The price pane goes first because its data window yields the bar index the other
            // panes need.
            index = Panes[0]->DrawDataWindow(dc, p);
            if (index >= 0 && index < GetBarCount() && Panes.size() > 1)
                for (size_t i = 1; i < Panes.size(); ++i) Panes[i]->DrawCaptionValues(dc, index);
        }
    }
    dc.SelectObject(old);
    return index;
}

void CChartHost::EraseCrosshairInfo(pf::DC& dc) {
    pf::CsGuard g(PaneLock);
    for (auto& pane : Panes) pane->RestoreCaptionBackground(dc);
}

bool CChartHost::MoveStudyToPane(int target) {
    pf::CsGuard g(PaneLock);
    const int n = static_cast<int>(Panes.size());
    if (DragStudy == nullptr || target < 0 || target >= n || DragSourcePane < 0 || DragSourcePane >= n ||
        target == DragSourcePane)
        return false;
    CChartPane* source = Panes[static_cast<size_t>(DragSourcePane)].get();
    // The held pointer must still be the source pane or one of its tab studies.
    const bool isOwn = DragStudy == source;
    if (!isOwn && std::none_of(source->Tabs.begin(), source->Tabs.end(),
                               [&](const auto& t) { return t.get() == DragStudy; }))
        return false;
    auto& slot = Panes[static_cast<size_t>(target)];
    if (slot->IsLive()) {
        slot->AddTabStudy(DragStudy->Para);
    } else {
        // The replacement is completed before it takes the slot, since it copies the old pane's
        // weight and extent; a null result leaves the stack unchanged.
        std::unique_ptr<CChartPane> pane = CreateStudyPane(DragStudyKind, 0);
        if (!pane) return false;
        pane->Kind = DragStudyKind;
        pane->Role = 0;
        pane->Para.CopyFrom(DragStudy->Para);
        pane->Para.ClearStudies();
        pane->Para.SetShown(1);
        pane->Para.SetPaneWeight(slot->Para.GetPaneWeight());
        pane->SetVerticalExtent(slot->Top, slot->Bottom);
        slot = std::move(pane);
        if (IsValid) slot->Recalculate(CChartPane::kFullRecalc);
    }
    // The source pane goes blank only when its own study left it; its other studies stay.
    if (isOwn)
        source->Para.SetShown(0);
    else
        source->RemoveTabStudy(DragStudy);
    // The study may be gone after its removal from the source, so the held pointer is dropped and
    // a new move needs a new pick.
    DragStudy = nullptr;
    return true;
}

void CChartHost::SyncOverlays() {
    pf::CsGuard g(PaneLock);
    if (Panes.empty()) return;
    CChartPane& price = *Panes[0];
    const auto& wanted = MainStudy.GetOverlays();
    auto listed = [&](int kind) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const auto& r) { return r && r->GetKind() == kind; });
    };
    // The kinds are gathered first so that overlays are not removed from the list while it is
    // being walked. With kinds 5 and 9 on the pane and 9 and 12 wanted, 5 is removed, then 9 and
    // 12 are passed to AddOverlay.
    std::vector<int> stale;
    for (const auto& o : price.Overlays)
        if (!listed(o->Kind)) stale.push_back(o->Kind);
    for (int kind : stale) price.RemoveOverlay(kind);
    for (const auto& r : wanted)
        if (r) price.AddOverlay(*r);
}
