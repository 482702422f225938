/*
 * Turns the settings of a futures order box into bytes and back, and gives its panes pointers to
 * the live values. Store and Load each spell out the same field order, so a field added, removed
 * or moved in one must change at the same place in the other. Load leaves by exception at the
 * first bad value, while Serialize and the byte functions hand the pair to shared record helpers.
 * Panes write through the pointers straight into the document, so a later Store picks up their
 * changes without a copying step.
 */
#include "futures/StockBoxFuturesViewDoc.h"

#include <numeric>
#include <string_view>
#include <utility>

#include "platform/base/Codepage.h"
#include "shell/controls/WindowRegistry.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw pf::ArchiveError(what); }

// Both ends are allowed: with 0..49, an entry of 49 passes and 50 throws "column order entry out
// of range: 50".
void RequireRange(int32_t v, int32_t lo, int32_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(std::string(what) + " out of range: " + std::to_string(v));
}

void RequireFlag(int32_t v, const char* what) { RequireRange(v, 0, 1, what); }

void RequirePixels(int32_t v, const char* what) {
    RequireRange(v, 0, CStockBoxFuturesViewDoc::kMaxPixels, what);
}

// The archive checks a text's length against the bytes left before it takes it; a text longer
// than its field or holding a control character refuses the file.
std::string LoadBoundedText(pf::Archive& ar, size_t maxBytes, const char* what) {
    const std::string cp = ar.ReadRawString();
    // The limit counts code page 932 bytes, before conversion. The UTF-8 result can be longer: 63
    // half-width katakana take 63 bytes here and 189 afterwards.
    if (cp.size() > maxBytes) Refuse(std::string(what) + " too long: " + std::to_string(cp.size()) + " bytes");
    // The cast matters where char is signed: a lead byte such as 0x83 would otherwise be negative,
    // count as below 0x20 and refuse Japanese text.
    for (const char c : cp)
        if (static_cast<unsigned char>(c) < 0x20) Refuse(std::string("control character in the ") + what);
    if (!pf::IsValidCp932(cp)) Refuse(std::string("not a text in code page 932: the ") + what);
    return pf::Cp932ToUtf8(cp);
}

void StoreText(pf::Archive& ar, const std::string& utf8) { ar << utf8; }

// A font the program could have written: sizes a screen font can have, a weight of 0..1000,
// bytes that are flags 0 or 1.
void LoadFont(pf::Archive& ar, pf::LogFont& lf) {
    LoadDocFont(ar, lf);
    RequireRange(lf.height, -1000, 1000, "font height");
    RequireRange(lf.width, -1000, 1000, "font width");
    RequireRange(lf.weight, 0, 1000, "font weight");
    RequireRange(lf.escapement, -3600, 3600, "font escapement");
    RequireRange(lf.orientation, -3600, 3600, "font orientation");
    RequireFlag(lf.italic, "font italic flag");
    RequireFlag(lf.underline, "font underline flag");
    RequireFlag(lf.strikeOut, "font strike-out flag");
}

bool IsOrderType(std::string_view t) { return t == "LMT" || t == "MKT" || t == "STP" || t == "STL"; }

bool IsTif(char c) { return c == 'D' || c == 'M' || c == 'S' || c == 'G' || c == 'I'; }

}  // namespace

StockBoxFuturesDocData::StockBoxFuturesDocData()
    : timeOfSaleFont(DefaultDataWindowFont()), bookFont(DefaultDataWindowFont()), level1Font(DefaultDataWindowFont()) {
    // The identity order is needed because the array starts as all zeros, which Load would refuse
    // at the second entry as a repeated 0.
    std::iota(columnOrder.begin(), columnOrder.end(), 0);
}

// A refused file opens the box from the defaults under a new name; the file stays as it is.
CStockBoxFuturesViewDoc::CStockBoxFuturesViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CStockBoxFuturesViewDoc::~CStockBoxFuturesViewDoc() = default;

// Writes the values unchecked, so whoever sets a member must keep it within the limits Load
// enforces, or the stored file is refused when read.
void CStockBoxFuturesViewDoc::Store(const StockBoxFuturesDocData& d, pf::Archive& ar) {
    StoreText(ar, d.symbol);
    StoreDocFont(ar, d.timeOfSaleFont);
    StoreDocFont(ar, d.bookFont);
    StoreDocFont(ar, d.level1Font);
    ar << d.linkId << d.alwaysOnTop;
    ar << d.showExchange << d.showMmid << d.showPrice << d.showTime << d.showVolume;
    StoreDocInts(ar, d.timeOfSaleColumnWidth);
    StoreDocInts(ar, d.columnOrder);
    ar << d.boxWidth << d.boxHeight << d.bidPaneWidth << d.bidPaneHeight << d.askPaneWidth << d.askPaneHeight
       << d.timeOfSalePaneWidth << d.timeOfSalePaneHeight;
    ar << d.priceFilterStep << d.defaultQuantity << d.quantityStep;
    StoreText(ar, d.defaultOrderType);
    ar << static_cast<uint8_t>(d.defaultTif);
    ar << d.useDefaultQuantity << d.quantityFromPosition << d.timeAndSalesEnabled;
}

