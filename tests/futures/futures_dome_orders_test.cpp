// The DOM window's order entry in a DOM frame of its own (the real window above the real
// ladder): key texts, hotkey orders and their pricing and refusals, CANCEL LAST ORDER, the
// quantity, the working-order marker and the position display.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/FuturesDomeFrame.h"
#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "ordertools/OpenOrdersDlg.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickOrderDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Document.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "tests/support/DataWindowTest.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

using test_support::DrainMainQueue;

// The contract the DOM window is set to in SetUp. Orders made with another symbol stand for
// another window's contract.
const std::string kSym = "USESZ6";

// Cuts a frame at its commas and keeps empty fields, so an index always means the same field:
// "C,1,,,," gives six entries. Control characters are not stripped; the leading \x01 stays in
// entry 0 together with the type letter.
std::vector<std::string> Split(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Positions in an 'F' frame after Split. Entry 0 is \x01 and the type letter, so the first real
// field has index 1.
enum Field { kSymbol = 1, kUnderlying = 2, kPrice = 4, kQty = 5, kSide = 6, kTif = 7, kTifPeriod = 8,
             kTradeType = 9, kCondition = 11, kRoute = 12, kQualifier = 13 };

// The time, in seconds, that the ladder's order clock reports. orderClock is a plain function
// pointer and can't carry a capture, hence the global.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// A bare form view that fills the frame's other pane; the tests here use only the DOM and the
// ladder above or below it.
class PrintsStandIn : public CFormViewUpdateWnd {};

// Each test gets a frame of its own, a local trade engine and a fixed quote. Handlers are called
// directly on dome_; the effects are read from the frames queued for the main connection (Sent),
// the message boxes (shown_), the engine's lists and the ladder. No server answers, so an order's
// state changes only through the client's own code or a test's helper calls.
class DomeOrdersTest : public test_support::DataWindowTest {
public:   // the tables' setups reach the fixture
    DomeOrdersTest() : DataWindowTest(31991, "DomeOrdersTest") {}
    void RegisterKinds() override {
        // The first factory has to make a CFuturesDepth, because SetUp casts the frame's depth
        // view to that type. TearDown takes both factories out again.
        SetFuturesDomePaneFactories([] { return new CFuturesDepth; }, [] { return new PrintsStandIn; });
        SetWindowKindFactories(WindowKind::FuturesDome,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<CFuturesDomeDoc>(); },
                                   [] { return new CFuturesDomeChildFrame; },
                                   [] { return new CFuturesDomeChildFrame1; },
                                   [] { return new CFuturesDome; },
                               });
    }
    // The engine, session flags, routes, clock and modal responder are put in place before the
    // window opens, so that nothing the window does while opening meets a null engine or an
    // unanswered box.
    void SetUp() override {
        DataWindowTest::SetUp();
        engine_ = std::make_unique<CTradeEngine>();
        // A borrowed pointer: engine_ keeps ownership, so TearDown clears the global before it
        // destroys the engine.
        g_TradeEngine = engine_.get();
        engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'C'; });
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        // With confirmations off, a sent order shows no box, so whatever lands in shown_ is a
        // refusal.
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"CME", "CBOT", "SNET"});
        savedClock_ = CFuturesDepth::orderClock;
        CFuturesDepth::orderClock = TestClock;
        // Message boxes are recorded and accepted: Yes for a yes/no box, OK for the others. Any
        // other dialog goes to onDialog_, and counts as cancelled while no handler is set. The
        // lambda holds this, so it must not outlive the fixture.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                shown_.push_back(r.text);
                return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? pf::IDYES : pf::IDOK;
            }
            return onDialog_ ? onDialog_(r) : pf::IDCANCEL;
        });
        ASSERT_EQ(OpenNewWindow(kFuturesDomeKindName), 1);
        CFuturesDomeFrameCore* core = GetFuturesDomeFrameCore(main_->GetActiveFrame());
        // A fatal failure in SetUp keeps the test body from running, so the tests use dome_ and
        // ladder_ without null checks.
        ASSERT_NE(core, nullptr);
        dome_ = dynamic_cast<CFuturesDome*>(core->GetDomView());
        ladder_ = dynamic_cast<CFuturesDepth*>(core->GetDepthView());
        ASSERT_NE(dome_, nullptr);
        ASSERT_NE(ladder_, nullptr);
        ASSERT_EQ(dome_->GetDepthPane(), ladder_);
        dome_->SetSymbol(kSym.c_str(), 2);
        // The quote the feed would have shown: CME, quarters.
        dome_->exchangeCode = 'C';
        // Last, bid and ask all differ, so the price of a sent order tells which base it was taken
        // from.
        dome_->lastPrice = 200;
        dome_->bidPrice = 100;
        dome_->askPrice = 100.5;
        dome_->tickSize = 0.25;
        dome_->tickValue = 12.5;
        dome_->decimalsCode = "2";
        dome_->contractText = "ES DEC26";
        // Throws away what opening the window and setting the symbol queued; the first Sent() of a
        // test then holds only that test's frames.
        DrainMainQueue();
    }
    // The base class tears its windows down while the engine, the factories and the test clock are
    // still there. Only then are the globals put back, for the sake of later tests in the same
    // process.
    void TearDown() override {
        responder_.reset();
        g_HotkeyOrderList.clear();
        DataWindowTest::TearDown();
        SetFuturesDomePaneFactories({}, {});
        CFuturesDepth::orderClock = savedClock_;
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
    }

    // Adds a limit, day order template with both offsets off, so its price is the plain base until
    // a test changes it. The reference points at the object the list holds and dies with
    // g_HotkeyOrderList.clear().
    CAccelOrderOb& Template(const std::string& key, char base, int shares = 1) {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText(key);
        t->SetPriceBase(base);
        t->SetShares(shares);
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetPlus(0);
        t->SetMinus(0);
        t->SetDollarMode(0);
        t->SetPercentMode(0);
        g_HotkeyOrderList.push_back(std::move(t));
        return *g_HotkeyOrderList.back();
    }
    // Empties the main queue and returns its order ('F') and cancel ('C') frames; the type letter
    // follows the leading \x01. Since it drains, each call reports only what was queued after the
    // one before, and frames of other types are dropped.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& f : DrainMainQueue())
            if (f.size() > 1 && (f[1] == 'F' || f[1] == 'C')) out.push_back(f);
        return out;
    }
    void Key(pf::UINT message, pf::UINT vk, bool repeat = false) {
        pf::MSG m{};
        m.message = message;
        m.wParam = vk;
        // Bit 30 of lParam is the previous key state; Windows sets it on the key-downs that
        // auto-repeat produces.
        m.lParam = repeat ? (1 << 30) : 0;
        dome_->TrackOrderKeys(&m);
    }
    // Puts an order straight into the engine's working list, without sending anything. It goes in
    // at the front, so the order added last counts as the newest. An unfilled quantity of 0 makes
    // an order that is filled but still listed.
    COrderTicket Working(const std::string& id, const std::string& symbol, char side, int unfilled,
                         const char* route = "CME") {
        COrderTicket t;
        t.SetOrderKind('F');
        t.SetSymbol(symbol);
        t.SetOrderId(id);
        t.SetSide(side);
        t.SetPrice(100);
        t.SetEntryPrice(100);
        t.SetQuantity(unfilled);
        t.SetUnfilledQty(unfilled);
        t.SetTradeCondition("LMT");
        t.SetTradeType('C');
        t.SetRoute(route);
        t.SetStatus('S');
        // The SNET test counts its waiting time from this moment, so the two have to change
        // together.
        t.SetSendTime("12-15-2026 10:00:00");
        engine_->GetWorkingOrders()->AddFront(t, id);
        return t;
    }
    // Returns void because the ASSERT macros need it. A failure here leaves only this helper; the
    // calling test goes on.
    void Position(CPositionList& list, int quantity) {
        CPositionTranche tranche;
        tranche.quantity = quantity;
        tranche.kind = 'O';
        ASSERT_TRUE(list.AddTranche(tranche, kSym));
        ASSERT_TRUE(list.SetQuantity(kSym, quantity));
    }

    // The symbol's futures positions and pending futures orders, and nothing else.
    void Positions(int longs, int shorts, int pendingSell, int pendingBuy) {
        // Clears what the previous table row left, so quantities don't add up across rows. The
        // fixed ids "ps" and "pb" are what make the pending orders removable.
        engine_->GetFuturesLongs()->RemovePosition(kSym);
        engine_->GetFuturesShorts()->RemovePosition(kSym);
        engine_->GetWorkingOrders()->Remove("ps");
        engine_->GetWorkingOrders()->Remove("pb");
        if (longs > 0) Position(*engine_->GetFuturesLongs(), longs);
        if (shorts > 0) Position(*engine_->GetFuturesShorts(), shorts);
        if (pendingSell > 0) Working("ps", kSym, 'S', pendingSell);
        if (pendingBuy > 0) Working("pb", kSym, 'B', pendingBuy);
    }

    // orderClock is static and shared by all ladders; this holds its former value until TearDown.
    int64_t (*savedClock_)() = nullptr;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> shown_;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    // Views of the open frame, not owned here and not to be used after the base TearDown.
    CFuturesDome* dome_ = nullptr;
    CFuturesDepth* ladder_ = nullptr;
};

