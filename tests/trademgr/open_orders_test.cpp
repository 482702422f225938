// The trade manager's open orders pane: the rows the drain's operations leave (a reserve shown a
// child at a time among them), the fill from the working orders, the layout, and the cancels:
// each one's bytes and "TradeLog.txt" line, the SNET rule at 5 and 6 seconds on a hand-moved
// clock, a declined confirmation, the server lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trading/CancelReplace.h"
#include "trading/OrderList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using Outcome = CTradeMngOpenOrder::CancelOutcome;

// Fixture that opens a real trade manager window and drives its open orders pane directly. A test
// puts tickets into engine_, lists them in the pane, runs a command, then reads the result from up
// to four places: the drained send queue, the boxes in asked_, the log file and the newest version
// of the order in the engine.
class OpenOrdersTest : public test_support::DataWindowTest {
protected:
    OpenOrdersTest() : DataWindowTest(31871, "OpenOrdersTest") {}
    void RegisterKinds() override { RegisterTradeMgrKinds(); }
    void SetUp() override {
        DataWindowTest::SetUp();
        // Static state outlives a window, so it is cleared both before and after each test;
        // otherwise a result could depend on which test ran earlier.
        CTradeManager::ForgetClosedNames();
        engine_ = std::make_unique<CTradeEngine>();
        // The global is a borrowed pointer and engine_ stays the owner. It is set before the
        // window opens, so the window comes up with an engine in place.
        g_TradeEngine = engine_.get();
        pf::SetClockSource(&clock_);
        // The baseline for every test: connected, log-in data complete, no server lock and no
        // confirmations. In this state a cancel goes out without asking, and a test changes only
        // the flag it is about.
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        // Truncated because some tests compare the whole file, even with an empty string, so a
        // line left from before would fail them.
        ASSERT_TRUE(g_TradeLog.Open((dir_ / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
        ASSERT_EQ(OpenWindowWithinLimit(WindowKind::TradeManager), 1);
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeManager);
        {
            // WindowAtLocked needs the registry's lock held by the caller. The inner scope lets it
            // go before the pane is used.
            pf::CsGuard g(reg.Lock());
            view_ = dynamic_cast<CTradeManager*>(reg.WindowAtLocked(0));
        }
        ASSERT_NE(view_, nullptr);
        // The pane sits in row 1, column 0 of the view's splitter. If the layout changes, the cast
        // gives null and the assertion below stops the test before any use.
        pane_ = dynamic_cast<CTradeMngOpenOrder*>(view_->GetParentSplitter()->GetPane(1, 0));
        ASSERT_NE(pane_, nullptr);
        // Drops whatever opening the window has queued, so that later drains hold only the test's
        // own frames.
        test_support::DrainMainQueue();
    }
    // Order matters: the base class goes first, while the engine, the log and the clock still
    // exist, and the global engine pointer is cleared before the engine it points to is destroyed.
    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeLog.Close();
        // clock_ is a member of the fixture, so the process must stop using it before the fixture
        // is gone.
        pf::SetClockSource(nullptr);
        g_TradeEngine = nullptr;
        engine_.reset();
        g_MainConnected.store(0);
        g_LoginDataDone.store(0);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        CTradeManager::ForgetClosedNames();
    }

    // A working limit buy of 100 (unfilled `open`), as the engine keeps it, listed at the tail.
    COrderTicket Order(const std::string& id, const std::string& route = "ARCA", const std::string& mmid = "",
                       int open = 100) {
        // The terms here are repeated in CancelLog's expected line, so a change to either needs
        // the other. For example the price 12.5 is logged as 12.5000000 and TIF 'D' as DAY.
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSide('B');
        t.SetTradeType('C');
        t.SetStatus('P');
        t.SetSymbol("USMSFT");
        t.SetTradeCondition("LMT");
        t.SetPrice(12.5);
        t.SetQuantity(100);
        // The total stays 100 whatever `open` is. Passing 0 gives an order whose status still says
        // working but which has nothing left to fill.
        t.SetUnfilledQty(open);
        t.SetRoute(route);
        t.SetMMID(mmid);
        t.SetTIFType('D');
        t.SetOrderId(id);
        // The same minute SetNow uses, so the second given to SetNow is also the order's age:
        // SetNow(5) makes it five seconds old.
        t.SetSendTime("01-05-2026 09:30:00");
        return t;
    }
    // Keyed by the ticket's own ID, which must therefore be set first. A failed assertion here
    // leaves only this helper; the calling test runs on.
    void Work(const COrderTicket& t) { ASSERT_TRUE(engine_->GetWorkingOrders()->AppendEntry(t, t.GetOrderId())); }
    // Lists the engine's working orders in the pane, as the drain does for the order list.
    void ListAll() {
        // Takes the newest version of each entry, in the engine's order, and passes its status and
        // unfilled quantity along, so the pane's own rules still decide whether a row appears.
        // Each entry must have at least one version.
        for (const COrderEntryInfo& e : engine_->GetWorkingOrders()->Entries()) {
            COrderTicket t(*e.versions->GetNewest());
            pane_->AppendOrderRow(t.FormatFillDescription(), e.id, t.GetStatus(), t.GetUnfilledQty());
        }
    }
    // Gives '\0' for an unknown ID or an entry without versions, so a comparison with a status
    // letter fails cleanly instead of following a null pointer.
    char Newest(const std::string& id) {
        auto v = engine_->GetWorkingOrders()->FindEntry(id);
        return v && v->GetNewest() ? v->GetNewest()->GetStatus() : '\0';
    }
    void SetNow(int second) {
        pf::LocalDateTime t;
        t.year = 2026, t.month = 1, t.day = 5, t.hour = 9, t.minute = 30, t.second = second;
        clock_.SetNow(t);
    }
    std::vector<std::string> Ids() {
        std::vector<std::string> out;
        for (int i = 0; i < pane_->GetRowCount(); ++i) out.push_back(pane_->GetRowOrderId(i));
        return out;
    }
    std::string Log() {
        // Binary mode keeps the bytes as written, so line ends compare exactly. The log is still
        // open at this point, so a line counts only once it has reached the file.
        std::ifstream f(dir_ / "TradeLog.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The literal is split on purpose: a hex escape takes every hex digit that follows, so \x01C
    // in one piece would be the single character 0x1C instead of 0x01 and the letter C.
    static std::string CancelFrame(const std::string& id) { return "\x01" "C," + id + ",,,,\x03"; }
    // Fits only a ticket made by Order with its default route, MMID and open quantity. A test with
    // other terms has to search for parts of the line.
    static std::string CancelLog(const std::string& id) {
        return "キャンセル送信 BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
               "Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:" + id +
               ", TIME:01-05-2026 09:30:00, Decision Rules:\n";
    }
    // Scripts the message boxes: each one takes the next answer from the front of the list, and
    // its text is kept in asked_. Once the list is empty a box gets the default result, so
    // Answer({}) only records. asked_ is not cleared here; a test that counts boxes again does
    // that itself.
    void Answer(std::vector<pf::INT_PTR> answers) {
        answers_ = std::move(answers);
        responder_.reset();   // the scoped responders restore in turn: the old one goes first
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            // Other modal windows use up no answer, so the script stays in step with the boxes
            // alone.
            if (r.kind != pf::ModalKind::MessageBox) return pf::ModalDefaultResult(r);
            asked_.push_back(r.text);
            if (answers_.empty()) return pf::ModalDefaultResult(r);
            const pf::INT_PTR a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
    }

    // What the order change dialog of the selected row showed, and the boxes it raised, when
    // the quantity alone was set to `quantity` and OK pressed.
    struct Change {
        // Read from the dialog before the new quantity is typed, so `quantity` is what the dialog
        // started with, not what was sent.
        std::string price, quantity, tif, minutes;
        std::vector<std::string> boxes;
    };
    // Does the whole edit from inside the modal responder: when the dialog comes up it copies four
    // fields, types the new quantity and clicks OK. ChangeSelectedOrder returns after that, so the
    // caller can check the queue at once.
    Change ChangeSelectedQuantity(int row, const std::string& quantity) {
        Change c;
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
            // Boxes raised by the click on OK come back through this same responder, nested in the
            // dialog's turn, and are answered OK.
            if (r.kind == pf::ModalKind::MessageBox) {
                c.boxes.push_back(r.text);
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::ModalDefaultResult(r);
            c.price = r.dialog->GetDlgItemText(IDC_OC_PRICE);
            c.quantity = r.dialog->GetDlgItemText(IDC_OC_QUANTITY);
            c.tif = r.dialog->GetDlgItemText(IDC_OC_TIF);
            c.minutes = r.dialog->GetDlgItemText(IDC_OC_TIF_MINUTES);
            r.dialog->SetDlgItemText(IDC_OC_QUANTITY, quantity);
            r.dialog->ClickDlgButton(pf::IDOK);
            // If OK was refused the dialog is still open. Cancel closes it, so the test fails on
            // its expectations instead of waiting in the modal loop.
            if (!r.dialog->IsEnded()) r.dialog->ClickDlgButton(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        pane_->List().SetItemState(row, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        pane_->ChangeSelectedOrder();
        // The responder holds references to the local `c` and to `quantity`, so it has to go
        // before this function returns.
        responder_.reset();
        return c;
    }

    pf::ManualClock clock_;
    std::unique_ptr<CTradeEngine> engine_;
    // view_ and pane_ are borrowed from the open window; the fixture never deletes them.
    CTradeManager* view_ = nullptr;
    CTradeMngOpenOrder* pane_ = nullptr;
    std::vector<pf::INT_PTR> answers_;
    // Texts of the boxes in the order they appeared, answered from the script or by default.
    std::vector<std::string> asked_;
};

// ---------------------------------------------------------------- rows

TEST_F(OpenOrdersTest, RowOperationsKeepOneRowPerWorkingOrder) {
    // One call and the full list of rows expected after it. `keep` is the count passed to update
    // and append, where 0 means no row; a replace takes no such count, so its value there is
    // unused.
    struct Step {
        const char* what;
        char op;   // 'U' update (top), 'A' append (bottom), 'R' replace (text, new, old)
        const char* id;
        const char* oldId;
        char status;
        int keep;
        std::vector<std::string> rows;
    };
    // The steps share one pane and build on each other, so each `rows` is the outcome of all steps
    // so far. A step put in the middle changes every expected list after it.
    const std::vector<Step> steps = {
        {"type 6 adds at the top", 'U', "1", "", 'S', 100, {"1"}},
        {"type 26 adds at the bottom", 'A', "2", "", 'P', 100, {"1", "2"}},
        {"a new one at the top", 'U', "3", "", 'P', 50, {"3", "1", "2"}},
        {"keep 0 adds nothing", 'U', "4", "", 'P', 0, {"3", "1", "2"}},
        {"a finished status adds nothing", 'A', "5", "", 'J', 100, {"3", "1", "2"}},
        {"a partial fill rewrites the row in place", 'U', "1", "", 'F', 40, {"3", "1", "2"}},
        {"the server's ID replaces the local one", 'R', "7001", "1", 'P', 0, {"3", "7001", "2"}},
        {"a replace of an unlisted ID goes on top", 'R', "7002", "9", 'P', 0, {"7002", "3", "7001", "2"}},
        {"a replace with a finished status adds no row", 'R', "7003", "8", 'L', 0, {"7002", "3", "7001", "2"}},
        {"cancelled ('L') removes", 'U', "3", "", 'L', 100, {"7002", "7001", "2"}},
        {"keep 0 removes whatever the status", 'A', "2", "", 'P', 0, {"7002", "7001"}},
        {"keys are exact: a prefix is another order", 'U', "700", "", 'P', 10, {"700", "7002", "7001"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::string text = std::string("text of ") + s.id;
        if (s.op == 'U') pane_->UpdateOrderRow(text, s.id, s.status, s.keep);
        if (s.op == 'A') pane_->AppendOrderRow(text, s.id, s.status, s.keep);
        if (s.op == 'R') pane_->ReplaceOrderRow(text, s.id, s.oldId, s.status);
        EXPECT_EQ(Ids(), s.rows);
    }
    // Each finished letter removes a listed order.
    for (char finished : {'4', 'J', 'L', 'O', 'T', 'X'}) {
        // The count stays at 1 in both calls, so only the status letter can be what removes the
        // row. A new order goes on top, which is why TopOrderId is enough to see it come and go.
        pane_->UpdateOrderRow("x", "F1", 'P', 1);
        ASSERT_EQ(pane_->TopOrderId(), "F1");
        pane_->UpdateOrderRow("x", "F1", finished, 1);
        EXPECT_NE(pane_->TopOrderId(), "F1") << finished;
    }
    // The status letter sits in the hidden column and colours the row.
    pane_->UpdateOrderRow("partly", "7001", 'F', 60);
    // The steps end with 700, 7002, 7001, and an update of a listed order keeps its place, so 7001
    // is still the third row.
    const int row = 2;
    ASSERT_EQ(pane_->GetRowOrderId(row), "7001");
    EXPECT_EQ(pane_->GetRowStatus(row), 'F');
    EXPECT_EQ(pane_->GetRowText(row), "partly");
    EXPECT_EQ(pane_->List().RowColor(row), COrderListCtrl::StatusColor('F'));
    pane_->ClearOrders();
    EXPECT_EQ(pane_->GetRowCount(), 0);
    EXPECT_EQ(pane_->TopOrderId(), "");
}

TEST_F(OpenOrdersTest, AThousandShareReserveShowsOneHundredShareChildAtATime) {
    // Each child: sent under a local reference, renamed to the server's ID, filled; the next
    // child follows. The pane never shows more than the one working child.
    COrderTicket child = Order("r0");
    child.SetTradeCondition("RSL");
    int shown = 0;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        // Child 1 goes from 101 to 7101 and child 10 from 110 to 7110, so no ID comes up twice and
        // a leftover row would show in Ids().
        const std::string local = std::to_string(100 + k), server = std::to_string(7100 + k);
        child.SetOrderId(local);
        // One ticket serves all ten rounds. The fill at the end of the last round used up its open
        // quantity, so it is set back to 100 before the text is formatted.
        child.SetUnfilledQty(100);
        child.SetStatus('S');
        pane_->UpdateOrderRow(child.FormatFillDescription(), local, 'S', 100);
        ASSERT_EQ(Ids(), std::vector<std::string>{local});
        child.SetStatus('P');
        pane_->ReplaceOrderRow(child.FormatFillDescription(), server, local, 'P');
        ASSERT_EQ(Ids(), std::vector<std::string>{server});
        EXPECT_NE(pane_->GetRowText(0).find("total:100 fill:0 unfill:100"), std::string::npos) << pane_->GetRowText(0);
        child.RecordFill(100);
        child.SetStatus('E');
        // 'E' is not among the finished letters tried in the row test; the count of 0 is what
        // takes the row away here.
        pane_->UpdateOrderRow(child.FormatFillDescription(), server, 'E', 0);
        EXPECT_EQ(pane_->GetRowCount(), 0);
        shown += 100;
    }
    EXPECT_EQ(shown, 1000);
}

// The same children as the engine announces them, through the view's intake and drain.
TEST_F(OpenOrdersTest, ReserveChildrenReachThePaneThroughTheViewsDrain) {
    // Hands one encoded message to the view as the engine would. The length travels as a short,
    // and the pane changes only when the loop runs, hence the PumpUntil after each put.
    auto put = [&](const std::string& m) {
        short n = static_cast<short>(m.size());
        view_->OnServerMessage(m.data(), &n, 0);
    };
    std::vector<size_t> counts;
    for (int k = 1; k <= 10; ++k) {
        const std::string local = std::to_string(100 + k), server = std::to_string(7100 + k);
        // The local reference is never listed in this test, so the rename finds no row to replace
        // and adds one on top, like the step above that replaces the unlisted ID 9.
        put(WriteOrderIdChange({"BUY 100 MSFT child " + std::to_string(k), server, local, 'P'}));
        ASSERT_TRUE(PumpUntil([&] { return pane_->TopOrderId() == server; })) << k;
        // Counted while the child is shown. A row left from an earlier child would make this 2 and
        // break the comparison with ten ones.
        counts.push_back(static_cast<size_t>(pane_->GetRowCount()));
        put(WriteOpenOrderChange({kWmOpenOrderChange, "filled", server, 'E', 0}));
        ASSERT_TRUE(PumpUntil([&] { return pane_->GetRowCount() == 0; })) << k;
    }
    EXPECT_EQ(counts, std::vector<size_t>(10, 1u));
    // A listed order of the server's order list goes to the bottom; type 29 empties the pane.
    put(WriteOpenOrderChange({kWmOpenOrderChange, "top", "7201", 'P', 100}));
    // The first message puts 7201 in the empty pane; this one has to land below it, which the
    // expected order 7201, 7202 proves.
    put(WriteOpenOrderChange({kWmListedOpenOrder, "listed", "7202", 'P', 100}));
    ASSERT_TRUE(PumpUntil([&] { return pane_->GetRowCount() == 2; }));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"7201", "7202"}));
    put(WriteSignal(kWmAccountSwitched));
    EXPECT_TRUE(PumpUntil([&] { return pane_->GetRowCount() == 0; }));
}

TEST_F(OpenOrdersTest, FillListsOnlyOrdersStillWorkingInListOrder) {
    Work(Order("1"));
    COrderTicket bullet = Order("2");
    // Orders 2 and 6 are both of kind 'B' and differ in side: the buy is left out of the fill and
    // the sell is listed.
    bullet.SetOrderKind('B');
    Work(bullet);
    COrderTicket unlisted = Order("3");
    unlisted.SetListed(0);
    Work(unlisted);
    Work(Order("4", "ARCA", "", 0));   // nothing open
    Work(Order("5"));
    // Changed after the order was added: it still has 100 open, so the status 'D' alone keeps it
    // out.
    engine_->GetWorkingOrders()->SetEntryStatus("5", 'D');
    COrderTicket bulletSell = Order("6");
    bulletSell.SetOrderKind('B');
    bulletSell.SetSide('S');
    Work(bulletSell);
    // A row the engine does not know. It must be gone afterwards, which shows that the fill
    // replaces the rows and does not add to them.
    pane_->UpdateOrderRow("stale", "99", 'P', 1);
    pane_->FillOrderList();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "6"}));
    COrderTicket copy = Order("1");
    EXPECT_EQ(pane_->GetRowText(0), copy.FormatFillDescription());
    EXPECT_EQ(pane_->GetRowStatus(0), 'P');
}

TEST_F(OpenOrdersTest, ColumnsFollowTheWidthAndTheDocumentKeepsTheSize) {
    // At width 400 the two visible columns share 380: 285 is three quarters of it and 95 one
    // quarter. Column 0 holds the status letter and stays at 0.
    pane_->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(400, 130));
    EXPECT_EQ(pane_->List().GetColumnWidth(0), 0);
    EXPECT_EQ(pane_->List().GetColumnWidth(1), 285);
    EXPECT_EQ(pane_->List().GetColumnWidth(2), 95);
    // Index 1 matches the pane's row in the splitter; the document takes the pane's full size, not
    // the list's.
    EXPECT_EQ(view_->GetTradeManagerDoc()->Settings().RowWidth(1), 400);
    EXPECT_EQ(view_->GetTradeManagerDoc()->Settings().RowHeight(1), 130);
    const pf::RECT list = pane_->List().GetRectInParent();
    // The list begins 20 below the pane's top and fills the rest: 130 - 20 = 110.
    EXPECT_EQ(list.top, 20);
    EXPECT_EQ(list.bottom - list.top, 110);
    EXPECT_EQ(pane_->List().GetExtendedStyle() & pf::LVS_EX_FULLROWSELECT, pf::LVS_EX_FULLROWSELECT);
}

