#pragma once
// The display list: what a DC drew, one command per primitive, each with the state it needs
// already resolved (pen, brush, font, colours, raster operation) and in device coordinates
// with its clipping region. A presenter replays it on its painter; tests read it.
//
// Conventions shared by every command:
// - `clip` is where the command may touch pixels (never empty: a fully clipped primitive is
//   not recorded).
// - `rop2` is the mix mode of the pen and brush (R2_COPYPEN unless the DC set another);
//   fills, text and images are always plain copies.
// - Lines leave out their last point, rectangles their right and bottom edges, as on the
//   platform.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Types.h"

namespace pf {

// Mix modes of pens and brushes.
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};

// Raster operations of the block transfers.
enum : unsigned {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
  MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
  PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};

enum : int { ALTERNATE = 1, WINDING = 2 };     // polygon fill modes
enum : int { TRANSPARENT = 1, OPAQUE = 2 };    // background modes

// The colour a pen of colour `pen` leaves on a pixel of colour `dst` under mix mode `rop2`.
COLORREF ApplyRop2(int rop2, COLORREF pen, COLORREF dst);
// The same for a block transfer of a solid source over a solid destination with pattern `pat`.
COLORREF ApplyRop3(unsigned rop, COLORREF src, COLORREF dst, COLORREF pat);

struct CmdBase {
  Region clip;
  int rop2 = R2_COPYPEN;
};

struct PixelCmd : CmdBase {
  POINT pt;
  COLORREF color = 0;
};

// MoveTo/LineTo and Polyline: one open path.
struct LineCmd : CmdBase {
  std::vector<POINT> points;
  Pen pen;
  COLORREF bkColor = 0;  // the gaps of a styled pen, when bkMode is OPAQUE
  int bkMode = OPAQUE;
};

// Rectangle (outline with the pen, inside with the brush); `brush` may be null.
struct RectCmd : CmdBase {
  RECT rc;
  Pen pen;
  Brush brush;
  COLORREF bkColor = 0;  // gaps of a hatched brush or a styled pen, when bkMode is OPAQUE
  int bkMode = OPAQUE;
};

// FillRect, FillSolidRect, the opaque box of ExtTextOut, PatBlt, and the edges of 3-D frames.
// `rop2` is R2_COPYPEN, or R2_XORPEN for PATINVERT.
struct FillCmd : CmdBase {
  RECT rc;
  Brush brush;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

// InvertRect and DSTINVERT: every pixel becomes its complement.
struct InvertCmd : CmdBase {
  RECT rc;
};

// DrawFocusRect: a dotted frame XORed onto the pixels; drawing it twice removes it.
struct FocusRectCmd : CmdBase {
  RECT rc;
};

struct RoundRectCmd : CmdBase {
  RECT rc;
  SIZE corner;  // width and height of the corner ellipse
  Pen pen;
  Brush brush;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

struct EllipseCmd : CmdBase {
  RECT rc;
  Pen pen;
  Brush brush;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

// Arc (outline only), Pie and Chord (closed and filled), counter-clockwise from the ray
// through `start` to the ray through `end` on the ellipse inside `rc`.
struct ArcCmd : CmdBase {
  enum Kind { Arc, Pie, Chord };
  Kind kind = Arc;
  RECT rc;
  POINT start;
  POINT end;
  Pen pen;
  Brush brush;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

struct PolygonCmd : CmdBase {
  std::vector<POINT> points;
  int fillMode = ALTERNATE;
  Pen pen;
  Brush brush;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

// One line of text. `box` is the text's cell on the fixed metrics: its top-left corner is
// where the first character's cell starts (alignment already applied), its height the line
// height, its baseline at box.top + ascent. With bkMode OPAQUE the box is filled with bkColor.
// `anchor` says which edge of the box the text hangs from (TA_LEFT 0, TA_CENTER 6, TA_RIGHT 2):
// a back end whose real glyphs are wider or narrower than the fixed metrics keeps that edge,
// so right-aligned columns stay aligned.
struct TextCmd : CmdBase {
  RECT box;
  unsigned anchor = 0;
  std::string text;  // UTF-8
  Font font;
  COLORREF color = 0;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
};

// Pixels of a loaded bitmap: `src` of `bitmap` scaled to `dst`.
struct ImageCmd : CmdBase {
  RECT dst;
  RECT src;
  Bitmap bitmap;
  unsigned rop = SRCCOPY;
};

// A block transfer that the list cannot express command by command (any raster operation but
// SRCCOPY, or a stretch): draw `list` into a transparent layer the size of `src` (its origin
// at src.left/top of the list's coordinates), scale it to `dst`, and combine it with the
// destination by `rop`. A layer starts black, like a new bitmap.
struct DisplayList;
struct LayerCmd : CmdBase {
  RECT dst;
  RECT src;
  std::shared_ptr<const DisplayList> list;
  unsigned rop = SRCCOPY;
};

using Command = std::variant<PixelCmd, LineCmd, RectCmd, FillCmd, InvertCmd, FocusRectCmd,
                             RoundRectCmd, EllipseCmd, ArcCmd, PolygonCmd, TextCmd, ImageCmd,
                             LayerCmd>;

struct DisplayList {
  std::vector<Command> commands;
};

// What a memory DC drew into a bitmap, and the bitmap's own pixels.
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // loaded image, row by row; empty for a drawn bitmap
  DisplayList drawn;             // drawing since the bitmap was made, on top of the pixels
};

// Moves every coordinate of a command (and its clip) by (dx, dy).
void OffsetCommand(Command& c, int dx, int dy);
// The box a command may touch, before clipping.
RECT CommandBounds(const Command& c);
const CmdBase& Base(const Command& c);
CmdBase& Base(Command& c);

// --- Reading a display list (tests, debugging) ---

// Text commands whose text contains `needle` (all of them for an empty needle).
std::vector<const TextCmd*> FindText(const DisplayList& list, std::string_view needle = {});
// Commands whose clipped bounds meet `rc`.
std::vector<const Command*> CommandsIn(const DisplayList& list, const RECT& rc);
// The colour at `pt` after the list, starting from `background`. It follows what can be told
// exactly at one pixel: pixels, fills, rectangles, inversions, lines and polylines of 1-pixel
// solid pens, loaded images, each with its mix mode and clip. Other commands (text, curves,
// layers) leave the pixel as it is.
COLORREF ColorAt(const DisplayList& list, POINT pt, COLORREF background);
// One line per command, for failure messages.
std::string Describe(const DisplayList& list);
// The list with every plain copy of a layer (SRCCOPY, no stretch, e.g. DC::DrawPicture)
// replaced by what it stands for: a black fill of its target, then the layer's commands
// moved there and clipped to it, nested layers too. Other layers stay as they are.
DisplayList Flatten(const DisplayList& list);

}  // namespace pf
