#pragma once
// The one queue of received frames: the sockets put (user-interface thread), the dispatcher
// takes (its own thread).
//
// When the ring is full only market data is lost: an arriving market-data frame pushes out the
// oldest unread frame if that one is market data, otherwise it is itself dropped. Protected
// frames (IsProtectedFrame: session, order, execution, cancel, account, alert, basket, bullet)
// are never dropped: they wait in an overflow list. Once that list is non-empty every later
// protected frame joins it too, and Take serves the list as soon as no protected frame is left
// in the ring, so protected frames always come out in the order they arrived.
//
// Every frame put is counted, and so is every frame taken, dropped or rejected: under the lock,
// received = taken + dropped + rejected + pending. A ring that reports its losses tells the
// frame-loss log (NoteFrameLoss) without a lock or an allocation.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/threads/CriticalSection.h"

namespace pf {
class WakeSignal;
}

inline constexpr int kInboundSlotBytes = 509;  // longest frame the ring stores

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
    int pending = 0;                 // waiting now (ring and overflow list)
};

enum class RingPut {
    Stored,    // in the ring (possibly after pushing out the oldest market-data frame)
    Deferred,  // protected frame waiting in the overflow list
    Dropped,   // market-data frame lost because the ring was full of protected frames
    Rejected,  // empty or longer than kInboundSlotBytes: malformed, counted
};

class CInboundRing {
public:
    static constexpr int kDefaultSlots = 25000;

    explicit CInboundRing(int slots = kDefaultSlots);
    CInboundRing(const CInboundRing&) = delete;
    CInboundRing& operator=(const CInboundRing&) = delete;

    // Put and Take expect the caller to hold the ring's lock (g_InboundRingLock for the global
    // ring). The Put never allocates unless a protected frame has to wait.
    RingPut Put(const char* bytes, int length, char tag);
    bool Take(CInboundMessage& out);

    // Frames waiting (ring and overflow list); read without the lock to decide whether to take it.
    int Pending() const { return pending_.load(std::memory_order_acquire); }

    int Capacity() const { return slotCount_; }
    uint64_t DroppedMarketData() const { return droppedMarketData_.load(std::memory_order_relaxed); }
    uint64_t RejectedFrames() const { return rejected_.load(std::memory_order_relaxed); }
    uint64_t DeferredFrames() const { return deferred_.load(std::memory_order_relaxed); }
    int OverflowWaiting() const { return overflowCount_.load(std::memory_order_relaxed); }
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
        char bytes[kInboundSlotBytes];
    };
    struct Waiting {
        int16_t length;
        char tag;
        char bytes[kInboundSlotBytes];
    };
    static void CopyOut(CInboundMessage& out, int16_t length, char tag, const char* bytes);
    void Lost(std::atomic<uint64_t>& counter);
    // Written under the lock only, so a plain add is enough.
    static void Bump(std::atomic<uint64_t>& counter) {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    int slotCount_;
    std::unique_ptr<Slot[]> slots_;  // allocated, zero-filled, on the first Put
    int write_ = 0;
    int read_ = 0;
    int inRing_ = 0;
    int protectedInRing_ = 0;
    std::deque<Waiting> overflow_;
    std::atomic<int> pending_{0};
    std::atomic<int> overflowCount_{0};
    std::atomic<uint64_t> droppedMarketData_{0};
    std::atomic<uint64_t> rejected_{0};
    std::atomic<uint64_t> deferred_{0};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> taken_{0};
    std::atomic<bool> reportLosses_{false};
};

extern CInboundRing g_InboundRing;
extern pf::CriticalSection g_InboundRingLock;

// Put / take on the global ring under g_InboundRingLock.
RingPut PutInboundFrame(const char* bytes, int length, char tag);
bool TakeInboundFrame(CInboundMessage& out);  // false at once when nothing is pending
// The global ring's counters under its lock.
CInboundRingCounts ReadInboundRingCounts();

// Frames were lost (a full ring, a frame too long, a malformed one): wakes the frame-loss log
// once per loss event. No lock, no allocation, never blocks; for the receive and dispatch paths.
void NoteFrameLoss();
// The frame-loss log's side: readable after a loss was noted; ArmFrameLoss lets the next
// loss signal again (one signal per event, not per frame).
pf::WakeSignal& FrameLossSignal();
void ArmFrameLoss();
