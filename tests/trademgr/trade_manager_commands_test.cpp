// The trade manager's commands: the position exits under [HotKey] Enable, their share count and
// their busy guard, a hotkey of another pane reaching the view, and the exports of the trade log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/Input.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrMessages.h"
#include "trademgr/TradeMgrSheet.h"
#include "trademgr/TradeMngChildWnd.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "platform/base/Clock.h"
#include "trading/CancelReplace.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------- the window

class TradeManagerCommandsTest : public test_support::DataWindowTest {
protected:
    TradeManagerCommandsTest() : DataWindowTest(31831, "TradeManagerCommandsTest") {}
    void RegisterKinds() override { RegisterTradeMgrKinds(); }
    // The base window is set up first, then the engine and the global switches, and the view is
    // opened last, so it already finds an engine, an account and a connection. Tests that need
    // another state change the switches afterwards.
    void SetUp() override {
        DataWindowTest::SetUp();
        // The closed names are static state of the class. They are forgotten here and again in
        // TearDown, so nothing passes from one test to the next.
        CTradeManager::ForgetClosedNames();
        engine_ = std::make_unique<CTradeEngine>();
        // The global is a plain pointer and engine_ keeps the ownership. TearDown therefore sets
        // the global to null before it resets engine_.
        g_TradeEngine = engine_.get();
        g_HotkeysEnabled.store(1);
        // With confirmations off a command goes straight to the queue. The tests about the
        // confirmation box turn them on for themselves.
        g_ConfirmOrders.store(0);
        g_ServerLock.store(0);
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_SelectedAccount.Set("ACC1");
        SetAvailableRoutes({"ARCA"});
        // The only template: a limit order priced from base 'L' with offset 0. A position whose
        // last price is 20.0 is therefore sold at 20.0, and a key text other than "Ctrl+F1" finds
        // nothing.
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText("Ctrl+F1");
        t->SetPriceBase('L');
        t->SetRoute("ARCA");
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetDollarOffset(0);
        g_HotkeyOrderList.clear();
        g_HotkeyOrderList.push_back(std::move(t));
        view_ = Open();
        ASSERT_NE(view_, nullptr);
        // Whatever opening the window queued is thrown away, so the tests count only the messages
        // of their own commands.
        test_support::DrainMainQueue();
    }
    void TearDown() override {
        // The base closes down first, while the engine and the templates still exist. Only then
        // are they taken away.
        DataWindowTest::TearDown();
        g_HotkeyOrderList.clear();
        SetAvailableRoutes({});
        g_TradeEngine = nullptr;
        engine_.reset();
        CTradeManager::ForgetClosedNames();
    }
    std::vector<std::string> said_;
    // What the boxes said, one after another.
    std::string Said() const {
        // Each text is followed by a bar, the last one too: "a" and "b" give "a|b|", and no box at
        // all gives an empty string.
        std::string said;
        for (const std::string& b : said_) said += b + "|";
        return said;
    }
    // A working buy of 100 MSFT at 12, W9, at the head of the list.
    void WorkingW9() {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol("USMSFT");
        t.SetSide('B');
        t.SetTradeType('C');
        t.SetQuantity(100);
        t.SetUnfilledQty(100);
        t.SetPrice(12.0);
        t.SetTradeCondition("LMT");
        t.SetRoute("ARCA");
        t.SetOrderId("W9");
        t.SetStatus('0');
        // A fatal assertion in a helper leaves only the helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(t, "W9"));
    }
    // Looks up the first trade manager window in the registry, under the registry's lock. The cast
    // gives null if the window there is of another class. The lock is released on return, so the
    // pointer is good only as long as the window stays open.
    static CTradeManager* View() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeManager);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTradeManager*>(reg.WindowAtLocked(0));
    }
    // Any result other than 1 counts as a failure and gives null, which SetUp catches with its
    // assertion.
    CTradeManager* Open() { return OpenWindowWithinLimit(WindowKind::TradeManager) == 1 ? View() : nullptr; }

    // Puts a position into one of the engine's lists. The tranche goes in first, under its symbol,
    // and the totals are then set on that symbol. The average price is fixed at 10.0; `last` is
    // the one that decides the price of an exit.
    static void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, double last) {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.kind = 'S';
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, 10.0);
        list->SetLastPrice(symbol, last);
    }
    // Ctrl+F6 bound to selling all longs, with the template of that key.
    void BindCtrlF6ToSellAllLongs() {
        // StartHotkeys comes before the manager is fetched, and the frame table is updated after
        // the key is added so that the new key takes part in it. The template moves to "Ctrl+F6"
        // too, so "Ctrl+F1" finds none from here on. Tests that call this end with ReleaseHotkeys.
        StartHotkeys(main_.get());
        CAcceleratorManager* keys = GetAppAcceleratorManager();
        ASSERT_NE(keys, nullptr);
        keys->FindCommand(ID_TM_SELL_ALL_LONGS)->AddKey(CAccelsOb(kKeyFlagVirtual | kKeyFlagCtrl, pf::VK_F6, false));
        ASSERT_TRUE(keys->UpdateFrameTable());
        g_HotkeyOrderList.front()->SetKeyText("Ctrl+F6");
    }
    // A sell order that already holds shares of a position, so an exit must leave them out. It is
    // entered under the fixed ID "W1", so a second call in one test would use the same ID again.
    void WorkingSell(const char* symbol, int quantity, char tradeType) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol(symbol);
        t.SetSide('S');
        t.SetTradeType(tradeType);
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetPrice(12.0);
        t.SetTradeCondition("LMT");
        t.SetStatus('0');
        ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(t, "W1"));
    }
    // The new orders that reached the main server's queue.
    static std::vector<std::string> SentOrders() {
        // The call empties the queue: a second call sees only what came after the first, and
        // messages of other kinds are lost with it. The kind is the second byte, after the opening
        // mark, and the length is checked before it is read.
        std::vector<std::string> out;
        for (const std::string& f : test_support::DrainMainQueue())
            if (f.size() > 2 && f[1] == 'S') out.push_back(f);
        return out;
    }
    // The parameter carries the address of the string, not a copy. That works because SendMessage
    // returns only after the view has handled the message, while `key` is still alive.
    void SellAllLongs(const std::string& key) { view_->SendMessage(WM_SELL_ALL_LONGS, reinterpret_cast<pf::WPARAM>(&key), 0); }

    std::unique_ptr<CTradeEngine> engine_;
    CTradeManager* view_ = nullptr;
};

