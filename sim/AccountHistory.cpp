/*
 * Parses a framed account-history query and composes the simulated messages that answer it.
 * ReadAccountHistoryQuery turns the frame into a checked query, and ComposeAccountHistoryAnswer
 * takes that query, compares its account with the session's and fills the messages. The risk
 * amounts come from AccountHistoryFigures and the trade statistics from the day number alone.
 * Nothing is stored between calls, so the calls need no order beyond parsing before composing.
 */
#include "sim/AccountHistory.h"

#include <cstdio>
#include <cstdlib>

#include "sim/OrderProtocol.h"

namespace {

// Fixed two decimals, so whole and zero amounts keep the same shape: 12500 gives "12500.00" and 0
// gives "0.00".
std::string Amount(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Takes digits only, so a sign or a blank fails. The limit of four digits keeps the sum far from
// overflow, and `out` is written only on success.
bool ReadNumber(std::string_view text, int& out) {
    if (text.empty() || text.size() > 4) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::optional<SimAccountHistoryQuery> ReadAccountHistoryQuery(std::string_view frame) {
    // At least four bytes means two or more are left once the frame bytes are cut off, so the kind
    // and the comma after it can be read.
    if (frame.size() < 4 || frame.front() != '\x01' || frame.back() != '\x03') return std::nullopt;
    frame = frame.substr(1, frame.size() - 2);
    SimAccountHistoryQuery q;
    q.kind = frame[0];
    if ((q.kind != 'V' && q.kind != 'U') || frame.size() < 2 || frame[1] != ',') return std::nullopt;
    frame.remove_prefix(2);
    const size_t comma = frame.find(',');
    if (comma == std::string_view::npos || comma == 0) return std::nullopt;
    q.account = std::string(frame.substr(0, comma));
    // Everything after the account's comma counts as the date, so an additional field makes the
    // length differ from 10 and the query is refused.
    const std::string_view date = frame.substr(comma + 1);
    // MM-DD-YYYY
    if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
    if (!ReadNumber(date.substr(0, 2), q.month) || !ReadNumber(date.substr(3, 2), q.day) ||
        !ReadNumber(date.substr(6, 4), q.year))
        return std::nullopt;
    // The day is held to 1..31 whatever the month, which is enough because the date only feeds
    // arithmetic and no calendar function.
    if (q.month < 1 || q.month > 12 || q.day < 1 || q.day > 31) return std::nullopt;
    return q;
}

std::vector<std::string> AccountHistoryFigures(int year, int month, int day) {
    // 372 is 12 * 31, so each day of a century has its own sum before the remainder is taken. For
    // 03-15-2024 the sum is 15 + 93 + 8928 = 9036, the remainder by 97 is 15 and s is 1.15, which
    // makes the first amount 14375.00.
    const double s = 1.0 + (day + month * 31 + (year % 100) * 372) % 97 / 100.0;   // 1.00 .. 1.96
    const double marginRisk = 12500 * s, cashExposure = 8000 * s, shortRisk = 4500 * s;
    const double totalRisk = marginRisk + cashExposure + shortRisk;
    return {Amount(marginRisk),      Amount(cashExposure),  Amount(shortRisk),       Amount(totalRisk),
            Amount(3200 * s),        Amount(-1200 * s),     Amount(850.25 * s),      Amount(-15000 * s),
            Amount(100000 * s),      Amount(42000 * s),     Amount(0),               Amount(0),
            Amount(0),               Amount(61000 * s),     Amount(150000 * s),      Amount(300000 * s),
            Amount(95000 * s)};
}

std::vector<std::string> ComposeAccountHistoryAnswer(const SimAccountHistoryQuery& q, const std::string& sessionAccount) {
    std::vector<std::string> out;
    if (sessionAccount.empty() || q.account != sessionAccount) return out;
    auto add = [&](char kind, const std::vector<std::string>& fields) {
        // A message that cannot be composed is left out and the others still go.
        if (auto f = ComposeAccountMessage(kind, fields)) out.push_back(*f);
    };
    if (q.kind == 'V') {
        add('e', AccountHistoryFigures(q.year, q.month, q.day));
    } else {
        // Gives 4 to 10 trades, so `trades - 2` stays positive and there is at least one loser.
        // Day 15 gives 5 trades, 3 winners and 2 losers.
        const int trades = 4 + q.day % 7;
        const int winners = trades * 3 / 4, losers = trades - winners;
        add('s', {std::to_string(trades), Amount(125.5 * trades), Amount(4.95 * trades), std::to_string(trades - 2),
                  Amount(90.25 * (trades - 2))});
        add('i', {std::to_string(winners), Amount(210.0 * winners), Amount(480.0), std::to_string(losers),
                  Amount(-95.5 * losers), Amount(-160.0)});
        // Splits the trades into two groups whose counts add up to the totals above; the first
        // group takes the odd one. 5 trades become 3 and 2, and 3 winners become 2 and 1.
        add('p', {std::to_string(trades / 2 + trades % 2), std::to_string(winners / 2 + winners % 2), Amount(64.75),
                  std::to_string(trades / 2), std::to_string(winners / 2), Amount(-12.5)});
    }
    return out;
}
