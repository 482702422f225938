#pragma once
// The session's shared state at the bottom of the system: flags and counters that several
// threads read and write without a lock (atomics), the stop event every worker waits on, the
// main frame's handle that the connection code posts to, the window-message numbers that pass
// between the parts of the program, and the connection log.
//
// Higher layers fill in the rest of the session (account, user name) beside these; only
// what the connection code needs lives here.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/threads/Event.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

// Window messages between the parts of the program.
inline constexpr pf::UINT WM_CHART_DATA_READY = pf::WM_USER + 200;
inline constexpr pf::UINT WM_SERVER_DATA = pf::WM_USER + 546;
inline constexpr pf::UINT WM_TRADE_DATA = pf::WM_USER + 547;
inline constexpr pf::UINT WM_CHANGE_PASSWORD = pf::WM_USER + 770;
inline constexpr pf::UINT WM_CLOSE_CONNECT_DLG = pf::WM_USER + 771;
inline constexpr pf::UINT WM_LOGIN_COMPLETE = pf::WM_USER + 773;
inline constexpr pf::UINT WM_COLUMN_WIDTHS = pf::WM_USER + 774;
inline constexpr pf::UINT WM_CONNECTION_NOTICE = pf::WM_USER + 784;
inline constexpr pf::UINT WM_CONNECTION_STATE = pf::WM_USER + 785;
inline constexpr pf::UINT WM_COLUMN_ORDER = pf::WM_USER + 787;
inline constexpr pf::UINT WM_USER_NOTICE = pf::WM_USER + 788;

// WM_CONNECTION_STATE codes (lParam).
inline constexpr int kConnStateStop = 3;             // end the program (wParam 1: refused by the order server)
inline constexpr int kConnStateConnectServers = 20;  // the gateway gave the addresses: connect the servers
inline constexpr int kConnStateReconnect = 21;       // start over at the gateway
// wParam of code 21 when a connect attempt failed (rather than a working connection being
// lost), so the state machine can wait before it tries again instead of spinning.
inline constexpr pf::WPARAM kReconnectAfterConnectFailure = 1;

// WM_CONNECTION_NOTICE numbers (wParam).
inline constexpr int kNoticeMainLost = 0;
inline constexpr int kNoticeOptionLost = 1;
inline constexpr int kNoticeChartLost = 2;
inline constexpr int kNoticeMainConnected = 3;
inline constexpr int kNoticeOptionConnected = 4;
inline constexpr int kNoticeChartConnected = 5;

// Flags and counters shared without a lock.
extern std::atomic<int> g_Stopping;
extern std::atomic<int> g_LoggedIn;
extern std::atomic<int> g_MainConnected;
extern std::atomic<int> g_OptionConnected;
extern std::atomic<int> g_ChartConnected;
extern std::atomic<int> g_ServerLock;
extern std::atomic<int> g_LoginDataDone;
extern std::atomic<int> g_OrderSnapshotStarted;
extern std::atomic<int> g_ReconnectTries;
// The main frame's gateway retry timer runs: a retry that connects the servers again is under way
// (set and cleared with the timer, on the user-interface thread).
extern std::atomic<int> g_GatewayRetryArmed;

// The one stop signal of every worker thread (manual reset); the main frame sets it at close.
extern pf::Event g_StopEvent;

// "ConnectionStatus.txt": the main frame opens it (truncated at every start); sockets, the
// sender thread and the state machine write to it. Closed, it ignores writes.
extern pf::LogStream g_ConnectionLog;
// Writes "[hh:mm:ss]" (local time) and the text as one line of the connection log.
void WriteConnectionLog(std::string_view text);

// The main frame's handle; null until the main frame sets it (and in tests without a window).
void SetMainFrameWnd(pf::HWND hwnd);
pf::HWND GetMainFrameWnd();
// Posts to the main frame; false when there is none (the message is dropped).
bool PostToMainFrame(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam);

// Notices for the user from any thread and any layer (a refused file, a position that does not
// match): queued in order and shown by the main frame one box at a time. A notice posted before
// the main frame exists waits until the frame takes the queue. The same text is queued once
// while it waits, so a fault that repeats does not pile up boxes.
void PostUserNotice(std::string text);
// The oldest waiting notice, or an empty string.
std::string TakeUserNotice();
// Drops every waiting notice (a new run, or a test).
void ClearUserNotices();

// The session record as the main server sent it, SOH to ETX. The session handler stores it
// (dispatcher thread); the sender puts it in front of the option and chart queues after each
// connect. Guarded by its own lock.
class CSessionTicket {
public:
    void Set(std::string_view frame);
    void Clear();
    std::string Get() const;
    bool Empty() const;

private:
    mutable std::mutex lock_;
    std::string frame_;
};
extern CSessionTicket g_SessionTicket;

// A session text that several threads read (user name, account numbers): copied in and out
// under its own lock, so a reader never sees half of a write.
class CSessionText {
public:
    void Set(std::string_view text);
    std::string Get() const;
    bool Empty() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::string text_;
};

// The session's identity. The password lives only here, in memory; it is never written to a
// file or a log.
extern CSessionText g_UserName;
extern CSessionText g_Password;
extern CSessionText g_NewPassword;        // the new password sent last; reply 'A' adopts it
extern CSessionText g_SelectedAccount;    // the account in use: the fourth field of every order
extern CSessionText g_RequestedAccount;   // the account last sent with the selection request
extern std::atomic<int> g_AccountSwitchRequested;

// The account numbers the main server offered in this log-in (at most 100).
class CAccountTable {
public:
    static constexpr size_t kMaxAccounts = 100;
    // False when the table is full or the number is empty; a number already listed is kept once.
    bool Add(std::string_view account);
    std::vector<std::string> Snapshot() const;
    size_t Count() const;
    bool Contains(std::string_view account) const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<std::string> accounts_;
};
extern CAccountTable g_AccountList;

// The main frame opens these at start (Append); the trade engine, the alerts and the key-stroke
// recorder write to them. Closed, they ignore writes.
extern pf::LogStream g_TradeLog;             // "TradeLog.txt"
extern pf::LogStream g_KeyStrokeLog;         // "KeyStroke.txt"
extern pf::LogStream g_SpecificAlertLog;     // "SpecificAlertEvent.txt"
extern pf::LogStream g_GeneralAlertLog;      // "GeneralAlertEvent.txt"

// Puts every flag and counter above back to its start value, resets g_StopEvent and clears
// the session record (a new run, or a test).
void ResetSessionState();
