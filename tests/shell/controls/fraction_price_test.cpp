// Futures prices in fraction notation: compact text, display text and doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "shell/controls/FractionPrice.h"

namespace {

TEST(FractionPriceTest, Parse) {
    const struct {
        const char* text;
        char code;
        double value;
    } cases[] = {
        {"10516", 'c', 105.5},
        {"1", 'c', 0.03125},              // shorter than the count: the whole part is 0
        {"105 16", 'c', 1.15625},         // only the digits before the blank are read
        {"105.5", 'c', 1.15625},
        {"  +10516", 'c', 105.5},
        {"-10516", 'c', -105.5},          // negative whole part and remainder
        {"", 'c', 0.0},
        {"x1", 'c', 0.0},
        {"9907", 'a', 99.875},
        {"9915", 'b', 99.9375},
        {"112", 'e', 0.3515625},          // 11.25/32
        {"115", 'e', 0.359375},
        {"117", 'e', 0.3671875},          // 11.75/32
        {"105112", 'e', 105.3515625},
        {"112", 'd', 0.35},
        {"112", 'f', 0.35},
        {"99999999999", 'c', 21474837.46875},   // held at the int range
        {"105.5", ' ', 105.5},
        {"105.5", 'g', 105.5},
        {" -0.25x", '7', -0.25},
        {"abc", ' ', 0.0},
    };
    for (const auto& c : cases) {
        double v = -1.0;
        ParseFractionPrice(c.text, v, c.code);
        EXPECT_NEAR(v, c.value, 1e-12) << '"' << c.text << "\" code " << c.code;
        EXPECT_NEAR(ParseFractionPrice(c.text, c.code), c.value, 1e-12) << c.text;
    }
}

TEST(FractionPriceTest, FormatDisplayAndCompact) {
    const struct {
        double value;
        int sign;
        char code;
        const char* display;
        const char* compact;
    } cases[] = {
        {105.5, 1, 'c', "105 16", "10516"},
        {0.3515625, 1, 'e', "0 112", "0112"},
        {0.3671875, 1, 'e', "0 117", "0117"},
        {0.999, 1, 'a', "0 07", "007"},          // truncated, never rounded
        {1.125, -1, 'a', "-1 01", "-101"},       // the sign goes on the whole part only
        {99.9375, 1, 'b', "99 15", "9915"},
        {105.5, 1, 'd', "105 160", "105160"},
        {2.0, 1, 'f', "2 000", "2000"},
        {105.25, 1, ' ', "105.2500000", "105.2500000"},
        {-3.5, -1, 'g', "-3.5000000", "-3.5000000"},   // decimal: the sign is not used
        {std::nan(""), 1, 'c', "0 00", "000"},
        {1e12, 1, 'c', "2147483647 00", "214748364700"},
        // Under one point a loss keeps its minus; nothing at all stays unsigned.
        {0.0375, -1, 'c', "-0 01", "-001"},
        {-0.0375, 1, 'c', "-0 01", "-001"},
        {-1.125, 1, 'a', "-1 01", "-101"},
        {0.0, -1, 'c', "0 00", "000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFractionPrice(c.value, c.sign, c.code), c.display) << c.value << ' ' << c.code;
        EXPECT_EQ(FormatFractionPriceCompact(c.value, c.sign, c.code), c.compact) << c.value << ' ' << c.code;
    }
}

TEST(FractionPriceTest, ParsedTextFormatsBackToItsDigits) {
    for (const char* text : {"10516", "10531", "10500", "9907"})
        EXPECT_EQ(FormatFractionPriceCompact(ParseFractionPrice(text, 'c'), 1, 'c'), text);
    for (const char* text : {"105000", "105112", "105115", "105117", "105317"})
        EXPECT_EQ(FormatFractionPriceCompact(ParseFractionPrice(text, 'e'), 1, 'e'), text);
}

TEST(FractionPriceTest, BufferFormsStayInsideTheBuffer) {
    char buf[5];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(FormatFractionPrice(105.5, buf, sizeof buf, 1, 'c'), 4u);
    EXPECT_STREQ(buf, "105 ");
    EXPECT_EQ(FormatFractionPriceCompact(105.5, buf, sizeof buf, 1, 'c'), 4u);
    EXPECT_STREQ(buf, "1051");
    char big[32];
    EXPECT_EQ(FormatFractionPrice(1e300, big, sizeof big, 1, ' '), 31u);   // "%.7f" of 1e300 is 309 chars
    EXPECT_EQ(std::strlen(big), 31u);
    EXPECT_EQ(FormatFractionPrice(1.0, big, 0, 1, 'c'), 0u);
}

TEST(FractionPriceTest, InsertFractionBlank) {
    const struct {
        const char* in;
        char code;
        const char* out;
    } cases[] = {
        {"10516", 'c', "105 16"}, {"16", 'c', "16"},      {"116", 'a', "1 16"},
        {"105112", 'e', "105 112"}, {"112", 'e', "112"},  {"1112", 'd', "1 112"},
        {"10516", ' ', "10516"},  {"10516", 'g', "10516"}, {"", 'c', ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        InsertFractionBlank(s, c.code);
        EXPECT_EQ(s, c.out) << c.in << ' ' << c.code;
    }
}

TEST(FractionPriceTest, TrimDecimals) {
    const struct {
        const char* in;
        int digits;
        const char* out;
    } cases[] = {
        {"105.2500000", 2, "105.25"}, {"105.2500000", 0, "105."}, {"105.2500000", 7, "105.2500000"},
        {"105.2500000", 8, "105.2500000"}, {"105.2500000", -3, "105."}, {"0.5", 0, "0.5"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(TrimDecimals(s, c.digits), c.out) << c.in << ' ' << c.digits;
    }
}

TEST(FuturesNotationTest, QuotesAreReadInTheNotationTheirContractsRecordNamed) {
    ForgetFuturesNotations();
    // Nothing known yet: no value, never the raw text.
    EXPECT_EQ(FuturesQuotePrice("USZBZ6", "", "10508"), 0.0);
    EXPECT_EQ(FuturesQuotePrice("USZBZ6", "C F", "10508"), 0.0);
    const struct {
        const char* descriptor;
        char named;
    } descriptors[] = {
        {"CcF", 'c'}, {"OdF", 'd'}, {" bF", 'b'}, {"CfF", 'f'}, {"CaF", 'g'}, {"CgF", 'g'}, {"CiF", 'g'},
        {"C2F", 'g'}, {"C", 0},     {"", 0},      {"C F", 0},   {"CjF", 0},   {"CAF", 0},
    };
    for (const auto& d : descriptors) EXPECT_EQ(FuturesNotationOfDescriptor(d.descriptor), d.named) << d.descriptor;

    // A record names 32nds; later quotes that name nothing are read so too.
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "CcF", "10508"), 105.25);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "", "10509"), 105.28125);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "C", "10516"), 105.5);
    EXPECT_EQ(FuturesFractionCode("USZBZ6"), 'c');
    // Another contract is its own; a decimal one reads decimals.
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USESZ6", "C2F", "6001.25"), 6001.25);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USESZ6", "", "6001.5"), 6001.5);
    EXPECT_EQ(FuturesFractionCode("USESZ6"), 0);
    EXPECT_EQ(FuturesNotation("USESZ6"), 'g');
    // A contract that changes its notation is read in the new one; not a number is no value.
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "CgF", "105.5"), 105.5);
    EXPECT_EQ(FuturesQuotePrice("USZBZ6", "", "abc"), 0.0);
    // A full record that names nothing makes a contract not known yet decimal, and only that.
    EXPECT_EQ(FuturesQuotePrice("USCLZ6", "  F", "71.5"), 0.0);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USCLZ6", "  F", "71.5", true), 71.5);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "  F", "105.5", true), 105.5);
    EXPECT_EQ(FuturesQuotePrice("USZCZ6", "CcF", "10516"), 105.5);
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZCZ6", "  F", "10516", true), 105.5);
    EXPECT_EQ(FuturesQuotePrice("USZBZ6", "", "inf"), 0.0);
    // The price step: the fraction code's, else the one the record states.
    EXPECT_DOUBLE_EQ(FuturesTickSize("CcF", 0.01), 1.0 / 32);
    EXPECT_DOUBLE_EQ(FuturesTickSize("CaF", 0.01), 1.0 / 8);
    EXPECT_DOUBLE_EQ(FuturesTickSize("C2F", 0.25), 0.25);
    EXPECT_DOUBLE_EQ(FuturesTickSize("", 0.25), 0.25);
    ForgetFuturesNotations();
    EXPECT_EQ(FuturesNotation("USZBZ6"), 0);
}

