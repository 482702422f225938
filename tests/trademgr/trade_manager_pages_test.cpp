// The trade manager sheet's trade-log and position pages: position rows with their P&L, cost
// and locked figures, the trade-log prices, sorting by a header click, widths and orders kept
// in the document, the key text of the order hotkeys and the symbol a stock row passes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/LinkRegistry.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "tests/support/SendQueueDrain.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrMessages.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

// The page messages to the view can never be key messages.
static_assert(WM_SELL_ALL_LONGS > pf::WM_KEYLAST && WM_BUY_ALL_SHORTS > pf::WM_KEYLAST &&
              WM_EXIT_ALL_POSITIONS > pf::WM_KEYLAST && WM_CANCEL_ALL_ORDERS > pf::WM_KEYLAST &&
              WM_CANCEL_REPLACE_FIRST > pf::WM_KEYLAST);

// Stands in for the trade manager view: records the messages the pages send it.
class OwnerProbe : public pf::Wnd {
public:
    // One message as received. The text is a copy, so it can still be compared after the page has
    // changed or emptied its own.
    struct Got {
        pf::UINT message;
        std::string keyText;
    };
    std::vector<Got> got;

protected:
    // The first five messages carry a pointer to a std::string in wParam, which is read here
    // without a null check, so a sender must pass a valid string. The other two are expected with
    // wParam 0, and "?" in the record shows that something else came. What is recorded is not
    // passed on to the base class.
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        if (message == WM_SELL_ALL_LONGS || message == WM_BUY_ALL_SHORTS || message == WM_EXIT_ALL_POSITIONS ||
            message == WM_CANCEL_ALL_ORDERS || message == WM_CANCEL_REPLACE_FIRST) {
            // The string belongs to the sender and is copied during the call. The sell-all test
            // relies on this: it finds the page's key text empty afterwards and the recorded one
            // intact.
            got.push_back({message, *reinterpret_cast<const std::string*>(wParam)});
            return 0;
        }
        if (message == WM_CANCEL_LAST_ORDER || message == pf::WM_RBUTTONUP) {
            got.push_back({message, wParam == 0 ? "" : "?"});
            return 0;
        }
        return pf::Wnd::WindowProc(message, wParam, lParam);
    }
};

