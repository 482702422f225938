/*
 * Turns the item texts of clients into checked values, and quote names and prices back into text.
 * A raw text goes through DecodeDdeItemText first; a parser then cuts it at '?' with DdeItemPart
 * and cuts the symbol part at '_'. The parts are views into the caller's text, so they live no
 * longer than that text, while the structs handed out hold their own copies. Requests and charts
 * share KindOf and IsSafeSymbol, so both accept the same kinds and symbols.
 */
#include "net/DdeQuoteItems.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace {

// The casts matter: std::tolower is undefined for a negative char, which a byte from 0x80 up can
// be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A symbol goes into a subscription frame: nothing that separates fields there.
bool IsSafeSymbol(std::string_view s) {
    if (s.empty() || s.size() > kDdeMaxSymbolLength) return false;
    // Reading the bytes as unsigned lets those from 0x80 up pass; as signed chars they would
    // compare below 0x20 and be refused.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == ',' || c == '?') return false;
    }
    return true;
}

// Folds 'I' into 'S', so a stock and an index request for one symbol mean the same thing. Returns
// 0 for an unknown letter and for text that is not exactly one character long.
char KindOf(std::string_view k) {
    if (k.size() != 1) return 0;
    switch (std::toupper(static_cast<unsigned char>(k[0]))) {
        case 'S': case 'I': return 'S';
        case 'O': return 'O';
        case 'F': return 'F';
        default: return 0;
    }
}

// The position is the index that QuoteValue switches on, so a change of order here needs the same
// change there.
constexpr std::array<const char*, kDdeQuoteItemCount> kNames = {
    "bid", "ask", "bidSize", "askSize", "high", "low", "close", "volume",
    "open", "pre_close", "VWAP", "Shares", "LockedShares", "UpDownTick", "LastTradeTime"};

}  // namespace

