// Scripts with their expected output and errors, run against a recording test host.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace pf::script::test {
namespace {

// The error fields have defaults, so a row for a script that ends normally stops after its output.
struct Case {
    const char* name;
    const char* script;
    const char* out;        // the lines the script printed
    int err = 0;            // the run-time error that ended it, 0: none
    int line = 0;           // its line
    const char* detail = "";
};

// Holds copies, since the host, site and engine that produced them are gone when RunScript
// returns.
struct Outcome {
    std::string out;
    std::optional<ScriptError> error;
};

// Runs one script in a fresh engine, so no globals or error state pass between cases. The host is
// global under the name Host: scripts can write Print as well as Host.Print. A null limits pointer
// keeps the engine's defaults.
Outcome RunScript(const std::string& script, const Limits* limits = nullptr) {
    TestHost host;
    TestSite site;
    Engine e;
    e.SetSite(&site);
    if (limits) e.SetLimits(*limits);
    // The fixed time, 9:30:15 on December 14, 2026, is what the expected texts of the date
    // functions rest on.
    e.SetClock([] { return MakeDate(2026, 12, 14, 9, 30, 15); });
    e.AddNamedItem("Host", host.obj, true);
    // The return value is not needed, because LastError tells whether the script failed.
    e.Execute(script);
    Outcome o{host.out, e.LastError()};
    if (o.error) {
        // An error that ends a script must reach the site exactly once. This also shows that
        // errors handled inside the script are not reported there.
        EXPECT_EQ(site.errors.size(), 1u);
    }
    return o;
}

// Compares one row with its outcome. An ASSERT that fails leaves only this function, so the loop
// in the calling test goes on with the next row.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    Outcome o = RunScript(c.script);
    // Checked for failing scripts too: lines printed before the error have to be kept.
    EXPECT_EQ(o.out, c.out);
    if (c.err == 0) {
        EXPECT_FALSE(o.error) << o.error->number << " " << o.error->Message() << " line " << o.error->line;
    } else {
        ASSERT_TRUE(o.error);
        EXPECT_EQ(o.error->number, c.err) << o.error->Message();
        EXPECT_EQ(o.error->kind, ErrorKind::Runtime);
        EXPECT_EQ(o.error->line, c.line);
        // Works only for errors with the standard text of their number. Scripts that raise their
        // own description need a separate test, as at the end of this file.
        EXPECT_EQ(o.error->description, ErrorText(c.err));
        // Rows that give no detail expect an empty one, so an unexpected detail fails as well.
        EXPECT_EQ(o.error->detail, c.detail);
    }
}

