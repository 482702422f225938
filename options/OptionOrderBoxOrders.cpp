// The option order box's order entry: the quantity and price fields and their step buttons,
// the five order-setting lists, prices and exchanges picked from the montage, Buy and Sell
// (option tickets on "SIS", asked of the trade engine's option throttle after the user has
// confirmed), the Cancel button (the last order sent from this box), the CANCEL LAST ORDER
// hotkey command, and the quick-share and default-settings dialogs.
//
// Choices kept where the older program went wrong: a market order is not refused for its
// disabled price field (it carries the option's last price, as market orders do elsewhere),
// while a priced order at 0 or below is; nothing is sent while the main server is down (the
// "not logged in" text); a ticket the wire refuses never stays among the working orders, and
// a discarded ticket leaves the Cancel button on the last order that left.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/OptionForms.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trading/AccountRecord.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

constexpr pf::COLORREF kSentColor = 0x000080;
constexpr size_t kQuantityChars = 19;
constexpr size_t kSymbolChars = 59;
constexpr size_t kMontagePriceChars = 28;
// Four characters is also why the double click compares against "ISE " with its trailing space: a
// padded name keeps that space after the cut.
constexpr size_t kMontageMmidChars = 4;
constexpr int kMontageMmidColumn = 2;
constexpr int kMontagePriceColumn = 3;

const char* const kBuySymbolMismatch =
    "Current symbol does not match current quote.Please Enter Symbol and Press ENTER button to make order.";
const char* const kSellSymbolMismatch =
    "Current symbol does not match current quote.\n Please Enter Symbol and Press ENTER button to make order.";

// Takes its text by value, so the caller's string stays whole; text already short enough comes
// back unchanged.
std::string Cut(std::string text, size_t chars) {
    if (text.size() > chars) text.resize(chars);
    return text;
}

