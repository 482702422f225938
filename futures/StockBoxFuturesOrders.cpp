// The futures order box's order entry: quantity, price, order type, time in force and route,
// the route and order-type lists its contract allows, Buy, Sell and the Cancel of the box's
// last order, and the defaults. Every order leaves through the futures tickets the DOM uses
// (CFuturesDepth::FillFuturesTicket / SendFuturesTicket), so it is confirmed, kept among the
// working orders and posted the same way.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "futures/FuturesDepth.h"
#include "futures/StockBoxFuturesOrders.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/OrderGate.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Turns what the user enters in the box into futures tickets and keeps its controls in step with
// the contract. Edits and list choices are copied into members such as orderQuantity, orderPrice,
// orderType, tifText and route, and orders are built from those; the stop limit alone is read from
// its control when needed. Buy and Sell run CheckOrderEntry, FillOrderTicket and SendBoxTicket in
// that order. FillOrderTicket also records the ticket's id, which Cancel later looks up among the
// engine's working orders. FillRoutes should run before ApplyDefaults, since the defaults are
// matched against the entries already in the order-type list.
constexpr size_t kSymbolChars = 60;
constexpr size_t kNumberChars = 20;
constexpr size_t kLimitChars = 30;

}  // namespace

// ---------------------------------------------------------------- rules without a window

namespace futures_box {

// Narrows the available routes to those the exchange code allows: 'C' leaves only CME, 'O' only
// CBOT, and other codes leave CBOT, LIFF and CME. The order of the available routes is kept, and
// the result is empty when none of them fits.
std::vector<std::string> OfferedRoutes(char exchangeCode) {
    auto offered = [exchangeCode](std::string_view r) {
        if (exchangeCode == 'C') return r == "CME";
        if (exchangeCode == 'O') return r == "CBOT";
        return r == "CBOT" || r == "LIFF" || r == "CME";
    };
    std::vector<std::string> out;
    for (std::string& r : AvailableRoutes())
        if (offered(r)) out.push_back(std::move(r));
    return out;
}

// The texts shown to the user, not the type codes stored in orderType. An empty result means the
// route has no list of its own, and FillRoutes then leaves the control as it is.
std::vector<std::string> OrderTypeList(std::string_view route) {
    if (route == "CME") return {"LMT", "MKT", "STOP LMT"};
    if (route == "CBOT") return {"LMT", "MKT", "STOP", "STOP LMT"};
    return {};
}

// Two list texts differ from their codes: "STOP" becomes "STP" and "STOP LMT" becomes "STL".
// Others, such as "LMT", pass through unchanged. ListTextOfType is the inverse, and a new type
// with a separate code needs both.
std::string TypeOfListText(std::string_view text) {
    if (text == "STOP") return "STP";
    if (text == "STOP LMT") return "STL";
    return std::string(text);
}

std::string ListTextOfType(std::string_view type) {
    if (type == "STP") return "STOP";
    if (type == "STL") return "STOP LMT";
    return std::string(type);
}

// Takes a type code and compares by its list text. With the CME list, "STL" becomes "STOP LMT" and
// gives 2, while "STP" becomes "STOP", which is not there, and gives -1.
int EntryOfType(const std::vector<std::string>& list, std::string_view type) {
    const std::string text = ListTextOfType(type);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    return -1;
}

// Builds the key in the form symbol is compared in: text without a colon gets the prefix "US", so
// "ABC" gives "USABC", and otherwise the first colon is dropped, so "XX:ABC" gives "XXABC".
std::string TypedSymbolKey(std::string_view typed) {
    typed = typed.substr(0, std::min(typed.size(), kSymbolChars));
    const size_t colon = typed.find(':');
    if (colon == std::string_view::npos) return "US" + std::string(typed);
    return std::string(typed.substr(0, colon)) + std::string(typed.substr(colon + 1));
}

// Each text starts with its own code letter, which is why FillOrderTicket can pass tifText[0] as
// the code. Keep that true when adding one. Unknown codes become "DAY".
const char* TifTextOf(char code) {
    switch (code) {
        case 'M': return "MIN";
        case 'S': return "SEC";
        case 'G': return "GTC";
        case 'I': return "IOC";
        default: return "DAY";
    }
}

// The template's base letter picks the last, bid or ask price, and the template then applies its
// own offset. Another letter gives no price at all rather than 0, so the caller can tell a bad
// template from a zero price.
std::optional<double> TemplatePrice(const CAccelOrderOb& tpl, double last, double bid, double ask) {
    switch (tpl.GetPriceBase()) {
        case 'L': return tpl.ApplyOffset(last);
        case 'B': return tpl.ApplyOffset(bid);
        case 'A': return tpl.ApplyOffset(ask);
        default: return std::nullopt;
    }
}

}  // namespace futures_box

