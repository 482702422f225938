// The receive path in batches: the socket's cutter puts a whole read under one hold of the ring's
// lock, the dispatcher takes a batch under one, and sleeps on the ring's wake descriptor until a
// put wakes it. Batches must keep every rule of the frame-at-a-time ring.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/FrameCutter.h"
#include "net/InboundRing.h"
#include "platform/threads/Event.h"
#include "shell/controls/SessionState.h"

namespace {

std::string Md(int n) { return "\x01" "2" + std::to_string(n) + "\x03"; }
std::string Exec(int n) { return "\x01" "e" + std::to_string(n) + "\x03"; }

std::vector<std::string> Drain(CInboundRing& r) {
    std::vector<std::string> out;
    CInboundMessage m;
    while (r.Take(m)) out.emplace_back(m.text, static_cast<size_t>(m.length));
    return out;
}

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

void ExpectSameCounts(const CInboundRing& a, const CInboundRing& b) {
    const CInboundRingCounts x = a.Counts(), y = b.Counts();
    EXPECT_EQ(x.received, y.received);
    EXPECT_EQ(x.taken, y.taken);
    EXPECT_EQ(x.droppedMarketData, y.droppedMarketData);
    EXPECT_EQ(x.rejected, y.rejected);
    EXPECT_EQ(x.deferred, y.deferred);
    EXPECT_EQ(x.pending, y.pending);
    EXPECT_EQ(x.received, x.taken + x.droppedMarketData + x.rejected + static_cast<uint64_t>(x.pending));
}

// A batch put and a batch take do exactly what the same frames one at a time do: the same
// frames out in the same order, the same drops, deferrals and rejects, across wrap-arounds and
// full rings, with takes of every size in between.
TEST(WireBatch, BatchesBehaveAsFramesOneAtATime) {
    const std::string tooLong(kInboundSlotBytes + 1, 'x');
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int slots : {1, 3, 8}) {
        CInboundRing single(slots), batched(slots);
        std::vector<std::string> fromSingle, fromBatched;
        int n = 0;
        for (int round = 0; round < 200; ++round) {
            CFrameBatch batch;
            const int frames = static_cast<int>(next() % 12);
            for (int i = 0; i < frames; ++i, ++n) {
                const unsigned kind = next() % 10;
                const std::string f = kind < 6 ? Md(n) : kind < 9 ? Exec(n) : tooLong;
                ASSERT_TRUE(batch.Add(f.data(), static_cast<int>(f.size())));
                single.Put(f.data(), static_cast<int>(f.size()), '1');
            }
            EXPECT_LE(batched.PutBatch(batch, '1'), frames);
            const int take = static_cast<int>(next() % 6);
            CInboundMessage one;
            for (int i = 0; i < take && single.Take(one); ++i) fromSingle.emplace_back(one.text, static_cast<size_t>(one.length));
            std::vector<CInboundMessage> many(static_cast<size_t>(take) + 1);
            const int got = batched.TakeBatch(many.data(), take);
            for (int i = 0; i < got; ++i) {
                EXPECT_EQ(many[static_cast<size_t>(i)].text[many[static_cast<size_t>(i)].length], '\0');
                fromBatched.emplace_back(many[static_cast<size_t>(i)].text, static_cast<size_t>(many[static_cast<size_t>(i)].length));
            }
            ASSERT_EQ(fromSingle, fromBatched) << "slots " << slots << " round " << round;
            ExpectSameCounts(single, batched);
        }
        EXPECT_EQ(Drain(single), Drain(batched));
        ExpectSameCounts(single, batched);
    }
}

// A read larger than one batch (more frames than a batch holds) reaches the ring whole and in
// order; a frame split across reads is joined.
TEST(WireBatch, CutterFlushesAFullBatchAndGoesOn) {
    const CWireScrambler scrambler;
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    const int frames = CFrameBatch::kMaxFrames * 3 + 5;
    std::string wire;
    for (int i = 0; i < frames; ++i) wire += Md(i);
    CWireScrambler::Apply(scrambler.ServerTable(ServerConnection::Main, WireDirection::Receive), wire.data(), wire.size());
    CInboundRing ring(frames);
    pf::CriticalSection lock;
    const size_t split = wire.size() - 3;  // inside the last frame
    cutter.FeedToRing(wire.data(), split, ring, lock);
    EXPECT_EQ(ring.Pending(), frames - 1);
    cutter.FeedToRing(wire.data() + split, wire.size() - split, ring, lock);
    const auto out = Drain(ring);
    ASSERT_EQ(out.size(), static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], Md(i));
    EXPECT_EQ(ring.DroppedMarketData(), 0u);
}

