// The European order boxes end to end: the real main frame logs in to the simulated servers and
// a box opens from its window file as "ファイル > 開く" opens it. Level I, the five-level book,
// the route list, the order confirmations and the positions come back over the wire, through the
// dispatcher, the subscription table and the box's worker, as in the running program. The test
// thread is the user-interface thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxDoc.h"
#include "eurobox/EuroBoxKinds.h"
#include "net/FieldHelpers.h"
#include "net/Subscriptions.h"
#include "platform/ui/doc/Document.h"
#include "res/ids/EuroBox.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimEuroFeed.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"

namespace {

class EuroBoxSimTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterEuroBoxKinds(); }

    void Configure(SimConfig& config) override {
        config.orders.defaultBehaviour.action = SimOrderAction::Auto;
        config.availableRoutes = {"ARCA"};   // the route frame goes out; the European routes join it
        // A cash account with a margin threshold far below the prices: buys keep their type.
        for (const std::string& account : config.accounts) {
            SimAccountBook& book = config.orders.accounts[account];
            book.accountMessages = {{'B', {account, "E2E", "", "", "", "", "ARCA", ""}},
                                    {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
            AddEuroPositions(book);
            book.positions.push_back({"DEBAY", "", 45.00, 50, 'C', 'T', "", 'S', false});   // as the demo
        }
        AddEuroRoutes(config);
    }

    void TearDown() override {
        ClientFixture::TearDown();
        SetAvailableRoutes({});   // the session's route list must not reach the next test
    }

    // Logged in with the European routes known.
    bool Start() {
        StartSim();
        if (!LogIn()) {
            ADD_FAILURE() << "log-in";
            return false;
        }
        return PumpUntil([] { return IsRouteAvailable("ENXT") && IsRouteAvailable("XTRA"); });
    }

    // Writes a window file of `format` holding `key` into the DATA folder and opens it.
    CEuroBox* OpenFile(EuroBoxDocFormat format, const std::string& name, const std::string& key) {
        CEuroBoxDoc stored(format);
        stored.SetSymbol(key);
        stored.SetCountry(key.substr(0, 2));
        const std::vector<uint8_t> bytes = stored.StoreToBytes();
        const std::filesystem::path path = std::filesystem::current_path() / "data" / (name + stored.Extension());
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        if (pf::GetDocManager()->OpenDocumentFile(path.string()) == nullptr) return nullptr;
        const WindowKind kind = format == EuroBoxDocFormat::Xetra ? WindowKind::Xetra : WindowKind::Euronext;
        CEuroBox* box = nullptr;
        PumpUntil([&] {
            CWindowRegistry& reg = GetWindowRegistry(kind);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && box == nullptr; ++i) {
                auto* b = dynamic_cast<CEuroBox*>(reg.WindowAtLocked(i));
                if (b != nullptr && b->IsInitialised() && b->CurrentSymbol() == key) box = b;
            }
            return box != nullptr;
        });
        if (box != nullptr) box->GetParentFrame()->MoveWindow(pf::RECT{0, 0, 900, 500});
        loop.PumpPending();
        return box;
    }

    static std::vector<std::string> Column(CEuroBox* box, bool bid, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < 5; ++r) out.push_back((bid ? box->bidList : box->askList).GetCellText(r, column));
        return out;
    }

    // The full Level I, both sides of the book and the route in.
    bool WaitForMarket(CEuroBox* box) {
        return PumpUntil([&] {
            for (bool bid : {true, false})
                for (const std::string& cell : Column(box, bid, 2))
                    if (cell.empty()) return false;
            const pf::Wnd* buy = box->GetDlgItem(IDC_EB_BUY);
            pf::CsGuard g(box->BoxLock());
            return box->quote.securityName[0] != '\0' && box->quote.bid > 0 && box->quote.ask > 0 &&
                   box->order.route[0] != '\0' && buy != nullptr && buy->IsWindowEnabled();
        });
    }

    int SentToMain(const std::string& body) const {
        int n = 0;
        for (const SimRequest& r : sim->Requests())
            n += r.server == ServerConnection::Main && r.frame == "\x01" + body + "\x03";
        return n;
    }

    // Both sides ordered away from the inside, every row with a volume and participants. The
    // worker writes the cells while this reads them: waited for, not read once.
    static bool BookOrdered(CEuroBox* box) {
        std::vector<double> bids, asks;
        for (const std::string& s : Column(box, true, 2)) bids.push_back(std::atof(s.c_str()));
        for (const std::string& s : Column(box, false, 2)) asks.push_back(std::atof(s.c_str()));
        if (!std::is_sorted(bids.rbegin(), bids.rend()) || !std::is_sorted(asks.begin(), asks.end())) return false;
        if (!(bids[4] > 0) || !(bids[0] < asks[0])) return false;
        for (bool bid : {true, false}) {
            if (Column(box, bid, 1) != std::vector<std::string>{"1", "2", "3", "4", "5"}) return false;
            for (int column : {3, 4})
                for (const std::string& cell : Column(box, bid, column))
                    if (std::atoi(cell.c_str()) <= 0) return false;
        }
        return true;
    }
};