// Longer text is cut to leave room for the terminator, so a buffer of 8 takes at most 7
// characters. outSize must be at least 1, because outSize - 1 is unsigned and would wrap at 0.
void CopyText(char* out, size_t outSize, std::string_view text) {
    const size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Reading stops at the first character that is no digit, so "12abc" gives 12 and an empty field
// gives 0. Reading as long long and clamping keeps a large entry at the int limit instead of
// wrapping: "3000000000" becomes 2147483647.
int ParseQuantity(const std::string& text) {
    const long long v = std::strtoll(Cut(text, kQuantityChars).c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Text that doesn't start with a number gives 0, which the send path refuses for a priced order.
double ParsePrice(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string FormatPrice(double price) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", price);
    return buf;
}

// Account types 'S', 'D' and 'P' are all sent as 'M' and other types go out as they are. Without
// an engine or an account the answer is 'C'.
char AccountTradeType() {
    char type = 'C';
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) type = account->GetAccountType();
    return type == 'S' || type == 'D' || type == 'P' ? 'M' : type;
}

// Asks only while g_ConfirmOrders is 1; with any other value the order counts as confirmed and no
// box opens. Any answer but Yes means no.
bool Confirmed(COrderTicket& ticket) {
    if (g_ConfirmOrders.load() != 1) return true;
    const std::string text = OrderConfirmText(ticket.FormatDescription());
    return pf::AfxMessageBox(text, pf::MB_YESNO | pf::MB_ICONSTOP) == pf::IDYES;
}

std::string RefusalText(const PostOutcome& out) { return NotSentText(out); }

// "%m-%d-%Y %H:%M:%S" as seconds of the local calendar; false for any other text.
bool ParseSendTime(const char* text, int64_t& seconds) {
    // The fields are read at fixed offsets and the last one ends at position 18, so a shorter text
    // would be read past its end. On a false return the caller's seconds are not written.
    if (std::strlen(text) < 19) return false;
    auto number = [text](int at, int digits, int& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!number(0, 2, month) || !number(3, 2, day) || !number(6, 4, year) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second))
        return false;
    // A plain count on the local calendar, not UTC, so it may only be compared with
    // LocalSecondsNow, which uses the same formula. The time 01:02:03 adds 3600 + 120 + 3 = 3723
    // to the day's seconds.
    seconds = pf::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

int64_t LocalSecondsNow() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

// ---------------------------------------------------------------- fields and controls

std::string COptionOrderBox::TypedSymbolKey(std::string_view typed) {
    typed = typed.substr(0, std::min(typed.size(), kSymbolChars));
    const size_t colon = typed.find(':');
    if (colon == std::string_view::npos) return "US" + std::string(typed);
    return std::string(typed.substr(0, colon)) + std::string(typed.substr(colon + 1));
}

void COptionOrderBox::FocusSymbolEdit() {
    if (pf::Wnd* edit = GetDlgItem(static_cast<int>(IDC_OB_SYMBOL))) edit->SetFocus();
}

// A missing control, one that is no combo box, and a list with nothing selected all give an empty
// string, so callers need no separate check.
std::string COptionOrderBox::ChosenText(pf::UINT listId) {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(static_cast<int>(listId)));
    if (combo == nullptr) return {};
    const int sel = combo->GetCurSel();
    return sel >= 0 ? combo->GetLBText(sel) : std::string();
}

// Reads the whole form into the members just before a send, so the checks and the ticket work from
// what the screen shows at that moment. The member texts are fixed buffers, and longer list
// entries are cut to fit.
void COptionOrderBox::TakeOrderControls() {
    m_Quantity = ParseQuantity(ControlText(static_cast<int>(IDC_OB_QUANTITY)));
    m_Price = ParsePrice(ControlText(static_cast<int>(IDC_OB_PRICE)));
    CopyText(m_TifText, sizeof m_TifText, ChosenText(IDC_OB_TIF));
    CopyText(m_QualifierText, sizeof m_QualifierText, ChosenText(IDC_OB_QUALIFIER));
    CopyText(m_OrderTypeText, sizeof m_OrderTypeText, ChosenText(IDC_OB_ORDER_TYPE));
    CopyText(m_OpenCloseText, sizeof m_OpenCloseText, ChosenText(IDC_OB_OPEN_CLOSE));
    CopyText(m_ExchangeText, sizeof m_ExchangeText, ChosenText(IDC_OB_EXCHANGE_LIST));
}

// Writes the parsed values back, so the user sees the numbers the box worked with: "12abc" turns
// into "12", and a price of 1.5 into "1.5000". Unlike ShowQuantity it does not write to the
// document itself.
void COptionOrderBox::RefreshOrderControls() {
    SetControlText(static_cast<int>(IDC_OB_QUANTITY), std::to_string(m_Quantity));
    SetControlText(static_cast<int>(IDC_OB_PRICE), FormatPrice(m_Price));
}

void COptionOrderBox::ShowQuantity() {
    SetControlText(static_cast<int>(IDC_OB_QUANTITY), std::to_string(m_Quantity));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_Quantity = m_Quantity;
}

void COptionOrderBox::OnQuantityUp() {
    // Tested before the addition, since signed overflow is undefined. With a step of 10 the last
    // quantity that can still be raised is INT_MAX - 10; above it the click does nothing.
    if (m_Quantity > INT_MAX - m_QuantityStep) return;
    m_Quantity += m_QuantityStep;
    ShowQuantity();
    FocusSymbolEdit();
}

// Below zero on purpose: the order is refused then, not the step.
void COptionOrderBox::OnQuantityDown() {
    // The mirror of the upper limit: the test keeps the subtraction from passing INT_MIN.
    if (m_Quantity < INT_MIN + m_QuantityStep) return;
    m_Quantity -= m_QuantityStep;
    ShowQuantity();
    FocusSymbolEdit();
}

void COptionOrderBox::OnPriceUp() {
    m_Price += m_PriceStep;
    SetControlText(static_cast<int>(IDC_OB_PRICE), FormatPrice(m_Price));
    FocusSymbolEdit();
}

void COptionOrderBox::OnPriceDown() {
    m_Price -= m_PriceStep;
    SetControlText(static_cast<int>(IDC_OB_PRICE), FormatPrice(m_Price));
    FocusSymbolEdit();
}

void COptionOrderBox::OnQuantityChanged() {
    const std::string text = ControlText(static_cast<int>(IDC_OB_QUANTITY));
    // The box's own quantity follows every keystroke, even to 0 when the field is emptied, while
    // the document is updated only by text that parses as a whole number from 0 to INT_MAX.
    m_Quantity = ParseQuantity(text);
    // The document keeps the last quantity that was one: a field being typed over keeps it.
    if (const auto v = pf::ParseIntegerText(text, 0, INT_MAX))
        if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_Quantity = static_cast<int32_t>(*v);
}

// A quantity that doesn't parse leaves the document's value alone and adds the field's name to
// notTaken, so the caller can tell which field was left out. Without a document nothing is stored
// or reported.
void COptionOrderBox::TakeTypedFields(std::vector<std::string>& notTaken) {
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    if (const auto v = pf::ParseIntegerText(ControlText(static_cast<int>(IDC_OB_QUANTITY)), 0, INT_MAX))
        doc->m_Quantity = static_cast<int32_t>(*v);
    else
        notTaken.push_back(pf::LoadString(IDS_LAYOUT_FIELD_SHARES));
}

void COptionOrderBox::OnPriceChanged() { m_Price = ParsePrice(ControlText(static_cast<int>(IDC_OB_PRICE))); }

// This and the other list handlers keep the choice twice: in the box for the next ticket and in
// the document. The document receives the text after the cut to the buffer size, so the two copies
// agree.
void COptionOrderBox::OnTifChosen() {
    CopyText(m_TifText, sizeof m_TifText, ChosenText(IDC_OB_TIF));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_TifText = m_TifText;
    FocusSymbolEdit();
}

void COptionOrderBox::OnQualifierChosen() {
    CopyText(m_QualifierText, sizeof m_QualifierText, ChosenText(IDC_OB_QUALIFIER));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_QualifierText = m_QualifierText;
    FocusSymbolEdit();
}

void COptionOrderBox::OnOrderTypeChosen() {
    CopyText(m_OrderTypeText, sizeof m_OrderTypeText, ChosenText(IDC_OB_ORDER_TYPE));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_OrderTypeText = m_OrderTypeText;
    // Types starting with 'M' lock the price field. An empty choice has '\0' as its first
    // character and leaves the field enabled.
    if (pf::Wnd* price = GetDlgItem(static_cast<int>(IDC_OB_PRICE))) price->EnableWindow(m_OrderTypeText[0] != 'M');
    FocusSymbolEdit();
}

void COptionOrderBox::OnOpenCloseChosen() {
    CopyText(m_OpenCloseText, sizeof m_OpenCloseText, ChosenText(IDC_OB_OPEN_CLOSE));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_OpenCloseText = m_OpenCloseText;
    FocusSymbolEdit();
}

void COptionOrderBox::OnExchangeChosen() {
    CopyText(m_ExchangeText, sizeof m_ExchangeText, ChosenText(IDC_OB_EXCHANGE_LIST));
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_ExchangeText = m_ExchangeText;
    FocusSymbolEdit();
}

// ---------------------------------------------------------------- the montage

CMontageListCtrl* COptionOrderBox::MontageOf(const pf::NMHDR* nm) {
    if (nm == nullptr) return nullptr;
    if (nm->idFrom == IDC_OB_BID_LIST) return &m_BidList;
    if (nm->idFrom == IDC_OB_ASK_LIST) return &m_AskList;
    return nullptr;
}

void COptionOrderBox::OnMontageClick(pf::NMHDR* nm, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    CMontageListCtrl* list = MontageOf(nm);
    if (list == nullptr) return;
    const int row = list->GetNextItem(-1, pf::LVNI_SELECTED);
    // No selected row gives -1; the price is then left as it was and only the focus moves.
    if (row >= 0) {
        const std::string price = Cut(list->GetRowText(row, kMontagePriceColumn), kMontagePriceChars);
        m_Price = ParsePrice(price);
        // The field shows the montage's own text rather than the four-decimal form, while m_Price
        // holds the number parsed from that same text.
        SetControlText(static_cast<int>(IDC_OB_PRICE), price);
    }
    FocusSymbolEdit();
}

void COptionOrderBox::OnMontageDoubleClick(pf::NMHDR* nm, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    CMontageListCtrl* list = MontageOf(nm);
    if (list == nullptr) return;
    const int row = list->GetNextItem(-1, pf::LVNI_SELECTED);
    if (row >= 0) {
        std::string mmid = Cut(list->GetRowText(row, kMontageMmidColumn), kMontageMmidChars);
        // The montage and the exchange list name these two differently, so the name is translated
        // before the list is searched.
        if (mmid == "ISE ") mmid = "ISE";
        else if (mmid == "PACF") mmid = "PSE";
        // The box's own choice; the document keeps the exchange the user chose from the list.
        if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(static_cast<int>(IDC_OB_EXCHANGE_LIST)))) {
            int index = combo->FindStringExact(-1, mmid);
            // An exchange the list doesn't have falls back to the first entry. With an empty list
            // the index stays -1, which leaves nothing selected and m_ExchangeText empty.
            if (index < 0 && combo->GetCount() > 0) index = 0;
            combo->SetCurSel(index);
            // Read back from the list rather than copied from the montage, so after a fallback the
            // ticket carries the exchange that is shown.
            CopyText(m_ExchangeText, sizeof m_ExchangeText, index >= 0 ? combo->GetLBText(index) : std::string());
        }
        const std::string price = Cut(list->GetRowText(row, kMontagePriceColumn), kMontagePriceChars);
        m_Price = ParsePrice(price);
        SetControlText(static_cast<int>(IDC_OB_PRICE), price);
    }
    FocusSymbolEdit();
}

