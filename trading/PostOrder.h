#pragma once
// The one road by which an order or a cancel leaves the client: PostOrder passes the ticket
// through the order gate (trading/OrderGate.h), composes its message, queues it for the main
// server tagged with the connection the gate saw up, writes the order line to "TradeLog.txt"
// and hands the trade-manager windows an activity row. Callers that want the order followed add
// the ticket to the working orders first and take it out again when the post did not go.
//
// Reference ids: NextOrderRefId hands out 1 .. 99,999,999 and wraps to 1.
//
// Threading: PostOrder may run on any thread (user interface, window workers, dispatcher); it
// holds the trade-manager registry lock only while it calls those windows. NextOrderRefId has a
// lock of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"
#include "trading/OrderGate.h"
#include "trading/OrderMessages.h"

class COrderList;
struct COrderTag;
class COrderTicket;

enum class PostResult {
    Sent,      // queued, logged, announced
    Refused,   // the gate refused it (see `gate`) or the ticket cannot go on the wire (see
               // `refusal`); nothing was queued or logged
    Dropped,   // the main send queue could not take it (`gate` QueueFull); nothing was logged
};

struct PostOutcome {
    PostResult result = PostResult::Sent;
    OrderGateReason gate = OrderGateReason::None;
    OrderRefusal refusal = OrderRefusal::None;
    const char* field = "";   // the refused field
    uint64_t serial = 0;      // the serial of the tag it was queued with (COrderTag), when Sent

    bool Sent() const { return result == PostResult::Sent; }
};

// What a post says that the gate answered with `why`: Sent for None, Dropped for QueueFull (the
// queue had no room), Refused for any other reason. Every road builds a refusal with it.
PostOutcome GateOutcome(OrderGateReason why);

// Queues a composed frame for the main server with its tag, past the gate: Sent with the tag's
// serial, or GateOutcome(QueueFull) when the queue had no room.
PostOutcome SendTaggedFrame(std::string_view frame, const COrderTag& tag);

// What a window shows for a post that did not go: the gate's message, or "Order not sent: "
// and why the message could not be composed. Empty for a sent one.
std::string NotSentText(const PostOutcome& out);

// The question every order path asks before an order, cancel or change leaves, around the
// description the trader reads.
std::string OrderConfirmText(std::string_view description);

// A new order followed among `orders` (when given): it joins them before it is posted, as the
// server's answers may come before this thread runs again, and leaves them again when the post
// did not go, so a refused order never stands as working.
PostOutcome PostFollowedOrder(const std::shared_ptr<COrderList>& orders, COrderTicket& ticket);

// A ticket with status 'A' is sent as a cancel (the option form for kind 'O'), any other as a
// new order. The ticket's message buffer holds the composed frame afterwards.
PostOutcome PostOrder(COrderTicket& ticket);

// A request that changes what the main server keeps working for the account without being an
// order ticket: the set, change or delete of a price alert. It passes the same gate as a cancel
// (CheckSessionGate) and goes tagged (kind 'W', `key` its name) with the connection the gate saw
// up: a request a lost connection takes with it is never sent ahead of a later log-in, which
// lists again what the server kept. The caller changes its own records only when it was Sent.
PostOutcome PostGatedRequest(std::string_view frame, std::string_view key);

// The "TradeLog.txt" line of an order request that left: `action` (the status text of a new
// order, a cancel or a cancel-replace) and the ticket's fields. Every request that leaves
// writes exactly one.
void WriteTradeLogLine(std::string_view action, const COrderTicket& ticket);

inline constexpr unsigned kMaxOrderRefId = 99999999;
// The next reference id: 1 .. kMaxOrderRefId, after kMaxOrderRefId comes 1.
unsigned NextOrderRefId();
// Sets the counter (the main frame sets kMaxOrderRefId at start, so the first id is 1).
void SetOrderRefIdCounter(unsigned value);

// True when the first four characters of `code` equal one of the 17 ECN codes (case counts).
bool IsEcnCode(std::string_view code);

// "DAY", "MIN", "GTC", "IOC", "SEC" for 'D', 'M', 'G', 'I', 'S'; "" for any other letter.
const char* TifText(char tif);

// A text for a "TradeLog.txt" line: control bytes (which would break or forge lines) as blanks.
std::string TradeLogText(std::string_view text);

// "%m-%d-%Y %H:%M:%S", the order times of tickets and log lines.
std::string FormatOrderTime(const pf::LocalDateTime& t);
// The same for now.
std::string OrderTimeNow();
