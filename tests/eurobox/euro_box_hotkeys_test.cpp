// The European box's hotkeys: template orders (price, shares, frequency, confirmation), the gate,
// the automatic short sell, the cancel of the newest order with the SNET hold, and the exits,
// which close only positions of the box's own markets. Every order is read from the send queue.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Keys.h"
#include "tests/eurobox/euro_box_order_fixture.h"

namespace eurotest {
namespace {

// Adds hotkey templates and key presses to the box fixture. A test registers a template, presses
// its key with one of the box's commands, then reads the frames or the message line.
class Hotkeys : public EuroOrderTest {
protected:
    // The defaults give a 100-share order at the ask. As the tests here show, base 'B' prices from
    // the bid and 'L' from the last trade, while shares mode 'S' takes the template's count, 'C'
    // the position and 'D' the default quantity. The returned reference stays good when more
    // templates are added, because the list holds pointers; the fixture clears the list in SetUp
    // and TearDown.
    CAccelOrderOb& Template(const std::string& key, char base = 'A', char shares = 'S', int count = 100) {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText(key);
        t->SetPriceBase(base);
        t->SetSharesMode(shares);
        t->SetShares(count);
        t->SetRoute("ARCA");   // never used: hotkey orders take the box's route
        t->SetOrderType("LMT");
        t->SetQualifier("ANY");
        t->SetTif('D');
        t->SetPlus(0);
        t->SetMinus(0);
        t->SetFrequency(1);
        g_HotkeyOrderList.push_back(std::move(t));
        return *g_HotkeyOrderList.back();
    }

    // The key text has to be in place before the command runs, since that is how the handler finds
    // its template. The handler is called directly, without going through WM_COMMAND.
    void Press(const std::string& key, void (CEuroBox::*command)()) {
        box_->SetKeyText(key);
        (box_.get()->*command)();
    }
};

TEST_F(Hotkeys, TemplateWithFrequencyThreeSendsThreeConfirmedOrders) {
    CAccelOrderOb& t = Template("Ctrl+B", 'A', 'S', 250);
    t.SetFrequency(3);
    // Plus with a dollar offset of 0.02 adds to the ask: 10.01 + 0.02 = 10.03.
    t.SetPlus(1);
    t.SetDollarMode(1);
    t.SetDollarOffset(0.02);
    g_ConfirmOrders.store(1);
    // Each of the three orders asks for itself, so the No in the middle drops only the second one.
    answers_ = {pf::IDYES, pf::IDNO, pf::IDYES};
    Press("Ctrl+B", &CEuroBox::OnHotkeyBuy);
    EXPECT_EQ(boxes_.size(), 3u);
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 2u);   // the second was declined
    for (const std::string& frame : frames) {
        const auto f = Split(frame);
        EXPECT_EQ(f[kSymbol], "FRXYZ|FR0000001");
        EXPECT_EQ(f[kPrice], "10.0300");   // ask + 0.02
        EXPECT_EQ(f[kQty], "250");
        EXPECT_EQ(f[kSide], "B");
        EXPECT_EQ(f[kRoute], "ENXT");
    }
    std::string ref;
    // The reference is copied out under the box lock and used after the lock is released.
    WithState([&](auto&, auto& o) { ref = o.lastReferenceId; });
    EXPECT_STREQ(engine_->GetWorkingOrders()->FindEntry(ref)->GetNewest()->GetOrigin(), "HotKey");
    // The key text is used up by the press, so a second command would need a new key.
    EXPECT_TRUE(box_->GetKeyText().empty());
}

TEST_F(Hotkeys, KeysPressedInTheBoxMakeTheTemplatesKeyText) {
    auto send = [&](pf::UINT vk, bool down) {
        // Feeding a message straight to PreTranslateMessage does not change the keyboard state, so
        // the state of Ctrl is set by hand, and before the message that needs it.
        if (vk == pf::VK_CONTROL) pf::SetKeyDown(vk, down);
        pf::MSG msg;
        msg.hwnd = box_->GetSafeHwnd();
        msg.message = down ? pf::WM_KEYDOWN : pf::WM_KEYUP;
        msg.wParam = vk;
        // A key-up message carries the previous-state and transition bits set, hence the two !down
        // arguments.
        msg.lParam = pf::MakeKeyLParam(1, 0, false, false, !down, !down);
        box_->PreTranslateMessage(&msg);
    };
    send(pf::VK_CONTROL, true);
    send('B', true);
    EXPECT_EQ(box_->GetKeyText(), "Ctrl+B");
    // The keys are released before the command runs, so the text must outlive the key-up messages
    // for the template to be found.
    send('B', false);
    send(pf::VK_CONTROL, false);
    Template("Ctrl+B");
    box_->OnHotkeyBuy();
    EXPECT_EQ(Orders().size(), 1u);
    // The next combination starts afresh.
    send('C', true);
    EXPECT_EQ(box_->GetKeyText(), "C");
    send('C', false);
}

TEST_F(Hotkeys, CommandsAndButtonsReachTheirHandlers) {
    Template("F1", 'A', 'S', 10);
    // Account type 'S' lets the short rows through; type 'C' is refused in the tests below.
    SetAccount('S', 5.0);
    struct Case {
        pf::UINT cmd;
        const char* side;
        const char* tradeType;
    } cases[] = {{CEuroBox::kCmdBuy, "B", "M"},       {CEuroBox::kCmdBid, "B", "M"},
                 {CEuroBox::kCmdSell, "S", "M"},      {CEuroBox::kCmdOffer, "S", "M"},
                 {CEuroBox::kCmdShortSell, "S", "S"}, {CEuroBox::kCmdShortOffer, "S", "S"},
                 {CEuroBox::kCmdAutoShort, "S", "S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        // Set again for every row, because a hotkey order clears the text.
        box_->SetKeyText("F1");
        // The high word 1 marks the command as coming from an accelerator, as Windows does.
        box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(c.cmd, 1), 0);
        const auto frames = Orders();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Split(frames[0])[kSide], c.side);
        EXPECT_EQ(Split(frames[0])[kTradeType], c.tradeType);
    }
    box_->buyButton.Click();
    box_->sellButton.Click();
    box_->shortButton.Click();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 3u);
    // Sell and short share side S, so the third order is told apart by its trade type.
    EXPECT_EQ(Split(frames[0])[kSide] + Split(frames[1])[kSide] + Split(frames[2])[kTradeType], "BSS");
}

