// The stock box's hotkey orders, exit and cancel hotkeys and the order actions the hotkey
// scripts call: the bytes each order puts in the main send queue, the gates, the refusals and
// their return codes.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/Input.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox_box_fixture.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace boxtest {
namespace {

// Runs the box against a real trade engine with a hand-driven clock and scripted answers to its
// dialogs. An order is checked at both ends: the frame it leaves in the main send queue, read with
// DrainMain, and the ticket it leaves in the engine's working orders. Much of the state lies in
// globals, so SetUp and TearDown must stay a matched pair.
class HotkeyBoxTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        engine_ = StartTradingSession();
        SetAccount('M', 5.0);
        g_HotkeyOrderList.clear();
        // Time stands still unless a test advances it. The clock starts at 01-05-2026 09:30:00,
        // which the send times given to Working are chosen against: 09:29:55 is five seconds ago.
        pf::SetClockSource(&clock_);
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                // A message box that is not a Yes/No question is acknowledged at once and takes
                // nothing from answers_, so a test lists replies for its questions alone.
                if ((r.flags & pf::MB_TYPEMASK) != pf::MB_YESNO) return pf::IDOK;
                // The hook runs before the reply is taken, so whatever it does happens while the
                // order is still waiting for its confirmation.
                if (onQuestion_) onQuestion_();
                // With no replies left a question is answered Yes; a test that expects a refusal
                // has to queue IDNO itself.
                if (answers_.empty()) return pf::IDYES;
                const pf::INT_PTR a = answers_.front();
                answers_.pop_front();
                return a;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            ++dialogs_;
            if (drive_) drive_(*r.dialog);
            // A dialog that drive_ did not close is cancelled here, so a test that sets no drive_
            // sees the user back out, and the modal loop cannot hang.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        box_ = OpenBox();
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
        // The edit shows the symbol without its US prefix. It has to agree with the symbol set
        // above, because the readiness check refuses a typed symbol that differs from the box's.
        box_->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        box_->m_nHotkeyGate = 1;
        // BRUT is left out of this list, which is what the tests of a refused route rely on.
        SetAvailableRoutes({"ARCA", "INET", "SNET", "NYSE", "SMON"});
        // Last 10.00, bid 9.90 and ask 10.00 are the prices behind the expected order prices in
        // the tests that use the box's own quote.
        Quote("10.0000", "9.9000", "10.0000");
        // Empties the queue of whatever the setup sent, so a test's first DrainMain returns its
        // own orders and nothing earlier.
        DrainMain();
    }
    // The global engine pointer is cleared first, while engine_ itself is freed only after the
    // base TearDown has finished. The hotkey templates, the clock source, the confirmation flag
    // and the hotkey switch outlive a test as well, so each is put back for the next one.
    void TearDown() override {
        g_HotkeyOrderList.clear();
        pf::SetClockSource(nullptr);
        g_TradeEngine = nullptr;
        BoxTest::TearDown();
        engine_.reset();
        ResetSessionState();
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
    }

    // The type letter and the price threshold together decide the trade type of an order. With a
    // threshold of 5.0 on an 'M' account, a buy at 3.00 goes out as cash and one at 6.00 as
    // margin.
    void SetAccount(char type, double threshold) {
        engine_->GetAccount()->Update([&](CAccountFigures& f) {
            f.accountType = type;
            f.marginPriceThreshold = threshold;
        });
    }

    // The box's Level I: last, bid, ask (listing exchange 'Q' unless given).
    void Quote(const std::string& last, const std::string& bid, const std::string& ask, const std::string& listing = "Q ") {
        const std::string frame = Frame("6MSFT," + listing + ",10.0000,10.5000,9.8000,10.1000," + last + "," + bid + "," +
                                        ask + ",5,7,120000,,,,,,,,,Acme Corp,,,,10.0500,TUSD\x04");
        short n = static_cast<short>(frame.size());
        box_->OnServerMessage(frame.data(), &n, 0);
        const double want = std::atof(ask.c_str());
        // The quote is applied on another thread, so this polls for up to about four seconds (2000
        // times 2 ms). The ask is the signal: if the box already holds the same ask, the wait ends
        // at once.
        for (int i = 0; i < 2000 && box_->QuoteForOrders().ask != want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_DOUBLE_EQ(box_->QuoteForOrders().ask, want);
    }

    // Adds a limit order template for the given key: base 'A', 'B' or 'L' prices it from the ask,
    // the bid or the last trade. The global list owns the template, and the returned reference
    // stays valid through later additions, until the list is cleared.
    CAccelOrderOb& Template(const std::string& key, char base = 'A', char shares = 'S', int count = 100) {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText(key);
        t->SetPriceBase(base);
        t->SetSharesMode(shares);
        t->SetShares(count);
        t->SetRoute("ARCA");
        t->SetOrderType("LMT");
        t->SetQualifier("ANY");
        t->SetTif('D');
        t->SetPlus(0);
        t->SetMinus(0);
        g_HotkeyOrderList.push_back(std::move(t));
        return *g_HotkeyOrderList.back();
    }

    // Runs a hotkey command without the keyboard: the command finds its template by m_strKeyText,
    // which the box would otherwise fill from the key press. The accelerator matching is left out
    // here and covered by the key path tests at the end.
    void Press(const std::string& key, void (CStockBox::*command)()) {
        box_->m_strKeyText = key;
        (box_->*command)();
    }

    std::string Status() const { return box_->m_StatusEdit.GetWindowText(); }
    // Waits until the quote worker has written `text` into the status line.
    bool StatusBecomes(const std::string& text) const {
        // Gives the worker about five seconds (2500 times 2 ms). The text is compared once more
        // after the loop, so a line that arrives during the last sleep still counts.
        for (int i = 0; i < 2500 && Status() != text; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Status() == text;
    }
    // An order window event of the box's order `id`, as the trade engine hands it on.
    void OrderEvent(char status, const std::string& id, const std::string& text) {
        // The same id fills both id fields of the event, so it matches the box's order by the
        // reference that SendScriptOrder returned.
        const std::string m = WriteOrderConfirmEvent({status, id, id, text});
        short n = static_cast<short>(m.size());
        box_->OnServerMessage(m.data(), &n, 0);
    }
    // A script buy of 300 MSFT, sent, whose fill the quote worker wrote into the status line.
    void ScriptOrderFilled(COrderTicket& tmpl, CStockBox::ScriptPricing& pricing) {
        // An ASSERT in this helper leaves only the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        const int ref = box_->SendScriptOrder(tmpl, pricing, 1, 0);
        ASSERT_GT(ref, 0);
        // Takes the helper's own order out of the queue, so that callers count just the orders
        // they send afterwards.
        DrainMain();
        OrderEvent('E', std::to_string(ref), "FILLED BUY LMT MSFT 300");
        ASSERT_TRUE(StatusBecomes("FILLED BUY LMT MSFT 300"));
    }

    // Builds an open order: the unfilled quantity equals the full quantity and the status is 'S'.
    // The cancel commands choose by send time and the free share counts by unfilled quantity, so a
    // test varies those. The script tests reuse it as a template, with the symbol left empty for
    // the box to supply.
    static COrderTicket Working(const char* symbol, char side, char type, int qty, const char* sent,
                                const char* route = "ARCA", const char* mmid = "") {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol(symbol);
        t.SetSide(side);
        t.SetTradeType(type);
        t.SetQuantity(qty);
        t.SetUnfilledQty(qty);
        t.SetPrice(10);
        t.SetTradeCondition("LMT");
        t.SetRoute(route);
        t.SetMMID(mmid);
        t.SetTIFType('D');
        t.SetSendTime(sent);
        t.SetStatus('S');
        return t;
    }
    void AddWorking(COrderTicket t, const std::string& id) {
        t.SetOrderId(id);
        // The id is both the ticket's order id and the key of the list, so FindEntry in a test
        // finds the order by the same text.
        engine_->GetWorkingOrders()->AddFront(t, id);
    }

    static void AddPosition(CPositionList& list, const char* symbol, int qty, double avg, double bid, double ask,
                            double last, char type = 'C') {
        CPositionTranche tr;
        tr.price = avg;
        tr.quantity = qty;
        tr.kind = 'S';
        tr.tradeType = type;
        tr.SetOpenClose("OP");
        // The held quantity is read before the tranche is added, so the total set below is the old
        // quantity plus qty whatever AddTranche does to it. Two calls with 100 give 200, while the
        // average and the quotes are those of the latest call.
        const int before = list.GetQuantity(symbol);
        list.AddTranche(tr, symbol);
        list.SetQuantity(symbol, before + qty);
        list.SetAveragePrice(symbol, avg);
        list.SetBid(symbol, bid);
        list.SetAsk(symbol, ask);
        list.SetLastPrice(symbol, last);
    }

    pf::ManualClock clock_;
    std::unique_ptr<CTradeEngine> engine_;
    CStockBox* box_ = nullptr;
    std::deque<pf::INT_PTR> answers_;
    std::vector<std::string> boxes_;
    int dialogs_ = 0;
    std::function<void(pf::Dialog&)> drive_;
    std::function<void()> onQuestion_;   // runs while a Yes/No question is open
};

// ---------------------------------------------------------------- script actions

TEST_F(HotkeyBoxTest, ScriptPriceFromBaseAndOffset) {
    // The middle field selects the unit of the offset. 0 is percent, so 10.00 plus 2 percent is
    // 10.20; 1 is dollars, so 10.00 minus 0.05 is 9.95.
    CStockBox::ScriptPricing percent{'A', 0, 2.0};
    CStockBox::ScriptPricing dollars{'A', 1, -0.05};
    EXPECT_NEAR(CStockBox::ScriptPrice(10.0, percent), 10.20, 1e-9);
    EXPECT_NEAR(CStockBox::ScriptPrice(10.0, dollars), 9.95, 1e-9);
}

TEST_F(HotkeyBoxTest, ScriptOrderRepeatsWithOwnReferencesAndStopsAtADeclinedConfirmation) {
    COrderTicket tmpl = Working("", 'B', ' ', 200, "");
    tmpl.SetOrigin("VB Script & Hotkey");
    // Two percent over the ask of 10.00 gives the 10.2000 expected in each frame.
    CStockBox::ScriptPricing pricing{'A', 0, 2.0};
    const int ref = box_->SendScriptOrder(tmpl, pricing, 3, 0);
    const auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> ids;
    for (const auto& f : sent) {
        EXPECT_EQ(OrderSummary(f), "S USMSFT 10.2000 200 B D M  LMT ARCA");
        // Field 18 of an order frame carries its reference. Each repeat needs its own, since later
        // order events are matched to an order by it, and the call returns the reference of the
        // last one sent.
        ids.push_back(FrameFields(f)[18]);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(std::to_string(ref), ids[2]);
    EXPECT_EQ(box_->m_crStatus, pf::RGB(128, 0, 0));
    EXPECT_NE(engine_->GetWorkingOrders()->FindEntry(ids[2]), nullptr);

    g_ConfirmOrders.store(1);
    // The first Yes sends an order and the No ends the whole run, so the third reply is never
    // used: one frame, two questions. The result is 0 even though one order has already left.
    answers_ = {pf::IDYES, pf::IDNO, pf::IDYES};
    EXPECT_EQ(box_->SendScriptOrder(tmpl, pricing, 3, 0), 0);
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_EQ(boxes_.size(), 2u);
}

// A declined script order says so; the line never goes back to an earlier order's text while
// the quote worker showed that order's later state.
TEST_F(HotkeyBoxTest, ADeclinedScriptOrderSaysSoAndNeverShowsAnEarlierOrder) {
    COrderTicket tmpl = Working("", 'B', ' ', 300, "");
    CStockBox::ScriptPricing pricing{'A', 1, 0};
    // Leaves the filled text of an earlier order in the status line, so that a line falling back
    // to it after the refusal would show up in the comparison below.
    ASSERT_NO_FATAL_FAILURE(ScriptOrderFilled(tmpl, pricing));

    g_ConfirmOrders.store(1);
    answers_ = {pf::IDNO};
    EXPECT_EQ(box_->SendScriptOrder(tmpl, pricing, 1, 0), 0);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(Status(), pf::LoadString(IDS_ORDER_NOT_SENT_DECLINED));
    EXPECT_EQ(box_->m_crStatus, pf::RGB(255, 0, 0));
}

// The box's fields written back from its members (any later data exchange) leave the status line
// as the quote worker last wrote it: the box's copy of its own earlier line never covers it.
TEST_F(HotkeyBoxTest, AFieldWriteBackKeepsTheLineTheQuoteWorkerWrote) {
    COrderTicket tmpl = Working("", 'B', ' ', 300, "");
    CStockBox::ScriptPricing pricing{'A', 1, 0};
    ASSERT_NO_FATAL_FAILURE(ScriptOrderFilled(tmpl, pricing));

    ASSERT_TRUE(box_->UpdateData(false));
    EXPECT_EQ(Status(), "FILLED BUY LMT MSFT 300");
}

// The order's end that comes before the box writes its own line of the order (a lost
// connection's notice can) stays: the latest state wins whichever arrives first. A later event
// still replaces the box's line.
TEST_F(HotkeyBoxTest, AnOrderEndThatComesBeforeTheBoxLineStays) {
    g_ConfirmOrders.store(1);
    const std::string ended = "NOT SENT BUY LMT MSFT 100";
    // The question is open between the box taking the order's reference and posting it.
    onQuestion_ = [&] {
        OrderEvent('J', std::to_string(box_->m_nLastOrderRef), ended);
        // The answer is held back until the worker has written the line. Without this wait the box
        // could write its own line first and the order of events under test would not be certain.
        ASSERT_TRUE(StatusBecomes(ended));
    };
    COrderTicket tmpl = Working("", 'B', ' ', 100, "");
    CStockBox::ScriptPricing pricing{'A', 1, 0};
    const int ref = box_->SendScriptOrder(tmpl, pricing, 1, 0);
    ASSERT_GT(ref, 0);
    // The order itself still goes out once: the early end event decides what the status line
    // shows, not whether the order is sent.
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_EQ(Status(), ended);

    // The second order's question is answered without an event, so the box's own line is free to
    // replace the old text. The hook must also go because it would report the end of this order
    // too.
    onQuestion_ = nullptr;
    const int next = box_->SendScriptOrder(tmpl, pricing, 1, 0);
    ASSERT_GT(next, 0);
    EXPECT_NE(Status(), ended);   // the box's own line of the new order
    OrderEvent('M', std::to_string(next), "ACCEPTED BUY LMT MSFT 100");
    EXPECT_TRUE(StatusBecomes("ACCEPTED BUY LMT MSFT 100"));
    DrainMain();
}

TEST_F(HotkeyBoxTest, ScriptOrderRefusesZeroQuantityAndANonPositivePrice) {
    COrderTicket tmpl = Working("", 'B', ' ', 0, "");
    CStockBox::ScriptPricing pricing{'L', 1, 0};
    // Results differ by cause: -1 for an order refused or cancelled in its dialog, 0 for a
    // declined confirmation, and a positive reference for an order sent.
    EXPECT_EQ(box_->SendScriptOrder(tmpl, pricing, 1, 0), -1);
    EXPECT_EQ(Status(), pf::LoadString(IDS_QUANTITY_ZERO));
    // An offset that drives a sell below zero: refused, nothing sent, no reference used.
    tmpl = Working("", 'S', ' ', 100, "");
    CStockBox::ScriptPricing down{'B', 1, -10.0};
    // The bid of 9.90 less 10.00 gives -0.10. The price check comes before a reference is taken,
    // so the last reference must be unchanged afterwards.
    const int before = box_->m_nLastOrderRef;
    EXPECT_EQ(box_->SendScriptOrder(tmpl, down, 1, 0), -1);
    EXPECT_EQ(Status(), pf::LoadString(IDS_PRICE_ZERO));
    EXPECT_EQ(box_->m_nLastOrderRef, before);
    EXPECT_TRUE(DrainMain().empty());
}

TEST_F(HotkeyBoxTest, ScriptOrderTradeTypes) {
    struct Case {
        char account;
        char side;
        double last;
        const char* expect;   // side and trade type
    } cases[] = {
        {'M', 'T', 10.0, "S S"}, {'M', 'B', 3.0, "B C"}, {'M', 'B', 6.0, "B M"},
        {'C', 'S', 10.0, "S C"}, {'D', 'B', 3.0, "B M"}, {'C', 'B', 6.0, "B C"},
    };
    for (const Case& c : cases) {
        SetAccount(c.account, 5.0);
        COrderTicket tmpl = Working("", c.side, ' ', 100, "");
        // The offset turns the last price of 10.00 into the price the case wants: 3.0 minus 10.0
        // is -7.00, which gives an order at 3.00. The threshold is compared with that order price.
        CStockBox::ScriptPricing pricing{'L', 1, c.last - 10.0};
        EXPECT_GT(box_->SendScriptOrder(tmpl, pricing, 1, 0), 0);
        const auto sent = DrainMain();
        ASSERT_EQ(sent.size(), 1u);
        const auto f = FrameFields(sent[0]);
        // Field 6 is the side and field 9 the trade type. Side 'T' leaves as a sell of type S,
        // account 'C' gives C at either price, and account 'D' gives M even at 3.00, where account
        // 'M' falls back to C.
        EXPECT_EQ(f[6] + " " + f[9], c.expect) << c.account << " " << c.side << " " << c.last;
    }
}

TEST_F(HotkeyBoxTest, ScriptOrderDialogCancelsOrWritesBackIntoTheTemplate) {
    COrderTicket tmpl = Working("", 'B', ' ', 100, "");
    CStockBox::ScriptPricing pricing{'A', 1, 0};
    // No drive_ is set yet, so the fixture cancels the quick order dialog and the call returns -1
    // with nothing sent.
    EXPECT_EQ(box_->SendScriptOrder(tmpl, pricing, 1, 1), -1);
    EXPECT_EQ(dialogs_, 1);
    drive_ = [](pf::Dialog& d) {
        d.SetDlgItemText(IDC_QO_QUANTITY, "300");
        d.SetDlgItemText(IDC_QO_PRICE, "9.5");
        d.ClickDlgButton(pf::IDOK);
    };
    EXPECT_GT(box_->SendScriptOrder(tmpl, pricing, 1, 1), 0);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 9.5000 300 B D M  LMT ARCA"});
    // The quantity typed in the dialog is written into the caller's ticket, so the next order from
    // the same template would start at 300.
    EXPECT_EQ(tmpl.GetQuantity(), 300);
}

TEST_F(HotkeyBoxTest, ReadinessCheckStepsAndTheGate) {
    // A passing check closes the gate behind it. The next check then fails, but reopens the gate
    // and clears the key text, so one stray press is swallowed and the one after it can run.
    EXPECT_EQ(box_->CheckReadyToTrade(), 1);
    EXPECT_EQ(box_->m_nHotkeyGate, 0);
    box_->m_strKeyText = "F2";
    EXPECT_EQ(box_->CheckReadyToTrade(), 0) << "gate closed";
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
    EXPECT_EQ(box_->m_strKeyText, "");

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string status;
        int gateAfter;
    } cases[] = {
        {"typed symbol differs", [&] { box_->m_SymbolEdit.SetWindowText("IBM"); },
         pf::LoadString(IDS_SYMBOL_NOT_ENTERED), 0},
        {"hotkeys off", [] { g_HotkeysEnabled.store(0); }, "", 1},
        {"login data", [] { g_LoginDataDone.store(0); }, pf::LoadString(IDS_LOGIN_DATA_PENDING), 0},
        {"main server down", [] { g_MainConnected.store(0); }, pf::LoadString(IDS_LOGIN_DATA_PENDING), 0},
        {"server lock", [] { g_ServerLock.store(1); }, pf::LoadString(IDS_SERVER_LOCKED), 1},
        {"no route", [&] { box_->m_Settings.route[0] = '\0'; }, pf::LoadString(IDS_ROUTE_UNAVAILABLE), 1},
    };
    // Every round starts from a state that would pass, then breaks one thing. The typed "US:MSFT"
    // counts as the box's USMSFT, otherwise each case would stop at the symbol message. gateAfter
    // differs because some refusals leave the gate closed and others open it again.
    for (const Case& c : cases) {
        box_->m_StatusEdit.SetWindowText("");
        box_->m_SymbolEdit.SetWindowText("US:MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        g_HotkeysEnabled.store(1), g_LoginDataDone.store(1), g_MainConnected.store(1), g_ServerLock.store(0);
        box_->m_nHotkeyGate = 1;
        c.arrange();
        EXPECT_EQ(box_->CheckReadyToTrade(), 0) << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_EQ(box_->m_nHotkeyGate, c.gateAfter) << c.name;
    }
}

TEST_F(HotkeyBoxTest, CancelLastWaitsSixSecondsForAMarketMakerOnSnet) {
    g_ConfirmOrders.store(0);
    AddWorking(Working("USMSFT", 'B', 'C', 100, "01-05-2026 09:29:55", "SNET", "GSCO"), "71");
    EXPECT_EQ(box_->CancelLastOrder(), 0) << "sent 5 seconds ago";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], pf::LoadString(IDS_CANCEL_TOO_SOON));
    EXPECT_TRUE(DrainMain().empty());
    // One more second makes the order six seconds old, which is the first moment at which the
    // cancel is let through.
    clock_.Advance(1000);
    EXPECT_EQ(box_->CancelLastOrder(), 1);
    const auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Frame("C,71,,,,"));
    // A cancel request marks the newest version of the order 'A', but the order stays in the
    // working list. Its quantity remains open, so a later cancel can pick it again.
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("71")->GetNewest()->GetStatus(), 'A');
}

