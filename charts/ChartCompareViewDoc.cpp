/*
 * Reads and writes the compare chart's settings record and tracks whether the settings came from a
 * file. Store and Load walk the same fields in the same order; the fields carry no tags, so a
 * change in one must be made in the other. Serialize and the two byte functions pass them to
 * shared record helpers working on the one Data member. Keys go out cut to a fixed size, and a
 * trailer with the whole keys follows only if one was too long; Load notices it by the bytes left
 * over.
 */
#include "charts/ChartCompareViewDoc.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "charts/ChartSettingsArchive.h"
#include "platform/base/Codepage.h"

namespace {

// Red sits in the low byte: Rgb(46, 139, 87) gives 0x578B2E.
constexpr pf::COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<pf::COLORREF>(r | (g << 8) | (b << 16));
}


void StoreFont(pf::Archive& ar, const CompareChartFont& f) {
    StoreFixedText(ar, f.face, CChartCompareViewDoc::kFaceBytes, true);
    ar << f.height << f.weight << f.italic;
}

void LoadFont(pf::Archive& ar, CompareChartFont& f) {
    f.face = LoadFixedText(ar, CChartCompareViewDoc::kFaceBytes);
    ar >> f.height >> f.weight >> f.italic;
}

bool NeedsWholeKeys(const CChartCompareViewDoc::Data& d) {
    // Measured in code page 932, the encoding written, so the key's UTF-8 length does not decide.
    for (const auto& s : d.symbols)
        if (pf::Utf8ToCp932(s.key).size() > CChartCompareViewDoc::kStoredKeyBytes) return true;
    return false;
}

}  // namespace

CChartCompareViewDoc::Data::Data()
    : colors{Rgb(255, 0, 0),     Rgb(0, 128, 0), Rgb(46, 139, 87), Rgb(255, 0, 0),     Rgb(255, 255, 255),
             Rgb(0, 0, 255),     Rgb(0, 0, 0),   Rgb(0, 0, 0),     Rgb(192, 192, 192), Rgb(192, 192, 192)},
      symbols{{"USQQQ", 1}, {"USMSFT", 1}} {}

// A damaged file opens the window from the defaults under a new name; the file stays as it is.
CChartCompareViewDoc::CChartCompareViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CChartCompareViewDoc::~CChartCompareViewDoc() = default;

void CChartCompareViewDoc::Store(const Data& d, pf::Archive& ar) {
    for (pf::COLORREF c : d.colors) StoreDocColour(ar, c);
    // Load lets this copy replace the one from the loop; leaving it out would shift each later
    // field by four bytes.
    StoreDocColour(ar, d.colors[kSixth]);
    ar << d.flag1 << d.showGrid << d.extendedHours << d.priceOnAxis;
    StoreFont(ar, d.captionFont);
    StoreFont(ar, d.scaleFont);
    ar << d.barSpacing << d.fitToWindow << d.mode << static_cast<int32_t>(d.symbols.size()) << d.barMinutes
       << d.periodCode;
    for (const auto& s : d.symbols) {
        StoreFixedText(ar, s.key, kStoredKeyBytes, false);
        ar << s.type;
    }
    ar << d.alwaysOnTop << d.toolBarVisible;
    // The record ends right after toolBarVisible when every key fits. A single key of 17 bytes
    // brings in the trailer for all symbols, short ones included.
    if (!NeedsWholeKeys(d)) return;
    ar << static_cast<int32_t>(d.symbols.size());
    for (const auto& s : d.symbols) {
        std::string cp = pf::Utf8ToCp932(s.key);
        if (cp.size() > kMaxKeyChars) cp.resize(kMaxKeyChars);
        ar << static_cast<int32_t>(cp.size());
        ar.Write(cp.data(), cp.size());
    }
}

void CChartCompareViewDoc::Load(Data& d, pf::Archive& ar) {
    for (pf::COLORREF& c : d.colors) c = LoadDocColour(ar);
    d.colors[kSixth] = LoadDocColour(ar);
    ar >> d.flag1 >> d.showGrid >> d.extendedHours >> d.priceOnAxis;
    LoadFont(ar, d.captionFont);
    LoadFont(ar, d.scaleFont);
    int32_t count = 0;
    ar >> d.barSpacing >> d.fitToWindow >> d.mode >> count >> d.barMinutes >> d.periodCode;
    // Checked before the list is sized, so a damaged count cannot ask for a huge allocation.
    if (count < 0 || count > kMaxSymbols)
        throw pf::ArchiveError("not a compare chart document: symbol count " + std::to_string(count));
    d.symbols.assign(static_cast<size_t>(count), CompareChartSymbol{});
    for (auto& s : d.symbols) {
        s.key = LoadFixedText(ar, kStoredKeyBytes);
        ar >> s.type;
    }
    ar >> d.alwaysOnTop >> d.toolBarVisible;
    if (ar.AtEnd()) return;
    int32_t whole = 0;
    ar >> whole;
    if (whole != count) throw pf::ArchiveError("not a compare chart document: key trailer count " + std::to_string(whole));
    for (auto& s : d.symbols) {
        int32_t len = 0;
        ar >> len;
        // Bounded by the bytes left before the buffer is made. The negative test comes first
        // because the cast to size_t would turn -1 into a huge value.
        if (len < 0 || static_cast<size_t>(len) > kMaxKeyChars || static_cast<size_t>(len) > ar.Remaining())
            throw pf::ArchiveError("not a compare chart document: key length " + std::to_string(len));
        std::string cp(static_cast<size_t>(len), '\0');
        ar.Read(cp.data(), cp.size());
        std::string key = pf::Cp932ToUtf8(cp);
        // The trailer continues the cut keys; anything else is another file.
        if (key.compare(0, s.key.size(), s.key) != 0)
            throw pf::ArchiveError("not a compare chart document: key trailer does not match");
        s.key = std::move(key);
    }
}

void CChartCompareViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord(ar, d_, &Store, &Load);
    if (ar.IsLoading()) Loaded = 1;
}

void CChartCompareViewDoc::DeleteContents() {
    // Back to the constructor's defaults, its two symbols included; IsNew is not touched.
    d_ = Data();
    Loaded = 0;
}

std::vector<uint8_t> CChartCompareViewDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CChartCompareViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    // On failure Loaded keeps the value it had.
    if (!LoadDocRecord(bytes, "a compare chart", d_, &Load, error)) return false;
    Loaded = 1;
    return true;
}

bool CChartCompareViewDoc::OnNewDocument() {
    if (!CDataWindowDoc::OnNewDocument()) return false;
    IsNew = 1;
    return true;
}

bool CChartCompareViewDoc::OnOpenDocument(const std::string& path) {
    // Cleared before the base opens the file, so a 1 left from an earlier document cannot outlast
    // a failed open.
    Loaded = 0;
    const bool ok = CDataWindowDoc::OnOpenDocument(path);
    if (GetFilePath().empty()) Loaded = 0;   // refused: a new window from the defaults
    return ok;
}
