#pragma once
// The program's start-up as one function, so that the KestrelvanePRO binary and the GUI
// end-to-end tests run the very same code: the application object, the subsystems, the
// presenter, InitInstance (the log-in runs inside), the loop, the shutdown.
//
// The KV_* variables of main.cpp are read here (KV_SMOKE_TEST, KV_SCREENSHOT, KV_DEMO_USER...).
#include <functional>

class CClientApp;

namespace kvqt {
class Presenter;
}

struct ClientStartHooks {
    // Once the presenter exists, before InitInstance (and so before the log-in dialog).
    std::function<void(CClientApp&, kvqt::Presenter&)> beforeInit;
    // As soon as the loop has ended, before any window is destroyed; `code` is the loop's.
    std::function<void(int code)> afterLoop;
};

// Returns the process exit code.
int RunClient(int argc, char** argv, const ClientStartHooks& hooks);
