// The password change: the dialog's refusals in their order, the request it queues, the forced
// and menu modes, the server's answers, and the payload transform the servers undo.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AccountDlgTestUtil.h"
#include "net/PasswordTransform.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "shell/ChangePasswordDlg.h"

using namespace accttest;

namespace {

// Drives the change-password dialog and its transform through real controls and session globals.
// The fixture logs in trader1 on ACC001 with Secret01, and tests that run the dialog modally put a
// callback in drive_ that fills the edits, clicks a button and copies out what it sees. A valid
// entry goes from the edits to g_NewPassword and to one queued frame; g_Password changes only when
// HandlePasswordChangeReply gets 'A'. The last tests need no dialog: they pin the byte transform
// and the frame's composing and reading, which must stay exact inverses.
class ChangePasswordTest : public AccountDlgTest {
protected:
    // The base fixture goes first. The three globals are both the request's first fields and, for
    // g_Password, what the typed old password is checked against, so the expected texts below
    // depend on these exact values.
    void SetUp() override {
        AccountDlgTest::SetUp();
        g_UserName.Set("trader1");
        g_SelectedAccount.Set("ACC001");
        g_Password.Set("Secret01");
    }
    void TearDown() override {
        // The forced dialog is reached through a function, not held by the fixture, so it would
        // outlast the test. It is owned by frame_ and therefore goes before the base fixture is
        // taken down.
        CloseForcedPasswordChange();
        AccountDlgTest::TearDown();
    }
    // Overwrites all three edits, so nothing from an earlier attempt survives in a reused window.
    // It clicks nothing; the caller chooses OK or Cancel.
    static void Enter(pf::Dialog& d, const std::string& oldPw, const std::string& newPw, const std::string& confirm) {
        d.SetDlgItemText(IDC_CHANGEPW_OLD, oldPw);
        d.SetDlgItemText(IDC_CHANGEPW_NEW, newPw);
        d.SetDlgItemText(IDC_CHANGEPW_CONFIRM, confirm);
    }
};

TEST_F(ChangePasswordTest, MenuCommandOpensModalUnforcedWithTheRulesAndCancelSendsNothing) {
    std::string status, rules;
    bool passwordStyle = true;
    // Runs while the dialog is open. The texts are copied to locals here because the expectations
    // come after the command has returned.
    drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
        EXPECT_EQ(d.GetTemplateId(), IDD_CHANGE_PASSWORD);
        EXPECT_EQ(dynamic_cast<CChangePasswordDlg&>(d).m_forcedMode, 0);
        status = d.GetDlgItemText(IDC_CHANGEPW_STATUS);
        rules = d.GetDlgItemText(IDC_CHANGEPW_RULES);
        for (uint32_t id : {IDC_CHANGEPW_OLD, IDC_CHANGEPW_NEW, IDC_CHANGEPW_CONFIRM})
            passwordStyle = passwordStyle && dynamic_cast<pf::Edit*>(d.GetDlgItem(id))->IsPassword();
        // A complete, acceptable entry, so the empty frame list below is due to Cancel and not to
        // a missing field.
        Enter(d, "Secret01", "Newpass99", "Newpass99");
        d.ClickDlgButton(pf::IDCANCEL);
        return pf::kModalRunLoop;
    };
    RunChangePasswordCommand(&frame_);
    // Must hold for the rest to mean anything: passwordStyle starts out true and would stay so if
    // the callback never ran.
    EXPECT_EQ(dialogsShown_, 1);
    EXPECT_EQ(status, pf::LoadString(IDS_CHANGEPW_ENTER_OLD));
    EXPECT_EQ(rules, pf::LoadString(IDS_CHANGEPW_RULES));
    EXPECT_TRUE(passwordStyle);
    EXPECT_TRUE(TakeMainFrames().empty());
    EXPECT_TRUE(g_NewPassword.Empty());
}

