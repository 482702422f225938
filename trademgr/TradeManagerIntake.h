#pragma once
// What the trade manager's drain calls besides its own pages, and the figures of a position
// row.
//
// The drain runs on the user-interface thread and reaches the three lower panes of the frame
// (open orders, activity log, automatic orders) through CTradeIntakeHooks. The view binds the
// hooks to the panes of its splitter when it is set up; an empty hook means "no such pane", and
// its message is consumed without effect. Tests replace hooks to watch what the drain does.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct COrderRow;

struct CTradeIntakeHooks {
    // Open orders (row 1).
    // 0x05: event text, new order ID, old order ID, status letter.
    std::function<void(std::string_view text, std::string_view newId, std::string_view oldId, char status)>
        replaceOrderRow;
    // 0x06 and 0x1A: event text, order ID, status letter, the unfilled quantity (keep flag).
    std::function<void(std::string_view text, std::string_view id, char status, int keep)> updateOrderRow;
    std::function<void(std::string_view text, std::string_view id, char status, int keep)> appendOrderRow;
    std::function<void()> clearOpenOrders;
    // Activity log (row 2): 0x07 on top, 0x1B at the end.
    std::function<void(const COrderRow& row)> addActivityRow;
    std::function<void(const COrderRow& row)> appendActivityRow;
    std::function<void()> clearActivityRows;
    // Automatic orders (row 3).
    std::function<void()> fillAutoOrderList;                                                     // 0x09, 0x14
    std::function<void(std::string_view oldId, std::string_view newId)> setAutoOrderTradeId;  // 0x15
    std::function<void(std::string_view id)> removeAutoOrder;                                  // 0x16
    std::function<void(std::string_view tradeId, std::string_view newId)> reduceReserveOrder;  // 0x17
    std::function<void(std::string_view id, std::string_view price)> setAutoOrderPrice;      // 0x18
    std::function<void(std::string_view message)> addAutoOrder;                                  // 0x1C, whole
    // '!': the cancel buttons of the open-order and automatic-order panes.
    std::function<void(bool enabled)> setCancelButtonsEnabled;
};

// What the drain did, for tests and benchmarks (user-interface thread).
struct CTradeIntakeStats {
    uint64_t handled = 0;    // messages taken from the ring
    uint64_t malformed = 0;  // dropped because their layout was wrong
};

// ---- position figures ---------------------------------------------------------------------------

enum class PositionFigureKind { Stock, Option, Futures };

// The Cost, P&L and %P&L cells of one position row. `quantity` and `cost` (quantity times
// average price, cash and margin added) come from the position lists; `price` is the bid of a
// long row or the ask of a short one. Options show P&L per contract of 100; futures scale P&L
// by tick value / tick size only when both are known and positive. %P&L is always the
// unscaled price difference over the cost; a cost of 0 gives a blank %P&L, a quantity of 0 a
// blank Cost.
struct CPositionFigures {
    std::string cost;
    std::string pnl;
    std::string percent;
};
CPositionFigures ComputePositionFigures(PositionFigureKind kind, char side, double quantity, double cost,
                                        double price, double tickValue, double tickSize);

// A price text as the drain reads it: leading blanks, then a decimal number; anything else 0.
double IntakeNumber(std::string_view text);
