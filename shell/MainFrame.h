#pragma once
// CMainFrame: the MDI main frame. Creating it builds the running session in a fixed order: tool
// bars and status bar, the log files, the trade engine, the link registry, the server sockets,
// the log-in, the connection to the gateway with the sender and dispatcher threads, the local
// services and the timers. It drives the connections (WM_CONNECTION_STATE), shows connection
// notices, completes the log-in (WM_LOGIN_COMPLETE) and, when closed, stops the session in the
// reverse direction: threads asked to stop and joined before the sockets they use are closed.
//
// It stays hidden until the main server sends the session record.
//
// Threading: the user-interface thread only. Other threads reach it by posting.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/WireScrambler.h"
#include "platform/threads/Thread.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/MDI.h"
#include "shell/PersistFrames.h"
#include "shell/controls/KeyCapture.h"

class CClientKeepConnectThread;
class CPutDataToWindowThread;

// Timers of the main frame.
inline constexpr pf::UINT_PTR kTimerGatewayRetry = 1;  // 10 s
inline constexpr pf::UINT_PTR kTimerQuoteServer = 10;  // just past the quote server's refresh interval
inline constexpr pf::UINT_PTR kTimerMarketClock = 11;  // 1 s
inline constexpr int kMaxReconnectTries = 1000;

// Index of the gateway endpoint the next gateway connection uses.
extern std::atomic<int> g_GatewayIndex;

// The date text the log rotation compares, "%A,%B %d,%Y" (English names).
std::string LogDateText(int year, int month, int day, int weekday);
// The log rotation at start: on a new date the three daily logs are emptied, and the trade log
// after five distinct dates. Writes [TIME] Init and [Log] DayCount of `mainIni`.
void RotateLogs(const std::string& workingDir, const std::string& mainIni, const std::string& today);

// The key-stroke log and the key combination of the last keys (e.g. "Ctrl+Shift+F5").
class CKeyStrokeRecorder {
public:
    // A keyboard message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP). While a password
    // edit has the focus nothing is recorded: neither the log nor the combination.
    void OnKeyMessage(pf::UINT message, pf::UINT virtualKey, pf::LPARAM keyData, bool passwordFocus);
    const std::string& Combination() const { return text_; }
    bool Complete() const { return m_capture.Completed(); }
    void Clear();

private:
    CKeyCapture m_capture;
    std::string text_;
};

// True when the focused window is an edit with the password style.
bool PasswordEditHasFocus();

// Command 249: cancels the most recent working order that still has shares open. `now` is what
// the wait of an SNET order is measured against.
enum class CancelLastResult {
    NoOrder,        // nothing to cancel
    NotLoggedIn,    // refused: the main server is down (message 269, as the stock box says)
    ServerLocked,   // refused: the server lock is set (message 374)
    TooSoon,        // refused: an SNET order younger than 6 s (message 324)
    Declined,       // the user said No to the confirmation
    NotSent,        // the cancel could not be queued
    Sent,
};
CancelLastResult CancelLastOrder(std::time_t now);
CancelLastResult CancelLastOrder();

// The web pages of the menu: [Web] SymbolLookup, TradeEvaluation and Contact of MainIni, or
// the broker's host ([Web] Host) with the page's path.
std::string SymbolLookupUrl();
std::string TradeEvaluationUrl();
std::string ContactUrl();

