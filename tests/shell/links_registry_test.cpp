// The link registry: groups, binding of saved records to reopened windows, symbols, the link
// file byte for byte and its refusal when damaged.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "shell/ClientApp.h"
#include "shell/LinkRegistry.h"

namespace {

// Checks CLinkRegistry against a file image built by hand: PutRecord and GoldenFile lay down the
// bytes, while BuildGolden makes the same groups through calls, and SaveBytes has to agree.
// Snapshot and Members list the newest entry first, but the file holds the oldest first, so
// indexes in the checks run opposite to the order of adding. Records carry a window id for the
// current session and a layoutId that survives saving; loading leaves them unbound until a window
// claims them by layoutId or by name. Later tests cover edits from the dialog, the file's location
// and concurrent use.
std::unique_ptr<CLinkedOb> Rec(const char* name, int32_t window, int32_t layoutId, int32_t bound,
                               const char* symbol = "") {
    auto r = std::make_unique<CLinkedOb>();
    r->SetName(name);
    r->SetSymbol(symbol);
    r->window = window;
    r->layoutId = layoutId;
    r->bound = bound;
    return r;
}

// One record as the file holds it.
void PutRecord(std::vector<uint8_t>& b, bool first, int32_t window, const char* symbol, int32_t bound,
               const char* name, int32_t layoutId) {
    // Low byte first whatever the host's order: 7 becomes 07 00 00 00 and -1 becomes four FF
    // bytes.
    auto le32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    // Texts fill a fixed 50 bytes: USMSFT takes 6 and is followed by 44 zeros.
    auto text50 = [&](const char* s) {
        const size_t n = std::strlen(s);
        for (size_t i = 0; i < 50; ++i) b.push_back(i < n ? static_cast<uint8_t>(s[i]) : 0);
    };
    // The first object spells out its class, as MFC archives do: a new-class mark, schema 1, the
    // name length 9 and the name. Later objects only refer back to that class by its index, 1.
    if (first) {
        const uint8_t tag[] = {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00, 'C', 'L', 'i', 'n', 'k', 'e', 'd', 'O', 'b'};
        b.insert(b.end(), std::begin(tag), std::end(tag));
    } else {
        b.push_back(0x01);
        b.push_back(0x80);
    }
    // These fields take 4 + 4 + 50 + 4 + 50 + 4 = 116 bytes. The test with the unterminated name
    // counts back from the end, so it depends on name and layoutId staying last.
    le32(window);
    le32(-1);
    text50(symbol);
    le32(bound);
    text50(name);
    le32(layoutId);
}

// Two groups: a chart (window 7) with a stock box and a ticker as children, added in that
// order, then a stock box (window 9) alone.
std::vector<uint8_t> GoldenFile() {
    // The count covers parents and children together, here 2 + 2. A child's first field holds its
    // parent's window, 7, and its own id appears only in layoutId.
    std::vector<uint8_t> b = {0x04, 0x00};
    PutRecord(b, true, 7, "USMSFT", 1, "Chart", 7);
    PutRecord(b, false, 7, "USMSFT", 0, "Stocks", 11);
    PutRecord(b, false, 7, "USIBM", 0, "Ticker", 12);
    PutRecord(b, false, 9, "", 1, "Stocks", 9);
    return b;
}

class LinkRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("links_reg_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& b) {
        ASSERT_TRUE(pf::WriteFileAtomic(Path(name), b));
    }
    // The chart group and the lone stock box, built as windows would.
    void BuildGolden(CLinkRegistry& r) {
        r.AddGroup(Rec("Chart", 7, 7, 1, "USMSFT"));
        // Members go in with bound 1, yet GoldenFile has 0 for them: in the file this field tells
        // a parent (1) from a child (0), not an open window from a closed one.
        r.AddMember(Rec("Stocks", 11, 11, 1, "USMSFT"), 7);
        r.AddMember(Rec("Ticker", 12, 12, 1, "USIBM"), 7);
        r.AddGroup(Rec("Stocks", 9, 9, 1));
    }

    std::filesystem::path dir_;
};

