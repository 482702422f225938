// The windows' workers as strands of one pool: many windows, each handled in order on one
// thread at a time with every drop counted; a stop that waits for a running handler; a handler
// that blocks its thread while the other windows go on; threads sleeping in WaitForMessage woken
// by a batch through the waker; a window's handler runs on a thread that asked for short turns.
#include "shell/controls/MessageRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/ShortTurns.h"
#include "platform/threads/Thread.h"
#include "shell/controls/SessionState.h"

namespace {

std::string Quote(int n) { return "\x01" "3USMSFT," + std::to_string(n) + "\x03"; }
std::string Order(int n) { return "\x01" "oA,T" + std::to_string(n) + "\x03"; }

// The id of this process's thread of that name; 0 when there is none.
int ThreadNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) return std::stoi(task.path().filename().string());
    }
    return 0;
}

// The number a Quote or an Order carries.
int NumberOf(const char* m, int n) {
    int i = n - 2;
    while (i > 0 && m[i] >= '0' && m[i] <= '9') --i;
    return std::atoi(m + i + 1);
}

// A count that threads raise and a test waits on.
struct Counter {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t value = 0;
    void Add(uint64_t n = 1) {
        std::lock_guard<std::mutex> g(mu);
        value += n;
        cv.notify_all();
    }
    bool WaitFor(uint64_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, limit, [&] { return value >= n; });
    }
    uint64_t Get() {
        std::lock_guard<std::mutex> g(mu);
        return value;
    }
};

// A stop that waits says so here before it sleeps.
std::atomic<bool> g_stopWaits{false};
pf::WaitResult NoteStopWaits(pf::Event& ev, uint32_t timeoutMs) {
    g_stopWaits.store(true);
    return ev.Wait(timeoutMs);
}

class RingWorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override { g_StopEvent.Reset(); }
    void TearDown() override { g_StopEvent.Reset(); }
};

// What one window's handler saw.
struct WindowLog {
    std::atomic<bool> inHandler{false};
    std::atomic<int> overlaps{0};
    int lastOrder = -1;
    int lastQuote = -1;
    int orders = 0;
    int quotes = 0;
    int outOfOrder = 0;
};

TEST_F(RingWorkerPoolTest, ManyWindowsEachInOrderOnOneThreadAtATimeWithEveryDropCounted) {
    // Small rings behind two producers that put in batches: quotes are dropped when a ring is
    // full, orders never; each window sees its orders all and in order, its quotes in order.
    constexpr int kWindows = 300;
    constexpr int kRounds = 400;
    auto handled = std::make_shared<Counter>();
    std::vector<std::shared_ptr<CMessageRing>> rings;
    std::vector<std::shared_ptr<WindowLog>> logs;
    std::vector<std::unique_ptr<CRingWorker>> workers;
    for (int i = 0; i < kWindows; ++i) {
        rings.push_back(std::make_shared<CMessageRing>(CMessageRing::kMinCapacity));
        logs.push_back(std::make_shared<WindowLog>());
        auto log = logs.back();
        workers.push_back(std::make_unique<CRingWorker>(rings.back(), [log, handled](const char* m, int n) {
            if (log->inHandler.exchange(true)) log->overlaps.fetch_add(1);
            const int v = NumberOf(m, n);
            if (m[1] == 'o') {
                if (v != log->lastOrder + 1) ++log->outOfOrder;
                log->lastOrder = v;
                ++log->orders;
            } else {
                if (v <= log->lastQuote) ++log->outOfOrder;
                log->lastQuote = v;
                ++log->quotes;
            }
            log->inHandler.store(false);
            handled->Add();
        }));
        ASSERT_TRUE(workers.back()->Start());
    }
    auto produce = [&](int first) {
        int quote = 0;
        for (int round = 0; round < kRounds; ++round) {
            const CRingWakeBatch batch;
            for (int i = first; i < kWindows; i += 2) {
                // Bursts of quotes past a ring's size now and then, one order per round.
                const int burst = (round + i) % 37 == 0 ? CMessageRing::kMinCapacity + 5 : 2;
                for (int q = 0; q < burst; ++q) rings[static_cast<size_t>(i)]->Put(Quote(++quote));
                rings[static_cast<size_t>(i)]->Put(Order(round));
            }
        }
    };
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    a.join();
    b.join();

    uint64_t kept = 0, dropped = 0;
    for (auto& r : rings) {
        const CMessageRing::Stats st = r->GetStats();
        EXPECT_EQ(st.refusedOversized, 0u);
        kept += st.put - st.droppedMarketData;
        dropped += st.droppedMarketData;
    }
    ASSERT_TRUE(handled->WaitFor(kept)) << handled->Get() << " of " << kept;
    EXPECT_GT(dropped, 0u) << "the bursts were meant to fill some rings";
    uint64_t seen = 0;
    for (int i = 0; i < kWindows; ++i) {
        EXPECT_TRUE(workers[static_cast<size_t>(i)]->Stop(5000));
        const WindowLog& log = *logs[static_cast<size_t>(i)];
        const CMessageRing::Stats st = rings[static_cast<size_t>(i)]->GetStats();
        EXPECT_EQ(log.overlaps.load(), 0) << "window " << i << " ran on two threads at once";
        EXPECT_EQ(log.outOfOrder, 0) << "window " << i;
        EXPECT_EQ(log.orders, kRounds) << "window " << i << " lost a protected message";
        EXPECT_EQ(static_cast<uint64_t>(log.orders + log.quotes) + st.droppedMarketData, st.put) << "window " << i;
        EXPECT_EQ(workers[static_cast<size_t>(i)]->Handled(), static_cast<uint64_t>(log.orders + log.quotes));
        seen += static_cast<uint64_t>(log.orders + log.quotes);
    }
    EXPECT_EQ(seen, kept);
}

