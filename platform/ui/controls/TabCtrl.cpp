/*
 * Keeps a row of tabs with one current index and draws it above a raised body. Program calls
 * change tabs_ and cur_ under mu_ and then call Changed() with the lock released. Mouse and
 * keyboard input goes through SelectByUser, which asks the parent before calling SetCurSel. Hit
 * testing and painting both take their geometry from GetItemRect, so a layout change belongs
 * there.
 */
#include "platform/ui/controls/TabCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/Keys.h"

namespace pf {

int TabCtrl::InsertItem(int index, std::string_view text, LPARAM data) {
    TCITEM it;
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.text = std::string(text);
    it.lParam = data;
    return InsertItem(index, it);
}

int TabCtrl::InsertItem(int index, const TCITEM& item) {
    {
        std::lock_guard g(mu_);
        if (index < 0) return -1;
        // An index past the end appends: inserting at 99 into 3 tabs returns 3.
        index = std::min(index, static_cast<int>(tabs_.size()));
        Tab t;
        if (item.mask & TCIF_TEXT) t.text = item.text;
        if (item.mask & TCIF_PARAM) t.data = item.lParam;
        if (item.mask & TCIF_IMAGE) t.image = item.iImage;
        tabs_.insert(tabs_.begin() + index, std::move(t));
        // A tab inserted at or before the current one shifts it right, so cur_ has to move along
        // to stay on the same tab.
        if (cur_ >= index) ++cur_;
        if (cur_ < 0) cur_ = 0;   // the first tab is selected, as the platform does
    }
    Changed();
    return index;
}

bool TabCtrl::DeleteItem(int index) {
    {
        std::lock_guard g(mu_);
        if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
        tabs_.erase(tabs_.begin() + index);
        // Deleting the current tab leaves no selection (-1); deleting one before it moves cur_
        // down by one. With cur_ 3, deleting tab 1 gives 2.
        if (cur_ == index) cur_ = -1;
        else if (cur_ > index) --cur_;
    }
    Changed();
    return true;
}

bool TabCtrl::DeleteAllItems() {
    {
        std::lock_guard g(mu_);
        tabs_.clear();
        cur_ = -1;
    }
    Changed();
    return true;
}

int TabCtrl::GetItemCount() const {
    std::lock_guard g(mu_);
    return static_cast<int>(tabs_.size());
}

bool TabCtrl::GetItem(int index, TCITEM* item) const {
    std::lock_guard g(mu_);
    if (item == nullptr || index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    const Tab& t = tabs_[static_cast<size_t>(index)];
    // The three fields are filled whatever item->mask holds; GetItemText and GetItemData rely on
    // this, as they pass an item with no mask set.
    item->text = t.text;
    item->lParam = t.data;
    item->iImage = t.image;
    return true;
}

bool TabCtrl::SetItem(int index, const TCITEM& item) {
    {
        std::lock_guard g(mu_);
        if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
        Tab& t = tabs_[static_cast<size_t>(index)];
        if (item.mask & TCIF_TEXT) t.text = item.text;
        if (item.mask & TCIF_PARAM) t.data = item.lParam;
        if (item.mask & TCIF_IMAGE) t.image = item.iImage;
    }
    Changed();
    return true;
}

std::string TabCtrl::GetItemText(int index) const {
    TCITEM it;
    return GetItem(index, &it) ? it.text : std::string();
}

LPARAM TabCtrl::GetItemData(int index) const {
    TCITEM it;
    return GetItem(index, &it) ? it.lParam : 0;
}

int TabCtrl::GetCurSel() const {
    std::lock_guard g(mu_);
    return cur_;
}

int TabCtrl::SetCurSel(int index) {
    int old;
    {
        std::lock_guard g(mu_);
        if (index < 0 || index >= static_cast<int>(tabs_.size())) return -1;
        old = cur_;
        cur_ = index;
    }
    Changed();
    return old;
}

bool TabCtrl::GetItemRect(int index, RECT* rect) const {
    const Font font = StockFont(DEFAULT_GUI_FONT);
    std::lock_guard g(mu_);
    if (rect == nullptr || index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    // Tabs are laid out from x = 2, each as wide as its text plus 12. With text widths 30 and 40,
    // tab 0 spans 2 to 44 and tab 1 spans 44 to 96. The loop needs no end test because index was
    // checked under the same lock.
    int x = 2;
    for (int i = 0;; ++i) {
        const int w = TextExtent(font, tabs_[static_cast<size_t>(i)].text).cx + 12;
        if (i == index) {
            *rect = RECT{x, 2, x + w, kTabHeight};
            return true;
        }
        x += w;
    }
}

int TabCtrl::HitTest(POINT pt) const {
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        RECT r;
        // A tab deleted by another thread since the count was read makes GetItemRect return false,
        // and the loop passes over it.
        if (GetItemRect(i, &r) && r.Contains(pt)) return i;
    }
    return -1;
}

void TabCtrl::AdjustRect(bool larger, RECT* rect) const {
    if (rect == nullptr) return;
    if (larger) {
        // The two branches are exact inverses. With larger false, a window rectangle of 0, 0, 200,
        // 100 becomes 2, 22, 198, 98.
        rect->left -= 2;
        rect->right += 2;
        rect->bottom += 2;
        rect->top -= kTabHeight + 2;
    } else {
        rect->left += 2;
        rect->right -= 2;
        rect->bottom -= 2;
        rect->top += kTabHeight + 2;
    }
}

ImageList* TabCtrl::SetImageList(ImageList* list) {
    std::lock_guard g(mu_);
    // The swap leaves the previous pointer in the parameter, which is then returned.
    std::swap(images_, list);
    return list;
}

ImageList* TabCtrl::GetImageList() const {
    std::lock_guard g(mu_);
    return images_;
}

void TabCtrl::SelectByUser(int index) {
    // The range check lets the arrow keys pass the current index plus or minus one without testing
    // for the ends.
    if (index < 0 || index >= GetItemCount() || index == GetCurSel()) return;
    // The handle is copied first because the parent's handler may destroy the control; after that
    // no member may be touched, so the copy is looked up before SetCurSel.
    const HWND self = GetSafeHwnd();
    NMHDR nm;
    if (NotifyParent(nm, TCN_SELCHANGING) != 0 || !FromHandle(self)) return;
    SetCurSel(index);
    NotifyParent(nm, TCN_SELCHANGE);
}

void TabCtrl::OnLButtonDown(UINT, POINT pt) {
    const int i = HitTest(pt);
    if (i >= 0) SelectByUser(i);
}

void TabCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (vk == VK_LEFT) return SelectByUser(GetCurSel() - 1);
    if (vk == VK_RIGHT) return SelectByUser(GetCurSel() + 1);
    Control::OnKeyDown(vk, repeat, flags);
}

void TabCtrl::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    RECT body{0, kTabHeight, client.right, client.bottom};
    dc.DrawEdge(&body, EDGE_RAISED, BF_RECT);
    const int n = GetItemCount(), cur = GetCurSel();
    for (int i = 0; i < n; ++i) {
        RECT r;
        GetItemRect(i, &r);
        // The current tab grows by 2 above and below, from 2..20 to 0..22, so it stands out and
        // overlaps the top edge of the body.
        if (i == cur) r.Inflate(0, 2);
        dc.DrawEdge(&r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        dc.DrawText(GetItemText(i), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace pf
