/*
 * Fills a ticket from a server's record in two stages. Terms such as symbol, side, price and
 * quantity are copied as they stand; optional terms then fall back to the known ticket, or to a
 * default where one exists.
 */
#include "trading/ServerOrder.h"

#include <string>

#include "shell/controls/SessionState.h"

void FillServerOrder(COrderTicket& t, const CServerOrder& r, const COrderTicket* known) {
    t.SetOrderKind(r.kind);
    t.SetOrderId(r.orderId);
    t.SetSymbol(r.symbol);
    t.SetSide(r.side);
    t.SetTradeType(r.tradeType);
    t.SetTradeCondition(r.condition);
    t.SetRoute(r.route);
    t.SetPrice(r.price);
    t.SetPreviousPrice(r.price);
    t.SetEntryPrice(r.price);
    t.SetQuantity(r.quantity);
    t.SetUnfilledQty(r.open);
    t.SetStatusTime(r.statusTime);
    t.SetAccount(r.account.empty() ? g_SelectedAccount.Get() : std::string(r.account));
    t.SetUserName(r.user.empty() ? g_UserName.Get() : std::string(r.user));

    // A term the record leaves out stays what the order already had: a change of its quantity
    // alone must not also change its time in force, qualifier or stop.
    auto text = [&](std::string_view given, const char* had) { return !given.empty() || !known ? given : had; };
    // The arguments are evaluated before the call, so the test of `known` here prevents a read
    // through null. With no known ticket an empty text is set as empty.
    t.SetUnderlying(text(r.underlying, known ? known->GetUnderlying() : ""));
    t.SetQualifier(text(r.qualifier, known ? known->GetQualifier() : ""));
    t.SetMMID(text(r.mmid, known ? known->GetMMID() : ""));
    t.SetOpenCloseCode(text(r.openClose, known ? known->GetOpenCloseCode() : ""));
    // Letter and period come from the same source: a record with 'M' and 5 never ends up with the
    // known ticket's period.
    if (r.tif != ' ' && r.tif != '\0') {
        t.SetTIFType(r.tif);
        t.SetTIFPeriod(r.tifPeriod);
    } else if (known) {
        t.SetTIFType(known->GetTIFType());
        t.SetTIFPeriod(known->GetTIFPeriod());
    } else {
        t.SetTIFType('D');
        t.SetTIFPeriod(0);
    }
    // A stop price of 0 in the record counts as given and replaces the old one. With neither a
    // record value nor a known ticket, the ticket's stop is left untouched.
    if (r.stopPrice) {
        t.SetStopPrice(*r.stopPrice);
    } else if (known) {
        t.SetStopPrice(known->GetStopPrice());
        t.SetDisplayType(known->GetDisplayType());
    }
    if (known) {
        t.SetCurrency(known->GetCurrency());
        t.SetOptionRight(known->GetOptionRight());
        t.SetContractText(known->GetContractText());
    }
}
