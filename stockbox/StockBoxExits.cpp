// The box's position-exit and cancel hotkeys. The exits take price and order settings from the
// template bound to the key and make one order per position, priced from that position's own
// quotes; the cancels run the box's cancel actions.
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxGate.h"
#include "stockbox/StockOrderRules.h"
#include "trading/AccountRecord.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Sets the gate back to 1 on every way out of the scope, early returns included. It holds a
// reference, so the box must outlive it.
struct GateReopener {
    int& gate;
    ~GateReopener() { gate = 1; }
};

// One side of an exit; false when the template's route is not available (the whole command
// ends there).
bool ExitSide(CStockBox& box, const CAccelOrderOb& tmpl, bool longs) {
    // These values stay when there is no engine or no account; the blank letter then also becomes
    // the trade type.
    char account = ' ';
    double threshold = 0.0;
    if (g_TradeEngine != nullptr)
        if (auto a = g_TradeEngine->GetAccount()) account = a->GetAccountType(), threshold = a->GetMarginPriceThreshold();
    // Account types S, D and P trade as 'M'; any other letter is passed on as it is.
    const char boxTradeType = account == 'S' || account == 'D' || account == 'P' ? 'M' : account;
    const double boxLast = box.QuoteForOrders().last;

    // The rows are copied before the first order goes out, so the loop runs over a fixed list
    // while the free count is asked for again on each turn.
    const std::vector<CStockBox::HkPositionRow> rows = longs ? box.HkLongRows(0) : box.HkShortRows(0);
    for (const CStockBox::HkPositionRow& row : rows) {
        // Counted anew per row: the dispatcher changes the lists meanwhile.
        const int free = longs ? box.AvailableLongSharesOf(row.symbol) : box.AvailableShortSharesOf(row.symbol);
        if (free < 1) continue;
        std::string route = tmpl.GetRoute();
        if (!IsRouteAvailable(route)) {
            box.HkShowStatus(route + " " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));
            return false;
        }
        const char base = tmpl.GetPriceBase();
        // The template's base letter picks one of this row's quotes, and the template's offset is
        // then applied to it.
        double price = tmpl.ApplyOffset(TemplateBasePrice(base, row.bid, row.ask, row.last));
        int quantity = free;
        char side = longs ? 'S' : 'B';
        char tradeType = boxTradeType;
        char tif = tmpl.GetTif();
        int minutes = tmpl.GetMinutes();
        std::string mmid = tmpl.GetMmid(), type = tmpl.GetOrderType(), qualifier = tmpl.GetQualifier();
        char display = tmpl.GetDisplay();
        if (tmpl.GetSeparateWindow() != 0) {
            CQuickOrderDlg dlg(box.GetParentFrame());
            dlg.m_pOwnerFrame = box.GetParentFrame();
            dlg.m_callerValue = 1;
            dlg.m_instrumentKind = 'S';
            dlg.m_symbol = row.symbol;
            dlg.m_price = dlg.m_priceAtOpen = price;
            dlg.m_minutes = minutes;
            dlg.m_quantity = quantity;
            dlg.m_side = side;
            dlg.m_tifLetter = tif;
            dlg.m_tifText = TifText(tif);
            dlg.m_mmid = mmid;
            dlg.m_type = type;
            dlg.m_route = route;
            dlg.m_qualifier = qualifier;
            dlg.m_marketLetter = box.QuoteForOrders().listingExchange;
            dlg.m_displayFlag = display;
            // Closing the dialog without OK skips this position alone; the loop goes on with the
            // next one.
            if (dlg.DoModal() != pf::IDOK) continue;
            price = dlg.m_price, quantity = dlg.m_quantity, tif = dlg.m_tifLetter, minutes = dlg.m_minutes;
            mmid = dlg.m_mmid, type = dlg.m_type, route = dlg.m_route, qualifier = dlg.m_qualifier;
            display = dlg.m_displayFlag;
            // The dialog's 'T' is split into side 'S' with trade type 'S'. Any other side keeps
            // the trade type derived from the account.
            if (dlg.m_side == 'T') side = 'S', tradeType = 'S';
            else side = dlg.m_side;
        }
        COrderTicket t;
        t.SetCurrency(row.currency);
        t.SetOrderKind('S');
        t.SetSymbol(row.symbol);
        t.SetAccount(g_SelectedAccount.Get());
        t.SetDisplayFlag(display);
        t.SetPrice(price);
        t.SetEntryPrice(price);
        t.SetQuantity(quantity);
        // Nothing is filled yet, so the unfilled quantity starts equal to the order's quantity.
        t.SetUnfilledQty(quantity);
        t.SetTIFType(tif);
        t.SetTIFPeriod(minutes);
        t.SetMMID(mmid);
        t.SetTradeCondition(type);
        t.SetRoute(route);
        t.SetQualifier(qualifier);
        t.SetUserName(g_UserName.Get());
        t.SetSide(side);
        t.SetTradeType(tradeType);
        // A buy margined below the account's threshold goes out as cash; a market buy compares
        // with the box's own last price.
        if (side == 'B' && CashRuleApplies(account, threshold, type, boxLast, price)) t.SetTradeType('C');
        box.HkStampNewOrder(t);
        box.HkSendOrder(t);
    }
    return true;
}

