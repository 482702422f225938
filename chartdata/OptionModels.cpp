/*
 * Values options and their sensitivities, both in closed form and on binomial trees, and searches
 * for the volatility that reproduces a price. The closed forms draw on one set of terms from
 * MakeTerms, so degenerate inputs are handled there once. The three models feed Revalue a function
 * that does one valuation; it calls that function again with shifted inputs and takes differences
 * as sensitivities. Their ImpliedVolatility methods hand a similar function to BisectVolatility
 * and leave the stored results alone. Constructors take sigma and rates in percent, while the runs
 * below them work in decimals.
 */
#include "chartdata/OptionModels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kInvSqrt2Pi = 0.3989422804014327;

// The polynomial of the normal distribution given the density at x.
double CumulativeFromDensity(double x, double density) {
    constexpr double p = 0.2316419;
    constexpr double b1 = 0.319381530, b2 = -0.356563782, b3 = 1.781477937, b4 = -1.821255978,
                     b5 = 1.330274429;
    // The caller must pass the density that belongs to x. At plus or minus infinity t and the
    // density are both 0, so the result is exactly 1 or 0, which the limits set in MakeTerms rely
    // on.
    if (x == 0) return 0.5;  // the polynomial is 5e-10 off here
    const double t = 1.0 / (1.0 + p * std::fabs(x));
    const double poly = t * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5))));
    const double n = 1.0 - density * poly;
    // The polynomial is evaluated at |x|, so a negative x takes the complement: the density is
    // even and the two tails mirror each other.
    return x < 0 ? 1.0 - n : n;
}

// Terms shared by the closed forms. With a zero volatility or time, or a zero price or strike,
// d1 and d2 take their limits (+inf, -inf, or 0 exactly at the money forward) instead of a
// division by zero, so every formula below keeps its meaning.
struct Terms {
    double S, K, T, sigma, r, q;
    // F is the spot discounted by the dividend yield, S e^(-qT), not a forward price; Kd is the
    // strike discounted by the rate. eq and disc are those two discount factors, and sst is sigma
    // * sqrt(T).
    double F, Kd, eq, disc, sqrtT, sst;
    double Nd1, Nd2, nd1;
    bool live;  // sigma * sqrt(T) > 0 with a positive price and strike
};

// Clamps the inputs first, so a negative or NaN time, volatility, price or strike counts as zero,
// then derives d1 and d2. For S = K = 100, r = 0.05, sigma = 0.2, T = 1, q = 0, d1 is 0.35 and d2
// is 0.15; N(d1) = 0.637 and N(d2) = 0.560 then give a call of about 10.45.
Terms MakeTerms(double r, double T, double K, double S, double sigma, double q) {
    Terms t{};
    t.T = T > 0 ? T : 0;
    t.sigma = sigma > 0 ? sigma : 0;
    t.S = S > 0 ? S : 0;
    t.K = K > 0 ? K : 0;
    t.r = r;
    t.q = q;
    t.eq = std::exp(-q * t.T);
    t.disc = std::exp(-r * t.T);
    t.F = t.S * t.eq;
    t.Kd = t.K * t.disc;
    t.sqrtT = std::sqrt(t.T);
    t.sst = t.sigma * t.sqrtT;
    double d1, d2;
    t.live = t.sst > 0 && t.S > 0 && t.K > 0;
    if (t.live) {
        // The yield is already inside F, so only r appears in the drift; subtracting q here as
        // well would count it twice.
        d1 = (std::log(t.F / t.K) + (r + 0.5 * t.sigma * t.sigma) * t.T) / t.sst;
        d2 = d1 - t.sst;
    } else {
        // Without volatility or time the outcome is settled by comparing the two discounted
        // amounts. A zero strike gives +inf, so a call is worth F; a zero price gives -inf, so a
        // put is worth Kd.
        const double diff = t.F - t.Kd;
        d1 = d2 = diff > 0 ? kInf : (diff < 0 ? -kInf : 0.0);
    }
    if (t.live) {
        // One exponential serves both tails: n(d2) = n(d1) F / (K e^(-rT)).
        t.nd1 = NormalDensity(d1);
        t.Nd1 = CumulativeFromDensity(d1, t.nd1);
        t.Nd2 = CumulativeFromDensity(d2, t.nd1 * (t.F / t.Kd));
    } else {
        t.Nd1 = CumulativeNormal(d1);
        t.Nd2 = CumulativeNormal(d2);
        t.nd1 = NormalDensity(d1);
    }
    return t;
}

