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
    std::atomic<uint64_t> outOfOrder{0};
    std::atomic<uint64_t> concurrent{0};   // passes that overlapped another
    pf::Event took{pf::Event::ResetMode::Auto, false};
    // The thread that took each frame (guarded by its own lock; read once the feed is done).
    std::mutex m;
    std::vector<std::thread::id> takers;

protected:
    void DispatchTaken(CInboundMessage* m, int count) override {
        if (inPass_.exchange(true)) concurrent.fetch_add(1);
        {
            const std::lock_guard<std::mutex> lock(this->m);
            takers.insert(takers.end(), static_cast<size_t>(count), std::this_thread::get_id());
        }
        for (int i = 0; i < count; ++i) {
            if (m[i].text[1] != 'e') continue;
            if (std::stoll(std::string(m[i].text + 2, static_cast<size_t>(m[i].length - 3))) !=
                static_cast<long long>(executions.load()))
                outOfOrder.fetch_add(1);
            executions.fetch_add(1);
        }
        frames.fetch_add(static_cast<uint64_t>(count));
        inPass_.store(false);
        took.Set();
    }

private:
    std::atomic<bool> inPass_{false};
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
// the reading thread at the end of the round (no hop to a sleeping core), and the dispatcher
// sleeps on, still woken by the next put made outside a round. Bursts larger than one pass leave
// the rest to the dispatcher: every execution arrives once, in order, one pass at a time.
TEST_F(DispatcherThread, AQuietFeedIsDispatchedOnTheReadingThreadInTheReadersOrder) {
    const CWireScrambler scrambler;
    const auto table = scrambler.ServerTable(ServerConnection::Main, WireDirection::Receive);
    auto d = std::make_shared<WatchedDispatcher>();
    auto thread = StartPutDataThread(d);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    int executions = 0;
    auto round = [&](int frames) {
        std::string wire;
        for (int i = 0; i < frames; ++i) wire += Exec(executions++);
        CWireScrambler::Apply(table, wire.data(), wire.size());
        BeginInboundRound();
        cutter.FeedToInboundRing(wire.data(), wire.size());
        EndInboundRound();
    };
    auto takerOf = [&](size_t frame) {
        const std::lock_guard<std::mutex> lock(d->m);
        return frame < d->takers.size() ? d->takers[frame] : std::thread::id{};
    };

    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    round(1);
    EXPECT_EQ(d->executions.load(), 1u) << "not dispatched before the round ended";
    EXPECT_EQ(takerOf(0), std::this_thread::get_id());
    EXPECT_TRUE(g_InboundRing.ReaderSleeps()) << "the next put would not wake the dispatcher";

    // Outside a round a put wakes the dispatcher, which takes it on its own thread.
    const std::string f = Exec(executions++);
    PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
    ASSERT_TRUE(WaitUntil([&] { return d->executions.load() == 2; }));
    EXPECT_NE(takerOf(1), std::this_thread::get_id());

    // Bursts of every size, some while the dispatcher is still busy with the last.
    for (int i = 0; i < 400; ++i) {
        round(1 + (i * 37) % (3 * CPutDataToWindowThread::kTakeBatch));
        if (i % 3 == 0) ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return d->executions.load() == static_cast<uint64_t>(executions); }));
    EXPECT_TRUE(StopPutDataThread(*thread, 10000));
    EXPECT_EQ(d->outOfOrder.load(), 0u);
    EXPECT_EQ(d->concurrent.load(), 0u);
    const std::lock_guard<std::mutex> lock(d->m);
    EXPECT_GT(std::count(d->takers.begin(), d->takers.end(), std::this_thread::get_id()), 0);
    EXPECT_GT(std::count_if(d->takers.begin(), d->takers.end(), [](std::thread::id t) { return t != std::this_thread::get_id(); }), 1);
}

}  // namespace
