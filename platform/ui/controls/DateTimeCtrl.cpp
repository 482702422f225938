/*
 * Holds a date and time value and edits it one pattern field at a time. Tokenize splits the
 * pattern; FormatSystemTime turns the tokens into text, and Fields turns the same tokens into the
 * list that field_ indexes. Keys and digits work on a copy of the value and pass it to
 * SetTimeByUser, which goes through SetTime for checking and clamping and then notifies the parent
 * if something changed. The value, limits, pattern, caret and typed digits are guarded by mu_,
 * which is released before Changed or a notification.
 */
#include "platform/ui/controls/DateTimeCtrl.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

// A month outside 1 to 12 gives 0, so no day can be valid in it. 1900 has 28 days in February,
// 2000 has 29.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int DayOfWeek(int year, int month, int day) {
    // Days from the civil calendar (proleptic Gregorian); 1970-01-01 was a Thursday.
    const int y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, which puts the leap day last, and grouped in 400-year eras of
    // 146097 days. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, so days is 584388
    // + 135080 - 719468 = 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    // The +7 keeps the result in 0 to 6 for dates before 1970, where % gives a negative remainder:
    // days -1 gives 10 % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

// wDayOfWeek is not checked: a wrong one is accepted, and Clamped replaces it.
bool IsValidSystemTime(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
           st.wMilliseconds < 1000;
}

namespace {
// Ordered from year down to millisecond, so comparing two tuples compares the moments. The weekday
// is left out because it would not sort by time.
auto Key(const SYSTEMTIME& s) {
    return std::make_tuple(s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds);
}
const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// Splits a pattern into runs of one letter (or quoted text).
struct Token {
    char letter = 0;   // 0: literal
    int count = 0;
    std::string literal;
};
std::vector<Token> Tokenize(std::string_view p) {
    std::vector<Token> out;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\'') {
            const size_t end = p.find('\'', i + 1);
            // An unclosed quote takes the rest of the pattern; i then lands past the end and the
            // loop stops.
            const size_t stop = end == std::string_view::npos ? p.size() : end;
            out.push_back(Token{0, 0, std::string(p.substr(i + 1, stop - i - 1))});
            i = stop + 1;
        } else if (std::string_view("yMdHhmst").find(c) != std::string_view::npos) {
            size_t j = i;
            while (j < p.size() && p[j] == c) ++j;
            out.push_back(Token{c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            size_t j = i;
            while (j < p.size() && p[j] != '\'' && std::string_view("yMdHhmst").find(p[j]) == std::string_view::npos) ++j;
            out.push_back(Token{0, 0, std::string(p.substr(i, j - i))});
            i = j;
        }
    }
    return out;
}
}  // namespace

std::string FormatSystemTime(const SYSTEMTIME& st, std::string_view pattern) {
    std::string out;
    char buf[16];
    auto num = [&](int v, int width) {
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        out += buf;
    };
    for (const Token& t : Tokenize(pattern)) {
        switch (t.letter) {
            case 0: out += t.literal; break;
            // One or two letters give the last two digits (2005 as "05"), three or more the full
            // year.
            case 'y': t.count <= 2 ? num(st.wYear % 100, 2) : num(st.wYear, 4); break;
            case 'M': num(st.wMonth, t.count >= 2 ? 2 : 1); break;
            case 'd':
                // The name is worked out from the date, not read from st.wDayOfWeek, so a stale
                // weekday in the caller's struct does no harm.
                if (t.count >= 3) out += kWeekdays[DayOfWeek(st.wYear, st.wMonth, st.wDay)];
                else num(st.wDay, t.count);
                break;
            case 'H': num(st.wHour, t.count >= 2 ? 2 : 1); break;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            case 'h': num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, t.count >= 2 ? 2 : 1); break;
            case 'm': num(st.wMinute, t.count >= 2 ? 2 : 1); break;
            case 's': num(st.wSecond, t.count >= 2 ? 2 : 1); break;
            case 't': out += st.wHour < 12 ? "午前" : "午後"; break;
            default: break;
        }
    }
    return out;
}