TEST_F(LinkRegistryTest, SavesTheObjectListByteForByteAndReadsItBack) {
    CLinkRegistry reg;
    BuildGolden(reg);
    EXPECT_EQ(reg.SaveBytes(), GoldenFile());

    ASSERT_TRUE(reg.Save(Path("LinkManager.txt")));
    CLinkRegistry back;
    ASSERT_TRUE(back.Load(Path("LinkManager.txt")));
    // Loaded records are unbound until their windows reopen, and are written back as they were.
    const auto groups = back.Snapshot();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_STREQ(groups[1].parent.name, "Chart");
    // The file holds 1 here as the parent mark; in memory the record still starts unbound, and
    // SaveBytes below writes the 1 again.
    EXPECT_EQ(groups[1].parent.bound, 0);
    ASSERT_EQ(groups[1].children.size(), 2u);
    EXPECT_STREQ(groups[1].children[0].name, "Ticker");
    // The parent's 7 stored in this field is not taken as the child's window. The child's own id,
    // 12, is kept in layoutId for binding later.
    EXPECT_EQ(groups[1].children[0].window, -1);
    EXPECT_EQ(groups[1].children[0].layoutId, 12);
    EXPECT_EQ(back.SaveBytes(), GoldenFile());
}

TEST_F(LinkRegistryTest, PaddingAfterTextsIsZeroWhateverTheFieldHeld) {
    CLinkRegistry reg;
    auto parent = Rec("Chart", 7, 7, 1);
    std::memset(parent->symbol, 'x', sizeof parent->symbol);
    // Copies six letters and the terminator, leaving x in the rest of the field. Saving must stop
    // at the terminator and write zeros after it.
    std::memcpy(parent->symbol, "USMSFT", 7);
    reg.AddGroup(std::move(parent));
    std::vector<uint8_t> want = {0x01, 0x00};
    PutRecord(want, true, 7, "USMSFT", 1, "Chart", 7);
    EXPECT_EQ(reg.SaveBytes(), want);
}

TEST_F(LinkRegistryTest, ReopenedWindowsBindTheirOwnRecordsById) {
    CLinkRegistry reg;
    std::vector<uint8_t> b = {0x03, 0x00};
    PutRecord(b, true, 7, "USMSFT", 1, "Chart", 7);
    PutRecord(b, false, 7, "USMSFT", 0, "Chart", 8);   // the second chart follows the first
    PutRecord(b, false, 8, "USIBM", 1, "Chart", 8);
    reg.LoadBytes(b);

    EXPECT_EQ(reg.BindWindow("Chart", 500, -1), 0) << "a window without a saved id binds nothing";
    // Binds the parent record with layoutId 8 and also the child record with that id under the
    // first chart. The result counts the parent only, so it is 1 and not 2.
    EXPECT_EQ(reg.BindWindow("Chart", 501, 8), 1);   // the second chart, not the first of its name
    EXPECT_EQ(reg.BindWindow("Stocks", 502, 7), 0) << "the name must match too";
    EXPECT_EQ(reg.BindWindow("Chart", 503, 7), 1);

    // 501 is now the child of 503 and the parent of its own group.
    EXPECT_EQ(reg.BroadcastSymbol(503, "USAAPL"), std::vector<int32_t>{501});
    ASSERT_NE(reg.FindGroup(501), nullptr);
    EXPECT_EQ(reg.FindGroup(501)->Count(), 0);
    EXPECT_EQ(reg.FindGroup(7), nullptr) << "stale ids of the file name no open window";
}

TEST_F(LinkRegistryTest, TradeManagerBindsByNameAndChildRecordsEverywhere) {
    CLinkRegistry reg;
    reg.AddGroup(Rec("Chart", 5, 5, 1));
    reg.AddMember(Rec("TradeManager", -1, 30, 0), 5);
    reg.AddGroup(Rec("TradeManager", 30, 30, 0));
    // Matches on the name alone, without the saved id 30. The child record under Chart is bound by
    // the same call, which the broadcast below shows, but only the parent is counted.
    EXPECT_EQ(reg.BindByName("TradeManager", 77), 1);
    EXPECT_EQ(reg.BindByName("TradeManager", 78), 0) << "only one unbound parent of that name";
    EXPECT_EQ(reg.BroadcastSymbol(5, "USMSFT"), std::vector<int32_t>{77});
}

