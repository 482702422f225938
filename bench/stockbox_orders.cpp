// A stock box's order path from the user's input as the window model receives it: the Buy
// button's click (the mouse release over the button, through the input path, the button's
// BN_CLICKED and the box's handler) and a Buy hotkey (F5's key-down into the box's focused
// symbol edit, through the box's PreTranslateMessage, the application's accelerator table and
// the hotkey command with its template), to the order's bytes in the main server's send queue;
// and on to the same bytes read back from a loopback TCP socket (the sender thread's write and
// the server's read, done inline here). Each iteration's time is that latency (manual time);
// p50 and p99 in microseconds are counters. No time is asserted.
// link: stockbox
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/StockBoxBench.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "trading/PostOrder.h"

namespace {

using Clock = std::chrono::steady_clock;

using stockbench::DrainQueue;
using stockbench::PopFrame;

struct Loopback {
    int server = -1, client = -1, peer = -1;
    Loopback() {
        server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(server, 1);
        socklen_t len = sizeof a;
        ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        peer = ::accept(server, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Loopback() {
        for (int fd : {peer, client, server})
            if (fd >= 0) ::close(fd);
    }
    bool RoundTrip(const char* bytes, int n) const {
        if (::send(client, bytes, static_cast<size_t>(n), 0) != n) return false;
        char buf[1024];
        int got = 0;
        while (got < n) {
            const ssize_t r = ::recv(peer, buf, sizeof buf, 0);
            if (r <= 0) return false;
            got += static_cast<int>(r);
        }
        return true;
    }
};

struct Harness : stockbench::BoxHarness {
    Harness() {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText("F5");
        t->SetPriceBase('A');
        t->SetSharesMode('S');
        t->SetShares(100);
        t->SetRoute("ARCA");
        t->SetOrderType("LMT");
        t->SetQualifier("ANY");
        t->SetTif('D');
        g_HotkeyOrderList.clear();
        g_HotkeyOrderList.push_back(std::move(t));
        // F5 bound to the stock Buy hotkey in the application's table (nothing is written:
        // the manager has no file).
        StartHotkeys(nullptr);
        if (CAcceleratorManager* keys = GetAppAcceleratorManager()) {
            if (CKeyBindingList* buy = keys->FindCommand(ID_HK_STOCK_BUY))
                buy->AddKey(CAccelsOb(pf::FVIRTKEY, static_cast<uint16_t>(pf::VK_F5), false));
            keys->UpdateFrameTable();
        }
        parent.SetActiveWindow();
        DrainQueue();
    }
    ~Harness() {
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
    }
};

enum class Trigger { Button, Hotkey };

void Run(benchmark::State& state, Trigger trigger, bool toSocket) {
    state.SetLabel(std::string(trigger == Trigger::Button ? "mouse release on Buy (click via window model)"
                                                          : "F5 key-down into the box (accelerator -> hotkey)") +
                   (toSocket ? " -> order frame on send queue -> loopback socket read" : " -> order frame on send queue"));
    Harness h;
    Loopback net;
    pf::InputInjector input;
    const pf::RECT r = h.box->m_BuyButton.GetClientRect();
    const pf::POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    std::vector<double> us;
    us.reserve(1 << 16);
    char frame[1024];
    int sent = 0;
    for (auto _ : state) {
        // The working-order list grows with every order; keep it at a box's usual size.
        if (++sent % 500 == 0) h.engine->ResetWorkingOrders();
        // The press, or the focus the key goes to, comes before the event measured.
        if (trigger == Trigger::Button) input.MouseDown(&h.box->m_BuyButton, centre);
        else h.box->m_SymbolEdit.SetFocus();
        if (PopFrame(frame, sizeof frame) > 0) {
            state.SkipWithError("an order left before the event measured");
            break;
        }
        const auto t0 = Clock::now();
        if (trigger == Trigger::Button) input.MouseUp(&h.box->m_BuyButton, centre);
        else input.KeyDown(pf::VK_F5);
        const int n = PopFrame(frame, sizeof frame);
        if (n <= 0) {
            const std::string why = "no order reached the send queue: " + h.box->m_StatusEdit.GetWindowText() + " / " + h.lastModal +
                                    (h.box->m_BuyButton.IsWindowEnabled() ? "" : " (Buy disabled)");
            state.SkipWithError(why.c_str());
            break;
        }
        if (toSocket && !net.RoundTrip(frame, n)) {
            state.SkipWithError("loopback send failed");
            break;
        }
        const auto t1 = Clock::now();
        if (trigger == Trigger::Hotkey) input.KeyUp(pf::VK_F5);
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

void BM_ButtonToQueue(benchmark::State& s) { Run(s, Trigger::Button, false); }
void BM_ButtonToSocket(benchmark::State& s) { Run(s, Trigger::Button, true); }
void BM_HotkeyToQueue(benchmark::State& s) { Run(s, Trigger::Hotkey, false); }
void BM_HotkeyToSocket(benchmark::State& s) { Run(s, Trigger::Hotkey, true); }

BENCHMARK(BM_ButtonToQueue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonToSocket)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HotkeyToQueue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HotkeyToSocket)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
