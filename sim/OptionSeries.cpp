/*
 * Derives option series from an underlying's reference price and a date, and converts between
 * series and the keys that name them. A key holds only a month letter and a place on the ladder,
 * so reading back the same strike takes the same reference price that wrote it. A chain request is
 * parsed first, then narrowed to expirations and strike indexes, which OptionKey turns into keys.
 * Nothing is kept between calls, and the calendar work follows the machine's local time zone.
 */
#include "sim/OptionSeries.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chartdata/OptionModels.h"
#include "net/ServerFrame.h"

namespace {

constexpr const char* kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr double kVolatility = 0.30;
constexpr double kInterest = 0.04;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsRootChar(char c) { return IsCapital(c) || (c >= '0' && c <= '9') || c == '.'; }

// 0 Sunday .. 6 Saturday.
int Weekday(int year, int month, int day) {
    // mktime fills in tm_wday from the date. Noon keeps a daylight saving shift from moving the
    // result to a neighbouring day.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm.tm_wday;
}

}  // namespace

int ThirdFriday(int year, int month) {
    const int first = Weekday(year, month, 1);
    // Adding 7 keeps the remainder from going negative when the 1st is a Saturday. December 2026
    // starts on a Tuesday: (5 - 2 + 7) % 7 is 3, so the first Friday is the 4th and the third the
    // 18th.
    const int firstFriday = 1 + (5 - first + 7) % 7;
    return firstFriday + 14;
}

std::vector<SimExpiration> OptionExpirations(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    int year = tm.tm_year + 1900, month = tm.tm_mon + 1;
    // The front month's expiration is still to come (its day included).
    if (tm.tm_mday > ThirdFriday(year, month) && ++month > 12) {
        // The month is raised only once the third Friday is behind, since && stops early. On 19
        // December 2026 it reaches 13 and wraps to January 2027.
        month = 1;
        ++year;
    }
    std::vector<SimExpiration> out;
    for (int i = 0; i < kOptionExpirations; ++i) {
        out.push_back({year, month, ThirdFriday(year, month)});
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return out;
}

int DemoOptionMonth(std::time_t now) {
    const std::vector<SimExpiration> months = OptionExpirations(now);
    std::tm day{};
    day.tm_year = months.front().year - 1900;
    day.tm_mon = months.front().month - 1;
    day.tm_mday = months.front().day;
    day.tm_hour = 23;
    day.tm_isdst = -1;
    const double left = std::difftime(std::mktime(&day), now);
    // Counted to 23:00 on the expiration day. For 18 December 2026 the switch to January comes
    // just after 23:00 on the 11th.
    return left < 7 * 24 * 3600.0 ? months[1].month : months.front().month;
}

std::string DemoOptionKey(std::time_t now) { return OptionKey("USMSFT", DemoOptionMonth(now), true, kOptionAtTheMoney); }

double OptionStrikeStep(double price) {
    if (price < 25) return 1;
    if (price < 100) return 2.5;
    if (price < 250) return 5;
    return 10;
}

std::array<double, kOptionStrikes> OptionStrikeLadder(double referencePrice) {
    const double step = OptionStrikeStep(referencePrice);
    const double centre = std::round(referencePrice / step) * step;
    std::array<double, kOptionStrikes> ladder{};
    for (int i = 0; i < kOptionStrikes; ++i) {
        const double k = std::round((centre + (i - kOptionAtTheMoney) * step) * 100.0) / 100.0;
        // Unlisted strikes keep their slot as 0, so an index still matches its strike letter. At a
        // price of 8 the step is 1, slots 0 to 2 are 0 and slot 3 is strike 1.
        ladder[static_cast<size_t>(i)] = k > 0 ? k : 0;
    }
    return ladder;
}

char OptionMonthLetter(int month, bool call) { return static_cast<char>((call ? 'A' : 'M') + (month - 1)); }

std::string OptionKey(std::string_view underlying, int month, bool call, int strikeIndex) {
    if (month < 1 || month > 12 || strikeIndex < 0 || strikeIndex >= kOptionStrikes) return {};
    std::string key(underlying);
    key += OptionMonthLetter(month, call);
    key += static_cast<char>('A' + strikeIndex);
    return key.size() <= 19 ? key : std::string{};
}

std::optional<SimOptionCode> DecodeOptionKey(std::string_view key) {
    // Market code, at least one root character, month letter, strike letter.
    if (key.size() < 5 || key.size() > 19) return std::nullopt;
    if (!IsCapital(key[0]) || !IsCapital(key[1])) return std::nullopt;
    // The size check above leaves at least one root character, so front() below is valid.
    const std::string_view root = key.substr(2, key.size() - 4);
    if (!std::all_of(root.begin(), root.end(), IsRootChar) || !IsCapital(root.front())) return std::nullopt;
    const char m = key[key.size() - 2], s = key[key.size() - 1];
    if (m < 'A' || m > 'X' || s < 'A' || s >= 'A' + kOptionStrikes) return std::nullopt;
    SimOptionCode c;
    c.underlying = std::string(key.substr(0, key.size() - 2));
    c.call = m < 'M';
    // Undoes OptionMonthLetter: 'L' is a December call, 'M' a January put.
    c.month = (c.call ? m - 'A' : m - 'M') + 1;
    c.strikeIndex = s - 'A';
    return c;
}

std::string SimOptionSeries::ContractText() const {
    // A default expiration has month 0, which would index before the table.
    const int m = std::clamp(expiration.month, 1, 12);
    return std::string(kMonthNames[m - 1]) + " " + std::to_string(expiration.day) + " " + std::to_string(expiration.year);
}

bool ReadOptionChainRequest(std::string_view frame, SimChainRequest& out) {
    if (frame.size() < 4 || frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != 'A') return false;
    std::string_view p = frame.substr(2, frame.size() - 3);
    std::vector<std::string_view> f;
    while (!p.empty() && p.front() == ',') {
        p.remove_prefix(1);
        const size_t comma = p.find(',');
        f.push_back(p.substr(0, comma));
        // The comma stays at the front for the next round, so each field must be introduced by
        // one, and a trailing comma counts as an extra empty field.
        p = comma == std::string_view::npos ? std::string_view{} : p.substr(comma);
    }
    if (!p.empty() || f.size() != 6 || f[0] != "4" || f[1].size() != 1 || f[3] != "1.6" || f[5] != "1") return false;
    const char code = f[1][0];
    if (!((code >= '1' && code <= '9') || (code >= 'A' && code <= 'F'))) return false;
    const std::string_view symbol = f[2];
    if (symbol.empty() || symbol.size() > 19 ||
        !std::all_of(symbol.begin(), symbol.end(), [](char c) { return c > ' ' && c < 0x7f && c != ','; }))
        return false;
    int count = -1;
    const auto [end, ec] = std::from_chars(f[4].data(), f[4].data() + f[4].size(), count);
    if (ec != std::errc{} || end != f[4].data() + f[4].size() || count < 0 || count > 99) return false;
    // Written only after all checks pass, so a refused frame leaves out unchanged.
    out.monthCode = code;
    out.underlying = std::string(symbol);
    out.count = count;
    return true;
}

std::vector<SimExpiration> ChainExpirations(char monthCode, const std::vector<SimExpiration>& listed) {
    if (listed.empty()) return {};
    switch (monthCode) {
    case 'D': return {listed.front()};
    case 'E': return {listed.begin(), listed.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(listed.size()))};
    case 'F': return listed;
    default: break;
    }
    // Month 0 matches no expiration, so an unknown code gives an empty list.
    int month = 0;
    if (monthCode >= '1' && monthCode <= '9') month = monthCode - '0';
    else if (monthCode >= 'A' && monthCode <= 'C') month = 10 + (monthCode - 'A');
    std::vector<SimExpiration> out;
    for (const SimExpiration& e : listed)
        if (e.month == month) out.push_back(e);
    return out;
}

