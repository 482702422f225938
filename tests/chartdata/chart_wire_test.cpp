/*
 * Checks both directions of the chart protocol: the request builders must give exact frames or
 * refuse, and the decoder must turn a packed reply into comma separated text plus a result code.
 * Request rows go through Body, which lets the tables hold plain text and count a refusal as just
 * another expected value. Replies are put together by Reply and Small, decoded, and compared
 * whole, so a lost or doubled separator shows up. The last test carries one decoded bar on into
 * CChartSingleQuote, which ties the decoder's field order to the constructor's. The tests share no
 * state and can run in any order.
 */
#include "chartdata/ChartWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "net/ServerFrame.h"

namespace {

// Frames are compared without their SOH and ETX, as the request tables write them.
std::string Body(const std::optional<std::string>& frame) {
    // A refused request has no frame at all; turning it into a fixed text lets accepted and
    // refused rows share one table and one comparison.
    if (!frame) return "<none>";
    EXPECT_GE(frame->size(), 2u);
    EXPECT_EQ(frame->front(), '\x01');
    EXPECT_EQ(frame->back(), '\x03');
    // Starts after the SOH and takes two characters fewer than the frame, so the ETX is dropped as
    // well.
    return frame->substr(1, frame->size() - 2);
}

// Sets only the date and time, the parts of a bar that appear in the expected request bodies;
// prices and volume keep their defaults.
CChartSingleQuote BarAt(int y, int mo, int d, int h, int mi) {
    CChartSingleQuote q;
    q.SetDate(y, mo, d);
    q.SetTime(h, mi);
    return q;
}

TEST(ChartWireTest, RequestFrames) {
    // The same bar shows two time formats: a history update writes 10:31, while a composite
    // request writes 10:31:01. Composite rows also reorder the key: multiplier, other ticker,
    // multiplier, ticker becomes letter plus other ticker, ticker, then both multipliers. The bar
    // length follows in seconds (5 minutes gives 300), and the whole key is repeated after it.
    // With no other ticker, S and B leave that place empty, but V puts the ticker itself there.
    const auto last = BarAt(2026, 2, 13, 10, 31);
    struct Row {
        std::optional<std::string> frame;
        const char* body;
    } rows[] = {
        {ChartPreambleFrame("USQQQ"), "d,1,1,USQQQ"},
        {ChartLiveFrame("USQQQ", kChartKindStock, true), "A,1,0,USQQQ"},
        {ChartLiveFrame("USQQQ", kChartKindStock, false), "a,1,0,USQQQ"},
        {ChartLiveFrame("USIBM  240119C00150000", kChartKindOption, true), "A,3,0,USIBM  240119C00150000"},
        {ChartLiveFrame("USESH7", kChartKindFutures, false), "a,5,0,USESH7"},
        {ChartHistoryFrame("USQQQ", 5), "A,1,1,USQQQ"},
        {ChartHistoryFrame("USQQQ", 1), "A,1,1,USQQQ"},
        {ChartHistoryFrame("USQQQ", 30), "A,9,0,USQQQ"},
        {ChartHistoryFrame("USQQQ", 61), "A,2,0,USQQQ"},
        {ChartHistoryFrame("USQQQ", 64), "A,2,0,USQQQ"},
        {ChartHistoryFrame(ChartHistoryKey("USIBMAB", kChartKindOption), 30), "A,9,0,US.IBMAB"},
        {ChartHistoryFrame(ChartHistoryKey("USESH7", kChartKindFutures), 61), "A,2,0,US\\ESH7"},
        {ChartHistoryUpdateFrame("USQQQ", 1, last), "A,8,0,USQQQ,20260213,10:31"},
        {ChartHistoryUpdateFrame("USQQQ", 30, BarAt(2026, 3, 2, 9, 5)), "A,A,0,USQQQ,20260302,09:05"},
        {ChartHistoryUpdateFrame("USQQQ", 61, last), "<none>"},
        {ChartCompositeFrame("1.00_sUSIBM_2.00_sUSQQQ_5_2", 5),
         "A,F,1,NsUSIBM,sUSQQQ,1.00,2.00,300,1.00_sUSIBM_2.00_sUSQQQ_5_2"},
        {ChartCompositeFrame("___sUSQQQ_1_3", 1), "A,F,1,VsUSQQQ,,,,60,___sUSQQQ_1_3"},
        {ChartCompositeFrame("___sUSQQQ_5_0", 5), "A,F,1,S,sUSQQQ,,,300,___sUSQQQ_5_0"},
        {ChartCompositeFrame("1.00_sUSIBM_2.00_sUSQQQ_5_3", 5),
         "A,F,1,WsUSIBM,sUSQQQ,1.00,2.00,300,1.00_sUSIBM_2.00_sUSQQQ_5_3"},
        {ChartCompositeFrame("___sUSQQQ_1_1", 1, &last),
         "A,F,1,B,sUSQQQ,,,60,___sUSQQQ_1_1,20260213,10:31:01"},
        {ChartCompositeFrame("___sUSQQQ_1_3", 1, &last),
         "A,F,1,VsUSQQQ,,,,60,___sUSQQQ_1_3,20260213,10:31:01"},
        {ChartCompositeFrame("sUSQQQ_1_3", 1), "<none>"},
        {ChartCancelFrame("USQQQ", kChartKindStock), "D,1,0,USQQQ"},
        {ChartCancelFrame("USX", kChartKindOption), "D,3,0,USX"},
        {ChartCancelFrame("USX", kChartKindFutures), "D,5,0,USX"},
        {ChartCancelFrame("USX", kChartKindFuturesDepth), "D,6,0,USX"},
        {ChartCancelFrame("USX", kChartKindComposite), "<none>"},
        {ChartLiveFrame("USX", kChartKindComposite, true), "<none>"},
        {ChartLiveFrame("USX", kChartKindFuturesDepth, true), "<none>"},
    };
    // The expected body is streamed as well, so a failure names its row.
    for (const Row& r : rows) EXPECT_EQ(Body(r.frame), r.body) << r.body;
}

TEST(ChartWireTest, UnsafeKeysAreNeverFramed) {
    const auto bar = BarAt(2026, 1, 2, 9, 30);
    // A comma would add a field to the request, and 0x01, 0x03 and 0x04 are framing bytes. The key
    // with a NUL is given its length of 6, since a plain literal would end at the NUL and become
    // the harmless key US. Only the last key has the shape of a composite key, so it is the one
    // that reaches past the splitting rule and tests the comma inside a ticker.
    const std::string bad[] = {"",          "US,QQQ",   std::string("US\x01QQQ"), std::string("US\x03QQQ"),
                               std::string("US\x04QQQ"), std::string("US\0QQQ", 6),  "US\nQQQ",
                               "US\x7fQQQ",  "___sUS,Q_1_3"};
    for (const std::string& key : bad) {
        // PrintToString escapes control bytes, so the failing key stays readable in the output.
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_FALSE(ChartLiveFrame(key, kChartKindStock, true));
        EXPECT_FALSE(ChartPreambleFrame(key));
        EXPECT_FALSE(ChartHistoryFrame(key, 5));
        EXPECT_FALSE(ChartHistoryUpdateFrame(key, 5, bar));
        EXPECT_FALSE(ChartCompositeFrame(key, 5));
        EXPECT_FALSE(ChartCancelFrame(key, kChartKindStock));
    }
    // A key too long for a request is refused rather than cut to another symbol.
    EXPECT_FALSE(ChartLiveFrame(std::string(kMaxRequestLength, 'Q'), kChartKindStock, true));
}

TEST(ChartWireTest, ClassesTargetsAndHistoryKeys) {
    // The pairs sit on the edges of the ranges: period 5 is still a minute class while 6 is none,
    // and 101 is composite while 102 is none. Kind 101 gives composite whatever the period, shown
    // by 5 and 61, which for kind 1 would be minute and daily.
    struct Row {
        int kind, period;
        ChartClass cls;
    } rows[] = {
        {1, 1, kChartClassMinute},   {1, 5, kChartClassMinute},    {1, 0, kChartClassMinute},
        {1, 6, kChartClassNone},     {1, 30, kChartClassThirty},   {1, 61, kChartClassDaily},
        {3, 99, kChartClassDaily},   {1, 100, kChartClassLive},    {1, 101, kChartClassComposite},
        {1, 102, kChartClassNone},   {101, 5, kChartClassComposite}, {101, 61, kChartClassComposite},
    };
    for (const Row& r : rows) EXPECT_EQ(ChartClassOfPeriod(r.kind, r.period), r.cls) << r.kind << "/" << r.period;

    EXPECT_EQ(ChartLiveTarget(kChartKindStock), kTargetMain);
    EXPECT_EQ(ChartLiveTarget(kChartKindOption), kTargetOption);
    EXPECT_EQ(ChartLiveTarget(kChartKindFutures), kTargetOption);
    EXPECT_EQ(ChartLiveTarget(kChartKindFuturesDepth), kTargetOption);
    // Composite charts have no live target, and 0 is how that is reported; this agrees with
    // ChartLiveFrame refusing that kind.
    EXPECT_EQ(ChartLiveTarget(kChartKindComposite), 0);

    EXPECT_EQ(ChartHistoryKey("USQQQ", kChartKindStock), "USQQQ");
    // The mark goes in after the two leading characters: a dot for options, a backslash for
    // futures. Stock keys pass unchanged.
    EXPECT_EQ(ChartHistoryKey("USQQQ", kChartKindOption), "US.QQQ");
    EXPECT_EQ(ChartHistoryKey("USESH7", kChartKindFutures), "US\\ESH7");
    // With nothing after the first two characters there is no place for a mark, so keys of one or
    // two characters come back as they are.
    EXPECT_EQ(ChartHistoryKey("US", kChartKindOption), "US");
    EXPECT_EQ(ChartHistoryKey("U", kChartKindFutures), "U");
}

TEST(ChartWireTest, CompositeKeyParts) {
    // Six parts separated by underscores. The price kind is kept as a character, so it is compared
    // with '2' and not with the number 2.
    auto k = SplitCompositeKey("1.00_sUSIBM_2.00_sUSQQQ_5_2");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->multiplier1, "1.00");
    EXPECT_EQ(k->otherTicker, "sUSIBM");
    EXPECT_EQ(k->multiplier2, "2.00");
    EXPECT_EQ(k->ticker, "sUSQQQ");
    EXPECT_EQ(k->barMinutes, 5);
    EXPECT_EQ(k->priceKind, '2');
    EXPECT_EQ(CompositeRequestLetter(*k), 'N');

