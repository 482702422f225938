// The exchange-rate table: its start values, base currency and rate lookups, and the reading
// of the downloaded rates file.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "trading/ExchangeRates.h"

namespace {

class ExchangeRatesTest : public ::testing::Test {
protected:
    void SetUp() override { m.Reset(); }
    void TearDown() override { std::remove(path.c_str()); }

    void WriteFile(const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    CExchangeRateMatrix m;
    // One file per test and process: ctest runs the tests of this suite side by side.
    std::string path = ::testing::TempDir() + "kv_currency_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
};

TEST_F(ExchangeRatesTest, StartsAtOneWithUsdBaseAndFallsBackToUsd) {
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(m.GetRateAt(r, c), 1.0) << r << "," << c;
    EXPECT_EQ(m.GetBaseIndex(), 0);

    m.SetRateAt(0, 0, 1.0);
    m.SetRateAt(0, 5, 0.009);  // JPY into USD
    m.SetRateAt(3, 0, 0.9);    // USD into EUR
    m.SetRateAt(3, 5, 0.008);  // JPY into EUR
    double rate = 0;
    m.GetRate("JPY", rate);
    EXPECT_DOUBLE_EQ(rate, 0.009);
    // Codes outside the table, also in another case, read the USD column.
    for (const char* code : {"usd", "HKD", "", "JPYX", "jpy"}) EXPECT_DOUBLE_EQ(m.GetRate(code), 1.0) << code;

    m.SetBaseCurrency("EUR");
    EXPECT_EQ(m.GetBaseIndex(), 3);
    EXPECT_DOUBLE_EQ(m.GetRate("JPY"), 0.008);
    EXPECT_DOUBLE_EQ(m.GetRate("hkd"), 0.9);
    m.SetBaseCurrency("eur");  // not a code: USD becomes the base
    EXPECT_EQ(m.GetBaseIndex(), 0);
    m.SetBaseCurrency("EUR");
    m.SetBaseCurrency("HKD");
    EXPECT_EQ(m.GetBaseIndex(), 0);

    EXPECT_EQ(m.GetRateAt(7, 0), 0.0);
    m.SetRateAt(-1, 0, 5.0);  // ignored
    EXPECT_EQ(std::string(CExchangeRateMatrix::CodeAt(6)), "CHF");
    EXPECT_EQ(std::string(CExchangeRateMatrix::CodeAt(7)), "");
}

TEST_F(ExchangeRatesTest, FileFillsTheCellsItNamesByHeaderAndRowCodes) {
    m.SetRateAt(6, 6, 7.0);  // a cell the file does not name
    // The header puts USD in field 3 and an unknown code in field 2; lines end with CR LF as
    // the download server writes them, the last line has no line end; the HKD line is skipped
    // whole, the CAD line is short, the AUD line holds text that is no number.
    WriteFile(
        "Code,GBP,HKD,USD,EUR,AUD,JPY,CHF\r\n"
        "EUR,0.85,9.9,0.92,1,1.6,150.5,0.97\r\n"
        "HKD,1,2,3,4,5,6,7\r\n"
        "CAD,0.58\r\n"
        "AUD,abc,1,nan,1e999,1,1,1\r\n"
        "CHF,1.1,0,1.05,1.02,1.7,160,1");
    ASSERT_TRUE(m.LoadCurrencyCsv(path));

    EXPECT_DOUBLE_EQ(m.GetRateAt(3, 0), 0.92);   // EUR row, USD column (header field 3)
    EXPECT_DOUBLE_EQ(m.GetRateAt(3, 1), 0.85);
    EXPECT_DOUBLE_EQ(m.GetRateAt(3, 5), 150.5);
    EXPECT_DOUBLE_EQ(m.GetRateAt(3, 6), 0.97);   // the column before the CR
    EXPECT_DOUBLE_EQ(m.GetRateAt(2, 1), 0.58);   // CAD: only the field it has
    EXPECT_DOUBLE_EQ(m.GetRateAt(2, 0), 1.0);
    EXPECT_DOUBLE_EQ(m.GetRateAt(4, 1), 0.0);    // not a number
    EXPECT_DOUBLE_EQ(m.GetRateAt(4, 0), 0.0);    // "nan" is not a rate
    EXPECT_DOUBLE_EQ(m.GetRateAt(4, 3), 0.0);    // out of range
    EXPECT_DOUBLE_EQ(m.GetRateAt(6, 0), 1.05);
    EXPECT_DOUBLE_EQ(m.GetRateAt(6, 6), 1.0);    // last line without a line end
    EXPECT_DOUBLE_EQ(m.GetRateAt(0, 0), 1.0);    // no USD line
    for (int c = 0; c < 7; ++c) EXPECT_DOUBLE_EQ(m.GetRateAt(5, c), 1.0);  // no JPY line

    m.SetBaseCurrency("EUR");
    EXPECT_DOUBLE_EQ(m.GetRate("USD"), 0.92);
}

TEST_F(ExchangeRatesTest, MissingOrEmptyFileChangesNothing) {
    m.SetRateAt(1, 2, 3.0);
    EXPECT_FALSE(m.LoadCurrencyCsv(path + ".absent"));
    WriteFile("");
    EXPECT_TRUE(m.LoadCurrencyCsv(path));
    WriteFile("USD,GBP\n");  // a header without rate lines
    EXPECT_TRUE(m.LoadCurrencyCsv(path));
    EXPECT_DOUBLE_EQ(m.GetRateAt(1, 2), 3.0);
    EXPECT_DOUBLE_EQ(m.GetRateAt(0, 1), 1.0);
}

TEST_F(ExchangeRatesTest, OverlongFieldsAreCutAndDoNotMatchACode) {
    m.LoadCurrencyText("x," + std::string(100, 'G') + "GBP,USD\nUSD,5,6\n" + std::string(70, 'U') + ",7,8\n");
    EXPECT_DOUBLE_EQ(m.GetRateAt(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(m.GetRateAt(0, 0), 6.0);
}

}  // namespace
