/*
 * Keeps a tree of text items and turns input and program calls into changes of it, with
 * notifications to the parent. Nodes live in nodes_ under an integer id that doubles as the item
 * handle; roots_ and each node's children hold ids in display order. Methods ending in Locked
 * expect the caller to hold mu_. VisibleLocked flattens the expanded part into rows, and
 * scrolling, hit testing and painting count in those rows from top_. Selecting and expanding by
 * the user go through SelectWithNotify and ExpandWithNotify, which ask the parent first and report
 * afterwards, with mu_ released.
 */
#include "platform/ui/controls/TreeCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/ImageList.h"

namespace pf {

namespace {
// A handle is an id cast to a pointer type and must not be dereferenced. Id 0 is the null handle;
// as a parent it means the root level, as selected_ it means no selection. InsertItem only counts
// ids up, so the handle of a deleted item is not given to a later one.
HTREEITEM H(uintptr_t id) { return id == 0 ? nullptr : reinterpret_cast<HTREEITEM>(id); }
uintptr_t Id(HTREEITEM h) { return reinterpret_cast<uintptr_t>(h); }
}  // namespace

TreeCtrl::TreeCtrl() = default;
TreeCtrl::~TreeCtrl() = default;

// Returns null for a null or deleted handle, which is how the public methods recognise a bad item.
// The pointer is good only while mu_ stays held and the node exists.
TreeCtrl::Node* TreeCtrl::FindLocked(HTREEITEM h) {
    auto it = nodes_.find(Id(h));
    return it == nodes_.end() ? nullptr : &it->second;
}

const TreeCtrl::Node* TreeCtrl::FindLocked(HTREEITEM h) const {
    auto it = nodes_.find(Id(h));
    return it == nodes_.end() ? nullptr : &it->second;
}

// An unknown parent makes at() throw, so callers check the id first or take it from a node's own
// parent field. The const overload returns null instead.
std::vector<uintptr_t>& TreeCtrl::ChildrenLocked(uintptr_t parent) {
    return parent == 0 ? roots_ : nodes_.at(parent).children;
}

const std::vector<uintptr_t>* TreeCtrl::ChildrenLocked(uintptr_t parent) const {
    if (parent == 0) return &roots_;
    auto it = nodes_.find(parent);
    return it == nodes_.end() ? nullptr : &it->second.children;
}

int TreeCtrl::LevelLocked(const Node& n) const {
    int level = 0;
    // Follows parent links up to id 0, so a root item has level 0 and its child level 1.
    for (uintptr_t p = n.parent; p != 0; p = nodes_.at(p).parent) ++level;
    return level;
}

// Lists items depth first, parent before children, with their levels, and descends only into
// expanded nodes. Roots A (expanded, with children B and C) and D give (A,0), (B,1), (C,1), (D,0).
// The position in this list is the row number that top_ refers to. The list is rebuilt on each
// call, so its cost grows with the number of visible rows.
void TreeCtrl::VisibleLocked(std::vector<std::pair<uintptr_t, int>>& out) const {
    struct Walk {
        const TreeCtrl* t;
        std::vector<std::pair<uintptr_t, int>>& out;
        void operator()(const std::vector<uintptr_t>& ids, int level) const {
            for (uintptr_t id : ids) {
                out.emplace_back(id, level);
                const Node& n = t->nodes_.at(id);
                if (n.state & TVIS_EXPANDED) (*this)(n.children, level + 1);
            }
        }
    };
    Walk{this, out}(roots_, 0);
}

// Gathers the item and its whole subtree, collapsed parts included, parent before children.
// DeleteItem sends its notifications in this order.
void TreeCtrl::CollectLocked(uintptr_t id, std::vector<uintptr_t>& out) const {
    out.push_back(id);
    for (uintptr_t c : nodes_.at(id).children) CollectLocked(c, out);
}

HTREEITEM TreeCtrl::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM after) {
    // Image -1 means no picture: Paint draws nothing for a negative index.
    return InsertItem(text, -1, -1, parent, after);
}

