/*
 * Draws into bitmaps through a memory DC and checks what arrives when they are copied to a window
 * DC. Drawing on a bitmap is kept as a list of commands that belongs to the bitmap, not to the DC
 * it was selected into. A plain copy of the same size replays those commands into the target,
 * moved and clipped, so texts can still be found there; stretched and XOR copies arrive as one
 * layer. A bitmap must be selected before drawing, since a new memory DC holds only a 1 x 1 one.
 */
#include <gtest/gtest.h>

#include "platform/gdi/DC.h"

namespace pf {
namespace {

const COLORREF kBlue = RGB(0, 0, 255);

// The off-screen pattern of the windows: a bitmap of the painted area, the memory DC's window
// origin at the area's corner so that drawing uses the window's coordinates, then one copy.
TEST(MemoryDC, BlitLandsTranslatedAndClipped) {
  MemoryDC mem;
  const Bitmap bmp(50, 40);
  EXPECT_EQ(mem.SelectObject(bmp).Size(), (SIZE{1, 1})) << "a new memory DC holds a 1 x 1 bitmap";
  // Window point (30, 20) now maps to the bitmap's pixel (0, 0), so the fill below covers exactly
  // its 50 x 40 pixels.
  mem.SetWindowOrg(30, 20);
  mem.FillSolidRect(RECT{30, 20, 80, 60}, kBlue);
  mem.TextOut(35, 25, "Hi");
  mem.SelectObject(Pen(PS_SOLID, 1, RGB(255, 0, 0)));
  mem.Rectangle(70, 50, 100, 80);  // runs off the bitmap
  EXPECT_EQ(mem.GetClipBox(), (RECT{30, 20, 80, 60}));

  RecordingDC win(200, 100);
  // The window clip ends at x = 75 while the blit would reach 80, so the copied commands must end
  // up with the smaller of the two.
  win.IntersectClipRect(0, 0, 75, 100);
  ASSERT_TRUE(win.BitBlt(30, 20, 50, 40, &mem, 30, 20, SRCCOPY));

  const auto hi = FindText(win.List(), "Hi");
  ASSERT_EQ(hi.size(), 1u) << Describe(win.List());
  EXPECT_EQ(hi[0]->box.TopLeft(), (POINT{35, 25}));
  EXPECT_EQ(hi[0]->clip.Box(), (RECT{30, 20, 75, 60}));

  // The loop keeps the last RectCmd it meets. Its rectangle must arrive at full size, with the
  // cutting left to the clip.
  const RectCmd* rect = nullptr;
  for (const Command& c : win.Commands())
    if (const auto* r = std::get_if<RectCmd>(&c)) rect = r;
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->rc, (RECT{70, 50, 100, 80}));
  // The clip is the region, not cut to the command: the bitmap's edge and the window clip.
  EXPECT_EQ(rect->clip.Box(), (RECT{30, 20, 75, 60}));

