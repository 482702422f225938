#pragma once
// ListCtrl: the report-view list control the data windows are built on.
//
// State (columns, items, sub-item texts, item data, states, colours, scroll position) lives
// under the control's own lock: any thread may insert, delete and set texts, data and states
// without waiting for the user-interface thread; the lock is held only for the copy, and a
// short text (up to 15 bytes) is stored without allocating once its cell exists.
// Columns live in the header child (GetHeaderCtrl), which exists before the window does.
//
// Notifications go to the parent (WM_NOTIFY) on the owner thread: user actions send them at
// once; LVN_ITEMCHANGED caused by another thread is sent when the owner thread next handles
// its messages. Header notifications are forwarded to the parent as well (with the header as
// sender), after the list's own OnNotify has seen them, so a derived list overriding OnNotify
// sees them first.
//
// Presenter read path: GetRows(first, count) builds the rows the presenter shows (texts,
// resolved custom-draw colours and fonts); run on the owner thread it asks the parent
// (LVN_GETDISPINFO, NM_CUSTOMDRAW), elsewhere only the direct hooks. GetChangeCount() and
// TakeDirtyRange() let it redraw only what changed. CopyRowTexts is a plain locked copy.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/HeaderCtrl.h"

namespace pf {

class ImageList;

// One cell as the presenter draws it.
struct ListCell {
    std::string text;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    std::optional<Font> font;      // set when custom draw selected another font
    int image = -1;                // small image list index; sub-items only with LVS_EX_SUBITEMIMAGES
};
struct ListRow {
    int item = -1;
    UINT state = 0;                // LVIS_* (selection, focus, state image)
    UINT drawState = 0;            // CDIS_* as custom draw left it (a handler may clear CDIS_SELECTED)
    LPARAM data = 0;
    bool skipDefault = false;      // custom draw drew the item itself
    std::vector<ListCell> cells;   // by column index (not display order)
};
// The rows that changed since the last TakeDirtyRange: [first, last] inclusive; `all` when
// the structure changed (count, columns, order, scroll); empty when first > last.
struct ListDirty {
    int first = 0;
    int last = -1;
    bool all = false;
};

// A direct custom-draw hook, faster than NM_CUSTOMDRAW: called once per item with
// subItem -1 and then per cell; may change the colours and font. Called on the thread that
// builds the rows, without the list's lock.
struct ListCellStyle {
    COLORREF textColor = CLR_DEFAULT;
    COLORREF bkColor = CLR_DEFAULT;
    std::optional<Font> font;
};
using ListCustomDrawHook = std::function<void(int item, int subItem, LPARAM data, UINT state, ListCellStyle& style)>;
// Owner-data texts without a message: fill item.text for item.iItem / item.iSubItem.
using ListDisplayInfoHook = std::function<void(LVITEM& item)>;
using ListCompareFn = std::function<int(LPARAM, LPARAM)>;

class ListCtrl : public Control {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kIconWidth = 16;
    static constexpr int kCellPadding = 6;     // text inset from a cell's left and right edges

    ListCtrl();
    ~ListCtrl() override;

    // ---- styles ----
    DWORD SetExtendedStyle(DWORD exStyle);     // LVS_EX_*; returns the old one
    DWORD GetExtendedStyle() const;
    bool IsOwnerData() const { return (GetStyle() & LVS_OWNERDATA) != 0; }
    HeaderCtrl* GetHeaderCtrl() { return &header_; }
    const HeaderCtrl* GetHeaderCtrl() const { return &header_; }

    // ---- columns ----
    int InsertColumn(int col, const LVCOLUMN& column);
    int InsertColumn(int col, std::string_view heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    bool DeleteColumn(int col);
    bool GetColumn(int col, LVCOLUMN* column) const;
    bool SetColumn(int col, const LVCOLUMN& column);
    int GetColumnCount() const;
    int GetColumnWidth(int col) const;
    // LVSCW_AUTOSIZE: the widest text; LVSCW_AUTOSIZE_USEHEADER: also the heading (the last
    // column fills the rest of the client area).
    bool SetColumnWidth(int col, int width);
    bool GetColumnOrderArray(int* order, int count = -1) const;
    std::vector<int> GetColumnOrderArray() const;
    bool SetColumnOrderArray(int count, const int* order);
    bool SetColumnOrderArray(const std::vector<int>& order);

    // ---- items ----
    int GetItemCount() const;
    int InsertItem(int item, std::string_view text, int image = -1);
    int InsertItem(const LVITEM& item);
    bool DeleteItem(int item);
    bool DeleteAllItems();
    bool SetItemText(int item, int subItem, std::string_view text);
    std::string GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, char* buf, int size) const;
    bool SetItemData(int item, LPARAM data);
    LPARAM GetItemData(int item) const;
    // With LVIF_IMAGE and iSubItem > 0 these set and read that cell's own image, kept
    // whatever the extended style; cells show it only under LVS_EX_SUBITEMIMAGES.
    bool SetItem(const LVITEM& item);
    bool SetItem(int item, int subItem, UINT mask, std::string_view text, int image, UINT state, UINT stateMask,
                 LPARAM data);
    bool GetItem(LVITEM* item) const;
    bool SetItemState(int item, UINT state, UINT mask);   // item -1: every item
    UINT GetItemState(int item, UINT mask) const;
    bool SetItemImage(int item, int image);
    int GetNextItem(int start, UINT flags) const;         // LVNI_SELECTED, LVNI_FOCUSED, LVNI_ALL, LVNI_BELOW/ABOVE
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    bool GetCheck(int item) const;                        // LVS_EX_CHECKBOXES
    bool SetCheck(int item, bool check = true);
    // Owner data: the number of rows (their texts come from LVN_GETDISPINFO or the hook).
    // The shown rows are announced to the parent (LVN_ODCACHEHINT) whenever they change:
    // after the count, a scroll or a resize; scroll-bar scrolling ends with WM_VSCROLL
    // SB_ENDSCROLL from the presenter.
    void SetItemCount(int count);
    void SetItemCountEx(int count, DWORD = 0) { SetItemCount(count); }
    // Marks rows [first, last] for redrawing (an owner-data row whose texts changed).
    bool RedrawItems(int first, int last);
    int FindItemByData(LPARAM data) const;

