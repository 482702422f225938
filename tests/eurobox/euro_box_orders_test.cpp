// The European box's order pane: the tickets and bytes of buy, sell and short with the cash and
// short rules, the refusals, the confirmation, the cancel after the id swap, the position text,
// the defaults, and the stop, trailing and reserve orders through their dialogs.
#include <functional>
#include <string>

#include "eurobox/EuroBoxDoc.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/ReserveOrderDlg.h"
#include "ordertools/StopOrderDlg.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "tests/eurobox/euro_box_order_fixture.h"
#include "tests/support/HotkeyFiles.h"
#include "tests/support/OrderGateConditions.h"

namespace eurotest {
namespace {

using OrderPane = EuroOrderTest;

TEST_F(OrderPane, BuyCarriesTheSuffixRouteAndCurrencyAndIsKeptUnderItsReference) {
    Pane("10.5");
    box_->OnBuy();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    EXPECT_EQ(f[kKind], "\x01S");
    EXPECT_EQ(f[kSymbol], "FRXYZ|FR0000001");
    EXPECT_EQ(f[kAccount], "ACC1");
    EXPECT_EQ(f[kPrice], "10.5000");
    EXPECT_EQ(f[kQty], "100");
    EXPECT_EQ(f[kSide], "B");
    EXPECT_EQ(f[kTif], "D");
    EXPECT_EQ(f[kTradeType], "M");
    EXPECT_EQ(f[kCondition], "LMT");
    EXPECT_EQ(f[kRoute], "ENXT");
    EXPECT_EQ(f[kUser], "trader1");
    EXPECT_NE(frames[0].find("?19=EUR\x03"), std::string::npos);

    std::string ref, trade;
    WithState([&](EuroBoxQuote&, EuroBoxOrderState& o) { ref = o.lastReferenceId, trade = o.lastTradeId; });
    EXPECT_EQ(f[kOrderId], ref);
    EXPECT_EQ(trade, ref);
    auto entry = engine_->GetWorkingOrders()->FindEntry(ref);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetNewest()->GetOrigin(), "Manually");
    EXPECT_STREQ(entry->GetNewest()->GetEuroText(), "XPAR");
    EXPECT_EQ(box_->GetMessageColor(), pf::RGB(128, 0, 0));
    COrderTicket copy(*entry->GetNewest());
    EXPECT_EQ(Message(), copy.FormatDescription());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(OrderPane, CashRuleOfBuys) {
    struct Case {
        char account;
        double threshold;
        const char* type;
        double last, price;
        const char* tradeType;
    } cases[] = {
        {'M', 20.0, "MKT", 10.0, 10.0, "C"},   // market: the last price below the threshold
        {'M', 9.0, "MKT", 10.0, 10.0, "M"},
        {'M', 20.0, "LMT", 30.0, 10.0, "C"},   // limit: the price decides, not the last
        {'M', 20.0, "LMT", 10.0, 30.0, "M"},
        {'D', 20.0, "MKT", 10.0, 10.0, "M"},   // day-trade and pattern accounts never go cash
        {'P', 20.0, "LMT", 10.0, 10.0, "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.account) + " " + c.type);
        SetAccount(c.account, c.threshold);
        SetQuote(c.last, c.last - 0.01, c.last + 0.01);
        PickType("LMT");
        char price[32];
        std::snprintf(price, sizeof price, "%.2f", c.price);
        Pane(price);
        PickType(c.type);
        box_->OnBuy();
        const auto frames = Orders();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Split(frames[0])[kTradeType], c.tradeType);
        EXPECT_EQ(Split(frames[0])[kCondition], c.type);
    }
}

TEST_F(OrderPane, RefusalsSendNothing) {
    struct Case {
        const char* name;
        std::function<void(OrderPane&)> setup;
        char button;
        std::string message;
        bool inBox;
    };
    const Case cases[] = {
        {"server down", [](OrderPane&) { g_MainConnected.store(0); }, 'B', Msg(IDS_LOGIN_DATA_PENDING), false},
        {"log-in data", [](OrderPane&) { g_LoginDataDone.store(0); }, 'S', Msg(IDS_LOGIN_DATA_PENDING), false},
        {"server lock", [](OrderPane&) { g_ServerLock.store(1); }, 'T', Msg(IDS_SERVER_LOCKED), false},
        {"typed symbol", [](OrderPane& t) { t.box_->symbolEdit.SetWindowText("FR:ABC"); }, 'B',
         Msg(IDS_SYMBOL_NOT_ENTERED), false},
        {"no shares", [](OrderPane& t) { t.Pane("10", "0"); }, 'B', Msg(IDS_QUANTITY_ZERO), false},
        {"price 0", [](OrderPane& t) { t.Pane("0"); }, 'S', Msg(IDS_PRICE_ZERO), false},
        {"no route, buy", [](OrderPane& t) { t.WithState([](auto&, auto& o) { o.route[0] = '\0'; }); }, 'B',
         Msg(IDS_ROUTE_UNAVAILABLE), false},
        {"no route, sell", [](OrderPane& t) { t.WithState([](auto&, auto& o) { o.route[0] = '\0'; }); }, 'S',
         Msg(IDS_ROUTE_UNAVAILABLE), true},
        {"no route, short", [](OrderPane& t) { t.WithState([](auto&, auto& o) { o.route[0] = '\0'; }); }, 'T',
         Msg(IDS_ROUTE_UNAVAILABLE), true},
        {"cash account short", [](OrderPane& t) { t.SetAccount('C', 5.0); }, 'T', Msg(IDS_SHORT_NOT_ALLOWED), false},
        {"not shortable", [](OrderPane& t) { t.WithState([](auto& q, auto&) { q.shortSaleIndicator = 't'; }); }, 'T',
         Msg(IDS_NOT_SHORTABLE), false},
        {"down tick at the bid",
         [](OrderPane& t) {
             t.Pane("9.99");
             t.WithState([](auto&, auto& o) { o.downTick = true; });
         },
         'T', Msg(IDS_SHORT_ON_DOWNTICK), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAccount('S', 5.0);
        c.setup(*this);
        box_->SetMessageText("");
        boxes_.clear();
        if (c.button == 'B') box_->OnBuy();
        else if (c.button == 'S') box_->OnSell();
        else box_->OnShort();
        EXPECT_TRUE(Orders().empty());
        EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
        if (c.inBox) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], c.message);
        } else {
            EXPECT_EQ(Message(), c.message);
            EXPECT_TRUE(boxes_.empty());
        }
        // Back to a pane that sends.
        g_MainConnected.store(1), g_LoginDataDone.store(1), g_ServerLock.store(0);
        box_->symbolEdit.SetWindowText("FR:XYZ");
        SetQuote(10.0, 9.99, 10.01);
        WithState([](auto& q, auto& o) { q.shortSaleIndicator = 0, CopyToField(o.route, "ENXT"); });
        Pane("10");
    }
}

