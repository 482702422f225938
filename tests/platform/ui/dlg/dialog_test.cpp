// Dialogs from templates driven headless: data exchange both ways, validation that keeps the
// dialog open, the keyboard interface, subclassing with DDX_Control, modal runs answered by a
// responder, a host or nobody, and DoModal from another thread.
#include <atomic>
#include <thread>

#include "DlgTestUtil.h"
#include "TestTemplates.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"

using namespace pf;
using namespace dlgtest;

namespace {

// The order form with one member per exchanged control. The initial values all pass the validation
// below, so a test that changes nothing can press OK and succeed.
class COrderDlg : public Dialog {
public:
    explicit COrderDlg(Wnd* parent = nullptr) : Dialog(IDD_ORDER, parent) {}
    std::string m_name = "7203";
    int m_qty = 100;
    double m_price = 1234.5;
    int m_confirm = BST_CHECKED;
    // Zero-based position in the radio group that starts at IDC_BUY: 0 is Buy, 1 is Sell, 2 is
    // Short, and -1 means none is checked.
    int m_side = 1;
    int m_route = 2;
    std::string m_account = "B";
    std::string m_note = "be";
    int applyCount = 0;
    int initCount = 0;

    // These accessors give null when the control does not exist or is of another class, so call
    // them only while the dialog has its window.
    ComboBox* Route() { return dynamic_cast<ComboBox*>(GetDlgItem(IDC_ROUTE)); }
    ListBox* Account() { return dynamic_cast<ListBox*>(GetDlgItem(IDC_ACCOUNT)); }
    ComboBox* Note() { return dynamic_cast<ComboBox*>(GetDlgItem(IDC_NOTE)); }
    Edit* EditOf(UINT id) { return dynamic_cast<Edit*>(GetDlgItem(id)); }

protected:
    // The lists are filled before the base call because the members are loaded during it, and a
    // selection can only be found among items already there: route 2 needs all three routes, and
    // "be" needs "beta".
    bool OnInitDialog() override {
        ++initCount;
        for (const char* r : {"ARCA", "NSDQ", "NYSE"}) Route()->AddString(r);
        for (const char* a : {"A", "B", "C"}) Account()->AddString(a);
        for (const char* n : {"alpha", "beta"}) Note()->AddString(n);
        return Dialog::OnInitDialog();
    }
    // One routine serves both directions: loading copies members to controls, saving copies back.
    // Each DDV check directly follows the DDX call of its control, since a failure sends the focus
    // to the control exchanged last.
    void DoDataExchange(DataExchange* pDX) override {
        Dialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_NAME, m_name);
        // When saving this refuses a longer text; when loading it also sets the edit's own typing
        // limit to 8.
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_QTY, m_qty);
        DDV_MinMaxInt(pDX, m_qty, 1, 10000);
        DDX_Text(pDX, IDC_PRICE, m_price);
        DDV_MinMaxDouble(pDX, m_price, 0.01, 99999);
        DDX_Check(pDX, IDC_CONFIRM, m_confirm);
        DDX_Radio(pDX, IDC_BUY, m_side);
        DDX_CBIndex(pDX, IDC_ROUTE, m_route);
        DDX_LBString(pDX, IDC_ACCOUNT, m_account);
        DDX_CBString(pDX, IDC_NOTE, m_note);
    }
    void OnApplyClicked() { ++applyCount; }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(COrderDlg, Dialog)
    ON_BN_CLICKED(IDC_APPLY, OnApplyClicked)
PF_END_MESSAGE_MAP()

class DialogTest : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        RegisterTestTemplates();
    }
    // Answers message boxes with IDOK and hands dialogs to `drive`.
    void DriveDialogs(std::function<INT_PTR(Dialog&)> drive) {
        // Message boxes are answered here so that a validation error raised inside `drive` does
        // not call `drive` again. The other requests must carry a dialog, as the pointer is
        // dereferenced without a test.
        Respond([drive](ModalRequest& r) -> INT_PTR {
            if (r.kind == ModalKind::MessageBox) return IDOK;
            return drive(*r.dialog);
        });
    }
    // Works on the copy that SeenRequests takes under the lock, and keeps the order in which the
    // boxes were asked.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& s : SeenRequests())
            if (s.kind == ModalKind::MessageBox) out.push_back(s.text);
        return out;
    }
};

