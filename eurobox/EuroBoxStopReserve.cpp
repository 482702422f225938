// The Stop and Reserve buttons of the European boxes: stop, stop-limit and trailing stops through
// the stop dialog, reserve orders through the reserve dialog, checked against the quote.
// User-interface thread only.
#include <string>

#include "eurobox/EuroBox.h"
#include "ordertools/ReserveOrderDlg.h"
#include "ordertools/StopOrderDlg.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxAccount.h"
#include "stockbox/StockOrderRules.h"
#include "trading/OrderTicket.h"

namespace {

// Both cases of the letter block the short sale. Any other indicator passes this check.
bool ShortBlocked(char indicator) { return indicator == 'T' || indicator == 't'; }

// Gives the reserve dialog its opening text. A letter outside the four cases reads as DAY, and the
// answer comes back separately as the dialog's own letter.
const char* ReserveTifText(char letter) {
    switch (letter) {
        case 'G': return "GTC";
        case 'I': return "IOC";
        case 'M': return "MIN";
        case 'S': return "SEC";
        default: return "DAY";
    }
}

}  // namespace

// Works in three steps: fill the dialog from a copy of the box's order, check the answer against a
// fresh quote, then build one of two ticket shapes. Each early return comes before ConfirmAndSend,
// so a refused or cancelled order leaves nothing behind.
void CEuroBox::SendStopOrder() {
    SetMessageColor(pf::RGB(0, 0, 0));
    if (!CheckReadyToTrade()) return;
    const EuroBoxOrderState o = OrderCopy();
    if (o.route[0] == '\0') {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }

    EuroBoxQuote q = QuoteCopy();
    CStopOrderDlg dlg(GetParent());
    dlg.m_symbol = CurrentSymbol();
    dlg.m_stopPrice = o.price;
    dlg.m_quantity = o.shares;
    dlg.m_marketLetter = q.exchange;
    dlg.m_route = o.route;
    if (dlg.DoModal() != pf::IDOK) return;
    // The dialog was open for a while: the checks take the quote as it is now.
    q = QuoteCopy();

    const char side = dlg.m_side;
    // Side T is the one tested for shorting; a plain sell, side S, skips this check.
    if (side == 'T' && ShortBlocked(q.shortSaleIndicator)) {
        ShowMessageId(IDS_NOT_SHORTABLE);
        return;
    }

    COrderTicket ticket;
    // Fixed stops are compared with the quote, trailing stops are not. With a bid of 20.10 and an
    // ask of 20.14, a buy stop at 20.05 and a sell stop at 20.20 are refused, while stops exactly
    // at the bid or the ask pass.
    if (dlg.m_typeCode != "TRL") {
        if (side == 'B' && dlg.m_stopPrice < q.bid) {
            ErrorBox(CStockBox::FormatPriceMessage(IDS_BUY_STOP_BELOW_BID, dlg.m_stopPrice, q.bid));
            return;
        }
        if ((side == 'S' || side == 'T') && dlg.m_stopPrice > q.ask) {
            ErrorBox(CStockBox::FormatPriceMessage(IDS_SELL_STOP_ABOVE_ASK, dlg.m_stopPrice, q.ask));
            return;
        }
        FillOrderFromBox(ticket, side);
        const std::string& code = dlg.m_typeCode;
        ticket.SetTradeCondition(code == "STP" ? "LOS" : code == "STL" ? "LMT" : code);
        // The trigger price travels in the price and entry-price fields, and the limit price in
        // the stop-price field.
        ticket.SetPrice(dlg.m_stopPrice);
        ticket.SetEntryPrice(dlg.m_stopPrice);
        ticket.SetStopPrice(dlg.m_limitPrice);
        ticket.SetQuantity(dlg.m_quantity);
        ticket.SetUnfilledQty(dlg.m_quantity);
        // With a threshold of 5.00 a buy stop at 4.80 becomes type C; one at 5.00 keeps the type
        // it had.
        if (side == 'B' && BoxMarginThreshold() > dlg.m_stopPrice) ticket.SetTradeType('C');
    } else {
        FillOrderFromBox(ticket, side);
        ticket.SetQuantity(dlg.m_quantity);
        ticket.SetUnfilledQty(dlg.m_quantity);
        // The order message carries the trail unit in the option-right field and the trail
        // amount in the stop-price field.
        if (dlg.m_dollarFlag != 0) ticket.SetOptionRight('P');
        else if (dlg.m_percentFlag != 0) ticket.SetOptionRight('%');
        // If both flags are set the dollar unit wins. If neither is, the option-right field stays
        // as FillOrderFromBox left it.
        ticket.SetStopPrice(dlg.m_trailAmount);
        // Kind 1 starts the trail at the bid and kind 3 at the typed price; any other kind starts
        // it at the ask.
        double start = q.ask;
        if (dlg.m_startPriceKind == 1) start = q.bid;
        else if (dlg.m_startPriceKind == 3) start = dlg.m_customStartPrice;
        ticket.SetPrice(start);
        ticket.SetEntryPrice(start);
        ticket.SetTrailLastAsk(q.ask);
        ticket.SetTrailLastBid(q.bid);
        ticket.SetTradeCondition("TSS");
    }
    ticket.SetOpenCloseCode("ST");
    ConfirmAndSend(ticket);
    FocusSymbol();
}

