#pragma once
// Which prints-history answer a history row belongs to.
//
// A server answers a symbol's prints-history requests ("T0", "T1", "T2") in the order they were
// sent, each answer a run of rows ('I' from the main server, 'W' from the option server) closed
// by an end row, and no row names its request. So the requests are numbered here per server
// and symbol as they enter a send queue (every window's: stock boxes, time and sales, tick
// charts), and the dispatcher counts every end row before it hands the row to the symbol's
// windows, whether a window still waits for it or not. A row then belongs to the answer whose
// number is the count of ends before it; a window that holds a request's number takes exactly
// that answer, never the tail of an earlier one (of a window since closed, say).
//
// A reconnect loses every answer in flight: the first look at a symbol's counts after the
// server's connect count changed counts them as ended, and the windows still waiting ask again.
//
// Threading: any thread; one lock of its own, taken inside a send queue's lock and inside a
// subscription table's lock, never around anything else.
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/ServerFrame.h"

// The server a prints-history request of `frame` goes to and its symbol, when `frame` is one
// for `target` ("\x01T0sym\x03" main, "T1" or "T2" option).
struct CPrintsHistoryRequestKey {
    ServerConnection server = ServerConnection::Main;
    std::string_view symbol;
};
std::optional<CPrintsHistoryRequestKey> PrintsHistoryRequestOf(std::string_view frame, int target);

// The number of a request that has just entered its queue (called by the send path).
uint64_t NotePrintsHistoryRequest(ServerConnection server, std::string_view symbol);

// Called by the dispatcher with every main-server 'I' and option-server 'W' frame before the
// windows see it: an end row is counted.
void NotePrintsHistoryRow(ServerConnection server, std::string_view frame);

// The number of the answer the symbol's rows now belong to: the end rows counted so far.
uint64_t PrintsHistoryAnswer(ServerConnection server, std::string_view symbol);

// The symbol of an end row of a prints history ('I' or 'W': symbol, then a field starting
// with '@'); empty for any other frame.
std::string_view PrintsHistoryEndSymbol(std::string_view frame);

// Everything forgotten (tests).
void ResetPrintsHistoryLedger();
