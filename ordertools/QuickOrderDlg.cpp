/*
 * Shows a prepared order in lists and edits, keeps them consistent while the user changes it, and
 * writes the result back to the public fields on OK. OnCreate records the window size, then
 * OnInitDialog places the window and fills the lists; the route is settled first because it
 * decides the types, times in force and qualifiers on offer. Side, route, time in force and typed
 * price reach their fields as they change, while OnOK reads the lists once more and takes the
 * edits through UpdateData before its checks.
 */
#include "ordertools/QuickOrderDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/ReferenceData.h"
#include "trading/OrderMessages.h"

namespace {

std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// An unknown text gives a zero character, which OnOK tests for so that the earlier letter stays.
char TifLetterOf(std::string_view text) {
    if (text == "DAY") return 'D';
    if (text == "MIN") return 'M';
    if (text == "GTC") return 'G';
    if (text == "IOC") return 'I';
    if (text == "SEC") return 'S';
    return '\0';
}

std::string_view TifTextOf(char letter) {
    switch (letter) {
        case 'D': return "DAY";
        case 'G': return "GTC";
        case 'I': return "IOC";
        case 'M': return "MIN";
        case 'S': return "SEC";
        default: return "";
    }
}

void Fill(pf::ComboBox& list, const std::vector<std::string_view>& items) {
    list.ResetContent();
    for (std::string_view item : items) list.AddString(item);
}

// The price and quantity steps of the edits' arrow keys: {price, price in mode 2, quantity}.
struct Step {
    pf::UINT message;
    double price;
    double futuresPrice;
    int quantity;
};
// A quantity of 0 means the key combination steps prices only. The second price differs for plain
// arrows alone: the up key adds 0.05 as a rule and 0.25 in price mode 2.
constexpr Step kSteps[] = {
    {WM_EDIT_KEY_UP, 0.05, 0.25, 500},      {WM_EDIT_KEY_DOWN, -0.05, -0.25, -500},
    {WM_EDIT_KEY_RIGHT, 0.01, 0.5, 100},    {WM_EDIT_KEY_LEFT, -0.01, -0.5, -100},
    {WM_EDIT_CTRL_UP, 0.15, 0.15, 1000},    {WM_EDIT_CTRL_DOWN, -0.15, -0.15, -1000},
    {WM_EDIT_CTRL_RIGHT, 0.1, 0.1, 0},      {WM_EDIT_CTRL_LEFT, -0.1, -0.1, 0},
    {WM_EDIT_SHIFT_UP, 0.005, 0.005, 0},    {WM_EDIT_SHIFT_DOWN, -0.005, -0.005, 0},
    {WM_EDIT_SHIFT_RIGHT, 0.001, 0.001, 0}, {WM_EDIT_SHIFT_LEFT, -0.001, -0.001, 0},
};

}  // namespace

// The twelve step messages share one handler, which tells them apart by message number. The
// qualifier and display lists have no entry because OnOK reads them.
PF_BEGIN_MESSAGE_MAP(CQuickOrderDlg, pf::Dialog)
    ON_WM_CREATE()
    ON_CBN_SELCHANGE(IDC_QO_SIDE, OnSideChange)
    ON_CBN_SELCHANGE(IDC_QO_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_QO_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_QO_TIF, OnTifChange)
    ON_EN_CHANGE(IDC_QO_PRICE, OnPriceChange)
    ON_MESSAGE(WM_EDIT_KEY_UP, OnEditStep)
    ON_MESSAGE(WM_EDIT_KEY_DOWN, OnEditStep)
    ON_MESSAGE(WM_EDIT_KEY_RIGHT, OnEditStep)
    ON_MESSAGE(WM_EDIT_KEY_LEFT, OnEditStep)
    ON_MESSAGE(WM_EDIT_CTRL_UP, OnEditStep)
    ON_MESSAGE(WM_EDIT_CTRL_DOWN, OnEditStep)
    ON_MESSAGE(WM_EDIT_CTRL_RIGHT, OnEditStep)
    ON_MESSAGE(WM_EDIT_CTRL_LEFT, OnEditStep)
    ON_MESSAGE(WM_EDIT_SHIFT_UP, OnEditStep)
    ON_MESSAGE(WM_EDIT_SHIFT_DOWN, OnEditStep)
    ON_MESSAGE(WM_EDIT_SHIFT_RIGHT, OnEditStep)
    ON_MESSAGE(WM_EDIT_SHIFT_LEFT, OnEditStep)
