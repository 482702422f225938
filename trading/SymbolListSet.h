#pragma once
// Named lists: the record that holds a basket's lines (the basket store) and one symbol list of
// the outside alert control (CSymbolListSet). A list owns its items: removing an item or
// deleting the list frees them.
//
// CSymbolListSet mirrors the symbol lists that the outside alert control keeps. The trade
// engine owns one set for the whole run; its windows and the symbol-list dialog's copy use it.
//
// Threading: a CNamedList is not locked itself; it is reached under its owner's lock (the basket
// store's) or on the user-interface thread alone (the symbol-list set and the dialog's copy).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Codepage.h"

// A list's name holds at most this many bytes (the field of the original lists, terminator
// aside); longer names are cut.
inline constexpr size_t kNamedListNameChars = 63;

// `text` as a list keeps it: at most kNamedListNameChars bytes, cut before a character that
// would not fit whole, so a Japanese name never ends in half a character.
inline std::string_view CutListText(std::string_view text) {
    return pf::WholeUtf8(text.substr(0, kNamedListNameChars));
}

template <class Item>
class CNamedList {
public:
    CNamedList() = default;
    explicit CNamedList(std::string_view name) { SetName(name); }
    virtual ~CNamedList() = default;
    CNamedList(const CNamedList&) = delete;
    CNamedList& operator=(const CNamedList&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name) { name_.assign(CutListText(name)); }
    // Set by the alert windows that use the record; 0 in baskets.
    intptr_t GetTag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }
    // The list id of a symbol list.
    int GetListId() const { return listId_; }
    void SetListId(int id) { listId_ = id; }
    int GetLoaded() const { return loaded_; }
    void SetLoaded(int loaded) { loaded_ = loaded; }

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The list takes the item; a null item is not added. Returns the stored item.
    Item* Append(std::unique_ptr<Item> item) {
        if (!item) return nullptr;
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    Item* Append(const Item& item) { return Append(std::make_unique<Item>(item)); }
    // Null when out of range.
    Item* At(int index) { return InRange(index) ? items_[static_cast<size_t>(index)].get() : nullptr; }
    const Item* At(int index) const {
        return InRange(index) ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    // Frees the item at index; false when out of range.
    bool RemoveAt(int index) {
        if (!InRange(index)) return false;
        items_.erase(items_.begin() + index);
        return true;
    }
    // Frees the first item for which pred is true; false when none.
    template <class Pred>
    bool RemoveFirst(Pred&& pred) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (pred(**it)) {
                items_.erase(it);
                return true;
            }
        return false;
    }
    template <class Pred>
    const Item* FindFirst(Pred&& pred) const {
        for (const auto& item : items_)
            if (pred(*item)) return item.get();
        return nullptr;
    }
    // Frees every item.
    void RemoveAll() { items_.clear(); }
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }

private:
    bool InRange(int index) const { return index >= 0 && static_cast<size_t>(index) < items_.size(); }

    std::string name_;
    intptr_t tag_ = 0;
    int listId_ = 0;
    int loaded_ = 0;
    std::vector<std::unique_ptr<Item>> items_;
};

// One symbol of a symbol list: its text and a number (the fields the alert control's symbol
// entries carry).
struct CSymbolListEntry {
    std::string symbol;
    int number = 0;

    bool operator==(const CSymbolListEntry&) const = default;
};

using CSymbolList = CNamedList<CSymbolListEntry>;

class CSymbolListSet {
public:
    CSymbolListSet() = default;
    virtual ~CSymbolListSet() = default;
    CSymbolListSet(const CSymbolListSet&) = delete;
    CSymbolListSet& operator=(const CSymbolListSet&) = delete;

    int GetAllRead() const { return allRead_; }
    void SetAllRead(int v) { allRead_ = v; }
    int GetLoaded() const { return loaded_; }
    void SetLoaded(int v) { loaded_ = v; }

    int Count() const { return static_cast<int>(lists_.size()); }
    // A new empty list at the end (name cut by CutListText); returns it.
    CSymbolList* AddList(std::string_view name, int listId = 0);
    CSymbolList* At(int index);
    const CSymbolList* At(int index) const;
    // The first list of that name (exact comparison); null when none.
    CSymbolList* FindFirst(std::string_view name);
    const CSymbolList* FindFirst(std::string_view name) const;
    // Frees the first list of that name with its entries; false when none.
    bool RemoveFirst(std::string_view name);
    // Appends, for each list of `other` in order, a new list with the same name and id (loaded
    // flag 0) holding copies of its entries in order.
    void AppendCopiesOf(const CSymbolListSet& other);
    // Frees every list and entry; the two flags stay as they are.
    void RemoveAll();
    const std::vector<std::unique_ptr<CSymbolList>>& Lists() const { return lists_; }

private:
    int allRead_ = 0;
    int loaded_ = 0;
    std::vector<std::unique_ptr<CSymbolList>> lists_;
};
