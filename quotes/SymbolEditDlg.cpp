/*
 * Edits a symbol list whose working copy is the list box itself. The box is filled from m_Symbols
 * when the dialog opens, and m_Symbols is rebuilt from it when OnTakeList ends the dialog; the
 * other handlers leave m_Symbols alone. Typed symbols and position symbols both go through
 * AddEntry, which selects an entry already there instead of listing it twice. m_nCurrent mirrors
 * the selection in the box, so code that changes the selection or the count must also refresh the
 * buttons.
 */
#include "quotes/SymbolEditDlg.h"

#include <cctype>

#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ids/MarketViewDialogs.h"
#include "shell/controls/SymbolEdit.h"
#include "trading/TradeEngine.h"

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts keep bytes above 0x7F from reaching toupper as negative values, for which its
    // behaviour is undefined.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// An empty text passes, so both callers test for emptiness themselves.
bool FrameSafe(std::string_view text) {
    for (char c : text)
        if (!IsSymbolChar(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CSymbolEditDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_SE_ADD_POSITIONS, OnAddPositions)
    ON_BN_CLICKED(IDC_SE_UP, OnUp)
    ON_BN_CLICKED(IDC_SE_DOWN, OnDown)
    ON_BN_CLICKED(IDC_SE_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_SE_DELETE_ALL, OnDeleteAll)
    ON_BN_CLICKED(IDC_SE_OK, OnTakeList)
    ON_LBN_SELCHANGE(IDC_SE_LIST, OnSelChange)
PF_END_MESSAGE_MAP()

CSymbolEditDlg::CSymbolEditDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

std::string CSymbolEditDlg::DisplayForm(std::string_view key) {
    // A key this short has nothing after its two-character market code, so there is nothing to
    // split.
    if (key.size() < 3) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

std::string CSymbolEditDlg::KeyForm(std::string_view text) {
    // Only the first colon is taken out; a text without one is given the US market code.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return "US" + std::string(text);
    return std::string(text.substr(0, colon)) + std::string(text.substr(colon + 1));
}

void CSymbolEditDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, static_cast<int>(IDC_SE_SYMBOL), m_strSymbol);
    pf::DDV_MaxChars(pDX, m_strSymbol, kMaxSymbolChars);
}

bool CSymbolEditDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    // The limit counts a leading backslash or dot too, since OnOK strips it only after reading the
    // field.
    if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_SE_SYMBOL))) edit->SetLimitText(kMaxSymbolChars);
    Enable(IDC_SE_IMPORT, false);
    Enable(IDC_SE_EXPORT, false);
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr) return focus;
    list->ResetContent();
    for (const auto& s : m_Symbols) {
        if (!s) continue;
        const int i = list->AddString(DisplayForm(s->GetSymbol()));
        // Going through uint32_t keeps a negative type from being sign-extended in the wider item
        // data; OnTakeList casts back the same way, so -1 is stored as 0xFFFFFFFF and returns as
        // -1.
        if (i >= 0) list->SetItemData(i, static_cast<uintptr_t>(static_cast<uint32_t>(s->GetType())));
    }
    if (list->GetCount() > 0) {
        SelectCurrent(0);
    } else {
        m_nCurrent = -1;
        UpdateSelectionButtons();
    }
    EnableDeleteButtons(list->GetCount() > 0);
    return focus;
}

void CSymbolEditDlg::Enable(pf::UINT id, bool on) {
    if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CSymbolEditDlg::EnableDeleteButtons(bool enable) {
    Enable(IDC_SE_DELETE, enable);
    Enable(IDC_SE_DELETE_ALL, enable);
}

void CSymbolEditDlg::UpdateSelectionButtons() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    const int count = list != nullptr ? list->GetCount() : 0;
    if (count == 0 || m_nCurrent < 0) {
        Enable(IDC_SE_UP, false);
        Enable(IDC_SE_DOWN, false);
        return;
    }
    // With three entries, place 0 allows only down, place 1 both and place 2 only up; a single
    // entry allows neither.
    Enable(IDC_SE_UP, m_nCurrent != 0);
    Enable(IDC_SE_DOWN, count >= 2 && m_nCurrent != count - 1);
}

void CSymbolEditDlg::SelectCurrent(int index) {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr) return;
    // An index out of range falls back to the first entry, or to -1 when the list is empty, so
    // m_nCurrent always names a real entry or none.
    if (index < 0 || index >= list->GetCount()) index = list->GetCount() > 0 ? 0 : -1;
    list->SetCurSel(index);
    // Set by hand because a list box sends no selection notice when code, not the user, moves the
    // selection.
    m_nCurrent = index;
    UpdateSelectionButtons();
}

