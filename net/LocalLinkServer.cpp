#include "net/LocalLinkServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/LinkFramer.h"
#include "platform/net/BlockingSocket.h"
#include "platform/net/PeerUser.h"
#include "platform/net/SocketWait.h"
#include "platform/threads/Thread.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kListenRetryMs = 5000;      // after a listener error
constexpr uint32_t kFallbackWaitMs = 100;      // only when no wake signal could be made
constexpr int kReadSize = 1023;

std::atomic<uint16_t> g_linkPort{CLocalLinkServer::kDefaultPort};

}  // namespace

// Everything the worker touches lives here, shared with the worker: a worker that did not end
// in time is detached and still finds its state alive.
struct CLocalLinkServer::State {
    std::atomic<bool> running{false};
    std::atomic<uint16_t> port{0};
    std::atomic<bool> connected{false};
    std::atomic<uint64_t> framesHandled{0};
    std::atomic<uint64_t> framesBroken{0};
    std::atomic<uint64_t> clientsAccepted{0};
    std::atomic<uint64_t> clientsFlooding{0};
    std::atomic<uint64_t> clientsIdle{0};
    std::atomic<uint64_t> clientsBusy{0};
    std::atomic<uint64_t> clientsForeign{0};
    uint32_t idleTimeoutMs = CLocalLinkServer::kDefaultIdleTimeoutMs;   // set before the worker runs

    // Worker-only from here on (the listener is made by Start before the worker runs).
    pf::BlockingSocket listener;
    pf::BlockingSocket client;
    CLinkFramer framer;
    // The symbol a window is being given. It outlives a send that a stop abandons half-way,
    // and is rewritten only after the previous send returned.
    char symbol[LinkCommand::kMaxSymbol + 1] = {};
};

namespace {

bool ShouldStop(const pf::StopToken& token) { return token.StopRequested() || g_StopEvent.IsSet(); }

// Sleeps up to ms in short steps; true when a stop came.
bool Pause(const pf::StopToken& token, uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (ShouldStop(token)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        token.WaitForStop(static_cast<uint32_t>(left < 10 ? left : 10));
    }
}

// The handle of the first window among the kind's limit, looked up under the registry's lock.
pf::HWND FirstOpenWindow(WindowKind kind) {
    CWindowRegistry& reg = GetWindowRegistry(kind);
    pf::CsGuard guard(reg.Lock());
    const int limit = reg.Limit();
    for (int slot = 0; slot < limit; ++slot) {
        CFormViewUpdateWnd* wnd = reg.WindowAtLocked(slot);
        if (wnd != nullptr) return wnd->GetSafeHwnd();
    }
    return {};
}

struct Target {
    WindowKind kind;
    pf::UINT openMessage;
};

std::optional<Target> TargetOf(const LinkCommand& cmd) {
    if (LinkInstrumentType(cmd.kind) < 0) return std::nullopt;
    if (cmd.command == 'C') return Target{WindowKind::Chart, WM_OPEN_CHART};
    if (cmd.command != 'S') return std::nullopt;
    switch (cmd.kind) {
        case 'S': return Target{WindowKind::Stocks, WM_OPEN_STOCKS};
        case 'O': return Target{WindowKind::Options, WM_OPEN_OPTIONS};
        default: return Target{WindowKind::Futures, WM_OPEN_FUTURES};
    }
}

// The first open window of the kind, asking the main frame for one when none is open.
pf::HWND FindOrOpenWindow(const Target& target, const pf::StopToken& token) {
    if (pf::HWND h = FirstOpenWindow(target.kind)) return h;
    if (!PostToMainFrame(target.openMessage, 0, 0)) return {};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(CLocalLinkServer::kOpenWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Pause(token, 10)) return {};
        if (pf::HWND h = FirstOpenWindow(target.kind)) return h;
    }
    return {};
}

