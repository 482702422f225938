#pragma once
// COrderChangeDlg: the modal dialog in which the user edits one working stock order for a
// cancel/replace request. The caller (CancelReplaceOrder) fills the fields from the order's
// newest ticket, runs the dialog and, on OK, builds the replacement from the current fields;
// the dialog itself sends nothing.
//
// OK accepts at most one changed field (quantity, price, type, qualifier, time in force with
// its minutes, stop price or displayed quantity), a quantity above the filled quantity, and
// no priced order at 0 or below; every refusal is a message box and the dialog stays open.
//
// Threading: user-interface thread, one modal run on the caller's stack.
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/OrderDialogsA.h"
#include "trading/CancelReplace.h"

class COrderChangeDlg : public pf::Dialog, public IOrderChangeDialog {
public:
    enum { IDD = IDD_ORDER_CHANGE };
    explicit COrderChangeDlg(pf::Wnd* parent = nullptr);

    // ---- as CancelReplaceOrder runs it ----
    // The values it filled, and after an OK run the ones the user chose.
    COrderChangeValues& Values() override { return m_values; }
    // Takes the fields from Values(), runs the dialog over `owner` and, on OK, gives the
    // current fields back to Values(). Returns the dialog's result.
    int RunModal(pf::HWND owner) override;
    void LoadValues(const COrderChangeValues& v);
    void StoreValues(COrderChangeValues& v) const;

    // ---- the working order as it was filled (compared by the one-field rule) ----
    int m_initialQuantity = 0;
    double m_initialPrice = 0.0;
    std::string m_initialType;        // "LMT", "STOP LOSS", "STOP LMT", "RSL", ...
    std::string m_initialQualifier;   // "ANY", "AON"
    char m_initialTifLetter = 0;      // 'D', 'M', 'G', 'I', 'S'
    double m_initialStopPrice = 0.0;
    int m_initialTifMinutes = 0;
    int m_initialDisplayQuantity = 0;

    // ---- current values, read back by the caller after OK ----
    double m_stopPrice = 0.0;
    int m_displayQuantity = 0;
    int m_changeFlag = 0;             // 1 once OK found a changed field
    int m_filledQuantity = 0;         // set by the caller; the new quantity must exceed it
    std::string m_orderId;
    std::string m_side;               // "B" or "S"
    std::string m_symbol;
    std::string m_route;
    std::string m_filledText;
    std::string m_unfilledText;
    std::string m_type;
    std::string m_tif;                // "DAY", "MIN", "IOC", "SEC" (the caller uses its first letter)
    std::string m_qualifier;
    double m_price = 0.0;
    int m_quantity = 0;
    int m_tifMinutes = 0;
    int m_quantityAtOpen = 0;

    // Order types that carry no price of their own.
    static bool IsUnpricedType(std::string_view type);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;

    void OnPriceUp();
    void OnPriceDown();
    void OnQuantityUp();
    void OnQuantityDown();
    void OnTifMinutesChange();
    void OnTifChange();
    void OnTypeChange();

    PF_DECLARE_MESSAGE_MAP()

private:
    // Refills the qualifier, type and time-in-force lists for the route and enables the
    // edits to match.
    void RebuildListsForRoute();
    void EnableForType();
    bool IsReserveType() const;
    void Refuse(pf::UINT stringId, pf::UINT focusId = 0);
    void Refuse(const std::string& text, pf::UINT focusId);
    void ShowPrice();
    void ShowQuantity();

    COrderChangeValues m_values;
};
