/*
 * Holds one market view's settings and symbol rows and turns them into a byte stream and back.
 * Store and Load walk the same fields in the same order, driven by shared column lists, so a
 * change to one needs the same change in the other. Both ways in, Serialize and LoadFromBytes,
 * read into a temporary Data and move it over the live one only after all checks have passed. That
 * move and DeleteContents destroy the old rows, so row pointers taken earlier must not be kept.
 * The map lock guards each store and each replacement.
 */
#include "quotes/MarketViewDoc.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/base/Codepage.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr pf::COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Red is the low byte, as COLORREF has it: Rgb(0, 128, 0) is 0x008000.
    return static_cast<pf::COLORREF>(r | (g << 8) | (b << 16));
}

// Show flags and widths, each group in the order the file holds it (Currency comes last, apart).
constexpr int kShowGroups[] = {
    kMvSymbol, kMvName, kMvLast, kMvPreCls, kMvOpen, kMvHi, kMvLow, kMvChangeClose,
    kMvPctChangeClose, kMvChangeOpen, kMvPctChangeOpen, kMvVolume, kMvAsk, kMvBid, kMvTime,
    kMvYrHigh, kMvYrLow, kMvEarnShr,
    kMvDivShr, kMvYield, kMvAvgVol, kMvAskSize, kMvBidSize,
    kMvPE, kMvMktCap,
    kMvHiApp, kMvLowApp, kMvVWAP};
// Widths do not follow the order of the show flags: the ask and bid sizes come right after Bid,
// and the time after Low App. Storing and loading both use these lists, so reordering one changes
// the file format.
constexpr int kWidthGroups[] = {
    kMvSymbol, kMvName, kMvLast, kMvPreCls, kMvOpen, kMvHi, kMvLow, kMvChangeClose,
    kMvPctChangeClose, kMvChangeOpen, kMvPctChangeOpen, kMvVolume, kMvAsk, kMvBid,
    kMvAskSize, kMvBidSize, kMvHiApp, kMvLowApp,
    kMvTime, kMvYrHigh, kMvYrLow, kMvEarnShr, kMvPE, kMvMktCap, kMvDivShr, kMvYield, kMvAvgVol,
    kMvVWAP};
// Each list must name 28 columns, all but Currency. The check catches a forgotten column but not
// one listed twice in place of another.
static_assert(std::size(kShowGroups) == kMarketViewColumns - 1);
static_assert(std::size(kWidthGroups) == kMarketViewColumns - 1);

bool InColumnRange(int col) { return col >= 0 && col < kMarketViewColumns; }

void StoreColor(pf::Archive& ar, pf::COLORREF c) { ar << static_cast<uint32_t>(c); }
void LoadColor(pf::Archive& ar, pf::COLORREF& c) {
    uint32_t v = 0;
    ar >> v;
    c = static_cast<pf::COLORREF>(v);
}

}  // namespace

// Entries stand in enum order; one inserted out of step would shift the titles, widths and sort
// rules of those after it.
const std::array<MarketViewColumnInfo, kMarketViewColumns> kMarketViewColumnTable = {{
    // A price column holds a five-figure futures price at four decimals ("21011.5000", 75 px with
    // the cell's padding in the list font): 70 px cut it.
    {"Symbol", false, true, 70, false},
    {"Name", false, false, 180, false},
    {"Last", true, true, 80, true},
    {"Pre_Cls", true, true, 80, true},
    {"Open", true, false, 80, true},
    {"Hi", true, true, 80, true},
    {"Low", true, true, 80, true},
    {"Change Close", true, true, 80, true},
    {"%Change Close", true, true, 96, true},
    {"Change Open", true, true, 80, true},
    {"%Change Open", true, true, 96, true},
    {"Volume", true, true, 90, true},
    {"Ask", true, true, 80, true},
    {"Bid", true, true, 80, true},
    {"Ask Size", true, true, 70, true},
    {"Bid Size", true, true, 70, true},
    {"Hi App", true, true, 80, true},
    {"Low App", true, true, 80, true},
    {"Time", true, false, 70, false},
    // Held as numbers, so they sort as numbers (10.5 after 9).
    {"Yr_High", true, false, 80, true},
    {"Yr_Low", true, false, 80, true},
    {"Earn/Shr", true, false, 70, true},
    {"P/E", true, false, 80, true},
    {"Mkt_Cap", true, false, 80, false},
    {"Div/Shr", true, false, 80, true},
    {"Yield", true, false, 80, true},
    {"Avg_Vol", true, false, 80, false},
    {"VWAP", true, true, 80, true},
    {"Currency", false, false, 80, false},
}};

