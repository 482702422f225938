/*
 * Implements a report list: rows of cells under a HeaderCtrl that holds the columns, their widths
 * and display order. Rows live in items_ or, with LVS_OWNERDATA, only as a count and states, their
 * texts being asked for through TextOf. mu_ guards rows, scroll position, colours and the dirty
 * range, and is released before the parent is notified, since its handlers may call back or
 * destroy the window. State changes of existing items go through ApplyStateLocked, which collects
 * Change records, and SendItemChanged, which reports them. Paint and GetRows both read through
 * BuildRows, which merges texts, images, hooks and custom-draw answers.
 */
#include "platform/ui/controls/ListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/ImageList.h"

namespace pf {

namespace {
// A handler or hook that answers CLR_DEFAULT gets the fallback colour; other values, CLR_NONE
// included, pass through.
COLORREF Resolve(COLORREF c, COLORREF def) { return c == CLR_DEFAULT ? def : c; }
}  // namespace

ListCtrl::ListCtrl()
    : bk_(GetSysColor(COLOR_WINDOW)), text_(GetSysColor(COLOR_WINDOWTEXT)), textBk_(GetSysColor(COLOR_WINDOW)) {
    // A change of columns alters the layout of every row, so the header's listener marks them all
    // dirty. This is why SetColumn, SetColumnWidth and the order setters need no Changed of their
    // own.
    header_.SetChangeListener([this] {
        {
            std::lock_guard g(mu_);
            MarkAllDirtyLocked();
        }
        Changed();
    });
}

ListCtrl::~ListCtrl() {
    // The header is a member: it must lose its window before this object's parts go.
    header_.DestroyWindow();
}

// ---------------------------------------------------------------- styles

DWORD ListCtrl::SetExtendedStyle(DWORD exStyle) {
    DWORD old;
    {
        std::lock_guard g(mu_);
        old = exStyle_;
        exStyle_ = exStyle;
        MarkAllDirtyLocked();
    }
    // The header keeps its own drag-and-drop flag, so it has to be told whenever the style is set.
    header_.SetDragDrop((exStyle & LVS_EX_HEADERDRAGDROP) != 0);
    Changed();
    return old;
}

DWORD ListCtrl::GetExtendedStyle() const {
    std::lock_guard g(mu_);
    return exStyle_;
}

// ---------------------------------------------------------------- columns

int ListCtrl::InsertColumn(int col, const LVCOLUMN& column) {
    // The header is the only store of columns, so the LVCOLUMN is translated into its HDITEM.
    // Format and width are passed in any case, as left-aligned and 0 when the mask lacks them.
    HDITEM hi;
    hi.mask = HDI_FORMAT | HDI_WIDTH;
    hi.fmt = (column.mask & LVCF_FMT) ? column.fmt : LVCFMT_LEFT;
    hi.cxy = (column.mask & LVCF_WIDTH) ? column.cx : 0;
    if (column.mask & LVCF_TEXT) {
        hi.mask |= HDI_TEXT;
        hi.text = column.text;
    }
    if (column.mask & LVCF_IMAGE) {
        hi.mask |= HDI_IMAGE;
        hi.iImage = column.iImage;
    }
    if (column.mask & LVCF_ORDER) {
        hi.mask |= HDI_ORDER;
        hi.iOrder = column.iOrder;
    }
    const int index = header_.InsertItem(col, hi);
    if (index < 0) return -1;
    {
        std::lock_guard g(mu_);
        // Later sub-items move one column to the right with their columns.
        for (Item& it : items_) {
            // Cell 0 is the item's label and stays the first one, so a column inserted at 0 moves
            // no cells.
            if (index <= 0) continue;
            // Only rows with cells at or past the new column shift; a shorter row already reads as
            // empty there. For index 2, the cells a, b, c become a, b, empty, c.
            if (static_cast<int>(it.sub.size()) > index) it.sub.insert(it.sub.begin() + index, std::string());
            if (static_cast<int>(it.subImages.size()) > index) it.subImages.insert(it.subImages.begin() + index, -1);
        }
        MarkAllDirtyLocked();
    }
    Changed();
    return index;
}

int ListCtrl::InsertColumn(int col, std::string_view heading, int format, int width, int) {
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.text = std::string(heading);
    c.fmt = format;
    // A width of -1 means none was given; the mask bit stays off and the other overload then uses
    // 0.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    return InsertColumn(col, c);
}

bool ListCtrl::DeleteColumn(int col) {
    // The header checks the index, so a bad one ends here before any cell is touched.
    if (!header_.DeleteItem(col)) return false;
    {
        std::lock_guard g(mu_);
        for (Item& it : items_) {
            // Entry 0 of subImages is not used, as the item's own picture is in Item::image; hence
            // only columns above 0 are erased.
            if (col > 0 && static_cast<int>(it.subImages.size()) > col) it.subImages.erase(it.subImages.begin() + col);
            if (static_cast<int>(it.sub.size()) <= col) continue;
            if (col == 0) it.sub[0].clear();    // the label stays the item's; column 0 keeps no text
            else it.sub.erase(it.sub.begin() + col);
        }
        MarkAllDirtyLocked();
    }
    Changed();
    return true;
}

bool ListCtrl::GetColumn(int col, LVCOLUMN* column) const {
    if (column == nullptr) return false;
    HDITEM hi;
    if (!header_.GetItem(col, &hi)) return false;
    // A mask of 0 asks for every field, the same rule that HeaderCtrl::GetItem follows.
    const UINT m = column->mask == 0 ? ~0u : column->mask;
    // Header-only format bits such as HDF_STRING are kept from the caller.
    if (m & LVCF_FMT) column->fmt = hi.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT);
    if (m & LVCF_WIDTH) column->cx = hi.cxy;
    if (m & LVCF_TEXT) column->text = hi.text;
    if (m & LVCF_IMAGE) column->iImage = hi.iImage;
    if (m & LVCF_ORDER) column->iOrder = hi.iOrder;
    if (m & LVCF_SUBITEM) column->iSubItem = col;
    return true;
}

bool ListCtrl::SetColumn(int col, const LVCOLUMN& column) {
    // Only fields named in the caller's mask are passed on, so the header keeps its present values
    // for the others.
    HDITEM hi;
    if (column.mask & LVCF_FMT) {
        hi.mask |= HDI_FORMAT;
        hi.fmt = column.fmt;
    }
    if (column.mask & LVCF_WIDTH) {
        hi.mask |= HDI_WIDTH;
        hi.cxy = column.cx;
    }
    if (column.mask & LVCF_TEXT) {
        hi.mask |= HDI_TEXT;
        hi.text = column.text;
    }
    if (column.mask & LVCF_IMAGE) {
        hi.mask |= HDI_IMAGE;
        hi.iImage = column.iImage;
    }
    if (column.mask & LVCF_ORDER) {
        hi.mask |= HDI_ORDER;
        hi.iOrder = column.iOrder;
    }
    return header_.SetItem(col, hi);
}

int ListCtrl::GetColumnCount() const { return header_.GetItemCount(); }
int ListCtrl::GetColumnWidth(int col) const { return header_.GetItemWidth(col); }

