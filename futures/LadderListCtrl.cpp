#include "futures/LadderListCtrl.h"

#include "platform/ui/controls/ControlTypes.h"

const pf::Font* CLadderListCtrl::CellFont(int item, int col) const {
    if (col == kColPrice && item == lastTradeRow) return &lastPriceFont;
    return &cellFont;
}

pf::COLORREF CLadderListCtrl::CellTextColor(int item, int col) const {
    switch (col) {
        case kColBuyOrders:
        case kColBuyLimit:
        case kColSellLimit:
        case kColSellOrders: return orderTextColor;
        case kColLastSize: return lastTextColor;
        case kColPrice:
            // In this order: a row that is both best bid and last trade shows blue.
            if (item == bestBidRow) return bestBidPriceColor;
            if (item == bestAskRow) return bestAskPriceColor;
            if (item == lastTradeRow) return lastTextColor;
            return kDefaultColor;
        default: return kDefaultColor;
    }
}

pf::COLORREF CLadderListCtrl::CellBkColor(int /*item*/, int col) const {
    if (col == kColBidSize) return bidSizeBkColor;
    if (col == kColAskSize) return askSizeBkColor;
    return kDefaultColor;
}

const pf::Font* CLadderListCtrl::FontForSubItem(int item, int col, pf::UINT, pf::LPARAM) { return CellFont(item, col); }

pf::COLORREF CLadderListCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    return CellTextColor(item, col);
}

pf::COLORREF CLadderListCtrl::BkColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    return CellBkColor(item, col);
}

bool CLadderListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (lParam != 0) {
        const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
        if (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW) {
            const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
            // The reference column stays hidden and the fillers stay as wide as the pane.
            if (col <= kColReference || col >= columnCount) {
                if (result != nullptr) *result = 1;
                return true;
            }
        }
    }
    // The base posts the width (or order) notice to the owner and passes the notification on.
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
