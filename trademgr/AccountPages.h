#pragma once
// The account manager's pages: the four tabs of its sheet (CAccountMgrPage1..4) with the sheets
// they own (CAccountDetailSheet, CTradeDetailSheet, CHistoricalAccountSheet) and their pages.
//
// The figures pages read the trade engine's account record when refreshed; the history pages
// show the account messages 'e', 's', 'i' and 'p' that answer the "V" and "U" queries.
//
// Threading: user-interface thread only. The account manager's worker decides which page to
// refresh and posts that to its view; the view then calls the Refresh*/Show* operations below.
// Each does nothing while the page's window does not exist (a page refreshes itself when it is
// first created). Nested sheets are owned by their host page (freed with it, never by themselves).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ids/AccountPages.h"

class CAccountRecord;
struct CAccountFigures;

// ---- texts (pure; what the pages show) -----------------------------------------------------

// One static's id and its text.
using AccountPageTexts = std::vector<std::pair<pf::UINT, std::string>>;

// The social security number with all but its last four digits masked ("***-**-1234" keeps
// the separators, every other digit becomes '*'); empty stays empty.
std::string MaskSocialSecurityNumber(std::string_view ssn);

// The account record's figures as each page shows them.
AccountPageTexts BuyingPowerTexts(const CAccountFigures& f);         // CAccountDetailsPage1
AccountPageTexts AccountInformationTexts(const CAccountFigures& f);  // CAccountDetailsPage2
AccountPageTexts TradeTotalsTexts(const CAccountFigures& f);         // CTradeDetailPage1
AccountPageTexts TradeStatisticsTexts(const CAccountFigures& f);     // CTradeDetailPage2
AccountPageTexts FundsTexts(const CAccountFigures& f);               // CTradeDetailPage3
AccountPageTexts LongShortTexts(const CAccountFigures& f);           // CTradeDetailPage4
AccountPageTexts FuturesTexts(const CAccountFigures& f);             // CTradeDetailPage5

// The texts of one history reply. `message` is the account message as the server sent it
// (SOH 'a' ',' kind ',' fields ETX; the bytes from 5 up to the end marker are the fields).
// `kind` receives the sub-kind ('e', 's', 'i', 'p'); an empty result means not such a reply.
AccountPageTexts HistoryReplyTexts(std::string_view message, char* kind = nullptr);

// The frames of the two queries: SOH "V,<account>,MM-DD-YYYY" ETX (account history of a day)
// and SOH "U,..." ETX (past trades). Empty when the account holds ',' or a control character.
std::string FormatAccountHistoryQuery(char query, std::string_view account, int month, int day,
                                      int year);

// Makes the day combo fit `month` of `year` (February has 29 days when year % 4 == 0) and
// moves `day` to 1 (selecting the first entry) when it no longer exists.
void FitDayList(pf::ComboBox& dayList, int month, int year, int& day);

// Moves `sheet`'s row of tabs to (x, y), `width` wide, reaching down to where its pages begin: the
// captions drawn on screen stand taller than the row the tab control keeps, and a row no lower
// than that cut them at the bottom.
void FitTabRow(pf::PropertySheet& sheet, int x, int y, int width);

// ---- account details (tab 1) ---------------------------------------------------------------

class CAccountDetailsPage1 : public pf::PropertyPage {   // "購買力"
public:
    enum { IDD = IDD_ACCOUNT_DETAILS1 };
    CAccountDetailsPage1();
    void Refresh();   // buying power
protected:
    bool OnInitDialog() override;
};

class CAccountDetailsPage2 : public pf::PropertyPage {   // "口座情報"
public:
    enum { IDD = IDD_ACCOUNT_DETAILS2 };
    CAccountDetailsPage2();
    void Refresh();   // account information (the SSN masked)
protected:
    bool OnInitDialog() override;
};

