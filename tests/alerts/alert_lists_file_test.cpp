// The outside alert window's symbol lists kept across restarts: the file's reader and writer,
// the store that keeps its lists there, and the window finding them again after a restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "alerts/AlertListsFile.h"
#include "alerts/StandInAlertControl.h"
#include "platform/base/File.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "tests/alerts/outside_alerts_fixture.h"
#include "trading/PositionList.h"

namespace {

using Strings = std::vector<std::string>;
using outside_test::OutsideAlertsTest;
using Lists = std::vector<CAlertSymbolListRecord>;
constexpr const char* kHeader = "Kestrelvane alert symbol lists 1\n";

TEST(AlertListsFile, WritesAndReadsBackEveryListInOrder) {
    const Lists lists = {{1, "LONG POSITION", {"MSFT", "/ESZ6"}},
                         {9, "\xE7\x9B\xA3\xE8\xA6\x96", {}},   // 監視
                         {3, "a, b", {"7203"}}};
    const std::string text = FormatAlertListsFile(lists);
    EXPECT_EQ(text, std::string(kHeader) + "L,1,LONG POSITION\nS,MSFT\nS,/ESZ6\nL,9,\xE7\x9B\xA3\xE8\xA6\x96\nL,3,a, b\nS,7203\n");
    EXPECT_EQ(ParseAlertListsFile(text), lists);
    EXPECT_EQ(ParseAlertListsFile(kHeader), Lists{});
    // Line ends of another system and blank lines are read too.
    EXPECT_EQ(ParseAlertListsFile("Kestrelvane alert symbol lists 1\r\nL,2,X\r\n\r\nS,IBM\r\n"),
              (Lists{{2, "X", {"IBM"}}}));
}

TEST(AlertListsFile, RefusesADamagedFileWhole) {
    const std::string h = kHeader;
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "an empty file"},
        {"L,1,X\n", "not an alert symbol list file"},
        {h + "L,1,X\nS,IBM\nQ,2\n", "an unknown line"},
        {h + "S,IBM\nL,1,X\n", "a symbol before any list"},
        {h + "L,1,X\nL,1,Y\n", "twice"},
        {h + "L,0,X\n", "1 or more"},
        {h + "L,2147483648,X\n", "1 or more"},
        {h + "L,1x,X\n", "1 or more"},
        {h + "L,1\n", "without a name"},
        {h + "L,1,\n", "empty"},
        {h + "L,1," + std::string(64, 'N') + "\n", "longer than 63"},
        {h + "L,1,\xE9\x8A\n", "not UTF-8"},
        {h + "L,1,X\x01Y\n", "control character"},
        {h + "L,1,X\nS,I,BM\n", "comma"},
        {h + "L,1,X\nS,IBM\nS,IBM\n", "twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(ParseAlertListsFile(c.text, &why), std::nullopt);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string many = h;
    for (int i = 1; i <= kAlertListsFileMaxLists + 1; ++i) many += "L," + std::to_string(i) + ",N\n";
    EXPECT_EQ(ParseAlertListsFile(many), std::nullopt);
}

class AlertListsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kv_alert_lists_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / kAlertListsFileName).string();
        TakeStartupNotes();
        ClearUserNotices();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(AlertListsStoreTest, EveryChangeIsKeptAndTheNextStartFindsIt) {
    CStandInAlertStore first;
    first.KeepInFile(path_);   // none yet: a first start, said nowhere
    EXPECT_TRUE(first.Lists().empty());
    first.Commit(4, "TECH");
    first.AddSymbol(4, "AAPL");
    first.AddSymbol(4, "IBM");
    first.Commit(5, "GONE");
    first.Delete(5);
    first.RemoveSymbol(4, "AAPL");
    EXPECT_EQ(pf::ReadFileText(path_), std::string(kHeader) + "L,4,TECH\nS,IBM\n");
    // Nothing but the file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

    CStandInAlertStore next;
    next.KeepInFile(path_);
    EXPECT_EQ(next.Lists(), first.Lists());
    EXPECT_TRUE(TakeStartupNotes().empty());
    EXPECT_EQ(TakeUserNotice(), "");
}

