#pragma once
// The buy of an option window refused while its confirmation is open, as one gate table over
// both windows: each supplies its buy and the hooks of its table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Clock.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/TradeEngine.h"

namespace option_gate {

// The window's `buy` refused while its confirmation is open, every cell 15 s on the clock and
// `arrange`d: the window says exactly why, nothing is queued, no order is kept; the refused buy
// took no throttle slot: once the gate opens the same buy goes at once, and a second is
// throttled (`throttled` said).
inline void RunRefusedBuyTable(pf::ManualClock& clock, const test_support::AskingWindow& w, test_support::GateEntry buy,
                               std::function<void()> arrange, const std::string& throttled) {
    test_support::GateTable table = test_support::AskedTable(w, {buy}, [&clock, arrange] {
        clock.Advance(COptionOrderThrottle::kWaitSeconds * 1000);
        arrange();
    });
    table.reopened = [buy, line = w.line, throttled] {
        buy.press();
        EXPECT_EQ(test_support::TakeQueuedOrders().size(), 1u) << line();
        buy.press();
        EXPECT_EQ(line(), throttled);
        EXPECT_TRUE(test_support::TakeQueuedOrders().empty());
    };
    test_support::RunGateTable(table);
}

}  // namespace option_gate
