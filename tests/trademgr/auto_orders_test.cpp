// The trade manager's automatic orders pane: the rows of a rebuild (reserve remainders, trigger
// orders, alerts that carry an order), the row operations of the drain (a 1,000-share reserve
// shown 100 at a time), the add message, the widths and order kept in the document, and the two
// cancels: their bytes and "TradeLog.txt" lines, an alert's delete at the server and its row
// gone from every trade manager, the unsubscribes, cancel all keeping the alerts without an
// order, the server lock, and every refusal of the order gate against both buttons on every
// kind of row.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMngAutoOpenOrder.h"
#include "trading/AlertRecords.h"
#include "trading/OrderList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using Row = std::vector<std::string>;   // columns 1 to 12

// Stands for an open alert setup window: what the engine tells that kind of window.
class SetupWindowProbe : public CFormViewUpdateWnd {
public:
    SetupWindowProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { RegisterInKind(WindowKind::AlertSetupView); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        received.emplace_back(message, static_cast<size_t>(*length));
    }
    std::vector<std::string> received;
};

class AutoOrdersTest : public test_support::DataWindowTest {
protected:
    AutoOrdersTest() : DataWindowTest(31881, "AutoOrdersTest") {}
    void RegisterKinds() override { RegisterTradeMgrKinds(); }
    void SetUp() override {
        DataWindowTest::SetUp();
        CTradeManager::ForgetClosedNames();
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        // The subscriptions ask the engine which symbols its alerts and trigger orders use.
        engine_->Register();
        engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'M'; });
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        ASSERT_TRUE(g_TradeLog.Open((dir_ / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
        ASSERT_EQ(OpenWindowWithinLimit(WindowKind::TradeManager), 1);
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeManager);
        {
            pf::CsGuard g(reg.Lock());
            view_ = dynamic_cast<CTradeManager*>(reg.WindowAtLocked(0));
        }
        ASSERT_NE(view_, nullptr);
        pane_ = dynamic_cast<CTradeMngAutoOpenOrder*>(view_->GetParentSplitter()->GetPane(3, 0));
        ASSERT_NE(pane_, nullptr);
        ASSERT_TRUE(pane_->IsInitialised());
        test_support::DrainMainQueue();
    }
    void TearDown() override {
        responder_.reset();
        DataWindowTest::TearDown();
        g_TradeLog.Close();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_MainConnected.store(0);
        g_LoginDataDone.store(0);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("");
        CTradeManager::ForgetClosedNames();
    }

    static COrderTicket Ticket(const std::string& id, const std::string& symbol, int quantity, int display) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSide('B');
        t.SetTradeType('C');
        t.SetStatus('P');
        t.SetSymbol(symbol);
        t.SetTradeCondition("LMT");
        t.SetPrice(12.5);
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetLastFill(display);
        t.SetRoute("ARCA");
        t.SetQualifier("ANY");
        t.SetTIFType('D');
        t.SetOrderId(id);
        t.SetSendTime("01-05-2026 09:30:00");
        t.SetStatusTime("01-05-2026 09:30:00");
        return t;
    }
    // A reserve of `total` shown `display` at a time: the engine keeps the hidden rest and the
    // display size, and the first slice is working under the same ID.
    void Reserve(const std::string& id, const std::string& symbol, int total, int display) {
        ASSERT_TRUE(engine_->GetReserveOrders()->AddFront(Ticket(id, symbol, total - display, display), id));
        ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(Ticket(id, symbol, display, 0), id));
    }
    void Trigger(const std::string& id, const std::string& symbol) {
        COrderTicket t = Ticket(id, symbol, 300, 0);
        t.SetSide('S');
        t.SetTradeCondition("TSS");
        t.SetTradeType('M');
        t.SetTIFType('G');
        ASSERT_TRUE(engine_->GetTriggerOrders()->AddFront(t, id));
    }
    static CPriceAlert Alert(const std::string& name, const std::string& symbol, char autoOrder, const std::string& ref,
                             char tif = 'D') {
        CPriceAlert a;
        a.SetName(name);
        a.SetSymbol(symbol);
        a.SetAutoOrderFlag(autoOrder);
        a.SetQuantity(200);
        a.SetRoute("INET");
        a.SetOrderType("MKT");
        a.SetTif(tif);
        a.SetSide('S');
        a.SetQualifier("ANY");
        a.SetRefId(ref);
        return a;
    }

    Row RowAt(int i) {
        Row r;
        for (int c = 1; c < CTradeMngAutoOpenOrder::kColumnCount; ++c) r.push_back(pane_->RowText(i, c));
        return r;
    }
    std::vector<Row> Rows() {
        std::vector<Row> out;
        for (int i = 0; i < pane_->RowCount(); ++i) out.push_back(RowAt(i));
        return out;
    }
    std::vector<std::string> Ids() {
        std::vector<std::string> out;
        for (int i = 0; i < pane_->RowCount(); ++i) out.push_back(pane_->RowText(i, 12));
        return out;
    }
    std::string Log() {
        std::ifstream f(dir_ / "TradeLog.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Select(const std::string& id) {
        for (int i = 0; i < pane_->RowCount(); ++i)
            if (pane_->RowText(i, 12) == id) {
                pane_->GetList().SetItemState(-1, 0, pf::LVIS_SELECTED);
                return pane_->GetList().SetItemState(i, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
            }
        return false;
    }
    // The button itself, as the user clicks it.
    void Click(pf::UINT id) {
        pane_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED), pane_->GetDlgItem(id)->GetSafeHwnd().ToLParam());
    }
    void CollectBoxes() {
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) asked_.push_back(r.text);
            return pf::ModalDefaultResult(r);
        });
    }
    static std::string CancelFrame(const std::string& id) { return "\x01" "C," + id + ",,,,\x03"; }
    static std::string Unsubscribe(const std::string& symbol) { return "\x01" "D,1,1," + symbol + "\x03"; }
    static std::string Delete(const std::string& name) { return "\x01W,d,s,ACC1," + name + "\x03"; }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    std::unique_ptr<CTradeEngine> engine_;
    CTradeManager* view_ = nullptr;
    CTradeMngAutoOpenOrder* pane_ = nullptr;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> asked_;
};

