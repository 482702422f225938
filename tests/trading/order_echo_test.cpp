// Echoes of sent orders and cancels: the working orders they change, the activity row a
// trade-manager window receives and the "TradeLog.txt" lines.
#include "trading/OrderEchoes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Stands in for a trade-manager window. It registers itself under that kind while being
// constructed, so the registry must already have room for it, and it keeps what it is sent so that
// tests can compare whole rows.
class TradeManagerProbe : public CFormViewUpdateWnd {
public:
    TradeManagerProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { registered = RegisterInKind(WindowKind::TradeManager); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        // The text is copied by its given length, so the stored row outlives the call and needs no
        // terminating null.
        received.emplace_back(message, static_cast<size_t>(*length));
    }
    bool registered = false;
    std::vector<std::string> received;
};

// The window registry, the selected account and the trade log are globals, so SetUp puts them in a
// known state for every test. The order list belongs to the fixture and starts empty.
class OrderEchoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    void SetUp() override {
        GetWindowRegistry(WindowKind::TradeManager).Reset();
        // The limit has to be set before the probe is built, because the probe registers in its
        // constructor.
        GetWindowRegistry(WindowKind::TradeManager).SetLimit(1);
        probe = std::make_unique<TradeManagerProbe>();
        ASSERT_TRUE(probe->registered);
        g_SelectedAccount.Set("ACC1");
        // The process id keeps test processes that run side by side out of each other's log.
        dir = fs::temp_directory_path() / ("kv_order_echo_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Truncating gives each test an empty log, so it can compare the whole content.
        ASSERT_TRUE(g_TradeLog.Open((dir / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
    }
    void TearDown() override {
        // The log is closed before its directory is removed. The error_code form of remove_all
        // reports a failed cleanup without throwing.
        g_TradeLog.Close();
        probe.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Reads the file while g_TradeLog still has it open, so the tests count on a line being in the
    // file once the echo call returns.
    std::string Log() const {
        std::ifstream in(dir / "TradeLog.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Sent and Cancel work on the same list, so a cancel can find the order an earlier echo added.
    // Passing 0 for listed keeps the order but sends no row to the window.
    EchoResult Sent(const std::string& frame, int listed = 1) {
        return OnSentEcho(frame.data(), frame.size(), listed, orders);
    }
    EchoResult Cancel(const std::string& frame) { return OnCancelEcho(frame.data(), frame.size(), orders); }

    COrderList orders;
    std::unique_ptr<TradeManagerProbe> probe;
    fs::path dir;
};

// Plain fields go by position and the numbered ?NN= fields follow them. The order id is the plain
// 17 after the blank option right, not the tag ?17=, which carries the OCO text. The "|X" behind
// the symbol must not end up in the ticket's symbol.
const std::string kInetEcho =
    "\x01S,USMSFT|X,,ACC1,12.5000,100,B,D,0,C,GSCO,LMT,INET,AON,0.0000,,trader1, ,17,@0.0000,,"
    "?10=D,?14=5,?15=T,?16=13.0000,?17=LMT,?18=13.1000,?19=EUR\x03"s;

TEST_F(OrderEchoTest, ListedEchoBecomesAWorkingOrderAndIsAnnounced) {
    ASSERT_EQ(Sent(kInetEcho), EchoResult::Added);
    ASSERT_EQ(orders.Count(), 1);
    // The list entry has its own status, 'P', apart from the ticket's status 'S' checked below.
    EXPECT_EQ(orders.GetEntryStatus("17"), 'P');
    const auto versions = orders.FindEntry("17");
    ASSERT_TRUE(versions);
    ASSERT_EQ(versions->Count(), 1);
    const COrderTicket& t = *versions->GetNewest();
    EXPECT_EQ(t.GetListed(), 1);
    EXPECT_EQ(t.GetOrderKind(), 'S');
    EXPECT_EQ(t.GetStatus(), 'S');
    EXPECT_STREQ(t.GetSymbol(), "USMSFT");
    EXPECT_STREQ(t.GetAccount(), "ACC1");
    EXPECT_EQ(t.GetPrice(), 12.5);
    EXPECT_EQ(t.GetEntryPrice(), 12.5);
    EXPECT_EQ(t.GetQuantity(), 100);
    EXPECT_EQ(t.GetUnfilledQty(), 100);
    EXPECT_EQ(t.GetLastFill(), 0);
    EXPECT_EQ(t.GetSide(), 'B');
    EXPECT_EQ(t.GetTIFType(), 'D');
    EXPECT_EQ(t.GetTradeType(), 'C');
    EXPECT_STREQ(t.GetMMID(), "GSCO");
    EXPECT_STREQ(t.GetRoute(), "INET");
    EXPECT_STREQ(t.GetQualifier(), "AON");
    EXPECT_STREQ(t.GetUserName(), "trader1");
    EXPECT_EQ(t.GetOptionRight(), ' ');
    EXPECT_STREQ(t.GetContractText(), "@0.0000");
    EXPECT_EQ(t.GetDisplayFlag(), 'D');
    EXPECT_EQ(t.GetDisplayType(), 5);
    EXPECT_EQ(t.GetLiquidityFlag(), 'T');
    EXPECT_EQ(t.GetOcoPrice(), 13.0);
    EXPECT_STREQ(t.GetOcoText(), "LMT");
    EXPECT_EQ(t.GetOcoSecondPrice(), 13.1);
    EXPECT_STREQ(t.GetCurrency(), "EUR");
    // The clock decides the text, so only its length is checked, and that send and status time
    // agree.
    EXPECT_EQ(std::string(t.GetStatusTime()).size(), 19u);
    EXPECT_STREQ(t.GetStatusTime(), t.GetSendTime());

    // The row shows filled 0 and unfilled 100 for a quantity of 100, and writes TIF type 'D' as
    // DAY.
    EXPECT_EQ(probe->received,
              std::vector<std::string>{
                  "\x01\x04S,送信済み,BUY LMT,100,0,100,USMSFT,12.5000,GSCO,INET,AON,DAY,,17,,LMT,A,0.0000,EUR\x03"s});
    EXPECT_EQ(Log(),
              "SENT BUY LMT,Qty:100,Fill:,Unfill:100,Symbol:USMSFT,Price:12.5000,MMID:GSCO,Route:INET,Qualifier:AON,"
              "TIFType:DAY,ID:17\n");
}

TEST_F(OrderEchoTest, UnlistedEchoIsKeptAndLoggedButNotAnnounced) {
    ASSERT_EQ(Sent(kInetEcho, 0), EchoResult::Added);
    const auto versions = orders.FindEntry("17");
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->GetNewest()->GetListed(), 0);
    EXPECT_TRUE(probe->received.empty());
    // rfind with position 0 matches only at the start, so this checks how the log begins.
    EXPECT_EQ(Log().rfind("SENT BUY LMT,Qty:100,", 0), 0u);
}

TEST_F(OrderEchoTest, OnlyTheSelectedAccountsEchoesCount) {
    std::string other = kInetEcho;
    other.replace(other.find("ACC1"), 4, "ACC2");
    EXPECT_EQ(Sent(other), EchoResult::OtherAccount);
    g_SelectedAccount.Clear();
    // With no account selected, no echo matches, not even the one accepted in the other tests.
    EXPECT_EQ(Sent(kInetEcho), EchoResult::OtherAccount);
    EXPECT_EQ(orders.Count(), 0);
    EXPECT_TRUE(probe->received.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(OrderEchoTest, MalformedEchoesChangeNothing) {
    // In turn: a wrong message letter, no leading \x01, an empty id, an id of 40 characters where
    // the order list takes at most 35, a lone start byte and an empty frame.
    for (const std::string& f : {"\x01X,USMSFT,,ACC1\x03"s, "S,USMSFT,,ACC1,1,1,B,D,0,C,,LMT,ARCA,,0,,u, ,17\x03"s,
                                 "\x01S,USMSFT,,ACC1,1,1,B,D,0,C,,LMT,ARCA,,0,,u, ,\x03"s,   // no order id
                                 "\x01S,USMSFT,,ACC1,1,1,B,D,0,C,,LMT,ARCA,,0,,u, ,"s + std::string(40, '9') + "\x03"s,
                                 "\x01"s, ""s})
        EXPECT_EQ(OnSentEcho(f.data(), f.size(), 1, orders), EchoResult::Malformed);
    EXPECT_EQ(OnSentEcho(nullptr, 0, 1, orders), EchoResult::Malformed);
    EXPECT_EQ(Cancel("\x01X,17\x03"s), EchoResult::Malformed);
    // The literal is split because C is a hex digit: "\x01C" would be the single byte 0x1C.
    EXPECT_EQ(Cancel("\x01" "C,\x03"s), EchoResult::Malformed);
    EXPECT_EQ(orders.Count(), 0);
    EXPECT_TRUE(probe->received.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(OrderEchoTest, WireTextCannotForgeLogLines) {
    std::string f = kInetEcho;
    // The line break inside the field must come out as a space, so one echo still gives exactly
    // one log line.
    f.replace(f.find("GSCO"), 4, "G\nSC");
    ASSERT_EQ(Sent(f), EchoResult::Added);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NE(log.find("MMID:G SC,"), std::string::npos);
}

TEST_F(OrderEchoTest, CancelEchoAddsACancelSentVersion) {
    // Sent unlisted, so the only row the probe receives is the one for the cancel, which is
    // announced all the same.
    ASSERT_EQ(Sent(kInetEcho, 0), EchoResult::Added);
    ASSERT_EQ(Cancel("\x01" "C,17,,,,\x03"s), EchoResult::Added);
    const auto versions = orders.FindEntry("17");
    ASSERT_EQ(versions->Count(), 2);
    EXPECT_EQ(versions->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(versions->GetOldest()->GetStatus(), 'S');   // the history stays
    EXPECT_EQ(versions->GetNewest()->GetQuantity(), 100);
    // The cancel echo carries just the id, so the other values come from the stored ticket. Prices
    // here have seven decimals, while the sent row has four.
    EXPECT_EQ(probe->received,
              std::vector<std::string>{"\x01\x04" "A,キャンセル送信,BUY LMT,100,0,100,USMSFT,12.5000000,GSCO,INET,AON,"
                                       "DAY,,17,,LMT,,0.0000000,EUR\x03"s});
    const std::string log = Log();
    // The leading line break in the pattern proves that the cancel starts a line of its own after
    // the SENT line.
    EXPECT_NE(log.find("\nSEND CANCEL BUY LMT,Qty:100,Fill:0,Unfill:100,Symbol:USMSFT,Price:12.5000000,MMID:GSCO,"
                       "Route:INET,Qualifier:AON,TIFType:DAY,ID:17\n"),
              std::string::npos)
        << log;
}

TEST_F(OrderEchoTest, CancelEchoOfAnUnknownOrderIsOnlyLogged) {
    EXPECT_EQ(Cancel("\x01" "C,99,,,,\x03"s), EchoResult::NotFound);
    EXPECT_EQ(orders.Count(), 0);
    EXPECT_TRUE(probe->received.empty());
    // Without a stored ticket there is nothing to fill in, so every field but the id stays empty.
    EXPECT_EQ(Log(), "SEND CANCEL ,Qty:,Fill:,Unfill:,Symbol:,Price:,MMID:,Route:,Qualifier:,TIFType:,ID:99\n");
}

// What the composer writes, the echo reader reads back.
TEST_F(OrderEchoTest, EchoOfAComposedOrderRestoresItsFields) {
    using Edit = std::function<void(COrderTicket&)>;
    // Each edit changes the base order built in the loop: nothing, then display type and currency,
    // then display flag and OCO fields, then an option with a stop price of seven decimals.
    const Edit edits[] = {
        [](COrderTicket&) {},
        [](COrderTicket& t) { t.SetRoute("XTRA"), t.SetSymbol("DEBMW"), t.SetSymbolSuffix("#ABC"),
                              t.SetDisplayType(7), t.SetCurrency("EUR"); },
        [](COrderTicket& t) { t.SetRoute("INET"), t.SetDisplayFlag('S'), t.SetTradeCondition("OCL"),
                              t.SetOcoPrice(14.25), t.SetOcoText("MKT"), t.SetOcoSecondPrice(14.5); },
        [](COrderTicket& t) { t.SetOrderKind('O'), t.SetSymbol(".MSFTA"), t.SetUnderlying("USMSFT"),
                              t.SetOpenCloseCode("CL"), t.SetOptionRight('0'), t.SetContractText("MSFT C"),
                              t.SetStrike(30), t.SetStopPrice(1.1234567); },
    };
    int n = 0;
    for (const Edit& edit : edits) {
        COrderTicket sent;
        sent.SetOrderKind('S');
        sent.SetSymbol("USMSFT");
        sent.SetPrice(12.5);
        sent.SetQuantity(300);
        sent.SetSide('S');
        sent.SetTIFType('M');
        sent.SetTIFPeriod(5);
        sent.SetTradeType('M');
        sent.SetTradeCondition("LMT");
        sent.SetRoute("ARCA");
        sent.SetUserName("trader1");
        // Ids run from 100 to 103. The list is kept across the passes, so each order needs its own
        // id to be found again.
        sent.SetOrderId(std::to_string(100 + n++));
        // The edit runs last so that it overrides the base values, for example kind 'S' with 'O'.
        edit(sent);
        // The account must be the one selected in SetUp, otherwise the echo would be turned away
        // as OtherAccount.
        const OrderFrame frame = BuildOrderFrame(sent, "ACC1", 0);
        ASSERT_TRUE(frame.Ok());
        ASSERT_EQ(Sent(frame.text), EchoResult::Added);
        const COrderTicket& got = *orders.FindEntry(sent.GetOrderId())->GetNewest();
        SCOPED_TRACE(frame.text);
        EXPECT_EQ(got.GetOrderKind(), sent.GetOrderKind());
        EXPECT_STREQ(got.GetSymbol(), sent.GetSymbol());
        EXPECT_STREQ(got.GetUnderlying(), sent.GetUnderlying());
        EXPECT_EQ(got.GetPrice(), sent.GetPrice());
        EXPECT_EQ(got.GetQuantity(), sent.GetQuantity());
        EXPECT_EQ(got.GetSide(), sent.GetSide());
        EXPECT_EQ(got.GetTIFType(), sent.GetTIFType());
        EXPECT_EQ(got.GetTIFPeriod(), sent.GetTIFPeriod());
        EXPECT_EQ(got.GetTradeType(), sent.GetTradeType());
        EXPECT_STREQ(got.GetTradeCondition(), sent.GetTradeCondition());
        EXPECT_STREQ(got.GetRoute(), sent.GetRoute());
        // The stop price travels as decimal text, so a tiny rounding difference is allowed. The
        // prices compared exactly, such as 12.5 and 14.25, have exact binary values.
        EXPECT_DOUBLE_EQ(got.GetStopPrice(), sent.GetStopPrice());
        EXPECT_STREQ(got.GetOpenCloseCode(), sent.GetOpenCloseCode());
        EXPECT_EQ(got.GetOptionRight(), sent.GetOptionRight());
        EXPECT_STREQ(got.GetOrderId(), sent.GetOrderId());
        EXPECT_EQ(got.GetDisplayType(), sent.GetDisplayType());
        EXPECT_EQ(got.GetDisplayFlag(), sent.GetDisplayFlag());
        EXPECT_EQ(got.GetOcoPrice(), sent.GetOcoPrice());
        EXPECT_STREQ(got.GetOcoText(), sent.GetOcoText());
        EXPECT_EQ(got.GetOcoSecondPrice(), sent.GetOcoSecondPrice());
        EXPECT_STREQ(got.GetCurrency(), sent.GetCurrency());
    }
}

}  // namespace
