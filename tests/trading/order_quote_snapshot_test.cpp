// The quote snapshot of the order windows and the European box's order settings.
#include "trading/QuoteSnapshot.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Blank means zero numbers and empty texts but USD as the currency. Of the counters only the
// elements 0 and 3 are looked at.
void ExpectBlank(const CQuoteSnapshot& q) {
    for (double v : {q.open, q.high, q.low, q.previousClose, q.last, q.vwap, q.bid, q.ask, q.futuresPrice1,
                     q.futuresPrice2, q.settlementPrice1, q.settlementPrice2})
        EXPECT_EQ(v, 0.0);
    for (int v : {q.bidSize, q.askSize, q.volume, q.futuresNumber1, q.futuresNumber2, q.settlementFlag1,
                  q.settlementFlag2, q.counters[0], q.counters[3]})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(q.listingExchange, 0);
    EXPECT_EQ(q.futuresCode, 0);
    EXPECT_STREQ(q.text1, "");
    EXPECT_STREQ(q.text3, "");
    EXPECT_TRUE(q.description.empty());
    EXPECT_STREQ(q.GetCurrency(), "USD");
}

TEST(QuoteSnapshot, FreshAndResetAreBlankButTheFuturesSpareCharacterStays) {
    CQuoteSnapshot q;
    ExpectBlank(q);
    q.bid = 10.1;
    q.ask = 10.2;
    q.volume = 5000;
    q.listingExchange = 'Q';
    q.settlementFlag1 = 1;
    q.counters[3] = 9;
    q.description = "E-mini";
    std::snprintf(q.text2, sizeof q.text2, "%s", "x");
    q.SetCurrency("EUR");
    q.spareChar1 = 'k';
    // Code that reuses a snapshot after Reset must set spareChar1 itself, as the old value is
    // still there.
    q.Reset();
    ExpectBlank(q);
    EXPECT_EQ(q.spareChar1, 'k');
}

TEST(QuoteSnapshot, CurrencyIsCutToItsWidth) {
    CQuoteSnapshot q;
    // Ten letters go in and seven come out: a long currency is cut, not refused.
    q.SetCurrency("ABCDEFGHIJ");
    EXPECT_STREQ(q.GetCurrency(), "ABCDEFG");
}

TEST(EuroBoxState, StartValues) {
    // The period starts at 3, unlike the zero price and quantity. The character fields start as a
    // space, so a test for "not set" must compare with ' ' and not with NUL.
    CEuroBoxState s;
    EXPECT_EQ(s.tifPeriod, 3);
    EXPECT_EQ(s.tif, ' ');
    EXPECT_EQ(s.flag, ' ');
    EXPECT_STREQ(s.route, "");
    EXPECT_STREQ(s.orderId, "");
    EXPECT_EQ(s.price, 0.0);
    EXPECT_EQ(s.quantity, 0);
}

}  // namespace
