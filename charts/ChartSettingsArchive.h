#pragma once
// The chart settings record and the per-kind study defaults that the chart document (".cha"),
// the tick chart document (".cht") and the chart host embed, and the archive code both
// documents share for them: the colour run with the sixth colour twice, fixed text fields,
// the two fonts, the 58 x 96 bytes of study defaults, and the price pane's record with the
// study panes' records as archive objects.
//
// Reading is defensive: every loader throws pf::ArchiveError on a value the program never
// writes (a non-finite double, a flag other than 0 or 1, a record of another class), and the
// caller refuses the whole file.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartPara.h"
#include "platform/archive/Archive.h"
#include "platform/gdi/Types.h"

class CChartPane;

inline constexpr int kStudyKindCount = 58;         // study kinds 0..57
inline constexpr size_t kStudyDefaultsBytes = 96;  // one kind in the file
inline constexpr int kChartColourCount = 11;
inline constexpr size_t kChartFaceBytes = 64;
inline constexpr size_t kChartKeyBytes = 16;       // bytes of a symbol key in the file
inline constexpr size_t kChartKeyMaxBytes = 63;    // a key in memory (char[64] with its NUL)

// Default parameters of one study kind. Only enabled, intParam, colour and doubleParam reach
// the window and the file; symbolText and symbolKind name kind 56's default compare symbol.
struct StudyDefaults {
    std::array<int32_t, 6> enabled{};
    std::array<int32_t, 6> intParam{};
    std::array<pf::COLORREF, 6> colour{};
    std::array<double, 3> doubleParam{};
    std::string symbolText;
    int32_t symbolKind = 0;
};
using StudyDefaultsTable = std::array<StudyDefaults, kStudyKindCount>;

// The constructor's table; the chart document's Keltner factor (kind 37) is 1.5, the tick
// chart's 2.5.
StudyDefaultsTable MakeStudyDefaults(double keltnerFactor);
// intParam[0..2], enabled[0..2], doubleParam[0]; enabled[3..5] := 1, intParam[3..5] and
// doubleParam[1..2] := 0. A kind outside 0..57 changes nothing.
void SetStudyDefaults(StudyDefaultsTable& t, int kind, int32_t i1, int32_t i2, int32_t i3, int32_t e1,
                      int32_t e2, int32_t e3, double d1);
// colour[0..2]; colour[3..5] := 0.
void SetStudyColours(StudyDefaultsTable& t, int kind, pf::COLORREF c1, pf::COLORREF c2, pf::COLORREF c3);

// The chart settings record. Copies are deep: the copy's records are its own.
struct ChartSettings {
    ChartSettings();
    ChartSettings(const ChartSettings& other);
    ChartSettings& operator=(const ChartSettings& other);
    ChartSettings(ChartSettings&& other) noexcept;
    ChartSettings& operator=(ChartSettings&& other) noexcept;
    ~ChartSettings();

    int32_t chartKind = 1;     // 1 normal, 3 spread
    int32_t chartStyle = 2;    // 1 bars, 2 candles, 3 close line, 4 point and figure
    CChartPara mainStudy;      // the price pane's record (id, height ratio, children)
    CChartPara::Children studies;  // one record per study pane below the price pane
    int32_t pfReversal = 3;
    int32_t ticksPerCandle = 5;
    int32_t spreadPriceType = 2;   // 0 Ask, 1 Bid, 2 Last, 3 VWAP
    int32_t pfBoxFixed = 0;
    double pfBoxSize = 1.0;
    double spreadMultiplier2 = 1.0;
    double spreadMultiplier1 = 1.0;
    int32_t autoPriceRange = 1;
    double priceRangeHigh = 100.0;
    double priceRangeLow = 1.0;
    int32_t legendBox = 0;     // 0 caption line at the top, 1 on the value axis
    StudyDefaultsTable studyDefaults;

    // The array object `studies` is written through; kept with the record so its address
    // stays its own for as long as an archive may refer to it. Never copied.
    mutable std::shared_ptr<pf::Object> storeArray;
};

// Rebuilds the records from a window's panes (pane 0 the price pane): `studies` gets a deep
// copy of the record of each later pane whose kind is not 1..3, with the pane's height ratio;
// with `withChildren` (the chart view) each study record's children are the pane's tab
// studies' records, and the main study's overlay and study children the price pane's; without
// (the tick chart) the records are copied as they are. Null panes are skipped.
void SaveStudiesFromPanes(ChartSettings& s, CChartPane* const* panes, int count, bool withChildren);

// ---- archive pieces ----
// Twelve int32: colours 1..10, colour 6 again, colour 11. Reading takes the same positions,
// so colour 6 keeps the value of the eleventh.
void StoreChartColours(pf::Archive& ar, const std::array<pf::COLORREF, kChartColourCount>& c);
void LoadChartColours(pf::Archive& ar, std::array<pf::COLORREF, kChartColourCount>& c);

// A fixed field of `size` bytes of code page 932, zero-padded. `terminated`: cut (at a
// character boundary) so its terminator fits; otherwise the first `size` bytes, cut at a
// character boundary, without a terminator when the text fills the field.
void StoreFixedText(pf::Archive& ar, std::string_view utf8, size_t size, bool terminated);
// Read into a zeroed buffer one byte longer than the field, so the text is always terminated
// and nothing past the field is read.
std::string LoadFixedText(pf::Archive& ar, size_t size);

// A key whose code-page text passes its 16-byte field is kept whole in a trailer after a
// document's last field: int32 length and bytes (at most 63), continuing the stored bytes.
// Loading refuses a trailer that does not continue the key read from the field.
bool ChartKeyNeedsTrailer(const std::string& key);
void StoreWholeChartKey(pf::Archive& ar, const std::string& key);
void LoadWholeChartKey(pf::Archive& ar, std::string& key);

// Face (64 bytes), height, weight, italic. Reading refuses an italic flag other than 0 or 1.
void StoreChartFont(pf::Archive& ar, std::string_view face, int32_t height, int32_t weight, int32_t italic);
void LoadChartFont(pf::Archive& ar, std::string& face, int32_t& height, int32_t& weight, int32_t& italic);

// Kinds 0..57, 96 bytes each: intParam[0..5], enabled[0..5], doubleParam[0], colour[0..5],
// doubleParam[1], doubleParam[2]. Reading refuses a non-finite double and keeps symbolText and
// symbolKind as they were.
void StoreStudyDefaults(pf::Archive& ar, const StudyDefaultsTable& t);
void LoadStudyDefaults(pf::Archive& ar, StudyDefaultsTable& t);

// mainStudy as a CChartPara object, then studies as a CObArray object of CChartPara. Reading
// accepts only those classes (no null record or array) and replaces both.
void StoreStudyRecords(pf::Archive& ar, const ChartSettings& s);
void LoadStudyRecords(pf::Archive& ar, ChartSettings& s);

// Helpers for loaders: throw pf::ArchiveError("<what> out of range: <v>").
void RequireRange(int32_t v, int32_t lo, int32_t hi, const char* what);
void RequireFinite(double v, const char* what);
