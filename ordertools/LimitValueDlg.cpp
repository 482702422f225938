#include "ordertools/LimitValueDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/FractionPrice.h"

PF_BEGIN_MESSAGE_MAP(CLimitValueDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_LV_PLUS, OnPlus)
    ON_BN_CLICKED(IDC_LV_MINUS, OnMinus)
PF_END_MESSAGE_MAP()

CLimitValueDlg::CLimitValueDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

std::string CLimitValueDlg::FormatValue(double value, bool fraction, char code) {
    char buf[96];
    int parts = 0;
    switch (fraction ? code : '\0') {
        case 'a': parts = 8; break;
        case 'b': parts = 16; break;
        case 'c': parts = 32; break;
        case 'd':
        case 'e':
        case 'f': parts = 320; break;
        default: break;
    }
    // Outside the range a whole part can hold the plain decimal is the only honest text.
    if (parts == 0 || !std::isfinite(value) || std::fabs(value) >= 1e15) {
        std::snprintf(buf, sizeof buf, "%f", value);
        return buf;
    }
    const double whole = std::trunc(value);
    const long long w = static_cast<long long>(whole);
    const long long f = static_cast<long long>((value - whole) * parts);
    std::snprintf(buf, sizeof buf, parts == 320 ? "%lld%03lld" : "%lld%02lld", w, f);
    return buf;
}

double CLimitValueDlg::ParseValue(std::string_view text, bool fraction, char code, double current) {
    const std::string s(text.substr(0, kMaxTextChars));
    if (!fraction) return std::strtod(s.c_str(), nullptr);
    if (!IsFractionCode(code)) return current;
    // Typed compact or as the ladder shows it ("105 16"); anything else is no price (OnOK
    // refuses a value not above 0).
    return ReadTypedFractionPrice(s, code).value_or(0);
}

void CLimitValueDlg::ShowValue() { SetDlgItemText(IDC_LV_PRICE, FormatValue(m_value, m_fractionFlag != 0, m_fractionCode)); }

bool CLimitValueDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    ShowValue();
    return true;
}

void CLimitValueDlg::OnPlus() {
    m_value += m_step;
    ShowValue();
}

void CLimitValueDlg::OnMinus() {
    if (m_value - m_step < 0) return;
    m_value -= m_step;
    ShowValue();
}

void CLimitValueDlg::OnOK() {
    const double value = ParseValue(GetDlgItemText(IDC_LV_PRICE), m_fractionFlag != 0, m_fractionCode, m_value);
    // A limit price must be a price: never 0, below 0 or not a number.
    if (!(value > 0) || !std::isfinite(value)) {
        pf::AfxMessageBox(IDS_ENTER_PRICE, pf::MB_OK | pf::MB_ICONERROR);
        GotoDlgCtrl(GetDlgItem(IDC_LV_PRICE));
        return;
    }
    m_value = value;
    EndDialog(pf::IDOK);
}
