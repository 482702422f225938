// The option order box's order entry, driven through its controls: the ticket Buy sends, the
// refusals, the throttle after the confirmation, and the Cancel button following the id the
// order-status line gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/ids/OptionForms.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/options/option_gate_table.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kKey = "USMSFT  250117C00400000";
constexpr const char* kTyped = "MSFT  250117C00400000";

class OptionBoxOrdersTest : public test_support::DataWindowTest {
public:
    OptionBoxOrdersTest() : DataWindowTest(39141, "OptionBoxOrdersTest") {}

    void RegisterKinds() override {
        SetWindowKindFactories(WindowKind::OptionOrderBox,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<COptionOrderBoxDoc>(); },
                                   [] { return new CChildFrame; },
                                   [] { return new CChildFrame1; },
                                   [] { return new COptionOrderBox; },
                               });
    }

    void SetUp() override {
        DataWindowTest::SetUp();
        clock_.SetNow(pf::LocalDateTime{2026, 3, 2, 10, 15, 0, 0, 1});
        pf::SetClockSource(&clock_);
        ResetSessionState();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        SetOrderRefIdCounter(41);
        // Yes or No to the confirmation; the boxes are recorded.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.text);
                if ((r.flags & pf::MB_YESNO) == 0) return pf::IDOK;
                if (whileAsked_) whileAsked_();
                return answer_;
            }
            if (r.kind == pf::ModalKind::Dialog && onDialog_) return onDialog_(r);
            return pf::ModalDefaultResult(r);
        });
        ASSERT_EQ(OpenNewWindow("OptionOrderBox"), 1);
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::OptionOrderBox);
        {
            pf::CsGuard g(reg.Lock());
            box_ = dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(0));
        }
        ASSERT_NE(box_, nullptr);
        LoadCall();
        test_support::DrainMainQueue();
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        pf::SetClockSource(nullptr);
        ResetSessionState();
    }

    // A call on MSFT with its quote, as the feed leaves it, and an order typed into the box.
    void LoadCall() {
        box_->LoadSymbol(kKey);
        box_->m_Right = 'C';
        box_->ApplyOrderDefaults('C');
        box_->m_OptionQuote.SetCurrency("USD");
        box_->m_OptionQuote.description = "MSFT JAN25 400 CALL";
        box_->m_Strike = 400;
        box_->m_UnderlyingSymbol = "MSFT";
        box_->m_UnderlyingQuote.last = 410.5;
        box_->SetControlText(IDC_OB_SYMBOL, kTyped);
        Type("3", "2.5");
        Choose(IDC_OB_ORDER_TYPE, "LMT");
        Choose(IDC_OB_OPEN_CLOSE, "OPEN");
        Choose(IDC_OB_EXCHANGE_LIST, "AMEX");
        Choose(IDC_OB_QUALIFIER, "ANY");
        Choose(IDC_OB_TIF, "DAY");
    }
    // Each case of a table starts from the same session and the same typed order.
    void ResetCase() {
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        LoadCall();
        box_->ShowMessage("");
        test_support::DrainMainQueue();
    }
    void Type(const std::string& quantity, const std::string& price) {
        box_->SetControlText(IDC_OB_QUANTITY, quantity);
        box_->SetControlText(IDC_OB_PRICE, price);
    }
    void Choose(pf::UINT id, const std::string& text) {
        auto* combo = dynamic_cast<pf::ComboBox*>(box_->GetDlgItem(id));
        ASSERT_NE(combo, nullptr) << id;
        const int index = combo->FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
    }
    void Click(pf::UINT id) {
        pf::Wnd* button = box_->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED), button->GetSafeHwnd().ToLParam());
    }
    std::string Message() const { return box_->ControlText(IDC_OB_MESSAGE); }
    test_support::AskingWindow Asking() {
        return {[this] { return Message(); }, [this] { box_->ShowMessage(""); }, &boxes_, &whileAsked_,
                [this] { loop_.PumpPending(); }, [this] { return engine_->GetWorkingOrders().get(); }};
    }

    pf::ManualClock clock_;
    std::unique_ptr<CTradeEngine> engine_;
    COptionOrderBox* box_ = nullptr;
    std::vector<std::string> boxes_;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    pf::INT_PTR answer_ = pf::IDYES;
    // Runs while a confirmation is open, before it is answered (the gate closing meanwhile).
    std::function<void()> whileAsked_;
};

