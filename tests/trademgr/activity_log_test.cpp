// The trade manager's activity-log pane: rows by Trade ID from the drain's two operations,
// their colour codes, prices and times, the finished orders listed at the first update, header
// sorts, and the widths and column order kept in the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/ListComparators.h"
#include "shell/controls/SessionState.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMngActivityLog.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

using Cells = std::vector<std::string>;

// The pane gets its document through the create context and finds finished orders through
// g_TradeEngine, so both must be in place before Open is called.
class ActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        ASSERT_TRUE(parent_.Create(nullptr, pf::RECT{0, 0, 900, 300}, 0, pf::WS_OVERLAPPEDWINDOW));
    }
    void TearDown() override {
        parent_.DestroyWindow();
        // Messages still waiting after the window is gone are handled while the engine exists;
        // only then is the global pointer cleared and the engine freed.
        loop_.PumpPending();
        g_TradeEngine = nullptr;
        engine_.reset();
    }
    // The pane on the test's document, after its first update.
    CTradeMngActivityLog* Open() {
        pf::CreateContext ctx;
        ctx.m_pCurrentDoc = &doc_;
        auto* pane = new CTradeMngActivityLog;
        if (!pane->Create(&parent_, pf::RECT{0, 0, 800, 200}, pf::AFX_IDW_PANE_FIRST, pf::WS_CHILD | pf::WS_VISIBLE, {},
                          0, &ctx))
            return nullptr;
        // From here the pane deletes itself when its window is destroyed, which happens along with
        // parent_ in TearDown. Tests hold a plain pointer and must not delete it.
        pane->m_bAutoDelete = true;
        // Called by hand because no frame does it here. Before this call the pane ignores rows and
        // sizes.
        pane->OnInitialUpdate();
        return pane;
    }
    // Builds an order line whose unfilled quantity follows from the other two: "100" and "40" give
    // "60". The symbol "USIBM" is shown as "IBM" in the list.
    static CTradeActivityRow Line(const char* id, char status, const char* side, const char* qty, const char* filled,
                                  const char* time = "03-15-2010 09:31:02") {
        CTradeActivityRow r;
        r.status = status;
        r.statusText = "st";
        r.sideAndType = side;
        r.quantity = qty;
        r.filled = filled;
        r.unfilled = std::to_string(std::atoi(qty) - std::atoi(filled));
        r.symbol = "USIBM";
        r.price = "12.5000000";
        r.condition = "LMT";
        r.orderId = id;
        r.eventTime = time;
        r.currency = "USD";
        return r;
    }
    static Cells Column(const CTradeMngActivityLog& p, int col) {
        Cells v;
        for (int i = 0; i < p.RowCount(); ++i) v.push_back(p.CellText(i, col));
        return v;
    }

    // The document is declared before the parent window and the loop before both, so they outlive
    // the windows that use them.
    pf::MessageLoop loop_;
    std::unique_ptr<CTradeEngine> engine_;
    CTradeManagerDoc doc_;
    pf::Wnd parent_;
};

TEST_F(ActivityLogTest, ColumnsAsTheTableGivesThemAndAFreshPaneIsEmpty) {
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsInitialised());
    auto& list = p->List();
    // Column 0 carries the colour code and has width 0, so it takes no room on screen; column 17
    // carries the Trade ID that the tests use to recognise rows.
    ASSERT_EQ(list.GetColumnCount(), 18);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    EXPECT_EQ(list.GetColumnWidth(1), 120);
    EXPECT_EQ(list.GetColumnWidth(17), 110);
    pf::LVCOLUMN lvc;
    // The mask selects which members GetColumn fills in; without these two flags the text and the
    // format would not be asked for.
    lvc.mask = pf::LVCF_TEXT | pf::LVCF_FMT;
    list.GetColumn(9, &lvc);
    EXPECT_EQ(lvc.text, "Trade Condition");
    EXPECT_EQ(lvc.fmt & pf::LVCFMT_JUSTIFYMASK, pf::LVCFMT_RIGHT);
    EXPECT_STREQ(CTradeMngActivityLog::ColumnTitle(0), "Refrence");
    EXPECT_EQ(p->RowCount(), 0);
    // The list sits under the caption and fills the rest.
    const pf::RECT r = list.GetWindowRect();
    const pf::RECT pr = p->GetWindowRect();
    // Taking the pane's top from the list's top gives the offset within the pane, wherever the
    // parent window stands.
    EXPECT_EQ(r.top - pr.top, CTradeMngActivityLog::kCaptionHeight);
    EXPECT_EQ(r.right - r.left, 800);
}