TEST_F(OrderPane, ShortAtTheBidAfterADownTickGoesOutAboveItWithTheAdjustment) {
    SetAccount('S', 5.0);
    Pane("9.99");
    WithState([](auto&, auto& o) {
        o.downTick = true;
        o.shortPriceAdjustment = 1;
        o.shortPriceOffset = 0.01;
    });
    box_->OnShort();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    auto f = Split(frames[0]);
    EXPECT_EQ(f[kPrice], "10.0000");
    EXPECT_EQ(f[kSide], "S");
    EXPECT_EQ(f[kTradeType], "S");

    // An exempt symbol shorts at the bid without the adjustment.
    WithState([](auto& q, auto& o) { o.shortPriceAdjustment = 0, q.shortExempt = true; });
    box_->OnShort();
    frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Split(frames[0])[kPrice], "9.9900");
}

TEST_F(OrderPane, ConfirmationNoSendsNothingYesSends) {
    g_ConfirmOrders.store(1);
    answers_ = {pf::IDNO, pf::IDYES};
    box_->OnBuy();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].find(Msg(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n"), 0u);
    EXPECT_NE(boxes_[0].find("\r\n\r\n" + Msg(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
    box_->OnBuy();
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 1);
}

// Enter confirms the order on the box; its key-up comes over the symbol field, which takes no
// Enter it did not see go down: the symbol is not entered again (no reload that would reset the
// quote, then the pane's price and shares) and the pane stays as it was.
TEST_F(OrderPane, AnOrderConfirmedByEnterLeavesThePaneAsItWas) {
    g_ConfirmOrders.store(1);
    pf::ResetKeyboardState();
    pf::InputInjector in;
    box_->symbolEdit.SetFocus();
    whileAsked_ = [&] {
        parent_.SetFocus();   // the confirmation has the keyboard
        in.KeyDown(pf::VK_RETURN);
    };
    box_->OnBuy();
    whileAsked_ = nullptr;
    box_->symbolEdit.SetFocus();   // back to the field the box was opened from
    in.KeyUp(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_EQ(box_->ControlText(IDC_EB_PRICE), "10");
    EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), "100");
    EXPECT_EQ(box_->symbolEdit.GetWindowText(), "FR:XYZ");
    WithState([](auto& quote, auto&) { EXPECT_EQ(quote.last, 10.0); });   // not reloaded

    // Enter typed in the field still enters the symbol.
    box_->symbolEdit.SetWindowText("FR:ABC");
    in.PressKey(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_EQ(box_->symbolEdit.GetLastKey(), "FRABC");
    pf::ResetKeyboardState();
}

TEST_F(OrderPane, CancelFindsTheOrderUnderTheServersTradeId) {
    box_->OnBuy();
    Orders();
    std::string ref;
    WithState([&](auto&, auto& o) { ref = o.lastReferenceId; });
    // The order confirmation line: the entry goes by the TradeID, and the box's worker took it.
    auto orders = engine_->GetWorkingOrders();
    COrderTicket confirmed(*orders->FindEntry(ref)->GetNewest());
    confirmed.SetOrderId("T777");
    orders->FindEntry(ref)->AddFront(confirmed);
    ASSERT_EQ(orders->RenameEntry(ref, "T777"), 1);
    WithState([](auto&, auto& o) { CopyToField(o.lastTradeId, "T777"); });

    box_->OnCancelOrder();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "\x01" "C,T777,,,,\x03");
    EXPECT_EQ(orders->FindEntry("T777")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(box_->GetMessageColor(), pf::RGB(128, 0, 0));

    // Without a matching order nothing goes out.
    WithState([](auto&, auto& o) { CopyToField(o.lastTradeId, "NOPE"); });
    box_->OnCancelOrder();
    EXPECT_TRUE(Orders().empty());
}

TEST_F(OrderPane, PositionTextAndSharesFromThePosition) {
    AddPosition(*engine_->GetStockCashLongs(), "FRXYZ", 300, 9.9, 10.0, 10.0);
    AddWorking(Working("FRXYZ", 'S', 'C', 100, "01-05-2026 09:30:00"), "W1");
    WithState([](auto&, auto& o) { o.quantityFromPosition = 1; });
    box_->UpdatePositionText("FRXYZ");
    EXPECT_EQ(box_->GetPositionText(), "Long 200  XYZ SA");
    EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), "200");
    EXPECT_EQ(box_->GetAvailableLongShares(), 200);

    // A short left open: its remaining shares, after what pending buys cover.
    engine_->ResetWorkingOrders();
    engine_->GetStockCashLongs()->SetQuantity("FRXYZ", 0);
    AddPosition(*engine_->GetStockShorts(), "FRXYZ", 500, 9.9, 10.0, 10.0, 'S');
    AddWorking(Working("FRXYZ", 'B', 'M', 200, "01-05-2026 09:30:00"), "W2");
    box_->UpdatePositionText("FRXYZ");
    EXPECT_EQ(box_->GetPositionText(), " Short 300 XYZ SA");
    EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), "300");
}