// Runs the real sheet with its pages, lists and trade engine, but without a trade manager view:
// owner_ receives what the pages would send to the view, and settings_ takes the place of the
// document's settings.
class TradeManagerPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        engine_ = std::make_unique<CTradeEngine>();
        // The engine is installed before the sheet exists and taken away only after the sheet is
        // gone, so the pages have one for their whole life.
        g_TradeEngine = engine_.get();
        test_support::DrainMainQueue();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(0, 0, 1000, 500), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE,
                                  "frame"));
        ASSERT_TRUE(owner_.Create(nullptr, pf::MakeRect(0, 0, 10, 10), 0, pf::WS_OVERLAPPEDWINDOW, "owner"));
        sheet_ = std::make_unique<CSheet>();
        ASSERT_TRUE(sheet_->Create(&frame_, pf::WS_CHILD | pf::WS_VISIBLE));
        // The message receiver and the settings are handed over before the pages are created, so
        // both are in place when the page windows come up.
        sheet_->SetPageOwners(&owner_);
        sheet_->BindDocument(settings_);
        sheet_->CreateAllPages();
        ASSERT_TRUE(sheet_->m_page1.GetSafeHwnd());
        ASSERT_TRUE(sheet_->m_page2.GetSafeHwnd());
        ASSERT_TRUE(sheet_->m_page6.GetSafeHwnd());
    }
    void TearDown() override {
        // The sheet is a child of frame_ and goes first, while its parent still exists.
        sheet_->DestroyWindow();
        sheet_.reset();
        frame_.DestroyWindow();
        owner_.DestroyWindow();
        // The global is cleared before the engine is freed, so it never points to a deleted
        // object.
        g_TradeEngine = nullptr;
        engine_.reset();
        pf::UnbindModalUiThread();
        test_support::DrainMainQueue();
    }

    // Builds a position from one tranche and then sets quantity and average directly, so a test
    // decides the row's figures itself. Quantity 0 is allowed and is used for the zero-divisor
    // cases. The tranche kind is 'S' for the futures lists too. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void Hold(const std::shared_ptr<CPositionList>& list, const char* key, int qty, double average, double bid,
                     double ask, double last = 0) {
        CPositionTranche t;
        t.quantity = qty;
        t.price = average;
        t.kind = 'S';
        ASSERT_TRUE(list->AddTranche(t, key));
        list->SetQuantity(key, qty);
        list->SetAveragePrice(key, average);
        list->SetBid(key, bid);
        list->SetAsk(key, ask);
        // With the default of 0 the list's last price is not touched; such a row shows 0.0000 in
        // its Last cell.
        if (last != 0) list->SetLastPrice(key, last);
    }
    // The unfilled quantity equals the order quantity, so the whole order is still open and counts
    // in full towards the Locked figure of its position.
    void PendingOrder(const char* id, const char* key, char kind, char side, char tradeType, int qty) {
        COrderTicket t;
        t.SetOrderKind(kind);
        t.SetSide(side);
        t.SetTradeType(tradeType);
        t.SetSymbol(key);
        t.SetQuantity(qty);
        t.SetUnfilledQty(qty);
        ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(t, id));
    }
    // The real row of side ("L"/"S") and displayed symbol, -1 when none.
    static int FindRow(CPositionListCtrl& list, const char* side, const char* shown) {
        // Only the real rows are searched. The list is padded with blank rows, so its item count
        // says nothing about the number of positions.
        for (int i = 0; i < list.m_realRows; ++i)
            if (list.GetItemText(i, 0) == side && list.GetItemText(i, 1) == shown) return i;
        return -1;
    }
    // Both ends are included: columns 3 to 6 give four texts.
    static std::vector<std::string> Row(pf::ListCtrl& list, int item, int from, int to) {
        std::vector<std::string> v;
        for (int c = from; c <= to; ++c) v.push_back(list.GetItemText(item, c));
        return v;
    }
    // Reads the first rows from the top. The caller gives the number, which keeps the blank
    // padding rows of a position list out of the comparison.
    static std::vector<std::string> Column(pf::ListCtrl& list, int col, int rows) {
        std::vector<std::string> v;
        for (int i = 0; i < rows; ++i) v.push_back(list.GetItemText(i, col));
        return v;
    }

    pf::MessageLoop loop_;
    std::unique_ptr<CTradeEngine> engine_;
    // Declared before sheet_, which is bound to it, so it outlives the sheet.
    TradeManagerSettings settings_;
    pf::Wnd frame_;
    OwnerProbe owner_;
    std::unique_ptr<CSheet> sheet_;
};

