// Window registries: limits from [PageNum], slots, names, reset.
#include "shell/controls/WindowRegistry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"

namespace {

namespace fs = std::filesystem;

// Checks the window registries with windows that are never created; only their addresses matter,
// so no frame or message loop is needed. Limits come from the [PageNum] section of ini files
// written into a TempDir, which makes a directory of its own and deletes it when it goes out of
// scope. GetWindowRegistry hands out registries shared by the whole process, so tests using them
// read the limits first instead of trusting what an earlier test left. RegistryTest works on a
// registry of its own. Registries hold plain pointers, so a window should be unregistered or the
// registry reset before the window is deleted.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id separates parallel runs and the counter separates directories within one
        // run.
        path_ = fs::temp_directory_path() / ("kv_registry_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = path_ / name;
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is returned. An existing file of that name is overwritten.
        std::ofstream(p) << text;
        return p.string();
    }

private:
    fs::path path_;
};

int LimitOf(WindowKind k) { return GetWindowRegistry(k).Limit(); }

TEST(WindowLimits, DefaultsWithoutAnIniFile) {
    // A path that does not exist gives the built-in limits, which are 100 for some kinds and 1 for
    // others.
    ReadWindowLimits("/nonexistent/GeneralFile.ini");
    const std::map<WindowKind, int> expected = {
        {WindowKind::Stocks, 100},        {WindowKind::TradeManager, 1},    {WindowKind::AccountManager, 1},
        {WindowKind::Position, 1},        {WindowKind::AlertSetupView, 1},  {WindowKind::ChartCompareView, 100},
        {WindowKind::ChartTickView, 100}, {WindowKind::InfoBarView, 1},     {WindowKind::Baskets, 1},
        {WindowKind::ConnectionStatus, 1}, {WindowKind::Bullet, 1},         {WindowKind::ExchangeRateTable, 1},
        {WindowKind::ExchangeRateConverter, 1}, {WindowKind::TradeIdeasAlerts, 100}, {WindowKind::News, 100},
    };
    for (const auto& [kind, limit] : expected) EXPECT_EQ(LimitOf(kind), limit) << GetWindowKindInfo(kind).kindName;
}

TEST(WindowLimits, ReadFromPageNumAndBounded) {
    struct Case {
        const char* ini;   // the [PageNum] lines
        WindowKind kind;
        int limit;
    };
    // Values are held between 0 and 100: 250 gives 100 and -3 gives 0. ChartCompareView gets twice
    // the Chart value, so 30 gives 60, while 80 gives 160 and is cut to 100. TradeManager,
    // AlertSetupView and Bullet stay at 1 whatever is written here. Some keys differ from the kind
    // they set, such as Hammer for Axe and TopTen for TopList.
    const Case cases[] = {
        {"Stocks=250", WindowKind::Stocks, 100},
        {"Stocks=0", WindowKind::Stocks, 0},
        {"Stocks=-3", WindowKind::Stocks, 0},
        {"Stocks=7", WindowKind::Stocks, 7},
        {"Trademanager=5", WindowKind::TradeManager, 1},
        {"Ticker=300\nTopTen=12", WindowKind::Ticker, 100},
        {"Ticker=300\nTopTen=12", WindowKind::TopList, 12},
        {"", WindowKind::Baskets, 1},
        {"Baskets=0", WindowKind::Baskets, 0},
        {"Chart=30", WindowKind::ChartTickView, 30},
        {"Chart=30", WindowKind::ChartCompareView, 60},
        {"Chart=80", WindowKind::ChartCompareView, 100},
        {"Chart=-3", WindowKind::ChartCompareView, 0},
        {"AlertSetup=7", WindowKind::AlertSetupView, 1},
        {"AlertSetup=0", WindowKind::AlertSetupView, 1},
        {"Hammer=4", WindowKind::Axe, 4},
        {"REDI=3", WindowKind::INCA, 3},
        {"NewOption=9", WindowKind::OptionOrderBox, 9},
        {"FutureDome=2", WindowKind::FuturesDome, 2},
        {"Position=40", WindowKind::Position, 40},
        {"BULLET=9", WindowKind::Bullet, 1},
        {"ExRateConverter=5", WindowKind::ExchangeRateConverter, 5},
        {"stocks=5", WindowKind::Stocks, 5},   // keys without regard to case
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The same file is rewritten for each case, so a limit must come from the current lines
        // and not linger from the case before.
        const std::string ini = dir.Write("GeneralFile.ini", std::string("[PageNum]\n") + c.ini + "\n");
        ReadWindowLimits(ini);
        EXPECT_EQ(LimitOf(c.kind), c.limit) << c.ini << " -> " << GetWindowKindInfo(c.kind).kindName;
    }
}