HTREEITEM TreeCtrl::InsertItem(std::string_view text, int image, int selectedImage, HTREEITEM parent,
                               HTREEITEM after) {
    uintptr_t id;
    {
        std::lock_guard g(mu_);
        // Null and TVI_ROOT both mean the root level. Any other parent has to exist, which also
        // keeps ChildrenLocked from throwing below.
        const uintptr_t p = (parent == nullptr || parent == TVI_ROOT) ? 0 : Id(parent);
        if (p != 0 && nodes_.find(p) == nodes_.end()) return nullptr;
        id = nextId_++;
        Node n;
        n.id = id;
        n.parent = p;
        n.text = std::string(text);
        n.image = image;
        n.selImage = selectedImage;
        // State image 1 is the unchecked box and 2 the checked one, the same values SetCheck
        // writes.
        if (GetStyle() & TVS_CHECKBOXES) n.state = INDEXTOSTATEIMAGEMASK(1);
        auto& kids = ChildrenLocked(p);
        // The end is the default place. It also serves a null after and an after item that is not
        // a child of this parent.
        size_t at = kids.size();
        if (after == TVI_FIRST) {
            at = 0;
        } else if (after == TVI_SORT) {
            const std::string key = AsciiLower(text);
            // Assumes the siblings are already in folded order, as SortChildren leaves them; a new
            // item goes behind those with an equal text.
            at = 0;
            while (at < kids.size() && AsciiLower(nodes_.at(kids[at]).text) <= key) ++at;
        } else if (after != TVI_LAST && after != nullptr) {
            auto it = std::find(kids.begin(), kids.end(), Id(after));
            if (it != kids.end()) at = static_cast<size_t>(it - kids.begin()) + 1;
        }
        // The id is placed before the node is added, so the kids reference, which may point into a
        // node, is not used after nodes_ has changed.
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), id);
        nodes_.emplace(id, std::move(n));
    }
    Changed();
    return H(id);
}

bool TreeCtrl::DeleteItem(HTREEITEM item) {
    // Ids and data are copied here because the parent is told after the nodes are gone. A
    // TVN_DELETEITEM handler has to use itemOld.lParam, since looking the item up finds nothing.
    std::vector<std::pair<uintptr_t, LPARAM>> gone;
    {
        std::lock_guard g(mu_);
        std::vector<uintptr_t> ids;
        // Null or TVI_ROOT deletes the whole tree and succeeds even when it is empty.
        if (item == TVI_ROOT || item == nullptr) {
            for (uintptr_t r : roots_) CollectLocked(r, ids);
            roots_.clear();
        } else {
            Node* n = FindLocked(item);
            if (n == nullptr) return false;
            // The subtree is collected and the item unlinked from its parent while the node still
            // exists; the erasing loop below invalidates n.
            CollectLocked(n->id, ids);
            std::erase(ChildrenLocked(n->parent), n->id);
        }
        for (uintptr_t id : ids) {
            gone.emplace_back(id, nodes_.at(id).data);
            // Deleting the selected item clears the selection without TVN_SELCHANGING or
            // TVN_SELCHANGED.
            if (selected_ == id) selected_ = 0;
            nodes_.erase(id);
        }
        // Rows have shifted, so scrolling starts again at the first row, which is valid for any
        // remaining tree.
        top_ = 0;
    }
    Changed();
    if (GetSafeHwnd() && !gone.empty()) {
        // The notifications go through RunOnOwner and no lock is held here, so a handler may call
        // back into the tree. The list is captured by value, as this function may have returned by
        // then.
        RunOnOwner([this, gone] {
            const HWND self = GetSafeHwnd();
            for (const auto& [id, data] : gone) {
                NMTREEVIEW nm;
                nm.itemOld.hItem = H(id);
                nm.itemOld.lParam = data;
                NotifyParent(nm.hdr, TVN_DELETEITEM);
                // A handler may destroy the control, so the loop stops once the saved handle no
                // longer resolves.
                if (!FromHandle(self)) return;
            }
        });
    }
    return true;
}

UINT TreeCtrl::GetCount() const {
    std::lock_guard g(mu_);
    return static_cast<UINT>(nodes_.size());
}

