/*
 * Works out bounds, text matches and pixel colours from recorded drawing commands without painting
 * them. ColorAt replays a list in order for one point, carrying the colour from command to command
 * through the two mixing functions, and calls itself for layers and for the drawing held by
 * bitmaps. Flatten builds a new list from moved copies and opens plain layers recursively, so the
 * input list stays as it was. The two search functions return pointers into the list they are
 * given, which dangle once its command vector reallocates or dies.
 */
#include "platform/gdi/DisplayList.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace pf {

// Looks up each of the 24 colour bits in the mode's truth table; the top byte of the result is
// zero. R2_XORPEN is 7, so the table is 6 (binary 0110): only indexes 1 and 2, where pen and
// destination differ, give 1. A mode out of range counts as R2_COPYPEN, which also keeps the shift
// table within four bits.
COLORREF ApplyRop2(int rop2, COLORREF pen, COLORREF dst) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  // The mix mode less one is a truth table indexed by (pen bit * 2 + destination bit).
  const unsigned table = static_cast<unsigned>(rop2 - 1);
  COLORREF out = 0;
  for (int b = 0; b < 24; ++b) {
    const unsigned p = (pen >> b) & 1u, d = (dst >> b) & 1u;
    out |= ((table >> (p * 2 + d)) & 1u) << b;
  }
  return out;
}

// SRCCOPY has 0xCC as its third byte: bits 2, 3, 6 and 7 are set, just the indexes with S = 1, so
// the source comes through whatever the destination and pattern are.
COLORREF ApplyRop3(unsigned rop, COLORREF src, COLORREF dst, COLORREF pat) {
  // The third byte of a raster operation is a truth table indexed by (P * 4 + S * 2 + D).
  const unsigned table = (rop >> 16) & 0xFFu;
  COLORREF out = 0;
  for (int b = 0; b < 24; ++b) {
    const unsigned p = (pat >> b) & 1u, s = (src >> b) & 1u, d = (dst >> b) & 1u;
    out |= ((table >> (p * 4 + s * 2 + d)) & 1u) << b;
  }
  return out;
}

// The explicit reference return type gives std::visit one common type for all alternatives and
// avoids slicing a copy. The reference points into the variant and lasts only as long as the
// command held there.
const CmdBase& Base(const Command& c) {
  return std::visit([](const auto& x) -> const CmdBase& { return x; }, c);
}
CmdBase& Base(Command& c) {
  return std::visit([](auto& x) -> CmdBase& { return x; }, c);
}

