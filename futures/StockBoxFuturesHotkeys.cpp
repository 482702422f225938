// The futures order box's keyboard orders and trailing orders: the key combination held down
// picks the user's order template, which prices, sizes and repeats the order; CANCEL LAST ORDER
// cancels the box's contract's newest open order; the trailing buttons send "TSS" orders.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "futures/FuturesDepth.h"
#include "futures/StockBoxFuturesOrders.h"
#include "futures/StockBoxFuturesView.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "ordertools/QuickOrderDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

// Keyboard messages pass through TrackOrderKeys first, and only those it does not claim reach the
// base class. The key text left in pendingKeyText is taken once by HotkeyOrder, which looks up the
// template, lets an optional dialog change the values, then builds and sends one ticket per
// repeat. Trailing orders take their start price and trail from a prompt and are built separately.
// Both paths end in SendBoxTicket, share the box's symbol, route and prices, and stop at the
// session gate before anything is built.
constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);

void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

}  // namespace

// ---------------------------------------------------------------- keys

void CStockBoxFuturesView::ClearKeyState() { keys.Reset(); }

void CStockBoxFuturesView::BuildKeyText() { pendingKeyText = keys.Capture().Text(); }

bool CStockBoxFuturesView::TrackOrderKeys(pf::MSG* msg) {
    return msg != nullptr && keys.PreTranslate(*this, *msg, pendingKeyText);
}

bool CStockBoxFuturesView::PreTranslateMessage(pf::MSG* msg) {
    if (TrackOrderKeys(msg)) return true;
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- hotkey orders

void CStockBoxFuturesView::HotkeyOrder(char side) {
    // The key text is taken and cleared before the first check, so a refused press leaves nothing
    // behind that a later command could match to a template.
    const std::string keyText = pendingKeyText;
    pendingKeyText.clear();
    if (symbol.empty() || g_HotkeysEnabled.load() == 0) return;
    if (GateRefuses("Server Lock User Account.")) return;
    const CAccelOrderOb* tpl = FindHotkeyOrder(keyText);
    if (tpl == nullptr) return;
    std::string orderRoute = route;
    if (!IsRouteAvailable(orderRoute)) {
        ShowStatus("Route " + orderRoute + "is not available.");
        return;
    }
    statusColor = kBlack;
    int quantity = tpl->GetShares();
    // The size comes from the template, not from the box's quantity field. It is tested again
    // after the dialog, where the user may have changed it.
    if (quantity <= 0) {
        ShowStatus("Quantity is 0, enter Quantity and try again .");
        return;
    }
    // A template without a price base has no defined price: it sends nothing.
    const std::optional<double> priced = futures_box::TemplatePrice(*tpl, lastPrice, bidPrice, askPrice);
    if (!priced) {
        ShowStatus(pf::LoadString(IDS_HK_BAD_TEMPLATE));
        return;
    }
    EnableControl(IDC_FB_CANCEL, true);
    double price = *priced;
    int count = tpl->GetFrequency();
    char tif = tpl->GetTif();
    int minutes = tpl->GetMinutes();
    std::string type = tpl->GetOrderType();
    // A template marked for a separate window lets the user edit the order before it goes out.
    // Leaving the dialog with anything but OK sends nothing, and the edited values, the side
    // included, replace the template's. The symbol is not read back, so the order stays on the
    // box's contract.
    if (tpl->GetSeparateWindow() != 0) {
        CQuickOrderDlg dlg(GetParent());
        dlg.m_pOwnerFrame = GetParentFrame();
        dlg.m_callerValue = count;
        dlg.m_priceMode = 2;
        dlg.m_instrumentKind = 'F';
        dlg.m_symbol = symbol;
        dlg.m_tifLetter = tif;
        dlg.m_price = price;
        dlg.m_minutes = minutes;
        dlg.m_quantity = quantity;
        dlg.m_side = side;
        dlg.m_type = type;
        dlg.m_route = orderRoute;
        dlg.m_qualifier = tpl->GetQualifier();
        dlg.m_marketLetter = exchangeCode;
        if (dlg.DoModal() != pf::IDOK) return;
        price = dlg.m_price;
        tif = dlg.m_tifLetter;
        count = dlg.m_callerValue;
        side = dlg.m_side;
        type = dlg.m_type;
        quantity = dlg.m_quantity;
        minutes = dlg.m_minutes;
        orderRoute = dlg.m_route;
        if (quantity <= 0) {
            ShowStatus("Quantity is 0, enter Quantity and try again .");
            return;
        }
    }
    // Tested after the dialog so that it covers both the template's price and an edited one.
    // Written as a negation, it also refuses a price that is not a number.
    if (!(price > 0)) {
        ShowStatus("Price is 0, enter Price and try again .");
        return;
    }
    // A frequency of 3 sends up to three separate tickets, while 0 or less sends none. Each pass
    // records its ticket's id in lastOrderId, so the box's Cancel names the last one built.
    for (int i = 0; i < count; ++i) {
        COrderTicket t;
        // This fills the ticket from the box's own fields, so it has to come first: the setters
        // below then replace price, quantity, time in force, type and route with the hotkey
        // order's values.
        FillOrderTicket(t, side);
        t.SetPrice(price);
        t.SetEntryPrice(price);
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetTIFType(tif);
        t.SetTIFPeriod(minutes);
        t.SetTradeCondition(type);
        t.SetRoute(orderRoute);
        // FillOrderTicket may have taken a stop limit from the box's field when the box is set to
        // STL; that value does not belong to this order.
        t.SetStopPrice(0);
        // A refused or unsent order ends the series: the next ones would fare the same.
        if (!SendBoxTicket(t)) return;
    }
}

void CStockBoxFuturesView::OnHotkeyBuy() { HotkeyOrder('B'); }
void CStockBoxFuturesView::OnHotkeySell() { HotkeyOrder('S'); }

void CStockBoxFuturesView::OnCancelLastOrder() {
    // A locked server is reported in a message box, the other refusals in the status line. Unlike
    // the box's Cancel button, this command goes by the contract and not by lastOrderId.
    if (const OrderGateReason why = CheckSessionGate(); why == OrderGateReason::ServerLocked) {
        ErrorBox(OrderGateText(why));
        return;
    } else if (why != OrderGateReason::None) {
        ShowStatus(OrderGateText(why));
        return;
    }
    CFuturesDepth::CancelNewestOpenOrder(symbol);
}

void CStockBoxFuturesView::OnQuickShareChange() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = orderQuantity;
    if (dlg.DoModal() != pf::IDOK) return;
    // The number is taken as entered; CheckOrderEntry and SendTrailingOrder refuse zero or less
    // when an order is placed.
    orderQuantity = dlg.m_quantity;
    ShowQuantity();
    FocusSymbolEdit();
}

