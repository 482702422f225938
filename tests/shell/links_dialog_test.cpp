// The link dialog: which windows are offered as parents and as children, moving entries
// between the lists, and OK / Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/LinkManagerDlg.h"
#include "shell/LinkRegistry.h"

namespace {

// Parents by window id: 1 OptionBox, 2 Chart, 3 Stocks, 4 TradeManager, 5 TopList, 6 Ticker,
// 7 Position, 8 Alerts, 9 MarketView, 10 a second OptionBox.
const char* const kNames[] = {"OptionBox", "Chart", "Stocks", "TradeManager", "TopList",
                              "Ticker", "Position", "Alerts", "MarketView", "OptionBox"};

// Gives layoutId the same value as window, so a seeded record's saved id and open id agree. bound
// is 1 for an open window and 0 for one that is saved but not reopened.
std::unique_ptr<CLinkedOb> Rec(const char* name, int32_t window, int32_t bound, const char* symbol) {
    auto r = std::make_unique<CLinkedOb>();
    r->SetName(name);
    r->SetSymbol(symbol);
    r->window = window;
    r->layoutId = window;
    r->bound = bound;
    return r;
}

// Collects the texts as a multiset, so the order in the list box is ignored but a duplicate entry
// still counts. A control that is absent or not a list box gives an empty set, the same as an
// empty list.
std::multiset<std::string> Entries(pf::Dialog& dlg, pf::UINT id) {
    std::multiset<std::string> out;
    auto* list = dynamic_cast<pf::ListBox*>(dlg.GetDlgItem(id));
    if (list == nullptr) return out;
    for (int i = 0; i < list->GetCount(); ++i) out.insert(list->GetText(i));
    return out;
}

// Sends LBN_SELCHANGE after setting the selection, as a user's click would, because the child and
// candidate lists are read right afterwards for the new parent. The ASSERT lines leave this
// helper, not the calling test.
void SelectParent(pf::Dialog& dlg, const std::string& text) {
    auto* list = dynamic_cast<pf::ListBox*>(dlg.GetDlgItem(IDC_LINK_PARENTS));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->FindStringExact(-1, text), 0) << text;
    list->SetCurSel(list->FindStringExact(-1, text));
    dlg.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(IDC_LINK_PARENTS, pf::LBN_SELCHANGE), list->GetSafeHwnd().ToLParam());
}

// Sets the selection without a notification; the callers follow with the Add or Remove button,
// which acts on the selected entry.
void Select(pf::Dialog& dlg, pf::UINT id, const std::string& text) {
    auto* list = dynamic_cast<pf::ListBox*>(dlg.GetDlgItem(id));
    ASSERT_NE(list, nullptr);
    list->SetCurSel(list->FindStringExact(-1, text));
}

// Seeds the global registry, points the link file at a temporary folder and answers the modal
// dialog from code. RunLinkManagerDialog reaches the responder set in SetUp, which hands the
// dialog to drive_.
class LinkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        g_LinkRegistry.Reset();
        // Index i becomes window i + 1, so kNames[2], Stocks, is group 3. Only the first symbol
        // differs, which lets the two option boxes appear as separate texts: OptionBox(OPMSFT) and
        // OptionBox(USMSFT).
        for (int i = 0; i < 10; ++i) {
            const std::string symbol = i == 0 ? "OPMSFT" : "USMSFT";
            g_LinkRegistry.AddGroup(Rec(kNames[i], i + 1, 1, symbol.c_str()));
        }
        g_LinkRegistry.AddGroup(Rec("Chart", 50, 0, "USOLD"));   // saved, not reopened
        // Uses the id of the open Chart group, so Stocks starts with one child that the dialog
        // lists.
        g_LinkRegistry.FindGroup(3)->AddMember(Rec("Chart", 2, 1, "USMSFT"));
        g_LinkRegistry.FindGroup(3)->AddMember(Rec("Axe", 77, 0, "USAXE"));   // saved, not reopened

        dir_ = std::filesystem::temp_directory_path() / ("links_dlg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Both paths are process-wide, so they are kept here for TearDown to put back. With the
        // ini path empty, the file is expected directly in the working directory.
        savedDir_ = g_WorkingDir;
        savedIni_ = g_MainIniPath;
        g_WorkingDir = dir_.string();
        g_MainIniPath.clear();
        // Any other modal request is answered with IDCANCEL, so an unexpected prompt ends at once
        // instead of waiting for a user.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.dialog == nullptr || r.templateId != IDD_LINK_MANAGER) return pf::IDCANCEL;
            return drive_(*r.dialog);
        });
    }
    void TearDown() override {
        // The responder captures this fixture, so it has to go before the fixture is destroyed.
        pf::SetModalResponder({});
        g_WorkingDir = savedDir_;
        g_MainIniPath = savedIni_;
        std::filesystem::remove_all(dir_);
        g_LinkRegistry.Reset();
    }

    pf::MessageLoop loop_;
    // Must be set before the dialog runs, since calling an empty std::function throws. It returns
    // the dialog's result, or kModalRunLoop when a button clicked inside it has supplied that
    // result.
    std::function<pf::INT_PTR(pf::Dialog&)> drive_;
    std::filesystem::path dir_;
    std::string savedDir_, savedIni_;
};

