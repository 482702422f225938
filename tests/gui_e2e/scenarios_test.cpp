// The real program driven as a person drives it, under a private X display, against the
// simulated servers: each TEST one scenario (the child's script in ChildScenarios.cpp), the
// wire checked here through the simulator. Screenshots of every step: <build>/artifacts/gui.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

bool IsSubscription(const SimRequest& r, const std::string& symbolKey) {
    return r.Type() == 'A' && r.frame.find("," + symbolKey) != std::string::npos;
}

uint64_t LastSeq(const CSimServer& sim) {
    const auto all = sim.Requests();
    return all.empty() ? 0 : all.back().seq;
}

class GuiE2e : public GuiE2eTest {};

// ---- (a) a refused log-in ends the program cleanly --------------------------------------------

class RefusedLogin : public GuiE2e, public ::testing::WithParamInterface<char> {
protected:
    void StartRefusing(char code) {
        SimConfig c = BaseConfig();
        SimUser u;
        u.name = "alice";
        u.password = "s3cret";
        u.accounts = {"SIM00001"};
        u.refuseWith = code;
        c.users = {u};
        StartSim(c);
        WriteIni();
    }
};

TEST_P(RefusedLogin, TheBoxIsAnsweredByAClickAndTheProgramEnds) {
    StartRefusing(GetParam());
    ChildOptions o;
    o.arg = std::string(1, GetParam());
    o.shots = std::string("refused_login_") + GetParam();
    const ChildRun run = RunChild("refused_login", {}, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_GE(sim->RequestCount(ServerConnection::Main, 'l'), 1u) << "the typed log-in never reached the server";
}

INSTANTIATE_TEST_SUITE_P(Codes, RefusedLogin, ::testing::Values('4', 'G', 'H'),
                         [](const ::testing::TestParamInfo<char>& i) { return std::string("code_") + i.param; });

TEST_F(GuiE2e, AlreadyLoggedInRefusalEndsCleanlyTwentyStartsInARow) {
    SimConfig c = BaseConfig();
    SimUser u;
    u.name = "alice";
    u.password = "s3cret";
    u.refuseWith = '7';
    c.users = {u};
    StartSim(c);
    WriteIni();
    for (int round = 1; round <= 20; ++round) {
        ChildOptions o;
        o.arg = "7";
        o.shots = "refused_login_7/round_" + std::to_string(round);
        o.splash = round == 1;
        o.shotEveryStep = round == 1;
        o.timeoutSec = 60;
        const ChildRun run = RunChild("refused_login", {}, o);
        ASSERT_TRUE(run.Passed()) << "start " << round << " of 20: " << Report(run);
    }
    EXPECT_GE(sim->RequestCount(ServerConnection::Main, 'l'), 20u);
}

// ---- (b) the log-in dialog, typed, ten starts in a row ----------------------------------------

TEST_F(GuiE2e, LogInByTypingTenStartsInARow) {
    SimConfig c = BaseConfig();
    c.askAccountSelection = true;
    StartSim(c);
    WriteIni();
    for (int round = 1; round <= 10; ++round) {
        ChildOptions o;
        o.shots = "login/round_" + std::to_string(round);
        o.splash = round == 1;
        o.shotEveryStep = round == 1;
        o.timeoutSec = 90;
        const ChildRun run = RunChild("login", {}, o);
        ASSERT_TRUE(run.Passed()) << "start " << round << " of 10 (log-ins the server got so far: "
                                  << sim->RequestCount(ServerConnection::Main, 'l') << "): " << Report(run);
    }
    EXPECT_GE(sim->RequestCount(ServerConnection::Main, 's'), 10u) << "an account selection per start";
}

// ---- (c) a stock box from the menu, a typed symbol --------------------------------------------

TEST_F(GuiE2e, StockBoxFromTheMenuSubscribesTheTypedSymbol) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("stockbox_symbol", [this](const std::string& sync) -> std::string {
        const std::string key = SyncValue(sync, "symbol");
        if (!sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) { return IsSubscription(r, key); }, 10s))
            return "fail the server got no subscription of " + key;
        return "go";
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// ---- (d) a limit order away from the market rests, then is cancelled --------------------------

TEST_F(GuiE2e, LimitBuyRestsAndIsCancelledFromTheBox) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("limit_order_cancel", [this](const std::string& sync) -> std::string {
        if (sync.rfind("order_open", 0) == 0) {
            const double typed = std::atof(SyncValue(sync, "price").c_str());
            for (const SimOrderState& o : sim->Orders()) {
                if (o.request.symbol != "USMSFT") continue;
                if (o.state != 'W') return "fail the server's order is in state " + std::string(1, o.state);
                if (std::fabs(o.request.price - typed) > 0.0001 || o.request.side != 'B')
                    return "fail the server got side " + std::string(1, o.request.side) + " at " +
                           std::to_string(o.request.price) + ", typed " + std::to_string(typed);
                return "go";
            }
            return "fail the server holds no order of USMSFT";
        }
        if (sync == "order_cancelled") {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < end) {
                for (const SimOrderState& o : sim->Orders())
                    if (o.request.symbol == "USMSFT" && o.state == 'L') return "go";
                std::this_thread::sleep_for(50ms);
            }
            return "fail the server's order was not cancelled";
        }
        return "fail unexpected sync " + sync;
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// ---- (e) a market buy fills and the box shows the position ------------------------------------

TEST_F(GuiE2e, MarketBuyFillsAndTheBoxShowsThePosition) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("market_buy", [this](const std::string&) -> std::string {
        for (const SimOrderState& o : sim->Orders())
            if (o.request.symbol == "USMSFT" && o.request.side == 'B')
                return o.state == 'E' ? "go" : "fail the server's order is in state " + std::string(1, o.state);
        return "fail the server holds no buy of USMSFT";
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// ---- (f) a hotkey bound in KeyBoard.txt sends its template's order -----------------------------

TEST_F(GuiE2e, HotkeyFromTheKeyFilesSendsItsOrder) {
    StartSim(BaseConfig());
    WriteIni("[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=0\n");
    {
        CAcceleratorManager keys;
        for (const HotkeyCommand& c : g_HotkeyCommands) keys.RegisterCommand(c.id, c.name);
        keys.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(pf::FVIRTKEY | pf::FCONTROL, 'B', false));
        keys.SetKeyboardFilePath(dir + "/KeyBoard.txt");
        ASSERT_TRUE(keys.Write());
        CAccelOrderList templates;
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetName("Buy 100 at the ask");
        t->SetKeyText("Ctrl+B");
        t->SetPriceBase('A');
        t->SetSharesMode('S');
        t->SetShares(100);
        t->SetRoute("ARCA");
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetPlus(1);
        t->SetDollarMode(1);
        t->SetDollarOffset(0.0);
        t->SetFrequency(1);
        templates.push_back(std::move(t));
        ASSERT_TRUE(SaveHotkeyOrderTemplates(dir + "/KeyBoardPara.txt", templates));
    }
    const ChildRun run = RunChild("hotkey", [this](const std::string&) -> std::string {
        SimRequest r;
        if (!sim->WaitForRequest(ServerConnection::Main,
                                 [](const SimRequest& q) { return q.Type() == 'S' && q.frame.find("USMSFT") != std::string::npos; },
                                 10s, 0, &r))
            return "fail no order of USMSFT reached the server after Ctrl+B";
        for (const SimOrderState& o : sim->Orders())
            if (o.request.symbol == "USMSFT")
                return o.request.quantity == 100 && o.request.side == 'B' ? "go" : "fail the order is not a buy of 100";
        return "fail the server holds no order of USMSFT";
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// ---- (g) a message box answered by the keyboard ------------------------------------------------

TEST_F(GuiE2e, InputErrorBoxIsAnsweredWithEnter) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("keyboard_answer");
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(sim->Orders().empty()) << "an order went out despite the input error";
}

// ---- (h) a saved layout brings the box back after all windows were closed ---------------------

TEST_F(GuiE2e, SavedLayoutOpensTheClosedStockBoxAgain) {
    StartSim(BaseConfig());
    WriteIni();
    uint64_t closedAt = 0;
    const ChildRun run = RunChild("layout", [&](const std::string& sync) -> std::string {
        const std::string key = SyncValue(sync, "symbol");
        if (sync.rfind("subscribed", 0) == 0) {
            if (!sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) { return IsSubscription(r, key); }, 10s))
                return "fail the server got no subscription of " + key;
            return "go";
        }
        if (sync.rfind("unsubscribed", 0) == 0) {
            SimRequest r;
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [&](const SimRequest& q) { return q.Type() == 'D' && q.frame.find("," + key) != std::string::npos; },
                                     10s, 0, &r))
                return "fail the closed box left its subscription of " + key;
            closedAt = r.seq;
            return "go";
        }
        if (sync.rfind("resubscribed", 0) == 0) {
            if (!sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) { return IsSubscription(r, key); }, 10s,
                                     closedAt))
                return "fail the reopened box did not subscribe " + key + " again";
            return "go";
        }
        return "fail unexpected sync " + sync;
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/Trading/layout.ini", ec)) << "the layout's own file";
}

// ---- (i) quit from the menu -------------------------------------------------------------------

TEST_F(GuiE2e, QuitFromTheFileMenuAnsweredByClicksEndsWithZero) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("quit");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// ---- (j) the main connection drops while a box is open ----------------------------------------

TEST_F(GuiE2e, ReconnectResubscribesWhileTheNoticeIsOpen) {
    StartSim(BaseConfig());
    WriteIni();
    uint64_t droppedAt = 0;
    const ChildRun run = RunChild("reconnect", [&](const std::string& sync) -> std::string {
        if (sync == "drop") {
            droppedAt = LastSeq(*sim);
            sim->DropConnections(ServerConnection::Main);
            return "go";
        }
        if (sync == "resubscribed") {
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 'l'; }, 60s, droppedAt))
                return "fail no new log-in reached the server after the drop";
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return IsSubscription(r, "USMSFT"); }, 20s,
                                     droppedAt)) {
                std::string seen;
                for (const SimRequest& r : sim->Requests())
                    if (r.seq > droppedAt && r.server == ServerConnection::Main && r.Type() != '@')
                        seen += (r.Type() == 'A' || r.Type() == 'a' ? r.frame.substr(1, r.frame.size() - 2) : std::string(1, r.Type())) + " ";
                return "fail the box's symbol was not subscribed again after the drop (main requests since: " + seen + ")";
            }
            return "go";
        }
        return "fail unexpected sync " + sync;
    });
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
