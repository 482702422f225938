// The symbol list dialog alone: its copy of the lists, the names and symbols boxes, new and
// deleted lists and symbols, and what it refuses. Driven as a user drives it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alerts/SymbolListDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "res/ids/OutsideAlerts.h"
#include "tests/alerts/outside_alerts_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using outside_test::SelectLine;

class SymbolListDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // "A" (X, Y in that order), "B" (empty), "A" again (Z).
        CSymbolList* a = source_.AddList("A", 4);
        a->Append(CSymbolListEntry{"Y", 2});
        a->Append(CSymbolListEntry{"X", 0});
        source_.AddList("B", 5);
        source_.AddList("A", 6)->Append(CSymbolListEntry{"Z", 0});
    }
    void TearDown() override {
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }

    // Runs the dialog on a copy of source_; `act` drives it; the boxes are read before it ends
    // with `end`. Returns the dialog's result.
    pf::INT_PTR Run(CSymbolListDlg& dlg, const std::function<void(pf::Dialog&)>& act, pf::UINT end = IDC_SL_OK) {
        dlg.SetLists(source_);
        pf::SetModalResponder([&](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.text);
                return pf::IDOK;
            }
            act(*r.dialog);
            names_ = Texts(*r.dialog, IDC_SL_NAMES);
            symbols_ = Texts(*r.dialog, IDC_SL_SYMBOLS);
            nameSel_ = Box(*r.dialog, IDC_SL_NAMES)->GetCurSel();
            r.dialog->ClickDlgButton(end);
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }
    static pf::ListBox* Box(pf::Dialog& d, pf::UINT id) { return dynamic_cast<pf::ListBox*>(d.GetDlgItem(id)); }
    static Strings Texts(pf::Dialog& d, pf::UINT id) {
        Strings out;
        pf::ListBox* b = Box(d, id);
        for (int i = 0; b != nullptr && i < b->GetCount(); ++i) out.push_back(b->GetText(i));
        return out;
    }
    static void Type(pf::Dialog& d, pf::UINT id, const std::string& text) { d.GetDlgItem(id)->SetWindowText(text); }
    static Strings NamesOf(CSymbolListSet& set) {
        Strings out;
        for (const auto& l : set.Lists()) out.push_back(l->GetName());
        return out;
    }
    static Strings EntriesOf(CSymbolListSet& set, int index) {
        Strings out;
        for (const auto& e : set.At(index)->Items()) out.push_back(e->symbol);
        return out;
    }

    pf::MessageLoop loop_;
    CSymbolListSet source_;
    Strings names_, symbols_, boxes_;
    int nameSel_ = -2;
};

TEST_F(SymbolListDlgTest, OpensWithTheNamesInOrderAndTheFirstListsSymbolsSorted) {
    CSymbolListDlg dlg;
    EXPECT_EQ(Run(dlg, [](pf::Dialog&) {}), pf::IDOK);
    EXPECT_EQ(names_, (Strings{"A", "B", "A"}));
    EXPECT_EQ(nameSel_, 0);
    EXPECT_EQ(symbols_, (Strings{"X", "Y"}));
    // The copy keeps ids, entries in their order and their numbers.
    EXPECT_EQ(dlg.Lists().At(0)->GetListId(), 4);
    EXPECT_EQ(EntriesOf(dlg.Lists(), 0), (Strings{"Y", "X"}));
    EXPECT_EQ(dlg.Lists().At(0)->At(0)->number, 2);
    EXPECT_EQ(dlg.Lists().At(0)->GetLoaded(), 0);
}

