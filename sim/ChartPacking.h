#pragma once
// The chart server's side of its replies: the packed number encoding (two characters per byte
// where it can) and the composer of the SRV_CHART_DATA frames, bars and end markers. Pure
// functions; the client's decoder is the inverse.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Packs a decimal text ("12.305", "-3.5", "100", "0.0725") into packed bytes: two digits as one
// byte (8 + value), "d." as 180 + d, ".d" as 220 + d, "-d" as 160 + d, a lone '-' as 200. A run
// that would leave one digit alone gets a zero where the value stays the same (a leading zero
// before an integer part, a trailing zero after a fraction), so "100" unpacks as "0100".
// nullopt for anything but an optional '-', digits and at most one point.
std::optional<std::string> PackChartDigits(std::string_view text);

// The shortest decimal text of a price to the cent (or finer): "12.3", "100", "-0.05".
std::string ChartPriceText(double value);

// One bar of a reply. A daily bar has hour < 0 (its time field is empty).
struct SimChartBar {
    int year = 2000, month = 1, day = 1;
    int hour = -1, minute = 0;
    double open = 0, close = 0, high = 0, low = 0;
    int64_t volume = 0;
};

// SOH, `type`, key, 0x04, date (4 bytes, value + 45: century, year in century, month, day; with
// `shortYear` a first byte the client skips and year - 2000), 0x04, time (hour + 45, minute + 45;
// empty for a daily bar), then open, close, high, low and volume packed, 0x04 between, ETX.
// nullopt when the key could break the frame or a date value has no byte.
std::optional<std::string> ComposeChartBarReply(char type, std::string_view key, const SimChartBar& bar,
                                                bool shortYear = false);
// An end marker: SOH, `type`, key, 0x04, marker ('@' end, '*' no data, '$' refused), 0x04, ETX.
std::optional<std::string> ComposeChartEndReply(char type, std::string_view key, char marker);