// ---------------------------------------------------------------- keys

TEST_F(DomeOrdersTest, KeyTextKeepsItsOrderAndIgnoresAutoRepeat) {
    // Shift goes down before Ctrl, yet the text reads "Ctrl+Shift+K": the modifiers have a fixed
    // order, whatever the order of pressing. Templates are found by exact text, so this matters.
    Key(pf::WM_KEYDOWN, pf::VK_SHIFT);
    Key(pf::WM_KEYDOWN, pf::VK_CONTROL);
    Key(pf::WM_KEYDOWN, 'K');
    EXPECT_EQ(dome_->pendingKeyText, "Ctrl+Shift+K");
    Key(pf::WM_KEYDOWN, 'K', true);            // held: the latch keeps the combination
    Key(pf::WM_KEYUP, pf::VK_SHIFT);
    EXPECT_EQ(dome_->pendingKeyText, "Ctrl+Shift+K");
    Key(pf::WM_KEYDOWN, pf::VK_MENU);          // a fresh press starts over
    Key(pf::WM_KEYDOWN, 'J');
    EXPECT_EQ(dome_->pendingKeyText, "Alt+J");
    // No key-up for Alt was sent, and still its name is gone from the text.
    Key(pf::WM_KEYDOWN, pf::VK_F2);
    EXPECT_EQ(dome_->pendingKeyText, "F2");
}