// AddActivityRow looks for the Trade ID, rewrites a row it finds and otherwise inserts one at the
// top. AppendActivityRow doesn't look and adds at the bottom, so an ID can appear twice.
TEST_F(ActivityLogTest, LinesOfOneTradeIdShareARowAndAppendedLinesAlwaysAddOne) {
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    p->AddActivityRow(Line("A1", 'S', "BUY", "100", "0"));
    p->AddActivityRow(Line("B2", 'S', "BUY", "50", "0"));
    ASSERT_EQ(Column(*p, 17), (Cells{"B2", "A1"}));   // new rows at the top
    p->AddActivityRow(Line("A1", 'E', "BUY", "100", "100"));
    ASSERT_EQ(Column(*p, 17), (Cells{"B2", "A1"}));   // rewritten in place
    // Row 1 is still A1: its filled quantity went from 0 to 100 and its colour code from "4" to
    // "1".
    EXPECT_EQ(p->CellText(1, 4), "100");
    EXPECT_EQ(p->CellText(1, 0), "1");
    p->AppendActivityRow(Line("A1", 'E', "BUY", "100", "100"));
    p->AppendActivityRow(Line("C3", 'S', "SELL", "10", "0"));
    EXPECT_EQ(Column(*p, 17), (Cells{"B2", "A1", "A1", "C3"}));
    // The whole row as the export reads it.
    EXPECT_EQ(p->RowTexts(0), (Cells{"4", "st", "BUY", "50", "0", "50", "IBM", "USD", "12.5000000", "LMT", "", "", "",
                                     "", "", "03-15-2010", "09:31:02", "B2"}));
    p->ClearRows();
    EXPECT_EQ(p->RowCount(), 0);
}

TEST_F(ActivityLogTest, ColourCodesPricesLiquidityAndTimesOfALine) {
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    struct Case {
        char status;
        const char* side;
        const char* filled;
        const char* code;
    };
    // With status 'E' the side decides: short sale 3, sale 2, purchase 1, no side no code. "SELL
    // SHORT" also begins with "SELL", so the longer text has to be told apart. The other statuses
    // go by the filled quantity: 0 gives 4, a part such as 40 of 100 gives 5.
    const Case cases[] = {
        {'E', "SELL SHORT", "100", "3"}, {'E', "SELL", "100", "2"}, {'E', "BUY", "100", "1"},
        {'E', "", "100", ""},           {'S', "BUY", "0", "4"},    {'F', "SELL", "40", "5"},
    };
    for (const Case& c : cases) {
        const CTradeActivityRow r = Line("X", c.status, c.side, "100", c.filled);
        EXPECT_EQ(CTradeMngActivityLog::ColourCode(r), c.code) << c.side << " " << c.status;
    }
    // Colour codes reach the list's colours.
    p->AddActivityRow(Line("S1", 'E', "SELL SHORT", "100", "100"));
    p->AddActivityRow(Line("S2", 'P', "BUY", "100", "0"));
    // S2 was added last and sits at the top, so S1 is row 1.
    EXPECT_EQ(p->List().RowColor(1), COrderListCtrl::StatusColor('3'));
    EXPECT_EQ(p->List().RowColor(0), COrderListCtrl::StatusColor('4'));

    // The time text "short" can't be split into a date and a time, so both cells must stay blank.
    CTradeActivityRow mkt = Line("M1", 'S', "BUY", "100", "0", "short");
    mkt.condition = "MKT";
    mkt.liquidity = "T";
    p->AddActivityRow(mkt);
    // Before execution a market order shows "MKT" in the price column. The same order with status
    // 'E' shows the price itself.
    EXPECT_EQ(p->RowTexts(0)[8], "MKT");
    EXPECT_EQ(p->RowTexts(0)[14], "Add");
    EXPECT_EQ(p->RowTexts(0)[15], "");
    EXPECT_EQ(p->RowTexts(0)[16], "");
    mkt.status = 'E';
    mkt.liquidity = "F";
    mkt.eventTime = "12-31-2003 15:59:59";
    // The Trade ID is still M1, so this rewrites row 0 and the checks can keep reading that row.
    p->AddActivityRow(mkt);
    EXPECT_EQ(p->RowTexts(0)[8], "12.5000000");
    EXPECT_EQ(p->RowTexts(0)[14], "Take");
    EXPECT_EQ(p->RowTexts(0)[15], "12-31-2003");   // the date keeps its 10 characters
    EXPECT_EQ(p->RowTexts(0)[16], "15:59:59");

    // This line has two prices: the stop price 11 is shown while nothing is filled, and the price
    // 12.5 once part of it is.
    CTradeActivityRow tss = Line("T1", 'P', "SELL", "100", "0");
    tss.condition = "TSS";
    tss.stopPrice = "11.0000000";
    tss.liquidity = "X";
    tss.symbol = "DEBAY";
    tss.currency = "EUR";
    p->AddActivityRow(tss);
    EXPECT_EQ(p->RowTexts(0)[8], "11.0000000");   // untouched: the second price
    EXPECT_EQ(p->RowTexts(0)[14], "Out");
    // A "DE" symbol keeps its prefix, set off by a colon, whereas "US" is dropped.
    EXPECT_EQ(p->RowTexts(0)[6], "DE:BAY");
    EXPECT_EQ(p->RowTexts(0)[7], "EUR");            // the row's own currency
    // Both quantities are set by hand, since Line worked out the unfilled one only once. The
    // status stays 'P', so it is the fill that switches the price.
    tss.filled = "10";
    tss.unfilled = "90";
    p->AddActivityRow(tss);
    EXPECT_EQ(p->RowTexts(0)[8], "12.5000000");
}

