#pragma once
// The one gate every order, cancel and order change passes before it may leave: the main
// server up, the log-in data in, no server lock, a priced order above 0 and room in the main
// send queue. PostOrder and the cancel-replace ask it themselves, so no window, hotkey, script,
// basket or engine order goes around it; a window asks it too before it opens a confirmation,
// so the trader hears why before answering, and shows the reason in its own words.
//
// Threading: any thread; it only reads the session's atomic flags and the queue's count.
#include <cstdint>
#include <string>
#include <string_view>

class COrderTicket;

enum class OrderGateReason {
    None,
    MainServerDown,     // the main server is not connected
    LoginDataPending,   // the log-in data has not all come in
    ServerLocked,       // the server has locked the account
    PriceNotAboveZero,  // a priced new order at 0 or below
    QueueFull,          // the main send queue cannot take it
};

// What every request needs: the session (main server, log-in data, server lock) and room in the
// queue. Cancels and everything asked before a ticket exists.
OrderGateReason CheckSessionGate();
// A new order, a change or a cancel (status 'A', to which the price rule does not apply).
OrderGateReason CheckOrderGate(const COrderTicket& ticket);
// A new order of `condition` at `price`: the session, then the price rule.
OrderGateReason CheckOrderGate(std::string_view condition, double price);

// The system's message of a reason (string-table id); 0 for None.
uint32_t OrderGateMessageId(OrderGateReason reason);
// Its text; empty for None.
std::string OrderGateText(OrderGateReason reason);
