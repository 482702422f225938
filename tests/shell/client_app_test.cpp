// The settings the application reads at start, from a working directory of the test's own:
// missing and damaged files give the documented defaults (and a note), the exact-value rules
// of the switches, the default layout made current, and the menu toggles.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "net/LocalLinkServer.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"

namespace {

// Checks how the start-up code turns two ini files into process-wide settings. Each test writes
// files into a temporary folder and passes that folder to ReadStartSettings, which must come first
// because ReadOrderSettings, PrepareCurrentLayout and PrepareWorkingFolders take no path and work
// from what it stored. Results are read from the globals, from the files themselves and from two
// queues, startup notes and user notices. Those queues outlive a test, so the fixture empties them
// before and after.
class ClientAppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kv_app_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        TakeStartupNotes();
        ClearUserNotices();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        TakeStartupNotes();
        ClearUserNotices();
        // The gateway list is global too, and would otherwise carry this test's hosts into the
        // next one.
        g_WireSettings = CWireSettings{};
    }
    // Replaces the whole file, so settings from an earlier call are gone. Parent folders are made
    // for names such as data/Mine/layout.ini, binary mode keeps damaged bytes as given, and the
    // temporary stream is closed before the function returns.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string Main() const { return dir + "/KestrelvanePRO.ini"; }

    std::string dir;
};

TEST_F(ClientAppSettingsTest, MissingFilesGiveTheDefaultsAndSaySo) {
    ReadStartSettings(dir);
    ReadOrderSettings();
    PrepareCurrentLayout();
    EXPECT_EQ(g_MainIniPath, dir + "/KestrelvanePRO.ini");
    EXPECT_EQ(g_GeneralIniPath, dir + "/GeneralFile.ini");
    EXPECT_EQ(g_AppTitle, "Kestrelvane PRO");
    EXPECT_EQ(g_FloatingWindows.load(), 0);
    EXPECT_EQ(g_UpdateCheckEnabled.load(), 1);
    EXPECT_EQ(g_AlwaysOnTop.load(), 0);
    EXPECT_EQ(g_HotkeysEnabled.load(), 0);
    EXPECT_EQ(g_ConfirmOrders.load(), 1);
    EXPECT_EQ(g_LayoutEntryCount.load(), 0);
    // Even without any file there is one gateway entry. The ASSERT protects the indexing that
    // follows.
    ASSERT_EQ(g_WireSettings.gateways.size(), 1u);
    EXPECT_EQ(g_WireSettings.gateways[0].host, "127.0.0.1");
    EXPECT_EQ(g_WireSettings.gateways[0].port, 39898);
    EXPECT_EQ(TakeStartupNotes().size(), 2u);  // one line per missing file
}

