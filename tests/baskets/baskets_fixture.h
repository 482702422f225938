#pragma once
// The basket window headless, as the program opens it: a main frame and the Baskets kind
// (DataWindowTest), a trade engine of the test's own as g_TradeEngine whose store holds demo
// baskets, the session state an order needs, and every modal call answered by a responder that
// records the message boxes (and answers Yes/No questions from a queue). Frames reach the window
// as the dispatcher hands them over (OnServerMessage, then the user-interface thread's drain);
// what the window sent is read back from the main and option send queues.
//
// Each suite passes a main-title string id of its own (the suites of one program share a process).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "baskets/BasketKinds.h"
#include "baskets/Baskets.h"
#include "baskets/BasketsDoc.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

namespace baskettest {

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// ---- frames as the servers send them ----

// A Level I record of 26 fields (field 0 the key, field 1 the status); `full` ends it with 0x04
// before the ETX, as a complete record ends.
inline std::string Level1(const std::string& key, const std::string& status,
                          const std::vector<std::pair<int, std::string>>& fields, bool full = true) {
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = status;
    for (const auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return Frame(body + (full ? "\x04" : ""));
}
// A stock listed on 'Q'.
inline std::string Level1Stock(const std::string& key, const std::string& last, const std::string& bid,
                               const std::string& ask, bool full = true) {
    return Level1(key, "Q  ", {{6, last}, {7, bid}, {8, ask}, {21, "SFX"}, {22, "TXT"}, {23, "ABCDEF"}, {24, "7.5"}},
                  full);
}
// An option on 'A' with its underlying and strike.
inline std::string Level1Option(const std::string& key, const std::string& last, const std::string& bid,
                                const std::string& ask, const std::string& underlying, const std::string& strike) {
    return Level1(key, "A O", {{6, last}, {7, bid}, {8, ask}, {14, "JAN25 30 C"}, {19, strike}, {20, underlying}});
}
// A futures contract on CME; `code` is the price-format or fraction character.
inline std::string Level1Futures(const std::string& key, const std::string& last, const std::string& bid,
                                 const std::string& ask, char code, const std::string& maintenance,
                                 const std::string& tick = "0.25") {
    return Level1(key, std::string("C") + code + "F",
                  {{6, last}, {7, bid}, {8, ask}, {15, maintenance}, {16, "12.5"}, {17, tick}, {19, "12.50"},
                   {24, "3"}, {25, "TUSD"}});
}
inline std::string Trade(const std::string& key, const std::string& price) {
    return Frame("2X" + key + ",X," + price + ",100,,5000");
}
inline std::string BidAsk(const std::string& key, const std::string& bid, const std::string& ask) {
    return Frame("3" + key + ",XP ," + bid + ",100," + ask + ",200");
}
inline std::string FieldUpdate(char code, const std::string& key, const std::string& value) {
    return Frame(std::string("4") + code + key + ",X," + value);
}
inline std::string LoginDataDone() { return Frame("k"); }

// ---- demo lines ----

inline CBasketLine MakeLine(const char* key, char type, char side, int quantity, const char* condition, double price,
                            const char* route = "ARCA") {
    CBasketLine l;
    CBasketLine::SetText(l.symbol, key);
    l.symbolType = type;
    l.side = side;
    l.quantity = quantity;
    l.reserveQuantity = quantity;
    CBasketLine::SetText(l.condition, condition);
    l.price = price;
    CBasketLine::SetText(l.route, route);
    return l;
}

// "DEMO": USMSFT stock BUY 100 LMT 25.5; USMSFTA option BUY 2 LMT 1.25 (OP, route SIS); USESM5 futures
// BUY 1 MKT (CME); USIBM stock SELL 200 MKT. "RESV": USAAPL stock RESERVE BUY 100 of 500 LMT 150 on INET.
inline void AddDemoBaskets(CSymbolArrayMap& store) {
    store.Add("DEMO", std::make_unique<CBasketLine>(MakeLine("USMSFT", 'S', 'B', 100, "LMT", 25.5)));
    CBasketLine option = MakeLine("USMSFTA", 'O', 'B', 2, "LMT", 1.25, "SIS");
    CBasketLine::SetText(option.openClose, "OP");
    store.Add("DEMO", std::make_unique<CBasketLine>(option));
    store.Add("DEMO", std::make_unique<CBasketLine>(MakeLine("USESM5", 'F', 'B', 1, "MKT", 0, "CME")));
    store.Add("DEMO", std::make_unique<CBasketLine>(MakeLine("USIBM", 'S', 'S', 200, "MKT", 0)));
    CBasketLine reserve = MakeLine("USAAPL", 'S', 'B', 100, "LMT", 150, "INET");
    reserve.orderType = 'R';
    reserve.reserveQuantity = 500;
    store.Add("RESV", std::make_unique<CBasketLine>(reserve));
}

using test_support::DrainOptionQueue;

class BasketsWindowTest : public test_support::DataWindowTest {
protected:
    BasketsWindowTest(pf::UINT mainId, std::string name) : DataWindowTest(mainId, std::move(name)) {}
    void RegisterKinds() override { RegisterBasketKinds(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        AddDemoBaskets(Store());
        responder_.reset();   // the base's first: a responder restores the one before it when it goes
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind != pf::ModalKind::MessageBox) return onModal_ ? onModal_(r) : pf::ModalDefaultResult(r);
            std::lock_guard<std::mutex> g(lock_);
            boxes_.push_back({r.text.empty() && r.templateId != 0 ? pf::LoadString(r.templateId) : r.text, r.flags});
            if (answers_.empty()) return pf::ModalDefaultResult(r);
            const pf::INT_PTR a = answers_.front();
            answers_.pop_front();
            return a;
        });
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_SelectedAccount.Clear();
        g_UserName.Clear();
    }

