// The DOM window's share of trading: the order quantity the ladder uses and its defaults, the
// hotkey orders sent from the user's templates, CANCEL LAST ORDER, the working orders kept from
// the trade engine's updates and the position shown in the window and its title.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/StockBoxFuturesOrders.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "ordertools/OpenOrdersDlg.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickOrderDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "trading/AccountRecord.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

constexpr pf::COLORREF kLongColor = pf::RGB(0, 255, 0);
constexpr pf::COLORREF kShortColor = pf::RGB(255, 0, 0);
constexpr size_t kQuantityChars = 19;

void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }
void ErrorBox(uint32_t id) { ErrorBox(pf::LoadString(id)); }

// The trade type put on a ticket: account types 'S', 'D' and 'P' all become 'M', and any other is
// passed on unchanged. 'C' is used when there is no engine or no account.
char AccountTradeType() {
    char type = 'C';
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) type = account->GetAccountType();
    return type == 'S' || type == 'D' || type == 'P' ? 'M' : type;
}

}  // namespace

// ---------------------------------------------------------------- keys

void CFuturesDome::ClearKeyState() { keys.Reset(); }

std::string CFuturesDome::BuildKeyText() const { return keys.Capture().Text(); }

// Leaves the keys pressed in pendingKeyText, where HotkeyOrder picks them up to find the template.
bool CFuturesDome::TrackOrderKeys(pf::MSG* msg) { return msg != nullptr && keys.PreTranslate(*this, *msg, pendingKeyText); }

// ---------------------------------------------------------------- hotkey orders

namespace {

// Sends the order template bound to the pressed keys, for the given side. The checks run from the
// session to the route, the template, the quantity and the price, and the first that fails ends
// the call before any ticket is made.
void HotkeyOrder(CFuturesDome& w, char side) {
    const std::string keyText = w.pendingKeyText;
    // Cleared at once, before any check can return, so one key press is used for at most one
    // attempt.
    w.pendingKeyText.clear();
    if (w.GetSymbol().empty() || g_HotkeysEnabled.load() == 0) return;
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        ErrorBox(OrderGateText(why));
        return;
    }
    std::string route;
    if (CFuturesDepth::FindFuturesRoute(w.exchangeCode, route) == 0) {
        ErrorBox(IDS_ROUTE_UNAVAILABLE);
        return;
    }
    const CAccelOrderOb* tpl = FindHotkeyOrder(keyText);
    // Keys without a template end here silently, unlike the other refusals, which show a box.
    if (tpl == nullptr) return;
    if (!IsRouteAvailable(route)) {
        ErrorBox("Route " + route + "is not available.");
        return;
    }
    int quantity = tpl->GetShares();
    if (quantity < 1) {
        ErrorBox(IDS_QUANTITY_ZERO);
        return;
    }
    // A template without a known price base prices nothing, and is refused below as a price of 0.
    double price = 0;
    switch (tpl->GetPriceBase()) {
        case 'L': price = w.lastPrice; break;
        case 'B': price = w.bidPrice; break;
        case 'A': price = w.askPrice; break;
        default: break;
    }
    // Plus is looked at before minus and a dollar offset before a percentage, so one adjustment at
    // most applies. From a last price of 4500, plus 0.5 percent gives 4522.5 and minus 0.5 percent
    // gives 4477.5.
    if (tpl->GetPlus() != 0) {
        if (tpl->GetDollarMode() != 0) price += tpl->GetDollarOffset();
        else if (tpl->GetPercentMode() != 0) price *= 1 + tpl->GetPercentOffset() * 0.01;
    } else if (tpl->GetMinus() != 0) {
        if (tpl->GetDollarMode() != 0) price -= tpl->GetDollarOffset();
        else if (tpl->GetPercentMode() != 0) price -= price * tpl->GetPercentOffset() * 0.01;
    }
    // Written as a negated comparison so that a price that is not a number is refused along with
    // zero and negative ones.
    if (!(price > 0)) {
        ErrorBox(IDS_PRICE_ZERO);
        return;
    }
    // Local copies, because the dialog below may change them for this order while the template
    // stays as it is.
    int count = tpl->GetFrequency();
    char tif = tpl->GetTif();
    int minutes = tpl->GetMinutes();
    std::string orderType = tpl->GetOrderType();
    if (tpl->GetSeparateWindow() != 0) {
        CQuickOrderDlg dlg(w.GetParent());
        dlg.m_pOwnerFrame = w.GetParentFrame();
        // The dialog's m_callerValue carries the number of orders to send, and is read back after
        // OK.
        dlg.m_callerValue = count;
        dlg.m_priceMode = 2;
        dlg.m_instrumentKind = 'F';
        dlg.m_symbol = w.GetSymbol();
        dlg.m_tifLetter = tif;
        dlg.m_price = price;
        dlg.m_minutes = minutes;
        dlg.m_quantity = quantity;
        dlg.m_side = side;
        dlg.m_type = orderType;
        dlg.m_route = route;
        dlg.m_qualifier = tpl->GetQualifier();
        dlg.m_marketLetter = w.exchangeCode;
        // Cancelling the dialog sends nothing.
        if (dlg.DoModal() != pf::IDOK) return;
        price = dlg.m_price;
        tif = dlg.m_tifLetter;
        count = dlg.m_callerValue;
        side = dlg.m_side;
        orderType = dlg.m_type;
        quantity = dlg.m_quantity;
        minutes = dlg.m_minutes;
        route = dlg.m_route;
        // The price is tested a second time because the user may have edited it in the dialog.
        if (!(price > 0)) {
            ErrorBox(IDS_PRICE_ZERO);
            return;
        }
    }
    // Filled in after the dialog, so the route the user chose there is the one used.
    const CFuturesDepth::OrderContract contract{w.GetSymbol(), w.Currency(), w.decimalsCode.substr(0, 1), route,
                                                w.tickValue, w.tickSize, w.InitialMargin()};
    // The template's frequency is a number of separate orders: 3 sends three tickets, each for the
    // full quantity. Zero or less sends none.
    for (int i = 0; i < count; ++i) {
        COrderTicket t;
        CFuturesDepth::FillFuturesTicket(t, contract, side, quantity, price, orderType.c_str(), tif, minutes);
        // Set after FillFuturesTicket, so the account's type is the one that stands when the
        // ticket is sent.
        t.SetTradeType(AccountTradeType());
        // Overwritten on each pass, so after several orders both fields name the last one.
        w.lastOrderRef = std::atoi(t.GetOrderId());
        std::snprintf(w.lastOrderId, sizeof w.lastOrderId, "%d", w.lastOrderRef);
        CFuturesDepth::SendFuturesTicket(t);
    }
}

}  // namespace

