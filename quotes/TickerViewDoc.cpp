/*
 * Holds one ticker window's settings and symbols in a single Data value and turns that value into
 * a byte stream and back. Store and Load must stay mirror images, because the stream carries bare
 * values in a fixed order; both the framework's serialization and the byte-level calls go through
 * them. Loading fills a fresh Data and moves it into place as the last step, so an error thrown on
 * the way leaves the document unchanged.
 */
#include "quotes/TickerViewDoc.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "shell/controls/SessionState.h"

namespace {

// Red sits in the low byte: Rgb(255, 0, 0) is 0x0000FF and Rgb(0, 255, 0) is 0x00FF00.
constexpr pf::COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<pf::COLORREF>(r | (g << 8) | (b << 16));
}
constexpr pf::COLORREF kRed = Rgb(255, 0, 0);
constexpr pf::COLORREF kGreen = Rgb(0, 255, 0);
constexpr pf::COLORREF kWhite = Rgb(255, 255, 255);

bool InColumnRange(int col) { return col >= kTkSymbol && col <= kTkCurrency; }
// Column 0 has no slot, so kTkPrice (2) maps to slot 1. Check InColumnRange first: column 0 would
// wrap to a huge index.
size_t Index(int col) { return static_cast<size_t>(col - kTkSymbol); }

void StoreColor(pf::Archive& ar, pf::COLORREF c) { ar << static_cast<uint32_t>(c); }
// Read through a uint32_t so that the stored width stays 32 bits, matching StoreColor.
void LoadColor(pf::Archive& ar, pf::COLORREF& c) {
    uint32_t v = 0;
    ar >> v;
    c = static_cast<pf::COLORREF>(v);
}

// The file keeps the first six shown flags and widths each in an order of its own.
constexpr int kShownOrder[] = {kTkSymbol, kTkPrice, kTkVolume, kTkTime, kTkExchange, kTkMmid};
// Differs from kShownOrder in its last two entries. Reordering either list would swap values read
// from existing files. Currency is in neither, as its width and flag follow the column order in
// the stream.
constexpr int kWidthOrder[] = {kTkSymbol, kTkPrice, kTkVolume, kTkTime, kTkMmid, kTkExchange};

int32_t ClampStep(int32_t v) { return std::clamp(v, CTickerViewDoc::kMinPriceStep, CTickerViewDoc::kMaxPriceStep); }

}  // namespace

// The colours follow TickerColor: trades at or below the bid red, at or above the ask green,
// between them white; bids green and asks red on both levels.
CTickerViewDoc::Data::Data()
    : font(DefaultDataWindowFont()),
      colors{kRed, kRed, kGreen, kGreen, kWhite, kGreen, kRed, kGreen, kRed} {}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CTickerViewDoc::CTickerViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CTickerViewDoc::~CTickerViewDoc() = default;

// Takes the four flags as given, without checking that just one is set.
void CTickerViewDoc::SetMmidFilter(int32_t all, int32_t ecnOnly, int32_t exceptEcn, int32_t one) {
    d_.mmidAll = all;
    d_.mmidEcnOnly = ecnOnly;
    d_.mmidExceptEcn = exceptEcn;
    d_.mmidOne = one;
}

void CTickerViewDoc::SetPriceStep(int32_t v) { d_.priceStep = ClampStep(v); }

pf::COLORREF CTickerViewDoc::GetColor(int which) const {
    return which >= 0 && which < kTickerColors ? d_.colors[static_cast<size_t>(which)] : 0;
}
void CTickerViewDoc::SetColor(int which, pf::COLORREF c) {
    if (which >= 0 && which < kTickerColors) d_.colors[static_cast<size_t>(which)] = c;
}

int32_t CTickerViewDoc::GetShown(int col) const { return InColumnRange(col) ? d_.shown[Index(col)] : 0; }
void CTickerViewDoc::SetShown(int col, int32_t v) {
    if (InColumnRange(col)) d_.shown[Index(col)] = v;
}
int32_t CTickerViewDoc::GetWidth(int col) const { return InColumnRange(col) ? d_.width[Index(col)] : 0; }
void CTickerViewDoc::SetWidth(int col, int32_t v) {
    if (InColumnRange(col)) d_.width[Index(col)] = v;
}

// The values are not checked here, but Load refuses an order with a repeated or out-of-range
// entry. Callers should therefore pass a complete order of 0 to 7, or the saved file will not load
// again.
void CTickerViewDoc::SetColumnOrder(std::span<const int> order) {
    const size_t n = std::min(order.size(), static_cast<size_t>(kTickerHeaderColumns));
    for (size_t i = 0; i < n; ++i) d_.columnOrder[i] = order[i];
}

