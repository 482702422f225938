// The accelerator manager: commands, "KeyBoard.txt", defaults, the frame's table and key texts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/base/File.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/doc/Frame.h"

namespace {

// Checks how key combinations get from the manager's per-command lists to "KeyBoard.txt" and back,
// and from those lists into the table that turns a pressed key into a command. The earlier tests
// drive a CAcceleratorManager directly. The start-up ones go through StartHotkeys, the load
// functions and ReleaseHotkeys, which share one application manager, the global template lists and
// the user notices. Commands must be registered before keys are added or loaded, and the frame
// table must be updated after a change before translation sees it. Locked keys belong to the
// program and stay out of the file; unlocked ones are the user's.
constexpr uint8_t kCtrl = kKeyFlagVirtual | kKeyFlagCtrl;

// Gives each test its own temporary directory, so the key file is missing until the test writes
// it.
class AcceleratorManagerTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in the array itself, hence a writable local array and not a
    // literal. The key name table has to exist before bindings are compared by texts such as
    // "Ctrl+F5".
    void SetUp() override {
        char tmpl[] = "/tmp/kv_accel_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/KeyBoard.txt";
        InitKeyNameTable();
        res::RegisterAll();
    }
    // The release comes before the directory is removed because releasing can write "KeyBoard.txt"
    // into it. The keyboard state is shared by the whole process, so a Ctrl left down by a test
    // that stopped early would change the next test's matches.
    void TearDown() override {
        ReleaseHotkeys();   // a test that stopped half-way leaves no manager behind
        pf::ResetKeyboardState();
        std::filesystem::remove_all(dir);
    }
    // Registers the full command table under the test's own path. FindCommand gives null for an
    // unregistered id, and the tests use its result unchecked, so this comes first.
    void Register(CAcceleratorManager& m) {
        m.SetKeyboardFilePath(path);
        for (const HotkeyCommand& c : g_HotkeyCommands) m.RegisterCommand(c.id, c.name);
    }
    std::string dir, path;
};

// Keeps the low eight bits of each int, so expected file contents can be listed as plain numbers.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back(static_cast<uint8_t>(x));
    return v;
}

TEST_F(AcceleratorManagerTest, WritesOnlyUnlockedKeysAndReadsThemBackByteForByte) {
    CAcceleratorManager m;
    Register(m);
    m.FindCommand(ID_HK_STOCK_BID)->AddKey(CAccelsOb(kCtrl, pf::VK_F5, false));
    m.FindCommand(ID_HK_STOCK_BID)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F9, true));
    m.FindCommand(ID_HK_FUTURE_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, 'B', true));   // locked only: no record
    ASSERT_TRUE(m.Write());

    const auto bytes = pf::ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    // The first two bytes count the 32-bit words after them, all little-endian. The key word is
    // 0x02090074: key 0x74 in the low half, flags 0x09 above it, and 2 in the top byte for
    // unlocked. The locked F9 is missing, so command 233 counts one key, not two.
    EXPECT_EQ(*bytes, Bytes({0x03, 0x00,                 // three words
                             0xFF, 0xFF, 0x01, 0x00,     // marker, one record
                             0xE9, 0x00, 0x01, 0x00,     // command 233, one key
                             0x74, 0x00, 0x09, 0x02}));  // F5, Ctrl|virtual, unlocked

    CAcceleratorManager back;
    Register(back);
    // Locked keys never come from the file, so this manager needs its F9 set by hand. Loading must
    // keep it and exchange only the unlocked F2 for the file's Ctrl+F5.
    back.FindCommand(ID_HK_STOCK_BID)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F9, true));
    back.FindCommand(ID_HK_STOCK_BID)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));   // replaced
    ASSERT_TRUE(back.LoadKeyboardFile(kHkeyCurrentUser, "Software\\OBRI\\x\\Settings"));
    const CKeyBindingList* bid = back.FindCommand(ID_HK_STOCK_BID);
    ASSERT_EQ(bid->GetCount(), 2u);
    EXPECT_EQ(bid->GetAt(0)->GetString(), "F9");   // the locked one stays first
    EXPECT_TRUE(bid->GetAt(0)->m_bLocked);
    EXPECT_EQ(bid->GetAt(1)->GetString(), "Ctrl+F5");
    ASSERT_TRUE(back.Write());
    EXPECT_EQ(*pf::ReadFileBytes(path), *bytes);
}

