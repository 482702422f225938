#pragma once
// The buy of an option window refused while its confirmation is open, as one gate table over
// both windows: each supplies its buy and the hooks of its table.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Clock.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/TradeEngine.h"

namespace option_gate {

// `table` holds the window's buy; every cell starts 15 s on the clock. Each refusal: the window
// says exactly why, nothing is queued, no order is kept; the refused buy took no throttle slot:
// once the gate opens the same buy goes at once, and a second is throttled (`throttled` said).
inline void RunRefusedBuyTable(pf::ManualClock& clock, test_support::GateTable table, const std::string& throttled) {
    ASSERT_EQ(table.entries.size(), 1u);
    const test_support::GateEntry buy = table.entries[0];
    table.arrange = [&clock, arrange = table.arrange] {
        clock.Advance(COptionOrderThrottle::kWaitSeconds * 1000);
        arrange();
    };
    table.keeps = [said = table.said](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        return [said, &r] { EXPECT_EQ(said(), OrderGateText(r.reason)); };
    };
    table.reopened = [buy, said = table.said, throttled] {
        buy.press();
        EXPECT_EQ(test_support::TakeQueuedOrders().size(), 1u) << said();
        buy.press();
        EXPECT_EQ(said(), throttled);
        EXPECT_TRUE(test_support::TakeQueuedOrders().empty());
    };
    test_support::RunGateTable(table);
}

}  // namespace option_gate
