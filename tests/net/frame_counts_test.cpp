// Frame accounting: every frame put into the inbound ring is either dispatched, dropped with a
// count, or still waiting; the counts reach the connection log at a reconnect and at exit, and
// each loss event gets one line when it starts and one summary when it is over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "shell/controls/SessionState.h"

namespace {

std::string Md(int i) { return "\x01" "8," + std::to_string(i) + "\x03"; }      // market data
std::string Exec(int i) { return "\x01" "e" + std::to_string(i) + "\x03"; }     // protected

TEST(FrameCounts, EveryFramePutIsTakenDroppedRejectedOrPending) {
    CInboundRing r(4);
    const std::string tooLong(kInboundSlotBytes + 1, 'x');
    auto put = [&](const std::string& f) { return r.Put(f.data(), static_cast<int>(f.size()), '1'); };
    for (int i = 0; i < 3; ++i) put(Exec(i));
    put(Md(0));
    put(Md(1));        // pushes out Md(0)
    put(Md(2));        // pushes out Md(1)
    put(Exec(3));      // waits in the overflow list
    put(tooLong);      // rejected
    CInboundMessage m;
    ASSERT_TRUE(r.Take(m));
    ASSERT_TRUE(r.Take(m));
    put(Md(3));

    const CInboundRingCounts c = r.Counts();
    EXPECT_EQ(c.received, 9u);
    EXPECT_EQ(c.taken, 2u);
    EXPECT_EQ(c.droppedMarketData, 2u);
    EXPECT_EQ(c.rejected, 1u);
    EXPECT_EQ(c.deferred, 1u);
    EXPECT_EQ(c.pending, 4);
    EXPECT_EQ(c.received, c.taken + c.droppedMarketData + c.rejected + static_cast<uint64_t>(c.pending));
    while (r.Take(m)) {
    }
    EXPECT_EQ(r.Counts().taken, 6u);
}

// The global ring and a connection log of its own; the ring is emptied before and after.
class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Drain();
        char dir[] = "/tmp/kv_frames_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ASSERT_TRUE(g_ConnectionLog.Open(dir_ + "/ConnectionStatus.txt", pf::LogStream::Mode::Truncate));
        dispatcher_ = std::make_shared<CPutDataToWindowThread>();
        SetCountedDispatcher(dispatcher_);
        start_ = ReadInboundRingCounts();
    }
    void TearDown() override {
        StopFrameLossLog();
        SetCountedDispatcher(nullptr);
        Drain();
        g_ConnectionLog.Close();
        ::unlink((dir_ + "/ConnectionStatus.txt").c_str());
        ::rmdir(dir_.c_str());
    }
    static void Drain() {
        CInboundMessage m;
        while (TakeInboundFrame(m)) {
        }
    }
    static void Put(const std::string& f, char tag = '1') { PutInboundFrame(f.data(), static_cast<int>(f.size()), tag); }
    std::string Log() const {
        std::ifstream in(dir_ + "/ConnectionStatus.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // Waits (bounded) until the log holds `n` lines containing `what`.
    bool WaitForLines(const std::string& what, size_t n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (Count(Log(), what) >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Fills the ring with market data and goes on: each further frame pushes out the oldest.
    void Overrun(int dropped) {
        const int free = g_InboundRing.Capacity() - g_InboundRing.Pending();
        for (int i = 0; i < free + dropped; ++i) Put(Md(i));
    }

    std::string dir_;
    std::shared_ptr<CPutDataToWindowThread> dispatcher_;
    CInboundRingCounts start_;
};

TEST_F(FrameLogTest, CountsAtAReconnectAddUp) {
    for (int i = 0; i < 3; ++i) Put(Md(i));
    Put("\x01" "8,no end", '1');        // malformed: reaches nobody
    Put("\x01" "Z,other\x03", '9');     // an unknown connection: ignored
    const std::string tooLong(kInboundSlotBytes + 1, 'x');
    Put(tooLong);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(dispatcher_->RunOnePass());
    LogFrameCounts("reconnect");

    // Only this test's frames (the global ring counted earlier tests' too).
    const CInboundRingCounts c = ReadInboundRingCounts();
    EXPECT_EQ(c.received - start_.received, 6u);
    EXPECT_EQ(c.taken - start_.taken, 5u);
    EXPECT_EQ(c.rejected - start_.rejected, 1u);
    EXPECT_EQ(c.pending, 0);
    const std::string want = "Frames at reconnect: received " + std::to_string(c.received) + ", dispatched " +
                             std::to_string(c.taken) + ", dropped " +
                             std::to_string(c.droppedMarketData + c.rejected) + " (ring full " +
                             std::to_string(c.droppedMarketData) + ", too long " + std::to_string(c.rejected) +
                             "), waiting 0; malformed 1, ignored 1; kept waiting " + std::to_string(c.deferred) +
                             " (deepest " + std::to_string(c.overflowPeak) + ", refused past the limit " +
                             std::to_string(c.refusedBehind) + ")";
    EXPECT_NE(Log().find(want), std::string::npos) << Log();
}

TEST_F(FrameLogTest, ALossEventGetsOneLineAtOnceAndOneSummary) {
    ASSERT_TRUE(StartFrameLossLog(200));
    Overrun(5000);
    ASSERT_TRUE(WaitForLines("then quiet", 1)) << Log();
    std::string log = Log();
    EXPECT_EQ(Count(log, "Frames lost after a quiet spell: "), 1u) << log;
    EXPECT_NE(log.find("Frames lost: 5000 in "), std::string::npos) << log;

    // A malformed frame at the dispatcher is a loss too, and starts the next event.
    Drain();
    Put("\x01" "8,no end", '1');
    ASSERT_TRUE(dispatcher_->RunOnePass());
    ASSERT_TRUE(WaitForLines("then quiet", 2)) << Log();
    log = Log();
    EXPECT_EQ(Count(log, "Frames lost after a quiet spell: "), 2u) << log;
    EXPECT_NE(log.find("Frames lost: 1 in "), std::string::npos) << log;
    EXPECT_NE(log.find("malformed 1"), std::string::npos) << log;
}

TEST_F(FrameLogTest, TheDispatcherThreadBringsTheLossLogAndStopsIt) {
    auto thread = StartPutDataThread(dispatcher_);
    Put("\x01" "8,no end", '1');
    ASSERT_TRUE(WaitForLines("Frames lost after a quiet spell: 1 so far", 1)) << Log();
    EXPECT_TRUE(StopPutDataThread(*thread));
    // Stopped with the dispatcher: a later loss is only counted.
    const uint64_t dropped = ReadInboundRingCounts().droppedMarketData;
    Overrun(1);
    EXPECT_EQ(ReadInboundRingCounts().droppedMarketData, dropped + 1);
}

}  // namespace
