/*
 * Keeps one application object in g_app and drives its message loop. The constructor claims that
 * slot, picks or makes the loop and installs the input hook; the destructor takes both back. Run
 * drains queued messages first, turns to OnIdle when there are none, and blocks in GetMessage once
 * OnIdle returns false. WM_QUIT leads to ExitInstance, whose result RunApp hands back.
 */
#include "platform/ui/WinApp.h"

#include <atomic>
#include <stdexcept>

#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"

namespace pf {

namespace {
std::atomic<WinApp*> g_app{nullptr};
}

WinApp* GetApp() { return g_app.load(); }

Wnd* AfxGetMainWnd() {
    WinApp* app = GetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

PF_BEGIN_MESSAGE_MAP(WinApp, CmdTarget)
PF_END_MESSAGE_MAP()

WinApp::WinApp(std::string appName) : m_pszAppName(std::move(appName)) {
    WinApp* expected = nullptr;
    // The compare-and-swap lets one constructor win even when two threads race; the loser throws
    // before it touches a loop.
    if (!g_app.compare_exchange_strong(expected, this)) throw std::logic_error("a WinApp exists already");
    loop_ = MessageLoop::Current();
    if (loop_ == nullptr) {
        ownLoop_ = std::make_unique<MessageLoop>();
        loop_ = ownLoop_.get();
    }
    loop_->SetPreTranslateHook([](MSG& msg) { return InputPreTranslateHook(msg); });
}

WinApp::~WinApp() {
    if (loop_ != nullptr && MessageLoop::Current() == loop_) loop_->SetPreTranslateHook(nullptr);
    g_app.store(nullptr);
}

bool WinApp::InitInstance() { return true; }

int WinApp::ExitInstance() { return loop_->ExitCode(); }

int WinApp::Run() {
    MSG msg;
    long idle = 0;
    for (;;) {
        if (loop_->PeekMessage(msg)) {
            if (msg.message == WM_QUIT) break;
            loop_->TranslateAndDispatch(msg);
            // A handled message restarts the count: after OnIdle(0) and OnIdle(1), the next empty
            // queue gives OnIdle(0) again.
            idle = 0;
            continue;
        }
        if (OnIdle(idle++)) continue;
        if (!loop_->GetMessage(msg)) break;
        loop_->TranslateAndDispatch(msg);
        idle = 0;
    }
    return ExitInstance();
}

bool WinApp::OnIdle(long count) {
    if (count == 0 && m_pMainWnd != nullptr && m_pMainWnd->IsWindow()) {
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
        // The first send may have destroyed the main window, so pointer and handle are tested
        // again.
        if (m_pMainWnd != nullptr && m_pMainWnd->IsWindow())
            m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, true);
    }
    return false;
}

bool WinApp::PreTranslateMessage(MSG* msg) {
    if (WalkPreTranslateTree(msg)) return true;
    // A window outside the main window's tree (a floating frame, a modeless dialog) still
    // gets the main window's accelerators.
    Wnd* main = m_pMainWnd;
    Wnd* w = Wnd::FromHandle(msg->hwnd);
    if (main != nullptr && w != nullptr && main->IsWindow() && w->GetTopLevelWindow() != main)
        return main->PreTranslateMessage(msg);
    return false;
}

int WinApp::RunApp() {
    if (!InitInstance()) return ExitInstance();
    return Run();
}

}  // namespace pf
