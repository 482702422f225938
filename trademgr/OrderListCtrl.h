#pragma once
// COrderListCtrl: the list of order rows (trade log, order history, the trade manager's
// panes). Each row takes one colour from the status letter in its hidden column 0; column 0
// cannot be resized; a header click is sent to the parent as WM_LIST_COLUMN_CLICK, resizes
// and drags are posted to it as WM_COLUMN_WIDTHS / WM_COLUMN_ORDER (by CColorListCtrl).
// User-interface thread only.
#include "platform/ui/MessageMap.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/ListComparators.h"

class COrderListCtrl : public CColorListCtrl {
public:
    COrderListCtrl();
    ~COrderListCtrl() override;

    // The row colour of a status letter (0x00BBGGRR); black for any letter not in the table.
    static pf::COLORREF StatusColor(char code);
    // The colour of `item` as drawn: that of the first character of its column-0 text.
    pf::COLORREF RowColor(int item) const;

protected:
    bool IsDraw() override { return true; }
    bool OnDraw(pf::DC* /*dc*/) override { return false; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) override { return true; }
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void OnColumnClick(pf::NMHDR* hdr, pf::LRESULT* result);

private:
    pf::COLORREF m_rowColor = 0;
};
