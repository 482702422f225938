/*
 * Keeps a book window's settings in one Data value and moves it to and from an archive. Store and
 * Load are handed to the shared record helpers, both for Serialize and for the byte forms. They
 * must handle the fields in the same order, since the values are read back by position alone.
 */
#include "books/EcnBookDoc.h"

#include "books/BookListCtrl.h"

CEcnBookDoc::Data::Data() : font(DefaultDataWindowFont()) {
    for (int i = 0; i < kLevelColors; ++i) levels[static_cast<size_t>(i)] = CBookListCtrl::kDefaultLevelColors[i];
}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CEcnBookDoc::CEcnBookDoc() { SetStartsFromDefaultsWhenRefused(true); }
CEcnBookDoc::~CEcnBookDoc() = default;

pf::COLORREF CEcnBookDoc::GetLevelColor(int i) const {
    return d_.levels[static_cast<size_t>(i >= 0 && i < kLevelColors ? i : 0)];
}

void CEcnBookDoc::SetLevelColor(int i, pf::COLORREF c) {
    if (i >= 0 && i < kLevelColors) d_.levels[static_cast<size_t>(i)] = c;
}

void CEcnBookDoc::Store(const Data& d, pf::Archive& ar) {
    ar << d.symbol;
    StoreDocFont(ar, d.font);
    // Each colour passes through a 32-bit integer, which fixes its size in the record.
    for (pf::COLORREF c : d.levels) ar << static_cast<uint32_t>(c);
    ar << d.linkId << d.alwaysOnTop;
}

void CEcnBookDoc::Load(Data& d, pf::Archive& ar) {
    ar >> d.symbol;
    LoadDocFont(ar, d.font);
    for (pf::COLORREF& c : d.levels) {
        uint32_t v = 0;
        ar >> v;
        c = static_cast<pf::COLORREF>(v);
    }
    ar >> d.linkId >> d.alwaysOnTop;
}

void CEcnBookDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

// A new Data brings back the default font and colours, an empty symbol and link id -1.
void CEcnBookDoc::DeleteContents() { d_ = Data(); }

std::vector<uint8_t> CEcnBookDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CEcnBookDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "a book", d_, &Load, error);
}