DateTimeCtrl::DateTimeCtrl() {
    // Starts at the current local date and time, as the platform's picker does.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    st_.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st_.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st_.wDay = static_cast<uint16_t>(tm.tm_mday);
    st_.wHour = static_cast<uint16_t>(tm.tm_hour);
    st_.wMinute = static_cast<uint16_t>(tm.tm_min);
    // tm_sec can be 60 in a leap second, which IsValidSystemTime would reject.
    st_.wSecond = static_cast<uint16_t>(std::min(tm.tm_sec, 59));
    st_.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
}

// Call with mu_ held, since it reads the limits. The maximum is applied last and so wins if the
// two limits cross. The weekday is recomputed even when no limit applies.
SYSTEMTIME DateTimeCtrl::Clamped(SYSTEMTIME st) const {
    if (hasMin_ && Key(st) < Key(min_)) st = min_;
    if (hasMax_ && Key(max_) < Key(st)) st = max_;
    st.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
    return st;
}

bool DateTimeCtrl::SetTime(const SYSTEMTIME* st) {
    {
        std::lock_guard g(mu_);
        if (st == nullptr) {
            if (!(GetStyle() & DTS_SHOWNONE)) return false;
            // st_ keeps its date, which the greyed text shows and Space brings back.
            none_ = true;
        } else {
            if (!IsValidSystemTime(*st)) return false;
            st_ = Clamped(*st);
            none_ = false;
        }
    }
    Changed();
    return true;
}

int DateTimeCtrl::GetTime(SYSTEMTIME& st) const {
    std::lock_guard g(mu_);
    st = st_;
    return none_ ? GDT_NONE : GDT_VALID;
}

bool DateTimeCtrl::SetFormat(std::string_view pattern) {
    {
        std::lock_guard g(mu_);
        format_ = std::string(pattern);
        // The old index counted the fields of the old pattern.
        field_ = 0;
    }
    Changed();
    return true;
}