TEST_F(LinkRegistryTest, SymbolsReachBoundChildrenNewestFirstAndStayInTheRecords) {
    CLinkRegistry reg;
    reg.AddGroup(Rec("Chart", 1, 1, 1));
    reg.AddMember(Rec("Stocks", 2, 2, 1), 1);
    reg.AddMember(Rec("Ticker", -1, 44, 0), 1);   // not open: skipped
    reg.AddMember(Rec("Axe", 3, 3, 1), 1);
    reg.AddGroup(Rec("Stocks", 2, 2, 1));
    reg.AddMember(Rec("Chart", 1, 1, 1), 2);

    // The members stand as Axe, Ticker, Stocks. Ticker is unbound and is skipped, which leaves 3
    // and then 2.
    EXPECT_EQ(reg.BroadcastSymbol(1, "USMSFT"), (std::vector<int32_t>{3, 2}));
    EXPECT_TRUE(reg.BroadcastSymbol(99, "USMSFT").empty());
    // Changes the window's own group and its record as a child elsewhere. The result tells whether
    // the window heads a group, so window 3 gives false.
    EXPECT_TRUE(reg.UpdateSymbol(2, "USIBM"));
    EXPECT_FALSE(reg.UpdateSymbol(3, "USIBM")) << "a child only";

    const auto groups = reg.Snapshot();
    EXPECT_STREQ(groups[0].parent.symbol, "USIBM");          // the stock box's own group
    EXPECT_STREQ(groups[1].parent.symbol, "USMSFT");
    // Stocks was added first, so it comes last of the three children.
    EXPECT_STREQ(groups[1].children[2].symbol, "USIBM");     // its record in the chart's group
    EXPECT_STREQ(groups[1].children[1].symbol, "") << "unbound records keep their symbol";

    // Closing the stock box removes its group and its memberships.
    EXPECT_TRUE(reg.RemoveGroup(2));
    // RemoveGroup drops only the group that the window heads; without this second call the chart
    // would go on listing window 2 as a child.
    reg.RemoveMemberEverywhere(2);
    EXPECT_EQ(reg.BroadcastSymbol(1, "USAAPL"), std::vector<int32_t>{3});
    EXPECT_FALSE(reg.RemoveGroup(2));
}

TEST_F(LinkRegistryTest, LinkWindowsAddsOnceThenUpdates) {
    CLinkRegistry reg;
    reg.AddGroup(Rec("Stocks", 1, 1, 1));
    LinkWindows(reg, 1, 2, "USMSFT", "Chart");
    // The pair is already linked, so the existing record gets the new symbol instead of a second
    // record being added.
    LinkWindows(reg, 1, 2, "USIBM", "Chart");
    LinkWindows(reg, 42, 2, "USIBM", "Chart");   // no such group: nothing
    const auto members = reg.FindGroup(1)->Members();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_STREQ(members[0].symbol, "USIBM");
    EXPECT_EQ(members[0].layoutId, 2);
    EXPECT_EQ(members[0].bound, 1);
    EXPECT_EQ(reg.Count(), 1);
}

TEST_F(LinkRegistryTest, OrphanChildrenAreDroppedAndOverlongTextsCut) {
    std::vector<uint8_t> b = {0x02, 0x00};
    PutRecord(b, true, 3, "", 0, "Ticker", 3);   // a child without a parent before it
    PutRecord(b, false, 4, "", 1, "Chart", 4);
    // An unterminated name in the file.
    std::fill(b.end() - 4 - 50, b.end() - 4, static_cast<uint8_t>('N'));
    CLinkRegistry reg;
    reg.LoadBytes(b);
    const auto groups = reg.Snapshot();
    // The orphan is not attached to the parent that follows it; only Chart remains, without
    // children.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].children.empty());
    // All 50 bytes of the name were overwritten with N, so loading keeps 49 and uses the last
    // place for the terminator.
    EXPECT_EQ(std::strlen(groups[0].parent.name), 49u);
}