double ValueOf(int type, const Terms& t) {
    const double v = type == 1 ? t.F * t.Nd1 - t.Kd * t.Nd2
                               : t.Kd * (1.0 - t.Nd2) - t.F * (1.0 - t.Nd1);
    // Far out of the money the two products nearly cancel, and the approximation error can leave a
    // tiny negative value; it is cut to 0.
    return v > 0 ? v : 0.0;
}
double DeltaOf(int type, const Terms& t) {
    return type == 1 ? t.eq * t.Nd1 : t.eq * (t.Nd1 - 1.0);
}
// The live test guards the division by S * sst, which is zero for the degenerate inputs.
double GammaOf(const Terms& t) { return t.live ? t.eq * t.nd1 / (t.S * t.sst) : 0.0; }
// The change in value per year as time passes, that is, minus the derivative by T. The decay term
// divides by sqrt(T), so it is dropped at T = 0.
double ThetaOf(int type, const Terms& t) {
    const double decay = t.sqrtT > 0 ? t.sigma * t.F * t.nd1 / (2.0 * t.sqrtT) : 0.0;
    if (type == 1) return t.q * t.F * t.Nd1 - decay - t.r * t.Kd * t.Nd2;
    return -decay - t.q * t.F * (1.0 - t.Nd1) + t.r * t.Kd * (1.0 - t.Nd2);
}
double VegaOf(const Terms& t) { return t.S * t.sqrtT * t.eq * t.nd1; }
double RhoOf(int type, const Terms& t) {
    if (type == 1) return t.K * t.T * t.disc * t.Nd2;
    return -t.K * t.T * t.disc * (1.0 - t.Nd2);
}

// Value of an expired option (or one valued with no time left) and its step delta.
OptionRun IntrinsicRun(double S, double K) {
    OptionRun run;
    run.callValue = std::max(S - K, 0.0);
    run.putValue = std::max(K - S, 0.0);
    // In all three cases the put delta equals the call delta minus 1, the same distance that
    // TieDeltas keeps.
    run.callDelta = S > K ? 1.0 : (S == K ? 0.5 : 0.0);
    run.putDelta = S < K ? -1.0 : (S == K ? -0.5 : 0.0);
    return run;
}

// Binomial factors for a step of dt years. The volatility is lifted to the least value that
// keeps the up probability within [0, 1] (the zero-volatility limit), so a search that tries
// a tiny volatility values the forward rather than weighting by a probability above 1.
struct StepFactors {
    double u, d, R, p;
};
// With sigma = 0.2, r = 0.05 and dt = 1/365, u is about 1.0105, d 0.9896 and p 0.504. With sigma =
// 0 the floor |r| * sqrt(dt) makes u equal R for a positive rate, so p is 1.
StepFactors MakeStep(double sigma, double r, double dt) {
    const double sqrtDt = std::sqrt(dt);
    const double sig = std::max(sigma, std::fabs(r) * sqrtDt);
    StepFactors f;
    f.u = std::exp(sig * sqrtDt);
    // d is the reciprocal of u, so an up and a down step cancel. That lets the trees recombine and
    // address a price by its net number of up steps.
    f.d = 1.0 / f.u;
    f.R = std::exp(r * dt);
    // u equals d only when both sigma and r are zero (or too small to matter); 0.5 then avoids 0 /
    // 0, and the choice has no effect because both branches carry the same price.
    f.p = f.u - f.d > 0 ? (f.R - f.d) / (f.u - f.d) : 0.5;
    f.p = std::clamp(f.p, 0.0, 1.0);
    return f;
}

