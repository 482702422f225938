/*
 * Converts futures prices between doubles and text whose last digits count fractions of a point,
 * and remembers the notation of each contract. Parsing splits one whole number into points and
 * count, formatting does the reverse by truncation, and both treat other codes as plain decimals.
 * The later half keeps one process-wide table behind a reader-writer lock, filled by
 * NoteFuturesNotation from quote descriptors. A quote is noted before its text is valued:
 * FuturesQuotePrice does both, while a window takes the code first and passes it to
 * ReadFuturesPrice and FuturesPriceText.
 */
#include "shell/controls/FractionPrice.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

// Two-digit codes count in 8ths, 16ths, 32nds; three-digit codes in 320ths.
int Denominator(char code) {
    switch (code) {
    case 'a': return 8;
    case 'b': return 16;
    case 'c': return 32;
    default: return 320;
    }
}

bool IsThreeDigitCode(char code) { return code == 'd' || code == 'e' || code == 'f'; }

// atoi's reading, held at the int range instead of overflowing.
int32_t ReadWhole(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t n = 0;
    // One above the int maximum, so that the size of the int minimum still fits. Longer numbers
    // are pinned here and the positive case gives one back: "3000000000" becomes 2147483647 and
    // "-3000000000" becomes -2147483648.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > kLimit) n = kLimit;
    }
    if (negative) return static_cast<int32_t>(-n);
    return static_cast<int32_t>(n >= kLimit ? kLimit - 1 : n);
}

double ReadDecimal(std::string_view text) {
    // strtod wants a terminated text.
    const std::string copy(text.substr(0, text.find('\0')));
    return std::strtod(copy.c_str(), nullptr);
}

int TruncToInt(double v) {
    // Casting a NaN or an out-of-range double to int is undefined, so those cases are settled
    // before the cast.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::string Format(double value, int sign, char code, bool compact) {
    char buf[512];
    if (!IsFractionCode(code)) {
        const int n = std::snprintf(buf, sizeof buf, "%.7f", value);
        if (n >= 0 && static_cast<size_t>(n) >= sizeof buf) {
            std::string big(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(big.data(), big.size(), "%.7f", value);
            big.resize(static_cast<size_t>(n));
            return big;
        }
        return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    }
    // A negative value is its size with the sign turned, so the count never prints a minus.
    if (value < 0) {
        value = -value;
        sign = -sign;
    }
    // The count comes from the value's own fraction, so a value held at the int range still
    // shows a sane count.
    const double truncated = std::trunc(value);
    const int whole = TruncToInt(truncated);
    // For 105.5 under 'c' this is 0.5 * 32 = 16, shown as "105 16". Under 'e' 105.0078125 gives
    // 2.5, cut to 2, and parsing adds the lost half back on seeing that last digit. An infinite
    // value leaves a NaN here, which counts as 0.
    const int count = TruncToInt((value - truncated) * Denominator(code));
    // The product only overflows when the whole part sits at the edge of the range.
    const int64_t shown = int64_t{whole} * sign;
    // The count is padded to a fixed width because the compact form has no other mark of where the
    // whole part ends: 105.15625 under 'c' is "10505".
    const char* fmt = IsThreeDigitCode(code) ? (compact ? "%lld%03d" : "%lld %03d") : (compact ? "%lld%02d" : "%lld %02d");
    const int n = std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(shown), count);
    std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
    // Below one point the whole part is 0, which carries no sign: a loss must still read as one.
    if (sign < 0 && whole == 0 && count != 0) text.insert(0, 1, '-');
    return text;
}

size_t CopyOut(const std::string& s, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    // One byte is held back for the terminator: "105 16" into 4 bytes becomes "105" and 3 is
    // returned.
    const size_t n = s.size() < size ? s.size() : size - 1;
    s.copy(buffer, n);
    buffer[n] = '\0';
    return n;
}

}  // namespace

double FractionTickSize(char code) {
    // Each code doubles the denominator of the one before, so 'c' gives 8 << 2 = 32. The range
    // check keeps the shift from going negative.
    return IsFractionCode(code) ? 1.0 / static_cast<double>(8 << (code - 'a')) : 0.0;
}