// Loop counters keep their value after the loop. Exit For at 3 leaves i at 3, "For i = 1 To 0"
// skips its body but still sets i to 1, and Exit Do from within a For leaves both loops with k at
// 2. Steps may be fractions: 0.5, 1, 1.5 and 2 add up to 5.
TEST(ScriptControlFlow, Table) {
    // Some rows turn on small differences. "Inc a" changes a from 1 to 2, but "Inc (a)" passes a
    // copy and leaves it at 2, until "Call Inc(a)" makes it 3. On a single-line If, everything
    // after Else belongs to that branch, so x = 5 prints both "no" and "six". A Null condition
    // counts as false, and a Null in Select Case matches none of the cases and goes to Case Else.
    // Later is called above its definition, so procedures must be known before top-level code
    // runs.
    const Case cases[] = {
        {"if blocks and single-line if",
         "x = 5\n"
         "If x > 10 Then\n  Print \"big\"\nElseIf x > 3 Then\n  Print \"mid\"\nElse\n  Print \"small\"\nEnd If\n"
         "If x = 5 Then Print \"five\" Else Print \"other\"\n"
         "If x = 6 Then Print \"six\" : Print \"x\" Else Print \"no\" : Print \"six\"\n"
         "If x Then If x < 0 Then Print \"neg\" Else Print \"pos\"\n"
         "If Null Then Print \"null is true\" Else Print \"null is false\"\n",
         "mid\nfive\nno\nsix\npos\nnull is false\n"},
        {"select case",
         "For Each v In Array(1, 5, 12, \"a\", 50, Null)\n"
         "  Select Case v\n"
         "    Case 1, 2: Print \"one-two\"\n"
         "    Case 3 To 10\n      Print \"3-10\"\n"
         "    Case \"a\": Print \"letter\"\n"
         "    Case Is > 40: Print \"big\"\n"
         "    Case Else: Print \"else\"\n"
         "  End Select\nNext\n",
         "one-two\n3-10\nelse\nletter\nbig\nelse\n"},
        {"for with step, exit and the counter after the loop",
         "For i = 10 To 1 Step -3: Print i: Next\n"
         "For i = 1 To 10\n  If i = 3 Then Exit For\nNext\nPrint i\n"
         "For i = 1 To 0: Print \"never\": Next\nPrint i\n"
         "s = 0\nFor i = 0.5 To 2 Step 0.5: s = s + i: Next\nPrint s\n"
         "For i = 1 To 3\n  For j = 1 To 3\n    If j = 2 Then Exit For\n    Print i & j\n  Next\nNext\n",
         "10\n7\n4\n1\n3\n1\n5\n11\n21\n31\n"},
        {"do, while and exit do",
         "i = 0\nDo While i < 3: i = i + 1: Loop\nPrint i\n"
         "Do: i = i - 1: Loop Until i <= 0\nPrint i\n"
         "Do\n  i = i + 1\n  If i = 5 Then Exit Do\nLoop\nPrint i\n"
         "Do Until i = 7: i = i + 1: Loop\nPrint i\n"
         "While i < 9: i = i + 1: Wend\nPrint i\n"
         "i = 0\nDo: i = i + 1: Loop While i < 4\nPrint i\n"
         "Do\n  For k = 1 To 5\n    If k = 2 Then Exit Do\n  Next\nLoop\nPrint k\n"
         "Do\n  While True\n    Exit Do\n  Wend\nLoop\nPrint \"out\"\n",
         "3\n0\n5\n7\n9\n4\n2\nout\n"},
        {"subs, functions, ByRef and ByVal",
         "Sub Inc(x): x = x + 1: End Sub\n"
         "Sub IncV(ByVal x): x = x + 1: End Sub\n"
         "Function Twice(n): Twice = n * 2: End Function\n"
         "a = 1\nInc a\nPrint a\nIncV a\nPrint a\nInc (a)\nPrint a\nCall Inc(a)\nPrint a\nPrint Twice(a)\n"
         "Dim arr(2)\narr(1) = 5\nInc arr(1)\nPrint arr(1)\n"
         "Function Fact(n)\n  If n <= 1 Then\n    Fact = 1\n  Else\n    Fact = n * Fact(n - 1)\n  End If\nEnd Function\n"
         "Print Fact(10)\n"
         "Function F(x)\n  F = \"a\"\n  If x Then Exit Function\n  F = \"b\"\nEnd Function\nPrint F(True) & F(False)\n"
         "Sub Early(): Print \"in\": Exit Sub: Print \"no\": End Sub\nEarly\n"
         "Sub Fill(v): v = \"filled\": End Sub\nFill newVar\nPrint newVar\n"
         "Print Later(2)\nFunction Later(x): Later = x + 1: End Function\n",
         "2\n2\n2\n3\n6\n6\n3628800\nab\nin\nfilled\n3\n"},
        {"procedures see globals and keep locals apart",
         "Dim g\ng = 1\nSub S()\n  Dim g2\n  g = g + 10\n  g2 = 5\n  local = 3\nEnd Sub\nS\nPrint g, IsEmpty(g2), IsEmpty(local)\n",
         "11 True True\n"},
        {"names ignore case, continuation and comments",
         "DIM X: x = 5: PRINT X\n"
         "y = 1 + _\n    2 ' a comment\n"
         "Rem a remark\nprint y : REM trailing\n"
         "host.PRINT \"q\"\n",
         "5\n3\nq\n"},
    };
    for (const Case& c : cases) Check(c);
}