// Bisection on the volatility (decimal) between lo and hi, starting at first. -1 when the price
// lies outside the values the bracket can reach, so there is no volatility to find.
template <class ValueAt>
double BisectVolatility(ValueAt valueAt, double price, double lo, double hi, double first) {
    // Written as a negated comparison so that a NaN price is refused too.
    if (!(price > 0) || !std::isfinite(price)) return -1.0;
    // The tolerance is relative above a price of 1 and absolute below it, so a price that sits on
    // an end of the bracket is not refused over rounding.
    const double tol = 1e-9 * std::max(1.0, price);
    if (price < valueAt(lo) - tol || price > valueAt(hi) + tol) return -1.0;
    double trial = first;
    // Relies on the value not falling as volatility rises. The bracket halves on each pass, so a
    // width of 10 takes 20 passes to get below 0.00001; 200 is only a backstop.
    for (int i = 0; i < 200 && hi - lo > 0.00001; ++i) {
        if (valueAt(trial) > price) {
            hi = trial;
        } else {
            // A tie raises the lower end. Where the value stays flat at low volatility, as for an
            // option worth its exercise value, the search therefore settles at the upper edge of
            // the flat stretch.
            lo = trial;
        }
        trial = 0.5 * (lo + hi);
    }
    return trial * 100.0;
}

// The revaluation pattern shared by the models: base, S + 1, shorter time, sigma + 1 point,
// r + 1 point. run(S, sigma%, r%, days) gives one OptionRun.
template <class Run>
OptionResults Revalue(Run run, double S, double sigma, double r, double days, double dayUnit) {
    // days and dayUnit must be in the same unit: the tree models pass days and 1.0, the closed
    // form passes years and 1/365. sigma and r are still in percent here, so adding 1.0 shifts
    // them by one point.
    OptionResults res;
    const OptionRun base = run(S, sigma, r, days);
    const OptionRun up = run(S + 1.0, sigma, r, days);
    res.callValue = base.callValue;
    res.putValue = base.putValue;
    res.callDelta = base.callDelta;
    res.putDelta = base.putDelta;
    // Gamma is the change in delta for a one-unit rise in S, not a derivative scaled to a smaller
    // step.
    res.callGamma = up.callDelta - base.callDelta;
    res.putGamma = up.putDelta - base.putDelta;
    // With 30 days left the second run uses 23 and theta covers 7 days; with 5 left it uses 4 and
    // covers one. Under a day the time is cut to 0, which leaves the intrinsic value. thetaDays
    // tells the reader which span applies.
    if (days > 7.0 * dayUnit) {
        const OptionRun th = run(S, sigma, r, days - 7.0 * dayUnit);
        res.callTheta = th.callValue - base.callValue;
        res.putTheta = th.putValue - base.putValue;
        res.thetaDays = 7;
    } else if (days > 0.001) {
        const OptionRun th = run(S, sigma, r, std::max(days - dayUnit, 0.0));
        res.callTheta = th.callValue - base.callValue;
        res.putTheta = th.putValue - base.putValue;
        res.thetaDays = 1;
    } else {
        res.thetaDays = 1;
    }
    const OptionRun vol = run(S, sigma + 1.0, r, days);
    res.callVega = vol.callValue - base.callValue;
    res.putVega = vol.putValue - base.putValue;
    const OptionRun rate = run(S, sigma, r + 1.0, days);
    res.callRho = rate.callValue - base.callValue;
    res.putRho = rate.putValue - base.putValue;
    return res;
}

}  // namespace

double NormalDensity(double x) { return kInvSqrt2Pi * std::exp(-0.5 * x * x); }

double CumulativeNormal(double x) { return CumulativeFromDensity(x, NormalDensity(x)); }

double BlackScholesValue(int type, double r, double T, double K, double S, double sigma, double q) {
    return ValueOf(type, MakeTerms(r, T, K, S, sigma, q));
}
double BlackScholesDelta(int type, double r, double T, double K, double S, double sigma, double q) {
    return DeltaOf(type, MakeTerms(r, T, K, S, sigma, q));
}
double BlackScholesGamma(double r, double T, double K, double S, double sigma, double q) {
    return GammaOf(MakeTerms(r, T, K, S, sigma, q));
}
double BlackScholesTheta(int type, double r, double T, double K, double S, double sigma, double q) {
    return ThetaOf(type, MakeTerms(r, T, K, S, sigma, q));
}
double BlackScholesVega(double r, double T, double K, double S, double sigma, double q) {
    return VegaOf(MakeTerms(r, T, K, S, sigma, q));
}
double BlackScholesRho(int type, double r, double T, double K, double S, double sigma, double q) {
    return RhoOf(type, MakeTerms(r, T, K, S, sigma, q));
}
BlackScholesResult BlackScholesAll(int type, double r, double T, double K, double S, double sigma,
                                   double q) {
    const Terms t = MakeTerms(r, T, K, S, sigma, q);
    return {ValueOf(type, t), DeltaOf(type, t), GammaOf(t),
            ThetaOf(type, t), VegaOf(t),        RhoOf(type, t)};
}