// ---------------------------------------------------------------- cancels

TEST_F(OpenOrdersTest, CancelAllSkipsAYoungSnetOrderNamesItAndCancelsItAtSixSeconds) {
    Work(Order("7001"));
    COrderTicket snet = Order("7002", "SNET", "GSCO");
    snet.SetSendTime("01-05-2026 09:30:00");
    Work(snet);
    Work(Order("7003", "SNET", "ARCA"));   // an ECN holds it: never refused
    COrderTicket unsent = Order("7004", "SNET", "GSCO");
    unsent.SetSendTime("");                 // no send time: never refused
    Work(unsent);
    ListAll();
    Answer({});

    // The SNET orders with a send time are now five seconds old, one short of the limit.
    SetNow(5);
    pane_->OnCancelAll();
    // One outcome per row, from top to bottom. The refusal in second place does not stop the rows
    // after it.
    EXPECT_EQ(pane_->LastOutcomes(),
              (std::vector<Outcome>{Outcome::Sent, Outcome::TooSoon, Outcome::Sent, Outcome::Sent}));
    EXPECT_EQ(test_support::DrainMainQueue(),
              (std::vector<std::string>{CancelFrame("7001"), CancelFrame("7003"), CancelFrame("7004")}));
    // Confirmations are off, so the one box is the notice about 7002. An rfind from position 0
    // that returns 0 means the text starts with the given string.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind(pf::LoadString(IDS_CANCEL_TOO_SOON), 0), 0u) << asked_[0];
    EXPECT_NE(asked_[0].find("7002"), std::string::npos) << "the box names the order that stays working";
    EXPECT_EQ(asked_[0].find("7001"), std::string::npos);
    // A sent cancel adds a version with status 'A', while the refused order keeps its 'P'. The
    // next press tells them apart by this.
    EXPECT_EQ(Newest("7001"), 'A');
    EXPECT_EQ(Newest("7002"), 'P');
    EXPECT_EQ(pane_->GetRowCount(), 4) << "the pane waits for the server's answer";

    // A second press: the cancels already sent are not sent again; at 6 s SNET lets 7002 go.
    asked_.clear();
    // Six seconds exactly is enough, so the limit itself counts as old enough.
    SetNow(6);
    pane_->OnCancelAll();
    EXPECT_EQ(pane_->LastOutcomes(),
              (std::vector<Outcome>{Outcome::Skipped, Outcome::Sent, Outcome::Skipped, Outcome::Skipped}));
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{CancelFrame("7002")});
    EXPECT_TRUE(asked_.empty());
    // Every cancel went through PostOrder, so each has its log line.
    const std::string log = Log();
    // The whole line can be compared only for 7001, which has Order's default terms. The others
    // differ in route, MMID or send time, so they are looked for in pieces, by their IDs.
    EXPECT_NE(log.find(CancelLog("7001")), std::string::npos) << log;
    for (const char* id : {"7002", "7003", "7004"})
        EXPECT_NE(log.find(std::string("キャンセル送信 BUY LMT,Qty:100,") ), std::string::npos) << id;
    for (const char* id : {"7001", "7002", "7003", "7004"})
        EXPECT_NE(log.find(std::string(",ID:") + id + ","), std::string::npos) << id;
}

