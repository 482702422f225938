#pragma once
// The pages of the "Parameter" sheet (command "パラメーター..." of the chart and tick chart
// windows). Four pages edit entries of the host's overlay parameter table (bands, moving
// averages, reversal signals, candle patterns); the chart window's Main page edits its own
// settings (price limits, point-and-figure box, spread tickers, a compared symbol).
//
// Each page keeps a copy of every value it edits: the constructor fills the copies, the
// dialog shows them, a visited page reads its controls back when its window goes, and after OK
// the owner reads the copies (CopyTo puts a table page's copies back into the table). A page
// never visited keeps its constructor's values.
//
// Refused where typed (the page stays): a non-integer or non-number ("Please enter an
// integer." / "Please enter a number."), a ticker over 8 characters, and on the Main page a box
// size or reversal of 0 or below (a box size left at 0, "set automatically", stays allowed).
//
// Threading: user-interface thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "charts/ChartHost.h"
#include "charts/LineSampleStatic.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ids/ChartPages.h"

using ChartOverlayTable = std::array<ChartOverlayDefaults, CChartHost::kOverlayKinds>;

// What the pages share: the colour samples (a click opens the colour dialog owned by the
// sheet) and the read-back when the window goes (skipped when the sheet was cancelled).
class CChartParaPageBase : public pf::PropertyPage {
protected:
    explicit CChartParaPageBase(pf::UINT templateId) : pf::PropertyPage(templateId) {}
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    void OnDestroy() override;
    // The sample of control `id`, or null.
    virtual CLineSampleStatic* SampleOf(pf::UINT id) { (void)id; return nullptr; }
    // Reads the controls into the copies (after a successful exchange from the controls).
    virtual void ReadBack() {}
    void ChooseSampleColor(CLineSampleStatic& sample);
};

// Kinds 52 and 53: two groups of six moving averages with a price type each.
class CChartParaPageESma : public CChartParaPageBase {
public:
    enum { IDD = IDD_CHART_PARA_ESMA };
    static constexpr int kSmaKind = 52;
    static constexpr int kEmaKind = 53;
    struct Line {
        int32_t enabled = 0;
        int32_t period = 0;
        uint32_t color = 0;
    };
    struct Group {
        std::array<Line, 6> lines{};
        double priceType = 3.0;   // 0 Open .. 5 (H+L)/2; outside: 3 Close
    };
    struct RowIds {
        pf::UINT check, edit, sample;
    };
    static const std::array<RowIds, 6>& SmaRows();
    static const std::array<RowIds, 6>& EmaRows();

    explicit CChartParaPageESma(const ChartOverlayTable& table);
    void CopyTo(ChartOverlayTable& table) const;

    Group m_sma;
    Group m_ema;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    CLineSampleStatic* SampleOf(pf::UINT id) override;
    void ReadBack() override;

private:
    pf::ComboBox m_smaPrice, m_emaPrice;
    std::array<CLineSampleStatic, 6> m_smaSamples, m_emaSamples;
};

// Kind 39: six short-term reversal signals (bits of double 0) and their colours.
class CChartParaPage121 : public CChartParaPageBase {
public:
    enum { IDD = IDD_CHART_PARA_121 };
    static constexpr int kKind = 39;
    struct Row {
        pf::UINT check;
        int bit;
        pf::UINT sample;
    };
    static const std::array<Row, 6>& Rows();

    explicit CChartParaPage121(const ChartOverlayTable& table);
    void CopyTo(ChartOverlayTable& table) const;

    int32_t m_signals = 63;               // bits 1..32
    std::array<uint32_t, 6> m_colors{};   // rows 1..6: colours 0, 1, 2, then ints 2, 1, 0

protected:
    bool OnInitDialog() override;
    CLineSampleStatic* SampleOf(pf::UINT id) override;
    void ReadBack() override;

private:
    std::array<CLineSampleStatic, 6> m_samples;
};

// Kind 38: eleven candle-pattern switches (bits of ints 0 and 1) and three colours.
class CChartParaPageCPD : public CChartParaPageBase {
public:
    enum { IDD = IDD_CHART_PARA_CPD };
    static constexpr int kKind = 38;
    struct Box {
        pf::UINT check;
        int word;        // int 0 or int 1
        uint32_t bit;
    };
    static const std::array<Box, 11>& Boxes();

    explicit CChartParaPageCPD(const ChartOverlayTable& table);
    void CopyTo(ChartOverlayTable& table) const;