TEST_F(OrderPane, DefaultsPickComboItemsOrFallBackToTheFirst) {
    EuroBoxDocData d;
    d.timeInForce = 'G';         // the combo holds only "DAY"
    d.orderType = "MKT";
    d.qualifier = "XYZ";         // missing: item 0
    d.defaultQuantity = 700;
    d.timeInForceMinutes = 9;
    WithState([](auto&, auto& o) { o.useDefaultQuantity = 1; });
    box_->ApplyDefaultsFrom(d);
    EuroBoxOrderState o;
    WithState([&](auto&, auto& s) { o = s; });
    EXPECT_EQ(o.timeInForce, 'D');
    EXPECT_STREQ(o.orderType, "MKT");
    EXPECT_STREQ(o.qualifier, "AON");
    EXPECT_EQ(o.shares, 700);
    EXPECT_EQ(o.timeInForceMinutes, 9);
    EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), "700");
    EXPECT_FALSE(box_->GetDlgItem(IDC_EB_PRICE)->IsWindowEnabled());
    EXPECT_FALSE(box_->GetDlgItem(IDC_EB_MINUTES)->IsWindowEnabled());

    // A stop type from a damaged file is never written past its field.
    d.orderType = "LMTLMTLMTLMTLMT";
    box_->ApplyDefaultsFrom(d);
    WithState([&](auto&, auto& s) { o = s; });
    EXPECT_STREQ(o.orderType, "LMT");   // not in the combo: item 0
}