TEST_F(OpenOrdersTest, CancelSelectedAsksAndADeclineSendsNothing) {
    Work(Order("7001"));
    Work(Order("7002"));
    ListAll();
    g_ConfirmOrders.store(1);
    // The answer waits unused through the first call: without a selection no box appears to take
    // it.
    Answer({pf::IDNO});
    // Without a selection nothing happens.
    pane_->OnCancelSelected();
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(pane_->LastOutcomes().empty());

    // Row 1 is 7002, because ListAll appends in the order the tickets were added.
    pane_->List().SetItemState(1, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    pane_->OnCancelSelected();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind(pf::LoadString(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(asked_[0].find("\r\n\r\n" + pf::LoadString(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
    // Declined is an outcome of its own. The order keeps its version and neither the queue nor the
    // log gets anything.
    EXPECT_EQ(pane_->LastOutcomes(), std::vector<Outcome>{Outcome::Declined});
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(Newest("7002"), 'P');
    EXPECT_EQ(Log(), "");

    // The selection is still in place, so this repeats the same command with only the answer
    // changed.
    Answer({pf::IDYES});
    pane_->OnCancelSelected();
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{CancelFrame("7002")});
    EXPECT_EQ(Log(), CancelLog("7002"));
    EXPECT_EQ(Newest("7002"), 'A');
    EXPECT_EQ(Newest("7001"), 'P');

    // Already cancelling: nothing sent, nothing asked.
    asked_.clear();
    // Confirmations are still on, so the empty asked_ shows that the order's status is checked
    // before the question is put.
    pane_->OnCancelSelected();
    EXPECT_EQ(pane_->LastOutcomes(), std::vector<Outcome>{Outcome::Skipped});
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

// The gate closes while a cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the box names the order that stays working
// and says why, the order keeps its version, and nothing goes once the gate opens again.
TEST_F(OpenOrdersTest, ACancelRefusedAfterItsConfirmationSaysWhy) {
    Work(Order("7001"));
    ListAll();
    g_ConfirmOrders.store(1);
    responder_.reset();
    test_support::GateClosingConfirmations confirmations(asked_);
    test_support::GateTable table;
    table.entries = {
        {"Cancel Selected", [this] { pane_->OnCancelSelected(); }, nullptr},
        {"Cancel All", [this] { pane_->OnCancelAll(); }, nullptr},
    };
    // Every run starts with the row selected and with no queued orders or recorded boxes, so the
    // positions in asked_ count from this run alone.
    table.arrange = [this] {
        pane_->List().SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        test_support::TakeQueuedOrders();
        asked_.clear();
    };
    // asked_[0] is the confirmation, so the refusal is the second box. If it did not come, the
    // empty string fails the text check without reading past the end.
    table.said = [this] { return asked_.size() > 1 ? asked_[1] : std::string(); };
    table.pump = [this] { loop_.PumpPending(); };
    table.whileAsked = confirmations.Hook();
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this] {
            // With one row in the pane both commands give a single outcome. NotSent means the user
            // agreed and the gate then refused, unlike Declined.
            EXPECT_EQ(pane_->LastOutcomes(), std::vector<Outcome>{Outcome::NotSent});
            ASSERT_EQ(asked_.size(), 2u);
            EXPECT_EQ(asked_[1].rfind(pf::LoadString(IDS_TMOO_CANCEL_NOT_SENT), 0), 0u) << asked_[1];
            EXPECT_EQ(Newest("7001"), 'P');
        };
    };
    test_support::RunGateTable(table);
}

TEST_F(OpenOrdersTest, CancelAllGoesOnAfterADeclinedOrder) {
    Work(Order("7001"));
    Work(Order("7002"));
    Work(Order("7003"));
    ListAll();
    // An update puts a new row on top, so this one is met first. It takes none of the three
    // answers, which therefore go to 7001, 7002 and 7003 in turn.
    pane_->UpdateOrderRow("gone from the engine", "7999", 'P', 1);   // unknown: skipped silently
    g_ConfirmOrders.store(1);
    Answer({pf::IDYES, pf::IDNO, pf::IDYES});
    pane_->OnCancelAll();
    EXPECT_EQ(pane_->LastOutcomes(),
              (std::vector<Outcome>{Outcome::Skipped, Outcome::Sent, Outcome::Declined, Outcome::Sent}));
    EXPECT_EQ(test_support::DrainMainQueue(), (std::vector<std::string>{CancelFrame("7001"), CancelFrame("7003")}));
    EXPECT_EQ(asked_.size(), 3u);
    // The whole log is compared, so a line for the declined 7002 or the unknown 7999 would fail
    // here.
    EXPECT_EQ(Log(), CancelLog("7001") + CancelLog("7003"));
}

TEST_F(OpenOrdersTest, TheServerLockRefusesBothCancelsAndDisablesTheButtons) {
    Work(Order("7001"));
    ListAll();
    pane_->List().SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    g_ServerLock.store(1);
    Answer({});
    // The buttons are set by a call of their own; storing the lock flag is not what this test
    // relies on to grey them.
    pane_->EnableCancelButtons(false);
    EXPECT_FALSE(pane_->GetDlgItem(IDC_TMOO_CANCEL_ALL)->IsWindowEnabled());
    EXPECT_FALSE(pane_->GetDlgItem(IDC_TMOO_CANCEL_SELECTED)->IsWindowEnabled());
    // The commands refuse even when reached another way (a hotkey, a test).
    pane_->OnCancelAll();
    pane_->OnCancelSelected();
    // One box per command. Cancel All reports the lock once and not for each row.
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], pf::LoadString(IDS_SERVER_LOCKED));
    EXPECT_EQ(asked_[1], pf::LoadString(IDS_SERVER_LOCKED));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(Newest("7001"), 'P');

    // The order was never touched and row 0 is still selected, so the same cancel must now go
    // through.
    g_ServerLock.store(0);
    pane_->EnableCancelButtons(true);
    EXPECT_TRUE(pane_->GetDlgItem(IDC_TMOO_CANCEL_ALL)->IsWindowEnabled());
    // The button itself, as the user clicks it.
    pane_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(IDC_TMOO_CANCEL_SELECTED, pf::BN_CLICKED),
                       pane_->GetDlgItem(IDC_TMOO_CANCEL_SELECTED)->GetSafeHwnd().ToLParam());
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{CancelFrame("7001")});
}

}  // namespace

