/*
 * Builds price bars from server text, plain numbers or an archive, merges later bars into them by
 * period, and derives point-and-figure columns and box sizes from prices. Bars whose source has no
 * date take the market clock's, which is the one piece of shared state and falls back to local
 * time until a clock is set. A bar's label is text derived from its date and time, so whatever
 * changes those formats it again. Fraction prices stay as received until DecodeFractionPrices is
 * called, which callers do before they compare or merge.
 */
#include "chartdata/ChartSingleQuote.h"

#include "platform/base/Clock.h"
#include "shell/controls/FractionPrice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

PF_IMPLEMENT_SERIAL(CChartSingleQuote, 1)

namespace {

// Not owned: the clock must live for as long as it is set here. The atomic covers replacing the
// pointer, not the lifetime of the object behind it.
std::atomic<const IChartMarketClock*> g_marketClock{nullptr};

// Server texts carry small numbers as one character each, offset by 45 ('-' is 0). A
// character the text does not have reads as the NUL that ended it in the server's buffer.
// Bytes are unsigned, so that years 83 to 99 of a century (bytes above 127) read right.
int CharValue(std::string_view text, size_t i) {
    // '7' (55) reads as 10 and 'E' (69) as 24. A missing character gives -45, which is negative
    // and so cannot pass for a real hour or day.
    const int c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    return c - 45;
}

// Copies a numeric field into a bounded, terminated buffer, as atof/atol would see it.
constexpr size_t kMaxNumberText = 63;
void CopyNumberText(std::string_view text, char (&buf)[kMaxNumberText + 1]) {
    size_t n = std::min(text.size(), kMaxNumberText);
    if (n > 0) {
        // A NUL inside the view ends the number, as it would in a C string. The outer check keeps
        // a null data pointer of an empty view away from memchr and memcpy.
        if (const void* nul = std::memchr(text.data(), '\0', n))
            n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
        std::memcpy(buf, text.data(), n);
    }
    buf[n] = '\0';
}

// atof rules; anything that is not a finite number reads as 0.
double ParsePrice(std::string_view text) {
    char buf[kMaxNumberText + 1];
    CopyNumberText(text, buf);
    const double v = std::strtod(buf, nullptr);
    // strtod accepts "inf" and "nan" and returns infinity on overflow, any of which would spread
    // through every later calculation.
    return std::isfinite(v) ? v : 0.0;
}

// atol rules, held to the range a volume can have (a negative volume is 0).
uint32_t ParseVolume(std::string_view text) {
    char buf[kMaxNumberText + 1];
    CopyNumberText(text, buf);
    const long long v = std::strtoll(buf, nullptr, 10);
    // Both ends saturate: "-5" gives 0 and "5000000000" gives 4294967295 instead of wrapping.
    if (v <= 0) return 0;
    if (v >= static_cast<long long>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

int64_t DateKey(const CChartSingleQuote& b) {
    // 15 March 2024 becomes 20240315, so comparing keys compares dates. The 64-bit arithmetic
    // holds any int32_t year.
    return int64_t{b.GetYear()} * 10000 + int64_t{b.GetMonth()} * 100 + b.GetDay();
}

int Quarter(int month) {
    if (month >= 1 && month <= 3) return 1;
    if (month >= 4 && month <= 6) return 2;
    if (month >= 7 && month <= 9) return 3;
    if (month >= 10 && month <= 12) return 4;
    // Two impossible months both give 0 and so count as the same quarter in MergeBar.
    return 0;
}

}  // namespace

// Passing null goes back to the local clock.
void SetChartMarketClock(const IChartMarketClock* clock) { g_marketClock.store(clock); }

pf::LocalDateTime ChartMarketNow(std::string_view countryCode) {
    // The pointer is loaded once and then used, so a change between the test and the call cannot
    // leave it null.
    if (const IChartMarketClock* c = g_marketClock.load()) return c->MarketNow(countryCode);
    return pf::GetLocalTime();
}

CChartSingleQuote::CChartSingleQuote() = default;

// Unlike assignment, copy construction sets the change figures and the merge count back to zero.
// Code that needs the change on a copied bar has to call ComputeChange on that copy.
CChartSingleQuote::CChartSingleQuote(const CChartSingleQuote& other) : pf::Object() {
    *this = other;
    m_change = 0;
    m_percentChange = 0;
    m_mergeCount = 0;
}

CChartSingleQuote& CChartSingleQuote::operator=(const CChartSingleQuote& other) {
    m_year = other.m_year;
    m_month = other.m_month;
    m_day = other.m_day;
    m_hour = other.m_hour;
    m_minute = other.m_minute;
    m_second = other.m_second;
    m_label = other.m_label;
    m_open = other.m_open;
    m_high = other.m_high;
    m_low = other.m_low;
    m_close = other.m_close;
    m_volume = other.m_volume;
    m_value = other.m_value;
    m_change = other.m_change;
    m_percentChange = other.m_percentChange;
    m_mergeCount = other.m_mergeCount;
    return *this;
}

CChartSingleQuote::CChartSingleQuote(LiveTradeText, std::string_view timeText,
                                     std::string_view priceText, std::string_view volumeText) {
    // The text has a time but no date, so the bar gets today's date in the US market. For a symbol
    // of another market the caller corrects it with StampMarketDate.
    const pf::LocalDateTime now = ChartMarketNow("US");
    SetDate(now.year, now.month, now.day);
    SetTime(CharValue(timeText, 0), CharValue(timeText, 1), 0);
    FormatIntradayLabel();
    m_open = m_high = m_low = m_close = ParsePrice(priceText);
    m_volume = ParseVolume(volumeText);
    ComputeChange();
}

CChartSingleQuote::CChartSingleQuote(TickText, std::string_view timeText,
                                     std::string_view priceText, std::string_view volumeText) {
    const pf::LocalDateTime now = ChartMarketNow("US");
    SetDate(now.year, now.month, now.day);
    SetTime(CharValue(timeText, 0), CharValue(timeText, 1), CharValue(timeText, 2));
    // This label is eight characters long, such as "10:15:30". The Stamp methods tell a tick bar
    // from the others by that length.
    FormatLabel("%02d:%02d:%02d", m_hour, m_minute, m_second);
    m_open = m_high = m_low = m_close = ParsePrice(priceText);
    m_volume = ParseVolume(volumeText);
}

CChartSingleQuote::CChartSingleQuote(double open, double close, double high, double low,
                                     uint32_t volume) {
    const pf::LocalDateTime now = ChartMarketNow("US");
    SetDate(now.year, now.month, now.day);
    SetTime(now.hour, now.minute, 0);
    FormatIntradayLabel();
    // A zero high or low counts as not given and is taken from the open and close: 50 and 52 give
    // a high of 52 and a low of 50. Note the parameter order, with the close second.
    if (high == 0) high = open >= close ? open : close;
    if (low == 0) low = open < close ? open : close;
    m_open = open;
    m_close = close;
    m_high = high;
    m_low = low;
    m_volume = volume;
    ComputeChange();
}

CChartSingleQuote::CChartSingleQuote(double price) : CChartSingleQuote(price, price, price, price, 0) {}

CChartSingleQuote::CChartSingleQuote(FullYearHistoryText, std::string_view dateText,
                                     std::optional<std::string_view> timeText,
                                     std::string_view openText, std::string_view closeText,
                                     std::string_view highText, std::string_view lowText,
                                     std::string_view volumeText) {
    BuildHistory(false, dateText, timeText, openText, closeText, highText, lowText, volumeText);
}

CChartSingleQuote::CChartSingleQuote(ShortYearHistoryText, std::string_view dateText,
                                     std::optional<std::string_view> timeText,
                                     std::string_view openText, std::string_view closeText,
                                     std::string_view highText, std::string_view lowText,
                                     std::string_view volumeText) {
    BuildHistory(true, dateText, timeText, openText, closeText, highText, lowText, volumeText);
}

// Shared by both history constructors, which differ in how the year is read and in the label of a
// bar with a time. A date shorter than four characters becomes 1 January 1900 instead of failing.
void CChartSingleQuote::BuildHistory(bool shortYear, std::string_view dateText,
                                     std::optional<std::string_view> timeText,
                                     std::string_view openText, std::string_view closeText,
                                     std::string_view highText, std::string_view lowText,
                                     std::string_view volumeText) {
    if (dateText.size() < 4) {
        SetDate(1900, 1, 1);
    } else if (shortYear) {
        // The first byte of a composite reply's date is not the client's.
        SetDate(2000 + CharValue(dateText, 1), CharValue(dateText, 2), CharValue(dateText, 3));
    } else {
        // The year is sent as century and year: "A" (20) and "E" (24) make 2024.
        SetDate(CharValue(dateText, 0) * 100 + CharValue(dateText, 1), CharValue(dateText, 2),
                CharValue(dateText, 3));
    }
    if (timeText)
        SetTime(CharValue(*timeText, 0), CharValue(*timeText, 1), 0);
    else
        SetTime(-1, -1, 0);

    // A negative hour marks a bar that has only a date. Its label is padded with four spaces to
    // twelve characters, so it is not mistaken for an eight-character tick label.
    if (m_hour < 0)
        FormatLabel("    %d%02d%02d", m_year, m_month, m_day);
    else if (shortYear)
        FormatLabel("%04d%02d%02d %02d:%02d", m_year, m_month, m_day, m_hour, m_minute);
    else
        FormatIntradayLabel();

    m_open = ParsePrice(openText);
    m_high = ParsePrice(highText);
    m_low = ParsePrice(lowText);
    m_close = ParsePrice(closeText);
    // A low above the open is pulled down to the open. The high and close are kept as sent.
    if (m_low > m_open) m_low = m_open;
    m_volume = ParseVolume(volumeText);
    ComputeChange();
}

// Reading must follow the writing order exactly, since the archive carries no field names. The
// seconds and the merge count are not stored, and a loaded bar starts with second 0.
void CChartSingleQuote::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << m_year << m_month << m_day << m_hour << m_minute;
        ar.Write(m_label.data(), m_label.size());
        ar << m_open << m_high << m_low << m_close << m_volume << m_value << m_change
           << m_percentChange;
    } else {
        ar >> m_year >> m_month >> m_day >> m_hour >> m_minute;
        // The label goes through a raw buffer, and only the part before the first NUL is kept, at
        // most kLabelSize - 1 characters. A stored label without a terminator therefore still ends
        // inside the array.
        std::array<char, kLabelSize> raw{};
        ar.Read(raw.data(), raw.size());
        m_label.fill('\0');
        const auto nul = std::find(raw.begin(), raw.end(), '\0');
        const size_t len = std::min<size_t>(static_cast<size_t>(nul - raw.begin()), kLabelSize - 1);
        std::copy_n(raw.begin(), len, m_label.begin());
        ar >> m_open >> m_high >> m_low >> m_close >> m_volume >> m_value >> m_change >>
            m_percentChange;
        m_second = 0;
    }
}

