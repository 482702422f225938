/*
 * Measures and lays out UTF-8 text by arithmetic alone, without asking a real font. Every width
 * comes from decoding one character at a time and counting it as one or two narrow cells.
 * LayoutText resolves prefixes first, then splits and wraps, then trims and shortens each line,
 * and places the lines last, because each step changes the widths the next one relies on.
 */
#include "platform/gdi/TextMetrics.h"

#include <algorithm>
#include <cstdlib>

namespace pf {

// Needs pos < s.size(). Each failure moves on by exactly one byte, so callers' loops always
// advance and decoding can pick up again at the next good lead byte. Bytes E3 81 82 give 3, then
// 0xC1, then 0x3042.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int len = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects values written with more bytes than they need, surrogates and anything past the
  // Unicode range. C0 80 decodes to 0, below the two-byte minimum of 0x80, so it counts as two
  // malformed bytes.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

bool IsFullWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int FontLineHeight(const Font& f) { return f.lf.height == 0 ? 16 : std::abs(f.lf.height); }

int FontNarrowWidth(const Font& f) {
  if (f.lf.width > 0) return f.lf.width;
  return (FontLineHeight(f) + 1) / 2;
}

int CharWidth(const Font& f, char32_t cp) {
  return IsFullWidth(cp) ? 2 * FontNarrowWidth(f) : FontNarrowWidth(f);
}

// Line breaks and tabs are measured as one narrow character each. Empty text is 0 wide but still
// one line high.
SIZE TextExtent(const Font& f, std::string_view s) {
  int w = 0;
  for (std::size_t i = 0; i < s.size();) w += CharWidth(f, NextCodePoint(s, i));
  return {w, FontLineHeight(f)};
}

TEXTMETRIC TextMetricsOf(const Font& f) {
  TEXTMETRIC tm;
  const int h = FontLineHeight(f);
  tm.tmHeight = h;
  tm.tmDescent = h / 5;
  // Taken as the remainder so that ascent and descent add up to the height: 16 gives 3 below and
  // 13 above.
  tm.tmAscent = h - tm.tmDescent;
  tm.tmAveCharWidth = FontNarrowWidth(f);
  tm.tmMaxCharWidth = 2 * tm.tmAveCharWidth;
  tm.tmWeight = f.lf.weight == FW_DONTCARE ? FW_NORMAL : f.lf.weight;
  tm.tmItalic = f.lf.italic;
  tm.tmUnderlined = f.lf.underline;
  tm.tmStruckOut = f.lf.strikeOut;
  tm.tmPitchAndFamily = f.lf.pitchAndFamily;
  tm.tmCharSet = f.lf.charSet;
  return tm;
}

namespace {

// Working on bytes is enough, since '&' cannot occur inside a multi-byte character; the remaining
// bytes of a prefixed one follow by the plain path. A lone '&' at the end is dropped.
std::string StripPrefixes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size()) out += s[++i];  // "&&" -> "&", "&x" -> "x"
      continue;
    }
    out += s[i];
  }
  return out;
}

// Returns at least one line: empty text gives one empty line, and a final line break adds an empty
// one after it.
std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += s[i];
    }
  }
  return lines;
}

// A piece that stays whole on a line: a run of narrow non-space characters or one full-width
// character, with the spaces in front of it.
struct Piece {
  std::string spaces;
  std::string text;
};

// "ab  cd " becomes "ab", "cd" with two spaces in front, and a last piece holding only a space.
// The pieces joined in order give back the whole input.
std::vector<Piece> SplitPieces(std::string_view s) {
  std::vector<Piece> out;
  Piece cur;
  bool inWord = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t cp = NextCodePoint(s, i);
    const std::string_view ch = s.substr(start, i - start);
    if (cp == ' ' || cp == '\t') {
      if (inWord) {
        out.push_back(std::move(cur));
        cur = {};
        inWord = false;
      }
      cur.spaces += ch;
    } else if (IsFullWidth(cp)) {
      if (inWord) {
        out.push_back(std::move(cur));
        cur = {};
      }
      cur.text += ch;
      out.push_back(std::move(cur));
      cur = {};
      inWord = false;
    } else {
      cur.text += ch;
      inWord = true;
    }
  }
  if (!cur.text.empty() || !cur.spaces.empty()) out.push_back(std::move(cur));
  return out;
}