    // The three leading underscores delimit three empty parts, which puts the ticker in fourth
    // place just as in the full form. Without another ticker, price kind 3 asks with V; with one,
    // the request table shows W.
    k = SplitCompositeKey("___sUSQQQ_1_3");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->multiplier1, "");
    EXPECT_EQ(k->otherTicker, "");
    EXPECT_EQ(k->ticker, "sUSQQQ");
    EXPECT_EQ(k->priceKind, '3');
    EXPECT_EQ(CompositeRequestLetter(*k), 'V');

    // Key pieces are cut to their limits; the price kind is its first character only.
    k = SplitCompositeKey(std::string(20, '1') + "_" + std::string(40, 'o') + "_2_" + std::string(40, 't') +
                          "_99999999999999_0xyz");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->multiplier1.size(), 14u);
    EXPECT_EQ(k->otherTicker.size(), 30u);
    EXPECT_EQ(k->ticker.size(), 30u);
    // The number in the key does not fit a 32-bit int. The test fixes only that the result stays
    // positive, not which value it takes.
    EXPECT_GT(k->barMinutes, 0);
    EXPECT_EQ(k->priceKind, '0');
    EXPECT_EQ(CompositeRequestLetter(*k), 'S');

    // The last underscore still opens a sixth part, so the key is accepted with an empty price
    // kind. That reads as NUL and falls to the letter N, the same as kind 2.
    k = SplitCompositeKey("___sUSQQQ_1_");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->priceKind, '\0');
    EXPECT_EQ(CompositeRequestLetter(*k), 'N');

    // Five parts, or a plain symbol, are not a composite key.
    EXPECT_FALSE(SplitCompositeKey("___sUSQQQ_1"));
    EXPECT_FALSE(SplitCompositeKey("USQQQ"));
}

