/*
 * Exercises message loops that each belong to one thread: how posted, sent and notify messages
 * reach a target, and what senders get when the target, the loop or the wait goes away. Some tests
 * own a loop on the test thread and pump it by hand; others run one on a LoopThread and reach it
 * with Call. Recorder logs deliveries under a lock and can hold its loop inside a handler, so that
 * messages queue up behind it in a known state. AsyncSend puts a blocking send on a thread of its
 * own, so a test can watch it wait and then finish. Targets are unregistered before the objects
 * behind them die.
 */
#include "platform/ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads/Thread.h"
#include "tests/platform/ui/LoopThread.h"

namespace {

using namespace std::chrono_literals;
using pf::HWND;
using pf::LPARAM;
using pf::LRESULT;
using pf::UINT;
using pf::WPARAM;

constexpr UINT kGate = pf::WM_USER + 1;   // the handler waits for the test's gate event
// Recorded and answered at once, so it shows the order, count and results of deliveries.
constexpr UINT kProbe = pf::WM_USER + 2;

// A target that records what it gets, in order.
struct Recorder : pf::MessageTarget {
    struct Entry {
        UINT message;
        WPARAM wParam;
        std::thread::id thread;
    };
    // Logs first, so a message held at the gate is already in the log. The answer depends on
    // wParam, which lets a sender tell its own result from another's: 20 gives 41.
    LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
        {
            // The lock ends with this block, before the gate wait. Held across the wait, it would
            // stop the test thread in Log or Count for as long as the handler is parked.
            std::lock_guard<std::mutex> lk(m);
            log.push_back({message, wParam, std::this_thread::get_id()});
        }
        if (message == kGate) {
            // Tells the test that the loop thread is now inside the handler; messages sent from
            // here on have to queue. The wait after it is bounded, so a test that fails before
            // opening the gate does not hang the loop for good.
            entered.Set();
            gate.Wait(5000);
        }
        return static_cast<LRESULT>(wParam * 2 + 1);
    }
    // Returns a copy, so the caller can walk it without the lock while the loop thread goes on
    // appending.
    std::vector<Entry> Log() {
        std::lock_guard<std::mutex> lk(m);
        return log;
    }
    size_t Count(UINT message) {
        std::lock_guard<std::mutex> lk(m);
        return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](auto& e) { return e.message == message; }));
    }
    std::mutex m;
    std::vector<Entry> log;
    // Both events are manual reset: once set they stay set, so a second kGate message would pass
    // straight through.
    pf::Event gate{pf::Event::ResetMode::Manual};
    pf::Event entered{pf::Event::ResetMode::Manual};
};

// A send that runs on its own thread, so the test can watch it block.
struct AsyncSend {
    // The thread is started in the body, after all members are initialised, because it writes
    // result and done through this. The object must therefore stay where it was built.
    AsyncSend(HWND h, UINT msg, WPARAM wp) {
        thread = std::thread([=, this] {
            result = pf::SendMessage(h, msg, wp, 0);
            done.Set();
        });
    }
    // Joins before the members go, so leaving the scope blocks until the send has returned. A test
    // has to bring about whatever releases the send before that point.
    ~AsyncSend() { thread.join(); }
    // Starts at -1, a value no test here expects, so a 0 read later came from SendMessage itself.
    std::atomic<LRESULT> result{-1};
    pf::Event done{pf::Event::ResetMode::Manual};
    std::thread thread;
};

TEST(MessageLoopTest, SendOnTheOwnerThreadIsADirectCall) {
    pf::MessageLoop loop;
    EXPECT_EQ(pf::MessageLoop::Current(), &loop);
    Recorder r;
    HWND h = pf::RegisterTarget(&r);
    ASSERT_TRUE(h);
    EXPECT_EQ(pf::SendMessage(h, kProbe, 20, 0), 41);
    ASSERT_EQ(r.Log().size(), 1u);  // handled before SendMessage returned, without a pump
    EXPECT_TRUE(pf::SendNotifyMessage(h, kProbe, 1, 0));
    EXPECT_EQ(r.Log().size(), 2u);
    // Zero handled: neither the send nor the notify left anything in the queue, as both ran
    // directly on the owner thread.
    EXPECT_EQ(loop.PumpPending(), 0u);
    EXPECT_EQ(pf::GetTarget(h), &r);
    EXPECT_EQ(pf::GetWindowThreadId(h), std::this_thread::get_id());
    pf::UnregisterTarget(h);
}

