#pragma once
// The sender thread: the one writer to the main, option and chart server connections. Each
// pass sends a heartbeat to every connected server that has had none for 20 seconds, then one
// request from each send queue; a request leaves its queue only once all of its bytes went out.
// A failed send or heartbeat, or a close by the server (its socket's notice, handed over by
// NoteServerClosed), is where a lost connection is noticed (OnConnectionError): the main frame is
// told to reconnect through the gateway.
//
// Between passes the thread sleeps until there is work: a request queued (SenderWakeEvent), a
// connection made (WakeSender), the next heartbeat due, or a stop. It only looks again on a
// short clock while a socket's buffer is full or a new connection is not yet usable.
//
// Threading: Run on its own pf::Thread; RunOnePass may be driven directly by a test instead.
// Producers push on any thread under each queue's lock; the sender peeks and pops under it and
// sends outside it. It posts to the main frame and never touches a window.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/WireScrambler.h"
#include "platform/threads/Thread.h"

// How the sender reaches a connection: the socket slots by default, a fake in tests.
class ISendChannel {
public:
    virtual ~ISendChannel() = default;
    // Bytes sent (possibly fewer than len) or SOCKET_ERROR with *error set.
    virtual int Send(ServerConnection c, const char* data, int len, int* error) = 0;
};

// The socket slots of ConnectionRegistry.h.
class CSocketSendChannel : public ISendChannel {
public:
    int Send(ServerConnection c, const char* data, int len, int* error) override;
};

// The heartbeat: SOH, '@', ETX and a NUL, all four bytes sent.
inline constexpr char REQ_HEARTBEAT[4] = {kFrameSoh, '@', kFrameEtx, '\0'};

class CClientKeepConnectThread : public pf::Worker {
public:
    // A heartbeat goes out when more than this many ms have passed since the last one.
    static constexpr uint32_t kHeartbeatQuietMs = 19999;
    static constexpr uint32_t kJoinTimeoutMs = 10000;
    enum Server : int { kMain = 0, kOption = 1, kChart = 2 };

    explicit CClientKeepConnectThread(const CWireScrambler& scrambler = CWireScrambler(),
                                      std::shared_ptr<ISendChannel> channel = nullptr);

    // A full socket buffer is tried again after this long (nothing tells when it drains).
    static constexpr uint32_t kBlockedRetryMs = 2;
    // A send that failed outright (an option or chart server whose loss its next heartbeat
    // will tell) is tried again after this long.
    static constexpr uint32_t kFailedRetryMs = 100;
    // A connection counted but not yet marked usable is looked at this often, for at most
    // kSettleLimitMs (its socket marks it at its first ready-to-send, right after the connect).
    static constexpr uint32_t kSettleRetryMs = 5;
    static constexpr uint32_t kSettleLimitMs = 2000;

    // Waits for g_SendMutex (nothing is sent before the main server's first connect), then
    // passes until g_StopEvent is set or the thread is asked to stop, sleeping between passes
    // for as long as NextWaitMs says.
    void Run() override;
    // One pass: heartbeats (main, option, chart), then one request of each queue.
    void RunOnePass();
    // After a pass: 0 when there is more to do now, else how long nothing needs doing unless
    // something wakes the sender (pf::kInfinite: until then). `now` as pf::GetTickCount.
    uint32_t NextWaitMs(uint32_t now);

    // A send or heartbeat to `server` failed with `error` (a socket error number).
    void OnConnectionError(int server, int error);
    // Connections whose frames the receive ring refused because its reader fell behind
    // (CInboundRing::TakeOverflowFault) are lost connections: logged, counted and connected
    // again, so the server sends their state anew. Part of each pass.
    void TakeRingOverflowFaults();
    uint64_t RingOverflowFaults() const { return ringFaults_.load(std::memory_order_relaxed); }
    // Connections their servers closed (NoteServerClosed) are lost connections, handled as a
    // failed send of each: only when the connection closed is the one still marked connected.
    // Part of each pass.
    void TakeServerCloses();

    bool OptionHeartbeatOk() const { return heartbeatOk_[kOption].load(); }
    bool ChartHeartbeatOk() const { return heartbeatOk_[kChart].load(); }
    // Sends that wrote fewer bytes than asked (the rest followed before the request left).
    uint64_t PartialSends() const { return partialSends_.load(std::memory_order_relaxed); }
    uint64_t HeartbeatsSent() const { return heartbeatsSent_.load(std::memory_order_relaxed); }
    // Requests found in a queue other than their target's; dropped, since they could never go.
    uint64_t MisdirectedDropped() const { return misdirected_.load(std::memory_order_relaxed); }
    // Orders, cancels and changes taken out unsent because their connection was lost.
    uint64_t OrdersNotSent() const { return ordersNotSent_.load(std::memory_order_relaxed); }

private:
    struct Lane {
        ServerConnection connection;
        int target;
        CSendQueue* queue;
        std::atomic<int>* connected;
        CWireScrambler::Table sendTable;
        uint32_t lastHeartbeat = 0;
        uint64_t seenEpoch = 0;
        // The unsent rest of a request or heartbeat that went out in part.
        std::string rest;
        bool restIsRequest = false;
        // 0 when the last send went out, else how long to wait before trying again (its
        // buffer was full, or it failed).
        uint32_t retryMs = 0;
        // A connect counted but not yet usable: which one, and since when it is looked at.
        uint64_t settlingEpoch = 0;
        uint32_t settlingSince = 0;
        CSendSlot slot;   // the front request being sent
        CSendSlot check;  // the front again, looked at before it is removed
        char work[kMaxRequestLength + 1] = {};
    };

    bool ShouldStop() const;
    bool MaySend(const Lane& lane) const;
    int SendLocked(Lane& lane, const char* data, int len, int* error);
    void CheckNewConnection(Lane& lane);
    void Heartbeat(int server, uint32_t now);
    void DrainOne(int server);
    void ContinueRest(int server);
    void RemoveSent(Lane& lane);
    void SendFailed(int server, int error, bool heartbeat);
    // Takes the order requests let out before `epoch` out of the lane's queue, logs them and
    // tells the trade engine.
    void DiscardStaleOrders(Lane& lane, uint64_t epoch);

    std::shared_ptr<ISendChannel> channel_;
    std::array<std::unique_ptr<Lane>, 3> lanes_;
    std::array<std::atomic<int>, 3> heartbeatOk_{};
    std::atomic<uint64_t> partialSends_{0};
    std::atomic<uint64_t> heartbeatsSent_{0};
    std::atomic<uint64_t> misdirected_{0};
    std::atomic<uint64_t> ordersNotSent_{0};
    std::atomic<uint64_t> ringFaults_{0};
};

// Starts the sender on a thread of its own (normal priority). The thread co-owns the worker.
std::unique_ptr<pf::Thread> StartKeepConnectThread(std::shared_ptr<CClientKeepConnectThread> worker);
// Asks it to stop and joins it for up to 10 s. A thread that has not ended is never killed: it
// is left running on what it co-owns, and one line says so in "ConnectionStatus.txt".
// True when it ended.
bool StopKeepConnectThread(pf::Thread& thread, uint32_t timeoutMs = CClientKeepConnectThread::kJoinTimeoutMs);
