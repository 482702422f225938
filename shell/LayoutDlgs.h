#pragma once
// The layout dialogs: choose a layout to open, or name one to save, and delete names from
// the list (the layout's folder and files stay).
//
// Threading: the user-interface thread only.
#include <string>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"

class CPersistMDIFrame;

// An edit that selects all of its text when it gets the focus; a press on it only gives it
// the focus (the selection stays).
class CLayoutNameEdit : public pf::Edit {
public:
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
};

// "レイアウトを開く": the listed names, sorted. OK (or a double click) takes the selected one.
class COpenLayoutDlg : public pf::Dialog {
public:
    explicit COpenLayoutDlg(pf::Wnd* parent = nullptr);

    std::string m_strChosen;   // after IDOK

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDelete();
    void OnDblClk() { OnOK(); }

private:
    pf::ListBox m_List;
    PF_DECLARE_MESSAGE_MAP()
};

// "レイアウトを保存": a name (typed or picked from the list) saved with the frame's windows;
// it becomes the current layout.
class CSaveLayoutDlg : public pf::Dialog {
public:
    explicit CSaveLayoutDlg(CPersistMDIFrame* frame, pf::Wnd* parent = nullptr);

    std::string m_strSaved;   // the name saved, empty when none

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnSave();
    void OnDelete();
    void OnSelChange();
    void OnNameFocus();
    // Enter saves; the close button (id 1) closes.
    void OnOK() override;

private:
    void FillList();

    CPersistMDIFrame* m_pFrame;
    CLayoutNameEdit m_Name;
    pf::ListBox m_List;
    PF_DECLARE_MESSAGE_MAP()
};
