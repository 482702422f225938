/*
 * Checks what a recording DC stores for each drawing call. A test sets pens, modes, origins or
 * clips, draws, and then reads the result back in two ways: by looking at the recorded commands
 * themselves, or by asking ColorAt what colour a device pixel ends up with when the list is read.
 * State setters, MoveTo and origin changes add no command, so the fixed indexes into Commands()
 * count drawing calls only. Order matters within a test, because a command keeps the state in
 * force when it was issued and later calls paint over, or XOR with, earlier ones.
 */
#include <gtest/gtest.h>

#include "platform/gdi/DC.h"

namespace pf {
namespace {

template <class T>
std::vector<const T*> All(const DisplayList& l) {
  // The pointers refer to commands inside the list, so they hold only while that list lives and
  // its vector is not changed.
  std::vector<const T*> out;
  for (const Command& c : l.commands)
    if (const auto* p = std::get_if<T>(&c)) out.push_back(p);
  return out;
}

TEST(DCState, SelectObjectReturnsThePreviousObject) {
  RecordingDC dc(100, 100);
  const Pen red(PS_DASH, 2, RGB(255, 0, 0));
  // Selecting hands back the object that was selected before, which is how callers put the old one
  // back later. On a fresh DC that is the stock default.
  const Pen old = dc.SelectObject(red);
  EXPECT_EQ(old, StockPen(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(Pen()), red);

  const Brush hatch = Brush::Hatched(HS_DIAGCROSS, RGB(0, 0, 255));
  EXPECT_EQ(dc.SelectObject(hatch), StockBrush(WHITE_BRUSH));
  // The index alone decides whether a pen, brush or font is selected, so the previous object comes
  // back as a variant and its kind has to be checked before std::get.
  const GdiObject prev = dc.SelectStockObject(NULL_BRUSH);
  ASSERT_TRUE(std::holds_alternative<Brush>(prev));
  EXPECT_EQ(std::get<Brush>(prev), hatch);

  const Font f = Font::FromPointSize(100, "ＭＳ ゴシック");
  EXPECT_EQ(dc.SelectObject(f), StockFont(SYSTEM_FONT));
  EXPECT_EQ(dc.GetCurrentFont(), f);
  // A window DC has no bitmap to swap.
  EXPECT_TRUE(dc.SelectObject(Bitmap(4, 4)).IsNull());
}

TEST(DCState, CommandsCarryTheStateOfTheirMoment) {
  RecordingDC dc(100, 100);
  const Pen red(PS_SOLID, 1, RGB(255, 0, 0));
  const Pen old = dc.SelectObject(red);
  const Brush oldBrush = dc.SelectObject(Brush(RGB(0, 255, 0)));
  dc.Rectangle(0, 0, 10, 10);
  // The defaults go back before the ellipse is drawn. If commands looked at the DC's current pen
  // and brush instead of holding their own, the rectangle would now read as black and white too.
  dc.SelectObject(old);
  dc.SelectObject(oldBrush);
  dc.Ellipse(0, 0, 10, 10);
  dc.SetPolyFillMode(WINDING);
  dc.SetBkMode(TRANSPARENT);
  const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  dc.Polygon(tri, 3);
  // Index 2 is the polygon, after the rectangle and the ellipse. get_if gives null for another
  // command type, so the assertion below stops the test before the pointer is used.
  const auto* p = std::get_if<PolygonCmd>(&dc.Commands().at(2));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->fillMode, WINDING);
  EXPECT_EQ(p->bkMode, TRANSPARENT);
  const auto* r = std::get_if<RectCmd>(&dc.Commands().at(0));
  const auto* e = std::get_if<EllipseCmd>(&dc.Commands().at(1));
  ASSERT_TRUE(r && e);
  EXPECT_EQ(r->pen, red);
  EXPECT_EQ(r->brush.color, RGB(0, 255, 0));
  EXPECT_EQ(e->pen, StockPen(BLACK_PEN));
  EXPECT_EQ(e->brush, StockBrush(WHITE_BRUSH));
}

TEST(DCState, SaveAndRestore) {
  RecordingDC dc(100, 100);
  // SaveDC returns the depth of the stack after the push, so the first save is level 1 and the
  // next level 2.
  EXPECT_EQ(dc.SaveDC(), 1);
  dc.SelectObject(Pen(PS_DOT, 1, RGB(1, 1, 1)));
  dc.SetTextColor(RGB(9, 9, 9));
  dc.SetBkColor(RGB(8, 8, 8));
  dc.SetBkMode(TRANSPARENT);
  dc.SetROP2(R2_XORPEN);
  dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  dc.SetPolyFillMode(WINDING);
  dc.SetViewportOrg(5, 5);
  dc.IntersectClipRect(0, 0, 10, 10);
  dc.MoveTo(7, 7);
  // Level 2 captures everything changed so far, including the clip and the current position. The
  // text colour and window origin set after it must be undone by the next restore.
  EXPECT_EQ(dc.SaveDC(), 2);
  dc.SetTextColor(RGB(7, 7, 7));
  dc.SetWindowOrg(3, 3);

  // A negative argument counts back from the top, so -1 pops just the latest save. Level 1 stays,
  // which is why the next SaveDC answers 2 again.
  ASSERT_TRUE(dc.RestoreDC(-1));
  EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetWindowOrg(), (POINT{0, 0}));
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 10, 10}));  // logical, with the viewport at (5, 5)
  EXPECT_EQ(dc.GetCurrentPosition(), (POINT{7, 7}));

  EXPECT_EQ(dc.SaveDC(), 2);
  ASSERT_TRUE(dc.RestoreDC(1));  // back past both saves
  EXPECT_EQ(dc.GetCurrentPen(), StockPen(BLACK_PEN));
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
  EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
  EXPECT_EQ(dc.GetViewportOrg(), (POINT{0, 0}));
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 100, 100}));
  EXPECT_EQ(dc.GetCurrentPosition(), (POINT{0, 0}));
  // Restoring to level 1 removed that level as well, so neither the absolute nor the relative form
  // finds a saved state, and 0 names no level.
  EXPECT_FALSE(dc.RestoreDC(1)) << "the stack is empty now";
  EXPECT_FALSE(dc.RestoreDC(-1));
  EXPECT_FALSE(dc.RestoreDC(0));
  // Invalid modes are refused and leave the state alone.
  EXPECT_EQ(dc.SetBkMode(7), 0);
  EXPECT_EQ(dc.SetROP2(0), 0);
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(DCCoordinates, OriginsMoveRecordedCommandsToDeviceCoordinates) {
  RecordingDC dc(200, 100);
  dc.SetViewportOrg(10, 20);
  dc.SetWindowOrg(5, 5);  // device = logical + (5, 15)
  // Device is logical minus window origin plus viewport origin: x gives 0 - 5 + 10 = 5 and y gives
  // 0 - 5 + 20 = 15, so the box lands at (5, 15, 15, 25).
  dc.Rectangle(0, 0, 10, 10);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  dc.Polygon(tri, 3);
  dc.TextOut(1, 2, "x");
  dc.Pie(RECT{0, 0, 20, 20}, POINT{20, 10}, POINT{10, 0});
  EXPECT_EQ(std::get<RectCmd>(dc.Commands()[0]).rc, (RECT{5, 15, 15, 25}));
  EXPECT_EQ(std::get<LineCmd>(dc.Commands()[1]).points, (std::vector<POINT>{{5, 15}, {15, 15}}));
  EXPECT_EQ(std::get<PolygonCmd>(dc.Commands()[2]).points[2], (POINT{5, 25}));
  EXPECT_EQ(std::get<TextCmd>(dc.Commands()[3]).box.TopLeft(), (POINT{6, 17}));
  // The pie is the fifth command since MoveTo records nothing. Its radial points are shifted like
  // its box: (20, 10) becomes (25, 25).
  const auto& pie = std::get<ArcCmd>(dc.Commands()[4]);
  EXPECT_EQ(pie.kind, ArcCmd::Pie);
  EXPECT_EQ(pie.rc, (RECT{5, 15, 25, 35}));
  EXPECT_EQ(pie.start, (POINT{25, 25}));
  // The clip box goes the other way, from device to logical, so the 200 x 100 surface starts at
  // (-5, -15).
  EXPECT_EQ(dc.GetClipBox(), (RECT{-5, -15, 195, 85}));
  EXPECT_EQ(dc.DPtoLP(dc.LPtoDP(POINT{3, 4})), (POINT{3, 4}));
  // The return value is the origin before the offset, not the new one.
  EXPECT_EQ(dc.OffsetWindowOrg(1, 1), (POINT{5, 5}));
}

