/*
 * Holds the settings of a stock box in one Data record and moves them to and from a binary
 * archive. Store writes the values in a fixed order without names, and Load must read the same
 * order and widths, so a change to one needs the same change in the other. Serialize, StoreToBytes
 * and LoadFromBytes hand these functions and the record to shared helpers. Load ends by refusing
 * prices, steps and splitter positions that are not finite numbers. DeleteContents returns to the
 * defaults by assigning a newly built record.
 */
#include "stockbox/StockBoxDoc.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

using pf::RGB;

// The range stops before its upper bound, which lets a caller leave out the last elements of an
// array. The elements go out as type T, so T fixes their width on disk.
template <class T, size_t N>
void StoreAll(pf::Archive& ar, const std::array<T, N>& a, size_t from = 0, size_t to = N) {
    for (size_t i = from; i < to; ++i) ar << static_cast<T>(a[i]);
}
template <class T, size_t N>
void LoadAll(pf::Archive& ar, std::array<T, N>& a, size_t from = 0, size_t to = N) {
    for (size_t i = from; i < to; ++i) ar >> a[i];
}

// Turns away NaN and both infinities by throwing. Load calls this after its last read, so the
// offset in the message is where reading ended, not where the bad value lies.
void Finite(const pf::Archive& ar, double v, const char* what) {
    if (!std::isfinite(v))
        throw pf::ArchiveError(std::string("not a stock box document: ") + what +
                               " is not a number (offset " + std::to_string(ar.Position()) + ")");
}

}  // namespace

CStockBoxDoc::Data::Data() {
    // Both orders start with entry i holding i: 0, 1, 2 and so on.
    std::iota(bidOrder.begin(), bidOrder.end(), 0);
    std::iota(askOrder.begin(), askOrder.end(), 0);
    fonts.fill(CStockBoxDoc::DefaultFont());
    levelColor = {RGB(255, 255, 128), RGB(128, 255, 0), RGB(128, 255, 255), RGB(255, 0, 0),
                  RGB(192, 192, 192), RGB(255, 128, 255), RGB(255, 128, 0)};
    ecnColor = RGB(0, 0, 0);
    tsColor = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0), RGB(255, 255, 255),
               RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0)};
    tsBackground = RGB(0, 0, 0);
}

CStockBoxDoc::CStockBoxDoc() = default;
CStockBoxDoc::~CStockBoxDoc() = default;

// A bad index throws here, while GetFont and SetFont test the range themselves and change nothing
// when it fails.
size_t CStockBoxDoc::Index(int i, int n) {
    if (i < 0 || i >= n) throw std::out_of_range("CStockBoxDoc: index " + std::to_string(i));
    return static_cast<size_t>(i);
}

bool CStockBoxDoc::GetFont(int i, pf::LogFont* out) const {
    if (i < 0 || i >= FontCount || out == nullptr) return false;
    *out = d_.fonts[static_cast<size_t>(i)];
    return true;
}

void CStockBoxDoc::SetFont(int i, const pf::LogFont& lf) {
    if (i < 0 || i >= FontCount) return;
    d_.fonts[static_cast<size_t>(i)] = lf;
}

void CStockBoxDoc::SelectMmidMode(int i) {
    // Checked before the loop, so a bad index throws with the modes unchanged. After the loop
    // exactly one entry is set: index 1 leaves entry 1 at 1 and the others at 0.
    const size_t sel = Index(i, MmidModeCount);
    for (size_t k = 0; k < d_.mmidMode.size(); ++k) d_.mmidMode[k] = k == sel ? 1 : 0;
}

