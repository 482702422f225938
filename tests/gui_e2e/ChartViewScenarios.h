#pragma once
// What the chart window's scenarios (ChartViewScenarios.inc) read of the window.
#include "charts/ChartFrame.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
// The studies, drawings and spread scenarios (ChartStudiesScenarios.inc).
#include "chartdata/ChartDataService.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/OverlayDlg.h"
// The tick chart scenarios (TickChartScenarios.inc).
#include <cctype>
#include <cmath>

#include <QMdiArea>

#include "charts/ChartTickDialogs.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "platform/ui/controls/ComboBox.h"
