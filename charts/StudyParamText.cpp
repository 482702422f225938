/*
 * Turns typed study parameters into numbers and refuses those out of range. The integer
 * ReadStudyParam reads the edit through the double overload, cuts the result with
 * StudyIntFromNumber and has DDV_StudyParam check it against kStudyParamMax. A failed exchange
 * comes back as a false return, not as an exception.
 */
#include "charts/StudyParamText.h"

#include <cmath>
#include <limits>
#include <string>

#include "chartdata/Indicators.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"

std::optional<int32_t> StudyIntFromNumber(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double whole = std::trunc(v);
    // Compared as doubles before the cast: a cast of a value out of range is undefined.
    if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(whole);
}

std::optional<int32_t> StudyIntFromText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "12x" stops at the x and gives none, while "1e3" gives 1000
    // and "-2.7" gives -2.
    if (end == s.c_str() || *end != '\0') return std::nullopt;
    return StudyIntFromNumber(v);
}

bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, double& value) {
    pf::DataExchange dx(dlg, true);
    try {
        pf::DDX_Text(&dx, static_cast<int>(id), value);
    } catch (const pf::DataExchangeFailure&) {
        return false;
    }
    return true;
}

bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, int32_t& value) {
    double number = 0;
    if (!ReadStudyParam(dlg, id, number)) return false;
    const std::optional<int32_t> whole = StudyIntFromNumber(number);
    pf::DataExchange dx(dlg, true);
    // This second exchange has read no control yet, so the edit is named here for a refusal by
    // DDV_StudyParam to go back to.
    dx.PrepareEditCtrl(static_cast<int>(id));
    try {
        // A number no int holds is as far out of range as any other.
        DDV_StudyParam(&dx, whole.value_or(std::numeric_limits<int32_t>::max()));
    } catch (const pf::DataExchangeFailure&) {
        return false;
    }
    // A number is present here: without one the check above got 2147483647, which is beyond the
    // limit, and returned false.
    value = *whole;
    return true;
}

void DDV_StudyParam(pf::DataExchange* pDX, int32_t value) {
    pf::DDV_MinMaxInt(pDX, value, -kStudyParamMax, kStudyParamMax);
}
