#pragma once
// Ids of the Account table.
#include <cstdint>
