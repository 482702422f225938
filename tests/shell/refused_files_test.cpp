// Files the program refuses as damaged are never used silently: each refusal leaves one line in
// the connection log and one notice for the user, and files that are rewritten later keep a
// copy of the user's bytes. Absent and empty files are a first start and say nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/Layouts.h"
#include "shell/LinkRegistry.h"
#include "shell/MarketHours.h"
#include "shell/ReferenceData.h"
#include "shell/Updater.h"
#include "shell/controls/SessionState.h"
#include "trading/ExchangeRates.h"

namespace {

class RefusedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        char tmpl[] = "/tmp/kv_refused_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ReadStartSettings(dir);
        g_ConnectionLog.Open(dir + "/ConnectionStatus.txt", pf::LogStream::Mode::Truncate);
        TakeStartupNotes();
        ClearUserNotices();
    }
    void TearDown() override {
        g_ConnectionLog.Close();
        ClearUserNotices();
        TakeStartupNotes();
        g_LinkRegistry.Reset();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const { return pf::ReadFileText(dir + "/" + name).value_or("<none>"); }
    std::vector<std::string> Notices() {
        std::vector<std::string> out;
        for (std::string n = TakeUserNotice(); !n.empty(); n = TakeUserNotice()) out.push_back(n);
        return out;
    }
    // Lines of the connection log that hold `text`.
    int LogLinesWith(const std::string& text) const {
        std::ifstream in(dir + "/ConnectionStatus.txt");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
        return n;
    }
    // Exactly one notice, the string table's `noticeId` naming the file at `path`, and the
    // details once in the log (`detail`: a text of the line that only this refusal has).
    void ExpectOneRefusal(uint32_t noticeId, const std::string& path, const std::string& detail) {
        const auto notices = Notices();
        ASSERT_EQ(notices.size(), 1u) << path;
        EXPECT_EQ(notices[0], RefusedFileNotice(noticeId, path));
        EXPECT_NE(notices[0].find(path), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("ConnectionStatus.txt"), std::string::npos) << notices[0];
        EXPECT_EQ(LogLinesWith(detail), 1) << detail;
    }

    std::string dir;
};

TEST_F(RefusedFilesTest, AnImpossibleLayoutWindowCountIsRefused) {
    Write("KestrelvanePRO.ini", "[LayOut]\nCurLayOut=Mine\n");
    for (const char* windows : {"2147483647", "1000000", "-2147483648", "-1", "4001", "many"}) {
        SCOPED_TRACE(windows);
        Write("data/Mine/layout.ini", std::string("[OBRI]\nWindows=") + windows + "\n");
        g_LayoutEntryCount.store(77);
        PrepareCurrentLayout();
        EXPECT_EQ(g_LayoutEntryCount.load(), 0);
        if (std::string(windows) == "many")
            ExpectOneRefusal(IDS_REFUSED_SETTINGS, dir + "/data/Mine/layout.ini", "[OBRI] Windows is not a number");
        else
            ExpectOneRefusal(IDS_REFUSED_LAYOUT, dir + "/data/Mine/layout.ini", std::string("Windows=") + windows + " is");
    }
    Write("data/Mine/layout.ini", "[OBRI]\nWindows=4000\n");
    PrepareCurrentLayout();
    EXPECT_EQ(g_LayoutEntryCount.load(), 3999);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RefusedFilesTest, ADamagedLinkFileIsReportedAndKeptAside) {
    const std::string damaged("\x03\x00\xff\xffjunk", 8);
    Write("LinkManager.txt", damaged);
    EXPECT_FALSE(LoadLinkRegistryFile("LinkManager.txt"));
    ExpectOneRefusal(IDS_REFUSED_LINKS, dir + "/LinkManager.txt", "LinkManager.txt is damaged");
    EXPECT_EQ(Read("LinkManager.txt"), damaged);
    EXPECT_EQ(Read("LinkManager.txt.bad"), damaged);
    // The close saves the registry over it; the user's bytes stay in the copy.
    ASSERT_TRUE(SaveLinkRegistryFile("LinkManager.txt"));
    EXPECT_EQ(Read("LinkManager.txt.bad"), damaged);

    for (const char* firstStart : std::initializer_list<const char*>{"", nullptr}) {
        std::filesystem::remove(dir + "/LinkManager.txt");
        if (firstStart) Write("LinkManager.txt", firstStart);
        EXPECT_FALSE(LoadLinkRegistryFile("LinkManager.txt"));
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(g_LinkRegistry.Count(), 0);
    }
}

