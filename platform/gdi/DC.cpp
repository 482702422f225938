/*
 * Turns logical drawing calls into display-list commands. A drawing method maps its coordinates to
 * device space, copies what it needs from the current state and passes the command to Submit,
 * which clips it, drops it when nothing is left and hands it to Emit. Block transfers take their
 * source as a display list and either replay its commands, moved, or wrap it in one layer. The
 * memory back end stores commands in the selected bitmap and forgets those hidden by a full opaque
 * repaint.
 */
#include "platform/gdi/DC.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace pf {

DC::DC(SIZE surface) {
  st_.pen = StockPen(BLACK_PEN);
  st_.brush = StockBrush(WHITE_BRUSH);
  st_.font = StockFont(SYSTEM_FONT);
  ResetSurface(surface);
}

// Clip regions are in device coordinates of the old surface, so they are dropped from the current
// state and from each saved one; otherwise a later RestoreDC would bring back a clip cut for
// another size. Pens, colours, origins and the depth of the stack stay. Negative sizes become
// zero.
void DC::ResetSurface(SIZE surface) {
  surface_ = {std::max(surface.cx, 0), std::max(surface.cy, 0)};
  visible_ = Region(RECT{0, 0, surface_.cx, surface_.cy});
  st_.clipRgn.reset();
  for (State& s : saved_) s.clipRgn.reset();
}

// --- Objects ---

Pen DC::SelectObject(const Pen& pen) { return std::exchange(st_.pen, pen); }
Brush DC::SelectObject(const Brush& brush) { return std::exchange(st_.brush, brush); }
Font DC::SelectObject(const Font& font) { return std::exchange(st_.font, font); }
Bitmap DC::SelectObject(const Bitmap& bitmap) { return SelectBitmap(bitmap); }

// Picks the typed overload for what the variant holds and returns the replaced object as a
// variant, so passing it back restores it. An empty variant selects nothing and returns an empty
// one.
GdiObject DC::SelectObject(const GdiObject& obj) {
  return std::visit(
      [this](const auto& o) -> GdiObject {
        if constexpr (std::is_same_v<std::decay_t<decltype(o)>, std::monostate>)
          return std::monostate{};
        else
          return SelectObject(o);
      },
      obj);
}

GdiObject DC::SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }

// --- State ---

int DC::SaveDC() {
  saved_.push_back(st_);
  return static_cast<int>(saved_.size());
}

bool DC::RestoreDC(int level) {
  const int depth = static_cast<int>(saved_.size());
  // Levels count from 1. With three saves, -1 gives 3 - 1 + 1 = 3, the newest, and -3 gives 1; 0
  // and -4 both fail the range check.
  const int target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return false;
  st_ = saved_[static_cast<std::size_t>(target - 1)];
  // The restored level is popped too: after going back to level 2 of 3, one state remains and the
  // next SaveDC returns 2 again.
  saved_.resize(static_cast<std::size_t>(target - 1));
  return true;
}

COLORREF DC::SetTextColor(COLORREF c) { return std::exchange(st_.textColor, c); }
COLORREF DC::SetBkColor(COLORREF c) { return std::exchange(st_.bkColor, c); }
int DC::SetBkMode(int mode) {
  // An unknown mode leaves the state alone and returns 0; SetROP2 and SetPolyFillMode do the same.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return std::exchange(st_.bkMode, mode);
}
int DC::SetROP2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(st_.rop2, rop2);
}
unsigned DC::SetTextAlign(unsigned align) { return std::exchange(st_.textAlign, align); }
int DC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(st_.fillMode, mode);
}

// --- Coordinates ---