namespace {

// The order list refuses a width change of its hidden status column and lets any other through.
TEST_F(OpenOrdersTest, TheStatusColumnKeepsItsZeroWidth) {
    COrderListCtrl& list = pane_->List();
    pf::HeaderCtrl* header = list.GetHeaderCtrl();
    // The notification describes a wish to make the column 50 wide; the test looks only at the
    // answer to it.
    pf::HDITEM item{};
    item.mask = pf::HDI_WIDTH;
    item.cxy = 50;
    for (const auto& [column, refused] : {std::pair{0, true}, std::pair{2, false}}) {
        // A header control may send the ANSI or the wide form of this notification, and the list
        // has to treat both alike.
        for (pf::UINT code : {pf::HDN_ITEMCHANGINGA, pf::HDN_ITEMCHANGINGW}) {
            pf::NMHEADER n{};
            n.hdr.hwndFrom = header->GetSafeHwnd();
            n.hdr.code = code;
            n.iItem = column;
            n.pitem = &item;
            // A nonzero result to an item-changing notification tells the header to refuse the
            // change, so column 0 must give one and column 2 must give 0.
            const pf::LRESULT r = list.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&n));
            EXPECT_EQ(r != 0, refused) << column;
        }
    }
}

}  // namespace

namespace {

// A double click on a row opens the order change dialog for that order; closing it sends nothing.
TEST_F(OpenOrdersTest, ADoubleClickOpensTheChangeDialogOfTheSelectedOrder) {
    Work(Order("7001"));
    Work(Order("7002"));
    ListAll();
    int dialogs = 0;
    responder_.reset();
    // Counts dialogs only and gives each the default result, so nothing is typed and no order can
    // come from it.
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::Dialog) ++dialogs;
        return pf::ModalDefaultResult(r);
    });
    g_LoginDataDone.store(1);
    // The hooks are global and capture the fixture, so every test that sets them clears them
    // before it ends.
    SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
    pane_->ChangeSelectedOrder();   // no selection: nothing
    EXPECT_EQ(dialogs, 0);
    pane_->List().SetItemState(1, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    // The notification the list sends its parent on a double click, built by hand. The pane works
    // on the selected row, so the selection has to be made first.
    pf::NMHDR hdr{};
    hdr.hwndFrom = pane_->List().GetSafeHwnd();
    hdr.idFrom = IDC_TMOO_LIST;
    hdr.code = pf::NM_DBLCLK;
    pane_->SendMessage(pf::WM_NOTIFY, IDC_TMOO_LIST, reinterpret_cast<pf::LPARAM>(&hdr));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(Newest("7002"), 'P');
    SetCancelReplaceHooks({});
    g_LoginDataDone.store(0);
}

