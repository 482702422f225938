#pragma once
// CChartPane: one horizontal band of a chart window (price pane, study pane, tick price pane).
// It owns its vertical extent and value range, maps values to rows and bars to columns, draws
// its frame, price scale, date axis, grid, captions and tab strip, draws single bars and
// candles, and keeps its tab studies and overlays. Everything about the window it reads from
// its host (CChartHost, also called the canvas) through a pointer kept from construction.
//
// Names kept once: PriceToY (also ValueToY), YToPrice (also YToValue).
//
// Threading: UI thread, under the host's PaneLock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "platform/gdi/DC.h"

class CChartHost;

class CChartPane {
public:
    static constexpr int kFullRecalc = 1224;  // Recalculate reason: recompute everything
    static constexpr int kTabWidth = 68;
    static constexpr int kTabPitch = 66;
    static constexpr int kTabHeight = 16;
    static constexpr pf::COLORREF kChangeColor = pf::RGB(218, 165, 32);  // day/month/year labels
    // Least room between two date-axis labels, so that neighbours never read as one.
    static constexpr int kDateLabelGap = 4;
    static constexpr pf::COLORREF kPriceCaptionColor = pf::RGB(205, 92, 92);

    explicit CChartPane(CChartHost* host);
    virtual ~CChartPane();
    CChartPane(const CChartPane&) = delete;
    CChartPane& operator=(const CChartPane&) = delete;

    // --- Overridable slots.
    virtual int DrawLastBar(pf::DC& dc, int index);  // 1: repaint the whole pane
    virtual void DrawPriceScale(pf::DC& dc);
    virtual void DrawDateGrid(pf::DC& dc, bool withLabels);
    virtual void DrawDateAxis(pf::DC& dc, bool withLabels);
    virtual void DrawCaptionValues(pf::DC& dc, int index);
    virtual int DrawDataWindow(pf::DC& dc, pf::POINT point);  // bar index or -1
    virtual void DrawStudy(pf::DC& dc, int flags);
    virtual void DrawPrices(pf::DC& dc);
    virtual void ComputeValueRange(int first);
    virtual int DrawCaptionLine(pf::DC& dc, int x);  // x where the line ended
    virtual const char* GetCaption();
    virtual pf::COLORREF GetCaptionColor();
    virtual int GetLineCount();
    virtual int Recalculate(int reason);
    // The value lines of this study for a bar, from (x, y) down; used by the data window.
    virtual void DrawValueLines(pf::DC& dc, int index, int x, int y);
    // The data text of a bar for the price pane's data window (up to 2,048 characters).
    virtual std::string GetDataText(int index);
    // The selected tab of a pane draws its values at the labelled rows of that pane's scale.
    virtual void DrawAxisLabels(const std::vector<int>& rows, pf::DC& dc);

    // --- Coordinates.
    int PriceToY(double value) const;
    int ValueToY(double value) const { return PriceToY(value); }
    double YToPrice(int y) const;
    double YToValue(int y) const { return YToPrice(y); }
    int BarToX(int index) const;
    int XToBar(int x) const;
    double XToBarFraction(int x) const;
    void SetVerticalExtent(int top, int bottom);
    void ComputeVisibleRange();

    // --- Drawing helpers.
    void DrawFrame(pf::DC& dc);
    void DrawTabStrip(pf::DC& dc);
    void LayoutCaptionRect(pf::DC& dc);
    void SaveCaptionBackground(pf::DC& dc);
    void RestoreCaptionBackground(pf::DC& dc);
    void DrawCandle(pf::DC& dc, const CChartSingleQuote& bar, int index);
    void DrawBar(pf::DC& dc, const CChartSingleQuote& bar, int index);
    void DrawHighlightedBar(pf::DC& dc, int index, pf::COLORREF colour);

    // --- Children forwarders (nothing unless the host is valid and the pane live).
    int DrawChildrenLastBar(pf::DC& dc, int index);
    void DrawChildren(pf::DC& dc, int flags);
    void DrawChildrenCaptionLines(pf::DC& dc);
    void RecalculateChildren(int reason);
    void DrawChildrenCaptionValues(pf::DC& dc, int index, int x, int y);
    void MergeOverlayRanges(int first);

    // --- Children.
    CChartPane* AddTabStudy(const CChartPara& para);
    void RemoveTabStudy(CChartPane* child);
    void SelectTabByKind(int kind);
    CChartPane* AddOverlay(const CChartPara& para);  // null when that kind exists
    void RemoveOverlay(int kind);
    void RemoveAllOverlays();
    CChartPara* FindOverlayRecord(int kind);  // kinds 56 and 57
    CChartPane* FindOverlay(int kind);

    // --- Parameters: kinds 36..57 from the host's overlay table, others from Para.
    int32_t GetParamEnabled(int kind, int i) const;
    int32_t GetParamInt(int kind, int i) const;
    pf::COLORREF GetParamColor(int kind, int i) const;
    double GetParamDouble(int kind, int i) const;

    // --- Hit tests.
    int HitTestCloseBox(pf::POINT p) const;
    CChartPane* HitTestCaption(pf::POINT p);
    // Left edge of the tab strip (meaningful when the strip is drawn).
    int TabStripLeft() const;

    // Joins the overlays' data texts of a bar when y lies between its high and low rows.
    int GetOverlayDataText(int index, int y, char* buffer, int size, int& highY, int& lowY);

    bool IsLive() const { return Para.GetShown() != 0; }
    CChartHost* GetHost() const { return Host; }

    // --- Fields (declared order of the pane record).
    int Kind = 0;
    CChartHost* Host = nullptr;
    int Bottom = 0;
    int Top = 0;
    int DocValue1 = 0;  // copied from the document when the pane is built; not read here
    int DocValue2 = 0;
    double MaxValue = 0.0;
    double MinValue = 0.0;
    std::vector<std::unique_ptr<CChartPane>> Tabs;
    std::vector<std::unique_ptr<CChartPane>> Overlays;
    std::vector<int> GridRows;
    std::map<int, double> GridValues;  // row -> scale value, every scale line
    int SelectedTab = 0;
    pf::RECT CaptionLineRect{};
    pf::RECT CaptionRect{};
    pf::Bitmap CaptionBackground;  // null when nothing is saved
    int Role = 0;                  // 0 own pane, 1 tab study, 2 overlay
    CChartPara Para;
    char CaptionText[128] = {};
    int CaptionX = 0;

protected:
    // Writes one scale label and its ticks; used by DrawPriceScale.
    void ScaleLevel(pf::DC& dc, double level, bool labelled, bool grid, bool firstText,
                    const std::string& text);
    std::string ScaleText(double level) const;
    int DateLabelX(int index) const;
    void ResizeCaptionForLines(int oldLines, int newLines);
    CChartPane* SelectedTabPane() const;
    // The caption line of a price pane at (x, y): the caption, then the newest close (none: no
    // value) in the value font when it ends before the scale. The band is painted in the
    // background first, as far as the last line drawn reached: the live layer draws the line
    // over the chart layer, which holds it as it was when built, and a new value must not land
    // on the old one. The x after the line.
    int DrawPriceCaptionLine(pf::DC& dc, int x, int y, const double* close);

private:
    int captionLineEnd_ = 0;
};

// The fraction part of a price in 32nds or 320ths; empty for other denominators.
std::string FormatPriceFraction(double value, int denominator);
// The month's short English name; "Jan" for anything outside 1..12.
const char* ChartMonthName(int month);
// The next value of the scale's step series (5, 10, 15, 25, 50, ...); 1..3 stay.
int RoundScaleStep(int c);
