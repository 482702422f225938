// Hotkey order templates: "KeyBoardPara.txt", lookup by key text, prices; the key capture.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/HotkeyControls.h"
#include "platform/base/File.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"

namespace {

// Saves hotkey order templates to a file in a scratch directory, loads them back and compares
// fields and raw bytes, then feeds the loader damaged copies. The lookup, price offset and scan
// slot tests work on templates in memory and touch no file. The capture tests send key messages to
// an edit control and read back the combination it holds. They go through a keyboard state that
// outlives a test, so their fixture resets it afterwards.
class TemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array; the
        // unique name keeps parallel runs apart.
        char tmpl[] = "/tmp/kv_para_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/KeyBoardPara.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir, path;
};

// Uses values a fresh template does not have, such as frequency 3 against the default 1 and
// display 'S' against 'N', so a field lost on the way to the file and back shows up as a mismatch.
std::unique_ptr<CAccelOrderOb> Full(const std::string& key) {
    auto t = std::make_unique<CAccelOrderOb>();
    t->SetPriceBase('B');
    t->SetDollarOffset(0.05);
    t->SetSharesMode('S');
    t->SetShares(300);
    t->SetRoute("ARCA");
    t->SetOrderType("LMT");
    t->SetTif('M');
    t->SetQualifier("AON");
    t->SetMinutes(15);
    t->SetKeyText(key);
    t->SetName("買い板");
    t->SetMmid("NITE");
    t->SetPercentOffset(1.5);
    t->SetPlus(0);
    t->SetMinus(1);
    t->SetDollarMode(0);
    t->SetPercentMode(1);
    t->SetFrequency(3);
    t->SetSeparateWindow(1);
    t->SetDisplay('S');
    t->SetAdvancedMode(3);
    // Even slots get "CINN" and odd ones "arbk" plus one digit, so slot 13 holds "arbk3". The
    // modulo keeps names to five characters, within the six a slot can hold.
    for (int i = 0; i < CAccelOrderOb::kScanRoutes; ++i) t->SetScanRoute(i, i % 2 ? "arbk" + std::to_string(i % 10) : "CINN");
    return t;
}

TEST_F(TemplateFileTest, EveryFieldAndAllScanSlotsSurviveAWriteAndTheFileIsStable) {
    CAccelOrderList list;
    list.push_back(Full("Ctrl+F5"));
    list.push_back(std::make_unique<CAccelOrderOb>());
    ASSERT_TRUE(SaveHotkeyOrderTemplates(path, list));
    const auto bytes = pf::ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    // Count, then the class record of the first object and a back-reference for the second.
    ASSERT_GE(bytes->size(), 21u);
    // The count 2 is stored low byte first; 0xFFFF announces a new class and 1 is its schema.
    // Bytes 6 and 7 hold the name length, which is not checked here, so the 13 letters of the name
    // run from byte 8 to byte 20.
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 6),
              (std::vector<uint8_t>{0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00}));
    EXPECT_EQ(std::string(bytes->begin() + 8, bytes->begin() + 21), "CAccelOrderOb");

    CAccelOrderList back;
    ASSERT_TRUE(LoadHotkeyOrderTemplates(path, back));
    ASSERT_EQ(back.size(), 2u);
    const CAccelOrderOb& a = *back[0];
    const CAccelOrderOb& b = *list[0];
    EXPECT_EQ(a.GetPriceBase(), 'B');
    // Compared with the saved object because 0.05 has no exact binary form; the literal 1.5 below
    // is exact.
    EXPECT_EQ(a.GetDollarOffset(), b.GetDollarOffset());
    EXPECT_EQ(a.GetSharesMode(), 'S');
    EXPECT_EQ(a.GetShares(), 300);
    EXPECT_EQ(a.GetRoute(), "ARCA");
    EXPECT_EQ(a.GetOrderType(), "LMT");
    EXPECT_EQ(a.GetTif(), 'M');
    EXPECT_EQ(a.GetQualifier(), "AON");
    EXPECT_EQ(a.GetMinutes(), 15);
    EXPECT_EQ(a.GetKeyText(), "Ctrl+F5");
    EXPECT_EQ(a.GetName(), "買い板");
    EXPECT_EQ(a.GetMmid(), "NITE");
    EXPECT_EQ(a.GetPercentOffset(), 1.5);
    EXPECT_EQ(a.GetPlus(), 0);
    EXPECT_EQ(a.GetMinus(), 1);
    EXPECT_EQ(a.GetDollarMode(), 0);
    EXPECT_EQ(a.GetPercentMode(), 1);
    EXPECT_EQ(a.GetFrequency(), 3);
    EXPECT_EQ(a.GetSeparateWindow(), 1);
    EXPECT_EQ(a.GetDisplay(), 'S');
    EXPECT_EQ(a.GetAdvancedMode(), 3);
    for (int i = 0; i < CAccelOrderOb::kScanRoutes; ++i) EXPECT_EQ(a.GetScanRoute(i), b.GetScanRoute(i)) << i;
    // A new template's defaults.
    EXPECT_EQ(back[1]->GetPriceBase(), ' ');
    EXPECT_EQ(back[1]->GetFrequency(), 1);
    EXPECT_EQ(back[1]->GetDisplay(), 'N');
    EXPECT_EQ(back[1]->GetScanRoute(0), "");

    ASSERT_TRUE(SaveHotkeyOrderTemplates(path, back));
    EXPECT_EQ(*pf::ReadFileBytes(path), *bytes);
}