// ---------------------------------------------------------------- hotkey orders

TEST_F(DomeOrdersTest, HotkeyOrdersPriceFromTheirTemplate) {
    // One row of the table. setup changes the template or the session after both were reset; box
    // is the only message expected, and an empty one with price 0 means the key is ignored
    // silently.
    struct Case {
        const char* name;
        std::function<void(CAccelOrderOb&, DomeOrdersTest&)> setup;
        double price;            // 0: nothing sent
        std::string box;
    };
    const std::vector<Case> cases = {
        {"bid plus a dollar offset",
         [](CAccelOrderOb& t, DomeOrdersTest&) {
             // 100 + 0.25 = 100.25. Had the percent offset been used instead, 100 plus 50% would
             // give 150.
             t.SetPriceBase('B');
             t.SetPlus(1);
             t.SetDollarMode(1);
             t.SetDollarOffset(0.25);
             t.SetPercentMode(1);   // the dollar flag wins
             t.SetPercentOffset(50);
         },
         100.25, ""},
        {"last less a percent",
         [](CAccelOrderOb& t, DomeOrdersTest&) {
             // 1% of the last price 200 is 2, so 200 - 2 = 198.
             t.SetPriceBase('L');
             t.SetMinus(1);
             t.SetPercentMode(1);
             t.SetPercentOffset(1);
         },
         198, ""},
        {"ask unchanged", [](CAccelOrderOb& t, DomeOrdersTest&) { t.SetPriceBase('A'); }, 100.5, ""},
        {"before the first quote", [](CAccelOrderOb&, DomeOrdersTest& f) { f.dome_->lastPrice = 0; }, 0,
         "価格欄が０です, 価格を入力してください."},
        {"a blank price base", [](CAccelOrderOb& t, DomeOrdersTest&) { t.SetPriceBase(' '); }, 0,
         "価格欄が０です, 価格を入力してください."},
        {"no shares", [](CAccelOrderOb& t, DomeOrdersTest&) { t.SetShares(0); }, 0,
         "Quantity欄が０です、数量を入力してください"},
        {"server lock", [](CAccelOrderOb&, DomeOrdersTest&) { g_ServerLock.store(1); }, 0, "サーバーロック"},
        {"another exchange", [](CAccelOrderOb&, DomeOrdersTest& f) { f.dome_->exchangeCode = 'X'; }, 0,
         "ルートが使えません。後ほど試してみてください"},
        {"its route down", [](CAccelOrderOb&, DomeOrdersTest&) { SetAvailableRoutes({"CBOT"}); }, 0,
         "ルートが使えません。後ほど試してみてください"},
        {"log-in data pending", [](CAccelOrderOb&, DomeOrdersTest&) { g_LoginDataDone.store(0); }, 0,
         "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject"},
        {"hotkeys off", [](CAccelOrderOb&, DomeOrdersTest&) { g_HotkeysEnabled.store(0); }, 0, ""},
    };
    // One window serves all rows, so everything a setup can change is put back first. A new setup
    // that touches other state needs its reset here too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_HotkeyOrderList.clear();
        CAccelOrderOb& t = Template("Ctrl+K", 'L', 3);
        dome_->lastPrice = 200;
        dome_->exchangeCode = 'C';
        g_ServerLock.store(0);
        g_LoginDataDone.store(1);
        g_HotkeysEnabled.store(1);
        SetAvailableRoutes({"CME", "CBOT"});
        shown_.clear();
        c.setup(t, *this);
        // Set directly, without going through TrackOrderKeys; the key tracking has its own test.
        dome_->pendingKeyText = "Ctrl+K";
        dome_->OnHotkeyBuy();
        // The text is used up whatever the outcome, refusals included, so one press can't lead to
        // a second order later.
        EXPECT_TRUE(dome_->pendingKeyText.empty());
        const auto sent = Sent();
        if (c.price == 0) {
            EXPECT_TRUE(sent.empty());
            // Compares the whole list, so an additional box fails the row as well as a wrong text.
            EXPECT_EQ(shown_, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
            continue;
        }
        EXPECT_TRUE(shown_.empty());
        ASSERT_EQ(sent.size(), 1u);
        const auto f = Split(sent[0]);
        // The literal is split because a hex escape takes every hex digit that follows: "\x01F"
        // would be a single character.
        EXPECT_EQ(f[0], "\x01" "F");
        EXPECT_EQ(f[kSymbol], kSym);
        EXPECT_EQ(f[kUnderlying], "2");
        // Compared as a number, so the price's text format is not fixed by this test.
        EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), c.price);
        EXPECT_EQ(f[kQty], "3");
        EXPECT_EQ(f[kSide], "B");
        EXPECT_EQ(f[kTif], "D");
        EXPECT_EQ(f[kTradeType], "C");
        EXPECT_EQ(f[kCondition], "LMT");
        // Exchange code 'C' leads to CME. The "its route down" row shows that CBOT is not taken in
        // its place.
        EXPECT_EQ(f[kRoute], "CME");
        EXPECT_EQ(f[kQualifier], "");
    }
}