void CChartSingleQuote::ComputeChange() {
    m_change = m_close - m_open;
    // The percentage is relative to the bar's own open, not to the previous close: open 50 and
    // close 52 give 2 and 4%. An open of zero gives 0 instead of a division by zero.
    m_percentChange = m_open != 0.0 ? m_change / m_open * 100.0 : 0.0;
}

// Folds other into this bar if both fall in the same period and returns 1. A return of 0 leaves
// the bar untouched and tells the caller to start a new one. Codes up to 30 compare buckets of the
// given minutes, 61 dates, 62 weeks, 63 months and 64 quarters. Any other code above 30 merges
// without a check.
int CChartSingleQuote::MergeBar(const CChartSingleQuote& other, int periodCode, int minutes) {
    if (periodCode <= 30) {
        // Floor division: a bar before 06:00 (extended hours) has a bucket of its own rather
        // than sharing the 06:00 one, as the bar builders count them.
        const int64_t len = minutes < 1 ? 1 : minutes;
        // Buckets count from 06:00. With five minutes, 06:03 is 3 and falls in bucket 0, while
        // 05:58 is -2 and falls in bucket -1; plain division would have put both in 0.
        auto bucket = [len](int64_t n) { return n >= 0 ? n / len : -((-n + len - 1) / len); };
        const int64_t mine = bucket((int64_t{m_hour} - 6) * 60 + m_minute);
        const int64_t theirs = bucket((int64_t{other.m_hour} - 6) * 60 + other.m_minute);
        if (mine != theirs || other.m_day != m_day || other.m_month != m_month ||
            other.m_year != m_year)
            return 0;
    } else if (periodCode == 61) {
        // Only a later date is refused, so a bar with the same or an earlier date is merged.
        if (DateKey(*this) < DateKey(other)) return 0;
    } else if (periodCode == 62) {
        // The year has to match as well, so a week that spans New Year is split into two bars.
        if (other.m_year != m_year ||
            WeekNumber(other.m_year, other.m_month, other.m_day) != WeekNumber(m_year, m_month, m_day))
            return 0;
    } else if (periodCode == 63) {
        if (other.m_year != m_year || other.m_month != m_month) return 0;
    } else if (periodCode == 64) {
        // The year too: the same quarter a year later is another bar.
        if (other.m_year != m_year || Quarter(other.m_month) != Quarter(m_month)) return 0;
    }

    // Only the close of other is used; its open, high and low have no effect. That suits a single
    // trade, where all four are the same price.
    if (other.m_close < m_low) m_low = other.m_close;
    if (other.m_close > m_high) m_high = other.m_close;
    m_close = other.m_close;
    // Added in 64 bits, so a sum too large for the field stays at its maximum instead of wrapping
    // to a small volume.
    const uint64_t sum = uint64_t{m_volume} + other.m_volume;
    m_volume = sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(sum);
    ComputeChange();
    ++m_mergeCount;
    return 1;
}

