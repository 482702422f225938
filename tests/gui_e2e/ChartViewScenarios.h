#pragma once
// What the chart window's scenarios (ChartViewScenarios.inc) read of the window.
#include "charts/ChartFrame.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
