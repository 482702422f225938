// The order pane of the European boxes: the order-entry fields, the defaults, the checks before
// an order, the ticket, buy / sell / short with the cash and short rules, the confirmation and
// sending, the cancel of the box's last order, the position text and the defaults command.
//
// Everything here runs on the user-interface thread. The quote and the order fields are shared
// with the worker: they are read and written under BoxLock, and never while a box is shown.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxDoc.h"
#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/EuroBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxAccount.h"
#include "stockbox/StockOrderRules.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Message line colours: black for ordinary text, dark red for an order or cancel that went out,
// bright red for one that did not.
constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);
constexpr pf::COLORREF kSentColor = pf::RGB(128, 0, 0);
constexpr pf::COLORREF kRefusedColor = pf::RGB(255, 0, 0);

std::string FormatInt(int v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// Four decimals throughout, so 12.5 is shown as 12.5000.
std::string FormatPrice(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// The edit texts are read into fixed buffers: an over-long text is cut there.
std::string CutTo(std::string text, size_t bufferBytes) {
    // One byte is kept for the terminating zero: a size of 20 leaves at most 19 characters. The
    // size must be at least 1, since 0 - 1 wraps round to the largest size_t.
    if (text.size() > bufferBytes - 1) text.resize(bufferBytes - 1);
    return text;
}

// A letter without its own case, 'D' included, is shown as DAY.
const char* TifTextOf(char letter) {
    switch (letter) {
        case 'M': return "MIN";
        case 'S': return "SEC";
        case 'G': return "GTC";
        case 'I': return "IOC";
        default: return "DAY";
    }
}

// The letter of a combo text when the wanted text is missing and item 0 is taken.
char TifLetterOfItem(const std::string& text) {
    if (text == "DAY") return 'D';
    if (text == "MIN") return 'M';
    if (text == "SEC") return 'S';
    if (text == "GIC") return 'G';
    if (text == "IOC") return 'I';
    // An unlisted text gives its first letter, so GTC also yields 'G'; an empty text gives a
    // blank.
    return text.empty() ? ' ' : text[0];
}

// The hotkey code has its own copy of this rule. Change both together, or button and hotkey orders
// of the same account will carry different trade types.
char MarginTradeType(char accountType) {
    return accountType == 'D' || accountType == 'P' || accountType == 'S' ? 'M' : accountType;
}

}  // namespace

// ---------------------------------------------------------------- small pieces

namespace {

// Null both when the control does not exist and when it is not a combo box, so callers test the
// result before using it.
pf::ComboBox* ComboOf(CEuroBox& box, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(box.GetDlgItem(id)); }

}  // namespace

// The copy is made in one lock, so bid, ask and last belong to the same moment, and the caller can
// show a box without holding the lock. Two calls in a row may return different quotes.
EuroBoxQuote CEuroBox::QuoteCopy() const {
    pf::CsGuard g(BoxLock());
    return quote;
}

// A snapshot: changing it does not change the box. Whoever wants to store something must take
// BoxLock and write to the member.
EuroBoxOrderState CEuroBox::OrderCopy() const {
    pf::CsGuard g(BoxLock());
    return order;
}

void CEuroBox::ShowMessageId(uint32_t stringId) { SetMessageText(pf::LoadString(stringId)); }

void CEuroBox::ErrorBox(const std::string& text) {
    pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

// The handle is tested because the edit may have no window at the time of the call.
void CEuroBox::FocusSymbol() {
    if (symbolEdit.GetSafeHwnd()) symbolEdit.SetFocus();
}

void CEuroBox::ShowShares(int shares) { SetControlText(IDC_EB_SHARES, FormatInt(shares)); }

int64_t CEuroBox::OrderClockNow() const { return OrderClockSeconds(); }

// ---------------------------------------------------------------- the fields

void CEuroBox::OnSharesChange() {
    // An empty field or one that does not start with a number reads as 0. Zero and negative counts
    // are stored here and turned away later by EntryRefuses.
    const int v = std::atoi(CutTo(ControlText(IDC_EB_SHARES), 20).c_str());
    pf::CsGuard g(BoxLock());
    order.shares = v;
}

void CEuroBox::OnSharesUp() {
    int shares;
    {
        pf::CsGuard g(BoxLock());
        // Added in 64 bits so the sum cannot overflow: 2147483600 plus a step of 100 exceeds
        // 2147483647, and the count stays where it was.
        const long long next = static_cast<long long>(order.shares) + order.shareStep;
        if (next <= 2147483647LL) order.shares = static_cast<int>(next);
        shares = order.shares;
    }
    ShowShares(shares);
    FocusSymbol();
}

void CEuroBox::OnSharesDown() {
    // -1 marks that nothing changed, and the field is then left alone. The step is taken only if
    // something remains: 300 with a step of 100 becomes 200, but 100 stays 100.
    int shares = -1;
    {
        pf::CsGuard g(BoxLock());
        if (order.shares - order.shareStep > 0) shares = order.shares -= order.shareStep;
    }
    if (shares > 0) ShowShares(shares);
    FocusSymbol();
}

void CEuroBox::OnPriceChange() {
    const double v = std::atof(CutTo(ControlText(IDC_EB_PRICE), 30).c_str());
    pf::CsGuard g(BoxLock());
    // atof can return infinity or NaN, for example for "1e999" or "nan"; both are stored as 0,
    // which EntryRefuses refuses for a priced order.
    order.price = std::isfinite(v) ? v : 0.0;
}

void CEuroBox::OnPriceUp() {
    double price;
    {
        pf::CsGuard g(BoxLock());
        price = order.price += EuroBoxOrderState::kPriceStep;
    }
    SetControlText(IDC_EB_PRICE, FormatPrice(price));
    FocusSymbol();
}

void CEuroBox::OnPriceDown() {
    double price = 0;
    bool changed = false;
    {
        pf::CsGuard g(BoxLock());
        // The price has to stay above 0, so a price of exactly one step is not lowered.
        if (order.price - EuroBoxOrderState::kPriceStep > 0) {
            price = order.price -= EuroBoxOrderState::kPriceStep;
            changed = true;
        }
    }
    if (changed) SetControlText(IDC_EB_PRICE, FormatPrice(price));
    FocusSymbol();
}

// A market type takes the last price and locks the price field; another type keeps the present
// price and unlocks it.
void CEuroBox::OnTypeCloseUp() {
    pf::ComboBox* combo = ComboOf(*this, IDC_EB_TYPE);
    if (combo == nullptr) return;
    const int sel = combo->GetCurSel();
    if (sel < 0) return;
    const std::string type = combo->GetLBText(sel);
    const bool market = StockOrderIsMarketType(type);
    double last = 0;
    {
        pf::CsGuard g(BoxLock());
        CopyToField(order.orderType, type);
        // Type and price change under one lock, so a reader cannot see the market type together
        // with the former price.
        if (market) order.price = last = quote.last;
    }
    if (pf::Wnd* price = GetDlgItem(IDC_EB_PRICE)) price->EnableWindow(!market);
    if (market) SetControlText(IDC_EB_PRICE, FormatPrice(last));
    FocusSymbol();
}

void CEuroBox::OnQualifierCloseUp() {
    if (pf::ComboBox* combo = ComboOf(*this, IDC_EB_QUALIFIER); combo != nullptr && combo->GetCurSel() >= 0) {
        pf::CsGuard g(BoxLock());
        CopyToField(order.qualifier, combo->GetLBText(combo->GetCurSel()));
    }
    FocusSymbol();
}

void CEuroBox::OnRouteCloseUp() {
    if (pf::ComboBox* combo = ComboOf(*this, IDC_EB_ROUTE); combo != nullptr && combo->GetCurSel() >= 0) {
        pf::CsGuard g(BoxLock());
        CopyToField(order.route, combo->GetLBText(combo->GetCurSel()));
    }
}

void CEuroBox::OnDisplayChange() {
    const std::string text = ControlText(IDC_EB_DISPLAY);
    // The display text goes into the order frame: a separator is refused where it is typed.
    if (!IsSafeFieldText(text)) {
        SetMessageColor(kRefusedColor);
        SetMessageText(kDisplayRefusedText);
        pf::CsGuard g(BoxLock());
        // The stored text is emptied as well, otherwise the next order would carry the text that
        // stood there before the refused one.
        order.displayText[0] = '\0';
        return;
    }
    pf::CsGuard g(BoxLock());
    CopyToField(order.displayText, text);
}

// The first letter of the chosen text is the stored code: MIN gives 'M', GTC gives 'G'. The
// minutes field is open only for MIN and SEC, which need a period.
void CEuroBox::OnTifCloseUp() {
    pf::ComboBox* combo = ComboOf(*this, IDC_EB_TIF);
    if (combo != nullptr && combo->GetCurSel() >= 0) {
        const std::string text = combo->GetLBText(combo->GetCurSel());
        {
            pf::CsGuard g(BoxLock());
            order.timeInForce = text.empty() ? ' ' : text[0];
        }
        if (pf::Wnd* minutes = GetDlgItem(IDC_EB_MINUTES)) minutes->EnableWindow(text == "MIN" || text == "SEC");
    }
    FocusSymbol();
}

void CEuroBox::OnMinutesChange() {
    // Cut to eight characters, so the largest value is 99999999, which fits an int.
    const int v = std::atoi(CutTo(ControlText(IDC_EB_MINUTES), 9).c_str());
    pf::CsGuard g(BoxLock());
    order.timeInForceMinutes = v;
}

// Asks the stock box, so both boxes agree on which types count as market orders.
bool CEuroBox::StockOrderIsMarketType(std::string_view type) { return CStockBox::IsMarketOrderType(type); }

// ---------------------------------------------------------------- defaults

void CEuroBox::ApplyDefaults() {
    CEuroBoxDoc* doc = GetEuroDoc();
    // Without a document, default-constructed data supplies the values; that temporary lives until
    // the call returns.
    ApplyDefaultsFrom(doc != nullptr ? static_cast<const EuroBoxDocData&>(*doc) : EuroBoxDocData());
}

// Stores the defaults in the order first, then sets each combo to match. If a combo lacks the
// wanted text, its item 0 is selected and written back to the order, so that what the trader sees
// is what gets sent.
void CEuroBox::ApplyDefaultsFrom(const EuroBoxDocData& defaults) {

    int shares;
    char tif;
    {
        pf::CsGuard g(BoxLock());
        // The switch is read from the order, not from the defaults passed in, so it has to be set
        // before this call.
        order.shares = order.useDefaultQuantity != 0 ? defaults.defaultQuantity : 1;
        shares = order.shares;
        order.shareStep = defaults.shareStep;
        tif = order.timeInForce = defaults.timeInForce;
        order.timeInForceMinutes = defaults.timeInForceMinutes;
        CopyToField(order.orderType, defaults.orderType);
        CopyToField(order.qualifier, defaults.qualifier);
    }
    ShowShares(shares);

    std::string tifText = TifTextOf(tif);
    if (pf::ComboBox* combo = ComboOf(*this, IDC_EB_TIF)) {
        const int at = combo->FindStringExact(-1, tifText);
        if (at >= 0) {
            combo->SetCurSel(at);
        } else if (combo->GetCount() > 0) {
            combo->SetCurSel(0);
            tifText = combo->GetLBText(0);
            pf::CsGuard g(BoxLock());
            order.timeInForce = TifLetterOfItem(tifText);
        }
    }
    SetControlText(IDC_EB_MINUTES, FormatInt(defaults.timeInForceMinutes));
    // Decided by tifText, which by now holds the text really selected, also when item 0 had to be
    // taken.
    if (pf::Wnd* minutes = GetDlgItem(IDC_EB_MINUTES)) minutes->EnableWindow(tifText == "MIN" || tifText == "SEC");

    std::string type = OrderCopy().orderType;
    if (pf::ComboBox* combo = ComboOf(*this, IDC_EB_TYPE)) {
        // Two stored types have a longer combo text: STP is looked up as STOP MKT and STL as STOP
        // LMT. The order keeps the short form.
        const std::string shown = type == "STP" ? "STOP MKT" : type == "STL" ? "STOP LMT" : type;
        const int at = combo->FindStringExact(-1, shown);
        if (at >= 0) {
            combo->SetCurSel(at);
        } else if (combo->GetCount() > 0) {
            combo->SetCurSel(0);
            type = combo->GetLBText(0);
            if (type == "STOP") type = "STP";
            pf::CsGuard g(BoxLock());
            CopyToField(order.orderType, type);
        }
    }
    if (pf::Wnd* price = GetDlgItem(IDC_EB_PRICE)) {
        // Only the first letter counts: 'M' locks the price field, 'L' opens it, and a type such
        // as STP leaves it as it was.
        if (!type.empty() && type[0] == 'M') price->EnableWindow(false);
        else if (!type.empty() && type[0] == 'L') price->EnableWindow(true);
    }

    if (pf::ComboBox* combo = ComboOf(*this, IDC_EB_QUALIFIER)) {
        const int at = combo->FindStringExact(-1, OrderCopy().qualifier);
        if (at >= 0) {
            combo->SetCurSel(at);
        } else if (combo->GetCount() > 0) {
            combo->SetCurSel(0);
            pf::CsGuard g(BoxLock());
            CopyToField(order.qualifier, combo->GetLBText(0));
        }
    }
}

// The dialog works on copies, so a cancel changes nothing. On OK the values go both into the
// order, for the running box, and into the document, from which ApplyDefaults later takes the
// quantity.
void CEuroBox::OnDefaults() {
    CEuroBoxDoc* doc = GetEuroDoc();
    EuroBoxOrderState o = OrderCopy();
    CDefaultSettingsDlg dlg(GetParent());
    dlg.m_sharesLabel = 1;
    dlg.m_quantity = doc != nullptr ? doc->GetDefaultQuantity() : o.defaultQuantity;
    dlg.m_userEnter = o.useDefaultQuantity;
    dlg.m_openPosition = o.quantityFromPosition;
    if (dlg.DoModal() != pf::IDOK) return;
    const int quantity = dlg.m_userEnter != 0 ? dlg.m_quantity : 1;
    {
        pf::CsGuard g(BoxLock());
        order.useDefaultQuantity = dlg.m_userEnter;
        order.quantityFromPosition = dlg.m_openPosition;
        order.defaultQuantity = quantity;
        order.shares = quantity;
    }
    if (doc != nullptr) {
        doc->useDefaultQuantity = dlg.m_userEnter;
        doc->quantityFromPosition = dlg.m_openPosition;
        doc->SetDefaultQuantity(quantity);
    }
    ShowShares(quantity);
    // Must follow the storing of the flags: with quantityFromPosition set, it replaces the
    // quantity just shown with that of the open position.
    UpdatePositionText(CurrentSymbol());
}

// ---------------------------------------------------------------- checks and ticket

bool CEuroBox::CheckReadyToTrade() {
    const std::string symbol = CurrentSymbol();
    if (symbol.empty()) return false;
    // A symbol typed over but not yet entered would otherwise send an order for the former symbol
    // while the field shows another. Both sides are compared in normalised form, so mere spelling
    // differences do not refuse.
    if (CStockBox::NormaliseTypedSymbol(CutTo(ControlText(IDC_EB_SYMBOL), 60)) != symbol) {
        ShowMessageId(IDS_SYMBOL_NOT_ENTERED);
        return false;
    }
    // An empty symbol is refused above without a message; here the gate's reason is shown.
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        ShowMessageId(OrderGateMessageId(why));
        return false;
    }
    return true;
}

// Builds a complete ticket from fields, quote and account; callers then replace single values.
// Each call draws a new reference id and records it as the box's last order, which FindLastOrder
// looks up, so call it only for an order about to be sent.
void CEuroBox::FillOrderFromBox(COrderTicket& ticket, char side) {
    const EuroBoxQuote q = QuoteCopy();
    ticket.SetOrderKind('S');
    if (side == 'T') {
        ticket.SetTradeType('S');
        ticket.SetSide('S');
    } else {
        ticket.SetTradeType(MarginTradeType(BoxAccountType()));
        ticket.SetSide(side);
    }
    ticket.SetSymbol(CurrentSymbol());
    ticket.SetAccount(g_SelectedAccount.Get());

    const unsigned ref = NextOrderRefId();
    const std::string refText = std::to_string(ref);
    EuroBoxOrderState o;
    {
        pf::CsGuard g(BoxLock());
        CopyToField(order.lastReferenceId, refText);
        CopyToField(order.lastTradeId, refText);
        // Copied in the same lock that stores the ids, so the ticket's order fields all come from
        // one moment.
        o = order;
    }
    // A market order has no typed price to rely on, so the ticket carries the last price.
    const double price = StockOrderIsMarketType(o.orderType) ? q.last : o.price;
    ticket.SetPrice(price);
    ticket.SetEntryPrice(price);
    ticket.SetQuantity(o.shares);
    ticket.SetTIFType(o.timeInForce);
    ticket.SetTIFPeriod(o.timeInForceMinutes);
    ticket.SetMMID(o.displayText);
    ticket.SetTradeCondition(o.orderType);
    ticket.SetRoute(o.route);
    ticket.SetQualifier(o.qualifier);
    ticket.SetUserName(g_UserName.Get());
    // Nothing is filled yet, so the open quantity starts equal to the ordered one. A caller that
    // changes the quantity has to change this too.
    ticket.SetUnfilledQty(o.shares);
    ticket.SetSymbolSuffix(q.instrumentCode1);
    ticket.SetEuroText(q.instrumentCode2);
    ticket.SetOrigin("Manually");
    ticket.SetOrderId(refText);
    const std::string now = OrderTimeNow();
    ticket.SetSendTime(now);
    ticket.SetStatusTime(now);
    ticket.SetStatus('S');
    ticket.SetCurrency(q.currency);
}

// ---------------------------------------------------------------- confirmation and sending

bool CEuroBox::ConfirmOrder(COrderTicket& ticket) {
    // Only the value 1 asks the trader; otherwise the order counts as confirmed. An answer other
    // than Yes is a refusal.
    if (g_ConfirmOrders.load() != 1) return true;
    const std::string text = OrderConfirmText(ticket.FormatDescription());
    return pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_YESNO | pf::MB_ICONERROR) ==
           pf::IDYES;
}

