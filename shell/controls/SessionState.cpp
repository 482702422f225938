/*
 * Holds the state that the session's threads share, with the functions that guard it. Single
 * numbers are atomics; texts, the account list and the notice queue each sit behind a mutex and
 * are handed out by value, so a caller holds no reference into guarded memory. A notice takes two
 * steps: its text is queued under the lock, then a posted message tells the main frame to fetch
 * it. ResetSessionState puts the session values back one by one, not under a common lock.
 */
#include "shell/controls/SessionState.h"

#include <algorithm>
#include <deque>
#include <string>

#include "platform/ui/MessageLoop.h"

std::atomic<int> g_Stopping{0};
std::atomic<int> g_LoggedIn{0};
std::atomic<int> g_MainConnected{0};
std::atomic<int> g_OptionConnected{0};
std::atomic<int> g_ChartConnected{0};
std::atomic<int> g_ServerLock{0};
std::atomic<int> g_LoginDataDone{0};
std::atomic<int> g_OrderSnapshotStarted{0};
std::atomic<int> g_ReconnectTries{0};
std::atomic<int> g_GatewayRetryArmed{0};

pf::Event g_StopEvent(pf::Event::ResetMode::Manual, false);
pf::LogStream g_ConnectionLog;
CSessionTicket g_SessionTicket;
CSessionText g_UserName;
CSessionText g_Password;
CSessionText g_NewPassword;
CSessionText g_SelectedAccount;
CSessionText g_RequestedAccount;
std::atomic<int> g_AccountSwitchRequested{0};
CAccountTable g_AccountList;
pf::LogStream g_TradeLog;
pf::LogStream g_KeyStrokeLog;
pf::LogStream g_SpecificAlertLog;
pf::LogStream g_GeneralAlertLog;

namespace {
// Kept as an integer so that the handle fits an atomic; the release store and acquire load let a
// thread that reads the handle also see what was written before it was set.
std::atomic<uint64_t> g_mainFrame{0};
}

void WriteConnectionLog(std::string_view text) {
    std::string line = pf::LogTimePrefix();
    line.append(text);
    g_ConnectionLog.WriteLine(line);
}

void SetMainFrameWnd(pf::HWND hwnd) { g_mainFrame.store(hwnd.Value(), std::memory_order_release); }

pf::HWND GetMainFrameWnd() { return pf::HWND::FromValue(g_mainFrame.load(std::memory_order_acquire)); }

bool PostToMainFrame(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    const pf::HWND frame = GetMainFrameWnd();
    // A null frame ends the test before PostMessage is reached, so false means either no frame or
    // a failed post.
    return frame && pf::PostMessage(frame, message, wParam, lParam);
}

namespace {
std::mutex g_noticeLock;
std::deque<std::string> g_notices;
}  // namespace

void PostUserNotice(std::string text) {
    if (text.empty()) return;
    {
        std::lock_guard<std::mutex> lk(g_noticeLock);
        // The search and the insert share one lock, so two threads posting the same text cannot
        // both queue it. Once TakeUserNotice has removed a text, it can be queued again.
        if (std::find(g_notices.begin(), g_notices.end(), text) != g_notices.end()) return;
        g_notices.push_back(std::move(text));
    }
    // Posted after g_noticeLock is released, so the post does not hold up other users of the
    // queue. The result can be ignored because the text stays queued when there is no frame.
    PostToMainFrame(WM_USER_NOTICE, 0, 0);
}

std::string TakeUserNotice() {
    std::lock_guard<std::mutex> lk(g_noticeLock);
    if (g_notices.empty()) return {};
    std::string text = std::move(g_notices.front());
    g_notices.pop_front();
    return text;
}

void ClearUserNotices() {
    std::lock_guard<std::mutex> lk(g_noticeLock);
    g_notices.clear();
}

void CSessionTicket::Set(std::string_view frame) {
    std::lock_guard<std::mutex> lk(lock_);
    frame_.assign(frame);
}

void CSessionTicket::Clear() {
    std::lock_guard<std::mutex> lk(lock_);
    frame_.clear();
}

std::string CSessionTicket::Get() const {
    std::lock_guard<std::mutex> lk(lock_);
    return frame_;
}

bool CSessionTicket::Empty() const {
    std::lock_guard<std::mutex> lk(lock_);
    return frame_.empty();
}

void CSessionText::Set(std::string_view text) {
    std::lock_guard<std::mutex> lk(lock_);
    text_.assign(text);
}

std::string CSessionText::Get() const {
    std::lock_guard<std::mutex> lk(lock_);
    return text_;
}

bool CSessionText::Empty() const {
    std::lock_guard<std::mutex> lk(lock_);
    return text_.empty();
}

void CSessionText::Clear() {
    std::lock_guard<std::mutex> lk(lock_);
    text_.clear();
}

bool CAccountTable::Add(std::string_view account) {
    if (account.empty()) return false;
    std::lock_guard<std::mutex> lk(lock_);
    for (const std::string& a : accounts_)
        if (a == account) return true;
    // Tested after the search, so a number already listed still returns true at 100 entries, while
    // a new one is refused.
    if (accounts_.size() >= kMaxAccounts) return false;
    accounts_.emplace_back(account);
    return true;
}

std::vector<std::string> CAccountTable::Snapshot() const {
    std::lock_guard<std::mutex> lk(lock_);
    return accounts_;
}

size_t CAccountTable::Count() const {
    std::lock_guard<std::mutex> lk(lock_);
    return accounts_.size();
}

bool CAccountTable::Contains(std::string_view account) const {
    std::lock_guard<std::mutex> lk(lock_);
    for (const std::string& a : accounts_)
        if (a == account) return true;
    return false;
}

void CAccountTable::Clear() {
    std::lock_guard<std::mutex> lk(lock_);
    accounts_.clear();
}

void ResetSessionState() {
    for (std::atomic<int>* flag : {&g_Stopping, &g_LoggedIn, &g_MainConnected, &g_OptionConnected, &g_ChartConnected,
                                   &g_ServerLock, &g_LoginDataDone, &g_OrderSnapshotStarted, &g_ReconnectTries,
                                   &g_GatewayRetryArmed})
        flag->store(0);
    // A manual-reset event stays signalled until this call, and waits on it block again
    // afterwards; a worker that has not yet seen the stop would miss it.
    g_StopEvent.Reset();
    g_SessionTicket.Clear();
    g_AccountSwitchRequested.store(0);
    for (CSessionText* text : {&g_UserName, &g_Password, &g_NewPassword, &g_SelectedAccount, &g_RequestedAccount})
        text->Clear();
    g_AccountList.Clear();
    ClearUserNotices();
}
