/*
 * Takes delimited server text apart into fixed-width buffers or strings, and keeps one
 * process-wide list of available routes. The splitters hold no state: they walk the text from
 * delimiter to delimiter by offset and cut what does not fit. The route functions share a table
 * and a count, touched only under one mutex, so a reader on another thread sees a whole list and
 * not a half-replaced one.
 */
#include "net/FieldHelpers.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "net/ServerFrame.h"

namespace {

// W is deduced from the field array, so both public splitters share this loop at their own widths.
// Null or empty text still fills one empty field and returns 1; "a,,b," with room enough gives
// "a", "", "b" and "" and returns 4.
template <size_t W>
int SplitInto(const char* text, int length, char (*fields)[W], int n) {
    if (n <= 0 || !fields) return 0;
    const size_t len = (text && length > 0) ? static_cast<size_t>(length) : 0u;
    size_t pos = 0;
    int filled = 0;
    while (filled < n) {
        const void* hit = len > pos ? std::memchr(text + pos, ',', len - pos) : nullptr;
        const size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : len;
        // One byte is kept for the terminator. The cut does not move the next field: with W 16, a
        // 20-character first field keeps 15 characters and the second starts at offset 21.
        const size_t take = std::min(end - pos, W - 1);
        if (take) std::memcpy(fields[filled], text + pos, take);
        fields[filled][take] = '\0';
        ++filled;
        if (!hit) break;
        pos = end + 1;
    }
    return filled;
}

}  // namespace

int SplitCommaFields(const char* text, int length, CommaField* fields, int n) {
    for (int i = 0; i < n; ++i) fields[i][0] = '\0';
    return SplitInto(text, length, fields, n);
}

// Fields from the returned count on keep their old bytes, so callers must go by the count.
int SplitCommaFields16(const char* text, int length, CommaField16* fields, int n) {
    return SplitInto(text, length, fields, n);
}

int GetDelimitedField(const char* text, int length, char* out, int number, int outSize, char delimiter) {
    if (out && outSize >= 0) out[0] = '\0';
    if (!out || number <= 0) return 0;
    const size_t len = (text && length > 0) ? static_cast<size_t>(length) : 0u;
    size_t start = 0;
    for (int f = 1; f < number; ++f) {
        const void* hit = len > start ? std::memchr(text + start, delimiter, len - start) : nullptr;
        if (!hit) return 0;
        // May equal len after a trailing delimiter; the field is then present but empty.
        start = static_cast<size_t>(static_cast<const char*>(hit) - text) + 1;
    }
    const void* hit = len > start ? std::memchr(text + start, delimiter, len - start) : nullptr;
    const size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : len;
    size_t take = end - start;
    if (outSize > 0 && take >= static_cast<size_t>(outSize)) take = static_cast<size_t>(outSize) - 1;
    if (take) std::memcpy(out, text + start, take);
    out[take] = '\0';
    // For "a,b", field 1 returns 1 and field 2, the last, also returns 1. A sole field asked for
    // as number 1 returns 0 although out holds its text.
    return hit ? number : number - 1;
}

int GetCommaField(const char* text, int length, char* out, int number, int outSize) {
    return GetDelimitedField(text, length, out, number, outSize, ',');
}

// A missing field and an empty one look alike: both return 0 with out empty. With limit 2, field 1
// of "A,1234" gives "12" and returns 2.
int ExtractField(const char* message, int length, int index, char* out, int limit) {
    if (!out) return 0;
    out[0] = '\0';
    if (!message || length <= 0 || index < 0 || limit < 0) return 0;
    int field = 0;
    int copied = 0;
    for (int i = 0; i < length; ++i) {
        const char c = message[i];
        if (c == '\0' || c == kFrameEtx) break;
        if (c == ',') {
            if (field == index) break;
            ++field;
            continue;
        }
        if (field == index) {
            if (copied == limit) break;
            out[copied++] = c;
        }
    }
    out[copied] = '\0';
    return copied;
}

namespace {
std::mutex g_RoutesLock;
char g_AvailableRoutes[kMaxAvailableRoutes][5] = {};
int g_AvailableRouteCount = 0;
}  // namespace

void SetAvailableRoutes(const std::vector<std::string_view>& codes) {
    std::lock_guard lock(g_RoutesLock);
    g_AvailableRouteCount = 0;
    for (std::string_view c : codes) {
        if (g_AvailableRouteCount == kMaxAvailableRoutes) break;
        char* slot = g_AvailableRoutes[g_AvailableRouteCount++];
        const size_t take = std::min<size_t>(c.size(), 4);
        std::memcpy(slot, c.data(), take);
        slot[take] = '\0';
    }
}

int AvailableRouteCount() {
    std::lock_guard lock(g_RoutesLock);
    return g_AvailableRouteCount;
}

std::vector<std::string> AvailableRoutes() {
    std::lock_guard lock(g_RoutesLock);
    // Each five-byte row converts to a string up to its NUL, and the copy is finished before the
    // lock is released.
    return std::vector<std::string>(g_AvailableRoutes, g_AvailableRoutes + g_AvailableRouteCount);
}

// Stored codes have at most 4 characters, so a longer `code` matches nothing.
bool IsRouteAvailable(std::string_view code) {
    std::lock_guard lock(g_RoutesLock);
    for (int i = 0; i < g_AvailableRouteCount; ++i)
        if (code == g_AvailableRoutes[i]) return true;
    return false;
}

std::vector<std::string> SplitFieldStrings(const char* text, int begin, int end, std::size_t n,
                                           std::size_t cut) {
    std::vector<std::string> fields;
    if (begin > end) return fields;
    fields.reserve(n);
    int start = begin;
    while (fields.size() < n) {
        int stop = start;
        while (stop < end && text[stop] != ',') ++stop;
        const std::size_t len = static_cast<std::size_t>(stop - start);
        fields.emplace_back(text + start, len < cut ? len : cut);
        // Tested after the field is added, so begin == end gives one empty field, and so does the
        // text after a trailing comma.
        if (stop >= end) break;
        start = stop + 1;
    }
    return fields;
}
