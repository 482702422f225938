// Order actions of the box that the hotkey scripts and the exit and cancel hotkeys call, and the
// steps every hotkey order shares: status line, confirmation, sending, cancels, free shares.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ordertools/QuickOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxGate.h"
#include "stockbox/StockOrderRules.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Turns hotkey and script commands into stock orders and cancels. A new order starts as a template
// ticket plus a pricing rule: the price is worked out from a quote, a dialog may change it, and a
// fresh ticket is filled, given its side and trade type, stamped and sent through HkSendOrder.
// Exits run the same path per position row, sized by free shares. Cancels pick entries from the
// working list and go through HkCancelEntry. CheckReadyToTrade uses up m_nHotkeyGate on a pass,
// and several refusals set it back to 1.
constexpr uint32_t kMsgSymbolMismatch = IDS_SYMBOL_NOT_ENTERED;
constexpr uint32_t kMsgNoRoute = IDS_ROUTE_UNAVAILABLE;
constexpr uint32_t kMsgQuantityZero = IDS_QUANTITY_ZERO;
constexpr uint32_t kMsgPriceZero = IDS_PRICE_ZERO;

}  // namespace

bool CStockBox::HkParseOrderTime(const char* text, int64_t& out) { return ParseOrderSendTime(text, out); }

namespace {

bool ParseOrderTime(const char* text, int64_t& out) { return ParseOrderSendTime(text, out); }

bool IsCancellable(const COrderEntryInfo& e, bool stockOnly) { return IsCancellableEntry(e, stockOnly); }

std::vector<COrderEntryInfo> WorkingEntries() { return WorkingOrderEntries(); }

// The side and trade type of a template order.
void ApplyTemplateSide(COrderTicket& t, char templateSide, char accountType, double threshold) {
    // A short sale travels as side 'S' with trade type 'S'; the template's 'T' does not reach the
    // outgoing ticket.
    if (templateSide == 'T') {
        t.SetSide('S');
        t.SetTradeType('S');
    } else if (templateSide == 'S') {
        t.SetSide('S');
        t.SetTradeType(accountType == 'C' ? 'C' : 'M');
    } else {
        t.SetSide('B');
        char type = 'C';
        // For account types 'M' and 'S' the threshold is compared with the ticket's price, which
        // must already be set. With a threshold of 5.00 a buy at 4.99 gets 'C', while a buy at
        // exactly 5.00 gets 'M'.
        if (accountType == 'D' || accountType == 'P') type = 'M';
        else if (accountType == 'M' || accountType == 'S') type = threshold > t.GetPrice() ? 'C' : 'M';
        t.SetTradeType(type);
    }
}

double Threshold() {
    if (g_TradeEngine == nullptr) return 0.0;
    auto a = g_TradeEngine->GetAccount();
    return a ? a->GetMarginPriceThreshold() : 0.0;
}

}  // namespace

// ---------------------------------------------------------------- shared steps

void CStockBox::HkShowStatus(const std::string& text) {
    m_strStatusText = text;
    m_StatusEdit.SetWindowText(m_strStatusText);
}

void CStockBox::HkShowMessage(uint32_t stringId) { HkShowStatus(pf::LoadString(stringId)); }

void CStockBox::HkMessageBox(uint32_t stringId) {
    pf::MessageBox(this, pf::LoadString(stringId), pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_ICONERROR);
}

bool CStockBox::HkTypedSymbolMatches() {
    std::string typed = m_SymbolEdit.GetWindowText();
    if (typed.size() > 60) typed.resize(60);
    const size_t colon = typed.find(':');
    // Text without a colon gets the prefix "US", otherwise the first colon is dropped: "ABC"
    // becomes "USABC" and "CA:XYZ" becomes "CAXYZ". An empty field gives "US", so it does not
    // match an empty symbol.
    const std::string key = colon == std::string::npos ? "US" + typed : typed.substr(0, colon) + typed.substr(colon + 1);
    return key == m_szSymbol;
}

char CStockBox::HkAccountType() const {
    if (g_TradeEngine == nullptr) return ' ';
    auto a = g_TradeEngine->GetAccount();
    return a ? a->GetAccountType() : ' ';
}

char CStockBox::HkBoxTradeType() const {
    const char type = HkAccountType();
    return type == 'S' || type == 'D' || type == 'P' ? 'M' : type;
}

