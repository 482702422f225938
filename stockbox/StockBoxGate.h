#pragma once
// The order gate's session answer (trading/OrderGate.h) shown the stock box's way: in the
// status line, or the server lock in a message box where the command says so. The rule itself
// lives in the gate; the box keeps only how it tells the trader.
#include "stockbox/StockBox.h"
#include "trading/OrderGate.h"

// True when the gate refuses every request now (the message has been shown).
inline bool HkGateRefuses(CStockBox& box, bool lockInMessageBox = false) {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    if (lockInMessageBox && why == OrderGateReason::ServerLocked) box.HkMessageBox(OrderGateMessageId(why));
    else box.HkShowMessage(OrderGateMessageId(why));
    return true;
}
