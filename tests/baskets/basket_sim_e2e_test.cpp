// The basket and bullet windows end to end: the real main frame logs in to the simulated servers,
// which hand back the account's stored baskets and bullet grants; the windows open as the menu
// and the layouts open them. Quotes, order confirmations and fills come back over the wire,
// through the dispatcher, the subscription tables, the engine and the windows' rings. The test
// thread is the user-interface thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baskets/BasketKinds.h"
#include "baskets/Baskets.h"
#include "baskets/Bullet.h"
#include "baskets/BulletDoc.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/Document.h"
#include "res/ids/Bullet.h"
#include "res/ids/Hotkeys.h"
#include "res/ids/Orders.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimBaskets.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/BasketStore.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kAccount = "SIM00001";

class BasketSimTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterBasketKinds(); }

    void Configure(SimConfig& config) override {
        config.orders.defaultBehaviour.action = SimOrderAction::Auto;
        config.availableRoutes = {"ARCA", "INET", "NITE"};
        for (const std::string& account : config.accounts) {
            SimAccountBook& book = config.orders.accounts[account];
            // A margin account whose cash threshold lies far below the prices.
            book.accountMessages = {{'B', {account, "E2E", "", "", "", "", "ARCA", "INET", "NITE", ""}},
                                    {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "M", "5.00", "T"}}};
            AddDemoBaskets(book, config.seed);
            book.bulletGrants = {{"USMSFT", 500}, {"USAAPL", 300}};
        }
        // A bullet order of AAPL fills in two parts a moment apart: it is seen open first.
        config.orders.rules.push_back({"USAAPL", 'B', "", {SimOrderAction::FillInParts, 2, std::chrono::milliseconds(1500)}});
        AddOptionRoutes(config);
        AddFuturesRoutes(config);
        AddBulletRoutes(config);
    }

    void TearDown() override {
        ClientFixture::TearDown();
        SetAvailableRoutes({});   // the session's route list must not reach the next test
    }

    bool Start() {
        StartSim();
        if (!LogIn()) {
            ADD_FAILURE() << "log-in";
            return false;
        }
        return PumpUntil([] { return IsRouteAvailable("ARCA") && IsRouteAvailable("BULL"); });
    }

    // The button's click as the form gets it.
    static void Click(pf::Wnd* w, uint32_t id) {
        pf::Wnd* button = w->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowEnabled());
        w->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(id), pf::BN_CLICKED),
                       button->GetSafeHwnd().ToLParam());
    }

    static CSymbolArrayMap& Store() { return *g_TradeEngine->GetBasketStore(); }
    static std::vector<CBasketLine> Lines(const std::string& name) { return Store().Lines(name).value_or(std::vector<CBasketLine>{}); }

    // Every line of the basket has its listing code and a last price from the feed.
    static bool Quoted(const std::string& name) {
        const std::vector<CBasketLine> lines = Lines(name);
        return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const CBasketLine& l) {
            return l.listingCode != ' ' && l.last > 0 && l.bid > 0 && l.ask > 0;
        });
    }

    // The client's store as the server files it: per basket, each line's 17 'r' fields.
    static std::map<std::string, std::vector<SimBasketLine>> AsServerKeepsIt(const CSymbolArrayMap& store) {
        std::map<std::string, std::vector<SimBasketLine>> out;
        for (const std::string& frame : ComposeBasketSave(store, kAccount).frames) {
            if (frame.size() < 4 || frame[1] != 'R') continue;
            SimBasketLine f;
            std::string field;
            for (char c : frame.substr(3, frame.size() - 4)) {
                if (c == ',') {
                    f.push_back(field);
                    field.clear();
                } else {
                    field += c;
                }
            }
            f.push_back(field);
            f.erase(f.begin() + 2);   // the line index
            f.erase(f.begin());       // the account
            out[f[0]].push_back(f);
        }
        return out;
    }

    std::map<std::string, std::vector<SimBasketLine>> ServerCopy() const {
        std::map<std::string, std::vector<SimBasketLine>> out;
        for (const SimBasketLine& l : sim->BasketCopy(kAccount))
            if (!l.empty()) out[l[0]].push_back(l);
        return out;
    }

    static std::vector<std::string> Column(const pf::ListCtrl& list, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemText(r, column));
        return out;
    }
    static int RowOf(const pf::ListCtrl& list, int column, const std::string& text) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, column) == text) return r;
        return -1;
    }
};