TEST(DCClip, ClippingIsRecordedAndFullyClippedCommandsAreDropped) {
  RecordingDC dc(200, 100);
  dc.SetViewportOrg(10, 20);
  // The rectangle is logical while the recorded clip is in device coordinates: (0, 0, 50, 50)
  // under the viewport origin (10, 20) is stored as (10, 20, 60, 70).
  EXPECT_EQ(dc.IntersectClipRect(0, 0, 50, 50), SIMPLEREGION);
  dc.FillSolidRect(RECT{0, 0, 10, 10}, RGB(1, 2, 3));
  EXPECT_EQ(Base(dc.Commands().back()).clip, Region(RECT{10, 20, 60, 70}));

  EXPECT_EQ(dc.ExcludeClipRect(10, 10, 20, 20), COMPLEXREGION);
  EXPECT_FALSE(dc.PtVisible(15, 15));
  EXPECT_TRUE(dc.PtVisible(25, 15));
  // The three calls that follow touch no visible pixel, so the count must stay as it is here.
  const std::size_t before = dc.Commands().size();
  dc.FillSolidRect(RECT{12, 12, 18, 18}, RGB(1, 2, 3));  // inside the hole
  dc.Rectangle(60, 60, 70, 70);                         // outside the clip
  dc.TextOut(500, 500, "far away");
  EXPECT_EQ(dc.Commands().size(), before);
  dc.FillSolidRect(RECT{0, 0, 50, 50}, RGB(1, 2, 3));
  Region expect(RECT{10, 20, 60, 70});
  expect.Exclude(RECT{20, 30, 30, 40});
  // SameArea is used because a region with a hole can be cut into rectangles in more than one way,
  // and only the covered area matters.
  EXPECT_TRUE(Base(dc.Commands().back()).clip.SameArea(expect));
  // ColorAt takes device points: (25, 35) is logical (15, 15), inside the hole. Its last argument
  // is the colour reported where nothing was painted.
  EXPECT_EQ(ColorAt(dc.List(), POINT{25, 35}, 0), 0u) << "nothing reaches the hole";
  EXPECT_EQ(ColorAt(dc.List(), POINT{35, 35}, 0), RGB(1, 2, 3));

  // SelectClipRgn takes device coordinates, unlike IntersectClipRect. The region's corner (0, 0)
  // therefore reads back as logical (-10, -20).
  Region dev(RECT{0, 0, 30, 30});
  EXPECT_EQ(dc.SelectClipRgn(&dev), SIMPLEREGION);
  EXPECT_EQ(dc.GetClipBox(), (RECT{-10, -20, 20, 10}));
  // A null region drops the selected clip, and the whole 200 x 100 surface is visible again.
  dc.SelectClipRgn(nullptr);
  EXPECT_EQ(dc.GetClipBox(), (RECT{-10, -20, 190, 80}));
}

