/*
 * Draws the quote cells in the view's colours, runs the typed symbol entry, sorts the filled items
 * and keeps the fixed columns in place. An entry starts with a double click, a typed character or
 * BeginSymbolEntry; these note the cell in m_nEntryItem and m_nEntryColumn and hand over to
 * PlaceEntryEdit, which lays the single edit over it. The edit's closing messages reach
 * OnEntryDone or OnEntryCancel through WindowProc, and an accepted symbol is posted to the parent.
 * The filled-row and data-column counts are only read here, so the owner must update them before
 * calls that depend on them.
 */
#include "quotes/QuoteGridCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/ui/Keys.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ids/MarketViewDialogs.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SymbolEdit.h"

namespace {

// Digits of the item number at the end of a sort record: room for any item count an int holds,
// zero-padded so that the byte comparison orders them by value.
constexpr size_t kItemNumberDigits = 10;

// Counts the bytes that do not continue a UTF-8 sequence, that is, those not of the form 10xxxxxx.
// "é" is the two bytes C3 A9 and counts as one character.
size_t CharCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

// ------------------------------------------------------------------------- entry edit

void CQuoteGridEntryEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    // Editing keys and the keys that end the entry pass; a character a frame cannot carry is
    // not inserted.
    if (ch == 0x08 || ch == 0x01 || ch == 0x1A || ch == '\r' || ch == 0x1B)
        return CCellEdit::OnChar(ch, repeat, flags);
    if (!IsSymbolChar(ch)) return;
    CCellEdit::OnChar(ch, repeat, flags);
}

// ------------------------------------------------------------------------- grid

CQuoteGridCtrl::~CQuoteGridCtrl() = default;

// The length is tested before the characters, so a text of 20 characters with a comma in it is
// TooLong, not BadChar.
CQuoteGridCtrl::SymbolCheck CQuoteGridCtrl::CheckSymbolText(std::string_view text) {
    if (text.empty()) return SymbolCheck::Empty;
    if (CharCount(text) > static_cast<size_t>(kMaxSymbolChars)) return SymbolCheck::TooLong;
    for (unsigned char c : text)
        if (!IsSymbolChar(c)) return SymbolCheck::BadChar;
    return SymbolCheck::Ok;
}

void CQuoteGridCtrl::SetColors(const Colors& colors) {
    {
        std::lock_guard g(m_colorLock);
        // The whole set is swapped under the lock, so a colour hook drawing on another thread sees
        // either the old set or the new one.
        m_colors = colors;
        // BkColorForItem divides by the period, so it must not be zero.
        if (m_colors.period < 1) m_colors.period = 1;
    }
    // The lock is released by now, as the drawing hooks take the same mutex. Before the window
    // exists there is nothing to redraw.
    if (GetSafeHwnd()) Invalidate();
}

CQuoteGridCtrl::Colors CQuoteGridCtrl::GetColors() const {
    std::lock_guard g(m_colorLock);
    return m_colors;
}

// ---- colour hooks

pf::COLORREF CQuoteGridCtrl::TextColorForItem(int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_colorLock);
    return m_colors.text;
}

// Items from the filled count on get the plain background. Among the rows, period 1 leaves no
// remainder and gives all of them textBack; period 3 gives rows 0, 3 and 6 textBack and the two
// rows between them altBack.
pf::COLORREF CQuoteGridCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_colorLock);
    if (item >= GetFilledRowCount()) return m_colors.back;
    return item % m_colors.period != 0 ? m_colors.altBack : m_colors.textBack;
}

// The change columns are recognised by their header title, not by index, so the colouring follows
// whatever columns the owner shows. Only a leading minus gives the downtick colour: "0.00" and an
// empty cell are drawn as an uptick.
pf::COLORREF CQuoteGridCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    const std::string title = HeaderText(col);
    if (title == "Change Close" || title == "Change Open" || title == "%Change Close" || title == "%Change Open") {
        // Room for one character and its terminator; the sign is all that is needed.
        char first[2] = {0, 0};
        GetItemText(item, col, first, static_cast<int>(sizeof first));
        std::lock_guard g(m_colorLock);
        return first[0] == '-' ? m_colors.downtick : m_colors.uptick;
    }
    std::lock_guard g(m_colorLock);
    return m_colors.text;
}

