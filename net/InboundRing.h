#pragma once
// The one queue of received frames: the sockets put (on the socket reactor thread, as they
// read), the dispatcher takes (its own thread, or the reactor in its place while it sleeps).
//
// When the ring is full only market data is lost: an arriving market-data frame pushes out the
// oldest unread frame if that one is market data, otherwise it is itself dropped. Protected
// frames (IsProtectedInboundFrame: session, order, execution, cancel, account, alert, basket,
// bullet, and every answer to a request the program made) are never dropped: they wait in an
// overflow list. Once that list is non-empty every later protected frame joins it too, and
// Take serves the list as soon as no protected frame is left in the ring, so protected frames
// always come out in the order they arrived.
//
// The overflow list holds at most its limit; its deepest is kept in the counters. A reader that
// lets it fill cannot keep up with the connection: a protected frame past the limit is refused
// (counted), and its connection is marked faulted (TakeOverflowFault), which the sender thread
// treats as a lost connection, so the server sends the session's state again after the
// reconnect instead of the ring growing for ever.
//
// Every frame put is counted, and so is every frame taken, dropped or rejected: under the lock,
// received = taken + dropped + rejected + refused behind + pending. A ring that reports its losses tells the
// frame-loss log (NoteFrameLoss) without a lock or an allocation.
//
// The lock is held for copies only: the socket cuts a whole read into a CFrameBatch first and
// puts it with one PutBatch, the dispatcher takes up to a batch with one TakeBatch. The one
// reader sleeps on the ring's wake descriptor (PrepareToSleep, WakeHandle, EndSleep); a put
// writes to it only when the reader said it sleeps, so a busy feed costs no system call. A
// ring that empties starts again at its first slot, so a reader that keeps up works in the
// same few cache-hot slots.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "net/ZeroedSlots.h"
#include "platform/threads/CriticalSection.h"

namespace pf {
class WakeSignal;
}

inline constexpr int kInboundSlotBytes = 509;  // longest frame the ring stores

