#pragma once
// Qt keys to the model's virtual-key codes.
#include <QtGlobal>

namespace kvqt {

struct KeyMapping {
    unsigned vk = 0;      // 0: the key has no virtual-key code (text only)
    bool extended = false;
};

// `key` is QKeyEvent::key(); `keypad` is whether Qt::KeypadModifier was set; `nativeVk` is
// unused by the mapping but kept for symmetry with the platform (0).
KeyMapping MapQtKey(int key, bool keypad);

}  // namespace kvqt
