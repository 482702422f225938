/*
 * Carries the log-in conversation with the main server, from the request to the record that
 * completes it. SendLoginRequest stores the credentials and queues the request; HandleSessionReply
 * then checks each 'L' frame and branches on its third byte. Account numbers fill g_AccountList, a
 * selection reply answers from that list or asks the user, an acceptance resets the account's data
 * and sets the market clock, and the session record goes on to the option and chart servers.
 * Atomic flags let one reply silence a later one. InstallSessionService connects the handler and
 * the reconnect hooks, and ResetSessionReplies returns the flags to their start.
 */
#include "shell/Session.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/DispatchRoutes.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/base/Ini.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/AccountSelectDlg.h"
#include "shell/AccountSwitch.h"
#include "shell/ChangePasswordDlg.h"
#include "shell/ClientApp.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrameServices.h"
#include "shell/MarketHours.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// Atomic because two threads share them: OnBadPassword raises the count on the session replies'
// own thread, while OnAccepted clears it on the dispatcher thread.
std::atomic<int> g_BadPasswordCount{0};
std::atomic<int> g_UpdateChecked{0};
std::atomic<int> g_QuotePermissionRefused{0};
std::atomic<int> g_PasswordExpired{0};

CSessionHandler g_SessionHandler;

namespace {

// The first session record asks the frame once to complete the log-in, even when a second one
// arrives before the frame has handled the first.
std::atomic<int> g_LoginCompletionPosted{0};

// This only posts, so it returns at once and the caller has to leave its own path by itself.
void EndProgram() { PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateStop); }
void CloseConnectDialog() { PostToMainFrame(WM_CLOSE_CONNECT_DLG, 0, 0); }
void Message(uint32_t id) { pf::AfxMessageBox(id, pf::MB_OK); }

// Only the first "%s" is replaced and the inserted text is not scanned again, so a percent sign in
// a web address stays as it is. A resource text without the placeholder comes back unchanged.
std::string Format(uint32_t id, const std::string& arg) {
    const std::string fmt = pf::LoadString(id);
    std::string out;
    const size_t at = fmt.find("%s");
    if (at == std::string::npos) return fmt;
    out = fmt.substr(0, at) + arg + fmt.substr(at + 2);
    return out;
}

// Field 0 of the text from `offset`, at most `maxChars` characters.
std::string FieldFrom(std::string_view frame, size_t offset, size_t maxChars) {
    // substr throws when the offset lies beyond the end, so a short frame gives an empty field
    // here instead.
    if (offset >= frame.size()) return {};
    std::string_view text = frame.substr(offset);
    size_t end = 0;
    while (end < text.size() && text[end] != ',' && text[end] != kFrameEtx) ++end;
    // The separator is left out and the cut comes last: SOH "LD12" ETX read from offset 3 gives
    // "12".
    return std::string(text.substr(0, std::min(end, maxChars)));
}

// Empty text is refused, so a missing field cannot pass as a number.
bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The caller must have checked the same places with Digits, as nothing is tested here. "2025" runs
// through 2, 20, 202 and 2025; the longest use is four digits, so the int cannot overflow.
int Number(std::string_view frame, size_t at, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (frame[at + i] - '0');
    return v;
}

// Field `index` of the whole frame, at most `limit` characters.
std::string ExtractFieldString(std::string_view frame, int index, int limit) {
    // One spare byte leaves room for a terminator. The result's length comes from the returned
    // count, with a negative count taken as empty.
    std::vector<char> out(static_cast<size_t>(limit) + 1, '\0');
    const int n = ExtractField(frame.data(), static_cast<int>(frame.size()), index, out.data(), limit);
    return std::string(out.data(), static_cast<size_t>(std::max(n, 0)));
}

// The main frame, which the session reaches for its title only.
std::atomic<pf::Wnd*> g_TitleWnd{nullptr};

}  // namespace

// The pointer is not owned: the frame has to clear it before it is destroyed, or a later title
// change would call through a dead window.
void SetSessionTitleWindow(pf::Wnd* frame) { g_TitleWnd.store(frame); }

std::string ConnectingTitle() { return g_AppTitle + "          Connecting to server.\n Please wait......"; }
std::string ReconnectingTitle(int attempt) {
    return g_AppTitle + "          Reconnecting to Server " + std::to_string(attempt) + " time(s)";
}
std::string ConnectedTitle() { return g_AppTitle + "          Connect server OK"; }

void SetMainFrameTitle(const std::string& title) {
    if (pf::Wnd* w = g_TitleWnd.load()) w->SetWindowText(title);
}

// An empty user name is refused here, while an empty password still goes to the server.
std::optional<std::string> ComposeLoginFrame(std::string_view user, std::string_view password) {
    const auto u = UserTextToWire(user);
    const auto p = UserTextToWire(password);
    if (!u || !p || u->empty()) return std::nullopt;
    return ComposeFrame("l1", {*u, *p, "3"});
}