TEST_F(AcceleratorManagerTest, FileWordsUnpackLockedOnlyForTopByteOneAndSkipUnknownCommands) {
    CAcceleratorManager m;
    Register(m);
    // The marker word announces two records. The first has two keys: 0x01090041 is Ctrl+A with top
    // byte 1, 0x03100042 is Alt+B with top byte 3. The second belongs to id 9999, which is not
    // registered; the reader must step over its one key, Ctrl+C, without failing the load.
    const std::vector<uint32_t> words = {0x0002FFFF,
                                         (2u << 16) | ID_HK_CANCEL_LAST, 0x01090041, 0x03100042,
                                         (1u << 16) | 9999, 0x02080043};
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it.
    ASSERT_TRUE(std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(CAcceleratorManager::EncodeWords(words).data()),
                           static_cast<std::streamsize>(CAcceleratorManager::EncodeWords(words).size())));
    ASSERT_TRUE(m.LoadKeyboardFile(kHkeyCurrentUser, ""));
    const CKeyBindingList* list = m.FindCommand(ID_HK_CANCEL_LAST);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_TRUE(list->GetAt(0)->m_bLocked);
    EXPECT_EQ(list->GetAt(0)->GetString(), "Ctrl+A");
    EXPECT_FALSE(list->GetAt(1)->m_bLocked);   // top byte 3
    EXPECT_EQ(list->GetAt(1)->GetString(), "Alt+B");
    EXPECT_TRUE(m.IsKeyTextBound("ctrl+a"));
    EXPECT_FALSE(m.IsKeyTextBound("Ctrl+C"));
}

TEST_F(AcceleratorManagerTest, DamagedFileIsRefusedWholeAndTheBindingsStay) {
    // Each entry breaks one rule of the layout. The first promises three words, 12 bytes, and
    // holds two bytes; the third has a sound marker, but its only record asks for five key words
    // when none remain.
    const std::vector<std::vector<uint8_t>> damaged = {
        Bytes({0x03, 0x00, 0xFF, 0xFF}),                                        // shorter than its count
        Bytes({0x01, 0x00, 0x00, 0x00, 0x01, 0x00}),                            // no marker
        Bytes({0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xE9, 0x00, 0x05, 0x00}),    // record claims 5 keys
        Bytes({0x03, 0x00, 0xFF, 0xFF, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}),    // words left over
        Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x99}),                      // bytes left over
    };
    for (const auto& file : damaged) {
        ASSERT_TRUE(pf::WriteFileAtomic(path, file));
        CAcceleratorManager m;
        Register(m);
        // This binding shows that a refusal happens before anything is changed: a reader that
        // cleared the lists first would lose Ctrl+F5.
        m.FindCommand(ID_HK_STOCK_BID)->AddKey(CAccelsOb(kCtrl, pf::VK_F5, false));
        EXPECT_FALSE(m.LoadKeyboardFile(kHkeyCurrentUser, "")) << file.size();
        ASSERT_EQ(m.FindCommand(ID_HK_STOCK_BID)->GetCount(), 1u);
        EXPECT_EQ(m.FindCommand(ID_HK_STOCK_BID)->GetAt(0)->GetString(), "Ctrl+F5");
    }
    // A missing file also returns false, so the result alone does not tell it from a damaged one.
    CAcceleratorManager m;
    Register(m);
    std::filesystem::remove(path);
    EXPECT_FALSE(m.LoadKeyboardFile(kHkeyCurrentUser, ""));
}

