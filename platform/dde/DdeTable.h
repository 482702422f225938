#pragma once
// The spreadsheet table format, the binary layout spreadsheets take from quote services.
// All numbers little-endian. A block is a sequence of records, each a 16-bit type, a 16-bit
// byte size and that many bytes:
//   type 16 (table, first and once): size 4; rows (u16), columns (u16)
//   type 1  float:  one 8-byte IEEE double per cell
//   type 2  string: per cell a counted string, one length byte then up to 255 bytes
//   type 3  bool:   one u16 per cell (0 or 1)
//   type 4  error:  one u16 error code per cell
//   type 5  blank:  size 2; a u16 count of blank cells
//   type 6  int:    one u16 per cell
//   type 7  skip:   size 2; a u16 count of cells left as they are (read as blank)
// Cells run row by row; the records must fill exactly rows x columns cells.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct TableCell {
    enum class Kind : uint16_t { Float = 1, String = 2, Bool = 3, Error = 4, Blank = 5, Int = 6 };
    Kind kind = Kind::Blank;
    double number = 0;  // Float, Int, Bool (0/1), Error (code)
    std::string text;   // String

    static TableCell Text(std::string s) { return {Kind::String, 0, std::move(s)}; }
    static TableCell Number(double v) { return {Kind::Float, v, {}}; }
    static TableCell Blank() { return {}; }
    bool operator==(const TableCell&) const = default;
};

struct Table {
    uint16_t rows = 0;
    uint16_t cols = 0;
    std::vector<TableCell> cells;  // rows x cols, row by row

    static Table OneText(std::string s) { return {1, 1, {TableCell::Text(std::move(s))}}; }
};

// A decoded block holds at most this many cells (a blank record could otherwise claim
// four billion with two bytes).
inline constexpr size_t kMaxTableCells = 65536;

// Strings longer than 255 bytes are cut at a character boundary; Int cells outside
// 0..65535 go out as floats. Cells missing from `cells` are written blank.
std::string EncodeTable(const Table& table);
// None when the block is malformed: a missing or repeated table record, a record running past
// the end, cells beyond or short of rows x columns, an unknown type, too many cells.
std::optional<Table> DecodeTable(std::string_view bytes);

// Text form: cells separated by tabs, rows by CR LF; numbers as "%.15g".
std::string TableToText(const Table& table);
// Rows split at CR LF or LF, cells at tabs; every cell a string.
Table TextToTable(std::string_view text);

}  // namespace pf
