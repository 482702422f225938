#pragma once
// CChartTickViewDoc: the document of a tick chart window, kept in its ".cht" file
// ("TickChart<n>.cht" in the data folder). It holds what the window restores when reopened:
// colours, bar spacing, fit mode, symbol and kind, the three general options, the two fonts,
// the chart settings (style, ticks per candle, the study records, the study defaults), the
// always-on-top and tool-bar flags and the link id. No market data: the window fetches its
// ticks again each time. The window reads and writes the members directly (the public
// ChartTickViewDocData).
//
// Names kept once: bar width -> barSpacing; colour candles, grid, border -> generalOptions[0..2];
// ticks per candle -> settings.ticksPerCandle; tool bar shown -> toolbarVisible.
//
// File layout: linkId, the twelve colours (colour 6 twice), barSpacing, fitMode, symbol
// (16 bytes), symbolKind, generalOptions[0..2], the two fonts, 5,568 bytes of study defaults,
// chartStyle, pfBoxSize, ticksPerCandle, pfReversal, pfBoxFixed, priceRangeHigh,
// priceRangeLow, legendBox, alwaysOnTop, mainStudy (CChartPara object), studies (CObArray),
// toolbarVisible. No version field.
//
// A key of 16 bytes or more does not fit its field with a terminator; as in the chart
// window's file it is kept whole in a trailer after the last field (int32 length and bytes,
// at most 63, continuing the 16 stored bytes), written only when the key needs it. A file
// without a trailer reads its key from the 16 bytes, terminated. A trailer that does not
// continue the stored key, or anything else after the last field, refuses the file.
//
// Reading refuses the whole file on any error: a truncated file, a price pane record or study
// array of another class (or damaged), and values the program never writes (bar spacing
// outside 1..100, ticks per candle below 1, a style other than 2 or 3, an unknown instrument
// kind, a flag other than 0 or 1, a non-finite double). A refused file opens the window from
// the defaults; the file itself is left as it is. The loaded flag is set only when a file was
// taken, so a refused one lets a pending chart-open symbol win. The file is written through a
// temporary file renamed over it (WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/ChartSettingsArchive.h"
#include "shell/controls/DataWindowDoc.h"

struct ChartTickViewDocData {
    // Colour indices in file order.
    enum : int {
        kDownColour, kUpColour, kRisingCandleColour, kFallingCandleColour, kBackColour,
        kHorzGridColour, kHorzScaleColour, kVertScaleColour, kTargetLabelColour,
        kVertGridColour, kOutlineColour
    };

    // Style 3 (close line), five ticks per candle, the Keltner factor 2.5.
    ChartTickViewDocData();

    int32_t linkId = -1;
    std::array<pf::COLORREF, kChartColourCount> colours;
    int32_t barSpacing = 7;         // px per bar, 1..100
    int32_t fitMode = 0;            // 1: every bar fitted into the window
    std::string symbol = "USQQQ";   // UTF-8 market code + symbol, at most 63 bytes
    int32_t symbolKind = 1;         // 1 stock, 3 option, 15 futures
    std::array<int32_t, 3> generalOptions{1, 1, 1};  // colour candles, grid, border
    std::string font1Face = "Arial";  // message font
    int32_t font1Height = 14;
    int32_t font1Weight = 400;
    int32_t font1Italic = 0;
    std::string font2Face = "Arial";  // scale font
    int32_t font2Height = 14;
    int32_t font2Weight = 400;
    int32_t font2Italic = 0;
    ChartSettings settings;         // chartStyle 2 candles / 3 close line, ticksPerCandle, ...
    int32_t alwaysOnTop = 0;
    int32_t toolbarVisible = 1;
};

class CChartTickViewDoc : public CDataWindowDoc, public ChartTickViewDocData {
public:
    static constexpr int32_t kMinBarSpacing = 1;
    static constexpr int32_t kMaxBarSpacing = 100;

    CChartTickViewDoc();
    ~CChartTickViewDoc() override;

    // The file's layout, both ways (loading reads into a copy: a refused file changes nothing).
    void Serialize(pf::Archive& ar) override;
    static void Store(const ChartTickViewDocData& d, pf::Archive& ar);
    static void Load(ChartTickViewDocData& d, pf::Archive& ar);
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
    // Rebuilds the study records from the window's panes (pane 0 the tick price pane): one
    // record per later pane whose kind is not 1..3, with its height share, and pane 0's record
    // (with its overlay and study children) as the main study.
    void SaveStudies(CChartPane* const* panes, int count);

    // "TickChart<n>.cht" in the data folder (an existing file whose name differs only in case
    // is used).
    static std::string DocumentPath(int number);

    // Loaded from a file (not stored).
    int32_t Loaded = 0;
};
