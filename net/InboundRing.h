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
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/threads/CriticalSection.h"

inline constexpr int kInboundSlotBytes = 509;  // longest frame the ring stores

// The dispatcher's copy of one frame, NUL-terminated after its last byte.
struct CInboundMessage {
    int16_t length = 0;
    char tag = 0;
    char text[kInboundSlotBytes + 1] = {};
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
};

extern CInboundRing g_InboundRing;
extern pf::CriticalSection g_InboundRingLock;

// Put / take on the global ring under g_InboundRingLock.
RingPut PutInboundFrame(const char* bytes, int length, char tag);
bool TakeInboundFrame(CInboundMessage& out);  // false at once when nothing is pending
