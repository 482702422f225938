/*
 * Takes an order ticket or a ready-made request frame through to the main server's send queue and
 * reports the result as a PostOutcome. An order goes through fixed steps: connection epoch, gate,
 * frame, queue, log line, trade-manager row. The first step that fails returns at once, so the log
 * and the windows hear only of frames that were queued. The small text helpers here serve the log
 * line and the row, and the reference id counter is kept apart under its own lock.
 */
#include "trading/PostOrder.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "net/ConnectionRegistry.h"
#include "net/SendQueue.h"
#include "trading/OrderList.h"
#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderTicket.h"
#include "trading/WindowMessages.h"

namespace {

std::mutex g_RefIdLock;
// Holds the id handed out last, not the next one. Starting at the maximum makes the first
// increment overshoot, so the first id is 1.
unsigned g_RefIdCounter = kMaxOrderRefId;

std::string IntText(int v) { return std::to_string(v); }

}  // namespace

unsigned NextOrderRefId() {
    std::lock_guard<std::mutex> guard(g_RefIdLock);
    ++g_RefIdCounter;
    // The second test catches a counter set to the largest unsigned value, where the increment
    // wraps to 0. So 99999998 gives 99999999, and the call after that gives 1.
    if (g_RefIdCounter > kMaxOrderRefId || g_RefIdCounter == 0) g_RefIdCounter = 1;
    return g_RefIdCounter;
}

void SetOrderRefIdCounter(unsigned value) {
    std::lock_guard<std::mutex> guard(g_RefIdLock);
    // The value counts as already used: after setting 41 the next id is 42. A value above
    // kMaxOrderRefId is accepted here and turns into 1 at the next call.
    g_RefIdCounter = value;
}

bool IsEcnCode(std::string_view code) {
    static constexpr const char* kCodes[] = {"INET", "ARCA", "ATTN", "BTRD", "BRUT", "INCA", "NTRD", "REDI", "STRK",
                                             "LSPD", "TRAC", "CINN", "GNET", "ADFN", "isbk", "arbk", "inbk"};
    // Longer codes match by their first four characters, so "ARCAX" counts as "ARCA" while "ARC"
    // does not. The last three table entries match in lower case only.
    if (code.size() < 4) return false;
    for (const char* c : kCodes)
        if (code.substr(0, 4) == c) return true;
    return false;
}

const char* TifText(char tif) {
    switch (tif) {
        case 'D': return "DAY";
        case 'M': return "MIN";
        case 'G': return "GTC";
        case 'I': return "IOC";
        case 'S': return "SEC";
        default: return "";
    }
}

