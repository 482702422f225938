/*
 * Edits an alert on one symbol: what to watch, the condition and value that fire it, and an order
 * that may go with it. The members hold the state; handlers update them and set the controls to
 * match. Enter does not close the dialog: OnOK subscribes the typed symbol for the owner's quote
 * window and enables the kind and condition lists. OnAccept closes it, once the symbol is the
 * subscribed one and a trigger price can be derived from the quote. The route decides which order
 * types, qualifiers and times in force can be chosen.
 */
#include "alerts/PriceAlertDlg.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/MessageBox.h"
#include "trading/AlertRecords.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

// The list position is stored directly as m_priceKind or m_condition, so both tables must keep the
// order of the kAlert constants, with the P&L entries last.
constexpr const char* kPriceKinds[] = {"LAST TRADE", "BID", "ASK", "SHARE P&L", "TRADE P&L"};
constexpr const char* kConditions[] = {"Increases by", "Decreases by", "Equals", "Gains", "Loses"};

// The attached order's controls, and the labels and group that are hidden with them.
constexpr uint32_t kOrderControls[] = {IDC_SA_QUANTITY, IDC_SA_ROUTE,     IDC_SA_ORDER_TYPE,
                                       IDC_SA_TIF,      IDC_SA_QUALIFIER, IDC_SA_BUY,
                                       IDC_SA_SELL,     IDC_SA_ORDER_BOX, IDC_SA_SEND_ORDER};
// Kept apart from kOrderControls because EnableOrderControls acts on that list alone: the
// auto-order box switches those controls and must not be disabled along with them.
constexpr uint32_t kOrderDecor[] = {IDC_SA_AUTO_ORDER,       IDC_SA_ORDER_GROUP, IDC_SA_QUANTITY_LABEL,
                                    IDC_SA_ROUTE_LABEL,      IDC_SA_ORDER_TYPE_LABEL, IDC_SA_TIF_LABEL,
                                    IDC_SA_QUALIFIER_LABEL};

constexpr std::string_view kAllRoutes[] = {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE", "SMON", "THRD", "TRIM",
                                           "HRZF", "NYSE", "AMEX", "INCA", "NYS+", "HELN", "HELA", "HEL+"};

// Relies on the P&L kinds being the highest values, starting at kAlertSharePnl; the condition test
// below relies on the same for kAlertGains.
bool IsPnlKind(int kind) { return kind >= kAlertSharePnl; }
bool IsPnlCondition(int condition) { return condition >= kAlertGains; }

std::string Cut(std::string_view text, size_t chars) { return std::string(text.substr(0, chars)); }

// A text longer than 63 characters is cut, still with its terminating null.
std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Emptying the list also loses its selection, so callers must select an item again afterwards.
void Fill(pf::ComboBox& combo, const std::vector<std::string_view>& items) {
    combo.ResetContent();
    for (std::string_view item : items) combo.AddString(item);
}

// Does nothing when the control is absent or is not a button; IsChecked answers false in the same
// cases.
void SetCheck(pf::Wnd& dlg, uint32_t id, bool checked) {
    if (auto* b = dynamic_cast<pf::Button*>(dlg.GetDlgItem(id))) b->SetCheck(checked ? pf::BST_CHECKED : pf::BST_UNCHECKED);
}

bool IsChecked(const pf::Wnd& dlg, uint32_t id) {
    auto* b = dynamic_cast<pf::Button*>(dlg.GetDlgItem(id));
    return b != nullptr && b->GetCheck() == pf::BST_CHECKED;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CSpecificAlertDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_SA_ACCEPT, OnAccept)
    ON_EN_CHANGE(IDC_SA_SYMBOL, OnSymbolChange)
    ON_BN_CLICKED(IDC_SA_SOUND, OnSoundClicked)
    ON_BN_CLICKED(IDC_SA_MESSAGE, OnMessageClicked)
    ON_BN_CLICKED(IDC_SA_AUTO_ORDER, OnAutoOrderClicked)
    ON_CBN_SELCHANGE(IDC_SA_PRICE_KIND, OnPriceKindChange)
    ON_CBN_SELCHANGE(IDC_SA_CONDITION, OnConditionChange)
    ON_EN_CHANGE(IDC_SA_VALUE, OnValueChange)
    ON_EN_CHANGE(IDC_SA_QUANTITY, OnQuantityChange)
    ON_CBN_SELCHANGE(IDC_SA_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_SA_ORDER_TYPE, OnOrderTypeChange)
    ON_CBN_SELCHANGE(IDC_SA_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_SA_QUALIFIER, OnQualifierChange)
    ON_BN_CLICKED(IDC_SA_ORDER_BOX, OnOrderBoxClicked)
    ON_BN_CLICKED(IDC_SA_SEND_ORDER, OnSendOrderClicked)
