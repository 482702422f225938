#pragma once
// Ids of the Layouts table.
#include <cstdint>