void CChartSingleQuote::StampMarketDate(std::string_view symbolKey) {
    // The first two characters of the key are the country code that selects the market clock.
    const pf::LocalDateTime now = ChartMarketNow(symbolKey.substr(0, 2));
    SetDate(now.year, now.month, now.day);
    // The label keeps its kind: one of eight characters stays a time with seconds, and all others,
    // date-only labels included, become date and time.
    if (std::strlen(m_label.data()) == 8)
        FormatLabel("%02d:%02d:%02d", m_hour, m_minute, m_second);
    else
        FormatIntradayLabel();
}

void CChartSingleQuote::StampMarketTime(std::string_view symbolKey) {
    const pf::LocalDateTime now = ChartMarketNow(symbolKey.substr(0, 2));
    SetTime(now.hour, now.minute, now.second);
    if (std::strlen(m_label.data()) == 8)
        FormatLabel("%02d:%02d:%02d", m_hour, m_minute, m_second);
    else
        FormatIntradayLabel();
}

void CChartSingleQuote::DecodeFractionPrices(int fractionCode) {
    switch (fractionCode) {
    // Any other code means the prices are already decimal and stay as they are. Nothing on the bar
    // records that it has been decoded, so each bar should pass through here once.
    case 8: case 16: case 32: case 64: case 128: case 256: break;
    default: return;
    }
    for (double* p : {&m_open, &m_high, &m_low, &m_close}) {
        if (*p != 0.0 && std::isfinite(*p)) *p = DecodeChartFractionPrice(*p, fractionCode);
    }
}

