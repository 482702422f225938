/*
 * Checks the option pricing code from three sides: published textbook figures, a separately
 * written binomial tree, and relations that must hold between results, such as put-call parity.
 * The closed-form functions are tested first because later tests use them as a reference for the
 * stock and European index models, while CrrAmerican serves that purpose for the two tree-based
 * models. The models are examined both through their static calculation functions, which take
 * rates and volatilities as fractions, and through constructed objects, which take them in percent
 * and answer through getters. Each test builds its own objects, so no order between tests is
 * needed.
 */
#include "chartdata/OptionModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Plain Cox-Ross-Rubinstein tree for an American option, written out independently of the
// models: steps steps over T years, dividend-free.
double CrrAmerican(bool call, double S, double K, double r, double sigma, double T, int steps) {
    // Needs steps of at least 1, since T is divided by it.
    const double dt = T / steps;
    const double u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
    const double R = std::exp(r * dt);
    // Risk-neutral chance of an up move, chosen so that the expected growth over one step equals
    // R. For sigma 0.4, r 0.1 and 5 months in 30 steps, u is about 1.0483, d 0.9540 and R 1.0014,
    // giving p of about 0.503. A sigma of 0 makes u equal d and the division 0/0, so this helper
    // cannot serve as a reference for flat trees.
    const double p = (R - d) / (u - d);
    std::vector<double> v(static_cast<size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        // Node k has had k up moves and steps - k down moves; as d is 1/u, the net exponent is 2k
        // - steps.
        const double s = S * std::pow(u, 2 * k - steps);
        v[k] = std::max(call ? s - K : K - s, 0.0);
    }
    for (int i = steps - 1; i >= 0; --i) {
        // k must ascend: v[k] is overwritten in place, while v[k + 1] still holds the value from
        // the later time step that the next line of the recursion needs.
        for (int k = 0; k <= i; ++k) {
            const double s = S * std::pow(u, 2 * k - i);
            const double cont = (p * v[k + 1] + (1 - p) * v[k]) / R;
            // Early exercise is tested at every node, including the root. No floor at zero is
            // needed here, because the continuation value is already non-negative when p lies
            // between 0 and 1.
            v[k] = std::max(cont, call ? s - K : K - s);
        }
    }
    return v[0];
}

TEST(CumulativeNormal, KnownPointsAndSymmetry) {
    EXPECT_DOUBLE_EQ(CumulativeNormal(0.0), 0.5);
    // Standard normal table values.
    EXPECT_NEAR(CumulativeNormal(1.0), 0.8413447, 2e-7);
    EXPECT_NEAR(CumulativeNormal(-1.96), 0.0249979, 2e-7);
    EXPECT_NEAR(CumulativeNormal(2.5), 0.9937903, 2e-7);
    // Far tighter than the table checks: any approximation error on one side must be mirrored on
    // the other, so that the two tails still add up to 1.
    for (double x : {0.1, 0.7, 1.3, 3.2}) EXPECT_NEAR(CumulativeNormal(-x), 1 - CumulativeNormal(x), 1e-15);
    EXPECT_EQ(CumulativeNormal(INFINITY), 1.0);
    EXPECT_EQ(CumulativeNormal(-INFINITY), 0.0);
}

// Published examples. Hull, "Options, Futures, and Other Derivatives", the Black-Scholes worked
// example; Haug, "The Complete Guide to Option Pricing Formulas", chapter 1 (generalised
// Black-Scholes-Merton) and chapter 2 (sensitivities). Haug's cost of carry b is r - q here.
struct TextbookCase {
    const char* source;
    char what;  // V value, D delta, G gamma, T theta, E vega, R rho
    // 1 is a call and 2 a put, the same codes the BlackScholes functions take.
    int type;
    double S, K, T, r, q, sigma;
    // The tolerance follows the precision of the printed figure: 4.76 with 0.005 accepts 4.755 to
    // 4.765.
    double expected, tol;
};

