// The answers to the program's own requests are never dropped by a window's ring: every window
// kind the registry holds is opened in the real client, given a symbol as a user gives one,
// and handed every kind of answer for it the way the dispatcher hands them (through the
// subscription tables and the kind's registry). Each answer a window files in a ring must be
// filed as protected. A kind the table below leaves out fails, and so does a kind whose
// window files no answer at all where the table says it takes them. The chart windows' answers
// come through the chart data service's rings: each chart-server frame is handed to the service
// as the dispatcher hands it, and every text its rings take for an answer must be filed
// protected, and every row as market data.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "appcore/Subsystems.h"
#include "chartdata/ChartDataService.h"
#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "shell/ConnectStatusView.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/ChartPacking.h"
#include "tests/e2e/E2eApp.h"

namespace {

// What the observer saw: each message put, the class it was filed with, and whether the test
// thread put it. The simulator's own answer to a window's request comes on the dispatcher's
// thread, and may come first: a book then takes no second snapshot from the test.
struct Seen {
    std::string message;
    MessageClass filed;
    bool byTest;
};
std::mutex g_seenLock;
std::vector<Seen> g_seen;
std::thread::id g_recording;

void Observe(const CMessageRing*, const char* message, int length, MessageClass filed) {
    const bool byTest = std::this_thread::get_id() == g_recording;
    std::lock_guard g(g_seenLock);
    g_seen.push_back({std::string(message, static_cast<size_t>(length)), filed, byTest});
}

// What the chart data service's rings filed on the test thread.
struct ChartSeen {
    std::string text;
    bool filedProtected;
};
std::vector<ChartSeen> g_chartSeen;

void ObserveChart(const CChartRing*, std::string_view text, bool filedProtected) {
    if (std::this_thread::get_id() != g_recording) return;
    std::lock_guard g(g_seenLock);
    g_chartSeen.push_back({std::string(text), filedProtected});
}

// How a user gives a window of the kind its symbol; no symbol: the window takes what the
// program sends it without one (account, orders, clocks) or nothing at all. `answers`: the
// window files answers to requests in a ring of its own.
struct KindDrive {
    WindowKind kind;
    const char* symbol;
    int instrumentType;
    bool answers;
    bool chartService = false;  // its answers come through the chart data service's rings
};

constexpr KindDrive kDrives[] = {
    {WindowKind::MarketView, "USMSFT", 0, true},
    {WindowKind::Stocks, "USMSFT", 0, true},
    {WindowKind::Options, "USMSFT", 0, true},
    {WindowKind::Forex, nullptr, 0, false},        // order forms: no feed
    {WindowKind::Futures, "US\\NQZ6", 2, true},
    {WindowKind::MutualFunds, nullptr, 0, false},
    {WindowKind::LSE, nullptr, 0, false},
    {WindowKind::Xetra, "DESAP", 0, true},
    {WindowKind::HKE, nullptr, 0, false},
    {WindowKind::TSE, nullptr, 0, false},
    {WindowKind::ISLD, "USMSFT", 0, true},
    {WindowKind::TopList, nullptr, 0, false},      // its rows live in the dispatcher's table
    {WindowKind::Ticker, "USMSFT", 0, true},
    {WindowKind::Axe, "USMSFT", 0, true},
    {WindowKind::TradeManager, nullptr, 0, false},
    {WindowKind::AccountManager, nullptr, 0, false},
    {WindowKind::TimeOfSale, "USMSFT", 0, true},
    {WindowKind::Chart, "USMSFT", 0, false, true},
    {WindowKind::News, nullptr, 0, false},
    {WindowKind::Alerts, nullptr, 0, false},
    {WindowKind::ARCA, "USMSFT", 0, true},
    {WindowKind::Position, "USMSFT", 0, true},
    {WindowKind::INCA, "USMSFT", 0, true},
    {WindowKind::AlertSetupView, nullptr, 0, false},
    // A symbol of its own: the chart window's no-data markers stay in the service's cache.
    {WindowKind::ChartCompareView, "USIBM", 0, false, true},
    {WindowKind::ChartTickView, "USMSFT", 0, true},
    {WindowKind::InfoBarView, "USMSFT", 0, true},
    {WindowKind::Baskets, nullptr, 0, false},
    {WindowKind::ConnectionStatus, nullptr, 0, false},
    {WindowKind::NYSE, "USMSFT", 0, true},
    {WindowKind::ADAP, "USMSFT", 0, true},
    {WindowKind::Bullet, nullptr, 0, false},
    {WindowKind::OptionOrderBox, "USMSFTAC", 1, true},
    {WindowKind::FuturesDome, "USZNZ6", 2, true},
    {WindowKind::VWAPCalculation, "USMSFT", 0, true},
    {WindowKind::Euronext, "NLABC", 0, true},
    {WindowKind::ExchangeRateTable, nullptr, 0, false},
    {WindowKind::ExchangeRateConverter, nullptr, 0, false},
    {WindowKind::TradeIdeasAlerts, nullptr, 0, false},
};

// Each request of the program and the messages that answer it, written from the message
// catalogue rather than from the ring's own classifier, so an answer kind the classifier
// forgets fails here. `source`: 0 main server, 1 option server. A catalogue row answers one
// request; rows that only stream updates are no answers.
struct RequestAnswerKind {
    const char* request;
    int source;
    char type;
    // Whether the message (SOH, type, body, ETX) is this request's answer.
    bool (*is)(std::string_view message);
};

// The first character of comma field `n` counted from byte `from` ('\0' when absent).
char FieldStart(std::string_view m, size_t from, int n) {
    size_t at = from;
    for (int i = 0; i < n; ++i) {
        at = m.find(',', at);
        if (at == std::string_view::npos) return '\0';
        ++at;
    }
    return at < m.size() ? m[at] : '\0';
}
bool IsMarker(char c) { return c == '@' || c == '*' || c == '$'; }
std::string_view Body(std::string_view m) { return m.size() > 1 && m.back() == '\x03' ? m.substr(0, m.size() - 1) : m; }

const RequestAnswerKind kRequestAnswers[] = {
    // A Level I subscription: the complete record (0x04 before ETX), or field 1 a refusal.
    {"Level I", 0, '6', [](std::string_view m) { return Body(m).back() == '\x04' || IsMarker(FieldStart(m, 2, 1)); }},
    {"Level II", 0, 'J', [](std::string_view) { return true; }},        // snapshot rows and end
    {"ISLD book", 0, 'K', [](std::string_view) { return true; }},
    {"ARCA book", 0, 'N', [](std::string_view) { return true; }},
    {"INCA book", 0, 'O', [](std::string_view) { return true; }},
    {"NYSE book", 0, 'H', [](std::string_view) { return true; }},
    {"ADAP book", 0, 'G', [](std::string_view) { return true; }},
    // A European book: its snapshot rows carry 6 in byte 2.
    {"European book", 0, '8', [](std::string_view m) { return m.size() > 2 && m[2] == 6; }},
    // The prints history: its end or refusal (the prints themselves are market data).
    {"prints history", 0, 'I', [](std::string_view m) { return IsMarker(FieldStart(m, 2, 1)); }},
    {"Axe table and VWAP", 0, 'h', [](std::string_view) { return true; }},
    {"option or contract Level I", 1, '6', [](std::string_view m) { return Body(m).back() == '\x04' || IsMarker(FieldStart(m, 2, 1)); }},
    {"option chain", 1, 'O', [](std::string_view) { return true; }},
    {"option Level II", 1, 'H', [](std::string_view) { return true; }},
    {"futures depth", 1, 'J', [](std::string_view) { return true; }},
    {"futures prints history", 1, 'W', [](std::string_view m) { return IsMarker(FieldStart(m, 2, 1)); }},
};

// The request `message` from server `source` answers (-1: from either), or null.
const RequestAnswerKind* AnswerKindOf(std::string_view message, int source = -1) {
    if (message.size() < 3 || message[0] != '\x01') return nullptr;
    for (const RequestAnswerKind& k : kRequestAnswers)
        if (k.type == message[1] && (source < 0 || source == k.source) && k.is(message)) return &k;
    return nullptr;
}

// Every kind of answer for `s`, with the server it comes from (0 main, 1 option).
struct Answer {
    std::string frame;
    int source;
};
std::vector<Answer> AnswersFor(const std::string& s) {
    std::string record;
    for (int i = 2; i <= 25; ++i) record += "," + std::to_string(i);
    return {
        {"\x01" "6" + s + ",Q" + record + "\x04\x03", 0},   // the complete Level I record
        {"\x01" "6" + s + ",*\x03", 0},                    // ... refused
        {"\x01" "JB" + s + ",MASH,10.01,300\x03", 0},       // Level II snapshot
        {"\x01" "JB" + s + ",@\x03", 0},
        {"\x01" "KB" + s + ",r1,10.5,100\x03", 0},          // ISLD, ARCA, INCA books
        {"\x01" "KB" + s + ",@\x03", 0},
        {"\x01" "NB" + s + ",r1,10.5,100\x03", 0},
        {"\x01" "NB" + s + ",@\x03", 0},
        {"\x01" "OB" + s + ",r1,10.5,100,xx\x03", 0},
        {"\x01" "OB" + s + ",@\x03", 0},
        {"\x01" "HB" + s + ",r1,10.5,100\x03", 0},          // NYSE book
        {"\x01" "HB" + s + ",@\x03", 0},
        {"\x01" "GB" + s + ",\x05,10.5,100\x03", 0},        // ADAP
        {"\x01" "GB" + s + ",@\x03", 0},
        {"\x01" "8\x06" + s + ",0,1.5,100,1.6,200\x03", 0},  // European books
        {"\x01" "I" + s + ",@\x03", 0},                    // end of the prints history
        {"\x01" "h1,," + s + ":a,b,c\x03", 0},             // Axe table
        {"\x01" "h0" + s + ",x,10.5\x03", 0},              // VWAP result
        {"\x01" "6" + s + ",Qc" + record + "\x04\x03", 1},  // an option's or contract's record
        {"\x01" "OA" + s + "," + s + "AC,1,2,3,4,5,6\x03", 1},  // option chain
        {"\x01" "OA" + s + ",@\x03", 1},
        {"\x01" "HB" + s + ",MM1,1.5,10\x03", 1},           // option Level II
        {"\x01" "HB" + s + ",@\x03", 1},
        {"\x01" "J\x05" + s + ",1,2,3,4\x03", 1},            // futures depth
        {"\x01" "J@" + s + "\x03", 1},
        {"\x01" "W" + s + ",@\x03", 1},                    // end of a futures history
    };
}

// The chart server's frames for `s`: a history row and the end and no-data markers of every
// reply kind, each in the order the server sends them.
std::vector<std::string> ChartFramesFor(const std::string& s) {
    std::vector<std::string> frames;
    SimChartBar bar;
    bar.year = 2026;
    bar.month = 2;
    bar.day = 13;
    bar.hour = 9;
    bar.minute = 30;
    bar.open = bar.close = bar.high = bar.low = 10.5;
    bar.volume = 100;
    for (char type : {'T', 'I', 'H', 'N', 'B', 'S', 'V', 'W'}) {
        frames.push_back(*ComposeChartBarReply(type, s, bar, type != 'T' && type != 'I' && type != 'H'));
        frames.push_back(*ComposeChartEndReply(type, s, '@'));
        frames.push_back(*ComposeChartBarReply(type, s, bar, type != 'T' && type != 'I' && type != 'H'));
        frames.push_back(*ComposeChartEndReply(type, s, '*'));
    }
    return frames;
}

class RequestAnswersE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override {
        RegisterAppWindowKinds();
        RegisterConnectStatusKind();
    }
    void Configure(SimConfig& config) override { config.ratePerSecond = 0; }

