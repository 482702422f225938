/*
 * Builds point-and-figure columns from price bars, extends them with live bars and switches a
 * chart window between drawing styles. A full build takes or chooses a box size, walks the bars
 * once and, through the host form, stores that box. Live updates then extend the last column on
 * the same grid, so they need an earlier successful build. Entering style 4 strips the window to
 * its first pane before rebuilding, while the parameter sheet only stores values and tells the
 * caller whether to rebuild.
 */
#include "charts/ChartStyles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "charts/ChartHost.h"
#include "charts/ChartPane.h"

bool IsChartStyle(int style) { return style >= kChartStyleBars && style <= kChartStylePointFigure; }

bool IsUsableBoxSize(double box) { return std::isfinite(box) && box > 0.0; }

bool IsUsableReversal(int reversal) { return reversal >= 1 && reversal <= kMaxPointFigureReversal; }

bool SanitizePointFigureSettings(double& box, int32_t& reversal, int32_t& boxFixed) {
    bool changed = false;
    if (!IsUsableBoxSize(box)) {
        box = kDefaultPointFigureBox;
        boxFixed = 0;
        changed = true;
    }
    if (!IsUsableReversal(reversal)) {
        reversal = kDefaultPointFigureReversal;
        changed = true;
    }
    return changed;
}

double PointFigureLevel(double price, double box) { return CPointFigureColumn::BoxLevel(price, box); }

namespace {

// A copy of the bar whose high is `high`: the column's ExtendTop then moves the top to the
// level of that price and the end time to the bar's.
CChartSingleQuote WithHigh(const CChartSingleQuote& bar, double high) {
    CChartSingleQuote b(bar);
    b.SetHigh(high);
    return b;
}

CChartSingleQuote WithLow(const CChartSingleQuote& bar, double low) {
    CChartSingleQuote b(bar);
    b.SetLow(low);
    return b;
}

// The threshold of a reversal: 0.9 lets exactly `reversal` boxes count despite rounding.
double ReversalSpan(int reversal, double box) { return (reversal - 0.9) * box; }

}  // namespace

PointFigureBuild BuildPointFigureColumns(ChartBars bars, double box, int reversal, int boxFixed, int periodCode,
                                         std::vector<CPointFigureColumn>& columns) {
    PointFigureBuild r;
    columns.clear();
    // The columns are emptied before this check, so a refused build leaves none behind and live
    // updates do nothing until a build succeeds.
    if (bars.empty() || !IsUsableReversal(reversal)) return r;

    double high = bars[0].GetHigh();
    double low = bars[0].GetLow();
    for (const auto& b : bars) {
        high = std::max(high, b.GetHigh());
        low = std::min(low, b.GetLow());
    }
    if (boxFixed == 0 || !IsUsableBoxSize(box)) box = ChooseBoxSize(high, low, periodCode, reversal);
    if (!IsUsableBoxSize(box)) return r;
    r.box = box;

    // With reversal 3 and box 1 the span is 2.1: a move of 2 boxes against the column is ignored,
    // 3 boxes start a new one.
    const double span = ReversalSpan(reversal, box);
    const auto& first = bars[0];
    // A first bar that closes level with its open starts a falling column.
    columns.emplace_back(first.GetClose() > first.GetOpen() ? 1 : 0, first, box);
    for (size_t i = 1; i < bars.size(); ++i) {
        const auto& bar = bars[i];
        const double hi = PointFigureLevel(bar.GetHigh(), box);
        const double lo = PointFigureLevel(bar.GetLow(), box);
        CPointFigureColumn& c = columns.back();
        if (c.GetDirection() == 1) {
            // Extension comes before the reversal test, so one wide bar can raise the top and then
            // start a falling column measured from the new top.
            if (hi > c.GetTop()) c.ExtendTop(bar, box);
            const double top = c.GetTop();
            // The new column starts one box inside the old one: with top 50, box 1, reversal 3 and
            // a low at 47 it runs from 49 down to 47. Do not use c after this, because
            // emplace_back may move the elements.
            if (span < top - lo) columns.emplace_back(0, bar, top - box, lo);
        } else {
            if (lo < c.GetBottom()) c.ExtendBottom(bar, box);
            const double bottom = c.GetBottom();
            if (span < hi - bottom) columns.emplace_back(1, bar, hi, bottom + box);
        }
    }
    r.built = true;
    r.columnCount = static_cast<int>(columns.size());
    return r;
}