TEST_F(OrderPane, DefaultsCommandTakesTheDialogsSwitchesAndQuantity) {
    struct Case {
        int userEnter, openPosition, quantity;
        const char* shown;
    } cases[] = {{1, 0, 500, "500"}, {0, 1, 500, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Answer<CDefaultSettingsDlg>([c](CDefaultSettingsDlg& d) {
            EXPECT_EQ(d.m_sharesLabel, 1);
            d.m_userEnter = c.userEnter;
            d.m_openPosition = c.openPosition;
            d.m_quantity = c.quantity;
        });
        box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(ID_EN_DEFAULTS, 0), 0);
        EuroBoxOrderState o;
        WithState([&](auto&, auto& s) { o = s; });
        EXPECT_EQ(o.useDefaultQuantity, c.userEnter);
        EXPECT_EQ(o.quantityFromPosition, c.openPosition);
        EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), c.shown);
    }
}

TEST_F(OrderPane, PriceAndShareSteps) {
    Pane("0.05", "1");
    box_->OnPriceDown();   // would reach 0
    box_->OnSharesDown();  // would reach 0
    EuroBoxOrderState o;
    WithState([&](auto&, auto& s) { o = s; });
    EXPECT_DOUBLE_EQ(o.price, 0.05);
    EXPECT_EQ(o.shares, 1);
    box_->OnPriceUp();
    EXPECT_EQ(box_->ControlText(IDC_EB_PRICE), "0.1000");
    WithState([](auto&, auto& s) { s.shareStep = 50; });
    box_->OnSharesUp();
    EXPECT_EQ(box_->ControlText(IDC_EB_SHARES), "51");
}

TEST_F(OrderPane, DisplayTextWithASeparatorIsRefused) {
    box_->SetControlText(IDC_EB_DISPLAY, "A,B");
    box_->OnDisplayChange();
    EXPECT_EQ(Message(), CEuroBox::kDisplayRefusedText);
    box_->OnBuy();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Split(frames[0])[kMmid], "");
    box_->SetControlText(IDC_EB_DISPLAY, "ABC");
    box_->OnDisplayChange();
    box_->OnBuy();
    EXPECT_EQ(Split(Orders().at(0))[kMmid], "ABC");
}

// ---------------------------------------------------------------- stop, trailing, reserve

void Stop(CStopOrderDlg& d, char side, const char* code, double stop, double limit = 0) {
    d.m_side = side;
    d.m_typeCode = code;
    d.m_stopPrice = stop;
    d.m_limitPrice = limit;
    d.m_quantity = 300;
}