POINT DC::SetWindowOrg(int x, int y) { return std::exchange(st_.windowOrg, POINT{x, y}); }
POINT DC::OffsetWindowOrg(int dx, int dy) {
  return SetWindowOrg(st_.windowOrg.x + dx, st_.windowOrg.y + dy);
}
POINT DC::SetViewportOrg(int x, int y) { return std::exchange(st_.viewportOrg, POINT{x, y}); }
POINT DC::OffsetViewportOrg(int dx, int dy) {
  return SetViewportOrg(st_.viewportOrg.x + dx, st_.viewportOrg.y + dy);
}
// The mapping is a pure shift, so sizes are equal in both spaces. With window origin 10 and
// viewport origin 3, dx() is -7 and logical 25 becomes device 18.
POINT DC::LPtoDP(POINT p) const { return {p.x + dx(), p.y + dy()}; }
RECT DC::LPtoDP(const RECT& r) const { return r.Offsetted(dx(), dy()); }
POINT DC::DPtoLP(POINT p) const { return {p.x - dx(), p.y - dy()}; }
RECT DC::DPtoLP(const RECT& r) const { return r.Offsetted(-dx(), -dy()); }

// --- Clipping ---

Region DC::EffectiveClip() const {
  // The two limits are stored apart and joined on demand, so the owner can change the visible
  // region without disturbing the clip set by painting code.
  Region r = visible_;
  if (st_.clipRgn) r.Intersect(*st_.clipRgn);
  return r;
}

int DC::IntersectClipRect(int l, int t, int r, int b) {
  const RECT dev = LPtoDP(RECT{l, t, r, b}.Normalized());
  // The first clip starts from the whole surface, not from visible_; otherwise it would freeze the
  // present visible region, and a later, wider one could not take effect.
  if (!st_.clipRgn) st_.clipRgn = Region(RECT{0, 0, surface_.cx, surface_.cy});
  st_.clipRgn->Intersect(dev);
  return EffectiveClip().Kind();
}

int DC::ExcludeClipRect(int l, int t, int r, int b) {
  const RECT dev = LPtoDP(RECT{l, t, r, b}.Normalized());
  if (!st_.clipRgn) st_.clipRgn = Region(RECT{0, 0, surface_.cx, surface_.cy});
  st_.clipRgn->Exclude(dev);
  return EffectiveClip().Kind();
}

int DC::SelectClipRgn(const Region* rgn) {
  if (rgn)
    st_.clipRgn = *rgn;
  else
    st_.clipRgn.reset();
  return EffectiveClip().Kind();
}

int DC::GetClipBox(RECT* logical) const {
  const Region r = EffectiveClip();
  *logical = DPtoLP(r.Box());
  return r.Kind();
}

RECT DC::GetClipBox() const {
  RECT r;
  GetClipBox(&r);
  return r;
}

bool DC::PtVisible(int x, int y) const { return EffectiveClip().Contains(LPtoDP(POINT{x, y})); }
bool DC::RectVisible(const RECT& r) const { return EffectiveClip().Intersects(LPtoDP(r.Normalized())); }

void DC::SetVisibleRegion(const Region& rgn) {
  visible_ = rgn;
  visible_.Intersect(RECT{0, 0, surface_.cx, surface_.cy});
}

// Expects device coordinates, since the clip is in them. extraClip narrows this one command and
// leaves the state's clip alone. A command whose bounds miss the clip is not emitted, so lists do
// not grow with hidden drawing; callers still report success.
void DC::Submit(Command c, const RECT* extraClip) {
  Region clip = EffectiveClip();
  if (extraClip) clip.Intersect(*extraClip);
  if (!clip.Intersects(CommandBounds(c))) return;
  Base(c).clip = std::move(clip);
  Emit(std::move(c));
}

// --- Lines and shapes ---

COLORREF DC::SetPixel(int x, int y, COLORREF c) {
  PixelCmd cmd;
  cmd.pt = LPtoDP(POINT{x, y});
  // The top byte is dropped, so 0x01FF0000 is stored and returned as 0x00FF0000. The result is the
  // new colour, not the pixel's earlier one.
  cmd.color = c & 0xFFFFFFu;
  Submit(std::move(cmd));
  return c & 0xFFFFFFu;
}

