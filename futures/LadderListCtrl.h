#pragma once
// CLadderListCtrl: the list that draws the futures price ladder of CFuturesDepth. It answers
// the colour list's per-cell hooks with the ladder's colours and two fonts, marks the last-trade
// row and the best bid and ask rows, and refuses header drags of the columns that must keep
// their width (the reference column 0 and the filler columns past the real ones).
//
// Threading: the user-interface thread. The pane sets the three row marks and the fonts on
// that thread only; the hooks read them while the list draws.
#include "platform/gdi/Objects.h"
#include "shell/controls/ColorListCtrl.h"

class CLadderListCtrl : public CColorListCtrl {
public:
    // Posted to the owner when a real column's width is about to change.
    static constexpr pf::UINT WM_LADDER_COLUMN_WIDTHS = pf::WM_USER + 774;
    // Posted to the owner at the end of a header drag.
    static constexpr pf::UINT WM_LADDER_COLUMN_ORDER = pf::WM_USER + 787;
    // The base's marker for "the list's own colour".
    static constexpr pf::COLORREF kDefaultColor = 0xFF000000;

    // Ladder columns.
    enum Column : int {
        kColReference = 0,
        kColBuyOrders = 1,
        kColBuyLimit = 2,
        kColBidSize = 3,
        kColLastSize = 4,
        kColPrice = 5,
        kColAskSize = 6,
        kColSellLimit = 7,
        kColSellOrders = 8,
        kRealColumns = 9,
    };

    CLadderListCtrl() = default;
    ~CLadderListCtrl() override = default;

    // Fixed at construction.
    const pf::COLORREF bidSizeBkColor = pf::RGB(187, 187, 255);
    const pf::COLORREF askSizeBkColor = pf::RGB(255, 207, 185);
    const pf::COLORREF orderTextColor = pf::RGB(0, 128, 0);
    const pf::COLORREF lastTextColor = pf::RGB(0, 128, 0);
    const pf::COLORREF bestBidPriceColor = pf::RGB(0, 0, 255);
    const pf::COLORREF bestAskPriceColor = pf::RGB(255, 0, 0);

    // Set by the pane once its columns exist.
    int columnCount = 0;
    pf::Font lastPriceFont;
    pf::Font cellFont;
    int lastTradeRow = -1;
    int bestAskRow = -1;
    int bestBidRow = -1;

    // The hooks' answers, public so that a test can ask a cell directly.
    const pf::Font* CellFont(int item, int col) const;
    pf::COLORREF CellTextColor(int item, int col) const;
    pf::COLORREF CellBkColor(int item, int col) const;

protected:
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    const pf::Font* FontForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
};
