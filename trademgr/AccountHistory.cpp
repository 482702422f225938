// Account history of a day ("V" query, 'e' reply) and past trades ("U" query; 's', 'i', 'p'
// replies): the two date tabs, the historical sheet and the texts of the replies.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "platform/base/Clock.h"
#include "shell/controls/SessionState.h"
#include "trademgr/AccountPageFormat.h"

using namespace acctpages;

namespace {

// Builds the dated history queries, parses the replies and shows them on two tabs. A tab keeps the
// chosen day, month and year and trims its day list to the month; the query itself is built from
// the list positions, which is why the lists must stay in calendar order. A reply is split into a
// kind letter and fields, the kind picks a text builder, and the resulting texts go to one page.
// The tab for past trades also owns a sheet of three pages, one for each of its reply kinds, and
// these need windows before a reply can be shown.
constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
// These years bound the list, clamp today's date, and turn a list position into a year: position
// 24 is 2024.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2030;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The sub-kind and the field text of an account message: [SOH] 'a' ',' kind [',' fields] [ETX].
// False when it is not an account message.
bool SplitReply(std::string_view message, char& kind, std::string_view& fields) {
    // A leading SOH is optional, so framed and bare messages both pass.
    if (!message.empty() && message.front() == kSoh) message.remove_prefix(1);
    // The explicit length 2 puts the NUL into the search set; without it the literal would end
    // before it. Text after the first ETX or NUL is ignored.
    if (const size_t end = message.find_first_of(std::string_view("\x03\0", 2)); end != std::string_view::npos)
        message = message.substr(0, end);
    if (message.size() < 3 || message[0] != 'a' || message[1] != ',') return false;
    kind = message[2];
    // For "a,e,1,2" the kind is 'e' and the fields are "1,2". A message with no field text still
    // succeeds, with empty fields.
    fields = message.size() > 4 && message[3] == ',' ? message.substr(4) : std::string_view();
    return true;
}

double Number(std::string_view field) {
    // Copied because strtod needs a terminating NUL, which a view into a longer message does not
    // have. Text without a leading number counts as 0.
    const std::string text(field);   // already cut to a field's width
    return std::strtod(text.c_str(), nullptr);
}

// "%d" of a count field: digits after an optional sign, out-of-range values held at the limits.
int WholeNumber(std::string_view field) {
    const std::string text(field);
    // Reads the leading digits only: "12x" gives 12 and an empty field gives 0.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// A count shown as received: outside text, so control bytes do not reach the screen.
std::string AsReceived(std::string_view field) {
    std::string out;
    // The cast keeps bytes of 0x80 and above, such as those of UTF-8 text, from comparing as
    // negative and being turned into spaces.
    for (char c : field) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return out;
}

// The index is the field's position in the reply, not the order on the page. Field 3 is used
// twice, as total risk and as the divisor of the margin risk percentage: 50 against 200 shows
// "25.00%".
AccountPageTexts AccountHistoryTexts(std::string_view fields) {
    const CommaFieldViews<17> f(fields);
    double v[17];
    for (size_t i = 0; i < 17; ++i) v[i] = Number(f[i]);
    return {
        {IDC_AP_MARGIN_RISK, Money(v[0])},
        {IDC_AP_MARGIN_RISK_PCT, Percent(v[0], v[3], 2)},
        {IDC_AP_CASH_EXPOSURE, Money(v[1])},
        {IDC_AP_SHORT_RISK, Money(v[2])},
        {IDC_AP_TOTAL_RISK, Money(v[3])},
        {IDC_AP_OPTION_MARKET_VALUE, Money(v[4])},
        {IDC_AP_SHORT_OPTION_VALUE, Money(v[5])},
        {IDC_AP_PROFIT, Money(v[6])},
        {IDC_AP_TOTAL_LIABILITIES, Money(v[7])},
        {IDC_AP_CASH_BALANCE, Money(v[8])},
        {IDC_AP_MAINTENANCE_EXCESS, Money(v[9])},
        {IDC_AP_MAINTENANCE_CALL, Money(v[10])},
        {IDC_AP_DAY_CALL, Money(v[11])},
        {IDC_AP_FED_CALL, Money(v[12])},
        {IDC_AP_MARKET_VALUE_TOTAL, Money(v[13])},
        {IDC_AP_OVERNIGHT_BUYING_POWER, Money(v[14])},
        {IDC_AP_DAY_BUYING_POWER, Money(v[15])},
        {IDC_AP_AVAILABLE_FUNDS, Money(v[16])},
    };
}

// Averages are worked out here, not received: a result of 300 over 12 trades averages 25, and with
// commission 60 the ratio is "500.00%". With no trades the average is blank. The counts are shown
// as text, but their numeric values serve as divisors.
AccountPageTexts HistoricalTradesTexts(std::string_view fields) {
    const CommaFieldViews<5> f(fields);
    const double trades = Number(f[0]), pl = Number(f[1]), commission = Number(f[2]);
    const double tradesExcl = Number(f[3]), plExcl = Number(f[4]);
    return {
        {IDC_AP_TRADES, AsReceived(f[0])},
        {IDC_AP_TOTAL_PL, Money(pl)},
        {IDC_AP_PL_RATIO, Percent(pl, commission, 2)},
        {IDC_AP_AVERAGE_PL, MoneyQuotient(pl, trades)},
        {IDC_AP_TRADES_EXCL, AsReceived(f[3])},
        {IDC_AP_PL_EXCL, Money(plExcl)},
        {IDC_AP_AVERAGE_EXCL, MoneyQuotient(plExcl, tradesExcl)},
    };
}

// Both rates divide by winners plus losers: 3 and 1 give "75.0000%" and "25.0000%". When both
// counts are zero, the rates and averages are blank.
AccountPageTexts HistoricalStatisticsTexts(std::string_view fields) {
    const CommaFieldViews<6> f(fields);
    const double w = Number(f[0]), winValue = Number(f[1]), best = Number(f[2]);
    const double l = Number(f[3]), lossValue = Number(f[4]), worst = Number(f[5]);
    return {
        {IDC_AP_WINNERS, AsReceived(f[0])},
        {IDC_AP_WINNERS_VALUE, Money(winValue)},
        {IDC_AP_BEST_TRADE, Money(best)},
        {IDC_AP_AVERAGE_WIN, MoneyQuotient(winValue, w)},
        {IDC_AP_WIN_RATE, Percent(w, w + l, 4)},
        {IDC_AP_LOSERS, Count(WholeNumber(f[3]))},
        {IDC_AP_LOSERS_VALUE, Money(lossValue)},
        {IDC_AP_WORST_TRADE, Money(worst)},
        {IDC_AP_AVERAGE_LOSS, MoneyQuotient(lossValue, l)},
        {IDC_AP_LOSS_RATE, Percent(l, w + l, 4)},
    };
}

// Here the averages arrive ready-made in fields 2 and 5, so nothing is divided.
AccountPageTexts HistoricalLongShortTexts(std::string_view fields) {
    const CommaFieldViews<6> f(fields);
    return {
        {IDC_AP_LONG_TRADES, AsReceived(f[0])},
        {IDC_AP_WINNING_LONGS, AsReceived(f[1])},
        {IDC_AP_AVERAGE_LONG, Money(Number(f[2]))},
        {IDC_AP_SHORT_TRADES, AsReceived(f[3])},
        {IDC_AP_WINNING_SHORTS, AsReceived(f[4])},
        {IDC_AP_AVERAGE_SHORT, Money(Number(f[5]))},
    };
}

// Each list is emptied first, so a second call does not double it. Positions carry meaning
// afterwards: day and month are position plus one, and the year is position plus kFirstYear.
void FillDateLists(pf::ComboBox& days, pf::ComboBox& months, pf::ComboBox& years) {
    days.ResetContent();
    for (int d = 1; d <= 31; ++d) days.AddString(std::to_string(d));
    months.ResetContent();
    for (const char* m : kMonths) months.AddString(m);
    years.ResetContent();
    for (int y = kFirstYear; y <= kLastYear; ++y) years.AddString(std::to_string(y));
}

// Today's date into the members and the combos.
void SelectToday(pf::ComboBox& days, pf::ComboBox& months, pf::ComboBox& years, int& day, int& month, int& year) {
    const pf::LocalDateTime now = pf::GetLocalTime();
    day = now.day;
    month = now.month;
    // A clock outside the offered years is held at the nearest one, so the year position exists in
    // the list.
    year = std::clamp(now.year, kFirstYear, kLastYear);
    months.SetCurSel(month - 1);
    years.SetCurSel(year - kFirstYear);
    // The list must fit the month before the day is selected. The day is passed by reference and
    // may come back as 1.
    FitDayList(days, month, year, day);
    days.SetCurSel(day - 1);
}

void OnYearSelected(pf::ComboBox& days, pf::ComboBox& years, int month, int& year, int& day) {
    const int sel = years.GetCurSel();
    // With nothing selected the stored year stays as it was.
    if (sel < 0) return;
    year = WholeNumber(years.GetLBText(sel));
    FitDayList(days, month, year, day);
}

// The frame of the page's query for the chosen entries; sent on the main server.
void SendDateQuery(char query, const pf::ComboBox& days, const pf::ComboBox& months, const pf::ComboBox& years) {
    // Reads the lists, not the page's stored date. A list without a selection gives -1, so month
    // or day becomes 0, the formatter returns an empty frame and nothing is sent.
    const int month = months.GetCurSel() + 1, day = days.GetCurSel() + 1, year = years.GetCurSel() + kFirstYear;
    const std::string frame = FormatAccountHistoryQuery(query, g_SelectedAccount.Get(), month, day, year);
    if (!frame.empty()) SendFrameToServer(frame, kTargetMain);
}

}  // namespace

// ---- texts -----------------------------------------------------------------------------------

AccountPageTexts HistoryReplyTexts(std::string_view message, char* kind) {
    char k = 0;
    std::string_view fields;
    // Zero tells the caller that the message was not recognised. It is set before parsing so that
    // an early return leaves it in place.
    if (kind != nullptr) *kind = 0;
    if (!SplitReply(message, k, fields)) return {};
    if (kind != nullptr) *kind = k;
    switch (k) {
    case 'e': return AccountHistoryTexts(fields);
    case 's': return HistoricalTradesTexts(fields);
    case 'i': return HistoricalStatisticsTexts(fields);
    case 'p': return HistoricalLongShortTexts(fields);
    default:
        // An account message of another kind is reported like one that could not be parsed, with
        // kind 0 and no texts.
        if (kind != nullptr) *kind = 0;
        return {};
    }
}

std::string FormatAccountHistoryQuery(char query, std::string_view account, int month, int day, int year) {
    // Only the two history queries are built, and an account that IsSafeFieldText rejects yields
    // an empty frame.
    if ((query != 'V' && query != 'U') || account.empty() || !IsSafeFieldText(account)) return {};
    // These are plain range checks; whether the day exists in that month is left to FitDayList.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 9999) return {};
    char buf[160];
    // The month comes before the day: query 'V' for account 12345 on 7 March 2024 reads
    // "V,12345,03-07-2024" between SOH and ETX. The precision limits the account to 100 bytes,
    // which keeps the frame within the buffer, and is needed because the view has no terminating
    // NUL.
    const int n = std::snprintf(buf, sizeof buf, "%c%c,%.*s,%02d-%02d-%4d%c", kSoh, query,
                                static_cast<int>(std::min<size_t>(account.size(), 100)), account.data(), month, day,
                                year, kEtx);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
    return std::string(buf, static_cast<size_t>(n));
}

// Adds or removes the entries 29 to 31 so that the list ends with the month's last day. The day is
// both input and output: one that no longer exists becomes 1, not the last day of the month. Going
// from 31 January to April therefore selects 1 April. A month outside 1 to 12 changes nothing.
void FitDayList(pf::ComboBox& dayList, int month, int year, int& day) {
    if (month < 1 || month > 12) return;
    auto has = [&](const char* d) { return dayList.FindStringExact(-1, d) >= 0; };
    // Looks the entry up by its text, so removing one that is already gone does nothing.
    auto remove = [&](const char* d) {
        if (const int i = dayList.FindStringExact(-1, d); i >= 0) dayList.DeleteString(i);
    };
    // Checks first, so repeated calls do not add a day twice.
    auto append = [&](const char* d) {
        if (!has(d)) dayList.AddString(d);
    };
    auto restart = [&] {
        day = 1;
        dayList.SetCurSel(0);
    };
    if (month == 2) {
        // Division by four is enough for the years offered, 2000 to 2030, because 2000 was a leap
        // year.
        if (year % 4 == 0) {
            append("29");
            remove("31");
            remove("30");
            if (day >= 30) restart();
        } else {
            remove("31");
            remove("30");
            remove("29");
            if (day >= 29) restart();
        }
    } else if (month == 4 || month == 6 || month == 9 || month == 11) {
        remove("31");
        // 29 goes in before 30, since both may be missing after a February; the other order would
        // break the link between position and day.
        append("29");
        append("30");
        if (day == 31) restart();
    } else {
        append("29");
        append("30");
        append("31");
    }
    // Selects the day again after the list has changed; the count check keeps the position inside
    // it.
    if (day >= 1 && day <= dayList.GetCount()) dayList.SetCurSel(day - 1);
}

// ---- historical sheet ------------------------------------------------------------------------

CHistoricalAccountPage1::CHistoricalAccountPage1() : pf::PropertyPage(IDD) {}
CHistoricalAccountPage2::CHistoricalAccountPage2() : pf::PropertyPage(IDD) {}
CHistoricalAccountPage3::CHistoricalAccountPage3() : pf::PropertyPage(IDD) {}

// The order fixes the indexes 0 to 2: trades, statistics, then long and short figures.
CHistoricalAccountSheet::CHistoricalAccountSheet() : pf::PropertySheet(IDS_HISTORICAL_ACCOUNT_SHEET) {
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
}

// ---- tab 3 -----------------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CAccountMgrPage3, pf::PropertyPage)
    ON_CBN_SELCHANGE(IDC_AH_DAY, OnDayChange)
    ON_CBN_SELCHANGE(IDC_AH_MONTH, OnMonthChange)
    ON_CBN_SELCHANGE(IDC_AH_YEAR, OnYearChange)
    ON_BN_CLICKED(IDC_AH_QUERY, SendQuery)
PF_END_MESSAGE_MAP()

CAccountMgrPage3::CAccountMgrPage3() : pf::PropertyPage(IDD) {}

bool CAccountMgrPage3::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    // The list objects must be tied to their controls before they can be filled, and filled before
    // today can be selected.
    pf::Dialog::SubclassDlgItem(this, IDC_AH_DAY, m_dayList);
    pf::Dialog::SubclassDlgItem(this, IDC_AH_MONTH, m_monthList);
    pf::Dialog::SubclassDlgItem(this, IDC_AH_YEAR, m_yearList);
    if (pf::Wnd* print = GetDlgItem(IDC_AH_PRINT)) {
        print->ShowWindow(pf::SW_HIDE);
        print->EnableWindow(false);
    }
    FillDateLists(m_dayList, m_monthList, m_yearList);
    SelectToday(m_dayList, m_monthList, m_yearList, m_day, m_month, m_year);
    return true;
}