std::string DecodeDdeItemText(std::string_view item) {
    static constexpr std::array<std::pair<std::string_view, char>, 3> kWords = {
        {{"usdollar", '$'}, {"_colon_", ':'}, {"singleSpace", ' '}}};
    std::string out;
    out.reserve(item.size());
    size_t i = 0;
    while (i < item.size()) {
        bool replaced = false;
        for (const auto& [word, c] : kWords) {
            // Words match by exact case, and substr shortens itself near the end, so a cut-off
            // word is copied as it stands. "a_colon_b" becomes "a:b"; the output is not scanned
            // again.
            if (item.substr(i, word.size()) == word) {
                out += c;
                i += word.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += item[i++];
    }
    return out;
}

// For "x?req?ABC_S" and index 2 the start moves to 2, then to 6, giving "ABC_S". A trailing '?'
// yields an empty part, not nullopt.
std::optional<std::string_view> DdeItemPart(std::string_view item, size_t index) {
    size_t start = 0;
    for (size_t n = 0; n < index; ++n) {
        const size_t q = item.find('?', start);
        if (q == std::string_view::npos) return std::nullopt;
        start = q + 1;
    }
    const size_t end = item.find('?', start);
    return item.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<CDdeRequestItem> ParseDdeRequestItem(std::string_view item) {
    if (item.size() < 6 || item.size() > kDdeMaxItemLength) return std::nullopt;
    const auto alias = DdeItemPart(item, 0);
    const auto name = DdeItemPart(item, 1);
    const auto third = DdeItemPart(item, 2);
    if (!alias || !name || !third || alias->empty() || alias->size() > kDdeMaxAliasLength) return std::nullopt;
    if (!EqualNoCase(*name, "req")) return std::nullopt;
    const size_t us = third->find('_');
    if (us == std::string_view::npos) return std::nullopt;
    const std::string_view symbol = third->substr(0, us);
    std::string_view kind = third->substr(us + 1);
    // Anything after a second '_' is dropped: "ABC_S_x" has the kind "S". The symbol ends at the
    // first '_', so it cannot contain one.
    if (const size_t us2 = kind.find('_'); us2 != std::string_view::npos) kind = kind.substr(0, us2);
    const char k = KindOf(kind);
    if (!k || !IsSafeSymbol(symbol)) return std::nullopt;
    CDdeRequestItem out;
    out.alias = std::string(*alias);
    out.symbol = std::string(symbol);
    out.kind = k;
    // The name part exists, so a '?' surely follows the alias and the offset stays within the
    // text.
    out.requestText = std::string(item.substr(alias->size() + 1));
    return out;
}

int DdeQuoteItemIndex(std::string_view name) {
    for (int i = 0; i < kDdeQuoteItemCount; ++i) {
        if (EqualNoCase(name, kNames[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

const char* DdeQuoteItemName(int index) {
    return index >= 0 && index < kDdeQuoteItemCount ? kNames[static_cast<size_t>(index)] : "";
}

std::optional<unsigned> ParseDdeRefreshItem(std::string_view item) {
    const auto name = DdeItemPart(item, 1);
    const auto value = DdeItemPart(item, 2);
    if (!name || !value || !EqualNoCase(*name, "millisec")) return std::nullopt;
    // Nine digits give at most 999999999, which fits a 32-bit unsigned, so the sum below cannot
    // wrap.
    if (value->empty() || value->size() > 9) return std::nullopt;
    unsigned ms = 0;
    for (unsigned char c : *value) {
        if (!std::isdigit(c)) return std::nullopt;
        ms = ms * 10 + (c - '0');
    }
    if (ms == 0) return std::nullopt;
    // "50" is raised to 100, while "250" stays 250.
    return ms < 100 ? 100u : ms;
}

bool IsSafeDdeFileName(std::string_view name) {
    if (name.empty() || name.size() > kDdeMaxFileNameLength) return false;
    if (name == "." || name == ".." || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::optional<CDdeChartItem> ParseDdeChartItem(std::string_view item, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<CDdeChartItem> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (item.size() > kDdeMaxItemLength) return fail("item too long");
    const auto spec = DdeItemPart(item, 1);
    if (!spec) return fail("no symbol part");
    // The file is everything after the second '?', so a further '?' stays part of its name.
    const size_t fileStart = item.find('?', item.find('?') + 1);
    if (fileStart == std::string_view::npos) return fail("no file part");
    const std::string_view file = item.substr(fileStart + 1);
    const size_t us1 = spec->find('_');
    // For "ABC_F_Daily" the marks are at 3 and 5: symbol "ABC", kind 'F' (code 15), period "Daily"
    // (61).
    const size_t us2 = us1 == std::string_view::npos ? us1 : spec->find('_', us1 + 1);
    if (us2 == std::string_view::npos) return fail("symbol part is not SYMBOL_KIND_PERIOD");
    CDdeChartItem out;
    const std::string_view symbol = spec->substr(0, us1);
    const char k = KindOf(spec->substr(us1 + 1, us2 - us1 - 1));
    const std::string_view period = spec->substr(us2 + 1);
    if (!IsSafeSymbol(symbol)) return fail("bad symbol");
    if (!k) return fail("bad kind");
    out.symbol = std::string(symbol);
    out.kindCode = k == 'F' ? 15 : k == 'O' ? 3 : 1;
    // The canonical spelling is stored, not the client's, because the server builds its chart key
    // from periodName.
    if (EqualNoCase(period, "1 minute")) {
        out.period = 5, out.periodName = "1 minute";
    } else if (EqualNoCase(period, "30 minutes")) {
        out.period = 30, out.periodName = "30 minutes";
    } else if (EqualNoCase(period, "Daily")) {
        out.period = 61, out.periodName = "Daily";
    } else {
        return fail("bad period");
    }
    if (!IsSafeDdeFileName(file)) return fail("file name must be a plain name inside the export folder");
    out.fileName = std::string(file);
    return out;
}

std::string FormatDdePrice(double price) {
    char buf[64];
    // 12.5 gives "12.5000" and 0.5 gives "0.5000000".
    std::snprintf(buf, sizeof buf, price >= 1 ? "%.4f" : "%.7f", price);
    return buf;
}