std::optional<std::string> ComposeSelectAccount(std::string_view account) {
    if (account.empty()) return std::nullopt;
    return ComposeFrame("s", {account});
}

bool SendLoginRequest(std::string_view user, std::string_view password) {
    // Composing comes first, so a name or password the wire cannot carry leaves the stored
    // credentials and the settings file alone. The credentials are kept as typed because the
    // reconnect hook composes a new frame from them.
    const auto frame = ComposeLoginFrame(user, password);
    if (!frame) return false;
    g_UserName.Set(user);
    g_Password.Set(password);
    if (!g_MainIniPath.empty()) pf::WritePrivateProfileString("UserName", "UserName", user, g_MainIniPath);
    return SendFrameToServer(*frame, kTargetMain);
}

// "1x2F" gives 1: F and 2 add up to 47, the 'x' clears that, and the 1 starts again at the lowest
// place.
uint32_t ParseHex(std::string_view text) {
    uint32_t sum = 0;
    uint32_t place = 1;
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else {
            sum = 0;
            place = 1;
            continue;
        }
        sum += digit * place;
        // After eight digits the place has wrapped to 0, so digits further left add nothing.
        place *= 16u;
    }
    return sum;
}

void CSessionHandler::ResetCounters() {
    handled_.store(0);
    dropped_.store(0);
    unknown_.store(0);
}

void CSessionHandler::HandleSessionReply(const char* message, short* length) {
    // Four bytes are the smallest frame: SOH, 'L', the code and ETX. The test also stops a
    // negative length before it is cast to an unsigned size, and makes the fixed indexes below
    // valid.
    if (message == nullptr || length == nullptr || *length < 4) {
        Drop();
        return;
    }
    const std::string_view frame(message, static_cast<size_t>(*length));
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != 'L') {
        Drop();
        return;
    }
    // Counted before the handler looks at the contents, so a reply that its handler drops appears
    // in both counters.
    handled_.fetch_add(1, std::memory_order_relaxed);
    const char code = frame[2];
    switch (code) {
    case '1': OnAccountNumber(frame); return;
    case '2': CloseConnectDialog(); OnBadPassword(); return;
    case '3': CloseConnectDialog(); Message(IDS_TOO_MANY_LOGIN_FAILURES); return;
    case '4':
        CloseConnectDialog();
        // The exchange uses the flag up: one '4' passes in silence and without ending the program,
        // and a later one is shown again.
        if (g_QuotePermissionRefused.exchange(0)) return;
        Message(IDS_USER_SETUP_FAILED);
        EndProgram();
        return;
    case '5': OnAccepted(frame); return;
    case '6': OnAccountSelection(false); return;
    case '9': OnAccountSelection(true); return;
    case '7':
        CloseConnectDialog();
        // Only the box is left out after an expiry notice; the program ends either way.
        if (!g_PasswordExpired.load()) Message(IDS_ALREADY_LOGGED_IN);
        EndProgram();
        return;
    case '8': CloseConnectDialog(); Message(IDS_PASSWORD_LOCKED); EndProgram(); return;
    case 'A':
    case 'B':
    case 'C': HandlePasswordChangeReply(code); return;
    case 'D': OnPasswordExpiry(frame); return;
    case 'E': OnQuotesNotPermitted(); return;
    case 'F':
        // Set before the modal box, so the flag is already visible while the box is open.
        // OnAccountSelection reads it before it opens its dialog.
        g_Stopping.store(1);
        Message(IDS_ACCOUNT_LOCKED);
        EndProgram();
        return;
    case 'G': CloseConnectDialog(); Message(IDS_ACCESS_RESTRICTED); EndProgram(); return;
    case 'H': CloseConnectDialog(); Message(IDS_WRONG_CLIENT_VERSION); EndProgram(); return;
    case 'Z': OnServerText(frame); return;
    case 'q': OnSessionRecord(frame); return;
    default:
        // Takes back the count made above, so an unknown code ends up in unknown_ alone.
        handled_.fetch_sub(1, std::memory_order_relaxed);
        unknown_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
}

void CSessionHandler::OnAccountNumber(std::string_view frame) {
    CloseConnectDialog();
    // Leaves out the three leading bytes and the ETX: SOH "L1ABC" ETX is 7 bytes and gives the 3
    // characters "ABC".
    std::string_view account = frame.substr(3, frame.size() - 4);
    if (account.empty()) {
        Drop();
        return;
    }
    if (account.size() > kMaxAccountNumberLength) account = account.substr(0, kMaxAccountNumberLength);
    g_AccountList.Add(account);
}