bool CEuroBox::ConfirmAndSend(COrderTicket& ticket) {
    // Told before the confirmation; PostOrder asks the gate again as the order leaves.
    if (const OrderGateReason why = CheckOrderGate(ticket); why != OrderGateReason::None) {
        ShowMessageId(OrderGateMessageId(why));
        return false;
    }
    if (!ConfirmOrder(ticket)) {
        // Declined: the line says so, never what an earlier order showed.
        SetMessageColor(kRefusedColor);
        SetMessageText(pf::LoadString(IDS_ORDER_NOT_SENT_DECLINED));
        return false;
    }
    // The sent line is written before the order leaves: a fill answered at once writes its own
    // line from the engine's side, which a later "sent" must not cover.
    SetMessageColor(kSentColor);
    // The text is formatted on a copy, so this step leaves the ticket about to be posted as it is.
    SetMessageText(COrderTicket(ticket).FormatDescription());
    const PostOutcome out =
        PostFollowedOrder(g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr, ticket);
    // The line above already says sent, so a failed post has to replace it with the reason.
    if (!out.Sent()) {
        SetMessageColor(kRefusedColor);
        SetMessageText(NotSentText(out));
        return false;
    }
    ticket.FormatDescription();  // the ticket keeps its description, as the other paths leave it
    return true;
}

