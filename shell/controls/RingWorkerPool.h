#pragma once
// The threads that run the windows' ring workers (CRingWorker, MessageRing.h). A window's worker
// is a strand: its handler runs on one pool thread at a time and takes its ring's messages in
// order, but no thread belongs to one window. A put that finds the strand idle queues it once
// (a batch of puts claims each idle strand with one atomic step and queues them all when it
// ends, under one hold of the queue's lock), and the pool's threads serve the queue until it is
// empty, looking a few microseconds for more before they sleep while such a look pays (work came
// within it last time): a thousand windows cost a few threads and a few wake-ups instead of a
// thread and a wake-up each. The threads ask for short turns (ShortTurns.h), so one woken on a
// busy core takes it without waiting out another thread's turn. A putting thread wakes a
// sleeping pool thread only when none is awake to look at the queue; a thread that takes work
// while more waits wakes the next.
//
// A strand runs at most kBurst messages in a row, then goes to the back of the queue, so one
// busy window does not hold back the others. A strand whose ring is empty goes idle under the
// ring's lock, so a put either finds its message taken or finds the strand idle and queues it.
// A handler that blocks for a long time (a modal message box from a worker) holds its thread:
// while strands wait and every thread is busy, a grower looks every kStuckMs, and for each
// thread that has not moved on since its last look another one starts, and the strands that
// thread took and has not begun go back to the queue, so the other windows go on. Threads sleep
// until a strand is queued and the grower until the pool is saturated; nothing wakes them on a
// clock while the pool keeps up. They are never ended, so the pool may be used during exit.
//
// Threading: every member may be called from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/threads/Event.h"

class CMessageRing;
struct RingStrand;

// The word a ring's one reader sleeps on, and, while a CRingWorker reads the ring, its strand's
// place in the pool. Co-owned by the ring and by the wake-ups still owed to it, so a wake-up
// never touches freed memory when the ring goes first.
struct RingWakeWord {
    // Where the strand is: none reads the ring (a thread in WaitForMessage may); idle; claimed
    // by a put of a batch that has not ended; queued; running on a pool thread; ended. Only the
    // step out of Idle or Owed into Queued is contended (a compare-and-swap, whose winner queues
    // it); the other steps belong to the thread that holds the strand.
    enum StrandState : uint32_t { NoStrand, Idle, Owed, Queued, Running, Ended };

    // Apart from the reference counts in front of it, which only putting threads touch.
    alignas(64) std::atomic<uint32_t> state{NoStrand};
    // Set before the state leaves NoStrand; read only by the winner of a step into Queued, when
    // the strand has not ended and the pool still holds it.
    RingStrand* strand = nullptr;
    std::atomic<bool> readerAsleep{false};   // a reader in WaitForMessage announced its sleep
    std::atomic<uint32_t> seq{0};   // a reader in WaitForMessage sleeps on it; a wake-up changes it
};

struct RingStrand {
    std::shared_ptr<CMessageRing> ring;
    RingWakeWord* wake = nullptr;   // the ring's, kept alive by `ring`
    std::function<void(const char* message, int length)> handler;
    std::string name;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<uint64_t> handled{0};   // raised by the thread that runs it (one at a time)
    pf::Event endedEvent{pf::Event::ResetMode::Manual, false};
};

struct RingPoolStats {
    int threads = 0;
    uint64_t turns = 0;   // strands taken from the queue
    uint64_t wakes = 0;   // sleeping pool threads woken
};

namespace ring_pool {

// Messages a strand handles in a row before the others get a turn.
inline constexpr int kBurst = 64;
// A thread that has not moved on for this long while strands wait is replaced.
inline constexpr uint32_t kStuckMs = 200;

// Moves an idle or owed strand to Queued and queues it (waking a thread if none is awake);
// anything else is queued, running or ended already. `w` must stay alive for the call.
void Kick(RingWakeWord& w);
// For a putting thread's batch: Idle -> Owed; true when this call claimed it (the caller then
// owes it a TakeOwed once the batch ends).
bool ClaimForBatch(RingWakeWord& w);
// Owed -> Queued: the strand to queue, or null when a stop or another thread queued it since.
RingStrand* TakeOwed(RingWakeWord& w);
// Queues strands that TakeOwed returned, under one hold of the queue's lock, waking a thread
// only when none is awake. Leaves `strands` empty.
void Enqueue(std::vector<RingStrand*>& strands);

// Makes `strand` its ring's reader; it runs once at once (for messages put before) and then
// whenever a put finds it idle.
void Attach(const std::shared_ptr<RingStrand>& strand);
// Asks the strand to stop and waits up to `timeoutMs` for it to end (handling the messages sent
// to a waiting user-interface thread). False when it did not end in time; it then ends on the
// pool thread once its handler returns, on what it co-owns.
bool Stop(const std::shared_ptr<RingStrand>& strand, uint32_t timeoutMs);

RingPoolStats Stats();

}  // namespace ring_pool