// One reference is kept as a number, as text and in the feed, so these must be set together;
// SendScriptOrder returns the number. Both times come from a single clock reading and are
// therefore equal.
void CStockBox::HkStampNewOrder(COrderTicket& ticket) {
    const unsigned ref = NextOrderRefId();
    m_nLastOrderRef = static_cast<int>(ref);
    m_strServerOrderId = std::to_string(ref);
    m_Feed.SetLastOrderRef(m_nLastOrderRef);
    ticket.SetOrderId(m_strServerOrderId);
    ticket.SetStatus('S');
    const std::string now = OrderTimeNow();
    ticket.SetStatusTime(now);
    ticket.SetSendTime(now);
}

// Returns -1 when the price is refused, 1 when SendBoxOrder succeeds and 0 when it does not. The
// negated comparison also catches a price that is not a number; market types skip the test.
int CStockBox::HkSendOrder(COrderTicket& ticket) {
    // A priced order at 0 or below never leaves, whatever offset or key produced the price.
    if (!CQuickOrderDlg::IsMarketType(ticket.GetTradeCondition()) && !(ticket.GetPrice() > 0.0)) {
        HkShowMessage(kMsgPriceZero);
        return -1;
    }
    return SendBoxOrder(ticket) ? 1 : 0;
}

// Returns 0 when no cancel was attempted, because the entry is still held or has no version, and 1
// once the confirmation was reached, even if the user declined or the queue refused. tooYoung may
// be null and turns true only for the hold.
int CStockBox::HkCancelEntry(const std::shared_ptr<CTicketList>& versions, bool* tooYoung) {
    if (tooYoung != nullptr) *tooYoung = false;
    // The hold is judged from the oldest version but the cancel is built from the newest, so a
    // changed order is cancelled in its latest form.
    const CTicketPtr oldest = versions->GetOldest();
    if (oldest && CancelHeldBySnet(*oldest, OrderClockSeconds())) {
        HkMessageBox(IDS_CANCEL_TOO_SOON);
        if (tooYoung != nullptr) *tooYoung = true;
        return 0;
    }
    const CTicketPtr newest = versions->GetNewest();
    if (!newest) return 0;
    COrderTicket cancel = *newest;
    cancel.SetStatus('A');
    if (!ConfirmBoxOrder(cancel)) return 1;
    // As the Cancel button: no 'A' version for a cancel the queue refused.
    PostOutcome out;
    // The callback leaves the post result in out, so the failure branch can tell the user why
    // nothing was sent.
    if (PostWithCancelVersion(*versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); })) {
        m_crStatus = pf::RGB(128, 0, 0);
        HkShowStatus(cancel.FormatDescription());
    } else {
        HkShowStatus(NotSentText(out));
    }
    return 1;
}

// ---------------------------------------------------------------- free shares

int CStockBox::AvailableLongSharesOf(std::string_view symbol) const { return std::max(0, ComputePosition(symbol).longFree); }

int CStockBox::AvailableShortSharesOf(std::string_view symbol) const {
    return std::max(0, ComputePosition(symbol).shortOpen);
}

int CStockBox::GetAvailableLongShares() const { return AvailableLongSharesOf(m_szSymbol); }
int CStockBox::GetAvailableShortShares() const { return AvailableShortSharesOf(m_szSymbol); }

bool CStockBox::HasFreeLongShares(const char* symbolKey) const {
    return symbolKey != nullptr && AvailableLongSharesOf(symbolKey) >= 1;
}

// ---------------------------------------------------------------- readiness