// An order from the log-in's list is changed as one sent in this session: the change dialog
// starts from its price, and a change of the quantity alone leaves with that price.
TEST_F(OpenOrdersTest, AnOrderOfTheLogInListChangesByQuantityAlone) {
    // The account and the user name appear in the expected frame. TearDown does not touch them, so
    // the test empties them itself.
    g_SelectedAccount.Set("SIM00001");
    g_UserName.Set("trader1");
    g_LoginDataDone.store(1);
    SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
    const std::string row =
        "\x01t,TL,S,S,USAAPL,B,,5.0000,100,100,,09:30:00,600001,R600001,D,0,,C,LMT,0.0000,ARCA,,S, ,?4=USD\x03";
    short length = static_cast<short>(row.size());
    // The order comes in through the engine's own message intake and not through Work, so the
    // ticket holds just what the engine took from the row.
    engine_->OnOrderServerMessage(row.data(), &length);
    ListAll();
    ASSERT_EQ(Ids(), std::vector<std::string>{"600001"});

    const Change c = ChangeSelectedQuantity(0, "300");
    EXPECT_EQ(c.quantity, "100");
    // An empty price counts as 0 and fails the comparison; std::stod would throw on it. The
    // streamed text on the next check is evaluated only on failure, so front() is never called on
    // an empty list.
    EXPECT_EQ(std::stod(c.price.empty() ? "0" : c.price), 5.0) << c.price;
    EXPECT_TRUE(c.boxes.empty()) << c.boxes.front();
    // The price 5.0000 is the row's own and 300 is the typed quantity. The frame also names
    // 600001, the order being changed.
    EXPECT_EQ(test_support::DrainMainQueue(),
              std::vector<std::string>{"\x01L,S,USAAPL,,SIM00001,5.0000,300,B,D,0,C,,LMT,ARCA,ANY,0.0000,,trader1, ,"
                                       "600001,@0.0000,,?19=USD\x03"});
    EXPECT_EQ(Newest("600001"), 'Y');
    SetCancelReplaceHooks({});
    g_LoginDataDone.store(0);
    g_SelectedAccount.Set("");
    g_UserName.Set("");
}

