// The one key capture of the hotkey windows, the hotkey edit and the key-stroke log: what a
// sequence of key messages reads as, with the keyboard state the platform keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "shell/controls/KeyCapture.h"
#include "shell/controls/KeyNames.h"

namespace {

using namespace std::string_literals;

struct Key {
    pf::UINT message;
    pf::UINT vk;
    bool repeat = false;
};

// Feeds the messages as the keyboard sends them: the key state changes first.
std::string Feed(CKeyCapture& k, const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        const bool down = key.message == pf::WM_KEYDOWN || key.message == pf::WM_SYSKEYDOWN;
        if (key.message != pf::WM_CHAR) pf::SetKeyDown(key.vk, down);
        k.Follow(key.message, key.vk, key.repeat ? pf::LPARAM{1} << 30 : 0);
    }
    return k.Text();
}

TEST(KeyCaptureTest, SequencesReadAsTheCombinationReallyPressed) {
    InitKeyNameTable();
    const pf::UINT D = pf::WM_KEYDOWN, U = pf::WM_KEYUP, SD = pf::WM_SYSKEYDOWN;
    const std::string a = GetVirtualKeyName('A'), two = GetVirtualKeyName('2');
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string text;
        bool completed;
    } cases[] = {
        {"ctrl+shift+F5", {{D, pf::VK_CONTROL}, {D, pf::VK_SHIFT}, {D, pf::VK_F5}}, "Ctrl+Shift+F5", true},
        {"ctrl held across two keys", {{D, pf::VK_CONTROL}, {D, pf::VK_F5}, {U, pf::VK_F5}, {D, pf::VK_F5}},
         "Ctrl+F5", true},
        {"ctrl released before the second key",
         {{D, pf::VK_CONTROL}, {D, '1'}, {U, '1'}, {U, pf::VK_CONTROL}, {D, '2'}}, two, true},
        {"shift added while ctrl is held", {{D, pf::VK_CONTROL}, {D, '1'}, {D, pf::VK_SHIFT}, {D, '2'}},
         "Ctrl+Shift+" + two, true},
        {"released keys keep it",
         {{D, pf::VK_CONTROL}, {D, pf::VK_SHIFT}, {D, 'A'}, {U, 'A'}, {U, pf::VK_SHIFT}, {U, pf::VK_CONTROL}},
         "Ctrl+Shift+" + a, true},
        {"auto-repeat keeps it", {{D, pf::VK_CONTROL}, {D, 'A'}, {U, pf::VK_CONTROL}, {D, 'A', true}},
         "Ctrl+" + a, true},
        {"system keys", {{SD, pf::VK_MENU}, {SD, 'A'}}, "Alt+" + a, true},
        {"a modifier alone", {{D, pf::VK_CONTROL}}, "Ctrl", false},
        // A character is text: 'u' (0x75) is never the key F6.
        {"characters are not keys", {{pf::WM_CHAR, 'u'}, {pf::WM_CHAR, 'v'}}, "", false},
        {"the letter U", {{D, 'U'}, {pf::WM_CHAR, 'u'}, {U, 'U'}}, "U", true},
    };
    for (const Case& c : cases) {
        pf::ResetKeyboardState();
        CKeyCapture k;
        EXPECT_EQ(Feed(k, c.keys), c.text) << c.name;
        EXPECT_EQ(k.Completed(), c.completed) << c.name;
    }
    pf::ResetKeyboardState();
    CKeyCapture k;
    EXPECT_FALSE(k.Follow(pf::WM_CHAR, 'u', 0));
    EXPECT_FALSE(k.Follow(pf::WM_LBUTTONDOWN, 0, 0));
}

}  // namespace