TEST_F(TemplateFileTest, DamagedFileIsRefusedAndTheListKeepsItsTemplates) {
    CAccelOrderList list;
    list.push_back(Full("F5"));
    const std::vector<uint8_t> good = EncodeHotkeyOrders(list);
    // Each entry breaks one thing in a valid one-template file. Byte 0 is the low byte of the
    // count and byte 8 the first letter of the class name. In the last entry a count of 1 is
    // followed by a zero tag where the object would start.
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(good.begin(), good.end() - 1);             // cut short
    damaged.push_back(good);
    damaged.back()[0] = 2;                                          // count past the objects
    damaged.push_back(good);
    damaged.back()[8] = 'X';                                        // another class name
    damaged.push_back(good);
    damaged.back().push_back(0);                                    // bytes left over
    damaged.push_back({0x01, 0x00, 0x00, 0x00});                    // a null object

    for (const auto& file : damaged) {
        ASSERT_TRUE(pf::WriteFileAtomic(path, file));
        CAccelOrderList kept;
        // One template is already in the list, so a loader that cleared or extended it before
        // accepting the whole file would fail the count below.
        kept.push_back(std::make_unique<CAccelOrderOb>());
        EXPECT_FALSE(LoadHotkeyOrderTemplates(path, kept));
        EXPECT_EQ(kept.size(), 1u);
    }
    std::filesystem::remove(path);
    CAccelOrderList empty;
    EXPECT_FALSE(LoadHotkeyOrderTemplates(path, empty));
    EXPECT_TRUE(empty.empty());
}

TEST(HotkeyOrders, LookupIsExactAndTheFirstTemplateWins) {
    CAccelOrderList list;
    list.push_back(std::make_unique<CAccelOrderOb>());
    // The lower-case text comes first, so a lookup that ignored case would return this template
    // instead of "first".
    list.back()->SetKeyText("ctrl+f5");
    list.push_back(std::make_unique<CAccelOrderOb>());
    list.back()->SetKeyText("Ctrl+F5");
    list.back()->SetName("first");
    list.push_back(std::make_unique<CAccelOrderOb>());
    list.back()->SetKeyText("Ctrl+F5");
    list.back()->SetName("second");
    ASSERT_NE(FindHotkeyOrder(list, "Ctrl+F5"), nullptr);
    EXPECT_EQ(FindHotkeyOrder(list, "Ctrl+F5")->GetName(), "first");
    EXPECT_EQ(FindHotkeyOrder(list, "ctrl+f5"), list[0].get());
    EXPECT_EQ(FindHotkeyOrder(list, "F5"), nullptr);
}