// ---------------------------------------------------------------- trailing orders

void CStockBoxFuturesView::TrailingOrder(char side) {
    if (GateRefuses("Server Lock User Account.")) return;
    // An empty answer from the prompt sends nothing. The order uses the box's current quantity,
    // with time in force 'D' and period 0.
    if (const std::optional<CFuturesDepth::TrailRequest> r =
            CFuturesDepth::AskTrailing(GetParent(), fractionMode, fractionCode, tickStep, lastPrice))
        SendTrailingOrder(side, orderQuantity, r->start, r->trail, r->unit, 'D', 0);
}

void CStockBoxFuturesView::OnTrailingBuy() { TrailingOrder('B'); }
void CStockBoxFuturesView::OnTrailingSell() { TrailingOrder('S'); }

// Checks its own arguments instead of calling CheckOrderEntry, because the start price and the
// trail come from the prompt and not from the box's price field. Returns true only when the ticket
// was sent.
bool CStockBoxFuturesView::SendTrailingOrder(char side, int quantity, double startPrice, double trailAmount,
                                             char trailUnit, char tif, int tifPeriod) {
    if (!TypedSymbolMatches()) {
        ErrorBox(pf::LoadString(IDS_SYMBOL_NOT_ENTERED));
        return false;
    }
    if (route[0] == '\0') {
        ShowStatus(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return false;
    }
    if (quantity <= 0) {
        ErrorBox(pf::LoadString(IDS_QUANTITY_ZERO));
        return false;
    }
    // Both amounts must be above zero; the negated form refuses a value that is not a number as
    // well.
    if (!(startPrice > 0) || !(trailAmount > 0)) {
        ErrorBox(pf::LoadString(IDS_PRICE_ZERO));
        return false;
    }
    EnableControl(IDC_FB_CANCEL, true);
    const CFuturesDepth::OrderContract contract{symbol,   quote.GetCurrency(), std::string(formatCode, 1), route,
                                                tickValue, tickStep,           quote.settlementPrice2};
    COrderTicket t;
    // The box's Cancel keeps naming its last ordinary or hotkey order.
    CFuturesDepth::FillFuturesTicket(t, contract, side, quantity, startPrice, "TSS", tif, tifPeriod);
    // A trailing ticket reuses two fields: the option right holds the unit of the trail and the
    // stop price holds its amount, while the start price is the ticket's ordinary price.
    t.SetOptionRight(trailUnit);
    t.SetStopPrice(trailAmount);
    return SendBoxTicket(t);
}