// Runs the exit behind the hotkey gate: all checks on the box and the template are done before the
// first order is made, so a refusal there sends nothing.
void RunExitHotkey(CStockBox& box, bool longs, bool shorts) {
    // A press that finds the gate closed makes no orders. It drops its key text and opens the
    // gate, so that the next press is taken.
    if (box.m_nHotkeyGate == 0) {
        box.m_strKeyText.clear();
        box.m_nHotkeyGate = 1;
        return;
    }
    box.m_nHotkeyGate = 0;
    GateReopener reopen{box.m_nHotkeyGate};
    // Copied before the member is cleared, because the template is looked up by this text further
    // down.
    const std::string key = box.m_strKeyText;
    box.m_strKeyText.clear();

    if (g_HotkeysEnabled.load() == 0) return;
    if (HkGateRefuses(box)) return;
    // The box must have a route of its own, although the orders use the template's.
    if (box.m_Settings.route[0] == '\0') return box.HkShowMessage(IDS_ROUTE_UNAVAILABLE);

    const CAccelOrderOb* tmpl = FindHotkeyOrder(key);
    if (tmpl == nullptr) return;
    const char base = tmpl->GetPriceBase();
    // Checked once here, since ExitSide prices every row from this letter: 'L', 'B' or 'A'.
    if (base != 'L' && base != 'B' && base != 'A') return box.HkShowMessage(IDS_HK_BAD_TEMPLATE);

    // Longs go first. An unavailable route there also ends the short side, while skipped rows or
    // cancelled dialogs do not.
    if (longs && !ExitSide(box, *tmpl, true)) return;
    if (shorts) ExitSide(box, *tmpl, false);
}

// The common frame of the cancel hotkeys: the key text goes, a closed gate does nothing, and
// the gate is open afterwards.
template <class F>
void RunCancelHotkey(CStockBox& box, F&& body) {
    box.m_strKeyText.clear();
    // Returns before the reopener exists, so a closed gate stays closed here, unlike in the exits.
    if (box.m_nHotkeyGate == 0) return;
    box.m_nHotkeyGate = 0;
    GateReopener reopen{box.m_nHotkeyGate};
    if (g_HotkeysEnabled.load() == 0) return;
    body();
}

}  // namespace

void CStockBox::OnSellAllLongs() { RunExitHotkey(*this, true, false); }
void CStockBox::OnBuyAllShorts() { RunExitHotkey(*this, false, true); }
void CStockBox::OnExitAllPositions() { RunExitHotkey(*this, true, true); }

// Cancelling the last or the first order does not ask HkGateRefuses, as the two wider cancels
// below do.
void CStockBox::OnCancelLastHotkey() {
    RunCancelHotkey(*this, [this] { CancelLastOrder(); });
}

void CStockBox::OnCancelFirstHotkey() {
    RunCancelHotkey(*this, [this] { CancelFirstOrder(); });
}

void CStockBox::OnCancelAllHotkey() {
    RunCancelHotkey(*this, [this] {
        if (HkGateRefuses(*this, true)) return;
        CancelAllOrders();
    });
}

void CStockBox::OnCancelBoxOrdersHotkey() {
    RunCancelHotkey(*this, [this] {
        // The checks run from the box's own symbol to the gate, and the first that fails ends the
        // command before an order is touched.
        if (m_szSymbol[0] == '\0') return;
        if (!HkTypedSymbolInStatus()) return;
        if (HkGateRefuses(*this, true)) return;
        CancelBoxSymbolOrders();
    });
}
