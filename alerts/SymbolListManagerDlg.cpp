/*
 * Holds a mutex-guarded map of list names to symbols and the dialog that browses it. OnInitDialog
 * takes one snapshot into m_lists and fills the names box from it. OnSelChangeLists then reads
 * that snapshot alone, so changes made to the store while the dialog is open do not show.
 */
#include "alerts/SymbolListManagerDlg.h"

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ListBox.h"

CSymbolListStore g_SymbolListStore;

void CSymbolListStore::SetList(std::string_view name, std::vector<std::string> symbols) {
    std::lock_guard<std::mutex> g(mu_);
    lists_[std::string(name)] = std::move(symbols);
}

// False when no list has that name.
bool CSymbolListStore::RemoveList(std::string_view name) {
    std::lock_guard<std::mutex> g(mu_);
    return lists_.erase(std::string(name)) != 0;
}

void CSymbolListStore::Clear() {
    std::lock_guard<std::mutex> g(mu_);
    lists_.clear();
}

// The copy is complete before the guard releases the lock, so the caller can walk it while other
// threads change the store.
CSymbolListStore::Lists CSymbolListStore::Snapshot() const {
    std::lock_guard<std::mutex> g(mu_);
    return lists_;
}

size_t CSymbolListStore::Count() const {
    std::lock_guard<std::mutex> g(mu_);
    return lists_.size();
}

PF_BEGIN_MESSAGE_MAP(CSymbolListManagerDlg, pf::Dialog)
    ON_LBN_SELCHANGE(IDC_SLM_LISTS, OnSelChangeLists)
PF_END_MESSAGE_MAP()

CSymbolListManagerDlg::CSymbolListManagerDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CSymbolListManagerDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_lists = g_SymbolListStore.Snapshot();
    if (auto* names = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SLM_LISTS)))
        for (const auto& [name, symbols] : m_lists) names->AddString(name);
    return true;
}

void CSymbolListManagerDlg::OnSelChangeLists() {
    auto* names = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SLM_LISTS));
    auto* symbols = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SLM_SYMBOLS));
    if (names == nullptr || symbols == nullptr) return;
    const int sel = names->GetCurSel();
    if (sel < 0) return;
    symbols->ResetContent();
    // Found by the line's text, not its number, so the box's order need not match the map's.
    const auto it = m_lists.find(names->GetText(sel));
    if (it == m_lists.end()) return;
    for (const std::string& s : it->second) symbols->AddString(s);
}
