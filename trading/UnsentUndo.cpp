/*
 * Matches the sender's reports to stored actions by serial. Expect adds an entry with serial 0;
 * whichever of Bind and Report comes second removes it and hands its action back, to be run after
 * the lock is released. Undos then go through RunOrPark, which holds them in parked_ while
 * commands_ is above zero.
 */
#include "trading/UnsentUndo.h"

#include <algorithm>

CUnsentUndo::Due CUnsentUndo::DueOf(Entry& e, bool sent) {
    return sent ? Due{std::move(e.sent), false} : Due{std::move(e.unsent), true};
}

void CUnsentUndo::Unbound() {
    // Reports kept for a bind are of no use once no entry waits for one.
    if (--unbound_ == 0) early_.clear();
}

CUnsentUndo::Pending CUnsentUndo::Expect(Undo unsent, Undo sent) {
    std::lock_guard g(lock_);
    const Pending pending = ++nextPending_;
    entries_.push_back({pending, 0, std::move(unsent), std::move(sent)});
    ++unbound_;
    return pending;
}

CUnsentUndo::Due CUnsentUndo::Bind(Pending pending, uint64_t serial) {
    std::lock_guard g(lock_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.pending == pending; });
    // A second Bind of one entry ends here, before Unbound, so each entry lowers unbound_ once.
    if (it == entries_.end() || it->serial != 0) return {};
    Due due;
    if (const auto early = early_.find(serial); serial == 0 || early != early_.end()) {
        // Serial 7 reported unsent before its bind left 7 -> false in early_, so this returns the
        // undo with unsent true. Serial 0 drops the entry with nothing due.
        if (serial != 0) due = DueOf(*it, early->second);
        entries_.erase(it);
    } else {
        it->serial = serial;
    }
    Unbound();
    return due;
}

void CUnsentUndo::Forget(Pending pending) { (void)Bind(pending, 0); }

CUnsentUndo::Due CUnsentUndo::Report(uint64_t serial, bool sent) {
    std::lock_guard g(lock_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.serial == serial; });
    if (it == entries_.end()) {
        // Its post may not have returned yet.
        if (unbound_ > 0 && serial != 0) early_[serial] = sent;
        return {};
    }
    Due due = DueOf(*it, sent);
    entries_.erase(it);
    return due;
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
        // Only the outermost end takes the parked undos, swapped out so that they run without the
        // lock.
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
