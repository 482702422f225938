// The chart window's studies, drawings, point and figure, spread chart and tips driven as a
// person drives them, under a private X display against the simulated servers (the child's
// scripts in ChartStudiesScenarios.inc). Screenshots of every step:
// <build>/artifacts/gui/chart_studies and <build>/artifacts/gui/chart_studies_shots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/ChartPeriods.h"
#include "charts/ChartViewDoc.h"
#include "sim/ChartServer.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class ChartStudiesGuiE2e : public GuiE2eTest {
protected:
    bool GotHistory(const std::string& key) {
        return sim->WaitForRequest(ServerConnection::Chart, [&](const SimRequest& r) {
            const auto c = ReadChartRequest(r.frame);
            return c && c->key == key;
        }, 10s);
    }
};

// The candle symbol's daily chart as a person keeps one: candle pattern marks over the prices
// and the pivots with all five levels, written as the window's own ".cha". Returns its path.
std::string WriteCandleChart(const std::string& dir) {
    CChartViewDoc doc;
    doc.symbol = kSimCandleDemoSymbol;
    doc.symbolKind = 1;
    doc.periodCode = kChartPeriodDaily;
    doc.barMinutes = 1;
    doc.barSpacing = 8;
    ChartSettings& s = doc.settings;
    // The pivots' level mask is the second integer, kept in the table's third slot.
    s.studyDefaults[51].intParam[2] = 0x1f;
    // The candle marks shown are two masks, the first and second integers (slots 0 and 2):
    // every pattern.
    s.studyDefaults[38].intParam[0] = 0x7fffffff;
    s.studyDefaults[38].intParam[2] = 0x7fffffff;
    s.mainStudy.SetPaneWeight(1.0);
    s.mainStudy.AddOverlay(std::make_shared<CChartPara>(38));
    s.mainStudy.AddOverlay(std::make_shared<CChartPara>(51));
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    std::filesystem::create_directories(dir + "/data");
    const std::string path = dir + "/data/Chart8.cha";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A typed symbol, an average from the indicator dialog and a drawn line; the layout saved and
// opened again brings the chart back with all three.
TEST_F(ChartStudiesGuiE2e, TypedSymbolAverageAndLineReturnWithTheLayout) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "chart_studies";
    o.timeoutSec = 280;
    const ChildRun run = RunChild("chart_studies_typed", [&](const std::string& sync) -> std::string {
        if (sync.rfind("studies_typed", 0) == 0) {
            const std::string symbol = SyncValue(sync, "symbol");
            if (!GotHistory(symbol)) return "fail the chart server was not asked for the history of " + symbol;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The candle symbol's marks and pivots with a trend line and a Fibonacci retracement, the
// crosshair's value tip and the bar data tip, a spread chart and point and figure: the steps
// the screenshots are taken of.
TEST_F(ChartStudiesGuiE2e, LinesMarksPivotsTipsSpreadAndPointAndFigure) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "chart_studies_shots";
    o.timeoutSec = 280;
    o.arg = "document=" + WriteCandleChart(dir);
    const ChildRun run = RunChild("chart_studies_shots", [&](const std::string& sync) -> std::string {
        if (sync.rfind("studies_drawn", 0) == 0) {
            const std::string symbol = SyncValue(sync, "symbol");
            if (!GotHistory(symbol)) return "fail the chart server was not asked for the history of " + symbol;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
