// The account's figures end to end: the real main frame logs in to the simulated servers with
// the demo account's positions (a short future in 32nds, a decimal future, an option, stocks),
// and the info bar, the account manager, the position monitor and the trade manager value the
// same quotes alike. The simulator sends no updates of its own; the test sends the quotes it
// checks, in the servers' notation. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesKinds.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "net/MarketData.h"
#include "quotes/InfoBarFeed.h"
#include "quotes/InfoBarView.h"
#include "quotes/MarketView.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/MarketViewRow.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/QuoteKinds.h"
#include "quotes/Ticker.h"
#include "quotes/TickerListCtrl.h"
#include "res/ids/FuturesBox.h"
#include "res/ids/FuturesDome.h"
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
        RegisterFuturesKinds();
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

// What each window kind the program registers does with a futures contract's prices: shown by
// the probes of the test below, held against the table elsewhere (named), or none at all. Every
// kind is named, so a kind added without its line fails the check.
struct FuturesPriceKind {
    WindowKind kind;
    const char* elsewhere;   // null: the test below probes it; else where it is held, or why none
};
constexpr FuturesPriceKind kFuturesPriceKinds[] = {
    {WindowKind::MarketView, nullptr},
    {WindowKind::Stocks, "stock box: stocks on the main server"},
    {WindowKind::Options, "option chain: options and their underlying stock"},
    {WindowKind::Forex, "layout-only order form"},
    {WindowKind::Futures, nullptr},
    {WindowKind::MutualFunds, "layout-only order form"},
    {WindowKind::LSE, "European stock book"},
    {WindowKind::Xetra, "European stock box"},
    {WindowKind::HKE, "layout-only order form"},
    {WindowKind::TSE, "layout-only order form"},
    {WindowKind::ISLD, "stock book of the main server"},
    {WindowKind::TopList, "stock top lists of the main server"},
    {WindowKind::Ticker, nullptr},
    {WindowKind::Axe, "stock axe tables of the main server"},
    {WindowKind::TradeManager, nullptr},
    {WindowKind::AccountManager, "values, never shows, them: FractionFuturesAreValuedInDecimalsByEveryWindow..."},
    {WindowKind::TimeOfSale, "stock prints of the main server"},
    {WindowKind::Chart, "the chart server's whole-number prices, decoded with the table's divisor (chart tests)"},
    {WindowKind::News, "no prices"},
    {WindowKind::Alerts, "alert texts of the main server"},
    {WindowKind::ARCA, "stock book of the main server"},
    {WindowKind::Position, nullptr},
    {WindowKind::INCA, "stock book of the main server"},
    {WindowKind::AlertSetupView, "price alerts on stocks of the main server"},
    {WindowKind::ChartCompareView, "the chart server's whole-number prices, decoded with the table's divisor (chart tests)"},
    {WindowKind::ChartTickView, "the chart server's whole-number prices, decoded with the table's divisor (chart tests)"},
    {WindowKind::InfoBarView, "values, never shows, them: FractionFuturesAreValuedInDecimalsByEveryWindow..."},
    {WindowKind::Baskets, "basket lines read through the table (baskets feed tests)"},
    {WindowKind::ConnectionStatus, "no prices"},
    {WindowKind::NYSE, "stock book of the main server"},
    {WindowKind::ADAP, "stock book of the main server"},
    {WindowKind::Bullet, "stock bullets"},
    {WindowKind::OptionOrderBox, "options"},
    {WindowKind::FuturesDome, nullptr},
    {WindowKind::VWAPCalculation, "stock and option averages of the chart server"},
    {WindowKind::Euronext, "European stock box"},
    {WindowKind::ExchangeRateTable, "exchange rates"},
    {WindowKind::ExchangeRateConverter, "exchange rates"},
    {WindowKind::TradeIdeasAlerts, "symbol lists"},
};

