/*
 * Holds the currency rate table and the base currency behind one lock, and fills the table from
 * comma-separated text. The file loader reads everything into memory and hands it to the text
 * loader, which maps the header's codes to columns and then writes one row per line. Lookups turn
 * a code into an index before they take the lock, since the code list is constant. Loading leaves
 * the base alone, so it may be set before or after.
 */
#include "trading/ExchangeRates.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "net/FieldHelpers.h"
#include "trading/DecimalText.h"

CExchangeRateMatrix g_ExchangeRates;

namespace {

// The order fixes the row and column numbers of the table, and entry 0 is what unknown codes fall
// back to, so reordering changes both.
constexpr const char* kCodes[CExchangeRateMatrix::kCurrencies] = {"USD", "GBP", "CAD", "EUR",
                                                                  "AUD", "JPY", "CHF"};
constexpr int kCsvFields = 8;

bool InRange(int i) { return i >= 0 && i < CExchangeRateMatrix::kCurrencies; }

// One line without its line end; a file written on the other platform ends lines with CR LF.
std::string_view WithoutLineEnd(std::string_view line) {
    // The LF has to go first because the CR stands before it; a CR left behind would make the last
    // header code match nothing.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

int SplitLine(std::string_view line, CommaField* fields) {
    const int len = line.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(line.size());
    return SplitCommaFields(line.data(), len, fields, kCsvFields);
}

}  // namespace

CExchangeRateMatrix::CExchangeRateMatrix() { Reset(); }

int CExchangeRateMatrix::IndexOf(std::string_view code) {
    for (int i = 0; i < kCurrencies; ++i)
        if (code == kCodes[i]) return i;
    return -1;
}

const char* CExchangeRateMatrix::CodeAt(int index) { return InRange(index) ? kCodes[index] : ""; }

void CExchangeRateMatrix::SetBaseCurrency(std::string_view code) {
    const int i = IndexOf(code);
    std::lock_guard g(lock_);
    base_ = i < 0 ? 0 : i;
}

void CExchangeRateMatrix::GetRate(std::string_view code, double& rate) const { rate = GetRate(code); }

double CExchangeRateMatrix::GetRate(std::string_view code) const {
    const int i = IndexOf(code);
    std::lock_guard g(lock_);
    // With base EUR (row 3) the code "JPY" reads row 3, column 5.
    return rates_[base_][i < 0 ? 0 : i];
}

int CExchangeRateMatrix::GetBaseIndex() const {
    std::lock_guard g(lock_);
    return base_;
}

double CExchangeRateMatrix::GetRateAt(int row, int column) const {
    if (!InRange(row) || !InRange(column)) return 0.0;
    std::lock_guard g(lock_);
    return rates_[row][column];
}

void CExchangeRateMatrix::SetRateAt(int row, int column, double rate) {
    if (!InRange(row) || !InRange(column)) return;
    std::lock_guard g(lock_);
    rates_[row][column] = rate;
}

CExchangeRateMatrix::Table CExchangeRateMatrix::GetTable() const {
    std::lock_guard g(lock_);
    return rates_;
}

void CExchangeRateMatrix::Reset() {
    std::lock_guard g(lock_);
    for (auto& row : rates_) row.fill(1.0);
    base_ = 0;
}

void CExchangeRateMatrix::LoadCurrencyText(std::string_view text) {
    CommaField fields[kCsvFields];
    int columns[kCsvFields];  // the currency of each header field, -1 when none
    bool header = true;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // The piece includes its LF, so each pass removes at least one character and the loop
        // ends; a last line without LF is taken whole.
        const std::string_view raw = nl == std::string_view::npos ? text : text.substr(0, nl + 1);
        text.remove_prefix(raw.size());
        const int n = SplitLine(WithoutLineEnd(raw), fields);
        if (header) {
            header = false;
            // Field 0 of the header stands above the row codes and never names a column.
            columns[0] = -1;
            for (int j = 1; j < kCsvFields; ++j) columns[j] = j < n ? IndexOf(fields[j]) : -1;
            continue;
        }
        const int row = IndexOf(fields[0]);
        if (row < 0) continue;
        // Taken once per line: a reader never meets a half-written row, but between two lines it
        // can see new rows beside old ones.
        std::lock_guard g(lock_);
        // A short line names only the cells it has fields for.
        for (int j = 1; j < n; ++j)
            if (columns[j] >= 0) rates_[row][columns[j]] = ParseDecimalText(fields[j]);
    }
}

bool CExchangeRateMatrix::LoadCurrencyCsv(const std::string& path) {
    // Binary mode passes the line ends through unchanged; the line reader strips them.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    LoadCurrencyText(all.str());
    return true;
}
