#pragma once
// Shared by the password-change and account tests: a user-interface loop on the test thread,
// a main frame that records what is posted to it, a responder that records message boxes and
// hands dialogs to the test, and the frames queued for the main server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"

namespace accttest {

struct Posted {
    pf::UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
};

// The main frame: records the program's own messages posted to it.
class CFrameSpy : public pf::Wnd {
public:
    std::vector<Posted> posted;

protected:
    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m >= pf::WM_USER) posted.push_back({m, w, l});
        return pf::Wnd::WindowProc(m, w, l);
    }
};

struct Box {
    uint32_t id;
    std::string text;
    std::string caption;
    unsigned flags;
};

// Everything queued for the main server so far, taken out of the queue.
inline std::vector<std::string> TakeMainFrames() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot)) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_MainSendQueue.Pop();
    }
    return out;
}

class AccountDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        ResetSessionState();
        pf::BindModalUiThread();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(0, 0, 800, 600), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE,
                                  "main"));
        SetMainFrameWnd(frame_.GetSafeHwnd());
        TakeMainFrames();
        // Boxes are recorded and answered OK; dialogs go to `drive_`, which by default cancels.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back({r.templateId, r.text, r.caption, r.flags});
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            ++dialogsShown_;
            return drive_ ? drive_(*r.dialog) : pf::IDCANCEL;
        });
    }
    void TearDown() override {
        pf::SetModalResponder({});
        SetMainFrameWnd({});
        frame_.DestroyWindow();
        pf::UnbindModalUiThread();
        TakeMainFrames();
        ResetSessionState();
    }
    // Delivers what was posted to the main frame.
    const std::vector<Posted>& FramePosts() {
        loop_.PumpPending();
        return frame_.posted;
    }
    std::vector<uint32_t> BoxIds() const {
        std::vector<uint32_t> ids;
        for (const Box& b : boxes_) ids.push_back(b.id);
        return ids;
    }

    pf::MessageLoop loop_;
    CFrameSpy frame_;
    std::function<pf::INT_PTR(pf::Dialog&)> drive_;
    std::vector<Box> boxes_;
    int dialogsShown_ = 0;
};

}  // namespace accttest
