#pragma once
// Study parameters typed into the chart's dialogs (the indicator parameter dialog, the overlay
// dialog and the default pages): every integer edit is read here, so a number beyond what the
// studies compute with (kStudyParamMax either side of 0, "2147483647" as a period) is refused
// with the range it must lie in, and a text that is no number at all as before.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/DataExchange.h"

// The integer a number gives (cut toward zero); none when it lies outside the 32-bit range.
std::optional<int32_t> StudyIntFromNumber(double v);
// The same for a typed text (blanks around allowed); none when it is not a number.
std::optional<int32_t> StudyIntFromText(std::string_view text);

// Edit `id` of `dlg` as a parameter. False when refused: the dialog's message ("Please enter
// a number.", or for an integer out of range "Please enter an integer between -100000 and
// 100000.") is shown and the focus is back on the edit with its text selected.
bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, double& value);
bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, int32_t& value);
// The same check inside a DoDataExchange, after DDX_Text of an integer parameter.
void DDV_StudyParam(pf::DataExchange* pDX, int32_t value);
