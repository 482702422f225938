// The stock box's Stop and Reserve buttons: stop, stop-limit, stop PNP, one-cancels-other and
// trailing orders through the stop dialog, reserve orders through the reserve dialog.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "net/FieldHelpers.h"
#include "ordertools/ReserveOrderDlg.h"
#include "ordertools/StopOrderDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxAccount.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Builds orders from what the user enters in the stop and reserve dialogs. Each button handler
// reads the pane, passes the session and symbol checks, takes one quote, fills the dialog and then
// tests the answer against that same quote before sending. Stops and exchange-held reserves leave
// through SendBoxOrder. Other reserves go through SendReserveOrder, which sends the shown part and
// keeps the rest in the engine's reserve list under the same order id.
void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

bool IsShortStatusBlocked(char status) { return status == 'T' || status == 't'; }

}  // namespace

// ---------------------------------------------------------------- stop

void CStockBox::OnStop() {
    if (!UpdateData(true)) return;
    if (SessionRefuses()) return;
    if (!CheckTypedSymbol()) return;
    // Without a route in the pane the dialog's own route list decides, as long as there is one.
    if (m_Settings.route[0] == '\0' && AvailableRouteCount() == 0) {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }

    const CStockBoxLevel1 q = QuoteForOrders();
    CStopOrderDlg dlg(GetParent());
    dlg.m_symbol = m_szSymbol;
    dlg.m_quantity = m_Settings.quantity;
    dlg.m_stopPrice = m_dPrice;
    dlg.m_route = m_Settings.route;
    dlg.m_marketLetter = q.listingExchange;
    dlg.m_targetPrice = q.ask;
    dlg.m_targetLimitPrice = q.ask;
    if (dlg.DoModal() != pf::IDOK) return;
    // The pane is read again after the dialog and before FillOrderFromBox; the side is stored
    // after this read so that the dialog's choice is the last one written.
    if (!UpdateData(true)) return;
    m_cSide = dlg.m_side;

    const std::string code = dlg.m_typeCode;
    // "OCT" is both one-cancels-other and trailing, so it takes the target checks here and the
    // trailing branch below.
    const bool oco = code == "OCO" || code == "OCT" || code == "OCL";
    if (oco) {
        // A target equal to the quote passes: with an ask of 10.05 a buy target of 10.05 is
        // accepted and 10.06 is refused.
        if (dlg.m_side == 'B' && dlg.m_targetPrice > q.ask) {
            ErrorBox(FormatPriceMessage(IDS_BUY_TARGET_ABOVE_ASK, dlg.m_targetPrice, q.ask));
            return;
        }
        if (dlg.m_side == 'S' && dlg.m_targetPrice < q.bid) {
            ErrorBox(FormatPriceMessage(IDS_SELL_TARGET_BELOW_BID, dlg.m_targetPrice, q.bid));
            return;
        }
    }
    const bool shortSale = dlg.m_side == 'T';
    if (shortSale && IsShortStatusBlocked(q.shortStatus)) {
        ShowStatusMessage(IDS_NOT_SHORTABLE);
        UpdateData(false);
        return;
    }

    const bool trailing = code == "TRL" || code == "OCT";
    // Trailing orders skip these checks because their price comes from the start price, not from
    // the stop price.
    if (!trailing) {
        // With a bid of 20.00 a buy stop at 19.99 is refused and one at 20.00 passes; sells and
        // shorts must likewise not lie above the ask.
        if (dlg.m_side == 'B' && dlg.m_stopPrice < q.bid) {
            ErrorBox(FormatPriceMessage(IDS_BUY_STOP_BELOW_BID, dlg.m_stopPrice, q.bid));
            return;
        }
        if (dlg.m_side != 'B' && dlg.m_stopPrice > q.ask) {
            ErrorBox(FormatPriceMessage(IDS_SELL_STOP_ABOVE_ASK, dlg.m_stopPrice, q.ask));
            return;
        }
    }

    COrderTicket ticket;
    // The box's values go in first, so the dialog's route, side and quantity set below replace
    // them.
    FillOrderFromBox(&ticket);
    ticket.SetRoute(dlg.m_route);
    ticket.SetStatus('S');
    if (shortSale) {
        ticket.SetSide('S');
        ticket.SetTradeType('S');
    } else {
        ticket.SetSide(dlg.m_side);
    }
    ticket.SetOpenCloseCode("ST");
    ticket.SetQuantity(dlg.m_quantity);
    ticket.SetUnfilledQty(dlg.m_quantity);
    if (oco) {
        ticket.SetOcoPrice(dlg.m_targetPrice);
        ticket.SetOcoText(dlg.m_targetType);
        ticket.SetOcoSecondPrice(dlg.m_targetLimitPrice);
    }

    if (trailing) {
        // The order message carries the trail unit in the option-right field and the trail
        // amount in the stop-price field.
        if (dlg.m_dollarFlag != 0) ticket.SetOptionRight('P');
        else if (dlg.m_percentFlag != 0) ticket.SetOptionRight('%');
        ticket.SetStopPrice(dlg.m_trailAmount);
        // The ask is the start price unless the kind is 1 (bid) or 3 (the user's own price).
        double start = q.ask;
        if (dlg.m_startPriceKind == 1) start = q.bid;
        else if (dlg.m_startPriceKind == 3) start = dlg.m_customStartPrice;
        ticket.SetPrice(start);
        ticket.SetEntryPrice(start);
        ticket.SetTrailLastAsk(q.ask);
        ticket.SetTrailLastBid(q.bid);
        ticket.SetTradeCondition(code == "TRL" ? "TSS" : "OCT");
    } else {
        // "STP" is sent as "LOS" and "STL" as "LMT"; other codes, such as "OCO", go out unchanged.
        ticket.SetTradeCondition(code == "STP" ? "LOS" : code == "STL" ? "LMT" : code);
        // The stop trigger sits in the price field, and the limit price travels in the stop-price
        // field.
        ticket.SetPrice(dlg.m_stopPrice);
        ticket.SetEntryPrice(dlg.m_stopPrice);
        ticket.SetStopPrice(dlg.m_limitPrice);
        // With a threshold of 5.00 a buy stop at 4.50 becomes trade type 'C'; at 5.00 the type is
        // left alone.
        if (dlg.m_side == 'B' && dlg.m_stopPrice < BoxMarginThreshold()) ticket.SetTradeType('C');
    }
    SendBoxOrder(ticket);
}