void CStockBoxDoc::Store(const Data& d, pf::Archive& ar) {
    // The int32_t casts, here and below, fix the width on disk whatever type the member has.
    ar << d.symbol << d.priceSource << static_cast<int32_t>(d.downtickMode) << d.downtickAmount;
    ar << d.upStep << d.downStep << d.rightStep << d.leftStep;
    ar << d.route;
    StoreAll(ar, d.levelColor);
    ar << d.ecnColor;
    ar << static_cast<int32_t>(d.quantityMode) << static_cast<int32_t>(d.quantity)
       << static_cast<int32_t>(d.quantityStep) << d.priceStep;
    ar << d.tif;
    ar << static_cast<int32_t>(d.hideClosedMM) << static_cast<int32_t>(d.reserved);
    for (const pf::LogFont& lf : d.fonts) StoreDocFont(ar, lf);
    ar << static_cast<int32_t>(d.hideOrderEntry) << static_cast<int32_t>(d.hideVwapLine)
       << static_cast<int32_t>(d.hideMarketData) << static_cast<int32_t>(d.hideLevel2);
    ar << static_cast<int32_t>(d.linkId);
    ar << d.qualifier << d.orderType;
    ar << static_cast<int32_t>(d.priceLevelWidth) << static_cast<int32_t>(d.hideColorBand)
       << static_cast<int32_t>(d.alwaysOnTop);
    StoreAll(ar, d.level2Width);
    // Bid and ask entries alternate: bid 0, ask 0, bid 1, ask 1. Writing one whole array after the
    // other would take the same space but load into the wrong entries.
    for (size_t i = 0; i < d.bidOrder.size(); ++i)
        ar << static_cast<int32_t>(d.bidOrder[i]) << static_cast<int32_t>(d.askOrder[i]);
    // INCA is not written with the other books: it follows tifPeriod, and Load reads it in that
    // place.
    StoreAll(ar, d.books, INET, INCA);   // INET .. NYSE
    ar << static_cast<int32_t>(d.tifPeriod);
    ar << static_cast<int32_t>(d.books[INCA]);
    StoreAll(ar, d.splitter);
    ar << static_cast<int32_t>(d.showLevel1) << static_cast<int32_t>(d.showLevel2)
       << static_cast<int32_t>(d.showTrades) << static_cast<int32_t>(d.showBids)
       << static_cast<int32_t>(d.showAsks);
    ar << static_cast<int32_t>(d.reserved2);
    ar << static_cast<int32_t>(d.tsColumnOn[TsPrice]) << static_cast<int32_t>(d.tsColumnOn[TsVolume])
       << static_cast<int32_t>(d.tsColumnOn[TsTime]) << static_cast<int32_t>(d.tsColumnOn[TsExchange])
       << static_cast<int32_t>(d.tsColumnOn[TsMmid]);
    StoreAll(ar, d.tsColor);
    ar << static_cast<int32_t>(d.tsMinimumSize);
    StoreAll(ar, d.mmidMode);
    ar << d.oneMmid;
    ar << d.tsBackground;
    ar << static_cast<int32_t>(d.tsPriceStepFilter);
    // The order differs from that of the on flags above: Mmid comes before Exchange here and after
    // it there.
    ar << static_cast<int32_t>(d.tsColumnWidth[TsPrice]) << static_cast<int32_t>(d.tsColumnWidth[TsVolume])
       << static_cast<int32_t>(d.tsColumnWidth[TsTime]) << static_cast<int32_t>(d.tsColumnWidth[TsMmid])
       << static_cast<int32_t>(d.tsColumnWidth[TsExchange]);
    StoreAll(ar, d.tsColumnOrder);
    ar << static_cast<int32_t>(d.hideTimeSales);
    ar.WriteStringArray(d.mmidFilter);
}

void CStockBoxDoc::Load(Data& d, pf::Archive& ar) {
    // int is 32 bits here, as on disk.
    static_assert(sizeof(int) == sizeof(int32_t));
    // Values are read straight into d, so a throw part way, or from the checks at the end, leaves
    // d changed; nothing in this function puts it back.
    ar >> d.symbol >> d.priceSource >> d.downtickMode >> d.downtickAmount;
    ar >> d.upStep >> d.downStep >> d.rightStep >> d.leftStep;
    ar >> d.route;
    LoadAll(ar, d.levelColor);
    ar >> d.ecnColor;
    ar >> d.quantityMode >> d.quantity >> d.quantityStep >> d.priceStep;
    ar >> d.tif;
    ar >> d.hideClosedMM >> d.reserved;
    for (pf::LogFont& lf : d.fonts) LoadDocFont(ar, lf);
    ar >> d.hideOrderEntry >> d.hideVwapLine >> d.hideMarketData >> d.hideLevel2;
    ar >> d.linkId;
    ar >> d.qualifier >> d.orderType;
    ar >> d.priceLevelWidth >> d.hideColorBand >> d.alwaysOnTop;
    LoadAll(ar, d.level2Width);
    for (size_t i = 0; i < d.bidOrder.size(); ++i) ar >> d.bidOrder[i] >> d.askOrder[i];
    LoadAll(ar, d.books, INET, INCA);
    ar >> d.tifPeriod;
    ar >> d.books[INCA];
    LoadAll(ar, d.splitter);
    ar >> d.showLevel1 >> d.showLevel2 >> d.showTrades >> d.showBids >> d.showAsks;
    ar >> d.reserved2;
    ar >> d.tsColumnOn[TsPrice] >> d.tsColumnOn[TsVolume] >> d.tsColumnOn[TsTime]
       >> d.tsColumnOn[TsExchange] >> d.tsColumnOn[TsMmid];
    LoadAll(ar, d.tsColor);
    ar >> d.tsMinimumSize;
    LoadAll(ar, d.mmidMode);
    ar >> d.oneMmid;
    ar >> d.tsBackground;
    ar >> d.tsPriceStepFilter;
    ar >> d.tsColumnWidth[TsPrice] >> d.tsColumnWidth[TsVolume] >> d.tsColumnWidth[TsTime]
       >> d.tsColumnWidth[TsMmid] >> d.tsColumnWidth[TsExchange];
    LoadAll(ar, d.tsColumnOrder);
    ar >> d.hideTimeSales;
    d.mmidFilter = ar.ReadStringArray();

    // A price or step that is not a number would reach orders and layouts unchecked.
    Finite(ar, d.downtickAmount, "the downtick amount");
    Finite(ar, d.upStep, "an arrow step");
    Finite(ar, d.downStep, "an arrow step");
    Finite(ar, d.rightStep, "an arrow step");
    Finite(ar, d.leftStep, "an arrow step");
    Finite(ar, d.priceStep, "the price step");
    Finite(ar, d.splitter[0], "a splitter position");
    Finite(ar, d.splitter[1], "a splitter position");
}

void CStockBoxDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CStockBoxDoc::DeleteContents() { d_ = Data(); }

std::vector<uint8_t> CStockBoxDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CStockBoxDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "a stock box", d_, &Load, error);
}

bool WriteStockBoxDocument(const CStockBoxDoc& doc, const std::string& path) {
    return doc.WriteToFile(path);
}
