// The futures DOM frame end to end: the real main frame logs in to the simulated servers, opens
// the frame through its template as its menu command does, picks a contract, and trades on the ladder with the mouse.
// Quotes, depth, order confirmations, executions and positions come back over the wire, through
// the dispatcher and the subscription table, as in the running program. The test thread is the
// user-interface thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesKinds.h"
#include "futures/LadderListCtrl.h"
#include "net/Subscriptions.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/doc/Document.h"
#include "res/ids/FuturesDome.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/OrderServer.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

using Col = CLadderListCtrl;

// "105 16": the whole points and the count of 32nds, as the DOM shows a 32nds price.
std::string ThirtySeconds(double price) {
    const long long ticks = std::llround(price * 32);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld %02lld", ticks / 32, ticks % 32);
    return buf;
}

class FuturesDomeSimTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterFuturesKinds(); }

    void Configure(SimConfig& config) override {
        // A slow walk: an order placed a few ticks off the market stays away from it.
        config.ratePerSecond = 4;
        config.availableRoutes = {"ARCA"};
        config.orders.defaultBehaviour.action = SimOrderAction::Auto;
        for (const std::string& account : config.accounts)
            config.orders.accounts[account].accountMessages = {
                {'B', {account, "E2E", "", "", "", "", "ARCA", ""}},
                {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
        AddFuturesRoutes(config);
    }

    void SetUp() override {
        ClientFixture::SetUp();
        g_OptionSubscriptions.Clear();
        savedConfirm_ = g_ConfirmOrders.load();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        g_OptionSubscriptions.Clear();
        g_ConfirmOrders.store(savedConfirm_);
    }

    // The frame as the window command opens it, logged in and with the futures routes known.
    CFuturesDome* OpenFrame() {
        StartSim();
        if (!LogIn()) return nullptr;
        if (!PumpUntil([] { return IsRouteAvailable("CME") && IsRouteAvailable("CBOT"); })) return nullptr;
        if (OpenNewWindow("FuturesDome") != 1) return nullptr;
        CFuturesDome* dome = nullptr;
        PumpUntil([&] {
            CWindowRegistry& reg = GetWindowRegistry(WindowKind::FuturesDome);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && dome == nullptr; ++i)
                dome = dynamic_cast<CFuturesDome*>(reg.WindowAtLocked(i));
            return dome != nullptr && dome->IsInitialised() && dome->GetDepthPane() != nullptr;
        });
        // As large as the main frame lets it be: the rows clicked below are on screen.
        if (dome != nullptr) dome->GetParentFrame()->MoveWindow(pf::RECT{0, 0, 1180, 840});
        loop.PumpPending();
        return dome;
    }

    // Waits for the contract's product record, its Level I and five levels of depth a side.
    bool WaitForMarket(CFuturesDome* dome) {
        return PumpUntil([&] {
            CFuturesDepth* pane = dome->GetDepthPane();
            if (dome->productSeen == 0 || dome->lastPrice <= 0 || pane->RowCount() == 0) return false;
            for (int i = 0; i < 5; ++i)
                if (pane->Bid(i).size <= 0 || pane->Ask(i).size <= 0) return false;
            // and a trade since the record, marked at its row
            const int r = pane->RowOfPrice(pane->Snapshot().last);
            return r >= 0 && !pane->Ladder().GetItemText(r, CLadderListCtrl::kColLastSize).empty();
        });
    }

    bool SentToOption(const std::string& body) const {
        for (const SimRequest& r : sim->Requests())
            if (r.server == ServerConnection::Option && r.frame == "\x01" + body + "\x03") return true;
        return false;
    }

    // The centre of a ladder cell, in the ladder's client coordinates; a cell off the
    // ladder's visible area fails the test (a click there would reach nothing).
    static pf::POINT Cell(CFuturesDepth* pane, int row, int col) {
        pf::RECT r{};
        pane->Ladder().GetSubItemRect(row, col, pf::LVIR_BOUNDS, &r);
        const pf::POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        const pf::RECT c = pane->Ladder().GetClientRect();
        EXPECT_TRUE(p.y > c.top && p.y < c.bottom && p.x > c.left && p.x < c.right) << "row " << row << " col " << col;
        return p;
    }

    // The working futures orders of `symbol` at the engine, newest versions.
    static std::vector<CTicketPtr> Working(const std::string& symbol) {
        std::vector<CTicketPtr> out;
        for (const COrderEntryInfo& e : g_TradeEngine->GetWorkingOrders()->Entries()) {
            const CTicketPtr t = e.status == 'P' && e.versions ? e.versions->GetNewest() : nullptr;
            if (t && t->GetOrderKind() == 'F' && symbol == t->GetSymbol() && t->GetUnfilledQty() > 0) out.push_back(t);
        }
        return out;
    }

    // The orders of `symbol` working at the server, with their prices.
    std::vector<double> RestingAtServer(const std::string& symbol) const {
        std::vector<double> out;
        for (const SimOrderState& o : sim->Orders())
            if (o.state == 'W' && o.request.symbol == symbol) out.push_back(o.request.price);
        return out;
    }

    static int Sent(char type, const std::vector<SimRequest>& requests) {
        int n = 0;
        for (const SimRequest& r : requests) n += r.server == ServerConnection::Main && r.Type() == type;
        return n;
    }

    int savedConfirm_ = 1;
};

