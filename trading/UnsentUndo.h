#pragma once
// What the client changed on its own side when it let a request out, kept until the sender
// reports the request: should the lost connection take it unsent, its undo puts back what the
// server still holds; once it left, what waited for it to leave is settled. Kept under the
// serial of the request's tag (COrderTag::serial), so a report finds the undo of that very
// request, however many requests of one kind and id are under way and in whatever order they
// were queued.
//
// The serial is known only once the request is queued, and the sender may report it before the
// post returns: an entry is expected before the post and bound to the serial after it, and a
// report that finds no entry while one is still unbound is kept for the bind.
//
// Threading: any thread; one lock of its own, never held while an undo runs.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <vector>

class CUnsentUndo {
public:
    using Undo = std::function<void()>;
    using Pending = uint64_t;

    // What a report asks to run now: the undo of a request taken unsent, or what waited for a
    // request to leave.
    struct Due {
        Undo run;
        bool unsent = false;
    };

    // Kept before the request is queued. `unsent` puts back what the server still holds;
    // `sent` (may be empty) runs once the request left.
    Pending Expect(Undo unsent, Undo sent = {});
    // The request went with the tag serial `serial` (0: no request went after all, as Forget).
    // Returns what is due should the sender have reported it already.
    Due Bind(Pending pending, uint64_t serial);
    // The request was not queued after all.
    void Forget(Pending pending);
    // The sender's report of a tagged request; empty when nothing was kept for it.
    Due Report(uint64_t serial, bool sent);
    size_t Count() const;

    // While a command that lets requests out runs (user-interface thread), the undos reported
    // for them wait and run when it ends: what the command still tells the windows after its
    // request was queued must not come after the undo. Commands may nest.
    void BeginCommand();
    void EndCommand();
    // Runs `undos` in order now, or when the last command running ends. Never waits.
    void RunOrPark(std::vector<Undo> undos);

private:
    struct Entry {
        Pending pending;
        uint64_t serial;   // 0 until bound
        Undo unsent;
        Undo sent;
    };
    static Due DueOf(Entry& e, bool sent);
    void Unbound();   // under lock_

    mutable std::mutex lock_;
    std::list<Entry> entries_;
    Pending nextPending_ = 0;
    int unbound_ = 0;
    std::map<uint64_t, bool> early_;   // serial -> sent, reported while an entry was unbound
    int commands_ = 0;
    std::vector<Undo> parked_;
};
