// The futures ladder's working-order map (loading, updates with their ladder numbers, copies
// handed out under concurrent updates) and the open orders dialog driven headless: its rows
// for one side, kind and price, and the action and order id it hands back.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ordertools/OpenOrdersDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ListCtrl.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "trading/OrderList.h"

namespace {

// Checks the working-order map on its own and then through the dialog that lists it. Tickets enter
// the map in bulk from a COrderList, or one at a time through OnOrderUpdate with an action letter,
// and readers get copies back from Find and Select. The dialog tests fill one map in SetUp, point
// a dialog's m_pOrderMap at it before DoModal, and read the action and order id from the dialog's
// members afterwards. As in a real run, the buttons are pressed while DoModal is active, from the
// drive_ callback.
COrderTicket Order(std::string_view id, char side, double price, std::string_view condition = "LMT",
                   int quantity = 500, int unfilled = 500, std::string_view symbol = "USESZ5", char kind = 'F') {
    // The default arguments describe an order the map keeps: unfilled shares left, symbol USESZ5,
    // kind 'F'. A test then passes just the values that matter to it.
    COrderTicket t;
    t.SetOrderId(id);
    t.SetSymbol(symbol);
    t.SetOrderKind(kind);
    t.SetSide(side);
    t.SetPrice(price);
    t.SetEntryPrice(price);
    t.SetTradeCondition(condition);
    t.SetQuantity(quantity);
    t.SetUnfilledQty(unfilled);
    // The dialog test expects this letter back in the list's column 0.
    t.SetStatus('S');
    return t;
}

std::vector<std::string> Ids(const CWorkingOrderMap& map) {
    std::vector<std::string> ids;
    // The predicate accepts every ticket, so the ids show the whole map in the order Select
    // returns it; the load test compares that order too.
    for (const CWorkingOrder& o : map.Select([](const COrderTicket&) { return true; })) ids.push_back(o.orderId);
    return ids;
}

TEST(WorkingOrderMap, LoadsOnlyPendingUnfilledOrdersOfTheSymbolAndKind) {
    COrderList orders;
    // F1 is the plain case that must load. F2 to F5 each break one condition, and F6 has a second
    // version, so F1 and F6 remain.
    orders.AddFront(Order("F1", 'B', 1234.5), "F1");
    orders.AddFront(Order("F2", 'S', 1234.5, "LMT", 500, 0), "F2");                    // filled
    orders.AddFront(Order("F3", 'B', 1234.5, "LMT", 500, 500, "USNQZ5"), "F3");       // other symbol
    orders.AddFront(Order("F4", 'B', 1234.5, "LMT", 500, 500, "USESZ5", 'S'), "F4");  // other kind
    orders.AddFront(Order("F5", 'B', 1234.5), "F5");
    // The order is added as pending and then marked done in the list, so the load has to look at
    // the entry's current status.
    orders.SetEntryStatus("F5", 'D');                                                 // done
    orders.AddFront(Order("F6", 'S', 1235.0, "STP"), "F6");
    // An order whose newest version changed: the copy is of the newest.
    orders.FindEntry("F6")->AddFront(Order("F6", 'S', 1236.0, "STP", 500, 200));

    CWorkingOrderMap map;
    map.LoadWorkingOrders(orders, "USESZ5", 'F');
    EXPECT_EQ(Ids(map), (std::vector<std::string>{"F1", "F6"}));
    ASSERT_TRUE(map.Find("F6").has_value());
    // 200 is the unfilled quantity of the version added in front; the older version still has 500.
    EXPECT_EQ(map.Find("F6")->ticket.GetUnfilledQty(), 200);
    // Row and slot start at -1, which stands for an order not yet given a place on the ladder.
    EXPECT_EQ(map.Find("F6")->ladderRow, -1);
    EXPECT_EQ(map.Find("F6")->ladderSlot, -1);

    // A reload keeps the ladder's numbers of an order it already holds.
    ASSERT_TRUE(map.SetLadderFields("F1", 7, 2));
    // The same list is loaded over a map that already holds F1; row 7 would be back at -1 if the
    // load rebuilt its entries from nothing.
    map.LoadWorkingOrders(orders, "USESZ5", 'F');
    EXPECT_EQ(map.Find("F1")->ladderRow, 7);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    // An id the map does not hold is reported with false, and no entry is made for it.
    EXPECT_FALSE(map.SetLadderFields("F1", 1, 1));
}

TEST(WorkingOrderMap, UpdatesReplaceKeepingTheLadderNumbersAndRemoveFinishedOrders) {
    // One map lives through the whole table, so the order of the steps matters: a step starts from
    // what the one before it left.
    CWorkingOrderMap map;
    struct Step {
        const char* name;
        COrderTicket ticket;
        char action;
        bool held;
        int unfilled;
    };
    // An order leaves the map in two ways: 'P' with unfilled 0, or 'D' even with 500 still
    // unfilled. The first two steps show that neither adds an order the map did not hold.
    const std::vector<Step> steps = {
        {"unknown and filled: nothing", Order("A", 'B', 10, "LMT", 500, 0), 'P', false, 0},
        {"unknown and done: nothing", Order("A", 'B', 10), 'D', false, 0},
        {"new", Order("A", 'B', 10), 'P', true, 500},
        {"partial fill", Order("A", 'B', 10, "LMT", 500, 300), 'P', true, 300},
        {"final fill", Order("A", 'B', 10, "LMT", 500, 0), 'P', false, 0},
        {"new again", Order("A", 'B', 10), 'P', true, 500},
        {"cancelled", Order("A", 'B', 10, "LMT", 500, 500), 'D', false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const bool wasHeld = map.Find("A").has_value();
        // Marks the entry before the update. At "partial fill" 4 and 9 must survive; at "new
        // again" the order was removed by the step before, so it starts over at -1.
        if (wasHeld) map.SetLadderFields("A", 4, 9);
        map.OnOrderUpdate(s.ticket, s.action);
        const auto held = map.Find("A");
        ASSERT_EQ(held.has_value(), s.held);
        // A removed order has no entry to look into; reading the empty optional would be
        // undefined.
        if (!held) continue;
        EXPECT_EQ(held->ticket.GetUnfilledQty(), s.unfilled);
        EXPECT_EQ(held->ladderRow, wasHeld ? 4 : -1);
        EXPECT_EQ(held->ladderSlot, wasHeld ? 9 : -1);
    }
}

TEST(WorkingOrderMap, ReadersGetWholeCopiesWhileUpdatesArrive) {
    CWorkingOrderMap map;
    // Atomic because the writer thread reads it while this thread sets it.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Fifty ids come round again and again, so updates replace and remove held orders
            // rather than just adding new ones.
            const std::string id = "W" + std::to_string(i % 50);
            // Unfilled runs from 1 to 400 and never reaches 0, so removal comes only from the 'D'
            // sent at every seventh update. As 7 and 50 share no factor, the removals move through
            // all fifty ids.
            map.OnOrderUpdate(Order(id, 'B', 100, "LMT", 500, 1 + i % 400), (i % 7 == 0) ? 'D' : 'P');
        }
    });
    for (int round = 0; round < 2000; ++round) {
        for (const CWorkingOrder& o : map.Select([](const COrderTicket& t) { return t.GetSide() == 'B'; })) {
            // The entry's id and its ticket's id are stored separately, so a copy taken halfway
            // through an update could show two different ids.
            ASSERT_EQ(o.orderId, o.ticket.GetOrderId());
            ASSERT_GT(o.ticket.GetUnfilledQty(), 0);
        }
    }
    // Set before the join, because the writer's loop has no other exit.
    stop = true;
    writer.join();
}

class OpenOrdersDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // This responder does not end the dialog itself, so a drive_ callback has to finish
            // with a button that closes it.
            return pf::kModalRunLoop;
        });
        map_.OnOrderUpdate(Order("B1", 'B', 1234.50), 'P');
        // A billionth above 1234.5: an exact comparison of prices would leave B2 out of the list.
        map_.OnOrderUpdate(Order("B2", 'B', 1234.500000001, "MKT", 500, 300), 'P');
        map_.OnOrderUpdate(Order("S1", 'S', 1234.50), 'P');
        map_.OnOrderUpdate(Order("B3", 'B', 1234.75), 'P');
        map_.OnOrderUpdate(Order("B4", 'B', 1234.50, "STP"), 'P');
    }
    void TearDown() override {
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }
    // The cast result is used without a check, so the dialog must have a list control under
    // IDC_OO_LIST.
    static pf::ListCtrl& List(pf::Dialog& d) { return *dynamic_cast<pf::ListCtrl*>(d.GetDlgItem(IDC_OO_LIST)); }
    static std::vector<std::string> Column(pf::Dialog& d, int col) {
        std::vector<std::string> out;
        for (int i = 0; i < List(d).GetItemCount(); ++i) out.push_back(List(d).GetItemText(i, col));
        return out;
    }

    pf::MessageLoop loop_;
    std::function<void(pf::Dialog&)> drive_;
    // The dialogs hold a pointer to this map; as a member of the fixture it outlives the dialogs
    // made inside the tests.
    CWorkingOrderMap map_;
};

