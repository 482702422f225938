// The stock box's order buttons: Buy, Sell, Short and Cancel, the ticket made from the pane and
// the sending step that every order of the box goes through.
#include <cstdio>
#include <cstring>
#include <string>

#include "net/FieldHelpers.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/MarketHours.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxGate.h"
#include "stockbox/StockBoxAccount.h"
#include "stockbox/StockBoxDoc.h"
#include "trading/AccountRecord.h"
#include "trading/BasketStore.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Turns what the box shows into an order ticket and sends it, or cancels the order the box last
// took a reference for. A button first runs its refusal checks, which read the controls into the
// members; it then sets m_cSide, fills a ticket, adjusts trade type or price where a rule asks for
// it, and hands the ticket to SendBoxOrder. That step confirms, lists and posts it.
// TakeOrderReference leaves the new id in m_strServerOrderId and m_nLastOrderRef, and the listing,
// the status line and a later cancel find the order by it.
constexpr pf::COLORREF kSentColor = pf::RGB(128, 0, 0);
constexpr pf::COLORREF kRefusedColor = pf::RGB(255, 0, 0);

}  // namespace

// ---------------------------------------------------------------- shared pieces

bool CStockBox::IsMarketOrderType(std::string_view type) { return type == "MKT" || type == "MOO" || type == "MOC"; }

// A text other than these four, an empty one included, becomes 'D', so an unknown value does not
// stop the ticket from being filled.
char CStockBox::TifLetterOf(std::string_view tif) {
    if (tif == "MIN") return 'M';
    if (tif == "GTC") return 'G';
    if (tif == "IOC") return 'I';
    if (tif == "SEC") return 'S';
    return 'D';
}

