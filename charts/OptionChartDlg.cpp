/*
 * Values a single option and plots a Black-Scholes curve in one dialog, two halves that share
 * little more than the control exchange. For the calculator, Recalculate reads the controls,
 * builds a pricing model and lets ShowResults write its rounded figures back; an implied
 * volatility goes through the same round again. For the plot, OnPlot samples a curve with
 * ComputePlot, SetPlot fixes the scale and empties the cached bitmap, and the next OnPaint fills
 * it again through DrawPlot. SetPlotArea has to run before a plot can appear, because it sets the
 * rectangle the curve is drawn in.
 */
#include "charts/OptionChartDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "charts/ChartSymbols.h"
#include "charts/VolatilityCalcDlg.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/controls/ComboBox.h"
#include "res/ids/OptionChart.h"

namespace {

constexpr const char* kYieldLabel = "Div Yield:";
constexpr const char* kDateLabel = " Div Date:";
constexpr const char* kIndexDividend = "1.61";
// This is not a readable date: DaysToDividendDate fails on its first letter, so a stock option
// pays no dividend until the user types a date.
constexpr const char* kStockDividend = "mm/dd/yy";

// Indexes into m_colors, so the order has to match that array's initialiser.
enum { kCurve, kBack, kFrame, kYLabel, kYGrid, kXGrid };

int64_t DayNumber(int y, int m, int d) { return pf::DaysFromCivil(y, m, d); }
// 0 = Sunday; 1970-01-01 was a Thursday.
int WeekdayOf(int64_t day) { return static_cast<int>(((day + 4) % 7 + 7) % 7); }
constexpr int kFriday = 5;

// The month must be 1 to 12, since it indexes the table; DaysToDividendDate tests that before it
// calls. By the 400 rule 2000 is a leap year and 1900 is not.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// "%.3f" and back, as the fields show their results.
float Round3(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::strtof(buf, nullptr);
}

// The number the text starts with; 0 when it starts with none.
double LeadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod also accepts "inf" and "nan"; the finite test turns those into 0 as well. "1.61%"
    // gives 1.61 and "mm/dd/yy" gives 0.
    return end != begin && std::isfinite(v) ? v : 0.0;
}

// The entries of `p` follow the plot's x choices, not the argument order of the pricing functions.
// Gamma and vega take no type because they are equal for a call and a put on the same terms. A
// choice outside 2 to 6 plots the value.
double PlotY(int choice, int type, const std::array<float, 6>& p) {
    const double S = p[0], sigma = p[1], r = p[2], T = p[3], K = p[4], q = p[5];
    switch (choice) {
        case 2: return BlackScholesDelta(type, r, T, K, S, sigma, q);
        case 3: return BlackScholesGamma(r, T, K, S, sigma, q);
        case 4: return BlackScholesTheta(type, r, T, K, S, sigma, q);
        case 5: return BlackScholesVega(r, T, K, S, sigma, q);
        case 6: return BlackScholesRho(type, r, T, K, S, sigma, q);
        default: return BlackScholesValue(type, r, T, K, S, sigma, q);
    }
}

// `fmt` must hold exactly one floating-point conversion.
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

COptionChartDlg::COptionChartDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

COptionChartDlg::~COptionChartDlg() = default;

// ---------------------------------------------------------------- dates

int COptionChartDlg::DaysToExpiry(int month, int year2, const pf::LocalDateTime& now) {
    const int year = 2000 + year2;
    if (month < 1 || month > 12) return 0;
    if (year < now.year || (year == now.year && month < now.month)) return 0;

    // Fridays of the expiry month that lie before today count towards the three; today itself is
    // left to the loop below. In January 2024, with Fridays on the 5th, 12th and 19th, the 15th
    // starts with two.
    int fridays = 0;
    if (year == now.year && month == now.month)
        for (int d = 1; d < now.day; ++d)
            if (WeekdayOf(DayNumber(now.year, now.month, d)) == kFriday) ++fridays;

    int64_t day = DayNumber(now.year, now.month, now.day);
    int count = 0;
    // Walks day by day until the third Friday has been counted. That Friday is included, which is
    // what carries the result to the Saturday: from 15 January 2024 the days 15 to 19 are visited
    // and 5 is returned. With three Fridays already past, the loop does not run and the result is
    // 0. It ends because the month is not in the past and a month has at least four Fridays.
    while (fridays < 3) {
        int y = 0, m = 0, d = 0;
        pf::CivilFromDays(day, y, m, d);
        if (y == year && m == month && WeekdayOf(day) == kFriday) ++fridays;
        ++day;
        ++count;
    }
    return count;
}

