// The account selection: the offered numbers, the request it sends, the refusals, and which
// ways of closing it stop the program.
#include <string>
#include <vector>

#include "AccountDlgTestUtil.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/ListBox.h"
#include "shell/AccountSelectDlg.h"

using namespace accttest;

namespace {

// Runs the account selection modally and plays its user. The base fixture's responder hands a
// shown dialog to `drive_`, which works the list and the buttons and returns kModalRunLoop, and
// DoModal then gives the dialog's own result. The checks afterwards read the shared session state,
// the frames queued for the main server and the messages posted to the main frame. The offered
// numbers come from the global g_AccountList, so it has to be in its final state before DoModal.
pf::ListBox& ListOf(pf::Dialog& d) { return *dynamic_cast<pf::ListBox*>(d.GetDlgItem(IDC_ACCOUNT_SELECT_LIST)); }

class AccountSelectTest : public AccountDlgTest {
protected:
    // The base set-up resets the session state, so the numbers are added after it.
    void SetUp() override {
        AccountDlgTest::SetUp();
        for (const char* a : {"ACC001", "ACC002", "ACC003"}) g_AccountList.Add(a);
    }
};

TEST_F(AccountSelectTest, ListsTheOfferedNumbersInOrderAndOkRequestsTheChosenOne) {
    std::vector<std::string> shown;
    // Neither a row nor the -1 of an empty selection, so a later 0 shows that the dialog was
    // driven and opened on its first row.
    int initialSel = -2;
    drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
        pf::ListBox& list = ListOf(d);
        for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetText(i));
        initialSel = list.GetCurSel();
        // Moves off the preselected row, so ACC002 can come only from this choice.
        list.SetCurSel(1);
        d.ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    CAccountSelectDlg dlg(&frame_);
    EXPECT_EQ(dlg.m_quitOnClose, 1);
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"ACC001", "ACC002", "ACC003"}));
    EXPECT_EQ(initialSel, 0);
    EXPECT_EQ(g_RequestedAccount.Get(), "ACC002");
    EXPECT_EQ(TakeMainFrames(), std::vector<std::string>{"\x01sACC002\x03"});
    EXPECT_TRUE(g_SelectedAccount.Empty());   // only the server's acceptance switches
    EXPECT_TRUE(FramePosts().empty());
}

TEST_F(AccountSelectTest, OkWithoutASelectionAsksForOneAndStaysOpen) {
    bool stayedOpen = false;
    drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
        ListOf(d).SetCurSel(-1);
        d.ClickDlgButton(pf::IDOK);
        // Read between the two clicks: the first OK must leave the dialog running. The single
        // ACC003 frame checked at the end shows that the refused click sent nothing.
        stayedOpen = !d.IsEnded();
        ListOf(d).SetCurSel(2);
        d.ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    CAccountSelectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].id, IDS_ACCOUNT_SELECT_NONE);
    EXPECT_EQ(boxes_[0].caption, pf::GetAppTitle());
    EXPECT_EQ(TakeMainFrames(), std::vector<std::string>{"\x01sACC003\x03"});
}

TEST_F(AccountSelectTest, AnEmptyTableIsReportedAndTheDialogEndsAtOnceWithoutSending) {
    g_AccountList.Clear();
    CAccountSelectDlg dlg(&frame_);
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
    EXPECT_EQ(dialogsShown_, 0);   // never handed to the user
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].id, IDS_ACCOUNT_SELECT_EMPTY);
    EXPECT_EQ(boxes_[0].text, "選択できる口座番号がありません");
    EXPECT_EQ(boxes_[0].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
    EXPECT_EQ(boxes_[0].caption, pf::GetAppTitle());
    EXPECT_TRUE(TakeMainFrames().empty());
    EXPECT_TRUE(g_RequestedAccount.Empty());
    EXPECT_TRUE(FramePosts().empty());
}

TEST_F(AccountSelectTest, OnlyTheCloseButtonAtLogInStopsTheProgram) {
    enum class How { CloseButton, CancelButton, Escape };
    struct Case {
        const char* name;
        int quitOnClose;
        How how;
        bool stops;
    };
    const Case cases[] = {
        {"log-in, close button", 1, How::CloseButton, true},
        {"log-in, Cancel", 1, How::CancelButton, false},
        {"log-in, Esc", 1, How::Escape, false},
        {"switch, close button", 0, How::CloseButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One frame serves all the cases and its record grows, so it is emptied before each.
        frame_.posted.clear();
        drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
            switch (c.how) {
                case How::CloseButton: d.SendMessage(pf::WM_CLOSE); break;
                case How::CancelButton: d.ClickDlgButton(pf::IDCANCEL); break;
                // Goes in as a key press rather than a button click, so the dialog's own keyboard
                // handling is covered.
                case How::Escape: pf::InputInjector().PressKey(pf::VK_ESCAPE); break;
            }
            return pf::kModalRunLoop;
        };
        CAccountSelectDlg dlg(&frame_);
        // The constructor sets this to 1, the log-in behaviour, so the switch case has to change
        // it before DoModal.
        dlg.m_quitOnClose = c.quitOnClose;
        EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
        // Posted messages wait in the queue. FramePosts pumps them into the record first, so an
        // empty record really means that nothing was posted.
        const std::vector<Posted>& posts = FramePosts();
        if (c.stops) {
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].message, WM_CONNECTION_STATE);
            EXPECT_EQ(posts[0].wParam, 0u);
            EXPECT_EQ(posts[0].lParam, kConnStateStop);
        } else {
            EXPECT_TRUE(posts.empty());
        }
        EXPECT_TRUE(TakeMainFrames().empty());
        EXPECT_TRUE(g_RequestedAccount.Empty());
    }
}

}  // namespace