TEST_F(DialogTest, EveryControlKindLoadsFromTheMembersAndOkSavesWhatTheUserSet) {
    Wnd frame;
    ASSERT_TRUE(MakeTop(frame));
    COrderDlg dlg(&frame);
    // Recorded inside the responder, because the owner is disabled only while the modal run lasts
    // and is enabled again once DoModal has returned.
    bool ownerDisabled = false;
    DriveDialogs([&](Dialog& d) -> INT_PTR {
        auto& o = dynamic_cast<COrderDlg&>(d);
        EXPECT_EQ(&d, &dlg);
        ownerDisabled = !frame.IsWindowEnabled();
        EXPECT_TRUE(d.IsWindowVisible());
        // Loaded.
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "7203");
        EXPECT_EQ(d.GetDlgItemText(IDC_QTY), "100");
        EXPECT_EQ(d.GetDlgItemText(IDC_PRICE), "1234.5");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_CONFIRM), static_cast<UINT>(BST_CHECKED));
        // m_side is 1, the second button counted from IDC_BUY, hence IDC_SELL.
        EXPECT_EQ(d.GetCheckedRadioButton(IDC_BUY, IDC_SHORT), static_cast<int>(IDC_SELL));
        EXPECT_EQ(o.Route()->GetCurSel(), 2);
        EXPECT_EQ(o.Account()->GetCurSel(), 1);
        EXPECT_EQ(o.Note()->GetCurSel(), 1);   // "be" selects the first item starting with it
        // The first tab stop has the focus, its text selected.
        EXPECT_EQ(Wnd::GetFocus(), d.GetDlgItem(IDC_NAME));
        int s = 0, e = 0;
        o.EditOf(IDC_NAME)->GetSel(s, e);
        // "7203" has four characters, so a full selection runs from 0 to 4.
        EXPECT_EQ(std::make_pair(s, e), std::make_pair(0, 4));
        // The user's changes.
        d.SetDlgItemText(IDC_NAME, "6758");
        // The blanks around the number are accepted: the member ends up as 300.
        d.SetDlgItemText(IDC_QTY, " 300 ");
        d.SetDlgItemText(IDC_PRICE, "99.5");
        // The box was loaded checked, so one click clears it and m_confirm is saved as
        // BST_UNCHECKED.
        EXPECT_TRUE(d.ClickDlgButton(IDC_CONFIRM));
        EXPECT_TRUE(d.ClickDlgButton(IDC_SHORT));
        o.Route()->PickItem(0);
        o.Account()->SetCurSel(2);
        // No item has this text; the drop-down has an edit part, so the typed text itself is what
        // gets saved.
        o.Note()->SetWindowText("gamma");
        EXPECT_TRUE(d.ClickDlgButton(IDOK));
        // OK has only marked the dialog as ended here; its window goes away before DoModal
        // returns.
        EXPECT_TRUE(d.IsEnded());
        // kModalRunLoop gives no answer of its own but leaves the result to the dialog, which has
        // already ended with IDOK.
        return kModalRunLoop;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_FALSE(dlg.GetSafeHwnd());
    EXPECT_EQ(dlg.m_name, "6758");
    EXPECT_EQ(dlg.m_qty, 300);
    EXPECT_DOUBLE_EQ(dlg.m_price, 99.5);
    EXPECT_EQ(dlg.m_confirm, BST_UNCHECKED);
    // Short is the third button of the group, so its index is 2.
    EXPECT_EQ(dlg.m_side, 2);
    EXPECT_EQ(dlg.m_route, 0);
    EXPECT_EQ(dlg.m_account, "C");
    EXPECT_EQ(dlg.m_note, "gamma");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DialogTest, BadInputIsReportedTheFocusGoesBackAndTheDialogStaysOpen) {
    struct Case {
        UINT id;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_QTY, "abc", "Please enter an integer."},
        {IDC_QTY, "12x", "Please enter an integer."},
        {IDC_QTY, "99999999999", "Please enter an integer."},   // past int
        {IDC_QTY, "0", "Please enter an integer between 1 and 10000."},
        {IDC_PRICE, "", "Please enter a number."},
        {IDC_PRICE, "100000", "Please enter a number between 0.01 and 99999."},
        {IDC_NAME, "123456789", "Please enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        // The fixture's record spans the whole test, so it is emptied for each case; otherwise
        // BoxTexts would still hold the messages of earlier cases.
        seen_.clear();
        COrderDlg dlg;
        DriveDialogs([&](Dialog& d) -> INT_PTR {
            // Setting the text from code gets past the typing limit, which is how the
            // nine-character name reaches the length check.
            d.SetDlgItemText(c.id, c.text);
            // The focus is moved to a control that no case uses, so finding it on the bad field
            // afterwards shows that the failed check put it there.
            d.GotoDlgCtrl(d.GetDlgItem(IDC_CONFIRM));
            d.ClickDlgButton(IDOK);
            EXPECT_FALSE(d.IsEnded()) << c.text;
            EXPECT_EQ(Wnd::GetFocus(), d.GetDlgItem(c.id)) << c.text;
            int s = -1, e = -1;
            dynamic_cast<COrderDlg&>(d).EditOf(c.id)->GetSel(s, e);
            EXPECT_EQ(s, 0);
            // The whole rejected text is selected, ready to be overtyped: 0 to 3 for "12x", and 0
            // to 0 for the empty price.
            EXPECT_EQ(e, static_cast<int>(std::string(c.text).size()));
            // Corrected, OK ends it.
            d.SetDlgItemText(c.id, c.id == IDC_NAME ? "ok" : "5");
            d.ClickDlgButton(IDOK);
            return kModalRunLoop;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.text;
        // Comparing the whole list also shows that the second OK raised no further box.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message}) << c.text;
    }
}

TEST_F(DialogTest, NoRadioCheckedIsMinusOneBothWaysAndListTextsMatchExactlyOrByPrefix) {
    COrderDlg dlg;
    dlg.m_side = -1;
    dlg.m_account = "c";   // a prefix, without regard to case
    dlg.m_note = "zeta";   // no item: the drop-down shows the text itself
    ASSERT_TRUE(dlg.Create(IDD_ORDER));
    // With no button checked the query answers 0, not an id, while the member's own value for that
    // state is -1.
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_BUY, IDC_SHORT), 0);
    // "c" matches "C", the third account, at index 2.
    EXPECT_EQ(dlg.Account()->GetCurSel(), 2);
    EXPECT_EQ(dlg.Note()->GetCurSel(), -1);
    EXPECT_EQ(dlg.Note()->GetWindowText(), "zeta");
    // Set to a different value first, so that reading -1 afterwards proves the save wrote the
    // member.
    dlg.m_side = 0;
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_side, -1);
    EXPECT_EQ(dlg.m_account, "C");
    EXPECT_EQ(dlg.m_note, "zeta");
}