// An order known from a drop copy is changed as one sent in this session: one entered elsewhere
// starts from the copy's price as a day order, and the copy of an order the engine already
// follows keeps the terms a copy does not name (here its MIN time in force).
TEST_F(OpenOrdersTest, AnOrderOfADropCopyChangesByQuantityAlone) {
    g_SelectedAccount.Set("SIM00001");
    g_UserName.Set("trader1");
    g_OrderSnapshotStarted.store(1);
    engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'M'; });
    SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
    // Differs from a day order by its 30 minutes, which must survive the copy: the second expected
    // frame has M,30 where the first has D,0.
    COrderTicket minutes = Order("700002");
    minutes.SetTIFType('M');
    minutes.SetTIFPeriod(30);
    minutes.SetEntryPrice(12.5);
    // `before` prepares the engine ahead of the copy: nothing for an order it has never seen, Work
    // for one it already follows. `shownTif` is what the dialog has to show and `frame` the exact
    // bytes sent.
    const struct {
        const char* what;
        const char* id;
        const char* copy;
        std::function<void()> before;
        const char* shownTif;
        const char* frame;
    } cases[] = {
        {"an order entered elsewhere", "700001",
         "\x01" "d,SIM00001,U,700001,USAAPL,B,LMT,REF1,EX1,ER1,5.00,100,09:31:00,,ARCA,\x03", [] {}, "DAY",
         "\x01L,S,USAAPL,,SIM00001,5.0000,300,B,D,0,M,,LMT,ARCA,ANY,0.0000,,trader1, ,700001,@0.0000,,?19=USD\x03"},
        {"an order the engine follows", "700002",
         "\x01" "d,SIM00001,U,700002,USMSFT,B,LMT,REF2,EX2,ER2,12.50,100,09:32:00,,ARCA,\x03",
         [&] { Work(minutes); }, "MIN",
         "\x01L,S,USMSFT,,SIM00001,12.5000,300,B,M,30,M,,LMT,ARCA,ANY,0.0000,,trader1, ,700002,@0.0000,,?19=USD\x03"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both cases use the same engine and queue, so anything still queued from the case before
        // is dropped first.
        test_support::DrainMainQueue();
        k.before();
        const std::string copy = k.copy;
        short length = static_cast<short>(copy.size());
        engine_->OnDropCopy(copy.data(), &length);
        // The pane is rebuilt from the engine, so the rows show what the copy has made of the
        // order.
        pane_->ClearOrders();
        ListAll();
        const std::vector<std::string> ids = Ids();
        // The first case's order is still in the engine during the second, so the row is found by
        // ID and not assumed to be 0.
        const auto at = std::find(ids.begin(), ids.end(), k.id);
        ASSERT_NE(at, ids.end());

        const Change c = ChangeSelectedQuantity(static_cast<int>(at - ids.begin()), "300");
        EXPECT_EQ(c.quantity, "100");
        EXPECT_EQ(c.tif, k.shownTif);
        EXPECT_TRUE(c.boxes.empty()) << c.boxes.front();
        EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{k.frame});
        EXPECT_EQ(Newest(k.id), 'Y');
    }
    SetCancelReplaceHooks({});
    g_OrderSnapshotStarted.store(0);
    g_SelectedAccount.Set("");
    g_UserName.Set("");
}

}  // namespace