TEST_F(SymbolListDlgTest, NewListsAreAddedOnceAndSelected) {
    CSymbolListDlg dlg;
    Run(dlg, [](pf::Dialog& d) {
        d.ClickDlgButton(IDC_SL_NEW_LIST);   // empty: nothing
        Type(d, IDC_SL_NAME_EDIT, "B");
        d.ClickDlgButton(IDC_SL_NEW_LIST);   // exists: nothing, and no message
        Type(d, IDC_SL_NAME_EDIT, "tech");
        d.ClickDlgButton(IDC_SL_NEW_LIST);
        int start = -1, end = -1;
        dynamic_cast<pf::Edit*>(d.GetDlgItem(IDC_SL_NAME_EDIT))->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 4);
    });
    EXPECT_EQ(names_, (Strings{"A", "B", "A", "TECH"}));
    EXPECT_EQ(nameSel_, 3);
    EXPECT_TRUE(symbols_.empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(NamesOf(dlg.Lists()), (Strings{"A", "B", "A", "TECH"}));
    EXPECT_EQ(dlg.Lists().At(3)->GetListId(), 0);
    EXPECT_EQ(dlg.GetSelectedListName(), "TECH");
}

TEST_F(SymbolListDlgTest, SymbolsAreAddedToTheSelectedListOnly) {
    CSymbolListDlg dlg;
    Run(dlg, [](pf::Dialog& d) {
        SelectLine(d, IDC_SL_NAMES, 2);          // the second "A": its own list
        Type(d, IDC_SL_SYMBOL_EDIT, "msft");
        d.ClickDlgButton(pf::IDOK);              // "追加": the dialog stays
        Type(d, IDC_SL_SYMBOL_EDIT, "MSFT");
        d.ClickDlgButton(pf::IDOK);              // already there
        Type(d, IDC_SL_SYMBOL_EDIT, "A" + std::string(70, 'B'));
        d.ClickDlgButton(pf::IDOK);              // cut to 63 characters
    });
    EXPECT_EQ(symbols_, (Strings{"A" + std::string(62, 'B'), "MSFT", "Z"}));
    EXPECT_EQ(EntriesOf(dlg.Lists(), 2), (Strings{"Z", "MSFT", "A" + std::string(62, 'B')}));
    EXPECT_EQ(EntriesOf(dlg.Lists(), 0), (Strings{"Y", "X"}));

    // Without a selected list nothing is added, yet the edit's text is selected.
    source_.RemoveAll();
    CSymbolListDlg empty;
    int start = -1, end = -1;
    Run(empty, [&](pf::Dialog& d) {
        Type(d, IDC_SL_SYMBOL_EDIT, "IBM");
        d.ClickDlgButton(pf::IDOK);
        dynamic_cast<pf::Edit*>(d.GetDlgItem(IDC_SL_SYMBOL_EDIT))->GetSel(start, end);
    });
    EXPECT_TRUE(symbols_.empty());
    EXPECT_EQ(empty.Lists().Count(), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
}

TEST_F(SymbolListDlgTest, DeletingListsMovesTheSelectionAndEmptiesTheBoxesAtTheEnd) {
    CSymbolListDlg dlg;
    std::vector<int> selections;
    Strings symbolsAfterLast;
    Run(dlg, [&](pf::Dialog& d) {
        SelectLine(d, IDC_SL_NAMES, 2);
        d.ClickDlgButton(IDC_SL_DELETE_LIST);   // the last line: the new last is selected
        selections.push_back(Box(d, IDC_SL_NAMES)->GetCurSel());
        symbolsAfterLast = Texts(d, IDC_SL_SYMBOLS);
        SelectLine(d, IDC_SL_NAMES, 0);
        d.ClickDlgButton(IDC_SL_DELETE_LIST);   // the same index stays selected
        selections.push_back(Box(d, IDC_SL_NAMES)->GetCurSel());
        d.ClickDlgButton(IDC_SL_DELETE_LIST);   // the only line
    });
    EXPECT_EQ(selections, (std::vector<int>{1, 0}));
    EXPECT_TRUE(symbolsAfterLast.empty());   // "B" holds nothing
    EXPECT_TRUE(names_.empty());
    EXPECT_TRUE(symbols_.empty());
    EXPECT_EQ(dlg.Lists().Count(), 0);
    EXPECT_EQ(dlg.GetSelectedListName(), "");
}

TEST_F(SymbolListDlgTest, DeletingTheSecondOfTwoNamesakesDeletesThatList) {
    CSymbolListDlg dlg;
    Run(dlg, [](pf::Dialog& d) {
        SelectLine(d, IDC_SL_NAMES, 2);
        d.ClickDlgButton(IDC_SL_DELETE_LIST);
    });
    ASSERT_EQ(dlg.Lists().Count(), 2);
    EXPECT_EQ(dlg.Lists().At(0)->GetListId(), 4);
    EXPECT_EQ(dlg.Lists().At(1)->GetListId(), 5);
}

TEST_F(SymbolListDlgTest, DeletingASymbolRemovesExactlyTheSelectedOne) {
    CSymbolListDlg dlg;
    Run(dlg, [](pf::Dialog& d) {
        d.ClickDlgButton(IDC_SL_DELETE_SYMBOL);   // no selection: nothing
        SelectLine(d, IDC_SL_SYMBOLS, 1);          // shown sorted: "Y", the list's first entry
        d.ClickDlgButton(IDC_SL_DELETE_SYMBOL);
    });
    EXPECT_EQ(symbols_, Strings{"X"});
    EXPECT_EQ(EntriesOf(dlg.Lists(), 0), Strings{"X"});
}

TEST_F(SymbolListDlgTest, SeparatorsAndControlCharactersAreRefusedWhereTyped) {
    CSymbolListDlg dlg;
    Run(dlg, [](pf::Dialog& d) {
        Type(d, IDC_SL_SYMBOL_EDIT, "MS,FT");
        d.ClickDlgButton(pf::IDOK);
        Type(d, IDC_SL_NAME_EDIT, "NEW\x03");
        d.ClickDlgButton(IDC_SL_NEW_LIST);
    });
    EXPECT_EQ(boxes_, (Strings{CSymbolListDlg::kRefusedText, CSymbolListDlg::kRefusedText}));
    EXPECT_EQ(symbols_, (Strings{"X", "Y"}));
    EXPECT_EQ(names_.size(), 3u);
}

// A name longer than a list keeps is cut before the first character that would not fit whole,
// and a second name that is the same once cut is the same list.
TEST_F(SymbolListDlgTest, LongJapaneseNamesAreCutOnACharacterAndCheckedAsKept) {
    std::string kanji30, kanji20;
    for (int i = 0; i < 30; ++i) kanji30 += "\xE9\x8A\x98";   // 銘, three bytes each
    for (int i = 0; i < 20; ++i) kanji20 += "\xE9\x8A\x98";
    const std::string kept21 = kanji20 + "\xE9\x8A\x98";      // 63 bytes exactly
    const std::string keptA = "A" + kanji20;                  // 61: the 21st would end at 64
    CSymbolListDlg dlg;
    Run(dlg, [&](pf::Dialog& d) {
        Type(d, IDC_SL_NAME_EDIT, kanji30);
        d.ClickDlgButton(IDC_SL_NEW_LIST);
        Type(d, IDC_SL_NAME_EDIT, kept21 + "\xE6\xA0\xAA");   // differs only past the cut
        d.ClickDlgButton(IDC_SL_NEW_LIST);
        Type(d, IDC_SL_NAME_EDIT, "a" + kanji30);
        d.ClickDlgButton(IDC_SL_NEW_LIST);
        Type(d, IDC_SL_NAME_EDIT, keptA);   // what the last one kept
        d.ClickDlgButton(IDC_SL_NEW_LIST);
    });
    EXPECT_EQ(names_, (Strings{"A", "B", "A", kept21, keptA}));
    EXPECT_EQ(NamesOf(dlg.Lists()), names_);
    EXPECT_TRUE(boxes_.empty());

    // The set cuts names from the control the same way.
    CSymbolListSet set;
    EXPECT_EQ(set.AddList("ab" + kanji30)->GetName(), "ab" + kanji20);
    EXPECT_EQ(CutListText(kanji30), kept21);
}

TEST_F(SymbolListDlgTest, CancelEndsWithCancelAndEnterDoesNotEndTheDialog) {
    CSymbolListDlg dlg;
    EXPECT_EQ(Run(dlg, [](pf::Dialog& d) { d.ClickDlgButton(pf::IDOK); }, pf::IDCANCEL), pf::IDCANCEL);
}

}  // namespace
