/*
 * Checks an Axe request and builds its answer from a hash of the symbol, the row and the answer
 * number. SimAxeAnswer hashes the symbol into a seed, has Mix scatter it for each of the ten
 * entries, and hands the filled columns to ComposeAxeQuote. No state is kept, so the same symbol
 * and answer number give the same figures.
 */
#include "sim/AxeTables.h"

#include <array>

#include "net/MarketData.h"

namespace {

constexpr std::array<const char*, 10> kLabels{"GSCO", "MSCO", "NITE", "SCHB", "UBSS",
                                              "LEHM", "MLCO", "BEST", "JPMS", "CITI"};

// Spreads each input bit over the whole word, so neighbouring rows and consecutive answer numbers
// get unrelated figures. The multiplications wrap, which is defined for unsigned values.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

}  // namespace

std::optional<std::string> SimAxeAnswer(std::string_view request, uint64_t answerNo) {
    if (request.size() < 5 || request.front() != '\x01' || request.back() != '\x03' || request[1] != 'H')
        return std::nullopt;
    const char digit = request[2];
    const std::string_view symbol = request.substr(3, request.size() - 4);
    if (digit < '1' || digit > '4' || symbol.empty() || symbol.size() > kSymbolWidth) return std::nullopt;
    // Control characters and the separators ',' and ':' would break up the answer's fields. The
    // cast keeps bytes from 0x80 up from counting as negative and being refused.
    for (char c : symbol)
        if (static_cast<unsigned char>(c) < 0x20 || c == ',' || c == ':' || c == 0x7F) return std::nullopt;

    uint64_t seed = 1469598103934665603ULL;
    for (char c : symbol) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    CAxeQuoteMsg m;
    m.head = std::string{'0', digit, '0'};
    m.symbol = std::string(symbol);
    m.columnCount = CAxeQuoteMsg::kColumns;
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r < 5; ++r) {
            const uint64_t h = Mix(seed + static_cast<uint64_t>(side * 5 + r) * 7919 + answerNo * 104729);
            // Each side owns 15 columns, three to a row: side 1, row 2 starts at 15 + 6 = 21, with
            // the label there, the count at 22 and the volume at 23.
            const int base = side * 15 + 3 * r;
            // The top row gets 41 to 80 and the bottom row 1 to 40. Label, count and volume read
            // different bits of the hash, so they vary apart from each other.
            const uint64_t count = 1 + (h % 40) + static_cast<uint64_t>(4 - r) * 10;  // busier rows on top
            m.columns[static_cast<size_t>(base)] = kLabels[(h >> 8) % kLabels.size()];
            m.columns[static_cast<size_t>(base + 1)] = std::to_string(count);
            m.columns[static_cast<size_t>(base + 2)] = std::to_string(count * (100 + ((h >> 16) % 20) * 100));
        }
    }
    return ComposeAxeQuote(m);
}
