// The exchange-rate table, the converter and the news window driven as a person drives them,
// under a private X display against the simulated servers (the child's script in
// RatesScenarios.inc). Screenshots of every step: <build>/artifacts/gui/rate_windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class RatesGuiE2e : public GuiE2eTest {};

// After log-in the table shows the working folder's "Currency.csv"; the converter turns 2.5 USD
// into JPY at the file's rate; the news window opens empty. The windows ask the servers for
// nothing. The step "rate_table" is the screenshot.
TEST_F(RatesGuiE2e, RateTableConverterAndNewsFromTheMenu) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "rate_windows";
    const ChildRun run = RunChild("rate_windows", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/ExchangeRateTable1.exc")) << "the table's document";
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/ExRateConverter1.exr")) << "the converter's document";
}

}  // namespace
}  // namespace gui_e2e
