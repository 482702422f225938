// Prints of a busy symbol into the time-and-sales list: the worker's insertion at the top (rows
// shifted, the top row formatted and coloured, the item count set), alone and while the
// user-interface thread keeps drawing the visible rows.
// link: quotes
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "quotes/PrintListCtrl.h"

namespace {

void MakeColumns(CPrintListCtrl& list) {
    const char* titles[] = {"refrence", "Price", "Volume", "Time", "Mmid", "Exchange"};
    for (int c = 0; c < 6; ++c) list.InsertColumn(c, titles[c], pf::LVCFMT_LEFT, c == 0 ? 0 : 60);
    list.ClearRows();
    list.SetBestBid(10.00);
    list.SetBestAsk(10.01);
}

// One print of each kind per round, as a quote and trade stream brings them.
void AddRound(CPrintListCtrl& list) {
    list.AddPrintRow("10.00", "500", "", "NSDQ", "", 1, 'B');
    list.AddPrintRow("10.01", "300", "", "NSDQ", "", 1, 'A');
    list.AddPrintRow("10.005", "100", "09:30:01", "NSDQ", "", 1, 'L');
}

void BM_AddPrintRow(benchmark::State& state) {
    state.SetLabel("AddPrintRow (top insert, format, colour) on this thread, nobody drawing");
    pf::MessageLoop loop;
    pf::Wnd top;
    top.Create(nullptr, pf::MakeRect(0, 0, 500, 800), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
    CPrintListCtrl list;
    list.Create(&top, pf::MakeRect(0, 0, 500, 800), 2242, pf::WS_CHILD | pf::WS_VISIBLE);
    MakeColumns(list);
    for (auto _ : state) AddRound(list);
    state.SetItemsProcessed(state.iterations() * 3);
    top.DestroyWindow();
}
BENCHMARK(BM_AddPrintRow);

// The list lives on a user-interface thread that draws its 50 rows in a loop (texts and
// colours through the list's drawing path); the benchmark thread is the worker.
void BM_AddPrintRowWhileDrawn(benchmark::State& state) {
    state.SetLabel("AddPrintRow from this (worker) thread while a UI thread reads the 50 rows");
    std::atomic<bool> stop{false};
    std::atomic<long> draws{0};
    std::promise<CPrintListCtrl*> ready;
    std::thread ui([&] {
        pf::MessageLoop loop;
        pf::Wnd top;
        top.Create(nullptr, pf::MakeRect(0, 0, 500, 800), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        CPrintListCtrl list;
        list.Create(&top, pf::MakeRect(0, 0, 500, 800), 2242, pf::WS_CHILD | pf::WS_VISIBLE);
        MakeColumns(list);
        ready.set_value(&list);
        while (!stop.load(std::memory_order_relaxed)) {
            benchmark::DoNotOptimize(list.GetRows(0, CPrintListCtrl::kRowCount));
            loop.PumpPending();
            draws.fetch_add(1, std::memory_order_relaxed);
        }
        top.DestroyWindow();
    });
    CPrintListCtrl* list = ready.get_future().get();
    for (auto _ : state) AddRound(*list);
    state.SetItemsProcessed(state.iterations() * 3);
    stop = true;
    ui.join();
    state.counters["draws"] = static_cast<double>(draws.load());
}
BENCHMARK(BM_AddPrintRowWhileDrawn)->UseRealTime();

}  // namespace