TEST_F(HotkeyBoxTest, CancelFirstComparesSendTimesAsTimes) {
    // As texts "01-02-2026" sorts before "12-31-2025"; as times the December order is older.
    AddWorking(Working("USMSFT", 'B', 'C', 100, "12-31-2025 15:00:00"), "1");
    AddWorking(Working("USIBM", 'B', 'C', 100, "01-02-2026 09:31:00"), "2");
    AddWorking(Working("USMSFT", 'S', 'C', 100, "01-05-2026 09:00:00"), "3");
    // The oldest order is looked for among all symbols. Order 1 from December is taken, and the
    // 'S' still on order 2 proves that the January one was passed over.
    EXPECT_EQ(box_->CancelFirstOrder(), 1);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("1")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("2")->GetNewest()->GetStatus(), 'S');
    EXPECT_EQ(DrainMain().size(), 1u);
}

TEST_F(HotkeyBoxTest, CancelAllAndBoxSymbolOrders) {
    // With nothing to cancel both calls return 0. Otherwise they return 1 as a flag, not as a
    // count: the last call below returns 1 and queues two frames.
    EXPECT_EQ(box_->CancelAllOrders(), 0);
    EXPECT_EQ(box_->CancelBoxSymbolOrders(), 0);
    AddWorking(Working("USMSFT", 'B', 'C', 100, "01-05-2026 09:00:00"), "1");
    AddWorking(Working("USIBM", 'B', 'C', 100, "01-05-2026 09:00:00"), "2");
    COrderTicket filled = Working("USMSFT", 'B', 'C', 100, "01-05-2026 09:00:00");
    // An order with no unfilled shares is still in the list, but there is nothing left to cancel,
    // so neither call sends a frame for it.
    filled.SetUnfilledQty(0);
    AddWorking(filled, "3");
    EXPECT_EQ(box_->CancelBoxSymbolOrders(), 1);
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("1")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(box_->CancelAllOrders(), 1);
    EXPECT_EQ(DrainMain().size(), 2u) << "the MSFT order again (still open) and the IBM order";
}

