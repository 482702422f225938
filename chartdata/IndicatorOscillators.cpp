// The studies that run along the bars with a few running sums: RSI, CMO, the accumulation
// studies, DMI and MACD.
#include <algorithm>
#include <cmath>

#include "chartdata/IndicatorsInternal.h"

using namespace indicators_detail;

// Each study checks its period or the bar count first and returns 0 with its outputs untouched if
// that fails. Otherwise it extends each output by one value per bar and fills it in bar order. The
// running state lives in locals, so nothing carries over between calls. RSI and MACD hand an
// accessor to a shared core, so bars and plain prices go through the same arithmetic; the other
// studies keep their loops here.
int ComputeRSI(ChartBars bars, StudySeries& out, int n, int priceType) {
    const int N = BarCount(bars);
    if (n <= 0 || n >= N) return 0;
    double* o = Extend(out, N);
    WithPrice(priceType, [&](auto price) {
        RsiCore([&](int i) { return price(bars[static_cast<size_t>(i)]); }, N, n, o);
    });
    return 1;
}

int ComputeRSI(std::span<const double> prices, StudySeries& out, int n) {
    const int N = static_cast<int>(prices.size());
    if (n <= 0 || n >= N) return 0;
    RsiCore([&](int i) { return prices[static_cast<size_t>(i)]; }, N, n, Extend(out, N));
    return 1;
}

// Slides a window of n close-to-close changes, gains in up and the size of losses in down. With n
// = 2 and closes 10, 12, 11, 11, bar 2 has up 2 and down 1, giving 33.3; bar 3 drops the gain of 2
// and gives -100.
int ComputeCMO(ChartBars bars, StudySeries& out, int n, int& start) {
    const int N = BarCount(bars);
    if (n <= 0 || n >= N) return 0;
    double* o = Extend(out, N);
    auto change = [&](int i) {
        return bars[static_cast<size_t>(i)].GetClose() - bars[static_cast<size_t>(i - 1)].GetClose();
    };
    double up = 0, down = 0;
    int moves = 0;  // non-zero changes in the window; none means a flat window, which reads 0
    // A sign of 1 lets a change into the window, -1 takes it out again. In the else branch c is
    // not positive, so subtracting it makes down grow.
    auto add = [&](double c, int sign) {
        if (c > 0) up += sign * c; else down -= sign * c;
        if (c != 0) moves += sign;
    };
    for (int i = 1; i <= n; ++i) add(change(i), 1);
    for (int i = n; i < N; ++i) {
        // The first window is already summed, so bar n only writes. Later i - n is at least 1, so
        // change never reads before bar 0.
        if (i > n) {
            add(change(i), 1);
            add(change(i - n), -1);
        }
        if (moves == 0) {
            up = down = 0;  // drop the rounding a slid sum keeps over a flat window
            o[i] = 0;
        } else {
            o[i] = (up - down) / (up + down) * 100.0;
        }
    }
    start = n + 1;
    return 1;
}

// An unchanged close keeps the sum. After a close of 10, a bar with low 9 and close 12 adds 3;
// with low 11 it adds 2, because the gap counts too.
int ComputeWilliamsAD(ChartBars bars, StudySeries& out, int& start) {
    const int N = BarCount(bars);
    if (N == 0) return 0;
    double* o = Extend(out, N);
    double sum = 0;
    o[0] = 0;
    for (int i = 1; i < N; ++i) {
        const CChartSingleQuote& bar = bars[static_cast<size_t>(i)];
        const double pc = bars[static_cast<size_t>(i - 1)].GetClose();
        const double c = bar.GetClose();
        // Accumulation from the true low, distribution from the true high.
        if (c > pc) sum += c - std::min(pc, bar.GetLow());
        else if (c < pc) sum += c - std::max(pc, bar.GetHigh());
        o[i] = sum;
    }
    start = 2;
    return 1;
}

int ComputeOBV(ChartBars bars, StudySeries& out) {
    const int N = BarCount(bars);
    if (N == 0) return 0;
    double* o = Extend(out, N);
    // The total starts at the first bar's volume, not at 0: closes 10, 11, 9 with volumes 100, 50,
    // 30 give 100, 150, 120.
    double v = PriceOf<6>(bars[0]);
    o[0] = v;
    for (int i = 1; i < N; ++i) {
        const double c = bars[static_cast<size_t>(i)].GetClose();
        const double pc = bars[static_cast<size_t>(i - 1)].GetClose();
        if (c > pc) v += PriceOf<6>(bars[static_cast<size_t>(i)]);
        else if (c < pc) v -= PriceOf<6>(bars[static_cast<size_t>(i)]);
        o[i] = v;
    }
    return 1;
}