pf::COLORREF CQuoteGridCtrl::BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) {
    // This lock must end with the block: BkColorForItem below locks the same mutex, which is not
    // recursive, and would hang if it were still held.
    if (item >= GetFilledRowCount() || col >= GetDataColumnCount()) {
        std::lock_guard g(m_colorLock);
        return m_colors.back;
    }
    return BkColorForItem(item, state, data);
}

// A column that does not exist gives an empty title, so callers that compare with "Symbol" treat
// it like any other wrong column.
std::string CQuoteGridCtrl::HeaderText(int column) const {
    pf::HDITEM hi;
    hi.mask = pf::HDI_TEXT;
    if (!GetHeaderCtrl()->GetItem(column, &hi)) return {};
    return hi.text;
}

// With a data-column count of 5, columns 1 to 4 are free, while 0, 5 and above are fixed. A
// negative index counts as fixed too.
bool CQuoteGridCtrl::IsFixedColumn(int column) const { return column <= 0 || column >= GetDataColumnCount(); }

// ---- items

void CQuoteGridCtrl::InsertEmptyItem(int item) {
    // An index past the end appends. The insertion itself sets the text of column 0, so the loop
    // below starts at 1.
    const int at = InsertItem(std::clamp(item, 0, GetItemCount()), "");
    if (at < 0) return;
    const int columns = GetColumnCount();
    for (int c = 1; c < columns; ++c) SetItemText(at, c, "");
}

void CQuoteGridCtrl::ResetItems(int filled) {
    DeleteAllItems();
    // 12 rows still give 50 items, 70 rows give 70, and a negative count is taken as 0. The
    // filled-row count is left as it is.
    const int count = std::max(std::max(filled, 0), kMinItemCount);
    for (int i = 0; i < count; ++i) InsertItem(i, "");
}

void CQuoteGridCtrl::DeleteItemKeepMinimum(int item) {
    if (item >= 0 && item < GetItemCount()) {
        // The entry sits on an item below the rows: it moves up with the items after the one
        // deleted, or goes when its own item does.
        if (m_nEntryItem == item) HideEntry();
        else if (m_nEntryItem > item) --m_nEntryItem;
        DeleteItem(item);
    }
    while (GetItemCount() < kMinItemCount) InsertEmptyItem(GetItemCount());
    // The deletion may have shifted the entry's cell, so the edit is laid over its new place.
    // After HideEntry the flag is down and this is skipped.
    if (m_bEntryOpen) PlaceEntryEdit();
}

// ---- symbol entry

bool CQuoteGridCtrl::CreateEntryEdit() {
    // The edit is created once, at the first entry, and reused by the later ones; a failed
    // creation is tried again next time.
    if (m_bEditCreated) return true;
    if (!m_edit.Create(this, pf::MakeRect(0, 0, 10, 10), kEntryEditId, pf::WS_CHILD | pf::WS_BORDER | pf::ES_AUTOHSCROLL))
        return false;
    m_edit.SetFont(GetFont(), false);
    m_edit.SetLimitText(kMaxSymbolChars);
    m_bEditCreated = true;
    return true;
}

// False also for an entry that is scrolled out of sight, although m_bEntryOpen is still set then.
// The two tests are not interchangeable.
bool CQuoteGridCtrl::IsEntryVisible() const { return m_bEditCreated && m_edit.IsWindowVisible(); }

void CQuoteGridCtrl::OnDoubleClick(int item, int /*subItem*/) {
    // Without the Symbol column there is no place to type a symbol.
    if (HeaderText(1) != "Symbol") return;
    if (IsEntryVisible()) return;
    if (!CreateEntryEdit()) return;
    // An entry scrolled out of sight passes the check above and ends here. BeginTypedEntry also
    // relies on the flag being down when no new entry opens.
    m_bEntryOpen = false;
    const int filled = GetFilledRowCount();
    if (item >= 0 && item < filled) return;   // rows are not edited in place
    // The entry goes to the first empty item, wherever the click fell: with 12 rows, a double
    // click on item 30 opens it on item 12.
    m_nEntryItem = filled;
    // A click on no item, or a grid with no empty item left, gets a fresh item to type into.
    if (item < 0 || filled >= GetItemCount()) InsertEmptyItem(filled);
    m_nEntryColumn = 1;
    // Kept so that OnEntryCancel, or an entry ended with no text, can put the cell back.
    m_strSavedText = GetItemText(m_nEntryItem, m_nEntryColumn);
    SetItemText(m_nEntryItem, m_nEntryColumn, "");
    m_bEntryOpen = true;
    PlaceEntryEdit();
}

