// A market view of 500 rows under quotes, run as the program runs it: a real window opened
// through its document template, 500 stock rows added as the user adds them, each filled by
// its full Level I record. Then, for a fixed time:
//   - a dispatcher thread hands '2' (trade) and '3' (bid and ask) frames of the 500 symbols
//     to CPutDataToWindowThread::DispatchFrame (subscription table -> the window's hook ->
//     its ring), keeping the ring fed without overrunning it; every frame moves its symbol's
//     prices, so each one changes several cells;
//   - the window's worker applies them to the rows and writes the changed cells into the grid;
//   - this thread is the user-interface thread: it runs the window's message loop, and on a
//     60 Hz timer does what the presenter does at each repaint: when the grid's change count
//     moved, it takes the dirty range and reads every visible row with its colours
//     (ListCtrl::GetRows over the visible page, which asks the grid's colour hooks).
// Reported: cell updates per second (the grid's change count: cell texts and arrow images
// that changed), messages applied per second, messages dropped by the full ring, repaints
// and cells read per second, and the user-interface thread's busy share (time inside message
// handling, the repaint reads included, over wall time).
// link: quotes
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "quotes/MarketView.h"
#include "quotes/QuoteKinds.h"
#include "res/Resources.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 500;
constexpr int kRepaintMs = 16;   // 60 Hz

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

std::string Key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "USQ%03d", i);
    return b;
}

// A full Level I record of row i: 26 fields, the byte before ETX 0x04.
std::string Snapshot(int i) {
    char b[512];
    const double p = 20.0 + i * 0.37;
    std::snprintf(b, sizeof b,
                  "6%s,Q,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,300,400,120000,%.2f,%.2f,,18.5,1.2,2.4,0.5,,SIM %s,,,T,%.2f,TUSD\x04",
                  Key(i).c_str(), p, p + 1, p - 1, p - 0.5, p, p - 0.01, p + 0.01, p * 1.4, p * 0.6, Key(i).c_str(), p);
    return Frame(b);
}

// The n-th quote frame: trades and bids/asks in turn over the rows, prices walking so that
// every frame changes what it carries.
std::string Quote(uint64_t n) {
    const int i = static_cast<int>(n % kRows);
    const uint64_t round = n / kRows;
    const double p = 20.0 + i * 0.37 + static_cast<double>(round % 97) * 0.01 - 0.48;
    char b[160];
    if (round % 2 == 0) {
        // Time bytes: hour, minute, second, each plus 45.
        std::snprintf(b, sizeof b, "22%s,Q,%.2f,%d,%c%c%c,%llu", Key(i).c_str(), p, 100 + static_cast<int>(round % 9) * 100,
                      10 + 45, static_cast<int>(round / 60 % 60) + 45, static_cast<int>(round % 60) + 45,
                      static_cast<unsigned long long>(120000 + round * 100));
    } else {
        std::snprintf(b, sizeof b, "3%s,RQ,%.2f,%d,%.2f,%d", Key(i).c_str(), p - 0.01, 100 + static_cast<int>(round % 13) * 100,
                      p + 0.01, 200 + static_cast<int>(round % 11) * 100);
    }
    return Frame(b);
}

struct Window {
    pf::MessageLoop loop;
    fs::path dir;
    std::unique_ptr<pf::DocWinApp> app;
    std::unique_ptr<pf::MDIFrameWnd> main;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    CPutDataToWindowThread dispatcher;
    CMarketView* view = nullptr;
    std::string error;