int ListCtrl::AutoWidth(int col, bool useHeader) {
    const Font font = StockFont(DEFAULT_GUI_FONT);
    int w = 0;
    const int n = GetItemCount();
    // Each owner-data text costs a hook call or a message, so only the rows on the page and the
    // partial one below it are measured: top 100 with 20 per page gives rows 100 to 120.
    if (IsOwnerData()) {
        const int first = GetTopIndex();
        const int last = std::min(n, first + GetCountPerPage() + 1);
        for (int i = first; i < last; ++i) w = std::max(w, TextExtent(font, TextOf(i, col, IsOwnerThread())).cx);
    } else {
        std::lock_guard g(mu_);
        bool image = false;
        for (const Item& it : items_) {
            if (static_cast<int>(it.sub.size()) > col)
                w = std::max(w, TextExtent(font, it.sub[static_cast<size_t>(col)]).cx);
            // One picture anywhere in the column widens it for all rows, so the widest text still
            // fits beside a picture.
            if (col > 0 && static_cast<int>(it.subImages.size()) > col && it.subImages[static_cast<size_t>(col)] >= 0)
                image = true;
        }
        if (image && (exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_ != nullptr) w += kIconWidth;
    }
    // Room on both sides, matching the inset of kCellPadding that Paint gives each text.
    w += 2 * kCellPadding;
    // Column 0 also carries the item's icon and check box, which GetItemRect places before the
    // label.
    if (col == 0 && GetImageList(LVSIL_SMALL) != nullptr) w += kIconWidth;
    if (col == 0 && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) w += kIconWidth;
    if (useHeader) {
        HDITEM hi;
        header_.GetItem(col, &hi);
        w = std::max(w, TextExtent(font, hi.text).cx + 2 * kCellPadding);
        const std::vector<int> order = header_.GetOrderArray();
        // Only the column shown last is stretched over the remaining width, which depends on
        // display order and not on the index.
        if (!order.empty() && order.back() == col) {
            RECT r;
            header_.GetItemRect(col, &r);
            // r.left already has the scroll offset taken off, so it is added back. With a client
            // width of 300, a column at 200 scrolled by 50 has r.left 150, and 300 - (150 + 50)
            // leaves 100.
            const int rest = GetClientRect().right - (r.left + header_.GetScrollOffset());
            w = std::max(w, rest);
        }
    }
    return w;
}

bool ListCtrl::SetColumnWidth(int col, int width) {
    // AutoWidth indexes cells by col, so the index must be checked before it runs.
    if (col < 0 || col >= GetColumnCount()) return false;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(col, width == LVSCW_AUTOSIZE_USEHEADER);
    return header_.SetItemWidth(col, width);
}

bool ListCtrl::GetColumnOrderArray(int* order, int count) const {
    const std::vector<int> o = header_.GetOrderArray();
    if (order == nullptr) return false;
    // A negative count means as many as there are, and the caller's array must then hold every
    // column. Any other count has to match exactly.
    if (count < 0) count = static_cast<int>(o.size());
    if (count != static_cast<int>(o.size())) return false;
    std::copy(o.begin(), o.end(), order);
    return true;
}

std::vector<int> ListCtrl::GetColumnOrderArray() const { return header_.GetOrderArray(); }

bool ListCtrl::SetColumnOrderArray(int count, const int* order) {
    if (order == nullptr || count < 0) return false;
    return header_.SetOrderArray(count, order);
}

bool ListCtrl::SetColumnOrderArray(const std::vector<int>& order) { return header_.SetOrderArray(order); }

// ---------------------------------------------------------------- items (under mu_)

int ListCtrl::CountLocked() const {
    // Owner-data lists have only a count; items_ stays empty for them because InsertItem refuses
    // to add.
    return (GetStyle() & LVS_OWNERDATA) ? ownerCount_ : static_cast<int>(items_.size());
}

UINT ListCtrl::StateLocked(int item) const {
    // A list holds items or owner-data states, never both.
    if (item >= 0 && item < static_cast<int>(items_.size())) return items_[static_cast<size_t>(item)].state;
    // ownerStates_ is grown only when a state is set, so it can be shorter than the count; rows
    // beyond its end read as 0.
    if (item >= 0 && item < static_cast<int>(ownerStates_.size())) return ownerStates_[static_cast<size_t>(item)];
    return 0;
}

void ListCtrl::SetStateLocked(int item, UINT state) {
    if (item >= 0 && item < static_cast<int>(items_.size())) items_[static_cast<size_t>(item)].state = state;
    else if (item >= 0 && item < static_cast<int>(ownerStates_.size())) ownerStates_[static_cast<size_t>(item)] = state;
}

LPARAM ListCtrl::DataLocked(int item) const {
    // Owner-data rows store no data value and answer 0.
    if (item >= 0 && item < static_cast<int>(items_.size())) return items_[static_cast<size_t>(item)].data;
    return 0;
}

void ListCtrl::MarkDirtyLocked(int first, int last) {
    // A first greater than last marks an empty range. Otherwise the range grows to span both: 2 to
    // 2 joined with 9 to 9 gives 2 to 9, with the rows between.
    if (dirty_.first > dirty_.last) {
        dirty_.first = first;
        dirty_.last = last;
    } else {
        dirty_.first = std::min(dirty_.first, first);
        dirty_.last = std::max(dirty_.last, last);
    }
}

// The flag stands beside the range, so a later MarkDirtyLocked does not cancel it; only
// TakeDirtyRange resets it.
void ListCtrl::MarkAllDirtyLocked() { dirty_.all = true; }

ListDirty ListCtrl::TakeDirtyRange() {
    std::lock_guard g(mu_);
    // Copying and resetting under one lock means that a change made just afterwards lands in the
    // next range and is not lost.
    ListDirty d = dirty_;
    dirty_ = ListDirty{};
    return d;
}

int ListCtrl::GetItemCount() const {
    std::lock_guard g(mu_);
    return CountLocked();
}

int ListCtrl::InsertItem(int item, std::string_view text, int image) {
    LVITEM it;
    // A negative image leaves the flag out, and the new item keeps the default of its image field.
    it.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0u);
    it.iItem = item;
    it.text = std::string(text);
    it.iImage = image;
    return InsertItem(it);
}

int ListCtrl::InsertItem(const LVITEM& lv) {
    // Owner-data lists store no items, and an item comes into being through its label, so
    // sub-items are refused as well.
    if (IsOwnerData() || lv.iItem < 0 || lv.iSubItem != 0) return -1;
    int index;
    {
        std::lock_guard g(mu_);
        // An index past the end appends: iItem 100 in a list of 5 becomes 5, which is also the
        // value returned.
        index = std::min(lv.iItem, static_cast<int>(items_.size()));
        Item it;
        // A stored item has its label cell from the start, even when no text is given.
        it.sub.resize(1);
        if (lv.mask & LVIF_TEXT) it.sub[0] = lv.text;
        if (lv.mask & LVIF_PARAM) it.data = lv.lParam;
        if (lv.mask & LVIF_IMAGE) it.image = lv.iImage;
        // Stored directly, not through ApplyStateLocked, so no LVN_ITEMCHANGED goes out and other
        // items keep their focus and selection.
        if (lv.mask & LVIF_STATE) it.state = lv.state & lv.stateMask;
        if (lv.mask & LVIF_INDENT) it.indent = lv.iIndent;
        items_.insert(items_.begin() + index, std::move(it));
        // The mark is an index, so it has to follow its item when that one moves down.
        if (selectionMark_ >= index) ++selectionMark_;
        // Every row from the new one to the end has moved, so all of them need drawing.
        MarkDirtyLocked(index, static_cast<int>(items_.size()) - 1);
    }
    Changed();
    return index;
}

bool ListCtrl::DeleteItem(int item) {
    LPARAM data;
    {
        std::lock_guard g(mu_);
        if (IsOwnerData()) {
            if (item < 0 || item >= ownerCount_) return false;
            --ownerCount_;
            if (item < static_cast<int>(ownerStates_.size())) ownerStates_.erase(ownerStates_.begin() + item);
            MarkAllDirtyLocked();
            data = 0;
        } else {
            if (item < 0 || item >= static_cast<int>(items_.size())) return false;
            // Read before the erase, because LVN_DELETEITEM still has to carry it afterwards.
            data = items_[static_cast<size_t>(item)].data;
            items_.erase(items_.begin() + item);
            // The size after the erase is the index of the former last row: deleting 2 of 5 marks
            // 2 to 4, so the place left blank is redrawn too.
            MarkDirtyLocked(item, static_cast<int>(items_.size()));
        }
        if (selectionMark_ == item) selectionMark_ = -1;
        else if (selectionMark_ > item) --selectionMark_;
        // With fewer rows the old top could lie past the last full page. A perPage of 0 tells
        // ClampTopLocked to work out the page itself.
        top_ = ClampTopLocked(top_, CountLocked(), 0);
    }
    Changed();
    if (GetSafeHwnd()) {
        // The item is already gone when the handler runs, so index and data travel as copies and
        // cannot be looked up through the list.
        RunOnOwner([this, item, data] {
            NMLISTVIEW nm;
            nm.iItem = item;
            nm.lParam = data;
            NotifyParent(nm.hdr, LVN_DELETEITEM);
        });
    }
    return true;
}

bool ListCtrl::DeleteAllItems() {
    {
        std::lock_guard g(mu_);
        items_.clear();
        ownerStates_.clear();
        ownerCount_ = 0;
        top_ = 0;
        selectionMark_ = -1;
        MarkAllDirtyLocked();
    }
    Changed();
    if (GetSafeHwnd()) {
        // One notification covers the whole list; no LVN_DELETEITEM is sent for the single items.
        RunOnOwner([this] {
            NMLISTVIEW nm;
            NotifyParent(nm.hdr, LVN_DELETEALLITEMS);
        });
    }
    return true;
}

bool ListCtrl::SetItemText(int item, int subItem, std::string_view text) {
    if (subItem < 0) return false;
    // A list without columns still counts as having one, so labels can be set before any column
    // exists.
    const int cols = std::max(1, header_.GetItemCount());
    if (subItem >= cols) return false;
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= static_cast<int>(items_.size())) return false;
        auto& sub = items_[static_cast<size_t>(item)].sub;
        // Cells are made on demand: setting sub-item 3 of an item that has only its label grows
        // the vector to 4, with empty texts between.
        if (static_cast<int>(sub.size()) <= subItem) sub.resize(static_cast<size_t>(subItem) + 1);
        std::string& cell = sub[static_cast<size_t>(subItem)];
        // An unchanged text succeeds without marking the row or calling Changed, so repeated
        // updates cause no redraw.
        if (cell == text) return true;
        cell.assign(text.data(), text.size());   // reuses the cell's storage
        MarkDirtyLocked(item, item);
    }
    Changed();
    return true;
}

