/*
 * Lets the user edit one working order and refuses edits that a replace request cannot carry.
 * RunModal copies the caller's values into the members, runs the dialog and copies the editable
 * ones back only on OK. While it is open, OnInitDialog fills the lists for the order's route and
 * the handlers keep members and controls in step. OnOK then reads the controls again, compares
 * them with the m_initial members, checks the ranges and closes the dialog only if every test
 * passes.
 */
#include "ordertools/OrderChangeDlg.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "ordertools/StopOrderDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "trading/DecimalText.h"

namespace {

// Caps both the up button and the range check in DoDataExchange.
constexpr int kMaxQuantity = 999999999;
// DoDataExchange allows this much on either side of zero; the refusal of prices at 0 or below
// comes later, in OnOK, because it depends on the order type.
constexpr double kMaxPrice = 999999.0;
constexpr int kMaxTifMinutes = 99999;
constexpr size_t kReadChars = 29;

// The four decimals here and the factor 10000 in SamePrice belong together: change one and an
// untouched price could count as edited.
std::string FormatPrice(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Prices are shown with four decimals: a price the user left alone reads back as its shown
// value, which is not a change.
bool SamePrice(double a, double b) {
    // For example, 10.12344 is shown as 10.1234; both round to 101234 and are the same price,
    // while 10.1235 gives 101235 and is a change.
    return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

// The choices one route offers. The first entry of each list is also the fallback that
// SelectOrFirst picks, so the order of entries matters. With resetQualifier set, the order's own
// qualifier is dropped before the lists are filled.
struct RouteLists {
    std::vector<const char*> qualifiers;
    bool resetQualifier;
    std::vector<const char*> types;
    std::vector<const char*> tifs;
};

// Matches the route name exactly; a name without a line of its own gets the general lists at the
// end.
RouteLists ListsForRoute(const std::string& r) {
    if (r == "ARCA") return {{"ANY"}, false, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    if (r == "SNET") return {{"AON"}, false, {"LMT"}, {"DAY", "MIN", "IOC"}};
    if (r == "INET") return {{"ANY"}, false, {"LMT"}, {"DAY", "SEC", "IOC"}};
    if (r == "REDI" || r == "GNET") return {{"ANY"}, false, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}};
    if (r == "MLNJ") return {{"ANY", "AON"}, false, {"LMT", "MKT", "MOC"}, {"DAY", "MIN", "IOC"}};
    if (r == "AMEX") return {{"ANY", "AON"}, false, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}};
    if (r == "NYSE") return {{"ANY", "AON"}, false, {"LMT", "MKT", "MOC", "MOO", "LOO"}, {"DAY", "MIN", "IOC"}};
    if (r == "HELN")
        return {{"ANY", "AON"}, false, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, {"DAY", "MIN", "IOC"}};
    if (r == "HELA" || r == "NITE") return {{"ANY", "AON"}, false, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}};
    if (r == "SMON") return {{"ANY", "AON"}, true, {"LMT", "MKT"}, {"DAY", "IOC"}};
    if (r == "ENXT") return {{"ANY", "AON"}, true, {"LMT", "MKT"}, {"DAY"}};
    if (r == "XTRA") return {{"ANY", "AON"}, true, {"LMT", "MKT", "MOC"}, {"DAY", "IOC"}};
    if (r == "BRUT") return {{"ANY", "AON"}, true, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    if (r == "BAMM") return {{"ANY", "AON"}, true, {"LMT", "MKT", "MOO", "MOC"}, {"DAY", "MIN", "IOC"}};
    if (r == "INCA") return {{"ANY"}, true, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    return {{"ANY", "AON"}, true, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}};
}

void Fill(pf::ComboBox* combo, const std::vector<const char*>& items) {
    if (combo == nullptr) return;
    // Emptied first, so that filling a list again replaces its entries instead of adding to them.
    combo->ResetContent();
    for (const char* item : items) combo->AddString(item);
}

// Selects the entry equal to `value`; without one, the first entry, which becomes `value`.
void SelectOrFirst(pf::ComboBox* combo, std::string& value) {
    // The fallback also changes the caller's member: "MOO" on a route that offers only "LMT" turns
    // into "LMT". With an empty list both the selection and the value stay as they are.
    if (combo == nullptr) return;
    const int at = combo->FindStringExact(-1, value);
    if (at >= 0) {
        combo->SetCurSel(at);
        return;
    }
    if (combo->GetCount() > 0) {
        combo->SetCurSel(0);
        value = combo->GetLBText(0);
    }
}

// Gives an empty string when the control is missing or nothing is selected; OnOK takes that as a
// reason to keep the qualifier or time in force it has.
std::string SelectedText(const pf::ComboBox* combo) {
    if (combo == nullptr) return {};
    const int sel = combo->GetCurSel();
    return sel >= 0 ? combo->GetLBText(sel) : std::string();
}

}  // namespace

// Typed prices and quantities and the chosen qualifier have no handler here; OnOK reads them from
// the controls.
PF_BEGIN_MESSAGE_MAP(COrderChangeDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_OC_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_OC_PRICE_DOWN, OnPriceDown)
    ON_BN_CLICKED(IDC_OC_QTY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_OC_QTY_DOWN, OnQuantityDown)
    ON_EN_CHANGE(IDC_OC_TIF_MINUTES, OnTifMinutesChange)
    ON_CBN_SELCHANGE(IDC_OC_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_OC_TYPE, OnTypeChange)
PF_END_MESSAGE_MAP()

COrderChangeDlg::COrderChangeDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

// The current and the initial members come from separate fields of the values, so the one-field
// rule compares against the original order even if the caller has already altered the current
// values.
void COrderChangeDlg::LoadValues(const COrderChangeValues& v) {
    m_side = v.side;
    m_symbol = v.symbol;
    m_route = v.route;
    m_orderId = v.orderId;
    m_filledQuantity = v.filled;
    m_unfilledText = v.openQuantity;
    m_quantity = v.quantity;
    m_initialQuantity = v.quantityOriginal;
    m_displayQuantity = v.displaySize;
    m_initialDisplayQuantity = v.displaySizeOriginal;
    m_type = v.condition;
    m_initialType = v.conditionOriginal;
    m_price = v.price;
    m_initialPrice = v.priceOriginal;
    m_stopPrice = v.stop;
    m_initialStopPrice = v.stopOriginal;
    m_qualifier = v.qualifier;
    m_initialQualifier = v.qualifierOriginal;
    m_tif = v.tif;
    m_initialTifLetter = v.tifLetter;
    m_tifMinutes = v.minutes;
    m_initialTifMinutes = v.minutesOriginal;
}

// Writes back just the fields the user can edit; side, symbol, route, order id, filled quantity
// and the originals stay as the caller set them.
void COrderChangeDlg::StoreValues(COrderChangeValues& v) const {
    v.quantity = m_quantity;
    v.displaySize = m_displayQuantity;
    v.condition = m_type;
    v.price = m_price;
    v.stop = m_stopPrice;
    v.qualifier = m_qualifier;
    v.tif = m_tif;
    v.minutes = m_tifMinutes;
}

int COrderChangeDlg::RunModal(pf::HWND owner) {
    // A handle without a window object leaves the parent given to the constructor in place.
    if (pf::Wnd* w = pf::Wnd::FromHandle(owner)) m_pParentWnd = w;
    // Must come before DoModal, because OnInitDialog builds the controls from these members.
    LoadValues(m_values);
    const auto result = static_cast<int>(DoModal());
    // After any other result m_values is left untouched.
    if (result == static_cast<int>(pf::IDOK)) StoreValues(m_values);
    return result;
}

// OnOK lets these types through without a price. "STOP LOSS" is not among them because OnOK tests
// it separately, by its stop price.
bool COrderChangeDlg::IsUnpricedType(std::string_view type) {
    return type == "MKT" || type == "MOC" || type == "MOO" || type == "RSM";
}

// For these types the stop edit holds the displayed quantity instead of a stop price, so code that
// touches that edit must ask this first.
bool COrderChangeDlg::IsReserveType() const { return m_type == "RSL" || m_type == "RSM"; }

// The stop edit is left out on purpose of this exchange: its meaning depends on the order type, so
// OnInitDialog writes it and OnOK reads it.
void COrderChangeDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_CBString(pDX, IDC_OC_TYPE, m_type);
    pf::DDX_CBString(pDX, IDC_OC_TIF, m_tif);
    pf::DDX_CBString(pDX, IDC_OC_QUALIFIER, m_qualifier);
    pf::DDX_Text(pDX, IDC_OC_PRICE, m_price);
    pf::DDV_MinMaxDouble(pDX, m_price, -kMaxPrice, kMaxPrice);
    pf::DDX_Text(pDX, IDC_OC_QUANTITY, m_quantity);
    pf::DDV_MinMaxInt(pDX, m_quantity, 0, kMaxQuantity);
    pf::DDX_Text(pDX, IDC_OC_TIF_MINUTES, m_tifMinutes);
    pf::DDV_MinMaxInt(pDX, m_tifMinutes, 0, kMaxTifMinutes);
}

