// The futures order box end to end: the real main frame logs in to the simulated servers, opens
// the box through its template as its menu command does, and the contract, quantity and price
// are typed and the buttons clicked as a user does. Level I, margins, the bid and ask panes, the
// prints, order confirmations, executions, positions and the server lock come back over the
// wire, through the dispatcher and the subscription table, as in the running program. The test
// thread is the user-interface thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "futures/FuturesKinds.h"
#include "futures/FuturesPanes.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/doc/Document.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/Scenario.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

// "105 16": the whole points and the count of 32nds, as the box shows a 32nds price.
std::string ThirtySeconds(double price) {
    const long long ticks = std::llround(price * 32);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld %02lld", ticks / 32, ticks % 32);
    return buf;
}

class FuturesBoxSimTest : public e2e::ClientFixture {
protected:
    static constexpr double kTick = 1.0 / 32;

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

    // The box as the window command opens it, logged in and with the futures routes known.
    CStockBoxFuturesView* OpenBox() {
        StartSim();
        if (!LogIn()) return nullptr;
        if (!PumpUntil([] { return IsRouteAvailable("CME") && IsRouteAvailable("CBOT"); })) return nullptr;
        if (OpenNewWindow(kFuturesKindName) != 1) return nullptr;
        CStockBoxFuturesView* box = nullptr;
        PumpUntil([&] {
            CWindowRegistry& reg = GetWindowRegistry(WindowKind::Futures);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && box == nullptr; ++i)
                box = dynamic_cast<CStockBoxFuturesView*>(reg.WindowAtLocked(i));
            return box != nullptr && box->IsReady() && box->PanesRegistered();
        });
        // Large enough that every button and the panes' top rows are on screen.
        if (box != nullptr) box->GetParentFrame()->MoveWindow(pf::RECT{0, 0, 1000, 760});
        loop.PumpPending();
        return box;
    }

    // Types the contract into the symbol edit and presses Enter.
    void TypeContract(CStockBoxFuturesView* box, const std::string& typed) {
        box->FocusSymbolEdit();
        in.TypeText(typed);
        in.PressKey(pf::VK_RETURN);
    }

    // Level I with margins and routes, both book panes' best rows, and the prints history in.
    bool WaitForMarket(CStockBoxFuturesView* box) {
        return PumpUntil([&] {
            CFutureTimeOfSale* tos = box->GetTimeOfSalePane();
            return box->lastPrice > 0 && box->bidPrice > 0 && box->askPrice >= box->bidPrice &&
                   box->quote.settlementPrice1 > 0 && box->route[0] != '\0' &&
                   !box->GetBidPane()->List().GetItemText(0, CFuturesListCtrl::kColPrice).empty() &&
                   !box->GetAskPane()->List().GetItemText(0, CFuturesListCtrl::kColPrice).empty() &&
                   !box->IsHistoryPending() && tos->PrintList().GetHistoryCount() > 0 &&
                   Enabled(box, IDC_FB_BUY);
        });
    }

    static bool Enabled(CStockBoxFuturesView* box, uint32_t id) {
        const pf::Wnd* w = box->GetDlgItem(id);
        return w != nullptr && w->IsWindowEnabled();
    }

    // Cancel as its button reports a click to the box (BN_CLICKED with the button's handle: without
    // it the message is a menu command, which the button's handler never sees).
    static void PressCancel(CStockBoxFuturesView* box) {
        pf::Wnd* w = box->GetDlgItem(IDC_FB_CANCEL);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsWindowEnabled());
        box->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(IDC_FB_CANCEL), pf::BN_CLICKED),
                         w->GetSafeHwnd().ToLParam());
    }

    void ClickButton(CStockBoxFuturesView* box, uint32_t id) {
        pf::Wnd* w = box->GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        const pf::RECT r = w->GetClientRect();
        in.Click(w, pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    // Replaces an edit's text by typing.
    void TypeInto(CStockBoxFuturesView* box, uint32_t id, const std::string& text) {
        auto* edit = dynamic_cast<pf::Edit*>(box->GetDlgItem(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->SetFocus();
        edit->SetSel(0, -1);
        in.TypeText(text);
        EXPECT_EQ(edit->GetWindowText(), text);
    }

    // The working futures orders of the box's contract at the engine, newest versions.
    static std::vector<CTicketPtr> Working(const std::string& symbol) {
        std::vector<CTicketPtr> out;
        for (const COrderEntryInfo& e : g_TradeEngine->GetWorkingOrders()->Entries()) {
            const CTicketPtr t = e.status == 'P' && e.versions ? e.versions->GetNewest() : nullptr;
            if (t && t->GetOrderKind() == 'F' && symbol == t->GetSymbol() && t->GetUnfilledQty() > 0) out.push_back(t);
        }
        return out;
    }

    // Whether the working orders hold an entry under `id` whose newest version may be
    // cancelled. The box's Cancel looks its last order up by the id the confirmation gave it
    // and, like the ladder, lets a version still pending ('G') or a cancel on its way ('A')
    // be: until then a click does nothing and says nothing.
    static std::string EntryIds() {
        std::string s;
        for (const COrderEntryInfo& e : g_TradeEngine->GetWorkingOrders()->Entries())
            s += " [" + e.id + " " + std::string(1, e.status) + " newest " +
                 (e.versions && e.versions->GetNewest()
                      ? std::string(e.versions->GetNewest()->GetOrderId()) + " '" + std::string(1, e.versions->GetNewest()->GetStatus()) + "'"
                      : std::string("-")) +
                 "]";
        return s;
    }
    static bool EntryKnown(const std::string& id) {
        const auto versions = g_TradeEngine->GetWorkingOrders()->FindEntry(id);
        const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
        return newest && newest->GetStatus() != 'G' && newest->GetStatus() != 'A';
    }

    // The orders working at the server, with their prices (the server names the contract as
    // the order did).
    std::vector<double> RestingAtServer(const std::string& symbol) const {
        std::vector<double> out;
        for (const SimOrderState& o : sim->Orders())
            if (o.state == 'W' && o.request.symbol == symbol) out.push_back(o.request.price);
        return out;
    }

    int SentToOption(const std::string& body) const {
        int n = 0;
        for (const SimRequest& r : sim->Requests())
            n += r.server == ServerConnection::Option && r.frame == "\x01" + body + "\x03";
        return n;
    }

    // Rows of the prints pane whose volume reads `volume`.
    static int PrintRowsOfVolume(CStockBoxFuturesView* box, const std::string& volume) {
        CPrintListCtrl& list = box->GetTimeOfSalePane()->PrintList();
        int n = 0;
        for (int i = 0; i < CPrintListCtrl::kRowCount; ++i) n += volume == list.GetRow(i).volume;
        return n;
    }

    void Lock(bool on) {
        const ScenarioScript script = ParseScenario(on ? "lock on\n" : "lock off\n");
        ASSERT_TRUE(script.Ok()) << script.error;
        ASSERT_TRUE(sim->RunScenario(script.steps).ok);
    }

    pf::InputInjector in;
    int savedConfirm_ = 1;
};

// ZB in 32nds, typed into the box: Level I, margins, the title and the panes fill; a double
// click on a bid row copies its price; a limit buy typed as the labels show prices rests and is
// cancelled; the server lock greys the buttons and says so; a marketable buy fills and the
// position and the title follow; the prints pane holds the history and each live print once.
TEST_F(FuturesBoxSimTest, ThirtySecondsContractTypedTradedAndLocked) {
    CStockBoxFuturesView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    TypeContract(box, "\\ZBZ6");
    const std::string key = "USZBZ6";
    ASSERT_EQ(box->GetSymbol(), key);
    ASSERT_TRUE(WaitForMarket(box)) << "last " << box->lastPrice << " maint " << box->quote.settlementPrice1
                                    << " route '" << box->route << "' status '" << box->ControlText(IDC_FB_STATUS) << "'";
    EXPECT_EQ(SentToOption("A,5,1," + key), 1);
    EXPECT_EQ(SentToOption("T2" + key), 1);

    // Level I and margins as the product record and 'Y' gave them, in 32nds.
    EXPECT_EQ(box->fractionMode, 1);
    EXPECT_EQ(box->fractionCode, 'c');
    EXPECT_EQ(box->exchangeCode, 'O');
    EXPECT_NE(box->contractText.find("30 Year US Treasury Bond"), std::string::npos) << box->contractText;
    EXPECT_DOUBLE_EQ(box->quote.settlementPrice1, 4000);
    EXPECT_EQ(box->ControlText(IDC_FB_LAST), ThirtySeconds(box->lastPrice));
    EXPECT_EQ(box->ControlText(IDC_FB_HIGH), ThirtySeconds(box->highPrice));
    EXPECT_DOUBLE_EQ(std::stod(box->ControlText(IDC_FB_MAINT)), 4000);
    EXPECT_EQ(std::string(box->route), "CBOT");
    EXPECT_NE(box->GetDocument()->GetTitle().find("30 Year US Treasury Bond"), std::string::npos)
        << box->GetDocument()->GetTitle();
    // The panes' top rows are the best bid and ask, in the box's notation.
    CFuturesListCtrl& bids = box->GetBidPane()->List();
    EXPECT_EQ(bids.GetItemText(0, CFuturesListCtrl::kColPrice), ThirtySeconds(box->bidPrice));
    EXPECT_EQ(box->GetAskPane()->List().GetItemText(0, CFuturesListCtrl::kColPrice), ThirtySeconds(box->askPrice));

    // A double click on the bid pane's top row puts its price into the entry.
    {
        const double rowPrice = box->bidPrice;
        pf::RECT r{};
        ASSERT_TRUE(bids.GetSubItemRect(0, CFuturesListCtrl::kColPrice, pf::LVIR_BOUNDS, &r));
        in.DoubleClick(&bids, pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        loop.PumpPending();
        EXPECT_DOUBLE_EQ(box->orderPrice, rowPrice);
        double typed = 0;
        EXPECT_TRUE(box->ReadEntryPrice(box->ControlText(IDC_FB_PRICE), typed)) << box->ControlText(IDC_FB_PRICE);
        EXPECT_DOUBLE_EQ(typed, rowPrice);
    }

    // Quantity 2 and a price twenty ticks under the bid typed as shown ("105 16"); Buy, confirmed.
    g_ConfirmOrders.store(1);
    messages.clear();
    const double restAt = box->bidPrice - 20 * kTick;
    TypeInto(box, IDC_FB_QUANTITY, "2");
    TypeInto(box, IDC_FB_PRICE, ThirtySeconds(restAt));
    EXPECT_EQ(box->orderQuantity, 2);
    EXPECT_DOUBLE_EQ(box->orderPrice, restAt);
    ClickButton(box, IDC_FB_BUY);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(pf::LoadString(IDS_ORDER_CONFIRM_HEAD)), std::string::npos) << messages[0];
    // Until the server's confirmation, the order is kept under the box's reference: its id is read
    // once the engine filed it under the server's.
    ASSERT_TRUE(PumpUntil([&] {
        return Working(key).size() == 1 && Working(key)[0]->GetStatus() != 'S' && RestingAtServer(key).size() == 1;
    }))
        << "status '" << box->ControlText(IDC_FB_STATUS) << "'";
    EXPECT_DOUBLE_EQ(RestingAtServer(key)[0], restAt);
    const CTicketPtr order = Working(key)[0];
    EXPECT_EQ(order->GetSide(), 'B');
    EXPECT_EQ(order->GetQuantity(), 2);
    EXPECT_EQ(order->GetRoute(), std::string("CBOT"));
    EXPECT_TRUE(Enabled(box, IDC_FB_CANCEL));
    // The box learns the server's id from the confirmation; the status line shows it.
    const std::string id = order->GetOrderId();
    ASSERT_TRUE(PumpUntil([&] { return id == box->lastOrderId && EntryKnown(id); }))
        << id << " / " << box->lastOrderId << " entries:" << EntryIds();
    EXPECT_NE(box->ControlText(IDC_FB_STATUS).find(id), std::string::npos) << box->ControlText(IDC_FB_STATUS);

    // Cancel cancels it at the server.
    PressCancel(box);
    ASSERT_TRUE(PumpUntil([&] {
        for (const SimOrderState& o : sim->Orders())
            if (o.tradeId == id) return o.state == 'L' && Working(key).empty();
        return false;
    })) << "status '" << box->ControlText(IDC_FB_STATUS) << "'";

    // The server lock greys the order buttons and the status line says why; unlocked, they
    // come back and the reason goes.
    const std::string lockedText = pf::LoadString(IDS_SERVER_LOCKED);
    Lock(true);
    ASSERT_TRUE(PumpUntil([&] { return !Enabled(box, IDC_FB_BUY); }));
    EXPECT_FALSE(Enabled(box, IDC_FB_SELL));
    EXPECT_FALSE(Enabled(box, IDC_FB_TRAIL_BUY));
    EXPECT_FALSE(Enabled(box, IDC_FB_TRAIL_SELL));
    EXPECT_EQ(box->ControlText(IDC_FB_STATUS), lockedText);
    const size_t ordersBefore = sim->Orders().size();
    ClickButton(box, IDC_FB_BUY);
    loop.PumpPending();
    EXPECT_EQ(sim->Orders().size(), ordersBefore);
    Lock(false);
    ASSERT_TRUE(PumpUntil([&] { return Enabled(box, IDC_FB_BUY); }));
    EXPECT_TRUE(Enabled(box, IDC_FB_SELL));
    EXPECT_EQ(box->ControlText(IDC_FB_STATUS), "");

    // A buy two ticks over the ask, unconfirmed: it fills; position and title follow.
    g_ConfirmOrders.store(0);
    TypeInto(box, IDC_FB_QUANTITY, "1");
    TypeInto(box, IDC_FB_PRICE, ThirtySeconds(box->askPrice + 2 * kTick));
    ClickButton(box, IDC_FB_BUY);
    ASSERT_TRUE(PumpUntil([&] {
        const auto longs = g_TradeEngine->GetFuturesLongs();
        return longs && longs->GetQuantity(key) == 1;
    })) << "status '" << box->ControlText(IDC_FB_STATUS) << "' long "
        << (g_TradeEngine->GetFuturesLongs() ? g_TradeEngine->GetFuturesLongs()->GetQuantity(key) : -1);
    ASSERT_TRUE(PumpUntil([&] { return box->GetPositionText().find("Long 1") != std::string::npos; }))
        << box->GetPositionText();
    EXPECT_TRUE(PumpUntil([&] { return box->GetDocument()->GetTitle().find("Long 1") != std::string::npos; }))
        << box->GetDocument()->GetTitle();

    // Prints: the history as the server answered it, once; two live prints, once each.
    CPrintListCtrl& prints = box->GetTimeOfSalePane()->PrintList();
    EXPECT_EQ(static_cast<size_t>(prints.GetHistoryCount()), sim->PrintsHistoryRows(key));
    EXPECT_EQ(SentToOption("T2" + key), 1);
    for (int volume : {777, 778}) {
        CTradeMsg m;
        m.subKind = '2';
        m.symbol = key;
        m.marketCentre = "OcF";  // the exchange, the fraction code and the futures class
        // On the wire a 32nds price is compact: points times 100 plus the 32nds.
        const long long ticks = std::llround(box->lastPrice * 32);
        m.price = static_cast<double>(ticks / 32 * 100 + ticks % 32);
        m.size = volume;
        m.time = CTradeTime{12, 0, 0};
        const auto frame = ComposeTrade(m);
        ASSERT_TRUE(frame.has_value());
        ASSERT_GE(sim->SendFrame(ServerConnection::Option, *frame), 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return PrintRowsOfVolume(box, "777") >= 1 && PrintRowsOfVolume(box, "778") >= 1; }));
    // A later live print pushes them down without copying them.
    ASSERT_TRUE(PumpUntil([&] { return std::string(prints.GetRow(0).volume) != "778"; }));
    EXPECT_EQ(PrintRowsOfVolume(box, "777"), 1);
    EXPECT_EQ(PrintRowsOfVolume(box, "778"), 1);
    EXPECT_EQ(static_cast<size_t>(prints.GetHistoryCount()), sim->PrintsHistoryRows(key));

    // Closing the box leaves no subscription at the client or the server.
    box->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop.PumpPending();
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Option) == 0; }))
        << sim->SubscriptionsHeld(ServerConnection::Option);
}

