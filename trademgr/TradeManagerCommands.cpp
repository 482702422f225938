// The trade manager view's commands: the order actions its hotkeys trigger (cancel the last
// order, cancel all stock orders, cancel-replace the top open order, exit stock positions),
// the exports of the trade log and the order history, and the account switch.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "net/FieldHelpers.h"
#include "ordertools/OrderChangeDlg.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/AccountSelectDlg.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrSheet.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trading/AccountRecord.h"
#include "trading/CancelReplace.h"
#include "trading/OrderGate.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/StockBoxRow.h"
#include "trading/TradeEngine.h"

namespace {

// Marks the view busy for one order action; Acquired() is false when another one runs (a box
// it shows is open), and then nothing is changed back at the end.
class BusyScope {
public:
    // The exchange tests and claims the view in one atomic step. With 1 stored it returns 1 and
    // this scope owns the view; with 0 stored it writes 0 over 0, so the running action's claim
    // stays as it was.
    explicit BusyScope(std::atomic<int>& idle) : idle_(idle), acquired_(idle.exchange(0) == 1) {}
    ~BusyScope() {
        // Only the scope that took the 1 puts it back. A refused scope that stored 1 here would
        // free the view while the first action still has its box open.
        if (acquired_) idle_.store(1);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool Acquired() const { return acquired_; }

private:
    std::atomic<int>& idle_;
    bool acquired_;
};

void ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }
void ErrorBox(uint32_t stringId) { ErrorBox(pf::LoadString(stringId)); }

// [ConfirmBox] Enable 1: Yes sends, No drops this order only.
bool ConfirmOrder(COrderTicket& ticket) {
    // Any value other than 1 sends without a question.
    if (g_ConfirmOrders.load() != 1) return true;
    COrderTicket copy = ticket;   // the description is built in the ticket's message buffer
    const std::string text = OrderConfirmText(copy.FormatDescription());
    return pf::AfxMessageBox(text, pf::MB_YESNO | pf::MB_ICONERROR) == pf::IDYES;
}

void ReportNotSent(const PostOutcome& out) { ErrorBox(NotSentText(out)); }

// The gate's answer for a request (a ticket, or the session when there is none yet), shown;
// false when it may go.
bool GateRefuses(OrderGateReason why) {
    if (why == OrderGateReason::None) return false;
    ErrorBox(OrderGateText(why));
    return true;
}

// "%m-%d-%Y %H:%M:%S" as seconds since 1970 (local time, no zone); false for anything else.
bool ParseOrderTime(const char* text, int64_t& out) {
    // The fixed positions below reach index 18, so 19 characters are the least that can be read
    // without running past the end.
    if (text == nullptr || std::strlen(text) < 19) return false;
    auto num = [&](int pos, int len, int& v) {
        v = 0;
        for (int i = 0; i < len; ++i) {
            const char c = text[pos + i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    int mo, d, y, h, mi, s;
    if (!num(0, 2, mo) || !num(3, 2, d) || !num(6, 4, y) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, s))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    // A worked value: "01-02-1970 00:00:10" is day 1, so 1 * 86400 + 10 = 86410.
    out = pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

// Counts local time the same way as ParseOrderTime, with no zone applied on either side, so the
// two results can be subtracted directly.
int64_t NowSeconds() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// An SNET order through a non-ECN MMID may be cancelled only 6 s after it was sent.
bool CancelTooSoon(const CTicketList& versions) {
    const CTicketPtr oldest = versions.GetOldest();
    // The rule looks at the oldest version, the order as first sent, and not at later versions,
    // which may carry another route or time.
    if (!oldest || std::strcmp(oldest->GetRoute(), "SNET") != 0 || IsEcnCode(oldest->GetMMID())) return false;
    int64_t sent = 0;
    // A missing or unreadable send time gives no age to test, so the cancel is not held back.
    if (oldest->GetSendTime()[0] == '\0' || !ParseOrderTime(oldest->GetSendTime(), sent)) return false;
    // An order sent at 10:00:00 is refused at 10:00:05 and let through at 10:00:06.
    return NowSeconds() - sent < 6;
}

// A working order that a cancel may still reach: versions, not done, shares open.
bool Cancellable(const COrderEntryInfo& e, bool stockOnly) {
    // CancelEntry dereferences the versions without a test of its own, so its callers must run
    // this check first.
    if (!e.versions || e.status == 'D') return false;
    const CTicketPtr newest = e.versions->GetNewest();
    if (!newest || newest->GetUnfilledQty() <= 0) return false;
    if (!stockOnly) return true;
    // The kind is read from the oldest version, while the open shares come from the newest, which
    // holds the current state.
    const CTicketPtr oldest = e.versions->GetOldest();
    return oldest && oldest->GetOrderKind() == 'S';
}

// The cancel of one entry: a copy of its newest version with status 'A', confirmed and posted.
// False when the SNET rule refused it (its message shown).
bool CancelEntry(const COrderEntryInfo& e) {
    // Only this refusal returns false, and the callers answer it with UpdateData. A gate refusal,
    // a No in the confirm box and a failed post all return true, because their handling ends here.
    if (CancelTooSoon(*e.versions)) {
        ErrorBox(IDS_CANCEL_TOO_SOON);
        return false;
    }
    const CTicketPtr newest = e.versions->GetNewest();
    if (!newest) return true;
    // The status changes on a copy, so the stored newest version keeps its own status if the gate,
    // the user or the post stops the cancel.
    COrderTicket cancel = *newest;
    cancel.SetStatus('A');
    if (GateRefuses(CheckOrderGate(cancel))) return true;
    if (!ConfirmOrder(cancel)) return true;
    PostOutcome out;
    // No 'A' version for a cancel that never left.
    if (!PostWithCancelVersion(*e.versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); })) ReportNotSent(out);
    return true;
}

// The vector is returned by value, so the cancel loops walk their own list even when working
// orders come or go while a confirm box is open. Without an engine or a list it is empty and the
// loops do nothing.
std::vector<COrderEntryInfo> WorkingEntries() {
    if (g_TradeEngine == nullptr) return {};
    const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
    return orders ? orders->Entries() : std::vector<COrderEntryInfo>{};
}

// The shares of a position that no working order or written call holds yet.
int AvailableToSell(const CTradeEngine& e, std::string_view symbol) {
    // Cash and margin longs are pooled into one figure for the symbol, and so is everything that
    // locks them: pending sells, pending covered calls and calls already written.
    const auto cash = e.GetStockCashLongs(), margin = e.GetStockMarginLongs(), optionShorts = e.GetOptionShorts();
    const auto orders = e.GetWorkingOrders();
    const int held = (cash ? cash->GetQuantity(symbol) : 0) + (margin ? margin->GetQuantity(symbol) : 0);
    long long locked = 0;
    if (orders) {
        locked += orders->SumPendingCashSells(symbol, 0, 0) + orders->SumPendingCoveredCallsCash(symbol, 0);
        locked += orders->SumPendingMarginSells(symbol, 0, 0) + orders->SumPendingCoveredCallsMargin(symbol, 0);
    }
    if (optionShorts) locked += optionShorts->SumCoveredCallsCash(symbol) + optionShorts->SumCoveredCallsMargin(symbol);
    // The locked sum is clamped to between 0 and the held shares. With 500 held, 200 locked leaves
    // 300, 700 locked leaves 0 and not -200, and a negative sum counts as 0 and leaves 500.
    return held - static_cast<int>(std::min<long long>(std::max<long long>(locked, 0), held));
}

// The buy-side counterpart of AvailableToSell: pending buys count as covers already under way.
// With 300 short and 100 pending, 200 remain; pending buys of 300 or more leave 0.
int AvailableToCover(const CTradeEngine& e, std::string_view symbol) {
    const auto shorts = e.GetStockShorts();
    const auto orders = e.GetWorkingOrders();
    const int held = shorts ? shorts->GetQuantity(symbol) : 0;
    const int pending = orders ? orders->SumPendingBuys(symbol, 0, 0) : 0;
    return held - std::min(std::max(pending, 0), held);
}

// At most `maxChars` characters (not bytes) of a UTF-8 text.
std::string CutChars(const std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut can fall
        // only before the first byte of a character. In "aéb" with a limit of 2, the é takes two
        // bytes and the result is "aé", three bytes long.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == maxChars) return text.substr(0, i);
    }
    return text;
}

std::string CsvField(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a field is doubled, so that it does not end the field: say "hi" becomes
        // "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

struct ExportColumn {
    const char* title;
    int width;     // of the text layout; 0: as long as it is
    size_t chars;  // the most characters the text layout takes from the cell
};
// Entry i describes list column i + 1. WriteOrderList takes the titles from here and fills the
// cells by the same index, so a changed order or count has to be matched in its loops.
constexpr ExportColumn kExportColumns[18] = {
    {"Status", 20, 29},   {"Side", 15, 19},      {"Quantity", 10, 29},       {"Fill", 10, 29},
    {"Unfill", 10, 29},   {"Symbol", 24, 59},    {"Currency", 8, 6},         {"Price", 20, 29},
    {"Trade Condition", 16, 19}, {"MMID", 8, 7}, {"Route", 7, 4},            {"Qualifier", 10, 6},
    {"TIF", 7, 4},        {"Liquidity", 10, 6},  {"Date", 10, 10},           {"Time", 10, 9},
    {"TradeID", 32, 31},  {"Description", 0, 255},
};

// `cut`: the cells of a row, read with at most their column's number of characters.
std::string TextLine(const std::vector<std::string>& cells, bool cut) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The cut can leave more than the padded width. Status allows 29 characters in a width of
        // 20, so a text of 25 stays whole and moves the rest of its line to the right.
        const std::string cell = cut ? CutChars(cells[i], kExportColumns[i].chars) : cells[i];
        // "Fill" in a width of 10 gets six spaces before it. Description has width 0 and is not
        // padded.
        const int width = kExportColumns[i].width;
        // Right-aligned as "%20s" does; a longer text is kept whole.
        if (width > 0 && static_cast<int>(cell.size()) < width) line.append(static_cast<size_t>(width) - cell.size(), ' ');
        line += cell;
        line += i + 1 < cells.size() ? "," : "\n";
    }
    return line;
}

