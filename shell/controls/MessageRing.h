#pragma once
// CMessageRing: a data window's bounded first-in-first-out store of whole messages.
//
// The dispatcher's pass (on the dispatcher thread, or on the socket reactor thread while the
// dispatcher sleeps) and the trade engine put into it from inside a window's OnServerMessage
// and never wait for the window to draw; the window takes the messages out later, on its
// worker (CRingWorker, a strand of the ring worker pool) or on the user-interface thread when
// WM_SERVER_DATA arrives (PutAndPost / DrainOnUiThread).
//
// At most N - 1 messages of up to 1,024 bytes wait in the ring. A put into a full ring makes
// room by dropping a quote (market data of a quote type byte, IsQuoteType: a later one of the
// symbol supersedes it), the oldest first, the one being put included; only a ring that holds
// no quote evicts its oldest unread message. Market data so evicted is dropped (quotes and the
// rest counted apart); session, order, execution, cancel, account, alert, basket and bullet
// messages and the trade engine's internal window messages are never dropped: they move, in
// order, to an overflow list that Take empties before the ring (a message moves there only
// when no quote waits, so everything in it is older than anything in the ring, and the order
// of all messages is kept). A message longer than a slot is refused and counted. An answer to
// a request (IsRequestAnswer) is protected whatever class its put names.
//
// The overflow list holds at most kOverflowLimit messages; its deepest is kept in the
// counters. A reader that lets it fill is behind for good: a protected message that finds it
// full is refused (RefusedBehind) and counted with the lost frames, and market data that can
// make no room is dropped.
//
// Quotes wait in a queue of their own, the rest in another, each message stamped with its
// place in the order of puts; Take hands out the older of the two heads. So dropping the
// oldest quote costs the same as dropping the oldest message, at any load.
//
// Memory: a ring holds nothing until its first put. Messages are stored back to back (their
// length, not a whole slot) in chunks of kChunkBytes that the ring takes as it fills; a ring
// that a reader keeps empty writes over the start of one chunk. When the ring drains, it keeps
// as many spare chunks as its last burst used (so a steady flow allocates nothing) and frees
// the rest; Trim() gives back everything a drained ring holds.
//
// Threading: every member may be called from any thread. The ring's lock is held only inside
// the members; no other lock is taken under it, and a message is never handled under it. A
// caller may hold a window-registry or subscription lock while it puts (the one nesting).
// One reader at a time, a thread in WaitForMessage or a CRingWorker: a put wakes a sleeping
// thread or queues an idle worker (once per sleep, never while it is awake). A thread that
// puts into many rings in a row (the dispatcher) may hold a CRingWakeBatch: the wake-ups its
// puts owe then go out when the batch ends, all the workers' under one hold of the pool's
// lock, so the putting thread pays almost no system call.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"
#include "platform/threads/Thread.h"
#include "platform/ui/Types.h"
#include "shell/controls/RingWorkerPool.h"

// How a full ring treats a message when it has to make room.
enum class MessageClass : uint8_t {
    MarketData,  // may be dropped, oldest first
    Protected,   // never dropped: moves to the overflow list
};

// Market data by its type byte (the byte after SOH): quotes, trades, books, prints, the option
// chain, futures depth and margins, Axe quotes and VWAP results. Everything else (session
// replies and flags, clocks, order-server, account, alert, basket and bullet messages, the
// internal window messages with an event byte below 0x20, and anything not framed by SOH) is
// protected.
MessageClass ClassifyMessage(const char* message, int length);

// The answers to a request the program made, which come once and are not sent again unasked:
// snapshot rows and their end markers ('G' ADAP, 'H' NYSE book or option Level II, 'J'
// Level II or futures depth, 'K' 'N' 'O' the ISLD, ARCA and INCA books, 'O' also the option
// chain's rows, '8' with sub-kind 6 the European books), the complete Level I record ('6'
// ending with 0x04) and a Level I refusal ('*' or '$' opening its second field), the end and
// refusal markers of a prints history ('I', 'W': '@', '*' or '$' opening the second field),
// and the Axe tables and VWAP results ('h'). A history's rows are not among them: they are the
// flood that a full ring drops, while the marker the window waits for is kept.
bool IsRequestAnswer(const char* message, int length);

