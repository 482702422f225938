#pragma once
// The wire side of the chart data: the frames sent to the main, option and chart servers for
// live data, history and cancels, the composite key, and the decoding of the chart server's
// replies with their packed numbers.
//
// Frames are SOH .. ETX. Keys come from windows and from outside programs (the quote service),
// so every builder refuses a key that could change the frame (comma, SOH, ETX, 0x04, NUL or any
// other control byte) and returns nullopt; nothing is sent for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CChartSingleQuote;

// Kinds of key.
inline constexpr int kChartKindStock = 1;
inline constexpr int kChartKindOption = 3;
inline constexpr int kChartKindFutures = 15;
inline constexpr int kChartKindFuturesDepth = 16;  // only in the cancel frame
inline constexpr int kChartKindComposite = 101;
inline constexpr int kChartKindUpdate = -1;        // "bring the cached bars up to date"

inline constexpr size_t kChartKeyMax = 63;  // characters of a key

// Period classes of a cache, in the worker's order.
enum ChartClass : int {
    kChartClassNone = -1,
    kChartClassMinute = 0,
    kChartClassThirty = 1,
    kChartClassDaily = 2,
    kChartClassLive = 3,
    kChartClassComposite = 4,
};
inline constexpr int kChartClassCount = 5;

// The class a period code selects for a cache of `kind`: 1..5 and below minute, 30 thirty,
// 61..99 daily, 100 live, 101 composite; every period of a composite cache is composite;
// anything else none.
ChartClass ChartClassOfPeriod(int kind, int period);

// The server a kind's live frames go to: 1 main for stocks, 2 option for 3, 15 and 16;
// 0 for other kinds.
int ChartLiveTarget(int kind);

// The symbol as the chart server expects it: kind 1 unchanged; kind 3 market code, '.', rest;
// kind 15 market code, '\', rest (keys of 2 characters or fewer unchanged).
std::string ChartHistoryKey(std::string_view key, int kind);

// The six '_'-separated parts of a composite key (parts 1 and 3 up to 14 characters, 2 and 4
// up to 30, part 6 its first character). nullopt when the key has fewer than six parts.
struct CChartCompositeKey {
    std::string multiplier1;   // part 1 ("%.2f", empty for one ticker)
    std::string otherTicker;   // part 2
    std::string multiplier2;   // part 3
    std::string ticker;        // part 4
    int barMinutes = 0;        // part 5
    char priceKind = '\0';     // part 6: '0' ask, '1' bid, '2' last, '3' VWAP
};
std::optional<CChartCompositeKey> SplitCompositeKey(std::string_view key);
// The request letter of a composite series: '0' 'S', '1' 'B', '3' 'W' with a second ticker
// and 'V' without, anything else 'N'.
char CompositeRequestLetter(const CChartCompositeKey& k);

// "%cA,1,0,%s%c" (user) or "%ca,1,0,%s%c" (background) with data kind 1, 3 or 5 for
// kinds 1, 3 and 15; nullopt for other kinds or an unsafe key.
std::optional<std::string> ChartLiveFrame(std::string_view key, int kind, bool user);
// "%cd,1,1,%s%c".
std::optional<std::string> ChartPreambleFrame(std::string_view key);
// The history frame of a period without cached bars: 1..5 (and below) "A,1,1,key",
// 30 "A,9,0,key", any other code "A,2,0,key". `historyKey` is ChartHistoryKey's result.
std::optional<std::string> ChartHistoryFrame(std::string_view historyKey, int period);
// The update frame after the last cached bar: 1..5 "A,8,0,key,YYYYMMDD,HH:MM", 30
// "A,A,0,key,YYYYMMDD,HH:MM"; nullopt for other periods.
std::optional<std::string> ChartHistoryUpdateFrame(std::string_view historyKey, int period,
                                                   const CChartSingleQuote& lastBar);
// A composite history frame ("A,F,1,<letter>..."); with `lastBar` the dated update form
// (",YYYYMMDD,HH:MM:01" before the ETX). `period` gives the bar length (period x 60 seconds).
std::optional<std::string> ChartCompositeFrame(std::string_view compositeKey, int period,
                                               const CChartSingleQuote* lastBar = nullptr);
// "%cD,1,0,%s%c" (1), "D,3,0" (3), "D,5,0" (15), "D,6,0" (16); nullopt for other kinds.
std::optional<std::string> ChartCancelFrame(std::string_view key, int kind);

// Expands packed number bytes (each byte one or two characters) and appends them to `out`.
void UnpackChartDigits(const unsigned char* bytes, std::string& out, size_t count);

// Results of DecodeChartReply.
inline constexpr int kChartReplyData = 1;
inline constexpr int kChartReplyEnd = 0;        // '@'
inline constexpr int kChartReplyNoData = -1;    // '*'
inline constexpr int kChartReplyRefused = -2;   // '$', or a reply that does not decode

inline constexpr size_t kChartReplyTextMax = 255;  // decoded text, SOH..ETX

// Decodes one chart-server reply (`frame` from its SOH; it may go on past the ETX) into the
// comma form: SOH, type letter, key, date, time, open, close, high, low, volume, ETX. The
// text is cut at kChartReplyTextMax characters (then it ends with ETX all the same).
int DecodeChartReply(std::string_view frame, std::string& text);
