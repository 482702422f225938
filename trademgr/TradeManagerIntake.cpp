// The trade manager's drain: each message of the view's ring applied to the pages, the panes
// and the trade engine's position lists, on the user-interface thread.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "net/FieldHelpers.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/controls/FractionPrice.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrSheet.h"
#include "trademgr/TradeMngActivityLog.h"
#include "trademgr/TradeMngAutoOpenOrder.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using ListPtr = std::shared_ptr<CPositionList>;

// A message of this type is counted as handled but changes nothing; its own case keeps it apart
// from types the switch does not know.
constexpr uint8_t kWmIgnored = 0x13;
constexpr uint8_t kWmAutoOrderPrice = 0x18;
constexpr uint8_t kWmAutoOrdersRebuild = 0x14;
constexpr size_t kLevel1Fields = 26;

// Field `index` of a message counted from its first byte (field 0 holds SOH and the type),
// ending at a comma, ETX or NUL, cut to `limit` characters.
std::string_view MessageField(std::string_view message, int index, size_t limit) {
    // Steps past `index` commas and takes what follows: in "\x01\x15,A1,B2" index 1 gives "A1" and
    // index 2 gives "B2". The result is a view into the message, so a receiver that keeps it
    // longer must copy it.
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        const size_t comma = message.find(',', at);
        // A message with too few fields yields an empty view, which the caller cannot tell from a
        // field that was sent empty.
        if (comma == std::string_view::npos) return {};
        at = comma + 1;
    }
    size_t end = at;
    while (end < message.size() && message[end] != ',' && message[end] != '\x03' && message[end] != '\0') ++end;
    return message.substr(at, std::min(end - at, limit));
}

// The body of a quote from byte `from` up to (not including) the final ETX; `extended` when
// the byte before that ETX is the Level I marker 0x04, which is then left out too.
std::string_view QuoteBody(const char* message, int length, int from, bool* extended = nullptr) {
    // Works back from the end: with length 10 and the last two bytes 0x04 0x03, `end` goes 10, 9,
    // 8 and the body is bytes `from` to 7. A message without the closing ETX is read to its full
    // length.
    int end = length;
    if (end > 0 && message[end - 1] == '\x03') --end;
    // Comparing `end` with `from` first keeps a 0x04 in front of the body from counting as the
    // marker.
    const bool ext = length >= 2 && end > from && message[end - 1] == '\x04';
    if (ext) --end;
    if (extended != nullptr) *extended = ext;
    if (end <= from) return {};
    return std::string_view(message + from, static_cast<size_t>(end - from));
}


// The instrument class: the third character of the code field; a shorter code is a stock's.
char ClassOf(std::string_view code) { return code.size() >= 3 ? code[2] : ' '; }

// 21011.5 becomes "21011.5000000" and 0 becomes "0.0000000". The futures cells get their decimal
// text from here once a price has been converted to a number.
std::string Fixed7(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", v);
    return buf;
}

// `count` says how many leading entries of `all` apply to the class; for futures the third is null
// and lies outside the count.
struct ClassLists {
    std::array<ListPtr, 3> all;   // cash longs, margin longs, shorts (futures: longs, shorts)
    int count = 0;
};

// Picks the lists a quote of this class has to reach. Without an engine, or for a class character
// other than ' ', 'O' and 'F', the count stays 0 and ForEachList does nothing, so the quote
// handlers need no check of their own. The shared pointers keep the lists alive while the result
// is in use.
ClassLists ListsOf(char cls) {
    ClassLists l;
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr) return l;
    switch (cls) {
        case ' ': l.all = {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()}; l.count = 3; break;
        case 'O': l.all = {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()}; l.count = 3; break;
        case 'F': l.all = {e->GetFuturesLongs(), e->GetFuturesShorts(), nullptr}; l.count = 2; break;
        default: break;
    }
    return l;
}

// Calls `f` on the lists within the count and passes over a null one, so `f` can take a plain
// reference.
template <class F>
void ForEachList(const ClassLists& lists, F&& f) {
    for (int i = 0; i < lists.count; ++i)
        if (lists.all[static_cast<size_t>(i)]) f(*lists.all[static_cast<size_t>(i)]);
}

}  // namespace

// The quote handlers depend on 0 standing for "no price": an empty, unreadable or out-of-range
// text gives 0, and they then leave the stored price alone.
double IntakeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
    // It stops at the first character that does not fit, so "+12.5x" reads as 12.5.
    if (i < text.size() && text[i] == '+') ++i;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc()) return 0.0;
    return v;
}

// ---------------------------------------------------------------- the panes