TEST_F(AcceleratorManagerTest, RegistrationDefaultsResetAndCopy) {
    CAcceleratorManager m;
    Register(m);
    // The name is already taken, so the call is refused and id 7 is not registered either.
    EXPECT_FALSE(m.RegisterCommand(7, "STOCK BUY"));   // first registration kept
    uint16_t id = 0;
    ASSERT_TRUE(m.LookupName("STOCK BUY", id));
    EXPECT_EQ(id, ID_HK_STOCK_BUY);
    EXPECT_EQ(m.FindCommand(7), nullptr);
    EXPECT_EQ(m.GetCommandNames().size(), 23u);

    CKeyBindingList* buy = m.FindCommand(ID_HK_STOCK_BUY);
    buy->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F1, true));
    buy->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));
    ASSERT_TRUE(m.SaveDefaults());
    // Defaults are taken once; a second call is refused and leaves the first set in place.
    EXPECT_FALSE(m.SaveDefaults());
    // Only commands with an unlocked key get an entry, so one of the 23 appears.
    ASSERT_EQ(m.GetDefaultBindings().size(), 1u);
    EXPECT_EQ(m.GetDefaultBindings().at(ID_HK_STOCK_BUY)->GetCount(), 1u);   // F2 only

    buy->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F3, false));
    m.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F4, false));
    // Copied while STOCK BUY holds F1, F2 and F3 and STOCK SELL holds F4, so the counts after the
    // reset, 3 and 1, show that the lists are not shared.
    CAcceleratorManager copy;
    copy.CopyFrom(m);
    m.ResetToDefaults();
    // The locked F1 stays, F2 returns from the defaults and F3 is dropped. STOCK SELL has no
    // default entry, so it ends empty. The pointer was fetched before the reset, which must
    // therefore refill the list and not replace it.
    ASSERT_EQ(buy->GetCount(), 2u);
    EXPECT_EQ(buy->GetAt(0)->GetString(), "F1");
    EXPECT_EQ(buy->GetAt(1)->GetString(), "F2");
    EXPECT_EQ(m.FindCommand(ID_HK_STOCK_SELL)->GetCount(), 0u);
    // The copy is independent of the reset.
    EXPECT_EQ(copy.FindCommand(ID_HK_STOCK_BUY)->GetCount(), 3u);
    EXPECT_EQ(copy.FindCommand(ID_HK_STOCK_SELL)->GetCount(), 1u);
    EXPECT_TRUE(copy.GetDefaultsSaved());
    EXPECT_FALSE(copy.GetAutoSave());
}

TEST_F(AcceleratorManagerTest, TableIsRebuiltFromTheCurrentKeysAndTranslationNamesTheMatchedKey) {
    CAcceleratorManager m;
    Register(m);
    EXPECT_TRUE(m.UpdateFrameTable());   // no combination at all: an empty table
    EXPECT_TRUE(m.GetFrameTable().empty());
    m.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kCtrl, pf::VK_F5, false));
    m.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F6, true));
    ASSERT_TRUE(m.UpdateFrameTable());
    ASSERT_EQ(m.GetFrameTable().size(), 2u);

    pf::MSG msg;
    msg.message = pf::WM_KEYDOWN;
    msg.wParam = pf::VK_F5;
    std::string text;
    EXPECT_EQ(m.TranslateKey(msg, &text), 0);   // Ctrl is not held
    pf::SetKeyDown(pf::VK_CONTROL, true);
    EXPECT_EQ(m.TranslateKey(msg, &text), ID_HK_STOCK_BUY);
    EXPECT_EQ(text, "Ctrl+F5");
    // Ctrl still held from the first key: F6 is Ctrl+F6, bound to nothing; never "F6"'s command.
    msg.wParam = pf::VK_F6;
    EXPECT_EQ(m.TranslateKey(msg, &text), 0);
    // The text still held "Ctrl+F5" from the last match; a miss must empty it so that no caller
    // reads an old key.
    EXPECT_EQ(text, "");
    pf::SetKeyDown(pf::VK_CONTROL, false);
    EXPECT_EQ(m.TranslateKey(msg, &text), ID_HK_STOCK_SELL);
    EXPECT_EQ(text, "F6");

    // A reset rebuilds from the locked keys only.
    m.ResetToDefaults();
    // SaveDefaults was not called here, so Ctrl+F5 has nothing to come back from and one row is
    // left.
    ASSERT_TRUE(m.UpdateFrameTable());
    ASSERT_EQ(m.GetFrameTable().size(), 1u);
    EXPECT_EQ(m.GetFrameTable()[0].cmd, ID_HK_STOCK_SELL);
}

// A frame whose accelerator match the test can ask.
struct KeyFrame : pf::FrameWnd {
    using pf::FrameWnd::TranslateAccelerator;
};

