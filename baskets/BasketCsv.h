#pragma once
// The basket CSV file: a header line of the 16 headings, then one record per basket line, 16
// comma-separated fields without quoting (symbol type, then the grid's "Country" to
// "Source(Option Only)" texts). Pure functions, so the reader can be fed anything.
//
// Reading: the header is dropped whatever it holds; a record line is cut to 1,023 characters
// and split into at most 16 fields of at most 63 characters (missing fields are empty). A record
// is refused, and the caller counts it, when its symbol type, side or option source is not one
// of the file's words, or when a field that goes into a server frame holds a comma, SOH, ETX,
// another control byte or a character the server's code page cannot carry. Texts longer than the line's fields are cut; only an option line keeps
// a source (the grid shows "NONE" for any other).
//
// Writing: a line whose texts hold a separator of the file (comma, line end, control byte) is
// not written, since it would read back as another record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trading/BasketStore.h"

inline constexpr int kBasketCsvFields = 16;
inline constexpr size_t kBasketCsvFieldChars = 63;
inline constexpr size_t kBasketCsvLineChars = 1023;

// The heading of field i (0..15); empty past the table.
std::string_view BasketCsvHeading(int field);
// The header line with its line end.
std::string BasketCsvHeader();
// One record with its line end: the symbol type and the 15 texts of grid columns 1..15 (missing
// texts are written empty). nullopt when a text holds a comma, a line end or another control byte.
std::optional<std::string> ComposeBasketCsvRecord(char symbolType, const std::vector<std::string>& cells);

// The record lines of a file's text: the first line dropped, each line without its line end
// ("\n" or "\r\n"), a last line without line end included, blank lines left out, each cut to
// kBasketCsvLineChars.
std::vector<std::string_view> BasketCsvRecordLines(std::string_view text);
// A record line split into exactly kBasketCsvFields fields, each cut to kBasketCsvFieldChars.
std::vector<std::string> SplitBasketCsvRecord(std::string_view line);

enum class BasketCsvRefusal { None, SymbolType, Side, Source, BadText };
struct BasketCsvRead {
    BasketCsvRefusal refusal = BasketCsvRefusal::None;
    CBasketLine line;   // valid when refusal is None
};
// The line a record's fields make (fields past the vector read as empty).
BasketCsvRead ReadBasketCsvRecord(const std::vector<std::string>& fields);
