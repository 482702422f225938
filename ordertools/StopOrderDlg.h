#pragma once
// CStopOrderDlg: the modal dialog in which the user composes a stop, stop-limit, stop-PNP or
// trailing stock order. The order box sets symbol key, quantity, stop price, target prices,
// market letter and route, runs it and, after OK, reads side, type code, quantity, prices,
// trailing settings and route; the dialog sends nothing.
//
// Also here: the market route list (the available routes a listing market admits), the
// symbol as the order dialogs show it and their refusal box, which the reserve and quick
// order dialogs share.
//
// Threading: user-interface thread, one modal run on the caller's stack.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ids/OrderDialogsA.h"

// True when a symbol of listing market `marketLetter` ('A', 'N', 'Q', 'U', other) may go to
// `route`.
bool IsRouteAdmittedForMarket(char marketLetter, std::string_view route);
// The routes of `available` (in their order) that the market admits.
std::vector<std::string> MarketRouteList(char marketLetter, const std::vector<std::string>& available);
// Empties `combo` and fills it with the market route list of the routes the server reported
// available; selects `route` when listed, otherwise the first entry, which becomes `route`
// (an empty list leaves `route` empty).
void FillMarketRouteList(pf::ComboBox& combo, char marketLetter, std::string& route);

// A symbol key as the order dialogs show it: "USIBM" as "IBM", "DEBMW" as "DE:BMW"; keys of
// two characters or fewer as they are.
std::string FormatSymbolForDisplay(std::string_view key);

// A refusal of an order dialog: string `stringId` (or `text`) in a box with the application
// title and the error icon.
void ShowOrderDialogRefusal(pf::UINT stringId);
void ShowOrderDialogRefusal(const std::string& text);

// True when `text` holds a byte that separates or ends a server frame (a comma, SOH, ETX or
// any other control character), so it may not go into an order.
bool HasFrameSeparator(std::string_view text);
// True when `text` is one decimal number, blanks around allowed, nothing else.
bool IsDecimalNumberText(std::string_view text);

class CStopOrderDlg : public pf::Dialog {
public:
    enum { IDD = IDD_STOP_ORDER };
    explicit CStopOrderDlg(pf::Wnd* parent = nullptr);

    double m_customStartPrice = 0.0;
    int m_startPriceKind = 0;         // trailing start: 1 bid, 2 ask, 3 custom (set on OK)
    char m_marketLetter = ' ';        // listing market: 'A', 'N', 'Q', 'U' or another
    int m_percentFlag = 0;            // trail amount is a percentage
    int m_dollarFlag = 0;             // trail amount is a price amount
    char m_side = 'B';                // 'B' buy, 'S' sell, 'T' short
    std::string m_typeCode;           // "STP", "STL", "PNP", "TRL"
    std::string m_symbol;             // key; a non-US key is rewritten "FR:ABC" at opening
    double m_limitPrice = 0.0;
    int m_quantity = 0;
    double m_stopPrice = 0.0;
    double m_trailAmount = 0.0;
    std::string m_route;
    std::string m_customStartText;
    // The target order: its controls stay disabled and no order uses them yet.
    std::string m_targetType;
    double m_targetPrice = 0.0;
    double m_targetLimitPrice = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;

    void OnRouteChange();
    void OnTypeChange();
    void OnSideChange();
    void OnCustomStart();

    PF_DECLARE_MESSAGE_MAP()

private:
    void Enable(pf::UINT id, bool on);
    void Refuse(pf::UINT stringId, pf::UINT focusId);
};
