// Hotkey scripts: "ScriptHotkey.txt" byte for byte, its refusals, the texts' cuts and the
// uniqueness of names and key texts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "platform/base/File.h"
#include "platform/ui/Keys.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/KeyNames.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Block(Bytes& b, const std::string& cp932, size_t size) {
    Bytes block(size, 0);
    std::copy(cp932.begin(), cp932.end(), block.begin());
    b.insert(b.end(), block.begin(), block.end());
}

struct Rec {
    std::string name, hotkey, script, extra;  // code page 932 bytes
    int32_t number = 0;
};

void Record(Bytes& b, const Rec& r) {
    Block(b, r.name, 128);
    Block(b, r.hotkey, 64);
    Block(b, r.script, 65536);
    Block(b, r.extra, 128);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(r.number) >> (8 * i)));
}

void ClassRecord(Bytes& b, uint16_t schema, const std::string& name) {
    Le16(b, 0xFFFF);
    Le16(b, schema);
    Le16(b, static_cast<uint16_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}

// The file as the original program writes it: the array's class (index 1), the array (2), the
// script class (3) and the first script (4); later scripts name the class by index 0x8003.
Bytes FileOf(const std::vector<Rec>& recs, uint16_t count, const std::string& cls = "CScriptHotkeyObj",
             uint16_t schema = 1) {
    Bytes b;
    ClassRecord(b, 0, "CObArray");
    Le16(b, count);
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i == 0) ClassRecord(b, schema, cls);
        else Le16(b, 0x8003);
        Record(b, recs[i]);
    }
    return b;
}

const std::string kBuyCp932 = "\x94\x83\x82\xA2";   // "買い"
const std::vector<Rec> kThree = {
    {kBuyCp932, "Ctrl+F5", "HotkeyScriptObject.SetQty 100\r\nHotkeyScriptObject.StockBuy\r\n", "", 0},
    {"Sell", "", "HotkeyScriptObject.StockSell", "", 0},
    {"Cancel", "Shift+F9", "HotkeyScriptObject.CancelAllOrders", "x", 7},
};

class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv_script_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/ScriptHotkey.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir, path;
};

TEST_F(ScriptFileTest, ThreeRecordsReadInOrderAndWriteBackByteForByte) {
    const Bytes fixture = FileOf(kThree, 3);
    ASSERT_TRUE(pf::WriteFileAtomic(path, fixture));
    CScriptHotkeyList list;
    ASSERT_TRUE(list.Load(path));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.At(0).GetName(), "買い");
    EXPECT_EQ(list.At(0).GetHotkey(), "Ctrl+F5");
    EXPECT_EQ(list.At(0).GetScript(), kThree[0].script);
    EXPECT_EQ(list.At(1).GetName(), "Sell");
    EXPECT_EQ(list.At(1).GetHotkey(), "");
    EXPECT_EQ(list.At(2).GetExtra(), "x");
    EXPECT_EQ(list.At(2).GetNumber(), 7);

    const std::string out = dir + "/out.txt";
    ASSERT_TRUE(list.Save(out));
    EXPECT_EQ(*pf::ReadFileBytes(out), fixture);
    // Loading appends; the copies the maker hands back write the same file.
    CScriptHotkeyList copy;
    copy.CopyFrom(list);
    ASSERT_TRUE(copy.Load(out));
    ASSERT_EQ(copy.GetCount(), 6u);
    EXPECT_EQ(copy.At(3).GetScript(), copy.At(0).GetScript());
    copy.RemoveAt(5);
    copy.RemoveAt(4);
    copy.RemoveAt(3);
    ASSERT_TRUE(copy.Save(out));
    EXPECT_EQ(*pf::ReadFileBytes(out), fixture);
    // An empty list is the array's class and a zero count.
    copy.RemoveAll();
    EXPECT_EQ(EncodeScriptHotkeys(copy.Scripts()), FileOf({}, 0));
}

TEST_F(ScriptFileTest, DamagedFileIsRefusedWholeAndTheListKeepsWhatItHeld) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes good = FileOf(kThree, 3);
    cases.push_back({"one byte short", Bytes(good.begin(), good.end() - 1)});
    Bytes longer = good;
    longer.push_back(0);
    cases.push_back({"a byte left over", longer});
    cases.push_back({"count past the records", FileOf(kThree, 4)});
    cases.push_back({"another class", FileOf(kThree, 3, "CScriptHotkeyOb2")});
    cases.push_back({"another schema", FileOf(kThree, 3, "CScriptHotkeyObj", 2)});
    Bytes nullItem = FileOf({}, 1);
    Le16(nullItem, 0);
    cases.push_back({"a null element", nullItem});
    Bytes backRef = FileOf({kThree[0]}, 2);
    Le16(backRef, 4);   // the first script again
    cases.push_back({"a back-reference", backRef});
    Bytes notArray;
    ClassRecord(notArray, 1, "CScriptHotkeyObj");
    Record(notArray, kThree[0]);
    cases.push_back({"a script without the array", notArray});
    cases.push_back({"empty file", {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pf::WriteFileAtomic(path, c.bytes));
        CScriptHotkeyList list;
        ASSERT_TRUE(list.Add("x", "kept", "F2"));
        EXPECT_FALSE(list.Load(path));
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.At(0).GetName(), "kept");
    }
    CScriptHotkeyList list;
    EXPECT_FALSE(list.Load(dir + "/missing.txt"));
    EXPECT_EQ(list.GetCount(), 0u);
}