void CAccountMgrPage3::OnDayChange() {
    // Position plus one is the day, because entries are only ever cut from or added to the end of
    // the list. Without a selection the old day stays.
    if (const int sel = m_dayList.GetCurSel(); sel >= 0) m_day = sel + 1;
}

void CAccountMgrPage3::OnMonthChange() {
    if (const int sel = m_monthList.GetCurSel(); sel >= 0) m_month = sel + 1;
    // The new month may be shorter, so the day list and the stored day are adjusted with it.
    FitDayList(m_dayList, m_month, m_year, m_day);
}

void CAccountMgrPage3::OnYearChange() { OnYearSelected(m_dayList, m_yearList, m_month, m_year, m_day); }

void CAccountMgrPage3::SendQuery() {
    if (GetSafeHwnd()) SendDateQuery('V', m_dayList, m_monthList, m_yearList);
}

bool CAccountMgrPage3::ShowAccountHistory(std::string_view message) {
    char kind = 0;
    AccountPageTexts texts = HistoryReplyTexts(message, &kind);
    // Takes only an 'e' reply. Without a window it returns false, since SetTexts would have shown
    // nothing.
    if (kind != 'e' || !GetSafeHwnd()) return false;
    SetTexts(*this, texts);
    return true;
}

// ---- tab 4 -----------------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CAccountMgrPage4, pf::PropertyPage)
    ON_CBN_SELCHANGE(IDC_PT_DAY, OnDayChange)
    ON_CBN_SELCHANGE(IDC_PT_MONTH, OnMonthChange)
    ON_CBN_SELCHANGE(IDC_PT_YEAR, OnYearChange)
    ON_BN_CLICKED(IDC_AH_QUERY, SendQuery)
