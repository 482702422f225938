/*
 * Turns the text of an Axe answer into cell texts and builds the request that asks for it.
 * ReadAxeTable splits a message into table, symbol and fields; FormatAxeRows joins those fields
 * into rows and uses AxeNumber for the averages. No state is kept between calls.
 */
#include "quotes/HammerTable.h"

#include <limits>

#include "net/Subscriptions.h"

namespace {

constexpr char kEtx = '\x03';

std::string Cut(std::string_view s) { return std::string(s.substr(0, kAxeTextWidth)); }

}  // namespace

AxeRead ReadAxeTable(const char* message, int length, CAxeTableMessage& out) {
    if (message == nullptr || length < 2 || message[1] != 'h') return AxeRead::NotAxe;
    std::string_view frame(message, static_cast<size_t>(length));
    if (const size_t etx = frame.find(kEtx, 1); etx != std::string_view::npos) frame = frame.substr(0, etx);
    const std::string_view rest = frame.size() > 5 ? frame.substr(5) : std::string_view{};
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return AxeRead::NoColon;
    // A colon was found past byte 5, so the frame is long enough for byte 3 to exist.
    const char digit = frame[3];
    if (digit < '1' || digit > '4') return AxeRead::BadTable;

    CAxeTableMessage m;
    m.table = digit - '1';
    m.symbol = Cut(rest.substr(0, colon));
    std::string_view fields = rest.substr(colon + 1);
    for (int k = 0; k < kAxeFields; ++k) {
        const size_t comma = fields.find(',');
        m.fields[static_cast<size_t>(k)] = Cut(fields.substr(0, comma));
        if (comma == std::string_view::npos) break;
        fields.remove_prefix(comma + 1);
    }
    // `out` is written only here, so a refused message leaves the caller's value as it was.
    out = std::move(m);
    return AxeRead::Ok;
}

int64_t AxeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Held at each digit, so a long run of digits cannot overflow the 64-bit product.
        if (v > kMax) v = kMax;
    }
    return negative ? -v : v;
}

std::array<CAxeRowTexts, kAxeRows> FormatAxeRows(const CAxeTableMessage& m) {
    const auto field = [&m](int k) -> const std::string& { return m.fields[static_cast<size_t>(k)]; };
    // A count of 0 or none makes the average 0.
    const auto average = [&](int volume, int count) {
        const int64_t c = AxeNumber(field(count));
        return c == 0 ? int64_t{0} : AxeNumber(field(volume)) / c;
    };
    std::array<CAxeRowTexts, kAxeRows> rows;
    // Row 1 takes its bid from fields 3 and 4, its ask from 18 and 19, and its averages from 5 / 4
    // and 20 / 19. The division drops the remainder: volume 1000 over count 3 shows 333.
    for (int r = 0; r < kAxeRows; ++r) {
        CAxeRowTexts& row = rows[static_cast<size_t>(r)];
        row.bid = field(3 * r) + "  " + field(3 * r + 1);
        row.ask = field(15 + 3 * r) + "  " + field(16 + 3 * r);
        row.vol = std::to_string(average(3 * r + 2, 3 * r + 1)) + std::string(kAxeVolSeparator) +
                  std::to_string(average(17 + 3 * r, 16 + 3 * r));
    }
    return rows;
}

std::string ComposeAxeRequest(int table, std::string_view symbol) {
    if (table < 0 || table >= kAxeTables || !IsSubscribableSymbol(symbol)) return {};
    std::string frame = "\x01H";
    frame += static_cast<char>('1' + table);
    frame += symbol;
    frame += '\x03';
    return frame;
}
