// Test-compile: the language's error texts with their lines and columns.
#include <gtest/gtest.h>

#include "platform/script/Engine.h"

namespace pf::script {
namespace {

// The numbers describe the first error only; a script may give more, and the table test does not
// look at those.
struct CompileCase {
    const char* script;
    int number;
    int line, column;
};

TEST(ScriptCompile, ReportsTheFirstErrorWithLineAndColumn) {
    const CompileCase cases[] = {
        {"If x Then\nPrint 1\n", 1014, 3, 1},             // Expected 'End'
        {"x = \"abc\nPrint 1", 1033, 1, 5},               // Unterminated string constant
        {"x = (1 + 2\n", 1006, 1, 11},                    // Expected ')'
        {"Dim x\nDim y, x", 1041, 2, 8},                  // Name redefined
        {"Sub A\nEnd Sub\nFunction a\nEnd Function", 1041, 3, 10},
        {"x = \nPrint 1", 1023, 1, 5},                    // Expected expression
        {"Dim 5", 1010, 1, 5},                            // Expected identifier
        {"Next", 1024, 1, 1},                             // Expected statement
        {"x = 1 2", 1025, 1, 7},                          // Expected end of statement
        {"For i = 1 2\nNext", 1013, 1, 11},               // Expected 'To'
        {"Exit For", 1039, 1, 1},                         // Invalid 'exit' statement
        {"x = 3 +* 2", 1023, 1, 8},
        {"Foo(1, 2)", 1044, 1, 1},                        // Cannot use parentheses
        {"Sub A\nEnd Function", 1016, 2, 5},              // Expected 'Sub'
        {"Do\nx = 1\n", 1019, 3, 1},                      // Expected 'Loop'
        {"While x\n", 1018, 2, 1},                        // Expected 'Wend'
        {"If x\nEnd If", 1017, 1, 5},                     // Expected 'Then'
        {"Select x\nEnd Select", 1021, 1, 8},             // Expected 'Case'
        {"x = 1 @ 2", 1032, 1, 7},                        // Invalid character
        {"On Error Resume", 1002, 1, 16},                 // Syntax error
        {"Sub A\n  Sub B\n  End Sub\nEnd Sub", 1002, 2, 3},
        {"Dim a(n)", 1026, 1, 7},                         // Expected integer constant
        {"For Each x Of y\nNext", 1046, 1, 12},           // Expected 'In'
        {"x = &H", 1031, 1, 5},                           // Invalid number
        {"Function F(a, f)\nEnd Function", 1041, 1, 15},
        {"Function F(a)\n  Dim A\nEnd Function", 1041, 2, 7},
    };
    // One engine compiles all rows, so each call has to return only its own errors; one left from
    // an earlier row would show up as errors[0].
    Engine engine;
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.script);
        auto errors = engine.Compile(c.script);
        // Guards the index below. A failure here leaves the whole test, so later rows are not
        // tried.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].number, c.number) << errors[0].description;
        // The text is compared with the engine's own table for that number; the remarks beside the
        // rows are not checked.
        EXPECT_EQ(errors[0].description, ErrorText(c.number));
        EXPECT_EQ(errors[0].line, c.line);
        EXPECT_EQ(errors[0].column, c.column);
        EXPECT_EQ(errors[0].kind, ErrorKind::Compile);
    }
}

TEST(ScriptCompile, ReportsEveryIndependentErrorAndRunsNothing) {
    Engine engine;
    auto errors = engine.Compile("x = 1\ny = @\nz = (\nPrint \"fine\"\nw = 1 +");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].description, "Invalid character");
    EXPECT_EQ(errors[0].lineText, "y = @");
    EXPECT_EQ(errors[1].line, 3);
    EXPECT_EQ(errors[1].description, "Expected expression");
    EXPECT_EQ(errors[2].line, 5);
}

TEST(ScriptCompile, ValidScriptsHaveNoErrors) {
    Engine engine;
    EXPECT_TRUE(engine.Compile("").empty());
    EXPECT_TRUE(engine.Compile("' only a comment\r\nRem and a remark\r\n").empty());
    // Nothing is run here, so the script only has to parse. It assigns d without declaring it
    // under Option Explicit, which is no compile error: the runtime table in Script_test.cpp
    // expects number 500 for that when the statement executes.
    EXPECT_TRUE(engine.Compile(
        "Option Explicit\nDim a, b(3), c()\nConst K = 5, S = \"x\"\n"
        "Private Function F(ByVal x, ByRef y, z())\n  F = x\nEnd Function\n"
        "Public Sub S2 : End Sub\n"
        "If a Then b(0) = 1 Else c = 2\n"
        "Select Case a : Case 1 : Case Is >= 2, 3 To 4 : Case Else : End Select\n"
        "a = -2 ^ -2 * 1 Imp 2 Eqv 3 Xor 4 Or 5 And Not 6 = 7 & \"s\" + 8 Mod 9 \\ 10\n"
        "d = #12/14/2026 9:30:00 AM#\n").empty());
}

TEST(ScriptCompile, DeepNestingIsAnErrorNotACrash) {
    Engine engine;
    // The brackets are balanced, so the depth alone has to cause the error.
    std::string parens = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    auto e1 = engine.Compile(parens);
    ASSERT_FALSE(e1.empty());
    EXPECT_EQ(e1[0].number, 28);
    std::string chain = "x = 1";
    // No brackets this time: a flat chain of 20000 additions has to end with the same number as
    // the nested form.
    for (int i = 0; i < 20000; ++i) chain += " + 1";
    auto e2 = engine.Compile(chain);
    ASSERT_FALSE(e2.empty());
    EXPECT_EQ(e2[0].number, 28);
    std::string ifs;
    // These blocks are never closed, which is an error in itself, so only the presence of an error
    // is checked and not its number.
    for (int i = 0; i < 3000; ++i) ifs += "If x Then\n";
    auto e3 = engine.Compile(ifs);
    ASSERT_FALSE(e3.empty());
    std::string nots = "x = " ;
    // Each round adds two prefix operators, giving 10000 in front of the final 1.
    for (int i = 0; i < 5000; ++i) nots += "Not -";
    auto e4 = engine.Compile(nots + "1");
    ASSERT_FALSE(e4.empty());
    // Within the limits the same shapes compile.
    EXPECT_TRUE(engine.Compile("x = " + std::string(50, '(') + "1" + std::string(50, ')')).empty());
}

}  // namespace
}  // namespace pf::script
