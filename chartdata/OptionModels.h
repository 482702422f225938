#pragma once
// Option valuation: the closed-form Black-Scholes-Merton family that the option chart plots,
// and three models that value one option with its sensitivities and search its implied
// volatility. Pure computation; no state outside the objects, no allocation.

// Standard normal distribution (polynomial approximation, absolute error below 1e-7).
double CumulativeNormal(double x);
double NormalDensity(double x);

// Closed forms. type 1 is a call, anything else a put; r, sigma, q decimals; T in years.
// Degenerate inputs (T <= 0, sigma <= 0, K <= 0, S <= 0) take the limit of the formula as the
// volatility or time goes to zero: the value of the forward's intrinsic worth, a delta of
// e^(-qT) or 0 (half at the money), zero gamma. Nothing returns a NaN for finite inputs.
double BlackScholesValue(int type, double r, double T, double K, double S, double sigma, double q);
double BlackScholesDelta(int type, double r, double T, double K, double S, double sigma, double q);
double BlackScholesGamma(double r, double T, double K, double S, double sigma, double q);
double BlackScholesTheta(int type, double r, double T, double K, double S, double sigma, double q);
double BlackScholesVega(double r, double T, double K, double S, double sigma, double q);
double BlackScholesRho(int type, double r, double T, double K, double S, double sigma, double q);

// All six at once from one set of common terms (the plot's hot path); each field equals the
// matching single function.
struct BlackScholesResult {
    double value = 0;
    double delta = 0;
    double gamma = 0;
    double theta = 0;  // per year
    double vega = 0;   // per 1.00 of sigma
    double rho = 0;    // per 1.00 of r
};
BlackScholesResult BlackScholesAll(int type, double r, double T, double K, double S, double sigma,
                                   double q);

// The common interface of the models. A model is an immutable record of one valuation: every
// result is computed by the constructor. The base answers the framework's defaults.
class COptionModel {
public:
    COptionModel() = default;
    COptionModel(const COptionModel&) = delete;
    COptionModel& operator=(const COptionModel&) = delete;
    virtual ~COptionModel() = default;

    // Volatility in percent at which the model's value for the side (callPut 1.0 a call,
    // anything else a put) equals price, the other inputs as stored; -1 when there is none.
    // Never changes the published results.
    virtual double ImpliedVolatility(double price, double callPut) const { return 1.0; }
    virtual double GetCallValue() const { return 1.0; }
    virtual double GetPutValue() const { return 1.0; }
    virtual double GetCallDelta() const { return 1.0; }
    virtual double GetPutDelta() const { return 1.0; }
    virtual double GetCallGamma() const { return 1.0; }
    virtual double GetPutGamma() const { return 1.0; }
    virtual double GetCallVega() const { return 1.0; }
    virtual double GetPutVega() const { return 1.0; }
    virtual double GetCallTheta() const { return 1.0; }
    virtual double GetPutTheta() const { return 1.0; }
    virtual double GetCallRho() const { return 1.0; }
    virtual double GetPutRho() const { return 1.0; }
    virtual int GetThetaDays() const { return 1; }
};

// Published results shared by the three models.
struct OptionResults {
    double callValue = 0, putValue = 0;
    double callDelta = 0, putDelta = 0;
    double callGamma = 0, putGamma = 0;
    double callTheta = 0, putTheta = 0;
    double callVega = 0, putVega = 0;
    double callRho = 0, putRho = 0;
    int thetaDays = 1;
};

// One run of a model: both sides' value and delta.
struct OptionRun {
    double callValue = 0, callDelta = 0;
    double putValue = 0, putDelta = 0;
};

class COptionModelBase : public COptionModel {
public:
    double GetCallValue() const override { return m_res.callValue; }
    double GetPutValue() const override { return m_res.putValue; }
    double GetCallDelta() const override { return m_res.callDelta; }
    double GetPutDelta() const override { return m_res.putDelta; }
    double GetCallGamma() const override { return m_res.callGamma; }
    double GetPutGamma() const override { return m_res.putGamma; }
    double GetCallVega() const override { return m_res.callVega; }
    double GetPutVega() const override { return m_res.putVega; }
    double GetCallTheta() const override { return m_res.callTheta; }
    double GetPutTheta() const override { return m_res.putTheta; }
    double GetCallRho() const override { return m_res.callRho; }
    double GetPutRho() const override { return m_res.putRho; }
    int GetThetaDays() const override { return m_res.thetaDays; }
    const OptionResults& Results() const { return m_res; }

protected:
    OptionResults m_res;
};

// American stock option on a 30-step lattice with a schedule of 15 quarterly cash dividends.
// Inputs: S, K, dividend amount A per payment, w days to the next payment, sigma and r in
// percent, days to expiry.
class CStockOptionModel final : public COptionModelBase {
public:
    static constexpr int kSteps = 30;
    static constexpr int kDividends = 15;
    static constexpr double kDividendSpacingDays = 91.0;

    CStockOptionModel(double S, double K, double A, double w, double sigma, double r, double days);
    double ImpliedVolatility(double price, double callPut) const override;

    // One lattice run; sigma and r decimals.
    static OptionRun BuildLattice(double S, double K, double A, double sigma, double r, double days,
                                  double w);

private:
    double m_S, m_K, m_A, m_r, m_days, m_w;  // r in percent
    [[maybe_unused]] double m_sigma;        // percent; the volatility is solved from a price
};

// American index option on a 35-step binomial tree; the dividend yield is paid as a quarterly
// fraction of the index. q, sigma, r in percent.
class CAmericanIndexModel final : public COptionModelBase {
public:
    static constexpr int kSteps = 35;

    CAmericanIndexModel(double S, double K, double q, double sigma, double r, double days);
    double ImpliedVolatility(double price, double callPut) const override;

    // Call and put on one tree (decimals), with the deltas tied as the published results are.
    static OptionRun BuildTree(double S, double K, double q, double sigma, double r, double days);

private:
    double m_S, m_K, m_q, m_r, m_days;
    [[maybe_unused]] double m_sigma;  // the volatility is solved from a price
};

// European index option in closed form, its values capped by the American tree's.
class CEuropeanIndexModel final : public COptionModelBase {
public:
    CEuropeanIndexModel(double S, double K, double q, double sigma, double r, double days);
    double ImpliedVolatility(double price, double callPut) const override;

    // Decimals, T in years; intrinsic values at or below 0.001 years.
    static OptionRun EvaluateClosedForm(double S, double K, double q, double sigma, double r,
                                        double T);

private:
    double m_S, m_K, m_q, m_r, m_days;
    [[maybe_unused]] double m_sigma;  // the volatility is solved from a price
};