TEST_F(LinkDialogTest, CandidateRulesPerParent) {
    struct Case {
        const char* parent;
        std::multiset<std::string> children;
        std::multiset<std::string> candidates;
    };
    // Offered under each parent in the table, though none of the three can be a parent itself.
    const std::multiset<std::string> always = {"Ticker(USMSFT)", "Position(USMSFT)", "Alerts(USMSFT)"};
    auto with = [&](std::initializer_list<std::string> more) {
        // Works on a copy, so the entries added for one row do not leak into the next.
        std::multiset<std::string> s = always;
        s.insert(more.begin(), more.end());
        return s;
    };
    // TradeManager and TopList are candidates in no row, and only the OptionBox row offers the
    // parent to itself. The unopened Chart(USOLD) and Axe(USAXE) are expected nowhere, not even
    // among the children of Stocks.
    const std::vector<Case> cases = {
        // An option box: charts, market views and option boxes, itself included.
        {"OptionBox(OPMSFT)", {},
         with({"OptionBox(OPMSFT)", "OptionBox(USMSFT)", "Chart(USMSFT)", "MarketView(USMSFT)"})},
        // A chart: every other parent but the trade manager and the top list.
        {"Chart(USMSFT)", {},
         with({"OptionBox(OPMSFT)", "OptionBox(USMSFT)", "Stocks(USMSFT)", "MarketView(USMSFT)"})},
        // Any other: no option boxes either; a child already linked is not offered again.
        {"Stocks(USMSFT)", {"Chart(USMSFT)"}, with({"MarketView(USMSFT)"})},
        {"TopList(USMSFT)", {}, with({"Chart(USMSFT)", "Stocks(USMSFT)", "MarketView(USMSFT)"})},
    };
    // Needed because the responder also returns IDCANCEL for a request it does not recognise; the
    // result alone would not show that the checks ran.
    bool ran = false;
    drive_ = [&](pf::Dialog& dlg) -> pf::INT_PTR {
        ran = true;
        // The position monitor, the ticker, the alert window and unopened windows are no parents.
        EXPECT_EQ(Entries(dlg, IDC_LINK_PARENTS),
                  (std::multiset<std::string>{"OptionBox(OPMSFT)", "Chart(USMSFT)", "Stocks(USMSFT)",
                                              "TradeManager(USMSFT)", "TopList(USMSFT)", "MarketView(USMSFT)",
                                              "OptionBox(USMSFT)"}));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.parent);
            SelectParent(dlg, c.parent);
            EXPECT_EQ(Entries(dlg, IDC_LINK_CHILDREN), c.children);
            EXPECT_EQ(Entries(dlg, IDC_LINK_NAMES), c.candidates);
        }
        return pf::IDCANCEL;
    };
    EXPECT_EQ(RunLinkManagerDialog(nullptr), pf::IDCANCEL);
    EXPECT_TRUE(ran);
}