TEST_F(DomeOrdersTest, AKeyWithoutTemplateDoesNothingAndFrequencyThreeSendsThreeOrders) {
    // One press with frequency 3 has to give three separate orders, each with an id of its own.
    Template("Ctrl+K", 'A', 2).SetFrequency(3);
    dome_->pendingKeyText = "Ctrl+k";   // the text must match exactly
    dome_->OnHotkeySell();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(shown_.empty());

    dome_->pendingKeyText = "Ctrl+K";
    dome_->OnHotkeySell();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> ids;
    for (const auto& s : sent) {
        const auto f = Split(s);
        EXPECT_EQ(f[kSide], "S");
        // Entry 18 starts with the order's id, which ends at '@'. Without an '@', find gives npos
        // and substr keeps the whole field.
        ids.push_back(f[18].substr(0, f[18].find('@')));
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // After a burst the window remembers the third order, both as text and as a number.
    EXPECT_EQ(std::string(dome_->lastOrderId), ids[2]);
    EXPECT_EQ(std::to_string(dome_->lastOrderRef), ids[2]);
    // The orders are in the engine's list as soon as they are sent; no server reply has come in
    // here.
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 3);
}

TEST_F(DomeOrdersTest, TheSeparateOrderWindowDecidesWhatIsSent) {
    // With the separate window flag, the key opens an order dialog filled from the template
    // instead of sending at once.
    Template("F5", 'B', 1).SetSeparateWindow(1);
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickOrderDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        EXPECT_EQ(d->m_instrumentKind, 'F');
        EXPECT_EQ(d->m_priceMode, 2);
        EXPECT_EQ(d->m_route, "CME");
        // These replace the template's 1 share and the bid of 100; the frame must carry 7 at
        // 99.75.
        d->m_quantity = 7;
        d->m_price = 99.75;
        return pf::IDOK;
    };
    dome_->pendingKeyText = "F5";
    dome_->OnHotkeyBuy();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Split(sent[0])[kQty], "7");
    EXPECT_DOUBLE_EQ(std::stod(Split(sent[0])[kPrice]), 99.75);
    // The engine's ticket has to hold the edited quantity too, not the template's.
    const CTicketPtr t = engine_->GetWorkingOrders()->FindEntry(dome_->lastOrderId)->GetNewest();
    EXPECT_EQ(t->GetUnfilledQty(), 7);

    onDialog_ = nullptr;   // closed without OK
    // Set again because the first press used the text up.
    dome_->pendingKeyText = "F5";
    dome_->OnHotkeyBuy();
    EXPECT_TRUE(Sent().empty());
}