// ---------------------------------------------------------------------------------------------
// Stock option lattice

OptionRun CStockOptionModel::BuildLattice(double S, double K, double A, double sigma, double r,
                                          double days, double w) {
    constexpr int N = kSteps;
    // Also keeps dt above zero for the code below; a NaN time or price takes this exit as well.
    if (!(days > 0) || !(S > 0)) return IntrinsicRun(std::max(S, 0.0), K);
    const double dt = days / (365.0 * N);
    const StepFactors f = MakeStep(sigma, r, dt);

    double G[2 * N + 1];
    // G[m] holds S * u^(m - N), so G[N] is the starting price and one array serves the nodes of
    // all steps.
    G[0] = S * std::pow(f.u, -N);
    for (int m = 1; m <= 2 * N; ++m) G[m] = G[m - 1] * f.u;

    // Cash dividends paid by each step. Payments after expiry do not count; when the whole
    // schedule falls before expiry every payment counts.
    double D[N + 1] = {};
    if (A != 0) {
        // D is cumulative. With w = 20 and days = 120 the payments fall on days 20 and 111, and a
        // step lasts 4 days: D is 0 through step 5, A from step 6 and 2A from step 28.
        int n = 0;
        while (n < kDividends && w + kDividendSpacingDays * n <= days) ++n;
        for (int i = 0; i <= N; ++i) {
            const double stepDay = i * days / N;
            for (int j = 0; j < n; ++j) {
                const double day = w + kDividendSpacingDays * j;
                if (day >= 0 && day < stepDay) D[i] += A;
            }
        }
    }

    double call[N + 1], put[N + 1];
    for (int k = 0; k <= N; ++k) {
        // Dividends are taken off the price when the payoff is computed, not from G itself, so the
        // lattice still recombines.
        const double x = G[2 * k] - D[N];
        call[k] = std::max(x - K, 0.0);
        put[k] = std::max(K - x, 0.0);
    }
    const double q1 = 1.0 - f.p;
    const double invR = 1.0 / f.R;
    double c10 = 0, c11 = 0, p10 = 0, p11 = 0;
    for (int i = N - 1; i >= 0; --i) {
        // At this point the arrays still hold the two nodes of step 1; they are saved before the
        // root overwrites them because the delta is the slope between them.
        if (i == 0) {
            c10 = call[0];
            c11 = call[1];
            p10 = put[0];
            p11 = put[1];
        }
        // Works in place, so j must ascend: node j needs the later step's values at j and j + 1,
        // and j + 1 has not been overwritten yet.
        for (int j = 0; j <= i; ++j) {
            // Node j of step i has j up and i - j down moves, a net of 2j - i. At step 2 that
            // picks G[N - 2], G[N] and G[N + 2].
            const double stock = G[N + 2 * j - i];
            const double cc = (q1 * call[j] + f.p * call[j + 1]) * invR;
            const double ce = stock - K - D[i];
            // Exercise needs no floor at zero, since the continuation value is an average of
            // non-negative values and wins whenever exercise is negative.
            call[j] = ce >= cc ? ce : cc;
            const double pc = (q1 * put[j] + f.p * put[j + 1]) * invR;
            const double pe = K + D[i] - stock;
            put[j] = pe >= pc ? pe : pc;
        }
    }
    OptionRun run;
    const double span = S * (f.u - f.d);
    if (span > 0) {
        run.callDelta = (c11 - c10) / span;
        run.putDelta = (p11 - p10) / span;
    } else {
        const OptionRun in = IntrinsicRun(S, K);
        run.callDelta = in.callDelta;
        run.putDelta = in.putDelta;
    }
    run.callValue = std::max(call[0], S - K);
    run.putValue = put[0];
    return run;
}