TEST_F(HotkeyBoxTest, SellAllLongsCountsFreeSharesPerSymbol) {
    auto cash = engine_->GetStockCashLongs();
    auto margin = engine_->GetStockMarginLongs();
    AddPosition(*cash, "USAAA", 100, 10.0, 10.4, 10.5, 10.45);
    // The second lot brings the cash position to 200, and the margin lot below adds 100. The
    // symbol must come out as a single sell of 300, not as one order for each lot or list.
    AddPosition(*cash, "USAAA", 100, 10.0, 10.4, 10.5, 10.45);
    AddPosition(*margin, "USAAA", 100, 10.0, 10.6, 10.7, 10.65, 'M');
    AddPosition(*cash, "USLOSS", 200, 20.0, 18.9, 19.0, 18.95);
    AddPosition(*cash, "USHELD", 300, 5.0, 5.1, 5.2, 5.15);
    // This working sell covers all 300 shares held, so none are free and selling again would
    // oversell the position.
    AddWorking(Working("USHELD", 'S', 'C', 300, "01-05-2026 09:00:00"), "9");

    COrderTicket tmpl = Working("", 'S', ' ', 0, "");
    CStockBox::ScriptPricing pricing{'L', 1, 0};
    // The last argument filters by result: 1 sells winners, -1 losers and 0 both. USAAA at 10.65
    // against an average of 10.00 is a winner; USLOSS at 18.95 against 20.00 is not.
    EXPECT_EQ(box_->SellAllLongs(tmpl, pricing, 0, 1), 1);
    // One row for the symbol, with the margin node's prices; 300 free; the losing and the
    // fully held positions send nothing.
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USAAA 10.6500 300 S D M  LMT ARCA"});

    engine_->GetWorkingOrders()->Remove("9");
    // With 100 of the 300 shares in a working sell, 200 are free. USHELD is still left out of the
    // next call, because 5.15 against an average of 5.00 is no loss.
    AddWorking(Working("USHELD", 'S', 'C', 100, "01-05-2026 09:00:00"), "10");
    EXPECT_EQ(box_->SellAllLongs(tmpl, pricing, 0, -1), 1);
    EXPECT_EQ(OrderSummaries(DrainMain()), (std::vector<std::string>{"S USLOSS 18.9500 200 S D M  LMT ARCA"}));
    EXPECT_EQ(box_->SellAllLongs(tmpl, pricing, 0, 0), 1);
    const auto all = OrderSummaries(DrainMain());
    EXPECT_NE(std::find(all.begin(), all.end(), "S USHELD 5.1500 200 S D M  LMT ARCA"), all.end());
}

