// The order change dialog run by the cancel-replace of a working order: the values it shows
// from the order, what the new version and the request carry, and the refusal while the main
// server is down.
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "ordertools/OrderChangeDlg.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "tests/ordertools/OrderDialogsAFixture.h"
#include "trading/CancelReplace.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"

namespace {

using ordertest::OrderDialogTest;

using test_support::DrainMainQueue;

// A reserve buy of 1000 at 10.00 on XTRA showing 300, 200 filled, the last fill 40.
COrderTicket Reserve() {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetStatus('F');
    t.SetSymbol("USMSFT");
    t.SetOrderId("T300");
    t.SetSide('B');
    t.SetTIFType('D');
    t.SetTradeType('C');
    t.SetTradeCondition("RSL");
    t.SetRoute("XTRA");
    t.SetPrice(10.0);
    t.SetEntryPrice(10.0);
    t.SetQuantity(1000);
    t.SetUnfilledQty(800);
    // Last fill 40 and display size 300 differ on purpose of the test: a dialog that took one for
    // the other would show 40.
    t.SetLastFill(40);
    t.SetDisplayType(300);
    t.SetQualifier("ANY");
    t.SetUserName("trader1");
    t.SetAccount("ACC1");
    return t;
}

// Puts T300 in a list the cancel-replace code reaches through its hooks, with the session state
// set as logged in. A test calls Replace and then looks at the newest version of the order, the
// recorded message boxes and the send queue.
class OrderChangeReplaceTest : public OrderDialogTest {
protected:
    void SetUp() override {
        OrderDialogTest::SetUp();
        ResetSessionState();
        g_SelectedAccount.Set("ACC1");
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        // Empties the queue of earlier messages, so a test counts just the requests it caused.
        DrainMainQueue();
        // The first hook captures this fixture to hand out orders_, so TearDown clears the hooks
        // before the fixture goes.
        SetCancelReplaceHooks({[this] { return &orders_; }, [] { return false; }});
        orders_.AddFront(Reserve(), "T300");
    }
    void TearDown() override {
        SetCancelReplaceHooks({});
        DrainMainQueue();
        ResetSessionState();
        OrderDialogTest::TearDown();
    }

    // Runs the cancel-replace of T300 with the real dialog; `act` works on the open dialog,
    // then OK is pressed. Message boxes are recorded.
    CancelReplaceResult Replace(const std::function<void(COrderChangeDlg&)>& act) {
        COrderChangeDlg dlg(&frame_);
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(req.text);
                return pf::IDOK;
            }
            ++dialogs_;
            act(dlg);
            dlg.ClickDlgButton(pf::IDOK);
            // A refused OK leaves the dialog open; cancelling it then lets the modal run end.
            if (!dlg.IsEnded()) dlg.ClickDlgButton(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        return CancelReplaceOrder(frame_.GetSafeHwnd(), dlg, "T300");
    }

    COrderList orders_;
    std::vector<std::string> boxes_;
    // Counts dialogs that really opened; 0 shows that an order was refused before the user saw
    // one.
    int dialogs_ = 0;
};

TEST_F(OrderChangeReplaceTest, ReserveOrderShowsAndChangesItsDisplaySizeNotItsLastFill) {
    std::string shown;
    ASSERT_EQ(Replace([&](COrderChangeDlg& d) {
                  // For this RSL order the stop edit holds the display size, and its group caption
                  // says so.
                  EXPECT_EQ(Text(d, IDC_OC_STOP_GROUP), "Display Qty");
                  shown = Text(d, IDC_OC_STOP);
                  Type(d, IDC_OC_STOP, "500");
              }),
              CancelReplaceResult::Sent)
        << (boxes_.empty() ? "" : boxes_.back());
    EXPECT_EQ(shown, "300");
    // The replace adds a new version in front of the old one, so the changed values are read from
    // the newest.
    const CTicketPtr n = orders_.FindEntry("T300")->GetNewest();
    EXPECT_EQ(n->GetStatus(), 'Y');
    EXPECT_EQ(n->GetDisplayType(), 500);
    EXPECT_EQ(n->GetLastFill(), 40);
    EXPECT_EQ(n->GetUnfilledQty(), 800);
    const auto sent = DrainMainQueue();
    ASSERT_EQ(sent.size(), 1u);
    // The request must carry the size typed by the user, not the 300 the order had.
    EXPECT_NE(sent[0].find(",?14=500"), std::string::npos) << sent[0];
}

TEST_F(OrderChangeReplaceTest, MainServerDownRefusesWithTheNotLoggedInMessage) {
    // Clears one flag at a time and sets it again before the next pass, so either flag alone is
    // shown to cause the refusal.
    for (auto* flag : {&g_MainConnected, &g_LoginDataDone}) {
        flag->store(0);
        boxes_.clear();
        EXPECT_EQ(Replace([](COrderChangeDlg&) {}), CancelReplaceResult::NotLoggedIn);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0], pf::LoadString(IDS_LOGIN_DATA_PENDING));
        flag->store(1);
    }
    EXPECT_EQ(dialogs_, 0);
    // Still one version: a refused replace leaves the order's history as it was.
    EXPECT_EQ(orders_.FindEntry("T300")->Count(), 1);
    EXPECT_TRUE(DrainMainQueue().empty());
}

}  // namespace