// Unlike OnDoubleClick, this inserts a new item instead of taking the empty one there, and it does
// not create the edit. The owner must have raised the filled-row count first: after a twelfth row
// becomes a thirteenth the entry belongs at item 13, and with the old count it would be inserted
// at 12, before the new row.
void CQuoteGridCtrl::BeginSymbolEntry() {
    if (HeaderText(1) != "Symbol" || !m_bEditCreated) return;
    m_edit.ShowWindow(pf::SW_SHOW);
    const int filled = GetFilledRowCount();
    InsertEmptyItem(filled);
    m_nEntryItem = filled;
    m_nEntryColumn = 1;
    // With nothing saved, ending the entry empty makes OnEntryDone delete the item again.
    m_strSavedText.clear();
    SetItemText(m_nEntryItem, m_nEntryColumn, "");
    m_bEntryOpen = true;
    PlaceEntryEdit();
}

bool CQuoteGridCtrl::BeginTypedEntry(char first) {
    if (HeaderText(1) != "Symbol" || IsEntryVisible() || !CreateEntryEdit()) return false;
    const int filled = GetFilledRowCount();
    // Scrolling comes first, because PlaceEntryEdit shows the edit only for a cell below the
    // header. When every item is a row, OnDoubleClick adds the item itself.
    if (filled < GetItemCount()) EnsureVisible(filled, false);
    OnDoubleClick(filled, 1);
    if (!m_bEntryOpen) return false;
    if (!IsEntryVisible()) {
        // The cell could not come into view: the typed key goes nowhere rather than astray.
        HideEntry();
        return false;
    }
    m_edit.SetWindowText(std::string(1, first));
    // The caret goes behind the first character; at the start, typing A and then B would give
    // "BA".
    m_edit.SetSel(1, 1);
    return true;
}

void CQuoteGridCtrl::PlaceEntryEdit() {
    if (!m_bEditCreated || m_nEntryItem < 0 || m_nEntryItem >= GetItemCount()) return;
    pf::RECT cell;
    // For column 0 the sub-item bounds of a list view cover the entire row, so the label rectangle
    // is used instead.
    const bool ok = m_nEntryColumn == 0 ? GetItemRect(m_nEntryItem, &cell, pf::LVIR_LABEL)
                                        : GetSubItemRect(m_nEntryItem, m_nEntryColumn, pf::LVIR_BOUNDS, &cell);
    if (!ok) return;
    const pf::RECT client = GetClientRect();
    // Keeps the edit's right border in view: in a client area 400 wide, a cell ending at 430 is
    // cut to 398.
    if (cell.right >= client.right) cell.right = client.right - 2;
    m_edit.MoveWindow(cell);
    // A cell scrolled up under the header (or above it) keeps the edit hidden until it comes back.
    const int headerBottom = std::max(client.top + 5, GetHeaderRect().bottom - 1);
    if (cell.top > headerBottom) {
        m_edit.ShowWindow(pf::SW_SHOW);
        // Focus is taken at each placement, so typing goes on after a scroll has brought the cell
        // back.
        m_edit.SetFocus();
    } else {
        m_edit.ShowWindow(pf::SW_HIDE);
    }
}