// ---------------------------------------------------------------- cancel last order

TEST_F(DomeOrdersTest, CancelLastOrderTakesTheNewestOpenOrderOfItsSymbolOnly) {
    // The search goes from the newest order: "3" is dropped for its symbol, "2" for having nothing
    // unfilled, which leaves "1".
    Working("1", kSym, 'B', 1);
    Working("2", kSym, 'S', 0);          // filled: nothing left to cancel
    Working("3", "USNQZ6", 'B', 1);      // newest of all, another window's contract
    dome_->OnCancelLastOrder();
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C,1,,,,\x03"});
    // Its cancel is on its way: a second press does not send another.
    dome_->OnCancelLastOrder();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DomeOrdersTest, CancelLastOrderPassesOverOrdersAlreadyBeingCancelled) {
    Working("4", kSym, 'B', 1);
    Working("5", kSym, 'S', 2);
    // What each press should send: "5" as the newest, then "4" because "5" is already being
    // cancelled, then nothing at all.
    const std::vector<std::string> presses[] = {
        {"\x01" "C,5,,,,\x03"}, {"\x01" "C,4,,,,\x03"}, {}};
    for (const std::vector<std::string>& want : presses) {
        dome_->OnCancelLastOrder();
        EXPECT_EQ(Sent(), want);
    }
}