// Each refusal is followed by putting its switch back, so every step fails for one reason only and
// the last press can prove that no refusal left the box blocked.
TEST_F(Hotkeys, GateAndRefusals) {
    Template("F3");
    // Hotkeys switched off: nothing, and the key text goes.
    g_HotkeysEnabled.store(0);
    Press("F3", &CEuroBox::OnHotkeyBuy);
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(box_->GetKeyText().empty());
    g_HotkeysEnabled.store(1);

    // A key without a template does nothing.
    Press("F9", &CEuroBox::OnHotkeyBuy);
    EXPECT_TRUE(Orders().empty());

    // The main server down: the not-logged-in message, nothing sent.
    g_MainConnected.store(0);
    Press("F3", &CEuroBox::OnHotkeyBuy);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), Msg(IDS_LOGIN_DATA_PENDING));
    g_MainConnected.store(1);

    // A template in advanced mode is refused.
    Template("F4").SetAdvancedMode(2);
    Press("F4", &CEuroBox::OnHotkeyBuy);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), CEuroBox::kAdvancedTemplateText);

    // A route that went away.
    SetAvailableRoutes({"XTRA"});
    // The message names ENXT, the box's route, although the template says ARCA.
    Press("F3", &CEuroBox::OnHotkeySell);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), "ENXT " + Msg(IDS_ROUTE_NOT_AVAILABLE));
    SetAvailableRoutes({"ENXT", "XTRA"});

    // The gate still open afterwards: the next press sends.
    Press("F3", &CEuroBox::OnHotkeyBuy);
    EXPECT_EQ(Orders().size(), 1u);
}

TEST_F(Hotkeys, ShortTemplatePassesTheShortChecksAndTakesTheAdjustment) {
    Template("F5", 'B');
    SetAccount('C', 5.0);
    Press("F5", &CEuroBox::OnHotkeyShort);
    EXPECT_EQ(Message(), Msg(IDS_SHORT_NOT_ALLOWED));
    SetAccount('S', 5.0);
    // The account now allows shorts, so the down tick is the only thing left to refuse the order.
    WithState([](auto&, auto& o) { o.downTick = true; });
    Press("F5", &CEuroBox::OnHotkeyShort);
    EXPECT_EQ(Message(), Msg(IDS_SHORT_ON_DOWNTICK));
    // Covers both refused presses, since the queue was not drained between them.
    EXPECT_TRUE(Orders().empty());
    // The down tick is still set, but with the adjustment the order goes out at the bid plus the
    // offset: 9.99 + 0.01 = 10.00.
    WithState([](auto&, auto& o) { o.shortPriceAdjustment = 1, o.shortPriceOffset = 0.01; });
    Press("F5", &CEuroBox::OnHotkeyShort);
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    EXPECT_EQ(f[kPrice], "10.0000");
    EXPECT_EQ(f[kSide], "S");
    EXPECT_EQ(f[kTradeType], "S");
}