// ---- the symbol map ----

size_t CMarketViewRowMap::BucketOf(std::string_view key) {
    // The framework hashed the code-page bytes as signed chars.
    const std::string bytes = pf::Utf8ToCp932(key);
    // Each step is h * 33 plus the byte, wrapping at 32 bits. For "US" that is 85, then 85 * 33 +
    // 83 = 2888, so bucket 8. Bytes from 0x80 up count as negative. Another hash would change the
    // order of rows in the file.
    uint32_t h = 0;
    for (char c : bytes) h = (h << 5) + h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h % kHashTableSize;
}

CMarketViewRow* CMarketViewRowMap::Lookup(std::string_view key) const {
    // Only the key's own bucket is searched, and keys compare exactly, case included.
    for (const Entry& e : buckets_[BucketOf(key)])
        if (e.key == key) return e.row.get();
    return nullptr;
}

CMarketViewRow* CMarketViewRowMap::Add(std::unique_ptr<CMarketViewRow> row) {
    if (!row || Lookup(row->m_strSymbol) != nullptr) return nullptr;
    auto& bucket = buckets_[BucketOf(row->m_strSymbol)];
    std::string key = row->m_strSymbol;
    // Inserting at the front keeps the newest first. The key was copied beforehand because the row
    // is given away here.
    bucket.insert(bucket.begin(), Entry{std::move(key), std::move(row)});
    ++count_;
    // The row lives on the heap, so this pointer stays good when the bucket grows or shifts, until
    // the row is removed.
    return bucket.front().row.get();
}

bool CMarketViewRowMap::Remove(std::string_view key) {
    auto& bucket = buckets_[BucketOf(key)];
    const auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.key == key; });
    if (it == bucket.end()) return false;
    // Erasing the entry destroys the row, and pointers from Lookup or Rows to it dangle from then
    // on.
    bucket.erase(it);
    --count_;
    return true;
}

void CMarketViewRowMap::RemoveAll() {
    for (auto& b : buckets_) b.clear();
    count_ = 0;
}

// The pointers are borrowed from the map, so a caller holds the map lock for as long as it uses
// them.
std::vector<CMarketViewRow*> CMarketViewRowMap::Rows() const {
    std::vector<CMarketViewRow*> out;
    out.reserve(count_);
    for (const auto& b : buckets_)
        for (const Entry& e : b) out.push_back(e.row.get());
    return out;
}

// ---- the document ----

CMarketViewDoc::Data::Data()
    : font(DefaultDataWindowFont()),
      downtick(Rgb(255, 0, 0)),
      uptick(Rgb(0, 128, 0)),
      text(Rgb(0, 0, 0)),
      altBk(Rgb(255, 255, 255)),
      textBk(Rgb(192, 192, 192)),
      bk(Rgb(128, 128, 128)) {
    for (int c = 0; c < kMarketViewColumns; ++c) {
        show[static_cast<size_t>(c)] = kMarketViewColumnTable[static_cast<size_t>(c)].shownByDefault ? 1 : 0;
        width[static_cast<size_t>(c)] = kMarketViewColumnTable[static_cast<size_t>(c)].defaultWidth;
    }
    // The default order is the identity, 0 to 99, so any header size starts with a valid order.
    for (int i = 0; i < kColumnOrderEntries; ++i) columnOrder[static_cast<size_t>(i)] = i;
}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CMarketViewDoc::CMarketViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CMarketViewDoc::~CMarketViewDoc() = default;

