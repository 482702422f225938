// Key names and the key texts of combinations.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Keys.h"
#include "shell/controls/KeyNames.h"

namespace {

// Checks the names of virtual keys, the texts built from modifiers and a key, and which keys a
// hotkey may use alone. Each test first fills the table it reads, with InitKeyNameTable for names
// or InitHotkeyKeyTable for keys allowed alone. Combination texts take the key's name from the
// first table and put the modifiers before it.
TEST(KeyNames, NamesFromTheTable) {
    InitKeyNameTable();
    const struct {
        uint16_t vk;
        const char* name;
    } cases[] = {
        {pf::VK_F5, "F5"},         {'A', "A"},           {'7', "7"},           {pf::VK_NUMPAD4, "NUMPAD4"},
        {pf::VK_RETURN, "RETURN"}, {pf::VK_ESCAPE, "ESCAPE"}, {pf::VK_SPACE, "SPACE"}, {pf::VK_PRIOR, "PRIOR"},
        {pf::VK_SHIFT, "SHIFT"},   {pf::VK_F24, "F24"},  {254, "VK_OEM_CLEAR"},    {pf::VK_OEM_1, ";"},
        {pf::VK_OEM_7, "'"},       {pf::VK_OEM_5, "\\"}, {pf::VK_OEM_PERIOD, "."}, {pf::VK_DIVIDE, "DIVIDE"},
    };
    for (const auto& c : cases) EXPECT_STREQ(GetVirtualKeyName(c.vk), c.name) << c.vk;
    // A key without a name gives null, not an empty string, and 0x1234 shows that a code above the
    // one-byte key range is answered the same way.
    for (uint16_t none : {uint16_t(0), uint16_t(5), uint16_t(0xA0), uint16_t(0x1234)})
        EXPECT_EQ(GetVirtualKeyName(none), nullptr) << none;
}

TEST(KeyNames, KeyTextsOfCombinations) {
    InitKeyNameTable();
    const struct {
        bool ctrl, alt, shift;
        uint16_t vk;
        const char* text;
    } cases[] = {
        {true, false, true, pf::VK_F5, "Ctrl+Shift+F5"},
        {true, true, true, pf::VK_F5, "Ctrl+Alt+Shift+F5"},
        {false, true, false, 'Q', "Alt+Q"},
        {false, false, false, pf::VK_NUMPAD0, "NUMPAD0"},
        {true, false, false, 0, "Ctrl"},            // no key yet
        {false, false, true, 0xA0, "Shift"},        // a key without a name adds nothing
        {false, false, false, 0, ""},
    };
    // Modifiers come out as Ctrl, Alt, Shift, and the plus is written only between parts: with no
    // named key the text is "Ctrl", not "Ctrl+".
    for (const auto& c : cases) EXPECT_EQ(BuildKeyText(c.ctrl, c.alt, c.shift, c.vk), c.text) << c.text;
    EXPECT_EQ(BuildKeyTextFromFlags(kKeyFlagVirtual | kKeyFlagShift | kKeyFlagCtrl, pf::VK_F5), "Ctrl+Shift+F5");
}

TEST(KeyNames, CurrentKeyTextReadsTheModifiersHeldNow) {
    InitKeyNameTable();
    pf::SetKeyDown(pf::VK_CONTROL, true);
    pf::SetKeyDown(pf::VK_SHIFT, true);
    EXPECT_EQ(CurrentKeyText(pf::VK_F6), "Ctrl+Shift+F6");
    // The key state outlives the test, so this reset also keeps the held modifiers out of later
    // ones.
    pf::ResetKeyboardState();
    EXPECT_EQ(CurrentKeyText(pf::VK_F6), "F6");
}

TEST(KeyNames, KeysAllowedAlone) {
    InitHotkeyKeyTable();
    for (uint16_t vk : {uint16_t(pf::VK_F1), uint16_t(pf::VK_F12), uint16_t(pf::VK_ESCAPE), uint16_t('0'),
                        uint16_t(pf::VK_NUMPAD0), uint16_t(pf::VK_OEM_COMMA)})
        EXPECT_TRUE(IsHotkeyAloneKey(vk)) << vk;
    // F13 and NUMPAD1 come right after the allowed F12 and NUMPAD0, so they pin where the allowed
    // keys end.
    for (uint16_t vk : {uint16_t('A'), uint16_t(pf::VK_F13), uint16_t(pf::VK_NUMPAD1), uint16_t(pf::VK_RETURN)})
        EXPECT_FALSE(IsHotkeyAloneKey(vk)) << vk;
}

}  // namespace