TEST(MessageLoopTest, FunctionTargetsAndNoLoopNoHandle) {
    // The thread has no MessageLoop, so registering yields a null handle instead of a target
    // nothing could serve.
    std::thread noLoop([] { EXPECT_FALSE(pf::RegisterTarget([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; })); });
    noLoop.join();
    pf::MessageLoop loop;
    HWND h = pf::RegisterTarget([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m; });
    EXPECT_EQ(pf::SendMessage(h, 77), 77);
    EXPECT_TRUE(pf::UnregisterTarget(h));
    EXPECT_FALSE(pf::UnregisterTarget(h));
}

TEST(MessageLoopTest, MessagesToADestroyedWindowAreDroppedAndItsHandleIsNeverReused) {
    pf::MessageLoop loop;
    auto r = std::make_unique<Recorder>();
    HWND h = pf::RegisterTarget(r.get());
    EXPECT_TRUE(pf::PostMessage(h, kProbe, 1, 0));
    EXPECT_TRUE(pf::UnregisterTarget(h));
    r.reset();  // freed: a delivery now would be a use after free
    // The post was accepted while the target was alive, yet it is neither delivered nor counted
    // once the target is unregistered.
    EXPECT_EQ(loop.PumpPending(), 0u);
    EXPECT_FALSE(pf::IsWindow(h));
    EXPECT_FALSE(pf::PostMessage(h, kProbe, 2, 0));
    EXPECT_EQ(pf::SendMessage(h, kProbe, 3, 0), 0);
    EXPECT_FALSE(pf::SendNotifyMessage(h, kProbe, 3, 0));
    EXPECT_EQ(pf::SetTimer(h, 1, 100), 0u);
    EXPECT_FALSE(pf::PostMessage(HWND(), kProbe, 0, 0));

    Recorder r2;
    HWND h2 = pf::RegisterTarget(&r2);
    EXPECT_NE(h2, h);
    EXPECT_FALSE(pf::PostMessage(h, kProbe, 4, 0));
    loop.PumpPending();
    EXPECT_TRUE(r2.Log().empty());
    pf::UnregisterTarget(h2);
}

TEST(MessageLoopTest, HandlesCarriedInParametersRoundTrip) {
    // The value needs more than 32 bits, so a conversion that cut it to 32 would fail the round
    // trip.
    HWND h = HWND::FromValue(0x123456789ull);
    EXPECT_EQ(HWND::FromLParam(h.ToLParam()), h);
    EXPECT_EQ(HWND::FromWParam(h.ToWParam()), h);
    HWND none = nullptr;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
}

TEST(MessageLoopTest, SentMessagesGoBeforePostedOnesInSendingOrder) {
    // Declared before the Recorder and so destroyed after it: the loop still runs when the
    // Recorder dies, which is why the handle has to be unregistered first.
    testui::LoopThread ui;
    Recorder r;
    HWND h = ui.Call([&] { return pf::RegisterTarget(&r); });
    ASSERT_TRUE(pf::PostMessage(h, kGate, 0, 0));
    ASSERT_EQ(r.entered.Wait(5000), pf::WaitResult::Signalled);
    // The loop is busy inside kGate; queue posted and sent messages behind it.
    pf::PostMessage(h, kProbe, 100, 0);
    pf::PostMessage(h, kProbe, 101, 0);
    // A notify from another thread returns without waiting for the handler. SendMessage here would
    // block, since the gate is opened by this same thread further down.
    pf::SendNotifyMessage(h, kProbe, 200, 0);
    pf::SendNotifyMessage(h, kProbe, 201, 0);
    r.gate.Set();
    // Also serves as the wait for the queue: the expected order includes 100 and 101, so this call
    // has to run behind both posts before the log is read.
    ui.Call([&] { pf::UnregisterTarget(h); return 0; });
    std::vector<WPARAM> order;
    for (auto& e : r.Log()) order.push_back(e.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{0, 200, 201, 100, 101}));
    for (auto& e : r.Log()) EXPECT_EQ(e.thread, ui.Id());
}

