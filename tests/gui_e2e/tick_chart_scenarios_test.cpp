// The tick chart window driven as a person drives it, under a private X display against the
// simulated servers serving the day's prints (the child's scripts in TickChartScenarios.inc);
// the servers' wire and the prints they sent are checked here. Screenshots of every step:
// <build>/artifacts/gui/tick_chart and <build>/artifacts/gui/tick_chart_futures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

// The simulator's 32nds contract (its prints, trades and Level I carry compact prices).
constexpr const char* kZbContract = "ZBZ6";

class TickChartGuiE2e : public GuiE2eTest {
protected:
    // The whole day of prints, with a bad print now and then among the live trades.
    static SimConfig DayOfPrints() {
        SimConfig c = BaseConfig();
        c.printsHistoryRows = 0;
        c.badPrintEvery = 7;
        return c;
    }
    uint64_t LastRequest() const {
        const auto all = sim->Requests();
        return all.empty() ? 0 : all.back().seq;
    }
    bool GotOption(const std::string& body) {
        return sim->WaitForRequest(
            ServerConnection::Option, [&](const SimRequest& r) { return r.frame.find("\x01" + body + "\x03") != std::string::npos; },
            10s);
    }
    // "go" when the window holds at least the rows the server sent for `key` (live trades may
    // have joined them), and the day is more than a handful of rows.
    std::string HoldsTheDay(const std::string& sync, const std::string& key) {
        const size_t rows = sim->PrintsHistoryRows(key);
        const long ticks = std::atol(SyncValue(sync, "ticks").c_str());
        if (rows < 100) return "fail the server sent only " + std::to_string(rows) + " prints of " + key;
        if (ticks < static_cast<long>(rows))
            return "fail the window holds " + std::to_string(ticks) + " ticks of the " + std::to_string(rows) + " prints sent";
        return "go";
    }
};

// A tick chart opened from a chart of MSFT: the day's prints and live trades; candles of 5,
// a Bollinger band and a volume pane from its dialogs; ticks per candle changed and a 0
// refused; the layout brings it back with all of it and asks for the prints again. The step
// "tick_msft_candles_shot" is the screenshot.
TEST_F(TickChartGuiE2e, OpenedFromAChartCandlesStudiesAndLayout) {
    StartSim(DayOfPrints());
    WriteIni();
    ChildOptions o;
    o.shots = "tick_chart";
    o.timeoutSec = 290;
    uint64_t closedAt = 0;
    const ChildRun run = RunChild("tick_chart_from_chart", [&](const std::string& sync) -> std::string {
        const std::string symbol = SyncValue(sync, "symbol");
        if (sync.rfind("tick_history", 0) == 0) {
            if (!GotMain("T0" + symbol)) return "fail the main server got no prints-history request T0" + symbol;
            if (!GotMain("A,1,1," + symbol)) return "fail the main server got no Level I request of " + symbol;
            return HoldsTheDay(sync, symbol);
        }
        if (sync.rfind("tick_closed", 0) == 0) {
            closedAt = LastRequest();
            return "go";
        }
        if (sync.rfind("tick_restored", 0) == 0) {
            if (!GotMain("T0" + symbol, closedAt)) return "fail the restored tick chart asked for no prints of " + symbol;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The 32nds contract typed over a tick chart opened by the chart's tool bar button: asked of
// the option server, its compact prices converted, drawn as a close line (the step
// "tick_futures_line_shot" is the screenshot).
TEST_F(TickChartGuiE2e, The32ndsContractTypedOverATickChart) {
    StartSim(DayOfPrints());
    WriteIni();
    ChildOptions o;
    o.shots = "tick_chart_futures";
    o.timeoutSec = 240;
    o.arg = std::string("futures=") + kZbContract;
    const ChildRun run = RunChild("tick_chart_futures", [&](const std::string& sync) -> std::string {
        if (sync.rfind("tick_futures", 0) == 0) {
            const std::string symbol = SyncValue(sync, "symbol");
            if (!GotOption("T2" + symbol)) return "fail the option server got no futures prints request T2" + symbol;
            if (!GotOption("A,5,0," + symbol)) return "fail the option server got no futures Level I request of " + symbol;
            return HoldsTheDay(sync, symbol);
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
