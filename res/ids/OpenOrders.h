#pragma once
// Ids of the OpenOrders table: the trade manager's open orders pane (form 219) and its controls.
#include <cstdint>

inline constexpr uint32_t IDD_OPEN_ORDERS_FORM = 219;
inline constexpr uint32_t IDC_TMOO_CANCEL_ALL = 1243;        // "全てキャンセル"
inline constexpr uint32_t IDC_TMOO_CANCEL_SELECTED = 1244;   // "選択してキャンセル"
inline constexpr uint32_t IDC_TMOO_CAPTION = 1246;           // "オープンオーダー"
inline constexpr uint32_t IDC_TMOO_LIST = 1315;
// Named with the orders whose cancel could not be queued (they stay working).
inline constexpr uint32_t IDS_TMOO_CANCEL_NOT_SENT = 31101;
