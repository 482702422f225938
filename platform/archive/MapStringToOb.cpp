/*
 * Stores a sorted string-to-object map through an archive as a count followed by key and object
 * pairs, and rebuilds it in the same order.
 */
#include "platform/archive/MapStringToOb.h"

namespace pf {

PF_IMPLEMENT_SERIAL_AS(MapStringToOb, "CMapStringToOb", 0)

void MapStringToOb::Serialize(Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(items.size());
        for (const auto& [key, value] : items) {
            ar << key;
            ar.WriteObject(value.get());
        }
        return;
    }
    // Entries left from before would make a key in the archive count as repeated.
    items.clear();
    // ReadCount checks the count against the bytes left before anything grows.
    const size_t count = ar.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        // Taken before the key is read, so the error points to the start of the entry.
        const size_t at = ar.Position();
        std::string key;
        ar >> key;
        std::shared_ptr<Object> value = ar.ReadObject(nullptr);
        if (!items.emplace(std::move(key), std::move(value)).second)
            throw ArchiveError("CMapStringToOb: key repeated at offset " + std::to_string(at));
    }
}

}  // namespace pf
