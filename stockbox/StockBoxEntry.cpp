// The stock box's order-entry band: route list, position text and the step buttons and combos.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/FieldHelpers.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

constexpr pf::UINT WM_TITLE_UPDATE = pf::WM_USER + 839;

// Picks one table by the listing exchange letter and compares the route exactly, case included.
// For 'N', "SNET" is in the table and stays off the list; for 'Q' the same route is not in the
// table and is offered. A letter without its own case uses the short kOther table.
bool Excluded(char exchange, const std::string& route) {
    static const char* const kNasdaq[] = {"AMEX", "NYSE", "TRIM", "LIFF", "CME",  "SIS",  "SGRD", "TSX",
                                          "NYS+", "CBOT", "HELN", "HELA", "HEL+", "ENXT", "XTRA"};
    static const char* const kNyse[] = {"SNET", "SMON", "AMEX", "GNET", "LIFF", "CME",  "SIS",
                                        "SGRD", "TSX",  "CBOT", "HELA", "ENXT", "XTRA"};
    static const char* const kAmex[] = {"SNET", "SMON", "NYSE", "GNET", "LIFF", "CME",  "SIS", "SGRD",
                                        "TSX",  "NYS+", "CBOT", "HELN", "HEL+", "ENXT", "XTRA"};
    static const char* const kOther[] = {"LIFF", "CME", "SIS", "SGRD", "TSX", "CBOT", "ENXT", "XTRA"};
    auto in = [&route](const auto& table) {
        return std::any_of(std::begin(table), std::end(table), [&route](const char* r) { return route == r; });
    };
    switch (exchange) {
        case 'Q': return in(kNasdaq);
        case 'N': return in(kNyse);
        case 'A': return in(kAmex);
        // Works the other way round from the tables: every route except HRZG is excluded.
        case 'U': return route != "HRZG";
        default: return in(kOther);
    }
}

// Reads the number at the start of the text: "12.5 x" gives 12.5, and empty or non-numeric text
// gives 0.
double ReadNumber(const pf::Wnd& w) { return std::strtod(w.GetWindowText().c_str(), nullptr); }

}  // namespace

// ---------------------------------------------------------------- route list

void CStockBox::FillRouteList(char listingExchange) {
    if (!m_RouteCombo.GetSafeHwnd()) return;
    m_RouteCombo.ResetContent();
    for (const std::string& route : AvailableRoutes())
        if (!Excluded(listingExchange, route)) m_RouteCombo.AddString(route);

    // The box's own setting comes first, and the document's route counts when that setting is
    // empty. The copy is taken before the settings are overwritten below.
    std::string wanted = m_Settings.route;
    if (wanted.empty())
        if (CStockBoxDoc* doc = GetStockDoc()) wanted = doc->GetRoute();
    const int count = m_RouteCombo.GetCount();
    int sel = -1;
    for (int i = 0; i < count && sel < 0; ++i)
        if (m_RouteCombo.GetLBText(i) == wanted) sel = i;
    // A wanted route that was filtered out gives way to the first entry, which then also replaces
    // m_Settings.route.
    if (sel < 0 && count > 0) sel = 0;
    if (sel >= 0) {
        m_RouteCombo.SetCurSel(sel);
        m_nRouteSel = sel;
        CopyBoxText(m_Settings.route, m_RouteCombo.GetLBText(sel));
    } else {
        m_RouteCombo.SetCurSel(-1);
        m_RouteCombo.SetWindowText("");
        m_Settings.route[0] = '\0';
    }
    // Runs for an empty list too, then with an empty route, so the rules follow whatever the combo
    // now shows.
    ApplyRouteRules(m_Settings.route);
}

// ---------------------------------------------------------------- position text

CStockBox::PositionFigures CStockBox::ComputePosition(std::string_view symbol) const {
    const StockPositionFigures f = ComputeStockPosition(symbol);
    return PositionFigures{f.longFree, f.shortOpen};
}

// Builds the long and short text, puts it behind the title's head and resets the order quantity
// from the same figures. A call can therefore replace a quantity the user has typed.
void CStockBox::UpdatePositionText(const char* symbolKey) {
    const std::string symbol = symbolKey != nullptr ? symbolKey : "";
    if (symbol.empty() && m_strDescription.empty()) return;
    const PositionFigures f = ComputePosition(symbol);

    char longText[48] = "";
    if (f.longFree != 0) std::snprintf(longText, sizeof longText, "Long %d ", f.longFree);
    std::string text;
    if (f.shortOpen == 0) {
        text = std::string(longText) + " " + m_strDescription;
    } else {
        char mid[64];
        std::snprintf(mid, sizeof mid, " Short %d ", f.shortOpen);
        text = std::string(longText) + mid + m_strDescription;
    }

    std::string head = m_strTitle;
    // Cuts the title at its first '-' and drops the blank before it, so repeated calls don't pile
    // up texts. In "IBM -- Long 300 " the dash is at 4, the head is cut to 3 characters and "IBM"
    // remains.
    const size_t dash = head.find('-');
    if (dash != std::string::npos) head.resize(dash > 0 ? dash - 1 : 0);
    m_strTitle = head + " -- " + text;
    PostMessage(WM_TITLE_UPDATE, 0, 0);

    // Without a document the box acts as in mode 1 and keeps its current quantity as the default.
    int mode = 1;
    int defaultQty = m_Settings.quantity;
    if (CStockBoxDoc* doc = GetStockDoc()) {
        mode = doc->GetDefaultQuantityMode();
        defaultQty = doc->GetDefaultQuantity();
    }
    // In mode 1 a free long position wins, then an open short, then the default: 300 long gives
    // 300, no long and 200 short gives 200, flat gives the default. Mode 0 takes the default
    // whatever the position.
    if (mode == 1 && f.longFree > 0) m_Settings.quantity = f.longFree;
    else if (mode == 0 || f.shortOpen == 0) m_Settings.quantity = defaultQty;
    else m_Settings.quantity = f.shortOpen;
    SetEditInt(m_QuantityEdit, m_Settings.quantity);
}

