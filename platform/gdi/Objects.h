#pragma once
// Pens, brushes, fonts and bitmaps as plain values. A DC keeps copies of what is selected, so
// an object may go out of scope while selected without harm.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/gdi/Types.h"

namespace pf {

enum : int {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
};

struct Pen {
  int style = PS_SOLID;
  int width = 1;  // device pixels; 0 draws as 1
  COLORREF color = RGB(0, 0, 0);

  Pen() = default;
  Pen(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
  bool IsNull() const { return style == PS_NULL; }
  friend bool operator==(const Pen&, const Pen&) = default;
};

enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2 };
enum : int {
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2,
  HS_BDIAGONAL = 3,
  HS_CROSS = 4,
  HS_DIAGCROSS = 5,
};

struct Brush {
  int style = BS_SOLID;
  COLORREF color = RGB(255, 255, 255);
  int hatch = HS_HORIZONTAL;  // only for BS_HATCHED; the gaps take the DC's background mode

  Brush() = default;
  explicit Brush(COLORREF c) : color(c) {}
  static Brush Solid(COLORREF c) { return Brush(c); }
  static Brush Hatched(int hatchStyle, COLORREF c) {
    Brush b(c);
    b.style = BS_HATCHED;
    b.hatch = hatchStyle;
    return b;
  }
  static Brush Null() {
    Brush b;
    b.style = BS_NULL;
    return b;
  }
  bool IsNull() const { return style == BS_NULL; }
  friend bool operator==(const Brush&, const Brush&) = default;
};

enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
  FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900,
};
enum : int {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
  OEM_CHARSET = 255,
};
enum : int {
  OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2, OUT_STROKE_PRECIS = 3,
  OUT_TT_PRECIS = 4, OUT_DEVICE_PRECIS = 5, OUT_RASTER_PRECIS = 6, OUT_TT_ONLY_PRECIS = 7,
  OUT_OUTLINE_PRECIS = 8,
};
enum : int { CLIP_DEFAULT_PRECIS = 0, CLIP_CHARACTER_PRECIS = 1, CLIP_STROKE_PRECIS = 2 };
enum : int {
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
};
enum : int {
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};

// Room for the face name in the platform's stored font record (bytes, terminator included).
inline constexpr int LF_FACESIZE = 32;

// The logical-font record the windows store and pass around. `faceName` is UTF-8; documents
// that keep the 32-byte code-page form convert at their archive boundary.
struct LogFont {
  int height = 0;  // < 0: character height; > 0: cell height; 0: the default size
  int width = 0;   // 0: chosen from the height
  int escapement = 0;
  int orientation = 0;
  int weight = FW_NORMAL;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = DEFAULT_CHARSET;
  std::uint8_t outPrecision = OUT_DEFAULT_PRECIS;
  std::uint8_t clipPrecision = CLIP_DEFAULT_PRECIS;
  std::uint8_t quality = DEFAULT_QUALITY;
  std::uint8_t pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::string faceName;
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// A created font. It is its logical record: nothing is looked up until a back end draws it.
struct Font {
  LogFont lf;

  Font() = default;
  explicit Font(LogFont l) : lf(std::move(l)) {}
  // The usual point-size shortcut: `pointTenths` 90 gives a 9-point font (height -12 at 96 dpi).
  static Font FromPointSize(int pointTenths, std::string face, int weight = FW_NORMAL,
                            int charSet = SHIFTJIS_CHARSET);
  static Font Create(int height, int width, int escapement, int orientation, int weight,
                     bool italic, bool underline, bool strikeOut, int charSet, int outPrecision,
                     int clipPrecision, int quality, int pitchAndFamily, std::string face);
  friend bool operator==(const Font&, const Font&) = default;
};

// A bitmap is a handle: copies share the same picture, as the platform's bitmap objects do.
// Its picture is either pixels (a loaded image, COLORREF values row by row) or, once a memory
// DC has drawn into it, the display list of that drawing. A new bitmap is black.
struct BitmapData;
class Bitmap {
 public:
  Bitmap() = default;  // null bitmap
  Bitmap(int width, int height);
  Bitmap(int width, int height, std::vector<COLORREF> pixels);
  // From 32-bit 0x00RRGGBB pixels (the layout image files use), row by row.
  static Bitmap FromRgb32(int width, int height, const std::uint32_t* pixels);

  bool IsNull() const { return data_ == nullptr; }
  int Width() const;
  int Height() const;
  SIZE Size() const { return {Width(), Height()}; }
  // Loaded pixels (COLORREF), empty for a bitmap that only holds drawing.
  const std::vector<COLORREF>& Pixels() const;
  BitmapData* Data() const { return data_.get(); }
  friend bool operator==(const Bitmap& a, const Bitmap& b) { return a.data_ == b.data_; }

 private:
  std::shared_ptr<BitmapData> data_;
};

// Stock objects.
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14,
  SYSTEM_FIXED_FONT = 16,
  DEFAULT_GUI_FONT = 17,
};

using GdiObject = std::variant<std::monostate, Pen, Brush, Font, Bitmap>;

// The stock object of that index; std::monostate for an unknown index.
GdiObject GetStockObject(int index);
Pen StockPen(int index);      // BLACK_PEN for a non-pen index
Brush StockBrush(int index);  // WHITE_BRUSH for a non-brush index
Font StockFont(int index);    // SYSTEM_FONT for a non-font index
// A solid brush of a system colour.
Brush GetSysColorBrush(int index);

}  // namespace pf
