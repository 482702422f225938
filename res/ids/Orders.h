#pragma once
// Ids of the Orders table.
#include <cstdint>
