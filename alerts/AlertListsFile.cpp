/*
 * Writes alert symbol lists as text and reads them back, one record a line. The parser walks the
 * text once, and a symbol line goes to the list begun last, so line order alone says which list
 * owns a symbol. FormatAlertListsFile checks nothing: its caller must pass records that meet the
 * parser's rules for a later read to succeed.
 */
#include "alerts/AlertListsFile.h"

#include <algorithm>
#include <charconv>

#include "platform/base/Codepage.h"
#include "trading/SymbolListSet.h"

namespace {

// Written and compared as a whole line, so changing one character makes the parser refuse files
// already saved.
constexpr std::string_view kHeader = "Kestrelvane alert symbol lists 1";

// Why `text` cannot be a name or symbol; empty when it can.
std::string BadText(std::string_view text, bool symbol) {
    if (text.empty()) return "an empty text";
    if (text.size() > kNamedListNameChars) return "a text longer than " + std::to_string(kNamedListNameChars) + " bytes";
    if (!pf::IsValidUtf8(text)) return "a text that is not UTF-8";
    for (const char c : text) {
        // Where char is signed, the bytes of a non-ASCII letter are negative and would pass for
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "a control character";
        if (symbol && c == ',') return "a comma in a symbol";
    }
    return {};
}

}  // namespace

std::string FormatAlertListsFile(const std::vector<CAlertSymbolListRecord>& lists) {
    std::string out(kHeader);
    out += '\n';
    for (const CAlertSymbolListRecord& l : lists) {
        // The name goes last and unescaped, so it may hold commas: "L,7,Banks, large" reads back
        // as id 7 and "Banks, large".
        out += "L," + std::to_string(l.id) + "," + l.name + "\n";
        for (const std::string& s : l.symbols) out += "S," + s + "\n";
    }
    return out;
}

std::optional<std::vector<CAlertSymbolListRecord>> ParseAlertListsFile(std::string_view text, std::string* error) {
    std::vector<CAlertSymbolListRecord> lists;
    int lineNo = 0;
    const auto refuse = [&](const std::string& why) -> std::optional<std::vector<CAlertSymbolListRecord>> {
        if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNo == 1) {
            if (line != kHeader) return refuse("not an alert symbol list file");
            continue;
        }
        if (line.empty()) continue;
        if (line.starts_with("L,")) {
            const std::string_view rest = line.substr(2);
            const size_t comma = rest.find(',');
            if (comma == std::string_view::npos) return refuse("a list without a name");
            int32_t id = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + comma, id);
            // The number must fill the field up to the comma: "12x" stops early, and an empty
            // field or a value beyond int32_t sets ec.
            if (ec != std::errc() || end != rest.data() + comma || id < 1) return refuse("a list id that is not 1 or more");
            if (std::any_of(lists.begin(), lists.end(), [id](const auto& l) { return l.id == id; }))
                return refuse("list id " + std::to_string(id) + " twice");
            const std::string_view name = rest.substr(comma + 1);
            if (const std::string bad = BadText(name, false); !bad.empty()) return refuse(bad + " as a list name");
            if (lists.size() >= static_cast<size_t>(kAlertListsFileMaxLists)) return refuse("too many lists");
            lists.push_back({id, std::string(name), {}});
        } else if (line.starts_with("S,")) {
            // Also keeps lists.back() below from running on an empty vector.
            if (lists.empty()) return refuse("a symbol before any list");
            const std::string_view symbol = line.substr(2);
            if (const std::string bad = BadText(symbol, true); !bad.empty()) return refuse(bad + " as a symbol");
            std::vector<std::string>& symbols = lists.back().symbols;
            if (std::find(symbols.begin(), symbols.end(), symbol) != symbols.end())
                return refuse("symbol " + std::string(symbol) + " twice in a list");
            if (symbols.size() >= static_cast<size_t>(kAlertListsFileMaxSymbols)) return refuse("too many symbols in a list");
            symbols.emplace_back(symbol);
        } else {
            return refuse("an unknown line");
        }
    }
    // Empty text never enters the loop, so the header check there cannot refuse it.
    if (lineNo == 0) return refuse("an empty file");
    return lists;
}