TEST_F(DialogTest, NamesLimitIsGivenToTheEditWhenLoading) {
    COrderDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_ORDER));
    // Nothing was typed or saved: the limit comes from DDV_MaxChars running while the dialog
    // loaded.
    EXPECT_EQ(dlg.EditOf(IDC_NAME)->GetLimitText(), 8u);
}

// ---------------------------------------------------------------- keyboard

class KeyboardTest : public DialogTest {
protected:
    // Creates the dialog modeless, so keys go straight to it on this thread and a test can inspect
    // it after it has ended. The focus is put on the name explicitly, the starting point the tests
    // count from.
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(MakeTop(frame_));
        ASSERT_TRUE(dlg_.Create(IDD_ORDER, &frame_));
        dlg_.ShowWindow(SW_SHOW);
        dlg_.SetActiveWindow();
        dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDC_NAME));
    }
    // Gives 0 when no window has the focus, so a lost focus shows as a wrong id instead of a
    // crash.
    UINT FocusId() {
        Wnd* f = Wnd::GetFocus();
        return f != nullptr ? f->GetDlgCtrlID() : 0;
    }
    // Declared before the dialog because members are destroyed in reverse order: the dialog goes
    // first, then the frame that owns it.
    Wnd frame_;
    COrderDlg dlg_;
    InputInjector in_;
};

