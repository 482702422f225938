// Symbols dropped on stock boxes: every open box takes them, however many boxes opened after it
// and in whatever order the others close.
#include <gtest/gtest.h>

#include "tests/stockbox/stockbox_box_fixture.h"
#include "tests/support/DropOrders.h"

namespace boxtest {
namespace {

TEST_F(BoxTest, EveryOpenBoxTakesDropsWhicheverOthersOpenAndClose) {
    CStockBox* source = OpenBox();   // the drags come from a box that stays open
    ASSERT_NE(source, nullptr);
    test_support::DropOrderWindows w;
    w.open = [this]() -> CFormViewUpdateWnd* { return OpenBox(); };
    w.close = [](CFormViewUpdateWnd* box) { Close(static_cast<CStockBox*>(box)); };
    w.takes = [source](CFormViewUpdateWnd* window, const std::string& symbol) {
        auto* box = static_cast<CStockBox*>(window);
        // Over the bid list: the box's own target answers for its controls too.
        return test_support::DropOn(box, &box->m_BidList, source, symbol, "Stocks") && box->GetSymbolKey() == symbol;
    };
    test_support::CheckDropsInEveryCloseOrder(w);
}

}  // namespace
}  // namespace boxtest