    // The window, opened as the menu command opens it, with what its opening sent taken away.
    CBaskets* Open() {
        if (OpenNewWindow("Baskets") == 0) return nullptr;
        loop_.PumpPending();
        CBaskets* w = Find();
        Sent();
        OptionSent();
        return w;
    }
    static CBaskets* Find() { return test_support::FirstWindowOf<CBaskets>(WindowKind::Baskets); }
    // Closes the window's frame (its document and the window go with it).
    void Close(CBaskets* w) {
        if (pf::Wnd* frame = w->GetParentFrame()) frame->SendMessage(pf::WM_CLOSE, 0, 0);
        loop_.PumpPending();
    }

    CSymbolArrayMap& Store() { return *engine_->GetBasketStore(); }

    // As the dispatcher hands a frame over; returns once the window drained it.
    void Feed(CBaskets* w, const std::string& frame) {
        short n = static_cast<short>(frame.size());
        w->OnServerMessage(frame.data(), &n, 0);
        ASSERT_TRUE(PumpUntil([&] { return w->Ring()->Pending() == 0; }));
    }
    void Feed(CBaskets* w, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) Feed(w, f);
    }

    // A copy of line `index` of basket `name` (a default line when there is none).
    CBasketLine Line(const std::string& name, int index) {
        const auto lines = Store().Lines(name);
        if (!lines || index < 0 || static_cast<size_t>(index) >= lines->size()) return CBasketLine();
        return (*lines)[static_cast<size_t>(index)];
    }

    static std::vector<std::string> Sent() { return test_support::DrainMainQueue(); }
    static std::vector<std::string> OptionSent() { return DrainOptionQueue(); }
    // The frames of one request letter among `frames` ("A", "D", "Q", "R", ...).
    static std::vector<std::string> OfKind(const std::vector<std::string>& frames, const std::string& letter) {
        std::vector<std::string> out;
        for (const std::string& f : frames)
            if (f.compare(1, letter.size(), letter) == 0 && f.size() > letter.size() + 1 && f[letter.size() + 1] == ',')
                out.push_back(f);
        return out;
    }

    std::vector<test_support::RecordedBox> Boxes() {
        std::lock_guard<std::mutex> g(lock_);
        return boxes_;
    }
    void ClearBoxes() {
        std::lock_guard<std::mutex> g(lock_);
        boxes_.clear();
    }
    // The answer to the next message box that asks (IDYES, IDNO, ...); unanswered: the default.
    void AnswerNext(pf::INT_PTR answer) {
        std::lock_guard<std::mutex> g(lock_);
        answers_.push_back(answer);
    }

    std::unique_ptr<CTradeEngine> engine_;
    // Answers the dialogs and other modal calls that are not message boxes (file dialogs, ...).
    std::function<pf::INT_PTR(pf::ModalRequest&)> onModal_;

private:
    std::mutex lock_;
    std::vector<test_support::RecordedBox> boxes_;
    std::deque<pf::INT_PTR> answers_;
};

}  // namespace baskettest
