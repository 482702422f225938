#pragma once
// One bar of a chart, the point-and-figure column built from bars, and the market clock the
// bars are stamped with. Bars are plain values; the series that hold them carry the locks.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/archive/Archive.h"
#include "platform/base/Clock.h"

// The running market clock of a region. The shell installs one backed by g_MarketHours at
// start-up; until then (and in tests that install none) the local time stands in.
class IChartMarketClock {
public:
    virtual ~IChartMarketClock() = default;
    // countryCode: the first two characters of a symbol key ("US", "GB", ...).
    virtual pf::LocalDateTime MarketNow(std::string_view countryCode) const = 0;
};
// Not owned; nullptr restores the local time. Read without a lock by every bar constructor.
void SetChartMarketClock(const IChartMarketClock* clock);
pf::LocalDateTime ChartMarketNow(std::string_view countryCode);

class CChartSingleQuote : public pf::Object {
    PF_DECLARE_SERIAL(CChartSingleQuote)
public:
    static constexpr size_t kLabelSize = 20;  // including the NUL

    // Which server text a constructor reads.
    struct LiveTradeText {};
    struct TickText {};
    struct FullYearHistoryText {};
    struct ShortYearHistoryText {};
    static constexpr LiveTradeText kLiveTrade{};
    static constexpr TickText kTick{};
    static constexpr FullYearHistoryText kFullYearHistory{};
    static constexpr ShortYearHistoryText kShortYearHistory{};

    CChartSingleQuote();
    // Copies date, time, label, prices, volume and value; change and percent change stay 0
    // until ComputeChange.
    CChartSingleQuote(const CChartSingleQuote& other);
    // Assignment and moves keep every field, so a series can grow and reorder its bars
    // without losing their changes.
    CChartSingleQuote& operator=(const CChartSingleQuote& other);
    CChartSingleQuote(CChartSingleQuote&& other) noexcept : pf::Object() { *this = other; }
    CChartSingleQuote& operator=(CChartSingleQuote&& other) noexcept { return *this = other; }

    // Live trade: time text of two value characters (hour, minute), decimal price and volume.
    CChartSingleQuote(LiveTradeText, std::string_view timeText, std::string_view priceText,
                      std::string_view volumeText);
    // Tick: time text of three value characters (hour, minute, second).
    CChartSingleQuote(TickText, std::string_view timeText, std::string_view priceText,
                      std::string_view volumeText);
    // Level I snapshot; a high or low of 0 is taken from open and close.
    CChartSingleQuote(double open, double close, double high, double low, uint32_t volume);
    // A bar of one price (open = high = low = close), volume 0.
    explicit CChartSingleQuote(double price);
    // History replies; an absent time text (nullopt) is a bar without time of day.
    CChartSingleQuote(FullYearHistoryText, std::string_view dateText,
                      std::optional<std::string_view> timeText, std::string_view openText,
                      std::string_view closeText, std::string_view highText,
                      std::string_view lowText, std::string_view volumeText);
    CChartSingleQuote(ShortYearHistoryText, std::string_view dateText,
                      std::optional<std::string_view> timeText, std::string_view openText,
                      std::string_view closeText, std::string_view highText,
                      std::string_view lowText, std::string_view volumeText);

    void Serialize(pf::Archive& ar) override;

    // change = close - open; percent change = change / open * 100, 0 when open is 0
    // (HasPercentChange tells the two apart).
    void ComputeChange();
    bool HasPercentChange() const { return m_open != 0.0; }

    // Merges the newer bar `other` into this one when it falls in this bar's period:
    // 1 merged, 0 it starts a new bar (this bar unchanged). Periods: codes up to 30 the
    // bucket of `minutes` counted from 06:00 (floored, so earlier bars get buckets of their
    // own) on the same date; 61 the same or an earlier date; 62, 63, 64 the same week, month
    // or quarter of the same year; other codes always merge.
    int MergeBar(const CChartSingleQuote& other, int periodCode, int minutes);

    void StampMarketDate(std::string_view symbolKey);
    void StampMarketTime(std::string_view symbolKey);

    // Futures fraction notation of the chart server to decimal (codes 8..256).
    void DecodeFractionPrices(int fractionCode);
    void ConvertFraction(int divisor) { DecodeFractionPrices(divisor); }

