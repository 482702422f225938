#pragma once
// The frames waiting in a server's send queue, taken out in order (what would go on the wire
// next), for tests that check what a window or the engine sent.
#include <string>
#include <vector>

#include "net/SendQueue.h"

namespace test_support {

inline std::vector<std::string> DrainQueue(CSendQueue& queue) {
    std::vector<std::string> out;
    pf::CsGuard guard(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}

inline std::vector<std::string> DrainMainQueue() { return DrainQueue(g_MainSendQueue); }
inline std::vector<std::string> DrainOptionQueue() { return DrainQueue(g_OptionSendQueue); }

}  // namespace test_support
