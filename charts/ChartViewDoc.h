#pragma once
// CChartViewDoc: the document of a chart window, kept in its ".cha" file ("Chart<n>.cha" or
// "SpreadChart<n>.cha" in the data folder). It holds what the window restores when reopened:
// symbols and period, bar spacing, colours, fonts, the chart settings with the study records,
// the study defaults, the user's drawings per symbol and bar corrections per series key.
// The window reads and writes the members directly (they are the public ChartViewDocData).
//
// File layout: the twelve colours (colour 6 twice), barSpacing, fitMode, symbol (16 bytes),
// symbolKind, symbol2 (16 bytes), symbol2Kind, barMinutes, periodCode, generalOptions[0..2],
// extendedHours, the two fonts, 5,568 bytes of study defaults, the settings' numbers,
// mainStudy (CChartPara object), studies (CObArray), linkId, alwaysOnTop, toolbarVisible,
// drawings and corrections (CMapStringToOb of CObArray of CChartDrawObjInfo and of
// CChartSingleQuote). No version field.
//
// A key of 16 bytes or more does not fit its 16-byte field with a terminator. Such keys are
// kept whole after the last field: when either key needs it, a trailer follows the
// corrections: both keys again as int32 length and bytes (at most 63 each), each continuing
// its 16 stored bytes. A file without a trailer (every file of the old layout) reads its keys
// from the 16 bytes, read into a zeroed buffer and terminated. A trailer that does not
// continue the stored keys, or anything else after the last field, refuses the file.
//
// Reading refuses the whole file on any error (nothing read after it is kept): a truncated
// file, an object of a class other than the one expected at its place, a duplicate map key,
// and values the program never writes (bar spacing outside 1..100, an unknown period code,
// instrument kind, chart kind or style, a flag other than 0 or 1, a non-finite double). A
// refused file opens the window from the defaults; the file itself is left as it is.
// The file is written through a temporary file renamed over it (WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartDrawObjInfo.h"
#include "charts/ChartSettingsArchive.h"
#include "shell/controls/DataWindowDoc.h"

using ChartDrawingList = std::vector<std::shared_ptr<CChartDrawObjInfo>>;
using ChartCorrectionList = std::vector<std::shared_ptr<CChartSingleQuote>>;
using ChartDrawingMap = std::map<std::string, ChartDrawingList>;       // symbol key -> drawings
using ChartCorrectionMap = std::map<std::string, ChartCorrectionList>; // series key -> bars

struct ChartViewDocData {
    // Colour indices in file order.
    enum : int {
        kDownColour, kUpColour, kRisingCandleColour, kFallingCandleColour, kBackColour,
        kHorzGridColour, kHorzScaleColour, kVertScaleColour, kTargetLabelColour,
        kVertGridColour, kOutlineColour
    };

    ChartViewDocData();

    std::array<pf::COLORREF, kChartColourCount> colours;
    std::string symbol = "USQQQ";   // UTF-8, at most 63 bytes
    int32_t symbolKind = 1;         // 1 stock, 3 option, 15 futures
    std::string symbol2 = "USIBM";
    int32_t symbol2Kind = 1;
    int32_t barMinutes = 1;
    int32_t periodCode = 5;
    int32_t barSpacing = 7;         // px per bar, 1..100
    int32_t fitMode = 0;
    ChartDrawingMap drawings;
    ChartCorrectionMap corrections;
    int32_t linkId = -1;
    ChartSettings settings;
    std::string font1Face = "Arial";
    std::string font2Face = "Arial";
    int32_t font1Height = 14;
    int32_t font1Weight = 400;
    int32_t font2Height = 14;
    int32_t font2Weight = 400;
    int32_t font1Italic = 0;
    int32_t font2Italic = 0;
    std::array<int32_t, 3> generalOptions{1, 1, 1};
    int32_t extendedHours = 1;
    int32_t toolbarVisible = 1;
    int32_t alwaysOnTop = 0;
};

class CChartViewDoc : public CDataWindowDoc, public ChartViewDocData {
public:
    static constexpr int32_t kMinBarSpacing = 1;
    static constexpr int32_t kMaxBarSpacing = 100;

    CChartViewDoc();
    ~CChartViewDoc() override;

    // The file's layout, both ways (loading reads into a copy: a refused file changes nothing).
    void Serialize(pf::Archive& ar) override;
    static void Store(const ChartViewDocData& d, pf::Archive& ar);
    static void Load(ChartViewDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // Back to the defaults of a new window.
    void DeleteContents() override;
    bool OnNewDocument() override;

    void SetAlwaysOnTop(int32_t flag) { alwaysOnTop = flag; }
    int32_t GetAlwaysOnTop() const { return alwaysOnTop; }
    void SetStudyDefaults(int kind, int32_t i1, int32_t i2, int32_t i3, int32_t e1, int32_t e2, int32_t e3,
                          double d1) {
        ::SetStudyDefaults(settings.studyDefaults, kind, i1, i2, i3, e1, e2, e3, d1);
    }
    void SetStudyColours(int kind, pf::COLORREF c1, pf::COLORREF c2, pf::COLORREF c3) {
        ::SetStudyColours(settings.studyDefaults, kind, c1, c2, c3);
    }
    // Rebuilds the study records from the window's panes (pane 0 the price pane).
    void SaveStudies(CChartPane* const* panes, int count);

    // The drawings of a symbol, made (empty) on first need.
    ChartDrawingList& DrawingsFor(const std::string& symbolKey) { return drawings[symbolKey]; }
    // The corrected bars of a series key, made (empty) on first need.
    ChartCorrectionList& CorrectionsFor(const std::string& seriesKey) { return corrections[seriesKey]; }
    // "%s_5_%d" (symbol, minutes) for periods 1..5, "%s_30_%d" for 30, "%s_%d_0" (symbol,
    // period) otherwise. A spread chart uses its spread key instead.
    static std::string CorrectionKey(std::string_view symbolKey, int periodCode, int barMinutes);
    // "Chart<n>.cha" or "SpreadChart<n>.cha" in the data folder (an existing file whose name
    // differs only in case is used).
    static std::string DocumentPath(bool spread, int number);

    // Loaded from a file (not stored).
    int32_t Loaded = 0;
};