// ---------------------------------------------------------------- buttons

void CEuroBox::ApplyBoxCashRule(COrderTicket& ticket) const {
    // Call this after FillOrderFromBox: it reads type and price from the ticket, and its 'C'
    // replaces the trade type set there.
    if (CashRuleApplies(BoxAccountType(), BoxMarginThreshold(), ticket.GetTradeCondition(), QuoteCopy().last,
                        ticket.GetPrice()))
        ticket.SetTradeType('C');
}

// The checks shared by the three order buttons; true means stop. They run before a ticket is
// built, so a refused entry uses up no reference id and leaves the box's last order unchanged.
bool CEuroBox::EntryRefuses(char button) {
    SetMessageColor(kBlack);
    if (!CheckReadyToTrade()) return true;
    const EuroBoxOrderState o = OrderCopy();
    if (o.shares <= 0) {
        ShowMessageId(IDS_QUANTITY_ZERO);
        return true;
    }
    // A priced order at 0 or below goes nowhere; a market order takes the last price.
    const double price = StockOrderIsMarketType(o.orderType) ? QuoteCopy().last : o.price;
    // A negated comparison, so a NaN is refused like 0.
    if (!(price > 0.0)) {
        ShowMessageId(IDS_PRICE_ZERO);
        return true;
    }
    // OnDisplayChange tests the text as it is typed; this tests the stored text that the ticket
    // will really carry.
    if (!IsSafeFieldText(o.displayText)) {
        SetMessageText(kDisplayRefusedText);
        return true;
    }
    if (o.route[0] == '\0') {
        if (button == 'B') ShowMessageId(IDS_ROUTE_UNAVAILABLE);
        else ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return true;
    }
    return false;
}