TEST_F(OptionBoxOrdersTest, BuySendsTheOptionTicketOnSis) {
    Click(IDC_OB_BUY);
    const auto frames = test_support::DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u) << Message();
    EXPECT_EQ(frames[0],
              "\x01O,USMSFT  250117C00400000,MSFT,ACC1,2.5000000,3,B,D,0, ,AMEX,LMT,SIS,ANY,0.0000000,OP,trader1,1,42,"
              "MSFT JAN25 400 CALL@400.0000,410.5000,?19=USD\x03");
    EXPECT_STREQ(box_->m_LastOrderId, "42");
    EXPECT_EQ(box_->m_LastRefId, 42);
    EXPECT_EQ(box_->m_MessageColor, 0x000080u);
    const auto versions = g_TradeEngine->GetWorkingOrders()->FindEntry("42");
    ASSERT_TRUE(versions);
    EXPECT_STREQ(versions->GetNewest()->GetSendTime(), "03-02-2026 10:15:00");

    // Selling a covered call sends "CV".
    Choose(IDC_OB_OPEN_CLOSE, "COVER");
    Choose(IDC_OB_EXCHANGE_LIST, "CBOE");
    Click(IDC_OB_SELL);
    const auto sells = test_support::DrainMainQueue();
    ASSERT_EQ(sells.size(), 1u) << Message();
    EXPECT_NE(sells[0].find(",S,D,0, ,CBOE,LMT,SIS,ANY,0.0000000,CV,"), std::string::npos) << sells[0];
}

// Each refusal names its reason and sends nothing; the typed values stay.
TEST_F(OptionBoxOrdersTest, RefusalsInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(OptionBoxOrdersTest&)> arrange;
        pf::UINT button;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"main server down", [](OptionBoxOrdersTest&) { g_MainConnected.store(0); }, IDC_OB_BUY,
         pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"server lock", [](OptionBoxOrdersTest&) { g_ServerLock.store(1); }, IDC_OB_SELL,
         pf::LoadString(IDS_SERVER_LOCKED)},
        {"quantity stepped below zero", [](OptionBoxOrdersTest& t) { t.Type("-1", "2.5"); }, IDC_OB_BUY,
         pf::LoadString(IDS_QUANTITY_ZERO)},
        {"a limit price stepped below zero", [](OptionBoxOrdersTest& t) { t.Type("3", "-0.05"); }, IDC_OB_BUY,
         pf::LoadString(IDS_PRICE_ZERO)},
        {"a priced order at 0", [](OptionBoxOrdersTest& t) { t.Type("3", "0"); }, IDC_OB_SELL,
         pf::LoadString(IDS_PRICE_ZERO)},
        {"underlying without a last price", [](OptionBoxOrdersTest& t) { t.box_->m_UnderlyingQuote.last = 0; },
         IDC_OB_BUY, pf::LoadString(IDS_OB_UNDERLYING_LAST_ZERO)},
        {"buying with COVER", [](OptionBoxOrdersTest& t) { t.Choose(IDC_OB_OPEN_CLOSE, "COVER"); }, IDC_OB_BUY,
         pf::LoadString(IDS_OB_NO_COVER_BY_BUY)},
        {"another market's symbol, Buy",
         [](OptionBoxOrdersTest& t) { t.box_->SetControlText(IDC_OB_SYMBOL, "US:MSFT  250117C00400000"); },
         IDC_OB_BUY,
         "Current symbol does not match current quote.Please Enter Symbol and Press ENTER button to make order."},
        {"a typed symbol of another option, Sell, after the numbers",
         [](OptionBoxOrdersTest& t) {
             t.box_->SetControlText(IDC_OB_SYMBOL, "IBM");
             t.Type("3", "0");
         },
         IDC_OB_SELL, pf::LoadString(IDS_PRICE_ZERO)},
        {"a typed symbol of another option, Sell",
         [](OptionBoxOrdersTest& t) { t.box_->SetControlText(IDC_OB_SYMBOL, "IBM"); }, IDC_OB_SELL,
         "Current symbol does not match current quote.\n Please Enter Symbol and Press ENTER button to make order."},
    };
    for (const Case& c : cases) {
        ResetCase();
        c.arrange(*this);
        Click(c.button);
        EXPECT_EQ(Message(), c.expected) << c.name;
        EXPECT_TRUE(test_support::DrainMainQueue().empty()) << c.name;
        EXPECT_EQ(g_TradeEngine->GetWorkingOrders()->Count(), 0) << c.name;
    }
}

