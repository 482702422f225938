/*
 * Runs the form for stop and trailing stock orders and holds route, symbol and number-text helpers
 * that other order dialogs can call. OnInitDialog fills the controls from the members; the
 * selected route then decides the type list, and the selected type decides which price edits are
 * enabled, so OnRouteChange ends in OnTypeChange. OnOK pulls the edits into the members through
 * DoDataExchange, checks the prices that the type code needs and closes the dialog once nothing is
 * refused. A refusal shows a box, moves the focus and leaves the dialog open.
 */
#include "ordertools/StopOrderDlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "net/FieldHelpers.h"
#include "platform/ui/dlg/MessageBox.h"
#include "trading/DecimalText.h"

// ---- shared by the order dialogs --------------------------------------------------------------

namespace {

bool IsIn(std::string_view route, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), route) != list.end();
}

// Fixed at four decimals, so 12.5 is shown as "12.5000".
std::string FormatPrice(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

// Market 'U' is decided first and admits one route only. Every other letter loses the futures,
// foreign and European routes, then the routes its own case excludes. "AMEX", for example, passes
// for 'A' but not for 'N' or 'Q'.
bool IsRouteAdmittedForMarket(char marketLetter, std::string_view route) {
    if (marketLetter == 'U') return route == "HRZG";
    // Futures, foreign and European routes never take a US stock.
    if (IsIn(route, {"LIFF", "CME", "SIS", "SGRD", "TSX", "CBOT", "ENXT", "XTRA"})) return false;
    switch (marketLetter) {
        case 'A': return !IsIn(route, {"SNET", "SMON", "NYSE", "NYS+", "HELN", "HEL+"});
        case 'N': return !IsIn(route, {"SNET", "SMON", "AMEX", "HELA"});
        case 'Q': return !IsIn(route, {"AMEX", "NYSE", "TRIM", "NYS+", "HELN", "HELA", "HEL+"});
        // An unknown market letter, the blank default included, keeps every route that passed the
        // common list above.
        default: return true;
    }
}

std::vector<std::string> MarketRouteList(char marketLetter, const std::vector<std::string>& available) {
    std::vector<std::string> out;
    for (const std::string& route : available)
        if (IsRouteAdmittedForMarket(marketLetter, route)) out.push_back(route);
    return out;
}

// The route argument is both input and output: the caller's choice survives only if the market
// admits it. With market 'N' and route "AMEX", the name is not in the list, so the first entry is
// selected and written back to route.
void FillMarketRouteList(pf::ComboBox& combo, char marketLetter, std::string& route) {
    combo.ResetContent();
    for (const std::string& r : MarketRouteList(marketLetter, AvailableRoutes())) combo.AddString(r);
    const int at = combo.FindStringExact(-1, route);
    if (at >= 0) {
        combo.SetCurSel(at);
    } else if (combo.GetCount() > 0) {
        combo.SetCurSel(0);
        route = combo.GetLBText(0);
    } else {
        // OnOK relies on this empty text to refuse an order that has no route.
        route.clear();
    }
}

std::string FormatSymbolForDisplay(std::string_view key) {
    // A bare two-character key has nothing after its prefix, so it is returned whole; "US" stays
    // "US" instead of becoming empty.
    if (key.size() <= 2) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

void ShowOrderDialogRefusal(pf::UINT stringId) { pf::AfxMessageBox(stringId, pf::MB_OK | pf::MB_ICONERROR); }

void ShowOrderDialogRefusal(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

bool HasFrameSeparator(std::string_view text) {
    // The cast to unsigned matters where char is signed: a byte such as 0x83 would otherwise be
    // negative and count as a control character.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Trims blanks and tabs, limits the characters, then lets strtod decide whether the rest is one
// number. " 1.5 " passes. "1-2" has only permitted characters but strtod stops at the '-', and "."
// converts nothing, so both are refused.
bool IsDecimalNumberText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const size_t last = text.find_last_not_of(" \t");
    const std::string body(text.substr(first, last - first + 1));
    // Only the characters of a plain decimal: no hex, exponent, "inf" or "nan".
    if (body.find_first_not_of("0123456789.+-") != std::string::npos) return false;
    char* end = nullptr;
    std::strtod(body.c_str(), &end);
    return end != body.c_str() && *end == '\0';
}

// ---- CStopOrderDlg ------------------------------------------------------------------------------

namespace {

// Disabled on each type change, whatever the type.
constexpr std::array<pf::UINT, 7> kTargetControls = {IDC_SO_TARGET_GROUP,       IDC_SO_TARGET_PRICE_LABEL,
                                                     IDC_SO_TARGET_TYPE_LABEL,  IDC_SO_TARGET_LIMIT_LABEL,
                                                     IDC_SO_TARGET_TYPE,        IDC_SO_TARGET_PRICE,
                                                     IDC_SO_TARGET_LIMIT};
// Enabled together for "TRL" and disabled together for the other types.
constexpr std::array<pf::UINT, 7> kTrailControls = {IDC_SO_DOLLAR,    IDC_SO_PERCENT,      IDC_SO_START_BID,
                                                    IDC_SO_START_ASK, IDC_SO_START_CUSTOM, IDC_SO_CUSTOM_PRICE,
                                                    IDC_SO_START_LABEL};

// These two routes bypass the market list, since IsRouteAdmittedForMarket rejects both of them.
bool IsEuropeanRoute(const std::string& route) { return route == "ENXT" || route == "XTRA"; }

}  // namespace

// Only the custom start button has a click handler; the other radio buttons are read by OnOK when
// the dialog closes.
PF_BEGIN_MESSAGE_MAP(CStopOrderDlg, pf::Dialog)
    ON_CBN_SELCHANGE(IDC_SO_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_SO_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_SO_SIDE, OnSideChange)
    ON_BN_CLICKED(IDC_SO_START_CUSTOM, OnCustomStart)
PF_END_MESSAGE_MAP()

CStopOrderDlg::CStopOrderDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

// One list serves both directions: UpdateData(true) moves the controls into the members,
// UpdateData(false) moves the members into the controls. A member that code has changed must be in
// step before either call, or one side overwrites the other.
void CStopOrderDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_SO_QUANTITY, m_quantity);
    pf::DDX_Text(pDX, IDC_SO_STOP, m_stopPrice);
    pf::DDX_Text(pDX, IDC_SO_LIMIT, m_limitPrice);
    pf::DDX_Text(pDX, IDC_SO_TRAIL, m_trailAmount);
    pf::DDX_CBString(pDX, IDC_SO_ROUTE, m_route);
    // The length check belongs directly after the exchange of the route it validates.
    pf::DDV_MaxChars(pDX, m_route, 10);
    pf::DDX_Text(pDX, IDC_SO_CUSTOM_PRICE, m_customStartText);
    pf::DDX_CBString(pDX, IDC_SO_TARGET_TYPE, m_targetType);
    pf::DDX_Text(pDX, IDC_SO_TARGET_PRICE, m_targetPrice);
    pf::DDX_Text(pDX, IDC_SO_TARGET_LIMIT, m_targetLimitPrice);
}

void CStopOrderDlg::Enable(pf::UINT id, bool on) {
    // A control missing from the dialog template is skipped.
    if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

bool CStopOrderDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();

    const std::string shown = FormatSymbolForDisplay(m_symbol);
    // Only a non-US key is rewritten in the member. A US key keeps its "US" prefix there although
    // the dialog shows it without.
    if (m_symbol.size() > 2 && m_symbol.compare(0, 2, "US") != 0) m_symbol = shown;
    SetDlgItemText(IDC_SO_SYMBOL, shown);
    SetDlgItemText(IDC_SO_STOP, FormatPrice(m_stopPrice));
    SetDlgItemText(IDC_SO_QUANTITY, std::to_string(m_quantity));

    if (auto* sides = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_SIDE))) {
        sides->ResetContent();
        for (const char* s : {"BUY", "SELL", "SHORT"}) sides->AddString(s);
        sides->SetCurSel(0);
    }
    // Matches the "BUY" entry selected above, so the side is right even if the user never touches
    // the list and OnSideChange never runs.
    m_side = 'B';
    CheckRadioButton(IDC_SO_DOLLAR, IDC_SO_PERCENT, IDC_SO_DOLLAR);
    m_dollarFlag = 1;
    m_percentFlag = 0;
    CheckDlgButton(IDC_SO_START_BID, pf::BST_CHECKED);
    CheckDlgButton(IDC_SO_START_ASK, pf::BST_UNCHECKED);
    CheckDlgButton(IDC_SO_START_CUSTOM, pf::BST_UNCHECKED);

    if (auto* targetTypes = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_TARGET_TYPE))) {
        targetTypes->ResetContent();
        targetTypes->AddString("LMT");
        targetTypes->AddString("MKT");
        // A target type that is neither "LMT" nor "MKT" is not found, which leaves the list
        // without a selection.
        targetTypes->SetCurSel(targetTypes->FindStringExact(-1, m_targetType));
    }

    if (auto* routes = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_ROUTE))) {
        // A European route is fixed by the caller: it becomes the only entry and the list is
        // locked. Filling from the market list would drop it and select some other route.
        if (IsEuropeanRoute(m_route)) {
            routes->ResetContent();
            routes->AddString(m_route);
            routes->SetCurSel(0);
            routes->EnableWindow(false);
        } else {
            routes->EnableWindow(true);
            FillMarketRouteList(*routes, m_marketLetter, m_route);
        }
    }

    OnRouteChange();
    // Needed besides the call inside OnRouteChange, which returns early when no route is selected;
    // the target controls are still disabled then.
    OnTypeChange();

    m_customStartText = "0.0";
    SetDlgItemText(IDC_SO_CUSTOM_PRICE, m_customStartText);
    return focus;
}

