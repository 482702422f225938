// The simulated main server's answer to the order-history query: the session's own account
// only, the day's orders filtered by the query, "HS" rows between '*' and '@' in the layout the
// client's trade engine reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/OrderHistory.h"

namespace {

using namespace std::string_literals;

// Price 25.5, quantity 100, LMT and ARCA are fixed, so a test varies just the identity, side,
// state and filled shares. With 40 filled, the row test can count on 60 still open.
SimOrderState Order(std::string id, std::string account, std::string symbol, char side, char state, int filled) {
    SimOrderState o;
    o.tradeId = std::move(id);
    o.account = std::move(account);
    o.request.symbol = std::move(symbol);
    o.request.side = side;
    o.request.price = 25.5;
    o.request.quantity = 100;
    o.request.condition = "LMT";
    o.request.route = "ARCA";
    o.state = state;
    o.filled = filled;
    return o;
}

std::vector<std::string> Answer(const std::string& query, const std::string& session = "ACC1") {
    const auto q = ReadOrderHistoryQuery(query);
    EXPECT_TRUE(q) << query;
    // EXPECT_TRUE records the failure but lets the function run on, so this return keeps *q below
    // from dereferencing an empty optional.
    if (!q) return {};
    const std::vector<SimOrderState> orders = {
        Order("700001", "ACC1", "USMSFT", 'B', 'E', 100), Order("700002", "ACC1", "USIBM", 'S', 'W', 40),
        Order("700003", "ACC2", "USMSFT", 'B', 'E', 100), Order("800004", "ACC1", "USMSFT", 'S', 'L', 0)};
    auto rows = ComposeOrderHistoryAnswer(*q, session, orders, 2010, 3, 15,
                                          [](const SimOrderState&) { return "09:31:00"s; });
    EXPECT_GE(rows.size(), 2u);
    if (rows.size() < 2) return {};
    EXPECT_EQ(rows.front(), "\x01t,HS,*\x03");
    EXPECT_EQ(rows.back(), "\x01t,HS,@\x03");
    std::vector<std::string> ids;
    // Leaves out the marks at both ends. An answer of two marks alone gives an empty list, which
    // is what the tests without a match expect.
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        // The trade ID is field 9 after the status and kind letters.
        const std::string& r = rows[i];
        size_t at = 0;
        // The search starts after the frame byte, and the 13th comma stands just before the trade
        // ID, as in t,HS,P,S,USIBM,S,,25.5000,100,60,40,,03-15-2010 09:31:00,700002.
        for (int commas = 0; commas < 13 && at != std::string::npos; ++commas) at = r.find(',', at + 1);
        ids.push_back(r.substr(at + 1, r.find(',', at + 1) - at - 1));
    }
    return ids;
}

TEST(SimOrderHistoryTest, TheSessionsOwnOrdersOfTheDayAreFilteredByTheQuery) {
    const std::string day = "03-15-2010,03-15-2010,";
    struct Case {
        std::string fields;
        std::vector<std::string> ids;
    };
    // The four fields are the trade ID pattern, the state, the side and the symbol pattern. 700003
    // fits several of these queries but belongs to ACC2, so no expected list has it.
    const Case cases[] = {
        {"%,%,%,%", {"700001", "700002", "800004"}},
        {"%,E,%,%", {"700001"}},
        {"%,P,%,%", {"700002"}},   // working, partly filled
        {"%,%,S,%", {"700002", "800004"}},
        {"%,%,%,USMSFT%", {"700001", "800004"}},
        {"7%,%,%,%", {"700001", "700002"}},
        {"800004%,L,S,USMS%", {"800004"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer("\x01Z,ACC1,"s + day + c.fields + "\x03"), c.ids) << c.fields;
    // Another account, or a range without today: the two marks alone.
    EXPECT_TRUE(Answer("\x01Z,ACC2,"s + day + "%,%,%,%\x03").empty());
    EXPECT_TRUE(Answer("\x01Z,ACC1,03-01-2010,03-14-2010,%,%,%,%\x03").empty());
    // The range has to contain 03-15-2010, not begin or end on it. 700003 is a filled buy too, yet
    // the account check leaves it out.
    EXPECT_EQ(Answer("\x01Z,ACC1,01-01-2009,12-31-2010,%,E,B,%\x03"), std::vector<std::string>{"700001"});
    EXPECT_TRUE(Answer("\x01Z,ACC1,"s + day + "%,%,%,%\x03", "").empty());
}

TEST(SimOrderHistoryTest, ARowHasTheLayoutTheClientReads) {
    const auto q = ReadOrderHistoryQuery("\x01Z,ACC1,03-15-2010,03-15-2010,700002%,%,%,%\x03");
    ASSERT_TRUE(q);
    const auto rows = ComposeOrderHistoryAnswer(*q, "ACC1", {Order("700002", "ACC1", "USIBM", 'S', 'W', 40)}, 2010, 3,
                                                15, [](const SimOrderState&) { return "09:31:00"s; });
    ASSERT_EQ(rows.size(), 3u);
    // State 'W' with 40 of 100 filled goes out as 'P'. After the price come quantity 100, open 60
    // and filled 40.
    EXPECT_EQ(rows[1], "\x01t,HS,P,S,USIBM,S,,25.5000,100,60,40,,03-15-2010 09:31:00,700002,,D,0,,C,LMT,0.0000,ARCA,,,\x03");
}

TEST(SimOrderHistoryTest, MalformedQueriesAreRefusedAndPatternsMatchLikeTheServers) {
    // The other frames break the two-digit month, the single-letter state and the leading 'Z'; the
    // last is empty input.
    for (const std::string& bad : {"\x01Z,ACC1,03-15-2010,03-15-2010,%,%,%\x03"s,   // a field short
                                  "\x01Z,ACC1,3-15-2010,03-15-2010,%,%,%,%\x03"s,
                                  "\x01Z,ACC1,03-15-2010,03-15-2010,T1,%,%,%\x03"s,   // no trailing '%'
                                  "\x01Z,ACC1,03-15-2010,03-15-2010,%,EE,%,%\x03"s, "\x01Y,ACC1\x03"s, ""s})
        EXPECT_FALSE(ReadOrderHistoryQuery(bad)) << bad;
    EXPECT_TRUE(MatchesHistoryPattern("%", ""));
    EXPECT_TRUE(MatchesHistoryPattern("US%", "USMSFT"));
    EXPECT_TRUE(MatchesHistoryPattern("%SF%", "USMSFT"));
    // Without a '%' the pattern must equal the whole text. The next check shows that "IBM%" is
    // anchored at the start and does not find IBM inside USIBM.
    EXPECT_FALSE(MatchesHistoryPattern("USMSFT", "USMSFTX"));
    EXPECT_FALSE(MatchesHistoryPattern("IBM%", "USIBM"));
}

}  // namespace
