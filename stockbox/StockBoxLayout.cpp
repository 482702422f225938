// The stock box's layout in bands and panes, the pane commands and the splitter bars.
#include <algorithm>
#include <cmath>
#include <vector>

#include "books/MontageListCtrl.h"
#include "shell/controls/TextRow.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

namespace {

// Skips null pointers and controls without a window, so the layout can pass on whatever GetDlgItem
// returns without testing each one.
void Place(pf::Wnd* w, int x, int y, int cx, int cy) {
    if (w != nullptr && w->GetSafeHwnd()) w->MoveWindow(x, y, cx, cy, true);
}

void Show(pf::Wnd* w, bool on) {
    if (w != nullptr && w->GetSafeHwnd()) w->ShowWindow(on ? pf::SW_SHOW : pf::SW_HIDE);
}

// Separates the captions of the market rows from their values; PlaceTextRow gets the answer as a
// flag for each item.
bool IsMarketLabel(pf::UINT id) {
    switch (id) {
        case IDC_SB_HIGH_LABEL: case IDC_SB_LOW_LABEL: case IDC_SB_PREVCLOSE_LABEL: case IDC_SB_OPEN_LABEL:
        case IDC_SB_LAST_LABEL: case IDC_SB_SIZES_LABEL: case IDC_SB_EXCHANGE_LABEL: case IDC_SB_VOLUME_LABEL:
        case IDC_SB_VW_LABEL:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Stacks the bands from the top, with y as the running edge; a hidden band adds no height, so
// those below move up. With everything shown, market data ends at 55, order entry at 95, status at
// 115, the VWAP line at 130 and the colour band at 145, so the lists start at 165. It only places
// controls; ShowPanes sets their visibility.
void CStockBox::LayoutBands(int cx, int cy, int orderUnitMargin) {
    const CStockBoxSettings& s = m_Settings;
    auto item = [this](pf::UINT id) { return GetDlgItem(id); };
    Place(&m_SymbolEdit, 5, 5, 75, 20);

    // A label is never narrower than its text in its own font (a share of a narrow box cuts
    // "前終:"); the value after it gives up the difference, so the pairs keep their places.
    auto placeMarketRow = [&](const auto& row, int x, int top) {
        std::vector<TextRowItem> items;
        for (const auto& [id, share] : row) items.push_back({item(id), share, IsMarketLabel(id), 0});
        PlaceTextRow(items, x, top, 20, cx);
    };
    int y = 30;
    if (s.hideMarketData == 0) {
        // The row has four label and value pairs in twentieths of the width, 1 for a label and 4
        // for its value. The value multiplies before dividing to lose less to rounding: at cx 500,
        // b is 1640 / 20 = 82, where 4 * a would give 80.
        const int a = (cx - 90) / 20, b = 4 * (cx - 90) / 20;
        const std::pair<pf::UINT, int> row1[] = {{IDC_SB_HIGH_LABEL, a},      {IDC_SB_HIGH, b}, {IDC_SB_LOW_LABEL, a},
                                                 {IDC_SB_LOW, b},             {IDC_SB_PREVCLOSE_LABEL, a},
                                                 {IDC_SB_PREVCLOSE, b},       {IDC_SB_OPEN_LABEL, a},
                                                 {IDC_SB_OPEN, b}};
        placeMarketRow(row1, 90, 5);
        const int c = (cx - 24) / 20, d = 3 * (cx - 24) / 20;
        const std::pair<pf::UINT, int> row2[] = {
            {IDC_SB_LAST_LABEL, c}, {IDC_SB_LAST, d},    {IDC_SB_ZERO, 0},
            {IDC_SB_NETCHANGE, d},  {IDC_SB_SIZES_LABEL, c}, {IDC_SB_SIZES, d},
            {IDC_SB_EXCHANGE_LABEL, c}, {IDC_SB_EXCHANGE, 2 * (cx - 24) / 20}, {IDC_SB_VOLUME_LABEL, c},
            {IDC_SB_VOLUME, d},     {IDC_SB_VW_LABEL, c}, {IDC_SB_VW, d}};
        placeMarketRow(row2, 5, 30);
        y = 55;
    }

    if (s.hideOrderEntry == 0) {
        // One unit u is the width of the quantity edit, the price edit and each of the five
        // combos; the two pairs of spin buttons are a fixed 20 wide.
        const int u = (cx - orderUnitMargin) / 7;
        Place(item(IDC_SB_QUANTITY), 0, y, u, 20);
        Place(item(IDC_SB_QTY_UP), u, y, 20, 10);
        Place(item(IDC_SB_QTY_DOWN), u, y + 10, 20, 10);
        Place(item(IDC_SB_PRICE), u + 20, y, u, 20);
        Place(item(IDC_SB_PRICE_UP), 2 * u + 20, y, 20, 10);
        Place(item(IDC_SB_PRICE_DOWN), 2 * u + 20, y + 10, 20, 10);
        const pf::UINT combos[] = {IDC_SB_ORDER_TYPE, IDC_SB_QUALIFIER, IDC_SB_ROUTE, IDC_SB_DISPLAY, IDC_SB_MMID};
        // The combos start after two units and both spin buttons, hence k + 2 and the 40.
        for (int k = 0; k < 5; ++k) Place(item(combos[k]), (k + 2) * u + 40, y, u, 20);
        const int v = (cx - 1) / 9;
        const pf::UINT buttons[] = {IDC_SB_BUY, IDC_SB_SELL, IDC_SB_SHORT, IDC_SB_STOP, IDC_SB_CANCEL, IDC_SB_RESERVE};
        for (int k = 0; k < 6; ++k) Place(item(buttons[k]), k * v, y + 20, v, 20);
        // Six buttons take a ninth each and the two time-in-force fields share the rest. At cx
        // 901, v is 100 and tifWidth is 150, and the period field takes the remaining 151, so the
        // odd pixel is not lost.
        const int tifWidth = (cx - 6 * v) / 2;
        Place(item(IDC_SB_TIF), 6 * v, y + 20, tifWidth, 20);
        Place(item(IDC_SB_TIF_PERIOD), 6 * v + tifWidth, y + 20, cx - (6 * v + tifWidth), 20);
        y += 40;
    }

    Place(item(IDC_SB_STATUS), 1, y, cx - 2, 20);
    y += 20;
    if (s.hideVwap == 0) {
        Place(item(IDC_SB_VWAP_LINE), 1, y, cx - 1, 15);
        y += 15;
    }
    if (s.hideColorBand == 0) {
        for (int k = 0; k < kLevelTotals; ++k) {
            // Each cell's right edge uses the same formula as the next cell's left edge, so
            // rounding leaves no gap: at cx 405 the first cell is 0 to 40 and the second 40 to 81.
            // The last one runs to cx.
            const int left = k * cx / 10;
            const int right = k == kLevelTotals - 1 ? cx : (k + 1) * cx / 10;
            Place(item(IDC_SB_LEVEL_TOTAL1 + static_cast<pf::UINT>(k)), left, y, right - left, 15);
        }
        y += 15;
    }

    if (s.hideLevel2 == 0) {
        // Both fractions are measured from the left edge, so they are bar positions, not pane
        // widths. At cx 1000 the defaults put the bars at 300 and 600, and time and sales gets
        // 1000 - 1 - 600 = 399. These defaults hold only without a document.
        double f1 = 0.3, f2 = 0.6;
        if (CStockBoxDoc* doc = GetStockDoc()) {
            f1 = doc->GetSplitterFraction(0);
            f2 = doc->GetSplitterFraction(1);
        }
        const int c1 = static_cast<int>(std::trunc((cx - 2) * f1));
        const int c2 = static_cast<int>(std::trunc((cx - 2) * f2));
        Place(&m_BidCaption, 1, y, c1 - 1, 20);
        Place(&m_AskCaption, c1, y, c2 - c1, 20);
        Place(&m_TimeSalesCaption, c2, y, cx - 1 - c2, 20);
        const int l1 = static_cast<int>(std::trunc(cx * f1));
        const int l2 = static_cast<int>(std::trunc(cx * f2));
        const int top = y + 20;
        // In a window shorter than the bands the lists get height 0 instead of a negative one.
        const int h = cy - top > 0 ? cy - top : 0;
        Place(&m_BidList, 0, top, l1, h);
        Place(&m_AskList, l1, top, l2 - l1, h);
        Place(&m_TimeSales, l2, top, cx - 1 - l2, h);
    } else {
        // The bid and ask captions stay in use without Level II and split the width in half. The
        // lists are not moved here, so they keep their old rectangles while hidden.
        Place(&m_BidCaption, 1, y, (cx - 2) / 2 - 1, 20);
        Place(&m_AskCaption, (cx - 2) / 2, y, cx - 1 - (cx - 2) / 2, 20);
    }

    // Combos keep their selection through the move.
    if (m_AccountCombo.GetSafeHwnd()) m_AccountCombo.SetCurSel(m_nAccountSel);
    if (m_OrderTypeCombo.GetSafeHwnd()) m_OrderTypeCombo.SetCurSel(m_nOrderTypeSel);
    if (m_TifCombo.GetSafeHwnd()) m_TifCombo.SetCurSel(m_nTifSel);
    // The route combo can be empty, in which case there is no row to select.
    if (m_RouteCombo.GetSafeHwnd() && m_RouteCombo.GetCount() > 0) m_RouteCombo.SetCurSel(m_nRouteSel);
    if (m_QualifierCombo.GetSafeHwnd()) m_QualifierCombo.SetCurSel(m_nQualifierSel);
    // The display combo has no stored index, so its own current selection is set again.
    if (m_DisplayCombo.GetSafeHwnd()) m_DisplayCombo.SetCurSel(m_DisplayCombo.GetCurSel());

    // The bars get their neighbours again after the lists have taken their new places.
    if (m_Splitter1.GetSafeHwnd()) m_Splitter1.SetPanes(&m_BidList, &m_AskList);
    if (m_Splitter2.GetSafeHwnd()) m_Splitter2.SetPanes(&m_AskList, &m_TimeSales);
}

// A size message can arrive while the window is still being created, before the controls are
// ready, so nothing is laid out until the box is initialised.
void CStockBox::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (!IsInitialised()) return;
    LayoutBands(cx, cy, 30);
}

// Brings the screen in line with the hide settings: bands are placed first, then each control is
// shown or hidden. Call it after changing a hide setting; LayoutBands alone would leave hidden
// controls visible.
void CStockBox::ShowPanes() {
    const pf::RECT rc = GetClientRect();
    LayoutBands(rc.Width(), rc.Height(), 20);
    const CStockBoxSettings& s = m_Settings;
    for (pf::UINT id : kMarketDataIds) Show(GetDlgItem(id), s.hideMarketData == 0);
    for (pf::UINT id : kOrderEntryIds) Show(GetDlgItem(id), s.hideOrderEntry == 0);
    Show(&m_VwapLine, s.hideVwap == 0);
    for (pf::Static& total : m_LevelTotals) Show(&total, s.hideColorBand == 0);
    const bool level2 = s.hideLevel2 == 0;
    // Time and sales lives inside the Level II band: hiding Level II hides it too, whatever its
    // own setting says. The second bar follows it, as it has nothing to divide otherwise.
    const bool timeSales = level2 && s.hideTimeSales == 0;
    Show(&m_BidList, level2);
    Show(&m_AskList, level2);
    Show(&m_Splitter1, level2);
    Show(&m_TimeSales, timeSales);
    Show(&m_TimeSalesCaption, timeSales);
    Show(&m_Splitter2, timeSales);
    if (level2) {
        if (m_Splitter1.GetSafeHwnd()) m_Splitter1.SetPanes(&m_BidList, &m_AskList);
        if (timeSales && m_Splitter2.GetSafeHwnd()) m_Splitter2.SetPanes(&m_AskList, &m_TimeSales);
    }
    Invalidate();
}

// Turns the dragged pane widths back into the fractions LayoutBands reads. Widths of 300, 300 and
// 400 store 0.3 and 0.6: the second value is the sum of the first two panes, not the ask pane
// alone. If all widths are 0 the old fractions stay, which also avoids a division by zero.
pf::LRESULT CStockBox::OnSplitterMoved(pf::WPARAM, pf::LPARAM) {
    const int w1 = m_BidList.GetClientRect().Width();
    const int w2 = m_AskList.GetClientRect().Width();
    const int w3 = m_TimeSales.GetClientRect().Width();
    const int total = w1 + w2 + w3;
    if (total > 0)
        if (CStockBoxDoc* doc = GetStockDoc()) {
            doc->SetSplitterFraction(0, static_cast<double>(w1) / total);
            doc->SetSplitterFraction(1, static_cast<double>(w1 + w2) / total);
        }
    const int cx = GetClientRect().Width();
    const pf::RECT bid = m_BidCaption.GetRectInParent();
    // The captions are moved here directly, without a full layout. Each starts where the one
    // before ends: with w1 and w2 at 300, bid covers 1 to 305, ask 305 to 610, and time and sales
    // the rest up to one pixel from the edge.
    Place(&m_BidCaption, 1, bid.top, w1 + 4, bid.Height());
    Place(&m_AskCaption, w1 + 5, bid.top, w2 + 5, bid.Height());
    Place(&m_TimeSalesCaption, w1 + w2 + 10, bid.top, cx - 1 - (w1 + w2 + 10), bid.Height());
    m_BidCaption.Invalidate();
    m_AskCaption.Invalidate();
    m_TimeSalesCaption.Invalidate();
    return 1;
}

// ---------------------------------------------------------------- pane commands

void CStockBox::TogglePane(int& boxField, void (CStockBoxDoc::*setter)(int)) {
    // boxField refers to a field of m_Settings, so the flip must come before ShowPanes, which
    // reads it there. The setter stores the same value in the document, and without a document the
    // change lives in the box only.
    boxField = boxField != 0 ? 0 : 1;
    if (CStockBoxDoc* doc = GetStockDoc()) (doc->*setter)(boxField);
    ShowPanes();
}

void CStockBox::OnHideMarketData() { TogglePane(m_Settings.hideMarketData, &CStockBoxDoc::SetHideMarketData); }
void CStockBox::OnHideOrderEntry() { TogglePane(m_Settings.hideOrderEntry, &CStockBoxDoc::SetHideOrderEntry); }
void CStockBox::OnHideVwap() { TogglePane(m_Settings.hideVwap, &CStockBoxDoc::SetHideVwapLine); }
void CStockBox::OnHideLevel2() { TogglePane(m_Settings.hideLevel2, &CStockBoxDoc::SetHideLevel2); }

// The menu item names the hiding, so a check mark means the pane is hidden.
void CStockBox::OnUpdateHideMarketData(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideMarketData != 0); }
void CStockBox::OnUpdateHideOrderEntry(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideOrderEntry != 0); }
void CStockBox::OnUpdateHideVwap(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideVwap != 0); }
void CStockBox::OnUpdateHideLevel2(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideLevel2 != 0); }

