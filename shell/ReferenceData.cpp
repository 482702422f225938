/*
 * Holds the futures product list, loads it and the exchange rates from text files, and offers
 * helpers for money text and for the routes a listing accepts. Both loaders find the file in any
 * letter case, read it whole and log what goes wrong. They treat bad content differently: a bad
 * product line is skipped and counted, while one bad rate refuses the whole currency file. The
 * parsers work on text alone and change no shared state; the loaders hand over the finished
 * result, and the product list guards itself with its own lock.
 */
#include "shell/ReferenceData.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "net/FieldHelpers.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trading/ExchangeRates.h"

CFuturesProductList g_FuturesProducts;

// ---- the product list ---------------------------------------------------------------------------

void CFuturesProductList::Replace(std::vector<CFuturesProduct> products) {
    // The new list is built before the call and moved in under the lock, so a reader sees either
    // the old list or the new one, never a half-filled one.
    std::lock_guard g(lock_);
    products_ = std::move(products);
}

void CFuturesProductList::Add(const CFuturesProduct& product) {
    std::lock_guard g(lock_);
    products_.push_back(product);
}

void CFuturesProductList::RemoveAll() {
    std::lock_guard g(lock_);
    products_.clear();
}

size_t CFuturesProductList::GetSize() const {
    std::lock_guard g(lock_);
    return products_.size();
}

std::vector<CFuturesProduct> CFuturesProductList::Snapshot() const {
    // The copy is made under the lock; the caller can walk it without holding anything, but later
    // changes do not show in it.
    std::lock_guard g(lock_);
    return products_;
}

// A linear search with an exact, case-sensitive match; the first of several equal codes wins. *out
// is left alone on a miss, and a null out just tests for presence.
bool CFuturesProductList::Find(std::string_view code, CFuturesProduct* out) const {
    std::lock_guard g(lock_);
    for (const CFuturesProduct& p : products_)
        if (p.m_strCode == code) {
            if (out != nullptr) *out = p;
            return true;
        }
    return false;
}

// ---- FuturesInfo.txt ----------------------------------------------------------------------------

