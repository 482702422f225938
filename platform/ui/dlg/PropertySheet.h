#pragma once
// Property sheets: a tab control across the top and one page (a PropertyPage, made from its
// dialog template) shown below it. Pages are created the first time they are shown. A sheet
// runs modally (DoModal, with OK / Cancel / Apply) or lives as a child window inside another
// window (Create(parent)); a page may itself hold a sheet.
//
//     class CAccountSheet : public pf::PropertySheet {
//     public:
//         CAccountSheet() : pf::PropertySheet(158) { AddPage(&m_page1); AddPage(&m_page2); }
//         CPage1 m_page1;   // pf::PropertyPage(IDD_PAGE1)
//         CPage2 m_page2;
//     };
//
// Leaving a page asks its OnKillActive (false refuses; the default validates its data with
// UpdateData(true)); entering one calls OnSetActive. OK: the active page's OnKillActive, then
// OnApply of every page that was created (false keeps the sheet open on that page), then the
// sheet ends with IDOK. Apply does the same without ending. Cancel: OnQueryCancel of the
// active page, then OnCancel of the created pages. Owner thread only (DoModal: ModalHost.h).
#include <string>
#include <vector>

#include "platform/ui/dlg/Dialog.h"

namespace pf {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    PropertyPage();
    // captionId: a string-table id for the tab text (0: the template's caption).
    explicit PropertyPage(UINT templateId, UINT captionId = 0);

    virtual bool OnSetActive();     // true: the page may be shown
    virtual bool OnKillActive();    // false: stay on this page (default: UpdateData(true))
    virtual bool OnApply();         // OK / Apply; default: OnOK(), not modified, true
    virtual bool OnQueryCancel();   // false: the sheet stays open
    virtual void OnReset();         // Cancel
    void OnOK() override;           // nothing by default (the sheet ends itself)
    void OnCancel() override;       // OnReset()

    void SetModified(bool changed = true);
    bool IsModified() const { return modified_; }
    std::string GetTitle() const;
    void SetTitle(std::string title) { title_ = std::move(title); }
    PropertySheet* GetSheet() const { return sheet_; }

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
    std::string title_;
    bool modified_ = false;
};

// Sheet header flags and buttons.
inline constexpr unsigned PSH_NOAPPLYNOW = 0x00000080;
inline constexpr unsigned PSH_HASHELP = 0x00000200;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;
inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

struct PropSheetHeader {
    unsigned dwFlags = 0;
    UINT nStartPage = 0;
};

class PropertySheet : public Dialog {
public:
    PropertySheet();
    explicit PropertySheet(std::string caption, Wnd* parent = nullptr, UINT selectPage = 0);
    // The caption from string `captionId`.
    explicit PropertySheet(UINT captionId, Wnd* parent = nullptr, UINT selectPage = 0);
    ~PropertySheet() override;

    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return active_; }
    // False when the active page refuses to be left or the new one to be shown.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);
    void SetTitle(std::string_view title);

    // A child sheet (WS_CHILD in `style`) inside `parent`, at (0, 0); or a modeless
    // top-level one without it. No OK / Cancel / Apply buttons; a child sheet is part of its
    // window, so Enter and Esc in it never end it (IsEmbedded).
    bool Create(Wnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP, DWORD exStyle = 0);
    using Dialog::Create;

    // Clicks one of the sheet's buttons (PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL).
    bool PressButton(int button);
    Wnd* GetTabControl() const { return tab_; }
    // Where the pages sit, in the sheet's client coordinates.
    RECT GetPageRect() const { return pageRect_; }

    PropSheetHeader m_psh;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool PreTranslateMessage(MSG* msg) override;
    ModalKind GetModalKind() const override { return ModalKind::PropertySheet; }
    bool CreateModalWindow(Wnd* owner) override;

    PF_DECLARE_MESSAGE_MAP()

private:
    friend class PropertyPage;
    bool Build(Wnd* parent, bool modal, DWORD style, DWORD exStyle);
    bool ShowPage(int index);
    bool ApplyAll();
    void OnPageModified();

    std::string caption_;
    std::vector<PropertyPage*> pages_;
    int active_ = -1;
    Wnd* tab_ = nullptr;
    Wnd* applyButton_ = nullptr;
    RECT pageRect_;
    bool modalSheet_ = false;
};

}  // namespace pf
