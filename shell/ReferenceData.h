#pragma once
// Reference tables the shell loads when the log-in completes ("FuturesInfo.txt" for the
// futures windows, "Currency.csv" for the exchange-rate matrix), and two helpers other
// windows share: FormatMoney for account amounts and IsRouteAllowedForListing for the routes
// a basket may use on a symbol's listing market.
//
// A missing or damaged file leaves the tables at their defaults with one line in the
// connection log; every field read from a file is cut to its width.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One futures product as "FuturesInfo.txt" lists it.
class CFuturesProduct {
public:
    static constexpr size_t kCodeChars = 8;
    static constexpr size_t kNameChars = 64;
    static constexpr size_t kExchangeChars = 250;

    // The line's fields 0 to 6 in order; the accessors below give them their meanings.
    std::string m_strCode;        // field 0: the exchange ("CME", "CBOT")
    std::string m_strName1;       // field 1: root symbol of the first trading session
    std::string m_strName2;       // field 2: root symbol of the second trading session
    std::string m_strExchange;    // field 3: the product's description
    uint16_t m_nMonthMask = 0;    // field 4: bit 0 January ... bit 11 December
    char m_cType = 0;             // field 5: 'E' e-mini, 'F' other futures
    char m_cFormat[2] = {0, 0};   // field 6: the front contract's month letter and year digit

    bool HasMonth(int month) const { return month >= 1 && month <= 12 && (m_nMonthMask >> (month - 1)) & 1; }

    const std::string& exchange() const { return m_strCode; }
    const std::string& description() const { return m_strExchange; }
    uint16_t monthMask() const { return m_nMonthMask; }
    const std::string& firstSessionRoot() const { return m_strName1; }
    const std::string& secondSessionRoot() const { return m_strName2; }
    char productType() const { return m_cType; }
    char frontMonthLetter() const { return m_cFormat[0]; }
    char frontYearDigit() const { return m_cFormat[1]; }
};

// The process-wide list of futures products. Filled on the user-interface thread when the
// log-in completes; the futures windows read it from any thread, so every member takes the
// list's lock and readers get copies.
class CFuturesProductList {
public:
    void Replace(std::vector<CFuturesProduct> products);
    void Add(const CFuturesProduct& product);
    void RemoveAll();
    size_t GetSize() const;
    std::vector<CFuturesProduct> Snapshot() const;
    // The first product with this code (exact), false when none.
    bool Find(std::string_view code, CFuturesProduct* out) const;

private:
    mutable std::mutex lock_;
    std::vector<CFuturesProduct> products_;
};
extern CFuturesProductList g_FuturesProducts;

// The month mask of a months field ("3-6-9-12-"): each number ends at its '-', '*' is
// ignored, numbers outside 1..12 count for nothing; a last number without its '-' counts too.
uint16_t ParseFuturesMonths(std::string_view field);
// The products of a whole "FuturesInfo.txt" text, in file order. *skipped (when given) counts
// the lines that were not taken (blank lines aside).
std::vector<CFuturesProduct> ParseFuturesInfo(std::string_view text, int* skipped = nullptr);

// Reads the file at `path` (a file whose name differs only in case is found too) into
// g_FuturesProducts, replacing what the list held. Missing or unreadable: the list stays as
// it was and the connection log says why.
void LoadFuturesInfo(const std::string& path);
// Reads "Currency.csv" at `path` into g_ExchangeRates. Missing: nothing changes, and the
// connection log says so. Unreadable, or a cell of a known row and column that is not a number
// (it would become a rate of 0): refused whole, reported (ReportRefusedFile), nothing changes.
void LoadCurrencyTable(const std::string& path);
// Why the text of "Currency.csv" is refused; empty when it may be read.
std::string CheckCurrencyText(std::string_view text);

// "%.2f" with a comma between every three digits of the integer part: 98765.432 ->
// "98,765.43", -1234.5 -> "-1,234.50", -0.001 -> "-0.00". Not a number or infinite: empty
// (such an amount is shown blank).
std::string FormatMoney(double value);
// The same into buffer (size bytes, always terminated, cut to fit).
void FormatMoney(double value, char* buffer, size_t size);

// 1 when the route is an available route (exact) and is not excluded on the listing market
// 'Q', 'N', 'A', 'U' (only HRZG) or any other; else 0.
int IsRouteAllowedForListing(std::string_view route, char listing);
