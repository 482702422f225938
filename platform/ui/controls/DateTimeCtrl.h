#pragma once
// DateTimeCtrl: a date or time field. DTS_SHORTDATEFORMAT shows "yyyy/MM/dd",
// DTS_LONGDATEFORMAT "yyyy年M月d日", DTS_TIMEFORMAT "H:mm:ss"; SetFormat gives another
// pattern (yyyy yy MM M dd d ddd HH H hh h mm m ss s tt, text in single quotes). With
// DTS_SHOWNONE the value may be "none" (its check box cleared). The user edits one field at
// a time: Left/Right choose the field, Up/Down step it (wrapping within its range), typed digits
// replace it (the caret goes on to the next field once the field is full: four digits of a year,
// two of the others, or one that no further digit could follow), Space toggles the check box;
// each change sends DTN_DATETIMECHANGE to the parent. SetTimeByUser is
// the presenter's report of an edit made in its own widget. Any thread may set and read.
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

// The day of the week (0 Sunday) of a Gregorian date; and whether a date is real.
int DayOfWeek(int year, int month, int day);
int DaysInMonth(int year, int month);
bool IsValidSystemTime(const SYSTEMTIME& st);
// Formats st with a pattern of the tokens above.
std::string FormatSystemTime(const SYSTEMTIME& st, std::string_view pattern);

class DateTimeCtrl : public Control {
public:
    DateTimeCtrl();

    // Null (with DTS_SHOWNONE) sets "none". False for an invalid date.
    bool SetTime(const SYSTEMTIME* st);
    bool SetTime(const SYSTEMTIME& st) { return SetTime(&st); }
    int GetTime(SYSTEMTIME& st) const;      // GDT_VALID or GDT_NONE
    bool SetFormat(std::string_view pattern);   // empty: the style's format
    std::string GetFormat() const;
    // min/max: either may be null (no limit).
    bool SetRange(const SYSTEMTIME* minimum, const SYSTEMTIME* maximum);
    // What the field shows (empty text is never shown: "none" still shows the date, greyed).
    std::string GetDisplayText() const;
    // The user's edit, with DTN_DATETIMECHANGE.
    void SetTimeByUser(const SYSTEMTIME* st);
    // The user opened (true) or closed the month calendar: DTN_DROPDOWN / DTN_CLOSEUP, each
    // once per change. Owner thread.
    void DropDownByUser(bool open);
    bool IsDroppedDown() const { return dropped_; }
    int GetFocusedField() const;            // index into the pattern's fields
    // The focused field's letter ('y', 'M', 'd', 'H', 'm', 's'; 0 with none), and the user putting
    // the caret in the first field of `letter` (a click on it; a letter the pattern lacks is ignored).
    char GetFocusedFieldLetter() const;
    void SetFocusedFieldByUser(char letter);

protected:
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnSetFocus(Wnd* oldWnd) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void Paint(DC& dc) override;

private:
    // The fields of the pattern, in order: 'y', 'M', 'd', 'H', 'm', 's' (hours 'h'/'t' as 'H').
    std::vector<char> Fields() const;
    void StepField(int delta);
    void TypeDigit(int digit);
    SYSTEMTIME Clamped(SYSTEMTIME st) const;

    SYSTEMTIME st_;
    bool none_ = false;
    std::string format_;
    bool hasMin_ = false, hasMax_ = false;
    SYSTEMTIME min_, max_;
    int field_ = 0;
    // The digits typed into the focused field since it took the caret (value and count).
    int typedValue_ = 0;
    int typedCount_ = 0;
    bool dropped_ = false;
};

}  // namespace pf
