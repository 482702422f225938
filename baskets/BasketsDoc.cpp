/*
 * Turns the basket window's layout record into archive bytes and back. Store and Load carry the
 * format and are handed as callbacks to the shared record helpers, for archives and byte buffers
 * alike. Both must visit the fields in the same order, since the values carry no tags.
 */
#include "baskets/BasketsDoc.h"

#include <numeric>

#include "platform/archive/Archive.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw pf::ArchiveError(what); }

void RequireRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(std::string(what) + " out of range: " + std::to_string(v));
}

}  // namespace

// Zeros left in columnOrder would repeat column 0, which Load refuses.
BasketsDocData::BasketsDocData() { std::iota(columnOrder.begin(), columnOrder.end(), 0); }

CBasketsDoc::CBasketsDoc() { SetStartsFromDefaultsWhenRefused(true); }

CBasketsDoc::~CBasketsDoc() = default;

void CBasketsDoc::Store(const BasketsDocData& d, pf::Archive& ar) {
    StoreDocInts(ar, d.columnWidths);
    StoreDocInts(ar, d.columnOrder);
    ar << d.alwaysOnTop;
}

void CBasketsDoc::Load(BasketsDocData& d, pf::Archive& ar) {
    LoadDocInts(ar, d.columnWidths);
    for (const int32_t w : d.columnWidths) RequireRange(w, 0, kMaxPixels, "column width");
    LoadDocInts(ar, d.columnOrder);
    std::array<bool, BasketsDocData::kOrderEntries> seen{};
    for (const int32_t v : d.columnOrder) {
        // The range check must come first, because the value then indexes seen. Fifty entries
        // within 0..49 without a repeat are necessarily a full permutation; a second 7, say,
        // throws.
        RequireRange(v, 0, BasketsDocData::kOrderEntries - 1, "column order entry");
        if (seen[static_cast<size_t>(v)]) Refuse("repeated column order entry " + std::to_string(v));
        seen[static_cast<size_t>(v)] = true;
    }
    ar >> d.alwaysOnTop;
    RequireRange(d.alwaysOnTop, 0, 1, "always-on-top switch");
}

void CBasketsDoc::Serialize(pf::Archive& ar) { SerializeDocRecord<BasketsDocData>(ar, *this, &Store, &Load); }

std::vector<uint8_t> CBasketsDoc::StoreToBytes() const { return StoreDocRecord<BasketsDocData>(*this, &Store); }

bool CBasketsDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<BasketsDocData>(bytes, "a basket window", *this, &Load, error);
}

// Assigns the record base only, so CDataWindowDoc's own state stays untouched.
void CBasketsDoc::DeleteContents() { static_cast<BasketsDocData&>(*this) = BasketsDocData(); }