int COptionChartDlg::DaysToExpiry(int month, int year2) {
    return DaysToExpiry(month, year2, pf::GetLocalTime());
}

// DaysToExpiry adds 2000 to the two-digit year it is given. Once the first month is settled, the
// loop only counts months and carries into the year: with "0124" first, the 25th entry is "0126",
// the same month two years on.
std::vector<std::string> COptionChartDlg::ExpiryMonths(const pf::LocalDateTime& now) {
    int month = now.month;
    int year = now.year;
    if (DaysToExpiry(month, year % 100, now) == 0) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    std::vector<std::string> out;
    for (int i = 0; i < kExpiryMonths; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d%02d", month, year % 100);
        out.emplace_back(buf);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return out;
}

// Reads the text strictly from left to right with one position `i`, which both lambdas advance.
// `days` is 0 whenever the result is false, and it can be negative for a date that has passed.
bool COptionChartDlg::DaysToDividendDate(std::string_view text, const pf::LocalDateTime& now, int& days) {
    days = 0;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    // Takes at most `maxDigits` digits and leaves the next character to the caller, so a month of
    // three digits fails at the '/' test.
    auto number = [&](size_t minDigits, size_t maxDigits, int& out) {
        size_t n = 0;
        out = 0;
        while (i < text.size() && n < maxDigits && text[i] >= '0' && text[i] <= '9') {
            out = out * 10 + (text[i] - '0');
            ++i;
            ++n;
        }
        return n >= minDigits;
    };
    int m = 0, d = 0, yy = 0;
    skipBlanks();
    // The length test has to come before text[i++], which would otherwise read past the end.
    if (!number(1, 2, m) || i >= text.size() || text[i++] != '/') return false;
    if (!number(1, 2, d) || i >= text.size() || text[i++] != '/') return false;
    if (!number(2, 2, yy)) return false;
    skipBlanks();
    // A four-digit year fails here: "01/15/2024" gives 20 as the year and leaves "24" over.
    if (i != text.size()) return false;
    const int year = yy < 60 ? 2000 + yy : 1900 + yy;
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(year, m)) return false;

    constexpr int64_t kDay = 86400;
    const int64_t target = DayNumber(year, m, d) * kDay + 10 * 3600 + 10 * 60 + 10;
    const int64_t from = DayNumber(now.year, now.month, now.day) * kDay + now.hour * 3600 +
                         now.minute * 60 + now.second;
    // Integer division drops the part of a day towards zero. At 15:00 tomorrow's date is a little
    // over 19 hours away and gives 0; at 09:00 it is a little over 25 hours away and gives 1.
    days = static_cast<int>((target - from) / kDay);
    return true;
}

// ---------------------------------------------------------------- plot values

COptionChartDlg::PlotRange COptionChartDlg::ComputePlot(const std::array<float, 6>& params, int xChoice,
                                                        int yChoice, bool call,
                                                        std::array<float, kPoints>& values) {
    // Clamped before it becomes an index, so whatever number a caller passes stays inside the
    // array.
    const int x = std::clamp(xChoice, 1, 6) - 1;
    std::array<float, 6> p = params;
    PlotRange range;
    range.low = 0.5f * p[x];
    range.high = 2.0f * p[x];
    // A hundredth of the span, so that 101 points take in both ends. A price of 40 runs from 20 to
    // 80 in steps of 0.6, and point 50 lies at 50. A parameter of 0 gives a step of 0 and the same
    // terms for each point, which is a case for the flat scale in SetPlot.
    const float step = (range.high - range.low) * 0.01f;
    p[x] = range.low;
    const int type = call ? 1 : 2;
    for (int j = 0; j < kPoints; ++j) {
        values[j] = static_cast<float>(PlotY(yChoice, type, p));
        p[x] += step;
    }
    return range;
}