TEST(WindowLimits, ResetEmptiesEveryRegistryAndClearsTheServerLock) {
    CFormViewUpdateWnd a(IDD_FORMVIEWUPDATEWND);
    CWindowRegistry& stocks = GetWindowRegistry(WindowKind::Stocks);
    // Puts the default limits back, since a low one left by an earlier test could refuse the
    // registration below.
    ReadWindowLimits("/nonexistent");
    ASSERT_EQ(stocks.Register(&a), 0);
    stocks.AssignDocumentName(0);
    // Raises the count without filling a slot, so the reset has to clear the count as well as the
    // slots.
    GetWindowRegistry(WindowKind::News).AddCountOnly();
    g_ServerLock.store(1);
    TempDir dir;
    ResetWindowRegistries(dir.Write("GeneralFile.ini", "[PageNum]\nStocks=3\n"));
    EXPECT_EQ(stocks.OpenCount(), 0);
    EXPECT_TRUE(stocks.IsFree(0));
    EXPECT_EQ(stocks.GetName(0), "");
    EXPECT_EQ(stocks.Limit(), 3);
    EXPECT_EQ(GetWindowRegistry(WindowKind::News).OpenCount(), 0);
    EXPECT_EQ(g_ServerLock.load(), 0);
    // The reset has already let go of the window, so its old slot no longer matches it.
    EXPECT_FALSE(stocks.Unregister(0, &a));   // nothing left to free
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { reg.SetLimit(100); }
    CWindowRegistry reg{WindowKind::Stocks};
    CFormViewUpdateWnd w[5];
};

TEST_F(RegistryTest, FirstFreeSlotBelowTheLimitAndRefusalWhenNone) {
    EXPECT_EQ(reg.Register(&w[0]), 0);
    EXPECT_EQ(reg.Register(&w[1]), 1);
    EXPECT_EQ(reg.Register(&w[2]), 2);
    EXPECT_EQ(reg.Register(&w[1]), 1);   // already in: keeps its slot, counted once
    EXPECT_EQ(reg.OpenCount(), 3);
    // Closing the second of three frees slot 1; the next window takes slot 1, not 3.
    EXPECT_TRUE(reg.Unregister(1, &w[1]));
    EXPECT_FALSE(reg.Unregister(1, &w[1]));
    // Both the slot and the window must match. A late or repeated call therefore cannot free a
    // slot that has since gone to another window.
    EXPECT_FALSE(reg.Unregister(0, &w[3]));   // a slot held by another window stays
    EXPECT_EQ(reg.Register(&w[3]), 1);
    EXPECT_EQ(reg.OpenCount(), 3);

    // At the limit a window is refused and no slot changes hands.
    reg.SetLimit(3);
    EXPECT_FALSE(reg.CanOpen());
    // -1 means refused. Slots 0 to 2 are taken and slot 3 lies at the limit.
    EXPECT_EQ(reg.Register(&w[4]), -1);
    EXPECT_EQ(reg.OpenCount(), 3);
    std::vector<CFormViewUpdateWnd*> seen;
    reg.ForEachWindow([&](int, CFormViewUpdateWnd* p) { seen.push_back(p); });
    // Windows are visited in slot order, not in order of registration: w[3] came last but sits in
    // slot 1.
    EXPECT_EQ(seen, (std::vector<CFormViewUpdateWnd*>{&w[0], &w[3], &w[2]}));
    // A lower limit leaves windows above it alone but gives no slot there.
    reg.SetLimit(1);
    EXPECT_TRUE(reg.Unregister(2, &w[2]));
    // Slot 2 is free again but lies above the limit of 1, and slot 0 is still held by w[0], so
    // there is no place.
    EXPECT_EQ(reg.Register(&w[2]), -1);
    reg.SetLimit(0);
    EXPECT_TRUE(reg.Unregister(0, &w[0]));
    // Slot 0 is free now, but a limit of 0 offers no slot at all.
    EXPECT_EQ(reg.Register(&w[0]), -1);
    EXPECT_EQ(reg.Register(nullptr), -1);
    reg.SetLimit(500);
    // A limit above the number of slots is cut down to it, so a slot number stays inside the
    // table.
    EXPECT_EQ(reg.Limit(), CWindowRegistry::kSlots);
}

TEST_F(RegistryTest, AllHundredSlotsThenRefused) {
    std::vector<std::unique_ptr<CFormViewUpdateWnd>> many;
    // One window more than there are slots. Each is allocated separately, so its address stays the
    // same while the vector grows.
    for (int i = 0; i < 101; ++i) many.push_back(std::make_unique<CFormViewUpdateWnd>());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(reg.Register(many[static_cast<size_t>(i)].get()), i);
    EXPECT_EQ(reg.Register(many[100].get()), -1);
    EXPECT_EQ(reg.OpenCount(), 100);
    EXPECT_EQ(reg.WindowAtLocked(99), many[99].get());
    // The windows are deleted at the end of this test body, before the fixture's registry, so the
    // registry has to give up its pointers first.
    for (int i = 0; i < 100; ++i) reg.Unregister(i, many[static_cast<size_t>(i)].get());
}