bool IsFractionCode(char code) { return code >= 'a' && code <= 'f'; }

void ParseFractionPrice(std::string_view text, double& result, char code) {
    if (!IsFractionCode(code)) {
        result = ReadDecimal(text);
        return;
    }
    const int32_t n = ReadWhole(text);
    if (!IsThreeDigitCode(code)) {
        // Division and remainder both cut toward zero, so points and count share the sign: 10516
        // under 'c' is 105 + 16/32 = 105.5 and -10516 is -105.5.
        result = n / 100 + (n % 100) * (1.0 / Denominator(code));
        return;
    }
    // These three digits are tenths of a 32nd. Under 'e' "105162" leaves 162, read as (16.2 +
    // 0.05) / 32 = 0.5078125; under 'd' "105160" leaves 160 / 320 = 0.5.
    const int32_t rest = n % 1000;
    // Quarter 32nds: the digits 2 and 7 stand for .25 and .75, half a tenth short.
    if (code == 'e' && (n % 10 == 2 || n % 10 == 7))
        result = n / 1000 + (rest * 0.1 + 0.05) * 0.03125;
    else
        result = n / 1000 + rest * 0.003125;
}

double ParseFractionPrice(std::string_view text, char code) {
    double v = 0.0;
    ParseFractionPrice(text, v, code);
    return v;
}

std::optional<double> ReadTypedFractionPrice(std::string_view text, char code) {
    if (!IsFractionCode(code)) return std::nullopt;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const size_t width = IsThreeDigitCode(code) ? 3 : 2;
    std::string_view whole = text, count;
    if (const size_t blank = text.find(' '); blank != std::string_view::npos) {
        whole = text.substr(0, blank);
        count = text.substr(blank + 1);
        // A second blank falls into the count, where this length test or the digit loop below
        // turns it down.
        if (count.empty() || count.size() > width) return std::nullopt;
    } else if (text.size() <= width) {
        whole = {};
        count = text;
    } else {
        whole = text.substr(0, text.size() - width);
        count = text.substr(text.size() - width);
    }
    // An empty text arrives here with an empty count. The 15-digit cap keeps w clear of overflow
    // and small enough for a double to hold exactly.
    if (count.empty() || whole.size() + count.size() > 15) return std::nullopt;
    long long w = 0;
    int n = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        w = w * 10 + (c - '0');
    }
    for (char c : count) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // Without this, "105 32" under 'c' would quietly become 106.
    if (n >= Denominator(code)) return std::nullopt;
    double fraction = n / static_cast<double>(Denominator(code));
    if (code == 'e') {
        // Quarter 32nds: the last digit 0, 2, 5 or 7; 2 and 7 stand half a tenth short.
        const int last = n % 10;
        if (last != 0 && last != 2 && last != 5 && last != 7) return std::nullopt;
        // 162 becomes 162.5 / 320 = 0.5078125, the value ParseFractionPrice gives for the same
        // digits.
        if (last == 2 || last == 7) fraction = (n + 0.5) / 320.0;
    }
    return static_cast<double>(w) + fraction;
}

std::string FormatFractionPrice(double value, int sign, char code) { return Format(value, sign, code, false); }

size_t FormatFractionPrice(double value, char* buffer, size_t size, int sign, char code) {
    return CopyOut(Format(value, sign, code, false), buffer, size);
}

std::string FormatFractionPriceCompact(double value, int sign, char code) { return Format(value, sign, code, true); }

size_t FormatFractionPriceCompact(double value, char* buffer, size_t size, int sign, char code) {
    return CopyOut(Format(value, sign, code, true), buffer, size);
}

// Counts characters from the end without looking at them, so the text must still be compact: "105
// 16" under 'c' would get a second blank.
void InsertFractionBlank(std::string& text, char code) {
    if (!IsFractionCode(code)) return;
    const size_t digits = IsThreeDigitCode(code) ? 3 : 2;
    if (text.size() < digits + 1) return;
    text.insert(text.size() - digits, 1, ' ');
}

