// The focus a modal window takes from its owner comes back when it closes: a trader who answers
// a box with Enter types on into the field he was in.
#include <functional>

#include "DlgTestUtil.h"
#include "TestTemplates.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/PropertySheet.h"

using namespace pf;
using namespace dlgtest;

namespace {

class ModalFocusTest : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        RegisterTestTemplates();
        ASSERT_TRUE(MakeTop(frame_));
        for (auto [e, y] : {std::pair{&first_, 10}, std::pair{&second_, 40}})
            ASSERT_TRUE(e->Create(&frame_, MakeRect(10, y, 200, 22), 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
        frame_.SetActiveWindow();
        // Not the frame's first field: a focus put back by default would land elsewhere.
        second_.SetFocus();
    }
    // Enter typed in a dialog, or a click on its OK button, then the dialog's loop.
    static INT_PTR Enter(Dialog&) {
        InputInjector().PressKey(VK_RETURN);
        return kModalRunLoop;
    }
    static INT_PTR ClickOk(Dialog& d) {
        Wnd* ok = d.GetDlgItem(IDOK);
        if (ok == nullptr) return IDCANCEL;
        InputInjector().Click(ok, {4, 4});
        return kModalRunLoop;
    }

    Wnd frame_;
    Edit first_, second_;
};

class Sheet : public PropertySheet {
public:
    explicit Sheet(Wnd* owner) : PropertySheet("Settings", owner) { AddPage(&page); }
    PropertyPage page{IDD_PAGE_GENERAL};
};

// Host of the presenter's kind: it runs the dialog's loop itself (a message box it answers).
class LoopHost : public ModalHost {
public:
    std::function<INT_PTR(Dialog&)> drive;
    INT_PTR RunModal(ModalRequest& r) override {
        if (r.dialog == nullptr) return IDOK;
        drive(*r.dialog);
        return r.dialog->RunModalLoop();
    }
};

TEST_F(ModalFocusTest, TheFieldThatHadTheFocusHasItAgainAfterEveryKindOfModalWindowAndTakesTheNextKey) {
    using Drive = std::function<INT_PTR(Dialog&)>;
    struct Case {
        const char* name;
        bool viaHost;          // the presenter's host rather than a responder
        Drive drive;           // what answers a dialog or sheet
        std::function<INT_PTR(Wnd&)> open;
        INT_PTR expected;
    } cases[] = {
        {"message box", false, {}, [](Wnd& f) -> INT_PTR { return MessageBox(&f, "Sell 100?", "Order", MB_YESNO); }, IDYES},
        {"message box of the active window", false, {}, [](Wnd&) -> INT_PTR { return AfxMessageBox("Sent", MB_OK); }, IDOK},
        {"message box through the host", true, {}, [](Wnd& f) -> INT_PTR { return MessageBox(&f, "Sent", "Order", MB_OK); }, IDOK},
        {"dialog, Enter", false, &Enter, [](Wnd& f) { return Dialog(IDD_ORDER, &f).DoModal(); }, IDOK},
        {"dialog, click on OK", false, &ClickOk, [](Wnd& f) { return Dialog(IDD_ORDER, &f).DoModal(); }, IDOK},
        {"dialog through the host", true, &Enter, [](Wnd& f) { return Dialog(IDD_ORDER, &f).DoModal(); }, IDOK},
        {"property sheet, Enter", false, &Enter, [](Wnd& f) { return Sheet(&f).DoModal(); }, IDOK},
        {"property sheet, click on OK", false, &ClickOk, [](Wnd& f) { return Sheet(&f).DoModal(); }, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        second_.SetWindowText("");
        second_.SetFocus();
        ASSERT_EQ(Wnd::GetFocus(), &second_);
        LoopHost host;
        host.drive = c.drive;
        if (c.viaHost) {
            SetModalResponder({});
            SetModalHost(&host);
        } else {
            SetModalHost(nullptr);
            Respond([&c](ModalRequest& r) -> INT_PTR {
                if (r.kind == ModalKind::MessageBox) return MessageBoxButtons(r.flags).front();
                return c.drive(*r.dialog);
            });
        }
        EXPECT_EQ(c.open(frame_), c.expected);
        EXPECT_TRUE(frame_.IsWindowEnabled());
        EXPECT_EQ(Wnd::GetActiveWindow(), &frame_);
        EXPECT_EQ(Wnd::GetFocus(), &second_);
        InputInjector().TypeText("7");
        EXPECT_EQ(second_.GetWindowText(), "7");
        EXPECT_EQ(first_.GetWindowText(), "");
    }
}

TEST_F(ModalFocusTest, ABoxOverAModalDialogGivesTheDialogsFieldItsFocusBack) {
    Dialog dlg(IDD_ORDER, &frame_);
    Wnd* focusAfterBox = nullptr;
    std::string typed;
    Respond([&](ModalRequest& r) -> INT_PTR {
        if (r.kind == ModalKind::MessageBox) return IDOK;
        Wnd* qty = r.dialog->GetDlgItem(IDC_QTY);
        qty->SetFocus();
        qty->SetWindowText("");
        MessageBox(r.dialog, "Price out of range", "Order", MB_OK);
        focusAfterBox = Wnd::GetFocus();
        InputInjector().TypeText("5");
        typed = qty->GetWindowText();
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(focusAfterBox != nullptr ? focusAfterBox->GetDlgCtrlID() : 0u, static_cast<UINT>(IDC_QTY));
    EXPECT_EQ(typed, "5");
    EXPECT_EQ(Wnd::GetFocus(), &second_);
}

// The focus goes back only where it may: not to a field that went away, was disabled or hidden
// while the box was up; the owner is active again and the keys are its own.
TEST_F(ModalFocusTest, AFieldThatCannotTakeTheFocusAnyMoreDoesNotGetItBack) {
    const struct {
        const char* name;
        std::function<void(Edit&)> change;
    } cases[] = {
        {"disabled", [](Edit& e) { e.EnableWindow(false); }},
        {"hidden", [](Edit& e) { e.ShowWindow(SW_HIDE); }},
        {"destroyed", [](Edit& e) { e.DestroyWindow(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit doomed;
        ASSERT_TRUE(doomed.Create(&frame_, MakeRect(10, 70, 200, 22), 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
        doomed.SetFocus();
        Respond([&](ModalRequest&) -> INT_PTR {
            c.change(doomed);
            return IDOK;
        });
        EXPECT_EQ(MessageBox(&frame_, "Disconnected", "Session", MB_OK), IDOK);
        EXPECT_NE(Wnd::GetFocus(), &doomed);
        EXPECT_EQ(Wnd::GetActiveWindow(), &frame_);
    }
}

// A window the program brings up while the box is open (a chart the answer opened) keeps the
// keyboard: the owner is not activated over it.
TEST_F(ModalFocusTest, AWindowActivatedWhileTheBoxWasUpKeepsTheKeyboard) {
    Wnd other;
    Respond([&](ModalRequest&) -> INT_PTR {
        EXPECT_TRUE(MakeTop(other, "chart"));
        other.SetActiveWindow();
        return IDOK;
    });
    EXPECT_EQ(MessageBox(&frame_, "Open the chart?", "Chart", MB_OK), IDOK);
    EXPECT_EQ(Wnd::GetActiveWindow(), &other);
    EXPECT_EQ(Wnd::GetFocus(), &other);
}

}  // namespace
