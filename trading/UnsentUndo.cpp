#include "trading/UnsentUndo.h"

#include <algorithm>

#include "net/SendQueue.h"

std::string CUnsentUndo::KeyOf(std::string_view key) {
    // The tag keeps no more of the key than this.
    return std::string(key.substr(0, COrderTag::kIdChars));
}

void CUnsentUndo::Expect(char kind, std::string_view key, Undo undo) {
    std::lock_guard g(lock_);
    entries_.push_back({kind, KeyOf(key), std::move(undo)});
}

void CUnsentUndo::Forget(char kind, std::string_view key) {
    const std::string k = KeyOf(key);
    std::lock_guard g(lock_);
    const auto it = std::find_if(entries_.rbegin(), entries_.rend(),
                                 [&](const Entry& e) { return e.kind == kind && e.key == k; });
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
}

CUnsentUndo::Undo CUnsentUndo::Take(char kind, std::string_view key) {
    const std::string k = KeyOf(key);
    std::lock_guard g(lock_);
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == kind && e.key == k; });
    if (it == entries_.end()) return {};
    Undo undo = std::move(it->undo);
    entries_.erase(it);
    return undo;
}

size_t CUnsentUndo::Count() const {
    std::lock_guard g(lock_);
    return entries_.size();
}

void CUnsentUndo::BeginCommand() {
    std::lock_guard g(lock_);
    ++commands_;
}

void CUnsentUndo::EndCommand() {
    std::vector<Undo> due;
    {
        std::lock_guard g(lock_);
        if (commands_ > 0 && --commands_ == 0) due.swap(parked_);
    }
    for (Undo& undo : due) undo();
}

void CUnsentUndo::RunOrPark(std::vector<Undo> undos) {
    {
        std::lock_guard g(lock_);
        if (commands_ > 0) {
            for (Undo& undo : undos) parked_.push_back(std::move(undo));
            return;
        }
    }
    for (Undo& undo : undos) undo();
}