int ComputePVT(ChartBars bars, StudySeries& out) {
    const int N = BarCount(bars);
    if (N == 0) return 0;
    double* o = Extend(out, N);
    double v = 0;
    o[0] = 0;
    for (int i = 1; i < N; ++i) {
        const double pc = bars[static_cast<size_t>(i - 1)].GetClose();
        if (pc == 0) {
            // No change ratio from a zero close: the trend starts again from 0.
            v = 0;
            o[i] = 0;
            continue;
        }
        const CChartSingleQuote& bar = bars[static_cast<size_t>(i)];
        v += (bar.GetClose() - pc) / pc * PriceOf<6>(bar);
        o[i] = v;
    }
    return 1;
}

int ComputeDMI(ChartBars bars, StudySeries& plusDI, StudySeries& minusDI, StudySeries& adx, int n,
               int& startPlus, int& startMinus, int& startAdx) {
    const int N = BarCount(bars);
    if (n < 1 || N < 2LL * n) return 0;
    // The three outputs must be distinct series: growing a vector may move its storage, which
    // would leave a pointer taken earlier dangling.
    double* po = Extend(plusDI, N);
    double* mo = Extend(minusDI, N);
    double* ao = Extend(adx, N);
    double sPlus = 0, sMinus = 0, sTr = 0, a = 0;
    bool adxStarted = false;
    for (int i = 1; i < N; ++i) {
        const CChartSingleQuote& prev = bars[static_cast<size_t>(i - 1)];
        const CChartSingleQuote& bar = bars[static_cast<size_t>(i)];
        const double H = bar.GetHigh(), L = bar.GetLow(), pH = prev.GetHigh(), pL = prev.GetLow();
        const double up = H - pH, down = pL - L;
        double plusDM = 0, minusDM = 0;
        // At most one direction counts per bar. When a bar passes the previous one at both ends
        // the larger move wins: up 3 and down 1 give plusDM 3 and minusDM 0.
        if (H > pH && (L > pL || (L < pL && down < up))) plusDM = up;
        else if ((H > pH && L < pL && down > up) || (H < pH && L < pL)) minusDM = down;
        const double tr = TrueRange(bar, prev.GetClose());
        if (i == 1) {
            sPlus = plusDM;
            sMinus = minusDM;
            sTr = tr;
        } else {
            // Each sum sheds an nth of itself before the new value enters: n = 10, sum 50 and new
            // value 7 give 52. All three use the same scale, so it cancels in the ratios below.
            sPlus = sPlus - sPlus / n + plusDM;
            sMinus = sMinus - sMinus / n + minusDM;
            sTr = sTr - sTr / n + tr;
        }
        // No range at all has no value; a range without direction is a DX of 0, and the ADX
        // starts from it like from any other.
        double dx = kStudyNoValue;
        if (sTr > 0) {
            const double pdi = sPlus / sTr * 100.0, mdi = sMinus / sTr * 100.0;
            po[i] = pdi;
            mo[i] = mdi;
            dx = pdi + mdi > 0 ? std::fabs(pdi - mdi) / (pdi + mdi) * 100.0 : 0.0;
        } else {
            po[i] = mo[i] = kStudyNoValue;
        }
        if (HasStudyValue(dx)) {
            // The first DX seeds the average; after that n = 4, a = 40 and dx = 60 give 45. A bar
            // without a DX leaves a as it is, so the ADX repeats there.
            a = adxStarted ? ((n - 1) * a + dx) / n : dx;
            adxStarted = true;
        }
        ao[i] = adxStarted ? a : kStudyNoValue;
    }
    startPlus = startMinus = startAdx = 2;
    return 1;
}

int ComputeMACD(ChartBars bars, StudySeries& macd, StudySeries& signal, StudySeries& hist,
                int fast, int signalN, int slow) {
    const int N = BarCount(bars);
    // The signal period stands between fast and slow in the argument order; only slow is measured
    // against the bar count.
    if (!(0 < fast && fast < slow && N >= slow && signalN >= 1)) return 0;
    MacdCore([&](int i) { return bars[static_cast<size_t>(i)].GetClose(); }, N, fast, signalN, slow,
             Extend(macd, N), Extend(signal, N), Extend(hist, N));
    return 1;
}

int ComputeMACD(std::span<const double> closes, StudySeries& macd, StudySeries& signal,
                StudySeries& hist, int fast, int signalN, int slow) {
    const int N = static_cast<int>(closes.size());
    if (!(0 < fast && fast < slow && N >= slow && signalN >= 1)) return 0;
    MacdCore([&](int i) { return closes[static_cast<size_t>(i)]; }, N, fast, signalN, slow,
             Extend(macd, N), Extend(signal, N), Extend(hist, N));
    return 1;
}