// The price field is disabled for a market order: whatever it holds, the order goes, carrying
// the option's last price.
TEST_F(OptionBoxOrdersTest, MarketOrderIsNotRefusedForItsDisabledPriceField) {
    for (const char* typed : {"0", "-0.05"}) {
        ResetCase();
        Choose(IDC_OB_ORDER_TYPE, "MKT");
        Choose(IDC_OB_EXCHANGE_LIST, "CBOE");
        box_->OnOrderTypeChosen();
        EXPECT_FALSE(box_->GetDlgItem(IDC_OB_PRICE)->IsWindowEnabled());
        box_->m_OptionQuote.last = 2.35;
        Type("3", typed);
        Click(IDC_OB_SELL);
        const auto frames = test_support::DrainMainQueue();
        ASSERT_EQ(frames.size(), 1u) << typed << ": " << Message();
        EXPECT_NE(frames[0].find(",ACC1,2.3500000,3,S,D,0, ,CBOE,MKT,SIS,"), std::string::npos) << frames[0];
        g_TradeEngine->GetWorkingOrders()->Remove(box_->m_LastOrderId);
    }
}

TEST_F(OptionBoxOrdersTest, QuickShareAndDefaultSettingsSetTheQuantity) {
    COptionOrderBoxDoc* doc = box_->GetBoxDoc();
    ASSERT_NE(doc, nullptr);
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickShareDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        EXPECT_EQ(d->m_quantity, 3);
        d->m_quantity = 9;
        return pf::IDOK;
    };
    box_->SendMessage(pf::WM_COMMAND, 481, 0);
    EXPECT_EQ(box_->ControlText(IDC_OB_QUANTITY), "9");
    EXPECT_EQ(doc->m_Quantity, 9);

    // The default quantity is the dialog's only while "User Enter Quantity" is on, else 1.
    struct Case {
        int userEnter, openPosition, typed, expected;
    };
    for (const Case& c : {Case{1, 0, 7, 7}, Case{0, 1, 7, 1}}) {
        doc->m_DefaultQuantity = 5;
        onDialog_ = [&c](pf::ModalRequest& r) -> pf::INT_PTR {
            auto* d = dynamic_cast<CDefaultSettingsDlg*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            EXPECT_EQ(d->m_quantity, 5);
            d->m_quantity = c.typed;
            d->m_userEnter = c.userEnter;
            d->m_openPosition = c.openPosition;
            return pf::IDOK;
        };
        box_->SendMessage(pf::WM_COMMAND, ID_OB_DEFAULTS, 0);
        EXPECT_EQ(doc->m_UseDefaultQuantity, c.userEnter);
        EXPECT_EQ(doc->m_UsePositionQuantity, c.openPosition);
        EXPECT_EQ(doc->m_DefaultQuantity, c.expected);
        EXPECT_EQ(box_->ControlText(IDC_OB_QUANTITY), std::to_string(c.expected));
    }
    // Cancel changes nothing.
    onDialog_ = [](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDCANCEL; };
    box_->SendMessage(pf::WM_COMMAND, ID_OB_DEFAULTS, 0);
    EXPECT_EQ(doc->m_DefaultQuantity, 1);
    EXPECT_EQ(doc->m_UsePositionQuantity, 1);
}

