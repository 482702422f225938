#pragma once
// CDefaultSettingsDlg: the default quantity of the European, futures and option order windows,
// with the "User Enter Quantity" and open-position switches. Its trade condition and TIF lists
// stay hidden while the hide flag is set (every caller leaves it set); the condition and TIF
// letter then come back as they went in.
//
// Threading: user-interface thread.
#include <cstdint>
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CDefaultSettingsDlg : public pf::Dialog {
public:
    enum { IDD = IDD_DEFAULT_SETTINGS };

    explicit CDefaultSettingsDlg(pf::Wnd* parent = nullptr);

    int32_t m_sharesLabel = 0;       // 1: the group reads "Shares", 0: "Contracts"
    int32_t m_hide = 1;              // 1: trade condition and TIF hidden and disabled
    int32_t m_secondFlag = 1;        // kept for the callers; not read here
    int32_t m_quantity = 1;
    int32_t m_userEnter = 0;         // "User Enter Quantity"
    int32_t m_openPosition = 0;      // "オープンポジション"
    std::string m_tradeCondition = "LMT";
    char m_tifLetter = 'D';

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnUserEnter();

    PF_DECLARE_MESSAGE_MAP()
};
