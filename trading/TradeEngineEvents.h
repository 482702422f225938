#pragma once
// Steps the trade engine's order-event handlers share: reading a frame's numbers, the
// "TradeLog.txt" line, the activity rows and the window fan-out. Internal to the engine's
// source files.
//
// Threading: pure helpers, or one registry walk at a time (DeliverToWindows).
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/ServerFrame.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/ServerQuantity.h"
#include "trading/WindowMessages.h"

namespace trade_events {

// Bytes before the ETX (or a NUL, or the end).
inline int TextLength(const char* message, int length) {
    int i = 0;
    while (i < length && message[i] != kFrameEtx && message[i] != '\0') ++i;
    return i;
}

// Decimal conversions that never overflow: out-of-range text is clamped, non-finite is 0.
inline int ToInt(const char* s) {
    errno = 0;
    const long v = std::strtol(s, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

inline double ToDouble(const char* s) {
    const double v = std::strtod(s, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// One "TradeLog.txt" line from a printf format; control bytes of the fields become blanks so
// a field cannot start a forged line.
inline void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_TradeLog.WriteLine(TradeLogText(buffer));
}

inline void ToKind(WindowKind kind, std::string_view message) { DeliverToWindows(kind, message); }
inline void ToTradeManagers(std::string_view message) { DeliverToWindows(WindowKind::TradeManager, message); }
inline void ToBullets(std::string_view message) { DeliverToWindows(WindowKind::Bullet, message); }

inline std::string Int(int v) { return std::to_string(v); }

// The activity row of a version (type 4, or 7 for the end state); the caller fills the
// fields that differ per message.
inline COrderRow RowOf(const COrderTicket& v, uint8_t type) {
    COrderRow r;
    r.type = type;
    r.status = v.GetStatus();
    r.statusText = COrderTicket::GetStatusText(v.GetStatus());
    r.sideAndType = v.GetSideAndTypeText();
    r.quantity = Int(v.GetQuantity());
    r.filled = Int(v.GetLastFill());
    r.unfilled = Int(v.GetUnfilledQty());
    r.symbol = v.GetSymbol();
    r.price = RowPrice(v.GetPrice());
    r.mmid = v.GetMMID();
    r.route = v.GetRoute();
    r.qualifier = v.GetQualifier();
    r.tif = TifText(v.GetTIFType());
    r.eventTime = v.GetStatusTime();
    r.orderId = v.GetOrderId();
    r.condition = v.GetTradeCondition();
    r.stopPrice = RowPrice(v.GetStopPrice());
    r.currency = v.GetCurrency();
    return r;
}

// The type-6 row: fill description, key, status, unfilled.
inline std::string OpenOrderChange(COrderTicket& v, std::string_view key, uint8_t type = kWmOpenOrderChange) {
    COpenOrderChange m;
    m.type = type;
    m.description = v.FormatFillDescription();
    m.orderId = std::string(key);
    m.status = v.GetStatus();
    m.unfilled = v.GetUnfilledQty();
    return WriteOpenOrderChange(m);
}

// The bullet window's order rows (types 5 and 6).
inline std::string BulletEvent(uint8_t type, const COrderTicket& v, std::string_view quantity, std::string_view time,
                               std::string_view id) {
    CBulletOrderEvent m;
    m.type = type;
    m.status = v.GetStatus();
    m.statusText = COrderTicket::GetStatusText(v.GetStatus());
    m.quantity = std::string(quantity);
    m.symbol = v.GetSymbol();
    m.time = std::string(time);
    m.orderId = std::string(id);
    return WriteBulletOrderEvent(m);
}

inline bool IsBulletBuy(char kind, const COrderTicket& v) { return kind == 'B' && v.GetSide() == 'B'; }
inline bool IsBulletSell(char kind, const COrderTicket& v) {
    return kind == 'S' && v.GetSide() == 'S' && v.GetTradeType() == 'S' && v.GetBullet() == 1;
}

// The market code of a symbol key; empty for a key of two characters or fewer, which reaches
// no order box.
inline std::string_view MarketOf(const COrderTicket& v) {
    std::string_view s = v.GetSymbol();
    return s.size() > 2 ? s.substr(0, 2) : std::string_view{};
}

}  // namespace trade_events