// Each value is checked as soon as it is read; the first error ends the reading and the caller
// refuses the file.
void CStockBoxFuturesViewDoc::Load(StockBoxFuturesDocData& d, pf::Archive& ar) {
    // Values go straight into d, so a refusal midway leaves d part new and part old. Keeping the
    // old document intact depends on the caller loading into a separate record.
    d.symbol = LoadBoundedText(ar, kMaxSymbolBytes, "symbol");
    LoadFont(ar, d.timeOfSaleFont);
    LoadFont(ar, d.bookFont);
    LoadFont(ar, d.level1Font);
    ar >> d.linkId >> d.alwaysOnTop;
    RequireFlag(d.alwaysOnTop, "always-on-top flag");
    // The list order is the file order, and differs from the order of the column widths.
    for (int32_t* flag : {&d.showExchange, &d.showMmid, &d.showPrice, &d.showTime, &d.showVolume}) {
        ar >> *flag;
        RequireFlag(*flag, "column shown flag");
    }
    LoadDocInts(ar, d.timeOfSaleColumnWidth);
    for (const int32_t w : d.timeOfSaleColumnWidth) RequirePixels(w, "time-and-sales column width");
    LoadDocInts(ar, d.columnOrder);
    // Fifty entries, each within 0..49 and none repeated, must be a permutation. The range check
    // has to come first because the entry then indexes seen.
    std::array<bool, kColumnOrderEntries> seen{};
    for (const int32_t v : d.columnOrder) {
        RequireRange(v, 0, kColumnOrderEntries - 1, "column order entry");
        if (seen[static_cast<size_t>(v)]) Refuse("repeated column order entry: " + std::to_string(v));
        seen[static_cast<size_t>(v)] = true;
    }
    for (int32_t* size : {&d.boxWidth, &d.boxHeight, &d.bidPaneWidth, &d.bidPaneHeight, &d.askPaneWidth,
                          &d.askPaneHeight, &d.timeOfSalePaneWidth, &d.timeOfSalePaneHeight}) {
        ar >> *size;
        RequirePixels(*size, "pane size");
    }
    ar >> d.priceFilterStep >> d.defaultQuantity >> d.quantityStep;
    // The upper bound admits every int32_t, so this and the next two checks refuse just zero and
    // negative values.
    RequireRange(d.priceFilterStep, 1, INT32_MAX, "print filter");
    RequireRange(d.defaultQuantity, 1, INT32_MAX, "default quantity");
    RequireRange(d.quantityStep, 1, INT32_MAX, "quantity step");
    d.defaultOrderType = LoadBoundedText(ar, kMaxOrderTypeBytes, "order type");
    if (!IsOrderType(d.defaultOrderType)) Refuse("unknown order type: " + d.defaultOrderType);
    uint8_t tif = 0;
    ar >> tif;
    d.defaultTif = static_cast<char>(tif);
    // The byte is reported as a number, so an unprintable one stays readable: 'X' shows as 88.
    if (!IsTif(d.defaultTif)) Refuse("unknown time in force: " + std::to_string(tif));
    ar >> d.useDefaultQuantity >> d.quantityFromPosition >> d.timeAndSalesEnabled;
    RequireFlag(d.useDefaultQuantity, "default-quantity flag");
    RequireFlag(d.quantityFromPosition, "quantity-from-position flag");
    RequireFlag(d.timeAndSalesEnabled, "time-and-sales flag");
}

void CStockBoxFuturesViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<StockBoxFuturesDocData>(ar, *this, &Store, &Load);
}

std::vector<uint8_t> CStockBoxFuturesViewDoc::StoreToBytes() const {
    return StoreDocRecord<StockBoxFuturesDocData>(*this, &Store);
}

bool CStockBoxFuturesViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<StockBoxFuturesDocData>(bytes, "a futures order box", *this, &Load, error);
}

void CStockBoxFuturesViewDoc::DeleteContents() {
    // The cast limits the assignment to the record, leaving the base document's own state alone.
    // Members are overwritten in place, so pointers handed to panes stay valid.
    static_cast<StockBoxFuturesDocData&>(*this) = StockBoxFuturesDocData();
}

// The pointers lead into this document and must not outlive it.
CFuturesTimeOfSaleFields CStockBoxFuturesViewDoc::TimeOfSaleFields() {
    CFuturesTimeOfSaleFields f;
    f.paneWidth = &timeOfSalePaneWidth;
    f.paneHeight = &timeOfSalePaneHeight;
    for (size_t i = 0; i < timeOfSaleColumnWidth.size(); ++i) f.columnWidth[i] = &timeOfSaleColumnWidth[i];
    // Same order as the widths, Price first, so one index means the same column in both arrays.
    f.columnShown = {&showPrice, &showVolume, &showTime, &showMmid, &showExchange};
    // The bare pointer carries no length: there are kColumnOrderEntries values, and a pane that
    // reorders them must keep them a permutation.
    f.columnOrder = columnOrder.data();
    f.printFilter = &priceFilterStep;
    f.font = &timeOfSaleFont;
    return f;
}

CFuturesBookPaneFields CStockBoxFuturesViewDoc::BookPaneFields(bool ask) {
    CFuturesBookPaneFields f;
    f.paneWidth = ask ? &askPaneWidth : &bidPaneWidth;
    f.paneHeight = ask ? &askPaneHeight : &bidPaneHeight;
    // Both panes get the same font, so a change made through one applies to the other.
    f.font = &bookFont;
    return f;
}

std::string CStockBoxFuturesViewDoc::DocumentPath(int number) {
    return GetWindowDocumentPath(std::string(kFuturesDocumentBase) + std::to_string(number) + kFuturesExtension);
}
