// Symbols dropped on stock boxes: every open box takes them, however many boxes opened after it
// and in whatever order the others close.
#include <gtest/gtest.h>

#include "tests/stockbox/stockbox_box_fixture.h"
#include "tests/support/DropOrders.h"

namespace boxtest {
namespace {

TEST_F(BoxTest, EveryOpenBoxTakesDropsWhicheverOthersOpenAndClose) {
    CStockBox* source = OpenBox();
    ASSERT_NE(source, nullptr);
    // Released over the bid list: the box's own target answers for its controls too.
    test_support::CheckDropsInEveryCloseOrder<CStockBox>(
        [this] { return OpenBox(); }, [](CStockBox* b) { Close(b); }, [](CStockBox* b) { return &b->m_BidList; },
        [](CStockBox* b) { return std::string(b->GetSymbolKey()); }, source, "Stocks");
}

}  // namespace
}  // namespace boxtest