// ---------------------------------------------------------------- Buy and Sell

void COptionOrderBox::FillOptionTicket(COrderTicket& t, char side, const char* openClose) {
    // Held for the whole fill, so the option quote and the underlying's last price are read under
    // the same lock.
    pf::CsGuard guard(BoxLock());
    t.SetCurrency(m_OptionQuote.GetCurrency());
    t.SetOrderKind('O');
    t.SetSymbol(m_Symbol);
    t.SetUnderlying(m_UnderlyingSymbol);
    t.SetAccount(g_SelectedAccount.Get());
    // The price edit is disabled for a market order: what it holds is no price of the order.
    const double price = IsUnpricedCondition(m_OrderTypeText) ? std::max(0.0, m_OptionQuote.last) : m_Price;
    t.SetPrice(price);
    t.SetEntryPrice(price);
    t.SetQuantity(m_Quantity);
    t.SetSide(side);
    t.SetTIFType(m_TifText[0]);
    t.SetTradeType(AccountTradeType());
    t.SetTradeCondition(m_OrderTypeText);
    t.SetRoute("SIS");
    t.SetMMID(m_ExchangeText);
    t.SetQualifier(m_QualifierText);
    t.SetOpenCloseCode(openClose);
    t.SetUserName(g_UserName.Get());
    t.SetStrike(m_Strike);
    t.SetSecondPrice(m_UnderlyingQuote.last);
    // Calls go out as '1' and puts as '0'; for any other value the ticket's option right is not
    // set here.
    if (m_Right == 'C') t.SetOptionRight('1');
    else if (m_Right == 'P') t.SetOptionRight('0');
    // Nothing is filled yet, so the unfilled quantity starts at the full order. CancelLastOrder
    // skips an order once this reaches 0.
    t.SetUnfilledQty(m_Quantity);
    t.SetLastFill(0);
    m_LastRefId = static_cast<int>(NextOrderRefId());
    // The text form of the number is the key OnCancelOrder later hands to FindEntry, so both
    // members must change together.
    CopyText(m_LastOrderId, sizeof m_LastOrderId, std::to_string(m_LastRefId));
    t.SetOrderId(m_LastOrderId);
    t.SetContractText(m_OptionQuote.description);
    t.SetStatus('S');
    // Taken once, so that the status time and the send time of a new ticket are the same.
    const std::string now = OrderTimeNow();
    t.SetStatusTime(now);
    t.SetSendTime(now);
}

