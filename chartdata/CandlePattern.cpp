/*
 * Builds two sets of records from a bar series. MakePattern measures a bar, compares it with its
 * 20-bar window and picks at most one pattern; it reads the records of earlier bars, so these must
 * be built in bar order from bar 0. ReversalSignalsAt looks only at a bar and the two before it,
 * so its flags depend on no earlier record. For each set, a Scan function appends a run of records
 * and an Update function adds or redoes a single one.
 */
#include "chartdata/CandlePattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

// MakePattern indexes this table with hit, 0 to 13, so an entry and its branch there must move
// together.
const char* const kCandlePatternTexts[14] = {
    "Indecision,Indecision,Spinning Tops,3, (I)",
    "Bullish,Reversal,Morning Star,3, (R)",
    "Bearish,Reversal,Evening Star,3, (R)",
    "Bullish,Reverdal,Engulfing,2, (R)",
    "Bearish,Reversal,Engulfing,2, (R)",
    "Bullish,Reversal,Piercing Line,2, (R)",
    "Bearish,Reversal,Dark Cloud Cover,2, (R)",
    "Bullish,Reversal,Harami,2, (R)",
    "Bearish,Reversal,Harami,2, (R)",
    "Bullish,Continuation,Long White Body,1, (C)",
    "Bearish,Continuation,Long Black Body,1, (C)",
    "Indecision, Indecision,Doji,1, (I)",
    "Bullish,Reversal,Hammer,1, (R)",
    "Bearish,Reversal,Shooting Star,1, (R)",
};

const char* CCandleFlags::Label(int signal) {
    static const char* const labels[kSignalCount] = {
        "CPRbuy ", "CPRsell ", "HRbuy ", "HRsell ", "IRbuy ", "IRsell ",
        "KRbuy ",  "KRsell ",  "OCRbuy ", "OCRsell ", "PPRbuy ", "PPRsell "};
    return InRange(signal) ? labels[signal] : "";
}

