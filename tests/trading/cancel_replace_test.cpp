// Cancel-replace of a working order: route and condition rules, the dialog's values, the new
// version, the request queued for the main server and the activity row of the trade managers.
#include "trading/CancelReplace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/SendQueue.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "tests/support/SendQueueDrain.h"

namespace {

// Registers itself under the TradeManager kind, so activity rows sent to windows of that kind end
// up in received. The fixture builds a new one for each test.
class TradeManagerProbe : public CFormViewUpdateWnd {
public:
    TradeManagerProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { RegisterInKind(WindowKind::TradeManager); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        // The text is copied by its given length and not as a terminated string, so the control
        // bytes and the exact end of the row can be compared.
        received.emplace_back(message, static_cast<size_t>(*length));
    }
    std::vector<std::string> received;
};

using test_support::DrainMainQueue;

// Takes the place of the modal dialog. shown keeps the values as the code offered them, edit then
// plays the user's changes, and result is what the dialog returns: the tests use 1 for a commit
// and 2 for a close without one.
class FakeChangeDialog : public IOrderChangeDialog {
public:
    COrderChangeValues& Values() override { return values; }
    int RunModal(pf::HWND) override {
        ++runs;
        // The copy must come before edit runs; otherwise shown would hold the user's input and not
        // what was first displayed.
        shown = values;
        if (edit) edit(values);
        return result;
    }
    COrderChangeValues values, shown;
    std::function<void(COrderChangeValues&)> edit;
    int result = 1;
    int runs = 0;
};

// A working buy order that the expected numbers are derived from: 500 ordered, 300 open, limit
// 25.5, stop 24.0. The qualifier is not set here, so a test that depends on it sets it.
COrderTicket Working(const char* route, const char* condition, const char* openClose = "") {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetStatus('M');
    t.SetSymbol("USMSFT");
    t.SetOrderId("T100");
    t.SetSide('B');
    t.SetTIFType('D');
    t.SetTIFPeriod(0);
    t.SetTradeType('C');
    t.SetTradeCondition(condition);
    t.SetOpenCloseCode(openClose);
    t.SetRoute(route);
    t.SetPrice(25.5);
    t.SetEntryPrice(25.5);
    t.SetStopPrice(24.0);
    t.SetQuantity(500);
    t.SetUnfilledQty(300);   // 200 filled
    t.SetUserName("trader1");
    t.SetAccount("ACC1");
    return t;
}

class CancelReplaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    void SetUp() override {
        // The registry is emptied before the probe is made, because the probe registers in its
        // constructor and a later reset would drop it again.
        GetWindowRegistry(WindowKind::TradeManager).Reset();
        probe = std::make_unique<TradeManagerProbe>();
        // The send queue is global, so frames left by an earlier test would spoil the frame
        // counts.
        DrainMainQueue();
        g_SelectedAccount.Set("ACC1");
        // Unlocked, connected and with the log-in data done: the state in which the tests expect a
        // request to leave. Single tests change one condition from here.
        g_ServerLock.store(0);
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        // Both hooks read the fixture when they are called, so a test can switch confirm on or off
        // between two replaces.
        SetCancelReplaceHooks({[this] { return &orders; }, [this] { return confirm; }});
        // Every message box is answered at once with answer and its text is kept, so nothing
        // blocks and the number of boxes shows whether the user was told.
        responder = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            boxes.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override {
        // The hooks point into this fixture, so they are removed before it is destroyed.
        SetCancelReplaceHooks({});
        g_MainConnected.store(0);
        g_LoginDataDone.store(0);
        probe.reset();
        DrainMainQueue();
    }
    // Lists the ticket and then replaces it by its id. A test that replaces the same order again
    // calls CancelReplaceOrder directly, so that the order is not added twice.
    CancelReplaceResult Run(const COrderTicket& t) {
        orders.AddFront(t, t.GetOrderId());
        return CancelReplaceOrder(pf::HWND{}, dialog, t.GetOrderId());
    }
    // Returns a copy of the latest version. T100 must be listed, since the entry is dereferenced
    // without a check.
    COrderTicket Newest() { return *orders.FindEntry("T100")->GetNewest(); }

