#pragma once
// Ids of the Books table.
#include <cstdint>