namespace {

constexpr int kWindow = kCandleStatBars;  // bars in a mean, the bar itself included
constexpr double kWeight = 0.05;          // 1 / kWindow

// z-score of the bar's measure within its 20-bar window. The spread of each earlier bar is
// taken around its own stored mean (0 for the bars before the first full window), the bar's
// own around the window's mean. A flat window has no spread and so no z-score: every test on
// it is false.
struct ZScore {
    double mean = 0;
    double z = 0;
    bool valid = false;
};

// Needs u >= 19, since it reads rec[u-19] to rec[u-1]; the bar itself comes from self because its
// record is not in rec yet.
template <class Measure, class StoredMean>
ZScore ZOf(const CCandlePattern* rec, const CCandlePattern& self, int u, Measure measure,
           StoredMean storedMean) {
    ZScore r;
    double sum = measure(self);
    for (int j = u - (kWindow - 1); j < u; ++j) sum += measure(rec[j]);
    r.mean = sum * kWeight;
    double d = measure(self) - r.mean;
    double ss = d * d;
    for (int j = u - (kWindow - 1); j < u; ++j) {
        // With 19 earlier bodies of 1 and a new one of 3, the mean is 1.1. If the stored means are
        // 1, only the new bar adds spread: sd is 0.425 and z is 4.47. If they are still 0, each
        // earlier bar adds 1, sd is 1.063 and z only 1.79.
        d = measure(rec[j]) - storedMean(rec[j]);
        ss += d * d;
    }
    const double sd = std::sqrt(ss * kWeight);
    // The limit scales with the mean, so rounding residue in a flat window does not pass for
    // spread and blow up the division.
    if (sd > 1e-12 * std::max(1.0, std::fabs(r.mean))) {
        r.z = (measure(self) - r.mean) / sd;
        r.valid = true;
    }
    return r;
}

bool Above(const ZScore& s, double level) { return s.valid && s.z > level; }
bool Below(const ZScore& s, double level) { return s.valid && s.z < level; }

double MeanClose(ChartBars bars, int from, int to) {
    double sum = 0;
    for (int i = from; i <= to; ++i) sum += bars[static_cast<size_t>(i)].GetClose();
    return sum / (to - from + 1);
}

// The record of bar u; rec[0..u-1] are the records of the bars before it.
CCandlePattern MakePattern(ChartBars bars, int u, const CCandlePattern* rec) {
    const CChartSingleQuote& bar = bars[static_cast<size_t>(u)];
    const double O = bar.GetOpen(), H = bar.GetHigh(), L = bar.GetLow(), C = bar.GetClose();
    CCandlePattern p;
    p.SetBody(std::fabs(O - C));
    p.SetUpperShadow(H - std::max(O, C));
    p.SetLowerShadow(std::min(O, C) - L);
    p.SetShadows(p.GetLowerShadow() + p.GetUpperShadow());
    // Open minus close: a falling bar counts as positive, a rising one as negative.
    p.SetSignedBody(O - C);
    p.SetWhite(O <= C);
    p.SetBlack(O > C);

    ZScore body, upper, lower, shadows, signedBody;
    // Bars 0 to 18 lack a full window: their scores stay invalid and their stored means 0, the
    // value ZOf later reads back.
    if (u >= kWindow - 1) {
        body = ZOf(rec, p, u, [](const CCandlePattern& r) { return r.GetBody(); },
                   [](const CCandlePattern& r) { return r.GetMeanBody(); });
        upper = ZOf(rec, p, u, [](const CCandlePattern& r) { return r.GetUpperShadow(); },
                    [](const CCandlePattern& r) { return r.GetMeanUpperShadow(); });
        lower = ZOf(rec, p, u, [](const CCandlePattern& r) { return r.GetLowerShadow(); },
                    [](const CCandlePattern& r) { return r.GetMeanLowerShadow(); });
        shadows = ZOf(rec, p, u, [](const CCandlePattern& r) { return r.GetShadows(); },
                      [](const CCandlePattern& r) { return r.GetMeanShadows(); });
        double sum = p.GetSignedBody();
        for (int j = u - (kWindow - 1); j < u; ++j) sum += rec[j].GetSignedBody();
        signedBody.mean = sum * kWeight;
        p.SetMeanBody(body.mean);
        p.SetMeanUpperShadow(upper.mean);
        p.SetMeanLowerShadow(lower.mean);
        p.SetMeanShadows(shadows.mean);
        p.SetMeanSignedBody(signedBody.mean);
    }

    // The oldest close read is at u - 10. With closes 1 to 11 at u = 10, the ten-bar mean goes
    // from 5.5 to 6.5 and the five-bar mean from 8 to 9; 11 > 9 > 6.5, so the up trend is set.
    if (u >= 10) {
        const double s1 = MeanClose(bars, u - 9, u), s2 = MeanClose(bars, u - 10, u - 1);
        const double s3 = MeanClose(bars, u - 4, u), s4 = MeanClose(bars, u - 5, u - 1);
        p.SetUpTrend(s1 > s2 && s3 > s4 && s3 > s1 && C > s3);
        p.SetDownTrend(s1 < s2 && s3 < s4 && s3 < s1 && C < s3);
    }

    const bool bodyAbove15 = Above(body, 1.5), bodyAbove10 = Above(body, 1.0);
    const bool bodyAbove05 = Above(body, 0.5), bodyBelow = Below(body, -0.5);
    const bool lowerAbove = Above(lower, 0.5), upperAbove = Above(upper, 0.5);
    const bool shadowsBelow = Below(shadows, -0.5);
    const bool noLower = p.GetLowerShadow() == 0, noUpper = p.GetUpperShadow() == 0;
    // Rising and falling bodies cancel in the signed mean, so this limit shrinks in a mixed
    // window, and at 0 no bar passes. With a mean of -0.5 the body must be under 0.1.
    const bool doji = std::fabs(O - C) < 0.2 * std::fabs(signedBody.mean);
    p.SetSmallBody(bodyBelow);
    p.SetSmallShadows(shadowsBelow);
    p.SetBodyAboveHalf(bodyAbove05);
    p.SetBodyAboveOne(bodyAbove10);

    // Bar 19 has full statistics but not the 20 earlier bars that the low and high range below
    // needs; its measures and flags are still kept.
    if (u < kWindow) return p;

    const CChartSingleQuote& pb = bars[static_cast<size_t>(u - 1)];
    const CChartSingleQuote& ppb = bars[static_cast<size_t>(u - 2)];
    const double pO = pb.GetOpen(), pH = pb.GetHigh(), pL = pb.GetLow(), pC = pb.GetClose();
    const double ppH = ppb.GetHigh(), ppL = ppb.GetLow();
    // The body covers the previous one: after a bar from 10 to 8, one from 7.5 to 10.5 sets eUp.
    const bool eUp = O < pC && C > pO;
    const bool eDown = O > pC && C < pO;
    // The body lies strictly inside the previous one: after a bar from 10 to 8, one from 8.5 to 9
    // sets hUp, and so does one from 9 to 8.5.
    const bool hUp = pC < O && O < pO && pC < C && C < pO;
    const bool hDown = pO < O && O < pC && pO < C && C < pC;

    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (int j = u - kWindow; j < u; ++j) {
        lowest = std::min(lowest, bars[static_cast<size_t>(j)].GetLow());
        highest = std::max(highest, bars[static_cast<size_t>(j)].GetHigh());
    }
    const bool newLow = L < lowest, newHigh = H > highest;

    const CCandlePattern& prev = rec[u - 1];
    const CCandlePattern& prev2 = rec[u - 2];
    const bool white = p.GetWhite(), black = p.GetBlack();
    const bool up = p.GetUpTrend(), down = p.GetDownTrend();

    // The first matching test wins, so their order matters: a bar that meets both 7 and 12 is
    // recorded as 7. Tests 0, 1, 2, 7 and 8 take the trend from the bar before; the others that
    // use a trend take this bar's own. The !eUp in 5 still counts after 3 has failed: an engulfing
    // bar whose body scores 0.7 misses 3 on size and is kept out of 5 as well.
    int hit = -1;
    if ((prev.GetUpTrend() || prev.GetDownTrend()) && bodyBelow && shadowsBelow &&
        prev.GetSmallBody() && prev.GetSmallShadows() && prev2.GetSmallBody() &&
        prev2.GetSmallShadows())
        hit = 0;
    else if (prev.GetDownTrend() && prev2.GetBlack() && prev2.GetBodyAboveHalf() &&
             prev.GetSmallBody() && pH < ppL && white && bodyAbove05 && O > pH)
        hit = 1;
    else if (prev.GetUpTrend() && prev2.GetWhite() && prev2.GetBodyAboveHalf() &&
             prev.GetSmallBody() && pL > ppH && black && bodyAbove10 && O < pL)
        hit = 2;
    else if (prev.GetBlack() && white && bodyAbove10 && down && eUp)
        hit = 3;
    else if (prev.GetWhite() && black && bodyAbove10 && up && eDown)
        hit = 4;
    else if (down && newLow && white && prev.GetBlack() && !eUp && C > pC && O < pC && bodyAbove05)
        hit = 5;
    else if (up && newHigh && black && prev.GetWhite() && !eDown && C < pC && O > pC &&
             bodyAbove05)
        hit = 6;
    else if (prev.GetDownTrend() && prev.GetBlack() && prev.GetBodyAboveOne() && bodyBelow && hUp)
        hit = 7;
    else if (prev.GetUpTrend() && prev.GetWhite() && prev.GetBodyAboveOne() && bodyBelow && hDown)
        hit = 8;
    else if (white && bodyAbove15 && up)
        hit = 9;
    else if (black && bodyAbove15 && down)
        hit = 10;
    else if (doji)
        hit = 11;
    else if (down && bodyBelow && lowerAbove && noUpper)
        hit = 12;
    else if (up && bodyBelow && upperAbove && noLower)
        hit = 13;
    // Without a match the text stays empty.
    if (hit >= 0) p.SetText(kCandlePatternTexts[hit]);
    return p;
}

}  // namespace

