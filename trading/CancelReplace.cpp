/*
 * Changes a working order by sending the server a replacement for it. CancelReplaceOrder drives
 * the sequence: check the session, find the newest version of the order, test whether its route
 * and condition permit a change, let the user edit the values, then build the frame and ask for
 * confirmation. FillOrderChangeValues and MakeReplacedVersion are the two halves of the round trip
 * between ticket and dialog and have to agree on which price goes where. The new version is
 * recorded in the order's version list just before the frame is queued, and withdrawn if queuing
 * fails.
 */
#include "trading/CancelReplace.h"

#include <cstdio>
#include <mutex>

#include "net/ConnectionRegistry.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/ServerQuantity.h"
#include "trading/WindowMessages.h"

namespace {

// Guards g_hooks, which may be set on one thread while another reads it.
std::mutex g_hooksLock;
CCancelReplaceHooks g_hooks;

// Returns a copy, so the callbacks run after the lock is released and a hook may itself call
// SetCancelReplaceHooks without deadlock.
CCancelReplaceHooks Hooks() {
    std::lock_guard<std::mutex> guard(g_hooksLock);
    return g_hooks;
}

// Replaces each "%s" by hand instead of passing a loaded string to printf, so any other percent
// sign in the resource is plain text. The argument is not scanned again, so a "%s" inside it stays
// as it is.
std::string Format(uint32_t id, const std::string& arg) {
    const std::string fmt = pf::LoadString(id);
    std::string out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
            out += arg;
            ++i;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

int Box(pf::HWND owner, const std::string& text, unsigned flags) {
    return pf::MessageBox(pf::Wnd::FromHandle(owner), text, pf::GetAppTitle(), flags);
}

bool Is(std::string_view a, const char* b) { return a == b; }

std::string PriceText(double v) {
    char buf[64];
    // Always four decimals: 12.5 becomes "12.5000".
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

void SetCancelReplaceHooks(CCancelReplaceHooks hooks) {
    std::lock_guard<std::mutex> guard(g_hooksLock);
    g_hooks = std::move(hooks);
}

// Sent here means only that the change is permitted; nothing has been sent. The refusal text is
// written only on a refused result, and the pointer may be null.
CancelReplaceResult CheckCancelReplaceAllowed(const COrderTicket& t, std::string* refusal) {
    const std::string_view route = t.GetRoute();
    const std::string_view condition = t.GetTradeCondition();
    bool allowed = false;
    for (const char* r : {"ARCA", "HELN", "HELA", "HEL+", "INCA", "ENXT", "XTRA", "BAMM"})
        if (route == r) allowed = true;
    // These two routes take a replace only for limit orders; the routes in the list above are
    // accepted here with any condition.
    if ((Is(route, "CBOT") || Is(route, "CME")) && Is(condition, "LMT")) allowed = true;
    if (!allowed) {
        if (refusal) *refusal = Format(IDS_REPLACE_ROUTE_REFUSED, std::string(route));
        return CancelReplaceResult::RouteRefused;
    }
    // Leaves before the condition test, so on these two routes stop orders can be replaced as
    // well.
    if (Is(route, "ENXT") || Is(route, "XTRA")) return CancelReplaceResult::Sent;
    std::string refused;
    // The open/close code is looked at before the condition, so a limit order marked "ST" is
    // refused as "STOP" although "LMT" is not in the list below.
    if (Is(t.GetOpenCloseCode(), "ST")) refused = "STOP";
    else
        for (const char* c : {"STP", "STL", "LOS", "TSS", "RSL"})
            if (condition == c) refused = std::string(condition);
    if (!refused.empty()) {
        if (refusal) *refusal = refused + " " + pf::LoadString(IDS_CONDITION_NO_REPLACE);
        return CancelReplaceResult::ConditionRefused;
    }
    return CancelReplaceResult::Sent;
}

// Loads the dialog's values from the ticket. Most editable values are stored twice, current and
// original, so an edit can be told from the starting value.
void FillOrderChangeValues(const COrderTicket& t, COrderChangeValues& v) {
    v.side = std::string(1, t.GetSide());
    v.symbol = t.GetSymbol();
    v.route = t.GetRoute();
    v.orderId = t.GetOrderId();
    v.filled = t.GetFilledQty();
    v.openQuantity = std::to_string(t.GetUnfilledQty());
    v.quantity = v.quantityOriginal = t.GetQuantity();
    v.displaySize = v.displaySizeOriginal = t.GetDisplayType();
    const std::string_view condition = t.GetTradeCondition();
    // The ticket's code pair becomes one dialog word here, and MakeReplacedVersion turns it back.
    // When called from CancelReplaceOrder, the two stop branches are reached only for ENXT and
    // XTRA, since the check before it refuses such orders on other routes.
    if (condition == "LOS") {
        v.condition = "STOP LOSS";
        v.price = t.GetEntryPrice();
        v.stop = t.GetEntryPrice();
    } else if (condition == "LMT" && std::string_view(t.GetOpenCloseCode()) == "ST") {
        v.condition = "STOP LMT";
        // For a stop limit the two prices are crossed: the ticket's stop price feeds the dialog's
        // price, and its entry price feeds the dialog's stop. A ticket with stop price 10.50 and
        // entry price 10.00 shows price 10.50 and stop 10.00. MakeReplacedVersion writes them back
        // the same way, so change both together.
        v.price = t.GetStopPrice();
        v.stop = t.GetEntryPrice();
    } else {
        v.condition = std::string(condition);
        v.price = t.GetEntryPrice();
        v.stop = 0;
    }
    // Taken after the branches, so the originals hold the dialog's wording, such as "STOP LMT",
    // and not the ticket's code.
    v.conditionOriginal = v.condition;
    v.priceOriginal = v.price;
    v.stopOriginal = v.stop;
    v.qualifier = *t.GetQualifier() ? t.GetQualifier() : "ANY";
    v.qualifierOriginal = v.qualifier;
    v.tifLetter = t.GetTIFType();
    v.tif = TifText(t.GetTIFType());
    // A negative period is shown as 0 minutes.
    v.minutes = v.minutesOriginal = t.GetTIFPeriod() < 0 ? 0 : t.GetTIFPeriod();
}

// Works on a copy and leaves the newest version as it is. It does not judge the values; the caller
// checks the quantity afterwards.
COrderTicket MakeReplacedVersion(const COrderTicket& newest, const COrderChangeValues& v) {
    COrderTicket n = newest;
    n.SetStatus('Y');
    // This mark makes CancelReplaceOrder turn away a second change with AlreadyPending while this
    // one is the newest version.
    n.SetReplacePending(1);
    n.SetPreviousCondition(newest.GetTradeCondition());
    // Both prices are kept, so a refused replace can put the order back as it was.
    n.SetPreviousPrice(newest.GetPrice());
    n.SetPreviousStopPrice(newest.GetStopPrice());
    n.SetPreviousQualifier(newest.GetQualifier());
    n.SetPreviousTIFType(newest.GetTIFType());
    n.SetPreviousTIFPeriod(newest.GetTIFPeriod());
    // The new version's entry price is what the next change reads back and what the ladder
    // places the order by.
    if (v.condition == "STOP LOSS") {
        // A stop loss has a single price, taken from the dialog's stop; its price value is
        // ignored.
        n.SetPrice(v.stop);
        n.SetEntryPrice(v.stop);
        n.SetOpenCloseCode("ST");
        n.SetTradeCondition("LOS");
    } else if (v.condition == "STOP LMT") {
        // Reverses the crossing in FillOrderChangeValues: the dialog's price becomes the ticket's
        // stop price, and the dialog's stop becomes both price and entry price.
        n.SetStopPrice(v.price);
        n.SetPrice(v.stop);
        n.SetEntryPrice(v.stop);
        n.SetOpenCloseCode("ST");
        n.SetTradeCondition("LMT");
    } else if (v.condition == "RSL" || v.condition == "RSM") {
        n.SetPrice(v.price);
        n.SetEntryPrice(v.price);
        // Only these two conditions carry the dialog's display size into the ticket; the other
        // branches keep the one copied from the newest version.
        n.SetDisplayType(v.displaySize);
        n.SetTradeCondition(v.condition);
    } else {
        n.SetPrice(v.price);
        n.SetEntryPrice(v.price);
        n.SetTradeCondition(v.condition);
    }
    n.SetQualifier(v.qualifier);
    // Only the first character of the dialog's text counts, and an empty text gives a blank.
    const char tif = v.tif.empty() ? ' ' : v.tif[0];
    n.SetTIFType(tif);
    // The minutes count only for 'M' and 'S'. For other letters the earlier period is kept,
    // whatever the dialog's minutes say.
    n.SetTIFPeriod(tif == 'M' || tif == 'S' ? v.minutes : newest.GetTIFPeriod());
    const int filled = newest.GetFilledQty();
    n.SetPreviousQuantity(newest.GetQuantity());
    n.SetQuantity(v.quantity);
    // The open quantity is what remains of the new total: 500 with 200 already filled leaves 300.
    // The filled count is widened before it is negated, so the minus cannot overflow.
    n.SetUnfilledQty(SaturatedSum(v.quantity, -static_cast<long long>(filled)));
    return n;
}

// Builds the activity row for the trade manager windows. The status text is fixed to the
// replace-sent wording, while the status letter and figures come from the ticket.
std::string FormatReplaceActivity(const COrderTicket& t) {
    COrderRow row;
    row.type = kWmOrderRow;
    row.status = t.GetStatus();
    row.statusText = pf::LoadString(IDS_STATUS_REPLACE_SENT);
    row.sideAndType = t.GetSideAndTypeText();
    row.quantity = std::to_string(t.GetQuantity());
    row.filled = std::to_string(t.GetFilledQty());
    row.unfilled = std::to_string(t.GetUnfilledQty());
    row.symbol = t.GetSymbol();
    row.price = PriceText(t.GetPrice());
    row.mmid = t.GetMMID();
    row.route = t.GetRoute();
    row.qualifier = t.GetQualifier();
    row.tif = TifText(t.GetTIFType());
    row.orderId = t.GetOrderId();
    row.condition = t.GetTradeCondition();
    row.stopPrice = RowPrice(t.GetStopPrice());
    row.currency = t.GetCurrency();
    return WriteOrderRow(row);
}

namespace {

// The gate's refusal in this dialog's words; Sent when the gate lets the change out.
CancelReplaceResult GateRefuses(pf::HWND owner, OrderGateReason why) {
    // Each refusal shows its own message box here, so the caller only has to return the result.
    switch (why) {
        case OrderGateReason::None: return CancelReplaceResult::Sent;
        case OrderGateReason::MainServerDown:
        case OrderGateReason::LoginDataPending:
            Box(owner, OrderGateText(why), pf::MB_OK | pf::MB_ICONSTOP);
            return CancelReplaceResult::NotLoggedIn;
        case OrderGateReason::ServerLocked:
            Box(owner, OrderGateText(why), pf::MB_OK | pf::MB_ICONSTOP);
            return CancelReplaceResult::ServerLocked;
        case OrderGateReason::PriceNotAboveZero:
            Box(owner, Format(IDS_REPLACE_ORDER_REFUSED, OrderRefusalText(OrderRefusal::BadPrice)),
                pf::MB_OK | pf::MB_ICONSTOP);
            return CancelReplaceResult::OrderRefused;
        case OrderGateReason::QueueFull:
            Box(owner, pf::LoadString(IDS_REPLACE_NOT_QUEUED), pf::MB_OK | pf::MB_ICONSTOP);
            return CancelReplaceResult::Dropped;
    }
    return CancelReplaceResult::Sent;
}

}  // namespace

CancelReplaceResult CancelReplaceOrder(pf::HWND owner, IOrderChangeDialog& dialog, std::string_view orderId) {
    // Only the session is tested at this point, before the order is looked up or a dialog opens;
    // the order itself goes through the gate later, once its new values are known.
    if (const auto r = GateRefuses(owner, CheckSessionGate()); r != CancelReplaceResult::Sent) return r;
    const CCancelReplaceHooks hooks = Hooks();
    COrderList* orders = hooks.workingOrders ? hooks.workingOrders() : nullptr;
    if (orders == nullptr) return CancelReplaceResult::NotFound;
    // The shared pointer keeps the version list alive while the dialog is open, even if the order
    // leaves the working orders meanwhile.
    const std::shared_ptr<CTicketList> versions = orders->FindEntry(orderId);
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return CancelReplaceResult::NotFound;
    if (newest->GetReplacePending() == 1) return CancelReplaceResult::AlreadyPending;

    std::string refusal;
    if (const auto r = CheckCancelReplaceAllowed(*newest, &refusal); r != CancelReplaceResult::Sent) {
        Box(owner, refusal, pf::MB_OK | pf::MB_ICONSTOP);
        return r;
    }

    // A reference into the dialog, so the same object supplies the starting values and holds the
    // user's edits after RunModal.
    COrderChangeValues& values = dialog.Values();
    FillOrderChangeValues(*newest, values);
    if (dialog.RunModal(owner) != static_cast<int>(pf::IDOK)) return CancelReplaceResult::DialogCancelled;

    COrderTicket version = MakeReplacedVersion(*newest, values);
    // A quantity below what is filled would leave a negative open quantity.
    if (values.quantity <= 0 || values.quantity < newest->GetFilledQty()) {
        Box(owner, pf::LoadString(IDS_REPLACE_QUANTITY_REFUSED), pf::MB_OK | pf::MB_ICONSTOP);
        return CancelReplaceResult::OrderRefused;
    }
    // The frame is built before the version is recorded, so a refused one leaves no trace.
    const OrderFrame frame =
        BuildCancelReplaceFrame(version, g_SelectedAccount.Get(), TradeEngineService().SessionFlag());
    if (!frame.Ok()) {
        Box(owner, Format(IDS_REPLACE_ORDER_REFUSED, OrderRefusalText(frame.refusal)), pf::MB_OK | pf::MB_ICONSTOP);
        return CancelReplaceResult::OrderRefused;
    }

    // An unset hook counts as no confirmation wanted.
    if (hooks.confirmOrders && hooks.confirmOrders()) {
        COrderTicket described = version;
        const std::string text = OrderConfirmText(described.FormatDescription());
        if (Box(owner, text, pf::MB_YESNO | pf::MB_ICONSTOP) != static_cast<int>(pf::IDYES)) return CancelReplaceResult::Declined;
    }

    // Asked again: the connection may have gone while the dialog and the confirmation were open.
    const uint64_t epoch = ConnectEpoch(ServerConnection::Main);
    if (const auto r = GateRefuses(owner, CheckOrderGate(version)); r != CancelReplaceResult::Sent) return r;
    // The new version is in place before the request leaves: the server's answers may be
    // applied on the dispatcher's thread before this one runs again, and each builds on the
    // newest version. A request the queue did not take takes its version back.
    version.SetMessageText(frame.text);
    const CTicketPtr recorded = versions->AddFront(version);
    if (!SendOrderFrameToServer(frame.text, COrderTag::Make('R', epoch, version.GetOrderId()))) {
        versions->Withdraw(recorded);
        Box(owner, pf::LoadString(IDS_REPLACE_NOT_QUEUED), pf::MB_OK | pf::MB_ICONSTOP);
        return CancelReplaceResult::Dropped;
    }
    // Logged and shown only once the queue has taken the frame. Sent therefore means queued, not
    // accepted by the server.
    WriteTradeLogLine(pf::LoadString(IDS_STATUS_REPLACE_SENT), version);
    DeliverToWindows(WindowKind::TradeManager, FormatReplaceActivity(version));
    return CancelReplaceResult::Sent;
}
