/*
 * Builds and paints one side of a five-level order book: a fixed grid of 50 rows whose first five
 * carry the levels. SetupColumns has to run first, because the cell writers check the row count
 * and do nothing while the rows are missing. The level colours are shared state behind a mutex,
 * and the paint hooks read them through GetRowColor. Header notifications are filtered so that
 * only the sized columns after the first can be resized, and the parent hears of changes by posted
 * messages.
 */
#include "eurobox/BookLevelListCtrl.h"

#include "platform/ui/controls/ControlTypes.h"

CBookLevelListCtrl::CBookLevelListCtrl() = default;
CBookLevelListCtrl::~CBookLevelListCtrl() = default;

void CBookLevelListCtrl::SetupColumns(bool bidSide, std::span<const int32_t, kSizedColumns> widths, int spareWidth) {
    InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, widths[0]);
    InsertColumn(1, "LEVEL", pf::LVCFMT_CENTER, widths[1]);
    InsertColumn(2, bidSide ? "BID" : "ASK", pf::LVCFMT_CENTER, widths[2]);
    InsertColumn(3, "VOL", pf::LVCFMT_CENTER, widths[3]);
    InsertColumn(4, "PARTICIPANTS", pf::LVCFMT_CENTER, widths[4]);
    // The spare columns follow the sized ones, at indices 5 to 8.
    for (int i = 0; i < kSpareColumns; ++i) InsertColumn(kSizedColumns + i, bidSide ? " " : "", pf::LVCFMT_LEFT, spareWidth);
    for (int row = 0; row < kRowLimit; ++row) InsertItem(row, "");
    SetExtendedStyle(GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP | pf::LVS_EX_GRIDLINES);
    ModifyStyle(pf::WS_VSCROLL | pf::WS_HSCROLL, pf::LVS_NOSCROLL);
}

void CBookLevelListCtrl::SetLevelColor(int index, pf::COLORREF color) {
    if (index < 0 || index >= kLevels) return;
    {
        // The lock ends before Invalidate, so a repaint that reads the colours through
        // GetLevelColor does not meet it held.
        std::lock_guard<std::mutex> g(colorLock_);
        levelColors_[static_cast<size_t>(index)] = color;
    }
    Invalidate(false);
}

pf::COLORREF CBookLevelListCtrl::GetLevelColor(int index) const {
    if (index < 0 || index >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard<std::mutex> g(colorLock_);
    return levelColors_[static_cast<size_t>(index)];
}

void CBookLevelListCtrl::ClearLevels() {
    if (GetItemCount() < kLevels) return;
    for (int row = 0; row < kLevels; ++row) {
        SetItemText(row, 0, "");
        SetItemText(row, 1, std::to_string(row + 1));
        SetItemText(row, 2, "");
        SetItemText(row, 3, "");
        SetItemText(row, 4, "");
    }
}

void CBookLevelListCtrl::SetLevelCells(int row, std::string_view price, std::string_view volume,
                                       std::string_view participants, bool skipEmpty) {
    if (row < 0 || row >= kLevels || row >= GetItemCount()) return;
    if (!skipEmpty || !price.empty()) SetItemText(row, 2, price);
    if (!skipEmpty || !volume.empty()) SetItemText(row, 3, volume);
    if (!skipEmpty || !participants.empty()) SetItemText(row, 4, participants);
}

std::string CBookLevelListCtrl::GetCellText(int row, int column) const { return GetItemText(row, column); }

pf::COLORREF CBookLevelListCtrl::GetRowColor(int row) const {
    return row >= 0 && row < kLevels && row < kRowLimit ? GetLevelColor(row) : pf::CLR_DEFAULT;
}

pf::COLORREF CBookLevelListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) { return GetRowColor(item); }

pf::COLORREF CBookLevelListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) { return GetRowColor(item); }

bool CBookLevelListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr) {
        const auto* nm = reinterpret_cast<const pf::NMHEADER*>(lParam);
        const bool widthChange = hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW;
        if (widthChange) {
            // The hidden reference column and the spare columns keep their widths.
            if (nm->iItem < 1 || nm->iItem >= kSizedColumns) {
                // A result of 1 refuses the change: the header asks before it applies a width.
                // Column 0 and columns 5 to 8 end here.
                if (result != nullptr) *result = 1;
                return true;
            }
            // Posted rather than sent, since the notification comes before the new width is in
            // place; the parent reads the widths when it handles the message later.
            if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_COLUMN_WIDTHS, static_cast<pf::WPARAM>(nm->iItem), 0);
            return pf::ListCtrl::OnNotify(wParam, lParam, result);
        }
        if (hdr->code == pf::HDN_ENDDRAG) {
            // HDN_ENDDRAG also comes before the header has taken the new order, so this too is
            // posted.
            if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_COLUMN_ORDER, static_cast<pf::WPARAM>(nm->iItem), 0);
            // The base would post the order a second time.
            return pf::ListCtrl::OnNotify(wParam, lParam, result);
        }
    }
    // Other notifications, and a null lParam, go through the colour list's own handler.
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
