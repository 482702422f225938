/*
 * Turns a chart window's document into an archive and back. Store and Load form a pair that must
 * handle the same fields in the same order, since values are read purely by position. Serialize,
 * StoreToBytes and LoadFromBytes all go through this pair, so files and byte buffers share one
 * layout. Load refuses values out of range by throwing, and Loaded is set only after a reading has
 * succeeded. The document also forms the keys for bar corrections and the paths of chart files.
 */
#include "charts/ChartViewDoc.h"

#include <utility>

#include "platform/archive/MapStringToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/base/Codepage.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// Throws for any kind other than 1, 3 or 15; the text passed in tells which of the two symbols was
// wrong.
void RequireKind(int32_t kind, const char* what) {
    if (kind != 1 && kind != 3 && kind != 15)
        throw pf::ArchiveError(std::string(what) + " out of range: " + std::to_string(kind));
}

// Accepts a fixed set of codes with gaps between them: 5 and 61 pass, 6 and 65 are refused.
void RequirePeriodCode(int32_t code) {
    const bool known = (code >= 1 && code <= 5) || code == 30 || (code >= 61 && code <= 64) || code == 100 ||
                       code == 101;
    if (!known) throw pf::ArchiveError("period code out of range: " + std::to_string(code));
}

// The order is the file layout and must match LoadSettingsNumbers exactly, including the second
// multiplier standing before the first. A field added on one side only would shift everything read
// after it.
void StoreSettingsNumbers(pf::Archive& ar, const ChartSettings& s) {
    ar << s.chartKind << s.chartStyle << s.pfBoxSize << s.ticksPerCandle << s.spreadPriceType << s.pfReversal
       << s.pfBoxFixed << s.spreadMultiplier2 << s.spreadMultiplier1 << s.autoPriceRange << s.priceRangeHigh
       << s.priceRangeLow << s.legendBox;
}

void LoadSettingsNumbers(pf::Archive& ar, ChartSettings& s) {
    ar >> s.chartKind >> s.chartStyle >> s.pfBoxSize >> s.ticksPerCandle >> s.spreadPriceType >> s.pfReversal >>
        s.pfBoxFixed >> s.spreadMultiplier2 >> s.spreadMultiplier1 >> s.autoPriceRange >> s.priceRangeHigh >>
        s.priceRangeLow >> s.legendBox;
    // Narrower than RequireKind: 15 is valid for an instrument but not for the chart itself.
    if (s.chartKind != 1 && s.chartKind != 3)
        throw pf::ArchiveError("chart kind out of range: " + std::to_string(s.chartKind));
    RequireRange(s.chartStyle, 1, 4, "chart style");
    RequireFinite(s.pfBoxSize, "box size");
    // Zero and negative sizes are refused here, so the view must not store one; OnParameters tests
    // the size before it does.
    if (!(s.pfBoxSize > 0.0)) throw pf::ArchiveError("box size out of range");
    RequireRange(s.ticksPerCandle, 1, 100000, "ticks per candle");
    RequireRange(s.spreadPriceType, 0, 3, "spread price type");
    RequireRange(s.pfReversal, 1, 100, "reversal amount");
    RequireRange(s.pfBoxFixed, 0, 1, "fixed box flag");
    RequireFinite(s.spreadMultiplier2, "spread multiplier");
    RequireFinite(s.spreadMultiplier1, "spread multiplier");
    RequireRange(s.autoPriceRange, 0, 1, "automatic price range flag");
    RequireFinite(s.priceRangeHigh, "price range");
    RequireFinite(s.priceRangeLow, "price range");
    RequireRange(s.legendBox, 0, 1, "legend position");
}

// A map of per-key lists as the framework stores it. The arrays written are kept in `keep`
// until the caller's archive is done, so no address is reused for another object meanwhile.
template <class T>
void StoreListMap(pf::Archive& ar, const std::map<std::string, std::vector<std::shared_ptr<T>>>& m,
                  std::vector<std::shared_ptr<pf::Object>>& keep) {
    auto map = std::make_shared<pf::MapStringToOb>();
    for (const auto& [key, list] : m) {
        auto arr = std::make_shared<pf::ObArray>();
        // The array shares the list's objects instead of copying them.
        arr->items.assign(list.begin(), list.end());
        map->items.emplace(key, arr);
    }
    // Keeping the map is enough, because it owns the arrays in turn.
    keep.push_back(map);
    ar.WriteObject(map.get());
}