// ---------------------------------------------------------------- step buttons

void CStockBox::OnQuantityUp() {
    // The edit is read first, so a typed quantity is what gets stepped; it stays in the settings
    // even when the step is refused.
    m_Settings.quantity = static_cast<int>(ReadNumber(m_QuantityEdit));
    // Added as long long, because the sum of two ints near the top of the range would overflow
    // before it could be compared.
    const long long next = static_cast<long long>(m_Settings.quantity) + m_Settings.quantityStep;
    if (next <= 2147483647LL) {
        m_Settings.quantity = static_cast<int>(next);
        SetEditInt(m_QuantityEdit, m_Settings.quantity);
    }
    FocusSymbol();
}

void CStockBox::OnQuantityDown() {
    m_Settings.quantity = static_cast<int>(ReadNumber(m_QuantityEdit));
    const long long next = static_cast<long long>(m_Settings.quantity) - m_Settings.quantityStep;
    // The quantity must stay above zero: 100 less a step of 100 is refused and the edit keeps 100.
    if (next > 0) {
        m_Settings.quantity = static_cast<int>(next);
        SetEditInt(m_QuantityEdit, m_Settings.quantity);
    }
    FocusSymbol();
}

void CStockBox::OnPriceUp() {
    m_dPrice = ReadNumber(m_PriceEdit) + m_Settings.priceStep;
    SetEditPrice(m_dPrice);
    FocusSymbol();
}

void CStockBox::OnPriceDown() {
    const double price = ReadNumber(m_PriceEdit);
    // Steps of a cent in binary leave crumbs: what is not at least a hundredth of a cent is 0.
    if (price - m_Settings.priceStep > 1e-6) {
        m_dPrice = price - m_Settings.priceStep;
        SetEditPrice(m_dPrice);
    } else {
        // The step is refused and the edit is not rewritten: 0.01 less a step of 0.01 leaves the
        // price at 0.01.
        m_dPrice = price;
    }
    FocusSymbol();
}

// ---------------------------------------------------------------- combos

void CStockBox::OnOrderTypeChange() {
    m_nOrderTypeSel = m_OrderTypeCombo.GetCurSel();
    // With nothing selected the index is negative and the earlier order type stays, so the test
    // below still runs on a known type.
    if (m_nOrderTypeSel >= 0) CopyBoxText(m_Settings.orderType, m_OrderTypeCombo.GetLBText(m_nOrderTypeSel));
    const std::string type = m_Settings.orderType;
    // These types carry no price of the user's own: the price edit is locked, the MMID is cleared
    // in both the edit and the member, and the feed's last price is filled in. Going back to
    // another type unlocks the edit but restores neither value.
    if (type == "MKT" || type == "MOO" || type == "MOC") {
        m_PriceEdit.EnableWindow(false);
        m_MmidEdit.SetWindowText("");
        m_strMmid.clear();
        m_dPrice = m_Feed.Last();
        SetEditPrice(m_dPrice);
    } else {
        m_PriceEdit.EnableWindow(true);
    }
    FocusSymbol();
}

void CStockBox::OnQualifierChange() {
    m_nQualifierSel = m_QualifierCombo.GetCurSel();
    if (m_nQualifierSel >= 0) CopyBoxText(m_Settings.qualifier, m_QualifierCombo.GetLBText(m_nQualifierSel));
    FocusSymbol();
}

void CStockBox::OnRouteChange() {
    m_nRouteSel = m_RouteCombo.GetCurSel();
    if (m_nRouteSel >= 0) CopyBoxText(m_Settings.route, m_RouteCombo.GetLBText(m_nRouteSel));
    // The same rules as after FillRouteList, so a picked route and a filled-in one leave the
    // controls in the same state.
    ApplyRouteRules(m_Settings.route);
    FocusSymbol();
}

void CStockBox::OnTifChange() {
    m_nTifSel = m_TifCombo.GetCurSel();
    if (m_nTifSel >= 0) CopyBoxText(m_Settings.tif, m_TifCombo.GetLBText(m_nTifSel));
    const std::string tif = m_Settings.tif;
    if (tif == "MIN" || tif == "SEC") {
        m_TifPeriodEdit.EnableWindow(true);
        // The period comes from the document again on each change to MIN or SEC, replacing one
        // typed before; without a document the settings' value is shown.
        if (CStockBoxDoc* doc = GetStockDoc()) m_Settings.tifPeriod = doc->GetTifPeriod();
        SetEditInt(m_TifPeriodEdit, m_Settings.tifPeriod);
    } else {
        m_TifPeriodEdit.EnableWindow(false);
    }
    FocusSymbol();
}

void CStockBox::OnDisplayChange() { FocusSymbol(); }
