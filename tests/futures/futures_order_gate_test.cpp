// The futures windows' order entry against the order gate: every entry point times every
// refusal of the gate. A refused request shows the system's message, queues nothing, leaves no
// working order behind, and nothing goes out after the connection and the log-in data return.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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
    std::string Said() const { return test_support::LineAndBoxes(Status(), shown_); }

    // A table over the box's `entries`, from a working order 5001 that is the box's last: the
    // status line and the boxes say why, and the order keeps its version.
    test_support::GateTable Table(std::vector<test_support::GateEntry> entries) {
        Working("5001", kSym, 3);
        std::snprintf(box_->lastOrderId, sizeof box_->lastOrderId, "5001");
        box_->lastOrderRef = 5001;
        test_support::GateTable table;
        table.entries = std::move(entries);
        table.arrange = [this] {
            DrainMainQueue();
            box_->ShowStatus("");
            shown_.clear();
            onDialog_ = [](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDOK; };
        };
        table.said = [this] { return Said(); };
        table.pump = [this] { loop_.PumpPending(); };
        table.working = [this] { return engine_->GetWorkingOrders().get(); };
        table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
            return [this] { EXPECT_EQ(Newest("5001")->GetStatus(), 'S'); };
        };
        return table;
    }
    test_support::GateEntry Cancel() { return {"Cancel", [this] { box_->OnCancelOrder(); }, nullptr}; }
    test_support::GateEntry CancelLast() { return {"cancel last hotkey", [this] { box_->OnCancelLastOrder(); }, nullptr}; }
};

TEST_F(FuturesOrderGateTest, EveryEntryPointIsRefusedByEveryConditionAndNothingGoesLater) {
    HotkeyTemplate();
    test_support::GateTable table = Table({
        {"Buy", [this] { box_->OnBuy(); }, nullptr},
        {"Sell", [this] { box_->OnSell(); }, nullptr},
        {"hotkey buy",
         [this] {
             box_->pendingKeyText = "K";
             box_->OnHotkeyBuy();
         },
         nullptr},
        {"trailing buy", [this] { box_->OnTrailingBuy(); }, nullptr},
        Cancel(),
        CancelLast(),
        // Ladder clicks, the DOM's buttons and hotkeys all end in this send.
        {"ladder and DOM send",
         [] {
             COrderTicket t;
             CFuturesDepth::FillFuturesTicket(t, {kSym, "USD", "2", "CME", 12.5, 0.25, 5000}, 'B', 1, 100.25, "LMT",
                                              'D', 0);
             CFuturesDepth::SendFuturesTicket(t);
         },
         nullptr},
    });
    // A lock may be told in the window's own words.
    table.texts = [](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        std::vector<std::string> texts{OrderGateText(r.reason)};
        if (r.reason == OrderGateReason::ServerLocked) texts.push_back("Server Lock User Account.");
        return texts;
    };
    // Everything in the main queue but what the table itself put there.
    table.queued = [] {
        std::vector<std::string> frames = DrainMainQueue();
        std::erase(frames, test_support::kGateFiller);
        return frames;
    };
    test_support::RunGateTable(table);
    // With the gate open the same send goes out.
    shown_.clear();
    table.entries.back().press();
    EXPECT_EQ(Sent().size(), 1u) << Said();
}

// The gate closes while a cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the box says why, the order keeps its
// version, and nothing goes once the gate opens again. The DOM's cancels end in the same send.
TEST_F(FuturesOrderGateTest, ACancelRefusedAfterItsConfirmationSaysWhy) {
    test_support::GateTable table = Table({Cancel(), CancelLast()});
    g_ConfirmOrders.store(1);
    responder_.reset();
    test_support::GateClosingConfirmations confirmations(shown_);
    table.whileAsked = confirmations.Hook();
    test_support::RunGateTable(table);
}

}  // namespace
