#pragma once
// A futures DOM window headless: a suite opens it either alone in a plain child frame (the
// panes below it stood in for by marking them ready) or in its real frame with the ladder and
// the time-and-sales pane. Messages come from a second thread through OnServerMessage, as the
// dispatcher sends them; a test pumps the loop until the window has applied what it waits for.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/FuturesKinds.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace futures_dome_test {

// ---- frames as the option server sends them ----

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// A Level I record ('6') of `key` with the fields given by number (26 fields); a product record
// ends with the 0x04 mark.
inline std::string Level1(const std::string& key, const std::string& descriptor,
                          std::initializer_list<std::pair<int, std::string>> fields, bool product = false) {
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = descriptor;
    for (const auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return Frame(body + (product ? "\x04" : ""));
}

// Quotes after the record: their descriptor names no notation (" " second), so they read in
// the one the contract's record named.

// A trade ('2'): sub-kind, price (field 2), size or day volume (field 3).
inline std::string Trade(const std::string& key, char subKind, const std::string& price, const std::string& size) {
    return Frame(std::string("2") + subKind + key + ",C F," + price + "," + size + ",,0");
}

// Best bid and ask ('3').
inline std::string BidAsk(const std::string& key, const std::string& bid, const std::string& bidSize,
                          const std::string& ask, const std::string& askSize) {
    return Frame("3" + key + ",C F," + bid + "," + bidSize + "," + ask + "," + askSize);
}

// A field update ('4') with its code.
inline std::string FieldUpdate(const std::string& key, char code, const std::string& value) {
    return Frame(std::string("4") + code + key + ",C F," + value);
}

// Account margins ('Y').
inline std::string Margins(const std::string& key, const std::string& account, const std::string& initial,
                           const std::string& maintenance) {
    return Frame("Y" + key + "," + account + "," + initial + "," + maintenance);
}

// ---- the suite ----

class DomeWindowTest : public test_support::DataWindowTest {
protected:
    // `fullFrame`: the real DOM frame with both panes; otherwise the window alone.
    DomeWindowTest(pf::UINT mainId, std::string name, bool fullFrame)
        : DataWindowTest(mainId, std::move(name)), fullFrame_(fullFrame) {}

    void RegisterKinds() override {
        if (fullFrame_) {
            RegisterFuturesKinds();
            return;
        }
        SetWindowKindFactories(WindowKind::FuturesDome,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<CFuturesDomeDoc>(); },
                                   [] { return new CChildFrame; },
                                   [] { return new CChildFrame1; },
                                   [] { return new CFuturesDome; },
                               });
    }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_SelectedAccount.Set("ACC1");
    }

    void TearDown() override {
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
        g_SelectedAccount.Clear();
    }

    // Opens a window; alone, its panes are marked ready unless `ready` is false.
    CFuturesDome* Open(bool ready = true) {
        if (OpenNewWindow("FuturesDome") == 0) return nullptr;
        loop_.PumpPending();
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::FuturesDome);
        CFuturesDome* dome = nullptr;
        {
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && dome == nullptr; ++i)
                dome = dynamic_cast<CFuturesDome*>(reg.WindowAtLocked(i));
        }
        if (dome != nullptr && ready && !fullFrame_) {
            dome->SetDepthReady();
            dome->TimeOfSalePaneReady();
        }
        return dome;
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

    // Sends the frames from a second thread, as the dispatcher does, and waits for it.
    static void SendFromDispatcher(CFuturesDome* dome, const std::vector<std::string>& frames) {
        std::thread t([dome, &frames] {
            for (const std::string& f : frames) {
                short n = static_cast<short>(f.size());
                dome->OnServerMessage(f.data(), &n, 1);
            }
        });
        t.join();
    }

    // Sends the frames and pumps until `count` more messages have been applied.
    bool FeedAndApply(CFuturesDome* dome, const std::vector<std::string>& frames, uint64_t count) {
        const uint64_t target = dome->Applied() + count;
        SendFromDispatcher(dome, frames);
        return PumpUntil([&] { return dome->Applied() >= target; });
    }

    bool fullFrame_;
};

}  // namespace futures_dome_test