// Works from the last bar's close alone, while a build reads highs and lows, so a rebuild over the
// same bars can give different columns.
bool UpdatePointFigureColumns(ChartBars bars, double box, int reversal, std::vector<CPointFigureColumn>& columns) {
    if (columns.empty() || bars.empty() || !IsUsableBoxSize(box) || !IsUsableReversal(reversal)) return false;
    const auto& bar = bars.back();
    const double l = PointFigureLevel(bar.GetClose(), box);
    const double span = ReversalSpan(reversal, box);
    CPointFigureColumn& c = columns.back();
    bool changed = false;
    if (c.GetDirection() == 1) {
        if (l > c.GetTop()) {
            // ExtendTop gets a copy whose high is the close, so a spike above the close does not
            // lift the top.
            c.ExtendTop(WithHigh(bar, bar.GetClose()), box);
            changed = true;
        }
        const double top = c.GetTop();
        // After an extension the top equals l and the span is above 0, so one call either extends
        // or reverses, not both.
        if (span < top - l) {
            columns.emplace_back(0, bar, top - box, l);
            changed = true;
        }
    } else {
        if (l < c.GetBottom()) {
            c.ExtendBottom(WithLow(bar, bar.GetClose()), box);
            changed = true;
        }
        const double bottom = c.GetBottom();
        if (span < l - bottom) {
            columns.emplace_back(1, bar, l, bottom + box);
            changed = true;
        }
    }
    return changed;
}

PointFigureBuild RebuildPointFigure(CChartHost& host, int boxFixed) {
    const ChartBars bars = host.GetPriceBars();
    PointFigureBuild r =
        BuildPointFigureColumns(bars, host.BoxSize, host.ReversalAmount, boxFixed, host.PeriodCode, host.Columns);
    // Keeping the chosen box lets UpdatePointFigure work on the same grid; a failed build leaves
    // the host's box as it was.
    if (r.built) host.BoxSize = r.box;
    return r;
}

bool UpdatePointFigure(CChartHost& host) {
    return UpdatePointFigureColumns(host.GetPriceBars(), host.BoxSize, host.ReversalAmount, host.Columns);
}

ChartStyleChange ApplyChartStyle(CChartHost& host, int style, int boxFixed, pf::CriticalSection* barLock) {
    ChartStyleChange r;
    if (!IsChartStyle(style) || style == host.ChartStyle) return r;
    r.changed = true;
    if (style == kChartStylePointFigure) {
        r.enteredPointFigure = true;
        host.ChartStyle = style;
        host.BarSpacing = kPointFigureBarSpacing;
        host.FitMode = 0;
        {
            pf::CsGuard g(host.PaneLock);
            if (host.Panes.size() > 1) host.Panes.erase(host.Panes.begin() + 1, host.Panes.end());
            if (!host.Panes.empty() && host.Panes[0]) host.Panes[0]->RemoveAllOverlays();
            host.MainStudy.ClearOverlays();
            // Nothing may keep pointing at a pane that is gone.
            host.DragStudy = nullptr;
            host.DragSourcePane = -1;
            host.StudyDragging = 0;
            host.StudyMenuPending = 0;
            host.SplitterPane = -1;
            host.SplitterDragging = 0;
        }
        // Once taken, this lock is held until the return, so it also covers reading the column
        // count.
        std::optional<pf::CsGuard> g;
        if (barLock) g.emplace(*barLock);
        if (host.IsValid) {
            host.Columns.clear();
            RebuildPointFigure(host, boxFixed);
        }
        r.activeBarCount = static_cast<int>(host.Columns.size());
        return r;
    }
    // Tested before ChartStyle is overwritten, because the old style decides whether the spacing
    // is reset.
    if (host.ChartStyle == kChartStylePointFigure) {
        r.leftPointFigure = true;
        host.BarSpacing = kDefaultBarSpacing;
        host.FitMode = 0;
    }
    host.ChartStyle = style;
    std::optional<pf::CsGuard> g;
    if (barLock) g.emplace(*barLock);
    r.activeBarCount = static_cast<int>(host.GetPriceBars().size());
    return r;
}

PointFigureSheetResult ApplyPointFigureSheet(CChartHost& host, int32_t& boxFixed, double sheetBox,
                                             int32_t sheetReversal, bool autoScaleChanged) {
    PointFigureSheetResult r;
    if (host.ChartStyle == kChartStylePointFigure) {
        const bool automatic = !IsUsableBoxSize(sheetBox);
        const int32_t reversal = IsUsableReversal(sheetReversal) ? sheetReversal : host.ReversalAmount;
        // A sheet box equal to the host's is no difference, so confirming an unchanged sheet
        // leaves an automatically chosen box automatic. Asking for automatic counts only while the
        // box is fixed.
        const bool differs = (!automatic && sheetBox != host.BoxSize) || reversal != host.ReversalAmount ||
                             (automatic && boxFixed != 0);
        if (differs || autoScaleChanged) {
            // With a fixed box of 2 and a sheet box of 0, BoxSize stays 2 and boxFixed becomes 0;
            // a rebuild given that flag chooses the box anew.
            if (!automatic) host.BoxSize = sheetBox;
            host.ReversalAmount = reversal;
            boxFixed = automatic ? 0 : 1;
            r.stored = true;
        }
    }
    r.rebuild = host.IsValid != 0;
    return r;
}