TEST_F(AlertListsStoreTest, ADamagedFileIsRefusedWholeWithANoticeAndKeptAside) {
    const std::string damaged = std::string(kHeader) + "L,4,TECH\nS,IBM\nL,4,AGAIN\n";
    ASSERT_TRUE(pf::WriteFileAtomic(path_, damaged));
    CStandInAlertStore store;
    store.Commit(1, "BEFORE");
    store.KeepInFile(path_);
    EXPECT_TRUE(store.Lists().empty());   // not the first list of the file either
    // The log names the damage; the user's notice (the string table's words) names the file.
    const std::string notice = TakeUserNotice();
    EXPECT_NE(notice.find(path_), std::string::npos) << notice;
    const Strings notes = TakeStartupNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(path_ + " is damaged and was not used (line 4: list id 4 twice)"), std::string::npos)
        << notes[0];
    // The user's bytes are beside the file; the next change writes a sound file.
    bool copied = false;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().string() != path_) copied = copied || pf::ReadFileText(e.path().string()) == damaged;
    EXPECT_TRUE(copied);
    store.Commit(2, "NEW");
    EXPECT_EQ(pf::ReadFileText(path_), std::string(kHeader) + "L,2,NEW\n");
}

// The window's point of view: the lists of the last run are there when it opens.
class AlertListsWindowTest : public OutsideAlertsTest {
protected:
    void SetUp() override {
        OutsideAlertsTest::SetUp();
        ResetAlertControlClasses();   // the stand-ins, on the process's store
        oldWorkingDir_ = g_WorkingDir;
        g_WorkingDir = dir_.string();
        path_ = (dir_ / kAlertListsFileName).string();
    }
    void TearDown() override {
        OutsideAlertsTest::TearDown();
        g_WorkingDir = oldWorkingDir_;
        StandInAlertStore()->KeepInFile("");
    }
    std::string oldWorkingDir_;
    std::string path_;
};

TEST_F(AlertListsWindowTest, TheWindowFindsTheListsOfTheLastRun) {
    ASSERT_TRUE(pf::WriteFileAtomic(path_, std::string(kHeader) +
                                               "L,1,LONG POSITION\nL,2,SHORT POSITION\nL,3,RECENT TRADE\n"
                                               "L,4,TECH\nS,AAPL\nS,IBM\n"));
    engine_->GetStockCashLongs()->AddTranche({}, "USMSFT");
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return w->GetListsRequested() == 0 && Lists().Count() == 4; }));
    const CSymbolList* tech = Lists().FindFirst("TECH");
    ASSERT_NE(tech, nullptr);
    EXPECT_EQ(tech->GetListId(), 4);
    ASSERT_EQ(tech->Count(), 2);
    EXPECT_EQ(tech->At(1)->symbol, "IBM");
    // What the window changes is in the file at once: the position list it rebuilt, a linked symbol.
    w->ReceiveLinkedSymbol("USNVDA", 0);
    ASSERT_TRUE(PumpUntil([&] {
        return StandInAlertStore()->Find(3)->symbols == Strings{"NVDA"} && !StandInAlertStore()->HasPendingWrite();
    }));
    CStandInAlertStore restarted;
    restarted.KeepInFile(path_);
    EXPECT_EQ(restarted.Lists(), StandInAlertStore()->Lists());
    EXPECT_EQ(restarted.Find(1)->symbols, Strings{"MSFT"});
}

// A position list rebuilt with 2,000 symbols is one change: the file is written once, with
// every symbol.
TEST_F(AlertListsWindowTest, ARebuiltListOfManySymbolsIsWrittenOnce) {
    ASSERT_TRUE(pf::WriteFileAtomic(path_, std::string(kHeader) +
                                               "L,1,LONG POSITION\nL,2,SHORT POSITION\nL,3,RECENT TRADE\n"));
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    const auto& store = StandInAlertStore();
    ASSERT_TRUE(PumpUntil([&] { return w->GetListsRequested() == 0 && !store->HasPendingWrite(); }));
    Strings symbols;
    for (int i = 0; i < 2000; ++i) {
        symbols.push_back("S" + std::to_string(i));
        engine_->GetStockCashLongs()->AddTranche({}, "US" + symbols.back());
    }
    std::sort(symbols.begin(), symbols.end());
    const int before = store->WriteCount();
    Feed(w, "\x01k\x03");
    ASSERT_TRUE(PumpUntil([&] { return !store->HasPendingWrite(); }));
    EXPECT_EQ(store->WriteCount(), before + 1);
    CStandInAlertStore restarted;
    restarted.KeepInFile(path_);
    ASSERT_TRUE(restarted.Find(1).has_value());
    Strings written = restarted.Find(1)->symbols;
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, symbols);
}

}  // namespace
