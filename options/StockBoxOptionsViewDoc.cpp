/*
 * Saves, checks and restores the settings of an option-chain window as a plain run of values
 * without tags. Store and Load are static functions over OptionChainDocData; Serialize,
 * StoreToBytes and LoadFromBytes pass them to shared record helpers, so the archive and byte paths
 * use one format and one set of checks. A value has no mark but its position, so Store and Load
 * must change together, item for item and type for type. A value that fails a check ends Load with
 * a pf::ArchiveError.
 */
#include "options/StockBoxOptionsViewDoc.h"

#include <numeric>
#include <utility>

#include "net/Subscriptions.h"

namespace {

[[noreturn]] void Refuse(const char* what, int64_t v) {
    throw pf::ArchiveError(std::string(what) + " out of range: " + std::to_string(v));
}

// Both bounds are inclusive. The 64-bit parameters take the int32_t fields and the lists-shown
// byte without narrowing.
void RequireRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(what, v);
}

// Fifty entries, each within 0..49 and none repeated, must be a permutation, so no separate test
// for a missing column is needed. The range check has to come first because the value then indexes
// `seen`.
void RequireOrder(const std::array<int32_t, OptionChainDocData::kOrderEntries>& order) {
    std::array<bool, OptionChainDocData::kOrderEntries> seen{};
    for (const int32_t v : order) {
        RequireRange(v, 0, OptionChainDocData::kOrderEntries - 1, "column order entry");
        if (seen[static_cast<size_t>(v)]) Refuse("repeated column order entry", v);
        seen[static_cast<size_t>(v)] = true;
    }
}

}  // namespace

// The widths come out as 80, 70, 90, then nine of 70, and 90 for the last column. The puts copy
// follows the calls adjustments so that both lists start alike, and the identity orders satisfy
// RequireOrder.
OptionChainDocData::OptionChainDocData() : font(DefaultDataWindowFont()) {
    callsColumnWidth.fill(70);
    callsColumnWidth.front() = 80;
    callsColumnWidth[2] = 90;   // the expiration date, "DEC 18 2026", whole
    callsColumnWidth.back() = 90;
    putsColumnWidth = callsColumnWidth;
    std::iota(putsColumnOrder.begin(), putsColumnOrder.end(), 0);
    std::iota(callsColumnOrder.begin(), callsColumnOrder.end(), 0);
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CStockBoxOptionsViewDoc::CStockBoxOptionsViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CStockBoxOptionsViewDoc::~CStockBoxOptionsViewDoc() = default;

void CStockBoxOptionsViewDoc::Store(const OptionChainDocData& d, pf::Archive& ar) {
    StoreDocFont(ar, d.font);
    ar << d.symbol;
    ar << d.linkId;
    ar << d.tifSelection << d.qualifierSelection << d.orderTypeSelection << d.openCloseSelection
       << d.exchangeSelection << d.monthSelection << d.chainCount;
    ar << d.alwaysOnTop;
    // The two orders are interleaved, calls entry before puts entry, while the widths below are
    // written as two whole arrays.
    for (size_t i = 0; i < kOrderEntries; ++i) ar << d.callsColumnOrder[i] << d.putsColumnOrder[i];
    StoreDocInts(ar, d.callsColumnWidth);
    StoreDocInts(ar, d.putsColumnWidth);
    ar << d.quantity << d.spare1 << d.spare2;
    ar << d.listsShown;
    ar << d.userEnterQuantity << d.openPosition << d.defaultQuantity;
}

// Each value is checked as soon as it is read; the first error refuses the file.
void CStockBoxOptionsViewDoc::Load(OptionChainDocData& d, pf::Archive& ar) {
    // Load fills `d` as it reads, so a throw leaves it partly changed; a caller that must keep its
    // old settings has to pass a scratch record.
    LoadDocFont(ar, d.font);
    RequireRange(d.font.height, -1000, 1000, "font height");
    RequireRange(d.font.width, -1000, 1000, "font width");
    RequireRange(d.font.weight, 0, 1000, "font weight");
    ar >> d.symbol;
    if (d.symbol.size() > kMaxSymbolBytes) Refuse("symbol length", static_cast<int64_t>(d.symbol.size()));
    // An empty symbol is accepted and means no underlying is set. The 0 is only a filler for the
    // message, as no number describes a bad character.
    if (!d.symbol.empty() && !IsSubscribableSymbol(d.symbol)) Refuse("symbol character", 0);
    ar >> d.linkId;
    ar >> d.tifSelection >> d.qualifierSelection >> d.orderTypeSelection >> d.openCloseSelection >>
        d.exchangeSelection >> d.monthSelection >> d.chainCount;
    // The limits follow the item counts: two time-in-force items allow 0 and 1, one qualifier item
    // allows only 0. A combo that gains an item needs its constant raised, or files saved with the
    // new selection are refused.
    RequireRange(d.tifSelection, 0, kTifItems - 1, "time-in-force selection");
    RequireRange(d.qualifierSelection, 0, kQualifierItems - 1, "qualifier selection");
    RequireRange(d.orderTypeSelection, 0, kOrderTypeItems - 1, "order type selection");
    RequireRange(d.openCloseSelection, 0, kOpenCloseItems - 1, "open/close selection");
    RequireRange(d.exchangeSelection, 0, kExchangeItems - 1, "exchange selection");
    RequireRange(d.monthSelection, 0, kMonthItems - 1, "month selection");
    RequireRange(d.chainCount, 0, 99, "chain count");
    ar >> d.alwaysOnTop;
    RequireRange(d.alwaysOnTop, 0, 1, "always-on-top flag");
    for (size_t i = 0; i < kOrderEntries; ++i) ar >> d.callsColumnOrder[i] >> d.putsColumnOrder[i];
    // Both arrays must be complete before either check, since their entries arrive in pairs.
    RequireOrder(d.callsColumnOrder);
    RequireOrder(d.putsColumnOrder);
    LoadDocInts(ar, d.callsColumnWidth);
    LoadDocInts(ar, d.putsColumnWidth);
    for (const int32_t w : d.callsColumnWidth) RequireRange(w, 0, kMaxPixels, "calls column width");
    for (const int32_t w : d.putsColumnWidth) RequireRange(w, 0, kMaxPixels, "puts column width");
    ar >> d.quantity >> d.spare1 >> d.spare2;
    ar >> d.listsShown;
    // Two bits give four valid values: 0 shows neither list, 1 puts, 2 calls, 3 both.
    RequireRange(d.listsShown, 0, 3, "lists-shown byte");
    ar >> d.userEnterQuantity >> d.openPosition >> d.defaultQuantity;
    RequireRange(d.userEnterQuantity, 0, 1, "user-enter-quantity flag");
    RequireRange(d.openPosition, 0, 1, "open-position flag");
    RequireRange(d.defaultQuantity, 0, INT32_MAX, "default quantity");
}

void CStockBoxOptionsViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<OptionChainDocData>(ar, *this, &Store, &Load);
}

std::vector<uint8_t> CStockBoxOptionsViewDoc::StoreToBytes() const {
    return StoreDocRecord<OptionChainDocData>(*this, &Store);
}

bool CStockBoxOptionsViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<OptionChainDocData>(bytes, "an option chain", *this, &Load, error);
}

// Assigning through the base-class reference resets just the settings part and leaves the
// CDataWindowDoc state alone; a field added to the struct is reset here without further code.
void CStockBoxOptionsViewDoc::DeleteContents() { static_cast<OptionChainDocData&>(*this) = OptionChainDocData(); }