    pf::MessageLoop loop;
    COrderList orders;
    FakeChangeDialog dialog;
    bool confirm = false;
    pf::INT_PTR answer = pf::IDYES;
    std::vector<std::string> boxes;
    std::unique_ptr<TradeManagerProbe> probe;
    std::unique_ptr<pf::ScopedModalResponder> responder;
};

TEST_F(CancelReplaceTest, RouteAndConditionRules) {
    // The rows come in contrasts: CME refuses MKT but takes LMT, and the open/close code ST turns
    // LMT into a refused stop on ARCA while ENXT accepts it. An allowed order leaves the refusal
    // text empty.
    const struct {
        const char* route;
        const char* condition;
        const char* openClose;
        CancelReplaceResult result;
        const char* refusal;
    } cases[] = {
        {"CBOT", "MKT", "", CancelReplaceResult::RouteRefused, "Route CBOT does not support Cancel Replace Function."},
        {"CME", "MKT", "", CancelReplaceResult::RouteRefused, "Route CME does not support Cancel Replace Function."},
        {"CME", "LMT", "", CancelReplaceResult::Sent, ""},
        {"NYSE", "LMT", "", CancelReplaceResult::RouteRefused, "Route NYSE does not support Cancel Replace Function."},
        {"ARCA", "LMT", "ST", CancelReplaceResult::ConditionRefused, "STOP トレードコンディションはキャンセル置換をサポートしていません"},
        {"BAMM", "TSS", "", CancelReplaceResult::ConditionRefused, "TSS トレードコンディションはキャンセル置換をサポートしていません"},
        {"BAMM", "PNP", "", CancelReplaceResult::Sent, ""},
        {"ENXT", "LMT", "ST", CancelReplaceResult::Sent, ""},
        {"XTRA", "LOS", "", CancelReplaceResult::Sent, ""},
    };
    for (const auto& c : cases) {
        std::string refusal;
        EXPECT_EQ(CheckCancelReplaceAllowed(Working(c.route, c.condition, c.openClose), &refusal), c.result)
            << c.route << " " << c.condition;
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST_F(CancelReplaceTest, DialogValuesFromTheTicket) {
    COrderChangeValues v;
    // LOS is offered as STOP LOSS with 25.5 as both price and stop; the ticket's own stop price of
    // 24.0 is not used. The filled count is 500 - 300 = 200.
    COrderTicket t = Working("ENXT", "LOS");
    t.SetQualifier("");
    FillOrderChangeValues(t, v);
    EXPECT_EQ(v.condition, "STOP LOSS");
    EXPECT_EQ(v.price, 25.5);
    EXPECT_EQ(v.stop, 25.5);
    EXPECT_EQ(v.qualifier, "ANY");
    EXPECT_EQ(v.filled, 200);
    EXPECT_EQ(v.openQuantity, "300");
    EXPECT_EQ(v.tif, "DAY");

    // For a stop limit the two prices change places: the ticket's stop price 24.0 is shown as the
    // limit and its price 25.5 as the stop.
    FillOrderChangeValues(Working("ENXT", "LMT", "ST"), v);
    EXPECT_EQ(v.condition, "STOP LMT");
    EXPECT_EQ(v.price, 24.0);
    EXPECT_EQ(v.stop, 25.5);
    EXPECT_EQ(v.stopOriginal, 25.5);

    t = Working("ARCA", "LMT");
    // A negative period must not reach the dialog, so -4 is shown as 0 minutes.
    t.SetTIFPeriod(-4);
    FillOrderChangeValues(t, v);
    EXPECT_EQ(v.condition, "LMT");
    // v still held a stop of 25.5 from the fill before, so 0 proves that a plain limit order
    // clears it.
    EXPECT_EQ(v.stop, 0);
    EXPECT_EQ(v.minutes, 0);
}

TEST_F(CancelReplaceTest, CommittedReplaceRecordsTheVersionTellsTradeManagersAndSends) {
    dialog.edit = [](COrderChangeValues& v) {
        v.quantity = 400;
        v.price = 26.25;
        v.tif = "MIN";
        v.minutes = 30;
    };
    COrderTicket t = Working("ARCA", "LMT");
    t.SetQualifier("");
    ASSERT_EQ(Run(t), CancelReplaceResult::Sent);
    EXPECT_EQ(dialog.shown.qualifier, "ANY");

    const COrderTicket n = Newest();
    // Status 'Y' together with the pending flag marks a version that waits for the server's
    // answer.
    EXPECT_EQ(n.GetStatus(), 'Y');
    EXPECT_EQ(n.GetReplacePending(), 1);
    EXPECT_EQ(n.GetQuantity(), 400);
    // The filled part carries over: 400 wanted less 200 already filled leaves 200 open.
    EXPECT_EQ(n.GetUnfilledQty(), 200);
    EXPECT_EQ(n.GetPreviousQuantity(), 500);
    EXPECT_EQ(n.GetPrice(), 26.25);
    EXPECT_EQ(n.GetEntryPrice(), 26.25);   // what the next change and the ladder read
    EXPECT_STREQ(n.GetQualifier(), "ANY");
    EXPECT_EQ(n.GetTIFType(), 'M');
    EXPECT_EQ(n.GetTIFPeriod(), 30);
    EXPECT_EQ(n.GetPreviousTIFType(), 'D');
    EXPECT_STREQ(n.GetPreviousCondition(), "LMT");
    // The original stays below the new version, which is added and does not overwrite it.
    EXPECT_EQ(orders.FindEntry("T100")->Count(), 2);

    const auto sent = DrainMainQueue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 4), std::string("\x01L,S", 4));
    // The search starts at 1 to skip the SOH that opens the frame.
    EXPECT_EQ(sent[0].find('\x01', 1), std::string::npos);   // the order's own SOH is not repeated
    EXPECT_EQ(sent[0].back(), '\x03');

    ASSERT_EQ(probe->received.size(), 1u);
    const std::string& row = probe->received[0];
    EXPECT_EQ(row.substr(0, 3), std::string("\x01\x04Y", 3));
    // The row carries the new quantity 400 followed by the filled and open parts, which are both
    // 200 here.
    EXPECT_NE(row.find(",400,200,200,USMSFT,26.2500,"), std::string::npos) << row;
    EXPECT_NE(row.find(",MIN,,T100,,LMT,,24.0000000,USD"), std::string::npos) << row;

    // A second replace before the server answered does nothing.
    dialog.runs = 0;
    // The pending check comes before the dialog, so the user is not asked for values that could
    // not be sent.
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::AlreadyPending);
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_TRUE(DrainMainQueue().empty());
}