// Of market data, the kinds a full ring drops first: bid and ask ('3'), Level I field updates
// ('4') and Level I records ('6'; a window files its requested complete record as protected).
// The frame tally's "quote" kind is the same set.
bool IsQuoteType(unsigned char type);

class CMessageRing {
public:
    static constexpr int kSlotBytes = 1024;
    // A take buffer of this size always holds a whole message and its terminating NUL.
    static constexpr int kTakeBufferSize = kSlotBytes + 1;
    static constexpr int kMinCapacity = 50;
    static constexpr int kMaxCapacity = 3000;
    static constexpr int kDefaultCapacity = 1000;

    // Capacities by window.
    static constexpr int kCapacityVWAP = 50;
    static constexpr int kCapacityOutsideAlert = 100;
    static constexpr int kCapacityAlertSetup = 100;
    static constexpr int kCapacityBullet = 100;
    static constexpr int kCapacityAxe = 100;
    static constexpr int kCapacityStandard = 1000;   // books, boxes, quote and account windows
    static constexpr int kCapacityISLD = 2000;
    static constexpr int kCapacityOptionOrderBox = 2000;
    static constexpr int kCapacityStockBox = 3000;   // each of the stock box's two rings

    // Protected messages waiting in the overflow list at most.
    static constexpr int kOverflowLimit = 10 * kMaxCapacity;

    // The unit in which a ring takes and gives back memory (header included).
    static constexpr int kChunkBytes = 8192;

    enum class PutResult {
        Stored,           // in a free slot
        StoredDropped,    // stored; an unread market-data message was dropped
        Dropped,          // a quote put into a full ring that holds no other quote: dropped
        StoredOverflowed, // stored; the oldest unread protected message moved to the overflow list
        Refused,          // longer than a slot (or a negative length): not stored, counted
        RefusedBehind,    // protected, with the ring full and the overflow list at its limit
    };

    struct Stats {
        uint64_t put = 0;              // messages put (not refused): taken, dropped or pending
        uint64_t taken = 0;
        uint64_t droppedMarketData = 0;  // all dropped market data: the two below
        uint64_t droppedQuotes = 0;
        uint64_t droppedOtherMarketData = 0;
        uint64_t refusedOversized = 0;
        uint64_t overflowed = 0;       // protected messages that went through the overflow list
        size_t overflowPeak = 0;       // the overflow list at its deepest
        uint64_t refusedBehind = 0;    // protected messages refused with the list at its limit
        uint64_t chunkAllocations = 0; // chunks taken from the heap (reuse is not counted)
        size_t bytesHeld = 0;          // chunks held now, spares included
        size_t bytesPeak = 0;
    };

    // `capacity` is bounded to kMinCapacity..kMaxCapacity. No message storage is allocated here
    // (only the small word the reader sleeps on).
    explicit CMessageRing(int capacity = kDefaultCapacity);
    ~CMessageRing();
    CMessageRing(const CMessageRing&) = delete;
    CMessageRing& operator=(const CMessageRing&) = delete;

    int Capacity() const { return capacity_; }

    // Classified by ClassifyMessage.
    PutResult Put(const char* message, int length);
    // An answer to a request is filed protected whatever `cls` says.
    PutResult Put(const char* message, int length, MessageClass cls);
    PutResult Put(std::string_view message) { return Put(message.data(), static_cast<int>(message.size())); }

    // Called with every message stored (not dropped or refused) and the class it was filed with, on the
    // putting thread and outside the ring's lock; for the checks over every window kind. Null:
    // none.
    using PutObserver = void (*)(const CMessageRing* ring, const char* message, int length, MessageClass filed);
    static void SetPutObserver(PutObserver observer);

    // Copies the oldest message into `buffer` and a NUL after it; returns its length, or -1
    // when nothing is pending. A buffer smaller than kTakeBufferSize gets the message cut to
    // fit (bufferSize - 1 bytes); the message is taken all the same.
    int Take(char* buffer, int bufferSize);
    // The oldest message; false when nothing is pending.
    bool Take(std::string& out);

    // Forgets every unread message, the overflow list included; the counters stay. Keeps one
    // chunk for what comes next.
    void Reset();
    // Frees every chunk that holds no unread message (all of them when the ring is empty).
    void Trim();
    // Bytes of chunks held, spares included.
    size_t MemoryBytes() const;