// The long row adds up both accounts: 200 cash and 100 margin at 10 cost 3000, the bid of 11 makes
// them worth 3300, so P&L is 300 and %P&L 300 / 3000 = 10. The open sell order for 100 splits the
// 300 shares into 200 available and 100 locked.
TEST_F(TradeManagerPagesTest, CashAndMarginLongsMergeIntoOneLongRowAndAShortGetsItsOwn) {
    Hold(engine_->GetStockCashLongs(), "USMSFT", 200, 10.0, 11.0, 11.5, 10.9);
    Hold(engine_->GetStockMarginLongs(), "USMSFT", 100, 10.0, 11.0, 11.5, 10.9);
    Hold(engine_->GetStockShorts(), "USMSFT", 50, 20.0, 17.5, 18.0);
    Hold(engine_->GetStockCashLongs(), "DEBAY", 10, 5.0, 4.0, 4.5);
    PendingOrder("S1", "USMSFT", 'S', 'S', 'C', 100);
    PendingOrder("S2", "DEBAY", 'S', 'S', 'C', 500);   // more than held: everything locked
    auto& page = sheet_->m_page2;
    page.RefreshPositions();
    auto& list = page.m_list;

    EXPECT_EQ(list.m_realRows, 3);
    // Three positions, yet at least 50 items: the rest are blank rows.
    EXPECT_GE(list.GetItemCount(), 50);
    const int msftLong = FindRow(list, "L", "MSFT");
    const int msftShort = FindRow(list, "S", "MSFT");
    const int bay = FindRow(list, "L", "DE:BAY");
    ASSERT_GE(msftLong, 0);
    ASSERT_GE(msftShort, 0);
    ASSERT_GE(bay, 0);
    // Symbol, Side, Ava, Locked, Currency, Cost, Last, P&L, %P&L, Bid, Ask.
    EXPECT_EQ(Row(list, msftLong, 1, 11),
              (std::vector<std::string>{"MSFT", "Long", "200", "100", "USD", "10.0000", "10.9000", "300.0000",
                                        "10.0000", "11.0000", "11.5000"}));
    // Short: cost 50 x 20 = 1000, P&L 1000 - 50 x 18 = 100.
    EXPECT_EQ(Row(list, msftShort, 1, 9),
              (std::vector<std::string>{"MSFT", "Short", "50", "0", "USD", "20.0000", "0.0000", "100.0000", "10.0000"}));
    // Locked stops at the 10 shares held although the order is for 500, and the available figure
    // stops at 0 instead of becoming -490.
    EXPECT_EQ(Row(list, bay, 3, 4), (std::vector<std::string>{"0", "10"}));
    // The P&L cell is coloured by its sign. A short row also has a red symbol, while its Bid cell
    // stays black.
    EXPECT_EQ(list.GetCellTextColor(msftLong, 8), list.m_green);
    EXPECT_EQ(list.GetCellTextColor(bay, 8), list.m_red);    // -10.0000
    EXPECT_EQ(list.GetCellTextColor(msftShort, 1), list.m_red);
    EXPECT_EQ(list.GetCellTextColor(msftShort, 10), list.m_black);

    // A vanished position loses its row; the others stay where they are, updated in place.
    engine_->GetStockShorts()->RemovePosition("USMSFT");
    engine_->GetStockCashLongs()->SetBid("USMSFT", 12.0);   // the margin node's quote is the row's
    engine_->GetStockMarginLongs()->SetBid("USMSFT", 12.0);
    page.RefreshPositions();
    EXPECT_EQ(list.m_realRows, 2);
    EXPECT_EQ(FindRow(list, "S", "MSFT"), -1);
    // 300 shares x 12 less the cost of 3000.
    EXPECT_EQ(list.GetItemText(FindRow(list, "L", "MSFT"), 8), "600.0000");
    // Removing a real row must not shrink the list below its padded size.
    EXPECT_GE(list.GetItemCount(), 50);
}

TEST_F(TradeManagerPagesTest, ZeroDivisorsAreBlankAndFuturesScaleOnlyWithBothTickFigures) {
    // A position without quantity and cost: Cost and %P&L have no value.
    Hold(engine_->GetStockCashLongs(), "USZERO", 0, 0.0, 1.0, 1.1);
    sheet_->m_page2.RefreshPositions();
    auto& stock = sheet_->m_page2.m_list;
    const int zero = FindRow(stock, "L", "ZERO");
    ASSERT_GE(zero, 0);
    // Cost would be 0 / 0 here, and so would %P&L, so both cells are left empty. P&L needs no
    // division and shows a real zero.
    EXPECT_EQ(stock.GetItemText(zero, 6), "");
    EXPECT_EQ(stock.GetItemText(zero, 9), "");
    EXPECT_EQ(stock.GetItemText(zero, 8), "0.0000");

    Hold(engine_->GetFuturesLongs(), "USESH0", 2, 100.0, 101.0, 101.5);
    Hold(engine_->GetFuturesShorts(), "USNQH0", 1, 200.0, 199.0, 199.5);
    // Tick value over tick size is the factor, here 5 / 0.25 = 20. The long position above gets
    // neither figure, so its price difference is shown as it is.
    engine_->GetFuturesShorts()->SetTickValue("USNQH0", 5.0);
    engine_->GetFuturesShorts()->SetTickSize("USNQH0", 0.25, 1);
    sheet_->m_page6.RefreshPositions();
    auto& fut = sheet_->m_page6.m_list;
    // Long without tick figures: (2 x 101 - 200) unscaled; short: (200 - 199.5) x 5 / 0.25.
    EXPECT_EQ(fut.GetItemText(FindRow(fut, "L", "ESH0"), 8), "2.0000000");
    EXPECT_EQ(fut.GetItemText(FindRow(fut, "S", "NQH0"), 8), "10.0000000");
    // With the scaled P&L of 10 the cell would read 5.0000000 instead.
    EXPECT_EQ(fut.GetItemText(FindRow(fut, "S", "NQH0"), 9), "0.2500000");   // unscaled: 0.5 / 200
}