TEST(DCClip, VisibleRegionLimitsEveryClip) {
  RecordingDC dc(200, 100);
  dc.SetVisibleRegion(Region(RECT{0, 0, 50, 50}));  // the part of the window being painted
  // Dropping the clip must not reach past the visible region, so the box stays 50 x 50 and a fill
  // of the full surface is still cut to it.
  dc.SelectClipRgn(nullptr);
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 50, 50}));
  dc.FillRect(RECT{0, 0, 200, 100}, Brush(RGB(1, 1, 1)));
  EXPECT_EQ(Base(dc.Commands().back()).clip, Region(RECT{0, 0, 50, 50}));
}

TEST(DCText, AlignmentAndCurrentPosition) {
  struct Case {
    unsigned align;
    // The expected corner for a reference point of (100, 50). Right alignment subtracts the width,
    // 100 - 32 = 68, and centring half of it, 100 - 16 = 84. Bottom subtracts the height, 50 - 16
    // = 34, and baseline the ascent, 50 - 13 = 37.
    POINT topLeft;
  };
  // System font: "abcd" is 32 x 16, ascent 13.
  const Case cases[] = {
      {TA_LEFT | TA_TOP, {100, 50}},   {TA_RIGHT | TA_TOP, {68, 50}},  {TA_CENTER | TA_TOP, {84, 50}},
      {TA_LEFT | TA_BOTTOM, {100, 34}}, {TA_LEFT | TA_BASELINE, {100, 37}},
      {TA_CENTER | TA_BASELINE, {84, 37}},
  };
  for (const Case& c : cases) {
    RecordingDC dc(200, 100);
    dc.SetTextAlign(c.align);
    dc.TextOut(100, 50, "abcd");
    const auto t = FindText(dc.List(), "abcd");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->box, (RECT{c.topLeft.x, c.topLeft.y, c.topLeft.x + 32, c.topLeft.y + 16})) << c.align;
    // TA_CENTER has both horizontal bits set, so the mask keeps left, right or centre and strips
    // the vertical alignment.
    EXPECT_EQ(t[0]->anchor, c.align & TA_CENTER);
  }
  RecordingDC dc(200, 100);
  // With TA_UPDATECP the coordinates passed to TextOut are ignored and the current position is
  // used and advanced: 10 + 16 for "ab" gives 26, and 16 more for the wide character gives 42. The
  // y value does not move.
  dc.SetTextAlign(TA_UPDATECP);
  dc.MoveTo(10, 10);
  dc.TextOut(0, 0, "ab");
  dc.TextOut(0, 0, "日");
  const auto t = FindText(dc.List());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->box.left, 10);
  EXPECT_EQ(t[1]->box.left, 26);
  EXPECT_EQ(dc.GetCurrentPosition(), (POINT{42, 10}));
}