// Takes over the selected route and rebuilds the type list for it. A European route skips the
// reading, as its list holds nothing else.
void CStopOrderDlg::OnRouteChange() {
    auto* routes = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_ROUTE));
    if (!IsEuropeanRoute(m_route)) {
        const int sel = routes != nullptr ? routes->GetCurSel() : -1;
        if (sel < 0) {
            ShowOrderDialogRefusal(IDS_ROUTE_UNAVAILABLE);
            return;
        }
        m_route = routes->GetLBText(sel);
    }
    auto* types = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_TYPE));
    if (types == nullptr) return;
    types->ResetContent();
    // These two routes get no plain "STOP" entry, so their first entry, and with it the default
    // type code, is the stop-limit.
    if (m_route == "INET" || m_route == "SNET") {
        types->AddString("STOP LIMIT");
        types->AddString("TRAIL");
        m_typeCode = "STL";
    } else {
        types->AddString("STOP");
        types->AddString("TRAIL");
        types->AddString("STOP LIMIT");
        m_typeCode = "STP";
    }
    if (m_route == "ARCA" || m_route == "BRUT" || m_route == "INCA") types->AddString("STOP PNP");
    // Rebuilding the list returns to its first entry, so a type picked before a route change is
    // not kept.
    types->SetCurSel(0);
    // The edits always match the type now selected, after a route change as at opening.
    OnTypeChange();
}

