#pragma once
// The order server's echoes of sent orders and cancels. The engine hub unwraps an echo frame to
// SOH and its inner message (a new-order text 'F', 'O' or 'S', or a cancel text 'C', usually
// ending in ETX) and passes it here with the working orders it keeps:
//
// - OnSentEcho: an order sent from any session of the selected account becomes a working order
//   (status 'S', nothing filled), the trade managers get an activity row when it is listed, and
//   "TradeLog.txt" gets its "SENT" line. Echoes of other accounts change nothing.
// - OnCancelEcho: the order's newest version is copied with status 'A' and put in front of its
//   versions; the trade managers get the row, "TradeLog.txt" the "SEND CANCEL" line. A cancel
//   for an order not among the working orders writes the line with the echoed id alone.
//
// Threading: the dispatcher thread; the list takes its own lock, the trade-manager registry is
// held only while its windows copy the row.
#include <cstddef>

class COrderList;

enum class EchoResult {
    Added,         // a working order, or a cancel-sent version, was added
    OtherAccount,  // an echo of another account (or none selected): ignored
    NotFound,      // a cancel of an order that is not among the working orders
    Malformed,     // not an echo of that kind, or without a usable order id: ignored
};

EchoResult OnSentEcho(const char* frame, size_t length, int listed, COrderList& workingOrders);
EchoResult OnCancelEcho(const char* frame, size_t length, COrderList& workingOrders);
