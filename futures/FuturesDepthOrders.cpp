// The ladder as an order pad: clicks send limit, stop and stop-limit orders at a row's price or
// cancel the orders shown there, a drag moves limit orders to another row (cancel/replace), and
// the buttons under the ladder send market, join and trailing orders, cancel everything of the
// symbol or cancel and close the position. Every request leaves through PostOrder or the trade
// engine's cancel-replace, so each one is logged in "TradeLog.txt".
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "net/FieldHelpers.h"
#include "ordertools/LimitValueDlg.h"
#include "ordertools/OpenOrdersDlg.h"
#include "ordertools/TrailingOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "trading/AccountRecord.h"
#include "trading/CancelReplace.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Clicks, double-clicks and drags act on rows 0 to 99 only, so the list may hold more items than
// the order code will trade on.
constexpr int kModelRowLimit = 100;
constexpr int kColumnLimit = 9;
// Compared with a whole-second age: an order 5 seconds old must still wait, one 6 seconds old may
// be cancelled.
constexpr int kCancelWaitSeconds = 6;
constexpr pf::COLORREF kDragFill = pf::RGB(0, 255, 128);
// Must differ from kDragFill. The image list turns pixels of the mask colour transparent, and a
// fill of the same colour would leave nothing of the drag image to see.
constexpr pf::COLORREF kDragMask = pf::RGB(0, 255, 0);

void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }
void ErrorBox(uint32_t id) { ErrorBox(pf::LoadString(id)); }

// Days since the calendar's base day times 86400 plus the seconds of the day, so 00:01:05 is 65
// past that day's start. ReadSendTime builds its number the same way; only the difference of the
// two has a meaning, so change both together.
int64_t LocalClockNow() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// "%m-%d-%Y %H:%M:%S" as local calendar seconds; none for another text.
std::optional<int64_t> ReadSendTime(std::string_view text) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    // The text puts the month first, while DaysFromCivil below takes the year first. Fewer than
    // six numbers read means the text is no send time.
    if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &mo, &d, &y, &h, &mi, &s) != 6) return std::nullopt;
    return pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The account's trade type, margin kinds as 'M'.
char FuturesTradeType() {
    // Stays the answer when there is no trade engine or no account yet.
    char type = 'C';
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) type = account->GetAccountType();
    return type == 'S' || type == 'D' || type == 'P' ? 'M' : type;
}

bool Confirmed(COrderTicket& t) {
    // Any setting but 1 skips the question and counts as a yes, so callers need no test of their
    // own.
    if (g_ConfirmOrders.load() != 1) return true;
    return pf::AfxMessageBox(OrderConfirmText(t.FormatDescription()), pf::MB_YESNO | pf::MB_ICONERROR) == pf::IDYES;
}

// The gate's answer as this window shows it; false when the request may go.
bool GateRefuses(OrderGateReason why) {
    if (why == OrderGateReason::None) return false;
    ErrorBox(OrderGateText(why));
    return true;
}

// The cancel-replace's order change dialog with nothing to show: the order keeps everything
// but its price.
class PriceOnlyChange : public IOrderChangeDialog {
public:
    PriceOnlyChange(double price, std::string qualifier) : price_(price), qualifier_(std::move(qualifier)) {}
    COrderChangeValues& Values() override { return values_; }
    int RunModal(pf::HWND) override {
        // Only these two values are overwritten, and only when the cancel-replace runs the dialog;
        // whatever else it placed in Values() goes back unchanged. IDOK is then returned without a
        // window having been shown.
        values_.price = price_;
        // The dialog's blank-qualifier default ("ANY") is a stock notion.
        values_.qualifier = qualifier_;
        return static_cast<int>(pf::IDOK);
    }

private:
    COrderChangeValues values_;
    double price_;
    std::string qualifier_;
};

// Null before there is a trade engine, so callers test the result before they use it.
std::shared_ptr<COrderList> WorkingOrders() {
    return g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
}

// Open quantity of the symbol's pending futures orders of one side, leaving out those whose
// cancel is on its way.
int PendingFuturesOrders(const std::string& symbol, char side) {
    // Used by cancel-and-cover to learn how much of a position is already being closed. With two
    // pending sells of 3 and 2 open contracts, the second one being cancelled, the answer for 'S'
    // is 3.
    const std::shared_ptr<COrderList> orders = WorkingOrders();
    if (!orders) return 0;
    long long sum = 0;
    for (const COrderEntryInfo& e : orders->Entries()) {
        // Only the newest version of an entry counts; adding up older ones as well would count a
        // replaced order twice.
        const CTicketPtr t = e.status == 'P' && e.versions ? e.versions->GetNewest() : nullptr;
        if (!t || t->GetOrderKind() != 'F' || t->GetSide() != side || symbol != t->GetSymbol()) continue;
        if (t->GetStatus() == 'A' || t->GetStatus() == 'G') continue;
        // A negative open quantity counts as 0, so it cannot hide what another order still has
        // open.
        sum += std::max(0, t->GetUnfilledQty());
    }
    // The sum is kept in 64 bits and cut to the int range here, so many large orders cannot wrap
    // to a negative number.
    return static_cast<int>(std::min<long long>(sum, INT32_MAX));
}

}  // namespace

