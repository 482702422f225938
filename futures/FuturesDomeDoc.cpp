/*
 * Turns the settings record of a futures DOM window into a flat run of archive fields and back,
 * and checks the values on the way in. Serialize, StoreToBytes and LoadFromBytes hand the same
 * Store and Load pair to the shared record helpers, so both routes use one layout. That layout is
 * held only by the order of the statements: Store and Load, and StoreFont and LoadFont below them,
 * have to change together. Reading stops at the first bad value with an exception, while writing
 * checks nothing.
 */
#include "futures/FuturesDomeDoc.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/base/Codepage.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// Half-width katakana (0xA1 to 0xDF) lie between the two ranges and are single bytes. A trail byte
// can also fall inside these ranges, so the test only holds when the text is walked from its
// start.
bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Leaves by exception, so callers need no error path. Fields read before the throw stay in the
// record that was being filled.
[[noreturn]] void Refuse(const char* what, int32_t v) {
    throw pf::ArchiveError(std::string(what) + " out of range: " + std::to_string(v));
}

// Both bounds are allowed values.
void RequireRange(int32_t v, int32_t lo, int32_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(what, v);
}

void RequireFlag(int32_t v, const char* what) { RequireRange(v, 0, 1, what); }

void RequirePixels(int32_t v, const char* what) { RequireRange(v, 0, CFuturesDomeDoc::kMaxPixels, what); }

// The casts to int32_t fix the stored width of these fields whatever type LogFont uses for them.
// The face goes out as a raw block of kDocFaceBytes with no length in front.
void StoreFont(pf::Archive& ar, const pf::LogFont& lf, const std::array<uint8_t, kDocFaceBytes>& kept) {
    const std::array<uint8_t, kDocFaceBytes> face = FuturesDomeFaceField(lf, kept);
    ar << lf.charSet << lf.clipPrecision << static_cast<int32_t>(lf.escapement);
    ar.Write(face.data(), face.size());
    ar << static_cast<int32_t>(lf.height) << lf.italic << static_cast<int32_t>(lf.orientation) << lf.outPrecision
       << lf.pitchAndFamily << lf.quality << lf.strikeOut << lf.underline << static_cast<int32_t>(lf.weight)
       << static_cast<int32_t>(lf.width);
}

// A font the program could have written: sizes a screen font can have, a weight of 0..1000.
void LoadFont(pf::Archive& ar, pf::LogFont& lf, std::array<uint8_t, kDocFaceBytes>& kept) {
    // These five are read as 32-bit values to match StoreFont, and reach the font only after their
    // range checks have passed.
    int32_t escapement = 0, height = 0, orientation = 0, weight = 0, width = 0;
    ar >> lf.charSet >> lf.clipPrecision >> escapement;
    ar.Read(kept.data(), kept.size());
    ar >> height >> lf.italic >> orientation >> lf.outPrecision >> lf.pitchAndFamily >> lf.quality >> lf.strikeOut >>
        lf.underline >> weight >> width;
    // Negative heights are allowed because, as in a Windows LOGFONT, they ask for a character
    // height instead of a cell height.
    RequireRange(height, -1000, 1000, "font height");
    RequireRange(width, -1000, 1000, "font width");
    RequireRange(weight, 0, 1000, "font weight");
    RequireRange(escapement, -3600, 3600, "font escapement");
    RequireRange(orientation, -3600, 3600, "font orientation");
    lf.escapement = escapement;
    lf.height = height;
    lf.orientation = orientation;
    lf.weight = weight;
    lf.width = width;
    // A field without a terminator is taken as a name of full length, so the conversion never
    // reads past the array.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(kept.data(), 0, kept.size()));
    const size_t n = nul != nullptr ? static_cast<size_t>(nul - kept.data()) : kept.size();
    lf.faceName = pf::Cp932ToUtf8(std::string_view(reinterpret_cast<const char*>(kept.data()), n));
}

}  // namespace