void CSessionHandler::OnBadPassword() {
    Message(IDS_BAD_PASSWORD);
    // fetch_add returns the old count, so the one is added for this reply. The seventh failure in
    // a row finds 6, reaches kMaxBadPasswords and ends the program without another log-in dialog.
    if (g_BadPasswordCount.fetch_add(1) + 1 >= kMaxBadPasswords) {
        Message(IDS_TOO_MANY_LOGIN_FAILURES);
        EndProgram();
        return;
    }
    CLoginDlg dlg;
    dlg.PresetUserFromSettings();
    if (dlg.DoModal() != pf::IDOK || !SendLoginRequest(dlg.UserName(), dlg.Password())) EndProgram();
    // Wiped last, since SendLoginRequest still reads the password from the dialog; a cancelled
    // dialog is wiped too.
    dlg.WipePassword();
}

// Everything is checked before anything changes, so a malformed acceptance leaves the current
// account's data as it was. The least length of 21 is 3 leading bytes, 17 of clock and the ETX.
void CSessionHandler::OnAccepted(std::string_view frame) {
    // The clock sits at fixed places: hh:mm:ss MMDDYYYY from offset 3; fields 1 to 3 follow.
    if (frame.size() < 21 || !Digits(frame.substr(3, 2)) || !Digits(frame.substr(6, 2)) || !Digits(frame.substr(9, 2)) ||
        !Digits(frame.substr(12, 8))) {
        Drop();
        return;
    }
    const std::string flag = ExtractFieldString(frame, 1, 1);
    const std::string cls = ExtractFieldString(frame, 2, 1);
    const std::string currency = ExtractFieldString(frame, 3, 7);
    if (flag.empty() || !Digits(flag) || cls.empty()) {
        Drop();
        return;
    }
    // A reconnect's acceptance starts the account's data afresh as a switch's does: the server
    // sends positions and orders again. Only what the client alone holds for the same account
    // (reserves, trigger orders) stays, as nothing would list it again.
    ResetAccountState();
    // The requested account becomes the selected one only here, after the server has accepted it.
    g_SelectedAccount.Set(g_RequestedAccount.Get());
    ChartDataService().ResetNotPermitted();

    // The arguments go in the order hour, minute, second, month, day, year: "09:30:00 01152025"
    // gives 9, 30, 0, 1, 15, 2025.
    MarketHoursService().SetClock("US", Number(frame, 3, 2), Number(frame, 6, 2), Number(frame, 9, 2), Number(frame, 12, 2),
                                  Number(frame, 14, 2), Number(frame, 16, 4));
    ShellSubsystems().SetAccountSession(flag[0] - '0', cls[0], currency);

    // The fourth byte only terminates the array; the length of 3 passed below leaves it out. It is
    // sent after SetClock, so the windows refresh from the new time.
    static constexpr char kClockRefresh[] = {kFrameSoh, 'M', kFrameEtx, 0};
    SendToWindowsOfKinds({WindowKind::Stocks, WindowKind::InfoBarView}, kClockRefresh, 3);

    CloseConnectDialog();
    SetMainFrameTitle(ConnectedTitle());
    g_ReconnectTries.store(0);
    g_BadPasswordCount.store(0);
}

void CSessionHandler::OnAccountSelection(bool thenChangePassword) {
    CloseConnectDialog();
    const int update = g_UpdateCheckEnabled.load();
    // A '6' runs the check for any setting but 0, a '9' only for 1; a setting of 2 therefore
    // checks on '6' alone. The flag is set before the check starts, so a failed check is not
    // repeated at the next selection.
    if (!g_UpdateChecked.load() && (thenChangePassword ? update == 1 : update != 0)) {
        g_UpdateChecked.store(1);
        if (ShellSubsystems().RunUpdateCheck()) {
            EndProgram();
            return;
        }
    }
    const std::string requested = g_RequestedAccount.Get();
    // On a reconnect or a switch the account is already known, so it is selected without asking.
    // This relies on the account-number replies having filled the list before this reply.
    if (!requested.empty() && g_AccountList.Contains(requested)) {
        if (auto frame = ComposeSelectAccount(requested)) SendFrameToServer(*frame, kTargetMain);
        return;
    }
    if (g_Stopping.load()) return;
    // A request that gets this far names an account the list does not hold, so the user has to
    // choose again.
    if (!requested.empty()) g_ReconnectTries.store(0);
    CAccountSelectDlg dlg;
    dlg.m_quitOnClose = 1;
    if (dlg.DoModal() != pf::IDOK) {
        EndProgram();
        return;
    }
    SetMainFrameTitle(ConnectedTitle());
    // `requested` was read before the dialog opened, so the password change is offered only when
    // no account had been asked for by then.
    if (thenChangePassword && requested.empty()) PostToMainFrame(WM_CHANGE_PASSWORD, 0, 0);
}