// ---------------------------------------------------------------- rows

TEST_F(AutoOrdersTest, RebuildListsReservesThenTriggersThenOnlyTheAlertsThatCarryAnOrder) {
    Reserve("R1", "USMSFT", 1000, 100);
    Reserve("R2", "USIBM", 500, 50);
    Trigger("T1", "USAAPL");
    engine_->AddPriceAlert(Alert("watch only", "USAAPL", 'F', ""));
    engine_->AddPriceAlert(Alert("with order", "USTSLA", 'T', "4711", 'S'));
    COrderList& reserves = *engine_->GetReserveOrders();
    reserves.AddFront(Ticket("R3", "USX", 10, 10), "R3");
    reserves.Remove("R3");   // gone entries give no row
    pane_->FillAutoOrderList();

    const std::vector<Row> expected = {
        // oldest reserve first; the hidden rest and the display size
        {"RESERVE", "BUY LMT", "900", "100", "USMSFT", "12.5000", "ARCA", "LMT", "CASH", "DAY", "ANY", "R1"},
        {"RESERVE", "BUY LMT", "450", "50", "USIBM", "12.5000", "ARCA", "LMT", "CASH", "DAY", "ANY", "R2"},
        {"TRAIL", "SELL TRAIL", "300", "300", "USAAPL", "12.5000", "ARCA", "TSS", "MARGIN", "GTC", "ANY", "T1"},
        // the account's type, no price, 'S' as "SEC"
        {"ALERT", "SELL", "200", "200", "USTSLA", "", "INET", "MKT", "MARGIN", "SEC", "ANY", "4711"},
    };
    EXPECT_EQ(Rows(), expected);
    // Every row is coloured alike: the hidden column is empty.
    for (int i = 0; i < pane_->RowCount(); ++i) EXPECT_EQ(pane_->RowText(i, 0), "") << i;

    // A second rebuild starts over.
    engine_->GetTriggerOrders()->Remove("T1");
    pane_->FillAutoOrderList();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"R1", "R2", "4711"}));
}