TEST_F(RingWorkerPoolTest, AStopRacingBatchedPutsEndsTheWorkerAndNothingRunsAfterIt) {
    // A window closes while the dispatcher keeps putting in batches: the stop lands while its
    // strand is idle, claimed by a batch not yet ended, queued or running. Each time it ends,
    // in order up to then, its handler never runs after Stop returned, and the pool lets go
    // of its ring.
    for (int round = 0; round < 200; ++round) {
        auto ring = std::make_shared<CMessageRing>(CMessageRing::kMinCapacity);
        auto log = std::make_shared<WindowLog>();
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        auto ranAfterStop = std::make_shared<std::atomic<int>>(0);
        auto worker = std::make_unique<CRingWorker>(ring, [log, stopped, ranAfterStop](const char* m, int n) {
            if (stopped->load()) ranAfterStop->fetch_add(1);
            if (log->inHandler.exchange(true)) log->overlaps.fetch_add(1);
            const int v = NumberOf(m, n);
            if (v != log->lastOrder + 1) ++log->outOfOrder;
            log->lastOrder = v;
            log->inHandler.store(false);
        });
        ASSERT_TRUE(worker->Start());
        std::atomic<bool> quit{false};
        std::atomic<int> put{0};
        std::thread producer([&] {
            int n = 0;
            // A worker kept off the cores long enough lets the ring fill to its limit, and the
            // ring refuses (a reader that cannot keep up is reported, not waited for): the
            // producer stops there, so what was taken is still every message in order.
            bool full = false;
            while (!quit.load() && !full) {
                const CRingWakeBatch batch;
                for (int i = 0; i < 1 + n % 3 && !full; ++i)
                    full = ring->Put(Order(n++)) == CMessageRing::PutResult::RefusedBehind;
                put.store(n);
            }
        });
        while (put.load() < 1 + round % 50) std::this_thread::yield();
        EXPECT_TRUE(worker->Stop(5000)) << "round " << round;
        stopped->store(true);
        worker.reset();
        quit.store(true);
        producer.join();
        EXPECT_EQ(ranAfterStop->load(), 0) << "round " << round;
        EXPECT_EQ(log->overlaps.load(), 0) << "round " << round;
        EXPECT_EQ(log->outOfOrder, 0) << "round " << round;
        EXPECT_EQ(ring.use_count(), 1) << "round " << round;
    }
}

