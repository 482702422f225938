#pragma once
// HeaderCtrl: the column headings of a report list (or alone). Items have a text, width,
// format, data and image; the display order is separate from the item index. The user drags
// a divider to resize (HDN_BEGINTRACK, then HDN_ITEMCHANGING / HDN_ITEMCHANGED per step,
// each refusable before it applies, then HDN_ENDTRACK), double-clicks a divider
// (HDN_DIVIDERDBLCLICK), clicks an item (HDN_ITEMCLICK) and, with drag-and-drop on, drags an
// item to another place (HDN_BEGINDRAG, HDN_ENDDRAG with the order it is dropped at; the new
// order applies after HDN_ENDDRAG returns 0, so a message the handler posts sees it).
// Any thread may set items; notifications go to the parent on the owner thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

class ImageList;

class HeaderCtrl : public Control {
public:
    static constexpr int kDefaultHeight = 20;
    static constexpr int kDividerSlop = 4;     // pixels either side of a divider that grab it

    int GetItemCount() const;
    int InsertItem(int index, const HDITEM& item);     // the new index, -1 on failure
    bool DeleteItem(int index);
    bool GetItem(int index, HDITEM* item) const;       // fills what item->mask asks (all when 0)
    bool SetItem(int index, const HDITEM& item);       // what item.mask says
    int GetItemWidth(int index) const;
    bool SetItemWidth(int index, int width);

    // Display order: order[i] is the item shown at place i.
    std::vector<int> GetOrderArray() const;
    bool GetOrderArray(int* order, int count) const;
    bool SetOrderArray(const std::vector<int>& order);
    bool SetOrderArray(int count, const int* order) { return SetOrderArray(std::vector<int>(order, order + count)); }
    int OrderToIndex(int order) const;
    int IndexToOrder(int index) const;

    // The item's rectangle in client coordinates (after the horizontal offset).
    bool GetItemRect(int index, RECT* rect) const;
    int HitTest(HDHITTESTINFO* info) const;
    // The horizontal scroll of the list below: items are drawn `offset` pixels to the left.
    void SetScrollOffset(int offset);
    int GetScrollOffset() const;
    int GetTotalWidth() const;

    void SetDragDrop(bool on);                         // HDS_DRAGDROP
    bool GetDragDrop() const;
    ImageList* SetImageList(ImageList* list);
    ImageList* GetImageList() const;
    // Called (without the lock) after any change of items, widths or order: the list above
    // uses it to redraw. Set it once, before other threads use the header.
    void SetChangeListener(std::function<void()> fn) { listener_ = std::move(fn); }

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnCaptureChanged(Wnd* wnd) override;
    void Paint(DC& dc) override;

private:
    struct Item {
        std::string text;
        int width = 0;
        int fmt = HDF_LEFT | HDF_STRING;
        LPARAM lParam = 0;
        int image = -1;
    };
    // Under mu_: the divider at x (the item whose right edge it is), or -1.
    int DividerAtLocked(int x) const;
    int ItemAtLocked(int x) const;
    int LeftOfLocked(int index) const;
    bool ChangeWidthByUser(int index, int width);
    void Touched();

    std::function<void()> listener_;

    std::vector<Item> items_;
    std::vector<int> order_;
    int offset_ = 0;
    bool dragDrop_ = false;
    ImageList* images_ = nullptr;

    // Owner-thread mouse state.
    enum class Mode { None, Press, Track, Drag } mode_ = Mode::None;
    int pressItem_ = -1;
    int trackStartWidth_ = 0;
    POINT pressPt_;
};

}  // namespace pf
