#pragma once
// Study parameters typed into the chart's dialogs (the indicator parameter dialog and the
// overlay dialog): every edit is read here, so a number that an integer parameter cannot hold
// ("1e10" as a period) is refused like a text that is no number at all.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/Wnd.h"

// The integer a number gives (cut toward zero); none when it lies outside the 32-bit range.
std::optional<int32_t> StudyIntFromNumber(double v);
// The same for a typed text (blanks around allowed); none when it is not a number.
std::optional<int32_t> StudyIntFromText(std::string_view text);

// Edit `id` of `dlg` as a parameter. False when refused: the dialog's message ("Please enter
// a number.") is shown and the focus is back on the edit with its text selected.
bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, double& value);
bool ReadStudyParam(pf::Wnd* dlg, pf::UINT id, int32_t& value);