TEST_F(RingWorkerPoolTest, StopWaitsForTheRunningHandlerAndNothingRunsAfterIt) {
    auto ring = std::make_shared<CMessageRing>(CMessageRing::kMinCapacity);
    auto entered = std::make_shared<Counter>();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<int>>(0);
    CRingWorker worker(ring, [entered, release, returned](const char*, int) {
        entered->Add();
        while (!release->load()) std::this_thread::yield();
        returned->fetch_add(1);
    });
    ASSERT_TRUE(worker.Start());
    ring->Put(Order(1));
    ring->Put(Order(2));
    ASSERT_TRUE(entered->WaitFor(1));

    std::atomic<int> returnedWhenStopped{-1};
    std::atomic<bool> stopResult{false};
    g_stopWaits.store(false);
    pf::detail::SetBlockingWaitHook(&NoteStopWaits);
    std::thread stopper([&] {
        stopResult.store(worker.Stop(30000));
        returnedWhenStopped.store(returned->load());
    });
    // The window closes while its handler runs: the stop waits, and comes back only after the
    // handler returned; the message behind it is not handled.
    while (!g_stopWaits.load()) std::this_thread::yield();
    release->store(true);
    stopper.join();
    pf::detail::SetBlockingWaitHook(nullptr);
    EXPECT_TRUE(stopResult.load());
    EXPECT_EQ(returnedWhenStopped.load(), 1);
    EXPECT_TRUE(worker.HasEnded());

    // Puts after the stop reach nobody: another window's worker going round the pool's threads
    // after them shows they had their chance.
    for (int i = 3; i < 10; ++i) ring->Put(Order(i));
    auto other = std::make_shared<CMessageRing>(CMessageRing::kMinCapacity);
    auto otherSeen = std::make_shared<Counter>();
    CRingWorker otherWorker(other, [otherSeen](const char*, int) { otherSeen->Add(); });
    ASSERT_TRUE(otherWorker.Start());
    for (int i = 0; i < 8 * CRingWorker::PoolStats().threads; ++i) {
        other->Put(Order(i));
        ASSERT_TRUE(otherSeen->WaitFor(static_cast<uint64_t>(i + 1)));
    }
    EXPECT_EQ(returned->load(), 1);
    EXPECT_EQ(worker.Handled(), 1u);
    EXPECT_EQ(ring->Pending(), 8);   // order 2 and the seven after the stop, all still there
    EXPECT_TRUE(otherWorker.Stop(5000));
}