// True means refused, with the reason in the message line: first the account letter, then the
// quote's indicator, last the down-tick rule, which alone depends on the price.
bool CEuroBox::ShortRefuses(double price) {
    const char account = BoxAccountType();
    if (account != 'D' && account != 'P' && account != 'S') {
        ShowMessageId(IDS_SHORT_NOT_ALLOWED);
        return true;
    }
    const EuroBoxQuote q = QuoteCopy();
    if (q.shortSaleIndicator == 'T' || q.shortSaleIndicator == 't') {
        ShowMessageId(IDS_NOT_SHORTABLE);
        return true;
    }
    if (DownTickRefuses(price)) {
        ShowMessageId(IDS_SHORT_ON_DOWNTICK);
        return true;
    }
    return false;
}

// Four conditions must meet: a down tick, a price at or below the bid, no price adjustment and no
// exemption. With a bid of 20.00 after a down tick, 20.00 is refused and 20.01 passes. With the
// adjustment on this does not refuse, since AdjustedShortPrice moves the price instead.
bool CEuroBox::DownTickRefuses(double price) const {
    pf::CsGuard g(BoxLock());
    return order.downTick && price <= quote.bid && order.shortPriceAdjustment == 0 && !quote.shortExempt;
}

// The counterpart of DownTickRefuses for boxes with the adjustment on. With a bid of 20.00, a down
// tick and an offset of 0.05, a price of 19.90 becomes 20.05, while 20.01 is returned unchanged.
double CEuroBox::AdjustedShortPrice(double price) const {
    pf::CsGuard g(BoxLock());
    if (price <= quote.bid && order.downTick && order.shortPriceAdjustment != 0) return quote.bid + order.shortPriceOffset;
    return price;
}

