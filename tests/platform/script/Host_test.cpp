// The binding to host objects, entry calls and the host callbacks.
#include <gtest/gtest.h>

#include "ScriptTestHost.h"

namespace pf::script::test {
namespace {

// GoogleTest builds a new fixture for each test, so recorded calls, output and queued answers
// start fresh. The engine is declared last and therefore destroyed first, while the site and host
// it was given still exist; keep that order.
struct Fixture : ::testing::Test {
    TestHost host;
    TestSite site;
    Engine engine;
    void SetUp() override {
        engine.SetSite(&site);
        engine.SetClock([] { return MakeDate(2026, 12, 14, 9, 30, 15); });
    }
    // Streamed into failed assertions to show why a script stopped; without an error it gives
    // "(none)" instead of reading an empty optional.
    std::string Error() const {
        return engine.LastError() ? engine.LastError()->Message() : std::string("(none)");
    }
};

using HostBinding = Fixture;

// One host object is registered under two names. The third argument of AddNamedItem makes the
// members of "Out" usable without a prefix, which is how Print, Qty and Last resolve here.
TEST_F(HostBinding, MethodsAndPropertiesWithAndWithoutParentheses) {
    engine.AddNamedItem("HotkeyScriptObject", host.obj);
    engine.AddNamedItem("Out", host.obj, true);
    ASSERT_TRUE(engine.Execute(
        "HotkeyScriptObject.Buy 100, \"ARCA\"\n"
        "n = HotkeyScriptObject.Buy(200, \"NSDQ\")\n"
        "Call HotkeyScriptObject.Buy(300, \"BATS\")\n"
        "hotkeyscriptobject.buy (400), \"EDGX\"\n"
        "Set h = HotkeyScriptObject\n"
        "Print n, h.GetBid(), h.GetBid(25), h.GetBid, h.Last, h.QTY\n"
        "h.Qty = 42\n"
        "Print h.Qty, Qty, Last, h.Rows(1)\n"
        "Qty = 7\n"
        "Print HotkeyScriptObject.Qty\n")) << Error();
    // Buy returns the number of calls recorded so far, so the second Buy sets n to 2. In "buy
    // (400), \"EDGX\"" the brackets belong to the first argument alone and two arguments still
    // arrive. GetBid is called with empty brackets, with 25 and with none, giving 10.25, 10 and
    // 10.25. Property reads leave no entry in calls.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Buy(100,ARCA)", "Buy(200,NSDQ)", "Buy(300,BATS)",
                                                    "Buy(400,EDGX)", "GetBid", "GetBid", "GetBid"}));
    EXPECT_EQ(host.out, "2 10.25 10 10.25 12.5 100\n42 42 12.5 B\n7\n");
    // The bare "Qty = 7" has to reach the host's setter; if it made a script variable instead,
    // this would still be 42.
    EXPECT_EQ(host.qty, 7);
}

TEST_F(HostBinding, MembersOfANonGlobalItemNeedItsName) {
    engine.AddNamedItem("HotkeyScriptObject", host.obj);
    // The item was added without the global flag, so a bare Buy is an unknown procedure, and the
    // host must not see a call.
    EXPECT_FALSE(engine.Execute("Buy 1, \"X\""));
    ASSERT_TRUE(engine.LastError());
    EXPECT_EQ(engine.LastError()->number, 35);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HostBinding, GlobalMembersShadowBuiltinsOfTheSameName) {
    engine.AddNamedItem("Host", host.obj, true);
    // With the global flag the host's Log hides the built-in logarithm, while Round and Sqr, which
    // the host does not define, still reach the built-ins.
    ASSERT_TRUE(engine.Execute("Log \"via host\"\nPrint Round(Sqr(2), 3)")) << Error();
    EXPECT_EQ(host.out, "via host\n1.414\n");
    // In a second engine whose item is not global, Log is the natural logarithm again: Log(Exp(2))
    // is 2.
    Engine plain;
    auto out = std::make_shared<HostObject>("Out");
    std::string got;
    out->Method("Put", 1, 1, [&](Args a) { got = a[0].ToUtf8(); return Value(); });
    plain.AddNamedItem("O", out);
    ASSERT_TRUE(plain.Execute("O.Put Log(Exp(2))"));
    EXPECT_EQ(got, "2");
}

