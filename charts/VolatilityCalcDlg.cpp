/*
 * Takes an option's price and its put or call choice, and keeps both in members for the caller.
 */
#include "charts/VolatilityCalcDlg.h"

#include "res/ids/OptionChart.h"

CVolatilityCalcDlg::CVolatilityCalcDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CVolatilityCalcDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    CheckRadioButton(IDC_OVC_PUT, IDC_OVC_CALL, IDC_OVC_PUT);
    return true;
}

void CVolatilityCalcDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_OVC_PRICE, m_Price);
}

void CVolatilityCalcDlg::OnOK() {
    // Read before the base call ends the dialog; anything but a checked put gives 2.
    m_Right = IsDlgButtonChecked(IDC_OVC_PUT) == pf::BST_CHECKED ? 1 : 2;
    pf::Dialog::OnOK();
}
