#pragma once
// The main server's top lists: the 'T' rows of the fifteen top-20 lists (NASDAQ NNM, NYSE and
// AMEX x percentage gainers and losers, price gainers and losers, top volumes), made from a
// fixed set of symbols per market priced by the feed's day and moved a little each cycle. A
// cycle sends every list in full, AMEX price losers last, so its row 19 is the cycle's last
// frame, after which the client refreshes its top lists windows.
//
// Not thread-safe: it belongs to the simulator's network thread, with the feed.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class CMarketFeed;

class CSimTopLists {
public:
    static constexpr int kRows = 20;

    explicit CSimTopLists(uint64_t seed);

    // The 300 frames of one cycle, `time` ("HH:MM:SS") in each row.
    std::vector<std::string> Cycle(CMarketFeed& feed, const std::string& time);
    // The symbols (without the "US" market code) of market 'Q', 'N' or 'A'.
    static const std::vector<std::string>& Symbols(char market);

private:
    struct Mover {
        double offset = 0;     // from the feed's last price, in dollars
        int64_t volume = 0;
    };
    std::mt19937_64 rng_;
    std::map<std::string, Mover> movers_;
};