// Stops only for a main server that is down or login data still on its way, and then shows the
// text without rewriting the fields. Any other gate reason returns false here, so callers run
// CheckSessionGate again and handle the rest themselves.
bool COptionOrderBox::SessionRefusesOrder() {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::MainServerDown || why == OrderGateReason::LoginDataPending) {
        ShowMessage(OrderGateText(why));
        return true;
    }
    return false;
}

// The fields are rewritten from the members, so whatever was typed must have been read into them
// first or it would be overwritten with older values.
void COptionOrderBox::RefuseOrder(const std::string& text) {
    ShowMessage(text);
    RefreshOrderControls();
}

// The checks run from cheapest to most binding: session, form, finished ticket, the user's answer,
// throttle, and then the wire. Once the ticket is filled, every way out without a send must call
// forgetTicket.
void COptionOrderBox::SendOptionOrder(char side) {
    if (SessionRefusesOrder()) return;
    TakeOrderControls();
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) return RefuseOrder(OrderGateText(why));

    const std::string typed = Cut(ControlText(static_cast<int>(IDC_OB_SYMBOL)), kSymbolChars);
    // m_Symbol carries a two-character prefix the user doesn't type, so "USABC" matches a typed
    // "ABC". The comparison is exact, including case.
    const bool symbolMatches = typed == (m_Symbol.size() > 2 ? m_Symbol.substr(2) : std::string());
    double underlyingLast = 0;
    {
        // The price is copied out so the lock is released before any message is shown.
        pf::CsGuard guard(BoxLock());
        underlyingLast = m_UnderlyingQuote.last;
    }
    // Buy checks the symbol before the numbers, Sell after them.
    if (side == 'B' && !symbolMatches) return RefuseOrder(kBuySymbolMismatch);
    // This also catches a quantity stepped below zero with the down button.
    if (m_Quantity <= 0) return RefuseOrder(pf::LoadString(IDS_QUANTITY_ZERO));
    // Only the price reason counts at this point; other reasons are left to the gate check on the
    // finished ticket.
    if (CheckOrderGate(m_OrderTypeText, m_Price) == OrderGateReason::PriceNotAboveZero)
        return RefuseOrder(pf::LoadString(IDS_PRICE_ZERO));
    // Written as a negation so that a NaN price is refused along with zero and negative ones.
    if (!(underlyingLast > 0)) return RefuseOrder(pf::LoadString(IDS_OB_UNDERLYING_LAST_ZERO));
    if (side == 'S' && !symbolMatches) return RefuseOrder(kSellSymbolMismatch);

    const std::string_view openClose = m_OpenCloseText;
    // Stays null for any text other than the three known ones, including an empty choice, and the
    // order is then refused. COVER is accepted for a sell only.
    const char* code = nullptr;
    if (openClose == "OPEN") code = "OP";
    else if (openClose == "CLOSE") code = "CL";
    else if (openClose == "COVER") {
        if (side == 'B') return RefuseOrder(pf::LoadString(IDS_OB_NO_COVER_BY_BUY));
        code = "CV";
    }
    if (code == nullptr) return RefuseOrder(pf::LoadString(IDS_OB_SOURCE_ERROR));

    // The Cancel button follows the last order that left: a ticket discarded below gives the
    // previous one back its place.
    const int previousRefId = m_LastRefId;
    char previousOrderId[sizeof m_LastOrderId];
    std::memcpy(previousOrderId, m_LastOrderId, sizeof m_LastOrderId);
    auto forgetTicket = [&] {
        m_LastRefId = previousRefId;
        std::memcpy(m_LastOrderId, previousOrderId, sizeof m_LastOrderId);
    };
    COrderTicket ticket;
    FillOptionTicket(ticket, side, code);
    if (const OrderGateReason why = CheckOrderGate(ticket); why != OrderGateReason::None) {
        forgetTicket();
        return RefuseOrder(OrderGateText(why));
    }
    if (!Confirmed(ticket)) {
        forgetTicket();
        // Declined: the line says so, never what an earlier order showed.
        ShowMessage(pf::LoadString(IDS_ORDER_NOT_SENT_DECLINED));
        RefreshOrderControls();
        FocusSymbolEdit();
        return;
    }
    if (g_TradeEngine != nullptr) {
        const std::shared_ptr<COptionOrderThrottle> throttle = g_TradeEngine->GetOptionThrottle();
        // Allows is only the question, with 0 meaning no; the slot is taken further down after a
        // successful send. An order refused by the wire therefore doesn't use up the slot.
        if (throttle && throttle->Allows(ticket.GetUnderlying(), ticket.GetMMID(), ticket.GetSide(),
                                         ticket.GetOptionRight()) == 0) {
            forgetTicket();
            ShowMessage(pf::LoadString(IDS_OB_THROTTLED));
            return;
        }
    }
    // The sent line is written before the order leaves: a fill answered at once writes its own
    // line from the feed, which a later "sent" must not cover.
    const pf::COLORREF before = m_MessageColor;
    m_MessageColor = kSentColor;
    // A copy is formatted for the message line, so the ticket about to be posted is not touched by
    // this call.
    ShowMessage(COrderTicket(ticket).FormatDescription());
    const PostOutcome out =
        PostFollowedOrder(g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr, ticket);
    if (out.Sent()) {
        // Only an order that left takes the exchange's 15-second slot.
        if (const auto throttle = g_TradeEngine != nullptr ? g_TradeEngine->GetOptionThrottle() : nullptr)
            throttle->Take(ticket.GetUnderlying(), ticket.GetMMID(), ticket.GetSide(), ticket.GetOptionRight());
        ticket.FormatDescription();  // the ticket keeps its description, as the other paths leave it
    } else {
        // The colour goes back first, so the refusal isn't shown in the colour of a sent order.
        m_MessageColor = before;
        forgetTicket();
        ShowMessage(RefusalText(out));
    }
    RefreshOrderControls();
    FocusSymbolEdit();
}