// ZB in 32nds: the DOM and the ladder show converted prices; a click on a bid row buys at that
// row (confirmed), the order rests in its open-order cell, a drag moves it (cancel-replace), a
// click on its cell cancels it; a buy the market reaches fills and the position shows it;
// closing the frame leaves nothing subscribed.
TEST_F(FuturesDomeSimTest, ThirtySecondsContractTradesFromTheLadder) {
    CFuturesDome* dome = OpenFrame();
    ASSERT_NE(dome, nullptr);
    CFuturesDepth* pane = dome->GetDepthPane();
    const std::string key = "USZBZ6";
    dome->PickContract("ZBZ6");
    ASSERT_EQ(dome->GetSymbol(), key);
    ASSERT_TRUE(WaitForMarket(dome)) << "product " << dome->productSeen << " rows " << pane->RowCount();
    EXPECT_TRUE(SentToOption("A,5,1," + key));
    EXPECT_TRUE(SentToOption("A,6,1," + key));

    // The product record and Level I, converted.
    EXPECT_EQ(dome->fractionMode, 1);
    EXPECT_EQ(dome->exchangeCode, 'O');
    EXPECT_DOUBLE_EQ(dome->tickSize, 1.0 / 32);
    EXPECT_NE(dome->contractText.find("30 Year US Treasury Bond"), std::string::npos) << dome->contractText;
    EXPECT_DOUBLE_EQ(dome->MaintenanceMargin(), 4000);
    EXPECT_EQ(dome->ControlText(IDC_FD_LAST), ThirtySeconds(dome->lastPrice));
    EXPECT_EQ(dome->ControlText(IDC_FD_HIGH), ThirtySeconds(dome->highPrice));
    EXPECT_EQ(dome->ControlText(IDC_FD_LOW), ThirtySeconds(dome->lowPrice));
    EXPECT_GT(dome->bidPrice, 0);
    EXPECT_LE(dome->bidPrice, dome->askPrice);

    // The ladder: one row a tick, the last trade's row marked, the five best bids and asks at
    // their rows, bids below the asks.
    const double tick = 1.0 / 32;
    const double last = pane->Snapshot().last;
    const int lastRow = pane->RowOfPrice(last);
    ASSERT_GE(lastRow, 0);
    EXPECT_EQ(pane->Ladder().GetItemText(lastRow, Col::kColPrice), ThirtySeconds(last));
    EXPECT_FALSE(pane->Ladder().GetItemText(lastRow, Col::kColLastSize).empty());
    EXPECT_DOUBLE_EQ(pane->RowPrice(lastRow) - pane->RowPrice(lastRow + 1), tick);
    EXPECT_LE(std::abs(lastRow - (pane->VisibleRowCount() + 1) / 2), 3) << "centred on the last trade";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CFuturesDepth::Level& bid = pane->Bid(i);
        const CFuturesDepth::Level& ask = pane->Ask(i);
        ASSERT_GE(bid.row, 0);
        ASSERT_GE(ask.row, 0);
        EXPECT_EQ(pane->Ladder().GetItemText(bid.row, Col::kColBidSize), std::to_string(bid.size));
        EXPECT_EQ(pane->Ladder().GetItemText(ask.row, Col::kColAskSize), std::to_string(ask.size));
        EXPECT_DOUBLE_EQ(pane->RowPrice(bid.row), bid.price);
        EXPECT_LT(bid.price, pane->Ask(0).price);
    }

    // A click on the buy column of a row five ticks under the bid: a limit buy at that row, confirmed.
    g_ConfirmOrders.store(1);
    messages.clear();
    pf::InputInjector in;
    const double restAt = pane->Bid(0).price - 5 * tick;
    const int restRow = pane->RowOfPrice(restAt);
    ASSERT_GE(restRow, 0);
    in.Click(&pane->Ladder(), Cell(pane, restRow, Col::kColBuyLimit));
    ASSERT_EQ(messages.size(), 1u);   // the confirmation, answered Yes
    ASSERT_TRUE(PumpUntil([&] { return Working(key).size() == 1 && RestingAtServer(key).size() == 1; }));
    EXPECT_DOUBLE_EQ(RestingAtServer(key)[0], restAt);
    CTicketPtr order = Working(key)[0];
    EXPECT_EQ(order->GetSide(), 'B');
    EXPECT_DOUBLE_EQ(order->GetPrice(), restAt);
    EXPECT_EQ(order->GetRoute(), std::string("CBOT"));
    ASSERT_TRUE(PumpUntil([&] { return !pane->Ladder().GetItemText(pane->RowOfPrice(restAt), Col::kColBuyOrders).empty(); }));
    EXPECT_EQ(dome->ControlText(IDC_FD_MARKER), "L");

    // Dragged two rows lower: cancel-replace to that row's price; the cell follows.
    g_ConfirmOrders.store(0);
    const double movedTo = restAt - 2 * tick;
    const size_t replacesBefore = static_cast<size_t>(Sent('L', sim->Requests()));
    {
        const int from = pane->RowOfPrice(restAt);
        const int to = pane->RowOfPrice(movedTo);
        ASSERT_GE(to, 0);
        in.MouseDown(&pane->Ladder(), Cell(pane, from, Col::kColBuyOrders));
        in.MouseMove(&pane->Ladder(), Cell(pane, to, Col::kColBuyOrders));
        EXPECT_EQ(pane->dragging, 1);
        in.MouseUp(&pane->Ladder(), Cell(pane, to, Col::kColBuyOrders));
        EXPECT_EQ(pane->dragging, 0);
    }
    const bool moved = PumpUntil([&] {
        const auto w = Working(key);
        const auto at = RestingAtServer(key);
        return w.size() == 1 && std::fabs(w[0]->GetPrice() - movedTo) < 1e-9 && at.size() == 1 && std::fabs(at[0] - movedTo) < 1e-9;
    });
    EXPECT_TRUE(moved) << "cancel-replace frames sent: " << Sent('L', sim->Requests()) - static_cast<int>(replacesBefore);
    if (moved) {
        EXPECT_TRUE(PumpUntil([&] {
            return !pane->Ladder().GetItemText(pane->RowOfPrice(movedTo), Col::kColBuyOrders).empty() &&
                   pane->Ladder().GetItemText(pane->RowOfPrice(restAt), Col::kColBuyOrders).empty();
        }));
    }

    // A click on its cell cancels it: no working order, empty cell, no marker.
    ASSERT_EQ(Working(key).size(), 1u);
    const double cancelAt = Working(key)[0]->GetPrice();
    ASSERT_GE(pane->RowOfPrice(cancelAt), 0);
    in.Click(&pane->Ladder(), Cell(pane, pane->RowOfPrice(cancelAt), Col::kColBuyOrders));
    ASSERT_TRUE(PumpUntil([&] { return Working(key).empty() && RestingAtServer(key).empty(); }));
    ASSERT_TRUE(PumpUntil([&] {
        return pane->Ladder().GetItemText(pane->RowOfPrice(cancelAt), Col::kColBuyOrders).empty() &&
               dome->ControlText(IDC_FD_MARKER).empty();
    }));

    // A buy two ticks over the ask: the market reaches it at once, it fills, the position shows it.
    const double through = pane->Ask(0).price + 2 * tick;
    const int throughRow = pane->RowOfPrice(through);
    ASSERT_GE(throughRow, 0);
    in.Click(&pane->Ladder(), Cell(pane, throughRow, Col::kColBuyLimit));
    ASSERT_TRUE(PumpUntil([&] {
        const auto longs = g_TradeEngine->GetFuturesLongs();
        return longs && longs->GetQuantity(key) == 1;
    }));
    ASSERT_TRUE(PumpUntil([&] { return dome->ControlText(IDC_FD_POSITION) == "1"; }))
        << "'" << dome->ControlText(IDC_FD_POSITION) << "'";
    EXPECT_NE(dome->GetDocument()->GetTitle().find("Long 1"), std::string::npos) << dome->GetDocument()->GetTitle();

    // Closing the frame leaves no subscription at the client or the server.
    dome->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop.PumpPending();
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Option) == 0; }))
        << sim->SubscriptionsHeld(ServerConnection::Option);
}

