// Messages through the user-interface queue: posted from another thread, posted and pumped
// on the loop's own thread, and cross-thread sends (a round trip each).
// link: platform_ui
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/ui/MessageLoop.h"

namespace {

constexpr pf::UINT kCount = pf::WM_APP + 1;

// A loop thread with one target that counts what it handles.
class UiThread {
public:
    // The constructor waits for the handle, so the target is registered before anyone can post to
    // it. id_ is written before set_value(), which makes it visible to the destructor on the other
    // thread.
    UiThread() {
        std::promise<pf::HWND> ready;
        auto f = ready.get_future();
        thread_ = std::thread([this, &ready] {
            pf::MessageLoop loop;
            pf::HWND h = pf::RegisterTarget([this](pf::HWND, pf::UINT, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
                handled_.fetch_add(1, std::memory_order_relaxed);
                // Echoes wParam, giving a cross-thread send a result to carry back.
                return static_cast<pf::LRESULT>(wp);
            });
            id_ = std::this_thread::get_id();
            ready.set_value(h);
            loop.Run();
            pf::UnregisterTarget(h);
        });
        hwnd_ = f.get();
    }
    // WM_QUIT goes to the thread, not the target, and makes Run() return; without it join() would
    // wait for good. The loop's own thread then unregisters the target.
    ~UiThread() {
        pf::PostThreadMessage(id_, pf::WM_QUIT, 0, 0);
        thread_.join();
    }
    pf::HWND Hwnd() const { return hwnd_; }
    uint64_t Handled() const { return handled_.load(std::memory_order_relaxed); }

private:
    std::thread thread_;
    std::thread::id id_;
    pf::HWND hwnd_;
    std::atomic<uint64_t> handled_{0};
};

void BM_PostFromAnotherThread(benchmark::State& state) {
    UiThread ui;
    const int64_t batch = state.range(0);
    // Running total over all batches, like handled_, which is never reset. With a batch of 1000,
    // the second pass posts 1000 to 1999 and waits until 2000 are handled.
    uint64_t posted = 0;
    for (auto _ : state) {
        // Timed until the loop has handled the batch: end-to-end throughput.
        for (int64_t i = 0; i < batch; ++i) pf::PostMessage(ui.Hwnd(), kCount, posted++, 0);
        while (ui.Handled() < posted) std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<int64_t>(posted));
}
BENCHMARK(BM_PostFromAnotherThread)->Arg(1)->Arg(1000)->UseRealTime();

void BM_PostAndPumpSameThread(benchmark::State& state) {
    pf::MessageLoop loop;
    // A plain integer will do, since posting, pumping and the handler all share this thread.
    uint64_t handled = 0;
    pf::HWND h = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        ++handled;
        return 0;
    });
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) pf::PostMessage(h, kCount, static_cast<pf::WPARAM>(i), 0);
        // Pumped within each pass, or the posted messages would pile up in the queue.
        loop.PumpPending();
    }
    pf::UnregisterTarget(h);
    state.SetItemsProcessed(static_cast<int64_t>(handled));
}
BENCHMARK(BM_PostAndPumpSameThread)->Arg(1)->Arg(1000);

void BM_SendFromAnotherThread(benchmark::State& state) {
    UiThread ui;
    pf::WPARAM i = 0;
    // Each send waits for the handler's return value, so this thread has one message in flight at
    // a time.
    for (auto _ : state) benchmark::DoNotOptimize(pf::SendMessage(ui.Hwnd(), kCount, ++i, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendFromAnotherThread)->UseRealTime();

void BM_SendSameThread(benchmark::State& state) {
    pf::MessageLoop loop;
    pf::HWND h = pf::RegisterTarget([](pf::HWND, pf::UINT, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
        return static_cast<pf::LRESULT>(wp);
    });
    pf::WPARAM i = 0;
    // Nothing pumps the loop here: the send itself has to run the handler and bring back its
    // result.
    for (auto _ : state) benchmark::DoNotOptimize(pf::SendMessage(h, kCount, ++i, 0));
    pf::UnregisterTarget(h);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendSameThread);

}  // namespace
