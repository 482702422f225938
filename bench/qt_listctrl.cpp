// A worker thread rewriting 200 rows x 10 columns of a list control as fast as it can while
// the Qt table view shows it (offscreen): cell updates absorbed per second, redraws per second,
// and the longest gap of a 10 ms timer on the Qt thread (is the window still responsive).
// link: gui_qt
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <charconv>
#include <memory>
#include <thread>

#include "gui/qt/ControlsCommon.h"
#include "gui/qt/ControlsList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/ListCtrl.h"

namespace {

constexpr int kRows = 200;
constexpr int kCols = 10;

QApplication* App() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_qt_listctrl";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// height: the view's height in pixels (how many rows it shows); coloured: a custom-draw hook
// gives each cell one of four text / background pairs, as a data window's up and down ticks do.
void RunListWorkerUpdates(benchmark::State& state, bool coloured) {
    App();
    pf::MessageLoop loop;
    pf::Wnd top;
    top.Create(nullptr, pf::MakeRect(0, 0, 1000, 800), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
    const int height = static_cast<int>(state.range(0));
    pf::ListCtrl list;
    list.Create(&top, pf::MakeRect(0, 0, 1000, height), 1, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
    for (int c = 0; c < kCols; ++c) list.InsertColumn(c, "col" + std::to_string(c), pf::LVCFMT_RIGHT, 90);
    for (int r = 0; r < kRows; ++r) list.InsertItem(r, std::to_string(r));
    if (coloured)
        list.SetCustomDrawHook([](int item, int sub, pf::LPARAM, pf::UINT, pf::ListCellStyle& st) {
            if (sub < 0) return;
            const bool up = ((item + sub) & 1) != 0;
            st.textColor = up ? pf::RGB(0, 128, 0) : pf::RGB(200, 0, 0);
            st.bkColor = (item & 1) != 0 ? pf::RGB(255, 255, 255) : pf::RGB(240, 240, 255);
        });
    auto host = std::make_unique<QWidget>();
    host->resize(1000, height);
    auto* view = dynamic_cast<kvqt::ListView*>(kvqt::MakeControlWidget(&list, host.get()));
    host->show();
    QApplication::processEvents();

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> updates{0};
        std::thread worker([&] {
            char buf[16];
            uint64_t n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int r = 0; r < kRows; ++r) {
                    for (int c = 0; c < kCols; ++c) {
                        auto res = std::to_chars(buf, buf + sizeof buf, n++ % 1000000);
                        list.SetItemText(r, c, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
                    }
                }
                updates.store(n, std::memory_order_relaxed);
            }
        });
        const uint64_t redraws0 = view->Redraws();
        qint64 maxGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, gap.restart());
            loop.PumpPending();
        });
        QEventLoop ev;
        QTimer::singleShot(2000, &ev, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        probe.start();
        ev.exec();
        probe.stop();
        stop = true;
        worker.join();
        const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
        state.counters["updates_per_s"] = static_cast<double>(updates.load()) / secs;
        state.counters["redraws_per_s"] = static_cast<double>(view->Redraws() - redraws0) / secs;
        state.counters["max_timer_gap_ms"] = static_cast<double>(maxGap);
        state.counters["rows_read_per_s"] = static_cast<double>(view->tableModel()->RowsRead()) / secs;
    }
    host.reset();
    list.DestroyWindow();
    top.DestroyWindow();
}
void BM_QtListWorkerUpdates(benchmark::State& state) { RunListWorkerUpdates(state, false); }
void BM_QtListWorkerUpdatesColoured(benchmark::State& state) { RunListWorkerUpdates(state, true); }

// A usual window (about 45 rows shown) and one tall enough to show all 200 rows.
BENCHMARK(BM_QtListWorkerUpdates)->Arg(800)->Arg(3400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtListWorkerUpdatesColoured)->Arg(3400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