// Each byte stands for up to two characters: 8 to 107 give two digits (57 - 8 = 49), 160 to 169 a
// minus and a digit, 180 to 189 a digit and a point, 200 to 219 a lone minus, and 220 to 229 a
// point and a digit. So 20, 223, 13 reads 12, .3, 05, which joins to 12.305. Byte 0 wraps to 248,
// whose tens value 24 counted on from '0' is the letter H.
TEST(ChartWireTest, PackedDigits) {
    struct Row {
        std::vector<unsigned char> bytes;
        const char* text;
    } rows[] = {
        {{57}, "49"},       {{185}, "5."},   {{227}, ".7"},     {{163}, "-3"},
        {{8}, "00"},        {{107}, "99"},   {{160}, "-0"},     {{169}, "-9"},
        {{180}, "0."},      {{200}, "-"},    {{219}, "-"},      {{220}, ".0"},
        {{20, 223, 13}, "12.305"},           {{}, ""},
        // Bytes outside the digit ranges still give two characters (v = (b - 8) mod 256).
        {{0}, "H8"},        {{108}, ":0"},
    };
    for (const Row& r : rows) {
        // The text starts non-empty to show that unpacking appends and leaves what is already
        // there.
        std::string out = "x";
        UnpackChartDigits(r.bytes.data(), out, r.bytes.size());
        EXPECT_EQ(out, std::string("x") + r.text) << r.text;
    }
}

