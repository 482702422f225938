// The account manager's pages: figures from the account record (buying power, identity with
// the masked number, trade statistics, blank quotients), the history queries with their date
// pickers, and each history reply on its page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/SendQueue.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"
#include "tests/support/SendQueueDrain.h"
#include "trademgr/AccountPages.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace {

using namespace std::string_literals;

// Returns the text of the first pair with this id. The fallback "<absent>" can't be confused with
// "", so a test can tell a control that gets no text from one that is filled with a blank.
std::string TextOf(const AccountPageTexts& texts, pf::UINT id) {
    for (const auto& [i, t] : texts)
        if (i == id) return t;
    return "<absent>";
}

// The numbers are chosen so that the expected texts can be worked out by hand. Changing one here
// changes what the buying-power, identity and refresh tests expect.
CAccountFigures SampleFigures() {
    CAccountFigures f;
    f.marginRisk = 2500;
    f.totalRisk = 10000;
    f.cashExposure = 1234.5;
    f.totalLiabilities = 300;
    f.dayTradingBuyingPower = 400000;
    f.overnightBuyingPower = 200000;
    // The third decimal makes rounding visible: the page must show "-12.35", neither cut off at
    // "-12.34" nor printed in full.
    f.cashBalance = -12.345;
    f.accountNumber = "ACC1";
    f.name = "Taro";
    f.socialSecurityNumber = "123-45-6789";
    // The transfer amounts are texts, not numbers, and are shown as they stand: "7" becomes "7
    // Out", without added decimals.
    f.pendingTransferAmount = "500.00";
    f.transferDirection = "In";
    f.acatAmount = "7";
    f.acatDirection = "Out";
    f.dtcAmount = "9";
    f.dtcDirection = "X";
    return f;
}

TEST(AccountPageTexts, BuyingPowerFiguresAndPercentage) {
    const AccountPageTexts t = BuyingPowerTexts(SampleFigures());
    EXPECT_EQ(TextOf(t, IDC_AP_MARGIN_RISK), "2,500.00");
    // Margin risk as a share of total risk: 2500 / 10000 = 0.25, shown with two decimals.
    EXPECT_EQ(TextOf(t, IDC_AP_MARGIN_RISK_PCT), "25.00%");
    EXPECT_EQ(TextOf(t, IDC_AP_CASH_EXPOSURE), "1,234.50");
    EXPECT_EQ(TextOf(t, IDC_AP_DAY_BUYING_POWER), "400,000.00");
    EXPECT_EQ(TextOf(t, IDC_AP_OVERNIGHT_BUYING_POWER), "200,000.00");
    EXPECT_EQ(TextOf(t, IDC_AP_CASH_BALANCE), "-12.35");
    EXPECT_EQ(TextOf(t, IDC_AP_PROFIT), "<absent>");   // hidden, never filled
}

TEST(AccountPageTexts, IdentityShowsOnlyTheLastFourDigits) {
    // Masking replaces the characters before the last four with stars and keeps the dashes in
    // place, so the layout of the number survives. Letters are masked like digits: "AB1234567" has
    // nine characters, so five stars come before "4567". Texts shorter than four characters, such
    // as "12", come back unchanged.
    struct Case {
        const char* ssn;
        const char* shown;
    } cases[] = {{"123-45-6789", "***-**-6789"}, {"123456789", "*****6789"}, {"", ""}, {"12", "12"},
                 {"AB1234567", "*****4567"}};
    for (const Case& c : cases) EXPECT_EQ(MaskSocialSecurityNumber(c.ssn), c.shown) << c.ssn;

    const AccountPageTexts t = AccountInformationTexts(SampleFigures());
    EXPECT_EQ(TextOf(t, IDC_AP_SSN), "***-**-6789");
    // Searches the text of each control on the page, not just IDC_AP_SSN, so the leading digits
    // can't slip out through another field.
    for (const auto& [id, text] : t) EXPECT_EQ(text.find("123-45"), std::string::npos) << id;
    EXPECT_EQ(TextOf(t, IDC_AP_TRANSFER), "500.00 In");
    EXPECT_EQ(TextOf(t, IDC_AP_ACAT), "7 Out");
    EXPECT_EQ(TextOf(t, IDC_AP_DTC), "");   // a direction other than 'I' or 'O'
}