// Builds the face field to store from the font's UTF-8 name and the bytes last read. A changed
// name is cut to fit with its terminator, and the bytes behind the terminator stay as they were in
// `kept`.
std::array<uint8_t, kDocFaceBytes> FuturesDomeFaceField(const pf::LogFont& lf,
                                                        const std::array<uint8_t, kDocFaceBytes>& kept) {
    const std::string cp = pf::Utf8ToCp932(lf.faceName);
    // An unchanged face keeps its field exactly as read, even one that fills all 32 bytes.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(kept.data(), 0, kept.size()));
    const size_t keptLength = nul != nullptr ? static_cast<size_t>(nul - kept.data()) : kept.size();
    // Without this return, a name filling all 32 bytes would be cut to 31 or fewer on the next
    // save, although nobody changed it. An empty name goes on and is stored as a terminator in the
    // first byte.
    if (!cp.empty() && cp.size() == keptLength && std::memcmp(cp.data(), kept.data(), keptLength) == 0) return kept;
    size_t n = 0;
    while (n < cp.size()) {
        const size_t len = IsCp932LeadByte(static_cast<uint8_t>(cp[n])) ? 2 : 1;
        // Stops before a character that would not fit whole, keeping one byte for the terminator.
        // With 30 single bytes followed by a double-byte character, 30 + 2 exceeds 31, so n stays
        // 30 and the terminator goes to index 30.
        if (n + len > kDocFaceBytes - 1) break;
        n += len;
    }
    std::array<uint8_t, kDocFaceBytes> out = kept;
    std::memcpy(out.data(), cp.data(), n);
    out[n] = 0;
    return out;
}