    int32_t m_patterns0 = 0;
    int32_t m_patterns1 = 0;
    std::array<uint32_t, 3> m_colors{};   // bearish, bullish, indecision

protected:
    bool OnInitDialog() override;
    CLineSampleStatic* SampleOf(pf::UINT id) override;
    void ReadBack() override;

private:
    std::array<CLineSampleStatic, 3> m_samples;
};

// Kinds 36 (Bollinger), 37 (Keltner) and 57 (VWAP).
class CChartParaPageBBKC : public CChartParaPageBase {
public:
    enum { IDD = IDD_CHART_PARA_BBKC };
    struct Band {
        int32_t period = 0;
        double width = 0.0;
        std::array<uint32_t, 3> colors{};
    };

    explicit CChartParaPageBBKC(const ChartOverlayTable& table);
    void CopyTo(ChartOverlayTable& table) const;

    Band m_bollinger;
    Band m_keltner;
    uint32_t m_vwapColor = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    CLineSampleStatic* SampleOf(pf::UINT id) override;
    void ReadBack() override;

private:
    std::array<CLineSampleStatic, 7> m_samples;   // Bollinger 0..2, Keltner 0..2, VWAP
};

// The chart window's own settings edited by the Main page.
struct ChartMainSettings {
    int32_t reversalAmount = 3;
    double boxSize = 0.0;
    int32_t spreadBasis = 2;    // 0 ask, 1 bid, 2 last trade, 3 VWAP
    double multiplier1 = 1.0;
    double multiplier2 = 1.0;
    int32_t limitSwitch = 1;    // 1: bars as they come; 0: clamp to the two limits
    double highLimit = 0.0;
    double lowLimit = 0.0;
};

class CChartParaPageMain : public CChartParaPageBase {
public:
    enum { IDD = IDD_CHART_PARA_MAIN };
    static constexpr int kTickerMax = 8;
    static constexpr uint32_t kCompareDefaultColor = 0xFF0080;

    explicit CChartParaPageMain(const ChartMainSettings& settings);

    // Before the sheet shows (see the owner's preparation).
    void DisableBoxSettings() { m_boxDisabled = 1; }
    void HideCompareGroup() { m_compareHidden = 1; }
    void HideSpreadGroup() { m_spreadHidden = 1; }
    void SetSpreadTickers(std::string_view keyA, int kindA, std::string_view keyB, int kindB);
    void SetCompare(std::string_view key, int kind, double multiplier, uint32_t color);
    // The owner's preparation from its chart: data kind (3 spread), style (4 point and
    // figure), the spread tickers and the price pane's kind-56 overlay (null when none).
    void Prepare(int dataKind, int chartStyle, std::string_view keyA, int kindA, std::string_view keyB, int kindB,
                 const CChartPara* compareOverlay);
    // The copies as chart settings.
    ChartMainSettings Settings() const;

    int32_t m_reversalAmount = 3;
    double m_boxSize = 0.0;
    int32_t m_spreadBasis = 2;
    double m_multiplier1 = 1.0;
    double m_multiplier2 = 1.0;
    int32_t m_limitSwitch = 1;
    double m_highLimit = 0.0;
    double m_lowLimit = 0.0;
    std::string m_tickerAText, m_tickerBText;
    std::string m_tickerAKey, m_tickerBKey;
    int32_t m_tickerAKind = 1, m_tickerBKind = 1;
    int32_t m_compareOn = 0;
    std::string m_compareText = "QQQ";
    std::string m_compareKey;
    int32_t m_compareKind = 1;
    double m_compareMultiplier = 1.0;
    uint32_t m_compareColor = kCompareDefaultColor;

    int32_t m_boxDisabled = 0;
    int32_t m_compareHidden = 0;
    int32_t m_spreadHidden = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    CLineSampleStatic* SampleOf(pf::UINT id) override;
    void ReadBack() override;

private:
    void OnLimitSwitch();
    void OnCompareCheck();
    void ShowCompareState();
    pf::ComboBox m_basis;
    CLineSampleStatic m_compareSample;
    double m_givenBoxSize = 0.0;
};

// Runs the sheet "Parameter" (no Apply button) modally over `parent`: `main` first when given
// (the chart window; the tick chart window passes null), then SMA&EMA, STRS, CPD and Others
// built on `table`. On OK every page's copies go back into `table` (the main page's stay in
// `main` for the caller) and the result is true; Cancel changes nothing.
bool RunChartParameterSheet(ChartOverlayTable& table, CChartParaPageMain* main, pf::Wnd* parent = nullptr);