// Seven orders go in and five rows come out, in the order they were appended. The price column
// depends on condition and status: a market order shows its condition until it has a price, a
// trailing stop its stop price or its limit price.
TEST_F(TradeManagerPagesTest, FillOrdersListsListedVersionsWithMarketAndStopPrices) {
    auto add = [&](const char* id, const char* cond, char status, int qty, int unfilled, double price, double stop,
                   char kind = 'S', char side = 'S', int listed = 1) {
        COrderTicket t;
        t.SetOrderKind(kind);
        t.SetSide(side);
        t.SetSymbol("USIBM");
        t.SetTradeCondition(cond);
        t.SetStatus(status);
        t.SetQuantity(qty);
        t.SetUnfilledQty(unfilled);
        t.SetPrice(price);
        t.SetStopPrice(stop);
        t.SetTIFType('D');
        t.SetLiquidityFlag('F');
        t.SetListed(listed);
        t.SetOrderId(id);
        t.SetStatusTime("2010-03-15 09:31:02");
        // The ticket is appended at the end, so the row numbers checked below follow the order of
        // the add calls.
        ASSERT_TRUE(engine_->GetWorkingOrders()->AppendEntry(t, id));
    };
    // Sent but not executed, so the price cell reads MKT instead of 0. The next order has status
    // 'E' and a price, and shows 25.5000000.
    add("M1", "MKT", 'S', 100, 100, 0.0, 0.0);
    add("M2", "MKT", 'E', 100, 0, 25.5, 0.0);
    // Status 'P' shows the stop price, rounded to four decimals: 29.12346 becomes 29.1235. T2 has
    // status 'F' and shows its price of 30 with seven decimals.
    add("T1", "TSS", 'P', 100, 100, 30.0, 29.12346);
    add("T2", "TSS", 'F', 100, 40, 30.0, 29.0);
    add("L1", "LMT", 'P', 100, 100, 12.25, 0.0);
    add("B1", "LMT", 'P', 100, 100, 12.25, 0.0, 'B', 'B');   // bullet buy: not listed here
    // The last argument clears the listed flag, which alone keeps this order off the page;
    // otherwise it is the same as L1.
    add("U1", "LMT", 'P', 100, 100, 12.25, 0.0, 'S', 'S', 0);

    auto& page = sheet_->m_page1;
    page.FillOrders();
    auto& list = page.m_list;
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(Column(list, 8, 5), (std::vector<std::string>{"MKT", "25.5000000", "29.1235", "30.0000000", "12.2500000"}));
    EXPECT_EQ(Column(list, 17, 5), (std::vector<std::string>{"M1", "M2", "T1", "T2", "L1"}));
    // The filled quantity is derived: 100 ordered less 40 unfilled gives 60. The market prefix US
    // is dropped from the symbol.
    EXPECT_EQ(Row(list, 3, 3, 6), (std::vector<std::string>{"100", "60", "40", "IBM"}));
    // The codes 'D' and 'F' are shown as words, and the status time is split at its blank into a
    // date and a time cell.
    EXPECT_EQ(Row(list, 3, 13, 16), (std::vector<std::string>{"DAY", "Take", "2010-03-15", "09:31:02"}));
    EXPECT_EQ(list.RowColor(1), COrderListCtrl::StatusColor('E'));
    EXPECT_EQ(COrderListCtrl::StatusColor('E'), 0x008000u);
    EXPECT_EQ(COrderListCtrl::StatusColor('q'), 0u);

    // Internal messages 4 (top) and 25 (end) from the drain.
    COrderRow row;
    row.status = 'S';
    row.statusText = "sent";
    row.quantity = "10";
    row.unfilled = "10";
    row.symbol = "FRABC";
    row.condition = "MKT";
    row.price = "0.0000000";
    row.orderId = "N1";
    // Too short to hold a date and a time, so the date cell checked below must stay empty.
    row.eventTime = "short";
    page.InsertOrderRow(row);
    row.orderId = "N2";
    page.AppendOrderRow(row);
    ASSERT_EQ(list.GetItemCount(), 7);
    // A row from a message follows the same display rules as one from the engine: the market is
    // set off by a colon, and a market order with a price of zero shows MKT.
    EXPECT_EQ(Row(list, 0, 6, 8), (std::vector<std::string>{"FR:ABC", "", "MKT"}));
    EXPECT_EQ(list.GetItemText(0, 15), "");
    EXPECT_EQ(list.GetItemText(6, 17), "N2");
}