// Follows the same path as SendStopOrder, but reads the quote anew at each check after the dialog
// closes.
void CEuroBox::SendReserveOrder() {
    SetMessageColor(pf::RGB(0, 0, 0));
    if (!CheckReadyToTrade()) return;
    const EuroBoxOrderState o = OrderCopy();
    if (o.route[0] == '\0') {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }

    CReserveOrderDlg dlg(GetParent());
    dlg.m_marketLetter = QuoteCopy().exchange;
    dlg.m_symbol = CurrentSymbol();
    dlg.m_price = o.price;
    dlg.m_tifText = ReserveTifText(o.timeInForce);
    dlg.m_secondText = o.displayText;
    dlg.m_typeText = o.orderType;
    dlg.m_route = o.route;
    dlg.m_qualifier = o.qualifier;
    dlg.m_reserveQuantity = o.shares;
    dlg.m_accountType = BoxAccountType();
    if (dlg.DoModal() != pf::IDOK) return;

    if (dlg.m_side == 'T') {
        if (ShortBlocked(QuoteCopy().shortSaleIndicator)) {
            ShowMessageId(IDS_NOT_SHORTABLE);
            return;
        }
        if (DownTickRefuses(dlg.m_price)) {
            ShowMessageId(IDS_SHORT_ON_DOWNTICK);
            return;
        }
    }
    // Any type text other than LMT or MKT ends here without a ticket or a message.
    const bool limit = dlg.m_typeText == "LMT";
    if (!limit && dlg.m_typeText != "MKT") return;

    COrderTicket ticket;
    FillOrderFromBox(ticket, dlg.m_side);
    ticket.SetPrice(dlg.m_price);
    ticket.SetEntryPrice(dlg.m_price);
    ticket.SetQuantity(dlg.m_reserveQuantity);
    // The shown part has its own field; quantity and unfilled quantity both carry the full reserve
    // amount.
    ticket.SetDisplayType(dlg.m_displayQuantity);
    ticket.SetTIFType(dlg.m_tifLetter);
    ticket.SetTIFPeriod(0);
    ticket.SetTradeCondition(limit ? "RSL" : "RSM");
    ticket.SetRoute(o.route);
    ticket.SetQualifier(dlg.m_qualifier);
    ticket.SetUnfilledQty(dlg.m_reserveQuantity);
    // The plain type names are passed because the ticket's own condition already reads RSL or RSM.
    if (dlg.m_side == 'B' &&
        CashRuleApplies(BoxAccountType(), BoxMarginThreshold(), limit ? "LMT" : "MKT", QuoteCopy().last, dlg.m_price))
        ticket.SetTradeType('C');
    ConfirmAndSend(ticket);
    FocusSymbol();
}
