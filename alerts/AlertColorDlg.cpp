/*
 * Ties each colour combo to an entry of m_Colors by position: the combo at index i of kComboIds
 * shows and changes m_Colors[i]. Opening the dialog selects the table entry equal to each stored
 * colour, and a selection change writes into m_Colors at once, without waiting for OK.
 */
#include "alerts/AlertColorDlg.h"

#include "platform/ui/dlg/DataExchange.h"
#include "res/ids/TriggeredAlerts.h"

const std::array<pf::UINT, kAlertColourCount> CAlertColorDlg::kComboIds = {
    IDC_AC_GENERAL_BACK, IDC_AC_GENERAL_TEXT, IDC_AC_SPECIFIC_BACK, IDC_AC_VOLUME,
    IDC_AC_SPECIFIC_TEXT, IDC_AC_LOSES,       IDC_AC_INCREASES,     IDC_AC_GAINS,
    IDC_AC_EQUALS,       IDC_AC_DECREASES,    IDC_AC_PRICE_UP,      IDC_AC_PRICE_DOWN,
    IDC_AC_INTRADAY_LOW, IDC_AC_LOCKED,       IDC_AC_INTRADAY_HIGH, IDC_AC_CROSSED,
};

// A range takes ids by number, not by their order in kComboIds. A combo whose id lay outside both
// ranges would never reach OnColorChange, while an id inside a range that belongs to no colour
// combo finds no match there and is ignored.
PF_BEGIN_MESSAGE_MAP(CAlertColorDlg, pf::Dialog)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_AC_GENERAL_TEXT, IDC_AC_GENERAL_BACK, OnColorChange)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_AC_CROSSED, IDC_AC_SPECIFIC_BACK, OnColorChange)
PF_END_MESSAGE_MAP()

CAlertColorDlg::CAlertColorDlg(pf::Wnd* parent) : pf::Dialog(IDD_ALERT_COLOR, parent) {}

// The match must be exact: RGB(255, 0, 0) gives 9, RGB(254, 0, 0) gives -1.
int CAlertColorDlg::TableIndexOf(pf::COLORREF colour) {
    for (int i = 0; i < kTableSize; ++i)
        if (kTable[static_cast<size_t>(i)] == colour) return i;
    return -1;
}

void CAlertColorDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    for (size_t i = 0; i < kComboIds.size(); ++i) pf::DDX_Control(pDX, static_cast<int>(kComboIds[i]), m_Combos[i]);
}

bool CAlertColorDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    // A value not in the table leaves its combo unselected, so an OK keeps it as it was.
    for (size_t i = 0; i < m_Combos.size(); ++i) m_Combos[i].SetCurSel(TableIndexOf(m_Colors[i]));
    return focus;
}

void CAlertColorDlg::OnColorChange(pf::UINT id) {
    for (size_t i = 0; i < kComboIds.size(); ++i) {
        if (kComboIds[i] != id) continue;
        const int sel = m_Combos[i].GetCurSel();
        // The combo may have no selection, and its index is used on kTable, so anything outside 0
        // to 15 leaves the stored colour alone.
        if (sel >= 0 && sel < kTableSize) m_Colors[i] = kTable[static_cast<size_t>(sel)];
    }
}
