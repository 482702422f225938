/*
 * Moves values between variables and dialog controls, in the direction given by
 * m_bSaveAndValidate, and checks them when saving. A DDX_ call finds its control through
 * PrepareCtrl or PrepareEditCtrl, which record its id; a DDV_ call relies on that record, so it
 * belongs right after the DDX_ call for the same control. Bad input goes through FailWith, which
 * shows the message and then calls Fail to set the focus and throw, so the rest of the exchange is
 * skipped. A control that is not found is logged and its value stays as it was.
 */
#include "platform/ui/dlg/DataExchange.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/DlgInternal.h"
#include "platform/ui/dlg/MessageBox.h"

namespace pf {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whole-text parses: blanks around are allowed, nothing else.
bool ParseSigned(std::string_view text, long long lo, long long hi, long long* out) {
    const std::string s(Trim(text));
    if (s.empty()) return false;
    // strtoll reports overflow through errno and never clears it, so an old error would make a
    // good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // Parsing must reach the terminating zero: " 42 " is trimmed to "42" and accepted, while "4 2"
    // stops at the blank and is refused.
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseUnsigned(std::string_view text, unsigned long long hi, unsigned long long* out) {
    const std::string s(Trim(text));
    // strtoull takes a minus sign and negates the result in unsigned arithmetic, so with 64 bits
    // "-18446744073709551615" would come out as 1 and pass the range check.
    if (s.empty() || s[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0' || v > hi) return false;
    *out = v;
    return true;
}

bool ParseDouble(std::string_view text, double* out) {
    const std::string s(Trim(text));
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan", which set no error; isfinite turns them away.
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::string FormatDouble(double v, int digits) {
    char buf[64];
    // %g counts significant digits and drops trailing zeros: with 6 digits the float 0.1 shows as
    // "0.1", not as 0.100000001490116.
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

const char* BuiltInText(uint32_t id) {
    switch (id) {
        case AFX_IDP_PARSE_INT: return "Please enter an integer.";
        case AFX_IDP_PARSE_REAL: return "Please enter a number.";
        case AFX_IDP_PARSE_INT_RANGE: return "Please enter an integer between %1 and %2.";
        case AFX_IDP_PARSE_REAL_RANGE: return "Please enter a number between %1 and %2.";
        case AFX_IDP_PARSE_STRING_SIZE: return "Please enter no more than %1 characters.";
        case AFX_IDP_PARSE_UINT: return "Please enter a positive integer.";
        default: return "";
    }
}

// Never returns, since Fail always throws; callers use the parsed value after it without an else.
// The box comes first, so the focus is set once it has closed.
[[noreturn]] void FailWith(DataExchange* pDX, uint32_t id, std::initializer_list<std::string_view> args = {}) {
    AfxMessageBox(DataExchangeMessage(id, args), MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx). "é" is C3 A9: C3 masks to C0
// and counts, A9 masks to 80 and does not, which gives 1.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The limits of T are the range of the parse, so the cast cannot lose anything. A number too large
// for T gets the same message as text that is no number, and the value is written only after a
// good parse.
template <class T>
void TextSigned(DataExchange* pDX, int id, T& value) {
    Wnd* w = pDX->PrepareEditCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseSigned(w->GetWindowText(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v))
            FailWith(pDX, AFX_IDP_PARSE_INT);
        value = static_cast<T>(v);
    } else {
        w->SetWindowText(std::to_string(value));
    }
}

template <class T>
void TextReal(DataExchange* pDX, int id, T& value, int digits) {
    Wnd* w = pDX->PrepareEditCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        // Checked before narrowing, because converting a double beyond the range of float is
        // undefined; 1e39 fails here for a float.
        if (!ParseDouble(w->GetWindowText(), &v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            FailWith(pDX, AFX_IDP_PARSE_REAL);
        value = static_cast<T>(v);
    } else {
        w->SetWindowText(FormatDouble(static_cast<double>(value), digits));
    }
}

void ListString(DataExchange* pDX, int id, std::string& value, bool exact) {
    Wnd* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        // With an edit part the text may be something that is not in the list, so the selection is
        // not consulted.
        if (dlgops::HasEditPart(w)) {
            value = w->GetWindowText();
        } else {
            const int sel = dlgops::GetCurSel(w);
            value = sel >= 0 ? dlgops::GetItemText(w, sel) : std::string();
        }
        return;
    }
    const int found = dlgops::FindString(w, -1, value, exact);
    dlgops::SetCurSel(w, found);
    // Written after SetCurSel, so that the value is still shown when the list has no such item.
    if (found < 0 && dlgops::HasEditPart(w)) w->SetWindowText(value);
}

// The index passes both ways unchecked, so a negative one, which ListString takes as no selection,
// can reach the caller's variable.
void ListIndex(DataExchange* pDX, int id, int& index) {
    Wnd* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) index = dlgops::GetCurSel(w);
    else dlgops::SetCurSel(w, index);
}

}  // namespace

std::string DataExchangeMessage(uint32_t id, std::initializer_list<std::string_view> args) {
    std::string text;
    if (!LoadString(id, text)) text = BuiltInText(id);
    const std::vector<std::string_view> list(args);
    return FormatPositional(text, list);
}

Wnd* DataExchange::PrepareCtrl(int id) {
    Wnd* w = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(static_cast<UINT>(id)) : nullptr;
    if (w == nullptr) {
        ModalLog("data exchange: no control " + std::to_string(id));
        return nullptr;
    }
    m_idLastControl = id;
    // Cleared for each control so that a flag left by an earlier edit does not make Fail select
    // text here; PrepareEditCtrl sets it again afterwards.
    m_bEditLastControl = false;
    return w;
}

Wnd* DataExchange::PrepareEditCtrl(int id) {
    Wnd* w = PrepareCtrl(id);
    if (w != nullptr) m_bEditLastControl = true;
    return w;
}

// Throws even when there is no control to focus, which is what lets FailWith be noreturn.
void DataExchange::Fail() {
    if (m_pDlgWnd != nullptr && m_idLastControl != 0) {
        if (Wnd* w = m_pDlgWnd->GetDlgItem(static_cast<UINT>(m_idLastControl))) {
            w->SetFocus();
            if (m_bEditLastControl) dlgops::SelectAllText(w);
        }
    }
    throw DataExchangeFailure();
}

// Shares its parser with the signed edit exchange. For 1..10, " 7 " gives 7, while "11" and an
// empty text give none.
std::optional<long long> ParseIntegerText(std::string_view text, long long lo, long long hi) {
    long long v = 0;
    if (!ParseSigned(text, lo, hi, &v)) return std::nullopt;
    return v;
}

void DDX_Text(DataExchange* pDX, int id, std::string& value) {
    Wnd* w = pDX->PrepareEditCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) value = w->GetWindowText();
    else w->SetWindowText(value);
}

void DDX_Text(DataExchange* pDX, int id, int& value) { TextSigned(pDX, id, value); }
void DDX_Text(DataExchange* pDX, int id, long& value) { TextSigned(pDX, id, value); }
void DDX_Text(DataExchange* pDX, int id, long long& value) { TextSigned(pDX, id, value); }

void DDX_Text(DataExchange* pDX, int id, unsigned& value) {
    Wnd* w = pDX->PrepareEditCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        unsigned long long v = 0;
        if (!ParseUnsigned(w->GetWindowText(), std::numeric_limits<unsigned>::max(), &v))
            FailWith(pDX, AFX_IDP_PARSE_UINT);
        value = static_cast<unsigned>(v);
    } else {
        w->SetWindowText(std::to_string(value));
    }
}

// 15 and 6 are the decimal digits that a double and a float are sure to keep. A value needing more
// is rounded on loading, so saving it back can change it slightly: 1.0/3 is shown as
// 0.333333333333333.
void DDX_Text(DataExchange* pDX, int id, double& value) { TextReal(pDX, id, value, 15); }
void DDX_Text(DataExchange* pDX, int id, float& value) { TextReal(pDX, id, value, 6); }

void DDV_MinMaxInt(DataExchange* pDX, int value, int minVal, int maxVal) {
    DDV_MinMaxLong(pDX, value, minVal, maxVal);
}

// DDX_Text has already stored the number when this runs, so a value out of range stays in the
// member after the failure.
void DDV_MinMaxLong(DataExchange* pDX, long value, long minVal, long maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    // The views point into temporary strings that live until this whole call ends, long enough for
    // the message to be built.
    FailWith(pDX, AFX_IDP_PARSE_INT_RANGE, {std::to_string(minVal), std::to_string(maxVal)});
}

void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, AFX_IDP_PARSE_INT_RANGE, {std::to_string(minVal), std::to_string(maxVal)});
}