// Worked through: 3 wins of 3 + 1 trades is 75%, the average win is 300 / 3 = 100, and the average
// loss is -50 / 1 and keeps its sign.
TEST(AccountPageTexts, TradeStatisticsRatesAndAverages) {
    CAccountFigures f;
    f.winningTrades = 3;
    f.losingTrades = 1;
    f.winnersTotal = 300;
    f.losersTotal = -50;
    f.trades = 4;
    f.totalProfitLoss = 250;
    f.closedCost = 10;
    const AccountPageTexts s = TradeStatisticsTexts(f);
    EXPECT_EQ(TextOf(s, IDC_AP_WIN_RATE), "75.0000%");
    EXPECT_EQ(TextOf(s, IDC_AP_LOSS_RATE), "25.0000%");
    EXPECT_EQ(TextOf(s, IDC_AP_AVERAGE_WIN), "100.00");
    EXPECT_EQ(TextOf(s, IDC_AP_AVERAGE_LOSS), "-50.00");
    const AccountPageTexts t = TradeTotalsTexts(f);
    // 250 profit over a closed cost of 10 is 25, which is 2500%. The average is taken over the
    // trade count instead: 250 / 4 = 62.50.
    EXPECT_EQ(TextOf(t, IDC_AP_PL_RATIO), "2500.00%");
    EXPECT_EQ(TextOf(t, IDC_AP_AVERAGE_PL), "62.50");
    EXPECT_EQ(TextOf(t, IDC_AP_COMMISSION), "10.0000");
}

// Every quotient whose divisor is 0 is blank (never "inf", "nan" or a made-up 0).
TEST(AccountPageTexts, ZeroDivisorsAreBlank) {
    // The divisors stay at their defaults while several dividends are set to nonzero values, so
    // both forms are covered: 1 / 0, which would print as infinity, and 0 / 0, as in the win rate,
    // which would print as not-a-number.
    CAccountFigures f;   // no trades, no risk
    f.totalProfitLoss = 5;
    f.marginRisk = 1;
    f.winnersTotal = 1;
    f.longProfitLoss = 1;
    f.futuresProfitLoss = 1;
    struct Case {
        AccountPageTexts texts;
        pf::UINT id;
    } cases[] = {
        {BuyingPowerTexts(f), IDC_AP_MARGIN_RISK_PCT}, {TradeTotalsTexts(f), IDC_AP_PL_RATIO},
        {TradeTotalsTexts(f), IDC_AP_AVERAGE_PL},      {TradeTotalsTexts(f), IDC_AP_AVERAGE_EXCL},
        {TradeStatisticsTexts(f), IDC_AP_AVERAGE_WIN}, {TradeStatisticsTexts(f), IDC_AP_WIN_RATE},
        {TradeStatisticsTexts(f), IDC_AP_LOSS_RATE},   {LongShortTexts(f), IDC_AP_AVERAGE_LONG},
        {LongShortTexts(f), IDC_AP_AVERAGE_SHORT},     {FuturesTexts(f), IDC_AP_FUTURES_AVERAGE},
    };
    // Comparing with "" also proves that the id is in the list, because a missing one would give
    // "<absent>".
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.texts, c.id), "") << c.id;
    // Only quotients go blank. A plain count of zero is still shown as "0".
    EXPECT_EQ(TextOf(TradeTotalsTexts(f), IDC_AP_TRADES), "0");

    // The same in the replies.
    EXPECT_EQ(TextOf(HistoryReplyTexts("\x01" "a,s,0,12.5,0,0,0\x03"), IDC_AP_PL_RATIO), "");
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow
    // it, and the 'a' would become part of the character code. The first number after the kind
    // letter is the trade count, here 0, so 12.5 has nothing to be divided by.
    EXPECT_EQ(TextOf(HistoryReplyTexts("\x01" "a,s,0,12.5,0,0,0\x03"), IDC_AP_AVERAGE_PL), "");
    EXPECT_EQ(TextOf(HistoryReplyTexts("\x01" "a,i,0,0,0,0,0,0\x03"), IDC_AP_WIN_RATE), "");
    // The reply stops after the margin risk. The total risk it is divided by is a later field, and
    // missing fields count as 0, so the percentage is blank.
    EXPECT_EQ(TextOf(HistoryReplyTexts("\x01" "a,e,5\x03"), IDC_AP_MARGIN_RISK_PCT), "");
}

