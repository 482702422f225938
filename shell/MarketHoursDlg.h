#pragma once
// CMarketHoursDlg: the market-hours settings (form 225). The user picks a region ("US",
// "EU", "GB"), sees and edits its open and close times; OK validates them, writes them to
// the region's MainIni section, reloads the region and tells every open stock box to take
// up the new times.
#include <string>

#include "platform/ui/MessageMap.h"
#include "platform/ui/dlg/Dialog.h"

class CMarketHoursDlg : public pf::Dialog {
public:
    explicit CMarketHoursDlg(pf::Wnd* parent = nullptr);

    std::string m_strRegion = "US";   // the region the times belong to
    int m_nOpenHour = 9, m_nOpenMinute = 30, m_nOpenSecond = 0;
    int m_nCloseHour = 16, m_nCloseMinute = 30, m_nCloseSecond = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;

    void OnRegionUs() { SelectRegion("US"); }
    void OnRegionEu() { SelectRegion("EU"); }
    void OnRegionGb() { SelectRegion("GB"); }

    PF_DECLARE_MESSAGE_MAP()

private:
    void SelectRegion(const char* code);   // shows the region's stored times
};

// The four-byte internal message that tells a stock box to re-read the market hours.
inline constexpr char kMarketHoursChangedMsg[4] = {'\x01', '\x04', ',', '\x03'};