// FR:XYZ from a ".eur" file: one pair of requests, the full Level I in euros, both book sides;
// a limit buy at the ask fills at the book and the position text in the title follows.
TEST_F(EuroBoxSimTest, EuronextBoxFromItsFileQuotesAndBuysAtTheAsk) {
    ASSERT_TRUE(Start());
    CEuroBox* box = OpenFile(EuroBoxDocFormat::Euronext, "Euronext7", "FRXYZ");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WaitForMarket(box));
    EXPECT_EQ(box->ControlText(IDC_EB_SYMBOL), "FR:XYZ");
    EXPECT_EQ(SentToMain("A,1,1,FRXYZ"), 1);
    EXPECT_EQ(SentToMain("A,6,1,FRXYZ"), 1);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("FRXYZ", 0x21));

    EuroBoxQuote q;
    {
        pf::CsGuard g(box->BoxLock());
        q = box->quote;
        EXPECT_STREQ(box->order.route, "ENXT");
    }
    EXPECT_STREQ(q.securityName, "XYZ SA");
    EXPECT_STREQ(q.currency, "EUR");
    EXPECT_STREQ(q.instrumentCode1, ".PA");
    EXPECT_EQ(q.exchange, 'E');
    EXPECT_GT(q.last, 0);
    EXPECT_FALSE(box->ControlText(IDC_EB_LAST).empty());
    EXPECT_FALSE(box->ControlText(IDC_EB_PRICE).empty());
    EXPECT_TRUE(PumpUntil([&] { return BookOrdered(box); }))
        << ::testing::PrintToString(Column(box, true, 2)) << ::testing::PrintToString(Column(box, false, 2));

    // The demo holding shows in the title before any order.
    const std::string name = box->GetCaptionBase();
    EXPECT_EQ(name, "Euronext7");
    ASSERT_TRUE(PumpUntil([&] { return box->GetPositionText().find("Long 200 ") == 0; })) << box->GetPositionText();
    EXPECT_EQ(box->GetDocument()->GetTitle(), name + " -- " + box->GetPositionText());

    // A limit buy at the ask (with room for the walk) of 10 shares.
    double ask = 0;
    {
        pf::CsGuard g(box->BoxLock());
        ask = box->quote.ask;
    }
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", ask + 0.5);
    box->SetControlText(IDC_EB_SHARES, "10");
    box->SetControlText(IDC_EB_PRICE, price);
    {
        pf::CsGuard g(box->BoxLock());
        ASSERT_EQ(box->order.shares, 10);
        ASSERT_DOUBLE_EQ(box->order.price, std::atof(price));
    }
    box->OnBuy();
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<SimOrderState> orders = sim->Orders();
        return std::any_of(orders.begin(), orders.end(), [](const SimOrderState& o) { return o.state == 'E'; });
    }));
    SimOrderState filled;
    for (const SimOrderState& o : sim->Orders())
        if (o.state == 'E') filled = o;
    EXPECT_EQ(filled.request.symbol, "FRXYZ");
    EXPECT_EQ(filled.request.symbolSuffix, "PA");
    EXPECT_EQ(filled.filled, 10);
    // Filled at the book, not at the limit.
    EXPECT_LE(filled.lastFillPrice, std::atof(price));
    EXPECT_GT(filled.lastFillPrice, ask - 0.5);

    ASSERT_TRUE(PumpUntil([&] { return box->GetPositionText().find("Long 210 ") == 0; })) << box->GetPositionText();
    EXPECT_NE(box->GetPositionText().find("XYZ SA"), std::string::npos);
    EXPECT_EQ(box->GetDocument()->GetTitle(), name + " -- " + box->GetPositionText());
    EXPECT_FALSE(box->ControlText(IDC_EB_MESSAGE).empty());
}

// DE:BAY from a ".xet" file: the Xetra route, its Level I and both sides of its book.
TEST_F(EuroBoxSimTest, XetraBoxFromItsFileShowsItsBook) {
    ASSERT_TRUE(Start());
    CEuroBox* box = OpenFile(EuroBoxDocFormat::Xetra, "Xetra3", "DEBAY");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WaitForMarket(box));
    EXPECT_EQ(box->ControlText(IDC_EB_SYMBOL), "DE:BAY");
    EXPECT_EQ(SentToMain("A,1,1,DEBAY"), 1);
    EXPECT_EQ(SentToMain("A,6,1,DEBAY"), 1);
    {
        pf::CsGuard g(box->BoxLock());
        EXPECT_STREQ(box->quote.securityName, "BAY AG");
        EXPECT_STREQ(box->quote.instrumentCode1, ".DE");
        EXPECT_EQ(box->quote.exchange, 'X');
        EXPECT_STREQ(box->order.route, "XTRA");
    }
    EXPECT_TRUE(PumpUntil([&] { return BookOrdered(box); }))
        << ::testing::PrintToString(Column(box, true, 2)) << ::testing::PrintToString(Column(box, false, 2));
    ASSERT_TRUE(PumpUntil([&] { return box->GetPositionText().find("Long 50 ") == 0; })) << box->GetPositionText();
}

}  // namespace