std::string TreeCtrl::GetItemText(HTREEITEM item) const {
    std::lock_guard g(mu_);
    const Node* n = FindLocked(item);
    return n != nullptr ? n->text : std::string();
}

bool TreeCtrl::SetItemText(HTREEITEM item, std::string_view text) {
    {
        std::lock_guard g(mu_);
        Node* n = FindLocked(item);
        if (n == nullptr) return false;
        n->text.assign(text);
    }
    Changed();
    return true;
}

LPARAM TreeCtrl::GetItemData(HTREEITEM item) const {
    std::lock_guard g(mu_);
    const Node* n = FindLocked(item);
    return n != nullptr ? n->data : 0;
}

bool TreeCtrl::SetItemData(HTREEITEM item, LPARAM data) {
    std::lock_guard g(mu_);
    Node* n = FindLocked(item);
    if (n == nullptr) return false;
    n->data = data;
    return true;
}

bool TreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    std::lock_guard g(mu_);
    const Node* n = FindLocked(item);
    if (n == nullptr) return false;
    image = n->image;
    selectedImage = n->selImage;
    return true;
}

bool TreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    {
        std::lock_guard g(mu_);
        Node* n = FindLocked(item);
        if (n == nullptr) return false;
        n->image = image;
        n->selImage = selectedImage;
    }
    Changed();
    return true;
}

UINT TreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    std::lock_guard g(mu_);
    const Node* n = FindLocked(item);
    if (n == nullptr) return 0;
    UINT s = n->state;
    // Selection is kept in selected_ and not in the node, so at most one item can be selected; the
    // bit is added only to the answer.
    if (selected_ == n->id) s |= TVIS_SELECTED;
    return s & mask;
}

bool TreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    {
        std::lock_guard g(mu_);
        Node* n = FindLocked(item);
        if (n == nullptr) return false;
        // Bits outside mask keep their value, and TVIS_SELECTED is dropped because selection is
        // not stored here. Checking an expanded item turns 0x1020 into 0x2020: mask 0xF000
        // replaces the state image and leaves TVIS_EXPANDED, 0x20, alone.
        n->state = (n->state & ~mask) | (state & mask & ~TVIS_SELECTED);
    }
    Changed();
    return true;
}

bool TreeCtrl::ItemHasChildren(HTREEITEM item) const {
    std::lock_guard g(mu_);
    const Node* n = FindLocked(item);
    return n != nullptr && !n->children.empty();
}

// The state image index sits in bits 12 and up. An unknown item has state 0 and so reads as
// unchecked.
bool TreeCtrl::GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }

bool TreeCtrl::SetCheck(HTREEITEM item, bool check) {
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

HTREEITEM TreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    std::lock_guard g(mu_);
    // These codes do not depend on item, so they are answered before the lookup that would reject
    // a null handle.
    switch (code) {
        case TVGN_ROOT: return roots_.empty() ? nullptr : H(roots_.front());
        case TVGN_CARET: return H(selected_);
        case TVGN_FIRSTVISIBLE: {
            std::vector<std::pair<uintptr_t, int>> vis;
            VisibleLocked(vis);
            // A collapse can leave top_ beyond the shorter row list, so it is checked before use.
            return top_ < static_cast<int>(vis.size()) ? H(vis[static_cast<size_t>(top_)].first) : nullptr;
        }
        default: break;
    }
    const Node* n = FindLocked(item);
    if (n == nullptr) return nullptr;
    switch (code) {
        case TVGN_CHILD: return n->children.empty() ? nullptr : H(n->children.front());
        case TVGN_PARENT: return H(n->parent);
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            const auto* kids = ChildrenLocked(n->parent);
            // A node's id is in its parent's list as long as the node exists, so the search
            // succeeds and both neighbours can be tested from it.
            auto it = std::find(kids->begin(), kids->end(), n->id);
            if (code == TVGN_NEXT) return it + 1 < kids->end() ? H(*(it + 1)) : nullptr;
            return it != kids->begin() ? H(*(it - 1)) : nullptr;
        }
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            std::vector<std::pair<uintptr_t, int>> vis;
            VisibleLocked(vis);
            for (size_t i = 0; i < vis.size(); ++i) {
                if (vis[i].first != n->id) continue;
                if (code == TVGN_NEXTVISIBLE) return i + 1 < vis.size() ? H(vis[i + 1].first) : nullptr;
                return i > 0 ? H(vis[i - 1].first) : nullptr;
            }
            // Reached when the item lies under a collapsed parent and therefore has no row.
            return nullptr;
        }
        default: return nullptr;
    }
}