PF_END_MESSAGE_MAP()

CAccountMgrPage4::CAccountMgrPage4() : pf::PropertyPage(IDD), m_pSheet(std::make_unique<CHistoricalAccountSheet>()) {}

CAccountMgrPage4::~CAccountMgrPage4() {
    // Covers a sheet window that is still open when the tab object goes away.
    if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
}

int CAccountMgrPage4::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::PropertyPage::OnCreate(cs) == -1) return -1;
    if (m_pSheet->Create(this, pf::WS_CHILD | pf::WS_VISIBLE)) {
        const pf::RECT r = GetClientRect();
        // The sheet begins at an offset inside the tab, so a tab smaller than the offset would
        // give a negative size; this is held at zero.
        m_pSheet->MoveWindow(kSheetX, kSheetY, std::max(0, r.Width() - kSheetX), std::max(0, r.Height() - kSheetY));
    }
    return 0;
}

bool CAccountMgrPage4::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    pf::Dialog::SubclassDlgItem(this, IDC_PT_DAY, m_dayList);
    pf::Dialog::SubclassDlgItem(this, IDC_PT_MONTH, m_monthList);
    pf::Dialog::SubclassDlgItem(this, IDC_PT_YEAR, m_yearList);
    FillDateLists(m_dayList, m_monthList, m_yearList);
    SelectToday(m_dayList, m_monthList, m_yearList, m_day, m_month, m_year);
    // All three page windows exist from here on, so a reply fills each of them.
    if (m_pSheet->GetSafeHwnd()) {
        // Activated from last to first, so the first page is the one left in front.
        m_pSheet->SetActivePage(2);
        m_pSheet->SetActivePage(1);
        m_pSheet->SetActivePage(0);
    }
    return true;
}

