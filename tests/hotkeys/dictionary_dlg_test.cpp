// The function dictionary: browsing by category, searching names, editing parameter values
// and the call template OK puts on the clipboard; and the dictionary the run command ships.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hotkeys/DictionaryDlg.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DragDrop.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/IniFile.h"

namespace {

// Must differ from both IDOK and IDCANCEL, or a test could not tell a dialog that stayed open from
// one a button closed.
constexpr int kStillOpen = 99;   // how a test ends a dialog that OK left open

// Parameters: Alpha has a type-only second one and a fourth after a gap; Many has 20. The
// nameless section is listed nowhere (choosing it would paste nothing).
std::string FixtureText() {
    // The sections stand out of order and in mixed case so that the sorting shows. "Catagetory" is
    // the spelling the dialog reads, and the shipped dictionary uses it too.
    std::string t =
        "[Alpha]\nCatagetory=Order\nNote=alpha note\nExample=Alpha(1)\n"
        "ParaName1=Qty\nParaType1=long\nParaDefault1=100\n"
        "ParaType2=string\n"
        "ParaName4=After\nParaType4=long\nParaDefault4=4\n"
        "[Zeta]\nCatagetory=Order\nNote=zeta\n"
        "[]\nCatagetory=property\nNote=nameless\n"
        "[abacus]\nCatagetory=property\nNote=a property\n"
        "[ABBA]\nCatagetory=PROPERTY\n"
        "[Abc]\nCatagetory=Math\nNote=none\n"
        "[xAB]\nCatagetory=Math\n"
        "[Many]\nCatagetory=Math\n";
    // These lines land in [Many] because it is the last section of the text, so a new section has
    // to go before it. Twenty names are one more than the dialog lists.
    for (int n = 1; n <= 20; ++n) t += "ParaName" + std::to_string(n) + "=p" + std::to_string(n) + "\n";
    return t;
}

// Puts the fixture text into g_DictionaryIni, the global the dialog reads, and gives the tests a
// parent window and injected mouse and keyboard input. A test builds a CDictionaryDlg, hands Run a
// lambda that works on the open dialog, then checks the result of DoModal and the clipboard.
// Keyboard state, clipboard, modal thread and dictionary are shared by the process, so SetUp
// brings them to a known state.
class DictionaryDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        // Has to come before the load below, which replaces the dictionary; TearDown assigns this
        // copy back so that tests run later find what was there.
        saved_ = g_DictionaryIni;
        g_DictionaryIni.LoadFromText(FixtureText());
        pf::Clipboard::Empty();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 700, 500), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
    }
    void TearDown() override {
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
        g_DictionaryIni = saved_;
    }

    // Runs the dialog; `act` works on it while it is open. A dialog still open afterwards
    // ends with kStillOpen.
    pf::INT_PTR Run(CDictionaryDlg& dlg, const std::function<void(CDictionaryDlg&)>& act) {
        // DoModal calls this responder once the dialog can be worked on. Returning kModalRunLoop
        // supplies no result of its own, so DoModal returns the value given to EndDialog, be it by
        // a button or by the line below.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            EXPECT_EQ(req.kind, pf::ModalKind::Dialog);
            EXPECT_EQ(req.dialog, &dlg);
            act(dlg);
            // Handles messages `act` left in the queue before IsEnded is asked, so that a close
            // still waiting there counts as a close.
            loop_.PumpPending();
            // Without this, DoModal would wait for input that no one sends and the test would
            // hang.
            if (!dlg.IsEnded()) dlg.EndDialog(kStillOpen);
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }

    // Copies the whole table, row by row and column by column, so that one comparison covers row
    // count, order and cells.
    static std::vector<std::vector<std::string>> Rows(const pf::ListCtrl& list) {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < list.GetColumnCount(); ++c) row.push_back(list.GetItemText(i, c));
            out.push_back(row);
        }
        return out;
    }
    static std::vector<std::string> Texts(const pf::ListBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.GetCount(); ++i) out.push_back(box.GetText(i));
        return out;
    }
    // Clicks through injected mouse input, so the list reports the choice to its page itself. The
    // y position counts from the first visible row: with top index 1, row 3 is hit at 2 *
    // kItemHeight + 4. The row must be in view. A failed ASSERT here leaves this helper, not the
    // calling test.
    void ClickRow(pf::ListBox& box, const std::string& text) {
        const int i = box.FindStringExact(-1, text);
        ASSERT_GE(i, 0) << text;
        in_.Click(&box, {5, (i - box.GetTopIndex()) * pf::ListBox::kItemHeight + 4});
    }
    // Aims at the middle of the cell's label, which keeps the click inside the right column
    // whatever the column widths are.
    void ClickCell(pf::ListCtrl& list, int row, int col) {
        pf::RECT r;
        ASSERT_TRUE(list.GetSubItemRect(row, col, pf::LVIR_LABEL, &r));
        in_.Click(&list, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // The key press goes to the focused window, so the edit needs the focus first; Enter there
    // starts the search. SetWindowText replaces the earlier pattern instead of adding to it.
    void Search(CDictionaryDlg& dlg, const std::string& pattern) {
        CDictFindPage& find = dlg.m_pageFind;
        find.m_editSearch.SetFocus();
        find.m_editSearch.SetWindowText(pattern);
        in_.PressKey(pf::VK_RETURN);
    }
    static std::string Clip() { return pf::Clipboard::GetText().value_or("<none>"); }

    pf::MessageLoop loop_;
    pf::Wnd frame_;
    pf::InputInjector in_;
    CIniFile saved_;
};

TEST_F(DictionaryDlgTest, CategoryNameAndParametersFollowTheChoice) {
    CDictionaryDlg dlg(&frame_);
    const pf::INT_PTR result = Run(dlg, [&](CDictionaryDlg& d) {
        CDictCategoryPage& page = d.m_pageCategory;
        // Sorted lists; the first category and its first name are chosen at start.
        // Categories compare without regard to case: "PROPERTY" is "property".
        EXPECT_EQ(Texts(page.m_listCategory), (std::vector<std::string>{"Math", "Order", "property"}));
        EXPECT_EQ(page.m_listCategory.GetCurSel(), 0);
        EXPECT_EQ(Texts(page.m_listName), (std::vector<std::string>{"Abc", "Many", "xAB"}));
        EXPECT_EQ(page.GetDlgItemText(IDC_DICT_NOTE), "none");
        EXPECT_EQ(page.m_listParams.GetItemCount(), 0);

        // 19 parameters at most.
        ClickRow(page.m_listName, "Many");
        // An ASSERT, since the next line reads row 18, which exists only if there are 19 rows.
        // Columns are type, default and name, so that cell is ParaName19.
        ASSERT_EQ(page.m_listParams.GetItemCount(), 19);
        EXPECT_EQ(page.m_listParams.GetItemText(18, 2), "p19");

        // A type alone still makes a row; numbers after the first empty one are not read.
        ClickRow(page.m_listCategory, "Order");
        // Choosing a category refills the names and chooses the first, so Alpha's note, example
        // and parameters show without another click.
        EXPECT_EQ(Texts(page.m_listName), (std::vector<std::string>{"Alpha", "Zeta"}));
        EXPECT_EQ(page.GetDlgItemText(IDC_DICT_NOTE), "alpha note");
        EXPECT_EQ(page.GetDlgItemText(IDC_DICT_EXAMPLE), "Alpha(1)");
        // Alpha has no number 3, so reading stops there and ParaName4 never becomes a row.
        EXPECT_EQ(Rows(page.m_listParams),
                  (std::vector<std::vector<std::string>>{{"long", "100", "Qty"}, {"string", "", ""}}));
        d.ClickDlgButton(pf::IDOK);
    });
    EXPECT_EQ(result, pf::IDOK);
    // The second parameter has no default but keeps its place: "100" and an empty value joined by
    // ", " give "Alpha(100, )".
    EXPECT_EQ(Clip(), "Alpha(100, )");
}

TEST_F(DictionaryDlgTest, ComposesPropertiesBareAndFunctionsWithTheirValues) {
    struct Case {
        const char* category;
        std::vector<std::string> values;
        const char* want;
    };
    // A property drops its values, even when some are given. "Properties" shows that the whole
    // category is compared and not just its beginning; a category that is no property gets
    // parentheses, with or without values.
    const Case cases[] = {
        {"Property", {"1"}, "F"}, {"property", {}, "F"}, {"PROPERTY", {}, "F"},   {"Properties", {}, "F()"},
        {"Math", {}, "F()"},      {"", {"a"}, "F(a)"},  {"Order", {"1", "", "x"}, "F(1, , x)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeDictCall("F", c.category, c.values), c.want) << c.category;

    // Through the dialog: a property chosen by category pastes its bare name.
    CDictionaryDlg dlg(&frame_);
    EXPECT_EQ(Run(dlg,
                  [&](CDictionaryDlg& d) {
                      // This category holds "abacus" and "ABBA". The name list ignores case, so
                      // "abacus" comes first and is the one chosen; byte order would have put
                      // "ABBA" first.
                      ClickRow(d.m_pageCategory.m_listCategory, "property");
                      d.ClickDlgButton(pf::IDOK);
                  }),
              pf::IDOK);
    EXPECT_EQ(Clip(), "abacus");
}

TEST_F(DictionaryDlgTest, SearchMatchesNamesInAnyCaseAndEnterKeepsTheDialogOpen) {
    CDictionaryDlg dlg(&frame_);
    const pf::INT_PTR result = Run(dlg, [&](CDictionaryDlg& d) {
        ASSERT_TRUE(d.m_sheet.SetActivePage(&d.m_pageFind));
        CDictFindPage& find = d.m_pageFind;
        // Column 0 of the result list is the name and column 1 the category.
        auto names = [&] {
            std::vector<std::string> out;
            for (const auto& row : Rows(find.m_listResult)) out.push_back(row[0]);
            return out;
        };
        // The pattern is a regular expression: "^" ties it to the start of the name, which leaves
        // "xAB" out.
        Search(d, "^ab");
        EXPECT_FALSE(d.IsEnded());
        // Unlike the name list, results sort by byte: 'A' is 65 and 'a' is 97, so "abacus" is
        // last, and 'B' before 'b' puts "ABBA" ahead of "Abc".
        EXPECT_EQ(names(), (std::vector<std::string>{"ABBA", "Abc", "abacus"}));   // byte order
        EXPECT_EQ(Rows(find.m_listResult)[0][1], "PROPERTY");
        int start = -1, end = -1;
        // After a search the whole pattern is selected, here characters 0 to 3, so the next typing
        // replaces it.
        find.m_editSearch.GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 3);

        Search(d, "");
        // Seven of the fixture's eight sections; the nameless one is left out here as well.
        EXPECT_EQ(names().size(), 7u);
        Search(d, "(");   // does not compile: nothing, not the last pattern's result
        EXPECT_TRUE(names().empty());

        // OK without a chosen row does nothing.
        Search(d, "zeta|alpha");
        EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Zeta"}));
        d.ClickDlgButton(pf::IDOK);
        EXPECT_FALSE(d.IsEnded());

        // A click fills the parameters; the arrow key moves to the next row's.
        ClickCell(find.m_listResult, 0, 0);
        EXPECT_EQ(find.m_listParams.GetItemCount(), 2);
        in_.PressKey(pf::VK_DOWN);
        EXPECT_EQ(find.m_listParams.GetItemCount(), 0);
        in_.PressKey(pf::VK_UP);
        EXPECT_EQ(find.m_listParams.GetItemCount(), 2);
        // Enter anywhere but the search edit is OK.
        EXPECT_EQ(pf::Wnd::GetFocus(), &find.m_listResult);
        in_.PressKey(pf::VK_RETURN);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(result, pf::IDOK);
    // OK takes its text from the active page: the category page still has "Abc" chosen, yet Alpha
    // is pasted.
    EXPECT_EQ(Clip(), "Alpha(100, )");
}

TEST_F(DictionaryDlgTest, EditingAValueChangesOnlyThePastedText) {
    CDictionaryDlg dlg(&frame_);
    const pf::INT_PTR result = Run(dlg, [&](CDictionaryDlg& d) {
        CDictCategoryPage& page = d.m_pageCategory;
        ClickRow(page.m_listCategory, "Order");
        CDictParamList& params = page.m_listParams;

        ClickCell(params, 0, 0);   // "Type" is not edited
        EXPECT_EQ(pf::Wnd::GetFocus(), &params);

        ClickCell(params, 0, 1);
        // The cell editor is reached through the focus, which it takes when it opens. Both ASSERTs
        // must hold before its text is read: a null pointer would crash, and the list itself would
        // mean that no editor opened.
        pf::Wnd* editor = pf::Wnd::GetFocus();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &params);
        EXPECT_EQ(editor->GetWindowText(), "100");
        in_.TypeText("250");   // replaces the selected text
        in_.PressKey(pf::VK_RETURN);
        EXPECT_EQ(params.GetItemText(0, 1), "250");
        EXPECT_FALSE(d.IsEnded());   // Enter ended the edit, not the dialog

        ClickCell(params, 1, 1);
        in_.TypeText("ARCA");
        in_.PressKey(pf::VK_ESCAPE);   // cancelled: the cell keeps its text
        EXPECT_EQ(params.GetItemText(1, 1), "");
        EXPECT_FALSE(d.IsEnded());
        // Lets messages still queued from the ended edit run before OK collects the values.
        loop_.PumpPending();
        d.ClickDlgButton(pf::IDOK);
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(Clip(), "Alpha(250, )");
    // The edit lives in the list alone; the dictionary keeps its default for the next time the
    // dialog opens.
    EXPECT_EQ(g_DictionaryIni.GetValue("Alpha", "ParaDefault1"), "100");
}

TEST_F(DictionaryDlgTest, NothingToPasteKeepsTheDialogOpenAndNoClipboardTextIsCancel) {
    // With no sections there is no category and no name to choose, so OK has nothing to compose
    // and leaves the dialog open.
    g_DictionaryIni.LoadFromText("");
    CDictionaryDlg empty(&frame_);
    EXPECT_EQ(Run(empty,
                  [&](CDictionaryDlg& d) {
                      EXPECT_EQ(d.m_pageCategory.m_listCategory.GetCount(), 0);
                      d.ClickDlgButton(pf::IDOK);
                  }),
              kStillOpen);
    EXPECT_EQ(Clip(), "<none>");

    // Makes the clipboard step fail while the rest of OK runs as usual.
    class RefusingClipboard : public CDictionaryDlg {
    public:
        using CDictionaryDlg::CDictionaryDlg;
        bool PutOnClipboard(const std::string&) override { return false; }
    };
    g_DictionaryIni.LoadFromText(FixtureText());
    RefusingClipboard refused(&frame_);
    // "Abc" is chosen at start, so OK does have a text here; the refusal alone turns the result
    // into IDCANCEL.
    EXPECT_EQ(Run(refused, [&](CDictionaryDlg& d) { d.ClickDlgButton(pf::IDOK); }), pf::IDCANCEL);

    CDictionaryDlg cancelled(&frame_);
    EXPECT_EQ(Run(cancelled, [&](CDictionaryDlg& d) { d.ClickDlgButton(pf::IDCANCEL); }), pf::IDCANCEL);
    // Covers all three dialogs above, since nothing empties the clipboard between them.
    EXPECT_EQ(Clip(), "<none>");
}

// The dictionary the run command puts in the working directory.
TEST(ShippedDictionary, DescribesEveryMemberOfTheScriptObject) {
    CIniFile ini;
    // The path starts from the source directory, so the test does not depend on where it is run.
    // The ASSERT stops it here if the load fails, before the table produces a failure per member.
    ASSERT_EQ(ini.Load(std::string(KV_SOURCE_DIR) + "/sim/data/dictionary.ini", 0, 0, 1, 0), 1);
    struct Member {
        const char* name;
        bool property;
    };
    const Member members[] = {
        {"High", true}, {"Low", true}, {"Open", true}, {"PreClose", true}, {"BestBid", true},
        {"BestAsk", true}, {"BidSize", true}, {"AskSize", true}, {"Volume", true}, {"Exchange", true},
        {"HardToBorrow", true}, {"Last", true}, {"LastSize", true}, {"VWap", true}, {"Routes", true},
        {"Symbol", true}, {"LongPosition", true}, {"ShortPosition", true}, {"HelpAbout", false},
        {"MsgBox", false}, {"CheckRoute", false}, {"GetBidMMID", false}, {"GetBid", false},
        {"GetBidVol", false}, {"GetAskMMID", false}, {"GetAsk", false}, {"GetAskVol", false},
        {"GetBidCount", false}, {"GetAskCount", false}, {"GetBidRouteWithMostShares", false},
        {"GetAskRouteWithMostShares", false}, {"GetBidVolWithMostShares", false},
        {"GetAskVolWithMostShares", false}, {"IsECN", false}, {"SetQty", false}, {"SetTIFPeriod", false},
        {"SetMMID", false}, {"SetTradeCondition", false}, {"SetRoute", false}, {"SetQualifier", false},
        {"SetDisplayType", false}, {"SetFrequency", false}, {"SetTIFType", false}, {"SetLoadWindow", false},
        {"CancelLastOrder", false}, {"CancelFirstOrder", false}, {"CancelAllOrders", false},
        {"CancelOrdersForActiveStockBox", false}, {"SellAllLongs", false}, {"BuyAllShorts", false},
        {"ExitAllPositions", false}, {"ExitAllPPositions", false}, {"ExitAllNPositions", false},
        {"SetPriceType", false}, {"SetPriceIncrement", false}, {"SetPricePercent", false},
        {"StockBuy", false}, {"StockSell", false}, {"StockShort", false},
    };
    // Guards the table itself: an entry lost in an edit would otherwise just go unchecked.
    ASSERT_EQ(std::size(members), 59u);
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // Compares names with their exact case and fails both for a missing section and for one
        // listed twice.
        EXPECT_EQ(std::count(sections.begin(), sections.end(), m.name), 1);
        const std::string category = ini.GetValue(m.name, "Catagetory");
        EXPECT_FALSE(ini.GetValue(m.name, "Note").empty());
        // The category decides what gets pasted: ComposeDictCall leaves "Property" bare and adds
        // parentheses to a method, so a wrong one here would paste a wrong call.
        if (m.property)
            EXPECT_EQ(category, "Property");
        else
            EXPECT_TRUE(!category.empty() && category != "Property") << category;
    }
    // A built-in of the engine is there too, with its parameters.
    EXPECT_EQ(ini.GetValue("Mid", "Catagetory"), "String");
    EXPECT_EQ(ini.GetValue("Mid", "ParaName3"), "Length");
}

}  // namespace