TEST_F(OpenOrdersDlgTest, ListsTheOrdersOfOneSideKindAndPrice) {
    struct Case {
        // With the orders of SetUp, filter 'A' lists every type, 'L' the LMT and MKT orders and
        // 'S' the STP order. 'X' matches none and gives an empty list.
        char side, kind;
        double price;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {'B', 'A', 1234.5, {"B1", "B2", "B4"}},   // 1234.500000001 counts as the same price
        {'B', 'L', 1234.5, {"B1", "B2"}},
        {'B', 'S', 1234.5, {"B4"}},
        {'S', 'A', 1234.5, {"S1"}},
        {'B', 'A', 1234.75, {"B3"}},
        {'B', 'X', 1234.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + c.kind);
        COpenOrdersDlg dlg;
        dlg.m_pOrderMap = &map_;
        dlg.m_side = c.side;
        dlg.m_kindFilter = c.kind;
        dlg.m_price = c.price;
        std::vector<std::string> ids, status, headings;
        std::string fill;
        drive_ = [&](pf::Dialog& d) {
            ids = Column(d, 2);
            status = Column(d, 0);
            // The 'X' case has no row 0 to read.
            if (!ids.empty()) fill = List(d).GetItemText(0, 1);
            for (int col = 0; col < 3; ++col) {
                pf::LVCOLUMN column;
                List(d).GetColumn(col, &column);
                headings.push_back(column.text);
            }
            // The status column has width 0: the user does not see it, but its text can still be
            // read by row.
            EXPECT_EQ(List(d).GetColumnWidth(0), 0);
            d.ClickDlgButton(pf::IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(status, std::vector<std::string>(c.ids.size(), "S"));
        EXPECT_EQ(headings, (std::vector<std::string>{"refrence", "msg", "tradeid"}));
        if (!c.ids.empty()) {
            // The expected text comes from the map's own copy of the first listed order, so the
            // test follows FormatFillDescription rather than a fixed string.
            COrderTicket expected = map_.Find(c.ids[0])->ticket;
            EXPECT_EQ(fill, expected.FormatFillDescription());
        }
    }
}

TEST_F(OpenOrdersDlgTest, ButtonsHandBackTheActionAndTheChosenOrder) {
    // Cancel all.
    COpenOrdersDlg all;
    all.m_pOrderMap = &map_;
    // Side and kind filter keep the dialog's defaults in this test; only the price is set.
    all.m_price = 1234.5;
    std::string allText, selectedText;
    drive_ = [&](pf::Dialog& d) {
        allText = d.GetDlgItemText(IDC_OO_CANCEL_ALL);
        selectedText = d.GetDlgItemText(IDC_OO_CANCEL_SELECTED);
        d.ClickDlgButton(IDC_OO_CANCEL_ALL);
    };
    EXPECT_EQ(all.DoModal(), pf::IDOK);
    // m_action tells the caller which button ended the dialog: 1 for all orders, 2 for the
    // selected one.
    EXPECT_EQ(all.m_action, 1);
    EXPECT_EQ(allText, "全てキャンセル");
    EXPECT_EQ(selectedText, "CANCEL SELECTED");

    // Cancel selected: without a selection the dialog stays; with one it hands back its id.
    COpenOrdersDlg one;
    one.m_pOrderMap = &map_;
    one.m_price = 1234.5;
    bool stayed = false;
    drive_ = [&](pf::Dialog& d) {
        // Nothing is selected yet, so this click must leave the dialog open; the state is saved
        // before the second click ends it.
        d.ClickDlgButton(IDC_OO_CANCEL_SELECTED);
        stayed = !d.IsEnded();
        // Rows count from 0, so row 1 is the second order listed, B2, whose id is expected back.
        List(d).SetItemState(1, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        d.ClickDlgButton(IDC_OO_CANCEL_SELECTED);
    };
    EXPECT_EQ(one.DoModal(), pf::IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(one.m_action, 2);
    EXPECT_EQ(one.m_selectedOrderId, "B2");

    // No selection, then "戻る": Cancel.
    COpenOrdersDlg back;
    back.m_pOrderMap = &map_;
    back.m_price = 1234.5;
    // The move flag changes the captions of the same two buttons from cancelling to moving.
    back.m_moveFlag = 1;
    drive_ = [&](pf::Dialog& d) {
        allText = d.GetDlgItemText(IDC_OO_CANCEL_ALL);
        selectedText = d.GetDlgItemText(IDC_OO_CANCEL_SELECTED);
        // Without a selection this click does nothing, so the result is decided by the IDCANCEL
        // that follows.
        d.ClickDlgButton(IDC_OO_CANCEL_SELECTED);
        d.ClickDlgButton(pf::IDCANCEL);
    };
    EXPECT_EQ(back.DoModal(), pf::IDCANCEL);
    EXPECT_EQ(back.m_selectedOrderId, "");
    EXPECT_EQ(allText, "MOVE ALL");
    EXPECT_EQ(selectedText, "MOVE SELECTED");
}

}  // namespace