TEST_F(HotkeyBoxTest, ShortSharesAndBuyAllShorts) {
    auto shorts = engine_->GetStockShorts();
    AddPosition(*shorts, "USMSFT", 500, 10.0, 9.9, 10.0, 9.95, 'S');
    AddWorking(Working("USMSFT", 'B', 'M', 700, "01-05-2026 09:00:00"), "1");
    // Working buys of 700 exceed the 500 shares short. The result stops at 0 instead of falling to
    // -200, which a later order could not use as a quantity.
    EXPECT_EQ(box_->GetAvailableShortShares(), 0);
    engine_->GetWorkingOrders()->Remove("1");
    AddWorking(Working("USMSFT", 'B', 'M', 200, "01-05-2026 09:00:00"), "2");
    EXPECT_EQ(box_->GetAvailableShortShares(), 300);
    COrderTicket tmpl = Working("", 'B', ' ', 0, "");
    // The position's ask of 10.00 plus 0.01 gives 10.0100. The quantity of 0 in the ticket does
    // not matter here, since each order takes the free shares of its position, 500 less 200.
    CStockBox::ScriptPricing pricing{'A', 1, 0.01};
    EXPECT_EQ(box_->ExitAllPositions(tmpl, pricing, 0), 1);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 10.0100 300 B D M  LMT ARCA"});
}