TEST(DCText, TextCarriesColoursModeAndFont) {
  RecordingDC dc(200, 100);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.SetBkColor(RGB(0, 0, 255));
  dc.SetBkMode(TRANSPARENT);
  const Font f = Font::FromPointSize(90, "ＭＳ Ｐゴシック");
  dc.SelectObject(f);
  // The size is in tenths of a point, and 9 points give a 12 pixel font. Two wide characters of 12
  // pixels make 24 x 12.
  EXPECT_EQ(dc.GetTextExtent("株価"), (SIZE{24, 12}));
  dc.TextOut(0, 0, "株価");
  const TextCmd& t = *FindText(dc.List(), "株価").at(0);
  EXPECT_EQ(t.color, RGB(255, 0, 0));
  EXPECT_EQ(t.bkColor, RGB(0, 0, 255));
  EXPECT_EQ(t.bkMode, TRANSPARENT);
  EXPECT_EQ(t.font, f);
  EXPECT_EQ(t.box, (RECT{0, 0, 24, 12}));
}

TEST(DCText, ExtTextOutOpaqueAndClipped) {
  RecordingDC dc(200, 100);
  dc.SetBkColor(RGB(0, 0, 128));
  const RECT rc{10, 10, 30, 30};
  // ETO_OPAQUE becomes a separate fill in the background colour, recorded first so that the text
  // lies on top. ETO_CLIPPED cuts the text to the same rectangle, which it would otherwise
  // overrun: nine narrow characters are 72 pixels wide.
  dc.ExtTextOut(12, 12, ETO_OPAQUE | ETO_CLIPPED, &rc, "long text");
  ASSERT_EQ(dc.Commands().size(), 2u);
  const auto& fill = std::get<FillCmd>(dc.Commands()[0]);
  EXPECT_EQ(fill.rc, rc);
  EXPECT_EQ(fill.brush.color, RGB(0, 0, 128));
  EXPECT_EQ(std::get<TextCmd>(dc.Commands()[1]).clip, Region(rc));
}

