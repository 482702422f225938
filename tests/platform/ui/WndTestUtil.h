#pragma once
// Shared pieces of the window tests: a loop on the test thread and a window that logs the
// messages it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace wndtest {

struct Logged {
    pf::HWND hwnd;
    pf::UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
    std::string who;
};

// Every message any LogWnd gets, in order.
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

inline std::vector<Logged> LogOf(pf::UINT message) {
    std::vector<Logged> out;
    for (const auto& l : Log())
        if (l.message == message) out.push_back(l);
    return out;
}

class LogWnd : public pf::Wnd {
public:
    explicit LogWnd(std::string name = {}) : name_(std::move(name)) {}
    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        Log().push_back({GetSafeHwnd(), m, w, l, name_});
        return pf::Wnd::WindowProc(m, w, l);
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// The loop is a member of the base, so it outlives the windows of derived fixtures.
class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        Log().clear();
    }
    void TearDown() override {
        pf::SetWndObserver(nullptr);
        pf::ResetKeyboardState();
    }
    // A visible top-level window at (100, 100), 400 x 300.
    static bool MakeTop(pf::Wnd& w, const char* text = "top") {
        return w.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, text);
    }
    static bool MakeChild(pf::Wnd& w, pf::Wnd& parent, pf::RECT r, pf::UINT id, pf::DWORD extra = 0) {
        return w.Create(&parent, r, id, pf::WS_CHILD | pf::WS_VISIBLE | extra);
    }
    pf::MessageLoop loop_;
};

}  // namespace wndtest
