// Hotkey-script engine throughput: a 10,000-turn loop of arithmetic and string work, and
// host method calls.
// link: platform_script
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/script/Engine.h"
#include "platform/script/HostObject.h"

namespace {

using namespace pf::script;

// Times the script engine in three parts: running a loop of arithmetic and string work, running a
// loop that calls back into a C++ object, and compiling alone. The two running benchmarks load
// their script once before the timed loop, so each iteration measures only Run.
void BM_ScriptLoopArithmeticAndStrings(benchmark::State& state) {
    Engine engine;
    // Mod binds tighter than +, so Chr gets 97 to 102, a letter from a to f; InStr finds it and
    // total is not reset. Clearing s at the top keeps it to 100 appends a run.
    const char* script =
        "Dim total, s, i\n"
        "total = 0: s = \"\"\n"
        "For i = 1 To 10000\n"
        "  total = total + i * 2 - (i Mod 7) / 3\n"
        "  If (i Mod 100) = 0 Then s = s & Left(CStr(total), 3) & \",\"\n"
        "  If InStr(\"abcdef\", Chr(97 + i Mod 6)) = 0 Then total = 0\n"
        "Next\n";
    if (!engine.Load(script)) state.SkipWithError("compile failed");
    for (auto _ : state) {
        if (!engine.Run()) state.SkipWithError("run failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["loop_turns/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoopArithmeticAndStrings)->Unit(benchmark::kMillisecond);

void BM_ScriptHostMethodCall(benchmark::State& state) {
    Engine engine;
    auto obj = std::make_shared<HostObject>("HotkeyScriptObject");
    double bid = 10.25;
    // bid is captured by reference and must outlive every Run; GetBid(1) gives 10.25 + 1 = 11.25.
    obj->Method("GetBid", 1, 1, [&](Args a) { return Value::Double(bid + a[0].ToNumber()); });
    engine.AddNamedItem("HotkeyScriptObject", obj);
    const char* script =
        "For i = 1 To 10000\n"
        "  x = HotkeyScriptObject.GetBid(1)\n"
        "Next\n";
    if (!engine.Load(script)) state.SkipWithError("compile failed");
    for (auto _ : state) {
        if (!engine.Run()) state.SkipWithError("run failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptHostMethodCall)->Unit(benchmark::kMillisecond);

void BM_ScriptCompile(benchmark::State& state) {
    Engine engine;
    std::string script;
    for (int i = 0; i < 200; ++i)
        script += "If x > " + std::to_string(i) + " Then y = y & \"a\" : z = Mid(\"abc\", 2, 1) Else y = 0\n";
    // The source is built beforehand and never run, so the byte rate is source text compiled per
    // second.
    for (auto _ : state) benchmark::DoNotOptimize(engine.Compile(script));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ScriptCompile);

}  // namespace