    // Hands `a` to every window the dispatcher would give it: the symbol's subscribers and
    // the kind's registered windows.
    static void Deliver(const Answer& a, const std::string& symbol, WindowKind kind) {
        const short length = static_cast<short>(a.frame.size());
        auto give = [&](CFormViewUpdateWnd* w, int source) {
            short n = length;
            w->OnServerMessage(a.frame.data(), &n, source);
        };
        CSymbolSubscriptions& table = a.source == 0 ? g_MainSubscriptions : g_OptionSubscriptions;
        table.ForEachSubscriber(symbol, [&](CFormViewUpdateWnd* w, uint32_t) { give(w, a.source); });
        GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* w) { give(w, a.source); });
    }
};

// The table covers every answer the test hands the windows, and each of its requests has one.
TEST(RequestAnswerTable, EveryAnswerHandedOutIsInTheTableAndEveryRequestIsAnswered) {
    std::set<std::string> answered;
    for (const Answer& a : AnswersFor("USMSFT")) {
        const RequestAnswerKind* k = AnswerKindOf(a.frame, a.source);
        ASSERT_NE(k, nullptr) << a.frame;
        answered.insert(k->request);
    }
    for (const RequestAnswerKind& k : kRequestAnswers) EXPECT_TRUE(answered.count(k.request)) << k.request;
    // Updates of a subscription are no answers.
    for (const char* update : {"\x01" "2USMSFT,1,2\x03", "\x01" "3USMSFT,1,2\x03", "\x01" "6USMSFT,Q,1,2\x03",
                               "\x01" "PUSMSFT,MASH,1,2\x03", "\x01" "8\x05USMSFT,0,1\x03", "\x01" "IUSMSFT,Q,10.5,100\x03"})
        EXPECT_EQ(AnswerKindOf(update), nullptr) << update;
}

