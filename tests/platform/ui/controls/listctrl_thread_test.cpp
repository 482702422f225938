#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ControlsTestUtil.h"
#include "platform/ui/controls/ListCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class ListThreadTest : public ControlsTest {};

// A worker fills the rows while the user-interface thread reads and paints them.
TEST_F(ListThreadTest, WorkerWritesWhileTheUserInterfaceThreadReads) {
    ListCtrl l;
    ASSERT_TRUE(Make(l, parent_, MakeRect(0, 0, 400, 300), 700, LVS_REPORT));
    for (int c = 0; c < 4; ++c) l.InsertColumn(c, "c" + std::to_string(c), LVCFMT_LEFT, 60);
    for (int i = 0; i < 100; ++i) l.InsertItem(i, "");
    std::atomic<bool> done{false};
    std::thread::id notifiedOn;
    const std::thread::id ui = std::this_thread::get_id();
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGED) notifiedOn = std::this_thread::get_id();
        return 0;
    };
    constexpr int kUpdates = 20000;
    std::atomic<int> reads{0};
    std::thread worker([&] {
        // The user-interface thread reads before the worker writes (on a loaded machine the
        // worker could otherwise be done before the first read).
        while (reads.load() == 0) std::this_thread::yield();
        for (int i = 0; i < kUpdates; ++i) {
            l.SetItemText(i % 100, i % 4, std::to_string(i));
            l.SetItemData(i % 100, i);
            if (i % 1000 == 0) l.InsertItem(l.GetItemCount(), "new");
        }
        l.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
        done = true;
    });
    std::vector<std::vector<std::string>> texts;
    while (!done) {
        const auto rows = l.GetRows(0, 20);
        EXPECT_EQ(rows.size(), 20u);
        l.CopyRowTexts(0, 100, texts);
        l.UpdateWindow();
        loop_.PumpPending();
        ++reads;
    }
    worker.join();
    loop_.PumpPending();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(l.GetItemCount(), 100 + kUpdates / 1000);
    // The last write of each cell is there.
    for (int i = kUpdates - 100; i < kUpdates; ++i) EXPECT_EQ(l.GetItemText(i % 100, i % 4), std::to_string(i));
    EXPECT_EQ(l.GetItemData(99), kUpdates - 1);
    // The state change made on the worker was reported on the user-interface thread.
    EXPECT_EQ(notifiedOn, ui);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_ITEMCHANGED), 1);
}

}  // namespace