void CChartSingleQuote::SetDate(int32_t year, int32_t month, int32_t day) {
    m_year = year;
    m_month = month;
    m_day = day;
}

void CChartSingleQuote::SetTime(int32_t hour, int32_t minute, int32_t second) {
    m_hour = hour;
    m_minute = minute;
    m_second = second;
}

// Cuts the text to kLabelSize - 1 characters and fills the rest with NULs. The label is thus
// always terminated, which the strlen calls in the Stamp methods rely on.
void CChartSingleQuote::SetTimeText(std::string_view label) {
    m_label.fill('\0');
    const size_t n = std::min(label.size(), kLabelSize - 1);
    std::copy_n(label.begin(), n, m_label.begin());
    // A NUL inside the text ends the label; nothing after it may linger.
    const auto nul = std::find(m_label.begin(), m_label.end(), '\0');
    std::fill(nul, m_label.end(), '\0');
}

int CChartSingleQuote::WeekNumber(int year, int month, int day) {
    // An invalid month gives -1, which also makes two such dates compare as the same week.
    if (month < 1 || month > 12) return -1;
    const int64_t days = pf::DaysFromCivil(year, month, day);
    const int64_t yday = days - pf::DaysFromCivil(year, 1, 1);
    // 1970-01-01 was a Thursday.
    const int64_t wday = ((days % 7) + 7 + 4) % 7;            // 0 = Sunday
    const int64_t mondayBased = (wday + 6) % 7;               // 0 = Monday
    // Weeks start on Monday, and the days before the year's first Monday are week 0. Sunday 1
    // January 2023 gives (0 + 7 - 6) / 7 = 0, and the Monday after it gives (1 + 7 - 0) / 7 = 1.
    const int64_t w = (yday + 7 - mondayBased) / 7;
    return static_cast<int>(std::clamp<int64_t>(w, -1000000, 1000000));
}

void CChartSingleQuote::FormatLabel(const char* fmt, int a, int b, int c, int d, int e) {
    char buf[96];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // All five numbers are passed whatever the format uses; printf ignores the surplus ones. A
    // format must not ask for more than five, or for anything but int.
    const int n = std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // snprintf returns the length it wanted to write, which may exceed the buffer, so it is cut to
    // what is really there. An error gives an empty label.
    SetTimeText(std::string_view(buf, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)));
}

void CChartSingleQuote::FormatIntradayLabel() {
    FormatLabel("%d%02d%02d %02d:%02d", m_year, m_month, m_day, m_hour, m_minute);
}

// --- point and figure ---------------------------------------------------------------------

