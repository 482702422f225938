// Property sheets: pages created when first shown, nested sheets (a page holding a sheet),
// page changes that a page refuses, OK / Apply / Cancel, adding and removing pages, and Enter
// and Esc, which end a sheet run as a dialog but never one inside another window.
#include "DlgTestUtil.h"
#include "TestTemplates.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/dlg/PropertySheet.h"

using namespace pf;
using namespace dlgtest;

namespace {

class CountingPage : public PropertyPage {
public:
    explicit CountingPage(UINT id) : PropertyPage(id) {}
    int inits = 0, setActive = 0, killActive = 0, applies = 0, resets = 0;
    bool refuseLeave = false;
    bool refuseApply = false;
    std::string value;

protected:
    bool OnInitDialog() override {
        ++inits;
        return PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        ++setActive;
        return PropertyPage::OnSetActive();
    }
    bool OnKillActive() override {
        ++killActive;
        return !refuseLeave && PropertyPage::OnKillActive();
    }
    bool OnApply() override {
        ++applies;
        return !refuseApply && PropertyPage::OnApply();
    }
    void OnReset() override { ++resets; }
};

class GeneralPage : public CountingPage {
public:
    GeneralPage() : CountingPage(IDD_PAGE_GENERAL) {}

protected:
    void DoDataExchange(DataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, value); }
};

// A page that holds a sheet of its own, made when the page is.
class NestedPage : public CountingPage {
public:
    NestedPage() : CountingPage(IDD_PAGE_NESTED) {
        inner.AddPage(&innerA);
        inner.AddPage(&innerB);
    }
    PropertySheet inner;
    CountingPage innerA{IDD_PAGE_INNER_A};
    CountingPage innerB{IDD_PAGE_INNER_B};

protected:
    bool OnInitDialog() override {
        inner.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        return CountingPage::OnInitDialog();
    }
};

class CTestSheet : public PropertySheet {
public:
    CTestSheet() : PropertySheet("Settings") {
        AddPage(&general);
        AddPage(&limits);
        AddPage(&nested);
    }
    GeneralPage general;
    CountingPage limits{IDD_PAGE_LIMITS};
    NestedPage nested;
};

class SheetTest : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        RegisterTestTemplates();
    }
    static void ClickTab(PropertySheet& sheet, int index) {
        auto* tab = dynamic_cast<TabCtrl*>(sheet.GetTabControl());
        ASSERT_NE(tab, nullptr);
        RECT r;
        ASSERT_TRUE(tab->GetItemRect(index, &r));
        InputInjector().Click(tab, r.CenterPoint());
    }
};