// The result points into the list and is valid only while that entry stays in it.
const CTickerSymbol* CTickerViewDoc::FindSymbol(std::string_view key) const {
    for (const auto& s : d_.symbols)
        if (s && s->GetSymbol() == key) return s.get();
    return nullptr;
}

void CTickerViewDoc::Store(const Data& d, pf::Archive& ar) {
    ar << d.reserved << d.level1 << d.level2 << d.showTrades << d.showBids << d.showAsks;
    for (int c : kShownOrder) ar << d.shown[Index(c)];
    StoreDocFont(ar, d.font);
    ar << d.minSize;
    for (pf::COLORREF c : d.colors) StoreColor(ar, c);
    ar << d.mmidAll << d.mmidEcnOnly << d.mmidExceptEcn << d.mmidOne << d.mmidText << d.linkId;
    StoreColor(ar, d.background);
    ar << d.alwaysOnTop << d.priceStep;
    for (int c : kWidthOrder) ar << d.width[Index(c)];
    for (int32_t v : d.columnOrder) ar << v;
    ar << d.width[Index(kTkCurrency)] << d.shown[Index(kTkCurrency)];
    StoreTickerSymbolList(ar, d.symbols);
}

void CTickerViewDoc::Load(Data& d, pf::Archive& ar) {
    ar >> d.reserved >> d.level1 >> d.level2 >> d.showTrades >> d.showBids >> d.showAsks;
    for (int c : kShownOrder) ar >> d.shown[Index(c)];
    LoadDocFont(ar, d.font);
    ar >> d.minSize;
    for (pf::COLORREF& c : d.colors) LoadColor(ar, c);
    ar >> d.mmidAll >> d.mmidEcnOnly >> d.mmidExceptEcn >> d.mmidOne >> d.mmidText >> d.linkId;
    LoadColor(ar, d.background);
    ar >> d.alwaysOnTop >> d.priceStep;
    // A stored 250 becomes 99 and a stored 0 becomes 1, so a bad step alone does not refuse the
    // file.
    d.priceStep = ClampStep(d.priceStep);
    for (int c : kWidthOrder) ar >> d.width[Index(c)];
    // Eight entries, all within 0 to 7 and none repeated, can only be a full order. An order
    // starting 0, 1, 1 fails at its third entry.
    std::array<bool, kTickerHeaderColumns> seen{};
    for (int32_t& v : d.columnOrder) {
        ar >> v;
        // The header always has its eight columns, each once.
        if (v < 0 || v >= kTickerHeaderColumns || seen[static_cast<size_t>(v)])
            throw pf::ArchiveError("not a ticker document: column order entry " + std::to_string(v));
        seen[static_cast<size_t>(v)] = true;
    }
    ar >> d.width[Index(kTkCurrency)] >> d.shown[Index(kTkCurrency)];
    d.symbols = LoadTickerSymbolList(ar);
}

void CTickerViewDoc::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        Store(d_, ar);
        return;
    }
    // Into a copy: a file that fails half-way changes nothing.
    Data loaded;
    Load(loaded, ar);
    d_ = std::move(loaded);
}

void CTickerViewDoc::DeleteContents() { d_ = Data(); }

std::vector<uint8_t> CTickerViewDoc::StoreToBytes() const {
    pf::Archive ar = pf::Archive::ForStoring();
    Store(d_, ar);
    return ar.Bytes();
}

bool CTickerViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    try {
        pf::Archive ar = pf::Archive::ForLoading(bytes);
        Data loaded;
        Load(loaded, ar);
        // Serialize makes no such check; here the bytes must be one whole document. It stands
        // before the move, so trailing data also leaves the old settings in place.
        if (!ar.AtEnd())
            throw pf::ArchiveError("not a ticker document: data after the symbol list (" +
                                   std::to_string(ar.Remaining()) + " bytes)");
        d_ = std::move(loaded);
        return true;
    } catch (const std::exception& e) {   // ArchiveError, or an allocation the file asked for
        if (error != nullptr) *error = e.what();
        return false;
    }
}

bool CTickerViewDoc::OnSaveDocument(const std::string& path) {
    if (CDataWindowDoc::OnSaveDocument(path)) return true;
    // The failure is logged and still returned as false, so the caller can react to it as well.
    WriteConnectionLog("ticker document not written: " + path +
                       (m_strLastError.empty() ? std::string() : " (" + m_strLastError + ")"));
    return false;
}
