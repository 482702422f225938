#pragma once
// DC: the device context the windows paint with. It keeps the drawing state (selected
// objects, colours, modes, origins, clipping, the saved-state stack) and turns every call into
// one or a few display-list commands, already resolved and in device coordinates, which it
// hands to its back end through Emit(). A back end only implements Emit() (and Snapshot()
// when it can be the source of a block transfer): RecordingDC keeps the commands, MemoryDC
// keeps them in its bitmap, a painter back end draws them as they come.
//
// A DC belongs to one thread at a time.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/DisplayList.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/gdi/Types.h"

namespace pf {

// Text alignment.
enum : unsigned {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1,
  TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};
// ExtTextOut options.
enum : unsigned { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };
// DrawEdge edges and sides.
enum : unsigned {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
  EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
  EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
  BF_TOPLEFT = BF_TOP | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
  BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
  BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};

// Device capabilities. Screens here are 96 dots per inch, 32 bits per pixel.
enum : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, LOGPIXELSX = 88, LOGPIXELSY = 90 };

class DC {
 public:
  virtual ~DC() = default;
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // --- Objects: each returns the object it replaces ---
  Pen SelectObject(const Pen& pen);
  Brush SelectObject(const Brush& brush);
  Font SelectObject(const Font& font);
  Bitmap SelectObject(const Bitmap& bitmap);  // memory DCs only; a null bitmap elsewhere
  GdiObject SelectObject(const GdiObject& obj);
  GdiObject SelectStockObject(int index);
  const Pen& GetCurrentPen() const { return st_.pen; }
  const Brush& GetCurrentBrush() const { return st_.brush; }
  const Font& GetCurrentFont() const { return st_.font; }

  // --- State ---
  // Returns the new depth of the saved-state stack (1 for the first save).
  int SaveDC();
  // A positive level returns to the state of that SaveDC and drops the later ones; a negative
  // one counts back from the newest (-1 is the newest). False when there is no such level.
  bool RestoreDC(int level);
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const { return st_.textColor; }
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const { return st_.bkColor; }
  int SetBkMode(int mode);  // OPAQUE or TRANSPARENT
  int GetBkMode() const { return st_.bkMode; }
  int SetROP2(int rop2);
  int GetROP2() const { return st_.rop2; }
  unsigned SetTextAlign(unsigned align);
  unsigned GetTextAlign() const { return st_.textAlign; }
  int SetPolyFillMode(int mode);  // ALTERNATE or WINDING
  int GetPolyFillMode() const { return st_.fillMode; }

  // --- Coordinates: device = logical - window origin + viewport origin ---
  POINT SetWindowOrg(int x, int y);
  POINT SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  POINT OffsetWindowOrg(int dx, int dy);
  POINT GetWindowOrg() const { return st_.windowOrg; }
  POINT SetViewportOrg(int x, int y);
  POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  POINT OffsetViewportOrg(int dx, int dy);
  POINT GetViewportOrg() const { return st_.viewportOrg; }
  POINT LPtoDP(POINT p) const;
  RECT LPtoDP(const RECT& r) const;
  POINT DPtoLP(POINT p) const;
  RECT DPtoLP(const RECT& r) const;

  // --- Clipping (rectangles in logical coordinates, regions in device coordinates) ---
  // Each returns the kind of the new clipping region (NULLREGION, SIMPLEREGION, COMPLEXREGION).
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(const RECT& rc) { return IntersectClipRect(rc.left, rc.top, rc.right, rc.bottom); }
  int ExcludeClipRect(int l, int t, int r, int b);
  int ExcludeClipRect(const RECT& rc) { return ExcludeClipRect(rc.left, rc.top, rc.right, rc.bottom); }
  int SelectClipRgn(const Region* deviceRegion);  // null removes the clipping region
  int GetClipBox(RECT* logical) const;
  RECT GetClipBox() const;
  bool PtVisible(int x, int y) const;
  bool RectVisible(const RECT& logical) const;
  // Where this DC may draw at all, in device coordinates (its surface, or the part of a window
  // being painted). Set by the owner of the DC, not by painting code; RestoreDC keeps it.
  void SetVisibleRegion(const Region& deviceRegion);
  const Region& GetVisibleRegion() const { return visible_; }
  SIZE GetSurfaceSize() const { return surface_; }

