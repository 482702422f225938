#pragma once
// CAppSubsystems: the application's one IShellSubsystems. It joins the trade engine, the
// hotkeys, the local link and quote-exchange servers, the update check and the browser to the
// main frame and the session, which only know the interface.
//
// Threading: Install/Uninstall on the user-interface thread before the main frame exists and
// after it is gone. The calls run where the interface says (CreateTradeEngine and
// DeleteTradeEngine on the user-interface thread, with no dispatcher running; the account
// calls on the dispatcher thread).
#include <atomic>
#include <string>

#include "shell/MainFrameServices.h"

// The window kinds of the trading subsystems (the shell registers its own): Install calls it; a
// check over the class of windows calls it too, so that a kind added here is in the check.
void RegisterAppWindowKinds();

class CAppSubsystems : public IShellSubsystems {
public:
    CAppSubsystems() = default;
    ~CAppSubsystems() override;
    CAppSubsystems(const CAppSubsystems&) = delete;
    CAppSubsystems& operator=(const CAppSubsystems&) = delete;

    // Makes this object the one the shell calls and adds the engine's account-reset hook (once).
    void Install();
    // Puts the shell's defaults back; the engine, if still there, is deleted.
    void Uninstall();

    void CreateTradeEngine() override;
    void DeleteTradeEngine() override;
    void SetAccountPermission(int flag) override;
    void SetAccountSession(int sessionFlag, char sessionClass, const std::string& currency) override;

    void StartLocalServices(const std::string& userName) override;
    void StopLocalServices() override;
    void QuoteServerTick() override;
    void ResubscribeQuoteServer() override;

    void RegisterHotkeyCommands(CMainFrame* frame) override;
    void LoadHotkeyOrders(const std::string& path) override;
    void LoadKeyBindings(const std::string& path) override;
    void LoadHotkeyScripts(const std::string& path) override;
    void LoadChartSettings() override;
    void ReleaseHotkeys() override;
    bool HasHotkeyConfiguration() override;
    void RunHotkeyConfiguration(CMainFrame* frame) override;
    bool HasHotkeyMaker() override;
    void RunHotkeyMaker(CMainFrame* frame) override;

    bool RunUpdateCheck() override;
    void OpenWebPage(const std::string& url) override;

    bool LocalServicesRunning() const { return servicesStarted_.load(); }

private:
    bool installed_ = false;
    std::atomic<bool> servicesStarted_{false};
};

// The engine's part of an account switch: its lists, in the order the reset asks for, the
// general alerts, then the price alerts (their symbols released first). Nothing without an
// engine.
void ResetTradeEngineForAccountSwitch();
