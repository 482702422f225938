#pragma once
// Shared pieces of the dialog tests: a user-interface loop on the test thread bound as the
// modal thread, a captured modal log, and the requests a responder saw.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalHost.h"

namespace dlgtest {

struct Seen {
    pf::ModalKind kind;
    uint32_t templateId;
    std::string caption;
    std::string text;
    unsigned flags;
    std::thread::id thread;
};

class DlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        pf::SetModalLogSink([this](const std::string& line) {
            std::lock_guard lk(mu_);
            log_.push_back(line);
        });
        pf::BindModalUiThread();
    }
    void TearDown() override {
        pf::SetModalResponder({});
        pf::SetModalHost(nullptr);
        pf::SetModalStopEvent(nullptr);
        pf::UnbindModalUiThread();
        pf::SetModalLogSink({});
        pf::ResetKeyboardState();
    }
    // A responder that records each request and answers through `answer`.
    void Respond(std::function<pf::INT_PTR(pf::ModalRequest&)> answer) {
        pf::SetModalResponder([this, answer](pf::ModalRequest& r) {
            {
                std::lock_guard lk(mu_);
                seen_.push_back({r.kind, r.templateId, r.caption, r.text, r.flags, std::this_thread::get_id()});
            }
            return answer(r);
        });
    }
    std::vector<Seen> SeenRequests() {
        std::lock_guard lk(mu_);
        return seen_;
    }
    std::vector<std::string> LogLines() {
        std::lock_guard lk(mu_);
        return log_;
    }
    static bool MakeTop(pf::Wnd& w, const char* text = "frame") {
        return w.Create(nullptr, pf::MakeRect(100, 100, 600, 400), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, text);
    }

    pf::MessageLoop loop_;
    std::mutex mu_;
    std::vector<Seen> seen_;
    std::vector<std::string> log_;
};

}  // namespace dlgtest