void CEuroBox::OnBuy() {
    if (EntryRefuses('B')) return;
    COrderTicket ticket;
    FillOrderFromBox(ticket, 'B');
    // Stands between filling and sending because it needs the finished price and must still reach
    // the posted ticket. Among the three buttons, only the buy has this step.
    ApplyBoxCashRule(ticket);
    ConfirmAndSend(ticket);
    FocusSymbol();
}

void CEuroBox::OnSell() {
    if (EntryRefuses('S')) return;
    COrderTicket ticket;
    FillOrderFromBox(ticket, 'S');
    ConfirmAndSend(ticket);
    FocusSymbol();
}

void CEuroBox::OnShort() {
    if (EntryRefuses('T')) return;
    if (ShortRefuses(OrderCopy().price)) return;
    COrderTicket ticket;
    FillOrderFromBox(ticket, 'T');
    const double price = AdjustedShortPrice(ticket.GetPrice());
    // The adjusted price goes into both fields, as FillOrderFromBox sets them equal.
    ticket.SetPrice(price);
    ticket.SetEntryPrice(price);
    ConfirmAndSend(ticket);
    FocusSymbol();
}

// ---------------------------------------------------------------- cancel

std::shared_ptr<CTicketList> CEuroBox::FindLastOrder() const {
    // Null if the box has recorded no order yet, if there is no engine or order list, or if the
    // order is not in the working list. The shared pointer keeps the entry alive while the caller
    // waits for the confirmation.
    const std::string tradeId = OrderCopy().lastTradeId;
    if (tradeId.empty() || g_TradeEngine == nullptr) return nullptr;
    auto orders = g_TradeEngine->GetWorkingOrders();
    return orders ? orders->FindEntry(tradeId) : nullptr;
}