std::vector<std::string> WrapLine(const Font& f, const std::string& line, int maxWidth) {
  std::vector<std::string> out;
  std::string cur;
  int curW = 0;
  for (Piece& p : SplitPieces(line)) {
    const int sw = TextExtent(f, p.spaces).cx;
    const int tw = TextExtent(f, p.text).cx;
    // A piece that starts a line is accepted at any width, or an overlong word would never be
    // placed. Trailing spaces alone never cause a break. With 8-pixel cells and a width of 40, "ab
    // cd ef" fills 40 with "ab cd", and "ef" starts the next line without its space.
    if (!cur.empty() && curW + sw + tw > maxWidth && !p.text.empty()) {
      out.push_back(std::move(cur));
      cur = p.text;
      curW = tw;
      continue;
    }
    cur += p.spaces;
    cur += p.text;
    curW += sw + tw;
  }
  out.push_back(std::move(cur));
  return out;
}

std::string Ellipsize(const Font& f, const std::string& line, int maxWidth) {
  if (TextExtent(f, line).cx <= maxWidth) return line;
  // Can be negative in a narrow rectangle; nothing is kept then and the result is just the dots.
  // With 8-pixel cells and a width of 60, eight letters need 64, room is 60 - 24 = 36, and four
  // letters stay.
  const int room = maxWidth - TextExtent(f, "...").cx;
  std::string keep;
  int w = 0;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    const int cw = CharWidth(f, NextCodePoint(line, i));
    if (w + cw > room) break;
    w += cw;
    keep.append(line, start, i - start);
  }
  return keep + "...";
}

}  // namespace

TextLayout LayoutText(const Font& f, std::string_view utf8, const RECT& rc, unsigned format) {
  const std::string text = (format & DT_NOPREFIX) ? std::string(utf8) : StripPrefixes(utf8);
  const int lineH = FontLineHeight(f);
  const int width = rc.Width();

  std::vector<std::string> raw;
  // DT_SINGLELINE wins over DT_WORDBREAK here: the text is neither split nor wrapped, and line
  // breaks stay in it as characters.
  if (format & DT_SINGLELINE) {
    raw.push_back(text);
  } else {
    for (std::string& l : SplitLines(text)) {
      if (format & DT_WORDBREAK) {
        for (std::string& w : WrapLine(f, l, width)) raw.push_back(std::move(w));
      } else {
        raw.push_back(std::move(l));
      }
    }
  }

  TextLayout out;
  int widest = 0;
  for (std::string& l : raw) {
    // Spaces at the end of a wrapped line take no room.
    if (format & DT_WORDBREAK)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    // Comes after the trimming, so spaces at the end do not bring on an ellipsis.
    if (format & DT_END_ELLIPSIS) l = Ellipsize(f, l, width);
    TextLine line;
    // Measured before the text is moved out of `l`.
    line.width = TextExtent(f, l).cx;
    line.text = std::move(l);
    widest = std::max(widest, line.width);
    out.lines.push_back(std::move(line));
  }
  const int total = lineH * static_cast<int>(out.lines.size());

  int top = rc.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      top = rc.bottom - total;
    else if (format & DT_VCENTER)
      top = rc.top + (rc.Height() - total) / 2;
  }
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    TextLine& line = out.lines[i];
    if (format & DT_RIGHT)
      line.x = rc.right - line.width;
    else if (format & DT_CENTER)
      line.x = rc.left + (width - line.width) / 2;
    else
      line.x = rc.left;
    line.y = top + lineH * static_cast<int>(i);
  }
  // Uses rc.top and not `top`, so vertical alignment moves the lines but not the reported bounds.
  out.bounds = {rc.left, rc.top, rc.left + widest, rc.top + total};
  out.height = total;
  return out;
}

}  // namespace pf