TEST_F(AutoOrdersTest, AThousandShareReserveShownOneHundredAtATimeLosesASliceAtEachFill) {
    Reserve("R1", "USMSFT", 1000, 100);
    pane_->FillAutoOrderList();
    ASSERT_EQ(RowAt(0)[2], "900");
    ASSERT_EQ(RowAt(0)[3], "100");
    // The server names the first slice, then each filled slice is followed by the next.
    pane_->SetAutoOrderTradeId("R1", "700001");
    EXPECT_EQ(Ids(), std::vector<std::string>{"700001"});
    std::string id = "700001";
    for (int hidden = 800; hidden >= 100; hidden -= 100) {
        const std::string next = "C" + std::to_string(hidden);
        pane_->ReduceReserveOrder(id, next);
        ASSERT_EQ(pane_->RowCount(), 1) << hidden;
        EXPECT_EQ(RowAt(0)[2], std::to_string(hidden));
        EXPECT_EQ(RowAt(0)[3], "100");
        EXPECT_EQ(RowAt(0)[11], next);
        id = next;
    }
    // The last slice posted: nothing stays hidden, the row goes.
    pane_->ReduceReserveOrder(id, "C0");
    EXPECT_EQ(pane_->RowCount(), 0);
}

TEST_F(AutoOrdersTest, RowOperationsFindTheirRowByTheExactTradeId) {
    Trigger("T1", "USAAPL");
    Trigger("T10", "USIBM");
    pane_->FillAutoOrderList();
    ASSERT_EQ(Ids(), (std::vector<std::string>{"T1", "T10"}));   // AddFront: T10 is the newer
    pane_->SetAutoOrderPrice("T10", "13.2500");
    EXPECT_EQ(pane_->RowText(1, 6), "13.2500");
    EXPECT_EQ(pane_->RowText(0, 6), "12.5000");
    // No row of these IDs: nothing changes (a prefix is another ID, case counts).
    for (const char* missing : {"T", "t1", "T100", ""}) {
        pane_->SetAutoOrderPrice(missing, "1.0000");
        pane_->SetAutoOrderTradeId(missing, "X");
        pane_->ReduceReserveOrder(missing, "X");
        pane_->RemoveAutoOrder(missing);
        EXPECT_EQ(Ids(), (std::vector<std::string>{"T1", "T10"})) << missing;
    }
    pane_->RemoveAutoOrder("T1");
    EXPECT_EQ(Ids(), std::vector<std::string>{"T10"});
}

TEST_F(AutoOrdersTest, AddMessageAppendsARowReadingLikeTheRebuild) {
    Trigger("T1", "USAAPL");
    pane_->FillAutoOrderList();
    CAutoOrderRow m;
    m.side = 'B';
    m.quantity = "200";
    m.quantity2 = "200";
    m.symbol = "USTSLA";
    m.triggerPrice = "250.5000";
    m.route = "INET";
    m.orderType = "LMT";
    m.accountKind = 'M';
    m.tif = 'S';
    m.qualifier = "ANY";
    m.referenceId = "4711";
    pane_->AddAutoOrder(WriteAutoOrderAdd(m));
    ASSERT_EQ(pane_->RowCount(), 2);
    EXPECT_EQ(RowAt(1), (Row{"ALERT", "BUY", "200", "200", "USTSLA", "250.5000", "INET", "LMT", "MARGIN", "SEC", "ANY",
                             "4711"}));

    // The letters of each field; an unknown letter leaves its cell empty.
    struct Case {
        std::string fields;
        Row row;
    };
    const std::vector<Case> cases = {
        {"R,S,900,100,USMSFT,1.0000,ARCA,LMT,C,D,ANY,R9",
         {"RESERVE", "SELL", "900", "100", "USMSFT", "1.0000", "ARCA", "LMT", "CASH", "DAY", "ANY", "R9"}},
        {"T,B,5,5,USIBM,2,NYSE,TSS,S,G,,T9", {"TRAIL", "BUY", "5", "5", "USIBM", "2", "NYSE", "TSS", "SHORT", "GTC", "", "T9"}},
        {"X,Q,1,1,USA,,,,Z,Q,,Z9", {"", "", "1", "1", "USA", "", "", "", "", "", "", "Z9"}},
        {"A,B,1,1,USA,,,,C,I,," + std::string(60, 'x'),
         {"ALERT", "BUY", "1", "1", "USA", "", "", "", "CASH", "IOC", "", std::string(50, 'x')}},
    };
    for (const Case& c : cases) {
        pane_->ClearRows();
        pane_->AddAutoOrder("\x01\x1C," + c.fields + "\x03");
        ASSERT_EQ(pane_->RowCount(), 1) << c.fields;
        EXPECT_EQ(RowAt(0), c.row) << c.fields;
    }
    // Other layouts add nothing.
    pane_->ClearRows();
    for (const std::string& bad : {std::string("\x01\x16,4711,\x03"), std::string("\x01\x1C" "A,B,1\x03"),
                                   std::string("\x01\x1C,A,B,1,1,USA\x03"), std::string()})
        pane_->AddAutoOrder(bad);
    EXPECT_EQ(pane_->RowCount(), 0);
}