TEST_F(OrderPane, StopsAreCheckedAgainstTheMarket) {
    SetAccount('S', 5.0);
    SetQuote(10.05, 10.00, 10.10);
    struct Case {
        char side;
        double stop;
        bool sent;
        uint32_t refusal;
    } cases[] = {
        {'B', 10.00, true, 0},                      // at the bid
        {'B', 9.99, false, IDS_BUY_STOP_BELOW_BID},  // a cent below
        {'S', 10.10, true, 0},
        {'S', 10.11, false, IDS_SELL_STOP_ABOVE_ASK},
        {'T', 10.11, false, IDS_SELL_STOP_ABOVE_ASK},   // a short stop against the ask
        {'T', 10.05, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + " " + std::to_string(c.stop));
        boxes_.clear();
        Answer<CStopOrderDlg>([c](CStopOrderDlg& d) { Stop(d, c.side, "STP", c.stop, 0); });
        box_->SendStopOrder();
        const auto frames = Orders();
        if (!c.sent) {
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(boxes_.size(), 1u);
            char a[16], b[16];
            std::snprintf(a, sizeof a, "%.4f", c.stop);
            std::snprintf(b, sizeof b, "%.4f", c.side == 'B' ? 10.00 : 10.10);
            EXPECT_NE(boxes_[0].find(a), std::string::npos) << boxes_[0];
            EXPECT_NE(boxes_[0].find(b), std::string::npos) << boxes_[0];
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        const auto f = Split(frames[0]);
        EXPECT_EQ(f[kCondition], "LOS");
        EXPECT_EQ(f[kOpenClose], "ST");
        EXPECT_EQ(f[kQty], "300");
        EXPECT_EQ(f[kSide], c.side == 'B' ? "B" : "S");
        EXPECT_EQ(f[kTradeType], c.side == 'T' ? "S" : "M");
    }
}

TEST_F(OrderPane, StopLimitAndTrailingStopCarryTheirFields) {
    SetQuote(10.05, 10.00, 10.10);
    Answer<CStopOrderDlg>([](CStopOrderDlg& d) { Stop(d, 'B', "STL", 10.20, 10.30); });
    box_->SendStopOrder();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    auto f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "LMT");
    EXPECT_EQ(f[kPrice], "10.2000");
    EXPECT_EQ(f[kStop], "10.3000");

    Answer<CStopOrderDlg>([](CStopOrderDlg& d) {
        Stop(d, 'S', "TRL", 0, 0);
        d.m_trailAmount = 0.25;
        d.m_dollarFlag = 1;
        d.m_startPriceKind = 2;
    });
    box_->SendStopOrder();
    frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "TSS");
    EXPECT_EQ(f[kOpenClose], "ST");
    EXPECT_EQ(f[kPrice], "10.1000");   // start at the ask
    EXPECT_EQ(f[kStop], "0.2500");
    EXPECT_EQ(f[kRight], "P");

    // Cancelled dialog: nothing.
    onDialog_ = nullptr;
    box_->SendStopOrder();
    EXPECT_TRUE(Orders().empty());
}

TEST_F(OrderPane, ReserveOrders) {
    Answer<CReserveOrderDlg>([](CReserveOrderDlg& d) {
        d.m_side = 'B';
        d.m_typeText = "MKT";
        d.m_price = 10.0;
        d.m_reserveQuantity = 1000;
        d.m_displayQuantity = 100;
        d.m_tifLetter = 'D';
        d.m_qualifier = "ANY";
    });
    box_->SendReserveOrder();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    auto f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "RSM");
    EXPECT_EQ(f[kQty], "1000");
    EXPECT_EQ(f[kTifPeriod], "0");
    EXPECT_EQ(f[kRoute], "ENXT");
    EXPECT_NE(frames[0].find(",?14=100,"), std::string::npos) << frames[0];

    // Any type other than LMT or MKT is dropped without a word.
    Answer<CReserveOrderDlg>([](CReserveOrderDlg& d) {
        d.m_side = 'B';
        d.m_typeText = "STP";
        d.m_price = 10.0;
        d.m_reserveQuantity = 1000;
        d.m_displayQuantity = 100;
    });
    box_->SetMessageText("");
    box_->SendReserveOrder();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), "");

    // A reserve short after a down tick at the bid is refused.
    SetAccount('S', 5.0);
    WithState([](auto&, auto& o) { o.downTick = true; });
    Answer<CReserveOrderDlg>([](CReserveOrderDlg& d) {
        d.m_side = 'T';
        d.m_typeText = "LMT";
        d.m_price = 9.99;
        d.m_reserveQuantity = 1000;
        d.m_displayQuantity = 100;
    });
    box_->SendReserveOrder();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), Msg(IDS_SHORT_ON_DOWNTICK));
}