// A replaceable function pointer, so the six-second rule can be tested without waiting. A
// replacement must return the same local calendar seconds as LocalClockNow.
int64_t (*CFuturesDepth::orderClock)() = LocalClockNow;

// ---------------------------------------------------------------- shared pieces

int CFuturesDepth::FindFuturesRoute(char exchangeCode, std::string& route) {
    // An exchange code other than these two has no route and gives 0 before the availability is
    // asked. `route` is written only on success.
    const char* name = exchangeCode == 'C' ? "CME" : exchangeCode == 'O' ? "CBOT" : nullptr;
    if (name == nullptr || !IsRouteAvailable(name)) return 0;
    route = name;
    return 1;
}

std::optional<double> CFuturesDepth::ReadTypedPrice(std::string_view text, int fractionFlag, char fractionCode) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // Both conditions are needed: the flag says the contract is quoted in fractions, the code says
    // which. A flag of 1 with an unknown code is read as a decimal text.
    if (fractionFlag == 1 && IsFractionCode(fractionCode)) return ReadTypedFractionPrice(text, fractionCode);
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // The whole text must be used up, so "105 16" is no decimal price. The finite test drops
    // "inf", "nan" and numbers too large for a double.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    // strtod also takes signs, exponents and hexadecimal, so "-5", "1e3" and "0x10" get this far
    // and are refused here; "105.5" passes.
    for (char c : copy)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
    return v;
}

void CFuturesDepth::TakeTypedQuantity(std::string_view text, int32_t useDefaultQuantity, int32_t& defaultQuantity,
                                      std::vector<std::string>& notTaken) {
    // The upper bound is what lets the value be cast to int32_t below without loss.
    const auto v = pf::ParseIntegerText(text, 1, INT32_MAX);
    if (!v) {
        notTaken.push_back(pf::LoadString(IDS_LAYOUT_FIELD_QUANTITY));
        return;
    }
    // A good text in a window that does not start at its default changes nothing and is not
    // reported. A bad text is reported in either case.
    if (useDefaultQuantity == 1) defaultQuantity = static_cast<int32_t>(*v);
}

// Fills a new ticket for both the plain and the trailing orders. What depends on the condition,
// such as the stop price, is set by the caller afterwards. Each call draws a new order id, so one
// ticket should be filled once.
void CFuturesDepth::FillFuturesTicket(COrderTicket& t, const OrderContract& c, char side, int quantity, double price,
                                      const char* condition, char tif, int tifPeriod) {
    t.SetOrderKind('F');
    t.SetCurrency(c.currency);
    t.SetSymbol(c.symbol);
    t.SetUnderlying(c.underlying);
    t.SetTickValue(c.tickValue);
    t.SetTickSize(c.tickSize);
    t.SetAccount(g_SelectedAccount.Get());
    t.SetPrice(price);
    // The ladder finds orders by their entry price (CountOrdersAt, CancelOrdersAt, the drag), so
    // this decides the row an order shows up in.
    t.SetEntryPrice(price);
    t.SetQuantity(quantity);
    t.SetSide(side);
    t.SetTIFType(tif);
    t.SetTIFPeriod(tifPeriod);
    t.SetTradeType(FuturesTradeType());
    t.SetTradeCondition(condition);
    t.SetRoute(c.route);
    t.SetQualifier("");
    t.SetUserName(g_UserName.Get());
    // Nothing is filled yet, so the open quantity starts as the full quantity;
    // PendingFuturesOrders adds up this field.
    t.SetUnfilledQty(quantity);
    t.SetOrderId(std::to_string(NextOrderRefId()));
    t.SetStatus('S');
    // On a futures ticket the second price carries the contract's initial margin, not a price of
    // the order.
    t.SetSecondPrice(c.initialMargin);
    // Read once so that both times are the same. CancelTooSoon later measures the order's age from
    // the send time.
    const std::string now = OrderTimeNow();
    t.SetStatusTime(now);
    t.SetSendTime(now);
}