void CFuturesDome::OnHotkeyBuy() { HotkeyOrder(*this, 'B'); }
void CFuturesDome::OnHotkeySell() { HotkeyOrder(*this, 'S'); }

void CFuturesDome::OnCancelLastOrder() {
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        ErrorBox(OrderGateText(why));
        return;
    }
    // The order is looked up by the window's symbol and not by lastOrderId, so it need not have
    // come from a hotkey of this window.
    CFuturesDepth::CancelNewestOpenOrder(symbol);
}

// ---------------------------------------------------------------- quantity

void CFuturesDome::ShowOrderQuantity() {
    SetControlText(IDC_FD_QUANTITY, std::to_string(orderQuantity));
    if (depthPane != nullptr) depthPane->orderQuantity = orderQuantity;
}

// Follows the user's typing, so the field's text is not written back, which would disturb the
// edit. Text without a leading number reads as 0, "12abc" as 12, and 3000000000 is limited to
// 2147483647.
void CFuturesDome::OnQuantityChanged() {
    std::string text = ControlText(IDC_FD_QUANTITY);
    if (text.size() > kQuantityChars) text.resize(kQuantityChars);
    const long long v = std::atoll(text.c_str());
    orderQuantity = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    if (depthPane != nullptr) depthPane->orderQuantity = orderQuantity;
}

void CFuturesDome::TakeTypedFields(std::vector<std::string>& notTaken) {
    if (CFuturesDomeDoc* doc = GetDomeDoc())
        CFuturesDepth::TakeTypedQuantity(ControlText(IDC_FD_QUANTITY), doc->useDefaultQuantity, doc->defaultQuantity,
                                         notTaken);
}