TEST_F(LinkRegistryTest, DamagedFilesAreRefusedWholeAndAMissingOneEmpties) {
    const std::vector<uint8_t> good = GoldenFile();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case changes one thing in a good file. Offsets count from the start: bytes 0-1 are the
    // record count, 2-3 the new-class mark, 4-5 the schema, 6-7 the name length, and the class
    // name begins at 8.
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)});
    cases.push_back({"trailing bytes", good});
    cases.back().bytes.push_back(0);
    cases.push_back({"more records counted than held", good});
    cases.back().bytes[0] = 5;
    cases.push_back({"another class", good});
    cases.back().bytes[8] = 'X';
    cases.push_back({"another schema", good});
    cases.back().bytes[4] = 2;
    cases.push_back({"null object", {0x01, 0x00, 0x00, 0x00}});
    cases.push_back({"empty file", {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLinkRegistry reg;
        // Gives the registry content of its own, so a load that fails halfway would show as a
        // changed count or symbol.
        reg.AddGroup(Rec("Stocks", 1, 1, 1, "USMSFT"));
        WriteBytes("bad.txt", c.bytes);
        std::string error;
        EXPECT_FALSE(reg.Load(Path("bad.txt"), &error));
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(reg.Count(), 1) << "the registry stays as it was";
        EXPECT_STREQ(reg.Snapshot()[0].parent.symbol, "USMSFT");
    }

    CLinkRegistry reg;
    reg.AddGroup(Rec("Stocks", 1, 1, 1));
    // Also returns false, but unlike a damaged file a missing one clears the registry.
    EXPECT_FALSE(reg.Load(Path("missing.txt")));
    EXPECT_EQ(reg.Count(), 0);
}

TEST_F(LinkRegistryTest, DialogReplacementKeepsRecordsOfWindowsNotOpen) {
    CLinkRegistry reg;
    reg.AddGroup(Rec("Chart", -5, 40, 0));                 // saved, not reopened
    reg.AddGroup(Rec("Stocks", 1, 1, 1));
    reg.AddMember(Rec("Ticker", -1, 41, 0), 1);            // saved child, not reopened
    reg.AddMember(Rec("Axe", 2, 2, 1), 1);
    reg.AddGroup(Rec("Axe", 2, 2, 1));

    LinkGroupCopy stocks;
    stocks.parent = *Rec("Stocks", 1, 1, 1);
    // The layoutId of 999 differs from the window on purpose: the replacement must store 6, the
    // window's own id.
    stocks.children.push_back(*Rec("MarketView", 6, 999, 1));
    LinkGroupCopy closed;   // its window closed while the dialog was open
    closed.parent = *Rec("TopList", 8, 8, 1);
    // TopList has no bound group in the registry, so its copy is ignored rather than added. For
    // Stocks, MarketView replaces the open child Axe, while the unbound Ticker is kept after it.
    reg.ReplaceBoundGroups({stocks, closed});

    const auto groups = reg.Snapshot();
    // Axe, Stocks and Chart, newest first; the replaced group keeps its place.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_STREQ(groups[1].parent.name, "Stocks");
    ASSERT_EQ(groups[1].children.size(), 2u);
    EXPECT_STREQ(groups[1].children[0].name, "MarketView");
    EXPECT_EQ(groups[1].children[0].layoutId, 6);
    EXPECT_STREQ(groups[1].children[1].name, "Ticker");
    EXPECT_STREQ(groups[2].parent.name, "Chart");
    EXPECT_EQ(reg.FindGroup(2)->Count(), 0) << "a group the dialog did not list stays";
}

TEST_F(LinkRegistryTest, LinkFileLivesInTheLayoutFolderOrTheWorkingDirectory) {
    const std::string savedDir = g_WorkingDir, savedIni = g_MainIniPath;
    g_WorkingDir = dir_.string();
    g_MainIniPath = Path("KestrelvanePRO.ini");
    std::filesystem::create_directories(dir_ / "data" / "Day");

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LinkFilePath reads it. Each later write truncates the file and starts over.
    std::ofstream(g_MainIniPath) << "[LayOut]\nCurLayOut=\n";
    EXPECT_EQ(LinkFilePath("LinkManager.txt"), pf::JoinPath(dir_.string(), "LinkManager.txt"));
    std::ofstream(g_MainIniPath) << "[LayOut]\nCurLayOut=DAY\n";
    // The ini says DAY, but the path has to carry Day, as the folder is spelled.
    EXPECT_EQ(LinkFilePath("LinkManager.txt"), (dir_ / "data" / "Day" / "LinkManager.txt").string());
    // A layout name that climbs out of the data folder yields no path and an error text, and
    // saving fails as well.
    std::ofstream(g_MainIniPath) << "[LayOut]\nCurLayOut=../../etc\n";
    std::string error;
    EXPECT_FALSE(LinkFilePath("LinkManager.txt", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SaveLinkRegistryFile("LinkManager.txt"));
    EXPECT_FALSE(LinkFilePath("../LinkManager.txt"));

    // EXPECT checks do not leave the test, so a failed one above still reaches this restore.
    g_WorkingDir = savedDir;
    g_MainIniPath = savedIni;
}

// Two workers broadcast, update and link while this thread empties and refills the registry. Their
// results are not checked, because group 1 may be present or gone at any call; the test passes by
// running to the end.
TEST_F(LinkRegistryTest, ResetWhileWorkersBroadcastIsSafe) {
    CLinkRegistry reg;
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&] {
            while (!stop.load()) {
                reg.BroadcastSymbol(1, "USMSFT");
                reg.UpdateSymbol(2, "USIBM");
                LinkWindows(reg, 1, 3, "USAAPL", "Axe");
            }
        });
    for (int i = 0; i < 300; ++i) {
        reg.Reset();
        reg.AddGroup(Rec("Chart", 1, 1, 1));
        reg.AddMember(Rec("Stocks", 2, 2, 1), 1);
        // Runs in 100 of the 300 rounds, so the workers also meet a load in progress.
        if (i % 3 == 0) reg.LoadBytes(GoldenFile());
    }
    // Has to come before the joins, since the workers loop until they see it.
    stop.store(true);
    for (auto& w : workers) w.join();
    SUCCEED();
}

}  // namespace