TEST(FuturesNotationTest, TheTableIsBoundedAndAFurtherContractIsStillReadByItsOwnDescriptor) {
    ForgetFuturesNotations();
    for (size_t i = 0; i < kMaxFuturesNotations; ++i) NoteFuturesNotation("S" + std::to_string(i), "CcF");
    EXPECT_DOUBLE_EQ(FuturesQuotePrice("USZBZ6", "CcF", "10516"), 105.5);
    EXPECT_EQ(FuturesQuotePrice("USZBZ6", "", "10516"), 0.0);
    EXPECT_EQ(FuturesNotation("S0"), 'c');
    ForgetFuturesNotations();
}

// What a futures window keeps of its contract's format comes from the same table: a window
// whose own record has not come yet reads a quote as every other window does.
TEST(FuturesNotationTest, AWindowsReadingFollowsTheTableAndKeepsItsOwnWhileNothingIsKnown) {
    ForgetFuturesNotations();
    EXPECT_EQ(FuturesReadingCode("USZBZ6", ""), 0);
    EXPECT_EQ(FuturesReadingCode("USZBZ6", "C F"), 0);
    // Any quote's descriptor names it: a trade's as well as a record's.
    EXPECT_EQ(FuturesReadingCode("USZBZ6", "CcF"), 'c');
    EXPECT_EQ(FuturesReadingCode("USZBZ6", ""), 'c');
    EXPECT_EQ(FuturesReadingCode("USESZ6", "C2F"), ' ');
    EXPECT_EQ(FuturesReadingCode("USCLZ6", "  F", true), ' ');
    // 'a' contracts are quoted in decimals in every window.
    EXPECT_EQ(FuturesReadingCode("USXAZ6", "CaF"), ' ');

    const struct {
        const char* text;
        char code;
        double value;
        const char* shown;
    } cases[] = {
        {"10508", 'c', 105.25, "105 08"}, {"10508", ' ', 10508.0, "10508"},     {"105125", 'd', 105.390625, "105 125"},
        {"105127", 'e', 105.3984375, "105 127"}, {"6001.25", ' ', 6001.25, "6001.25"}, {"", 'c', 0.0, ""},
        {"1e999", ' ', 0.0, "1e999"},    {"08", 'c', 0.25, "08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadFuturesPrice(c.text, c.code), c.value);
        EXPECT_EQ(FuturesPriceText(c.text, c.code), c.shown);
    }
    ForgetFuturesNotations();
}

// The chart server's whole numbers: under the divisors of 32nds and finer they read as the
// same digits do under the fraction codes; 8 and 16 count as the chart server sends them.
TEST(FractionPriceTest, ChartServerPricesReadAsTheFractionCodesDo) {
    const struct {
        char code;
        const char* text;
    } same[] = {{'c', "10508"}, {'c', "10531"}, {'d', "105125"}, {'e', "105127"}, {'e', "105122"},
                {'e', "105000"}, {'f', "105317"}, {'c', "-10508"}};
    for (const auto& c : same) {
        SCOPED_TRACE(c.text);
        const int divisor = ChartPriceDivisor(c.code);
        EXPECT_DOUBLE_EQ(DecodeChartFractionPrice(std::stod(c.text), divisor), ParseFractionPrice(c.text, c.code));
    }
    EXPECT_EQ(ChartPriceDivisor('a'), 8);
    EXPECT_EQ(ChartPriceDivisor('b'), 16);
    EXPECT_EQ(ChartPriceDivisor('f'), 256);
    EXPECT_EQ(ChartPriceDivisor('g'), 1);
    EXPECT_EQ(ChartPriceDivisor(' '), 1);
    EXPECT_DOUBLE_EQ(DecodeChartFractionPrice(1053, 8), 105 + 3 * 0.25 / 8);
    EXPECT_DOUBLE_EQ(DecodeChartFractionPrice(10516, 16), 105.5);
    EXPECT_DOUBLE_EQ(DecodeChartFractionPrice(105.25, 1), 105.25);
}

}  // namespace