void CQuoteGridCtrl::OnEntryDone() {
    m_bEntryOpen = false;
    std::string text = m_edit.GetWindowText();
    // Emptied whatever the check below decides, so that the next entry does not start with this
    // text.
    m_edit.SetWindowText("");
    // toupper is undefined for negative values, hence the cast to unsigned char for bytes above
    // 7F.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (m_nEntryItem < 0 || m_nEntryItem >= GetItemCount()) return;
    switch (CheckSymbolText(text)) {
        case SymbolCheck::TooLong:
            pf::AfxMessageBox(IDS_SYMBOL_TOO_LONG, pf::MB_OK);
            return;
        case SymbolCheck::BadChar:
            // Only a text put there by the program or pasted gets here: typing refuses them.
            pf::AfxMessageBox(IDS_SYMBOL_BAD_CHARS, pf::MB_OK | pf::MB_ICONERROR);
            return;
        case SymbolCheck::Ok:
            // The cell is filled before the message is posted, since the message carries only the
            // item and column. Being posted, it is handled after this call has returned, so the
            // owner is free to insert items or open the next entry then.
            SetItemText(m_nEntryItem, m_nEntryColumn, text);
            SetFocus();
            if (pf::Wnd* owner = GetParent())
                owner->PostMessage(WM_GRID_SYMBOL_ENTERED, static_cast<pf::WPARAM>(m_nEntryItem),
                                   static_cast<pf::LPARAM>(m_nEntryColumn));
            return;
        case SymbolCheck::Empty:
            if (!m_strSavedText.empty()) {
                SetItemText(m_nEntryItem, m_nEntryColumn, m_strSavedText);
                SetFocus();
            } else {
                const int item = m_nEntryItem;
                // Cleared before the deletion so that DeleteItemKeepMinimum does not take the item
                // for a running entry.
                m_nEntryItem = -1;
                DeleteItemKeepMinimum(item);
            }
            return;
    }
}

// Puts the saved text back and keeps the item, whereas an empty text in OnEntryDone deletes an
// item that had none.
void CQuoteGridCtrl::OnEntryCancel() {
    m_bEntryOpen = false;
    if (m_nEntryItem >= 0 && m_nEntryItem < GetItemCount())
        SetItemText(m_nEntryItem, m_nEntryColumn, m_strSavedText);
    SetFocus();
}

void CQuoteGridCtrl::HideEntry() {
    // Lowered even when the edit is scrolled out of sight; otherwise the next scroll would bring
    // the entry back.
    m_bEntryOpen = false;
    if (!IsEntryVisible()) return;
    m_edit.ShowWindow(pf::SW_HIDE);
    m_edit.SetWindowText("");
}

// ---- sorting

bool CQuoteGridCtrl::IsTextSortColumn(std::string_view headerText) {
    // Titles must match exactly, case included. A column not listed is sorted as a number, so a
    // new text column has to be added here.
    static constexpr std::string_view kText[] = {"Symbol", "Name", "Time", "Mkt_Cap", "Avg_Vol", "Currency"};
    return std::find(std::begin(kText), std::end(kText), headerText) != std::end(kText);
}

std::vector<int> CQuoteGridCtrl::SortByColumn(int column) {
    const int columns = GetDataColumnCount();
    if (column < 0 || column >= columns) return {};
    // Worked out before the last column is overwritten. Column 3 sorted three times goes
    // ascending, descending, ascending; column 4 after it starts ascending. An invalid column has
    // already returned and leaves this state alone.
    const bool descending = m_nLastSortColumn == column && !m_bLastSortDescending;
    m_nLastSortColumn = column;
    m_bLastSortDescending = descending;
    return SortFilledItems(column, !IsTextSortColumn(HeaderText(column)), descending);
}

