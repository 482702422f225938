// Posting orders: the bytes queued for the main server, the "TradeLog.txt" line and the activity
// row a trade-manager window receives; reference ids; ECN codes.
#include "trading/PostOrder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "platform/threads/CriticalSection.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "platform/ui/Resource.h"
#include "trading/OrderTicket.h"
#include "tests/support/SendQueueDrain.h"

namespace {

namespace fs = std::filesystem;

// A trade-manager window that records what reaches it.
class TradeManagerProbe : public CFormViewUpdateWnd {
public:
    // Keeps the registry's answer in a field because a constructor cannot return it; SetUp asserts
    // it, so a test never runs with a probe that was turned away.
    TradeManagerProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { registered = RegisterInKind(WindowKind::TradeManager); }
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        // Copies exactly the delivered number of bytes, so a wrong length shows up in the
        // comparison just as a wrong character would, and nothing depends on the caller's buffer
        // afterwards.
        received.emplace_back(message, static_cast<size_t>(*length));
        // Runs parallel to received: entry i holds the source that came with message i.
        sources.push_back(source);
    }
    bool registered = false;
    std::vector<std::string> received;
    std::vector<int> sources;
};

// Replaces one answer of the default service, so that a test can choose the session flag for each
// case through a plain field.
class SessionFlagService : public CDefaultTradeEngineService {
public:
    int SessionFlag() override { return flag; }
    int flag = 0;
};

using test_support::DrainMainQueue;

// Returns the whole file byte for byte. A file that cannot be opened also gives an empty string,
// so an empty result alone does not prove that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The baseline ticket: a plain limit buy that the gate lets through. Its id and send time are
// fixed, so the expected frames, log lines and rows can be written as constants. Changing a value
// here changes the expected text of nearly every case in the table below.
COrderTicket StockBuy() {
    COrderTicket t;
    t.SetOrderKind('S');
    // Separate from the order kind above, though both are 'S' here. The status picks between a new
    // order and a cancel ('A') and leads the activity row, while the kind leads the frame of a
    // plain new order.
    t.SetStatus('S');
    t.SetSymbol("USMSFT");
    // Shows the different precisions: 12.5 goes out as 12.5000 in a stock frame but as 12.5000000
    // in the log and the row.
    t.SetPrice(12.5);
    t.SetQuantity(100);
    // Held apart from the quantity, so a case that changes the order's size sets both, as the
    // 1000-share reserve order does.
    t.SetUnfilledQty(100);
    t.SetSide('B');
    t.SetTIFType('D');
    t.SetTradeType('C');
    t.SetTradeCondition("LMT");
    t.SetRoute("ARCA");
    t.SetUserName("trader1");
    t.SetOrderId("17");
    t.SetSendTime("01-02-2026 09:30:00");
    // Appears only in the log line, after "Decision Rules:"; neither the frame nor the row carries
    // it.
    t.SetOrigin("Manually");
    return t;
}

// Starts from the stock ticket and replaces what differs, so the account, id, time and user fields
// of both bases stay the same. The option frame prints its price with seven decimals where the
// stock frame has four.
COrderTicket OptionBuy() {
    COrderTicket t = StockBuy();
    t.SetOrderKind('O');
    t.SetSymbol(".MSFTA");
    t.SetUnderlying("USMSFT");
    t.SetPrice(1.25);
    t.SetQuantity(3);
    t.SetUnfilledQty(3);
    t.SetRoute("CBOE");
    t.SetOpenCloseCode("OP");
    // Goes into the frame just ahead of the order id, in the place where a stock order without a
    // value has a blank.
    t.SetOptionRight('1');
    t.SetContractText("MSFT JAN 30 C");
    t.SetStrike(30);
    t.SetSecondPrice(0.5);
    return t;
}

class PostOrderTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first SetUp. The probe is built from a form id and the tests compare
    // against texts loaded by id, so the resources are registered before either is used.
    static void SetUpTestSuite() { res::RegisterAll(); }

    void SetUp() override {
        // The registry is global, so it is emptied and given its limit of one before the probe is
        // built; the probe registers itself in its constructor.
        GetWindowRegistry(WindowKind::TradeManager).Reset();
        GetWindowRegistry(WindowKind::TradeManager).SetLimit(1);
        probe = std::make_unique<TradeManagerProbe>();
        ASSERT_TRUE(probe->registered);
        // The queue is global too. Emptying it here means that the frames a test drains are its
        // own.
        DrainMainQueue();
        // This value turns up as the fourth field of every new-order frame; the ticket itself does
        // not set it.
        g_SelectedAccount.Set("ACC1");
        // Both flags must be 1, or the gate refuses the order before anything is queued; the gate
        // test below switches them off one at a time.
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        // Hands out the address of a fixture member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        SetTradeEngineService(&service);
        // The process id keeps test processes that run side by side from truncating each other's
        // log.
        dir = fs::temp_directory_path() / ("kv_post_order_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        OpenLog();
    }
    // Undoes SetUp in dependency order: the log is closed before its directory is removed, and the
    // service pointer is withdrawn while the service still exists. GoogleTest also runs this after
    // a fatal failure in SetUp.
    void TearDown() override {
        g_MainConnected.store(0);
        g_LoginDataDone.store(0);
        g_TradeLog.Close();
        SetTradeEngineService(nullptr);
        probe.reset();
        DrainMainQueue();
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        fs::remove_all(dir, ec);
    }
    // Truncating gives each call an empty file, which lets the table test compare the whole log
    // with a single line. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void OpenLog() { ASSERT_TRUE(g_TradeLog.Open((dir / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate)); }
    // Reads the file while g_TradeLog still has it open, so these comparisons need each line to
    // have reached the file by the time PostOrder returns. Buffering the log would break them.
    std::string Log() const { return ReadFile(dir / "TradeLog.txt"); }

    SessionFlagService service;
    std::unique_ptr<TradeManagerProbe> probe;
    fs::path dir;
};

using Edit = std::function<void(COrderTicket&)>;

