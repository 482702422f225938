/*
 * Shows the latest alerts in a virtual list: the rows live in rows_, newest first, and the control
 * asks for text through OnGetDispInfo and for colours through the overrides below. lock_ guards
 * the rows, their count and the two list colours. Methods that change these release the lock
 * before calling the control, because a repaint can come back into callbacks that take it.
 */
#include "alerts/AlertListCtrl.h"

#include <algorithm>

#include "platform/ui/controls/ControlFactory.h"

CAlertListCtrl::CAlertListCtrl() {
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

// The hook captures this, so it is removed before the base class is torn down.
CAlertListCtrl::~CAlertListCtrl() { SetDisplayInfoHook({}); }

bool CAlertListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // The view type is one value in several bits, so the old type is cleared before report is set.
    // LVS_OWNERDATA makes the control ask for its items.
    cs.style = (cs.style & ~pf::LVS_TYPEMASK) | pf::LVS_REPORT | pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

int CAlertListCtrl::OnCreate(pf::CREATESTRUCT* cs) {
    if (CColorListCtrl::OnCreate(cs) == -1) return -1;
    // The control always has kCapacity items; those past count_ are drawn empty.
    SetItemCount(kCapacity);
    return 0;
}

// ---------------------------------------------------------------- the pane's part

std::unique_ptr<pf::Wnd> CAlertListCtrl::TakeFormControl(pf::UINT listId, pf::Wnd* form, const pf::ControlTemplate& item,
                                                         const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, form, pixelRect);
    if (!made || item.id != listId) return made;
    // This list takes the place of the control just made, which is still owned here and destroyed
    // on return. A null result therefore means either this or a failed creation.
    ReplaceWindow(made.get());
    return nullptr;
}

void CAlertListCtrl::InsertColumns(const char* textHeading) {
    // Makes a repeated call harmless.
    if (GetColumnCount() != 0) return;
    // Zero width hides this column; it carries the kind letter.
    InsertColumn(kColKind, "Refrence", pf::LVCFMT_LEFT, 0);
    InsertColumn(kColText, textHeading, pf::LVCFMT_LEFT, 60);
}

void CAlertListCtrl::LayoutPane(pf::Wnd& caption, int cx, int cy) {
    if (caption.GetSafeHwnd() != pf::HWND{}) caption.MoveWindow(0, 0, cx, kCaptionHeight, true);
    if (GetSafeHwnd() == pf::HWND{}) return;
    // A pane lower than its caption gives the list height 0, not a negative one.
    MoveWindow(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight), true);
    SetColumnWidth(kColKind, 0);
    SetColumnWidth(kColText, std::max(0, cx - kColumnMargin));
}

// ---------------------------------------------------------------- rows

void CAlertListCtrl::AddAlertRow(std::string_view text, char kind, pf::COLORREF colour) {
    {
        std::lock_guard g(lock_);
        // Runs from the end so that no row is overwritten before it has moved; a full list loses
        // its oldest. Adding C to B, A gives C, B, A.
        for (int i = kCapacity - 1; i > 0; --i) rows_[static_cast<size_t>(i)] = std::move(rows_[static_cast<size_t>(i - 1)]);
        rows_[0] = Row{std::string(text), kind, colour};
        if (count_ < kCapacity) ++count_;
    }
    // The count stays 30; setting it repaints the list.
    SetItemCount(kCapacity);
}

bool CAlertListCtrl::SetRowColor(int row, pf::COLORREF colour) {
    {
        std::lock_guard g(lock_);
        // Empty items have no colour of their own to set.
        if (row < 0 || row >= count_) return false;
        rows_[static_cast<size_t>(row)].colour = colour;
    }
    RedrawItems(row, row);
    return true;
}

void CAlertListCtrl::RecolorRows(const std::function<std::optional<pf::COLORREF>(char kind)>& colourOf) {
    {
        std::lock_guard g(lock_);
        for (int i = 0; i < count_; ++i) {
            Row& r = rows_[static_cast<size_t>(i)];
            // A kind without a colour keeps the one its row has. colourOf runs under the lock, so
            // it must not call this list's locking methods.
            if (const std::optional<pf::COLORREF> c = colourOf(r.kind)) r.colour = *c;
        }
    }
    RedrawItems(0, kCapacity - 1);
}

int CAlertListCtrl::GetRowCount() const {
    std::lock_guard g(lock_);
    return count_;
}

// Returns a copy, which stays valid when later alerts shift the rows. An index outside the filled
// rows gives a default row.
CAlertListCtrl::Row CAlertListCtrl::GetRow(int row) const {
    std::lock_guard g(lock_);
    if (row < 0 || row >= count_) return Row{};
    return rows_[static_cast<size_t>(row)];
}

void CAlertListCtrl::OnGetDispInfo(pf::LVITEM& item) {
    if ((item.mask & pf::LVIF_TEXT) == 0) return;
    std::lock_guard g(lock_);
    if (item.iItem < 0 || item.iItem >= count_) {
        // Cleared so that an unfilled item shows no leftover text.
        item.text.clear();
        return;
    }
    const Row& r = rows_[static_cast<size_t>(item.iItem)];
    if (item.iSubItem == kColKind)
        item.text = r.kind != '\0' ? std::string(1, r.kind) : std::string();
    else if (item.iSubItem == kColText)
        item.text = r.text;
}

// ---------------------------------------------------------------- colours

void CAlertListCtrl::SetListBackColor(pf::COLORREF colour) {
    {
        std::lock_guard g(lock_);
        // Kept here as well as in the control, since BackOf needs it for items without an alert.
        back_ = colour;
    }
    SetBkColor(colour);
    SetTextBkColor(colour);
}

void CAlertListCtrl::SetListTextColor(pf::COLORREF colour) {
    {
        std::lock_guard g(lock_);
        text_ = colour;
    }
    SetTextColor(colour);
}

pf::COLORREF CAlertListCtrl::GetListBackColor() const {
    std::lock_guard g(lock_);
    return back_;
}

pf::COLORREF CAlertListCtrl::GetListTextColor() const {
    std::lock_guard g(lock_);
    return text_;
}

pf::COLORREF CAlertListCtrl::BackOf(int item) const {
    std::lock_guard g(lock_);
    // An alert's colour is its row's background. With two rows filled, item 1 has its own colour
    // and item 2 the list's.
    return item >= 0 && item < count_ ? rows_[static_cast<size_t>(item)].colour : back_;
}

pf::COLORREF CAlertListCtrl::TextColorForItem(int, pf::UINT, pf::LPARAM) { return GetListTextColor(); }
pf::COLORREF CAlertListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) { return BackOf(item); }
pf::COLORREF CAlertListCtrl::TextColorForSubItem(int, int, pf::UINT, pf::LPARAM) { return GetListTextColor(); }
pf::COLORREF CAlertListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) { return BackOf(item); }

// ---------------------------------------------------------------- header

bool CAlertListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // The header may send either the ANSI or the wide code, so both are tested. Answering 1
    // refuses the change, which keeps the user from dragging the hidden kind column open.
    if (hdr != nullptr && (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW) &&
        reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem == kColKind) {
        if (result != nullptr) *result = 1;
        return true;
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
