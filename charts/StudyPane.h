#pragma once
// CStudyPane: the pane of every technical study of the chart windows. One class serves three
// roles chosen at construction: 0 a pane of its own below the price pane (oscillators, volume),
// 1 a study stacked into another pane as one of its tabs, 2 an overlay over the price pane
// (bands, channels, moving averages, candle marks, reversal signals, pivots, compare and VWAP
// lines). It keeps up to six value series built from the host's bars, finds their range over
// the visible bars and draws them.
//
// Names kept once (the windows' names for the same slots on the right):
//   Recalculate          -> Recompute
//   ComputeValueRange    -> ComputeRange
//   DrawStudy (flags = first bar)  -> DrawSeries
//   DrawLastBar (index = first bar) -> DrawNewestSegment
//   DrawCaptionValues    -> DrawCrosshairValues
//   DrawValueLines       -> DrawLegendValues
//   DrawCaptionLine (dc, x)        -> DrawLastValueMarker; the caption line itself is
//                                     DrawCaptionText (DrawCaptionLine (DC) of the windows)
//   DrawAxisLabels (tick rows, DC), called by the parent's scale
//   Role                 -> paneMode;  Para -> studyRecord
//   Patterns / Signals   -> patterns (one array for kinds 38 and 39 there; typed here)
//
// Threading: UI thread, under the host's PaneLock (and the window's bar lock where bars are
// read); the pane takes no lock of its own.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/Indicators.h"
#include "charts/ChartPane.h"

class CStudyPane : public CChartPane {
public:
    // Events the windows pass to Recalculate.
    static constexpr int kDataReady = 1224;   // history loaded: full build
    static constexpr int kBarUpdate = 1227;   // newest bar revised or a bar added
    static constexpr int kVwapUpdate = 1233;  // a VWAP bar was added (VWAP line only)
    static constexpr int kVwapLoaded = 1234;  // VWAP history loaded (VWAP line only)
    static constexpr int kLines = 6;
    static constexpr int kMarkGap = 13;

    CStudyPane(CChartHost* host, int kind, int role = 0);
    ~CStudyPane() override;

    // --- Data (answers 1 when handled, 0 when not ready or the event does not concern it).
    int Recalculate(int reason) override;
    void ComputeValueRange(int first) override;
    // Series 0 of the compare (56) and VWAP (57) lines: one value per chart bar from the first
    // bar matching the other series in time; gaps take the other's next close, its end carries
    // its last close.
    void AlignSeries(ChartBars other, double multiplier);
    void UpdateAlignedLast(ChartBars other, double multiplier);
    // Stores both ends of the range (the parent hands its range to its overlays).
    void SetValueRange(double maximum, double minimum) {
        MaxValue = maximum;
        MinValue = minimum;
    }

    // --- Drawing.
    void DrawStudy(pf::DC& dc, int first) override;
    // 1 when the newest value left the pane's band (the window redraws with a fresh range).
    int DrawLastBar(pf::DC& dc, int first) override;
    void DrawCaptionValues(pf::DC& dc, int index) override;
    void DrawValueLines(pf::DC& dc, int index, int x, int y) override;
    // This study's legend lines from (x, y); y is advanced past them. Answers the line count.
    int DrawLegendValues(pf::DC& dc, int index, int x, int& y);
    // Caption line (legend box off) or last-value markers; the x where the next caption starts,
    // 0, or -1.
    int DrawCaptionLine(pf::DC& dc, int x) override;
    int DrawCaptionText(pf::DC& dc);
    void DrawAxisLabels(const std::vector<int>& rows, pf::DC& dc) override;
    // Mark text beside a bar (kinds 38 and 39); the y where it was drawn, -1 past the bars.
    int DrawBarMark(pf::DC& dc, int index, const std::string& text, int previousY,
                    pf::COLORREF colour, int gap = kMarkGap);

    // --- Texts.
    // The value text of one line; the long form for legends, the short one for the caption.
    std::string FormatValue(double value, int line, bool shortForm) const;
    std::string AxisLabelText(double value) const;
    // The labels of the enabled patterns at a bar (kind 38); empty for other kinds.
    std::string GetPatternTip(int index) const;
    // The same into `text` (emptied first) for the price pane's bar tip; 1 when not empty.
    int GetPatternTip(int index, std::string& text) const;
    // The labels of the shown reversal signals at a bar (kind 39), "CPRbuy OCRsell ...".
    std::string GetSignalText(int index) const;
    // The same text for a flag record; `colour` becomes the colour of the last family added
    // and is left alone when none is (the marks carry it from bar to bar).
    std::string SignalLabel(int index, pf::COLORREF& colour) const;
    // The data text of a bar for the price pane's data window (at most 2,048 characters).
    std::string GetDataText(int index) override;

    // Whether series i is complete (one value per active bar).
    bool IsComplete(int line) const;
    // Whether the host's legend box setting is on (the caption line is replaced by markers).
    bool LegendBoxOn() const;

    // --- Fields.
    std::array<int, kLines> FirstValid{};
    int BuiltBarCount = 0;
    std::vector<CCandlePattern> Patterns;  // kind 38, one per scanned bar
    std::vector<CCandleFlags> Signals;     // kind 39, one per bar
    std::array<StudySeries, kLines> Series;

private:
    int BuildBarSeries();
    int UpdateBarSeries();
    void ComputeFull();
    void ClearAll();
    int StartIndex(int line, int first) const;
    int ColumnOf(int index) const;
    int SlotLeft(int column) const;
    int CentreOf(int column) const;
    void DrawLine(pf::DC& dc, int line, int start, int first, bool centres);
    void DrawMacd(pf::DC& dc, int first);
    void DrawVolume(pf::DC& dc, int first);
    void DrawPatterns(pf::DC& dc, int first);
    void DrawSignals(pf::DC& dc, int first);
    void DrawPivots(pf::DC& dc);
    int HistogramBase(double value) const;
    void DrawMarker(pf::DC& dc, double value, pf::COLORREF box, pf::COLORREF text,
                    const std::string& label);
};

// Builds the pane of a study kind in a role (0 own pane, 1 tab study, 2 overlay); what the
// chart windows' CreateStudyPane answers.
std::unique_ptr<CChartPane> MakeStudyPane(CChartHost* host, int kind, int role);

// The label of a pattern record's text (field 3 and field 5) when the overlay's integers
// enable it; empty otherwise (short texts, hammers, unknown names).
std::string CandlePatternLabel(const std::string& text, int ints0, int ints1);
