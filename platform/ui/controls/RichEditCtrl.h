#pragma once
// RichEditCtrl: text with character formats (colour, bold, italic, underline, strike-out,
// face, size) per range. A program selects a range (SetSel) and formats it
// (SetSelectionCharFormat) or replaces it (ReplaceSel: the new text takes the format of the
// character before it); the user types at the caret. EN_CHANGE (and EN_SELCHANGE) reach the
// parent only when the event mask (SetEventMask) asks for them, as the platform's control does.
//
// Undo: each change records the text and formats before it (up to the undo limit).
// SuspendUndo/ResumeUndo stop recording, so a program that rewrites the text (a log window,
// a colourised view) does not fill the undo stack; BeginUndoBatch/EndUndoBatch make the
// changes in between one undo step. Positions are characters. Any thread may set and read;
// notifications go out only for changes made on the owner thread.
//
// Before-change: every change of text or format made through the control (keys, characters,
// ReplaceSel, cut, paste, undo, format setters; not WM_SETTEXT) is announced first with its
// kind and range to OnBeforeChange (a derived control) and the hook (an owner); either may
// refuse it, and the change does not happen (a control that takes a paste over refuses it and
// inserts the text itself). The clipboard lives above the controls: Cut/Copy/Paste (also
// WM_CUT/WM_COPY/WM_PASTE and Ctrl+X/C/V) reach it through PutClipboardText/GetClipboardText,
// which do nothing unless a derived control provides them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/EditCore.h"

namespace pf {

enum class RichChange {
    KeyBackspace,   // Backspace key
    KeyDelete,      // Delete key
    KeyOther,       // any other key that changes the text
    Char,           // a typed character (Enter included)
    ReplaceSel,     // a program's (or the presenter's) replacement of the selection
    Cut,
    Paste,
    CharFormat,     // a format setter
    Other,          // undo
};
struct RichChangeInfo {
    RichChange kind;
    int start;      // characters [start, end) about to change
    int end;
};

class RichEditCtrl : public Control {
public:
    RichEditCtrl();

    using BeforeChangeHook = std::function<bool(const RichChangeInfo&)>;
    void SetBeforeChangeHook(BeforeChangeHook hook);   // false from the hook refuses the change
    void Cut();
    void Copy();
    void Paste();

    void SetSel(int start, int end);          // end -1: to the end; start -1: no selection
    void SetSel(const CHARRANGE& cr) { SetSel(cr.cpMin, cr.cpMax); }
    void GetSel(CHARRANGE& cr) const;
    void GetSel(int& start, int& end) const;
    std::string GetSelText() const;
    void ReplaceSel(std::string_view text, bool canUndo = false);
    int GetTextLength() const;                // characters
    // Characters [first, last) (last -1: the end).
    std::string GetTextRange(int first, int last) const;
    int GetLineCount() const;
    int LineIndex(int line) const;            // the first character of a line, -1 past the end
    int LineFromChar(int ch) const;

    // Formats. The masked fields of cf apply; the rest stay.
    bool SetSelectionCharFormat(const CHARFORMAT& cf);
    bool SetDefaultCharFormat(const CHARFORMAT& cf);
    bool SetCharFormat(int first, int last, const CHARFORMAT& cf);
    // The selection's format; dwMask holds the fields that are the same over all of it.
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    CHARFORMAT GetCharFormatAt(int ch) const;
    // Formats consecutive spans from `first` in one pass: spans[i] = (length in characters,
    // format whose masked fields apply). Runs that already look so are left alone; false when
    // nothing changed (nor was recorded for undo).
    bool SetCharFormatSpans(int first, const std::vector<std::pair<int, CHARFORMAT>>& spans);
    // The text cut where the format changes, for the presenter.
    std::vector<std::pair<std::string, CHARFORMAT>> GetFormattedRuns() const;

    DWORD SetEventMask(DWORD mask);           // the previous mask
    DWORD GetEventMask() const;
    bool SetReadOnly(bool readOnly = true);
    void LimitText(int max);
    COLORREF SetBackgroundColor(bool useSystem, COLORREF c);
    COLORREF GetBackgroundColor() const;

    bool CanUndo() const;
    bool Undo();
    void EmptyUndoBuffer();
    int SetUndoLimit(int limit);
    void SuspendUndo();
    void ResumeUndo();
    void BeginUndoBatch();
    void EndUndoBatch();
    int GetUndoDepth() const;

protected:
    // True lets the change happen. The default asks the hook (none: true).
    virtual bool OnBeforeChange(const RichChangeInfo& change);
    virtual bool PutClipboardText(std::string_view) { return false; }
    virtual std::optional<std::string> GetClipboardText() { return std::nullopt; }
    bool AnnounceChange(RichChange kind, int start, int end);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    UINT OnGetDlgCode() override;
    void Paint(DC& dc) override;

private:
    struct Run {
        size_t len;
        CHARFORMAT cf;
    };
    struct Snapshot {
        std::string text;
        std::vector<Run> runs;
        EditCore sel;
    };
    void NormalizeLocked(size_t n);
    CHARFORMAT FormatAtLocked(size_t pos) const;
    size_t SplitLocked(size_t pos);           // index of the run starting at pos
    void MergeLocked();
    void ApplyLocked(size_t a, size_t b, const CHARFORMAT& cf);
    void RecordUndoLocked(const std::string& text);
    // Replaces [selection] with text; runs follow.
    void ReplaceInternal(std::string_view text, bool fromUser, bool record);
    void NotifyChange();

    EditCore core_;
    std::vector<Run> runs_;
    CHARFORMAT default_;
    DWORD eventMask_ = 0;
    int limit_ = 0;
    COLORREF bk_ = CLR_DEFAULT;
    std::vector<Snapshot> undo_;
    int undoLimit_ = 100;
    int suspend_ = 0;
    int batch_ = 0;
    bool batchRecorded_ = false;
    BeforeChangeHook beforeChange_;   // owner thread only
};

}  // namespace pf
