/*
 * Colours order rows while the list paints and passes header clicks on to the parent. Each cell
 * request reads the row's column-0 text afresh and maps its first letter to a colour, so no colour
 * is stored per row and a changed status shows at the next repaint. Notifications come by two
 * paths: OnChildNotify takes the list's own column click, OnNotify what the header control sends
 * to the list. The rest goes on to CColorListCtrl.
 */
#include "trademgr/OrderListCtrl.h"

#include "shell/controls/SessionState.h"

COrderListCtrl::COrderListCtrl() = default;
COrderListCtrl::~COrderListCtrl() = default;

pf::COLORREF COrderListCtrl::StatusColor(char code) {
    switch (code) {
        case '1': case 'E': case 'L': case 'T': case 'a':
            return 0x008000;   // green
        case '2':
            return 0x4080FF;   // orange
        case '3': case 'F': case 'G': case 'P': case 'd':
            return 0xC08000;   // blue
        case '4': case 'C': case 'D': case 'J': case 'X':
            return 0x0000FF;   // red
        case 'A': case 'S': case 'Y':
            return 0x000080;   // dark red
        default:
            return 0x000000;
    }
}

pf::COLORREF COrderListCtrl::RowColor(int item) const {
    char buf[600];
    const int n = GetItemText(item, 0, buf, static_cast<int>(sizeof buf));
    // Only the first character counts, so a text cut at the buffer's end changes nothing; an empty
    // text gives '\0' and so black.
    return StatusColor(n > 0 ? buf[0] : '\0');
}

// Answers with the colour the last TextColorForSubItem call left in m_rowColor, black before the
// first one.
pf::COLORREF COrderListCtrl::TextColorForItem(int, pf::UINT, pf::LPARAM) { return m_rowColor; }

pf::COLORREF COrderListCtrl::TextColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    m_rowColor = RowColor(item);
    return m_rowColor;
}

bool COrderListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
        if (hdr->hwndFrom == GetSafeHwnd() && hdr->code == pf::LVN_COLUMNCLICK) {
            OnColumnClick(hdr, result);
            return true;
        }
    }
    return CColorListCtrl::OnChildNotify(message, wParam, lParam, result);
}

bool COrderListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (lParam != 0) {
        const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
        if (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW) {
            // The hidden status column keeps its zero width.
            if (reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem == 0) {
                *result = 1;
                return true;
            }
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}

void COrderListCtrl::OnColumnClick(pf::NMHDR* hdr, pf::LRESULT* result) {
    const auto* lv = reinterpret_cast<const pf::NMLISTVIEW*>(hdr);
    const auto column = static_cast<signed char>(lv->iSubItem);
    // Sent, not posted: the parent has handled the click before this returns.
    if (pf::Wnd* parent = GetParent()) parent->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(column), 0);
    *result = 0;
}