// The ticket has status 'E' in each case; entryStatus is the separate status of its entry in the
// working-order list. The defaults describe an order that is listed in the pane.
TEST_F(ActivityLogTest, TheFirstUpdateListsOnlyFinishedOrdersWithNothingUnfilled) {
    auto add = [&](const char* id, char entryStatus, int unfilled, char kind = 'S', char side = 'S', int listed = 1) {
        COrderTicket t;
        t.SetOrderKind(kind);
        t.SetSide(side);
        t.SetSymbol("USIBM");
        t.SetTradeCondition("MKT");
        t.SetStatus('E');
        t.SetQuantity(100);
        t.SetUnfilledQty(unfilled);
        t.SetPrice(25.5);
        t.SetTIFType('G');
        t.SetListed(listed);
        t.SetOrderId(id);
        t.SetStatusTime("03-15-2010 09:31:02");
        ASSERT_TRUE(engine_->GetWorkingOrders()->AppendEntry(t, id));
        // The entry is found by its id, so the status can only be set after the ticket has been
        // appended.
        engine_->GetWorkingOrders()->SetEntryStatus(id, entryStatus);
    };
    // DONE is the pattern that passes. The orders that must be left out differ from it in unfilled
    // quantity, entry status, kind and side, or the listed flag; DON2 passes again and shows the
    // order of the rows.
    add("DONE", 'D', 0);
    add("OPEN", 'D', 40);   // still has an unfilled quantity
    add("PEND", 'P', 0);    // entry not finished
    add("BULL", 'D', 0, 'B', 'B');
    add("UNLS", 'D', 0, 'S', 'S', 0);
    add("DON2", 'D', 0);
    // The pane is opened last because the orders are read at its first update.
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    // The rows keep the order of the working-order list, unlike AddActivityRow, which would put
    // DON2 on top.
    ASSERT_EQ(Column(*p, 17), (Cells{"DONE", "DON2"}));
    const Cells row = p->RowTexts(0);
    // Here column 0 holds the ticket's status letter, not one of the colour digits.
    EXPECT_EQ(row[0], "E");
    EXPECT_EQ(row[1], COrderTicket::GetStatusText('E'));
    // The filled quantity is derived: 100 ordered less 0 unfilled.
    EXPECT_EQ((Cells{row[3], row[4], row[5], row[6]}), (Cells{"100", "100", "0", "IBM"}));
    EXPECT_EQ(row[8], "25.5000000");
    EXPECT_EQ(row[13], "GTC");
    EXPECT_EQ(row[15], "03-15-2010");
}

TEST_F(ActivityLogTest, QtyClicksSortNumericallyUpThenDownAndTextSortsByBytes) {
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    // The Trade ID equals the quantity, so column 17 shows whether the other cells moved along
    // with the sorted one.
    for (const char* q : {"10", "9", "100"}) p->AppendActivityRow(Line(q, 'S', "BUY", q, "0"));
    p->SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
    EXPECT_EQ(Column(*p, 3), (Cells{"9", "10", "100"}));
    EXPECT_EQ(Column(*p, 17), (Cells{"9", "10", "100"}));   // whole rows move
    EXPECT_EQ(p->SortState(), 3);
    p->SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
    EXPECT_EQ(Column(*p, 3), (Cells{"100", "10", "9"}));
    // The sort state is the column number, with 0x80 added while the order is descending. A
    // further click on the same column flips it; another column starts ascending.
    EXPECT_EQ(p->SortState(), 3 | 0x80);
    p->SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
    EXPECT_EQ(Column(*p, 3), (Cells{"9", "10", "100"}));
    // Text: "10" < "100" < "9" byte by byte.
    p->SendMessage(WM_LIST_COLUMN_CLICK, 17, 0);
    EXPECT_EQ(Column(*p, 17), (Cells{"10", "100", "9"}));
    // A column past the header changes nothing.
    p->SendMessage(WM_LIST_COLUMN_CLICK, 18, 0);
    // The columns end at 17. The state is still a plain 17, so the click on 18 neither selected a
    // column nor reversed the present one.
    EXPECT_EQ(p->SortState(), 17);
}