TEST_F(ClientAppSettingsTest, SwitchValuesFollowTheirRules) {
    // Each row names just the switches it changes; the other columns are the defaults, because
    // every Write starts the file afresh.
    const struct {
        const char* main;
        int floating, hotkeys, confirm, onTop;
    } cases[] = {
        {"[FloatingWnd]\nEnable=1\n", 1, 0, 1, 0},
        {"[FloatingWnd]\nEnable=2\n", 0, 0, 1, 0},   // only exactly 1 floats
        {"[HotKey]\nEnable=5\n", 0, 1, 1, 0},        // any non-zero is on
        {"[ConfirmBox]\nEnable=0\n[AlwaysOnTop]\nEnable=1\n", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        Write("KestrelvanePRO.ini", c.main);
        ReadStartSettings(dir);
        ReadOrderSettings();
        EXPECT_EQ(g_FloatingWindows.load(), c.floating) << c.main;
        // At start both globals take the file's value.
        EXPECT_EQ(g_FloatingWindowsNext.load(), c.floating) << c.main;
        EXPECT_EQ(g_HotkeysEnabled.load(), c.hotkeys) << c.main;
        EXPECT_EQ(g_ConfirmOrders.load(), c.confirm) << c.main;
        EXPECT_EQ(g_AlwaysOnTop.load(), c.onTop) << c.main;
    }
}

TEST_F(ClientAppSettingsTest, LinkPortIsASettingAndZeroTakesAnyFreePort) {
    // 70000 and -1 do not fit the 16-bit port; plain conversion would make them 4464 and 65535.
    // They must give the default and one note, while 0 is a legal value and gives none.
    const struct {
        const char* main;
        uint16_t port;
        size_t notes;
    } cases[] = {
        {"", CLocalLinkServer::kDefaultPort, 0},
        {"[LinkServer]\nPort=0\n", 0, 0},
        {"[LinkServer]\nPort=40111\n", 40111, 0},
        {"[LinkServer]\nPort=70000\n", CLocalLinkServer::kDefaultPort, 1},
        {"[LinkServer]\nPort=-1\n", CLocalLinkServer::kDefaultPort, 1},
    };
    for (const auto& c : cases) {
        Write("KestrelvanePRO.ini", c.main);
        // Present but empty, so that no note about a missing file adds to the count.
        Write("GeneralFile.ini", "");
        // A value no row expects, so a default seen below was really set by the read and not left
        // from before.
        SetLocalLinkPort(1);
        ReadStartSettings(dir);
        EXPECT_EQ(GetLocalLinkPort(), c.port) << c.main;
        EXPECT_EQ(TakeStartupNotes().size(), c.notes) << c.main;
    }
    // The port is global and TearDown does not restore it.
    SetLocalLinkPort(CLocalLinkServer::kDefaultPort);
}

TEST_F(ClientAppSettingsTest, DamagedValuesFallBackToTheDefaultsWithANote) {
    // Several kinds of damage at once: stray bytes, a word where a number belongs, an unclosed
    // section header and a port above 65535.
    Write("KestrelvanePRO.ini", "\xff\xfe garbage\n[ConfirmBox]\nEnable=yes\n[HotKey\nEnable=1\n[Gateway]\nCount=2\n"
                                "Host1=gw.example\nPort1=99999\nHost2=10.0.0.2\nPort2=39898\n");
    Write("GeneralFile.ini", "[FTP]\nEnable=abc\n");
    ReadStartSettings(dir);
    ReadOrderSettings();
    EXPECT_EQ(g_ConfirmOrders.load(), 1);
    // The switch behind [FTP] Enable: "abc" is no number, so it stays at its default of 1.
    EXPECT_EQ(g_UpdateCheckEnabled.load(), 1);
    EXPECT_EQ(g_HotkeysEnabled.load(), 0);  // a broken section header hides the key
    // Entry 1 is dropped for its port 99999 and entry 2 moves up to index 0; a bad entry does not
    // discard the good ones.
    ASSERT_EQ(g_WireSettings.gateways.size(), 1u);
    EXPECT_EQ(g_WireSettings.gateways[0].host, "10.0.0.2");
    const auto notes = TakeStartupNotes();
    // ConfirmBox, FTP, gateway entry 1, and one refusal line for each damaged file.
    EXPECT_EQ(notes.size(), 5u);
    // One notice a damaged file, however many of its settings are unreadable.
    std::vector<std::string> notices;
    // An empty string means that no notice is left, which ends the loop.
    for (std::string n = TakeUserNotice(); !n.empty(); n = TakeUserNotice()) notices.push_back(n);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find(dir + "/GeneralFile.ini"), std::string::npos) << notices[0];   // read first
    EXPECT_NE(notices[1].find(Main()), std::string::npos) << notices[1];
    ReadOrderSettings();   // read again: said once, the setting's line too
    EXPECT_EQ(TakeUserNotice(), "");
    EXPECT_TRUE(TakeStartupNotes().empty());
}

TEST_F(ClientAppSettingsTest, DefaultLayoutBecomesCurrentAndIsListedOnce) {
    // Init=1 is what asks for the default layout to be made current; the main file names no
    // current layout.
    Write("GeneralFile.ini", "[LayOut]\nInit=1\n");
    Write("KestrelvanePRO.ini", "[LayOut]\nLayOutNum=3\nLayOut1=A\nLayOut2=B\nLayOut3=DefaultLayout\n");
    ReadStartSettings(dir);
    PrepareCurrentLayout();
    EXPECT_EQ(pf::GetPrivateProfileString("LayOut", "CurLayOut", "", Main()), "DefaultLayout");
    EXPECT_EQ(pf::GetPrivateProfileInt("LayOut", "LayOutNum", 0, Main()), 3);
    // The fallback "none" shows that the key is absent: DefaultLayout was already third, so no
    // fourth entry may be added.
    EXPECT_EQ(pf::GetPrivateProfileString("LayOut", "LayOut4", "none", Main()), "none");

    // Now the list lacks it, so it is appended as LayOut2 and the count goes from 1 to 2.
    Write("KestrelvanePRO.ini", "[LayOut]\nLayOutNum=1\nLayOut1=A\n");
    PrepareCurrentLayout();
    EXPECT_EQ(pf::GetPrivateProfileInt("LayOut", "LayOutNum", 0, Main()), 2);
    EXPECT_EQ(pf::GetPrivateProfileString("LayOut", "LayOut2", "", Main()), "DefaultLayout");
}

