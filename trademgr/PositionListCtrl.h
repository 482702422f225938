#pragma once
// CPositionListCtrl: the position lists of the trade manager (stock, option, futures). The
// first m_realRows rows show positions, blank rows behind them keep the list filled; the
// first m_realColumns columns carry data, blank filler columns follow. Text colours by
// column header: P&L and %P&L red when negative, green otherwise; the side-coloured columns
// green on long rows ("L" in column 0), red on short ones; white background.
// User-interface thread only.
#include "platform/ui/MessageMap.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/ListComparators.h"

class CPositionListCtrl : public CColorListCtrl {
public:
    CPositionListCtrl() = default;

    pf::COLORREF m_red = pf::RGB(255, 0, 0);
    pf::COLORREF m_green = pf::RGB(0, 128, 0);
    pf::COLORREF m_white = pf::RGB(255, 255, 255);
    pf::COLORREF m_black = pf::RGB(0, 0, 0);
    int m_realRows = 0;
    int m_realColumns = 0;

    pf::COLORREF GetCellTextColor(int item, int col) const;
    pf::COLORREF GetCellBackColor(int item, int col) const;

protected:
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) override { return true; }
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void OnColumnClick(pf::NMHDR* hdr, pf::LRESULT* result);
};