// Edits three parents in one session before OK, so the changes made under one parent must survive
// selecting the next.
TEST_F(LinkDialogTest, MovesAndOkReplaceTheRegistryAndSaveIt) {
    drive_ = [&](pf::Dialog& dlg) -> pf::INT_PTR {
        SelectParent(dlg, "Stocks(USMSFT)");
        Select(dlg, IDC_LINK_NAMES, "Ticker(USMSFT)");
        dlg.ClickDlgButton(IDC_LINK_ADD);
        EXPECT_EQ(Entries(dlg, IDC_LINK_CHILDREN), (std::multiset<std::string>{"Chart(USMSFT)", "Ticker(USMSFT)"}));
        EXPECT_EQ(Entries(dlg, IDC_LINK_NAMES).count("Ticker(USMSFT)"), 0u);
        Select(dlg, IDC_LINK_CHILDREN, "Chart(USMSFT)");
        dlg.ClickDlgButton(IDC_LINK_REMOVE);
        EXPECT_EQ(Entries(dlg, IDC_LINK_CHILDREN), std::multiset<std::string>{"Ticker(USMSFT)"});

        SelectParent(dlg, "Chart(USMSFT)");
        dlg.ClickDlgButton(IDC_LINK_ADD_ALL);
        EXPECT_TRUE(Entries(dlg, IDC_LINK_NAMES).empty());
        // Chart starts without children and takes its seven candidates: Ticker, Position, Alerts,
        // two option boxes, Stocks and MarketView.
        EXPECT_EQ(Entries(dlg, IDC_LINK_CHILDREN).size(), 7u);
        SelectParent(dlg, "MarketView(USMSFT)");
        dlg.ClickDlgButton(IDC_LINK_ADD_ALL);
        dlg.ClickDlgButton(IDC_LINK_REMOVE_ALL);
        EXPECT_TRUE(Entries(dlg, IDC_LINK_CHILDREN).empty());
        dlg.ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    EXPECT_EQ(RunLinkManagerDialog(nullptr), pf::IDOK);

    const auto stocks = g_LinkRegistry.FindGroup(3)->Members();
    // Chart was removed and Ticker added. Axe, with bound 0, was never shown in the dialog, yet it
    // is kept behind the listed child.
    ASSERT_EQ(stocks.size(), 2u);
    EXPECT_STREQ(stocks[0].name, "Ticker");
    EXPECT_EQ(stocks[0].window, 6);
    EXPECT_EQ(stocks[0].layoutId, 6);
    EXPECT_STREQ(stocks[1].name, "Axe") << "the record of a window not open stays";
    EXPECT_EQ(g_LinkRegistry.FindGroup(2)->Count(), 7);
    EXPECT_EQ(g_LinkRegistry.FindGroup(9)->Count(), 0);
    // The ten open windows plus the saved Chart with id 50, which the dialog does not list as a
    // parent.
    EXPECT_EQ(g_LinkRegistry.Count(), 11);

    // Saved to the working directory, as the registry now stands.
    const auto file = pf::ReadFileBytes((dir_ / "LinkManager.txt").string());
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, g_LinkRegistry.SaveBytes());
}

TEST_F(LinkDialogTest, CancelLeavesTheRegistryAlone) {
    // Comparing the saved bytes covers groups, members, symbols and order in one check.
    const auto before = g_LinkRegistry.SaveBytes();
    drive_ = [&](pf::Dialog& dlg) -> pf::INT_PTR {
        SelectParent(dlg, "Stocks(USMSFT)");
        dlg.ClickDlgButton(IDC_LINK_ADD_ALL);
        dlg.ClickDlgButton(pf::IDCANCEL);
        return pf::kModalRunLoop;
    };
    EXPECT_EQ(RunLinkManagerDialog(nullptr), pf::IDCANCEL);
    EXPECT_EQ(g_LinkRegistry.SaveBytes(), before);
    // Tests of one process share the folder name, so this relies on TearDown deleting the folder
    // after each test.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "LinkManager.txt"));
}

}  // namespace
