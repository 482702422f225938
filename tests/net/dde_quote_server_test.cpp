// The quote-exchange server end to end: kvdde runs as a separate process against a server on a
// private socket; quotes come in through the calls the dispatcher makes.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "net/DdeQuoteItems.h"
#include "net/DdeQuoteServer.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "tests/net/KvddeClient.h"


namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kvdde_test::Cli;
using kvdde_test::KvddePath;

namespace {

// ---- the item parsers ---------------------------------------------------------------------------

TEST(DdeQuoteItems, RequestItems) {
    struct Case {
        const char* item;
        bool ok;
        const char* symbol;
        char kind;
    };
    // Rows that must fail carry an empty symbol and kind 0 as filler, since the loop skips those
    // columns when nothing was parsed. The good rows fix two folding rules: the keyword matches in
    // either case, and an _I symbol comes back with kind 'S', the same as _S.
    const Case cases[] = {
        {"A1?req?XYZ_S", true, "XYZ", 'S'},
        {"A1?REQ?SPX_I", true, "SPX", 'S'},
        {"q?req?.IBMAX_O", true, ".IBMAX", 'O'},
        {"q?req?ESZ6_F", true, "ESZ6", 'F'},
        {"A1?req?XYZ_Q", false, "", 0},        // unknown kind
        {"A1?req?_S", false, "", 0},           // no symbol
        {"A1?req?XYZ", false, "", 0},          // no kind
        {"a?req", false, "", 0},               // too short, no symbol part
        {"A1?req?X,Y_S", false, "", 0},        // would split the subscription frame
        {"A1?req?ABCDEFGHIJKLMNOPQRSTU_S", false, "", 0},  // longer than a symbol
        {"?req?XYZ_S", false, "", 0},          // no alias
        {"A1?bid?XYZ_S", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto r = ParseDdeRequestItem(c.item);
        ASSERT_EQ(r.has_value(), c.ok) << c.item;
        if (!r) continue;
        EXPECT_EQ(r->symbol, c.symbol) << c.item;
        EXPECT_EQ(r->kind, c.kind) << c.item;
    }
    EXPECT_EQ(ParseDdeRequestItem("A1?req?XYZ_S")->requestText, "req?XYZ_S");
    EXPECT_EQ(DecodeDdeItemText("BRKusdollarB_colon_xsingleSpacey"), "BRK$B:x y");
}

TEST(DdeQuoteItems, RefreshAndChartItems) {
    // A rate below the floor is raised, not refused, so 50 gives 100 while 250 passes unchanged.
    // Zero and text that is no number give no value.
    EXPECT_EQ(ParseDdeRefreshItem("r?millisec?50"), 100u);
    EXPECT_EQ(ParseDdeRefreshItem("r?MilliSec?250"), 250u);
    EXPECT_EQ(ParseDdeRefreshItem("r?millisec?0"), std::nullopt);
    EXPECT_EQ(ParseDdeRefreshItem("r?millisec?abc"), std::nullopt);
    EXPECT_EQ(ParseDdeRefreshItem("r?seconds?5"), std::nullopt);

    struct Case {
        const char* item;
        bool ok;
        int kind, period;
    };
    // Stocks and indexes share kind 1, futures give 15 and options 3. Daily is period 61 and 30
    // minutes is 30, but 1 minute is 5, so the period cannot be read as a number of minutes. The
    // last rows keep the file name a bare name: no separator, drive or parent folder.
    const Case cases[] = {
        {"c?XYZ_S_Daily?xyz.csv", true, 1, 61},
        {"c?XYZ_I_30singleSpaceminutes?xyz.csv", true, 1, 30},
        {"c?ESZ6_F_1singleSpaceMINUTE?es.csv", true, 15, 5},
        {"c?.IBMAX_O_daily?o.csv", true, 3, 61},
        {"c?XYZ_S_Weekly?xyz.csv", false, 0, 0},
        {"c?XYZ_X_Daily?xyz.csv", false, 0, 0},
        {"c?XYZ_S_Daily", false, 0, 0},
        {"c?XYZ_S_Daily?../xyz.csv", false, 0, 0},
        {"c?XYZ_S_Daily?/tmp/xyz.csv", false, 0, 0},
        {"c?XYZ_S_Daily?sub/xyz.csv", false, 0, 0},
        {"c?XYZ_S_Daily?C_colon_\\xyz.csv", false, 0, 0},
        {"c?XYZ_S_Daily?..", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The chart parser takes text that is already decoded, so decoding comes first:
        // 30singleSpaceminutes must become 30 minutes, and the C_colon_ row must turn into a drive
        // prefix before the name is judged.
        const auto r = ParseDdeChartItem(DecodeDdeItemText(c.item));
        ASSERT_EQ(r.has_value(), c.ok) << c.item;
        if (!r) continue;
        EXPECT_EQ(r->kindCode, c.kind) << c.item;
        EXPECT_EQ(r->period, c.period) << c.item;
    }
    EXPECT_EQ(ParseDdeChartItem("c?BRK$B_S_Daily?brk.csv")->symbol, "BRK$B");
    EXPECT_EQ(FormatDdePrice(12.5), "12.5000");
    EXPECT_EQ(FormatDdePrice(0.25), "0.2500000");
}

// ---- the outside client -------------------------------------------------------------------------


// Every request queued for the main and option servers since the last call.
std::vector<std::string> DrainRequests() {
    // The main queue is emptied before the option queue, so the result is grouped by server and
    // not by the time of queueing; expected lists must be written in that order. A queue's lock is
    // held from its first Peek to its last Pop, so the slot copied is the slot removed.
    std::vector<std::string> out;
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue}) {
        q->Lock().Lock();
        CSendSlot slot;
        while (q->Peek(slot)) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            q->Pop();
        }
        q->Lock().Unlock();
    }
    return out;
}