// Copies the text and replaces the first two "%.4f" with a and b, in that order. With a = 10.5 and
// b = 11, "%.4f to %.4f" becomes "10.5000 to 11.0000". A third marker is copied as it stands, and
// a text with fewer markers leaves a value unused.
std::string CStockBox::FormatPriceMessage(uint32_t stringId, double a, double b) {
    // The texts carry two "%.4f"; they are filled here rather than handed to printf as formats.
    const std::string text = pf::LoadString(stringId);
    std::string out;
    const double values[2] = {a, b};
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (used < 2 && text.compare(i, 4, "%.4f") == 0) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.4f", values[used++]);
            out += buf;
            // Together with the loop's own ++i this steps over the four characters of the marker.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returned by value, so a caller that keeps the result compares figures of a single reading; two
// calls may see different quotes.
CStockBoxLevel1 CStockBox::QuoteForOrders() const { return m_Feed.Level1(); }

int64_t CStockBox::OrderClockNow() const {
    // The reading of order send times: the local calendar's date and time as seconds.
    const pf::LocalDateTime t = pf::GetLocalTime();
    // The day count times 86400 plus the seconds of the day: 09:30:15 adds 34200 + 15 = 34215. No
    // time zone is applied, so the result compares only with times read from the same local clock.
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Drops the first colon, or puts "US" in front when there is none: "ABC" becomes "USABC" and
// "CA:XYZ" becomes "CAXYZ". Letter case stays as typed, and an empty text gives "US".
std::string CStockBox::NormaliseTypedSymbol(std::string_view typed) {
    // The cut comes before the search and the prefix, so a colon past the first 60 characters is
    // not seen and the result has at most 62.
    if (typed.size() > 60) typed = typed.substr(0, 60);
    const size_t colon = typed.find(':');
    if (colon == std::string_view::npos) return "US" + std::string(typed);
    return std::string(typed.substr(0, colon)) + std::string(typed.substr(colon + 1));
}

bool CStockBox::CheckTypedSymbol() {
    // The ticket takes m_szSymbol, not the text in the edit. A symbol typed but not yet entered
    // would otherwise send an order for the one before it, so the two must match, letter case
    // included.
    if (NormaliseTypedSymbol(m_SymbolEdit.GetWindowText()) == m_szSymbol) return true;
    pf::AfxMessageBox(pf::LoadString(IDS_SYMBOL_NOT_ENTERED), pf::MB_OK | pf::MB_ICONERROR);
    return false;
}

// Sets the member and the control together so that they hold the same text. The colour is
// m_crStatus, which the caller sets beforehand if it wants another one.
void CStockBox::ShowStatusMessage(uint32_t stringId) {
    m_strStatusText = pf::LoadString(stringId);
    m_StatusEdit.SetWindowText(m_strStatusText);
}

bool CStockBox::SessionRefuses() {
    const OrderGateReason why = CheckSessionGate();
    // These two reasons leave the line's colour as it was; any other result, a pass included,
    // turns it black first.
    if (why == OrderGateReason::MainServerDown || why == OrderGateReason::LoginDataPending) {
        ShowStatusMessage(OrderGateMessageId(why));
        return true;
    }
    m_crStatus = pf::RGB(0, 0, 0);
    if (why != OrderGateReason::None) {
        ShowStatusMessage(OrderGateMessageId(why));
        return true;
    }
    return false;
}

// True means the short is refused. That takes a downtick, a price at or below the bid, a US clock
// inside the short-rule hours, downtickMode 0 and a symbol that is not exempt. In mode 1 the
// answer is false, and OnShort sets the price from the bid instead.
bool CStockBox::ShortTickTestRefuses(double price, const char* route, const char* orderType) const {
    const CStockBoxLevel1 q = QuoteForOrders();
    if (std::strcmp(route, "ARCA") == 0 && q.listingExchange == 'Q' && std::strcmp(orderType, "PNP") == 0) {
        // Starts at 1, so without an engine or an account the tick test goes on as for other
        // orders.
        int pnpAllowed = 1;
        if (g_TradeEngine != nullptr)
            if (auto account = g_TradeEngine->GetAccount()) pnpAllowed = account->GetPnpShortAllowed();
        if (pnpAllowed == 0) return false;
    }
    // With a bid of 20.00 on a downtick, a short at 20.01 leaves here unrefused, while one at
    // 20.00 goes on to the clock.
    if (q.downtick != 1 || price > q.bid) return false;
    CMarketRegion* us = g_MarketHours.GetRegionByCode("US");
    const int64_t now = us->hour.load() * 3600 + us->minute.load() * 60 + us->second.load();
    const int64_t start = us->shortRuleStartHour * 3600 + us->shortRuleStartMinute * 60 + us->shortRuleStartSecond;
    const int64_t end = us->shortRuleEndHour * 3600 + us->shortRuleEndMinute * 60 + us->shortRuleEndSecond;
    // The limits are seconds of the day (9:30:00 is 34200) and both are exclusive, so an order in
    // the exact start or end second is not refused.
    return now > start && now < end && m_Settings.downtickMode == 0 && q.tickTestExempt == 0;
}

// ---------------------------------------------------------------- the ticket

void CStockBox::FillOrderFromBox(COrderTicket* ticket) {
    const CStockBoxLevel1 q = QuoteForOrders();
    const CStockBoxSettings& s = m_Settings;
    // Display flags belong to INET tickets; on another route the flag is left as the new ticket
    // has it. List entry 1 gives 'D', entry 2 gives 'S' and anything else 'N'.
    if (std::strcmp(s.route, "INET") == 0) {
        const int display = m_DisplayCombo.GetCurSel();
        ticket->SetDisplayFlag(display == 1 ? 'D' : display == 2 ? 'S' : 'N');
    }
    ticket->SetOrderKind('S');
    ticket->SetCurrency(q.currency);
    ticket->SetSymbol(m_szSymbol);
    ticket->SetAccount(g_SelectedAccount.Get());
    // MKT, MOO and MOC tickets carry the last trade in place of the typed price: with a last of
    // 25.10 and 24 in the edit, price and entry price are both 25.10.
    const double price = IsMarketOrderType(s.orderType) ? q.last : m_dPrice;
    ticket->SetPrice(price);
    ticket->SetEntryPrice(price);
    ticket->SetQuantity(s.quantity);
    ticket->SetSide(m_cSide);
    ticket->SetTIFType(TifLetterOf(s.tif));
    ticket->SetTIFPeriod(s.tifPeriod);
    // A starting value. Buy may change it to 'C', Sell and Short to 'S', so those steps have to
    // run after the fill.
    ticket->SetTradeType(CurrentTradeType());
    ticket->SetMMID(m_strMmid);
    ticket->SetTradeCondition(s.orderType);
    ticket->SetRoute(s.route);
    ticket->SetQualifier(s.qualifier);
    ticket->SetUserName(g_UserName.Get());
    ticket->SetUnfilledQty(s.quantity);
    ticket->SetOrigin("Manually");
    // Taken while the ticket is filled, so an order declined at the confirmation uses up a
    // reference too. It must come before SendBoxOrder, which lists the ticket under
    // m_strServerOrderId.
    TakeOrderReference(*ticket);
    // One reading serves both times, so they cannot differ by a second.
    const std::string now = OrderTimeNow();
    ticket->SetStatusTime(now);
    ticket->SetSendTime(now);
}

void CStockBox::TakeOrderReference(COrderTicket& ticket) {
    m_nLastOrderRef = static_cast<int>(NextOrderRefId());
    m_strServerOrderId = std::to_string(m_nLastOrderRef);
    // The feed learns the number before the order leaves, because confirmations are matched with
    // the last reference and one may arrive at once.
    m_Feed.SetLastOrderRef(m_nLastOrderRef);
    ticket.SetOrderId(m_strServerOrderId);
}

// ---------------------------------------------------------------- sending

bool CStockBox::ConfirmBoxOrder(COrderTicket& ticket) {
    // Told before the confirmation; PostOrder asks the gate again as the order leaves.
    if (const OrderGateReason why = CheckOrderGate(ticket); why != OrderGateReason::None) {
        m_crStatus = kRefusedColor;
        ShowStatusMessage(OrderGateMessageId(why));
        return false;
    }
    // The question is asked only when the setting is 1, and an answer other than Yes counts as
    // declined.
    if (g_ConfirmOrders.load() != 1) return true;
    const std::string text = OrderConfirmText(ticket.FormatDescription());
    if (pf::AfxMessageBox(text, pf::MB_YESNO | pf::MB_ICONERROR) == pf::IDYES) return true;
    // Declined: the line says so, never what an earlier order showed.
    m_crStatus = kRefusedColor;
    ShowStatusMessage(IDS_ORDER_NOT_SENT_DECLINED);
    return false;
}

// addedTo is the list that already holds the ticket, or null when there is no entry to take back,
// as with a cancel. The result tells the caller whether the order was sent.
bool CStockBox::PostBoxOrder(COrderTicket& ticket, const std::shared_ptr<COrderList>& addedTo) {
    const PostOutcome out = PostOrder(ticket);
    if (!out.Sent()) {
        // A ticket that never left must not stay among the working orders as if it had.
        if (addedTo) addedTo->Remove(ticket.GetOrderId());
        m_crStatus = kRefusedColor;
        m_strStatusText = NotSentText(out);
        m_StatusEdit.SetWindowText(m_strStatusText);
        return false;
    }
    m_crStatus = kSentColor;
    // The order's own events may have come already (a lost connection ends it at once).
    m_strStatusText = m_Feed.ShowOwnOrderLine(m_nLastOrderRef, ticket.FormatDescription(), kSentColor);
    return true;
}

bool CStockBox::SendBoxOrder(COrderTicket& ticket) {
    bool sent = false;
    if (ConfirmBoxOrder(ticket)) {
        std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
        // Listed before posting, so that an answer arriving during PostOrder finds its entry;
        // PostBoxOrder removes it again if the order did not leave.
        if (orders) orders->AddFront(ticket, m_strServerOrderId);
        sent = PostBoxOrder(ticket, orders);
    }
    UpdateData(false);
    // The typed price has done its work; the price source may take the edit again.
    if (sent) m_Feed.ReleasePriceEdit();
    FocusSymbol();
    return sent;
}

// ---------------------------------------------------------------- buttons

bool CStockBox::OrderButtonRefuses(char button) {
    // The checks below read members, so the controls are taken in first; if that fails, the order
    // stops here.
    if (!UpdateData(true)) return true;
    if (SessionRefuses()) return true;
    if (m_Settings.quantity <= 0) {
        ShowStatusMessage(IDS_QUANTITY_ZERO);
        return true;
    }
    // A priced order at 0 or below goes nowhere, on every side.
    if (!(m_dPrice > 0)) {
        // Testing for "not above 0" also refuses a NaN, which a plain comparison with <= 0 would
        // let through.
        ShowStatusMessage(IDS_PRICE_ZERO);
        return true;
    }
    if (!CheckTypedSymbol()) return true;
    if (m_Settings.route[0] == '\0') {
        // Buy reports the missing route on the status line, Sell and Short in a message box.
        if (button == 'B') ShowStatusMessage(IDS_ROUTE_UNAVAILABLE);
        else pf::AfxMessageBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE), pf::MB_OK | pf::MB_ICONERROR);
        return true;
    }
    // 'T' is only this function's code for the Short button; the ticket's side is still 'S'.
    if (button == 'T') {
        const char account = BoxAccountType();
        if (account != 'S' && account != 'D' && account != 'P') {
            ShowStatusMessage(IDS_SHORT_NOT_ALLOWED);
            return true;
        }
        const char status = QuoteForOrders().shortStatus;
        if (status == 'T' || status == 't') {
            ShowStatusMessage(IDS_NOT_SHORTABLE);
            return true;
        }
        if (ShortTickTestRefuses(m_dPrice, m_Settings.route, m_Settings.orderType)) {
            ShowStatusMessage(IDS_SHORT_ON_DOWNTICK);
            return true;
        }
    }
    return false;
}