TEST_F(KeyboardTest, TabAndShiftTabWalkTheTabStopsAndEnterARadioGroupAtItsCheckedButton) {
    // The radio group appears once, as IDC_SELL, because m_side checks that button, even though
    // only IDC_BUY has WS_TABSTOP in the template. The last Tab wraps from Cancel to the name.
    const std::vector<UINT> order = {IDC_QTY, IDC_PRICE, IDC_CONFIRM, IDC_SELL, IDC_ROUTE, IDC_ACCOUNT,
                                     IDC_NOTE, IDC_APPLY, IDOK, IDCANCEL, IDC_NAME};
    for (UINT id : order) {
        in_.PressKey(VK_TAB);
        EXPECT_EQ(FocusId(), id);
    }
    // From the first stop, going backwards wraps to the last one.
    in_.PressKey(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDCANCEL));
    // A disabled or hidden control is passed over.
    dlg_.GetDlgItem(IDC_QTY)->EnableWindow(false);
    dlg_.GetDlgItem(IDC_PRICE)->ShowWindow(SW_HIDE);
    dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDC_NAME));
    in_.PressKey(VK_TAB);
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_CONFIRM));
    EXPECT_EQ(dlg_.GetDlgItemText(IDC_NAME), "7203");   // Tab typed nothing
}

TEST_F(KeyboardTest, ArrowsMoveThroughARadioGroupCheckingAsTheyGoAndWrap) {
    dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDC_SELL));
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_SHORT));
    EXPECT_EQ(dlg_.GetCheckedRadioButton(IDC_BUY, IDC_SHORT), static_cast<int>(IDC_SHORT));
    in_.PressKey(VK_RIGHT);   // past the end of the group: back to its first button
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_BUY));
    EXPECT_EQ(dlg_.GetCheckedRadioButton(IDC_BUY, IDC_SHORT), static_cast<int>(IDC_BUY));
    // Going up from the first button wraps to the last, the mirror of the step before.
    in_.PressKey(VK_UP);
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_SHORT));
}

TEST_F(KeyboardTest, AltMnemonicsFocusTheControlAfterALabelAndPressButtons) {
    // The letter belongs to the label "&Qty:", which cannot take the focus itself, so it passes to
    // the edit that follows.
    in_.PressKey('Q', MOD_ALT);
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_QTY));
    in_.PressKey('C', MOD_ALT);   // the check box: focused and toggled
    EXPECT_EQ(FocusId(), static_cast<UINT>(IDC_CONFIRM));
    EXPECT_EQ(dlg_.IsDlgButtonChecked(IDC_CONFIRM), static_cast<UINT>(BST_UNCHECKED));
    in_.PressKey('E', MOD_ALT);   // "S&ell"
    EXPECT_EQ(dlg_.GetCheckedRadioButton(IDC_BUY, IDC_SHORT), static_cast<int>(IDC_SELL));
    in_.PressKey('A', MOD_ALT);   // "&Apply": clicked
    EXPECT_EQ(dlg_.applyCount, 1);
    in_.PressKey('Z', MOD_ALT);   // nobody: nothing happens
    EXPECT_FALSE(dlg_.IsEnded());
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonOrTheFocusedOneAndEscCancels) {
    in_.PressKey(VK_RETURN);   // from an edit: the default button, OK
    EXPECT_TRUE(dlg_.IsEnded());
    // The initial members are valid, so OK saves them without a message box and the dialog ends.
    EXPECT_EQ(dlg_.GetModalResult(), IDOK);
    EXPECT_EQ(dlg_.GetDlgItemText(IDC_NAME), "7203");   // no '\r' typed
}

