// Reference tables and helpers: the futures products file, the currency file's arrival, the
// money format and the routes a listing market allows.
#include "shell/ReferenceData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "net/FieldHelpers.h"
#include "platform/base/File.h"
#include "shell/controls/SessionState.h"
#include "trading/ExchangeRates.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder with the connection log open in it.
class RefDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_refdata_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        g_ConnectionLog.Open(Path("ConnectionStatus.txt"), pf::LogStream::Mode::Truncate);
        g_FuturesProducts.RemoveAll();
    }
    void TearDown() override {
        g_ConnectionLog.Close();
        g_FuturesProducts.RemoveAll();
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    std::string Log() const { return pf::ReadFileText(Path("ConnectionStatus.txt")).value_or(""); }

    fs::path dir_;
};

TEST(FuturesMonths, MaskFromTheMonthsField) {
    struct Case {
        const char* field;
        uint16_t mask;
    } const cases[] = {
        {"3-6-9-12-", 0x0924},         // March, June, September, December
        {"1-2-13-", 0x0003},           // 13 is no month
        {"*3-*6-", 0x0024},            // '*' is ignored
        {"3-6-9-12", 0x0924},          // the last number needs no '-'
        {"1-2-3-4-5-6-7-8-9-10-11-12-", 0x0FFF},
        {"0-", 0},                     // outside 1..12
        {"", 0},
        {"---", 0},
        {"99999999999999999999-", 0},  // a huge number counts for nothing, without overflow
        {"1x2-5-", 0x0011},            // a number ends at the first other character
        {"abc-", 0},                   // not numeric: 0
        {" 4-", 0x0008},               // blanks before a number
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFuturesMonths(c.field), c.mask) << c.field;
}

TEST(FuturesInfo, TakesOnlyLinesWithTypeMonthsAndExchange) {
    const std::string text =
        "ES,E-mini S&P 500,S&P,CME,3-6-9-12-,E,32\n"
        "XX,Bad type,,CME,3-,X,00\n"          // type not E or F
        "NM,No months,,CBOT,13-,F,00\n"        // mask 0
        "NE,No exchange,,,3-,F,00\n"           // empty exchange
        "\n"
        "CL,Crude,Light,NYMEX,1-2-3-,F,8th\r\n"  // CRLF, more than two format characters
        "SHORT,OnlyName\n";                    // missing fields
    int skipped = -1;
    const auto products = ParseFuturesInfo(text, &skipped);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(skipped, 4);
    const CFuturesProduct& es = products[0];
    EXPECT_EQ(es.m_strCode, "ES");
    EXPECT_EQ(es.m_strName1, "E-mini S&P 500");
    EXPECT_EQ(es.m_strName2, "S&P");
    EXPECT_EQ(es.m_strExchange, "CME");
    EXPECT_EQ(es.m_nMonthMask, 0x0924);
    EXPECT_EQ(es.m_cType, 'E');
    EXPECT_EQ(es.m_cFormat[0], '3');
    EXPECT_EQ(es.m_cFormat[1], '2');
    EXPECT_TRUE(es.HasMonth(12));
    EXPECT_FALSE(es.HasMonth(1));
    const CFuturesProduct& cl = products[1];
    EXPECT_EQ(cl.m_cFormat[0], '8');
    EXPECT_EQ(cl.m_cFormat[1], 't');
    EXPECT_EQ(cl.m_cType, 'F');
    EXPECT_EQ(cl.m_nMonthMask, 0x0007);
}

TEST(FuturesInfo, OverLongFieldsAreCutToTheirWidths) {
    const std::string code(20, 'C'), name(100, 'N'), exchange(400, 'X');
    // The months field keeps 48 characters: a month written after them is not read.
    const std::string months = std::string(46, '*') + "1-" + "2-";
    const auto products = ParseFuturesInfo(code + "," + name + "," + name + "," + exchange + "," + months + ",FX,ABCD\n");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].m_strCode, std::string(8, 'C'));
    EXPECT_EQ(products[0].m_strName1.size(), 64u);
    EXPECT_EQ(products[0].m_strName2.size(), 64u);
    EXPECT_EQ(products[0].m_strExchange.size(), 250u);
    EXPECT_EQ(products[0].m_cType, 'F');   // one character of the type field

    const auto lineCut = ParseFuturesInfo("A,n,n,EX," + months + ",E,00\n");
    ASSERT_EQ(lineCut.size(), 1u);
    EXPECT_EQ(lineCut[0].m_nMonthMask, 0x0001);

    // A line past 1,023 characters is cut there; its rest is not read as a line of its own.
    const auto tooLong = ParseFuturesInfo("A,n,n," + std::string(1100, 'X') + ",3-,E,00\nB,n,n,EX,3-,E,00\n");
    ASSERT_EQ(tooLong.size(), 1u);
    EXPECT_EQ(tooLong[0].m_strCode, "B");
}

