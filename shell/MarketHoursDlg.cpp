/*
 * Lets the user view and change the session times of one market region at a time. Picking a region
 * copies its stored times into the dialog's members and from there to the controls. OK runs the
 * same exchange the other way with range checks, writes the values to the region's ini section,
 * has g_MarketHours read that section again and then messages the open stock windows. That order
 * matters: the reload takes its values from the file, and the windows are told after the region
 * holds them.
 */
#include "shell/MarketHoursDlg.h"

#include <cstdio>

#include "platform/base/Ini.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/dlg/DataExchange.h"
#include "res/ResourceIds.h"
#include "shell/MarketHours.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

PF_BEGIN_MESSAGE_MAP(CMarketHoursDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_MARKET_HOURS_US, OnRegionUs)
    ON_BN_CLICKED(IDC_MARKET_HOURS_EU, OnRegionEu)
    ON_BN_CLICKED(IDC_MARKET_HOURS_GB, OnRegionGb)
PF_END_MESSAGE_MAP()

CMarketHoursDlg::CMarketHoursDlg(pf::Wnd* parent) : pf::Dialog(IDD_MARKET_HOURS, parent) {}

bool CMarketHoursDlg::OnInitDialog() {
    struct SpinInit {
        unsigned id;
        int upper;
        int pos;
    };
    static constexpr SpinInit kSpins[] = {
        {IDC_MARKET_OPEN_HOUR_SPIN, 23, 9},   {IDC_MARKET_OPEN_MINUTE_SPIN, 59, 30},
        {IDC_MARKET_OPEN_SECOND_SPIN, 59, 0}, {IDC_MARKET_CLOSE_HOUR_SPIN, 23, 16},
        {IDC_MARKET_CLOSE_MINUTE_SPIN, 59, 30}, {IDC_MARKET_CLOSE_SECOND_SPIN, 59, 0},
    };
    // An id whose control is absent or of another class is passed over. The positions are the
    // default session, 9:30:00 to 16:30:00; SelectRegion below then fills the fields with the
    // region's stored times.
    for (const SpinInit& s : kSpins)
        if (auto* spin = dynamic_cast<pf::SpinButtonCtrl*>(GetDlgItem(s.id))) {
            spin->SetRange(0, s.upper);
            spin->SetPos(s.pos);
        }
    pf::Button::CheckDlgButton(this, IDC_MARKET_HOURS_US, pf::BST_CHECKED);
    pf::Button::CheckDlgButton(this, IDC_MARKET_HOURS_EU, pf::BST_UNCHECKED);
    pf::Button::CheckDlgButton(this, IDC_MARKET_HOURS_GB, pf::BST_UNCHECKED);
    SelectRegion("US");
    return true;
}

// Overwrites the members and then the controls, so times edited for the previous region without OK
// are dropped.
void CMarketHoursDlg::SelectRegion(const char* code) {
    m_strRegion = code;
    const CMarketRegion& r = *g_MarketHours.GetRegionByCode(code);
    m_nOpenHour = r.openHour;
    m_nOpenMinute = r.openMinute;
    m_nOpenSecond = r.openSecond;
    m_nCloseHour = r.closeHour;
    m_nCloseMinute = r.closeMinute;
    m_nCloseSecond = r.closeSecond;
    UpdateData(false);
}

void CMarketHoursDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_MARKET_OPEN_HOUR, m_nOpenHour);
    // The range check follows the transfer because it tests the member just filled.
    pf::DDV_MinMaxInt(pDX, m_nOpenHour, 0, 23);
    pf::DDX_Text(pDX, IDC_MARKET_OPEN_MINUTE, m_nOpenMinute);
    pf::DDV_MinMaxInt(pDX, m_nOpenMinute, 0, 59);
    pf::DDX_Text(pDX, IDC_MARKET_OPEN_SECOND, m_nOpenSecond);
    pf::DDV_MinMaxInt(pDX, m_nOpenSecond, 0, 59);
    pf::DDX_Text(pDX, IDC_MARKET_CLOSE_HOUR, m_nCloseHour);
    pf::DDV_MinMaxInt(pDX, m_nCloseHour, 0, 23);
    pf::DDX_Text(pDX, IDC_MARKET_CLOSE_MINUTE, m_nCloseMinute);
    pf::DDV_MinMaxInt(pDX, m_nCloseMinute, 0, 59);
    pf::DDX_Text(pDX, IDC_MARKET_CLOSE_SECOND, m_nCloseSecond);
    pf::DDV_MinMaxInt(pDX, m_nCloseSecond, 0, 59);
}

void CMarketHoursDlg::OnOK() {
    // On a refused value the dialog stays open and nothing has been written.
    if (!UpdateData(true)) return;
    const std::string& ini = g_MarketHours.GetIniPath();
    const std::pair<const char*, int> values[] = {
        {"OpenHour", m_nOpenHour},   {"OpenMinute", m_nOpenMinute},   {"OpenSecond", m_nOpenSecond},
        {"CloseHour", m_nCloseHour}, {"CloseMinute", m_nCloseMinute}, {"CloseSecond", m_nCloseSecond},
    };
    bool written = true;
    for (const auto& [key, value] : values) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        // The write stands before the && so that one failed key does not keep the later keys from
        // being tried.
        written = pf::WritePrivateProfileString(m_strRegion, key, std::string_view(text), ini) && written;
    }
    // A failure is logged and the reload still runs, so the region follows what the file holds.
    if (!written) WriteConnectionLog("Market hours: the settings file could not be written");
    g_MarketHours.LoadRegion(m_strRegion);

    GetWindowRegistry(WindowKind::Stocks).ForEachWindow([](int, CFormViewUpdateWnd* box) {
        short length = sizeof kMarketHoursChangedMsg;
        box->OnServerMessage(kMarketHoursChangedMsg, &length, 0);
    });
    EndDialog(pf::IDOK);
}