class CAccountDetailSheet : public pf::PropertySheet {
public:
    CAccountDetailSheet();
    void SetViewWnd(pf::HWND view) { m_view = view; }
    CAccountDetailsPage1 m_page1;
    CAccountDetailsPage2 m_page2;
protected:
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
private:
    pf::HWND m_view{};
};

// ---- trade details (tab 2) -----------------------------------------------------------------

// The five statistics pages: each posts WM_RBUTTONUP to the view on a right-click.
class CTradeDetailPageBase : public pf::PropertyPage {
public:
    explicit CTradeDetailPageBase(pf::UINT templateId);
    virtual void Refresh() = 0;
    void SetViewWnd(pf::HWND view) { m_view = view; }
protected:
    bool OnInitDialog() override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void Show(const AccountPageTexts& texts);
private:
    pf::HWND m_view{};
};

class CTradeDetailPage1 : public CTradeDetailPageBase {   // "取引明細": trade totals
public:
    enum { IDD = IDD_TRADE_DETAIL1 };
    CTradeDetailPage1() : CTradeDetailPageBase(IDD) {}
    void Refresh() override;
};
class CTradeDetailPage2 : public CTradeDetailPageBase {   // "統計情報": winners and losers
public:
    enum { IDD = IDD_TRADE_DETAIL2 };
    CTradeDetailPage2() : CTradeDetailPageBase(IDD) {}
    void Refresh() override;
};
class CTradeDetailPage3 : public CTradeDetailPageBase {   // "収支": funds
public:
    enum { IDD = IDD_TRADE_DETAIL3 };
    CTradeDetailPage3() : CTradeDetailPageBase(IDD) {}
    void Refresh() override;
};
class CTradeDetailPage4 : public CTradeDetailPageBase {   // "ロング/ショート"
public:
    enum { IDD = IDD_TRADE_DETAIL4 };
    CTradeDetailPage4() : CTradeDetailPageBase(IDD) {}
    void Refresh() override;
};
class CTradeDetailPage5 : public CTradeDetailPageBase {   // "先物取引明細"
public:
    enum { IDD = IDD_TRADE_DETAIL5 };
    CTradeDetailPage5() : CTradeDetailPageBase(IDD) {}
    void Refresh() override;
};

class CTradeDetailSheet : public pf::PropertySheet {
public:
    CTradeDetailSheet();
    void SetViewWnd(pf::HWND view);
    CTradeDetailPage1 m_page1;
    CTradeDetailPage2 m_page2;
    CTradeDetailPage3 m_page3;
    CTradeDetailPage4 m_page4;
    CTradeDetailPage5 m_page5;
protected:
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
private:
    pf::HWND m_view{};
};

// ---- past trades' sheet (tab 4) ------------------------------------------------------------

class CHistoricalAccountPage1 : public pf::PropertyPage {   // "取引明細" ('s')
public:
    enum { IDD = IDD_HISTORICAL_ACCOUNT1 };
    CHistoricalAccountPage1();
};
class CHistoricalAccountPage2 : public pf::PropertyPage {   // "統計情報" ('i')
public:
    enum { IDD = IDD_HISTORICAL_ACCOUNT2 };
    CHistoricalAccountPage2();
};
class CHistoricalAccountPage3 : public pf::PropertyPage {   // "ロング/ショート" ('p')
public:
    enum { IDD = IDD_HISTORICAL_ACCOUNT3 };
    CHistoricalAccountPage3();
};

class CHistoricalAccountSheet : public pf::PropertySheet {
public:
    CHistoricalAccountSheet();
    CHistoricalAccountPage1 m_page1;
    CHistoricalAccountPage2 m_page2;
    CHistoricalAccountPage3 m_page3;
};

// ---- the four tabs of CAccountMgrSheet -----------------------------------------------------

