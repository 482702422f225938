// The main frame's key-stroke log and key combinations, and the log rotation at start.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Ini.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "res/Resources.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv_frame_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (pf::LogStream* log : {&g_TradeLog, &g_KeyStrokeLog, &g_GeneralAlertLog, &g_SpecificAlertLog}) log->Close();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }
    std::string dir;
};

using KeyStrokeTest = TempDirTest;

constexpr pf::LPARAM kRepeat = pf::LPARAM(1) << 30;

TEST_F(KeyStrokeTest, CombinationCollectsModifiersAndStartsAfreshAtTheNextKey) {
    InitKeyNameTable();
    ASSERT_TRUE(g_KeyStrokeLog.Open(Path("KeyStroke.txt")));
    CKeyStrokeRecorder keys;
    keys.OnKeyMessage(pf::WM_KEYDOWN, pf::VK_CONTROL, 0, false);
    keys.OnKeyMessage(pf::WM_KEYDOWN, pf::VK_SHIFT, 0, false);
    keys.OnKeyMessage(pf::WM_KEYDOWN, pf::VK_F5, 0, false);
    EXPECT_EQ(keys.Combination(), "Ctrl+Shift+F5");
    EXPECT_TRUE(keys.Complete());
    // Held keys repeat and the keys go up: the combination stays.
    keys.OnKeyMessage(pf::WM_KEYDOWN, pf::VK_F5, kRepeat, false);
    keys.OnKeyMessage(pf::WM_KEYUP, pf::VK_F5, 0, false);
    keys.OnKeyMessage(pf::WM_KEYUP, pf::VK_SHIFT, 0, false);
    EXPECT_EQ(keys.Combination(), "Ctrl+Shift+F5");

    keys.OnKeyMessage(pf::WM_SYSKEYDOWN, pf::VK_MENU, 0, false);
    EXPECT_EQ(keys.Combination(), "Alt");
    keys.OnKeyMessage(pf::WM_SYSKEYDOWN, 'A', 0, false);
    EXPECT_EQ(keys.Combination(), "Alt+A");
    keys.OnKeyMessage(pf::WM_SYSKEYUP, 'A', 0, false);
    // Every key that goes up is logged by its name (a key without a name is left out).
    std::string expected;
    for (uint16_t vk : {uint16_t(pf::VK_F5), uint16_t(pf::VK_SHIFT), uint16_t('A')})
        if (const char* name = GetVirtualKeyName(vk)) expected += std::string(name) + " ";
    EXPECT_EQ(ReadAll(Path("KeyStroke.txt")), expected);
    EXPECT_EQ(expected.rfind("F5 ", 0), 0u);
}

TEST_F(KeyStrokeTest, NothingIsRecordedWhileAPasswordEditHasTheFocus) {
    res::RegisterAll();
    InitKeyNameTable();
    pf::MessageLoop loop;
    ASSERT_TRUE(g_KeyStrokeLog.Open(Path("KeyStroke.txt")));

    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LOGIN));
    dlg.GetDlgItem(IDC_LOGIN_PASSWORD)->SetFocus();
    ASSERT_TRUE(PasswordEditHasFocus());
    CKeyStrokeRecorder keys;
    for (pf::UINT vk : {pf::UINT('S'), pf::UINT('E'), pf::UINT('C')}) {
        keys.OnKeyMessage(pf::WM_KEYDOWN, vk, 0, PasswordEditHasFocus());
        keys.OnKeyMessage(pf::WM_KEYUP, vk, 0, PasswordEditHasFocus());
    }
    EXPECT_EQ(ReadAll(Path("KeyStroke.txt")), "");
    EXPECT_EQ(keys.Combination(), "");

    dlg.GetDlgItem(IDC_LOGIN_USER)->SetFocus();
    EXPECT_FALSE(PasswordEditHasFocus());
    keys.OnKeyMessage(pf::WM_KEYUP, 'U', 0, PasswordEditHasFocus());
    EXPECT_EQ(ReadAll(Path("KeyStroke.txt")), "U ");
    dlg.DestroyWindow();
}

using LogRotationTest = TempDirTest;

TEST_F(LogRotationTest, DailyLogsKeepOneDateAndTheTradeLogFive) {
    const std::string ini = Path("KestrelvanePRO.ini");
    Write("TradeLog.txt", "old trade\n");
    Write("KeyStroke.txt", "old keys ");
    g_TradeLog.Open(Path("TradeLog.txt"));

    // First start ever: the daily logs are emptied, the trade log stays.
    RotateLogs(dir, ini, LogDateText(2026, 1, 5, 1));
    EXPECT_EQ(pf::GetPrivateProfileString("TIME", "Init", "", ini), "Monday,January 05,2026");
    EXPECT_EQ(pf::GetPrivateProfileInt("Log", "DayCount", -1, ini), 1);
    EXPECT_EQ(ReadAll(Path("KeyStroke.txt")), "");
    EXPECT_EQ(ReadAll(Path("TradeLog.txt")), "old trade\n");

    // A second start on the same date changes nothing.
    g_KeyStrokeLog.WriteLine("today");
    RotateLogs(dir, ini, LogDateText(2026, 1, 5, 1));
    EXPECT_EQ(ReadAll(Path("KeyStroke.txt")), "today\n");
    EXPECT_EQ(pf::GetPrivateProfileInt("Log", "DayCount", -1, ini), 1);

    for (int day = 6; day <= 9; ++day) RotateLogs(dir, ini, LogDateText(2026, 1, day, day - 4));
    EXPECT_EQ(pf::GetPrivateProfileInt("Log", "DayCount", -1, ini), 5);
    EXPECT_EQ(ReadAll(Path("TradeLog.txt")), "old trade\n");

    // The sixth date empties the trade log and counts from 1 again.
    RotateLogs(dir, ini, LogDateText(2026, 1, 12, 1));
    EXPECT_EQ(pf::GetPrivateProfileInt("Log", "DayCount", -1, ini), 1);
    EXPECT_EQ(ReadAll(Path("TradeLog.txt")), "");
}

}  // namespace
