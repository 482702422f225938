// The futures order box's bid and ask lists (best level, removal, colours), the price a double
// click gives the box, and the frame with its four views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "futures/FuturesBoxFrame.h"
#include "futures/FuturesPanes.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowKinds.h"
#include "tests/support/DataWindowTest.h"

namespace {

using List = CFuturesListCtrl;
// The list uses this one value as both its default text and its default background colour, so the
// tests compare both against it.
constexpr pf::COLORREF kDefault = List::kDefaultColor;
// The background the top row gets when its price is new; on a highlighted row the same value turns
// up as the text colour.
constexpr pf::COLORREF kYellow = pf::RGB(255, 255, 128);

// Drives the list by itself in a bare top-level window, with no pane, frame or document, so
// whatever changes in a row comes from the calls the test makes.
class FuturesListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner_.Create(nullptr, pf::MakeRect(0, 0, 300, 400), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ASSERT_TRUE(list_.Create(&owner_, pf::MakeRect(0, 20, 100, 380), 1821,
                                 pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        // Has to follow Create, because columns and rows can only go into a control that exists.
        list_.InsertColumnsAndRows();
    }
    // Destroys the owner while the C++ members are still alive; the child list window goes down
    // with it.
    void TearDown() override { owner_.DestroyWindow(); }
    // Reads one row as text: the price with eight decimals, the price as displayed, then the size.
    std::vector<std::string> Row(int i) const {
        return {list_.GetItemText(i, 0), list_.GetItemText(i, 1), list_.GetItemText(i, 2)};
    }
    // Declared before the windows, so it is destroyed after them.
    pf::MessageLoop loop_;
    pf::Wnd owner_;
    List list_;
};

// The arguments of one SetBestLevel call. The size stays text because "0", "00" and an empty size
// lead to different results.
struct Level {
    const char* priceText;
    double price;
    const char* size;
};
// The price text counts 32nds after the space: 105 16 is 105 + 16/32 = 105.5.
constexpr Level k105_16{"105 16", 105.5, "12"};

TEST_F(FuturesListTest, BestLevelsChangeTheTopRow) {
    // The steps run in order on an empty list; top and filledRows describe the list after the last
    // one.
    struct Case {
        const char* what;
        std::vector<Level> steps;
        std::vector<std::string> top;
        int filledRows;
    };
    // A removal is an empty price text, price 0 and the size "0" exactly. The rows around it
    // change one part at a time: size "45" resizes, an empty size or the one-character text "0"
    // does nothing, and "00" is stored as a size. The count of filled rows stops at 0, so two
    // removals on an empty list followed by one price give 1, not -1. For the changed price, 105
    // 17 is 105 + 17/32 = 105.53125.
    const Case cases[] = {
        {"a new price", {k105_16}, {"105.50000000", "105 16", "12"}, 1},
        {"a decimal price", {{"4512.25", 4512.25, "3"}}, {"4512.25000000", "4512.25", "3"}, 1},
        {"another price", {k105_16, {"105 17", 105.53125, "4"}}, {"105.53125000", "105 17", "4"}, 1},
        {"an equal price only resizes", {k105_16, {"105 16", 105.5, "30"}}, {"105.50000000", "105 16", "30"}, 1},
        {"an empty price text only resizes", {k105_16, {"", 0.0, "45"}}, {"105.50000000", "105 16", "45"}, 1},
        {"one character at price 0 is ignored", {k105_16, {"0", 0.0, "45"}}, {"105.50000000", "105 16", "12"}, 1},
        {"price 0 without a size is ignored", {k105_16, {"", 0.0, ""}}, {"105.50000000", "105 16", "12"}, 1},
        {"size 0 removes the top row", {k105_16, {"", 0.0, "0"}}, {"", "", ""}, 0},
        {"size 00 is a size", {k105_16, {"105 16", 105.5, "00"}}, {"105.50000000", "105 16", "00"}, 1},
        {"removals with nothing shown stay at 0", {{"", 0.0, "0"}, {"", 0.0, "0"}}, {"", "", ""}, 0},
        {"a price after the removals", {{"", 0.0, "0"}, {"", 0.0, "0"}, k105_16}, {"105.50000000", "105 16", "12"}, 1},
    };
    for (const Case& c : cases) {
        // The cases share one list. Without this the case that removes from an empty list would
        // start with the row left by the case before it.
        list_.ClearRows();
        for (const Level& l : c.steps) list_.SetBestLevel(l.priceText, l.price, l.size);
        EXPECT_EQ(Row(0), c.top) << c.what;
        EXPECT_EQ(list_.filledRows, c.filledRows) << c.what;
        // The list keeps 50 rows whatever happens at the top, so a removed row has to be made up
        // for by a blank one, which the next check looks for at the end.
        EXPECT_EQ(list_.GetItemCount(), 50) << c.what;
        EXPECT_EQ(Row(49), (std::vector<std::string>{"", "", ""})) << c.what;
    }
}

// One list is carried through the whole sequence, so each step relies on the colours left by the
// one before; the order of the steps matters.
TEST_F(FuturesListTest, ANewPriceShowsYellowAndAnEqualOneKeepsTheColour) {
    list_.SetBestLevel("105 16", 105.5, "12");
    EXPECT_EQ(list_.RowBkColor(0), kYellow);
    EXPECT_EQ(list_.RowTextColor(0), kDefault);
    EXPECT_EQ(list_.RowBkColor(1), kDefault);   // past the filled rows

    // Plants a colour the list would not pick by itself. If the equal price below renewed the
    // colour, the row would turn yellow again and the difference would show.
    list_.rows[0].colour = pf::RGB(1, 2, 3);
    list_.SetBestLevel("105 16", 105.5, "14");
    EXPECT_EQ(list_.RowBkColor(0), pf::RGB(1, 2, 3));   // not renewed

    // The removal moves the (default) state of row 1 up.
    list_.SetBestLevel("", 0.0, "0");
    EXPECT_EQ(list_.RowBkColor(0), kDefault);

    list_.SetBestLevel("105 17", 105.53125, "3");
    list_.rows[0].highlighted = 1;   // a highlighted row swaps: its colour on black
    EXPECT_EQ(list_.RowBkColor(0), pf::RGB(0, 0, 0));
    EXPECT_EQ(list_.RowTextColor(0), kYellow);
    // Clearing has to reset the row states as well as the text, or the next price would inherit an
    // old highlight. Index -1 marks a row with no colour from the table.
    list_.ClearRows();
    EXPECT_EQ(list_.rows[0].colourIndex, -1);
    EXPECT_EQ(list_.rows[0].highlighted, 0);
    EXPECT_EQ(list_.filledRows, 0);
}

TEST_F(FuturesListTest, ShiftedColoursAgeOneStepUnlessTheTopTwoMatch) {
    // Writes a row's state directly, so that a shift can be tested on colours and indexes without
    // feeding in prices to produce them.
    auto set = [&](int i, int index, pf::COLORREF colour, int highlighted = 0) {
        list_.rows[static_cast<size_t>(i)] = List::RowColour{colour, index, highlighted};
    };
    const auto& table = List::kColourTable;

    // Different top rows: each row takes the one below aged by a step, 0 wrapping to 6.
    set(0, -1, kDefault);
    set(1, 0, table[0], 1);
    set(2, 3, table[3]);
    set(3, -1, pf::RGB(9, 9, 9));
    set(49, 2, table[2]);
    // Traced from the states above: row 0 takes row 1's index 0, which wraps to 6; row 1 takes row
    // 2's 3 and gets 2; row 48 takes row 49's 2 and gets 1. Row 3 has index -1, so it moves to row
    // 2 with its own colour and is not aged. Nothing lies below row 49, so it falls back to the
    // default.
    list_.ShiftRowColours(0);
    EXPECT_EQ(list_.rows[0].colourIndex, 6);
    EXPECT_EQ(list_.rows[0].colour, table[6]);
    EXPECT_EQ(list_.rows[1].colourIndex, 2);
    EXPECT_EQ(list_.rows[1].colour, table[2]);
    EXPECT_EQ(list_.rows[2].colourIndex, -1);
    EXPECT_EQ(list_.rows[2].colour, pf::RGB(9, 9, 9));
    EXPECT_EQ(list_.rows[48].colourIndex, 1);
    EXPECT_EQ(list_.rows[49].colourIndex, -1);
    EXPECT_EQ(list_.rows[49].colour, kDefault);
    EXPECT_EQ(list_.rows[1].highlighted, 1);   // highlights stay where they were
    EXPECT_EQ(list_.rows[0].highlighted, 0);

    // Equal top rows: the states move up unchanged.
    list_.ClearRows();
    set(0, 2, table[2]);
    set(1, 2, table[2]);
    set(2, 5, pf::RGB(7, 7, 7));
    // Rows 0 and 1 match, so row 0 keeps index 2 instead of ageing to 1. Row 2's colour is
    // deliberately not the table's for index 5: finding it unchanged in row 1 shows that the state
    // was copied, not looked up again.
    list_.ShiftRowColours(0);
    EXPECT_EQ(list_.rows[0].colourIndex, 2);
    EXPECT_EQ(list_.rows[1].colourIndex, 5);
    EXPECT_EQ(list_.rows[1].colour, pf::RGB(7, 7, 7));
}

TEST(FuturesBookPane, DoubleClickedRowTextGivesEntryAndPrice) {
    struct Case {
        const char* text;
        bool fraction;
        char code;
        const char* entry;
        double price;
    };
    // With the flag and a known code the space is dropped from the entry and the rest is read as a
    // fraction: 105 08 becomes 10508 and 105 + 8/32 = 105.25. Otherwise the text is kept as it is
    // and the decimal reading ends at the space, which gives 105.0.
    const Case cases[] = {
        {"105 16", true, 'c', "10516", 105.5},
        {"105 08", true, 'c', "10508", 105.25},
        {"97 160", true, 'd', "97160", 97.5},
        {"4512.25", false, ' ', "4512.25", 4512.25},
        {"105 16", false, 'c', "105 16", 105.0},   // no fraction flag: read as a decimal
        {"105 16", true, 'x', "105 16", 105.0},    // a code outside a..f: unchanged
        {"", true, 'c', "", 0.0},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so the empty text passes only if the
        // function really writes an empty entry and 0.
        std::string entry = "junk";
        double price = -1;
        CFuturesBookPane::PriceFromRowText(c.text, c.fraction, c.code, entry, price);
        EXPECT_EQ(entry, c.entry) << c.text << " " << c.code;
        EXPECT_DOUBLE_EQ(price, c.price) << c.text << " " << c.code;
    }
}

// ---- the frame and the panes in it ---------------------------------------------------------------

// Stands in for the order box: keeps what the panes tell it.
class BoxStandIn : public CFormViewUpdateWnd, public CFuturesTimeOfSaleOwner, public CFuturesBookPaneOwner {
public:
    // Null until the view is attached to a futures document. The field getters below use the
    // result unchecked, so panes may ask for fields only after that.
    CStockBoxFuturesViewDoc* Doc() { return dynamic_cast<CStockBoxFuturesViewDoc*>(GetDocument()); }
    // Answers from the real document, not from made-up fields, which lets the tests compare what a
    // pane does with the document's state.
    CFuturesTimeOfSaleFields TimeOfSaleFields() override { return Doc()->TimeOfSaleFields(); }
    // The attach calls only record the pointer, without ownership. A member that is still null
    // means that pane never found its owner.
    void AttachTimeOfSalePane(CFuturesPrintPane* pane) override { timeOfSale = pane; }
    CFuturesBookPaneFields BookPaneFields(bool ask) override { return Doc()->BookPaneFields(ask); }
    void AttachBidPane(CFuturesBid* pane) override { bid = pane; }
    void AttachAskPane(CFuturesAsk* pane) override { ask = pane; }
    bool IsFractionPrice() const override { return fraction; }
    char FractionCode() const override { return code; }
    // Appends instead of overwriting, so a test can tell no call from one call and one call from
    // two.
    void SetEntryPrice(const std::string& text, double price) override { entries.push_back({text, price}); }

    CFuturesPrintPane* timeOfSale = nullptr;
    CFuturesBid* bid = nullptr;
    CFuturesAsk* ask = nullptr;
    // Together with the code below, this makes the panes read "105 16" as 105.5 and enter it as
    // 10516.
    bool fraction = true;
    char code = 'c';
    std::vector<std::pair<std::string, double>> entries;
};

class FuturesBoxFrameTest : public test_support::DataWindowTest {
protected:
    FuturesBoxFrameTest() : DataWindowTest(31961, "FuturesBoxFrameTest") {}
    // Registers the real document and frame classes and replaces only the box view. viewFactory_
    // is read here, so a derived fixture has to change it before this runs.
    void RegisterKinds() override {
        SetWindowKindFactories(WindowKind::Futures,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> {
                                       return std::make_unique<CStockBoxFuturesViewDoc>();
                                   },
                                   [] { return new CFuturesChildFrame; },
                                   [] { return new CFuturesChildFrame1; },
                                   viewFactory_,
                               });
    }
    // Returns null if the window did not open or the active frame is not a futures one. The new
    // window is found as the active frame, so nothing else may be activated in between.
    CFuturesBoxFrameCore* Open() {
        if (OpenNewWindow(kFuturesKindName) != 1) return nullptr;
        return GetFuturesBoxFrameCore(main_->GetActiveFrame());
    }
    // Set by a member initialiser, which runs before a derived fixture's constructor body, so an
    // assignment there wins.
    pf::ViewFactory viewFactory_ = [] { return new BoxStandIn; };
};

TEST_F(FuturesBoxFrameTest, BoxAboveBidAskAndPrintsAllOnOneDocument) {
    CFuturesBoxFrameCore* core = Open();
    ASSERT_NE(core, nullptr);
    auto* box = dynamic_cast<BoxStandIn*>(core->GetBoxView());
    ASSERT_NE(box, nullptr);
    CFuturesBid* bid = core->GetBidPane();
    CFuturesAsk* ask = core->GetAskPane();
    CFutureTimeOfSale* prints = core->GetTimeOfSalePane();
    ASSERT_NE(bid, nullptr);
    ASSERT_NE(ask, nullptr);
    ASSERT_NE(prints, nullptr);
    EXPECT_EQ(core->OuterSplitter().GetRowCount(), 2);
    EXPECT_EQ(core->OuterSplitter().GetColumnCount(), 1);
    EXPECT_EQ(core->NestedSplitter().GetRowCount(), 1);
    EXPECT_EQ(core->NestedSplitter().GetColumnCount(), 3);
    // The nested splitter is itself the lower pane of the outer one: the box fills the top row and
    // the three panes share the row beneath it.
    EXPECT_EQ(core->OuterSplitter().GetPane(1, 0), &core->NestedSplitter());
    ASSERT_NE(box->Doc(), nullptr);
    EXPECT_EQ(bid->GetDocument(), box->Doc());
    EXPECT_EQ(ask->GetDocument(), box->Doc());
    EXPECT_EQ(prints->GetDocument(), box->Doc());
    EXPECT_EQ(main_->GetActiveFrame()->GetActiveView(), box);

    // Each pane found the box as its owner.
    EXPECT_EQ(box->bid, bid);
    EXPECT_EQ(box->ask, ask);
    EXPECT_EQ(box->timeOfSale, prints);
    // The casts give the braced list one element type; the two pane classes differ, so the loop
    // could not deduce it otherwise.
    for (CFuturesBookPane* pane : {static_cast<CFuturesBookPane*>(bid), static_cast<CFuturesBookPane*>(ask)}) {
        EXPECT_TRUE(pane->IsInitialised());
        EXPECT_EQ(pane->List().GetItemCount(), 50);
        EXPECT_EQ(pane->List().GetColumnCount(), 3);
        // Column 0 holds the price with its eight decimals. It has no width, so the user sees only
        // the price text and the size.
        EXPECT_EQ(pane->List().GetColumnWidth(0), 0);
    }
    ASSERT_NE(bid->Caption(), nullptr);
    EXPECT_EQ(bid->Caption()->GetWindowText(), "Bid");
    EXPECT_EQ(ask->Caption()->GetWindowText(), "Ask");
}

TEST_F(FuturesBoxFrameTest, APaneOf100PixelsSplitsItsColumnsAndStoresItsSize) {
    CFuturesBoxFrameCore* core = Open();
    ASSERT_NE(core, nullptr);
    auto* box = dynamic_cast<BoxStandIn*>(core->GetBoxView());
    ASSERT_NE(box, nullptr);
    CFuturesAsk* ask = core->GetAskPane();
    ASSERT_NE(ask, nullptr);
    // The results are read straight afterwards without pumping messages, so the pane has to lay
    // itself out and store its size within this call.
    ask->MoveWindow(0, 0, 100, 150);
    // Two thirds and one third of the width the list has inside its frame, so that the size
    // column is not cut by it.
    const pf::RECT inside = ask->List().GetClientRect();
    const int w = inside.right - inside.left;
    // Leaves the list's frame less than 10 of the 100 pixels, and keeps the width checks below
    // from passing on an empty client area.
    ASSERT_GT(w, 90);
    // The third is rounded down before it is doubled. With a width of 98 the columns are 64 and
    // 32, whereas 2 * 98 / 3 would give 65.
    EXPECT_EQ(ask->List().GetColumnWidth(1), 2 * (w / 3));
    EXPECT_EQ(ask->List().GetColumnWidth(2), w / 3);
    // The document gets the pane's outer size, not the narrower inside of the list used for the
    // columns.
    EXPECT_EQ(box->Doc()->askPaneWidth, 100);
    EXPECT_EQ(box->Doc()->askPaneHeight, 150);
    const pf::RECT list = ask->List().GetWindowRect();
    const pf::RECT caption = ask->Caption()->GetWindowRect();
    EXPECT_EQ(caption.bottom - caption.top, 20);
    // The caption takes 20 of the 150 pixels and the list the remaining 130, starting right where
    // the caption ends.
    EXPECT_EQ(list.bottom - list.top, 130);
    EXPECT_EQ(list.top - caption.top, 20);

    ask->MoveWindow(0, 0, 200, 150);   // a bid-size change leaves the bid's fields alone
    const pf::RECT wider = ask->List().GetClientRect();
    EXPECT_EQ(ask->List().GetColumnWidth(1), 2 * ((wider.right - wider.left) / 3));
    EXPECT_EQ(box->Doc()->askPaneWidth, 200);
    EXPECT_NE(box->Doc()->bidPaneWidth, 200);
}

TEST_F(FuturesBoxFrameTest, DoubleClickCopiesTheRowPriceIntoTheBox) {
    CFuturesBoxFrameCore* core = Open();
    ASSERT_NE(core, nullptr);
    auto* box = dynamic_cast<BoxStandIn*>(core->GetBoxView());
    CFuturesBid* bid = core->GetBidPane();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bid, nullptr);
    bid->List().SetBestLevel("105 16", 105.5, "12");

