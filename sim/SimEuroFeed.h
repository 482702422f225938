#pragma once
// The European markets of the simulated main server: keys of the markets FR, NL and BE
// (Euronext, route "ENXT") and DE (Xetra, route "XTRA").
//
// Such a key walks in euros on a tick that suits its price, trades in sizes that are not round
// lots, and its Level I is what the European order boxes read: the class field (field 1) is the
// exchange letter ('E' Euronext, 'X' Xetra), the decimals and a blank class; field 20 the name,
// 21 the exchange suffix that orders on the key's route carry after '|' (".PA" goes out as
// "FRXYZ|PA"), 22 the ISIN, 23 the short-sale indicator, 24 the VWAP, 25 "TEUR". "A,6" gives the
// European five-level book ('8' of net/MarketData.h): snapshot rows of both sides, the end
// marker, then level updates that follow the walk.
//
// The CMarketFeed members that make the frames are in SimEuroFeed.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/OrderProtocol.h"

// A key of FR, NL, BE or DE with a symbol after the market code.
bool IsEuroKey(std::string_view key);
// "ENXT" for FR, NL and BE keys, "XTRA" for DE keys, nullptr for any other.
const char* EuroRouteOf(std::string_view key);
// Level I field 21 (".PA", ".AS", ".BR", ".DE") and field 22 (an ISIN made from the key).
std::string EuroSymbolSuffix(std::string_view key);
std::string EuroIsin(std::string_view key);
// Level I field 23: 'T' (no short sale) for symbols beginning "NS", '4' (short exempt) for
// symbols beginning "SX", 0 (none) for the rest.
char EuroShortSaleCode(std::string_view key);
// The price step of a European stock at `price` (the band of a liquid share: 0.001 below 10,
// then 0.002, 0.005, 0.01, 0.02 and 0.05 from 200).
double EuroTick(double price);

// An order on ENXT or XTRA must be of a key of that route's markets and carry the key's suffix
// after '|'; orders on other routes pass.
bool EuroOrderRouteOk(const COrderRequest& r);

// The demo account's Euronext holding: 200 FRXYZ, cash long.
struct SimAccountBook;
void AddEuroPositions(SimAccountBook& book);

// The volumes and participants of one European book, rows 0..4 (the prices stand in the feed's
// levels, where the walk respects them), and the rows whose update has not gone out yet.
struct SimEuroBook {
    static constexpr int kRows = 5;
    int64_t bidVolume[kRows] = {}, askVolume[kRows] = {};
    int bidOrders[kRows] = {}, askOrders[kRows] = {};
    uint8_t pending[kRows] = {};  // 1 bid side, 2 ask side
    bool made = false;
};