PF_END_MESSAGE_MAP()

CQuickOrderDlg::CQuickOrderDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CQuickOrderDlg::IsMarketType(std::string_view type) {
    return type == "MKT" || type == "MOC" || type == "MOO";
}

std::string CQuickOrderDlg::SymbolDisplayText(std::string_view key) {
    if (key.starts_with("US")) return std::string(key.substr(2));
    // Without this guard substr(2) would throw on a key shorter than two characters. "FRABC"
    // becomes "FR:ABC".
    if (key.size() < 2) return std::string(key);
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

// The order inside each list matters, since SelectOrFirst falls back to the first entry: an "LOO"
// order moved from NYSE to ARCA becomes "MKT". The views point at string literals and so outlive
// the call; text built at run time would dangle here.
CQuickOrderDlg::RouteLists CQuickOrderDlg::StockListsForRoute(std::string_view r) {
    using V = std::vector<std::string_view>;
    const V dayMinIoc = {"DAY", "MIN", "IOC"};
    const V anyAon = {"ANY", "AON"};
    if (r == "ARCA" || r == "INCA") return {{"MKT", "LMT", "PNP"}, dayMinIoc, {"ANY"}};
    if (r == "BRUT") return {{"MKT", "LMT", "PNP"}, dayMinIoc, anyAon};
    if (r == "INET") return {{"LMT"}, {"DAY", "SEC", "IOC"}, {"ANY"}};
    if (r == "SNET") return {{"LMT"}, dayMinIoc, {"AON"}};
    if (r == "REDI" || r == "GNET") return {{"MKT", "LMT"}, dayMinIoc, {"ANY"}};
    if (r == "SMON") return {{"MKT", "LMT"}, {"DAY", "IOC"}, anyAon};
    if (r == "BAMM") return {{"MKT", "LMT", "MOO", "MOC"}, dayMinIoc, anyAon};
    if (r == "NITE" || r == "AMEX" || r == "HELA") return {{"MKT", "LMT", "MOC", "MOO"}, dayMinIoc, anyAon};
    if (r == "MLNJ") return {{"MKT", "LMT", "MOC"}, dayMinIoc, anyAon};
    if (r == "NYSE") return {{"MKT", "LMT", "MOC", "MOO", "LOO"}, dayMinIoc, anyAon};
    if (r == "HELN") return {{"MKT", "LMT", "MOC", "MOO", "LOO", "LOC"}, dayMinIoc, anyAon};
    if (r == "ENXT") return {{"MKT", "LMT"}, {"DAY"}, anyAon};
    if (r == "XTRA") return {{"MKT", "LMT", "MOC"}, {"DAY", "IOC"}, anyAon};
    return {{"MKT", "LMT"}, dayMinIoc, anyAon};
}

int CQuickOrderDlg::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::Dialog::OnCreate(cs) == -1) return -1;
    // The size must be stored now, as PlaceBelowOwner uses it when the dialog initializes.
    m_dlgLeft = cs->x;
    m_dlgTop = cs->y;
    m_dlgWidth = cs->cx;
    m_dlgHeight = cs->cy;
    return 0;
}

const char* CQuickOrderDlg::PriceFormat() const {
    // OK reads the price back from the edit's text, so digits beyond the format are lost:
    // 1.2345678 survives seven decimals but becomes 1.2346 with four.
    return (m_priceMode == 2 || IsFutures()) ? "%.7f" : "%.4f";
}

void CQuickOrderDlg::ShowPrice(const char* format) { m_priceEdit.SetWindowText(Format(format, m_price)); }

void CQuickOrderDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_QO_SIDE, m_sideList);
    pf::DDX_Control(pDX, IDC_QO_ROUTE, m_routeList);
    pf::DDX_Control(pDX, IDC_QO_TYPE, m_typeList);
    pf::DDX_Control(pDX, IDC_QO_TIF, m_tifList);
    pf::DDX_Control(pDX, IDC_QO_QUALIFIER, m_qualifierList);
    pf::DDX_Control(pDX, IDC_QO_DISPLAY, m_displayList);
    pf::DDX_Control(pDX, IDC_QO_PRICE, m_priceEdit);
    pf::DDX_Control(pDX, IDC_QO_QUANTITY, m_sharesEdit);
    pf::DDX_Text(pDX, IDC_QO_MMID, m_mmid);
    pf::DDV_MaxChars(pDX, m_mmid, kMaxMmidChars);
    pf::DDX_Text(pDX, IDC_QO_MINUTES, m_minutes);
    pf::DDV_MinMaxInt(pDX, m_minutes, 0, kMaxMinutes);
    // Only reading uses the plain exchange; writing goes through ShowPrice to control the
    // decimals. That needs m_priceEdit bound, which the control exchange above has done.
    if (pDX->m_bSaveAndValidate) {
        pf::DDX_Text(pDX, IDC_QO_PRICE, m_price);
    } else {
        pDX->PrepareEditCtrl(IDC_QO_PRICE);
        ShowPrice(PriceFormat());
    }
    pf::DDV_MinMaxDouble(pDX, m_price, 0.0, kMaxPrice);
    pf::DDX_Text(pDX, IDC_QO_QUANTITY, m_quantity);
    pf::DDV_MinMaxInt(pDX, m_quantity, 0, kMaxQuantity);
}

bool CQuickOrderDlg::OnInitDialog() {
    // The base call runs the exchange that binds the list members to their controls, so it has to
    // come before any list is filled.
    pf::Dialog::OnInitDialog();
    PlaceBelowOwner();
    SetDlgItemText(IDC_QO_SYMBOL, SymbolDisplayText(m_symbol));
    // Taken before FillRouteList, because BuildListsForRoute puts this price back when the
    // selected type is a market type.
    m_priceAtOpen = m_price;

    m_sideList.ResetContent();
    m_sideList.AddString("BUY");
    m_sideList.AddString("SELL");
    if (!IsFutures()) m_sideList.AddString("SHORT");
    // Positions must agree with the "BST" lookups in OnSideChange and OnOK: 0 buy, 1 sell, 2
    // short.
    const int side = m_side == 'B' ? 0 : m_side == 'S' ? 1 : (m_side == 'T' && !IsFutures()) ? 2 : -1;
    m_sideList.SetCurSel(side);

    // The letter decides and any text from the caller is replaced. This comes before
    // FillRouteList, which looks the text up in the new list.
    m_tifText = std::string(TifTextOf(m_tifLetter));
    FillRouteList();

    // Repeated here for the minutes because BuildListsForRoute, which also disables them, is not
    // reached when no route is admitted.
    if (IsFutures()) {
        for (uint32_t id : {IDC_QO_MMID, IDC_QO_QUALIFIER, IDC_QO_MINUTES, IDC_QO_ROUTE})
            GetDlgItem(id)->EnableWindow(false);
    }

    Fill(m_displayList, {"Normal", "Do Not Display", "Subscriber Only"});
    m_displayList.SetCurSel(m_displayFlag == 'D' ? 1 : m_displayFlag == 'S' ? 2 : 0);
    return true;
}

void CQuickOrderDlg::PlaceBelowOwner() {
    pf::WINDOWPLACEMENT frame;
    if (m_pOwnerFrame == nullptr || !m_pOwnerFrame->GetSafeHwnd() || !m_pOwnerFrame->GetWindowPlacement(&frame))
        return;
    // Leaves at least 100 units of the work area below the dialog's top edge. With a work area
    // ending at 1040 the limit is 940: a frame bottom of 1000 gives a top of 940, one of 700 stays
    // 700.
    const int screenLimit = pf::GetScreenWorkArea().bottom - 100;
    const int frameBottom = frame.rcNormalPosition.bottom;
    pf::WINDOWPLACEMENT self;
    // Reading the current placement first keeps its other settings; only the rectangle is changed.
    if (!GetWindowPlacement(&self)) return;
    self.rcNormalPosition.left = frame.rcNormalPosition.left;
    self.rcNormalPosition.top = frameBottom > screenLimit ? screenLimit : frameBottom;
    self.rcNormalPosition.right = self.rcNormalPosition.left + m_dlgWidth;
    // Kept at the dialog's own height when it is lifted back onto the screen.
    self.rcNormalPosition.bottom = self.rcNormalPosition.top + m_dlgHeight;
    SetWindowPlacement(&self);
}

