/*
 * Interns strings under an ASCII-lowercased key in one process-wide map, so names differing only
 * in case share an entry and handles compare by pointer. The map holds weak references; the
 * handles own the entry. When the last handle goes, its deleter takes the map's mutex and removes
 * the key.
 */
#include "platform/dde/DdeString.h"

#include <mutex>
#include <unordered_map>

namespace pf {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Table {
    std::mutex lock;
    std::unordered_map<std::string, std::weak_ptr<const StringHandle::Entry>> map;
};

Table& Interned() {
    static Table* t = new Table;  // outlives every handle, even ones in static objects
    return *t;
}

}  // namespace

struct StringHandle::Entry {
    std::string text;
    std::string key;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

StringHandle StringHandle::Create(std::string_view text) {
    Table& t = Interned();
    std::string key = Lower(text);
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.map.find(key);
    StringHandle h;
    if (it != t.map.end()) {
        // Locking fails when the last handle is gone but its deleter has not yet reached the
        // mutex; a fresh entry then replaces the expired one below.
        h.p_ = it->second.lock();
        if (h.p_) return h;
    }
    auto* e = new Entry{std::string(text), key};
    h.p_ = std::shared_ptr<const Entry>(e, [](const Entry* dead) {
        Table& tt = Interned();
        {
            std::lock_guard<std::mutex> l(tt.lock);
            auto f = tt.map.find(dead->key);
            // Create may have put a newer live entry under this key meanwhile, so only an expired
            // one is erased.
            if (f != tt.map.end() && f->second.expired()) tt.map.erase(f);
        }
        delete dead;
    });
    t.map[key] = h.p_;
    return h;
}

const std::string& StringHandle::Str() const {
    static const std::string empty;
    return p_ ? p_->text : empty;
}

bool StringHandle::Is(std::string_view text) const { return p_ && EqualNoCase(p_->text, text); }

}  // namespace pf