TEST_F(RegistryTest, DocumentNamesAreUniqueWithinTheKind) {
    reg.Register(&w[0]);
    reg.Register(&w[1]);
    reg.Register(&w[2]);
    EXPECT_EQ(reg.AssignDocumentName(0), "Stocks1.sto");
    EXPECT_EQ(reg.AssignDocumentName(1), "Stocks2.sto");
    EXPECT_EQ(reg.AssignDocumentName(2), "Stocks3.sto");
    reg.Unregister(1, &w[1]);
    // Unregistering clears the name along with the slot, which is why Stocks2.sto can be given out
    // again below.
    EXPECT_EQ(reg.GetName(1), "");
    reg.Register(&w[3]);
    EXPECT_EQ(reg.AssignDocumentName(1), "Stocks2.sto");
    EXPECT_TRUE(reg.IsNameUsed("STOCKS3.STO"));
    // The second argument leaves slot 2 out of the search, so a window's own name does not count
    // as taken.
    EXPECT_FALSE(reg.IsNameUsed("Stocks3.sto", 2));
    EXPECT_EQ(reg.AssignDocumentName(7), "");   // a free slot gets no name
    // A name is bounded to the slot's 99 characters.
    EXPECT_TRUE(reg.SetName(0, std::string(300, 'n')));
    EXPECT_EQ(reg.GetName(0).size(), 99u);
    // Slot 50 holds no window and so takes no name; a slot number out of range, as in the next
    // check, reads as an empty name.
    EXPECT_FALSE(reg.SetName(50, "x"));
    EXPECT_EQ(reg.GetName(-1), "");
    // Count-only windows take no slot.
    reg.AddCountOnly();
    // Three windows in slots and one that is only counted make four.
    EXPECT_EQ(reg.OpenCount(), 4);
    reg.RemoveCountOnly();
    EXPECT_EQ(reg.OpenCount(), 3);
    // Handles are collected from the three occupied slots.
    EXPECT_EQ(reg.CollectHandles().size(), 3u);
    reg.Reset();
    EXPECT_EQ(reg.OpenCount(), 0);
}

TEST(WindowKindInfoTable, NamesExtensionsAndLookup) {
    EXPECT_EQ(FindWindowKind("Stocks"), WindowKind::Stocks);
    EXPECT_EQ(FindWindowKind("stocks"), std::nullopt);   // exact
    EXPECT_EQ(FindWindowKind("ブレット"), WindowKind::Bullet);
    EXPECT_EQ(FindWindowKind("接続"), WindowKind::ConnectionStatus);
    // Wrapped in a string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(GetWindowKindInfo(WindowKind::Stocks).extension), ".sto");
    EXPECT_EQ(GetWindowKindInfo(WindowKind::Stocks).resourceId, 103u);
    // An extension need not follow from the kind's name, so it has to be looked up in the table.
    EXPECT_EQ(std::string(GetWindowKindInfo(WindowKind::ISLD).extension), ".ecn");
    EXPECT_EQ(GetWindowKindInfo(WindowKind::MarketView).resourceId, 129u);
}

TEST(WindowDocumentFolder, DataBelowTheWorkingDirectoryInAnyCase) {
    TempDir dir;
    // The working directory belongs to the whole process. It is put back at the end, before
    // TempDir deletes the directory, and the checks in between are EXPECTs so that a failure still
    // gets there.
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    // With no such folder yet, the path falls back to "data" in lower case and the file name as
    // given.
    EXPECT_EQ(GetWindowDocumentPath("Stocks1.sto"), (dir.path() / "data" / "Stocks1.sto").string());
    fs::create_directories(dir.path() / "DATA");
    // Folder and file now exist in capitals, so the spelling on disk is returned. Stocks2.sto has
    // no match and keeps the spelling it was asked for with.
    std::ofstream(dir.path() / "DATA" / "STOCKS1.STO") << "x";
    EXPECT_EQ(GetWindowDocumentFolder(), (dir.path() / "DATA").string());
    EXPECT_EQ(GetWindowDocumentPath("Stocks1.sto"), (dir.path() / "DATA" / "STOCKS1.STO").string());
    EXPECT_EQ(GetWindowDocumentPath("Stocks2.sto"), (dir.path() / "DATA" / "Stocks2.sto").string());
    fs::current_path(old);
}

}  // namespace