// ---------------------------------------------------------------- dialog

bool COptionChartDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();

    // Centred over the parent from left to right only; the top stays where it was. The two zero
    // sizes are ignored because of SWP_NOSIZE.
    if (pf::Wnd* parent = GetParentWnd(); parent != nullptr && parent->IsWindow()) {
        const pf::RECT pr = parent->GetWindowRect();
        const pf::RECT me = GetWindowRect();
        const int left = (pr.left + pr.right) / 2 - (me.right - me.left) / 2;
        SetWindowPos(pf::HWND(), left, me.top, 0, 0, pf::SWP_NOSIZE | pf::SWP_NOZORDER);
    }

    // A missing control yields an empty rectangle at the origin, so the layout below still has
    // numbers to work with.
    auto clientRectOf = [this](pf::UINT id) {
        pf::RECT r{};
        if (pf::Wnd* w = GetDlgItem(id)) {
            r = w->GetWindowRect();
            ScreenToClient(&r);
        }
        return r;
    };
    const pf::RECT client = GetClientRect();
    // The plot takes the space the group boxes leave free, 5 pixels away from them and 15 from the
    // right edge.
    SetPlotArea(pf::RECT{clientRectOf(IDC_OCH_GROUP_LEFT).right + 5, clientRectOf(IDC_OCH_GROUP_TOP).bottom + 5,
                         client.right - 15, clientRectOf(IDC_OCH_GROUP_BOTTOM).top - 5});

    CheckRadioButton(IDC_OCH_PUT, IDC_OCH_CALL, IDC_OCH_PUT);
    CheckRadioButton(IDC_OCH_EUROPEAN, IDC_OCH_AMERICAN, IDC_OCH_EUROPEAN);
    CheckRadioButton(IDC_OCH_INDEX_OPTION, IDC_OCH_STOCK_OPTION, IDC_OCH_INDEX_OPTION);
    OnIndexOption();
    CheckRadioButton(IDC_OCH_DAYS_FROM_MONTH, IDC_OCH_DAYS_TYPED, IDC_OCH_DAYS_FROM_MONTH);
    if (pf::Wnd* days = GetDlgItem(IDC_OCH_DAYS)) days->EnableWindow(false);
    CheckRadioButton(IDC_OCH_PLOT_CALL, IDC_OCH_PLOT_PUT, IDC_OCH_PLOT_CALL);
    CheckRadioButton(IDC_OCH_X_FIRST, IDC_OCH_X_LAST, IDC_OCH_X_FIRST);
    CheckRadioButton(IDC_OCH_Y_FIRST, IDC_OCH_Y_LAST, IDC_OCH_Y_FIRST);
    m_xChoice = m_yChoice = 1;

    // The list needs its entries before SetDaysFromMonth can read a selection, and Recalculate
    // builds no index model without at least one day.
    FillExpiryMonths();
    SetDaysFromMonth();
    Recalculate();
    OnPlot();
    return true;
}

