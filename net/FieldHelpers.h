#pragma once
// Field helpers with which every reader takes a server message apart. All of them read at
// most `length` bytes, stop at the field array's end and cut an over-long field to its
// width, so no frame can make them write or read past a buffer.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using CommaField = char[64];    // 63 characters and the terminator
using CommaField16 = char[16];  // 15 characters and the terminator

// Splits text[0..length) at commas into up to n fields (all n are emptied first). The last
// field ends at `length` (callers pass a length that leaves out the ETX). Returns the number
// of fields filled; text past the n-th field is ignored. Over-long fields are cut.
int SplitCommaFields(const char* text, int length, CommaField* fields, int n);
// The same with 16-byte fields, without emptying the fields first.
int SplitCommaFields16(const char* text, int length, CommaField16* fields, int n);

// Up to N comma fields of `text` as views into it, each cut as SplitCommaFields cuts it; missing
// fields (and indexes past N) are empty texts with storage, never null views.
template <std::size_t N>
struct CommaFieldViews {
    static constexpr std::size_t kMax = sizeof(CommaField) - 1;
    std::array<std::string_view, N> f{};
    explicit CommaFieldViews(std::string_view text) {
        f.fill(std::string_view("", 0));
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t comma = text.find(',');
            f[i] = text.substr(0, std::min(comma, kMax));
            if (comma == std::string_view::npos) break;
            text.remove_prefix(comma + 1);
        }
    }
    std::string_view operator[](std::size_t i) const { return i < N ? f[i] : std::string_view("", 0); }
};

// Up to `n` comma fields of text[begin, end) as strings, each cut to `cut` characters; none when
// begin > end. For readers that keep the fields past the frame's life.
std::vector<std::string> SplitFieldStrings(const char* text, int begin, int end, std::size_t n,
                                           std::size_t cut = sizeof(CommaField) - 1);
// The character at i, or NUL past the end: marker fields are read by position and may be short.
inline char CharAt(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

// Field `number` (from 1) of text[0..length), split at `delimiter`, into out (outSize bytes,
// NUL-terminated, cut to outSize - 1 characters; outSize 0 means unbounded and must not be
// used with outside input). Returns number, number - 1 when it is the last field, or 0 with
// out empty when there is no such field.
int GetDelimitedField(const char* text, int length, char* out, int number, int outSize, char delimiter);
int GetCommaField(const char* text, int length, char* out, int number, int outSize);

// Field `index` (from 0) of a message; commas separate, NUL and ETX end the scan. At most
// `limit` characters are copied; out must hold limit + 1 bytes and is always terminated.
// Returns the number of characters copied.
int ExtractField(const char* message, int length, int index, char* out, int limit);

// Routes the server reported as available; written by the dispatcher, read by any thread.
inline constexpr int kMaxAvailableRoutes = 31;
void SetAvailableRoutes(const std::vector<std::string_view>& codes);  // codes past 31 or 4 chars are cut
int AvailableRouteCount();
// A copy of the available routes, in the order of the last route-availability message.
std::vector<std::string> AvailableRoutes();
// True when `code` equals one of the available routes (exact, case-sensitive).
bool IsRouteAvailable(std::string_view code);
