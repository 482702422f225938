/*
 * Moves column names between an available and a shown list and keeps one int flag per column in
 * step with them. Offered decides what the mode permits: OnInitDialog splits its entries by flag,
 * the one-column buttons go through MoveSelected, and the two bulk buttons rebuild a list from it.
 * The owner must set m_mode and the flags before the dialog runs, since they decide how the lists
 * are first filled. Each move writes the flags at once, before OK.
 */
#include "quotes/ColumnChooserDlg.h"

#include <array>
#include <string>

#include "platform/ui/controls/ListBox.h"

namespace {

using Dlg = CColumnChooserDlg;

pf::ListBox* ListOf(const pf::Wnd* dlg, pf::UINT id) {
    return dynamic_cast<pf::ListBox*>(dlg->GetDlgItem(id));
}

// Leaves an empty list without a selection; MoveSelected then returns false and the count stays as
// it is.
void SelectFirst(pf::ListBox* list) {
    if (list != nullptr && list->GetCount() > 0) list->SetCurSel(0);
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CColumnChooserDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_CC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_CC_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_CC_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_CC_REMOVE_ALL, OnRemoveAll)
PF_END_MESSAGE_MAP()

CColumnChooserDlg::CColumnChooserDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

// Entries are told apart by member pointer, not by name. In mode 3 the tests drop Symbol, Currency
// and MMID and leave four of the seven.
std::vector<CColumnChooserDlg::Entry> CColumnChooserDlg::Offered() const {
    static constexpr std::array<Entry, 7> kAll = {{
        {"Symbol", &Dlg::m_showSymbol},
        {"Time", &Dlg::m_showTime},
        {"Price", &Dlg::m_showPrice},
        {"ExchangeCode", &Dlg::m_showExchange},
        {"Volume", &Dlg::m_showVolume},
        {"MMID", &Dlg::m_showMmid},
        {"Currency", &Dlg::m_showCurrency},
    }};
    std::vector<Entry> out;
    for (const Entry& e : kAll) {
        const bool symbolOrCurrency = e.flag == &Dlg::m_showSymbol || e.flag == &Dlg::m_showCurrency;
        switch (m_mode) {
            case 1:
            case 2: out.push_back(e); break;
            case 3:
                if (!symbolOrCurrency && e.flag != &Dlg::m_showMmid) out.push_back(e);
                break;
            default:
                if (!symbolOrCurrency) out.push_back(e);
                break;
        }
    }
    return out;
}

// The list text is the key to the flag, so it must equal the entry name exactly; names the mode
// does not offer give null.
int* CColumnChooserDlg::FlagOf(std::string_view name) {
    for (const Entry& e : Offered())
        if (e.name == name) return &(this->*e.flag);
    return nullptr;
}

bool CColumnChooserDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    pf::ListBox* available = ListOf(this, IDC_CC_AVAILABLE);
    pf::ListBox* shown = ListOf(this, IDC_CC_SHOWN);
    if (available == nullptr || shown == nullptr) return focus;
    available->ResetContent();
    shown->ResetContent();
    m_shownCount = 0;
    // A flag set for a column the mode does not offer is neither listed nor counted, and it stays
    // set unless a bulk button clears it.
    for (const Entry& e : Offered()) {
        if (this->*e.flag != 0) {
            shown->AddString(e.name);
            ++m_shownCount;
        } else {
            available->AddString(e.name);
        }
    }
    SelectFirst(available);
    SelectFirst(shown);
    return focus;
}

bool CColumnChooserDlg::MoveSelected(pf::UINT fromId, pf::UINT toId, int flag) {
    pf::ListBox* from = ListOf(this, fromId);
    pf::ListBox* to = ListOf(this, toId);
    if (from == nullptr || to == nullptr) return false;
    const int sel = from->GetCurSel();
    if (sel < 0) return false;
    // Fetch the name before the delete, after which sel no longer refers to this entry.
    const std::string name = from->GetText(sel);
    from->DeleteString(sel);
    to->AddString(name);
    SelectFirst(to);
    SelectFirst(from);
    if (int* f = FlagOf(name)) *f = flag;
    return true;
}

void CColumnChooserDlg::OnAdd() {
    if (MoveSelected(IDC_CC_AVAILABLE, IDC_CC_SHOWN, 1)) ++m_shownCount;
}

void CColumnChooserDlg::OnRemove() {
    if (MoveSelected(IDC_CC_SHOWN, IDC_CC_AVAILABLE, 0)) --m_shownCount;
}

// Every offered column shown; the flags of the columns the mode does not offer are cleared.
void CColumnChooserDlg::OnAddAll() {
    pf::ListBox* available = ListOf(this, IDC_CC_AVAILABLE);
    pf::ListBox* shown = ListOf(this, IDC_CC_SHOWN);
    if (available == nullptr || shown == nullptr) return;
    available->ResetContent();
    shown->ResetContent();
    // Clear before setting: in mode 3 this ends with four flags at 1, Symbol, MMID and Currency at
    // 0, and m_shownCount at 4.
    for (int* f : {&m_showSymbol, &m_showTime, &m_showPrice, &m_showExchange, &m_showVolume, &m_showMmid,
                   &m_showCurrency})
        *f = 0;
    m_shownCount = 0;
    for (const Entry& e : Offered()) {
        shown->AddString(e.name);
        this->*e.flag = 1;
        ++m_shownCount;
    }
    if (m_mode == 1) SelectFirst(shown);
}

void CColumnChooserDlg::OnRemoveAll() {
    pf::ListBox* available = ListOf(this, IDC_CC_AVAILABLE);
    pf::ListBox* shown = ListOf(this, IDC_CC_SHOWN);
    if (available == nullptr || shown == nullptr) return;
    available->ResetContent();
    shown->ResetContent();
    for (const Entry& e : Offered()) available->AddString(e.name);
    SelectFirst(available);
    // Clears all seven flags, though only the offered names went back to the list.
    for (int* f : {&m_showSymbol, &m_showTime, &m_showPrice, &m_showExchange, &m_showVolume, &m_showMmid,
                   &m_showCurrency})
        *f = 0;
    m_shownCount = 0;
}
