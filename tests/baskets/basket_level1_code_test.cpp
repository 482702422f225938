// The basket window reads the instrument class from the third letter of a Level I record's code.
// US stock quotes carry a one-letter code ("Q"): the missing letter is a blank, so stock lines
// still take their stock fields.
#include <gtest/gtest.h>

#include <string>

#include "baskets/Baskets.h"
#include "tests/baskets/baskets_fixture.h"
#include "trading/BasketStore.h"

namespace {

using baskettest::BasketsWindowTest;

class BasketLevel1Code : public BasketsWindowTest {
protected:
    BasketLevel1Code() : BasketsWindowTest(31999, "BasketLevel1CodeTest") {}
};

TEST_F(BasketLevel1Code, StockFieldsAreTakenWhateverTheLengthOfTheCode) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ShownName(), "DEMO");
    struct Case {
        const char* code;
        char listing;
    };
    for (const Case c : {Case{"Q", 'Q'}, Case{"N ", 'N'}, Case{"A  ", 'A'}}) {
        SCOPED_TRACE(c.code);
        Feed(w, baskettest::Level1("USMSFT", c.code,
                                   {{6, "25.5"}, {7, "25.4"}, {8, "25.6"}, {21, "SFX"}, {22, "TXT"}, {23, "T"}, {24, "7.5"}}));
        const CBasketLine l = Line("DEMO", 0);
        EXPECT_EQ(l.listingCode, c.listing);
        EXPECT_DOUBLE_EQ(l.last, 25.5);
        EXPECT_STREQ(l.stockText, "T");
        EXPECT_STREQ(l.symbolSuffix, "SFX");
        EXPECT_STREQ(l.secondText, "TXT");
        EXPECT_DOUBLE_EQ(l.quoteValue, 7.5);
        // Another record resets what the next one must set again.
        Store().WithBaskets([](CSymbolArrayMap::Map& map) {
            CBasketLine& line = *map.at("DEMO")->Items().front();
            CBasketLine::SetText(line.stockText, " ");
            CBasketLine::SetText(line.symbolSuffix, "");
            line.quoteValue = 0;
        });
    }
}

}  // namespace
