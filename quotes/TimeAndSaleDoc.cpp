#include "quotes/TimeAndSaleDoc.h"

#include <algorithm>

#include "quotes/PrintFilters.h"

CTimeAndSaleDocData::CTimeAndSaleDocData() : font(DefaultDataWindowFont()) {
    colours = {prints::kRed, prints::kRed, prints::kGreen, prints::kGreen, prints::kWhite,
               prints::kGreen, prints::kRed, prints::kGreen, prints::kRed};
}

namespace {

void PutInts(pf::Archive& ar, std::span<const int32_t> v) {
    for (int32_t x : v) ar << x;
}

void GetInts(pf::Archive& ar, std::span<int32_t> v) {
    for (int32_t& x : v) ar >> x;
}

void PutColour(pf::Archive& ar, pf::COLORREF c) { ar << static_cast<uint32_t>(c); }

pf::COLORREF GetColour(pf::Archive& ar) {
    uint32_t v = 0;
    ar >> v;
    return static_cast<pf::COLORREF>(v);
}

}  // namespace

void CTimeAndSaleDocData::Store(const CTimeAndSaleDocData& d, pf::Archive& ar) {
    ar << d.symbol;
    StoreDocFont(ar, d.font);
    ar << d.linkId << d.level1 << d.level2 << d.showTrades << d.showBids << d.showAsks << d.reserved;
    PutInts(ar, d.shown);
    for (pf::COLORREF c : d.colours) PutColour(ar, c);
    ar << d.minSize;
    PutInts(ar, d.mmid);
    ar << d.mmidText;
    PutColour(ar, d.background);
    ar << d.alwaysOnTop << d.priceStep;
    PutInts(ar, d.widths);
    PutInts(ar, d.order);
}

void CTimeAndSaleDocData::Load(CTimeAndSaleDocData& d, pf::Archive& ar) {
    ar >> d.symbol;
    LoadDocFont(ar, d.font);
    ar >> d.linkId >> d.level1 >> d.level2 >> d.showTrades >> d.showBids >> d.showAsks >> d.reserved;
    GetInts(ar, d.shown);
    for (pf::COLORREF& c : d.colours) c = GetColour(ar);
    ar >> d.minSize;
    GetInts(ar, d.mmid);
    ar >> d.mmidText;
    d.background = GetColour(ar);
    ar >> d.alwaysOnTop >> d.priceStep;
    // The list divides by the step: a damaged or foreign value must not reach it.
    d.priceStep = prints::ClampPriceStep(d.priceStep);
    GetInts(ar, d.widths);
    GetInts(ar, d.order);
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
    if (columns <= 0 || columns > CTimeAndSaleDocData::kOrderEntries) return {};
    std::vector<int> order(d_.order.begin(), d_.order.begin() + columns);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < columns; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return {};
    return order;
}
