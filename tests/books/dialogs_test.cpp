// The colour dialogs and the two pickers of the Level II montage, driven headless through a
// modal responder: the moves between the lists, the flags and lists handed back, and what
// Cancel leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "books/BookColorDlg.h"
#include "books/EcnColorDlg.h"
#include "books/Level2SourcesDlg.h"
#include "books/MmidFilterDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

using pf::INT_PTR;
using pf::ModalKind;
using pf::ModalRequest;

// A test calls Drive to install the answers and then DoModal, which runs them. The recorded
// colours in initials_ add up over several Drive calls in one test.
class BookDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
    }
    void TearDown() override {
        // The installed responder holds a pointer to this fixture, so it has to be taken out
        // before the fixture is destroyed.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }
    // Answers the dialog with `act` and every colour dialog with the next of `colours`
    // (0: cancelled).
    void Drive(std::function<void(pf::Dialog&)> act, std::vector<pf::COLORREF> colours = {}) {
        // A colour dialog opens from a button that `act` clicks, so this lambda is entered again
        // while the outer call is still running. Its place in the colour list starts at 0 with
        // each Drive.
        pf::SetModalResponder([act, colours, next = size_t{0}, this](ModalRequest& r) mutable -> INT_PTR {
            if (r.kind == ModalKind::Color) {
                // Recorded before the answer is chosen, so a cancelled colour dialog leaves its
                // starting colour here as well.
                initials_.push_back(r.color->color);
                flags_ = r.color->flags;
                // Running out of colours counts as 0 too, so unplanned colour dialogs are
                // cancelled. Black has the value 0 and cannot be given as an answer.
                const pf::COLORREF c = next < colours.size() ? colours[next++] : 0;
                if (c == 0) return pf::IDCANCEL;
                r.color->color = c;
                return pf::IDOK;
            }
            // The clicks, including the closing OK or Cancel, happen in here. The result of
            // DoModal comes from that button and not from this function.
            act(*r.dialog);
            return pf::kModalRunLoop;
        });
    }
    static std::vector<std::string> Texts(pf::Dialog& d, int id) {
        // A missing control or one of another type gives a null pointer and then an empty result,
        // so a wrong id looks the same as an empty list.
        auto* list = dynamic_cast<pf::ListBox*>(d.GetDlgItem(static_cast<pf::UINT>(id)));
        std::vector<std::string> out;
        if (list != nullptr)
            for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
        return out;
    }
    static int Selected(pf::Dialog& d, int id) {
        auto* list = dynamic_cast<pf::ListBox*>(d.GetDlgItem(static_cast<pf::UINT>(id)));
        // -2 stands for no such list, which keeps it apart from the -1 of a list with nothing
        // selected.
        return list != nullptr ? list->GetCurSel() : -2;
    }
    pf::MessageLoop loop_;
    std::vector<pf::COLORREF> initials_;
    unsigned flags_ = 0;
};