CStockOptionModel::CStockOptionModel(double S, double K, double A, double w, double sigma, double r,
                                     double days)
    : m_S(S), m_K(K), m_A(A), m_r(r), m_days(days), m_w(w), m_sigma(sigma) {
    // Percent turns into decimals here, on the way into the lattice; the members keep the percent
    // figures, so ImpliedVolatility scales m_r again.
    auto run = [&](double s, double sig, double rate, double d) {
        return BuildLattice(s, K, A, sig * 0.01, rate * 0.01, d, w);
    };
    m_res = Revalue(run, S, sigma, r, days, 1.0);
    // Time only takes value away from an American option.
    if (m_res.callTheta > 0) m_res.callTheta = 0;
    if (m_res.putTheta > 0) m_res.putTheta = 0;
}

double CStockOptionModel::ImpliedVolatility(double price, double callPut) const {
    const bool call = callPut == 1.0;
    auto valueAt = [&](double sig) {
        const OptionRun run = BuildLattice(m_S, m_K, m_A, sig, m_r * 0.01, m_days, m_w);
        return call ? run.callValue : run.putValue;
    };
    // The bracket is in decimals, 0.001 to 1000 percent, while the result v is in percent.
    const double v = BisectVolatility(valueAt, price, 0.00001, 10.0, 5.0);
    if (v < 0) return -1.0;
    if (v >= 2.0 && m_S > 0 && (v < 40.0 * m_A / m_S || v < 10.0 * m_r * 0.01)) return -1.0;
    return v;
}

// ---------------------------------------------------------------------------------------------
// American index tree

namespace {

// Ties the two deltas as the published results are: the side that carries the value keeps
// its delta (within [-1, 1]) and the other one follows at a distance of 1.
void TieDeltas(OptionRun& run) {
    // The put leads only when it is worth more than ten times the call. With a call at 0.2 and a
    // put at 5 the put delta, say -0.97, stays and the call gets 0.03; with a call at 3 and a put
    // at 5 the call still leads.
    if (10.0 * run.callValue < run.putValue) {
        if (run.putDelta < -1.0) run.putDelta = -1.0;
        run.callDelta = run.putDelta + 1.0;
    } else {
        if (run.callDelta > 1.0) run.callDelta = 1.0;
        run.putDelta = run.callDelta - 1.0;
    }
}

}  // namespace

OptionRun CAmericanIndexModel::BuildTree(double S, double K, double q, double sigma, double r,
                                         double days) {
    constexpr int N = kSteps;
    if (!(days > 0) || !(S > 0)) {
        OptionRun run = IntrinsicRun(std::max(S, 0.0), K);
        TieDeltas(run);
        return run;
    }
    const double dt = days / (N * 365.0);
    const StepFactors f = MakeStep(sigma, r, dt);
    // The share of the index left after one step's yield. At q = 0.04 over 365 days there are four
    // quarters, so the 35 steps together leave 0.99^4, about 0.961. The floor keeps the base of
    // the power from going negative.
    const double delta = std::pow(std::max(1.0 - q / 4.0, 0.0), days * 4.0 / 365.0 / N);

    double upow[2 * N + 1];  // upow[N + e] = u^e
    upow[N] = 1.0;
    for (int e = 1; e <= N; ++e) {
        upow[N + e] = upow[N + e - 1] * f.u;
        upow[N - e] = upow[N - e + 1] * f.d;
    }
    double dpow[N + 1];
    dpow[0] = 1.0;
    for (int m = 1; m <= N; ++m) dpow[m] = dpow[m - 1] * delta;

    const double q1 = 1.0 - f.p;
    const double invR = 1.0 / f.R;
    OptionRun run;
    for (int side = 0; side < 2; ++side) {
        // The sign turns S - K into K - S, so one body prices both the call and the put.
        const double s = side == 0 ? 1.0 : -1.0;
        double V[N + 1];
        for (int i = 0; i <= N; ++i) V[i] = std::max(s * (S * dpow[N] * upow[N + 2 * i - N] - K), 0.0);
        // Stops at step 1, unlike BuildLattice, so V[0] and V[1] survive for the delta; the root
        // is worked out separately after the loop.
        for (int m = N - 1; m >= 1; --m) {
            for (int k = 0; k <= m; ++k) {
                const double c = (f.p * V[k + 1] + q1 * V[k]) * invR;
                const double e = s * (S * upow[N + 2 * k - m] * dpow[m] - K);
                const double v = std::max(c, e);
                V[k] = v < 0 ? 0.0 : v;
            }
        }
        const double c = (f.p * V[1] + q1 * V[0]) * invR;
        double root = std::max(s * (S - K), c);
        if (root < 0) root = 0;
        const double span = (f.u - f.d) * S;
        double dlt;
        if (span > 0) {
            dlt = (V[1] - V[0]) / span;
        } else {
            const OptionRun in = IntrinsicRun(S, K);
            dlt = side == 0 ? in.callDelta : in.putDelta;
        }
        if (side == 0) {
            run.callValue = root;
            run.callDelta = dlt;
        } else {
            run.putValue = root;
            run.putDelta = dlt;
        }
    }
    TieDeltas(run);
    return run;
}

