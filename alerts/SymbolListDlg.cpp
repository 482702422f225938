/*
 * Keeps two list boxes and m_lists in step while the user edits. SetLists fills the copy before
 * the dialog runs, and OnInitDialog turns it into name lines. From then on the adding and deleting
 * handlers change box and copy together, because SelectedList uses the names box's line number
 * directly as an index into m_lists. Opening, adding a list and deleting one all end in
 * OnSelectList, which refills the symbols box and m_selectedListName from the current line.
 */
#include "alerts/SymbolListDlg.h"

#include <algorithm>

#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/OutsideAlerts.h"

namespace {

// Frees list `index` with its entries; the set keeps its lists' order. By index, not by name: the
// names box's line is that list even when an earlier one has the same name.
void RemoveListAt(CSymbolListSet& set, int index) {
    if (set.At(index) == nullptr) return;
    // With lists A, B, C and index 1, A and C are copied to `kept`, the set is emptied and copies
    // of both go back. The surviving lists are new objects, so a CSymbolList pointer taken earlier
    // must not be used afterwards.
    CSymbolListSet kept;
    for (int i = 0; i < set.Count(); ++i) {
        if (i == index) continue;
        const CSymbolList& src = *set.At(i);
        CSymbolList* copy = kept.AddList(src.GetName(), src.GetListId());
        for (const auto& e : src.Items()) copy->Append(*e);
    }
    set.RemoveAll();
    set.AppendCopiesOf(kept);
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CSymbolListDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_SL_NEW_LIST, OnNewList)
    ON_BN_CLICKED(IDC_SL_DELETE_LIST, OnDeleteList)
    ON_LBN_SELCHANGE(IDC_SL_NAMES, OnSelectList)
    ON_BN_CLICKED(IDC_SL_DELETE_SYMBOL, OnDeleteSymbol)
    ON_BN_CLICKED(IDC_SL_OK, OnListsOk)
PF_END_MESSAGE_MAP()

CSymbolListDlg::CSymbolListDlg(pf::Wnd* parent) : pf::Dialog(IDD_SYMBOL_LIST, parent) {}

void CSymbolListDlg::SetLists(const CSymbolListSet& set) { m_lists.AppendCopiesOf(set); }

void CSymbolListDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_SL_SYMBOLS, m_symbols);
    pf::DDX_Control(pDX, IDC_SL_NAMES, m_names);
    pf::DDX_Control(pDX, IDC_SL_SYMBOL_EDIT, m_symbolEdit);
    pf::DDX_Control(pDX, IDC_SL_NAME_EDIT, m_nameEdit);
}

bool CSymbolListDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_names.ResetContent();
    for (const auto& list : m_lists.Lists()) m_names.AddString(list->GetName());
    if (m_names.GetCount() > 0) m_names.SetCurSel(0);
    OnSelectList();
    return true;
}

CSymbolList* CSymbolListDlg::SelectedList() {
    const int sel = m_names.GetCurSel();
    return sel >= 0 ? m_lists.At(sel) : nullptr;
}

void CSymbolListDlg::OnSelectList() {
    m_selectedListName.clear();
    const int sel = m_names.GetCurSel();
    if (sel < 0) return;
    const std::string name = m_names.GetText(sel);
    if (name.empty()) return;
    m_selectedListName = name;
    m_symbols.ResetContent();
    if (const CSymbolList* list = SelectedList())
        for (const auto& entry : list->Items()) m_symbols.AddString(entry->symbol);
}

std::string CSymbolListDlg::TakeEditText(pf::Edit& edit) {
    // Cut as the list keeps it, so the duplicate checks compare what would be stored.
    std::string text(CutListText(edit.GetWindowText()));
    // Only ASCII letters change: 'b' becomes 98 - 97 + 65 = 66, 'B'.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and be
    // refused as control characters.
    const bool refused = std::any_of(text.begin(), text.end(), [](char c) {
        return c == ',' || static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
    });
    if (!refused) return text;
    pf::MessageBox(this, kRefusedText, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    return {};
}

void CSymbolListDlg::SelectAllText(pf::Edit& edit) { edit.SetSel(0, -1); }

void CSymbolListDlg::OnNewList() {
    const std::string name = TakeEditText(m_nameEdit);
    if (!name.empty() && m_lists.FindFirst(name) == nullptr) {
        const int line = m_names.AddString(name);
        m_names.SetCurSel(line);
        m_selectedListName = name;
        // Must precede OnSelectList, which looks the new line's number up in m_lists.
        m_lists.AddList(name, 0);
        OnSelectList();
    }
    m_nameEdit.SetFocus();
    SelectAllText(m_nameEdit);
}

void CSymbolListDlg::OnDeleteList() {
    const int sel = m_names.GetCurSel();
    if (sel < 0) return;
    m_selectedListName.clear();
    RemoveListAt(m_lists, sel);
    m_names.DeleteString(sel);
    const int count = m_names.GetCount();
    if (count == 0) m_symbols.ResetContent();
    m_names.SetCurSel(std::max(0, std::min(sel, count - 1)));
    OnSelectList();
}

// Leaves out the base call, which would close the dialog.
void CSymbolListDlg::OnOK() {
    const std::string text = TakeEditText(m_symbolEdit);
    if (!text.empty()) {
        CSymbolList* list = SelectedList();
        if (list != nullptr &&
            list->FindFirst([&](const CSymbolListEntry& e) { return e.symbol == text; }) == nullptr) {
            m_symbols.AddString(text);
            list->Append(CSymbolListEntry{text, 0});
        }
    }
    SelectAllText(m_symbolEdit);
}

void CSymbolListDlg::OnDeleteSymbol() {
    const int sel = m_symbols.GetCurSel();
    if (sel < 0) return;
    const std::string text = m_symbols.GetText(sel);
    if (CSymbolList* list = SelectedList())
        list->RemoveFirst([&](const CSymbolListEntry& e) { return e.symbol == text; });
    m_symbols.DeleteString(sel);
}

// Names the base explicitly: a plain OnOK() would run the override above and add a symbol instead
// of closing.
void CSymbolListDlg::OnListsOk() { pf::Dialog::OnOK(); }
