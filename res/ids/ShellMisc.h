#pragma once
// Ids of the ShellMisc table.
#include <cstdint>