namespace {

constexpr size_t kMaxLineChars = 1023;
constexpr size_t kMonthsChars = 48;
constexpr size_t kTypeChars = 1;
constexpr size_t kFormatChars = 4;

std::string Cut(std::string_view s, size_t width) { return std::string(s.substr(0, std::min(s.size(), width))); }

// The first `n` comma-separated fields of a line; missing fields are empty.
std::array<std::string_view, 7> SplitFields(std::string_view line) {
    std::array<std::string_view, 7> out{};
    size_t i = 0;
    // Stops after seven fields, so text after a seventh comma is dropped. "a,b,c" gives three
    // fields and four empty ones, which lets the caller index all seven without checking.
    while (i < out.size()) {
        const size_t comma = line.find(',');
        out[i++] = line.substr(0, comma);
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return out;
}

// A path that names the file in any letter case (the updater and the original spelled the
// names differently); the given path when nothing matches.
std::string ResolveNoCase(const std::string& path) {
    if (path.empty() || pf::FileExists(path)) return path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (auto found = pf::FindFileNoCase(folder, name)) return pf::JoinPath(folder, *found);
    return path;
}

}  // namespace

// Turns numbers separated by '-' into a bit mask with month m at bit m-1. "*3-*6-*9-*12" sets bits
// 2, 5, 8 and 11: 4 + 32 + 256 + 2048 = 2340. A repeated month sets the same bit again.
uint16_t ParseFuturesMonths(std::string_view field) {
    uint16_t mask = 0;
    int value = 0;
    bool digits = false;
    bool stopped = false;   // the number met a character that is not a digit: the rest reads as nothing
    // Closes the current number and clears the state for the next one. An empty item, 0 or 13 adds
    // nothing to the mask.
    auto finish = [&] {
        if (digits && value >= 1 && value <= 12) mask = static_cast<uint16_t>(mask | (1u << (value - 1)));
        value = 0;
        digits = false;
        stopped = false;
    };
    for (const char c : field) {
        if (c == '-') {
            finish();
        } else if (c == '*' || ((c == ' ' || c == '\t') && !digits && !stopped)) {
            continue;   // '*' marks a month and is ignored; blanks before a number too
        } else if (c >= '0' && c <= '9' && !stopped) {
            digits = true;
            value = std::min(value * 10 + (c - '0'), 1000);   // anything past 12 is out anyway
        } else {
            stopped = true;   // "1x2-" reads as 1, as the number reader of the file did
        }
    }
    // The last number has no '-' after it and would be lost without this call.
    finish();
    return mask;
}

std::vector<CFuturesProduct> ParseFuturesInfo(std::string_view text, int* skipped) {
    std::vector<CFuturesProduct> out;
    int notTaken = 0;
    while (!text.empty()) {
        // The last line may lack a newline; the rest of the text is then taken and the loop ends.
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are passed over without counting as skipped.
        if (line.empty()) continue;
        line = line.substr(0, std::min(line.size(), kMaxLineChars));

        const auto f = SplitFields(line);
        // The type is cut to one character before it is compared, so "Future" counts as "F".
        const std::string type = Cut(f[5], kTypeChars);
        const uint16_t mask = ParseFuturesMonths(Cut(f[4], kMonthsChars));
        const std::string exchange = Cut(f[3], CFuturesProduct::kExchangeChars);
        // A product needs a known type, at least one valid month and an exchange. A heading line
        // normally fails here and is counted with the skipped lines.
        if ((type != "E" && type != "F") || mask == 0 || exchange.empty()) {
            ++notTaken;
            continue;
        }
        CFuturesProduct p;
        p.m_strCode = Cut(f[0], CFuturesProduct::kCodeChars);
        p.m_strExchange = exchange;
        p.m_nMonthMask = mask;
        const std::string format = Cut(f[6], kFormatChars);
        // A missing format character is stored as 0.
        p.m_cFormat[0] = format.size() > 0 ? format[0] : 0;
        p.m_cFormat[1] = format.size() > 1 ? format[1] : 0;
        p.m_strName1 = Cut(f[1], CFuturesProduct::kNameChars);
        p.m_strName2 = Cut(f[2], CFuturesProduct::kNameChars);
        // The type is known to be "E" or "F" here, so its first character exists.
        p.m_cType = type[0];
        out.push_back(std::move(p));
    }
    if (skipped != nullptr) *skipped = notTaken;
    return out;
}

void LoadFuturesInfo(const std::string& path) {
    const std::string file = ResolveNoCase(path);
    std::string error;
    bool notFound = false;
    const auto text = pf::ReadFileText(file, &error, &notFound);
    // A missing or unreadable file leaves the present product list in place.
    if (!text) {
        WriteConnectionLog(notFound ? "Futures products: " + path + " not found"
                                    : "Futures products not loaded: " + error);
        return;
    }
    int skipped = 0;
    auto products = ParseFuturesInfo(*text, &skipped);
    char line[160];
    std::snprintf(line, sizeof line, "Futures products: %zu loaded, %d lines skipped", products.size(), skipped);
    WriteConnectionLog(line);
    // Replaced rather than appended, so a second log-in in the same run does not list every
    // product twice.
    g_FuturesProducts.Replace(std::move(products));
}

// ---- Currency.csv -------------------------------------------------------------------------------

namespace {

// A rate is written as a plain decimal number; anything else would be read as a rate of 0.
bool IsRateText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 62) return false;
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would refuse a
    // good rate.
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    // The number must use up the whole text, so "1.5x" fails. The character set also keeps out
    // forms strtod accepts by itself, such as "0x1F", "inf" and "nan"; "1.5e2" passes as 150.
    return end == copy.c_str() + copy.size() && errno != ERANGE && std::isfinite(v) &&
           copy.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

}  // namespace

// Returns an empty string when the table can be used, else a description of the first bad rate.
// Cells are checked where both the row and the column name a known currency, so remarks and
// unknown currencies do not refuse the file.
std::string CheckCurrencyText(std::string_view text) {
    constexpr int kFields = 8;
    CommaField fields[kFields];
    bool columns[kFields] = {};
    bool header = true;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = nl == std::string_view::npos ? text : text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The splitter takes an int length, so a longer line is clamped rather than wrapped to a
        // negative number.
        const int n = SplitCommaFields(line.data(), static_cast<int>(std::min<size_t>(line.size(), INT_MAX)), fields, kFields);
        if (header) {
            header = false;
            // Column 0 holds the row's own currency code. Columns missing from the header stay
            // unchecked.
            for (int j = 1; j < kFields; ++j) columns[j] = j < n && CExchangeRateMatrix::IndexOf(fields[j]) >= 0;
            continue;
        }
        if (CExchangeRateMatrix::IndexOf(fields[0]) < 0) continue;
        for (int j = 1; j < n; ++j)
            if (columns[j] && !IsRateText(fields[j]))
                return "line " + std::to_string(lineNo) + " field " + std::to_string(j + 1) + " \"" +
                       std::string(fields[j]).substr(0, 20) + "\" is not a rate";
    }
    return {};
}