void CSessionHandler::OnPasswordExpiry(std::string_view frame) {
    const std::string days = FieldFrom(frame, 3, 8);
    if (days.empty()) {
        Drop();
        return;
    }
    const int n = pf::ParseProfileInt(days, 0);
    // Zero or fewer days ends the program, 1 to 10 days warn, and 11 or more show nothing.
    if (n <= 0) {
        g_PasswordExpired.store(1);
        Message(IDS_PASSWORD_EXPIRED);
        EndProgram();
    } else if (n <= 10) {
        pf::AfxMessageBox(Format(IDS_PASSWORD_EXPIRES_IN, days), pf::MB_OK);
    }
}

void CSessionHandler::OnQuotesNotPermitted() {
    g_QuotePermissionRefused.store(1);
    if (pf::AfxMessageBox(Format(IDS_QUOTES_NOT_PERMITTED, g_QuotePermissionUrl), pf::MB_OK) == pf::IDOK)
        ShellSubsystems().OpenWebPage(g_QuotePermissionUrl);
    // During an account switch the program goes on, and the flag set above keeps the next '4' from
    // ending it as well.
    if (!g_AccountSwitchRequested.load()) EndProgram();
}

void CSessionHandler::OnServerText(std::string_view frame) {
    // Seven bytes make index 6, where the text starts, valid; it may be the ETX itself, which
    // gives an empty text.
    if (frame.size() < 7) {
        Drop();
        return;
    }
    CloseConnectDialog();
    pf::AfxMessageBox(WireTextToUser(FieldFrom(frame, 6, 100)), pf::MB_OK);
    // Checked after the box, so the user has read the text before the program is asked to end.
    if (frame[4] == '0') EndProgram();
}

void CSessionHandler::OnSessionRecord(std::string_view frame) {
    // A record that is too long is dropped whole, since a cut one would lose its ETX.
    if (frame.size() < 5 || frame.size() > kMaxSessionRecordLength) {
        Drop();
        return;
    }
    CloseConnectDialog();
    // Stored before the sends, so a server that connects from here on can already be given the new
    // record.
    g_SessionTicket.Set(frame);
    // The sender may already have put the new record in front for a server that just
    // connected: it goes once.
    SendFrameToServerOnce(frame, kTargetOption);
    SendFrameToServerOnce(frame, kTargetChart);
    // A record that arrives after the log-in means the servers need the subscriptions again.
    // Before that, the exchange lets only the first record post the completion.
    if (g_LoggedIn.load()) {
        g_MainSubscriptions.ResubscribeAll();
        ChartDataService().ResubscribeLive(0);
        ShellSubsystems().ResubscribeQuoteServer();
    } else if (!g_LoginCompletionPosted.exchange(1)) {
        // The frame shows itself when it completes the log-in, on its own thread.
        PostToMainFrame(WM_LOGIN_COMPLETE, 0, 0);
    }
    // The field starts at offset 4 and bit 26 decides: "04000000" grants the permission,
    // "03FFFFFF" does not.
    const uint32_t permissions = ParseHex(FieldFrom(frame, 4, 8));
    ShellSubsystems().SetAccountPermission((permissions >> 26) & 1u);
}

void InstallSessionService() {
    SetSessionService(&g_SessionHandler);
    InstallMarketHoursService();
    // After a reconnect the log-in goes out before anything that waited in the main queue.
    ConnectionHooks().mainReconnectRequest = []() -> std::string {
        // Empty means there is nothing to send first. Until the log-in has completed,
        // SendLoginRequest queues the request itself.
        if (!g_LoggedIn.load()) return {};
        const auto frame = ComposeLoginFrame(g_UserName.Get(), g_Password.Get());
        return frame ? *frame : std::string();
    };
    ConnectionHooks().clearAccountList = [] { g_AccountList.Clear(); };
    ConnectionHooks().firstMainConnectFailed = [] {
        pf::AfxMessageBox(IDS_MAIN_SERVER_UNREACHABLE, pf::MB_OK | pf::MB_ICONERROR);
    };
}

void UninstallSessionService() {
    SetSessionService(nullptr);
    SetMarketHoursService(nullptr);
    ConnectionHooks().mainReconnectRequest = nullptr;
    ConnectionHooks().clearAccountList = nullptr;
    ConnectionHooks().firstMainConnectFailed = nullptr;
}

void ResetSessionReplies() {
    g_BadPasswordCount.store(0);
    g_UpdateChecked.store(0);
    g_QuotePermissionRefused.store(0);
    g_PasswordExpired.store(0);
    // Without this the next log-in's session record would find the flag set and never ask the
    // frame to complete.
    g_LoginCompletionPosted.store(0);
    g_SessionHandler.ResetCounters();
}
