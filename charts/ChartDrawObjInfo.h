#pragma once
// CChartDrawObjInfo: one drawing the user made on a chart (a straight or extended line, a
// Fibonacci tool, a horizontal price line or a previous-day line). The chart document keeps
// them per symbol and stores them in its file; drawing and hit-testing live with the view.
//
// Record (schema 1), 200 bytes after the class tag: mode, kind, barIndex1, barIndex2 (int32),
// barFraction1, barFraction2, price1, price2 (double), paneId, periodKey, colour (int32),
// 18 levelEnabled flags (int32), lineWidth (int32), then the 64 bytes of text (zeros after its
// terminator). Reading refuses a mode other than 0 and 1, a kind outside its mode's range,
// a line width outside 0..100, a level flag other than 0 and 1 and a non-finite position.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <string>

#include "platform/archive/Archive.h"
#include "platform/gdi/Types.h"

class CChartDrawObjInfo : public pf::Object {
    PF_DECLARE_SERIAL(CChartDrawObjInfo)
public:
    static constexpr int kLevels = 18;
    static constexpr size_t kTextBytes = 64;
    static constexpr size_t kRecordBytes = 200;

    // Retracement levels in table order, and which are drawn by default.
    static const std::array<double, kLevels> kRetracementLevels;
    static const std::array<int32_t, kLevels> kDefaultLevelEnabled;
    // The current defaults of a new record's level flags ([CHART] FibonacciLevels replaces
    // them at start-up); UI thread only.
    static std::array<int32_t, kLevels>& LevelDefaults();

    CChartDrawObjInfo();

    void Serialize(pf::Archive& ar) override;

    std::string text;   // always empty; stored as 64 bytes
    int32_t mode = 0;   // 0 line (kinds 0..5), 1 Fibonacci tool (kinds 5..8)
    int32_t kind = 0;
    int32_t barIndex1 = 0;
    int32_t barIndex2 = 0;
    double barFraction1 = 0.0;
    double barFraction2 = 0.0;
    double price1 = 0.0;
    double price2 = 0.0;
    int32_t paneId = 1;
    int32_t periodKey = 0;   // period code + 100 x minutes per bar at creation
    pf::COLORREF colour = 0;
    std::array<int32_t, kLevels> levelEnabled{};
    int32_t lineWidth = 1;
};
