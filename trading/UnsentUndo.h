#pragma once
// What the client changed on its own side when it let a request out, kept until the request has
// left: should the lost connection take it unsent, its undo puts back what the server still
// holds. Keyed by the request's tag (kind and key, as COrderTag keeps them); requests of one key
// leave in the order they were queued, so the oldest entry of a key is the one a report names.
//
// Threading: any thread; one lock of its own, never held while an undo runs.
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CUnsentUndo {
public:
    using Undo = std::function<void()>;

    // Kept before the request is queued, so its report always finds it.
    void Expect(char kind, std::string_view key, Undo undo);
    // The newest entry of the key goes: its request was not queued after all.
    void Forget(char kind, std::string_view key);
    // The oldest entry of the key, taken out; empty when none was kept (a sent report, or a
    // request that changed nothing to undo).
    Undo Take(char kind, std::string_view key);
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
        char kind;
        std::string key;
        Undo undo;
    };
    static std::string KeyOf(std::string_view key);

    mutable std::mutex lock_;
    std::list<Entry> entries_;  // oldest first
    int commands_ = 0;
    std::vector<Undo> parked_;
};