TEST_F(DomeOrdersTest, CancelLastOrderWaitsSixSecondsOnSnet) {
    Working("9", kSym, 'B', 1, "SNET");
    // The early press comes first: its refusal must not mark the order as being cancelled, or the
    // press at six seconds would send nothing.
    for (const auto& [seconds, sent] : std::vector<std::pair<int, bool>>{{5, false}, {6, true}}) {
        shown_.clear();
        // Days times 86400 plus 36000 is ten o'clock, the order's send time; seconds is then the
        // order's age. An age of 5 is refused and 6 is enough.
        g_now = pf::DaysFromCivil(2026, 12, 15) * 86400 + 10 * 3600 + seconds;
        dome_->OnCancelLastOrder();
        EXPECT_EQ(Sent().size(), sent ? 1u : 0u) << seconds;
        EXPECT_EQ(shown_.size(), sent ? 0u : 1u) << seconds;
        if (!sent) {
            EXPECT_EQ(shown_[0], "５秒後にオーダーのキャンセル可能です");
        }
    }
    // The cancel for the only order went out in the loop, yet the lock box still appears: the lock
    // is reported even when nothing is left to cancel.
    g_ServerLock.store(1);
    shown_.clear();
    dome_->OnCancelLastOrder();
    EXPECT_EQ(shown_, std::vector<std::string>{"サーバーロック"});
}

// ---------------------------------------------------------------- quantity

TEST_F(DomeOrdersTest, QuantityButtonsEditAndDialogsReachTheLadder) {
    dome_->quantityStep = 5;
    dome_->orderQuantity = 5;
    dome_->OnQuantityDown();   // 5 - 5 is not above 0
    EXPECT_EQ(dome_->orderQuantity, 5);
    // 5 + 5 = 10 has to show in three places: the window's own value, the edit field and the
    // ladder, which must not trade an outdated quantity.
    dome_->OnQuantityUp();
    EXPECT_EQ(dome_->orderQuantity, 10);
    EXPECT_EQ(dome_->ControlText(IDC_FD_QUANTITY), "10");
    EXPECT_EQ(ladder_->orderQuantity, 10);
    dome_->OnQuantityDown();
    EXPECT_EQ(ladder_->orderQuantity, 5);

    dome_->GetDlgItem(IDC_FD_QUANTITY)->SetWindowText("12");
    // Here the value travels the other way, from the edit's text to the window and on to the
    // ladder.
    dome_->OnQuantityChanged();
    EXPECT_EQ(ladder_->orderQuantity, 12);

    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickShareDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        // The dialog opens with the current quantity, the 12 typed above.
        EXPECT_EQ(d->m_quantity, 12);
        d->m_quantity = 40;
        return pf::IDOK;
    };
    dome_->OnQuickShareChange();
    EXPECT_EQ(ladder_->orderQuantity, 40);
    EXPECT_EQ(dome_->ControlText(IDC_FD_QUANTITY), "40");

    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CDefaultSettingsDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        // OK stores the 3 in the document as the default, turns the default on through
        // m_userEnter, and also makes 3 the current order quantity at once.
        d->m_quantity = 3;
        d->m_userEnter = 1;
        d->m_openPosition = 0;
        return pf::IDOK;
    };
    dome_->OnDefaultSettings();
    EXPECT_EQ(dome_->GetDomeDoc()->defaultQuantity, 3);
    EXPECT_EQ(dome_->GetDomeDoc()->useDefaultQuantity, 1);
    EXPECT_EQ(ladder_->orderQuantity, 3);
}

TEST_F(DomeOrdersTest, StopPriceFieldStepsByTicksAndNeverBelowZero) {
    dome_->fractionMode = 1;
    dome_->fractionCode = 'c';
    dome_->tickSize = 1.0 / 32;
    // 105.5 is 105 and 16/32, shown without a separator as "10516". One tick up is 17/32, so
    // "10517".
    dome_->SetStopPrice(105.5);
    EXPECT_EQ(dome_->ControlText(IDC_FD_STOP), "10516");
    dome_->OnStopPriceUp();
    EXPECT_EQ(dome_->ControlText(IDC_FD_STOP), "10517");
    // From 0, a step down would give -1/32; the price stays at 0 instead.
    dome_->SetStopPrice(0);
    dome_->OnStopPriceDown();
    EXPECT_DOUBLE_EQ(dome_->stopPrice, 0);
}

