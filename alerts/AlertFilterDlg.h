#pragma once
// CAlertFilterDlg ("アラームフィルター"): the price filter and the exchanges of a general alert.
// The filter is BETWEEN (both bounds; the first is the upper one), ABOVE (the first bound) or
// BELOW (the second bound); the bounds travel as the texts the user typed, so the request
// carries them as typed. OK refuses a BETWEEN whose upper bound is below the lower one
// (message 312), a bound holding a separator or control byte, and bounds that are not decimals
// from 0 to 99,999,999.
//
// Threading: user-interface thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

// The filter part of a general alert's form values.
struct AlertFilterValues {
    static constexpr size_t kBoundChars = 19;

    int nyse = 0;
    int nnm = 0;
    int smallCap = 0;
    int otcbb = 0;
    std::string firstBound = "0";    // as typed, at most kBoundChars characters
    std::string secondBound = "0";
    char mode = '0';                 // '0' BETWEEN, '1' ABOVE, '2' BELOW

    bool AnyExchange() const { return nyse != 0 || nnm != 0 || smallCap != 0 || otcbb != 0; }
};

// The decimal value of a bound text (its first kBoundChars characters); 0 when it does not parse.
double AlertBoundValue(std::string_view text);

class CAlertFilterDlg : public pf::Dialog {
public:
    enum { IDD = IDD_ALERT_FILTER };
    static constexpr double kMaxBound = 99999999.0;

    explicit CAlertFilterDlg(pf::Wnd* parent = nullptr);

    AlertFilterValues m_values;
    double m_firstValue = 0.0;
    double m_secondValue = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;
    void OnSelChangeMode();
    void OnNyse() { Flip(IDC_AF_NYSE, m_values.nyse); }
    void OnNnm() { Flip(IDC_AF_NNM, m_values.nnm); }
    void OnSmallCap() { Flip(IDC_AF_SMALL_CAP, m_values.smallCap); }
    void OnOtcbb() { Flip(IDC_AF_OTCBB, m_values.otcbb); }
    void OnFirstChange() { ReadBound(IDC_AF_FIRST, m_values.firstBound, m_firstValue); }
    void OnSecondChange() { ReadBound(IDC_AF_SECOND, m_values.secondBound, m_secondValue); }

private:
    void Flip(int id, int& value);
    void ReadBound(int id, std::string& text, double& value);
    void EnableBounds(bool first, bool second);

    PF_DECLARE_MESSAGE_MAP()
};
