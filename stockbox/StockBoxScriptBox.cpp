// The stock box as hotkey scripts see it: its quote state, its montages and its script actions
// (StockBoxScriptActions.cpp, StockBoxExits.cpp) behind the script object's interface.
#include <string>
#include <vector>

#include "net/FieldHelpers.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

namespace {

// Answers a script's questions from the box's live state and turns its order requests into calls
// on the box's own order methods. For a request, the price base, mode and offset are copied into a
// local pricing rule, while the order ticket is handed on by reference, so what the user changes
// in the order dialog comes back to the script. The yes-or-no actions turn a nonzero result into
// true; sending an order passes its number on unchanged.
CStockBox::ScriptPricing PricingOf(const ScriptOrderRequest& r) {
    CStockBox::ScriptPricing p;
    p.priceBase = r.priceBase;
    p.offsetMode = r.priceMode;
    p.offset = r.priceOffset;
    return p;
}

}  // namespace

ScriptQuoteState CStockBox::ScriptQuote() const {
    // One quote is taken for the whole answer, so bid, ask and last belong to the same reading.
    const CStockBoxLevel1 q = QuoteForOrders();
    ScriptQuoteState s;
    s.high = q.high;
    s.low = q.low;
    s.open = q.open;
    s.previousClose = q.previousClose;
    s.bid = q.bid;
    s.ask = q.ask;
    s.last = q.last;
    s.vwap = q.vwap;
    s.bidSize = q.bidSize;
    s.askSize = q.askSize;
    s.volume = static_cast<int32_t>(q.volume);
    s.lastSize = q.lastSize;
    s.exchange = q.listingExchange;
    s.hardToBorrow = q.shortStatus;
    return s;
}

std::vector<std::string> CStockBox::ScriptRouteItems() const {
    std::vector<std::string> items;
    for (int i = 0, n = m_RouteCombo.GetCount(); i < n; ++i) items.push_back(m_RouteCombo.GetLBText(i));
    return items;
}

std::string CStockBox::ScriptSymbolText() const { return m_SymbolEdit.GetWindowText(); }

bool CStockBox::ScriptIsRouteAvailable(std::string_view route) const { return IsRouteAvailable(route); }

int32_t CStockBox::ScriptAvailableLongShares() const { return GetAvailableLongShares(); }
int32_t CStockBox::ScriptAvailableShortShares() const { return GetAvailableShortShares(); }

bool CStockBox::ScriptBookRowAt(bool bid, int index, ScriptBookRow& row) const {
    const CMontageListCtrl& list = bid ? m_BidList : m_AskList;
    // An index outside the list returns false and leaves row as it was.
    if (index < 0 || index >= list.GetRowCount()) return false;
    // The column numbers must stay in step with the montage list's column order.
    row.mmid = list.GetRowText(index, 2);
    row.price = list.GetRowText(index, 3);
    row.size = list.GetRowText(index, 4);
    return true;
}

int CStockBox::ScriptBookRowCount(bool bid) const { return (bid ? m_BidList : m_AskList).GetRowCount(); }

bool CStockBox::ScriptTopRouteWithMostShares(bool bid, std::string& route, int32_t& shares) const {
    int n = 0;
    const bool found = (bid ? m_BidList : m_AskList).GetTopRouteWithMostShares(route, n);
    // No route found means 0 shares, whatever the list left in n.
    shares = found ? n : 0;
    return found;
}

bool CStockBox::ScriptIsEcnMmid(std::string_view mmid) const { return CMontageListCtrl::IsEcnMmid(mmid); }

// This is not a plain query: a call can change the hotkey gate, so ask once per action.
bool CStockBox::ScriptCheckReadyToTrade() { return CheckReadyToTrade() != 0; }

int32_t CStockBox::ScriptSendOrder(ScriptOrderRequest& request, int frequency, bool loadWindow) {
    ScriptPricing pricing = PricingOf(request);
    // A result of -1 or 0 means the run stopped early; otherwise it is the last order's reference.
    return SendScriptOrder(request.order, pricing, frequency, loadWindow ? 1 : 0);
}

int32_t CStockBox::ScriptDefaultShares() const {
    // The document's default wins; the box's own copy serves only when there is no document.
    if (const CStockBoxDoc* doc = GetStockDoc()) return doc->GetDefaultQuantity();
    return m_Settings.quantity;
}

// True also when the user declined the confirmation or the queue refused the cancel.
bool CStockBox::ScriptCancelLastOrder() { return CancelLastOrder() != 0; }
bool CStockBox::ScriptCancelFirstOrder() { return CancelFirstOrder() != 0; }
bool CStockBox::ScriptCancelAllOrders() { return CancelAllOrders() != 0; }
// True whenever working orders exist, even if none is for the box's symbol.
bool CStockBox::ScriptCancelBoxOrders() { return CancelBoxSymbolOrders() != 0; }

bool CStockBox::ScriptSellAllLongs(ScriptOrderRequest& request, bool loadWindow, int filter) {
    ScriptPricing pricing = PricingOf(request);
    return SellAllLongs(request.order, pricing, loadWindow ? 1 : 0, filter) != 0;
}

bool CStockBox::ScriptBuyAllShorts(ScriptOrderRequest& request, bool loadWindow, int filter) {
    ScriptPricing pricing = PricingOf(request);
    return BuyAllShorts(request.order, pricing, loadWindow ? 1 : 0, filter) != 0;
}

bool CStockBox::ScriptExitAllPositions(ScriptOrderRequest& request, bool loadWindow) {
    ScriptPricing pricing = PricingOf(request);
    return ExitAllPositions(request.order, pricing, loadWindow ? 1 : 0) != 0;
}

bool CStockBox::ScriptExitProfitablePositions(ScriptOrderRequest& request, bool loadWindow) {
    ScriptPricing pricing = PricingOf(request);
    return ExitProfitablePositions(request.order, pricing, loadWindow ? 1 : 0) != 0;
}

bool CStockBox::ScriptExitLosingPositions(ScriptOrderRequest& request, bool loadWindow) {
    ScriptPricing pricing = PricingOf(request);
    return ExitLosingPositions(request.order, pricing, loadWindow ? 1 : 0) != 0;
}

pf::Wnd* CStockBox::ScriptOwnerWindow() { return this; }
