/*
 * Edits the conditions of a general alert directly in m_values, which the caller fills before the
 * dialog runs and reads afterwards. Check boxes, radio pairs and edits each update it from their
 * own handlers, and the filter button runs a nested dialog on a copy of the filter part. OK first
 * checks the filter, then leaves the final exchange and closing to the base class.
 */
#include "alerts/GeneralAlertDlg.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/MessageMap.h"
#include "platform/ui/dlg/MessageBox.h"

PF_BEGIN_MESSAGE_MAP(CGeneralAlertDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_GA_CROSSED, OnCrossed)
    ON_BN_CLICKED(IDC_GA_LOCKED, OnLocked)
    ON_BN_CLICKED(IDC_GA_HIGH, OnHigh)
    ON_BN_CLICKED(IDC_GA_LOW, OnLow)
    ON_BN_CLICKED(IDC_GA_UP_DOLLAR, OnUpDollar)
    ON_BN_CLICKED(IDC_GA_UP_PERCENT, OnUpPercent)
    ON_BN_CLICKED(IDC_GA_DOWN_DOLLAR, OnDownDollar)
    ON_BN_CLICKED(IDC_GA_DOWN_PERCENT, OnDownPercent)
    ON_EN_CHANGE(IDC_GA_VOLUME, OnVolumeChange)
    ON_EN_CHANGE(IDC_GA_UP, OnUpChange)
    ON_EN_CHANGE(IDC_GA_DOWN, OnDownChange)
    ON_BN_CLICKED(IDC_GA_FILTER, OnFilter)
PF_END_MESSAGE_MAP()

namespace {

// Reads the leading number only: "12.5x" gives 12.5 and text without a number gives 0. Infinity
// and NaN, which strtod accepts as words, become 0 as well.
double DecimalOf(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Clamps instead of wrapping: "5000000000" gives 2147483647. The narrower range of a valid volume
// is checked in DoDataExchange.
int32_t VolumeOf(const std::string& text) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

}  // namespace

CGeneralAlertDlg::CGeneralAlertDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CGeneralAlertDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_GA_VOLUME, volume_);
    pf::DDV_MinMaxLong(pDX, volume_, 0, GeneralAlertValues::kMaxVolume);
    pf::DDX_Text(pDX, IDC_GA_UP, m_values.upAmount);
    pf::DDX_Text(pDX, IDC_GA_DOWN, m_values.downAmount);
    // On saving, the range-checked number replaces the one OnVolumeChange kept, which is only
    // clamped to 32 bits.
    if (pDX->m_bSaveAndValidate) m_values.volume = static_cast<int32_t>(volume_);
}

void CGeneralAlertDlg::ShowChecks() {
    CheckDlgButton(IDC_GA_CROSSED, m_values.crossed ? 1 : 0);
    CheckDlgButton(IDC_GA_LOCKED, m_values.locked ? 1 : 0);
    CheckDlgButton(IDC_GA_HIGH, m_values.intradayHigh ? 1 : 0);
    CheckDlgButton(IDC_GA_LOW, m_values.intradayLow ? 1 : 0);
    // A pair that holds no single choice (never set by this dialog) shows dollars.
    const bool upDollars = m_values.upDollars != 0 || m_values.upPercent == 0;
    const bool downDollars = m_values.downDollars != 0 || m_values.downPercent == 0;
    // The choice is written back so that UpUnit and DownUnit agree with the buttons. With both
    // members of a pair at 0 the dollar button is shown, yet the unit would otherwise come out as
    // '%'.
    m_values.upDollars = upDollars ? 1 : 0;
    m_values.upPercent = upDollars ? 0 : 1;
    m_values.downDollars = downDollars ? 1 : 0;
    m_values.downPercent = downDollars ? 0 : 1;
    CheckRadioButton(IDC_GA_UP_DOLLAR, IDC_GA_UP_PERCENT, upDollars ? IDC_GA_UP_DOLLAR : IDC_GA_UP_PERCENT);
    CheckRadioButton(IDC_GA_DOWN_DOLLAR, IDC_GA_DOWN_PERCENT, downDollars ? IDC_GA_DOWN_DOLLAR : IDC_GA_DOWN_PERCENT);
}

bool CGeneralAlertDlg::OnInitDialog() {
    // The exchange below writes the edits, whose change handlers read them back: keep the
    // values they start from.
    const GeneralAlertValues start = m_values;
    // Must be set before the base call, whose exchange writes volume_ into the edit.
    volume_ = start.volume;
    pf::Dialog::OnInitDialog();
    char text[64];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(start.volume));
    SetDlgItemText(IDC_GA_VOLUME, text);
    std::snprintf(text, sizeof text, "%.4f", start.upAmount);
    SetDlgItemText(IDC_GA_UP, text);
    std::snprintf(text, sizeof text, "%.4f", start.downAmount);
    SetDlgItemText(IDC_GA_DOWN, text);
    // Drops what the change handlers read back from the rounded texts: a starting amount of
    // 1.23456 is shown as 1.2346 but stays 1.23456 here.
    m_values = start;
    ShowChecks();
    return true;
}

// The member decides and the button follows; any non-zero value turns into 0.
void CGeneralAlertDlg::Flip(int id, int& value) {
    value = value ? 0 : 1;
    CheckDlgButton(id, static_cast<pf::UINT>(value));
}

void CGeneralAlertDlg::Choose(int dollarId, int percentId, bool dollars, int& dollarValue, int& percentValue) {
    dollarValue = dollars ? 1 : 0;
    percentValue = dollars ? 0 : 1;
    CheckRadioButton(dollarId, percentId, dollars ? dollarId : percentId);
}

std::string CGeneralAlertDlg::NumberText(int id) const {
    return GetDlgItemText(id).substr(0, GeneralAlertValues::kNumberChars);
}

void CGeneralAlertDlg::OnVolumeChange() { m_values.volume = VolumeOf(NumberText(IDC_GA_VOLUME)); }
void CGeneralAlertDlg::OnUpChange() { m_values.upAmount = DecimalOf(NumberText(IDC_GA_UP)); }
void CGeneralAlertDlg::OnDownChange() { m_values.downAmount = DecimalOf(NumberText(IDC_GA_DOWN)); }

void CGeneralAlertDlg::OnFilter() {
    CAlertFilterDlg dlg(this);
    dlg.m_values = m_values.filter;
    // The nested dialog works on a copy, so leaving it by anything but OK keeps the old filter.
    if (dlg.DoModal() == pf::IDOK) m_values.filter = dlg.m_values;
}

void CGeneralAlertDlg::OnOK() {
    const AlertFilterValues& f = m_values.filter;
    // One exchange or one non-zero bound is enough: bounds of 0 and 5 pass without an exchange.
    // Returning before the base call keeps the dialog open with its entries.
    if (!f.AnyExchange() && AlertBoundValue(f.firstBound) == 0.0 && AlertBoundValue(f.secondBound) == 0.0) {
        pf::AfxMessageBox(IDS_ALERT_FILTER_REQUIRED, pf::MB_OK);
        return;
    }
    pf::Dialog::OnOK();
}
