#pragma once
// CPutDataToWindowThread: the dispatcher, the only reader of g_InboundRing. It takes up to a
// batch of frames per hold of the ring's lock and hands each, by connection tag and type byte, to whoever takes it: the gateway's
// server addresses are stored and the connection state machine is told; session replies go to
// the session handler; order, execution, account, alert, basket and bullet messages to the
// trade engine; quotes also to the chart data service, the DDE server and the price alerts;
// market data to the windows that subscribed the symbol (RouteToSubscribers); some messages to
// every window of one or more kinds (their registries). Every consumer gets a pointer to the
// dispatcher's NUL-terminated copy of the frame and copies what it keeps.
//
// A frame the dispatcher cannot read (not SOH..ETX, no symbol where one is routed on, too few
// fields, a non-number where a number is read) is dropped before anybody sees it, and counted.
//
// Threading: Run on its own thread. While it sleeps, the socket reactor thread that just read
// a frame runs the pass in its place (one pass at a time, in the ring's order, under the role
// lock), which spares a quiet feed the wake of a sleeping core; but the reactor reads every
// connection and never waits (DECISIONS.md 27), so it dispatches only frames whose consumers
// never wait (ConsumersOf, ServiceHooks.h). At the first frame that may wait (a session reply,
// an order or account message for the trade engine, a quote an alert watches, a chart reply)
// the reactor stops, keeps that frame and the rest of its batch for this thread and wakes it;
// this thread dispatches them before it takes anything more. A window is reached only through
// OnServerMessage, called with one registry or subscription lock held; the window only copies
// into its ring. The wake-ups a batch pass owes go out when the pass ends (a CRingWakeBatch):
// the windows' workers, strands of the ring worker pool, are queued on the pool all at once;
// of the threads that sleep in WaitForMessage, the first few are woken by the passing thread
// and the rest by the ring waker. Nothing here waits for the user-interface thread: the main
// frame is told by posted messages; only the trade engine, on this thread, may, and the session
// replies that may wait for the trader run on a thread of their own (CSessionReplies). With nothing
// pending it sleeps until a put wakes it (the ring's wake descriptor) or a stop does; it never
// looks on a clock. The thread asks for short turns, as the reactor does (ShortTurns.h). The
// loop ends when g_StopEvent is set (or the thread is asked to stop); StopPutDataThread joins it
// for up to 10 s and never kills it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "net/InboundRing.h"
#include "net/ServiceHooks.h"
#include "platform/threads/Event.h"
#include "platform/threads/Thread.h"

class CSymbolSubscriptions;

// Passes the socket reactor ran in the sleeping dispatcher's place since the program started
// (for benchmarks), and the frames it left to the dispatcher thread as they may wait.
uint64_t DispatchPassesOnReactor();
uint64_t FramesLeftByReactor();

// Manual reset; set when the dispatcher's loop has ended (created unset by InitInstance).
extern pf::Event g_PutDataEndedEvent;

class CPutDataToWindowThread : public pf::Worker {
public:
    static constexpr uint32_t kJoinTimeoutMs = 10000;
    // Frames taken per hold of the ring's lock.
    static constexpr int kTakeBatch = 64;

    CPutDataToWindowThread();
    ~CPutDataToWindowThread() override;

    // Resets g_PutDataEndedEvent; true.
    bool InitInstance();
    // Passes until g_StopEvent is set or a stop is requested; sleeps while nothing is pending
    // (after a short spin when frames were just coming) until a frame or a stop wakes it.
    void Run() override;
    // Takes one frame from g_InboundRing and dispatches it; false when nothing was pending.
    bool RunOnePass();
    // Dispatches the frames the reactor left to this thread, if any; otherwise takes up to
    // kTakeBatch frames from g_InboundRing under one hold of its lock and dispatches them
    // (DispatchTaken). Returns how many. The caller holds the pass role (Run does).
    int RunBatchPass();
    // The pass the socket reactor runs while this thread sleeps (the caller holds the pass role):
    // takes a batch and dispatches the frames up to the first that may wait; that one and the
    // rest wait for this thread (FramesLeftToThread). Returns how many it dispatched; -1 when
    // frames left earlier still wait, so it took nothing.
    int RunReactorPass();
    // Frames the reactor's pass left for this thread, not yet dispatched.
    bool FramesLeftToThread() const { return leftCount_.load(std::memory_order_acquire) > 0; }

    // The consumers dispatching `m` reaches on the reactor (on this thread the same, and the
    // price alert check on every trade and quote). A quote reaches the price alert check only
    // when an alert watches its symbol (asked of PriceAlertService).
    static CConsumerSet ConsumersOf(const CInboundMessage& m);
    // Whether the reactor may dispatch `m`: none of its consumers may wait.
    static bool MayRunOnReactor(const CInboundMessage& m) { return !ConsumersOf(m).AnyMayWait(); }