int32_t CMarketViewDoc::GetShowFlag(int col) const { return InColumnRange(col) ? d_.show[static_cast<size_t>(col)] : 0; }
void CMarketViewDoc::SetShowFlag(int col, int32_t v) {
    if (InColumnRange(col)) d_.show[static_cast<size_t>(col)] = v;
}
int32_t CMarketViewDoc::GetColumnWidth(int col) const { return InColumnRange(col) ? d_.width[static_cast<size_t>(col)] : 0; }
void CMarketViewDoc::SetColumnWidth(int col, int32_t v) {
    if (InColumnRange(col)) d_.width[static_cast<size_t>(col)] = v;
}
int32_t CMarketViewDoc::GetReserved(int i) const {
    return i >= 0 && i < kReservedInts ? d_.reserved[static_cast<size_t>(i)] : 0;
}

void CMarketViewDoc::SetColumnOrder(std::span<const int> order) {
    const size_t n = std::min(order.size(), static_cast<size_t>(kColumnOrderEntries));
    for (size_t i = 0; i < n; ++i) d_.columnOrder[i] = order[i];
}

std::vector<int> CMarketViewDoc::HeaderOrder(int headerCount) const {
    if (headerCount < 1 || headerCount > kColumnOrderEntries) return {};
    const auto n = static_cast<size_t>(headerCount);
    std::vector<int> out(d_.columnOrder.begin(), d_.columnOrder.begin() + static_cast<std::ptrdiff_t>(n));
    // Entries past a header that has since shrunk can repeat; such a prefix is no order.
    std::vector<bool> seen(n, false);
    // In range and without repeats, n entries must be a full order of 0 to n-1. For three columns
    // {0, 2, 1} is accepted, while {0, 3, 1} gives an empty result because 3 is out of range.
    for (int v : out) {
        if (v < 0 || static_cast<size_t>(v) >= n || seen[static_cast<size_t>(v)]) return {};
        seen[static_cast<size_t>(v)] = true;
    }
    return out;
}

void CMarketViewDoc::Store(const Data& d, pf::Archive& ar) {
    for (int c : kShowGroups) ar << d.show[static_cast<size_t>(c)];
    StoreColor(ar, d.altBk);
    StoreColor(ar, d.bk);
    StoreColor(ar, d.downtick);
    StoreColor(ar, d.text);
    StoreColor(ar, d.textBk);
    StoreColor(ar, d.uptick);
    ar << d.period;
    for (int32_t v : d.reserved) ar << v;
    StoreDocFont(ar, d.font);
    for (int c : kWidthGroups) ar << d.width[static_cast<size_t>(c)];
    ar << d.linkKey << d.alwaysOnTop;
    for (int32_t v : d.columnOrder) ar << v;
    // Currency's flag and width are written here because the column lists leave it out.
    ar << d.gridLines << d.show[kMvCurrency] << d.reservedInt << d.width[kMvCurrency];

    const std::vector<CMarketViewRow*> rows = d.map.Rows();
    ar.WriteCount(rows.size());
    for (CMarketViewRow* row : rows) {
        ar << row->m_strSymbol;
        // Rows() gives non-const pointers even from a const Data, which lets writing change the
        // row.
        ar.WriteObject(row);   // resets the row's snapshot state
    }
}