TEST_F(KeyboardTest, EscapeCancels) {
    in_.PressKey(VK_ESCAPE);
    EXPECT_TRUE(dlg_.IsEnded());
    EXPECT_EQ(dlg_.GetModalResult(), IDCANCEL);
}

TEST_F(KeyboardTest, EnterOnAFocusedPushButtonClicksItAndSetDefIdMovesTheDefault) {
    dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDC_APPLY));
    // A focused push button takes Enter ahead of the default button: Apply is clicked and OK is
    // not, so the dialog stays open.
    in_.PressKey(VK_RETURN);
    EXPECT_EQ(dlg_.applyCount, 1);
    EXPECT_FALSE(dlg_.IsEnded());
    dlg_.SetDefID(IDC_APPLY);
    // The answer packs two values: DC_HASDEFID in the high word and the id of the default button,
    // 1011, in the low word.
    EXPECT_EQ(dlg_.GetDefID(), (static_cast<DWORD>(DC_HASDEFID) << 16) | IDC_APPLY);
    // From an edit, Enter goes to the default button, which is now Apply; the count rises to 2 and
    // OK is not pressed.
    dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDC_QTY));
    in_.PressKey(VK_RETURN);
    EXPECT_EQ(dlg_.applyCount, 2);
    EXPECT_FALSE(dlg_.IsEnded());
    // The focused Cancel wins over the default Apply, as Apply won over OK earlier.
    dlg_.GotoDlgCtrl(dlg_.GetDlgItem(IDCANCEL));
    in_.PressKey(VK_RETURN);
    EXPECT_TRUE(dlg_.IsEnded());
    EXPECT_EQ(dlg_.GetModalResult(), IDCANCEL);
}

TEST_F(KeyboardTest, ADisabledDefaultButtonIgnoresEnter) {
    // Enter must not fall through to another button or end the dialog when the default one is
    // disabled.
    dlg_.GetDlgItem(IDOK)->EnableWindow(false);
    in_.PressKey(VK_RETURN);
    EXPECT_FALSE(dlg_.IsEnded());
}

// ---------------------------------------------------------------- DDX_Control

// The system's own edit: takes digits and the point only, and counts what it was sent.
class CPriceEdit : public Edit {
public:
    // Goes up each time a window is created for this object, which tells a first attachment from a
    // repeated one.
    int created = 0;

protected:
    int OnCreate(CREATESTRUCT* cs) override {
        ++created;
        return Edit::OnCreate(cs);
    }
    void OnChar(UINT ch, UINT repeat, UINT flags) override {
        // Codes below 0x20 are let through so that control characters such as backspace still edit
        // the text; other characters are dropped before the base class sees them.
        if ((ch >= '0' && ch <= '9') || ch == '.' || ch < 0x20) Edit::OnChar(ch, repeat, flags);
    }
};

class CSubclassDlg : public COrderDlg {
public:
    CPriceEdit m_priceEdit;

protected:
    void DoDataExchange(DataExchange* pDX) override {
        // Must come before the base exchange: DDX_Text for IDC_PRICE then finds the member in
        // place and loads the price into it.
        DDX_Control(pDX, IDC_PRICE, m_priceEdit);
        COrderDlg::DoDataExchange(pDX);
    }
};