class CMainFrame : public CPersistMDIFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // ---- connection state machine ----
    // Fills the endpoints, index 0, one gateway connection step, timer 1.
    void ConnectGateway();
    // Recreates the gateway socket and starts connecting it to the endpoint at g_GatewayIndex,
    // then moves the index on (wrapping).
    void GatewayStep();
    // Starts timer 1 and marks the retry as under way (g_GatewayRetryArmed).
    void ArmGatewayRetry();
    // Code 20: stops timer 1 and connects every server that is not connected.
    void ConnectServers();
    void OnGatewayRetryTick();

    // The log-in at start: true when the request is queued (or a user name was already kept).
    bool LogInAtStart();

    pf::ToolBar& MainToolBar() { return m_wndToolBar; }
    pf::ToolBar& OrderBoxToolBar() { return m_wndOrderBoxToolBar; }
    pf::StatusBar& StatusBar() { return m_wndStatusBar; }
    CKeyStrokeRecorder& KeyStrokes() { return m_keys; }
    bool ThreadsStarted() const { return senderThread_ != nullptr || dispatcherThread_ != nullptr; }
    const std::vector<CGatewayEndpoint>& GatewayEndpoints() const { return endpoints_; }
    // The sender and dispatcher objects while they run (tests read their counters).
    std::shared_ptr<CClientKeepConnectThread> Sender() const { return sender_; }
    std::shared_ptr<CPutDataToWindowThread> Dispatcher() const { return dispatcher_; }

    // The gateway retry period; tests shorten it.
    pf::UINT m_gatewayRetryMs = 10000;
    // The period the quote server's timer runs at now (QuoteServerTickMs when it was set).
    pf::UINT m_quoteServerTickMs = 0;
    // The remembered answer to the layout question at close (IDYES at start).
    int m_saveLayoutAnswer = 0;

    int m_showMainToolBar = 1;
    int m_showOrderBoxToolBar = 1;
    int m_showStatusBar = 1;

    static constexpr const char* kVersion = "V3.06";
    static constexpr const char* kBuild = "040213";

    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnTimer(pf::UINT_PTR id) override;
    static pf::UINT QuoteServerTickMs();
    bool PreTranslateMessage(pf::MSG* msg) override;
    // Menu 128's first pop-up ("ファイル") at the cursor.
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    // The items of the pop-ups inside `popup` are brought up to date with it, so that an item
    // of a sub-menu ("注文ボックス", "ブック") whose command nobody handles shows disabled.
    void OnInitMenuPopup(pf::Menu* popup) override;

protected:
    pf::LRESULT OnConnectionState(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnConnectionNotice(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnUserNotice(pf::WPARAM wParam, pf::LPARAM lParam);
    void ShowWaitingNotices();
    pf::LRESULT OnCloseConnectDlg(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnLoginComplete(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnChangePassword(pf::WPARAM wParam, pf::LPARAM lParam);

    void OnViewMainToolBar();
    void OnUpdateViewMainToolBar(pf::CmdUI* ui);
    void OnViewOrderBoxToolBar();
    void OnUpdateViewOrderBoxToolBar(pf::CmdUI* ui);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(pf::CmdUI* ui);
    // The current layout's pane shows its text (a pane no handler enables is drawn empty).
    void OnUpdateLayoutPane(pf::CmdUI* ui);
    void OnAlwaysOnTop();
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnFloatingNext();
    void OnUpdateFloatingNext(pf::CmdUI* ui);
    void OnChangePasswordCommand();
    void OnMarketHours();
    void OnLinkSettings();
    void OnHotkeyConfig();
    void OnUpdateHotkeyConfig(pf::CmdUI* ui);
    void OnHotkeyMaker();
    void OnUpdateHotkeyMaker(pf::CmdUI* ui);
    void OnCancelLastOrder();
    void OnSymbolLookup();
    void OnTradeEvaluation();
    void OnContact();
    void OnFileSave() {}
    void OnCloseAllWindows();
    pf::LRESULT OnOpenChart(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnOpenStocks(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnOpenOptions(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnOpenFutures(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnDownloadProgress(pf::WPARAM wParam, pf::LPARAM lParam);
    PF_DECLARE_MESSAGE_MAP()

private:
    bool CreateBars();
    void OpenLogs();
    void StartThreads();
    // Stops the threads (joined, never killed), then closes the sockets they used.
    void StopSession();
    void DestroySockets();
    void ShowConnectingDialog();
    void CloseConnectingDialog();
    void Stop(bool refusedByOrderServer);
    void RevertLinkRegistry(const std::string& layout);

    pf::ToolBar m_wndToolBar;
    pf::ToolBar m_wndOrderBoxToolBar;
    pf::StatusBar m_wndStatusBar;
    CKeyStrokeRecorder m_keys;

    CWireScrambler scrambler_;
    std::vector<CGatewayEndpoint> endpoints_;
    std::shared_ptr<CClientKeepConnectThread> sender_;
    std::unique_ptr<pf::Thread> senderThread_;
    std::shared_ptr<CPutDataToWindowThread> dispatcher_;
    std::unique_ptr<pf::Thread> dispatcherThread_;
    std::unique_ptr<pf::Wnd> connectingDlg_;
    bool sessionStopped_ = false;
    bool closing_ = false;
    // The connection notice box is open; the notices that came meanwhile, in order.
    bool noticeOpen_ = false;
    std::deque<int> waitingNotices_;
};

// The main frame while one exists (user-interface thread).
CMainFrame* GetMainFrame();