int ScanCandlePatterns(ChartBars bars, int count, std::vector<CCandlePattern>& records) {
    const int n = std::min(count, static_cast<int>(bars.size()));
    if (n <= 0) return 0;
    // Records already in the vector are kept; base makes rec[0] the record of bar 0 of this scan.
    const size_t base = records.size();
    records.reserve(base + static_cast<size_t>(n));
    for (int u = 0; u < n; ++u) records.push_back(MakePattern(bars, u, records.data() + base));
    return 1;
}

int UpdateCandlePatterns(ChartBars bars, int count, std::vector<CCandlePattern>& records,
                         int append) {
    if (count < 0 || static_cast<size_t>(count) > records.size()) return 0;
    // With count 50, append computes bar 50 as the 51st record; otherwise bar 49 is redone. The
    // vector must start at bar 0, since no base is applied here.
    const int u = append ? count : count - 1;
    if (u <= 0 || static_cast<size_t>(u) >= bars.size()) return 0;
    CCandlePattern p = MakePattern(bars, u, records.data());
    if (append) {
        // Drops records beyond count so that the new one lands at index u.
        records.resize(static_cast<size_t>(count));
        records.push_back(std::move(p));
    } else {
        records[static_cast<size_t>(u)] = std::move(p);
    }
    return 1;
}