// ---------------------------------------------------------------- the box's fields

namespace {

constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);
constexpr pf::COLORREF kSentColor = pf::RGB(128, 0, 0);

void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

std::string Cut(std::string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

// The entries of a list control, whichever kind the form made it.
std::vector<std::string> ListEntries(pf::Wnd* w) {
    std::vector<std::string> out;
    // A cast of a null pointer gives null, so a control that is missing or of another kind yields
    // an empty list instead of a failure. The helpers below rely on the same behaviour.
    if (auto* c = dynamic_cast<pf::ComboBox*>(w))
        for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetLBText(i));
    else if (auto* l = dynamic_cast<pf::ListBox*>(w))
        for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetText(i));
    return out;
}

// Replaces the whole content, so callers choose the selection again afterwards with SelectEntry.
void FillList(pf::Wnd* w, const std::vector<std::string>& entries) {
    if (auto* c = dynamic_cast<pf::ComboBox*>(w)) {
        c->ResetContent();
        for (const std::string& e : entries) c->AddString(e);
    } else if (auto* l = dynamic_cast<pf::ListBox*>(w)) {
        l->ResetContent();
        for (const std::string& e : entries) l->AddString(e);
    }
}

void SelectEntry(pf::Wnd* w, int index) {
    if (auto* c = dynamic_cast<pf::ComboBox*>(w)) c->SetCurSel(index);
    else if (auto* l = dynamic_cast<pf::ListBox*>(w)) l->SetCurSel(index);
}

// Empty text stands for no selection as well as for a missing control, since the index is below
// zero when nothing is selected.
std::string SelectedEntry(pf::Wnd* w) {
    if (auto* c = dynamic_cast<pf::ComboBox*>(w)) {
        const int i = c->GetCurSel();
        return i >= 0 ? c->GetLBText(i) : std::string();
    }
    if (auto* l = dynamic_cast<pf::ListBox*>(w)) {
        const int i = l->GetCurSel();
        return i >= 0 ? l->GetText(i) : std::string();
    }
    return {};
}

int IndexOf(const std::vector<std::string>& list, std::string_view text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    return -1;
}

// Always ends the text with a zero byte and cuts what does not fit: a 4-byte field given "ABCDE"
// holds "ABC". The size must be at least 1, or size - 1 would wrap around, and the text must not
// lie inside dest, because memcpy does not allow overlap.
void CopyText(char* dest, size_t size, std::string_view text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

}  // namespace

// Callers that change statusColor do so before calling, so that the repaint requested here follows
// the change.
void CStockBoxFuturesView::ShowStatus(const std::string& text) {
    if (pf::Wnd* w = GetDlgItem(IDC_FB_STATUS)) {
        w->SetWindowText(text);
        w->Invalidate();
    }
}

// Before the edit control has a window, the text counts as empty.
std::string CStockBoxFuturesView::TypedSymbolText() const {
    return symbolEdit.GetSafeHwnd() != pf::HWND{} ? symbolEdit.GetWindowText() : std::string();
}

// Guards against ordering the loaded contract while the field already names another one. An empty
// field gives the key "US", so it does not match a box without a symbol.
bool CStockBoxFuturesView::TypedSymbolMatches() const {
    return futures_box::TypedSymbolKey(Cut(TypedSymbolText(), kSymbolChars)) == symbol;
}

