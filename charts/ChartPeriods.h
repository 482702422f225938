#pragma once
// The period of a chart window and the bar series it holds: the period and minutes combos'
// texts, the subscription requests a period or bar-length change makes, the bars built from a
// symbol cache and kept current by live updates, the fixed price range, the window title and
// the error-tick corrections.
//
// The chart view owns the state (symbol, period code, bar minutes, bars and their lock); the
// functions here take what they need of it and hand back what the view must do, so the view
// stays a thin caller and the rules are tested without a window.
//
// Other names in the chart windows' code: the view's BuildBarsFromCache, AppendLatestBar,
// AppendQuoteBar, ClampToFixedRange, StoreBarCorrection and ApplyBarCorrections are the
// functions of the same name below (the view passes its state); GetSelectedPeriod and
// GetSelectedMinutes are PeriodFromComboText and MinutesFromComboText; FillMinutesCombo's
// entries are MinutesComboEntries.
//
// Threading: the user-interface thread (a chart window's). BuildBarsFromCache takes the bar
// lock and then the cache's period lock; AppendLatestBar the cache's period lock and then the
// bar lock, as the chart data service's worker never takes a view's bar lock.
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "platform/threads/CriticalSection.h"

class CChartSymbolCache;

// Period codes of a chart series (the chart data service's codes).
inline constexpr int kChartPeriodThirty = 30;
inline constexpr int kChartPeriodDaily = 61;
inline constexpr int kChartPeriodWeekly = 62;
inline constexpr int kChartPeriodMonthly = 63;
inline constexpr int kChartPeriodQuarterly = 64;
inline constexpr int kChartPeriodLiveQuote = 100;
inline constexpr int kChartPeriodComposite = 101;

inline constexpr bool IsIntradayPeriod(int code) { return (code >= 1 && code <= 5) || code == kChartPeriodThirty; }
inline constexpr bool IsCalendarPeriod(int code) { return code >= kChartPeriodDaily && code <= 99; }

// ---- combos ----------------------------------------------------------------------------------

// "1 IntraDay".."5 IntraDay", "30 IntraDay", "Daily", "Weekly", "Monthly", "Quarterly"; empty
// for other codes.
std::string PeriodComboText(int periodCode);
// The entries of the period combo in order (the spread tool bar's offers only codes 1..5).
std::vector<std::string> PeriodComboEntries(bool spreadChart);
// The number before " Intra"; "Daily" 61, "Weekly" 62, "Monthly" 63, any other text 64.
int PeriodFromComboText(std::string_view text);
// "%d Min" for 1, "%d Mins" otherwise.
std::string MinutesComboText(int minutes);
// The number before " Min", or -1 when the text holds none ("Custom").
int MinutesFromComboText(std::string_view text);
// thirty: "30 Mins", "60 Mins", "90 Mins", "120 Mins"; otherwise one entry per g_MinuteList
// value and then "Custom".
std::vector<std::string> MinutesComboEntries(bool thirtyMinuteData);

// What both combos show for a period (ShowPeriodInToolbar).
struct ChartPeriodToolbar {
    bool known = false;           // false: a code outside the table, leave the combos alone
    bool refillMinutes = false;   // replace the minutes combo's entries with minuteEntries
    std::vector<std::string> minuteEntries;
    std::string periodSelection;  // select the entry that begins with this text
    std::string minutesSelection; // empty: leave the minutes combo's selection
    bool minutesEnabled = true;
};
ChartPeriodToolbar ShowPeriodInToolbar(int barMinutes, int periodCode);

// ---- requests ------------------------------------------------------------------------------

// One subscription call the view makes, in order.
struct ChartRequest {
    enum Op {
        SubscribeSeries,       // g_ChartDataService.Subscribe (key, kind, view, period)
        UnsubscribeSeries,     // g_ChartDataService.Unsubscribe (key, kind, view, period)
        SubscribeVwap,         // the view's SubscribeVwap
        UnsubscribeVwap,       // the view's UnsubscribeVwap
        SubscribeSpread,       // the view's SubscribeSpread (symbol, kind, symbol2, kind2, minutes)
        UnsubscribeComposite,  // the view's UnsubscribeComposite (spreadKey, minutes)
    };
    Op op = SubscribeSeries;
    std::string key;
    int kind = 1;
    int period = 0;   // SubscribeSeries/UnsubscribeSeries
    int minutes = 0;  // SubscribeSpread/UnsubscribeComposite

    bool operator==(const ChartRequest&) const = default;
};

// What the period logic reads of the view and writes back.
struct ChartPeriodState {
    std::string symbol;
    int symbolKind = 1;
    int periodCode = 5;
    int barMinutes = 1;
    int chartKind = 1;       // 3 spread chart
    int chartStyle = 2;      // 4 point and figure
    std::string symbol2;     // spread ticker A
    int symbol2Kind = 1;
    std::string spreadKey;
    bool hasVwapOverlay = false;
    bool hasCompareOverlay = false;
    std::string compareSymbol;  // the kind-56 overlay's key and kind
    int compareKind = 1;
};

