#include "shell/controls/RingWorkerPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <pthread.h>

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
// the others its thread took with it.
constexpr size_t kChunk = 4;
// How long a thread that just had a turn looks for more before it sleeps.
constexpr int kSpinUs = 5;
// A strand that had work within kAwakeNs stays awake while some strand had work within
// kPoolQuietNs: under a steady feed the puts then owe no wake-up.
constexpr int64_t kAwakeNs = 2'000'000;
constexpr int64_t kPoolQuietNs = 5'000;

// Half the cores, two to four: the dispatcher and the user-interface thread keep theirs.
int BaseThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(n / 2), 2, 4);
}

// Idle -> Queued: true (the caller queues it). Running -> RunningAgain: its thread runs it once
// more. Anything else is queued or ended already.
bool MarkQueued(RingStrand& s) {
    uint32_t st = s.state.load();
    for (;;) {
        if (st == RingStrand::Idle) {
            if (s.state.compare_exchange_weak(st, RingStrand::Queued)) return true;
        } else if (st == RingStrand::Running) {
            if (s.state.compare_exchange_weak(st, RingStrand::RunningAgain)) return false;
        } else {
            return false;
        }
    }
}

class Pool final : public pf::detail::EventObserver {
public:
    // Never destroyed: a window may stop its worker during exit.
    static Pool& Get() {
        static Pool* pool = new Pool;
        return *pool;
    }

    void Schedule(const std::shared_ptr<RingStrand>& s) {
        if (!MarkQueued(*s)) return;
        Slot* wake;
        {
            std::lock_guard<std::mutex> g(m_);
            queue_.push_back(s);
            queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
            wake = TakeSleeper();
            MaybeGrow();
        }
        Wake(wake);
    }

    void ScheduleMany(std::vector<std::shared_ptr<RingStrand>>& list) {
        Slot* wake = nullptr;
        {
            std::lock_guard<std::mutex> g(m_);
            int queued = 0;
            for (auto& s : list)
                if (MarkQueued(*s)) {
                    queue_.push_back(std::move(s));
                    ++queued;
                }
            queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
            // One thread; it wakes the next if more wait (the putting thread pays one wake-up).
            if (queued > 0) {
                wake = TakeSleeper();
                MaybeGrow();
            }
        }
        list.clear();
        Wake(wake);
    }

    void Attach(const std::shared_ptr<RingStrand>& s) {
        StartThreads();
        {
            std::lock_guard<std::mutex> g(registryM_);
            registry_[s.get()] = s;
        }
        RingWakeWord& w = *s->ring->WakeWord();
        s->state.store(RingStrand::Idle);
        w.strand.store(s);
        w.readerAsleep.store(true);
        // Messages put before the strand was the reader, or a stop already set: it runs now.
        if ((s->ring->Pending() > 0 || g_StopEvent.IsSet()) && w.readerAsleep.exchange(false)) Schedule(s);
    }

    bool Stop(const std::shared_ptr<RingStrand>& s, uint32_t timeoutMs) {
        s->stop.store(true);
        if (s->ended.load()) return true;
        if (t_running == s.get()) return false;   // its own handler: it ends when that returns
        // Queued, it runs and ends; running, it ends when its handler returns.
        Schedule(s);
        if (pf::detail::BlockingWait(s->endedEvent, timeoutMs) == pf::WaitResult::Signalled) return true;
        pf::WriteThreadLog("ring worker \"" + (s->name.empty() ? std::string("(unnamed)") : s->name) +
                           "\" did not end within " + std::to_string(timeoutMs) +
                           " ms; left running on its pool thread");
        return false;
    }

    RingPoolStats Stats() {
        RingPoolStats r;
        std::lock_guard<std::mutex> g(m_);
        r.threads = static_cast<int>(slots_.size());
        r.turns = turns_.load(std::memory_order_relaxed);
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
        ScheduleMany(all);
    }

private:
    struct Slot {
        std::atomic<uint64_t> progress{0};   // messages handled
        std::atomic<bool> busy{false};
        std::atomic<uint32_t> wakeSeq{0};   // the thread sleeps on it; a wake-up changes it
        uint64_t seenProgress = 0;   // the grower's last look, under m_
        // Strands the thread took from the queue and has not begun: the grower puts them back
        // when a handler holds the thread (under takenM, taken after m_ when both are held).
        std::mutex takenM;
        std::array<std::shared_ptr<RingStrand>, kChunk> taken;
        size_t takenBegin = 0, takenEnd = 0;
    };

