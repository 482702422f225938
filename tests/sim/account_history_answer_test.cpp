// The simulated main server's answers to "V" and "U": the session's account only, one 'e' of
// 17 amounts or 's', 'i' and 'p'; malformed queries are not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/AccountHistory.h"

namespace {

int CommaCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), ',')); }

TEST(AccountHistoryAnswer, SessionAccountOnly) {
    const auto v = ReadAccountHistoryQuery("\x01V,ACC1,01-05-2004\x03");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->account, "ACC1");
    EXPECT_EQ(v->month, 1);
    EXPECT_EQ(v->day, 5);
    EXPECT_EQ(v->year, 2004);
    const auto e = ComposeAccountHistoryAnswer(*v, "ACC1");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].rfind("\x01" "a,e,", 0), 0u);
    EXPECT_EQ(CommaCount(e[0]), 2 + 16);   // "a", "e" and 17 fields
    EXPECT_EQ(e, ComposeAccountHistoryAnswer(*v, "ACC1"));   // the same day, the same figures
    EXPECT_TRUE(ComposeAccountHistoryAnswer(*v, "OTHER").empty());
    EXPECT_TRUE(ComposeAccountHistoryAnswer(*v, "").empty());

    const auto u = ReadAccountHistoryQuery("\x01U,ACC1,03-15-2010\x03");
    ASSERT_TRUE(u);
    const auto stats = ComposeAccountHistoryAnswer(*u, "ACC1");
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].substr(0, 5), "\x01" "a,s,");
    EXPECT_EQ(stats[1].substr(0, 5), "\x01" "a,i,");
    EXPECT_EQ(stats[2].substr(0, 5), "\x01" "a,p,");
}

TEST(AccountHistoryAnswer, MalformedQueriesAreNotRead) {
    for (const char* bad : {"\x01V,ACC1,1-5-2004\x03", "\x01V,,01-05-2004\x03", "\x01V,ACC1,13-05-2004\x03",
                            "\x01X,ACC1,01-05-2004\x03", "V,ACC1,01-05-2004", "\x01V,ACC1,01-0a-2004\x03"})
        EXPECT_FALSE(ReadAccountHistoryQuery(bad)) << bad;
}

}  // namespace
