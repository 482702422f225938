// What the window benchmarks share: a real window of one kind opened through its document
// template under a main frame, in a folder of its own, fed through the dispatcher; and the
// user-interface thread's run with the presenter's 60 Hz repaint while a feeder thread keeps
// the window's ring fed. Header-only: it needs net, shell_controls, platform_ui and res, which
// every window library already brings to the benchmark that links it.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

class WindowBench {
public:
    pf::MessageLoop loop;
    std::filesystem::path dir;
    std::unique_ptr<pf::DocWinApp> app;
    std::unique_ptr<pf::MDIFrameWnd> main;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    CPutDataToWindowThread dispatcher;

    // name: the application's and its registry key's; dirStem + the process id: the folder.
    WindowBench(const std::string& name, const std::string& dirStem, pf::RECT frame, void (*registerKinds)()) {
        namespace fs = std::filesystem;
        res::RegisterAll();
        dir = fs::temp_directory_path() / (dirStem + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        fs::current_path(dir);
        pf::SetRegistryKey(name, dir.string());
        app = std::make_unique<pf::DocWinApp>(name);
        main = std::make_unique<pf::MDIFrameWnd>();
        main->LoadFrame(31720, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, frame);
        app->m_pMainWnd = main.get();
        responder = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ClearWindowKindFactories();
        ResetWindowRegistries((dir / "GeneralFile.ini").string());
        registerKinds();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
    }
    ~WindowBench() {
        namespace fs = std::filesystem;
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
    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    // The first window of the kind, opened by its menu name; nullptr when it did not open.
    template <class View>
    View* Open(const char* name, WindowKind kind) {
        if (OpenNewWindow(name) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<View*>(reg.WindowAtLocked(0));
    }
    // Waits for the view's worker to start, then makes the window as large as the screen, so
    // the page shows as many rows as a person sees.
    template <class View>
    bool InitialiseFullScreen(View* view) {
        if (!Until([&] { return view->IsInitialised(); })) return false;
        if (pf::FrameWnd* f = view->GetParentFrame()) f->MoveWindow(pf::RECT{0, 0, 1280, 1000});
        loop.PumpPending();
        return true;
    }

    static void DropSentFrames() {
        pf::CsGuard g(g_MainSendQueue.Lock());
        CSendSlot slot;
        while (g_MainSendQueue.Peek(slot) == 1) g_MainSendQueue.Pop();
    }
    void Dispatch(const std::string& f) { dispatcher.DispatchFrame('1', f); }
    // Pumps this thread's messages until done(); false at the time limit.
    template <class Pred>
    bool Until(Pred done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            loop.PumpPending();
            std::this_thread::yield();
        }
        return true;
    }
};

// One run of the user-interface thread under a fed ring.
struct UiRun {
    double wall = 0;   // seconds
    Clock::duration busy{};
    uint64_t repaints = 0;
    uint64_t cellsRead = 0;

    void Report(benchmark::State& state) const {
        state.counters["repaints_per_s"] = static_cast<double>(repaints) / wall;
        state.counters["cells_read_per_repaint"] = repaints ? static_cast<double>(cellsRead) / static_cast<double>(repaints) : 0;
        state.counters["ui_busy_pct"] = 100.0 * std::chrono::duration<double>(busy).count() / wall;
        state.SetIterationTime(wall);
    }
};

// For the given time: a feeder thread dispatches next(n) for n = 0, 1, ... to the window,
// kept fed (it waits while the view's ring is nearly full, so the worker, not the ring's
// evictions, sets the pace); this thread is the user-interface thread: it runs the window's
// loop, and on a 60 Hz timer does what the presenter does at each repaint: when the list's
// change count moved, it takes the dirty range and reads every visible row with its colours.
template <class View, class List, class Next>
UiRun RunUnderFeed(WindowBench& w, View* view, List& list, std::chrono::milliseconds duration, Next next) {
    constexpr int kRepaintMs = 16;   // 60 Hz
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        uint64_t n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (view->Ring()->Pending() > View::kRingSlots - 100) {
                std::this_thread::yield();
                continue;
            }
            w.Dispatch(next(n++));
        }
    });

    UiRun run;
    uint64_t shownChanges = 0;
    const pf::HWND timerWnd = pf::RegisterTarget([&](pf::HWND, pf::UINT message, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        if (message != pf::WM_TIMER) return 0;
        const uint64_t changes = list.GetChangeCount();
        if (changes == shownChanges) return 0;
        shownChanges = changes;
        list.TakeDirtyRange();
        for (const pf::ListRow& row : list.GetVisibleRows()) run.cellsRead += row.cells.size();
        ++run.repaints;
        return 0;
    });
    pf::SetTimer(timerWnd, 1, kRepaintMs);
    const auto start = Clock::now();
    const auto end = start + duration;
    while (Clock::now() < end) {
        // Waits as the real loop does, until a message or the timer (at most 16 ms).
        pf::MSG msg;
        if (!w.loop.GetMessage(msg)) break;
        const auto t0 = Clock::now();
        w.loop.TranslateAndDispatch(msg);
        run.busy += Clock::now() - t0;
    }
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    feeder.join();
    pf::KillTimer(timerWnd, 1);
    pf::UnregisterTarget(timerWnd);
    return run;
}

}  // namespace bench
