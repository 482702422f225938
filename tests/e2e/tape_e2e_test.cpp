// The tape windows end to end: the real main frame logs in to the simulated servers and the
// windows open through their templates. The position monitor shows the prints of the
// account's positions at once and takes a symbol bought afterwards; time and sales shows a
// typed symbol's history, then its live prints on top. The test thread is the user-interface
// thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/QuoteKinds.h"
#include "quotes/TimeAndSale.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/OrderServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";

class TapeE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterQuoteKinds(); }

    // The account holds a cash long, a margin long and a short at log-in.
    void Configure(SimConfig& config) override {
        SimAccountBook book;
        book.positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false},
                          {"USIBM", "", 54.10, 200, 'M', 'T', "", 'S', false},
                          {"USTSLA", "", 88.40, 50, 'S', 'F', "", 'S', false}};
        config.orders.accounts[kAccount] = book;
    }

    template <class T>
    static T* Open(const char* kindName, WindowKind kind) {
        if (OpenNewWindow(kindName) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < 100; ++i)
            if (auto* w = dynamic_cast<T*>(reg.WindowAtLocked(i))) return w;
        return nullptr;
    }

    bool ServerGot(ServerConnection server, const std::string& body, uint64_t after = 0) {
        return sim->WaitForRequest(
            server, [&](const SimRequest& r) { return r.frame.find("\x01" + body + "\x03") != std::string::npos; }, 10s, after);
    }

    uint64_t LastSeq() const {
        const auto all = sim->Requests();
        return all.empty() ? 0 : all.back().seq;
    }

    // The mask the window holds for the symbol in the main registry; 0 when none.
    static uint32_t HeldMask(const std::string& key, const CFormViewUpdateWnd* window) {
        uint32_t mask = 0;
        g_MainSubscriptions.ForEachSubscriber(key, [&](CFormViewUpdateWnd* w, uint32_t m) {
            if (w == window) mask = m;
        });
        return mask;
    }

    // Symbols of the monitor's rows that show a trade.
    static std::set<std::string> TradeRowSymbols(CPositionMonitorView* view) {
        std::set<std::string> out;
        for (int i = 0; i < CPositionMonitorListCtrl::kRowCount; ++i) {
            const auto row = view->List().GetRow(i);
            if (row.price[0] == 'T' && row.size[0] != '\0') out.insert(row.symbol);
        }
        return out;
    }

    static std::string Describe(const CPrintListCtrl::PrintRow& r) {
        return std::string(r.price) + "|" + r.volume + "|" + r.time + "|" + r.exchange;
    }

    static COrderTicket MarketableBuy(const char* symbol, int quantity) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetStatus('S');
        t.SetSymbol(symbol);
        t.SetPrice(9999.0);  // above any ask: fills at once, at the ask
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetSide('B');
        t.SetTIFType('D');
        t.SetTradeType('C');
        t.SetTradeCondition("LMT");
        t.SetRoute("ARCA");
        t.SetUserName("alice");
        t.SetAccount(kAccount);
        t.SetOrderId(std::to_string(NextOrderRefId()));
        t.SetSendTime(OrderTimeNow());
        t.SetOrigin("Manually");
        return t;
    }
};

