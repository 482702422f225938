#pragma once
// An option order box headless, in the shell's plain child frame. Messages come from a second
// thread through OnServerMessage, as the dispatcher sends them; a test pumps the loop until
// the box has applied what it waits for.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "trading/TradeEngine.h"

namespace option_box_test {

// A call: the second-to-last character 'C' is below 'M'.
inline const std::string kCall = "USMSFTAC";
inline const std::string kPut = "USMSFTMX";

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// A Level I record ('6') with the fields given by number (26 fields); a full one ends with 0x04.
inline std::string Level1(const std::string& key, const std::string& status,
                          std::initializer_list<std::pair<int, std::string>> fields, bool full = false) {
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = status;
    for (const auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return Frame(body + (full ? "\x04" : ""));
}

// The full record of kCall: underlying MSFT, strike 400, contract "JAN26", currency "TUSD".
inline std::string FullCall(const std::string& status = "C") {
    return Level1(kCall, status,
                  {{2, "1.1"}, {3, "1.5"}, {4, "1.0"}, {5, "1.2"}, {6, "1.3"}, {7, "1.25"}, {8, "1.35"},
                   {9, "10"}, {10, "20"}, {11, "300"}, {14, "JAN26"}, {19, "400"}, {20, "USMSFT"}, {25, "TUSD"}},
                  true);
}

inline std::string Snapshot(const std::string& key, char side, const std::string& mmid, const std::string& price,
                            const std::string& size) {
    return Frame(std::string("H") + side + key + "," + mmid + "," + price + "," + size);
}

inline std::string MarketMaker(const std::string& key, const std::string& mmid, const std::string& bid,
                               const std::string& bidSize, const std::string& ask, const std::string& askSize) {
    return Frame("P" + key + "," + mmid + "," + bid + "," + bidSize + "," + ask + "," + askSize);
}

class OptionBoxTest : public test_support::DataWindowTest {
protected:
    explicit OptionBoxTest(pf::UINT mainId = 31461, std::string name = "OptionBoxTest")
        : DataWindowTest(mainId, std::move(name)) {}

    void RegisterKinds() override {
        SetWindowKindFactories(WindowKind::OptionOrderBox,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<COptionOrderBoxDoc>(); },
                                   [] { return new CChildFrame; },
                                   [] { return new CChildFrame1; },
                                   [] { return new COptionOrderBox; },
                               });
    }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
        g_ServerLock.store(0);
        DrainOptionQueue();
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
        g_TradeEngine = nullptr;
        engine_.reset();
        DrainOptionQueue();
    }

    // Opens a box (taking g_OptionBoxSymbol) and returns the one in `slot`.
    COptionOrderBox* Open(int slot = -1) {
        if (OpenNewWindow(kOptionOrderBoxKindName) == 0) return nullptr;
        loop_.PumpPending();
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::OptionOrderBox);
        pf::CsGuard g(reg.Lock());
        if (slot >= 0) return dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(slot));
        COptionOrderBox* last = nullptr;
        for (int i = 0; i < reg.Limit(); ++i)
            if (auto* b = dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(i))) last = b;
        return last;
    }

    static std::vector<std::string> DrainOptionQueue() { return DrainQueue(g_OptionSendQueue); }
    static std::vector<std::string> DrainMainFrames() { return DrainQueue(g_MainSendQueue); }

    static uint32_t OptionMask(const std::string& key, const CFormViewUpdateWnd* window) {
        pf::CsGuard g(g_OptionSubscriptions.Lock());
        const CSubscriberList* list = g_OptionSubscriptions.Find(key);
        return list != nullptr ? list->MaskOf(window) : 0;
    }
    static uint32_t MainMask(const std::string& key, const CFormViewUpdateWnd* window) {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find(key);
        return list != nullptr ? list->MaskOf(window) : 0;
    }

    // Sends the frames from a second thread, as the dispatcher does, and pumps until `count`
    // more messages have been applied.
    bool Feed(COptionOrderBox* box, const std::vector<std::string>& frames, uint64_t count) {
        const uint64_t target = box->Applied() + count;
        std::thread t([box, &frames] {
            for (const std::string& f : frames) {
                short n = static_cast<short>(f.size());
                box->OnServerMessage(f.data(), &n, 1);
            }
        });
        t.join();
        return PumpUntil([&] { return box->Applied() >= target; });
    }
    bool Feed(COptionOrderBox* box, const std::vector<std::string>& frames) {
        return Feed(box, frames, frames.size());
    }

    std::unique_ptr<CTradeEngine> engine_;

private:
    template <class Queue>
    static std::vector<std::string> DrainQueue(Queue& q) {
        std::vector<std::string> out;
        pf::CsGuard guard(q.Lock());
        CSendSlot slot;
        while (q.Peek(slot) == 1) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            q.Pop();
        }
        return out;
    }
};

}  // namespace option_box_test