void CTradeManager::BindPaneHooks() {
    // Each call looks the pane up again: the frame may not have made it yet, or be closing.
    auto open = [this]() -> CTradeMngOpenOrder* {
        // dynamic_cast gives null for a null pane and for one of another class, so the hooks below
        // test the result before using it.
        pf::SplitterWnd* s = GetParentSplitter();
        return s != nullptr ? dynamic_cast<CTradeMngOpenOrder*>(s->GetPane(CTradeMngOpenOrder::kRow, 0)) : nullptr;
    };
    auto activity = [this]() { return CTradeMngActivityLog::FromSplitter(GetParentSplitter()); };
    auto automatic = [this]() -> CTradeMngAutoOpenOrder* {
        pf::SplitterWnd* s = GetParentSplitter();
        return s != nullptr ? dynamic_cast<CTradeMngAutoOpenOrder*>(s->GetPane(CTradeMngAutoOpenOrder::kRow, 0))
                            : nullptr;
    };
    // The finders are copied into the hooks and carry this view's address, so a hook, or a copy of
    // one, must not be called once the view is gone.
    CTradeIntakeHooks& h = m_intakeHooks;
    h.replaceOrderRow = [open](std::string_view text, std::string_view newId, std::string_view oldId, char status) {
        if (auto* p = open()) p->ReplaceOrderRow(text, newId, oldId, status);
    };
    h.updateOrderRow = [open](std::string_view text, std::string_view id, char status, int keep) {
        if (auto* p = open()) p->UpdateOrderRow(text, id, status, keep);
    };
    h.appendOrderRow = [open](std::string_view text, std::string_view id, char status, int keep) {
        if (auto* p = open()) p->AppendOrderRow(text, id, status, keep);
    };
    h.clearOpenOrders = [open] {
        if (auto* p = open()) p->ClearOrders();
    };
    h.addActivityRow = [activity](const COrderRow& row) {
        if (auto* p = activity()) p->AddActivityRow(row);
    };
    h.appendActivityRow = [activity](const COrderRow& row) {
        if (auto* p = activity()) p->AppendActivityRow(row);
    };
    h.clearActivityRows = [activity] {
        if (auto* p = activity()) p->ClearRows();
    };
    h.fillAutoOrderList = [automatic] {
        if (auto* p = automatic()) p->FillAutoOrderList();
    };
    h.setAutoOrderTradeId = [automatic](std::string_view oldId, std::string_view newId) {
        if (auto* p = automatic()) p->SetAutoOrderTradeId(oldId, newId);
    };
    h.removeAutoOrder = [automatic](std::string_view id) {
        if (auto* p = automatic()) p->RemoveAutoOrder(id);
    };
    h.reduceReserveOrder = [automatic](std::string_view id, std::string_view newId) {
        if (auto* p = automatic()) p->ReduceReserveOrder(id, newId);
    };
    h.setAutoOrderPrice = [automatic](std::string_view id, std::string_view price) {
        if (auto* p = automatic()) p->SetAutoOrderPrice(id, price);
    };
    h.addAutoOrder = [automatic](std::string_view message) {
        if (auto* p = automatic()) p->AddAutoOrder(message);
    };
    // The lock only disables the cancel buttons: the client-held reserve and trigger orders
    // stay (the engine sends none of them while the lock is on).
    h.setCancelButtonsEnabled = [open, automatic](bool enabled) {
        // The two panes are looked up separately, so one that is absent does not keep the other
        // from being switched.
        if (auto* p = open()) p->EnableCancelButtons(enabled);
        if (auto* p = automatic()) p->EnableCancelButtons(enabled);
    };
}

// ---------------------------------------------------------------- the drain

void CTradeManager::DrainTradeMessages() {
    // Not ready: everything waits in the ring (orders and account messages are never dropped
    // there, only quotes when it is full) until the post OnInitialUpdate makes.
    if (!m_bReady.load()) return;
    // Position reloads are only noted during the drain and carried out after it; three stock
    // signals in one burst cost one refresh of the stock page.
    bool stocks = false, options = false, futures = false;
    m_pRing->DrainOnUiThread([&](const char* message, int length) {
        ++m_intakeStats.handled;
        // A message of fewer than two bytes has no type byte; it gets type 0 and
        // HandleTradeMessage then drops it because of its length.
        const uint8_t type = length > 1 ? static_cast<uint8_t>(message[1]) : 0;
        // A burst of reload signals rebuilds each page once, after the burst.
        switch (type) {
            case kWmStockPositions: stocks = true; break;
            case kWmOptionPositions: options = true; break;
            case kWmFuturesPositions: futures = true; break;
            // The switch is also handled at its place in the sequence: the old account's rows must
            // go before later messages of the same burst add rows, or those new rows would be
            // cleared with them. The three position pages wait for the end like any other reload.
            case kWmAccountSwitched:
                stocks = options = futures = true;
                HandleTradeMessage(message, length);
                break;
            default: HandleTradeMessage(message, length); break;
        }
    });
    // A page whose window does not exist is skipped, and the signal is not kept for later.
    auto reload = [](CTradeMgrPositionPage& page) {
        if (page.GetSafeHwnd() != pf::HWND{}) page.RefreshPositions();
    };
    if (stocks) reload(m_pSheet->m_page2);
    if (options) reload(m_pSheet->m_page3);
    if (futures) reload(m_pSheet->m_page6);
}

