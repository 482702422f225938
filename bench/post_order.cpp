// Posting an order: from a filled ticket to the bytes in the main send queue, with the trade
// log line and one trade-manager window's activity row; and composing alone.
// link: trading
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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
    res::RegisterAll();
    g_SelectedAccount.Set("ACC1");
    const std::string log = "/tmp/kv_bench_post_order_TradeLog.txt";
    g_TradeLog.Open(log, pf::LogStream::Mode::Truncate);
    GetWindowRegistry(WindowKind::TradeManager).Reset();
    GetWindowRegistry(WindowKind::TradeManager).SetLimit(1);
    CountingWindow window;
    COrderTicket t = Ticket();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PostOrder(t));
        if (++n == 4000) {   // stay below the queue's capacity
            state.PauseTiming();
            DrainMainQueue();
            n = 0;
            state.ResumeTiming();
        }
    }
    DrainMainQueue();
    g_TradeLog.Close();
    std::remove(log.c_str());
    window.UnregisterFromKind();
    state.counters["rows"] = static_cast<double>(window.bytes > 0);
}
BENCHMARK(BM_PostOrder);

void BM_ComposeMessage(benchmark::State& state) {
    COrderTicket t = Ticket();
    for (auto _ : state) benchmark::DoNotOptimize(t.ComposeMessage("ACC1", 0));
}
BENCHMARK(BM_ComposeMessage);

void BM_NextOrderRefId(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(NextOrderRefId());
}
BENCHMARK(BM_NextOrderRefId);

}  // namespace
