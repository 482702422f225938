#pragma once
// TreeCtrl: a tree of items with texts, data, images and check boxes (TVS_CHECKBOXES).
// Items are handles (HTREEITEM) that stay valid until the item is deleted. Insert under a
// parent (TVI_ROOT) after a sibling, first (TVI_FIRST), last (TVI_LAST) or in text order
// (TVI_SORT). The user: a click selects (TVN_SELCHANGING, refusable, then TVN_SELCHANGED with
// TVC_BYMOUSE; NM_CLICK), a click on the button or a double click expands or collapses
// (TVN_ITEMEXPANDING, refusable, then TVN_ITEMEXPANDED), Up/Down/Home/End move the selection,
// Right/Left expand, go to the first child, collapse or go to the parent, Space toggles the
// check box. SelectItem from the program notifies with TVC_UNKNOWN; Expand does not notify.
// Any thread may insert, delete and set; notifications go out on the owner thread.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

class ImageList;

inline constexpr int TVSIL_NORMAL = 0, TVSIL_STATE = 2;

// One visible row, for the presenter.
struct TreeRow {
    HTREEITEM item = nullptr;
    int level = 0;
    std::string text;
    UINT state = 0;
    bool hasChildren = false;
    int image = -1;
};

class TreeCtrl : public Control {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kIndent = 19;

    TreeCtrl();
    ~TreeCtrl() override;

    HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(std::string_view text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    bool DeleteItem(HTREEITEM item);       // TVI_ROOT: all
    bool DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const;
    std::string GetItemText(HTREEITEM item) const;
    bool SetItemText(HTREEITEM item, std::string_view text);
    LPARAM GetItemData(HTREEITEM item) const;
    bool SetItemData(HTREEITEM item, LPARAM data);
    bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    bool SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    bool SetItemState(HTREEITEM item, UINT state, UINT mask);
    bool ItemHasChildren(HTREEITEM item) const;
    bool GetCheck(HTREEITEM item) const;
    bool SetCheck(HTREEITEM item, bool check = true);

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }

    bool Expand(HTREEITEM item, UINT code);          // TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE
    // The user's expand or collapse (the presenter's branch arrow): TVN_ITEMEXPANDING, which
    // the parent may refuse, then TVN_ITEMEXPANDED. False when refused or nothing changed.
    bool ExpandByUser(HTREEITEM item, UINT code) { return ExpandWithNotify(item, code); }
    bool SelectItem(HTREEITEM item);                 // null clears
    bool Select(HTREEITEM item, UINT code);          // TVGN_CARET, TVGN_FIRSTVISIBLE
    bool SortChildren(HTREEITEM item);
    bool EnsureVisible(HTREEITEM item);
    bool GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const;
    HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    UINT GetVisibleCount() const;
    ImageList* SetImageList(ImageList* list, int which);
    ImageList* GetImageList(int which) const;

    // The rows shown now (expanded branches), top first, from the first visible one.
    std::vector<TreeRow> GetVisibleRows() const;

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    bool OnMouseWheel(UINT flags, short delta, POINT pt) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void Paint(DC& dc) override;

private:
    struct Node {
        uintptr_t id = 0;
        uintptr_t parent = 0;              // 0: the root
        std::vector<uintptr_t> children;
        std::string text;
        LPARAM data = 0;
        int image = -1;
        int selImage = -1;
        UINT state = 0;
    };
    Node* FindLocked(HTREEITEM h);
    const Node* FindLocked(HTREEITEM h) const;
    std::vector<uintptr_t>& ChildrenLocked(uintptr_t parent);
    const std::vector<uintptr_t>* ChildrenLocked(uintptr_t parent) const;
    void VisibleLocked(std::vector<std::pair<uintptr_t, int>>& out) const;
    int LevelLocked(const Node& n) const;
    void CollectLocked(uintptr_t id, std::vector<uintptr_t>& out) const;
    bool SelectWithNotify(HTREEITEM item, UINT action);
    bool ExpandWithNotify(HTREEITEM item, UINT code);
    int IndentOf(int level) const;

    std::unordered_map<uintptr_t, Node> nodes_;
    std::vector<uintptr_t> roots_;
    uintptr_t nextId_ = 1;
    uintptr_t selected_ = 0;
    int top_ = 0;
    ImageList* images_ = nullptr;
    ImageList* stateImages_ = nullptr;
};

}  // namespace pf
