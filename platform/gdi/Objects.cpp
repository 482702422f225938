/*
 * Builds the fonts, pens, brushes and bitmaps that drawing code selects, including the stock
 * objects looked up by index. Bitmap sizes and pixel counts are made consistent on construction,
 * so that the display list code can index pixels after a bounds check alone. It needs the display
 * list header because BitmapData, which also holds a bitmap's recorded drawing, is defined there.
 */
#include "platform/gdi/Objects.h"

#include "platform/gdi/DisplayList.h"

namespace pf {

// The size is in tenths of a point, so the divisor is 72 * 10, and 360 is half of it for rounding.
// 90 gives 9000 / 720 = 12 and a height of -12; the negative sign asks for character height rather
// than cell height.
Font Font::FromPointSize(int pointTenths, std::string face, int weight, int charSet) {
  LogFont lf;
  // 96 pixels per inch, 72 points per inch, rounded as the platform rounds.
  lf.height = -((pointTenths * 96 + 360) / 720);
  lf.weight = weight;
  lf.charSet = static_cast<std::uint8_t>(charSet);
  lf.faceName = std::move(face);
  return Font(std::move(lf));
}

Font Font::Create(int height, int width, int escapement, int orientation, int weight, bool italic,
                  bool underline, bool strikeOut, int charSet, int outPrecision, int clipPrecision,
                  int quality, int pitchAndFamily, std::string face) {
  LogFont lf;
  lf.height = height;
  lf.width = width;
  lf.escapement = escapement;
  lf.orientation = orientation;
  lf.weight = weight;
  lf.italic = italic;
  lf.underline = underline;
  lf.strikeOut = strikeOut;
  lf.charSet = static_cast<std::uint8_t>(charSet);
  lf.outPrecision = static_cast<std::uint8_t>(outPrecision);
  lf.clipPrecision = static_cast<std::uint8_t>(clipPrecision);
  lf.quality = static_cast<std::uint8_t>(quality);
  lf.pitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
  lf.faceName = std::move(face);
  return Font(std::move(lf));
}

// Negative sizes become 0. `pixels` stays empty, which readers take as an all-black start beneath
// the drawing.
Bitmap::Bitmap(int width, int height) : data_(std::make_shared<BitmapData>()) {
  data_->width = width < 0 ? 0 : width;
  data_->height = height < 0 ? 0 : height;
}

Bitmap::Bitmap(int width, int height, std::vector<COLORREF> pixels) : Bitmap(width, height) {
  // Runs after the delegated constructor has clamped the sizes. Missing pixels become black and
  // surplus ones are dropped, so the count equals width * height; the cast widens the product
  // before it can overflow an int.
  pixels.resize(static_cast<std::size_t>(data_->width) * data_->height, 0);
  data_->pixels = std::move(pixels);
}

// Expects width * height values in `src`, row after row without padding. Red is taken from bits 16
// to 23 and blue from the low byte, so 0x00102030 becomes RGB(16, 32, 48); the top byte is
// ignored. With a zero or negative size `src` is not read.
Bitmap Bitmap::FromRgb32(int width, int height, const std::uint32_t* src) {
  std::vector<COLORREF> px(static_cast<std::size_t>(width < 0 ? 0 : width) * (height < 0 ? 0 : height));
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint32_t v = src[i];
    px[i] = RGB(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
  }
  return Bitmap(width, height, std::move(px));
}

int Bitmap::Width() const { return data_ ? data_->width : 0; }
int Bitmap::Height() const { return data_ ? data_->height : 0; }

const std::vector<COLORREF>& Bitmap::Pixels() const {
  // Static, so that the reference returned for a bitmap without data outlives the call.
  static const std::vector<COLORREF> kNone;
  return data_ ? data_->pixels : kNone;
}

Pen StockPen(int index) {
  switch (index) {
    case WHITE_PEN: return Pen(PS_SOLID, 1, RGB(255, 255, 255));
    case NULL_PEN: return Pen(PS_NULL, 1, RGB(0, 0, 0));
    // Covers BLACK_PEN and any unknown index.
    default: return Pen(PS_SOLID, 1, RGB(0, 0, 0));
  }
}

Brush StockBrush(int index) {
  switch (index) {
    case LTGRAY_BRUSH: return Brush(RGB(192, 192, 192));
    case GRAY_BRUSH: return Brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return Brush(RGB(64, 64, 64));
    case BLACK_BRUSH: return Brush(RGB(0, 0, 0));
    case NULL_BRUSH: return Brush::Null();
    // Covers WHITE_BRUSH and any unknown index.
    default: return Brush(RGB(255, 255, 255));
  }
}

Font StockFont(int index) {
  LogFont lf;
  switch (index) {
    case DEFAULT_GUI_FONT:
      // The Japanese desktop's dialog font: 9 points.
      lf.height = -12;
      lf.charSet = SHIFTJIS_CHARSET;
      lf.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      lf.faceName = "ＭＳ Ｐゴシック";
      break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      // A positive height means the whole cell, a negative one the characters without internal
      // leading.
      lf.height = 16;
      lf.charSet = index == ANSI_FIXED_FONT ? ANSI_CHARSET : SHIFTJIS_CHARSET;
      lf.pitchAndFamily = FIXED_PITCH | FF_MODERN;
      lf.faceName = "ＭＳ ゴシック";
      break;
    case ANSI_VAR_FONT:
      lf.height = -12;
      lf.charSet = ANSI_CHARSET;
      lf.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      lf.faceName = "MS Sans Serif";
      break;
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT: the font a new DC starts with
      lf.height = 16;
      lf.weight = FW_BOLD;
      lf.charSet = SHIFTJIS_CHARSET;
      lf.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      lf.faceName = "System";
      break;
  }
  return Font(std::move(lf));
}

// Sorts the index by kind first, because the three helpers fall back to a default object for an
// index they don't know. Here an unknown index gives the empty alternative instead, which callers
// must allow for.
GdiObject GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH:
    case NULL_BRUSH:
      return StockBrush(index);
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN:
      return StockPen(index);
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
      return StockFont(index);
    default:
      return std::monostate{};
  }
}

Brush GetSysColorBrush(int index) { return Brush(GetSysColor(index)); }

}  // namespace pf