TEST_F(CancelReplaceTest, IocKeepsThePeriodAndStopLossOnEnxtBecomesLos) {
    dialog.edit = [](COrderChangeValues& v) {
        v.tif = "IOC";
        // The 99 minutes are expected to be ignored: with IOC the version keeps the ticket's
        // period of 7.
        v.minutes = 99;
        v.stop = 23.5;
    };
    COrderTicket t = Working("ENXT", "LOS");
    t.SetTIFPeriod(7);
    ASSERT_EQ(Run(t), CancelReplaceResult::Sent);
    const COrderTicket n = Newest();
    EXPECT_EQ(n.GetTIFType(), 'I');
    EXPECT_EQ(n.GetTIFPeriod(), 7);
    // The dialog's STOP LOSS is turned back into LOS with the code ST, and the edited stop of 23.5
    // becomes both the price and the entry price.
    EXPECT_STREQ(n.GetTradeCondition(), "LOS");
    EXPECT_STREQ(n.GetOpenCloseCode(), "ST");
    EXPECT_EQ(n.GetPrice(), 23.5);
    EXPECT_EQ(n.GetEntryPrice(), 23.5);
}

TEST_F(CancelReplaceTest, RefusalsLeaveTheOrderAsItWas) {
    // Server lock.
    g_ServerLock.store(1);
    // Run lists the order before the lock refuses the replace, so T100 is there for all the calls
    // below.
    EXPECT_EQ(Run(Working("ARCA", "LMT")), CancelReplaceResult::ServerLocked);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "サーバーロック");
    g_ServerLock.store(0);

    // Unknown order: silent.
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "NOPE"), CancelReplaceResult::NotFound);
    EXPECT_EQ(boxes.size(), 1u);

    // Dialog closed, confirmation declined, a price at 0, a quantity below the filled one.
    dialog.result = 2;
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::DialogCancelled);
    dialog.result = 1;
    confirm = true;
    answer = pf::IDNO;
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::Declined);
    // rfind with position 0 tests only the start of the text, so the box must begin with this
    // heading.
    EXPECT_EQ(boxes.back().rfind("オーダーを送信します, オーダーは:\r\n\r\n", 0), 0u);
    EXPECT_NE(boxes.back().find("\r\n\r\nオーダー送信の最終確認です."), std::string::npos);
    confirm = false;
    dialog.edit = [](COrderChangeValues& v) { v.price = 0; };
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::OrderRefused);
    // 150 is less than the 200 already filled, so no open quantity could be left.
    dialog.edit = [](COrderChangeValues& v) { v.quantity = 150; };
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::OrderRefused);
    // The fields of a request are separated by commas, so a comma inside the qualifier would shift
    // the fields after it.
    dialog.edit = [](COrderChangeValues& v) { v.qualifier = "A,Y"; };
    EXPECT_EQ(CancelReplaceOrder(pf::HWND{}, dialog, "T100"), CancelReplaceResult::OrderRefused);

    // One version, status 'M', an empty queue and no row: no refusal above left a trace.
    EXPECT_EQ(orders.FindEntry("T100")->Count(), 1);
    EXPECT_EQ(Newest().GetStatus(), 'M');
    EXPECT_TRUE(DrainMainQueue().empty());
    EXPECT_TRUE(probe->received.empty());
}

}  // namespace

