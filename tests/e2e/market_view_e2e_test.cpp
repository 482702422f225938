// The market view end to end: the real main frame logs in to the simulated servers, a market
// view opens through its template, MSFT and IBM are added and their quotes move; a fraction-
// priced future and a sub-dollar stock show their prices as the servers send them. A layout
// saved with the window and opened again after the window was closed brings the rows back,
// subscribed anew and ticking. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/Subscriptions.h"
#include "platform/ui/doc/View.h"
#include "quotes/MarketView.h"
#include "quotes/QuoteKinds.h"
#include "shell/Layouts.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/e2e/E2eApp.h"

namespace {

using namespace std::chrono_literals;

class MarketViewE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterQuoteKinds(); }

    static CMarketView* FirstView() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::MarketView);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < 100; ++i)
            if (auto* w = dynamic_cast<CMarketView*>(reg.WindowAtLocked(i))) return w;
        return nullptr;
    }

    // The grid text of a row's column; empty when the row or the column is not there.
    static std::string Cell(CMarketView* view, const std::string& key, int column) {
        CMarketViewDoc* doc = view->GetMarketViewDoc();
        const int position = view->ColumnPosition(column);
        if (doc == nullptr || position < 0) return {};
        int item = -1;
        {
            pf::CsGuard g(doc->MapLock());
            if (const CMarketViewRow* row = doc->GetSymbolMap().Lookup(key)) item = row->m_nListRow;
        }
        return item < 0 ? std::string() : view->Grid().GetItemText(item, position);
    }

    // The texts of a row's quote cells, joined: they change as the quote moves.
    static std::string QuoteCells(CMarketView* view, const std::string& key) {
        std::string s;
        for (int c : {kMvLast, kMvVolume, kMvBid, kMvAsk, kMvBidSize, kMvAskSize}) s += Cell(view, key, c) + "|";
        return s;
    }

    static double RowLast(CMarketView* view, const std::string& key) {
        CMarketViewDoc* doc = view->GetMarketViewDoc();
        pf::CsGuard g(doc->MapLock());
        const CMarketViewRow* row = doc->GetSymbolMap().Lookup(key);
        return row != nullptr ? row->m_dLast : -1;
    }

    // A price in 32nds, "10516" or "105 16", as a number.
    static double ThirtySecondsText(const std::string& text) {
        const auto blank = text.find(' ');
        if (blank != std::string::npos) return std::atoi(text.c_str()) + std::atoi(text.c_str() + blank + 1) / 32.0;
        const long n = std::atol(text.c_str());
        return static_cast<double>(n / 100) + static_cast<double>(n % 100) / 32.0;
    }

    static bool Filled(CMarketView* view, const std::string& key) {
        for (int c : {kMvLast, kMvVolume, kMvBid, kMvAsk})
            if (Cell(view, key, c).empty()) return false;
        return true;
    }

    // The server got a subscription frame with this body after request `after`.
    bool Subscribed(ServerConnection server, const std::string& body, uint64_t after = 0) {
        return sim->WaitForRequest(
            server, [&](const SimRequest& r) { return r.frame.find("\x01" + body + "\x03") != std::string::npos; }, 10s, after);
    }

    uint64_t LastSeq() const {
        const auto all = sim->Requests();
        return all.empty() ? 0 : all.back().seq;
    }

    // Every quote row's cells change within the wait.
    bool QuotesMove(CMarketView* view, const std::vector<std::string>& keys) {
        std::vector<std::string> before;
        for (const auto& k : keys) before.push_back(QuoteCells(view, k));
        return PumpUntil([&] {
            for (size_t i = 0; i < keys.size(); ++i)
                if (QuoteCells(view, keys[i]) == before[i]) return false;
            return true;
        });
    }
};