TEST_F(ChangePasswordTest, EachRefusalShowsItsMessageFocusesItsEditClearsWhatItShouldAndKeepsTheDialogOpen) {
    // One refused entry: what is typed, the message and focused edit it must give, and what each
    // edit must hold afterwards.
    struct Case {
        const char* name;
        std::string oldPw, newPw, confirm;
        uint32_t message;
        uint32_t focus;
        std::string oldAfter, newAfter, confirmAfter;
    };
    const std::string twentyOne(21, 'a');
    // Each entry isolates one rule. An empty new password is asked for even though the
    // confirmation "x" differs, so that check comes before the mismatch. "secret01" differs from
    // the session password only in case and is wrong. Missing fields clear nothing, a wrong old
    // password clears all three, a mismatch clears just the confirmation, and length or character
    // refusals clear both new entries but keep the old. The bad-character samples have a new
    // password of acceptable length, so the length rule cannot answer first. "\x03" and "1234" are
    // separate literals because a hex escape would swallow the digits.
    const std::vector<Case> cases = {
        {"no old", "", "Newpass99", "Newpass99", IDS_CHANGEPW_ENTER_OLD, IDC_CHANGEPW_OLD, "", "Newpass99", "Newpass99"},
        {"wrong old", "secret01", "Newpass99", "Newpass99", IDS_CHANGEPW_OLD_WRONG, IDC_CHANGEPW_OLD, "", "", ""},
        {"no new", "Secret01", "", "x", IDS_CHANGEPW_ENTER_NEW, IDC_CHANGEPW_NEW, "Secret01", "", "x"},
        {"no confirmation", "Secret01", "Newpass99", "", IDS_CHANGEPW_ENTER_CONFIRM, IDC_CHANGEPW_CONFIRM, "Secret01",
         "Newpass99", ""},
        {"confirmation differs", "Secret01", "Newpass99", "Newpass98", IDS_CHANGEPW_MISMATCH, IDC_CHANGEPW_NEW,
         "Secret01", "Newpass99", ""},
        {"5 characters", "Secret01", "Ab123", "Ab123", IDS_CHANGEPW_LENGTH, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"21 characters", "Secret01", twentyOne, twentyOne, IDS_CHANGEPW_LENGTH, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"space", "Secret01", "Abc 1234", "Abc 1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"asterisk", "Secret01", "Abc*1234", "Abc*1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"question mark", "Secret01", "Abc?1234", "Abc?1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"percent", "Secret01", "Abc%1234", "Abc%1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"quote", "Secret01", "Abc'1234", "Abc'1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"double quote", "Secret01", "Abc\"1234", "Abc\"1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        // Separators of the frame and what the wire cannot carry are refused the same way.
        {"comma", "Secret01", "Abc,1234", "Abc,1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"ETX", "Secret01", "Abc\x03" "1234", "Abc\x03" "1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"SOH", "Secret01", "Abc\x01" "1234", "Abc\x01" "1234", IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
        {"outside the code page", "Secret01", "Abcd123\xF0\x9F\x98\x80", "Abcd123\xF0\x9F\x98\x80",
         IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW, "Secret01", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stayedOpen = false;
        std::string status, oldAfter, newAfter, confirmAfter;
        // Both pointers are taken while the dialog is open and are only compared later, never
        // dereferenced, since the dialog has closed by then.
        pf::Wnd* focus = nullptr;
        pf::Wnd* expectedFocus = nullptr;
        drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
            Enter(d, c.oldPw, c.newPw, c.confirm);
            d.ClickDlgButton(pf::IDOK);
            // Read before the Cancel click below, which ends the dialog on purpose so that the
            // command can return.
            stayedOpen = !d.IsEnded();
            status = d.GetDlgItemText(IDC_CHANGEPW_STATUS);
            focus = pf::Wnd::GetFocus();
            expectedFocus = d.GetDlgItem(c.focus);
            oldAfter = d.GetDlgItemText(IDC_CHANGEPW_OLD);
            newAfter = d.GetDlgItemText(IDC_CHANGEPW_NEW);
            confirmAfter = d.GetDlgItemText(IDC_CHANGEPW_CONFIRM);
            d.ClickDlgButton(pf::IDCANCEL);
            return pf::kModalRunLoop;
        };
        RunChangePasswordCommand(&frame_);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(status, pf::LoadString(c.message));
        EXPECT_EQ(focus, expectedFocus);
        EXPECT_EQ(oldAfter, c.oldAfter);
        EXPECT_EQ(newAfter, c.newAfter);
        EXPECT_EQ(confirmAfter, c.confirmAfter);
        // A refusal must leave no trace outside the dialog: no frame queued, no pending password,
        // and the session password as it was.
        EXPECT_TRUE(TakeMainFrames().empty());
        EXPECT_TRUE(g_NewPassword.Empty());
        EXPECT_EQ(g_Password.Get(), "Secret01");
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ChangePasswordTest, ValidEntryQueuesTheObscuredRequestKeepsTheNewPasswordAndCloses) {
    // The shortest and the longest accepted lengths.
    for (const std::string& newPw : {std::string("Abcdef7"), std::string("Abcdefghij0123456789")}) {
        SCOPED_TRACE(newPw);
        // The second pass would otherwise start with the first pass's password still pending.
        g_NewPassword.Clear();
        drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
            Enter(d, "Secret01", newPw, newPw);
            d.ClickDlgButton(pf::IDOK);
            return pf::kModalRunLoop;
        };
        // Run directly instead of through the menu command, because the result of DoModal is part
        // of what is checked.
        CChangePasswordDlg dlg(&frame_);
        EXPECT_EQ(dlg.DoModal(), pf::IDOK);
        EXPECT_EQ(g_NewPassword.Get(), newPw);
        EXPECT_EQ(g_Password.Get(), "Secret01");  // until the server says so

        // Taking the frames also empties the queue: the second pass again expects exactly one.
        const std::vector<std::string> frames = TakeMainFrames();
        ASSERT_EQ(frames.size(), 1u);
        const std::string& f = frames[0];
        // Guards the slicing below, where f.size() - 3 is unsigned and would wrap on a shorter
        // frame.
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f.substr(0, 2), "\x01g");
        EXPECT_EQ(f.back(), '\x03');
        // The payload before the transform: four fields, each with a comma in front, the first
        // included. With "Abcdef7" it is 25 + 7 = 32 characters.
        const std::string clear = ",trader1,ACC001,Secret01," + newPw;
        // Drops the two bytes in front and the closing ETX, so a 35-byte frame leaves the 32
        // payload bytes.
        const std::string onWire = f.substr(2, f.size() - 3);
        EXPECT_EQ(onWire, ObscurePasswordPayload(clear));
        EXPECT_EQ(onWire.find("Secret01"), std::string::npos);
        EXPECT_EQ(onWire.find(newPw), std::string::npos);
        // Reads the frame back as a receiver would, so composing and reading are checked against
        // each other as well as against the literal layout.
        const auto read = ReadChangePasswordRequest(f);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->userName, "trader1");
        EXPECT_EQ(read->account, "ACC001");
        EXPECT_EQ(read->oldPassword, "Secret01");
        EXPECT_EQ(read->newPassword, newPw);
    }
}