void COrderChangeDlg::ShowPrice() { SetDlgItemText(IDC_OC_PRICE, FormatPrice(m_price)); }
void COrderChangeDlg::ShowQuantity() { SetDlgItemText(IDC_OC_QUANTITY, std::to_string(m_quantity)); }

bool COrderChangeDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();

    SetDlgItemText(IDC_OC_SIDE, m_side == "S" ? "SELL" : m_side == "B" ? "BUY" : "");
    SetDlgItemText(IDC_OC_SYMBOL, m_symbol);
    SetDlgItemText(IDC_OC_ROUTE, m_route);
    SetDlgItemText(IDC_OC_ORDER_ID, m_orderId);
    m_filledText = std::to_string(m_filledQuantity);
    SetDlgItemText(IDC_OC_FILLED, m_filledText);
    SetDlgItemText(IDC_OC_UNFILLED, m_unfilledText);

    // Has to run before the edits are written below, since EnableForType may put "0" into the stop
    // edit. If it ran last, an untouched stop price would read back as 0 and could count as a
    // change.
    RebuildListsForRoute();

    ShowQuantity();
    m_quantityAtOpen = m_quantity;
    ShowPrice();
    SetDlgItemText(IDC_OC_TIF_MINUTES, std::to_string(m_tifMinutes));

    if (IsReserveType()) {
        SetDlgItemText(IDC_OC_STOP_GROUP, "Display Qty");
        SetDlgItemText(IDC_OC_STOP, std::to_string(m_displayQuantity));
    } else {
        SetDlgItemText(IDC_OC_STOP_GROUP, "Stop Price");
        SetDlgItemText(IDC_OC_STOP, FormatPrice(m_stopPrice));
    }
    return focus;
}

