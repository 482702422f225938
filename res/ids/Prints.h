#pragma once
// Ids of the Prints table.
#include <cstdint>
