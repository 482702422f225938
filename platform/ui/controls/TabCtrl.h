#pragma once
// TabCtrl: a row of tabs with texts and data. A click on a tab (or Left/Right) asks the
// parent with TCN_SELCHANGING (nonzero refuses) and then sends TCN_SELCHANGE; the program's
// SetCurSel sends nothing. The display area under the tabs is AdjustRect(false, ...).
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

class ImageList;

class TabCtrl : public Control {
public:
    static constexpr int kTabHeight = 20;

    int InsertItem(int index, std::string_view text, LPARAM data = 0);
    int InsertItem(int index, const TCITEM& item);
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetItemCount() const;
    bool GetItem(int index, TCITEM* item) const;
    bool SetItem(int index, const TCITEM& item);
    std::string GetItemText(int index) const;
    LPARAM GetItemData(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index);               // returns the previous selection, -1 on failure
    int GetCurFocus() const { return GetCurSel(); }
    bool GetItemRect(int index, RECT* rect) const;
    int HitTest(POINT pt) const;
    // larger = false: the display area inside a window rectangle; true: the reverse.
    void AdjustRect(bool larger, RECT* rect) const;
    ImageList* SetImageList(ImageList* list);
    ImageList* GetImageList() const;

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS; }
    void Paint(DC& dc) override;

private:
    void SelectByUser(int index);
    struct Tab {
        std::string text;
        LPARAM data = 0;
        int image = -1;
    };
    std::vector<Tab> tabs_;
    int cur_ = -1;
    ImageList* images_ = nullptr;
};

}  // namespace pf
