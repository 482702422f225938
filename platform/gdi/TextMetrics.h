#pragma once
// The fixed text metrics of the recording back end, so that layouts are the same on every
// machine and tests can state pixel positions:
//   h      = |font height|, or 16 when the height is 0 (the system font);
//   narrow = the font's width field when it is above 0, else ceil(h / 2);
//   a character is `narrow` wide, or 2 * narrow when it is full-width (East Asian wide:
//   U+1100-115F, U+2E80-A4CF except U+303F, U+AC00-D7A3, U+F900-FAFF, U+FE30-FE4F,
//   U+FF00-FF60, U+FFE0-FFE6, U+20000-3FFFD); half-width katakana are narrow;
//   line height = h; ascent = h - h / 5; descent = h / 5; no leading.
// Weight, italic and face do not change widths. Text is UTF-8; a malformed byte counts as one
// narrow character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"

namespace pf {

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  int tmOverhang = 0;
  std::uint8_t tmItalic = 0;
  std::uint8_t tmUnderlined = 0;
  std::uint8_t tmStruckOut = 0;
  std::uint8_t tmPitchAndFamily = 0;
  std::uint8_t tmCharSet = 0;
};

// Decodes one UTF-8 character at `pos`, moving `pos` past it; U+FFFD for a malformed byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
bool IsFullWidth(char32_t cp);

int FontLineHeight(const Font& f);
int FontNarrowWidth(const Font& f);
int CharWidth(const Font& f, char32_t cp);
SIZE TextExtent(const Font& f, std::string_view utf8);
TEXTMETRIC TextMetricsOf(const Font& f);

// DrawText formats.
enum : unsigned {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_END_ELLIPSIS = 0x8000,
};

struct TextLine {
  std::string text;  // as drawn: prefixes resolved, ellipsis applied
  int x = 0;         // left of the line, in the coordinates of the layout rectangle
  int y = 0;         // top of the line
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  RECT bounds{};   // what DT_CALCRECT gives back
  int height = 0;  // what DrawText returns
};

// The whole of DrawText on the fixed metrics, without drawing:
// - lines end at "\r\n", "\n" or "\r" unless DT_SINGLELINE;
// - DT_WORDBREAK breaks after spaces and around full-width characters; a word wider than the
//   rectangle keeps a line of its own and overflows; spaces at a break are dropped;
// - DT_VCENTER and DT_BOTTOM apply only with DT_SINGLELINE, as on the platform;
// - DT_END_ELLIPSIS cuts every line that is too wide and ends it with "...";
// - without DT_NOPREFIX, "&x" draws x and "&&" draws "&";
// - DT_CALCRECT: bounds keep left and top; the right edge is left plus the widest line and the
//   bottom holds every line (a rectangle that is too wide shrinks, one too narrow for its
//   longest word grows, as on the platform).
TextLayout LayoutText(const Font& f, std::string_view utf8, const RECT& rc, unsigned format);

}  // namespace pf
