// The box's order hotkeys: a key combination picks the order template bound to it, which says
// how to price, size and route the order, how often to send it and whether to show it first.
#include <cstring>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxGate.h"
#include "stockbox/StockBoxAccount.h"
#include "stockbox/StockBoxDoc.h"
#include "stockbox/StockOrderRules.h"
#include "trading/AccountRecord.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Sets a gate back to open however the command ends.
struct GateReopener {
    // Held by reference: the destructor writes to the box's own field, so the box must outlive
    // this object.
    int& gate;
    ~GateReopener() { gate = 1; }
};

enum class Command { Buy, Sell, Short, AutoShort };

// Both letters must be known: base 'B' with shares 'D' passes, base 'B' with a blank share mode
// fails. The pricing and sizing steps run only after this check.
bool ValidTemplate(const CAccelOrderOb& t) {
    const char base = t.GetPriceBase(), shares = t.GetSharesMode();
    return (base == 'L' || base == 'B' || base == 'A') && (shares == 'D' || shares == 'C' || shares == 'S');
}

// The order the command is building.
struct HotkeyOrder {
    std::string route, type, qualifier, mmid;
    char tif = 'D';
    int minutes = 0;
    double price = 0;
    int quantity = 0;
    // How many times the send loop posts the order.
    int frequency = 1;
    char side = 'B';        // 'B', 'S' or 'T' (short)
    char display = 'N';
    bool tickTest = false;  // a short sale that the tick test applies to
};

}  // namespace

void CStockBox::ResetKeyState() { m_KeyCapture.Reset(); }

// Compares the symbol edit with the box's symbol after normalising, on at most 60 typed
// characters. On false the message is already in the status line, so the caller just returns.
bool CStockBox::HkTypedSymbolInStatus() {
    std::string typed = m_SymbolEdit.GetWindowText();
    if (typed.size() > 60) typed.resize(60);
    if (NormaliseTypedSymbol(typed) == m_szSymbol) return true;
    HkShowMessage(IDS_SYMBOL_NOT_ENTERED);
    return false;
}

