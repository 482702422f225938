#pragma once
// A tick chart window headless, and the server messages it reads, composed as the servers send
// them. Messages are handed to OnServerMessage on a second thread (as the dispatcher does) and
// the test then drains on its own thread, as the window's user-interface thread would.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "charts/ChartIniSettings.h"
#include "charts/ChartKinds.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "net/PrintsHistoryLedger.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace tick_test {

// The three time bytes of the feeds (value + 45).
inline std::string Time3(int h, int m, int s) {
    return {static_cast<char>(h + 45), static_cast<char>(m + 45), static_cast<char>(s + 45)};
}

// Level I; `complete` ends the record with 0x04 as a full snapshot does.
inline std::string Level1(const std::string& key, const std::string& status, bool complete = true) {
    return "\x01" "6" + key + "," + status + ",1,2,3" + (complete ? "\x04" : "") + "\x03";
}

// A complete Level I record with the day's volume in its twelfth field.
inline std::string Level1WithVolume(const std::string& key, const std::string& status, const std::string& volume) {
    return "\x01" "6" + key + "," + status + ",1,2,3,4,5,6,7,8,9," + volume + ",12\x04\x03";
}

inline std::string Trade(const std::string& key, const std::string& price, int size = 100, int h = 10, int m = 0,
                         int s = 0) {
    return "\x01" "2" "T" + key + ",Q," + price + "," + std::to_string(size) + "," + Time3(h, m, s) + "\x03";
}

// A trade of sub-kind '1' (`sizeField` is the day's volume) or '2' (the trade's size, then the
// day's volume when `dayVolume` is not empty).
inline std::string TradeOf(char subKind, const std::string& key, const std::string& price,
                           const std::string& sizeField, const std::string& dayVolume = "") {
    return std::string("\x01" "2") + subKind + key + ",Q," + price + "," + sizeField + "," + Time3(10, 0, 0) +
           (dayVolume.empty() ? "" : "," + dayVolume) + "\x03";
}

// A prints-history row; futures rows ('W') carry an empty field before the size.
inline std::string Row(const std::string& key, const std::string& price, int size = 100, int h = 9, int m = 30,
                       int s = 0, bool futures = false) {
    return std::string("\x01") + (futures ? "W" : "I") + key + ",N," + Time3(h, m, s) + "," + price + "," +
           (futures ? "," : "") + std::to_string(size) + "\x03";
}

inline std::string End(const std::string& key, bool futures = false) {
    return std::string("\x01") + (futures ? "W" : "I") + key + ",@\x03";
}

// Every frame waiting in a send queue, in order.
inline std::vector<std::string> DrainQueue(CSendQueue& q) {
    std::vector<std::string> out;
    pf::CsGuard guard(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

class TickViewTest : public test_support::DataWindowTest {
protected:
    TickViewTest() : DataWindowTest(31911, "TickViewTest") {}
    void RegisterKinds() override { RegisterChartKinds(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        g_PendingChartOpen = CPendingCompareChart{};
        DrainQueue(g_OptionSendQueue);
        ResetPrintsHistoryLedger();
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_PendingChartOpen = CPendingCompareChart{};
        g_OptionSubscriptions.Clear();
    }

    static CWindowRegistry& Reg() { return GetWindowRegistry(WindowKind::ChartTickView); }
    static CChartTickView* InSlot(int slot) {
        pf::CsGuard g(Reg().Lock());
        return dynamic_cast<CChartTickView*>(Reg().WindowAtLocked(slot));
    }
    // A tick chart of `key` (kind 1, 3, 15) opened as the chart window's command opens it.
    CChartTickView* Open(const std::string& key = "USMSFT", int kind = 1) {
        int slot = -1;
        {
            pf::CsGuard g(Reg().Lock());
            for (int i = 0; i < CWindowRegistry::kSlots; ++i)
                if (Reg().WindowAtLocked(i) == nullptr) {
                    slot = i;
                    break;
                }
        }
        EXPECT_EQ(OpenTickChart(key, kind), 1);
        return slot >= 0 ? InSlot(slot) : nullptr;
    }

    // The messages through OnServerMessage of each window on a second thread, in order, as the
    // dispatcher hands them on (a history end counted once first); returns once it ended.
    static void FeedAll(const std::vector<CChartTickView*>& windows, const std::vector<std::string>& messages) {
        std::thread dispatcher([&] {
            for (const std::string& m : messages) {
                if (m.size() > 1 && (m[1] == 'I' || m[1] == 'W'))
                    NotePrintsHistoryRow(m[1] == 'I' ? ServerConnection::Main : ServerConnection::Option, m);
                for (CChartTickView* v : windows) {
                    short len = static_cast<short>(m.size());
                    v->OnServerMessage(m.data(), &len, 0);
                }
            }
        });
        dispatcher.join();
    }
    static void Feed(CChartTickView* v, const std::vector<std::string>& messages) { FeedAll({v}, messages); }
    // Feed, then both drains on this thread.
    static void FeedAndDrain(CChartTickView* v, const std::vector<std::string>& messages) {
        Feed(v, messages);
        v->DrainLevel1();
        v->OnServerData();
    }
    // A loaded stock chart: Level I, the rows (newest first, as the server sends them), the end.
    static void Load(CChartTickView* v, const std::vector<std::string>& pricesNewestFirst) {
        std::vector<std::string> m{Level1(v->Symbol, "xxx")};
        for (const auto& p : pricesNewestFirst) m.push_back(Row(v->Symbol, p));
        m.push_back(End(v->Symbol));
        FeedAndDrain(v, m);
    }
    static std::vector<double> Closes(const std::vector<CChartSingleQuote>& bars) {
        std::vector<double> out;
        for (const auto& b : bars) out.push_back(b.GetClose());
        return out;
    }
};

}  // namespace tick_test