// ES in decimals: a limit typed with its decimals rests on CME and Cancel takes it back.
TEST_F(FuturesBoxSimTest, DecimalContractRestsAndCancels) {
    CStockBoxFuturesView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    TypeContract(box, "\\ESZ6");
    const std::string key = "USESZ6";
    ASSERT_EQ(box->GetSymbol(), key);
    ASSERT_TRUE(WaitForMarket(box));
    EXPECT_EQ(box->exchangeCode, 'C');
    EXPECT_EQ(box->fractionMode, 0);
    EXPECT_DOUBLE_EQ(std::stod(box->ControlText(IDC_FB_LAST)), box->lastPrice);
    EXPECT_EQ(std::string(box->route), "CME");

    g_ConfirmOrders.store(0);
    const double restAt = box->bidPrice - 20 * 0.25;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", restAt);
    TypeInto(box, IDC_FB_PRICE, text);
    ClickButton(box, IDC_FB_BUY);
    // Until the server's confirmation, the order is kept under the box's reference: its id is read
    // once the engine filed it under the server's.
    ASSERT_TRUE(PumpUntil([&] {
        return Working(key).size() == 1 && Working(key)[0]->GetStatus() != 'S' && RestingAtServer(key).size() == 1;
    }))
        << "status '" << box->ControlText(IDC_FB_STATUS) << "'";
    EXPECT_DOUBLE_EQ(RestingAtServer(key)[0], restAt);
    EXPECT_EQ(Working(key)[0]->GetRoute(), std::string("CME"));
    EXPECT_TRUE(Enabled(box, IDC_FB_CANCEL));
    const std::string id = Working(key)[0]->GetOrderId();
    ASSERT_TRUE(PumpUntil([&] { return id == box->lastOrderId && EntryKnown(id); }))
        << id << " / " << box->lastOrderId << " entries:" << EntryIds();
    PressCancel(box);
    ASSERT_TRUE(PumpUntil([&] { return Working(key).empty() && RestingAtServer(key).empty(); }))
        << "status '" << box->ControlText(IDC_FB_STATUS) << "' last order '" << box->lastOrderId << "' working "
        << Working(key).size() << " at the server " << RestingAtServer(key).size() << " boxes " << messages.size()
        << (messages.empty() ? "" : " " + messages.back()) << " newest " << Working(key)[0]->GetStatus()
        << " edit '" << box->ControlText(IDC_FB_SYMBOL) << "'";
}

}  // namespace
