#pragma once
// CIndicatorParamDlg ("パラメーター"): the parameters and colours of one study pane's record.
// OK writes them into the record (the window then recomputes the pane); Cancel leaves it.
// A row's text that is not a number is refused with "Please enter a number." (61713).
//
// The RSI rows read int 1 as "oversold" and int 2 as "overbought", the order the study and the
// overlay dialog use.
//
// Threading: the user-interface thread.
#include <array>

#include "charts/LineSampleStatic.h"
#include "chartdata/ChartPara.h"
#include "platform/ui/dlg/Dialog.h"

class CIndicatorParamDlg : public pf::Dialog {
public:
    enum { IDD = 343 };

    // `record` is the selected study pane's record; it must outlive the dialog.
    explicit CIndicatorParamDlg(CChartPara& record, pf::Wnd* parent = nullptr);

    // Caption of group 2221 for a kind; empty for kinds the dialog does not know.
    static const char* StudyCaption(int kind);

    CLineSampleStatic m_sample[3];

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    void ShowItem(pf::UINT id, bool show);
    void ShowRow(int row, const char* label, int value, const char* right = nullptr);
    void ShowSample(int slot, pf::UINT labelId, const char* label, int colour);
    void ApplyStochasticType();
    void ChooseColor(int slot);

    CChartPara& record_;
    int kind_ = 0;
};