TEST(MessageLoopTest, CrossThreadSendsReturnEachCallerItsOwnResultInOrder) {
    testui::LoopThread ui;
    Recorder r;
    HWND h = ui.Call([&] { return pf::RegisterTarget(&r); });
    constexpr int kSenders = 4, kEach = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (int i = 0; i < kEach; ++i) {
                // Packs the sender into the high part and its counter into the low 16 bits. Sender
                // 3 at step 5 sends 196613 and must get 393227. kEach must not exceed 65536, or
                // the counter would spill into the sender number.
                WPARAM wp = static_cast<WPARAM>(s) << 16 | static_cast<WPARAM>(i);
                if (pf::SendMessage(h, kProbe, wp, 0) != static_cast<LRESULT>(wp * 2 + 1)) ++wrong;
            }
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(wrong.load(), 0);
    auto log = r.Log();
    ASSERT_EQ(log.size(), static_cast<size_t>(kSenders * kEach));
    // The next counter expected from each sender. Messages of different senders may interleave
    // freely; within one sender a gap, repeat or swap breaks the match.
    std::vector<int> next(kSenders, 0);
    for (auto& e : log) {
        EXPECT_EQ(e.thread, ui.Id());
        int s = static_cast<int>(e.wParam >> 16), i = static_cast<int>(e.wParam & 0xFFFF);
        EXPECT_EQ(i, next[s]++);  // each sender's messages arrive in its order
    }
    ui.Call([&] { pf::UnregisterTarget(h); return 0; });
}

TEST(MessageLoopTest, SendToAWindowDestroyedWhileWaitingReturnsZero) {
    testui::LoopThread ui;
    // Two targets on one loop: the first keeps the loop busy while the second, whose handler is
    // not running, is destroyed. Unregistering a target inside its own handler would wait for that
    // handler instead.
    Recorder gateKeeper, victim;
    HWND g = ui.Call([&] { return pf::RegisterTarget(&gateKeeper); });
    HWND v = ui.Call([&] { return pf::RegisterTarget(&victim); });
    pf::PostMessage(g, kGate, 0, 0);
    ASSERT_EQ(gateKeeper.entered.Wait(5000), pf::WaitResult::Signalled);
    {
        AsyncSend send(v, kProbe, 5);
        EXPECT_EQ(send.done.Wait(50), pf::WaitResult::TimedOut);  // blocked: the loop is busy
        EXPECT_TRUE(pf::UnregisterTarget(v));                     // from this thread, meanwhile
        ASSERT_EQ(send.done.Wait(5000), pf::WaitResult::Signalled);
        EXPECT_EQ(send.result.load(), 0);
        EXPECT_FALSE(gateKeeper.gate.IsSet());  // returned without the loop's help
    }
    gateKeeper.gate.Set();
    ui.Call([&] { pf::UnregisterTarget(g); return 0; });
    EXPECT_EQ(victim.Count(kProbe), 0u);
}

TEST(MessageLoopTest, AbortEventMakesABlockedSendReturnZeroAndWithdrawsIt) {
    testui::LoopThread ui;
    Recorder r;
    HWND h = ui.Call([&] { return pf::RegisterTarget(&r); });
    pf::Event stop(pf::Event::ResetMode::Manual);
    // The abort event is shared by senders on different threads: it is set here and releases a
    // send made by AsyncSend's thread.
    pf::SetSendAbortEvent(&stop);
    pf::PostMessage(h, kGate, 0, 0);
    ASSERT_EQ(r.entered.Wait(5000), pf::WaitResult::Signalled);
    {
        AsyncSend send(h, kProbe, 9);
        EXPECT_EQ(send.done.Wait(50), pf::WaitResult::TimedOut);
        stop.Set();
        ASSERT_EQ(send.done.Wait(5000), pf::WaitResult::Signalled);
        EXPECT_EQ(send.result.load(), 0);
    }
    EXPECT_EQ(pf::SendMessage(h, kProbe, 10, 0), 0);  // while set, sends give up at once
    r.gate.Set();
    ui.Call([&] { pf::UnregisterTarget(h); return 0; });
    EXPECT_EQ(r.Count(kProbe), 0u);  // the withdrawn send never ran
    // Cleared before the local event goes out of scope, so later sends do not look at a dead
    // object.
    pf::SetSendAbortEvent(nullptr);
}

