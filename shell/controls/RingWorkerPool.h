#pragma once
// The threads that run the windows' ring workers (CRingWorker, MessageRing.h). A window's worker
// is a strand: its handler runs on one pool thread at a time and takes its ring's messages in
// order, but no thread belongs to one window. A put that finds the strand idle queues it once
// (a batch of puts queues each strand once and wakes at most one sleeping thread, which wakes
// the next while more wait), and the pool's threads serve the queue until it is empty, looking
// a few microseconds for more before they sleep: a thousand windows cost a few threads and a
// few wake-ups instead of a thread and a wake-up each.
//
// A strand runs at most kBurst messages in a row, then goes to the back of the queue, so one
// busy window does not hold back the others. While the feed is busy a strand that had work
// lately stays awake, going round the queue with nothing owed by its puts; once the pool has
// been quiet for a moment each strand goes idle and the threads sleep. A handler that blocks for a long time (a modal
// message box from a worker) holds its thread: while strands wait and every thread is busy, a
// grower looks every kStuckMs, and for each thread that has not moved on since its last look
// another one starts, and the strands that thread took and has not begun go back to the
// queue, so the other windows go on. Threads sleep until a strand is queued and
// the grower until the pool is saturated; nothing wakes them on a clock while the pool keeps
// up. They are never ended, so the pool may be used during exit.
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

// The word a ring's one reader sleeps on, and the strand that reads it when a CRingWorker does.
struct RingWakeWord {
    std::atomic<bool> readerAsleep{false};
    std::atomic<uint32_t> seq{0};   // a reader in WaitForMessage sleeps on it; a wake-up changes it
    // Set while a CRingWorker's strand is the reader: a claimed wake-up queues it instead.
    std::atomic<std::shared_ptr<RingStrand>> strand;
};

struct RingStrand {
    // How far a strand is: not queued; queued; running; running and queued again by a put
    // or a stop meanwhile; ended (never runs again).
    enum State : uint32_t { Idle, Queued, Running, RunningAgain, Ended };

    std::shared_ptr<CMessageRing> ring;
    std::function<void(const char* message, int length)> handler;
    std::string name;
    std::atomic<uint32_t> state{Idle};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<uint64_t> handled{0};
    int64_t lastWorkNs = 0;   // the turn's time when it last handled a message (its thread only)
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

// Queues the strand unless it is queued, running again already or ended; a strand that is
// running is run again once its current run ends. Wakes a sleeping thread when it queued.
void Schedule(const std::shared_ptr<RingStrand>& strand);
// The same for many strands under one hold of the queue's lock, waking at most one sleeping
// thread. Leaves `strands` empty.
void ScheduleMany(std::vector<std::shared_ptr<RingStrand>>& strands);

// Makes `strand` its ring's reader and starts it idle (the first put queues it).
void Attach(const std::shared_ptr<RingStrand>& strand);
// Asks the strand to stop and waits up to `timeoutMs` for it to end (handling the messages sent
// to a waiting user-interface thread). False when it did not end in time; it then ends on the
// pool thread once its handler returns, on what it co-owns.
bool Stop(const std::shared_ptr<RingStrand>& strand, uint32_t timeoutMs);

RingPoolStats Stats();

}  // namespace ring_pool
