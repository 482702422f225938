#pragma once
// Dialog data exchange: DoDataExchange(DataExchange* pDX) moves member values into the
// controls (m_bSaveAndValidate false) or reads and checks them (true). A DDX_ or DDV_ helper
// that finds bad input tells the user with the platform's message (a message box), puts the
// focus back on the control (an edit's text selected) and fails the exchange: UpdateData
// returns false and the dialog stays open. Works for any window holding controls (dialogs,
// property pages, form views). Owner thread only.
#include <stdexcept>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"

namespace pf {

// Thrown by DataExchange::Fail and caught by UpdateData.
class DataExchangeFailure : public std::runtime_error {
public:
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

class DataExchange {
public:
    DataExchange(Wnd* dlgWnd, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

    // The control of `id`, remembered as the one a later DDV_ check refers to.
    Wnd* PrepareCtrl(int id);
    Wnd* PrepareEditCtrl(int id);
    // Focus back to the last prepared control (its text selected) and throws.
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;
    Wnd* m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

// String-table ids of the validation messages; each has a built-in text when the table has
// none (%1, %2: the limits).
inline constexpr uint32_t AFX_IDP_PARSE_INT = 0xF110;
inline constexpr uint32_t AFX_IDP_PARSE_REAL = 0xF111;
inline constexpr uint32_t AFX_IDP_PARSE_INT_RANGE = 0xF112;
inline constexpr uint32_t AFX_IDP_PARSE_REAL_RANGE = 0xF113;
inline constexpr uint32_t AFX_IDP_PARSE_STRING_SIZE = 0xF114;
inline constexpr uint32_t AFX_IDP_PARSE_UINT = 0xF115;
// The message of `id` with its %1..%9 filled.
std::string DataExchangeMessage(uint32_t id, std::initializer_list<std::string_view> args = {});

// The integer an integer edit's exchange takes from `text` (blanks around allowed), when it
// lies within lo..hi; none otherwise. For code that reads a field without a message.
std::optional<long long> ParseIntegerText(std::string_view text, long long lo, long long hi);

// ---- text ----
void DDX_Text(DataExchange* pDX, int id, std::string& value);
// Numbers: blanks around are allowed; anything else fails with the platform's message.
void DDX_Text(DataExchange* pDX, int id, int& value);
void DDX_Text(DataExchange* pDX, int id, unsigned& value);
void DDX_Text(DataExchange* pDX, int id, long& value);
void DDX_Text(DataExchange* pDX, int id, long long& value);
void DDX_Text(DataExchange* pDX, int id, double& value);
void DDX_Text(DataExchange* pDX, int id, float& value);

// ---- range and length checks (only when saving; they refer to the last DDX'd control) ----
void DDV_MinMaxInt(DataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal);
void DDV_MinMaxLong(DataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(DataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MinMaxFloat(DataExchange* pDX, float value, float minVal, float maxVal);
// Characters, not bytes. When loading, limits the edit to `count` characters.
void DDV_MaxChars(DataExchange* pDX, const std::string& value, int count);

// ---- buttons ----
// BST_UNCHECKED / BST_CHECKED / BST_INDETERMINATE.
void DDX_Check(DataExchange* pDX, int id, int& value);
void DDX_Check(DataExchange* pDX, int id, bool& value);
// `id` is the first radio button of a group (WS_GROUP); value is the index of the checked
// one within the group, -1 when none.
void DDX_Radio(DataExchange* pDX, int id, int& value);

// ---- combo and list boxes ----
void DDX_CBIndex(DataExchange* pDX, int id, int& index);
// Saving: the edit text (drop-down) or the selected item's text. Loading: selects the first
// item that starts with the text; a drop-down shows the text itself when none does.
void DDX_CBString(DataExchange* pDX, int id, std::string& value);
// Loading selects only an item equal to the text (without regard to case).
void DDX_CBStringExact(DataExchange* pDX, int id, std::string& value);
void DDX_LBIndex(DataExchange* pDX, int id, int& index);
void DDX_LBString(DataExchange* pDX, int id, std::string& value);
void DDX_LBStringExact(DataExchange* pDX, int id, std::string& value);

// ---- subclassing ----
// Makes `ctrl` (a control object of any class derived from the control's) the window of
// control `id` the first time; see Dialog::SubclassDlgItem.
void DDX_Control(DataExchange* pDX, int id, Wnd& ctrl);

}  // namespace pf
