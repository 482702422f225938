/*
 * Orders fixed-width records for qsort-style sorting, either as raw bytes or by the number at
 * their start. The public comparators are thin wrappers: text goes to CompareBytes, numbers pass
 * through RecordNumber and ReadNumber to CompareValues. The descending forms swap the arguments,
 * so ties stay ties. The shared state is the calling thread's record width, which must be set on
 * the thread that sorts.
 */
#include "shell/controls/ListComparators.h"

#include <algorithm>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/ui/controls/ListCtrl.h"

namespace {

// The comparator signature has no room for a context, so the width travels here. Zero makes all
// texts equal, but lets numbers be read from up to 256 bytes.
thread_local size_t t_recordWidth = 0;

// Numbers are read locale-free: the presenter's toolkit may switch the C locale to one whose
// decimal point is not '.'.
double ReadNumber(const char* p, size_t n) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are consumed by hand.
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    double v = 0.0;
    const auto r = std::from_chars(p + i, p + n, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched: take the direction of the overflow from the text.
        const char* e = static_cast<const char*>(std::memchr(p + i, 'e', n - i));
        if (e == nullptr) e = static_cast<const char*>(std::memchr(p + i, 'E', n - i));
        const bool tiny = e != nullptr && e + 1 < p + n && e[1] == '-';
        // So "1e-999" reads as 0 and "-1e999" as -HUGE_VAL.
        v = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        v = 0.0;
    }
    return negative ? -v : v;
}

// The bytes a record's number may be read from: up to the first NUL, within the width when
// one is set.
double RecordNumber(const void* rec) {
    const char* p = static_cast<const char*>(rec);
    const size_t limit = t_recordWidth != 0 ? t_recordWidth : 256;
    const void* nul = std::memchr(p, 0, limit);
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : limit;
    return ReadNumber(p, n);
}

int CompareValues(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    // NaN fails every comparison and would otherwise tie with all numbers, leaving the sort
    // without a consistent order. Ascending puts it first, descending last.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareBytes(const void* a, const void* b) {
    // Bytes from 0x80 up are negative here and sort before ASCII: 0xE9 is -23, below 'A' at 65. A
    // NUL does not end the comparison, so bytes behind it count as well.
    const auto* x = static_cast<const signed char*>(a);
    const auto* y = static_cast<const signed char*>(b);
    for (size_t i = 0; i < t_recordWidth; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // namespace

void SetCompareRecordWidth(size_t width) { t_recordWidth = width; }
size_t GetCompareRecordWidth() { return t_recordWidth; }

int CompareTextAscending(const void* a, const void* b) { return CompareBytes(a, b); }
int CompareTextDescending(const void* a, const void* b) { return CompareBytes(b, a); }

int CompareNumbersAscending(const void* a, const void* b) { return CompareValues(RecordNumber(a), RecordNumber(b)); }
int CompareNumbersDescending(const void* a, const void* b) { return CompareValues(RecordNumber(b), RecordNumber(a)); }

double ReadLeadingNumber(std::string_view text) {
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return ReadNumber(text.data(), text.size());
}

int GetMaxColumnTextLength(const pf::ListCtrl& list, int column) {
    if (column < 0 || column >= list.GetColumnCount()) return 0;
    size_t longest = 0;
    const int n = list.GetItemCount();
    for (int i = 0; i < n; ++i) longest = std::max(longest, list.GetItemText(i, column).size());
    // The cap keeps the cast in range and leaves room to add one for a terminator.
    return static_cast<int>(std::min<size_t>(longest, INT_MAX - 1));
}