TEST_F(TradeManagerCommandsTest, SellAllLongsSendsWhatNoWorkingOrderHoldsAndNothingWithHotkeysOff) {
    // 200 cash and 100 margin shares make 300. The working sell holds 100 of them, so 200 are left
    // to sell, and they go as one order.
    Hold(engine_->GetStockCashLongs(), "USIBM", 200, 20.0);
    Hold(engine_->GetStockMarginLongs(), "USIBM", 100, 20.0);
    WorkingSell("USIBM", 100, 'C');
    // The list already has the working sell in it, so the later checks compare with this count and
    // not with zero.
    const size_t working = engine_->GetWorkingOrders()->Entries().size();

    g_HotkeysEnabled.store(0);
    SellAllLongs("Ctrl+F1");
    EXPECT_TRUE(SentOrders().empty());
    EXPECT_EQ(engine_->GetWorkingOrders()->Entries().size(), working);

    g_HotkeysEnabled.store(1);
    SellAllLongs("Ctrl+F3");   // no template for that key: nothing
    EXPECT_TRUE(SentOrders().empty());

    SellAllLongs("Ctrl+F1");
    // Kept in a variable because reading the queue empties it, and both the count and the text are
    // checked.
    const std::vector<std::string> sent = SentOrders();
    ASSERT_EQ(sent.size(), 1u);
    const auto entries = engine_->GetWorkingOrders()->Entries();
    ASSERT_EQ(entries.size(), working + 1);
    // A new order goes to the head of the list, so the front entry is the exit just sent and not
    // the older W1.
    const CTicketPtr order = entries.front().versions->GetNewest();
    EXPECT_EQ(order->GetQuantity(), 200);
    EXPECT_EQ(order->GetSide(), 'S');
    EXPECT_STREQ(order->GetSymbol(), "USIBM");
    EXPECT_DOUBLE_EQ(order->GetPrice(), 20.0);
    // Only "IBM" is looked for, so the check holds whether or not the message carries the "US"
    // prefix of the symbol key.
    EXPECT_NE(sent[0].find("IBM"), std::string::npos) << sent[0];
    // The busy guard must be back at 1 once the command is done, or the next command would be
    // ignored.
    EXPECT_EQ(view_->Idle().load(), 1);
}