// Over-long texts are cut to the field less its terminator, never inside a character, both
// when set and when read from a file; bytes after the terminator are zero.
TEST_F(ScriptFileTest, TextsAreCutAtACharacterBoundary) {
    std::string a3;   // "あ" x 50: 150 bytes of UTF-8
    for (int i = 0; i < 50; ++i) a3 += "あ";
    CScriptHotkeyObj s(std::string(70000, 'a'), a3, a3);
    EXPECT_EQ(s.GetScript().size(), 65535u);
    EXPECT_EQ(s.GetName().size(), 126u);     // 42 characters
    EXPECT_EQ(s.GetHotkey().size(), 63u);    // 21 characters
    s.SetName("ab");
    for (size_t i = 2; i < CScriptHotkeyObj::kNameSize; ++i) ASSERT_EQ(s.m_szName[i], 0) << i;

    // From the file: 63 two-byte characters fill the name block (126 bytes); as UTF-8 they
    // need 189, so 42 are kept. A block without a terminator keeps its first 127 bytes.
    std::string buy63;
    for (int i = 0; i < 63; ++i) buy63 += "\x94\x83";
    const Bytes file = FileOf({{buy63, std::string(64, 'K'), "s", std::string(128, 'e'), 0}}, 1);
    auto read = DecodeScriptHotkeys(file);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    std::string buy42;
    for (int i = 0; i < 42; ++i) buy42 += "買";
    EXPECT_EQ((*read)[0]->GetName(), buy42);
    EXPECT_EQ((*read)[0]->GetHotkey(), std::string(63, 'K'));
    EXPECT_EQ((*read)[0]->GetExtra(), std::string(127, 'e'));
}

// ---------------------------------------------------------------- uniqueness

class ScriptUniqueTest : public ::testing::Test {
protected:
    void SetUp() override { InitKeyNameTable(); }
    void TearDown() override {
        ReleaseHotkeys();
        pf::ResetKeyboardState();
    }
};

TEST_F(ScriptUniqueTest, NamesAndKeyTextsFollowTheirRules) {
    pf::FrameWnd frame;
    StartHotkeys(&frame);
    CAcceleratorManager* app = GetAppAcceleratorManager();
    ASSERT_NE(app, nullptr);
    app->SetKeyboardFilePath({});
    app->FindCommand(g_HotkeyCommands[0].id)->AddKey(CAccelsOb(kKeyFlagVirtual | kKeyFlagCtrl, pf::VK_F5, false));
    ASSERT_TRUE(app->IsKeyTextBound("Ctrl+F5"));

    CScriptHotkeyList list;
    EXPECT_TRUE(list.Add("a", "Buy", "F2"));
    EXPECT_TRUE(list.Add("b", "NoKey1", ""));
    EXPECT_TRUE(list.Add("c", "NoKey2", ""));        // empty keys may repeat
    EXPECT_FALSE(list.Add("d", "Buy", "F3"));        // name taken
    EXPECT_TRUE(list.Add("d", "buy", "F3"));         // names compare with case
    EXPECT_FALSE(list.Add("e", "Other", "F2"));      // key taken by a script
    EXPECT_FALSE(list.Add("e", "Other", "ctrl+f5")); // bound to a command, any case
    EXPECT_FALSE(list.Add("e", "Other", "Ctrl+F5"));
    EXPECT_EQ(list.GetCount(), 4u);

    // A script keeps its own name and key when edited (its index skipped).
    EXPECT_TRUE(list.IsNameUnique("Buy", 0));
    EXPECT_FALSE(list.IsNameUnique("Buy", 1));
    EXPECT_TRUE(list.IsHotkeyUnique("F2", 0));
    EXPECT_FALSE(list.IsHotkeyUnique("F2", 1));
    EXPECT_TRUE(list.IsHotkeyUnique("", 0));

    // Lookups: the key run compares exactly; the configuration's check ignores case, so a
    // command is never given a script's key.
    EXPECT_TRUE(list.HasHotkey("F2"));
    EXPECT_FALSE(list.HasHotkey("f2"));
    EXPECT_TRUE(list.ScriptUsesKeyText("f2"));
    EXPECT_FALSE(list.ScriptUsesKeyText(""));
    EXPECT_FALSE(list.ScriptUsesKeyText("F4"));

    // The maker's edits of its working copy.
    CScriptHotkeyObj edited(list.At(0));
    edited.SetHotkey("F4");
    list.ReplaceAt(0, edited);
    EXPECT_TRUE(list.HasHotkey("F4"));
    EXPECT_FALSE(list.HasHotkey("F2"));
    ReleaseHotkeys();
}

}  // namespace
