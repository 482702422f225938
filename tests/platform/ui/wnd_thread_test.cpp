// Window state read and set from other threads while the user-interface thread works.
#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"

#include <atomic>
#include <string>
#include <thread>

#include "LoopThread.h"
#include "WndTestUtil.h"
#include "platform/ui/Wnd.h"

using namespace pf;

namespace {

// Windows are created, changed and destroyed inside ui.Call, which hands the lambda's result back
// to the test, while another thread reads or sets the same windows. Two rules are checked: a state
// set by a worker can be read back at once, and the handlers and the observer catch up on the
// owner's thread. Counters and flags shared between running threads are atomic, while the plain
// fields of the observer and the log are read inside ui.Call, on the thread that writes them. A
// std::thread started here is joined before its windows are destroyed.
class CountingObserver : public WndObserver {
public:
    // Flags are ORed together, so a test learns that a kind of change was reported, but not how
    // often or in what order.
    void OnWindowChanged(Wnd*, unsigned c) override { changes |= c; }
    void OnWindowInvalidated(Wnd*) override { ++invalidations; }
    unsigned changes = 0;
    int invalidations = 0;
};

class EnableLog : public Wnd {
public:
    std::vector<bool> enables;
    std::vector<bool> shows;
    std::thread::id handlerThread;

protected:
    void OnEnable(bool e) override {
        enables.push_back(e);
        handlerThread = std::this_thread::get_id();
    }
    void OnShowWindow(bool s, UINT status) override {
        shows.push_back(s);
        Wnd::OnShowWindow(s, status);
    }
};

}  // namespace

TEST(WndThreadTest, WorkerReadsTextWhileTheOwnerSetsIt) {
    testui::LoopThread ui;
    Wnd w;
    ASSERT_TRUE(ui.Call([&] { return w.Create(nullptr, MakeRect(0, 0, 100, 20), 0, WS_POPUP | WS_VISIBLE, "v0"); }));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::string t = w.GetWindowText();
            // The owner's texts run from v0 to v3000, so an empty text or another first letter
            // means the reader caught a half-written string.
            if (t.empty() || t[0] != 'v') ADD_FAILURE() << "torn text: " << t;
            (void)w.GetRectInParent();
            (void)w.IsDirty();
            // Counted after all three reads, so a count above zero means one full round was made.
            reads.fetch_add(1);
        }
    });
    // The reader is under way before the owner writes (on a loaded machine it could otherwise
    // start after the last write).
    while (reads.load() == 0) std::this_thread::yield();
    ui.Call([&] {
        for (int i = 1; i <= 3000; ++i) {
            w.SetWindowText("v" + std::to_string(i));
            // The width cycles through 100 to 106 (i = 6 gives 106, i = 7 gives 100), so each move
            // really changes the rectangle under the reader.
            w.MoveWindow(0, 0, 100 + i % 7, 20);
            w.UpdateWindow();
        }
        return 0;
    });
    // The reader uses w until it is joined, so both steps must come before DestroyWindow.
    stop.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(w.GetWindowText(), "v3000");
    ui.Call([&] { return w.DestroyWindow(); });
}

TEST(WndThreadTest, WorkerSetsStateAndTheOwnerCatchesUpWithoutWaiting) {
    testui::LoopThread ui;
    EnableLog w;
    CountingObserver obs;
    ASSERT_TRUE(ui.Call([&] {
        SetWndObserver(&obs);
        const bool ok = w.Create(nullptr, MakeRect(0, 0, 100, 20), 0, WS_POPUP | WS_VISIBLE, "old");
        w.UpdateWindow();
        // Drops whatever creation and the first paint reported, so that the flags checked later
        // come from the worker's calls.
        obs.changes = 0;
        obs.invalidations = 0;
        return ok;
    }));

    // From this (worker) thread: the state changes at once ...
    w.SetWindowText("from worker");
    // EnableWindow answers whether the window was disabled before, as in Win32, hence false for
    // one that was enabled.
    EXPECT_TRUE(w.EnableWindow(false) == false);
    EXPECT_EQ(w.GetWindowText(), "from worker");
    EXPECT_FALSE(w.IsWindowEnabled());
    w.ShowWindow(SW_HIDE);
    EXPECT_FALSE(w.GetStyle() & WS_VISIBLE);

    // ... and the owner sends the messages and tells the presenter on its own thread.
    const auto workerId = std::this_thread::get_id();
    ui.Call([&] {
        // The braces give a list of one element, not a size: OnEnable ran exactly once, with
        // false. This also backs the next check, since a default thread id would differ from
        // workerId as well.
        EXPECT_EQ(w.enables, std::vector<bool>{false});
        EXPECT_NE(w.handlerThread, workerId);
        EXPECT_EQ(w.shows, std::vector<bool>{false});
        EXPECT_TRUE(obs.changes & WCH_TEXT);
        EXPECT_TRUE(obs.changes & WCH_ENABLED);
        EXPECT_TRUE(obs.changes & WCH_VISIBLE);
        return 0;
    });
    w.ShowWindow(SW_SHOW);
    w.Invalidate();
    ui.Call([&] {
        EXPECT_TRUE(w.IsDirty());
        EXPECT_GE(obs.invalidations, 1);
        w.DestroyWindow();
        // obs is declared last and so destroyed first; the observer must be unregistered before
        // that, but after DestroyWindow.
        SetWndObserver(nullptr);
        return 0;
    });
    // A destroyed window ignores a late worker call.
    w.SetWindowText("late");
    w.Invalidate();
    EXPECT_FALSE(w.IsWindow());
}

TEST(WndThreadTest, WorkerSetsDialogItemTextWhileTheOwnerChangesTheTree) {
    testui::LoopThread ui;
    Wnd dlg, status;
    ASSERT_TRUE(ui.Call([&] {
        return dlg.Create(nullptr, MakeRect(0, 0, 300, 200), 0, WS_POPUP | WS_VISIBLE) &&
               status.Create(&dlg, MakeRect(0, 0, 100, 20), 1062);
    }));
    std::atomic<bool> stop{false};
    std::atomic<int> sets{0};
    std::thread worker([&] {
        for (int i = 0; !stop.load(); ++i) {
            dlg.SetDlgItemText(1062, "status " + std::to_string(i));
            ++sets;
        }
    });
    ui.Call([&] {
        for (int i = 0; i < 300; ++i) {
            Wnd temp;
            // Ids 2000 to 2299 never match 1062, so the worker's lookup has one right answer while
            // the child list changes around it.
            temp.Create(&dlg, MakeRect(0, 30, 10, 10), 2000 + i);
            status.SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            temp.DestroyWindow();
        }
        return 0;
    });
    // The worker sets the text at least once more after the tree changed, however the threads ran.
    const int before = sets.load();
    EXPECT_TRUE(test_support::WaitUntil([&] { return sets.load() > before; }));
    stop.store(true);
    worker.join();
    // A search limited to position 0 is a prefix test; the number that follows depends on timing.
    EXPECT_EQ(status.GetWindowText().rfind("status ", 0), 0u);
    ui.Call([&] { return dlg.DestroyWindow(); });
}
