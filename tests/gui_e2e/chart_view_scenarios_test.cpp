// The chart window driven as a person drives it, under a private X display against the
// simulated servers (the child's scripts in ChartViewScenarios.inc); the chart server's wire
// is checked here. Screenshots of every step: <build>/artifacts/gui/chart_view and
// <build>/artifacts/gui/chart_view_live.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "charts/ChartViewDoc.h"
#include "sim/ChartServer.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class ChartViewGuiE2e : public GuiE2eTest {
protected:
    // The chart history requests the chart server got after request number `after`.
    std::vector<SimChartRequest> ChartRequestsAfter(uint64_t after) const {
        std::vector<SimChartRequest> out;
        for (const SimRequest& r : sim->Requests())
            if (r.server == ServerConnection::Chart && r.seq > after)
                if (auto c = ReadChartRequest(r.frame)) out.push_back(*c);
        return out;
    }
    // Waits for a history request of `key` with one of `codes` after request number `after`.
    bool GotHistory(const std::string& key, const std::string& codes, uint64_t after = 0) {
        return sim->WaitForRequest(ServerConnection::Chart, [&](const SimRequest& r) {
            const auto c = ReadChartRequest(r.frame);
            return c && c->key == key && codes.find(c->code) != std::string::npos;
        }, 10s, after);
    }
    uint64_t LastRequest() const {
        const auto all = sim->Requests();
        return all.empty() ? 0 : all.back().seq;
    }
};

// A chart as a person keeps one from an earlier day: a live 5-minute MSFT chart with a 20-bar
// simple moving average over the prices, a volume pane and a MACD pane, written as the window's
// own ".cha" in the data folder. Returns its path.
std::string WriteLiveMsftChart(const std::string& dir) {
    CChartViewDoc doc;
    doc.symbol = "USMSFT";
    doc.symbolKind = 1;
    doc.periodCode = 5;
    doc.barMinutes = 5;
    doc.barSpacing = 8;
    ChartSettings& s = doc.settings;
    // One average of the six: 20 bars.
    StudyDefaults& average = s.studyDefaults[52];
    average.enabled = {1, 0, 0, 0, 0, 0};
    average.intParam[0] = 20;
    auto sma = std::make_shared<CChartPara>(52);
    for (int i = 0; i < CChartPara::kEntries; ++i) sma->SetEnabled(i, i == 0 ? 1 : 0);
    sma->SetIntParam(0, 20);
    // A pane's weight is its share of the chart's height: the standard shares of three panes.
    s.mainStudy.SetPaneWeight(0.5);
    s.mainStudy.AddOverlay(sma);
    auto volume = std::make_shared<CChartPara>(20);
    auto macd = std::make_shared<CChartPara>(19);
    volume->SetPaneWeight(0.25);
    macd->SetPaneWeight(0.25);
    s.studies.push_back(volume);
    s.studies.push_back(macd);
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    std::filesystem::create_directories(dir + "/data");
    const std::string path = dir + "/data/Chart7.cha";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// From "トレードツール > チャート": the default symbol's history asked of the chart server and
// "Chart1.cha" written; "Daily" from the tool bar's period combo asks only for daily bars (the
// step "chart_view_daily" is its screenshot); zoom in and out change the bar spacing.
TEST_F(ChartViewGuiE2e, FromTheMenuDailyAndZoom) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "chart_view";
    o.timeoutSec = 280;
    uint64_t beforeDaily = 0;
    const ChildRun run = RunChild("chart_view", [&](const std::string& sync) -> std::string {
        const std::string symbol = SyncValue(sync, "symbol");
        if (sync.rfind("chart_history", 0) == 0) {
            if (!GotHistory(symbol, "18")) return "fail the chart server was not asked for the minutes of " + symbol;
            const std::string file = dir + "/data/" + SyncValue(sync, "file");
            if (!std::filesystem::exists(file)) return "fail no window document " + file;
            return "go";
        }
        if (sync.rfind("chart_before_daily", 0) == 0) {
            beforeDaily = LastRequest();
            return "go";
        }
        if (sync.rfind("chart_daily", 0) == 0) {
            if (!GotHistory(symbol, "2", beforeDaily)) return "fail the chart server got no daily request for " + symbol;
            for (const SimChartRequest& r : ChartRequestsAfter(beforeDaily))
                if (r.code != '2' || r.key != symbol)
                    return std::string("fail the switch to daily also asked for code ") + r.code + " of " + r.key;
            return "go";
        }
        if (sync.rfind("chart_zoom", 0) == 0) {
            const int before = std::atoi(SyncValue(sync, "before").c_str());
            const int in = std::atoi(SyncValue(sync, "in").c_str());
            const int out = std::atoi(SyncValue(sync, "out").c_str());
            if (before < 1 || in <= before || out >= in) return "fail the bar spacing did not follow the zoom: " + sync;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// IBM dragged with the mouse from a stock box onto the chart (both tiled by "ウィンドウ >
// タイリング") becomes the chart's symbol, and its history is asked of the chart server.
TEST_F(ChartViewGuiE2e, ASymbolDroppedFromAStockBox) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "chart_view_drop";
    o.timeoutSec = 150;
    const ChildRun run = RunChild("chart_view_drop", [&](const std::string& sync) -> std::string {
        if (sync.rfind("chart_dropped", 0) == 0) {
            const std::string symbol = SyncValue(sync, "symbol");
            if (!GotHistory(symbol, "182")) return "fail the chart server was not asked for the history of " + symbol;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The prepared ".cha" opened by "ファイル > 開く": MSFT's 5-minute bars with the average, the
// volume and the MACD panes, moved by a trade (the step "chart_view_live_msft" is its
// screenshot); a layout saved with it and opened again brings it back with period and studies.
TEST_F(ChartViewGuiE2e, PreparedChartLiveThenRestoredByLayout) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "chart_view_live";
    o.timeoutSec = 280;
    o.arg = "document=" + WriteLiveMsftChart(dir);
    const ChildRun run = RunChild("chart_view_prepared", [&](const std::string& sync) -> std::string {
        if (sync.rfind("chart_prepared", 0) == 0) {
            const std::string symbol = SyncValue(sync, "symbol");
            if (!GotHistory(symbol, "18")) return "fail the chart server was not asked for the minutes of " + symbol;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// A fresh QQQ chart with the chart server's history: the strip's thumb at its right end with
// the newest bar at the right edge, and Page Down moves nothing (the step
// "chart_page_down_returns" is the screenshot of the full plot after Page Up and Page Down).
TEST_F(ChartViewGuiE2e, PageDownOnAFreshChartKeepsThePlotFull) {
    SimConfig config = BaseConfig();
    config.ratePerSecond = 0;   // no live trades: the bars stand still while the keys are counted
    StartSim(config);
    WriteIni();
    ChildOptions o;
    o.shots = "chart_view_page_down";
    o.timeoutSec = 150;
    const ChildRun run = RunChild("chart_view_page_down", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
