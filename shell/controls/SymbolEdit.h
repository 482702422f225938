#pragma once
// CSymbolEdit: the symbol field of the data windows. Enter turns the typed text into a symbol
// key ("MSFT" -> "USMSFT", "fr:abc" -> "FRABC"; a leading '.' marks an option, a leading
// '\\' a future) and hands it to the owning window's SetSymbol; Esc calls its
// CancelSymbolEntry. The field also notes the key combination being pressed (as text,
// "Ctrl+Shift+F5") so that the key bound to "CLEAR SYMBOL FIELD" empties it. The combination
// is kept for that comparison only and never logged.
//
// Symbols go into server frames, so the field refuses what would break a frame: a comma and
// every control character (SOH, ETX...) are not inserted when typed, and a text that holds one
// anyway (set by the program) is not handed over on Enter. A key that does not fit the key
// buffer is refused rather than cut, so a cut symbol never reaches the server.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/Edit.h"
#include "shell/controls/KeyCapture.h"

class CFormViewUpdateWnd;

// The hotkey command that empties the symbol field.
inline constexpr int kHotkeyClearSymbolField = 480;

// What the field asks of the hotkey bindings (the accelerator manager implements it and
// registers itself at start-up).
class ISymbolEditHotkeys {
public:
    virtual ~ISymbolEditHotkeys() = default;
    // Whether any key binding exists at all.
    virtual bool HasKeyBindings() const = 0;
    // Whether keyText, compared without regard to case, is the text of a key bound to the command.
    virtual bool IsKeyBoundToCommand(std::string_view keyText, int commandId) const = 0;
};
// Registers the bindings (null: none); the object must outlive the windows.
void SetSymbolEditHotkeys(const ISymbolEditHotkeys* hotkeys);

// The parsed form of a typed symbol.
struct SymbolEntry {
    std::string key;        // "USMSFT"
    std::string display;    // "MSFT"
    int32_t type = 0;       // 0 stock, 1 option, 2 futures
    bool valid = false;     // false: empty, a separator in it, or too long for the key buffer
};
SymbolEntry ParseSymbolEntry(std::string_view text);
// A key as the field shows it: "USMSFT" -> "MSFT", "FRABC" -> "FR:ABC".
std::string SymbolKeyToDisplay(std::string_view key);
// Whether the character may stand in a symbol (printable ASCII, no comma).
bool IsSymbolChar(uint32_t ch);

// Whether a key message opens a window's typed symbol entry: the key-down of a letter key (with
// `digits`, of a digit key too) that types its character (no Ctrl, no Alt: a combination is a
// hotkey's) aimed at a window that takes no typed text. A key typed into a field lands in that
// field.
bool KeyOpensSymbolEntry(const pf::MSG& msg, bool digits);

class CSymbolEdit : public pf::Edit {
public:
    static constexpr int kMaxChars = 16;
    static constexpr size_t kKeyBufferSize = 20;   // the key with its terminator

    CSymbolEdit();

    void SetView(CFormViewUpdateWnd* view) { m_pView = view; }
    CFormViewUpdateWnd* GetView() const { return m_pView; }

    const std::string& GetLastKey() const { return m_strLastKey; }
    int32_t GetLastType() const { return m_nLastType; }
    // The combination being pressed as text; empty when nothing is recorded.
    const std::string& GetKeyText() const { return m_strKeyText; }

    bool PreTranslateMessage(pf::MSG* msg) override;
    // For a window's button that acts on the typed symbol: a typed key that differs from the last
    // one goes to the window's SetSymbol as Enter sends it (the last key's own text, shown without
    // its type's mark, changes nothing). True when the last key is now the typed one.
    bool CommitTypedText();

    // A symbol set by the window (a link, a drop, a restore) shows all selected, so the next
    // symbol typed replaces it, whether or not the field already had the focus.
    void ShowAllSelected(std::string_view text);

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnKillFocus(pf::Wnd* newWnd) override;
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnSetFocus(pf::Wnd* old) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;

private:
    void OnEnter();

    uint8_t m_bClickSelected = 0;
    // Enter acts on its key-up only when this field saw the key go down: an Enter that closed a
    // box over it comes up here too.
    bool m_bEnterDown = false;
    CKeyCapture m_KeyCapture;
    std::string m_strKeyText;
    int32_t m_nParsedType = 0;
    int32_t m_nLastType = 0;
    std::string m_strNewKey;
    std::string m_strLastKey;
    CFormViewUpdateWnd* m_pView = nullptr;
};
