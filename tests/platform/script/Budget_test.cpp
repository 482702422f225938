// Budgets, caps and the cancel flag stop runaway scripts with a clear error.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/script/Engine.h"

namespace pf::script {
namespace {

// Runs the script in a new engine, so no state or spent budget carries over. The error is returned
// by value because the engine ends here; if there is none, a default one makes the caller's checks
// fail.
ScriptError RunStopped(const std::string& script, const Limits& limits) {
    Engine engine;
    engine.SetLimits(limits);
    EXPECT_FALSE(engine.Execute(script));
    EXPECT_TRUE(engine.LastError().has_value());
    return engine.LastError().value_or(ScriptError{});
}

TEST(ScriptBudget, StepBudgetStopsAnEndlessLoopEvenUnderResumeNext) {
    Limits l;
    l.maxSteps = 10000;
    // Step 0 never moves i past 2. In the last script Resume Next swallows each division error,
    // but must not swallow the stop.
    for (const char* s : {"Do: Loop", "Do\nx = x + 1\nLoop", "While True: Wend",
                          "For i = 1 To 2 Step 0: Next", "On Error Resume Next\nDo: x = 1 / 0: Loop"}) {
        SCOPED_TRACE(s);
        ScriptError e = RunStopped(s, l);
        EXPECT_EQ(e.kind, ErrorKind::Stopped);
        EXPECT_EQ(e.number, 65535);
        EXPECT_EQ(e.Message(), "The script was stopped: 'step budget exhausted'");
    }
}

TEST(ScriptBudget, WallTimeBudget) {
    Limits l;
    l.maxTime = std::chrono::milliseconds(50);
    auto t0 = std::chrono::steady_clock::now();
    ScriptError e = RunStopped("Do: x = x + 1: Loop", l);
    EXPECT_EQ(e.kind, ErrorKind::Stopped);
    EXPECT_EQ(e.detail, "time budget exhausted");
    // A loose bound, so a slow machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(ScriptBudget, CancelFromAnotherThread) {
    Engine engine;
    bool ok = true;
    std::thread runner([&] { ok = engine.Execute("Do\n  i = i + 1\nLoop"); });
    while (engine.StepsUsed() < 1000) std::this_thread::yield();
    // Cancelling only after 1,000 steps matters: a run clears the flag when it starts, so an
    // earlier cancel could be lost.
    engine.Cancel();
    runner.join();
    EXPECT_FALSE(ok);
    ASSERT_TRUE(engine.LastError());
    EXPECT_EQ(engine.LastError()->kind, ErrorKind::Stopped);
    EXPECT_EQ(engine.LastError()->detail, "cancelled");
    // The engine stays usable: the next run clears the flag.
    EXPECT_TRUE(engine.Execute("x = 1"));
}

TEST(ScriptBudget, DeepRecursionIsOutOfStackSpace) {
    ScriptError e = RunStopped("Sub R(n): R n + 1: End Sub\nR 0", Limits{});
    EXPECT_EQ(e.kind, ErrorKind::Stopped);
    EXPECT_EQ(e.number, 28);
    Limits small;
    small.maxStackBytes = 64 * 1024;
    // Each level still has an addition to do after its call returns, and the smaller stack limit
    // must give the same error.
    e = RunStopped("Function F(n): F = F(n + 1) + 1: End Function\nx = F(0)", small);
    EXPECT_EQ(e.number, 28);
}

TEST(ScriptBudget, HugeStringsAndArraysHitTheirCaps) {
    Limits l;
    l.maxStringLength = 1 << 20;
    // Doubling from one character reaches 1,048,576, the cap, after 20 passes, so the loop ends
    // quickly.
    ScriptError e = RunStopped("s = \"x\"\nDo: s = s & s: Loop", l);
    EXPECT_EQ(e.number, 14);
    EXPECT_EQ(e.line, 2);
    e = RunStopped("s = Space(2000000)", l);
    EXPECT_EQ(e.number, 14);
    // Both inputs are below the cap, but the result would have 1,000 * 5,000 = 5,000,000
    // characters.
    e = RunStopped("s = Replace(Space(1000), \" \", Space(5000))", l);
    EXPECT_EQ(e.number, 14);
    e = RunStopped("ReDim a(100000000)", l);
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.kind, ErrorKind::Stopped);
    // Each bound is modest; the product, about 3.6 billion elements, is what must be checked.
    e = RunStopped("Dim m(60000, 60000)", l);
    EXPECT_EQ(e.number, 7);
}

TEST(ScriptBudget, MemoryCapCountsWhatVariablesHold) {
    Limits l;
    l.maxMemory = 4 << 20;
    ScriptError e = RunStopped(
        "ReDim a(20000)\nFor i = 0 To 20000\n  a(i) = Space(1000)\nNext", l);
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.kind, ErrorKind::Stopped);
    // Churn that never holds much stays within the cap.
    Engine engine;
    engine.SetLimits(l);
    // About five million characters in total, more than the cap, but each pass replaces the last
    // string.
    EXPECT_TRUE(engine.Execute("For i = 1 To 5000\n  s = Space(1000) & i\nNext"))
        << engine.LastError()->Message();
    // Copies an expression holds while it evaluates the rest count too.
    std::string nested = "s = Space(200000)\nx = Len(s & (s & (s & (s & (s & (s & (s & (s & (s & (s & (s & s)))))))))))";
    // Each left operand waits while the brackets to its right are worked out.
    e = RunStopped(nested, l);
    EXPECT_EQ(e.number, 7);
    std::string args = "s = Space(200000)\nx = Array(s, s, s, s, s, s, s, s, s, s, s, s, s, s, s)";
    e = RunStopped(args, l);
    EXPECT_EQ(e.number, 7);
    // Arrays nested in arrays are bounded too.
    e = RunStopped("a = Array()\nDo: a = Array(a): Loop", l);
    EXPECT_EQ(e.number, 7);
}

}  // namespace
}  // namespace pf::script