void CFuturesDome::OnQuantityUp() {
    // Compared by subtraction because the sum could overflow. With a step of 5, a quantity of
    // 2147483642 may still go up, and one more may not.
    if (orderQuantity > INT32_MAX - quantityStep) return;
    orderQuantity += quantityStep;
    ShowOrderQuantity();
}

void CFuturesDome::OnQuantityDown() {
    // A step that would reach zero or less is refused, not shortened: with a step of 5, a quantity
    // of 6 goes to 1 but 5 stays 5.
    if (orderQuantity - quantityStep <= 0) return;
    orderQuantity -= quantityStep;
    ShowOrderQuantity();
}

void CFuturesDome::OnQuickShareChange() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = orderQuantity;
    if (dlg.DoModal() != pf::IDOK) return;
    orderQuantity = dlg.m_quantity;
    ShowOrderQuantity();
    // Puts the cursor back in the symbol field, if that control exists, after the dialog closes.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetFocus();
}

void CFuturesDome::OnDefaultSettings() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;
    CDefaultSettingsDlg dlg(GetParent());
    dlg.m_quantity = doc->defaultQuantity;
    dlg.m_userEnter = doc->useDefaultQuantity;
    dlg.m_openPosition = doc->quantityFollowsPosition;
    if (dlg.DoModal() != pf::IDOK) return;
    // The window and the document each hold these two settings, and both must be set together: the
    // window acts on its copy, and the document's is the one stored.
    useDefaultQuantity = doc->useDefaultQuantity = dlg.m_userEnter;
    quantityFollowsPosition = doc->quantityFollowsPosition = dlg.m_openPosition;
    // With the user's default switched off, the stored default goes back to 1, and the number in
    // the dialog is not kept.
    doc->defaultQuantity = useDefaultQuantity == 1 ? dlg.m_quantity : 1;
    orderQuantity = doc->defaultQuantity;
    ShowOrderQuantity();
    // Comes last because it may replace the quantity just set with the size of the open position,
    // if the user chose that.
    UpdatePositionDisplay(symbol);
}

// ---------------------------------------------------------------- stop-price field

void CFuturesDome::SetStopPrice(double price) {
    stopPrice = price;
    std::string text;
    if (fractionMode == 1) {
        text = FormatFractionPriceCompact(stopPrice, +1, fractionCode);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", stopPrice);
        text = buf;
    }
    SetControlText(IDC_FD_STOP, text);
}

void CFuturesDome::OnStopPriceUp() { SetStopPrice(stopPrice + tickSize); }

void CFuturesDome::OnStopPriceDown() {
    // Zero itself is allowed: a stop of 0.25 with a tick of 0.25 goes to 0, and a further step
    // down does nothing.
    if (stopPrice - tickSize >= 0) SetStopPrice(stopPrice - tickSize);
}

// ---------------------------------------------------------------- positions and working orders