// ---------------------------------------------------------------- order hotkeys

TEST_F(HotkeyBoxTest, BuyHotkeyPricesFromTheTemplate) {
    struct Case {
        int plus, minus, dollar, percent;
        double dollars, pct;
        const char* price;
    } cases[] = {
        {1, 0, 0, 1, 0, 1.0, "10.1000"},
        {0, 1, 1, 0, 0.05, 0, "9.9500"},
        {1, 1, 1, 0, 0.05, 0, "10.0500"},
        {0, 1, 0, 1, 0, 10.0, "9.0000"},
    };
    // The rows trace from the ask of 10.00: plus 1 percent is 10.10, minus 0.05 dollars is 9.95,
    // and minus 10 percent is 9.00. The third row sets both signs, and plus wins with 10.05.
    for (const Case& c : cases) {
        g_HotkeyOrderList.clear();
        CAccelOrderOb& t = Template("Ctrl+F1");
        t.SetPlus(c.plus), t.SetMinus(c.minus), t.SetDollarMode(c.dollar), t.SetPercentMode(c.percent);
        t.SetDollarOffset(c.dollars), t.SetPercentOffset(c.pct);
        Press("Ctrl+F1", &CStockBox::OnHotkeyBuy);
        const auto sent = DrainMain();
        ASSERT_EQ(sent.size(), 1u) << c.price;
        EXPECT_EQ(FrameFields(sent[0])[4], c.price);
        EXPECT_EQ(box_->m_nOrderHotkeyGate, 1);
        EXPECT_EQ(box_->m_strKeyText, "");
    }
    EXPECT_STREQ(engine_->GetWorkingOrders()->Entries().front().versions->GetNewest()->GetOrigin(), "HotKey");
}