// A result that does not fit moves to the next wider type: 32767 + 1 becomes a Long, 2147483647 +
// 1 a Double. Hex literals take the type of their width, so &HFFFF is the Integer -1 while &H10000
// is the Long 65536. Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4. Round(2.675, 2)
// has to give 2.68 although the nearest double lies slightly below 2.675.
TEST(ScriptVariants, ConversionsAndOperators) {
    const Case cases[] = {
        {"type names",
         "Print TypeName(1), TypeName(40000), TypeName(3000000000), TypeName(1.5), TypeName(\"s\"), "
         "TypeName(True), TypeName(Empty), TypeName(Null), TypeName(Nothing), TypeName(CSng(1)), VarType(\"s\")\n",
         "Integer Long Double Double String Boolean Empty Null Nothing Single 8\n"},
        {"overflow promotes Integer to Long to Double",
         "x = 32767\nx = x + 1\nPrint TypeName(x), x\ny = 2147483647\ny = y + 1\nPrint TypeName(y), y\n"
         "z = -32768\nPrint TypeName(-z), TypeName(z * 2), TypeName(&HFFFF), &HFFFF, &H10000\n",
         "Long 32768\nDouble 2147483648\nLong Long Integer -1 65536\n"},
        {"banker's rounding",
         "Print CInt(2.5), CInt(3.5), CInt(-2.5), CLng(1234.5), Round(2.5), Round(3.5), Round(2.675, 2), Round(-1.5)\n",
         "2 4 -2 1234 2 4 2.68 -2\n"},
        {"plus, ampersand and Empty",
         "Print \"10\" + 5, \"10\" & 5, \"a\" + \"b\", 1 + Empty, TypeName(Empty + Empty), \"x\" & Empty & \"y\"\n"
         "Print True + True, True = -1, CBool(\"false\"), CBool(0), CBool(\"TRUE\"), Empty = 0, Empty = \"\"\n",
         "15 105 ab 1 Integer xy\n-2 True False False True True True\n"},
        {"arithmetic",
         "Print 7 \\ 2, 7 Mod 3, -7 Mod 3, 2 ^ 10, -2 ^ 2, 10 / 4, 2 ^ -1, 7.5 \\ 2, 2 + 3 * 4 ^ 2 / 8 - 1\n",
         "3 1 -1 1024 -4 2.5 0.5 4 7\n"},
        {"comparisons and Null",
         "Print \"10\" = 10, \"abc\" < \"abd\", 5 < \"6\", \"B\" > \"a\", 1 < \"x\", IsNull(Null + 1), IsNull(Null & Null), \"x\" & Null\n"
         "Print IsNull(Null = Null), IsNull(Null And True), Null And False, Null Or True, IsNull(Not Null)\n",
         "True True True False True True True x\nTrue True False True True\n"},
        {"logic operators on Booleans and numbers",
         "Print 1 = 1 And 2 = 2, Not True, 5 And 3, 5 Or 3, 5 Xor 3, True Eqv False, False Imp False, Not 0, Not 5 = 5\n",
         "True False 1 7 6 False True -1 False\n"},
        {"number and text forms",
         "Print CStr(1.5), CStr(1E+16), CStr(0.00001), CDbl(\"1.5e3\"), Hex(255), Hex(-1), Hex(CLng(-1)), Oct(8), CLng(\"&H10\"), 1 / 3\n"
         "Print IsNumeric(\"12.5\"), IsNumeric(\" 1e3 \"), IsNumeric(\"abc\"), IsNumeric(Empty), IsNumeric(Null), CDbl(\"1,000\")\n",
         "1.5 1E+16 1E-05 1500 FF FFFF FFFFFFFF 10 16 0.333333333333333\nTrue True False True False 1000\n"},
        {"objects and Set",
         "Set o = Host\nSet p = o\nPrint o Is p, o Is Nothing, IsObject(o), TypeName(o)\nSet o = Nothing\nPrint o Is Nothing\n",
         "True False True TestHost\nTrue\n"},
    };
    for (const Case& c : cases) Check(c);
}

