/*
 * Builds one whole cycle of top-list frames for three markets, five rankings each, from the feed's
 * day quotes. Cycle nudges every symbol once, takes one set of quotes per market and ranks that
 * same set five ways, so the lists of a cycle agree with each other. The nudges stay in movers_
 * between calls, so successive cycles drift instead of starting afresh, and the results depend on
 * the seed and on how many cycles ran before.
 */
#include "sim/TopLists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/MarketData.h"
#include "sim/MarketFeed.h"

namespace {

struct Quote {
    std::string symbol;
    double last = 0, change = 0, percent = 0;
    int64_t volume = 0;
};

std::string Money(double v) {
    char buf[32];
    // Adding 0.0 turns a negative zero into a plain one: -0.004 rounds to -0.0 and would otherwise
    // print as "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100.0) / 100.0 + 0.0);
    return buf;
}

}  // namespace

CSimTopLists::CSimTopLists(uint64_t seed) : rng_(seed ^ 0x70901157ULL) {}

const std::vector<std::string>& CSimTopLists::Symbols(char market) {
    static const std::vector<std::string> kNasdaq = {
        "MSFT", "AAPL", "INTC", "CSCO", "ORCL", "AMZN", "QCOM", "AMGN", "DELL", "SBUX", "ADBE", "EBAY", "YHOO",
        "NVDA", "GILD", "COST", "BIDU", "NFLX", "AMAT", "MU",   "TXN",  "ADP",  "INTU", "PCAR", "PAYX"};
    static const std::vector<std::string> kNyse = {"IBM", "GE",  "KO",  "XOM", "JNJ", "PG",  "WMT", "DIS", "MCD",
                                                   "BA",  "CAT", "MMM", "HD",  "PFE", "MRK", "T",   "VZ",  "CVX",
                                                   "JPM", "C",   "BAC", "GS",  "NKE", "UNP", "F"};
    static const std::vector<std::string> kAmex = {"SPY", "GLD", "IWM", "EEM", "XLF", "QQQ", "DIA", "SLV", "USO",
                                                   "XLE", "GDX", "EFA", "TLT", "XLK", "XLV", "XLI", "VNQ", "IAU",
                                                   "SDS", "UNG", "EWJ", "XLU", "OIH", "SMH", "FXI"};
    // Any letter other than 'A' or 'N' gets the Nasdaq list.
    return market == 'A' ? kAmex : market == 'N' ? kNyse : kNasdaq;
}

std::vector<std::string> CSimTopLists::Cycle(CMarketFeed& feed, const std::string& time) {
    std::vector<std::string> out;
    out.reserve(3 * 5 * kRows);
    // AMEX last, its price losers last of all: that row 19 ends the cycle.
    for (const char market : {'Q', 'N', 'A'}) {
        std::vector<Quote> quotes;
        for (const std::string& symbol : Symbols(market)) {
            Mover& m = movers_[symbol];
            const CMarketFeed::DayQuote day = feed.Day("US" + symbol);
            // Zero marks a symbol not seen before; the starting volume is at least 50,000, so this
            // draw happens once per symbol.
            if (m.volume == 0) m.volume = static_cast<int64_t>(100 * (500 + rng_() % 20000));
            // A step from -0.10 to +0.10 in whole cents, added to the earlier ones; the feed's own
            // price is not moved.
            m.offset += (static_cast<double>(rng_() % 21) - 10.0) / 100.0;
            m.volume += static_cast<int64_t>(100 * (rng_() % 50));
            Quote q;
            q.symbol = symbol;
            q.last = std::max(0.01, day.last + m.offset);
            q.change = q.last - day.previousClose;
            // With a last of 10.50 and a previous close of 10.00 this gives 5.0; without a
            // previous close it stays 0 rather than dividing by zero.
            q.percent = day.previousClose > 0 ? q.change / day.previousClose * 100.0 : 0.0;
            q.volume = m.volume;
            quotes.push_back(std::move(q));
        }
        for (const char list : {'G', 'L', 'W', 'V', 'S'}) {
            // Each ranking starts from a fresh copy, so the stable sort leaves ties in Symbols
            // order, not in the previous list's order.
            std::vector<Quote> sorted = quotes;
            std::stable_sort(sorted.begin(), sorted.end(), [list](const Quote& a, const Quote& b) {
                switch (list) {
                    case 'G': return a.percent > b.percent;
                    case 'L': return a.percent < b.percent;
                    case 'W': return a.change > b.change;
                    case 'S': return a.change < b.change;
                    default: return a.volume > b.volume;
                }
            });
            for (int row = 0; row < kRows && row < static_cast<int>(sorted.size()); ++row) {
                const Quote& q = sorted[static_cast<size_t>(row)];
                CTopListMsg m;
                m.list = list;
                m.row = row;
                m.symbol = q.symbol;
                m.market = market;
                m.texts = {time, Money(q.last), Money(q.change), Money(q.percent) + "%", std::to_string(q.volume)};
                // A row that cannot be composed is left out, and later rows keep their numbers.
                if (const auto frame = ComposeTopList(m)) out.push_back(*frame);
            }
        }
    }
    return out;
}