// The server may answer before the sending thread runs again: the new version is recorded
// before the request can leave, so the answer builds on it. Here the queue's lock is held by
// the "server" while the request waits to go in; it answers once it sees the new version.
TEST_F(CancelReplaceTest, TheNewVersionIsInPlaceBeforeTheRequestLeaves) {
    dialog.edit = [](COrderChangeValues& v) { v.quantity = 600; };
    std::atomic<bool> holding{false}, answered{false};
    std::thread server([&] {
        // The guard lasts until the thread function returns, so the request can enter the queue
        // only after the answer is recorded or the time is up.
        pf::CsGuard g(g_MainSendQueue.Lock());
        holding = true;
        // Waits (bounded) for the 'Y' version while the request cannot be queued.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // The thread may look before Run has listed the order, so both the entry and its
            // newest version can still be null.
            const auto v = orders.FindEntry("T100");
            const CTicketPtr newest = v ? v->GetNewest() : nullptr;
            if (newest && newest->GetStatus() == 'Y') {
                COrderTicket done = *newest;   // the server's 'f,M', as the engine applies it
                done.SetStatus('a');
                done.SetReplacePending(0);
                // The answer goes on top of the 'Y' version and is copied from it, which is how
                // the quantity of 600 reaches the final state.
                v->AddFront(done);
                answered = true;
                return;
            }
            std::this_thread::yield();
        }
    });
    while (!holding) std::this_thread::yield();
    EXPECT_EQ(Run(Working("ARCA", "LMT")), CancelReplaceResult::Sent);
    server.join();
    ASSERT_TRUE(answered) << "the new version was not recorded before the request was queued";
    const COrderTicket n = Newest();
    // The answer is still the newest version, so nothing was written over it after the request was
    // queued.
    EXPECT_EQ(n.GetStatus(), 'a');
    EXPECT_EQ(n.GetQuantity(), 600);
    EXPECT_EQ(DrainMainQueue().size(), 1u);
}

