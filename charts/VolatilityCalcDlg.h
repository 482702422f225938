#pragma once
// CVolatilityCalcDlg ("変動率計算表"): asks for an option's market price and whether it is a
// put or a call; the option chart dialog turns the answer into an implied volatility with its
// current option model. Lives in charts/ beside its only caller.
//
// Threading: the user-interface thread (DoModal from elsewhere runs it there).
#include <cstdint>

#include "platform/ui/dlg/Dialog.h"

class CVolatilityCalcDlg : public pf::Dialog {
public:
    enum { IDD = 258 };

    explicit CVolatilityCalcDlg(pf::Wnd* parent = nullptr);

    int32_t m_Right = 0;   // 1 put, 2 call; set when the dialog ends with OK
    float m_Price = 0;     // market price of the option

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;
};
