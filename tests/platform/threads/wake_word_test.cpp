#include "platform/threads/WakeWord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WakeWord, AWaitOnAChangedWordReturnsAndASleeperWakesOnAChange) {
    std::atomic<uint32_t> word{1};
    pf::WaitOnWord(word, 0);   // not the expected value: no sleep at all

    std::atomic<bool> asleep{false};
    std::thread sleeper([&] {
        asleep.store(true);
        while (word.load() == 1) pf::WaitOnWord(word, 1);
    });
    while (!asleep.load()) std::this_thread::yield();
    word.store(2);
    pf::WakeWordWaiters(word, 1);
    sleeper.join();   // a lost wake-up hangs here, and the test's time-out says so
    EXPECT_EQ(word.load(), 2u);
}

}  // namespace