TEST_F(RequestAnswersE2eTest, EveryWindowKindFilesTheAnswersToTheProgramsRequestsAsProtected) {
    StartSim();
    ASSERT_TRUE(LogIn());
    g_recording = std::this_thread::get_id();
    CMessageRing::SetPutObserver(&Observe);
    CChartRing::SetPutObserver(&ObserveChart);

    std::set<WindowKind> driven;
    for (const KindDrive& d : kDrives) {
        const WindowKindInfo& info = GetWindowKindInfo(d.kind);
        SCOPED_TRACE(info.kindName);
        EXPECT_TRUE(driven.insert(d.kind).second) << "listed twice";
        CWindowRegistry& reg = GetWindowRegistry(d.kind);
        ASSERT_EQ(OpenNewWindow(info.kindName), 1) << "no template";
        ASSERT_TRUE(PumpUntil([&] { return reg.OpenCount() > 0; }));
        loop.PumpPending();
        {
            std::lock_guard g(g_seenLock);
            g_seen.clear();
        }
        if (d.symbol != nullptr) {
            std::vector<pf::HWND> windows = reg.CollectHandles();
            reg.ForEachWindow([&](int, CFormViewUpdateWnd* w) { w->SetSymbol(d.symbol, d.instrumentType); });
            loop.PumpPending();
            // A window that takes no typed symbol takes one as a link or a drop gives it.
            if (!g_MainSubscriptions.Find(d.symbol) && !g_OptionSubscriptions.Find(d.symbol))
                reg.ForEachWindow([&](int, CFormViewUpdateWnd* w) { w->ReceiveLinkedSymbol(d.symbol, d.instrumentType); });
            loop.PumpPending();
            if (!d.chartService)
                for (const Answer& a : AnswersFor(d.symbol)) Deliver(a, d.symbol, d.kind);
        }
        int chartAnswers = 0;
        if (d.chartService) {
            for (const std::string& frame : ChartFramesFor(d.symbol)) {
                {
                    std::lock_guard g(g_seenLock);
                    g_chartSeen.clear();
                }
                short n = static_cast<short>(frame.size());
                ChartDataService().OnServerMessage(frame.data(), &n, 2, frame[1]);
                const bool answer = IsProtectedInboundFrame('3', frame.data(), static_cast<int>(frame.size()));
                std::lock_guard g(g_seenLock);
                for (const ChartSeen& c : g_chartSeen) {
                    EXPECT_EQ(c.filedProtected, answer) << c.text;
                    chartAnswers += answer;
                }
            }
        }
        EXPECT_EQ(chartAnswers > 0, d.chartService) << chartAnswers << " chart answers filed";
        int answers = 0;
        {
            std::lock_guard g(g_seenLock);
            for (const Seen& s : g_seen) {
                const RequestAnswerKind* k = AnswerKindOf(s.message);
                if (k == nullptr) continue;
                EXPECT_EQ(s.filed, MessageClass::Protected) << "the answer to a " << k->request << " request: " << s.message;
                // From the simulator, only an answer for the symbol the window asked for counts.
                answers += s.byTest || (d.answers && s.message.find(d.symbol) != std::string::npos);
            }
        }
        EXPECT_EQ(answers > 0, d.answers) << answers << " answers filed";
        pf::GetDocManager()->CloseAllDocuments(true);
        EXPECT_TRUE(PumpUntil([&] { return reg.OpenCount() == 0; }));
        loop.PumpPending();
    }
    CMessageRing::SetPutObserver(nullptr);
    CChartRing::SetPutObserver(nullptr);
    for (int k = 0; k < kWindowKindCount; ++k)
        EXPECT_TRUE(driven.count(static_cast<WindowKind>(k))) << GetWindowKindInfo(static_cast<WindowKind>(k)).kindName
                                                             << " is not driven: every kind the registry holds is";
}

}  // namespace