TEST_F(TradeManagerPagesTest, HeaderClicksSortAscendingThenDescendingAndFillersDoNothing) {
    auto& list = sheet_->m_page1.m_list;
    // The quantities tell a numeric sort from a text sort: as texts they would come out as 10,
    // 100, 9.
    const char* rows[][2] = {{"10", "BBB"}, {"9", "CCC"}, {"100", "AAA"}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, "E");
        list.SetItemText(i, 3, rows[i][0]);
        list.SetItemText(i, 6, rows[i][1]);
    }
    auto click = [&](pf::CmdTarget& page, int col) { dynamic_cast<pf::Wnd&>(page).SendMessage(WM_LIST_COLUMN_CLICK, col, 0); };
    click(sheet_->m_page1, 3);
    EXPECT_EQ(Column(list, 3, 3), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(Column(list, 6, 3), (std::vector<std::string>{"CCC", "BBB", "AAA"}));   // rows move whole
    click(sheet_->m_page1, 3);
    EXPECT_EQ(Column(list, 3, 3), (std::vector<std::string>{"100", "10", "9"}));
    // The low bits hold the column and 0x80 marks descending order, so column 3 sorted downwards
    // is 0x83.
    EXPECT_EQ(sheet_->m_page1.SortState(), 3 | 0x80);
    // A different column starts ascending again, whatever the direction of the last sort was.
    click(sheet_->m_page1, 6);
    EXPECT_EQ(Column(list, 6, 3), (std::vector<std::string>{"AAA", "BBB", "CCC"}));

    // Stock page: equal symbols fall to the following columns; a filler column is ignored.
    Hold(engine_->GetStockCashLongs(), "USMSFT", 100, 10.0, 11.0, 11.5);
    Hold(engine_->GetStockShorts(), "USMSFT", 100, 10.0, 11.0, 11.5);
    Hold(engine_->GetStockCashLongs(), "USAAPL", 100, 10.0, 11.0, 11.5);
    auto& page2 = sheet_->m_page2;
    page2.RefreshPositions();
    click(page2, 1);
    EXPECT_EQ(Column(page2.m_list, 1, 3), (std::vector<std::string>{"AAPL", "MSFT", "MSFT"}));
    EXPECT_EQ(Column(page2.m_list, 2, 3), (std::vector<std::string>{"Long", "Long", "Short"}));
    const auto before = Column(page2.m_list, 1, 3);
    click(page2, 15);
    // Still column 1 ascending: the filler click neither becomes the sort column nor turns the
    // direction round.
    EXPECT_EQ(page2.SortState(), 1);
    EXPECT_EQ(Column(page2.m_list, 1, 3), before);
}

