#pragma once
// The log-in and the main server's session replies ('L'): the log-in request, account numbers,
// refusals, acceptance with the market clock, account selection, password-change results,
// password expiry, server texts and the session record that completes the log-in.
//
// Threading: SendLoginRequest runs on any thread (it only queues). HandleSessionReply never runs
// on the socket reactor: the replies that show nothing (account numbers, the acceptance, the
// session record) run on the dispatcher thread in the order of the frames around them; the
// others on the session replies' own thread, in their order, where their message boxes and
// dialogs are modal (answered on the user-interface thread) while the feed goes on. It reaches
// the main frame only by posting, except for the title text, which any thread may set.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/ServiceHooks.h"

// Session state beside shell/controls/SessionState.h.
extern std::atomic<int> g_BadPasswordCount;        // consecutive wrong-password replies
extern std::atomic<int> g_UpdateChecked;           // the update check ran in this program run
extern std::atomic<int> g_QuotePermissionRefused;  // 'E' was shown: the next '4' is silent
extern std::atomic<int> g_PasswordExpired;         // 'D' said expired: the next '7' is silent

// Longest session record kept and forwarded, SOH to ETX.
inline constexpr size_t kMaxSessionRecordLength = 2048;
// Longest account number kept; a longer one is cut.
inline constexpr size_t kMaxAccountNumberLength = 49;
// Wrong-password replies before the program gives up.
inline constexpr int kMaxBadPasswords = 7;

// REQ_LOGIN: SOH "l1" user ',' password ",3" ETX. nullopt when either holds a separator of the
// frame or a character the wire cannot carry.
std::optional<std::string> ComposeLoginFrame(std::string_view user, std::string_view password);
// REQ_SELECT_ACCOUNT: SOH 's' account ETX.
std::optional<std::string> ComposeSelectAccount(std::string_view account);

// Keeps the credentials for the session (the password only in memory), writes [UserName]
// UserName of MainIni and queues REQ_LOGIN for the main server. False when the request could
// not be composed or queued (nothing is kept then).
bool SendLoginRequest(std::string_view user, std::string_view password);

// A hexadecimal number of a text, read from its last character backwards: each digit adds its
// value times 16 to the power of its place; any other character throws away the sum so far and
// starts the places over (so the first run of digits before it counts). 32-bit, wrapping.
uint32_t ParseHex(std::string_view text);

// The title texts of the main frame.
std::string ConnectingTitle();
std::string ReconnectingTitle(int attempt);
std::string ConnectedTitle();
// Sets the main frame's title (any thread); nothing without a main frame.
void SetMainFrameTitle(const std::string& title);
// The window whose title the session sets (the main frame registers itself; null clears).
namespace pf {
class Wnd;
}
void SetSessionTitleWindow(pf::Wnd* frame);

class CSessionHandler : public ISessionService {
public:
    void HandleSessionReply(const char* message, short* length) override;
    // Every reply but '1', '5' and 'q' may show a box or a dialog.
    bool ReplyMayWait(char code) override { return code != '1' && code != '5' && code != 'q'; }

    // Replies handled; replies dropped because they were cut short or malformed; replies with a
    // code nobody knows.
    uint64_t Handled() const { return handled_.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
    uint64_t Unknown() const { return unknown_.load(std::memory_order_relaxed); }
    void ResetCounters();

private:
    void Drop() { dropped_.fetch_add(1, std::memory_order_relaxed); }
    void OnAccountNumber(std::string_view frame);
    void OnBadPassword();
    void OnAccepted(std::string_view frame);
    void OnAccountSelection(bool thenChangePassword);
    void OnPasswordExpiry(std::string_view frame);
    void OnQuotesNotPermitted();
    void OnServerText(std::string_view frame);
    void OnSessionRecord(std::string_view frame);

    std::atomic<uint64_t> handled_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> unknown_{0};
};

extern CSessionHandler g_SessionHandler;

// Registers g_SessionHandler with the dispatcher, the market-hours adapter and the connection
// hooks the session owns (the log-in that goes first after a reconnect, the account list).
void InstallSessionService();
void UninstallSessionService();

// Every flag of this module and the handler's counters back to their start values.
void ResetSessionReplies();
