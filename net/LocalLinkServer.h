#pragma once
// The local link server: lets one other program of this user on this machine put a symbol into
// the first open chart window or order window of a kind. It listens on loopback only, for the
// whole run, and serves a single client at a time: a client of another user, or one that comes
// while another is served, is accepted and closed at once. A client that sends nothing for the
// idle time-out is closed, so a forgotten one does not hold the server. It reads SOH..ETX command
// frames and sends nothing back.
//
// Frame: SOH, command 'C' (chart) or 'S' (order window), ",", kind 'S' stock / 'O' option /
// 'F' futures, ",", symbol, ETX. The window gets WM_LINK_SYMBOL (wParam the symbol text,
// lParam the instrument type 0/1/2); when none of the kind is open the main frame is asked to
// open one (WM_OPEN_CHART / _STOCKS / _OPTIONS / _FUTURES) and the server looks again for up to
// a second.
//
// Threading: Start/Stop from one thread (the main frame's). The worker touches the window
// registries only under their locks and reaches windows only by messages; it stops on Stop or
// g_StopEvent and is joined, never killed. It sleeps on its sockets until there is work.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

namespace pf {
class Thread;
}

// The main frame's commands that open a window of a kind (posted to it).
inline constexpr pf::UINT WM_OPEN_CHART = pf::WM_USER + 818;
inline constexpr pf::UINT WM_OPEN_STOCKS = pf::WM_USER + 819;
inline constexpr pf::UINT WM_OPEN_OPTIONS = pf::WM_USER + 820;
inline constexpr pf::UINT WM_OPEN_FUTURES = pf::WM_USER + 821;
// A symbol pushed to a window: wParam const char* symbol (valid while the message is handled),
// lParam the instrument type. Sent, not posted.
inline constexpr pf::UINT WM_LINK_SYMBOL = pf::WM_USER + 822;

struct LinkServerCounts {
    uint64_t framesHandled = 0;    // frames whose symbol reached a window
    uint64_t framesBroken = 0;     // frames too long or not readable
    uint64_t clientsAccepted = 0;
    uint64_t clientsFlooding = 0;  // clients dropped for filling the input buffer
    uint64_t clientsIdle = 0;      // clients closed after the idle time-out
    uint64_t clientsBusy = 0;      // clients closed because another one was being served
    uint64_t clientsForeign = 0;   // clients of another user (or of an unknown one), refused
};

class CLocalLinkServer {
public:
    static constexpr uint16_t kDefaultPort = 39896;
    static constexpr uint32_t kJoinTimeoutMs = 5000;
    // How long the server waits for a window it asked the main frame to open.
    static constexpr uint32_t kOpenWaitMs = 1000;
    // A client that sends nothing for this long is closed and its place freed.
    static constexpr uint32_t kDefaultIdleTimeoutMs = 30000;

    CLocalLinkServer();
    ~CLocalLinkServer();
    CLocalLinkServer(const CLocalLinkServer&) = delete;
    CLocalLinkServer& operator=(const CLocalLinkServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port, kept for the whole run) and starts the
    // worker. A listener that cannot be made now is retried by the worker every few seconds.
    // False only when the worker is running already or cannot start.
    bool Start(uint16_t port = kDefaultPort, uint32_t idleTimeoutMs = kDefaultIdleTimeoutMs);
    // Asks the worker to stop, joins it (kJoinTimeoutMs) and closes the sockets.
    void Stop();
    bool IsRunning() const;

    // The port listened on (the bound one when started with 0); 0 before a listener existed.
    uint16_t Port() const;
    bool IsClientConnected() const;
    LinkServerCounts Counts() const;

    // The worker's state (opaque; shared with the worker).
    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<pf::Thread> thread_;
};

extern CLocalLinkServer g_LocalLinkServer;

// The port setting (default 39896); read by StartLocalLinkServer.
void SetLocalLinkPort(uint16_t port);
uint16_t GetLocalLinkPort();

// g_LocalLinkServer.Start(GetLocalLinkPort()) / Stop(), for the main frame.
bool StartLocalLinkServer();
void StopLocalLinkServer();
