// The futures windows' order entry against the order gate: every entry point times every
// refusal of the gate. A refused request shows the system's message, queues nothing, leaves no
// working order behind, and nothing goes out after the connection and the log-in data return.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/SendQueue.h"
#include "platform/ui/Resource.h"
#include "tests/futures/FuturesBoxOrdersFixture.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/OrderGate.h"

namespace {

using namespace futures_box_test;

class FuturesOrderGateTest : public BoxOrdersTest {
public:
    FuturesOrderGateTest() : BoxOrdersTest(31997, "FuturesOrderGateTest") {}
    void TearDown() override {
        g_HotkeyOrderList.clear();
        g_ServerLock.store(0);
        BoxOrdersTest::TearDown();
    }
    void HotkeyTemplate() {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText("K");
        t->SetPriceBase('L');
        t->SetShares(2);
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetFrequency(1);
        g_HotkeyOrderList.push_back(std::move(t));
    }
    // Everything the request could have said: the status line and the message boxes.
    std::string Said() const {
        std::string all = Status();
        for (const std::string& s : shown_) all += "|" + s;
        return all;
    }
};

struct Refusal {
    const char* name;
    std::function<void()> set;
    uint32_t message;   // the system's message (0: the window's own text, checked by `text`)
    const char* text;
};

TEST_F(FuturesOrderGateTest, EveryEntryPointIsRefusedByEveryConditionAndNothingGoesLater) {
    HotkeyTemplate();
    // A working order of the box for the cancel buttons to reach.
    Working("5001", kSym, 3);
    std::snprintf(box_->lastOrderId, sizeof box_->lastOrderId, "5001");
    box_->lastOrderRef = 5001;
    const Refusal refusals[] = {
        {"main server down", [] { g_MainConnected.store(0); }, IDS_LOGIN_DATA_PENDING, nullptr},
        {"log-in data pending", [] { g_LoginDataDone.store(0); }, IDS_LOGIN_DATA_PENDING, nullptr},
        {"server lock", [] { g_ServerLock.store(1); }, 0, nullptr},
        {"queue full", test_support::FillMainSendQueue, IDS_ORDER_QUEUE_FULL, nullptr},
    };
    struct Entry {
        const char* name;
        std::function<void(FuturesOrderGateTest&)> press;
    } entries[] = {
        {"Buy", [](FuturesOrderGateTest& f) { f.box_->OnBuy(); }},
        {"Sell", [](FuturesOrderGateTest& f) { f.box_->OnSell(); }},
        {"hotkey buy",
         [](FuturesOrderGateTest& f) {
             f.box_->pendingKeyText = "K";
             f.box_->OnHotkeyBuy();
         }},
        {"trailing buy", [](FuturesOrderGateTest& f) { f.box_->OnTrailingBuy(); }},
        {"Cancel", [](FuturesOrderGateTest& f) { f.box_->OnCancelOrder(); }},
        {"cancel last hotkey", [](FuturesOrderGateTest& f) { f.box_->OnCancelLastOrder(); }},
        // Ladder clicks, the DOM's buttons and hotkeys all end in this send.
        {"ladder and DOM send",
         [](FuturesOrderGateTest&) {
             COrderTicket t;
             CFuturesDepth::FillFuturesTicket(t, {kSym, "USD", "2", "CME", 12.5, 0.25, 5000}, 'B', 1, 100.25, "LMT",
                                              'D', 0);
             CFuturesDepth::SendFuturesTicket(t);
         }},
    };
    const int workingBefore = engine_->GetWorkingOrders()->Count();
    for (const Refusal& r : refusals) {
        for (const Entry& e : entries) {
            SCOPED_TRACE(std::string(r.name) + " / " + e.name);
            DrainMainQueue();
            box_->ShowStatus("");
            shown_.clear();
            onDialog_ = [](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDOK; };
            r.set();
            e.press(*this);
            const std::string said = Said();
            if (r.message != 0) EXPECT_NE(said.find(pf::LoadString(r.message)), std::string::npos) << said;
            else EXPECT_TRUE(said.find(pf::LoadString(IDS_SERVER_LOCKED)) != std::string::npos ||
                             said.find("Server Lock User Account.") != std::string::npos)
                << said;
            // Nothing beyond what the test itself put there.
            const std::vector<std::string> queued = DrainMainQueue();
            for (const std::string& f : queued) EXPECT_EQ(f, test_support::kGateFiller);
            EXPECT_EQ(engine_->GetWorkingOrders()->Count(), workingBefore);
            EXPECT_EQ(Newest("5001")->GetStatus(), 'S');
            // The connection and the log-in data come back: nothing that was refused goes now.
            g_MainConnected.store(1);
            g_LoginDataDone.store(1);
            g_ServerLock.store(0);
            loop_.PumpPending();
            EXPECT_TRUE(DrainMainQueue().empty());
        }
    }
    // With the gate open the same send goes out.
    shown_.clear();
    entries[std::size(entries) - 1].press(*this);
    EXPECT_EQ(Sent().size(), 1u) << Said();
}

}  // namespace