// Copies each filled item into a fixed-width record, sorts indices to those records, then writes
// the items back in the new order. The list itself is not changed until the order is complete.
std::vector<int> CQuoteGridCtrl::SortFilledItems(int column, bool byNumber, bool descending) {
    // The counts are read once and limited to what the list really holds, as they can be set from
    // another thread while this runs.
    const int columns = std::min(GetDataColumnCount(), GetColumnCount());
    const int filled = std::min(GetFilledRowCount(), GetItemCount());
    if (column < 0 || column >= columns || filled <= 0) return {};

    // Slots in record order: the sort column first, then the others by index.
    std::vector<int> slotColumn{column};
    for (int c = 0; c < columns; ++c)
        if (c != column) slotColumn.push_back(c);
    std::vector<size_t> slotWidth(slotColumn.size());
    size_t width = kItemNumberDigits;
    for (size_t s = 0; s < slotColumn.size(); ++s) {
        // One byte more than the longest text, for the terminator. Longest texts of 5 and 8 in two
        // columns give slots of 6 and 9, and with the 10 digits a record of 25 bytes.
        slotWidth[s] = static_cast<size_t>(GetMaxColumnTextLength(*this, slotColumn[s])) + 1;
        width += slotWidth[s];
    }

    // The zero fill pads short texts and ends each slot, so a byte comparison puts "IBM" before
    // "IBMX".
    std::vector<char> records(width * static_cast<size_t>(filled), '\0');
    for (int i = 0; i < filled; ++i) {
        char* rec = records.data() + width * static_cast<size_t>(i);
        size_t at = 0;
        for (size_t s = 0; s < slotColumn.size(); ++s) {
            const std::string cell = GetItemText(i, slotColumn[s]);
            std::memcpy(rec + at, cell.data(), std::min(cell.size(), slotWidth[s] - 1));
            at += slotWidth[s];
        }
        char number[kItemNumberDigits + 1];
        // Item 7 becomes 0000000007. The buffer has room for the terminator, but only the digits
        // go into the record.
        std::snprintf(number, sizeof number, "%0*d", static_cast<int>(kItemNumberDigits), i);
        std::memcpy(rec + at, number, kItemNumberDigits);
    }

    // A stable sort of the record indices: equal numbers keep their order.
    std::vector<int> order(static_cast<size_t>(filled));
    std::iota(order.begin(), order.end(), 0);
    using Compare = int (*)(const void*, const void*);
    const Compare cmp = byNumber ? (descending ? CompareNumbersDescending : CompareNumbersAscending)
                                 : (descending ? CompareTextDescending : CompareTextAscending);
    // The comparators take just two pointers, so the width reaches them through shared state. It
    // must be set before the sort, and the former value is put back afterwards for other users.
    const size_t oldWidth = GetCompareRecordWidth();
    // A text sort compares the whole record, so equal cells are decided by the other columns and
    // finally by the item number. A number sort gets only the width of the first slot.
    SetCompareRecordWidth(byNumber ? slotWidth[0] : width);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return cmp(records.data() + width * static_cast<size_t>(a), records.data() + width * static_cast<size_t>(b)) < 0;
    });
    SetCompareRecordWidth(oldWidth);

    // Write back: texts from the records, data and images carried from the old items.
    std::vector<pf::LPARAM> data(static_cast<size_t>(filled));
    // Data and images are all read before the first write, because writing position 0 would
    // destroy values that a later position still needs.
    std::vector<int> image(static_cast<size_t>(filled));
    for (int i = 0; i < filled; ++i) {
        data[static_cast<size_t>(i)] = GetItemData(i);
        pf::LVITEM lv;
        lv.mask = pf::LVIF_IMAGE;
        lv.iItem = i;
        image[static_cast<size_t>(i)] = GetItem(&lv) ? lv.iImage : -1;
    }
    SetRedraw(false);
    for (int p = 0; p < filled; ++p) {
        // Cells B, C, A sorted ascending give the order 2, 0, 1: position 0 takes its content from
        // old item 2.
        const int old = order[static_cast<size_t>(p)];
        const char* rec = records.data() + width * static_cast<size_t>(old);
        size_t at = 0;
        for (size_t s = 0; s < slotColumn.size(); ++s) {
            SetItemText(p, slotColumn[s], std::string_view(rec + at, strnlen(rec + at, slotWidth[s])));
            at += slotWidth[s];
        }
        SetItemData(p, data[static_cast<size_t>(old)]);
        SetItemImage(p, image[static_cast<size_t>(old)]);
    }
    SetRedraw(true);
    return order;
}

// ---- messages

pf::LRESULT CQuoteGridCtrl::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // The first two come from the entry edit, a child of the grid.
    if (message == WM_CELL_EDIT_DONE) {
        OnEntryDone();
        return 0;
    }
    if (message == WM_CELL_EDIT_CANCEL) {
        OnEntryCancel();
        return 0;
    }
    if (message == WM_GRID_HIDE_ENTRY) {
        OnHideEntry();
        return 0;
    }
    return CColorListCtrl::WindowProc(message, wParam, lParam);
}

bool CQuoteGridCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
        if (hdr->hwndFrom == GetSafeHwnd()) {
            if (hdr->code == pf::LVN_COLUMNCLICK) {
                const int col = reinterpret_cast<const pf::NMLISTVIEW*>(lParam)->iSubItem;
                // Stays set from the first click on; WasColumnClicked reports it.
                m_bColumnClicked = true;
                // Sent, not posted, so the owner has dealt with the click before this returns. The
                // grid does not sort by itself.
                if (pf::Wnd* owner = GetParent()) owner->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(col), 0);
                if (result != nullptr) *result = 0;
                return true;
            }
            if (hdr->code == pf::NM_DBLCLK) {
                const auto* nm = reinterpret_cast<const pf::NMITEMACTIVATE*>(lParam);
                OnDoubleClick(nm->iItem, nm->iSubItem);
                if (result != nullptr) *result = 0;
                return true;
            }
        }
    }
    return CColorListCtrl::OnChildNotify(message, wParam, lParam, result);
}

