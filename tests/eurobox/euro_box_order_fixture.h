/*
 * Resets the process-wide flags, lists and registries a box depends on, builds the box, and takes
 * it all down after each test. A test changes the quote or order state under the box lock, calls a
 * handler as the user interface would, and checks the queue, the message line or the recorded
 * message boxes. Modal calls are answered from answers_, whileAsked_ and onDialog_, so these have
 * to be set before the handler runs. Draining empties the send queue, so a frame can be read only
 * once.
 */
#pragma once
// A Euronext box on a plain parent window with a trade engine of its own: the pane filled as the
// form fills it, the symbol FRXYZ quoted, every modal call answered by a responder that records
// the message boxes and hands dialogs to the test. Orders are read back from the main send queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eurobox/EuroBox.h"
#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "net/Subscriptions.h"
#include "platform/base/Clock.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/EuroBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace eurotest {

class TestBox : public CEuronext {
public:
    int64_t now = 0;
    // Replaces the clock with a number the test sets, so waiting times can be checked without
    // waiting. It stays 0 until a test sets it.
    int64_t OrderClockNow() const override { return now; }
};

// Fields of a new-order frame.
enum Field { kKind = 0, kSymbol = 1, kAccount = 3, kPrice = 4, kQty = 5, kSide = 6, kTif = 7, kTifPeriod = 8,
             // The values are positions in the result of Split; position 2 has no name. Field 0
             // still has the control byte in front of its letter.
             kTradeType = 9, kMmid = 10, kCondition = 11, kRoute = 12, kQualifier = 13, kStop = 14,
             kOpenClose = 15, kUser = 16, kRight = 17, kOrderId = 18 };

