#pragma once
// ListBox: a list of texts with item data. LBS_SORT keeps AddString's texts in order;
// LBS_MULTIPLESEL toggles items by click, LBS_EXTENDEDSEL selects with Ctrl/Shift; with
// LBS_NOTIFY the user's selection changes send LBN_SELCHANGE and double clicks LBN_DBLCLK.
// Typing a character selects the next item starting with it (case ignored). The program's
// own SetCurSel/SetSel send nothing. Any thread may change the items.
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/StringList.h"

namespace pf {

class ListBox : public Control {
public:
    static constexpr int kItemHeight = 16;

    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);                 // the count left, LB_ERR for a bad index
    void ResetContent();
    int GetCount() const;
    int GetText(int index, std::string& out) const;   // the length, LB_ERR
    std::string GetText(int index) const;
    int GetTextLen(int index) const;
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    int FindString(int start, std::string_view prefix) const;
    int FindStringExact(int start, std::string_view text) const;
    int SelectString(int start, std::string_view prefix);
    // Single selection.
    int GetCurSel() const;
    int SetCurSel(int index);                    // -1 clears; LB_ERR for a bad index
    // Multiple selection.
    int SetSel(int index, bool select = true);   // -1: all
    int GetSel(int index) const;
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetCaretIndex() const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemHeight(int = 0) const { return kItemHeight; }
    int ItemFromPoint(POINT pt, bool* outside = nullptr) const;

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    bool OnMouseWheel(UINT flags, short delta, POINT pt) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void Paint(DC& dc) override;

private:
    bool Multi() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    void SelectByUser(int index, bool ctrl, bool shift);
    void EnsureVisible(int index);

    StringList list_;
    int cur_ = -1;        // single selection, or the caret of a multiple-selection list
    int anchor_ = -1;
    int top_ = 0;
};

}  // namespace pf
