/*
 * Works out rectangles for child windows inside an area and moves nothing itself. Tiling scores
 * each possible column count through the grid helpers and keeps the best; arranging tries that
 * tiling first and cascades when some window would fall short of its useful size. Returned
 * rectangles exclude the decoration, which is drawn around them, so its room is subtracted from
 * the area or cell. The decoration is shared state behind a mutex, while the layout functions take
 * it as a parameter.
 */
#include "platform/ui/doc/MDIArrange.h"

#include <algorithm>
#include <mutex>

namespace pf {
namespace {

std::mutex g_decorationLock;
// A caption and a thin border until the presenter tells the real ones.
RECT g_decoration{4, 26, 4, 4};

int DecoWidth(const RECT& d) { return d.left + d.right; }
int DecoHeight(const RECT& d) { return d.top + d.bottom; }

// The useful size as much as the area holds with the decoration around it.
SIZE Capped(SIZE useful, const RECT& area, const RECT& d) {
    // The upper bound is raised to 1 because std::clamp needs low <= high, even when the
    // decoration is larger than the area.
    return SIZE{std::clamp(useful.cx, 1, std::max(1, area.Width() - DecoWidth(d))),
                std::clamp(useful.cy, 1, std::max(1, area.Height() - DecoHeight(d)))};
}

}  // namespace

void SetMDIChildDecoration(const RECT& outside) {
    std::lock_guard g(g_decorationLock);
    g_decoration = outside;
}

RECT GetMDIChildDecoration() {
    // The copy is made under the lock, so a caller gets four edges from the same update.
    std::lock_guard g(g_decorationLock);
    return g_decoration;
}

namespace {

struct Grid {
    int cols = 0;
    double kept = 0;   // the least share of its useful size a window keeps (1: every one fits)
    double room = 0;   // the least room to spare, as a multiple of the useful size
};

// The cells of `n` windows in `cols` columns: rows filled left to right, the last row's
// windows sharing its width.
std::vector<RECT> GridCells(const RECT& area, int n, int cols) {
    std::vector<RECT> cells;
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        const int row = i / cols;
        // The last row divides its width among the windows left: 5 windows in 3 columns give a row
        // of 3, then 2 at half the width each.
        const int inRow = row == rows - 1 ? n - row * cols : cols;
        const int col = i - row * cols;
        // Multiplying before dividing makes neighbours share an edge, so rounding leaves no gaps:
        // width 100 in 3 columns splits at 33 and 66.
        cells.push_back(RECT{area.left + area.Width() * col / inRow, area.top + area.Height() * row / rows,
                             area.left + area.Width() * (col + 1) / inRow, area.top + area.Height() * (row + 1) / rows});
    }
    return cells;
}

Grid Score(const RECT& area, const std::vector<SIZE>& useful, const RECT& d, int cols) {
    Grid g{cols, 1e9, 1e9};
    const std::vector<RECT> cells = GridCells(area, static_cast<int>(useful.size()), cols);
    for (size_t i = 0; i < cells.size(); ++i) {
        const double w = std::max(0, cells[i].Width() - DecoWidth(d)), h = std::max(0, cells[i].Height() - DecoHeight(d));
        const double fx = w / std::max(1, useful[i].cx), fy = h / std::max(1, useful[i].cy);
        // Surplus in one direction can't offset a shortage in the other: 300x100 of room for a
        // useful 200x200 keeps 1.0 * 0.5 = 0.5.
        g.kept = std::min(g.kept, std::min(1.0, fx) * std::min(1.0, fy));
        g.room = std::min(g.room, std::min(fx, fy));
    }
    return g;
}

}  // namespace

std::vector<RECT> TileWindows(const RECT& area, const std::vector<SIZE>& useful, const RECT& d, bool rows) {
    const int n = static_cast<int>(useful.size());
    std::vector<RECT> out;
    if (n == 0 || area.IsEmpty()) return out;
    constexpr double kSame = 1e-9;
    Grid best;
    for (int cols = 1; cols <= n; ++cols) {
        const Grid g = Score(area, useful, d, cols);
        // Kept share decides first, then spare room. On a full tie `rows` holds the earlier,
        // smaller column count; otherwise the later, larger one wins.
        const bool better = best.cols == 0 || g.kept > best.kept + kSame ||
                            (g.kept > best.kept - kSame && (g.room > best.room + kSame ||
                                                            (g.room > best.room - kSame && !rows)));
        if (better) best = g;
    }
    for (const RECT& c : GridCells(area, n, best.cols))
        out.push_back(RECT{c.left + d.left, c.top + d.top, std::max(c.left + d.left + 1, c.right - d.right),
                           std::max(c.top + d.top + 1, c.bottom - d.bottom)});
    return out;
}

std::vector<RECT> ArrangeWindows(const RECT& area, const std::vector<SIZE>& useful, const RECT& d, int step) {
    const int n = static_cast<int>(useful.size());
    std::vector<RECT> out;
    if (n == 0 || area.IsEmpty()) return out;
    out = TileWindows(area, useful, d);
    bool fits = true;
    for (int i = 0; i < n; ++i) {
        const RECT& r = out[static_cast<size_t>(i)];
        fits = fits && r.Width() >= useful[static_cast<size_t>(i)].cx && r.Height() >= useful[static_cast<size_t>(i)].cy;
    }
    if (fits) return out;
    out.clear();
    int off = 0;
    for (int i = 0; i < n; ++i) {
        const SIZE s = Capped(useful[static_cast<size_t>(i)], area, d);
        // Back to the top left once the next window would cross the right or bottom edge. In a
        // 400x300 area with decoration {4, 26, 4, 4}, step 24 and windows of 300x200, offsets run
        // 0, 24, 48, then 0, as 72 + 30 + 200 exceeds 300.
        if (off > 0 && (area.left + off + DecoWidth(d) + s.cx > area.right || area.top + off + DecoHeight(d) + s.cy > area.bottom))
            off = 0;
        out.push_back(MakeRect(area.left + off + d.left, area.top + off + d.top, s.cx, s.cy));
        off += std::max(1, step);
    }
    return out;
}

RECT FitWindow(const RECT& area, RECT rect, SIZE useful, const RECT& d) {
    const SIZE least = Capped(useful, area, d);
    // Same cap as in Capped, so `least` never exceeds `most` and the clamps below stay valid.
    const SIZE most{std::max(1, area.Width() - DecoWidth(d)), std::max(1, area.Height() - DecoHeight(d))};
    const int w = std::clamp(rect.Width(), least.cx, most.cx);
    const int h = std::clamp(rect.Height(), least.cy, most.cy);
    // The top left edge wins when the area is smaller than the decoration.
    const int x = std::max(area.left + d.left, std::min(rect.left, area.right - d.right - w));
    const int y = std::max(area.top + d.top, std::min(rect.top, area.bottom - d.bottom - h));
    return MakeRect(x, y, w, h);
}

}  // namespace pf