std::vector<int> ChainStrikes(const std::array<double, kOptionStrikes>& ladder, double price, int count) {
    std::vector<int> listed;
    for (int i = 0; i < kOptionStrikes; ++i)
        if (ladder[static_cast<size_t>(i)] > 0) listed.push_back(i);
    if (count <= 0) return listed;
    // The first listed strike at or above the price; `count` below it and `count` from it.
    const auto at = std::find_if(listed.begin(), listed.end(), [&](int i) { return ladder[static_cast<size_t>(i)] >= price; });
    // Positions count listed strikes only. On a ladder of 2.5 to 50 with a price of 27.4 and a
    // count of 2, pos is 10 and the result is 22.5, 25, 27.5 and 30. A price above the ladder
    // leaves only strikes below it.
    const std::ptrdiff_t pos = at - listed.begin();
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, pos - count);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(listed.size()), pos + count);
    return {listed.begin() + from, listed.begin() + to};
}

std::time_t ExpirationClose(const SimExpiration& e) {
    std::tm tm{};
    tm.tm_year = e.year - 1900;
    tm.tm_mon = e.month - 1;
    tm.tm_mday = e.day;
    tm.tm_hour = 16;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

double YearsToExpiration(std::time_t close, std::time_t now) {
    // The one-hour floor also covers a series already past its close, and keeps the time
    // Black-Scholes divides by above 0.
    const double seconds = std::max(3600.0, std::difftime(close, now));
    return seconds / (365.0 * 24 * 3600);
}

double OptionTheoreticalValue(bool call, double underlying, double strike, double years) {
    // Listed equity options are American: never worth less than exercising now.
    const double intrinsic = std::max(0.0, call ? underlying - strike : strike - underlying);
    // The floor matters for puts deep in the money: strike 100, underlying 50 and one year give
    // about 46.2 by the formula, less than the 50 from exercising.
    return std::max(intrinsic, BlackScholesValue(call ? 1 : 0, kInterest, years, strike, underlying, kVolatility, 0.0));
}

double OptionTick(double price) { return price < 3.0 ? 0.05 : 0.10; }
