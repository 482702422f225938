#pragma once
// The frames waiting in the main server's send queue, taken out in order (what would go on the
// wire next), for tests that check what a window or the engine sent.
#include <string>
#include <vector>

#include "net/SendQueue.h"

namespace test_support {

inline std::vector<std::string> DrainMainQueue() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_MainSendQueue.Pop();
    }
    return out;
}

}  // namespace test_support