void LoadCurrencyTable(const std::string& path) {
    const std::string file = ResolveNoCase(path);
    std::string error;
    bool notFound = false;
    const auto text = pf::ReadFileText(file, &error, &notFound);
    if (!text && notFound) {
        WriteConnectionLog("Exchange rates: " + path + " not found");
        return;
    }
    // The whole text is checked before any of it reaches the rate matrix, so a damaged file cannot
    // leave a mix of old and new rates. A read error takes the same path as bad content.
    const std::string damage = text ? CheckCurrencyText(*text) : error;
    if (!damage.empty()) {
        ReportRefusedFile(file + " is damaged and was not used (" + damage + "); the exchange rates stay as they were.",
                          RefusedFileNotice(IDS_REFUSED_RATES, file));
        return;
    }
    g_ExchangeRates.LoadCurrencyText(*text);
}

// ---- helpers ------------------------------------------------------------------------------------

std::string FormatMoney(double value) {
    if (!std::isfinite(value)) return {};
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // is 313 characters, so 400 is enough.
    char digits[400];
    const int n = std::snprintf(digits, sizeof digits, "%.2f", value);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof digits) return {};
    std::string_view s(digits, static_cast<size_t>(n));
    std::string out;
    // The sign is taken off first, otherwise it would count as a digit and -123 would come out as
    // "-,123".
    if (!s.empty() && s.front() == '-') {
        out.push_back('-');
        s.remove_prefix(1);
    }
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. 1234567.891 is
        // first rounded to "1234567.89"; its seven whole digits get commas at i = 1 and i = 4,
        // giving "1,234,567.89".
        if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(whole[i]);
    }
    if (dot != std::string_view::npos) out.append(s.substr(dot));
    return out;
}

void FormatMoney(double value, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    const std::string s = FormatMoney(value);
    // Text that does not fit is cut, leaving room for the terminator: 1234.5 in a buffer of 5
    // becomes "1,23". A value that is not finite gives an empty string.
    const size_t n = std::min(s.size(), size - 1);
    s.copy(buffer, n);
    buffer[n] = '\0';
}

int IsRouteAllowedForListing(std::string_view route, char listing) {
    if (!IsRouteAvailable(route)) return 0;
    // These lists name the routes refused for a listing; an available route not listed is allowed.
    // "NYSE", for instance, is refused for 'Q' and 'A' but allowed for 'N'. Names must match
    // exactly, including letter case.
    static constexpr std::string_view kNasdaq[] = {"AMEX", "NYSE", "TRIM", "LIFF", "CME",  "SIS",  "SGRD", "TSX",
                                                   "NYS+", "CBOT", "HELN", "HELA", "HEL+", "ENXT", "XTRA"};
    static constexpr std::string_view kNyse[] = {"SNET", "SMON", "AMEX", "GNET", "LIFF", "CME", "SIS",
                                                 "SGRD", "TSX",  "CBOT", "HELA", "ENXT", "XTRA"};
    static constexpr std::string_view kAmex[] = {"SNET", "SMON", "NYSE", "GNET", "LIFF", "CME",  "SIS", "SGRD",
                                                 "TSX",  "NYS+", "CBOT", "HELN", "HEL+", "ENXT", "XTRA"};
    static constexpr std::string_view kOther[] = {"LIFF", "CME", "SIS", "SGRD", "TSX", "CBOT", "ENXT", "XTRA"};
    auto excluded = [&](const auto& list) { return std::find(std::begin(list), std::end(list), route) != std::end(list); };
    switch (listing) {
        case 'Q': return excluded(kNasdaq) ? 0 : 1;
        case 'N': return excluded(kNyse) ? 0 : 1;
        case 'A': return excluded(kAmex) ? 0 : 1;
        // The test is reversed here: one route is allowed and the others are refused.
        case 'U': return route == "HRZG" ? 1 : 0;
        // Any other listing character, including 0, uses the shortest list.
        default: return excluded(kOther) ? 0 : 1;
    }
}