    // Unread messages (slots and overflow list), under the lock.
    int Pending() const;
    // The same without the lock: a worker's cheap first test; a stale value only delays.
    int PendingRelaxed() const { return pendingRelaxed_.load(std::memory_order_relaxed); }
    // Unread messages waiting in the overflow list.
    int OverflowCount() const;

    Stats GetStats() const;

    // The ring's own lock (put, take and reset hold it); exposed for a window that must make
    // a reset and a change of its own state one step.
    pf::CriticalSection& Lock() const { return lock_; }

    // ---- the worker form of waiting ----
    // The one reader sleeps until a message is pending or Interrupt() is called; it returns at
    // once when a message is pending or `stopped()` is true (looked at after the sleep is
    // announced, so a stop that sets its flag and then calls Interrupt() is never missed).
    // A put wakes a sleeping reader with one system call, and makes none while it is awake.
    void WaitForMessage(const std::function<bool()>& stopped);
    // Wakes the reader; safe from any thread and from an event observer (takes no lock).
    void Interrupt();
    // Whether the reader announced a sleep (or its strand went idle) that no put has claimed a
    // wake-up for yet.
    bool ReaderSleeps() const;
    // The reader's sleep and, for a CRingWorker, its strand.
    const std::shared_ptr<RingWakeWord>& WakeWord() const { return wake_; }

    // For the ring worker pool: takes the oldest message as Take does; with nothing pending,
    // marks the ring's strand idle under the ring's lock (kWentIdle), unless `stop` is set
    // (kStopAsked). A put after that finds the strand idle and queues it.
    static constexpr int kWentIdle = -1;
    static constexpr int kStopAsked = -2;
    int TakeOrIdle(char* buffer, int bufferSize, const std::atomic<bool>& stop);

    // ---- the user-interface form of draining ----
    // Puts, then posts WM_SERVER_DATA (0, 0) to `hwnd` unless a post is already on its way and
    // the window has not started draining since (one post per burst, not one per message).
    PutResult PutAndPost(pf::HWND hwnd, const char* message, int length);
    PutResult PutAndPost(pf::HWND hwnd, const char* message, int length, MessageClass cls);
    // The WM_SERVER_DATA handler's body: takes and handles messages until none is pending.
    // Returns how many it handled. The handler runs without the ring's lock.
    int DrainOnUiThread(const std::function<void(const char* message, int length)>& handler);

private:
    struct Chunk;
    // Messages as [16-bit length][class byte][pad][32-bit put number][bytes], back to back,
    // from head at readOff to tail at writeOff; a message never spans two chunks. Of the two
    // queues, an empty one may keep its last chunk (Trim frees it). Offsets and counts fit 16 bits (a chunk is
    // 8 KB, a ring holds at most 3,000), so both queues and the put and take counters share
    // one cache line.
    struct Queue {
        Chunk* head = nullptr;
        Chunk* tail = nullptr;
        int16_t readOff = 0;
        int16_t writeOff = 0;
        int16_t count = 0;
    };
    static_assert(kChunkBytes < 32768 && kMaxCapacity < 32768);
    Chunk* NewChunk();
    void ReleaseChunk(Chunk* chunk);
    void FreeChunk(Chunk* chunk);
    void Append(Queue& q, const char* message, int length, MessageClass cls);
    // The queue beside `q` (quotes and the rest share their last chunk between them).
    Queue& Other(const Queue& q) { return &q == &quotes_ ? rest_ : quotes_; }
    // The oldest message of `q` (q.count > 0): its bytes stay valid until the next put.
    const char* PopOldest(Queue& q, int& length, MessageClass& cls);
    // The queue whose head came first (count_ > 0).
    Queue& Older();
    // Under the lock, with something pending: as Take.
    int TakeLocked(char* buffer, int bufferSize);
    void CountDrop(const char* message, int length, bool quote);
    void OnDrained();
    void SyncRelaxed();
    void WakeReader();

