/*
 * Holds the settings record of a European order box and moves it to and from an archive, in one of
 * two layouts fixed by the format given at construction. Store and Load walk the fields in the
 * same order, so a field added or moved in one needs the same change in the other. Load checks
 * values as it goes and throws pf::ArchiveError on the first bad one. Serialize and LoadFromBytes
 * therefore read into a separate record and move it over the document's settings only after the
 * whole read has succeeded.
 */
#include "eurobox/EuroBoxDoc.h"

#include <cmath>
#include <numeric>
#include <utility>

#include "shell/controls/WindowRegistry.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw pf::ArchiveError(what); }

// Both bounds are allowed values. The comparison is done in 64 bits, so int32_t fields and colours
// share one check without wrapping.
void RequireRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(std::string(what) + " out of range: " + std::to_string(v));
}

void RequireFlag(int32_t v, const char* what) { RequireRange(v, 0, 1, what); }

void RequireFinite(double v, const char* what) {
    if (!std::isfinite(v)) Refuse(std::string(what) + " is not a number");
}

// The limit counts bytes, not characters: 63 bytes pass and 64 are refused. The check comes after
// the read, so the archive has already moved past the text.
void LoadText(pf::Archive& ar, std::string& s, const char* what) {
    ar >> s;
    if (s.size() > CEuroBoxDoc::kMaxTextBytes) Refuse(std::string(what) + " too long");
    // Without the unsigned cast, a byte above 0x7F from non-ASCII text would be negative where
    // char is signed and be refused as a control character.
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20) Refuse(std::string(what) + " holds a control character");
}

// A font a font dialog could have given.
void LoadFont(pf::Archive& ar, pf::LogFont& lf) {
    LoadDocFont(ar, lf);
    RequireRange(lf.height, -1000, 1000, "font height");
    RequireRange(lf.width, -1000, 1000, "font width");
    RequireRange(lf.weight, 0, 1000, "font weight");
    RequireRange(lf.escapement, -3600, 3600, "font escapement");
    RequireRange(lf.orientation, -3600, 3600, "font orientation");
}

// Fifty entries, each within 0..49 and none repeated, must name every column once. An order
// starting 0, 1, 1 is refused at its third entry.
void RequirePermutation(const std::array<int32_t, EuroBoxDocData::kOrderEntries>& order) {
    std::array<bool, EuroBoxDocData::kOrderEntries> seen{};
    for (const int32_t v : order) {
        // Has to come before the lookup, because v is used as an index into seen.
        RequireRange(v, 0, EuroBoxDocData::kOrderEntries - 1, "column order entry");
        if (seen[static_cast<size_t>(v)]) Refuse("repeated column order entry " + std::to_string(v));
        seen[static_cast<size_t>(v)] = true;
    }
}

}  // namespace

