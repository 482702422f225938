#pragma once
// COverlayDlg ("指標を重ねる"): picks the chart style, switches the seven overlays on and off
// and adds or removes study panes. Every choice goes to the chart window at once through
// IChartViewOps; "閉じる" only closes. The tick chart window (IsTickChart) hides the bar and
// point-and-figure styles and the VWAP box.
//
// The parameter rows are read as numbers: a text that is not one is refused with
// "Please enter a number." (61713) and nothing is added.
//
// Threading: the user-interface thread.
#include <array>
#include <string>

#include "charts/ChartViewOps.h"
#include "chartdata/ChartPara.h"
#include "platform/ui/dlg/Dialog.h"

class COverlayDlg : public pf::Dialog {
public:
    enum { IDD = 342 };
    static constexpr int kOverlayCount = 7;
    static constexpr int kIndicatorCount = 20;   // combo entries 1..20

    explicit COverlayDlg(IChartViewOps& view, pf::Wnd* parent = nullptr);

    // Kind of combo entry 1..20; 0 for anything else.
    static int IndicatorKind(int index);
    static const char* IndicatorText(int index);   // 0..20
    // Check box id and overlay kind of overlay i (0..6).
    static pf::UINT OverlayBox(int i);
    static int OverlayKind(int i);

    // The seven check flags, in the order of the overlay table.
    std::array<int, kOverlayCount> m_checks{};

protected:
    bool OnInitDialog() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    void EnableIndicatorControls(bool enable);
    void HideRows();
    void ShowRow(int row, const char* label, const char* text, const char* right = nullptr);
    void OnStyle(int style);
    void OnOverlayBox(int i);
    void OnIndicatorChanged();
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void FillCurrentList();

    IChartViewOps& view_;
    bool tick_ = false;
};