    // Dispatches the frame in `message` (the buffer is this object's to overwrite; tests and
    // benchmarks fill it themselves). The text must be NUL-terminated after `length` bytes.
    void Dispatch(CInboundMessage& message);
    // Copies `frame` into the buffer and dispatches it; false (counted as malformed) when it is
    // longer than a ring slot.
    bool DispatchFrame(char tag, std::string_view frame);

    // Market data to the windows holding the symbol that starts at byte offset + 1 and runs to
    // the next ',' (or the ETX): each subscriber's OnServerMessage (message, pointer to a copy
    // of the length, source), in subscription order, under the table's lock. Returns the number
    // of windows reached; -1 when there is no symbol (offset not above 0, empty, over-long).
    static int RouteToSubscribers(const char* message, short length, int offset, CSymbolSubscriptions& registry,
                                  int source);
    // A top-list row into g_TopLists; false when it names no known list, market or row.
    static bool StoreTopListRow(const char* message, int length);

    // Frames taken and dispatched; frames dropped as malformed; frames of unknown tag or type.
    uint64_t Dispatched() const { return dispatched_.load(std::memory_order_relaxed); }
    // Framed frames dispatched, by connection tag ('0' to '3') and type byte (the byte after
    // SOH), for load reports; 0 for any other tag.
    uint64_t DispatchedOfType(char tag, unsigned char type) const;
    uint64_t Malformed() const { return malformed_.load(std::memory_order_relaxed); }
    uint64_t Ignored() const { return ignored_.load(std::memory_order_relaxed); }
    // Whether a malformed frame calls NoteFrameLoss (the dispatcher of the running program does).
    void ReportLosses(bool on) { reportLosses_.store(on, std::memory_order_relaxed); }

protected:
    // Hands on the frames one batch pass took, in order (each to Dispatch); a benchmark that
    // measures the take alone puts a counter here.
    virtual void DispatchTaken(CInboundMessage* frames, int count);

private:
    // True when a frame arrived during a short spin (only after work: a burst often goes on).
    static bool SpinForFrames();
    void DispatchGateway(CInboundMessage& m);
    void DispatchMain(CInboundMessage& m);
    void DispatchOption(CInboundMessage& m);
    void DispatchChart(CInboundMessage& m);
    void Bad() {
        malformed_.fetch_add(1, std::memory_order_relaxed);
        if (reportLosses_.load(std::memory_order_relaxed)) NoteFrameLoss();
    }
    void Ignore() { ignored_.fetch_add(1, std::memory_order_relaxed); }

    CInboundMessage buffer_;
    std::unique_ptr<CInboundMessage[]> batch_;
    // batch_[leftFrom_, leftFrom_ + leftCount_): taken by the reactor, left to this thread
    // (written under the pass role; the count is read without it to decide whether to sleep).
    int leftFrom_ = 0;
    std::atomic<int> leftCount_{0};
    bool onReactor_ = false;   // the pass running is the reactor's (under the pass role)
    std::atomic<uint64_t> dispatched_{0};
    std::unique_ptr<std::atomic<uint64_t>[]> byType_;   // 4 tags x 256 types; this thread writes
    std::atomic<uint64_t> malformed_{0};
    std::atomic<uint64_t> ignored_{0};
    std::atomic<bool> reportLosses_{false};
};

// Starts the dispatcher on a thread of its own (InitInstance first); the thread co-owns it. It
// becomes the dispatcher whose counts the connection log shows, and the frame-loss log starts.
std::unique_ptr<pf::Thread> StartPutDataThread(std::shared_ptr<CPutDataToWindowThread> worker);
// Asks it to stop and joins it for up to 10 s. One that has not ended is left running on what it
// co-owns (never killed) and one line says so in "ConnectionStatus.txt". True when it ended.
// The frame-loss log stops too.
bool StopPutDataThread(pf::Thread& thread, uint32_t timeoutMs = CPutDataToWindowThread::kJoinTimeoutMs);

// ---- frame accounting in "ConnectionStatus.txt" ----------------------------------------------
// Counts of g_InboundRing and of the dispatcher that StartPutDataThread started:
//   received = dispatched + dropped (ring full, too long) + waiting
// and, of the dispatched, the malformed ones reached nobody.

// Dispatcher whose counts are shown (StartPutDataThread sets it; null forgets it).
void SetCountedDispatcher(const std::shared_ptr<CPutDataToWindowThread>& dispatcher);
// One line: "Frames at <when>: received R, dispatched D, dropped X (ring full F, too long T),
// waiting W; malformed M, ignored I". Not for the receive path (it takes the ring's lock).
void LogFrameCounts(const char* when);

// A loss is quiet again once no frame was lost for this long.
inline constexpr uint32_t kFrameLossQuietMs = 2000;
// The frame-loss log: a thread that sleeps until a frame is lost, then writes one line, waits
// for a quiet spell and writes one summary of that loss event. The ring and the counted
// dispatcher report their losses while it runs. False when it cannot start.
bool StartFrameLossLog(uint32_t quietMs = kFrameLossQuietMs);
void StopFrameLossLog();
