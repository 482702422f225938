#include "trademgr/ListSorting.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "shell/controls/ListComparators.h"

void SortListRowsByColumn(pf::ListCtrl& list, int column, int columns, int rows, bool byNumber, int& sortState) {
    if (column < 0 || column >= columns) return;
    // Record slots: the clicked column, then the others in column order.
    std::vector<int> slotColumn{column};
    for (int c = 0; c < columns; ++c)
        if (c != column) slotColumn.push_back(c);
    std::vector<size_t> slotWidth(slotColumn.size());
    size_t width = 0;
    for (size_t s = 0; s < slotColumn.size(); ++s) {
        slotWidth[s] = static_cast<size_t>(GetMaxColumnTextLength(list, slotColumn[s])) + 1;
        width += slotWidth[s];
    }

    const bool descending = sortState == column;
    sortState = descending ? (column | 0x80) : column;
    if (rows <= 0) return;

    std::vector<char> records(width * static_cast<size_t>(rows), '\0');
    // Each cell whole: a slot is as wide as its column's longest text, so nothing is cut.
    for (int i = 0; i < rows; ++i) {
        char* rec = records.data() + width * static_cast<size_t>(i);
        size_t at = 0;
        for (size_t s = 0; s < slotColumn.size(); ++s) {
            const std::string cell = list.GetItemText(i, slotColumn[s]);
            std::memcpy(rec + at, cell.data(), std::min(cell.size(), slotWidth[s] - 1));
            at += slotWidth[s];
        }
    }

    using Compare = int (*)(const void*, const void*);
    const Compare cmp = byNumber ? (descending ? CompareNumbersDescending : CompareNumbersAscending)
                                 : (descending ? CompareTextDescending : CompareTextAscending);
    // A stable sort: rows equal on the key keep their order, so a repeated click is repeatable.
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    const size_t oldWidth = GetCompareRecordWidth();
    SetCompareRecordWidth(byNumber ? slotWidth[0] : width);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return cmp(records.data() + width * static_cast<size_t>(a), records.data() + width * static_cast<size_t>(b)) < 0;
    });
    SetCompareRecordWidth(oldWidth);

    list.SetRedraw(false);
    for (int p = 0; p < rows; ++p) {
        const char* rec = records.data() + width * static_cast<size_t>(order[static_cast<size_t>(p)]);
        size_t at = 0;
        for (size_t s = 0; s < slotColumn.size(); ++s) {
            list.SetItemText(p, slotColumn[s], std::string_view(rec + at, strnlen(rec + at, slotWidth[s])));
            at += slotWidth[s];
        }
    }
    list.SetRedraw(true);
}

bool ApplyWholeColumnOrder(pf::ListCtrl& list, std::span<const int32_t> stored) {
    std::vector<int> order = list.GetColumnOrderArray();
    const size_t n = std::min(order.size(), stored.size());
    for (size_t i = 0; i < n; ++i) order[i] = stored[i];
    // A damaged order (a repeated or missing column) would lose columns: keep the list's.
    std::vector<int> check = order;
    std::sort(check.begin(), check.end());
    for (size_t i = 0; i < check.size(); ++i)
        if (check[i] != static_cast<int>(i)) return false;
    list.SetColumnOrderArray(order);
    return true;
}
