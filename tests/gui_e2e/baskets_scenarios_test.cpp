// The basket and bullet windows driven as a person drives them, under a private X display against
// the simulator with the demo baskets, bullet grants and the bullet route (the child's scripts in
// BasketScenarios.inc); the server's basket copy and the fills it made are checked here.
// Screenshots of every step: <build>/artifacts/gui/baskets and <build>/artifacts/gui/bullet.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "baskets/BulletDoc.h"
#include "sim/SimBaskets.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";

class BasketsGuiE2e : public GuiE2eTest {
protected:
    void SetUp() override {
        GuiE2eTest::SetUp();
        SimConfig c = BaseConfig();
        SimAccountBook& book = c.orders.accounts[kAccount];
        AddDemoBaskets(book, c.seed);
        book.bulletGrants = {{"USMSFT", 500}, {"USAAPL", 300}};
        // The bullet order of AAPL stays open at the server.
        c.orders.rules.push_back({"USAAPL", 'B', "", {SimOrderAction::Hold}});
        AddOptionRoutes(c);
        AddFuturesRoutes(c);
        AddBulletRoutes(c);
        StartSim(std::move(c));
        WriteIni();
    }

    // Waits (10 s at most) for `done` to hold; what the server holds is described by `seen`.
    static bool Within(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }

    std::string Orders() const {
        std::string s;
        for (const SimOrderState& o : sim->Orders()) {
            const COrderRequest& r = o.request;
            s += " [" + o.tradeId + " " + std::string(1, o.state) + " " + std::string(1, r.kind) + std::string(1, r.side) + " " +
                 r.symbol + " " + r.route + " " + r.condition + " x" + std::to_string(r.quantity) + " @" +
                 std::to_string(r.price) + " filled " + std::to_string(o.filled) + " at " + std::to_string(o.lastFillPrice) + "]";
        }
        return s;
    }

    // The basket the child made reached the server's copy with its lines.
    std::string Saved(const std::string& sync) {
        const std::string name = SyncValue(sync, "name");
        const size_t lines = static_cast<size_t>(std::atoi(SyncValue(sync, "lines").c_str()));
        std::vector<SimBasketLine> copy;
        const bool ok = Within([&] {
            copy.clear();
            for (const SimBasketLine& l : sim->BasketCopy(kAccount))
                if (!l.empty() && l[0] == name) copy.push_back(l);
            return copy.size() == lines && copy[0][3] == "USMSFT" && copy[1][3] == "USIBM" && copy[1][5] == "INET" &&
                   copy[1][6] == "LMT" && copy[1][2] == "50";
        });
        if (ok) return "go";
        std::string held;
        for (const SimBasketLine& l : copy) held += " [" + l[3] + " " + l[5] + " " + l[6] + " " + l[2] + "]";
        return "fail the server's copy of " + name + " holds:" + held;
    }

    // One market buy of MSFT and one limit buy of IBM on INET, each filled whole; nothing else.
    std::string Filled(const std::string& sync) {
        const double limit = std::atof(SyncValue(sync, "limit").c_str());
        const bool ok = Within([&] {
            int msft = 0, ibm = 0, other = 0;
            for (const SimOrderState& o : sim->Orders()) {
                const COrderRequest& r = o.request;
                if (r.symbol == "USMSFT" && r.kind == 'S' && r.side == 'B' && r.condition == "MKT" && r.route == "ARCA" &&
                    r.quantity == 100 && o.state == 'E' && o.filled == 100 && o.lastFillPrice > 0)
                    ++msft;
                else if (r.symbol == "USIBM" && r.kind == 'S' && r.side == 'B' && r.condition == "LMT" && r.route == "INET" &&
                         r.quantity == 50 && std::fabs(r.price - limit) < 1e-6 && o.state == 'E' && o.filled == 50 &&
                         o.lastFillPrice <= limit + 1e-9)
                    ++ibm;
                else
                    ++other;
            }
            return msft == 1 && ibm == 1 && other == 0;
        });
        return ok ? "go" : "fail the server holds:" + Orders();
    }

    // The bullet order `id` went to "BULL" as a bullet buy and filled whole at a price.
    std::string BulletFilled(const std::string& sync) {
        const std::string id = SyncValue(sync, "id");
        const int quantity = std::atoi(SyncValue(sync, "quantity").c_str());
        const bool ok = Within([&] {
            for (const SimOrderState& o : sim->Orders())
                if (o.tradeId == id)
                    return o.request.kind == 'B' && o.request.side == 'B' && o.request.route == "BULL" &&
                           o.request.symbol == SyncValue(sync, "symbol") && o.request.quantity == quantity &&
                           o.state == 'E' && o.filled == quantity && o.lastFillPrice > 0;
            return false;
        });
        return ok ? "go" : "fail no filled bullet order " + id + ":" + Orders();
    }

    ChildRun Run(const std::string& scenario, const std::string& arg = "") {
        ChildOptions o;
        o.arg = arg;
        o.timeoutSec = 280;
        return RunChild(scenario, [this](const std::string& sync) -> std::string {
            if (sync.rfind("basket_saved", 0) == 0) return Saved(sync);
            if (sync.rfind("basket_filled", 0) == 0) return Filled(sync);
            if (sync.rfind("bullet_filled", 0) == 0) return BulletFilled(sync);
            return "fail unexpected sync " + sync;
        }, o);
    }
};

// The demo baskets listed and one of them priced; a basket made, its lines edited cell by cell,
// sent with its confirmations answered by key and by click, filled; the CSV export.
TEST_F(BasketsGuiE2e, DemoBasketsListedAndABasketEditedInTheGridIsSentAndFilled) {
    const ChildRun run = Run("baskets");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// A bullet window from its document: the grants, a bullet buy filled on "BULL", an order held open.
TEST_F(BasketsGuiE2e, BulletWindowFromItsFileSendsBulletOrders) {
    CBulletDoc doc;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    const std::string path = dir + "/data/Bullet3.bul";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    const ChildRun run = Run("bullet", "document=" + path);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
