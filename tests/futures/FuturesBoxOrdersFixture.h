/*
 * Builds one trading session per test: SetUp fills the session globals, installs a trade engine, a
 * fixed clock and a message box responder, then opens the box through the window kind and finds it
 * in the registry. The box gets its symbol and quote by direct writes, not by messages, and the
 * main queue and recorded boxes are emptied last, so a test sees just what its own actions cause.
 * Tests then act on the controls and read the queue through Sent. TearDown undoes this in an order
 * that matters, because globals point at objects the fixture owns.
 */
#pragma once
// A futures order box in its real frame, trading a CME contract quoted in quarters: the order
// entry's suites set the quote as the feed would have and read what reached the main server's
// queue. Message boxes are recorded and answered by `answer` (Yes for a Yes/No box).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesKinds.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "net/FieldHelpers.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace futures_box_test {

using test_support::DrainMainQueue;

// A futures key as the symbol edit makes it from "\\ESZ6".
inline const std::string kSym = "US\\ESZ6";

// Keeps empty fields, so positions stay fixed: "a,,b" gives three entries and an empty frame gives
// one empty entry. Nothing is stripped, so entry 0 still carries the frame's leading bytes.
inline std::vector<std::string> Split(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Indexes into the result of Split on an order frame, counted from 0.
enum Field { kSymbol = 1, kUnderlying = 2, kPrice = 4, kQty = 5, kSide = 6, kTif = 7, kTifPeriod = 8,
             kTradeType = 9, kCondition = 11, kRoute = 12, kQualifier = 13, kOrderId = 18 };

// Time stands still unless a test assigns it. The value carries over from one test to the next in
// the same process, so a test that depends on it sets it first.
inline int64_t g_now = 0;
inline int64_t TestClock() { return g_now; }

class BoxOrdersTest : public test_support::DataWindowTest {
public:
    explicit BoxOrdersTest(pf::UINT mainId = 31995, std::string name = "BoxOrdersTest")
        : DataWindowTest(mainId, std::move(name)) {}
    void RegisterKinds() override { RegisterFuturesKinds(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'C'; });
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"CME", "CBOT", "SNET"});
        // The clock is a static of CFuturesDepth shared by the whole process, so the old one is
        // kept for TearDown to put back.
        savedClock_ = CFuturesDepth::orderClock;
        CFuturesDepth::orderClock = TestClock;
        // The lambda reads answer_ and onDialog_ when a box appears, so a test may change them
        // between two actions. Without onDialog_, any other dialog is cancelled.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                shown_.push_back(r.text);
                // The flags can also carry an icon or default button, so the type is masked out
                // before comparing.
                return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? answer_ : pf::IDOK;
            }
            return onDialog_ ? onDialog_(r) : pf::IDCANCEL;
        });
        ASSERT_EQ(OpenNewWindow(kFuturesKindName), 1);
        loop_.PumpPending();
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Futures);
        {
            // WindowAtLocked needs the registry lock held by the caller. The scope releases it
            // before the box is used below.
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && box_ == nullptr; ++i)
                box_ = dynamic_cast<CStockBoxFuturesView*>(reg.WindowAtLocked(i));
        }
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->SetSymbol(kSym.c_str(), 2), 1);
        TypeSymbol("\\ESZ6");
        Quote('C');
        // Opening the box and setting its symbol may already have queued frames or shown boxes;
        // both records are emptied so that they don't count as the test's own.
        DrainMainQueue();
        shown_.clear();
    }

    void TearDown() override {
        // The responder captures this fixture and goes first. The engine outlives the base
        // TearDown, and the global pointer is cleared before the engine is destroyed, so it never
        // dangles.
        responder_.reset();
        DataWindowTest::TearDown();
        CFuturesDepth::orderClock = savedClock_;
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
        g_ConfirmOrders.store(0);
    }

    // The quote the feed would have shown: quarters, margins known, then the routes.
    void Quote(char exchange, double maintenance = 4000) {
        // The spread of 100 to 100.5 is two steps of 0.25, worth 25 at 12.5 a tick. Tests that
        // change the margin pass their own maintenance value.
        box_->exchangeCode = exchange;
        box_->lastPrice = 200;
        box_->bidPrice = 100;
        box_->askPrice = 100.5;
        box_->tickStep = 0.25;
        box_->tickValue = 12.5;
        box_->formatCode[0] = '2';
        box_->fractionMode = 0;
        box_->fractionCode = ' ';
        box_->priceNotFilled = 0;
        box_->quote.settlementPrice1 = maintenance;
        box_->quote.settlementPrice2 = 5000;
        box_->FillRoutes(exchange);
    }

    CSymbolEdit* SymbolEdit() const {
        for (pf::Wnd* w : box_->GetChildren())
            if (auto* e = dynamic_cast<CSymbolEdit*>(w)) return e;
        return nullptr;
    }
    void TypeSymbol(const std::string& text) {
        CSymbolEdit* e = SymbolEdit();
        ASSERT_NE(e, nullptr);
        e->SetWindowText(text);
    }
    void SetText(int id, const std::string& text) {
        pf::Wnd* w = box_->GetDlgItem(static_cast<pf::UINT>(id));
        ASSERT_NE(w, nullptr) << id;
        w->SetWindowText(text);
    }
    std::string Status() const { return box_->ControlText(IDC_FB_STATUS); }
    // An id without a control also reads as disabled.
    bool Enabled(int id) const {
        const pf::Wnd* w = box_->GetDlgItem(static_cast<pf::UINT>(id));
        return w != nullptr && w->IsWindowEnabled();
    }

    // The order and cancel frames queued for the main server, in order, taken out.
    static std::vector<std::string> Sent() {
        std::vector<std::string> out;
        // The byte after the leading one names the kind of frame. The whole queue is drained, so
        // frames of other kinds are dropped and a second call returns just what was queued since.
        for (auto& f : DrainMainQueue())
            if (f.size() > 1 && (f[1] == 'F' || f[1] == 'C')) out.push_back(f);
        return out;
    }
    static std::string IdOf(const std::string& frame) {
        // The frame needs at least 19 fields, as the index is not checked. The id ends before the
        // '@': "17@x" gives "17", and without an '@' the whole field is returned.
        const std::string f = Split(frame)[kOrderId];
        return f.substr(0, f.find('@'));
    }
    CTicketPtr Newest(const std::string& id) const {
        const auto versions = engine_->GetWorkingOrders()->FindEntry(id);
        return versions ? versions->GetNewest() : nullptr;
    }

    // Puts a buy limit order at 100 straight into the working list, without sending anything.
    // Quantity and unfilled quantity are equal, so nothing of it counts as filled.
    COrderTicket Working(const std::string& id, const std::string& symbol, int unfilled, const char* route = "CME") {
        COrderTicket t;
        t.SetOrderKind('F');
        t.SetSymbol(symbol);
        t.SetOrderId(id);
        t.SetSide('B');
        t.SetPrice(100);
        t.SetEntryPrice(100);
        t.SetQuantity(unfilled);
        t.SetUnfilledQty(unfilled);
        t.SetTradeCondition("LMT");
        t.SetTradeType('C');
        t.SetRoute(route);
        t.SetStatus('S');
        t.SetSendTime("12-15-2026 10:00:00");
        engine_->GetWorkingOrders()->AddFront(t, id);
        return t;
    }

    int64_t (*savedClock_)() = nullptr;
    std::unique_ptr<CTradeEngine> engine_;
    // Stacked over the base suite's own responder, and taken off before it.
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> shown_;
    pf::INT_PTR answer_ = pf::IDYES;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    // Not owned: the box belongs to its frame.
    CStockBoxFuturesView* box_ = nullptr;
};

}  // namespace futures_box_test
