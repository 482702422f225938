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

// For two and three windows of a kind, every close order. `open` opens one (null when none
// opened), `close` closes one, `part` is the control of a window the drop is released over and
// `shown` the symbol the window then holds; the drags come from `source`, which stays open.
template <class W>
void CheckDropsInEveryCloseOrder(const std::function<W*()>& open, const std::function<void(W*)>& close,
                                 const std::function<pf::Wnd*(W*)>& part, const std::function<std::string(W*)>& shown,
                                 CFormViewUpdateWnd* source, const char* linkName) {
    int serial = 0;
    auto takes = [&](W* w) {
        const std::string symbol = "USD" + std::to_string(++serial);
        return DropOn(w, part(w), source, symbol, linkName) && shown(w) == symbol;
    };
    for (int n : {2, 3}) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        do {
            std::vector<W*> windows;
            for (int i = 0; i < n; ++i) {
                W* made = open();
                ASSERT_NE(made, nullptr);
                windows.push_back(made);
                for (W* each : windows)
                    EXPECT_TRUE(takes(each)) << "window " << each->GetWindowName() << " of " << windows.size() << " open";
            }
            std::string closed;
            for (int k : order) {
                W* going = windows[static_cast<size_t>(k)];
                closed += going->GetWindowName() + " ";
                close(going);
                windows[static_cast<size_t>(k)] = nullptr;
                for (W* each : windows)
                    if (each != nullptr) EXPECT_TRUE(takes(each)) << "window " << each->GetWindowName() << " after closing " << closed;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

}  // namespace test_support