TEST(MessageLoopTest, TwoLoopsSendingToEachOtherDoNotDeadlock) {
    testui::LoopThread a, b;
    constexpr UINT kGo = pf::WM_USER + 10, kAsk = pf::WM_USER + 11;
    std::atomic<HWND*> peerOfA{nullptr}, peerOfB{nullptr};
    HWND ha, hb;
    std::atomic<int> arrived{0};
    // Builds a handler around a slot rather than a handle, because neither window's peer exists
    // when the first is registered. The slots are filled before the first kGo is sent.
    auto handler = [&](std::atomic<HWND*>& peer) {
        return [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
            if (m == kAsk) return static_cast<LRESULT>(wp + 1000);
            if (m == kGo) {
                // Neither side sends until both are inside their handlers. Each loop is then
                // blocked in SendMessage and must answer the other's kAsk while it waits: 1 comes
                // back as 1001, 2 as 1002.
                ++arrived;
                while (arrived.load() < 2) std::this_thread::yield();  // both send at once
                return pf::SendMessage(*peer.load(), kAsk, wp, 0);
            }
            return 0;
        };
    };
    ha = a.Call([&] { return pf::RegisterTarget(handler(peerOfA)); });
    hb = b.Call([&] { return pf::RegisterTarget(handler(peerOfB)); });
    peerOfA = &hb;
    peerOfB = &ha;
    auto ra = std::async(std::launch::async, [&] { return pf::SendMessage(ha, kGo, 1, 0); });
    auto rb = std::async(std::launch::async, [&] { return pf::SendMessage(hb, kGo, 2, 0); });
    ASSERT_EQ(ra.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(rb.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ra.get(), 1001);
    EXPECT_EQ(rb.get(), 1002);
    a.Call([&] { return pf::UnregisterTarget(ha); });
    b.Call([&] { return pf::UnregisterTarget(hb); });
}

TEST(MessageLoopTest, JoinOnALoopThreadKeepsHandlingMessagesSentToIt) {
    pf::MessageLoop loop;
    HWND h = pf::RegisterTarget([](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT { return static_cast<LRESULT>(wp) * 3; });
    std::atomic<LRESULT> got{0};
    pf::Thread worker([&] { got = pf::SendMessage(h, kProbe, 14, 0); }, "sends-to-ui");
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Join(5000));  // would time out if the join did not handle the send
    EXPECT_EQ(got.load(), 42);
    pf::UnregisterTarget(h);
}

TEST(MessageLoopTest, WaitHandlingSentForAConditionAndTimesOut) {
    pf::MessageLoop loop;
    std::atomic<bool> flag{false};
    HWND h = pf::RegisterTarget([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        flag = true;
        return 0;
    });
    std::thread t([&] { pf::SendMessage(h, kProbe); });
    // The handler runs on this thread inside the wait. The plain join has to come after it, as
    // std::thread's join handles no messages and the sender would stay blocked.
    EXPECT_TRUE(pf::WaitHandlingSent([&] { return flag.load(); }, 5000));
    t.join();
    pf::Event never;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pf::WaitHandlingSent(never, 30), pf::WaitResult::TimedOut);
    // Allows 2 ms less than the 30 asked for, to absorb clock and timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 28ms);
    pf::UnregisterTarget(h);
}

TEST(MessageLoopTest, UnregisterFromAnotherThreadWaitsForTheRunningHandler) {
    testui::LoopThread ui;
    Recorder r;
    HWND h = ui.Call([&] { return pf::RegisterTarget(&r); });
    pf::PostMessage(h, kGate, 0, 0);
    ASSERT_EQ(r.entered.Wait(5000), pf::WaitResult::Signalled);
    pf::Event unregistered(pf::Event::ResetMode::Manual);
    std::thread t([&] {
        pf::UnregisterTarget(h);
        unregistered.Set();
    });
    // Still blocked after 50 ms because the handler is parked at the gate. This wait is what lets
    // an owner free its target as soon as UnregisterTarget returns.
    EXPECT_EQ(unregistered.Wait(50), pf::WaitResult::TimedOut);
    r.gate.Set();
    EXPECT_EQ(unregistered.Wait(5000), pf::WaitResult::Signalled);
    t.join();
}