std::string Frame(std::string body) { return "\x01" + body + "\x03"; }

class FakeChartSource : public IDdeChartSource {
public:
    void LoadForDde(const std::string& symbol, int kindCode, int period) override {
        std::lock_guard lock(m);
        asked.push_back(symbol + "/" + std::to_string(kindCode) + "/" + std::to_string(period));
    }
    std::mutex m;
    std::vector<std::string> asked;
};

class DdeQuoteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // KvddePath falls back to the bare name kvdde when its search up the build tree finds
        // nothing, so this check turns a missing client into one clear message instead of a
        // timeout in a later wait.
        ASSERT_TRUE(fs::exists(KvddePath())) << "kvdde not built: " << KvddePath();
        char tmpl[] = "/tmp/kv-ddeq-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        CDdeQuoteServerOptions o;
        o.socketPath = (dir_ / "dde.sock").string();
        // Neither data nor data/export is made here. The server creates the folder when it writes
        // a chart file, and ChartOutcomesReachTheClient depends on data being absent so that it
        // can put a plain file in its place.
        o.exportFolder = (dir_ / "data/export").string();
        o.clock = [] { return std::string("09:30:00"); };
        // The send queues are globals shared by the whole process, so frames left by an earlier
        // test would otherwise turn up in this test's first comparison.
        DrainRequests();
        ASSERT_EQ(server_.Start("alice", o), 0);
        server_.SetChartSource(&charts_);
    }
    // The server stops before the members are destroyed: charts_ is declared after server_ and so
    // goes first, while the server was given its address. gtest also calls this when SetUp failed
    // part way, hence the test for an empty dir_.
    void TearDown() override {
        server_.Stop();
        DrainRequests();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // `which` names the connection the frame came from, 1 for main and 2 for option. frame[1] is
    // the type byte right after SOH, so the frame needs at least two bytes.
    void Feed(const std::string& frame, int which = 1) {
        short len = static_cast<short>(frame.size());
        server_.OnServerMessage(frame.c_str(), &len, which, frame[1]);
    }
    // Passed to WaitFor as its idle call, which runs about every 5 ms until the line arrives.
    // Waits for advised updates need it, because PostAdvises is what pushes them.
    std::function<void()> Tick() {
        return [this] { server_.PostAdvises(); };
    }
    std::string Socket() const { return server_.SocketPath(); }

    fs::path dir_;
    CDdeQuoteServer server_;
    FakeChartSource charts_;
};

