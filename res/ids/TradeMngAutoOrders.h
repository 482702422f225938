#pragma once
// Ids of the TradeMngAutoOrders table: the trade manager's automatic-orders pane (its form).
#include <cstdint>

inline constexpr uint32_t IDD_TM_AUTO_ORDERS = 222;
inline constexpr uint32_t IDC_TM_AUTO_CANCEL_ALL = 1243;        // "全てキャンセル"
inline constexpr uint32_t IDC_TM_AUTO_CANCEL_SELECTED = 1244;   // "選択してキャンセル"
inline constexpr uint32_t IDC_TM_AUTO_CAPTION = 1246;           // "自動注文"
inline constexpr uint32_t IDC_TM_AUTO_LIST = 1315;