// Routes one message by its second byte. Messages that need a reader are parsed before the target
// is looked at, so a bad layout is counted as malformed even when the page or pane is absent. The
// view `text` covers the ring's bytes and is passed on without a copy.
void CTradeManager::HandleTradeMessage(const char* message, int length) {
    if (message == nullptr || length < 2) return;
    const std::string_view text(message, static_cast<size_t>(length));
    const CTradeIntakeHooks& h = m_intakeHooks;
    auto bad = [this] { ++m_intakeStats.malformed; };
    switch (static_cast<uint8_t>(message[1])) {
        // Both types share one layout and one reader; the type kept in the parsed row decides
        // between inserting and appending.
        case kWmOrderRow:
        case kWmListedOrder: {
            const auto row = ReadOrderRow(text);
            if (!row) return bad();
            CTradeMgrPage1& page = m_pSheet->m_page1;
            if (page.GetSafeHwnd() == pf::HWND{}) return;
            if (row->type == kWmOrderRow) page.InsertOrderRow(*row);
            else page.AppendOrderRow(*row);
            return;
        }
        case kWmEndRow:
        case kWmListedEndedOrder: {
            const auto row = ReadOrderRow(text);
            if (!row) return bad();
            // The hook is taken by reference and tested before the call, because calling an empty
            // std::function throws.
            const auto& hook = row->type == kWmEndRow ? h.addActivityRow : h.appendActivityRow;
            if (hook) hook(*row);
            return;
        }
        case kWmOrderIdChange: {
            const auto m = ReadOrderIdChange(text);
            if (!m) return bad();
            if (h.replaceOrderRow) h.replaceOrderRow(m->description, m->tradeId, m->tokenId, m->status);
            return;
        }
        case kWmOpenOrderChange:
        case kWmListedOpenOrder: {
            const auto m = ReadOpenOrderChange(text);
            if (!m) return bad();
            const auto& hook = m->type == kWmOpenOrderChange ? h.updateOrderRow : h.appendOrderRow;
            // The unfilled quantity arrives in the pane as its `keep` argument.
            if (hook) hook(m->description, m->orderId, m->status, m->unfilled);
            return;
        }
        // Neither type has its content read; both just make the pane fill its list again.
        case kWmReserveOrders:
        case kWmAutoOrdersRebuild:
            if (h.fillAutoOrderList) h.fillAutoOrderList();
            return;
        case kWmHistoryRow:
            if (m_pSheet->m_page4.GetSafeHwnd() != pf::HWND{}) m_pSheet->m_page4.OnHistoryMessage(text);
            return;
        case kWmIgnored: return;
        // Field 1 is the old ID and field 2 the new one, the order the hook expects. Here an ID is
        // cut at 79 characters, in the other automatic-order messages at 35.
        case kWmAutoOrderIdChange:
            if (h.setAutoOrderTradeId) h.setAutoOrderTradeId(MessageField(text, 1, 79), MessageField(text, 2, 79));
            return;
        case kWmAutoOrderRemove:
            if (h.removeAutoOrder) h.removeAutoOrder(MessageField(text, 1, 35));
            return;
        case kWmReserveContinues:
            if (h.reduceReserveOrder) h.reduceReserveOrder(MessageField(text, 1, 35), MessageField(text, 2, 35));
            return;
        case kWmAutoOrderPrice:
            if (h.setAutoOrderPrice) h.setAutoOrderPrice(MessageField(text, 1, 35), MessageField(text, 2, 35));
            return;
        // The message goes on whole, with its leading bytes, so the pane does the splitting.
        case kWmAutoOrderAdd:
            if (h.addAutoOrder) h.addAutoOrder(text);
            return;
        case kWmAccountSwitched:
            // The new account's orders (none yet, as a rule) replace every order row.
            if (m_pSheet->m_page1.GetSafeHwnd() != pf::HWND{}) m_pSheet->m_page1.FillOrders();
            if (h.clearOpenOrders) h.clearOpenOrders();
            if (h.clearActivityRows) h.clearActivityRows();
            return;
        case kWmServerLockOff:
            // The lock as it is now, whatever the message says.
            if (h.setCancelButtonsEnabled) h.setCancelButtonsEnabled(g_ServerLock.load() == 0);
            return;
        case '2': return HandleTradeQuote(message, length);
        case '3': return HandleBidAskQuote(message, length);
        case '6': return HandleLevel1Quote(message, length);
        // An unknown type is ignored without being counted as malformed.
        default: return;
    }
}