namespace {

// The pane's Cancel All and Cancel Selected buttons and the order change dialog of a double
// click against every refusal of the order gate: the box says why, nothing is queued, the order
// keeps its version, and nothing goes once the connection and the log-in data are back.
TEST_F(OpenOrdersTest, CancelsAndTheChangeDialogAreRefusedByEveryGateConditionAndNothingGoesLater) {
    Work(Order("7001"));
    ListAll();
    SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
    int dialogs = 0;
    responder_.reset();
    // Any modal request that is not a message box counts as a dialog. Everything gets the default
    // result, so no run waits for a user.
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::MessageBox) asked_.push_back(r.text);
        else ++dialogs;
        return pf::ModalDefaultResult(r);
    });
    // Makes an action that clicks a button by message, as the user would. The ID is captured by
    // value because the action runs after this call has returned.
    auto click = [this](pf::UINT id) {
        return [this, id] {
            pane_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED),
                               pane_->GetDlgItem(id)->GetSafeHwnd().ToLParam());
        };
    };
    test_support::GateTable table;
    table.entries = {
        {"Cancel All", click(IDC_TMOO_CANCEL_ALL), nullptr},
        {"Cancel Selected", click(IDC_TMOO_CANCEL_SELECTED), nullptr},
        {"double click (order change)",
         [this] {
             pf::NMHDR hdr{};
             hdr.hwndFrom = pane_->List().GetSafeHwnd();
             hdr.idFrom = IDC_TMOO_LIST;
             hdr.code = pf::NM_DBLCLK;
             pane_->SendMessage(pf::WM_NOTIFY, IDC_TMOO_LIST, reinterpret_cast<pf::LPARAM>(&hdr));
         },
         nullptr},
    };
    // The buttons are enabled again each time, since a refusal may have left them disabled and the
    // next click has to reach the command.
    table.arrange = [this, &dialogs] {
        pane_->EnableCancelButtons(true);
        pane_->List().SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        test_support::TakeQueuedOrders();
        asked_.clear();
        dialogs = 0;
    };
    // Joins all boxes of the run, so a text is found whichever box carried it, and an empty result
    // means nothing was said.
    table.said = [this] {
        std::string said;
        for (const std::string& b : asked_) said += b + "|";
        return said;
    };
    // The change says a full queue in its own words.
    table.texts = [](const test_support::GateRefusal& r, const test_support::GateEntry& e) {
        // Picks out the double click by the word in its entry name above; renaming that entry
        // would change which text is expected for a full queue.
        const bool change = e.name.find("change") != std::string::npos;
        return std::vector<std::string>{change && r.reason == OrderGateReason::QueueFull
                                            ? pf::LoadString(IDS_REPLACE_NOT_QUEUED)
                                            : OrderGateText(r.reason)};
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.keeps = [this, &dialogs](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, &dialogs] {
            EXPECT_EQ(dialogs, 0) << "the gate answers before the dialog opens";
            // A cancel or a change would add a version to the order, so a count of 1 shows that
            // neither got that far.
            EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("7001")->Count(), 1);
        };
    };
    test_support::RunGateTable(table);
    SetCancelReplaceHooks({});
}

}  // namespace
