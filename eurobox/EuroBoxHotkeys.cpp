// The hotkeys of the European boxes: the key recording, the gate, the template orders, the
// automatic short sell, the cancel of the newest order, the position exits and the quick share
// change. The template's price, share and cash rules are the stock box's (StockOrderRules.h).
// User-interface thread only.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxDoc.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "ordertools/QuickOrderDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBoxAccount.h"
#include "stockbox/StockOrderRules.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"

namespace {

// The order a hotkey is building.
struct HotkeyOrder {
    // The route comes from the box and the other three texts from the template; AskQuickOrder may
    // replace them before they reach the ticket.
    std::string route, type, qualifier, mmid;
    char tif = 'D';
    int minutes = 0;
    double price = 0;
    int quantity = 0;
    // Number of separate orders RunTemplateOrder sends from one key press. ExitPositions leaves it
    // at 1 and does not read it.
    int frequency = 1;
    char side = 'B';          // 'B', 'S' or 'T' (short)
    // 'S' goes with a short sale; otherwise it is what MarginTradeType gives. SendOneHotkeyOrder
    // may still turn it into 'C' on a buy.
    char tradeType = 'M';
    char display = 'N';
    bool tickTest = false;    // a short sale that the down-tick rule applies to
};

// The template's offsets: with the plus flag its unit's offset is added, else with the minus flag
// taken off (a plus flag without a unit leaves the minus flag nothing to apply either).
double OffsetPrice(const CAccelOrderOb& t, double base) { return t.ApplyOffset(base); }

// Account letters 'D', 'P' and 'S' trade as 'M'. Another letter is itself the trade type, so 'C'
// stays 'C'.
char MarginTradeType(char accountType) {
    return accountType == 'D' || accountType == 'P' || accountType == 'S' ? 'M' : accountType;
}

// Every command ends with the combination counted as complete.
struct ComboCompleter {
    // A reference to the box's own comboComplete_, so the destructor sets the flag on whichever
    // return ends the command. The gate has cleared it by then; left false, it would get the next
    // command turned away unless a newly completed key press set it first.
    bool& complete;
    ~ComboCompleter() { complete = true; }
};

}  // namespace

// ---------------------------------------------------------------- key recording and the gate

CHotkeyKeys& CEuroBox::KeyCapture() {
    // Created on first use, so callers can use the returned reference without a null test.
    if (!keyCapture_) keyCapture_ = std::make_shared<CHotkeyKeys>();
    return *keyCapture_;
}

// Recorder and text are dropped together: a text left behind would still be the key under which
// EnterHotkey's caller looks for a template.
void CEuroBox::ClearKeyState() {
    KeyCapture().Reset();
    keyText_.clear();
}

// While Key() is 0 the text is emptied, so a combination without its main key cannot be taken for
// a template key.
void CEuroBox::BuildKeyText() {
    const CKeyCapture& capture = KeyCapture().Capture();
    keyText_ = capture.Key() != 0 ? capture.Text() : std::string();
}

// The recorder follows the message first, then the accelerator table gets its turn, and what
// neither consumes goes on to the base class. A completed combination sets the flag on a key-down
// message; a key-up cannot open the gate.
bool CEuroBox::PreTranslateMessage(pf::MSG* msg) {
    const pf::UINT m = msg->message;
    if (KeyCapture().Follow(*msg, keyText_) && KeyCapture().Capture().Completed() &&
        (m == pf::WM_KEYDOWN || m == pf::WM_SYSKEYDOWN))
        comboComplete_ = true;
    // The template key is the very combination the table translated.
    if (CHotkeyKeys::Translate(*this, *msg, &keyText_)) return true;
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// Passing the gate takes the flag: it stays false until the caller's ComboCompleter sets it again,
// so a command arriving meanwhile is turned away. A refusal, also the one for hotkeys switched
// off, clears the key text and sets the flag for the next press.
bool CEuroBox::HotkeyGate() {
    if (comboComplete_) {
        comboComplete_ = false;
        if (g_HotkeysEnabled.load() != 0) return true;
    }
    keyText_.clear();
    comboComplete_ = true;
    return false;
}

void CEuroBox::LogKeyStroke() { g_KeyStrokeLog.Printf("%s\n", keyText_.c_str()); }

// Log, readiness and gate of the commands that send orders; the key text taken.
bool CEuroBox::EnterHotkey(std::string& key) {
    // Logged ahead of the checks, so a refused key stroke is in the log as well.
    LogKeyStroke();
    // Asked before the gate, so a box that is not ready leaves comboComplete_ as it was and nobody
    // has to restore it.
    if (!CheckReadyToTrade()) {
        keyText_.clear();
        return false;
    }
    if (!HotkeyGate()) return false;
    // The caller gets its own copy and the member is emptied, so keys recorded while a dialog is
    // open cannot change which template this command uses.
    key = keyText_;
    keyText_.clear();
    SetMessageColor(pf::RGB(0, 0, 0));
    return true;
}

// Null tells the caller to send nothing. It means either that no template has this key, which
// shows no message here, or that its advanced mode is 1 to 3, which does.
const CAccelOrderOb* CEuroBox::HotkeyTemplate(const std::string& key) {
    const CAccelOrderOb* tmpl = FindHotkeyOrder(key);
    if (tmpl == nullptr) return nullptr;
    const int mode = tmpl->GetAdvancedMode();
    if (mode >= 1 && mode <= 3) {
        SetMessageText(kAdvancedTemplateText);
        return nullptr;
    }
    return tmpl;
}

// True means refused, with the reason already in the message line; the caller just returns.
bool CEuroBox::RouteRefusesHotkey(const std::string& route) {
    if (IsRouteAvailable(route)) return false;
    SetMessageText(route + " " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));
    return true;
}