// Every order entry of the box, its buttons and its hotkey commands, against every refusal of
// the order gate: the box says why, nothing is queued, no order or cancel version stays behind,
// and nothing goes once the connection and the log-in data are back. With the gate open each
// entry sends, so every row reaches a send.
TEST_F(OrderPane, EveryEntryIsRefusedByEveryGateConditionAndNothingGoesLater) {
    using Entry = test_support::GateEntryOf<OrderPane>;
    auto button = [](pf::UINT id) {
        return [id](OrderPane& t) {
            pf::Wnd* b = t.box_->GetDlgItem(id);
            ASSERT_NE(b, nullptr) << id;
            t.box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED), b->GetSafeHwnd().ToLParam());
        };
    };
    auto command = [](pf::UINT id) {
        return [id](OrderPane& t) {
            t.box_->SetKeyText("F5");
            t.box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, 1), 0);
        };
    };
    auto stop = [](double price) {
        return [price](OrderPane& t) { t.Answer<CStopOrderDlg>([price](CStopOrderDlg& d) { Stop(d, 'S', "STP", price); }); };
    };
    auto reserve = [](double price) {
        return [price](OrderPane& t) {
            t.Answer<CReserveOrderDlg>([price](CReserveOrderDlg& d) {
                d.m_side = 'B';
                d.m_typeText = "LMT";
                d.m_price = price;
                d.m_reserveQuantity = 1000;
                d.m_displayQuantity = 100;
                d.m_tifLetter = 'D';
                d.m_qualifier = "ANY";
            });
        };
    };
    auto pane0 = [](OrderPane& t) { t.Pane("0"); };
    // A template offset that drives any base price below 0.
    auto offsetBelowZero = [](OrderPane&) {
        CAccelOrderOb& t = *g_HotkeyOrderList.front();
        t.SetMinus(1);
        t.SetDollarMode(1);
        t.SetDollarOffset(50);
    };
    const std::vector<Entry> entries = {
        {"Buy", button(IDC_EB_BUY), pane0},
        {"Sell", button(IDC_EB_SELL), pane0},
        {"Short", button(IDC_EB_SHORT), pane0},
        {"Stop", [stop, button](OrderPane& t) { if (!t.onDialog_) stop(10.05)(t); button(IDC_EB_STOP)(t); }, stop(0)},
        {"Reserve", [reserve, button](OrderPane& t) { if (!t.onDialog_) reserve(10)(t); button(IDC_EB_RESERVE)(t); },
         reserve(0)},
        {"Cancel", button(IDC_EB_CANCEL), nullptr},
        {"buy hotkey", command(CEuroBox::kCmdBuy), offsetBelowZero},
        {"sell hotkey", command(CEuroBox::kCmdOffer), offsetBelowZero},
        {"short hotkey", command(CEuroBox::kCmdShortSell), offsetBelowZero},
        {"automatic short hotkey", command(CEuroBox::kCmdAutoShort), offsetBelowZero},
        {"stop hotkey", [stop, command](OrderPane& t) { if (!t.onDialog_) stop(10.05)(t); command(CEuroBox::kCmdStop)(t); },
         stop(0)},
        {"reserve hotkey",
         [reserve, command](OrderPane& t) { if (!t.onDialog_) reserve(10)(t); command(CEuroBox::kCmdReserve)(t); },
         reserve(0)},
        {"sell all longs hotkey", command(CEuroBox::kCmdSellAllLongs), offsetBelowZero},
        {"buy all shorts hotkey", command(CEuroBox::kCmdBuyAllShorts), offsetBelowZero},
        {"exit all hotkey", command(CEuroBox::kCmdExitAll), offsetBelowZero},
        {"cancel last hotkey", command(CEuroBox::kCmdCancelLast), nullptr},
    };
    // Every cell starts from one order of the box that left, a long and a short position of the
    // box's market, a short-capable account and a hotkey template.
    test_support::GateTable table;
    table.entries = test_support::BindGateEntries(*this, entries);
    table.arrange = [this] {
        g_HotkeysEnabled.store(1);
        SetAccount('S', 5.0);
        SetQuote(10.05, 10.00, 10.10);
        Pane("10", "100");
        onDialog_ = nullptr;
        engine_->ResetWorkingOrders();
        for (auto list : {engine_->GetStockCashLongs(), engine_->GetStockShorts()})
            for (const char* sym : {"FRXYZ", "FRABC"}) list->RemovePosition(sym);
        AddPosition(*engine_->GetStockCashLongs(), "FRXYZ", 100, 9.9, 10.1, 10.0);
        AddPosition(*engine_->GetStockShorts(), "FRABC", 50, 2.9, 3.1, 3.0, 'S');
        g_HotkeyOrderList.clear();
        auto tmpl = test_support::AskLimitTemplate("F5");
        tmpl->SetQualifier("ANY");
        tmpl->SetPlus(0);
        tmpl->SetMinus(0);
        tmpl->SetFrequency(1);
        g_HotkeyOrderList.push_back(std::move(tmpl));
        box_->OnBuy();
        ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
        box_->SetMessageText("");
        boxes_.clear();
    };
    table.said = [this] { return test_support::LineAndBoxes(Message(), boxes_); };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, held = engine_->GetReserveOrders()->Count()] { EXPECT_EQ(engine_->GetReserveOrders()->Count(), held); };
    };
    table.sendsWhenOpen = test_support::AllSend;
    test_support::RunGateTable(table);
}

