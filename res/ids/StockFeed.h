#pragma once
// Ids of the StockFeed table.
#include <cstdint>
