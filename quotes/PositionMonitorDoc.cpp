/*
 * Turns one monitor's settings into a flat run of archive fields and back. Store and Load must
 * name the same fields in the same order, since nothing in the stream marks where one field ends
 * and the next begins. Serialize and the two byte-buffer methods hand this pair to shared record
 * helpers, so both routes use one layout. Load clamps the price step at once, but a bad column
 * order stays in the settings until ColumnOrder replaces it for its caller.
 */
#include "quotes/PositionMonitorDoc.h"

#include <algorithm>

namespace {

constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);
constexpr pf::COLORREF kGreen = pf::RGB(0, 255, 0);
constexpr pf::COLORREF kWhite = pf::RGB(255, 255, 255);

void StoreColour(pf::Archive& ar, pf::COLORREF c) { ar << static_cast<uint32_t>(c); }

pf::COLORREF LoadColour(pf::Archive& ar) {
    uint32_t v = 0;
    ar >> v;
    return static_cast<pf::COLORREF>(v);
}

}  // namespace

// The colour list is positional and follows PositionMonitorColour: red below and at the bid, green
// at and above the ask, white between, then green bids and red asks for both levels.
PositionMonitorSettings::PositionMonitorSettings()
    : font(DefaultDataWindowFont()),
      colours{kRed, kRed, kGreen, kGreen, kWhite, kGreen, kRed, kGreen, kRed} {}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CPositionMonitorViewDoc::CPositionMonitorViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CPositionMonitorViewDoc::~CPositionMonitorViewDoc() = default;

int CPositionMonitorViewDoc::ClampPriceStep(int cents) { return std::clamp(cents, kMinPriceStep, kMaxPriceStep); }

// One bad entry rejects the whole order: {0, 2, 2, ...} fails at the second 2. Eight in-range
// entries without a repeat must be a permutation, so missing values need no check.
std::array<int32_t, kPmColumnCount> CPositionMonitorViewDoc::ColumnOrder() const {
    std::array<bool, kPmColumnCount> seen{};
    for (int32_t v : d_.order) {
        if (v < 0 || v >= kPmColumnCount || seen[static_cast<size_t>(v)]) return {0, 1, 2, 3, 4, 5, 6, 7};
        seen[static_cast<size_t>(v)] = true;
    }
    return d_.order;
}

void CPositionMonitorViewDoc::Store(const PositionMonitorSettings& d, pf::Archive& ar) {
    StoreDocFont(ar, d.font);
    ar << d.level1 << d.level2 << d.showTrades << d.showBids << d.showAsks;
    for (int c : {kPmSymbol, kPmPrice, kPmVolume, kPmTime, kPmExchange, kPmMmid}) ar << d.shown[static_cast<size_t>(c)];
    ar << d.minSize;
    for (int c = kPmBelowBid; c <= kPmLevel2Ask; ++c) StoreColour(ar, d.colours[static_cast<size_t>(c)]);
    StoreColour(ar, d.background);
    ar << d.mmidAll << d.mmidEcnOnly << d.mmidExceptEcn << d.mmidOne;
    ar << d.mmidText;
    ar << d.linkId << d.alwaysOnTop << d.priceStep;
    // Mmid comes before Exchange here, but after it in the shown flags above; Load repeats both
    // orders.
    for (int c : {kPmSymbol, kPmPrice, kPmVolume, kPmTime, kPmMmid, kPmExchange}) ar << d.widths[static_cast<size_t>(c)];
    for (int32_t v : d.order) ar << v;
    ar << d.widths[kPmCurrency] << d.shown[kPmCurrency];
}

void CPositionMonitorViewDoc::Load(PositionMonitorSettings& d, pf::Archive& ar) {
    LoadDocFont(ar, d.font);
    ar >> d.level1 >> d.level2 >> d.showTrades >> d.showBids >> d.showAsks;
    for (int c : {kPmSymbol, kPmPrice, kPmVolume, kPmTime, kPmExchange, kPmMmid}) ar >> d.shown[static_cast<size_t>(c)];
    ar >> d.minSize;
    for (int c = kPmBelowBid; c <= kPmLevel2Ask; ++c) d.colours[static_cast<size_t>(c)] = LoadColour(ar);
    d.background = LoadColour(ar);
    ar >> d.mmidAll >> d.mmidEcnOnly >> d.mmidExceptEcn >> d.mmidOne;
    ar >> d.mmidText;
    ar >> d.linkId >> d.alwaysOnTop >> d.priceStep;
    d.priceStep = ClampPriceStep(d.priceStep);
    for (int c : {kPmSymbol, kPmPrice, kPmVolume, kPmTime, kPmMmid, kPmExchange}) ar >> d.widths[static_cast<size_t>(c)];
    for (int32_t& v : d.order) ar >> v;
    ar >> d.widths[kPmCurrency] >> d.shown[kPmCurrency];
}

void CPositionMonitorViewDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CPositionMonitorViewDoc::DeleteContents() { d_ = PositionMonitorSettings(); }

std::vector<uint8_t> CPositionMonitorViewDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CPositionMonitorViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "a position monitor", d_, &Load, error);
}