// ---------------------------------------------------------------- the separate window

namespace {

// The quick order dialog; false when cancelled.
bool AskQuickOrder(CEuroBox& box, HotkeyOrder& o, const std::string& symbol, char marketLetter, bool takeFrequency) {
    CQuickOrderDlg dlg(box.GetParentFrame());
    dlg.m_pOwnerFrame = box.GetParentFrame();
    dlg.m_instrumentKind = 'S';
    // The caller's value carries the frequency. It is copied back only with takeFrequency, so the
    // automatic short and the exits keep their single or given count whatever the dialog returns.
    dlg.m_callerValue = o.frequency;
    dlg.m_symbol = symbol;
    dlg.m_price = dlg.m_priceAtOpen = o.price;
    dlg.m_quantity = o.quantity;
    dlg.m_tifLetter = o.tif;
    dlg.m_tifText = TifText(o.tif);
    dlg.m_minutes = o.minutes;
    dlg.m_side = o.side;
    dlg.m_type = o.type;
    dlg.m_route = o.route;
    dlg.m_qualifier = o.qualifier;
    dlg.m_mmid = o.mmid;
    dlg.m_displayFlag = o.display;
    dlg.m_marketLetter = marketLetter;
    // Nothing has been copied back yet, so a cancel leaves the order as the caller built it.
    if (dlg.DoModal() != pf::IDOK) return false;
    o.price = dlg.m_price;
    o.quantity = dlg.m_quantity;
    o.tif = dlg.m_tifLetter;
    o.minutes = dlg.m_minutes;
    o.type = dlg.m_type;
    o.route = dlg.m_route;
    o.qualifier = dlg.m_qualifier;
    o.mmid = dlg.m_mmid;
    o.display = dlg.m_displayFlag;
    if (takeFrequency) o.frequency = dlg.m_callerValue;
    // The old side is kept because only a change away from 'T' resets the trade type; a buy turned
    // into a sell keeps the account's letter.
    const char was = o.side;
    o.side = dlg.m_side;
    if (o.side == 'T') {
        o.tradeType = 'S';
    } else if (was == 'T') {
        // A short turned into a buy or sell is no short for the down-tick rule.
        o.tradeType = 'M';
        o.tickTest = false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- one order

bool CEuroBox::SendOneHotkeyOrder(const HotkeyOrderValues& v) {
    // The box fills the ticket first, with symbol, account, a new reference id, times and status,
    // and the hotkey's values then replace its order fields. Filled last, the box's own price and
    // quantity would win.
    COrderTicket t;
    FillOrderFromBox(t, v.side == 'T' ? 'T' : v.side);
    t.SetDisplayFlag(v.display);
    t.SetPrice(v.price);
    t.SetEntryPrice(v.price);
    t.SetQuantity(v.quantity);
    // The ticket knows no side 'T': a short leaves as side 'S' with trade type 'S', a plain sell
    // as side 'S' with 'M' or the account's letter.
    t.SetSide(v.side == 'T' ? 'S' : v.side);
    t.SetTIFType(v.tif);
    t.SetTIFPeriod(v.minutes);
    t.SetTradeType(v.tradeType);
    t.SetMMID(v.mmid);
    t.SetTradeCondition(v.type);
    t.SetRoute(v.route);
    t.SetQualifier(v.qualifier);
    t.SetUnfilledQty(v.quantity);
    t.SetOrigin(v.origin);
    if (!v.symbol.empty() && v.symbol != t.GetSymbol()) {
        // Another symbol's order: the box's instrument codes belong to its own symbol only.
        t.SetSymbol(v.symbol);
        t.SetSymbolSuffix("");
        t.SetEuroText("");
    }
    // Template orders pass no currency and keep the one of the box's quote; an exit passes that of
    // its position row.
    if (!v.currency.empty()) t.SetCurrency(v.currency);
    // Judged on the final type and price, after template and dialog, and for buys alone.
    if (t.GetSide() == 'B' && CashRuleApplies(BoxAccountType(), BoxMarginThreshold(), v.type, v.referenceLast, v.price))
        t.SetTradeType('C');
    return ConfirmAndSend(t);
}

// ---------------------------------------------------------------- template orders

void CEuroBox::SendHotkeyOrder(char side) {
    std::string key;
    if (!EnterHotkey(key)) return;
    // Declared directly after the gate, so an early return inside RunTemplateOrder also gives the
    // flag back.
    ComboCompleter done{comboComplete_};
    RunTemplateOrder(side, key, false);
}

// Asks for side 'T' with the automatic mark set, which lets RunTemplateOrder sell free long shares
// in place of a short sale.
void CEuroBox::AutoShortSell() {
    std::string key;
    if (!EnterHotkey(key)) return;
    ComboCompleter done{comboComplete_};
    RunTemplateOrder('T', key, true);
}

// Goes from account and route checks to the template, its price and quantity, then the optional
// dialog, the final checks and the send loop. A refusal before the loop ends the command with
// nothing sent.
void CEuroBox::RunTemplateOrder(char side, const std::string& key, bool automatic) {
    // False for the automatic short: whether it is a short sale at all is known only once the free
    // long shares have been counted, so its checks come further down.
    const bool isShort = side == 'T' && !automatic;
    const EuroBoxOrderState box = OrderCopy();
    const char account = BoxAccountType();
    if (isShort) {
        if (account != 'D' && account != 'P' && account != 'S') return ShowMessageId(IDS_SHORT_NOT_ALLOWED);
        if (box.route[0] == '\0') return ShowMessageId(IDS_ROUTE_UNAVAILABLE);
        const char indicator = QuoteCopy().shortSaleIndicator;
        if (indicator == 'T' || indicator == 't') return ShowMessageId(IDS_NOT_SHORTABLE);
    } else if (!automatic && box.route[0] == '\0') {
        return ShowMessageId(IDS_ROUTE_UNAVAILABLE);
    }

    const CAccelOrderOb* tmpl = HotkeyTemplate(key);
    if (tmpl == nullptr) return;
    if (!isShort && RouteRefusesHotkey(box.route)) return;

    const std::string symbol = CurrentSymbol();
    const EuroBoxQuote q = QuoteCopy();
    HotkeyOrder o;
    o.route = box.route;
    o.type = tmpl->GetOrderType();
    o.qualifier = tmpl->GetQualifier();
    o.mmid = tmpl->GetMmid();
    o.tif = tmpl->GetTif();
    o.minutes = tmpl->GetMinutes();
    o.frequency = tmpl->GetFrequency();
    o.display = tmpl->GetDisplay();
    o.side = side;
    o.tradeType = side == 'T' ? 'S' : MarginTradeType(account);

    // Free long shares turn the automatic short into one sell of exactly those shares.
    const int freeLong = automatic ? GetAvailableLongShares() : 0;
    if (automatic && freeLong > 0) {
        o.side = 'S';
        o.tradeType = MarginTradeType(account);
        o.quantity = freeLong;
        // One order is enough: with 300 shares free, a second round would sell the same 300 again.
        o.frequency = 1;
    }
    const bool shortSale = o.side == 'T';
    if (automatic && shortSale) {
        // The automatic short passes the short button's checks.
        if (account != 'D' && account != 'P' && account != 'S') return ShowMessageId(IDS_SHORT_NOT_ALLOWED);
        if (q.shortSaleIndicator == 'T' || q.shortSaleIndicator == 't') return ShowMessageId(IDS_NOT_SHORTABLE);
    }

    o.price = OffsetPrice(*tmpl, TemplateBasePrice(tmpl->GetPriceBase(), q.bid, q.ask, q.last));
    // Follows the offset, because the adjustment compares the finished price with the bid. With a
    // bid of 10.00, a down tick and the adjustment switched on, an offset price of 9.98 becomes
    // the bid plus the box's short offset.
    if (shortSale) o.price = AdjustedShortPrice(o.price);

    const int defaultQuantity = box.useDefaultQuantity != 0 ? box.defaultQuantity : 1;
    if (!(automatic && freeLong > 0)) {
        if (tmpl->GetSharesMode() == 'C' && !shortSale) {
            // A closing template closes what there is; with nothing to close it sends nothing.
            o.quantity = TemplateShares(*tmpl, o.side, symbol, 0);
            if (o.quantity == 0) return SetMessageText(kNothingToCloseText);
        } else {
            // Mode 'S' brings its own share count; other modes take the box's default quantity, or
            // 1 when that is switched off. A short sale with a 'C' template also lands here, since
            // it opens a position and has nothing to close.
            o.quantity = tmpl->GetSharesMode() == 'S' ? tmpl->GetShares() : defaultQuantity;
        }
    }

    o.tickTest = shortSale;
    if (tmpl->GetSeparateWindow() != 0 && !AskQuickOrder(*this, o, symbol, q.exchange, !automatic)) return;

    // These checks follow the dialog because it may have changed quantity, type and price. The
    // price test below is a negated comparison, so a NaN is refused too.
    if (o.side != 'T' && o.quantity <= 0) return ShowMessageId(IDS_QUANTITY_ZERO);
    // Every order of the series would be refused alike.
    if (!StockOrderIsMarketType(o.type) && !(o.price > 0)) return ShowMessageId(IDS_PRICE_ZERO);
    // A frequency of 3 makes three tickets, each with its own reference id; a frequency of 0 sends
    // nothing. The result of a send does not end the series, but the down-tick test does: it is
    // repeated before each order, as the quote may have moved.
    for (int i = 0; i < o.frequency; ++i) {
        if (o.tickTest && DownTickRefuses(o.price)) return ShowMessageId(IDS_SHORT_ON_DOWNTICK);
        // Filled by position, so the values must follow the field order of HotkeyOrderValues. The
        // two empty braces are symbol and currency, which keeps the box's own.
        HotkeyOrderValues v{o.route, o.type, o.qualifier, o.mmid, {}, {}, automatic ? "Manually" : "HotKey",
                            o.tif, o.minutes, o.price, o.quantity, o.side, o.tradeType, o.display, q.last};
        SendOneHotkeyOrder(v);
    }
}

// ---------------------------------------------------------------- cancel

void CEuroBox::CancelLastOrder() {
    std::string key;
    if (!EnterHotkey(key)) return;
    ComboCompleter done{comboComplete_};
    // The first cancellable entry decides and the walk stops there, so the sequence in which
    // WorkingOrderEntries lists the orders determines which one goes.
    for (const COrderEntryInfo& e : WorkingOrderEntries()) {
        if (!IsCancellableEntry(e, false)) continue;
        // The holding time is judged by the order's oldest version, while SendCancel builds the
        // cancel from the newest. A held order ends the command; no other order is cancelled in
        // its place.
        if (CancelHeldBySnet(*e.versions->GetOldest(), OrderClockNow())) {
            ErrorBox(pf::LoadString(IDS_CANCEL_TOO_SOON));
            return;
        }
        SendCancel(*e.versions, false);
        return;
    }
}

// ---------------------------------------------------------------- exits

bool CEuroBox::ExitPositions(bool longs, const CAccelOrderOb& tmpl) {
    const std::vector<StockPositionRow> all = longs ? StockLongRows(0) : StockShortRows(0);
    const char account = BoxAccountType();
    const EuroBoxOrderState box = OrderCopy();
    const double boxLast = QuoteCopy().last;
    const char marketLetter = QuoteCopy().exchange;
    int sent = 0;
    for (const StockPositionRow& row : all) {
        // Only positions of the box's own markets.
        if (!AcceptsKey(row.symbol)) continue;
        // The quantity comes from freshly computed figures, the row giving symbol, currency and
        // prices. A shortOpen of 200 leads to a buy of 200.
        const StockPositionFigures f = ComputeStockPosition(row.symbol);
        const int quantity = longs ? f.longFree : f.shortOpen;
        if (quantity <= 0) continue;
        HotkeyOrder o;
        o.route = box.route;
        o.type = tmpl.GetOrderType();
        o.qualifier = tmpl.GetQualifier();
        o.mmid = tmpl.GetMmid();
        o.tif = tmpl.GetTif();
        o.minutes = tmpl.GetMinutes();
        o.display = tmpl.GetDisplay();
        o.side = longs ? 'S' : 'B';
        o.tradeType = MarginTradeType(account);
        o.quantity = quantity;
        // Priced from the row's own quotes, because the position may be in another symbol than the
        // one the box shows.
        o.price = OffsetPrice(tmpl, TemplateBasePrice(tmpl.GetPriceBase(), row.bid, row.ask, row.last));
        // Cancelling the dialog skips this position; the remaining rows are still worked through.
        if (tmpl.GetSeparateWindow() != 0 && !AskQuickOrder(*this, o, row.symbol, marketLetter, false)) continue;
        HotkeyOrderValues v{o.route, o.type, o.qualifier, o.mmid, row.symbol, row.currency, "HotKey",
                            o.tif, o.minutes, o.price, o.quantity, o.side, o.tradeType, o.display, boxLast};
        SendOneHotkeyOrder(v);
        // Counts orders handed to SendOneHotkeyOrder, also those declined or refused there, so the
        // caller's nothing-to-close text is not shown after a refusal.
        ++sent;
    }
    return sent > 0;
}

// Shared by the three exit commands; longs are worked through before shorts, both with the same
// template.
void CEuroBox::RunExits(bool longs, bool shorts) {
    std::string key;
    if (!EnterHotkey(key)) return;
    ComboCompleter done{comboComplete_};
    const EuroBoxOrderState box = OrderCopy();
    if (shorts && !longs && box.route[0] == '\0') return ShowMessageId(IDS_ROUTE_UNAVAILABLE);
    const CAccelOrderOb* tmpl = HotkeyTemplate(key);
    if (tmpl == nullptr) return;
    if (RouteRefusesHotkey(box.route)) return;
    bool any = false;
    if (longs) any = ExitPositions(true, *tmpl) || any;
    // The call stands left of the ||, so it runs even if the longs have already sent something;
    // the other way round, short-circuiting would leave the shorts open.
    if (shorts) any = ExitPositions(false, *tmpl) || any;
    if (!any) SetMessageText(kNothingToCloseText);
}

void CEuroBox::SellAllLongs() { RunExits(true, false); }
void CEuroBox::BuyAllShorts() { RunExits(false, true); }
void CEuroBox::ExitAllPositions() { RunExits(true, true); }

// ---------------------------------------------------------------- the rest

void CEuroBox::OnHotkeyBuy() { SendHotkeyOrder('B'); }
void CEuroBox::OnHotkeySell() { SendHotkeyOrder('S'); }
void CEuroBox::OnHotkeyShort() { SendHotkeyOrder('T'); }

// Takes and returns the flag itself, because no template is looked up and the key text serves only
// the log. A press that finds the flag false is dropped, and sets it for the next one.
void CEuroBox::OnStopHotkey() {
    LogKeyStroke();
    if (comboComplete_) {
        comboComplete_ = false;
        ComboCompleter done{comboComplete_};
        SendStopOrder();
    } else {
        keyText_.clear();
        comboComplete_ = true;
    }
}

// Same handling as the stop hotkey: the completer runs after SendReserveOrder has returned, so the
// flag stays false for as long as that call lasts.
void CEuroBox::OnReserveHotkey() {
    LogKeyStroke();
    if (comboComplete_) {
        comboComplete_ = false;
        ComboCompleter done{comboComplete_};
        SendReserveOrder();
    } else {
        keyText_.clear();
        comboComplete_ = true;
    }
}

// The dialog works on a copy with no lock held. A cancel leaves the box's shares alone; an OK
// stores the number under the lock, then shows it.
void CEuroBox::OnQuickShares() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = OrderCopy().shares;
    if (dlg.DoModal() != pf::IDOK) return;
    {
        pf::CsGuard g(BoxLock());
        order.shares = dlg.m_quantity;
    }
    ShowShares(dlg.m_quantity);
}
