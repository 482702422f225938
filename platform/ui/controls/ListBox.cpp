/*
 * Keeps a list of texts with data and selection flags, draws it in rows of fixed height and turns
 * mouse and keyboard input into selection changes. The texts, cur_, anchor_ and top_ are guarded
 * by mu_ and must stay in step, so inserting and deleting also move the indexes. Input that alters
 * the selection goes through SelectByUser, the one place that sends LBN_SELCHANGE. Paint works on
 * a copy of the list, so the lock is not held while drawing.
 */
#include "platform/ui/controls/ListBox.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

int ListBox::AddString(std::string_view text) {
    const bool sorted = (GetStyle() & LBS_SORT) != 0;
    int at;
    {
        std::lock_guard g(mu_);
        at = list_.Add(text, sorted);
        // The new text pushes later items down, and the caret and anchor follow their items: with
        // cur_ 3, adding at 1 makes it 4.
        if (cur_ >= at) ++cur_;
        if (anchor_ >= at) ++anchor_;
    }
    Changed();
    return at;
}

int ListBox::InsertString(int index, std::string_view text) {
    int at;
    {
        std::lock_guard g(mu_);
        at = list_.Insert(index, text);
        // A refused index must return before the shifts below: with a negative `at`, an unset cur_
        // of -1 would be counted up to 0.
        if (at < 0) return LB_ERR;
        if (cur_ >= at) ++cur_;
        if (anchor_ >= at) ++anchor_;
    }
    Changed();
    return at;
}

int ListBox::DeleteString(int index) {
    int left;
    {
        std::lock_guard g(mu_);
        if (!list_.Valid(index)) return LB_ERR;
        list_.items.erase(list_.items.begin() + index);
        // The caret is lost with its own item, while one further down moves up with its text:
        // deleting 2 turns cur_ 5 into 4.
        if (cur_ == index) cur_ = -1;
        else if (cur_ > index) --cur_;
        if (anchor_ == index) anchor_ = -1;
        else if (anchor_ > index) --anchor_;
        // Keeps top_ on an item that still exists; the inner max gives 0 rather than -1 once the
        // list is empty.
        top_ = std::min(top_, std::max(0, list_.Count() - 1));
        left = list_.Count();
    }
    Changed();
    return left;
}

void ListBox::ResetContent() {
    {
        std::lock_guard g(mu_);
        list_.items.clear();
        cur_ = anchor_ = -1;
        top_ = 0;
    }
    Changed();
}

int ListBox::GetCount() const {
    std::lock_guard g(mu_);
    return list_.Count();
}

int ListBox::GetText(int index, std::string& out) const {
    std::lock_guard g(mu_);
    if (!list_.Valid(index)) return LB_ERR;
    out = list_.items[static_cast<size_t>(index)].text;
    return static_cast<int>(out.size());
}

std::string ListBox::GetText(int index) const {
    std::string s;
    GetText(index, s);
    return s;
}

