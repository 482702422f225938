/*
 * Converts between basket lines and CSV text. For reading, BasketCsvRecordLines cuts the file's
 * text into record lines, SplitBasketCsvRecord turns one into 16 fields, and ReadBasketCsvRecord
 * checks these and fills a CBasketLine or names the reason for refusal. For writing,
 * BasketCsvHeader gives the first line and ComposeBasketCsvRecord each further one. No state is
 * kept between calls.
 */
#include "baskets/BasketCsv.h"

#include <array>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "trading/DecimalText.h"

namespace {

constexpr std::array<std::string_view, kBasketCsvFields> kHeadings = {
    "Symbol Type", "Country",  "Symbol",          "Order Type",        "Side",            "Route",
    "Trade Condition", "TIF",  "Period",          "Qualifier",         "Stop Limit Price", "Price(Stop Price)",
    "Qty/Display Qty", "Reserve Qty", "MMID",     "Source(Option Only)",
};

// A one-letter code the server's frame carries as it stands.
bool IsLetter(char c) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed; as unsigned
    // they fail the upper bound.
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x7F && c != ',';
}

}  // namespace

std::string_view BasketCsvHeading(int field) {
    return field >= 0 && field < kBasketCsvFields ? kHeadings[static_cast<size_t>(field)] : std::string_view{};
}

std::string BasketCsvHeader() {
    std::string out;
    for (int i = 0; i < kBasketCsvFields; ++i) {
        if (i > 0) out += ',';
        out += kHeadings[static_cast<size_t>(i)];
    }
    out += '\n';
    return out;
}

std::optional<std::string> ComposeBasketCsvRecord(char symbolType, const std::vector<std::string>& cells) {
    if (!IsLetter(symbolType)) return std::nullopt;
    std::string out(1, symbolType);
    // The symbol type is already field 0, so 15 cells follow and extra ones are ignored. Type S
    // with cells "a" and "b" gives "S,a,b" and 13 more commas.
    for (size_t i = 0; i + 1 < static_cast<size_t>(kBasketCsvFields); ++i) {
        const std::string_view cell = i < cells.size() ? std::string_view(cells[i]) : std::string_view{};
        // A comma or a line end would make another field or record of it.
        if (!IsSafeFieldText(cell)) return std::nullopt;
        out += ',';
        out += cell;
    }
    out += '\n';
    return out;
}

std::vector<std::string_view> BasketCsvRecordLines(std::string_view text) {
    std::vector<std::string_view> lines;
    bool header = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no line end left, the rest of the text is the last line and everything is removed,
        // which ends the loop. "H\r\nA\r\n\nB" yields "A" and "B".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // This comes before the blank-line test, so an empty first line still counts as the
        // header.
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) continue;
        lines.push_back(line.substr(0, kBasketCsvLineChars));
    }
    return lines;
}

std::vector<std::string> SplitBasketCsvRecord(std::string_view line) {
    line = line.substr(0, kBasketCsvLineChars);
    if (line.empty()) return std::vector<std::string>(kBasketCsvFields);
    std::vector<std::string> fields = SplitFieldStrings(line.data(), 0, static_cast<int>(line.size()),
                                                        kBasketCsvFields, kBasketCsvFieldChars);
    // Pads a short record with empty fields, so callers can index all 16.
    fields.resize(kBasketCsvFields);
    return fields;
}

BasketCsvRead ReadBasketCsvRecord(const std::vector<std::string>& fields) {
    // Reads a missing field as empty and cuts long ones again, since the vector need not come from
    // SplitBasketCsvRecord.
    auto f = [&](int i) -> std::string_view {
        const auto at = static_cast<size_t>(i);
        if (at >= fields.size()) return {};
        return std::string_view(fields[at]).substr(0, kBasketCsvFieldChars);
    };
    BasketCsvRead r;
    CBasketLine& l = r.line;

    // The checks run in the order type, side, source, text, and the first failure is the one
    // reported. The words must match exactly, including case.
    const std::string_view type = f(0);
    if (type != "S" && type != "O" && type != "F") {
        r.refusal = BasketCsvRefusal::SymbolType;
        return r;
    }
    l.symbolType = type[0];

    const std::string_view side = f(4);
    if (side == "BUY") l.side = 'B';
    else if (side == "SELL") l.side = 'S';
    else if (side == "SHORT") l.side = 'T';
    else {
        r.refusal = BasketCsvRefusal::Side;
        return r;
    }

    const std::string_view source = f(15);
    // An unknown source gives an empty code, which refuses an option record only; stocks and
    // futures pass with any source word.
    const std::string_view code = source == "OPEN" ? "OP" : source == "CLOSE" ? "CL" : source == "COVER" ? "CV" : "";
    if (l.symbolType == 'O' && code.empty()) {
        r.refusal = BasketCsvRefusal::Source;
        return r;
    }

    // The fields that go into the server's frames, in its code page.
    for (int i : {1, 2, 5, 6, 7, 9, 14})
        if (!UserTextToWire(f(i))) {
            r.refusal = BasketCsvRefusal::BadText;
            return r;
        }
    // Three words have fixed letters; any other text is reduced to its first character, so "GTC"
    // becomes 'G'. An empty field leaves the line's initial value.
    const std::string_view tif = f(7);
    if (tif == "DAY") l.tif = 'D';
    else if (tif == "MIN") l.tif = 'M';
    else if (tif == "IOC") l.tif = 'I';
    else if (!tif.empty()) {
        // The frame carries one letter; a blank or a byte of a wider character would not be sent.
        if (!IsLetter(tif[0])) {
            r.refusal = BasketCsvRefusal::BadText;
            return r;
        }
        l.tif = tif[0];
    }

    // Country and symbol are joined without a separator: "X" and "ABC" are stored as "XABC".
    const std::string key = std::string(f(1)) + std::string(f(2));
    CBasketLine::SetText(l.symbol, key);
    // Any order type other than "RESERVE" is taken as 'N', not refused.
    l.orderType = f(3) == "RESERVE" ? 'R' : 'N';
    CBasketLine::SetText(l.route, f(5));
    CBasketLine::SetText(l.condition, f(6));
    l.period = ParseIntegerText(f(8));
    CBasketLine::SetText(l.qualifier, f(9));
    l.stopLimitPrice = ParseDecimalText(f(10));
    l.price = ParseDecimalText(f(11));
    l.quantity = ParseIntegerText(f(12));
    l.reserveQuantity = ParseIntegerText(f(13));
    CBasketLine::SetText(l.mmid, f(14));
    // Only an option line carries a source: the grid shows and writes "NONE" for any other.
    CBasketLine::SetText(l.openClose, l.symbolType == 'O' ? code : std::string_view{});
    return r;
}
