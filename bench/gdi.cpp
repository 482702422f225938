// Recording a paint of a grid window and copying an off-screen bitmap into a window.
// link: platform_gdi
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/gdi/DC.h"

namespace {

// Measures drawing through the platform's device contexts. The grid painter fills cells of 80 by
// 14, six to a row, so 50 rows exactly cover the 480 by 700 surfaces used here. One benchmark
// records that paint on a fresh context each pass, another paints it once into a bitmap and times
// only the copy, and the last times text layout alone.
void PaintGrid(pf::DC& dc, int rows) {
  dc.SelectObject(pf::StockFont(pf::DEFAULT_GUI_FONT));
  dc.SetBkMode(pf::TRANSPARENT);
  char buf[32];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 6; ++c) {
      const pf::RECT cell{c * 80, r * 14, c * 80 + 80, r * 14 + 14};
      dc.FillSolidRect(cell, (r & 1) ? pf::RGB(240, 240, 240) : pf::RGB(255, 255, 255));
      std::snprintf(buf, sizeof buf, "%d.%02d 株", 100 + r, c);
      pf::RECT rc = cell;
      dc.DrawText(buf, &rc, pf::DT_RIGHT | pf::DT_VCENTER | pf::DT_SINGLELINE | pf::DT_END_ELLIPSIS);
    }
  }
}

void BM_RecordGridPaint(benchmark::State& state) {
  for (auto _ : state) {
    pf::RecordingDC dc(480, 700);
    PaintGrid(dc, 50);
    benchmark::DoNotOptimize(dc.Commands().data());
  }
  // 50 rows of 6 cells make 300 items a pass.
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_RecordGridPaint);

void BM_MemoryDCBlit(benchmark::State& state) {
  pf::MemoryDC mem;
  mem.SelectObject(pf::Bitmap(480, 700));
  PaintGrid(mem, 50);
  for (auto _ : state) {
    pf::RecordingDC win(480, 700);
    // The clip leaves only the upper half of the 700-high copy inside the drawable area.
    win.IntersectClipRect(0, 0, 480, 350);
    win.BitBlt(0, 0, 480, 700, &mem, 0, 0, pf::SRCCOPY);
    benchmark::DoNotOptimize(win.Commands().data());
  }
}
BENCHMARK(BM_MemoryDCBlit);

void BM_LayoutWrappedText(benchmark::State& state) {
  const pf::Font f = pf::StockFont(pf::DEFAULT_GUI_FONT);
  const std::string text = "注文が約定しました: USMSFT 100 株 @ 123.45 (order 12345678, route ARCA)";
  for (auto _ : state) {
    auto lay = pf::LayoutText(f, text, pf::RECT{0, 0, 150, 200}, pf::DT_WORDBREAK);
    benchmark::DoNotOptimize(lay.lines.data());
  }
}
BENCHMARK(BM_LayoutWrappedText);

}  // namespace
