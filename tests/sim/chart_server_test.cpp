/*
 * Checks the simulator's chart answers, from single packed numbers up to whole histories sent by a
 * running server. The first tests pack or compose in memory and read the result back with the
 * client's own decoders, and the next one feeds the request reader good and bad frames. The rest
 * run against a CSimServer started for each test with a fixed clock and a still feed, so that bar
 * counts and closing prices can be stated exactly. There Ask sends one request and gathers decoded
 * replies up to the marker, and ExpectSaneBars checks what all series have in common. Some tests
 * also open a main or option connection to the same server, to compare charts with its live
 * messages or to watch its counters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "SimTestClient.h"
#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartWire.h"
#include "net/MarketData.h"
#include "sim/ChartPacking.h"
#include "sim/ChartServer.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

// Puts a body between the frame bytes 1 and 3. The start byte is a literal of its own for a
// reason: in "\x01A" the escape would take the A as another hex digit.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Copies the fields into strings of their own, so they do not depend on how long the frame text
// lives.
std::vector<std::string> Fields(std::string_view s) {
    const auto fields = SplitFrameFields(s);
    return {fields.begin(), fields.end()};
}

// ---- packed numbers --------------------------------------------------------------------------

std::string Unpack(const std::string& packed) {
    std::string out;
    UnpackChartDigits(reinterpret_cast<const unsigned char*>(packed.data()), out, packed.size());
    return out;
}

TEST(ChartPacking, PackedNumbersUnpackToTheSameValueWithTheClientsDecoder) {
    struct Row {
        const char* text;
        const char* unpacked;  // what the client reads back (padding zeros where the value keeps)
    } rows[] = {
        {"12.305", "12.305"}, {"-3.5", "-3.5"},   {"100", "0100"},     {"0.0725", "0.0725"}, {"0", "00"},
        {"42", "42"},         {"-12", "-12"},     {"-7", "-7"},        {"123.5", "123.50"},  {"-0.05", "-0.050"},
        {".5", ".5"},         {"1234.25", "1234.250"}, {"99.9", "99.9"}, {"-", "-"},
    };
    for (const Row& r : rows) {
        const auto packed = PackChartDigits(r.text);
        ASSERT_TRUE(packed) << r.text;
        for (unsigned char b : *packed) EXPECT_GE(b, 8u) << r.text;  // never a frame byte
        const std::string back = Unpack(*packed);
        // The text may gain padding zeros, as 100 comes back as 0100 and 123.5 as 123.50, but the
        // value compared next must not change.
        EXPECT_EQ(back, r.unpacked) << r.text;
        EXPECT_EQ(std::atof(back.c_str()), std::atof(r.text)) << r.text;
    }
    // Pins the bytes themselves: six characters go into three bytes.
    EXPECT_EQ(*PackChartDigits("12.305"), std::string("\x14\xdf\x0d"));  // 20, 223, 13
    // Refused are an empty text, a second point, a letter, a minus anywhere but in front, a plus
    // and a blank. A lone "-" and a leading point, as in ".5", are accepted above.
    for (const char* bad : {"", "1.2.3", "12a", "--1", "1-2", "+5", " 1"}) EXPECT_FALSE(PackChartDigits(bad)) << bad;
}

TEST(ChartPacking, ComposedBarsDecodeWithTheClientsReader) {
    SimChartBar b;
    b.year = 2026, b.month = 2, b.day = 11, b.hour = 10, b.minute = 31;
    b.open = 12.3, b.close = 12.31, b.high = 12.5, b.low = 12.05, b.volume = 1500;
    std::string text;
    ASSERT_EQ(DecodeChartReply(*ComposeChartBarReply('T', "USQQQ", b), text), kChartReplyData);
    // Cuts off the first byte and the type letter in front and the last byte behind, so n - 3 of n
    // characters remain: the key and the seven fields of the bar.
    const auto f = Fields(std::string_view(text).substr(2, text.size() - 3));
    ASSERT_EQ(f.size(), 8u);
    const CChartSingleQuote q(CChartSingleQuote::kFullYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    EXPECT_EQ(f[0], "USQQQ");
    EXPECT_EQ(q.GetYear(), 2026);
    EXPECT_EQ(q.GetMonth(), 2);
    EXPECT_EQ(q.GetDay(), 11);
    EXPECT_EQ(q.GetHour(), 10);
    EXPECT_EQ(q.GetMinute(), 31);
    EXPECT_DOUBLE_EQ(q.GetOpen(), 12.3);
    EXPECT_DOUBLE_EQ(q.GetClose(), 12.31);
    EXPECT_DOUBLE_EQ(q.GetHigh(), 12.5);
    EXPECT_DOUBLE_EQ(q.GetLow(), 12.05);
    EXPECT_EQ(q.GetVolume(), 1500u);

    // Composite bars: short-year dates, negative values.
    b.open = b.close = b.high = b.low = -3.5;
    ASSERT_EQ(DecodeChartReply(*ComposeChartBarReply('W', "1.00_sUSIBM_2.00_sUSQQQ_5_3", b, true), text), kChartReplyData);
    const auto g = Fields(std::string_view(text).substr(2, text.size() - 3));
    ASSERT_EQ(g.size(), 8u);
    // The reader has to be told the year form that the composer used: the `true` above goes with
    // kShortYearHistory. GetYear still gives the full 2026.
    const CChartSingleQuote s(CChartSingleQuote::kShortYearHistory, g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
    EXPECT_EQ(s.GetYear(), 2026);
    EXPECT_DOUBLE_EQ(s.GetClose(), -3.5);

    // Each marker decodes to a code of its own, and none of them is kChartReplyData; Ask below
    // stops on that difference.
    for (char marker : {'@', '*', '$'}) {
        const int want = marker == '@' ? kChartReplyEnd : marker == '*' ? kChartReplyNoData : kChartReplyRefused;
        EXPECT_EQ(DecodeChartReply(*ComposeChartEndReply('H', "USQQQ", marker), text), want) << marker;
    }
    // A comma separates fields, so a key that holds one would shift the rest; the composer returns
    // nothing instead.
    EXPECT_FALSE(ComposeChartEndReply('H', "US,QQQ", '@'));
}

// ---- request reader --------------------------------------------------------------------------

TEST(ChartRequests, ReadsEveryRequestFormAndRefusesTheRest) {
    const auto minute = ReadChartRequest(F("A,1,1,USQQQ"));
    ASSERT_TRUE(minute);
    EXPECT_EQ(minute->code, '1');
    EXPECT_EQ(minute->key, "USQQQ");
    EXPECT_FALSE(minute->hasFrom);

    // The update form adds a date and a time to start from. The time is kept as minutes since
    // midnight, so 10:31 becomes 631.
    const auto update = ReadChartRequest(F("A,8,0,US\\ESZ6,20260213,10:31"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->key, "US\\ESZ6");
    EXPECT_EQ(update->fromDate, 20260213);
    EXPECT_EQ(update->fromMinute, 10 * 60 + 31);
    // The plain key drops the backslash or point after "US" and leaves other keys as they are. The
    // request itself keeps the key as it was sent, as the check on update->key shows.
    EXPECT_EQ(ChartPlainKey(update->key), "USESZ6");
    EXPECT_EQ(ChartPlainKey("US.XYZAB"), "USXYZAB");
    EXPECT_EQ(ChartPlainKey("USQQQ"), "USQQQ");

    // The letter and the first ticker share one field: "NsUSIBM" splits into 'N' and "sUSIBM".
    // With two tickers that first one lands in otherTicker, and the one in the next field in
    // ticker.
    const auto spread = ReadChartRequest(F("A,F,1,NsUSIBM,sUSQQQ,1.00,2.00,300,1.00_sUSIBM_2.00_sUSQQQ_5_2"));
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->letter, 'N');
    EXPECT_EQ(spread->otherTicker, "sUSIBM");
    EXPECT_EQ(spread->ticker, "sUSQQQ");
    EXPECT_DOUBLE_EQ(spread->multiplier2, 2.0);
    EXPECT_EQ(spread->barSeconds, 300);
    EXPECT_EQ(spread->key, "1.00_sUSIBM_2.00_sUSQQQ_5_2");

    // With 'V' the ticker joined to the letter is the one of the series, so it goes to ticker and
    // otherTicker stays empty. The start time may carry seconds here.
    const auto vwap = ReadChartRequest(F("A,F,1,VsUSQQQ,,,,60,___sUSQQQ_1_3,20260213,10:31:01"));
    ASSERT_TRUE(vwap);
    EXPECT_EQ(vwap->ticker, "sUSQQQ");
    EXPECT_TRUE(vwap->otherTicker.empty());
    EXPECT_TRUE(vwap->hasFrom);
    // 'S' stands alone in its field and the ticker follows in the next one, yet it ends up in
    // ticker all the same.
    const auto ask = ReadChartRequest(F("A,F,1,S,sUSQQQ,,,300,___sUSQQQ_5_0"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->ticker, "sUSQQQ");

    // In order: an empty key, an unknown code, a field too many, a date of seven digits, month 13,
    // hour 24, a wrong first letter, an unknown series letter, no ticker, a bar length of zero, a
    // multiplier that is no number and a control byte inside the key.
    for (const char* bad : {"A,1,1,", "A,Q,0,USQQQ", "A,1,1,USQQQ,extra", "A,8,0,USQQQ,2026021,10:31",
                            "A,8,0,USQQQ,20261301,10:31", "A,A,0,USQQQ,20260213,24:00", "D,1,0,USQQQ",
                            "A,F,1,XsUSQQQ,,,,60,k", "A,F,1,V,,,,60,k", "A,F,1,VsUSQQQ,,,,0,k",
                            "A,F,1,NsUSIBM,sUSQQQ,x,2,300,k", "A,2,0,US\x05QQ"})
        EXPECT_FALSE(ReadChartRequest(F(bad))) << bad;
    // A good body without its frame bytes is refused as well.
    EXPECT_FALSE(ReadChartRequest("A,1,1,USQQQ"));
}

// ---- through the sockets ---------------------------------------------------------------------

// Wednesday 11 February 2026, 11:00 market time: 90 one-minute bars today.
std::time_t FixedClock() {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 11;
    tm.tm_hour = 11;
    // With -1 mktime works out daylight saving itself, so the fields stand as 11:00 local time.
    // Months count from 0, hence the 1 for February.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// One chart reply as the tests see it. The bar is set just for a data reply with all eight fields;
// for markers it stays empty, so look at rc before using it.
struct Reply {
    int rc = kChartReplyRefused;
    char type = 0;
    std::string key;
    std::optional<CChartSingleQuote> bar;
};

Reply Decode(const std::string& frame, bool shortYear = false) {
    Reply r;
    std::string text;
    r.rc = DecodeChartReply(frame, text);
    // Protects the size() - 3 below, which would wrap round to a huge number on a shorter text.
    // The code in rc is already set and goes back to the caller.
    if (text.size() < 3) return r;
    r.type = text[1];
    const auto f = Fields(std::string_view(text).substr(2, text.size() - 3));
    r.key = f[0];
    // A data reply with another number of fields keeps an empty bar, which ExpectSaneBars then
    // reports.
    if (r.rc == kChartReplyData && f.size() == 8) {
        if (shortYear)
            r.bar.emplace(CChartSingleQuote::kShortYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        else
            r.bar.emplace(CChartSingleQuote::kFullYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    }
    return r;
}

// Gives each test a server of its own and a chart client connected to it. A fatal failure in SetUp
// keeps the test body from running, so the bodies can take both as ready.
class ChartServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimConfig c;
        c.gatewayPort = 0;
        c.ratePerSecond = 0;  // a still feed: the history must end at its price
        // The same seed in each run keeps the generated figures repeatable.
        c.seed = 11;
        c.fixedClock = FixedClock();
        c.unknownSymbols = {"USNOPE"};
        c.refusedSymbols = {"USSECRET"};
        server_ = std::make_unique<CSimServer>(c);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        ASSERT_TRUE(chart_.Connect(server_->Port(ServerConnection::Chart)));
    }

    // Sends a request and collects its replies up to the end marker; the marker reply is last.
    std::vector<Reply> Ask(const std::string& body, bool shortYear = false) {
        std::vector<Reply> out;
        EXPECT_TRUE(chart_.Send(F(body)));
        for (;;) {
            // The five seconds are for each reply, not for the whole answer, so a long history may
            // take longer in total. After a time-out the replies so far are returned and the test
            // is already marked as failed.
            const auto f = chart_.Next(5000ms);
            if (!f) {
                ADD_FAILURE() << "no end marker for " << body << " after " << out.size() << " replies";
                return out;
            }
            out.push_back(Decode(*f, shortYear));
            // Any code but data ends the answer, so a symbol without data or a refused one comes
            // back as a single reply. Keys are not compared here: an earlier request must be read
            // to its end before the next Ask.
            if (out.back().rc != kChartReplyData) return out;
        }
    }

    // Checks each bar for type, key, price order and rising time, and then the marker at the end.
    // An ASSERT in here leaves just this helper and not the test, which is why the callers check
    // the number of replies themselves before they index into them.
    static void ExpectSaneBars(const std::vector<Reply>& replies, char type, const std::string& key,
                               bool prices = true) {
        // The last reply is the marker and has no bar. Written as i + 1 < size(), the condition
        // also holds off an empty list, where size() - 1 would wrap round.
        for (size_t i = 0; i + 1 < replies.size(); ++i) {
            const Reply& r = replies[i];
            ASSERT_TRUE(r.bar) << i;
            EXPECT_EQ(r.type, type);
            EXPECT_EQ(r.key, key);
            const CChartSingleQuote& b = *r.bar;
            EXPECT_LE(b.GetLow(), std::min(b.GetOpen(), b.GetClose())) << i;
            EXPECT_GE(b.GetHigh(), std::max(b.GetOpen(), b.GetClose())) << i;
            if (prices) {
                EXPECT_GT(b.GetLow(), 0.0) << i;
            }
            if (i > 0) {
                const CChartSingleQuote& p = *replies[i - 1].bar;
                const auto stamp = [](const CChartSingleQuote& q) {
                    // Makes date and time one number that sorts by time: 11 February 2026, 10:31
                    // gives 202602111031. That is too large for 32 bits, hence the LL. Two bars
                    // with the same stamp fail too.
                    return (q.GetYear() * 10000LL + q.GetMonth() * 100 + q.GetDay()) * 10000 + q.GetHour() * 100 + q.GetMinute();
                };
                EXPECT_LT(stamp(p), stamp(b)) << i;
            }
        }
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.back().rc, kChartReplyEnd);
        EXPECT_EQ(replies.back().key, key);
    }

    // The client is declared after the server and so destroyed before it, which closes its socket
    // while the server still exists.
    std::unique_ptr<CSimServer> server_;
    SimTestClient chart_{ServerConnection::Chart};
};

TEST_F(ChartServerTest, MinuteHistoryCoversFiveTradingDaysUpToTheClockAndEndsAtTheLivePrice) {
    const auto r = Ask("A,1,1,USQQQ");
    // Four full days of 390 minutes, 09:30 to 15:59, then the 90 minutes of today up to 10:59, and
    // the marker: 1560 + 90 + 1 = 1651.
    ASSERT_EQ(r.size(), 4u * 390 + 90 + 1);
    ExpectSaneBars(r, 'T', "USQQQ");
    const CChartSingleQuote& first = *r.front().bar;
    EXPECT_EQ(first.GetMonth(), 2);
    EXPECT_EQ(first.GetDay(), 5);  // Thu 5, Fri 6, Mon 9, Tue 10, Wed 11
    EXPECT_EQ(first.GetHour(), 9);
    EXPECT_EQ(first.GetMinute(), 30);
    // Index 389 is the last minute of the first day and 390 the first minute of the second, so
    // there is no bar between the sessions.
    EXPECT_EQ(r[389].bar->GetHour(), 15);
    EXPECT_EQ(r[389].bar->GetMinute(), 59);
    EXPECT_EQ(r[390].bar->GetDay(), 6);
    // The marker takes the last place, so the newest bar is at size() - 2. At 11:00 that is 10:59,
    // the last minute completed.
    const CChartSingleQuote& last = *r[r.size() - 2].bar;
    EXPECT_EQ(last.GetDay(), 11);
    EXPECT_EQ(last.GetHour(), 10);
    EXPECT_EQ(last.GetMinute(), 59);
    const SimInside q = server_->Quote("USQQQ");
    // The live price is taken as the middle of bid and ask, and the last close may be off by half
    // a cent.
    EXPECT_NEAR(last.GetClose(), (q.bid + q.ask) / 2, 0.005);

    // The same request again gives the same bars.
    const auto again = Ask("A,1,1,USQQQ");
    ASSERT_EQ(again.size(), r.size());
    EXPECT_DOUBLE_EQ(again[700].bar->GetHigh(), r[700].bar->GetHigh());
}

TEST_F(ChartServerTest, ThirtyMinuteBarsAreTheMinuteBarsGrouped) {
    const auto thirty = Ask("A,9,0,USQQQ");
    // A session of 390 minutes has 13 half hours: 19 x 13 = 247 for the earlier days, 3 for today
    // and the marker make 251.
    ASSERT_EQ(thirty.size(), 19u * 13 + 3 + 1);  // today 09:30, 10:00, 10:30
    ExpectSaneBars(thirty, 'I', "USQQQ");
    for (size_t i = 0; i + 1 < thirty.size(); ++i) EXPECT_EQ(thirty[i].bar->GetMinute() % 30, 0);

    // From the end of the 251 replies come the marker at 250, the 10:30 bar at 249 and the 10:00
    // bar at 248, which is size() - 3. Its minutes are 1590 to 1619 of the minute history.
    const auto minutes = Ask("A,1,1,USQQQ");
    // Today's 10:00 bar against minutes 10:00..10:29 of today (indexes from 4 * 390 + 30).
    const CChartSingleQuote& t = *thirty[thirty.size() - 3].bar;
    EXPECT_EQ(t.GetHour(), 10);
    EXPECT_EQ(t.GetMinute(), 0);
    const size_t from = 4 * 390 + 30;
    // Starting values that the first minute replaces, whatever its price.
    double high = 0, low = 1e9;
    uint32_t volume = 0;
    for (size_t i = from; i < from + 30; ++i) {
        high = std::max(high, minutes[i].bar->GetHigh());
        low = std::min(low, minutes[i].bar->GetLow());
        volume += minutes[i].bar->GetVolume();
    }
    // A grouped bar opens with its first minute and closes with its last, spans the extremes of
    // all thirty and adds up their volumes.
    EXPECT_DOUBLE_EQ(t.GetOpen(), minutes[from].bar->GetOpen());
    EXPECT_DOUBLE_EQ(t.GetClose(), minutes[from + 29].bar->GetClose());
    EXPECT_DOUBLE_EQ(t.GetHigh(), high);
    EXPECT_DOUBLE_EQ(t.GetLow(), low);
    EXPECT_EQ(t.GetVolume(), volume);
}

TEST_F(ChartServerTest, DailyHistoryEndsYesterdayAtThePreviousCloseOfTheLevel1AndThePriorDayMessage) {
    const auto daily = Ask("A,2,0,USQQQ");
    // 250 daily bars and the marker, so index 249 is the newest bar. Today has none, although its
    // session is running.
    ASSERT_EQ(daily.size(), 251u);
    ExpectSaneBars(daily, 'H', "USQQQ");
    const CChartSingleQuote& y = *daily[249].bar;
    EXPECT_LT(y.GetHour(), 0);  // no time of day
    // A daily bar has four blanks before its date and no time behind it, unlike the "20260210
    // 09:30" of a minute bar.
    EXPECT_EQ(std::string(y.GetTimeText()), "    20260210");
    EXPECT_EQ(y.GetDay(), 10);

    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(F("A,1,0,USQQQ")));
    // f[1] is the type byte, right after the start byte.
    const auto snapshot = main.NextMatching([](const std::string& f) { return f[1] == '6'; });
    ASSERT_TRUE(snapshot);
    ASSERT_GE(snapshot->size(), 3u);
    EXPECT_EQ((*snapshot)[snapshot->size() - 2], '\x04');  // complete
    CLevel1Msg l1;
    ASSERT_TRUE(ReadLevel1(*snapshot, l1));
    EXPECT_GT(l1.companyName.size(), 3u);
    EXPECT_TRUE(l1.volume && *l1.volume > 0);
    ASSERT_TRUE(l1.previousClose);
    EXPECT_DOUBLE_EQ(*l1.previousClose, y.GetClose());

    // This relies on the ']' message coming after the '6' snapshot: NextMatching throws away what
    // it passes over, so an earlier one would be lost by now.
    const auto prior = main.NextMatching([](const std::string& f) { return f[1] == ']'; });
    ASSERT_TRUE(prior);
    const auto f = Fields(std::string_view(*prior).substr(2, prior->size() - 3));
    ASSERT_EQ(f.size(), 18u);  // key, status, 16 numbers
    EXPECT_EQ(f[0], "USQQQ");
    // Fields 6 to 9 are open, high, low and close, and must equal those of yesterday's daily bar
    // to the last digit.
    EXPECT_DOUBLE_EQ(std::atof(f[6].c_str()), y.GetOpen());
    EXPECT_DOUBLE_EQ(std::atof(f[7].c_str()), y.GetHigh());
    EXPECT_DOUBLE_EQ(std::atof(f[8].c_str()), y.GetLow());
    EXPECT_DOUBLE_EQ(std::atof(f[9].c_str()), y.GetClose());

    // Once per subscription: the same subscription again brings no second one.
    ASSERT_TRUE(main.Send(F("A,1,0,USQQQ")));
    // The new snapshot shows that the repeated request was answered; the 300 ms after it leave
    // time for a second ']' to turn up.
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return f[1] == '6'; }));
    EXPECT_FALSE(main.NextMatching([](const std::string& f) { return f[1] == ']'; }, 300ms));
}

TEST_F(ChartServerTest, UpdateRequestsStartAtTheGivenBar) {
    const auto minutes = Ask("A,8,0,USQQQ,20260211,10:31");
    // The given bar is included: 10:31 to 10:59 are 29 bars. For the half hours below, 10:00 and
    // 10:30 make two.
    ASSERT_EQ(minutes.size(), 29u + 1);
    ExpectSaneBars(minutes, 'T', "USQQQ");
    EXPECT_EQ(minutes.front().bar->GetMinute(), 31);

    const auto thirty = Ask("A,A,0,USQQQ,20260211,10:00");
    ASSERT_EQ(thirty.size(), 2u + 1);
    EXPECT_EQ(thirty.front().bar->GetHour(), 10);

    // A date before the window gives the whole window.
    EXPECT_EQ(Ask("A,8,0,USQQQ,20250101,09:30").size(), 4u * 390 + 90 + 1);
}

// The requests carry a point or a backslash after "US", while the replies come under the plain
// key, so the checks expect USXYZAB and USESZ6. The counts are those of a stock.
TEST_F(ChartServerTest, OptionAndFuturesHistoryKeysAreAnsweredUnderTheClientsKey) {
    const auto option = Ask("A,9,0,US.XYZAB");
    ASSERT_EQ(option.size(), 19u * 13 + 3 + 1);
    ExpectSaneBars(option, 'I', "USXYZAB");
    const auto futures = Ask("A,2,0,US\\ESZ6");
    ASSERT_EQ(futures.size(), 251u);
    ExpectSaneBars(futures, 'H', "USESZ6");
}

TEST_F(ChartServerTest, UnknownAndRefusedSymbolsGetTheirMarkers) {
    struct Row {
        const char* request;
        int rc;
        const char* key;
    } rows[] = {
        {"A,1,1,USZZTOP", kChartReplyNoData, "USZZTOP"},
        {"A,9,0,US.ZZCALL", kChartReplyNoData, "US.ZZCALL"},
        {"A,2,0,USNOPE", kChartReplyNoData, "USNOPE"},
        {"A,2,0,USSECRET", kChartReplyRefused, "USSECRET"},
        {"A,F,1,VsUSZZTOP,,,,60,___sUSZZTOP_1_3", kChartReplyNoData, "___sUSZZTOP_1_3"},
    };
    // The marker is the whole answer, under the key as it was sent: US.ZZCALL keeps its point,
    // unlike the data replies above. For a composite request the ticker inside decides the
    // outcome, but the composite key comes back.
    for (const Row& r : rows) {
        const auto replies = Ask(r.request);
        ASSERT_EQ(replies.size(), 1u) << r.request;
        EXPECT_EQ(replies[0].rc, r.rc) << r.request;
        EXPECT_EQ(replies[0].key, r.key) << r.request;
    }
}

TEST_F(ChartServerTest, CompositeSeriesCarryTheCompositeKeyAndShortYearDates) {
    const auto vwap = Ask("A,F,1,VsUSQQQ,,,,60,___sUSQQQ_1_3", true);
    ASSERT_EQ(vwap.size(), 390u + 90 + 1);  // yesterday and today so far
    ExpectSaneBars(vwap, 'V', "___sUSQQQ_1_3");
    EXPECT_EQ(vwap.front().bar->GetYear(), 2026);
    EXPECT_EQ(vwap.front().bar->GetDay(), 10);
    EXPECT_EQ(std::string(vwap.front().bar->GetTimeText()), "20260210 09:30");

    const auto spread = Ask("A,F,1,NsUSIBM,sUSQQQ,1.00,2.00,300,1.00_sUSIBM_2.00_sUSQQQ_5_2", true);
    // Five-minute bars: 390 / 5 = 78 for yesterday, 90 / 5 = 18 for today, and the marker.
    ASSERT_EQ(spread.size(), 78u + 18 + 1);
    ExpectSaneBars(spread, 'N', "1.00_sUSIBM_2.00_sUSQQQ_5_2", false);  // a spread may be negative
    // The last five-minute bar closes at IBM - 2 x QQQ of the live prices.
    const SimInside ibm = server_->Quote("USIBM"), qqq = server_->Quote("USQQQ");
    // Bid plus ask of QQQ is already twice its middle price, so the multiplier 2.00 needs no
    // halving here.
    EXPECT_NEAR(spread[spread.size() - 2].bar->GetClose(), (ibm.bid + ibm.ask) / 2 - (qqq.bid + qqq.ask), 0.02);

    const auto update = Ask("A,F,1,NsUSIBM,sUSQQQ,1.00,2.00,300,1.00_sUSIBM_2.00_sUSQQQ_5_2,20260211,10:00:01", true);
    // The start 10:00:01 lies a second inside the 10:00 bar, and that bar is still sent: twelve
    // bars of five minutes up to the clock.
    ASSERT_EQ(update.size(), 12u + 1);  // 10:00 .. 10:55
    EXPECT_EQ(update.front().bar->GetHour(), 10);
    EXPECT_EQ(update.front().bar->GetMinute(), 0);
}

TEST_F(ChartServerTest, PreambleAndBackgroundLiveFramesAreServedNotMalformed) {
    SimTestClient main(ServerConnection::Main), option(ServerConnection::Option);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(option.Connect(server_->Port(ServerConnection::Option)));
    ASSERT_TRUE(main.Send(F("d,1,1,USQQQ")));
    ASSERT_TRUE(main.Send(F("a,1,0,USQQQ")));
    const auto l1 = main.NextMatching([](const std::string& f) { return f[1] == '6'; });
    ASSERT_TRUE(l1);
    ASSERT_TRUE(option.Send(F("d,1,1,USESZ6")));
    ASSERT_TRUE(option.Send(F("a,5,0,USESZ6")));
    const auto fut = option.NextMatching([](const std::string& f) { return f[1] == '6'; });
    ASSERT_TRUE(fut);
    CLevel1Msg m;
    ASSERT_TRUE(ReadLevel1(*fut, m));
    EXPECT_TRUE(m.complete);
    ASSERT_GE(m.exchange.size(), 3u);
    EXPECT_EQ(m.exchange[2], 'F');  // the futures class: the chart service then knows its prices
    EXPECT_EQ(m.f22.size(), 8u);    // the trade date
    ASSERT_TRUE(option.Send(F("a,3,0,USXYZAB")));
    ASSERT_TRUE(option.NextMatching([](const std::string& f) { return f[1] == '6'; }));
    // The answers awaited above show that the requests were handled, so the counters can be read
    // at once. The 'd' and 'a' frames of one symbol count as one subscription: USQQQ on the main
    // connection, USESZ6 and USXYZAB on the option one.
    EXPECT_EQ(server_->SubscriptionsHeld(ServerConnection::Main), 1u);
    EXPECT_EQ(server_->SubscriptionsHeld(ServerConnection::Option), 2u);
    EXPECT_EQ(server_->MalformedRequests(), 0u);

    // Broken chart frames are counted and left unanswered.
    ASSERT_TRUE(main.Send(F("d,1,1,")));
    ASSERT_TRUE(chart_.Send(F("A,1,1,")));
    ASSERT_TRUE(chart_.Send(F("A,Z,0,USQQQ")));
    // Broken frames bring no reply to wait for, so the counter is polled for up to two seconds.
    // The loop ends at three or more, and the exact check after it catches a count that is too
    // high.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (server_->MalformedRequests() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server_->MalformedRequests(), 3u);
    EXPECT_FALSE(chart_.Next(200ms));
}

TEST_F(ChartServerTest, LongHistoriesGoOutInBurstsWhileOtherRequestsAreServed) {
    // Three long histories back to back, then a short one: all answered in order, and the main
    // server keeps answering meanwhile.
    for (const char* body : {"A,1,1,USAAA", "A,1,1,USBBB", "A,1,1,USCCC", "A,2,0,USDDD"}) ASSERT_TRUE(chart_.Send(F(body)));
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(F("A,1,0,USQQQ")));
    EXPECT_TRUE(main.NextMatching([](const std::string& f) { return f[1] == '6'; }));
    std::vector<std::string> ends;
    size_t bars = 0;
    while (ends.size() < 4) {
        const auto f = chart_.Next(5000ms);
        ASSERT_TRUE(f) << "after " << bars << " bars";
        const Reply r = Decode(*f);
        // Any marker lands in ends, a refusal too; the bar count at the end would then fall short.
        if (r.rc == kChartReplyData) ++bars;
        else ends.push_back(r.key);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"USAAA", "USBBB", "USCCC", "USDDD"}));
    // 3 x 1650 minute bars and 250 daily bars: 5200 in all, with none lost between the bursts.
    EXPECT_EQ(bars, 3u * (4 * 390 + 90) + 250);
}

}  // namespace
