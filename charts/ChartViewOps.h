#pragma once
// IChartViewOps: what the chart dialogs and settings pages may ask of the chart window they
// were opened from. The chart view and the tick chart view implement it; the dialogs never
// see either class, and tests hand them a fake.
//
// Threading: UI thread only.
#include <vector>

#include "chartdata/ChartPara.h"
#include "platform/gdi/Types.h"

class CChartHost;

class IChartViewOps {
public:
    virtual ~IChartViewOps() = default;

    // Style 1 bars, 2 candles, 3 close line, 4 point and figure (the tick chart: 2 or 3).
    // Nothing when equal to the current one.
    virtual void SetChartStyle(int style) = 0;
    // Adds a copy of the record to the price pane's overlays (one per kind).
    virtual void AddOverlay(const CChartPara& para) = 0;
    virtual void RemoveOverlay(int kind) = 0;
    // A new study pane after the last one, of the record's kind.
    virtual void AddStudyPane(const CChartPara& para) = 0;
    // Position 0 (the price pane) and positions past the last pane do nothing.
    virtual void RemoveStudyPane(int position) = 0;
    // A horizontal line drawing at the price, in the colour, for the current period.
    virtual void AddSupportLine(double price, pf::COLORREF colour) = 0;
    virtual void RecomputeStudies() = 0;
    virtual void ReloadChartData() = 0;

    // --- Reads.
    virtual CChartHost& GetHost() = 0;
    // Copies of the price pane's overlay records, in their order.
    virtual std::vector<CChartPara> GetOverlayRecords() = 0;
    // The study records of the panes below the price pane, top to bottom.
    virtual std::vector<CChartPara> GetStudyPaneRecords() = 0;
    virtual bool IsTickChart() const = 0;
    virtual bool IsChartValid() = 0;
};