    Pool() = default;

    // Under m_: the thread that went to sleep last (its cache and its core the warmest), taken
    // off the sleepers to be woken once m_ is released; null when none sleeps.
    Slot* TakeSleeper() {
        if (sleeping_.empty()) return nullptr;
        Slot* slot = sleeping_.back();
        sleeping_.pop_back();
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
            std::lock_guard<std::mutex> g(m_);
            sleeping_.reserve(kMaxThreads);
            for (int i = BaseThreads(); i > 0; --i) StartThread();
            std::thread([this] { GrowerLoop(); }).detach();
        });
    }

    // Under m_.
    void StartThread() {
        slots_.push_back(std::make_unique<Slot>());
        Slot* slot = slots_.back().get();
        std::thread([this, slot] { Loop(*slot); }).detach();
    }

    // Under m_, when a strand was queued: with every thread busy, the grower looks on.
    void MaybeGrow() {
        if (sleeping_.empty() && growerWaits_) growCv_.notify_one();
    }

    // Sleeps until a strand waits while every thread is busy; then looks every kStuckMs for as
    // long as that lasts. A thread busy with the same strand at two looks in a row is stuck:
    // another one starts in its place.
    void GrowerLoop() {
        pthread_setname_np(pthread_self(), "ring pool grow");
        std::unique_lock<std::mutex> lk(m_);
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
        for (; slot.takenBegin < slot.takenEnd; ++slot.takenBegin) queue_.push_back(std::move(slot.taken[slot.takenBegin]));
        queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
        return true;
    }

    // The next strand `slot` took and has not begun; null when none is left (or the grower put
    // them back).
    static std::shared_ptr<RingStrand> NextTaken(Slot& slot) {
        std::lock_guard<std::mutex> t(slot.takenM);
        if (slot.takenBegin == slot.takenEnd) return nullptr;
        return std::move(slot.taken[slot.takenBegin++]);
    }

    void Loop(Slot& slot) {
        pthread_setname_np(pthread_self(), "ring worker");
        std::vector<std::shared_ptr<RingStrand>> back;
        back.reserve(kChunk);
        bool worked = false;
        for (;;) {
            // After a turn, a short look before the lock and the sleep: a busy feed queues the
            // next strand within microseconds.
            if (worked)
                pf::SpinBriefly(std::chrono::microseconds(kSpinUs),
                                [this] { return queuedRelaxed_.load(std::memory_order_relaxed) > 0; });
            Slot* wakeAnother = nullptr;
            {
                std::unique_lock<std::mutex> lk(m_);
                while (queue_.empty()) {
                    const uint32_t seq = slot.wakeSeq.load();
                    sleeping_.push_back(&slot);
                    lk.unlock();
                    pf::WaitOnWord(slot.wakeSeq, seq);
                    lk.lock();
                    // Woken by a put, or for no reason: then it is still among the sleepers.
                    if (auto it = std::find(sleeping_.begin(), sleeping_.end(), &slot); it != sleeping_.end())
                        sleeping_.erase(it);
                }
                // A share of what waits, so the other threads get some.
                const size_t share = std::clamp<size_t>(queue_.size() / slots_.size(), 1, kChunk);
                {
                    std::lock_guard<std::mutex> t(slot.takenM);
                    for (size_t i = 0; i < share; ++i) {
                        slot.taken[i] = std::move(queue_.front());
                        queue_.pop_front();
                    }
                    slot.takenBegin = 0;
                    slot.takenEnd = share;
                }
                queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
                // Strands held behind a handler that blocks are for the grower to hand on.
                if (share > 1 && growerWaits_) growCv_.notify_one();
                // More waiting: the next sleeper is woken from here, not by the putting thread.
                if (!queue_.empty()) wakeAnother = TakeSleeper();
                slot.busy.store(true, std::memory_order_relaxed);
            }
            Wake(wakeAnother);
            const bool stopAll = g_StopEvent.IsSet();
            const int64_t now = NowNs();
            while (std::shared_ptr<RingStrand> strand = NextTaken(slot)) Turn(strand, slot, now, stopAll, back);
            slot.busy.store(false, std::memory_order_relaxed);
            if (!back.empty()) {
                std::lock_guard<std::mutex> g(m_);
                for (auto& strand : back) queue_.push_back(std::move(strand));
                queuedRelaxed_.store(queue_.size(), std::memory_order_relaxed);
            }
            back.clear();
            worked = true;
        }
    }

    static int64_t NowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Ends the strand and lets go of the pool's share of it (`s` is left empty) before the
    // stop hears of it: a window that joined its worker is then the last to hold its ring.
    void End(std::shared_ptr<RingStrand>& s) {
        s->state.store(RingStrand::Ended);
        std::shared_ptr<RingStrand> mine = s;
        s->ring->WakeWord()->strand.compare_exchange_strong(mine, nullptr);
        mine.reset();
        {
            std::lock_guard<std::mutex> g(registryM_);
            registry_.erase(s.get());
        }
        s->ended.store(true);
        pf::Event ended = s->endedEvent;
        s.reset();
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

    // One turn of a queued strand: up to kBurst messages. It stays awake (back into the queue,
    // its puts owing no wake-up) while it has more, or while the pool is busy and it had work
    // within kAwakeUs; otherwise it goes idle until a put queues it again. `now` is the
    // turn's time (one clock read for a share of strands).
    void Turn(std::shared_ptr<RingStrand>& s, Slot& slot, int64_t now, bool stopAll,
              std::vector<std::shared_ptr<RingStrand>>& back) {
        uint32_t expected = RingStrand::Queued;
        if (!s->state.compare_exchange_strong(expected, RingStrand::Running)) return;   // ended
        turns_.fetch_add(1, std::memory_order_relaxed);
        CMessageRing& ring = *s->ring;
        RingWakeWord& w = *ring.WakeWord();
        char buffer[CMessageRing::kTakeBufferSize];
        for (;;) {
            if (stopAll || s->stop.load()) {
                End(s);
                return;
            }
            int n = 0;
            int length;
            t_running = s.get();
            // The relaxed count first: an awake strand with nothing new costs no lock.
            while (n < ring_pool::kBurst && !s->stop.load(std::memory_order_relaxed) && ring.PendingRelaxed() > 0 &&
                   (length = ring.Take(buffer, CMessageRing::kTakeBufferSize)) >= 0) {
                if (s->handler && !Handle(*s, buffer, length)) {
                    t_running = nullptr;
                    End(s);
                    return;
                }
                s->handled.fetch_add(1, std::memory_order_relaxed);
                ++n;
                slot.progress.fetch_add(1, std::memory_order_relaxed);
            }
            t_running = nullptr;
            if (n > 0) {
                s->lastWorkNs = now;
                lastWorkNs_.store(now, std::memory_order_relaxed);
            }
            if (s->stop.load()) continue;
            const bool poolBusy = now - lastWorkNs_.load(std::memory_order_relaxed) < kPoolQuietNs;
            if (n == ring_pool::kBurst || (poolBusy && now - s->lastWorkNs < kAwakeNs)) {
                s->state.store(RingStrand::Queued);
                back.push_back(std::move(s));
                return;
            }
            // Empty and quiet: announce the sleep, then look again (a put after the look sees it).
            w.readerAsleep.store(true);
            if ((ring.Pending() > 0 || s->stop.load()) && w.readerAsleep.exchange(false)) continue;
            uint32_t running = RingStrand::Running;
            if (s->state.compare_exchange_strong(running, RingStrand::Idle)) return;
            // Queued again meanwhile (a put that claimed the wake-up, a stop): once more.
            s->state.store(RingStrand::Running);
        }
    }

    std::mutex m_;
    std::deque<std::shared_ptr<RingStrand>> queue_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<size_t> queuedRelaxed_{0};   // queue_.size(), for the spin
    std::atomic<int64_t> lastWorkNs_{0};      // when a turn last handled a message
    std::atomic<uint64_t> turns_{0};
    std::vector<Slot*> sleeping_;   // threads asleep, the last to sleep at the back
    uint64_t wakes_ = 0;
    std::condition_variable growCv_;
    bool growerWaits_ = false;
    std::once_flag started_;

    std::mutex registryM_;
    std::unordered_map<RingStrand*, std::shared_ptr<RingStrand>> registry_;
};

}  // namespace

namespace ring_pool {

void Schedule(const std::shared_ptr<RingStrand>& strand) { Pool::Get().Schedule(strand); }
void ScheduleMany(std::vector<std::shared_ptr<RingStrand>>& strands) { Pool::Get().ScheduleMany(strands); }
void Attach(const std::shared_ptr<RingStrand>& strand) { Pool::Get().Attach(strand); }
bool Stop(const std::shared_ptr<RingStrand>& strand, uint32_t timeoutMs) { return Pool::Get().Stop(strand, timeoutMs); }
RingPoolStats Stats() { return Pool::Get().Stats(); }

}  // namespace ring_pool
