#pragma once
// CSymbolListManagerDlg ("シンボルリスト管理"): shows the named symbol lists of the process-wide
// store g_SymbolListStore — the list names on the left, the symbols of the selected list on the
// right. It works on a copy taken when it opens; its buttons and edits do nothing, and neither
// OK nor Cancel changes the store.
//
// Threading: the dialog on the user-interface thread; the store may be read and written from
// any thread (its own lock, held only inside its members).
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

// List name to its symbols.
class CSymbolListStore {
public:
    using Lists = std::map<std::string, std::vector<std::string>>;

    // Replaces (or adds) the list `name`.
    void SetList(std::string_view name, std::vector<std::string> symbols);
    bool RemoveList(std::string_view name);
    void Clear();
    // A copy of every list.
    Lists Snapshot() const;
    size_t Count() const;

private:
    mutable std::mutex mu_;
    Lists lists_;
};

// Made at program start, destroyed at its end.
extern CSymbolListStore g_SymbolListStore;

class CSymbolListManagerDlg : public pf::Dialog {
public:
    enum { IDD = IDD_SYMBOL_LIST_MANAGER };

    explicit CSymbolListManagerDlg(pf::Wnd* parent = nullptr);

    // The dialog's own copy of the store.
    CSymbolListStore::Lists m_lists;

protected:
    bool OnInitDialog() override;
    void OnSelChangeLists();

    PF_DECLARE_MESSAGE_MAP()
};