// ---------------------------------------------------------------- quotes

void CTradeManager::HandleTradeQuote(const char* message, int length) {
    // The body starts at byte 3 here, but at byte 2 in the other two quote types. A trade touches
    // the last price and its cell and leaves the P&L cells alone, since those are worked out from
    // bid and ask.
    const CommaFieldViews<3> f(QuoteBody(message, length, 3));
    const std::string_view key = f.f[0];
    const char cls = ClassOf(f.f[1]);
    if (key.empty()) return;
    if (cls == ' ' || cls == 'O') {
        const double last = IntakeNumber(f.f[2]);
        if (last == 0.0) return;
        ForEachList(ListsOf(cls), [&](CPositionList& l) { l.SetLastPrice(key, last); });
        // The two pages have different classes, so both are cast to their common base to let one
        // reference name either.
        CTradeMgrPositionPage& page = cls == ' ' ? static_cast<CTradeMgrPositionPage&>(m_pSheet->m_page2)
                                                 : static_cast<CTradeMgrPositionPage&>(m_pSheet->m_page3);
        page.SetLastCell(key, f.f[2]);
    } else if (cls == 'F') {
        // A futures price may be written in a fractional notation, so it is converted with the
        // help of the key and code instead of being read as a plain decimal.
        const double last = FuturesQuotePrice(key, f.f[1], f.f[2]);
        if (last == 0.0) return;
        ForEachList(ListsOf('F'), [&](CPositionList& l) { l.SetLastPrice(key, last); });
        // A contract quoted in fractions shows the converted decimal, others the text as received.
        // The view points into a temporary string that lives until the call returns, so it must
        // not be moved into a variable of its own.
        m_pSheet->m_page6.SetLastCell(key, FuturesFractionCode(key) != 0 ? std::string_view(Fixed7(last)) : f.f[2]);
    }
}

// Stores bid and ask in the lists first and then has the page refresh its P&L cells. Field 3 is
// not used.
void CTradeManager::HandleBidAskQuote(const char* message, int length) {
    const CommaFieldViews<5> f(QuoteBody(message, length, 2));
    const std::string_view key = f.f[0];
    const char cls = ClassOf(f.f[1]);
    if (key.empty()) return;
    if (cls == ' ' || cls == 'O') {
        const double bid = IntakeNumber(f.f[2]);
        const double ask = IntakeNumber(f.f[4]);
        // Bid and ask are tested separately, so an update carrying one side leaves the other
        // side's stored price as it was.
        ForEachList(ListsOf(cls), [&](CPositionList& l) {
            if (bid != 0.0) l.SetBid(key, bid);
            if (ask != 0.0) l.SetAsk(key, ask);
        });
        if (cls == ' ') UpdateStockPositionPnL(key, f.f[2], f.f[4]);
        else UpdateOptionPositionPnL(key, f.f[2], f.f[4]);
    } else if (cls == 'F') {
        const double bid = FuturesQuotePrice(key, f.f[1], f.f[2]);
        const double ask = FuturesQuotePrice(key, f.f[1], f.f[4]);
        ForEachList(ListsOf('F'), [&](CPositionList& l) {
            if (bid != 0.0) l.SetBid(key, bid);
            if (ask != 0.0) l.SetAsk(key, ask);
        });
        // The page gets converted decimals, not the quote's own notation; a side that read as 0
        // goes on as "0.0000000".
        UpdateFuturesPositionPnL(key, Fixed7(bid), Fixed7(ask));
    }
}

