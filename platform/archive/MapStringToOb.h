#pragma once
// The framework's string-to-object map as an archived object of its own (class
// "CMapStringToOb", schema 0): a count, then for each entry the key as a string and the value
// as an object with its class tag. Documents that keep per-key lists (a chart's drawings per
// symbol) store it through a pointer.
//
// Entries are kept sorted by key, so a map is written the same way every time. Reading
// checks the count against the bytes left (ReadCount), takes any registered class as a value
// (the caller checks the classes it expects) and refuses a key that appears twice, which the
// framework never writes.
//
// Threading: one thread at a time, like the Archive it is read from.
#include <map>
#include <memory>
#include <string>

#include "platform/archive/Archive.h"

namespace pf {

class MapStringToOb : public Object {
    PF_DECLARE_SERIAL(MapStringToOb)
public:
    void Serialize(Archive& ar) override;

    // Keys are UTF-8 (code page 932 in the archive); values may be null (the null tag).
    std::map<std::string, std::shared_ptr<Object>> items;
};

}  // namespace pf
