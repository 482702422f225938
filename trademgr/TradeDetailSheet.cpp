// The five trade-statistics pages, their sheet and the tab that hosts it.
#include <cstdio>

#include "trademgr/AccountPageFormat.h"
#include "trading/AccountRecord.h"

using namespace acctpages;

// Pairs control ids with finished texts and touches no window; the page's Refresh puts them on
// screen. All the texts come from the one snapshot passed in, so they belong to the same moment.
AccountPageTexts TradeTotalsTexts(const CAccountFigures& f) {
    char commission[64];
    // At most 63 characters and the terminator are written; a longer number is cut.
    std::snprintf(commission, sizeof commission, "%.4f", f.closedCost);
    return {
        {IDC_AP_TRADES, Count(f.trades)},
        {IDC_AP_TOTAL_PL, Money(f.totalProfitLoss)},
        {IDC_AP_PL_RATIO, Percent(f.totalProfitLoss, f.closedCost, 2)},
        {IDC_AP_AVERAGE_PL, MoneyQuotient(f.totalProfitLoss, f.trades)},
        {IDC_AP_COMMISSION, commission},
        {IDC_AP_TRADES_EXCL, Count(f.tradesWithoutBestWorst)},
        {IDC_AP_PL_EXCL, Money(f.profitLossWithoutBestWorst)},
        {IDC_AP_AVERAGE_EXCL, MoneyQuotient(f.profitLossWithoutBestWorst, f.tradesWithoutBestWorst)},
    };
}

AccountPageTexts TradeStatisticsTexts(const CAccountFigures& f) {
    // The cast makes the sum a floating-point one. With 3 winners and 1 loser the total is 4, and
    // the two rates are taken as 3 and 1 against it; with no trades Percent is given a total of 0.
    const double all = static_cast<double>(f.winningTrades) + f.losingTrades;
    return {
        {IDC_AP_WINNERS, Count(f.winningTrades)},
        {IDC_AP_WINNERS_VALUE, Money(f.winnersTotal)},
        {IDC_AP_BEST_TRADE, Money(f.bestTrade)},
        {IDC_AP_AVERAGE_WIN, MoneyQuotient(f.winnersTotal, f.winningTrades)},
        {IDC_AP_WIN_RATE, Percent(f.winningTrades, all, 4)},
        {IDC_AP_LOSERS, Count(f.losingTrades)},
        {IDC_AP_LOSERS_VALUE, Money(f.losersTotal)},
        {IDC_AP_WORST_TRADE, Money(f.worstTrade)},
        {IDC_AP_AVERAGE_LOSS, MoneyQuotient(f.losersTotal, f.losingTrades)},
        {IDC_AP_LOSS_RATE, Percent(f.losingTrades, all, 4)},
    };
}

AccountPageTexts FundsTexts(const CAccountFigures& f) {
    return {
        {IDC_AP_STARTING_FUNDS, Money(f.startingFunds)},
        {IDC_AP_POSITIONS_HELD, Count(f.positionsHeld)},
        {IDC_AP_CURRENT_FUNDS, Money(f.currentFunds)},
        {IDC_AP_POSITION_VALUE, Money(f.positionValuation)},
    };
}

AccountPageTexts LongShortTexts(const CAccountFigures& f) {
    return {
        {IDC_AP_LONG_TRADES, Count(f.longTrades)},
        {IDC_AP_WINNING_LONGS, Count(f.winningLongTrades)},
        {IDC_AP_AVERAGE_LONG, MoneyQuotient(f.longProfitLoss, f.longTrades)},
        {IDC_AP_SHORT_TRADES, Count(f.shortTrades)},
        {IDC_AP_WINNING_SHORTS, Count(f.winningShortTrades)},
        {IDC_AP_AVERAGE_SHORT, MoneyQuotient(f.shortProfitLoss, f.shortTrades)},
    };
}

// IDC_AP_TOTAL_PL is also used by TradeTotalsTexts. The two do not clash because each page sets
// texts only among its own controls.
AccountPageTexts FuturesTexts(const CAccountFigures& f) {
    return {
        {IDC_AP_FUTURES_TRADES, Count(f.futuresTrades)},
        {IDC_AP_FUTURES_AVERAGE, MoneyQuotient(f.futuresProfitLoss, f.futuresTrades)},
        {IDC_AP_TOTAL_PL, Money(f.futuresProfitLoss)},
    };
}

// ---- pages -----------------------------------------------------------------------------------

CTradeDetailPageBase::CTradeDetailPageBase(pf::UINT templateId) : pf::PropertyPage(templateId) {}

// The base call comes first, so the controls are there to be filled. Refresh does nothing before
// the window exists, which makes this the page's first filling.
bool CTradeDetailPageBase::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    Refresh();
    return true;
}

