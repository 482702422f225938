#pragma once
// The order gate's refusals as the entry-point tables set them: the main server down, the
// log-in data pending, a server lock and a full main send queue; the gate opened again as a
// reconnect and log-in leave it; and the orders that reached the main send queue.
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"

namespace test_support {

// What a table puts into the main queue to fill it: no order, no request of any window.
inline const std::string kGateFiller = "\x01x\x03";

inline void FillMainSendQueue() {
    while (g_MainSendQueue.Count() < CSendQueue::kCapacity)
        if (!SendFrameToServer(kGateFiller, kTargetMain)) break;
}

// Connected, the log-in data in, no lock: the state after a reconnect and its log-in.
inline void OpenOrderGate() {
    g_MainConnected.store(1);
    g_LoginDataDone.store(1);
    g_ServerLock.store(0);
}

struct GateRefusal {
    const char* name;
    OrderGateReason reason;
    void (*set)();
};

// The refusals that hold whatever the request (the price rule needs each window's price field).
inline const std::vector<GateRefusal>& SessionRefusals() {
    static const std::vector<GateRefusal> all = {
        {"main server down", OrderGateReason::MainServerDown, [] { g_MainConnected.store(0); }},
        {"log-in data pending", OrderGateReason::LoginDataPending, [] { g_LoginDataDone.store(0); }},
        {"server lock", OrderGateReason::ServerLocked, [] { g_ServerLock.store(1); }},
        {"queue full", OrderGateReason::QueueFull, FillMainSendQueue},
    };
    return all;
}

// An order, cancel or change: tagged with its connection, or (should anything go around the
// tag) a frame of an order kind.
inline bool IsOrderSlot(const CSendSlot& s) {
    if (s.order.kind != 0) return true;
    if (s.length < 3 || s.text[2] != ',') return false;
    const char k = s.text[1];
    return k == 'S' || k == 'B' || k == 'C' || k == 'O' || k == 'F';
}

// The orders, cancels and changes waiting for the main server, oldest first; the whole queue
// is emptied (the filler and the windows' data requests go with it).
inline std::vector<std::string> TakeQueuedOrders() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        if (IsOrderSlot(slot)) out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_MainSendQueue.Pop();
    }
    return out;
}

// The working orders as ids, entry status, version count and the newest version's status: a
// refused request must leave this as it found it (no new order, no cancel or change version).
inline std::string WorkingOrdersShape(const COrderList* orders) {
    std::string out;
    if (orders == nullptr) return out;
    for (const COrderEntryInfo& e : orders->Entries()) {
        const CTicketPtr newest = e.versions ? e.versions->GetNewest() : nullptr;
        out += e.id + ":" + e.status + ":" + std::to_string(e.versions ? e.versions->Count() : 0) + ":" +
               (newest ? newest->GetStatus() : '-') + " ";
    }
    return out;
}

}  // namespace test_support
