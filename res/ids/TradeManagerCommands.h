#pragma once
// Ids of the TradeManagerCommands table: the trade manager's export and account-switch messages.
#include <cstdint>

// "%s" is the file's path and the reason.
inline constexpr uint32_t IDS_TM_EXPORT_FAILED = 61901;
// Heads the list of the client-held reserve and trigger orders an account switch drops.
inline constexpr uint32_t IDS_TM_SWITCH_DROPS_ORDERS = 61902;
