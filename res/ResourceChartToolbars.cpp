// Resource table: ChartToolbars (the chart windows' tool bar pictures).
#include "platform/ui/Resource.h"
#include "res/Resources.h"
#include "res/ids/ChartToolbars.h"

namespace res {
namespace {

constexpr pf::ImageEntry kBitmaps[] = {
    {IDR_CHART_TOOLBAR, "bitmaps/toolbar_chart.bmp"},
    {IDR_TICK_CHART_TOOLBAR, "bitmaps/toolbar_tick_chart.bmp"},
};

}  // namespace

void RegisterChartToolbars() { pf::RegisterBitmaps(kBitmaps); }

}  // namespace res