// Translates the selected entry into the type code that OnOK tests, then enables the edits this
// type uses. Stop-limit and stop-PNP need both stop and limit, "STOP" only the stop, and "TRAIL"
// the trail amount with its start settings.
void CStopOrderDlg::OnTypeChange() {
    if (auto* types = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_TYPE))) {
        const int sel = types->GetCurSel();
        const std::string entry = sel >= 0 ? types->GetLBText(sel) : std::string();
        if (entry == "STOP") m_typeCode = "STP";
        else if (entry == "STOP LIMIT") m_typeCode = "STL";
        else if (entry == "STOP PNP") m_typeCode = "PNP";
        else if (entry == "TRAIL") m_typeCode = "TRL";
        // With nothing selected the type code and the price edits stay as they were.
        if (!entry.empty()) {
            const bool trail = m_typeCode == "TRL";
            const bool limit = m_typeCode == "STL" || m_typeCode == "PNP";
            Enable(IDC_SO_STOP, !trail);
            Enable(IDC_SO_LIMIT, limit);
            Enable(IDC_SO_TRAIL, trail);
            for (pf::UINT id : kTrailControls) Enable(id, trail);
        }
    }
    for (pf::UINT id : kTargetControls) Enable(id, false);
    if (auto* sides = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_SIDE)))
        if (sides->GetCount() == 2) sides->AddString("SHORT");
}