void COptionOrderBox::OnBuy() { SendOptionOrder('B'); }

void COptionOrderBox::OnSell() { SendOptionOrder('S'); }

// ---------------------------------------------------------------- cancels

bool COptionOrderBox::PostCancelOf(CTicketList& versions, COrderTicket& cancel, bool showInMessageLine) {
    return PostWithCancelVersion(versions, cancel, [&] {
        const PostOutcome out = PostOrder(cancel);
        if (!out.Sent()) {
            ShowMessage(RefusalText(out));
            return false;
        }
        if (showInMessageLine) {
            m_MessageColor = kSentColor;
            ShowMessage(cancel.FormatDescription());
        }
        return true;
    });
}

void COptionOrderBox::OnCancelOrder() {
    if (SessionRefusesOrder()) return;
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) return RefuseOrder(OrderGateText(why));
    // The typed symbol must still be the one loaded in the box, compared with its prefix: "ABC" is
    // checked as "USABC". Otherwise a cancel could go out while the form shows another symbol.
    if (TypedSymbolKey(ControlText(static_cast<int>(IDC_OB_SYMBOL))) != m_Symbol)
        return RefuseOrder(pf::LoadString(IDS_SYMBOL_NOT_ENTERED));

    const std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
    // An empty order id means this box has no order to cancel. In that case, or when the id is no
    // longer among the working orders, the button only moves the focus.
    const std::shared_ptr<CTicketList> versions =
        orders && m_LastOrderId[0] != '\0' ? orders->FindEntry(m_LastOrderId) : nullptr;
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (newest) {
        // The cancel is a copy of the newest version with status 'A', so the listed ticket isn't
        // altered, even if the user declines.
        COrderTicket cancel(*newest);
        cancel.SetStatus('A');
        if (Confirmed(cancel)) PostCancelOf(*versions, cancel, true);
    }
    FocusSymbolEdit();
}

