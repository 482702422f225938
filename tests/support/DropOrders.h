#pragma once
// Opens windows of one kind and closes them in every order: after each opening and each
// closing, every window still open must take a symbol dropped on it (drop targets are per
// window, so no window's opening or closing may take another's away).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ui/doc/DragDrop.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace test_support {

// Drops `symbol` from `source` on `part` (the window or one of its controls), as the drag's
// release over it does: the nearest registered target must be `window`'s and take it.
inline bool DropOn(CFormViewUpdateWnd* window, pf::Wnd* part, CFormViewUpdateWnd* source, const std::string& symbol,
                   const char* linkName) {
    pf::Wnd* owner = nullptr;
    pf::DropTarget* target = pf::FindDropTarget(part, &owner);
    if (target == nullptr || owner != window) return false;
    return target->OnDrop(owner, MakeSymbolDragData(source, symbol.c_str(), linkName, 0), pf::DROPEFFECT_COPY,
                          pf::POINT{5, 5});
}

struct DropOrderWindows {
    // Opens a window of the kind (null when none opened).
    std::function<CFormViewUpdateWnd*()> open;
    std::function<void(CFormViewUpdateWnd*)> close;
    // Drops `symbol` on the window; true when the window took it and shows it.
    std::function<bool(CFormViewUpdateWnd*, const std::string& symbol)> takes;
};

// For two and three windows, every close order.
inline void CheckDropsInEveryCloseOrder(const DropOrderWindows& w) {
    int serial = 0;
    auto next = [&serial] { return "USD" + std::to_string(++serial); };
    for (int n : {2, 3}) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        do {
            std::vector<CFormViewUpdateWnd*> open;
            for (int i = 0; i < n; ++i) {
                CFormViewUpdateWnd* made = w.open();
                ASSERT_NE(made, nullptr);
                open.push_back(made);
                for (CFormViewUpdateWnd* each : open)
                    EXPECT_TRUE(w.takes(each, next())) << "window " << each->GetWindowName() << " of " << open.size() << " open";
            }
            std::string closed;
            for (int k : order) {
                CFormViewUpdateWnd* going = open[static_cast<size_t>(k)];
                closed += going->GetWindowName() + " ";
                w.close(going);
                open[static_cast<size_t>(k)] = nullptr;
                for (CFormViewUpdateWnd* each : open)
                    if (each != nullptr)
                        EXPECT_TRUE(w.takes(each, next())) << "window " << each->GetWindowName() << " after closing " << closed;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

}  // namespace test_support
