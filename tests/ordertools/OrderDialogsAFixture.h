#pragma once
// Runs an order dialog headless: a user-interface loop on the test thread bound for modal
// calls, the resources registered, the routes the server reported available, and a responder
// that acts on the open dialog, presses OK, and records every message box shown meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/FieldHelpers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"

namespace ordertest {

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

struct RunResult {
    pf::INT_PTR result = 0;
    std::vector<ShownBox> boxes;
    // The control that had the focus right after OK was pressed (0: none of the dialog's).
    unsigned focusAfterOk = 0;
};

class OrderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 600, 400), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
        SetAvailableRoutes({});
    }
    void TearDown() override {
        SetAvailableRoutes({});
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
    }

    // Opens `dlg`, lets `act` work on it, then presses OK (unless `pressOk` is false); a dialog
    // still open after that (refused) is closed with Cancel. `inspect` sees the dialog after OK
    // while it is still open.
    template <class D>
    RunResult Run(D& dlg, const std::function<void(D&)>& act, bool pressOk = true,
                  const std::function<void(D&)>& inspect = {}) {
        RunResult out;
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind == pf::ModalKind::MessageBox) {
                out.boxes.push_back({req.text, req.caption, req.flags});
                return pf::IDOK;
            }
            EXPECT_EQ(req.dialog, &dlg);
            if (act) act(dlg);
            if (pressOk) {
                EXPECT_TRUE(dlg.ClickDlgButton(pf::IDOK));
                if (!dlg.IsEnded()) {
                    if (pf::Wnd* f = pf::Wnd::GetFocus()) out.focusAfterOk = f->GetDlgCtrlID();
                    if (inspect) inspect(dlg);
                }
            }
            if (!dlg.IsEnded()) {
                EXPECT_TRUE(dlg.ClickDlgButton(pf::IDCANCEL));
            }
            return pf::kModalRunLoop;
        });
        out.result = dlg.DoModal();
        return out;
    }

    static pf::ComboBox* Combo(pf::Wnd& dlg, unsigned id) { return dynamic_cast<pf::ComboBox*>(dlg.GetDlgItem(id)); }
    static std::vector<std::string> Items(pf::Wnd& dlg, unsigned id) {
        std::vector<std::string> out;
        if (pf::ComboBox* c = Combo(dlg, id))
            for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetLBText(i));
        return out;
    }
    static std::string Selected(pf::Wnd& dlg, unsigned id) {
        pf::ComboBox* c = Combo(dlg, id);
        return c != nullptr && c->GetCurSel() >= 0 ? c->GetLBText(c->GetCurSel()) : std::string();
    }
    // The user picks the entry `text` of a combo box (CBN_SELCHANGE).
    static void Pick(pf::Wnd& dlg, unsigned id, std::string_view text) {
        pf::ComboBox* c = Combo(dlg, id);
        ASSERT_NE(c, nullptr);
        const int at = c->FindStringExact(-1, text);
        ASSERT_GE(at, 0) << text;
        c->PickItem(at);
    }
    static bool Enabled(pf::Wnd& dlg, unsigned id) {
        pf::Wnd* w = dlg.GetDlgItem(id);
        return w != nullptr && w->IsWindowEnabled();
    }
    static std::string Text(pf::Wnd& dlg, unsigned id) { return dlg.GetDlgItemText(static_cast<int>(id)); }
    static void Type(pf::Wnd& dlg, unsigned id, std::string_view text) { dlg.SetDlgItemText(static_cast<int>(id), text); }

    // The one refusal a run showed: its text, the application title and the error icon.
    static void ExpectRefusal(const RunResult& r, const std::string& text) {
        ASSERT_EQ(r.boxes.size(), 1u) << (r.boxes.empty() ? "" : r.boxes.back().text);
        EXPECT_EQ(r.boxes[0].text, text);
        EXPECT_EQ(r.boxes[0].caption, pf::GetAppTitle());
        EXPECT_EQ(r.boxes[0].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
        EXPECT_EQ(r.result, pf::IDCANCEL);
    }

    // The framework's own prompt for a value it cannot take (its own icon).
    static void ExpectPrompt(const RunResult& r, const std::string& text) {
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0].text, text);
        EXPECT_EQ(r.result, pf::IDCANCEL);
    }

    pf::MessageLoop loop_;
    pf::Wnd frame_;
};

}  // namespace ordertest
