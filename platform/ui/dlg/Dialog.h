#pragma once
// Dialog: a window made from a dialog template of the resource table, with its controls,
// data exchange (DoDataExchange and the DDX_/DDV_ helpers of DataExchange.h), the keyboard
// interface of dialogs (Enter, Esc, Tab, arrows in radio groups, Alt+mnemonics), modal runs
// (DoModal, answered as ModalHost.h describes) and modeless ones (Create / DestroyWindow).
//
//     class CPriceDlg : public pf::Dialog {
//     public:
//         enum { IDD = 2001 };
//         explicit CPriceDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}
//         std::string m_symbol;
//         double m_price = 0;
//         CPriceEdit m_edit;                                // a control of the system's class
//     protected:
//         void DoDataExchange(pf::DataExchange* pDX) override {
//             pf::Dialog::DoDataExchange(pDX);
//             pf::DDX_Control(pDX, IDC_PRICE, m_edit);     // m_edit becomes control IDC_PRICE
//             pf::DDX_Text(pDX, IDC_SYMBOL, m_symbol);
//             pf::DDX_Text(pDX, IDC_PRICE, m_price);
//             pf::DDV_MinMaxDouble(pDX, m_price, 0.01, 99999);
//         }
//     };
//
// Threading: a dialog belongs to the user-interface thread like any window. DoModal may be
// called from another thread: the dialog is then created and run on the user-interface thread
// (ModalHost.h) while the caller waits; the object must stay alive until DoModal returns.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/ModalHost.h"

namespace pf {

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DC_HASDEFID = 0x534B;   // HIWORD of DM_GETDEFID's answer when there is one

// Dialog template styles.
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// The keyboard walk of dialogs, for every window that lays out controls (a dialog, a form
// view): the tab stops of `root` in z-order, descending into WS_EX_CONTROLPARENT children.
// The next (or previous) tab stop after `ctrl`, wrapping; from outside (or null), the first (or last).
Wnd* NextTabItem(const Wnd* root, Wnd* ctrl, bool previous = false);
// The next (or previous) control of `ctrl`'s group (WS_GROUP starts a group), wrapping.
Wnd* NextGroupItem(const Wnd* root, Wnd* ctrl, bool previous = false);
// Gives `ctrl` the focus, an edit with its whole text selected.
void GotoTabItem(Wnd* ctrl);
// A Tab key-down (Shift+Tab: backwards; not with Ctrl or Alt) aimed at `root` or a control in
// it that does not want Tab for itself moves the focus to the next tab stop. True when it did.
bool HandleTabKey(const Wnd* root, const MSG& msg);

class Dialog : public Wnd {
public:
    Dialog();
    explicit Dialog(UINT templateId, Wnd* parent = nullptr);
    ~Dialog() override;

    // ---- modal ----
    // Creates the dialog over its parent (or the active window), disables that window, runs
    // until EndDialog and returns its code; -1 when the template is missing or creation
    // fails. Answered as ModalHost.h says.
    virtual INT_PTR DoModal();
    // The nested loop of a modal run, for the presenter's ModalHost: handles messages until
    // EndDialog (or WM_QUIT, which ends the dialog with IDCANCEL and is kept for the outer
    // loop). Returns the code.
    INT_PTR RunModalLoop();
    // Ends a modal run with `result` (the loop returns after the current message). A
    // modeless dialog is hidden.
    void EndDialog(int result);
    bool IsModal() const { return modal_; }
    // Part of another window (a page or a sheet inside a view, a child form): a child not run
    // modally. Enter and Esc never end it; the keys stay with its controls.
    bool IsEmbedded() const;
    bool OutlivesOwner() const override { return modal_ && !ended_.load(); }
    bool IsEnded() const { return ended_.load(); }
    int GetModalResult() const { return result_.load(); }

    // ---- modeless / child ----
    using Wnd::Create;
    // Creates the dialog from template `templateId` (0: the one given at construction).
    // WS_CHILD in the template (or a form template) makes a child of `parent`; otherwise a
    // top-level window owned by it. Shown when the template says WS_VISIBLE.
    bool Create(UINT templateId, Wnd* parent = nullptr);
    bool CreateIndirect(const DialogTemplate& t, Wnd* parent = nullptr);