// Reads the whole map first, then checks every key, array and element while building the typed
// lists. The first wrong one throws, so a partly filled result is not returned.
template <class T>
std::map<std::string, std::vector<std::shared_ptr<T>>> LoadListMap(pf::Archive& ar, const char* what) {
    std::shared_ptr<pf::MapStringToOb> map = ar.ReadObjectAs<pf::MapStringToOb>();
    if (!map) throw pf::ArchiveError(std::string(what) + ": no map");
    std::map<std::string, std::vector<std::shared_ptr<T>>> out;
    for (const auto& [key, value] : map->items) {
        // A series key is text the program wrote: bytes that are no text would be stored back
        // as other bytes, in another order among the keys.
        if (!pf::IsEncodableAsCp932(key)) throw pf::ArchiveError(std::string(what) + ": a key that is not text");
        // Must come before the cast to ObArray below, which does no check of its own.
        if (!value || !value->IsKindOf(pf::ObArray::classInfo))
            throw pf::ArchiveError(std::string(what) + ": a value of another class under \"" + key + "\"");
        // Creates the entry even when the array is empty, so such a key is not lost when the
        // document is stored again.
        auto& list = out[key];
        for (const auto& item : static_cast<const pf::ObArray&>(*value).items) {
            if (!item || !item->IsKindOf(T::classInfo))
                throw pf::ArchiveError(std::string(what) + ": an element of another class under \"" + key + "\"");
            list.push_back(std::static_pointer_cast<T>(item));
        }
    }
    return out;
}

}  // namespace

// The colours stand in the order that SetChartColors uses, so the first is DownColor and the fifth
// is BackColor.
ChartViewDocData::ChartViewDocData()
    : colours{0x0000FF, 0x008000, 0x578B2E, 0x0000FF, 0xFFFFFF, 0x0080FF, 0, 0, 0xC0C0C0, 0xC0C0C0, 0} {}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CChartViewDoc::CChartViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CChartViewDoc::~CChartViewDoc() = default;

void CChartViewDoc::Store(const ChartViewDocData& d, pf::Archive& ar) {
    std::vector<std::shared_ptr<pf::Object>> keep;
    StoreChartColours(ar, d.colours);
    ar << d.barSpacing << d.fitMode;
    StoreFixedText(ar, d.symbol, kChartKeyBytes, false);
    ar << d.symbolKind;
    StoreFixedText(ar, d.symbol2, kChartKeyBytes, false);
    ar << d.symbol2Kind << d.barMinutes << d.periodCode;
    ar << d.generalOptions[0] << d.generalOptions[1] << d.generalOptions[2] << d.extendedHours;
    StoreChartFont(ar, d.font1Face, d.font1Height, d.font1Weight, d.font1Italic);
    StoreChartFont(ar, d.font2Face, d.font2Height, d.font2Weight, d.font2Italic);
    StoreStudyDefaults(ar, d.settings.studyDefaults);
    StoreSettingsNumbers(ar, d.settings);
    StoreStudyRecords(ar, d.settings);
    ar << d.linkId << d.alwaysOnTop << d.toolbarVisible;
    StoreListMap(ar, d.drawings, keep);
    StoreListMap(ar, d.corrections, keep);
    // The fields above have a fixed width, so a key that needs more is repeated whole at the end.
    // Both keys are written even if only one needs it, because Load expects either none or two.
    if (ChartKeyNeedsTrailer(d.symbol) || ChartKeyNeedsTrailer(d.symbol2)) {
        StoreWholeChartKey(ar, d.symbol);
        StoreWholeChartKey(ar, d.symbol2);
    }
}