void DDV_MinMaxDouble(DataExchange* pDX, double value, double minVal, double maxVal) {
    // Asks whether the value is inside rather than outside, so a NaN, for which both comparisons
    // are false, fails too.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, AFX_IDP_PARSE_REAL_RANGE, {FormatDouble(minVal, 15), FormatDouble(maxVal, 15)});
}

void DDV_MinMaxFloat(DataExchange* pDX, float value, float minVal, float maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    FailWith(pDX, AFX_IDP_PARSE_REAL_RANGE, {FormatDouble(minVal, 6), FormatDouble(maxVal, 6)});
}

void DDV_MaxChars(DataExchange* pDX, const std::string& value, int count) {
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_pDlgWnd != nullptr && pDX->m_idLastControl != 0)
            if (Wnd* w = pDX->m_pDlgWnd->GetDlgItem(static_cast<UINT>(pDX->m_idLastControl)))
                dlgops::LimitText(w, count);
        return;
    }
    // A negative count is taken as 0; cast directly to size_t it would become huge and let any
    // length through.
    if (CodePoints(value) > static_cast<size_t>(count < 0 ? 0 : count))
        FailWith(pDX, AFX_IDP_PARSE_STRING_SIZE, {std::to_string(count)});
}

void DDX_Check(DataExchange* pDX, int id, int& value) {
    Wnd* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) value = dlgops::GetCheck(w);
    else dlgops::SetCheck(w, value);
}

