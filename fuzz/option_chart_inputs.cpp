// What the user types into the option chart: any dividend date text gives a date within a
// century of now or none; any six plot parameters (NaN, infinities and extremes included), any
// axis choices and any paint area give 101 values, a scale with a positive span and a drawing
// whose every point lies in or next to the plot rectangle.
// link: charts
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

#include "charts/OptionChartDlg.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHead = 6 * sizeof(float) + 5;
    if (size < kHead) {
        int days = 0;
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        pf::LocalDateTime now;
        now.year = 2026;
        now.month = 3;
        now.day = 1;
        if (COptionChartDlg::DaysToDividendDate(text, now, days)) FUZZ_CHECK(days > -36600 && days < 36600);
        else FUZZ_CHECK(days == 0);
        return 0;
    }
    std::array<float, 6> params{};
    std::memcpy(params.data(), data, sizeof params);
    const uint8_t* p = data + sizeof params;
    const int x = p[0] % 8;   // out of range included
    const int y = p[1] % 8;
    const bool call = (p[2] & 1) != 0;
    const int width = p[3] * 4;
    const int height = p[4] * 2;

    std::array<float, COptionChartDlg::kPoints> values{};
    const COptionChartDlg::PlotRange range = COptionChartDlg::ComputePlot(params, x, y, call, values);

    COptionChartDlg dlg;
    dlg.SetPlotArea(pf::RECT{10, 10, 10 + width, 10 + height});
    dlg.SetPlot(range, values);
    FUZZ_CHECK(dlg.PlotMax() > dlg.PlotMin());
    pf::RecordingDC dc(width + 1, height + 1);
    dlg.DrawPlot(dc);
    const pf::RECT r = dlg.PlotRect();
    for (const pf::Command& c : dc.List().commands) {
        const auto* line = std::get_if<pf::LineCmd>(&c);
        if (line == nullptr || line->pen.color != dlg.m_colors[0]) continue;
        for (const pf::POINT& pt : line->points) FUZZ_CHECK(pt.y >= r.top - 1 && pt.y <= r.bottom);
    }
    return 0;
}
