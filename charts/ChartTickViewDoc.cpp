/*
 * Turns the state of a tick chart window into its file's bytes and back, and supplies the defaults
 * for a new one. Store and Load are static functions over the plain data struct, and the shared
 * record helpers call them for both the archive and the byte-array routes. They must name the
 * fields in the same order with the same widths, because nothing in the file marks where a field
 * begins. SaveStudies refreshes the study records from the live panes and has to run before a
 * write that should include them.
 */
#include "charts/ChartTickViewDoc.h"

#include <utility>

#include "shell/controls/WindowRegistry.h"

namespace {

// A range check would not do, because the valid kinds have gaps: 2 lies between 1 and 15 but is
// refused.
void RequireKind(int32_t kind) {
    if (kind != 1 && kind != 3 && kind != 15)
        throw pf::ArchiveError("instrument kind out of range: " + std::to_string(kind));
}

ChartSettings TickSettings() {
    ChartSettings s;
    s.chartStyle = 3;
    s.ticksPerCandle = 5;
    s.studyDefaults = MakeStudyDefaults(2.5);
    return s;
}

}  // namespace

// Colour 6 (the horizontal grid) is blue here, unlike the chart window's.
ChartTickViewDocData::ChartTickViewDocData()
    : colours{0x0000FF, 0x008000, 0x578B2E, 0x0000FF, 0xFFFFFF, 0xFF0000, 0, 0, 0xC0C0C0, 0xC0C0C0, 0},
      settings(TickSettings()) {}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CChartTickViewDoc::CChartTickViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CChartTickViewDoc::~CChartTickViewDoc() = default;

void CChartTickViewDoc::Store(const ChartTickViewDocData& d, pf::Archive& ar) {
    const ChartSettings& s = d.settings;
    ar << d.linkId;
    StoreChartColours(ar, d.colours);
    ar << d.barSpacing << d.fitMode;
    StoreFixedText(ar, d.symbol, kChartKeyBytes, false);
    ar << d.symbolKind;
    ar << d.generalOptions[0] << d.generalOptions[1] << d.generalOptions[2];
    StoreChartFont(ar, d.font1Face, d.font1Height, d.font1Weight, d.font1Italic);
    StoreChartFont(ar, d.font2Face, d.font2Height, d.font2Weight, d.font2Italic);
    StoreStudyDefaults(ar, s.studyDefaults);
    ar << s.chartStyle << s.pfBoxSize << s.ticksPerCandle << s.pfReversal << s.pfBoxFixed << s.priceRangeHigh
       << s.priceRangeLow << s.legendBox;
    ar << d.alwaysOnTop;
    StoreStudyRecords(ar, s);
    ar << d.toolbarVisible;
    // For a key that fits, the file ends with toolbarVisible, and Load takes that end as the sign
    // that there is no trailer.
    if (ChartKeyNeedsTrailer(d.symbol)) StoreWholeChartKey(ar, d.symbol);
}

// Each value is checked as soon as it is read; the first error ends the reading and the
// caller refuses the file.
void CChartTickViewDoc::Load(ChartTickViewDocData& d, pf::Archive& ar) {
    ChartSettings& s = d.settings;
    ar >> d.linkId;
    LoadChartColours(ar, d.colours);
    ar >> d.barSpacing >> d.fitMode;
    // Uses the same limits as the view's zoom commands, so a spacing they store can be read back.
    RequireRange(d.barSpacing, kMinBarSpacing, kMaxBarSpacing, "bar width");
    RequireRange(d.fitMode, 0, 1, "fit mode");
    d.symbol = LoadFixedText(ar, kChartKeyBytes);
    ar >> d.symbolKind;
    RequireKind(d.symbolKind);
    for (int32_t& v : d.generalOptions) {
        ar >> v;
        RequireRange(v, 0, 1, "general option");
    }
    LoadChartFont(ar, d.font1Face, d.font1Height, d.font1Weight, d.font1Italic);
    LoadChartFont(ar, d.font2Face, d.font2Height, d.font2Weight, d.font2Italic);
    LoadStudyDefaults(ar, s.studyDefaults);
    ar >> s.chartStyle >> s.pfBoxSize >> s.ticksPerCandle >> s.pfReversal >> s.pfBoxFixed >> s.priceRangeHigh >>
        s.priceRangeLow >> s.legendBox;
    RequireRange(s.chartStyle, 2, 3, "chart style");
    RequireFinite(s.pfBoxSize, "box size");
    // Written as a negated comparison so that 0, negative values and anything that does not
    // compare as greater are refused.
    if (!(s.pfBoxSize > 0.0)) throw pf::ArchiveError("box size out of range");
    // Only the lower limit matters here, as the upper one is the largest value the field can hold:
    // 0 is refused, 1 is accepted.
    RequireRange(s.ticksPerCandle, 1, INT32_MAX, "ticks per candle");
    RequireRange(s.pfReversal, 1, 100, "reversal amount");
    RequireRange(s.pfBoxFixed, 0, 1, "fixed box flag");
    RequireFinite(s.priceRangeHigh, "price range");
    RequireFinite(s.priceRangeLow, "price range");
    RequireRange(s.legendBox, 0, 1, "legend position");
    ar >> d.alwaysOnTop;
    RequireRange(d.alwaysOnTop, 0, 1, "always-on-top flag");
    LoadStudyRecords(ar, s);
    ar >> d.toolbarVisible;
    RequireRange(d.toolbarVisible, 0, 1, "tool bar flag");
    if (ar.AtEnd()) return;
    LoadWholeChartKey(ar, d.symbol);
}

void CChartTickViewDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<ChartTickViewDocData>(ar, *this, &Store, &Load);
    // An exception leaving the call above skips this line, so a failed read does not mark the
    // document as loaded.
    if (ar.IsLoading()) Loaded = 1;
}

std::vector<uint8_t> CChartTickViewDoc::StoreToBytes() const {
    return StoreDocRecord<ChartTickViewDocData>(*this, &Store);
}

bool CChartTickViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    // On failure the method returns before Loaded is touched, so the flag keeps its earlier value.
    if (!LoadDocRecord<ChartTickViewDocData>(bytes, "a tick chart", *this, &Load, error)) return false;
    Loaded = 1;
    return true;
}

void CChartTickViewDoc::DeleteContents() {
    // Assigns through the data base class, so only the stored fields go back to their defaults and
    // the state of CDataWindowDoc is left alone.
    static_cast<ChartTickViewDocData&>(*this) = ChartTickViewDocData();
    Loaded = 0;
}

bool CChartTickViewDoc::OnNewDocument() { return CDataWindowDoc::OnNewDocument(); }

// The records follow the panes' children, which hold the parameters the user last edited.
void CChartTickViewDoc::SaveStudies(CChartPane* const* panes, int count) {
    // Changes only the settings in memory; the caller writes the file. The panes are raw pointers,
    // so they must stay alive during the call, which the view ensures by holding PaneLock.
    SaveStudiesFromPanes(settings, panes, count, true);
}

std::string CChartTickViewDoc::DocumentPath(int number) {
    // Number 3 gives "TickChart3.cht", so each window number has its own file.
    return GetWindowDocumentPath("TickChart" + std::to_string(number) + ".cht");
}