bool TreeCtrl::Expand(HTREEITEM item, UINT code) {
    {
        std::lock_guard g(mu_);
        Node* n = FindLocked(item);
        if (n == nullptr) return false;
        const bool open = (n->state & TVIS_EXPANDED) != 0;
        // Any code other than expand and collapse toggles. No notification is sent from here;
        // ExpandWithNotify wraps this method to add them.
        const bool want = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !open;
        if (want) n->state |= TVIS_EXPANDED;
        else n->state &= ~TVIS_EXPANDED;
        // A selection hidden by the collapse moves up to the collapsed item.
        if (!want)
            for (uintptr_t p = selected_ != 0 && nodes_.count(selected_) ? nodes_.at(selected_).parent : 0; p != 0;
                 p = nodes_.at(p).parent)
                if (p == n->id) selected_ = n->id;
    }
    Changed();
    return true;
}

bool TreeCtrl::ExpandWithNotify(HTREEITEM item, UINT code) {
    bool open;
    LPARAM data;
    {
        std::lock_guard g(mu_);
        const Node* n = FindLocked(item);
        // An item without children is refused before the parent is asked, so it causes no
        // notification.
        if (n == nullptr || n->children.empty()) return false;
        open = (n->state & TVIS_EXPANDED) != 0;
        data = n->data;
    }
    const UINT action = code == TVE_TOGGLE ? (open ? TVE_COLLAPSE : TVE_EXPAND) : code;
    // Nothing to do when the item is already in the wanted state: expanding an open item compares
    // true with true and returns before the parent hears of it.
    if ((action == TVE_EXPAND) == open) return false;
    const HWND self = GetSafeHwnd();
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemNew.hItem = item;
    nm.itemNew.lParam = data;
    // TVN_ITEMEXPANDING carries the state before the change; the field is rewritten below so that
    // TVN_ITEMEXPANDED carries the new one.
    nm.itemNew.state = open ? TVIS_EXPANDED : 0;
    if (NotifyParent(nm.hdr, TVN_ITEMEXPANDING) != 0 || !FromHandle(self)) return false;
    // Expand looks the handle up again, so an item deleted by the handler is not touched.
    Expand(item, action);
    nm.itemNew.state = action == TVE_EXPAND ? TVIS_EXPANDED : 0;
    NotifyParent(nm.hdr, TVN_ITEMEXPANDED);
    return true;
}

bool TreeCtrl::SelectWithNotify(HTREEITEM item, UINT action) {
    uintptr_t old;
    LPARAM oldData = 0, newData = 0;
    {
        std::lock_guard g(mu_);
        if (item != nullptr && FindLocked(item) == nullptr) return false;
        old = selected_;
        // Selecting the current item again succeeds silently. This also covers clearing an empty
        // selection, as a null item has id 0.
        if (old == Id(item)) return true;
        // With no old selection the lookup finds nothing and oldData stays 0.
        if (const Node* o = FindLocked(H(old))) oldData = o->data;
        if (const Node* n = FindLocked(item)) newData = n->data;
    }
    const HWND self = GetSafeHwnd();
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemOld.hItem = H(old);
    nm.itemOld.lParam = oldData;
    nm.itemNew.hItem = item;
    nm.itemNew.lParam = newData;
    // From another thread, or before the window exists, the selection changes without asking or
    // telling the parent.
    const bool notify = self && IsOwnerThread();
    if (notify && (NotifyParent(nm.hdr, TVN_SELCHANGING) != 0 || !FromHandle(self))) return false;
    {
        std::lock_guard g(mu_);
        // The lock was released during the notification, so the item may have been deleted
        // meanwhile; storing its id unchecked would leave selected_ pointing at no node.
        if (item != nullptr && FindLocked(item) == nullptr) return false;
        selected_ = Id(item);
    }
    Changed();
    // EnsureVisible opens collapsed ancestors, so a selected item gets a row before TVN_SELCHANGED
    // is sent.
    if (item != nullptr) EnsureVisible(item);
    if (notify && FromHandle(self)) NotifyParent(nm.hdr, TVN_SELCHANGED);
    return true;
}