// The reader's sleep: it may not sleep with frames pending; a put wakes a sleeping reader
// through the descriptor, and a put to a reader that is awake makes no system call (the
// descriptor stays quiet).
TEST(WireBatch, APutWakesOnlyASleepingReader) {
    CInboundRing ring(4);
    const int fd = ring.WakeHandle();
    ASSERT_GE(fd, 0);
    const std::string f = Md(1);

    ring.Put(f.data(), static_cast<int>(f.size()), '1');
    EXPECT_FALSE(Readable(fd, 0)) << "a reader that is awake was signalled";
    EXPECT_FALSE(ring.PrepareToSleep()) << "slept with a frame pending";
    EXPECT_FALSE(ring.ReaderSleeps());
    Drain(ring);

    ASSERT_TRUE(ring.PrepareToSleep());
    EXPECT_TRUE(ring.ReaderSleeps());
    CFrameBatch batch;
    batch.Add(f.data(), static_cast<int>(f.size()));
    ring.PutBatch(batch, '1');
    EXPECT_TRUE(Readable(fd, 5000));
    EXPECT_FALSE(ring.ReaderSleeps());
    ring.EndSleep();
    EXPECT_FALSE(Readable(fd, 0)) << "the wake was not consumed";

    // A rejected frame wakes nobody: there is nothing to take.
    Drain(ring);
    ASSERT_TRUE(ring.PrepareToSleep());
    ring.Put(f.data(), 0, '1');
    EXPECT_FALSE(Readable(fd, 0));
    ring.EndSleep();
}

// A dispatcher whose hand-over tells the test what it took.
class WatchedDispatcher : public CPutDataToWindowThread {
public:
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> executions{0};
    std::atomic<uint64_t> outOfOrder{0};   // executions out of their order
    std::atomic<uint64_t> seqOutOfOrder{0};  // frames whose numbers do not rise
    std::atomic<uint64_t> concurrent{0};   // passes that overlapped another
    pf::Event took{pf::Event::ResetMode::Auto, false};
    // The thread that took each frame and its type byte (guarded by its own lock; read once the
    // feed is done).
    std::mutex m;
    std::vector<std::thread::id> takers;
    std::vector<char> types;
    // While set, a pass on the dispatcher's own thread (not `notHeldOn`) says so and waits for it
    // to be cleared.
    std::atomic<bool> holdOwnPass{false};
    std::thread::id notHeldOn;
    pf::Event ownPassHeld{pf::Event::ResetMode::Manual, false};
    pf::Event releaseOwnPass{pf::Event::ResetMode::Manual, false};

protected:
    void DispatchTaken(CInboundMessage* m, int count) override {
        if (inPass_.exchange(true)) concurrent.fetch_add(1);
        if (holdOwnPass.load() && std::this_thread::get_id() != notHeldOn) {
            ownPassHeld.Set();
            releaseOwnPass.Wait(20000);
        }
        {
            const std::lock_guard<std::mutex> lock(this->m);
            takers.insert(takers.end(), static_cast<size_t>(count), std::this_thread::get_id());
            for (int i = 0; i < count; ++i) types.push_back(m[i].text[1]);
        }
        for (int i = 0; i < count; ++i) {
            const long long n = std::stoll(std::string(m[i].text + 2, static_cast<size_t>(m[i].length - 3)));
            if (n <= lastSeq_) seqOutOfOrder.fetch_add(1);
            lastSeq_ = n;
            if (m[i].text[1] != 'e') continue;
            if (n != static_cast<long long>(executions.load()) && !globalSeq) outOfOrder.fetch_add(1);
            executions.fetch_add(1);
        }
        frames.fetch_add(static_cast<uint64_t>(count));
        inPass_.store(false);
        took.Set();
    }

public:
    bool globalSeq = false;   // frames are numbered across kinds, not executions on their own

private:
    std::atomic<bool> inPass_{false};
    long long lastSeq_ = -1;   // written in passes, which never overlap
};