// Fills d as it reads and throws on the first bad value, which can leave d half filled. Callers
// therefore pass a temporary.
void CMarketViewDoc::Load(Data& d, pf::Archive& ar) {
    for (int c : kShowGroups) ar >> d.show[static_cast<size_t>(c)];
    LoadColor(ar, d.altBk);
    LoadColor(ar, d.bk);
    LoadColor(ar, d.downtick);
    LoadColor(ar, d.text);
    LoadColor(ar, d.textBk);
    LoadColor(ar, d.uptick);
    ar >> d.period;
    for (int32_t& v : d.reserved) ar >> v;
    LoadDocFont(ar, d.font);
    for (int c : kWidthGroups) ar >> d.width[static_cast<size_t>(c)];
    ar >> d.linkKey >> d.alwaysOnTop;
    for (int32_t& v : d.columnOrder) {
        ar >> v;
        // A header never has more than 100 columns.
        if (v < 0 || v >= kColumnOrderEntries)
            throw pf::ArchiveError("not a market view document: column order entry " + std::to_string(v));
    }
    ar >> d.gridLines >> d.show[kMvCurrency] >> d.reservedInt >> d.width[kMvCurrency];

    const size_t count = ar.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        std::string key;
        ar >> key;
        const std::shared_ptr<CMarketViewRow> row = ar.ReadObjectAs<CMarketViewRow>();
        if (!row) throw pf::ArchiveError("not a market view document: no row for '" + key + "'");
        // The key is stored twice, beside the row and inside it. The map files the row under its
        // inner key, so a mismatch would make it unreachable by the outer one.
        if (row->m_strSymbol != key)
            throw pf::ArchiveError("not a market view document: key '" + key + "' holds the row of '" +
                                   row->m_strSymbol + "'");
        // The archive returns shared ownership while the map owns its rows singly, so the row is
        // copied.
        if (d.map.Add(std::make_unique<CMarketViewRow>(*row)) == nullptr)
            throw pf::ArchiveError("not a market view document: '" + key + "' twice");
    }
    // Every row names its own grid item: 0 .. count-1, each once.
    std::vector<bool> taken(count, false);
    for (const CMarketViewRow* row : d.map.Rows()) {
        const int32_t item = row->m_nListRow;
        // The map holds exactly count rows here, so being in range and unrepeated is enough to
        // fill all items. Items 0, 2, 2 for three rows fail at the second 2.
        if (item < 0 || static_cast<size_t>(item) >= count || taken[static_cast<size_t>(item)])
            throw pf::ArchiveError("not a market view document: row '" + row->m_strSymbol + "' at grid item " +
                                   std::to_string(item));
        taken[static_cast<size_t>(item)] = true;
    }
}

void CMarketViewDoc::Serialize(pf::Archive& ar) {
    // Held for the whole transfer, so a storing pass cannot see a row half changed by the worker.
    pf::CsGuard lock(mapLock_);
    if (ar.IsStoring()) {
        Store(d_, ar);
        return;
    }
    // Into a copy: a file that fails half-way changes nothing.
    Data loaded;
    Load(loaded, ar);
    d_ = std::move(loaded);
}

void CMarketViewDoc::DeleteContents() {
    pf::CsGuard lock(mapLock_);
    // Drops the rows and restores the default settings together.
    d_ = Data();
}

std::vector<uint8_t> CMarketViewDoc::StoreToBytes() const {
    // The lock is mutable, which lets this const method take it.
    pf::CsGuard lock(mapLock_);
    pf::Archive ar = pf::Archive::ForStoring();
    Store(d_, ar);
    return ar.Bytes();
}

bool CMarketViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    try {
        pf::Archive ar = pf::Archive::ForLoading(bytes);
        Data loaded;
        Load(loaded, ar);
        // Leftover bytes mean the data is not what the layout describes, so they are refused even
        // though all fields were read.
        if (!ar.AtEnd())
            throw pf::ArchiveError("not a market view document: data after the rows (" +
                                   std::to_string(ar.Remaining()) + " bytes)");
        // Parsing works on a local copy, so the lock is needed only for the swap.
        pf::CsGuard lock(mapLock_);
        d_ = std::move(loaded);
        return true;
    } catch (const std::exception& e) {   // ArchiveError, or an allocation the file asked for
        // The caller may pass no error string; the result is false either way and the document
        // keeps what it had.
        if (error != nullptr) *error = e.what();
        return false;
    }
}

bool CMarketViewDoc::OnSaveDocument(const std::string& path) {
    // The base class does the saving, and a log line is written only when it fails, with the last
    // error in brackets if there is one.
    if (CDataWindowDoc::OnSaveDocument(path)) return true;
    WriteConnectionLog("market view document not written: " + path +
                       (m_strLastError.empty() ? std::string() : " (" + m_strLastError + ")"));
    return false;
}