void CStockBoxFuturesView::EnableControl(int id, bool on) {
    if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CStockBoxFuturesView::SetFieldText(int id, const std::string& text) {
    if (pf::Wnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

// Fraction mode 1 writes the compact fraction form; other modes write six decimals, so 1.5 becomes
// "1.500000".
std::string CStockBoxFuturesView::PriceEditText(double price) const {
    if (fractionMode == 1) return FormatFractionPriceCompact(price, +1, fractionCode);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", price);
    return buf;
}

namespace {

// Leaves value untouched when nothing could be read, so callers must go by the result and not by
// the number.
bool Take(const std::optional<double>& v, double& value) {
    if (v) value = *v;
    return v.has_value();
}

}  // namespace

// Reads with the given fraction code whatever mode the box is in, whereas ReadEntryPrice follows
// the box's own notation.
bool CStockBoxFuturesView::ParseTypedFraction(char code, std::string_view text, double& value) const {
    return Take(CFuturesDepth::ReadTypedPrice(text, 1, code), value);
}

bool CStockBoxFuturesView::ReadEntryPrice(std::string_view text, double& value) const {
    return Take(CFuturesDepth::ReadTypedPrice(text, fractionMode, fractionCode), value);
}

// ---------------------------------------------------------------- quantity and price

void CStockBoxFuturesView::ShowQuantity() { SetFieldText(IDC_FB_QUANTITY, std::to_string(orderQuantity)); }

void CStockBoxFuturesView::OnQuantityEditChange() {
    const long long v = std::atoll(Cut(ControlText(IDC_FB_QUANTITY), kNumberChars).c_str());
    // The quantity is held in 32 bits, so a larger number is clamped rather than wrapped:
    // "3000000000" becomes 2147483647. Text that does not start with a number reads as 0, which
    // CheckOrderEntry refuses.
    orderQuantity = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void CStockBoxFuturesView::TakeTypedFields(std::vector<std::string>& notTaken) {
    if (CStockBoxFuturesViewDoc* doc = GetBoxDoc())
        CFuturesDepth::TakeTypedQuantity(ControlText(IDC_FB_QUANTITY), doc->useDefaultQuantity, doc->defaultQuantity,
                                         notTaken);
}

void CStockBoxFuturesView::OnQuantityUp() {
    // The limit is subtracted rather than the step added, because the sum could overflow. With a
    // step of 10 and a quantity of 2147483640 the bound is 2147483637, so the quantity stays.
    if (orderQuantity <= INT32_MAX - quantityStep) {
        orderQuantity += quantityStep;
        ShowQuantity();
    }
    FocusSymbolEdit();
}

void CStockBoxFuturesView::OnQuantityDown() {
    // A step that would pass below zero is dropped, not shortened: 5 with a step of 10 stays 5.
    // Reaching exactly 0 is allowed here and refused when an order is placed.
    if (orderQuantity - quantityStep >= 0) {
        orderQuantity -= quantityStep;
        ShowQuantity();
    }
    FocusSymbolEdit();
}

// A price typed as the labels show it ("105 16") reads as its compact form; any other text that
// is not a price of the notation is refused until it is mended, rather than read as a number.
void CStockBoxFuturesView::OnPriceEditChange() {
    const std::string text = Cut(ControlText(IDC_FB_PRICE), kNumberChars);
    // Without a known fraction code the text cannot be interpreted, so the price and the refusal
    // flag keep their earlier values.
    if (fractionMode == 1 && !IsFractionCode(fractionCode)) return;
    // A blank field is a price of 0, not bad text. Clearing the flag makes CheckOrderEntry report
    // the missing price instead of an unreadable one.
    if (text.find_first_not_of(' ') == std::string::npos) {
        orderPrice = 0;
        priceTextRefused = 0;
        return;
    }
    if (double v = 0; ReadEntryPrice(text, v)) {
        orderPrice = v;
        priceTextRefused = 0;
    } else {
        // orderPrice keeps its last readable value, so this flag is what stops an order from going
        // out at a price the field no longer shows.
        priceTextRefused = 1;
    }
}

// Reading the text straight back makes orderPrice the value that is displayed, after any rounding
// in the text, and also clears a refusal left by earlier typing.
void CStockBoxFuturesView::ShowOrderPrice() {
    SetFieldText(IDC_FB_PRICE, PriceEditText(orderPrice));
    OnPriceEditChange();
}

void CStockBoxFuturesView::OnPriceUp() {
    // One tick from the stored price: 100 with a tick of 0.25 becomes 100.25.
    orderPrice += tickStep;
    ShowOrderPrice();
    FocusSymbolEdit();
}

void CStockBoxFuturesView::OnPriceDown() {
    // Steps may reach 0 but not go below it.
    if (orderPrice - tickStep < 0) return;
    orderPrice -= tickStep;
    ShowOrderPrice();
    FocusSymbolEdit();
}

// ---------------------------------------------------------------- order type, TIF, route

void CStockBoxFuturesView::OnOrderTypeChange() {
    ApplyOrderType(futures_box::TypeOfListText(SelectedEntry(GetDlgItem(IDC_FB_TYPE))));
    FocusSymbolEdit();
}

// Sets which price fields can be edited for a type code, not a list text. Types starting with 'M'
// lock both price fields, those starting with 'L' open the price alone, "STP" opens it as a stop
// price, and "STL" opens the limit field too. Another code is stored but leaves the controls as
// they were.
void CStockBoxFuturesView::ApplyOrderType(const std::string& type) {
    CopyText(orderType, sizeof orderType, type);
    const bool stop = type == "STP" || type == "STL";
    if (!type.empty() && type[0] == 'M') {
        EnableControl(IDC_FB_PRICE, false);
        EnableControl(IDC_FB_STOP_LIMIT, false);
        SetFieldText(IDC_FB_PRICE_LABEL, "Price");
        // A market order has no price of its own, but CheckOrderEntry still wants one above zero,
        // so the last price stands in. If there is no last price yet, the order is refused there.
        orderPrice = lastPrice;
        std::string text;
        if (fractionMode == 1) {
            text = FormatFractionPriceCompact(lastPrice, +1, fractionCode);
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.7f", lastPrice);
            text = buf;
        }
        SetFieldText(IDC_FB_PRICE, text);
        // Brings orderPrice and the refusal flag in line with the text just written, so bad text
        // typed under the earlier type does not block the market order.
        OnPriceEditChange();
        return;
    }
    if ((!type.empty() && type[0] == 'L') || stop) {
        EnableControl(IDC_FB_PRICE, true);
        EnableControl(IDC_FB_STOP_LIMIT, type == "STL");
        SetFieldText(IDC_FB_PRICE_LABEL, stop ? "StopPrice" : "Price");
    }
}

// Depends on tifText being final, so ApplyDefaults calls it last. MIN and SEC need a period and
// start with 3.
void CStockBoxFuturesView::ApplyTifPeriod() {
    const std::string_view tif = tifText;
    if (tif == "MIN" || tif == "SEC") {
        EnableControl(IDC_FB_PERIOD, true);
        SetFieldText(IDC_FB_PERIOD, "3");
        tifPeriod = 3;
    } else {
        EnableControl(IDC_FB_PERIOD, false);
    }
}

void CStockBoxFuturesView::OnTifChange() {
    CopyText(tifText, sizeof tifText, SelectedEntry(GetDlgItem(IDC_FB_TIF)));
    if (std::string_view(tifText) == "MIN") {
        EnableControl(IDC_FB_PERIOD, true);
        SetFieldText(IDC_FB_PERIOD, "3");
        // Choosing MIN restarts the period at 3 in both the field and the member, replacing one
        // typed earlier.
        tifPeriod = 3;
    } else {
        EnableControl(IDC_FB_PERIOD, false);
    }
    FocusSymbolEdit();
}

void CStockBoxFuturesView::OnRouteChange() {
    CopyText(route, sizeof route, SelectedEntry(GetDlgItem(IDC_FB_ROUTE)));
    FocusSymbolEdit();
}

// Rebuilds the route list for an exchange, then the buttons and the order types, which both depend
// on the route chosen here. Without a live route control nothing changes.
void CStockBoxFuturesView::FillRoutes(char exchange) {
    pf::Wnd* routes = GetDlgItem(IDC_FB_ROUTE);
    if (routes == nullptr || routes->GetSafeHwnd() == pf::HWND{}) return;
    const std::vector<std::string> offered = futures_box::OfferedRoutes(exchange);
    FillList(routes, offered);
    // The current route is kept when it is still offered; otherwise the first one offered is
    // taken. A box on CBOT that gets exchange code 'C' therefore moves to CME if that route is
    // available.
    int chosen = route[0] != '\0' ? IndexOf(offered, route) : -1;
    if (chosen < 0 && !offered.empty()) chosen = 0;
    if (chosen >= 0) {
        SelectEntry(routes, chosen);
        CopyText(route, sizeof route, offered[static_cast<size_t>(chosen)]);
    } else {
        // With no route left, the member is emptied as well as the control, because the order
        // checks test route[0].
        route[0] = '\0';
        SelectEntry(routes, -1);
        routes->SetWindowText("");
    }
    // Orders need both a route and a settlementPrice1 above zero. DisableOrderButtons examines the
    // same two values to explain the refusal.
    if (route[0] != '\0' && quote.settlementPrice1 > 0) EnableOrderButtons();
    else DisableOrderButtons();

    const std::vector<std::string> types = futures_box::OrderTypeList(route);
    if (types.empty()) return;
    pf::Wnd* typeList = GetDlgItem(IDC_FB_TYPE);
    FillList(typeList, types);
    std::string type = orderType;
    int entry = futures_box::EntryOfType(types, type);
    // A type the new route does not list falls back to LMT, the first entry of each list. Going
    // from CBOT to CME with "STP" selected ends this way.
    if (entry < 0) {
        entry = 0;
        type = "LMT";
    }
    SelectEntry(typeList, entry);
    ApplyOrderType(type);
}

void CStockBoxFuturesView::ApplyDefaults() {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    // The document's default quantity counts only when its use is switched on; otherwise the box
    // starts with 1.
    orderQuantity = doc->useDefaultQuantity != 0 ? doc->defaultQuantity : 1;
    quantityStep = doc->quantityStep;
    ShowQuantity();
    CopyText(tifText, sizeof tifText, futures_box::TifTextOf(doc->defaultTif));

    pf::Wnd* typeList = GetDlgItem(IDC_FB_TYPE);
    const std::vector<std::string> types = ListEntries(typeList);
    std::string type = doc->defaultOrderType;
    // The document stores a type code while the control holds list texts, so the code is
    // translated before the search. If it is missing, the first entry is used and turned back into
    // a code.
    int entry = IndexOf(types, futures_box::ListTextOfType(type));
    if (entry < 0 && !types.empty()) {
        entry = 0;
        type = types[0] == "STOP" ? "STP" : types[0];
    }
    SelectEntry(typeList, entry);
    ApplyOrderType(type);

    pf::Wnd* tifList = GetDlgItem(IDC_FB_TIF);
    const std::vector<std::string> tifs = ListEntries(tifList);
    int tifEntry = IndexOf(tifs, tifText);
    // A time in force the list lacks is replaced by its first entry in tifText too, so that orders
    // carry what the list shows.
    if (tifEntry < 0 && !tifs.empty()) {
        tifEntry = 0;
        CopyText(tifText, sizeof tifText, tifs[0]);
    }
    SelectEntry(tifList, tifEntry);
    ApplyTifPeriod();
}

void CStockBoxFuturesView::OnDefaultSettings() {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    CDefaultSettingsDlg dlg(GetParent());
    dlg.m_hide = 1;
    dlg.m_quantity = doc->defaultQuantity;
    dlg.m_tradeCondition = doc->defaultOrderType;
    dlg.m_tifLetter = doc->defaultTif;
    dlg.m_userEnter = doc->useDefaultQuantity;
    dlg.m_openPosition = doc->quantityFromPosition;
    // Leaving the dialog without OK changes neither the document nor the box.
    if (dlg.DoModal() != pf::IDOK) return;
    doc->defaultOrderType = dlg.m_tradeCondition;
    doc->defaultTif = dlg.m_tifLetter;
    useDefaultQuantity = doc->useDefaultQuantity = dlg.m_userEnter;
    quantityFromPosition = doc->quantityFromPosition = dlg.m_openPosition;
    // The entered quantity is kept only when the user switched it on: 5 with the option at 1
    // stores 5, otherwise 1 is stored.
    doc->defaultQuantity = useDefaultQuantity == 1 ? dlg.m_quantity : 1;
    orderQuantity = doc->defaultQuantity;
    ShowQuantity();
    // Reads the document again, so it must follow the assignments above. It also resets the box's
    // order type and time in force to the new defaults.
    ApplyDefaults();
    UpdatePositionText(symbol);
}

// ---------------------------------------------------------------- order buttons

// Disabled buttons say why in the status line, once the box has a contract to trade.
void CStockBoxFuturesView::DisableOrderButtons() {
    for (int id : {IDC_FB_BUY, IDC_FB_SELL, IDC_FB_TRAIL_BUY, IDC_FB_TRAIL_SELL}) EnableControl(id, false);
    std::string reason;
    if (!symbol.empty()) {
        // The first reason that applies is shown: the lock, then the route, then the margins.
        // While priceNotFilled is set, the last two are held back and the buttons are disabled
        // without a text.
        if (g_ServerLock.load() != 0) reason = pf::LoadString(IDS_SERVER_LOCKED);
        else if (route[0] == '\0' && priceNotFilled == 0) reason = pf::LoadString(IDS_ROUTE_UNAVAILABLE);
        else if (!(quote.settlementPrice1 > 0) && priceNotFilled == 0) reason = pf::LoadString(IDS_FUTURES_NO_MARGINS);
    }
    if (!reason.empty()) {
        statusColor = kBlack;
        ShowStatus(reason);
    }
    // Kept so that EnableOrderButtons can recognise this text. It is empty when no reason was
    // shown.
    buttonsReason = reason;
}

void CStockBoxFuturesView::EnableOrderButtons() {
    for (int id : {IDC_FB_BUY, IDC_FB_SELL, IDC_FB_TRAIL_BUY, IDC_FB_TRAIL_SELL}) EnableControl(id, true);
    // Clears the status line only if it still shows the reason written on disabling; an order
    // report or other message that has replaced it stays.
    if (!buttonsReason.empty() && ControlText(IDC_FB_STATUS) == buttonsReason) ShowStatus("");
    buttonsReason.clear();
}

// ---------------------------------------------------------------- tickets

void CStockBoxFuturesView::FillOrderTicket(COrderTicket& ticket, char side) {
    const CFuturesDepth::OrderContract contract{symbol,   quote.GetCurrency(), std::string(formatCode, 1), route,
                                                tickValue, tickStep,           quote.settlementPrice2};
    CFuturesDepth::FillFuturesTicket(ticket, contract, side, orderQuantity, orderPrice, orderType, tifText[0],
                                     tifPeriod);
    double limit = 0;
    // The limit of a stop-limit order goes into the ticket's stop price, while orderPrice, the
    // trigger, is the ticket's price. The other order types leave the limit field unread.
    if (std::string_view(orderType) == "STL" && ReadEntryPrice(Cut(ControlText(IDC_FB_STOP_LIMIT), kLimitChars), limit))
        ticket.SetStopPrice(limit);
    CopyText(lastOrderId, sizeof lastOrderId, ticket.GetOrderId());
    // The numeric form of the id is kept separately so that LastOrderEntryId can still find the
    // order by the reference it was sent under.
    lastOrderRef = std::atoi(lastOrderId);
}

// A contract the link server pushed into the box is confirmed with its first order, even with
// confirmations off, so that no order goes to a contract the user did not choose unseen.
bool CStockBoxFuturesView::SendBoxTicket(COrderTicket& ticket) {
    // With g_ConfirmOrders at 1 this extra question is skipped. Any answer but Yes stops the order
    // before it is sent.
    if (WasRetargetedByLink() && g_ConfirmOrders.load() != 1 &&
        pf::AfxMessageBox(OrderConfirmText(ticket.FormatDescription()), pf::MB_YESNO | pf::MB_ICONERROR) != pf::IDYES)
        return false;
    if (!CFuturesDepth::SendFuturesTicket(ticket)) return false;
    // Cleared only after a successful send, so a declined or failed order leaves the question in
    // place for the next one.
    ClearLinkRetarget();
    statusColor = kSentColor;
    ShowStatus(ticket.FormatDescription());
    return true;
}

// ---------------------------------------------------------------- Buy, Sell, Cancel

namespace {

struct SideTexts {
    std::string locked, quantity, price, mismatch;
};

}  // namespace

// Returns true when the caller must stop, with the reason already shown. The caller supplies the
// wording for a locked server; the other reasons use the gate's own text.
bool CStockBoxFuturesView::GateRefuses(const std::string& lockedText) {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    if (why == OrderGateReason::ServerLocked) statusColor = kBlack;
    ShowStatus(why == OrderGateReason::ServerLocked ? lockedText : OrderGateText(why));
    return true;
}

// Returns false at the first failed check, after telling the user why. It reads the box's current
// members and sends nothing, so FillOrderTicket must follow without the fields changing in
// between.
bool CStockBoxFuturesView::CheckOrderEntry(char side) {
    const bool buy = side == 'B';
    const SideTexts texts = buy ? SideTexts{pf::LoadString(IDS_SERVER_LOCKED), pf::LoadString(IDS_QUANTITY_ZERO),
                                            pf::LoadString(IDS_PRICE_ZERO), pf::LoadString(IDS_SYMBOL_NOT_ENTERED)}
                                : SideTexts{"Server Lock User Account.", "Quantity is 0, enter Quantity and try again .",
                                            "Price is 0, enter Price and try again .",
                                            "Current symbol does not match current quote.\n Please Enter Symbol and "
                                            "Press ENTER button to make order."};
    if (GateRefuses(texts.locked)) return false;
    statusColor = kBlack;
    if (orderQuantity <= 0) {
        ShowStatus(texts.quantity);
        return false;
    }
    // Comes before the price test because orderPrice may still hold a valid older value while the
    // field shows text that could not be read.
    if (priceTextRefused != 0) {
        ShowStatus(pf::LoadString(IDS_FUTURES_BAD_PRICE_TEXT));
        return false;
    }
    if (!(orderPrice > 0)) {
        ShowStatus(texts.price);
        return false;
    }
    if (!TypedSymbolMatches()) {
        ErrorBox(texts.mismatch);
        return false;
    }
    if (route[0] == '\0') {
        ShowStatus(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return false;
    }
    EnableControl(IDC_FB_CANCEL, true);
    const std::string_view type = orderType;
    if (type == "STP") {
        // Choosing another route by hand does not rebuild the order-type list, so "STOP" picked
        // under CBOT can still be selected here.
        if (std::string_view(route) == "CME") {
            ShowStatus("CME doesn't support STOP MARKET order.");
            return false;
        }
        // A buy stop below the bid is refused: with a bid of 100, 99.75 is stopped while 100
        // itself passes. The sell side mirrors this with the ask.
        if (buy && orderPrice < bidPrice) {
            ErrorBox(CFuturesDepth::StopPriceText(IDS_BUY_STOP_BELOW_BID, orderPrice, bidPrice));
            return false;
        }
        if (!buy && orderPrice > askPrice) {
            ErrorBox(CFuturesDepth::StopPriceText(IDS_SELL_STOP_ABOVE_ASK, orderPrice, askPrice));
            return false;
        }
    } else if (type == "STL") {
        double limit = 0;
        // Read from the control at this point because no member holds the limit; FillOrderTicket
        // reads it again in the same way.
        if (!ReadEntryPrice(Cut(ControlText(IDC_FB_STOP_LIMIT), kLimitChars), limit)) {
            ShowStatus(pf::LoadString(IDS_FUTURES_BAD_PRICE_TEXT));
            return false;
        }
        if (!(limit > 0)) {
            ShowStatus(texts.price);
            return false;
        }
        // The limit must lie strictly beyond the stop. For a buy stop at 100, a limit of 100 is
        // refused and 100.25 passes; a sell needs a limit below 100.
        if (buy && !(orderPrice < limit)) {
            ShowStatus("A BUY stop order limit price has to be greater than the stop price.");
            return false;
        }
        if (!buy && !(orderPrice > limit)) {
            ShowStatus("A SELL stop order limit price has to be less than the stop price.");
            return false;
        }
    }
    return true;
}

void CStockBoxFuturesView::PlaceOrder(char side) {
    if (CheckOrderEntry(side)) {
        COrderTicket ticket;
        FillOrderTicket(ticket, side);
        SendBoxTicket(ticket);
    }
    // The focus returns to the symbol field whether the order was sent or refused.
    FocusSymbolEdit();
}

void CStockBoxFuturesView::OnBuy() { PlaceOrder('B'); }
void CStockBoxFuturesView::OnSell() { PlaceOrder('S'); }

// The box learns the server's id through its message ring, which may run behind the engine: an
// entry the engine already filed under the server's id is still found by the reference the box
// sent it under (its first id). Empty when the engine holds no such entry.
std::string CStockBoxFuturesView::LastOrderEntryId() const {
    // A missing engine is treated like an engine without orders, giving an empty id.
    const std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
    if (!orders || lastOrderId[0] == '\0') return {};
    // The id the box holds is tried first; the reference is needed only when no entry is filed
    // under it.
    if (orders->FindEntry(lastOrderId)) return lastOrderId;
    // The reference is 0 when the recorded id did not begin with a number, and then there is
    // nothing to search by.
    if (lastOrderRef == 0) return {};
    const std::string ref = std::to_string(lastOrderRef);
    // An order sent as "1007" and since filed as "A55" is found through its first id "1007", and
    // "A55" is returned, the id a cancel has to use.
    for (const COrderEntryInfo& e : orders->Entries())
        if (e.firstId == ref) return e.id;
    return {};
}

// Every press either sends a cancel or says why none went out (a refusal at the confirmation
// is the user's own answer).
void CStockBoxFuturesView::CancelLastBoxOrder() {
    if (lastOrderId[0] == '\0') {
        ShowStatus("No order of this box to cancel.");
        return;
    }
    const std::string id = LastOrderEntryId();
    // The engine must exist here; OnCancelOrder tests that before calling. A nonempty id also
    // means that the order list was there when it was found.
    const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
    const std::shared_ptr<CTicketList> versions = id.empty() ? nullptr : orders->FindEntry(id);
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) {
        ShowStatus("Order " + std::string(lastOrderId) + " is not among the working orders.");
        return;
    }
    // Entry status 'D' or nothing left unfilled means there is no quantity to cancel. Either one
    // is enough.
    if (orders->GetEntryStatus(id) == 'D' || newest->GetUnfilledQty() <= 0) {
        ShowStatus("Order " + id + " is no longer working.");
        return;
    }
    if (newest->GetStatus() == 'A') {
        ShowStatus("A cancel of order " + id + " is already on its way.");
        return;
    }
    if (newest->GetStatus() == 'G') {
        ShowStatus("Order " + id + " is being cancelled.");
        return;
    }
    // The test uses the first version of the order, not the newest, so later versions do not
    // affect it.
    if (const CTicketPtr oldest = versions->GetOldest(); oldest && CFuturesDepth::CancelTooSoon(*oldest)) return;
    if (!CFuturesDepth::CancelWorkingOrder(id)) return;
    statusColor = kSentColor;
    // Fetched again because newest was taken before the cancel was sent. The description is made
    // from a copy, leaving the ticket in the list untouched.
    if (const CTicketPtr cancel = versions->GetNewest()) {
        COrderTicket copy = *cancel;
        ShowStatus(copy.FormatDescription());
    }
}

void CStockBoxFuturesView::OnCancelOrder() {
    statusColor = kBlack;
    // The branch is empty because GateRefuses has already shown the reason; it only keeps the
    // later branches from running.
    if (GateRefuses("Server Lock User Account.")) {
    } else if (!TypedSymbolMatches()) {
        ErrorBox(pf::LoadString(IDS_SYMBOL_NOT_ENTERED));
    } else if (g_TradeEngine != nullptr) {
        CancelLastBoxOrder();
    }
    FocusSymbolEdit();
}