    // Sorts by the items' data (stable). Not for owner data.
    bool SortItems(PFNLVCOMPARE compare, LPARAM param);
    bool SortItems(const ListCompareFn& compare);

    // ---- colours ----
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const;
    COLORREF SetTextBkColor(COLORREF c);
    COLORREF GetTextBkColor() const;

    // ---- image lists (not owned) ----
    ImageList* SetImageList(ImageList* list, int which);   // LVSIL_SMALL, LVSIL_STATE
    ImageList* GetImageList(int which) const;

    // ---- geometry and scrolling ----
    int GetTopIndex() const;
    int GetCountPerPage() const;
    bool EnsureVisible(int item, bool partialOk);
    bool Scroll(SIZE size);                  // cx pixels, cy pixels (rounded to rows)
    int GetScrollPosX() const;
    bool GetItemRect(int item, RECT* rect, int code) const;
    bool GetSubItemRect(int item, int subItem, int code, RECT* rect) const;
    int HitTest(POINT pt, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;
    RECT GetHeaderRect() const;

    // ---- hooks ----
    void SetCustomDrawHook(ListCustomDrawHook hook);
    void SetDisplayInfoHook(ListDisplayInfoHook hook);
    // Custom-draw notifications are sent only while on (default on; a list nobody colours
    // can turn them off to save the messages).
    void SetCustomDrawNotify(bool on);

    // ---- presenter read path ----
    std::vector<ListRow> GetRows(int first, int count);
    std::vector<ListRow> GetVisibleRows() { return GetRows(GetTopIndex(), GetCountPerPage() + 1); }
    // Texts only, under the lock (no callbacks). Owner data rows have empty texts.
    void CopyRowTexts(int first, int count, std::vector<std::vector<std::string>>& out) const;
    ListDirty TakeDirtyRange();

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(bool show, UINT status) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT pos, Wnd* bar) override;
    void OnHScroll(UINT code, UINT pos, Wnd* bar) override;
    bool OnMouseWheel(UINT flags, short delta, POINT pt) override;
    UINT OnGetDlgCode() override;
    void Paint(DC& dc) override;

private:
    struct Item {
        std::vector<std::string> sub;    // [0] is the label
        LPARAM data = 0;
        UINT state = 0;
        int image = -1;
        std::vector<int> subImages;      // by sub-item, [0] unused; empty until one is set
        int indent = 0;
    };
    struct Change {
        int item;
        UINT oldState;
        UINT newState;
        LPARAM data;
    };

    int CountLocked() const;
    UINT StateLocked(int item) const;
    void SetStateLocked(int item, UINT state);
    LPARAM DataLocked(int item) const;
    void MarkDirtyLocked(int first, int last);
    void MarkAllDirtyLocked();
    COLORREF SwapColor(COLORREF& field, COLORREF c);
    // Applies (state & mask) to item (or all with -1), collecting the changes.
    void ApplyStateLocked(int item, UINT state, UINT mask, std::vector<Change>& changes);
    bool SetSubItemImage(int item, int subItem, int image);
    void SendItemChanged(const std::vector<Change>& changes);
    void SendItemNotify(UINT code, int item, int subItem, POINT pt, UINT keyFlags = 0);
    std::string TextOf(int item, int subItem, bool allowMessages);
    int HeaderHeight() const;
    int ClampTopLocked(int top, int count, int perPage) const;
    void SetTopIndex(int top);
    void SyncHeaderOffset();
    // Owner data: LVN_ODCACHEHINT (from the top row to the row below the last whole one) to
    // the parent, on the owner thread, when the shown rows or the count changed. A hidden list
    // shows no rows and announces none; it announces its rows afresh when it is shown.
    void SendCacheHint();
    // User selection: a click or key on `item` with the modifiers.
    void SelectByUser(int item, bool ctrl, bool shift, bool moveFocusOnly);
    void MoveFocusByKey(int item, bool ctrl, bool shift);
    int AutoWidth(int col, bool useHeader);
    void BuildRows(DC& dc, int first, int count, bool allowMessages, std::vector<ListRow>& rows);

    HeaderCtrl header_;
    DWORD exStyle_ = 0;
    std::vector<Item> items_;
    int ownerCount_ = 0;
    std::vector<UINT> ownerStates_;
    int top_ = 0;
    int scrollX_ = 0;
    int selectionMark_ = -1;
    COLORREF bk_;
    COLORREF text_;
    COLORREF textBk_;
    ImageList* smallImages_ = nullptr;
    ImageList* stateImages_ = nullptr;
    std::shared_ptr<const ListCustomDrawHook> cdHook_;
    std::shared_ptr<const ListDisplayInfoHook> diHook_;
    bool cdNotify_ = true;
    ListDirty dirty_;
    // The owner-data rows last announced by LVN_ODCACHEHINT (count -1: none yet).
    int hintFrom_ = -1;
    int hintTo_ = -1;
    int hintCount_ = -1;
    // Set while WM_SHOWWINDOW shows the list, before WS_VISIBLE is on.
    bool showing_ = false;

    // Owner-thread mouse state.
    int pressItem_ = -1;
    POINT pressPt_;
    bool pressed_ = false;
};

}  // namespace pf