TEST(MessageLoopTest, QuitEndsRunWithItsCodeAfterEarlierPosts) {
    {
        pf::MessageLoop loop;
        std::vector<WPARAM> seen;
        HWND h = pf::RegisterTarget([&](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT {
            seen.push_back(wp);
            // The quit is requested while message 2 is already queued, so Run must still deliver 2
            // before it returns 7.
            if (wp == 1) pf::PostQuitMessage(7);
            return 0;
        });
        pf::PostMessage(h, kProbe, 1, 0);
        pf::PostMessage(h, kProbe, 2, 0);
        EXPECT_EQ(loop.Run(), 7);
        EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
        pf::UnregisterTarget(h);
    }
    testui::LoopThread ui;
    ui.Quit(3);
    EXPECT_EQ(ui.ExitCode(), 3);
    EXPECT_FALSE(pf::PostThreadMessage(ui.Id(), kProbe, 0, 0));  // its loop is gone
}

TEST(MessageLoopTest, PumpPendingStopsAtQuitAndRunUntilPutsItBack) {
    pf::MessageLoop loop;
    pf::PostQuitMessage(5);
    loop.PumpPending();
    EXPECT_TRUE(loop.QuitReceived());
    EXPECT_EQ(loop.ExitCode(), 5);

    // A second quit is needed because the pump above used up the first. The condition is never
    // true, so only the quit can end RunUntil, and the new code 6 cannot be mistaken for the old
    // 5.
    pf::PostQuitMessage(6);
    EXPECT_FALSE(loop.RunUntil([] { return false; }));
    EXPECT_EQ(loop.Run(), 6);  // the outer loop still sees the quit
}

TEST(MessageLoopTest, PreTranslateHookAndThreadMessages) {
    pf::MessageLoop loop;
    Recorder r;
    HWND h = pf::RegisterTarget(&r);
    std::vector<UINT> threadMsgs;
    loop.SetThreadMessageHandler([&](const pf::MSG& m) { threadMsgs.push_back(m.message); });
    // Returning true swallows the message: the key down never reaches the Recorder, while the
    // character passes through.
    loop.SetPreTranslateHook([](pf::MSG& m) { return m.message == pf::WM_KEYDOWN; });
    pf::PostMessage(h, pf::WM_KEYDOWN, 1, 0);
    pf::PostMessage(h, pf::WM_CHAR, 2, 0);
    std::thread t([&] { pf::PostThreadMessage(loop.ThreadId(), pf::WM_APP + 5, 0, 0); });
    // Joined before pumping, so the thread message is already queued when PumpPending runs.
    t.join();
    loop.PumpPending();
    ASSERT_EQ(r.Log().size(), 1u);
    EXPECT_EQ(r.Log()[0].message, pf::WM_CHAR);
    EXPECT_EQ(threadMsgs, (std::vector<UINT>{pf::WM_APP + 5}));
    pf::UnregisterTarget(h);
}

TEST(MessageLoopTest, OneLoopPerThread) {
    pf::MessageLoop loop;
    EXPECT_THROW(pf::MessageLoop second, std::logic_error);
    // The failed construction must leave the first loop registered as the thread's current one.
    EXPECT_EQ(pf::MessageLoop::Current(), &loop);
}

TEST(MessageLoopTest, DestroyedLoopAnswersWaitingSendersWithZero) {
    auto r = std::make_shared<Recorder>();
    std::promise<HWND> hp;
    pf::Event go(pf::Event::ResetMode::Manual);
    std::thread ui([&] {
        pf::MessageLoop loop;
        hp.set_value(pf::RegisterTarget(r.get()));
        go.Wait(5000);  // never pumps; the loop is then destroyed with a send queued
    });
    // Waits until the loop thread has registered the target, so the send goes to a live window.
    HWND h = hp.get_future().get();
    AsyncSend send(h, kProbe, 1);
    EXPECT_EQ(send.done.Wait(30), pf::WaitResult::TimedOut);
    // Lets the thread function return, which destroys the loop with the send still unanswered. The
    // sender must then be released with 0, and the handle must be dead for posts and sends alike.
    go.Set();
    ui.join();
    ASSERT_EQ(send.done.Wait(5000), pf::WaitResult::Signalled);
    EXPECT_EQ(send.result.load(), 0);
    EXPECT_FALSE(pf::PostMessage(h, kProbe, 0, 0));
    EXPECT_FALSE(pf::IsWindow(h));
    EXPECT_EQ(pf::SendMessage(h, kProbe, 0, 0), 0);
    EXPECT_EQ(r->Count(kProbe), 0u);
    pf::UnregisterTarget(h);
}

}  // namespace