FuturesDomeDocData::FuturesDomeDocData()
    : timeOfSaleFont(DefaultDataWindowFont()), ladderFont(DefaultDataWindowFont()), domFont(DefaultDataWindowFont()) {
    // Starts with each column at its own place (0, 1, 2 and so on). The order has to be free of
    // repeats, since Load refuses a record in which an entry occurs twice.
    std::iota(timeOfSaleColumnOrder.begin(), timeOfSaleColumnOrder.end(), 0);
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CFuturesDomeDoc::CFuturesDomeDoc() { SetStartsFromDefaultsWhenRefused(true); }
CFuturesDomeDoc::~CFuturesDomeDoc() = default;

// Fields carry no tags or names, so inserting, removing or moving one shifts everything read after
// it.
void CFuturesDomeDoc::Store(const FuturesDomeDocData& d, pf::Archive& ar) {
    ar << d.symbol;
    StoreFont(ar, d.timeOfSaleFont, d.timeOfSaleFaceBytes);
    ar << d.layoutId << d.alwaysOnTop;
    ar << d.timeOfSaleShowExchange << d.timeOfSaleShowMmid << d.timeOfSaleShowPrice << d.timeOfSaleShowTime
       << d.timeOfSaleShowVolume;
    StoreDocInts(ar, d.timeOfSaleColumnWidth);
    StoreDocInts(ar, d.timeOfSaleColumnOrder);
    ar << d.domPaneWidth << d.domPaneHeight << d.depthPaneWidth << d.depthPaneHeight << d.timeOfSalePaneWidth
       << d.timeOfSalePaneHeight;
    ar << d.printFilter;
    StoreFont(ar, d.ladderFont, d.ladderFaceBytes);
    StoreFont(ar, d.domFont, d.domFaceBytes);
    StoreDocInts(ar, d.ladderColumnWidth);
    ar << d.defaultQuantity << d.quantityStep << d.quantityFollowsPosition << d.useDefaultQuantity
       << d.ladderOrderEntry;
    ar << d.timeOfSaleEnabled << d.hideButtons;
}

// Each value is checked as soon as it is read; the first error ends the reading and the caller
// refuses the file.
void CFuturesDomeDoc::Load(FuturesDomeDocData& d, pf::Archive& ar) {
    ar >> d.symbol;
    if (d.symbol.size() > kMaxSymbolBytes) Refuse("symbol length", static_cast<int32_t>(d.symbol.size()));
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control characters.
    for (const char c : d.symbol)
        if (static_cast<unsigned char>(c) < 0x20) Refuse("symbol character", static_cast<unsigned char>(c));
    LoadFont(ar, d.timeOfSaleFont, d.timeOfSaleFaceBytes);
    ar >> d.layoutId >> d.alwaysOnTop;
    RequireFlag(d.alwaysOnTop, "always-on-top flag");
    for (int32_t* flag : {&d.timeOfSaleShowExchange, &d.timeOfSaleShowMmid, &d.timeOfSaleShowPrice,
                          &d.timeOfSaleShowTime, &d.timeOfSaleShowVolume}) {
        ar >> *flag;
        RequireFlag(*flag, "column shown flag");
    }
    LoadDocInts(ar, d.timeOfSaleColumnWidth);
    for (const int32_t w : d.timeOfSaleColumnWidth) RequirePixels(w, "time-and-sales column width");
    LoadDocInts(ar, d.timeOfSaleColumnOrder);
    // Marks the columns already met. The range check must come before the lookup because the value
    // is used as an index; an order beginning 0, 2, 2 is refused at its third entry.
    std::array<bool, kColumnOrderEntries> seen{};
    for (const int32_t v : d.timeOfSaleColumnOrder) {
        RequireRange(v, 0, kColumnOrderEntries - 1, "column order entry");
        if (seen[static_cast<size_t>(v)]) Refuse("repeated column order entry", v);
        seen[static_cast<size_t>(v)] = true;
    }
    for (int32_t* size : {&d.domPaneWidth, &d.domPaneHeight, &d.depthPaneWidth, &d.depthPaneHeight,
                          &d.timeOfSalePaneWidth, &d.timeOfSalePaneHeight}) {
        ar >> *size;
        RequirePixels(*size, "pane size");
    }
    ar >> d.printFilter;
    // The upper bound is the largest int32_t, so only zero and negative values can fail here. The
    // same goes for the default quantity and the quantity step below.
    RequireRange(d.printFilter, 1, INT32_MAX, "print filter");
    LoadFont(ar, d.ladderFont, d.ladderFaceBytes);
    LoadFont(ar, d.domFont, d.domFaceBytes);
    LoadDocInts(ar, d.ladderColumnWidth);
    for (const int32_t w : d.ladderColumnWidth) RequirePixels(w, "ladder column width");
    ar >> d.defaultQuantity >> d.quantityStep >> d.quantityFollowsPosition >> d.useDefaultQuantity >>
        d.ladderOrderEntry;
    RequireRange(d.defaultQuantity, 1, INT32_MAX, "default quantity");
    RequireRange(d.quantityStep, 1, INT32_MAX, "quantity step");
    RequireFlag(d.quantityFollowsPosition, "quantity-follows-position flag");
    RequireFlag(d.useDefaultQuantity, "default-quantity flag");
    RequireFlag(d.ladderOrderEntry, "ladder order-entry flag");
    ar >> d.timeOfSaleEnabled >> d.hideButtons;
    RequireFlag(d.timeOfSaleEnabled, "time-and-sales flag");
    RequireFlag(d.hideButtons, "hide-buttons flag");
}

void CFuturesDomeDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<FuturesDomeDocData>(ar, *this, &Store, &Load);
}

std::vector<uint8_t> CFuturesDomeDoc::StoreToBytes() const {
    return StoreDocRecord<FuturesDomeDocData>(*this, &Store);
}

bool CFuturesDomeDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<FuturesDomeDocData>(bytes, "a futures DOM", *this, &Load, error);
}

// Assigns only the settings part of the object, so the document's own state, such as the
// start-from-defaults choice made in the constructor, is left alone. The kept face bytes are reset
// along with the fonts.
void CFuturesDomeDoc::DeleteContents() { static_cast<FuturesDomeDocData&>(*this) = FuturesDomeDocData(); }

// The number follows the kind name directly, without padding or separator, and the extension
// constant has to bring its own dot.
std::string CFuturesDomeDoc::DocumentPath(int number) {
    return GetWindowDocumentPath(std::string(kFuturesDomeKindName) + std::to_string(number) + kFuturesDomeExtension);
}
