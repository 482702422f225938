/*
 * Collects a limit order split into a displayed and a reserve quantity, and closes with OK only
 * when its checks pass. OnInitDialog fills the lists from the account type, route and market
 * letter and brings the fields into line with what they show. From then on the change handlers
 * copy each selection into its field, so OnOK reads fields, not lists; the two quantities and the
 * price arrive through UpdateData.
 */
#include "ordertools/ReserveOrderDlg.h"

#include "ordertools/StopOrderDlg.h"
#include "platform/ui/controls/ComboBox.h"

namespace {

// Gives null when the control is absent or not a combo box. The helpers below accept that, so a
// missing list is skipped. The dialog keeps ownership.
pf::ComboBox* Combo(pf::Wnd* dlg, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(dlg->GetDlgItem(id)); }

std::string SelectedText(pf::Wnd* dlg, pf::UINT id) {
    pf::ComboBox* combo = Combo(dlg, id);
    const int sel = combo != nullptr ? combo->GetCurSel() : -1;
    // An empty result means no selection, which the change handlers take as a reason to keep the
    // old value.
    return sel >= 0 ? combo->GetLBText(sel) : std::string();
}

void Fill(pf::ComboBox* combo, std::initializer_list<const char*> items) {
    if (combo == nullptr) return;
    combo->ResetContent();
    for (const char* item : items) combo->AddString(item);
}

// Selects the entry equal to `value`; without one, the first entry, which becomes `value`.
void SelectOrFirst(pf::ComboBox* combo, std::string& value) {
    if (combo == nullptr) return;
    const int at = combo->FindStringExact(-1, value);
    if (at >= 0) {
        combo->SetCurSel(at);
    } else if (combo->GetCount() > 0) {
        combo->SetCurSel(0);
        value = combo->GetLBText(0);
    }
}

char TifLetter(const std::string& tif, char current) {
    if (tif == "DAY") return 'D';
    if (tif == "GTC") return 'G';
    if (tif == "IOC") return 'I';
    // Other texts keep the letter already held.
    return current;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CReserveOrderDlg, pf::Dialog)
    ON_CBN_SELCHANGE(IDC_RO_SIDE, OnSideChange)
    ON_CBN_SELCHANGE(IDC_RO_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_RO_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_RO_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_RO_QUALIFIER, OnQualifierChange)
PF_END_MESSAGE_MAP()

CReserveOrderDlg::CReserveOrderDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CReserveOrderDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_RO_DISPLAY_QTY, m_displayQuantity);
    pf::DDX_Text(pDX, IDC_RO_RESERVE_QTY, m_reserveQuantity);
    pf::DDX_Text(pDX, IDC_RO_PRICE, m_price);
}

