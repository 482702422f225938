#pragma once
// What the trade manager's lists share: a header click sorting the rows, and a stored column
// order applied only when it is whole. User-interface thread only.
#include <cstdint>
#include <span>

#include "platform/ui/controls/ListCtrl.h"

// Sorts the first `rows` rows of `list` by `column` (of the first `columns`), as numbers or as
// text; equal keys fall to the other columns in column order, and equal rows keep their order.
// Whole rows move. `sortState` is the last sorted column (| 0x80 once reversed): a second click
// on the same column sorts it descending.
void SortListRowsByColumn(pf::ListCtrl& list, int column, int columns, int rows, bool byNumber, int& sortState);

// Sets `list`'s column order from `stored` (as many entries as the list has columns), unless
// that would repeat or miss a column; false when refused.
bool ApplyWholeColumnOrder(pf::ListCtrl& list, std::span<const int32_t> stored);
