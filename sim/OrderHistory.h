#pragma once
// The main server's answer to the order-history query 'Z': the orders of the day that the
// simulated order server holds for the session's own account, filtered by the query, as "HS"
// rows between the list marks '*' and '@'. A query for another account gets the two marks
// only. Pure functions.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/OrderServer.h"

// REQ_ORDER_HISTORY: "\x01Z,<account>,<MM-DD-YYYY>,<MM-DD-YYYY>,<trade id>%,<status|%>,<side|%>,
// <symbol key>%\x03".
struct SimHistoryQuery {
    std::string account;
    int fromYear = 0, fromMonth = 0, fromDay = 0;
    int toYear = 0, toMonth = 0, toDay = 0;
    std::string tradeIdPattern;  // '%' matches any run of characters
    char status = '%';
    char side = '%';
    std::string symbolPattern;
};
std::optional<SimHistoryQuery> ReadOrderHistoryQuery(std::string_view frame);

// '%' matches any run of characters, every other character itself (case-sensitive).
bool MatchesHistoryPattern(std::string_view pattern, std::string_view text);

// The server's status letter of an order as the history lists it.
char HistoryStatusOf(const SimOrderState& o);

// The answer to `q` asked on a session of `sessionAccount` on the day `year`-`month`-`day`:
// '*', the matching rows in the given order, '@'. `timeOf` gives an order's time "HH:MM:SS".
std::vector<std::string> ComposeOrderHistoryAnswer(const SimHistoryQuery& q, const std::string& sessionAccount,
                                                   const std::vector<SimOrderState>& orders, int year, int month,
                                                   int day, const std::function<std::string(const SimOrderState&)>& timeOf);
