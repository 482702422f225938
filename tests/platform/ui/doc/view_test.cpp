// Form views from form templates and static splitters.
#include "DocTestUtil.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/doc/Splitter.h"

namespace doctest {
namespace {

class OrderForm : public pf::FormView {
public:
    OrderForm() : pf::FormView(IDD_FORM) {}
    std::string name = "USMSFT";
    int qty = 100;
    void DoDataExchange(pf::DataExchange* dx) override {
        pf::DDX_Text(dx, static_cast<int>(IDC_NAME), name);
        pf::DDX_Text(dx, static_cast<int>(IDC_QTY), qty);
        pf::DDV_MinMaxInt(dx, qty, 1, 1000);
    }
};

// A form that puts the caret in its quantity whenever it is activated.
class QuantityFirstForm : public OrderForm {
public:
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override {
        if (activate) GetDlgItem(IDC_QTY)->SetFocus();
        OrderForm::OnActivateView(activate, activateView, deactiveView);
    }
};

class SplitChild : public pf::MDIChildWnd {
public:
    pf::SplitterWnd split;
    bool OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* ctx) override {
        return split.CreateStatic(this, 1, 2) && split.CreateView(0, 0, ctx->m_pNewViewClass, pf::SIZE{150, 0}, ctx) &&
               split.CreateView(0, 1, ctx->m_pNewViewClass, pf::SIZE{0, 0}, ctx);
    }
};

class DocViewTest : public DocFixture {};

// Letters and digits bound as accelerators: typed into a field they land there; pressed where
// no field has the focus they are the accelerator's. A function key stays the accelerator's.
TEST_F(DocViewTest, AcceleratorsTakeNoCharacterTypedIntoAField) {
    AddTemplate(IDR_TEST, {}, [] { return new OrderForm; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    auto* form = dynamic_cast<OrderForm*>(doc->GetFirstView());
    ASSERT_NE(form, nullptr);
    pf::InputInjector in;
    for (pf::UINT id : {IDC_NAME, IDC_QTY}) {
        pf::Wnd* edit = form->GetDlgItem(id);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText("");
        edit->SetFocus();
        in.PressKey('Q');
        in.PressKey('Q', pf::MOD_SHIFT);
        in.PressKey('5');
        EXPECT_EQ(edit->GetWindowText(), "qQ5") << id;
        EXPECT_EQ(main_->mainOnly, 0) << id;
    }
    // The other fields a trader types into: an editable combo box and a time field.
    pf::ComboBox combo;
    ASSERT_TRUE(combo.Create(form, pf::RECT{10, 120, 160, 142}, 1101, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWN, ""));
    combo.SetFocus();
    in.PressKey('Q');
    in.PressKey('5');
    EXPECT_EQ(combo.GetWindowText(), "q5");
    EXPECT_EQ(main_->mainOnly, 0) << "combo";
    pf::DateTimeCtrl time;
    ASSERT_TRUE(time.Create(form, pf::RECT{10, 150, 160, 172}, 1102, pf::WS_CHILD | pf::WS_VISIBLE | pf::DTS_TIMEFORMAT, ""));
    pf::SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 1;
    st.wDay = 2;
    st.wHour = 9;
    st.wMinute = 30;
    time.SetTime(st);
    time.SetFocus();
    in.PressKey('5');
    EXPECT_EQ(time.GetDisplayText(), "5:30:00");
    EXPECT_EQ(main_->mainOnly, 0) << "time";
    in.PressKey(pf::VK_F5);
    EXPECT_EQ(main_->mainOnly, 1);
    form->SetFocus();
    in.PressKey('Q');
    EXPECT_EQ(main_->mainOnly, 2);
}

// Tab and Shift+Tab walk a form's tab stops as a dialog's, wrapping; a control that wants Tab
// keeps it, Ctrl+Tab is not the form's, and the window's own keys stay its own.
TEST_F(DocViewTest, TabMovesAmongAFormsTabStops) {
    AddTemplate(IDR_TEST, {}, [] { return new OrderForm; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    auto* form = dynamic_cast<OrderForm*>(doc->GetFirstView());
    ASSERT_NE(form, nullptr);
    pf::Wnd* name = form->GetDlgItem(IDC_NAME);
    pf::Wnd* qty = form->GetDlgItem(IDC_QTY);
    pf::Wnd* kind = form->GetDlgItem(IDC_KIND);
    name->SetWindowText("");
    qty->SetWindowText("");
    name->SetFocus();
    pf::InputInjector in;
    in.TypeText("200\t36.5");
    EXPECT_EQ(name->GetWindowText(), "200");
    EXPECT_EQ(qty->GetWindowText(), "36.5");
    EXPECT_EQ(pf::Wnd::GetFocus(), qty);
    in.PressKey(pf::VK_TAB);
    EXPECT_EQ(pf::Wnd::GetFocus(), kind);
    in.PressKey(pf::VK_TAB);   // past the last: the first, its text selected for typing over
    EXPECT_EQ(pf::Wnd::GetFocus(), name);
    in.TypeText("7");
    EXPECT_EQ(name->GetWindowText(), "7");
    in.PressKey(pf::VK_TAB, pf::MOD_SHIFT);
    EXPECT_EQ(pf::Wnd::GetFocus(), kind);
    in.PressKey(pf::VK_TAB, pf::MOD_SHIFT);
    EXPECT_EQ(pf::Wnd::GetFocus(), qty);
    // The form itself focused: Tab goes to its first tab stop.
    form->SetFocus();
    in.PressKey(pf::VK_TAB);
    EXPECT_EQ(pf::Wnd::GetFocus(), name);
    // Ctrl+Tab is not the form's; an accelerator still reaches the frame from a field.
    in.PressKey(pf::VK_TAB, pf::MOD_CONTROL);
    EXPECT_EQ(pf::Wnd::GetFocus(), name);
    in.PressKey(pf::VK_F5);
    EXPECT_EQ(main_->mainOnly, 1);
    // A control that takes every key keeps Tab.
    pf::Edit note;
    ASSERT_TRUE(note.Create(form, pf::RECT{10, 120, 160, 160}, 1103,
                            pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_TABSTOP | pf::ES_MULTILINE, ""));
    note.SetFocus();
    in.PressKey(pf::VK_TAB);
    EXPECT_EQ(pf::Wnd::GetFocus(), &note);
}

// A form opened or brought to the front has the keyboard in a field: the one its window chose,
// else the one typed into last, else its first tab stop.
TEST_F(DocViewTest, AFormInFrontHasTheKeyboardInAField) {
    AddTemplate(IDR_TEST, {}, [] { return new OrderForm; });
    const auto open = [&] {
        pf::Document* doc = app_->GetDocManager()->OnFileNew();
        return doc != nullptr ? dynamic_cast<OrderForm*>(doc->GetFirstView()) : nullptr;
    };
    OrderForm* first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pf::Wnd::GetFocus(), first->GetDlgItem(IDC_NAME));
    pf::InputInjector in;
    first->GetDlgItem(IDC_QTY)->SetFocus();
    in.TypeText("5");
    OrderForm* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pf::Wnd::GetFocus(), second->GetDlgItem(IDC_NAME));
    main_->MDIActivate(first->GetParentFrame());   // by its title or the window menu
    EXPECT_EQ(pf::Wnd::GetFocus(), first->GetDlgItem(IDC_QTY));
    in.TypeText("7");
    EXPECT_NE(first->GetDlgItemText(IDC_QTY).find('7'), std::string::npos);
}

TEST_F(DocViewTest, TheFieldAWindowFocusesOnActivationKeepsTheKeyboard) {
    AddTemplate(IDR_TEST, {}, [] { return new QuantityFirstForm; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    auto* form = dynamic_cast<OrderForm*>(doc->GetFirstView());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(pf::Wnd::GetFocus(), form->GetDlgItem(IDC_QTY));
}

TEST_F(DocViewTest, FormViewMadeFromItsTemplateExchangesData) {
    AddTemplate(IDR_TEST, {}, [] { return new OrderForm; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    auto* form = dynamic_cast<OrderForm*>(doc->GetFirstView());
    ASSERT_NE(form, nullptr);
    // Every control the template names, but the custom one whose class nobody registered.
    EXPECT_EQ(form->GetControls().size(), 4u);
    pf::Wnd* edit = form->GetDlgItem(IDC_NAME);
    ASSERT_NE(edit, nullptr);
    const pf::DialogTemplate* t = pf::FindDialogTemplate(IDD_FORM);
    EXPECT_EQ(edit->GetRectInParent(), pf::MapDialogRect(t->FindControl(IDC_NAME)->rect));
    EXPECT_NE(dynamic_cast<pf::ComboBox*>(form->GetDlgItem(IDC_KIND)), nullptr);
    EXPECT_EQ(form->GetTotalSize().cx, pf::DialogUnitsToPixelsX(200));

    // OnInitialUpdate put the members into the controls.
    EXPECT_EQ(form->GetDlgItemText(IDC_NAME), "USMSFT");
    EXPECT_EQ(form->GetDlgItemText(IDC_QTY), "100");
    form->SetDlgItemText(IDC_NAME, "JPSONY");
    form->SetDlgItemText(IDC_QTY, "250");
    EXPECT_TRUE(form->UpdateData(true));
    EXPECT_EQ(form->name, "JPSONY");
    EXPECT_EQ(form->qty, 250);
    // A value out of range fails the exchange with the validation message.
    form->SetDlgItemText(IDC_QTY, "5000");
    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDOK}; });
    EXPECT_FALSE(form->UpdateData(true));
    EXPECT_EQ(requests_.size(), 1u);

    // Scrolling moves the controls with the form.
    form->GetParentFrame()->MoveWindow(0, 0, 200, 100);
    form->ScrollToPosition(pf::POINT{0, 30});
    EXPECT_EQ(form->GetScrollPosition().y, 30);
    EXPECT_EQ(edit->GetRectInParent().top, pf::MapDialogRect(t->FindControl(IDC_NAME)->rect).top - 30);
    form->ScrollToPosition(pf::POINT{0, 100000});   // clamped to what is left to scroll
    EXPECT_EQ(form->GetScrollPosition().y, form->GetTotalSize().cy - form->GetClientRect().Height());
    // The frame grows to show the whole form; then nothing is left to scroll.
    form->ResizeParentToFit(false);
    EXPECT_EQ(form->GetClientRect().Width(), form->GetTotalSize().cx);
    EXPECT_EQ(form->GetClientRect().Height(), form->GetTotalSize().cy);
    EXPECT_EQ(form->GetScrollPosition().y, 0);
}

TEST_F(DocViewTest, StaticSplitterPanesAndDrag) {
    AddTemplate(IDR_TEST, [] { return new SplitChild; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* frame = dynamic_cast<SplitChild*>(doc->GetFirstView()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 500, 300);
    pf::SplitterWnd& sp = frame->split;
    EXPECT_EQ(sp.GetRectInParent(), frame->GetClientRect());
    pf::Wnd* left = sp.GetPane(0, 0);
    pf::Wnd* right = sp.GetPane(0, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetDlgCtrlID(), pf::AFX_IDW_PANE_FIRST);
    EXPECT_EQ(right->GetDlgCtrlID(), pf::AFX_IDW_PANE_FIRST + 1);
    const int gap = sp.GetSplitterGap();
    const int width = sp.GetClientRect().Width();
    EXPECT_EQ(left->GetRectInParent(), (pf::RECT{0, 0, 150, sp.GetClientRect().Height()}));
    EXPECT_EQ(right->GetRectInParent().left, 150 + gap);
    EXPECT_EQ(right->GetRectInParent().right, width);
    // The first view is the frame's active one; commands go to it.
    EXPECT_EQ(frame->GetActiveView(), left);

    sp.SetColumnInfo(0, 200, 30);
    sp.RecalcLayout();
    int cur = 0, min = 0;
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 200);
    EXPECT_EQ(min, 30);
    EXPECT_EQ(right->GetRectInParent().left, 200 + gap);

    // Dragging the bar 60 pixels to the left.
    pf::InputInjector in;
    in.MouseDown(&sp, pf::POINT{202, 40});
    EXPECT_EQ(pf::Wnd::GetCapture(), &sp);
    in.MouseMove(&sp, pf::POINT{170, 40});
    in.MouseUp(&sp, pf::POINT{142, 40});
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 140);
    EXPECT_EQ(left->GetRectInParent().Width(), 140);
    EXPECT_EQ(pf::Wnd::GetCapture(), nullptr);

    // Below its minimum a pane collapses; the last one takes the rest.
    sp.SetColumnInfo(0, 20, 30);
    sp.RecalcLayout();
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_FALSE(left->GetStyle() & pf::WS_VISIBLE);
    EXPECT_EQ(right->GetRectInParent().Width(), width - gap);
    // An ideal larger than the room leaves the last pane nothing.
    sp.SetColumnInfo(0, 10000, 0);
    sp.RecalcLayout();
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, width - gap);
    sp.GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, 0);
}

}  // namespace
}  // namespace doctest
