// The buying-power and account-information pages, their sheet and the tab that hosts it.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "shell/ReferenceData.h"
#include "trademgr/AccountPageFormat.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace acctpages {

// Turns the current account's figures into pairs of control id and text and writes them to two
// dialog pages. A refresh fetches the account from the engine, takes a snapshot, builds the texts
// and sets them; without a window or an account it leaves the page as it is. The text builders
// need no window, so formatting stays apart from display. The hosting tab owns the sheet that
// holds both pages: it creates the sheet's window after its own, resizes it along with itself and
// destroys it before its own teardown.
std::string Money(double value) { return FormatMoney(value); }

// A zero divisor or a result that is not finite gives an empty text, which blanks the control
// instead of leaving an old average there.
std::string MoneyQuotient(double numerator, double divisor) {
    if (divisor == 0.0) return {};
    const double q = numerator / divisor;
    return std::isfinite(q) ? FormatMoney(q) : std::string();
}

// The result is a share in percent with a fixed number of decimals: 50 of 200 with 2 decimals
// gives "25.00%". A zero divisor gives an empty text.
std::string Percent(double numerator, double divisor, int decimals) {
    if (divisor == 0.0) return {};
    const double q = numerator / divisor * 100.0;
    if (!std::isfinite(q)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%%", decimals, q);
    return buf;
}

std::string Count(int value) { return std::to_string(value); }

// Null when there is no engine, so callers test the result. The shared_ptr they hold keeps the
// record alive while they read it.
std::shared_ptr<CAccountRecord> EngineAccount() {
    return g_TradeEngine != nullptr ? g_TradeEngine->GetAccount() : nullptr;
}

// Touches only the controls named in the list; an empty text clears its control, while a control
// without an entry keeps what it shows.
void SetTexts(pf::Wnd& page, const AccountPageTexts& texts) {
    if (!page.GetSafeHwnd()) return;
    for (const auto& [id, text] : texts) page.SetDlgItemText(static_cast<int>(id), text);
}

}  // namespace acctpages

using namespace acctpages;

std::string MaskSocialSecurityNumber(std::string_view ssn) {
    // Separators stay; the last four digits stay; everything else becomes '*', so a number
    // the server sends in another shape is still masked.
    std::string out(ssn);
    int keep = 4;
    // Runs from the end so that the first four digits met are the last four: "123-45-6789" becomes
    // "***-**-6789". The decrement sits in the condition because size_t cannot go below zero.
    for (size_t i = out.size(); i-- > 0;) {
        const char c = out[i];
        if (c == '-' || c == ' ') continue;
        // The cast matters: isdigit is undefined for a negative char, which bytes above 0x7F can
        // be.
        if (keep > 0 && std::isdigit(static_cast<unsigned char>(c))) {
            --keep;
            continue;
        }
        out[i] = '*';
    }
    return out;
}

// The percentage is margin risk over total risk, and is blank when total risk is zero.
AccountPageTexts BuyingPowerTexts(const CAccountFigures& f) {
    return {
        {IDC_AP_MARGIN_RISK, Money(f.marginRisk)},
        {IDC_AP_MARGIN_RISK_PCT, Percent(f.marginRisk, f.totalRisk, 2)},
        {IDC_AP_CASH_EXPOSURE, Money(f.cashExposure)},
        {IDC_AP_SHORT_RISK, Money(f.shortRisk)},
        {IDC_AP_TOTAL_RISK, Money(f.totalRisk)},
        {IDC_AP_OPTION_MARKET_VALUE, Money(f.optionMarketValue)},
        {IDC_AP_SHORT_OPTION_VALUE, Money(f.shortOptionValue)},
        {IDC_AP_TOTAL_LIABILITIES, Money(f.totalLiabilities)},
        {IDC_AP_MARKET_VALUE_TOTAL, Money(f.marketValueTotal)},
        {IDC_AP_DAY_BUYING_POWER, Money(f.dayTradingBuyingPower)},
        {IDC_AP_OVERNIGHT_BUYING_POWER, Money(f.overnightBuyingPower)},
        {IDC_AP_MAINTENANCE_CALL, Money(f.maintenanceCall)},
        {IDC_AP_DAY_CALL, Money(f.dayCall)},
        {IDC_AP_FED_CALL, Money(f.fedCall)},
        {IDC_AP_AVAILABLE_FUNDS, Money(f.availableFunds)},
        {IDC_AP_CASH_BALANCE, Money(f.cashBalance)},
    };
}

namespace {

// "%s In" / "%s Out" by the direction's first letter; anything else leaves the line empty.
std::string Transfer(const std::string& amount, const std::string& direction) {
    if (direction.empty()) return {};
    // The test is case-sensitive and looks at one letter: "500.00" with "IN" gives "500.00 In",
    // with "in" nothing.
    if (direction[0] == 'I') return amount + " In";
    if (direction[0] == 'O') return amount + " Out";
    return {};
}

}  // namespace

