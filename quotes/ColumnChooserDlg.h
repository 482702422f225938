#pragma once
// CColumnChooserDlg: which columns of a print window's list are shown. The columns its mode
// offers stand in the available list or the shown list (both sorted, so their order says
// nothing of the owner's column order) and four buttons move them. The owner sets the mode and
// the flags, runs the dialog and, on OK, reads the flags back and lays out its columns.
//
// Modes: 0 Time, Price, ExchangeCode, Volume, MMID (time and sales, stock order box); 1 and 2
// all seven (position monitor, ticker; 1 also selects the first shown entry after ">>");
// 3 Time, Price, ExchangeCode, Volume (futures windows). Any other mode offers what mode 0
// offers.
#include <string_view>
#include <vector>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/Prints.h"

class CColumnChooserDlg : public pf::Dialog {
public:
    enum { IDD = IDD_COLUMN_CHOOSER };

    explicit CColumnChooserDlg(pf::Wnd* parent = nullptr);

    int m_mode = 0;
    int m_showSymbol = 0;
    int m_showTime = 0;
    int m_showPrice = 0;
    int m_showExchange = 0;
    int m_showVolume = 0;
    int m_showMmid = 0;
    int m_showCurrency = 0;
    int m_shownCount = 0;   // entries in the shown list

protected:
    bool OnInitDialog() override;
    void OnAdd();
    void OnRemove();
    void OnAddAll();
    void OnRemoveAll();

    PF_DECLARE_MESSAGE_MAP()

private:
    struct Entry {
        std::string_view name;
        int CColumnChooserDlg::*flag;
    };
    // The entries the mode offers.
    std::vector<Entry> Offered() const;
    int* FlagOf(std::string_view name);
    // Moves the selected entry of `from` to `to`; false when nothing is selected.
    bool MoveSelected(pf::UINT from, pf::UINT to, int flag);
};