std::string ListCtrl::GetItemText(int item, int subItem) const {
    // TextOf is not const because it may send a message to the parent. That is allowed only on the
    // owner thread; elsewhere just the hook can answer.
    if (IsOwnerData()) return const_cast<ListCtrl*>(this)->TextOf(item, subItem, IsOwnerThread());
    std::lock_guard g(mu_);
    if (item < 0 || item >= static_cast<int>(items_.size()) || subItem < 0) return {};
    const auto& sub = items_[static_cast<size_t>(item)].sub;
    // A cell that was never set reads as empty, as rows may store fewer cells than there are
    // columns.
    return subItem < static_cast<int>(sub.size()) ? sub[static_cast<size_t>(subItem)] : std::string();
}

int ListCtrl::GetItemText(int item, int subItem, char* buf, int size) const {
    if (buf == nullptr || size <= 0) return 0;
    const std::string s = GetItemText(item, subItem);
    // One byte is kept for the terminator, then the loop steps back off UTF-8 continuation bytes.
    // "aé" has three bytes: a size of 3 gives n 2, which falls inside the é, so n becomes 1 and
    // the buffer holds "a".
    size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;   // whole characters
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

std::string ListCtrl::TextOf(int item, int subItem, bool allowMessages) {
    if (!IsOwnerData()) return GetItemText(item, subItem);
    std::shared_ptr<const ListDisplayInfoHook> hook;
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= ownerCount_) return {};
        // Copying the shared_ptr under the lock keeps the hook alive while it runs, even if
        // another thread replaces it.
        hook = diHook_;
    }
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT;
    di.item.iItem = item;
    di.item.iSubItem = subItem;
    // The hook goes before the parent and runs on the calling thread, without mu_, so it may call
    // back into the list. When neither can answer, the text stays empty.
    if (hook && *hook) (*hook)(di.item);
    else if (allowMessages && GetSafeHwnd()) NotifyParent(di.hdr, LVN_GETDISPINFO);
    return std::move(di.item.text);
}

bool ListCtrl::SetItemData(int item, LPARAM data) {
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= static_cast<int>(items_.size())) return false;
        items_[static_cast<size_t>(item)].data = data;
        // The data value is handed to the custom-draw hook and notification, so changing it can
        // change how the row looks.
        MarkDirtyLocked(item, item);
    }
    Changed();
    return true;
}

LPARAM ListCtrl::GetItemData(int item) const {
    std::lock_guard g(mu_);
    return DataLocked(item);
}

bool ListCtrl::SetItem(const LVITEM& lv) {
    // Each part is applied by its own setter under its own lock. When one fails, those before it
    // stay applied, and another thread may see the item between two steps.
    if (lv.mask & LVIF_TEXT)
        if (!SetItemText(lv.iItem, lv.iSubItem, lv.text)) return false;
    if (lv.mask & LVIF_PARAM)
        if (!SetItemData(lv.iItem, lv.lParam)) return false;
    if (lv.mask & LVIF_IMAGE)
        if (!(lv.iSubItem > 0 ? SetSubItemImage(lv.iItem, lv.iSubItem, lv.iImage) : SetItemImage(lv.iItem, lv.iImage)))
            return false;
    if (lv.mask & LVIF_STATE) return SetItemState(lv.iItem, lv.state, lv.stateMask);
    return true;
}

bool ListCtrl::SetItem(int item, int subItem, UINT mask, std::string_view text, int image, UINT state,
                       UINT stateMask, LPARAM data) {
    LVITEM lv;
    lv.mask = mask;
    lv.iItem = item;
    lv.iSubItem = subItem;
    if (mask & LVIF_TEXT) lv.text = std::string(text);
    lv.iImage = image;
    lv.state = state;
    lv.stateMask = stateMask;
    lv.lParam = data;
    return SetItem(lv);
}

bool ListCtrl::GetItem(LVITEM* lv) const {
    if (lv == nullptr) return false;
    // Fetched before mu_ is taken, since GetItemText locks by itself and may run the display-info
    // hook. A bad index gives an empty text here and false below.
    if (lv->mask & LVIF_TEXT) lv->text = GetItemText(lv->iItem, lv->iSubItem);
    std::lock_guard g(mu_);
    if (lv->iItem < 0 || lv->iItem >= CountLocked()) return false;
    if (lv->mask & LVIF_PARAM) lv->lParam = DataLocked(lv->iItem);
    if (lv->mask & LVIF_STATE) lv->state = StateLocked(lv->iItem) & lv->stateMask;
    // Owner-data rows have no stored picture or indent, so those fields keep what the caller put
    // in them.
    if ((lv->mask & LVIF_IMAGE) && lv->iItem < static_cast<int>(items_.size())) {
        const Item& it = items_[static_cast<size_t>(lv->iItem)];
        if (lv->iSubItem <= 0) lv->iImage = it.image;
        else if (lv->iSubItem < static_cast<int>(it.subImages.size())) lv->iImage = it.subImages[static_cast<size_t>(lv->iSubItem)];
        else lv->iImage = -1;
    }
    if ((lv->mask & LVIF_INDENT) && lv->iItem < static_cast<int>(items_.size()))
        lv->iIndent = items_[static_cast<size_t>(lv->iItem)].indent;
    return true;
}

bool ListCtrl::SetItemImage(int item, int image) {
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= static_cast<int>(items_.size())) return false;
        items_[static_cast<size_t>(item)].image = image;
        MarkDirtyLocked(item, item);
    }
    Changed();
    return true;
}

bool ListCtrl::SetSubItemImage(int item, int subItem, int image) {
    if (subItem <= 0 || subItem >= header_.GetItemCount()) return false;
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= static_cast<int>(items_.size())) return false;
        auto& images = items_[static_cast<size_t>(item)].subImages;
        if (static_cast<int>(images.size()) <= subItem) {
            // A missing entry already means no picture, so clearing it needs no storage and no
            // redraw.
            if (image < 0) return true;
            images.resize(static_cast<size_t>(subItem) + 1, -1);
        }
        int& cell = images[static_cast<size_t>(subItem)];
        if (cell == image) return true;
        cell = image;
        MarkDirtyLocked(item, item);
    }
    Changed();
    return true;
}

// Changes the masked state bits of one item, or of all items for -1, and appends a Change for each
// item that really changed. The caller holds mu_ and hands the records to SendItemChanged after
// releasing it.
void ListCtrl::ApplyStateLocked(int item, UINT state, UINT mask, std::vector<Change>& changes) {
    const int n = CountLocked();
    // Owner-data states get their storage at the first change, with 0 for rows not set yet.
    if (IsOwnerData() && static_cast<int>(ownerStates_.size()) < n) ownerStates_.resize(static_cast<size_t>(n), 0);
    auto apply = [&](int i, UINT st, UINT m) {
        const UINT old = StateLocked(i);
        // Bits outside the mask survive: an old state of 3 with mask 2 and state 0 becomes 1.
        const UINT nw = (old & ~m) | (st & m);
        // No record is made without a difference, so the parent hears nothing about items that
        // stay the same.
        if (nw == old) return;
        SetStateLocked(i, nw);
        changes.push_back(Change{i, old, nw, DataLocked(i)});
        MarkDirtyLocked(i, i);
    };
    if (item == -1) {
        for (int i = 0; i < n; ++i) apply(i, state, mask);
        return;
    }
    if (item < 0 || item >= n) return;
    // Only one item has the focus; a single-selection list has one selected item.
    const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
    UINT exclusive = 0;
    // Only a bit that is being switched on, set in both mask and state, pushes other items out;
    // clearing focus or selection concerns this item alone.
    if (mask & state & LVIS_FOCUSED) exclusive |= LVIS_FOCUSED;
    if (single && (mask & state & LVIS_SELECTED)) exclusive |= LVIS_SELECTED;
    // The others lose the bit first, so the records, and the notifications sent from them, put the
    // loss before the gain.
    if (exclusive != 0)
        for (int i = 0; i < n; ++i)
            if (i != item && (StateLocked(i) & exclusive)) apply(i, 0, exclusive);
    apply(item, state, mask);
}

void ListCtrl::SendItemChanged(const std::vector<Change>& changes) {
    if (changes.empty()) return;
    Changed();
    if (!GetSafeHwnd()) return;
    // The lambda holds its own copy of the records, as it may run after the caller's vector is
    // gone.
    RunOnOwner([this, changes] {
        const HWND self = GetSafeHwnd();
        for (const Change& c : changes) {
            NMLISTVIEW nm;
            nm.iItem = c.item;
            nm.uOldState = c.oldState;
            nm.uNewState = c.newState;
            nm.uChanged = LVIF_STATE;
            nm.lParam = c.data;
            NotifyParent(nm.hdr, LVN_ITEMCHANGED);
            // A handler may destroy the list, so the handle is looked up after each message and
            // the rest is dropped once it is gone.
            if (!FromHandle(self)) return;
        }
    });
}