POINT DC::MoveTo(int x, int y) { return std::exchange(st_.pos, POINT{x, y}); }

bool DC::LineTo(int x, int y) {
  const POINT from = st_.pos;
  // The position moves before drawing, so it advances even when the pen is null or the line is
  // clipped away.
  st_.pos = {x, y};
  return Polyline(std::vector<POINT>{from, POINT{x, y}});
}

bool DC::Polyline(const POINT* pts, int count) {
  if (count < 2) return false;
  // A null pen counts as success with nothing to draw, while fewer than two points is a failure.
  if (st_.pen.IsNull()) return true;
  LineCmd c;
  c.rop2 = st_.rop2;
  c.pen = st_.pen;
  c.bkColor = st_.bkColor;
  c.bkMode = st_.bkMode;
  for (int i = 0; i < count; ++i) c.points.push_back(LPtoDP(pts[i]));
  Submit(std::move(c));
  return true;
}

// Stamps the current state on a command whose geometry is already set. The requires test is
// settled at compile time for each command type; one without both a pen and a brush gets only the
// raster operation.
bool DC::Shape(Command c) {
  std::visit(
      [this](auto& x) {
        x.rop2 = st_.rop2;
        if constexpr (requires { x.pen; x.brush; }) {
          x.pen = st_.pen;
          x.brush = st_.brush;
          x.bkColor = st_.bkColor;
          x.bkMode = st_.bkMode;
        }
      },
      c);
  Submit(std::move(c));
  return true;
}

bool DC::Polygon(const POINT* pts, int count) {
  if (count < 2) return false;
  PolygonCmd c;
  c.fillMode = st_.fillMode;
  for (int i = 0; i < count; ++i) c.points.push_back(LPtoDP(pts[i]));
  return Shape(std::move(c));
}

bool DC::Rectangle(int l, int t, int r, int b) {
  RectCmd c;
  c.rc = LPtoDP(RECT{l, t, r, b}.Normalized());
  return Shape(std::move(c));
}

bool DC::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  RoundRectCmd c;
  c.rc = LPtoDP(RECT{l, t, r, b}.Normalized());
  c.corner = {cw, ch};
  return Shape(std::move(c));
}

bool DC::Ellipse(int l, int t, int r, int b) {
  EllipseCmd c;
  c.rc = LPtoDP(RECT{l, t, r, b}.Normalized());
  return Shape(std::move(c));
}

static ArcCmd MakeArc(ArcCmd::Kind kind, const RECT& rc, POINT s, POINT e) {
  ArcCmd c;
  c.kind = kind;
  c.rc = rc.Normalized();
  c.start = s;
  c.end = e;
  return c;
}

bool DC::Arc(const RECT& rc, POINT s, POINT e) {
  return Shape(MakeArc(ArcCmd::Arc, LPtoDP(rc), LPtoDP(s), LPtoDP(e)));
}
bool DC::Pie(const RECT& rc, POINT s, POINT e) {
  return Shape(MakeArc(ArcCmd::Pie, LPtoDP(rc), LPtoDP(s), LPtoDP(e)));
}
bool DC::Chord(const RECT& rc, POINT s, POINT e) {
  return Shape(MakeArc(ArcCmd::Chord, LPtoDP(rc), LPtoDP(s), LPtoDP(e)));
}

// --- Rectangles ---

void DC::FillRect(const RECT& rc, const Brush& brush) {
  if (brush.IsNull()) return;
  FillCmd c;
  c.rc = LPtoDP(rc.Normalized());
  c.brush = brush;
  c.bkColor = st_.bkColor;
  c.bkMode = st_.bkMode;
  Submit(std::move(c));
}

void DC::FillSolidRect(const RECT& rc, COLORREF color) {
  SetBkColor(color);
  FillCmd c;
  c.rc = LPtoDP(rc.Normalized());
  c.brush = Brush(color);
  c.bkColor = color;
  Submit(std::move(c));
}

