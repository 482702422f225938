#pragma once
// The futures order box's order rules that need no window: which routes and order types a
// contract offers, how the order-type list names a type, the key a typed symbol stands for,
// the default time in force, a hotkey template's price and the key combination being held.
// The box (StockBoxFuturesOrders.cpp, StockBoxFuturesHotkeys.cpp) applies them to its controls;
// the DOM window shares the key tracking.
//
// Threading: user-interface thread (the route table is read under its own lock).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAccelOrderOb;
namespace pf {
struct MSG;
class Wnd;
}

namespace futures_box {

// The routes the box lists for an exchange code: 'C' CME, 'O' CBOT, any other code CBOT, LIFF
// and CME; only those the server reported available, in the order it reported them.
std::vector<std::string> OfferedRoutes(char exchangeCode);

// The order-type list of a route: CME "LMT", "MKT", "STOP LMT"; CBOT adds "STOP". Empty for any
// other route (its list is left as it is).
std::vector<std::string> OrderTypeList(std::string_view route);

// The type a list entry stands for ("STOP" is "STP", "STOP LMT" is "STL") and back.
std::string TypeOfListText(std::string_view text);
std::string ListTextOfType(std::string_view type);

// The entry of `type` in `list`, or -1.
int EntryOfType(const std::vector<std::string>& list, std::string_view type);

// The symbol key the symbol edit's text stands for (its first 60 characters): "US" and the text,
// or for "XX:code" the prefix followed by the code.
std::string TypedSymbolKey(std::string_view typed);

// The text of a document's default time in force: 'D' DAY, 'M' MIN, 'S' SEC, 'G' GTC, 'I' IOC,
// anything else DAY.
const char* TifTextOf(char code);

// The price a hotkey template asks for: the last price, best bid or best ask by its price base,
// moved by its offset. None for a template without one of those bases.
std::optional<double> TemplatePrice(const CAccelOrderOb& tpl, double last, double bid, double ask);

}  // namespace futures_box