void COrderChangeDlg::RebuildListsForRoute() {
    // Without a route the lists and the enabled state of the edits stay as they are, since
    // EnableForType is skipped as well.
    if (m_route.empty()) return;
    auto* qualifiers = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_QUALIFIER));
    auto* types = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TYPE));
    auto* tifs = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TIF));

    const RouteLists lists = ListsForRoute(m_route);
    // With the old qualifier gone, SelectOrFirst falls back to the first entry of the route's
    // list.
    if (lists.resetQualifier) m_qualifier.clear();
    Fill(qualifiers, lists.qualifiers);
    Fill(types, lists.types);
    Fill(tifs, lists.tifs);

    SelectOrFirst(qualifiers, m_qualifier);
    SelectOrFirst(tifs, m_tif);
    // Tested after SelectOrFirst, which may have replaced m_tif by the first entry.
    if (pf::Wnd* minutes = GetDlgItem(IDC_OC_TIF_MINUTES)) minutes->EnableWindow(m_tif == "MIN" || m_tif == "SEC");

    // The lists for these two routes hold no stop or reserve types. Swapping the list before the
    // selection below keeps such an order's type; otherwise SelectOrFirst would turn "STOP LOSS"
    // into "LMT".
    if (m_route == "ENXT" || m_route == "XTRA") {
        if (m_type == "STOP LMT" || m_type == "STOP LOSS") Fill(types, {"STOP LMT", "STOP LOSS"});
        else if (m_type == "RSL") Fill(types, {"RSL"});
    }
    SelectOrFirst(types, m_type);
    EnableForType();
}

// Opens the edits that the current type needs: "STOP LOSS" has a stop but no limit price, "STOP
// LMT" has both, and plain types have no stop.
void COrderChangeDlg::EnableForType() {
    pf::Wnd* price = GetDlgItem(IDC_OC_PRICE);
    pf::Wnd* stop = GetDlgItem(IDC_OC_STOP);
    if (m_type == "STOP LMT" || IsReserveType()) {
        if (stop) stop->EnableWindow(true);
    } else if (m_type == "STOP LOSS") {
        if (stop) stop->EnableWindow(true);
        if (price) price->EnableWindow(false);
    } else {
        if (price) price->EnableWindow(m_type != "MKT");
        if (stop) stop->EnableWindow(false);
        SetDlgItemText(IDC_OC_STOP, "0");
    }
}

