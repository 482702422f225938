/*
 * Converts cell tables to and from binary record blocks and tab-separated text. Encoding walks the
 * cells in row order and joins neighbours of the same wire type into one record, splitting where
 * the 16-bit size field would overflow. Decoding appends cells record by record and accepts the
 * block only when they fill rows times columns exactly. Text turned back into a table gives string
 * cells, with blanks padding short rows, so numbers and bools do not regain their kind.
 */
#include "platform/dde/DdeTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

namespace pf {

namespace {

void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

uint16_t Get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Cut to at most 255 bytes without splitting a UTF-8 sequence.
std::string_view Cut255(std::string_view s) {
    if (s.size() <= 255) return s;
    // s[n] is the first byte dropped; while it is a continuation byte, the cut moves back. With a
    // two-byte character at offsets 254 and 255, n becomes 254 and the whole character is left
    // out.
    size_t n = 255;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// A fraction, a negative or a value such as 70000 does not fit the u16 record, and WireType then
// picks the float record for it.
bool IsU16Int(const TableCell& c) {
    return c.kind == TableCell::Kind::Int && c.number >= 0 && c.number <= 65535 && std::floor(c.number) == c.number;
}

// The record type a cell goes out as.
uint16_t WireType(const TableCell& c) {
    switch (c.kind) {
        case TableCell::Kind::Int: return IsU16Int(c) ? 6 : 1;
        case TableCell::Kind::Float: return 1;
        case TableCell::Kind::String: return 2;
        case TableCell::Kind::Bool: return 3;
        case TableCell::Kind::Error: return 4;
        case TableCell::Kind::Blank: return 5;
    }
    return 5;
}

// Payload bytes one cell adds to its record; a string counts its length byte, so it takes at most
// 256. Blank runs are written separately and do not come here.
size_t CellBytes(uint16_t type, const TableCell& c) {
    switch (type) {
        case 1: return 8;
        case 2: return 1 + Cut255(c.text).size();
        default: return 2;
    }
}

}  // namespace

std::string EncodeTable(const Table& table) {
    std::string out;
    Put16(out, 16);
    Put16(out, 4);
    Put16(out, table.rows);
    Put16(out, table.cols);
    const size_t total = static_cast<size_t>(table.rows) * table.cols;
    static const TableCell blank;
    auto cellAt = [&](size_t i) -> const TableCell& { return i < table.cells.size() ? table.cells[i] : blank; };
    for (size_t i = 0; i < total;) {
        const uint16_t type = WireType(cellAt(i));
        if (type == 5) {
            // The count is a u16, so a run of 70000 blanks becomes two records, of 65535 and 4465
            // cells.
            size_t n = 0;
            while (i + n < total && n < 65535 && WireType(cellAt(i + n)) == 5) ++n;
            Put16(out, 5);
            Put16(out, 2);
            Put16(out, static_cast<uint16_t>(n));
            i += n;
            continue;
        }
        size_t bytes = 0, n = 0;
        // The first cell always fits, so n is at least 1 and the outer loop advances. 10000 floats
        // give one record of 8191 cells (65528 bytes) and a second of 1809.
        while (i + n < total && WireType(cellAt(i + n)) == type && bytes + CellBytes(type, cellAt(i + n)) <= 65535) {
            bytes += CellBytes(type, cellAt(i + n));
            ++n;
        }
        Put16(out, type);
        Put16(out, static_cast<uint16_t>(bytes));
        for (size_t k = 0; k < n; ++k) {
            const TableCell& c = cellAt(i + k);
            if (type == 1) {
                double v = c.number;
                unsigned char raw[8];
                std::memcpy(raw, &v, 8);
                out.append(reinterpret_cast<const char*>(raw), 8);
            } else if (type == 2) {
                // The same cut as in CellBytes, so the bytes written match the size already put in
                // the record header, and the length fits one byte.
                const std::string_view s = Cut255(c.text);
                out += static_cast<char>(s.size());
                out.append(s);
            } else {
                const double v = type == 3 ? (c.number != 0 ? 1 : 0) : c.number;
                Put16(out, v < 0 || v > 65535 ? 0 : static_cast<uint16_t>(v));
            }
        }
        i += n;
    }
    return out;
}

std::optional<Table> DecodeTable(std::string_view b) {
    // Eight bytes are the table record's four-byte header and its two u16 dimensions. A second
    // table record later reaches the default case and is refused.
    if (b.size() < 8 || Get16(b, 0) != 16 || Get16(b, 2) != 4) return std::nullopt;
    Table t;
    t.rows = Get16(b, 4);
    t.cols = Get16(b, 6);
    const size_t total = static_cast<size_t>(t.rows) * t.cols;
    // Checked before reserving, so a tiny block claiming 65535 x 65535 cells allocates nothing.
    if (total > kMaxTableCells) return std::nullopt;
    t.cells.reserve(total);
    size_t at = 8;
    while (at < b.size()) {
        if (b.size() - at < 4) return std::nullopt;
        const uint16_t type = Get16(b, at);
        const size_t size = Get16(b, at + 2);
        at += 4;
        // at never passes the end of the block, so the subtraction cannot wrap; the same holds for
        // the header check above.
        if (b.size() - at < size) return std::nullopt;
        const std::string_view rec = b.substr(at, size);
        at += size;
        switch (type) {
            case 1:
                if (size % 8 != 0) return std::nullopt;
                for (size_t k = 0; k < size; k += 8) {
                    if (t.cells.size() >= total) return std::nullopt;
                    double v;
                    std::memcpy(&v, rec.data() + k, 8);
                    t.cells.push_back(TableCell::Number(v));
                }
                break;
            case 2:
                for (size_t k = 0; k < size;) {
                    const size_t len = static_cast<unsigned char>(rec[k]);
                    // k is below size here, so size - k - 1 does not go negative. In a 3-byte
                    // record starting with length 3, only 2 bytes remain and the block is refused.
                    if (size - k - 1 < len || t.cells.size() >= total) return std::nullopt;
                    t.cells.push_back(TableCell::Text(std::string(rec.substr(k + 1, len))));
                    k += 1 + len;
                }
                break;
            case 3:
            case 4:
            case 6:
                if (size % 2 != 0) return std::nullopt;
                for (size_t k = 0; k < size; k += 2) {
                    if (t.cells.size() >= total) return std::nullopt;
                    const auto kind = type == 3 ? TableCell::Kind::Bool
                                      : type == 4 ? TableCell::Kind::Error
                                                  : TableCell::Kind::Int;
                    t.cells.push_back({kind, static_cast<double>(Get16(rec, k)), {}});
                }
                break;
            case 5:
            case 7: {
                if (size != 2) return std::nullopt;
                const size_t n = Get16(rec, 0);
                // Every append is checked against total, so the cell count never exceeds it and
                // this difference cannot wrap.
                if (n > total - t.cells.size()) return std::nullopt;
                // The added cells are default-constructed, which makes them Blank; skipped cells
                // therefore read the same as blank ones.
                t.cells.resize(t.cells.size() + n);
                break;
            }
            default: return std::nullopt;
        }
    }
    // Records may end early without any of them being malformed, so the final count is checked
    // too.
    if (t.cells.size() != total) return std::nullopt;
    return t;
}

// Separators go between cells and rows, with none after the last row. Blank cells and cells
// missing from the vector leave an empty field, so later columns keep their position.
std::string TableToText(const Table& table) {
    std::string out;
    for (size_t r = 0; r < table.rows; ++r) {
        if (r) out += "\r\n";
        for (size_t c = 0; c < table.cols; ++c) {
            if (c) out += '\t';
            const size_t i = r * table.cols + c;
            if (i >= table.cells.size()) continue;
            const TableCell& cell = table.cells[i];
            char buf[40];
            switch (cell.kind) {
                case TableCell::Kind::String: out += cell.text; break;
                case TableCell::Kind::Blank: break;
                case TableCell::Kind::Bool: out += cell.number != 0 ? "TRUE" : "FALSE"; break;
                case TableCell::Kind::Error:
                    std::snprintf(buf, sizeof buf, "#ERR%d", static_cast<int>(cell.number));
                    out += buf;
                    break;
                default:
                    std::snprintf(buf, sizeof buf, "%.15g", cell.number);
                    out += buf;
                    break;
            }
        }
    }
    return out;
}

// All trailing line ends are stripped first, so empty lines at the end add no rows. Empty text
// still gives one row with one empty string cell.
Table TextToTable(std::string_view text) {
    std::vector<std::vector<std::string_view>> rows;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    size_t start = 0;
    while (start <= text.size() && rows.size() < 65535) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> cells;
        size_t cs = 0;
        // The <= lets a line ending in a tab yield a last empty cell: "a\t" has two cells, and an
        // empty line has one.
        while (cs <= line.size() && cells.size() < 65535) {
            size_t ce = line.find('\t', cs);
            if (ce == std::string_view::npos) ce = line.size();
            cells.push_back(line.substr(cs, ce - cs));
            cs = ce + 1;
        }
        rows.push_back(std::move(cells));
        start = end + 1;
    }
    Table t;
    size_t cols = 0;
    // The widest row sets the column count, and shorter rows are padded with Blank cells below.
    // Rows are then dropped from the end until the table fits kMaxTableCells: 100 rows of 1000
    // columns keep 65.
    for (const auto& r : rows) cols = std::max(cols, r.size());
    while (!rows.empty() && rows.size() * cols > kMaxTableCells) rows.pop_back();
    t.rows = static_cast<uint16_t>(rows.size());
    t.cols = static_cast<uint16_t>(rows.empty() ? 0 : cols);
    for (const auto& r : rows)
        for (size_t c = 0; c < t.cols; ++c) t.cells.push_back(c < r.size() ? TableCell::Text(std::string(r[c])) : TableCell::Blank());
    return t;
}

}  // namespace pf