// Tab 1 "口座明細": hosts a CAccountDetailSheet stretched over the page.
class CAccountMgrPage1 : public pf::PropertyPage {
public:
    enum { IDD = IDD_ACCTMGR_PAGE1 };
    CAccountMgrPage1();
    ~CAccountMgrPage1() override;
    void SetViewWnd(pf::HWND view);          // right-clicks post WM_RBUTTONUP there
    void RefreshBuyingPower();           // CAccountDetailsPage1
    void RefreshAccountInformation();    // CAccountDetailsPage2
    void Relayout();                     // activates the nested sheet's page again
    CAccountDetailSheet& GetDetailSheet() { return *m_pSheet; }
protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnDestroy() override;
private:
    std::unique_ptr<CAccountDetailSheet> m_pSheet;
};

// Tab 2 "トレード明細": hosts a CTradeDetailSheet stretched over the page.
class CAccountMgrPage2 : public pf::PropertyPage {
public:
    enum { IDD = IDD_ACCTMGR_PAGE2 };
    CAccountMgrPage2();
    ~CAccountMgrPage2() override;
    void SetViewWnd(pf::HWND view);
    // page 1..5: CTradeDetailPage1 (trade totals), 2 (winners and losers), 3 (funds),
    // 4 (long and short), 5 (futures); anything else does nothing.
    void RefreshTradeDetail(int page);
    void RefreshAll();
    void Relayout();
    CTradeDetailSheet& GetDetailSheet() { return *m_pSheet; }
protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnDestroy() override;
private:
    std::unique_ptr<CTradeDetailSheet> m_pSheet;
};

// Tab 3 "口座履歴": account figures of a chosen day ("V" query, 'e' reply).
class CAccountMgrPage3 : public pf::PropertyPage {
public:
    enum { IDD = IDD_ACCTMGR_PAGE3 };
    CAccountMgrPage3();
    // An 'e' reply (the whole account message); false when it is not one or the page has
    // no window.
    bool ShowAccountHistory(std::string_view message);
    // Sends the "V" query of the chosen day for g_SelectedAccount (button 1279).
    void SendQuery();
    int m_day = 1, m_month = 1, m_year = 2000;
protected:
    bool OnInitDialog() override;
    void OnDayChange();
    void OnMonthChange();
    void OnYearChange();
    PF_DECLARE_MESSAGE_MAP()
private:
    pf::ComboBox m_dayList, m_monthList, m_yearList;
};

// Tab 4 "過去のトレード": trade statistics of a chosen day ("U" query; 's', 'i', 'p' replies)
// on a CHistoricalAccountSheet placed at (20, 50).
class CAccountMgrPage4 : public pf::PropertyPage {
public:
    enum { IDD = IDD_ACCTMGR_PAGE4 };
    CAccountMgrPage4();
    ~CAccountMgrPage4() override;
    void SetViewWnd(pf::HWND view) { m_view = view; }
    // One reply each (the whole account message); false when it is not that kind or the
    // page it fills has no window.
    bool ShowHistoricalTrades(std::string_view message);       // 's'
    bool ShowHistoricalStatistics(std::string_view message);   // 'i'
    bool ShowHistoricalLongShort(std::string_view message);    // 'p'
    void SendQuery();   // the "U" query (button 1279)
    void Relayout();
    CHistoricalAccountSheet& GetHistoricalSheet() { return *m_pSheet; }
    int m_day = 1, m_month = 1, m_year = 2000;
protected:
    bool OnInitDialog() override;
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnDayChange();
    void OnMonthChange();
    void OnYearChange();
    PF_DECLARE_MESSAGE_MAP()
private:
    static constexpr int kSheetX = 20, kSheetY = 50;   // where the historical sheet sits
    bool ShowOn(pf::PropertyPage& page, char kind, std::string_view message);
    std::unique_ptr<CHistoricalAccountSheet> m_pSheet;
    pf::ComboBox m_dayList, m_monthList, m_yearList;
    pf::HWND m_view{};
};

// Shows an 'e', 's', 'i' or 'p' reply on the page it belongs to; false for any other message.
bool ShowHistoryReply(CAccountMgrPage3& page3, CAccountMgrPage4& page4, std::string_view message);