void CFuturesDome::UpdatePositionDisplay(const std::string& symbolKey) {
    if (symbolKey.empty() && contractText.empty()) return;
    int availableLong = 0, availableShort = 0;
    double profit = 0;
    if (g_TradeEngine != nullptr) {
        const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
        const auto longs = g_TradeEngine->GetFuturesLongs();
        const auto shorts = g_TradeEngine->GetFuturesShorts();
        // Pending orders of this window are futures orders (kind 3).
        const int held = longs ? longs->GetQuantity(symbolKey) : 0;
        int sells = orders ? orders->SumPendingCashSells(symbolKey, 3, 0) + orders->SumPendingMarginSells(symbolKey, 3, 0) : 0;
        // Pending sells are already spoken for. Holding 5 with 2 on sale leaves 3, and with 8 on
        // sale leaves 0, since the sells counted are limited to what is held.
        availableLong = held - std::min(sells, held);
        const int owed = shorts ? shorts->GetQuantity(symbolKey) : 0;
        const int buys = orders ? std::min(orders->SumPendingBuys(symbolKey, 3, 0), owed) : 0;
        // The same for a short position: owing 4 with pending buys for 1 leaves 3.
        availableShort = owed - buys;
        if (auto account = g_TradeEngine->GetAccount()) profit = account->GetFuturesProfitLoss();
    }
    char buf[160];
    std::string longText;
    if (availableLong > 0) {
        std::snprintf(buf, sizeof buf, "Long %d ", availableLong);
        longText = buf;
    }
    std::string position;
    if (availableShort == 0) position = longText + " " + contractText;
    else {
        std::snprintf(buf, sizeof buf, " Short %d ", availableShort);
        position = longText + buf + contractText;
    }

    // The document holds the title as shown; its position part is replaced each time.
    pf::Document* document = GetDocument();
    std::string title = document != nullptr ? document->GetTitle() : titleText;
    // The old position part is cut before the new one is added, or the title would grow with each
    // update. "DOM -- Long 3" is cut at its first dash and the space before it, leaving "DOM".
    const size_t dash = title.find('-');
    if (dash != std::string::npos) title.resize(dash > 0 && title[dash - 1] == ' ' ? dash - 1 : dash);
    title += " -- " + position;
    titleText = title;
    if (document != nullptr) document->SetTitle(title);

    // Negative for a short position. A net of zero takes the long colour.
    const int net = availableLong - availableShort;
    const pf::COLORREF colour = net < 0 ? kShortColor : kLongColor;
    // The brush is made again only when the colour changes, as this runs on each position update.
    if (colour != positionColor) {
        positionColor = colour;
        positionBrush = pf::Brush(positionColor);
    }
    SetControlText(IDC_FD_POSITION, std::to_string(net));
    std::snprintf(buf, sizeof buf, "%.4f", profit);
    SetControlText(IDC_FD_PNL, buf);
    // Repaints the field even if its number is the same, so the new background brush is seen.
    if (pf::Wnd* edit = GetDlgItem(IDC_FD_POSITION)) edit->Invalidate();

    if (quantityFollowsPosition == 1) {
        CFuturesDomeDoc* doc = GetDomeDoc();
        const int fallback = useDefaultQuantity == 1 && doc != nullptr ? doc->defaultQuantity : 1;
        // An open long position comes first, then a short one, then the default. With 3 contracts
        // long and free, the next order quantity becomes 3.
        orderQuantity = availableLong > 0 ? availableLong : availableShort > 0 ? availableShort : fallback;
        ShowOrderQuantity();
    }
}

void CFuturesDome::OnOrderUpdate(COrderTicket* order, int32_t) {
    // Runs on the dispatcher: the window's symbol and map are the user-interface thread's, so
    // the update is only announced; the handler reads the engine's working orders itself.
    if (order != nullptr && GetSafeHwnd() != pf::HWND{}) PostMessage(WM_WORKING_ORDERS_CHANGED, 0, 0);
}

pf::LRESULT CFuturesDome::OnWorkingOrdersChanged(pf::WPARAM, pf::LPARAM) {
    if (!workingOrders) return 0;
    // One shared pointer is held for the whole update, so the loading and the status checks below
    // look at the same list even if the engine moves on to another.
    const std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
    if (orders && !symbol.empty()) {
        workingOrders->LoadWorkingOrders(*orders, symbol, 'F');
        // What is done, filled or renamed by the server leaves the map.
        for (const CWorkingOrder& o : workingOrders->Select([](const COrderTicket&) { return true; })) {
            const std::shared_ptr<CTicketList> versions = orders->FindEntry(o.orderId);
            const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
            // An order stays only while its status is 'P' and something is left to fill. One for 5
            // contracts with all 5 filled leaves even if its status still says 'P'; a partly
            // filled one is updated to its newest version.
            if (!newest || orders->GetEntryStatus(o.orderId) != 'P' || newest->GetUnfilledQty() == 0)
                workingOrders->OnOrderUpdate(o.ticket, 'D');
            else
                workingOrders->OnOrderUpdate(*newest, 'P');
        }
    }
    SetControlText(IDC_FD_MARKER, workingOrders->Count() > 0 ? "L" : "");
    // The ladder is refreshed after the map is up to date, and also when there is no engine or
    // symbol.
    if (depthPane != nullptr) depthPane->RefreshOpenOrderCells();
    return 0;
}