TEST_F(OptionBoxOrdersTest, ThrottleRefusesAfterTheUserSaidYes) {
    g_ConfirmOrders.store(1);
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::DrainMainQueue().size(), 1u) << Message();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(pf::LoadString(IDS_ORDER_CONFIRM_HEAD), 0), 0u);

    // Fourteen seconds later the same direction on AMEX: asked, answered Yes, then refused.
    clock_.Advance(14'000);
    Click(IDC_OB_BUY);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(Message(), pf::LoadString(IDS_OB_THROTTLED));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(g_TradeEngine->GetWorkingOrders()->Count(), 1);
    // Cancel still reaches the order that left.
    EXPECT_STREQ(box_->m_LastOrderId, "42");
    EXPECT_EQ(box_->m_LastRefId, 42);

    // A No discards the ticket before the throttle is asked: the slot's time is not taken.
    answer_ = pf::IDNO;
    clock_.Advance(1'000);
    Click(IDC_OB_BUY);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_STREQ(box_->m_LastOrderId, "42");
    answer_ = pf::IDYES;
    Click(IDC_OB_BUY);
    EXPECT_EQ(test_support::DrainMainQueue().size(), 1u) << Message();
}

TEST_F(OptionBoxOrdersTest, TheStatusLineSwapsTheIdAndCancelUsesIt) {
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::DrainMainQueue().size(), 1u) << Message();
    // The server's order id arrives for the box's reference: the engine renamed the entry and
    // keeps the accepted version under that id.
    auto orders = g_TradeEngine->GetWorkingOrders();
    ASSERT_EQ(orders->RenameEntry("42", "SRV-7"), 1);
    COrderTicket accepted(*orders->FindEntry("SRV-7")->GetNewest());
    accepted.SetOrderId("SRV-7");
    orders->FindEntry("SRV-7")->AddFront(accepted);
    const std::string line = "\x01oS,42,SRV-7,Accepted\x03";
    COptionBoxMessage status;
    ASSERT_TRUE(ParseOptionBoxMessage(line.data(), static_cast<int>(line.size()), status));
    box_->ApplyMessage(status);
    ASSERT_STREQ(box_->m_LastOrderId, "SRV-7");

    // Another market's code before ':' names the same key for Cancel.
    box_->SetControlText(IDC_OB_SYMBOL, "US:MSFT  250117C00400000");
    Click(IDC_OB_CANCEL);
    const auto frames = test_support::DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u) << Message();
    EXPECT_EQ(frames[0], "\x01" "C,SRV-7,MSFT JAN25 400 CALL,400.0000,1,OP\x03");
    const auto versions = g_TradeEngine->GetWorkingOrders()->FindEntry("SRV-7");
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->GetNewest()->GetStatus(), 'A');

    // A different typed symbol is refused with the stock box's text.
    box_->SetControlText(IDC_OB_SYMBOL, "IBM");
    Click(IDC_OB_CANCEL);
    EXPECT_EQ(Message(), pf::LoadString(IDS_SYMBOL_NOT_ENTERED));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

TEST_F(OptionBoxOrdersTest, CancelLastOrderTakesTheNewestOpenOrderAndWaitsOnSnet) {
    // The newest working order of the account is a stock order on SNET, sent just now.
    COrderTicket stock;
    stock.SetOrderKind('S');
    stock.SetSymbol("USIBM");
    stock.SetRoute("SNET");
    stock.SetMMID("MLCO");
    stock.SetOrderId("77");
    stock.SetQuantity(100);
    stock.SetUnfilledQty(100);
    stock.SetStatus('S');
    stock.SetSendTime(OrderTimeNow());
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::DrainMainQueue().size(), 1u);
    g_TradeEngine->GetWorkingOrders()->AddFront(stock, "77");

    clock_.Advance(5'999);
    box_->SendMessage(pf::WM_COMMAND, 249, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], pf::LoadString(IDS_CANCEL_TOO_SOON));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());

    clock_.Advance(1);
    box_->SendMessage(pf::WM_COMMAND, 249, 0);
    const auto frames = test_support::DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "\x01" "C,77,,,,\x03");
}

// Buy, Sell, Cancel and the cancel-last command against every refusal of the order gate: the
// box says why (its message line, or a message box), nothing is queued, no order or cancel
// version stays behind, and nothing goes once the connection and the log-in data are back.
TEST_F(OptionBoxOrdersTest, EveryEntryIsRefusedByEveryGateConditionAndNothingGoesLater) {
    // One order that left, for the cancels to reach.
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
    auto typeZero = [this] { Type("3", "0"); };
    test_support::GateTable table;
    table.entries = {
        {"Buy", [this] { Click(IDC_OB_BUY); }, typeZero},
        {"Sell", [this] { Click(IDC_OB_SELL); }, typeZero},
        {"Cancel", [this] { Click(IDC_OB_CANCEL); }, nullptr},
        {"cancel last", [this] { box_->SendMessage(pf::WM_COMMAND, 249, 0); }, nullptr},
    };
    table.arrange = [this] {
        ResetCase();
        boxes_.clear();
        test_support::TakeQueuedOrders();
    };
    table.said = [this] { return test_support::LineAndBoxes(Message(), boxes_); };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, lastOrder = std::string(box_->m_LastOrderId)] {
            EXPECT_EQ(box_->m_LastOrderId, lastOrder) << "Cancel follows the last order that left";
        };
    };
    test_support::RunGateTable(table);
}