bool ListCtrl::SetItemState(int item, UINT state, UINT mask) {
    std::vector<Change> changes;
    {
        std::lock_guard g(mu_);
        // An item of -1 is let through and stands for all items.
        if (item != -1 && (item < 0 || item >= CountLocked())) return false;
        ApplyStateLocked(item, state, mask, changes);
        // Selecting one item also makes it the start of the next Shift range in SelectByUser;
        // setting all items leaves the mark alone.
        if (item >= 0 && (mask & state & LVIS_SELECTED)) selectionMark_ = item;
    }
    SendItemChanged(changes);
    return true;
}

UINT ListCtrl::GetItemState(int item, UINT mask) const {
    std::lock_guard g(mu_);
    return StateLocked(item) & mask;
}

int ListCtrl::GetNextItem(int start, UINT flags) const {
    std::lock_guard g(mu_);
    const int n = CountLocked();
    // Flags combine as a demand for all of them: LVNI_FOCUSED with LVNI_SELECTED finds an item
    // that is both, and no flag at all accepts the next row.
    const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    const bool up = (flags & LVNI_ABOVE) != 0;
    int i = start;
    for (;;) {
        // The start itself is not examined. Searching down, -1 begins at item 0; with LVNI_ABOVE
        // the item count begins at the last one.
        i = up ? i - 1 : i + 1;
        if (i < 0 || i >= n) return -1;
        if ((StateLocked(i) & want) == want) return i;
        if (want == 0) return i;
    }
}

UINT ListCtrl::GetSelectedCount() const {
    std::lock_guard g(mu_);
    UINT c = 0;
    const int n = CountLocked();
    for (int i = 0; i < n; ++i)
        if (StateLocked(i) & LVIS_SELECTED) ++c;
    return c;
}

int ListCtrl::GetSelectionMark() const {
    std::lock_guard g(mu_);
    return selectionMark_;
}

int ListCtrl::SetSelectionMark(int item) {
    std::lock_guard g(mu_);
    // After the swap, item holds the former mark, which is the return value. The new index is not
    // checked here, so SelectByUser tests its range before using it.
    std::swap(selectionMark_, item);
    return item;
}

bool ListCtrl::GetCheck(int item) const {
    // The state image index sits in bits 12 to 15: 1 is an empty box and 2 a checked one, so
    // 0x2000 shifted by 12 gives 2. An item with no state image reads as unchecked.
    return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool ListCtrl::SetCheck(int item, bool check) {
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void ListCtrl::SetItemCount(int count) {
    {
        std::lock_guard g(mu_);
        count = std::max(0, count);
        if (GetStyle() & LVS_OWNERDATA) {
            ownerCount_ = count;
            // States past the new end are dropped, so rows added by a later, larger count do not
            // come back selected.
            if (static_cast<int>(ownerStates_.size()) > count) ownerStates_.resize(static_cast<size_t>(count));
            if (selectionMark_ >= count) selectionMark_ = -1;
            top_ = ClampTopLocked(top_, count, 0);
            MarkAllDirtyLocked();
        } else {
            // For a list with stored items the count is only a hint for memory: nothing is added,
            // and neither redraw nor cache hint follows.
            items_.reserve(static_cast<size_t>(count));
            return;
        }
    }
    Changed();
    SendCacheHint();
}

bool ListCtrl::RedrawItems(int first, int last) {
    {
        std::lock_guard g(mu_);
        const int n = CountLocked();
        first = std::max(first, 0);
        // The range is cut to existing rows: 5 to 1000 in a list of 20 marks 5 to 19. When nothing
        // is left the answer is false.
        last = std::min(last, n - 1);
        if (first > last) return false;
        MarkDirtyLocked(first, last);
    }
    Changed();
    return true;
}

void ListCtrl::SendCacheHint() {
    if (!IsOwnerData() || !GetSafeHwnd()) return;
    // A hidden list announces nothing, except while OnShowWindow has set showing_.
    if (!(GetStyle() & WS_VISIBLE) && !showing_) return;
    // From another thread the whole step is repeated on the owner thread, so the range is worked
    // out from the state found there.
    if (!IsOwnerThread()) {
        RunOnOwner([this] { SendCacheHint(); });
        return;
    }
    const int perPage = GetCountPerPage();
    NMLVCACHEHINT hint;
    {
        std::lock_guard g(mu_);
        const int count = ownerCount_;
        if (count == 0) {
            hintFrom_ = hintTo_ = hintCount_ = -1;   // the next rows are announced afresh
            return;
        }
        hint.iFrom = std::min(top_, count - 1);
        // Takes in the partly visible row under the page, but stops at the last item: top_ 10 with
        // 20 per page and 25 items gives 10 to 24.
        hint.iTo = std::min(top_ + perPage, count - 1);
        // The same rows are not announced twice. The count is compared as well, so a list that
        // changed its size under the same rows does send a new hint.
        if (hint.iFrom == hintFrom_ && hint.iTo == hintTo_ && count == hintCount_) return;
        hintFrom_ = hint.iFrom;
        hintTo_ = hint.iTo;
        hintCount_ = count;
    }
    // Sent after the lock is released, because the handler usually loads rows and may call the
    // list.
    NotifyParent(hint.hdr, LVN_ODCACHEHINT);
}

int ListCtrl::FindItemByData(LPARAM data) const {
    std::lock_guard g(mu_);
    // A linear search for the first match. An owner-data list has no stored items and so answers
    // -1.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].data == data) return static_cast<int>(i);
    return -1;
}

bool ListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM param) {
    if (compare == nullptr) return false;
    return SortItems([compare, param](LPARAM a, LPARAM b) { return compare(a, b, param); });
}

bool ListCtrl::SortItems(const ListCompareFn& compare) {
    if (IsOwnerData() || !compare) return false;
    // The comparison is the caller's code: it runs without the lock, on a copy of the data.
    std::vector<std::pair<LPARAM, size_t>> keys;
    {
        std::lock_guard g(mu_);
        keys.reserve(items_.size());
        // Each key keeps the old index beside the data, so the items can be put in the new order
        // afterwards.
        for (size_t i = 0; i < items_.size(); ++i) keys.emplace_back(items_[i].data, i);
    }
    // Items that compare equal keep their order, so sorting by one column and then by another
    // leaves the first order within equal values.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    {
        std::lock_guard g(mu_);
        if (keys.size() != items_.size()) return false;   // changed meanwhile: leave it as it is
        std::vector<Item> sorted;
        sorted.reserve(items_.size());
        int mark = -1;
        for (size_t i = 0; i < keys.size(); ++i) {
            // The mark is an old index and is turned into the new place of the same item: when
            // item 2 ends up first, a mark of 2 becomes 0.
            if (static_cast<int>(keys[i].second) == selectionMark_) mark = static_cast<int>(i);
            // The whole Item moves, with its state and pictures, so the selection stays on the
            // same items and no state notification is needed.
            sorted.push_back(std::move(items_[keys[i].second]));
        }
        items_ = std::move(sorted);
        selectionMark_ = mark;
        MarkAllDirtyLocked();
    }
    Changed();
    return true;
}

// ---------------------------------------------------------------- colours and images

// Every row's colours change with a list colour: all rows go dirty.
COLORREF ListCtrl::SwapColor(COLORREF& field, COLORREF c) {
    std::lock_guard g(mu_);
    std::swap(field, c);
    MarkAllDirtyLocked();
    return c;
}
COLORREF ListCtrl::SetBkColor(COLORREF c) { return SwapColor(bk_, c); }
COLORREF ListCtrl::GetBkColor() const {
    std::lock_guard g(mu_);
    return bk_;
}
COLORREF ListCtrl::SetTextColor(COLORREF c) { return SwapColor(text_, c); }
COLORREF ListCtrl::GetTextColor() const {
    std::lock_guard g(mu_);
    return text_;
}
COLORREF ListCtrl::SetTextBkColor(COLORREF c) { return SwapColor(textBk_, c); }
COLORREF ListCtrl::GetTextBkColor() const {
    std::lock_guard g(mu_);
    return textBk_;
}

ImageList* ListCtrl::SetImageList(ImageList* list, int which) {
    std::lock_guard g(mu_);
    MarkAllDirtyLocked();
    // A value of `which` other than LVSIL_STATE means the small images. Only pointers are
    // exchanged, so the caller keeps ownership and must keep the ImageList alive while it is set.
    if (which == LVSIL_STATE) std::swap(stateImages_, list);
    else std::swap(smallImages_, list);
    return list;
}

ImageList* ListCtrl::GetImageList(int which) const {
    std::lock_guard g(mu_);
    return which == LVSIL_STATE ? stateImages_ : smallImages_;
}

// ---------------------------------------------------------------- geometry