    Window() {
        res::RegisterAll();
        dir = fs::temp_directory_path() / ("kv_bench_market_view_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        fs::current_path(dir);
        pf::SetRegistryKey("BenchMarketView", dir.string());
        app = std::make_unique<pf::DocWinApp>("BenchMarketView");
        main = std::make_unique<pf::MDIFrameWnd>();
        main->LoadFrame(31720, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 1280, 1024});
        app->m_pMainWnd = main.get();
        responder = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ClearWindowKindFactories();
        ResetWindowRegistries((dir / "GeneralFile.ini").string());
        RegisterQuoteKinds();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
        if (OpenNewWindow("MarketView") != 1) {
            error = "the market view did not open";
            return;
        }
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::MarketView);
        {
            pf::CsGuard g(reg.Lock());
            view = dynamic_cast<CMarketView*>(reg.WindowAtLocked(0));
        }
        if (view == nullptr || !Until([&] { return view->IsInitialised(); })) {
            error = "the market view did not initialise";
            view = nullptr;
            return;
        }
        // As large as the screen, so the page shows as many rows as a person sees.
        if (pf::FrameWnd* f = view->GetParentFrame()) f->MoveWindow(pf::RECT{0, 0, 1280, 1000});
        loop.PumpPending();
        for (int i = 0; i < kRows; ++i) view->AddSymbol(Key(i), 0);
        DropSentFrames();
        const uint64_t applied0 = view->Applied();
        for (int i = 0; i < kRows; ++i) Dispatch(Snapshot(i));
        if (!Until([&] { return view->Applied() >= applied0 + kRows; })) {
            error = "the rows' snapshots were not applied";
            view = nullptr;
        }
    }
    ~Window() {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop.PumpPending();
        if (main && main->IsWindow()) main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        main.reset();
        responder.reset();
        app.reset();
        ClearWindowKindFactories();
        g_MainSubscriptions.Clear();
        DropSentFrames();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
    static void DropSentFrames() {
        pf::CsGuard g(g_MainSendQueue.Lock());
        CSendSlot slot;
        while (g_MainSendQueue.Peek(slot) == 1) g_MainSendQueue.Pop();
    }
    void Dispatch(const std::string& f) { dispatcher.DispatchFrame('1', f); }
    template <class Pred>
    bool Until(Pred done) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            loop.PumpPending();
            std::this_thread::yield();
        }
        return true;
    }
};

void BM_MarketView500RowsUnderQuotes(benchmark::State& state) {
    state.SetLabel("500 rows under quotes: cell updates = grid cells changed by the worker (the list's change count); UI thread repaints the visible page at 60 Hz; ui_busy = its time in message handling / wall");
    Window w;
    if (w.view == nullptr) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    CQuoteGridCtrl& grid = w.view->Grid();
    const auto seconds = std::chrono::milliseconds(state.range(0));

    for (auto _ : state) {
        const uint64_t changes0 = grid.GetChangeCount();
        const uint64_t applied0 = w.view->Applied();
        const uint64_t dropped0 = w.view->Ring()->GetStats().droppedMarketData;
        std::atomic<bool> stop{false};
        // Kept fed: the dispatcher waits while the ring is nearly full, so the worker, not the
        // ring's evictions, sets the pace.
        std::thread feeder([&] {
            uint64_t n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                if (w.view->Ring()->Pending() > CMarketView::kRingSlots - 100) {
                    std::this_thread::yield();
                    continue;
                }
                w.Dispatch(Quote(n++));
            }
        });

        // The user-interface thread: its loop, with the presenter's repaint on a 60 Hz timer.
        uint64_t repaints = 0, cellsRead = 0, shownChanges = 0;
        const pf::HWND timerWnd = pf::RegisterTarget([&](pf::HWND, pf::UINT message, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
            if (message != pf::WM_TIMER) return 0;
            const uint64_t changes = grid.GetChangeCount();
            if (changes == shownChanges) return 0;
            shownChanges = changes;
            grid.TakeDirtyRange();
            for (const pf::ListRow& row : grid.GetVisibleRows()) cellsRead += row.cells.size();
            ++repaints;
            return 0;
        });
        pf::SetTimer(timerWnd, 1, kRepaintMs);
        Clock::duration busy{};
        const auto start = Clock::now();
        const auto end = start + seconds;
        while (Clock::now() < end) {
            // Waits as the real loop does, until a message or the timer (at most 16 ms).
            pf::MSG msg;
            if (!w.loop.GetMessage(msg)) break;
            const auto t0 = Clock::now();
            w.loop.TranslateAndDispatch(msg);
            busy += Clock::now() - t0;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        stop = true;
        feeder.join();
        pf::KillTimer(timerWnd, 1);
        pf::UnregisterTarget(timerWnd);

        const double cells = static_cast<double>(grid.GetChangeCount() - changes0);
        state.counters["cell_updates_per_s"] = cells / wall;
        state.counters["applied_per_s"] = static_cast<double>(w.view->Applied() - applied0) / wall;
        state.counters["dropped"] = static_cast<double>(w.view->Ring()->GetStats().droppedMarketData - dropped0);
        state.counters["repaints_per_s"] = static_cast<double>(repaints) / wall;
        state.counters["cells_read_per_repaint"] = repaints ? static_cast<double>(cellsRead) / static_cast<double>(repaints) : 0;
        state.counters["ui_busy_pct"] = 100.0 * std::chrono::duration<double>(busy).count() / wall;
        state.SetIterationTime(wall);
    }
}
// Two seconds under quotes (the goal: at least 200,000 cell updates a second with the
// user-interface thread under half busy).
BENCHMARK(BM_MarketView500RowsUnderQuotes)->ArgName("ms")->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