// After a new log-in the reset's rebuild and the server's relisted alerts reach the pane in one
// queue; the rebuild may already read an alert whose add comes after it.
TEST_F(AutoOrdersTest, AfterANewLogInThePaneShowsWhatTheEngineHoldsEachOnce) {
    Reserve("700001", "USMSFT", 1000, 100);
    Trigger("T1", "USAAPL");
    engine_->AddPriceAlert(Alert("AAPL exit", "USAAPL", 'T', "4711"));
    pane_->FillAutoOrderList();
    ASSERT_EQ(Ids(), (std::vector<std::string>{"700001", "T1", "4711"}));

    // The reset keeps the client's orders and drops the alerts; the server lists its alert again
    // under a new reference, before the pane has taken the rebuild.
    engine_->ClearPriceAlerts();
    DeliverToWindows(WindowKind::TradeManager, WriteSignal(kWmReserveOrders));
    engine_->AddPriceAlert(Alert("AAPL exit", "USAAPL", 'T', "4712"));
    CAutoOrderRow relisted;
    relisted.side = 'S';
    relisted.quantity = relisted.quantity2 = "200";
    relisted.symbol = "USAAPL";
    relisted.route = "INET";
    relisted.orderType = "MKT";
    relisted.accountKind = 'M';
    relisted.tif = 'D';
    relisted.qualifier = "ANY";
    relisted.referenceId = "4712";
    DeliverToWindows(WindowKind::TradeManager, WriteAutoOrderAdd(relisted));
    view_->DrainTradeMessages();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"700001", "T1", "4712"}));

    // An account switch empties the engine: the rebuild leaves no row behind.
    engine_->ResetReserveOrders();
    engine_->ResetTriggerOrders();
    engine_->ClearPriceAlerts();
    DeliverToWindows(WindowKind::TradeManager, WriteSignal(kWmReserveOrders));
    view_->DrainTradeMessages();
    EXPECT_EQ(pane_->RowCount(), 0);
}

TEST_F(AutoOrdersTest, WidthsAndOrderComeFromTheDocumentsValuesAndGoBackThere) {
    auto* doc = dynamic_cast<CTradeManagerDoc*>(pane_->GetDocument());
    ASSERT_NE(doc, nullptr);
    COrderListCtrl& list = pane_->GetList();
    // The defaults: column 6 (Price) takes the document's seventh value, not the sixth.
    const std::vector<int> widths = {0, 70, 56, 80, 80, 70, 90, 80, 105, 80, 40, 80, 120};
    for (int c = 0; c < 13; ++c) EXPECT_EQ(list.GetColumnWidth(c), widths[static_cast<size_t>(c)]) << c;

    const int held = doc->Settings().autoOrderWidths[6];
    list.SetColumnWidth(6, 111);
    list.SetColumnWidth(12, 222);
    pane_->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(doc->Settings().autoOrderWidths[7], 111);
    EXPECT_EQ(doc->Settings().autoOrderWidths[13], 222);
    EXPECT_EQ(doc->Settings().autoOrderWidths[6], held);

    std::vector<int> order = list.GetColumnOrderArray();
    std::swap(order[1], order[5]);
    ASSERT_TRUE(list.SetColumnOrderArray(order));
    pane_->SendMessage(WM_COLUMN_ORDER, 0, 0);
    EXPECT_EQ(doc->Settings().orders[kTmOrderAutoOrder][1], 5);
    EXPECT_EQ(doc->Settings().orders[kTmOrderAutoOrder][5], 1);
}