// The configuration's OK with the last key removed: the application's frame stops running it
// at once, not after a restart.
TEST_F(AcceleratorManagerTest, TheLastKeyRemovedStopsWorkingInTheFrameAtOnce) {
    KeyFrame frame;
    StartHotkeys(&frame);
    CAcceleratorManager* app = GetAppAcceleratorManager();
    ASSERT_NE(app, nullptr);
    // Both paths are moved into the temporary directory before the first commit, so files written
    // through them stay there.
    app->SetKeyboardFilePath(path);
    SetHotkeyOrderFilePath(dir + "/KeyBoardPara.txt");
    // Edits go to a copy, as in the configuration; the application's manager sees them only
    // through the commit.
    CAcceleratorManager edited;
    edited.CopyFrom(*app);
    edited.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F5, false));
    ASSERT_TRUE(CommitHotkeyConfiguration(edited));

    pf::MSG msg;
    msg.message = pf::WM_KEYDOWN;
    msg.wParam = pf::VK_F5;
    std::string text;
    // Two routes are asked, the frame's installed table and the manager's own translation, since
    // one could be updated without the other.
    EXPECT_EQ(frame.TranslateAccelerator(msg, frame.GetAccelTableId()), ID_HK_STOCK_BUY);
    EXPECT_EQ(app->TranslateKey(msg, &text), ID_HK_STOCK_BUY);

    // With no key left the new table is empty. It must still replace the installed one, or F5
    // would go on buying.
    edited.FindCommand(ID_HK_STOCK_BUY)->RemoveUnlocked();
    ASSERT_TRUE(CommitHotkeyConfiguration(edited));
    EXPECT_EQ(frame.TranslateAccelerator(msg, frame.GetAccelTableId()), 0u);
    EXPECT_EQ(app->TranslateKey(msg, &text), 0);
    // Released here because the frame is a local: it is gone by the time TearDown runs.
    ReleaseHotkeys();
}

// "Reset all" brings back the templates as they were at start-up, also when the program
// started without "KeyBoard.txt".
TEST_F(AcceleratorManagerTest, TheStartUpCopyOfTheTemplatesIsTakenWithoutAKeyboardFile) {
    const std::string templates = dir + "/KeyBoardPara.txt";
    CAccelOrderList written;
    for (const char* key : {"F2", "Ctrl+F3"}) {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetName(std::string("T ") + key);
        t->SetKeyText(key);
        written.push_back(std::move(t));
    }
    ASSERT_TRUE(SaveHotkeyOrderTemplates(templates, written));
    ASSERT_FALSE(std::filesystem::exists(path));

    pf::FrameWnd frame;
    // These lists are global and outlive a test, so they are emptied before use and again at the
    // end.
    g_HotkeyOrderList.clear();
    g_StartupHotkeyOrders.clear();
    StartHotkeys(&frame);
    ASSERT_TRUE(LoadHotkeyOrders(templates));
    // False because the key file is missing, yet the start-up copy must be filled all the same.
    EXPECT_FALSE(LoadKeyBindings(path));
    ASSERT_EQ(g_StartupHotkeyOrders.size(), 2u);
    EXPECT_EQ(g_StartupHotkeyOrders[0]->GetKeyText(), "F2");
    EXPECT_EQ(g_StartupHotkeyOrders[1]->GetKeyText(), "Ctrl+F3");
    // A copy, not the live templates.
    EXPECT_NE(g_StartupHotkeyOrders[0].get(), g_HotkeyOrderList[0].get());

    // Started again (a second load) the copy is not doubled.
    ASSERT_TRUE(LoadHotkeyOrders(templates));
    EXPECT_EQ(g_StartupHotkeyOrders.size(), g_HotkeyOrderList.size());
    ReleaseHotkeys();
    g_HotkeyOrderList.clear();
    g_StartupHotkeyOrders.clear();
}

