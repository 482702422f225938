#pragma once
// CSymbolListDlg: the modal dialog in which the user edits a copy of the symbol lists: adds and
// deletes lists, and adds and deletes the symbols of the selected list. It sends nothing and
// changes nothing outside its copy; the window that opened it decides what to do with the copy
// after OK (button 2293; button 1 "追加" and Enter add a symbol and keep the dialog open).
//
// The names box shows the lists in the copy's order, so line i is list i of the copy even when
// two lists share a name. Texts are compared exactly; at most 63 characters are taken from an
// edit, in upper case, and a text holding a comma or a control character is refused.
//
// Threading: the user-interface thread only.
#include <string>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "trading/SymbolListSet.h"

class CSymbolListDlg : public pf::Dialog {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr size_t kMaxTextChars = kNamedListNameChars;
    static constexpr const char* kRefusedText = "シンボルとリスト名にカンマや制御文字は使えません";

    explicit CSymbolListDlg(pf::Wnd* parent = nullptr);

    // Appends copies of `set`'s lists (names, ids, entries with their numbers; loaded 0).
    void SetLists(const CSymbolListSet& set);
    // The dialog's copy; the caller reads it after the run and empties it.
    CSymbolListSet& Lists() { return m_lists; }
    const std::string& GetSelectedListName() const { return m_selectedListName; }

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    // Button 1 and Enter: adds the typed symbol to the selected list.
    void OnOK() override;
    void OnNewList();
    void OnDeleteList();
    void OnSelectList();
    void OnDeleteSymbol();
    void OnListsOk();

private:
    // The edit's text cut as a list keeps it (CutListText) in upper case; empty with a message
    // when refused.
    std::string TakeEditText(pf::Edit& edit);
    static void SelectAllText(pf::Edit& edit);
    // The list of the names box's selected line; null when none.
    CSymbolList* SelectedList();

    std::string m_selectedListName;
    CSymbolListSet m_lists;
    pf::ListBox m_symbols;
    pf::ListBox m_names;
    pf::Edit m_symbolEdit;
    pf::Edit m_nameEdit;
};