TEST_F(TradeManagerCommandsTest, AnExitPricedAtZeroIsRefused) {
    // A last price of 0 with the template's offset of 0 gives an order price of 0, though there
    // are 100 shares to sell.
    Hold(engine_->GetStockCashLongs(), "USIBM", 100, 0.0);
    SellAllLongs("Ctrl+F1");
    EXPECT_TRUE(SentOrders().empty());
    // Checked as fatal because back() on an empty list is undefined.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, pf::LoadString(IDS_PRICE_ZERO));
}

TEST_F(TradeManagerCommandsTest, ASecondActionIsIgnoredWhileTheConfirmationIsOpen) {
    Hold(engine_->GetStockCashLongs(), "USIBM", 100, 20.0);
    g_ConfirmOrders.store(1);
    int boxes = 0;
    {
        // The responder runs inside the first command, while that command waits for its answer.
        // The three messages sent from here thus meet a view that is still busy. The braces end
        // the responder before the results are checked.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind != pf::ModalKind::MessageBox) return pf::ModalDefaultResult(req);
            ++boxes;
            // The user presses the hotkeys again while the box is up.
            SellAllLongs("Ctrl+F1");
            const std::string key = "Ctrl+F1";
            view_->SendMessage(WM_CANCEL_REPLACE_FIRST, reinterpret_cast<pf::WPARAM>(&key), 0);
            view_->SendMessage(WM_CANCEL_LAST_ORDER, 0, 0);
            // Yes lets the first command go on, so exactly one order is expected. Had a nested
            // command got through, `boxes` or the number of orders would be higher.
            return pf::IDYES;
        });
        SellAllLongs("Ctrl+F1");
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(SentOrders().size(), 1u);
    EXPECT_EQ(view_->Idle().load(), 1);
}