EuroBoxDocData::EuroBoxDocData(EuroBoxDocFormat format)
    : route(format == EuroBoxDocFormat::Xetra ? "XTRA" : "ENXT"), listFont(DefaultDataWindowFont()) {
    // The header leaves both orders all zero, which RequirePermutation would refuse on reading
    // back; the identity 0..49 is a valid start.
    std::iota(bidColumnOrder.begin(), bidColumnOrder.end(), 0);
    std::iota(askColumnOrder.begin(), askColumnOrder.end(), 0);
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CEuroBoxDoc::CEuroBoxDoc(EuroBoxDocFormat format) : EuroBoxDocData(format), format_(format) {
    SetStartsFromDefaultsWhenRefused(true);
}

CEuroBoxDoc::~CEuroBoxDoc() = default;

const char* CEuroBoxDoc::KindName() const { return format_ == EuroBoxDocFormat::Xetra ? "Xetra" : "Euronext"; }
const char* CEuroBoxDoc::Extension() const { return format_ == EuroBoxDocFormat::Xetra ? ".xet" : ".eur"; }

// Checks nothing: limits are applied on reading, so whoever sets a field must keep it within what
// Load accepts.
void CEuroBoxDoc::Store(EuroBoxDocFormat format, const EuroBoxDocData& d, pf::Archive& ar) {
    ar << d.symbol << d.spareText << d.shortPriceAdjustment << d.shortPriceOffset;
    for (const double p : d.sparePrices) ar << p;
    ar << d.route << d.defaultQuantity << d.shareStep << d.sparePrice << static_cast<uint8_t>(d.timeInForce);
    ar << d.spareInt14 << d.spareInt15;
    StoreDocFont(ar, d.listFont);
    ar << d.orderPaneHidden;
    // This int shifts everything after it, so a file has to be read with the format that wrote it.
    if (format == EuroBoxDocFormat::Xetra) ar << d.xetraPaneInt;
    ar << d.quotePaneHidden << d.bookHidden << d.linkId << d.qualifier << d.orderType << d.spareInt23
       << d.spareInt24 << d.alwaysOnTop;
    for (size_t i = 0; i < kColumns; ++i) ar << d.bidColumnWidths[i] << d.askColumnWidths[i];
    for (size_t i = 0; i < kOrderEntries; ++i) ar << d.bidColumnOrder[i] << d.askColumnOrder[i];
    ar << d.timeInForceMinutes << d.country;
    for (const pf::COLORREF c : d.levelColors) StoreDocColour(ar, c);
    ar << d.useDefaultQuantity << d.quantityFromPosition;
}

// Fills d field by field, so a throw leaves it half read; callers pass a scratch record.
void CEuroBoxDoc::Load(EuroBoxDocFormat format, EuroBoxDocData& d, pf::Archive& ar) {
    LoadText(ar, d.symbol, "symbol");
    LoadText(ar, d.spareText, "spare text");
    ar >> d.shortPriceAdjustment >> d.shortPriceOffset;
    RequireFlag(d.shortPriceAdjustment, "short price adjustment");
    RequireFinite(d.shortPriceOffset, "short price offset");
    for (double& p : d.sparePrices) {
        ar >> p;
        RequireFinite(p, "spare price");
    }
    LoadText(ar, d.route, "route");
    // Read as one unsigned byte to match the cast in Store, then turned back into a char; any
    // value is accepted.
    uint8_t tif = 0;
    ar >> d.defaultQuantity >> d.shareStep >> d.sparePrice >> tif;
    RequireRange(d.defaultQuantity, 0, INT32_MAX, "default quantity");
    RequireRange(d.shareStep, 0, INT32_MAX, "share step");
    RequireFinite(d.sparePrice, "spare price");
    d.timeInForce = static_cast<char>(tif);
    ar >> d.spareInt14 >> d.spareInt15;
    LoadFont(ar, d.listFont);
    ar >> d.orderPaneHidden;
    if (format == EuroBoxDocFormat::Xetra) ar >> d.xetraPaneInt;
    ar >> d.quotePaneHidden >> d.bookHidden >> d.linkId;
    RequireFlag(d.orderPaneHidden, "order pane switch");
    RequireFlag(d.quotePaneHidden, "quote pane switch");
    RequireFlag(d.bookHidden, "book switch");
    LoadText(ar, d.qualifier, "qualifier");
    LoadText(ar, d.orderType, "order type");
    ar >> d.spareInt23 >> d.spareInt24 >> d.alwaysOnTop;
    RequireFlag(d.alwaysOnTop, "always-on-top switch");
    for (size_t i = 0; i < kColumns; ++i) {
        ar >> d.bidColumnWidths[i] >> d.askColumnWidths[i];
        RequireRange(d.bidColumnWidths[i], 0, kMaxPixels, "column width");
        RequireRange(d.askColumnWidths[i], 0, kMaxPixels, "column width");
    }
    for (size_t i = 0; i < kOrderEntries; ++i) ar >> d.bidColumnOrder[i] >> d.askColumnOrder[i];
    // A repeat can only be found across the whole array, so the orders are checked after the loop.
    RequirePermutation(d.bidColumnOrder);
    RequirePermutation(d.askColumnOrder);
    ar >> d.timeInForceMinutes;
    RequireRange(d.timeInForceMinutes, 0, INT32_MAX, "time-in-force minutes");
    LoadText(ar, d.country, "country");
    for (pf::COLORREF& c : d.levelColors) {
        c = LoadDocColour(ar);
        RequireRange(static_cast<int64_t>(c), 0, 0xFFFFFF, "level colour");
    }
    ar >> d.useDefaultQuantity >> d.quantityFromPosition;
    RequireFlag(d.useDefaultQuantity, "use-default-quantity switch");
    RequireFlag(d.quantityFromPosition, "quantity-from-position switch");
}

void CEuroBoxDoc::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        Store(format_, *this, ar);
        return;
    }
    // Starts from the format's defaults, so a field the layout lacks, such as xetraPaneInt in a
    // Euronext file, keeps its default.
    EuroBoxDocData loaded(format_);
    Load(format_, loaded, ar);
    // Assigning through the base type replaces the settings alone; format_ and the CDataWindowDoc
    // part stay as they are.
    static_cast<EuroBoxDocData&>(*this) = std::move(loaded);
}

std::vector<uint8_t> CEuroBoxDoc::StoreToBytes() const {
    pf::Archive ar = pf::Archive::ForStoring();
    Store(format_, *this, ar);
    return ar.Bytes();
}

bool CEuroBoxDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    EuroBoxDocData loaded(format_);
    const char* what = format_ == EuroBoxDocFormat::Xetra ? "a Xetra box" : "a Euronext box";
    const EuroBoxDocFormat format = format_;
    if (!ReadWholeDocument(bytes, what, [&](pf::Archive& ar) { Load(format, loaded, ar); }, error)) return false;
    static_cast<EuroBoxDocData&>(*this) = std::move(loaded);
    return true;
}

// The defaults are rebuilt for the document's own format, so the route returns to "XTRA" or "ENXT"
// to match.
void CEuroBoxDoc::DeleteContents() { static_cast<EuroBoxDocData&>(*this) = EuroBoxDocData(format_); }

// For a Xetra document, number 3 gives the file name "Xetra3.xet".
std::string CEuroBoxDoc::DocumentPath(int number) const {
    return GetWindowDocumentPath(std::string(KindName()) + std::to_string(number) + Extension());
}