inline std::vector<std::string> Split(const std::string& frame) {
    // Starting with one empty string makes back() valid at once and gives one field more than
    // there are commas. Empty fields are kept, so later positions do not shift.
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The order and cancel frames among the queued ones (the box's data requests left out).
inline std::vector<std::string> Orders() {
    std::vector<std::string> out;
    // The frame's letter comes after a control byte, so it is f[1], and shorter frames are passed
    // over. Frames that do not match are drained and lost too.
    for (auto& f : test_support::DrainMainQueue())
        if (f.size() > 1 && (f[1] == 'S' || f[1] == 'B' || f[1] == 'C')) out.push_back(f);
    return out;
}

inline int64_t LocalSeconds(int year, int mon, int day, int h, int m, int s) {
    // Plain calendar arithmetic without a time zone: 09:30:05 is 34205 seconds into its day.
    return pf::DaysFromCivil(year, mon, day) * 86400 + h * 3600 + m * 60 + s;
}

class EuroOrderTest : public ::testing::Test {
public:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        ResetSessionState();
        g_MainSubscriptions.Clear();
        // Throws away frames an earlier test may have left behind.
        test_support::DrainMainQueue();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        g_HotkeyOrderList.clear();
        SetAvailableRoutes({"ENXT", "XTRA"});
        engine_ = std::make_unique<CTradeEngine>();
        // The global only borrows the engine; engine_ owns it, so TearDown clears the global
        // first.
        g_TradeEngine = engine_.get();
        SetAccount('M', 5.0);
        GetWindowRegistry(WindowKind::Euronext).Reset();
        GetWindowRegistry(WindowKind::Euronext).SetLimit(4);
        // Installed before any window exists, so a modal call during creation is answered too
        // instead of blocking the test.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                // Only Yes/No boxes use up an entry of answers_; other message boxes get OK.
                if ((r.flags & pf::MB_TYPEMASK) != pf::MB_YESNO) return pf::IDOK;
                if (whileAsked_) whileAsked_();
                // With no answer queued the user is taken to agree, so a test that declines must
                // queue IDNO.
                if (answers_.empty()) return pf::IDYES;
                const pf::INT_PTR a = answers_.front();
                answers_.pop_front();
                return a;
            }
            ++dialogs_;
            return onDialog_ ? onDialog_(r) : pf::IDCANCEL;
        });

        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        box_ = std::make_unique<TestBox>();
        ASSERT_TRUE(box_->Create(&parent_, pf::MakeRect(0, 0, 880, 680), 100));
        // What the form and the opening put into the pane.
        Fill(IDC_EB_TYPE, {"LMT", "MKT"});
        Fill(IDC_EB_QUALIFIER, {"AON", "ANY"});
        Fill(IDC_EB_TIF, {"DAY"});
        box_->ApplyDefaults();
        box_->FillRouteCombo();
        box_->SubscribeSymbol("FRXYZ");
        box_->symbolEdit.SetWindowText("FR:XYZ");
        // Last, bid and ask all differ, so an order's price shows which of them it was based on.
        SetQuote(10.0, 9.99, 10.01);
        Pane("10", "100");
        // Subscribing and filling the pane may queue frames of their own; a test starts with an
        // empty queue.
        test_support::DrainMainQueue();
    }

    void TearDown() override {
        // A failed ASSERT in SetUp still leads here, so the box may be missing or have no window.
        // It goes first, while its parent, the engine and the responder still exist.
        if (box_ && box_->GetSafeHwnd()) box_->DestroyWindow();
        box_.reset();
        parent_.DestroyWindow();
        responder_.reset();
        g_HotkeyOrderList.clear();
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
        test_support::DrainMainQueue();
        g_MainSubscriptions.Clear();
        pf::UnbindModalUiThread();
        ResetSessionState();
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
    }

    void Fill(pf::UINT id, const std::vector<std::string>& items) {
        auto* combo = dynamic_cast<pf::ComboBox*>(box_->GetDlgItem(id));
        // An ASSERT in a helper returns from the helper only; the caller carries on with the
        // failure recorded.
        ASSERT_NE(combo, nullptr) << id;
        combo->ResetContent();
        for (const std::string& s : items) combo->AddString(s);
    }

    void SetAccount(char type, double threshold) {
        engine_->GetAccount()->Update([&](CAccountFigures& f) {
            f.accountType = type;
            f.marginPriceThreshold = threshold;
        });
    }

    void SetQuote(double last, double bid, double ask) {
        // Quote and order state belong to the box lock, so the whole quote changes in one step.
        pf::CsGuard g(box_->BoxLock());
        box_->quote.last = last;
        box_->quote.bid = bid;
        box_->quote.ask = ask;
        CopyToField(box_->quote.currency, "EUR");
        // The leading 1 does not reach the order frames, which show FR0000001 after the symbol.
        CopyToField(box_->quote.instrumentCode1, "1FR0000001");
        CopyToField(box_->quote.instrumentCode2, "XPAR");
        CopyToField(box_->quote.securityName, "XYZ SA");
        box_->quote.exchange = 'P';
        // A new quote also clears the down tick, so a test that wants one sets it afterwards.
        box_->order.downTick = false;
    }

    template <class F>
    void WithState(F&& f) {
        // The lock is held while f runs; copy out what is needed later.
        pf::CsGuard g(box_->BoxLock());
        f(box_->quote, box_->order);
    }

    // The pane as the user left it.
    void Pane(const char* price, const char* shares = "100") {
        // The text goes in before the change handler is called, as the handler has to see the new
        // value.
        box_->SetControlText(IDC_EB_PRICE, price);
        box_->OnPriceChange();
        box_->SetControlText(IDC_EB_SHARES, shares);
        box_->OnSharesChange();
    }

    void PickType(const char* type) {
        auto* combo = dynamic_cast<pf::ComboBox*>(box_->GetDlgItem(IDC_EB_TYPE));
        ASSERT_NE(combo, nullptr);
        const int at = combo->FindStringExact(-1, type);
        ASSERT_GE(at, 0) << type;
        combo->SetCurSel(at);
        // Selecting an item from code sends no notification in Win32, so the handler is called by
        // hand.
        box_->OnTypeCloseUp();
    }

    std::string Message() const { return box_->ControlText(IDC_EB_MESSAGE); }
    static std::string Msg(uint32_t id) { return pf::LoadString(id); }

    static void AddPosition(CPositionList& list, const char* symbol, int qty, double bid, double ask, double last,
                            char type = 'C', const char* currency = "EUR") {
        CPositionTranche tr;
        tr.price = last;
        tr.quantity = qty;
        tr.kind = 'S';
        tr.tradeType = type;
        tr.SetOpenClose("OP");
        // Read before the tranche goes in, so the total comes out as the old quantity plus qty
        // whatever AddTranche does to it. Prices are not blended: a second call for a symbol
        // leaves the latest ones.
        const int before = list.GetQuantity(symbol);
        list.AddTranche(tr, symbol);
        list.SetQuantity(symbol, before + qty);
        list.SetAveragePrice(symbol, last);
        list.SetBid(symbol, bid);
        list.SetAsk(symbol, ask);
        list.SetLastPrice(symbol, last);
        list.SetCurrency(symbol, currency);
    }

    static COrderTicket Working(const char* symbol, char side, char type, int qty, const char* sent,
                                const char* route = "ENXT", const char* mmid = "") {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol(symbol);
        t.SetSide(side);
        t.SetTradeType(type);
        t.SetQuantity(qty);
        // The whole quantity starts open; a test that wants a filled order sets this to 0
        // afterwards.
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
        // Added at the front, so the order added last counts as the newest.
        engine_->GetWorkingOrders()->AddFront(t, id);
    }

    // The dialog of type D answers OK with what `fill` sets.
    template <class D>
    void Answer(std::function<void(D&)> fill) {
        // The closure outlives this call, so it keeps its own copy of fill. A dialog of another
        // type is cancelled.
        onDialog_ = [fill](pf::ModalRequest& r) -> pf::INT_PTR {
            D* d = dynamic_cast<D*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            fill(*d);
            return pf::IDOK;
        };
    }

    std::vector<std::string> boxes_;
    // Used from the front, one for each Yes/No question.
    std::deque<pf::INT_PTR> answers_;
    // Runs while a confirmation is open, before it is answered (the gate closing meanwhile).
    std::function<void()> whileAsked_;
    int dialogs_ = 0;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    // Members are destroyed in reverse order, so the loop outlasts the windows declared after it.
    pf::MessageLoop loop_;
    pf::Wnd parent_;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<TestBox> box_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

}  // namespace eurotest
