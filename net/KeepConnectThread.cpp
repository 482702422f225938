#include "net/KeepConnectThread.h"

#include <algorithm>
#include <cstring>

#include "net/ConnectionRegistry.h"
#include "net/InboundRing.h"
#include "net/ServiceHooks.h"
#include "platform/base/Clock.h"
#include "platform/net/SocketTypes.h"
#include "platform/threads/CriticalSection.h"
#include "platform/threads/Mutex.h"
#include "shell/controls/SessionState.h"

int CSocketSendChannel::Send(ServerConnection c, const char* data, int len, int* error) {
    return SocketSlotFor(c).Send(data, len, error);
}

CClientKeepConnectThread::CClientKeepConnectThread(const CWireScrambler& scrambler, std::shared_ptr<ISendChannel> channel)
    : channel_(channel ? std::move(channel) : std::make_shared<CSocketSendChannel>()) {
    struct Wiring {
        ServerConnection connection;
        int target;
        CSendQueue* queue;
        std::atomic<int>* connected;
    };
    const Wiring wiring[3] = {
        {ServerConnection::Main, kTargetMain, &g_MainSendQueue, &g_MainConnected},
        {ServerConnection::Option, kTargetOption, &g_OptionSendQueue, &g_OptionConnected},
        {ServerConnection::Chart, kTargetChart, &g_ChartSendQueue, &g_ChartConnected},
    };
    for (int i = 0; i < 3; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->connection = wiring[i].connection;
        lane->target = wiring[i].target;
        lane->queue = wiring[i].queue;
        lane->connected = wiring[i].connected;
        lane->sendTable = scrambler.ClientTable(wiring[i].connection, WireDirection::Send);
        // Connections made before the sender started are not new to it.
        lane->seenEpoch = ConnectEpoch(wiring[i].connection);
        lanes_[i] = std::move(lane);
    }
}

bool CClientKeepConnectThread::ShouldStop() const { return g_StopEvent.IsSet() || StopRequested(); }

void CClientKeepConnectThread::Run() {
    pf::Event stopAll = g_StopEvent;
    pf::Event stopMine = Token().StopEvent();
    pf::Event wake = SenderWakeEvent();
    // The user-interface thread holds it from the log-in to the main server's first connect;
    // a stop before that connect still ends the thread.
    if (g_SendMutex.WaitUnless({&stopAll, &stopMine}) != pf::WaitResult::Signalled) return;
    while (!ShouldStop()) {
        RunOnePass();
        const uint32_t wait = NextWaitMs(pf::GetTickCount());
        if (wait == 0) continue;
        const int hit = pf::Event::WaitAny({&stopAll, &stopMine, &wake}, wait);
        if (hit == 0 || hit == 1) break;
    }
    g_SendMutex.Release();
}

uint32_t CClientKeepConnectThread::NextWaitMs(uint32_t now) {
    uint32_t wait = pf::kInfinite;
    auto atMost = [&wait](uint32_t ms) { wait = std::min(wait, ms); };
    for (auto& lanePtr : lanes_) {
        Lane& lane = *lanePtr;
        const uint64_t epoch = ConnectEpoch(lane.connection);
        if (lane.connected->load(std::memory_order_acquire) == 0) {
            if (epoch == lane.seenEpoch) continue;  // waits for a connect, which wakes it
            if (lane.settlingEpoch != epoch) {
                lane.settlingEpoch = epoch;
                lane.settlingSince = now;
            }
            if (static_cast<uint32_t>(now - lane.settlingSince) < kSettleLimitMs) atMost(kSettleRetryMs);
            continue;
        }
        if (!MaySend(lane)) continue;
        // The next pass puts the session record in front of the new connection.
        if (epoch != lane.seenEpoch) return 0;
        const bool work = !lane.rest.empty() || lane.queue->Count() > 0;
        if (work && lane.retryMs != 0) atMost(lane.retryMs);
        else if (work) return 0;
        const uint32_t quiet = static_cast<uint32_t>(now - lane.lastHeartbeat);
        if (quiet > kHeartbeatQuietMs) {
            // Held back only by a send that did not go (the retry above covers it).
            if (lane.retryMs == 0) return 0;
            atMost(lane.retryMs);
        } else {
            atMost(kHeartbeatQuietMs + 1 - quiet);
        }
    }
    return wait;
}

