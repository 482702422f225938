#include <gtest/gtest.h>

#include "platform/gdi/DC.h"

namespace pf {
namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);

// A 40 x 30 bitmap with a blue fill, a red box and a caption: the picture a view keeps.
Bitmap Drawn() {
  Bitmap bmp(40, 30);
  MemoryDC mem;
  mem.SelectObject(bmp);
  mem.FillSolidRect(RECT{0, 0, 40, 30}, kBlue);
  mem.FillSolidRect(RECT{30, 20, 40, 30}, kRed);
  mem.TextOut(2, 2, "CAPTION");
  return bmp;
}

// A kept picture is one shared command whatever it holds, and once flattened reads as the
// command-by-command copy of the bitmap did: same colours, same texts in the same places,
// clipped by the target DC, moved by its viewport origin.
TEST(DrawPicture, OneSharedCommandThatFlattensToTheCopy) {
  const Bitmap bmp = Drawn();
  const auto pic = BitmapPicture(bmp);

  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped ? "clipped" : "whole");
    RecordingDC copy(100, 100), one(100, 100);
    for (DC* dc : {static_cast<DC*>(&copy), static_cast<DC*>(&one)}) {
      dc->FillSolidRect(RECT{0, 0, 100, 100}, RGB(9, 9, 9));
      dc->SetViewportOrg(10, 5);
      if (clipped) dc->ExcludeClipRect(RECT{28, 18, 40, 30});
    }
    copy.DrawBitmap(0, 0, bmp);
    ASSERT_TRUE(one.DrawPicture(RECT{0, 0, 40, 30}, pic));

    ASSERT_EQ(one.Commands().size(), 2u);
    const auto& layer = std::get<LayerCmd>(one.Commands()[1]);
    EXPECT_EQ(layer.list.get(), pic.get());
    EXPECT_EQ(layer.dst, (RECT{10, 5, 50, 35}));

    const DisplayList flat = Flatten(one.List());
    for (const POINT pt : {POINT{9, 4}, POINT{10, 5}, POINT{45, 30}, POINT{39, 24}, POINT{49, 34}, POINT{50, 35}})
      EXPECT_EQ(ColorAt(flat, pt, 0), ColorAt(copy.List(), pt, 0)) << pt.x << ',' << pt.y;
    // The picture's own reading of the layer agrees.
    EXPECT_EQ(ColorAt(one.List(), POINT{45, 30}, 0), ColorAt(copy.List(), POINT{45, 30}, 0));
    const auto texts = FindText(flat, "CAPTION");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->box, FindText(copy.List(), "CAPTION").at(0)->box);
    EXPECT_TRUE(texts[0]->clip.SameArea(FindText(copy.List(), "CAPTION").at(0)->clip));
    EXPECT_TRUE(FindText(one.List(), "CAPTION").empty());
  }
}

// Nested plain layers flatten all the way down; a layer of another raster operation stays.
TEST(DrawPicture, FlattenDescendsIntoNestedCopiesOnly) {
  RecordingDC inner(20, 20);
  inner.TextOut(1, 1, "DEEP");
  auto innerPic = std::make_shared<const DisplayList>(inner.List());
  RecordingDC middle(30, 30);
  middle.DrawPicture(RECT{5, 5, 25, 25}, innerPic);
  auto middlePic = std::make_shared<const DisplayList>(middle.List());

  RecordingDC win(100, 100);
  win.DrawPicture(RECT{10, 10, 40, 40}, middlePic);
  MemoryDC xorSrc;
  xorSrc.SelectObject(Bitmap(4, 4));
  xorSrc.TextOut(0, 0, "XOR");
  win.BitBlt(60, 60, 4, 4, &xorSrc, 0, 0, SRCINVERT);

  const DisplayList flat = Flatten(win.List());
  const auto deep = FindText(flat, "DEEP");
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(deep[0]->box.left, 16);
  EXPECT_EQ(deep[0]->box.top, 16);
  EXPECT_TRUE(FindText(flat, "XOR").empty());
  EXPECT_TRUE(std::holds_alternative<LayerCmd>(flat.commands.back()));
}

TEST(DrawPicture, NothingToDraw) {
  RecordingDC win(50, 50);
  EXPECT_FALSE(win.DrawPicture(RECT{0, 0, 10, 10}, nullptr));
  EXPECT_FALSE(win.DrawPicture(RECT{5, 5, 5, 20}, std::make_shared<const DisplayList>()));
  win.IntersectClipRect(RECT{0, 0, 10, 10});
  EXPECT_TRUE(win.DrawPicture(RECT{20, 20, 30, 30}, std::make_shared<const DisplayList>()));
  EXPECT_TRUE(win.Commands().empty());
}

}  // namespace
}  // namespace pf