TEST_F(DialogTest, DdxControlMakesTheMemberTheWindowOfThatIdInItsPlace) {
    Wnd frame;
    ASSERT_TRUE(MakeTop(frame));
    CSubclassDlg dlg;
    dlg.m_pParentWnd = &frame;
    ASSERT_TRUE(dlg.Create(IDD_ORDER, &frame));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_EQ(dlg.GetDlgItem(IDC_PRICE), &dlg.m_priceEdit);
    EXPECT_EQ(dlg.m_priceEdit.created, 1);
    EXPECT_EQ(dlg.m_priceEdit.GetWindowText(), "1234.5");   // DDX_Text reached the member
    EXPECT_TRUE(dlg.m_priceEdit.GetStyle() & WS_TABSTOP);
    // The template holds dialog units, so its rectangle is mapped before it is compared with the
    // real position.
    const RECT expected = MapDialogRect(FindDialogTemplate(IDD_ORDER)->FindControl(IDC_PRICE)->rect);
    EXPECT_EQ(dlg.m_priceEdit.GetRectInParent(), expected);
    // Same place in the tab order, and typing goes through the member's own handler.
    dlg.SetActiveWindow();
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_QTY));
    InputInjector in;
    in.PressKey(VK_TAB);
    ASSERT_EQ(Wnd::GetFocus(), &dlg.m_priceEdit);
    // Tabbing in selected the whole "1234.5". The filter drops the x, and the 7 replaces the
    // selection, leaving "7".
    in.TypeText("x7");
    EXPECT_EQ(dlg.m_priceEdit.GetWindowText(), "7");
    // A later exchange does not attach again.
    EXPECT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.m_priceEdit.created, 1);
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_DOUBLE_EQ(dlg.m_price, 1234.5);
}

