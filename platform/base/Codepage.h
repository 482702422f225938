#pragma once
// Text conversion between UTF-8 (inside the program) and code page 932 (archives, frames,
// files of the original system). Never throws: an invalid or unmappable sequence becomes
// U+FFFD when decoding and '?' when encoding. Safe to call from any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// Appends one code point as UTF-8 (no validation: callers pass scalar values).
void AppendUtf8(std::string& out, uint32_t cp);

// True when every byte sequence of `cp932` is a mapped code-page-932 character.
bool IsValidCp932(std::string_view cp932);
// True when `utf8` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view utf8);
// True when `utf8` is valid UTF-8 and every character has a code-page-932 mapping.
bool IsEncodableAsCp932(std::string_view utf8);
// `utf8` without a character cut in two at its end (a text cut to a field's bytes).
std::string_view WholeUtf8(std::string_view utf8);

}  // namespace pf
