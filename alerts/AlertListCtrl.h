#pragma once
// CAlertListCtrl: the list of fired alerts in both panes of the triggered-alerts window: the 30
// most recent alert texts, newest on top, each with a one-character kind (a general kind letter
// or a specific condition digit) and a background colour.
//
// The list is virtual (owner data, always 30 items): the rows live here and the list asks for
// the texts and colours of the cells it shows. Column 0 holds the kind and stays zero-wide: a
// change of its width is refused.
//
// Threading: the rows change on the user-interface thread only (the window's worker hands its
// rows over); the presenter may read them from its own thread, so rows and colours are kept
// under the control's own lock, held only for a copy.
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Resource.h"
#include "shell/controls/ColorListCtrl.h"

class CAlertListCtrl : public CColorListCtrl {
public:
    static constexpr int kCapacity = 30;
    enum Column { kColKind = 0, kColText, kColumnCount };
    // The pane around the list: a caption this high above it, the text column this much
    // narrower than the pane.
    static constexpr int kCaptionHeight = 20;
    static constexpr int kColumnMargin = 30;

    struct Row {
        std::string text;
        char kind = '\0';
        pf::COLORREF colour = pf::CLR_DEFAULT;
    };

    CAlertListCtrl();
    ~CAlertListCtrl() override;

    // Puts a row on top; the oldest of 30 goes.
    void AddAlertRow(std::string_view text, char kind, pf::COLORREF colour);
    // The background of the list and of the unfilled rows; the text colour of every row.
    void SetListBackColor(pf::COLORREF colour);
    void SetListTextColor(pf::COLORREF colour);
    pf::COLORREF GetListBackColor() const;
    pf::COLORREF GetListTextColor() const;
    // The colour of a filled row; false for a row that is not filled.
    bool SetRowColor(int row, pf::COLORREF colour);
    // Gives every filled row the colour `colourOf` answers for its kind; a row whose kind gets
    // no answer keeps its colour.
    void RecolorRows(const std::function<std::optional<pf::COLORREF>(char kind)>& colourOf);

    // Copies under the lock, for the owner and the tests.
    int GetRowCount() const;
    Row GetRow(int row) const;

    // ---- the pane's part (user-interface thread) ----
    // A form control made from the template: the list with `listId` becomes this control (null
    // is returned), any other is made as usual.
    std::unique_ptr<pf::Wnd> TakeFormControl(pf::UINT listId, pf::Wnd* form, const pf::ControlTemplate& item,
                                             const pf::RECT& pixelRect);
    // The two columns, once: "Refrence" (the kind, zero-wide) and the text column.
    void InsertColumns(const char* textHeading);
    // The caption across the top of a cx x cy pane, the list below it, the text column the
    // pane's width less the margin.
    void LayoutPane(pf::Wnd& caption, int cx, int cy);

    // The text of a cell: column 0 the row's kind, column 1 its text, each cut to the caller's
    // buffer; rows not filled are empty.
    void OnGetDispInfo(pf::LVITEM& item);

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    int OnCreate(pf::CREATESTRUCT* cs) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    pf::COLORREF BackOf(int item) const;

    mutable std::mutex lock_;
    std::array<Row, kCapacity> rows_{};
    int count_ = 0;
    pf::COLORREF back_ = pf::RGB(255, 255, 255);
    pf::COLORREF text_ = pf::RGB(0, 0, 0);
};
