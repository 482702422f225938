// The option-chain window's order line: a row click chooses the option, Buy and Sell check
// the line, build an option ticket, confirm, pass the option throttle and post it; Cancel
// cancels the window's last order and the "CANCEL LAST ORDER" hotkey the newest open order.
// The trade engine's 'o' and 'm' lines report the order's fate in the status line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/OptionChainListCtrl.h"
#include "options/StockBoxOptionsView.h"
#include "options/StockBoxOptionsViewDoc.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trading/AccountRecord.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// The same colour StatusColour gives 'S', the status of a new ticket, and 'A', the status of a
// cancel. The line therefore keeps its colour when the engine reports either status back.
constexpr pf::COLORREF kDarkRed = pf::RGB(128, 0, 0);
// Compared with the age in seconds of an order's oldest version: at 5 the cancel is refused, at 6
// it goes on.
constexpr int64_t kCancelWaitSeconds = 6;

std::string Cut(std::string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

// The comma fields from byte 2 (the status letter is field 0), the final ETX left out, each
// cut to 63 characters.
std::vector<std::string> StatusFields(const char* message, int length) {
    // Empty fields are kept, so a field's index never shifts. The bytes after SOH and 'o',
    // "S,12,77,Sent" and ETX, give "S", "12", "77" and "Sent". At most eight fields are returned
    // and anything after the eighth is dropped. A message of two bytes or fewer gives no fields,
    // so callers test the size before indexing.
    std::vector<std::string> out;
    if (length <= 2) return out;
    std::string_view body(message + 2, static_cast<size_t>(length - 2));
    if (!body.empty() && body.back() == '\x03') body.remove_suffix(1);
    while (out.size() < 8) {
        const size_t comma = body.find(',');
        // Without a further comma find returns npos, the largest size_t, so min picks 63 and the
        // last field is cut like the others.
        out.emplace_back(body.substr(0, std::min<size_t>(comma, 63)));
        if (comma == std::string_view::npos) break;
        body.remove_prefix(comma + 1);
    }
    return out;
}

// Case matters: 'D' is red but 'd' is blue. The kind of line changes the colour only for 'L', 'F',
// 'G' and 'P'; an unlisted letter is black.
pf::COLORREF StatusColour(char kind, char status) {
    switch (status) {
        case 'A': case 'S': case 'Y': return pf::RGB(128, 0, 0);
        case 'C': case 'D': case 'J': case 'X': return pf::RGB(255, 0, 0);
        case 'E': case 'T': return pf::RGB(0, 128, 0);
        case 'L': return kind == 'm' ? pf::RGB(0, 128, 0) : pf::RGB(0, 128, 128);
        case 'F': case 'G': case 'P': return kind == 'm' ? pf::RGB(0, 128, 192) : pf::RGB(0, 0, 255);
        case 'a': return pf::RGB(0, 128, 128);
        case 'd': return pf::RGB(0, 0, 255);
        default: return pf::RGB(0, 0, 0);
    }
}

std::string Price4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// The gate's session answer; empty when requests may go.
std::string SessionRefusal() { return OrderGateText(CheckSessionGate()); }

// Uses the same day count and the same local clock fields as ReadSendTime's result, so the two can
// be subtracted to get an age. The absolute value is not used for anything else here.
int64_t LocalSeconds() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// The order is month, day, year. All six numbers must be present, otherwise there is no value and
// the caller skips its age test. A time of 9:30:10 adds 34210 seconds to the day's start.
std::optional<int64_t> ReadSendTime(const char* text) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &mo, &d, &y, &h, &mi, &s) != 6) return std::nullopt;
    return pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// Null when there is no engine, and whatever the engine returns otherwise, so each caller tests
// the result before using it.
std::shared_ptr<COrderList> WorkingOrders() {
    return g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
}

// The last price of the option in its list's rows, 0 when the row is gone or has none.
double ChainLast(const COptionChainListCtrl* list, const std::string& option) {
    // A linear search by option symbol; the first matching row decides. Text that is not a number
    // reads as 0, and a negative last is raised to 0.
    if (list == nullptr) return 0;
    for (int i = 0; i < list->GetRowCount(); ++i) {
        const COptionChainRow* row = list->GetRow(i);
        if (row != nullptr && option == row->symbol) return std::max(0.0, std::atof(row->Field(COptionChainRow::kLast)));
    }
    return 0;
}