namespace {

// Shared body of the four order hotkeys. It passes the gate and the account checks, finds the
// template for the typed key, settles route, price and size in that order, lets the trader edit
// the result if the template asks for it, then posts one ticket per repeat. A return before the
// loop sends nothing.
void RunOrderHotkey(CStockBox& box, Command cmd) {
    const bool isBuy = cmd == Command::Buy, isSell = cmd == Command::Sell, isShort = cmd == Command::Short;
    const bool isAuto = cmd == Command::AutoShort;
    if (isBuy) g_KeyStrokeLog.Printf("%s\n", box.m_strKeyText.c_str());

    // Buy, sell and short share one gate; the auto short uses the one that cancel/replace, stop
    // and reserve also use.
    int& gate = isAuto ? box.m_nHotkeyGate : box.m_nOrderHotkeyGate;
    // A closed gate means a command is still running, for instance with its dialog open, so the
    // press is dropped. Only the auto short reopens the gate here, because cancel/replace can
    // leave that field at 0 with nothing running to reset it.
    if (gate == 0) {
        box.m_strKeyText.clear();
        if (isAuto) gate = 1;
        return;
    }
    gate = 0;
    // Covers every return below, refusals included; without it one refused order would block the
    // following ones.
    GateReopener reopen{gate};

    if (!isAuto && box.m_szSymbol[0] == '\0') {
        box.m_strKeyText.clear();
        return;
    }
    // The key text is copied before it is cleared: the template lookup below needs it, while the
    // next combination must start from empty text.
    const std::string key = box.m_strKeyText;
    box.m_strKeyText.clear();

    const char account = BoxAccountType();
    if (isShort) {
        if (HkGateRefuses(box)) return;
        if (g_HotkeysEnabled.load() == 0) return;
        box.m_crStatus = pf::RGB(0, 0, 0);
        // Only account types 'S', 'D' and 'P' may use the short hotkey; any other letter stops
        // here, before the template is looked up.
        if (account != 'S' && account != 'D' && account != 'P') return box.HkShowMessage(IDS_SHORT_NOT_ALLOWED);
        if (!box.HkTypedSymbolInStatus()) return;
        if (box.m_Settings.route[0] == '\0') return box.HkShowMessage(IDS_ROUTE_UNAVAILABLE);
        const char status = box.QuoteForOrders().shortStatus;
        if (status == 'T' || status == 't') return box.HkShowMessage(IDS_NOT_SHORTABLE);
    } else {
        if (g_HotkeysEnabled.load() == 0) return;
        if (isBuy) box.m_crStatus = pf::RGB(0, 0, 0);
        if (HkGateRefuses(box)) return;
        if (box.m_Settings.route[0] == '\0') return box.HkShowMessage(IDS_ROUTE_UNAVAILABLE);
    }

    // A key with no template bound to it ends silently.
    const CAccelOrderOb* tmpl = FindHotkeyOrder(key);
    if (tmpl == nullptr) return;
    // A template saved without a price base or share mode has no defined order: send nothing.
    if (!ValidTemplate(*tmpl)) return box.HkShowMessage(IDS_HK_BAD_TEMPLATE);

    // Buy reports a symbol mismatch in the status line and sell leaves it to CheckTypedSymbol. The
    // short made its check earlier, before looking at the short status.
    if (isBuy && !box.HkTypedSymbolInStatus()) return;
    if (isSell && !box.CheckTypedSymbol()) return;

    // One copy of the quote serves the route choice, the price, the downtick adjustment and the
    // cash rule, so these steps agree even if the market moves while the dialog is open.
    const CStockBoxLevel1 q = box.QuoteForOrders();
    // Account types 'S', 'D' and 'P' trade as 'M'; any other type passes its own letter through.
    const char boxTradeType = account == 'S' || account == 'D' || account == 'P' ? 'M' : account;
    HotkeyOrder o;
    o.route = tmpl->GetRoute();
    o.type = tmpl->GetOrderType();
    o.qualifier = tmpl->GetQualifier();
    o.mmid = tmpl->GetMmid();
    o.tif = tmpl->GetTif();
    o.minutes = tmpl->GetMinutes();
    o.frequency = tmpl->GetFrequency();
    o.display = tmpl->GetDisplay();
    o.side = isBuy ? 'B' : isSell ? 'S' : 'T';

    // The document's default quantity wins; the box's setting counts only when there is no
    // document.
    int defaultQty = box.m_Settings.quantity;
    if (CStockBoxDoc* doc = box.GetStockDoc()) defaultQty = doc->GetDefaultQuantity();

    // Free long shares turn the automatic short into a plain sell of exactly those shares.
    const int freeLong = isAuto ? box.GetAvailableLongShares() : 0;
    const bool autoSell = isAuto && freeLong > 0;
    if (autoSell) {
        o.side = 'S';
        o.quantity = freeLong;
        o.frequency = 1;
    } else {
        // The route comes from the opposite side of the book: a buy looks at the asks, everything
        // else at the bids.
        CMontageListCtrl& list = isBuy ? box.m_AskList : box.m_BidList;
        switch (tmpl->GetAdvancedMode()) {
            // Mode 1 takes the top ECN of the list and overrides the template's route, time in
            // force, type and qualifier. If there is none, nothing is sent.
            case 1:
                if (!list.GetTopEcnRoute(o.route)) {
                    if (isSell) box.HkMessageBox(IDS_NO_DIRECT_ECN);
                    else box.HkShowMessage(IDS_NO_DIRECT_ECN);
                    return;
                }
                o.tif = 'I', o.type = "LMT", o.qualifier = "ANY";
                break;
            // Mode 2 follows the row with the most shares among the top ones. Time in force starts
            // as 'I', and the branches that need 'D' change it, so a new branch must decide which
            // it wants.
            case 2: {
                o.type = "LMT", o.qualifier = "ANY", o.tif = 'I';
                int shares = 0;
                std::string code;
                if (!list.GetTopRouteWithMostShares(code, shares)) return box.HkShowMessage(IDS_NO_LEVEL2_ROW);
                // An ECN is used directly if its route is available, otherwise the order goes to
                // ARCA and keeps 'I'. Codes are compared on their first four characters, so a
                // longer code beginning with ADFN also matches.
                if (IsEcnCode(code)) {
                    if (code.compare(0, 4, "ADFN") == 0) o.route = "ARCA", o.tif = 'D';
                    else if (!IsRouteAvailable(code)) o.route = "ARCA";
                    else o.route = code;
                } else if (code.compare(0, 4, "PACF") == 0) {
                    o.route = "ARCA", o.tif = 'D';
                } else if (q.listingExchange == 'Q') {
                    // For listing exchange 'Q', a code starting with MWSE or AMEX goes to ARCA and
                    // the rest to SMON, both with 'D'. For other listings the order goes to ARCA
                    // and keeps 'I'.
                    if (code.compare(0, 4, "MWSE") == 0 || code.compare(0, 4, "AMEX") == 0) o.route = "ARCA";
                    else o.route = "SMON";
                    o.tif = 'D';
                } else {
                    o.route = "ARCA";
                }
                break;
            }
            case 3: {
                // Blank scan slots are left out, so the list receives only the routes the template
                // names, in template order.
                std::vector<std::string> scan;
                for (int i = 0; i < CAccelOrderOb::kScanRoutes; ++i) {
                    std::string r = tmpl->GetScanRoute(i);
                    if (!r.empty()) scan.push_back(std::move(r));
                }
                if (!list.GetTopListedRoute(o.route, scan)) return box.HkShowMessage(IDS_NO_SCAN_ROUTE);
                o.tif = 'D', o.type = "LMT", o.qualifier = "ANY";
                break;
            }
            default: break;
        }
    }

    // Checked only now because the modes above may have replaced the template's route.
    if (!IsRouteAvailable(o.route)) return box.HkShowStatus(o.route + " " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));

