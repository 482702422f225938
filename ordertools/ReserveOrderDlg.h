#pragma once
// CReserveOrderDlg: the modal dialog of a reserve stock order, of which only the display
// quantity shows in the market while the larger reserve quantity works. The order box sets
// market letter, symbol key, price, TIF text, MMID text, type, route, qualifier, reserve
// quantity and the account type, runs it and, after OK, reads side, TIF letter, quantities,
// price, type, route and qualifier; the dialog sends nothing.
//
// Every text it hands back comes from one of its lists, never from typing.
//
// Threading: user-interface thread, one modal run on the caller's stack.
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/OrderDialogsA.h"

class CReserveOrderDlg : public pf::Dialog {
public:
    enum { IDD = IDD_RESERVE_ORDER };
    explicit CReserveOrderDlg(pf::Wnd* parent = nullptr);

    char m_marketLetter = ' ';   // listing market, as for the stop dialog's route list
    char m_side = ' ';           // ' ' until chosen, then 'B', 'S' or 'T'
    char m_tifLetter = 'D';      // 'D', 'G' or 'I'
    std::string m_tifText;       // "DAY", "IOC"
    std::string m_secondText;    // the caller's MMID; not used here
    std::string m_typeText;
    std::string m_route;
    std::string m_qualifier;     // "ANY", "AON"
    std::string m_symbol;
    int m_displayQuantity = 0;
    int m_reserveQuantity = 0;
    double m_price = 0.0;
    // The account type of the trade engine's account record ('C', 'M', 'D', 'P', 'S'): which
    // sides the account may take.
    char m_accountType = ' ';

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;

    void OnSideChange();
    void OnRouteChange();
    void OnTypeChange();
    void OnTifChange();
    void OnQualifierChange();

    PF_DECLARE_MESSAGE_MAP()

private:
    void Refuse(pf::UINT stringId, pf::UINT focusId);
};