TEST_F(Hotkeys, ClosingTemplateClosesWhatThereIsOrSaysWhy) {
    Template("F6", 'B', 'C');
    Press("F6", &CEuroBox::OnHotkeySell);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), CEuroBox::kNothingToCloseText);

    AddPosition(*engine_->GetStockCashLongs(), "FRXYZ", 120, 9.9, 10.0, 10.0);
    // Cash and margin longs are closed together in one order, 120 + 30 = 150; the template's own
    // 100 shares play no part.
    AddPosition(*engine_->GetStockMarginLongs(), "FRXYZ", 30, 9.9, 10.0, 10.0, 'M');
    Press("F6", &CEuroBox::OnHotkeySell);
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Split(frames[0])[kQty], "150");
}

TEST_F(Hotkeys, AutoShortSellsTheFreeLongsElseShortsWithTheShortChecks) {
    // The frequency of 3 applies only to the short branch: the long position goes out as one order
    // of 150, the shorts further down as three.
    Template("F7", 'B', 'D').SetFrequency(3);
    AddPosition(*engine_->GetStockCashLongs(), "FRXYZ", 150, 9.9, 10.0, 10.0);
    Press("F7", &CEuroBox::AutoShortSell);
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    auto f = Split(frames[0]);
    EXPECT_EQ(f[kQty], "150");
    EXPECT_EQ(f[kSide], "S");
    EXPECT_EQ(f[kTradeType], "M");

    engine_->GetStockCashLongs()->SetQuantity("FRXYZ", 0);
    // The sell just sent is still among the working orders and is dropped as well, so the next
    // presses start with neither a position nor an open sell.
    engine_->ResetWorkingOrders();
    struct Case {
        const char* name;
        char account;
        char indicator;
        bool downTick;
        std::string message;
    } refusals[] = {
        {"cash account", 'C', 0, false, Msg(IDS_SHORT_NOT_ALLOWED)},
        {"not shortable", 'S', 'T', false, Msg(IDS_NOT_SHORTABLE)},
        {"down tick", 'S', 0, true, Msg(IDS_SHORT_ON_DOWNTICK)},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        SetAccount(c.account, 5.0);
        // Both values are written for every row, so a condition set by one row does not carry over
        // to the next.
        WithState([&](auto& q, auto& o) { q.shortSaleIndicator = c.indicator, o.downTick = c.downTick; });
        Press("F7", &CEuroBox::AutoShortSell);
        EXPECT_TRUE(Orders().empty());
        EXPECT_EQ(Message(), c.message);
    }
    SetAccount('S', 5.0);
    WithState([](auto& q, auto& o) { q.shortSaleIndicator = 0, o.downTick = false; });
    Press("F7", &CEuroBox::AutoShortSell);
    frames = Orders();
    ASSERT_EQ(frames.size(), 3u);
    f = Split(frames[0]);
    EXPECT_EQ(f[kQty], "100");   // the default quantity
    EXPECT_EQ(f[kTradeType], "S");
    std::string ref;
    WithState([&](auto&, auto& o) { ref = o.lastReferenceId; });
    // Orders from this command are recorded as "Manually", unlike the template buy above, which is
    // recorded as "HotKey".
    EXPECT_STREQ(engine_->GetWorkingOrders()->FindEntry(ref)->GetNewest()->GetOrigin(), "Manually");
}

