#pragma once
// Edit: a text field. Typing (WM_CHAR, as the input injector makes it) edits the text at the
// caret; Backspace, Delete, the arrows, Home and End (Shift extends the selection) work as
// usual. ES_UPPERCASE/ES_LOWERCASE convert typed letters, ES_NUMBER refuses anything but
// digits, ES_READONLY refuses typing, ES_MULTILINE takes Enter as a line break ("\r\n"),
// SetLimitText caps what the user types (EN_MAXTEXT when it is refused). Each change by the
// user or by SetWindowText/ReplaceSel on the owner thread sends EN_UPDATE then EN_CHANGE;
// SetWindowText sends them only when the text really changed, so a handler that rewrites the
// text does not loop. Focus changes send EN_SETFOCUS/EN_KILLFOCUS.
// ES_PASSWORD: GetDisplayText (what the presenter shows) is masked; the program still reads
// the text with GetWindowText. Positions are in characters.
// Threading: SetWindowText, SetSel, GetSel and the getters from any thread; a text set from
// another thread sends no notification.
#include <string>

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/EditCore.h"

namespace pf {

class Edit : public Control {
public:
    void SetLimitText(UINT max);        // 0: the default (no practical limit)
    void LimitText(UINT max) { SetLimitText(max); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, bool noScroll = false);
    void SetSel(DWORD sel, bool noScroll = false) {
        SetSel(static_cast<int16_t>(LOWORD(sel)), static_cast<int16_t>(HIWORD(sel)), noScroll);
    }
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    int GetCaretPos() const;
    void ReplaceSel(std::string_view text, bool canUndo = false);
    void Clear() { ReplaceSel({}); }
    bool SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }
    bool IsPassword() const { return (GetStyle() & ES_PASSWORD) != 0; }
    void SetPasswordChar(UINT ch);      // 0 shows the text (turns the password style off)
    UINT GetPasswordChar() const;
    // The text as shown: masked for a password edit.
    std::string GetDisplayText() const;
    bool GetModify() const;
    void SetModify(bool modified = true);
    bool CanUndo() const;
    bool Undo();
    void EmptyUndoBuffer();
    int GetLineCount() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnSetFocus(Wnd* old) override;
    void OnKillFocus(Wnd* next) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    UINT OnGetDlgCode() override;
    void Paint(DC& dc) override;

    // A user's edit: replaces the selection with text (filters applied), notifies.
    void TypeText(std::string_view text);

private:
    void StoreText(const std::string& text, bool notify, bool fromUser);

    EditCore core_;
    UINT limit_ = 0;
    UINT passwordChar_ = '*';
    bool modify_ = false;
    bool canUndo_ = false;
    std::string undoText_;
};

}  // namespace pf