int ListCtrl::HeaderHeight() const {
    // Without headings the rows start at the top of the client area; the row geometry and hit
    // tests rely on this 0.
    return (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : HeaderCtrl::kDefaultHeight;
}

RECT ListCtrl::GetHeaderRect() const {
    const RECT c = GetClientRect();
    return RECT{0, 0, c.right, HeaderHeight()};
}

int ListCtrl::GetCountPerPage() const {
    const int h = GetClientRect().Height() - HeaderHeight();
    // Counts whole rows only; callers that need the partly visible one too add 1.
    return std::max(0, h / kRowHeight);
}

int ListCtrl::ClampTopLocked(int top, int count, int perPage) const {
    // Callers that have no page size pass 0. At least one row is assumed, so a very small window
    // can still scroll to the last item.
    if (perPage <= 0) perPage = std::max(1, (GetClientRect().Height() - HeaderHeight()) / kRowHeight);
    // With 100 items and 20 per page the top goes up to 80; when all items fit, it is 0.
    return std::clamp(top, 0, std::max(0, count - perPage));
}

int ListCtrl::GetTopIndex() const {
    std::lock_guard g(mu_);
    return top_;
}

int ListCtrl::GetScrollPosX() const {
    std::lock_guard g(mu_);
    return scrollX_;
}

void ListCtrl::SetTopIndex(int top) {
    const int perPage = GetCountPerPage();
    {
        std::lock_guard g(mu_);
        top = ClampTopLocked(top, CountLocked(), perPage);
        // An unchanged top causes no redraw and no cache hint, which OnSize has to allow for.
        if (top == top_) return;
        top_ = top;
        MarkAllDirtyLocked();
    }
    Changed();
    SendCacheHint();
}

// GetScrollPosX takes mu_, and so does the change listener that the header may call, so this is
// called without holding the lock.
void ListCtrl::SyncHeaderOffset() { header_.SetScrollOffset(GetScrollPosX()); }

bool ListCtrl::EnsureVisible(int item, bool partialOk) {
    const int perPage = std::max(1, GetCountPerPage());
    int top;
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= CountLocked()) return false;
        top = top_;
    }
    (void)partialOk;   // rows are whole here: a row is either on the page or not
    // Moves as little as possible: with top 0 and 20 per page, item 25 gives top 6, which makes it
    // the last whole row.
    if (item < top) SetTopIndex(item);
    else if (item >= top + perPage) SetTopIndex(item - perPage + 1);
    return true;
}

bool ListCtrl::Scroll(SIZE size) {
    if (size.cy != 0) {
        // Pixels become rows, and a part row is rounded away from zero, so one pixel down moves a
        // row down and one pixel up a row up.
        const int lines = size.cy / kRowHeight + (size.cy % kRowHeight != 0 ? (size.cy > 0 ? 1 : -1) : 0);
        SetTopIndex(GetTopIndex() + lines);
    }
    if (size.cx != 0) {
        const int total = header_.GetTotalWidth();
        // The furthest offset puts the last column's right edge at the client's edge: 500 of
        // columns in 300 pixels leaves 200, and columns that fit leave 0.
        const int room = std::max(0, total - GetClientRect().Width());
        {
            std::lock_guard g(mu_);
            scrollX_ = std::clamp(scrollX_ + size.cx, 0, room);
            MarkAllDirtyLocked();
        }
        SyncHeaderOffset();
        Changed();
    }
    return true;
}

bool ListCtrl::GetItemRect(int item, RECT* rect, int code) const {
    if (rect == nullptr) return false;
    int top, scrollX;
    UINT ex;
    bool images;
    {
        std::lock_guard g(mu_);
        if (item < 0 || item >= CountLocked()) return false;
        top = top_;
        scrollX = scrollX_;
        ex = exStyle_;
        images = smallImages_ != nullptr;
    }
    // Rows off the page get a rectangle too, above the header area or below the window; the item
    // just above the top one starts at HeaderHeight() - kRowHeight.
    const int y = HeaderHeight() + (item - top) * kRowHeight;
    const RECT bounds{-scrollX, y, header_.GetTotalWidth() - scrollX, y + kRowHeight};
    RECT col0;
    // Without columns the first cell becomes a zero-width place at the start of the row, so the
    // rectangles below stay defined.
    if (!header_.GetItemRect(0, &col0)) col0 = RECT{-scrollX, 0, -scrollX, 0};
    // Starts at column 0's own place and not at the row's left edge, because the user may have
    // dragged that column elsewhere. From there come check box, icon and label, each of the first
    // two only if in use.
    int x = col0.left;
    if (ex & LVS_EX_CHECKBOXES) x += kIconWidth;
    const RECT icon{x, y, x + (images ? kIconWidth : 0), y + kRowHeight};
    // The max keeps the label from getting a negative width when the column is narrower than its
    // check box and icon.
    const RECT label{icon.right, y, std::max(icon.right, col0.right), y + kRowHeight};
    switch (code) {
        case LVIR_ICON: *rect = icon; break;
        case LVIR_LABEL: *rect = label; break;
        case LVIR_SELECTBOUNDS:
            *rect = (ex & LVS_EX_FULLROWSELECT) ? bounds : RECT{icon.left, y, label.right, y + kRowHeight};
            break;
        default: *rect = bounds; break;
    }
    return true;
}

bool ListCtrl::GetSubItemRect(int item, int subItem, int code, RECT* rect) const {
    if (rect == nullptr) return false;
    // For sub-item 0, LVIR_BOUNDS means the whole row, as on the platform. Code that wants the
    // first cell's text area asks for LVIR_LABEL, as Paint does.
    if (subItem == 0) return GetItemRect(item, rect, code);
    RECT row, col;
    if (!GetItemRect(item, &row, LVIR_BOUNDS) || !header_.GetItemRect(subItem, &col)) return false;
    *rect = RECT{col.left, row.top, col.right, row.bottom};
    // The picture's place is cut off at the column's right edge when the column is narrower than
    // an icon.
    if (code == LVIR_ICON) rect->right = std::min(rect->right, rect->left + kIconWidth);
    return true;
}

int ListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
    if (info == nullptr) return -1;
    // The answer is set to nothing hit first, so that an early return leaves no old values in the
    // caller's struct.
    info->iItem = -1;
    info->iSubItem = 0;
    info->flags = LVHT_NOWHERE;
    const POINT pt = info->pt;
    const RECT client = GetClientRect();
    if (pt.y < HeaderHeight()) {
        info->flags = LVHT_ABOVE;
        return -1;
    }
    if (pt.y >= client.bottom) {
        info->flags = LVHT_BELOW;
        return -1;
    }
    const int row = GetTopIndex() + (pt.y - HeaderHeight()) / kRowHeight;
    // Below the last item but inside the window the flags stay LVHT_NOWHERE.
    if (row >= GetItemCount()) return -1;
    HDHITTESTINFO ht;
    ht.pt = POINT{pt.x, 1};
    const std::vector<int> order = header_.GetOrderArray();
    int col = -1;
    for (int o : order) {
        RECT r;
        header_.GetItemRect(o, &r);
        // The header's rectangles already include the scroll offset, so the client x is compared
        // directly. A column of width 0 cannot satisfy both tests and is not hit.
        if (pt.x >= r.left && pt.x < r.right) col = o;
    }
    if (col < 0) {
        info->flags = LVHT_TORIGHT;
        return -1;
    }
    info->iItem = row;
    info->iSubItem = col;
    if (col == 0) {
        RECT icon, label;
        GetItemRect(row, &icon, LVIR_ICON);
        GetItemRect(row, &label, LVIR_LABEL);
        // The zones follow GetItemRect: left of the icon is the check box, up to icon.right the
        // icon, the rest the label. Without small images the icon has no width and that zone
        // vanishes.
        if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) && pt.x < icon.left) info->flags = LVHT_ONITEMSTATEICON;
        else if (pt.x < icon.right) info->flags = LVHT_ONITEMICON;
        else info->flags = LVHT_ONITEMLABEL;
    } else {
        info->flags = LVHT_ONITEMLABEL;
    }
    return row;
}

