#pragma once
// The alert setup window headless, as the program opens it: a main frame and the AlertSetupView
// kind (DataWindowTest), a trade engine of the test's own as g_TradeEngine, registered as the
// dispatcher's engine and price-alert service, the session state the commands need (account
// "ACC1", log-in data complete), and every modal call answered by a
// responder that records the message boxes and hands each dialog to the driver the test set for
// its template (a dialog its driver leaves open is cancelled). Frames reach the window as the
// dispatcher hands them over (OnServerMessage, then the user-interface thread's drain); what the
// window sent is read back from the main send queue.
//
// Each suite passes a main-title string id of its own (the suites of one program share a process).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "alerts/AlertSetupView.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/AlertRecords.h"
#include "trading/TradeEngine.h"

void RegisterAlertSetupKind();   // alerts/AlertSetupKind.cpp

namespace alerttest {

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// ---- frames as the servers and the engine send them ----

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
// A stock listed on 'Q' with the currency field "TUSD".
inline std::string Level1Stock(const std::string& key, const std::string& last, const std::string& bid,
                               const std::string& ask, bool full = true) {
    return Level1(key, "Q  ", {{6, last}, {7, bid}, {8, ask}, {25, "TUSD"}}, full);
}
inline std::string Trade(const std::string& key, const std::string& price) {
    return Frame("2X" + key + ",X," + price + ",100,,5000");
}
inline std::string BidAsk(const std::string& key, const std::string& bid, const std::string& ask) {
    return Frame("3" + key + ",XP ," + bid + ",100," + ask + ",200");
}
// The trade engine's frame for a specific alert that fired.
inline std::string FiredAlert(const std::string& account, const std::string& name) {
    return Frame("W,d,s," + account + "," + name);
}

inline CAlertDefinition General(const std::string& name) {
    CAlertDefinition d;
    d.SetName(name);
    d.SetFilterMode('0');
    d.SetNyse(1);
    return d;
}
inline CPriceAlert Specific(const std::string& name, const std::string& key) {
    CPriceAlert a;
    a.SetName(name);
    a.SetSymbol(key);
    return a;
}

class AlertSetupWindowTest : public test_support::DataWindowTest {
protected:
    using Driver = std::function<void(pf::Dialog&)>;

    AlertSetupWindowTest(pf::UINT mainId, std::string name) : DataWindowTest(mainId, std::move(name)) {}
    void RegisterKinds() override { RegisterAlertSetupKind(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        // As the program runs it: the subscription tables ask the engine whether a price alert
        // still uses a symbol before they cancel its quotes.
        engine_->Register();
        responder_.reset();   // the base's first: a responder restores the one before it when it goes
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                if (whileBoxOpen_) whileBoxOpen_();
                std::lock_guard<std::mutex> g(lock_);
                boxes_.push_back({r.text.empty() && r.templateId != 0 ? pf::LoadString(r.templateId) : r.text, r.flags});
                if (answers_.empty()) return pf::ModalDefaultResult(r);
                const pf::INT_PTR a = answers_.front();
                answers_.pop_front();
                return a;
            }
            if (onModal_) return onModal_(r);
            if (r.dialog == nullptr) return pf::ModalDefaultResult(r);
            ++opened_[r.templateId];
            const auto it = drivers_.find(r.templateId);
            if (it != drivers_.end() && it->second) it->second(*r.dialog);
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_SelectedAccount.Clear();
        g_UserName.Clear();
    }

    // The window, opened as the menu command opens it, with what its opening sent taken away.
    CAlertSetupView* Open() {
        if (OpenNewWindow("AlertSetupView") == 0) return nullptr;
        loop_.PumpPending();
        CAlertSetupView* w = Find();
        Sent();
        return w;
    }
    static CAlertSetupView* Find() { return test_support::FirstWindowOf<CAlertSetupView>(WindowKind::AlertSetupView); }
    void Close(CAlertSetupView* w) {
        if (pf::Wnd* frame = w->GetParentFrame()) frame->SendMessage(pf::WM_CLOSE, 0, 0);
        loop_.PumpPending();
    }

    // As the dispatcher hands a frame over; returns once the window handled it.
    void Feed(CAlertSetupView* w, const std::string& frame) {
        short n = static_cast<short>(frame.size());
        w->OnServerMessage(frame.data(), &n, 0);
        ASSERT_TRUE(PumpUntil([&] { return w->Pending() == 0; }));
    }

    // The button's click, as the user makes it.
    void Click(CAlertSetupView* w, pf::UINT id) {
        if (pf::Wnd* button = w->GetDlgItem(id)) button->SendMessage(pf::BM_CLICK, 0, 0);
        loop_.PumpPending();
    }
    // Selects the entry of that text in a list box of the window (false when it has none).
    static bool Select(pf::ListBox* list, const std::string& text);
    static std::vector<std::string> Entries(const pf::ListBox* list);

    // The driver of the dialog with template `id` (runs each time it opens).
    void OnDialog(pf::UINT id, Driver driver) { drivers_[id] = std::move(driver); }
    int Opened(pf::UINT id) const {
        const auto it = opened_.find(id);
        return it == opened_.end() ? 0 : it->second;
    }

    static std::vector<std::string> Sent() { return test_support::DrainMainQueue(); }

    std::vector<test_support::RecordedBox> Boxes() {
        std::lock_guard<std::mutex> g(lock_);
        return boxes_;
    }
    void ClearBoxes() {
        std::lock_guard<std::mutex> g(lock_);
        boxes_.clear();
    }
    // A gate table of the window's commands: the boxes say why; the sets and deletes of alerts
    // are what must not reach the queue.
    test_support::GateTable GateTableOfBoxes() {
        test_support::GateTable table;
        table.said = [this] {
            std::string said;
            for (const auto& b : Boxes()) said += b.text + "|";
            return said;
        };
        table.pump = [this] { loop_.PumpPending(); };
        table.queued = [] { return test_support::TakeQueuedServerChanges(); };
        return table;
    }
    void AnswerNext(pf::INT_PTR answer) {
        std::lock_guard<std::mutex> g(lock_);
        answers_.push_back(answer);
    }

    std::unique_ptr<CTradeEngine> engine_;
    // Answers every modal call that is not a message box when set (in place of the drivers).
    std::function<pf::INT_PTR(pf::ModalRequest&)> onModal_;
    std::function<void()> whileBoxOpen_;   // what happens while a message box waits for the trader

private:
    std::mutex lock_;
    std::vector<test_support::RecordedBox> boxes_;
    std::deque<pf::INT_PTR> answers_;
    std::map<pf::UINT, Driver> drivers_;
    std::map<pf::UINT, int> opened_;
};

inline bool AlertSetupWindowTest::Select(pf::ListBox* list, const std::string& text) {
    if (list == nullptr) return false;
    for (int i = 0, n = list->GetCount(); i < n; ++i)
        if (list->GetText(i) == text) return list->SetCurSel(i) >= 0;
    return false;
}

inline std::vector<std::string> AlertSetupWindowTest::Entries(const pf::ListBox* list) {
    std::vector<std::string> out;
    for (int i = 0, n = list != nullptr ? list->GetCount() : 0; i < n; ++i) out.push_back(list->GetText(i));
    return out;
}

}  // namespace alerttest