// Switching the option on outside the session clears the market maker rows already listed.
// Switching it off puts none back here; the feed is told of the new setting in both cases.
void CStockBox::OnHideClosedMarketMakers() {
    CStockBoxDoc* doc = GetStockDoc();
    m_Settings.hideClosedMarketMakers = m_Settings.hideClosedMarketMakers != 0 ? 0 : 1;
    if (doc != nullptr) doc->SetHideClosedMarketMakers(m_Settings.hideClosedMarketMakers);
    if (m_Settings.hideClosedMarketMakers != 0 && m_bOutsideSession.load() != 0) {
        m_BidList.RemoveMarketMakerRows();
        m_AskList.RemoveMarketMakerRows();
    }
    SyncFeedOptions();
}

void CStockBox::OnUpdateHideClosedMarketMakers(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideClosedMarketMakers != 0); }

// ---------------------------------------------------------------- Level II sources and columns

void CStockBox::OnLevel2Sources() {
    // The feed's command must come first, since the copies below read the switches it leaves in
    // the document.
    m_Feed.OnLevel2Sources();
    // The feed keeps the document's switches; the box's copies follow them.
    if (CStockBoxDoc* doc = GetStockDoc()) {
        m_Settings.bookInet = doc->GetBookSwitch(CStockBoxDoc::INET);
        m_Settings.bookArca = doc->GetBookSwitch(CStockBoxDoc::ARCA);
        m_Settings.bookNasdaqL1 = doc->GetBookSwitch(CStockBoxDoc::NasdaqL1);
        m_Settings.bookNasdaqL2 = doc->GetBookSwitch(CStockBoxDoc::NasdaqL2);
        m_Settings.bookNyse = doc->GetBookSwitch(CStockBoxDoc::NYSE);
        m_Settings.bookInca = doc->GetBookSwitch(CStockBoxDoc::INCA);
    }
}

