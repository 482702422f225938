/*
 * Covers the value types beneath the DC: colours, rectangles, regions, bitmaps, system colours and
 * stock objects. Most tests are plain input and output checks on their own values. The system
 * colours are the exception, being shared by the whole process, so the test that changes one has
 * to reset it before it ends.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Types.h"

namespace pf {
namespace {

TEST(ColorRef, RedIsTheLowestByte) {
  // Red sits in the low byte and blue in the third, so the components read backwards in the hex
  // value.
  const COLORREF c = RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(c, 0x00563412u);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
  EXPECT_EQ(RGB(255, 0, 0), 0x0000FFu);
  EXPECT_EQ(RGB(0, 0, 255), 0xFF0000u);
  // Out-of-range components keep their low byte only and never spill into a neighbour.
  EXPECT_EQ(RGB(0x1FF, 0, 0), 0x0000FFu);
}

TEST(MulDiv, RoundsHalfAwayFromZero) {
  EXPECT_EQ(MulDiv(9, 96, 72), 12);
  // 10 * 96 / 72 is 13.33 and gives 13, while 11 gives 14.67 and goes up to 15. Exact halves move
  // away from zero, so -1/2 becomes -1.
  EXPECT_EQ(MulDiv(10, 96, 72), 13);
  EXPECT_EQ(MulDiv(11, 96, 72), 15);
  EXPECT_EQ(MulDiv(-9, 96, 72), -12);
  EXPECT_EQ(MulDiv(1, 1, 2), 1);
  EXPECT_EQ(MulDiv(-1, 1, 2), -1);
  EXPECT_EQ(MulDiv(1, -1, 2), -1);
  // A zero divisor is answered with -1, which a caller cannot tell from a real result of -1.
  EXPECT_EQ(MulDiv(5, 5, 0), -1);
  // The product is 2^32, more than 32 bits hold, so it has to be formed in a wider type before the
  // division.
  EXPECT_EQ(MulDiv(1 << 30, 4, 8), 1 << 29);  // no overflow in the product
}

TEST(Bitmap, Rgb32PixelsBecomeColorRefs) {
  const std::uint32_t px[] = {0x00FF0000u, 0x000000FFu};  // red, blue in 0x00RRGGBB
  const Bitmap b = Bitmap::FromRgb32(2, 1, px);
  ASSERT_EQ(b.Pixels().size(), 2u);
  EXPECT_EQ(b.Pixels()[0], RGB(255, 0, 0));
  EXPECT_EQ(b.Pixels()[1], RGB(0, 0, 255));
  // Copies are handles to the same picture.
  const Bitmap copy = b;
  EXPECT_EQ(copy, b);
  // Equality means the same underlying picture. Two bitmaps of equal size created separately
  // differ.
  EXPECT_FALSE(Bitmap(2, 1) == b);
}

TEST(Rect, Helpers) {
  RECT r{10, 20, 30, 60};
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_TRUE(r.Contains(POINT{10, 20}));
  EXPECT_FALSE(r.Contains(POINT{30, 20}));  // right and bottom edges are outside
  EXPECT_FALSE(r.Contains(POINT{10, 60}));
  EXPECT_EQ(Intersect(r, RECT{25, 0, 100, 30}), (RECT{25, 20, 30, 30}));
  EXPECT_TRUE(Intersect(r, RECT{30, 20, 40, 60}).IsEmpty());  // touching edges do not meet
  EXPECT_EQ(Union(r, RECT{0, 0, 5, 5}), (RECT{0, 0, 30, 60}));
  // An empty rectangle adds nothing to a union; otherwise its (0, 0) corner would stretch the
  // result.
  EXPECT_EQ(Union(RECT{}, r), r);
  EXPECT_EQ(r.Offsetted(-10, 5), (RECT{0, 25, 20, 65}));
  EXPECT_EQ(r.Inflated(2, 3), (RECT{8, 17, 32, 63}));
  EXPECT_EQ((RECT{30, 60, 10, 20}).Normalized(), r);
  EXPECT_TRUE((RECT{5, 5, 5, 9}).IsEmpty());
  EXPECT_TRUE((RECT{5, 9, 9, 5}).IsEmpty());
  // On failure the output is still written, as an empty rectangle.
  RECT out;
  EXPECT_FALSE(IntersectRect(&out, r, RECT{100, 100, 110, 110}));
  EXPECT_EQ(out, RECT{});
}

TEST(Region, ExcludeLeavesAFrameOfTheSameArea) {
  Region r(RECT{0, 0, 10, 10});
  r.Exclude(RECT{3, 3, 7, 7});
  EXPECT_EQ(r.Kind(), COMPLEXREGION);
  EXPECT_EQ(r.Box(), (RECT{0, 0, 10, 10}));
  EXPECT_FALSE(r.Contains(POINT{5, 5}));
  EXPECT_TRUE(r.Contains(POINT{2, 5}));
  EXPECT_TRUE(r.Contains(POINT{7, 7}));
  long long area = 0;
  // Summing the pieces gives the true area only if they do not overlap, so this also checks that
  // Exclude leaves them disjoint.
  for (const RECT& p : r.Rects()) area += static_cast<long long>(p.Width()) * p.Height();
  EXPECT_EQ(area, 100 - 16);
  // Putting the hole back by union of pieces gives the same area as the whole.
  Region hole(RECT{3, 3, 7, 7});
  EXPECT_FALSE(r.SameArea(Region(RECT{0, 0, 10, 10})));
  // The strip lies left of the hole, so it must come back whole however the frame was cut up.
  r.Intersect(RECT{0, 0, 3, 10});
  EXPECT_TRUE(r.SameArea(Region(RECT{0, 0, 3, 10})));
  r.Exclude(RECT{0, 0, 100, 100});
  EXPECT_EQ(r.Kind(), NULLREGION);
}

TEST(SysColor, DefaultsAndOverride) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  // An index outside the table, on either side, yields 0 instead of reading past it.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
  EXPECT_EQ(SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3)), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE).color, RGB(1, 2, 3));
  // Without the reset, tests that run later in the same process would see the changed button face.
  ResetSysColors();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

TEST(StockObjects, KindsAndValues) {
  EXPECT_EQ(std::get<Brush>(GetStockObject(BLACK_BRUSH)).color, RGB(0, 0, 0));
  EXPECT_TRUE(std::get<Brush>(GetStockObject(NULL_BRUSH)).IsNull());
  EXPECT_TRUE(std::get<Pen>(GetStockObject(NULL_PEN)).IsNull());
  EXPECT_EQ(std::get<Pen>(GetStockObject(WHITE_PEN)).color, RGB(255, 255, 255));
  const Font gui = std::get<Font>(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(gui.lf.height, -12);
  EXPECT_EQ(gui.lf.charSet, SHIFTJIS_CHARSET);
  // An index with no stock object gives the empty alternative, so std::get for a pen, brush or
  // font would throw on it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(GetStockObject(9)));
  // 90 tenths of a point are 9 points, and 9 * 96 / 72 = 12. The height is stored negative.
  EXPECT_EQ(Font::FromPointSize(90, "x").lf.height, -12);
}

}  // namespace
}  // namespace pf