void CClientKeepConnectThread::TakeRingOverflowFaults() {
    static const char* const kNames[] = {"Server", "Option Server", "Chart1 Server"};
    for (int server = kMain; server <= kChart; ++server) {
        if (!g_InboundRing.TakeOverflowFault(static_cast<char>('1' + server))) continue;
        ringFaults_.fetch_add(1, std::memory_order_relaxed);
        WriteConnectionLog(std::string(kNames[server]) + ": the receive ring's overflow list is full (" +
                           std::to_string(g_InboundRing.OverflowLimit()) +
                           " frames): its reader is behind; the connection is made again");
        if (!MaySend(*lanes_[server])) continue;
        // The connection has delivered: it counts as proven, so the loss is acted on.
        if (server != kMain) heartbeatOk_[server].store(1);
        OnConnectionError(server, pf::WSAECONNRESET);
    }
}

void CClientKeepConnectThread::TakeServerCloses() {
    for (int server = kMain; server <= kChart; ++server) {
        Lane& lane = *lanes_[server];
        const uint64_t closed = TakeServerClosed(lane.connection);
        // A close of an earlier connection, or one whose loss a failed send already told.
        if (closed == 0 || closed != ConnectEpoch(lane.connection) || !MaySend(lane)) continue;
        OnConnectionError(server, pf::WSAECONNRESET);
    }
}

void CClientKeepConnectThread::RunOnePass() {
    TakeServerCloses();
    TakeRingOverflowFaults();
    const uint32_t now = pf::GetTickCount();
    for (auto& lane : lanes_) CheckNewConnection(*lane);
    for (int server = kMain; server <= kChart; ++server) Heartbeat(server, now);
    for (int server = kMain; server <= kChart; ++server) DrainOne(server);
}

bool CClientKeepConnectThread::MaySend(const Lane& lane) const {
    return lane.connected->load(std::memory_order_acquire) != 0 && g_Stopping.load() == 0;
}

int CClientKeepConnectThread::SendLocked(Lane& lane, const char* data, int len, int* error) {
    pf::MutexGuard hold(g_SendMutex);
    if (!MaySend(lane)) {
        *error = pf::WSAENOTCONN;
        return pf::SOCKET_ERROR;
    }
    // Connected anew since the start of this pass: nothing goes out before the next pass has
    // put the session record in front. Counted before the flag is set, so a set flag shows it.
    if (ConnectEpoch(lane.connection) != lane.seenEpoch) {
        *error = pf::WSAEWOULDBLOCK;
        return pf::SOCKET_ERROR;
    }
    const int n = channel_->Send(lane.connection, data, len, error);
    if (n > 0) lane.retryMs = 0;
    else if (n == 0 || *error == pf::WSAEWOULDBLOCK) lane.retryMs = kBlockedRetryMs;
    else lane.retryMs = kFailedRetryMs;
    return n;
}

void CClientKeepConnectThread::CheckNewConnection(Lane& lane) {
    // The socket counts the connect before it marks the connection usable, so a set flag
    // always comes with the new count.
    if (lane.connected->load(std::memory_order_acquire) == 0) return;
    const uint64_t epoch = ConnectEpoch(lane.connection);
    if (epoch == lane.seenEpoch) return;
    lane.seenEpoch = epoch;
    // A half-sent request belonged to the old connection; it goes whole on the new one.
    lane.rest.clear();
    // Orders let out on an earlier connection are not sent on this one (they would go after a
    // new log-in, at a stale price).
    if (lane.connection == ServerConnection::Main) DiscardStaleOrders(lane, epoch);
    if (!g_LoggedIn.load()) return;
    // Once per connect the session record (option and chart servers) or the log-in (main
    // server) goes first, ahead of everything that waited. Only this thread changes the front
    // of a queue, so nothing can slip between its peek and its pop.
    std::string first;
    if (lane.connection != ServerConnection::Main) {
        first = g_SessionTicket.Get();
    } else if (const auto& login = ConnectionHooks().mainReconnectRequest) {
        first = login();
    }
    if (first.empty()) return;
    if (auto request = CServerRequest::Make(first, lane.target)) {
        pf::CsGuard guard(lane.queue->Lock());
        lane.queue->MoveToFront(*request);
    }
}

