// List-control cell updates from a worker thread while the user-interface thread reads and
// paints the rows: the path of every data window that a feed thread fills.
// link: platform_ui_controls platform_ui platform_gdi platform_threads platform_base
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ListCtrl.h"

namespace {

constexpr int kRows = 200;
constexpr int kCols = 8;

// A user-interface thread owning a list; it pumps its messages, paints and reads the
// visible rows until told to stop.
class UiThread {
public:
    // Returns only once the new thread has built and filled the list, because fut.get() waits for
    // ready.set_value(). List() therefore never hands out null or a half-filled list.
    explicit UiThread(bool paint) {
        std::promise<pf::ListCtrl*> ready;
        auto fut = ready.get_future();
        thread_ = std::thread([this, paint, &ready] {
            pf::MessageLoop loop;
            pf::Wnd top;
            top.Create(nullptr, pf::MakeRect(0, 0, 800, 600), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
            pf::ListCtrl list;
            list.Create(&top, pf::MakeRect(0, 0, 800, 600), 100, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
            for (int c = 0; c < kCols; ++c) list.InsertColumn(c, "c" + std::to_string(c), pf::LVCFMT_RIGHT, 90);
            for (int r = 0; r < kRows; ++r) {
                list.InsertItem(r, "0");
                for (int c = 1; c < kCols; ++c) list.SetItemText(r, c, "0");
            }
            ready.set_value(&list);
            std::vector<std::vector<std::string>> texts;
            // Relaxed order is enough: the flag carries no other data, and join() in the
            // destructor does the final synchronising.
            while (!stop_.load(std::memory_order_relaxed)) {
                loop.PumpPending();
                if (paint) {
                    list.UpdateWindow();
                    list.TakeDirtyRange();
                } else {
                    list.CopyRowTexts(0, 40, texts);
                }
                reads_.fetch_add(1, std::memory_order_relaxed);
            }
            list.DestroyWindow();
            top.DestroyWindow();
        });
        list_ = fut.get();
    }
    // The list lives on the thread's stack, so the pointer from List() dies with this call. The
    // flag must be set before join(), or the loop never ends and join() waits for good.
    ~UiThread() {
        stop_ = true;
        thread_.join();
    }
    pf::ListCtrl* List() const { return list_; }
    long Reads() const { return reads_.load(); }

private:
    // Started in the constructor's body, not its initialiser list, so stop_ and reads_ below
    // already exist when the loop first uses them.
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> reads_{0};
    pf::ListCtrl* list_ = nullptr;
};

// Prices as a feed would format them, made beforehand so only the update is measured.
std::vector<std::string> Prices() {
    std::vector<std::string> out;
    // 1024 entries, a power of two, let the caller wrap its index with & 1023. Entry 203 is
    // "1203.3".
    for (int i = 0; i < 1024; ++i) out.push_back(std::to_string(1000 + i) + "." + std::to_string(i % 10));
    return out;
}

void BM_CellUpdatesWhileReading(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    UiThread ui(paint);
    pf::ListCtrl* list = ui.List();
    const std::vector<std::string> prices = Prices();
    size_t i = 0;
    for (auto _ : state) {
        // Since 200 is a multiple of 8, a row always meets the same column: i = 3 and i = 203 both
        // write row 3, column 3. The prices differ, "1003.3" then "1203.3", so each write changes
        // the cell's text.
        list->SetItemText(static_cast<int>(i % kRows), static_cast<int>(i % kCols), prices[i & 1023]);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // A total of loop passes since the thread started, so it includes those made while Prices()
    // ran, before timing began.
    state.counters["ui_reads"] = static_cast<double>(ui.Reads());
    state.SetLabel(paint ? "SetItemText from a worker while the UI thread paints"
                         : "SetItemText from a worker while the UI thread copies rows");
}
// Wall time, because the CPU time of the worker alone would leave out any wait on the
// user-interface thread.
BENCHMARK(BM_CellUpdatesWhileReading)->Arg(0)->Arg(1)->UseRealTime();

void BM_RowSnapshot(benchmark::State& state) {
    // The presenter's read of 40 visible rows (texts and resolved colours).
    state.SetLabel("GetRows(0, 40) with a custom-draw hook: the presenter's read");
    pf::MessageLoop loop;
    pf::Wnd top;
    top.Create(nullptr, pf::MakeRect(0, 0, 800, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
    pf::ListCtrl list;
    list.Create(&top, pf::MakeRect(0, 0, 800, 700), 100, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
    for (int c = 0; c < kCols; ++c) list.InsertColumn(c, "c", pf::LVCFMT_RIGHT, 90);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // Column 0 comes first because InsertItem creates the row that SetItemText then fills.
            if (c == 0) list.InsertItem(r, "1234.5");
            else list.SetItemText(r, c, "1234.5");
        }
    list.SetCustomDrawHook([](int item, int, pf::LPARAM, pf::UINT, pf::ListCellStyle& st) {
        st.textColor = item % 2 ? pf::RGB(255, 0, 0) : pf::RGB(0, 0, 255);
    });
    for (auto _ : state) {
        auto rows = list.GetRows(0, 40);
        benchmark::DoNotOptimize(rows.data());
    }
    // Counts rows rather than calls: each pass reads 40.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40);
    list.DestroyWindow();
    top.DestroyWindow();
}
BENCHMARK(BM_RowSnapshot);

}  // namespace
