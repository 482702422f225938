/*
 * Checks CSimpleRegex from the outside: what a pattern matches, which patterns it refuses, the
 * bytes it compiles to, and how much work a search may spend. Each test compiles a pattern into an
 * object, then matches against that object, because groups, matched text and the work-limit flag
 * are read back from its state after Match. Compile returns the object's own address on success
 * and nullptr on refusal. Offsets are byte offsets into the subject, with -1 for no match.
 */
#include "chartdata/SimpleRegex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char* pattern;
    const char* subject;
    int offset;             // -1: no match
    const char* text;       // the matched text when offset >= 0
};

TEST(SimpleRegexTest, MatchTable) {
    // The leftmost match wins, even when it is empty: "(ab)*" on "xab" stops at offset 0 with ""
    // and does not go on to the "ab" at 1. Offsets count bytes, so "あ+い" in "うああい" starts at 3,
    // after the three UTF-8 bytes of the first character.
    const MatchCase cases[] = {
        {"", "abc", 0, ""},
        {"", "", 0, ""},
        {"abc", "xxabcx", 2, "abc"},
        {"abc*", "ab", 0, "ab"},
        {"abc*", "xxabccc", 2, "abccc"},
        {"(ab)*", "", 0, ""},
        {"(ab)*", "xab", 0, ""},
        {"(ab)+", "xababx", 1, "abab"},
        {"[]a]", "x]", 1, "]"},
        {"[]a]", "a", 0, "a"},
        {"[]a]", "b", -1, nullptr},
        {"[a-]", "-", 0, "-"},
        {"[a-]", "b", -1, nullptr},
        {"[-a]", "x-", 1, "-"},
        {"[^]a]", "]ab", 2, "b"},
        {"[^abc]", "abcd", 3, "d"},
        {"[a-c]+", "xxbcay", 2, "bca"},
        {"x$", "ax", 1, "x"},
        {"x$", "xa", -1, nullptr},
        {"^x", "xa", 0, "x"},
        {"^x", "ax", -1, nullptr},
        {"a^b", "ab", -1, nullptr},  // ^ means the beginning wherever it stands
        {"$", "abc", 3, ""},
        {"^$", "", 0, ""},
        {"^$", "a", -1, nullptr},
        {"a*bcd", "xyz", -1, nullptr},
        {"a*bcd", "xaabcd", 1, "aabcd"},
        {"ABC", "abc", -1, nullptr},
        {"a.c", "xabc", 1, "abc"},
        {"a.c", "ac", -1, nullptr},
        {".*", "abc", 0, "abc"},
        {"a.*b", "axxbyyb", 0, "axxbyyb"},
        {"a|b|c", "xxc", 2, "c"},
        {"a|", "b", 0, ""},
        {"colou?r", "color", 0, "color"},
        {"colou?r", "my colour", 3, "colour"},
        {"a+", "baaa", 1, "aaa"},
        {"ba+$", "baab", -1, nullptr},
        {"\\.", "a.b", 1, "."},
        {"\\*x", "a*x", 1, "*x"},
        {"()", "q", 0, ""},
        {"(a*)?b", "aab", 0, "aab"},
        {"x(a|ab)*c", "xababc", 0, "xababc"},
        {"(a|ab)(c|bcd)(d*)", "abcd", 0, "abcd"},
        {"GET[A-Z]*", "MSGETBIDVOL", 2, "GETBIDVOL"},
        {"xあ*", "xああい", 0, "xああ"},  // a repetition takes the whole UTF-8 character
        {"あ+い", "うああい", 3, "ああい"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pattern '" << c.pattern << "' subject '" << c.subject << "'");
        CSimpleRegex re;
        ASSERT_EQ(re.Compile(c.pattern), &re);
        EXPECT_EQ(re.Match(c.subject), c.offset);
        // Rows without a match carry a null text, which must not reach the string comparison. The
        // offset has to be checked as well as the text, since an empty match and no match both
        // give "".
        if (c.offset >= 0) {
            EXPECT_EQ(re.GetMatchText(), c.text);
            EXPECT_EQ(re.GetGroupStart(0), c.offset);
        } else {
            EXPECT_EQ(re.GetMatchText(), "");
        }
    }
}

TEST(SimpleRegexTest, CompileErrors) {
    // A repetition is refused when its operand can match nothing, as in "(a*)*" or "(^)*", because
    // it could repeat without advancing. Ten groups are refused both side by side and nested.
    const char* bad[] = {
        "a**", "a*?", "a+*", "a?+", "*a", "+", "?", "(*a)", "a|*b", "(a",  "a)", "())",
        "[abc", "[", "[^", "[z-a]", "abc\\", "\\", "()*", "(a*)*", "(a*)+", "(^)*", "($)+",
        "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "((((((((((a))))))))))",
    };
    for (const char* p : bad) {
        CSimpleRegex re;
        EXPECT_EQ(re.Compile(p), nullptr) << p;
        EXPECT_FALSE(re.IsCompiled()) << p;
        EXPECT_EQ(re.Match("anything"), -1) << p;
    }
    CSimpleRegex re;
    EXPECT_EQ(re.Compile(nullptr), nullptr);
    // Nine groups are allowed; so are ranges of one byte and a set ending in '-'.
    for (const char* p : {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "[a-a]", "[a-]", "[]-]", "(a*)?", "\\\\"}) {
        // One object takes all these patterns in turn, right after refusing a null one, so a
        // refusal must not block later compiles. "(a*)?" passes although its operand may be empty,
        // as ? tries it at most once.
        EXPECT_EQ(re.Compile(p), &re) << p;
    }
}

TEST(SimpleRegexTest, FailedCompileKeepsThePreviousProgram) {
    CSimpleRegex re;
    EXPECT_EQ(re.Match("abc"), -1);  // nothing compiled yet
    ASSERT_TRUE(re.Compile("abc"));
    EXPECT_EQ(re.Compile("a**"), nullptr);
    EXPECT_TRUE(re.IsCompiled());
    // This successful match leaves "abc" as the matched text, so the empty text after the null
    // subject shows that a failed Match clears the earlier result.
    EXPECT_EQ(re.Match("xxabc"), 2);
    EXPECT_EQ(re.Match(nullptr), -1);
    EXPECT_EQ(re.GetMatchText(), "");
}

TEST(SimpleRegexTest, Groups) {
    CSimpleRegex re;
    ASSERT_TRUE(re.Compile("(a|ab)(c|bcd)(d*)"));
    // Alternatives are tried left to right: group 1 takes "a", "c" then fails on 'b', so group 2
    // takes "bcd" up to 4. Group 3 matches nothing there and still reports 4 to 4, whereas a group
    // the pattern lacks reports -1.
    ASSERT_EQ(re.Match("abcd"), 0);
    EXPECT_EQ(re.GetGroupStart(1), 0);
    EXPECT_EQ(re.GetGroupEnd(1), 1);
    EXPECT_EQ(re.GetGroupStart(2), 1);
    EXPECT_EQ(re.GetGroupEnd(2), 4);
    EXPECT_EQ(re.GetGroupStart(3), 4);
    EXPECT_EQ(re.GetGroupEnd(3), 4);
    EXPECT_EQ(re.GetGroupStart(4), -1);
    EXPECT_EQ(re.GetGroupStart(10), -1);

    ASSERT_TRUE(re.Compile("(a+)(b*)x|(y)"));
    ASSERT_EQ(re.Match("zaabx"), 1);
    EXPECT_EQ(re.GetGroupStart(1), 1);
    EXPECT_EQ(re.GetGroupEnd(1), 3);
    EXPECT_EQ(re.GetGroupStart(2), 3);
    EXPECT_EQ(re.GetGroupEnd(2), 4);
    EXPECT_EQ(re.GetGroupStart(3), -1);
    ASSERT_EQ(re.Match("zy"), 1);
    EXPECT_EQ(re.GetGroupStart(1), -1);  // cleared for every try
    EXPECT_EQ(re.GetGroupStart(3), 1);
}

// Pins the compiled bytes. A node is an opcode, a two-byte distance to the next node with the low
// byte first, then its operand. For "ab", the node at 0 points 9 ahead and the one at 3 points 6
// ahead, so both reach the END node at 9.
TEST(SimpleRegexTest, ProgramLayout) {
    CSimpleRegex re;
    ASSERT_TRUE(re.Compile("ab"));
    // BRANCH -> END, operand EXACTLY "ab" -> END, END.
    const std::vector<uint8_t> expect = {6, 9, 0, 8, 6, 0, 'a', 'b', 0, 0, 0, 0};
    EXPECT_EQ(re.GetProgram(), expect);

    ASSERT_TRUE(re.Compile("a*"));
    // BRANCH, STAR with its one-node operand ANY-of-"a", END.
    const std::vector<uint8_t> star = {6, 11, 0, 10, 8, 0, 8, 0, 0, 'a', 0, 0, 0, 0};
    EXPECT_EQ(re.GetProgram(), star);
}

TEST(SimpleRegexTest, Hints) {
    struct Case {
        const char* pattern;
        char first;
        bool anchored;
        const char* must;
    } cases[] = {
        {"abc", 'a', false, ""},
        {"^abc", 0, true, ""},
        {"a*bcd", 0, false, "bcd"},
        {"x+yy+zzz", 0, false, "zzz"},
        {"a*bc(x)de", 0, false, "de"},  // equal lengths: the later run
        {"ab|cd", 0, false, ""},
        {"(ab)c", 0, false, ""},
        {"a?bcd", 0, false, ""},
        {".*", 0, false, ""},
    };
    // The must-contain text is filled for patterns that open with a repetition: "a*bcd" cannot
    // match without "bcd". "abc" reports its first character instead and leaves that text empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        CSimpleRegex re;
        ASSERT_TRUE(re.Compile(c.pattern));
        EXPECT_EQ(re.GetFirstCharHint(), static_cast<uint8_t>(c.first));
        EXPECT_EQ(re.IsAnchored(), c.anchored);
        EXPECT_EQ(re.GetMustContain(), c.must);
    }
}

