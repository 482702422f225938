/*
 * Holds the insertion and search rules of an item list; positions are plain indexes into items,
 * and -1 reports failure.
 */
#include "platform/ui/controls/StringList.h"

#include "platform/ui/controls/Control.h"

namespace pf {

int StringList::Add(std::string_view text, bool sorted) {
    int at = Count();
    if (sorted) {
        const std::string key = AsciiLower(text);
        // The scan relies on the entries being in folded order already. Equal texts keep arrival
        // order: adding "B" to "a", "b", "c" returns 2.
        at = 0;
        while (at < Count() && AsciiLower(items[static_cast<size_t>(at)].text) <= key) ++at;
    }
    items.insert(items.begin() + at, Entry{std::string(text), 0, false});
    return at;
}

int StringList::Insert(int index, std::string_view text) {
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return -1;
    items.insert(items.begin() + index, Entry{std::string(text), 0, false});
    return index;
}

int StringList::Find(int start, std::string_view text, bool exact) const {
    const int n = Count();
    if (n == 0) return -1;
    // The start entry is tried last: with 5 entries and start 2 the order is 3, 4, 0, 1, 2.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::string& t = items[static_cast<size_t>(i)].text;
        if (exact ? EqualsNoCase(t, text) : StartsWithNoCase(t, text)) return i;
    }
    return -1;
}

}  // namespace pf
