/*
 * Ties two kinds of StyleRecord to a list control: one per inserted item, owned by m_records and
 * reached through the list's own item data, and one per styled column in m_columnStyles. Drawing
 * arrives as NM_CUSTOMDRAW in OnChildNotify and goes to OnCustomDraw, which asks Resolve for
 * colours and font at the item stage and again at the sub-item stage. m_bItemSelected carries the
 * row's selection between those stages, and the fonts displaced on the way are put back at
 * post-paint.
 */
#include "shell/controls/CellStyleListCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"

CCellStyleListCtrl::CCellStyleListCtrl()
    : m_clrSelBk(pf::GetSysColor(pf::COLOR_HIGHLIGHT)), m_clrSelText(pf::GetSysColor(pf::COLOR_HIGHLIGHTTEXT)) {}

CCellStyleListCtrl::~CCellStyleListCtrl() = default;

// The pointer is looked up as a key in m_records before it is used, so item data that is null or
// names no live record gives null without being dereferenced.
CCellStyleListCtrl::StyleRecord* CCellStyleListCtrl::RecordOf(int item) const {
    auto* rec = reinterpret_cast<StyleRecord*>(pf::ListCtrl::GetItemData(item));
    return rec && m_records.count(rec) ? rec : nullptr;
}

void CCellStyleListCtrl::ReleaseRecord(pf::LPARAM data) { m_records.erase(reinterpret_cast<StyleRecord*>(data)); }

int CCellStyleListCtrl::InsertItem(const pf::LVITEM& item) {
    auto rec = std::make_unique<StyleRecord>();
    if (item.mask & pf::LVIF_PARAM) {
        rec->itemData = item.lParam;
        rec->hasItemData = true;
    }
    pf::LVITEM it = item;
    it.mask |= pf::LVIF_PARAM;
    // The list stores the record's address in place of the caller's lParam. If it refuses the item
    // (negative index), rec still owns the record and frees it on return.
    it.lParam = reinterpret_cast<pf::LPARAM>(rec.get());
    const int at = pf::ListCtrl::InsertItem(it);
    if (at >= 0) {
        StyleRecord* key = rec.get();
        m_records.emplace(key, std::move(rec));
    }
    return at;
}

int CCellStyleListCtrl::InsertItem(int item, std::string_view text) {
    pf::LVITEM it;
    it.mask = pf::LVIF_TEXT;
    it.iItem = item;
    it.text = std::string(text);
    return InsertItem(it);
}

// Item data goes into the record, because writing it to the list would overwrite the pointer that
// ties the item to its record. The other fields are passed on without LVIF_PARAM.
bool CCellStyleListCtrl::SetItem(const pf::LVITEM& item) {
    if (!(item.mask & pf::LVIF_PARAM)) return pf::ListCtrl::SetItem(item);
    StyleRecord* rec = RecordOf(item.iItem);
    if (!rec) return false;
    rec->itemData = item.lParam;
    rec->hasItemData = true;
    pf::LVITEM rest = item;
    rest.mask &= ~pf::LVIF_PARAM;
    return rest.mask == 0 ? true : pf::ListCtrl::SetItem(rest);
}

bool CCellStyleListCtrl::SetItemData(int item, pf::LPARAM data) {
    pf::LVITEM it;
    it.mask = pf::LVIF_PARAM;
    it.iItem = item;
    it.lParam = data;
    return SetItem(it);
}

pf::LPARAM CCellStyleListCtrl::GetItemData(int item) const {
    const StyleRecord* rec = RecordOf(item);
    return rec ? rec->itemData : 0;
}

bool CCellStyleListCtrl::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) return false;
    // Read before the deletion, as afterwards this index names the next item or none.
    const pf::LPARAM data = pf::ListCtrl::GetItemData(item);
    const bool ok = pf::ListCtrl::DeleteItem(item);
    if (ok) ReleaseRecord(data);
    return ok;
}

bool CCellStyleListCtrl::DeleteAllItems() {
    while (GetItemCount() > 0)
        if (!DeleteItem(0)) break;
    // Frees the records still held if the loop stopped at an item that could not be deleted.
    m_records.clear();
    return pf::ListCtrl::DeleteAllItems();
}

void CCellStyleListCtrl::OnDestroy() {
    DeleteAllItems();
    pf::ListCtrl::OnDestroy();
}

int CCellStyleListCtrl::InsertColumn(int col, const pf::LVCOLUMN& column) {
    const int at = pf::ListCtrl::InsertColumn(col, column);
    if (at >= 0) {
        // Keeps slot i in step with column i: inserting at 1 turns slots {A, B} into {A, null, B}.
        // The clamp keeps the position inside the vector.
        const size_t pos = std::min(static_cast<size_t>(at), m_columnStyles.size());
        m_columnStyles.insert(m_columnStyles.begin() + static_cast<std::ptrdiff_t>(pos), nullptr);
    }
    return at;
}