// ---------------------------------------------------------------- cancels

TEST_F(AutoOrdersTest, CancelSelectedOfEachKind) {
    Reserve("R1", "USMSFT", 1000, 100);
    Trigger("T1", "USAAPL");
    Trigger("T2", "USIBM");
    engine_->AddPriceAlert(Alert("aapl watch", "USAAPL", 'F', ""));
    engine_->AddPriceAlert(Alert("tsla order", "USTSLA", 'T', "4711"));
    pane_->FillAutoOrderList();
    // The trigger list's head is its newest entry: the walk from the back lists T1 first.
    ASSERT_EQ(Ids(), (std::vector<std::string>{"R1", "T1", "T2", "4711"}));

    // RESERVE: no further slice, and the working slice is cancelled through the logged road.
    ASSERT_TRUE(Select("R1"));
    pane_->OnCancelSelected();
    EXPECT_EQ(engine_->GetReserveOrders()->FindEntry("R1"), nullptr);
    auto versions = engine_->GetWorkingOrders()->FindEntry("R1");
    ASSERT_NE(versions, nullptr);
    ASSERT_EQ(versions->Count(), 2);
    EXPECT_EQ(versions->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(versions->GetOldest()->GetStatus(), 'P');   // the stored version is left as it was
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{CancelFrame("R1")});
    EXPECT_NE(Log().find("キャンセル送信 BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT"), std::string::npos) << Log();
    EXPECT_NE(Log().find("ID:R1,"), std::string::npos) << Log();

    // TRAIL whose symbol a price alert still watches: removed, but the quotes stay.
    ASSERT_TRUE(Select("T1"));
    pane_->OnCancelSelected();
    EXPECT_EQ(engine_->GetTriggerOrders()->FindEntry("T1"), nullptr);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{});

    // TRAIL of a symbol nobody else uses: the quotes go.
    ASSERT_TRUE(Select("T2"));
    pane_->OnCancelSelected();
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{Unsubscribe("USIBM")});

    // ALERT: the alert goes, at the server too (or the next log-in lists it again), and the
    // alert setup window is told to drop its row; the other alert stays.
    SetupWindowProbe setup;
    ASSERT_TRUE(Select("4711"));
    Click(IDC_TM_AUTO_CANCEL_SELECTED);
    ASSERT_EQ(engine_->PriceAlertCount(), 1);
    EXPECT_STREQ(engine_->GetPriceAlerts()[0].GetName(), "aapl watch");
    EXPECT_EQ(test_support::DrainMainQueue(), (std::vector<std::string>{Delete("tsla order"), Unsubscribe("USTSLA")}));
    EXPECT_EQ(setup.received, std::vector<std::string>{Delete("tsla order")});
    EXPECT_EQ(pane_->RowCount(), 0);

    // Nothing selected: nothing happens.
    Trigger("T3", "USNFLX");
    pane_->FillAutoOrderList();
    pane_->GetList().SetItemState(-1, 0, pf::LVIS_SELECTED);
    pane_->OnCancelSelected();
    EXPECT_EQ(Ids(), std::vector<std::string>{"T3"});
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{});
}

