/*
 * Lets the user pick six grid colours and a row period, working straight on the public members the
 * owner has filled. DoDataExchange binds the combos, OnInitDialog shows the current values, and
 * OnColorChange writes a picked colour to its member at once, while the period is stored only in
 * OnOK. The members can therefore hold changed colours after a cancel, so the owner should read
 * them back only on IDOK.
 */
#include "quotes/ColorSettingsDlg.h"

#include <algorithm>

// Entry i belongs to m_colorCombos[i]; binding, initial selection and change handling share this
// index.
const std::array<CColorSettingsDlg::ColorControl, 6> CColorSettingsDlg::kColorControls = {{
    {IDC_CS_TEXT, &CColorSettingsDlg::m_textColor},
    {IDC_CS_BACKGROUND, &CColorSettingsDlg::m_bkColor},
    {IDC_CS_ALT_BACKGROUND, &CColorSettingsDlg::m_altBkColor},
    {IDC_CS_TEXT_BACK, &CColorSettingsDlg::m_textBkColor},
    {IDC_CS_UPTICK, &CColorSettingsDlg::m_upColor},
    {IDC_CS_DOWNTICK, &CColorSettingsDlg::m_downColor},
}};

// The ranges go by numeric id, so renumbering the controls can drop a combo from OnColorChange.
PF_BEGIN_MESSAGE_MAP(CColorSettingsDlg, pf::Dialog)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_CS_ALT_BACKGROUND, IDC_CS_ALT_BACKGROUND, OnColorChange)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_CS_TEXT, IDC_CS_BACKGROUND, OnColorChange)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_CS_TEXT_BACK, IDC_CS_DOWNTICK, OnColorChange)
PF_END_MESSAGE_MAP()

CColorSettingsDlg::CColorSettingsDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CColorSettingsDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    for (size_t i = 0; i < kColorControls.size(); ++i)
        pf::DDX_Control(pDX, static_cast<int>(kColorControls[i].id), m_colorCombos[i]);
}

pf::SpinButtonCtrl* CColorSettingsDlg::PeriodSpin() const {
    return dynamic_cast<pf::SpinButtonCtrl*>(GetDlgItem(IDC_CS_PERIOD_SPIN));
}

bool CColorSettingsDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    for (size_t i = 0; i < kColorControls.size(); ++i) {
        const pf::COLORREF c = this->*kColorControls[i].member;
        // Not a palette colour: no selection, so the value survives an OK untouched.
        if (!m_colorCombos[i].SelectColor(c)) m_colorCombos[i].SetCurSel(-1);
    }
    if (pf::SpinButtonCtrl* spin = PeriodSpin()) {
        spin->SetRange(kMinPeriod, kMaxPeriod);
        spin->SetPos(std::clamp(m_altPeriod, kMinPeriod, kMaxPeriod));
    }
    return focus;
}

void CColorSettingsDlg::OnColorChange(pf::UINT id) {
    for (size_t i = 0; i < kColorControls.size(); ++i) {
        if (kColorControls[i].id != id) continue;
        // Negative without a selection; the member then keeps its colour.
        const int sel = m_colorCombos[i].GetCurSel();
        if (sel >= 0 && sel < CColorPickerCombo::kColors)
            this->*kColorControls[i].member = CColorPickerCombo::ColorAt(sel);
    }
}

void CColorSettingsDlg::OnOK() {
    // Read before the base OnOK ends the dialog; a position of 0 would be stored as 1.
    if (const pf::SpinButtonCtrl* spin = PeriodSpin())
        m_altPeriod = std::clamp(spin->GetPos(), kMinPeriod, kMaxPeriod);
    pf::Dialog::OnOK();
}