void CTradeDetailPageBase::OnContextMenu(pf::Wnd*, pf::POINT) {
    // A right click on a page is handed to the view as a button release at 0,0. It is posted, so
    // the view acts on it after this handler has returned; before SetViewWnd there is no receiver
    // and the click is dropped.
    if (m_view) pf::PostMessage(m_view, pf::WM_RBUTTONUP, 0, 0);
}

void CTradeDetailPageBase::Show(const AccountPageTexts& texts) { SetTexts(*this, texts); }

void CTradeDetailPage1::Refresh() {
    // Callers may refresh a page whose window does not exist yet; OnInitDialog fills it later.
    // Without an account the old texts stay. The other four pages follow the same pattern.
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) Show(TradeTotalsTexts(account->Snapshot()));
}
void CTradeDetailPage2::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) Show(TradeStatisticsTexts(account->Snapshot()));
}
void CTradeDetailPage3::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) Show(FundsTexts(account->Snapshot()));
}
void CTradeDetailPage4::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) Show(LongShortTexts(account->Snapshot()));
}
void CTradeDetailPage5::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) Show(FuturesTexts(account->Snapshot()));
}

CTradeDetailSheet::CTradeDetailSheet() : pf::PropertySheet(IDS_TRADE_DETAIL_SHEET) {
    // The order of these calls is the order of the tabs, and it matches the page numbers 1 to 5 of
    // RefreshTradeDetail.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page4);
    AddPage(&m_page5);
}

void CTradeDetailSheet::SetViewWnd(pf::HWND view) {
    m_view = view;
    // The casts give the braced list one common pointer type; without them the five page classes
    // would not deduce to a single element type.
    for (CTradeDetailPageBase* p : {static_cast<CTradeDetailPageBase*>(&m_page1), static_cast<CTradeDetailPageBase*>(&m_page2),
                                    static_cast<CTradeDetailPageBase*>(&m_page3), static_cast<CTradeDetailPageBase*>(&m_page4),
                                    static_cast<CTradeDetailPageBase*>(&m_page5)})
        p->SetViewWnd(view);
}

void CTradeDetailSheet::OnContextMenu(pf::Wnd*, pf::POINT) {
    if (m_view) pf::PostMessage(m_view, pf::WM_RBUTTONUP, 0, 0);
}

// ---- tab 2 -----------------------------------------------------------------------------------

CAccountMgrPage2::CAccountMgrPage2() : pf::PropertyPage(IDD), m_pSheet(std::make_unique<CTradeDetailSheet>()) {}

CAccountMgrPage2::~CAccountMgrPage2() {
    // Covers a sheet window that is still there when the object goes; after a normal OnDestroy the
    // handle is already empty.
    if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
}

void CAccountMgrPage2::SetViewWnd(pf::HWND view) { m_pSheet->SetViewWnd(view); }

// Pages are counted from 1; any other number is ignored, as is every call before this tab has its
// window.
void CAccountMgrPage2::RefreshTradeDetail(int page) {
    if (!GetSafeHwnd()) return;
    switch (page) {
    case 1: m_pSheet->m_page1.Refresh(); break;
    case 2: m_pSheet->m_page2.Refresh(); break;
    case 3: m_pSheet->m_page3.Refresh(); break;
    case 4: m_pSheet->m_page4.Refresh(); break;
    case 5: m_pSheet->m_page5.Refresh(); break;
    default: break;
    }
}

void CAccountMgrPage2::RefreshAll() {
    for (int i = 1; i <= 5; ++i) RefreshTradeDetail(i);
}

int CAccountMgrPage2::OnCreate(pf::CREATESTRUCT* cs) {
    // The sheet becomes a child of this window, so the base must have created it first; -1 stops
    // the creation.
    if (pf::PropertyPage::OnCreate(cs) == -1) return -1;
    m_pSheet->Create(this, pf::WS_CHILD | pf::WS_VISIBLE);
    return 0;
}

void CAccountMgrPage2::OnSize(pf::UINT type, int cx, int cy) {
    pf::PropertyPage::OnSize(type, cx, cy);
    // A size message can come before the sheet is created, and a collapsed window reports zero;
    // neither gives a usable layout.
    if (!m_pSheet->GetSafeHwnd() || cx <= 0 || cy <= 0) return;
    m_pSheet->MoveWindow(0, 0, cx, cy);
    // The tab control here is the row of tabs only: it takes the width, the pages stay below it.
    FitTabRow(*m_pSheet, 0, 0, cx);
}

void CAccountMgrPage2::Relayout() {
    if (!m_pSheet->GetSafeHwnd()) return;
    // Selects the page that is already active, so the user's tab does not change.
    m_pSheet->SetActivePage(m_pSheet->GetActiveIndex());
}

void CAccountMgrPage2::OnDestroy() {
    // The sheet's window goes before the base handles the message, while its parent is still
    // intact.
    if (m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
    pf::PropertyPage::OnDestroy();
}
