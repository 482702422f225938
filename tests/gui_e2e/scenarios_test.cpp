// The real program driven as a person drives it, under a private X display, against the
// simulated servers: each TEST one scenario (the child's script in ChildScenarios.cpp), the
// wire checked here through the simulator. Screenshots of every step: <build>/artifacts/gui.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "res/ResourceIds.h"
#include "tests/gui_e2e/Harness.h"
#include "tests/support/HotkeyFiles.h"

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

class GuiE2e : public GuiE2eTest {
protected:
    // The market view scenario with its argument (see MarketViewWindow in ChildScenarios.cpp).
    void RunMarketView(const std::string& arg);
};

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

// The driver's click waits until its control shows enabled on screen; a click on a disabled
// control is asked for as such.
TEST_F(GuiE2e, DriverClicksAControlOnceItShowsEnabled) {
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("driver_click");
    EXPECT_TRUE(run.Passed()) << Report(run);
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

// Under a window manager the log-in and account dialogs are mapped, raised and focused as
// without one, every start.
TEST_F(GuiE2e, LogInUnderAWindowManagerTwentyStartsInARow) {
    StartWindowManager();
    SimConfig c = BaseConfig();
    c.askAccountSelection = true;
    StartSim(c);
    WriteIni();
    for (int round = 1; round <= 20; ++round) {
        ChildOptions o;
        o.shots = "login_wm/round_" + std::to_string(round);
        o.splash = round <= 2;
        o.shotEveryStep = round == 1;
        o.timeoutSec = 90;
        const ChildRun run = RunChild("login", {}, o);
        ASSERT_TRUE(run.Passed()) << "start " << round << " of 20 under openbox: " << Report(run);
    }
    EXPECT_GE(sim->RequestCount(ServerConnection::Main, 's'), 20u) << "an account selection per start";
}

// Maximised by the window manager and resized by its corner, the frame lays out its bars, its
// window area and its status bar at the size it has on screen.
TEST_F(GuiE2e, FrameLaysOutWhenMaximisedAndResized) {
    StartWindowManager();
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("frame_resize");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The default layout's windows come inside the window area at no less than their useful size.
TEST_F(GuiE2e, DefaultLayoutPlacesItsWindowsInsideTheArea) {
    StartWindowManager();
    StartSim(BaseConfig());
    WriteIni();
    const ChildRun run = RunChild("default_layout");
    EXPECT_TRUE(run.Passed()) << Report(run);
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
        CAccelOrderList templates;
        auto t = test_support::AskLimitTemplate("Ctrl+B");
        t->SetName("Buy 100 at the ask");
        t->SetRoute("ARCA");
        t->SetPlus(1);
        t->SetDollarMode(1);
        t->SetDollarOffset(0.0);
        t->SetFrequency(1);
        templates.push_back(std::move(t));
        ASSERT_TRUE(test_support::WriteKeyFiles(
            dir, {{ID_HK_STOCK_BUY, CAccelsOb(pf::FVIRTKEY | pf::FCONTROL, 'B', false)}}, templates));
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

// The same under a window manager, which activates and focuses the windows on its own.
TEST_F(GuiE2e, InputErrorBoxIsAnsweredWithEnterUnderAWindowManager) {
    StartWindowManager();
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "keyboard_answer_wm";
    const ChildRun run = RunChild("keyboard_answer", {}, o);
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

// ---- (k) the book windows on MSFT, live ---------------------------------------------------------

// The subscription digit of each book kind's request.
char BookDigit(const std::string& kind) {
    return kind == "ARCA" ? '4' : kind == "INCA" ? '5' : kind == "ADAP" ? '6' : kind == "NYSE" ? '7' : '?';
}

// An INCA window's document for `symbolKey` with the default font and colours, as the window
// archives it: the symbol, the font member by member, seven level colours, link id, always on top.
std::string IncaDocument(const std::string& symbolKey) {
    std::string b;
    auto i32 = [&b](int32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    b += static_cast<char>(symbolKey.size());
    b += symbolKey;
    b += static_cast<char>(128);  // character set
    b += static_cast<char>(2);    // clip precision
    i32(0);                       // escapement
    std::string face = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // the default face, code page 932
    face.resize(32, '\0');
    b += face;
    i32(-12);                     // height
    b += '\0';                    // italic
    i32(0);                       // orientation
    b += static_cast<char>(3);    // output precision
    b += static_cast<char>(50);   // pitch and family
    b += static_cast<char>(1);    // quality
    b += '\0';                    // strike-out
    b += '\0';                    // underline
    i32(400);                     // weight
    i32(0);                       // width
    for (uint32_t c : {0xC0C081u, 0xDFE1BFu, 0xDFBFBFu, 0xD2FFA6u, 0xA6D2D2u, 0x9F9FFFu, 0xC0C0C0u}) i32(static_cast<int32_t>(c));
    i32(-1);                      // link id
    i32(0);                       // always on top
    return b;
}

struct BookRun {
    std::string kind;
    bool menu = false;  // the context menu's commands too
};

class BookWindows : public GuiE2e, public ::testing::WithParamInterface<BookRun> {};

// Opened as a person opens it (ARCA from "ブック", NYSE and ADAP from "トレードツール", INCA from its
// ".inc" document by "ファイル > 開く"), MSFT shown live on both sides; the screenshot of that step
// is the book's picture (scripts/screenshot_books.sh). ARCA's context menu is answered by keys
// and clicks. Closed by its close button, each leaves no subscription.
TEST_P(BookWindows, ShowMsftLiveFromWhereAPersonOpensThem) {
    const BookRun& b = GetParam();
    SimConfig c = BaseConfig();
    c.ratePerSecond = 20;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.arg = "kind=" + b.kind + (b.menu ? " menu=1" : "");
    if (b.kind == "INCA") {
        std::filesystem::create_directories(dir + "/data");
        std::ofstream(dir + "/data/INCA1.inc", std::ios::binary) << IncaDocument("USMSFT");
        o.arg += " document=" + dir + "/data/INCA1.inc";
    }
    o.shots = "book_" + b.kind;
    uint64_t closedAt = 0;
    const std::string request = std::string(",") + BookDigit(b.kind) + ",1,USMSFT";
    const ChildRun run = RunChild("book", [&](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) == 0) {
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [&](const SimRequest& r) { return r.Type() == 'A' && r.frame.find(request) != std::string::npos; }, 10s))
                return "fail the server got no A" + request;
            return "go";
        }
        if (sync.rfind("unsubscribed", 0) == 0) {
            SimRequest r;
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [&](const SimRequest& q) { return q.Type() == 'D' && q.frame.find(request) != std::string::npos; }, 10s,
                                     0, &r))
                return "fail the closed book left its subscription (no D" + request + ")";
            closedAt = r.seq;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    if (run.Passed()) {
        // Nothing subscribed the book again after its close, up to the program's end.
        for (const SimRequest& r : sim->Requests())
            EXPECT_FALSE(r.seq > closedAt && r.Type() == 'A' && r.frame.find(request) != std::string::npos) << r.frame;
    }
    if (b.kind == "ARCA") {
        EXPECT_TRUE(std::filesystem::exists(dir + "/data/ARCA1.arc")) << "the window's document";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BookWindows,
                         ::testing::Values(BookRun{"ARCA", true}, BookRun{"NYSE"}, BookRun{"ADAP"}, BookRun{"INCA"}),
                         [](const ::testing::TestParamInfo<BookRun>& i) { return i.param.kind; });


// ---- (l) the market view, opened and filled as a person does it ----------------------------------

// "トレードツール > マーケットビュー" opens it; symbols added by "シンボル追加" (by keys and by
// clicks) reach the servers that quote them; a header click sorts. The step "market_view_live"
// (a dozen rows) is the picture of scripts/screenshot_market_view.sh.
TEST_F(GuiE2e, MarketViewFromTheMenuAddsSymbolsSortsAndTicks) {
    RunMarketView("");
}

// A double click on the first empty row opens the grid's entry over the cell; symbols typed
// there become rows.
TEST_F(GuiE2e, MarketViewGridEntryTakesTypedSymbols) {
    RunMarketView("entry=1");
}

void GuiE2e::RunMarketView(const std::string& arg) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.arg = arg;
    o.shots = arg.empty() ? "market_view" : "market_view_entry";
    auto got = [&](ServerConnection server, const std::string& body) {
        return sim->WaitForRequest(server, [&](const SimRequest& r) { return r.frame.find("\x01" + body + "\x03") != std::string::npos; },
                                   10s);
    };
    const ChildRun run = RunChild("market_view", [&](const std::string& sync) -> std::string {
        std::vector<std::pair<ServerConnection, std::string>> wanted;
        if (sync.rfind("subscribed", 0) == 0) {
            wanted = {{ServerConnection::Main, "A,1,1,USMSFT"}, {ServerConnection::Main, "A,1,1,USIBM"}};
        } else if (sync.rfind("dozen", 0) == 0) {
            wanted = {{ServerConnection::Option, "A,5,1,USZBZ6"}, {ServerConnection::Option, "A,5,1,USZNH7"},
                      {ServerConnection::Option, "A,3,1,USMSQ"},  {ServerConnection::Main, "A,1,1,USPENY"},
                      {ServerConnection::Main, "A,1,1,USAAPL"}};
        } else {
            return "fail unexpected sync " + sync;
        }
        for (const auto& [server, body] : wanted)
            if (!got(server, body)) return "fail the server got no " + body;
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    if (!arg.empty()) return;
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/MarketView1.mar")) << "the window's document";
}

// ---- (m) a futures contract typed into its order box, bought at a limit and cancelled ---------

// "トレードツール > 注文ボックス > 先物", "\ESZ6" typed with Enter; a buy limit under the bid,
// its confirmation answered by a click, rests at the server; Cancel (confirmed by a click)
// cancels it there. The longer flows are FuturesBoxGuiE2e's.
TEST_F(GuiE2e, FuturesBoxTypedContractLimitBuyConfirmedByAClickIsCancelled) {
    SimConfig config = BaseConfig();
    AddFuturesRoutes(config);
    // The buy rests until cancelled: the simulator's walk would fill a limit a few ticks under
    // the bid within seconds on a slow run.
    config.orders.rules.push_back({"", 0, "", {SimOrderAction::Hold}});
    StartSim(std::move(config));
    WriteIni();
    ChildOptions o;
    o.arg = "trader:ESZ6";
    o.shots = "futures_box_trader";
    o.timeoutSec = 240;
    const ChildRun run = RunChild("futures_box_typed", [this](const std::string& sync) -> std::string {
        const bool open = sync.rfind("fbox_order_open", 0) == 0;
        if (!open && sync.rfind("fbox_order_cancelled", 0) != 0) return "fail unexpected sync " + sync;
        const double price = std::atof(SyncValue(sync, "price").c_str());
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            for (const SimOrderState& order : sim->Orders())
                if (order.request.symbol == SyncValue(sync, "symbol") && order.request.side == 'B' &&
                    order.request.kind == 'F' && order.request.route == "CME" &&
                    std::fabs(order.request.price - price) < 1e-6 && order.state == (open ? 'W' : 'L'))
                    return "go";
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no futures buy at " + SyncValue(sync, "price") + (open ? " working" : " cancelled");
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
