// The option order throttle: one order per underlying, exchange and direction every 15 whole
// seconds on AMEX, PHIL and PSE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "trading/TradeEngine.h"

namespace {

// Each table case builds one throttle on a clock it can move and replays its attempts in order, so
// a result depends on the attempts before it. Check asks and records in one call: 1 lets the order
// through and starts its wait, 0 refuses it and leaves the running wait alone. Allows only asks
// and Take records, which the last test keeps apart. The injected clocks count seconds, while the
// default clock is driven through the platform's, in milliseconds.
struct Attempt {
    int64_t at;           // seconds since the first attempt of the case
    const char* symbol;
    const char* exchange;
    char side;
    char right;           // '1' call, '0' put
    int expected;
};

// The attempts share one throttle and run in the order listed, so their times must not go
// backwards.
struct ThrottleCase {
    const char* name;
    std::vector<Attempt> attempts;
};

TEST(OptionOrderThrottle, Cases) {
    const std::vector<ThrottleCase> cases = {
        {"same direction waits 15 whole seconds",
         {{0, "MSFT", "AMEX", 'B', '1', 1}, {14, "MSFT", "AMEX", 'B', '1', 0}, {15, "MSFT", "AMEX", 'B', '1', 1}}},
        {"a call and a put bought within a second use different slots",
         {{0, "MSFT", "PHIL", 'B', '1', 1}, {0, "MSFT", "PHIL", 'B', '0', 1}}},
        {"buying a call then selling a put is one direction",
         {{0, "MSFT", "PSE", 'B', '1', 1}, {1, "MSFT", "PSE", 'S', '0', 0}}},
        {"buying a put then selling a call is one direction",
         {{0, "MSFT", "AMEX", 'B', '0', 1}, {3, "MSFT", "AMEX", 'S', '1', 0}, {3, "MSFT", "AMEX", 'S', '0', 1}}},
        {"any right but '0' counts as a call",
         {{0, "MSFT", "AMEX", 'B', ' ', 1}, {1, "MSFT", "AMEX", 'B', '1', 0}}},
        {"other exchanges are never refused",
         {{0, "MSFT", "CBOE", 'B', '1', 1}, {0, "MSFT", "CBOE", 'B', '1', 1}, {0, "MSFT", "ISE", 'S', '0', 1},
          {0, "MSFT", "ISE", 'S', '0', 1}, {0, "MSFT", "amex", 'B', '1', 1}, {0, "MSFT", "amex", 'B', '1', 1}}},
        {"a side other than B or S is never refused",
         {{0, "MSFT", "AMEX", 'X', '1', 1}, {0, "MSFT", "AMEX", 'X', '1', 1}}},
        {"the exchanges keep their own times",
         {{0, "MSFT", "AMEX", 'B', '1', 1}, {0, "MSFT", "PHIL", 'B', '1', 1}, {0, "MSFT", "PSE", 'B', '1', 1}}},
        {"underlyings keep their own times",
         {{0, "MSFT", "AMEX", 'B', '1', 1}, {0, "IBM", "AMEX", 'B', '1', 1}, {5, "IBM", "AMEX", 'B', '1', 0}}},
        {"a refused order does not extend the wait",
         {{0, "MSFT", "AMEX", 'S', '1', 1}, {10, "MSFT", "AMEX", 'S', '1', 0}, {14, "MSFT", "AMEX", 'S', '1', 0},
          {15, "MSFT", "AMEX", 'S', '1', 1}, {29, "MSFT", "AMEX", 'S', '1', 0}, {30, "MSFT", "AMEX", 'S', '1', 1}}},
    };
    for (const ThrottleCase& c : cases) {
        // Each case gets its own clock and throttle, so no slot carries over from the case before.
        int64_t now = 1'000'000;
        // The lambda holds `now` by reference: assigning `now` moves the throttle's clock, and
        // `now` must outlive the throttle.
        COptionOrderThrottle throttle([&now] { return now; });
        for (size_t i = 0; i < c.attempts.size(); ++i) {
            const Attempt& a = c.attempts[i];
            // Offsets count from the start of the case, not from the previous attempt: attempts at
            // 14 and 15 are one second apart.
            now = 1'000'000 + a.at;
            EXPECT_EQ(throttle.Check(a.symbol, a.exchange, a.side, a.right), a.expected)
                << c.name << ", attempt " << i;
        }
    }
}

TEST(OptionOrderThrottle, ClearStartsEveryUnderlyingAfresh) {
    int64_t now = 500;
    COptionOrderThrottle throttle([&now] { return now; });
    ASSERT_EQ(throttle.Check("MSFT", "AMEX", 'B', '1'), 1);
    ASSERT_EQ(throttle.Check("IBM", "PSE", 'S', '0'), 1);
    EXPECT_EQ(throttle.Count(), 2u);
    throttle.Clear();
    EXPECT_EQ(throttle.Count(), 0u);
    // The clock has not moved since the first Check, so without Clear this order would be refused
    // with 0.
    EXPECT_EQ(throttle.Check("MSFT", "AMEX", 'B', '1'), 1);
    EXPECT_EQ(throttle.Check("IBM", "PSE", 'S', '0'), 1);
    // Only throttled exchanges are recorded.
    EXPECT_EQ(throttle.Check("AAPL", "CBOE", 'B', '1'), 1);
    // The MSFT and IBM orders were recorded again, and the CBOE order passed without adding an
    // entry.
    EXPECT_EQ(throttle.Count(), 2u);
}

// The default clock is the platform's local time, across a minute boundary.
TEST(OptionOrderThrottle, DefaultClockIsTheLocalTime) {
    pf::ManualClock clock;
    // Ten seconds before 10:00, so the 15 second wait ends at 10:00:05, in another minute and
    // hour.
    clock.SetNow(pf::LocalDateTime{2026, 3, 2, 9, 59, 50, 0, 1});
    pf::SetClockSource(&clock);
    COptionOrderThrottle throttle;
    EXPECT_EQ(throttle.Check("MSFT", "AMEX", 'B', '1'), 1);
    // At 10:00:04.999 only 14 whole seconds have passed, so the order is still refused; one more
    // millisecond completes the fifteenth.
    clock.Advance(14'999);
    EXPECT_EQ(throttle.Check("MSFT", "AMEX", 'B', '1'), 0);
    clock.Advance(1);
    EXPECT_EQ(throttle.Check("MSFT", "AMEX", 'B', '1'), 1);
    // The source is a pointer to the local clock, so it is taken back before that clock goes out
    // of scope.
    pf::SetClockSource(nullptr);
}

}  // namespace

// Asking takes no slot: only the order that was posted does.
TEST(OptionThrottleSlots, AskingTakesNoSlotOnlyAPostedOrderDoes) {
    int64_t now = 1000;
    COptionOrderThrottle throttle([&now] { return now; });
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'B', '1'), 1);
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'B', '1'), 1);   // a refused post took nothing
    throttle.Take("MSFT", "AMEX", 'B', '1');
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'B', '1'), 0);
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'S', '0'), 0);    // the same direction
    // Selling a call is the opposite direction to buying one, so its slot is still free.
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'S', '1'), 1);
    // Exactly the waiting time after Take: the limit itself is already allowed.
    now += COptionOrderThrottle::kWaitSeconds;
    EXPECT_EQ(throttle.Allows("MSFT", "AMEX", 'B', '1'), 1);
}