double CPointFigureColumn::BoxLevel(double price, double box) {
    // A box that is zero, negative or not finite would spoil the division below, so the price is
    // returned unrounded.
    if (!(box > 0) || !std::isfinite(box) || !std::isfinite(price)) return price;
    // Rounds toward zero to a whole number of boxes: 52.3 with a box of 0.5 gives 52300 / 500 =
    // 104.6, cut to 104, and so 52.0.
    return box * std::trunc(price * 1000 / (box * 1000));
}

// Starts a column from one bar, which is both its start and its end, with the edges rounded to
// boxes. The other constructor takes its top and bottom as given, so its caller must have them on
// box levels already.
CPointFigureColumn::CPointFigureColumn(int direction, const CChartSingleQuote& bar, double box)
    : m_direction(direction) {
    SetStart(bar);
    SetEnd(bar);
    m_top = BoxLevel(bar.GetHigh(), box);
    m_bottom = BoxLevel(bar.GetLow(), box);
}

CPointFigureColumn::CPointFigureColumn(int direction, const CChartSingleQuote& bar, double top,
                                       double bottom)
    : m_direction(direction), m_top(top), m_bottom(bottom) {
    SetStart(bar);
    SetEnd(bar);
}

// Sets the top without comparing it with the present one. The caller must have established that
// the bar really extends the column, or the top would move down.
void CPointFigureColumn::ExtendTop(const CChartSingleQuote& bar, double box) {
    SetEnd(bar);
    m_top = BoxLevel(bar.GetHigh(), box);
}

// The counterpart for the low, with the same condition: a higher low would shorten the column.
void CPointFigureColumn::ExtendBottom(const CChartSingleQuote& bar, double box) {
    SetEnd(bar);
    m_bottom = BoxLevel(bar.GetLow(), box);
}

void CPointFigureColumn::SetStart(const CChartSingleQuote& bar) {
    m_startYear = bar.GetYear();
    m_startMonth = bar.GetMonth();
    m_startDay = bar.GetDay();
    m_startHour = bar.GetHour();
    m_startMinute = bar.GetMinute();
    m_startSecond = bar.GetSecond();
}

void CPointFigureColumn::SetEnd(const CChartSingleQuote& bar) {
    m_endYear = bar.GetYear();
    m_endMonth = bar.GetMonth();
    m_endDay = bar.GetDay();
    m_endHour = bar.GetHour();
    m_endMinute = bar.GetMinute();
    m_endSecond = bar.GetSecond();
}

// Picks a box from a table by the highest price and the period, then halves it once if the price
// range spans too few boxes for a reversal.
double PointFigureBoxSize(double highest, double lowest, int periodCode, int reversalBoxes) {
    // Rows: price bands; columns: daily and longer, 30-minute, up to 5-minute, tick classes.
    static constexpr double kTable[9][4] = {
        {0.025, 0.005, 0.0025, 0.001},  // <= 0.25
        {0.05, 0.01, 0.005, 0.0025},    // < 1
        {0.1, 0.01, 0.005, 0.025},      // < 5
        {0.25, 0.05, 0.02, 0.01},       // < 10
        {0.5, 0.1, 0.05, 0.02},         // < 20
        {1, 0.2, 0.1, 0.05},            // < 100
        {1, 1, 1, 1},                   // < 200
        {5, 1, 0.5, 0.1},               // < 1000
        {50, 10, 5, 1},                 // >= 1000
    };
    // Codes outside these ranges, such as 15 or 101, keep -1 and use a box of 1.
    int column = -1;
    if (periodCode >= 61 && periodCode <= 69) column = 0;
    else if (periodCode == 30) column = 1;
    else if (periodCode <= 5) column = 2;
    else if (periodCode >= 110) column = 3;

    double box = 1.0;
    // A NaN fails every comparison below and would land in the band for the highest prices, so it
    // keeps the default box.
    if (column >= 0 && !std::isnan(highest)) {
        int band;
        if (highest <= 0.25) band = 0;
        else if (highest < 1) band = 1;
        else if (highest < 5) band = 2;
        else if (highest < 10) band = 3;
        else if (highest < 20) band = 4;
        else if (highest < 100) band = 5;
        else if (highest < 200) band = 6;
        else if (highest < 1000) band = 7;
        else band = 8;
        box = kTable[band][column];
    }
    // With a high of 52 on daily bars the box is 1. A low of 48 spans 4 boxes, which is more than
    // a reversal of 3, so the box stays; a low of 50 spans 2, and the box becomes 0.5.
    const double boxes = std::trunc((highest - lowest) / box);
    // Written as a negation so that a NaN range halves the box as well.
    if (!(boxes > reversalBoxes)) box /= 2;
    return box;
}