TEST_F(ActivityLogTest, SortingKeepsA255ByteTextWhole) {
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    // 250 letters and a tail of 5 make 255 bytes. If sorting moved the text through a shorter
    // buffer, the tail would be lost and the comparison would fail.
    const std::string longText = std::string(250, 'd') + "-tail";
    for (const char* q : {"10", "9"}) p->AppendActivityRow(Line(q, 'S', "BUY", q, "0"));
    // Written straight into the list, past the formatting that the pane applies to a symbol.
    p->List().SetItemText(0, 6, longText);
    p->SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
    // Ascending order puts 9 before 10, so the row with the long text moves from 0 to 1; the
    // second click brings it back.
    EXPECT_EQ(p->List().GetItemText(1, 6), longText);
    p->SendMessage(WM_LIST_COLUMN_CLICK, 3, 0);
    EXPECT_EQ(p->List().GetItemText(0, 6), longText);
}

TEST_F(ActivityLogTest, WidthsOrderAndSizeGoThroughTheDocument) {
    auto& s = doc_.Settings();
    // The stored value is 65591, and the column must come out 55 wide.
    s.activityLogWidths[1] = 0x10000 | 55;   // only the low 16 bits count
    s.activityLogWidths[17] = 33;
    auto& order = s.orders[kTmOrderActivityLog];
    // This swap and the widths are set before Open, because the pane takes them from the document
    // while it is being set up.
    std::swap(order[1], order[2]);
    CTradeMngActivityLog* p = Open();
    ASSERT_NE(p, nullptr);
    auto& list = p->List();
    EXPECT_EQ(list.GetColumnWidth(1), 55);
    EXPECT_EQ(list.GetColumnWidth(17), 33);
    EXPECT_EQ(list.GetColumnOrderArray()[1], 2);
    EXPECT_EQ(list.GetColumnOrderArray()[2], 1);

    // Back from the list.
    list.SetColumnWidth(5, 91);
    // The message makes the pane copy the list's widths into the document. Column 1 is then stored
    // as a plain 55, without the high bit it had before.
    p->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(s.activityLogWidths[5], 91);
    EXPECT_EQ(s.activityLogWidths[1], 55);
    std::vector<int> o = list.GetColumnOrderArray();
    std::swap(o[3], o[4]);
    list.SetColumnOrderArray(o);
    p->SendMessage(WM_COLUMN_ORDER, 0, 0);
    EXPECT_EQ(order[3], 4);
    EXPECT_EQ(order[4], 3);
    // The stored order has more entries than the list has columns; only the first 18 are
    // rewritten.
    EXPECT_EQ(order[49], 49);   // entries past the columns stay

    // A damaged stored order (a repeated column) leaves the list's order.
    order[5] = 1;
    // Column 1 already stands at position 2, so it now appears twice and column 5 is missing. Such
    // a list is no valid arrangement and is not applied.
    p->ApplyColumnOrder();
    EXPECT_EQ(list.GetColumnOrderArray()[5], 5);

    // After the first update a size message is recorded in the document under the pane's own row,
    // width and height separately.
    p->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(640, 90));
    EXPECT_EQ(s.RowWidth(CTradeMngActivityLog::kRow), 640);
    EXPECT_EQ(s.RowHeight(CTradeMngActivityLog::kRow), 90);
}

TEST_F(ActivityLogTest, RowsBeforeTheFirstUpdateAreIgnoredAndASizeChangesNothing) {
    pf::CreateContext ctx;
    ctx.m_pCurrentDoc = &doc_;
    auto* pane = new CTradeMngActivityLog;
    ASSERT_TRUE(pane->Create(&parent_, pf::RECT{0, 0, 800, 200}, pf::AFX_IDW_PANE_FIRST, pf::WS_CHILD | pf::WS_VISIBLE,
                             {}, 0, &ctx));
    pane->m_bAutoDelete = true;
    // The pane has a window but OnInitialUpdate has not run, so this row must be dropped, not kept
    // for later.
    pane->AddActivityRow(Line("A1", 'S', "BUY", "100", "0"));
    pane->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(333, 44));
    EXPECT_EQ(pane->RowCount(), 0);
    // Comparing the whole settings with fresh ones shows that the size 333 by 44 was not stored,
    // so sizes during creation can't overwrite saved ones.
    EXPECT_EQ(doc_.Settings(), TradeManagerSettings());
}

}  // namespace
