#pragma once
// Small serialisable classes shared by the archive tests.
#include "platform/archive/Archive.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace archive_test {

// A 32-bit value; loading a negative value fails inside Serialize.
class Tiny : public pf::Object {
    PF_DECLARE_SERIAL(Tiny)
public:
    explicit Tiny(int32_t value = 0) : v(value) {}
    int32_t v;
    uint16_t schemaSeen = 0;
    void Serialize(pf::Archive& ar) override;
};

// Same shape as Tiny under another name, for wrong-class cases.
class Other : public pf::Object {
    PF_DECLARE_SERIAL(Other)
public:
    int32_t v = 0;
    void Serialize(pf::Archive& ar) override;
};

// A named node with a Tiny and a child node.
class Node : public pf::Object {
    PF_DECLARE_SERIAL(Node)
public:
    std::string name;
    std::shared_ptr<Tiny> tiny;
    std::shared_ptr<Node> child;
    uint16_t schemaBefore = 0;  // GetObjectSchema() before and after the nested reads
    uint16_t schemaAfter = 0;
    void Serialize(pf::Archive& ar) override;
};

// Little-endian byte builder for hand-written archives.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& b(std::initializer_list<int> xs) {
        for (int x : xs) v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& w(uint16_t x) { return b({x & 0xFF, x >> 8}); }
    Bytes& d(uint32_t x) {
        return b({static_cast<int>(x & 0xFF), static_cast<int>((x >> 8) & 0xFF),
                  static_cast<int>((x >> 16) & 0xFF), static_cast<int>(x >> 24)});
    }
    Bytes& s(std::string_view raw) {
        v.insert(v.end(), raw.begin(), raw.end());
        return *this;
    }
    // A new-class tag with its schema and name.
    Bytes& cls(uint16_t schema, std::string_view name) {
        return w(0xFFFF).w(schema).w(static_cast<uint16_t>(name.size())).s(name);
    }
};

}  // namespace archive_test