  // --- Lines and shapes (pen outline, brush inside) ---
  COLORREF SetPixel(int x, int y, COLORREF c);
  POINT MoveTo(int x, int y);  // returns the previous position
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  bool LineTo(int x, int y);
  bool LineTo(POINT p) { return LineTo(p.x, p.y); }
  POINT GetCurrentPosition() const { return st_.pos; }
  bool Polyline(const POINT* pts, int count);
  bool Polyline(const std::vector<POINT>& pts) { return Polyline(pts.data(), static_cast<int>(pts.size())); }
  bool Polygon(const POINT* pts, int count);
  bool Polygon(const std::vector<POINT>& pts) { return Polygon(pts.data(), static_cast<int>(pts.size())); }
  bool Rectangle(int l, int t, int r, int b);
  bool Rectangle(const RECT& rc) { return Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
  bool RoundRect(int l, int t, int r, int b, int cornerW, int cornerH);
  bool RoundRect(const RECT& rc, POINT corner) { return RoundRect(rc.left, rc.top, rc.right, rc.bottom, corner.x, corner.y); }
  bool Ellipse(int l, int t, int r, int b);
  bool Ellipse(const RECT& rc) { return Ellipse(rc.left, rc.top, rc.right, rc.bottom); }
  bool Arc(const RECT& rc, POINT start, POINT end);
  bool Pie(const RECT& rc, POINT start, POINT end);
  bool Chord(const RECT& rc, POINT start, POINT end);

  // --- Rectangles (no pen, raster operation of a plain copy) ---
  void FillRect(const RECT& rc, const Brush& brush);
  // Fills with a colour through the background colour, which it leaves set to that colour,
  // as the framework's helper does.
  void FillSolidRect(const RECT& rc, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  void FrameRect(const RECT& rc, const Brush& brush);  // a 1-pixel frame
  void InvertRect(const RECT& rc);
  // Top and left edges in one colour, right and bottom in the other (through FillSolidRect).
  void Draw3dRect(const RECT& rc, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void DrawFocusRect(const RECT& rc);  // XOR: a second call removes it
  // Draws the edges of a 3-D frame in the system colours. With BF_ADJUST, shrinks *rc by the
  // width of what was drawn.
  bool DrawEdge(RECT* rc, unsigned edge, unsigned flags);

  // --- Text (UTF-8) ---
  bool TextOut(int x, int y, std::string_view text);
  bool ExtTextOut(int x, int y, unsigned options, const RECT* rc, std::string_view text);
  // Returns the height of the text; with DT_CALCRECT sets *rc and draws nothing.
  int DrawText(std::string_view text, RECT* rc, unsigned format);
  SIZE GetTextExtent(std::string_view text) const;
  SIZE GetOutputTextExtent(std::string_view text) const { return GetTextExtent(text); }
  TEXTMETRIC GetTextMetrics() const;
  bool GetTextMetrics(TEXTMETRIC* tm) const;

  // --- Block transfers ---
  // From another DC (a memory DC, or a recording DC's drawing so far). False when `src` cannot
  // be read. Without a source only PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS work.
  bool BitBlt(int x, int y, int cx, int cy, const DC* src, int xSrc, int ySrc, unsigned rop);
  bool StretchBlt(int x, int y, int cx, int cy, const DC* src, int xSrc, int ySrc, int cxSrc, int cySrc,
                  unsigned rop);
  bool PatBlt(int x, int y, int cx, int cy, unsigned rop);
  bool DrawBitmap(int x, int y, const Bitmap& bmp, unsigned rop = SRCCOPY);
  bool StretchBitmap(const RECT& dst, const Bitmap& bmp, const RECT& src, unsigned rop = SRCCOPY);
  bool DrawIcon(int x, int y, const Bitmap& icon) { return DrawBitmap(x, y, icon); }
  // A kept picture (in its own coordinates, origin at its top-left) copied to `dst` as ONE
  // layer command that shares the picture: the cost does not grow with the picture's
  // commands. The copy is exact (SRCCOPY, no stretch); what the picture leaves unpainted
  // inside `dst` is black, as in a new bitmap. Readers find its commands with Flatten.
  bool DrawPicture(const RECT& dst, std::shared_ptr<const DisplayList> picture);

  virtual bool IsPrinting() const { return false; }
  // 96 for LOGPIXELSX/Y, 32 for BITSPIXEL, the surface size for HORZRES/VERTRES, else 0.
  virtual int GetDeviceCaps(int index) const;
  // The selected bitmap of a memory DC; null elsewhere.
  virtual Bitmap GetCurrentBitmap() const { return {}; }
  // The picture of the surface so far as a display list in device coordinates, starting with
  // a command that covers the surface; null when this back end cannot be read back.
  virtual std::shared_ptr<const DisplayList> Snapshot() const { return nullptr; }

 protected:
  explicit DC(SIZE surface);
  // The one thing a back end does: take a resolved, clipped, device-coordinate command.
  virtual void Emit(Command&& c) = 0;
  // A memory DC's new bitmap: new surface size; clipping starts over.
  void ResetSurface(SIZE surface);
  // A memory DC swaps its bitmap here.
  virtual Bitmap SelectBitmap(const Bitmap& bmp) { return {}; }

 private:
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int fillMode = ALTERNATE;
    POINT pos;
    POINT windowOrg;
    POINT viewportOrg;
    std::optional<Region> clipRgn;  // device coordinates; none = the visible region
  };

  int dx() const { return st_.viewportOrg.x - st_.windowOrg.x; }
  int dy() const { return st_.viewportOrg.y - st_.windowOrg.y; }
  Region EffectiveClip() const;
  // Clips a command (also to `extraClip`, device coordinates) and emits it unless nothing of
  // it is left.
  void Submit(Command c, const RECT* extraClip = nullptr);
  void TextAt(int xDev, int yDev, std::string_view text, const RECT* extraClip, unsigned anchor);
  bool Shape(Command c);
  bool Blit(const RECT& dst, std::shared_ptr<const DisplayList> picture, const RECT& src, unsigned rop);

  SIZE surface_;
  Region visible_;
  State st_;
  std::vector<State> saved_;
};

// Keeps every command: the window DC of tests and of the presenter's replay.
class RecordingDC : public DC {
 public:
  explicit RecordingDC(SIZE surface) : DC(surface) {}
  RecordingDC(int width, int height) : DC(SIZE{width, height}) {}
  const DisplayList& List() const { return list_; }
  const std::vector<Command>& Commands() const { return list_.commands; }
  DisplayList TakeList();
  void Clear() { list_.commands.clear(); }
  std::shared_ptr<const DisplayList> Snapshot() const override;

 protected:
  void Emit(Command&& c) override { list_.commands.push_back(std::move(c)); }

 private:
  DisplayList list_;
};

// Off-screen drawing into a bitmap, then blitted. A new memory DC holds a 1 x 1 black bitmap,
// as a compatible DC does, until a bitmap is selected. What it draws is kept in the bitmap; a
// command that covers the whole bitmap opaquely drops the commands under it, so a bitmap
// redrawn over and over does not grow.
class MemoryDC : public DC {
 public:
  MemoryDC();
  explicit MemoryDC(const DC* compatibleWith) : MemoryDC() { (void)compatibleWith; }
  Bitmap GetCurrentBitmap() const override { return bitmap_; }
  std::shared_ptr<const DisplayList> Snapshot() const override;

 protected:
  void Emit(Command&& c) override;
  Bitmap SelectBitmap(const Bitmap& bmp) override;

 private:
  Bitmap bitmap_;
};

// The picture of a bitmap as a display list in its own coordinates: its pixels (or black)
// covering it, then what was drawn into it.
std::shared_ptr<const DisplayList> BitmapPicture(const Bitmap& bmp);

}  // namespace pf
