/*
 * Keeps the columns of a header bar and lets the user resize, reorder and click them. items_ holds
 * the columns by index, and order_ lists those indices from left to right; order_ has to remain a
 * permutation of 0 to n-1, because positions are found by walking it and adding up widths from
 * -offset_. A press chooses a mode, mouse moves act on it and the release ends it, with the parent
 * able to refuse steps by a nonzero answer. mu_ guards the column data, and methods ending in
 * Locked expect it to be held already.
 */
#include "platform/ui/controls/HeaderCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ImageList.h"

namespace pf {

int HeaderCtrl::GetItemCount() const {
    std::lock_guard g(mu_);
    return static_cast<int>(items_.size());
}

int HeaderCtrl::InsertItem(int index, const HDITEM& hi) {
    {
        std::lock_guard g(mu_);
        const int n = static_cast<int>(items_.size());
        if (index < 0) return -1;
        // An index past the end appends, while a negative one was refused above.
        index = std::min(index, n);
        Item it;
        if (hi.mask & HDI_TEXT) it.text = hi.text;
        if (hi.mask & HDI_WIDTH) it.width = std::max(0, hi.cxy);
        if (hi.mask & HDI_FORMAT) it.fmt = hi.fmt;
        if (hi.mask & HDI_LPARAM) it.lParam = hi.lParam;
        if (hi.mask & HDI_IMAGE) it.image = hi.iImage;
        items_.insert(items_.begin() + index, std::move(it));
        // Indices at or after the new one move up before it is added. With order {2,0,1},
        // inserting at index 1 first gives {3,0,2}, then {3,1,0,2}. Without the shift, two places
        // would name the same column.
        for (int& o : order_)
            if (o >= index) ++o;
        int place = static_cast<int>(order_.size());
        // The wanted place is limited to the current ends. Without HDI_ORDER, the new column takes
        // the place equal to its index.
        if (hi.mask & HDI_ORDER) place = std::clamp(hi.iOrder, 0, place);
        else place = std::min(index, place);
        order_.insert(order_.begin() + place, index);
    }
    Touched();
    return index;
}

bool HeaderCtrl::DeleteItem(int index) {
    {
        std::lock_guard g(mu_);
        if (index < 0 || index >= static_cast<int>(items_.size())) return false;
        items_.erase(items_.begin() + index);
        // The reverse of the insertion: deleting index 0 from {2,0,1} leaves {2,1}, which is then
        // renumbered to {1,0}.
        std::erase(order_, index);
        for (int& o : order_)
            if (o > index) --o;
    }
    Touched();
    return true;
}

bool HeaderCtrl::GetItem(int index, HDITEM* hi) const {
    std::lock_guard g(mu_);
    if (hi == nullptr || index < 0 || index >= static_cast<int>(items_.size())) return false;
    const Item& it = items_[static_cast<size_t>(index)];
    // A mask of 0 asks for all fields.
    const UINT m = hi->mask == 0 ? ~0u : hi->mask;
    if (m & HDI_TEXT) hi->text = it.text;
    if (m & HDI_WIDTH) hi->cxy = it.width;
    if (m & HDI_FORMAT) hi->fmt = it.fmt;
    if (m & HDI_LPARAM) hi->lParam = it.lParam;
    if (m & HDI_IMAGE) hi->iImage = it.image;
    if (m & HDI_ORDER)
        hi->iOrder = static_cast<int>(std::find(order_.begin(), order_.end(), index) - order_.begin());
    return true;
}

bool HeaderCtrl::SetItem(int index, const HDITEM& hi) {
    {
        std::lock_guard g(mu_);
        if (index < 0 || index >= static_cast<int>(items_.size())) return false;
        Item& it = items_[static_cast<size_t>(index)];
        if (hi.mask & HDI_TEXT) it.text = hi.text;
        if (hi.mask & HDI_WIDTH) it.width = std::max(0, hi.cxy);
        if (hi.mask & HDI_FORMAT) it.fmt = hi.fmt;
        if (hi.mask & HDI_LPARAM) it.lParam = hi.lParam;
        if (hi.mask & HDI_IMAGE) it.image = hi.iImage;
        if (hi.mask & HDI_ORDER) {
            // Taken out before the place is limited, so iOrder means the place in the finished
            // list. Moving column 0 of {0,1,2} to place 2 goes through {1,2} to {1,2,0}.
            std::erase(order_, index);
            const int place = std::clamp(hi.iOrder, 0, static_cast<int>(order_.size()));
            order_.insert(order_.begin() + place, index);
        }
    }
    Touched();
    return true;
}

int HeaderCtrl::GetItemWidth(int index) const {
    std::lock_guard g(mu_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
    return items_[static_cast<size_t>(index)].width;
}

bool HeaderCtrl::SetItemWidth(int index, int width) {
    HDITEM hi;
    hi.mask = HDI_WIDTH;
    hi.cxy = width;
    return SetItem(index, hi);
}

std::vector<int> HeaderCtrl::GetOrderArray() const {
    std::lock_guard g(mu_);
    return order_;
}

bool HeaderCtrl::GetOrderArray(int* order, int count) const {
    std::lock_guard g(mu_);
    // The count must match exactly; a larger buffer is refused too, and nothing is copied.
    if (order == nullptr || count != static_cast<int>(order_.size())) return false;
    std::copy(order_.begin(), order_.end(), order);
    return true;
}

bool HeaderCtrl::SetOrderArray(const std::vector<int>& order) {
    {
        std::lock_guard g(mu_);
        if (order.size() != items_.size()) return false;
        // Sorting a copy shows whether each index occurs exactly once: {2,0,1} sorts to 0,1,2 and
        // passes, while {0,0,2} fails at the second entry. Anything else in order_ would make the
        // lookups into items_ run out of range or lose a column.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != static_cast<int>(i)) return false;
        order_ = order;
    }
    Touched();
    return true;
}

// The inverse of IndexToOrder. With order {2,0,1}, place 0 holds column 2, and column 0 stands at
// place 1.
int HeaderCtrl::OrderToIndex(int order) const {
    std::lock_guard g(mu_);
    if (order < 0 || order >= static_cast<int>(order_.size())) return -1;
    return order_[static_cast<size_t>(order)];
}

int HeaderCtrl::IndexToOrder(int index) const {
    std::lock_guard g(mu_);
    auto it = std::find(order_.begin(), order_.end(), index);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

// Adds up the widths of the columns shown before this one. With offset 30, order {1,0} and column
// 1 being 80 wide, column 0 starts at -30 + 80 = 50. The result is negative for a column scrolled
// off to the left.
int HeaderCtrl::LeftOfLocked(int index) const {
    int x = -offset_;
    for (int o : order_) {
        if (o == index) return x;
        x += items_[static_cast<size_t>(o)].width;
    }
    return x;
}

bool HeaderCtrl::GetItemRect(int index, RECT* rect) const {
    // Read before the lock is taken, so no window call is made while mu_ is held.
    const RECT client = GetClientRect();
    std::lock_guard g(mu_);
    if (rect == nullptr || index < 0 || index >= static_cast<int>(items_.size())) return false;
    const int left = LeftOfLocked(index);
    *rect = RECT{left, 0, left + items_[static_cast<size_t>(index)].width,
                 client.bottom > 0 ? client.bottom : kDefaultHeight};
    return true;
}

int HeaderCtrl::DividerAtLocked(int x) const {
    // The rightmost divider within reach wins, so a zero-width column can be pulled open.
    int right = -offset_;
    // A divider belongs to the column on its left. The walk goes on after a match, so if a
    // zero-width column follows one that ends at 100, both edges are at 100 and the zero-width one
    // is returned. Widths are not negative, so the edges never move back and the loop may stop
    // once one lies beyond reach.
    int found = -1;
    for (int o : order_) {
        right += items_[static_cast<size_t>(o)].width;
        if (std::abs(x - right) <= kDividerSlop) found = o;
        else if (right - kDividerSlop > x) break;
    }
    return found;
}

int HeaderCtrl::ItemAtLocked(int x) const {
    int left = -offset_;
    for (int o : order_) {
        const int w = items_[static_cast<size_t>(o)].width;
        // The left edge counts and the right one does not, so neighbours share no pixel and a
        // zero-width column is not hit.
        if (x >= left && x < left + w) return o;
        left += w;
    }
    return -1;
}

int HeaderCtrl::HitTest(HDHITTESTINFO* info) const {
    std::lock_guard g(mu_);
    if (info == nullptr) return -1;
    info->flags = HHT_NOWHERE;
    info->iItem = -1;
    // Dividers are tried first, because their reach overlaps the columns on both sides; the other
    // way round, most of that reach would report a column.
    if (const int d = DividerAtLocked(info->pt.x); d >= 0) {
        info->flags = HHT_ONDIVIDER;
        info->iItem = d;
    } else if (const int i = ItemAtLocked(info->pt.x); i >= 0) {
        info->flags = HHT_ONHEADER;
        info->iItem = i;
    }
    return info->iItem;
}

void HeaderCtrl::SetScrollOffset(int offset) {
    {
        std::lock_guard g(mu_);
        if (offset_ == offset) return;
        offset_ = offset;
    }
    // Scrolling asks for a repaint but does not call the listener, unlike the changes that go
    // through Touched.
    Changed();
}

int HeaderCtrl::GetScrollOffset() const {
    std::lock_guard g(mu_);
    return offset_;
}

int HeaderCtrl::GetTotalWidth() const {
    std::lock_guard g(mu_);
    int w = 0;
    for (const Item& it : items_) w += it.width;
    return w;
}

void HeaderCtrl::SetDragDrop(bool on) {
    std::lock_guard g(mu_);
    dragDrop_ = on;
}

bool HeaderCtrl::GetDragDrop() const {
    std::lock_guard g(mu_);
    return dragDrop_;
}

ImageList* HeaderCtrl::SetImageList(ImageList* list) {
    std::lock_guard g(mu_);
    // The old list goes back to the caller, and neither list is deleted here.
    std::swap(images_, list);
    return list;
}

ImageList* HeaderCtrl::GetImageList() const {
    std::lock_guard g(mu_);
    return images_;
}

// Call without mu_ held: the listener may read the columns back, and those getters take the lock.
void HeaderCtrl::Touched() {
    Changed();
    if (listener_) listener_();
}

// ---------------------------------------------------------------- user input

bool HeaderCtrl::ChangeWidthByUser(int index, int width) {
    // Applies a width the user dragged to, held at 0 or more. An unchanged width returns early, so
    // small mouse moves send no empty notifications.
    HDITEM hi;
    hi.mask = HDI_WIDTH;
    hi.cxy = std::max(0, width);
    if (GetItemWidth(index) == hi.cxy) return false;
    NMHEADER nm;
    nm.iItem = index;
    nm.pitem = &hi;
    // A nonzero answer refuses the change. pitem points at hi, and hi is what gets stored below,
    // so a width changed through that pointer during the call is the one applied.
    if (NotifyParent(nm.hdr, HDN_ITEMCHANGING) != 0) return false;
    SetItem(index, hi);
    nm.pitem = &hi;
    NotifyParent(nm.hdr, HDN_ITEMCHANGED);
    return true;
}

void HeaderCtrl::OnLButtonDown(UINT, POINT pt) {
    HDHITTESTINFO ht;
    ht.pt = pt;
    HitTest(&ht);
    // Cleared first, so a press beside the columns, or one whose tracking the parent refuses,
    // leaves no earlier mode running.
    mode_ = Mode::None;
    if (ht.iItem < 0) return;
    pressItem_ = ht.iItem;
    pressPt_ = pt;
    if (ht.flags == HHT_ONDIVIDER) {
        NMHEADER nm;
        nm.iItem = ht.iItem;
        if (NotifyParent(nm.hdr, HDN_BEGINTRACK) != 0) return;
        trackStartWidth_ = GetItemWidth(ht.iItem);
        mode_ = Mode::Track;
    } else {
        mode_ = Mode::Press;
    }
    SetCapture();
}

void HeaderCtrl::OnMouseMove(UINT, POINT pt) {
    if (mode_ == Mode::Track) {
        // Measured from the width and point at the press, not from the last move: start width 80,
        // press at 100 and mouse at 130 give 110. Steps that were refused or held at 0 therefore
        // add no drift.
        ChangeWidthByUser(pressItem_, trackStartWidth_ + (pt.x - pressPt_.x));
    } else if (mode_ == Mode::Press && GetDragDrop() && std::abs(pt.x - pressPt_.x) > kDividerSlop) {
        NMHEADER nm;
        nm.iItem = pressItem_;
        // A refusal leaves the mode at Press, so the release still counts as a click and a further
        // move asks again.
        if (NotifyParent(nm.hdr, HDN_BEGINDRAG) == 0) mode_ = Mode::Drag;
    }
}

void HeaderCtrl::OnLButtonUp(UINT, POINT pt) {
    const Mode mode = mode_;
    const int item = pressItem_;
    // Reset before the capture is released and the parent is told, since both can lead back into
    // this object. The rest works from the two local copies.
    mode_ = Mode::None;
    if (GetCapture() == this) ReleaseCapture();
    if (mode == Mode::Track) {
        NMHEADER nm;
        nm.iItem = item;
        HDITEM hi;
        hi.mask = HDI_WIDTH;
        // The width was already applied during the moves; this just reports the final one.
        hi.cxy = GetItemWidth(item);
        nm.pitem = &hi;
        NotifyParent(nm.hdr, HDN_ENDTRACK);
    } else if (mode == Mode::Press) {
        NMHEADER nm;
        nm.iItem = item;
        NotifyParent(nm.hdr, HDN_ITEMCLICK);
    } else if (mode == Mode::Drag) {
        // The place it is dropped at: the item under the point, or the ends beyond them.
        int place;
        {
            std::lock_guard g(mu_);
            const int under = ItemAtLocked(pt.x);
            if (under >= 0) place = static_cast<int>(std::find(order_.begin(), order_.end(), under) - order_.begin());
            else place = pt.x < -offset_ ? 0 : static_cast<int>(order_.size()) - 1;
        }
        HDITEM hi;
        hi.mask = HDI_ORDER;
        hi.iOrder = place;
        NMHEADER nm;
        nm.iItem = item;
        nm.pitem = &hi;
        if (NotifyParent(nm.hdr, HDN_ENDDRAG) != 0) return;
        // Dropped where it already stands: return before SetItem, which would repaint and call the
        // listener for nothing.
        if (IndexToOrder(item) == hi.iOrder) return;
        SetItem(item, hi);
    }
}

void HeaderCtrl::OnLButtonDblClk(UINT, POINT pt) {
    HDHITTESTINFO ht;
    ht.pt = pt;
    HitTest(&ht);
    if (ht.iItem < 0) return;
    NMHEADER nm;
    nm.iItem = ht.iItem;
    NotifyParent(nm.hdr, ht.flags == HHT_ONDIVIDER ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK);
}

void HeaderCtrl::OnCaptureChanged(Wnd*) {
    // Losing the capture ends a resize or a drag. Widths applied so far stay, and a dragged column
    // keeps its old place.
    if (mode_ == Mode::Track || mode_ == Mode::Drag) mode_ = Mode::None;
}

void HeaderCtrl::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    std::vector<Item> items;
    std::vector<int> order;
    int x;
    {
        // Copied in one go, so the drawing below sees columns and order that match, without
        // holding the lock while it draws.
        std::lock_guard g(mu_);
        items = items_;
        order = order_;
        x = -offset_;
    }
    for (int o : order) {
        const Item& it = items[static_cast<size_t>(o)];
        RECT r{x, 0, x + it.width, client.bottom};
        // Advanced before the empty check, so that skipping a zero-width column leaves the next
        // one in the right position.
        x += it.width;
        if (r.IsEmpty()) continue;
        dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        RECT t = r.Inflated(-4, 0);
        const unsigned align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                               : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                          : DT_LEFT;
        dc.DrawText(it.text, &t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

}  // namespace pf