namespace {

// Merges several lambdas into one visitor. An exact non-template lambda wins over a generic one,
// so an `auto` case catches just the types that have no case of their own.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Points are inclusive pixels but the box leaves out its right and bottom edges, hence the extra
// 1. Points (2,5) and (10,5) with a pen of width 3 give h = 1 and the box (1,4)-(12,7). Width 0
// counts as 1.
RECT PointsBox(const std::vector<POINT>& pts, int penWidth) {
  if (pts.empty()) return {};
  RECT r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const POINT& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  const int h = std::max(penWidth, 1) / 2;
  return {r.left - h, r.top - h, r.right + h + 1, r.bottom + h + 1};
}

RECT ShapeBox(const RECT& rc, const Pen& pen) {
  RECT r = rc.Normalized();
  const int h = pen.IsNull() ? 0 : std::max(pen.width, 1) / 2;
  return r.Inflate(h, h);
}

void OffsetPoints(std::vector<POINT>& pts, int dx, int dy) {
  for (POINT& p : pts) {
    p.x += dx;
    p.y += dy;
  }
}

// Pixels of the segment from a to b, b itself left out.
bool OnSegment(POINT a, POINT b, POINT pt) {
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  while (x != b.x || y != b.y) {
    if (x == pt.x && y == pt.y) return true;
    // Both tests below must use the error from before this step, so it is saved before `err`
    // changes.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return false;
}

bool ThinSolid(const Pen& p) { return p.style == PS_SOLID && p.width <= 1; }

// Reads the loaded pixel, or black if there is none, then replays the bitmap's own drawing over
// it. Points outside the bitmap give black.
COLORREF BitmapColorAt(const Bitmap& bmp, POINT p) {
  const BitmapData* d = bmp.Data();
  if (!d || p.x < 0 || p.y < 0 || p.x >= d->width || p.y >= d->height) return 0;
  COLORREF c = d->pixels.empty() ? 0 : d->pixels[static_cast<std::size_t>(p.y) * d->width + p.x];
  return ColorAt(d->drawn, p, c);
}

// Multiplies before dividing to keep the fraction until the end. With a target 20 wide at x = 10
// and a source 10 wide at 0, x = 15 maps to 5 * 10 / 20 = 2. The minimum of 1 prevents division by
// zero for an empty target.
POINT ScalePoint(const RECT& dst, const RECT& src, POINT pt) {
  const RECT d = dst.Normalized();
  const int w = std::max(d.Width(), 1), h = std::max(d.Height(), 1);
  return {src.left + (pt.x - d.left) * src.Width() / w, src.top + (pt.y - d.top) * src.Height() / h};
}

}  // namespace

// Clip and geometry must move together. For images and layers only `dst` moves: `src` and the
// layer's list are in coordinates of their own.
void OffsetCommand(Command& c, int dx, int dy) {
  Base(c).clip.Offset(dx, dy);
  std::visit(Overload{
                 [&](PixelCmd& x) { x.pt = {x.pt.x + dx, x.pt.y + dy}; },
                 [&](LineCmd& x) { OffsetPoints(x.points, dx, dy); },
                 [&](PolygonCmd& x) { OffsetPoints(x.points, dx, dy); },
                 [&](ArcCmd& x) {
                   x.rc.Offset(dx, dy);
                   x.start = {x.start.x + dx, x.start.y + dy};
                   x.end = {x.end.x + dx, x.end.y + dy};
                 },
                 [&](TextCmd& x) { x.box.Offset(dx, dy); },
                 [&](ImageCmd& x) { x.dst.Offset(dx, dy); },
                 [&](LayerCmd& x) { x.dst.Offset(dx, dy); },
                 [&](auto& x) { x.rc.Offset(dx, dy); },
             },
             c);
}

RECT CommandBounds(const Command& c) {
  return std::visit(Overload{
                        [](const PixelCmd& x) { return RECT{x.pt.x, x.pt.y, x.pt.x + 1, x.pt.y + 1}; },
                        [](const LineCmd& x) { return PointsBox(x.points, x.pen.width); },
                        [](const PolygonCmd& x) { return PointsBox(x.points, x.pen.width); },
                        [](const RectCmd& x) { return ShapeBox(x.rc, x.pen); },
                        [](const RoundRectCmd& x) { return ShapeBox(x.rc, x.pen); },
                        [](const EllipseCmd& x) { return ShapeBox(x.rc, x.pen); },
                        [](const ArcCmd& x) { return ShapeBox(x.rc, x.pen); },
                        [](const TextCmd& x) { return x.box; },
                        [](const ImageCmd& x) { return x.dst.Normalized(); },
                        [](const LayerCmd& x) { return x.dst.Normalized(); },
                        [](const auto& x) { return x.rc.Normalized(); },
                    },
                    c);
}

std::vector<const TextCmd*> FindText(const DisplayList& list, std::string_view needle) {
  std::vector<const TextCmd*> out;
  for (const Command& c : list.commands)
    if (const auto* t = std::get_if<TextCmd>(&c); t && t->text.find(needle) != std::string::npos)
      out.push_back(t);
  return out;
}

std::vector<const Command*> CommandsIn(const DisplayList& list, const RECT& rc) {
  std::vector<const Command*> out;
  for (const Command& c : list.commands) {
    // The clip is a region, not just a box, so the bounds are cut by it before the test; a command
    // whose box meets `rc` only where it is clipped away is left out.
    Region r(CommandBounds(c));
    r.Intersect(Base(c).clip);
    if (r.Intersects(rc)) out.push_back(&c);
  }
  return out;
}

COLORREF ColorAt(const DisplayList& list, POINT pt, COLORREF cur) {
  for (const Command& c : list.commands) {
    if (!Base(c).clip.Contains(pt)) continue;
    const int rop2 = Base(c).rop2;
    std::visit(Overload{
                   [&](const PixelCmd& x) {
                     if (x.pt == pt) cur = x.color;
                   },
                   [&](const FillCmd& x) {
                     if (x.rc.Normalized().Contains(pt) && x.brush.style == BS_SOLID)
                       cur = ApplyRop2(rop2, x.brush.color, cur);
                   },
                   [&](const InvertCmd& x) {
                     // The mask keeps the complement within the 24 colour bits.
                     if (x.rc.Normalized().Contains(pt)) cur = ~cur & 0xFFFFFFu;
                   },
                   [&](const RectCmd& x) {
                     const RECT r = x.rc.Normalized();
                     if (x.pen.IsNull()) {
                       // Without a pen the platform fills one pixel less at the right and bottom.
                       const RECT in{r.left, r.top, r.right - 1, r.bottom - 1};
                       if (in.Contains(pt) && x.brush.style == BS_SOLID)
                         cur = ApplyRop2(rop2, x.brush.color, cur);
                       return;
                     }
                     if (!r.Contains(pt)) return;
                     // A pen of width 0 still draws one pixel. For a 10 by 10 rectangle at the
                     // origin with w = 1, `inner` is (1,1)-(9,9).
                     const int w = std::max(x.pen.width, 1);
                     const RECT inner = r.Inflated(-w, -w);
                     if (!inner.Contains(pt)) {
                       // With another pen style the point may lie on a dash or a gap, so the
                       // colour stays as it is and the brush is not tried.
                       if (x.pen.style == PS_SOLID || x.pen.style == PS_INSIDEFRAME)
                         cur = ApplyRop2(rop2, x.pen.color, cur);
                     } else if (x.brush.style == BS_SOLID) {
                       cur = ApplyRop2(rop2, x.brush.color, cur);
                     }
                   },
                   [&](const LineCmd& x) {
                     if (!ThinSolid(x.pen)) return;
                     for (std::size_t i = 1; i < x.points.size(); ++i)
                       if (OnSegment(x.points[i - 1], x.points[i], pt)) {
                         cur = ApplyRop2(rop2, x.pen.color, cur);
                         // Stops at the first hit so that a path crossing itself mixes its pen
                         // once per pixel; under R2_XORPEN a second mix would cancel the first.
                         return;
                       }
                   },
                   [&](const ImageCmd& x) {
                     if (!x.dst.Normalized().Contains(pt)) return;
                     cur = ApplyRop3(x.rop, BitmapColorAt(x.bitmap, ScalePoint(x.dst, x.src, pt)), cur, 0);
                   },
                   [&](const LayerCmd& x) {
                     if (!x.dst.Normalized().Contains(pt) || !x.list) return;
                     // The layer is evaluated from black at the matching source point, and only
                     // its final colour is combined with the destination.
                     cur = ApplyRop3(x.rop, ColorAt(*x.list, ScalePoint(x.dst, x.src, pt), 0), cur, 0);
                   },
                   [](const auto&) {},
               },
               c);
  }
  return cur;
}

namespace {

void Put(std::ostream& o, const RECT& r) {
  o << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

}  // namespace

std::string Describe(const DisplayList& list) {
  // Indexed by the variant's alternative number, so the order and count must match the Command
  // variant in the header.
  static constexpr const char* kNames[] = {"Pixel",   "Line",   "Rect",     "Fill",    "Invert",
                                           "Focus",   "Round",  "Ellipse",  "Arc",     "Polygon",
                                           "Text",    "Image",  "Layer"};
  std::ostringstream o;
  for (const Command& c : list.commands) {
    o << kNames[c.index()] << ' ';
    Put(o, CommandBounds(c));
    o << " clip ";
    Put(o, Base(c).clip.Box());
    o << " rop2 " << Base(c).rop2;
    if (const auto* t = std::get_if<TextCmd>(&c)) o << " \"" << t->text << "\" color " << std::hex << t->color << std::dec;
    if (const auto* f = std::get_if<FillCmd>(&c)) o << " brush " << std::hex << f->brush.color << std::dec;
    o << '\n';
  }
  return o.str();
}

namespace {

// Appends `list` moved by (dx, dy), each command clipped also to `outer` when given.
void FlattenInto(const DisplayList& list, int dx, int dy, const Region* outer, DisplayList& out) {
  for (const Command& src : list.commands) {
    Command c = src;
    OffsetCommand(c, dx, dy);
    if (outer) Base(c).clip.Intersect(*outer);
    // Drops commands that can no longer touch a pixel, which keeps empty clips out of the result.
    if (!Base(c).clip.Intersects(CommandBounds(c))) continue;
    const auto* layer = std::get_if<LayerCmd>(&c);
    if (!layer || !layer->list || layer->rop != SRCCOPY || layer->dst.Size() != layer->src.Size()) {
      out.commands.push_back(std::move(c));
      continue;
    }
    // This clip has already been moved and cut by `outer`, so clips of nested layers accumulate.
    Region inside = layer->clip;
    inside.Intersect(layer->dst);
    FillCmd black;
    black.clip = inside;
    black.rc = layer->dst;
    black.brush = Brush(RGB(0, 0, 0));
    out.commands.push_back(std::move(black));
    // `dst` already includes (dx, dy), so they are not added again. With dst.left 110 and src.left
    // 10 the inner commands move by 100, and x = 15 lands at 115.
    FlattenInto(*layer->list, layer->dst.left - layer->src.left, layer->dst.top - layer->src.top, &inside, out);
  }
}

}  // namespace

DisplayList Flatten(const DisplayList& list) {
  DisplayList out;
  out.commands.reserve(list.commands.size());
  // The top level has no enclosing layer, so nothing moves and no further clip applies.
  FlattenInto(list, 0, 0, nullptr, out);
  return out;
}

}  // namespace pf