std::string FormatOrderTime(const pf::LocalDateTime& t) {
    char buf[40];
    // Pads each part with zeros, so month 3 becomes "03". Ordinary values take 19 characters, and
    // snprintf cuts longer output to the buffer.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string TradeLogText(std::string_view text) {
    std::string out(text);
    // Replaces bytes one for one, so the length stays the same: "A\r\nB" becomes "A", two blanks,
    // "B". The cast matters where char is signed: without it bytes from 0x80 up would be negative,
    // pass the "< 0x20" test and be blanked too.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

std::string OrderTimeNow() { return FormatOrderTime(pf::GetLocalTime()); }

PostOutcome SendTaggedFrame(std::string_view frame, const COrderTag& tag) {
    PostOutcome out;
    // A false return is reported as QueueFull, and the serial then stays 0. On success the default
    // result, Sent, already fits and only the serial is added.
    if (!SendOrderFrameToServer(frame, tag)) return GateOutcome(OrderGateReason::QueueFull);
    out.serial = tag.serial;
    return out;
}

PostOutcome GateOutcome(OrderGateReason why) {
    PostOutcome out;
    // Sets no refusal and no field, since NotSentText takes its message from the gate whenever one
    // is set.
    out.gate = why;
    if (why == OrderGateReason::QueueFull) out.result = PostResult::Dropped;
    else if (why != OrderGateReason::None) out.result = PostResult::Refused;
    return out;
}

std::string NotSentText(const PostOutcome& out) {
    if (out.Sent()) return {};
    // The gate comes first because a gate answer leaves `refusal` at None. Only a ticket that
    // passed the gate but could not be composed reaches the text below.
    if (out.gate != OrderGateReason::None) return OrderGateText(out.gate);
    std::string text = pf::LoadString(IDS_ORDER_NOT_SENT) + OrderRefusalText(out.refusal);
    if (out.field != nullptr && out.field[0] != '\0') text += std::string(" (") + out.field + ")";
    return text;
}

void WriteTradeLogLine(std::string_view action, const COrderTicket& t) {
    // A ticket's texts may have come from the server (echoes, drop copies, order lists): every
    // one goes through TradeLogText.
    const char tradeType = t.GetTradeType() ? t.GetTradeType() : ' ';
    // The temporary strings behind the c_str() pointers live until the whole call ends, so Printf
    // may read them. The arguments must keep the order of the format's fields.
    g_TradeLog.Printf(
        "%s %s,Qty:%s,Fill:%s,Unfill:%s,Symbol:%s,Price:%s,Trade Condition:%s,Trade Type:%s,MMID:%s,Route:%s,"
        "Qualifier:%s,TIFType:%s,ID:%s, TIME:%s, Decision Rules:%s\n",
        TradeLogText(action).c_str(), TradeLogText(t.GetSideAndTypeText()).c_str(), IntText(t.GetQuantity()).c_str(),
        IntText(t.GetLastFill()).c_str(), IntText(t.GetUnfilledQty()).c_str(), TradeLogText(t.GetSymbol()).c_str(),
        RowPrice(t.GetPrice()).c_str(), TradeLogText(t.GetTradeCondition()).c_str(),
        TradeLogText(std::string_view(&tradeType, 1)).c_str(), TradeLogText(t.GetMMID()).c_str(),
        TradeLogText(t.GetRoute()).c_str(), TradeLogText(t.GetQualifier()).c_str(), TifText(t.GetTIFType()),
        TradeLogText(t.GetOrderId()).c_str(), TradeLogText(t.GetSendTime()).c_str(),
        TradeLogText(t.GetOrigin()).c_str());
}

PostOutcome PostGatedRequest(std::string_view frame, std::string_view key) {
    // Read before the gate reads the connection flag, as for an order.
    const uint64_t epoch = ConnectEpoch(ServerConnection::Main);
    // Unlike PostOrder this writes no log line and no trade-manager row, so the returned outcome
    // is the caller's sole report from here.
    if (const OrderGateReason gate = CheckSessionGate(); gate != OrderGateReason::None) return GateOutcome(gate);
    return SendTaggedFrame(frame, COrderTag::Make('W', epoch, key));
}

PostOutcome PostOrder(COrderTicket& t) {
    PostOutcome out;
    // Read before the gate reads the connection flag: an order let out on one connection never
    // goes on a later one.
    const uint64_t epoch = ConnectEpoch(ServerConnection::Main);
    if (const OrderGateReason gate = CheckOrderGate(t); gate != OrderGateReason::None) return GateOutcome(gate);
    const char* tif = TifText(t.GetTIFType());
    const std::string sideAndType = t.GetSideAndTypeText();

    // Decided once, as the same choice picks the frame builder, the tag's kind ('A' or 'N') and
    // the status text. These must agree for one request.
    const bool cancel = t.GetStatus() == 'A';
    const OrderFrame frame = cancel ? BuildCancelFrame(t, t.GetOrderKind() == 'O' ? 1 : 0)
                                    : BuildOrderFrame(t, g_SelectedAccount.Get(), TradeEngineService().SessionFlag());
    if (!frame.Ok()) {
        // The gate stays None here, which makes NotSentText explain the refusal and name the
        // field.
        out.result = PostResult::Refused;
        out.refusal = frame.refusal;
        out.field = frame.field;
        return out;
    }
    // Stored before queueing, so the ticket holds the composed frame even when the queue then
    // turns it down.
    t.SetMessageText(frame.text);
    out = SendTaggedFrame(frame.text, COrderTag::Make(cancel ? 'A' : 'N', epoch, t.GetOrderId()));
    // A dropped frame must leave no trace in the log or the windows, so this return has to stay
    // ahead of both.
    if (!out.Sent()) return out;
    const std::string action = pf::LoadString(cancel ? IDS_STATUS_CANCEL_SENT : IDS_STATUS_SENT);

    WriteTradeLogLine(action, t);
    // These texts are formatted as in the log line, so the row and the log show the same figures.
    // A bullet buy returns below as Sent, with its serial, after it was logged.
    const std::string quantity = IntText(t.GetQuantity());
    const std::string lastFill = IntText(t.GetLastFill());
    const std::string unfilled = IntText(t.GetUnfilledQty());
    const std::string price = RowPrice(t.GetPrice());

    // A bullet buy has no row in the trade manager.
    if (t.GetOrderKind() == 'B' && t.GetSide() == 'B') return out;

    COrderRow row;
    row.type = kWmOrderRow;
    row.status = t.GetStatus();
    row.statusText = action;
    row.sideAndType = sideAndType;
    row.quantity = quantity;
    row.filled = lastFill;
    row.unfilled = unfilled;
    row.symbol = t.GetSymbol();
    row.price = price;
    row.mmid = t.GetMMID();
    row.route = t.GetRoute();
    row.qualifier = t.GetQualifier();
    row.tif = tif;
    row.orderId = t.GetOrderId();
    row.condition = t.GetTradeCondition();
    row.stopPrice = RowPrice(t.GetStopPrice());
    row.currency = t.GetCurrency();
    // The outcome is settled by now: what the windows do with the row does not change it.
    DeliverToWindows(WindowKind::TradeManager, WriteOrderRow(row));
    return out;
}

PostOutcome PostFollowedOrder(const std::shared_ptr<COrderList>& orders, COrderTicket& ticket) {
    // The id is copied so that adding and removing use the same key, whatever the post does to the
    // ticket. Without a list this is a plain PostOrder.
    const std::string id = ticket.GetOrderId();
    if (orders) orders->AddFront(ticket, id);
    const PostOutcome out = PostOrder(ticket);
    // Covers both Refused and Dropped, so neither leaves an entry under this id.
    if (!out.Sent() && orders) orders->Remove(id);
    return out;
}

std::string OrderConfirmText(std::string_view description) {
    return pf::LoadString(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n" + std::string(description) + "\r\n\r\n" +
           pf::LoadString(IDS_ORDER_CONFIRM_TAIL);
}