// The view's order commands against every refusal of the order gate: the box says why,
// nothing is queued, no order or cancel version stays behind, and nothing goes once the
// connection and the log-in data are back. With the gate open each command sends.
TEST_F(TradeManagerCommandsTest, EveryCommandIsRefusedByEveryGateConditionAndNothingGoesLater) {
    // The actions below hold this string by reference and pass its address on, so it has to live
    // until the last of them has been pressed.
    const std::string key = "Ctrl+F1";
    // Makes the action that presses one command. `message` is copied into it, since the parameter
    // is gone by the time the action runs.
    auto send = [this, &key](pf::UINT message) {
        return [this, &key, message] {
            view_->SendMessage(message, message == WM_CANCEL_LAST_ORDER ? 0 : reinterpret_cast<pf::WPARAM>(&key), 0);
        };
    };
    // An offset that takes every last price below 0.
    auto offsetBelowZero = [] {
        // The sign is turned to minus and the offset set to 100. The last prices that `arrange`
        // sets are 20 and 30, so both end up far below 0.
        CAccelOrderOb& tmpl = *g_HotkeyOrderList.front();
        tmpl.SetPlus(0);
        tmpl.SetMinus(1);
        tmpl.SetDollarMode(1);
        tmpl.SetDollarOffset(100);
    };
    test_support::GateTable table;
    // The cancels and the change get no offset action. The change has to stay the last entry,
    // because the end of the test presses entries.back().
    table.entries = {
        {"sell all longs", send(WM_SELL_ALL_LONGS), offsetBelowZero},
        {"buy all shorts", send(WM_BUY_ALL_SHORTS), offsetBelowZero},
        {"exit all", send(WM_EXIT_ALL_POSITIONS), offsetBelowZero},
        {"cancel last", send(WM_CANCEL_LAST_ORDER), nullptr},
        {"cancel all", send(WM_CANCEL_ALL_ORDERS), nullptr},
        {"cancel-replace", send(WM_CANCEL_REPLACE_FIRST), nullptr},
    };
    // The change of the open-orders pane's top order, as the program finds the working orders.
    SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
    auto* openOrders = dynamic_cast<CTradeMngOpenOrder*>(view_->GetParentSplitter()->GetPane(CTradeMngOpenOrder::kRow, 0));
    ASSERT_NE(openOrders, nullptr);
    int dialogs = 0;
    // The old responder is dropped first. With the assignment alone the new one would be built
    // while the old one was still in place, and their scopes would overlap the wrong way round.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([this, &dialogs](pf::ModalRequest& r) -> pf::INT_PTR {
        // Message boxes are kept by text and all other modal requests are only counted, so a
        // change dialog that opens can be told from a refusal.
        if (r.kind == pf::ModalKind::MessageBox) said_.push_back(r.text);
        else ++dialogs;
        return pf::ModalDefaultResult(r);
    });
    table.arrange = [this, openOrders, &dialogs] {
        // The lists are emptied before they are filled, so every case starts from the same state:
        // 200 USIBM long, 50 USTSLA short and the one order W9.
        engine_->ResetWorkingOrders();
        engine_->ResetStockCashLongs();
        engine_->ResetStockShorts();
        Hold(engine_->GetStockCashLongs(), "USIBM", 200, 20.0);
        Hold(engine_->GetStockShorts(), "USTSLA", 50, 30.0);
        ASSERT_NO_FATAL_FAILURE(WorkingW9());
        CAccelOrderOb& tmpl = *g_HotkeyOrderList.front();
        // Turns the sign back to plus, which undoes the minus an earlier case may have left in the
        // template.
        tmpl.SetPlus(1);
        tmpl.SetMinus(0);
        // The pane is filled after W9 is in the list, so that W9 is its top order when the change
        // is pressed.
        openOrders->FillOrderList();
        // The queue and the records are cleared last, so that nothing from the preparation counts
        // as an effect of the command.
        test_support::TakeQueuedOrders();
        said_.clear();
        dialogs = 0;
    };
    table.said = [this] { return Said(); };
    // The change says a full queue in its own words.
    table.texts = [](const test_support::GateRefusal& r, const test_support::GateEntry& e) {
        // Each case expects exactly one text. Only the pair of the change and a full queue has its
        // own; all other pairs use the gate's text for the reason.
        return std::vector<std::string>{e.name == "cancel-replace" && r.reason == OrderGateReason::QueueFull
                                            ? pf::LoadString(IDS_REPLACE_NOT_QUEUED)
                                            : OrderGateText(r.reason)};
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    // Gives back a check to be run later, not a result. `dialogs` is held by reference, so the
    // check sees its value at the time it runs.
    table.keeps = [this, &dialogs](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, &dialogs] {
            EXPECT_EQ(view_->Idle().load(), 1);
            EXPECT_EQ(dialogs, 0) << "the gate answers before the change dialog opens";
        };
    };
    // The change dialog, answered here with Cancel, sends nothing: it is shown to open below.
    table.sendsWhenOpen = [](const test_support::GateEntry& e) { return e.name != "cancel-replace"; };
    test_support::RunGateTable(table);

    // The table leaves its last case behind it, so the gate is opened and the orders are arranged
    // afresh before the final press.
    test_support::OpenOrderGate();
    table.arrange();
    table.entries.back().press();
    EXPECT_EQ(dialogs, 1) << "with the gate open the key opens the change of the top order";
    // The hooks hold this fixture's pointer, so they are taken out before the fixture goes.
    SetCancelReplaceHooks({});
    // The responder refers to the local `dialogs` and must not outlive this function. TearDown
    // would otherwise close the window with that reference dangling.
    responder_.reset();
}