PF_END_MESSAGE_MAP()

CSpecificAlertDlg::CSpecificAlertDlg(pf::Wnd* parent, std::unique_ptr<ISpecificAlertOwner> owner)
    : pf::Dialog(IDD, parent), m_pOwner(owner.get()), ownerHolder_(std::move(owner)) {}

// m_pOwner points at the object ownerHolder_ owns, so it must not be used once the dialog is gone.
CSpecificAlertDlg::~CSpecificAlertDlg() = default;

// ---- rules ----------------------------------------------------------------------------------

int CSpecificAlertDlg::CheckPosition(std::string_view key) {
    // Returns -1 for no position or no engine, 0 when longs and shorts balance, and 1 otherwise.
    // PositionAllowsPnl turns the first two into refusals.
    if (g_TradeEngine == nullptr) return -1;
    const long long a = g_TradeEngine->GetStockMarginLongs()->GetQuantity(key);
    const long long b = g_TradeEngine->GetStockCashLongs()->GetQuantity(key);
    const long long c = g_TradeEngine->GetStockShorts()->GetQuantity(key);
    // Must come before the balance test, which three zeros would pass too. Margin 100, cash 50 and
    // short 150 give 0; margin 100 alone gives 1. The sums are 64-bit so that large holdings do
    // not overflow.
    if (a + b + c == 0) return -1;
    if (a + b == c) return 0;
    return 1;
}