TEST_F(HostBinding, ReadOnlyPropertyAndItemNameCannotBeAssigned) {
    engine.AddNamedItem("Host", host.obj, true);
    // Last is registered with a getter only, so the assignment fails with 382. Assigning to the
    // item's own name gives a different number, 501, and neither attempt changes the host.
    EXPECT_FALSE(engine.Execute("Last = 1"));
    EXPECT_EQ(engine.LastError()->number, 382);
    EXPECT_FALSE(engine.Execute("Host = 1"));
    EXPECT_EQ(engine.LastError()->number, 501);
    EXPECT_EQ(host.last, 12.5);
}

TEST_F(HostBinding, CallRunsAnEntryWithArgumentsAfterTopLevelCode) {
    engine.AddNamedItem("Host", host.obj, true);
    // Load only prepares the script; Run executes the top-level code that sets factor to 10. Call
    // relies on that global, so it has to come after Run.
    ASSERT_TRUE(engine.Load(
        "Dim factor\nfactor = 10\n"
        "Function Entry(a, ByVal b)\n  Entry = a * b * factor\n  a = \"changed\"\n  b = 0\nEnd Function\n"
        "Sub Hello(name)\n  Print \"hi \" & name\nEnd Sub\n"));
    EXPECT_TRUE(engine.HasProcedure("ENTRY"));
    EXPECT_FALSE(engine.HasProcedure("Nope"));
    ASSERT_TRUE(engine.Run()) << Error();
    std::vector<Value> args{Value::Long(6), Value::Long(7)};
    Value result;
    // 6 * 7 * 10 gives 420. Parameter a is by reference by default, so its new value is written
    // back into args[0]; b is ByVal, so args[1] stays 7 although the function sets it to 0. Names
    // match in any case.
    ASSERT_TRUE(engine.Call("entry", args, &result)) << Error();
    EXPECT_EQ(result.ToInt32(), 420);
    EXPECT_EQ(args[0].ToUtf8(), "changed");
    EXPECT_EQ(args[1].ToInt32(), 7);
    std::vector<Value> one{Value::Str8("box")};
    ASSERT_TRUE(engine.Call("Hello", one));
    EXPECT_EQ(host.out, "hi box\n");
    EXPECT_EQ(engine.GetGlobal("FACTOR").ToInt32(), 10);

    std::vector<Value> none;
    // An unknown name and a wrong argument count both make Call return false, told apart by
    // number: 35 and 450.
    EXPECT_FALSE(engine.Call("Missing", none));
    EXPECT_EQ(engine.LastError()->number, 35);
    EXPECT_FALSE(engine.Call("Hello", none));
    EXPECT_EQ(engine.LastError()->number, 450);
}

TEST_F(HostBinding, MsgBoxAndInputBoxGoThroughTheSite) {
    engine.AddNamedItem("Host", host.obj, true);
    // The first answer, 6, equals vbYes, so the script prints True. The second box takes the 7,
    // and its result is dropped.
    site.answers = {6, 7};
    // "15" is converted to a number by n * 2 and prints 30. The nullopt entry reaches the script
    // as Empty, which is not the same as an empty queue, where the site returns the default text.
    site.inputs = {std::string("15"), std::nullopt};
    ASSERT_TRUE(engine.Execute(
        "r = MsgBox(\"Sure?\", vbYesNo + vbQuestion, \"Title\")\nPrint r = vbYes\n"
        "MsgBox \"again\"\n"
        "n = InputBox(\"Qty\", \"T\", \"1\")\nPrint n * 2\n"
        "c = InputBox(\"Qty\")\nPrint IsEmpty(c)\n")) << Error();
    EXPECT_EQ(site.boxes, (std::vector<std::string>{"Sure?|36|Title", "again|0|", "input:Qty", "input:Qty"}));
    EXPECT_EQ(host.out, "True\n30\nTrue\n");
}