// A query is the character 1, the kind letter, the account, the date as month-day-year with month
// and day padded to two digits, then the character 3.
TEST(AccountHistoryQuery, FramesAndRefusedAccounts) {
    EXPECT_EQ(FormatAccountHistoryQuery('V', "ACC1", 1, 5, 2004), "\x01V,ACC1,01-05-2004\x03"s);
    EXPECT_EQ(FormatAccountHistoryQuery('U', "ACC1", 12, 31, 2030), "\x01U,ACC1,12-31-2030\x03"s);
    // Refusal is an empty string. A comma in the account would add a field and the character 3
    // would end the frame early; an empty account and a kind other than 'V' or 'U' are turned down
    // too.
    EXPECT_EQ(FormatAccountHistoryQuery('V', "AC,C1", 1, 5, 2004), "");
    EXPECT_EQ(FormatAccountHistoryQuery('V', "AC\x03", 1, 5, 2004), "");
    EXPECT_EQ(FormatAccountHistoryQuery('V', "", 1, 5, 2004), "");
    EXPECT_EQ(FormatAccountHistoryQuery('X', "ACC1", 1, 5, 2004), "");
}

// ---- the pages in a sheet, as the account manager hosts them --------------------------------

class TestOuterSheet : public pf::PropertySheet {
public:
    // The base sheet gets pointers to the page members. They are already constructed when this
    // body runs, and the order of the calls fixes the tab indexes 0 to 3 that the tests pass to
    // SetActivePage.
    TestOuterSheet() : pf::PropertySheet("outer") {
        AddPage(&m_page1);
        AddPage(&m_page2);
        AddPage(&m_page3);
        AddPage(&m_page4);
    }
    CAccountMgrPage1 m_page1;
    CAccountMgrPage2 m_page2;
    CAccountMgrPage3 m_page3;
    CAccountMgrPage4 m_page4;
};

// Each test gets its own engine, frame and sheet. The main send queue, the selected account and
// g_TradeEngine are shared by the whole test program, so SetUp has to put them into a known state.
class AccountPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // Tests compare the whole content of the queue with the one frame they expect, so a
        // message left by an earlier test would make them fail.
        test_support::DrainMainQueue();
        g_SelectedAccount.Set("ACC1");
        engine_ = std::make_unique<CTradeEngine>();
        oldEngine_ = g_TradeEngine;
        g_TradeEngine = engine_.get();
        // A failed ASSERT here skips the test body, but TearDown still runs. That is one reason
        // why it checks sheet_ before using it.
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(0, 0, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW, "frame"));
        sheet_ = std::make_unique<TestOuterSheet>();
        ASSERT_TRUE(sheet_->Create(&frame_, pf::WS_CHILD | pf::WS_VISIBLE));
        // As the view does: the windows of pages 1, 2 and 4 exist from the start.
        sheet_->SetActivePage(1);
        // Indexes count from 0, so 3 is m_page4. Index 2 is left out on purpose: the reply test
        // needs m_page3 to be without a window at first.
        sheet_->SetActivePage(3);
        sheet_->SetActivePage(0);
    }
    void TearDown() override {
        // The sheet may be gone already, since one test closes and frees it itself.
        if (sheet_ && sheet_->GetSafeHwnd()) sheet_->DestroyWindow();
        sheet_.reset();
        frame_.DestroyWindow();
        // The global pointer is put back before the engine is freed, so it doesn't point at a dead
        // object in between.
        g_TradeEngine = oldEngine_;
        engine_.reset();
        test_support::DrainMainQueue();
        pf::UnbindModalUiThread();
    }
    CAccountRecord& Account() { return *engine_->GetAccount(); }

    static pf::ComboBox& Combo(pf::Wnd& page, pf::UINT id) {
        auto* c = dynamic_cast<pf::ComboBox*>(page.GetDlgItem(id));
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    // Picks an entry the way the user does: drop the list, choose.
    static void Pick(pf::Wnd& page, pf::UINT id, const std::string& text) {
        // The exact search compares whole entries, so "5" can't select "15". A failed ASSERT
        // leaves only this helper; the calling test goes on with the earlier choice.
        pf::ComboBox& c = Combo(page, id);
        const int i = c.FindStringExact(-1, text);
        ASSERT_GE(i, 0) << text;
        c.ShowDropDown(true);
        c.PickItem(i);
    }

    // Members are destroyed in reverse order, so the message loop, declared first, outlives the
    // frame and the sheet.
    pf::MessageLoop loop_;
    pf::Wnd frame_;
    std::unique_ptr<CTradeEngine> engine_;
    CTradeEngine* oldEngine_ = nullptr;
    std::unique_ptr<TestOuterSheet> sheet_;
};

