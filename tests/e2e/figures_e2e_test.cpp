// The account's figures end to end: the real main frame logs in to the simulated servers with
// the demo account's positions (a short future in 32nds, a decimal future, an option, stocks),
// and the info bar, the account manager, the position monitor and the trade manager value the
// same quotes alike. The simulator sends no updates of its own; the test sends the quotes it
// checks, in the servers' notation. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/MarketData.h"
#include "quotes/InfoBarFeed.h"
#include "quotes/InfoBarView.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/QuoteKinds.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/MarketFeed.h"
#include "sim/OrderServer.h"
#include "tests/e2e/E2eApp.h"
#include "trademgr/AccountManager.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kAccount = "SIM00001";

long long Cents(double v) { return std::llround(v * 100.0); }

class FiguresE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override {
        RegisterQuoteKinds();
        RegisterTradeMgrKinds();
    }

    void Configure(SimConfig& config) override {
        SimAccountBook book;
        book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
        AddMultiAssetPositions(book);
        config.orders.accounts[kAccount] = book;
        config.ratePerSecond = 0;   // only the answers to subscriptions, and what the test sends
    }

    template <class T>
    T* Open(WindowKind kind) {
        if (OpenNewWindow(GetWindowKindInfo(kind).kindName) != 1) return nullptr;
        T* found = nullptr;
        PumpUntil([&] {
            CWindowRegistry& reg = GetWindowRegistry(kind);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && found == nullptr; ++i) found = dynamic_cast<T*>(reg.WindowAtLocked(i));
            return found != nullptr;
        });
        return found;
    }

    static void Send(CSimServer& sim, const std::optional<std::string>& frame) {
        ASSERT_TRUE(frame);
        ASSERT_GT(sim.SendFrame(ServerConnection::Option, *frame), 0);
    }
    static std::optional<std::string> BidAsk(const std::string& key, const std::string& code, double bid, double ask) {
        CBidAskMsg m;
        m.symbol = key;
        m.condition = code;
        m.bid = bid;
        m.bidSize = 5;
        m.ask = ask;
        m.askSize = 7;
        return ComposeBidAsk(m);
    }

    // The unrealised profit and loss of the futures lists, as the info bar adds it up.
    static double FuturesPnL() {
        return g_TradeEngine->GetFuturesLongs()->GetUnrealizedProfitLoss(3) +
               g_TradeEngine->GetFuturesShorts()->GetUnrealizedProfitLoss(4);
    }
    // The P&L cells of the trade manager's futures page, added up; nullopt before both rows.
    static std::optional<double> TradeManagerFuturesPnL(CTradeManager* tm) {
        pf::ListCtrl& list = tm->GetSheet()->m_page6.m_list;
        double sum = 0;
        int rows = 0;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const std::string symbol = list.GetItemText(i, 1), pnl = list.GetItemText(i, 8);
            if (symbol.empty()) continue;
            if (pnl.empty()) return std::nullopt;
            sum += std::atof(pnl.c_str());
            ++rows;
        }
        return rows == 2 ? std::optional<double>(sum) : std::nullopt;
    }
};

TEST_F(FiguresE2eTest, FractionFuturesAreValuedInDecimalsByEveryWindowBeforeAndAfterTheTradeManagerOpens) {
    ForgetFuturesNotations();
    StartSim(SimConfig{});
    ASSERT_TRUE(LogIn());
    auto* bar = Open<CInfoBarView>(WindowKind::InfoBarView);
    auto* am = Open<CAccountManager>(WindowKind::AccountManager);
    auto* monitor = Open<CPositionMonitorView>(WindowKind::Position);
    ASSERT_TRUE(bar && am && monitor);
    const auto shorts = g_TradeEngine->GetFuturesShorts();
    const auto longs = g_TradeEngine->GetFuturesLongs();
    // The futures' full records came: their tick values are known.
    ASSERT_TRUE(PumpUntil([&] {
        return shorts->GetTickValue("USZBZ6") > 0 && longs->GetTickValue("USESZ6") > 0 &&
               monitor->List().GetBestAsk("USZBZ6") > 0;
    }));

    // The simulator stands still, so every record it sends again carries the same inside
    // market; the test sends it too, as quotes that come after the records, in the servers'
    // notation (32nds for ZBZ6), and the windows must read them as the records.
    const SimInside zb = sim->Quote("USZBZ6"), es = sim->Quote("USESZ6");
    ASSERT_GT(zb.ask, 50.0);
    auto sendQuotes = [&] {
        Send(*sim, BidAsk("USZBZ6", "OcF", CMarketFeed::CompactPrice(zb.bid, 'c'), CMarketFeed::CompactPrice(zb.ask, 'c')));
        Send(*sim, BidAsk("USESZ6", "C2F", es.bid, es.ask));
    };
    sendQuotes();
    // Short 1 at 110.50 against the ask, x 31.25 / (1/32); long 2 at 6000 against the bid, x 12.5 / 0.25.
    const double expected = (110.50 - zb.ask) * 1000.0 + (es.bid - 6000.0) * 50.0 * 2;
    auto settled = [&] {
        return Cents(FuturesPnL()) == Cents(expected) &&
               bar->FieldText(kIbUnrealized) == CInfoBarFeed::Money(CInfoBarFeed::UnrealizedProfitLoss()) &&
               monitor->List().GetBestAsk("USZBZ6") == zb.ask && monitor->List().GetBestBid("USESZ6") == es.bid;
    };
    ASSERT_TRUE(PumpUntil(settled)) << FuturesPnL() << " " << expected << " " << bar->FieldText(kIbUnrealized);
    const std::string before = bar->FieldText(kIbUnrealized);

    // A trade: the monitor's newest row shows it (a size), its price in decimals after the
    // kind's letter; the lists' last price is a decimal too.
    CTradeMsg trade;
    trade.symbol = "USZBZ6";
    trade.marketCentre = "OcF";
    trade.price = CMarketFeed::CompactPrice(zb.ask + 1.0 / 32, 'c');
    trade.size = 3;
    Send(*sim, ComposeTrade(trade));
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.4f", zb.ask + 1.0 / 32);
    ASSERT_TRUE(PumpUntil([&] {
        const auto row = monitor->List().GetRow(0);
        return std::string(row.symbol) == "USZBZ6" && row.size[0] != '\0' && std::string(row.price).substr(1) == shown;
    })) << monitor->List().GetRow(0).symbol << " " << monitor->List().GetRow(0).price;
    EXPECT_LT(shorts->GetLastPrice("USZBZ6"), 200.0);

    // The trade manager opens (and subscribes again): the info bar's figure stays as it was,
    // and the trade manager's futures rows add up to the lists' figure to the cent.
    auto* tm = Open<CTradeManager>(WindowKind::TradeManager);
    ASSERT_NE(tm, nullptr);
    auto agree = [&] {
        const auto tmPnL = TradeManagerFuturesPnL(tm);
        return tmPnL && Cents(*tmPnL) == Cents(expected) && settled();
    };
    ASSERT_TRUE(PumpUntil(agree)) << bar->FieldText(kIbUnrealized);
    EXPECT_EQ(bar->FieldText(kIbUnrealized), before);
    // The same quotes once more reach all four windows alike.
    sendQuotes();
    ASSERT_TRUE(PumpUntil(agree)) << bar->FieldText(kIbUnrealized);
    EXPECT_EQ(bar->FieldText(kIbUnrealized), before);
}

}  // namespace