// The texts' "%.4f" places take the two prices (the texts are never printf formats).
std::string CFuturesDepth::StopPriceText(uint32_t stringId, double stop, double market) {
    const std::string text = pf::LoadString(stringId);
    const double values[2] = {stop, market};
    std::string out;
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The count guards the two-element array: a third "%.4f" in the text would be copied as it
        // stands. With 99.5 and 100, "%.4f is below %.4f" becomes "99.5000 is below 100.0000".
        if (used < 2 && text.compare(i, 4, "%.4f") == 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.4f", values[used++]);
            out += buf;
            // Three here and one from the loop step over the four characters of the placeholder.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Gate, confirmation, post, in that order, so the user is not asked to confirm an order the gate
// already refuses. A refusal by the gate or the post shows its reason here, and callers need no
// message of their own; a "no" to the confirmation ends silently.
bool CFuturesDepth::SendFuturesTicket(COrderTicket& t) {
    // Told before the confirmation; PostOrder asks the gate again as the order leaves.
    if (GateRefuses(CheckOrderGate(t))) return false;
    if (!Confirmed(t)) return false;
    const PostOutcome out = PostFollowedOrder(WorkingOrders(), t);
    if (out.Sent()) return true;
    ErrorBox(NotSentText(out));
    return false;
}

// Only the window's own contract: a window must not cancel what another placed elsewhere.
void CFuturesDepth::CancelNewestOpenOrder(const std::string& symbol) {
    const std::shared_ptr<COrderList> orders = WorkingOrders();
    if (!orders || symbol.empty()) return;
    // The first entry that passes the tests is taken, so "newest" rests on the order in which
    // Entries() lists them.
    for (const COrderEntryInfo& e : orders->Entries()) {
        if (!e.versions || e.status == 'D') continue;
        const CTicketPtr newest = e.versions->GetNewest();
        if (!newest || newest->GetUnfilledQty() == 0 || symbol != newest->GetSymbol()) continue;
        // Already being cancelled: the next one is the newest still open.
        if (newest->GetStatus() == 'A' || newest->GetStatus() == 'G') continue;
        // The age is taken from the oldest version, so a later version of the order does not
        // restart the wait. An order that is too young ends the search; the next older one is not
        // cancelled in its place.
        if (const CTicketPtr oldest = e.versions->GetOldest())
            if (CancelTooSoon(*oldest)) return;
        // The return follows whatever the outcome, so one request cancels at most one order, even
        // when the user declines the confirmation.
        CancelWorkingOrder(e.id);
        return;
    }
}

bool CFuturesDepth::CancelTooSoon(const COrderTicket& order) {
    // The wait concerns SNET orders without an ECN code as their MMID. Without a send time there
    // is no age to measure, and the cancel may go.
    if (std::string_view(order.GetRoute()) != "SNET" || IsEcnCode(order.GetMMID()) || order.GetSendTime()[0] == '\0')
        return false;
    const std::optional<int64_t> sent = ReadSendTime(order.GetSendTime());
    // An unreadable send time does not hold the cancel back. Sent at 10:00:00, an order is refused
    // at 10:00:05 and let through at 10:00:06.
    if (!sent || orderClock() - *sent >= kCancelWaitSeconds) return false;
    ErrorBox(IDS_CANCEL_TOO_SOON);
    return true;
}

bool CFuturesDepth::CancelWorkingOrder(const std::string& orderId) {
    const std::shared_ptr<COrderList> orders = WorkingOrders();
    const std::shared_ptr<CTicketList> versions = orders ? orders->FindEntry(orderId) : nullptr;
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    // The copy a caller holds may be older than a cancel already on its way.
    if (!newest || newest->GetStatus() == 'A' || newest->GetStatus() == 'G') return false;
    // A copy, because the newest version must keep its own status: if the gate refuses or the user
    // declines, the order stays as it was.
    COrderTicket cancel = *newest;
    cancel.SetStatus('A');
    if (GateRefuses(CheckOrderGate(cancel))) return false;
    if (!Confirmed(cancel)) return false;
    // FormatDescription wrote into the message buffer; PostOrder composes the cancel afresh.
    PostOutcome out;
    // The callback returns only whether the cancel left, so the full outcome is kept in `out` for
    // the message below.
    const bool sent = PostWithCancelVersion(*versions, cancel, [&] {
        out = PostOrder(cancel);
        return out.Sent();
    });
    if (!sent) ErrorBox(NotSentText(out));
    return sent;
}

// ---------------------------------------------------------------- checks and sending

std::string CFuturesDepth::GetOrderSymbol() const {
    if (CFuturesDome* dome = GetDome()) return dome->GetSymbol();
    return GetSymbol();
}

// Asked before an order is built. Margins, session and route are tested in turn and the first
// failure shows its own message, so callers simply leave on 0.
int CFuturesDepth::OrderEntryAllowed() {
    // Written as "not above zero" so that a NaN fails too. The margin is 0 until one has been
    // received.
    if (!(maintenanceMargin > 0)) {
        ErrorBox(IDS_FUTURES_NO_MARGINS);
        return 0;
    }
    if (GateRefuses(CheckSessionGate())) return 0;
    // Only the answer matters here and the name is dropped; the send methods look the route up
    // again for the ticket itself.
    std::string route;
    if (FindFuturesRoute(exchangeCode, route) == 0) {
        ErrorBox(IDS_ROUTE_UNAVAILABLE);
        return 0;
    }
    return 1;
}

bool CFuturesDepth::SendBuyOrder(int quantity, double price, const char* condition, char tif, int tifPeriod,
                                 double limit) {
    return SendSideOrder('B', quantity, price, condition, tif, tifPeriod, limit);
}

bool CFuturesDepth::SendSellOrder(int quantity, double price, const char* condition, char tif, int tifPeriod,
                                  double limit) {
    return SendSideOrder('S', quantity, price, condition, tif, tifPeriod, limit);
}

// A buy stop sits at or above the bid and below its limit; a sell stop mirrors it.
bool CFuturesDepth::SendSideOrder(char side, int quantity, double price, const char* condition, char tif,
                                  int tifPeriod, double limit) {
    const bool buy = side == 'B';
    if (quantity <= 0) {
        ErrorBox(IDS_QUANTITY_ZERO);
        return false;
    }
    // Holds for market orders too. They carry the last price, so without a last trade the market
    // buttons end here.
    if (!(price > 0)) {
        ErrorBox(IDS_PRICE_ZERO);
        return false;
    }
    std::string route;
    if (FindFuturesRoute(exchangeCode, route) == 0) {
        ErrorBox(IDS_ROUTE_UNAVAILABLE);
        return false;
    }
    const std::string_view cond = condition;
    if (cond == "STP") {
        if (route == "CME") {
            ErrorBox(IDS_CME_NO_STOP_MARKET);
            return false;
        }
        // Strictly below, so with a bid of 100.25 a buy stop at 100.25 passes and one at 100.00 is
        // refused with both prices in the message. Stop-limit orders skip this test.
        if (buy && price < snapshot.bid) {
            ErrorBox(StopPriceText(IDS_BUY_STOP_BELOW_BID, price, snapshot.bid));
            return false;
        }
        if (!buy && price > snapshot.ask) {
            ErrorBox(StopPriceText(IDS_SELL_STOP_ABOVE_ASK, price, snapshot.ask));
            return false;
        }
    }
    if (cond == "STL") {
        if (!(limit > 0)) {
            ErrorBox(IDS_PRICE_ZERO);
            return false;
        }
        // Equality is refused as well. For a stop at 100.00 a buy needs a limit such as 100.25 and
        // a sell one such as 99.75.
        if (buy ? !(price < limit) : !(price > limit)) {
            ErrorBox(buy ? IDS_BUY_STOP_LIMIT_ORDER : IDS_SELL_STOP_LIMIT_ORDER);
            return false;
        }
    }
    COrderTicket t;
    // The braces fill OrderContract by position, so the order must follow its declaration. The
    // decimals code travels in the ticket's underlying field.
    FillFuturesTicket(t, {GetOrderSymbol(), snapshot.GetCurrency(), decimalsCode, route, tickValue, tickSize, initialMargin},
                      side, quantity, price, condition, tif, tifPeriod);
    // The two prices sit the other way round from what the field names suggest: the row's stop
    // price is the ticket's price, and the limit goes into its stop price.
    if (cond == "STL") t.SetStopPrice(limit);
    return SendFuturesTicket(t);
}

bool CFuturesDepth::SendTrailingOrder(char side, int quantity, double startPrice, double trailAmount, char trailUnit,
                                      char tif, int tifPeriod) {
    if (quantity <= 0) {
        ErrorBox(IDS_QUANTITY_ZERO);
        return false;
    }
    // Both must be above zero; the negated form also refuses a NaN.
    if (!(startPrice > 0) || !(trailAmount > 0)) {
        ErrorBox(IDS_PRICE_ZERO);
        return false;
    }
    std::string route;
    if (FindFuturesRoute(exchangeCode, route) == 0) {
        ErrorBox(IDS_ROUTE_UNAVAILABLE);
        return false;
    }
    COrderTicket t;
    FillFuturesTicket(t, {GetOrderSymbol(), snapshot.GetCurrency(), decimalsCode, route, tickValue, tickSize, initialMargin},
                      side, quantity, startPrice, "TSS", tif, tifPeriod);
    // A trailing ticket reuses two fields: the stop price holds the trail amount and the option
    // right holds its unit, 'P' or '%'. They are set after FillFuturesTicket, which knows neither.
    t.SetStopPrice(trailAmount);
    t.SetOptionRight(trailUnit);
    return SendFuturesTicket(t);
}

bool CFuturesDepth::CancelOrder(const COrderTicket& order) {
    // An order that is too young gets a message, while one already being cancelled is passed over
    // silently.
    if (CancelTooSoon(order)) return false;
    if (order.GetStatus() == 'A' || order.GetStatus() == 'G') return false;
    // By id and not by the ticket passed in, which may be an older copy; the newest version is
    // looked up and tested again there.
    return CancelWorkingOrder(order.GetOrderId());
}

bool CFuturesDepth::ReplaceOrderPrice(const COrderTicket& order, double newPrice) {
    if (CancelTooSoon(order)) return false;
    if (order.GetStatus() == 'A' || order.GetStatus() == 'G') return false;
    const std::shared_ptr<COrderList> orders = WorkingOrders();
    const std::shared_ptr<CTicketList> versions = orders ? orders->FindEntry(order.GetOrderId()) : nullptr;
    // Looked up again because the caller's ticket may be outdated. It proves the order is still
    // listed and supplies the qualifier to keep.
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return false;
    if (!(newPrice > 0)) {
        ErrorBox(IDS_PRICE_ZERO);
        return false;
    }
    // Stands in for the change dialog: the cancel-replace runs it like a window and gets the new
    // price at once. It must live until that call returns, which it does as a local.
    PriceOnlyChange change(newPrice, newest->GetQualifier());
    // The cancel-replace writes its own "TradeLog.txt" line.
    return CancelReplaceOrder(GetSafeHwnd(), change, order.GetOrderId()) == CancelReplaceResult::Sent;
}

// ---------------------------------------------------------------- working orders at a price

namespace {

// Sorts conditions into the groups the ladder asks for: 'L' is what a drag may move, 'S' the
// stops, which a drag leaves where they are, and 'A' takes everything. An unknown kind matches
// nothing.
bool OfKind(std::string_view condition, char kind) {
    switch (kind) {
        case 'A': return true;
        case 'L': return condition == "LMT" || condition == "MKT";
        case 'S': return condition == "STP" || condition == "STL" || condition == "TSS";
        default: return false;
    }
}

}  // namespace

int CFuturesDepth::CountOrdersAt(double price, char kind, char side) const {
    if (workingOrders == nullptr) return 0;
    // Computed once for the whole selection. A price with no tick index matches no order, because
    // OnTick is false without a tick, and the count is then 0.
    const std::optional<int64_t> tick = TickIndexOf(price);
    return static_cast<int>(workingOrders
                                ->Select([&](const COrderTicket& t) {
                                    return OnTick(t.GetEntryPrice(), tick) && t.GetSide() == side &&
                                           OfKind(t.GetTradeCondition(), kind);
                                })
                                .size());
}

void CFuturesDepth::CancelOrdersAt(double price, char side) {
    if (workingOrders == nullptr) return;
    const int n = CountOrdersAt(price, 'A', side);
    if (n == 0) return;
    const std::optional<int64_t> tick = TickIndexOf(price);
    // The same test as CountOrdersAt with kind 'A'; the two must stay alike, or the count that
    // picks the branch below would not fit the orders found.
    auto atPrice = [&](const COrderTicket& t) { return OnTick(t.GetEntryPrice(), tick) && t.GetSide() == side; };
    const std::vector<CWorkingOrder> here = workingOrders->Select(atPrice);
    // A single order is cancelled without the dialog, though the confirmation may still ask.
    if (n == 1) {
        for (const CWorkingOrder& o : here) CancelOrder(o.ticket);
        RefreshOpenOrderCells();
        return;
    }
    COpenOrdersDlg dlg(this);
    dlg.m_pOrderMap = workingOrders;
    dlg.m_side = side;
    dlg.m_kindFilter = 'A';
    // The list matches by price: the orders' own, which an off-grid row only approaches.
    dlg.m_price = here.empty() ? price : here.front().ticket.GetEntryPrice();
    if (dlg.DoModal() != pf::IDOK) return;
    // Action 1 cancels the whole row and 2 the chosen order. The row is selected afresh, since
    // orders may have come or gone while the dialog was open.
    if (dlg.m_action == 1) {
        for (const CWorkingOrder& o : workingOrders->Select(atPrice)) CancelOrder(o.ticket);
    } else if (dlg.m_action == 2) {
        // The order may have been filled while the dialog was open.
        if (const std::optional<CWorkingOrder> o = workingOrders->Find(dlg.m_selectedOrderId)) CancelOrder(o->ticket);
    }
    RefreshOpenOrderCells();
}

// ---------------------------------------------------------------- mouse on the ladder

namespace {

// The row and column under a ladder point; false when no item is there.
struct LadderHit {
    int row = -1;
    int column = -1;
    bool onItem = false;
    bool subItem = false;
};

LadderHit HitLadder(const CLadderListCtrl& ladder, pf::POINT pt) {
    LadderHit h;
    // Two tests on separate structures: the first gives the row, the second the column. `column`
    // is filled even when the second finds nothing, so test `subItem` before trusting it.
    pf::LVHITTESTINFO info;
    info.pt = pt;
    h.row = ladder.HitTest(&info);
    h.onItem = h.row >= 0;
    pf::LVHITTESTINFO sub;
    sub.pt = pt;
    const int subRow = ladder.SubItemHitTest(&sub);
    h.subItem = subRow >= 0;
    h.column = sub.iSubItem;
    return h;
}

pf::POINT ActionPoint(pf::NMHDR* hdr) {
    return hdr != nullptr ? reinterpret_cast<pf::NMITEMACTIVATE*>(hdr)->ptAction : pf::POINT{};
}

}  // namespace

void CFuturesDepth::OnLadderClick(pf::NMHDR* hdr, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    if (orderEntryEnabled != 1) return;
    const LadderHit h = HitLadder(ladder, ActionPoint(hdr));
    CFuturesDome* dome = GetDome();
    if (!h.onItem || h.row >= RowCount()) return;
    // Past the known rows the click does nothing at all; on a known row but outside the tradable
    // cells it only returns the focus to the symbol entry.
    if (!h.subItem || h.row >= kModelRowLimit || h.column >= kColumnLimit) {
        if (dome != nullptr) dome->FocusSymbolEntry();
        return;
    }
    if (OrderEntryAllowed() == 0) return;
    // Taken anew for each order, so a quantity changed in the DOM window counts from the next
    // click. Outside a DOM frame the pane's own value stays in use.
    if (dome != nullptr) orderQuantity = dome->orderQuantity;
    // Read before any dialog opens. Updates can move the rows while a dialog runs, and the order
    // must keep the price that was clicked.
    const double price = RowPrice(h.row);
    // Columns 1 to 3 are the buy side and 6 to 8 the sell side: the outer pair cancels, the next
    // sends limits, the inner one stop-limits. The remaining columns send nothing.
    switch (h.column) {
        case 1: CancelOrdersAt(price, 'B'); break;
        case 2: SendBuyOrder(orderQuantity, price, "LMT", 'D', 0, 0); break;
        case 3:
        case 6: {
            CLimitValueDlg dlg(this);
            dlg.m_fractionFlag = fractionFlag;
            dlg.m_fractionCode = fractionCode;
            dlg.m_step = tickSize;
            dlg.m_value = snapshot.last;
            if (dlg.DoModal() != pf::IDOK) break;
            // Asked again because the session or the route may have changed while the dialog was
            // open.
            if (OrderEntryAllowed() == 0) break;
            if (h.column == 3) SendBuyOrder(orderQuantity, price, "STL", 'D', 0, dlg.m_value);
            else SendSellOrder(orderQuantity, price, "STL", 'D', 0, dlg.m_value);
            break;
        }
        case 7: SendSellOrder(orderQuantity, price, "LMT", 'D', 0, 0); break;
        case 8: CancelOrdersAt(price, 'S'); break;
        default: break;
    }
    if (dome != nullptr) dome->FocusSymbolEntry();
}

void CFuturesDepth::OnLadderRClick(pf::NMHDR* hdr, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    const LadderHit h = HitLadder(ladder, ActionPoint(hdr));
    if (!h.onItem || h.row >= RowCount()) return;
    CFuturesDome* dome = GetDome();
    if (!h.subItem || h.row >= kModelRowLimit || h.column >= kColumnLimit) {
        if (dome != nullptr) dome->FocusSymbolEntry();
        return;
    }
    // The right button works on the two stop columns only and sends a plain stop, where a left
    // click there asks for a limit and sends a stop-limit. SendSideOrder refuses plain stops on
    // the CME route.
    if (h.column != 3 && h.column != 6) return;
    if (OrderEntryAllowed() == 0) return;
    if (dome != nullptr) orderQuantity = dome->orderQuantity;
    const double price = RowPrice(h.row);
    if (h.column == 3) SendBuyOrder(orderQuantity, price, "STP", 'D', 0, 0);
    else SendSellOrder(orderQuantity, price, "STP", 'D', 0, 0);
}

void CFuturesDepth::OnLadderDblClk(pf::NMHDR* hdr, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    const LadderHit h = HitLadder(ladder, ActionPoint(hdr));
    if (!h.onItem || h.row >= RowCount()) return;
    CFuturesDome* dome = GetDome();
    if (!h.subItem || h.row >= kModelRowLimit || h.column >= kColumnLimit) {
        if (dome != nullptr) dome->FocusSymbolEntry();
        return;
    }
    // Sends no order: it only passes the row's price to the DOM window as its stop price.
    if (h.column == 5 && dome != nullptr) dome->SetStopPrice(RowPrice(h.row));
}

// ---------------------------------------------------------------- drag and drop

void CFuturesDepth::OnLadderBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    if (orderEntryEnabled != 1 || hdr == nullptr) return;
    const pf::POINT pt = reinterpret_cast<pf::NMLISTVIEW*>(hdr)->ptAction;
    const LadderHit h = HitLadder(ladder, pt);
    if (!h.onItem || !h.subItem || h.row >= kModelRowLimit) return;
    if (h.column != 1 && h.column != 8) {
        if (CFuturesDome* dome = GetDome()) dome->FocusSymbolEntry();
        return;
    }
    if (h.row >= RowCount()) return;
    // No drag starts from a cell without limit or market orders of its side. A cell that shows
    // only stops cannot be dragged.
    if (CountOrdersAt(RowPrice(h.row), 'L', h.column == 1 ? 'B' : 'S') == 0) return;
    // Row and column are set before CreateDragImage, which cuts the image to the dragged column.
    dragRow = h.row;
    dragColumn = h.column;
    // The drag image is built from the selected rows, so with no selection there would be none.
    if (ladder.GetSelectedCount() == 0) ladder.SetItemState(h.row, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    CreateDragImage();
    dragging = 1;
    // With the capture the pane receives the moves and the button release even outside its area;
    // OnLButtonUp gives it back.
    SetCapture();
}

void CFuturesDepth::CreateDragImage() {
    // The pane owns the image. It is freed and set to null first, so the early return below leaves
    // no stale pointer.
    delete dragImage;
    dragImage = nullptr;
    pf::RECT all{};
    bool any = false;
    for (int i = ladder.GetNextItem(-1, pf::LVNI_SELECTED); i >= 0; i = ladder.GetNextItem(i, pf::LVNI_SELECTED)) {
        pf::RECT r{};
        if (!ladder.GetItemRect(i, &r, pf::LVIR_BOUNDS)) continue;
        // The first rectangle replaces the empty one; otherwise the zeros in it would stretch the
        // union to the ladder's corner.
        if (!any) all = r;
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
        any = true;
    }
    if (!any) return;
    // Only the dragged column's side of the rows: up to the end of column 1, or from column 8 on.
    pf::RECT cell{};
    if (ladder.GetSubItemRect(dragRow, dragColumn, pf::LVIR_BOUNDS, &cell)) {
        // For rows spanning 0 to 320 with column 1 ending at 40, a drag from column 1 gives an
        // image 40 wide.
        if (dragColumn == 1) all.right = cell.right;
        else all.left = cell.left;
    }
    // A hidden column has no width, and a bitmap needs at least one pixel each way.
    const int w = std::max<int>(1, all.right - all.left);
    const int h = std::max<int>(1, all.bottom - all.top);
    pf::Bitmap bmp(w, h);
    pf::MemoryDC dc;
    const pf::Bitmap old = dc.SelectObject(bmp);
    dc.FillSolidRect(0, 0, w, h, kDragFill);
    // The bitmap must be out of the device context before the image list can read it.
    dc.SelectObject(old);
    dragImage = new pf::ImageList;
    dragImage->Create(w, h, pf::ILC_MASK | pf::ILC_COLOR32, 0, 1);
    dragImage->Add(bmp, kDragMask);
}

void CFuturesDepth::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    if (dragging != 1) {
        CFormViewUpdateWnd::OnMouseMove(flags, pt);
        return;
    }
    // The capture is the pane's, so the point comes in pane coordinates and goes through the
    // screen's to the ladder's before the hit test.
    ClientToScreen(&pt);
    ladder.ScreenToClient(&pt);
    const LadderHit h = HitLadder(ladder, pt);
    // Only the column the drag began in accepts a drop, so a buy order cannot land on the sell
    // side.
    const bool droppable = h.onItem && h.subItem && h.row < kModelRowLimit && h.column == dragColumn;
    dragOverTarget = droppable ? 1 : 0;
}

void CFuturesDepth::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    if (dragging != 1) {
        CFormViewUpdateWnd::OnLButtonUp(flags, pt);
        return;
    }
    // The drag state is cleared before the drop is judged, so every early return below leaves the
    // pane ready for the next drag.
    pf::ReleaseCapture();
    delete dragImage;
    dragImage = nullptr;
    dragging = 0;
    dragOverTarget = 0;
    ClientToScreen(&pt);
    ladder.ScreenToClient(&pt);
    const LadderHit h = HitLadder(ladder, pt);
    if (!h.onItem || !h.subItem || h.row >= kModelRowLimit || h.column != dragColumn) return;
    // The rows may have been rebuilt during the drag, so the source row is tested as well as the
    // target. A drop on the starting row changes nothing.
    if (h.row >= RowCount() || dragRow < 0 || dragRow >= RowCount() || h.row == dragRow) return;
    if (workingOrders == nullptr) return;
    const std::optional<int64_t> from = TickIndexOf(RowPrice(dragRow));
    const double to = RowPrice(h.row);
    const char side = dragColumn == 1 ? 'B' : 'S';
    // Every limit or market order of that side on the source row moves. With a tick of 0.25,
    // dropping the 100.25 row one row up asks for a replace at 100.50 for each, and one refusal
    // does not stop the rest.
    for (const CWorkingOrder& o : workingOrders->Select([&](const COrderTicket& t) {
             return OnTick(t.GetEntryPrice(), from) && t.GetSide() == side &&
                    OfKind(t.GetTradeCondition(), 'L');
         }))
        ReplaceOrderPrice(o.ticket, to);
    RefreshOpenOrderCells();
}

