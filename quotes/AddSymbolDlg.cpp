/*
 * Turns a typed symbol and a chosen country into an upper-case key and passes it to whichever view
 * is the current target. ShowFor creates or reuses the window and sets the target; a click on the
 * add button or the Enter key then runs OnAdd, which lets ParseEntry judge the text and calls
 * AddSymbolAndLink only for an Ok entry. The target is a borrowed pointer, so a view must call
 * OnTargetClosing before it goes away.
 */
#include "quotes/AddSymbolDlg.h"

#include <cctype>

#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/SymbolEdit.h"

namespace {

// toupper is undefined for negative values other than EOF, so each char goes through unsigned char
// first.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

CAddSymbolDlg& GetAddSymbolDlg() {
    // Never destroyed: its window may outlive static destruction's order.
    static CAddSymbolDlg* dlg = new CAddSymbolDlg;
    return *dlg;
}

PF_BEGIN_MESSAGE_MAP(CAddSymbolDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_AS_ADD, OnAdd)
    ON_BN_CLICKED(IDC_AS_CANCEL, OnCancelClicked)
PF_END_MESSAGE_MAP()

CAddSymbolDlg::CAddSymbolDlg() : pf::Dialog(IDD, nullptr) {}

// Trims blanks before looking for a prefix: " .msft " with "us" gives kind 1 and key "USMSFT". The
// kind may be set while the status is still Empty, so read the status first.
CAddSymbolDlg::Entry CAddSymbolDlg::ParseEntry(std::string_view text, std::string_view country) {
    Entry e;
    size_t b = 0, n = text.size();
    while (b < n && text[b] == ' ') ++b;
    while (n > b && text[n - 1] == ' ') --n;
    std::string symbol = Upper(text.substr(b, n - b));
    if (!symbol.empty() && symbol[0] == '\\') {
        e.kind = 2;
        symbol.erase(0, 1);
    } else if (!symbol.empty() && symbol[0] == '.') {
        e.kind = 1;
        symbol.erase(0, 1);
    }
    // Blanks alone, or a prefix alone, would make a key of the country only.
    if (symbol.empty()) return e;
    if (symbol.size() > static_cast<size_t>(kMaxSymbolChars)) {
        e.status = Entry::Status::TooLong;
        return e;
    }
    const std::string cc = Upper(country);
    for (const std::string& part : {symbol, cc})
        for (char c : part)
            if (!IsSymbolChar(static_cast<unsigned char>(c))) {
                e.status = Entry::Status::BadChars;
                return e;
            }
    e.status = Entry::Status::Ok;
    e.key = cc + symbol;
    return e;
}

bool CAddSymbolDlg::ShowFor(pf::Wnd* view, IAddSymbolTarget* target) {
    // The parent pointer follows the target, so it never outlives the view it names.
    m_pParentWnd = view;
    if (!IsWindow() && !Create(IDD, view)) return false;
    // Set only once the window exists: a failed Create leaves the former target in place.
    m_pTarget = target;
    ShowWindow(pf::SW_SHOW);
    return true;
}

void CAddSymbolDlg::OnTargetClosing(const IAddSymbolTarget* target) {
    // Without the null test, a null argument would match an unset target and destroy the window.
    if (target == nullptr || target != m_pTarget) return;
    m_pTarget = nullptr;
    m_pParentWnd = nullptr;
    if (IsWindow()) DestroyWindow();
}

bool CAddSymbolDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    if (auto* countries = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_AS_COUNTRY))) {
        countries->ResetContent();
        for (std::string_view c : kCountries) countries->AddString(c);
        countries->SetCurSel(0);
    }
    if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_AS_SYMBOL)))
        edit->SetLimitText(static_cast<pf::UINT>(kMaxSymbolChars));
    return focus;
}

// A refused entry returns early and leaves the text as typed; an empty or accepted one goes on to
// select the text, so that typing replaces it.
void CAddSymbolDlg::OnAdd() {
    auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_AS_SYMBOL));
    if (edit == nullptr) return;
    std::string country;
    if (auto* countries = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_AS_COUNTRY))) {
        const int sel = countries->GetCurSel();
        if (sel >= 0) country = countries->GetLBText(sel);
    }
    const Entry e = ParseEntry(edit->GetWindowText(), country);
    switch (e.status) {
        case Entry::Status::Empty: break;
        case Entry::Status::TooLong:
            pf::MessageBox(this, pf::LoadString(IDS_SYMBOL_TOO_LONG), pf::GetAppTitle(), pf::MB_OK | pf::MB_ICONERROR);
            return;
        case Entry::Status::BadChars:
            pf::MessageBox(this, pf::LoadString(IDS_SYMBOL_BAD_CHARS), pf::GetAppTitle(),
                           pf::MB_OK | pf::MB_ICONERROR);
            return;
        case Entry::Status::Ok:
            if (m_pTarget != nullptr) m_pTarget->AddSymbolAndLink(e.key, e.kind);
            break;
    }
    edit->SetSel(0, -1);
    edit->SetFocus();
}

void CAddSymbolDlg::OnCancelClicked() { OnCancel(); }

// Does not call the base OnOK, which would close the dialog.
void CAddSymbolDlg::OnOK() { OnAdd(); }