// A refused "KeyBoard.txt" holds the user's bindings as far as anyone knows: the exit must not
// replace it with the empty defaults. It is kept as it was, a copy goes beside it, and the
// user is told once. An empty file is a first start like a missing one.
TEST_F(AcceleratorManagerTest, ARefusedKeyboardFileIsNeverWrittenOverAtExit) {
    // Notices and log are shared by the process; starting both afresh lets the test count exactly
    // one of each.
    ClearUserNotices();
    g_ConnectionLog.Open(dir + "/ConnectionStatus.txt", pf::LogStream::Mode::Truncate);
    // The explicit length keeps the bytes after the embedded zeros, where a plain literal would
    // end. The count promises five words, 20 bytes, but only 16 follow, so the file is refused.
    const std::string damaged("\x05\x00\xff\xff\x01\x00not a key file", 18);
    std::ofstream(path, std::ios::binary) << damaged;
    pf::FrameWnd frame;
    StartHotkeys(&frame);
    EXPECT_FALSE(LoadKeyBindings(path));
    // Stands for the program's exit, where the bindings are normally written.
    ReleaseHotkeys();
    EXPECT_EQ(pf::ReadFileText(path), damaged);
    EXPECT_EQ(pf::ReadFileText(path + ".bad"), damaged);
    const std::string notice = TakeUserNotice();
    EXPECT_EQ(notice, RefusedFileNotice(IDS_REFUSED_KEY_BINDINGS, path));
    EXPECT_NE(notice.find("KeyBoard.txt"), std::string::npos) << notice;
    // Taking a notice removes it, so an empty second answer means that only one was queued.
    EXPECT_EQ(TakeUserNotice(), "");
    // Closed first so that the whole log is on disk when it is read.
    g_ConnectionLog.Close();
    const std::string log = pf::ReadFileText(dir + "/ConnectionStatus.txt").value_or("");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(path + " was refused"), std::string::npos) << log;

    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();   // empty
    StartHotkeys(&frame);
    EXPECT_FALSE(LoadKeyBindings(path));
    ReleaseHotkeys();
    EXPECT_EQ(TakeUserNotice(), "");
    // The same exit now does write: a marker with zero records, 01 00 FF FF 00 00. The refusal
    // from the first run must not carry over into this one, or the file would stay empty.
    EXPECT_EQ(pf::ReadFileBytes(path), CAcceleratorManager::EncodeWords({0xFFFF}));   // the defaults, written
}

TEST_F(AcceleratorManagerTest, ARefusedTemplateFileIsReportedAndKeptAside) {
    ClearUserNotices();
    const std::string templates = dir + "/KeyBoardPara.txt";
    const std::string damaged("\x02\x00\xff\xff\x01\x00\x04\x00XXXX", 12);
    std::ofstream(templates, std::ios::binary) << damaged;
    g_HotkeyOrderList.clear();
    EXPECT_FALSE(LoadHotkeyOrders(templates));
    EXPECT_TRUE(g_HotkeyOrderList.empty());
    // The damaged file is copied, not moved: the same bytes must be found under both names.
    EXPECT_EQ(pf::ReadFileText(templates + ".bad"), damaged);
    EXPECT_EQ(pf::ReadFileText(templates), damaged);
    const std::string notice = TakeUserNotice();
    EXPECT_EQ(notice, RefusedFileNotice(IDS_REFUSED_HOTKEY_ORDERS, templates));
    EXPECT_NE(notice.find("KeyBoardPara.txt"), std::string::npos) << notice;
    EXPECT_EQ(TakeUserNotice(), "");

    std::filesystem::remove(templates);   // a first start says nothing
    EXPECT_FALSE(LoadHotkeyOrders(templates));
    EXPECT_EQ(TakeUserNotice(), "");
    g_StartupHotkeyOrders.clear();
}

TEST_F(AcceleratorManagerTest, ClearSymbolKeyIgnoresCaseAndOtherCommands) {
    CAcceleratorManager m;
    Register(m);
    // Registered commands without keys do not count as bindings.
    EXPECT_FALSE(m.HasKeyBindings());
    m.FindCommand(ID_HK_CLEAR_SYMBOL)->AddKey(CAccelsOb(kKeyFlagVirtual | kKeyFlagAlt, 'C', false));
    m.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));
    EXPECT_TRUE(m.HasKeyBindings());
    EXPECT_TRUE(m.IsClearSymbolKey("alt+c"));
    // F2 is bound, but to STOCK BUY; a bare C lacks the Alt. Both the command and the whole
    // combination have to match.
    EXPECT_FALSE(m.IsClearSymbolKey("F2"));
    EXPECT_FALSE(m.IsClearSymbolKey("C"));
}

TEST_F(AcceleratorManagerTest, AutoSaveWritesAtDestructionOnlyWithAKeyPath) {
    {
        CAcceleratorManager m;
        Register(m);
        // Auto-save is switched on with no frame attached, so only the missing key path can hold
        // back the write.
        m.AttachFrame(nullptr, true);
        m.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));
    }
    EXPECT_FALSE(pf::FileExists(path));
    {
        CAcceleratorManager m;
        Register(m);
        m.AttachFrame(nullptr, true);
        // The load fails for want of a file but still leaves the manager with its key path, and
        // that is enough for the destructor to write.
        EXPECT_FALSE(m.LoadKeyboardFile(kHkeyCurrentUser, "Software\\OBRI\\p\\Settings"));
        m.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));
    }
    EXPECT_TRUE(pf::FileExists(path));
}

}  // namespace