TEST_F(DialogTest, DdxControlAttachesAgainEachTimeAModalDialogIsShown) {
    CSubclassDlg dlg;
    int runs = 0;
    DriveDialogs([&](Dialog& d) -> INT_PTR {
        ++runs;
        EXPECT_EQ(d.GetDlgItem(IDC_PRICE), &dlg.m_priceEdit);
        // A direct answer ends the run at once, with no button pressed.
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The window is gone after the run but the member object lives on, free to be attached again
    // by the second run, which brings `created` to 2.
    EXPECT_FALSE(dlg.m_priceEdit.GetSafeHwnd());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dlg.m_priceEdit.created, 2);
}

// ---------------------------------------------------------------- modal runs

TEST_F(DialogTest, AResponderAnswerEndsTheDialogWithThatCodeWithoutOnOk) {
    COrderDlg dlg;
    DriveDialogs([](Dialog& d) -> INT_PTR {
        d.SetDlgItemText(IDC_QTY, "not a number");   // OnOK would refuse this
        return 42;
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    // The code 42 came from the responder, so nothing was saved: the member keeps 100 although the
    // edit held other text.
    EXPECT_EQ(dlg.m_qty, 100);
}

TEST_F(DialogTest, WithoutAnswererDoModalInitialisesThenCancelsAndLogs) {
    COrderDlg dlg;
    // This test installs neither a responder nor a host, so the dialog is created, initialised
    // once and then cancelled instead of waiting.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.initCount, 1);
    ASSERT_FALSE(LogLines().empty());
    // 9001 is the value of IDD_ORDER, so the last log line names the dialog that went unanswered.
    EXPECT_NE(LogLines().back().find("9001"), std::string::npos);
}

TEST_F(DialogTest, AMissingTemplateFailsWithMinusOne) {
    Dialog dlg(IDD_MISSING);
    // A failure to create is told apart from a cancelled dialog: -1 here, IDCANCEL there.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(IDD_MISSING));
}

TEST_F(DialogTest, ClosingTheWindowCancels) {
    COrderDlg dlg;
    DriveDialogs([](Dialog& d) -> INT_PTR {
        // Sent, not posted, so the close has been handled by the time the responder returns and
        // the loop has nothing left to wait for.
        d.SendMessage(WM_CLOSE);
        return kModalRunLoop;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, TheResponderMayLeaveTheDialogToItsLoopAndInputPostedLater) {
    COrderDlg dlg;
    DriveDialogs([](Dialog& d) -> INT_PTR {
        d.SetDlgItemText(IDC_QTY, "7");
        // Posted, so it is handled only after the responder has returned, by the dialog's own
        // loop. The low word carries the button's id and the high word the notification, as a real
        // click would.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), d.GetDlgItem(IDOK)->GetSafeHwnd().ToLParam());
        return kModalRunLoop;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_qty, 7);
}

// Stands in for a presenter: it notes whether the dialog is visible, queues a Cancel and runs the
// dialog's loop. Requests without a dialog are cancelled.
class LoopHost : public ModalHost {
public:
    INT_PTR RunModal(ModalRequest& r) override {
        if (r.dialog == nullptr) return IDCANCEL;
        shown = r.dialog->IsWindowVisible();
        // Queued before the loop starts, since nothing else here would end it.
        r.dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return r.dialog->RunModalLoop();
    }
    bool shown = false;
};

TEST_F(DialogTest, ThePresentersHostRunsTheNestedLoopItself) {
    LoopHost host;
    // With no responder set, the request reaches the host.
    SetModalHost(&host);
    COrderDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(host.shown);
}

TEST_F(DialogTest, DoModalFromAWorkerRunsOnTheUserInterfaceThread) {
    std::thread::id ranOn;
    DriveDialogs([&](Dialog& d) -> INT_PTR {
        ranOn = std::this_thread::get_id();
        d.SetDlgItemText(IDC_QTY, "55");
        d.ClickDlgButton(IDOK);
        return kModalRunLoop;
    });
    COrderDlg dlg;
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = dlg.DoModal();
        done = true;
    });
    // This thread must go on handling sent calls while it waits: the worker's DoModal needs it to
    // show the dialog, so joining right away would leave both waiting for each other.
    ASSERT_TRUE(WaitHandlingSent([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_EQ(dlg.m_qty, 55);
    // The driver ran on the test thread, which is the bound modal thread, not on the worker that
    // called DoModal.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DialogTest, AWorkersDialogThatIsRunningIsClosedWhenTheStopEventIsSet) {
    Event stop(Event::ResetMode::Manual);
    SetModalStopEvent(&stop);
    DriveDialogs([](Dialog&) { return kModalRunLoop; });   // nobody presses anything
    COrderDlg dlg;
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = dlg.DoModal();
        done = true;
    });
    std::thread stopper([&] {
        while (!dlg.IsWindow()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Set only once the dialog has its window, so the stop meets a running dialog and not a
        // call still about to start.
        stop.Set();
    });
    ASSERT_TRUE(WaitHandlingSent([&] { return done.load(); }, 10000));
    worker.join();
    stopper.join();
    EXPECT_EQ(result.load(), IDCANCEL);
    EXPECT_FALSE(dlg.GetSafeHwnd());
}

}  // namespace

namespace {

// A modal dialog whose owner is destroyed while it runs (a notice closed under it) keeps
// running until the user answers; one asked over a dialog that has just ended is not owned by it.
TEST_F(DialogTest, AModalDialogOutlivesItsOwnerAndSkipsAnEndedOne) {
    auto owner = std::make_unique<Dialog>(IDD_ORDER);
    ASSERT_TRUE(owner->Create(IDD_ORDER));
    Dialog modal(IDD_ORDER, owner.get());
    bool aliveAfterOwnerWent = false;
    DriveDialogs([&](Dialog& d) -> INT_PTR {
        EXPECT_EQ(d.GetOwner(), owner.get());
        // An owned window normally goes down with its owner; the check after this line requires
        // the running dialog to survive.
        owner->DestroyWindow();
        aliveAfterOwnerWent = d.GetSafeHwnd() && IsWindow(d.GetSafeHwnd());
        return IDOK;
    });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(aliveAfterOwnerWent);

    Dialog ended(IDD_ORDER);
    Wnd* ownerOfNext = nullptr;
    DriveDialogs([&](Dialog& d) -> INT_PTR {
        // The same responder serves the outer dialog only; before it asks the second question it
        // is replaced by one that records the owner.
        if (&d == &ended) {
            d.EndDialog(IDOK);
            // Names the ended dialog as its parent while that dialog is still inside its responder
            // and its DoModal has not returned.
            Dialog next(IDD_ORDER, &d);
            DriveDialogs([&](Dialog& n) -> INT_PTR {
                ownerOfNext = n.GetOwner();
                return IDOK;
            });
            EXPECT_EQ(next.DoModal(), IDOK);
        }
        return IDOK;
    });
    EXPECT_EQ(ended.DoModal(), IDOK);
    // Rules out just the ended dialog as owner; which window is used instead, if there is one, is
    // left open.
    EXPECT_NE(ownerOfNext, &ended);
}

}  // namespace