TEST_F(HotkeyBoxTest, UnboundKeysClosedGatesAndDisabledHotkeysSendNothing) {
    Template("F5");
    // No template carries F6, so the command ends without an order and without a message.
    Press("F6", &CStockBox::OnHotkeyBuy);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(Status(), "");
    // The two gates behave differently. A press that meets a closed order gate leaves it closed,
    // because the command still running will open it. A press that meets a closed m_nHotkeyGate
    // opens it again, so the press after it works.
    box_->m_nOrderHotkeyGate = 0;
    Press("F5", &CStockBox::OnHotkeySell);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(box_->m_strKeyText, "");
    EXPECT_EQ(box_->m_nOrderHotkeyGate, 0) << "the running command reopens it";
    box_->m_nOrderHotkeyGate = 1;
    box_->m_nHotkeyGate = 0;
    Press("F5", &CStockBox::OnHotkeyAutoShort);
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
    EXPECT_TRUE(DrainMain().empty());

    g_HotkeysEnabled.store(0);
    for (auto cmd : {&CStockBox::OnHotkeyBuy, &CStockBox::OnHotkeySell, &CStockBox::OnHotkeyShort,
                     &CStockBox::OnSellAllLongs, &CStockBox::OnCancelAllHotkey})
        Press("F5", cmd);
    EXPECT_TRUE(DrainMain().empty());
    // Hotkeys are still switched off here, yet the login message appears: the login check answers
    // before the switch is looked at.
    g_LoginDataDone.store(0);
    Press("F5", &CStockBox::OnHotkeyShort);
    EXPECT_EQ(Status(), pf::LoadString(IDS_LOGIN_DATA_PENDING));

    g_HotkeysEnabled.store(1), g_LoginDataDone.store(1);
    Press("F5", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(DrainMain().size(), 1u) << "the next hotkey works";
}

TEST_F(HotkeyBoxTest, FrequencyAsksForEachOrder) {
    Template("F3").SetFrequency(3);
    g_ConfirmOrders.store(1);
    // A No skips just that one order and the run goes on, so three questions give two orders. A
    // repeated script order behaves differently and stops at the first No.
    answers_ = {pf::IDYES, pf::IDNO, pf::IDYES};
    Press("F3", &CStockBox::OnHotkeyBuy);
    const auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(FrameFields(sent[0])[18], FrameFields(sent[1])[18]);
    EXPECT_EQ(boxes_.size(), 3u);
}

TEST_F(HotkeyBoxTest, AutoShortSellsFreeLongSharesOnceOrSellsShort) {
    // The second half needs an account that may sell short; on the 'M' account of the fixture the
    // order would be refused.
    SetAccount('S', 5.0);
    CAccelOrderOb& t = Template("F7", 'B', 'S', 500);
    t.SetFrequency(2);
    // With 300 shares long, the command sells those 300 at the bid as an ordinary margin sell. The
    // template's 500 shares and its frequency of 2 are not used, as a second sell would have no
    // shares behind it.
    AddPosition(*engine_->GetStockCashLongs(), "USMSFT", 300, 9.0, 9.9, 10.0, 10.0);
    Press("F7", &CStockBox::OnHotkeyAutoShort);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 9.9000 300 S D M  LMT ARCA"});
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
    // Without the long position the same key sells short: 500 shares with trade type S, now
    // repeated by the frequency of 2.
    engine_->GetStockCashLongs()->RemovePosition("USMSFT");
    Press("F7", &CStockBox::OnHotkeyAutoShort);
    EXPECT_EQ(OrderSummaries(DrainMain()), (std::vector<std::string>{"S USMSFT 9.9000 500 S D S  LMT ARCA",
                                                             "S USMSFT 9.9000 500 S D S  LMT ARCA"}));
}

TEST_F(HotkeyBoxTest, SharesModes) {
    box_->GetStockDoc()->SetDefaultQuantity(700);
    // Mode 'C' takes the size from the position held, 250 shares below, and falls back to the
    // document's default quantity when there is none. Mode 'S' uses the template's own count,
    // where 0 is refused.
    Template("F8", 'B', 'C');
    Press("F8", &CStockBox::OnHotkeySell);
    EXPECT_EQ(FrameFields(DrainMain().at(0))[5], "700") << "no long position: the default quantity";
    AddPosition(*engine_->GetStockCashLongs(), "USMSFT", 250, 9.0, 9.9, 10.0, 10.0);
    Press("F8", &CStockBox::OnHotkeySell);
    EXPECT_EQ(FrameFields(DrainMain().at(0))[5], "250");
    Template("F9", 'A', 'S', 0);
    Press("F9", &CStockBox::OnHotkeyBuy);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(Status(), pf::LoadString(IDS_QUANTITY_ZERO));
    EXPECT_EQ(box_->m_nOrderHotkeyGate, 1);
}

TEST_F(HotkeyBoxTest, AutoSizeRoutesByTheTopRowAndListing) {
    CAccelOrderOb& t = Template("F10", 'B');
    t.SetAdvancedMode(2);
    // In this mode the top row of the bid list picks the route, so the template's ARCA is
    // replaced. GSCO at the top with a 'Q' listing sends the order to SMON.
    box_->m_BidList.UpdateMarketMaker("GSCO", "9.9000", "500", 'B');
    Press("F10", &CStockBox::OnHotkeySell);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 9.9000 100 S D M  LMT SMON"});
    // A listed symbol: the same row goes to ARCA, immediate or cancel.
    ASSERT_EQ(box_->SetSymbol("USIBM", 0), 1);
    box_->m_SymbolEdit.SetWindowText("IBM");
    Quote("10.0000", "9.9000", "10.0000", "N ");
    DrainMain();
    box_->m_BidList.UpdateMarketMaker("GSCO", "9.9000", "500", 'B');
    Press("F10", &CStockBox::OnHotkeySell);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USIBM 9.9000 100 S I M  LMT ARCA"});
    // With no row on the bid side there is nothing to route by. The command refuses instead of
    // using the template's route, and still opens its gate again.
    box_->m_BidList.ClearRows();
    Press("F10", &CStockBox::OnHotkeySell);
    EXPECT_EQ(Status(), pf::LoadString(IDS_NO_LEVEL2_ROW));
    EXPECT_EQ(box_->m_nOrderHotkeyGate, 1);
}

TEST_F(HotkeyBoxTest, RefusalsOfTheOrderHotkeys) {
    CAccelOrderOb& t = Template("F11", 'L');
    t.SetRoute("BRUT");
    Press("F11", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(Status(), "BRUT " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));
    t.SetRoute("ARCA");
    // The minus offset drives the price below zero.
    t.SetMinus(1), t.SetDollarMode(1), t.SetDollarOffset(20.0);
    // The last price of 10.00 less 20.00 is -10.00, so the order is refused before anything is
    // queued.
    Press("F11", &CStockBox::OnHotkeySell);
    EXPECT_EQ(Status(), pf::LoadString(IDS_PRICE_ZERO));
    t.SetAdvancedMode(1);
    // The account is checked before the advanced mode. On 'M' the short sale stops there; once the
    // account allows it, the same press gets further and stops for want of an ECN row, as both
    // lists are empty.
    Press("F11", &CStockBox::OnHotkeyShort);
    EXPECT_EQ(Status(), pf::LoadString(IDS_SHORT_NOT_ALLOWED)) << "margin account 'M'";
    SetAccount('S', 5.0);
    Press("F11", &CStockBox::OnHotkeyShort);
    EXPECT_EQ(Status(), pf::LoadString(IDS_NO_DIRECT_ECN));
    Template("F12", 'Q');
    Press("F12", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(Status(), pf::LoadString(IDS_HK_BAD_TEMPLATE));
    // A separator in the template's MMID never reaches the wire, nor stays as a working order.
    Template("F13", 'A').SetMmid("G,SC");
    Press("F13", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(box_->m_nOrderHotkeyGate, 1);
}

TEST_F(HotkeyBoxTest, QuickOrderDialogOfAHotkey) {
    Template("F4").SetSeparateWindow(1);
    // The first press finds no drive_, so its dialog is cancelled and nothing is sent. The second
    // changes the quantity alone and keeps the ask of 10.00 as the price.
    Press("F4", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(DrainMain().empty());
    drive_ = [](pf::Dialog& d) {
        d.SetDlgItemText(IDC_QO_QUANTITY, "400");
        d.ClickDlgButton(pf::IDOK);
    };
    Press("F4", &CStockBox::OnHotkeyBuy);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 10.0000 400 B D M  LMT ARCA"});
}

// ---------------------------------------------------------------- exit and cancel hotkeys

TEST_F(HotkeyBoxTest, ExitHotkeysUseEachPositionsOwnQuotes) {
    // 300 shares less the 100 in a working sell leave 200 to sell. The short position below is
    // counted the same way against working buys, 500 less 200.
    AddPosition(*engine_->GetStockCashLongs(), "USAAA", 300, 10.0, 11.0, 11.1, 11.05);
    AddWorking(Working("USAAA", 'S', 'C', 100, "01-05-2026 09:00:00"), "5");
    AddPosition(*engine_->GetStockShorts(), "USBBB", 500, 20.0, 19.0, 19.1, 19.05, 'S');
    AddWorking(Working("USBBB", 'B', 'M', 200, "01-05-2026 09:00:00"), "6");
    Template("Alt+X", 'B').SetRoute("BRUT");
    Press("Alt+X", &CStockBox::OnExitAllPositions);
    EXPECT_TRUE(DrainMain().empty()) << "neither the longs nor the shorts";
    EXPECT_EQ(Status(), "BRUT " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));

    g_HotkeyOrderList.front()->SetRoute("ARCA");
    // Base 'B' takes the bid of each position, 11.00 and 19.00, and not the box's own 9.90. The
    // buy that closes the short uses the bid too, as the template says, not the ask.
    Press("Alt+X", &CStockBox::OnExitAllPositions);
    EXPECT_EQ(OrderSummaries(DrainMain()), (std::vector<std::string>{"S USAAA 11.0000 200 S D M  LMT ARCA",
                                                             "S USBBB 19.0000 300 B D M  LMT ARCA"}));
    EXPECT_EQ(box_->m_nHotkeyGate, 1);

    box_->m_nHotkeyGate = 0;
    Press("Alt+X", &CStockBox::OnSellAllLongs);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(box_->m_nHotkeyGate, 1) << "only reopened";
}

TEST_F(HotkeyBoxTest, CancelHotkeys) {
    AddWorking(Working("USMSFT", 'B', 'C', 100, "01-05-2026 09:00:00"), "1");
    AddWorking(Working("USIBM", 'B', 'C', 100, "01-05-2026 09:10:00"), "2");
    // Order 2 has the later send time and is cancelled although its symbol is not the box's: this
    // command looks at the whole working list, while the box command below stays with MSFT.
    Press("F1", &CStockBox::OnCancelLastHotkey);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("2")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_EQ(box_->m_nHotkeyGate, 1);

    // A locked server stops the command with a message box. Order 1 stays untouched, so the press
    // after the unlock can still cancel it.
    g_ServerLock.store(1);
    Press("F1", &CStockBox::OnCancelBoxOrdersHotkey);
    EXPECT_EQ(boxes_.back(), pf::LoadString(IDS_SERVER_LOCKED));
    g_ServerLock.store(0);
    Press("F1", &CStockBox::OnCancelBoxOrdersHotkey);
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("1")->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
}

// ---------------------------------------------------------------- the key path

// Keys pressed in the box one after another while Ctrl stays down: each combination is
// Ctrl+key, as the frame's accelerators match it, so the command runs with that template.
TEST_F(HotkeyBoxTest, HeldModifierCountsForEachKeyPressedWhileItIsDown) {
    Template("F6", 'A', 'S', 100);
    Template("Ctrl+F6", 'A', 'S', 300);
    box_->m_SymbolEdit.SetFocus();
    ASSERT_EQ(pf::Wnd::GetFocus(), &box_->m_SymbolEdit);
    pf::InputInjector keys;
    keys.KeyDown(pf::VK_CONTROL);
    // F5 has no template and its command is never run, so its key text stays behind. The next key
    // must replace that text rather than add to it.
    keys.PressKey(pf::VK_F5);
    EXPECT_EQ(box_->m_strKeyText, "Ctrl+F5");
    keys.KeyDown(pf::VK_CONTROL);   // Ctrl auto-repeats while held
    keys.KeyDown(pf::VK_F6);
    EXPECT_EQ(box_->m_strKeyText, "Ctrl+F6");
    // The frame's accelerator matched Ctrl+F6 from the live key state.
    box_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(ID_HK_STOCK_SELL, 1), 0);
    keys.KeyUp(pf::VK_F6);
    keys.KeyUp(pf::VK_CONTROL);
    const auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FrameFields(sent[0])[6], "S");
    // 300 is the size of the Ctrl+F6 template. A lost modifier would have found the plain F6
    // template and sent 100.
    EXPECT_EQ(FrameFields(sent[0])[5], "300");

    // Released, the next key is alone again.
    keys.KeyDown(pf::VK_F6);
    EXPECT_EQ(box_->m_strKeyText, "F6");
    keys.KeyUp(pf::VK_F6);
}

// Bindings and templates from their files, as the program loads them at start, and a key
// pressed in the box the way the presenter delivers it: the order leaves from the box.
class HotkeyKeyPathTest : public HotkeyBoxTest, public ::testing::WithParamInterface<bool> {
protected:
    // F5 buys and Ctrl+F6 sells 200 at the ask, bound in the files the program loads at start;
    // with the parameter the box's frame floats.
    void LoadBindingsFromFiles() {
        if (GetParam()) {
            // The window kinds are registered anew, so that the box opened next gets a floating
            // frame. It is a different box from the fixture's, so its symbol, route and quote must
            // all be set again before it can trade.
            ClearWindowKindFactories();
            RegisterStockBoxKind();
            RegisterWindowKindTemplates(true);
            box_ = OpenBox();
            ASSERT_NE(box_, nullptr);
            ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
            box_->m_SymbolEdit.SetWindowText("MSFT");
            std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
            Quote("10.0000", "9.9000", "10.0000");
            DrainMain();
        }
        CAcceleratorManager writer;
        // The commands are registered first, because FindCommand below is dereferenced without a
        // check and needs both ids to be known.
        for (const HotkeyCommand& c : g_HotkeyCommands) writer.RegisterCommand(c.id, c.name);
        writer.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(pf::FVIRTKEY, pf::VK_F5, false));
        writer.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(pf::FVIRTKEY | pf::FCONTROL, pf::VK_F6, false));
        writer.SetKeyboardFilePath((dir_ / "KeyBoard.txt").string());
        ASSERT_TRUE(writer.Write());
        CAccelOrderList templates;
        // The key texts must spell the bindings above exactly. The binding picks the command and
        // the text picks the template, and an order needs both.
        for (const char* key : {"F5", "Ctrl+F6"}) {
            auto t = std::make_unique<CAccelOrderOb>();
            t->SetKeyText(key);
            t->SetPriceBase('A');
            t->SetSharesMode('S');
            t->SetShares(200);
            t->SetRoute("ARCA");
            t->SetOrderType("LMT");
            t->SetQualifier("ANY");
            t->SetTif('D');
            t->SetFrequency(1);
            templates.push_back(std::move(t));
        }
        ASSERT_TRUE(SaveHotkeyOrderTemplates((dir_ / "KeyBoardPara.txt").string(), templates));
        // The hotkeys are started on the main window before the files are loaded by bare name from
        // the directory they were written to.
        StartHotkeys(main_.get());
        ASSERT_TRUE(LoadHotkeyOrders("KeyBoardPara.txt"));
        ASSERT_TRUE(LoadKeyBindings("KeyBoard.txt"));
        ASSERT_EQ(g_HotkeyOrderList.size(), 2u);
    }
};

