// The box's view commands that make no orders: the symbol drag from its surface, its link id in
// the document, the colour-band and always-on-top switches and the Level II size totals.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/doc/Frame.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/WindowLinks.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

void CStockBox::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    StartSymbolDrag(this, m_szSymbol, "Stocks", 0);
    // The drag's loop swallowed the release; the box still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

pf::LRESULT CStockBox::OnLinkIdRequest(pf::WPARAM, pf::LPARAM) {
    if (CStockBoxDoc* doc = GetStockDoc()) doc->SetLinkId(LinkIdOf(this));
    return 1;
}

void CStockBox::OnToggleColourBand() {
    TogglePane(m_Settings.hideColorBand, &CStockBoxDoc::SetHideColorBand);
}

void CStockBox::OnUpdateToggleColourBand(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideColorBand != 0); }

void CStockBox::OnToggleAlwaysOnTop() {
    // An MDI child keeps only the setting; it applies when the box next opens floating.
    m_Settings.alwaysOnTop = ToggleAlwaysOnTop(g_FloatingWindows.load() != 0);
    if (CStockBoxDoc* doc = GetStockDoc()) doc->SetAlwaysOnTop(m_Settings.alwaysOnTop);
}

void CStockBox::OnUpdateToggleAlwaysOnTop(pf::CmdUI* ui) { ui->SetCheck(m_Settings.alwaysOnTop != 0); }

std::array<int, 5> CStockBox::SumLevelSizes(const CMontageListCtrl& list) {
    std::array<int, 5> totals{};
    const int rows = list.GetItemCount();
    if (rows < 2) return totals;
    bool pastFirstLevel = false;
    // The list keeps its blank rows at the end; its last row is never part of a level here.
    for (int row = 0; row < rows - 1; ++row) {
        const int level = list.GetRowLevel(row);
        if (level == -1) break;
        if (level == 0) {
            // Level numbers wrap after 6: a second level 0 is a price past the five shown.
            if (pastFirstLevel) break;
        } else if (level == 1) {
            pastFirstLevel = true;
        }
        if (level < 0 || level > 4) continue;
        totals[static_cast<size_t>(level)] += std::atoi(list.GetRowText(row, 4).c_str());
    }
    return totals;
}

void CStockBox::UpdateLevelTotals() {
    const std::array<int, 5> bids = SumLevelSizes(m_BidList);
    const std::array<int, 5> asks = SumLevelSizes(m_AskList);
    char text[16];
    for (int level = 0; level < 5; ++level) {
        // Bids run 1725 (inside) down to 1721; asks 1726 (inside) up to 1730.
        std::snprintf(text, sizeof text, "%d", bids[static_cast<size_t>(level)]);
        m_LevelTotals[4 - level].SetWindowText(text);
        std::snprintf(text, sizeof text, "%d", asks[static_cast<size_t>(level)]);
        m_LevelTotals[5 + level].SetWindowText(text);
    }
}