    int32_t GetYear() const { return m_year; }
    int32_t GetMonth() const { return m_month; }
    int32_t GetDay() const { return m_day; }
    int32_t GetHour() const { return m_hour; }
    int32_t GetMinute() const { return m_minute; }
    int32_t GetSecond() const { return m_second; }
    const char* GetTimeText() const { return m_label.data(); }
    double GetOpen() const { return m_open; }
    double GetHigh() const { return m_high; }
    double GetLow() const { return m_low; }
    double GetClose() const { return m_close; }
    uint32_t GetVolume() const { return m_volume; }
    double GetValue() const { return m_value; }
    double GetChange() const { return m_change; }
    double GetPercentChange() const { return m_percentChange; }
    // Bars merged into this one since it was built (not archived).
    int32_t GetMergeCount() const { return m_mergeCount; }

    void SetDate(int32_t year, int32_t month, int32_t day);
    void SetTime(int32_t hour, int32_t minute, int32_t second = 0);
    void SetTimeText(std::string_view label);  // cut to 19 bytes
    void SetOpen(double v) { m_open = v; }
    void SetHigh(double v) { m_high = v; }
    void SetLow(double v) { m_low = v; }
    void SetClose(double v) { m_close = v; }
    void SetVolume(uint32_t v) { m_volume = v; }
    void SetValue(double v) { m_value = v; }

    // The C library's "%W" week number (weeks start on Monday; days before the first Monday
    // are week 0), as the chart views group daily bars into weeks.
    static int WeekNumber(int year, int month, int day);

private:
    void FormatLabel(const char* fmt, int a, int b, int c, int d = 0, int e = 0);
    void FormatIntradayLabel();
    void BuildHistory(bool shortYear, std::string_view dateText,
                      std::optional<std::string_view> timeText, std::string_view openText,
                      std::string_view closeText, std::string_view highText,
                      std::string_view lowText, std::string_view volumeText);

    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
    std::array<char, kLabelSize> m_label{};
    double m_open = 0;
    double m_high = 0;
    double m_low = 0;
    double m_close = 0;
    uint32_t m_volume = 0;
    double m_value = 0;
    double m_change = 0;
    double m_percentChange = 0;
    int32_t m_mergeCount = 0;
};

// One column of a point-and-figure chart. Never archived.
class CPointFigureColumn {
public:
    CPointFigureColumn() = default;
    // Top and bottom at the box levels of the bar's high and low.
    CPointFigureColumn(int direction, const CChartSingleQuote& bar, double box);
    CPointFigureColumn(int direction, const CChartSingleQuote& bar, double top, double bottom);

    void ExtendTop(const CChartSingleQuote& bar, double box);
    void ExtendBottom(const CChartSingleQuote& bar, double box);
    void ExtendUp(const CChartSingleQuote& bar, double box) { ExtendTop(bar, box); }
    void ExtendDown(const CChartSingleQuote& bar, double box) { ExtendBottom(bar, box); }

    // box * trunc(price / box) on the thousandths the chart uses; a box of 0 or below (or not
    // a number) leaves the price as it is rather than dividing by it.
    static double BoxLevel(double price, double box);

    int32_t GetDirection() const { return m_direction; }
    int32_t GetStartYear() const { return m_startYear; }
    int32_t GetEndYear() const { return m_endYear; }
    int32_t GetStartMonth() const { return m_startMonth; }
    int32_t GetEndMonth() const { return m_endMonth; }
    int32_t GetStartDay() const { return m_startDay; }
    int32_t GetEndDay() const { return m_endDay; }
    int32_t GetStartHour() const { return m_startHour; }
    int32_t GetEndHour() const { return m_endHour; }
    int32_t GetStartMinute() const { return m_startMinute; }
    int32_t GetEndMinute() const { return m_endMinute; }
    int32_t GetStartSecond() const { return m_startSecond; }
    int32_t GetEndSecond() const { return m_endSecond; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }

private:
    void SetStart(const CChartSingleQuote& bar);
    void SetEnd(const CChartSingleQuote& bar);

    int32_t m_direction = 0;
    int32_t m_startYear = 0, m_endYear = 0;
    int32_t m_startMonth = 0, m_endMonth = 0;
    int32_t m_startDay = 0, m_endDay = 0;
    int32_t m_startHour = 0, m_endHour = 0;
    int32_t m_startMinute = 0, m_endMinute = 0;
    int32_t m_startSecond = 0, m_endSecond = 0;
    double m_top = 0;
    double m_bottom = 0;
};

// The box size the chart views use when the user has set none; always positive.
double PointFigureBoxSize(double highest, double lowest, int periodCode, int reversalBoxes);
inline double ChooseBoxSize(double highest, double lowest, int periodCode, int reversal) {
    return PointFigureBoxSize(highest, lowest, periodCode, reversal);
}