void CTradeManager::HandleLevel1Quote(const char* message, int length) {
    bool extended = false;
    const CommaFieldViews<kLevel1Fields> f(QuoteBody(message, length, 2, &extended));
    const std::string_view key = f.f[0];
    const std::string_view code = f.f[1];
    // The code field packs several facts by position: character 0 is the status, character 1 goes
    // to the futures price format and character 2 is the instrument class.
    const char status = CharAt(code, 0);
    const char cls = ClassOf(code);
    // Quotes with these two status characters are dropped before any list or cell is touched.
    if (key.empty() || status == '*' || status == '$') return;
    std::string_view currency = f.f[25];
    // One leading 'T' or 'F' is taken off, so "TUSD" becomes "USD".
    if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);

    if (cls == ' ' || cls == 'O') {
        const bool stock = cls == ' ';
        CTradeMgrPositionPage& page = stock ? static_cast<CTradeMgrPositionPage&>(m_pSheet->m_page2)
                                            : static_cast<CTradeMgrPositionPage&>(m_pSheet->m_page3);
        const double last = IntakeNumber(f.f[6]);
        const double bid = IntakeNumber(f.f[7]);
        const double ask = IntakeNumber(f.f[8]);
        // Tick value comes from extended quotes and, in this branch, for options alone; 0 means
        // there is none to store.
        const double tickValue = extended && !stock ? IntakeNumber(f.f[19]) : 0.0;
        ForEachList(ListsOf(cls), [&](CPositionList& l) {
            if (last != 0.0) l.SetLastPrice(key, last);
            if (bid != 0.0) l.SetBid(key, bid);
            if (ask != 0.0) l.SetAsk(key, ask);
            // Status, tick value and currency are stored for extended quotes only. Without this
            // return a short quote would overwrite the stored status and currency with whatever
            // its fields held.
            if (!extended) return;
            if (stock) l.SetQuoteStatus(key, status);
            else if (tickValue != 0.0) l.SetTickValue(key, tickValue);
            l.SetCurrency(key, currency);
        });
        if (last != 0.0) page.SetLastCell(key, f.f[6]);
        if (extended) page.SetCurrencyCell(key, currency);
        if (stock) UpdateStockPositionPnL(key, f.f[7], f.f[8]);
        else UpdateOptionPositionPnL(key, f.f[7], f.f[8]);
        return;
    }
    if (cls != 'F') return;

    // 1, 2. The prices, in the notation the contract's quotes name.
    const double last = FuturesQuotePrice(key, code, f.f[6], extended);
    const double bid = FuturesQuotePrice(key, code, f.f[7], extended);
    const double ask = FuturesQuotePrice(key, code, f.f[8], extended);
    const bool fractional = FuturesFractionCode(key) != 0;
    // Both tick figures stay 0 for a quote that is not extended, and a 0 is not written to the
    // lists, so earlier values survive.
    const double tickSize = extended ? FuturesTickSize(code, IntakeNumber(f.f[17])) : 0.0;
    const double tickValue = extended ? IntakeNumber(f.f[19]) : 0.0;
    // 3, 4. The lists.
    ForEachList(ListsOf('F'), [&](CPositionList& l) {
        if (extended) {
            // The format flag is 1 for a contract with a fraction code and 0 otherwise; it is set
            // before the bid and ask of the same quote.
            l.SetPriceFormat(key, fractional ? 1 : 0, CharAt(code, 1));
            if (tickValue != 0.0) l.SetTickValue(key, tickValue);
            if (tickSize != 0.0) l.SetTickSize(key, tickSize, 1);
            l.SetCurrency(key, currency);
        }
        if (bid != 0.0) l.SetBid(key, bid);
        if (ask != 0.0) l.SetAsk(key, ask);
    });
    if (extended) m_pSheet->m_page6.SetCurrencyCell(key, currency);
    // 5. A last of 0 (none in this update) leaves the cell as it is.
    if (last != 0.0) m_pSheet->m_page6.SetLastCell(key, Fixed7(last));
    // 6.
    UpdateFuturesPositionPnL(key, Fixed7(bid), Fixed7(ask));
}

// Bid and ask travel together because the page can hold long rows, valued at the bid, and short
// rows, valued at the ask.
void CTradeManager::UpdateStockPositionPnL(std::string_view key, std::string_view bid, std::string_view ask) {
    m_pSheet->m_page2.UpdatePositionPnL(key, bid, ask);
}

void CTradeManager::UpdateOptionPositionPnL(std::string_view key, std::string_view bid, std::string_view ask) {
    m_pSheet->m_page3.UpdatePositionPnL(key, bid, ask);
}

// Both callers pass text made by Fixed7, so the page does not meet fractional notation here.
void CTradeManager::UpdateFuturesPositionPnL(std::string_view key, std::string_view bid, std::string_view ask) {
    m_pSheet->m_page6.UpdatePositionPnL(key, bid, ask);
}
