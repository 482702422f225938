#include "shell/controls/RingWorkerPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <pthread.h>

#include "platform/threads/ShortTurns.h"
#include "platform/threads/ThreadRole.h"
#include "platform/threads/SpinBriefly.h"
#include "platform/threads/Thread.h"
#include "platform/threads/WakeWord.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace {

// The strand this thread runs now (a handler that stops its own worker cannot wait for itself).
thread_local RingStrand* t_running = nullptr;

constexpr int kMaxThreads = 64;
// Most strands a thread takes from the queue at once: few, as a handler that blocks holds up
// the others its thread took with it until the grower hands them on.
constexpr size_t kChunk = 4;
// How long a thread that just had a turn looks for more before it sleeps: a busy feed's next
// batch comes within it, and the putting thread then pays no wake-up (only while it pays).
constexpr int kSpinUs = 30;

// Half the cores, two to four: the dispatcher and the user-interface thread keep theirs.
int BaseThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(n / 2), 2, 4);
}

// Relaxed counters with one writer at a time: a plain add, no locked instruction.
inline void Bump(std::atomic<uint64_t>& c, uint64_t n = 1) {
    c.store(c.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// Idle or Owed -> Queued: true for the caller that moved it (it queues the strand).
bool MarkQueued(RingWakeWord& w) {
    uint32_t st = w.state.load();
    while (st == RingWakeWord::Idle || st == RingWakeWord::Owed)
        if (w.state.compare_exchange_weak(st, RingWakeWord::Queued)) return true;
    return false;
}

// The queue's lock. Every holder keeps it for a few pointer moves, so a thread that finds it
// taken spins a little before it sleeps: with a plain mutex it would sleep at once, and the
// holder (often the dispatcher, queuing a batch's strands) would pay a system call at every
// unlock to wake it.
class QueueLock {
public:
    void lock() {
        if (pf::SpinBriefly(std::chrono::microseconds(kLockSpinUs), [this] { return try_lock(); })) return;
        // 2: held, and somebody may sleep on it.
        while (word_.exchange(2, std::memory_order_acquire) != 0) pf::WaitOnWord(word_, 2);
    }
    bool try_lock() {
        uint32_t free = 0;
        return word_.load(std::memory_order_relaxed) == 0 &&
               word_.compare_exchange_strong(free, 1, std::memory_order_acquire);
    }
    void unlock() {
        if (word_.exchange(0, std::memory_order_release) == 2) pf::WakeWordWaiters(word_, 1);
    }

private:
    static constexpr int kLockSpinUs = 5;   // a batch's strands go in within about a microsecond
    std::atomic<uint32_t> word_{0};   // 0 free, 1 held, 2 held with possible sleepers
};

// A first-in-first-out list of strands that grows and never allocates once grown.
class StrandQueue {
public:
    StrandQueue() : items_(256) {}
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    void push(RingStrand* s) {
        if (size_ == items_.size()) Grow();
        items_[(head_ + size_) & (items_.size() - 1)] = s;
        ++size_;
    }
    RingStrand* pop() {
        RingStrand* s = items_[head_];
        head_ = (head_ + 1) & (items_.size() - 1);
        --size_;
        return s;
    }

private:
    void Grow() {
        std::vector<RingStrand*> bigger(items_.size() * 2);
        for (size_t i = 0; i < size_; ++i) bigger[i] = items_[(head_ + i) & (items_.size() - 1)];
        items_.swap(bigger);
        head_ = 0;
    }
    std::vector<RingStrand*> items_;   // a power of two long
    size_t head_ = 0;
    size_t size_ = 0;
};

class Pool final : public pf::detail::EventObserver {
public:
    // Never destroyed: a window may stop its worker during exit.
    static Pool& Get() {
        static Pool* pool = new Pool;
        return *pool;
    }

    void Kick(RingWakeWord& w) {
        if (!MarkQueued(w)) return;
        Slot* wake;
        {
            std::lock_guard<QueueLock> g(m_);
            Push(w.strand);
            wake = WakeIfNoneLooks();
        }
        Wake(wake);
    }

    void Enqueue(std::vector<RingStrand*>& list) {
        if (list.empty()) return;
        Slot* wake;
        {
            std::lock_guard<QueueLock> g(m_);
            // The count the spinning threads look at changes once, when the whole batch is in.
            for (RingStrand* s : list) queue_.push(s);
            queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
            wake = WakeIfNoneLooks();
        }
        list.clear();
        Wake(wake);
    }

    void Attach(const std::shared_ptr<RingStrand>& s) {
        StartThreads();
        s->wake = s->ring->WakeWord().get();
        s->wake->strand = s.get();
        {
            std::lock_guard<std::mutex> g(registryM_);
            registry_[s.get()] = s;
        }
        // After the registry: either the stop-all that sets the event finds the strand there,
        // or this sees the event set.
        if (g_StopEvent.IsSet()) s->stop.store(true);
        // One turn now, for messages put before it was the reader (or a stop already asked).
        s->wake->state.store(RingWakeWord::Queued);
        Slot* wake;
        {
            std::lock_guard<QueueLock> g(m_);
            Push(s.get());
            wake = WakeIfNoneLooks();
        }
        Wake(wake);
    }

    bool Stop(const std::shared_ptr<RingStrand>& s, uint32_t timeoutMs) {
        if (s->ended.load()) return true;
        RequestStop(*s);
        if (t_running == s.get()) return false;   // its own handler: it ends when that returns
        if (pf::detail::BlockingWait(s->endedEvent, timeoutMs) == pf::WaitResult::Signalled) return true;
        pf::WriteThreadLog("ring worker \"" + (s->name.empty() ? std::string("(unnamed)") : s->name) +
                           "\" did not end within " + std::to_string(timeoutMs) +
                           " ms; left running on its pool thread");
        return false;
    }

    RingPoolStats Stats() {
        RingPoolStats r;
        std::lock_guard<QueueLock> g(m_);
        r.threads = static_cast<int>(slots_.size());
        for (auto& slot : slots_) r.turns += slot->turns.load(std::memory_order_relaxed);
        r.wakes = wakes_;
        return r;
    }

    // g_StopEvent: every strand ends (the idle ones are queued to see it).
    void OnEventSet() override {
        std::vector<std::shared_ptr<RingStrand>> all;
        {
            std::lock_guard<std::mutex> g(registryM_);
            for (auto& [p, s] : registry_) all.push_back(s);
        }
        for (auto& s : all) RequestStop(*s);
    }

private:
    struct Slot {
        std::atomic<uint64_t> progress{0};   // messages handled
        std::atomic<uint64_t> turns{0};
        std::atomic<bool> busy{false};
        std::atomic<uint32_t> wakeSeq{0};   // the thread sleeps on it; a wake-up changes it
        uint64_t seenProgress = 0;   // the grower's last look, under m_
        // Strands the thread took from the queue and has not begun: the grower puts them back
        // when a handler holds the thread (under takenM, taken after m_ when both are held).
        std::mutex takenM;
        std::array<RingStrand*, kChunk> taken{};
        size_t takenBegin = 0, takenEnd = 0;
    };

    // Strands a thread's turns sent to the back of the queue (one at most per strand taken).
    struct Back {
        std::array<RingStrand*, kChunk> strands{};
        size_t count = 0;
    };

    Pool() = default;

    // The stop flag, then a pass through the ring's lock: a turn going idle under that lock
    // either saw the flag or went idle before this, and the kick then queues it to end.
    void RequestStop(RingStrand& s) {
        s.stop.store(true);
        { pf::CsGuard pass(s.ring->Lock()); }
        Kick(*s.wake);
    }

    // Under m_.
    void Push(RingStrand* s) {
        queue_.push(s);
        queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
    }

    // Under m_, once strands are queued: a thread to wake when none is awake to look at the
    // queue (an awake one takes them, and wakes another while more wait); otherwise null. With
    // every thread busy, the grower looks on.
    Slot* WakeIfNoneLooks() {
        if (looking_.load() > 0) return nullptr;
        if (sleeping_.empty()) {
            if (growerWaits_) growCv_.notify_one();
            return nullptr;
        }
        return TakeSleeper();
    }

    // Under m_: the thread that went to sleep last (its cache and its core the warmest), taken
    // off the sleepers to be woken once m_ is released, and counted as looking from now on;
    // null when none sleeps.
    Slot* TakeSleeper() {
        if (sleeping_.empty()) return nullptr;
        Slot* slot = sleeping_.back();
        sleeping_.pop_back();
        looking_.fetch_add(1);
        ++wakes_;
        return slot;
    }

    static void Wake(Slot* slot) {
        if (slot == nullptr) return;
        slot->wakeSeq.fetch_add(1);
        pf::WakeWordWaiters(slot->wakeSeq, 1);
    }

    void StartThreads() {
        std::call_once(started_, [this] {
            g_StopEvent.AddObserver(this);
            std::lock_guard<QueueLock> g(m_);
            sleeping_.reserve(kMaxThreads);
            for (int i = BaseThreads(); i > 0; --i) StartThread();
            std::thread([this] { GrowerLoop(); }).detach();
        });
    }

    // Under m_. A new thread looks at the queue first.
    void StartThread() {
        slots_.push_back(std::make_unique<Slot>());
        Slot* slot = slots_.back().get();
        looking_.fetch_add(1);
        std::thread([this, slot] { Loop(*slot); }).detach();
    }

    // Sleeps until a strand waits while every thread is busy; then looks every kStuckMs for as
    // long as that lasts. A thread busy with the same strand at two looks in a row is stuck:
    // another one starts in its place.
    void GrowerLoop() {
        pthread_setname_np(pthread_self(), "ring pool grow");
        std::unique_lock<QueueLock> lk(m_);
        auto saturated = [this] { return !queue_.empty() && sleeping_.empty(); };
        auto waiting = [this, &saturated] { return saturated() || SomeTaken(); };
        for (;;) {
            growerWaits_ = true;
            growCv_.wait(lk, waiting);
            growerWaits_ = false;
            for (auto& slot : slots_) slot->seenProgress = slot->progress.load(std::memory_order_relaxed);
            growCv_.wait_for(lk, std::chrono::milliseconds(ring_pool::kStuckMs));
            int stuck = 0;
            bool putBack = false;
            for (auto& slot : slots_)
                if (slot->busy.load(std::memory_order_relaxed) &&
                    slot->progress.load(std::memory_order_relaxed) == slot->seenProgress) {
                    ++stuck;
                    putBack = PutBackTaken(*slot) || putBack;
                }
            if (putBack) Wake(TakeSleeper());
            if (!saturated()) continue;
            const int size = static_cast<int>(slots_.size());
            if (stuck > 0 && size - stuck < BaseThreads() && size < kMaxThreads) StartThread();
        }
    }

    // Under m_: a thread holds strands it has not begun.
    bool SomeTaken() {
        for (auto& slot : slots_) {
            std::lock_guard<std::mutex> t(slot->takenM);
            if (slot->takenBegin != slot->takenEnd) return true;
        }
        return false;
    }

    // Under m_: the strands `slot` took and has not begun go back to the queue for another thread.
    bool PutBackTaken(Slot& slot) {
        std::lock_guard<std::mutex> t(slot.takenM);
        if (slot.takenBegin == slot.takenEnd) return false;
        for (; slot.takenBegin < slot.takenEnd; ++slot.takenBegin) Push(slot.taken[slot.takenBegin]);
        return true;
    }

    // The next strand `slot` took and has not begun; null when none is left (or the grower put
    // them back).
    static RingStrand* NextTaken(Slot& slot) {
        std::lock_guard<std::mutex> t(slot.takenM);
        if (slot.takenBegin == slot.takenEnd) return nullptr;
        return slot.taken[slot.takenBegin++];
    }

    void Loop(Slot& slot) {
        pthread_setname_np(pthread_self(), "ring worker");
        pf::SetFeedThreadRole("window worker");
        // Woken for a window's messages: on a busy core it should not wait out another's turn.
        pf::RequestShortTurns();
        Back back;
        bool worked = false;
        // Whether the look after a turn pays: it did the last time, or the thread's last sleep
        // ended within the look's length. A feed whose frames come further apart (a stream of
        // one every 100 us) would only burn the look's CPU, and on a loaded core a thread that
        // burned it is the last the scheduler lets in when the next frame wakes it.
        bool lookPays = true;
        for (;;) {
            // After a turn, a look before the lock and the sleep: a busy feed queues the next
            // strands within microseconds. Strands sent to the back go in at once.
            if (worked && back.count == 0 && lookPays)
                lookPays = pf::SpinBriefly(std::chrono::microseconds(kSpinUs),
                                           [this] { return queuedRelaxed_.load(std::memory_order_relaxed) > 0; });
            Slot* wakeAnother = nullptr;
            {
                std::unique_lock<QueueLock> lk(m_);
                for (size_t i = 0; i < back.count; ++i) Push(back.strands[i]);
                back.count = 0;
                while (queue_.empty()) {
                    const uint32_t seq = slot.wakeSeq.load();
                    sleeping_.push_back(&slot);
                    looking_.fetch_sub(1);
                    lk.unlock();
                    const auto asleepAt = std::chrono::steady_clock::now();
                    pf::WaitOnWord(slot.wakeSeq, seq);
                    lookPays = std::chrono::steady_clock::now() - asleepAt < std::chrono::microseconds(kSpinUs);
                    lk.lock();
                    // Woken by a put, or for no reason: then it is still among the sleepers.
                    if (auto it = std::find(sleeping_.begin(), sleeping_.end(), &slot); it != sleeping_.end()) {
                        sleeping_.erase(it);
                        looking_.fetch_add(1);
                    }
                }
                // A share of what waits, so the other threads get some.
                const size_t share = std::clamp<size_t>(queue_.size() / slots_.size(), 1, kChunk);
                {
                    std::lock_guard<std::mutex> t(slot.takenM);
                    for (size_t i = 0; i < share; ++i) slot.taken[i] = queue_.pop();
                    slot.takenBegin = 0;
                    slot.takenEnd = share;
                }
                queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
                looking_.fetch_sub(1);
                // Strands held behind a handler that blocks are for the grower to hand on.
                if (share > 1 && growerWaits_) growCv_.notify_one();
                // More waiting and nobody else looking: the next sleeper is woken from here, or,
                // with none asleep, the grower (a put that found this thread looking told nobody).
                if (!queue_.empty() && looking_.load() == 0) {
                    wakeAnother = TakeSleeper();
                    if (wakeAnother == nullptr && growerWaits_) growCv_.notify_one();
                }
                slot.busy.store(true, std::memory_order_relaxed);
            }
            Wake(wakeAnother);
            while (RingStrand* strand = NextTaken(slot)) Turn(*strand, slot, back);
            slot.busy.store(false, std::memory_order_relaxed);
            // Awake and about to look at the queue: a put need not wake anyone meanwhile.
            looking_.fetch_add(1);
            worked = true;
        }
    }

    // Ends the strand and lets go of the pool's share of it before the stop hears of it: a
    // window that joined its worker is then the last to hold its ring. Touches nothing of the
    // strand after.
    void End(RingStrand& s) {
        s.wake->state.store(RingWakeWord::Ended);
        std::shared_ptr<RingStrand> mine;
        {
            std::lock_guard<std::mutex> g(registryM_);
            auto it = registry_.find(&s);
            if (it != registry_.end()) {
                mine = std::move(it->second);
                registry_.erase(it);
            }
        }
        s.ended.store(true);
        pf::Event ended = s.endedEvent;
        mine.reset();
        ended.Set();
    }

    // A handler that throws ends its worker, as an exception ended a worker's own thread.
    static bool Handle(RingStrand& s, const char* message, int length) {
        try {
            s.handler(message, length);
            return true;
        } catch (const std::exception& e) {
            pf::WriteThreadLog("ring worker \"" + s.name + "\" ended by an exception: " + e.what());
        } catch (...) {
            pf::WriteThreadLog("ring worker \"" + s.name + "\" ended by an exception");
        }
        return false;
    }

    // One turn of a queued strand: up to kBurst messages, then the back of the queue while it
    // has more; once its ring is empty it goes idle (under the ring's lock) until a put or a
    // stop queues it again, and this thread touches it no more.
    void Turn(RingStrand& s, Slot& slot, Back& back) {
        RingWakeWord& w = *s.wake;
        w.state.store(RingWakeWord::Running);
        Bump(slot.turns);
        CMessageRing& ring = *s.ring;
        char buffer[CMessageRing::kTakeBufferSize];
        t_running = &s;
        int n = 0;
        for (;;) {
            if (s.stop.load(std::memory_order_relaxed)) break;
            const int length = ring.TakeOrIdle(buffer, CMessageRing::kTakeBufferSize, s.stop);
            if (length == CMessageRing::kWentIdle) {
                t_running = nullptr;
                return;
            }
            if (length < 0) break;   // empty, and a stop was asked
            if (s.handler && !Handle(s, buffer, length)) break;
            Bump(s.handled);
            Bump(slot.progress);
            if (++n == ring_pool::kBurst) {
                t_running = nullptr;
                w.state.store(RingWakeWord::Queued);
                back.strands[back.count++] = &s;
                return;
            }
        }
        t_running = nullptr;
        End(s);
    }

    QueueLock m_;
    StrandQueue queue_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<size_t> queuedRelaxed_{0};   // queue_.size(), for the look before a sleep
    // Threads awake and not in a handler: each looks at the queue (under m_) before it sleeps.
    // Lowered only under m_.
    std::atomic<int> looking_{0};
    std::vector<Slot*> sleeping_;   // threads asleep, the last to sleep at the back
    uint64_t wakes_ = 0;
    std::condition_variable_any growCv_;
    bool growerWaits_ = false;
    std::once_flag started_;

    std::mutex registryM_;
    std::unordered_map<RingStrand*, std::shared_ptr<RingStrand>> registry_;
};

}  // namespace

namespace ring_pool {

void Kick(RingWakeWord& w) { Pool::Get().Kick(w); }

bool ClaimForBatch(RingWakeWord& w) {
    uint32_t idle = RingWakeWord::Idle;
    return w.state.compare_exchange_strong(idle, RingWakeWord::Owed);
}

RingStrand* TakeOwed(RingWakeWord& w) {
    uint32_t owed = RingWakeWord::Owed;
    return w.state.compare_exchange_strong(owed, RingWakeWord::Queued) ? w.strand : nullptr;
}

void Enqueue(std::vector<RingStrand*>& strands) { Pool::Get().Enqueue(strands); }
void Attach(const std::shared_ptr<RingStrand>& strand) { Pool::Get().Attach(strand); }
bool Stop(const std::shared_ptr<RingStrand>& strand, uint32_t timeoutMs) { return Pool::Get().Stop(strand, timeoutMs); }
RingPoolStats Stats() { return Pool::Get().Stats(); }

}  // namespace ring_pool