class DispatcherThread : public ::testing::Test {
protected:
    void SetUp() override {
        g_StopEvent.Reset();
        CInboundMessage m;
        while (TakeInboundFrame(m)) {
        }
    }
    void TearDown() override {
        CInboundMessage m;
        while (TakeInboundFrame(m)) {
        }
    }
    static bool WaitUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Asleep with nothing to do, the dispatcher is woken by a frame (not by a clock), and a stop
// wakes it too.
TEST_F(DispatcherThread, SleepsUntilAFrameOrAStopWakesIt) {
    auto d = std::make_shared<WatchedDispatcher>();
    auto thread = StartPutDataThread(d);
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    for (int i = 0; i < 3; ++i) {
        const std::string f = Exec(i);
        PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
        ASSERT_EQ(d->took.Wait(10000), pf::WaitResult::Signalled);
        ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); })) << "did not go back to sleep";
    }
    EXPECT_EQ(d->executions.load(), 3u);
    EXPECT_TRUE(StopPutDataThread(*thread, 10000));
    EXPECT_TRUE(g_PutDataEndedEvent.IsSet());
}

// The program's two threads: a socket thread cutting reads into the ring as fast as it can, the
// dispatcher taking. Quotes may be lost to a full ring (counted); executions never, and they
// arrive in order.
TEST_F(DispatcherThread, SocketThreadAndDispatcherLoseNoProtectedFrame) {
    const CWireScrambler scrambler;
    std::string wire;
    constexpr int kFrames = 60000;
    int executions = 0;
    for (int i = 0; i < kFrames; ++i) wire += (i % 20 == 0) ? Exec(executions++) : Md(i);
    CWireScrambler::Apply(scrambler.ServerTable(ServerConnection::Main, WireDirection::Receive), wire.data(), wire.size());

    const CInboundRingCounts before = ReadInboundRingCounts();
    auto d = std::make_shared<WatchedDispatcher>();
    auto thread = StartPutDataThread(d);
    std::thread socket([&] {
        CFrameCutter cutter(ServerConnection::Main, scrambler);
        for (size_t at = 0; at < wire.size(); at += 1024)
            cutter.FeedToInboundRing(wire.data() + at, std::min<size_t>(1024, wire.size() - at));
    });
    socket.join();
    ASSERT_TRUE(WaitUntil([&] { return d->executions.load() == static_cast<uint64_t>(executions); }));
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.Pending() == 0; }));
    EXPECT_TRUE(StopPutDataThread(*thread, 10000));

    const CInboundRingCounts after = ReadInboundRingCounts();
    EXPECT_EQ(d->outOfOrder.load(), 0u);
    EXPECT_EQ(after.received - before.received, static_cast<uint64_t>(kFrames));
    EXPECT_EQ(after.received - before.received,
              (after.taken - before.taken) + (after.droppedMarketData - before.droppedMarketData) +
                  (after.rejected - before.rejected));
    EXPECT_EQ(d->frames.load(), after.taken - before.taken);
}

