#include "quotes/HammerDoc.h"

#include <algorithm>

#include "quotes/HammerTable.h"

CHammerDocData::CHammerDocData() : font(DefaultDataWindowFont()) {}

void CHammerDocData::Store(const CHammerDocData& d, pf::Archive& ar) {
    StoreDocFont(ar, d.font);
    ar << d.tableCount;
    for (int32_t flag : d.currentTable) ar << flag;
    for (const std::string& s : d.symbols) ar << s;
    ar << d.linkId << d.alwaysOnTop;
}

void CHammerDocData::Load(CHammerDocData& d, pf::Archive& ar) {
    LoadDocFont(ar, d.font);
    ar >> d.tableCount;
    // The view lays out and requests by the count: a damaged or foreign value must not reach it.
    d.tableCount = std::clamp(d.tableCount, int32_t{1}, int32_t{kTables});
    for (int32_t& flag : d.currentTable) ar >> flag;
    for (std::string& s : d.symbols) {
        ar >> s;
        if (s.size() <= kAxeTextWidth) continue;
        // Cut at a character boundary: the text goes back to the code page when stored.
        size_t cut = kAxeTextWidth;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.resize(cut);
    }
    ar >> d.linkId >> d.alwaysOnTop;
}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CHammerDoc::CHammerDoc() { SetStartsFromDefaultsWhenRefused(true); }
CHammerDoc::~CHammerDoc() = default;

void CHammerDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &CHammerDocData::Store, &CHammerDocData::Load); }

void CHammerDoc::DeleteContents() { d_ = CHammerDocData(); }

std::vector<uint8_t> CHammerDoc::StoreToBytes() const { return StoreDocRecord(d_, &CHammerDocData::Store); }

bool CHammerDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an Axe", d_, &CHammerDocData::Load, error);
}