TEST_F(Hotkeys, CancelLastOrderHoldsAnSnetMarketMakerOrderForSixSeconds) {
    struct Case {
        const char* mmid;
        int after;
        // The limit is exact: 5 seconds after sending the cancel is held, at 6 it goes out. INET
        // on the same route is not held even at 0 seconds.
        bool sent;
    } cases[] = {{"NITE", 5, false}, {"NITE", 6, true}, {"INET", 0, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mmid) + " +" + std::to_string(c.after));
        // Without the reset, the order of the row before would still be working.
        engine_->ResetWorkingOrders();
        boxes_.clear();
        const std::string id = "S" + std::to_string(++n);
        AddWorking(Working("FRXYZ", 'B', 'M', 100, "01-05-2026 09:30:00", "SNET", c.mmid), id);
        // The send time reads month first, so this is the same 5 January at 09:30 plus the row's
        // seconds.
        box_->now = LocalSeconds(2026, 1, 5, 9, 30, c.after);
        Press("", &CEuroBox::CancelLastOrder);
        const auto frames = Orders();
        if (c.sent) {
            ASSERT_EQ(frames.size(), 1u);
            // The literal is split because a hex escape takes every hex digit that follows, and
            // "\x01C" would become one character.
            EXPECT_EQ(frames[0], "\x01" "C," + id + ",,,,\x03");
            EXPECT_TRUE(boxes_.empty());
        } else {
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], Msg(IDS_CANCEL_TOO_SOON));
        }
    }
}

TEST_F(Hotkeys, CancelLastOrderSkipsDoneAndFilledOrders) {
    AddWorking(Working("FRXYZ", 'B', 'M', 100, "01-05-2026 09:30:00"), "OPEN");
    COrderTicket filled = Working("FRXYZ", 'B', 'M', 100, "01-05-2026 09:30:00");
    // The status still says the order is working; the open quantity of zero is what rules it out.
    filled.SetUnfilledQty(0);
    AddWorking(filled, "FILLED");   // the newest, but nothing left to cancel
    Press("", &CEuroBox::CancelLastOrder);
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "\x01" "C,OPEN,,,,\x03");
}

TEST_F(Hotkeys, ExitAllSellsLongsThenCoversShortsOfTheBoxsMarketsOnly) {
    Template("F8", 'L', 'D');
    AddPosition(*engine_->GetStockCashLongs(), "FRXYZ", 100, 9.9, 10.1, 10.0);
    AddPosition(*engine_->GetStockMarginLongs(), "NLAAA", 200, 4.9, 5.1, 5.0, 'M');
    AddPosition(*engine_->GetStockCashLongs(), "USMSFT", 300, 19.9, 20.1, 20.0, 'C', "USD");
    // DEBBB is in EUR like the box's own stocks and still stays open, so the currency alone does
    // not decide; USMSFT is left out too.
    AddPosition(*engine_->GetStockCashLongs(), "DEBBB", 400, 7.9, 8.1, 8.0);
    AddPosition(*engine_->GetStockShorts(), "BECCC", 50, 2.9, 3.1, 3.0, 'S');
    Press("F8", &CEuroBox::ExitAllPositions);
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 3u);
    // The fields are gathered in sending order, so the comparisons below also check that the short
    // is covered after the longs are sold.
    std::vector<std::string> symbols, sides, qtys, prices;
    for (const auto& frame : frames) {
        const auto f = Split(frame);
        symbols.push_back(f[kSymbol]);
        sides.push_back(f[kSide]);
        qtys.push_back(f[kQty]);
        prices.push_back(f[kPrice]);
        EXPECT_EQ(f[kRoute], "ENXT");
        EXPECT_NE(frame.find("?19=EUR"), std::string::npos);
    }
    // The box's own symbol keeps its instrument code; another symbol never takes it.
    EXPECT_EQ(symbols, (std::vector<std::string>{"FRXYZ|FR0000001", "NLAAA", "BECCC"}));
    EXPECT_EQ(sides, (std::vector<std::string>{"S", "S", "B"}));
    // Mode 'D' does not bring in the default quantity here; each order takes the size of its
    // position.
    EXPECT_EQ(qtys, (std::vector<std::string>{"100", "200", "50"}));
    // Bid, ask and last differ in each position, so these prices can only be each symbol's own
    // last price.
    EXPECT_EQ(prices, (std::vector<std::string>{"10.0000", "5.0000", "3.0000"}));

    // Nothing left to close: nothing sent, and the box says why.
    engine_->GetStockCashLongs()->SetQuantity("FRXYZ", 0);
    engine_->GetStockMarginLongs()->SetQuantity("NLAAA", 0);
    engine_->GetStockShorts()->SetQuantity("BECCC", 0);
    Press("F8", &CEuroBox::ExitAllPositions);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Message(), CEuroBox::kNothingToCloseText);
}

}  // namespace
}  // namespace eurotest