CAmericanIndexModel::CAmericanIndexModel(double S, double K, double q, double sigma, double r,
                                         double days)
    : m_S(S), m_K(K), m_q(q), m_r(r), m_days(days), m_sigma(sigma) {
    auto run = [&](double s, double sig, double rate, double d) {
        return BuildTree(s, K, q * 0.01, sig * 0.01, rate * 0.01, d);
    };
    m_res = Revalue(run, S, sigma, r, days, 1.0);
    // TieDeltas keeps the two deltas 1 apart in both the base and the raised run, so the gammas
    // agree but for rounding; copying makes them identical.
    m_res.putGamma = m_res.callGamma;
}

double CAmericanIndexModel::ImpliedVolatility(double price, double callPut) const {
    const bool call = callPut == 1.0;
    auto valueAt = [&](double sig) {
        const OptionRun run = BuildTree(m_S, m_K, m_q * 0.01, sig, m_r * 0.01, m_days);
        return call ? run.callValue : run.putValue;
    };
    const double v = BisectVolatility(valueAt, price, 0.00001, 10.0, 5.0);
    // Covers the -1 of a failed search and also treats a solution under 0.02 percent, close to the
    // bottom of the bracket, as none.
    if (v < 0.02) return -1.0;
    return v;
}

// ---------------------------------------------------------------------------------------------
// European index closed form

OptionRun CEuropeanIndexModel::EvaluateClosedForm(double S, double K, double q, double sigma,
                                                  double r, double T) {
    // 0.001 years is about 0.37 days. Revalue stops computing theta at the same figure, since this
    // model passes it years.
    if (!(T > 0.001)) return IntrinsicRun(S, K);
    const Terms t = MakeTerms(r, T, K, S, sigma, q);
    OptionRun run;
    run.callValue = ValueOf(1, t);
    run.putValue = ValueOf(-1, t);
    run.callDelta = DeltaOf(1, t);
    run.putDelta = DeltaOf(-1, t);
    return run;
}

CEuropeanIndexModel::CEuropeanIndexModel(double S, double K, double q, double sigma, double r,
                                         double days)
    : m_S(S), m_K(K), m_q(q), m_r(r), m_days(days), m_sigma(sigma) {
    // The revaluation runs on years; one day is 1/365 of a year.
    auto run = [&](double s, double sig, double rate, double T) {
        return EvaluateClosedForm(s, K, q * 0.01, sig * 0.01, rate * 0.01, T);
    };
    m_res = Revalue(run, S, sigma, r, days / 365.0, 1.0 / 365.0);
    // The two closed-form deltas differ by e^(-qT), which does not depend on S, so the gammas are
    // equal apart from rounding.
    m_res.putGamma = m_res.callGamma;
    // An American option is worth at least its European twin; the tree is the reference.
    const CAmericanIndexModel american(S, K, q, sigma, r, days);
    // The cap comes after Revalue, so the sensitivities remain differences of uncapped closed-form
    // values.
    if (american.GetCallValue() < m_res.callValue) m_res.callValue = american.GetCallValue();
    if (american.GetPutValue() < m_res.putValue) m_res.putValue = american.GetPutValue();
}

double CEuropeanIndexModel::ImpliedVolatility(double price, double callPut) const {
    const bool call = callPut == 1.0;
    auto valueAt = [&](double sig) {
        const OptionRun run =
            EvaluateClosedForm(m_S, m_K, m_q * 0.01, sig, m_r * 0.01, m_days / 365.0);
        return call ? run.callValue : run.putValue;
    };
    // This bracket is wider than the trees' one, 0.1 to 10000 percent, and the first trial sits
    // near its middle.
    return BisectVolatility(valueAt, price, 0.001, 100.0, 50.0);
}
