/*
 * Converts the bullet window's settings to archive bytes and back, checking them on the way in.
 * Serialize, StoreToBytes and LoadFromBytes hand the same Store and Load pair to shared helpers,
 * so files and byte buffers share one layout. Store and Load must keep the same field order.
 */
#include "baskets/BulletDoc.h"

#include <numeric>
#include <string>

namespace {

void LoadWidths(pf::Archive& ar, std::span<int32_t> widths) {
    LoadDocInts(ar, widths);
    // Both ends are allowed: 0 and 16384 pass, -1 and 16385 throw.
    for (const int32_t w : widths)
        if (w < 0 || w > CBulletDoc::kMaxPixels) throw pf::ArchiveError("column width out of range: " + std::to_string(w));
}

}  // namespace

BulletDocData::BulletDocData() {
    // Each list starts in identity order, 0 to 49, rather than with column 0 in every place.
    for (auto& order : columnOrders) std::iota(order.begin(), order.end(), 0);
}

void BulletDocData::Store(const BulletDocData& d, pf::Archive& ar) {
    StoreDocInts(ar, d.openWidths);
    StoreDocInts(ar, d.outcomeWidths);
    StoreDocInts(ar, d.bulletWidths);
    ar << d.alwaysOnTop;
}

// Values go straight into d, so a throw leaves it partly overwritten.
void BulletDocData::Load(BulletDocData& d, pf::Archive& ar) {
    LoadWidths(ar, d.openWidths);
    LoadWidths(ar, d.outcomeWidths);
    LoadWidths(ar, d.bulletWidths);
    ar >> d.alwaysOnTop;
    if (d.alwaysOnTop != 0 && d.alwaysOnTop != 1)
        throw pf::ArchiveError("always-on-top switch out of range: " + std::to_string(d.alwaysOnTop));
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CBulletDoc::CBulletDoc() { SetStartsFromDefaultsWhenRefused(true); }

CBulletDoc::~CBulletDoc() = default;

void CBulletDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<BulletDocData>(ar, *this, &BulletDocData::Store, &BulletDocData::Load);
}

std::vector<uint8_t> CBulletDoc::StoreToBytes() const { return StoreDocRecord<BulletDocData>(*this, &BulletDocData::Store); }

bool CBulletDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<BulletDocData>(bytes, "a bullet window", *this, &BulletDocData::Load, error);
}

// Replaces only the settings part; the CDataWindowDoc state is not assigned.
void CBulletDoc::DeleteContents() { static_cast<BulletDocData&>(*this) = BulletDocData(); }