// UpdateData runs this in both directions: true reads the controls into the members, false writes
// them back. Writing covers each field listed here, inputs as well as results, so a method that
// changes a member must write it out before anything reads the controls again.
void COptionChartDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_OCH_PRICE, m_S);
    pf::DDX_Text(pDX, IDC_OCH_STRIKE, m_K);
    pf::DDX_Text(pDX, IDC_OCH_VOLATILITY, m_volatility);
    pf::DDX_Text(pDX, IDC_OCH_RATE, m_rate);
    pf::DDX_Text(pDX, IDC_OCH_DAYS, m_days);
    pf::DDX_Text(pDX, IDC_OCH_DELTA, m_delta);
    pf::DDX_Text(pDX, IDC_OCH_GAMMA, m_gamma);
    pf::DDX_Text(pDX, IDC_OCH_THETA, m_theta);
    pf::DDX_Text(pDX, IDC_OCH_VEGA, m_vega);
    pf::DDX_Text(pDX, IDC_OCH_RHO, m_rho);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_YIELD, m_plotYield);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_VOLATILITY, m_plotVolatility);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_RATE, m_plotRate);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_PRICE, m_plotPrice);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_STRIKE, m_plotStrike);
    pf::DDX_Text(pDX, IDC_OCH_PLOT_MATURITY, m_plotMaturity);
    pf::DDX_Text(pDX, IDC_OCH_DIVIDEND_AMOUNT, m_dividendAmount);
    pf::DDX_Text(pDX, IDC_OCH_DIVIDEND_TEXT, m_dividendText);
    pf::DDX_Text(pDX, IDC_OCH_VALUE, m_value);
}

bool COptionChartDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    const pf::UINT id = pf::LOWORD(wParam);
    const pf::UINT code = pf::HIWORD(wParam);
    if (code != pf::BN_CLICKED) return pf::Dialog::OnCommand(wParam, lParam);
    switch (id) {
        case IDC_OCH_CALCULATE:
        case IDC_OCH_PUT:
        case IDC_OCH_CALL:
        case IDC_OCH_EUROPEAN:
        case IDC_OCH_AMERICAN:
            Recalculate();
            return true;
        case IDC_OCH_INDEX_OPTION:
            OnIndexOption();
            return true;
        case IDC_OCH_STOCK_OPTION:
            OnStockOption();
            return true;
        case IDC_OCH_DAYS_FROM_MONTH:
            // Nothing is computed here: the next Recalculate takes the days from the selected
            // month.
            if (pf::Wnd* days = GetDlgItem(IDC_OCH_DAYS)) days->EnableWindow(false);
            return true;
        case IDC_OCH_DAYS_TYPED:
            // The field starts from the selected month's days. Once the month button is off,
            // Recalculate no longer overwrites what is typed there.
            SetDaysFromMonth();
            if (pf::Wnd* days = GetDlgItem(IDC_OCH_DAYS)) days->EnableWindow(true);
            return true;
        case IDC_OCH_IMPLIED_VOL:
            OnImpliedVolatility();
            return true;
        case IDC_OCH_PLOT:
            OnPlot();
            return true;
        default:
            break;
    }
    // The radio ids run in the order of ComputePlot's choices, so the distance from the first id
    // plus 1 is the choice. A click only stores it; the curve changes at the next OnPlot.
    if (id >= IDC_OCH_X_FIRST && id <= IDC_OCH_X_LAST) {
        m_xChoice = static_cast<int>(id - IDC_OCH_X_FIRST) + 1;
        return true;
    }
    if (id >= IDC_OCH_Y_FIRST && id <= IDC_OCH_Y_LAST) {
        m_yChoice = static_cast<int>(id - IDC_OCH_Y_FIRST) + 1;
        return true;
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

// The model goes first and the window second, so neither is left by the time the owner is told.
void COptionChartDlg::OnCancel() {
    m_model.reset();
    DestroyWindow();
    // The owner may delete this object: nothing may follow.
    if (m_owner != nullptr) m_owner->OnOptionChartClosed(this);
}

void COptionChartDlg::FillExpiryMonths() {
    // The cast gives null for a missing control and also for one of another type; the list is then
    // skipped.
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OCH_EXPIRY_MONTH));
    if (combo == nullptr) return;
    combo->ResetContent();
    for (const std::string& entry : ExpiryMonths(pf::GetLocalTime())) combo->AddString(entry);
    // Entry 0 is the nearest expiry still to come.
    combo->SetCurSel(0);
}

