// Property sheets: pages created when first shown, nested sheets (a page holding a sheet),
// page changes that a page refuses, OK / Apply / Cancel, adding and removing pages.
#include "DlgTestUtil.h"
#include "TestTemplates.h"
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

}  // namespace