// The social security number is masked here, before SetTexts, so the control never receives the
// full number.
AccountPageTexts AccountInformationTexts(const CAccountFigures& f) {
    return {
        {IDC_AP_ACCOUNT_NUMBER, f.accountNumber},
        {IDC_AP_NAME, f.name},
        {IDC_AP_ADDRESS, f.address},
        {IDC_AP_SSN, MaskSocialSecurityNumber(f.socialSecurityNumber)},
        {IDC_AP_PHONE, f.phone},
        {IDC_AP_EMAIL, f.email},
        {IDC_AP_BASE_CURRENCY, f.baseCurrency},
        {IDC_AP_OPEN_DATE, f.accountOpenDate},
        {IDC_AP_LAST_DEPOSIT, f.lastDepositDate},
        {IDC_AP_LAST_WITHDRAWAL, f.lastWithdrawalDate},
        {IDC_AP_TRANSFER, Transfer(f.pendingTransferAmount, f.transferDirection)},
        {IDC_AP_ACAT, Transfer(f.acatAmount, f.acatDirection)},
        {IDC_AP_DTC, Transfer(f.dtcAmount, f.dtcDirection)},
    };
}

// ---- pages -----------------------------------------------------------------------------------

CAccountDetailsPage1::CAccountDetailsPage1() : pf::PropertyPage(IDD) {}

bool CAccountDetailsPage1::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    // BuyingPowerTexts has no entry for maintenance excess, profit or loss, so this page would
    // never fill those three.
    for (pf::UINT id : {IDC_AP_AVAILABLE_FUNDS, IDC_AP_MAINTENANCE_EXCESS, IDC_AP_PROFIT, IDC_AP_LOSS})
        if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_HIDE);
    // Fills the page at once, since refreshes that came before its window existed did nothing.
    Refresh();
    return true;
}

void CAccountDetailsPage1::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) SetTexts(*this, BuyingPowerTexts(account->Snapshot()));
}

CAccountDetailsPage2::CAccountDetailsPage2() : pf::PropertyPage(IDD) {}

bool CAccountDetailsPage2::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    Refresh();
    return true;
}

void CAccountDetailsPage2::Refresh() {
    if (!GetSafeHwnd()) return;
    if (auto account = EngineAccount()) SetTexts(*this, AccountInformationTexts(account->Snapshot()));
}

// The sheet gets pointers to its own member pages, and the order of the calls sets their indexes.
CAccountDetailSheet::CAccountDetailSheet() : pf::PropertySheet(IDS_ACCOUNT_DETAIL_SHEET) {
    AddPage(&m_page1);
    AddPage(&m_page2);
}

void CAccountDetailSheet::OnContextMenu(pf::Wnd*, pf::POINT) {
    // Posted, not sent, so the view handles it after this handler has returned. Without a view
    // nothing happens.
    if (m_view) pf::PostMessage(m_view, pf::WM_RBUTTONUP, 0, 0);
}

// ---- tab 1 -----------------------------------------------------------------------------------

CAccountMgrPage1::CAccountMgrPage1() : pf::PropertyPage(IDD), m_pSheet(std::make_unique<CAccountDetailSheet>()) {}

CAccountMgrPage1::~CAccountMgrPage1() {
    if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
}

// Works before any window exists, because the sheet object is made in the constructor.
void CAccountMgrPage1::SetViewWnd(pf::HWND view) { m_pSheet->SetViewWnd(view); }

void CAccountMgrPage1::RefreshBuyingPower() {
    // The page checks its own window as well; one not yet created catches up in its OnInitDialog.
    if (GetSafeHwnd()) m_pSheet->m_page1.Refresh();
}

void CAccountMgrPage1::RefreshAccountInformation() {
    if (GetSafeHwnd()) m_pSheet->m_page2.Refresh();
}

int CAccountMgrPage1::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::PropertyPage::OnCreate(cs) == -1) return -1;
    // The sheet is a child of this window, so the base class must have succeeded first.
    m_pSheet->Create(this, pf::WS_CHILD | pf::WS_VISIBLE);
    return 0;
}

void CAccountMgrPage1::OnSize(pf::UINT type, int cx, int cy) {
    pf::PropertyPage::OnSize(type, cx, cy);
    // A size message may come before the sheet has a window; empty sizes are ignored and the last
    // layout stays.
    if (!m_pSheet->GetSafeHwnd() || cx <= 0 || cy <= 0) return;
    m_pSheet->MoveWindow(0, 0, cx, cy);
    // The tab control here is the row of tabs only: it takes the width, the pages stay below it.
    FitTabRow(*m_pSheet, 0, 0, cx);
}

void CAccountMgrPage1::Relayout() {
    if (!m_pSheet->GetSafeHwnd()) return;
    m_pSheet->SetActivePage(m_pSheet->GetActiveIndex());
}

void CAccountMgrPage1::OnDestroy() {
    // The child sheet goes first, while its parent is still there.
    if (m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
    pf::PropertyPage::OnDestroy();
}
