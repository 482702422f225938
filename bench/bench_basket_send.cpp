// A basket of 500 stock lines sent with "送信完了" as the program runs it: a real basket window
// opened through its template under a main frame, a trade engine with the session logged in,
// the lines quoted, the order confirmation off. Each iteration clicks the button through the
// window model (the mouse release over the button, its BN_CLICKED, the window's handler) and
// ends when the 500th order's bytes are in the main server's send queue.
//
// BM_BasketSendAll: that time (manual time, in milliseconds); the counters give the orders
// queued per iteration and the time per order. Goal: under 50 ms for the 500 lines. No time is
// asserted.
// link: baskets
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "WindowBench.h"
#include "baskets/BasketKinds.h"
#include "baskets/Baskets.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Input.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trading/AccountRecord.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

namespace {

using bench::Clock;

constexpr int kLines = 500;
const char* const kBasket = "BENCH";

// The order frames waiting in the main send queue (anything else is taken out too).
int TakeOrderFrames() {
    int orders = 0;
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        if (slot.length > 1 && slot.text[1] == 'S') ++orders;
        g_MainSendQueue.Pop();
    }
    return orders;
}

int QueuedCount() {
    pf::CsGuard g(g_MainSendQueue.Lock());
    return g_MainSendQueue.Count();
}

class SendBench {
public:
    std::unique_ptr<CTradeEngine> engine;
    std::unique_ptr<bench::WindowBench> w;
    CBaskets* window = nullptr;
    std::string error;

    SendBench() {
        ResetSessionState();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "INET"});
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        engine->GetAccount()->Update([](CAccountFigures& f) {
            f.accountType = 'M';
            f.marginPriceThreshold = 5.0;
        });
        // The lines as the window leaves them once their quotes have come.
        for (int i = 0; i < kLines; ++i) {
            auto line = std::make_unique<CBasketLine>();
            CBasketLine::SetText(line->symbol, "USS" + std::to_string(i));
            line->listingCode = 'Q';
            line->last = 20.0;
            line->bid = 19.99;
            line->ask = 20.01;
            CBasketLine::SetText(line->condition, "LMT");
            CBasketLine::SetText(line->route, i % 2 == 0 ? "ARCA" : "INET");
            line->price = 20.0;
            line->side = i % 3 == 0 ? 'S' : 'B';
            engine->GetBasketStore()->Add(kBasket, std::move(line));
        }
        w = std::make_unique<bench::WindowBench>("KvBenchBaskets", "kv_bench_baskets_", pf::RECT{0, 0, 1280, 1000},
                                                 &RegisterBasketKinds);
        window = w->Open<CBaskets>(CBaskets::kKindName, WindowKind::Baskets);
        if (window == nullptr || !w->Until([&] { return window->IsReady(); })) {
            error = "the basket window did not open";
            return;
        }
        if (!window->SelectBasketByName(kBasket) || window->Grid().GetItemCount() != kLines) {
            error = "the basket is not shown";
            return;
        }
        w->DropSentFrames();
    }
    ~SendBench() {
        w.reset();
        g_TradeEngine = nullptr;
        engine.reset();
        SetAvailableRoutes({});
        ResetSessionState();
    }
    SendBench(const SendBench&) = delete;
    SendBench& operator=(const SendBench&) = delete;
};

void BM_BasketSendAll(benchmark::State& state) {
    state.SetLabel("mouse release on the send-all button (window model) -> 500 order frames on the main send queue");
    SendBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    pf::Wnd* button = b.window->GetDlgItem(CBaskets::IDC_SEND_ALL);
    if (button == nullptr) {
        state.SkipWithError("no send-all button");
        return;
    }
    const pf::RECT r = button->GetClientRect();
    const pf::POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pf::InputInjector input;
    int64_t orders = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Every iteration starts from the same lists and an empty queue.
        b.engine->ResetWorkingOrders();
        b.w->DropSentFrames();
        input.MouseDown(button, centre);
        const auto t0 = Clock::now();
        input.MouseUp(button, centre);
        // The handler runs to its end on this thread; the queue is checked, not assumed.
        const bool all = b.w->Until([] { return QueuedCount() >= kLines; }, std::chrono::seconds(30));
        const auto t1 = Clock::now();
        const int sent = TakeOrderFrames();
        if (!all || sent != kLines) {
            const std::string why = "orders queued: " + std::to_string(sent) + " of " + std::to_string(kLines) +
                                    "; first row says: " + b.window->GetMessageCell(0);
            state.SkipWithError(why.c_str());
            return;
        }
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        orders += sent;
    }
    state.counters["orders_per_send"] = static_cast<double>(orders) / static_cast<double>(state.iterations());
    state.counters["us_per_order"] = orders > 0 ? seconds * 1e6 / static_cast<double>(orders) : 0.0;
}
BENCHMARK(BM_BasketSendAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