// The gate closes while a cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the box says why, the order keeps its
// version, and nothing goes once the connection and the log-in data are back.
TEST_F(TradeManagerCommandsTest, ACancelRefusedAfterItsConfirmationSaysWhy) {
    const std::string key = "Ctrl+F1";
    g_ConfirmOrders.store(1);
    // The fixture's own responder makes way for the one below, which answers the confirmations and
    // closes the gate while they are open.
    responder_.reset();
    test_support::GateClosingConfirmations confirmations(said_);
    test_support::GateTable table;
    for (const pf::UINT message : {WM_CANCEL_LAST_ORDER, WM_CANCEL_ALL_ORDERS})
        table.entries.push_back({message == WM_CANCEL_LAST_ORDER ? "cancel last" : "cancel all",
                                 [this, message, &key] {
                                     view_->SendMessage(message, message == WM_CANCEL_LAST_ORDER ? 0 : reinterpret_cast<pf::WPARAM>(&key), 0);
                                     // Messages that the command posted are handled here, before
                                     // the results are looked at.
                                     loop_.PumpPending();
                                 },
                                 nullptr});
    // Only cancels are pressed here, so the working order W9 is enough and no positions are
    // needed.
    table.arrange = [this] {
        engine_->ResetWorkingOrders();
        ASSERT_NO_FATAL_FAILURE(WorkingW9());
        test_support::TakeQueuedOrders();
        said_.clear();
    };
    table.said = [this] { return Said(); };
    table.pump = [this] { loop_.PumpPending(); };
    table.whileAsked = confirmations.Hook();
    table.keeps = [this](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        // `r` is held by reference, so the refusal it names has to exist until this check has run.
        return [this, &r] {
            // Two boxes: the confirmation at index 0 and the refusal at index 1. The size check is
            // fatal because the next line reads index 1.
            ASSERT_EQ(said_.size(), 2u);
            EXPECT_EQ(said_[1], OrderGateText(r.reason));
            // A cancel adds a version to the order's entry, so a count of 1 shows that none was
            // left behind.
            EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("W9")->Count(), 1);
        };
    };
    test_support::RunGateTable(table);
}

TEST_F(TradeManagerCommandsTest, AHotkeyOfAnotherPaneReachesTheViewWithItsKeyText) {
    Hold(engine_->GetStockCashLongs(), "USIBM", 100, 20.0);
    auto* frame = dynamic_cast<CTradeMngChildWnd*>(view_->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    // The activity-log pane has the focus; the frame's handler passes command 252 on.
    frame->Core().KeyText() = "Ctrl+F1";
    // The 1 in the high word marks the command as coming from an accelerator key and not from a
    // menu.
    frame->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(ID_TM_SELL_ALL_LONGS, 1), 0);
    EXPECT_EQ(SentOrders().size(), 1u);
    // The key text is used up by the command. It has to be set again before the next one, as
    // below.
    EXPECT_EQ(frame->GetKeyText(), "");
    // Another key text finds no template.
    Hold(engine_->GetStockShorts(), "USTSLA", 50, 30.0);
    // There are 50 shares short to buy back, so the empty queue comes from the key text and not
    // from a missing position.
    frame->Core().KeyText() = "Ctrl+F2";
    frame->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(ID_TM_BUY_ALL_SHORTS, 1), 0);
    EXPECT_TRUE(SentOrders().empty());
}

TEST_F(TradeManagerCommandsTest, CancelLastSkipsAFilledOrderAndWaitsSixSecondsForSnet) {
    pf::ManualClock clock;
    // The clock is put in place before any order is added, so the send times and the waiting time
    // are measured on the same clock.
    pf::SetClockSource(&clock);
    auto add = [&](const char* id, int unfilled, const char* route, const char* mmid) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol("USIBM");
        t.SetSide('B');
        t.SetQuantity(100);
        t.SetUnfilledQty(unfilled);
        t.SetPrice(12.0);
        t.SetTradeCondition("LMT");
        t.SetRoute(route);
        t.SetMMID(mmid);
        t.SetOrderId(id);
        t.SetStatus('0');
        t.SetSendTime(OrderTimeNow());
        ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(t, id));
    };
    add("OPEN1", 100, "SNET", "GSCO");   // older, open, through a market maker
    add("DONE1", 0, "ARCA", "");          // newest, filled
    // 5000 ms after the send is less than six seconds, so the cancel is refused with a box and
    // nothing is queued.
    clock.Advance(5000);
    view_->SendMessage(WM_CANCEL_LAST_ORDER, 0, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, pf::LoadString(IDS_CANCEL_TOO_SOON));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());

    // Another 1000 ms makes exactly 6000 ms since the send, and that is already enough.
    clock.Advance(1000);
    view_->SendMessage(WM_CANCEL_LAST_ORDER, 0, 0);
    const std::vector<std::string> sent = test_support::DrainMainQueue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("OPEN1"), std::string::npos) << sent[0];
    // The cancel shows as a new version with status 'A' on OPEN1. The filled order in front of it
    // was passed over and still has its single version.
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("OPEN1")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("DONE1")->Count(), 1);
    pf::SetClockSource(nullptr);
}

