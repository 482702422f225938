#pragma once
// WinApp: the application object, one per process. It runs the user-interface thread's
// message loop, holds the main window and is the last link of command routing (frames and
// the main window route commands to it after their own maps).
//
//     class CKvApp : public pf::WinApp {
//         bool InitInstance() override { ... m_pMainWnd = frame; return true; }
//         PF_DECLARE_MESSAGE_MAP()
//     };
//     int main() { CKvApp app; return app.RunApp(); }
//
// Created and run on the user-interface thread. When the main window is destroyed the loop
// is told to quit (PostQuitMessage(0)).
#include <memory>
#include <string>

#include "platform/ui/CmdTarget.h"
#include "platform/ui/MessageLoop.h"

namespace pf {

class Wnd;

// Sent to the main window and all its descendants when the queue runs empty (wParam 1), so
// that tool bars and status bars refresh their items through CmdUI.
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class WinApp : public CmdTarget {
public:
    // Uses the calling thread's MessageLoop, or makes one that it owns. Throws
    // std::logic_error when another WinApp exists.
    explicit WinApp(std::string appName = {});
    ~WinApp() override;

    // Creates the main window; false ends the program at once (ExitInstance still runs).
    virtual bool InitInstance();
    // Returns the process exit code (the quit code unless overridden).
    virtual int ExitInstance();
    // Handles messages until WM_QUIT; then ExitInstance. Returns its result. Whenever the
    // queue is empty it calls OnIdle(0), OnIdle(1), ... until OnIdle returns false, then waits.
    virtual int Run();
    // Idle work; true asks for another call before waiting. The default sends
    // WM_IDLEUPDATECMDUI to the main window and its descendants at count 0.
    virtual bool OnIdle(long count);
    // Sees every posted input message first: by default walks the window chain
    // (WalkPreTranslateTree). True swallows the message.
    virtual bool PreTranslateMessage(MSG* msg);
    // InitInstance, then Run (or ExitInstance when InitInstance failed).
    int RunApp();

    Wnd* GetMainWnd() const { return m_pMainWnd; }
    MessageLoop& Loop() { return *loop_; }
    const std::string& AppName() const { return m_pszAppName; }

    Wnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;

protected:
    PF_DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<MessageLoop> ownLoop_;
    MessageLoop* loop_ = nullptr;
};

// The application object, or null.
WinApp* GetApp();
inline WinApp* AfxGetApp() { return GetApp(); }
Wnd* AfxGetMainWnd();

}  // namespace pf