// A missing list counts as no position, which lets ApplyDefaultQuantity add up the lists without
// testing each one.
int Quantity(const std::shared_ptr<CPositionList>& list, const std::string& symbol) {
    return list ? list->GetQuantity(symbol) : 0;
}

}  // namespace

char AccountTradeType() {
    // 'C' stands when there is no engine or no account. Types 'D', 'P' and 'S' become 'M'; any
    // other type is passed through unchanged.
    char type = 'C';
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) type = account->GetAccountType();
    return type == 'D' || type == 'P' || type == 'S' ? 'M' : type;
}

void CStockBoxOptionsView::ShowStatus(const std::string& text) {
    // Callers that want another colour assign statusColor before calling. The explicit
    // invalidation asks for a repaint even when the new text equals the old one and only the
    // colour differs.
    SetControlText(IDC_CHN_STATUS, text);
    if (pf::Wnd* c = GetDlgItem(IDC_CHN_STATUS)) c->Invalidate();
}

void CStockBoxOptionsView::ResetOrderFields() {
    // Clearing `right` is what disarms the order line: OnBuy and OnSell refuse while it is empty,
    // and only a row click fills it again. The combo choices (time in force, order type and so on)
    // are left alone.
    ShowStatus("");
    optionSymbol.clear();
    contractText.clear();
    right.clear();
    price = 0;
    strike = 0;
    quantity = 1;
    SetControlText(IDC_CHN_PRICE, "0");
    SetControlText(IDC_CHN_QUANTITY, "1");
}

// ---------------------------------------------------------------- choosing a row

void CStockBoxOptionsView::OnChainClick(COptionChainListCtrl* list) {
    if (list == nullptr) return;
    // The row comes from the list's selection, not from the click itself. Searching from -1 finds
    // the first selected row, and a click that selects nothing leaves the order line as it was.
    const int row = list->GetNextItem(-1, pf::LVNI_SELECTED);
    if (row < 0) return;
    const bool isCall = list == callsList;
    right = isCall ? "CALL" : "PUT";
    if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CHN_OPEN_CLOSE))) {
        // The items depend on the side, since "COVER" is offered for calls only, so the box is
        // refilled at each click.
        combo->ResetContent();
        if (isCall)
            for (const char* t : {"OPEN", "COVER", "CLOSE"}) combo->AddString(t);
        else
            for (const char* t : {"OPEN", "CLOSE"}) combo->AddString(t);
        // The earlier open/close choice survives the click when the new side offers it. With "CV"
        // chosen, clicking a put falls back to "OPEN", and openCloseCode is rewritten to "OP" so
        // that the ticket matches what the box shows.
        const char* item = "OPEN";
        if (openCloseCode == "CL") item = "CLOSE";
        else if (openCloseCode == "CV" && isCall) item = "COVER";
        else openCloseCode = "OP";
        combo->SetCurSel(combo->FindStringExact(-1, item));
    }
    optionSymbol = Cut(list->GetItemText(row, 0), kOrderTextChars);
    const std::string strikeText = Cut(list->GetItemText(row, 1), kOrderTextChars);
    strike = std::atof(strikeText.c_str());
    contractText = Cut(list->GetItemText(row, 2), kOrderTextChars);
    // Column 8 supplies both the price field and the price member, so the two start out equal. An
    // empty ask reads as 0, which the price check in OnBuy and OnSell then catches for a priced
    // order.
    const std::string askText = Cut(list->GetItemText(row, 8), kOrderTextChars);
    price = std::atof(askText.c_str());
    SetControlText(IDC_CHN_PRICE, askText);
    statusColor = pf::RGB(0, 0, 0);
    ShowStatus(optionSymbol + "   " + contractText + "   " + strikeText + "   " + right);
    ApplyDefaultQuantity(optionSymbol);
}