// ---------------------------------------------------------------- buttons

void CFuturesDepth::OnMarketBuy() {
    if (OrderEntryAllowed() == 0) return;
    if (CFuturesDome* dome = GetDome()) orderQuantity = dome->orderQuantity;
    // The last price only fills the ticket's price field, but it must be above zero for
    // SendSideOrder to accept the order.
    SendBuyOrder(orderQuantity, snapshot.last, "MKT", 'D', 0, 0);
}

void CFuturesDepth::OnMarketSell() {
    if (OrderEntryAllowed() == 0) return;
    if (CFuturesDome* dome = GetDome()) orderQuantity = dome->orderQuantity;
    SendSellOrder(orderQuantity, snapshot.last, "MKT", 'D', 0, 0);
}

void CFuturesDepth::OnJoinBid() {
    if (OrderEntryAllowed() == 0) return;
    if (CFuturesDome* dome = GetDome()) orderQuantity = dome->orderQuantity;
    // The bid as the snapshot has it at this moment. The order does not follow the bid afterwards,
    // and with no bid the price check refuses it.
    SendBuyOrder(orderQuantity, snapshot.bid, "LMT", 'D', 0, 0);
}

void CFuturesDepth::OnJoinAsk() {
    if (OrderEntryAllowed() == 0) return;
    if (CFuturesDome* dome = GetDome()) orderQuantity = dome->orderQuantity;
    SendSellOrder(orderQuantity, snapshot.ask, "LMT", 'D', 0, 0);
}