TEST_F(AutoOrdersTest, CancelAllRemovesTheAutomaticOrdersAndKeepsAlertsWithoutAnOrder) {
    Reserve("R1", "USMSFT", 1000, 100);
    Trigger("T1", "USAAPL");
    Trigger("T2", "USIBM");
    engine_->AddPriceAlert(Alert("aapl watch", "USAAPL", 'F', ""));
    engine_->AddPriceAlert(Alert("tsla order", "USTSLA", 'T', "4711"));
    engine_->AddPriceAlert(Alert("nflx watch", "USNFLX", 'F', ""));
    pane_->FillAutoOrderList();
    ASSERT_EQ(pane_->RowCount(), 4);

    Click(IDC_TM_AUTO_CANCEL_ALL);
    EXPECT_EQ(pane_->RowCount(), 0);
    EXPECT_EQ(engine_->GetReserveOrders()->Count(), 0);
    EXPECT_EQ(engine_->GetTriggerOrders()->Count(), 0);
    std::vector<std::string> kept;
    for (const CPriceAlert& a : engine_->GetPriceAlerts()) kept.push_back(a.GetName());
    EXPECT_EQ(kept, (std::vector<std::string>{"aapl watch", "nflx watch"}));

    // The unsubscribes of the symbols nobody watches any more (not AAPL, which an alert
    // watches), then the cancel of the reserve's working slice.
    const std::vector<std::string> sent = test_support::DrainMainQueue();
    EXPECT_TRUE(Has(sent, Unsubscribe("USIBM")));
    EXPECT_TRUE(Has(sent, Unsubscribe("USTSLA")));
    EXPECT_FALSE(Has(sent, Unsubscribe("USAAPL")));
    EXPECT_FALSE(Has(sent, Unsubscribe("USNFLX")));
    EXPECT_TRUE(Has(sent, CancelFrame("R1")));
    // The alert with an order is deleted at the server; the watching ones stay there.
    EXPECT_TRUE(Has(sent, Delete("tsla order")));
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("R1")->GetNewest()->GetStatus(), 'A');
    EXPECT_NE(Log().find("ID:R1,"), std::string::npos);
}

TEST_F(AutoOrdersTest, ServerLockRefusesBothCancelsAndChangesNothing) {
    Reserve("R1", "USMSFT", 1000, 100);
    engine_->AddPriceAlert(Alert("tsla order", "USTSLA", 'T', "4711"));
    pane_->FillAutoOrderList();
    CollectBoxes();
    g_ServerLock.store(1);
    ASSERT_TRUE(Select("R1"));
    Click(IDC_TM_AUTO_CANCEL_SELECTED);
    Click(IDC_TM_AUTO_CANCEL_ALL);
    EXPECT_EQ(asked_, (std::vector<std::string>{"サーバーロック", "サーバーロック"}));
    EXPECT_EQ(pane_->RowCount(), 2);
    EXPECT_EQ(engine_->GetReserveOrders()->Count(), 1);
    EXPECT_EQ(engine_->PriceAlertCount(), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{});
    // The buttons follow the lock as the drain sets them.
    pane_->EnableCancelButtons(false);
    const pf::UINT ids[] = {IDC_TM_AUTO_CANCEL_ALL, IDC_TM_AUTO_CANCEL_SELECTED};
    for (pf::UINT id : ids) EXPECT_FALSE(pane_->GetDlgItem(id)->IsWindowEnabled()) << id;
    pane_->EnableCancelButtons(true);
    for (pf::UINT id : ids) EXPECT_TRUE(pane_->GetDlgItem(id)->IsWindowEnabled()) << id;
}