void CClientKeepConnectThread::Heartbeat(int server, uint32_t now) {
    Lane& lane = *lanes_[server];
    if (static_cast<uint32_t>(now - lane.lastHeartbeat) <= kHeartbeatQuietMs) return;
    // While not connected the time stays, so the heartbeat goes out right after the connect.
    if (!MaySend(lane)) return;
    // A heartbeat never cuts into the rest of a half-sent request, nor goes ahead of the session
    // record on a new connection; it waits for the next pass.
    if (!lane.rest.empty() || ConnectEpoch(lane.connection) != lane.seenEpoch) return;
    char beat[sizeof REQ_HEARTBEAT];
    std::memcpy(beat, REQ_HEARTBEAT, sizeof beat);
    CWireScrambler::Apply(lane.sendTable, beat, sizeof beat);
    int error = 0;
    const int n = SendLocked(lane, beat, static_cast<int>(sizeof beat), &error);
    lane.lastHeartbeat = now;
    if (n == pf::SOCKET_ERROR || n == 0) {
        SendFailed(server, n == 0 ? pf::WSAEWOULDBLOCK : error, true);
        return;
    }
    if (n < static_cast<int>(sizeof beat)) {
        lane.rest.assign(beat + n, sizeof beat - static_cast<size_t>(n));
        lane.restIsRequest = false;
        partialSends_.fetch_add(1, std::memory_order_relaxed);
    }
    heartbeatsSent_.fetch_add(1, std::memory_order_relaxed);
    if (server != kMain) heartbeatOk_[server].store(1);
}