// Date parts outside their range roll over: month 14 of 2026 is February 2027, and day 0 of March
// 2024 is February 29. DateAdd instead stops at the end of a shorter month, so January 31 plus a
// month is February 28. DateDiff counts boundaries crossed and not full units: December 31 to
// January 1 is one year. Timer gives seconds since midnight, 9 * 3600 + 30 * 60 + 15 = 34215.
TEST(ScriptBuiltins, StringsAndDates) {
    // Positions count from 1. InStrRev with start 4 sees only "abca" of "abcabc" and finds "bc" at
    // 2. Replace with start 2 drops the text before that position, so "aaa" gives "bb". Splitting
    // an empty string gives an array with upper bound -1, and a limit of 2 leaves the rest in the
    // last piece. Int goes down to -3 for -2.5 where Fix cuts to -2. FormatNumber(-0.5, 0) gives
    // -1, so it rounds halves away from zero, unlike Round.
    const Case cases[] = {
        {"string functions",
         "s = \"Hello, World\"\n"
         "Print Len(s), Left(s, 5), Right(s, 5), Mid(s, 8), Mid(s, 8, 3), InStr(s, \"o\"), InStr(6, s, \"o\"), "
         "InStrRev(s, \"o\"), InStr(1, s, \"WORLD\", vbTextCompare), InStr(s, \"zz\"), Mid(s, 50) = \"\"\n"
         "Print LCase(s), UCase(s), \"[\" & Trim(\"  a b  \") & \"]\", \"[\" & LTrim(\"  a \") & \"]\", \"[\" & RTrim(\" a  \") & \"]\"\n"
         "Print Replace(s, \"o\", \"0\"), Replace(\"aaa\", \"a\", \"b\", 2), Replace(\"AbA\", \"a\", \"x\", 1, -1, 1), Replace(\"abcabc\", \"b\", \"\", 1, 1)\n"
         "a = Split(\"a,b,,c\", \",\")\n"
         "Print UBound(a), a(3), Join(a, \"-\"), UBound(Split(\"\")), Join(Split(\"x y z\")), UBound(Split(\"a-b-c\", \"-\", 2))\n"
         "Print \"[\" & Space(3) & \"]\", String(3, \"ab\"), String(2, 65), StrComp(\"a\", \"B\"), StrComp(\"a\", \"A\", 1), StrReverse(\"abc\")\n"
         "Print Chr(65), Asc(\"a\"), Len(12345), Len(Null) & \"|\", \"a\"\"b\", Len(vbCrLf), vbTab = Chr(9)\n"
         "Print InStrRev(\"abcabc\", \"bc\", 4), InStrRev(\"abcabc\", \"abc\", 3), InStrRev(\"abc\", \"x\"), InStr(2, \"abc\", \"\")\n",
         "12 Hello World World Wor 5 9 9 8 0 True\n"
         "hello, world HELLO, WORLD [a b] [a ] [ a]\n"
         "Hell0, W0rld bb xbx acabc\n"
         "3 c a-b--c -1 x y z 1\n"
         "[   ] aaa AA 1 0 cba\n"
         "A 97 5 | a\"b 2 True\n"
         "2 1 0 2\n"},
        {"numeric functions",
         "Print Abs(-3), Abs(-2.5), Int(-2.5), Fix(-2.5), Int(2.7), Sqr(16), Sgn(-4), Sgn(0), Exp(0), Round(1.23456, 3), Atn(0), Cos(0)\n"
         "Randomize 1\nr = Rnd\nPrint r >= 0 And r < 1, TypeName(r)\n",
         "3 2.5 -3 -2 2 4 -1 0 1 1.235 0 1\nTrue Single\n"},
        {"dates from the host clock",
         "Print Now\nPrint Date, Time\n"
         "Print Year(Now), Month(Now), Day(Now), Hour(Now), Minute(Now), Second(Now), Weekday(Now), Timer\n"
         "Print DateSerial(2026, 14, 1), DateSerial(2024, 3, 0), TimeSerial(13, 5, 0)\n"
         "Print DateAdd(\"m\", 1, #1/31/2026#), DateAdd(\"d\", -1, #3/1/2024#), DateAdd(\"h\", 5, #12/31/2026 10:00:00 PM#)\n"
         "Print DateDiff(\"d\", #1/1/2026#, #12/14/2026#), DateDiff(\"m\", #1/31/2026#, #2/1/2026#), DateDiff(\"yyyy\", #12/31/2025#, #1/1/2026#), DateDiff(\"n\", #9:00#, #9:30:15#)\n"
         "Print CDate(\"2026-01-02\") + 1, IsDate(\"12/14/2026\"), IsDate(\"hello\"), TypeName(Now), Date - #12/1/2026#, MonthName(2), WeekdayName(2)\n",
         "12/14/2026 9:30:15 AM\n12/14/2026 9:30:15 AM\n"
         "2026 12 14 9 30 15 2 34215\n"
         "2/1/2027 2/29/2024 1:05:00 PM\n"
         "2/28/2026 2/29/2024 1/1/2027 3:00:00 AM\n"
         "347 1 1 30\n"
         "1/3/2026 True False Date 13 February Monday\n"},
        {"format number, percent, date and filter",
         "Print FormatNumber(1234.567), FormatNumber(-0.5, 0), FormatNumber(1234.5, 1, , -1, 0), FormatNumber(-3, 2, , -1), FormatNumber(0.25, 2, 0)\n"
         "Print FormatPercent(0.256, 1), FormatDateTime(Now, vbLongDate), FormatDateTime(Now, vbShortTime), FormatDateTime(Now, vbLongTime)\n"
         "Print Join(Filter(Array(\"Apple\", \"banana\", \"cherry\"), \"an\"), \",\"), Join(Filter(Array(\"Apple\", \"pear\"), \"A\", False, vbTextCompare), \",\") & \"|\"\n",
         "1,234.57 -1 1234.5 (3.00) .25\n"
         "25.6% Monday, December 14, 2026 09:30 9:30:15 AM\n"
         "banana |\n"},
    };
    for (const Case& c : cases) Check(c);
}