    const char base = tmpl->GetPriceBase();
    o.price = tmpl->ApplyOffset(TemplateBasePrice(base, q.bid, q.ask, q.last));
    const bool shortSale = (isShort || isAuto) && !autoSell;
    // A short sale priced at or under the bid on a downtick is lifted above it when the setting is
    // on. With bid 10.00, price 9.98 and amount 0.01 it becomes 10.01. This precedes the dialog,
    // so the trader sees the lifted price.
    if (shortSale && o.price <= q.bid && q.downtick == 1 && box.m_Settings.downtickMode == 1)
        o.price = q.bid + box.m_Settings.downtickAmount;

    // An automatic sell keeps the free long shares as its size; the template's share rule would
    // replace that number.
    if (!autoSell) o.quantity = TemplateShares(*tmpl, isBuy ? 'B' : isSell ? 'S' : 'T', box.m_szSymbol, defaultQty);

    char tradeType = o.side == 'T' ? 'S' : boxTradeType;
    o.tickTest = shortSale;
    if (tmpl->GetSeparateWindow() != 0) {
        CQuickOrderDlg dlg(box.GetParentFrame());
        dlg.m_pOwnerFrame = box.GetParentFrame();
        // The auto short always shows 1 here and ignores the number on return, so its repeat count
        // stays as set above.
        dlg.m_callerValue = isAuto ? 1 : o.frequency;
        dlg.m_instrumentKind = 'S';
        dlg.m_symbol = box.m_szSymbol;
        dlg.m_price = dlg.m_priceAtOpen = o.price;
        dlg.m_minutes = o.minutes;
        dlg.m_quantity = o.quantity;
        dlg.m_side = o.side;
        dlg.m_tifLetter = o.tif;
        dlg.m_tifText = TifText(o.tif);
        dlg.m_mmid = o.mmid;
        dlg.m_type = o.type;
        dlg.m_route = o.route;
        dlg.m_qualifier = o.qualifier;
        dlg.m_marketLetter = q.listingExchange;
        dlg.m_displayFlag = o.display;
        if (dlg.DoModal() != pf::IDOK) return;
        o.price = dlg.m_price;
        if (!isAuto) o.frequency = dlg.m_callerValue;
        o.quantity = dlg.m_quantity;
        o.side = dlg.m_side;
        o.tif = dlg.m_tifLetter;
        o.minutes = dlg.m_minutes;
        o.mmid = dlg.m_mmid;
        o.type = dlg.m_type;
        o.route = dlg.m_route;
        o.qualifier = dlg.m_qualifier;
        o.display = dlg.m_displayFlag;
        // The trader may have changed the side in the dialog, so the trade type is worked out
        // again. A short turned into a buy or sell becomes 'M' and drops the tick test.
        if (o.side == 'T') {
            tradeType = 'S';
        } else {
            tradeType = boxTradeType;
            if (isShort) tradeType = 'M', o.tickTest = false;
            if (isAuto) o.tickTest = false;
        }
    }

