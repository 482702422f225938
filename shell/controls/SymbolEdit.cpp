/*
 * Turns what the user types into a symbol key and passes it to the owning view.
 * PreTranslateMessage sees keys first, noting an Enter going down and handling the clear hotkey;
 * OnChar then filters characters, and the Enter key-up runs OnEnter. OnEnter parses the text,
 * calls SetSymbol if the key or type changed, and remembers the key once the view takes it. The
 * parsing functions keep no state and can be used without a field.
 */
#include "shell/controls/SymbolEdit.h"

#include <atomic>
#include <cctype>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/TextKeys.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/KeyNames.h"

namespace {

std::atomic<const ISymbolEditHotkeys*> g_hotkeys{nullptr};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SetSymbolEditHotkeys(const ISymbolEditHotkeys* hotkeys) { g_hotkeys.store(hotkeys); }

bool IsSymbolChar(uint32_t ch) { return ch >= 0x20 && ch < 0x7F && ch != ','; }

bool KeyOpensSymbolEntry(const pf::MSG& msg, bool digits) {
    if (msg.message != pf::WM_KEYDOWN) return false;
    const auto vk = static_cast<unsigned>(msg.wParam);
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = vk >= '0' && vk <= '9';
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes, which is why
    // plain character ranges work here.
    if (!letter && !(digits && digit)) return false;
    return pf::KeyTypesCharacter(msg) && !pf::TakesTypedText(pf::Wnd::FromHandle(msg.hwnd));
}

SymbolEntry ParseSymbolEntry(std::string_view text) {
    SymbolEntry e;
    size_t b = 0, n = text.size();
    while (b < n && IsBlank(text[b])) ++b;
    while (n > b && IsBlank(text[n - 1])) --n;
    std::string s(text.substr(b, n - b));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!s.empty() && s[0] == '.') {
        e.type = 1;
        // Drops the whole run of leading dots. A text of dots alone becomes empty, and so invalid,
        // but keeps type 1.
        s.erase(0, s.find_first_not_of('.') == std::string::npos ? s.size() : s.find_first_not_of('.'));
    } else if (!s.empty() && s[0] == '\\') {
        e.type = 2;
        s.erase(0, s.find_first_not_of('\\') == std::string::npos ? s.size() : s.find_first_not_of('\\'));
    }
    e.display = s;
    // ".fr:abc" arrives here as "FR:ABC" with type 1 and gives the key "FRABC"; "MSFT" has no
    // colon and gives "USMSFT". Just the first colon is taken out, and display keeps it.
    if (const size_t colon = s.find(':'); colon == std::string::npos)
        e.key = "US" + s;
    else
        e.key = s.substr(0, colon) + s.substr(colon + 1);
    bool clean = !s.empty();
    for (char c : s) clean = clean && IsSymbolChar(static_cast<unsigned char>(c));
    // The strict comparison leaves room for the terminator: 17 characters behind "US" make 19 and
    // fit, 18 make 20 and are refused.
    e.valid = clean && e.key.size() < CSymbolEdit::kKeyBufferSize;
    return e;
}

std::string SymbolKeyToDisplay(std::string_view key) {
    // A key this short has nothing behind its two-letter prefix, so it is shown whole.
    if (key.size() <= 2) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

CSymbolEdit::CSymbolEdit() { SetLimitText(kMaxChars); }

int CSymbolEdit::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::Edit::OnCreate(cs) == -1) return -1;
    SetLimitText(kMaxChars);
    return 0;
}

void CSymbolEdit::ShowAllSelected(std::string_view text) {
    SetWindowText(text);
    SetSel(0, -1);
}

