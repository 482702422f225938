#pragma once
// A futures order box headless in its real frame (the bid, ask and time-and-sales panes below
// it). Messages come from a second thread through OnServerMessage, as the dispatcher sends
// them; a test pumps the loop until the box has applied what it waits for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "futures/FuturesBoxFrame.h"
#include "futures/FuturesKinds.h"
#include "futures/FuturesPanes.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "platform/ui/doc/Frame.h"
#include "shell/ClientApp.h"
#include "tests/futures/FuturesDomeFixture.h"
#include "trading/TradeEngine.h"

namespace futures_box_test {

using futures_dome_test::BidAsk;
using futures_dome_test::FieldUpdate;
using futures_dome_test::Frame;
using futures_dome_test::Level1;
using futures_dome_test::Margins;
using futures_dome_test::Trade;

inline const std::string kSym = "US\\ESZ6";

class BoxWindowTest : public test_support::DataWindowTest {
protected:
    BoxWindowTest(pf::UINT mainId, std::string name) : DataWindowTest(mainId, std::move(name)) {}

    void RegisterKinds() override { RegisterFuturesKinds(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_SelectedAccount.Set("ACC1");
        g_FloatingWindows.store(0);
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_SelectedAccount.Clear();
    }

    // Opens a box in its frame; the panes have registered when it returns.
    CStockBoxFuturesView* Open() {
        if (OpenNewWindow(kFuturesKindName) == 0) return nullptr;
        loop_.PumpPending();
        CFuturesBoxFrameCore* core = GetFuturesBoxFrameCore(main_->GetActiveFrame());
        if (core == nullptr) return nullptr;
        auto* box = dynamic_cast<CStockBoxFuturesView*>(core->GetBoxView());
        if (box == nullptr || !box->PanesRegistered()) return nullptr;
        return box;
    }

    // The frames waiting for the option server, in order, taken out.
    static std::vector<std::string> DrainOptionQueue() {
        std::vector<std::string> out;
        pf::CsGuard guard(g_OptionSendQueue.Lock());
        CSendSlot slot;
        while (g_OptionSendQueue.Peek(slot) == 1) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            g_OptionSendQueue.Pop();
        }
        return out;
    }

    static uint32_t MaskOf(const std::string& key, const CFormViewUpdateWnd* window) {
        pf::CsGuard g(g_OptionSubscriptions.Lock());
        const CSubscriberList* list = g_OptionSubscriptions.Find(key);
        return list != nullptr ? list->MaskOf(window) : 0;
    }

    static void SendFromDispatcher(CStockBoxFuturesView* box, const std::vector<std::string>& frames) {
        std::thread t([box, &frames] {
            for (const std::string& f : frames) {
                short n = static_cast<short>(f.size());
                box->OnServerMessage(f.data(), &n, 1);
            }
        });
        t.join();
    }

    // Sends the frames and pumps until `count` more messages have been applied.
    bool FeedAndApply(CStockBoxFuturesView* box, const std::vector<std::string>& frames, uint64_t count) {
        const uint64_t target = box->Applied() + count;
        SendFromDispatcher(box, frames);
        return PumpUntil([&] { return box->Applied() >= target; });
    }

    std::unique_ptr<CTradeEngine> engine_;
};

}  // namespace futures_box_test