// ---------------------------------------------------------------- reserve

void CStockBox::OnReserve() {
    if (!UpdateData(true)) return;
    m_crStatus = pf::RGB(0, 0, 0);
    if (SessionRefuses()) return;
    if (!CheckTypedSymbol()) return;
    // Unlike OnStop, this needs a route in the pane and does not fall back on the dialog's list.
    if (m_Settings.route[0] == '\0') {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }

    const CStockBoxLevel1 q = QuoteForOrders();
    CReserveOrderDlg dlg(GetParent());
    dlg.m_marketLetter = q.listingExchange;
    dlg.m_symbol = m_szSymbol;
    dlg.m_price = m_dPrice;
    dlg.m_tifText = m_Settings.tif;
    dlg.m_secondText = m_strMmid;
    dlg.m_typeText = m_Settings.orderType;
    dlg.m_route = m_Settings.route;
    dlg.m_qualifier = m_Settings.qualifier;
    dlg.m_reserveQuantity = m_Settings.quantity;
    dlg.m_accountType = BoxAccountType();
    if (dlg.DoModal() != pf::IDOK) return;

    const bool shortSale = dlg.m_side == 'T';
    if (shortSale) {
        if (IsShortStatusBlocked(q.shortStatus)) {
            ShowStatusMessage(IDS_NOT_SHORTABLE);
            return;
        }
        // The test runs on the dialog's price, route and type, since the user may have changed the
        // pane's values there.
        if (ShortTickTestRefuses(dlg.m_price, dlg.m_route.c_str(), dlg.m_typeText.c_str())) {
            ShowStatusMessage(IDS_SHORT_ON_DOWNTICK);
            return;
        }
    }

    const bool exchangeHeld = dlg.m_route == "ARCA" && dlg.m_typeText == "LMT";
    COrderTicket ticket;
    ticket.SetCurrency(q.currency);
    ticket.SetStatus('S');
    ticket.SetOrderKind('S');
    ticket.SetSymbol(m_szSymbol);
    ticket.SetAccount(g_SelectedAccount.Get());
    double price = dlg.m_price;
    // A short at or under the bid on a downtick is lifted when the setting asks for it: bid 20.00
    // and amount 0.01 give 20.01.
    if (shortSale && price <= q.bid && q.downtick == 1 && m_Settings.downtickMode == 1) price = q.bid + m_Settings.downtickAmount;
    ticket.SetPrice(price);
    ticket.SetEntryPrice(price);
    // For 1000 shares with 100 shown, an exchange-held order carries 1000 and puts 100 in the
    // display field; otherwise the ticket carries 100 and SendReserveOrder keeps 900.
    const int shown = exchangeHeld ? dlg.m_reserveQuantity : dlg.m_displayQuantity;
    ticket.SetQuantity(shown);
    ticket.SetUnfilledQty(shown);
    if (exchangeHeld) ticket.SetDisplayType(dlg.m_displayQuantity);
    if (shortSale) {
        ticket.SetSide('S');
        ticket.SetTradeType('S');
    } else {
        ticket.SetSide(dlg.m_side);
        ticket.SetTradeType(CurrentTradeType());
    }
    ticket.SetTIFType(dlg.m_tifLetter);
    ticket.SetTIFPeriod(0);
    ticket.SetMMID(m_strMmid);
    ticket.SetTradeCondition(exchangeHeld ? "RSL" : dlg.m_typeText);
    ticket.SetRoute(dlg.m_route);
    ticket.SetQualifier(dlg.m_qualifier);
    ticket.SetUserName(g_UserName.Get());
    TakeOrderReference(ticket);
    if (ticket.GetSide() == 'B') {
        if (exchangeHeld) {
            const char account = BoxAccountType();
            if (account != 'D' && account != 'P' && BoxMarginThreshold() > price) ticket.SetTradeType('C');
        } else {
            ApplyCashRule(ticket);
        }
    }
    const std::string now = OrderTimeNow();
    ticket.SetStatusTime(now);
    ticket.SetSendTime(now);

    if (exchangeHeld) SendBoxOrder(ticket);
    else SendReserveOrder(ticket, dlg.m_reserveQuantity, dlg.m_displayQuantity);
}