    // What every put and take touches sits on two cache lines (the writer and the reader hand
    // them back and forth at each message): the lock and the counts; the two queues and the
    // put and take counters. The chunk bookkeeping is touched only when a queue needs another
    // chunk or lets one go.
    alignas(64) mutable pf::CriticalSection lock_;
    int count_ = 0;           // messages in both queues (the overflow list apart)
    int overflowCount_ = 0;   // overflow_.size()
    uint32_t nextSeq_ = 0;
    std::atomic<int> pendingRelaxed_{0};
    RingWakeWord* wakeWord_;   // wake_'s, for the put's look
    alignas(64) Queue quotes_;
    Queue rest_;
    uint64_t putCount_ = 0;    // stats_.put and .taken, kept here
    uint64_t takenCount_ = 0;
    alignas(64) const int capacity_;
    int spareCount_ = 0;
    int chunksInUse_ = 0;
    int burstPeak_ = 0;        // most chunks in use since the ring last drained
    // Where the last message was written, for the next put's prefetch before the lock (a
    // prefetch of memory since freed is harmless).
    std::atomic<const char*> writeHint_{nullptr};
    Chunk* spare_ = nullptr;   // chunks kept for reuse
    // Only when full or drained.
    alignas(64) std::deque<std::string> overflow_;
    Stats stats_;
    std::atomic<bool> postOutstanding_{false};
    // The reader's sleep: shared with wake-ups still queued for it, which therefore never
    // touch freed memory when the ring goes first.
    std::shared_ptr<RingWakeWord> wake_;
};

// Collects the wake-ups that the puts of this thread owe to sleeping ring readers while it
// lives, and sends them when it ends. Idle CRingWorkers are claimed by the put (one atomic
// step) and queued on the pool together, waking at most one pool thread, none when one is
// awake. Threads sleeping in WaitForMessage are woken: the first
// kWakeOnCaller from this thread (a sparse feed then wakes its window as soon as it would
// without the batch), the rest through the ring waker thread, which sleeps until it is handed
// some. A ring is owed at most once per sleep of its reader, so a reader that is slow to wake
// gathers every put made meanwhile behind one wake-up. Batches nest on a thread; the outermost
// sends. No allocation once the lists have grown to the largest batch seen.
class CRingWakeBatch {
public:
    static constexpr int kWakeOnCaller = 2;

    CRingWakeBatch();
    ~CRingWakeBatch();
    CRingWakeBatch(const CRingWakeBatch&) = delete;
    CRingWakeBatch& operator=(const CRingWakeBatch&) = delete;

    // Wake-ups sent by the ring waker thread since the program started (for benchmarks).
    static uint64_t WakesByWaker();
};

// The worker form of draining: the ring's one reader, a strand of the ring worker pool
// (RingWorkerPool.h): the handler takes the ring's messages in order, on one pool thread at a
// time, whenever a put finds it idle, and nothing wakes it on a clock. Created stopped;
// Start() makes it the reader. It ends when g_StopEvent or its own stop request is set.
//
// The strand co-owns the ring and the handler, so a handler that does not return within the
// stop's time-out keeps them alive until it does; the handler must capture only what it
// co-owns.
class CRingWorker {
public:
    using Handler = std::function<void(const char* message, int length)>;

    static constexpr uint32_t kStopTimeoutMs = 5000;

    // `name` names the worker in the line logged when it does not stop in time.
    CRingWorker(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name = {});
    // Stops as Stop() does.
    ~CRingWorker();
    CRingWorker(const CRingWorker&) = delete;
    CRingWorker& operator=(const CRingWorker&) = delete;

    bool Start();
    // Sets the stop flag and waits up to `timeoutMs` for a running handler to return (handling
    // the messages sent to a waiting user-interface thread); false when it did not return in
    // time (it is logged and left to end on its own). After true the handler never runs again.
    bool Stop(uint32_t timeoutMs = kStopTimeoutMs);

    bool HasEnded() const;
    // Set when the worker saw the stop (g_StopEvent or its own).
    bool IsStopped() const { return HasEnded(); }
    uint64_t Handled() const;
    const std::shared_ptr<CMessageRing>& Ring() const;

    // The pool's threads, strand turns and wake-ups so far (for benchmarks and load reports).
    static RingPoolStats PoolStats();

private:
    std::shared_ptr<RingStrand> state_;
    bool started_ = false;
    bool stopCalled_ = false;
};