  EXPECT_EQ(ColorAt(win.List(), POINT{40, 50}, RGB(1, 1, 1)), kBlue);
  EXPECT_EQ(ColorAt(win.List(), POINT{76, 50}, RGB(1, 1, 1)), RGB(1, 1, 1)) << "outside the window clip";
  EXPECT_EQ(ColorAt(win.List(), POINT{29, 50}, RGB(1, 1, 1)), RGB(1, 1, 1)) << "outside the blit";
}

TEST(MemoryDC, SourceOffsetAndAnUnpaintedBitmapIsBlack) {
  MemoryDC mem;
  mem.SelectObject(Bitmap(20, 20));
  mem.FillSolidRect(RECT{10, 10, 20, 20}, kBlue);
  RecordingDC win(100, 100);
  win.SetViewportOrg(50, 50);
  // Bitmap pixel b lands at device b - 5 + 50. Device 52 shows bitmap pixel 7, never painted and
  // so black; 56 shows pixel 11, which is blue; 60 is past the ten copied pixels.
  win.BitBlt(0, 0, 10, 10, &mem, 5, 5, SRCCOPY);  // lands at device (50, 50)
  EXPECT_EQ(ColorAt(win.List(), POINT{52, 52}, RGB(7, 7, 7)), RGB(0, 0, 0));
  EXPECT_EQ(ColorAt(win.List(), POINT{56, 56}, RGB(7, 7, 7)), kBlue);
  EXPECT_EQ(ColorAt(win.List(), POINT{60, 60}, RGB(7, 7, 7)), RGB(7, 7, 7));
}

TEST(MemoryDC, XorBlitTwiceCancels) {
  MemoryDC mem;
  mem.SelectObject(Bitmap(10, 10));
  mem.FillSolidRect(RECT{0, 0, 10, 10}, RGB(0x12, 0x34, 0x56));
  RecordingDC win(100, 100);
  const COLORREF bg = RGB(200, 100, 50);
  win.FillSolidRect(RECT{0, 0, 100, 100}, bg);
  win.BitBlt(20, 20, 10, 10, &mem, 0, 0, SRCINVERT);
  // XOR has to work on the bitmap's finished colours, so the copy stays together as a layer
  // instead of being replayed command by command.
  ASSERT_TRUE(std::holds_alternative<LayerCmd>(win.Commands().back()));
  EXPECT_EQ(ColorAt(win.List(), POINT{25, 25}, 0), bg ^ RGB(0x12, 0x34, 0x56));
  win.BitBlt(20, 20, 10, 10, &mem, 0, 0, SRCINVERT);
  EXPECT_EQ(ColorAt(win.List(), POINT{25, 25}, 0), bg);
  EXPECT_EQ(ColorAt(win.List(), POINT{30, 30}, 0), bg);
}

TEST(MemoryDC, StretchBecomesALayer) {
  MemoryDC mem;
  mem.SelectObject(Bitmap(2, 2));
  mem.SetPixel(1, 1, kBlue);
  RecordingDC win(100, 100);
  // Each source pixel grows to 10 x 10, so (15, 15) reads pixel (1, 1), the blue one, and (5, 15)
  // reads the unpainted pixel (0, 1). The fallback 9 proves that this black comes from the layer.
  win.StretchBlt(0, 0, 20, 20, &mem, 0, 0, 2, 2, SRCCOPY);
  const auto& layer = std::get<LayerCmd>(win.Commands().at(0));
  EXPECT_EQ(layer.dst, (RECT{0, 0, 20, 20}));
  EXPECT_EQ(layer.src, (RECT{0, 0, 2, 2}));
  EXPECT_EQ(ColorAt(win.List(), POINT{15, 15}, 0), kBlue);
  EXPECT_EQ(ColorAt(win.List(), POINT{5, 15}, 9), 0u);
}

TEST(MemoryDC, LoadedPixelsDrawAsAnImage) {
  const Bitmap pic(2, 1, {RGB(255, 0, 0), RGB(0, 255, 0)});
  RecordingDC win(100, 100);
  win.DrawBitmap(10, 10, pic);
  ASSERT_EQ(win.Commands().size(), 1u);
  EXPECT_EQ(std::get<ImageCmd>(win.Commands()[0]).dst, (RECT{10, 10, 12, 11}));
  EXPECT_EQ(ColorAt(win.List(), POINT{10, 10}, 0), RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(win.List(), POINT{11, 10}, 0), RGB(0, 255, 0));

  // Drawing into a loaded bitmap keeps its pixels underneath.
  MemoryDC mem;
  mem.SelectObject(pic);
  mem.SetPixel(1, 0, kBlue);
  RecordingDC w2(100, 100);
  w2.BitBlt(0, 0, 2, 1, &mem, 0, 0, SRCCOPY);
  EXPECT_EQ(ColorAt(w2.List(), POINT{0, 0}, 0), RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(w2.List(), POINT{1, 0}, 0), kBlue);
}

TEST(MemoryDC, BitmapKeepsItsDrawingAcrossSelections) {
  const Bitmap bmp(10, 10);
  {
    // The DC is gone before the bitmap is drawn, so the fill can only survive in the bitmap. The
    // handle is const, but the picture behind it is shared and still changes.
    MemoryDC a;
    a.SelectObject(bmp);
    a.FillSolidRect(RECT{0, 0, 5, 5}, kBlue);
  }
  RecordingDC win(100, 100);
  win.DrawBitmap(0, 0, bmp);
  EXPECT_EQ(ColorAt(win.List(), POINT{1, 1}, 0), kBlue);
}

TEST(MemoryDC, RepaintingTheWholeBitmapDoesNotGrowIt) {
  MemoryDC mem;
  const Bitmap bmp(30, 30);
  mem.SelectObject(bmp);
  for (int i = 0; i < 100; ++i) {
    mem.FillSolidRect(RECT{0, 0, 30, 30}, RGB(i, 0, 0));
    mem.TextOut(0, 0, "tick");
  }
  // A fill that covers the whole bitmap discards the commands under it, so after 100 rounds only
  // the last fill and its text remain. Without this a bitmap repainted on a timer would grow
  // without end.
  EXPECT_EQ(bmp.Data()->drawn.commands.size(), 2u);
  // A cover under a clip that leaves part of the bitmap keeps what is underneath.
  mem.IntersectClipRect(0, 0, 10, 10);
  mem.FillSolidRect(RECT{0, 0, 30, 30}, kBlue);
  EXPECT_EQ(bmp.Data()->drawn.commands.size(), 3u);
}

TEST(MemoryDC, WindowDrawingCanBeSavedAndPutBack) {
  // Saving what lies under a box and restoring it later, as a chart caption does.
  RecordingDC win(100, 100);
  win.FillSolidRect(RECT{0, 0, 100, 100}, RGB(3, 3, 3));
  win.FillSolidRect(RECT{10, 10, 20, 20}, kBlue);
  MemoryDC save(&win);
  save.SelectObject(Bitmap(30, 30));
  // The copy must take the window's commands as they are now. Drawing added to the window
  // afterwards must not show up in the saved bitmap.
  ASSERT_TRUE(save.BitBlt(0, 0, 30, 30, &win, 0, 0, SRCCOPY));
  win.FillSolidRect(RECT{0, 0, 30, 30}, RGB(250, 250, 250));  // caption drawn over it
  win.BitBlt(0, 0, 30, 30, &save, 0, 0, SRCCOPY);
  EXPECT_EQ(ColorAt(win.List(), POINT{15, 15}, 0), kBlue);
  EXPECT_EQ(ColorAt(win.List(), POINT{25, 25}, 0), RGB(3, 3, 3));
}

TEST(MemoryDC, BlitWithoutASource) {
  RecordingDC win(100, 100);
  win.SelectObject(Brush(kBlue));
  // PATCOPY needs only the selected brush and WHITENESS needs no input at all, so a null source is
  // accepted. SRCCOPY reads the source and is refused.
  EXPECT_TRUE(win.BitBlt(0, 0, 10, 10, nullptr, 0, 0, PATCOPY));
  EXPECT_TRUE(win.BitBlt(20, 0, 10, 10, nullptr, 0, 0, WHITENESS));
  EXPECT_FALSE(win.BitBlt(0, 0, 10, 10, nullptr, 0, 0, SRCCOPY));
  EXPECT_EQ(ColorAt(win.List(), POINT{5, 5}, 0), kBlue);
  EXPECT_EQ(ColorAt(win.List(), POINT{25, 5}, 0), RGB(255, 255, 255));
}

}  // namespace
}  // namespace pf