TEST_F(BookDialogs, EcnColoursAreChosenPerButtonAndCancelKeepsTheCallers) {
    CEcnColorDlg dlg;
    // Each slot's red part is its own index, so the starting colours seen later show which slot a
    // button opened.
    for (int i = 0; i < 8; ++i) dlg.m_Colors[static_cast<size_t>(i)] = pf::RGB(i, 0, 0);
    bool ecnEnabled = false;
    pf::COLORREF swatch3 = 0;
    Drive(
        [&](pf::Dialog& d) {
            ecnEnabled = d.GetDlgItem(IDC_ECN_COLOR_BUTTON)->IsWindowEnabled();
            d.ClickDlgButton(IDC_ECN_LEVEL_COLOR3);
            d.ClickDlgButton(IDC_ECN_LEVEL_COLOR7);   // cancelled in the colour dialog
            d.ClickDlgButton(IDC_ECN_COLOR_BUTTON);
            // Read before OK is clicked: the swatch has to show the chosen colour while the dialog
            // is still open.
            swatch3 = dynamic_cast<CColorEdit*>(d.GetDlgItem(IDC_ECN_LEVEL_SWATCH3))->GetColor();
            d.ClickDlgButton(pf::IDOK);
        },
        {pf::RGB(0, 30, 0), 0, pf::RGB(0, 0, 80)});
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_TRUE(ecnEnabled);
    // The buttons count from 1 and the slots from 0, so button 3 opens slot 2 and button 7 slot 6.
    // The ECN button opens slot 7.
    EXPECT_EQ(initials_, (std::vector<pf::COLORREF>{pf::RGB(2, 0, 0), pf::RGB(6, 0, 0), pf::RGB(7, 0, 0)}));
    // The flags are those of the last colour dialog opened, here the one of the ECN button.
    EXPECT_EQ(flags_ & CColorSwatchDialog::kSolidColorsOnly, CColorSwatchDialog::kSolidColorsOnly);
    EXPECT_EQ(swatch3, pf::RGB(0, 30, 0));
    EXPECT_EQ(dlg.m_Colors[2], pf::RGB(0, 30, 0));
    EXPECT_EQ(dlg.m_Colors[6], pf::RGB(6, 0, 0));
    EXPECT_EQ(dlg.m_Colors[CEcnColorDlg::kEcn], pf::RGB(0, 0, 80));

    // From a book window: the ECN button is greyed; Cancel hands back nothing.
    CEcnColorDlg book;
    book.m_EcnDisabled = 1;
    Drive(
        [&](pf::Dialog& d) {
            ecnEnabled = d.GetDlgItem(IDC_ECN_COLOR_BUTTON)->IsWindowEnabled();
            d.ClickDlgButton(IDC_ECN_LEVEL_COLOR3);
            d.ClickDlgButton(pf::IDCANCEL);
        },
        {pf::RGB(0, 30, 0)});
    EXPECT_EQ(book.DoModal(), pf::IDCANCEL);
    EXPECT_FALSE(ecnEnabled);
}

TEST_F(BookDialogs, BookColoursComeBackOnOkOnly) {
    CBookColorDlg dlg;
    dlg.m_Colors = {pf::RGB(1, 1, 1), pf::RGB(2, 2, 2), pf::RGB(3, 3, 3), pf::RGB(4, 4, 4), pf::RGB(5, 5, 5)};
    const auto before = dlg.m_Colors;
    std::string caption2;
    Drive([&](pf::Dialog& d) {
        caption2 = d.GetDlgItemText(IDC_BOOK_COLOR2);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.m_Colors, before);
    EXPECT_EQ(caption2, "色12");

    // The same dialog object runs a second time, starting from the colours the first run handed
    // back. Button 5 changes slot 4.
    Drive([](pf::Dialog& d) {
        d.ClickDlgButton(IDC_BOOK_COLOR5);
        d.ClickDlgButton(pf::IDOK);
    },
          {pf::RGB(50, 0, 0)});
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.m_Colors[4], pf::RGB(50, 0, 0));
}

