/*
 * Owns symbol lists in the order they were added and finds them by index or name. Names are not
 * checked for duplicates, so a name search gives the earliest match. Returned pointers are
 * borrowed: they survive growth of the set, because each list is its own heap object, but not
 * removal of their list.
 */
#include "trading/SymbolListSet.h"

CSymbolList* CSymbolListSet::AddList(std::string_view name, int listId) {
    auto list = std::make_unique<CSymbolList>(name);
    list->SetListId(listId);
    lists_.push_back(std::move(list));
    return lists_.back().get();
}

CSymbolList* CSymbolListSet::At(int index) {
    // Negative indexes are tested before the cast to an unsigned type.
    if (index < 0 || static_cast<size_t>(index) >= lists_.size()) return nullptr;
    return lists_[static_cast<size_t>(index)].get();
}

const CSymbolList* CSymbolListSet::At(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= lists_.size()) return nullptr;
    return lists_[static_cast<size_t>(index)].get();
}

CSymbolList* CSymbolListSet::FindFirst(std::string_view name) {
    for (auto& list : lists_)
        if (list->GetName() == name) return list.get();
    return nullptr;
}

const CSymbolList* CSymbolListSet::FindFirst(std::string_view name) const {
    for (const auto& list : lists_)
        if (list->GetName() == name) return list.get();
    return nullptr;
}

bool CSymbolListSet::RemoveFirst(std::string_view name) {
    for (auto it = lists_.begin(); it != lists_.end(); ++it)
        if ((*it)->GetName() == name) {
            // Erasing invalidates the iterator, so the loop must end here. Later lists move down
            // one index.
            lists_.erase(it);
            return true;
        }
    return false;
}

void CSymbolListSet::AppendCopiesOf(const CSymbolListSet& other) {
    if (&other == this) {
        // Copying a set into itself would walk the lists it is appending to.
        const size_t n = lists_.size();
        // The count is fixed before the first append: a set of 2 copies lists 0 and 1 and ends
        // with 4.
        for (size_t i = 0; i < n; ++i) {
            const CSymbolList& src = *lists_[i];
            auto copy = std::make_unique<CSymbolList>(src.GetName());
            copy->SetListId(src.GetListId());
            for (const auto& e : src.Items()) copy->Append(*e);
            lists_.push_back(std::move(copy));
        }
        return;
    }
    for (const auto& src : other.lists_) {
        // Copies join behind the existing lists with name and id unchanged, so FindFirst still
        // prefers an older list of the same name.
        CSymbolList* copy = AddList(src->GetName(), src->GetListId());
        for (const auto& e : src->Items()) copy->Append(*e);
    }
}

// Destroys the lists, so pointers from AddList, At or FindFirst must not be used afterwards.
void CSymbolListSet::RemoveAll() { lists_.clear(); }
