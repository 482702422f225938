// A script key in a stock box: F5's key-down into the box's focused symbol edit, through the
// box's PreTranslateMessage (no accelerator), the script store's lookup, a fresh engine that
// parses and runs the script, and the script object's StockBuy, to the order's bytes in the main
// server's send queue. Each iteration's time is that latency (manual time); p50 and p99 in
// microseconds are counters. No time is asserted.
// link: stockbox
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/StockBoxBench.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"

namespace {

constexpr const char* kScript =
    "' buy 100 at the ask plus a cent\r\n"
    "HotkeyScriptObject.SetQty 100\r\n"
    "HotkeyScriptObject.SetPriceType \"A\"\r\n"
    "HotkeyScriptObject.SetPriceIncrement 0.01\r\n"
    "If HotkeyScriptObject.BestAsk > 0 Then HotkeyScriptObject.StockBuy\r\n";


using Clock = std::chrono::steady_clock;

using stockbench::DrainQueue;
using stockbench::PopFrame;

struct Harness : stockbench::BoxHarness {
    Harness() {
        // F5 bound to no command: the key-down reaches the script step.
        StartHotkeys(nullptr);
        g_ScriptHotkeys.RemoveAll();
        g_ScriptHotkeys.Add(kScript, "Buy100", "F5");
        parent.SetActiveWindow();
        DrainQueue();
    }
    ~Harness() {
        ReleaseHotkeys();
        g_ScriptHotkeys.RemoveAll();
    }
};

void BM_ScriptKeyToQueue(benchmark::State& state) {
    state.SetLabel("F5 key-down into the box -> script parsed and run -> order frame on send queue");
    Harness h;
    pf::InputInjector input;
    std::vector<double> us;
    us.reserve(1 << 16);
    char frame[1024];
    int sent = 0;
    for (auto _ : state) {
        if (++sent % 500 == 0) h.engine->ResetWorkingOrders();
        h.box->m_SymbolEdit.SetFocus();
        const auto t0 = Clock::now();
        input.KeyDown(pf::VK_F5);
        const int n = PopFrame(frame, sizeof frame);
        const auto t1 = Clock::now();
        input.KeyUp(pf::VK_F5);
        if (n <= 0) {
            const std::string why = "no order reached the send queue: " + h.box->m_StatusEdit.GetWindowText() + " / " + h.lastModal;
            state.SkipWithError(why.c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        DrainQueue();
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["orders"] = static_cast<double>(us.size());
}

BENCHMARK(BM_ScriptKeyToQueue)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
