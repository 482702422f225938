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
    return SIZE{std::clamp(useful.cx, 1, std::max(1, area.Width() - DecoWidth(d))),
                std::clamp(useful.cy, 1, std::max(1, area.Height() - DecoHeight(d)))};
}

}  // namespace

void SetMDIChildDecoration(const RECT& outside) {
    std::lock_guard g(g_decorationLock);
    g_decoration = outside;
}

RECT GetMDIChildDecoration() {
    std::lock_guard g(g_decorationLock);
    return g_decoration;
}

std::vector<RECT> ArrangeWindows(const RECT& area, const std::vector<SIZE>& useful, const RECT& d, int step) {
    const int n = static_cast<int>(useful.size());
    std::vector<RECT> out;
    if (n == 0 || area.IsEmpty()) return out;
    // The grid whose tightest window has the most room to spare, of those where every one fits.
    int bestCols = 0;
    double bestRoom = 0;
    for (int cols = 1; cols <= n; ++cols) {
        const int rows = (n + cols - 1) / cols;
        const int innerW = area.Width() / cols - DecoWidth(d);
        const int innerH = area.Height() / rows - DecoHeight(d);
        double room = 1e9;
        for (const SIZE& s : useful)
            room = std::min({room, static_cast<double>(innerW) / std::max(1, s.cx), static_cast<double>(innerH) / std::max(1, s.cy)});
        if (room >= 1.0 && room > bestRoom) {
            bestRoom = room;
            bestCols = cols;
        }
    }
    if (bestCols > 0) {
        const int rows = (n + bestCols - 1) / bestCols;
        for (int i = 0; i < n; ++i) {
            const int col = i % bestCols, row = i / bestCols;
            const int x0 = area.left + area.Width() * col / bestCols, x1 = area.left + area.Width() * (col + 1) / bestCols;
            const int y0 = area.top + area.Height() * row / rows, y1 = area.top + area.Height() * (row + 1) / rows;
            out.push_back(RECT{x0 + d.left, y0 + d.top, x1 - d.right, y1 - d.bottom});
        }
        return out;
    }
    int off = 0;
    for (int i = 0; i < n; ++i) {
        const SIZE s = Capped(useful[static_cast<size_t>(i)], area, d);
        if (off > 0 && (area.left + off + DecoWidth(d) + s.cx > area.right || area.top + off + DecoHeight(d) + s.cy > area.bottom))
            off = 0;
        out.push_back(MakeRect(area.left + off + d.left, area.top + off + d.top, s.cx, s.cy));
        off += std::max(1, step);
    }
    return out;
}

RECT FitWindow(const RECT& area, RECT rect, SIZE useful, const RECT& d) {
    const SIZE least = Capped(useful, area, d);
    const SIZE most{std::max(1, area.Width() - DecoWidth(d)), std::max(1, area.Height() - DecoHeight(d))};
    const int w = std::clamp(rect.Width(), least.cx, most.cx);
    const int h = std::clamp(rect.Height(), least.cy, most.cy);
    // The top left edge wins when the area is smaller than the decoration.
    const int x = std::max(area.left + d.left, std::min(rect.left, area.right - d.right - w));
    const int y = std::max(area.top + d.top, std::min(rect.top, area.bottom - d.bottom - h));
    return MakeRect(x, y, w, h);
}

}  // namespace pf