bool CEuroBox::SendCancel(CTicketList& versions, bool showInMessageLine) {
    const CTicketPtr newest = versions.GetNewest();
    if (!newest) return false;
    // The cancel is a copy of the newest version, so it carries the order's latest data; only its
    // status becomes 'A'. The order itself is not altered by a refusal or a declined confirmation.
    COrderTicket cancel(*newest);
    cancel.SetStatus('A');
    if (const OrderGateReason why = CheckOrderGate(cancel); why != OrderGateReason::None) {
        ShowMessageId(OrderGateMessageId(why));
        return false;
    }
    if (!ConfirmOrder(cancel)) return false;
    // No 'A' version for a cancel that did not go.
    PostOutcome out;
    // The lambda does the posting and its result says whether the cancel went. The outcome is
    // captured by reference, so the reason is still at hand for the message below.
    const bool sent = PostWithCancelVersion(versions, cancel, [&] {
        out = PostOrder(cancel);
        return out.Sent();
    });
    if (!sent) {
        // The gate may close while the confirmation is open: the order stays working, and the
        // trader hears why the cancel did not go.
        SetMessageColor(kRefusedColor);
        SetMessageText(NotSentText(out));
    } else if (showInMessageLine) {
        // The hotkey cancel passes false and so leaves the line alone on success; a failure is
        // shown in either case.
        SetMessageColor(kSentColor);
        SetMessageText(cancel.FormatDescription());
    }
    return sent;
}