// A reply as the chart server frames it: fields separated by 0x04.
std::string Reply(std::initializer_list<std::string> fields, bool trailingSep = false) {
    std::string f = "\x01";
    bool first = true;
    for (const std::string& s : fields) {
        if (!first) f.push_back('\x04');
        f += s;
        first = false;
    }
    // Marker replies need this separator directly before the ETX; a bar is accepted with or
    // without it.
    if (trailingSep) f.push_back('\x04');
    f.push_back('\x03');
    return f;
}

std::string Small(std::initializer_list<int> vals) {
    std::string s;
    // Each value becomes one character 45 higher, so the day 13 is sent as character 58 and the
    // year 2026 as the two values 20 and 26. Value 0 gives 45, just above the comma at 44, so no
    // value from 0 up can be mistaken for a comma or a framing byte.
    for (int v : vals) s.push_back(static_cast<char>(v + 45));
    return s;
}

TEST(ChartWireTest, DecodeReplies) {
    // Date and time pass through the decoder unchanged, so these same strings appear in the
    // expected texts. Only the five fields after them are unpacked.
    const std::string date = Small({20, 26, 2, 13});
    const std::string time = Small({10, 31});
    const std::string open{'\x14', '\xdf', '\x0d'};  // 12.305
    const std::string close{'\x14', '\xb9'};         // 125.
    const std::string vol{'\x0b', '\x08', '\x08'};   // 030000

    struct Row {
        const char* name;
        std::string frame;
        int result;
        std::string text;
    } rows[] = {
        {"bar", Reply({"TUSQQQ", date, time, open, close, open, open, vol}), kChartReplyData,
         "\x01TUSQQQ," + date + "," + time + ",12.305,125.,12.305,12.305,030000\x03"},
        {"bar with separator before ETX", Reply({"HUSQQQ", date, "", open, close, open, open, vol}, true),
         kChartReplyData, "\x01HUSQQQ," + date + ",,12.305,125.,12.305,12.305,030000,\x03"},
        {"end", Reply({"TUSQQQ", "@"}, true), kChartReplyEnd, "\x01TUSQQQ,@\x03"},
        {"no data", Reply({"IUSQQQ", "*"}, true), kChartReplyNoData, "\x01IUSQQQ,*\x03"},
        {"refused", Reply({"HUSQQQ", "$"}, true), kChartReplyRefused, "\x01HUSQQQ,$\x03"},
        // A marker only ends the reply in field 2, followed directly by 0x04 and ETX.
        {"marker in key", Reply({"TUS@", "x"}, true), kChartReplyRefused, "\x01TUS@,x,\x03"},
        {"marker not last", Reply({"TUSQQQ", "@", time, open, close, open, open, vol}), kChartReplyData,
         "\x01TUSQQQ,@," + time + ",12.305,125.,12.305,12.305,030000\x03"},
        {"ETX before third separator", Reply({"TUSQQQ", date}), kChartReplyRefused, "\x01TUSQQQ," + date + "\x03"},
        {"too few fields", Reply({"TUSQQQ", date, time, open, close, open, open}), kChartReplyRefused,
         "\x01TUSQQQ," + date + "," + time + ",12.305,125.,12.305,12.305\x03"},
        {"cut after the time", "\x01TUSQQQ\x04" + date + "\x04" + time + "\x04" + open, kChartReplyRefused,
         "\x01TUSQQQ," + date + "," + time + ",12.305\x03"},
        {"no SOH", "TUSQQQ\x04@\x04\x03", kChartReplyRefused, ""},
        {"empty", "", kChartReplyRefused, ""},
        {"more fields stop after the eighth", Reply({"TUSQQQ", date, time, open, close, open, open, vol, open, open}),
         kChartReplyData, "\x01TUSQQQ," + date + "," + time + ",12.305,125.,12.305,12.305,030000,12.305,\x03"},
    };
    // Text is also expected for most refused replies, holding what was read before the refusal;
    // only a reply without a leading SOH leaves it empty.
    for (const Row& r : rows) {
        // Old content must be replaced, even when the reply is refused at once.
        std::string text = "stale";
        EXPECT_EQ(DecodeChartReply(r.frame, text), r.result) << r.name;
        EXPECT_EQ(text, r.text) << r.name;
    }
}

