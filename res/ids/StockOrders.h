#pragma once
// Ids of the StockOrders table: the refusals of the stock box's order entry.
#include <cstdint>

inline constexpr uint32_t IDS_LOGIN_DATA_PENDING = 269;     // "ログインデータを初期化しています, ..."
inline constexpr uint32_t IDS_SYMBOL_NOT_ENTERED = 322;     // typed symbol differs from the quoted one
inline constexpr uint32_t IDS_BUY_STOP_BELOW_BID = 371;     // "%.4f" stop, "%.4f" best bid
inline constexpr uint32_t IDS_SELL_STOP_ABOVE_ASK = 372;    // "%.4f" stop, "%.4f" best ask
inline constexpr uint32_t IDS_ORDER_QUEUE_FULL = 0x4B90;   // the main send queue could not take the order
inline constexpr uint32_t IDS_ORDER_NOT_SENT_CONNECTION_LOST = 0x4B91;  // queued, then its connection was lost
// Why an order was not sent: the lead-in, then what could not be composed, and a basket line
// whose confirmation was answered No.
inline constexpr uint32_t IDS_ORDER_NOT_SENT = 0x4B92;
inline constexpr uint32_t IDS_ORDER_REFUSED_UNKNOWN_KIND = 0x4B93;
inline constexpr uint32_t IDS_ORDER_REFUSED_UNSAFE_FIELD = 0x4B94;
inline constexpr uint32_t IDS_ORDER_REFUSED_BAD_PRICE = 0x4B95;
inline constexpr uint32_t IDS_ORDER_REFUSED_BAD_NUMBER = 0x4B96;
inline constexpr uint32_t IDS_ORDER_REFUSED_TOO_LONG = 0x4B97;
inline constexpr uint32_t IDS_ORDER_NOT_SENT_DECLINED = 0x4B98;
inline constexpr uint32_t IDS_CANCEL_NOT_SENT_CONNECTION_LOST = 0x4B99;  // a cancel queued, then the connection was lost
inline constexpr uint32_t IDS_CHANGE_NOT_SENT_CONNECTION_LOST = 0x4B9A;  // a change queued, then the connection was lost
inline constexpr uint32_t IDS_ALERT_NOT_SENT_CONNECTION_LOST = 0x4B9B;   // an alert request queued, then the connection was lost
inline constexpr uint32_t IDS_PRICE_ZERO = 373;             // "価格欄が０です, 価格を入力してください."
inline constexpr uint32_t IDS_QUANTITY_ZERO = 375;          // "Quantity欄が０です、数量を入力してください"
inline constexpr uint32_t IDS_SHORT_NOT_ALLOWED = 376;      // the account may not sell short
inline constexpr uint32_t IDS_NOT_SHORTABLE = 377;          // the symbol may not be sold short
inline constexpr uint32_t IDS_SHORT_ON_DOWNTICK = 378;      // tick test refused the short sale
inline constexpr uint32_t IDS_SELL_TARGET_BELOW_BID = 485;  // "%.4f" target, "%.4f" best bid
inline constexpr uint32_t IDS_BUY_TARGET_ABOVE_ASK = 486;   // "%.4f" target, "%.4f" best ask