TEST_F(RefusedFilesTest, ACurrencyFileWithUnreadableRatesIsRefusedWhole) {
    const char* damaged[] = {
        "Code,USD,EUR\nEUR,1.08,abc\n",        // not a number
        "Code,USD,EUR\r\nEUR,1.08,\r\n",       // an empty cell would be a rate of 0
        "Code,USD,EUR\nGBP,1.27,1.16\nEUR,1.08,inf\n",
        "Code,USD,EUR\nEUR,1.08,1.0x\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        g_ExchangeRates.Reset();
        g_ExchangeRates.SetRateAt(3, 0, 2.5);
        Write("Currency.csv", text);
        LoadCurrencyTable(dir + "/Currency.csv");
        EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(3, 0), 2.5);   // nothing of it is taken
        EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(1, 0), 1.0);
        ExpectOneRefusal(IDS_REFUSED_RATES, dir + "/Currency.csv", std::string("(") + CheckCurrencyText(text));
        ClearUserNotices();
        // The same file again is not said again; a changed one is.
        LoadCurrencyTable(dir + "/Currency.csv");
        EXPECT_TRUE(Notices().empty());
    }
    // Rows and columns of other codes are not read, so they cannot damage it; empty is no damage.
    for (const char* text : {"Code,USD,XYZ\nEUR, 1.08 ,zz\nHKD,x,y\n", ""}) {
        g_ExchangeRates.Reset();
        Write("Currency.csv", text);
        LoadCurrencyTable(dir + "/Currency.csv");
        EXPECT_TRUE(Notices().empty()) << text;
    }
    EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(3, 0), 1.0);
    Write("Currency.csv", "Code,USD,XYZ\nEUR, 1.08 ,zz\n");
    LoadCurrencyTable(dir + "/Currency.csv");
    EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(3, 0), 1.08);
    g_ExchangeRates.Reset();
}

// Before the main frame has opened the connection log, the line waits as a startup note.
TEST_F(RefusedFilesTest, ARefusalBeforeTheLogIsOpenWaitsAsAStartupNote) {
    g_ConnectionLog.Close();
    Write("KestrelvanePRO.ini", "[OBRI]\nWindows=123456\n");
    PrepareCurrentLayout();
    const auto notes = TakeStartupNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Windows=123456"), std::string::npos) << notes[0];
    EXPECT_EQ(Notices(), std::vector<std::string>{RefusedFileNotice(IDS_REFUSED_LAYOUT, g_MainIniPath)});
}

// Numbers of the market hours, the updater and the main frame that do not read as numbers
// fall back to their defaults, each said once in the log, with one notice a file.
TEST_F(RefusedFilesTest, UnreadableNumbersOfEverySettingsReaderAreSaidOnce) {
    Write("KestrelvanePRO.ini", "[US]\nOpenHour=nine\nCloseMinute=45\n[LayOut]\nLayOutNum=two\nLayOut1=A\n");
    Write("GeneralFile.ini", "[FTP]\nPort=ftp\nActive=yes\n");
    for (int round = 0; round < 2; ++round) {
        CMarketHours hours;
        hours.Load(g_MainIniPath);
        EXPECT_EQ(hours.Region(0).openHour.load(), 9);
        EXPECT_EQ(hours.Region(0).closeMinute.load(), 45);
        const CUpdateSettings u = ReadUpdateSettings(g_GeneralIniPath, dir);
        EXPECT_EQ(u.port, 21);
        EXPECT_FALSE(u.activeMode);
        EXPECT_TRUE(ReadLayoutNames().empty());
    }
    for (const char* line : {"[US] OpenHour is not a number", "[LayOut] LayOutNum is not a number",
                             "[FTP] Port is not a number", "[FTP] Active is not a number"})
        EXPECT_EQ(LogLinesWith(line), 1) << line;
    const auto notices = Notices();
    EXPECT_EQ(notices, (std::vector<std::string>{RefusedFileNotice(IDS_REFUSED_SETTINGS, g_MainIniPath),
                                                 RefusedFileNotice(IDS_REFUSED_SETTINGS, g_GeneralIniPath)}));
}

}  // namespace
