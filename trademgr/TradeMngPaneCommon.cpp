/*
 * Gives a pane's splitter row its stored height and draws a plain pane's background, sunken edge
 * and caption.
 */
#include "trademgr/TradeMngPaneCommon.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/doc/Splitter.h"
#include "platform/ui/doc/View.h"
#include "trademgr/TradeManagerDoc.h"

void ApplyStoredRowHeight(pf::View& pane, int row) {
    auto* doc = dynamic_cast<CTradeManagerDoc*>(pane.GetDocument());
    auto* splitter = dynamic_cast<pf::SplitterWnd*>(pane.GetParent());
    if (doc == nullptr || splitter == nullptr || row < 0 || row >= splitter->GetRowCount()) return;
    // A stored height below 0 becomes 0, and the minimum of 0 lets the row close fully. SetRowInfo
    // only sets the figures; the panes move with RecalcLayout.
    splitter->SetRowInfo(row, std::max(doc->Settings().RowHeight(row), 0), 0);
    splitter->RecalcLayout();
}

void DrawPaneCaption(pf::View& pane, pf::DC* dc, std::string_view caption) {
    if (dc == nullptr) return;
    const pf::RECT rc = pane.GetClientRect();
    dc->FillSolidRect(rc, pf::GetSysColor(pf::COLOR_BTNFACE));
    // A sunken edge, so the empty rows read as panes of their own.
    dc->Draw3dRect(rc, pf::GetSysColor(pf::COLOR_BTNSHADOW), pf::GetSysColor(pf::COLOR_BTNHIGHLIGHT));
    dc->SetBkMode(pf::TRANSPARENT);
    dc->SetTextColor(pf::RGB(0, 0, 0));
    dc->TextOut(10, 4, caption);
}
