/*
 * Turns the settings of a top lists window into bytes and back. Store and Load are mirror images,
 * and Serialize, StoreToBytes and LoadFromBytes all go through them, so a field added to one must
 * be added to the other at the same place. Load repairs the period and the pane count at once,
 * while a stored column order is judged only when HeaderOrder is asked for it.
 */
#include "quotes/TopTenViewDoc.h"

#include <algorithm>

CTopTenDocData::CTopTenDocData() : font(DefaultDataWindowFont()) { widths.fill(kDefaultWidth); }

void CTopTenDocData::Store(const CTopTenDocData& d, pf::Archive& ar) {
    StoreDocFont(ar, d.font);
    for (pf::COLORREF c : {d.textColor, d.backColor, d.rowBackColor, d.altRowBackColor, d.upColor, d.downColor})
        StoreDocColour(ar, c);
    ar << d.altPeriod << d.paneCount << d.linkId << d.alwaysOnTop;
    StoreDocInts(ar, d.leftOrder);
    StoreDocInts(ar, d.rightOrder);
    StoreDocInts(ar, d.widths);
}

void CTopTenDocData::Load(CTopTenDocData& d, pf::Archive& ar) {
    LoadDocFont(ar, d.font);
    for (pf::COLORREF* c : {&d.textColor, &d.backColor, &d.rowBackColor, &d.altRowBackColor, &d.upColor, &d.downColor})
        *c = LoadDocColour(ar);
    ar >> d.altPeriod >> d.paneCount >> d.linkId >> d.alwaysOnTop;
    // The lists divide row numbers by the period: a damaged or foreign value must not reach them.
    d.altPeriod = std::max<int32_t>(1, d.altPeriod);
    if (d.paneCount != 2) d.paneCount = 1;
    LoadDocInts(ar, d.leftOrder);
    LoadDocInts(ar, d.rightOrder);
    LoadDocInts(ar, d.widths);
}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CTopTenViewDoc::CTopTenViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CTopTenViewDoc::~CTopTenViewDoc() = default;

void CTopTenViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord(ar, d_, &CTopTenDocData::Store, &CTopTenDocData::Load);
}

void CTopTenViewDoc::DeleteContents() { d_ = CTopTenDocData(); }

std::vector<uint8_t> CTopTenViewDoc::StoreToBytes() const { return StoreDocRecord(d_, &CTopTenDocData::Store); }

bool CTopTenViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "a top lists", d_, &CTopTenDocData::Load, error);
}

std::vector<int> CTopTenViewDoc::HeaderOrder(int pane, int columns) const {
    // Each pane stores ten entries, so a wider header gets the empty answer instead of a read past
    // the array.
    if (columns <= 0 || columns > CTopTenDocData::kOrderEntries) return {};
    const auto& stored = pane == 0 ? d_.leftOrder : d_.rightOrder;
    std::vector<int> order(stored.begin(), stored.begin() + columns);
    // Sorting a copy shows whether the entries are an arrangement: 2, 0, 1 sorts to 0, 1, 2 and
    // passes, while 0, 0, 2 fails at index 1.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < columns; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return {};
    return order;
}