int CSymbolEditDlg::FindEntry(std::string_view text) const {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr) return -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (EqualNoCase(list->GetText(i), text)) return i;
    return -1;
}

void CSymbolEditDlg::AddEntry(const std::string& text, int type) {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr) return;
    // Entries are matched by their shown text alone, so the type plays no part in finding a
    // duplicate.
    if (const int found = FindEntry(text); found >= 0) {
        SelectCurrent(found);
        return;
    }
    const int i = list->AddString(text);
    if (i < 0) return;
    list->SetItemData(i, static_cast<uintptr_t>(static_cast<uint32_t>(type)));
    SelectCurrent(i);
    EnableDeleteButtons(true);
}

void CSymbolEditDlg::OnOK() {
    auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_SE_SYMBOL));
    if (edit == nullptr) return;
    std::string text = edit->GetWindowText();
    if (text.empty()) return;
    int type = CTickerSymbol::kStock;
    // The first character chooses the instrument type and is then dropped: a backslash before ES
    // lists the futures entry ES, which OnTakeList turns into the key USES.
    if (text[0] == '\\') {
        type = CTickerSymbol::kFutures;
        text.erase(0, 1);
    } else if (text[0] == '.') {
        type = CTickerSymbol::kOption;
        text.erase(0, 1);
    }
    // A prefix alone would list a key of the market code only.
    if (text.empty()) return;
    if (!FrameSafe(text)) {
        pf::MessageBox(this, pf::LoadString(IDS_SYMBOL_BAD_CHARS), pf::GetAppTitle(), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    AddEntry(text, type);
    m_strSymbol = edit->GetWindowText();
    // Selects the whole text, so that the next symbol typed replaces it.
    edit->SetSel(0, -1);
    edit->SetFocus();
}

void CSymbolEditDlg::OnAddPositions() {
    if (g_TradeEngine == nullptr) return;
    // A symbol held in more than one of these lists still gets one entry, because AddEntry finds
    // the first.
    for (const auto& positions :
         {g_TradeEngine->GetStockCashLongs(), g_TradeEngine->GetStockMarginLongs(), g_TradeEngine->GetStockShorts()}) {
        if (!positions) continue;
        for (const CPosition& p : positions->Snapshot()) {
            // Positions hold symbol keys; the list shows display forms.
            if (p.symbol.empty() || !FrameSafe(p.symbol)) continue;
            AddEntry(DisplayForm(p.symbol), CTickerSymbol::kStock);
        }
    }
}

void CSymbolEditDlg::OnUp() {
    if (m_nCurrent > 0) SelectCurrent(m_nCurrent - 1);
}

void CSymbolEditDlg::OnDown() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list != nullptr && m_nCurrent >= 0 && m_nCurrent + 1 < list->GetCount()) SelectCurrent(m_nCurrent + 1);
}

void CSymbolEditDlg::OnSelChange() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr) return;
    // May be -1 when nothing is selected, which turns both move buttons off.
    m_nCurrent = list->GetCurSel();
    UpdateSelectionButtons();
}

void CSymbolEditDlg::OnDelete() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    if (list == nullptr || m_nCurrent < 0 || m_nCurrent >= list->GetCount()) return;
    // Of three entries, deleting place 1 selects the former place 2, now at 1; deleting place 2
    // leaves a count of two, so the selection goes to 0.
    const int at = m_nCurrent;
    list->DeleteString(at);
    if (list->GetCount() == 0) {
        m_nCurrent = -1;
        list->SetCurSel(-1);
        UpdateSelectionButtons();
        EnableDeleteButtons(false);
        return;
    }
    // The entry that moved up into the place, or the first when the last one went.
    SelectCurrent(at < list->GetCount() ? at : 0);
}

void CSymbolEditDlg::OnDeleteAll() {
    if (auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST))) list->ResetContent();
    m_nCurrent = -1;
    Enable(IDC_SE_UP, false);
    Enable(IDC_SE_DOWN, false);
    EnableDeleteButtons(false);
}

void CSymbolEditDlg::OnTakeList() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_SE_LIST));
    // Rebuilt from nothing, so an emptied list box hands the owner an empty list.
    m_Symbols.clear();
    if (list != nullptr)
        for (int i = 0; i < list->GetCount(); ++i)
            m_Symbols.push_back(std::make_unique<CTickerSymbol>(
                KeyForm(list->GetText(i)), static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(i)))));
    // Ends the dialog directly, since the OK command is taken by OnOK for adding a symbol.
    EndDialog(pf::IDOK);
}
