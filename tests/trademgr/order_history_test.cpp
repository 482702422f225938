// The trade manager's order-history page: the 'Z' query as the user sets it (dates, filters,
// symbol keys), the day lists of the date combos, the rows of the answer between its marks,
// the search button coming back on a mark, a reconnect or a time-out, and the characters the
// symbol and trade-ID edits refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"
#include "tests/support/SendQueueDrain.h"
#include "trademgr/OrderHistoryPage.h"
#include "trading/WindowMessages.h"

namespace {

using namespace std::string_literals;
using Page = CTradeMgrPage4;

class OrderHistoryPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        clock_.SetNow(pf::LocalDateTime{2010, 3, 15, 10, 0, 0, 0, 1});
        pf::SetClockSource(&clock_);
        g_SelectedAccount.Set("ACC77");
        g_MainConnected.store(1);
        test_support::DrainMainQueue();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(0, 0, 900, 500), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE,
                                  "frame"));
        sheet_.AddPage(&page_);
        ASSERT_TRUE(sheet_.Create(&frame_));
        ASSERT_TRUE(page_.GetSafeHwnd());
    }
    void TearDown() override {
        sheet_.DestroyWindow();
        frame_.DestroyWindow();
        pf::SetClockSource(nullptr);
        pf::UnbindModalUiThread();
        g_SelectedAccount.Clear();
        g_MainConnected.store(0);
        test_support::DrainMainQueue();
    }

    pf::ComboBox& Combo(int id) { return *dynamic_cast<pf::ComboBox*>(page_.GetDlgItem(id)); }
    pf::Edit& EditOf(int id) { return *dynamic_cast<pf::Edit*>(page_.GetDlgItem(id)); }
    // Types `text` into an edit key by key, as a person does.
    void Type(int id, std::string_view text) {
        for (char c : text) EditOf(id).SendMessage(pf::WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    std::vector<std::string> Search() {
        page_.ClickDlgButton(Page::kSearch);
        return test_support::DrainMainQueue();
    }
    void Tick() { page_.SendMessage(pf::WM_TIMER, Page::kSearchTimer, 0); }
    std::vector<std::string> Items(int id) {
        std::vector<std::string> v;
        for (int i = 0; i < Combo(id).GetCount(); ++i) v.push_back(Combo(id).GetLBText(i));
        return v;
    }

    pf::MessageLoop loop_;
    pf::ManualClock clock_;
    pf::Wnd frame_;
    pf::PropertySheet sheet_;
    Page page_;
};

TEST_F(OrderHistoryPageTest, TheSearchOfTheFifteenthOfMarch2010SendsTheDayTwiceAndAllFilters) {
    EXPECT_EQ(Items(Page::kFromYear), (std::vector<std::string>{"2007", "2008", "2009", "2010"}));
    EXPECT_EQ(Items(Page::kToYear), Items(Page::kFromYear));
    EXPECT_EQ(Combo(Page::kFromMonth).GetLBText(Combo(Page::kFromMonth).GetCurSel()), "MAR");
    EXPECT_EQ(Combo(Page::kToDay).GetLBText(Combo(Page::kToDay).GetCurSel()), "15");
    EXPECT_EQ(Combo(Page::kFromDay).GetCount(), 31);
    EXPECT_EQ(Combo(Page::kStatusCombo).GetCount(), 17);
    EXPECT_EQ(page_.GetList().GetColumnCount(), Page::kColumnCount);

    EXPECT_EQ(Search(), std::vector<std::string>{"\x01Z,ACC77,03-15-2010,03-15-2010,%,%,%,%\x03"s});
    EXPECT_FALSE(page_.IsSearchEnabled());
    // Disabled, it sends nothing more.
    EXPECT_TRUE(Search().empty());

    // Four years back, but never before 2001.
    page_.InitForDate(2004, 3, 15);
    EXPECT_EQ(Items(Page::kFromYear), (std::vector<std::string>{"2001", "2002", "2003", "2004"}));
    page_.InitForDate(2002, 6, 1);
    EXPECT_EQ(Items(Page::kToYear), (std::vector<std::string>{"2001", "2002"}));
}

TEST_F(OrderHistoryPageTest, TheFiltersAsTheUserSetsThemGoIntoTheirFields) {
    struct Case {
        const char* symbol;
        const char* tradeId;
        int status;
        int side;
        std::string tail;   // fields 4 to 7
    };
    const Case cases[] = {
        {"msft", "", 0, 0, "%,%,%,USMSFT%"},
        {"fr:abc", "", 0, 0, "%,%,%,FRABC%"},
        {"", "T7", 7, 2, "T7%,E,S,%"},                // "Executed", "SELL"
        {"ibm", "", 16, 1, "%,T,B,USIBM%"},           // "Trade Close", "BUY"
        {"", "", 5, 0, "%,L,%,%"},                    // "Canceled"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        page_.OnReconnect();   // nothing pending: stays as it is
        page_.OnHistoryMessage(WriteHistoryMark('@'));
        EditOf(Page::kSymbolEdit).SetWindowText("");
        EditOf(Page::kTradeIdEdit).SetWindowText("");
        Type(Page::kSymbolEdit, c.symbol);
        Type(Page::kTradeIdEdit, c.tradeId);
        Combo(Page::kStatusCombo).PickItem(c.status);
        Combo(Page::kSideCombo).PickItem(c.side);
        EXPECT_EQ(Search(), std::vector<std::string>{"\x01Z,ACC77,03-15-2010,03-15-2010,"s + c.tail + "\x03"});
    }
    // Dates as picked; a from-date after the to-date goes as it is.
    page_.OnHistoryMessage(WriteHistoryMark('@'));
    Combo(Page::kFromYear).PickItem(3);
    Combo(Page::kFromMonth).PickItem(11);   // DEC
    Combo(Page::kFromDay).PickItem(30);
    Combo(Page::kToYear).PickItem(0);       // 2007
    Combo(Page::kToMonth).PickItem(0);
    Combo(Page::kToDay).PickItem(1);
    EditOf(Page::kSymbolEdit).SetWindowText("");
    Combo(Page::kStatusCombo).PickItem(0);
    Combo(Page::kSideCombo).PickItem(0);
    EXPECT_EQ(Search(), std::vector<std::string>{"\x01Z,ACC77,12-31-2010,01-02-2007,%,%,%,%\x03"s});
}

TEST_F(OrderHistoryPageTest, TheDayListFollowsTheMonthAndYear) {
    Combo(Page::kFromDay).PickItem(30);    // 31
    Combo(Page::kFromYear).PickItem(1);    // 2008
    Combo(Page::kFromMonth).PickItem(1);   // FEB
    EXPECT_EQ(Combo(Page::kFromDay).GetCount(), 29);
    EXPECT_EQ(Combo(Page::kFromDay).GetCurSel(), 0);
    Combo(Page::kFromYear).PickItem(2);    // 2009
    EXPECT_EQ(Combo(Page::kFromDay).GetCount(), 28);
    Combo(Page::kFromMonth).PickItem(0);   // JAN: "29", "30", "31" come back
    EXPECT_EQ(Items(Page::kFromDay).back(), "31");
    EXPECT_EQ(Combo(Page::kFromDay).GetCount(), 31);
    Combo(Page::kFromDay).PickItem(30);
    Combo(Page::kFromMonth).PickItem(3);   // APR
    EXPECT_EQ(Combo(Page::kFromDay).GetCount(), 30);
    EXPECT_EQ(Combo(Page::kFromDay).GetCurSel(), 0);
    // The other group is untouched; a month outside 1..12 changes nothing.
    EXPECT_EQ(Combo(Page::kToDay).GetCount(), 31);
    page_.FitDayList(Page::kToDay, 2009, 13);
    EXPECT_EQ(Combo(Page::kToDay).GetCount(), 31);
}

COrderRow HistoryRow(char status, std::string orderId, std::string time) {
    COrderRow r;
    r.type = kWmHistoryRow;
    r.status = status;
    r.statusText = "約定";
    r.sideAndType = "BUY LMT";
    r.quantity = "100";
    r.filled = "100";
    r.unfilled = "0";
    r.symbol = "USMSFT";
    r.price = RowPrice(25.5);
    r.mmid = "GSCO";
    r.route = "ARCA";
    r.qualifier = "ANY";
    r.tif = "DAY";
    r.eventTime = std::move(time);
    r.orderId = std::move(orderId);
    r.condition = "LMT";
    r.liquidity = "T";
    r.currency = "USD";
    return r;
}

TEST_F(OrderHistoryPageTest, TheRowsBetweenTheMarksAreListedAndAMarkGivesTheButtonBack) {
    page_.GetList().InsertItem(0, "old");
    Search();
    EXPECT_EQ(page_.GetList().GetItemCount(), 0);   // a search starts an empty list
    EXPECT_TRUE(page_.OnHistoryMessage(WriteHistoryMark('*')));
    EXPECT_TRUE(page_.IsSearchEnabled());
    EXPECT_TRUE(page_.OnHistoryMessage(WriteOrderRow(HistoryRow('E', "H1", "03-15-2010 09:31:00"))));
    COrderRow second = HistoryRow('J', "H2", "09:32:05");
    second.symbol = "FRABC";
    second.price = RowPrice(0);
    second.serverText = "refused";
    EXPECT_TRUE(page_.OnHistoryMessage(WriteOrderRow(second)));
    EXPECT_TRUE(page_.OnHistoryMessage(WriteHistoryMark('@')));

    auto& list = page_.GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    const std::vector<std::pair<int, std::string>> first = {
        {0, "E"},     {1, "約定"},  {2, "BUY LMT"}, {3, "100"},  {4, "100"},        {5, "0"},
        {6, "MSFT"},  {7, "USD"},   {8, "25.50"},   {9, "LMT"},  {10, "GSCO"},      {11, "ARCA"},
        {12, "ANY"},  {13, "DAY"},  {14, "Add"},    {15, "03-15-2010"}, {16, "09:31:00"}, {17, "H1"}};
    for (const auto& [col, text] : first) EXPECT_EQ(list.GetItemText(0, col), text) << col;
    EXPECT_EQ(list.GetItemText(1, 6), "FR:ABC");
    EXPECT_EQ(list.GetItemText(1, 8), "MKT");
    EXPECT_EQ(list.GetItemText(1, 15), "");
    EXPECT_EQ(list.GetItemText(1, 16), "09:32:05");
    EXPECT_EQ(list.GetItemText(1, 18), "refused");

    // Other kinds of message and broken ones add nothing.
    COrderRow activity = HistoryRow('E', "H9", "");
    activity.type = kWmOrderRow;
    EXPECT_FALSE(page_.OnHistoryMessage(WriteOrderRow(activity)));
    EXPECT_FALSE(page_.OnHistoryMessage("\x01\x10"s));
    EXPECT_FALSE(page_.OnHistoryMessage("\x01\x10X,a,b\x03"s));
    EXPECT_FALSE(page_.OnHistoryMessage(""));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(page_.DroppedMessages(), 4);
}

// One instrument keeps one notation down the list: its first sub-cent price turns its earlier
// rows to four places too; another instrument keeps its cents, a market order its "MKT".
TEST_F(OrderHistoryPageTest, AnInstrumentsPricesKeepOneNotation) {
    Search();
    const auto add = [&](const std::string& id, const std::string& symbol, double price) {
        COrderRow r = HistoryRow('E', id, "09:31:00");
        r.symbol = symbol;
        r.price = RowPrice(price);
        EXPECT_TRUE(page_.OnHistoryMessage(WriteOrderRow(r)));
    };
    add("H1", "USMSFT", 25.5);
    add("H2", "USIBM", 130.25);
    add("H3", "USMSFT", 0);
    add("H4", "USMSFT", 25.5012);
    add("H5", "USMSFT", 26);
    auto& list = page_.GetList();
    ASSERT_EQ(list.GetItemCount(), 5);
    const std::vector<std::string> want = {"25.5000", "130.25", "MKT", "25.5012", "26.0000"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetItemText(i, 8), want[static_cast<size_t>(i)]) << i;
    // A new search starts every instrument over.
    EXPECT_TRUE(page_.OnHistoryMessage(WriteHistoryMark('@')));
    Search();
    add("H6", "USMSFT", 25.5);
    EXPECT_EQ(list.GetItemText(0, 8), "25.50");
}

TEST_F(OrderHistoryPageTest, TheButtonComesBackOnAReconnectOrAfterATimeOutWithoutAMark) {
    Search();
    Tick();
    EXPECT_FALSE(page_.IsSearchEnabled());
    g_MainConnected.store(0);   // the answer is lost with the connection
    Tick();
    EXPECT_FALSE(page_.IsSearchEnabled());
    g_MainConnected.store(1);
    Tick();
    EXPECT_TRUE(page_.IsSearchEnabled());

    // Sent while the server is down: back as soon as it is up.
    g_MainConnected.store(0);
    ASSERT_EQ(Search().size(), 1u);
    g_MainConnected.store(1);
    Tick();
    EXPECT_TRUE(page_.IsSearchEnabled());

    // No answer at all: back after the time-out, not before.
    ASSERT_EQ(Search().size(), 1u);
    clock_.Advance(Page::kDefaultTimeoutMs - 1);
    Tick();
    EXPECT_FALSE(page_.IsSearchEnabled());
    clock_.Advance(1);
    Tick();
    EXPECT_TRUE(page_.IsSearchEnabled());

    // The view's hook does the same.
    ASSERT_EQ(Search().size(), 1u);
    page_.OnReconnect();
    EXPECT_TRUE(page_.IsSearchEnabled());
}

TEST_F(OrderHistoryPageTest, TheSymbolAndTradeIdRefuseSeparatorsAndControlCharacters) {
    Type(Page::kSymbolEdit, "ms,ft\x01\x03\t\x7f");
    Type(Page::kTradeIdEdit, "T,1\x02\x03" "2");
    EXPECT_EQ(EditOf(Page::kSymbolEdit).GetWindowText(), "msft");
    EXPECT_EQ(EditOf(Page::kTradeIdEdit).GetWindowText(), "T12");
    Type(Page::kTradeIdEdit, "\b");   // editing keys still work
    EXPECT_EQ(EditOf(Page::kTradeIdEdit).GetWindowText(), "T1");

    // A text that got in another way (a paste) is refused again at the search: nothing is sent
    // and the button stays.
    for (const char* bad : {"MS,FT", "MS\x01", "A\x03", "B\n"}) {
        EditOf(Page::kSymbolEdit).SetWindowText(bad);
        EXPECT_TRUE(Search().empty()) << bad;
        EXPECT_TRUE(page_.IsSearchEnabled());
    }
    EditOf(Page::kSymbolEdit).SetWindowText("");
    EditOf(Page::kTradeIdEdit).SetWindowText("T\x03" "1");
    EXPECT_TRUE(Search().empty());

    Page::Query q;
    q.account = "A1";
    EXPECT_TRUE(Page::ComposeQuery(q));
    for (std::string Page::Query::*field : {&Page::Query::account, &Page::Query::tradeId, &Page::Query::symbolKey}) {
        Page::Query bad = q;
        bad.*field = "X,Y";
        EXPECT_FALSE(Page::ComposeQuery(bad));
        bad.*field = "X\x01";
        EXPECT_FALSE(Page::ComposeQuery(bad));
    }
}

}  // namespace
