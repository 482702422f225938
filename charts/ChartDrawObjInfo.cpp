/*
 * Gives a chart drawing its level tables and its archive record. A new record copies the
 * program-wide flags in g_FibonacciDefaults, so a change to those reaches later records and leaves
 * existing ones alone. Serialize writes and reads the same fields in the same order, and the
 * reading side checks flags, mode, kind, width and positions.
 */
#include "charts/ChartDrawObjInfo.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "charts/ChartIniSettings.h"
#include "charts/ChartSettingsArchive.h"

PF_IMPLEMENT_SERIAL(CChartDrawObjInfo, 1)

const std::array<double, CChartDrawObjInfo::kLevels> CChartDrawObjInfo::kRetracementLevels{
    -0.764, -0.382, -0.264, 0.0, 0.236, 0.264, 0.382, 0.5, 0.618,
    0.707,  0.764,  0.786,  1.0, 1.272, 1.382, 1.414, 1.618, 2.618};

// Pairs by position with the table above: the ones stand for 0.0, 0.236, 0.382, 0.5, 0.618 and
// 1.0.
const std::array<int32_t, CChartDrawObjInfo::kLevels> CChartDrawObjInfo::kDefaultLevelEnabled{
    0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// One set of defaults for the whole program: the one [CHART] FibonacciLevels and the
// Fibonacci dialog's "デフォルト設定" write.
static_assert(std::is_same_v<std::array<int32_t, CChartDrawObjInfo::kLevels>,
                             std::remove_reference_t<decltype(g_FibonacciDefaults)>>);
std::array<int32_t, CChartDrawObjInfo::kLevels>& CChartDrawObjInfo::LevelDefaults() { return g_FibonacciDefaults; }

CChartDrawObjInfo::CChartDrawObjInfo() : levelEnabled(LevelDefaults()) {}

void CChartDrawObjInfo::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        // The reading branch takes the fields in exactly this order, so a change here needs the
        // same change there.
        ar << mode << kind << barIndex1 << barIndex2 << barFraction1 << barFraction2 << price1 << price2
           << paneId << periodKey << static_cast<int32_t>(colour);
        for (int32_t f : levelEnabled) ar << f;
        ar << lineWidth;
        StoreFixedText(ar, text, kTextBytes, true);
        return;
    }
    int32_t c = 0;
    ar >> mode >> kind >> barIndex1 >> barIndex2 >> barFraction1 >> barFraction2 >> price1 >> price2 >> paneId >>
        periodKey >> c;
    colour = static_cast<pf::COLORREF>(c);
    for (int32_t& f : levelEnabled) {
        ar >> f;
        RequireRange(f, 0, 1, "drawing level flag");
    }
    ar >> lineWidth;
    text = LoadFixedText(ar, kTextBytes);
    // Mode is checked before kind because it selects the range for kind; 5 is valid in both modes.
    RequireRange(mode, 0, 1, "drawing mode");
    if (mode == 0)
        RequireRange(kind, 0, 5, "line drawing kind");
    else
        RequireRange(kind, 5, 8, "Fibonacci drawing kind");
    RequireRange(lineWidth, 0, 100, "drawing line width");
    RequireFinite(barFraction1, "drawing position");
    RequireFinite(barFraction2, "drawing position");
    RequireFinite(price1, "drawing price");
    RequireFinite(price2, "drawing price");
}