// Each case posts one edited ticket and compares everything that results. The three texts
// deliberately differ: the short sale's route NYSE is SIAC in the frame but stays NYSE in the log
// and row, and the Xetra suffix "#ABC" becomes "|ABC" behind the symbol in the frame only. TIF 'G'
// is sent as the letter but shown as GTC.
TEST_F(PostOrderTest, EveryKindAndVariantQueuedLoggedAndAnnounced) {
    const struct {
        const char* name;
        // A function rather than a ticket, so every case edits a freshly built one and no change
        // leaks into the next case.
        COrderTicket (*base)();
        Edit edit;
        int sessionFlag;
        // Exact bytes from \x01 to \x03. A literal is split, as in "\x01" "B", when the next
        // character is a hex digit: a hex escape takes every hex digit that follows, so "\x01B"
        // would be the single byte 0x1B. 'S' and 'O' are not hex digits and need no split.
        const char* frame;
        // The label at the front tells a new order from a cancel. For the bullet sell the log
        // still says "Trade Type:S" although the frame carries 'M'.
        const char* log;
        // Starts with \x01\x04, the ticket's status and the same label as the log. A stock sell
        // with the bullet flag gets a row; a buy whose order kind itself is 'B' does not.
        const char* row;   // null: no activity row
    } cases[] = {
        {"stock limit", StockBuy, [](COrderTicket&) {}, 0,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03",
         "送信済み BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY LMT,100,0,100,USMSFT,12.5000000,,ARCA,,DAY,,17,,LMT,,0.0000000,USD\x03"},
        {"short sale on NYSE with the session flag", StockBuy,
         [](COrderTicket& t) { t.SetSide('S'), t.SetTradeType('S'), t.SetRoute("NYSE"), t.SetTIFType('G'),
                               t.SetMMID("GSCO"), t.SetOrigin("HotKey"); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,S,G,0,S,GSCO,LMT,SIAC,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03",
         "送信済み SELL SHORT LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:S,MMID:GSCO,Route:NYSE,Qualifier:,TIFType:GTC,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:HotKey\n",
         "\x01\x04S,送信済み,SELL SHORT LMT,100,0,100,USMSFT,12.5000000,GSCO,NYSE,,GTC,,17,,LMT,,0.0000000,USD\x03"},
        {"bullet sell", StockBuy,
         [](COrderTicket& t) { t.SetSide('S'), t.SetTradeType('S'), t.SetBullet(1), t.SetRoute("NITE"); }, 0,
         "\x01" "B,USMSFT,,ACC1,12.5000,100,S,D,0,M,,LMT,NITE,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03",
         "送信済み BULLET SELL LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:S,MMID:,Route:NITE,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BULLET SELL LMT,100,0,100,USMSFT,12.5000000,,NITE,,DAY,,17,,LMT,,0.0000000,USD\x03"},
        {"bullet buy: sent and logged, no row", StockBuy, [](COrderTicket& t) { t.SetOrderKind('B'); }, 0,
         "\x01" "B,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03",
         "送信済み BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         nullptr},
        {"INET subscriber-only IOC", StockBuy,
         [](COrderTicket& t) { t.SetRoute("INET"), t.SetDisplayFlag('S'), t.SetTIFType('I'); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,I,0,C,,LMT,INET,,0.0000,,trader1, ,17,@0.0000,,?10=S,?19=USD\x03",
         "送信済み BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:INET,Qualifier:,TIFType:IOC,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY LMT,100,0,100,USMSFT,12.5000000,,INET,,IOC,,17,,LMT,,0.0000000,USD\x03"},
        {"Xetra with suffix", StockBuy,
         [](COrderTicket& t) { t.SetSymbol("DEBMW"), t.SetRoute("XTRA"), t.SetSymbolSuffix("#ABC"),
                               t.SetDisplayType(5), t.SetCurrency("EUR"); }, 0,
         "\x01S,DEBMW|ABC,,ACC1,12.5000,100,B,D,0,C,,LMT,XTRA,,0.0000,,trader1, ,17,@0.0000,,?14=5,?19=EUR\x03",
         "送信済み BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:DEBMW,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:XTRA,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY LMT,100,0,100,DEBMW,12.5000000,,XTRA,,DAY,,17,,LMT,,0.0000000,EUR\x03"},
        {"ARCA reserve", StockBuy,
         [](COrderTicket& t) { t.SetTradeCondition("RSL"), t.SetQuantity(1000), t.SetUnfilledQty(1000),
                               t.SetDisplayType(100); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,1000,B,D,0,C,,RSL,ARCA,,0.0000,,trader1, ,17,@0.0000,,?14=100,?19=USD\x03",
         "送信済み BUY RESERVE LMT,Qty:1000,Fill:0,Unfill:1000,Symbol:USMSFT,Price:12.5000000,"
         "Trade Condition:RSL,Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:17, "
         "TIME:01-02-2026 09:30:00, Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY RESERVE LMT,1000,0,1000,USMSFT,12.5000000,,ARCA,,DAY,,17,,RSL,,0.0000000,USD\x03"},
        {"trailing sell", StockBuy,
         [](COrderTicket& t) { t.SetSide('S'), t.SetTradeCondition("TSS"), t.SetPrice(12.4), t.SetStopPrice(0.1),
                               t.SetOptionRight('P'), t.SetOpenCloseCode("ST"); }, 0,
         "\x01S,USMSFT,,ACC1,12.4000,100,S,D,0,C,,TSS,ARCA,,0.1000,ST,trader1,P,17,@0.0000,,?19=USD\x03",
         "送信済み SELL TRAIL,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.4000000,Trade Condition:TSS,"
         "Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,SELL TRAIL,100,0,100,USMSFT,12.4000000,,ARCA,,DAY,,17,,TSS,,0.1000000,USD\x03"},
        {"option", OptionBuy, [](COrderTicket&) {}, 1,
         "\x01O,.MSFTA,USMSFT,ACC1,1.2500000,3,B,D,0,C,,LMT,CBOE,,0.0000000,OP,trader1,1,17,"
         "MSFT JAN 30 C@30.0000,0.5000,?19=USD\x03",
         "送信済み BUY LMT,Qty:3,Fill:0,Unfill:3,Symbol:.MSFTA,Price:1.2500000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:CBOE,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY LMT,3,0,3,.MSFTA,1.2500000,,CBOE,,DAY,,17,,LMT,,0.0000000,USD\x03"},
        {"futures market order", StockBuy,
         [](COrderTicket& t) { t.SetOrderKind('F'), t.SetSymbol("\\ESZ6"), t.SetUnderlying("ES"),
                               t.SetTradeCondition("MKT"), t.SetPrice(0), t.SetRoute("CME"); }, 0,
         "\x01" "F,\\ESZ6,ES,ACC1,0.0000000,100,B,D,0,C,,MKT,CME,,0.0000000,,trader1, ,17,@0.0000,0.0000,?19=USD\x03",
         "送信済み BUY MKT,Qty:100,Fill:0,Unfill:100,Symbol:\\ESZ6,Price:0.0000000,Trade Condition:MKT,"
         "Trade Type:C,MMID:,Route:CME,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04S,送信済み,BUY MKT,100,0,100,\\ESZ6,0.0000000,,CME,,DAY,,17,,MKT,,0.0000000,USD\x03"},
        {"stock cancel", StockBuy,
         [](COrderTicket& t) { t.SetStatus('A'), t.SetLastFill(40), t.SetUnfilledQty(60); }, 0,
         "\x01" "C,17,,,,\x03",
         "キャンセル送信 BUY LMT,Qty:100,Fill:40,Unfill:60,Symbol:USMSFT,Price:12.5000000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:ARCA,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04" "A,キャンセル送信,BUY LMT,100,40,60,USMSFT,12.5000000,,ARCA,,DAY,,17,,LMT,,0.0000000,USD\x03"},
        {"option cancel", OptionBuy, [](COrderTicket& t) { t.SetStatus('A'); }, 0,
         "\x01" "C,17,MSFT JAN 30 C,30.0000,1,OP\x03",
         "キャンセル送信 BUY LMT,Qty:3,Fill:0,Unfill:3,Symbol:.MSFTA,Price:1.2500000,Trade Condition:LMT,"
         "Trade Type:C,MMID:,Route:CBOE,Qualifier:,TIFType:DAY,ID:17, TIME:01-02-2026 09:30:00, "
         "Decision Rules:Manually\n",
         "\x01\x04" "A,キャンセル送信,BUY LMT,3,0,3,.MSFTA,1.2500000,,CBOE,,DAY,,17,,LMT,,0.0000000,USD\x03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the log afresh, so the comparison below sees this case's line alone.
        OpenLog();
        probe->received.clear();
        probe->sources.clear();
        service.flag = c.sessionFlag;
        COrderTicket t = c.base();
        c.edit(t);
        const PostOutcome out = PostOrder(t);
        EXPECT_TRUE(out.Sent());
        // Comparing the whole list also proves that exactly one frame was queued, and draining it
        // leaves the queue empty for the next case.
        EXPECT_EQ(DrainMainQueue(), std::vector<std::string>{c.frame});
        // PostOrder also leaves the frame in the ticket, so the caller's object changes.
        EXPECT_STREQ(t.GetMessage(), c.frame);
        EXPECT_EQ(Log(), c.log);
        if (c.row) {
            EXPECT_EQ(probe->received, std::vector<std::string>{c.row});
            EXPECT_EQ(probe->sources, std::vector<int>{0});
        } else {
            EXPECT_TRUE(probe->received.empty());
        }
    }
}

// Covers two ways to be refused: a field that must not go into a frame, reported through refusal
// and field, and a rule of the gate, reported through gate.
TEST_F(PostOrderTest, RefusedTicketLeavesNoTrace) {
    COrderTicket t = StockBuy();
    // The comma separates fields in the frame, so this value would push every later field one
    // place along: the server would read "B" where the trade condition belongs.
    t.SetMMID("A,B");
    PostOutcome out = PostOrder(t);
    EXPECT_EQ(out.result, PostResult::Refused);
    EXPECT_EQ(out.refusal, OrderRefusal::UnsafeField);
    EXPECT_STREQ(out.field, "MMID");

    // A limit order at price 0 has acceptable fields and is stopped by the gate's price rule
    // instead.
    COrderTicket free = StockBuy();
    free.SetPrice(0);
    out = PostOrder(free);
    EXPECT_EQ(out.result, PostResult::Refused);
    EXPECT_EQ(out.gate, OrderGateReason::PriceNotAboveZero);
    EXPECT_EQ(NotSentText(out), pf::LoadString(IDS_PRICE_ZERO));

    // Checked after both attempts, so one set of checks covers both refusals.
    EXPECT_TRUE(DrainMainQueue().empty());
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(probe->received.empty());
}

TEST_F(PostOrderTest, FullQueueIsReportedAndNotLoggedAsSent) {
    // Asserts every single push, so the order below fails for lack of room and not because the
    // filling stopped early.
    for (int i = 0; i < CSendQueue::kCapacity; ++i) ASSERT_TRUE(SendFrameToServer("\x01x\x03", kTargetMain));
    COrderTicket t = StockBuy();
    const PostOutcome out = PostOrder(t);
    // Dropped is distinct from Refused: the ticket was acceptable, but the queue had no room for
    // its frame.
    EXPECT_EQ(out.result, PostResult::Dropped);
    EXPECT_EQ(out.gate, OrderGateReason::QueueFull);
    EXPECT_EQ(NotSentText(out), pf::LoadString(IDS_ORDER_QUEUE_FULL));
    // The log line and the row must follow a successful push; writing them first would record an
    // order that never left.
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(probe->received.empty());
}

// Every refusal of the gate, for a new order and for a cancel: nothing queued, nothing logged,
// the system's message; the price rule only for new priced orders.
TEST_F(PostOrderTest, TheGateRefusesWhatMayNotGoOutNow) {
    struct Case {
        const char* name;
        int connected, loginData, lock;
        double price;
        const char* condition;
        // Expected separately for the order and for a cancel of the same ticket, because a cancel
        // at price 0 still passes while the connection and lock rules hold for both.
        OrderGateReason order, cancel;
        // 0 means that no text is expected. A server that is down and log-in data still pending
        // give different reasons but the same message.
        uint32_t message;
    } cases[] = {
        {"main server down", 0, 1, 0, 12.5, "LMT", OrderGateReason::MainServerDown, OrderGateReason::MainServerDown,
         IDS_LOGIN_DATA_PENDING},
        {"log-in data pending", 1, 0, 0, 12.5, "LMT", OrderGateReason::LoginDataPending,
         OrderGateReason::LoginDataPending, IDS_LOGIN_DATA_PENDING},
        {"server lock", 1, 1, 1, 12.5, "LMT", OrderGateReason::ServerLocked, OrderGateReason::ServerLocked,
         IDS_SERVER_LOCKED},
        {"price 0", 1, 1, 0, 0.0, "LMT", OrderGateReason::PriceNotAboveZero, OrderGateReason::None, IDS_PRICE_ZERO},
        {"price below 0", 1, 1, 0, -1.0, "STP", OrderGateReason::PriceNotAboveZero, OrderGateReason::None,
         IDS_PRICE_ZERO},
        {"market at 0", 1, 1, 0, 0.0, "MKT", OrderGateReason::None, OrderGateReason::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MainConnected.store(c.connected);
        g_LoginDataDone.store(c.loginData);
        g_ServerLock.store(c.lock);
        COrderTicket t = StockBuy();
        t.SetPrice(c.price);
        t.SetTradeCondition(c.condition);
        // Copied after the price and condition are set, so the two tickets differ in status alone.
        COrderTicket cancel = t;
        cancel.SetStatus('A');
        // Asks the gate directly first; the post below must then report the same reason. The
        // cancel is only checked, not posted.
        EXPECT_EQ(CheckOrderGate(t), c.order);
        EXPECT_EQ(CheckOrderGate(cancel), c.cancel);
        const PostOutcome out = PostOrder(t);
        EXPECT_EQ(out.gate, c.order);
        EXPECT_EQ(out.Sent(), c.order == OrderGateReason::None);
        if (c.message != 0) EXPECT_EQ(NotSentText(out), pf::LoadString(c.message));
        const std::vector<std::string> queued = DrainMainQueue();
        // Only the market order gets through: price 0 is refused for LMT, and -1 for STP, but MKT
        // carries no price to check.
        EXPECT_EQ(queued.size(), c.order == OrderGateReason::None ? 1u : 0u);
    }
    // SetUp does not touch the lock, so leaving it set would have later tests refused.
    g_ServerLock.store(0);
}

// An order remembers the connection it was let out on; once that connection is lost it is
// taken out unsent, while other requests stay.
TEST_F(PostOrderTest, QueuedOrdersAreTakenOutWhenTheirConnectionIsLost) {
    // An ordinary request queued ahead of the orders, to show that the clean-up picks out orders
    // and does not simply empty the queue.
    ASSERT_TRUE(SendFrameToServer("\x01" "A,1,1,USMSFT\x03", kTargetMain));
    COrderTicket t = StockBuy();
    ASSERT_TRUE(PostOrder(t).Sent());
    COrderTicket cancel = StockBuy();
    cancel.SetOrderId("900");
    cancel.SetStatus('A');
    ASSERT_TRUE(PostOrder(cancel).Sent());
    std::vector<COrderTag> taken;
    {
        // Both calls run under the queue's lock, and the block releases it before the queue is
        // drained at the end.
        pf::CsGuard guard(g_MainSendQueue.Lock());
        // Same connection: nothing is stale yet.
        EXPECT_TRUE(g_MainSendQueue.TakeOrdersBefore(ConnectEpoch(ServerConnection::Main)).empty());
        // Stands for a reconnect without making one. Both orders carry the current epoch E;
        // "before E" matches neither, while "before E + 1" matches both.
        taken = g_MainSendQueue.TakeOrdersBefore(ConnectEpoch(ServerConnection::Main) + 1);
    }
    ASSERT_EQ(taken.size(), 2u);
    // Tags come back in posting order, with 'N' for a new order and 'A' for a cancel, and carry
    // the id needed to tell which order was not sent.
    EXPECT_EQ(taken[0].kind, 'N');
    EXPECT_STREQ(taken[0].orderId, t.GetOrderId());
    EXPECT_EQ(taken[1].kind, 'A');
    EXPECT_STREQ(taken[1].orderId, "900");
    EXPECT_EQ(DrainMainQueue(), std::vector<std::string>{"\x01" "A,1,1,USMSFT\x03"});
}

// The counter holds the last id handed out, not the next one. Set to one below the maximum it
// yields 99999999, and the draw after that gives 1; 0 is not handed out.
TEST(OrderRefIds, RunFromOneAndWrapAfterTheLast) {
    SetOrderRefIdCounter(kMaxOrderRefId);   // as at start: the first order of a run gets 1
    EXPECT_EQ(NextOrderRefId(), 1u);
    EXPECT_EQ(NextOrderRefId(), 2u);
    SetOrderRefIdCounter(kMaxOrderRefId - 1);
    EXPECT_EQ(NextOrderRefId(), 99999999u);
    EXPECT_EQ(NextOrderRefId(), 1u);
}

// Four threads draw 4000 ids in total: 500 up to the maximum, then 1 to 3500. The two ranges do
// not overlap, so any repeat comes from a race.
TEST(OrderRefIds, ThreadsNeverShareAnId) {
    SetOrderRefIdCounter(kMaxOrderRefId - 500);   // the wrap happens while they draw
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::vector<unsigned>> got(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&got, i] {
            // Each thread appends to its own vector, and the outer vector is sized before the
            // threads start, so collecting needs no lock.
            for (int n = 0; n < kEach; ++n) got[i].push_back(NextOrderRefId());
        });
    // The results may be read only after every thread has finished.
    for (auto& th : threads) th.join();
    std::set<unsigned> all;
    for (const auto& g : got)
        for (unsigned id : g) {
            EXPECT_GE(id, 1u);
            EXPECT_LE(id, kMaxOrderRefId);
            all.insert(id);
        }
    // A set drops duplicates, so a single shared id would make it smaller than 4000.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

// Pins the uneven matching: "INETX" counts although it is longer than "INET", the shorter "INE"
// does not, and case matters, since "inbk" is accepted but "inet" is not. An empty code is simply
// no ECN.
TEST(OrderCodes, EcnCodes) {
    const struct {
        const char* code;
        bool ecn;
    } cases[] = {
        {"ARCA", true}, {"INET", true}, {"INETX", true}, {"inbk", true}, {"ADFN", true}, {"TRAC", true},
        {"NYSE", false}, {"inet", false}, {"INE", false}, {"", false}, {"ISBK", false}, {"SIAC", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsEcnCode(c.code), c.ecn) << c.code;
}

TEST(OrderCodes, TifTextsAndOrderTime) {
    EXPECT_STREQ(TifText('D'), "DAY");
    EXPECT_STREQ(TifText('M'), "MIN");
    EXPECT_STREQ(TifText('G'), "GTC");
    EXPECT_STREQ(TifText('I'), "IOC");
    EXPECT_STREQ(TifText('S'), "SEC");
    // An unknown letter gives an empty string rather than null, so the text can be put into a line
    // unchecked.
    EXPECT_STREQ(TifText(' '), "");
    pf::LocalDateTime t;
    // Single-digit values show the zero padding, and month 1 with day 2 shows that the month comes
    // first.
    t.year = 2026, t.month = 1, t.day = 2, t.hour = 9, t.minute = 5, t.second = 7;
    EXPECT_EQ(FormatOrderTime(t), "01-02-2026 09:05:07");
}

}  // namespace