TEST_F(SheetTest, PagesAreCreatedWhenFirstShownAndNestedSheetsLikewise) {
    CTestSheet sheet;
    Respond([&](ModalRequest& r) -> INT_PTR {
        EXPECT_EQ(r.kind, ModalKind::PropertySheet);
        EXPECT_EQ(r.dialog, &sheet);
        EXPECT_EQ(r.caption, "Settings");
        auto* tab = dynamic_cast<TabCtrl*>(sheet.GetTabControl());
        EXPECT_EQ(tab->GetItemCount(), 3);
        EXPECT_EQ(tab->GetItemText(1), "Limits");
        // Only the first page exists.
        EXPECT_TRUE(sheet.general.GetSafeHwnd());
        EXPECT_FALSE(sheet.limits.GetSafeHwnd());
        EXPECT_FALSE(sheet.nested.GetSafeHwnd());
        EXPECT_EQ(sheet.GetActivePage(), &sheet.general);
        EXPECT_TRUE(sheet.general.IsWindowVisible());
        EXPECT_EQ(sheet.general.GetParent(), &sheet);
        EXPECT_FALSE(sheet.general.GetStyle() & WS_DISABLED);   // the template's WS_DISABLED is dropped

        EXPECT_TRUE(sheet.SetActivePage(&sheet.nested));
        EXPECT_TRUE(sheet.nested.GetSafeHwnd());
        EXPECT_FALSE(sheet.general.IsWindowVisible());
        EXPECT_FALSE(sheet.limits.GetSafeHwnd());   // passed over, never shown
        // The nested sheet exists with only its first page.
        EXPECT_TRUE(sheet.nested.inner.GetSafeHwnd());
        EXPECT_TRUE(sheet.nested.innerA.GetSafeHwnd());
        EXPECT_FALSE(sheet.nested.innerB.GetSafeHwnd());
        ClickTab(sheet.nested.inner, 1);   // the user picks the inner sheet's second tab
        EXPECT_TRUE(sheet.nested.innerB.GetSafeHwnd());
        EXPECT_EQ(sheet.nested.inner.GetActiveIndex(), 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
        return kModalRunLoop;
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // OK applied the pages that were created, never the one that was not.
    EXPECT_EQ(sheet.general.applies, 1);
    EXPECT_EQ(sheet.nested.applies, 1);
    EXPECT_EQ(sheet.limits.applies, 0);
    EXPECT_EQ(sheet.limits.inits, 0);
    EXPECT_EQ(sheet.nested.killActive, 1);   // the active page was asked before applying
    EXPECT_FALSE(sheet.GetSafeHwnd());
    EXPECT_FALSE(sheet.nested.inner.GetSafeHwnd());
}

TEST_F(SheetTest, APageThatRefusesToBeLeftKeepsTheSheetOnIt) {
    CTestSheet sheet;
    Respond([&](ModalRequest&) -> INT_PTR {
        sheet.general.refuseLeave = true;
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActivePage(), &sheet.general);
        ClickTab(sheet, 2);   // through the tab control: the change is refused there
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(dynamic_cast<TabCtrl*>(sheet.GetTabControl())->GetCurSel(), 0);
        EXPECT_FALSE(sheet.nested.GetSafeHwnd());
        EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
        EXPECT_FALSE(sheet.IsEnded());   // OK asks the active page too
        sheet.general.refuseLeave = false;
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.limits);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(SheetTest, ApplyIsEnabledByModifiedPagesAndARefusedApplyShowsThatPage) {
    CTestSheet sheet;
    Respond([&](ModalRequest&) -> INT_PTR {
        Wnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
        EXPECT_NE(apply, nullptr);
        EXPECT_FALSE(apply->IsWindowEnabled());
        sheet.general.SetModified();
        EXPECT_TRUE(apply->IsWindowEnabled());
        sheet.general.SetDlgItemText(IDC_NAME, "typed");
        EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
        EXPECT_EQ(sheet.general.value, "typed");   // OnKillActive exchanged the data
        EXPECT_EQ(sheet.general.applies, 1);
        EXPECT_FALSE(apply->IsWindowEnabled());
        EXPECT_FALSE(sheet.IsEnded());

        sheet.SetActivePage(1);
        sheet.general.refuseApply = true;
        sheet.PressButton(PSBTN_OK);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(sheet.GetActivePage(), &sheet.general);
        sheet.PressButton(PSBTN_CANCEL);
        return kModalRunLoop;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.general.resets, 1);
    EXPECT_EQ(sheet.limits.resets, 1);
    EXPECT_EQ(sheet.nested.resets, 0);   // never created
}

TEST_F(SheetTest, NoApplyButtonWithTheFlagAndTheStartPageIsHonoured) {
    CTestSheet sheet;
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.SetActivePage(1);
    Respond([&](ModalRequest&) -> INT_PTR {
        EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.limits);
        EXPECT_FALSE(sheet.general.GetSafeHwnd());
        return IDOK;
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(SheetTest, AChildSheetLivesInAnotherWindowAndPagesComeAndGo) {
    Wnd frame;
    ASSERT_TRUE(MakeTop(frame));
    PropertySheet sheet;
    CountingPage a(IDD_PAGE_GENERAL), b(IDD_PAGE_LIMITS), c(IDD_PAGE_INNER_A);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    ASSERT_TRUE(sheet.Create(&frame));
    EXPECT_TRUE(sheet.GetStyle() & WS_CHILD);
    EXPECT_EQ(sheet.GetParent(), &frame);
    EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);   // no buttons inside another window
    EXPECT_EQ(sheet.GetPageCount(), 2);
    sheet.AddPage(&c);
    EXPECT_EQ(dynamic_cast<TabCtrl*>(sheet.GetTabControl())->GetItemCount(), 3);
    EXPECT_TRUE(sheet.SetActivePage(2));
    EXPECT_TRUE(c.GetSafeHwnd());
    // Removing the active page shows the one that takes its place.
    sheet.RemovePage(&c);
    EXPECT_FALSE(c.GetSafeHwnd());
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetActivePage(), &b);
    EXPECT_TRUE(b.IsWindowVisible());
    sheet.RemovePage(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetActivePage(), &b);
    EXPECT_EQ(sheet.GetPageIndex(&a), -1);
}

TEST_F(SheetTest, CtrlTabMovesBetweenPagesAndEnterInAPageReachesTheSheetsOk) {
    CTestSheet sheet;
    Respond([&](ModalRequest&) -> INT_PTR {
        InputInjector in;
        sheet.general.GotoDlgCtrl(sheet.general.GetDlgItem(IDC_NAME));
        in.PressKey(VK_TAB, MOD_CONTROL);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.limits);
        in.PressKey(VK_TAB, MOD_CONTROL | MOD_SHIFT);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.general);
        // Tab goes from the page's controls on to the sheet's buttons (Apply is disabled).
        sheet.general.GotoDlgCtrl(sheet.general.GetDlgItem(IDC_NAME));
        in.PressKey(VK_TAB);
        EXPECT_EQ(Wnd::GetFocus(), sheet.GetDlgItem(IDOK));
        in.PressKey(VK_TAB);
        in.PressKey(VK_TAB);
        EXPECT_EQ(Wnd::GetFocus(), sheet.GetTabControl());
        in.PressKey(VK_TAB);
        EXPECT_EQ(Wnd::GetFocus(), sheet.general.GetDlgItem(IDC_NAME));
        in.PressKey(VK_RETURN);
        EXPECT_TRUE(sheet.IsEnded());
        return kModalRunLoop;
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

// A page with one control of each kind a page holds, and a button that counts its clicks.
constexpr UINT IDD_PAGE_EVERY_KIND = 9021;
constexpr UINT IDC_KIND_FIRST = 1101;
constexpr UINT IDC_KIND_BUTTON = 1120;

void RegisterEveryKindPage() {
    if (FindDialogTemplate(IDD_PAGE_EVERY_KIND) != nullptr) return;
    DialogTemplate p;
    p.id = IDD_PAGE_EVERY_KIND;
    p.caption = "Every kind";
    p.style = WS_CHILD | WS_CAPTION | WS_DISABLED;
    p.rect = {0, 0, 240, 160};
    const ControlKind kinds[] = {ControlKind::Edit,          ControlKind::ListControl,  ControlKind::ListBox,
                                 ControlKind::ComboDropDown, ControlKind::ComboDropList, ControlKind::AutoCheckBox,
                                 ControlKind::AutoRadioButton, ControlKind::Tree,       ControlKind::DateTime,
                                 ControlKind::RichEdit,      ControlKind::Slider};
    int y = 4;
    UINT id = IDC_KIND_FIRST;
    for (ControlKind k : kinds) {
        p.controls.push_back({id++, k, "", {4, y, 100, 12}, WS_TABSTOP | WS_GROUP, 0, {}});
        y += 13;
    }
    p.controls.push_back({IDC_KIND_BUTTON, ControlKind::PushButton, "Refresh", {120, 4, 50, 14}, WS_TABSTOP, 0, {}});
    RegisterDialog(std::move(p));
}

class EveryKindPage : public CountingPage {
public:
    EveryKindPage() : CountingPage(IDD_PAGE_EVERY_KIND) {}
    int refreshes = 0;
    PF_DECLARE_MESSAGE_MAP()
    void OnRefresh() { ++refreshes; }
};

PF_BEGIN_MESSAGE_MAP(EveryKindPage, CountingPage)
    ON_BN_CLICKED(IDC_KIND_BUTTON, OnRefresh)
PF_END_MESSAGE_MAP()

// A sheet inside a window, as the trade manager and the account manager hold theirs: Enter and
// Esc in any control of any page (a nested sheet's too) leave the sheet, its tab row and the
// page shown; nothing is applied, reset or ended. Enter on a push button still clicks it.
TEST_F(SheetTest, EnterAndEscInAnEmbeddedSheetLeaveEveryPageShown) {
    RegisterEveryKindPage();
    Wnd frame;
    ASSERT_TRUE(MakeTop(frame));
    PropertySheet sheet;
    EveryKindPage kinds;
    GeneralPage general;
    NestedPage nested;
    sheet.AddPage(&kinds);
    sheet.AddPage(&general);
    sheet.AddPage(&nested);
    ASSERT_TRUE(sheet.Create(&frame, WS_CHILD | WS_VISIBLE));
    for (int i : {1, 2, 0}) ASSERT_TRUE(sheet.SetActivePage(i));

    const auto shown = [&](PropertyPage& page, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(sheet.IsWindowVisible());
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_TRUE(sheet.GetTabControl()->IsWindowVisible());
        EXPECT_EQ(sheet.GetActivePage(), &page);
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_FALSE(page.IsEnded());
    };
    InputInjector in;
    const auto enterAndEsc = [&](PropertyPage& page, Wnd* control, const std::string& what) {
        ASSERT_NE(control, nullptr) << what;
        control->SetFocus();
        ASSERT_EQ(Wnd::GetFocus(), control) << what;
        in.PressKey(VK_RETURN);
        shown(page, what + ", Enter");
        in.PressKey(VK_ESCAPE);
        shown(page, what + ", Esc");
    };
    for (UINT id = IDC_KIND_FIRST; id < IDC_KIND_FIRST + 11; ++id) {
        Wnd* c = kinds.GetDlgItem(id);
        enterAndEsc(kinds, c, c != nullptr ? ControlKindName(FindDialogTemplate(IDD_PAGE_EVERY_KIND)->controls[id - IDC_KIND_FIRST].kind) : "?");
    }
    enterAndEsc(kinds, sheet.GetTabControl(), "the tab row");
    enterAndEsc(kinds, kinds.GetDlgItem(IDC_KIND_BUTTON), "a push button");
    EXPECT_EQ(kinds.refreshes, 1) << "Enter clicks the focused button";

    ASSERT_TRUE(sheet.SetActivePage(&general));
    enterAndEsc(general, general.GetDlgItem(IDC_NAME), "an edit of another page");
    ASSERT_TRUE(sheet.SetActivePage(&nested));
    enterAndEsc(nested, nested.innerA.GetDlgItem(IDC_INNER), "an edit of a nested sheet's page");
    EXPECT_TRUE(nested.inner.IsWindowVisible());
    EXPECT_TRUE(nested.innerA.IsWindowVisible());
    EXPECT_FALSE(nested.inner.IsEnded());

    // OK and Cancel commands that reach it by other ways end nothing either.
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    nested.inner.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    shown(nested, "OK and Cancel commands");
    EXPECT_TRUE(nested.inner.IsWindowVisible());
    for (CountingPage* p : {static_cast<CountingPage*>(&kinds), static_cast<CountingPage*>(&general),
                            static_cast<CountingPage*>(&nested), &nested.innerA}) {
        EXPECT_EQ(p->applies, 0);
        EXPECT_EQ(p->resets, 0);
    }
}

// Run as a dialog, a sheet still ends on Esc as any dialog does, from a nested sheet's page too.
TEST_F(SheetTest, EscInAModalSheetCancelsIt) {
    CTestSheet sheet;
    Respond([&](ModalRequest&) -> INT_PTR {
        EXPECT_TRUE(sheet.SetActivePage(&sheet.nested));
        sheet.nested.innerA.GotoDlgCtrl(sheet.nested.innerA.GetDlgItem(IDC_INNER));
        InputInjector().PressKey(VK_ESCAPE);
        EXPECT_TRUE(sheet.IsEnded());
        return kModalRunLoop;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.nested.resets, 1);
}

}  // namespace
