#pragma once
// A complete Level I record as a server sends it, for the tests of the windows that read one.
#include <string>
#include <utility>

#include "net/MarketData.h"

namespace test_support {

// The full record (0x04 before ETX) of `symbol` with descriptor `exchange` (field 1) and the
// bid and ask as sent; the caller sets any further field before composing it.
inline CLevel1Msg Level1Record(std::string symbol, std::string exchange, double bid, double ask) {
    CLevel1Msg m;
    m.complete = true;
    m.symbol = std::move(symbol);
    m.exchange = std::move(exchange);
    m.bid = bid;
    m.ask = ask;
    return m;
}

}  // namespace test_support