int CStockBox::CheckReadyToTrade() {
    // The gate is a latch. A call that finds it at 0 only clears the typed keys, sets it to 1 and
    // refuses; a call that finds it set takes it to 0 before the checks and, on success, leaves it
    // there.
    if (m_nHotkeyGate == 0) {
        m_strKeyText.clear();
        m_nHotkeyGate = 1;
        return 0;
    }
    m_nHotkeyGate = 0;
    if (m_szSymbol[0] == '\0') {
        m_strKeyText.clear();
        m_nHotkeyGate = 1;
        return 0;
    }
    // This refusal keeps the typed key text and leaves the gate at 0, unlike the empty symbol
    // above.
    if (!HkTypedSymbolMatches()) {
        HkShowMessage(kMsgSymbolMismatch);
        return 0;
    }
    m_strKeyText.clear();
    if (g_HotkeysEnabled.load() == 0) {
        m_nHotkeyGate = 1;
        return 0;
    }
    // Of the session refusals, only a server lock sets the gate back to 1.
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        HkShowMessage(OrderGateMessageId(why));
        if (why == OrderGateReason::ServerLocked) m_nHotkeyGate = 1;
        return 0;
    }
    if (m_Settings.route[0] == '\0') {
        HkShowMessage(kMsgNoRoute);
        m_nHotkeyGate = 1;
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- template orders

double CStockBox::ScriptPrice(double base, const ScriptPricing& pricing) {
    // Mode 1 adds the offset as an amount: 10.00 with -0.05 gives 9.95. Other modes read it as a
    // percentage: 50.00 with 2 gives 50.00 * 1.02 = 51.00. Nothing is rounded or checked here; the
    // sending steps stop a priced order at or below zero.
    return pricing.offsetMode == 1 ? base + pricing.offset : base * (pricing.offset * 0.01 + 1.0);
}

namespace {

double BaseOf(char priceBase, double last, double bid, double ask) {
    switch (priceBase) {
        case 'B': case 'b': return bid;
        case 'A': case 'a': return ask;
        default: return last;
    }
}

// A new stock order from the template's fields.
COrderTicket TemplateOrder(const COrderTicket& tmpl, std::string_view symbol, std::string_view currency, double price,
                           int quantity) {
    // Side and trade type are left to ApplyTemplateSide, and id, status and times to
    // HkStampNewOrder, so a ticket from here is not ready to send.
    COrderTicket t;
    t.SetCurrency(currency);
    t.SetOrderKind('S');
    t.SetSymbol(symbol);
    t.SetUserName(g_UserName.Get());
    t.SetAccount(g_SelectedAccount.Get());
    t.SetPrice(price);
    t.SetEntryPrice(price);
    t.SetQuantity(quantity);
    t.SetUnfilledQty(quantity);
    t.SetTIFType(tmpl.GetTIFType());
    t.SetTIFPeriod(tmpl.GetTIFPeriod());
    t.SetMMID(tmpl.GetMMID());
    t.SetTradeCondition(tmpl.GetTradeCondition());
    t.SetRoute(tmpl.GetRoute());
    t.SetQualifier(tmpl.GetQualifier());
    t.SetDisplayFlag(tmpl.GetDisplayFlag());
    t.SetOrigin(tmpl.GetOrigin());
    return t;
}

// The dialog's answer written back into the template.
void TakeDialogIntoTemplate(const CQuickOrderDlg& dlg, COrderTicket& tmpl) {
    // The price is not stored in the template; callers read it from the dialog. What is stored
    // stays for later orders built from the same template, such as the next row of an exit.
    tmpl.SetQuantity(dlg.m_quantity);
    tmpl.SetSide(dlg.m_side);
    tmpl.SetTIFType(dlg.m_tifLetter);
    tmpl.SetTIFPeriod(dlg.m_minutes);
    tmpl.SetMMID(dlg.m_mmid);
    tmpl.SetTradeCondition(dlg.m_type);
    tmpl.SetRoute(dlg.m_route);
    tmpl.SetQualifier(dlg.m_qualifier);
    tmpl.SetDisplayFlag(dlg.m_displayFlag);
}

void FillDialogFromTemplate(CQuickOrderDlg& dlg, const COrderTicket& tmpl, char side, int quantity) {
    dlg.m_instrumentKind = 'S';
    dlg.m_quantity = quantity;
    dlg.m_side = side;
    dlg.m_tifLetter = tmpl.GetTIFType();
    dlg.m_tifText = TifText(tmpl.GetTIFType());
    dlg.m_minutes = tmpl.GetTIFPeriod();
    dlg.m_mmid = tmpl.GetMMID();
    dlg.m_type = tmpl.GetTradeCondition();
    dlg.m_route = tmpl.GetRoute();
    dlg.m_qualifier = tmpl.GetQualifier();
    dlg.m_displayFlag = tmpl.GetDisplayFlag();
}

}  // namespace

// Returns the last order's reference when all repeats were sent, -1 when the dialog was cancelled
// or a quantity or price was refused, and 0 when SendBoxOrder failed. With repeat below 1 nothing
// is sent and the stored reference comes back.
int CStockBox::SendScriptOrder(COrderTicket& order, ScriptPricing& pricing, int repeat, int showDialog) {
    // The quote is read once, so every repeat goes out at the same price even if the market moves.
    const CStockBoxLevel1 q = QuoteForOrders();
    double price = ScriptPrice(BaseOf(pricing.priceBase, q.last, q.bid, q.ask), pricing);
    if (showDialog != 0) {
        CQuickOrderDlg dlg(GetParentFrame());
        dlg.m_pOwnerFrame = GetParentFrame();
        dlg.m_callerValue = repeat;
        dlg.m_symbol = m_szSymbol;
        dlg.m_price = price;
        dlg.m_priceAtOpen = price;
        dlg.m_marketLetter = q.listingExchange;
        FillDialogFromTemplate(dlg, order, order.GetSide(), order.GetQuantity());
        if (dlg.DoModal() != pf::IDOK) return -1;
        repeat = dlg.m_callerValue;
        price = dlg.m_price;
        TakeDialogIntoTemplate(dlg, order);
    }
    for (int i = 0; i < repeat; ++i) {
        if (order.GetQuantity() < 1) {
            HkShowMessage(kMsgQuantityZero);
            return -1;
        }
        // HkSendOrder repeats this test, but failing here keeps a reference from being used up and
        // m_nLastOrderRef from changing.
        if (!CQuickOrderDlg::IsMarketType(order.GetTradeCondition()) && !(price > 0.0)) {
            HkShowMessage(kMsgPriceZero);
            return -1;
        }
        COrderTicket t = TemplateOrder(order, m_szSymbol, q.currency, price, order.GetQuantity());
        ApplyTemplateSide(t, order.GetSide(), HkAccountType(), Threshold());
        HkStampNewOrder(t);
        const int sent = HkSendOrder(t);
        if (sent != 1) return sent;
    }
    return m_nLastOrderRef;
}

// ---------------------------------------------------------------- cancels

int CStockBox::CancelLastOrder() {
    if (HkGateRefuses(*this, true)) {
        if (g_ServerLock.load() != 0) m_nHotkeyGate = 1;
        return 0;
    }
    // Takes the first cancellable entry in list order, without comparing times, and tries only
    // that one.
    for (const COrderEntryInfo& e : WorkingEntries()) {
        if (!IsCancellable(e, false)) continue;
        bool young = false;
        const int r = HkCancelEntry(e.versions, &young);
        if (young) m_nHotkeyGate = 1;
        return r;
    }
    return 0;
}

int CStockBox::CancelFirstOrder() {
    auto refuse = [this] {
        m_nHotkeyGate = 1;
        return 0;
    };
    if (HkGateRefuses(*this, true)) return refuse();
    const COrderEntryInfo* chosen = nullptr;
    int64_t chosenTime = std::numeric_limits<int64_t>::max();
    // The list is kept in a local because chosen points into it.
    const std::vector<COrderEntryInfo> entries = WorkingEntries();
    for (const COrderEntryInfo& e : entries) {
        if (!IsCancellable(e, true)) continue;
        int64_t sent = 0;
        // A time that cannot be read sorts after every readable one.
        if (!ParseOrderTime(e.versions->GetOldest()->GetSendTime(), sent)) sent = std::numeric_limits<int64_t>::max();
        // With send times 300, unreadable and 200 the third entry wins. On equal times the earlier
        // list entry stays, and an unreadable time is chosen only when no readable one exists.
        if (chosen == nullptr || sent < chosenTime) {
            chosen = &e;
            chosenTime = sent;
        }
    }
    if (chosen == nullptr) return refuse();
    const int r = HkCancelEntry(chosen->versions, nullptr);
    return r == 0 ? refuse() : r;
}

int CStockBox::CancelBoxSymbolOrders() {
    const std::vector<COrderEntryInfo> entries = WorkingEntries();
    // Returns 0 only for an empty working list; 1 says the list was walked, not that an entry
    // matched or was cancelled.
    if (entries.empty()) return 0;
    for (const COrderEntryInfo& e : entries)
        if (IsCancellable(e, true) && std::strcmp(e.versions->GetOldest()->GetSymbol(), m_szSymbol) == 0)
            HkCancelEntry(e.versions, nullptr);
    return 1;
}

// Entry results are ignored, so one that is held or declined does not stop the rest.
int CStockBox::CancelAllOrders() {
    const std::vector<COrderEntryInfo> entries = WorkingEntries();
    if (entries.empty()) return 0;
    for (const COrderEntryInfo& e : entries)
        if (IsCancellable(e, true)) HkCancelEntry(e.versions, nullptr);
    return 1;
}

// ---------------------------------------------------------------- exits

std::vector<CStockBox::HkPositionRow> CStockBox::HkLongRows(int filter) const { return StockLongRows(filter); }

std::vector<CStockBox::HkPositionRow> CStockBox::HkShortRows(int filter) const { return StockShortRows(filter); }

namespace {

// Sends one closing order per row for the free shares and returns 1 whatever happened to the
// single rows.
int ExitRows(CStockBox& box, const std::vector<CStockBox::HkPositionRow>& rows, bool longs, COrderTicket& order,
             CStockBox::ScriptPricing& pricing, int showDialog) {
    for (const CStockBox::HkPositionRow& row : rows) {
        // Free shares are recomputed for each row just before its order, and a row with none left
        // is skipped.
        const int free = longs ? box.AvailableLongSharesOf(row.symbol) : box.AvailableShortSharesOf(row.symbol);
        if (free < 1) continue;
        double price = CStockBox::ScriptPrice(BaseOf(pricing.priceBase, row.last, row.bid, row.ask), pricing);
        int quantity = free;
        // The side comes from the position unless the dialog changes it; the template's own side
        // is not used.
        char side = longs ? 'S' : 'B';
        if (showDialog != 0) {
            CQuickOrderDlg dlg(box.GetParentFrame());
            dlg.m_pOwnerFrame = box.GetParentFrame();
            dlg.m_callerValue = 1;
            dlg.m_symbol = row.symbol;
            dlg.m_price = price;
            dlg.m_priceAtOpen = price;
            dlg.m_marketLetter = box.QuoteForOrders().listingExchange;
            FillDialogFromTemplate(dlg, order, side, free);
            // Cancelling the dialog skips only this row, and the loop goes on with the next one.
            if (dlg.DoModal() != pf::IDOK) continue;
            price = dlg.m_price;
            quantity = dlg.m_quantity;
            TakeDialogIntoTemplate(dlg, order);
            side = order.GetSide();
        }
        COrderTicket t = TemplateOrder(order, row.symbol, row.currency, price, quantity);
        ApplyTemplateSide(t, side, box.HkAccountType(), Threshold());
        box.HkStampNewOrder(t);
        box.HkSendOrder(t);
    }
    return 1;
}

}  // namespace

int CStockBox::SellAllLongs(COrderTicket& order, ScriptPricing& pricing, int showDialog, int filter) {
    return ExitRows(*this, HkLongRows(filter), true, order, pricing, showDialog);
}

int CStockBox::BuyAllShorts(COrderTicket& order, ScriptPricing& pricing, int showDialog, int filter) {
    return ExitRows(*this, HkShortRows(filter), false, order, pricing, showDialog);
}

int CStockBox::ExitAllPositions(COrderTicket& order, ScriptPricing& pricing, int showDialog) {
    const int a = SellAllLongs(order, pricing, showDialog, 0);
    const int b = BuyAllShorts(order, pricing, showDialog, 0);
    return a != 0 && b != 0 ? 1 : 0;
}

int CStockBox::ExitProfitablePositions(COrderTicket& order, ScriptPricing& pricing, int showDialog) {
    const int a = SellAllLongs(order, pricing, showDialog, 1);
    const int b = BuyAllShorts(order, pricing, showDialog, 1);
    return a != 0 && b != 0 ? 1 : 0;
}

int CStockBox::ExitLosingPositions(COrderTicket& order, ScriptPricing& pricing, int showDialog) {
    const int a = SellAllLongs(order, pricing, showDialog, -1);
    const int b = BuyAllShorts(order, pricing, showDialog, -1);
    return a != 0 && b != 0 ? 1 : 0;
}
