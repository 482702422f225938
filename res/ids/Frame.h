#pragma once
// Ids of the Frame table.
#include <cstdint>