// After log-in the window lists the server's four demo baskets; the futures basket's lines take
// their quotes (the 32nds contract read in its fractions), the stock lines theirs with the stock
// fields of a one-letter listing code. A line added and edited in the grid reaches the server's
// copy, and the whole copy is what the client holds, byte for byte.
TEST_F(BasketSimTest, DemoBasketsArriveTakeQuotesAndAnAddedLineReachesTheServersCopy) {
    ASSERT_TRUE(Start());
    // Configured at the server, nothing pushed yet: the copy is the demo's.
    const std::map<std::string, std::vector<SimBasketLine>> demo = ServerCopy();
    ASSERT_EQ(demo.size(), 4u);

    auto* w = OpenWindowOf<CBaskets>(WindowKind::Baskets);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"Futures", "Options", "Reserve", "Stocks"}));
    EXPECT_EQ(w->ShownName(), "Futures");
    EXPECT_EQ(w->Grid().GetItemCount(), 2);
    // The store read from the 'r' lines composes back into exactly what the server sent.
    EXPECT_EQ(AsServerKeepsIt(Store()), demo);

    ASSERT_TRUE(PumpUntil([] { return Quoted("Futures"); })) << "futures lines without quotes";
    for (const CBasketLine& l : Lines("Futures")) {
        EXPECT_GT(l.maintenancePrice, 0) << l.symbol;
        EXPECT_STREQ(l.currency, "USD") << l.symbol;
        // The line's limit sits a few ticks from the market it was made near.
        EXPECT_LT(std::fabs(l.last - l.price), l.price * 0.05) << l.symbol << " last " << l.last;
        if (std::string_view(l.symbol) == "USZBZ6") {
            EXPECT_EQ(l.fractionFlag, 1);
            EXPECT_EQ(l.fractionCode, 'c');
            EXPECT_DOUBLE_EQ(l.tickSize, 1.0 / 32);
            EXPECT_DOUBLE_EQ(l.last * 32, std::round(l.last * 32)) << "not on a 32nd: " << l.last;
        } else {
            EXPECT_EQ(l.fractionFlag, 0);
            EXPECT_EQ(l.listingCode, 'C');
        }
    }

    ASSERT_TRUE(w->SelectBasketByName("Stocks"));
    ASSERT_TRUE(PumpUntil([] { return Quoted("Stocks"); })) << "stock lines without quotes";
    ASSERT_TRUE(PumpUntil([] {
        const std::vector<CBasketLine> lines = Lines("Stocks");
        return std::all_of(lines.begin(), lines.end(), [](const CBasketLine& l) { return l.quoteValue > 0; });
    })) << "stock lines without the Level I's stock fields";
    for (const CBasketLine& l : Lines("Stocks")) {
        EXPECT_EQ(l.listingCode, 'Q') << l.symbol;
        EXPECT_STREQ(l.stockText, "T") << l.symbol;
    }

    // A line added and edited as the grid edits it.
    const int row = w->Grid().GetItemCount();
    w->OnAddLine();
    ASSERT_EQ(w->Grid().GetItemCount(), row + 1);
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColSymbol, "orcl"));
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColSide, "SHORT"));
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColCondition, "LMT"));
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColPrice, "12.34"));
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColQuantity, "300"));
    ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColMmid, "nite"));
    EXPECT_EQ(w->Grid().GetItemText(row, CBasketListCtrl::kColSymbol), "ORCL");

    std::map<std::string, std::vector<SimBasketLine>> expected = AsServerKeepsIt(Store());
    ASSERT_EQ(expected["Stocks"].size(), demo.at("Stocks").size() + 1);
    EXPECT_EQ(expected["Stocks"].back(),
              (SimBasketLine{"Stocks", "S", "300", "USORCL", "12.3400000", "ARCA", "LMT", "S", "D", "ANY", "S", "N",
                             "NITE", "0", "0.0000000", "", "100"}));
    ASSERT_TRUE(PumpUntil([&] { return ServerCopy() == expected; }))
        << "the server's copy is not the client's store";

    // The new line's symbol is quoted like the others.
    ASSERT_TRUE(PumpUntil([] { return Quoted("Stocks"); }));
}

