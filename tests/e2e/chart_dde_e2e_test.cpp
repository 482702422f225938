// The quote service for outside programs against the simulated servers: kvdde, run as its own
// process, watches a symbol the program subscribes at the main server, and asks for chart
// history that the chart data service fetches from the chart server and the quote service writes
// into its export folder.
#include <gtest/gtest.h>

#include "tests/e2e/E2eApp.h"
#include "tests/net/KvddeClient.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "chartdata/ChartDataService.h"
#include "net/DdeQuoteServer.h"

namespace {

namespace fs = std::filesystem;
using kvdde_test::Cli;

class ChartDdeE2eTest : public e2e::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The service's socket goes below the runtime folder: a private one per test.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) oldRuntime_ = old;
        hadRuntime_ = old != nullptr;
        ASSERT_TRUE(fs::exists(kvdde_test::KvddePath())) << "kvdde not built: " << kvdde_test::KvddePath();
        fs::create_directories(dir + "/run");
        fs::permissions(dir + "/run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    }
    void TearDown() override {
        ClientFixture::TearDown();
        if (hadRuntime_)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(dir + "/data/export/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::stringstream ss(text);
        for (std::string line; std::getline(ss, line);) out.push_back(line);
        return out;
    }
    std::function<void()> Pump() {
        return [this] { loop.PumpPending(); };
    }

private:
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

TEST_F(ChartDdeE2eTest, QuotesFromTheServersAndChartHistoryReachAnOutsideProgram) {
    StartSim();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(g_DdeServer.Started());
    const std::string socket = g_DdeServer.SocketPath();

    // Live quotes: the request item subscribes the symbol at the main server.
    Cli quotes(socket, "quote", user);
    quotes.Send("advise A1?req?USMSFT_S");
    ASSERT_TRUE(quotes.WaitFor("OK advise A1?req?USMSFT_S", Pump()));
    quotes.Send("advise A1?bid");
    ASSERT_TRUE(quotes.WaitFor("OK advise A1?bid", Pump()));
    ASSERT_TRUE(quotes.WaitFor("A1?req?USMSFT_S\t1", Pump(), std::chrono::milliseconds(e2e::kWaitMs)));
    auto bid = quotes.WaitFor("A1?bid\t", Pump(), std::chrono::milliseconds(e2e::kWaitMs));
    ASSERT_TRUE(bid);
    EXPECT_GT(std::stod(bid->substr(7)), 0.0) << *bid;

    // Chart history: daily bars without a time, thirty-minute bars with one.
    Cli charts(socket, "charts", user);
    charts.Send("advise c?USMSFT_S_Daily?msft.csv");
    ASSERT_TRUE(charts.WaitFor("OK advise", Pump()));
    charts.Send("advise h?USMSFT_S_30singleSpaceminutes?msft30.csv");
    ASSERT_TRUE(charts.WaitFor("OK advise", Pump()));
    charts.Send("advise x?USMSFT_S_Daily?../escape.csv");
    EXPECT_TRUE(charts.WaitFor("ERR x?", Pump()));

    ASSERT_TRUE(PumpUntil([&] { return Lines(Read("msft.csv")).size() >= 100 && Lines(Read("msft30.csv")).size() >= 13; }))
        << Read("msft.csv").size() << " " << Read("msft30.csv").size();
    const auto daily = Lines(Read("msft.csv"));
    const auto half = Lines(Read("msft30.csv"));
    // "m/d/yyyy,open,high,low,close,volume" and "m/d/yyyy h:m,...".
    for (const std::string& line : {daily.front(), daily.back()}) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 5) << line;
        EXPECT_EQ(line.find(':'), std::string::npos) << line;
    }
    EXPECT_NE(half.back().find(':'), std::string::npos) << half.back();
    EXPECT_FALSE(fs::exists(dir + "/data/escape.csv"));

    // The bars came from the chart server, asked once per class.
    EXPECT_NE(g_ChartDataService.FindCache("USMSFT"), nullptr);
    int dailyAsks = 0, halfAsks = 0;
    for (const auto& r : sim->Requests()) {
        if (r.server != ServerConnection::Chart) continue;
        if (r.frame.find("A,2,0,USMSFT") != std::string::npos) ++dailyAsks;
        if (r.frame.find("A,9,0,USMSFT") != std::string::npos) ++halfAsks;
    }
    EXPECT_EQ(dailyAsks, 1);
    EXPECT_EQ(halfAsks, 1);
}

}  // namespace