void CSymbolEdit::OnEnter() {
    const std::string text = GetWindowText();
    const SymbolEntry e = ParseSymbolEntry(text);
    if (e.display.empty()) {
        // Enter on an empty field brings back the last accepted symbol and does not call the view.
        ShowAllSelected(SymbolKeyToDisplay(m_strLastKey));
        return;
    }
    if (!e.valid) return;   // refused as typed: the text stays for the user to correct
    m_nParsedType = e.type;
    m_strNewKey = e.key;
    if (m_strNewKey != m_strLastKey || m_nParsedType != m_nLastType) {
        const int32_t taken = m_pView ? m_pView->SetSymbol(m_strNewKey.c_str(), m_nParsedType) : 0;
        // Unless the view answers 1 the old key stays, so a refused new key still differs and the
        // next Enter offers it again.
        if (taken == 1) m_strLastKey = m_strNewKey;
    }
    m_nLastType = m_nParsedType;
    ShowAllSelected(e.display);
}

// Compares keys alone, not types. After ".abc" was accepted the field shows "ABC", which parses to
// the same key "USABC" but type 0; calling OnEnter then would send the option again as a stock.
bool CSymbolEdit::CommitTypedText() {
    const SymbolEntry e = ParseSymbolEntry(GetWindowText());
    if (!e.valid) return false;
    // The field shows the last key without its type's mark: that text keeps the key as it is.
    if (e.key != m_strLastKey) OnEnter();
    return m_strLastKey == e.key;
}

void CSymbolEdit::OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == pf::VK_RETURN) {
        // The flag is read and cleared before OnEnter runs, so one key press commits at most once.
        const bool sawDown = m_bEnterDown;
        m_bEnterDown = false;
        if (sawDown) OnEnter();
        return;
    }
    if (ch == pf::VK_ESCAPE && m_pView) m_pView->CancelSymbolEntry();
    pf::Edit::OnKeyUp(ch, repeat, flags);
}

void CSymbolEdit::OnKillFocus(pf::Wnd* newWnd) {
    // The key-up of an Enter pressed here may now go to another window, so the flag must not
    // survive until a later, unrelated key-up.
    m_bEnterDown = false;
    pf::Edit::OnKillFocus(newWnd);
}

void CSymbolEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    // Editing keys stay; a separator or any other character a frame cannot carry is refused.
    if (ch == 0x08 || ch == 0x01 || ch == 0x1A || ch == '\r' || ch == 0x1B)
        return pf::Edit::OnChar(ch, repeat, flags);
    if (!IsSymbolChar(ch)) return;
    pf::Edit::OnChar(ch, repeat, flags);
}

void CSymbolEdit::OnSetFocus(pf::Wnd* old) {
    pf::Edit::OnSetFocus(old);
    SetSel(0, -1);
    m_bClickSelected = 0;
}

void CSymbolEdit::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    // The first click after gaining focus selects the whole text, since the press may have undone
    // the selection made in OnSetFocus. Later clicks leave the caret where the user put it.
    if (m_bClickSelected == 0) {
        SetSel(0, -1);
        m_bClickSelected = 1;
    }
    pf::Edit::OnLButtonUp(flags, pt);
}

bool CSymbolEdit::PreTranslateMessage(pf::MSG* msg) {
    const pf::UINT m = msg->message;
    if (m == pf::WM_KEYDOWN || m == pf::WM_KEYUP || m == pf::WM_SYSKEYDOWN || m == pf::WM_SYSKEYUP) {
        if (msg->hwnd == GetSafeHwnd() && msg->wParam == pf::VK_RETURN && (m == pf::WM_KEYDOWN || m == pf::WM_SYSKEYDOWN))
            m_bEnterDown = true;
        // Runs before the comparison below, so that the text already includes the key of this
        // message.
        m_KeyCapture.Follow(*msg);
        m_strKeyText = m_KeyCapture.Text();
        // A letter typed here is the symbol's, even when it is the clear key.
        if (m == pf::WM_KEYDOWN && !m_strKeyText.empty() && !pf::KeyTypesIntoTextField(*msg)) {
            const ISymbolEditHotkeys* hk = g_hotkeys.load();
            if (hk && hk->HasKeyBindings() && hk->IsKeyBoundToCommand(m_strKeyText, kHotkeyClearSymbolField)) {
                // Empties the text but not m_strLastKey, so Enter on the cleared field shows the
                // last symbol again. Returning true keeps the hotkey from being processed further
                // as input.
                SetWindowText("");
                return true;
            }
        }
    }
    return pf::Edit::PreTranslateMessage(msg);
}