int CCellStyleListCtrl::InsertColumn(int col, std::string_view heading, int format, int width) {
    const int at = pf::ListCtrl::InsertColumn(col, heading, format, width);
    if (at >= 0) {
        const size_t pos = std::min(static_cast<size_t>(at), m_columnStyles.size());
        m_columnStyles.insert(m_columnStyles.begin() + static_cast<std::ptrdiff_t>(pos), nullptr);
    }
    return at;
}

bool CCellStyleListCtrl::SortItems(pf::PFNLVCOMPARE compare, pf::LPARAM param) {
    if (!compare) return false;
    // The list sorts by its own item data, the record pointers, so each one is turned into the
    // caller's value before compare sees it. A missing record counts as 0.
    auto callerData = [this](pf::LPARAM own) -> pf::LPARAM {
        auto* rec = reinterpret_cast<StyleRecord*>(own);
        return rec && m_records.count(rec) ? rec->itemData : 0;
    };
    return pf::ListCtrl::SortItems(
        [&](pf::LPARAM a, pf::LPARAM b) { return compare(callerData(a), callerData(b), param); });
}

// Creates what is missing: column 4 with two slots grows the vector to five and leaves slots 2 and
// 3 null. A negative column is taken as 0. The reference is to a heap record, so later growth of
// the vector does not move it.
CCellStyleListCtrl::StyleRecord& CCellStyleListCtrl::ColumnStyle(int col, bool selectedVariant) {
    const size_t c = static_cast<size_t>(std::max(0, col));
    if (m_columnStyles.size() <= c) m_columnStyles.resize(c + 1);
    auto& slot = m_columnStyles[c];
    if (!slot) slot = std::make_unique<StyleRecord>();
    if (!selectedVariant) return *slot;
    if (!slot->selected) slot->selected = std::make_unique<StyleRecord>();
    return *slot->selected;
}

namespace {
// Replaces the flags as a whole and leaves the stored colours alone. Only the low four bits need a
// font: kStyleBold | kStyleBkColor is 0x21, which masks to 1, while the two colour flags, 0x30,
// mask to 0. Dropping the cached font makes Resolve build one from the new flags.
void SetFlags(CCellStyleListCtrl::StyleRecord& s, pf::UINT flags) {
    s.flags = flags;
    s.hasFontFlags = (flags & 0x0F) != 0;
    s.font.reset();
}
}  // namespace

void CCellStyleListCtrl::SetColumnStyle(int col, pf::UINT flags, bool redraw) {
    SetFlags(ColumnStyle(col, false), flags);
    if (redraw) Invalidate();
}

// The colour is stored at once but shows only while the column's flags include kStyleBkColor; the
// flags and the colour can be set in either order.
void CCellStyleListCtrl::SetColumnBkColor(int col, pf::COLORREF color, bool redraw) {
    ColumnStyle(col, false).bkColor = color;
    if (redraw) Invalidate();
}

void CCellStyleListCtrl::SetColumnTextColor(int col, pf::COLORREF color, bool redraw) {
    ColumnStyle(col, false).textColor = color;
    if (redraw) Invalidate();
}

void CCellStyleListCtrl::SetColumnSelectedStyle(int col, pf::UINT flags, bool redraw) {
    SetFlags(ColumnStyle(col, true), flags);
    if (redraw) Invalidate();
}

void CCellStyleListCtrl::SetColumnSelectedBkColor(int col, pf::COLORREF color, bool redraw) {
    ColumnStyle(col, true).bkColor = color;
    if (redraw) Invalidate();
}

void CCellStyleListCtrl::Resolve(int col, pf::COLORREF& text, pf::COLORREF& bk, const pf::Font*& font) {
    StyleRecord* style = nullptr;
    if (col >= 0 && static_cast<size_t>(col) < m_columnStyles.size() && m_columnStyles[static_cast<size_t>(col)]) {
        style = m_columnStyles[static_cast<size_t>(col)].get();
        // Without a selected variant style becomes null, so the row gets the list-wide selection
        // colours and not the column's normal style.
        if (m_bItemSelected) style = style->selected.get();
    }
    const pf::COLORREF listText = GetTextColor() == pf::CLR_DEFAULT ? pf::GetSysColor(pf::COLOR_WINDOWTEXT) : GetTextColor();
    const pf::COLORREF listBk = GetBkColor() == pf::CLR_DEFAULT || GetBkColor() == pf::CLR_NONE
                                    ? pf::GetSysColor(pf::COLOR_WINDOW) : GetBkColor();
    text = m_bItemSelected ? m_clrSelText : listText;
    bk = m_bItemSelected ? m_clrSelBk : listBk;
    font = nullptr;
    if (!style) return;
    if (style->flags & kStyleTextColor) text = style->textColor;
    if (style->flags & kStyleBkColor) bk = style->bkColor;
    if (style->hasFontFlags) {
        // Built on first use from the base font, changing only weight, italic, underline and
        // strike-out. The pointer handed out refers to this cached font and holds until SetFlags
        // resets it.
        if (!style->font) {
            pf::LogFont lf = m_baseFont ? m_baseFont->lf : pf::StockFont(pf::DEFAULT_GUI_FONT).lf;
            lf.weight = (style->flags & kStyleBold) ? 700 : 400;
            lf.italic = (style->flags & kStyleItalic) ? 1 : 0;
            lf.underline = (style->flags & kStyleUnderline) ? 1 : 0;
            lf.strikeOut = (style->flags & kStyleStrikeOut) ? 1 : 0;
            style->font = pf::Font(lf);
        }
        font = &*style->font;
    }
}