std::string DateTimeCtrl::GetFormat() const {
    {
        std::lock_guard g(mu_);
        if (!format_.empty()) return format_;
    }
    const DWORD style = GetStyle();
    // All bits must match: in Win32 this style is a combination that includes the bit of
    // DTS_UPDOWN, so a plain non-zero test would also take date fields with that style.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "H:mm:ss";
    if (style & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
    return "yyyy/MM/dd";
}

bool DateTimeCtrl::SetRange(const SYSTEMTIME* minimum, const SYSTEMTIME* maximum) {
    // Both limits are checked before either is stored, so a bad one leaves the old range whole. A
    // successful call replaces both, and null removes that limit.
    if ((minimum != nullptr && !IsValidSystemTime(*minimum)) || (maximum != nullptr && !IsValidSystemTime(*maximum)))
        return false;
    {
        std::lock_guard g(mu_);
        hasMin_ = minimum != nullptr;
        hasMax_ = maximum != nullptr;
        if (hasMin_) min_ = *minimum;
        if (hasMax_) max_ = *maximum;
        // The current value is pulled into the new range at once, without telling the parent, as
        // this is not a user's edit.
        st_ = Clamped(st_);
    }
    Changed();
    return true;
}

std::string DateTimeCtrl::GetDisplayText() const {
    SYSTEMTIME st;
    GetTime(st);
    return FormatSystemTime(st, GetFormat());
}

void DateTimeCtrl::SetTimeByUser(const SYSTEMTIME* st) {
    SYSTEMTIME before;
    const int beforeKind = GetTime(before);
    if (!SetTime(st)) return;
    NMDATETIMECHANGE nm;
    // The value is read back because SetTime may have clamped it. A step up from a value already
    // at the maximum comes back equal to before, so nothing is sent.
    nm.dwFlags = static_cast<DWORD>(GetTime(nm.st));
    if (beforeKind == static_cast<int>(nm.dwFlags) && before == nm.st) return;
    NotifyParent(nm.hdr, DTN_DATETIMECHANGE);
}

void DateTimeCtrl::DropDownByUser(bool open) {
    if (open == dropped_) return;
    // Set before notifying, so a handler that asks IsDroppedDown gets the new state.
    dropped_ = open;
    NMHDR hdr;
    NotifyParent(hdr, open ? DTN_DROPDOWN : DTN_CLOSEUP);
}

// Literals and weekday names get no entry, so the caret skips them. "yyyy/MM/dd" gives y, M, d;
// "tt h:mm" gives H, H, m, where the first two places both edit the hour.
std::vector<char> DateTimeCtrl::Fields() const {
    std::vector<char> out;
    for (const auto& t : Tokenize(GetFormat())) {
        char f = t.letter;
        if (f == 'h' || f == 't') f = 'H';
        if (f == 'd' && t.count >= 3) continue;   // the weekday follows the date
        if (f != 0) out.push_back(f);
    }
    return out;
}

int DateTimeCtrl::GetFocusedField() const {
    std::lock_guard g(mu_);
    return field_;
}

// Stepping from "none" starts at the kept date and makes the value valid again, because SetTime
// clears none_ for a non-null time.
void DateTimeCtrl::StepField(int delta) {
    const std::vector<char> fields = Fields();
    if (fields.empty()) return;
    SYSTEMTIME st;
    GetTime(st);
    int field;
    {
        std::lock_guard g(mu_);
        // GetFormat can change with the style, which does not reset field_, so the index is
        // limited to the present fields.
        field = std::clamp(field_, 0, static_cast<int>(fields.size()) - 1);
    }
    // The span is added before the second % because a remainder can be negative. For months, 13
    // gives 1 + 12 % 12 = 1, and 0 gives 1 + (-1 + 12) % 12 = 12.
    auto wrap = [](int v, int lo, int hi) { return lo + (((v - lo) % (hi - lo + 1)) + (hi - lo + 1)) % (hi - lo + 1); };
    switch (fields[static_cast<size_t>(field)]) {
        // The year stops at its ends instead of wrapping; 9999 is also the highest year that can
        // be typed.
        case 'y': st.wYear = static_cast<uint16_t>(std::clamp(st.wYear + delta, 1601, 9999)); break;
        case 'M': st.wMonth = static_cast<uint16_t>(wrap(st.wMonth + delta, 1, 12)); break;
        // Wraps inside the month without carrying: 31 January plus one day is 1 January.
        case 'd': st.wDay = static_cast<uint16_t>(wrap(st.wDay + delta, 1, DaysInMonth(st.wYear, st.wMonth))); break;
        case 'H': st.wHour = static_cast<uint16_t>(wrap(st.wHour + delta, 0, 23)); break;
        case 'm': st.wMinute = static_cast<uint16_t>(wrap(st.wMinute + delta, 0, 59)); break;
        case 's': st.wSecond = static_cast<uint16_t>(wrap(st.wSecond + delta, 0, 59)); break;
        default: break;
    }
    // A month or year change may leave the day past the month's end.
    st.wDay = static_cast<uint16_t>(std::min<int>(st.wDay, DaysInMonth(st.wYear, st.wMonth)));
    SetTimeByUser(&st);
}

char DateTimeCtrl::GetFocusedFieldLetter() const {
    const std::vector<char> fields = Fields();
    const int at = GetFocusedField();
    return at >= 0 && at < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(at)] : 0;
}

void DateTimeCtrl::SetFocusedFieldByUser(char letter) {
    const std::vector<char> fields = Fields();
    const auto it = std::find(fields.begin(), fields.end(), letter);
    if (it == fields.end()) return;
    {
        std::lock_guard g(mu_);
        const int at = static_cast<int>(it - fields.begin());
        // Choosing the field that already has the caret keeps a half-typed number.
        if (field_ == at) return;
        field_ = at;
        typedValue_ = typedCount_ = 0;
    }
    Changed();
}

