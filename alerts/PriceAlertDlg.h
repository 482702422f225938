#pragma once
// CSpecificAlertDlg: the modal dialog (form 173) in which the user sets up a specific price or
// P&L alert: the symbol, sound and message, the watched price or P&L with its condition and
// amount, and the order the alert may carry (that part of the form stays hidden). The alert
// setup window's add and edit commands fill the data members, run DoModal and read the
// members back after IDOK; the dialog itself sends no alert.
//
// While it is open the dialog subscribes the chosen symbol's Level I data for its owner, the
// alert setup window, which keeps that symbol's quote; Enter confirms a typed symbol, and only
// button 1279 ends the dialog with OK. The subscription outlives the dialog: the command that
// opened it removes it.
//
// OK refuses, with the dialog left open: a symbol not confirmed with Enter; for a price kind,
// a symbol whose watched price has not come yet, or an amount that would put the trigger price
// at 0 or below (an alert must never be priced from a missing quote). Enter refuses an empty
// symbol and one holding a separator or control byte. "Gains" and "Loses" follow the P&L
// kinds' rule: both need an open position whose long and short sides differ. The check boxes
// show the flags the caller set, so an edit never switches the order's sending on by itself.
//
// Threading: user-interface thread, like every dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CAlertSetupView;
class CFormViewUpdateWnd;

// What the dialog asks of the window it works for: that window holds the Level I subscription
// of the chosen symbol and keeps the symbol's quote.
class ISpecificAlertOwner {
public:
    virtual ~ISpecificAlertOwner() = default;
    // The subscriber of the symbol's Level I data.
    virtual CFormViewUpdateWnd* QuoteWindow() = 0;
    // A confirmed symbol key: the window follows this key's quote from now on.
    virtual void SetAlertKey(std::string_view key) = 0;
    // The price a price kind watches (0 last trade, 1 bid, 2 ask) as last received for the key
    // the window follows; 0 while none came.
    virtual double QuotePrice(int priceKind) const = 0;
};

class CSpecificAlertDlg : public pf::Dialog {
public:
    enum { IDD = IDD_SPECIFIC_ALERT };

    static constexpr size_t kSymbolChars = 49;
    static constexpr size_t kKeyChars = 51;
    static constexpr int kTypedSymbolChars = 16;
    static constexpr size_t kRouteChars = 9;
    static constexpr size_t kOrderTypeChars = 9;
    static constexpr size_t kQualifierChars = 15;
    static constexpr int kNumberChars = 19;   // read of the value and quantity edits

    // `owner` is kept (and owned) as the dialog's owner; it may also be set through m_pOwner.
    explicit CSpecificAlertDlg(pf::Wnd* parent = nullptr, std::unique_ptr<ISpecificAlertOwner> owner = {});
    ~CSpecificAlertDlg() override;

    // ---- data members: set by the caller before DoModal, read after IDOK ----
    std::string m_subscribedKey;         // "US" + symbol while the dialog holds a subscription
    ISpecificAlertOwner* m_pOwner = nullptr;
    std::string m_symbol;                // edit 1043
    char m_soundFlag = 'F';
    char m_messageFlag = 'T';
    char m_autoOrderFlag = 'F';
    int32_t m_priceKind = 0;             // 0..4
    int32_t m_condition = 0;             // 0..4
    double m_value = 0.0;
    char m_valueUnit = 'P';              // 'P' or '%'
    int32_t m_quantity = 0;
    std::string m_route;
    std::string m_orderType;
    char m_tif = ' ';
    char m_side = 'B';                   // 'B' or 'S'
    char m_orderBoxFlag = 'F';
    char m_sendOrderFlag = 'F';
    std::string m_qualifier;
    double m_triggerPrice = 0.0;         // carried for the edit command; not shown

    // ---- called by the owner ----
    // A Level I record of the subscribed key with this listing-market letter: the routes the
    // letter allows, then the order lists of the chosen route. Nothing while the dialog is closed.
    void FillRouteList(char listingMarket);
    // The qualifier, order-type and TIF lists of a route; nothing for an empty route.
    void FillOrderLists(std::string_view route);

    // ---- rules, public for the tests ----
    // -1 no stock position in the key, 0 long and short quantities equal, 1 otherwise.
    static int CheckPosition(std::string_view key);
    // The routes a listing-market letter allows, in list order.
    static std::vector<std::string_view> RoutesForListing(char listingMarket);
    struct OrderLists {
        std::vector<std::string_view> qualifiers, orderTypes, tifs;
    };
    static OrderLists OrderListsForRoute(std::string_view route);

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    // Enter: confirms the typed symbol; the dialog stays open.
    void OnOK() override;
    void OnAccept();

    void OnSymbolChange();
    void OnSoundClicked();
    void OnMessageClicked();
    void OnAutoOrderClicked();
    void OnPriceKindChange();
    void OnConditionChange();
    void OnValueChange();
    void OnQuantityChange();
    void OnRouteChange();
    void OnOrderTypeChange();
    void OnTifChange();
    void OnQualifierChange();
    void OnOrderBoxClicked();
    void OnSendOrderClicked();

private:
    // Subscribes the key's Level I data for the owner (also when the owner held it already).
    void SubscribeForOwner(const std::string& key);
    void EnableOrderControls(bool enable);
    void EnableKindAndCondition(bool enable);
    void ShowChoices();
    // Flips a flag and sets its check box to match.
    void Toggle(char& flag, uint32_t id);
    // The position rule of the P&L kinds for the subscribed key; false (after its message) when
    // the key has no position or equal long and short sides.
    bool PositionAllowsPnl();
    // Back to "LAST TRADE" / "Increases by" after a refused P&L choice.
    void UndoPnlChoice();
    // Whether the price kind's alert can be priced now; shows the refusal otherwise.
    bool CanPrice();
    void Refuse(uint32_t stringId, std::string_view tail, unsigned icon);
    std::string ComboText(const pf::ComboBox& combo) const;

    std::unique_ptr<ISpecificAlertOwner> ownerHolder_;
    pf::ComboBox m_orderTypeList;
    pf::ComboBox m_qualifierList;
    pf::ComboBox m_routeList;
    pf::ComboBox m_tifList;
    pf::ComboBox m_priceKindList;
    pf::ComboBox m_conditionList;

    PF_DECLARE_MESSAGE_MAP()
};