// Each value is checked as soon as it is read; the first error ends the reading and the
// caller refuses the file.
void CChartViewDoc::Load(ChartViewDocData& d, pf::Archive& ar) {
    LoadChartColours(ar, d.colours);
    ar >> d.barSpacing >> d.fitMode;
    RequireRange(d.barSpacing, kMinBarSpacing, kMaxBarSpacing, "bar spacing");
    RequireRange(d.fitMode, 0, 1, "fit mode");
    d.symbol = LoadFixedText(ar, kChartKeyBytes);
    ar >> d.symbolKind;
    RequireKind(d.symbolKind, "instrument kind");
    d.symbol2 = LoadFixedText(ar, kChartKeyBytes);
    ar >> d.symbol2Kind >> d.barMinutes >> d.periodCode;
    RequireKind(d.symbol2Kind, "second instrument kind");
    RequireRange(d.barMinutes, 1, 1440, "bar minutes");
    RequirePeriodCode(d.periodCode);
    for (int32_t& v : d.generalOptions) {
        ar >> v;
        RequireRange(v, 0, 1, "general option");
    }
    ar >> d.extendedHours;
    RequireRange(d.extendedHours, 0, 1, "extended hours flag");
    LoadChartFont(ar, d.font1Face, d.font1Height, d.font1Weight, d.font1Italic);
    LoadChartFont(ar, d.font2Face, d.font2Height, d.font2Weight, d.font2Italic);
    LoadStudyDefaults(ar, d.settings.studyDefaults);
    LoadSettingsNumbers(ar, d.settings);
    LoadStudyRecords(ar, d.settings);
    ar >> d.linkId >> d.alwaysOnTop >> d.toolbarVisible;
    RequireRange(d.alwaysOnTop, 0, 1, "always-on-top flag");
    RequireRange(d.toolbarVisible, 0, 1, "tool bar flag");
    d.drawings = LoadListMap<CChartDrawObjInfo>(ar, "drawings");
    d.corrections = LoadListMap<CChartSingleQuote>(ar, "corrections");
    // A file without the trailer ends here and keeps the keys from the fixed fields. Otherwise the
    // whole keys replace both.
    if (ar.AtEnd()) return;
    LoadWholeChartKey(ar, d.symbol);
    LoadWholeChartKey(ar, d.symbol2);
}

void CChartViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<ChartViewDocData>(ar, *this, &Store, &Load);
    // Storing leaves the flag alone, and an error thrown while reading skips this line.
    if (ar.IsLoading()) Loaded = 1;
}

std::vector<uint8_t> CChartViewDoc::StoreToBytes() const {
    return StoreDocRecord<ChartViewDocData>(*this, &Store);
}

// Returns false when the bytes are refused and leaves Loaded as it was; the helper is given the
// error text to fill in.
bool CChartViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    if (!LoadDocRecord<ChartViewDocData>(bytes, "a chart", *this, &Load, error)) return false;
    Loaded = 1;
    return true;
}

void CChartViewDoc::DeleteContents() {
    // Assigns only the data part, so every stored field returns to its default while the rest of
    // the document object stays.
    static_cast<ChartViewDocData&>(*this) = ChartViewDocData();
    Loaded = 0;
}

bool CChartViewDoc::OnNewDocument() { return CDataWindowDoc::OnNewDocument(); }

// Updates the settings in memory only; the caller writes the file and must keep the panes alive
// during the call.
void CChartViewDoc::SaveStudies(CChartPane* const* panes, int count) {
    SaveStudiesFromPanes(settings, panes, count, true);
}

// Codes 1 to 5 share one form, so code 3 with 15 minutes gives "_5_15" after the symbol, the same
// as code 1 would. Code 30 gives "_30_15". Other codes ignore the minutes: 61 gives "_61_0".
std::string CChartViewDoc::CorrectionKey(std::string_view symbolKey, int periodCode, int barMinutes) {
    const std::string sym(symbolKey);
    if (periodCode >= 1 && periodCode <= 5) return sym + "_5_" + std::to_string(barMinutes);
    if (periodCode == 30) return sym + "_30_" + std::to_string(barMinutes);
    return sym + "_" + std::to_string(periodCode) + "_0";
}

// Number 3 gives the name "Chart3.cha", or "SpreadChart3.cha" for a spread, so both sorts can use
// the same numbers.
std::string CChartViewDoc::DocumentPath(bool spread, int number) {
    return GetWindowDocumentPath(std::string(spread ? "SpreadChart" : "Chart") + std::to_string(number) + ".cha");
}