// Digits gather in typedValue_ over several calls. In a two-digit field each valid stage is
// applied at once: "1" then "2" in the month sets January, then December. A year waits for its
// fourth digit.
void DateTimeCtrl::TypeDigit(int digit) {
    const std::vector<char> fields = Fields();
    if (fields.empty()) return;
    SYSTEMTIME st;
    GetTime(st);
    int field, value, count;
    {
        std::lock_guard g(mu_);
        field = std::clamp(field_, 0, static_cast<int>(fields.size()) - 1);
        value = typedValue_ * 10 + digit;
        count = typedCount_ + 1;
    }
    const char letter = fields[static_cast<size_t>(field)];
    int lo = 0, hi = 59, width = 2;
    switch (letter) {
        case 'y': lo = 1601, hi = 9999, width = 4; break;
        case 'M': lo = 1, hi = 12; break;
        case 'd': lo = 1, hi = DaysInMonth(st.wYear, st.wMonth); break;
        case 'H': hi = 23; break;
        default: break;
    }
    // A digit that cannot follow the ones before it starts the field afresh ("1" then "3" in a
    // month is March).
    if (width == 2 && value > hi) value = digit, count = 1;
    // In a month, "1" waits since 10 is within 12, while "3" is full since 30 is not.
    const bool full = count >= width || value * 10 > hi;
    // A lone "0" in a month is not applied but is kept, so "05" becomes May. A full year below
    // 1601 is dropped, though the caret still moves on.
    const bool valid = value >= lo && value <= hi && (width == 2 || full);
    {
        std::lock_guard g(mu_);
        typedValue_ = full ? 0 : value;
        typedCount_ = full ? 0 : count;
        // In the last field the caret stays, and the next digit starts a new number there.
        if (full && field_ + 1 < static_cast<int>(fields.size())) ++field_;
    }
    if (valid) {
        const auto v = static_cast<uint16_t>(value);
        switch (letter) {
            case 'y': st.wYear = v; break;
            case 'M': st.wMonth = v; break;
            case 'd': st.wDay = v; break;
            case 'H': st.wHour = v; break;
            case 'm': st.wMinute = v; break;
            case 's': st.wSecond = v; break;
            default: break;
        }
        // Typing 2 as the month on the 31st would otherwise make a date that SetTime refuses.
        st.wDay = static_cast<uint16_t>(std::min<int>(st.wDay, DaysInMonth(st.wYear, st.wMonth)));
        st.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
        SetTimeByUser(&st);
    }
    // Needed even when no value was applied, since the caret may have moved.
    Changed();
}

void DateTimeCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch >= '0' && ch <= '9') return TypeDigit(static_cast<int>(ch - '0'));
    Control::OnChar(ch, repeat, flags);
}

void DateTimeCtrl::OnSetFocus(Wnd* oldWnd) {
    {
        std::lock_guard g(mu_);
        // Digits typed before the focus left must not join those typed after it returns.
        typedValue_ = typedCount_ = 0;
    }
    Control::OnSetFocus(oldWnd);
}

void DateTimeCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    // Fields takes mu_ through GetFormat, so it is called before the locks below.
    const int n = static_cast<int>(Fields().size());
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
        std::lock_guard g(mu_);
        typedValue_ = typedCount_ = 0;
    }
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT: {
            {
                std::lock_guard g(mu_);
                // Left adds n - 1 rather than subtracting 1, which keeps the index non-negative:
                // with three fields, 0 goes to 2.
                if (n > 0) field_ = (field_ + (vk == VK_LEFT ? n - 1 : 1)) % n;
            }
            Changed();
            return;
        }
        case VK_UP: return StepField(1);
        case VK_DOWN: return StepField(-1);
        case VK_SPACE:
            if (GetStyle() & DTS_SHOWNONE) {
                SYSTEMTIME st;
                const bool none = GetTime(st) == GDT_NONE;
                // GetTime fills st even for "none", so checking the box again restores the earlier
                // date.
                SetTimeByUser(none ? &st : nullptr);
            }
            return;
        default: return Control::OnKeyDown(vk, repeat, flags);
    }
}

void DateTimeCtrl::OnLButtonDown(UINT, POINT) {
    if (GetFocus() != this) SetFocus();
}

void DateTimeCtrl::Paint(DC& dc) {
    const RECT c = GetClientRect();
    dc.FillSolidRect(c, GetSysColor(COLOR_WINDOW));
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    SYSTEMTIME st;
    const bool none = GetTime(st) == GDT_NONE;
    dc.SetTextColor(GetSysColor(none || !IsWindowEnabled() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    RECT r = c.Inflated(-2, 0);
    if (GetStyle() & DTS_SHOWNONE) {
        const RECT box = MakeRect(2, (c.Height() - 13) / 2, 13, 13);
        dc.FrameRect(box, Brush(GetSysColor(COLOR_WINDOWTEXT)));
        if (!none) dc.FillSolidRect(box.Inflated(-3, -3), GetSysColor(COLOR_WINDOWTEXT));
        // The box spans 2 to 15, so the text moves from 2 to 20 and leaves a gap of 5.
        r.left += 18;
    }
    dc.DrawText(GetDisplayText(), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace pf
