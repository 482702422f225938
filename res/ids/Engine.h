#pragma once
// Ids of the Engine table.
#include <cstdint>

inline constexpr uint32_t IDS_ORDER_CHAIN_NOT_FOUND = 388;   // an order confirmation for an unknown order