void CAccountMgrPage4::OnSize(pf::UINT type, int cx, int cy) {
    pf::PropertyPage::OnSize(type, cx, cy);
    // A size message can arrive before OnCreate has made the sheet's window.
    if (!m_pSheet->GetSafeHwnd()) return;
    m_pSheet->MoveWindow(kSheetX, kSheetY, std::max(0, cx - kSheetX), std::max(0, cy - kSheetY));
    FitTabRow(*m_pSheet, 0, 0, std::max(0, cx - kSheetX));
    Relayout();
}

void CAccountMgrPage4::Relayout() {
    // Passing the current index back keeps the same page in front.
    if (m_pSheet->GetSafeHwnd()) m_pSheet->SetActivePage(m_pSheet->GetActiveIndex());
}

void CAccountMgrPage4::OnDestroy() {
    // The sheet is a child window and is taken down before the base class handles the tab's own
    // destruction.
    if (m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
    pf::PropertyPage::OnDestroy();
}

void CAccountMgrPage4::OnDayChange() {
    if (const int sel = m_dayList.GetCurSel(); sel >= 0) m_day = sel + 1;
}

void CAccountMgrPage4::OnMonthChange() {
    if (const int sel = m_monthList.GetCurSel(); sel >= 0) m_month = sel + 1;
    FitDayList(m_dayList, m_month, m_year, m_day);
}

void CAccountMgrPage4::OnYearChange() { OnYearSelected(m_dayList, m_yearList, m_month, m_year, m_day); }

void CAccountMgrPage4::SendQuery() {
    if (GetSafeHwnd()) SendDateQuery('U', m_dayList, m_monthList, m_yearList);
}

// Shows a reply only if its kind is the one meant for this page and both the tab and the page have
// windows. False means that nothing was changed.
bool CAccountMgrPage4::ShowOn(pf::PropertyPage& page, char kind, std::string_view message) {
    char got = 0;
    AccountPageTexts texts = HistoryReplyTexts(message, &got);
    if (got != kind || !GetSafeHwnd() || !page.GetSafeHwnd()) return false;
    SetTexts(page, texts);
    return true;
}

bool CAccountMgrPage4::ShowHistoricalTrades(std::string_view message) { return ShowOn(m_pSheet->m_page1, 's', message); }
bool CAccountMgrPage4::ShowHistoricalStatistics(std::string_view message) {
    return ShowOn(m_pSheet->m_page2, 'i', message);
}
bool CAccountMgrPage4::ShowHistoricalLongShort(std::string_view message) { return ShowOn(m_pSheet->m_page3, 'p', message); }

// Parses once just for the kind; the chosen method parses again and checks the kind itself, so it
// can also be called directly. The result is false for an unknown kind or when the target has no
// window.
bool ShowHistoryReply(CAccountMgrPage3& page3, CAccountMgrPage4& page4, std::string_view message) {
    char kind = 0;
    HistoryReplyTexts(message, &kind);
    switch (kind) {
    case 'e': return page3.ShowAccountHistory(message);
    case 's': return page4.ShowHistoricalTrades(message);
    case 'i': return page4.ShowHistoricalStatistics(message);
    case 'p': return page4.ShowHistoricalLongShort(message);
    default: return false;
    }
}
