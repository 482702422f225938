/*
 * Checks the scenario parser and the glob matcher on plain strings, without starting a server.
 * ParseScenario turns a script into a list of steps or an error with its line number; the tests of
 * good scripts assert Ok() and the step count first, because the checks after them index into the
 * list. Scripts that must be refused stand in tables, and a failure prints the text that caused
 * it. The last test covers pattern matching and the removal of a frame's framing bytes.
 */
#include <gtest/gtest.h>

#include "sim/Scenario.h"

namespace {

TEST(ScenarioParse, ReadsEveryStepWithItsServerTimeAndLine) {
    const auto s = ParseScenario(
        "# a session\n"
        "connected main 1500\n"
        "expect main \"l1*\"\n"
        "send main \"L1ACC\"\n"
        "send option \"\\x01X,\\\"q\\\"\\\\\\x03\"\n"
        "\n"
        "drop option\n"
        "refuse chart 250\n"
        "stall main 10\n"
        "slow gateway 5\n"
        "auto off\n"
        "wait 0\n");
    ASSERT_TRUE(s.Ok()) << s.error << " at " << s.errorLine;
    ASSERT_EQ(s.steps.size(), 10u);
    EXPECT_EQ(s.steps[0].op, ScenarioOp::Connected);
    EXPECT_EQ(s.steps[0].ms, 1500);
    EXPECT_EQ(s.steps[0].line, 2);
    EXPECT_EQ(s.steps[1].op, ScenarioOp::Expect);
    EXPECT_EQ(s.steps[1].text, "l1*");
    EXPECT_EQ(s.steps[1].ms, 2000);  // the default time-out
    EXPECT_EQ(s.steps[2].text, "\x01L1ACC\x03");  // SOH and ETX added
    EXPECT_EQ(s.steps[3].server, ServerConnection::Option);
    EXPECT_EQ(s.steps[3].text, "\x01X,\"q\"\\\x03");  // given, not doubled
    EXPECT_EQ(s.steps[4].op, ScenarioOp::Drop);
    EXPECT_EQ(s.steps[4].line, 7);
    EXPECT_EQ(s.steps[5].server, ServerConnection::Chart);
    EXPECT_EQ(s.steps[5].ms, 250);
    EXPECT_EQ(s.steps[7].server, ServerConnection::Gateway);
    EXPECT_FALSE(s.steps[8].on);
}

TEST(ScenarioParse, SessionWordsTakeTheMainServerAndARegion) {
    const auto s = ParseScenario("logoff\nclock\nclock EU\n");
    ASSERT_TRUE(s.Ok()) << s.error;
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].op, ScenarioOp::Logoff);
    EXPECT_EQ(s.steps[0].server, ServerConnection::Main);
    EXPECT_EQ(s.steps[1].op, ScenarioOp::Clock);
    // A clock without a region gets US.
    EXPECT_EQ(s.steps[1].text, "US");
    EXPECT_EQ(s.steps[2].text, "EU");
    // logoff takes no argument; a region is one bare word, so three letters, quotes, a comma or a
    // second region are refused.
    for (const char* bad : {"logoff main\n", "clock EUR\n", "clock \"EU\"\n", "clock E,\n", "clock EU GB\n"})
        EXPECT_FALSE(ParseScenario(bad).Ok()) << bad;
}

TEST(ScenarioParse, RateTakesFramesASecond) {
    const auto s = ParseScenario("rate 44000\nrate 0\n");
    ASSERT_TRUE(s.Ok()) << s.error;
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].op, ScenarioOp::Rate);
    EXPECT_EQ(s.steps[0].numbers[0], 44000);
    EXPECT_EQ(s.steps[1].numbers[0], 0);
    // Zero is a valid rate, but a missing, negative, quoted, non-numeric, extra or too large value
    // is not.
    for (const char* bad : {"rate\n", "rate -1\n", "rate x\n", "rate \"5\"\n", "rate 5 6\n", "rate 20000000\n"})
        EXPECT_FALSE(ParseScenario(bad).Ok()) << bad;
}

TEST(ScenarioParse, ErrorsNameTheirLineAndLeaveNoSteps) {
    struct Case {
        const char* text;
        int line;
    };
    // The ETX case is written as two literals, since B is a hex digit and would otherwise be read
    // as part of the \x03 escape.
    const Case cases[] = {
        {"wait 10\nfly main\n", 2},
        {"send main MSFT\n", 1},                       // frame not quoted
        {"send mainx \"A\"\n", 1},
        {"send main \"A\n", 1},                        // unterminated
        {"send main \"\\q\"\n", 1},                     // unknown escape
        {"send main \"\\x0g\"\n", 1},
        {"send main \"A\x03" "B\"\n", 1},               // ETX inside
        {"send main \"\"\n", 1},                       // empty frame
        {"expect main \"x\" -1\n", 1},
        {"wait 600001\n", 1},
        {"wait 99999999999999\n", 1},
        {"auto maybe\n", 1},
        {"refuse main\n", 1},
        {"drop\n", 1},
        {"\n\nsend main \"x\"junk\n", 3},
        {"\"send\" main \"x\"\n", 1},
    };
    for (const Case& c : cases) {
        const auto s = ParseScenario(c.text);
        EXPECT_FALSE(s.Ok()) << c.text;
        EXPECT_EQ(s.errorLine, c.line) << c.text;
        // Parsing is all or nothing: "wait 10" is valid, but the bad second line discards it too.
        EXPECT_TRUE(s.steps.empty());
    }
    // The limit includes the added SOH and ETX: 2046 characters make a frame of 2048 bytes and
    // pass, one more is refused.
    EXPECT_FALSE(ParseScenario("send main \"" + std::string(2047, 'a') + "\"").Ok());
    EXPECT_TRUE(ParseScenario("send main \"" + std::string(2046, 'a') + "\"").Ok());
}

TEST(ScenarioPattern, GlobMatchesTheWholeFrameBody) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A star may match nothing, a question mark needs one character, and the pattern must reach
    // the end of the text: "*a*b*c" fails on "xaxcxb" because no c follows the b.
    const Case cases[] = {
        {"A,1,1,MSFT", "A,1,1,MSFT", true}, {"A,1,1,MSF", "A,1,1,MSFT", false}, {"A,?,1,MSFT", "A,3,1,MSFT", true},
        {"A,*,MSFT", "A,1,1,MSFT", true},   {"*", "", true},                    {"", "", true},
        {"", "x", false},                   {"l1*", "l1bob,pw,3", true},        {"*,3", "l1bob,pw,3", true},
        {"*a*b*c", "xaxbxxc", true},        {"*a*b*c", "xaxcxb", false},        {"a**", "a", true},
        {"?", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
    // A pathological pattern stays cheap.
    EXPECT_FALSE(MatchPattern(std::string(200, '*') + "b", std::string(2000, 'a')));
    EXPECT_EQ(FrameBody("\x01" "abc\x03"), "abc");
}

}  // namespace