// What a period or bar-length change asks the view to do besides the requests.
struct ChartPeriodChange {
    bool changed = false;          // false: nothing to do at all
    bool clearBars = false;        // under barLock delete bars; loaded/active counts 0
    bool clearLegBars = false;     // spread charts: under barLock empty both legBars
    bool dataUnloaded = false;     // dataLoaded := 0
    bool resetPfBox = false;       // point and figure: pfBoxFixed := 0 in view and document
    bool clearCompareBars = false; // empty compareBars
    bool updateTitle = false;
    bool refillMinutes = false;    // refill the minutes combo with minuteEntries
    std::vector<std::string> minuteEntries;
    bool minutesEnabled = true;
    std::vector<ChartRequest> requests;  // in this order
};

// Period combo change to `newCode` (OnPeriodSelected); updates state.periodCode and, on a
// switch into the intraday or thirty-minute group, state.barMinutes.
ChartPeriodChange OnPeriodSelected(ChartPeriodState& state, int newCode);
// Minutes combo change to `minutes` (OnBarMinutesSelected, not the "Custom" entry: -1 and
// the current length give no change); updates state.barMinutes. The bars are kept.
ChartPeriodChange OnBarMinutesSelected(ChartPeriodState& state, int minutes);
// ReloadData: the series is emptied and requested again.
ChartPeriodChange ReloadData(const ChartPeriodState& state);

// ---- bar series ----------------------------------------------------------------------------

// The view's series settings.
struct ChartSeriesParams {
    int periodCode = 5;
    int barMinutes = 1;
    int extendedHours = 0;
};

// Rebuilds `dest` from the cache's series of code `c` (a series the service reported); 0 when
// c does not match the view's period or the source is empty, else 1 when dest holds bars.
// `barLock` (the view's) may be null.
int BuildBarsFromCache(int c, CChartSymbolCache& cache, std::vector<CChartSingleQuote>& dest,
                       const ChartSeriesParams& params, pf::CriticalSection* barLock);

// The cache's newest bar of code `c` into dest: 1 a bar was appended, 0 the last bar was
// brought up to date, -1 nothing done (empty series, an out-of-hours bar, a bar older than
// dest's last). A newest bar that was revised since the last call replaces its share of the
// last bar instead of being added again: the last bar is rebuilt from the source bars of its
// period, so a revised volume is never counted twice.
int AppendLatestBar(CChartSymbolCache& cache, std::vector<CChartSingleQuote>& dest, int c,
                    const ChartSeriesParams& params, pf::CriticalSection* barLock);
// The same on a source series the caller holds (its lock, if any, already taken); the session
// is the cache key's market region's.
int AppendLatestBar(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                    int c, const ChartSeriesParams& params, std::string_view symbolKey);

// A live quote price (0 ask, 1 bid, 3 VWAP of the cache) as a bar stamped with the market's
// date and time, merged into dest's last bar or appended (1); -1 for another price type; 0 and
// nothing added while the price is 0 (no quote yet) or not a number.
int AppendQuoteBar(CChartSymbolCache& cache, std::vector<CChartSingleQuote>& dest, int priceType,
                   const ChartSeriesParams& params, pf::CriticalSection* barLock);
// The same with the price and the bar's time given (tests, and the view's VWAP history).
int AppendQuoteBar(double price, const pf::LocalDateTime& marketNow, std::vector<CChartSingleQuote>& dest,
                   const ChartSeriesParams& params);

// A fixed price range (autoPriceRange 0): bars cut to [low, high], from the last bar back
// (only the last one when lastOnly).
void ClampToFixedRange(std::vector<CChartSingleQuote>& bars, bool lastOnly, double priceRangeHigh,
                       double priceRangeLow, pf::CriticalSection* barLock);

// ---- title ---------------------------------------------------------------------------------

struct ChartTitleInfo {
    std::string captionBase;     // the document title up to its first "-"
    bool hasCache = false;
    std::string securityName;    // the cache's name
    std::string symbol;          // key
    int periodCode = 5;
    int barMinutes = 1;
    int chartKind = 1;           // 3 spread
    std::string symbol2;         // spread ticker A
    double spreadMultiplier1 = 1.0;  // ticker B's
    double spreadMultiplier2 = 1.0;  // ticker A's
    int spreadPriceType = 2;
    bool pointFigure = false;
    double pfBoxSize = 0;
    int pfReversal = 3;
    int priceDenominator = 1;
    bool dataLoaded = false;
    bool hasLastBar = false;     // the active array's last element is below
    double lastHigh = 0, lastLow = 0, lastOpen = 0, lastClose = 0;  // column top/bottom for P&F
};
// UpdateTitle's text.
std::string FormatChartTitle(const ChartTitleInfo& info);
// The error-tick dialog's label: the spread formula or the symbol text.
std::string ErrorTickLabel(const ChartTitleInfo& info);

// ---- corrections ---------------------------------------------------------------------------

// "%s_5_%d" (key, minutes) for 1..5, "%s_30_%d" for 30, "%s_%d_0" (key, code) otherwise;
// spread charts use their spread key instead (the caller's choice).
std::string ChartSeriesKey(std::string_view symbolKey, int periodCode, int barMinutes);
// Into the corrections of one series key: the entry with the same date and time gets the
// bar's prices, or a copy of the bar is appended.
void StoreBarCorrection(std::vector<CChartSingleQuote>& corrections, const CChartSingleQuote& bar);
// Each bar with a correction of the same date and time takes its prices; change recomputed.
// The number of bars changed.
int ApplyBarCorrections(std::vector<CChartSingleQuote>& bars, const std::vector<CChartSingleQuote>& corrections);