void CQuickOrderDlg::SelectOrFirst(pf::ComboBox& list, std::string& value) {
    int index = list.FindStringExact(-1, value);
    if (index < 0 && list.GetCount() > 0) index = 0;
    // With an empty list the index is -1, which clears the selection and leaves the value
    // untouched.
    list.SetCurSel(index);
    if (index >= 0) value = list.GetLBText(index);
}

void CQuickOrderDlg::FillRouteList() {
    m_routeList.ResetContent();
    if (!m_symbol.starts_with("US")) {
        // Foreign listings trade on their own route only.
        if (!m_route.empty()) m_routeList.AddString(m_route);
        m_routeList.EnableWindow(false);
    } else {
        for (const std::string& route : AvailableRoutes()) {
            const bool admitted = IsFutures() ? (route == "CME" || route == "CBOT" || route == "LIFF")
                                              : IsRouteAllowedForListing(route, m_marketLetter) != 0;
            if (admitted) m_routeList.AddString(route);
        }
    }
    // With no admitted route there is nothing to derive the other lists from, so they are not
    // built and the empty route tells the caller.
    if (m_routeList.GetCount() == 0) {
        m_route.clear();
        return;
    }
    // May replace m_route with the first admitted route, so it has to run before the lists that
    // depend on it are built.
    SelectOrFirst(m_routeList, m_route);
    BuildListsForRoute();
}

void CQuickOrderDlg::BuildListsForRoute() {
    if (IsFutures()) {
        Fill(m_typeList, {"LMT", "MKT"});
        Fill(m_tifList, {"DAY"});
        m_qualifierList.ResetContent();
        m_qualifier.clear();
    } else {
        const RouteLists lists = StockListsForRoute(m_route);
        Fill(m_typeList, lists.types);
        Fill(m_tifList, lists.tifs);
        Fill(m_qualifierList, lists.qualifiers);
        SelectOrFirst(m_qualifierList, m_qualifier);
    }
    // Both values are settled before the enabling below, which tests them. A text the route does
    // not offer, such as "GTC", turns into the first entry, "DAY".
    SelectOrFirst(m_tifList, m_tifText);
    SelectOrFirst(m_typeList, m_type);

    if (IsFutures()) {
        GetDlgItem(IDC_QO_MINUTES)->EnableWindow(false);
        m_displayList.EnableWindow(false);
        m_priceEdit.EnableWindow(true);
        return;
    }
    GetDlgItem(IDC_QO_MMID)->EnableWindow(m_route == "SNET");
    GetDlgItem(IDC_QO_MINUTES)->EnableWindow(m_tifText == "MIN" || m_tifText == "SEC");
    // Goes back to the opening price: 25.10 stepped up to 25.25 shows 25.1000 again once a route
    // change lands on a market type.
    if (IsMarketType(m_type)) {
        m_priceEdit.EnableWindow(false);
        m_mmid.clear();
        // The edit is emptied along with the field, or the next UpdateData would read the old text
        // back in.
        SetDlgItemText(IDC_QO_MMID, "");
        m_price = m_priceAtOpen;
        ShowPrice("%.4f");
    } else {
        m_priceEdit.EnableWindow(true);
    }
    m_displayList.EnableWindow(m_route == "INET");
}

void CQuickOrderDlg::OnSideChange() {
    const int sel = m_sideList.GetCurSel();
    // The range test keeps "no selection" (-1) from indexing outside the three letters.
    if (sel >= 0 && sel <= 2) m_side = "BST"[sel];
}

void CQuickOrderDlg::OnRouteChange() {
    const int sel = m_routeList.GetCurSel();
    if (sel < 0) return;
    m_route = m_routeList.GetLBText(sel);
    // Futures have the same lists on each route, so nothing needs rebuilding.
    if (!IsFutures()) BuildListsForRoute();
}

void CQuickOrderDlg::OnTypeChange() {
    const int sel = m_typeList.GetCurSel();
    if (sel < 0) return;
    // Only the edit's state changes; the typed price stays and can be edited again after a return
    // to "LMT".
    m_priceEdit.EnableWindow(!IsMarketType(m_typeList.GetLBText(sel)));
}

