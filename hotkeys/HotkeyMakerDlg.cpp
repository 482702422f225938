/*
 * Edits a private copy of the script hotkeys and hands it back on OK. OnInitDialog copies
 * g_ScriptHotkeys into m_listScripts, the add, update and delete handlers change that copy
 * together with the list rows, and OnOK saves it to the file before replacing the global list. Add
 * and Update go through ReadFields and then CheckFields, which runs the script on trial and takes
 * the error line from a global. The find dialog is modeless and reports back through a registered
 * message; searches run on decoded code points, so a match index is also an editor position.
 */
#include "hotkeys/HotkeyMakerDlg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hotkeys/DictionaryDlg.h"
#include "hotkeys/ScriptFindDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"

namespace {

// The dialog posts these two to itself, so their handlers run after the control has dealt with the
// key or click now being processed.
constexpr pf::UINT WM_HKM_SHOW_SELECTION = pf::WM_APP + 0x132;
constexpr pf::UINT WM_HKM_SHOW_CARET = pf::WM_APP + 0x133;
const pf::UINT s_findReplaceMsg = CScriptFindDlg::GetFindReplaceMessage();

constexpr pf::UINT kToolBarButtons[] = {
    ID_HKM_CUT, ID_HKM_COPY, ID_HKM_PASTE, pf::ID_SEPARATOR, ID_HKM_UNDO, pf::ID_SEPARATOR,
    ID_HKM_FIND, ID_HKM_FIND_NEXT, pf::ID_SEPARATOR, ID_HKM_COMPILE, pf::ID_SEPARATOR, ID_HKM_DICTIONARY,
};

// Text made up of blanks alone comes back empty, so ReadFields treats such a name or script as
// missing.
std::string Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

// The rich edit counts positions in code points; the search works on the same units.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence. For the bytes C3 A9, C3 >> 5 is 6, so n
        // is 2; the lead contributes 3, and (3 << 6) | 29 hex gives E9 hex, one code point.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut short by the end of the text is taken as a single byte, so the loop below
        // never reads past s and i still moves on.
        if (i + static_cast<size_t>(n) > s.size()) n = 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Folds ASCII letters only: a search that ignores case still tells accented capitals from their
// small letters.
char32_t Fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
// Everything from 0x80 up counts as part of a word, so an accented letter next to a match rules it
// out as a whole word.
bool IsWordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// First match of `what` in text[from, to) (the whole match inside), or -1.
int FindIn(const std::u32string& text, const std::u32string& what, int from, int to, bool matchCase, bool wholeWord) {
    const int n = static_cast<int>(what.size());
    if (n == 0) return -1;
    // The whole match must end by `to`. Looking for "abc" in "abcabc" from 1 to 6 fails at 1 and 2
    // and returns 3, since 3 + 3 <= 6; with `to` at 5 the result is -1.
    for (int i = std::max(from, 0); i + n <= to; ++i) {
        bool eq = true;
        for (int k = 0; k < n && eq; ++k) {
            const char32_t a = text[static_cast<size_t>(i + k)], b = what[static_cast<size_t>(k)];
            eq = matchCase ? a == b : Fold(a) == Fold(b);
        }
        if (!eq) continue;
        if (wholeWord) {
            // The neighbours are looked up in the whole text, not just in [from, to), so "cat"
            // inside "concat" is refused even when the range starts right at it.
            const bool before = i > 0 && IsWordChar(text[static_cast<size_t>(i - 1)]);
            const bool after = i + n < static_cast<int>(text.size()) && IsWordChar(text[static_cast<size_t>(i + n)]);
            if (before || after) continue;
        }
        return i;
    }
    return -1;
}

// Puts arg in place of the first "%s" and returns the string unchanged if it has none. The
// argument is inserted as plain text, so a percent sign in a script name has no effect.
std::string Format1(uint32_t id, const std::string& arg) {
    const std::string fmt = pf::LoadString(id);
    std::string out;
    const size_t at = fmt.find("%s");
    if (at == std::string::npos) return fmt;
    out = fmt.substr(0, at) + arg + fmt.substr(at + 2);
    return out;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CHotkeyMakerDlg, CAnchoredDialog)
    ON_BN_CLICKED(IDC_HKM_ADD, OnAdd)
    ON_BN_CLICKED(IDC_HKM_UPDATE, OnUpdate)
    ON_BN_CLICKED(IDC_HKM_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_HKM_DELETE_ALL, OnDeleteAll)
    ON_COMMAND(ID_HKM_CUT, OnCut)
    ON_COMMAND(ID_HKM_COPY, OnCopy)
    ON_COMMAND(ID_HKM_PASTE, OnPaste)
    ON_COMMAND(ID_HKM_UNDO, OnUndo)
    ON_COMMAND(ID_HKM_FIND, OnFind)
    ON_COMMAND(ID_HKM_FIND_NEXT, OnFindNext)
    ON_COMMAND(ID_HKM_COMPILE, OnCompile)
    ON_COMMAND(ID_HKM_DICTIONARY, OnDictionary)
    ON_NOTIFY(pf::NM_CLICK, IDC_HKM_SCRIPT_LIST, OnListClick)
    ON_NOTIFY(pf::LVN_KEYDOWN, IDC_HKM_SCRIPT_LIST, OnListKeyDown)
    ON_REGISTERED_MESSAGE(s_findReplaceMsg, OnFindReplace)
    ON_MESSAGE(WM_HKM_SHOW_SELECTION, OnShowSelection)
    ON_MESSAGE(WM_HKM_SHOW_CARET, OnShowCaret)
PF_END_MESSAGE_MAP()

CHotkeyMakerDlg::CHotkeyMakerDlg(pf::Wnd* parent) : CAnchoredDialog(IDD, parent) {
    // The status bar and the toolbar have no anchor here; OnSize places them through LayoutBars,
    // after the base class has had the new size.
    AddAnchor(IDC_HKM_SCRIPT_LIST, ANCHOR_STRETCH_Y);
    AddAnchor(IDC_HKM_NAME, ANCHOR_STRETCH_X);
    AddAnchor(IDC_HKM_HOTKEY, ANCHOR_MOVE_X);
    AddAnchor(IDC_HKM_SCRIPT_EDIT, ANCHOR_STRETCH_X | ANCHOR_STRETCH_Y);
    AddAnchor(IDC_HKM_ADD, ANCHOR_MOVE_Y);
    AddAnchor(IDC_HKM_UPDATE, ANCHOR_MOVE_Y);
    AddAnchor(IDC_HKM_DELETE, ANCHOR_MOVE_Y);
    AddAnchor(IDC_HKM_DELETE_ALL, ANCHOR_MOVE_Y);
    AddAnchor(pf::IDOK, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    AddAnchor(pf::IDCANCEL, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    AddAnchor(IDC_HKM_LINE, ANCHOR_MOVE_Y | ANCHOR_STRETCH_X);
    AddAnchor(IDC_HKM_PARAM_GROUP, ANCHOR_STRETCH_X | ANCHOR_STRETCH_Y);
    AddAnchor(IDC_HKM_NAME_LABEL, ANCHOR_STRETCH_X);
    AddAnchor(IDC_HKM_HOTKEY_LABEL, ANCHOR_MOVE_X);
    AddAnchor(IDC_HKM_SCRIPT_LABEL, ANCHOR_STRETCH_X);
}

CHotkeyMakerDlg::~CHotkeyMakerDlg() = default;

// The dialog keeps a handle rather than a pointer and looks the window up on each call. The cast
// gives null when there is no window or it is of another kind.
CScriptFindDlg* CHotkeyMakerDlg::GetFindDialog() const {
    return dynamic_cast<CScriptFindDlg*>(pf::Wnd::FromHandle(m_hFindDlg));
}

void CHotkeyMakerDlg::DoDataExchange(pf::DataExchange* pDX) {
    CAnchoredDialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_HKM_SCRIPT_LIST, m_listCtrl);
    pf::DDX_Control(pDX, IDC_HKM_SCRIPT_EDIT, m_editScript);
    pf::DDX_Control(pDX, IDC_HKM_HOTKEY, m_editHotkey);
    pf::DDX_Text(pDX, IDC_HKM_NAME, m_strName);
    // Must follow the DDX_Text of the same field. A name that is too long makes UpdateData(true)
    // fail, and ReadFields and OnOK then stop.
    pf::DDV_MaxChars(pDX, m_strName, 128);
}

bool CHotkeyMakerDlg::OnInitDialog() {
    CAnchoredDialog::OnInitDialog();
    InstallHotkeyScriptSetup(m_editScript);
    m_editHotkey.SetWindowText("");

    m_listCtrl.SetExtendedStyle(m_listCtrl.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
    m_listCtrl.InsertColumn(0, "Name", pf::LVCFMT_LEFT, 110);
    m_listCtrl.InsertColumn(1, "Hotkey", pf::LVCFMT_LEFT, 110);
    // These widths replace the 110 given to both columns at insertion.
    m_listCtrl.SetColumnWidth(0, 120);
    m_listCtrl.SetColumnWidth(1, 67);

    m_listScripts.RemoveAll();
    for (size_t i = 0; i < g_ScriptHotkeys.GetCount(); ++i) m_listScripts.AppendCopy(g_ScriptHotkeys.At(i));
    RefreshList();

    m_scriptObj.SetOwnerWindow(this);

    // The status bar takes the place of the hidden static that lends it its id.
    if (pf::Wnd* holder = GetDlgItem(IDC_HKM_STATUS)) ReleaseControl(holder);
    const pf::RECT rc = GetClientRect();
    m_wndStatusBar.pf::Wnd::Create(this, pf::RECT{0, rc.bottom - kStatusHeight, rc.right, rc.bottom}, IDC_HKM_STATUS,
                                   pf::WS_CHILD | pf::WS_VISIBLE);
    const pf::UINT panes[kStatusParts] = {pf::ID_SEPARATOR, pf::ID_SEPARATOR, pf::ID_SEPARATOR, pf::ID_SEPARATOR, pf::ID_SEPARATOR};
    m_wndStatusBar.SetIndicators(panes, kStatusParts);

    m_wndToolBar.pf::Wnd::Create(this, pf::RECT{0, 0, kToolBarWidth, kToolBarHeight}, pf::AFX_IDW_TOOLBAR,
                                 pf::WS_CHILD | pf::WS_VISIBLE);
    m_wndToolBar.LoadToolBar(IDR_HOTKEY_MAKER_TOOLBAR, kToolBarButtons, static_cast<int>(std::size(kToolBarButtons)));
    LayoutBars();
    SetStatus(0, IDS_HKM_READY);
    for (int i = 1; i < 4; ++i) SetStatus(i, " ");
    SetStatus(4, "Ln 0, Col 0 ");
    EnableFindNext(false);
    // From here on OnSize may do its work. It calls EnableFindNext, which uses the toolbar without
    // testing that it exists, so the flag must not be set before the bars are created.
    m_bInitialized = true;
    // A new script starts with its name.
    if (pf::Wnd* name = GetDlgItem(IDC_HKM_NAME)) GotoDlgCtrl(name);
    // False keeps the focus just set on the name field; true would let the dialog give it to its
    // first control.
    return false;
}

// Does nothing until the status bar has been created.
void CHotkeyMakerDlg::SetStatus(int part, const std::string& text) {
    if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(part, text);
}

void CHotkeyMakerDlg::SetStatus(int part, uint32_t stringId) { SetStatus(part, pf::LoadString(stringId)); }

void CHotkeyMakerDlg::LayoutBars() {
    const pf::RECT rc = GetClientRect();
    const int w = rc.Width();
    if (pf::Wnd* line = GetDlgItem(IDC_HKM_STATUS_LINE)) line->MoveWindow(0, rc.bottom - 26, w, 2);
    if (m_wndStatusBar.GetSafeHwnd()) {
        m_wndStatusBar.MoveWindow(0, rc.bottom - kStatusHeight, w, kStatusHeight);
        // Right edges w-200, w-170, w-140, w-110 and the end.
        const int widths[kStatusParts] = {std::max(w - 200, 0), 30, 30, 30, 110};
        // The last four panes take 30 + 30 + 30 + 110 = 200 and the first gets the rest: 600 in a
        // client area 800 wide, 0 in one narrower than 200.
        for (int i = 0; i < kStatusParts; ++i)
            m_wndStatusBar.SetPaneInfo(i, pf::ID_SEPARATOR, i == 0 ? pf::SBPS_NOBORDERS | pf::SBPS_STRETCH : pf::SBPS_NORMAL, widths[i]);
    }
    if (m_wndToolBar.GetSafeHwnd()) {
        // At the editor's right edge, just above its top.
        pf::RECT er{rc.right - kToolBarWidth, 27, rc.right, 27};
        if (pf::Wnd* ed = GetDlgItem(IDC_HKM_SCRIPT_EDIT)) er = ed->GetRectInParent();
        // The bar ends at the editor's right edge and starts 27 above its top: an editor whose top
        // is at 60 puts it at 33. The fallback rectangle, with its top at 27, puts it at 0.
        m_wndToolBar.MoveWindow(er.right - kToolBarWidth, er.top - 27, kToolBarWidth, kToolBarHeight);
    }
}

void CHotkeyMakerDlg::OnSize(pf::UINT type, int cx, int cy) {
    CAnchoredDialog::OnSize(type, cx, cy);
    if (!m_bInitialized || type == pf::SIZE_MINIMIZED) return;
    if (pf::Wnd* cancel = GetDlgItem(pf::IDCANCEL)) cancel->Invalidate();
    LayoutBars();
    // A resize turns Find Next off, and F3 with it, until a search from the find dialog succeeds
    // again.
    EnableFindNext(false);
}

// Rebuilds the rows in the order of m_listScripts, so a row's index is also the index of its
// script. ShowSelected, OnUpdate and OnDelete rely on this when they pass the selected row to the
// script list.
void CHotkeyMakerDlg::RefreshList() {
    if (!m_listCtrl.GetSafeHwnd()) return;
    m_listCtrl.DeleteAllItems();
    for (size_t i = 0; i < m_listScripts.GetCount(); ++i) {
        const CScriptHotkeyObj& s = m_listScripts.At(i);
        const int row = m_listCtrl.InsertItem(static_cast<int>(i), s.GetName());
        m_listCtrl.SetItemText(row, 1, s.GetHotkey());
    }
}

void CHotkeyMakerDlg::ClearFields() {
    // The member must be cleared along with the control, because OnAdd and OnUpdate finish with
    // UpdateData(false), which writes it back to the field.
    m_strName.clear();
    SetDlgItemText(IDC_HKM_NAME, "");
    m_editHotkey.Reset();
    // Reset has just written "N/A" into the field; this blanks it.
    m_editHotkey.SetWindowText("");
    m_editScript.SetWindowText("");
}

void CHotkeyMakerDlg::ShowSelected() {
    // With no row selected, or an index beyond the script list, the fields are emptied rather than
    // left showing an earlier script.
    const int sel = m_listCtrl.GetNextItem(-1, pf::LVNI_SELECTED);
    if (sel < 0 || static_cast<size_t>(sel) >= m_listScripts.GetCount()) {
        ClearFields();
        return;
    }
    const CScriptHotkeyObj& s = m_listScripts.At(static_cast<size_t>(sel));
    m_strName = std::string(s.GetName());
    SetDlgItemText(IDC_HKM_NAME, m_strName);
    // Reset drops the combination captured earlier; the script's stored hotkey text then replaces
    // the "N/A" it leaves.
    m_editHotkey.Reset();
    m_editHotkey.SetWindowText(s.GetHotkey());
    // Drawing is off while the text is replaced and coloured, so the uncoloured text is not
    // painted in between. The Invalidate afterwards is needed to paint what changed meanwhile.
    m_editScript.SetRedraw(false);
    m_editScript.SetWindowText(s.GetScript());
    m_editScript.ColorizeAll();
    m_editScript.SetRedraw(true);
    m_editScript.Invalidate();
}

void CHotkeyMakerDlg::OnListClick(pf::NMHDR*, pf::LRESULT* result) {
    ShowSelected();
    if (result) *result = 0;
}

void CHotkeyMakerDlg::OnListKeyDown(pf::NMHDR* nm, pf::LRESULT* result) {
    const auto* kd = reinterpret_cast<const pf::NMLVKEYDOWN*>(nm);
    // The list moves its selection after this notice: show the row once it has.
    if (kd->wVKey == pf::VK_UP || kd->wVKey == pf::VK_DOWN) PostMessage(WM_HKM_SHOW_SELECTION);
    if (result) *result = 0;
}

pf::LRESULT CHotkeyMakerDlg::OnShowSelection(pf::WPARAM, pf::LPARAM) {
    ShowSelected();
    return 0;
}

void CHotkeyMakerDlg::ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

// Fills f with trimmed text and shows a box for the first required field that is empty. The hotkey
// is not required here: an empty one passes.
bool CHotkeyMakerDlg::ReadFields(Fields& f) {
    if (!UpdateData(true)) return false;
    f.name = Trim(m_strName);
    f.hotkey = Trim(m_editHotkey.GetWindowText());
    // "N/A" is what the hotkey field shows after a Reset, so it stands for no hotkey and must not
    // be stored as one.
    if (f.hotkey == "N/A") f.hotkey.clear();
    f.script = Trim(m_editScript.GetWindowText());
    if (f.name.empty()) {
        ErrorBox(pf::LoadString(IDS_HKM_NAME_EMPTY));
        return false;
    }
    if (f.script.empty()) {
        ErrorBox(pf::LoadString(IDS_HKM_SCRIPT_EMPTY));
        return false;
    }
    return true;
}

// `skip` is the index of the script being updated, so that it may keep its own name and hotkey;
// OnAdd passes -1 because a new script has no index yet.
bool CHotkeyMakerDlg::CheckFields(const Fields& f, int skip) {
    if (CompileCheck(f.script) != 0) {
        // The line stays -1 when the failed run reported none. Nothing is selected then, nor for a
        // line the editor does not have.
        if (g_ScriptErrorLine >= 0 && g_ScriptErrorLine < m_editScript.GetLineCount()) SelectEditorLine(g_ScriptErrorLine);
        return false;
    }
    if (!m_listScripts.IsNameUnique(f.name, skip)) {
        ErrorBox(Format1(IDS_HKM_NAME_USED, f.name));
        return false;
    }
    if (!m_listScripts.IsHotkeyUnique(f.hotkey, skip)) {
        ErrorBox(Format1(IDS_HOTKEY_SCRIPT_USES_KEY, f.hotkey));
        return false;
    }
    return true;
}

void CHotkeyMakerDlg::SelectEditorLine(long line) {
    const int start = m_editScript.LineIndex(static_cast<int>(line));
    if (start < 0) return;
    const std::u32string text = Decode(m_editScript.GetWindowText());
    int end = start;
    while (end < static_cast<int>(text.size()) && text[static_cast<size_t>(end)] != U'\r' && text[static_cast<size_t>(end)] != U'\n') ++end;
    m_editScript.SetSel(start, end);
    GotoDlgCtrl(&m_editScript);
}

void CHotkeyMakerDlg::OnAdd() {
    Fields f;
    if (!ReadFields(f) || !CheckFields(f, -1)) return;
    m_listScripts.AppendCopy(CScriptHotkeyObj(f.script, f.name, f.hotkey));
    RefreshList();
    SetStatus(0, IDS_HKM_ADDED);
    ClearFields();
    // ClearFields has emptied m_strName, so this writes an empty name to the field.
    UpdateData(false);
}

void CHotkeyMakerDlg::OnUpdate() {
    const int sel = m_listCtrl.GetNextItem(-1, pf::LVNI_SELECTED);
    if (sel < 0 || static_cast<size_t>(sel) >= m_listScripts.GetCount()) return;
    Fields f;
    if (!ReadFields(f) || !CheckFields(f, sel)) return;
    CScriptHotkeyObj& s = m_listScripts.At(static_cast<size_t>(sel));
    s.SetHotkey(f.hotkey);
    s.SetName(f.name);
    s.SetScript(f.script);
    // The two cells are rewritten in place. RefreshList would delete the rows and the selection
    // with them.
    m_listCtrl.SetItemText(sel, 0, s.GetName());
    m_listCtrl.SetItemText(sel, 1, s.GetHotkey());
    SetStatus(0, IDS_HKM_UPDATED);
    ClearFields();
    UpdateData(false);
}

void CHotkeyMakerDlg::OnDelete() {
    const int sel = m_listCtrl.GetNextItem(-1, pf::LVNI_SELECTED);
    // The script leaves the copy before RefreshList runs, so the rebuilt rows match the shifted
    // indices again. The file and the scripts in use do not change until OK.
    if (sel >= 0 && static_cast<size_t>(sel) < m_listScripts.GetCount()) m_listScripts.RemoveAt(static_cast<size_t>(sel));
    RefreshList();
    SetStatus(0, IDS_HKM_REMOVED);
    ClearFields();
}

void CHotkeyMakerDlg::OnDeleteAll() {
    m_listScripts.RemoveAll();
    RefreshList();
    SetStatus(0, IDS_HKM_REMOVED);
    ClearFields();
}

void CHotkeyMakerDlg::OnOK() {
    // Checks the name field but does not store what is in the fields: text not yet taken over with
    // Add or Update is not saved.
    if (!UpdateData(true)) return;
    // The dialog's list is written first: when the file cannot be written, the scripts in use
    // stay as they were and the dialog stays open with everything the user wrote.
    std::string error;
    if (!m_listScripts.Save(g_ScriptHotkeys.GetFilePath(), &error)) {
        std::string text = pf::LoadString(IDS_HKM_SAVE_FAILED);
        // Moves past each inserted part, so a "%s" inside the path is not taken for the next
        // placeholder. With "%s: %s", the path "a.txt" goes in at 0, `from` becomes 5, and the
        // error text replaces the "%s" at 7.
        size_t from = 0;
        for (const std::string& part : {g_ScriptHotkeys.GetFilePath(), error})
            if (const auto at = text.find("%s", from); at != std::string::npos) {
                text.replace(at, 2, part);
                from = at + part.size();
            }
        pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    g_ScriptHotkeys.CopyFrom(m_listScripts);
    EndDialog(pf::IDOK);
}

// Returns 0 when the script runs without error. The object is set up anew on each call, so nothing
// carries over from the previous trial.
int32_t CHotkeyMakerDlg::CompileCheck(std::string_view text) {
    // The dialog's own object: a trial run sends nothing and shows no box but "HelpAbout".
    m_scriptObj.Reset();
    m_scriptObj.SetBox(nullptr);
    m_scriptObj.SetLive(false);
    m_scriptObj.SetOwnerWindow(this);
    // Cleared before the run, so that CheckFields finds this run's line or -1 and not the line of
    // an earlier script.
    g_ScriptErrorLine = -1;
    g_ScriptErrorCode = 0;
    return RunHotkeyScriptText(text, m_scriptObj);
}

void CHotkeyMakerDlg::OnCompile() {
    SetStatus(0, IDS_HKM_COMPILING);
    const std::string text = Trim(m_editScript.GetWindowText());
    if (text.empty()) {
        ErrorBox(pf::LoadString(IDS_HKM_SCRIPT_EMPTY));
        SetStatus(0, IDS_HKM_READY);
        return;
    }
    // The outcome goes to the status bar only. The line in error is selected by CheckFields, on
    // Add and Update, and not here.
    SetStatus(0, CompileCheck(text) != 0 ? IDS_HKM_COMPILE_FAIL : IDS_HKM_COMPILE_OK);
}

void CHotkeyMakerDlg::OnCut() { m_editScript.Cut(); }
void CHotkeyMakerDlg::OnCopy() { m_editScript.Copy(); }
void CHotkeyMakerDlg::OnPaste() { m_editScript.Paste(); }
void CHotkeyMakerDlg::OnUndo() { m_editScript.Undo(); }

void CHotkeyMakerDlg::OnDictionary() {
    CDictionaryDlg dlg(this);
    // Nothing is read from dlg itself: the chosen text has to be on the clipboard when it closes
    // with OK, and it replaces the editor's selection.
    if (dlg.DoModal() == pf::IDOK) m_editScript.Paste();
}

// The flag and the button change together: the flag is what OnFindNext and the F3 key test, the
// button is what the user sees.
void CHotkeyMakerDlg::EnableFindNext(bool enable) {
    m_bFindNextEnabled = enable;
    m_wndToolBar.EnableButton(ID_HKM_FIND_NEXT, enable);
}

void CHotkeyMakerDlg::EnableFind(bool enable) {
    m_bFindEnabled = enable;
    m_wndToolBar.EnableButton(ID_HKM_FIND, enable);
}

void CHotkeyMakerDlg::OnFind() {
    // One find dialog at a time: while one is open, the command just gives it the focus.
    if (CScriptFindDlg* open = GetFindDialog()) {
        open->SetFocus();
        return;
    }
    std::string initial = m_editScript.GetSelText();
    if (initial.empty()) initial = m_strLastSearch;
    // Modeless, so it must outlive this call and is made with new. It is deleted here only if
    // Create fails.
    auto* dlg = new CScriptFindDlg();
    if (!dlg->Create(initial, true, this)) {
        delete dlg;
        return;
    }
    m_hFindDlg = dlg->GetSafeHwnd();
    EnableFind(false);
}

pf::LRESULT CHotkeyMakerDlg::OnFindReplace(pf::WPARAM, pf::LPARAM lParam) {
    CScriptFindDlg* dlg = CScriptFindDlg::GetNotifier(lParam);
    // Notices from a dialog other than the current one are dropped. After a search m_hFindDlg is
    // already cleared, so the closing notice of that dialog ends here and cannot disturb a find
    // dialog opened since.
    if (dlg == nullptr || dlg->GetSafeHwnd() != m_hFindDlg) return 0;
    if (dlg->IsTerminating()) {
        m_hFindDlg = pf::HWND{};
        EnableFind(true);
        return 0;
    }
    if (dlg->FindNext()) {
        // Kept in members because OnFindNext repeats the search from them after the dialog has
        // closed.
        m_strLastSearch = dlg->GetFindString();
        m_bSearchDown = dlg->SearchDown();
        m_bMatchCase = dlg->MatchCase();
        m_bWholeWord = dlg->MatchWholeWord();
        // Closed after the search either way; the close arrives once this notice has returned.
        m_hFindDlg = pf::HWND{};
        EnableFind(true);
        dlg->PostMessage(pf::WM_CLOSE);
        if (!SearchScript(m_strLastSearch, m_bSearchDown, m_bMatchCase, m_bWholeWord))
            pf::AfxMessageBox(pf::LoadString(IDS_HKM_NOT_FOUND), pf::MB_OK | pf::MB_ICONINFORMATION);
    }
    return 0;
}

void CHotkeyMakerDlg::OnFindNext() {
    if (!m_bFindNextEnabled || m_strLastSearch.empty()) return;
    if (!SearchScript(m_strLastSearch, m_bSearchDown, m_bMatchCase, m_bWholeWord))
        pf::AfxMessageBox(pf::LoadString(IDS_HKM_NOT_FOUND), pf::MB_OK | pf::MB_ICONINFORMATION);
}

// Searches from the selection onwards without wrapping round. With the middle "ab" of "ab ab ab"
// selected (3 to 5), searching down covers 5 to 8 and finds 6; searching up covers 0 to 3 and
// finds 0. Starting outside the selection is what lets a repeated search move on.
bool CHotkeyMakerDlg::SearchScript(const std::string& what, bool down, bool matchCase, bool wholeWord) {
    const std::u32string text = Decode(m_editScript.GetWindowText());
    const std::u32string needle = Decode(what);
    int selStart = 0, selEnd = 0;
    m_editScript.GetSel(selStart, selEnd);
    const int len = static_cast<int>(text.size());
    // Keeps both ends inside the decoded text and in order, so the ranges given to FindIn never
    // reach past it.
    selStart = std::clamp(selStart, 0, len);
    selEnd = std::clamp(selEnd, selStart, len);
    int found = -1;
    if (down) {
        found = FindIn(text, needle, selEnd, len, matchCase, wholeWord);
    } else {
        // The last match that ends before the selection.
        for (int at = FindIn(text, needle, 0, selStart, matchCase, wholeWord); at >= 0;
             at = FindIn(text, needle, at + 1, selStart, matchCase, wholeWord))
            found = at;
    }
    if (found < 0) {
        // A failed search also turns Find Next off, so the user has to start again from the find
        // dialog.
        EnableFindNext(false);
        return false;
    }
    m_editScript.SetSel(found, found + static_cast<int>(needle.size()));
    EnableFindNext(true);
    UpdateCaretPosition();
    return true;
}

std::string CHotkeyMakerDlg::OnToolTipText(pf::UINT id) {
    std::string text = pf::LoadString(id);
    if (text.size() > 79) {
        // Steps back while the byte at the cut continues a character. If a two-byte character sits
        // at 78 and 79, the cut moves from 79 to 78 and the whole character is dropped, not half
        // of it.
        size_t cut = 79;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    SetStatus(0, text);
    return text;
}

void CHotkeyMakerDlg::UpdateCaretPosition() {
    if (!m_editScript.GetSafeHwnd()) return;
    int start = 0, end = 0;
    m_editScript.GetSel(start, end);
    const int line = m_editScript.LineFromChar(start);
    const int col = start - m_editScript.LineIndex(line) + 1;
    char buf[48];
    std::snprintf(buf, sizeof buf, "Ln %d, Col %d ", line + 1, col);
    SetStatus(4, buf);
}

pf::LRESULT CHotkeyMakerDlg::OnShowCaret(pf::WPARAM, pf::LPARAM) {
    UpdateCaretPosition();
    return 0;
}

bool CHotkeyMakerDlg::PreTranslateMessage(pf::MSG* msg) {
    if (m_editScript.GetSafeHwnd() && msg->hwnd == m_editScript.GetSafeHwnd()) {
        // F3 is swallowed only while Find Next is enabled; otherwise it goes on to the base class
        // like other keys.
        if (msg->message == pf::WM_KEYDOWN && msg->wParam == pf::VK_F3 && m_bFindNextEnabled) {
            OnFindNext();
            return true;
        }
        // The caret is read once the editor has moved it.
        if (msg->message == pf::WM_KEYDOWN || msg->message == pf::WM_CHAR || msg->message == pf::WM_LBUTTONUP)
            PostMessage(WM_HKM_SHOW_CARET);
    }
    return CAnchoredDialog::PreTranslateMessage(msg);
}

// A result of IDOK means the scripts were saved and g_ScriptHotkeys replaced, since OnOK does both
// before it ends the dialog.
int RunHotkeyMakerDialog(pf::Wnd* parent) {
    CHotkeyMakerDlg dlg(parent);
    return static_cast<int>(dlg.DoModal());
}