TEST_F(DdeQuoteServerTest, TwoAliasesShareOneSubscriptionAndFollowTheFrames) {
    Cli cli(Socket(), "quote");
    cli.Send("advise A1?req?XYZ_S");
    ASSERT_TRUE(cli.WaitFor("OK advise A1?req?XYZ_S"));
    cli.Send("advise B2?req?XYZ_S");
    ASSERT_TRUE(cli.WaitFor("OK advise B2?req?XYZ_S"));
    // The second alias adds no frame, since the symbol is already subscribed for the first.
    // Reading the queue also empties it, so the checks after the unadvises see just what those
    // caused.
    EXPECT_EQ(DrainRequests(), std::vector<std::string>{Frame("A,1,0,XYZ")});
    EXPECT_TRUE(server_.IsDdeSymbol("XYZ"));
    EXPECT_EQ(cli.Request("A1?req?XYZ_S"), "0");  // no data yet
    cli.Send("advise A1?bid");
    cli.Send("advise B2?bid");
    ASSERT_TRUE(cli.WaitFor("OK advise B2?bid"));

    CLevel1Msg l1;
    l1.symbol = "XYZ";
    l1.exchange = "Q";
    l1.open = 12, l1.high = 13, l1.low = 11.5, l1.previousClose = 11.9, l1.last = 12.4;
    l1.bid = 12.5, l1.ask = 12.6, l1.bidSize = 300, l1.askSize = 400, l1.volume = 4800;
    l1.vwap = 12.25;
    l1.complete = true;
    Feed(*ComposeLevel1(l1));
    // Both aliases hear the same record.
    ASSERT_TRUE(cli.WaitFor("A1?bid\t12.5000", Tick()));
    ASSERT_TRUE(cli.WaitFor("B2?bid\t12.5000", Tick()));
    server_.ApplyPendingQuotes();
    EXPECT_TRUE(cli.RequestIs("A1?req?XYZ_S", "1"));
    EXPECT_EQ(cli.Request("B2?VWAP"), "12.2500");
    EXPECT_EQ(cli.Request("A1?LastTradeTime"), "**:**:**");

    // A bid lower than before ticks down; a frame of another symbol changes nothing.
    CBidAskMsg ba;
    ba.symbol = "XYZ", ba.bid = 12.45, ba.bidSize = 100, ba.ask = 12.55, ba.askSize = 200;
    Feed(*ComposeBidAsk(ba));
    ba.symbol = "ABC", ba.bid = 99;
    Feed(*ComposeBidAsk(ba));
    ASSERT_TRUE(cli.WaitFor("A1?bid\t12.4500", Tick()));
    EXPECT_EQ(cli.Request("A1?UpDownTick"), "D");
    EXPECT_EQ(cli.Request("A1?askSize"), "200");

    // Sub-kind '2' adds its size; the other carries the day's volume.
    CTradeMsg t;
    t.symbol = "XYZ", t.subKind = '2', t.price = 12.5, t.size = 100, t.time = {9, 31, 5};
    Feed(*ComposeTrade(t));
    server_.ApplyPendingQuotes();
    // 4800 from the Level 1 record plus 100 from the trade gives 4900. The next trade has sub-kind
    // '1', so its 5000 replaces the total instead of making 9900.
    EXPECT_EQ(cli.Request("A1?volume"), "4900");
    EXPECT_EQ(cli.Request("A1?close"), "12.5000");
    EXPECT_EQ(cli.Request("A1?LastTradeTime"), "09:31:05");
    t.subKind = '1', t.size = 5000;
    Feed(*ComposeTrade(t));
    server_.ApplyPendingQuotes();
    EXPECT_EQ(cli.Request("A1?volume"), "5000");

    // The server answers '*' for the symbol: the request item reads -1, prices stay.
    CLevel1Msg bad;
    bad.symbol = "XYZ";
    bad.exchange = "*";
    Feed(*ComposeLevel1(bad));
    server_.ApplyPendingQuotes();
    EXPECT_TRUE(cli.RequestIs("B2?req?XYZ_S", "-1"));
    EXPECT_EQ(cli.Request("B2?bid"), "12.4500");

    // The first alias goes: still subscribed. The last goes: unsubscribed and forgotten.
    cli.Send("unadvise A1?req?XYZ_S");
    ASSERT_TRUE(cli.WaitFor("OK unadvise"));
    EXPECT_TRUE(DrainRequests().empty());
    cli.Send("unadvise B2?req?XYZ_S");
    ASSERT_TRUE(cli.WaitFor("OK unadvise"));
    EXPECT_EQ(DrainRequests(), std::vector<std::string>{Frame("D,1,0,XYZ")});
    EXPECT_FALSE(server_.IsDdeSymbol("XYZ"));
}

