#pragma once
// CGeneralAlertDlg ("アラームリスト一般"): the conditions of a general alert — crossed, locked,
// intraday high and low, a volume threshold, and rises and falls by an amount in dollars or
// percent — with the price filter and exchanges behind its "フィルター" button
// (CAlertFilterDlg). OK refuses an alert without any exchange whose two bounds are both 0
// (message 306), and a volume outside 0..99,999,999 or amounts that are not decimals.
//
// Threading: user-interface thread.
#include <cstdint>
#include <string>

#include "alerts/AlertFilterDlg.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

// A general alert's form values: what the dialogs edit and the request is built from.
struct GeneralAlertValues {
    static constexpr int32_t kMaxVolume = 99999999;
    static constexpr size_t kNumberChars = 19;

    int crossed = 0;
    int locked = 0;
    int intradayHigh = 0;
    int intradayLow = 0;
    int32_t volume = 0;
    double upAmount = 0.0;
    double downAmount = 0.0;
    // Each pair holds exactly one choice.
    int upDollars = 1;
    int upPercent = 0;
    int downDollars = 1;
    int downPercent = 0;
    AlertFilterValues filter;

    char UpUnit() const { return upDollars ? 'P' : '%'; }
    char DownUnit() const { return downDollars ? 'P' : '%'; }
};

class CGeneralAlertDlg : public pf::Dialog {
public:
    enum { IDD = IDD_GENERAL_ALERT };

    explicit CGeneralAlertDlg(pf::Wnd* parent = nullptr);

    GeneralAlertValues m_values;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;
    void OnCrossed() { Flip(IDC_GA_CROSSED, m_values.crossed); }
    void OnLocked() { Flip(IDC_GA_LOCKED, m_values.locked); }
    void OnHigh() { Flip(IDC_GA_HIGH, m_values.intradayHigh); }
    void OnLow() { Flip(IDC_GA_LOW, m_values.intradayLow); }
    void OnUpDollar() { Choose(IDC_GA_UP_DOLLAR, IDC_GA_UP_PERCENT, true, m_values.upDollars, m_values.upPercent); }
    void OnUpPercent() { Choose(IDC_GA_UP_DOLLAR, IDC_GA_UP_PERCENT, false, m_values.upDollars, m_values.upPercent); }
    void OnDownDollar() {
        Choose(IDC_GA_DOWN_DOLLAR, IDC_GA_DOWN_PERCENT, true, m_values.downDollars, m_values.downPercent);
    }
    void OnDownPercent() {
        Choose(IDC_GA_DOWN_DOLLAR, IDC_GA_DOWN_PERCENT, false, m_values.downDollars, m_values.downPercent);
    }
    void OnVolumeChange();
    void OnUpChange();
    void OnDownChange();
    void OnFilter();

private:
    void Flip(int id, int& value);
    // A radio pair: the clicked button is the choice.
    void Choose(int dollarId, int percentId, bool dollars, int& dollarValue, int& percentValue);
    void ShowChecks();
    std::string NumberText(int id) const;

    // The volume as the exchange reads it (a long, checked against the range).
    long volume_ = 0;

    PF_DECLARE_MESSAGE_MAP()
};
