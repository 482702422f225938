#pragma once
// CTopListCtrl: one pane of the top lists window, a virtual (owner data) report list of exactly
// 20 rows, each of six texts (symbol, time, last, change, percentage change, volume), copied from
// one of the fifteen top-20 tables of g_TopLists. Rows alternate their background every N rows,
// and the cells of the columns titled "Ch" and "%Ch" show a falling value in the down colour and
// anything else in the up colour, whatever position the user dragged those columns to.
//
// Threading: the rows and colours live under one lock held only for a copy; FillTopList takes
// the table under g_TopLists' own lock first and never holds both. The window fills and colours
// the list on the user-interface thread.
#include <mutex>
#include <string>

#include "net/DispatchRoutes.h"
#include "platform/gdi/Types.h"
#include "shell/controls/ColorListCtrl.h"

class CTopListCtrl : public CColorListCtrl {
public:
    static constexpr int kRows = CTopListTable::kRows;
    static constexpr int kColumns = CTopListTable::kFields;
    static constexpr int kListCount = CTopListTable::kTables;
    enum Column { kColSymbol, kColTime, kColLast, kColChange, kColPercent, kColVolume };
    using Rows = CTopListTable::RawTable;

    CTopListCtrl();
    ~CTopListCtrl() override;

    // The g_TopLists table that list number `listNumber` (the combos' order) shows; -1 outside
    // 0..14.
    static int TableOfList(int listNumber);
    // The texts of the combos' entries: pane 0 left, 1 right.
    static const char* ListName(int pane, int listNumber);

    // Copies the 20 rows of the list's table and sets the item count (repaint); a number
    // outside 0..14 copies nothing and only repaints.
    void FillTopList(int listNumber);
    // The rows as the list holds them now.
    Rows CopyRows() const;
    std::string GetCellText(int item, int column) const;

    void SetTextColor(pf::COLORREF c);
    void SetBackColor(pf::COLORREF c);
    void SetRowBackColor(pf::COLORREF c);
    void SetAltRowBackColor(pf::COLORREF c);
    void SetUpColor(pf::COLORREF c);
    void SetDownColor(pf::COLORREF c);
    // Below 1 is taken as 1.
    void SetAltRowPeriod(int n);
    pf::COLORREF GetBackColor() const;

    void OnGetDispInfo(pf::LVITEM& item);

    // The rules, as the hooks answer them (public for the owner and the tests).
    pf::COLORREF RowBackColor(int item) const;
    pf::COLORREF CellTextColor(int item, int column);

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    int OnCreate(pf::CREATESTRUCT* cs) override;

    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    mutable std::mutex m_lock;
    Rows m_rows{};
    pf::COLORREF m_textColor = pf::RGB(0, 0, 0);
    pf::COLORREF m_backColor = pf::RGB(128, 128, 128);
    pf::COLORREF m_rowBackColor = pf::RGB(255, 237, 190);
    pf::COLORREF m_altRowBackColor = pf::RGB(192, 192, 192);
    pf::COLORREF m_upColor = pf::RGB(0, 128, 0);
    pf::COLORREF m_downColor = pf::RGB(255, 0, 0);
    int m_altPeriod = 2;
};