TEST_F(TradeManagerCommandsTest, AnAccountSwitchNamesEachClientHeldOrderItDrops) {
    COrderTicket reserve;
    reserve.SetOrderKind('S');
    reserve.SetSymbol("USIBM");
    reserve.SetSide('B');
    reserve.SetQuantity(1000);
    reserve.SetUnfilledQty(1000);
    reserve.SetPrice(12.5);
    reserve.SetTradeCondition("LMT");
    ASSERT_TRUE(engine_->GetReserveOrders()->AddFront(reserve, "R1"));
    COrderTicket described = reserve;
    // The expected text comes from the ticket's own formatter, so the test follows a change in its
    // wording.
    const std::string description = described.FormatDescription();

    g_AccountList.Clear();
    g_AccountList.Add("ACC1");
    g_AccountList.Add("ACC2");
    std::vector<std::string> texts;
    // The responder reads this by reference, so one responder can cancel the first choice and
    // accept the second.
    pf::INT_PTR answer = pf::IDCANCEL;
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind == pf::ModalKind::Dialog) {
            // The request is already set while the choice is open. That is why a cancel has to
            // take it back, which is checked after the first command.
            EXPECT_EQ(g_AccountSwitchRequested.load(), 1);
            return answer;
        }
        if (req.kind == pf::ModalKind::MessageBox) texts.push_back(req.text);
        return pf::ModalDefaultResult(req);
    });
    view_->SendMessage(pf::WM_COMMAND, ID_TM_SWITCH_ACCOUNT, 0);
    EXPECT_EQ(g_AccountSwitchRequested.load(), 0);   // a cancelled choice withdraws the request
    // The front text is read only if the check fails, so an empty list is never asked for its
    // first element.
    EXPECT_TRUE(texts.empty()) << texts.front();

    answer = pf::IDOK;
    view_->SendMessage(pf::WM_COMMAND, ID_TM_SWITCH_ACCOUNT, 0);
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the resource string.
    EXPECT_EQ(texts[0].rfind(pf::LoadString(IDS_TM_SWITCH_DROPS_ORDERS), 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(description), std::string::npos) << texts[0];
    // After an accepted choice the request is cleared by hand, so that the next test does not
    // start with a pending switch.
    g_AccountSwitchRequested.store(0);
    g_AccountList.Clear();
}

TEST_F(TradeManagerCommandsTest, CtrlF6PressedInTheActivityLogPaneSellsTheLongs) {
    Hold(engine_->GetStockCashLongs(), "USIBM", 100, 20.0);
    ASSERT_NO_FATAL_FAILURE(BindCtrlF6ToSellAllLongs());
    pf::Wnd* pane = view_->GetParentSplitter()->GetPane(2, 0);
    ASSERT_NE(pane, nullptr);
    // The focus goes to the pane's first child if it has one, otherwise to the pane itself. The
    // key must reach the view from either.
    pf::Wnd* focus = pane->GetWindow(pf::GW_CHILD);
    (focus != nullptr ? focus : pane)->SetFocus();
    pf::InputInjector().PressKey(pf::VK_F6, pf::MOD_CONTROL);
    const std::vector<std::string> sent = SentOrders();
    EXPECT_EQ(sent.size(), 1u);
    ReleaseHotkeys();
}

