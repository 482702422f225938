/*
 * Decides whether a request may leave now by testing the session flags, the send queue's count
 * and, except for cancels, the price; the first failing test gives the reason. Both CheckOrderGate
 * overloads go through CheckSessionGate first, and the reason can then be turned into a message id
 * or text.
 */
#include "trading/OrderGate.h"

#include "net/SendQueue.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"

OrderGateReason CheckSessionGate() {
    // While the main server is down nothing may wait in the queue behind the next log-in.
    if (g_MainConnected.load() == 0) return OrderGateReason::MainServerDown;
    if (g_LoginDataDone.load() == 0) return OrderGateReason::LoginDataPending;
    if (g_ServerLock.load() != 0) return OrderGateReason::ServerLocked;
    // Only the count is read and no place is reserved, so the answer can be outdated by the time
    // of the send.
    if (g_MainSendQueue.Count() >= CSendQueue::kCapacity) return OrderGateReason::QueueFull;
    return OrderGateReason::None;
}

OrderGateReason CheckOrderGate(std::string_view condition, double price) {
    if (const OrderGateReason r = CheckSessionGate(); r != OrderGateReason::None) return r;
    // The negated comparison also refuses a NaN price, which "price <= 0" would let through.
    if (!IsUnpricedCondition(condition) && !(price > 0)) return OrderGateReason::PriceNotAboveZero;
    return OrderGateReason::None;
}

OrderGateReason CheckOrderGate(const COrderTicket& t) {
    if (t.GetStatus() == 'A') return CheckSessionGate();
    return CheckOrderGate(t.GetTradeCondition(), t.GetPrice());
}

uint32_t OrderGateMessageId(OrderGateReason reason) {
    switch (reason) {
        case OrderGateReason::None: return 0;
        // Both reasons share one message.
        case OrderGateReason::MainServerDown:
        case OrderGateReason::LoginDataPending: return IDS_LOGIN_DATA_PENDING;
        case OrderGateReason::ServerLocked: return IDS_SERVER_LOCKED;
        case OrderGateReason::PriceNotAboveZero: return IDS_PRICE_ZERO;
        case OrderGateReason::QueueFull: return IDS_ORDER_QUEUE_FULL;
    }
    return 0;
}

std::string OrderGateText(OrderGateReason reason) {
    const uint32_t id = OrderGateMessageId(reason);
    return id != 0 ? pf::LoadString(id) : std::string();
}