TEST_F(AccountPagesTest, RefreshesShowTheRecordOnExistingPagesOnly) {
    Account().Update([](CAccountFigures& f) { f = SampleFigures(); });
    CAccountDetailSheet& details = sheet_->m_page1.GetDetailSheet();
    // The buying-power page showed the record when it was created.
    EXPECT_EQ(details.m_page1.GetDlgItemText(IDC_AP_MARGIN_RISK), "0.00");
    // Updating the record alone leaves the page at "0.00"; the new figures reach the controls
    // through this call.
    sheet_->m_page1.RefreshBuyingPower();
    EXPECT_EQ(details.m_page1.GetDlgItemText(IDC_AP_MARGIN_RISK), "2,500.00");
    EXPECT_EQ(details.m_page1.GetDlgItemText(IDC_AP_MARGIN_RISK_PCT), "25.00%");
    EXPECT_FALSE(details.m_page1.GetDlgItem(IDC_AP_AVAILABLE_FUNDS)->IsWindowVisible());

    // The account-information page has no window yet: nothing to refresh, and it shows the
    // record, masked, when first opened.
    sheet_->m_page1.RefreshAccountInformation();
    EXPECT_FALSE(details.m_page2.GetSafeHwnd());
    // Opening the tab creates the window, which fills itself from the record without a further
    // refresh.
    details.SetActivePage(1);
    EXPECT_EQ(details.m_page2.GetDlgItemText(IDC_AP_SSN), "***-**-6789");
    EXPECT_EQ(details.m_page2.GetDlgItemText(IDC_AP_ACCOUNT_NUMBER), "ACC1");

    // One win and one loss, so the pages must show 2 trades and a win rate of 1 / 2 = 50.0000%.
    Account().RecordClosedTrade(30, 1, 'S');
    Account().RecordClosedTrade(-10, 1, 'B');
    CTradeDetailSheet& trades = sheet_->m_page2.GetDetailSheet();
    // The second tab is opened first so that RefreshAll finds its window. The fourth stays closed,
    // and the refresh must not create it.
    trades.SetActivePage(1);
    sheet_->m_page2.RefreshAll();
    EXPECT_EQ(trades.m_page1.GetDlgItemText(IDC_AP_TRADES), "2");
    EXPECT_EQ(trades.m_page2.GetDlgItemText(IDC_AP_WIN_RATE), "50.0000%");
    EXPECT_FALSE(trades.m_page4.GetSafeHwnd());
}