void COrderChangeDlg::OnPriceUp() {
    m_price += 0.01;
    ShowPrice();
}

void COrderChangeDlg::OnPriceDown() {
    // Stops the button from taking the price below zero; 0.01 can still go down to 0, which OnOK
    // refuses for priced types.
    if (m_price < 0.01) return;
    m_price -= 0.01;
    ShowPrice();
}

void COrderChangeDlg::OnQuantityUp() {
    if (m_quantity >= kMaxQuantity) return;
    m_quantity += 1;
    ShowQuantity();
}

void COrderChangeDlg::OnQuantityDown() {
    // Keeps at least one share open: with 300 filled the button stops at 301, the lowest quantity
    // that OnOK accepts.
    if (m_quantity <= m_filledQuantity + 1) return;
    m_quantity -= 1;
    ShowQuantity();
}

void COrderChangeDlg::OnTifMinutesChange() {
    std::string text = GetDlgItemText(IDC_OC_TIF_MINUTES);
    // Kept current on each edit because OnOK compares m_tifMinutes before UpdateData reads this
    // edit again.
    m_tifMinutes = ParseIntegerText(text);
}

void COrderChangeDlg::OnTifChange() {
    m_tif = SelectedText(dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TIF)));
    // Seconds are entered in the same edit as minutes, so both open it.
    if (pf::Wnd* minutes = GetDlgItem(IDC_OC_TIF_MINUTES)) minutes->EnableWindow(m_tif == "MIN" || m_tif == "SEC");
    // A number entered for one unit does not carry over to the next choice.
    SetDlgItemText(IDC_OC_TIF_MINUTES, "0");
    m_tifMinutes = 0;
}

void COrderChangeDlg::OnTypeChange() {
    m_type = SelectedText(dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TYPE)));
    pf::Wnd* price = GetDlgItem(IDC_OC_PRICE);
    pf::Wnd* stop = GetDlgItem(IDC_OC_STOP);
    if (m_type == "STOP LMT") {
        if (price) price->EnableWindow(true);
        if (stop) stop->EnableWindow(true);
    } else if (m_type == "STOP LOSS") {
        if (stop) stop->EnableWindow(true);
        if (price) price->EnableWindow(false);
    } else {
        if (price) price->EnableWindow(m_type != "MKT");
        if (stop) stop->EnableWindow(false);
    }
    // Any type change clears the stop, so a stop type needs its stop price entered again: OnOK
    // refuses both stop types at 0.
    SetDlgItemText(IDC_OC_STOP, "0");
}