std::vector<std::string_view> CSpecificAlertDlg::RoutesForListing(char letter) {
    switch (letter) {
        case 'A':
            return {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE", "THRD", "TRIM", "HRZF", "AMEX", "INCA", "HELA"};
        case 'N':
            return {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE", "THRD",
                    "TRIM", "HRZF", "NYSE", "INCA", "NYS+", "HELN", "HEL+"};
        case 'Q': return {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE", "SMON", "THRD", "HRZF", "INCA"};
        // An empty list is a valid answer: FillRouteList then clears the route and leaves the
        // order lists as they were.
        case 'U': return {};
        // An unknown letter offers every route in the table instead of none.
        default: return {std::begin(kAllRoutes), std::end(kAllRoutes)};
    }
}

// The first entry of each list is the default FillOrderLists falls back to, so the order within a
// list matters. No list may be empty, because FillOrderLists reads entry 0 without checking.
CSpecificAlertDlg::OrderLists CSpecificAlertDlg::OrderListsForRoute(std::string_view r) {
    using V = std::vector<std::string_view>;
    const V any = {"ANY"}, anyAon = {"ANY", "AON"}, dayIoc = {"DAY", "IOC"};
    if (r == "ARCA" || r == "INCA") return {any, {"LMT", "MKT", "PNP"}, dayIoc};
    if (r == "SNET") return {{"AON"}, {"LMT"}, dayIoc};
    if (r == "INET") return {any, {"LMT"}, dayIoc};
    if (r == "REDI" || r == "GNET") return {any, {"LMT", "MKT"}, dayIoc};
    if (r == "MLNJ") return {anyAon, {"LMT", "MKT", "MOC"}, dayIoc};
    if (r == "AMEX" || r == "HELA" || r == "NITE") return {anyAon, {"LMT", "MKT", "MOC", "MOO"}, dayIoc};
    if (r == "NYSE") return {anyAon, {"LMT", "MKT", "MOC", "MOO", "LOO"}, dayIoc};
    if (r == "HELN") return {anyAon, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, dayIoc};
    if (r == "BRUT") return {anyAon, {"LMT", "MKT", "PNP"}, dayIoc};
    if (r == "BAMM") return {anyAon, {"LMT", "MKT", "MOO", "MOC"}, dayIoc};
    // Routes without a line of their own end here, for example "ATDS", "THRD" and "NYS+".
    return {anyAon, {"LMT", "MKT"}, dayIoc};
}

// ---- opening --------------------------------------------------------------------------------

void CSpecificAlertDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    // The list members get their windows here, so they can be filled only after the base
    // OnInitDialog has run the exchange.
    pf::DDX_Control(pDX, IDC_SA_ORDER_TYPE, m_orderTypeList);
    pf::DDX_Control(pDX, IDC_SA_QUALIFIER, m_qualifierList);
    pf::DDX_Control(pDX, IDC_SA_ROUTE, m_routeList);
    pf::DDX_Control(pDX, IDC_SA_TIF, m_tifList);
    pf::DDX_Control(pDX, IDC_SA_PRICE_KIND, m_priceKindList);
    pf::DDX_Control(pDX, IDC_SA_CONDITION, m_conditionList);
}

bool CSpecificAlertDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    for (uint32_t id : kOrderControls)
        if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_HIDE);
    for (uint32_t id : kOrderDecor)
        if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_HIDE);
    Fill(m_priceKindList, {std::begin(kPriceKinds), std::end(kPriceKinds)});
    Fill(m_conditionList, {std::begin(kConditions), std::end(kConditions)});

    if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_SA_SYMBOL))) edit->SetLimitText(kTypedSymbolChars);
    const std::string symbol = m_symbol;   // the edit's change notification rewrites the member
    SetDlgItemText(IDC_SA_SYMBOL, symbol);
    // Sets the member from the saved copy, whatever the change handler left in it while the text
    // was written.
    m_symbol = Cut(symbol, kSymbolChars);

    SetCheck(*this, IDC_SA_SOUND, m_soundFlag == 'T');
    SetCheck(*this, IDC_SA_MESSAGE, m_messageFlag == 'T');
    SetCheck(*this, IDC_SA_AUTO_ORDER, m_autoOrderFlag == 'T');
    EnableOrderControls(m_autoOrderFlag == 'T');
    ShowChoices();
    SetDlgItemText(IDC_SA_VALUE, Format("%.4f", m_value));
    SetCheck(*this, IDC_SA_UNIT_DOLLAR, m_valueUnit == 'P');
    SetCheck(*this, IDC_SA_UNIT_PERCENT, m_valueUnit == '%');
    // The caller's flags as they are: opening an alert never turns its order's sending on.
    SetCheck(*this, IDC_SA_ORDER_BOX, m_orderBoxFlag == 'T');
    SetCheck(*this, IDC_SA_SEND_ORDER, m_sendOrderFlag == 'T');
    SetDlgItemText(IDC_SA_QUANTITY, std::to_string(static_cast<long>(m_quantity)));
    SetCheck(*this, IDC_SA_BUY, m_side == 'B');
    SetCheck(*this, IDC_SA_SELL, m_side == 'S');

    if (!m_symbol.empty()) {
        // The key is the symbol behind "US", cut to the key length: "ABC" gives "USABC". OnOK and
        // OnAccept build it the same way, so the results can be compared.
        m_subscribedKey = Cut("US" + m_symbol, kKeyChars);
        // The owner follows the key the dialog subscribes, so the quote that prices the alert
        // is this symbol's.
        if (m_pOwner != nullptr) m_pOwner->SetAlertKey(m_subscribedKey);
        SubscribeForOwner(m_subscribedKey);
        EnableKindAndCondition(true);
    } else {
        m_subscribedKey.clear();
        // Without a subscribed symbol there is neither a quote nor a position to judge a choice
        // by, so both lists wait for Enter.
        EnableKindAndCondition(false);
    }
    return true;
}

// Without an owner or a quote window nothing is subscribed and no error is shown; CanPrice then
// depends on what the owner can still answer.
void CSpecificAlertDlg::SubscribeForOwner(const std::string& key) {
    CFormViewUpdateWnd* window = m_pOwner != nullptr ? m_pOwner->QuoteWindow() : nullptr;
    if (window == nullptr) return;
    g_MainSubscriptions.Subscribe(key, window, kSubLevel1);
}