TEST_F(ChangePasswordTest, ForcedChangeIsOneModelessWindowOwnedByTheMainFrame) {
    ShowForcedPasswordChange();
    // The same dialog object serves every forced change. The reference stays good below although
    // the window behind it is replaced.
    CChangePasswordDlg& dlg = ForcedPasswordDialog();
    // Kept so that the second demand can be shown to destroy this window.
    const pf::HWND first = dlg.GetSafeHwnd();
    ASSERT_TRUE(first);
    EXPECT_FALSE(dlg.IsModal());
    EXPECT_EQ(dlg.m_forcedMode, 1);
    EXPECT_EQ(dlg.GetOwner(), &frame_);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.IsWindowEnabled());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CHANGEPW_STATUS), pf::LoadString(IDS_CHANGEPW_EXPIRED));

    // Cancel sends nothing and leaves no password in the hidden window.
    Enter(dlg, "Secret01", "Newpass99", "Newpass99");
    dlg.ClickDlgButton(pf::IDCANCEL);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CHANGEPW_OLD), "");
    EXPECT_TRUE(TakeMainFrames().empty());

    // A second demand makes a fresh window, not a second one.
    ShowForcedPasswordChange();
    EXPECT_FALSE(pf::IsWindow(first));
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Counts by template among all top-level windows, which would also find a leftover window that
    // dlg no longer refers to.
    int changeDialogs = 0;
    for (pf::Wnd* w : pf::Wnd::GetTopLevelWindows())
        if (auto* d = dynamic_cast<pf::Dialog*>(w); d && d->GetTemplateId() == IDD_CHANGE_PASSWORD) ++changeDialogs;
    EXPECT_EQ(changeDialogs, 1);

    // A refusal works as in the modal dialog; a valid entry queues the request and hides it.
    Enter(dlg, "Secret01", "short", "short");
    // "short" has 5 characters, the length the table above also refuses.
    dlg.ClickDlgButton(pf::IDOK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CHANGEPW_STATUS), pf::LoadString(IDS_CHANGEPW_LENGTH));
    Enter(dlg, "Secret01", "Newpass99", "Newpass99");
    dlg.ClickDlgButton(pf::IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CHANGEPW_NEW), "");
    // One frame in all since the queue was last emptied, so the refused "short" queued nothing.
    EXPECT_EQ(TakeMainFrames().size(), 1u);
    EXPECT_EQ(g_NewPassword.Get(), "Newpass99");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ChangePasswordTest, ServerAnswersAdoptOrDropTheNewPasswordAndShowTheirMessage) {
    // A reply code with the pending password before it, and then whether the code is recognised,
    // the session password afterwards and the boxes shown.
    struct Case {
        char code;
        const char* pending;
        bool handled;
        const char* passwordAfter;
        std::vector<uint32_t> boxes;
    };
    const Case cases[] = {
        {'A', "Newpass99", true, "Newpass99", {IDS_PASSWORD_CHANGED}},
        {'A', "", true, "Secret01", {IDS_PASSWORD_CHANGED}},   // nothing pending: the session password stays
        {'B', "Newpass99", true, "Secret01", {IDS_PASSWORD_NOT_CHANGED}},
        {'C', "Newpass99", true, "Secret01", {IDS_PASSWORD_DB_ERROR}},
        {'D', "Newpass99", false, "Secret01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Boxes pile up across the cases, and both passwords are set anew because an earlier 'A'
        // has changed them.
        boxes_.clear();
        g_Password.Set("Secret01");
        g_NewPassword.Set(c.pending);
        EXPECT_EQ(HandlePasswordChangeReply(c.code), c.handled);
        EXPECT_EQ(g_Password.Get(), c.passwordAfter);
        EXPECT_EQ(BoxIds(), c.boxes);
        // A recognised answer ends the request whether it succeeded or not, so the pending
        // password must go. For 'D' nothing is asserted about it.
        if (c.handled) {
            EXPECT_TRUE(g_NewPassword.Empty());
        }
    }
}

TEST_F(ChangePasswordTest, AnswerOnTheDispatcherThreadShowsItsBoxOnTheUserInterfaceThread) {
    g_NewPassword.Set("Newpass99");
    std::atomic<bool> done{false};
    // Plays the thread that delivers server answers while this one runs the message loop. done is
    // set before the post: the other way round, the loop could wake, find it still false and go
    // back to waiting.
    std::thread dispatcher([&] {
        HandlePasswordChangeReply('A');
        done = true;
        frame_.PostMessage(pf::WM_NULL);   // wakes the loop to see it
    });
    loop_.RunUntil([&] { return done.load(); });
    // The thread uses locals by reference and a joinable std::thread must not be destroyed, so it
    // is joined before the results are read.
    dispatcher.join();
    EXPECT_EQ(BoxIds(), std::vector<uint32_t>{IDS_PASSWORD_CHANGED});
    EXPECT_EQ(g_Password.Get(), "Newpass99");
}

TEST(PasswordTransform, FixedKnownAnswerTheServersDependOn) {
    // Changing the table breaks every server: this pins it.
    EXPECT_EQ(ObscurePasswordPayload(",u"), "CP");
    // The opposite direction is pinned on its own; a round trip alone would still pass if both
    // directions changed together.
    EXPECT_EQ(RevealPasswordPayload("CP"), ",u");
    EXPECT_EQ(ObscurePasswordPayload(",aaaaaaaaaaaa"),
              ObscurePasswordPayload(",aaaaaaaaaaaa"));   // deterministic
    EXPECT_NE(ObscurePasswordPayload("aa").at(0), ObscurePasswordPayload("aa").at(1));   // keyed by position
}

TEST(PasswordTransform, EveryByteAtEveryPositionRoundTripsAndKeepsItsClass) {
    std::string all;
    // Byte b lands at offsets b, b + 256, b + 512 and so on, 13 places in a string of 13 * 256 =
    // 3328 bytes.
    for (int rep = 0; rep < 13; ++rep)   // covers each byte at several positions of the key cycle
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string obscured = ObscurePasswordPayload(all);
    ASSERT_EQ(obscured.size(), all.size());
    EXPECT_EQ(RevealPasswordPayload(obscured), all);
    // Revealing first and then obscuring must also give the input back, so neither direction maps
    // two of these strings to one.
    EXPECT_EQ(ObscurePasswordPayload(RevealPasswordPayload(all)), all);
    for (size_t i = 0; i < all.size(); ++i) {
        const auto in = static_cast<unsigned char>(all[i]);
        const auto out = static_cast<unsigned char>(obscured[i]);
        // Printable ASCII must stay printable and must change, while other bytes pass through.
        // That way no payload character can turn into the SOH or ETX that frames the message. An
        // obscured byte can still be a comma, so the fields can be split only after revealing.
        const bool printable = in >= 0x20 && in <= 0x7E;
        if (printable) {
            EXPECT_TRUE(out >= 0x20 && out <= 0x7E) << i;
            EXPECT_NE(out, in) << i;
        } else {
            EXPECT_EQ(out, in) << i;   // SOH, ETX and lead bytes stay what they are
        }
    }
}

TEST(PasswordTransform, ComposeRefusesSeparatorsAndReadRefusesMalformedFrames) {
    // A comma inside a field would shift the fields after it and an ETX would end the frame early,
    // so composing gives no frame at all.
    EXPECT_FALSE(ComposeChangePasswordRequest({"user,x", "A1", "old", "newpass1"}).has_value());
    EXPECT_FALSE(ComposeChangePasswordRequest({"user", "A1", "old", "new\x03pass"}).has_value());
    // A name outside ASCII must come back exactly as it went in.
    const auto ok = ComposeChangePasswordRequest({"ユーザー", "A1", "old", "newpass1"});
    ASSERT_TRUE(ok.has_value());
    const auto back = ReadChangePasswordRequest(*ok);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->userName, "ユーザー");

    // The payload needs exactly four fields and a comma before the first. These three break one of
    // those conditions each while their framing stays correct.
    const std::string three = "\x01g" + ObscurePasswordPayload(",a,b,c") + "\x03";
    const std::string five = "\x01g" + ObscurePasswordPayload(",a,b,c,d,e") + "\x03";
    const std::string noLeadingComma = "\x01g" + ObscurePasswordPayload("a,b,c,d") + "\x03";
    // The others fail on the frame itself: another letter after SOH, nothing after the letter, and
    // an empty string, which must be refused without reading past its end.
    for (const std::string& bad : {three, five, noLeadingComma, std::string("\x01h,a,b,c,d\x03"), std::string("\x01g"),
                                   std::string()})
        EXPECT_FALSE(ReadChangePasswordRequest(bad).has_value()) << bad;
}

}  // namespace