bool TreeCtrl::SelectItem(HTREEITEM item) { return SelectWithNotify(item, TVC_UNKNOWN); }

bool TreeCtrl::Select(HTREEITEM item, UINT code) {
    if (code == TVGN_CARET) return SelectItem(item);
    if (code == TVGN_FIRSTVISIBLE) {
        {
            std::lock_guard g(mu_);
            std::vector<std::pair<uintptr_t, int>> vis;
            VisibleLocked(vis);
            // An item without a row leaves top_ as it was.
            for (size_t i = 0; i < vis.size(); ++i)
                if (vis[i].first == Id(item)) top_ = static_cast<int>(i);
        }
        Changed();
        return true;
    }
    return false;
}

bool TreeCtrl::SortChildren(HTREEITEM item) {
    {
        std::lock_guard g(mu_);
        const uintptr_t p = (item == nullptr || item == TVI_ROOT) ? 0 : Id(item);
        if (p != 0 && nodes_.find(p) == nodes_.end()) return false;
        auto& kids = ChildrenLocked(p);
        // Sorts the direct children only, not deeper levels. Being stable, it keeps the order of
        // texts that differ only in ASCII case.
        std::stable_sort(kids.begin(), kids.end(), [this](uintptr_t a, uintptr_t b) {
            return AsciiLower(nodes_.at(a).text) < AsciiLower(nodes_.at(b).text);
        });
    }
    Changed();
    return true;
}

bool TreeCtrl::EnsureVisible(HTREEITEM item) {
    // Counts whole rows, and at least one, so the scrolling sum below also works for a window
    // lower than a row.
    const int page = std::max(1, GetClientRect().Height() / kRowHeight);
    {
        std::lock_guard g(mu_);
        Node* n = FindLocked(item);
        if (n == nullptr) return false;
        // The ancestors are opened first, otherwise the item would have no row to find. They open
        // without TVN_ITEMEXPANDING or TVN_ITEMEXPANDED.
        for (uintptr_t p = n->parent; p != 0; p = nodes_.at(p).parent) nodes_.at(p).state |= TVIS_EXPANDED;
        std::vector<std::pair<uintptr_t, int>> vis;
        VisibleLocked(vis);
        int row = 0;
        while (row < static_cast<int>(vis.size()) && vis[static_cast<size_t>(row)].first != n->id) ++row;
        // Scrolls by the least amount. With page 5 and top_ 0, row 7 sets top_ to 3, showing rows
        // 3 to 7; row 2 would then set it to 2.
        if (row < top_) top_ = row;
        else if (row >= top_ + page) top_ = row - page + 1;
    }
    Changed();
    return true;
}

int TreeCtrl::IndentOf(int level) const {
    const bool rootLines = (GetStyle() & (TVS_LINESATROOT)) != 0;
    // TVS_LINESATROOT shifts every level by one step, which makes room for a button beside the
    // root items. Level 1 then starts at 2 * kIndent instead of kIndent.
    return (level + (rootLines ? 1 : 0)) * kIndent;
}

bool TreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const {
    if (rect == nullptr) return false;
    const RECT client = GetClientRect();
    const bool checks = (GetStyle() & TVS_CHECKBOXES) != 0;
    std::lock_guard g(mu_);
    std::vector<std::pair<uintptr_t, int>> vis;
    VisibleLocked(vis);
    for (size_t i = 0; i < vis.size(); ++i) {
        if (vis[i].first != Id(item)) continue;
        // Relative to the first shown row, so an item scrolled off the top gets a negative y: row
        // 1 with top_ 3 lies at -2 * kRowHeight.
        const int y = (static_cast<int>(i) - top_) * kRowHeight;
        if (!textOnly) {
            *rect = RECT{0, y, client.right, y + kRowHeight};
            return true;
        }
        // The column order is indent, 16 for the check box, 16 for the image, then the text plus
        // 4. HitTest and Paint repeat these widths, so the three have to change together.
        int x = IndentOf(vis[i].second) + (checks ? 16 : 0) + (images_ != nullptr ? 16 : 0);
        const int w = TextExtent(StockFont(DEFAULT_GUI_FONT), nodes_.at(vis[i].first).text).cx + 4;
        *rect = RECT{x, y, x + w, y + kRowHeight};
        return true;
    }
    return false;
}

