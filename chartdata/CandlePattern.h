#pragma once
// Candlestick scans over a bar series (oldest first): the classic patterns that complete at a
// bar (one CCandlePattern per bar, with the measures later bars read back) and twelve short-term
// reversal signals (one CCandleFlags per bar). Plain records, never archived; the chart pane
// owns the arrays and calls these on its own thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chartdata/Indicators.h"

class CCandleFlags {
public:
    enum Signal {
        kCprBuy, kCprSell, kHrBuy, kHrSell, kIrBuy, kIrSell,
        kKrBuy, kKrSell, kOcrBuy, kOcrSell, kPprBuy, kPprSell,
        kSignalCount
    };

    CCandleFlags() = default;

    int32_t Get(int signal) const { return InRange(signal) ? m_flags[signal] : 0; }
    void Set(int signal, int32_t on) {
        if (InRange(signal)) m_flags[signal] = on;
    }
    bool Any() const {
        for (int32_t f : m_flags)
            if (f) return true;
        return false;
    }

    int32_t GetCPRBuy() const { return m_flags[kCprBuy]; }
    int32_t GetCPRSell() const { return m_flags[kCprSell]; }
    int32_t GetHRBuy() const { return m_flags[kHrBuy]; }
    int32_t GetHRSell() const { return m_flags[kHrSell]; }
    int32_t GetIRBuy() const { return m_flags[kIrBuy]; }
    int32_t GetIRSell() const { return m_flags[kIrSell]; }
    int32_t GetKRBuy() const { return m_flags[kKrBuy]; }
    int32_t GetKRSell() const { return m_flags[kKrSell]; }
    int32_t GetOCRBuy() const { return m_flags[kOcrBuy]; }
    int32_t GetOCRSell() const { return m_flags[kOcrSell]; }
    int32_t GetPPRBuy() const { return m_flags[kPprBuy]; }
    int32_t GetPPRSell() const { return m_flags[kPprSell]; }
    void SetCPRBuy(int32_t v) { m_flags[kCprBuy] = v; }
    void SetCPRSell(int32_t v) { m_flags[kCprSell] = v; }
    void SetHRBuy(int32_t v) { m_flags[kHrBuy] = v; }
    void SetHRSell(int32_t v) { m_flags[kHrSell] = v; }
    void SetIRBuy(int32_t v) { m_flags[kIrBuy] = v; }
    void SetIRSell(int32_t v) { m_flags[kIrSell] = v; }
    void SetKRBuy(int32_t v) { m_flags[kKrBuy] = v; }
    void SetKRSell(int32_t v) { m_flags[kKrSell] = v; }
    void SetOCRBuy(int32_t v) { m_flags[kOcrBuy] = v; }
    void SetOCRSell(int32_t v) { m_flags[kOcrSell] = v; }
    void SetPPRBuy(int32_t v) { m_flags[kPprBuy] = v; }
    void SetPPRSell(int32_t v) { m_flags[kPprSell] = v; }

    // The chart pane's labels, in signal order.
    static const char* Label(int signal);

private:
    static bool InRange(int s) { return s >= 0 && s < kSignalCount; }
    std::array<int32_t, kSignalCount> m_flags{};
};

class CCandlePattern {
public:
    CCandlePattern() = default;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

    double GetBody() const { return m_body; }
    double GetUpperShadow() const { return m_upperShadow; }
    double GetLowerShadow() const { return m_lowerShadow; }
    double GetShadows() const { return m_shadows; }
    double GetSignedBody() const { return m_signedBody; }
    double GetMeanBody() const { return m_meanBody; }
    double GetMeanUpperShadow() const { return m_meanUpperShadow; }
    double GetMeanLowerShadow() const { return m_meanLowerShadow; }
    double GetMeanShadows() const { return m_meanShadows; }
    double GetMeanSignedBody() const { return m_meanSignedBody; }
    int32_t GetUpTrend() const { return m_upTrend; }
    int32_t GetDownTrend() const { return m_downTrend; }
    int32_t GetSmallBody() const { return m_smallBody; }
    int32_t GetSmallShadows() const { return m_smallShadows; }
    int32_t GetWhite() const { return m_white; }
    int32_t GetBlack() const { return m_black; }
    int32_t GetBodyAboveHalf() const { return m_bodyAboveHalf; }
    int32_t GetBodyAboveOne() const { return m_bodyAboveOne; }