TEST_F(TradeManagerPagesTest, SortingKeepsTextsLongerThanTwoHundredBytesWhole) {
    // Server texts reach 255 bytes; a sort by another column moves them whole, both ways.
    auto text = [](char c) { return std::string(254, c) + "Z"; };
    for (CTradeMgrListPage* page : {static_cast<CTradeMgrListPage*>(&sheet_->m_page1),
                                    static_cast<CTradeMgrListPage*>(&sheet_->m_page4)}) {
        pf::ListCtrl& list = page->List();
        // Starts from an empty list, so that the three rows inserted here are the only ones being
        // sorted.
        list.DeleteAllItems();
        const char* qty[] = {"10", "9", "100"};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, "E");
            list.SetItemText(i, 3, qty[i]);
            list.SetItemText(i, 6, text(static_cast<char>('a' + i)));
        }
        auto& wnd = dynamic_cast<pf::Wnd&>(*page);
        wnd.SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
        // By quantity 9, 10, 100, which belong to b, a and c. The two clicks after this sort by
        // the long text itself, first up and then down.
        EXPECT_EQ(Column(list, 6, 3), (std::vector<std::string>{text('b'), text('a'), text('c')}));
        wnd.SendMessage(WM_LIST_COLUMN_CLICK, 6, 0);
        EXPECT_EQ(Column(list, 6, 3), (std::vector<std::string>{text('a'), text('b'), text('c')}));
        wnd.SendMessage(WM_LIST_COLUMN_CLICK, 6, 0);
        EXPECT_EQ(Column(list, 6, 3), (std::vector<std::string>{text('c'), text('b'), text('a')}));
    }
}

TEST_F(TradeManagerPagesTest, WidthsAndOrdersGoToTheDocumentAndComeBackFromIt) {
    auto& page = sheet_->m_page2;
    auto& list = page.m_list;
    list.SetColumnWidth(3, 123);
    // The page reads the widths from its list when this message arrives and writes them to its own
    // array in the settings. The hidden column 0 is stored with width 0.
    page.SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(settings_.stockWidths[3], 123);
    EXPECT_EQ(settings_.stockWidths[0], 0);

    std::vector<int> order = list.GetColumnOrderArray();
    std::swap(order[1], order[2]);
    list.SetColumnOrderArray(order);
    page.SendMessage(WM_COLUMN_ORDER, 0, 0);
    EXPECT_EQ(settings_.orders[kTmOrderStock][1], 2);
    EXPECT_EQ(settings_.orders[kTmOrderStock][2], 1);
    // Only the slot of the stock page was written; the trade log keeps its order.
    EXPECT_EQ(settings_.orders[kTmOrderTradeLog][1], 1);

    // From the document: low 16 bits of a width; a damaged order leaves the list's own.
    settings_.tradeLogWidths[18] = 0x10000 + 77;
    // Together with the next line this swaps columns 0 and 5, which leaves every column in the
    // order exactly once, so it is accepted.
    settings_.orders[kTmOrderTradeLog][0] = 5;
    settings_.orders[kTmOrderTradeLog][5] = 0;
    sheet_->ApplyColumnWidths();
    sheet_->ApplyColumnOrder();
    EXPECT_EQ(sheet_->m_page1.m_list.GetColumnWidth(18), 77);
    EXPECT_EQ(sheet_->m_page1.m_list.GetColumnWidth(0), 0);
    EXPECT_EQ(sheet_->m_page1.m_list.GetColumnOrderArray()[0], 5);
    settings_.orders[kTmOrderTradeLog][1] = 5;   // 5 twice
    sheet_->m_page1.ApplyColumnOrder();
    // Column 5 now stands twice and column 1 is missing, so the order is refused as a whole and
    // position 1 still holds column 1.
    EXPECT_EQ(sheet_->m_page1.m_list.GetColumnOrderArray()[1], 1);
}