// Works on the account's orders rather than this box's last one, so it needs no matching symbol
// and ignores m_LastOrderId. Session refusals other than a lost server or pending login come up in
// a message box instead of the message line.
void COptionOrderBox::CancelLastOrder() {
    if (SessionRefusesOrder()) return;
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        pf::AfxMessageBox(OrderGateText(why), pf::MB_OK | pf::MB_ICONSTOP);
        return;
    }
    if (g_TradeEngine == nullptr) return;
    const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
    if (!orders) return;
    // The account's newest open order, whatever its symbol and instrument.
    for (const COrderEntryInfo& e : orders->Entries()) {
        if (!e.versions || e.status == 'D') continue;
        const CTicketPtr newest = e.versions->GetNewest();
        // An order with nothing left to fill has nothing to cancel, so the search goes on to the
        // next entry.
        if (!newest || newest->GetUnfilledQty() == 0) continue;
        // SNET holds an order sent to a market maker for its first seconds.
        if (const CTicketPtr oldest = e.versions->GetOldest();
            oldest && std::strcmp(oldest->GetRoute(), "SNET") == 0 && !IsEcnCode(oldest->GetMMID()) &&
            oldest->GetSendTime()[0] != '\0') {
            int64_t sent = 0;
            // Sent at 10:00:00, the order is held at 10:00:05 (5 < 6) and can be cancelled from
            // 10:00:06. A send time that can't be parsed causes no wait.
            if (ParseSendTime(oldest->GetSendTime(), sent) && LocalSecondsNow() - sent < 6) {
                pf::AfxMessageBox(pf::LoadString(IDS_CANCEL_TOO_SOON), pf::MB_OK | pf::MB_ICONSTOP);
                RefreshOrderControls();
                // Returns instead of trying the next entry; otherwise the hotkey would cancel an
                // older order the user didn't mean.
                return;
            }
        }
        COrderTicket cancel(*newest);
        cancel.SetStatus('A');
        // Passing false keeps the message line free of a sent text for an order that may belong to
        // another symbol.
        if (Confirmed(cancel)) PostCancelOf(*e.versions, cancel, false);
        return;
    }
}