    // The short is tested once, before any ticket is built. The auto short is tested inside the
    // loop instead, so a later repeat can be refused after earlier ones were sent.
    if (isShort && o.tickTest && box.ShortTickTestRefuses(o.price, o.route.c_str(), o.type.c_str()))
        return box.HkShowMessage(IDS_SHORT_ON_DOWNTICK);

    const int count = autoSell ? 1 : o.frequency;
    // Each pass builds a fresh ticket from the same values; a count of 0 or less sends nothing.
    for (int i = 0; i < count; ++i) {
        if ((isBuy || isSell) && o.quantity <= 0) return box.HkShowMessage(IDS_QUANTITY_ZERO);
        COrderTicket t;
        t.SetCurrency(q.currency);
        t.SetOrderKind('S');
        t.SetSymbol(box.m_szSymbol);
        t.SetAccount(g_SelectedAccount.Get());
        t.SetDisplayFlag(o.display);
        t.SetPrice(o.price);
        t.SetEntryPrice(o.price);
        t.SetQuantity(o.quantity);
        // The internal side 'T' does not go on the ticket. A short leaves as side 'S' with trade
        // type 'S', and the trade type is what tells it from a sell.
        t.SetSide(o.side == 'T' ? 'S' : o.side);
        t.SetTIFType(o.tif);
        t.SetTIFPeriod(o.minutes);
        t.SetTradeType(tradeType);
        t.SetMMID(o.mmid);
        t.SetTradeCondition(o.type);
        t.SetRoute(o.route);
        t.SetQualifier(o.qualifier);
        t.SetUserName(g_UserName.Get());
        t.SetUnfilledQty(o.quantity);
        t.SetOrigin(isAuto ? "" : "HotKey");
        // This looks at the ticket's side, not the command, so a sell changed to a buy in the
        // dialog falls under the cash rule too. It must follow SetTradeType above, which would
        // otherwise overwrite the 'C'.
        if (t.GetSide() == 'B' && CashRuleApplies(account, BoxMarginThreshold(), o.type, q.last, o.price)) t.SetTradeType('C');
        if (isAuto && o.tickTest && box.ShortTickTestRefuses(o.price, o.route.c_str(), o.type.c_str()))
            return box.HkShowMessage(IDS_SHORT_ON_DOWNTICK);
        box.HkStampNewOrder(t);
        // A priced order at 0 or below ends the loop: every further pass would be the same.
        if (box.HkSendOrder(t) < 0) return;
    }
}

}  // namespace

void CStockBox::OnHotkeyBuy() { RunOrderHotkey(*this, Command::Buy); }
void CStockBox::OnHotkeySell() { RunOrderHotkey(*this, Command::Sell); }
void CStockBox::OnHotkeyShort() { RunOrderHotkey(*this, Command::Short); }
void CStockBox::OnHotkeyAutoShort() { RunOrderHotkey(*this, Command::AutoShort); }

// Runs the stop command only when the gate is open. A press on a closed gate just drops the key
// text, and either way the gate ends open for the next press.
void CStockBox::OnStopHotkey() {
    g_KeyStrokeLog.Printf("%s\n", m_strKeyText.c_str());
    if (m_nHotkeyGate == 1) {
        m_nHotkeyGate = 0;
        GateReopener reopen{m_nHotkeyGate};
        OnStop();
    } else {
        m_strKeyText.clear();
    }
    m_nHotkeyGate = 1;
}

// Same gate handling as the stop hotkey, on the same field, so a reserve pressed while a stop is
// running is not carried out.
void CStockBox::OnReserveHotkey() {
    g_KeyStrokeLog.Printf("%s\n", m_strKeyText.c_str());
    if (m_nHotkeyGate == 1) {
        m_nHotkeyGate = 0;
        GateReopener reopen{m_nHotkeyGate};
        OnReserve();
    } else {
        m_strKeyText.clear();
    }
    m_nHotkeyGate = 1;
}
