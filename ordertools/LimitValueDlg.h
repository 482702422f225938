#pragma once
// CLimitValueDlg: the limit price of a stop-limit order placed from the futures ladder. The
// caller sets the fraction flag and code, the tick (m_step) and the clicked price (m_value);
// "+" and "-" step the price by one tick, shown in the contract's notation, and OK reads the
// typed text back into m_value. A price that is not above 0 is refused (the dialog stays).
//
// Notation with the fraction flag: whole part and the fraction in eighths ('a'), sixteenths
// ('b'), thirty-seconds ('c') as two digits, or in three-hundred-twentieths ('d', 'e', 'f') as
// three digits: 98.5 in thirty-seconds is "9816". Code 'e' reads a last digit 2 or 7 as a
// half of a thirty-second more.
//
// Threading: user-interface thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CLimitValueDlg : public pf::Dialog {
public:
    enum { IDD = IDD_LIMIT_VALUE };
    static constexpr size_t kMaxTextChars = 59;

    explicit CLimitValueDlg(pf::Wnd* parent = nullptr);

    int32_t m_fractionFlag = 0;
    char m_fractionCode = 'a';
    double m_step = 0.0;
    double m_value = 0.0;

    // The text shown for `value`.
    static std::string FormatValue(double value, bool fraction, char code);
    // The value of a typed text; `current` when the code has no notation.
    static double ParseValue(std::string_view text, bool fraction, char code, double current);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnPlus();
    void OnMinus();

private:
    void ShowValue();

    PF_DECLARE_MESSAGE_MAP()
};