// ---------------------------------------------------------------- working orders and positions

TEST_F(DomeOrdersTest, OrderUpdatesKeepTheMarkerOnTheUserInterfaceThread) {
    COrderTicket t = Working("5", kSym, 'B', 2);
    // The marker is awaited by pumping messages, since the update is not applied to the control
    // within this call as far as the test may assume.
    dome_->OnOrderUpdate(&t, 'P');
    ASSERT_TRUE(PumpUntil([&] { return dome_->ControlText(IDC_FD_MARKER) == "L"; }));
    // workingOrders is the window's own list, kept apart from the engine's; it is read only after
    // the pump has let the update through.
    EXPECT_EQ(dome_->workingOrders->Count(), 1);
    // The engine's entry is marked before the window is told, so both agree on 'D' when the update
    // is handled.
    engine_->GetWorkingOrders()->SetEntryStatus("5", 'D');
    dome_->OnOrderUpdate(&t, 'D');
    ASSERT_TRUE(PumpUntil([&] { return dome_->ControlText(IDC_FD_MARKER).empty(); }));
    EXPECT_EQ(dome_->workingOrders->Count(), 0);
}

TEST_F(DomeOrdersTest, PositionDisplayTable) {
    // net is signed: longs less pending sells, or minus the shorts that pending buys don't cover.
    // quantity is the order quantity expected afterwards.
    struct Case {
        const char* name;
        int longs, shorts, pendingSell, pendingBuy;
        std::string text;
        int net;
        pf::COLORREF colour;
        int quantity;
    };
    // Long 3 with 1 pending sell gives 2; short 2 with 1 pending buy gives -1. The spaces differ
    // between the long, short and flat texts and are compared exactly.
    const Case cases[] = {
        {"long 3 less a pending sell", 3, 0, 1, 0, "Long 2  ES DEC26", 2, pf::RGB(0, 255, 0), 2},
        {"short 2", 0, 2, 0, 0, " Short 2 ES DEC26", -2, pf::RGB(255, 0, 0), 2},
        {"short 2 less a pending buy", 0, 2, 0, 1, " Short 1 ES DEC26", -1, pf::RGB(255, 0, 0), 1},
        {"flat", 0, 0, 0, 0, " ES DEC26", 0, pf::RGB(0, 255, 0), 4},
    };
    // The order quantity follows the size of the net position, without its sign. When flat there
    // is no size to follow, and the document's default of 4 is used.
    dome_->quantityFollowsPosition = 1;
    dome_->useDefaultQuantity = 1;
    dome_->GetDomeDoc()->defaultQuantity = 4;
    dome_->GetDomeDoc()->SetTitle("FuturesDome1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Positions(c.longs, c.shorts, c.pendingSell, c.pendingBuy);
        dome_->UpdatePositionDisplay(kSym);
        // Every row expects the plain title in front, so the position text replaces the previous
        // one and doesn't pile up behind it.
        EXPECT_EQ(dome_->GetDomeDoc()->GetTitle(), "FuturesDome1 -- " + c.text);
        EXPECT_EQ(dome_->ControlText(IDC_FD_POSITION), std::to_string(c.net));
        EXPECT_EQ(dome_->positionColor, c.colour);
        EXPECT_EQ(dome_->orderQuantity, c.quantity);
        // The ladder must get the new quantity as well, because its orders use its own copy.
        EXPECT_EQ(ladder_->orderQuantity, c.quantity);
        EXPECT_EQ(dome_->ControlText(IDC_FD_PNL), "0.0000");
    }
}

}  // namespace