CCandleFlags ReversalSignalsAt(ChartBars bars, int i) {
    CCandleFlags f;
    if (i < 2 || static_cast<size_t>(i) >= bars.size()) return f;
    const CChartSingleQuote& b = bars[static_cast<size_t>(i)];
    const CChartSingleQuote& p = bars[static_cast<size_t>(i - 1)];
    const CChartSingleQuote& pp = bars[static_cast<size_t>(i - 2)];
    const double O = b.GetOpen(), H = b.GetHigh(), L = b.GetLow(), C = b.GetClose();
    const double R = H - L;
    const double pH = p.GetHigh(), pL = p.GetLow(), pC = p.GetClose();
    const double ppH = pp.GetHigh(), ppL = pp.GetLow();
    // On a bar from 10 to 20 this means an open below 12 and a close above 18; the next line
    // mirrors it. A bar with no range fails both.
    const bool lowOpenHighClose = O < L + 0.2 * R && C > H - 0.2 * R;
    const bool highOpenLowClose = O > L + 0.8 * R && C < H - 0.8 * R;
    // kCprBuy and kOcrBuy differ only in the close: above the previous close sets this one, below
    // it sets the other, and an equal close sets neither.
    f.Set(CCandleFlags::kCprBuy, lowOpenHighClose && H < pH && L < pL && C > pC);
    f.Set(CCandleFlags::kCprSell, highOpenLowClose && H > pH && L > pL && C < pC);
    f.Set(CCandleFlags::kHrBuy, lowOpenHighClose && H < pH && L > pL);
    f.Set(CCandleFlags::kHrSell, highOpenLowClose && H < pH && L > pL);
    // Both neighbours lie wholly above the middle bar: lows of 20 and 19 around a high of 18 set
    // the flag.
    f.Set(CCandleFlags::kIrBuy, ppL > pH && L > pH);
    f.Set(CCandleFlags::kIrSell, ppH < pL && H < pL);
    f.Set(CCandleFlags::kKrBuy, O < pC && L < pL && C > pH);
    f.Set(CCandleFlags::kKrSell, O > pC && H > pH && C < pL);
    f.Set(CCandleFlags::kOcrBuy, lowOpenHighClose && H < pH && L < pL && C < pC);
    f.Set(CCandleFlags::kOcrSell, highOpenLowClose && H > pH && L > pL && C > pC);
    f.Set(CCandleFlags::kPprBuy, pL < ppL && L > pL && C > pH);
    f.Set(CCandleFlags::kPprSell, pH > ppH && H < pH && C < pL);
    return f;
}

int ScanReversalSignals(ChartBars bars, std::vector<CCandleFlags>& flags) {
    const int n = static_cast<int>(bars.size());
    if (n == 0) return 0;
    flags.reserve(flags.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) flags.push_back(ReversalSignalsAt(bars, i));
    return 1;
}

int UpdateReversalSignals(ChartBars bars, std::vector<CCandleFlags>& flags, int append) {
    if (bars.empty()) return 0;
    // Only the newest bar is computed, so the records stay aligned with the bars only if each
    // added bar gets its own appending call.
    const CCandleFlags f = ReversalSignalsAt(bars, static_cast<int>(bars.size()) - 1);
    if (append || flags.empty()) {
        flags.push_back(f);
    } else {
        flags.back() = f;
    }
    return 1;
}
