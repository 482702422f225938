#pragma once
// CQuickShareDlg: a new quantity for an order window, typed from the keyboard. The caller sets
// m_quantity, runs DoModal and reads it back after IDOK; the exchange refuses anything but a
// whole number from 0 to 99999999.
//
// Threading: user-interface thread.
#include <cstdint>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CQuickShareDlg : public pf::Dialog {
public:
    enum { IDD = IDD_QUICK_SHARE };
    static constexpr int kMaxQuantity = 99999999;

    explicit CQuickShareDlg(pf::Wnd* parent = nullptr) : pf::Dialog(IDD, parent) {}

    int32_t m_quantity = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override {
        pf::Dialog::DoDataExchange(pDX);
        pf::DDX_Text(pDX, IDC_QS_QUANTITY, m_quantity);
        pf::DDV_MinMaxInt(pDX, m_quantity, 0, kMaxQuantity);
    }
};
