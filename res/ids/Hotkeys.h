#pragma once
// Ids of the Hotkeys table.
#include <cstdint>

inline constexpr uint32_t IDS_HOTKEY_IN_USE = 305;            // "このホットキーは既に作用しています "
inline constexpr uint32_t IDS_ORDER_CONFIRM_HEAD = 318;       // first part of an order confirmation
inline constexpr uint32_t IDS_ORDER_CONFIRM_TAIL = 319;       // last part of an order confirmation
inline constexpr uint32_t IDS_SERVER_LOCKED = 374;            // "サーバーロック"
inline constexpr uint32_t IDS_CONDITION_NO_REPLACE = 474;     // the condition refuses a cancel-replace
// Texts of our own (no number of the original's table).
inline constexpr uint32_t IDS_REPLACE_ROUTE_REFUSED = 0x4B60;     // "Route %s does not support ..."
inline constexpr uint32_t IDS_REPLACE_QUANTITY_REFUSED = 0x4B61;  // new quantity below the filled one
inline constexpr uint32_t IDS_REPLACE_ORDER_REFUSED = 0x4B62;     // the new version cannot be sent
inline constexpr uint32_t IDS_REPLACE_NOT_QUEUED = 0x4B63;        // the send queue refused it
inline constexpr uint32_t IDS_HOTKEY_SCRIPT_USES_KEY = 0x4B64;    // "HotKey:%s has been used!"
