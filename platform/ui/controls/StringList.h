#pragma once
// The item list of list boxes and combo boxes: texts with data, sorted insertion, searches
// without regard to (ASCII) case. Plain data; its owner guards it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Types.h"

namespace pf {

struct StringList {
    struct Entry {
        std::string text;
        uintptr_t data = 0;
        bool selected = false;   // multiple-selection list boxes
    };
    std::vector<Entry> items;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    // Sorted: the place after the last entry not greater (ASCII case folded).
    int Add(std::string_view text, bool sorted);
    int Insert(int index, std::string_view text);    // -1: the end; -1 back when out of range
    // Prefix (exact = whole text) search starting after `start` and wrapping; -1 when none.
    int Find(int start, std::string_view text, bool exact) const;
};

}  // namespace pf
