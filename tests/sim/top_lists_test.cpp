// The simulated top lists: a cycle holds every list of every market in full, readable by the
// client's reader, each list in its order, and ends with the AMEX price losers' row 19.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"
#include "sim/TopLists.h"
#include "SimTestClient.h"

namespace {

// Checks the simulated top lists twice: first the frames that Cycle() returns, read back with the
// client's ReadTopList(), then a running server that sends cycles on a timer. Number() turns a
// column's text into a value for the order checks; std::stod() throws on text that is no number,
// which fails the test.
double Number(const std::string& s) { return std::stod(s); }

TEST(SimTopLists, ACycleSendsFifteenFullListsAndEndsWithTheAmexPriceLosersLastRow) {
    // The feed and the lists live through both rounds, so the second cycle starts from the state
    // the first one left and must meet the same rules.
    CMarketFeed feed(7);
    CSimTopLists lists(7);
    for (int cycle = 0; cycle < 2; ++cycle) {
        const std::vector<std::string> frames = lists.Cycle(feed, "09:31:05");
        ASSERT_EQ(frames.size(), 300u);
        // Each vector keeps the order of arrival, so comparing row with the index below also
        // proves that a list's rows were sent from 0 to 19. 15 lists of 20 rows make the 300
        // frames.
        std::map<std::pair<char, char>, std::vector<CTopListMsg>> byList;
        for (const std::string& f : frames) {
            CTopListMsg m;
            ASSERT_TRUE(ReadTopList(f, m)) << f;
            byList[{m.market, m.list}].push_back(m);
        }
        ASSERT_EQ(byList.size(), 15u);
        for (const auto& [key, rows] : byList) {
            ASSERT_EQ(rows.size(), 20u);
            std::set<std::string> symbols;
            for (int r = 0; r < 20; ++r) {
                EXPECT_EQ(rows[static_cast<size_t>(r)].row, r);
                EXPECT_EQ(rows[static_cast<size_t>(r)].texts[0], "09:31:05");
                symbols.insert(rows[static_cast<size_t>(r)].symbol);
            }
            EXPECT_EQ(symbols.size(), 20u) << key.first << key.second;
            // Losers fall first, gainers rise first, volumes fall.
            const int column = key.second == 'S' || key.second == 'W' ? 2 : key.second == 'V' ? 4 : 3;
            // S and L must not fall from row to row, as in -5, -3, -1; the other lists must not
            // rise. Equal neighbours pass in both directions.
            for (int r = 1; r < 20; ++r) {
                const double a = Number(rows[static_cast<size_t>(r - 1)].texts[static_cast<size_t>(column)]);
                const double b = Number(rows[static_cast<size_t>(r)].texts[static_cast<size_t>(column)]);
                if (key.second == 'S' || key.second == 'L') EXPECT_LE(a, b) << key.first << key.second << r;
                else EXPECT_GE(a, b) << key.first << key.second << r;
            }
        }
        CTopListMsg last;
        ASSERT_TRUE(ReadTopList(frames.back(), last));
        EXPECT_EQ(last.market, 'A');
        EXPECT_EQ(last.list, 'S');
        EXPECT_EQ(last.row, 19);
    }
}

// The server sends its cycles only to main connections that hold a session.
TEST(SimTopLists, CyclesGoOnlyToLoggedInMainSessions) {
    using namespace std::chrono_literals;
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = 0;
    c.askAccountSelection = false;
    c.topListPeriod = 30ms;
    CSimServer server(c);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server.Port(ServerConnection::Main)));
    // 200 ms cover six periods of 30 ms, so the timer has had its chance before the log-in.
    EXPECT_FALSE(main.Next(200ms)) << "several periods pass with nothing before the log-in";
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret1")));
    CTopListMsg m;
    const auto lastRow = main.NextMatching(
        [&](const std::string& f) { return ReadTopList(f, m) && m.market == 'A' && m.list == 'S' && m.row == 19; });
    EXPECT_TRUE(lastRow.has_value());
    server.Stop();
}

}  // namespace
