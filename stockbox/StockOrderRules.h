#pragma once
// Order rules every stock order window follows, whatever its market: the free position
// figures, the cash rule of buys, the price and share rules of order templates, the SNET
// cancel hold, the working orders a cancel may take and the position rows of the exits.
// The stock box and the European boxes both call these; they hold no state of their own.
//
// Threading: any thread; the trade engine's lists lock themselves.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "trading/OrderList.h"

class CAccelOrderOb;
class COrderTicket;

// Long shares of a symbol that no working sell or covered call holds (what they hold is limited
// to the long position), and short shares that no pending buy covers (likewise limited).
struct StockPositionFigures {
    int longFree = 0;
    int shortOpen = 0;
};
StockPositionFigures ComputeStockPosition(std::string_view symbol);

// A buy of an account that is not 'D' or 'P' goes out as cash when the margin price threshold
// is above its reference price: the last price for "MKT", the price for "LMT"; other types keep
// their trade type.
bool CashRuleApplies(char accountType, double marginThreshold, std::string_view orderType, double last, double price);

// The template's base price: 'B' the best bid, 'A' the best ask, anything else the last price.
double TemplateBasePrice(char priceBase, double bid, double ask, double last);
// The template's shares for a side ('B', 'S' or 'T'): mode 'S' its own shares; mode 'C' the
// short position for a buy, the cash and margin longs for a sell, each the default quantity when
// 0, and the default quantity for a short; any other mode the default quantity.
int TemplateShares(const CAccelOrderOb& tmpl, char side, std::string_view symbol, int defaultQuantity);

// Seconds of an order time "%m-%d-%Y %H:%M:%S" (days since 1970 times 86400 plus the time);
// false for a text of any other form.
bool ParseOrderSendTime(const char* text, int64_t& seconds);
// Now in the same reckoning (the local calendar).
int64_t OrderClockSeconds();
// SNET holds an order sent to a market maker (not an ECN) for its first 6 whole seconds.
bool CancelHeldBySnet(const COrderTicket& firstVersion, int64_t now);

// A working order a cancel may take: versions, not done, open shares; `stockOnly` also wants a
// stock order as its first version.
bool IsCancellableEntry(const COrderEntryInfo& entry, bool stockOnly);
// The working orders of the trade engine, newest first.
std::vector<COrderEntryInfo> WorkingOrderEntries();

// One row of an exit: a position's symbol with its own quotes. `filter` 1 keeps profitable
// positions, -1 losing ones, 0 all.
struct StockPositionRow {
    std::string symbol, currency;
    double bid = 0, ask = 0, last = 0;
};
// Cash and margin longs merged by symbol (the margin position's quotes win).
std::vector<StockPositionRow> StockLongRows(int filter);
std::vector<StockPositionRow> StockShortRows(int filter);