namespace {

// A decimal contract's decimals: named by a digit, kept through quotes that name 'g' or
// nothing, taken back by a fraction code; its prices shown with them, or as they came before.
TEST(FuturesNotationTest, TheDecimalsAContractsQuotesNameAreKeptForItsPrices) {
    ForgetFuturesNotations();
    EXPECT_EQ(FuturesDecimals("USESZ6"), -1);
    EXPECT_EQ(FuturesDecimalText("USESZ6", 6026.0, "6026"), "6026");
    NoteFuturesNotation("USESZ6", "C2F", true);
    for (const char* later : {"CgF", "C F", ""}) NoteFuturesNotation("USESZ6", later);
    EXPECT_EQ(FuturesDecimals("USESZ6"), 2);
    EXPECT_EQ(FuturesDecimalText("USESZ6", 6026.0, "6026"), "6026.00");
    EXPECT_EQ(FuturesDecimalText("USESZ6", 6026.25, "6026.25"), "6026.25");
    NoteFuturesNotation("USESZ6", "C0F");
    EXPECT_EQ(FuturesDecimalText("USESZ6", 6026.0, "6026.0"), "6026");
    NoteFuturesNotation("USESZ6", "CcF");
    EXPECT_EQ(FuturesDecimals("USESZ6"), -1);
    ForgetFuturesNotations();
}

}  // namespace