TEST(DCRects, FillsFramesAndEdges) {
  RecordingDC dc(100, 100);
  // This overload takes a position and a size, so the fill spans 5 to 15 with 15 itself outside.
  dc.FillSolidRect(5, 5, 10, 10, RGB(10, 20, 30));
  EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30)) << "the framework's helper leaves the background colour set";
  EXPECT_EQ(ColorAt(dc.List(), POINT{14, 14}, 0), RGB(10, 20, 30));
  EXPECT_EQ(ColorAt(dc.List(), POINT{15, 15}, 0), 0u);

  RecordingDC f(100, 100);
  f.FrameRect(RECT{0, 0, 10, 10}, Brush(RGB(255, 0, 0)));
  for (POINT p : {POINT{0, 0}, POINT{9, 0}, POINT{0, 9}, POINT{9, 9}, POINT{5, 0}, POINT{0, 5}})
    EXPECT_EQ(ColorAt(f.List(), p, 0), RGB(255, 0, 0)) << p.x << ',' << p.y;
  EXPECT_EQ(ColorAt(f.List(), POINT{5, 5}, 0), 0u);
  EXPECT_EQ(ColorAt(f.List(), POINT{10, 5}, 0), 0u);

  RecordingDC d3(100, 100);
  const COLORREF tl = RGB(255, 255, 255), br = RGB(128, 128, 128);
  // The bottom-right colour owns the two shared corners, (9, 0) and (0, 9), so the top-left colour
  // stops at pixel 8 on both sides.
  d3.Draw3dRect(RECT{0, 0, 10, 10}, tl, br);
  EXPECT_EQ(ColorAt(d3.List(), POINT{0, 0}, 0), tl);
  EXPECT_EQ(ColorAt(d3.List(), POINT{8, 0}, 0), tl);
  EXPECT_EQ(ColorAt(d3.List(), POINT{9, 0}, 0), br);
  EXPECT_EQ(ColorAt(d3.List(), POINT{0, 8}, 0), tl);
  EXPECT_EQ(ColorAt(d3.List(), POINT{0, 9}, 0), br);
  EXPECT_EQ(ColorAt(d3.List(), POINT{9, 9}, 0), br);
  EXPECT_EQ(ColorAt(d3.List(), POINT{5, 5}, 0), 0u);

  RecordingDC e(100, 100);
  RECT rc{0, 0, 20, 20};
  // A sunken edge is two rings of one pixel. BF_ADJUST shrinks the caller's rectangle by both,
  // from 20 to 16 pixels a side, and BF_MIDDLE fills what is left with the button face colour.
  e.DrawEdge(&rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
  EXPECT_EQ(rc, (RECT{2, 2, 18, 18}));
  EXPECT_EQ(ColorAt(e.List(), POINT{0, 0}, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ColorAt(e.List(), POINT{19, 19}, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ColorAt(e.List(), POINT{1, 1}, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(ColorAt(e.List(), POINT{10, 10}, 0), GetSysColor(COLOR_BTNFACE));
}

TEST(DCRects, RectangleOutlineAndInside) {
  RecordingDC dc(100, 100);
  dc.SelectObject(Pen(PS_SOLID, 1, RGB(255, 0, 0)));
  dc.SelectObject(Brush(RGB(0, 255, 0)));
  dc.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(ColorAt(dc.List(), POINT{10, 10}, 0), RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(dc.List(), POINT{19, 15}, 0), RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(dc.List(), POINT{15, 15}, 0), RGB(0, 255, 0));
  EXPECT_EQ(ColorAt(dc.List(), POINT{20, 15}, 0), 0u);
  RecordingDC n(100, 100);
  n.SelectStockObject(NULL_PEN);
  n.SelectStockObject(BLACK_BRUSH);
  n.Rectangle(0, 0, 10, 10);  // without a pen the fill stops one pixel short
  // The fallback colour is not black here, so a pixel painted black can be told from one that was
  // not painted.
  EXPECT_EQ(ColorAt(n.List(), POINT{8, 8}, RGB(9, 9, 9)), 0u);
  EXPECT_EQ(ColorAt(n.List(), POINT{9, 9}, RGB(9, 9, 9)), RGB(9, 9, 9));
  const auto in = CommandsIn(n.List(), RECT{5, 5, 6, 6});
  EXPECT_EQ(in.size(), 1u);
  EXPECT_TRUE(CommandsIn(n.List(), RECT{50, 50, 60, 60}).empty());
}

TEST(DCXor, DrawingTwiceCancels) {
  const COLORREF bg = RGB(10, 200, 30);
  RecordingDC dc(100, 100);
  dc.FillSolidRect(RECT{0, 0, 100, 100}, bg);
  dc.SetROP2(R2_XORPEN);
  dc.SelectObject(Pen(PS_SOLID, 1, RGB(255, 0, 0)));
  dc.MoveTo(0, 50);
  dc.LineTo(100, 50);
  dc.MoveTo(50, 0);
  dc.LineTo(50, 100);
  EXPECT_EQ(ColorAt(dc.List(), POINT{20, 50}, 0), bg ^ RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(dc.List(), POINT{50, 50}, 0), bg) << "the crossing is XORed twice";
  // Command 0 is the background fill, so the first line is at index 1.
  EXPECT_EQ(std::get<LineCmd>(dc.Commands()[1]).rop2, R2_XORPEN);
  dc.MoveTo(0, 50);
  dc.LineTo(100, 50);
  EXPECT_EQ(ColorAt(dc.List(), POINT{20, 50}, 0), bg);

  // R2_NOT inverts what is already there and ignores the pen and brush colours, so drawing the
  // same rectangle again restores it. The mask in the expected value drops the unused top byte of
  // a COLORREF.
  dc.SetROP2(R2_NOT);
  dc.Rectangle(10, 10, 30, 30);
  EXPECT_EQ(ColorAt(dc.List(), POINT{10, 10}, 0), ~bg & 0xFFFFFFu);
  dc.Rectangle(10, 10, 30, 30);
  EXPECT_EQ(ColorAt(dc.List(), POINT{10, 10}, 0), bg);
  EXPECT_EQ(ColorAt(dc.List(), POINT{20, 20}, 0), bg);

  dc.InvertRect(RECT{60, 60, 70, 70});
  EXPECT_EQ(ColorAt(dc.List(), POINT{65, 65}, 0), ~bg & 0xFFFFFFu);
  dc.PatBlt(60, 60, 10, 10, DSTINVERT);
  EXPECT_EQ(ColorAt(dc.List(), POINT{65, 65}, 0), bg);

  dc.SelectObject(Brush(RGB(0, 0, 255)));
  // PatBlt follows its own raster code: R2_NOT is still selected, yet the result is the background
  // XORed with the brush.
  dc.PatBlt(0, 0, 5, 5, PATINVERT);
  EXPECT_EQ(ColorAt(dc.List(), POINT{1, 1}, 0), bg ^ RGB(0, 0, 255));
  dc.PatBlt(0, 0, 5, 5, PATINVERT);
  EXPECT_EQ(ColorAt(dc.List(), POINT{1, 1}, 0), bg);

  // The focus rectangle also overrides the selected R2_NOT and records an XOR, which lets a second
  // call erase it.
  dc.DrawFocusRect(RECT{0, 0, 10, 10});
  EXPECT_EQ(Base(dc.Commands().back()).rop2, R2_XORPEN);
}

TEST(DCXor, RopTables) {
  // Worked by bytes, p ^ d is RGB(0x3C, 0x3C, 0xFF), p & d is RGB(0xC0, 0x03, 0x00) and p | d is
  // RGB(0xFC, 0x3F, 0xFF). Results that invert are masked to 24 bits.
  const COLORREF p = RGB(0xF0, 0x0F, 0x55), d = RGB(0xCC, 0x33, 0xAA);
  EXPECT_EQ(ApplyRop2(R2_COPYPEN, p, d), p);
  EXPECT_EQ(ApplyRop2(R2_XORPEN, p, d), p ^ d);
  EXPECT_EQ(ApplyRop2(R2_NOTXORPEN, p, d), ~(p ^ d) & 0xFFFFFFu);
  EXPECT_EQ(ApplyRop2(R2_NOT, p, d), ~d & 0xFFFFFFu);
  EXPECT_EQ(ApplyRop2(R2_NOP, p, d), d);
  EXPECT_EQ(ApplyRop2(R2_MERGEPEN, p, d), p | d);
  EXPECT_EQ(ApplyRop2(R2_MASKPEN, p, d), p & d);
  EXPECT_EQ(ApplyRop2(R2_BLACK, p, d), 0u);
  EXPECT_EQ(ApplyRop2(R2_WHITE, p, d), 0xFFFFFFu);
  EXPECT_EQ(ApplyRop3(SRCCOPY, p, d, 0), p);
  EXPECT_EQ(ApplyRop3(SRCINVERT, p, d, 0), p ^ d);
  EXPECT_EQ(ApplyRop3(SRCAND, p, d, 0), p & d);
  EXPECT_EQ(ApplyRop3(SRCPAINT, p, d, 0), p | d);
  EXPECT_EQ(ApplyRop3(NOTSRCCOPY, p, d, 0), ~p & 0xFFFFFFu);
  // The source is the second argument and the pattern the last, so p moves to the end for a
  // pattern operation and the source is left at 0.
  EXPECT_EQ(ApplyRop3(PATINVERT, 0, d, p), p ^ d);
  EXPECT_EQ(ApplyRop3(DSTINVERT, p, d, 0), ~d & 0xFFFFFFu);
}

}  // namespace
}  // namespace pf