// Overwrites the trade type, and reads the condition and price from the ticket, so it must follow
// FillOrderFromBox.
void CStockBox::ApplyCashRule(COrderTicket& ticket) const {
    if (CashRuleApplies(BoxAccountType(), BoxMarginThreshold(), ticket.GetTradeCondition(), QuoteForOrders().last,
                        ticket.GetPrice()))
        ticket.SetTradeType('C');
}

void CStockBox::OnBuy() {
    if (OrderButtonRefuses('B')) return;
    m_cSide = 'B';
    COrderTicket ticket;
    FillOrderFromBox(&ticket);
    ticket.SetStatus('S');
    ApplyCashRule(ticket);
    SendBoxOrder(ticket);
}

void CStockBox::OnSell() {
    if (OrderButtonRefuses('S')) return;
    m_cSide = 'S';
    COrderTicket ticket;
    FillOrderFromBox(&ticket);
    ticket.SetStatus('S');
    // Without free long shares, available bullet shares turn the sale into trade type 'S' with the
    // bullet mark. If there are none, the ticket keeps the type the fill gave it.
    if (!HasFreeLongShares(m_szSymbol) && g_TradeEngine != nullptr) {
        const auto bullet = g_TradeEngine->GetBulletShares().Get(m_szSymbol);
        if (bullet && bullet->available > 0) {
            ticket.SetTradeType('S');
            ticket.SetBullet(1);
        }
    }
    SendBoxOrder(ticket);
}