void DDX_Check(DataExchange* pDX, int id, bool& value) {
    int v = value ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(pDX, id, v);
    // An indeterminate box saves as false.
    value = v == BST_CHECKED;
}

void DDX_Radio(DataExchange* pDX, int id, int& value) {
    Wnd* first = pDX->PrepareCtrl(id);
    if (first == nullptr) return;
    // The group: this button and the siblings after it up to the next WS_GROUP.
    std::vector<Wnd*> group;
    // The first button turns this on before WS_GROUP is tested, so its own WS_GROUP does not end
    // the group at once. Controls that are not radio buttons are passed over and take no index.
    bool in = false;
    for (Wnd* c : pDX->m_pDlgWnd->GetChildren()) {
        if (c == first) in = true;
        else if (in && (c->GetStyle() & WS_GROUP)) break;
        if (in && dlgops::IsRadioButton(c)) group.push_back(c);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (dlgops::GetCheck(group[i]) == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        // A value that matches no index, such as -1, clears the whole group.
        for (size_t i = 0; i < group.size(); ++i)
            dlgops::SetCheck(group[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_CBIndex(DataExchange* pDX, int id, int& index) { ListIndex(pDX, id, index); }
void DDX_CBString(DataExchange* pDX, int id, std::string& value) { ListString(pDX, id, value, false); }
void DDX_CBStringExact(DataExchange* pDX, int id, std::string& value) { ListString(pDX, id, value, true); }
void DDX_LBIndex(DataExchange* pDX, int id, int& index) { ListIndex(pDX, id, index); }
void DDX_LBString(DataExchange* pDX, int id, std::string& value) { ListString(pDX, id, value, false); }
void DDX_LBStringExact(DataExchange* pDX, int id, std::string& value) { ListString(pDX, id, value, true); }

void DDX_Control(DataExchange* pDX, int id, Wnd& ctrl) {
    if (ctrl.GetSafeHwnd()) return;   // attached by an earlier exchange
    // A failure is only logged and the exchange goes on; as ctrl still has no window, the next
    // exchange tries again.
    if (!Dialog::SubclassDlgItem(pDX->m_pDlgWnd, static_cast<UINT>(id), ctrl))
        ModalLog("DDX_Control: control " + std::to_string(id) + " could not be attached");
}

}  // namespace pf
