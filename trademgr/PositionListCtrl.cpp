/*
 * Chooses text colours for position lists cell by cell and keeps hidden and filler columns out of
 * the user's reach. The draw hooks pass each cell to GetCellTextColor and GetCellBackColor, which
 * keep no state of their own and read the header and cell texts again on every paint. Resizing and
 * header clicks are checked against m_realColumns, so the owner has to set it to the number of
 * data columns.
 */
#include "trademgr/PositionListCtrl.h"

#include <string>

pf::COLORREF CPositionListCtrl::GetCellTextColor(int item, int col) const {
    pf::LVCOLUMN c;
    // The column is known by its header text, not its index, so renaming a header here or in the
    // list loses its colour.
    c.mask = pf::LVCF_TEXT;
    if (!GetColumn(col, &c)) return m_black;
    const std::string& h = c.text;
    if (h == "P&L" || h == "%P&L") {
        const std::string text = GetItemText(item, col);
        // Only a leading minus makes it red: "-12.50" is red, "0.00" and an empty cell are green.
        return (!text.empty() && text[0] == '-') ? m_red : m_green;
    }
    if (h == "Symbol" || h == "Side" || h == "Ava_Shares" || h == "Ava_Contracts" || h == "Locked_Shares" ||
        h == "Locked_Contracts" || h == "Cost") {
        // A blank filler row has neither letter and falls through to black.
        const std::string side = GetItemText(item, 0);
        if (side == "L") return m_green;
        if (side == "S") return m_red;
    }
    return m_black;
}

pf::COLORREF CPositionListCtrl::GetCellBackColor(int, int) const { return m_white; }

pf::COLORREF CPositionListCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    return GetCellTextColor(item, col);
}

pf::COLORREF CPositionListCtrl::BkColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    return GetCellBackColor(item, col);
}

bool CPositionListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
        if (hdr->hwndFrom == GetSafeHwnd() && hdr->code == pf::LVN_COLUMNCLICK) {
            OnColumnClick(hdr, result);
            return true;
        }
    }
    return CColorListCtrl::OnChildNotify(message, wParam, lParam, result);
}

bool CPositionListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (lParam != 0) {
        const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
        if (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW) {
            // Neither the hidden side column nor a blank filler may be resized.
            const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
            // With m_realColumns at 8, columns 1 to 7 can be resized; 0 and everything from 8 up
            // are refused.
            if (col == 0 || col >= m_realColumns) {
                *result = 1;
                return true;
            }
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}

void CPositionListCtrl::OnColumnClick(pf::NMHDR* hdr, pf::LRESULT* result) {
    const int column = reinterpret_cast<const pf::NMLISTVIEW*>(hdr)->iSubItem;
    // A click on a filler column ends here; the parent hears nothing.
    if (column < m_realColumns)
        if (pf::Wnd* parent = GetParent()) parent->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(column), 0);
    *result = 0;
}