std::string& TrimDecimals(std::string& text, int digits) {
    if (digits > 7) return text;
    if (digits < 0) digits = 0;
    // The sum is signed so that a text shorter than the cut goes below zero instead of wrapping.
    // "105.5000000" with 2 digits gives 11 + 2 - 7 = 6 and leaves "105.50".
    const long long at = static_cast<long long>(text.size()) + digits - 7;
    if (at >= 0 && static_cast<size_t>(at) < text.size()) text.resize(static_cast<size_t>(at));
    return text;
}

// ---- the notation of each futures contract -----------------------------------------------------

namespace {

// One lock guards both maps. Their transparent comparator accepts a string_view, so a lookup
// builds no string.
struct NotationTable {
    std::shared_mutex lock;
    std::map<std::string, char, std::less<>> codes;
    std::map<std::string, int, std::less<>> decimals;   // '0'..'9' named by a descriptor
};

// A digit names the decimals; a fraction code takes them back; anything else ('g' in the
// trades of a contract whose records name its digit) leaves them.
void NoteDecimals(NotationTable& t, std::string_view symbol, std::string_view descriptor) {
    if (descriptor.size() < 2 || symbol.empty()) return;
    if (descriptor[1] >= 'b' && descriptor[1] <= 'f') {
        std::unique_lock g(t.lock);
        const auto it = t.decimals.find(symbol);
        if (it != t.decimals.end()) t.decimals.erase(it);
        return;
    }
    if (descriptor[1] < '0' || descriptor[1] > '9') return;
    const int digits = descriptor[1] - '0';
    {
        // A quote that names the digit already kept is settled under the shared lock, without
        // holding up other readers.
        std::shared_lock g(t.lock);
        const auto it = t.decimals.find(symbol);
        if (it != t.decimals.end() && it->second == digits) return;
    }
    std::unique_lock g(t.lock);
    // The lock was let go in between and another thread may have added the symbol, so it is looked
    // up again. A full table still updates the symbols it holds.
    const auto it = t.decimals.find(symbol);
    if (it != t.decimals.end()) it->second = digits;
    else if (t.decimals.size() < kMaxFuturesNotations) t.decimals.emplace(std::string(symbol), digits);
}

NotationTable& Notations() {
    static NotationTable table;
    return table;
}

}  // namespace

char FuturesNotationOfDescriptor(std::string_view descriptor) {
    if (descriptor.size() < 2) return 0;
    const char c = descriptor[1];
    if (c >= 'b' && c <= 'f') return c;
    // 'a' is read by the conversions, but its contracts are quoted in decimals.
    if (c == 'a' || (c >= 'g' && c <= 'i') || (c >= '0' && c <= '9')) return 'g';
    return 0;
}

char NoteFuturesNotation(std::string_view symbol, std::string_view descriptor, bool record) {
    NotationTable& t = Notations();
    // This call and FuturesNotation below take the lock themselves, so neither may run while it is
    // held: one thread cannot lock a shared_mutex twice.
    NoteDecimals(t, symbol, descriptor);
    char named = FuturesNotationOfDescriptor(descriptor);
    if (named == 0) {
        const char known = FuturesNotation(symbol);
        // A quote that names nothing falls back on what was kept. Only a full record goes on to
        // settle an unknown contract, as decimal.
        if (known != 0 || !record) return known;
        named = 'g';
    }
    {
        std::shared_lock g(t.lock);
        const auto it = t.codes.find(symbol);
        if (it != t.codes.end() && it->second == named) return named;
    }
    std::unique_lock g(t.lock);
    const auto it = t.codes.find(symbol);
    if (it != t.codes.end()) it->second = named;
    else if (t.codes.size() < kMaxFuturesNotations && !symbol.empty()) t.codes.emplace(std::string(symbol), named);
    return named;
}

char FuturesNotation(std::string_view symbol) {
    NotationTable& t = Notations();
    std::shared_lock g(t.lock);
    const auto it = t.codes.find(symbol);
    return it != t.codes.end() ? it->second : 0;
}

char FuturesFractionCode(std::string_view symbol) {
    const char c = FuturesNotation(symbol);
    return c >= 'b' && c <= 'f' ? c : 0;
}

