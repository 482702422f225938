/*
 * Pins down text measuring and layout, which use fixed character widths instead of real font data:
 * a narrow character is half the font height, rounded up, and a wide one is twice that. The tests
 * go from single extents through a table of DrawText cases, each drawn and then measured with
 * DT_CALCRECT, to clipping, a full off-screen paint and random bytes fed directly to LayoutText.
 * The expected positions all follow from those widths, so changing the metrics means recomputing
 * the tables.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"

namespace pf {
namespace {

// A width of 0 leaves the narrow width to be derived from the height. The sign of the height makes
// no difference to these extents: -12 measures 12 pixels high and 13 measures 13.
Font FontOfHeight(int h, int w = 0) {
  LogFont lf;
  lf.height = h;
  lf.width = w;
  return Font(lf);
}

TEST(TextMetrics, ExtentsOnTheFixedMetrics) {
  const Font sys = StockFont(SYSTEM_FONT);  // height 16: 8 px narrow, 16 px wide
  EXPECT_EQ(TextExtent(sys, "abc"), (SIZE{24, 16}));
  EXPECT_EQ(TextExtent(sys, "日本"), (SIZE{32, 16}));
  EXPECT_EQ(TextExtent(sys, "A株式B"), (SIZE{8 + 16 + 16 + 8, 16}));
  EXPECT_EQ(TextExtent(sys, "ｱｲ"), (SIZE{16, 16}));        // half-width katakana are narrow
  EXPECT_EQ(TextExtent(sys, "（１）"), (SIZE{48, 16}));     // full-width forms are wide
  EXPECT_EQ(TextExtent(sys, "한"), (SIZE{16, 16}));
  EXPECT_EQ(TextExtent(sys, ""), (SIZE{0, 16}));
  // The literal is split because a hex escape takes every hex digit that follows, and "a" is one.
  EXPECT_EQ(TextExtent(sys, "\xFF" "a"), (SIZE{16, 16}));  // a malformed byte is one narrow char
  EXPECT_EQ(TextExtent(sys, "\xE6\x97"), (SIZE{16, 16}));  // truncated sequence: two bytes
  EXPECT_EQ(TextExtent(FontOfHeight(-12), "ab日"), (SIZE{24, 12}));
  EXPECT_EQ(TextExtent(FontOfHeight(13), "ab"), (SIZE{14, 13}));  // ceil(13 / 2) = 7
  // An explicit width replaces the derived one, and wide characters are still double: 5 + 5 + 10 =
  // 20.
  EXPECT_EQ(TextExtent(FontOfHeight(-12, 5), "ab日"), (SIZE{20, 12}));
  // Height 0 falls back to the 16 pixel default.
  EXPECT_EQ(TextExtent(FontOfHeight(0), "a"), (SIZE{8, 16}));
}

TEST(TextMetrics, TextMetricRecord) {
  const TEXTMETRIC tm = TextMetricsOf(StockFont(SYSTEM_FONT));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent, 13);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
  EXPECT_EQ(tm.tmMaxCharWidth, 16);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
}

// One expected line of output: its text after prefix and ellipsis handling, and its top-left
// corner.
struct Line {
  std::string text;
  int x, y;
};

struct LayoutCase {
  const char* name;
  std::string text;
  // The rectangle given to DrawText. With 6 pixel characters, "abc" is 18 wide, so centring in 60
  // x 40 puts it at (60 - 18) / 2 = 21 and (40 - 12) / 2 = 14.
  RECT rc;
  unsigned format;
  // Breaks and ellipses follow from the width of 60. "one two" is 42 wide and a third word would
  // make it 78, so it wraps. An ellipsis takes 18 and leaves 42, enough for seven narrow
  // characters or three wide ones.
  std::vector<Line> lines;
  // It keeps the input's top-left corner; the width is that of the longest line, even past the
  // rectangle, and the height is 12 per line.
  RECT calc;  // DT_CALCRECT's answer
};

// CTest names each case by what this prints: the case's name, not its bytes and addresses.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Height -12: 6 px narrow, 12 px wide, 12 px lines.
const LayoutCase kLayoutCases[] = {
    {"left", "abc", {0, 0, 60, 40}, DT_LEFT | DT_SINGLELINE, {{"abc", 0, 0}}, {0, 0, 18, 12}},
    {"centred", "abc", {0, 0, 60, 40}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, {{"abc", 21, 14}}, {0, 0, 18, 12}},
    {"bottom right", "abc", {10, 10, 70, 50}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {{"abc", 52, 38}}, {10, 10, 28, 22}},
    {"vertical only on one line", "abc", {0, 0, 60, 40}, DT_BOTTOM | DT_VCENTER, {{"abc", 0, 0}}, {0, 0, 18, 12}},
    {"line breaks", "a\nbb\r\nccc\rd", {0, 0, 60, 40}, DT_LEFT, {{"a", 0, 0}, {"bb", 0, 12}, {"ccc", 0, 24}, {"d", 0, 36}}, {0, 0, 18, 48}},
    {"word break", "one two three", {0, 0, 60, 40}, DT_WORDBREAK, {{"one two", 0, 0}, {"three", 0, 12}}, {0, 0, 42, 24}},
    {"word break centred", "one two three", {0, 0, 60, 40}, DT_WORDBREAK | DT_CENTER, {{"one two", 9, 0}, {"three", 15, 12}}, {0, 0, 42, 24}},
    {"long word overflows", "abcdefghijkl x", {0, 0, 60, 40}, DT_WORDBREAK, {{"abcdefghijkl", 0, 0}, {"x", 0, 12}}, {0, 0, 72, 24}},
    {"japanese breaks anywhere", "日本語テキスト", {0, 0, 60, 40}, DT_WORDBREAK, {{"日本語テキ", 0, 0}, {"スト", 0, 12}}, {0, 0, 60, 24}},
    {"mixed", "株価 1234 円", {0, 0, 60, 40}, DT_WORDBREAK, {{"株価 1234", 0, 0}, {"円", 0, 12}}, {0, 0, 54, 24}},
    {"ellipsis", "abcdefghijkl", {0, 0, 60, 40}, DT_SINGLELINE | DT_END_ELLIPSIS, {{"abcdefg...", 0, 0}}, {0, 0, 60, 12}},
    {"ellipsis not needed", "abcdefghij", {0, 0, 60, 40}, DT_SINGLELINE | DT_END_ELLIPSIS, {{"abcdefghij", 0, 0}}, {0, 0, 60, 12}},
    {"ellipsis japanese", "日本語テキスト", {0, 0, 60, 40}, DT_SINGLELINE | DT_END_ELLIPSIS, {{"日本語...", 0, 0}}, {0, 0, 54, 12}},
    {"prefix", "&File && Edit", {0, 0, 200, 40}, DT_SINGLELINE, {{"File & Edit", 0, 0}}, {0, 0, 66, 12}},
    {"no prefix", "&File", {0, 0, 200, 40}, DT_SINGLELINE | DT_NOPREFIX, {{"&File", 0, 0}}, {0, 0, 30, 12}},
    {"empty rect grows", "abc", {5, 5, 5, 5}, DT_SINGLELINE | DT_NOCLIP, {{"abc", 5, 5}}, {5, 5, 23, 17}},
};

class DrawTextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DrawTextLayout, LinesAndCalcRect) {
  const LayoutCase& c = GetParam();
  RecordingDC dc(400, 300);
  dc.SelectObject(FontOfHeight(-12));
  RECT rc = c.rc;
  dc.DrawText(c.text, &rc, c.format);
  const auto texts = FindText(dc.List());
  // The count is asserted first because the loop indexes both lists together.
  ASSERT_EQ(texts.size(), c.lines.size()) << Describe(dc.List());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->text, c.lines[i].text) << i;
    EXPECT_EQ(texts[i]->box.TopLeft(), (POINT{c.lines[i].x, c.lines[i].y})) << i;
    EXPECT_EQ(texts[i]->box.Height(), 12);
  }
  EXPECT_EQ(rc, c.rc) << "drawing leaves the rectangle alone";

  // A second DC is used so that an empty command list proves the measuring call recorded nothing.
  RecordingDC calc(400, 300);
  calc.SelectObject(FontOfHeight(-12));
  RECT r2 = c.rc;
  const int h = calc.DrawText(c.text, &r2, c.format | DT_CALCRECT);
  EXPECT_EQ(r2, c.calc);
  EXPECT_EQ(h, c.calc.Height());
  EXPECT_TRUE(calc.Commands().empty()) << "DT_CALCRECT draws nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTextLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "word
                           // break" becomes "word_break". Case names must still differ after this
                           // replacement, or the suite cannot be registered.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(DrawText, ClipsToItsRectangleUnlessNoClip) {
  RecordingDC dc(200, 100);
  RECT rc{10, 10, 30, 30};
  dc.DrawText("a long text", &rc, DT_SINGLELINE);
  RECT rc2{10, 50, 30, 70};
  dc.DrawText("a long text", &rc2, DT_SINGLELINE | DT_NOCLIP);
  // FindText matches part of a text, so "long" finds both strings, in drawing order.
  const auto t = FindText(dc.List(), "long");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->clip.Box(), (RECT{10, 10, 30, 30}));
  EXPECT_EQ(t[1]->clip.Box(), (RECT{0, 0, 200, 100}));
  EXPECT_EQ(t[0]->box.Width(), 88);  // the text keeps its own extent; only the clip cuts it
  RECT rc3{0, 80, 100, 100};
  dc.DrawText("r", &rc3, DT_SINGLELINE | DT_RIGHT);
  EXPECT_EQ(FindText(dc.List(), "r").back()->anchor, TA_RIGHT);
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

TEST(DrawText, ReadmeExample) {
  RecordingDC win(300, 100);
  MemoryDC mem(&win);
  mem.SelectObject(Bitmap(300, 100));
  mem.FillSolidRect(RECT{0, 0, 300, 100}, GetSysColor(COLOR_WINDOW));
  mem.SelectObject(StockFont(DEFAULT_GUI_FONT));
  mem.SetBkMode(TRANSPARENT);
  RECT rc{10, 10, 290, 90};
  // The text is 24 + 6 + 30 + 6 + 12 = 78 wide. Centred in the 280 x 80 rectangle it starts at 10
  // + 101 = 111 and 10 + 34 = 44.
  mem.DrawText("株価 1,234 円", &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  win.BitBlt(0, 0, 300, 100, &mem, 0, 0, SRCCOPY);
  const auto texts = FindText(win.List(), "株価");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->box, (RECT{111, 44, 189, 56}));
}

// Arbitrary bytes (text from servers and files) never break the layout: every line measures
// what it holds and stays inside the text it came from.
TEST(DrawText, ArbitraryBytesKeepTheLayoutConsistent) {
  // The fixed seed makes a failure repeatable. The arithmetic is unsigned, so it wraps instead of
  // overflowing.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // Random picks from these bytes give line breaks, prefixes and broken multi-byte sequences side
  // by side.
  const char pool[] = {'a', ' ', '\n', '\r', '&', '\xE6', '\x97', '\xA5', '\xFF', '\xC3', '.', 'W'};
  const unsigned formats[] = {DT_SINGLELINE, DT_WORDBREAK, DT_WORDBREAK | DT_END_ELLIPSIS,
                              DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER, DT_NOPREFIX | DT_RIGHT};
  const Font f = StockFont(DEFAULT_GUI_FONT);
  for (int iter = 0; iter < 3000; ++iter) {
    // Lengths run from 0 to 39, so empty text is covered too and must still produce one line.
    std::string s(next() % 40, ' ');
    for (char& ch : s) ch = pool[next() % sizeof pool];
    // The 5 is the number of entries in formats and has to change with that array.
    const unsigned fmt = formats[next() % 5];
    const RECT rc{0, 0, static_cast<int>(next() % 80), 50};
    const TextLayout lay = LayoutText(f, s, rc, fmt);
    ASSERT_FALSE(lay.lines.empty());
    if (fmt & DT_SINGLELINE) {
      ASSERT_EQ(lay.lines.size(), 1u);
    }
    for (const TextLine& l : lay.lines) {
      ASSERT_EQ(l.width, TextExtent(f, l.text).cx);
      // Three dots are 18 wide. In a narrower rectangle the ellipsis itself does not fit, so no
      // bound on the line width is asked for.
      if ((fmt & DT_END_ELLIPSIS) && rc.Width() >= 18) {
        ASSERT_LE(l.width, rc.Width()) << s;
      }
    }
    ASSERT_EQ(lay.height, 12 * static_cast<int>(lay.lines.size()));
  }
}

}  // namespace
}  // namespace pf