// Assigning an array copies it: after b = a, changing b(0) leaves a(0) as it was. Passing one to a
// Sub goes by reference, so Grow extends the caller's a from upper bound 1 to 2.
TEST(ScriptArrays, ReDimPreserveAndCopies) {
    // ReDim Preserve keeps what fits. Growing a to 4 leaves a(3) Empty, and shrinking it to 1
    // leaves "x" and an Empty element, which Join shows as "x,". For mm only the last dimension
    // changes, from 1 to 3. Erase on the fixed array m empties its elements but keeps its bounds,
    // so UBound(m) is still 1.
    const Case cases[] = {
        {"arrays",
         "Dim a()\nReDim a(2)\na(0) = \"x\": a(2) = \"z\"\nReDim Preserve a(4)\na(4) = \"w\"\n"
         "Print UBound(a), a(0), a(2), a(4), IsEmpty(a(3))\n"
         "ReDim Preserve a(1)\nPrint UBound(a), Join(a, \",\")\n"
         "Dim m(1, 2)\nm(1, 2) = 7\nPrint UBound(m, 1), UBound(m, 2), m(1, 2), LBound(m, 2)\n"
         "ReDim mm(1, 1)\nmm(1, 1) = \"k\"\nReDim Preserve mm(1, 3)\nPrint mm(1, 1), UBound(mm, 2)\n"
         "b = a\nb(0) = \"changed\"\nPrint a(0), b(0)\n"
         "c = Array(1, Array(2, 3))\nPrint c(1)(1), IsArray(c), TypeName(c), UBound(Array())\n"
         "Erase m\nPrint m(1, 2) & \"|\", UBound(m)\n"
         "Sub Grow(arr): ReDim Preserve arr(UBound(arr) + 1): arr(UBound(arr)) = \"new\": End Sub\n"
         "Grow a\nPrint UBound(a), a(2)\n"
         "For Each e In Array(\"p\", \"q\"): Print e: Next\n",
         "4 x z w True\n1 x,\n1 2 7 0\nk 3\nx changed\n3 True Variant() -1\n| 1\n2 new\np\nq\n"},
    };
    for (const Case& c : cases) Check(c);
}