    // Without a selected row nothing happens.
    pf::NMHDR nm{};
    nm.hwndFrom = bid->List().GetSafeHwnd();
    nm.idFrom = static_cast<pf::UINT_PTR>(bid->List().GetDlgCtrlID());
    nm.code = pf::NM_DBLCLK;
    // Sends the notification straight to the pane, bypassing the list's mouse handling, so the
    // handler runs while no row is selected.
    bid->SendMessage(pf::WM_NOTIFY, nm.idFrom, reinterpret_cast<pf::LPARAM>(&nm));
    EXPECT_TRUE(box->entries.empty());

    // A double click on the row selects it and copies its price.
    pf::RECT row{};
    ASSERT_TRUE(bid->List().GetItemRect(0, &row, pf::LVIR_BOUNDS));
    // This time the click goes to the list at a point inside row 0, so the list itself has to find
    // the row, select it and notify the pane.
    bid->List().SendMessage(pf::WM_LBUTTONDBLCLK, 0,
                            pf::MAKELPARAM(static_cast<uint16_t>(row.left + 5), static_cast<uint16_t>(row.top + 2)));
    // Stops the test if there is no entry, since the next lines index into the vector. Exactly one
    // also rules out the same click being reported twice.
    ASSERT_EQ(box->entries.size(), 1u);
    EXPECT_EQ(box->entries[0].first, "10516");
    EXPECT_DOUBLE_EQ(box->entries[0].second, 105.5);
}