void CSpecificAlertDlg::EnableOrderControls(bool enable) {
    for (uint32_t id : kOrderControls)
        if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

void CSpecificAlertDlg::EnableKindAndCondition(bool enable) {
    m_priceKindList.EnableWindow(enable);
    m_conditionList.EnableWindow(enable);
}

void CSpecificAlertDlg::ShowChoices() {
    m_priceKindList.SetCurSel(m_priceKind);
    m_conditionList.SetCurSel(m_condition);
}

// ---- Enter and OK ---------------------------------------------------------------------------

void CSpecificAlertDlg::OnOK() {
    // The symbol goes into requests as it stands: nothing that could end or split a frame.
    if (m_symbol.empty()) {
        Refuse(IDS_SA_ENTER_SYMBOL, {}, pf::MB_ICONERROR);
        return;
    }
    if (!UserTextToWire(m_symbol)) {
        Refuse(IDS_SA_SYMBOL_CHARACTER, {}, pf::MB_ICONERROR);
        return;
    }
    // The old subscription must go before m_subscribedKey is overwritten, since that member is the
    // only record of its key. Remove names the same key, window and level as Subscribe did.
    // Entering the same symbol again drops it and subscribes it anew.
    CFormViewUpdateWnd* window = m_pOwner != nullptr ? m_pOwner->QuoteWindow() : nullptr;
    if (!m_subscribedKey.empty() && window != nullptr) g_MainSubscriptions.Remove(m_subscribedKey, window, kSubLevel1);
    m_subscribedKey = Cut("US" + m_symbol, kKeyChars);
    if (m_pOwner != nullptr) m_pOwner->SetAlertKey(m_subscribedKey);
    SubscribeForOwner(m_subscribedKey);
    EnableKindAndCondition(true);
}

void CSpecificAlertDlg::OnAccept() {
    // Refuses a symbol edited since the last Enter: with "USABC" subscribed and "ABD" in the edit,
    // the quote would belong to the wrong symbol. Both sides are cut to the same length, so a long
    // symbol still matches.
    if (m_subscribedKey.empty() || m_subscribedKey != Cut("US" + m_symbol, kKeyChars)) {
        Refuse(IDS_SA_ENTER_SYMBOL, {}, pf::MB_ICONERROR);
        return;
    }
    // The unit and side buttons have no click handlers, so they are read here. If neither button
    // of a pair is checked, the earlier value stays. The unit must be known before CanPrice
    // derives the trigger.
    if (IsChecked(*this, IDC_SA_UNIT_DOLLAR)) m_valueUnit = 'P';
    else if (IsChecked(*this, IDC_SA_UNIT_PERCENT)) m_valueUnit = '%';
    if (IsChecked(*this, IDC_SA_BUY)) m_side = 'B';
    else if (IsChecked(*this, IDC_SA_SELL)) m_side = 'S';
    if (!CanPrice()) return;
    EndDialog(pf::IDOK);
}

bool CSpecificAlertDlg::CanPrice() {
    // P&L kinds are accepted without a quote; their position was checked when the kind or
    // condition was chosen.
    if (IsPnlKind(m_priceKind)) return true;
    const double base = m_pOwner != nullptr ? m_pOwner->QuotePrice(m_priceKind) : 0.0;
    // The negated comparison also catches NaN, which is not greater than 0; infinity needs the
    // second test.
    if (!(base > 0.0) || !std::isfinite(base)) {
        Refuse(IDS_SA_NO_QUOTE, {}, pf::MB_ICONERROR);
        return false;
    }
    // QuotePrice already picked the price of the chosen kind, so the same base stands in for all
    // three price arguments. A fall larger than the price could leave nothing above zero, which
    // the next test refuses.
    const double trigger =
        DeriveTriggerPrice(m_priceKind, m_condition, m_value, m_valueUnit, base, base, base, m_triggerPrice);
    if (!(trigger > 0.0) || !std::isfinite(trigger)) {
        Refuse(IDS_SA_BAD_TRIGGER, {}, pf::MB_ICONERROR);
        return false;
    }
    return true;
}

void CSpecificAlertDlg::Refuse(uint32_t stringId, std::string_view tail, unsigned icon) {
    pf::AfxMessageBox(pf::LoadString(stringId) + std::string(tail), icon);
}

// ---- control handlers -----------------------------------------------------------------------

void CSpecificAlertDlg::OnSymbolChange() { m_symbol = Cut(GetDlgItemText(IDC_SA_SYMBOL), kSymbolChars); }

// Any value other than 'T' counts as off and becomes 'T'. The box is then set from the flag, so
// the two cannot drift apart.
void CSpecificAlertDlg::Toggle(char& flag, uint32_t id) {
    flag = flag == 'T' ? 'F' : 'T';
    SetCheck(*this, id, flag == 'T');
}

void CSpecificAlertDlg::OnSoundClicked() { Toggle(m_soundFlag, IDC_SA_SOUND); }
void CSpecificAlertDlg::OnMessageClicked() { Toggle(m_messageFlag, IDC_SA_MESSAGE); }
void CSpecificAlertDlg::OnOrderBoxClicked() { Toggle(m_orderBoxFlag, IDC_SA_ORDER_BOX); }
void CSpecificAlertDlg::OnSendOrderClicked() { Toggle(m_sendOrderFlag, IDC_SA_SEND_ORDER); }

void CSpecificAlertDlg::OnAutoOrderClicked() {
    bool on = false;
    // Only switching on asks for confirmation. Answering No ends like switching off: flag 'F', box
    // cleared, order controls disabled.
    if (m_autoOrderFlag != 'T')
        on = pf::AfxMessageBox(IDS_SA_AUTO_ORDER_WARNING, pf::MB_ICONWARNING | pf::MB_YESNO) == pf::IDYES;
    m_autoOrderFlag = on ? 'T' : 'F';
    SetCheck(*this, IDC_SA_AUTO_ORDER, on);
    EnableOrderControls(on);
}

bool CSpecificAlertDlg::PositionAllowsPnl() {
    // Looks up the subscribed key, not the text in the edit, so a symbol counts only after Enter.
    switch (CheckPosition(m_subscribedKey)) {
        case -1: Refuse(IDS_SA_NO_POSITION, m_symbol, 0); return false;
        case 0: Refuse(IDS_SA_EVEN_POSITION, m_symbol, pf::MB_ICONERROR); return false;
        default: return true;
    }
}

// Goes back to a fixed price choice, not to the previous one: after "BID" with "Equals", a refused
// "TRADE P&L" ends at "LAST TRADE" with "Increases by".
void CSpecificAlertDlg::UndoPnlChoice() {
    m_priceKind = kAlertLastTrade;
    if (IsPnlCondition(m_condition)) m_condition = kAlertIncreasesBy;
    ShowChoices();
}

void CSpecificAlertDlg::OnPriceKindChange() {
    const int sel = m_priceKindList.GetCurSel();
    // With nothing selected the members keep their last valid choice.
    if (sel < 0) return;
    m_priceKind = sel;
    // P&L kinds go only with "Gains" and "Loses", price kinds only with the other three
    // conditions. Choosing "TRADE P&L" over "Equals" moves the condition to "Gains"; choosing
    // "ASK" over "Loses" moves it to "Increases by".
    if (IsPnlKind(m_priceKind) && !IsPnlCondition(m_condition)) m_condition = kAlertGains;
    if (!IsPnlKind(m_priceKind) && IsPnlCondition(m_condition)) m_condition = kAlertIncreasesBy;
    ShowChoices();
    if (IsPnlKind(m_priceKind) && !PositionAllowsPnl()) UndoPnlChoice();
}

void CSpecificAlertDlg::OnConditionChange() {
    const int sel = m_conditionList.GetCurSel();
    if (sel < 0) return;
    m_condition = sel;
    // The same pairing rule from the other side, where the kind gives way: "Loses" turns "BID"
    // into "SHARE P&L", and "Equals" turns "TRADE P&L" into "LAST TRADE".
    if (IsPnlCondition(m_condition) && !IsPnlKind(m_priceKind)) m_priceKind = kAlertSharePnl;
    if (!IsPnlCondition(m_condition) && IsPnlKind(m_priceKind)) m_priceKind = kAlertLastTrade;
    ShowChoices();
    // "Gains" and "Loses" watch the position like the P&L kinds do.
    if (IsPnlCondition(m_condition) && !PositionAllowsPnl()) UndoPnlChoice();
}

void CSpecificAlertDlg::OnValueChange() {
    const std::string text = Cut(GetDlgItemText(IDC_SA_VALUE), kNumberChars);
    const double v = std::strtod(text.c_str(), nullptr);
    // Text that does not start with a number counts as 0, and so do infinity and NaN.
    m_value = std::isfinite(v) ? v : 0.0;
}

void CSpecificAlertDlg::OnQuantityChange() {
    const std::string text = Cut(GetDlgItemText(IDC_SA_QUANTITY), kNumberChars);
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Clamped so that "3000000000" gives 2147483647 instead of wrapping to a negative quantity.
    m_quantity = static_cast<int32_t>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

std::string CSpecificAlertDlg::ComboText(const pf::ComboBox& combo) const {
    const int sel = combo.GetCurSel();
    return sel >= 0 ? combo.GetLBText(sel) : std::string();
}

void CSpecificAlertDlg::OnRouteChange() {
    m_route = Cut(ComboText(m_routeList), kRouteChars);
    // A new route may not offer the current order type or time in force, so the dependent lists
    // are rebuilt at once.
    FillOrderLists(m_route);
}

void CSpecificAlertDlg::OnOrderTypeChange() { m_orderType = Cut(ComboText(m_orderTypeList), kOrderTypeChars); }

void CSpecificAlertDlg::OnTifChange() {
    const std::string text = ComboText(m_tifList);
    // Only the first letter is kept, 'D' for "DAY" and 'I' for "IOC"; FillOrderLists finds the
    // entry again by that letter.
    if (!text.empty()) m_tif = text[0];
}

void CSpecificAlertDlg::OnQualifierChange() { m_qualifier = Cut(ComboText(m_qualifierList), kQualifierChars); }

// ---- the order lists ------------------------------------------------------------------------

void CSpecificAlertDlg::FillRouteList(char listingMarket) {
    if (!m_routeList.GetSafeHwnd()) return;
    Fill(m_routeList, RoutesForListing(listingMarket));
    // Keeps the current route if the listing offers it and otherwise takes the first: "NYSE" under
    // letter 'Q' becomes "ARCA". For an empty list the index stays -1 and the route becomes empty.
    int at = m_routeList.FindStringExact(-1, m_route);
    if (at < 0 && m_routeList.GetCount() > 0) at = 0;
    m_routeList.SetCurSel(at);
    m_route = at >= 0 ? Cut(m_routeList.GetLBText(at), kRouteChars) : std::string();
    FillOrderLists(m_route);
}

void CSpecificAlertDlg::FillOrderLists(std::string_view route) {
    if (route.empty() || !m_qualifierList.GetSafeHwnd()) return;
    const OrderLists lists = OrderListsForRoute(route);
    Fill(m_qualifierList, lists.qualifiers);
    Fill(m_orderTypeList, lists.orderTypes);
    Fill(m_tifList, lists.tifs);

    // The qualifier is not carried over: a chosen "AON" returns to the new route's first entry,
    // while the time in force and order type below are kept where possible.
    m_qualifierList.SetCurSel(0);
    m_qualifier = Cut(m_qualifierList.GetLBText(0), kQualifierChars);

    // Entry 0 is the fallback when no entry starts with the stored letter. The letter is then read
    // back from the list, so m_tif matches what is shown.
    int tif = 0;
    for (int i = 0; i < m_tifList.GetCount(); ++i)
        if (m_tifList.GetLBText(i).front() == m_tif) {
            tif = i;
            break;
        }
    m_tifList.SetCurSel(tif);
    m_tif = m_tifList.GetLBText(tif).front();

    // An order type the new route lacks falls back to its first entry: "PNP" chosen for "ARCA"
    // becomes "LMT" on "NYSE". The member is updated too, so it cannot keep a type the list does
    // not offer.
    int type = m_orderTypeList.FindStringExact(-1, m_orderType);
    if (type < 0) type = 0;
    m_orderTypeList.SetCurSel(type);
    m_orderType = Cut(m_orderTypeList.GetLBText(type), kOrderTypeChars);
}