TEST_F(TapeE2eTest, MonitorShowsThePositionsPrintsAndABoughtSymbolJoinsSubscribed) {
    SimConfig config;
    config.ratePerSecond = 20;
    StartSim(std::move(config));
    ASSERT_TRUE(LogIn());
    auto* monitor = Open<CPositionMonitorView>("Position", WindowKind::Position);
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return monitor->IsInitialised(); }));

    // The log-in's positions are the window's symbols at once, subscribed at Level I.
    for (const char* key : {"USMSFT", "USIBM", "USTSLA"}) {
        EXPECT_TRUE(monitor->List().HasSymbol(key)) << key;
        EXPECT_TRUE(ServerGot(ServerConnection::Main, std::string("A,1,1,") + key)) << key;
        EXPECT_EQ(HeldMask(key, monitor) & 1u, 1u) << key;
    }
    const std::set<std::string> held = {"USMSFT", "USIBM", "USTSLA"};
    std::set<std::string> shown;
    ASSERT_TRUE(PumpUntil([&] {
        shown = TradeRowSymbols(monitor);
        return std::includes(shown.begin(), shown.end(), held.begin(), held.end());
    })) << "trade rows of " << shown.size() << " symbols";
    // Every row is one of the window's symbols, with a size and a time.
    for (int i = 0; i < CPositionMonitorListCtrl::kRowCount; ++i) {
        const auto row = monitor->List().GetRow(i);
        if (row.price[0] == '\0') continue;
        EXPECT_TRUE(held.count(row.symbol)) << row.symbol;
        EXPECT_GT(std::atoll(row.size), 0) << row.symbol << " " << row.price;
        EXPECT_EQ(std::string(row.time).size(), 8u) << row.time;
    }

    // A buy of AAPL fills; the new position joins the monitor, subscribed, and prints.
    const uint64_t before = LastSeq();
    COrderTicket buy = MarketableBuy("USAAPL", 100);
    g_TradeEngine->GetWorkingOrders()->AddFront(buy, buy.GetOrderId());
    ASSERT_TRUE(PostOrder(buy).Sent());
    ASSERT_TRUE(PumpUntil([&] { return monitor->List().HasSymbol("USAAPL"); })) << "the filled buy never reached the monitor";
    EXPECT_TRUE(ServerGot(ServerConnection::Main, "A,1,1,USAAPL", before));
    EXPECT_EQ(HeldMask("USAAPL", monitor) & 1u, 1u);
    EXPECT_TRUE(PumpUntil([&] { return TradeRowSymbols(monitor).count("USAAPL") == 1; })) << "no AAPL print on the monitor";

    // Closed, it leaves every symbol it held.
    pf::PostMessage(monitor->GetParentFrame()->GetSafeHwnd(), pf::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return GetWindowRegistry(WindowKind::Position).OpenCount() == 0; }));
    for (const char* key : {"USMSFT", "USIBM", "USTSLA", "USAAPL"}) EXPECT_EQ(HeldMask(key, monitor), 0u) << key;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(TapeE2eTest, TimeAndSalesShowsTheTypedSymbolsHistoryThenLivePrintsOnTop) {
    SimConfig config;
    config.ratePerSecond = 20;
    StartSim(std::move(config));
    ASSERT_TRUE(LogIn());
    auto* tas = Open<CTimeAndSaleView>("TimeOfSale", WindowKind::TimeOfSale);
    ASSERT_NE(tas, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return tas->IsInitialised(); }));
    const uint64_t opened = LastSeq();

    // Typed as a user types it, the history is asked for before the quotes.
    tas->SymbolEntry().SetFocus();
    pf::InputInjector in;
    in.TypeText("msft");
    in.PressKey(pf::VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return tas->GetSymbol() == "USMSFT"; })) << tas->SymbolEntry().GetWindowText();
    SimRequest history, level1;
    ASSERT_TRUE(sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.frame == "\x01T0USMSFT\x03"; }, 10s,
                                    opened, &history));
    ASSERT_TRUE(sim->WaitForRequest(ServerConnection::Main,
                                    [](const SimRequest& r) { return r.frame == "\x01" "A,1,1,USMSFT\x03"; }, 10s, opened, &level1));
    EXPECT_LT(history.seq, level1.seq);

    // The server's five prints come as the history, oldest at the bottom.
    CPrintListCtrl& list = tas->PrintList();
    ASSERT_TRUE(PumpUntil([&] { return list.GetHistoryCount() == 5; })) << list.GetHistoryCount();
    ASSERT_TRUE(PumpUntil([&] { return !tas->Feed().IsHistoryPending(); }));
    // Then live prints land on top and push the history down, in its order.
    std::vector<std::string> first;
    for (int i = 0; i < CPrintListCtrl::kRowCount; ++i)
        if (list.GetRow(i).price[0] != '\0') first.push_back(Describe(list.GetRow(i)));
    ASSERT_GE(first.size(), 5u);
    const std::vector<std::string> historyRows(first.end() - 5, first.end());
    ASSERT_TRUE(PumpUntil([&] {
        int filled = 0;
        while (filled < CPrintListCtrl::kRowCount && list.GetRow(filled).price[0] != '\0') ++filled;
        return filled >= static_cast<int>(first.size()) + 3;
    })) << "no live prints after the history";
    int filled = 0;
    while (filled < CPrintListCtrl::kRowCount && list.GetRow(filled).price[0] != '\0') ++filled;
    if (filled < CPrintListCtrl::kRowCount) {
        for (int k = 0; k < 5; ++k) EXPECT_EQ(Describe(list.GetRow(filled - 5 + k)), historyRows[static_cast<size_t>(k)]) << k;
    }
    const auto top = list.GetRow(0);
    EXPECT_EQ(top.price[0], 'T') << top.price;
    EXPECT_GT(std::atoll(top.volume), 0) << top.volume;
    EXPECT_EQ(std::string(top.time).size(), 8u) << top.time;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
