#include "shell/AccountSwitch.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/WndTypes.h"
#include "shell/AccountSelectDlg.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

struct Hook {
    AccountResetPhase phase;
    std::function<void()> fn;
};

std::mutex g_HookLock;
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}

void RunHooks(AccountResetPhase phase) {
    std::vector<Hook> hooks;
    {
        std::lock_guard lock(g_HookLock);
        hooks = Hooks();
    }
    for (const Hook& h : hooks)
        if (h.phase == phase && h.fn) h.fn();
}

// Hands an internal message (SOH .. ETX) to every window of a kind, under the kind's lock.
void PassToWindows(WindowKind kind, std::string_view message) {
    GetWindowRegistry(kind).ForEachWindow([message](int, CFormViewUpdateWnd* wnd) {
        // Each window gets its own copy and length: a window may cut or rewrite what it is given.
        std::string copy(message);
        short length = static_cast<short>(copy.size());
        wnd->OnServerMessage(copy.data(), &length, 0);
    });
}

// The user and account of the last reset; written and read on the dispatcher thread only.
std::string& LastIdentity() {
    static std::string identity;
    return identity;
}
std::atomic<bool> g_KeepClientOrders{false};

constexpr WindowKind kOrderWindowKinds[] = {WindowKind::Stocks,  WindowKind::Options,     WindowKind::OptionOrderBox,
                                            WindowKind::Futures, WindowKind::FuturesDome, WindowKind::Bullet};

}  // namespace

void AddAccountResetHook(std::function<void()> hook, AccountResetPhase phase) {
    std::lock_guard lock(g_HookLock);
    Hooks().push_back({phase, std::move(hook)});
}

void ClearAccountResetHooks() {
    std::lock_guard lock(g_HookLock);
    Hooks().clear();
    LastIdentity().clear();   // a fresh start: the next reset is a first log-in
}

void ResetAccountState() {
    // An empty request (nothing was chosen) never blanks the account every order carries.
    const std::string requested = g_RequestedAccount.Get();
    if (!requested.empty()) g_SelectedAccount.Set(requested);
    g_AccountSwitchRequested = 0;
    g_LoginDataDone = 0;
    const std::string user = g_UserName.Get();
    const std::string identity = user + '\n' + g_SelectedAccount.Get();
    g_KeepClientOrders.store(!user.empty() && identity == LastIdentity());
    LastIdentity() = identity;

    RunHooks(AccountResetPhase::ChartData);
    RunHooks(AccountResetPhase::WindowSubscriptions);
    PassToWindows(WindowKind::TradeManager, std::string_view("\x01\x1D\x03", 3));
    RunHooks(AccountResetPhase::TradeEngine);
    g_KeepClientOrders.store(false);

    g_ServerLock = 0;
    g_OrderSnapshotStarted = 0;
    // The count goes to 0 with the entries: an emptied entry must not match an empty route.
    SetAvailableRoutes({});

    for (WindowKind kind : kOrderWindowKinds) {
        PassToWindows(kind, "\x01!U\x03");
        PassToWindows(kind, "\x01!,\x03");
    }
    PassToWindows(WindowKind::InfoBarView, std::string_view("\x01\x07\x03", 3));
}

bool AccountResetKeepsClientOrders() { return g_KeepClientOrders.load(); }

int ReleasePriceAlertSymbols(const std::vector<std::string>& symbols) {
    int sent = 0;
    for (const std::string& symbol : symbols) {
        if (g_MainSubscriptions.HasMask(symbol, kSubLevel1) || IsChartSymbol(symbol) || IsDdeSymbol(symbol)) continue;
        const std::optional<std::string> frame = ComposeFrame("D,1,1,", {symbol});
        if (frame && SendFrameToServer(*frame, kTargetMain)) ++sent;
    }
    return sent;
}

void RunAccountSwitchCommand() {
    g_AccountSwitchRequested = 1;
    CAccountSelectDlg dlg(pf::Wnd::FromHandle(GetMainFrameWnd()));
    dlg.m_quitOnClose = 0;
    if (dlg.DoModal() != pf::IDOK) g_AccountSwitchRequested = 0;
}