void DC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

void DC::FrameRect(const RECT& rc0, const Brush& brush) {
  const RECT r = rc0.Normalized();
  if (r.IsEmpty()) return;
  FillRect({r.left, r.top, r.right, r.top + 1}, brush);
  // The sides skip rows already drawn, so no pixel is filled twice: for {0, 0, 4, 3} the top is
  // row 0, the bottom row 2 and the sides just row 1. The size tests keep a frame one pixel thin
  // from drawing the same strip again.
  if (r.Height() > 1) FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
  if (r.Height() > 2) {
    FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    if (r.Width() > 1) FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
  }
}

void DC::InvertRect(const RECT& rc) {
  InvertCmd c;
  c.rc = LPtoDP(rc.Normalized());
  Submit(std::move(c));
}

void DC::Draw3dRect(const RECT& rc, COLORREF tl, COLORREF br) {
  Draw3dRect(rc.left, rc.top, rc.Width(), rc.Height(), tl, br);
}

void DC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // The width of -1 is turned round by Normalized in FillSolidRect: with x 10 and cx 5 the strip
  // from 15 back to 14 fills column 14. The top strip covers columns 10 to 13, leaving the top
  // right corner to br.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}

void DC::DrawFocusRect(const RECT& rc) {
  FocusRectCmd c;
  c.rop2 = R2_XORPEN;
  c.rc = LPtoDP(rc.Normalized());
  Submit(std::move(c));
}