// The socket reactor's wake-up: a frame that a put owes the sleeping dispatcher is dispatched on
// the reading thread at the end of the round (no hop to a sleeping core) when nothing it reaches
// may wait, and the dispatcher sleeps on, still woken by the next put made outside a round. An
// execution (the trade engine writes its log and may ask the trader) is never dispatched there:
// the reading thread stops at it and leaves it, with the rest of its batch, to the dispatcher
// thread. Bursts larger than one pass leave the rest to the dispatcher: every frame arrives once,
// in order, one pass at a time.
TEST_F(DispatcherThread, AQuietFeedIsDispatchedOnTheReadingThreadUpToAFrameThatMayWait) {
    const CWireScrambler scrambler;
    const auto table = scrambler.ServerTable(ServerConnection::Main, WireDirection::Receive);
    auto d = std::make_shared<WatchedDispatcher>();
    d->globalSeq = true;
    auto thread = StartPutDataThread(d);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    int next = 0;
    int executions = 0;
    // `kinds`: 'q' a quote, 'e' an execution, numbered across both.
    auto round = [&](const std::string& kinds) {
        std::string wire;
        for (char k : kinds) {
            if (k == 'e') ++executions;
            wire += k == 'e' ? Exec(next++) : Md(next++);
        }
        CWireScrambler::Apply(table, wire.data(), wire.size());
        BeginInboundRound();
        cutter.FeedToInboundRing(wire.data(), wire.size());
        EndInboundRound();
    };
    auto takerOf = [&](size_t frame) {
        const std::lock_guard<std::mutex> lock(d->m);
        return frame < d->takers.size() ? d->takers[frame] : std::thread::id{};
    };
    const std::thread::id self = std::this_thread::get_id();

    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    round("q");
    EXPECT_EQ(d->frames.load(), 1u) << "not dispatched before the round ended";
    EXPECT_EQ(takerOf(0), self);
    EXPECT_TRUE(g_InboundRing.ReaderSleeps()) << "the next put would not wake the dispatcher";

    // Outside a round a put wakes the dispatcher, which takes it on its own thread.
    const std::string f = Md(next++);
    PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
    ASSERT_TRUE(WaitUntil([&] { return d->frames.load() == 2; }));
    EXPECT_NE(takerOf(1), self);

    // Quotes before an execution on the reading thread; the execution and what follows it on the
    // dispatcher's.
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    const uint64_t left = FramesLeftByReactor();
    round("qqeq");
    ASSERT_TRUE(WaitUntil([&] { return d->frames.load() == 6; }));
    EXPECT_EQ(takerOf(2), self);
    EXPECT_EQ(takerOf(3), self);
    EXPECT_NE(takerOf(4), self) << "the execution was dispatched on the reading thread";
    EXPECT_NE(takerOf(5), self) << "a frame after the execution overtook it";
    EXPECT_EQ(FramesLeftByReactor() - left, 2u);

    // Bursts of every size and mix, some while the dispatcher is still busy with the last.
    for (int i = 0; i < 400; ++i) {
        std::string kinds(static_cast<size_t>(1 + (i * 37) % (3 * CPutDataToWindowThread::kTakeBatch)), 'q');
        if (i % 4 == 1) kinds[kinds.size() / 2] = 'e';
        if (i % 7 == 3) kinds.back() = 'e';
        round(kinds);
        if (i % 3 == 0) ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return d->frames.load() == static_cast<uint64_t>(next); }));
    EXPECT_TRUE(StopPutDataThread(*thread, 10000));
    EXPECT_EQ(d->executions.load(), static_cast<uint64_t>(executions));
    EXPECT_EQ(d->seqOutOfOrder.load(), 0u);
    EXPECT_EQ(d->concurrent.load(), 0u);
    const std::lock_guard<std::mutex> lock(d->m);
    size_t onReader = 0, executionsOnReader = 0;
    for (size_t i = 0; i < d->takers.size(); ++i) {
        if (d->takers[i] != self) continue;
        ++onReader;
        if (d->types[i] == 'e') ++executionsOnReader;
    }
    EXPECT_GT(onReader, 0u);
    EXPECT_EQ(executionsOnReader, 0u);
    EXPECT_GT(std::count_if(d->takers.begin(), d->takers.end(), [&](std::thread::id t) { return t != self; }), 1);
}

// One pass at a time: while the dispatcher's own pass is under way, the reading thread never runs
// one beside it, even when the ring still says the reader sleeps (as it does when the dispatcher
// woke for another reason than a put). Both would share the dispatcher's batch and its order.
TEST_F(DispatcherThread, TheReadingThreadNeverPassesBesideTheDispatcher) {
    auto d = std::make_shared<WatchedDispatcher>();
    d->globalSeq = true;
    d->notHeldOn = std::this_thread::get_id();
    auto thread = StartPutDataThread(d);
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    d->holdOwnPass = true;
    int next = 0;
    const std::string first = Md(next++);
    PutInboundFrame(first.data(), static_cast<int>(first.size()), '1');
    ASSERT_EQ(d->ownPassHeld.Wait(10000), pf::WaitResult::Signalled);

    // The dispatcher is inside its pass; the ring is told it sleeps, so a round's put owes it a
    // wake and the round's end offers the pass to the reading thread.
    g_InboundRing.ReaderStaysAsleep();
    ASSERT_TRUE(g_InboundRing.ReaderSleeps());
    const std::string second = Md(next++);
    BeginInboundRound();
    PutInboundFrame(second.data(), static_cast<int>(second.size()), '1');
    EndInboundRound();
    EXPECT_EQ(d->concurrent.load(), 0u) << "the reading thread ran a pass beside the dispatcher's";
    EXPECT_EQ(d->frames.load(), 0u);

    d->holdOwnPass = false;
    d->releaseOwnPass.Set();
    ASSERT_TRUE(WaitUntil([&] { return d->frames.load() == 2; }));
    EXPECT_TRUE(StopPutDataThread(*thread, 10000));
    EXPECT_EQ(d->seqOutOfOrder.load(), 0u);
    const std::lock_guard<std::mutex> lock(d->m);
    ASSERT_EQ(d->takers.size(), 2u);
    EXPECT_NE(d->takers[1], std::this_thread::get_id());
}

}  // namespace