int ListCtrl::HitTest(LVHITTESTINFO* info) const {
    if (info == nullptr) return -1;
    const int row = SubItemHitTest(info);
    if (row < 0) return -1;
    // Without full-row selection only the first column's cell is the item.
    if (info->iSubItem != 0 && !(GetExtendedStyle() & LVS_EX_FULLROWSELECT)) {
        // Only the item is withdrawn; iSubItem still names the column that was found.
        info->iItem = -1;
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    return row;
}

int ListCtrl::HitTest(POINT pt, UINT* flags) const {
    LVHITTESTINFO info;
    info.pt = pt;
    const int r = HitTest(&info);
    if (flags != nullptr) *flags = info.flags;
    return r;
}

// ---------------------------------------------------------------- hooks and the read path

void ListCtrl::SetCustomDrawHook(ListCustomDrawHook hook) {
    std::lock_guard g(mu_);
    // Held by shared_ptr so that BuildRows can copy it under the lock and finish with it after a
    // replacement. An empty function is stored as null and switches the hook off.
    cdHook_ = hook ? std::make_shared<const ListCustomDrawHook>(std::move(hook)) : nullptr;
    MarkAllDirtyLocked();
}

void ListCtrl::SetDisplayInfoHook(ListDisplayInfoHook hook) {
    std::lock_guard g(mu_);
    diHook_ = hook ? std::make_shared<const ListDisplayInfoHook>(std::move(hook)) : nullptr;
    MarkAllDirtyLocked();
}

void ListCtrl::SetCustomDrawNotify(bool on) {
    std::lock_guard g(mu_);
    cdNotify_ = on;
}

void ListCtrl::CopyRowTexts(int first, int count, std::vector<std::vector<std::string>>& out) const {
    std::lock_guard g(mu_);
    const int n = CountLocked();
    // The end is worked out before first is raised to 0, so first -2 with count 5 gives rows 0 to
    // 2, not 0 to 4.
    const int last = std::min(n, first + std::max(0, count));
    first = std::max(0, first);
    out.resize(static_cast<size_t>(std::max(0, last - first)));
    for (int i = first; i < last; ++i) {
        auto& dst = out[static_cast<size_t>(i - first)];
        if (i < static_cast<int>(items_.size())) {
            const auto& src = items_[static_cast<size_t>(i)].sub;
            dst.resize(src.size());
            for (size_t c = 0; c < src.size(); ++c) dst[c].assign(src[c]);   // keeps each cell's storage
        } else {
            // Owner-data texts are not fetched here; such rows come back with no cells.
            dst.clear();
        }
    }
}

std::vector<ListRow> ListCtrl::GetRows(int first, int count) {
    RecordingDC dc(GetClientRect().Size());
    // The same base font as in Paint, so BuildRows judges which cells have a font of their own in
    // the same way.
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    std::vector<ListRow> rows;
    // Away from the owner thread the parent is not asked, so only the hooks shape these rows.
    BuildRows(dc, first, count, IsOwnerThread(), rows);
    return rows;
}

// Fills the rows in two phases. Stored texts, states and data are copied under mu_; then
// owner-data texts, notifications and the hook run without it, because they are outside code that
// may call the list. When a handler destroys the window it returns at once, leaving the remaining
// rows without their styles, so callers must check the window before using them.
void ListCtrl::BuildRows(DC& dc, int first, int count, bool allowMessages, std::vector<ListRow>& rows) {
    const int cols = std::max(1, header_.GetItemCount());
    const bool ownerData = IsOwnerData();
    std::shared_ptr<const ListCustomDrawHook> hook;
    COLORREF defText, defBk;
    bool notify;
    {
        std::lock_guard g(mu_);
        const bool subImages = (exStyle_ & LVS_EX_SUBITEMIMAGES) != 0;
        const int n = CountLocked();
        first = std::max(0, first);
        const int last = std::min(n, first + std::max(0, count));
        // GetRows and Paint pass an empty vector, so cells with no stored text or picture keep the
        // defaults of ListCell.
        rows.resize(static_cast<size_t>(std::max(0, last - first)));
        for (int i = first; i < last; ++i) {
            ListRow& r = rows[static_cast<size_t>(i - first)];
            r.item = i;
            r.state = StateLocked(i);
            r.data = DataLocked(i);
            // Each row gets one cell per column, and at least one, however few texts it stores;
            // cells[0] can therefore be used without a test.
            r.cells.resize(static_cast<size_t>(cols));
            if (!ownerData) {
                const Item& it = items_[static_cast<size_t>(i)];
                for (size_t c = 0; c < it.sub.size() && c < r.cells.size(); ++c) r.cells[c].text = it.sub[c];
                r.cells[0].image = it.image;
                if (subImages)
                    for (size_t c = 1; c < it.subImages.size() && c < r.cells.size(); ++c)
                        r.cells[c].image = it.subImages[c];
            }
        }
        hook = cdHook_;
        defText = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
        // A text background of CLR_DEFAULT or CLR_NONE falls back to the list's background, and
        // CLR_NONE there to the window colour.
        defBk = textBk_ == CLR_DEFAULT || textBk_ == CLR_NONE ? (bk_ == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk_) : textBk_;
        notify = cdNotify_ && allowMessages && GetSafeHwnd() && GetParent() != nullptr;
    }
    if (ownerData)
        for (ListRow& r : rows)
            for (int c = 0; c < cols; ++c) r.cells[static_cast<size_t>(c)].text = TextOf(r.item, c, allowMessages);

    const HWND self = GetSafeHwnd();
    NMLVCUSTOMDRAW cd;
    cd.nmcd.hdc = &dc;
    LRESULT r0 = CDRF_DODEFAULT;
    if (notify) {
        // Each answer opens the next level: CDRF_NOTIFYITEMDRAW here leads to a call per row, and
        // CDRF_NOTIFYSUBITEMDRAW from a row leads to a call per cell.
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.rc = GetClientRect();
        r0 = NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!FromHandle(self)) return;
    }
    const Font baseFont = dc.GetCurrentFont();
    for (ListRow& row : rows) {
        UINT cdis = 0;
        if (row.state & LVIS_SELECTED) cdis |= CDIS_SELECTED;
        if (row.state & LVIS_FOCUSED) cdis |= CDIS_FOCUS;
        ListCellStyle item;
        item.textColor = defText;
        item.bkColor = defBk;
        LRESULT ri = CDRF_DODEFAULT;
        if (notify && (r0 & CDRF_NOTIFYITEMDRAW)) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            cd.nmcd.dwItemSpec = static_cast<uintptr_t>(row.item);
            cd.nmcd.uItemState = cdis;
            cd.nmcd.lItemlParam = row.data;
            GetItemRect(row.item, &cd.nmcd.rc, LVIR_BOUNDS);
            cd.iSubItem = 0;
            // The colours go in filled, so a handler that leaves them alone gets the list's own
            // colours back.
            cd.clrText = defText;
            cd.clrTextBk = defBk;
            ri = NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
            if (!FromHandle(self)) return;
            item.textColor = Resolve(cd.clrText, defText);
            item.bkColor = Resolve(cd.clrTextBk, defBk);
            if (ri & CDRF_NEWFONT) item.font = dc.GetCurrentFont();
            // The handler may alter the drawing state: clearing CDIS_SELECTED makes Paint draw the
            // row as unselected, while row.state keeps the real selection.
            cdis = cd.nmcd.uItemState;
            row.skipDefault = (ri & CDRF_SKIPDEFAULT) != 0;
        }
        // A sub-item of -1 stands for the whole row. The hook runs after the notification, so its
        // colours and font win over the parent's.
        if (hook) (*hook)(row.item, -1, row.data, row.state, item);
        row.drawState = cdis;
        for (int c = 0; c < cols; ++c) {
            ListCell& cell = row.cells[static_cast<size_t>(c)];
            // Each cell starts from the row's style, so what was set for the row holds until the
            // cell's own handler or hook changes it.
            ListCellStyle st = item;
            if (notify && (ri & CDRF_NOTIFYSUBITEMDRAW)) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cd.nmcd.uItemState = cdis;
                cd.iSubItem = c;
                cd.clrText = item.textColor;
                cd.clrTextBk = item.bkColor;
                GetSubItemRect(row.item, c, LVIR_BOUNDS, &cd.nmcd.rc);
                const LRESULT rs = NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (!FromHandle(self)) return;
                st.textColor = Resolve(cd.clrText, item.textColor);
                st.bkColor = Resolve(cd.clrTextBk, item.bkColor);
                if (rs & CDRF_NEWFONT) st.font = dc.GetCurrentFont();
                if (rs & CDRF_NOTIFYPOSTPAINT) {
                    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
                    NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
                    if (!FromHandle(self)) return;
                }
            }
            if (hook) (*hook)(row.item, c, row.data, row.state, st);
            cell.textColor = Resolve(st.textColor, defText);
            cell.bkColor = Resolve(st.bkColor, defBk);
            // A font is recorded only when it differs from the base one, so Paint changes fonts
            // just for the cells that need it.
            if (st.font && !(*st.font == baseFont)) cell.font = st.font;
        }
        if (notify && (ri & CDRF_NOTIFYPOSTPAINT)) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            cd.iSubItem = 0;
            NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
            if (!FromHandle(self)) return;
        }
    }
    if (notify && (r0 & CDRF_NOTIFYPOSTPAINT)) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = GetClientRect();
        NotifyParent(cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// ---------------------------------------------------------------- window

int ListCtrl::OnCreate(CREATESTRUCT* cs) {
    if (Control::OnCreate(cs) == -1) return -1;
    const DWORD style = WS_CHILD | ((cs->style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE);
    // The header window is created even under LVS_NOCOLUMNHEADER, then without WS_VISIBLE, because
    // the columns are kept in it.
    if (!header_.Create(this, RECT{0, 0, cs->cx, HeaderCtrl::kDefaultHeight}, 0, style)) return -1;
    return 0;
}

void ListCtrl::OnSize(UINT type, int cx, int cy) {
    Control::OnSize(type, cx, cy);
    if (header_.GetSafeHwnd()) header_.MoveWindow(0, 0, cx, HeaderCtrl::kDefaultHeight);
    // Setting the same top again clamps it to the new height: with 100 rows at top 80, a page
    // growing from 20 to 30 rows gives top 70.
    SetTopIndex(GetTopIndex());
    {
        std::lock_guard g(mu_);
        // SetTopIndex returns early when the top still fits, so the rows are marked here in either
        // case.
        MarkAllDirtyLocked();
    }
    SendCacheHint();   // more or fewer rows shown
}

void ListCtrl::OnShowWindow(bool show, UINT status) {
    Control::OnShowWindow(show, status);
    if (!show || !IsOwnerData()) return;
    {
        std::lock_guard g(mu_);
        // No real range or count is -1, so the comparison in SendCacheHint fails and the hint goes
        // out again.
        hintFrom_ = hintTo_ = hintCount_ = -1;   // whatever was announced before the list hid
    }
    // The window may not carry WS_VISIBLE yet at this point; the flag lets SendCacheHint pass that
    // test for this one call.
    showing_ = true;
    SendCacheHint();
    showing_ = false;
}

bool ListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Only the list's own header is handled below; notifications from other children go to the
    // base class.
    if (hdr == nullptr || !header_.GetSafeHwnd() || hdr->hwndFrom != header_.GetSafeHwnd())
        return Control::OnNotify(wParam, lParam, result);
    LRESULT dummy = 0;
    LRESULT* res = result != nullptr ? result : &dummy;
    const HWND self = GetSafeHwnd();
    Wnd* parent = GetParent();
    *res = parent != nullptr ? pf::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, wParam, lParam) : 0;
    // The parent's handler may have destroyed the list; the message still counts as handled.
    if (!FromHandle(self)) return true;
    const auto* nm = reinterpret_cast<const NMHEADER*>(lParam);
    if ((hdr->code == HDN_ITEMCLICKA || hdr->code == HDN_ITEMCLICKW) && !(GetStyle() & LVS_NOSORTHEADER)) {
        NMLISTVIEW lv;
        // Carries the column's index and not its display place, so it stays right after columns
        // are rearranged.
        lv.iSubItem = nm->iItem;
        NotifyParent(lv.hdr, LVN_COLUMNCLICK);
    } else if ((hdr->code == HDN_DIVIDERDBLCLICKA || hdr->code == HDN_DIVIDERDBLCLICKW) && *res == 0) {
        // Fits the column to its contents; a parent that answers nonzero to the double click
        // prevents it.
        SetColumnWidth(nm->iItem, LVSCW_AUTOSIZE);
    }
    return true;
}