TEST(ChartWireTest, DecodeStopsAtTheFrameEnd) {
    // What follows the ETX (the next frame of the ring) is not part of the reply.
    const std::string bar = Reply({"TUSQQQ", Small({20, 26, 2, 13}), Small({10, 31}), "\x14", "\x14", "\x14",
                                   "\x14", "\x14"});
    std::string text;
    EXPECT_EQ(DecodeChartReply(bar + Reply({"TUSQQQ", "@"}, true), text), kChartReplyData);
    // The second frame would end the reply with a marker, so an '@' in the text or an end result
    // would mean the decoder ran on past the first ETX.
    EXPECT_EQ(text.back(), '\x03');
    EXPECT_EQ(text.find('@'), std::string::npos);

    // A NUL inside the view ends the frame as the end of the view does.
    EXPECT_EQ(DecodeChartReply(std::string("\x01TUS\0\x04@\x04\x03", 9), text), kChartReplyRefused);
}

TEST(ChartWireTest, DecodedTextIsBounded) {
    const std::string key(400, 'K');
    std::string text;
    EXPECT_EQ(DecodeChartReply(Reply({"T" + key, "@"}, true), text), kChartReplyEnd);
    // The limit counts the SOH and the ETX. Uncut, this reply would end in K, comma, marker, ETX;
    // the cut loses the comma, which is why two K stand before the marker below.
    EXPECT_EQ(text.size(), kChartReplyTextMax);
    EXPECT_EQ(text.front(), '\x01');
    EXPECT_EQ(text.substr(text.size() - 4), "KK@\x03");  // the marker outlives the cut

    // Long packed groups are cut as well, and the result does not depend on the cut.
    const std::string longGroup(300, '\x14');
    EXPECT_EQ(DecodeChartReply(Reply({"TUSQQQ", "d", "t", longGroup, "\x14", "\x14", "\x14", "\x14"}), text),
              kChartReplyData);
    EXPECT_EQ(text.size(), kChartReplyTextMax);
    EXPECT_EQ(text.back(), '\x03');
}

// What the chart service does with a decoded bar: the history constructor reads the text
// fields back into the bar the server meant.
TEST(ChartWireTest, DecodedBarBuildsTheBar) {
    // The packed prices come in the order open, close, high, low: 12.305, 12.310, 12.320 and
    // 12.300. All four differ, so two swapped fields would be noticed.
    const std::string frame = Reply({"TUSQQQ", Small({20, 26, 2, 13}), Small({10, 31}), {'\x14', '\xdf', '\x0d'},
                                     {'\x14', '\xdf', '\x12'}, {'\x14', '\xdf', '\x1c'}, {'\x14', '\xdf', '\x08'},
                                     {'\x0b', '\x08', '\x08'}});
    std::string text;
    ASSERT_EQ(DecodeChartReply(frame, text), kChartReplyData);
    std::vector<std::string> f;
    std::string cur;
    // Skips the SOH and the reply letter in front and drops the ETX behind, three characters in
    // all, so the first field is the bare key.
    for (char c : text.substr(2, text.size() - 3)) {
        if (c == ',') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // No comma follows the volume, so the last field has to be stored after the loop.
    f.push_back(cur);
    ASSERT_EQ(f.size(), 8u);
    // Field 0 is the key and is left out; the other seven are passed in the order they arrive.
    CChartSingleQuote q(CChartSingleQuote::kFullYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    EXPECT_EQ(q.GetYear(), 2026);
    EXPECT_EQ(q.GetMonth(), 2);
    EXPECT_EQ(q.GetDay(), 13);
    EXPECT_EQ(q.GetHour(), 10);
    EXPECT_EQ(q.GetMinute(), 31);
    EXPECT_DOUBLE_EQ(q.GetOpen(), 12.305);
    EXPECT_DOUBLE_EQ(q.GetClose(), 12.31);
    EXPECT_DOUBLE_EQ(q.GetHigh(), 12.320);
    EXPECT_DOUBLE_EQ(q.GetLow(), 12.300);
    // The text is 030000: the leading zero must not make it octal, which would give 12288.
    EXPECT_EQ(q.GetVolume(), 30000u);
}

}  // namespace