bool CReserveOrderDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();

    pf::ComboBox* sides = Combo(this, IDC_RO_SIDE);
    // Account types outside these two groups get an empty list, so no side can be chosen and OnOK
    // keeps refusing.
    if (m_accountType == 'C' || m_accountType == 'M') Fill(sides, {"BUY", "SELL"});
    else if (m_accountType == 'D' || m_accountType == 'P' || m_accountType == 'S') Fill(sides, {"BUY", "SELL", "SHORT"});
    else Fill(sides, {});
    // Drops any side the caller set, so that the user has to choose one; OnOK takes the blank as
    // "not chosen".
    m_side = ' ';

    SetDlgItemText(IDC_RO_SYMBOL, FormatSymbolForDisplay(m_symbol));

    pf::ComboBox* routes = Combo(this, IDC_RO_ROUTE);
    pf::ComboBox* tifs = Combo(this, IDC_RO_TIF);
    // These two routes are fixed: the list holds just the one and is disabled, and the
    // time-in-force choices are set to suit it.
    if (m_route == "ENXT" || m_route == "XTRA") {
        Fill(routes, {m_route.c_str()});
        if (routes != nullptr) {
            routes->SetCurSel(0);
            routes->EnableWindow(false);
        }
        if (m_route == "ENXT") Fill(tifs, {"DAY"});
        else Fill(tifs, {"DAY", "IOC"});
    } else {
        if (routes != nullptr) {
            routes->EnableWindow(true);
            FillMarketRouteList(*routes, m_marketLetter, m_route);
        }
        Fill(tifs, {"DAY", "IOC"});
    }

    // The type handed back is the one the list shows.
    pf::ComboBox* types = Combo(this, IDC_RO_TYPE);
    // With a single entry, any other type handed in becomes "LMT", which is why OnOK can demand a
    // price without looking at the type.
    Fill(types, {"LMT"});
    SelectOrFirst(types, m_typeText);

    SelectOrFirst(tifs, m_tifText);
    // Derived after the text is settled, so the two agree: "GTC" is not offered, becomes "DAY",
    // and the letter becomes 'D'.
    m_tifLetter = TifLetter(m_tifText, m_tifLetter);

    pf::ComboBox* qualifiers = Combo(this, IDC_RO_QUALIFIER);
    Fill(qualifiers, {"ANY", "AON"});
    SelectOrFirst(qualifiers, m_qualifier);

    SetDlgItemText(IDC_RO_RESERVE_QTY, std::to_string(m_reserveQuantity));
    return focus;
}

void CReserveOrderDlg::OnSideChange() {
    const std::string text = SelectedText(this, IDC_RO_SIDE);
    if (text == "BUY") m_side = 'B';
    else if (text == "SELL") m_side = 'S';
    else if (text == "SHORT") m_side = 'T';
}

void CReserveOrderDlg::OnRouteChange() {
    if (std::string text = SelectedText(this, IDC_RO_ROUTE); !text.empty()) m_route = text;
}

void CReserveOrderDlg::OnTypeChange() {
    if (std::string text = SelectedText(this, IDC_RO_TYPE); !text.empty()) m_typeText = text;
}

void CReserveOrderDlg::OnTifChange() {
    if (std::string text = SelectedText(this, IDC_RO_TIF); !text.empty()) {
        // Text and letter change together, as the caller may read either.
        m_tifText = text;
        m_tifLetter = TifLetter(m_tifText, m_tifLetter);
    }
}

void CReserveOrderDlg::OnQualifierChange() {
    if (std::string text = SelectedText(this, IDC_RO_QUALIFIER); !text.empty()) m_qualifier = text;
}

void CReserveOrderDlg::Refuse(pf::UINT stringId, pf::UINT focusId) {
    ShowOrderDialogRefusal(stringId);
    // Focus moves after the message has been shown, to the field that needs correcting.
    if (pf::Wnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void CReserveOrderDlg::OnOK() {
    // The side is not part of the exchange, so it can be checked before the edits are read.
    if (m_side == ' ') return ShowOrderDialogRefusal(IDS_CHOOSE_ORDER_SIDE);
    if (!UpdateData(true)) return;
    // Without an admitted route there is nowhere to send the order.
    if (m_route.empty()) return Refuse(IDS_ROUTE_UNAVAILABLE, IDC_RO_ROUTE);
    if (m_displayQuantity <= 0) return Refuse(IDS_ENTER_DISPLAY_QTY, IDC_RO_DISPLAY_QTY);
    if (m_reserveQuantity <= 0) return Refuse(IDS_ENTER_RESERVE_QTY, IDC_RO_RESERVE_QTY);
    // Both quantities are above 0 by now. Displaying 500 with a reserve of 300 is refused, while
    // 500 with 500 passes.
    if (m_reserveQuantity < m_displayQuantity) return Refuse(IDS_RESERVE_BELOW_DISPLAY, IDC_RO_RESERVE_QTY);
    if (m_price <= 0.0) return Refuse(IDS_ENTER_PRICE, IDC_RO_PRICE);
    // Writes the accepted values back to the edits before the dialog closes.
    UpdateData(false);
    EndDialog(pf::IDOK);
}