void COptionChartDlg::SetDaysFromMonth() {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OCH_EXPIRY_MONTH));
    if (combo == nullptr) return;
    const int sel = combo->GetCurSel();
    if (sel < 0) return;
    const std::string entry = combo->GetLBText(sel);
    // "0324" splits into month 3 and year 24. An entry of another length, like no selection at
    // all, leaves m_days as it was.
    if (entry.size() != 4) return;
    const int month = std::atoi(entry.substr(0, 2).c_str());
    const int year2 = std::atoi(entry.substr(2, 2).c_str());
    m_days = DaysToExpiry(month, year2);
    // The field is set together with the member, so the next UpdateData(true) reads the same
    // number back.
    SetDlgItemText(IDC_OCH_DAYS, std::to_string(m_days));
}

void COptionChartDlg::ShowItem(pf::UINT id, bool show) {
    if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(show ? pf::SW_SHOW : pf::SW_HIDE);
}

// One text field holds the yield for an index and the dividend date for a stock, so a change of
// type replaces its content.
void COptionChartDlg::OnIndexOption() {
    SetDlgItemText(IDC_OCH_DIVIDEND_LABEL, kYieldLabel);
    ShowItem(IDC_OCH_DIVIDEND_PERCENT, true);
    ShowItem(IDC_OCH_DIVIDEND_TEXT, true);
    m_dividendText = kIndexDividend;
    ShowItem(IDC_OCH_DIVIDEND_AMOUNT_LABEL, false);
    ShowItem(IDC_OCH_DIVIDEND_AMOUNT, false);
    if (pf::Wnd* eu = GetDlgItem(IDC_OCH_EUROPEAN)) eu->EnableWindow(true);
    m_S = 90;
    // Recalculate begins by reading the controls, so the new price and dividend text must be
    // written out first; otherwise the old texts would replace them.
    UpdateData(false);
    Recalculate();
}

// A stock option leaves no choice of exercise style: the European button is cleared and disabled.
// OnIndexOption enables it again but does not select it.
void COptionChartDlg::OnStockOption() {
    SetDlgItemText(IDC_OCH_DIVIDEND_LABEL, kDateLabel);
    ShowItem(IDC_OCH_DIVIDEND_PERCENT, false);
    ShowItem(IDC_OCH_DIVIDEND_TEXT, true);
    m_dividendText = kStockDividend;
    ShowItem(IDC_OCH_DIVIDEND_AMOUNT_LABEL, true);
    ShowItem(IDC_OCH_DIVIDEND_AMOUNT, true);
    m_dividendAmount = 3;
    CheckDlgButton(IDC_OCH_EUROPEAN, pf::BST_UNCHECKED);
    if (pf::Wnd* eu = GetDlgItem(IDC_OCH_EUROPEAN)) eu->EnableWindow(false);
    CheckDlgButton(IDC_OCH_AMERICAN, pf::BST_CHECKED);
    m_S = 100;
    UpdateData(false);
    Recalculate();
}

// Drops the old model before it chooses a new one. After an early return m_model is therefore
// null, the figures on screen stay, and OnImpliedVolatility does nothing.
void COptionChartDlg::Recalculate() {
    // A field that is not a number has been reported; the others go on as they are.
    UpdateData(true);
    // Comes after the read, so that the month's days win over the number in the field.
    if (IsDlgButtonChecked(IDC_OCH_DAYS_FROM_MONTH) == pf::BST_CHECKED) SetDaysFromMonth();

    m_model.reset();
    if (IsDlgButtonChecked(IDC_OCH_INDEX_OPTION) == pf::BST_CHECKED) {
        // The index models are built only for at least one day to expiry; the stock model is built
        // for any number of days.
        if (m_days <= 0) return;
        const double q = LeadingNumber(m_dividendText);
        if (IsDlgButtonChecked(IDC_OCH_EUROPEAN) == pf::BST_CHECKED)
            m_model = std::make_unique<CEuropeanIndexModel>(m_S, m_K, q, m_volatility, m_rate, m_days);
        else
            m_model = std::make_unique<CAmericanIndexModel>(m_S, m_K, q, m_volatility, m_rate, m_days);
    } else {
        // The dividend is placed by its date; without one none is paid.
        int toDividend = 0;
        const bool dated = DaysToDividendDate(m_dividendText, pf::GetLocalTime(), toDividend);
        const double amount = dated ? m_dividendAmount : 0.0;
        m_model = std::make_unique<CStockOptionModel>(m_S, m_K, amount, dated ? toDividend : 0, m_volatility,
                                                      m_rate, m_days);
    }
    ShowResults();
}