std::string CsvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += CsvField(cells[i]);
        line += i + 1 < cells.size() ? "," : "\r\n";
    }
    return line;
}

CTradeMngOpenOrder* OpenOrderPane(const CTradeManager& view) {
    pf::SplitterWnd* splitter = view.GetParentSplitter();
    // The row count is tested before GetPane so that a splitter without the open-order row gives
    // null. The cast below also gives null when another kind of pane sits there.
    if (splitter == nullptr || splitter->GetRowCount() <= CTradeMngOpenOrder::kRow) return nullptr;
    return dynamic_cast<CTradeMngOpenOrder*>(splitter->GetPane(CTradeMngOpenOrder::kRow, 0));
}

// The descriptions of the client-held orders (reserve remainders and trigger orders).
std::vector<std::string> ClientHeldOrders() {
    std::vector<std::string> out;
    if (g_TradeEngine == nullptr) return out;
    for (const std::shared_ptr<COrderList>& list : {g_TradeEngine->GetReserveOrders(), g_TradeEngine->GetTriggerOrders()}) {
        if (!list) continue;
        for (const COrderEntryInfo& e : list->Entries()) {
            const CTicketPtr newest = e.versions ? e.versions->GetNewest() : nullptr;
            // Entries without a version have nothing to describe and are left out.
            if (!newest) continue;
            COrderTicket copy = *newest;
            out.emplace_back(copy.FormatDescription());
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- routing

bool CTradeManager::OnWndMsg(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    // wParam of these points at a copy of the key text that lives while the message is sent.
    auto key = [wParam]() -> std::string {
        // Called only in the branches of the three exit messages. For other messages wParam need
        // not be a pointer, so it must not be read before the message is known.
        const auto* text = reinterpret_cast<const std::string*>(wParam);
        return text != nullptr ? *text : std::string();
    };
    bool handled = true;
    if (message == WM_CANCEL_LAST_ORDER) OnCancelLastOrder();
    else if (message == WM_CANCEL_ALL_ORDERS) OnCancelAllOrders();
    else if (message == WM_CANCEL_REPLACE_FIRST) OnCancelReplaceFirst();
    else if (message == WM_SELL_ALL_LONGS) OnSellAllLongs(key());
    else if (message == WM_BUY_ALL_SHORTS) OnBuyAllShorts(key());
    else if (message == WM_EXIT_ALL_POSITIONS) OnExitAllPositions(key());
    else handled = false;
    // A message counts as handled even when its action returned early, for example on a busy view,
    // so it is not passed on to the base class.
    if (handled) {
        if (result != nullptr) *result = 0;
        return true;
    }
    return CFormViewUpdateWnd::OnWndMsg(message, wParam, lParam, result);
}

bool CTradeManager::OnCmdMsg(pf::UINT id, int code, void* extra, pf::CmdHandlerInfo* handlerInfo) {
    // Other notification codes for the same ids, such as the menu's state queries, go on to the
    // base class.
    if (code == pf::CN_COMMAND) {
        void (CTradeManager::*handler)() = nullptr;
        switch (id) {
            case ID_TM_EXPORT_ORDERS_TEXT: handler = &CTradeManager::OnExportOrdersText; break;
            case ID_TM_EXPORT_ORDERS_CSV: handler = &CTradeManager::OnExportOrdersCsv; break;
            case ID_TM_EXPORT_HISTORY_TEXT: handler = &CTradeManager::OnExportHistoryText; break;
            case ID_TM_EXPORT_HISTORY_CSV: handler = &CTradeManager::OnExportHistoryCsv; break;
            case ID_TM_SWITCH_ACCOUNT: handler = &CTradeManager::OnSwitchAccount; break;
            case ID_TM_CANCEL_REPLACE: handler = &CTradeManager::OnCancelReplaceFirst; break;
            default: break;
        }
        if (handler != nullptr) {
            // With handlerInfo given, the caller only asks who would handle the command: the
            // target is filled in and the action must not run.
            if (handlerInfo != nullptr) {
                handlerInfo->target = this;
                return true;
            }
            (this->*handler)();
            return true;
        }
    }
    return CFormViewUpdateWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---------------------------------------------------------------- cancels

void CTradeManager::OnCancelLastOrder() {
    BusyScope busy(m_nIdle);
    // The busy scope stands first and lives to the end of the function, so the view stays claimed
    // while the gate, SNET or confirm boxes are open.
    if (!busy.Acquired() || g_HotkeysEnabled.load() != 1) return;
    if (GateRefuses(CheckSessionGate())) return;
    // Takes the first entry that can be cancelled, of any order kind. The return inside the loop
    // comes even when the cancel was refused, declined or failed, so one key press does not go on
    // to a second order.
    for (const COrderEntryInfo& e : WorkingEntries()) {
        if (!Cancellable(e, false)) continue;
        if (!CancelEntry(e)) UpdateData(false);
        return;
    }
}

void CTradeManager::OnCancelAllOrders() {
    BusyScope busy(m_nIdle);
    if (!busy.Acquired() || g_HotkeysEnabled.load() != 1) return;
    if (GateRefuses(CheckSessionGate())) return;
    // Passing true limits this to stock orders, so an option order stays working. A refused or
    // declined cancel does not stop the loop, and the next entry is still tried.
    for (const COrderEntryInfo& e : WorkingEntries())
        if (Cancellable(e, true) && !CancelEntry(e)) UpdateData(false);
}

void CTradeManager::OnCancelReplaceFirst() {
    // On a busy view (a box of another action is open) the key does nothing at all.
    BusyScope busy(m_nIdle);
    if (!busy.Acquired() || g_HotkeysEnabled.load() != 1) return;
    CTradeMngOpenOrder* pane = OpenOrderPane(*this);
    // A missing pane and a pane with no top order both give an empty id, and the action ends
    // without a message.
    const std::string orderId = pane != nullptr ? pane->TopOrderId() : std::string();
    if (orderId.empty()) return;
    COrderChangeDlg dlg(GetParentFrame());
    CancelReplaceOrder(GetSafeHwnd(), dlg, orderId);
}

// ---------------------------------------------------------------- position exits

void CTradeManager::OnSellAllLongs(const std::string& keyText) { RunPositionExits(keyText, true, false); }
void CTradeManager::OnBuyAllShorts(const std::string& keyText) { RunPositionExits(keyText, false, true); }
void CTradeManager::OnExitAllPositions(const std::string& keyText) { RunPositionExits(keyText, true, true); }

// Turns each position into one closing order: the hotkey's template gives route, price rule and
// type, the available shares give the quantity, and a dialog may change them. The finished ticket
// then passes the gate, the confirmation and the post in that order.
void CTradeManager::RunPositionExits(const std::string& keyText, bool longs, bool shorts) {
    BusyScope busy(m_nIdle);
    if (!busy.Acquired() || g_HotkeysEnabled.load() != 1) return;
    if (GateRefuses(CheckSessionGate())) return;
    CTradeEngine* engine = g_TradeEngine;
    if (engine == nullptr) return;
    // A copy: the template list may change while a box of this action is open.
    const CAccelOrderOb* found = FindHotkeyOrder(keyText);
    if (found == nullptr) return;
    const CAccelOrderOb tmpl = *found;

    char account = ' ';
    double threshold = 0.0;
    // The comma joins both assignments under the one if. Without an account the type stays ' ' and
    // the threshold 0, and then no positive price falls below the threshold further down.
    if (auto a = engine->GetAccount()) account = a->GetAccountType(), threshold = a->GetMarginPriceThreshold();
    // Types 'S', 'D' and 'P' trade as 'M'; any other letter is passed on unchanged.
    const char accountTradeType = account == 'S' || account == 'D' || account == 'P' ? 'M' : account;

    // False when the template's route is not available: the whole action ends.
    auto exitSide = [&](bool sell) {
        CStockBoxRowArray rows;
        if (sell) {
            if (auto l = engine->GetStockCashLongs()) CollectPositionRows(rows, *l);
            if (auto l = engine->GetStockMarginLongs()) CollectPositionRows(rows, *l);
        } else if (auto l = engine->GetStockShorts()) {
            CollectPositionRows(rows, *l);
        }
        // The rows are collected before the first order goes out, so the loop does not walk the
        // position lists while boxes are open.
        for (const auto& row : rows) {
            const std::string symbol = row->GetSymbol();
            // Worked out here and not when the rows are collected, so it takes in the working
            // orders as they stand after earlier boxes and posts. A position whose shares are all
            // locked is skipped without a message.
            const int available = sell ? AvailableToSell(*engine, symbol) : AvailableToCover(*engine, symbol);
            if (available <= 0) continue;
            std::string route = tmpl.GetRoute();
            // Tested only once a position has shares to exit, so a key press with nothing to close
            // reports no route error.
            if (!IsRouteAvailable(route)) {
                ErrorBox(route + " " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE));
                return false;
            }
            double price = tmpl.ApplyOffset(row->PriceBySource(tmpl.GetPriceBase()));
            int quantity = available;
            char side = sell ? 'S' : 'B';
            char tradeType = accountTradeType;
            char tif = tmpl.GetTif();
            int minutes = tmpl.GetMinutes();
            std::string mmid = tmpl.GetMmid(), type = tmpl.GetOrderType(), qualifier = tmpl.GetQualifier();
            char display = tmpl.GetDisplay();
            // The dialog opens filled with the template's values for this position. Leaving it
            // without OK skips this position only, and the loop goes on.
            if (tmpl.GetSeparateWindow() != 0) {
                CQuickOrderDlg dlg(GetParentFrame());
                dlg.m_pOwnerFrame = GetParentFrame();
                dlg.m_instrumentKind = 'S';
                dlg.m_symbol = symbol;
                dlg.m_price = dlg.m_priceAtOpen = price;
                dlg.m_quantity = quantity;
                dlg.m_side = side;
                dlg.m_tifLetter = tif;
                dlg.m_tifText = TifText(tif);
                dlg.m_minutes = minutes;
                dlg.m_mmid = mmid;
                dlg.m_type = type;
                dlg.m_route = route;
                dlg.m_qualifier = qualifier;
                dlg.m_displayFlag = display;
                if (dlg.DoModal() != pf::IDOK) continue;
                price = dlg.m_price, quantity = dlg.m_quantity, tif = dlg.m_tifLetter, minutes = dlg.m_minutes;
                mmid = dlg.m_mmid, type = dlg.m_type, route = dlg.m_route, qualifier = dlg.m_qualifier;
                display = dlg.m_displayFlag;
                side = dlg.m_side;
                // 'T' exists only as the dialog's choice; the ticket carries side 'S'. When the
                // position was a short, the trade type becomes 'S' as well, while for a long the
                // account's trade type stays.
                if (side == 'T') {
                    side = 'S';
                    if (!sell) tradeType = 'S';
                }
            }
            // A priced exit at 0 or below never leaves, whatever the quotes or the offset gave.
            if (!CQuickOrderDlg::IsMarketType(type) && !(price > 0.0)) {
                // The test asks for "not above zero" instead of "zero or less", so a price that is
                // not a number is stopped too. Market types skip it because they need no price.
                ErrorBox(IDS_PRICE_ZERO);
                continue;
            }
            COrderTicket t;
            t.SetOrderKind('S');
            t.SetSymbol(symbol);
            t.SetAccount(g_SelectedAccount.Get());
            t.SetDisplayFlag(display);
            t.SetPrice(price);
            t.SetEntryPrice(price);
            t.SetQuantity(quantity);
            t.SetSide(side);
            t.SetTIFType(tif);
            t.SetTIFPeriod(minutes);
            t.SetTradeType(tradeType);
            t.SetMMID(mmid);
            t.SetTradeCondition(type);
            t.SetRoute(route);
            t.SetQualifier(qualifier);
            t.SetUserName(g_UserName.Get());
            // Cancellable requires open shares on the newest version, so a new order starts with
            // its whole quantity unfilled.
            t.SetUnfilledQty(quantity);
            t.SetCurrency(row->GetCurrency());
            const std::string orderId = std::to_string(NextOrderRefId());
            t.SetOrderId(orderId);
            t.SetStatus('S');
            if (side == 'B') {
                const bool marketLike = type == "MKT" || type == "MOO" || type == "MOC";
                // Replaces the trade type set above when a buy is priced under the account's
                // threshold. With a threshold of 5.00, a limit of 4.20 gives 'C' and 5.00 does
                // not; the market types compare the row's last price instead.
                if (threshold > (marketLike ? row->m_last : price)) t.SetTradeType('C');
            }
            // Read once, so that both stamps of the ticket are equal.
            const std::string now = OrderTimeNow();
            t.SetSendTime(now);
            t.SetStatusTime(now);
            // The gate needs the complete ticket, so it comes after the last field is set, and
            // before the confirmation, so the user is not asked about an order that cannot go.
            if (GateRefuses(CheckOrderGate(t))) continue;
            if (!ConfirmOrder(t)) continue;
            if (const PostOutcome out = PostFollowedOrder(engine->GetWorkingOrders(), t); !out.Sent())
                ReportNotSent(out);
        }
        return true;
    };
    if (longs && !exitSide(true)) return;
    // Longs go first, and an unavailable route there has already ended the action, so the same
    // route error is not shown twice. The result is not needed here because nothing follows.
    if (shorts) exitSide(false);
}

// ---------------------------------------------------------------- exports

void CTradeManager::OnExportOrdersText() { ExportOrderList(m_pSheet->m_page1.m_list, m_pSheet->m_page1, 1); }
void CTradeManager::OnExportOrdersCsv() { ExportOrderList(m_pSheet->m_page1.m_list, m_pSheet->m_page1, 2); }
void CTradeManager::OnExportHistoryText() { ExportOrderList(m_pSheet->m_page4.GetList(), m_pSheet->m_page4, 1); }
void CTradeManager::OnExportHistoryCsv() { ExportOrderList(m_pSheet->m_page4.GetList(), m_pSheet->m_page4, 2); }

void CTradeManager::ExportOrderList(pf::ListCtrl& list, pf::Wnd& page, int mode) {
    // A page whose window does not exist yet, or an empty list, ends the export before any dialog
    // opens.
    if (page.GetSafeHwnd() == pf::HWND{} || list.GetSafeHwnd() == pf::HWND{} || list.GetItemCount() == 0) return;
    const bool csv = mode == 2;
    pf::FileDialog dlg(false, csv ? "csv" : "txt", {},
                       pf::OFN_OVERWRITEPROMPT | pf::OFN_HIDEREADONLY | pf::OFN_CREATEPROMPT,
                       csv ? "Text Files (*.csv)|*.csv|All Files (*.*)|*.*||"
                           : "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                       this);
    if (dlg.DoModal() != pf::IDOK) return;
    const std::string path = dlg.GetPathName();
    if (path.empty()) return;
    std::string error;
    if (!WriteOrderList(list, mode, path, &error)) {
        std::string text = pf::LoadString(IDS_TM_EXPORT_FAILED);
        const std::string what = path + "\r\n" + error;
        // The text is put in by replacement and not through a format call, so percent signs in the
        // path stay as they are. A string without the marker gets the details at its end.
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, what);
        else text += what;
        ErrorBox(text);
    }
}

bool CTradeManager::WriteOrderList(pf::ListCtrl& list, int mode, const std::string& path, std::string* error) {
    const bool csv = mode == 2;
    std::vector<std::string> cells(18);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = kExportColumns[i].title;
    // The titles are written uncut, since the cell limits would shorten some of them: "Currency"
    // has 8 characters and its column takes 6.
    std::string content = csv ? CsvLine(cells) : TextLine(cells, false);
    const int rows = list.GetItemCount();
    for (int r = 0; r < rows; ++r) {
        // The list's column 0 is not exported, hence c + 1.
        for (int c = 0; c < 18; ++c) cells[static_cast<size_t>(c)] = list.GetItemText(r, c + 1);
        content += csv ? CsvLine(cells) : TextLine(cells, true);
    }
    // Written aside and renamed: a failed export leaves an older file as it was.
    const std::string temp = path + ".part";
    auto fail = [&](const char* step) {
        // The error text is taken before the remove, which may set errno itself.
        if (error != nullptr) *error = std::string(step) + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    };
    // Binary mode keeps the line ends as built: "\n" in the text layout, "\r\n" in CSV.
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return fail("open");
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Closing can be what writes the last buffered bytes, so its result counts as well. It runs
    // even after a short write, so the file is closed before fail removes it.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return fail("write");
    if (std::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
    return true;
}

// ---------------------------------------------------------------- account switch

void CTradeManager::OnSwitchAccount() {
    // Raised before the dialog opens and left at 1 after OK; only leaving the dialog another way
    // takes it back.
    g_AccountSwitchRequested = 1;
    CAccountSelectDlg dlg(nullptr);
    dlg.m_quitOnClose = 0;
    if (dlg.DoModal() != pf::IDOK) {
        g_AccountSwitchRequested = 0;
        return;
    }
    // The switch drops the orders the client holds back (reserve remainders, triggers): the
    // user is told which.
    const std::vector<std::string> dropped = ClientHeldOrders();
    // With nothing held back there is nothing to report, and the switch goes on without a box.
    if (dropped.empty()) return;
    std::string text = pf::LoadString(IDS_TM_SWITCH_DROPS_ORDERS);
    for (const std::string& d : dropped) text += "\r\n" + d;
    pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONINFORMATION);
}