TEST_F(BookDialogs, SourceMovesSetTheFlagsAndKeepUnlistedBooks) {
    CLevel2SourcesDlg dlg;
    dlg.m_NyseBook = 1;
    dlg.m_IncaBook = 1;   // the user's choices of books the dialog does not list
    std::vector<std::string> left, right, rightAfterOne;
    int countAfterAll = -1;
    Drive([&](pf::Dialog& d) {
        left = Texts(d, IDC_L2SRC_AVAILABLE);
        right = Texts(d, IDC_L2SRC_CHOSEN);
        // No row is selected by the test, so the button takes the first one in the list.
        d.ClickDlgButton(IDC_L2SRC_ADD);   // the first one: "ARCA Book"
        rightAfterOne = Texts(d, IDC_L2SRC_CHOSEN);
        d.ClickDlgButton(IDC_L2SRC_ADD_ALL);
        // Read while the dialog is open: the count has to follow each move and not wait for OK.
        countAfterAll = dynamic_cast<CLevel2SourcesDlg&>(d).m_ChosenCount;
        d.ClickDlgButton(IDC_L2SRC_REMOVE);   // the first chosen: "ARCA Book" again
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(left, (std::vector<std::string>{"ARCA Book", "INET Book", "Nasdaq Level 1", "Nasdaq Level 2"}));
    EXPECT_TRUE(right.empty());
    EXPECT_EQ(rightAfterOne, (std::vector<std::string>{"ARCA Book"}));
    EXPECT_EQ(countAfterAll, 4);
    // All four sources had been chosen and the first was then taken back, which leaves its flag at
    // 0, the other three at 1 and the count at 3.
    EXPECT_EQ(dlg.m_ArcaBook, 0);
    EXPECT_EQ(dlg.m_InetBook, 1);
    EXPECT_EQ(dlg.m_NasdaqLevel1, 1);
    EXPECT_EQ(dlg.m_NasdaqLevel2, 1);
    EXPECT_EQ(dlg.m_ChosenCount, 3);
    EXPECT_EQ(dlg.m_NyseBook, 1);
    EXPECT_EQ(dlg.m_IncaBook, 1);

    Drive([&](pf::Dialog& d) {
        // On the second run the chosen list is filled from the flags that the first run left in
        // the object.
        right = Texts(d, IDC_L2SRC_CHOSEN);
        d.ClickDlgButton(IDC_L2SRC_REMOVE_ALL);
        // With the chosen list empty, these two clicks must change nothing; in particular the
        // count may not drop below zero.
        d.ClickDlgButton(IDC_L2SRC_REMOVE_ALL);   // nothing left to move
        d.ClickDlgButton(IDC_L2SRC_REMOVE);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(right, (std::vector<std::string>{"INET Book", "Nasdaq Level 1", "Nasdaq Level 2"}));
    EXPECT_EQ(dlg.m_InetBook + dlg.m_ArcaBook + dlg.m_NasdaqLevel1 + dlg.m_NasdaqLevel2 + dlg.m_ChosenCount, 0);
    EXPECT_EQ(dlg.m_NyseBook, 1);
    EXPECT_EQ(dlg.m_IncaBook, 1);
}

TEST_F(BookDialogs, MmidFilterMovesAndHandsBackTheExcludedList) {
    CMmidFilterDlg dlg;
    // Given out of order on purpose of the check below: the excluded list comes back sorted,
    // "ARCAX" before "NITE".
    dlg.m_Excluded = {"NITE", "ARCAX"};
    std::vector<std::string> shown, hidden;
    Drive([&](pf::Dialog& d) {
        shown = Texts(d, IDC_MMID_SHOWN);
        hidden = Texts(d, IDC_MMID_EXCLUDED);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(hidden, (std::vector<std::string>{"ARCAX", "NITE"}));
    // Of the 14 candidates one is hidden, so 13 remain. "NITE" is not among the candidates and
    // takes nothing off the number.
    EXPECT_EQ(shown.size(), 13u);   // ARCA is hidden by the entry that begins with it
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ARCA"), 0);
    EXPECT_EQ(dlg.m_Excluded, (std::vector<std::string>{"ARCAX", "NITE"}));
    EXPECT_EQ(dlg.m_Candidates.size(), 14u);

    dlg.m_Excluded = {"NITE"};
    // Starts at a value that Selected does not give for a list it finds, so a responder that never
    // ran cannot pass as "no selection".
    int selShown = -2, selHidden = -2;
    Drive([&](pf::Dialog& d) {
        d.ClickDlgButton(IDC_MMID_ADD);        // "ADFN", the first shown
        d.ClickDlgButton(IDC_MMID_REMOVE);     // "ADFN" back (first of the excluded)
        // The moves before this cancel out, so all 14 candidates join "NITE" and make 15. Taking
        // "ADFN" back and putting it out again ends at 15 once more.
        d.ClickDlgButton(IDC_MMID_ADD_ALL);
        d.ClickDlgButton(IDC_MMID_REMOVE);     // "ADFN" back again
        d.ClickDlgButton(IDC_MMID_ADD);        // ... and out again
        selShown = Selected(d, IDC_MMID_SHOWN);
        selHidden = Selected(d, IDC_MMID_EXCLUDED);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.m_Excluded.size(), 15u);
    EXPECT_EQ(dlg.m_Excluded.front(), "ADFN");
    // The last move emptied the shown list, so it has no selection, while the excluded list
    // selects its first row.
    EXPECT_EQ(selShown, -1);
    EXPECT_EQ(selHidden, 0);

    const auto kept = dlg.m_Excluded;
    Drive([](pf::Dialog& d) {
        // The list is emptied inside the dialog and then cancelled, so the caller's copy must
        // still hold all 15 entries.
        d.ClickDlgButton(IDC_MMID_REMOVE_ALL);
        d.ClickDlgButton(pf::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
    EXPECT_EQ(dlg.m_Excluded, kept);
}

}  // namespace