void COptionChartDlg::ShowResults() {
    if (!m_model) return;
    // Anything but a checked put button shows the call. The test below covers both sides, so a
    // figure that is not finite on the side not shown drops the model too.
    const bool put = IsDlgButtonChecked(IDC_OCH_PUT) == pf::BST_CHECKED;
    const COptionModel& m = *m_model;
    // Terms far outside any market (a volatility of a million percent) can overflow a tree:
    // such a model is dropped and the results stay as they were, never "nan" on screen.
    for (double v : {m.GetCallValue(), m.GetPutValue(), m.GetCallDelta(), m.GetPutDelta(), m.GetCallGamma(),
                     m.GetPutGamma(), m.GetCallTheta(), m.GetPutTheta(), m.GetCallVega(), m.GetPutVega(),
                     m.GetCallRho(), m.GetPutRho()})
        if (!std::isfinite(v)) {
            m_model.reset();
            return;
        }
    m_value = Round3(put ? m.GetPutValue() : m.GetCallValue());
    m_delta = Round3(put ? m.GetPutDelta() : m.GetCallDelta());
    m_gamma = Round3(put ? m.GetPutGamma() : m.GetCallGamma());
    m_theta = Round3(put ? m.GetPutTheta() : m.GetCallTheta());
    m_vega = Round3(put ? m.GetPutVega() : m.GetCallVega());
    m_rho = Round3(put ? m.GetPutRho() : m.GetCallRho());
    UpdateData(false);
}

void COptionChartDlg::OnImpliedVolatility() {
    // The price is matched against the terms of the model that Recalculate last built; without one
    // there is nothing to match.
    if (!m_model) return;
    CVolatilityCalcDlg dlg(this);
    if (dlg.DoModal() != pf::IDOK) return;
    const double callPut = dlg.m_Right == 2 ? 1.0 : -1.0;
    const double v = m_model->ImpliedVolatility(dlg.m_Price, callPut);
    // A result of -1.0 is taken as no answer and leaves the volatility alone.
    if (v == -1.0) return;
    m_volatility = Round3(v);
    // The field has to be written first, because Recalculate reads it back into m_volatility. The
    // option is thus priced with the rounded volatility that is on screen.
    UpdateData(false);
    Recalculate();
}

// ---------------------------------------------------------------- plot

void COptionChartDlg::OnPlot() {
    UpdateData(true);
    const bool call = IsDlgButtonChecked(IDC_OCH_PLOT_CALL) == pf::BST_CHECKED;
    // PlotY unpacks the parameters in this order and the x choices count in it; moving an entry
    // would vary or price the wrong one.
    const std::array<float, 6> params{m_plotPrice, m_plotVolatility, m_plotRate,
                                      m_plotMaturity, m_plotStrike, m_plotYield};
    std::array<float, kPoints> values{};
    const PlotRange range = ComputePlot(params, m_xChoice, m_yChoice, call, values);
    SetPlot(range, values);
    // SetPlot has emptied the bitmap, so the repaint requested here draws the new curve.
    Invalidate(true);
}

void COptionChartDlg::SetPlotArea(const pf::RECT& paintArea) {
    m_paintArea = paintArea;
    // An inverted rectangle, as a dialog too small for its group boxes would give, is cut to zero
    // size.
    if (m_paintArea.right < m_paintArea.left) m_paintArea.right = m_paintArea.left;
    if (m_paintArea.bottom < m_paintArea.top) m_paintArea.bottom = m_paintArea.top;
    // Room right of the plot for the value labels ("43.849") and half of the last x label.
    m_plotRect = {7, 7, (m_paintArea.right - m_paintArea.left) - kValueLabelRoom, (m_paintArea.bottom - m_paintArea.top) - 25};
    // The empty bitmap makes OnPaint draw again at the new size. A paint area of 400 by 300 gives
    // a plot rectangle from (7, 7) to (334, 275).
    m_bitmap = pf::Bitmap();
}