HTREEITEM TreeCtrl::HitTest(TVHITTESTINFO* info) const {
    if (info == nullptr) return nullptr;
    info->hItem = nullptr;
    info->flags = TVHT_NOWHERE;
    const bool checks = (GetStyle() & TVS_CHECKBOXES) != 0;
    const bool buttons = (GetStyle() & TVS_HASBUTTONS) != 0;
    const POINT pt = info->pt;
    // Needed because integer division rounds towards zero: a point just above the window would
    // otherwise count as the first row.
    if (pt.y < 0) return nullptr;
    std::lock_guard g(mu_);
    std::vector<std::pair<uintptr_t, int>> vis;
    VisibleLocked(vis);
    const int row = top_ + pt.y / kRowHeight;
    if (row >= static_cast<int>(vis.size())) return nullptr;
    const auto [id, level] = vis[static_cast<size_t>(row)];
    info->hItem = H(id);
    const int indent = IndentOf(level);
    int x = indent;
    if (pt.x < indent) {
        // The button takes the last indent step before the item and exists only where there are
        // children. A root item without TVS_LINESATROOT has indent 0 and thus no room for one.
        const bool onButton = buttons && pt.x >= indent - kIndent && !nodes_.at(id).children.empty();
        info->flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        return info->hItem;
    }
    if (checks) {
        // From here x is the left edge of the next column, and each column present moves it on by
        // 16.
        if (pt.x < x + 16) {
            info->flags = TVHT_ONITEMSTATEICON;
            return info->hItem;
        }
        x += 16;
    }
    if (images_ != nullptr) {
        if (pt.x < x + 16) {
            info->flags = TVHT_ONITEMICON;
            return info->hItem;
        }
        x += 16;
    }
    const int w = TextExtent(StockFont(DEFAULT_GUI_FONT), nodes_.at(id).text).cx + 4;
    // The area right of the text still reports the item, with its own flag, so callers can tell it
    // from the label.
    info->flags = pt.x < x + w ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
    return info->hItem;
}

HTREEITEM TreeCtrl::HitTest(POINT pt, UINT* flags) const {
    TVHITTESTINFO info;
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    if (flags != nullptr) *flags = info.flags;
    return h;
}

UINT TreeCtrl::GetVisibleCount() const {
    // The number of whole rows that fit the client area, not the number of items shown.
    return static_cast<UINT>(std::max(0, GetClientRect().Height() / kRowHeight));
}

ImageList* TreeCtrl::SetImageList(ImageList* list, int which) {
    std::lock_guard g(mu_);
    // Any value but TVSIL_STATE selects the normal list. The swap leaves the previous pointer in
    // list for the return.
    std::swap(which == TVSIL_STATE ? stateImages_ : images_, list);
    return list;
}

ImageList* TreeCtrl::GetImageList(int which) const {
    std::lock_guard g(mu_);
    return which == TVSIL_STATE ? stateImages_ : images_;
}

std::vector<TreeRow> TreeCtrl::GetVisibleRows() const {
    std::vector<TreeRow> rows;
    std::lock_guard g(mu_);
    std::vector<std::pair<uintptr_t, int>> vis;
    VisibleLocked(vis);
    // Runs from top_ to the last row without regard to the window height; Paint stops at the
    // bottom edge itself. The rows carry copies of the texts, so they can be used after the lock
    // is gone.
    for (size_t i = static_cast<size_t>(std::max(0, top_)); i < vis.size(); ++i) {
        const Node& n = nodes_.at(vis[i].first);
        // The selected image replaces the normal one only for the selected item, and only if one
        // was set (0 or more).
        rows.push_back(TreeRow{H(n.id), vis[i].second, n.text, n.state | (n.id == selected_ ? TVIS_SELECTED : 0u),
                               !n.children.empty(), n.id == selected_ && n.selImage >= 0 ? n.selImage : n.image});
    }
    return rows;
}

