// The stock box's route rules (what each route accepts), the Level II double clicks, the order
// defaults sheet, the arrow-key price steps and the quantity and MMID edits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ordertools/OrderDefaultsSheet.h"
#include "ordertools/StopOrderDlg.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace {

// One route's accepted choices, as the texts shown in the three combos. List order matters twice:
// it is the order the user sees, and the first entry is what RefillAndSelect takes when the
// current text isn't accepted, so put the safe default of a new route first.
struct RouteRule {
    std::vector<const char*> qualifiers, types, tifs;
};

// Matches the route name exactly, case included. The tables are function statics, so the returned
// reference stays valid and callers needn't copy. A name without its own table, such as THRD or
// ATDS from RouteOfMmid, gets `other`: LMT or MKT, with DAY, MIN or IOC.
const RouteRule& RuleOf(std::string_view route) {
    static const RouteRule arca{{"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule snet{{"AON"}, {"LMT"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule inet{{"ANY"}, {"LMT"}, {"DAY", "SEC", "IOC"}};
    static const RouteRule redi{{"ANY"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule mlnj{{"ANY", "AON"}, {"LMT", "MKT", "MOC"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule amex{{"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule nyse{{"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule heln{{"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule smon{{"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "IOC"}};
    static const RouteRule brut{{"ANY", "AON"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule bamm{{"ANY", "AON"}, {"LMT", "MKT", "MOO", "MOC"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule inca{{"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}};
    static const RouteRule other{{"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}};
    if (route == "ARCA") return arca;
    if (route == "SNET") return snet;
    if (route == "INET") return inet;
    if (route == "REDI" || route == "GNET") return redi;
    if (route == "MLNJ") return mlnj;
    if (route == "AMEX" || route == "HELA" || route == "NITE") return amex;
    if (route == "NYSE") return nyse;
    if (route == "HELN") return heln;
    if (route == "SMON") return smon;
    if (route == "BRUT") return brut;
    if (route == "BAMM") return bamm;
    if (route == "INCA") return inca;
    return other;
}

// Refills `combo` and selects `wanted` (or `fallback` when `wanted` is empty), else the first
// entry; `value` becomes the selected text. Returns the selected index (-1 for an empty list).
template <size_t N>
int RefillAndSelect(pf::ComboBox& combo, const std::vector<const char*>& items, char (&value)[N],
                    const char* fallback) {
    combo.ResetContent();
    for (const char* item : items) combo.AddString(item);
    // Copied before `value` is overwritten below. When `fallback` is empty too, nothing matches
    // and the first entry wins, which is how an unset order type becomes LMT.
    const std::string wanted = value[0] != '\0' ? std::string(value) : std::string(fallback);
    int sel = -1;
    for (size_t i = 0; i < items.size() && sel < 0; ++i)
        if (wanted == items[i]) sel = static_cast<int>(i);
    // An unaccepted text is replaced, not kept. With "ANY" in `value`, a switch to SNET finds just
    // "AON", so index 0 is selected and `value` becomes "AON". A later switch to AMEX keeps "AON",
    // because that list has it; a switch to ARCA turns it back into "ANY".
    if (sel < 0 && !items.empty()) sel = 0;
    combo.SetCurSel(sel);
    // Writing the choice back keeps the settings equal to what the combo shows. An empty list
    // leaves an empty text.
    CopyBoxText(value, sel >= 0 ? items[static_cast<size_t>(sel)] : "");
    return sel;
}

// The route that a Level II MMID stands for.
std::string RouteOfMmid(std::string_view mmid) {
    static const char* const kSelf[] = {"ARCA", "HRZC", "BRUT", "INET", "ATDS", "BAMM", "NITE",
                                        "REDI", "SNET", "THRD", "TRIM", "HRZF", "GNET", "CME",
                                        "SIS",  "NYSE", "AMEX", "INCA", "SGRD", "HELN", "HELA"};
    for (const char* r : kSelf)
        if (mmid == r) return r;
    if (mmid == "nybk") return "NYSE";
    if (mmid == "CINN" || mmid == "isbk") return "INET";
    if (mmid == "arbk" || mmid == "PACF") return "ARCA";
    if (mmid == "inbk" || mmid == "ADFN") return "INCA";
    return "SMON";
}

}  // namespace

// ---------------------------------------------------------------- route rules

void CStockBox::ApplyRouteRules(const char* route) {
    if (route == nullptr || route[0] == '\0') return;
    const std::string r = route;
    const RouteRule& rule = RuleOf(r);
    CStockBoxSettings& s = m_Settings;
    // The lists are refilled below from the route's table; the box's texts decide the choice.
    char defaultQualifier[5] = "ANY";
    char defaultTif[5] = "DAY";
    // The document's defaults matter just when the box's own text is empty, since RefillAndSelect
    // prefers a text already set. Without a document, ANY and DAY stand in.
    if (CStockBoxDoc* doc = GetStockDoc()) {
        CopyBoxText(defaultQualifier, doc->GetQualifier());
        CopyBoxText(defaultTif, doc->GetTif());
    }

    // Just SNET takes an MMID. For other routes the member and the field are cleared together, so
    // an MMID entered for SNET doesn't linger after a route change.
    if (r == "SNET") {
        m_MmidEdit.EnableWindow(true);
    } else {
        m_strMmid.clear();
        m_MmidEdit.SetWindowText("");
        m_MmidEdit.EnableWindow(false);
    }
    m_PriceEdit.EnableWindow(true);

    m_nQualifierIndex = RefillAndSelect(m_QualifierCombo, rule.qualifiers, s.qualifier, defaultQualifier);
    m_nQualifierSel = m_nQualifierIndex;
    m_nTifSel = RefillAndSelect(m_TifCombo, rule.tifs, s.tif, defaultTif);
    // Read after the refill, which may have replaced the text. The period applies to MIN and SEC
    // alone: a "SEC" carried from INET to ARCA has become "DAY" by now, and the period edit is
    // disabled.
    const std::string tif = s.tif;
    m_TifPeriodEdit.EnableWindow(tif == "MIN" || tif == "SEC");
    m_nOrderTypeIndex = RefillAndSelect(m_OrderTypeCombo, rule.types, s.orderType, "");
    m_nOrderTypeSel = m_nOrderTypeIndex;

    // A market type has no price to type, so the field is locked and shows the last trade price.
    // This overwrites m_dPrice; a caller with its own price must set it after this call, as
    // TakeLevel2Row does.
    if (IsMarketOrderType(s.orderType)) {
        m_PriceEdit.EnableWindow(false);
        m_strMmid.clear();
        m_MmidEdit.SetWindowText("");
        m_dPrice = QuoteForOrders().last;
        SetEditPrice(m_dPrice);
    } else {
        m_PriceEdit.EnableWindow(true);
    }
    m_DisplayCombo.EnableWindow(r == "INET");

    // Order buttons need a symbol and a server lock count of zero; otherwise all six are disabled.
    if (m_szSymbol[0] != '\0' && g_ServerLock.load() == 0) {
        m_BuyButton.EnableWindow(true);
        m_SellButton.EnableWindow(true);
        m_StopButton.EnableWindow(true);
        // The blank matches none of the letters tested below, so without an engine or an account
        // the Short button is left as it was.
        char account = ' ';
        if (g_TradeEngine != nullptr)
            if (auto a = g_TradeEngine->GetAccount()) account = a->GetAccountType();
        if (account == 'D' || account == 'P' || account == 'S') {
            // For these account types, shorting is offered unless the quote's short status is T in
            // either case.
            const char status = QuoteForOrders().shortStatus;
            m_ShortButton.EnableWindow(status != 'T' && status != 't');
        }
        m_ReserveButton.EnableWindow(true);
        m_CancelButton.EnableWindow(true);
    } else {
        DisableOrderButtons();
    }
}

void CStockBox::ReapplyRouteRules() { ApplyRouteRules(m_Settings.route); }

void CStockBox::DisableOrderButtons() {
    // The casts give the braced list one element type. The handle test skips buttons whose windows
    // don't exist, so this can run before they are created.
    for (pf::Wnd* b : {static_cast<pf::Wnd*>(&m_BuyButton), static_cast<pf::Wnd*>(&m_SellButton),
                       static_cast<pf::Wnd*>(&m_ShortButton), static_cast<pf::Wnd*>(&m_ReserveButton),
                       static_cast<pf::Wnd*>(&m_CancelButton), static_cast<pf::Wnd*>(&m_StopButton)})
        if (b->GetSafeHwnd()) b->EnableWindow(false);
}

// ---------------------------------------------------------------- Level II double clicks

namespace {

// Turns the selected quote row into order entry: the MMID in column 2 picks the route, and column
// 3 gives the price. The steps depend on order, because ApplyRouteRules can clear the MMID and
// replace the price.
void TakeLevel2Row(CStockBox& box, CMontageListCtrl& list) {
    const int row = list.GetNextItem(-1, pf::LVNI_SELECTED);
    if (row < 0 || row >= list.GetRowCount()) return;
    const std::string mmid = list.GetRowText(row, 2);
    std::string priceText = list.GetRowText(row, 3);
    if (priceText.size() > 29) priceText.resize(29);
    // A blank row (no quote) has nothing to take.
    if (mmid.empty() && priceText.empty()) return;

    const std::string route = RouteOfMmid(mmid);
    // Set before ApplyRouteRules, which keeps it for SNET and clears it for another route. That
    // also covers SNET being absent from the combo, where the first route is taken instead.
    box.m_strMmid = route == "SNET" ? mmid.substr(0, 4) : std::string();
    const int at = box.m_RouteCombo.FindStringExact(-1, route);
    const int count = box.m_RouteCombo.GetCount();
    // A route the combo doesn't offer falls back to its first entry. With an empty combo, the
    // selection is -1 and the route text is empty, so ApplyRouteRules returns at once.
    const int sel = at >= 0 ? at : (count > 0 ? 0 : -1);
    box.m_RouteCombo.SetCurSel(sel);
    box.m_nRouteSel = sel;
    CopyBoxText(box.m_Settings.route, sel >= 0 ? box.m_RouteCombo.GetLBText(sel) : std::string());
    box.ApplyRouteRules(box.m_Settings.route);

    // Written after the route rules so that the row's values win: for a market type, they have
    // just put the last trade price in the field.
    box.m_MmidEdit.SetWindowText(box.m_strMmid);
    box.m_dPrice = std::strtod(priceText.c_str(), nullptr);
    box.m_PriceEdit.SetWindowText(priceText);
    if (box.m_SymbolEdit.GetSafeHwnd()) box.m_SymbolEdit.SetFocus();
}

}  // namespace

void CStockBox::OnBidListDoubleClick(pf::NMHDR*, pf::LRESULT* result) {
    TakeLevel2Row(*this, m_BidList);
    if (result != nullptr) *result = 0;
}

void CStockBox::OnAskListDoubleClick(pf::NMHDR*, pf::LRESULT* result) {
    TakeLevel2Row(*this, m_AskList);
    if (result != nullptr) *result = 0;
}

// ---------------------------------------------------------------- order defaults

void CStockBox::OnSetDefaults() {
    CStockBoxDoc* doc = GetStockDoc();
    CStockBoxSettings& s = m_Settings;
    CTradePropertySheet sheet("Set Default", GetParentFrame());
    CTradeGeneralPage& p = sheet.m_generalPage;
    p.m_defaultQty = s.quantity;
    p.m_qtyStep = s.quantityStep;
    p.m_priceBase = s.defaultPriceSource;
    p.m_priceOffset = s.priceStep;
    // The page starts from the document's default route, as the box's own route may have been
    // changed by a Level II double click.
    p.m_route = doc != nullptr ? doc->GetRoute() : std::string(s.route);
    p.m_qualifier = s.qualifier;
    p.m_type = s.orderType;
    p.m_tifText = s.tif;
    p.m_minutes = s.tifPeriod;
    p.m_upStep = s.upStep;
    p.m_downStep = s.downStep;
    p.m_rightStep = s.rightStep;
    p.m_leftStep = s.leftStep;
    p.m_shortMode = s.downtickMode;
    p.m_bidOffset = s.downtickAmount;
    p.m_closingFlag = doc != nullptr ? doc->GetDefaultQuantityMode() : 0;
    p.m_levelWidth = doc != nullptr ? doc->GetPriceLevelWidth() : 0;
    p.m_marketLetter = QuoteForOrders().listingExchange;
    if (g_TradeEngine != nullptr) {
        p.m_pAccount = g_TradeEngine->GetAccount().get();
        p.m_tradeType = CurrentTradeType() == 'C' ? "CASH" : "MARGIN";
    }

    if (sheet.DoModal() == pf::IDOK) {
        s.quantity = p.m_defaultQty;
        s.quantityStep = p.m_qtyStep;
        CopyBoxText(s.defaultPriceSource, p.m_priceBase);
        s.priceStep = p.m_priceOffset;
        CopyBoxText(s.qualifier, p.m_qualifier);
        CopyBoxText(s.tif, p.m_tifText);
        CopyBoxText(s.orderType, p.m_type);
        s.tifPeriod = p.m_minutes;
        s.upStep = p.m_upStep;
        s.downStep = p.m_downStep;
        s.rightStep = p.m_rightStep;
        s.leftStep = p.m_leftStep;
        s.downtickMode = p.m_shortMode;
        s.downtickAmount = p.m_bidOffset;
        const int levelWidth = p.m_levelWidth;
        // The document gets the user's choices before ApplyRouteRules adjusts the box's copy.
        // Picking AON with ARCA passes AON to the document, while the box ends with ANY. Without a
        // document, the choices reach this box alone.
        if (doc != nullptr) {
            doc->SetDefaultQuantity(s.quantity);
            doc->SetQuantityStep(s.quantityStep);
            doc->SetDefaultPriceSource(s.defaultPriceSource);
            doc->SetPriceStep(s.priceStep);
            doc->SetQualifier(s.qualifier);
            doc->SetTif(s.tif);
            doc->SetOrderType(s.orderType);
            doc->SetTifPeriod(s.tifPeriod);
            doc->SetUpStep(s.upStep);
            doc->SetDownStep(s.downStep);
            doc->SetRightStep(s.rightStep);
            doc->SetLeftStep(s.leftStep);
            doc->SetDowntickMode(s.downtickMode);
            doc->SetDowntickAmount(s.downtickAmount);
            doc->SetDefaultQuantityMode(p.m_closingFlag);
            doc->SetRoute(p.m_route.c_str());
            doc->SetPriceLevelWidth(levelWidth);
        }
        for (CMontageListCtrl* list : {&m_BidList, &m_AskList}) {
            // The width is in hundredths of a price unit: 5 becomes a level step of 0.05.
            // Recoloring follows so that rows already listed use the new step.
            list->SetLevelStep(levelWidth * 0.01);
            list->RecolorLevels();
        }
        Invalidate();

        const int at = m_RouteCombo.FindStringExact(-1, p.m_route);
        // If the combo lacks the picked route, the box stays on its current one, and the rules
        // below are applied to that.
        if (at >= 0) {
            m_RouteCombo.SetCurSel(at);
            m_nRouteSel = at;
            CopyBoxText(s.route, p.m_route);
        }
        ApplyRouteRules(s.route);

        // Taken after ApplyRouteRules, which may have changed the TIF. The period is written here
        // because the route rules enable its edit but don't fill it.
        const std::string tif = s.tif;
        const bool minutes = tif == "MIN" || tif == "SEC";
        m_TifPeriodEdit.EnableWindow(minutes);
        if (minutes) SetEditInt(m_TifPeriodEdit, s.tifPeriod);
        SetEditInt(m_QuantityEdit, s.quantity);
        // The price base is the feed's to follow from now on.
        SyncFeedOptions();
    }
    FocusSymbol();
}

// ---------------------------------------------------------------- price keys and edits

namespace {

// The price edit posts the arrow keys with 0; the quantity edit posts the same messages with 1.
constexpr pf::WPARAM kFromPriceEdit = 0;

}  // namespace

// The four arrow handlers share this shape: messages from the quantity edit are ignored, and 1 is
// returned for either source.
pf::LRESULT CStockBox::OnPriceKeyUp(pf::WPARAM source, pf::LPARAM) {
    if (source == kFromPriceEdit) StepPrice(m_Settings.upStep);
    return 1;
}

pf::LRESULT CStockBox::OnPriceKeyDown(pf::WPARAM source, pf::LPARAM) {
    if (source == kFromPriceEdit) StepPrice(m_Settings.downStep);
    return 1;
}

pf::LRESULT CStockBox::OnPriceKeyRight(pf::WPARAM source, pf::LPARAM) {
    if (source == kFromPriceEdit) StepPrice(m_Settings.rightStep);
    return 1;
}

pf::LRESULT CStockBox::OnPriceKeyLeft(pf::WPARAM source, pf::LPARAM) {
    if (source == kFromPriceEdit) StepPrice(m_Settings.leftStep);
    return 1;
}

// Starts from the text in the field, not m_dPrice, so a price just typed counts. The step is added
// as stored, so its sign sets the direction: 10.25 with a step of -0.01 gives 10.24. Empty or
// non-numeric text counts as 0.
void CStockBox::StepPrice(double step) {
    // The field may show 0 or less after a step; the order buttons refuse such a price.
    m_dPrice = std::strtod(m_PriceEdit.GetWindowText().c_str(), nullptr) + step;
    SetEditPrice(m_dPrice);
}

// Parsing stops at the first character that isn't part of a number, so "300x" gives 300 and an
// empty field gives 0. A minus sign is kept.
void CStockBox::OnQuantityChange() {
    std::string text = m_QuantityEdit.GetWindowText();
    if (text.size() > 20) text.resize(20);
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Clamped before narrowing, since a larger value wouldn't fit an int: 9999999999 becomes
    // 2147483647. The lower limit is -2147483647, so the stored quantity can be negated without
    // overflow.
    m_Settings.quantity = static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
}

void CStockBox::OnMmidChange() {
    const std::string text = m_MmidEdit.GetWindowText();
    // A separator typed here would shift the fields of the order frame: the edit keeps the
    // last good text.
    if (HasFrameSeparator(text)) {
        // m_strMmid still holds the text from before this edit, so writing it back undoes the
        // whole change, not just the separator.
        m_MmidEdit.SetWindowText(m_strMmid);
        return;
    }
    m_strMmid = text;
}
