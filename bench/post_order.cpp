// Posting an order below the windows: from a filled ticket (PostOrder, as every order window
// calls it) to the bytes in the main send queue, with the trade log line and one trade-manager
// window's activity row; and composing alone. No key or button event is in these figures: the
// path from the user's click or key to the send queue is bench_stockbox_orders. Each post's
// time is measured alone (manual time) and reported at p50 and p99.
// link: trading
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "platform/threads/CriticalSection.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"

namespace {

// A trade-manager window that only counts what reaches it, as a ring copy would cost little more.
class CountingWindow : public CFormViewUpdateWnd {
public:
    CountingWindow() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { RegisterInKind(WindowKind::TradeManager); }
    void OnServerMessage(const char*, short* length, int32_t) override { bytes += *length; }
    long long bytes = 0;
};

COrderTicket Ticket() {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetStatus('S');
    t.SetSymbol("USMSFT");
    t.SetPrice(412.31);
    t.SetQuantity(100);
    t.SetUnfilledQty(100);
    t.SetSide('B');
    t.SetTIFType('D');
    t.SetTradeType('C');
    t.SetTradeCondition("LMT");
    t.SetRoute("INET");
    t.SetUserName("trader1");
    t.SetOrderId("17");
    t.SetSendTime("01-02-2026 09:30:00");
    t.SetOrigin("Manually");
    return t;
}

void DrainMainQueue() {
    pf::CsGuard guard(g_MainSendQueue.Lock());
    while (g_MainSendQueue.Pop() == 1) {
    }
}

void BM_PostOrder(benchmark::State& state) {
    state.SetLabel("filled ticket -> PostOrder -> send queue, trade log, trade-manager ring (no UI event)");
    res::RegisterAll();
    g_SelectedAccount.Set("ACC1");
    const std::string log = "/tmp/kv_bench_post_order_TradeLog.txt";
    g_TradeLog.Open(log, pf::LogStream::Mode::Truncate);
    GetWindowRegistry(WindowKind::TradeManager).Reset();
    GetWindowRegistry(WindowKind::TradeManager).SetLimit(1);
    CountingWindow window;
    COrderTicket t = Ticket();
    std::vector<double> us;
    us.reserve(1 << 16);
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PostOrder(t));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        if (++n == 4000) {   // stay below the queue's capacity
            DrainMainQueue();
            n = 0;
        }
    }
    DrainMainQueue();
    if (!us.empty()) {
        std::sort(us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    g_TradeLog.Close();
    std::remove(log.c_str());
    window.UnregisterFromKind();
    state.counters["rows"] = static_cast<double>(window.bytes > 0);
}
BENCHMARK(BM_PostOrder)->UseManualTime();

void BM_ComposeMessage(benchmark::State& state) {
    state.SetLabel("COrderTicket::ComposeMessage alone");
    COrderTicket t = Ticket();
    for (auto _ : state) benchmark::DoNotOptimize(t.ComposeMessage("ACC1", 0));
}
BENCHMARK(BM_ComposeMessage);

void BM_NextOrderRefId(benchmark::State& state) {
    state.SetLabel("NextOrderRefId alone");
    for (auto _ : state) benchmark::DoNotOptimize(NextOrderRefId());
}
BENCHMARK(BM_NextOrderRefId);

}  // namespace