void CQuickOrderDlg::OnTifChange() {
    const int sel = m_tifList.GetCurSel();
    if (sel < 0) return;
    // Stored at once so that a later route change can keep the choice. The letter follows in OnOK.
    m_tifText = m_tifList.GetLBText(sel);
    GetDlgItem(IDC_QO_MINUTES)->EnableWindow(m_tifText == "MIN" || m_tifText == "SEC");
}

// Keeps m_price in step with typing, so an arrow key starts from the number on screen. Text that
// does not begin with a number counts as 0.
void CQuickOrderDlg::OnPriceChange() { m_price = std::atof(m_priceEdit.GetWindowText().c_str()); }

void CQuickOrderDlg::StepPrice(double step, const char* format) {
    // A downward step must leave the price above 0: 0.06 less 0.05 goes through, 0.04 less 0.05 is
    // ignored.
    if (step < 0 && !(m_price + step > 0)) return;
    m_price += step;
    ShowPrice(format);
}

void CQuickOrderDlg::StepQuantity(int step) {
    // The quantity has no change handler, so the typed value is fetched here. This validates the
    // other fields too, and a refused one stops the step.
    if (!UpdateData(true)) return;
    // A step down must leave at least 1: with -500, a quantity of 600 becomes 100 and 500 stays as
    // it is.
    if (step < 0 && !(m_quantity > -step)) return;
    m_quantity += step;
    SetDlgItemText(IDC_QO_QUANTITY, std::to_string(m_quantity));
}

pf::LRESULT CQuickOrderDlg::OnEditStep(pf::WPARAM wParam, pf::LPARAM) {
    // The handler's parameters carry no message number, so it is taken from the message being
    // dispatched.
    const pf::MSG* msg = GetCurrentMessage();
    if (msg == nullptr) return 0;
    for (const Step& s : kSteps) {
        if (s.message != msg->message) continue;
        if (wParam == 0) {
            // Relies on the plain arrow messages being numbered below WM_EDIT_CTRL_UP and the Ctrl
            // and Shift ones from there on; renumbering them would pick wrong steps.
            const bool ctrlOrShift = s.message >= WM_EDIT_CTRL_UP;
            const double step = (m_priceMode == 2 && !ctrlOrShift) ? s.futuresPrice : s.price;
            StepPrice(step, (m_priceMode == 2 && !ctrlOrShift) ? "%.7f" : "%.4f");
        } else if (wParam == 1 && s.quantity != 0) {
            StepQuantity(s.quantity);
        }
        break;
    }
    return 0;
}

void CQuickOrderDlg::OnOK() {
    // The lists are read before the exchange, so these choices are stored even if UpdateData then
    // refuses and the dialog stays open.
    if (const int sel = m_sideList.GetCurSel(); sel >= 0 && sel <= 2) m_side = "BST"[sel];
    if (const int sel = m_tifList.GetCurSel(); sel >= 0) {
        m_tifText = m_tifList.GetLBText(sel);
        if (const char letter = TifLetterOf(m_tifText)) m_tifLetter = letter;
    }
    if (const int sel = m_typeList.GetCurSel(); sel >= 0) m_type = m_typeList.GetLBText(sel);
    if (const int sel = m_routeList.GetCurSel(); sel >= 0) m_route = m_routeList.GetLBText(sel);
    if (const int sel = m_qualifierList.GetCurSel(); sel >= 0) m_qualifier = m_qualifierList.GetLBText(sel);
    const int display = m_displayList.GetCurSel();
    m_displayFlag = display == 1 ? 'D' : display == 2 ? 'S' : 'N';
    if (!UpdateData(true)) return;

    // The MMID goes into the order message as typed: a separator there would shift its fields.
    if (!m_mmid.empty() && !UserTextToWire(m_mmid)) {
        pf::AfxMessageBox(IDS_QO_MMID_REFUSED, pf::MB_OK | pf::MB_ICONERROR);
        GotoDlgCtrl(GetDlgItem(IDC_QO_MMID));
        return;
    }
    // Written as a negated comparison so that a value that is not a number is refused as well as
    // 0. Types without a price skip the test.
    if (!IsUnpricedCondition(m_type) && !(m_price > 0)) {
        pf::AfxMessageBox(IDS_ENTER_PRICE, pf::MB_OK | pf::MB_ICONERROR);
        GotoDlgCtrl(&m_priceEdit);
        return;
    }
    EndDialog(pf::IDOK);
}