// Handles the whole frames of one read. Stops at the first frame whose window can be neither
// found nor opened: the rest of that read is left unhandled.
void HandleFrames(CLocalLinkServer::State& s, const pf::StopToken& token) {
    while (std::optional<std::string> frame = s.framer.Next()) {
        std::optional<LinkCommand> cmd = ParseLinkFrame(*frame);
        if (!cmd) {
            ++s.framesBroken;
            continue;
        }
        std::optional<Target> target = TargetOf(*cmd);
        if (!target) continue;   // another command or kind: nothing to do
        pf::HWND wnd = FindOrOpenWindow(*target, token);
        if (!wnd) {
            while (s.framer.Next()) {
            }
            return;
        }
        std::snprintf(s.symbol, sizeof s.symbol, "%s", cmd->symbol.c_str());
        pf::SendMessage(wnd, WM_LINK_SYMBOL, reinterpret_cast<pf::WPARAM>(s.symbol),
                        static_cast<pf::LPARAM>(LinkInstrumentType(cmd->kind)));
        ++s.framesHandled;
        if (ShouldStop(token)) return;
    }
}

void DropClient(CLocalLinkServer::State& s) {
    s.framer.Clear();
    s.connected = false;
    s.client.Close();
}

std::string DurationText(uint32_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Takes one waiting client: kept when it is this user's and nobody is being served, otherwise
// closed at once (the listener stays, so no other program can take the port meanwhile).
void AcceptClient(CLocalLinkServer::State& s, Clock::time_point& lastHeard) {
    pf::BlockingSocket incoming;
    switch (s.listener.Accept(incoming, 0)) {
        case pf::WaitStatus::Error:
            WriteConnectionLog("Link server: the listener failed (" + pf::SocketErrorName(pf::WSAGetLastError()) +
                               "); listening again shortly.");
            s.listener.Close();
            return;
        case pf::WaitStatus::TimedOut:
            return;
        case pf::WaitStatus::Ready:
            break;
    }
    if (!pf::PeerIsSameUser(incoming.Handle())) {
        // Logged once: another user could otherwise fill the log by connecting in a loop.
        if (s.clientsForeign.fetch_add(1) == 0)
            WriteConnectionLog("Link server: refused a client of another user (further ones are counted only).");
        return;
    }
    if (s.connected) {
        ++s.clientsBusy;
        return;
    }
    s.client = std::move(incoming);
    s.connected = true;
    ++s.clientsAccepted;
    lastHeard = Clock::now();
}

// Reads what the client sent and hands its whole frames on; false when the client is to go.
bool ReadClient(CLocalLinkServer::State& s, const pf::StopToken& token, Clock::time_point& lastHeard) {
    char buf[kReadSize + 1];
    const int n = s.client.Receive(buf, kReadSize);
    if (n <= 0 || n > kReadSize) return false;
    lastHeard = Clock::now();
    if (!s.framer.Append(buf, static_cast<size_t>(n))) {
        ++s.clientsFlooding;
        return false;
    }
    HandleFrames(s, token);
    lastHeard = Clock::now();   // a window that took long to open is not the client's idling
    return true;
}

void RunWorker(const std::shared_ptr<CLocalLinkServer::State>& sp, const pf::StopToken& token) {
    CLocalLinkServer::State& s = *sp;
    pf::WakeSignal wake;
    wake.Watch(token.StopEvent());
    wake.Watch(g_StopEvent);
    // Without a wake signal a stop is only seen between bounded waits.
    const uint32_t longestWait = wake.Valid() ? pf::kInfinite : kFallbackWaitMs;
    Clock::time_point lastHeard{};
    while (!ShouldStop(token)) {
        if (!s.listener.IsOpen()) {
            // No listener (it failed, or was never made): try again after a pause.
            wake.Wait(kListenRetryMs);
            if (ShouldStop(token)) break;
            s.listener.Listen(pf::BlockingSocket::kLoopback, s.port.load());
            continue;
        }
        uint32_t timeout = longestWait;
        if (s.connected) {
            const auto idle = std::chrono::milliseconds(s.idleTimeoutMs);
            const auto quiet = Clock::now() - lastHeard;
            if (quiet >= idle) {
                ++s.clientsIdle;
                WriteConnectionLog("Link server: client sent nothing for " + DurationText(s.idleTimeoutMs) +
                                   "; closed.");
                DropClient(s);
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(idle - quiet).count();
            timeout = std::min<uint32_t>(timeout, static_cast<uint32_t>(left));
        }
        const pf::SOCKET fds[3] = {wake.Handle(), s.listener.Handle(),
                                   s.connected ? s.client.Handle() : pf::INVALID_SOCKET};
        bool ready[3] = {};
        const int r = pf::WaitAnyReadable(fds, ready, 3, timeout);
        if (r < 0) {
            // Not expected of poll on open descriptors; start the listener afresh.
            DropClient(s);
            s.listener.Close();
            continue;
        }
        if (ready[0]) wake.Consume();
        if (ShouldStop(token)) break;
        if (ready[2] && !ReadClient(s, token, lastHeard)) DropClient(s);
        if (ready[1]) AcceptClient(s, lastHeard);
    }
    DropClient(s);
    s.listener.Close();
    s.running = false;
}

}  // namespace

CLocalLinkServer g_LocalLinkServer;

CLocalLinkServer::CLocalLinkServer() = default;

CLocalLinkServer::~CLocalLinkServer() { Stop(); }

bool CLocalLinkServer::Start(uint16_t port, uint32_t idleTimeoutMs) {
    if (IsRunning()) return false;
    Stop();
    auto state = std::make_shared<State>();
    state->idleTimeoutMs = idleTimeoutMs > 0 ? idleTimeoutMs : kDefaultIdleTimeoutMs;
    if (state->listener.Listen(pf::BlockingSocket::kLoopback, port)) {
        state->port = state->listener.LocalPort();
    } else {
        state->port = port;
        WriteConnectionLog("Link server: cannot listen on port " + std::to_string(port));
    }
    auto thread = std::make_unique<pf::Thread>(
        [state](const pf::StopToken& token) { RunWorker(state, token); }, "LocalLinkServer");
    thread->SetPriority(pf::ThreadPriority::Normal);
    state->running = true;
    if (!thread->Start()) {
        state->running = false;
        return false;
    }
    state_ = std::move(state);
    thread_ = std::move(thread);
    return true;
}

void CLocalLinkServer::Stop() {
    if (thread_) {
        thread_->RequestStop();
        thread_->Join(kJoinTimeoutMs);   // one left running writes its own line to the connection log
        thread_.reset();
    }
    if (state_) state_->running = false;
}

bool CLocalLinkServer::IsRunning() const { return state_ && state_->running; }

uint16_t CLocalLinkServer::Port() const { return state_ ? state_->port.load() : 0; }

bool CLocalLinkServer::IsClientConnected() const { return state_ && state_->connected; }

LinkServerCounts CLocalLinkServer::Counts() const {
    LinkServerCounts c;
    if (!state_) return c;
    c.framesHandled = state_->framesHandled;
    c.framesBroken = state_->framesBroken;
    c.clientsAccepted = state_->clientsAccepted;
    c.clientsFlooding = state_->clientsFlooding;
    c.clientsIdle = state_->clientsIdle;
    c.clientsBusy = state_->clientsBusy;
    c.clientsForeign = state_->clientsForeign;
    return c;
}

void SetLocalLinkPort(uint16_t port) { g_linkPort = port; }
uint16_t GetLocalLinkPort() { return g_linkPort; }

bool StartLocalLinkServer() { return g_LocalLinkServer.Start(GetLocalLinkPort()); }
void StopLocalLinkServer() { g_LocalLinkServer.Stop(); }
