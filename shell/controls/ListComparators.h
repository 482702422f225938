#pragma once
// Record sorting of the quote grid and the trade manager's lists. A list that sorts by a
// column builds one fixed-width record per item (the sort column's text first, then the other
// columns, then the item number), sorts the records with one of the comparators below and
// writes the texts back in the sorted order.
//
// The comparators have the qsort signature. The text comparators read the record width that
// the caller sets just before sorting (SetCompareRecordWidth); the width is per thread, so
// sorts on different threads do not disturb each other. The number comparators read the
// number at the start of a record, within the same width when one is set.
#include <cstddef>
#include <string_view>

#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

namespace pf {
class ListCtrl;
}

// Sent by a list to its owner when a column header is clicked; wParam the column index.
inline constexpr pf::UINT WM_LIST_COLUMN_CLICK = pf::WM_USER + 514;

// The record width the text comparators compare over (0: nothing to compare, all equal).
void SetCompareRecordWidth(size_t width);
size_t GetCompareRecordWidth();

// Byte by byte as signed characters over the record width; the first differing byte decides.
int CompareTextAscending(const void* a, const void* b);
int CompareTextDescending(const void* a, const void* b);
// The number at the start of each record: leading blanks, an optional sign, digits with an
// optional point and exponent, anything after ignored (0 when there is no number). A value
// that is not a number sorts below every number; equal values compare equal.
int CompareNumbersAscending(const void* a, const void* b);
int CompareNumbersDescending(const void* a, const void* b);

// The number a record or cell text reads as, the way the number comparators read it.
double ReadLeadingNumber(std::string_view text);

// The length of the longest item text of the column over every item of the list, read whole.
// 0 for an empty list or a column that does not exist.
int GetMaxColumnTextLength(const pf::ListCtrl& list, int column);
