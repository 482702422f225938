#pragma once
// Ids of the Engine table.
#include <cstdint>
