// The European order boxes driven as a person drives them, under a private X display against
// the simulator with the European routes and the account's Euronext holding (the child's
// scripts in EuroBoxScenarios.inc); the subscriptions and fills the server saw are checked
// here. Screenshots of every step: <build>/artifacts/gui/euro_box_euronext and
// <build>/artifacts/gui/euro_box_xetra.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "eurobox/EuroBoxDoc.h"
#include "sim/SimEuroFeed.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class EuroBoxGuiE2e : public GuiE2eTest {
protected:
    void SetUp() override {
        GuiE2eTest::SetUp();
        SimConfig c = BaseConfig();
        AddEuroRoutes(c);
        AddEuroPositions(c.orders.accounts["SIM00001"]);
        StartSim(std::move(c));
        WriteIni();
    }

    // "go" when the main server got both requests of the box's subscription (Level I and book).
    std::string Subscribed(const std::string& sync) {
        const std::string key = SyncValue(sync, "symbol");
        for (const std::string request : {"A,1,1,", "A,6,1,"})
            if (!GotMain(request + key)) return "fail the server got no " + request + key;
        return "go";
    }

    // The server's order `id`, waited for (10 s at most) to be filled whole on the twin's route
    // with the key's suffix, the side and quantity typed and a fill no worse than the limit.
    std::string Filled(const std::string& sync) {
        const std::string id = SyncValue(sync, "id");
        const std::string route = SyncValue(sync, "route");
        const char side = SyncValue(sync, "side")[0];
        const int quantity = std::atoi(SyncValue(sync, "quantity").c_str());
        const double limit = std::atof(SyncValue(sync, "price").c_str());
        const std::string suffix = route == "XTRA" ? "DE" : "PA";
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            seen.clear();
            for (const SimOrderState& o : sim->Orders()) {
                const COrderRequest& r = o.request;
                seen += " [" + o.tradeId + " " + std::string(1, o.state) + " " + std::string(1, r.side) + " " + r.symbol + "|" +
                        r.symbolSuffix + " " + r.route + " x" + std::to_string(r.quantity) + " @" + std::to_string(r.price) +
                        " filled " + std::to_string(o.filled) + " at " + std::to_string(o.lastFillPrice) + "]";
                if (o.tradeId != id) continue;
                const bool fair = side == 'B' ? o.lastFillPrice <= limit + 1e-9 : o.lastFillPrice >= limit - 1e-9;
                if (o.state == 'E' && r.symbol == SyncValue(sync, "symbol") && r.symbolSuffix == suffix && r.route == route &&
                    r.side == side && r.quantity == quantity && o.filled == quantity && std::fabs(r.price - limit) < 1e-6 && fair)
                    return "go";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no filled order " + sync + " (it holds:" + seen + ")";
    }

    ChildRun Run(const std::string& scenario, const std::string& arg = "") {
        ChildOptions o;
        o.arg = arg;
        o.timeoutSec = 240;
        return RunChild(scenario, [this](const std::string& sync) -> std::string {
            if (sync.rfind("euro_subscribed", 0) == 0) return Subscribed(sync);
            if (sync.rfind("euro_filled", 0) == 0) return Filled(sync);
            return "fail unexpected sync " + sync;
        }, o);
    }
};

// A Euronext document as a person keeps one: the box's settings, no symbol yet.
std::string WriteEuronextDocument(const std::string& dir) {
    CEuronextDoc doc;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    std::filesystem::create_directories(dir + "/data");
    const std::string path = dir + "/data/Euronext7.eur";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The ".eur" opened by "ファイル > 開く", FR:XYZ typed: Level I, both book sides, the 200 shares
// held in the position text; a buy at the ask confirmed by a click and a sell at the bid
// confirmed by Enter fill on ENXT with the suffix, the message line and the position text
// following each; "Euronext" and "XETRA" stay disabled.
TEST_F(EuroBoxGuiE2e, EuronextBoxFromItsFileBuysAndSellsAtTheBook) {
    const ChildRun run = Run("euro_box_euronext", "document=" + WriteEuronextDocument(dir));
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The default layout with only its Xetra key: a Xetra box, DE:BAY typed, Level I and both book
// sides; a buy confirmed by Enter fills on XTRA and shows in the position text.
TEST_F(EuroBoxGuiE2e, XetraBoxFromTheDefaultLayoutBuysAtTheBook) {
    std::ofstream(dir + "/GeneralFile.ini")
        << "[FTP]\nEnable=0\n[DefaultLayout]\nMarketView=0\nStocks=0\nOptions=0\nTopTen=0\nTicker=0\nHammer=0\n"
           "Trademanager=0\nTimeAndSale=0\nChart=0\nXetra=1\n";
    const ChildRun run = Run("euro_box_xetra");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
