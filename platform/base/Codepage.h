#pragma once
// Text conversion between UTF-8 (inside the program) and code page 932 (archives, frames,
// files of the original system). Never throws: an invalid or unmappable sequence becomes
// U+FFFD when decoding and '?' when encoding.
#include <string>
#include <string_view>

namespace pf {

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace pf