void CStockBoxOptionsView::ApplyDefaultQuantity(const std::string& option) {
    // The open-position setting wins over the user's default quantity. With neither set, the
    // quantity already on the line stays.
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;
    int freeLong = 0, freeShort = 0;
    if (g_TradeEngine != nullptr) {
        const int longQty = Quantity(g_TradeEngine->GetOptionCashLongs(), option) +
                            Quantity(g_TradeEngine->GetOptionMarginLongs(), option);
        const int shortQty = Quantity(g_TradeEngine->GetOptionShorts(), option);
        const std::shared_ptr<COrderList> orders = WorkingOrders();
        // Pending orders are capped at the position, so the free quantity cannot go below zero
        // through them. A long of 10 with 4 in pending sells leaves 6 free; with 15 pending the
        // cap makes it 10 and leaves 0.
        const int sells = orders ? std::min(orders->SumPendingSells(option, 1, 0), longQty) : 0;
        const int buys = orders ? std::min(orders->SumPendingBuys(option, 1, 0), shortQty) : 0;
        freeLong = longQty - sells;
        freeShort = shortQty - buys;
    }
    int next = quantity;
    // A free long is preferred to a free short, and the default quantity is used only when both
    // are zero.
    if (doc->openPosition != 0)
        next = freeLong != 0 ? freeLong : freeShort != 0 ? freeShort : doc->defaultQuantity;
    else if (doc->userEnterQuantity != 0)
        next = doc->defaultQuantity;
    else
        return;
    quantity = next;
    SetControlText(IDC_CHN_QUANTITY, std::to_string(quantity));
}

// ---------------------------------------------------------------- order line fields