void CEuroBox::OnCancelOrder() {
    SetMessageColor(kBlack);
    if (!CheckReadyToTrade()) return;
    if (OrderCopy().route[0] == '\0') {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }
    // Concerns the order recorded as this box's last, unlike the hotkey, which searches the
    // working orders. With none found, nothing is sent.
    if (const std::shared_ptr<CTicketList> versions = FindLastOrder()) SendCancel(*versions, true);
    FocusSymbol();
}

// ---------------------------------------------------------------- position

int CEuroBox::GetAvailableLongShares() const {
    const std::string symbol = CurrentSymbol();
    // A negative figure counts as 0, so callers need only test for more than 0.
    return symbol.empty() ? 0 : std::max(0, ComputeStockPosition(symbol).longFree);
}

// Writes the position into the caption and, if the box is set so, also takes the order quantity
// from it. With neither a symbol nor a name there is nothing to show, and the old caption stays.
void CEuroBox::UpdatePositionText(const std::string& symbolKey) {
    const std::string name = QuoteCopy().securityName;
    if (symbolKey.empty() && name.empty()) return;
    const StockPositionFigures f = ComputeStockPosition(symbolKey);

    char longText[48] = "";
    if (f.longFree > 0) std::snprintf(longText, sizeof longText, "Long %d ", f.longFree);
    std::string text;
    if (f.shortOpen <= 0) {
        text = std::string(longText) + " " + name;
    } else {
        char mid[96];
        // With 100 long and 50 short, both parts appear, the long one first, followed by the name.
        std::snprintf(mid, sizeof mid, "%s Short %d ", longText, f.shortOpen);
        text = std::string(mid) + name;
    }

    std::string head = GetCaptionBase();
    const size_t dash = head.find('-');
    // Cuts at the first dash and drops the character before it: "Box - X" has its dash at index 4
    // and is resized to 3, leaving "Box". A dash at the very start gives an empty head.
    if (dash != std::string::npos) head.resize(dash > 0 ? dash - 1 : 0);
    positionText_ = text;
    SetCaptionText(head + " -- " + text);

    int shares = -1;
    {
        pf::CsGuard g(BoxLock());
        if (order.quantityFromPosition != 0) {
            // Free long shares go first: 100 long and 50 short give 100, 50 short alone gives 50,
            // and no position gives the default quantity or 1. If the setting is off, shares stays
            // -1 and the field is not touched.
            if (f.longFree > 0) order.shares = f.longFree;
            else if (f.shortOpen <= 0) order.shares = order.useDefaultQuantity != 0 ? order.defaultQuantity : 1;
            else order.shares = f.shortOpen;
            shares = order.shares;
        }
    }
    if (shares >= 0) ShowShares(shares);
}
