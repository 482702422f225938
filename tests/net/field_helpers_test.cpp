/*
 * Checks the helpers that cut fields out of frame text, compose frames, look up routes and convert
 * user text. The field cutters differ in their conventions: GetDelimitedField numbers fields from
 * 1 and ExtractField from 0, and their results and size arguments mean different things. Output
 * buffers are mostly filled with old text first, to show what a call clears and what it leaves.
 * The route table outlives a single call, so its test empties it before and after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"

namespace {

// The result is the number of fields found, capped at n, and slots past it are emptied. Empty text
// counts as one empty field, and a trailing comma opens another, so "x," gives 2.
TEST(SplitCommaFields, Table) {
    struct Case {
        std::string text;
        int n;
        int result;
        std::vector<std::string> fields;  // all n fields afterwards
    };
    const std::string over(70, 'a');
    const Case cases[] = {
        {"a,b,c", 2, 2, {"a", "b"}},
        {"a,b,c", 5, 3, {"a", "b", "c", "", ""}},
        {"", 1, 1, {""}},
        {",,", 3, 3, {"", "", ""}},
        {"x,", 3, 2, {"x", "", ""}},
        {over + ",z", 2, 2, {std::string(63, 'a'), "z"}},  // over-long fields are cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CommaField> f(static_cast<size_t>(c.n));
        // Without old text in the slots, the check that unused ones are emptied would pass even if
        // the call never touched them.
        for (auto& x : f) std::strcpy(x, "stale");
        EXPECT_EQ(SplitCommaFields(c.text.data(), static_cast<int>(c.text.size()), f.data(), c.n), c.result);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(std::string(f[static_cast<size_t>(i)]), c.fields[static_cast<size_t>(i)]);
    }
}

TEST(SplitCommaFields, LengthCutsTheLastFieldAndTheSixteenByteTwinKeepsOthers) {
    const char text[] = "SYM,1.25\x03";
    CommaField f[3];
    // Length 8 covers "SYM,1.25" and stops before the ETX, which would otherwise end up in the
    // last field.
    EXPECT_EQ(SplitCommaFields(text, 8, f, 3), 2);
    EXPECT_STREQ(f[1], "1.25");

    CommaField16 g[3];
    // Unlike SplitCommaFields, the sixteen-byte form leaves slots past the last field untouched.
    // Its fields hold 15 characters and the terminator.
    std::strcpy(g[2], "keep");
    EXPECT_EQ(SplitCommaFields16("ABCDEFGHIJKLMNOPQRS,x", 21, g, 3), 2);
    EXPECT_STREQ(g[0], "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(g[1], "x");
    EXPECT_STREQ(g[2], "keep");
}

// The result is the field's number when a delimiter follows it, one less when the text ends it,
// and 0 when there is no such field. A 0 therefore does not prove the output empty: "abcdef" as
// field 1 returns 0 and still writes "abc". outSize includes the terminator, hence three
// characters for a size of 4.
TEST(GetDelimitedField, Table) {
    struct Case {
        std::string text;
        int number;
        int outSize;
        char delimiter;
        int result;
        std::string out;
    };
    const Case cases[] = {
        {"a,bb,ccc", 2, 10, ',', 2, "bb"},
        {"a,bb,ccc", 3, 10, ',', 2, "ccc"},  // the last field returns number - 1
        {"a,bb,ccc", 4, 10, ',', 0, ""},
        {"a,bb,ccc", 0, 10, ',', 0, ""},
        {"a,bb,ccc", 1, 10, ',', 1, "a"},
        {"abcdef", 1, 4, ',', 0, "abc"},
        {"k=v;x=y", 2, 10, ';', 1, "x=y"},
        {"", 1, 10, ',', 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " #" + std::to_string(c.number));
        char out[16] = "junk";
        EXPECT_EQ(GetDelimitedField(c.text.data(), static_cast<int>(c.text.size()), out, c.number, c.outSize, c.delimiter), c.result);
        EXPECT_EQ(std::string(out), c.out);
    }
    char out[8];
    EXPECT_EQ(GetCommaField("x,y", 3, out, 2, 8), 1);
    EXPECT_STREQ(out, "y");
}

// The result is the count of characters copied, so a field that isn't there gives 0. Field 0 keeps
// the leading SOH.
TEST(ExtractField, Table) {
    const std::string frame = "\x01X,ab,cd\x03";
    struct Case {
        int index;
        int limit;
        int result;
        std::string out;
    };
    const Case cases[] = {
        {0, 10, 2, "\x01X"},
        {1, 10, 2, "ab"},
        {2, 10, 2, "cd"},  // the ETX ends it
        {3, 10, 0, ""},
        {1, 1, 1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        char out[16] = "junk";
        EXPECT_EQ(ExtractField(frame.data(), static_cast<int>(frame.size()), c.index, out, c.limit), c.result);
        EXPECT_EQ(std::string(out), c.out);
    }
    // The limit leaves out the terminator: a limit of 3 needs these four bytes.
    char out[4];
    EXPECT_EQ(ExtractField("abcde", 5, 0, out, 3), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(ExtractField("abcde", 0, 0, out, 3), 0);
    EXPECT_STREQ(out, "");
    // The NUL at offset 3 comes before the second comma, so field 2 is never reached although the
    // length covers it.
    const char withNul[] = {'a', ',', 'b', '\0', ',', 'c'};
    EXPECT_EQ(ExtractField(withNul, 6, 2, out, 3), 0);  // NUL ends the scan
}

TEST(RouteTable, EmptyUntilSetThenExact) {
    SetAvailableRoutes({});
    EXPECT_FALSE(IsRouteAvailable("ARCA"));
    // REDI is given twice and counted twice, which makes five.
    SetAvailableRoutes({"ARCA", "NYS+", "REDI", "REDI", "TOOLONG"});
    EXPECT_EQ(AvailableRouteCount(), 5);
    EXPECT_TRUE(IsRouteAvailable("ARCA"));
    EXPECT_TRUE(IsRouteAvailable("NYS+"));
    EXPECT_FALSE(IsRouteAvailable("arca"));
    EXPECT_TRUE(IsRouteAvailable("TOOL"));  // cut to 4 characters
    // More routes than the table holds: the count stops at kMaxAvailableRoutes.
    std::vector<std::string_view> many(40, "CME");
    SetAvailableRoutes(many);
    EXPECT_EQ(AvailableRouteCount(), kMaxAvailableRoutes);
    SetAvailableRoutes({});
}

// Fields are joined with commas between SOH and ETX. The prefix may hold a comma, as "A," does,
// but not an ETX. A frame that would grow too long is refused, not cut.
TEST(ComposeFrame, RefusesSeparatorsInFields) {
    EXPECT_EQ(*ComposeFrame("A,", {"1", "1", "USIBM"}), "\x01" "A,1,1,USIBM\x03");
    EXPECT_FALSE(ComposeFrame("A,", {"1", "US,IBM"}));
    EXPECT_FALSE(ComposeFrame("A,", {"US\x03IBM"}));
    EXPECT_FALSE(ComposeFrame("A,", {"US\x01IBM"}));
    EXPECT_FALSE(ComposeFrame("\x03", {"x"}));
    EXPECT_FALSE(ComposeFrame("A", {std::string(3000, 'x')}));
}

TEST(UserText, ConvertedToTheCodePageAndCheckedForSeparators) {
    const auto wire = UserTextToWire("メモ");  // katakana: two double-byte characters
    ASSERT_TRUE(wire);
    EXPECT_EQ(*wire, "\x83\x81\x83\x82");
    EXPECT_EQ(WireTextToUser(*wire), "メモ");
    EXPECT_FALSE(UserTextToWire("a,b"));
    EXPECT_FALSE(UserTextToWire("a\x03"));
    // The second argument names further characters to refuse, here the semicolon.
    EXPECT_FALSE(UserTextToWire("a;b", ";"));
    EXPECT_FALSE(UserTextToWire("\xF0\x9F\x98\x80"));  // no code-page-932 form
}

}  // namespace