void ListCtrl::SelectByUser(int item, bool ctrl, bool shift, bool moveFocusOnly) {
    const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
    // With the modifiers dropped, a click in a single-selection list ends in the plain branch and
    // replaces the selection.
    if (single) ctrl = shift = false;
    std::vector<Change> changes;
    {
        std::lock_guard g(mu_);
        const int n = CountLocked();
        if (item >= n) return;
        if (item < 0) {
            // A click on empty space clears the selection, but with Ctrl held it is left as it is.
            if (!ctrl) ApplyStateLocked(-1, 0, LVIS_SELECTED, changes);
        } else if (moveFocusOnly) {
            ApplyStateLocked(item, LVIS_FOCUSED, LVIS_FOCUSED, changes);
        } else if (shift) {
            // The range starts at the mark, or at the item itself when the mark is unset or past
            // the end. Shift does not move the mark, so with mark 3 a click on 6 selects 3 to 6,
            // and one on 1 then selects 1 to 3.
            const int anchor = selectionMark_ >= 0 && selectionMark_ < n ? selectionMark_ : item;
            const int lo = std::min(anchor, item), hi = std::max(anchor, item);
            for (int i = 0; i < n; ++i) {
                const bool in = i >= lo && i <= hi;
                // Items outside the range are deselected unless Ctrl is held as well, which adds
                // the range to the selection.
                if (in) ApplyStateLocked(i, LVIS_SELECTED, LVIS_SELECTED, changes);
                else if (!ctrl) ApplyStateLocked(i, 0, LVIS_SELECTED, changes);
            }
            ApplyStateLocked(item, LVIS_FOCUSED, LVIS_FOCUSED, changes);
        } else if (ctrl) {
            const UINT now = StateLocked(item) & LVIS_SELECTED;
            // Selection and focus change in one call, so the item yields a single record and a
            // single notification.
            ApplyStateLocked(item, (now ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, changes);
            selectionMark_ = item;
        } else {
            // The clicked item is skipped, so clicking a selected one does not report it as
            // deselected and selected again.
            for (int i = 0; i < n; ++i)
                if (i != item && (StateLocked(i) & LVIS_SELECTED)) ApplyStateLocked(i, 0, LVIS_SELECTED, changes);
            ApplyStateLocked(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, changes);
            selectionMark_ = item;
        }
    }
    // Reported after the lock is released, as the parent's handlers commonly read the selection
    // back.
    SendItemChanged(changes);
}

void ListCtrl::SendItemNotify(UINT code, int item, int subItem, POINT pt, UINT keyFlags) {
    NMITEMACTIVATE nm;
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = pt;
    nm.uKeyFlags = keyFlags;
    // An item of -1 stands for empty space and has no data to send.
    if (item >= 0) nm.lParam = GetItemData(item);
    NotifyParent(nm.hdr, code);
}

void ListCtrl::OnLButtonDown(UINT flags, POINT pt) {
    const HWND self = GetSafeHwnd();
    SetFocus();
    // Moving the focus can run handlers that destroy the window, so the handle is looked up before
    // members are used again.
    if (!FromHandle(self)) return;
    LVHITTESTINFO ht;
    ht.pt = pt;
    const int item = HitTest(&ht);
    // The item is tested first because the platform gives LVHT_ABOVE and LVHT_ONITEMSTATEICON the
    // same value. A click on the check box toggles it and leaves the selection alone.
    if (item >= 0 && ht.flags == LVHT_ONITEMSTATEICON) {
        SetCheck(item, !GetCheck(item));
    } else {
        SelectByUser(item, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0, false);
    }
    // The press is remembered until OnMouseMove turns it into a drag or OnLButtonUp into a click.
    // The capture brings those messages here even when the mouse leaves the window.
    pressed_ = true;
    pressItem_ = item;
    pressPt_ = pt;
    SetCapture();
}

void ListCtrl::OnMouseMove(UINT, POINT pt) {
    if (!pressed_ || pressItem_ < 0) return;
    // A drag starts beyond 4 pixels on either axis: 4 is still a click, 5 is a drag.
    if (std::abs(pt.x - pressPt_.x) <= 4 && std::abs(pt.y - pressPt_.y) <= 4) return;
    // Cleared before the notification, so the button's release is not reported as a click too.
    pressed_ = false;
    if (GetCapture() == this) ReleaseCapture();
    NMLISTVIEW nm;
    nm.iItem = pressItem_;
    // The point of the press, which lies on the dragged item, and not the present mouse position.
    nm.ptAction = pressPt_;
    nm.lParam = GetItemData(pressItem_);
    NotifyParent(nm.hdr, LVN_BEGINDRAG);
}

void ListCtrl::OnLButtonUp(UINT, POINT) {
    if (!pressed_) return;
    pressed_ = false;
    if (GetCapture() == this) ReleaseCapture();
    LVHITTESTINFO ht;
    // The click is reported where the button went down. That point is tested again because only
    // the item, not its column, was stored.
    ht.pt = pressPt_;
    SubItemHitTest(&ht);
    SendItemNotify(NM_CLICK, pressItem_, ht.iSubItem, pressPt_);
}

void ListCtrl::OnLButtonDblClk(UINT flags, POINT pt) {
    LVHITTESTINFO ht;
    ht.pt = pt;
    const int item = HitTest(&ht);
    // On the check box the selection stays as it is, as with a single click there.
    if (item >= 0 && ht.flags != LVHT_ONITEMSTATEICON)
        SelectByUser(item, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0, false);
    const HWND self = GetSafeHwnd();
    SubItemHitTest(&ht);
    // Empty space also sends NM_DBLCLK, with item -1 and sub-item 0. LVN_ITEMACTIVATE follows only
    // for an item, and only if the first handler left the window alive.
    SendItemNotify(NM_DBLCLK, item, item >= 0 ? ht.iSubItem : 0, pt);
    if (item >= 0 && FromHandle(self)) SendItemNotify(LVN_ITEMACTIVATE, item, ht.iSubItem, pt);
}

void ListCtrl::OnRButtonDown(UINT, POINT pt) {
    const HWND self = GetSafeHwnd();
    SetFocus();
    if (!FromHandle(self)) return;
    LVHITTESTINFO ht;
    ht.pt = pt;
    const int item = HitTest(&ht);
    // A right click inside a multiple selection keeps it, so a menu can act on all of it. An
    // unselected item becomes the only one selected, and empty space changes nothing.
    if (item >= 0 && !GetItemState(item, LVIS_SELECTED)) SelectByUser(item, false, false, false);
    SubItemHitTest(&ht);
    SendItemNotify(NM_RCLICK, item, item >= 0 ? ht.iSubItem : 0, pt);
}

void ListCtrl::MoveFocusByKey(int item, bool ctrl, bool shift) {
    // Ctrl alone moves only the focus and leaves the selection; Shift, with or without Ctrl,
    // extends from the mark.
    SelectByUser(item, ctrl, shift, ctrl && !shift);
    EnsureVisible(item, false);
}

void ListCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const HWND self = GetSafeHwnd();
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<uint16_t>(vk);
    // The parent hears of the key before the list acts on it, even when the list is empty.
    NotifyParent(kd.hdr, LVN_KEYDOWN);
    if (!FromHandle(self)) return;
    const int n = GetItemCount();
    if (n == 0) return Control::OnKeyDown(vk, repeat, flags);
    // GetKeyState is negative while the key is held down.
    const bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    const int focus = GetNextItem(-1, LVNI_FOCUSED);
    const int page = std::max(1, GetCountPerPage());
    int target = -2;
    switch (vk) {
        // Without a focused item the arrow and page keys go to the first item.
        case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
        case VK_DOWN: target = focus < 0 ? 0 : focus + 1; break;
        case VK_PRIOR: target = focus < 0 ? 0 : focus - page; break;
        case VK_NEXT: target = focus < 0 ? 0 : focus + page; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        case VK_SPACE:
            if (focus < 0) return;
            if (GetExtendedStyle() & LVS_EX_CHECKBOXES) {
                // The new value comes from the focused item and is given to every selected one, so
                // a mixed selection ends up all checked or all unchecked.
                const bool check = !GetCheck(focus);
                for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
                    SetCheck(i, check);
                // A focused item outside the selection was not reached by the loop, so it is
                // switched separately.
                if (!GetItemState(focus, LVIS_SELECTED)) SetCheck(focus, check);
            } else if (ctrl) {
                SelectByUser(focus, true, false, false);
            }
            return;
        default:
            return Control::OnKeyDown(vk, repeat, flags);
    }
    // Page Down near the end lands on the last item and Page Up near the start on the first; n is
    // at least 1 here.
    MoveFocusByKey(std::clamp(target, 0, n - 1), ctrl, shift);
}