bool CQuoteGridCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd()) {
        const auto* nm = reinterpret_cast<const pf::NMHEADER*>(lParam);
        bool refuse = false;
        switch (hdr->code) {
            // The header may send the ANSI or the Unicode form of a notification, so both codes
            // are listed.
            case pf::HDN_ITEMCHANGINGA:
            case pf::HDN_ITEMCHANGINGW:
            case pf::HDN_BEGINTRACKA:
            case pf::HDN_BEGINTRACKW:
            case pf::HDN_DIVIDERDBLCLICKA:
            case pf::HDN_DIVIDERDBLCLICKW:
            case pf::HDN_BEGINDRAG:
                refuse = IsFixedColumn(nm->iItem);
                break;
            case pf::HDN_ENDDRAG: {
                // Neither may a data column take the place of a fixed one.
                refuse = IsFixedColumn(nm->iItem);
                if (!refuse && nm->pitem != nullptr && (nm->pitem->mask & pf::HDI_ORDER)) {
                    // The array gives the column shown at each place. With 3 data columns and the
                    // order 0, 2, 1, 3, a drop on place 1 meets column 2 and is allowed; places 0
                    // and 3 hold fixed columns and are refused.
                    const std::vector<int> order = GetHeaderCtrl()->GetOrderArray();
                    const int place = nm->pitem->iOrder;
                    refuse = place < 0 || place >= static_cast<int>(order.size()) ||
                             IsFixedColumn(order[static_cast<size_t>(place)]);
                }
                break;
            }
            default: break;
        }
        if (refuse) {
            // A nonzero result is what makes the header drop the change, the tracking or the move.
            if (result != nullptr) *result = 1;
            return true;
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}

void CQuoteGridCtrl::OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == pf::VK_DELETE) {
        // Only the first selected item is reported. The grid deletes nothing itself; the owner
        // must read the value back as a signed number to recognise -1.
        const int item = GetNextItem(-1, pf::LVNI_SELECTED);
        if (pf::Wnd* owner = GetParent())
            owner->PostMessage(WM_GRID_DELETE_KEY, static_cast<pf::WPARAM>(item), 0);
        return;
    }
    CColorListCtrl::OnKeyDown(ch, repeat, flags);
}

void CQuoteGridCtrl::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    // Typed into the grid, a symbol begins its entry (a space or a separator begins nothing).
    if (ch != ' ' && IsSymbolChar(ch) && BeginTypedEntry(static_cast<char>(ch))) return;
    CColorListCtrl::OnChar(ch, repeat, flags);
}

void CQuoteGridCtrl::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    // While a symbol is being typed a click elsewhere is swallowed: the entry ends by Enter or Esc.
    if (IsEntryVisible()) return;
    CColorListCtrl::OnLButtonDown(flags, pt);
}

void CQuoteGridCtrl::OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) {
    // An entry scrolled out of sight stays open and comes back with its cell.
    const bool entry = m_bEntryOpen;
    // The edit is a child window with its own position, so it is hidden while the list moves and
    // then placed from the cell's new rectangle.
    if (entry) m_edit.ShowWindow(pf::SW_HIDE);
    CColorListCtrl::OnVScroll(code, pos, bar);
    if (entry) PlaceEntryEdit();
}

void CQuoteGridCtrl::OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) {
    // An entry scrolled out of sight stays open and comes back with its cell.
    const bool entry = m_bEntryOpen;
    if (entry) m_edit.ShowWindow(pf::SW_HIDE);
    CColorListCtrl::OnHScroll(code, pos, bar);
    // The cell may now reach past the right edge, so its width is fitted again.
    if (entry) PlaceEntryEdit();
}

// Reports the wheel as handled without calling the base class, so turning it does not scroll the
// rows from under an open entry edit.
bool CQuoteGridCtrl::OnMouseWheel(pf::UINT, short, pf::POINT) { return true; }