void COptionChartDlg::SetPlot(const PlotRange& range, const std::array<float, kPoints>& values) {
    m_values = values;
    m_low = range.low;
    m_high = range.high;
    bool any = false;
    float lo = 0, hi = 0;
    for (float v : m_values) {
        if (!std::isfinite(v)) continue;
        // The first finite value sets both ends. Starting from 0 instead would stretch the scale
        // to 0 for a curve that stays far from it.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    // A flat curve gets a scale around its value rather than a division by zero.
    if (!(hi > lo)) {
        // A tenth of the value either way: a curve at 5 gets a scale from 4.5 to 5.5. At 0, or
        // without a finite value, the pad is 0.000001, which keeps the span above zero.
        const float pad = std::max(std::fabs(lo) * 0.1f, 1e-6f);
        hi = lo + pad;
        lo = lo - pad;
    }
    m_min = lo;
    m_max = hi;
    m_plotValid = 1;
    m_bitmap = pf::Bitmap();
}

// The scale is worked in double: the span of two extreme floats does not fit a float.
int COptionChartDlg::YOf(double v) const {
    const double ratio = (v - m_min) / (static_cast<double>(m_max) - m_min);
    // Values far off the scale go to a row just outside the plot, which keeps the conversion to
    // int below from overflowing.
    if (!std::isfinite(ratio) || ratio < -1.0 || ratio > 2.0) return ratio > 0 ? m_plotRect.top - 1 : m_plotRect.bottom;
    // With a rectangle from 7 to 275, m_min lands on 274, the last row inside, the middle of the
    // scale on 140, and m_max on 6, the frame line.
    return m_plotRect.bottom - static_cast<int>(ratio * (m_plotRect.bottom - m_plotRect.top)) - 1;
}

void COptionChartDlg::DrawPlot(pf::DC& dc) const {
    const int width = m_paintArea.right - m_paintArea.left;
    const int height = m_paintArea.bottom - m_paintArea.top;
    const pf::RECT& r = m_plotRect;
    dc.FillSolidRect(pf::RECT{0, 0, width, height}, m_colors[kBack]);
    if (r.right <= r.left || r.bottom <= r.top) return;   // no room left inside the margins
    dc.FrameRect(pf::RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, pf::Brush(m_colors[kFrame]));
    if (!m_plotValid) return;

    const pf::Font font = CreateFontByFace("Arial", 15, 400, 0);
    // The font and the first pen replaced here belong to the caller; they are kept and put back at
    // the end.
    const pf::Font oldFont = dc.SelectObject(font);
    const pf::Pen oldPen = dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, m_colors[kYLabel]));
    dc.SetBkMode(pf::OPAQUE);
    dc.SetBkColor(m_colors[kBack]);

    // Value axis: three dotted boundaries between four bands, ticks at fifths of a band.
    const double band = (static_cast<double>(m_max) - m_min) / 4.0;
    dc.SetTextColor(m_colors[kYLabel]);
    // 0 and 20 would fall on the edges and are left out. 5, 10 and 15 are the band boundaries and
    // get ticks twice as long.
    for (int k = 1; k < 20; ++k) {
        const int y = YOf(m_min + k * band / 5.0);
        const int len = k % 5 == 0 ? 10 : 5;
        dc.MoveTo(r.left + 2, y);
        dc.LineTo(r.left + 2 + len, y);
        dc.MoveTo(r.right - 2, y);
        dc.LineTo(r.right - 2 - len, y);
    }
    dc.SelectObject(pf::Pen(pf::PS_DOT, 1, m_colors[kYGrid]));
    for (int i = 1; i <= 3; ++i) {
        // A scale from 0 to 8 puts the lines at 2, 4 and 6.
        const double v = m_min + i * band;
        const int y = YOf(v);
        dc.MoveTo(r.left + 2, y);
        dc.LineTo(r.right - 2, y);
        dc.TextOut(r.right + 3, y - 7, Format("%.4f", v));
    }
    // The ends of the scale get labels but no dotted lines, since the frame runs there.
    dc.TextOut(r.right + 3, YOf(m_max) - 5, Format("%.4f", m_max));
    dc.TextOut(r.right + 3, YOf(m_min) - 5, Format("%.4f", m_min));

    // X grid at sixths of the width, labelled with the parameter's value there.
    const char* xFormat = m_low < 1.0f ? "%.4f" : "%.2f";
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, m_colors[kXGrid]));
    dc.SetTextColor(m_colors[kFrame]);
    const int w = r.right - r.left;
    for (int i = 1; i <= 5; ++i) {
        const int x = r.left + i * w / 6;
        dc.MoveTo(x, r.top);
        dc.LineTo(x, r.bottom);
        // The range ends at four times m_low, so its span is three times m_low and a sixth of that
        // is half of m_low. With m_low at 20 the labels are 30, 40, 50, 60 and 70, between 20 and
        // 80 at the ends. The formula holds only for a range made the way ComputePlot makes it.
        dc.TextOut(x, r.bottom + 7, Format(xFormat, static_cast<float>(i + 2) * m_low / 2.0f));
    }
    dc.TextOut(r.left, r.bottom + 7, Format(xFormat, m_low));
    dc.TextOut(r.right, r.bottom + 7, Format(xFormat, m_high));

    // The curve; a point without a finite value breaks it.
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, m_colors[kCurve]));
    std::vector<pf::POINT> run;
    auto flush = [&] {
        // A single point between two gaps makes no line and is dropped.
        if (run.size() > 1) dc.Polyline(run);
        run.clear();
    };
    for (int j = 0; j < kPoints; ++j) {
        if (!std::isfinite(m_values[j])) {
            flush();
            continue;
        }
        // Point 0 lies on the left edge, point 50 at half the width and point 100 at the right
        // edge.
        const int x = r.left + static_cast<int>(static_cast<float>(w) * static_cast<float>(j) * 0.01f);
        run.push_back(pf::POINT{x, YOf(m_values[j])});
    }
    flush();
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

