// The ladder's list control alone: which header changes it refuses and what it tells its owner,
// and the precedence of its row marks in the price column.
#include <gtest/gtest.h>

#include <vector>

#include "futures/LadderListCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

// The pane's place: records the messages the list posts to its owner.
class Owner : public pf::Wnd {
public:
    std::vector<pf::UINT> got;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        // The two messages are noted and still passed on to the base class like the others.
        if (message == CLadderListCtrl::WM_LADDER_COLUMN_WIDTHS || message == CLadderListCtrl::WM_LADDER_COLUMN_ORDER)
            got.push_back(message);
        return pf::Wnd::WindowProc(message, wParam, lParam);
    }
};

class LadderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner_.Create(nullptr, pf::MakeRect(0, 0, 600, 400), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ASSERT_TRUE(list_.Create(&owner_, pf::MakeRect(0, 0, 580, 380), 1780,
                                 pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        // Column 0 gets no width and plays the hidden column; the other nineteen are 40 wide.
        for (int c = 0; c < 20; ++c) list_.InsertColumn(c, "", pf::LVCFMT_RIGHT, c == 0 ? 0 : 40);
        // Fewer columns count as real than were inserted. The cases below put the border between
        // 8, which may be resized, and 9, which may not.
        list_.columnCount = CLadderListCtrl::kRealColumns;
    }
    void TearDown() override { owner_.DestroyWindow(); }
    // A header notification as the header sends it; the list's answer.
    pf::LRESULT Notify(pf::UINT code, int col) {
        pf::NMHEADER nm{};
        nm.hdr.hwndFrom = list_.GetHeaderCtrl()->GetSafeHwnd();
        nm.hdr.code = code;
        nm.iItem = col;
        // SendMessage returns only after the list has answered, so passing the address of a local
        // structure is fine here.
        return list_.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&nm));
    }
    pf::MessageLoop loop_;
    Owner owner_;
    CLadderListCtrl list_;
};

TEST_F(LadderListTest, WidthChangesOfTheHiddenAndFillerColumnsAreRefusedUntold) {
    struct Case {
        pf::UINT code;
        int col;
        pf::LRESULT result;
        std::vector<pf::UINT> posted;
    };
    // A result of 1 refuses the change and 0 lets it go ahead. The wide and ANSI codes are both
    // tried, as the list must treat them alike.
    const Case cases[] = {
        {pf::HDN_ITEMCHANGINGW, 0, 1, {}},
        {pf::HDN_ITEMCHANGINGA, 0, 1, {}},
        {pf::HDN_ITEMCHANGINGW, 9, 1, {}},
        {pf::HDN_ITEMCHANGINGA, 19, 1, {}},
        {pf::HDN_ITEMCHANGINGW, 1, 0, {CLadderListCtrl::WM_LADDER_COLUMN_WIDTHS}},
        {pf::HDN_ITEMCHANGINGA, 8, 0, {CLadderListCtrl::WM_LADDER_COLUMN_WIDTHS}},
        {pf::HDN_ENDDRAG, 3, 0, {CLadderListCtrl::WM_LADDER_COLUMN_ORDER}},
    };
    for (const Case& c : cases) {
        owner_.got.clear();
        EXPECT_EQ(Notify(c.code, c.col), c.result) << c.col;
        // The list posts its message instead of sending it, so the owner has nothing until the
        // loop is pumped. Without this the accepted cases would fail.
        loop_.PumpPending();
        EXPECT_EQ(owner_.got, c.posted) << c.col;
    }
}

TEST_F(LadderListTest, PriceColumnMarksInTheirOrderAndTheLastPriceFont) {
    // Different weights make it possible to tell from the result which of the two fonts was
    // chosen.
    list_.lastPriceFont.lf.weight = 700;
    list_.cellFont.lf.weight = 400;
    struct Case {
        const char* name;
        int bid, ask, last;   // the three marks, all tested on row 5
        pf::COLORREF color;
        int weight;
    };
    // For colour the bid wins over the ask, and both win over the last trade. The font follows the
    // last trade alone: in the first row the text is the bid's blue but still 700 heavy. A mark of
    // -1 matches no row, and 4, 6 and 7 show that nearby rows do not count.
    const Case cases[] = {
        {"best bid and last", 5, -1, 5, pf::RGB(0, 0, 255), 700},
        {"best ask and last", -1, 5, 5, pf::RGB(255, 0, 0), 700},
        {"best bid and best ask", 5, 5, -1, pf::RGB(0, 0, 255), 400},
        {"last alone", -1, -1, 5, pf::RGB(0, 128, 0), 700},
        {"no mark", 4, 6, 7, CLadderListCtrl::kDefaultColor, 400},
    };
    for (const Case& c : cases) {
        // All three marks are set for every case, so none is carried over from the one before.
        list_.bestBidRow = c.bid;
        list_.bestAskRow = c.ask;
        list_.lastTradeRow = c.last;
        EXPECT_EQ(list_.CellTextColor(5, CLadderListCtrl::kColPrice), c.color) << c.name;
        EXPECT_EQ(list_.CellFont(5, CLadderListCtrl::kColPrice)->lf.weight, c.weight) << c.name;
        // Only the price column takes the marks.
        EXPECT_EQ(list_.CellFont(5, CLadderListCtrl::kColLastSize)->lf.weight, 400) << c.name;
    }
}

}  // namespace