// ---------------------------------------------------------------- input

void TreeCtrl::OnLButtonDown(UINT, POINT pt) {
    // Moving the focus and notifying the parent can both lead to the control being destroyed, so
    // the handle is saved and looked up again after each such step.
    const HWND self = GetSafeHwnd();
    SetFocus();
    if (!FromHandle(self)) return;
    TVHITTESTINFO ht;
    ht.pt = pt;
    HitTest(&ht);
    if (ht.hItem != nullptr) {
        // The zone decides the action: the button toggles, the check box flips without selecting,
        // the plain indent does nothing, and anything else on the row selects, the space right of
        // the text included.
        if (ht.flags == TVHT_ONITEMBUTTON) ExpandWithNotify(ht.hItem, TVE_TOGGLE);
        else if (ht.flags == TVHT_ONITEMSTATEICON) SetCheck(ht.hItem, !GetCheck(ht.hItem));
        else if (ht.flags != TVHT_ONITEMINDENT) SelectWithNotify(ht.hItem, TVC_BYMOUSE);
    }
    if (!FromHandle(self)) return;
    // Sent after the action and also for a click on empty space, so a handler that reads GetCheck
    // sees the new state.
    NMHDR nm;
    NotifyParent(nm, NM_CLICK);
}

void TreeCtrl::OnLButtonDblClk(UINT, POINT pt) {
    const HWND self = GetSafeHwnd();
    TVHITTESTINFO ht;
    ht.pt = pt;
    HitTest(&ht);
    // A second quick press on a button or a check box is just another press.
    if (ht.flags == TVHT_ONITEMBUTTON || ht.flags == TVHT_ONITEMSTATEICON) return OnLButtonDown(0, pt);
    NMHDR nm;
    // A handler answering nonzero keeps the item as it is.
    if (NotifyParent(nm, NM_DBLCLK) != 0 || !FromHandle(self)) return;
    // A handler may have deleted the item; ExpandWithNotify looks it up and then does nothing.
    if (ht.hItem != nullptr && (ht.flags & TVHT_ONITEM) != 0) ExpandWithNotify(ht.hItem, TVE_TOGGLE);
}

void TreeCtrl::OnRButtonDown(UINT, POINT) {
    NMHDR nm;
    NotifyParent(nm, NM_RCLICK);
}

void TreeCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const HTREEITEM sel = GetSelectedItem();
    switch (vk) {
        case VK_UP:
            // In an empty tree the root handle is null, which SelectWithNotify treats as no
            // change.
            if (sel == nullptr) SelectWithNotify(GetRootItem(), TVC_BYKEYBOARD);
            else if (HTREEITEM p = GetPrevVisibleItem(sel)) SelectWithNotify(p, TVC_BYKEYBOARD);
            return;
        case VK_DOWN:
            if (sel == nullptr) SelectWithNotify(GetRootItem(), TVC_BYKEYBOARD);
            else if (HTREEITEM n = GetNextVisibleItem(sel)) SelectWithNotify(n, TVC_BYKEYBOARD);
            return;
        case VK_HOME: SelectWithNotify(GetRootItem(), TVC_BYKEYBOARD); return;
        case VK_END: break;
        case VK_RIGHT:
            if (sel == nullptr || !ItemHasChildren(sel)) return;
            // The first press opens a closed item, the next moves to its first child. Left mirrors
            // this: it closes an open item, otherwise goes to the parent.
            if (!(GetItemState(sel, TVIS_EXPANDED))) ExpandWithNotify(sel, TVE_EXPAND);
            else SelectWithNotify(GetChildItem(sel), TVC_BYKEYBOARD);
            return;
        case VK_LEFT:
            if (sel == nullptr) return;
            if (GetItemState(sel, TVIS_EXPANDED)) ExpandWithNotify(sel, TVE_COLLAPSE);
            else if (HTREEITEM p = GetParentItem(sel)) SelectWithNotify(p, TVC_BYKEYBOARD);
            return;
        case VK_ADD:
            if (sel != nullptr) ExpandWithNotify(sel, TVE_EXPAND);
            return;
        case VK_SUBTRACT:
            if (sel != nullptr) ExpandWithNotify(sel, TVE_COLLAPSE);
            return;
        case VK_SPACE:
            if (sel != nullptr && (GetStyle() & TVS_CHECKBOXES)) SetCheck(sel, !GetCheck(sel));
            return;
        default: return Control::OnKeyDown(vk, repeat, flags);
    }
    // End: the last visible item.
    HTREEITEM last = GetRootItem();
    // The variable trails one step behind n, so it holds the last item when the walk ends; in an
    // empty tree it stays null.
    for (HTREEITEM n = last; n != nullptr; n = GetNextVisibleItem(n)) last = n;
    if (last != nullptr) SelectWithNotify(last, TVC_BYKEYBOARD);
}