void CStockBox::OnShort() {
    if (OrderButtonRefuses('T')) return;
    m_cSide = 'S';
    COrderTicket ticket;
    FillOrderFromBox(&ticket);
    ticket.SetTradeType('S');
    ticket.SetStatus('S');
    const CStockBoxLevel1 q = QuoteForOrders();
    // In mode 1 a short at or below the bid on a downtick is repriced rather than refused: a bid
    // of 20.00 and an amount of 0.01 give 20.01 for both prices.
    if (m_dPrice <= q.bid && q.downtick == 1 && m_Settings.downtickMode == 1) {
        ticket.SetPrice(q.bid + m_Settings.downtickAmount);
        ticket.SetEntryPrice(q.bid + m_Settings.downtickAmount);
    }
    SendBoxOrder(ticket);
}

// ---------------------------------------------------------------- cancel

std::shared_ptr<CTicketList> CStockBox::FindBoxOrder() const {
    // Null stands for no reference yet, no engine, no list or no matching entry; OnCancelOrder
    // then ends without a message.
    if (m_strServerOrderId.empty() || g_TradeEngine == nullptr) return nullptr;
    auto orders = g_TradeEngine->GetWorkingOrders();
    if (!orders) return nullptr;
    if (auto found = orders->FindEntry(m_strServerOrderId)) return found;
    // Once the order server confirmed the order, the entry goes by its TradeID; its first id
    // is still the reference the box sent.
    for (const COrderEntryInfo& e : orders->Entries())
        if (e.firstId == m_strServerOrderId) return e.versions;
    return nullptr;
}

void CStockBox::OnCancelOrder() {
    if (!UpdateData(true)) return;
    // Black is set here because SessionRefuses leaves the colour alone for two of its reasons.
    m_crStatus = pf::RGB(0, 0, 0);
    if (SessionRefuses()) return;
    if (!CheckTypedSymbol()) return;
    if (m_Settings.route[0] == '\0') {
        pf::AfxMessageBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    const std::shared_ptr<CTicketList> versions = FindBoxOrder();
    if (!versions) return;
    // The holding time is judged on the oldest version, while the cancel is made from the newest,
    // which carries the order's latest state.
    const CTicketPtr oldest = versions->GetOldest();
    const CTicketPtr newest = versions->GetNewest();
    if (!oldest || !newest) return;

    // SNET holds an order sent to a market maker for its first seconds.
    if (CancelHeldBySnet(*oldest, OrderClockNow())) {
        pf::AfxMessageBox(pf::LoadString(IDS_CANCEL_TOO_SOON), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }

    // A copy, so that marking it 'A' does not touch the listed ticket.
    COrderTicket cancel(*newest);
    cancel.SetStatus('A');
    // A refused cancel leaves the order as it was.
    if (ConfirmBoxOrder(cancel)) PostWithCancelVersion(*versions, cancel, [&] { return PostBoxOrder(cancel, nullptr); });
    UpdateData(false);
    FocusSymbol();
}