void CClientKeepConnectThread::DrainOne(int server) {
    Lane& lane = *lanes_[server];
    if (!lane.rest.empty()) {
        ContinueRest(server);
        return;
    }
    if (lane.queue->Count() <= 0) return;
    {
        pf::CsGuard guard(lane.queue->Lock());
        if (!lane.queue->Peek(lane.slot)) return;
    }
    if (lane.slot.target != lane.target) {
        // It could never be sent and would hold up the queue for ever.
        RemoveSent(lane);
        misdirected_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!MaySend(lane)) return;  // waits in its queue for the connection
    if (lane.slot.order.kind != 0 && lane.slot.order.epoch < lane.seenEpoch) {
        DiscardStaleOrders(lane, lane.seenEpoch);
        return;
    }
    const int len = lane.slot.length;
    std::memcpy(lane.work, lane.slot.text, static_cast<size_t>(len));
    lane.work[len] = 0;
    CWireScrambler::Apply(lane.sendTable, lane.work, static_cast<size_t>(len));
    int error = 0;
    const int n = SendLocked(lane, lane.work, len, &error);
    if (n == pf::SOCKET_ERROR || n == 0) {
        SendFailed(server, n == 0 ? pf::WSAEWOULDBLOCK : error, false);
        return;
    }
    if (n < len) {
        // The rest goes before the request leaves the queue (and before anything else).
        lane.rest.assign(lane.work + n, static_cast<size_t>(len - n));
        lane.restIsRequest = true;
        partialSends_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    RemoveSent(lane);
}

void CClientKeepConnectThread::ContinueRest(int server) {
    Lane& lane = *lanes_[server];
    if (!MaySend(lane)) return;
    int error = 0;
    const int n = SendLocked(lane, lane.rest.data(), static_cast<int>(lane.rest.size()), &error);
    if (n == pf::SOCKET_ERROR || n == 0) {
        SendFailed(server, n == 0 ? pf::WSAEWOULDBLOCK : error, !lane.restIsRequest);
        return;
    }
    lane.rest.erase(0, static_cast<size_t>(n));
    if (lane.rest.empty() && lane.restIsRequest) RemoveSent(lane);
}

void CClientKeepConnectThread::RemoveSent(Lane& lane) {
    {
        pf::CsGuard guard(lane.queue->Lock());
        // Pops only the request that was sent: should anything have been put in front of it
        // meanwhile, that one stays.
        if (!lane.queue->Peek(lane.check)) return;
        if (lane.check.length != lane.slot.length || lane.check.target != lane.slot.target ||
            std::memcmp(lane.check.text, lane.slot.text, static_cast<size_t>(lane.slot.length)) != 0)
            return;
        lane.queue->Pop();
    }
    // What the engine kept to undo the request, should it not have left, is no longer needed.
    if (lane.slot.order.kind != 0 && lane.slot.target == lane.target) TradeEngineService().OnOrderSent(lane.slot.order);
}

void CClientKeepConnectThread::DiscardStaleOrders(Lane& lane, uint64_t epoch) {
    std::vector<COrderTag> stale;
    {
        pf::CsGuard guard(lane.queue->Lock());
        stale = lane.queue->TakeOrdersBefore(epoch);
    }
    if (stale.empty()) return;
    ordersNotSent_.fetch_add(stale.size(), std::memory_order_relaxed);
    WriteConnectionLog(std::to_string(stale.size()) + " order request(s) not sent: the main server connection was lost.");
    TradeEngineService().OnOrdersNotSent(stale);
}

void CClientKeepConnectThread::SendFailed(int server, int error, bool heartbeat) {
    if (error == pf::WSAEWOULDBLOCK) return;  // the buffer is full: kept, tried again next pass
    Lane& lane = *lanes_[server];
    // What went out in part died with the connection; the request stays for the next one.
    lane.rest.clear();
    // A failed request to the option or chart server is noticed by its next heartbeat.
    if (server != kMain && !heartbeat) return;
    if (MaySend(lane)) OnConnectionError(server, error);
}

void CClientKeepConnectThread::OnConnectionError(int server, int error) {
    if (g_Stopping.load() || error == pf::WSAEWOULDBLOCK) return;
    switch (server) {
    case kMain:
        g_MainConnected.store(0);
        // The lost session's log-in data no longer counts: the order gate holds every order
        // until the new log-in's data is in, not just until the connection is made again.
        g_LoginDataDone.store(0);
        g_OptionConnected.store(0);
        g_ChartConnected.store(0);
        g_DisconnectedEvent.Set();
        // Orders still queued died with the connection: the trader is told now, not after the
        // reconnect.
        DiscardStaleOrders(*lanes_[kMain], UINT64_MAX);
        // All three connections are made again, so each must prove itself again.
        heartbeatOk_[kOption].store(0);
        heartbeatOk_[kChart].store(0);
        // A gateway retry under way connects the servers again; once it has (its timer stopped,
        // its count standing until the log-in is accepted), a loss is a new one.
        if (g_ReconnectTries.load() != 0 && g_GatewayRetryArmed.load() != 0) return;
        WriteConnectionLog("Server Connection Error ...");
        // The notice goes ahead of the reconnect code: the connect that follows (and its notice)
        // can only come after the frame took the code, so the loss is told first. Posted the
        // other way round, a sender held up between the two posts let the "OK" get in front.
        if (!g_Stopping.load()) PostToMainFrame(WM_CONNECTION_NOTICE, kNoticeMainLost, 0);
        PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateReconnect);
        return;
    case kOption:
        if (!heartbeatOk_[kOption].load()) return;
        g_OptionConnected.store(0);
        WriteConnectionLog("Option Server Connection Error ...");
        heartbeatOk_[kOption].store(0);
        PostToMainFrame(WM_CONNECTION_NOTICE, kNoticeOptionLost, 0);  // ahead of the code, as above
        PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateReconnect);
        return;
    case kChart:
        if (!heartbeatOk_[kChart].load()) return;
        g_ChartConnected.store(0);
        WriteConnectionLog("Chart1 Server Connection Error ...");
        heartbeatOk_[kChart].store(0);
        PostToMainFrame(WM_CONNECTION_NOTICE, kNoticeChartLost, 0);  // ahead of the code, as above
        PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateReconnect);
        return;
    default:
        return;
    }
}

std::unique_ptr<pf::Thread> StartKeepConnectThread(std::shared_ptr<CClientKeepConnectThread> worker) {
    auto thread = std::make_unique<pf::Thread>(std::static_pointer_cast<pf::Worker>(std::move(worker)), "keep-connect");
    thread->SetPriority(pf::ThreadPriority::Normal);
    thread->SetJoinTimeoutOnDestroy(CClientKeepConnectThread::kJoinTimeoutMs);
    if (!thread->Start()) return nullptr;
    return thread;
}

bool StopKeepConnectThread(pf::Thread& thread, uint32_t timeoutMs) {
    if (!thread.IsStarted()) return true;
    thread.RequestStop();
    // A thread left running writes its own line to the connection log.
    return thread.Join(timeoutMs);
}
