#pragma once
// CSelectColumnsDlg: which of the market view's 29 data columns are shown. The owner copies
// its show flags into m_show (index = the column's place in the market view's column table:
// 0 Symbol, 1 Name, 2 Last, ... 27 VWAP, 28 Currency), runs the dialog and, on IDOK, reads
// them back. Two action boxes set every column, or the default set, in one click.
#include <array>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/MarketViewDialogs.h"

class CSelectColumnsDlg : public pf::Dialog {
public:
    enum { IDD = IDD_MV_SELECT_COLUMNS };
    static constexpr int kColumns = 29;
    // The check box of each column, in column-table order.
    static const std::array<pf::UINT, kColumns> kCheckIds;
    // The set "初期設定を表示" ticks: 1 shown, 0 hidden, -1 left as it is.
    static const std::array<int, kColumns> kDefaultSet;

    explicit CSelectColumnsDlg(pf::Wnd* parent = nullptr);

    std::array<int, kColumns> m_show{};   // nonzero = shown
    int m_showAll = 0;                    // the action boxes; they start cleared
    int m_showDefault = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnShowAll();
    void OnShowDefault();

    PF_DECLARE_MESSAGE_MAP()
};
