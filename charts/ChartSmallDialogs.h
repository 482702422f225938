#pragma once
// The small dialogs of the chart window: error tick correction, Fibonacci levels, the bar
// minutes list, the support/resistance line and the spread chart request.
//
// Threading: the user-interface thread.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "charts/ChartIniSettings.h"
#include "charts/ChartViewOps.h"
#include "chartdata/ChartSingleQuote.h"
#include "platform/ui/dlg/Dialog.h"
#include "shell/controls/ColorPickerCombo.h"

// ---- "エラーティｯクを修正" -----------------------------------------------------------------------
// Corrects the high and low of one bar. "適用" applies and stays open (a high below the low
// is ignored); "閉じる" closes.
class CErrorTickDlg : public pf::Dialog {
public:
    enum { IDD = 487 };

    // `index`: the bar under the last right-click, -1 for none. `bars` may be null. The window
    // sets m_recordCorrection (its RecordBarCorrection) before showing the dialog.
    CErrorTickDlg(int index, std::vector<CChartSingleQuote>* bars, std::string title, IChartViewOps* view,
                  pf::Wnd* parent = nullptr);

    std::function<void(const CChartSingleQuote&)> m_recordCorrection;
    int GetIndex() const { return index_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    bool HasBar() const;
    void ShowBar();
    void Move(int step);

    int index_;
    std::vector<CChartSingleQuote>* bars_;
    std::string title_;
    IChartViewOps* view_;
};

// ---- "フィボナッチ線" ---------------------------------------------------------------------------
// What the dialog edits of a Fibonacci drawing.
struct ChartFibonacciLevels {
    double price1 = 0.0;   // first price P1
    double price2 = 0.0;   // second price P2
    std::array<int, kFibonacciLevelCount> levels{};
    int width = 1;
};

class CFibonacciDlg : public pf::Dialog {
public:
    enum { IDD = 462 };
    static constexpr double kRatios[kFibonacciLevelCount] = {-0.764, -0.382, -0.264, 0.0,   0.236, 0.264,
                                                             0.382,  0.5,    0.618,  0.707, 0.764, 0.786,
                                                             1.0,    1.272,  1.382,  1.414, 1.618, 2.618};
    static const char* LevelFormat(int i);   // "61.8%% (%.2f)"...

    explicit CFibonacciDlg(ChartFibonacciLevels& drawing, pf::Wnd* parent = nullptr);
    // Where "デフォルト設定" writes [CHART] (empty: g_MainIniPath).
    std::string m_iniPath;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    // The boxes and the width; false when the width was refused.
    bool ReadLevels(std::array<int, kFibonacciLevelCount>& levels, int& width);
    void OnDefaults();

    ChartFibonacciLevels& drawing_;
};

// [CHART] "FibonacciLevels" of a set of flags: "1" or "0" joined by ",".
std::string FormatFibonacciLevels(const std::array<int, kFibonacciLevelCount>& levels);

// ---- "分設定" --------------------------------------------------------------------------------
// Edits a copy of g_ChartMinuteList; OK makes it the list and writes "MinSelectString".
// A value that would take the list past what "MinSelectString" holds (50 values, 255
// characters) is refused with a message.
class CMinuteListDlg : public pf::Dialog {
public:
    enum { IDD = 260 };
    explicit CMinuteListDlg(pf::Wnd* parent = nullptr);

    std::vector<int> m_list;   // the copy
    std::string m_iniPath;     // empty: g_MainIniPath

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    void Fill();
    void OnAdd();
    void OnDelete();
};

// "%d Min" for 1, "%d Mins" otherwise (the list lines and the minutes combo's entries).
std::string MinuteEntryText(int minutes);
// The chart window's minutes combo after the minute dialog: the list's entries, then "Custom";
// selects the entry of `barMinutes`, else the first. Returns the minutes selected (the window
// changes to them when they differ), 0 for an empty list.
int FillChartMinutesCombo(pf::ComboBox& combo, const std::vector<int>& list, int barMinutes);

// ---- "サポート/レジスタンス線" --------------------------------------------------------------------
// "引く" draws a line at the price in the chosen swatch's colour and stays open.
class CSupportLineDlg : public pf::Dialog {
public:
    enum { IDD = 263 };
    explicit CSupportLineDlg(IChartViewOps& view, pf::Wnd* parent = nullptr);

    double m_price = 5.0;
    CColorPickerCombo m_color;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(pf::DataExchange* pDX) override;

private:
    IChartViewOps& view_;
};

// ---- "スプレッドチャート " ------------------------------------------------------------------------
class CSpreadChartDlg : public pf::Dialog {
public:
    enum { IDD = 294 };
    static constexpr const char* kPriceTypes[4] = {"Ask Price", "Bid Price", "Last Trade Price", "VWAP"};

    explicit CSpreadChartDlg(pf::Wnd* parent = nullptr);

    std::string m_tickerA;   // set by the window before showing
    std::string m_tickerB;
    int m_priceType = 2;
    double m_multiplierA = 1.0;
    double m_multiplierB = 1.0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
};

// What the window does after the spread dialog's OK: the pending request for the next chart
// window (keys and kind codes, price type, multipliers, data kind 3, bar minutes at least 1,
// period codes above 4 as 5).
void StorePendingSpreadChart(const CSpreadChartDlg& dlg, int barMinutes, int periodCode);