int ListBox::GetTextLen(int index) const {
    std::lock_guard g(mu_);
    return list_.Valid(index) ? static_cast<int>(list_.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

int ListBox::SetItemData(int index, uintptr_t data) {
    std::lock_guard g(mu_);
    if (!list_.Valid(index)) return LB_ERR;
    list_.items[static_cast<size_t>(index)].data = data;
    return 0;
}

uintptr_t ListBox::GetItemData(int index) const {
    std::lock_guard g(mu_);
    return list_.Valid(index) ? list_.items[static_cast<size_t>(index)].data : static_cast<uintptr_t>(LB_ERR);
}

int ListBox::FindString(int start, std::string_view prefix) const {
    std::lock_guard g(mu_);
    return list_.Find(start, prefix, false);
}

int ListBox::FindStringExact(int start, std::string_view text) const {
    std::lock_guard g(mu_);
    return list_.Find(start, text, true);
}

int ListBox::SelectString(int start, std::string_view prefix) {
    const int i = FindString(start, prefix);
    if (i < 0) return LB_ERR;
    // SetSel adds the item to a multiple selection, SetCurSel replaces the single one. Neither
    // notifies the parent.
    if (Multi()) SetSel(i, true);
    else SetCurSel(i);
    return i;
}

int ListBox::GetCurSel() const {
    std::lock_guard g(mu_);
    if (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return cur_;   // the caret, as the platform answers
    return cur_;
}

int ListBox::SetCurSel(int index) {
    {
        std::lock_guard g(mu_);
        if (index != -1 && !list_.Valid(index)) return LB_ERR;
        cur_ = index;
        // The next Shift click in an extended-selection list starts its range here.
        anchor_ = index;
    }
    if (index >= 0) EnsureVisible(index);
    Changed();
    return index;
}

int ListBox::SetSel(int index, bool select) {
    {
        std::lock_guard g(mu_);
        // Index -1 sets the flag of every item and leaves the caret where it is.
        if (index == -1) {
            for (auto& e : list_.items) e.selected = select;
        } else {
            if (!list_.Valid(index)) return LB_ERR;
            list_.items[static_cast<size_t>(index)].selected = select;
            cur_ = index;
        }
    }
    Changed();
    return 0;
}

int ListBox::GetSel(int index) const {
    std::lock_guard g(mu_);
    if (!list_.Valid(index)) return LB_ERR;
    if (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return list_.items[static_cast<size_t>(index)].selected ? 1 : 0;
    // SetCurSel and SelectByUser do not touch the flags of a single-selection list, so there cur_
    // is the answer.
    return cur_ == index ? 1 : 0;
}

int ListBox::GetSelCount() const {
    if (!Multi()) return LB_ERR;
    std::lock_guard g(mu_);
    return static_cast<int>(std::count_if(list_.items.begin(), list_.items.end(), [](const auto& e) { return e.selected; }));
}

std::vector<int> ListBox::GetSelItems() const {
    std::vector<int> out;
    std::lock_guard g(mu_);
    for (int i = 0; i < list_.Count(); ++i)
        if (list_.items[static_cast<size_t>(i)].selected) out.push_back(i);
    return out;
}

int ListBox::GetCaretIndex() const {
    std::lock_guard g(mu_);
    return cur_;
}

int ListBox::GetTopIndex() const {
    std::lock_guard g(mu_);
    return top_;
}

int ListBox::SetTopIndex(int index) {
    {
        std::lock_guard g(mu_);
        if (!list_.Valid(index)) return LB_ERR;
        top_ = index;
    }
    Changed();
    return 0;
}

void ListBox::EnsureVisible(int index) {
    const int page = std::max(1, GetClientRect().Height() / kItemHeight);
    std::lock_guard g(mu_);
    // Scrolls by the least that shows the item: with a page of 10 and top_ 0, index 12 gives top_
    // 3, so rows 3 to 12 show. The redraw is left to the callers, which call Changed afterwards.
    if (index < top_) top_ = index;
    else if (index >= top_ + page) top_ = index - page + 1;
}

int ListBox::ItemFromPoint(POINT pt, bool* outside) const {
    std::lock_guard g(mu_);
    // With top_ 5, y 40 falls in the third row shown, item 7. A negative y is counted as row 0
    // here and rejected on the next line.
    const int i = top_ + std::max(0, pt.y) / kItemHeight;
    const bool out = pt.y < 0 || i >= list_.Count();
    if (outside != nullptr) *outside = out;
    return out ? -1 : i;
}

void ListBox::SelectByUser(int index, bool ctrl, bool shift) {
    const DWORD style = GetStyle();
    bool changed = false;
    {
        std::lock_guard g(mu_);
        if (!list_.Valid(index)) return;
        if (style & LBS_MULTIPLESEL) {
            auto& e = list_.items[static_cast<size_t>(index)];
            e.selected = !e.selected;
            changed = true;
        } else if (style & LBS_EXTENDEDSEL) {
            // Shift selects from the anchor to the clicked item and leaves the anchor alone, so
            // another Shift click reshapes the same range. With Ctrl as well, items outside the
            // range keep their flags.
            if (shift && anchor_ >= 0) {
                const int lo = std::min(anchor_, index), hi = std::max(anchor_, index);
                for (int i = 0; i < list_.Count(); ++i) {
                    auto& e = list_.items[static_cast<size_t>(i)];
                    const bool want = (i >= lo && i <= hi) || (ctrl && e.selected);
                    // Only real differences count, so repeating the same click sends no
                    // LBN_SELCHANGE.
                    changed |= e.selected != want;
                    e.selected = want;
                }
            } else if (ctrl) {
                auto& e = list_.items[static_cast<size_t>(index)];
                e.selected = !e.selected;
                anchor_ = index;
                changed = true;
            } else {
                for (int i = 0; i < list_.Count(); ++i) {
                    auto& e = list_.items[static_cast<size_t>(i)];
                    changed |= e.selected != (i == index);
                    e.selected = i == index;
                }
                anchor_ = index;
            }
        } else {
            changed = cur_ != index;
        }
        cur_ = index;
    }
    EnsureVisible(index);
    Changed();
    // Sent last and without the lock: the handler may call back into the list or destroy it, and
    // nothing is touched after it.
    if (changed && (style & LBS_NOTIFY)) NotifyCommand(LBN_SELCHANGE);
}

void ListBox::OnLButtonDown(UINT flags, POINT pt) {
    const HWND self = GetSafeHwnd();
    SetFocus();
    // Taking the focus can run handlers that destroy the window, so the handle is looked up again
    // before going on.
    if (!FromHandle(self)) return;
    const int i = ItemFromPoint(pt);
    if (i >= 0) SelectByUser(i, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0);
}

void ListBox::OnLButtonDblClk(UINT flags, POINT pt) {
    const int i = ItemFromPoint(pt);
    if (i < 0) return;
    const HWND self = GetSafeHwnd();
    // With LBS_MULTIPLESEL another SelectByUser would toggle the item once more, so the double
    // click leaves it alone.
    if (!(GetStyle() & LBS_MULTIPLESEL)) SelectByUser(i, (flags & MK_CONTROL) != 0, (flags & MK_SHIFT) != 0);
    if (FromHandle(self) && (GetStyle() & LBS_NOTIFY)) NotifyCommand(LBN_DBLCLK);
}

void ListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const int n = GetCount();
    // An empty list has nowhere to move to, and the clamp below needs n - 1 to be at least 0.
    if (n == 0) return Control::OnKeyDown(vk, repeat, flags);
    const int cur = GetCaretIndex();
    const int page = std::max(1, GetClientRect().Height() / kItemHeight);
    int target;
    switch (vk) {
        case VK_UP: target = cur - 1; break;
        case VK_DOWN: target = cur + 1; break;
        case VK_PRIOR: target = cur - page; break;
        case VK_NEXT: target = cur + page; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        case VK_SPACE:
            if ((GetStyle() & LBS_MULTIPLESEL) && cur >= 0) SelectByUser(cur, false, false);
            return;
        default: return Control::OnKeyDown(vk, repeat, flags);
    }
    // Without a caret cur is -1, so Down gives 0 and Up gives -2, which is clamped to 0.
    target = std::clamp(target, 0, n - 1);
    // In a toggling list the arrow keys move the caret alone; Space does the toggling.
    if (GetStyle() & LBS_MULTIPLESEL) {
        {
            std::lock_guard g(mu_);
            cur_ = target;
        }
        EnsureVisible(target);
        Changed();
        return;
    }
    // At either end of a single-selection list the target equals cur and nothing is done. An
    // extended selection goes on, as the key may still reduce a range to one item.
    if (target != cur || (GetStyle() & LBS_EXTENDEDSEL)) SelectByUser(target, false, GetKeyState(static_cast<int>(VK_SHIFT)) < 0);
}

void ListBox::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch < 0x20 || GetCount() == 0) return Control::OnChar(ch, repeat, flags);
    std::string s;
    AppendUtf8(s, ch);
    const int i = FindString(GetCaretIndex(), s);
    if (i >= 0) SelectByUser(i, false, false);
}

bool ListBox::OnMouseWheel(UINT, short delta, POINT) {
    const int n = GetCount();
    {
        std::lock_guard g(mu_);
        // One wheel notch is 120 and moves three rows; a positive delta lowers top_, towards the
        // start.
        top_ = std::clamp(top_ - delta / 120 * 3, 0, std::max(0, n - 1));
    }
    Changed();
    return true;
}

void ListBox::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    const Brush* brush = QueryCtlColor(WM_CTLCOLORLISTBOX, &dc);
    // Read back after the query, so a text colour that its handler sets on the dc is used for the
    // unselected rows.
    const COLORREF text = dc.GetTextColor();
    if (brush != nullptr) dc.FillRect(client, *brush);
    else dc.FillSolidRect(client, dc.GetBkColor());
    dc.SetBkMode(TRANSPARENT);
    StringList list;
    int top, cur;
    {
        std::lock_guard g(mu_);
        list = list_;
        top = top_;
        cur = cur_;
    }
    const bool multi = Multi();
    // The loop runs until a row starts below the client area, so a partly visible last row is
    // drawn too.
    for (int i = top, y = 0; i < list.Count() && y < client.bottom; ++i, y += kItemHeight) {
        RECT r{0, y, client.right, y + kItemHeight};
        const bool sel = multi ? list.items[static_cast<size_t>(i)].selected : i == cur;
        if (sel) dc.FillSolidRect(r, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t = r.Inflated(-2, 0);
        dc.DrawText(list.items[static_cast<size_t>(i)].text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace pf