// Similar mistakes have different numbers, and scripts may test for them. 1 / 0 gives 11 but 0 / 0
// gives 6; an unknown name gives 35 as a statement but 13 inside an expression; UBound gives 9 for
// an array without dimensions but 13 for a plain number. CInt(40000) overflows instead of
// promoting, since the type was asked for.
TEST(ScriptErrors, RuntimeErrorsCarryNumberTextAndLine) {
    const Case cases[] = {
        {"division by zero", "Print 1\nx = 1 / 0", "1\n", 11, 2},
        {"zero by zero", "x = 0 / 0", "", 6, 1},
        {"overflow", "x = CInt(40000)", "", 6, 1},
        {"type mismatch", "x = \"a\" * 2", "", 13, 1},
        {"invalid call", "x = Mid(\"a\", 0)", "", 5, 1, "Mid"},
        {"object required", "Dim o\no.Foo", "", 424, 2, "o"},
        {"no such member", "Host.Nope", "", 438, 1, "TestHost.nope"},
        {"host argument count", "Host.Buy 1", "", 450, 1, "Buy"},
        {"script argument count", "Sub S(a)\nEnd Sub\nS 1, 2", "", 450, 3, "S"},
        {"read-only property", "Host.Last = 5", "", 382, 1, "Last"},
        {"subscript", "Dim a(2)\nPrint 1\na(3) = 0", "1\n", 9, 3},
        {"undimensioned", "Dim a()\nx = UBound(a)", "", 9, 2},
        {"not an array", "x = UBound(5)", "", 13, 1, "UBound"},
        {"invalid use of null", "x = CStr(Null)", "", 94, 1},
        {"const", "Const c = 1\nc = 2", "", 501, 2, "c"},
        {"fixed array", "Dim a(3)\nReDim a(5)", "", 10, 2, "a"},
        {"create object refused", "Set x = CreateObject(\"Scripting.FileSystemObject\")", "", 429, 1,
         "Scripting.FileSystemObject"},
        {"get object refused", "Set x = GetObject(\"winmgmts:\")", "", 429, 1, "winmgmts:"},
        {"set needs an object", "Set x = 5", "", 424, 1},
        {"unknown sub", "Nope 1", "", 35, 1, "Nope"},
        {"unknown function", "x = Nope(1)", "", 13, 1, "Nope"},
        {"undefined variable", "Option Explicit\nDim a\na = 1\nb = 2", "", 500, 4, "b"},
        {"undefined read", "Option Explicit\nPrint q", "", 500, 2, "q"},
        {"sqr of negative", "x = Sqr(-1)", "", 5, 1, "Sqr"},
        {"raise", "Err.Raise 5", "", 5, 1},
        {"not a collection", "For Each x In 5: Next", "", 451, 1},
        {"object without default", "x = Host", "", 438, 1},
        {"host raises", "Host.Fail", "", 5, 1, "Fail"},
        {"host throws", "Print 1\nx = Host.Crash()", "1\n", 51, 2, "host broke"},
        {"host throw handled", "On Error Resume Next\nHost.Crash\nPrint Err.Number", "51\n"},
        {"error inside a sub reports its own line", "Sub S()\n  x = 1\n  y = 1 / 0\nEnd Sub\nS", "", 11, 3},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ScriptErrors, OnErrorResumeNext) {
    // Err keeps its last error until it is cleared or replaced, and a bare Err reads as its
    // number. Boom has no handler of its own, so the bad index leaves it at once and the script
    // goes on after the call; "not reached" is not printed, but Err.Number is 9. On Error GoTo 0
    // ends the handling and also resets the number to 0, so the next division stops the script.
    const char* script =
        "On Error Resume Next\n"
        "x = 1 / 0\n"
        "Print Err.Number, Err.Description, Err.Source\n"
        "Err.Clear\n"
        "Print Err.Number\n"
        "y = CInt(\"abc\")\n"
        "Print Err.Number, Err\n"
        "Err.Raise 1234, \"MySrc\", \"custom\"\n"
        "Print Err.Number, Err.Source, Err.Description\n"
        "Sub Boom()\n"
        "  Dim a(1)\n"
        "  a(5) = 1\n"
        "  Print \"not reached\"\n"
        "End Sub\n"
        "Boom\n"
        "Print Err.Number\n"
        "If Err.Number <> 0 Then Print \"handled\"\n"
        "On Error GoTo 0\n"
        "Print Err.Number\n"
        "z = 1 / 0\n"
        "Print \"not reached\"\n";
    Outcome o = RunScript(script);
    EXPECT_EQ(o.out,
              "11 Division by zero VBScript runtime error\n0\n13 13\n1234 MySrc custom\n9\nhandled\n0\n");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->number, 11);
    EXPECT_EQ(o.error->line, 20);
    EXPECT_EQ(o.error->lineText, "z = 1 / 0");
}

TEST(ScriptErrors, ResumeNextInsideASubKeepsTheCallerUnaffected) {
    Outcome o = RunScript(
        "Sub Safe()\n  On Error Resume Next\n  x = 1 / 0\n  Print \"sub goes on\", Err.Number\nEnd Sub\n"
        "Safe\nx = 1 / 0\n");
    EXPECT_EQ(o.out, "sub goes on 11\n");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->line, 7);
}

TEST(ScriptErrors, RaiseWithUnknownNumberAndCustomText) {
    // Not a table row, because Check expects the standard text and an empty detail, whereas this
    // error brings its own description and source.
    Outcome o = RunScript("Print 1\nErr.Raise vbObjectError + 7, \"Mine\", \"Went wrong\"");
    ASSERT_TRUE(o.error);
    // vbObjectError is -2147221504, so the script's number arrives unchanged as -2147221497.
    EXPECT_EQ(o.error->number, -2147221504 + 7);
    EXPECT_EQ(o.error->description, "Went wrong");
    EXPECT_EQ(o.error->source, "Mine");
    EXPECT_EQ(o.error->line, 2);
}

}  // namespace
}  // namespace pf::script::test
