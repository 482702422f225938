#pragma once
// Ids of the StockBox table.
#include <cstdint>
