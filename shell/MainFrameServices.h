#pragma once
// What the main frame and the session call in subsystems that join the program later: the trade
// engine and its account record, the local link and quote-exchange
// servers, hotkeys and their order templates, the updater and the web pages. Each call has the
// least behaviour that lets the session run (the defaults below do nothing); the subsystem
// replaces it by registering its own object at start-up, before the threads start.
//
// Threading: Set at start-up on the user-interface thread; the calls run where their callers
// say (dispatcher thread for the session's, user-interface thread for the frame's).
#include <string>

class CMainFrame;

class IShellSubsystems {
public:
    virtual ~IShellSubsystems() = default;

    // Trade engine (created and deleted with the main frame) and its account record.
    virtual void CreateTradeEngine() {}
    virtual void DeleteTradeEngine() {}
    virtual void SetAccountPermission(int /*flag*/) {}
    virtual void SetAccountSession(int /*sessionFlag*/, char /*sessionClass*/, const std::string& /*currency*/) {}

    // The local link server, hotkey scripts, the chart dictionary and the quote-exchange server
    // (started with the user name as its service name); stopped at close.
    virtual void StartLocalServices(const std::string& /*userName*/) {}
    virtual void StopLocalServices() {}
    // Timer 10: the quote-exchange server sends its advises when its interval has passed.
    virtual void QuoteServerTick() {}
    // After a reconnect: the quote-exchange server subscribes its symbols again.
    virtual void ResubscribeQuoteServer() {}

    // Hotkeys: the accelerator manager's commands and key bindings, the order templates.
    virtual void RegisterHotkeyCommands(CMainFrame* /*frame*/) {}
    virtual void LoadHotkeyOrders(const std::string& /*path*/) {}
    virtual void LoadKeyBindings(const std::string& /*path*/) {}
    // Hotkey scripts ("ScriptHotkey.txt"), read once when the main frame is created.
    virtual void LoadHotkeyScripts(const std::string& /*path*/) {}
    // The chart windows' [CHART] settings of MainIni, read once when the main frame is created.
    virtual void LoadChartSettings() {}
    virtual void ReleaseHotkeys() {}
    // The configuration and maker dialogs: whether one is there to run, and running it modally
    // over the frame.
    virtual bool HasHotkeyConfiguration() { return false; }
    virtual void RunHotkeyConfiguration(CMainFrame* /*frame*/) {}
    virtual bool HasHotkeyMaker() { return false; }
    virtual void RunHotkeyMaker(CMainFrame* /*frame*/) {}

    // The once-per-session update check; true when an update is being installed (the program
    // then ends).
    virtual bool RunUpdateCheck() { return false; }
    // Opens a web address in the user's browser.
    virtual void OpenWebPage(const std::string& /*url*/) {}
};

// The object in use; never null (the defaults above while nothing is set).
IShellSubsystems& ShellSubsystems();
// nullptr puts the defaults back. The object must outlive the threads that call it.
void SetShellSubsystems(IShellSubsystems* subsystems);