void COrderChangeDlg::Refuse(pf::UINT stringId, pf::UINT focusId) {
    // Shows the message first and then moves the focus to the field to correct; 0 leaves the focus
    // alone. The dialog stays open because the callers return without reaching EndDialog.
    ShowOrderDialogRefusal(stringId);
    if (focusId != 0)
        if (pf::Wnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void COrderChangeDlg::Refuse(const std::string& text, pf::UINT focusId) {
    ShowOrderDialogRefusal(text);
    if (pf::Wnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

// The steps build on each other: read the edits, settle the type, count the changes, let
// UpdateData check the ranges, restore hidden decimals, and only then test the amounts.
void COrderChangeDlg::OnOK() {
    auto read = [this](pf::UINT id) {
        std::string text = GetDlgItemText(static_cast<int>(id));
        // Parses at most the first 29 characters of an edit.
        if (text.size() > kReadChars) text.resize(kReadChars);
        return text;
    };
    m_quantity = ParseIntegerText(read(IDC_OC_QUANTITY));
    m_price = ParseDecimalText(read(IDC_OC_PRICE));
    if (IsReserveType()) m_displayQuantity = ParseIntegerText(read(IDC_OC_STOP));
    else m_stopPrice = ParseDecimalText(read(IDC_OC_STOP));

    const std::string selectedType = SelectedText(dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TYPE)));
    // Other types have already reached m_type through OnTypeChange or the initial selection.
    if (selectedType == "STOP LOSS" || selectedType == "STOP LMT") m_type = selectedType;
    if (m_type == "STOP LMT") {
        // A buy needs its stop below the limit, such as stop 10.00 with limit 10.05; a sell needs
        // the reverse, such as stop 10.00 with limit 9.95. Equal prices are refused on both sides.
        if (m_side == "B" && !(m_stopPrice < m_price)) return Refuse(IDS_BUY_STOP_LIMIT_ORDER, IDC_OC_STOP);
        if (m_side == "S" && !(m_stopPrice > m_price)) return Refuse(IDS_SELL_STOP_LIMIT_ORDER, IDC_OC_STOP);
    }

    const std::string qualifier = SelectedText(dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_QUALIFIER)));
    if (!qualifier.empty()) m_qualifier = qualifier;
    const std::string tif = SelectedText(dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_OC_TIF)));
    if (!tif.empty()) m_tif = tif;

    // A replace may change one thing only.
    m_changeFlag = 0;
    bool refused = false;
    // The first difference sets the flag; a second one shows the refusal and sets refused, which
    // skips the remaining tests so that only one message appears. Quantity 500 to 400 passes
    // alone, but not together with price 10.00 to 10.05.
    auto changed = [&] {
        if (m_changeFlag == 1) {
            Refuse(IDS_REPLACE_ONE_FIELD);
            refused = true;
            return;
        }
        m_changeFlag = 1;
    };
    if (m_quantity != m_initialQuantity) changed();
    if (!refused && !SamePrice(m_price, m_initialPrice)) changed();
    if (!refused && m_type != m_initialType) changed();
    if (!refused && m_qualifier != m_initialQualifier) changed();
    if (!refused) {
        // Compares the first letter, and the minutes only if the letter is unchanged. So "DAY" to
        // "MIN" with 10 minutes is one change, not two, and "MIN" from 5 to 10 is also one.
        const char letter = m_tif.empty() ? '\0' : m_tif[0];
        if (letter != m_initialTifLetter) changed();
        else if ((letter == 'M' || letter == 'S') && m_tifMinutes != m_initialTifMinutes) changed();
    }
    if (!refused) {
        if (IsReserveType()) {
            // The displayed quantity can break the one-field rule only when another field has
            // changed, so it is compared only then.
            if (m_changeFlag == 1) {
                if (m_displayQuantity != m_initialDisplayQuantity) changed();
            } else {
                m_changeFlag = 1;
            }
        } else if (!SamePrice(m_stopPrice, m_initialStopPrice)) {
            changed();
        }
    }
    if (refused) return;

    // Reads the edits into the members again and applies the limits in DoDataExchange. This puts
    // the rounded text into m_price, so the original decimals have to be restored after it.
    if (!UpdateData(true)) return;
    // Prices left alone keep every decimal the order had.
    if (SamePrice(m_price, m_initialPrice)) m_price = m_initialPrice;
    // An untouched stop of 9.87654 reads back as 9.8765 and returns to 9.87654 here. Reserve types
    // are left out because their edit holds the displayed quantity.
    if (!IsReserveType() && SamePrice(m_stopPrice, m_initialStopPrice)) m_stopPrice = m_initialStopPrice;

    // The replacement must leave shares open: its quantity less the filled ones.
    if (m_quantity <= m_filledQuantity || m_quantity <= 0)
        return Refuse(pf::FormatString(IDS_QUANTITY_ABOVE, m_filledQuantity), IDC_OC_QUANTITY);

    // No priced order at 0 or below.
    if (m_type == "STOP LOSS") {
        // The limit price is not tested: its edit is disabled for this type.
        if (m_stopPrice <= 0.0) return Refuse(IDS_ENTER_STOP_PRICE, IDC_OC_STOP);
    } else if (m_type == "STOP LMT") {
        if (m_stopPrice <= 0.0 || m_price <= 0.0) return Refuse(IDS_ENTER_STOP_AND_LIMIT, IDC_OC_STOP);
    } else if (!IsUnpricedType(m_type) && m_price <= 0.0) {
        return Refuse(IDS_ENTER_PRICE, IDC_OC_PRICE);
    }
    if (IsReserveType() && m_displayQuantity <= 0) return Refuse(IDS_ENTER_DISPLAY_QTY, IDC_OC_STOP);

    UpdateData(false);
    ShowPrice();
    // Returning IDOK is what makes RunModal store the new values.
    EndDialog(pf::IDOK);
}