TEST_F(ClientAppSettingsTest, LayoutEntryCountIsOneLessAboveOne) {
    // Only the paths matter here. The layout is read afresh on every PrepareCurrentLayout, so the
    // files may be written afterwards.
    ReadStartSettings(dir);
    Write("KestrelvanePRO.ini", "[LayOut]\nCurLayOut=Mine\n");
    // 0 stays 0, 1 stays 1 and 5 becomes 4: one is taken off only when the count is above one.
    for (const auto& [windows, expected] : {std::pair{"0", 0}, {"1", 1}, {"5", 4}}) {
        Write("data/Mine/layout.ini", std::string("[OBRI]\nWindows=") + windows + "\n");
        PrepareCurrentLayout();
        EXPECT_EQ(g_LayoutEntryCount.load(), expected) << windows;
    }
    // Without a current layout the entries are in MainIni itself.
    Write("KestrelvanePRO.ini", "[OBRI]\nWindows=3\n");
    PrepareCurrentLayout();
    EXPECT_EQ(g_LayoutEntryCount.load(), 2);
}

TEST_F(ClientAppSettingsTest, LayoutNameThatLeavesTheDataFolderIsNotUsed) {
    ReadStartSettings(dir);
    Write("KestrelvanePRO.ini", "[LayOut]\nCurLayOut=../../etc\n[OBRI]\nWindows=2\n");
    // Drops the notes about the files missing at ReadStartSettings, so the single note counted
    // below is the one for the layout name.
    TakeStartupNotes();
    PrepareCurrentLayout();
    // The name would climb out of the data folder, so the entries come from the main file instead:
    // Windows=2 gives 1.
    EXPECT_EQ(g_LayoutEntryCount.load(), 1);
    EXPECT_EQ(TakeStartupNotes().size(), 1u);
}

TEST_F(ClientAppSettingsTest, TogglingWritesZeroThenOne) {
    ReadStartSettings(dir);
    g_HotkeysEnabled.store(1);
    // Returns the new value and also writes it to the main file, creating the key if needed. It is
    // read back as text to check exactly what was stored.
    EXPECT_EQ(ToggleSetting(g_HotkeysEnabled, "HotKey", "Enable"), 0);
    EXPECT_EQ(pf::GetPrivateProfileString("HotKey", "Enable", "", Main()), "0");
    EXPECT_EQ(ToggleSetting(g_HotkeysEnabled, "HotKey", "Enable"), 1);
    EXPECT_EQ(pf::GetPrivateProfileString("HotKey", "Enable", "", Main()), "1");
}

// A first start in an empty folder: the data folder is made, so documents and layouts can be
// saved there at once; a folder spelled "DATA" is used as it is.
TEST_F(ClientAppSettingsTest, FirstStartMakesTheDataFolder) {
    ReadStartSettings(dir);
    const std::string doc = dir + "/data/Stocks1.sto";
    // The write does not create missing folders, which is why the folder has to exist before
    // anything is saved.
    EXPECT_FALSE(pf::WriteFileAtomic(doc, "x"));   // nowhere to put it yet
    ASSERT_TRUE(PrepareWorkingFolders());
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));
    EXPECT_EQ(DataFolder(), dir + "/data");
    EXPECT_TRUE(pf::WriteFileAtomic(doc, "x"));
    EXPECT_TRUE(PrepareWorkingFolders());   // a second start changes nothing
    EXPECT_TRUE(pf::FileExists(doc));

    std::filesystem::remove_all(dir + "/data");
    // Relies on a case-sensitive file system, where "DATA" and "data" are two different names.
    std::filesystem::create_directory(dir + "/DATA");
    ASSERT_TRUE(PrepareWorkingFolders());
    EXPECT_FALSE(std::filesystem::exists(dir + "/data"));
    EXPECT_EQ(DataFolder(), dir + "/DATA");
}

TEST_F(ClientAppSettingsTest, ADataFolderThatCannotBeMadeIsNoted) {
    ReadStartSettings(dir);
    TakeStartupNotes();
    // A plain file already holds the name, so the folder cannot be created beside it.
    Write("data", "a file where the folder should be");
    EXPECT_FALSE(PrepareWorkingFolders());
    const std::vector<std::string> notes = TakeStartupNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("data folder"), std::string::npos);
}

}  // namespace