void CFuturesDepth::OnTrailBuy() { TrailOrder('B'); }
void CFuturesDepth::OnTrailSell() { TrailOrder('S'); }

std::optional<CFuturesDepth::TrailRequest> CFuturesDepth::AskTrailing(pf::Wnd* parent, int fractionFlag,
                                                                     char fractionCode, double tickSize,
                                                                     double last) {
    CTrailingOrderDlg dlg(parent);
    if (fractionFlag == 1) {
        // The suggested trail must be written in the notation it is read back in below, or an
        // unchanged text would be refused.
        dlg.m_trailText = FormatFractionPriceCompact(tickSize, +1, fractionCode);
    } else {
        char buf[64];
        // Eight places keep small ticks from rounding to zero; a tick of 0.25 is offered as
        // "0.25000000".
        std::snprintf(buf, sizeof buf, "%.8f", tickSize);
        dlg.m_trailText = buf;
    }
    if (dlg.DoModal() != pf::IDOK) return std::nullopt;
    const std::optional<double> trail = ReadTypedPrice(dlg.m_trailText, fractionFlag, fractionCode);
    if (!trail) {
        ErrorBox(IDS_FUTURES_BAD_PRICE_TEXT);
        return std::nullopt;
    }
    // The start is the `last` passed in, so it is the price from when the dialog opened, not from
    // when it was closed.
    TrailRequest r{last, *trail, dlg.m_dollarFlag == 1 ? 'P' : '%'};
    if (dlg.m_startPriceKind == 2) {
        const std::optional<double> custom = ReadTypedPrice(dlg.m_customStartText, fractionFlag, fractionCode);
        if (!custom) {
            ErrorBox(IDS_FUTURES_BAD_PRICE_TEXT);
            return std::nullopt;
        }
        r.start = *custom;
    }
    return r;
}

