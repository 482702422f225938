#pragma once
// Editors over a list cell. CInPlaceEdit, CInPlaceListEdit and CInPlaceCombo report their
// result when they lose the focus: the list's parent gets LVN_ENDLABELEDIT (WM_NOTIFY with the
// list's id as wParam; hwndFrom the list, idFrom the editor's id; item.iItem/iSubItem the
// cell; LVIF_TEXT and the text, or no LVIF_TEXT when Esc cancelled). Enter and Esc end the
// edit by giving the focus back to the list. CInPlaceEdit stays (its creator removes it);
// CInPlaceListEdit and CInPlaceCombo close and delete themselves, so they are made with new.
//
// CCellEdit: a hidden edit over a grid cell; Enter hides it and posts WM_CELL_EDIT_DONE to
// its parent, Esc hides and empties it and posts WM_CELL_EDIT_CANCEL (both parameters 0).
// User-interface thread only.
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"

inline constexpr pf::UINT WM_CELL_EDIT_DONE = pf::WM_USER + 256;
inline constexpr pf::UINT WM_CELL_EDIT_CANCEL = pf::WM_USER + 101;

// The end-of-edit notification the editors send.
void SendEndLabelEdit(pf::Wnd* editor, int item, int col, bool cancelled, const std::string& text);

class CInPlaceEdit : public pf::Edit {
public:
    CInPlaceEdit(int item, int col, std::string text) : m_nItem(item), m_nColumn(col), m_strInit(std::move(text)) {}
    bool PreTranslateMessage(pf::MSG* msg) override;
    bool WasCancelled() const { return m_bEsc; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnKillFocus(pf::Wnd* next) override;
    virtual void EndEdit();

    int m_nItem;
    int m_nColumn;
    std::string m_strInit;
    bool m_bEsc = false;
    bool m_bEnded = false;
};

class CInPlaceListEdit : public CInPlaceEdit {
public:
    using CInPlaceEdit::CInPlaceEdit;

protected:
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void EndEdit() override;
    void PostNcDestroy() override { delete this; }
};

class CInPlaceCombo : public pf::ComboBox {
public:
    CInPlaceCombo(int item, int col, std::vector<std::string> choices, int selected)
        : m_nItem(item), m_nColumn(col), m_choices(std::move(choices)), m_nSel(selected) {}
    bool PreTranslateMessage(pf::MSG* msg) override;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnKillFocus(pf::Wnd* next) override;
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void PostNcDestroy() override { delete this; }

private:
    int m_nItem;
    int m_nColumn;
    std::vector<std::string> m_choices;
    int m_nSel;
    bool m_bEsc = false;
    bool m_bEnded = false;
};

class CCellEdit : public pf::Edit {
protected:
    pf::UINT OnGetDlgCode() override;
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
};