// ES in decimals: prices with two decimals, a click at a bid row rests on the ladder and a click
// on its cell cancels it.
TEST_F(FuturesDomeSimTest, DecimalContractQuotesAndRestsAnOrder) {
    CFuturesDome* dome = OpenFrame();
    ASSERT_NE(dome, nullptr);
    CFuturesDepth* pane = dome->GetDepthPane();
    const std::string key = "USESZ6";
    dome->PickContract("ESZ6");
    ASSERT_TRUE(WaitForMarket(dome));
    EXPECT_EQ(dome->exchangeCode, 'C');
    EXPECT_DOUBLE_EQ(dome->tickSize, 0.25);
    // Decimal prices read back as they are; the ladder's rows are a quarter apart.
    EXPECT_DOUBLE_EQ(std::stod(dome->ControlText(IDC_FD_LAST)), dome->lastPrice);
    const int lastRow = pane->RowOfPrice(pane->Snapshot().last);
    ASSERT_GE(lastRow, 0);
    EXPECT_DOUBLE_EQ(std::stod(pane->Ladder().GetItemText(lastRow, Col::kColPrice)), pane->Snapshot().last);
    EXPECT_DOUBLE_EQ(std::stod(pane->Ladder().GetItemText(lastRow + 1, Col::kColPrice)), pane->Snapshot().last - 0.25);

    g_ConfirmOrders.store(0);
    pf::InputInjector in;
    const double restAt = pane->Bid(0).price - 5 * 0.25;
    ASSERT_GE(pane->RowOfPrice(restAt), 0);
    in.Click(&pane->Ladder(), Cell(pane, pane->RowOfPrice(restAt), Col::kColBuyLimit));
    ASSERT_TRUE(PumpUntil([&] { return Working(key).size() == 1; }));
    EXPECT_EQ(Working(key)[0]->GetRoute(), std::string("CME"));
    ASSERT_TRUE(PumpUntil([&] { return !pane->Ladder().GetItemText(pane->RowOfPrice(restAt), Col::kColBuyOrders).empty(); }));
    in.Click(&pane->Ladder(), Cell(pane, pane->RowOfPrice(restAt), Col::kColBuyOrders));
    ASSERT_TRUE(PumpUntil([&] { return Working(key).empty(); }));
}

}  // namespace
