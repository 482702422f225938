#include "platform/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Collects thread log lines; restores the default sink when done.
class LogCapture {
    struct Store {
        std::mutex m;
        std::vector<std::string> v;
    };

public:
    LogCapture() : lines_(std::make_shared<Store>()) {
        auto lines = lines_;
        pf::SetThreadLogSink([lines](std::string_view line) {
            std::lock_guard<std::mutex> lk(lines->m);
            lines->v.emplace_back(line);
        });
    }
    ~LogCapture() { pf::SetThreadLogSink({}); }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lk(lines_->m);
        return lines_->v;
    }

private:
    std::shared_ptr<Store> lines_;
};

TEST(ThreadTest, CreatedSuspendedRunsOnlyAfterStart) {
    std::atomic<bool> ran{false};
    pf::Thread t([&] { ran = true; }, "suspended");
    t.SetPriority(pf::ThreadPriority::AboveNormal);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(t.IsStarted());
    EXPECT_EQ(t.GetPriority(), pf::ThreadPriority::AboveNormal);
    ASSERT_TRUE(t.Resume());
    EXPECT_FALSE(t.Start());  // once only
    EXPECT_TRUE(t.Join(2000));
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(t.HasEnded());
    EXPECT_TRUE(t.EndedEvent().IsSet());
    EXPECT_TRUE(t.Join(0));  // already joined: still reports the end
}

TEST(ThreadTest, CooperativeStopThroughFlagAndEvent) {
    std::atomic<int> passes{0};
    pf::Thread t([&](const pf::StopToken& st) {
        while (!st.WaitForStop(1)) ++passes;
    });
    ASSERT_TRUE(t.Start());
    while (passes.load() < 3) std::this_thread::sleep_for(1ms);
    LogCapture log;
    t.RequestStop();
    EXPECT_TRUE(t.StopRequested());
    EXPECT_TRUE(t.StopEvent().IsSet());
    EXPECT_TRUE(t.Join(2000));
    EXPECT_FALSE(t.IsDetached());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ThreadTest, DestructorStopsAndJoinsARunningThread) {
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        pf::Thread t([stopped](const pf::StopToken& st) {
            st.StopEvent().Wait();
            *stopped = true;
        });
        ASSERT_TRUE(t.Start());
    }
    EXPECT_TRUE(stopped->load());
}

// A worker that ignores the stop request: the join gives up, the thread is detached and
// logged once, and what the body uses stays valid after every owner outside it has let go.
TEST(ThreadTest, WorkerIgnoringStopIsDetachedAndKeepsItsState) {
    LogCapture log;
    pf::Event release(pf::Event::ResetMode::Manual);
    pf::Event done(pf::Event::ResetMode::Manual);
    auto data = std::make_shared<std::vector<int>>(1000, 1);
    auto sum = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<std::vector<int>> watch = data;

    auto t = std::make_unique<pf::Thread>(
        [data, release, done, sum]() mutable {
            release.Wait();  // deaf to the stop request
            for (auto& v : *data) v += 1;
            *sum = std::accumulate(data->begin(), data->end(), 0);
            done.Set();
        },
        "deaf-worker");
    ASSERT_TRUE(t->Start());
    t->RequestStop();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(t->Join(50));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 45ms);
    EXPECT_TRUE(t->IsDetached());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("deaf-worker"), std::string::npos);

    t.reset();     // the handle is gone ...
    data.reset();  // ... and so is every outside owner of the data
    EXPECT_FALSE(watch.expired());
    release.Set();
    ASSERT_EQ(done.Wait(5000), pf::WaitResult::Signalled);
    EXPECT_EQ(sum->load(), 2000);
    EXPECT_EQ(log.Lines().size(), 1u);  // destroying the detached handle logs nothing more
}

class DeafWorker : public pf::Worker {
public:
    DeafWorker(pf::Event release, pf::Event done) : release_(release), done_(done) {}
    void Run() override {
        release_.Wait();
        seenStop_ = StopRequested();
        for (int i = 0; i < 100; ++i) values_.push_back(i);
        done_.Set();
    }
    std::atomic<bool> seenStop_{false};

private:
    pf::Event release_, done_;
    std::vector<int> values_;  // touched after the Thread handle is destroyed
};

TEST(ThreadTest, WorkerSubclassOutlivesItsThreadHandle) {
    LogCapture log;
    pf::Event release(pf::Event::ResetMode::Manual), done(pf::Event::ResetMode::Manual);
    auto worker = std::make_shared<DeafWorker>(release, done);
    std::weak_ptr<DeafWorker> watch = worker;
    {
        pf::Thread t(worker, "deaf-subclass");
        t.SetJoinTimeoutOnDestroy(30);
        ASSERT_TRUE(t.Start());
        worker.reset();
    }  // the destructor asks it to stop, gives up after 30 ms and detaches it
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("deaf-subclass"), std::string::npos);
    ASSERT_FALSE(watch.expired());
    release.Set();
    ASSERT_EQ(done.Wait(5000), pf::WaitResult::Signalled);
}

TEST(ThreadTest, ExceptionInBodyIsLoggedAndEndsTheThread) {
    LogCapture log;
    pf::Thread t([] { throw std::runtime_error("boom"); }, "thrower");
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(t.Join(2000));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("boom"), std::string::npos);
}

}  // namespace