TEST_F(AccountPagesTest, AccountHistoryQueryForFifthOfJanuary2004) {
    sheet_->SetActivePage(2);
    CAccountMgrPage3& page = sheet_->m_page3;
    ASSERT_TRUE(page.GetSafeHwnd());
    EXPECT_EQ(Combo(page, IDC_AH_YEAR).GetCount(), 31);
    EXPECT_FALSE(page.GetDlgItem(IDC_AH_PRINT)->IsWindowVisible());
    // Year and month go before the day, because a change of either can refill the day list and set
    // the day back to 1.
    Pick(page, IDC_AH_YEAR, "2004");
    Pick(page, IDC_AH_MONTH, "Jan");
    Pick(page, IDC_AH_DAY, "5");
    EXPECT_EQ(page.m_day, 5);
    // The page keeps calendar numbers rather than list positions: "Jan" is entry 0 but month 1.
    EXPECT_EQ(page.m_month, 1);
    EXPECT_EQ(page.m_year, 2004);
    // Empties the queue after the picks, so that what is found next was sent by the button.
    test_support::DrainMainQueue();
    ASSERT_TRUE(page.ClickDlgButton(IDC_AH_QUERY));
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{"\x01V,ACC1,01-05-2004\x03"s});

    // Past trades: the "U" query of tab 4 with its own pickers.
    CAccountMgrPage4& past = sheet_->m_page4;
    Pick(past, IDC_PT_YEAR, "2010");
    Pick(past, IDC_PT_MONTH, "Mar");
    Pick(past, IDC_PT_DAY, "15");
    // The button has the same id on both pages; the page it is clicked on decides between the 'V'
    // and the 'U' query.
    ASSERT_TRUE(past.ClickDlgButton(IDC_AH_QUERY));
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{"\x01U,ACC1,03-15-2010\x03"s});
}

TEST_F(AccountPagesTest, DayListFollowsMonthAndYear) {
    sheet_->SetActivePage(2);
    CAccountMgrPage3& page = sheet_->m_page3;
    pf::ComboBox& days = Combo(page, IDC_AH_DAY);
    Pick(page, IDC_AH_MONTH, "Jan");
    Pick(page, IDC_AH_YEAR, "2004");
    Pick(page, IDC_AH_DAY, "30");
    // Day 30 doesn't exist in February, and the choice falls back to day 1, not to the last valid
    // day.
    Pick(page, IDC_AH_MONTH, "Feb");
    EXPECT_EQ(days.GetCount(), 29);   // 2004 is a leap year
    EXPECT_EQ(page.m_day, 1);
    EXPECT_EQ(days.GetCurSel(), 0);
    Pick(page, IDC_AH_MONTH, "Mar");
    EXPECT_EQ(days.GetCount(), 31);
    // Entry n holds day n + 1, so the 31st is at index 30.
    EXPECT_EQ(days.GetLBText(30), "31");

    // Day 29 in February: 2003 drops it, 2100 (divisible by 4) keeps it.
    Pick(page, IDC_AH_DAY, "29");
    Pick(page, IDC_AH_MONTH, "Feb");
    EXPECT_EQ(page.m_day, 29);
    // FitDayList takes the day by reference and corrects it. Calling it with a local variable
    // tries other years without going through the page's pickers.
    int day = 29;
    FitDayList(days, 2, 2003, day);
    EXPECT_EQ(days.GetCount(), 28);
    EXPECT_EQ(day, 1);
    day = 29;
    FitDayList(days, 2, 2100, day);
    EXPECT_EQ(days.GetCount(), 29);
    EXPECT_EQ(day, 29);
    FitDayList(days, 4, 2100, day);
    EXPECT_EQ(days.GetCount(), 30);
    // Day 31 wouldn't fit the 30 entries now in the list, so its survival shows that an invalid
    // month leaves the day alone as well as the list.
    day = 31;
    FitDayList(days, 13, 2100, day);   // no such month: unchanged
    EXPECT_EQ(days.GetCount(), 30);
    EXPECT_EQ(day, 31);
}