TEST(SimpleRegexTest, BacktrackingWorkIsBounded) {
    CSimpleRegex re;
    // Both alternatives match the same 'a', so 40 of them can be split in 2^40 ways before the
    // search could fail on its own. Match has to give up, answer -1 and raise the flag.
    ASSERT_TRUE(re.Compile("(a|a)*(b|c)"));
    const std::string subject(40, 'a');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(re.Match(subject), -1);
    EXPECT_TRUE(re.HitWorkLimit());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // Long subjects do not exhaust the stack; simple repetitions stay cheap.
    ASSERT_TRUE(re.Compile("(ab)*c"));
    std::string longSubject;
    for (int i = 0; i < 20000; ++i) longSubject += "ab";
    longSubject += "c";
    // Either outcome is accepted, a match at 0 or giving up with -1; the point is that 20000 group
    // repetitions return at all.
    EXPECT_LE(re.Match(longSubject), 0);
    ASSERT_TRUE(re.Compile("a*b"));
    EXPECT_EQ(re.Match(std::string(100000, 'a') + "b"), 0);
    // The flag was set by the first pattern of this test, so reading false here also shows that it
    // does not stick to the object.
    EXPECT_FALSE(re.HitWorkLimit());

    ASSERT_TRUE(re.Compile("RSI"));
    EXPECT_EQ(re.Match("GETRSI"), 3);
    EXPECT_FALSE(re.HitWorkLimit());
}

TEST(SimpleRegexTest, OverlongPatternIsRefused) {
    CSimpleRegex re;
    std::string p;
    for (int i = 0; i < 20000; ++i) p += "a?";
    // Both refused patterns are 40000 characters long, one made of many small nodes and one a
    // single literal run. The 4000-character literal still compiles.
    EXPECT_EQ(re.Compile(p.c_str()), nullptr);
    EXPECT_EQ(re.Compile(std::string(40000, 'x').c_str()), nullptr);
    EXPECT_EQ(re.Compile(std::string(4000, 'x').c_str()), &re);
}

}  // namespace
