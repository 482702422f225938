#pragma once
// The main server's answers to the two account-history queries: "V" (the account's risk and
// buying-power figures of a day, answered with one 'e' account message of 17 amounts) and "U"
// (the trade statistics of a day, answered with 's', 'i' and 'p'). Only the session's own
// account is answered; a query for another account gets nothing. The figures are made up from
// the date, so the same day always gives the same figures. Pure functions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// REQ_ACCOUNT_HISTORY: "\x01V,<account>,<MM-DD-YYYY>\x03" or "\x01U,...\x03".
struct SimAccountHistoryQuery {
    char kind = 0;   // 'V' or 'U'
    std::string account;
    int month = 0, day = 0, year = 0;
};
std::optional<SimAccountHistoryQuery> ReadAccountHistoryQuery(std::string_view frame);

// The 17 amounts of the 'e' reply for a day, in reply order.
std::vector<std::string> AccountHistoryFigures(int year, int month, int day);

// The account messages answering `q` on a session of `sessionAccount`.
std::vector<std::string> ComposeAccountHistoryAnswer(const SimAccountHistoryQuery& q, const std::string& sessionAccount);
