// Option valuation: the closed forms the plot calls 101 times per curve, and each model with
// its implied-volatility search.
// link: chartdata
#include <benchmark/benchmark.h>

#include "chartdata/OptionModels.h"

namespace {

// Inputs vary a little per call so nothing is folded away.
double g_spot = 100;

void BM_BlackScholesSixCalls(benchmark::State& st) {
    // The start value is read from a mutable global at run time. The 1e-9 steps barely move it: a
    // million iterations take 100 to about 100.001, so every iteration prices practically the same
    // point.
    double S = g_spot;
    for (auto _ : st) {
        S += 1e-9;
        benchmark::DoNotOptimize(BlackScholesValue(1, 0.05, 0.5, 100, S, 0.25, 0.01));
        benchmark::DoNotOptimize(BlackScholesDelta(1, 0.05, 0.5, 100, S, 0.25, 0.01));
        benchmark::DoNotOptimize(BlackScholesGamma(0.05, 0.5, 100, S, 0.25, 0.01));
        benchmark::DoNotOptimize(BlackScholesTheta(1, 0.05, 0.5, 100, S, 0.25, 0.01));
        benchmark::DoNotOptimize(BlackScholesVega(0.05, 0.5, 100, S, 0.25, 0.01));
        benchmark::DoNotOptimize(BlackScholesRho(1, 0.05, 0.5, 100, S, 0.25, 0.01));
    }
}

// Takes the same inputs and steps as the six separate calls, so the two times compare directly;
// change the arguments in both or in neither.
void BM_BlackScholesAll(benchmark::State& st) {
    double S = g_spot;
    for (auto _ : st) {
        S += 1e-9;
        benchmark::DoNotOptimize(BlackScholesAll(1, 0.05, 0.5, 100, S, 0.25, 0.01));
    }
}

void BM_StockOptionModel(benchmark::State& st) {
    for (auto _ : st) {
        // Built inside the loop, so the time covers construction as well as reading the call
        // value.
        CStockOptionModel m(50, 48, 0.5, 40, 35, 4, 90);
        benchmark::DoNotOptimize(m.GetCallValue());
    }
}
void BM_StockOptionImpliedVolatility(benchmark::State& st) {
    const CStockOptionModel m(50, 48, 0.5, 40, 35, 4, 90);
    // The target price comes from the model itself, before timing starts, so the search looks for
    // a volatility that its own inputs produce.
    const double price = m.GetCallValue();
    for (auto _ : st) benchmark::DoNotOptimize(m.ImpliedVolatility(price, 1.0));
}

void BM_AmericanIndexModel(benchmark::State& st) {
    for (auto _ : st) {
        CAmericanIndexModel m(1200, 1180, 1.5, 22, 4, 60);
        benchmark::DoNotOptimize(m.GetCallValue());
    }
}
void BM_AmericanIndexImpliedVolatility(benchmark::State& st) {
    const CAmericanIndexModel m(1200, 1180, 1.5, 22, 4, 60);
    const double price = m.GetPutValue();
    // The put price goes with -1.0, where the searches on a call price pass 1.0; the two must
    // change together.
    for (auto _ : st) benchmark::DoNotOptimize(m.ImpliedVolatility(price, -1.0));
}

void BM_EuropeanIndexModel(benchmark::State& st) {
    for (auto _ : st) {
        CEuropeanIndexModel m(1200, 1180, 1.5, 22, 4, 60);
        benchmark::DoNotOptimize(m.GetCallValue());
    }
}
void BM_EuropeanIndexImpliedVolatility(benchmark::State& st) {
    const CEuropeanIndexModel m(1200, 1180, 1.5, 22, 4, 60);
    // The closed form takes fractions and years where the constructor takes percentages and days:
    // 1.5 becomes 0.015, 22 becomes 0.22 and 60 days about 0.164. Dividing by 365.0 matters, as 60
    // / 365 in integers is 0.
    const OptionRun run = CEuropeanIndexModel::EvaluateClosedForm(1200, 1180, 0.015, 0.22, 0.04, 60 / 365.0);
    for (auto _ : st) benchmark::DoNotOptimize(m.ImpliedVolatility(run.callValue, 1.0));
}

// One curve of the option chart: 101 points of value and sensitivities.
void BM_PlotCurve101(benchmark::State& st) {
    for (auto _ : st) {
        for (int i = 0; i <= 100; ++i) {
            // Runs from 80 at i = 0 through 100 at i = 50 to 120 at i = 100.
            const double S = 80 + 0.4 * i;
            benchmark::DoNotOptimize(BlackScholesAll(2, 0.05, 0.5, 100, S, 0.25, 0.01));
        }
    }
}

}  // namespace

BENCHMARK(BM_BlackScholesSixCalls);
BENCHMARK(BM_BlackScholesAll);
BENCHMARK(BM_StockOptionModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockOptionImpliedVolatility)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AmericanIndexModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AmericanIndexImpliedVolatility)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EuropeanIndexModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EuropeanIndexImpliedVolatility)->Unit(benchmark::kMicrosecond);
// One iteration is a whole curve, so divide by 101 for the time per point.
BENCHMARK(BM_PlotCurve101)->Unit(benchmark::kMicrosecond);
