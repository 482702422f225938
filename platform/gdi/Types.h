#pragma once
// Colours, points, sizes and rectangles as the windows use them.
// COLORREF keeps the platform's byte order: red in the lowest byte (0x00BBGGRR).
#include <algorithm>
#include <cstdint>

namespace pf {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// "Use the control's own colour" and "no colour", as list views and image lists take them.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

struct POINT {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom edges are exclusive, as on the platform.
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr SIZE Size() const { return {Width(), Height()}; }
  constexpr POINT TopLeft() const { return {left, top}; }
  constexpr POINT BottomRight() const { return {right, bottom}; }
  constexpr POINT CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(POINT p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr bool Contains(const RECT& r) const {
    return !r.IsEmpty() && r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }
  constexpr RECT& Offset(int dx, int dy) {
    left += dx; right += dx; top += dy; bottom += dy;
    return *this;
  }
  constexpr RECT& Inflate(int dx, int dy) {
    left -= dx; right += dx; top -= dy; bottom += dy;
    return *this;
  }
  constexpr RECT& Deflate(int dx, int dy) { return Inflate(-dx, -dy); }
  constexpr RECT Offsetted(int dx, int dy) const { RECT r = *this; return r.Offset(dx, dy); }
  constexpr RECT Inflated(int dx, int dy) const { RECT r = *this; return r.Inflate(dx, dy); }
  // Swaps the edges so that left <= right and top <= bottom.
  constexpr RECT Normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  }
  friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

constexpr RECT MakeRect(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }

// The common part of two rectangles; an empty rectangle (all zero) when they do not meet.
constexpr RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? RECT{} : r;
}
// The smallest rectangle holding both; an empty one does not count.
constexpr RECT Union(const RECT& a, const RECT& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? RECT{} : b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The platform's free functions, for code written against them.
inline bool IntersectRect(RECT* out, const RECT& a, const RECT& b) { *out = Intersect(a, b); return !out->IsEmpty(); }
inline bool UnionRect(RECT* out, const RECT& a, const RECT& b) { *out = Union(a, b); return !out->IsEmpty(); }
inline bool PtInRect(const RECT& r, POINT p) { return r.Contains(p); }
inline bool IsRectEmpty(const RECT& r) { return r.IsEmpty(); }
inline void SetRect(RECT* r, int l, int t, int rr, int b) { *r = {l, t, rr, b}; }
inline void SetRectEmpty(RECT* r) { *r = {}; }
inline void OffsetRect(RECT* r, int dx, int dy) { r->Offset(dx, dy); }
inline void InflateRect(RECT* r, int dx, int dy) { r->Inflate(dx, dy); }

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 (fonts: point size to pixels).
constexpr int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  long long d = c;
  const bool negative = (n < 0) != (d < 0);
  n = n < 0 ? -n : n;
  d = d < 0 ? -d : d;
  const long long q = (n + d / 2) / d;
  return static_cast<int>(negative ? -q : q);
}

// System colour indices.
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_DESKTOP = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_3DFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_3DSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_BTNHILIGHT = 20,
  COLOR_3DHIGHLIGHT = 20,
  COLOR_3DHILIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_COUNT = 29
};

// Current colour of a system element; 0 for an unknown index. Any thread may read.
COLORREF GetSysColor(int index);
// Replaces one system colour (a presenter's theme, a test). Returns the previous colour.
COLORREF SetSysColor(int index, COLORREF color);
// Puts every system colour back to its default.
void ResetSysColors();

}  // namespace pf
