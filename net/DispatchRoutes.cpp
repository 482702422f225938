/*
 * Holds the top-list table, the walks that hand a message to windows, and the parsers for symbols
 * and numbers. The dispatcher stores one row at a time, and readers copy a row or a whole table
 * out under the same lock. Unknown market, list or row codes map to -1 and are refused before any
 * cell is touched. RoutedSymbol returns a view into the caller's message, so the result lives only
 * as long as that buffer.
 */
#include "net/DispatchRoutes.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"

CTopListTable g_TopLists;

// ---- top lists --------------------------------------------------------------------------------

int CTopListTable::MarketIndex(char market) {
    switch (market) {
        case 'A': return 0;
        case 'N': return 1;
        case 'Q': return 2;
        default: return -1;
    }
}

int CTopListTable::ListIndex(char list) {
    switch (list) {
        case 'S': return 0;
        case 'W': return 1;
        case 'V': return 2;
        case 'L': return 3;
        case 'G': return 4;
        default: return -1;
    }
}

int CTopListTable::RowIndex(char row) {
    // Rows follow character codes, not hex digits: '9' is 9, ':' is 10, 'A' is 17 and 'C' is 19,
    // the last row.
    const int r = row - '0';
    return r >= 0 && r < kRows ? r : -1;
}

bool CTopListTable::Store(char market, char list, char row, const std::array<std::string_view, kFields>& fields) {
    const int m = MarketIndex(market), l = ListIndex(list), r = RowIndex(row);
    if (m < 0 || l < 0 || r < 0) return false;
    std::lock_guard g(lock_);
    for (int f = 0; f < kFields; ++f) {
        char* cell = cells_[m][l][r][f];
        // Copies at most 29 bytes and zeroes the rest, so a NUL always ends the text and no tail
        // of a longer old value survives for CopyTable's whole-cell copy.
        const size_t n = fields[f].copy(cell, kFieldBytes - 1);
        std::memset(cell + n, 0, kFieldBytes - n);
    }
    return true;
}

CTopListTable::Row CTopListTable::Get(char market, char list, int row) const {
    Row out;
    const int m = MarketIndex(market), l = ListIndex(list);
    if (m < 0 || l < 0 || row < 0 || row >= kRows) return out;
    std::lock_guard g(lock_);
    for (int f = 0; f < kFields; ++f) out[f] = cells_[m][l][row][f];
    return out;
}

bool CTopListTable::CopyTable(int table, RawTable& out) const {
    if (table < 0 || table >= kTables) return false;
    // Undoes market index * kLists + list index: table 7 gives market 1 ('N') and list 2 ('V').
    const int m = table / kLists, l = table % kLists;
    std::lock_guard g(lock_);
    for (int r = 0; r < kRows; ++r)
        for (int f = 0; f < kFields; ++f) std::memcpy(out[r][f].data(), cells_[m][l][r][f], kFieldBytes);
    return true;
}

void CTopListTable::Clear() {
    std::lock_guard g(lock_);
    std::memset(cells_, 0, sizeof cells_);
}

// ---- window registries ------------------------------------------------------------------------

int SendToWindowsOfKinds(std::initializer_list<WindowKind> kinds, const char* message, short length) {
    int reached = 0;
    for (WindowKind kind : kinds) {
        GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* window) {
            short copy = length;  // a window may not change what the next one sees
            window->OnServerMessage(message, &copy, 0);
            ++reached;
        });
    }
    return reached;
}

int SendToFirstWindowOfKind(WindowKind kind, const char* message, short length) {
    int reached = 0;
    GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* window) {
        // The walk still visits the remaining windows; this flag makes it pass over them after the
        // first.
        if (reached) return;
        short copy = length;
        window->OnServerMessage(message, &copy, 0);
        reached = 1;
    });
    return reached;
}

// ---- field readers ----------------------------------------------------------------------------

std::optional<std::string_view> RoutedSymbol(const char* message, int length, int offset) {
    if (offset <= 0) return std::nullopt;
    // The text before the ETX.
    const int end = length > 0 && message[length - 1] == kFrameEtx ? length - 1 : length;
    // The offset names the byte before the symbol: in SOH, '3', "ABC,..." offset 1 starts at byte
    // 2 and yields "ABC".
    const int start = offset + 1;
    if (start >= end) return std::nullopt;
    int stop = start;
    while (stop < end && message[stop] != ',') ++stop;
    const auto n = static_cast<size_t>(stop - start);
    if (n == 0 || n > kMaxSubscriptionSymbol) return std::nullopt;
    return std::string_view(message + start, n);
}

namespace {

// A plain decimal ("-123.4500") whose digits fit a double exactly, as the division of two exact
// doubles, which rounds once and so gives what from_chars gives; false for anything else.
bool ShortDecimal(const char* p, const char* end, double& out) {
    // 10^22 is the largest power of ten a double holds exactly, so the table ends there and longer
    // fractions are refused below.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        // Unsigned arithmetic wraps characters below '0' to huge values, so one comparison rejects
        // every non-digit. Nineteen digits, leading zeros included, cannot overflow 64 bits.
        const unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d > 9 || ++digits > 19) return false;
        mantissa = mantissa * 10 + d;
        decimals += point;
    }
    // Refuses a lone "-" or ".", and mantissas above 2^53, where doubles stop holding every
    // integer. For "123.45" the mantissa is 12345 with 2 decimals, giving 12345 / 100.
    if (digits == 0 || mantissa > (uint64_t{1} << 53) || decimals > 22) return false;
    const double v = static_cast<double>(mantissa) / kPow10[decimals];
    out = negative ? -v : v;
    return true;
}

}  // namespace

std::optional<double> NumberField(std::string_view text) {
    if (text.empty()) return 0.0;
    double v = 0;
    const char* first = text.data();
    if (*first == '+') ++first;  // from_chars takes no leading plus
    // Prices and sizes are short decimals: no need for the general reader.
    if (ShortDecimal(first, text.data() + text.size(), v)) return v;
    // Reached by exponents such as "1e5", by long digit strings and by malformed text.
    const auto [p, ec] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    // from_chars stops quietly at trailing text and accepts "inf" and "nan", hence the end and
    // finiteness checks.
    if (ec != std::errc{} || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}