double FuturesQuotePrice(std::string_view symbol, std::string_view descriptor, std::string_view text, bool record) {
    const char notation = NoteFuturesNotation(symbol, descriptor, record);
    if (notation == 0) return 0.0;
    // The blank is no fraction code, which sends decimal contracts down the strtod path. That path
    // accepts "inf" and "nan" and overflows to infinity, hence the finite test.
    const double v = ParseFractionPrice(text, notation == 'g' ? ' ' : notation);
    return std::isfinite(v) ? v : 0.0;
}

double FuturesTickSize(std::string_view descriptor, double stated) {
    // A zero step doubles as the sign that the character is no fraction code. An 'a' still gives
    // 1/8 here, although its prices are read as decimals.
    const double t = descriptor.size() >= 2 ? FractionTickSize(descriptor[1]) : 0.0;
    return t != 0.0 ? t : stated;
}

int FuturesDecimals(std::string_view symbol) {
    NotationTable& t = Notations();
    std::shared_lock g(t.lock);
    const auto it = t.decimals.find(symbol);
    return it != t.decimals.end() ? it->second : -1;
}

std::string FuturesDecimalText(std::string_view symbol, double value, std::string_view text) {
    const int digits = FuturesDecimals(symbol);
    if (digits < 0 || !std::isfinite(value)) return std::string(text);
    char buf[64];
    // Unlike the fraction formats, printf rounds: 105.126 with 2 digits shows as "105.13". A
    // result too long for the buffer gives way to the original text instead of being cut.
    const int n = std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n)) : std::string(text);
}

void ForgetFuturesNotations() {
    NotationTable& t = Notations();
    std::unique_lock g(t.lock);
    t.codes.clear();
    t.decimals.clear();
}

char FuturesReadingCode(std::string_view symbol, std::string_view descriptor, bool record) {
    const char notation = NoteFuturesNotation(symbol, descriptor, record);
    if (notation == 0) return 0;
    // The table's 'g' becomes a blank here, while 0 stays separate so that a caller can tell an
    // unknown contract from a decimal one.
    return notation >= 'b' && notation <= 'f' ? notation : ' ';
}

void TakeFuturesReading(std::string_view symbol, std::string_view descriptor, bool record, int& fraction, char& code) {
    const char c = FuturesReadingCode(symbol, descriptor, record);
    // Leaving here keeps flag and code a matching pair: both are written or neither is.
    if (c == 0) return;
    fraction = c != ' ' ? 1 : 0;
    code = c;
}

double ReadFuturesPrice(std::string_view text, char code) {
    const double v = ParseFractionPrice(text, code);
    return std::isfinite(v) ? v : 0.0;
}

std::string FuturesPriceText(std::string_view text, char code) {
    std::string shown(text);
    InsertFractionBlank(shown, code);
    return shown;
}

double DecodeChartFractionPrice(double p, int divisor) {
    // trunc and fmod keep the sign of the price, so the parts add up for negative prices too:
    // -10516 under 32 gives -105 - 16/32 = -105.5.
    const double i = std::trunc(p);
    switch (divisor) {
    // 1054 gives 105 + 4 * 0.25 / 8 = 105.125.
    case 8: return std::trunc(p * 0.1) + std::fmod(i, 10.0) * 0.25 / 8;
    case 16: return std::trunc(p * 0.01) + std::fmod(i, 100.0) * 0.5 / 16;
    case 32: return std::trunc(p * 0.01) + std::fmod(i, 100.0) / 32;
    case 64: return std::trunc(p * 0.001) + std::fmod(i, 1000.0) * 0.2 / 64;
    case 128: {
        double r = std::fmod(i, 1000.0);
        // Eighths of a 32nd are sent with their last digit cut: ...2 is .25, ...7 is .75.
        const double digit = std::fmod(std::fabs(r), 10.0);
        // 105162 gives 105 + 162.5 * 0.4 / 128 = 105.5078125, as code 'e' does. The half follows
        // the sign so that a negative count also moves away from zero.
        if (digit == 2.0 || digit == 7.0) r += r < 0 ? -0.5 : 0.5;
        return std::trunc(p * 0.001) + r * 0.4 / 128;
    }
    case 256: return std::trunc(p * 0.001) + std::fmod(i, 1000.0) * 0.003125;
    default: return p;
    }
}

int ChartPriceDivisor(char code) { return IsFractionCode(code) ? 8 << (code - 'a') : 1; }