TEST_F(FuturesBoxFrameTest, FontComesFromTheDocumentsBidAskFont) {
    CFuturesBoxFrameCore* core = Open();
    ASSERT_NE(core, nullptr);
    auto* box = dynamic_cast<BoxStandIn*>(core->GetBoxView());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(core->GetBidPane()->GetLogFont().height, -12);
    // Changes only the height in a copy of the document's font, then stores it back; the panes are
    // told to apply it afterwards.
    pf::LogFont lf = box->Doc()->GetBookFont();
    lf.height = -20;
    box->Doc()->SetBookFont(lf);
    core->GetBidPane()->ApplyFont();
    core->GetAskPane()->ApplyFont();
    EXPECT_EQ(core->GetBidPane()->GetLogFont().height, -20);
    EXPECT_EQ(core->GetAskPane()->GetLogFont().height, -20);
}

// A box view that cannot be made fails the frame.
class FuturesBoxFrameNoViewTest : public FuturesBoxFrameTest {
protected:
    FuturesBoxFrameNoViewTest() {
        // Runs after the base class has set its own factory and before the kinds are registered,
        // so the frame is built with a factory that yields no view.
        viewFactory_ = []() -> pf::View* { return nullptr; };
    }
};

TEST_F(FuturesBoxFrameNoViewTest, NoFrameIsMade) {
    // The result is not checked here; the test asks instead whether a futures frame became the
    // active one.
    OpenNewWindow(kFuturesKindName);
    EXPECT_EQ(GetFuturesBoxFrameCore(main_->GetActiveFrame()), nullptr);
}

TEST(FuturesBoxFrame, InitialSizesShareTheClientArea) {
    // Neither size divides by 5, so the rounding shows: 2 * 503 / 5 = 201 and 3 * 503 / 5 = 301,
    // while dividing first would give 200 and 300. The two heights add up to 502, one pixel less
    // than the client area.
    const FuturesBoxPaneSizes s = FuturesBoxInitialPaneSizes(1001, 503);
    EXPECT_EQ(s.box.cx, 1001);
    EXPECT_EQ(s.box.cy, 201);    // 2H/5
    EXPECT_EQ(s.pane.cx, 200);   // W/5
    EXPECT_EQ(s.pane.cy, 301);   // 3H/5
}

}  // namespace
