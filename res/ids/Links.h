#pragma once
// Ids of the Links table.
#include <cstdint>