TEST_P(HotkeyKeyPathTest, BoundKeyFromTheFilesSendsItsOrderFromTheBox) {
    LoadBindingsFromFiles();
    // A failed ASSERT in the loader returns from the loader alone, so the test has to stop here
    // itself instead of pressing keys with no bindings.
    if (HasFatalFailure()) return;
    box_->m_SymbolEdit.SetFocus();
    ASSERT_EQ(pf::Wnd::GetFocus(), &box_->m_SymbolEdit);
    pf::InputInjector keys;
    keys.PressKey(pf::VK_F5);
    auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(OrderSummary(sent[0]), "S USMSFT 10.0000 200 B D M  LMT ARCA");
    // Another bound key with a modifier, from another control of the box.
    box_->m_QuantityEdit.SetFocus();
    keys.PressKey(pf::VK_F6, pf::MOD_CONTROL);
    sent = DrainMain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FrameFields(sent[0])[6], "S");
    // A key bound to nothing sends nothing.
    keys.PressKey(pf::VK_F7);
    EXPECT_TRUE(DrainMain().empty());
    // Undoes StartHotkeys while the main window it was given still exists, since the fixture's
    // TearDown comes afterwards.
    ReleaseHotkeys();
}

// The order's confirmation is up and the trader presses the hotkeys again (or they were typed
// ahead and arrive now): nothing reaches the box beneath, so no second confirmation opens and
// only the confirmed order leaves.
TEST_P(HotkeyKeyPathTest, KeysPressedWhileTheConfirmationIsUpReachNoWindowBeneathIt) {
    LoadBindingsFromFiles();
    if (HasFatalFailure()) return;
    g_ConfirmOrders.store(1);
    pf::InputInjector keys;
    int confirmations = 0;
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        // The keys are injected during the first confirmation only. If they got through, each
        // hotkey would open another confirmation and raise the count, and the typed 7 would show
        // in the quantity field.
        if (++confirmations == 1) {
            keys.PressKey(pf::VK_F5);
            keys.PressKey(pf::VK_F6, pf::MOD_CONTROL);
            keys.TypeText("7");
        }
        return r.kind == pf::ModalKind::MessageBox ? pf::IDYES : pf::IDCANCEL;
    });
    box_->m_QuantityEdit.SetFocus();
    // Focus is in the quantity field, so its text is kept to show afterwards that the digit typed
    // during the confirmation did not arrive.
    const std::string quantity = box_->m_QuantityEdit.GetWindowText();
    keys.PressKey(pf::VK_F5);
    EXPECT_EQ(confirmations, 1);
    const auto sent = DrainMain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FrameFields(sent[0])[6], "B");
    EXPECT_EQ(box_->m_QuantityEdit.GetWindowText(), quantity);
    // Answered, the box's keys work again.
    keys.PressKey(pf::VK_F6, pf::MOD_CONTROL);
    // The second confirmation belongs to this new press, so the earlier keys were discarded and
    // not merely held back until the answer.
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(DrainMain().size(), 1u);
    ReleaseHotkeys();
}

// Each key path test runs twice, once with the box the fixture opened and once with a box in a
// floating frame, where key presses come through a different window.
INSTANTIATE_TEST_SUITE_P(Frames, HotkeyKeyPathTest, ::testing::Values(false, true));

}  // namespace
}  // namespace boxtest
