#pragma once
// Ids of the TradeManager table: the trade manager's form (the sheet covers it), its kind's menu
// and document string, its context menu and commands.
#include <cstdint>

inline constexpr uint32_t IDD_TRADE_MANAGER_FORM = 132;
// The kind's resource: its menu and its document string.
inline constexpr uint32_t IDR_TRADE_MANAGER_MENU = 133;
inline constexpr uint32_t IDR_TRADE_MANAGER_CONTEXT = 272;   // pop-up "トレードマネージャー"

inline constexpr uint32_t ID_TM_EXPORT_ORDERS_TEXT = 33267;
inline constexpr uint32_t ID_TM_EXPORT_ORDERS_CSV = 33273;
inline constexpr uint32_t ID_TM_EXPORT_HISTORY_TEXT = 33281;
inline constexpr uint32_t ID_TM_EXPORT_HISTORY_CSV = 33282;
inline constexpr uint32_t ID_TM_ALWAYS_ON_TOP = 33176;         // "常に上部に"
inline constexpr uint32_t ID_TM_SWITCH_ACCOUNT = 33068;        // "口座切り替え"
