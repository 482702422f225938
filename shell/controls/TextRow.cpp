#include "shell/controls/TextRow.h"

#include <algorithm>
#include <string>

#include "platform/gdi/TextMetrics.h"

int TextWidthOf(const pf::Wnd& wnd) {
    std::string text = wnd.GetWindowText();
    for (std::size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1)) text.erase(at, 1);
    // Two pixels for the screen font's glyphs, a little wider than the measure's.
    return text.empty() ? 0 : pf::TextExtent(wnd.GetFont(), text).cx + 2;
}

int PlaceTextRow(std::span<const TextRowItem> items, int x, int top, int height) {
    int owed = 0;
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
        if (placed) item.wnd->MoveWindow(x + item.inset, top, std::max(0, width - item.inset), height, true);
        x += width;
    }
    return x;
}
