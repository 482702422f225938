/*
 * Encodes chart bars and end markers as frames of compact bytes. ComposeChartBarReply writes the
 * date and time through PutSmall, turns each price into text with ChartPriceText and packs that
 * text with PackChartDigits. The offsets keep every encoded byte above the frame and separator
 * bytes, so a reader can split a frame before decoding it. A value that cannot be encoded drops
 * the whole frame rather than sending part of it.
 */
#include "sim/ChartPacking.h"

#include <cmath>
#include <cstdio>

#include "net/ServerFrame.h"

namespace {

constexpr char kSep = '\x04';
// Lifts the smallest value, 0, to byte 45, clear of SOH, ETX and the 0x04 separator.
constexpr int kDateOffset = 45;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Byte(int v) { return static_cast<char>(static_cast<unsigned char>(v)); }

// "00" becomes 8 and "99" becomes 107. A digit without a partner at the end is not written, so
// callers must pass an even number of digits.
void PutPairs(std::string_view digits, std::string& out) {
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(Byte(8 + (digits[i] - '0') * 10 + (digits[i + 1] - '0')));
}

// A value 0..210 as one date or time byte (plus 45); false when it has none.
bool PutSmall(int v, std::string& out) {
    if (v < 0 || v + kDateOffset > 255) return false;
    out.push_back(Byte(v + kDateOffset));
    return true;
}

}  // namespace

// "12.305" packs as 20 (the pair 12), 223 (".3") and 13 (the pair 05). "-3.5" packs as 163 and
// 225, and "0.0725" as 180, 15 and 33.
std::optional<std::string> PackChartDigits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '-';
    std::string_view rest = negative ? text.substr(1) : text;
    // Splits at the first point. A second point stays in the fraction and fails the digit check
    // there.
    const size_t point = rest.find('.');
    std::string intPart(rest.substr(0, point));
    std::string frac = point == std::string_view::npos ? std::string() : std::string(rest.substr(point + 1));
    for (char c : intPart)
        if (!IsDigit(c)) return std::nullopt;
    for (char c : frac)
        if (!IsDigit(c)) return std::nullopt;
    const bool hasPoint = point != std::string_view::npos;

    std::string out;
    if (negative) {
        // An odd digit count lets the sign share a byte with the first digit, which leaves whole
        // pairs. With an even count the sign needs a byte of its own.
        if (intPart.size() % 2 == 1) {
            out.push_back(Byte(160 + (intPart[0] - '0')));
            intPart.erase(0, 1);
        } else {
            out.push_back(Byte(200));
        }
    } else if (!hasPoint && intPart.size() % 2 == 1) {
        // Padding is needed only without a point. With one, the odd last digit goes into the byte
        // that carries the point.
        intPart.insert(0, 1, '0');
    }
    if (!hasPoint) {
        PutPairs(intPart, out);
        return out;
    }
    if (intPart.size() % 2 == 1) {
        // The last integer digit carries the point.
        PutPairs(std::string_view(intPart).substr(0, intPart.size() - 1), out);
        out.push_back(Byte(180 + (intPart.back() - '0')));
    } else {
        PutPairs(intPart, out);
        // "12." is packed like "12.0", because the point needs a digit to share its byte with.
        if (frac.empty()) frac = "0";
        out.push_back(Byte(220 + (frac[0] - '0')));
        frac.erase(0, 1);
    }
    if (frac.size() % 2 == 1) frac.push_back('0');
    PutPairs(frac, out);
    return out;
}

// Rounds to four decimals and strips zeros: 12.3 goes from "12.3000" to "12.3", and 100 from
// "100.0000" over "100." to "100". The stripping stops at the point, which "%.4f" always writes. A
// tiny negative value ends as "-0" and is turned into "0".
std::string ChartPriceText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::optional<std::string> ComposeChartBarReply(char type, std::string_view key, const SimChartBar& bar, bool shortYear) {
    if (!IsSafeFieldText(key) || key.empty()) return std::nullopt;
    std::string f{kFrameSoh, type};
    f.append(key);
    f.push_back(kSep);
    // 2024 gives the bytes 65 and 69 in both forms. With `shortYear` a year before 2000 has no
    // byte and the bar is refused.
    const bool ok = shortYear ? PutSmall(bar.year / 100, f) && PutSmall(bar.year - 2000, f)
                              : PutSmall(bar.year / 100, f) && PutSmall(bar.year % 100, f);
    if (!ok || !PutSmall(bar.month, f) || !PutSmall(bar.day, f)) return std::nullopt;
    f.push_back(kSep);
    // Each number below starts with its own separator, so the empty time of a daily bar shows as
    // two separators in a row.
    if (bar.hour >= 0 && (!PutSmall(bar.hour, f) || !PutSmall(bar.minute, f))) return std::nullopt;
    const std::string numbers[] = {ChartPriceText(bar.open), ChartPriceText(bar.close), ChartPriceText(bar.high),
                                   ChartPriceText(bar.low), std::to_string(bar.volume)};
    for (const std::string& n : numbers) {
        const auto packed = PackChartDigits(n);
        if (!packed) return std::nullopt;
        f.push_back(kSep);
        f += *packed;
    }
    f.push_back(kFrameEtx);
    return f;
}

std::optional<std::string> ComposeChartEndReply(char type, std::string_view key, char marker) {
    if (!IsSafeFieldText(key) || key.empty()) return std::nullopt;
    std::string f{kFrameSoh, type};
    f.append(key);
    f += {kSep, marker, kSep, kFrameEtx};
    return f;
}
