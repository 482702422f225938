/*
 * Edits the price filter and exchanges held in m_values, which is filled before the dialog opens
 * and read afterwards. Each bound exists twice, as typed text and as a number; the edit handlers
 * refresh both from the control, and OnOK compares the numbers but checks the texts. The handlers
 * write to m_values at once, so it holds changed values even when the dialog is not accepted.
 */
#include "alerts/AlertFilterDlg.h"

#include <cmath>
#include <cstdlib>

#include "net/ServerFrame.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/MessageBox.h"

PF_BEGIN_MESSAGE_MAP(CAlertFilterDlg, pf::Dialog)
    ON_CBN_SELCHANGE(IDC_AF_MODE, OnSelChangeMode)
    ON_BN_CLICKED(IDC_AF_NYSE, OnNyse)
    ON_BN_CLICKED(IDC_AF_NNM, OnNnm)
    ON_BN_CLICKED(IDC_AF_SMALL_CAP, OnSmallCap)
    ON_BN_CLICKED(IDC_AF_OTCBB, OnOtcbb)
    ON_EN_CHANGE(IDC_AF_FIRST, OnFirstChange)
    ON_EN_CHANGE(IDC_AF_SECOND, OnSecondChange)
PF_END_MESSAGE_MAP()

namespace {
// The position in this list is the mode digit: "ABOVE" is at 1 and stands for '1'.
constexpr const char* kModeItems[] = {"BETWEEN", "ABOVE", "BELOW"};
}  // namespace

double AlertBoundValue(std::string_view text) {
    // strtod needs a terminated string, hence the copy. It reads a leading number, so "12.5x"
    // gives 12.5, while "inf" and an overflowing "1e400" end as 0.
    const std::string s(text.substr(0, AlertFilterValues::kBoundChars));
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

CAlertFilterDlg::CAlertFilterDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CAlertFilterDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_AF_FIRST, m_firstValue);
    // Each range check directly follows its own transfer, so it tests the value just exchanged.
    pf::DDV_MinMaxDouble(pDX, m_firstValue, 0.0, kMaxBound);
    pf::DDX_Text(pDX, IDC_AF_SECOND, m_secondValue);
    pf::DDV_MinMaxDouble(pDX, m_secondValue, 0.0, kMaxBound);
}

bool CAlertFilterDlg::OnInitDialog() {
    m_firstValue = AlertBoundValue(m_values.firstBound);
    m_secondValue = AlertBoundValue(m_values.secondBound);
    // The exchange writes the values; the texts as typed replace them below.
    const std::string first = m_values.firstBound.substr(0, AlertFilterValues::kBoundChars);
    // Both texts are copied before the base call, since filling the edits there can run the change
    // handlers, which overwrite m_values.
    const std::string second = m_values.secondBound.substr(0, AlertFilterValues::kBoundChars);
    pf::Dialog::OnInitDialog();
    CheckDlgButton(IDC_AF_NYSE, m_values.nyse ? 1 : 0);
    CheckDlgButton(IDC_AF_NNM, m_values.nnm ? 1 : 0);
    CheckDlgButton(IDC_AF_SMALL_CAP, m_values.smallCap ? 1 : 0);
    CheckDlgButton(IDC_AF_OTCBB, m_values.otcbb ? 1 : 0);
    if (auto* mode = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_AF_MODE))) {
        // Items already in the box are kept rather than added twice.
        if (mode->GetCount() == 0)
            for (const char* item : kModeItems) mode->AddString(item);
        // A mode outside '0' to '2' selects nothing, and m_values.mode keeps it until the user
        // picks an item.
        const int index = m_values.mode >= '0' && m_values.mode <= '2' ? m_values.mode - '0' : -1;
        mode->SetCurSel(index);
    }
    for (int id : {IDC_AF_FIRST, IDC_AF_SECOND})
        if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(static_cast<pf::UINT>(id))))
            edit->SetLimitText(AlertFilterValues::kBoundChars);
    SetDlgItemText(IDC_AF_FIRST, first);
    SetDlgItemText(IDC_AF_SECOND, second);
    // Put back last, so m_values holds the given texts, cut to the limit, whatever the handlers
    // stored meanwhile.
    m_values.firstBound = first;
    m_values.secondBound = second;
    EnableBounds(true, true);
    return true;
}

void CAlertFilterDlg::EnableBounds(bool first, bool second) {
    if (pf::Wnd* w = GetDlgItem(IDC_AF_FIRST)) w->EnableWindow(first);
    if (pf::Wnd* w = GetDlgItem(IDC_AF_SECOND)) w->EnableWindow(second);
}

void CAlertFilterDlg::OnSelChangeMode() {
    auto* mode = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_AF_MODE));
    if (mode == nullptr) return;
    const int sel = mode->GetCurSel();
    if (sel < 0) return;
    // The item's words decide the mode here, not its index.
    const std::string item = mode->GetLBText(sel);
    if (item == kModeItems[0]) {
        m_values.mode = '0';
        EnableBounds(true, true);
    } else if (item == kModeItems[1]) {
        m_values.mode = '1';
        EnableBounds(true, false);
    } else if (item == kModeItems[2]) {
        m_values.mode = '2';
        EnableBounds(false, true);
    }
}

void CAlertFilterDlg::Flip(int id, int& value) {
    // Any nonzero value counts as set and becomes 0. The box is then drawn from the value, so the
    // two agree.
    value = value ? 0 : 1;
    CheckDlgButton(id, static_cast<pf::UINT>(value));
}

void CAlertFilterDlg::ReadBound(int id, std::string& text, double& value) {
    text = GetDlgItemText(id).substr(0, AlertFilterValues::kBoundChars);
    value = AlertBoundValue(text);
}

void CAlertFilterDlg::OnOK() {
    // Only BETWEEN compares the bounds: first 10 and second 20 is refused, while 20 and 20 passes.
    if (m_values.mode == '0' && m_firstValue < m_secondValue) {
        pf::AfxMessageBox(IDS_ALERT_HIGH_BELOW_LOW, pf::MB_OK | pf::MB_ICONSTOP);
        return;
    }
    // The bounds go into the request as typed: nothing there may split its fields.
    for (const auto& [id, text] : {std::pair<int, const std::string*>{IDC_AF_FIRST, &m_values.firstBound},
                                   std::pair<int, const std::string*>{IDC_AF_SECOND, &m_values.secondBound}}) {
        // The converted text is not used, only whether conversion succeeds. Both bounds are tested
        // in every mode, including one whose edit is disabled.
        if (UserTextToWire(*text)) continue;
        pf::AfxMessageBox(IDS_ALERT_BOUND_CHARACTER, pf::MB_OK | pf::MB_ICONSTOP);
        GotoDlgCtrl(GetDlgItem(static_cast<pf::UINT>(id)));
        return;
    }
    pf::Dialog::OnOK();
}