TEST(HotkeyOrders, PriceOffsets) {
    CAccelOrderOb t;
    t.SetPlus(1);
    t.SetDollarMode(0);
    t.SetPercentMode(1);
    t.SetPercentOffset(1);
    EXPECT_DOUBLE_EQ(t.ApplyOffset(20), 20.2);
    t.SetPlus(0);
    t.SetMinus(1);
    t.SetDollarMode(1);
    t.SetDollarOffset(0.05);
    // Dollar mode wins although percent mode is still 1: 20 - 0.05 = 19.95.
    EXPECT_DOUBLE_EQ(t.ApplyOffset(20), 19.95);
    // With neither sign set, the price stays as it is even though dollar mode and an amount are
    // set.
    t.SetMinus(0);
    EXPECT_DOUBLE_EQ(t.ApplyOffset(20), 20);
}

TEST(HotkeyOrders, ScanSlotsHoldSixCharacters) {
    CAccelOrderOb t;
    t.SetScanRoute(0, "ABCDEFGHIJ");
    EXPECT_EQ(t.GetScanRoute(0), "ABCDEF");
    t.SetScanRoute(50, "X");   // outside the slots
    EXPECT_EQ(t.GetScanRoute(50), "");
    t.ClearScanRoutes();
    EXPECT_EQ(t.GetScanRoute(0), "");
}

// ---- key capture ----

class HotkeyEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitKeyNameTable();
        InitHotkeyKeyTable();
    }
    void TearDown() override { pf::ResetKeyboardState(); }
    void Key(pf::UINT vk, bool down, bool repeat = false) {
        // Modifiers go into the shared keyboard state before the message is sent, as the message
        // itself names just the one key.
        if (vk == pf::VK_SHIFT || vk == pf::VK_CONTROL || vk == pf::VK_MENU) pf::SetKeyDown(vk, down);
        pf::MSG msg;
        msg.message = down ? pf::WM_KEYDOWN : pf::WM_KEYUP;
        msg.wParam = vk;
        msg.lParam = pf::MakeKeyLParam(1, 0, false, false, repeat, !down);
        EXPECT_TRUE(edit.PreTranslateMessage(&msg));
    }
    CHotkeyEdit edit;
};

TEST_F(HotkeyEditTest, CapturesCombinationsAndRejectsPlainLettersAlone) {
    Key(pf::VK_SHIFT, true);
    Key('A', true);
    EXPECT_EQ(edit.GetKeyText(), "Shift+A");
    Key('A', false);
    Key(pf::VK_SHIFT, false);
    EXPECT_EQ(edit.GetKeyText(), "Shift+A");   // stays after release

    // Without Shift the letter is no valid hotkey: it clears the text captured before and leaves
    // no combination to read.
    Key('A', true);
    EXPECT_EQ(edit.GetKeyText(), "");
    uint16_t key;
    bool c, a, s;
    EXPECT_FALSE(edit.GetCombination(key, c, a, s));
    Key('A', false);

    for (pf::UINT alone : {pf::VK_F5, pf::VK_ESCAPE, pf::UINT('7'), pf::VK_OEM_1}) {
        Key(alone, true);
        EXPECT_TRUE(edit.GetCombination(key, c, a, s)) << alone;
        Key(alone, false);
    }

    Key(pf::VK_CONTROL, true);
    Key(pf::VK_MENU, true);
    Key(pf::VK_SHIFT, true);
    Key(pf::VK_F5, true);
    EXPECT_EQ(edit.GetKeyText(), "Ctrl+Alt+Shift+F5");
    ASSERT_TRUE(edit.GetCombination(key, c, a, s));
    EXPECT_EQ(key, pf::VK_F5);
    EXPECT_TRUE(c && a && s);
}

TEST_F(HotkeyEditTest, AModifierHeldIntoTheNextKeyBelongsToIt) {
    Key(pf::VK_CONTROL, true);
    Key(pf::VK_F5, true);
    Key(pf::VK_F5, false);
    EXPECT_EQ(edit.GetKeyText(), "Ctrl+F5");
    // The new key starts a fresh combination that takes in Ctrl, though Ctrl sent no second
    // key-down.
    Key(pf::VK_F6, true);   // Ctrl is still down
    EXPECT_EQ(edit.GetKeyText(), "Ctrl+F6");
    Key(pf::VK_F6, true, true);   // auto-repeat keeps the combination
    EXPECT_EQ(edit.GetKeyText(), "Ctrl+F6");
}

}  // namespace
