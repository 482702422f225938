#pragma once
// String handles: interned strings compared without regard to ASCII case, as service, topic
// and item names are. Two handles of "Quote" and "QUOTE" are equal; the handle keeps the
// spelling it was first created with. A handle is released when its last copy goes.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pf {

class StringHandle {
public:
    StringHandle() = default;
    // Any thread.
    static StringHandle Create(std::string_view text);

    const std::string& Str() const;  // "" for an empty handle
    bool Empty() const { return !p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const StringHandle& o) const { return p_ == o.p_; }
    // Case-insensitive comparison with a plain text, without interning it.
    bool Is(std::string_view text) const;
    size_t Hash() const { return std::hash<const void*>()(p_.get()); }

    struct Entry;

private:
    std::shared_ptr<const Entry> p_;
};

struct StringHandleHash {
    size_t operator()(const StringHandle& h) const { return h.Hash(); }
};

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace pf