TEST_F(TradeManagerPagesTest, ListsRefuseResizingTheHiddenAndFillerColumnsAndTurnHeaderClicksIntoSorts) {
    // Sends the list the notification its header gives before a width changes. The result 1
    // forbids the change, 0 lets it through.
    auto resize = [](pf::ListCtrl& list, int col) {
        pf::NMHEADER nm;
        nm.hdr.hwndFrom = list.GetHeaderCtrl()->GetSafeHwnd();
        nm.hdr.code = pf::HDN_ITEMCHANGINGW;
        nm.iItem = col;
        return list.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&nm));
    };
    EXPECT_EQ(resize(sheet_->m_page1.m_list, 0), 1);
    EXPECT_EQ(resize(sheet_->m_page1.m_list, 18), 0);
    EXPECT_EQ(resize(sheet_->m_page2.m_list, 0), 1);
    EXPECT_EQ(resize(sheet_->m_page2.m_list, 12), 1);   // first filler
    // Column 11, Ask, is the last one with data and may be resized; the fillers begin right after
    // it.
    EXPECT_EQ(resize(sheet_->m_page2.m_list, 11), 0);

    // The list's column-click notification reaches the page as a sort of that column.
    auto& list = sheet_->m_page1.m_list;
    for (const char* q : {"7", "30", "5"}) {
        const int i = list.InsertItem(list.GetItemCount(), "P");
        list.SetItemText(i, 4, q);
    }
    // Filled in as the list control itself would do it; iSubItem carries the clicked column. The
    // page has to turn this into its own sort: 5, 7, 30 is again the numeric order.
    pf::NMLISTVIEW nm;
    nm.hdr.hwndFrom = list.GetSafeHwnd();
    nm.hdr.idFrom = CTradeMgrPage1::kListId;
    nm.hdr.code = pf::LVN_COLUMNCLICK;
    nm.iSubItem = 4;
    sheet_->m_page1.SendMessage(pf::WM_NOTIFY, CTradeMgrPage1::kListId, reinterpret_cast<pf::LPARAM>(&nm));
    EXPECT_EQ(Column(list, 4, 3), (std::vector<std::string>{"5", "7", "30"}));
}

TEST_F(TradeManagerPagesTest, KeyTextCtrlShiftF5GoesToTheViewWithTheHotkeyCommand) {
    auto& page = sheet_->m_page1;
    // Key messages as the keyboard sends them to the page: the key state changes first.
    auto key = [&page](pf::UINT message, pf::UINT vk, pf::LPARAM lParam = 0) {
        // Must come before PreTranslateMessage, because the modifiers of a combination are taken
        // from the key state and not from the message.
        pf::SetKeyDown(vk, message == pf::WM_KEYDOWN);
        pf::MSG m;
        m.hwnd = page.GetSafeHwnd();
        m.message = message;
        m.wParam = vk;
        m.lParam = lParam;
        page.PreTranslateMessage(&m);
    };
    // Clears keys left down by an earlier test, which would otherwise show up as modifiers.
    pf::ResetKeyboardState();
    key(pf::WM_KEYDOWN, pf::VK_CONTROL);
    key(pf::WM_KEYDOWN, pf::VK_SHIFT);
    key(pf::WM_KEYDOWN, pf::VK_F5);
    EXPECT_EQ(page.KeyText(), "Ctrl+Shift+F5");
    key(pf::WM_KEYDOWN, pf::VK_F5, 1 << 30);   // auto-repeat keeps the combination
    key(pf::WM_KEYUP, pf::VK_F5);
    key(pf::WM_KEYUP, pf::VK_CONTROL);
    key(pf::WM_KEYUP, pf::VK_SHIFT);
    // Releasing the keys does not clear the text. The command may arrive after the key-ups and
    // still needs the combination.
    EXPECT_EQ(page.KeyText(), "Ctrl+Shift+F5");

    page.SendMessage(pf::WM_COMMAND, ID_TM_SELL_ALL_LONGS, 0);
    ASSERT_EQ(owner_.got.size(), 1u);
    EXPECT_EQ(owner_.got[0].message, WM_SELL_ALL_LONGS);
    EXPECT_EQ(owner_.got[0].keyText, "Ctrl+Shift+F5");
    // Sending the command uses up the key text, so a later command can't report the same
    // combination again.
    EXPECT_EQ(page.KeyText(), "");

    // A new key-down after a completed combination starts again.
    key(pf::WM_KEYDOWN, pf::VK_F5);
    EXPECT_EQ(page.KeyText(), "F5");
    page.SendMessage(pf::WM_COMMAND, ID_TM_CANCEL_LAST_ORDER, 0);
    EXPECT_EQ(owner_.got.back().message, WM_CANCEL_LAST_ORDER);
    // Cancelling the last order passes no key text to the view and therefore leaves the page's
    // text alone.
    EXPECT_EQ(page.KeyText(), "F5");
    sheet_->m_page6.SendMessage(pf::WM_COMMAND, ID_TM_CANCEL_REPLACE, 0);
    EXPECT_EQ(owner_.got.back().message, WM_CANCEL_REPLACE_FIRST);
}