// The letter after "a," selects the target: 'e' goes to tab 3, while 's', 'i' and 'p' go to the
// first, second and third page of the sheet nested in tab 4.
TEST_F(AccountPagesTest, EachReplyShowsOnItsPage) {
    CAccountMgrPage3& p3 = sheet_->m_page3;
    CAccountMgrPage4& p4 = sheet_->m_page4;
    // The field values all differ, so one that lands on the wrong control is noticed. The first
    // and fourth numbers give the percentage: 250 / 1000 = 25%.
    const std::string e = "\x01" "a,e,250,1,2,1000,4,5,6,-7000.5,8,9,10,11,12,13,14,15,16\x03";
    EXPECT_FALSE(ShowHistoryReply(p3, p4, e));   // tab 3 has no window yet
    sheet_->SetActivePage(2);
    EXPECT_TRUE(ShowHistoryReply(p3, p4, e));
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_MARGIN_RISK), "250.00");
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_MARGIN_RISK_PCT), "25.00%");
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_TOTAL_LIABILITIES), "-7,000.50");   // signed, as received
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_AVAILABLE_FUNDS), "16.00");
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_DAY_BUYING_POWER), "15.00");

    CHistoricalAccountSheet& hist = p4.GetHistoricalSheet();
    // The ratio is 100 / 50 = 200%, and the last two numbers give the other average: 30 / 2 =
    // 15.00.
    EXPECT_TRUE(ShowHistoryReply(p3, p4, "\x01" "a,s,4,100,50,2,30\x03"));
    EXPECT_EQ(hist.m_page1.GetDlgItemText(IDC_AP_TRADES), "4");
    EXPECT_EQ(hist.m_page1.GetDlgItemText(IDC_AP_PL_RATIO), "200.00%");
    EXPECT_EQ(hist.m_page1.GetDlgItemText(IDC_AP_AVERAGE_EXCL), "15.00");
    // 3 winners and 1 loser make 4 trades, so the rates are 75% and 25%; the reply itself carries
    // no rate.
    EXPECT_TRUE(ShowHistoryReply(p3, p4, "\x01" "a,i,3,300,200,1,-50,-50\x03"));
    EXPECT_EQ(hist.m_page2.GetDlgItemText(IDC_AP_WIN_RATE), "75.0000%");
    EXPECT_EQ(hist.m_page2.GetDlgItemText(IDC_AP_LOSS_RATE), "25.0000%");
    EXPECT_EQ(hist.m_page2.GetDlgItemText(IDC_AP_LOSERS), "1");
    EXPECT_TRUE(ShowHistoryReply(p3, p4, "\x01" "a,p,5,3,12.5,2,1,-4\x03"));
    EXPECT_EQ(hist.m_page3.GetDlgItemText(IDC_AP_LONG_TRADES), "5");
    EXPECT_EQ(hist.m_page3.GetDlgItemText(IDC_AP_AVERAGE_SHORT), "-4.00");

    // Not a history reply, or the wrong kind for the call: nothing changes.
    EXPECT_FALSE(ShowHistoryReply(p3, p4, "\x01" "a,E,1\x03"));
    // A valid 'p' reply, but this method accepts the 's' kind, so the trade count of 4 must stay.
    EXPECT_FALSE(p4.ShowHistoricalTrades("\x01" "a,p,9\x03"));
    EXPECT_EQ(hist.m_page1.GetDlgItemText(IDC_AP_TRADES), "4");
    // Missing fields show as 0.
    EXPECT_TRUE(p3.ShowAccountHistory("\x01" "a,e\x03"));
    // The long reply had put a nonzero number here, so "0.00" shows that a short reply overwrites
    // old values instead of leaving them.
    EXPECT_EQ(p3.GetDlgItemText(IDC_AP_FED_CALL), "0.00");
}

// The nested sheets belong to their pages: closing the outer sheet frees everything once.
TEST_F(AccountPagesTest, ClosingDestroysNestedSheetsWithoutSelfDeletion) {
    CAccountDetailSheet& details = sheet_->m_page1.GetDetailSheet();
    // Without this check the later test for a missing window would also pass if the window had not
    // been created at all.
    ASSERT_TRUE(details.GetSafeHwnd());
    // Only the windows go here. The sheet objects are members of their pages, so the reference
    // stays valid until sheet_ is reset.
    sheet_->DestroyWindow();
    EXPECT_FALSE(details.GetSafeHwnd());
    EXPECT_FALSE(sheet_->m_page4.GetHistoricalSheet().GetSafeHwnd());
    sheet_->m_page1.RefreshBuyingPower();   // no window: nothing happens
    // Frees the pages inside the test. A nested sheet that had deleted itself along with its
    // window would be freed a second time here.
    sheet_.reset();
}

}  // namespace
