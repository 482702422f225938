/*
 * Turns the settings of a time and sales window into archive bytes and back. One Store and Load
 * pair in the data struct fixes the layout, and the document hands both to the shared record
 * helpers, so archive and byte-buffer use cannot drift apart. The column order is stored as read
 * and tested only when a header asks for it.
 */
#include "quotes/TimeAndSaleDoc.h"

#include <algorithm>

#include "quotes/PrintFilters.h"

CTimeAndSaleDocData::CTimeAndSaleDocData() : font(DefaultDataWindowFont()) {
    // The entries are positional and follow the Colour enum: below and at the bid red, at and
    // above the ask green, between white, then the level 1 and level 2 pairs.
    colours = {prints::kRed, prints::kRed, prints::kGreen, prints::kGreen, prints::kWhite,
               prints::kGreen, prints::kRed, prints::kGreen, prints::kRed};
}

// Values are written without names or tags, so a member added, moved or retyped here needs the
// same change at the same place in Load.
void CTimeAndSaleDocData::Store(const CTimeAndSaleDocData& d, pf::Archive& ar) {
    ar << d.symbol;
    StoreDocFont(ar, d.font);
    ar << d.linkId << d.level1 << d.level2 << d.showTrades << d.showBids << d.showAsks << d.reserved;
    StoreDocInts(ar, d.shown);
    for (pf::COLORREF c : d.colours) StoreDocColour(ar, c);
    ar << d.minSize;
    StoreDocInts(ar, d.mmid);
    ar << d.mmidText;
    StoreDocColour(ar, d.background);
    ar << d.alwaysOnTop << d.priceStep;
    StoreDocInts(ar, d.widths);
    StoreDocInts(ar, d.order);
}

void CTimeAndSaleDocData::Load(CTimeAndSaleDocData& d, pf::Archive& ar) {
    ar >> d.symbol;
    LoadDocFont(ar, d.font);
    ar >> d.linkId >> d.level1 >> d.level2 >> d.showTrades >> d.showBids >> d.showAsks >> d.reserved;
    LoadDocInts(ar, d.shown);
    for (pf::COLORREF& c : d.colours) c = LoadDocColour(ar);
    ar >> d.minSize;
    LoadDocInts(ar, d.mmid);
    ar >> d.mmidText;
    d.background = LoadDocColour(ar);
    ar >> d.alwaysOnTop >> d.priceStep;
    // The list divides by the step: a damaged or foreign value must not reach it.
    d.priceStep = prints::ClampPriceStep(d.priceStep);
    LoadDocInts(ar, d.widths);
    LoadDocInts(ar, d.order);
}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CTimeAndSaleViewDoc::CTimeAndSaleViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CTimeAndSaleViewDoc::~CTimeAndSaleViewDoc() = default;

void CTimeAndSaleViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord(ar, d_, &CTimeAndSaleDocData::Store, &CTimeAndSaleDocData::Load);
}

void CTimeAndSaleViewDoc::DeleteContents() { d_ = CTimeAndSaleDocData(); }

std::vector<uint8_t> CTimeAndSaleViewDoc::StoreToBytes() const { return StoreDocRecord(d_, &CTimeAndSaleDocData::Store); }

bool CTimeAndSaleViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "a time and sales", d_, &CTimeAndSaleDocData::Load, error);
}

std::vector<int> CTimeAndSaleViewDoc::HeaderOrder(int columns) const {
    // More columns than stored entries would copy past the end of the array.
    if (columns <= 0 || columns > CTimeAndSaleDocData::kOrderEntries) return {};
    std::vector<int> order(d_.order.begin(), d_.order.begin() + columns);
    // Sorting a copy exposes duplicates and out-of-range entries: 0,2,1 sorts to 0,1,2 and is
    // returned as stored, while 0,2,2 fails at index 1 and gives an empty result.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < columns; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return {};
    return order;
}