TEST_F(DdeQuoteServerTest, RequestItemsAreRefusedOrResubscribed) {
    Cli cli(Socket(), "quote");
    cli.Send("advise A1?req?XYZ_Q");
    EXPECT_TRUE(cli.WaitFor("ERR A1?req?XYZ_Q"));
    cli.Send("advise A1?nosuchfield");
    EXPECT_TRUE(cli.WaitFor("ERR A1?nosuchfield"));
    cli.Send("advise o1?req?.IBMAX_O");
    ASSERT_TRUE(cli.WaitFor("OK advise"));
    // An alias cannot be moved to a second symbol while it holds the first.
    cli.Send("advise o1?req?ABC_S");
    EXPECT_TRUE(cli.WaitFor("ERR o1?req?ABC_S"));
    cli.Send("advise s1?req?ABC_S");
    ASSERT_TRUE(cli.WaitFor("OK advise"));
    // The option item was advised first but is listed last, because DrainRequests reads the main
    // queue before the option queue. The second field is 1 for the stock and 3 for the option.
    EXPECT_EQ(DrainRequests(), (std::vector<std::string>{Frame("A,1,0,ABC"), Frame("A,3,0,.IBMAX")}));
    // Here 1 means the option server and 0 the main one, unlike the `which` of a fed frame, where
    // main is 1 and option is 2.
    server_.ResubscribeSymbols(1);
    EXPECT_EQ(DrainRequests(), std::vector<std::string>{Frame("A,3,0,.IBMAX")});
    server_.ResubscribeSymbols(0);
    EXPECT_EQ(DrainRequests(), std::vector<std::string>{Frame("A,1,0,ABC")});
    // Option quotes arrive from the option server only.
    CBidAskMsg ba;
    ba.symbol = ".IBMAX", ba.bid = 0.35, ba.ask = 0.4;
    Feed(*ComposeBidAsk(ba), 1);
    server_.ApplyPendingQuotes();
    EXPECT_EQ(cli.Request("o1?bid"), "0.0000000");
    Feed(*ComposeBidAsk(ba), 2);
    server_.ApplyPendingQuotes();
    EXPECT_EQ(cli.Request("o1?bid"), "0.3500000");
}

TEST_F(DdeQuoteServerTest, AdvisesFollowTheRefreshInterval) {
    Cli quotes(Socket(), "quote");
    quotes.Send("advise A1?req?XYZ_S");
    quotes.Send("advise A1?ask");
    ASSERT_TRUE(quotes.WaitFor("OK advise A1?ask"));
    Cli rate(Socket(), "refreshRate");
    rate.Send("advise r?millisec?abc");  // accepted, changes nothing
    ASSERT_TRUE(rate.WaitFor("OK advise"));
    EXPECT_EQ(server_.RefreshIntervalMs(), 1000u);
    rate.Send("advise r?millisec?50");
    ASSERT_TRUE(rate.WaitFor("OK advise"));
    EXPECT_EQ(server_.RefreshIntervalMs(), 100u);
    rate.Send("unadvise r?millisec?50");
    rate.Send("advise r?millisec?300");
    ASSERT_TRUE(rate.WaitFor("OK advise r?millisec?300"));
    EXPECT_EQ(server_.RefreshIntervalMs(), 300u);

    // The clock goes out each round; a changed quote at most once a round.
    std::vector<std::chrono::steady_clock::time_point> rounds;
    CBidAskMsg ba;
    ba.symbol = "XYZ";
    // The clock text is the same 09:30:00 in every round, so these lines show that the item is
    // pushed by time and not by change. Four lines give three gaps, and the limits of 250 and 950
    // ms leave room around the 300 ms interval.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rate.WaitFor("r?millisec?300\t09:30:00", Tick()));
        rounds.push_back(std::chrono::steady_clock::now());
    }
    for (size_t i = 1; i < rounds.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(rounds[i] - rounds[i - 1]);
        EXPECT_GE(gap.count(), 250) << i;
        EXPECT_LT(gap.count(), 950) << i;  // well below the 1000 ms it started with
    }
    int pushes = 0;
    const auto until = std::chrono::steady_clock::now() + 700ms;
    double ask = 20;
    // Each pass feeds a new ask, 20.01, 20.02 and so on, and waits about 20 ms for a push, so
    // quotes change far more often than the interval. In 700 ms a 300 ms interval has room for
    // three rounds; the limit of four allows one more for timing.
    while (std::chrono::steady_clock::now() < until) {
        ba.ask = ask += 0.01;
        Feed(*ComposeBidAsk(ba));
        if (quotes.WaitFor("A1?ask\t", Tick(), 20ms)) ++pushes;
    }
    EXPECT_GE(pushes, 1);
    EXPECT_LE(pushes, 4);
}

