#pragma once
// The item texts that outside programs send to the quote-exchange server, taken apart.
// Parsers only: no state, no locks, callable from any thread. Every part is bounded; an item
// that does not fit its form is refused whole (nullopt).
#include <optional>
#include <string>
#include <string_view>

// Longest item text taken apart; longer ones are refused.
inline constexpr size_t kDdeMaxItemLength = 511;
// Longest symbol and alias kept.
inline constexpr size_t kDdeMaxSymbolLength = 19;
inline constexpr size_t kDdeMaxAliasLength = 63;
// Longest chart file name.
inline constexpr size_t kDdeMaxFileNameLength = 255;

// Item names cannot carry '$', ':' or a space; clients spell them "usdollar", "_colon_" and
// "singleSpace".
std::string DecodeDdeItemText(std::string_view item);

// The i-th '?' part (from 0), or nullopt when there are fewer parts.
std::optional<std::string_view> DdeItemPart(std::string_view item, size_t index);

// "alias?req?SYMBOL_K": a symbol wanted by an alias. kind is 'S' (also for 'I'), 'O' or 'F'.
struct CDdeRequestItem {
    std::string alias;
    std::string symbol;
    char kind = 'S';
    std::string requestText;  // everything after the alias and its '?'
};
std::optional<CDdeRequestItem> ParseDdeRequestItem(std::string_view decodedItem);

// "alias?name": a field of an alias's quote. Name index into DdeQuoteItemNames(), or -1.
int DdeQuoteItemIndex(std::string_view name);
inline constexpr int kDdeQuoteItemCount = 15;
const char* DdeQuoteItemName(int index);

// "x?millisec?N": the interval asked for (at least 100), or nullopt when the item asks
// nothing (wrong form, N not a number above 0).
std::optional<unsigned> ParseDdeRefreshItem(std::string_view decodedItem);

// "prefix?SYMBOL_K_PERIOD?file": chart history of a symbol written to a file.
struct CDdeChartItem {
    std::string symbol;
    int kindCode = 1;     // 1 stock or index, 3 option, 15 futures
    int period = 5;       // 5 one minute, 30 thirty minutes, 61 daily
    std::string periodName;  // "1 minute", "30 minutes" or "Daily"
    std::string fileName;    // a plain name: no folder, no "..", nothing absolute
};
// error (optional) says why an item is refused.
std::optional<CDdeChartItem> ParseDdeChartItem(std::string_view decodedItem, std::string* error = nullptr);

// A file name a client may have written into its folder: non-empty, at most
// kDdeMaxFileNameLength, no '/', '\\', NUL or control byte, not "." or "..", no ".." part.
bool IsSafeDdeFileName(std::string_view name);

// Prices with four decimals from 1 up, seven below.
std::string FormatDdePrice(double price);
