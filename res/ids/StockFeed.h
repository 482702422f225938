#pragma once
// Ids of the StockFeed table.
#include <cstdint>

inline constexpr uint32_t IDS_SYMBOL_NOT_FOUND = 304;     // "シンボルが見つかりません."
inline constexpr uint32_t IDS_DATA_NOT_PERMITTED = 317;   // "このシンボルのデータは許可されていません"
