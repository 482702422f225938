/*
 * Works out the figures and tests that stock order windows need before they send, cancel or exit.
 * The position and working-order functions read g_TradeEngine afresh at each call and give zeros
 * or empty lists when the engine or a list is absent. The price and cash rules work on their
 * arguments alone. For the cancel hold, ParseOrderSendTime and OrderClockSeconds give seconds on
 * one scale, and CancelHeldBySnet compares them.
 */
#include "stockbox/StockOrderRules.h"

#include <algorithm>
#include <cstring>

#include "hotkeys/AccelOrderOb.h"
#include "platform/base/Clock.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

StockPositionFigures ComputeStockPosition(std::string_view symbol) {
    StockPositionFigures f;
    if (g_TradeEngine == nullptr) return f;
    int longQty = 0;
    if (auto l = g_TradeEngine->GetStockCashLongs()) longQty += l->GetQuantity(symbol);
    if (auto l = g_TradeEngine->GetStockMarginLongs()) longQty += l->GetQuantity(symbol);
    int held = 0;
    int pendingBuys = 0;
    if (auto orders = g_TradeEngine->GetWorkingOrders()) {
        // Each call takes the running total and returns it with its own share added, so the result
        // must be carried into the next call.
        held = orders->SumPendingCashSells(symbol, 0, held);
        held = orders->SumPendingMarginSells(symbol, 0, held);
        held = orders->SumPendingCoveredCallsCash(symbol, held);
        held = orders->SumPendingCoveredCallsMargin(symbol, held);
        pendingBuys = orders->SumPendingBuys(symbol, 0, 0);
    }
    if (auto shorts = g_TradeEngine->GetOptionShorts()) {
        held += shorts->SumCoveredCallsCash(symbol);
        held += shorts->SumCoveredCallsMargin(symbol);
    }
    // Limiting the held shares keeps longFree from going below zero: 300 cash and 200 margin longs
    // with 600 held give min(600, 500) = 500 held and 0 free. Pending buys are limited to the
    // short position in the same way below.
    held = std::min(held, longQty);
    f.longFree = longQty - held;
    int shortQty = 0;
    if (auto s = g_TradeEngine->GetStockShorts()) shortQty = s->GetQuantity(symbol);
    pendingBuys = std::min(pendingBuys, shortQty);
    f.shortOpen = shortQty - pendingBuys;
    return f;
}

bool CashRuleApplies(char accountType, double marginThreshold, std::string_view orderType, double last, double price) {
    if (accountType == 'D' || accountType == 'P') return false;
    return (orderType == "MKT" && marginThreshold > last) || (orderType == "LMT" && marginThreshold > price);
}

double TemplateBasePrice(char priceBase, double bid, double ask, double last) {
    return priceBase == 'B' ? bid : priceBase == 'A' ? ask : last;
}

int TemplateShares(const CAccelOrderOb& tmpl, char side, std::string_view symbol, int defaultQuantity) {
    switch (tmpl.GetSharesMode()) {
        case 'S': return tmpl.GetShares();
        case 'C': {
            int held = 0;
            if (g_TradeEngine != nullptr) {
                auto qty = [&](const std::shared_ptr<CPositionList>& list) { return list ? list->GetQuantity(symbol) : 0; };
                if (side == 'B') held = qty(g_TradeEngine->GetStockShorts());
                if (side == 'S') held = qty(g_TradeEngine->GetStockCashLongs()) + qty(g_TradeEngine->GetStockMarginLongs());
            }
            // Side 'T' matches neither test above, so held stays 0 and the default quantity is
            // used, as it is without a trade engine.
            return held != 0 ? held : defaultQuantity;
        }
        default: return defaultQuantity;
    }
}

// Reads digits at fixed offsets and leaves the result untouched on failure. "01-02-1970 00:00:10"
// is one day and ten seconds, 1 * 86400 + 10 = 86410.
bool ParseOrderSendTime(const char* text, int64_t& out) {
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
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    out = pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

int64_t OrderClockSeconds() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

bool CancelHeldBySnet(const COrderTicket& first, int64_t now) {
    if (std::strcmp(first.GetRoute(), "SNET") != 0 || IsEcnCode(first.GetMMID()) || first.GetSendTime()[0] == '\0')
        return false;
    int64_t sent = 0;
    // An order sent at 10:00:00 is held at 10:00:05 (5 < 6) and free at 10:00:06. A send time that
    // cannot be parsed holds nothing.
    return ParseOrderSendTime(first.GetSendTime(), sent) && now - sent < 6;
}

// Open shares are judged on the newest version, the order kind on the oldest.
bool IsCancellableEntry(const COrderEntryInfo& e, bool stockOnly) {
    if (!e.versions || e.versions->Count() == 0 || e.status == 'D') return false;
    const CTicketPtr newest = e.versions->GetNewest();
    const CTicketPtr oldest = e.versions->GetOldest();
    if (!newest || !oldest || newest->GetUnfilledQty() == 0) return false;
    return !stockOnly || oldest->GetOrderKind() == 'S';
}

std::vector<COrderEntryInfo> WorkingOrderEntries() {
    if (g_TradeEngine == nullptr) return {};
    auto orders = g_TradeEngine->GetWorkingOrders();
    return orders ? orders->Entries() : std::vector<COrderEntryInfo>{};
}

std::vector<StockPositionRow> StockLongRows(int filter) {
    std::vector<StockPositionRow> rows;
    if (g_TradeEngine == nullptr) return rows;
    // Cash longs come first, so a margin position of the same symbol overwrites the quotes of the
    // row already made.
    for (auto list : {g_TradeEngine->GetStockCashLongs(), g_TradeEngine->GetStockMarginLongs()}) {
        if (!list) continue;
        for (const CPosition& p : list->Snapshot()) {
            // The filter is applied to each position before merging. A position whose ask equals
            // its average price passes both filters.
            if (filter == 1 && !(p.ask >= p.averagePrice)) continue;
            if (filter == -1 && !(p.ask <= p.averagePrice)) continue;
            auto it = std::find_if(rows.begin(), rows.end(), [&](const StockPositionRow& r) { return r.symbol == p.symbol; });
            if (it == rows.end()) it = rows.insert(rows.end(), StockPositionRow{p.symbol, {}, 0, 0, 0});
            it->currency = p.currency;
            it->bid = p.bid;
            it->ask = p.ask;
            it->last = p.last;
        }
    }
    return rows;
}

// The comparisons are the reverse of the long ones, since a short gains as the price falls.
// Nothing is merged here: each position kept gives its own row.
std::vector<StockPositionRow> StockShortRows(int filter) {
    std::vector<StockPositionRow> rows;
    if (g_TradeEngine == nullptr) return rows;
    auto list = g_TradeEngine->GetStockShorts();
    if (!list) return rows;
    for (const CPosition& p : list->Snapshot()) {
        if (filter == 1 && !(p.bid <= p.averagePrice)) continue;
        if (filter == -1 && !(p.bid >= p.averagePrice)) continue;
        rows.push_back(StockPositionRow{p.symbol, p.currency, p.bid, p.ask, p.last});
    }
    return rows;
}
