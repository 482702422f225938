#pragma once
// A user-interface loop on the test thread bound for modal calls, the resources registered,
// and a helper that runs a dialog with a responder acting on it through the model.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"

namespace quotestest {

class DlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 600, 400), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
    }
    void TearDown() override {
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
    }
    // Runs `dlg` modally; `act` sees it open and returns the button that ends it (IDOK or
    // IDCANCEL, clicked like the user does).
    template <class D>
    pf::INT_PTR Run(D& dlg, std::function<int(D&)> act) {
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            EXPECT_EQ(req.kind, pf::ModalKind::Dialog);
            EXPECT_EQ(req.dialog, &dlg);
            const int button = act(dlg);
            EXPECT_TRUE(dlg.ClickDlgButton(button));
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }

    pf::MessageLoop loop_;
    pf::Wnd frame_;
};

}  // namespace quotestest
