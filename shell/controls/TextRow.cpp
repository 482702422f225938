#include "shell/controls/TextRow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/TextMetrics.h"

int TextWidthOf(const pf::Wnd& wnd) {
    std::string text = wnd.GetWindowText();
    for (std::size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1)) text.erase(at, 1);
    // Two pixels for the screen font's glyphs, a little wider than the measure's.
    return text.empty() ? 0 : pf::TextExtent(wnd.GetFont(), text).cx + 2;
}

int PlaceTextRow(std::span<const TextRowItem> items, int x, int top, int height, int right) {
    std::vector<int> widths;
    widths.reserve(items.size());
    int owed = 0, end = x, values = 0;
    for (const TextRowItem& item : items) {
        int width = item.share - owed;
        owed = width < 0 ? -width : 0;   // a debt larger than this share goes on to the next
        width = std::max(0, width);
        const bool placed = item.wnd != nullptr && item.wnd->GetSafeHwnd() != pf::HWND{};
        if (placed && item.fitText) {
            const int need = TextWidthOf(*item.wnd) + item.inset;
            if (need > width) {
                owed += need - width;
                width = need;
            }
        }
        if (placed && !item.fitText) values += width;
        widths.push_back(width);
        end += width;
    }
    // A row that would pass the window's edge takes the excess from its values, each in
    // proportion to its width, so that nothing stands past the edge.
    if (end > right && values > 0) {
        int excess = std::min(end - right, values);
        for (std::size_t i = 0; i < items.size() && excess > 0; ++i) {
            const bool placed = items[i].wnd != nullptr && items[i].wnd->GetSafeHwnd() != pf::HWND{};
            if (!placed || items[i].fitText) continue;
            if (values <= 0) break;
            const int cut = std::min(widths[i], (excess * widths[i] + values - 1) / values);
            widths[i] -= cut;
            excess -= cut;
            values -= widths[i] + cut;
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TextRowItem& item = items[i];
        if (item.wnd != nullptr && item.wnd->GetSafeHwnd() != pf::HWND{})
            item.wnd->MoveWindow(x + item.inset, top, std::max(0, widths[i] - item.inset), height, true);
        x += widths[i];
    }
    return x;
}