bool DC::DrawEdge(RECT* prc, unsigned edge, unsigned flags) {
  RECT r = prc->Normalized();
  const bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  // One ring of the frame: top-left and bottom-right colours, drawn on the sides asked for.
  auto ring = [&](COLORREF tl, COLORREF brc) {
    // Bottom and right come after top and left, so corners they share take brc. The rectangle then
    // shrinks on the drawn sides, which puts the next ring just inside: a 10 by 10 box with
    // BF_RECT and both rings ends up 6 by 6.
    if (flags & BF_TOP) FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, tl);
    if (flags & BF_LEFT) FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    if (flags & BF_BOTTOM) FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, brc);
    if (flags & BF_RIGHT) FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, brc);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT),
                 sh = GetSysColor(COLOR_BTNSHADOW), dk = GetSysColor(COLOR_3DDKSHADOW);
  const unsigned outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  const unsigned inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  // A ring that edge does not name draws nothing and takes no space. BF_MONO wins over BF_FLAT,
  // and both win over raised or sunken colours.
  if (outer) {
    if (mono) ring(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    else if (flat) ring(sh, sh);
    else if (outer & BDR_RAISEDOUTER) ring(light, dk);
    else ring(sh, hi);
  }
  if (inner) {
    if (mono || flat) ring(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    else if (inner & BDR_RAISEDINNER) ring(hi, sh);
    else ring(dk, light);
  }
  if ((flags & BF_MIDDLE) && !r.IsEmpty())
    FillSolidRect(r, GetSysColor(mono || flat ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *prc = r;
  return true;
}

// --- Text ---

void DC::TextAt(int xDev, int yDev, std::string_view text, const RECT* extraClip, unsigned anchor) {
  if (text.empty()) return;
  TextCmd c;
  const SIZE ext = TextExtent(st_.font, text);
  c.box = {xDev, yDev, xDev + ext.cx, yDev + ext.cy};
  c.anchor = anchor;
  c.text = std::string(text);
  c.font = st_.font;
  c.color = st_.textColor;
  c.bkColor = st_.bkColor;
  c.bkMode = st_.bkMode;
  Submit(std::move(c), extraClip);
}

bool DC::ExtTextOut(int x, int y, unsigned options, const RECT* rc, std::string_view text) {
  std::optional<RECT> rcDev;
  if (rc) rcDev = LPtoDP(rc->Normalized());
  // The background goes out as its own command before the text, so the text lands on top. It is
  // filled even for empty text, which TextAt drops later.
  if ((options & ETO_OPAQUE) && rcDev) {
    FillCmd f;
    f.rc = *rcDev;
    f.brush = Brush(st_.bkColor);
    f.bkColor = st_.bkColor;
    Submit(std::move(f));
  }
  const bool updateCp = st_.textAlign & TA_UPDATECP;
  const POINT at = updateCp ? st_.pos : POINT{x, y};
  const SIZE ext = TextExtent(st_.font, text);
  const TEXTMETRIC tm = TextMetricsOf(st_.font);
  int left = at.x, top = at.y;
  // TA_CENTER (6) includes the bit of TA_RIGHT (2), as TA_BASELINE (24) includes TA_BOTTOM (8), so
  // each works as the mask of its field. Text 40 wide at x 100 starts at 60 when right-aligned and
  // at 80 when centred.
  switch (st_.textAlign & TA_CENTER) {
    case TA_RIGHT: left -= ext.cx; break;
    case TA_CENTER: left -= ext.cx / 2; break;
    default: break;
  }
  switch (st_.textAlign & TA_BASELINE) {
    case TA_BOTTOM: top -= tm.tmHeight; break;
    case TA_BASELINE: top -= tm.tmAscent; break;
    default: break;
  }
  // The start point is already worked out from the old position, so this move affects later calls
  // only. Centred text leaves the position unchanged.
  if (updateCp) {
    if ((st_.textAlign & TA_CENTER) == TA_LEFT) st_.pos.x += ext.cx;
    else if ((st_.textAlign & TA_CENTER) == TA_RIGHT) st_.pos.x -= ext.cx;
  }
  const POINT dev = LPtoDP(POINT{left, top});
  TextAt(dev.x, dev.y, text, (options & ETO_CLIPPED) && rcDev ? &*rcDev : nullptr, st_.textAlign & TA_CENTER);
  return true;
}

bool DC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

int DC::DrawText(std::string_view text, RECT* rc, unsigned format) {
  const RECT r = rc->Normalized();
  TextLayout lay = LayoutText(st_.font, text, r, format);
  if (format & DT_CALCRECT) {
    *rc = lay.bounds;
    return lay.height;
  }
  // Layout ran in logical coordinates, but TextAt takes its extra clip in device coordinates.
  const RECT clipDev = LPtoDP(r);
  const unsigned anchor = (format & DT_RIGHT) ? TA_RIGHT : (format & DT_CENTER) ? TA_CENTER : TA_LEFT;
  for (const TextLine& line : lay.lines) {
    const POINT dev = LPtoDP(POINT{line.x, line.y});
    TextAt(dev.x, dev.y, line.text, (format & DT_NOCLIP) ? nullptr : &clipDev, anchor);
  }
  return lay.height;
}

SIZE DC::GetTextExtent(std::string_view text) const { return TextExtent(st_.font, text); }
TEXTMETRIC DC::GetTextMetrics() const { return TextMetricsOf(st_.font); }
bool DC::GetTextMetrics(TEXTMETRIC* tm) const {
  *tm = GetTextMetrics();
  return true;
}

int DC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return surface_.cx;
    case VERTRES: return surface_.cy;
    default: return 0;
  }
}

// --- Block transfers ---

std::shared_ptr<const DisplayList> BitmapPicture(const Bitmap& bmp) {
  auto pic = std::make_shared<DisplayList>();
  if (bmp.IsNull()) return pic;
  const RECT bounds{0, 0, bmp.Width(), bmp.Height()};
  // The base covers the full bounds, so the picture has no unpainted holes; the drawn commands
  // must follow it in their own order because they lie on top.
  if (!bmp.Pixels().empty()) {
    ImageCmd img;
    img.clip = Region(bounds);
    img.dst = img.src = bounds;
    img.bitmap = bmp;
    pic->commands.push_back(std::move(img));
  } else {
    FillCmd f;
    f.clip = Region(bounds);
    f.rc = bounds;
    f.brush = Brush(RGB(0, 0, 0));
    pic->commands.push_back(std::move(f));
  }
  for (const Command& c : bmp.Data()->drawn.commands) pic->commands.push_back(c);
  return pic;
}

// Takes normalized device rectangles, each on its own surface. A plain copy of equal size is
// unfolded so that hidden commands can be dropped one by one; scaling or another raster operation
// applies to the picture as a whole, which therefore goes into one layer.
bool DC::Blit(const RECT& dst, std::shared_ptr<const DisplayList> picture, const RECT& src, unsigned rop) {
  if (!picture || dst.IsEmpty() || src.IsEmpty()) return false;
  if (rop == SRCCOPY && dst.Size() == src.Size()) {
    // A plain copy is the source's commands, moved and clipped to the target rectangle.
    const int ox = dst.left - src.left, oy = dst.top - src.top;
    // With src.left 5 and dst.left 20, ox is 15 and the commands move 15 to the right. They bypass
    // Submit, which would overwrite the clip each one brought from its source.
    for (const Command& sc : picture->commands) {
      Command c = sc;
      OffsetCommand(c, ox, oy);
      Region clip = Base(c).clip;
      clip.Intersect(dst);
      clip.Intersect(EffectiveClip());
      if (!clip.Intersects(CommandBounds(c))) continue;
      Base(c).clip = std::move(clip);
      Emit(std::move(c));
    }
    return true;
  }
  LayerCmd layer;
  layer.dst = dst;
  layer.src = src;
  layer.list = std::move(picture);
  layer.rop = rop;
  Submit(std::move(layer));
  return true;
}

bool DC::PatBlt(int x, int y, int cx, int cy, unsigned rop) {
  const RECT r = RECT{x, y, x + cx, y + cy}.Normalized();
  switch (rop) {
    case PATCOPY:
    case PATINVERT: {
      // A null brush paints nothing, yet the call succeeds.
      if (st_.brush.IsNull()) return true;
      FillCmd c;
      c.rc = LPtoDP(r);
      c.brush = st_.brush;
      c.bkColor = st_.bkColor;
      c.bkMode = st_.bkMode;
      c.rop2 = rop == PATINVERT ? R2_XORPEN : R2_COPYPEN;
      Submit(std::move(c));
      return true;
    }
    case DSTINVERT:
      InvertRect(r);
      return true;
    case BLACKNESS:
    case WHITENESS: {
      FillCmd c;
      c.rc = LPtoDP(r);
      c.brush = Brush(rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
      Submit(std::move(c));
      return true;
    }
    default:
      return false;
  }
}

bool DC::BitBlt(int x, int y, int cx, int cy, const DC* src, int xSrc, int ySrc, unsigned rop) {
  return StretchBlt(x, y, cx, cy, src, xSrc, ySrc, cx, cy, rop);
}

bool DC::StretchBlt(int x, int y, int cx, int cy, const DC* src, int xSrc, int ySrc, int cxSrc, int cySrc,
                    unsigned rop) {
  // Operations that ignore the source go to PatBlt even when one is given. Without a source,
  // SRCCOPY also lands there and comes back false from its default case.
  if (!src || rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS ||
      rop == WHITENESS)
    return PatBlt(x, y, cx, cy, rop);
  const RECT dst = LPtoDP(RECT{x, y, x + cx, y + cy});
  // The source rectangle is mapped with the source's own origins, not with those of this DC. A
  // null Snapshot makes Blit return false.
  const RECT s = src->LPtoDP(RECT{xSrc, ySrc, xSrc + cxSrc, ySrc + cySrc});
  return Blit(dst.Normalized(), src->Snapshot(), s.Normalized(), rop);
}

bool DC::DrawBitmap(int x, int y, const Bitmap& bmp, unsigned rop) {
  return StretchBitmap(RECT{x, y, x + bmp.Width(), y + bmp.Height()}, bmp,
                       RECT{0, 0, bmp.Width(), bmp.Height()}, rop);
}

bool DC::DrawPicture(const RECT& dst, std::shared_ptr<const DisplayList> picture) {
  const RECT d = LPtoDP(dst.Normalized());
  if (!picture || d.IsEmpty()) return false;
  LayerCmd layer;
  layer.dst = d;
  layer.src = RECT{0, 0, d.Width(), d.Height()};
  layer.list = std::move(picture);
  Submit(std::move(layer));
  return true;
}

bool DC::StretchBitmap(const RECT& dst, const Bitmap& bmp, const RECT& src, unsigned rop) {
  if (bmp.IsNull()) return false;
  return Blit(LPtoDP(dst.Normalized()), BitmapPicture(bmp), src.Normalized(), rop);
}

// --- Back ends ---

DisplayList RecordingDC::TakeList() { return std::exchange(list_, DisplayList{}); }

std::shared_ptr<const DisplayList> RecordingDC::Snapshot() const {
  // The commands are copied into a new list, so later drawing does not change the snapshot, and a
  // DC can be blitted onto itself while Emit appends to list_.
  auto pic = std::make_shared<DisplayList>();
  // What was never painted reads as black, like a new bitmap.
  const RECT bounds{0, 0, GetSurfaceSize().cx, GetSurfaceSize().cy};
  FillCmd f;
  f.clip = Region(bounds);
  f.rc = bounds;
  f.brush = Brush(RGB(0, 0, 0));
  pic->commands.push_back(std::move(f));
  pic->commands.insert(pic->commands.end(), list_.commands.begin(), list_.commands.end());
  return pic;
}

MemoryDC::MemoryDC() : DC(SIZE{1, 1}), bitmap_(1, 1) {}

Bitmap MemoryDC::SelectBitmap(const Bitmap& bmp) {
  // A null bitmap is refused and the current one stays selected, because Emit writes into the data
  // of bitmap_.
  if (bmp.IsNull()) return {};
  Bitmap old = std::exchange(bitmap_, bmp);
  ResetSurface(bmp.Size());
  return old;
}

std::shared_ptr<const DisplayList> MemoryDC::Snapshot() const { return BitmapPicture(bitmap_); }

namespace {

// True when the command repaints every pixel of `bounds` whatever was there.
bool CoversOpaquely(const Command& c, const RECT& bounds) {
  const CmdBase& b = Base(c);
  bool opaque = false;
  RECT area{};
  if (const auto* f = std::get_if<FillCmd>(&c)) {
    // Other raster operations mix with what lies below, and a brush that is not solid may let it
    // show, so neither counts as opaque.
    opaque = b.rop2 == R2_COPYPEN && f->brush.style == BS_SOLID;
    area = f->rc;
  } else if (const auto* i = std::get_if<ImageCmd>(&c)) {
    opaque = i->rop == SRCCOPY && i->bitmap.Width() > 0;
    area = i->dst;
  }
  if (!opaque || !area.Contains(bounds)) return false;
  // A large enough area does not suffice, since the clip may leave gaps. The clip's rectangles are
  // taken away from the bounds and nothing may remain: on a 100 by 50 bitmap, a clip of the left
  // 60 columns leaves 40 uncovered, so the answer is false.
  Region rest(bounds);
  for (const RECT& r : b.clip.Rects()) rest.Exclude(r);
  return rest.IsEmpty();
}

}  // namespace

void MemoryDC::Emit(Command&& c) {
  DisplayList& list = bitmap_.Data()->drawn;
  // Clearing must come before the push, or the covering command would be lost with the old ones. A
  // missed cover only costs a longer list, while a wrong one would lose visible drawing.
  if (CoversOpaquely(c, RECT{0, 0, bitmap_.Width(), bitmap_.Height()})) list.commands.clear();
  list.commands.push_back(std::move(c));
}

}  // namespace pf
