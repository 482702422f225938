// CStudyPane: series, recompute and range. The drawing is in StudyPaneDraw.cpp.
#include "charts/StudyPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "charts/ChartHost.h"
#include "charts/StudyPaneInternal.h"

using namespace studypane;

// ---------------------------------------------------------------------------------------------
// Helpers shared with the drawing

namespace studypane {

// Kinds whose values all sit in Series[0]. Kind 20 also fills only that series but is not counted
// here.
bool IsOneLineKind(int kind) { return (kind >= 4 && kind <= 14) || kind == 24 || kind == 56 || kind == 57; }

// The empty result carries through the pane: IsComplete turns false, UpdateBarSeries returns 0 and
// the range scans find nothing.
ChartBars ActiveBars(const CChartHost& host) {
    const ChartActiveBars active = host.GetBars();
    if (active.isColumns) return {};  // studies are removed in point-and-figure style
    return active.bars;
}

// Fields count from 1: field 3 of "a,b,c" skips two commas and gives "c". A missing field and an
// empty one both give an empty string, so callers cannot tell them apart.
std::string GetCommaField(const std::string& text, int field) {
    size_t start = 0;
    for (int f = 1; f < field; ++f) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    // The last field has no comma after it and runs to the end of the text.
    const size_t end = text.find(',', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace studypane

namespace {

// The other series' bar against a chart bar: 1 later, -1 earlier, 0 equal. Dates always; hour
// and minute too for intraday periods (codes up to 5, and 30).
int CompareBarTimes(const CChartSingleQuote& other, const CChartSingleQuote& bar, int periodCode) {
    // Packs the date so that numeric order is date order: 15 March 2024 becomes 20240315.
    auto key = [](const CChartSingleQuote& b) {
        return (static_cast<long long>(b.GetYear()) * 100 + b.GetMonth()) * 100 + b.GetDay();
    };
    long long a = key(other), b = key(bar);
    if (periodCode <= 5 || periodCode == 30) {
        // Hour and minute take the four lowest digits, so 09:30 on that day gives 202403150930,
        // which needs the long long. Seconds are left out: two bars within the same minute count
        // as equal.
        a = a * 10000 + other.GetHour() * 100 + other.GetMinute();
        b = b * 10000 + bar.GetHour() * 100 + bar.GetMinute();
    }
    return a > b ? 1 : a < b ? -1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CStudyPane::CStudyPane(CChartHost* host, int kind, int role) : CChartPane(host) {
    Kind = kind;
    Role = role;
    // ApplyKindDefaults takes no argument and can only go by the kind stored here, so this call
    // comes first.
    Para.SetKind(kind);
    Para.ApplyKindDefaults();
}

CStudyPane::~CStudyPane() = default;

std::unique_ptr<CChartPane> MakeStudyPane(CChartHost* host, int kind, int role) {
    // The caller must be ready for a null pointer with these kinds.
    if (kind >= 1 && kind <= 3) return nullptr;  // price panes are the windows' own
    return std::make_unique<CStudyPane>(host, kind, role);
}

// Complete means exactly one value per chart bar. ComputeValueRange uses this to pass over lines
// that are switched off or out of step; without bars no line is complete.
bool CStudyPane::IsComplete(int line) const {
    if (line < 0 || line >= kLines) return false;
    const int n = static_cast<int>(ActiveBars(*Host).size());
    return n > 0 && static_cast<int>(Series[static_cast<size_t>(line)].size()) == n;
}

bool CStudyPane::LegendBoxOn() const { return LegendBoxOf(*Host) != 0; }

// Resets FirstValid as well, so a kind that sets no start of its own begins at bar 0.
// BuiltBarCount is left for the caller.
void CStudyPane::ClearAll() {
    for (auto& s : Series) s.clear();
    Patterns.clear();
    Signals.clear();
    FirstValid.fill(0);
}

// ---------------------------------------------------------------------------------------------
// Recompute

int CStudyPane::Recalculate(int reason) {
    // A return of 0 means that nothing was done. A return of 1 does not prove a recalculation: a
    // reason that concerns nobody also ends in 1 further down.
    if (!Host || !Host->IsValid || !Para.GetShown()) return 0;
    const bool full = reason == kDataReady;
    if (Kind == 57) {
        // Cleared before the test for an empty VWAP, so a reload that brings no data leaves no old
        // line behind.
        if (full || reason == kVwapLoaded) Series[0].clear();
        const ChartBars vwap = VwapBarsOf(*Host);
        if (vwap.empty()) return 0;
        if (full || reason == kVwapLoaded)
            AlignSeries(vwap, 1.0);
        else if (reason == kBarUpdate || reason == kVwapUpdate)
            UpdateAlignedLast(vwap, 1.0);
        BuiltBarCount = static_cast<int>(Series[0].size());
        return 1;
    }
    if (Kind == 56) {
        if (full) Series[0].clear();
        const ChartBars compare = CompareBarsOf(*Host);
        if (compare.empty()) return 0;
        // Scales each close of the compared series; the full and the single-bar path must use the
        // same factor or the last value would jump.
        const double m = Para.GetDoubleParam(0);
        if (full)
            AlignSeries(compare, m);
        else if (reason == kBarUpdate)
            UpdateAlignedLast(compare, m);
        BuiltBarCount = static_cast<int>(Series[0].size());
        return 1;
    }
    // These two reasons concern kind 57 alone. Without this return a VWAP tick would send the
    // kinds below into UpdateBarSeries.
    if (reason == kVwapUpdate || reason == kVwapLoaded) return 0;
    switch (Kind) {
        case 20:
        case 24:
        case 38:
        case 39:
        case 52:
        // These kinds can be carried forward bar by bar. The remaining ones go through ComputeFull
        // on every bar update.
        case 53: return full ? BuildBarSeries() : UpdateBarSeries();
        default: break;
    }
    if (reason != kDataReady && reason != kBarUpdate) return 1;
    ComputeFull();
    return 1;
}

// Fills the series of one kind from scratch and notes in FirstValid where each line starts to
// count. ComputeValueRange relies on those starts, so a new kind must set them wherever its series
// opens with warm-up values.
void CStudyPane::ComputeFull() {
    ClearAll();
    const ChartBars bars = ActiveBars(*Host);
    auto ip = [this](int i) { return GetParamInt(Kind, i); };
    auto rp = [this](int i) { return GetParamDouble(Kind, i); };
    auto& s = Series;
    int* fv = FirstValid.data();
    switch (Kind) {
        case 4: ComputePercentB(bars, s[0], ip(0), rp(0), fv[0], 4); break;
        case 5: ComputeCmo(bars, s[0], ip(0), fv[0]); break;
        case 6:
            ComputeRsi(bars, s[0], ip(0), 3);
            // ComputeRsi reports no start, so the period serves: with 14 the range scan begins at
            // bar 14 at the earliest.
            fv[0] = ip(0);
            break;
        case 7: ComputeUos(bars, s[0], ip(0), ip(1), ip(2), fv[0]); break;
        case 8: ComputeVhf(bars, s[0], ip(0), fv[0]); break;
        case 9:
            ComputePvo(bars, s[0], ip(0), ip(1));
            fv[0] = 1;
            break;
        case 10: ComputeWr(bars, s[0], ip(0), fv[0]); break;
        case 11: ComputeWsad(bars, s[0], fv[0]); break;
        case 12: ComputeObv(bars, s[0]); break;
        case 13: ComputePpo(bars, s[0], ip(1), ip(0)); break;
        case 14: ComputePvt(bars, s[0]); break;
        case 15: ComputeKdj(bars, s[0], s[1], ip(0), ip(1), ip(2), fv[0], fv[1]); break;
        case 16:
            ComputeRsi(bars, s[0], ip(0), 3);
            ComputeRsi(bars, s[1], ip(1), 3);
            fv[0] = ip(0);
            fv[1] = ip(1);
            break;
        case 17: ComputeStochastic(bars, s[0], s[1], ip(0), ip(1), ip(2), ip(5), fv[0], fv[1]); break;
        case 18: ComputeDmi(bars, s[0], s[1], s[2], ip(0), fv[0], fv[1], fv[2]); break;
        case 19:
            ComputeMacd(bars, s[0], s[1], s[2], ip(0), ip(2), ip(1));
            fv[0] = fv[1] = fv[2] = 0;
            break;
        case 36: ComputeBollinger(bars, s[0], s[1], s[2], ip(0), rp(0), fv[0]); break;
        case 37: ComputeKeltner(bars, s[0], s[1], s[2], rp(0), ip(0), fv[0]); break;
        default: break;  // 51 keeps no series; other kinds build nothing
    }
}

int CStudyPane::BuildBarSeries() {
    ClearAll();
    const ChartBars bars = ActiveBars(*Host);
    const int n = static_cast<int>(bars.size());
    // Remembers how many bars the series stand for. UpdateBarSeries compares against it to tell a
    // revised bar from an added one.
    BuiltBarCount = n;
    switch (Kind) {
        case 20:
            Series[0].reserve(bars.size());
            for (const auto& b : bars) Series[0].push_back(static_cast<double>(b.GetVolume()));
            break;
        case 24: ComputeCci(bars, Series[0], GetParamInt(Kind, 0), FirstValid[0]); break;
        case 38: ScanCandlePatterns(bars, n, Patterns); break;
        case 39: ComputeReversalFlags(bars, Signals); break;
        case 52:
        case 53: {
            const int field = static_cast<int>(GetParamDouble(Kind, 0));
            for (int i = 0; i < kLines; ++i) {
                // A line that is off stays empty but keeps its place, so line i goes on matching
                // parameter i.
                if (GetParamEnabled(Kind, i) != 1) continue;
                const int p = GetParamInt(Kind, i);
                auto& out = Series[static_cast<size_t>(i)];
                if (Kind == 52)
                    ComputeSma(bars, out, p, field);
                else
                    ComputeEma(bars, out, p, field);
                // A period of 20 keeps bars 0 to 19 out of the range scan.
                FirstValid[static_cast<size_t>(i)] = p;
            }
            break;
        }
        default: break;
    }
    return 1;
}

// Carries the series forward by one bar without a rebuild. FirstValid is not touched, so after a
// change of period it moves only at the next build.
int CStudyPane::UpdateBarSeries() {
    const ChartBars bars = ActiveBars(*Host);
    const int n = static_cast<int>(bars.size());
    if (n < 1) return 0;
    // An update covers one revised or one added bar; anything else (bars dropped, several
    // added between two updates) would leave the series out of step: build them again.
    if (n != BuiltBarCount && n != BuiltBarCount + 1) return BuildBarSeries();
    // With 100 bars built, 100 now means that the last one was revised and 101 that one was added.
    // Counts such as 99 or 103 have already gone to BuildBarSeries.
    const bool same = n == BuiltBarCount;
    const int append = same ? 0 : 1;
    switch (Kind) {
        case 20: {
            const double v = static_cast<double>(bars[static_cast<size_t>(n - 1)].GetVolume());
            // The test for empty protects back(), which is undefined on an empty vector.
            if (same && !Series[0].empty())
                Series[0].back() = v;
            else
                Series[0].push_back(v);
            break;
        }
        case 24: UpdateCci(bars, Series[0], GetParamInt(Kind, 0), append); break;
        case 38: UpdateCandlePatterns(bars, static_cast<int>(Patterns.size()), Patterns, append); break;
        case 39: UpdateReversalSignals(bars, Signals, append); break;
        case 52:
        case 53: {
            const int field = static_cast<int>(GetParamDouble(Kind, 0));
            for (int i = 0; i < kLines; ++i) {
                if (GetParamEnabled(Kind, i) != 1) continue;
                auto& out = Series[static_cast<size_t>(i)];
                if (Kind == 52)
                    UpdateSma(bars, out, GetParamInt(Kind, i), append, field);
                else
                    UpdateEma(bars, out, GetParamInt(Kind, i), append, field);
            }
            break;
        }
        default: break;
    }
    // Needed after each added bar: if the count stayed at 100, the next revision of bar 101 would
    // be taken for another new bar and appended again.
    BuiltBarCount = n;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Compare and VWAP lines

void CStudyPane::AlignSeries(ChartBars other, double multiplier) {
    // Fills Series[0] with one value per chart bar by walking both series in time order, which
    // requires each to be sorted from old to new.
    if (other.empty()) return;
    auto& out = Series[0];
    out.clear();
    const ChartBars bars = ActiveBars(*Host);
    const size_t n = bars.size(), count = other.size();
    const int code = Host->GetPeriodCode();
    size_t j = 0, i = 0;
    // Finds the first time both series share by advancing whichever is behind. If the chart starts
    // on day 1 and the other on day 3, j stops at 2. Without a common time one of the indexes runs
    // to its end.
    while (j < n && i < count) {
        const int c = CompareBarTimes(other[i], bars[j], code);
        if (c == 0) break;
        if (c > 0)
            ++j;
        else
            ++i;
    }
    // The bars before the start get zeros so that the positions match the chart, and FirstValid
    // keeps those zeros out of the range.
    FirstValid[0] = static_cast<int>(j);
    out.assign(j, 0.0);
    // The value carried is the other series' latest close at or before the chart bar; a
    // chart bar the other series lacks keeps that close rather than taking a later one.
    double v = other[std::min(i, count - 1)].GetClose();
    // Each pass adds exactly one value, so the result ends as long as the chart, as IsComplete
    // demands. With chart days 3, 4, 5 and the other series closing at 10 on day 3 and 12 on day
    // 5, the values are 10, 10, 12 times the multiplier.
    for (; j < n; ++j) {
        for (;;) {
            // Once the other series is used up, its last bar stands in for the comparison. The
            // test on i below then stops the stepping, and the last close is carried to the end of
            // the chart.
            const CChartSingleQuote& b = i < count ? other[i] : other[count - 1];
            const int c = CompareBarTimes(b, bars[j], code);
            if (c == 0) {
                v = b.GetClose();
                out.push_back(v * multiplier);
                if (i < count) ++i;
                break;
            }
            // The other bar is older than the chart bar: take its close and look at the next,
            // since a later one may still be in time.
            if (c < 0 && i < count) {
                v = other[i].GetClose();
                ++i;
                continue;
            }
            out.push_back(v * multiplier);
            break;
        }
    }
}

// Writes the newest close without comparing times. It expects at most one bar to have been added
// since the last call, because it appends a single value.
void CStudyPane::UpdateAlignedLast(ChartBars other, double multiplier) {
    if (other.empty()) return;
    const double v = multiplier * other.back().GetClose();
    auto& out = Series[0];
    if (out.size() == ActiveBars(*Host).size() && !out.empty())
        out.back() = v;
    else
        out.push_back(v);
}

// ---------------------------------------------------------------------------------------------
// Range

void CStudyPane::ComputeValueRange(int first) {
    // Leaves MaxValue and MinValue as they were. A negative first bar is refused because it would
    // also shift the end of the page.
    if (!Host || !Host->IsValid || !Para.GetShown() || first < 0) return;
    const int n = static_cast<int>(ActiveBars(*Host).size());
    const int page = std::max(Host->VisibleBarCount, 0);
    bool any = false;
    double hi = 0, lo = 0;
    auto scan = [&](int line, int start) {
        const auto& s = Series[static_cast<size_t>(line)];
        // Also limited by the series itself, so a short or empty line is scanned as far as it goes
        // and never read past its end.
        const int end = std::min({static_cast<int>(s.size()), n, first + page});
        for (int k = std::max(start, 0); k < end; ++k) {
            const double v = s[static_cast<size_t>(k)];
            if (!HasStudyValue(v)) continue;
            // The first usable value seeds both limits; starting from the zeros above would drag 0
            // into every range.
            if (!any) {
                hi = lo = v;
                any = true;
            } else {
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
        }
    };
    // Lines are scanned from their first valid bar: the warm-up zeros before it would pull the
    // range to 0.
    auto from = [&](int line) { return std::max(first, FirstValid[static_cast<size_t>(line)]); };
    if ((Kind >= 4 && Kind <= 14) || Kind == 24) {
        // A placeholder from 0 to 1 that stands only if the scan finds no value.
        MaxValue = 1;
        MinValue = 0;
        if (IsComplete(0) && first <= n) scan(0, Kind == 12 || Kind == 13 ? first : from(0));
    } else if (Kind == 20) {
        // Volume bars stand on 0, so the minimum ignores the smallest volume: volumes from 300 to
        // 900 give 0 to 900. The early return keeps the general assignment at the end from raising
        // it.
        MaxValue = 10;
        MinValue = 0;
        scan(0, first);
        if (any && hi > 0) MaxValue = hi;  // a pane of zero volumes keeps 0 to 10
        return;
    } else if (Kind >= 15 && Kind <= 19) {
        MaxValue = 1;
        MinValue = 0;
        // Kinds 18 and 19 fill three series, 15 to 17 only two.
        const int lines = Kind == 18 || Kind == 19 ? 3 : 2;
        for (int i = 0; i < lines; ++i) scan(i, from(i));
    } else if (Kind == 36 || Kind == 37) {
        for (int i = 0; i < 3; ++i)
            if (IsComplete(i)) scan(i, from(0));
    } else if (Kind == 52 || Kind == 53) {
        for (int i = 0; i < kLines; ++i)
            if (GetParamEnabled(Kind, i) == 1 && IsComplete(i)) scan(i, from(i));
    } else if (Kind == 56 || Kind == 57) {
        // With no source data the former range stays, even if Series[0] still holds values.
        if ((Kind == 57 ? VwapBarsOf(*Host) : CompareBarsOf(*Host)).empty()) return;
        if (IsComplete(0) && first <= n) scan(0, from(0));
    } else {
        return;  // 38, 39, 51 take the parent's range
    }
    if (any) {
        MaxValue = hi;
        MinValue = lo;
    }
}

// ---------------------------------------------------------------------------------------------
// Texts

namespace {

// Ties a label to its switch: word picks the first or second parameter word, and bit is the mask
// within it.
struct PatternEntry {
    const char* label;
    int word;
    int bit;
};
// Each pattern takes one hexadecimal digit: eight fill word 0 and three more start word 1. Labels
// are compared character by character, so the letter in brackets and the space before it count.
constexpr PatternEntry kShownPatterns[] = {
    {"Dark Cloud Cover (R)", 0, 0x1},     {"Doji (I)", 0, 0x10},
    {"Engulfing (R)", 0, 0x100},          {"Evening Star (R)", 0, 0x1000},
    {"Harami (R)", 0, 0x10000},           {"Long Black Body (C)", 0, 0x100000},
    {"Long White Body (C)", 0, 0x1000000}, {"Morning Star (R)", 0, 0x10000000},
    {"Piercing Line (R)", 1, 0x1},        {"Spinning Tops (I)", 1, 0x10},
    {"Shooting Star (R)", 1, 0x100},
};

}  // namespace

std::string CandlePatternLabel(const std::string& text, int ints0, int ints1) {
    if (text.size() <= 2) return {};
    // The label is split over two fields: "a,b,Doji ,c,(I)" gives "Doji " and "(I)", joined to
    // "Doji (I)", which shows if 0x10 is set in ints0. A label not in the table is never shown.
    const std::string label = GetCommaField(text, 3) + GetCommaField(text, 5);
    for (const auto& e : kShownPatterns)
        if (label == e.label) return ((e.word == 0 ? ints0 : ints1) & e.bit) ? label : std::string();
    return {};
}

// The label serves only as a filter here; what is returned is the pattern's whole text.
std::string CStudyPane::GetPatternTip(int index) const {
    if (Kind != 38 || index < 0 || index >= static_cast<int>(Patterns.size())) return {};
    const std::string& text = Patterns[static_cast<size_t>(index)].GetText();
    if (CandlePatternLabel(text, GetParamInt(38, 0), GetParamInt(38, 1)).empty()) return {};
    return text;
}

// On failure text is emptied, not left as it was.
int CStudyPane::GetPatternTip(int index, std::string& text) const {
    text = GetPatternTip(index);
    return text.empty() ? 0 : 1;
}

std::string CStudyPane::GetSignalText(int index) const {
    if (Kind != 39 || index < 0 || index >= static_cast<int>(Signals.size())) return {};
    pf::COLORREF colour = 0;
    // The colour is required by SignalLabel but of no use here.
    return SignalLabel(index, colour);
}

// Does not check the index itself; the caller must, as GetSignalText does. If no signal applies
// the text is empty and colour keeps the caller's value, so set it beforehand.
std::string CStudyPane::SignalLabel(int index, pf::COLORREF& colour) const {
    const CCandleFlags& f = Signals[static_cast<size_t>(index)];
    const int mask = static_cast<int>(GetParamDouble(39, 0));
    struct Family {
        int bit;
        int buy, sell;
        const char *buyText, *sellText;
        pf::COLORREF colour;
    };
    // The bits follow the order of the table, but the colours do not come from one place: the
    // first three are colour parameters 0 to 2, the last three are integer parameters read from 2
    // down to 0.
    const Family families[] = {
        {0x1, CCandleFlags::kCprBuy, CCandleFlags::kCprSell, "CPRbuy ", "CPRsell ", GetParamColor(39, 0)},
        {0x2, CCandleFlags::kOcrBuy, CCandleFlags::kOcrSell, "OCRbuy ", "OCRsell ", GetParamColor(39, 1)},
        {0x4, CCandleFlags::kPprBuy, CCandleFlags::kPprSell, "PPRbuy ", "PPRsell ", GetParamColor(39, 2)},
        {0x8, CCandleFlags::kKrBuy, CCandleFlags::kKrSell, "KRbuy ", "KRsell ",
         static_cast<pf::COLORREF>(GetParamInt(39, 2))},
        {0x10, CCandleFlags::kHrBuy, CCandleFlags::kHrSell, "HRbuy ", "HRsell ",
         static_cast<pf::COLORREF>(GetParamInt(39, 1))},
        {0x20, CCandleFlags::kIrBuy, CCandleFlags::kIrSell, "IRbuy ", "IRsell ",
         static_cast<pf::COLORREF>(GetParamInt(39, 0))},
    };
    std::string text;
    // Each hit goes in front of the text and overwrites the colour. With both CPR and OCR buys the
    // text is "OCRbuy CPRbuy " in the OCR colour: the last family that matches leads and decides
    // the colour.
    for (const Family& fam : families) {
        if (!(mask & fam.bit)) continue;
        if (f.Get(fam.buy) == 1) {
            text = fam.buyText + text;
            colour = fam.colour;
        }
        if (f.Get(fam.sell) == 1) {
            text = fam.sellText + text;
            colour = fam.colour;
        }
    }
    return text;
}

// Empty for all kinds but 38, because GetPatternTip refuses the others. Longer texts are cut to
// 2048 bytes.
std::string CStudyPane::GetDataText(int index) {
    std::string text = GetPatternTip(index);
    if (text.size() > 2048) text.resize(2048);
    return text;
}