TEST(BlackScholes, TextbookValuesAndSensitivities) {
    // Rates, yields and volatilities are fractions and T is in years, and the sensitivities are
    // per whole unit of these. A vega of 12.1 is thus 0.121 per volatility point, and a theta of
    // -4.31 is about -0.0118 per calendar day.
    const TextbookCase cases[] = {
        {"Hull call", 'V', 1, 42, 40, 0.5, 0.10, 0, 0.20, 4.76, 0.005},
        {"Hull put", 'V', 2, 42, 40, 0.5, 0.10, 0, 0.20, 0.81, 0.005},
        {"Haug 1.1.1 call", 'V', 1, 60, 65, 0.25, 0.08, 0, 0.30, 2.1334, 1e-4},
        {"Haug 1.1.2 Merton put", 'V', 2, 100, 95, 0.5, 0.10, 0.05, 0.20, 2.4648, 1e-4},
        {"Haug delta call", 'D', 1, 105, 100, 0.5, 0.10, 0.10, 0.36, 0.5946, 1e-4},
        {"Haug delta put", 'D', 2, 105, 100, 0.5, 0.10, 0.10, 0.36, -0.3566, 1e-4},
        {"Haug gamma", 'G', 1, 55, 60, 0.75, 0.10, 0, 0.30, 0.0278, 1e-4},
        // Hull's sensitivities example: S = 49, K = 50, r = 5%, sigma = 20%, 20 weeks.
        {"Hull delta", 'D', 1, 49, 50, 20 / 52.0, 0.05, 0, 0.20, 0.522, 5e-4},
        {"Hull gamma", 'G', 1, 49, 50, 20 / 52.0, 0.05, 0, 0.20, 0.066, 5e-4},
        {"Hull vega", 'E', 1, 49, 50, 20 / 52.0, 0.05, 0, 0.20, 12.1, 0.05},
        {"Hull theta", 'T', 1, 49, 50, 20 / 52.0, 0.05, 0, 0.20, -4.31, 0.005},
        {"Hull rho", 'R', 1, 49, 50, 20 / 52.0, 0.05, 0, 0.20, 8.91, 0.005},
        {"Haug theta put", 'T', 2, 430, 405, 0.0833, 0.07, 0.05, 0.20, -31.1924, 2e-3},
        {"Haug rho call", 'R', 1, 72, 75, 1.0, 0.09, 0, 0.19, 38.7325, 1e-3},
    };
    for (const TextbookCase& c : cases) {
        double got = 0;
        switch (c.what) {
        // The functions take rate, time, strike and then underlying, unlike the S, K, T, r order
        // of the table. All are doubles, so a swapped pair would still compile.
        case 'V': got = BlackScholesValue(c.type, c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        case 'D': got = BlackScholesDelta(c.type, c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        // Gamma and vega take no type because they are the same for a call and a put with equal
        // terms.
        case 'G': got = BlackScholesGamma(c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        case 'T': got = BlackScholesTheta(c.type, c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        case 'E': got = BlackScholesVega(c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        case 'R': got = BlackScholesRho(c.type, c.r, c.T, c.K, c.S, c.sigma, c.q); break;
        }
        EXPECT_NEAR(got, c.expected, c.tol) << c.source;
    }
}

TEST(BlackScholes, AllEqualsSingleFunctionsAndParityHolds) {
    for (int type : {1, 2}) {
        // Rate 5%, 0.7 years, strike 95, underlying 100, volatility 30%, yield 2%. The comparisons
        // below are exact, so the combined function has to reach the same bits as the single ones,
        // not merely close values.
        const BlackScholesResult all = BlackScholesAll(type, 0.05, 0.7, 95, 100, 0.3, 0.02);
        EXPECT_EQ(all.value, BlackScholesValue(type, 0.05, 0.7, 95, 100, 0.3, 0.02));
        EXPECT_EQ(all.delta, BlackScholesDelta(type, 0.05, 0.7, 95, 100, 0.3, 0.02));
        EXPECT_EQ(all.gamma, BlackScholesGamma(0.05, 0.7, 95, 100, 0.3, 0.02));
        EXPECT_EQ(all.theta, BlackScholesTheta(type, 0.05, 0.7, 95, 100, 0.3, 0.02));
        EXPECT_EQ(all.vega, BlackScholesVega(0.05, 0.7, 95, 100, 0.3, 0.02));
        EXPECT_EQ(all.rho, BlackScholesRho(type, 0.05, 0.7, 95, 100, 0.3, 0.02));
    }
    // Put-call parity: C - P = S e^(-qT) - K e^(-rT).
    const double c = BlackScholesValue(1, 0.05, 0.7, 95, 100, 0.3, 0.02);
    const double p = BlackScholesValue(2, 0.05, 0.7, 95, 100, 0.3, 0.02);
    // The right-hand side is about 98.610 - 91.733 = 6.877.
    EXPECT_NEAR(c - p, 100 * std::exp(-0.02 * 0.7) - 95 * std::exp(-0.05 * 0.7), 1e-6);
    // A higher rate shrinks the present value of the strike, which helps the call holder who pays
    // it and hurts the put holder who receives it.
    EXPECT_GT(BlackScholesRho(1, 0.05, 0.7, 95, 100, 0.3, 0.02), 0);
    EXPECT_LT(BlackScholesRho(2, 0.05, 0.7, 95, 100, 0.3, 0.02), 0);
}

TEST(BlackScholes, DegenerateInputsTakeTheirLimits) {
    // Deep out-of-the-money put: 0, never a small negative.
    EXPECT_EQ(BlackScholesValue(2, 0.05, 0.1, 10, 1000, 0.2, 0), 0.0);
    // No volatility: the forward's intrinsic worth, delta a step.
    const double fwd = 110 * std::exp(-0.01) - 100 * std::exp(-0.05);
    EXPECT_NEAR(BlackScholesValue(1, 0.05, 1, 100, 110, 0, 0.01), fwd, 1e-12);
    EXPECT_EQ(BlackScholesValue(2, 0.05, 1, 100, 110, 0, 0.01), 0.0);
    // The step is e^(-qT), about 0.990, rather than 1, because of the 1% yield.
    EXPECT_NEAR(BlackScholesDelta(1, 0.05, 1, 100, 110, 0, 0.01), std::exp(-0.01), 1e-12);
    EXPECT_EQ(BlackScholesGamma(0.05, 1, 100, 110, 0, 0.01), 0.0);
    // Expired: intrinsic value, no time value, no vega or rho.
    EXPECT_NEAR(BlackScholesValue(1, 0.05, 0, 100, 104, 0.3, 0), 4.0, 1e-12);
    EXPECT_EQ(BlackScholesVega(0.05, 0, 100, 104, 0.3, 0), 0.0);
    EXPECT_EQ(BlackScholesRho(1, 0.05, 0, 100, 104, 0.3, 0), 0.0);
    // Zero strike: the call is the discounted underlying, rho 0.
    EXPECT_NEAR(BlackScholesValue(1, 0.05, 1, 0, 50, 0.3, 0.02), 50 * std::exp(-0.02), 1e-12);
    EXPECT_EQ(BlackScholesRho(1, 0.05, 1, 0, 50, 0.3, 0.02), 0.0);
    // Zero underlying: the put is the discounted strike; nothing is NaN.
    EXPECT_NEAR(BlackScholesValue(2, 0.05, 1, 50, 0, 0.3, 0), 50 * std::exp(-0.05), 1e-12);
    // With strike 50, the case S = 50 and T = 0 lies exactly on the strike, where the usual d1
    // formula would be 0/0; S = 0 would take the logarithm of zero.
    for (double S : {0.0, 50.0}) {
        for (double T : {0.0, 1.0}) {
            for (double sig : {0.0, 0.3}) {
                const BlackScholesResult r = BlackScholesAll(1, 0.05, T, 50, S, sig, 0);
                EXPECT_TRUE(std::isfinite(r.value) && std::isfinite(r.delta) &&
                            std::isfinite(r.gamma) && std::isfinite(r.theta) &&
                            std::isfinite(r.vega) && std::isfinite(r.rho))
                    << S << " " << T << " " << sig;
            }
        }
    }
}

TEST(COptionModel, BaseAnswersDefaults) {
    COptionModel base;
    EXPECT_EQ(base.ImpliedVolatility(1, 1), 1.0);
    EXPECT_EQ(base.GetCallValue(), 1.0);
    EXPECT_EQ(base.GetPutRho(), 1.0);
    EXPECT_EQ(base.GetThetaDays(), 1);
}

TEST(CStockOptionModel, LatticeIsThirtyStepCrr) {
    // Without dividends the lattice is a 30-step CRR tree over days / 365 years.
    const double days = 5.0 / 12.0 * 365.0;
    const OptionRun run = CStockOptionModel::BuildLattice(50, 50, 0, 0.4, 0.1, days, 30);
    EXPECT_NEAR(run.putValue, CrrAmerican(false, 50, 50, 0.1, 0.4, days / 365, 30), 1e-10);
    // Neighbouring step counts give visibly different prices, so the match above pins the count to
    // exactly 30 and not just to a fine enough tree.
    EXPECT_GT(std::fabs(run.putValue - CrrAmerican(false, 50, 50, 0.1, 0.4, days / 365, 29)), 1e-4);
    EXPECT_GT(std::fabs(run.putValue - CrrAmerican(false, 50, 50, 0.1, 0.4, days / 365, 31)), 1e-4);
    // Hull's American put example (S = K = 50, r = 10%, sigma = 40%, 5 months): 4.26 at 30 steps.
    EXPECT_NEAR(run.putValue, 4.26, 0.005);
}

TEST(CStockOptionModel, PublishedResultsAndInvariants) {
    // Arguments are underlying, strike, dividend, days to the first dividend, volatility in
    // percent, rate in percent and days to expiry.
    const CStockOptionModel m(50, 45, 0, 30, 30, 5, 60);
    EXPECT_GE(m.GetCallValue(), 50 - 45);
    EXPECT_LE(m.GetCallTheta(), 0);
    EXPECT_LE(m.GetPutTheta(), 0);
    EXPECT_EQ(m.GetThetaDays(), 7);
    EXPECT_GT(m.GetCallVega(), 0);
    EXPECT_GT(m.GetCallRho(), 0);
    EXPECT_LT(m.GetPutRho(), 0);
    EXPECT_GT(m.GetCallDelta(), 0.5);
    EXPECT_LT(m.GetPutDelta(), 0);
    // Gamma is the delta change for one unit of the underlying.
    const CStockOptionModel up(51, 45, 0, 30, 30, 5, 60);
    // Gamma is a one-sided difference, delta at 51 less delta at 50. A centred or smaller bump
    // would fail this tolerance.
    EXPECT_NEAR(m.GetCallGamma(), up.GetCallDelta() - m.GetCallDelta(), 1e-12);
    // Vega: one volatility point.
    const CStockOptionModel vol(50, 45, 0, 30, 31, 5, 60);
    // Again a one-sided difference, value at 31% less value at 30%, so it is on a scale a hundred
    // times smaller than BlackScholesVega.
    EXPECT_NEAR(m.GetCallVega(), vol.GetCallValue() - m.GetCallValue(), 1e-12);
    // Close to the European value for a call without dividends.
    EXPECT_NEAR(m.GetCallValue(), BlackScholesValue(1, 0.05, 60 / 365.0, 45, 50, 0.3, 0), 0.05);
    EXPECT_EQ(CStockOptionModel(50, 45, 0, 30, 30, 5, 7).GetThetaDays(), 1);
}

TEST(CStockOptionModel, CashDividendsLowerCallsAndRaisePuts) {
    const CStockOptionModel plain(50, 50, 0, 20, 30, 5, 120);
    const CStockOptionModel paying(50, 50, 1.0, 20, 30, 5, 120);
    EXPECT_LT(paying.GetCallValue(), plain.GetCallValue());
    EXPECT_GT(paying.GetPutValue(), plain.GetPutValue());
    // A payment after expiry changes nothing.
    const CStockOptionModel late(50, 50, 1.0, 200, 30, 5, 120);
    EXPECT_DOUBLE_EQ(late.GetCallValue(), plain.GetCallValue());
    // Every payment of the schedule before expiry still counts.
    const OptionRun longRun = CStockOptionModel::BuildLattice(50, 50, 0.5, 0.3, 0.05, 2000, 10);
    const OptionRun longPlain = CStockOptionModel::BuildLattice(50, 50, 0, 0.3, 0.05, 2000, 10);
    EXPECT_GT(longRun.putValue, longPlain.putValue);
}

TEST(CStockOptionModel, ImpliedVolatilityRoundTripAndNoSolution) {
    const CStockOptionModel m(50, 48, 0.5, 40, 35, 4, 90);
    const double call = m.GetCallValue();
    // The second argument selects the side, 1.0 for a call and -1.0 for a put, not the 1 and 2
    // used by the BlackScholes functions. The result is in percent, 35.0 rather than 0.35.
    EXPECT_NEAR(m.ImpliedVolatility(call, 1.0), 35.0, 0.001);
    EXPECT_NEAR(m.ImpliedVolatility(m.GetPutValue(), -1.0), 35.0, 0.001);
    EXPECT_EQ(m.GetCallValue(), call);  // the search leaves the published results
    // -1.0 signals that no volatility fits and must not be used as a number. Exercising at once
    // already yields 50 - 48 = 2, so a price of 1 is out of reach.
    EXPECT_EQ(m.ImpliedVolatility(1.0, 1.0), -1.0);    // below the worth at any volatility
    EXPECT_EQ(m.ImpliedVolatility(60.0, 1.0), -1.0);   // above the underlying
    EXPECT_EQ(m.ImpliedVolatility(0.0, 1.0), -1.0);
}

TEST(CAmericanIndexModel, TreeIsThirtyFiveStepCrr) {
    const OptionRun run = CAmericanIndexModel::BuildTree(100, 105, 0, 0.25, 0.06, 200);
    EXPECT_NEAR(run.putValue, CrrAmerican(false, 100, 105, 0.06, 0.25, 200 / 365.0, 35), 1e-10);
    EXPECT_NEAR(run.callValue, CrrAmerican(true, 100, 105, 0.06, 0.25, 200 / 365.0, 35), 1e-10);
    // The tree takes no step count, so a change to its built-in 35 shows up here.
    EXPECT_GT(std::fabs(run.putValue - CrrAmerican(false, 100, 105, 0.06, 0.25, 200 / 365.0, 34)),
              1e-4);
}

TEST(CAmericanIndexModel, DeltasTiedAndGammasShared) {
    const double strikes[] = {80, 100, 130};
    for (double K : strikes) {
        const CAmericanIndexModel m(100, K, 2, 20, 5, 45);
        // American options obey no exact put-call parity, so a difference of exactly 1 is a
        // convention of this model. The European model below differs by e^(-qT) instead.
        EXPECT_NEAR(m.GetCallDelta() - m.GetPutDelta(), 1.0, 1e-12) << K;
        EXPECT_LE(m.GetCallDelta(), 1.0);
        EXPECT_EQ(m.GetCallGamma(), m.GetPutGamma());
        EXPECT_EQ(m.GetThetaDays(), 7);
    }
    EXPECT_EQ(CAmericanIndexModel(100, 100, 2, 20, 5, 5).GetThetaDays(), 1);
    // A dividend yield lowers the call.
    EXPECT_LT(CAmericanIndexModel(100, 100, 4, 20, 5, 90).GetCallValue(),
              CAmericanIndexModel(100, 100, 0, 20, 5, 90).GetCallValue());
}

TEST(CAmericanIndexModel, ImpliedVolatility) {
    const CAmericanIndexModel m(100, 100, 1, 22, 4, 60);
    EXPECT_NEAR(m.ImpliedVolatility(m.GetCallValue(), 1.0), 22.0, 0.001);
    EXPECT_NEAR(m.ImpliedVolatility(m.GetPutValue(), -1.0), 22.0, 0.001);
    const CAmericanIndexModel itm(120, 100, 1, 22, 4, 60);
    // Immediate exercise is worth 120 - 100 = 20, twice the price given.
    EXPECT_EQ(itm.ImpliedVolatility(10.0, 1.0), -1.0);  // below intrinsic: no volatility
}

TEST(CEuropeanIndexModel, ClosedFormParityAndCap) {
    // The last argument is in years, whereas BuildTree takes days.
    const OptionRun run = CEuropeanIndexModel::EvaluateClosedForm(100, 95, 0.02, 0.25, 0.05, 0.5);
    EXPECT_NEAR(run.callValue - run.putValue, 100 * std::exp(-0.01) - 95 * std::exp(-0.025), 1e-6);
    EXPECT_NEAR(run.callValue, BlackScholesValue(1, 0.05, 0.5, 95, 100, 0.25, 0.02), 1e-12);
    // The delta of an option on a paying index carries e^(-qT).
    EXPECT_NEAR(run.callDelta, BlackScholesDelta(1, 0.05, 0.5, 95, 100, 0.25, 0.02), 1e-12);
    EXPECT_NEAR(run.callDelta - run.putDelta, std::exp(-0.01), 1e-12);
    // Expiry within 0.001 years: intrinsic values and step deltas.
    const OptionRun at = CEuropeanIndexModel::EvaluateClosedForm(100, 100, 0, 0.25, 0.05, 0.0005);
    EXPECT_EQ(at.callValue, 0.0);
    EXPECT_EQ(at.callDelta, 0.5);
    EXPECT_EQ(at.putDelta, -0.5);

    for (double K : {90.0, 100.0, 115.0}) {
        const CEuropeanIndexModel eu(100, K, 3, 25, 6, 120);
        const CAmericanIndexModel am(100, K, 3, 25, 6, 120);
        // The right to exercise early cannot lower a value, but a 35-step tree can fall slightly
        // short of the closed form through its own error. The order is required here without any
        // tolerance.
        EXPECT_LE(eu.GetCallValue(), am.GetCallValue()) << K;
        EXPECT_LE(eu.GetPutValue(), am.GetPutValue()) << K;
        EXPECT_EQ(eu.GetCallGamma(), eu.GetPutGamma());
    }
    EXPECT_EQ(CEuropeanIndexModel(100, 100, 0, 20, 5, 7).GetThetaDays(), 1);
    // The boundary of the theta period: 7 days applies only when more than 7 days remain,
    // otherwise it is 1.
    EXPECT_EQ(CEuropeanIndexModel(100, 100, 0, 20, 5, 8).GetThetaDays(), 7);
}

TEST(CEuropeanIndexModel, ImpliedVolatilityInvertsTheClosedForm) {
    const CEuropeanIndexModel m(100, 105, 1, 30, 5, 100);
    // The same terms as m in the units of the closed form: 1% becomes 0.01 and 100 days become 100
    // / 365 years. The prices come from here, not from the getters, so the search is tested as the
    // inverse of the formula itself.
    const OptionRun run = CEuropeanIndexModel::EvaluateClosedForm(100, 105, 0.01, 0.30, 0.05, 100 / 365.0);
    EXPECT_NEAR(m.ImpliedVolatility(run.callValue, 1.0), 30.0, 0.001);
    EXPECT_NEAR(m.ImpliedVolatility(run.putValue, -1.0), 30.0, 0.001);
    EXPECT_EQ(m.ImpliedVolatility(150.0, 1.0), -1.0);
}

TEST(OptionModels, DegenerateInputsStayFinite) {
    const double days[] = {0.0, -3.0, 0.5};
    for (double d : days) {
        const CStockOptionModel s(50, 45, 0.2, 10, 30, 5, d);
        const CAmericanIndexModel a(50, 45, 1, 30, 5, d);
        const CEuropeanIndexModel e(50, 45, 1, 30, 5, d);
        // The casts give the braced list one element type; pointers to three different classes
        // would not deduce.
        for (const COptionModel* m : {static_cast<const COptionModel*>(&s),
                                      static_cast<const COptionModel*>(&a),
                                      static_cast<const COptionModel*>(&e)}) {
            // Zero and negative days must both give the intrinsic 50 - 45 = 5 almost exactly,
            // while half a day may still carry some time value.
            EXPECT_NEAR(m->GetCallValue(), 5.0, d > 0 ? 1.0 : 1e-12) << d;
            EXPECT_TRUE(std::isfinite(m->GetCallTheta()) && std::isfinite(m->GetPutDelta()) &&
                        std::isfinite(m->GetCallGamma()));
        }
    }
    // Zero volatility and zero rate: the tree has no spread and values the intrinsic worth.
    const CAmericanIndexModel flat(50, 45, 0, 0, 0, 30);
    EXPECT_NEAR(flat.GetCallValue(), 5.0, 1e-9);
    EXPECT_TRUE(std::isfinite(flat.GetCallDelta()));
}

}  // namespace