void CFuturesDepth::TrailOrder(char side) {
    if (OrderEntryAllowed() == 0) return;
    if (CFuturesDome* dome = GetDome()) orderQuantity = dome->orderQuantity;
    if (const std::optional<TrailRequest> r = AskTrailing(this, fractionFlag, fractionCode, tickSize, snapshot.last))
        SendTrailingOrder(side, orderQuantity, r->start, r->trail, r->unit, 'D', 0);
}

void CFuturesDepth::OnCancelAll() {
    if (OrderEntryAllowed() == 0 || workingOrders == nullptr) return;
    // CancelOrder judges each order alone, so one that is too young or declined does not keep the
    // others from being cancelled.
    for (const CWorkingOrder& o : workingOrders->Select([](const COrderTicket&) { return true; })) CancelOrder(o.ticket);
    RefreshOpenOrderCells();
}

void CFuturesDepth::OnCancelAndCover() {
    if (OrderEntryAllowed() == 0) return;
    if (workingOrders != nullptr)
        for (const CWorkingOrder& o : workingOrders->Select([](const COrderTicket&) { return true; }))
            CancelOrder(o.ticket);
    // The cancels go first: PendingFuturesOrders leaves out orders being cancelled, so the
    // quantity worked out below covers what they would have closed.
    RefreshOpenOrderCells();
    if (g_TradeEngine == nullptr) return;
    const std::string symbol = GetOrderSymbol();
    // The position less what pending futures orders (kind 3) will already close; an order whose
    // cancel has just been asked for closes nothing.
    const auto longs = g_TradeEngine->GetFuturesLongs();
    const int held = longs ? longs->GetQuantity(symbol) : 0;
    // Capped at the position so the difference cannot go negative. Holding 5 with 2 pending sells
    // sends 3; with 8 pending the cap gives 5 and nothing is sent.
    const int pendingSells = std::min(PendingFuturesOrders(symbol, 'S'), held);
    if (held - pendingSells != 0) {
        SendSellOrder(held - pendingSells, snapshot.last, "MKT", 'D', 0, 0);
        // One closing order per press: the short side is looked at only when the long side leaves
        // nothing to sell.
        return;
    }
    const auto shorts = g_TradeEngine->GetFuturesShorts();
    const int owed = shorts ? shorts->GetQuantity(symbol) : 0;
    // The mirror of the long side: 4 contracts short with 1 pending buy sends a market buy of 3.
    const int pendingBuys = std::min(PendingFuturesOrders(symbol, 'B'), owed);
    if (owed - pendingBuys != 0) SendBuyOrder(owed - pendingBuys, snapshot.last, "MKT", 'D', 0, 0);
}