TEST_F(MarketViewE2eTest, AddedRowsTickAndALayoutBringsThemBackSubscribed) {
    SimConfig config;
    config.ratePerSecond = 40;
    StartSim(std::move(config));
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(OpenNewWindow("MarketView"), 1);
    CMarketView* view = FirstView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->IsInitialised(); }));

    view->AddSymbolAndLink("USMSFT", 0);
    view->AddSymbol("USIBM", 0);
    EXPECT_TRUE(Subscribed(ServerConnection::Main, "A,1,1,USMSFT"));
    EXPECT_TRUE(Subscribed(ServerConnection::Main, "A,1,1,USIBM"));
    ASSERT_TRUE(PumpUntil([&] { return Filled(view, "USMSFT") && Filled(view, "USIBM"); }))
        << QuoteCells(view, "USMSFT") << " / " << QuoteCells(view, "USIBM");
    EXPECT_EQ(Cell(view, "USMSFT", kMvSymbol), "MSFT");
    EXPECT_TRUE(QuotesMove(view, {"USMSFT", "USIBM"})) << QuoteCells(view, "USMSFT") << " / " << QuoteCells(view, "USIBM");
    // The bid stays below the ask the server quotes.
    EXPECT_LT(std::stod(Cell(view, "USMSFT", kMvBid)), std::stod(Cell(view, "USMSFT", kMvAsk)));

    // A 32nds future comes from the option server in compact notation and shows as "whole
    // count"; a sub-dollar stock shows its cents, its '4' updates (0.xx) included.
    view->AddSymbol("USZBZ6", CMarketViewRow::kKindFutures);
    view->AddSymbol("USPENY", CMarketViewRow::kKindStock);
    EXPECT_TRUE(Subscribed(ServerConnection::Option, "A,5,1,USZBZ6"));
    ASSERT_TRUE(PumpUntil([&] { return Filled(view, "USZBZ6") && Filled(view, "USPENY"); }))
        << QuoteCells(view, "USZBZ6") << " / " << QuoteCells(view, "USPENY");
    // The row holds the price the compact text stands for, and its cell shows that price in
    // 32nds, compact as sent ("10516") or with the blank ("105 16").
    const double futuresPrice = RowLast(view, "USZBZ6");
    EXPECT_GT(futuresPrice, 50.0);
    EXPECT_LT(futuresPrice, 500.0);
    EXPECT_DOUBLE_EQ(ThirtySecondsText(Cell(view, "USZBZ6", kMvLast)), futuresPrice) << Cell(view, "USZBZ6", kMvLast);
    EXPECT_LT(std::stod(Cell(view, "USPENY", kMvLast)), 1.0);
    EXPECT_TRUE(QuotesMove(view, {"USZBZ6", "USPENY"})) << QuoteCells(view, "USZBZ6") << " / " << QuoteCells(view, "USPENY");

    // Saved in a layout, closed, opened again from the layout.
    ASSERT_TRUE(main_->SaveLayout("Quotes"));
    pf::FrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    pf::PostMessage(frame->GetSafeHwnd(), pf::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return GetWindowRegistry(WindowKind::MarketView).OpenCount() == 0; }));
    EXPECT_TRUE(Subscribed(ServerConnection::Main, "D,1,1,USMSFT")) << "the closed window kept its subscription";
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USIBM", 1));
    const uint64_t closedAt = LastSeq();

    SetCurrentLayoutName("Quotes");
    ASSERT_EQ(main_->RestoreLayout(), 1);
    view = FirstView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->IsInitialised(); }));
    for (const char* key : {"USMSFT", "USIBM", "USPENY"}) {
        EXPECT_TRUE(Subscribed(ServerConnection::Main, std::string("A,1,1,") + key, closedAt)) << key;
        EXPECT_TRUE(g_MainSubscriptions.HasMask(key, 1)) << key;
    }
    EXPECT_TRUE(Subscribed(ServerConnection::Option, "A,5,1,USZBZ6", closedAt));
    ASSERT_TRUE(PumpUntil([&] {
        return Filled(view, "USMSFT") && Filled(view, "USIBM") && Filled(view, "USZBZ6") && Filled(view, "USPENY");
    })) << QuoteCells(view, "USMSFT") << " / " << QuoteCells(view, "USIBM");
    EXPECT_TRUE(QuotesMove(view, {"USMSFT", "USIBM"}));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