void CStockBox::OnMmidFilter() { m_Feed.OnMmidFilter(); }

void CStockBox::SetupMontageColumns() { m_Feed.SetupMontageColumns(); }

// Saves the column order of both montage lists and of time and sales in the document. Without a
// document there is nowhere to keep it, and the message still counts as handled.
pf::LRESULT CStockBox::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return 1;
    const std::pair<CMontageListCtrl*, int> lists[] = {{&m_BidList, CStockBoxDoc::BidList},
                                                       {&m_AskList, CStockBoxDoc::AskList}};
    for (const auto& [list, which] : lists) {
        const std::vector<int> order = list->GetColumnOrderArray();
        // The bound keeps a list with more columns than the document has entries from writing past
        // them.
        for (size_t i = 0; i < order.size() && i < static_cast<size_t>(CStockBoxDoc::kLevel2OrderEntries); ++i)
            doc->SetLevel2ColumnOrder(which, static_cast<int>(i), order[i]);
    }
    StoreTimeSalesOrder();
    return 1;
}

pf::LRESULT CStockBox::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return 1;
    // Both lists share one run of widths in the document, four for the bids and then four for the
    // asks. Bid column 1 goes to index 0, ask column 1 to 4 + 1 - 1 = 4 and ask column 4 to 7.
    // Column 0 is not saved.
    const std::pair<CMontageListCtrl*, int> lists[] = {{&m_BidList, 0}, {&m_AskList, 4}};
    for (const auto& [list, base] : lists) {
        for (int c = 1; c <= 4; ++c) {
            int w = list->GetColumnWidth(c);
            if (w == 0) {
                // A column dragged shut would be lost to the user: it comes back narrow.
                w = 8;
                list->SetColumnWidth(c, w);
            }
            // The corrected width is what gets stored, so a column dragged shut is also saved as 8
            // rather than 0.
            doc->SetLevel2ColumnWidth(base + c - 1, w);
        }
    }
    StoreTimeSalesWidths();
    return 1;
}