// Copies `length` bytes in 16-byte blocks, which the compiler keeps as a few vector moves where
// a copy of variable length becomes a slow string instruction. Both buffers must have room up
// to the next multiple of 16 (kInboundBlockBytes for a whole slot).
inline constexpr int kInboundBlockBytes = (kInboundSlotBytes + 15) / 16 * 16;
inline void CopyFrameBlocks(char* dst, const char* src, int length) {
    for (int i = 0; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
}

// The dispatcher's copy of one frame, NUL-terminated after its last byte.
struct CInboundMessage {
    int16_t length = 0;
    char tag = 0;
    char text[kInboundSlotBytes + 1] = {};
};

// A snapshot of a ring's counters; consistent when taken under the ring's lock.
struct CInboundRingCounts {
    uint64_t received = 0;           // every Put
    uint64_t taken = 0;              // handed to the dispatcher
    uint64_t droppedMarketData = 0;  // lost to a full ring
    uint64_t rejected = 0;           // empty or too long
    uint64_t deferred = 0;           // protected frames that waited in the overflow list
    uint64_t refusedBehind = 0;      // protected frames refused with the overflow list at its limit
    int overflowPeak = 0;            // the overflow list at its deepest
    int pending = 0;                 // waiting now (ring and overflow list)
};

// Frames cut from one socket read, waiting to go into the ring under one short lock. Fixed
// storage: filling it never allocates.
class CFrameBatch {
public:
    static constexpr int kMaxFrames = 512;
    static constexpr int kMaxBytes = 16384;

    // False when it is full (put what it holds, Clear, then add again).
    bool Add(const char* bytes, int length) { return Append(bytes, length, false); }
    // The same from a buffer readable up to the next multiple of 16 past `length` (the cutter's
    // frame buffer is): a few block moves instead of a copy of variable length.
    bool AddPadded(const char* bytes, int length) { return Append(bytes, length, true); }
    void Clear() { count_ = used_ = 0; }
    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    const char* Frame(int i) const { return bytes_ + offset_[i]; }
    int Length(int i) const { return length_[i]; }

private:
    bool Append(const char* bytes, int length, bool padded) {
        if (count_ == kMaxFrames || length < 0 || (padded && length > kInboundBlockBytes) || used_ + length > kMaxBytes)
            return false;
        offset_[count_] = static_cast<uint16_t>(used_);
        length_[count_] = static_cast<uint16_t>(length);
        if (padded) CopyFrameBlocks(bytes_ + used_, bytes, length);
        else std::memcpy(bytes_ + used_, bytes, static_cast<size_t>(length));
        used_ += length;
        ++count_;
        return true;
    }

    int count_ = 0;
    int used_ = 0;
    uint16_t offset_[kMaxFrames];
    uint16_t length_[kMaxFrames];
    char bytes_[kMaxBytes + 16];  // room for the last block copy
};

enum class RingPut {
    Stored,    // in the ring (possibly after pushing out the oldest market-data frame)
    Deferred,  // protected frame waiting in the overflow list
    Dropped,   // market-data frame lost because the ring was full of protected frames
    Rejected,  // empty or longer than kInboundSlotBytes: malformed, counted
    RefusedBehind,  // protected, with the overflow list at its limit: the connection is faulted
};

class CInboundRing {
public:
    static constexpr int kDefaultSlots = 25000;
    static constexpr int kDefaultOverflowLimit = 25000;

    explicit CInboundRing(int slots = kDefaultSlots, int overflowLimit = kDefaultOverflowLimit);
    CInboundRing(const CInboundRing&) = delete;
    CInboundRing& operator=(const CInboundRing&) = delete;

    ~CInboundRing();

    // Put, PutBatch, Take and TakeBatch expect the caller to hold the ring's lock
    // (g_InboundRingLock for the global ring). A put never allocates unless a protected frame
    // has to wait; it wakes the reader when the reader sleeps.
    RingPut Put(const char* bytes, int length, char tag);
    // Every frame of `batch`, in order, as Put would; returns how many were stored or deferred.
    int PutBatch(const CFrameBatch& batch, char tag);
    bool Take(CInboundMessage& out);
    // Up to `max` frames, oldest first, as Take would; returns how many.
    int TakeBatch(CInboundMessage* out, int max);

    // ---- the reader's sleep (no lock) ----
    // Says the reader is about to sleep; false (and not sleeping) when frames are pending. After
    // true the reader waits until WakeHandle is readable (or something else wakes it) and then
    // calls EndSleep. Never lost: a put that follows the check sees the reader asleep.
    bool PrepareToSleep();
    void EndSleep();
    // The descriptor that a put makes readable for a sleeping reader; -1 when the system gave
    // none (the reader then has to look on a clock).
    int WakeHandle();
    // The reader's wake signal, or null before the reader first asked for it.
    pf::WakeSignal* WakeIfMade() const { return wake_.load(std::memory_order_acquire); }
    // For a stand-in that took the frames a put owed the sleeping reader (SetInboundStandIn):
    // the reader is asleep still, so the next put wakes it; woken now when frames are pending.
    void ReaderStaysAsleep();
    // Whether the reader said it sleeps and no put has woken it yet.
    bool ReaderSleeps() const { return readerSleeps_.load(std::memory_order_acquire); }

    // Frames waiting (ring and overflow list); read without the lock to decide whether to take it.
    int Pending() const { return pending_.load(std::memory_order_acquire); }

    int Capacity() const { return slotCount_; }
    uint64_t DroppedMarketData() const { return droppedMarketData_.load(std::memory_order_relaxed); }
    // Market-data frames lost to a full ring, by connection tag ('0' to '3') and type byte, for
    // load reports; 0 for any other tag.
    uint64_t DroppedOfType(char tag, unsigned char type) const;
    uint64_t RejectedFrames() const { return rejected_.load(std::memory_order_relaxed); }
    uint64_t DeferredFrames() const { return deferred_.load(std::memory_order_relaxed); }
    int OverflowWaiting() const { return overflowCount_.load(std::memory_order_relaxed); }
    int OverflowPeak() const { return overflowPeak_.load(std::memory_order_relaxed); }
    int OverflowLimit() const { return overflowLimit_; }
    uint64_t RefusedBehind() const { return refusedBehind_.load(std::memory_order_relaxed); }
    // Whether a protected frame of connection `tag` ('0' to '3') was refused since the last
    // call; clears the mark.
    bool TakeOverflowFault(char tag);
    uint64_t Received() const { return received_.load(std::memory_order_relaxed); }
    uint64_t Taken() const { return taken_.load(std::memory_order_relaxed); }
    // Exact when the caller holds the ring's lock.
    CInboundRingCounts Counts() const;

    // Whether a lost frame (dropped or rejected) calls NoteFrameLoss.
    void ReportLosses(bool on) { reportLosses_.store(on, std::memory_order_relaxed); }

private:
    struct Slot {
        int16_t length;
        char tag;
        bool isProtected;
        char bytes[kInboundBlockBytes];
    };
    struct Waiting {
        int16_t length;
        char tag;
        char bytes[kInboundSlotBytes];
    };
    // Counts of one put or take, published once (the counters are written under the lock only,
    // so a plain add is enough).
    struct Tally {
        uint64_t received = 0, taken = 0, dropped = 0, rejected = 0, deferred = 0, refused = 0;
    };
    static void CopyOut(CInboundMessage& out, int16_t length, char tag, const char* bytes);
    void CountDropped(char tag, char type);
    // `padded`: the bytes are readable in whole 16-byte blocks (a CFrameBatch's are).
    RingPut PutOne(const char* bytes, int length, char tag, bool padded, Tally& t);
    bool TakeOne(CInboundMessage& out);
    void Publish(const Tally& t);
    static void Add(std::atomic<uint64_t>& counter, uint64_t n) {
        if (n) counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    pf::WakeSignal* Wake();

    int slotCount_;
    CZeroedSlots<Slot> slots_;
    int write_ = 0;
    int read_ = 0;
    int inRing_ = 0;
    int protectedInRing_ = 0;
    std::deque<Waiting> overflow_;
    std::atomic<int> pending_{0};
    std::atomic<int> overflowCount_{0};
    const int overflowLimit_;
    std::atomic<int> overflowPeak_{0};
    std::atomic<uint64_t> refusedBehind_{0};
    std::atomic<bool> overflowFault_[4] = {};
    std::atomic<uint64_t> droppedMarketData_{0};
    std::unique_ptr<std::atomic<uint64_t>[]> droppedByType_;   // 4 tags x 256 types, under the lock
    std::atomic<uint64_t> rejected_{0};
    std::atomic<uint64_t> deferred_{0};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> taken_{0};
    std::atomic<bool> reportLosses_{false};
    std::atomic<bool> readerSleeps_{false};
    std::atomic<pf::WakeSignal*> wake_{nullptr};  // made by the reader before it first sleeps
};

// While one lives on a thread, the wake-up that its puts owe a sleeping reader is sent when it
// ends, after the caller let go of the ring's lock: a reader woken under the lock would at once
// wait for it, and on a busy machine the putting thread is then often put aside by the reader it
// woke, still holding the lock and with its socket not yet read again. Nests; the outermost sends.
class CInboundWakeAfterUnlock {
public:
    CInboundWakeAfterUnlock();
    ~CInboundWakeAfterUnlock();
    CInboundWakeAfterUnlock(const CInboundWakeAfterUnlock&) = delete;
    CInboundWakeAfterUnlock& operator=(const CInboundWakeAfterUnlock&) = delete;
};

// The socket reactor's wake-up (pf::SetReactorRoundHooks): wakes that the sockets' puts owe the
// global ring's reader are held to the end of it. The reader's stand-in, when one is set, may
// then take the frames on the reactor's own thread; the sleeping reader is woken only when it
// could not, or when more is left (the dispatcher's stand-in leaves frames whose handling may
// wait to its own thread: the reactor never waits). A hand-over of a quiet feed's frame to a thread asleep on
// another core costs a wake-up of that core, which on a loaded or virtual machine can take
// milliseconds; the stand-in saves that hop and the reader's order is kept.
void BeginInboundRound();
void EndInboundRound();
// Takes and dispatches what the global ring holds, as its reader would, in the reader's
// place; false when it cannot now (the reader is busy or gone). Null: none.
using InboundStandIn = bool (*)();
void SetInboundStandIn(InboundStandIn standIn);

extern CInboundRing g_InboundRing;
extern pf::CriticalSection g_InboundRingLock;

// Put / take on the global ring under g_InboundRingLock.
RingPut PutInboundFrame(const char* bytes, int length, char tag);
bool TakeInboundFrame(CInboundMessage& out);  // false at once when nothing is pending
// Up to `max` frames under one hold of the lock; 0 at once when nothing is pending.
int TakeInboundFrames(CInboundMessage* out, int max);
// The global ring's counters under its lock.
CInboundRingCounts ReadInboundRingCounts();

// Frames were lost (a full ring, a frame too long, a malformed one): wakes the frame-loss log
// once per loss event. No lock, no allocation, never blocks; for the receive and dispatch paths.
void NoteFrameLoss();
// The frame-loss log's side: readable after a loss was noted; ArmFrameLoss lets the next
// loss signal again (one signal per event, not per frame).
pf::WakeSignal& FrameLossSignal();
void ArmFrameLoss();
