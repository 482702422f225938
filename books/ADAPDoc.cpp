/*
 * Keeps one window's settings in d_ and moves them whole to and from an archive. Serialize,
 * StoreToBytes and LoadFromBytes all hand the same Store and Load pair to the shared document
 * helpers, so one field order serves each path.
 */
#include "books/ADAPDoc.h"

#include <numeric>

CADAPDoc::Data::Data() {
    font = DefaultDataWindowFont();
    colors = {pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
              pf::RGB(210, 210, 166)};
    // Starts as the identity order: entry 0 holds 0 and entry 49 holds 49.
    std::iota(order.begin(), order.end(), 0);
}

CADAPDoc::CADAPDoc() = default;
CADAPDoc::~CADAPDoc() = default;

int CADAPDoc::GetColumnWidth(int i) const { return i >= 0 && i < kWidths ? d_.widths[static_cast<size_t>(i)] : 0; }
void CADAPDoc::SetColumnWidth(int i, int v) {
    if (i >= 0 && i < kWidths) d_.widths[static_cast<size_t>(i)] = v;
}
pf::COLORREF CADAPDoc::GetLevelColor(int i) const { return i >= 0 && i < kLevels ? d_.colors[static_cast<size_t>(i)] : 0; }
void CADAPDoc::SetLevelColor(int i, pf::COLORREF v) {
    if (i >= 0 && i < kLevels) d_.colors[static_cast<size_t>(i)] = v;
}
int CADAPDoc::GetColumnOrder(int i) const { return i >= 0 && i < kOrderEntries ? d_.order[static_cast<size_t>(i)] : 0; }
void CADAPDoc::SetColumnOrder(int i, int v) {
    if (i >= 0 && i < kOrderEntries) d_.order[static_cast<size_t>(i)] = v;
}

void CADAPDoc::Store(const Data& d, pf::Archive& ar) {
    ar << d.symbol;
    StoreDocFont(ar, d.font);
    ar << d.linkId << d.alwaysOnTop;
    for (int32_t w : d.widths) ar << w;
    for (pf::COLORREF c : d.colors) ar << static_cast<int32_t>(c);
    for (int32_t o : d.order) ar << o;
}

// Must read the fields in exactly the order Store writes them. Nothing in the data marks a field,
// so one added on one side only would shift all that follow.
void CADAPDoc::Load(Data& d, pf::Archive& ar) {
    ar >> d.symbol;
    LoadDocFont(ar, d.font);
    ar >> d.linkId >> d.alwaysOnTop;
    for (int32_t& w : d.widths) ar >> w;
    for (pf::COLORREF& c : d.colors) {
        // Colours are stored as int32_t, hence the signed temporary and the cast back.
        int32_t v = 0;
        ar >> v;
        c = static_cast<pf::COLORREF>(v);
    }
    for (int32_t& o : d.order) ar >> o;
}

void CADAPDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

// A fresh Data brings back the defaults, not zeros: link id -1, first width 60.
void CADAPDoc::DeleteContents() { d_ = Data(); }

std::vector<uint8_t> CADAPDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CADAPDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an ADAP", d_, &Load, error);
}