bool TreeCtrl::OnMouseWheel(UINT, short delta, POINT) {
    {
        std::lock_guard g(mu_);
        std::vector<std::pair<uintptr_t, int>> vis;
        VisibleLocked(vis);
        // One wheel notch is 120 and moves 3 rows; a positive delta scrolls up. From top_ 10,
        // delta 240 gives 4 and -120 gives 13. The upper limit lets the last row become the top
        // one, and the outer max keeps the range valid for an empty tree.
        top_ = std::clamp(top_ - delta / 120 * 3, 0, std::max(0, static_cast<int>(vis.size()) - 1));
    }
    Changed();
    return true;
}

void TreeCtrl::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    const bool checks = (GetStyle() & TVS_CHECKBOXES) != 0;
    const bool buttons = (GetStyle() & TVS_HASBUTTONS) != 0;
    ImageList* il = GetImageList(TVSIL_NORMAL);
    int y = 0;
    for (const TreeRow& r : GetVisibleRows()) {
        // A row cut off by the bottom edge is still drawn, because only its top is compared.
        if (y >= client.bottom) break;
        int x = IndentOf(r.level);
        if (buttons && r.hasChildren) {
            const RECT b = MakeRect(x - kIndent + 5, y + 4, 9, 9);
            dc.FrameRect(b, Brush(GetSysColor(COLOR_BTNSHADOW)));
            // The horizontal bar is drawn in both states; the vertical one is added only while
            // collapsed, turning the minus into a plus.
            dc.FillSolidRect(RECT{b.left + 2, b.top + 4, b.right - 2, b.top + 5}, GetSysColor(COLOR_WINDOWTEXT));
            if (!(r.state & TVIS_EXPANDED))
                dc.FillSolidRect(RECT{b.left + 4, b.top + 2, b.left + 5, b.bottom - 2}, GetSysColor(COLOR_WINDOWTEXT));
        }
        if (checks) {
            const RECT box = MakeRect(x + 2, y + 2, 12, 12);
            dc.FrameRect(box, Brush(GetSysColor(COLOR_WINDOWTEXT)));
            if ((r.state >> 12) == 2) dc.FillSolidRect(box.Inflated(-3, -3), GetSysColor(COLOR_WINDOWTEXT));
            x += 16;
        }
        if (il != nullptr) {
            if (r.image >= 0) il->Draw(&dc, r.image, POINT{x, y}, ILD_TRANSPARENT);
            // The column is kept even for an item without a picture, so texts of one level line up
            // and match HitTest.
            x += 16;
        }
        const bool sel = (r.state & TVIS_SELECTED) != 0;
        RECT t{x, y, x + TextExtent(StockFont(DEFAULT_GUI_FONT), r.text).cx + 4, y + kRowHeight};
        if (sel) dc.FillSolidRect(t, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The 2 pixels taken off each side are the 4 added to the text width above, so the text
        // fits exactly inside its highlight.
        RECT tt = t.Inflated(-2, 0);
        dc.DrawText(r.text, &tt, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        y += kRowHeight;
    }
}

}  // namespace pf