bool CCellStyleListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
        if (hdr->hwndFrom == GetSafeHwnd() && hdr->code == pf::NM_CUSTOMDRAW) {
            *result = OnCustomDraw(reinterpret_cast<pf::NMLVCUSTOMDRAW*>(lParam));
            return true;
        }
    }
    return pf::ListCtrl::OnChildNotify(message, wParam, lParam, result);
}

pf::LRESULT CCellStyleListCtrl::OnCustomDraw(pf::NMLVCUSTOMDRAW* cd) {
    pf::DC* dc = cd->nmcd.hdc;
    pf::LRESULT r = pf::CDRF_DODEFAULT;
    auto apply = [&](int col, std::optional<pf::Font>& keep) {
        pf::COLORREF text, bk;
        const pf::Font* font;
        Resolve(col, text, bk, font);
        cd->clrText = text;
        cd->clrTextBk = bk;
        if (font && dc) {
            pf::Font old = dc->SelectObject(*font);
            // Only the first displaced font is kept, so a second apply before restore cannot
            // replace the font to go back to.
            if (!keep) keep = std::move(old);
            r |= pf::CDRF_NOTIFYPOSTPAINT | pf::CDRF_NEWFONT;
            return true;
        }
        return false;
    };
    auto restore = [&](std::optional<pf::Font>& keep) {
        if (keep && dc) dc->SelectObject(*keep);
        keep.reset();
    };
    switch (cd->nmcd.dwDrawStage) {
        case pf::CDDS_PREPAINT: r = pf::CDRF_NOTIFYITEMDRAW; break;
        case pf::CDDS_ITEMPREPAINT:
            // Taken before apply can select a styled font, since Resolve derives the column fonts
            // from it.
            if (!m_baseFont && dc) m_baseFont = dc->GetCurrentFont();
            // Remembered because the selected bit is cleared just below, and Resolve still needs
            // it for this row's sub-items.
            m_bItemSelected = (cd->nmcd.uItemState & pf::CDIS_SELECTED) != 0;
            if (m_bItemSelected) {
                cd->nmcd.uItemState &= ~pf::CDIS_SELECTED;   // so the colours given here are used
                r |= pf::CDRF_NOTIFYPOSTPAINT;
            }
            m_bItemFontSelected = apply(0, m_itemOldFont);
            r |= pf::CDRF_NOTIFYSUBITEMDRAW;
            break;
        case pf::CDDS_ITEMPOSTPAINT:
            restore(m_itemOldFont);
            m_bItemFontSelected = false;
            m_bItemSelected = false;
            break;
        case pf::CDDS_ITEMPREPAINT | pf::CDDS_SUBITEM:
            apply(cd->iSubItem, m_subItemOldFont);   // else the item's font stays selected
            r |= pf::CDRF_NOTIFYPOSTPAINT | pf::CDRF_NEWFONT;
            break;
        case pf::CDDS_ITEMPOSTPAINT | pf::CDDS_SUBITEM: restore(m_subItemOldFont); break;
        default: break;
    }
    return r;
}

int CCellStyleListCtrl::PositionCellEditor(pf::Wnd* editor, int item, int col) {
    if (!editor || !EnsureVisible(item, true)) return 0;
    if (col < 0 || col >= GetColumnCount()) return 0;
    const int width = GetColumnWidth(col);
    if (width <= 4) return 0;
    pf::RECT rc;
    if (!GetItemRect(item, &rc, pf::LVIR_BOUNDS)) return 0;
    // Adds widths in display order, which dragging columns can change: with order {2, 0, 1},
    // column 1 starts after the widths of 2 and 0.
    auto cellLeft = [&](const pf::RECT& itemRect) {
        int left = itemRect.left;
        for (int shown : GetColumnOrderArray()) {
            if (shown == col) break;
            left += GetColumnWidth(shown);
        }
        return left;
    };
    int left = cellLeft(rc);
    const pf::RECT client = GetClientRect();
    if (left < client.left || left + width > client.right) {
        // Brings the cell's left edge to the client's: a left of -30 with client.left 0 scrolls by
        // -30. The columns shift with it, so the rectangle is read again.
        Scroll(pf::SIZE{left - client.left, 0});
        GetItemRect(item, &rc, pf::LVIR_BOUNDS);
        left = cellLeft(rc);
    }
    const int x = left + 4;
    // A cell at 100 with width 80 gives x 104 and right 177, so an editor 73 wide if the client
    // area reaches that far. A width of 5 would give -2, which the max below turns into 0.
    const int right = std::min(left + width - 3, client.right);
    editor->MoveWindow(x, rc.top, std::max(0, right - x), rc.bottom - rc.top);
    return 1;
}