TEST_F(DdeQuoteServerTest, ChartItemsWriteIntoTheExportFolderOnly) {
    Cli cli(Socket(), "charts");
    cli.Send("advise c?XYZ_S_Daily?xyz.csv");
    ASSERT_TRUE(cli.WaitFor("OK advise"));
    cli.Send("advise m?XYZ_S_30singleSpaceminutes?xyz30.csv");
    ASSERT_TRUE(cli.WaitFor("OK advise"));
    for (const char* outside : {"c?XYZ_S_Daily?../escape.csv", "c?XYZ_S_Daily?/tmp/escape.csv",
                                "c?XYZ_S_Weekly?w.csv"}) {
        cli.Send(std::string("advise ") + outside);
        EXPECT_TRUE(cli.WaitFor(std::string("ERR ") + outside)) << outside;
    }
    {
        std::lock_guard lock(charts_.m);
        EXPECT_EQ(charts_.asked, (std::vector<std::string>{"XYZ/1/61", "XYZ/1/30"}));
    }

    CDdeChartHistory daily;
    daily.symbol = "XYZ";
    daily.period = 61;
    daily.bars = {{2026, 12, 10, 0, 0, 10, 11, 9.5, 10.5, 1000}, {2026, 12, 11, 0, 0, 10.5, 12, 10, 11.75, 2000}};
    server_.WriteChartHistory(daily);
    CDdeChartHistory half = daily;
    half.period = 30;
    half.bars = {{2026, 12, 11, 9, 30, 10.5, 10.6, 10.4, 10.55, 300}};
    server_.WriteChartHistory(half);
    ASSERT_TRUE(cli.WaitFor("c?XYZ_S_Daily?xyz.csv\t0", Tick()));

    auto read = [&](const char* name) {
        std::ifstream in(dir_ / "data/export" / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(read("xyz.csv"),
              "12/10/2026,10.000000,11.000000,9.500000,10.500000,1000\n"
              "12/11/2026,10.500000,12.000000,10.000000,11.750000,2000\n");
    // Intraday rows carry the time after the date, with no leading zero on the hour, while the
    // daily rows have the date alone. No outcome line was awaited for this file, so
    // WriteChartHistory has to finish it before returning.
    EXPECT_EQ(read("xyz30.csv"), "12/11/2026 9:30,10.500000,10.600000,10.400000,10.550000,300\n");
    // Files of the working folder are the user's only.
    EXPECT_EQ(fs::status(dir_ / "data/export" / "xyz.csv").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(dir_ / "escape.csv"));
    EXPECT_FALSE(fs::exists("/tmp/escape.csv"));
}

TEST_F(DdeQuoteServerTest, ChartOutcomesReachTheClient) {
    Cli cli(Socket(), "charts");
    cli.Send("advise c?XYZ_S_Daily?xyz.csv");
    cli.Send("advise u?QQQQ_S_Daily?u.csv");
    cli.Send("advise l?ABC_S_1singleSpaceminute?l.csv");
    ASSERT_TRUE(cli.WaitFor("OK advise l?"));
    // The export folder cannot be made: the file cannot be created.
    std::ofstream(dir_ / "data") << "a file where the folder belongs";
    CDdeChartHistory h;
    h.symbol = "XYZ";
    h.period = 61;
    server_.WriteChartHistory(h);
    h.symbol = "QQQQ";
    h.unknownSymbol = true;
    server_.WriteChartHistory(h);
    h.symbol = "ABC";
    // A 1 minute item is loaded with period 5, so a history of period 5 is what answers it. The
    // record is reused, so unknownSymbol has to be cleared or it would claim two outcomes at once.
    h.period = 5;
    h.unknownSymbol = false;
    h.loading = true;
    server_.WriteChartHistory(h);
    // One round pushes all three, in no promised order.
    std::set<std::string> want = {"c?XYZ_S_Daily?xyz.csv\t-4", "u?QQQQ_S_Daily?u.csv\t-2",
                                  "l?ABC_S_1singleSpaceminute?l.csv\t-1"};
    while (!want.empty()) {
        // An empty prefix accepts whatever line comes next, and erasing a line that is not in the
        // set does nothing. If an outcome is missing and no more lines come, WaitFor's 5 second
        // timeout ends the test.
        const auto line = cli.WaitFor("", Tick());
        ASSERT_TRUE(line) << "missing " << *want.begin();
        want.erase(*line);
    }
}

TEST_F(DdeQuoteServerTest, OtherTopicsAndServicesAreRefused) {
    Cli acct(Socket(), "acct");
    // The two refusals differ: the acct topic connects and then answers ERR to the item, while the
    // news topic fails at connecting, so the client reports it without a command being sent.
    acct.Send("advise anything");
    EXPECT_TRUE(acct.WaitFor("ERR anything"));
    Cli none(Socket(), "news");
    EXPECT_TRUE(none.WaitFor("kvdde: connect"));
}

}  // namespace