TEST_F(RingWorkerPoolTest, HandlersThatBlockEveryThreadDoNotHoldUpTheOtherWindows) {
    // As a modal message box from a worker would: every pool thread is held by a handler.
    const int threads = CRingWorker::PoolStats().threads > 0 ? CRingWorker::PoolStats().threads : 8;
    auto entered = std::make_shared<Counter>();
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::unique_ptr<CRingWorker>> blocked;
    std::vector<std::shared_ptr<CMessageRing>> rings;
    // A failed wait lets the handlers go, so the failure is reported instead of a hang.
    struct Release {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release() { flag->store(true); }
    } releaseOnExit{release};
    auto start = [&] {
        rings.push_back(std::make_shared<CMessageRing>(CMessageRing::kMinCapacity));
        blocked.push_back(std::make_unique<CRingWorker>(rings.back(), [entered, release](const char*, int) {
            entered->Add();
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
        ASSERT_TRUE(blocked.back()->Start());
        rings.back()->Put(Order(0));
    };
    for (int i = 0; i < threads; ++i) start();
    // The pool may have had threads to spare: block until as many handlers run as it has.
    ASSERT_TRUE(entered->WaitFor(static_cast<uint64_t>(threads)))
        << entered->Get() << " of " << threads << " handlers began; the pool has " << CRingWorker::PoolStats().threads
        << " threads";
    while (static_cast<int>(entered->Get()) < CRingWorker::PoolStats().threads) {
        start();
        ASSERT_TRUE(entered->WaitFor(blocked.size()));
    }

    auto ring = std::make_shared<CMessageRing>(CMessageRing::kMinCapacity);
    auto seen = std::make_shared<Counter>();
    CRingWorker worker(ring, [seen](const char*, int) { seen->Add(); });
    ASSERT_TRUE(worker.Start());
    ring->Put(Order(1));
    const bool handled = seen->WaitFor(1, std::chrono::seconds(30));
    release->store(true);
    EXPECT_TRUE(handled) << "a window waited behind handlers that never returned";
    EXPECT_TRUE(worker.Stop(5000));
    for (auto& w : blocked) EXPECT_TRUE(w->Stop(5000));
}

TEST_F(RingWorkerPoolTest, ThreadsWaitingOnTheirRingAreWokenByABatchThroughTheWaker) {
    // Readers of their own (not CRingWorkers): the first wake-ups go from the batch's thread,
    // the rest from the waker; none is lost.
    constexpr int kReaders = 3 * CRingWakeBatch::kWakeOnCaller + 2;
    std::atomic<bool> stop{false};
    auto got = std::make_shared<Counter>();
    std::vector<std::shared_ptr<CMessageRing>> rings;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) rings.push_back(std::make_shared<CMessageRing>(CMessageRing::kMinCapacity));
    for (auto& r : rings)
        readers.emplace_back([r, got, &stop] {
            std::string m;
            while (!stop.load()) {
                while (r->Take(m)) got->Add();
                r->WaitForMessage([&] { return stop.load(); });
            }
        });
    auto allAsleep = [&] {
        for (auto& r : rings)
            while (!r->ReaderSleeps()) std::this_thread::yield();
    };
    allAsleep();
    const uint64_t byWaker = CRingWakeBatch::WakesByWaker();
    {
        const CRingWakeBatch batch;
        for (auto& r : rings) r->Put(Quote(1));
    }
    ASSERT_TRUE(got->WaitFor(kReaders));
    // The waker counts a round of wake-ups once it has sent them all: wait for the count.
    const uint64_t byWakerWanted = static_cast<uint64_t>(kReaders - CRingWakeBatch::kWakeOnCaller);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CRingWakeBatch::WakesByWaker() - byWaker < byWakerWanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(CRingWakeBatch::WakesByWaker() - byWaker, byWakerWanted);
    // The waker wakes on every batch's hand-over: on a busy core it should not wait out another
    // thread's turn either.
    bool probe = false;
    std::thread([&] { probe = pf::RequestShortTurns(); }).join();
    if (probe) {
        const int waker = ThreadNamed("ring waker");
        ASSERT_NE(waker, 0) << "no ring waker thread";
        EXPECT_EQ(pf::CurrentTurnNs(waker), pf::kShortTurnNs);
    }
    stop.store(true);
    for (auto& r : rings) r->Interrupt();
    for (auto& t : readers) t.join();
}

// Every frame crosses a pool thread: one woken on a busy core must not wait out another
// thread's turn. A quiet stream (each put once the worker went idle) and a burst both reach the
// handler in order on threads that asked for short turns.
TEST_F(RingWorkerPoolTest, TheHandlerRunsWithShortTurnsThroughAQuietStreamAndABurst) {
    bool probe = false;
    std::thread([&] { probe = pf::RequestShortTurns(); }).join();
    if (!probe) GTEST_SKIP() << "this system's scheduler keeps no turn asked for by an ordinary thread";
    auto ring = std::make_shared<CMessageRing>(CMessageRing::kMinCapacity);
    auto got = std::make_shared<Counter>();
    auto log = std::make_shared<WindowLog>();
    auto longTurns = std::make_shared<std::atomic<int>>(0);
    CRingWorker worker(ring, [got, log, longTurns](const char* m, int n) {
        if (pf::CurrentTurnNs() != pf::kShortTurnNs) longTurns->fetch_add(1);
        const int k = NumberOf(m, n);
        if (k != log->lastOrder + 1) ++log->outOfOrder;
        log->lastOrder = k;
        got->Add();
    }, "short turns");
    ASSERT_TRUE(worker.Start());
    constexpr int kQuiet = 20;
    constexpr int kBurst = 40;
    for (int i = 0; i < kQuiet; ++i) {
        while (!ring->ReaderSleeps()) std::this_thread::yield();
        ring->Put(Order(i));
        ASSERT_TRUE(got->WaitFor(static_cast<uint64_t>(i + 1)));
    }
    {
        const CRingWakeBatch batch;
        for (int i = kQuiet; i < kQuiet + kBurst; ++i) ring->Put(Order(i));
    }
    ASSERT_TRUE(got->WaitFor(kQuiet + kBurst));
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(log->outOfOrder, 0);
    EXPECT_EQ(longTurns->load(), 0);
}

}  // namespace