// ---------------------------------------------------------------- dialogs

void COptionOrderBox::OnQuickShares() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = m_Quantity;
    if (dlg.DoModal() != pf::IDOK) return;
    // The quantity changes only after OK, and ShowQuantity then carries it to both the field and
    // the document.
    m_Quantity = dlg.m_quantity;
    ShowQuantity();
    FocusSymbolEdit();
}

void COptionOrderBox::OnDefaultSettings() {
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    CDefaultSettingsDlg dlg(GetParent());
    dlg.m_quantity = doc->m_DefaultQuantity;
    dlg.m_userEnter = doc->m_UseDefaultQuantity;
    dlg.m_openPosition = doc->m_UsePositionQuantity;
    if (dlg.DoModal() != pf::IDOK) return;
    doc->m_UseDefaultQuantity = dlg.m_userEnter;
    doc->m_UsePositionQuantity = dlg.m_openPosition;
    // The entered number counts only while the default quantity is switched on. With 50 entered
    // and the option off, the stored default becomes 1.
    doc->m_DefaultQuantity = doc->m_UseDefaultQuantity == 1 ? dlg.m_quantity : 1;
    // The new default takes effect in the open box at once, replacing whatever quantity was there.
    m_Quantity = doc->m_DefaultQuantity;
    SetControlText(static_cast<int>(IDC_OB_QUANTITY), std::to_string(m_Quantity));
}