// "送信完了" on a basket of marketable lines: each line goes out, its row says "送信済み" and
// the server fills it.
TEST_F(BasketSimTest, SendAllPostsEveryLineAndTheServerFillsThem) {
    ASSERT_TRUE(Start());
    auto* w = OpenWindowOf<CBaskets>(WindowKind::Baskets);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AddBasket("E2E"));
    EXPECT_EQ(w->ShownName(), "E2E");
    for (const char* symbol : {"msft", "ibm"}) {
        const int row = w->Grid().GetItemCount();
        w->OnAddLine();
        ASSERT_TRUE(w->Grid().ApplyEdit(row, CBasketListCtrl::kColSymbol, symbol));
    }
    ASSERT_TRUE(w->Grid().ApplyEdit(1, CBasketListCtrl::kColQuantity, "50"));
    ASSERT_TRUE(PumpUntil([] { return Quoted("E2E"); }));
    // IBM as a limit a dollar through the ask: marketable while the quote moves.
    const double ask = Lines("E2E")[1].ask;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.2f", ask + 1.0);
    ASSERT_TRUE(w->Grid().ApplyEdit(1, CBasketListCtrl::kColCondition, "LMT"));
    ASSERT_TRUE(w->Grid().ApplyEdit(1, CBasketListCtrl::kColPrice, limit));

    Click(w, IDC_BK_SEND_ALL);
    const std::string sent = pf::LoadString(IDS_STATUS_SENT);
    const std::string confirmation = pf::LoadString(IDS_ORDER_CONFIRM_HEAD);
    for (const std::string& m : messages)
        if (m.rfind(confirmation, 0) != 0) ADD_FAILURE() << "message box: " << m;
    EXPECT_EQ(w->GetMessageCell(0), sent);
    EXPECT_EQ(w->GetMessageCell(1), sent);

    auto filled = [&](const std::string& symbol, int quantity) {
        for (const SimOrderState& o : sim->Orders())
            if (o.request.symbol == symbol && o.state == 'E' && o.filled == quantity && o.request.side == 'B' &&
                o.request.route == "ARCA" && o.lastFillPrice > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return filled("USMSFT", 100) && filled("USIBM", 50); }));
    for (const SimOrderState& o : sim->Orders()) {
        if (o.request.symbol == "USIBM") {
            EXPECT_EQ(o.request.condition, "LMT");
            EXPECT_DOUBLE_EQ(o.request.price, std::atof(limit));
            EXPECT_LE(o.lastFillPrice, std::atof(limit));
        }
        if (o.request.symbol == "USMSFT") EXPECT_EQ(o.request.condition, "MKT");
    }
    // The engine saw both fills.
    ASSERT_TRUE(PumpUntil([] {
        int executed = 0;
        for (const COrderEntryInfo& e : g_TradeEngine->GetWorkingOrders()->Entries()) {
            CTicketPtr t = e.versions ? e.versions->GetNewest() : nullptr;
            const std::string_view symbol = t ? std::string_view(t->GetSymbol()) : std::string_view();
            executed += (symbol == "USMSFT" || symbol == "USIBM") && t->GetStatus() == 'E';
        }
        return executed == 2;
    }));
}

