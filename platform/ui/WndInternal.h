#pragma once
// Shared by the Wnd sources only: the per-thread window state and a few constants.
#include <deque>
#include <vector>

#include "platform/ui/Wnd.h"

namespace pf {

// Per user-interface thread: focus, activation, capture, the top-level windows and the
// message being handled. Handles, not pointers, so a dead window is simply not found.
struct WndInternals {
    struct Thread {
        HWND focus;
        HWND active;
        HWND capture;
        std::vector<Wnd*> topLevels;      // topmost first
        WndObserver* observer = nullptr;
        std::deque<MSG> current;          // messages being handled, innermost last (stable addresses)
        bool activateWithoutFocus = false;
    };
    static Thread& T() {
        thread_local Thread t;
        return t;
    }
    static std::vector<Wnd*>& Siblings(Wnd* w) {
        return w->parent_ != nullptr ? w->parent_->children_ : T().topLevels;
    }
};

using TI = WndInternals;

// Posted to a window when another thread changed its state (text, enabled, visible, invalid).
UINT WndStateChangedMessage();
inline constexpr unsigned kChangeInvalidated = 0x80000000u;   // internal bit of pendingChanges_

}  // namespace pf