// Both buttons on each kind of row against every refusal of the order gate: the box says why,
// nothing goes to the server (no cancel, no alert delete, no unsubscribe), the rows, the working
// slice, the reserve, the trigger order and the alert are as they were, and nothing goes once
// the connection and the log-in data are back. With the gate open each press cancels.
TEST_F(AutoOrdersTest, BothCancelsOfEveryRowAreRefusedByEveryGateConditionAndNothingGoesLater) {
    CollectBoxes();
    auto selectThenClick = [this](const char* id) {
        return [this, id] {
            ASSERT_TRUE(Select(id));
            Click(IDC_TM_AUTO_CANCEL_SELECTED);
        };
    };
    test_support::GateTable table;
    table.entries = {
        {"Cancel Selected on a RESERVE row", selectThenClick("R1"), nullptr},
        {"Cancel Selected on an ALERT row", selectThenClick("4711"), nullptr},
        {"Cancel Selected on a TRAIL row", selectThenClick("T1"), nullptr},
        {"Cancel All", [this] { Click(IDC_TM_AUTO_CANCEL_ALL); }, nullptr},
    };
    table.arrange = [this] {
        engine_->ResetWorkingOrders();
        engine_->ResetReserveOrders();
        engine_->ResetTriggerOrders();
        engine_->ClearPriceAlerts();
        Reserve("R1", "USMSFT", 1000, 100);
        Trigger("T1", "USAAPL");
        engine_->AddPriceAlert(Alert("tsla order", "USTSLA", 'T', "4711"));
        pane_->FillAutoOrderList();
        test_support::TakeQueuedRequests();
        asked_.clear();
    };
    table.said = [this] {
        std::string said;
        for (const std::string& b : asked_) said += b + "|";
        return said;
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.queued = [] { return test_support::TakeQueuedRequests(); };
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, rows = Rows()] {
            EXPECT_EQ(Rows(), rows);
            EXPECT_NE(engine_->GetReserveOrders()->FindEntry("R1"), nullptr);
            EXPECT_NE(engine_->GetTriggerOrders()->FindEntry("T1"), nullptr);
            ASSERT_EQ(engine_->PriceAlertCount(), 1);
            EXPECT_STREQ(engine_->GetPriceAlerts()[0].GetName(), "tsla order");
        };
    };
    table.sendsWhenOpen = test_support::AllSend;
    test_support::RunGateTable(table);
}

// The gate let the cancel through but its request could not go (the queue filled in between,
// or the ticket cannot go on the wire): the reserve and its row stay, and the box says why.
TEST_F(AutoOrdersTest, AReserveWhoseSliceCancelIsNotSentStaysAndTheTraderIsTold) {
    Reserve("R1", "USMSFT", 1000, 100);
    // A separator in the slice's order id: the cancel's frame cannot carry it.
    ASSERT_TRUE(engine_->GetWorkingOrders()->FindEntry("R1")->UpdateNewest([](COrderTicket& t) { t.SetOrderId("R1,X"); }));
    pane_->FillAutoOrderList();
    CollectBoxes();
    ASSERT_TRUE(Select("R1"));
    Click(IDC_TM_AUTO_CANCEL_SELECTED);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind(pf::LoadString(IDS_ORDER_NOT_SENT), 0), 0u) << asked_[0];
    EXPECT_EQ(Ids(), std::vector<std::string>{"R1"});
    EXPECT_NE(engine_->GetReserveOrders()->FindEntry("R1"), nullptr);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("R1")->Count(), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{});

    // Cancel All keeps it listed and takes the rest.
    Trigger("T1", "USAAPL");
    pane_->FillAutoOrderList();
    asked_.clear();
    Click(IDC_TM_AUTO_CANCEL_ALL);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(Ids(), std::vector<std::string>{"R1"});
    EXPECT_NE(engine_->GetReserveOrders()->FindEntry("R1"), nullptr);
    EXPECT_EQ(engine_->GetTriggerOrders()->Count(), 0);
}

// Cancel All with room for one request: the reserve's cancel takes it, the alert's delete finds
// the queue full. The reserve goes; the alert stays armed in the engine and listed, and the box
// says why.
TEST_F(AutoOrdersTest, CancelAllWhoseAlertDeleteFindsTheQueueFullKeepsTheAlertAndSaysSo) {
    Reserve("R1", "USMSFT", 1000, 100);
    engine_->AddPriceAlert(Alert("tsla order", "USTSLA", 'T', "4711"));
    pane_->FillAutoOrderList();
    CollectBoxes();
    test_support::FillMainSendQueue();
    {
        pf::CsGuard g(g_MainSendQueue.Lock());
        g_MainSendQueue.Pop();
    }
    Click(IDC_TM_AUTO_CANCEL_ALL);
    EXPECT_EQ(test_support::TakeQueuedServerChanges(), std::vector<std::string>{CancelFrame("R1")});
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], OrderGateText(OrderGateReason::QueueFull));
    EXPECT_EQ(engine_->GetReserveOrders()->FindEntry("R1"), nullptr);
    ASSERT_EQ(engine_->PriceAlertCount(), 1);
    EXPECT_EQ(Ids(), std::vector<std::string>{"4711"});
}

}  // namespace
