/*
 * Connects the chart window kinds to the classes that make them and opens tick and compare charts
 * on request. An opener checks its arguments and the window limit, leaves the symbols in the
 * pending record and then calls OpenNewWindow, so that the new view finds them. g_PendingChartOpen
 * and g_PendingCompareChart are one object, so tick and compare requests share it, and it has to
 * be filled before the window is created.
 */
#include "charts/ChartKinds.h"

#include <memory>
#include <string>
#include <vector>

#include "charts/ChartCompareView.h"
#include "charts/ChartCompareViewDoc.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

void RegisterChartKinds() {
    // The compare chart lives in the tick chart's frames (tool bar 187). Its limit is the
    // registry's, read with the others from [PageNum].
    SetWindowKindFactories(WindowKind::ChartCompareView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CChartCompareViewDoc>(); },
                               [] { return new CChildTickChartFrm; },
                               [] { return new CChildTickChartFrm1; },
                               [] { return new CChartCompareView; },
                           });
    // The chart window; "トレードツール > チャート" opens it within the registry's limit.
    SetWindowKindFactories(WindowKind::Chart,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CChartViewDoc>(); },
                               [] { return new CChildChartFrame; },
                               [] { return new CChildChartFrame1; },
                               [] { return new CChartView2; },
                           });
    // The tick chart: "ティックチャート" in a chart window, layouts and "ファイル > 開く".
    SetWindowKindFactories(WindowKind::ChartTickView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CChartTickViewDoc>(); },
                               [] { return new CChildTickChartFrm; },
                               [] { return new CChildTickChartFrm1; },
                               [] { return new CChartTickView; },
                           });
}

int OpenTickChart(std::string_view key, int kind) {
    if (key.empty()) return 0;
    if (!GetWindowRegistry(WindowKind::ChartTickView).CanOpen()) return 0;
    // Kinds 3 and 15 pass through and anything else becomes 1. Only symbols[0] is set here; the
    // mode, bar minutes and period in the shared record stay as they were.
    g_PendingChartOpen.symbols[0] = {std::string(key), kind == 3 || kind == 15 ? kind : 1};
    // The view took the symbol in OnInitialUpdate, inside OpenNewWindow; a later window opened
    // otherwise must not find it.
    const int opened = OpenNewWindow(CChartTickView::kKindName);
    g_PendingChartOpen.symbols[0] = CChartSymbolRecord{};
    return opened;
}

int OpenCompareChart(std::string_view key1, std::string_view key2, int mode, int barMinutes, int periodCode) {
    if (key1.empty() || key2.empty()) return 0;
    // Checked before the record is touched, so a refused request leaves its contents as they were.
    if (!GetWindowRegistry(WindowKind::ChartCompareView).CanOpen()) return 0;
    g_PendingCompareChart.symbols[0] = {std::string(key1), 1};
    g_PendingCompareChart.symbols[1] = {std::string(key2), 1};
    g_PendingCompareChart.mode = mode == 1 ? 1 : 2;
    g_PendingCompareChart.barMinutes = barMinutes;
    g_PendingCompareChart.periodCode = periodCode;
    const int opened = OpenNewWindow(CChartCompareView::kKindName);
    // A request that opened nothing is wiped, or the next compare view would pick it up. After a
    // success the record stays.
    if (opened != 1) g_PendingCompareChart = CPendingCompareChart{};
    return opened;
}

int OpenDemoCompareChart(std::string_view symbols) {
    std::vector<std::string> parts;
    size_t start = 0;
    // `start` may equal the size after a trailing comma: "QQQ," then gives a second, empty part,
    // and the check below turns the text down.
    while (start <= symbols.size()) {
        const size_t comma = symbols.find(',', start);
        const std::string_view part = symbols.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        parts.emplace_back(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return 0;
    // "QQQ,MSFT,1" becomes USQQQ and USMSFT in mode 1; without a third part, or with one other
    // than 1, the mode is 2.
    const int mode = parts.size() > 2 && parts[2] == "1" ? 1 : 2;
    return OpenCompareChart("US" + parts[0], "US" + parts[1], mode, 1, 5);
}