void CStockBoxOptionsView::OnQuantityUp() {
    ++quantity;
    SetControlText(IDC_CHN_QUANTITY, std::to_string(quantity));
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnQuantityDown() {
    // There is no lower bound here: the count may reach zero or less, and OnBuy and OnSell refuse
    // such a quantity.
    --quantity;
    SetControlText(IDC_CHN_QUANTITY, std::to_string(quantity));
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnPriceUp() {
    // Repeated steps gather binary rounding in the member, but the field holds four decimals and
    // ReadOrderLine reads that text back before an order. A price of 1.10 becomes "1.1500".
    price += 0.05;
    SetControlText(IDC_CHN_PRICE, Price4(price));
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnPriceDown() {
    price -= 0.05;
    SetControlText(IDC_CHN_PRICE, Price4(price));
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnQuantityChanged() {
    const std::string text = ControlText(IDC_CHN_QUANTITY);
    // The member follows each keystroke, so an emptied field makes it 0 at once.
    quantity = std::atoi(text.c_str());
    // The document keeps the last quantity that was one: a field being typed over keeps it.
    if (const auto v = pf::ParseIntegerText(text, 0, INT32_MAX))
        if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->quantity = static_cast<int32_t>(*v);
}

void CStockBoxOptionsView::TakeTypedFields(std::vector<std::string>& notTaken) {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;
    // A text that does not parse leaves the document's value as it was and adds the field's name
    // to the list, so the caller can tell the user which entry was not stored. The quantity member
    // is not touched.
    if (const auto v = pf::ParseIntegerText(ControlText(IDC_CHN_QUANTITY), 0, INT32_MAX))
        doc->quantity = static_cast<int32_t>(*v);
    else
        notTaken.push_back(pf::LoadString(IDS_LAYOUT_FIELD_SHARES));
}

void CStockBoxOptionsView::OnPriceChanged() { price = std::atof(ControlText(IDC_CHN_PRICE).c_str()); }

void CStockBoxOptionsView::OnOrderComboChanged(int comboId) {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(static_cast<pf::UINT>(comboId)));
    if (combo == nullptr) return;
    const int sel = combo->GetCurSel();
    // Nothing is selected, so there is no text to read and both the member and the document keep
    // their values.
    if (sel < 0) return;
    const std::string text = combo->GetLBText(sel);
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    // The member takes the text, which goes into the ticket, while the document takes the index of
    // the selection.
    switch (comboId) {
        case IDC_CHN_TIF:
            tifText = text;
            if (doc != nullptr) doc->tifSelection = sel;
            break;
        case IDC_CHN_QUALIFIER:
            qualifierText = text;
            if (doc != nullptr) doc->qualifierSelection = sel;
            break;
        case IDC_CHN_ORDER_TYPE:
            orderTypeText = text;
            if (doc != nullptr) doc->orderTypeSelection = sel;
            // Typing a price is possible unless the order type starts with 'M'; an empty type
            // leaves the field enabled.
            if (pf::Wnd* p = GetDlgItem(IDC_CHN_PRICE)) p->EnableWindow(text.empty() || text[0] != 'M');
            break;
        case IDC_CHN_OPEN_CLOSE:
            // A row click reorders the items; the document keeps the index of "OPEN", "CLOSE",
            // "COVER" as the window first lists them.
            if (text == "OPEN") openCloseCode = "OP";
            else if (text == "CLOSE") openCloseCode = "CL";
            else if (text == "COVER") openCloseCode = "CV";
            else break;
            // After a call row is clicked the box lists OPEN, COVER, CLOSE, so "CLOSE" sits at
            // index 2 but is stored as 1. An unknown text has already left the switch and changes
            // nothing.
            if (doc != nullptr) doc->openCloseSelection = text == "OPEN" ? 0 : text == "CLOSE" ? 1 : 2;
            break;
        case IDC_CHN_EXCHANGE_COMBO:
            exchangeText = text;
            if (doc != nullptr) doc->exchangeSelection = sel;
            break;
        default: break;
    }
    // Until `ready` is set a change is stored without moving the focus.
    if (ready) symbolEdit.SetFocus();
}

// ---------------------------------------------------------------- Buy and Sell

bool CStockBoxOptionsView::ReadOrderLine() {
    // Reads the controls again so that the order carries what is on screen, whatever the members
    // held. Text that is not a number becomes 0 and is left to the callers' checks; the result is
    // true in every case.
    price = std::atof(ControlText(IDC_CHN_PRICE).c_str());
    quantity = std::atoi(ControlText(IDC_CHN_QUANTITY).c_str());
    return true;
}

bool CStockBoxOptionsView::FillOrderTicket(COrderTicket& t, char side) {
    // Expects the price, quantity and trade type to be up to date, so OnBuy and OnSell call
    // AccountTradeType and ReadOrderLine before SendOrder gets here. The option's own symbol and
    // the window's underlying go into separate fields.
    t.SetCurrency(quote.GetCurrency());
    t.SetOrderKind('O');
    t.SetSymbol(optionSymbol);
    t.SetUnderlying(symbol);
    t.SetAccount(g_SelectedAccount.Get());
    // The price field is disabled for a market order: the ticket carries the option's last.
    const double ticketPrice =
        IsUnpricedCondition(orderTypeText) ? ChainLast(right == "CALL" ? callsList : putsList, optionSymbol) : price;
    t.SetPrice(ticketPrice);
    t.SetEntryPrice(ticketPrice);
    t.SetQuantity(quantity);
    t.SetSide(side);
    // Only the first letter of the chosen text is used, and 'D' when nothing was chosen.
    t.SetTIFType(tifText.empty() ? 'D' : tifText[0]);
    t.SetTradeType(tradeType);
    t.SetTradeCondition(orderTypeText);
    t.SetRoute("SIS");
    t.SetMMID(exchangeText);
    t.SetQualifier(qualifierText);
    t.SetOpenCloseCode(openCloseCode);
    t.SetUserName(g_UserName.Get());
    t.SetStrike(strike);
    t.SetSecondPrice(secondPrice);
    // The right is '1' for a call and '0' for a put. SendOrder hands this same character to the
    // throttle.
    if (right == "CALL") t.SetOptionRight('1');
    if (right == "PUT") t.SetOptionRight('0');
    // Nothing is filled yet, so the whole quantity is open. OnCancelLastOrder later takes an
    // unfilled quantity of zero to mean there is nothing left to cancel.
    t.SetUnfilledQty(quantity);
    // A number written as text: SendOrder turns it back into lastOrderRef, by which the engine's
    // first 'o' line is recognised.
    t.SetOrderId(std::to_string(NextOrderRefId()));
    t.SetContractText(contractText);
    t.SetStatus('S');
    // The clock is read once so that both times on the ticket are identical.
    const std::string now = OrderTimeNow();
    t.SetStatusTime(now);
    t.SetSendTime(now);
    return true;
}

bool CStockBoxOptionsView::Confirm(COrderTicket& t) {
    // Any setting other than 1 skips the question and counts as a yes. Orders and cancels both
    // pass through here.
    if (g_ConfirmOrders.load() != 1) return true;
    const std::string text = OrderConfirmText(t.FormatDescription());
    return pf::AfxMessageBox(text, pf::MB_YESNO | pf::MB_ICONERROR) == pf::IDYES;
}

void CStockBoxOptionsView::OnBuy() {
    auto refuse = [this](const std::string& text) {
        ShowStatus(text);
        symbolEdit.SetFocus();
    };
    // The first check that fails decides the message, and nothing has been built or sent by then.
    if (const std::string why = SessionRefusal(); !why.empty()) return refuse(why);
    tradeType = AccountTradeType();
    ReadOrderLine();
    // The symbol box must still show the symbol the window is quoting. Otherwise the user may have
    // typed another underlying while the chosen option still belongs to the old one.
    if (symbol.empty() || symbolEdit.GetWindowText() != DisplaySymbol(symbol))
        return refuse("Current symbol does not match current quote.Please Enter Symbol and Press ENTER button to make order.");
    // `right` is filled by a row click and emptied by ResetOrderFields, so an empty one means no
    // option has been chosen.
    if (right.empty()) return refuse(pf::LoadString(IDS_CHN_SELECT_ITEM));
    if (quantity <= 0) return refuse(pf::LoadString(IDS_QUANTITY_ZERO));
    // Only a missing price is singled out here; other reasons from the order gate are reported by
    // SendOrder, once the ticket is complete.
    if (CheckOrderGate(orderTypeText, price) == OrderGateReason::PriceNotAboveZero) return refuse(pf::LoadString(IDS_PRICE_ZERO));
    if (openCloseCode == "CV") return refuse(pf::LoadString(IDS_CHN_NO_COVER_BY_BUY));
    SendOrder('B');
}

void CStockBoxOptionsView::OnSell() {
    auto refuse = [this](const std::string& text) {
        ShowStatus(text);
        symbolEdit.SetFocus();
    };
    if (const std::string why = SessionRefusal(); !why.empty()) return refuse(why);
    tradeType = AccountTradeType();
    ReadOrderLine();
    // The checks run in another order than in OnBuy: with no row chosen and a quantity of 0, Sell
    // reports the quantity and Buy the missing row. "COVER" is refused for Buy only.
    if (quantity <= 0) return refuse(pf::LoadString(IDS_QUANTITY_ZERO));
    if (CheckOrderGate(orderTypeText, price) == OrderGateReason::PriceNotAboveZero) return refuse(pf::LoadString(IDS_PRICE_ZERO));
    if (right.empty()) return refuse(pf::LoadString(IDS_CHN_SELECT_ITEM));
    if (symbol.empty() || symbolEdit.GetWindowText() != DisplaySymbol(symbol))
        return refuse(
            "Current symbol does not match current quote.\n Please Enter Symbol and Press ENTER button to make order.");
    SendOrder('S');
}

void CStockBoxOptionsView::SendOrder(char side) {
    COrderTicket t;
    FillOrderTicket(t, side);
    // The whole ticket is checked before the user is asked, so nobody confirms an order that would
    // be refused anyway.
    if (const std::string why = OrderGateText(CheckOrderGate(t)); !why.empty()) {
        ShowStatus(why);
        symbolEdit.SetFocus();
        return;
    }
    // The throttle is asked after this question, because the dialog may stay open for some time
    // and an earlier answer could be out of date.
    if (!Confirm(t)) {
        symbolEdit.SetFocus();
        return;
    }
    std::shared_ptr<COptionOrderThrottle> throttle = g_TradeEngine != nullptr ? g_TradeEngine->GetOptionThrottle() : nullptr;
    if (throttle && throttle->Allows(t.GetUnderlying(), t.GetMMID(), side, t.GetOptionRight()) == 0) {
        ShowStatus(pf::LoadString(IDS_CHN_THROTTLED));
        symbolEdit.SetFocus();
        return;
    }
    const PostOutcome out = PostFollowedOrder(WorkingOrders(), t);
    // lastOrderRef and lastOrderRefText are still untouched at this point, so after a failed send
    // Cancel keeps aiming at the previous order.
    if (!out.Sent()) {
        statusColor = pf::RGB(255, 0, 0);
        ShowStatus(NotSentText(out));
        symbolEdit.SetFocus();
        return;
    }
    // Only an order that left takes the exchange's 15-second slot.
    if (throttle) throttle->Take(t.GetUnderlying(), t.GetMMID(), side, t.GetOptionRight());
    // Only a ticket that left becomes the window's last order.
    const std::string id = t.GetOrderId();
    // The reference is kept in two forms. The number matches 'o' lines for as long as this is the
    // last order; the text finds the order for a cancel and matches 'm' lines, and
    // ApplyOrderStatus replaces it with the server's id.
    lastOrderRef = std::atoi(id.c_str());
    lastOrderRefText = Cut(id, kRefTextChars);
    statusColor = kDarkRed;
    ShowStatus(t.FormatDescription());
    symbolEdit.SetFocus();
}

// ---------------------------------------------------------------- cancels

bool CStockBoxOptionsView::PostCancel(CTicketList& versions, COrderTicket& cancel) {
    // Filled inside the lambda and read after it, so the reason for a failed post is still at hand
    // for the status line.
    PostOutcome out;
    if (PostWithCancelVersion(versions, cancel, [&] {
            out = PostOrder(cancel);
            return out.Sent();
        }))
        return true;
    // The gate may close while the confirmation is open: the order stays working, and the
    // status line says why the cancel did not go.
    statusColor = pf::RGB(255, 0, 0);
    ShowStatus(NotSentText(out));
    return false;
}

void CStockBoxOptionsView::OnCancelOrder() {
    if (const std::string why = SessionRefusal(); !why.empty()) {
        ShowStatus(why);
    } else if (!lastOrderRefText.empty()) {
        const std::shared_ptr<COrderList> orders = WorkingOrders();
        // The lookup uses the text reference, which is the server's id once an 'o' line has
        // delivered it. An order no longer in the list ends here silently, with only the focus
        // moved.
        const std::shared_ptr<CTicketList> versions = orders ? orders->FindEntry(lastOrderRefText) : nullptr;
        const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
        if (newest) {
            // The cancel is a copy of the newest version with its status changed, so the stored
            // ticket keeps its own status.
            COrderTicket cancel = *newest;
            cancel.SetStatus('A');
            if (Confirm(cancel)) {
                // Taken before posting, because PostCancel receives the ticket by non-const
                // reference; the status line thus shows what was confirmed.
                const std::string description = cancel.FormatDescription();
                if (PostCancel(*versions, cancel)) {
                    statusColor = kDarkRed;
                    ShowStatus(description);
                }
            }
        }
    }
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnCancelLastOrder() {
    // A locked server is reported in a message box, any other session refusal in the status line.
    if (const OrderGateReason why = CheckSessionGate(); why == OrderGateReason::ServerLocked) {
        ErrorBox(OrderGateText(why));
        return;
    } else if (why != OrderGateReason::None) {
        ShowStatus(OrderGateText(why));
        return;
    }
    const std::shared_ptr<COrderList> orders = WorkingOrders();
    if (!orders) return;
    // The first entry that is still open is the one acted on, so the order of Entries decides
    // which order is cancelled. Every path past the skip tests returns, and at most one cancel is
    // sent for each press.
    for (const COrderEntryInfo& e : orders->Entries()) {
        if (e.status == 'D' || !e.versions) continue;
        const CTicketPtr newest = e.versions->GetNewest();
        if (!newest || newest->GetUnfilledQty() == 0) continue;
        const CTicketPtr oldest = e.versions->GetOldest();
        // The waiting time runs from the oldest version, the original send, so later versions do
        // not restart it. Tickets filled by this window carry the route "SIS" and are not held
        // back.
        if (oldest && std::string_view(oldest->GetRoute()) == "SNET" && !IsEcnCode(oldest->GetMMID())) {
            const std::optional<int64_t> sent = ReadSendTime(oldest->GetSendTime());
            // An order sent 4 seconds ago ends the whole command; the loop does not move on to an
            // older order. A send time that cannot be read skips the wait.
            if (sent && LocalSeconds() - *sent < kCancelWaitSeconds) {
                ErrorBox(pf::LoadString(IDS_CANCEL_TOO_SOON));
                return;
            }
        }
        COrderTicket cancel = *newest;
        cancel.SetStatus('A');
        // Answering no also ends the command, so the user is not asked about one order after
        // another.
        if (!Confirm(cancel)) return;
        // The result is not needed: on failure PostCancel has already written the reason to the
        // status line.
        PostCancel(*e.versions, cancel);
        return;
    }
}

// ---------------------------------------------------------------- quantity dialogs

void CStockBoxOptionsView::OnQuickShareChange() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = quantity;
    if (dlg.DoModal() == pf::IDOK) {
        // Both the member and the document take the new quantity; leaving the dialog any other way
        // changes neither.
        quantity = dlg.m_quantity;
        SetControlText(IDC_CHN_QUANTITY, std::to_string(quantity));
        if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->quantity = quantity;
    }
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnDefaultSettings() {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;
    CDefaultSettingsDlg dlg(this);
    dlg.m_sharesLabel = 0;
    dlg.m_hide = 1;
    dlg.m_quantity = doc->defaultQuantity;
    dlg.m_userEnter = doc->userEnterQuantity;
    dlg.m_openPosition = doc->openPosition;
    if (dlg.DoModal() != pf::IDOK) return;
    // The flags are stored as 0 or 1 whatever the dialog holds. This one must be stored before the
    // default quantity, which is derived from it.
    doc->userEnterQuantity = dlg.m_userEnter != 0 ? 1 : 0;
    doc->openPosition = dlg.m_openPosition != 0 ? 1 : 0;
    // With the user's quantity switched off the default is 1 even if 300 was typed. With it on,
    // 300 is kept and -5 becomes 0.
    doc->defaultQuantity = doc->userEnterQuantity != 0 ? std::max(0, dlg.m_quantity) : 1;
    quantity = doc->defaultQuantity;
    SetControlText(IDC_CHN_QUANTITY, std::to_string(quantity));
}

// ---------------------------------------------------------------- the engine's lines

void CStockBoxOptionsView::ApplyServerLock() {
    // Without a symbol the buttons stay as they are, even when the lock is lifted.
    if (!symbol.empty()) EnableOrderButtons(g_ServerLock.load() == 0);
}

void CStockBoxOptionsView::ApplyOrderStatus(const char* message, int length) {
    if (length < 3) return;
    const char kind = message[1];
    const std::vector<std::string> f = StatusFields(message, length);
    // Needs a status letter and a reference; testing for an empty first field also protects the
    // read of its first character.
    if (f.size() < 2 || f[0].empty()) return;
    const char status = f[0][0];
    if (kind == 'm') {
        // Both sides are cut to the same length, so an id longer than kRefTextChars still matches
        // its stored form.
        if (lastOrderRefText.empty() || Cut(f[1], kRefTextChars) != lastOrderRefText) return;
        statusColor = StatusColour(kind, status);
        ShowStatus(f.size() > 2 ? f[2] : std::string());
        return;
    }
    // 'o': the confirmation of one of this window's orders swaps in the server's id.
    if (lastOrderRef == 0 || std::atoi(f[1].c_str()) != lastOrderRef) return;
    // Reached only when an order was sent and its number matches. Testing lastOrderRef for 0 first
    // matters because atoi also gives 0 for a reference that is not a number.
    statusColor = StatusColour(kind, status);
    // With reference 12, the fields "S", "12", "7788", "Sent" make 7788 the id that later cancels
    // and 'm' lines use. An empty id keeps the old one, and lastOrderRef stays 12, so further 'o'
    // lines still match.
    if (f.size() > 2 && !f[2].empty()) lastOrderRefText = Cut(f[2], kRefTextChars);
    ShowStatus(f.size() > 3 ? f[3] : std::string());
}
