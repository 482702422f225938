// The layout dialogs.
#include "shell/LayoutDlgs.h"

#include <algorithm>

#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/Layouts.h"
#include "shell/LinkRegistry.h"

namespace {

// Lets the user pick, name and delete layouts in two modal dialogs that share the name list kept
// in the settings. Both fill their list box from ReadLayoutNames, and a deletion writes the
// remaining rows back at once, so it holds even if the dialog is then cancelled. Opening only
// hands the chosen name to the caller. Saving does its work inside the dialog: the frame must
// write the layout before its name is listed and made current.
void FillNames(pf::ListBox& list) {
    list.ResetContent();
    for (const std::string& name : ReadLayoutNames()) list.AddString(name);
}

// Deletes the selected name of `list` from the list box and the settings.
void DeleteSelected(pf::ListBox& list) {
    const int sel = list.GetCurSel();
    if (sel < 0) return;
    // Copied before the row goes, because the test for the current layout below still needs the
    // text.
    const std::string name = list.GetText(sel);
    list.DeleteString(sel);
    std::vector<std::string> names;
    // The rows left in the box become the stored list, in the order the box holds them.
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetText(i));
    WriteLayoutNames(names);
    if (SameLayoutName(CurrentLayoutName(), name)) SetCurrentLayoutName("");
}

std::string BadCharsText() {
    std::string text = pf::LoadString(IDS_LAYOUT_NAME_BAD_CHARS) + "\n\t\t";
    for (char c : kLayoutNameBadChars) {
        text += ' ';
        text += c;
    }
    return text;
}

}  // namespace

void CLayoutNameEdit::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    // Taking the focus triggers OnNameFocus, which selects the text. Passing this same press on
    // would place the caret and drop that selection, so only later presses reach the base class.
    if (GetFocus() != this) {
        SetFocus();
        return;
    }
    pf::Edit::OnLButtonDown(flags, pt);
}

// ---- COpenLayoutDlg -----------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(COpenLayoutDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_OPEN_LAYOUT_DELETE, OnDelete)
    ON_LBN_DBLCLK(IDC_OPEN_LAYOUT_LIST, OnDblClk)
PF_END_MESSAGE_MAP()

COpenLayoutDlg::COpenLayoutDlg(pf::Wnd* parent) : pf::Dialog(IDD_OPEN_LAYOUT, parent) {}

void COpenLayoutDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_OPEN_LAYOUT_LIST, m_List);
}

bool COpenLayoutDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    FillNames(m_List);
    return true;
}

void COpenLayoutDlg::OnOK() {
    const int sel = m_List.GetCurSel();
    if (sel < 0) return;   // nothing chosen: the dialog stays
    // Taken before the base class ends the dialog; afterwards the caller reads the choice from
    // this string.
    m_strChosen = m_List.GetText(sel);
    pf::Dialog::OnOK();
}

void COpenLayoutDlg::OnDelete() { DeleteSelected(m_List); }

// ---- CSaveLayoutDlg -----------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CSaveLayoutDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_SAVE_LAYOUT_SAVE, OnSave)
    ON_BN_CLICKED(IDC_SAVE_LAYOUT_DELETE, OnDelete)
    ON_LBN_SELCHANGE(IDC_SAVE_LAYOUT_LIST, OnSelChange)
    ON_EN_SETFOCUS(IDC_SAVE_LAYOUT_NAME, OnNameFocus)
PF_END_MESSAGE_MAP()

CSaveLayoutDlg::CSaveLayoutDlg(CPersistMDIFrame* frame, pf::Wnd* parent)
    : pf::Dialog(IDD_SAVE_LAYOUT, parent != nullptr ? parent : frame), m_pFrame(frame) {}

void CSaveLayoutDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_SAVE_LAYOUT_NAME, m_Name);
    pf::DDX_Control(pDX, IDC_SAVE_LAYOUT_LIST, m_List);
}

bool CSaveLayoutDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_Name.SetLimitText(static_cast<pf::UINT>(kMaxLayoutNameLength));
    FillList();
    return true;
}

void CSaveLayoutDlg::FillList() { FillNames(m_List); }

void CSaveLayoutDlg::OnSelChange() {
    const int sel = m_List.GetCurSel();
    if (sel >= 0) m_Name.SetWindowText(m_List.GetText(sel));
}

// The range 0 to -1 means the whole text, so typing replaces the name that stands there.
void CSaveLayoutDlg::OnNameFocus() { m_Name.SetSel(0, -1); }

void CSaveLayoutDlg::OnOK() {
    // The close button has id 1: it closes without saving.
    pf::Dialog::OnOK();
}

void CSaveLayoutDlg::OnSave() {
    const std::string name = m_Name.GetWindowText();
    if (name.empty()) return;
    if (!CheckLayoutName(name).empty()) {
        pf::AfxMessageBox(BadCharsText(), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    bool listed = false;
    // Compared without regard to ASCII case: typing "day" finds a listed "Day" and leads to the
    // question below.
    for (int i = 0; i < m_List.GetCount() && !listed; ++i) listed = SameLayoutName(m_List.GetText(i), name);
    if (listed) {
        const std::string text = "'" + name + "' " + pf::LoadString(IDS_LAYOUT_EXISTS_REPLACE);
        if (pf::AfxMessageBox(text, pf::MB_YESNO | pf::MB_ICONQUESTION) != pf::IDYES) return;
    }
    // Nothing after this line runs unless the layout was written; on failure the dialog stays open
    // with the list and the current name unchanged.
    if (m_pFrame == nullptr || !m_pFrame->SaveLayout(name)) return;
    // A replaced layout is already in the list, so only a new name is appended and no second row
    // appears.
    if (!listed) {
        std::vector<std::string> names = ReadLayoutNames();
        names.push_back(name);
        WriteLayoutNames(names);
        FillList();
    }
    SetCurrentLayoutName(name);
    SaveLinkRegistryFile("LinkManager.txt");
    SaveLinkRegistryFile("LinkManagerOld.txt");
    m_strSaved = name;
    EndDialog(pf::IDOK);
}

void CSaveLayoutDlg::OnDelete() {
    DeleteSelected(m_List);
    FillList();
}