TEST(FuturesPriceKinds, EveryRegisteredKindIsNamedOnce) {
    for (int i = 0; i < kWindowKindCount; ++i) {
        const auto kind = static_cast<WindowKind>(i);
        int named = 0;
        for (const FuturesPriceKind& k : kFuturesPriceKinds) named += k.kind == kind ? 1 : 0;
        EXPECT_EQ(named, 1) << GetWindowKindInfo(kind).kindName;
    }
}

// One contract in 32nds, one figure: every window kind that values or shows USZBZ6 reads the
// same trade and the same inside market the same way, the price shown in the window's own form.
// The market view's row and the ticker's symbol come after the server stopped answering, so
// their own records never arrive: they read the quotes as the others do, from the one table.
TEST_F(FiguresE2eTest, OneFractionQuotedContractShowsOneFigureInEveryWindow) {
    ForgetFuturesNotations();
    StartSim(SimConfig{});
    ASSERT_TRUE(LogIn());
    auto* monitor = Open<CPositionMonitorView>(WindowKind::Position);
    auto* tm = Open<CTradeManager>(WindowKind::TradeManager);
    auto* dome = Open<CFuturesDome>(WindowKind::FuturesDome);
    auto* box = Open<CStockBoxFuturesView>(WindowKind::Futures);
    auto* view = Open<CMarketView>(WindowKind::MarketView);
    auto* ticker = Open<CTicker>(WindowKind::Ticker);
    ASSERT_TRUE(monitor && tm && dome && box && view && ticker);
    const std::string key = "USZBZ6";
    dome->PickContract("ZBZ6");
    ASSERT_EQ(box->SetSymbol(key.c_str(), 2), 1);
    ASSERT_TRUE(PumpUntil([&] { return view->IsInitialised() && ticker->IsInitialised(); }));
    const auto shorts = g_TradeEngine->GetFuturesShorts();
    ASSERT_TRUE(PumpUntil([&] {
        return dome->productSeen == 1 && box->lastPrice > 0 && shorts->GetTickValue(key) > 0 &&
               monitor->List().GetBestAsk(key) > 0 && dome->GetDepthPane() != nullptr && dome->GetTimeOfSalePane() != nullptr;
    }));
    sim->SetAutoAnswers(false);
    view->AddSymbol(key, CMarketViewRow::kKindFutures);
    ticker->ReceiveLinkedSymbol(key.c_str(), 2);
    struct MarketRow {
        int item = -1;
        double last = 0, bid = 0, ask = 0;
    };
    auto marketRow = [&] {
        CMarketViewDoc* doc = view->GetMarketViewDoc();
        pf::CsGuard g(doc->MapLock());
        const CMarketViewRow* row = doc->GetSymbolMap().Lookup(key);
        return row != nullptr ? MarketRow{row->m_nListRow, row->m_dLast, row->m_dBid, row->m_dAsk} : MarketRow{};
    };
    auto marketCell = [&](int column) {
        const int item = marketRow().item, position = view->ColumnPosition(column);
        return item < 0 || position < 0 ? std::string() : view->Grid().GetItemText(item, position);
    };
    ASSERT_GE(marketRow().item, 0);

    // A trade a tick above the ask, and a new inside market, in the server's notation.
    const SimInside zb = sim->Quote(key);
    const double price = zb.ask + 1.0 / 32, bid = zb.bid - 1.0 / 32, ask = zb.ask + 2.0 / 32;
    CTradeMsg trade;
    trade.symbol = key;
    trade.marketCentre = "OcF";
    trade.price = CMarketFeed::CompactPrice(price, 'c');
    trade.size = 3;
    Send(*sim, ComposeTrade(trade));
    Send(*sim, BidAsk(key, "OcF", CMarketFeed::CompactPrice(bid, 'c'), CMarketFeed::CompactPrice(ask, 'c')));

    const std::string compact = FormatFractionPriceCompact(price, +1, 'c');
    const std::string shown = FormatFractionPrice(price, +1, 'c');
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%.4f", price);
    auto tmLast = [&]() -> double {
        pf::ListCtrl& list = tm->GetSheet()->m_page6.m_list;
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 1).find("ZBZ6") != std::string::npos) return std::atof(list.GetItemText(i, 7).c_str());
        return -1;
    };
    // The ticker's newest trade row of the contract.
    auto tickerTrade = [&]() -> std::string {
        for (int i = 0; i < 10; ++i) {
            const CTickerListCtrl::TickerRow row = ticker->List().GetRow(i);
            if (std::string(row.symbol) == key && row.price[0] == 'T') return row.price;
        }
        return "";
    };
    // What a window does not hold (a figure or a shown text) is left out of its row.
    struct Window {
        std::optional<WindowKind> kind;   // none: not a window
        const char* name;
        std::function<double()> last, bestBid, bestAsk;
        std::function<std::string()> text;   // the last price as the window shows it
        std::string expected;
    };
    const Window windows[] = {
        {WindowKind::FuturesDome, "DOM", [&] { return dome->lastPrice; }, [&] { return dome->bidPrice; },
         [&] { return dome->askPrice; }, [&] { return dome->ControlText(IDC_FD_LAST); }, shown},
        {WindowKind::FuturesDome, "DOM ladder", [&] { return dome->GetDepthPane()->Snapshot().last; },
         [&] { return dome->GetDepthPane()->Snapshot().bid; }, [&] { return dome->GetDepthPane()->Snapshot().ask; },
         {}, ""},
        {WindowKind::FuturesDome, "DOM time and sales", {}, [&] { return dome->GetTimeOfSalePane()->Feed().Quote().bid; },
         [&] { return dome->GetTimeOfSalePane()->Feed().Quote().ask; },
         [&] { return std::string(dome->GetTimeOfSalePane()->PrintList().GetRow(0).price); }, "T" + shown},
        {WindowKind::Futures, "futures box", [&] { return box->lastPrice; }, [&] { return box->bidPrice; },
         [&] { return box->askPrice; }, [&] { return box->ControlText(IDC_FB_LAST); }, shown},
        {WindowKind::MarketView, "market view", [&] { return marketRow().last; }, [&] { return marketRow().bid; },
         [&] { return marketRow().ask; }, [&] { return marketCell(kMvLast); }, shown},
        {WindowKind::Ticker, "ticker", {}, [&] { return ticker->List().GetBestBid(key); },
         [&] { return ticker->List().GetBestAsk(key); }, tickerTrade, std::string("T") + decimal},
        {WindowKind::Position, "position monitor", [&] { return monitor->List().GetLastPrice(key); },
         [&] { return monitor->List().GetBestBid(key); }, [&] { return monitor->List().GetBestAsk(key); },
         [&] { return std::string(monitor->List().GetRow(0).price); }, std::string("T") + decimal},
        {std::nullopt, "futures lists", [&] { return shorts->GetLastPrice(key); }, {}, {}, {}, ""},
        {WindowKind::TradeManager, "trade manager", tmLast, {}, {}, {}, ""},
    };
    for (const FuturesPriceKind& k : kFuturesPriceKinds) {
        if (k.elsewhere != nullptr) continue;
        bool probed = false;
        for (const Window& w : windows) probed = probed || w.kind == k.kind;
        EXPECT_TRUE(probed) << GetWindowKindInfo(k.kind).kindName << " shows futures prices but has no probe";
    }
    auto near = [](const std::function<double()>& f, double v) { return !f || std::abs(f() - v) < 1e-9; };
    auto agree = [&](const Window& w) {
        return near(w.last, price) && near(w.bestBid, bid) && near(w.bestAsk, ask) && (!w.text || w.text() == w.expected);
    };
    auto value = [](const std::function<double()>& f) { return f ? f() : -1.0; };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(PumpUntil([&] { return agree(w); }))
            << "last " << value(w.last) << " bid " << value(w.bestBid) << " ask " << value(w.bestAsk) << " shown \""
            << (w.text ? w.text() : std::string())
            << "\" for " << price << " " << bid << " " << ask << " \"" << w.expected << "\" (compact " << compact << ")";
    }
    sim->SetAutoAnswers(true);
}

}  // namespace