    void SetBody(double v) { m_body = v; }
    void SetUpperShadow(double v) { m_upperShadow = v; }
    void SetLowerShadow(double v) { m_lowerShadow = v; }
    void SetShadows(double v) { m_shadows = v; }
    void SetSignedBody(double v) { m_signedBody = v; }
    void SetMeanBody(double v) { m_meanBody = v; }
    void SetMeanUpperShadow(double v) { m_meanUpperShadow = v; }
    void SetMeanLowerShadow(double v) { m_meanLowerShadow = v; }
    void SetMeanShadows(double v) { m_meanShadows = v; }
    void SetMeanSignedBody(double v) { m_meanSignedBody = v; }
    void SetUpTrend(int32_t v) { m_upTrend = v; }
    void SetDownTrend(int32_t v) { m_downTrend = v; }
    void SetSmallBody(int32_t v) { m_smallBody = v; }
    void SetSmallShadows(int32_t v) { m_smallShadows = v; }
    void SetWhite(int32_t v) { m_white = v; }
    void SetBlack(int32_t v) { m_black = v; }
    void SetBodyAboveHalf(int32_t v) { m_bodyAboveHalf = v; }
    void SetBodyAboveOne(int32_t v) { m_bodyAboveOne = v; }

private:
    double m_body = 0, m_upperShadow = 0, m_lowerShadow = 0, m_shadows = 0, m_signedBody = 0;
    double m_meanBody = 0, m_meanUpperShadow = 0, m_meanLowerShadow = 0, m_meanShadows = 0;
    double m_meanSignedBody = 0;
    int32_t m_upTrend = 0, m_downTrend = 0;
    int32_t m_smallBody = 0, m_smallShadows = 0;
    int32_t m_white = 0, m_black = 0;
    int32_t m_bodyAboveHalf = 0, m_bodyAboveOne = 0;
    std::string m_text;
};

// Pattern descriptions, in the order the scan tests them: trend word, type, name, bar count,
// code, comma-separated.
extern const char* const kCandlePatternTexts[14];

// Number of bars the statistics and the pattern tests need before a bar can show a pattern.
inline constexpr int kCandleStatBars = 20;

// Appends one record per bar for the first count bars (bar 0 first).
int ScanCandlePatterns(ChartBars bars, int count, std::vector<CCandlePattern>& records);
// Redoes bar `count` (append = 1, a record is appended) or bar count - 1 (append = 0, the last
// record is rewritten) from the records before it; nothing when that bar is 0 or missing.
int UpdateCandlePatterns(ChartBars bars, int count, std::vector<CCandlePattern>& records,
                         int append);

// Appends one record per bar; bars 0 and 1 get every flag clear.
int ScanReversalSignals(ChartBars bars, std::vector<CCandleFlags>& flags);
// The newest bar's flags (all clear below 3 bars), appended or written over the last record.
int UpdateReversalSignals(ChartBars bars, std::vector<CCandleFlags>& flags, int append);
// The flags of bar i (all clear for i < 2 or outside the series).
CCandleFlags ReversalSignalsAt(ChartBars bars, int i);

inline int ComputeReversalFlags(ChartBars bars, std::vector<CCandleFlags>& flags) {
    return ScanReversalSignals(bars, flags);
}
inline int UpdateReversalFlags(ChartBars bars, std::vector<CCandleFlags>& flags, int append) {
    return UpdateReversalSignals(bars, flags, append);
}