TEST_F(HostBinding, ErrorsGoToTheSiteWithLineAndText) {
    // The reported column is the start of the statement after its two spaces of indentation, not
    // the division sign, while lineText keeps the indentation.
    ASSERT_FALSE(engine.Execute("x = 1\n  y = x / 0\n"));
    ASSERT_EQ(site.errors.size(), 1u);
    const ScriptError& e = site.errors[0];
    EXPECT_EQ(e.kind, ErrorKind::Runtime);
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.column, 3);
    EXPECT_EQ(e.lineText, "  y = x / 0");
    EXPECT_EQ(e.Message(), "Division by zero");
}

TEST_F(HostBinding, CompileErrorOfLoadGoesToTheSite) {
    // The open If fails to compile. Load reports that to the site once and returns false, and a
    // later Run has nothing to execute and fails too.
    EXPECT_FALSE(engine.Load("x = 1\nIf x Then\n"));
    ASSERT_EQ(site.errors.size(), 1u);
    EXPECT_EQ(site.errors[0].kind, ErrorKind::Compile);
    EXPECT_EQ(site.errors[0].description, "Expected 'End'");
    EXPECT_FALSE(engine.Run());
}

TEST_F(HostBinding, ValuesCrossTheBoundaryAsUtf8) {
    auto o = std::make_shared<HostObject>("O");
    std::string seen;
    o->Method("Take", 1, 1, [&](Args a) { seen = a[0].ToUtf8(); return Value::Str8("株価"); });
    engine.AddNamedItem("O", o);
    engine.AddNamedItem("Host", host.obj, true);
    // Len counts characters and not UTF-8 bytes: the two characters take six bytes in UTF-8 but
    // give 2, both for the literal and for the text returned by the host.
    ASSERT_TRUE(engine.Execute("s = O.Take(\"日本\" & 1)\nPrint Len(s), s, Len(\"日本\")")) << Error();
    EXPECT_EQ(seen, "日本1");
    EXPECT_EQ(host.out, "2 株価 2\n");
}

TEST(ScriptKeywords, ListsForTheEditor) {
    // The lists are separated by spaces and also begin and end with one, so a search for a word
    // with a space on each side finds whole words only, even the first and last. The search is
    // case-sensitive, so the spelling has to match exactly.
    EXPECT_NE(KeywordList().find(" Dim "), std::string_view::npos);
    EXPECT_NE(KeywordList().find(" ElseIF "), std::string_view::npos);
    EXPECT_EQ(KeywordList().front(), ' ');
    EXPECT_EQ(KeywordList().back(), ' ');
    EXPECT_NE(ConstantList().find(" vbCrLf "), std::string_view::npos);
    EXPECT_NE(FunctionList().find(" InStrRev "), std::string_view::npos);
    EXPECT_NE(FunctionList().find(" MsgBox "), std::string_view::npos);
}

}  // namespace
}  // namespace pf::script::test

namespace pf::script::test {
namespace {

TEST(ScriptClock, RandomizeWithoutSeedFollowsTheHostClock) {
    // Each call builds its own host and engine, so no random state carries over and the clock
    // value is the only difference between runs.
    auto sequence = [](double now) {
        TestHost host;
        Engine e;
        e.SetClock([now] { return now; });
        e.AddNamedItem("Host", host.obj, true);
        EXPECT_TRUE(e.Execute("Randomize\nPrint Rnd, Rnd, Timer"));
        return host.out;
    };
    double t = MakeDate(2026, 12, 14, 9, 30, 15);
    EXPECT_EQ(sequence(t), sequence(t));
    // Dates count in days, so 1.0 / 86400 moves the clock by one second.
    EXPECT_NE(sequence(t), sequence(t + 1.0 / 86400));
}

}  // namespace
}  // namespace pf::script::test