// The gate closes while a confirmation is open (the connection lost, the log-in data asked for
// again, a server lock, the queue filled). A cancel then refused: the box says why, the order
// stays working and stays the box's own, nothing is queued, and nothing goes after the
// reconnect and log-in. A buy then refused takes no throttle slot: the same buy goes at once
// when the gate opens, and only that one, having left, holds the slot.
TEST_F(OptionBoxOrdersTest, RequestsRefusedAfterTheirConfirmationSayWhyAndChangeNothing) {
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
    const std::string lastOrder = box_->m_LastOrderId;
    g_ConfirmOrders.store(1);
    test_support::RunGateTable(test_support::AskedTable(
        Asking(),
        {{"Cancel", [this] { Click(IDC_OB_CANCEL); }, nullptr},
         {"cancel last", [this] { box_->SendMessage(pf::WM_COMMAND, 249, 0); }, nullptr}},
        {}, [this, &lastOrder] { EXPECT_EQ(box_->m_LastOrderId, lastOrder); }));

    // The buys go on AMEX, one order of a direction in 15 seconds.
    option_gate::RunRefusedBuyTable(
        clock_, Asking(), {"Buy", [this] { Click(IDC_OB_BUY); }, nullptr},
        [this] {
            engine_->ResetWorkingOrders();
            ResetCase();
        },
        pf::LoadString(IDS_OB_THROTTLED));
}

// A box opened from the chain holds a symbol it was handed, not one typed into its symbol edit.
// Its first order, confirmed by Enter whose release lands on the symbol edit, stays the box's
// own: the message line, the typed price and the last order are kept, and Cancel cancels it.
TEST_F(OptionBoxOrdersTest, FirstOrderOfABoxOpenedFromTheChainCancelsAfterAnEnterOverItsSymbol) {
    const std::string key = "USMSFTAC";
    g_OptionBoxSymbol.Set(key);
    ASSERT_EQ(OpenNewWindow("OptionOrderBox"), 1);
    g_OptionBoxSymbol.Clear();
    loop_.PumpPending();
    {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::OptionOrderBox);
        pf::CsGuard g(reg.Lock());
        box_ = dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(1));
    }
    ASSERT_NE(box_, nullptr);
    ASSERT_EQ(box_->GetSymbol(), key);
    ASSERT_EQ(box_->ControlText(IDC_OB_SYMBOL), "MSFTAC");
    // The quote as the feed leaves it.
    box_->m_OptionQuote.SetCurrency("USD");
    box_->m_OptionQuote.description = "MSFT JAN26 400 CALL";
    box_->m_Strike = 400;
    box_->m_UnderlyingSymbol = "MSFT";
    box_->m_UnderlyingQuote.last = 410.5;
    Type("1", "0.01");
    Choose(IDC_OB_EXCHANGE_LIST, "CBOE");
    test_support::TakeQueuedOrders();

    g_ConfirmOrders.store(1);
    Click(IDC_OB_BUY);
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
    const std::string line = Message();
    const std::string price = box_->ControlText(IDC_OB_PRICE);
    const std::string id = box_->m_LastOrderId;
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(price, "0.0100");
    ASSERT_FALSE(id.empty());

    pf::Wnd* symbolEdit = box_->GetDlgItem(IDC_OB_SYMBOL);
    ASSERT_NE(symbolEdit, nullptr);
    symbolEdit->SendMessage(pf::WM_KEYUP, pf::VK_RETURN, 0);
    loop_.PumpPending();
    EXPECT_EQ(box_->GetSymbol(), key);
    EXPECT_EQ(Message(), line);
    EXPECT_EQ(box_->ControlText(IDC_OB_PRICE), price);
    EXPECT_EQ(box_->m_LastOrderId, id);
    // Enter pressed in the symbol edit over the key the box shows is no change of symbol either.
    symbolEdit->SetFocus();
    pf::InputInjector().PressKey(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_EQ(box_->GetSymbol(), key);
    EXPECT_EQ(Message(), line);
    EXPECT_EQ(box_->ControlText(IDC_OB_PRICE), price);
    EXPECT_EQ(box_->m_LastOrderId, id);

    boxes_.clear();
    Click(IDC_OB_CANCEL);
    EXPECT_EQ(boxes_.size(), 1u) << "Cancel asks to confirm";
    const auto frames = test_support::TakeQueuedOrders();
    ASSERT_EQ(frames.size(), 1u) << Message();
    EXPECT_EQ(frames[0].rfind("\x01" "C," + id + ",", 0), 0u) << frames[0];
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry(id)->GetNewest()->GetStatus(), 'A');
}

}  // namespace
