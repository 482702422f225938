#pragma once
// Helpers shared by the study pane's data and drawing files.
#include <cstdio>
#include <string>

#include "chartdata/Indicators.h"
#include "charts/ChartHost.h"

namespace studypane {

bool IsOneLineKind(int kind);  // 4..14, 24, 56, 57
// The bars the studies run over: the active bars, none in point-and-figure style.
ChartBars ActiveBars(const CChartHost& host);
// Field `field` (from 1) of a comma-separated text; empty when missing.
std::string GetCommaField(const std::string& text, int field);

template <typename... Args>
std::string Fmt(const char* fmt, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

inline ChartBars VwapBarsOf(const CChartHost& h) { return h.VwapBars; }
inline ChartBars CompareBarsOf(const CChartHost& h) { return h.CompareBars; }
inline int LegendBoxOf(const CChartHost& h) { return h.LegendBox; }

}  // namespace studypane