void COptionChartDlg::OnPaint() {
    pf::PaintDC dc(this);
    if (m_bitmap.IsNull()) {
        // A bitmap needs at least one pixel each way, while the paint area may have been cut to
        // nothing.
        const int width = std::max(1, static_cast<int>(m_paintArea.right - m_paintArea.left));
        const int height = std::max(1, static_cast<int>(m_paintArea.bottom - m_paintArea.top));
        m_bitmap = pf::Bitmap(width, height);
        // The memory DC ends with this block, before the bitmap is copied to the window.
        pf::MemoryDC mem(&dc);
        mem.SelectObject(m_bitmap);
        DrawPlot(mem);
    }
    dc.DrawBitmap(m_paintArea.left, m_paintArea.top, m_bitmap);
}

// ---------------------------------------------------------------- opening

COptionChartDlg* ShowOptionChart(std::unique_ptr<COptionChartDlg>& slot, IOptionChartOwner* owner, pf::Wnd* parent) {
    // An existing dialog is used again with its fields as they were, and `owner` and `parent` are
    // then ignored. This also brings back a dialog that was only hidden.
    if (!slot) {
        auto dlg = std::make_unique<COptionChartDlg>(parent);
        // On failure the new object is destroyed here and the slot stays empty, so a later call
        // can try again.
        if (!dlg->Create(COptionChartDlg::IDD, parent)) return nullptr;
        dlg->SetOwner(owner);
        slot = std::move(dlg);
    }
    slot->ShowWindow(pf::SW_SHOW);
    slot->EnableWindow(true);
    return slot.get();
}
