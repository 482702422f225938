#include "charts/ChartHost.h"

#include "charts/ChartPane.h"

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

CChartHost::CChartHost() {
    for (int kind = 0; kind < kOverlayKinds; ++kind) {
        CChartPara p(kind);
        OverlayDefaults[static_cast<size_t>(kind)].FromPara(p);
    }
}

CChartHost::~CChartHost() {
    pf::CsGuard g(PaneLock);
    Panes.clear();
}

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

double CChartHost::BarsPerSlot() const {
    if (BarSpacing != 1) return 1.0;
    int w = CompressedColumnCount();
    if (w <= 0) return 1.0;
    return static_cast<double>(GetBarCount()) * BarSpacing / w;
}

static pf::Font MakeChartFont(const std::string& face, int height, int weight, int italic) {
    return pf::Font::Create(height, 0, 0, 0, weight, italic != 0, false, false,
                            pf::DEFAULT_CHARSET, pf::OUT_DEFAULT_PRECIS, pf::CLIP_DEFAULT_PRECIS,
                            pf::PROOF_QUALITY, 4, face);
}

pf::Font CChartHost::CreateChartFont(int which) const {
    if (which == 1) return MakeChartFont(Font1Face, Font1Height, Font1Weight, Font1Italic);
    return MakeChartFont(Font2Face, Font2Height, Font2Weight, Font2Italic);
}

pf::Font CChartHost::CreateBoldFont() const {
    return MakeChartFont(Font1Face, Font1Height, 700, Font1Italic);
}

pf::Font CChartHost::SelectCaptionFont(pf::DC& dc) const { return dc.SelectObject(CreateBoldFont()); }
pf::Font CChartHost::SelectValueFont(pf::DC& dc) const { return dc.SelectObject(CreateChartFont(1)); }
pf::Font CChartHost::SelectScaleFont(pf::DC& dc) const { return dc.SelectObject(CreateChartFont(0)); }

std::unique_ptr<CChartPane> CChartHost::CreateStudyPane(int kind, int role) {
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

void CChartHost::LayoutPanes() {
    pf::CsGuard g(PaneLock);
    int y = 0;
    for (size_t i = 0; i < Panes.size(); ++i) {
        CChartPane& pane = *Panes[i];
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
        if (n == 0) return;
        double d = 0;
        if (n == 2) d = 1.0 / 3;
        else if (n == 3) d = 0.25;
        else if (n <= 5) d = 0.5 / (n - 1);
        else if (n <= 7) d = (2.0 / 3) / (n - 1);
        else if (n <= 9) d = 0.75 / (n - 1);
        else d = 0.8 / (n - 1);
        Panes[0]->Para.SetPaneWeight(n == 1 ? 1.0 : 1 - (n - 1) * d);
        for (int i = 1; i < n; ++i) Panes[static_cast<size_t>(i)]->Para.SetPaneWeight(d);
    }
    LayoutPanes();
}

int CChartHost::PaneAt(pf::POINT p) {
    pf::CsGuard g(PaneLock);
    for (size_t i = 0; i < Panes.size(); ++i) {
        const CChartPane& pane = *Panes[i];
        if (p.x >= PlotLeft && p.x <= PlotRight && p.y >= pane.Top && p.y <= pane.Bottom)
            return static_cast<int>(i);
    }
    return -1;
}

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
    region = pf::Region(dc.LPtoDP(pf::RECT{PlotLeft, pane.Top, PlotRight, pane.Bottom}));
    dc.SelectClipRgn(&region);
    return true;
}

void CChartHost::DrawPriceBar(pf::DC& dc, int index, pf::COLORREF colour) {
    pf::CsGuard g(PaneLock);
    if (Panes.empty()) return;
    Panes[0]->DrawHighlightedBar(dc, index, colour);
}