// The sheet's pages take hotkeys through the same key path as the frames: a modifier held
// across two hotkeys belongs to both, and a click on a tab leaves the keys working.
TEST_F(TradeManagerCommandsTest, PagesKeepAHeldCtrlAndTakeHotkeysAfterATabClick) {
    ASSERT_NO_FATAL_FAILURE(BindCtrlF6ToSellAllLongs());
    CSheet* sheet = view_->GetSheet();
    pf::InputInjector in;

    // Ctrl stays down over two presses of F6: two exits, each with the template of Ctrl+F6.
    sheet->m_page1.m_list.SetFocus();
    Hold(engine_->GetStockCashLongs(), "USIBM", 100, 20.0);
    in.KeyDown(pf::VK_CONTROL);
    in.PressKey(pf::VK_F6);
    // Reading the queue here also empties it, so the check after the second press cannot be met by
    // the first order.
    EXPECT_EQ(SentOrders().size(), 1u);
    // The 100 USIBM are now held by the first exit, so the second press needs a fresh position to
    // sell.
    Hold(engine_->GetStockCashLongs(), "USMSFT", 100, 20.0);
    in.PressKey(pf::VK_F6);
    in.KeyUp(pf::VK_CONTROL);
    const auto has = [](const std::vector<std::string>& frames, const char* symbol) {
        for (const std::string& f : frames)
            if (f.find(symbol) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(SentOrders(), "MSFT")) << "the second Ctrl+F6 lost its Ctrl";

    // A click on a tab moves to that page; the next hotkey still works.
    pf::Wnd* tab = sheet->GetTabControl();
    ASSERT_NE(tab, nullptr);
    pf::RECT r{};
    // Tab indexes start at 0, so this is the second tab. The click goes to the middle of its
    // rectangle: edges at 60 and 120 would give 90.
    ASSERT_TRUE(dynamic_cast<pf::TabCtrl*>(tab)->GetItemRect(1, &r));
    in.Click(tab, pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    // The focus must land on the new page's list and not stay on the tab control.
    EXPECT_EQ(pf::Wnd::GetFocus(), &sheet->m_page2.m_list);
    Hold(engine_->GetStockCashLongs(), "USORCL", 100, 20.0);
    in.PressKey(pf::VK_F6, pf::MOD_CONTROL);
    EXPECT_TRUE(has(SentOrders(), "ORCL")) << "no hotkey after the tab click";
    ReleaseHotkeys();
}

// ---------------------------------------------------------------- exports

class TradeManagerExportTest : public TradeManagerCommandsTest {
protected:
    pf::ListCtrl& Log() { return view_->GetSheet()->m_page1.m_list; }
    // Column 0 is left empty and the cells start at column 1, so 18 cells fill columns 1 to 18. A
    // shorter row leaves the remaining columns empty.
    int AddRow(const std::vector<std::string>& cells) {
        pf::ListCtrl& log = Log();
        const int item = log.InsertItem(log.GetItemCount(), "");
        for (size_t c = 0; c < cells.size(); ++c) log.SetItemText(item, static_cast<int>(c + 1), cells[c]);
        return item;
    }
    static std::string Read(const std::filesystem::path& p) {
        // Opened as binary so that line ends arrive as they were written. A file that cannot be
        // opened gives an empty string, which then fails the caller's check.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Clear() { Log().DeleteAllItems(); }
    std::vector<std::string> boxTexts_;
};

TEST_F(TradeManagerExportTest, TextKeepsTheLayoutAndCsvKeepsACommaInOneField) {
    Clear();
    AddRow({"Executed", "Buy", "100", "100", "0", "IBM", "USD", "20.0000", "LMT", "ARCA", "ARCA", "ANY", "DAY", "T",
            "12-31-2003", "09:30:01", "T123", "Bought, at last"});
    const auto txt = dir_ / "log.txt";
    // The second argument picks the format: 1 writes the padded text layout, 2 writes CSV.
    ASSERT_TRUE(CTradeManager::WriteOrderList(Log(), 1, txt.string(), nullptr));
    std::string line;
    std::istringstream lines(Read(txt));
    std::getline(lines, line);
    EXPECT_EQ(line,
              "              Status,           Side,  Quantity,      Fill,    Unfill,                  Symbol,Currency,"
              "               Price, Trade Condition,    MMID,  Route, Qualifier,    TIF, Liquidity,      Date,      "
              "Time,                         TradeID,Description");
    std::getline(lines, line);
    // Values are padded on the left to the width of their heading: "Executed" gets 12 spaces and
    // "Status" 14, both making 20. The description comes last and is not padded, so its comma
    // stands there unquoted.
    EXPECT_EQ(line,
              "            Executed,            Buy,       100,       100,         0,                     IBM,     USD,"
              "             20.0000,             LMT,    ARCA,   ARCA,       ANY,    DAY,         T,12-31-2003,  "
              "09:30:01,                            T123,Bought, at last");

    const auto csv = dir_ / "log.csv";
    ASSERT_TRUE(CTradeManager::WriteOrderList(Log(), 2, csv.string(), nullptr));
    std::istringstream rows(Read(csv));
    std::getline(rows, line);
    EXPECT_EQ(line.substr(0, 24), "\"Status\",\"Side\",\"Quantit");
    std::getline(rows, line);
    // getline takes away only the line feed. The carriage return left at the end shows that CSV
    // lines end in both characters.
    EXPECT_EQ(line, "\"Executed\",\"Buy\",\"100\",\"100\",\"0\",\"IBM\",\"USD\",\"20.0000\",\"LMT\",\"ARCA\",\"ARCA\","
                    "\"ANY\",\"DAY\",\"T\",\"12-31-2003\",\"09:30:01\",\"T123\",\"Bought, at last\"\r");

    // A long description and a quote: the text layout cuts at 255 characters, CSV keeps all.
    Clear();
    // The start is 9 characters long, so the whole text has 309. The text layout keeps those 9 and
    // 246 of the x's.
    const std::string longText = "say \"hi\" " + std::string(300, 'x');
    AddRow({"Sent", "Buy", "1", "0", "1", "IBM", "USD", "1", "LMT", "", "", "", "", "", "", "", "", longText});
    ASSERT_TRUE(CTradeManager::WriteOrderList(Log(), 1, txt.string(), nullptr));
    // The comma before and the line feed after pin the cut to exactly 255 characters; one more or
    // one fewer would not match.
    EXPECT_NE(Read(txt).find("," + longText.substr(0, 255) + "\n"), std::string::npos);
    ASSERT_TRUE(CTradeManager::WriteOrderList(Log(), 2, csv.string(), nullptr));
    // In CSV each quote inside the field is doubled, and all 300 x's are there before the closing
    // quote.
    EXPECT_NE(Read(csv).find(",\"say \"\"hi\"\" " + std::string(300, 'x') + "\"\r\n"), std::string::npos);
}

TEST_F(TradeManagerExportTest, ExportingTwiceReplacesTheFileAndAFailureIsReported) {
    Clear();
    AddRow({"Sent", "Sell", "5"});
    const auto path = dir_ / "twice.csv";
    // The same path twice tests writing over an existing file. The third lies in a folder that was
    // not made, so that export has to fail.
    std::vector<std::string> chosen = {path.string(), path.string(), (dir_ / "missing" / "x.csv").string()};
    size_t next = 0;
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind == pf::ModalKind::FileSave) {
            EXPECT_EQ(req.file->defaultExt, "csv");
            // Each save dialog takes the next path. at() throws if a fourth one is asked for,
            // where plain indexing would read past the end.
            req.file->fileName = chosen.at(next++);
            return pf::IDOK;
        }
        if (req.kind == pf::ModalKind::MessageBox) {
            boxTexts_.push_back(req.text);
            return pf::IDOK;
        }
        return pf::ModalDefaultResult(req);
    });
    view_->SendMessage(pf::WM_COMMAND, ID_TM_EXPORT_ORDERS_CSV, 0);
    // The new row makes the second export differ from the first, so finding "7" in the file proves
    // that the second one was written.
    AddRow({"Sent", "Buy", "7"});
    view_->SendMessage(pf::WM_COMMAND, ID_TM_EXPORT_ORDERS_CSV, 0);
    EXPECT_EQ(next, 2u);
    // Writing over the existing file asks nothing and reports nothing through a message box.
    EXPECT_TRUE(boxTexts_.empty());
    const std::string second = Read(path);
    EXPECT_NE(second.find("\"7\""), std::string::npos);
    // Not read-only: the user may write it again.
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);

    view_->SendMessage(pf::WM_COMMAND, ID_TM_EXPORT_ORDERS_CSV, 0);
    // Only the failed export shows a box, and its text names the file that could not be written.
    ASSERT_EQ(boxTexts_.size(), 1u);
    EXPECT_NE(boxTexts_[0].find("x.csv"), std::string::npos) << boxTexts_[0];
}

}  // namespace