void CStopOrderDlg::OnSideChange() {
    auto* sides = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_SO_SIDE));
    const int sel = sides != nullptr ? sides->GetCurSel() : -1;
    // Without a selection the previous side letter stays in force.
    if (sel < 0) return;
    const std::string text = sides->GetLBText(sel);
    if (text == "BUY") m_side = 'B';
    else if (text == "SELL") m_side = 'S';
    else if (text == "SHORT") m_side = 'T';
}

void CStopOrderDlg::OnCustomStart() {
    Enable(IDC_SO_CUSTOM_PRICE, IsDlgButtonChecked(IDC_SO_START_CUSTOM) == pf::BST_CHECKED);
}

// Writing the members back makes the edits show the values that were just checked, not the raw
// typing. Callers return straight after it, so EndDialog is not reached.
void CStopOrderDlg::Refuse(pf::UINT stringId, pf::UINT focusId) {
    ShowOrderDialogRefusal(stringId);
    UpdateData(false);
    if (pf::Wnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void CStopOrderDlg::OnOK() {
    // When the exchange fails, the members are not fit to check and the dialog stays open.
    if (!UpdateData(true)) return;
    // Without an admitted route there is nowhere to send the order.
    if (m_route.empty()) return Refuse(IDS_ROUTE_UNAVAILABLE, IDC_SO_ROUTE);
    if (m_quantity <= 0) return Refuse(IDS_ENTER_SHARES, IDC_SO_QUANTITY);

    if (m_typeCode == "STP") {
        if (m_stopPrice <= 0.0) return Refuse(IDS_ENTER_STOP_PRICE, IDC_SO_STOP);
    } else if (m_typeCode == "TRL") {
        if (m_trailAmount <= 0.0) return Refuse(IDS_ENTER_TRAIL_PRICE, IDC_SO_TRAIL);
        // Start kinds are tested in the order bid, ask, custom, and the first one checked wins.
        if (IsDlgButtonChecked(IDC_SO_START_BID) == pf::BST_CHECKED) m_startPriceKind = 1;
        else if (IsDlgButtonChecked(IDC_SO_START_ASK) == pf::BST_CHECKED) m_startPriceKind = 2;
        else if (IsDlgButtonChecked(IDC_SO_START_CUSTOM) == pf::BST_CHECKED) m_startPriceKind = 3;
        // A trail that starts from a price of its own needs a real one.
        if (m_startPriceKind == 3 &&
            (!IsDecimalNumberText(m_customStartText) || ParseDecimalText(m_customStartText) <= 0.0))
            return Refuse(IDS_ENTER_PRICE, IDC_SO_CUSTOM_PRICE);
    } else if (m_typeCode == "STL" || m_typeCode == "PNP") {
        if (m_stopPrice <= 0.0 || m_limitPrice <= 0.0) return Refuse(IDS_ENTER_STOP_AND_LIMIT, IDC_SO_STOP);
        // The comparison is strict. A buy with stop 10.00 needs a limit above it: 10.05 passes,
        // 10.00 is refused. A sell or short is the mirror case, where 9.95 passes.
        if (m_side == 'B' && !(m_stopPrice < m_limitPrice)) return Refuse(IDS_BUY_STOP_LIMIT_ORDER, IDC_SO_STOP);
        if ((m_side == 'S' || m_side == 'T') && !(m_stopPrice > m_limitPrice))
            return Refuse(IDS_SELL_STOP_LIMIT_ORDER, IDC_SO_STOP);
    }

    // Read only after the checks, so a refused attempt leaves both flags unchanged.
    m_dollarFlag = IsDlgButtonChecked(IDC_SO_DOLLAR) == pf::BST_CHECKED ? 1 : 0;
    m_percentFlag = IsDlgButtonChecked(IDC_SO_PERCENT) == pf::BST_CHECKED ? 1 : 0;
    m_customStartPrice = ParseDecimalText(m_customStartText);

    UpdateData(false);
    EndDialog(pf::IDOK);
}