TEST_F(RefDataTest, LoadFuturesInfoFindsTheFileInAnyCaseAndReplacesTheList) {
    Write("futuresinfo.TXT", "ES,a,b,CME,3-6-,E,00\nNQ,a,b,CME,3-,E,00\n");
    LoadFuturesInfo(Path("FuturesInfo.txt"));
    EXPECT_EQ(g_FuturesProducts.GetSize(), 2u);
    CFuturesProduct nq;
    ASSERT_TRUE(g_FuturesProducts.Find("NQ", &nq));
    EXPECT_EQ(nq.m_nMonthMask, 0x0004);

    LoadFuturesInfo(Path("FuturesInfo.txt"));   // a second log-in in the same run
    EXPECT_EQ(g_FuturesProducts.GetSize(), 2u);
    EXPECT_NE(Log().find("2 loaded"), std::string::npos) << Log();
}

TEST_F(RefDataTest, MissingFilesLeaveTheTablesAndSaySo) {
    g_FuturesProducts.Add(CFuturesProduct{});
    LoadFuturesInfo(Path("FuturesInfo.txt"));
    EXPECT_EQ(g_FuturesProducts.GetSize(), 1u);
    LoadCurrencyTable(Path("Currency.csv"));
    const std::string log = Log();
    EXPECT_NE(log.find("FuturesInfo.txt not found"), std::string::npos) << log;
    EXPECT_NE(log.find("Currency.csv not found"), std::string::npos) << log;
}

TEST_F(RefDataTest, CurrencyFileFillsTheNamedCellsOfTheRateTable) {
    g_ExchangeRates.Reset();
    // Found in any case; USD named in field 3 of the header, HKD rows skipped.
    Write("currency.CSV", "Code,GBP,EUR,USD\nEUR,0.86,1,1.08\nHKD,9,9,9\nGBP,1,1.16,1.27\n");
    LoadCurrencyTable(Path("Currency.csv"));
    EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(3, 0), 1.08);   // EUR row, USD column
    EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(1, 3), 1.16);
    EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRateAt(0, 3), 1.0);    // not named: kept
    g_ExchangeRates.Reset();
}

TEST_F(RefDataTest, BinaryGarbageIsSkippedLineByLine) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131) & 0xFF));
    Write("FuturesInfo.txt", junk + "\nES,a,b,CME,3-,E,00\n");
    LoadFuturesInfo(Path("FuturesInfo.txt"));
    CFuturesProduct es;
    EXPECT_TRUE(g_FuturesProducts.Find("ES", &es));
}

TEST(FormatMoney, GroupsThousandsWithTwoDecimals) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {98765.432, "98,765.43"},  {-1234.5, "-1,234.50"},   {-0.001, "-0.00"},
        {0.0, "0.00"},             {999.999, "1,000.00"},    {123.0, "123.00"},
        {1234567.891, "1,234,567.89"}, {-100000.0, "-100,000.00"},
        {std::numeric_limits<double>::quiet_NaN(), ""},      // shown blank
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMoney(c.value), c.text) << c.value;
    EXPECT_EQ(FormatMoney(-1e300).size(), 1u + 301u + 100u + 3u);   // the largest values still fit

    char small[6];
    FormatMoney(98765.432, small, sizeof small);
    EXPECT_STREQ(small, "98,76");   // cut to the buffer, terminated
}

TEST(RoutesForListing, ExclusionsPerListingMarket) {
    SetAvailableRoutes({"ARCA", "NYSE", "AMEX", "HRZG", "SNET", "ENXT", "NYS+", "TRIM", "HELA"});
    struct Case {
        const char* route;
        char listing;
        int allowed;
    } const cases[] = {
        {"INET", 'Q', 0},                     // not an available route at all
        {"arca", 'Q', 0},                     // exact comparison
        {"ARCA", 'Q', 1}, {"NYSE", 'Q', 0}, {"TRIM", 'Q', 0}, {"SNET", 'Q', 1},
        {"NYSE", 'N', 1}, {"AMEX", 'N', 0}, {"SNET", 'N', 0}, {"NYS+", 'N', 1}, {"HELA", 'N', 0},
        {"AMEX", 'A', 1}, {"NYSE", 'A', 0}, {"NYS+", 'A', 0}, {"HELA", 'A', 1},
        {"HRZG", 'U', 1}, {"ARCA", 'U', 0},
        {"ENXT", 'X', 0}, {"NYSE", 'X', 1}, {"TRIM", '\0', 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRouteAllowedForListing(c.route, c.listing), c.allowed) << c.route << " on '" << c.listing << "'";
    SetAvailableRoutes({});
}

}  // namespace