    // ---- hooks ----
    // WM_INITDIALOG. The default exchanges data into the controls (UpdateData(false)) and
    // returns true: the focus then goes to the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange* pDX);
    // Returns false when validation failed (the user was told; the dialog stays).
    bool UpdateData(bool saveAndValidate = true);
    // Enter and the OK button: UpdateData(true), then EndDialog(IDOK). Nothing when embedded.
    virtual void OnOK();
    // Esc, the Cancel button and closing: EndDialog(IDCANCEL). Nothing when embedded.
    virtual void OnCancel();

    // ---- keyboard interface ----
    bool PreTranslateMessage(MSG* msg) override;
    // Handles the dialog keys of a message meant for this dialog or one of its controls.
    bool IsDialogMessage(MSG* msg);
    void GotoDlgCtrl(Wnd* ctrl);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT id);
    // DC_HASDEFID in the high word when a default button is set.
    DWORD GetDefID() const;
    // The next (or previous) tab stop after `ctrl`, wrapping; descends into child windows with
    // WS_EX_CONTROLPARENT (pages, embedded sheets).
    Wnd* GetNextDlgTabItem(Wnd* ctrl, bool previous = false) const;
    // The next (or previous) control of `ctrl`'s group (WS_GROUP starts a group), wrapping.
    Wnd* GetNextDlgGroupItem(Wnd* ctrl, bool previous = false) const;

    // ---- controls ----
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `id` and unchecks the other buttons of first..last.
    void CheckRadioButton(int first, int last, int id);
    int GetCheckedRadioButton(int first, int last) const;
    // Clicks button `id` the way the user does (BN_CLICKED; check boxes toggle, radio
    // buttons check). False when there is no such enabled control.
    bool ClickDlgButton(int id);

    UINT GetTemplateId() const { return templateId_; }
    const DialogTemplate* GetTemplate() const { return template_; }
    Wnd* GetParentWnd() const { return m_pParentWnd; }

    // For DDX_Control: makes `ctrl` the window of control `id`, taking the place, style, text,
    // state and tab position of the control the template made. False when there is no control
    // of that id or `ctrl` is already a window.
    static bool SubclassDlgItem(Wnd* dlg, UINT id, Wnd& ctrl);
    // Hands over (or destroys, without an owner) a control this dialog made.
    std::unique_ptr<Wnd> ReleaseControl(Wnd* ctrl);

    Wnd* m_pParentWnd = nullptr;

protected:
    // Creates the template's controls (CreateControlFromTemplate). The sheet and form views
    // call it for their own templates.
    bool CreateTemplateControls(const DialogTemplate& t);
    LRESULT OnInitDialogMsg(WPARAM, LPARAM);
    LRESULT OnGetDefIdMsg(WPARAM, LPARAM);
    LRESULT OnSetDefIdMsg(WPARAM, LPARAM);
    void OnClose() override;
    void OnDestroy() override;
    void OnOKButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }
    enum class CreateMode { Modal, AsTemplate, Page };
    // Makes the window and the template's controls (not yet initialised or shown).
    bool CreateWindowFor(const DialogTemplate& t, Wnd* parent, CreateMode mode);
    // DoModal's window: the template's by default; a property sheet builds its own.
    virtual bool CreateModalWindow(Wnd* owner);
    // What DoModal describes to the responder / host.
    virtual ModalKind GetModalKind() const { return ModalKind::Dialog; }
    // Shows the window and gives the first control the focus (after WM_INITDIALOG).
    void ShowAfterInit(bool focusFirst, bool show);
    // Sends WM_COMMAND (id, BN_CLICKED) from the control of that id (lParam 0 when none).
    void SendCommandFrom(UINT id);

    PF_DECLARE_MESSAGE_MAP()

private:
    friend class PropertySheet;
    friend class PropertyPage;
    INT_PTR DoModalHere();
    // The controls in tab order, descending into WS_EX_CONTROLPARENT children.
    std::vector<Wnd*> FlatControls() const;
    bool InitAfterCreate();
    bool HandleMnemonic(UINT ch);

    UINT templateId_ = 0;
    const DialogTemplate* template_ = nullptr;
    std::vector<std::unique_ptr<Wnd>> controls_;   // made from the template
    UINT defId_ = 0;
    std::atomic<bool> modal_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> result_{0};
    std::atomic<bool> cancelPending_{false};
};

}  // namespace pf