// A request the queue cannot take leaves the order as it was.
TEST_F(CancelReplaceTest, ARequestTheQueueDoesNotTakeTakesItsVersionBack) {
    dialog.edit = [](COrderChangeValues& v) { v.quantity = 600; };
    // Very short frames are queued until one is refused, which leaves no room for the longer
    // replace request.
    while (SendFrameToServer("\x01@\x03", kTargetMain)) {
    }
    EXPECT_EQ(Run(Working("ARCA", "LMT")), CancelReplaceResult::Dropped);
    // The 'Y' version is gone again, and the trade managers hear nothing, because no replace is
    // under way.
    EXPECT_EQ(orders.FindEntry("T100")->Count(), 1);
    EXPECT_EQ(Newest().GetStatus(), 'M');
    EXPECT_TRUE(probe->received.empty());
    // The user is told once that the request did not go.
    ASSERT_EQ(boxes.size(), 1u);
    DrainMainQueue();
}

// Every order request that leaves writes one "TradeLog.txt" line, the change as well as the
// order and the cancel; one that does not leave writes none.
TEST_F(CancelReplaceTest, EveryRequestThatLeavesIsLoggedOnce) {
    // The process id in the name keeps test runs going on at the same time from sharing a log
    // file.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("kv_cr_log_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(g_TradeLog.Open(log.string(), pf::LogStream::Mode::Truncate));
    auto lines = [&log] {
        std::ifstream in(log, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    COrderTicket order = Working("ARCA", "LMT");
    order.SetStatus('S');
    ASSERT_TRUE(PostOrder(order).Sent());
    dialog.edit = [](COrderChangeValues& v) { v.price = 26.25; };
    ASSERT_EQ(Run(Working("ARCA", "LMT")), CancelReplaceResult::Sent);
    COrderTicket cancel = Working("ARCA", "LMT");
    cancel.SetStatus('A');
    ASSERT_TRUE(PostOrder(cancel).Sent());
    EXPECT_EQ(DrainMainQueue().size(), 3u);
    // Refused: the server lock; and not taken: a full queue.
    orders.Remove("T100");
    g_ServerLock.store(1);
    EXPECT_EQ(Run(Working("ARCA", "LMT")), CancelReplaceResult::ServerLocked);
    g_ServerLock.store(0);
    // The log is closed before it is read, so that all its lines are in the file.
    g_TradeLog.Close();

    const std::vector<std::string> written = lines();
    // Four attempts, three lines: the locked one wrote nothing.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].rfind(pf::LoadString(IDS_STATUS_SENT) + " BUY LMT,Qty:500,", 0), 0u) << written[0];
    // Only the price was edited, so the line still shows the quantity of 500, with 26.25 written
    // to seven decimals.
    EXPECT_EQ(written[1].rfind(pf::LoadString(IDS_STATUS_REPLACE_SENT) + " BUY LMT,Qty:500,", 0), 0u) << written[1];
    EXPECT_NE(written[1].find(",Price:26.2500000,"), std::string::npos) << written[1];
    EXPECT_NE(written[1].find(",ID:T100,"), std::string::npos) << written[1];
    EXPECT_EQ(written[2].rfind(pf::LoadString(IDS_STATUS_CANCEL_SENT) + " BUY LMT,", 0), 0u) << written[2];
    std::filesystem::remove(log);
}

TEST(CancelReplaceVersion, KeepsBothPricesTheOrderHadForARefusalToRestore) {
    COrderTicket t;
    t.SetPrice(10.25);
    t.SetStopPrice(9.5);
    COrderChangeValues v;
    v.condition = "LMT";
    v.price = 10.5;
    const COrderTicket n = MakeReplacedVersion(t, v);
    // The previous values come from the ticket, 10.25 and 9.5, and not from the 10.5 typed in the
    // dialog.
    EXPECT_DOUBLE_EQ(n.GetPreviousPrice(), 10.25);
    EXPECT_DOUBLE_EQ(n.GetPreviousStopPrice(), 9.5);
}
