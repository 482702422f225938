#pragma once
// Ids of the Session table.
#include <cstdint>