void ListCtrl::OnVScroll(UINT code, UINT pos, Wnd*) {
    const int top = GetTopIndex();
    const int page = std::max(1, GetCountPerPage());
    switch (code) {
        case SB_LINEUP: SetTopIndex(top - 1); break;
        case SB_LINEDOWN: SetTopIndex(top + 1); break;
        case SB_PAGEUP: SetTopIndex(top - page); break;
        case SB_PAGEDOWN: SetTopIndex(top + page); break;
        case SB_THUMBPOSITION:
        // The thumb position is taken as a row index.
        case SB_THUMBTRACK: SetTopIndex(static_cast<int>(pos)); break;
        case SB_TOP: SetTopIndex(0); break;
        // The item count lies past the last allowed top, and SetTopIndex brings it back to the
        // last full page.
        case SB_BOTTOM: SetTopIndex(GetItemCount()); break;
        default: break;
    }
}

void ListCtrl::OnHScroll(UINT code, UINT pos, Wnd*) {
    const int x = GetScrollPosX();
    const int page = std::max(1, GetClientRect().Width());
    switch (code) {
        case SB_LINELEFT: Scroll(SIZE{-8, 0}); break;
        case SB_LINERIGHT: Scroll(SIZE{8, 0}); break;
        case SB_PAGELEFT: Scroll(SIZE{-page, 0}); break;
        case SB_PAGERIGHT: Scroll(SIZE{page, 0}); break;
        case SB_THUMBPOSITION:
        // Scroll takes a distance, so the thumb's absolute position is turned into one: at offset
        // 50, a thumb at 80 scrolls by 30.
        case SB_THUMBTRACK: Scroll(SIZE{static_cast<int>(pos) - x, 0}); break;
        default: break;
    }
}

bool ListCtrl::OnMouseWheel(UINT, short delta, POINT) {
    // One notch of 120 moves three rows, a positive delta towards the start; SetTopIndex keeps the
    // result in range.
    SetTopIndex(GetTopIndex() - delta / 120 * 3);
    return true;
}

UINT ListCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void ListCtrl::Paint(DC& dc) {
    const RECT client = GetClientRect();
    COLORREF bk = GetBkColor();
    if (bk == CLR_NONE || bk == CLR_DEFAULT) bk = GetSysColor(COLOR_WINDOW);
    dc.FillSolidRect(client, bk);
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    std::vector<ListRow> rows;
    // One row more than the page holds covers the partly visible one at the bottom.
    BuildRows(dc, GetTopIndex(), GetCountPerPage() + 1, true, rows);
    // The custom-draw handlers run inside BuildRows and may have destroyed the window.
    if (!GetSafeHwnd()) return;
    const DWORD ex = GetExtendedStyle();
    // The selection is highlighted only while the list has the focus, unless LVS_SHOWSELALWAYS is
    // set.
    const bool showSel = (GetStyle() & LVS_SHOWSELALWAYS) || GetFocus() == this;
    ImageList* const images = GetImageList(LVSIL_SMALL);
    const std::vector<int> order = header_.GetOrderArray();
    std::vector<LVCOLUMN> cols(order.size());
    // cols goes by column index and order by display place, so the loop below looks up the format
    // with the index it takes from order.
    for (size_t c = 0; c < cols.size(); ++c) GetColumn(static_cast<int>(c), &cols[c]);
    dc.SetBkMode(TRANSPARENT);
    for (const ListRow& row : rows) {
        // The handler answered CDRF_SKIPDEFAULT, so texts, check box and icon of this row are all
        // left to it.
        if (row.skipDefault) continue;
        const bool selected = showSel && (row.drawState & CDIS_SELECTED);
        for (int c : order) {
            RECT r;
            // For column 0 LVIR_BOUNDS would be the whole row, so its label area is asked for
            // instead.
            if (!GetSubItemRect(row.item, c, c == 0 ? LVIR_LABEL : LVIR_BOUNDS, &r)) continue;
            const ListCell& cell = row.cells[static_cast<size_t>(c)];
            // The first column always shows the highlight; the other cells do so only with
            // full-row selection.
            const bool hi = selected && (c == 0 || (ex & LVS_EX_FULLROWSELECT));
            dc.FillSolidRect(r, hi ? GetSysColor(COLOR_HIGHLIGHT) : cell.bkColor);
            dc.SetTextColor(hi ? GetSysColor(COLOR_HIGHLIGHTTEXT) : cell.textColor);
            if (cell.font) dc.SelectObject(*cell.font);
            RECT t = r.Inflated(-kCellPadding, 0);
            if (c > 0 && cell.image >= 0 && images != nullptr) {
                // A cell's own picture at its left, its text after it (BuildRows left it only
                // under LVS_EX_SUBITEMIMAGES).
                RECT icon;
                GetSubItemRect(row.item, c, LVIR_ICON, &icon);
                images->Draw(&dc, cell.image, icon.TopLeft(), ILD_TRANSPARENT);
                // The text starts after the picture, and the max keeps it from moving left of its
                // normal inset.
                t.left = std::max(t.left, icon.right + kCellPadding);
            }
            const int fmt = cols[static_cast<size_t>(c)].fmt & LVCFMT_JUSTIFYMASK;
            const unsigned align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            dc.DrawText(cell.text, &t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            // Back to the base font, or the next cells without a font of their own would be drawn
            // in this one.
            if (cell.font) dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
            if (ex & LVS_EX_GRIDLINES) {
                // The lines take the cell's own last pixel column and row, and are drawn after the
                // text so that they stay on top.
                dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNFACE));
                dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_BTNFACE));
            }
        }
        if (ex & LVS_EX_CHECKBOXES) {
            RECT box;
            GetItemRect(row.item, &box, LVIR_BOUNDS);
            RECT col0;
            header_.GetItemRect(0, &col0);
            // A box of 10 by 10, set 3 pixels into column 0. The left edge comes from the header,
            // as the row's bounds start at whichever column is shown first. The check mark, inset
            // by 2 on each side, fills 6 by 6.
            box = MakeRect(col0.left + 3, box.top + 3, 10, 10);
            dc.FrameRect(box, Brush(GetSysColor(COLOR_WINDOWTEXT)));
            if ((row.state >> 12) == 2) dc.FillSolidRect(box.Inflated(-2, -2), GetSysColor(COLOR_WINDOWTEXT));
        }
        if (images != nullptr && row.cells[0].image >= 0) {
            RECT icon;
            // The item's own picture goes to its LVIR_ICON place, between the check box and the
            // label.
            GetItemRect(row.item, &icon, LVIR_ICON);
            images->Draw(&dc, row.cells[0].image, icon.TopLeft(), ILD_TRANSPARENT);
        }
    }
}

}  // namespace pf