TEST_F(TradeManagerPagesTest, AStockRowPassesItsSymbolKey) {
    Hold(engine_->GetStockCashLongs(), "USMSFT", 100, 10.0, 11.0, 11.5);
    Hold(engine_->GetStockCashLongs(), "DEBAY", 100, 10.0, 11.0, 11.5);
    // A key of only two letters can't be split into market and symbol, so it is displayed whole.
    // Going back, a shown symbol without a colon counts as US, which turns AB into USAB.
    Hold(engine_->GetStockCashLongs(), "AB", 100, 10.0, 11.0, 11.5);
    auto& page = sheet_->m_page2;
    page.RefreshPositions();
    EXPECT_EQ(page.RowSymbolKey(FindRow(page.m_list, "L", "MSFT")), "USMSFT");
    EXPECT_EQ(page.RowSymbolKey(FindRow(page.m_list, "L", "DE:BAY")), "DEBAY");
    EXPECT_EQ(page.RowSymbolKey(FindRow(page.m_list, "L", "AB")), "USAB");
    // With three positions held, row 10 is one of the padding rows.
    EXPECT_EQ(page.RowSymbolKey(10), "");   // a blank row
    EXPECT_EQ(DisplaySymbolOf("AB"), "AB");

    // The double click's broadcast goes to the trade manager's link group: its records take
    // the key of the row.
    CFormViewUpdateWnd view(IDD_FORMVIEWUPDATEWND);
    g_LinkRegistry.Reset();
    auto parent = std::make_unique<CLinkedOb>();
    // The group is found by the view's link id, so the parent record carries that id, and the
    // member is added under it further down.
    parent->window = view.GetLinkId();
    parent->layoutId = view.GetLinkId();
    parent->SetName("TradeManager");
    parent->bound = 1;
    g_LinkRegistry.AddGroup(std::move(parent));
    auto child = std::make_unique<CLinkedOb>();
    // Any id other than the view's own will do; the child stands for a second linked window.
    child->window = view.GetLinkId() + 1000;
    child->SetName("Chart");
    child->bound = 1;
    ASSERT_TRUE(g_LinkRegistry.AddMember(std::move(child), view.GetLinkId()));
    page.SetLinkOwner(&view);
    // A blank row has no key, so nothing is broadcast and the call reports failure.
    EXPECT_FALSE(page.BroadcastRow(10));
    EXPECT_TRUE(page.BroadcastRow(FindRow(page.m_list, "L", "DE:BAY")));
    const auto groups = g_LinkRegistry.Snapshot();
    ASSERT_EQ(groups.size(), 1u);
    // The colon of the displayed symbol is gone: parent and child both take the plain key.
    EXPECT_STREQ(groups[0].parent.symbol, "DEBAY");
    ASSERT_EQ(groups[0].children.size(), 1u);
    EXPECT_STREQ(groups[0].children[0].symbol, "DEBAY");
    // The view is local to this test while the page lives until TearDown, so the page must let go
    // of it here.
    page.SetLinkOwner(nullptr);
    g_LinkRegistry.Reset();

    // The context menu is the view's: the page hands the right click on.
    page.SendMessage(pf::WM_CONTEXTMENU, 0, 0);
    // Delivers what is still queued, so the check holds whether the page sends the right click or
    // posts it.
    loop_.PumpPending();
    ASSERT_FALSE(owner_.got.empty());
    EXPECT_EQ(owner_.got.back().message, pf::WM_RBUTTONUP);
}

}  // namespace