void CStockBox::SendReserveOrder(COrderTicket& ticket, int reserveQuantity, int displayQuantity) {
    if (ConfirmBoxOrder(ticket)) {
        std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
        std::shared_ptr<COrderList> reserve = g_TradeEngine != nullptr ? g_TradeEngine->GetReserveOrders() : nullptr;
        // Both list entries are made before posting and share one id, by which a failed post finds
        // and removes the held part.
        if (orders) orders->AddFront(ticket, m_strServerOrderId);
        // The client keeps what is not shown; the shown part counts as already taken from it.
        COrderTicket held(ticket);
        held.SetQuantity(reserveQuantity - displayQuantity);
        held.SetUnfilledQty(reserveQuantity - displayQuantity);
        held.SetLastFill(displayQuantity);
        if (reserve) reserve->AddFront(held, m_strServerOrderId);
        if (PostBoxOrder(ticket, orders)) {
            GetWindowRegistry(WindowKind::TradeManager).ForEachWindow([](int, CFormViewUpdateWnd* w) {
                char frame[4];
                std::snprintf(frame, sizeof frame, "\x01%c\x03", 9);
                // The length counts the three frame bytes; the fourth byte of the buffer is the
                // terminator.
                short length = 3;
                w->OnServerMessage(frame, &length, 0);
            });
        } else if (reserve) {
            reserve->Remove(m_strServerOrderId);
        }
    }
    // Runs after a declined confirmation too, so the pane is refreshed in each case.
    UpdateData(false);
    FocusSymbol();
}