// The bullet window lists the grants; a bullet order of MSFT fills at once on "BULL" and one of
// AAPL is seen open before it fills in parts; both end in ORDER OUTCOME, the granted shares grow
// by the fills and the exposure follows the positions' prices.
TEST_F(BasketSimTest, BulletOrdersFillOnTheBulletRouteAndTheListsFollow) {
    ASSERT_TRUE(Start());
    const std::string path = (std::filesystem::current_path() / "data" / "Bullet3.bul").string();
    {
        const std::vector<uint8_t> bytes = CBulletDoc().StoreToBytes();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    auto* w = OpenWindowOf<CBullet>(WindowKind::Bullet, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDocument()->GetTitle(), "Bullet3");   // named after its file
    ASSERT_TRUE(PumpUntil([&] {
        const int msft = RowOf(w->bulletList, CBullet::kColSymbol, "USMSFT");
        const int aapl = RowOf(w->bulletList, CBullet::kColSymbol, "USAAPL");
        return msft >= 0 && aapl >= 0 && w->bulletList.GetItemText(msft, CBullet::kColAvailable) == "500" &&
               w->bulletList.GetItemText(aapl, CBullet::kColAvailable) == "300";
    })) << ::testing::PrintToString(Column(w->bulletList, CBullet::kColSymbol));
    // The exposure of the granted positions once their prices came.
    ASSERT_TRUE(PumpUntil([&] { return std::atof(w->ControlText(IDC_BU_EXPOSURE).c_str()) > 0; }));

    auto send = [&](const char* symbol, const char* shares) {
        w->SetControlText(IDC_BU_SYMBOL, symbol);
        w->SetControlText(IDC_BU_SHARES, shares);
        Click(w, IDC_BU_SEND);
    };
    auto order = [&](const std::string& symbol) -> SimOrderState {
        for (const SimOrderState& o : sim->Orders())
            if (o.request.symbol == symbol && o.request.kind == 'B') return o;
        return {};
    };

    send(" msft", "100");   // as typed: the window reads it as the symbol edit does
    ASSERT_TRUE(PumpUntil([&] { return order("USMSFT").state == 'E'; }));
    const SimOrderState msft = order("USMSFT");
    EXPECT_EQ(msft.request.route, "BULL");
    EXPECT_EQ(msft.request.side, 'B');
    EXPECT_EQ(msft.request.condition, "MKT");
    EXPECT_EQ(msft.filled, 100);
    EXPECT_GT(msft.lastFillPrice, 0);
    ASSERT_TRUE(PumpUntil([&] {
        const int row = RowOf(w->outcomeList, CBullet::kColId, msft.tradeId);
        const int bullets = RowOf(w->bulletList, CBullet::kColSymbol, "USMSFT");
        return row >= 0 && w->outcomeList.GetItemText(row, CBullet::kColSymbol) == "USMSFT" &&
               w->outcomeList.GetItemText(row, CBullet::kColShares) == "100" &&
               RowOf(w->openList, CBullet::kColId, msft.tradeId) < 0 && bullets >= 0 &&
               w->bulletList.GetItemText(bullets, CBullet::kColAvailable) == "600";
    })) << "outcome ids " << ::testing::PrintToString(Column(w->outcomeList, CBullet::kColId)) << " available "
        << ::testing::PrintToString(Column(w->bulletList, CBullet::kColAvailable));

    // AAPL fills in two parts: first it is an open order with its status, then an outcome.
    send("AAPL", "200");
    std::set<std::string> seen;
    ASSERT_TRUE(PumpUntil([&] {
        for (int r = 0; r < w->openList.GetItemCount(); ++r) {
            std::string row;
            for (int c = 0; c < CBullet::kOrderColumns; ++c) row += w->openList.GetItemText(r, c) + "|";
            seen.insert(row);
        }
        const std::string id = order("USAAPL").tradeId;
        const int row = id.empty() ? -1 : RowOf(w->openList, CBullet::kColId, id);
        return row >= 0 && w->openList.GetItemText(row, CBullet::kColSymbol) == "USAAPL" &&
               !w->openList.GetItemText(row, CBullet::kColText).empty();
    })) << "open rows seen " << ::testing::PrintToString(seen) << " server id " << order("USAAPL").tradeId;
    ASSERT_TRUE(PumpUntil([&] { return order("USAAPL").state == 'E'; }));
    const std::string aaplId = order("USAAPL").tradeId;
    ASSERT_TRUE(PumpUntil([&] {
        const int bullets = RowOf(w->bulletList, CBullet::kColSymbol, "USAAPL");
        return RowOf(w->openList, CBullet::kColId, aaplId) < 0 && RowOf(w->outcomeList, CBullet::kColId, aaplId) == 0 &&
               bullets >= 0 && w->bulletList.GetItemText(bullets, CBullet::kColAvailable) == "500";
    })) << "open " << ::testing::PrintToString(Column(w->openList, CBullet::kColId)) << " outcome "
        << ::testing::PrintToString(Column(w->outcomeList, CBullet::kColId));
    EXPECT_EQ(w->bulletList.GetItemCount(), 2);
    EXPECT_GT(std::atof(w->ControlText(IDC_BU_EXPOSURE).c_str()), 0);
}

}  // namespace