// The gate closes while the cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the box says why, the order stays working
// and stays the box's last, nothing is queued, and nothing goes after the reconnect and log-in.
TEST_F(OrderPane, ACancelRefusedAfterItsConfirmationSaysWhyAndLeavesTheOrder) {
    box_->OnBuy();
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
    std::string lastTrade;
    WithState([&](auto&, auto& o) { lastTrade = o.lastTradeId; });
    ASSERT_FALSE(lastTrade.empty());
    g_ConfirmOrders.store(1);
    const test_support::AskingWindow window{[this] { return Message(); },
                                            [this] { box_->SetMessageText(""); },
                                            &boxes_,
                                            &whileAsked_,
                                            [this] { loop_.PumpPending(); },
                                            [this] { return engine_->GetWorkingOrders().get(); }};
    const test_support::GateTable table = test_support::AskedTable(
        window,
        {{"Cancel", [this] { box_->OnCancelOrder(); }, nullptr},
         {"cancel last hotkey",
          [this] {
              box_->SetKeyText("F5");
              box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(CEuroBox::kCmdCancelLast, 1), 0);
          },
          nullptr}},
        {}, [this, &lastTrade] {
            EXPECT_EQ(box_->GetMessageColor(), pf::RGB(255, 0, 0));
            std::string after;
            WithState([&](auto&, auto& o) { after = o.lastTradeId; });
            EXPECT_EQ(after, lastTrade);
        });
    test_support::RunGateTable(table);
    // With the gate open the same cancel goes.
    box_->OnCancelOrder();
    EXPECT_EQ(test_support::TakeQueuedOrders().size(), 1u) << Message();
}

}  // namespace
}  // namespace eurotest
