// The order ticket: its start values, bounded texts, fills, and the status and reason texts.
#include "trading/OrderTicket.h"

#include <gtest/gtest.h>

#include <string>

#include "res/Resources.h"

namespace {

// Registers the resources once for the whole suite, before its first test runs.
class OrderTicketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
};

TEST_F(OrderTicketTest, NewAndResetTicketHaveTheStartValues) {
    COrderTicket t;
    // The first pass checks a newly built ticket and the second the same ticket after Reset, so
    // both must meet one set of expectations. A new field with a start value needs a check here
    // and a different value in the block below.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(t.GetOrderKind(), ' ');
        EXPECT_EQ(t.GetStatus(), ' ');
        EXPECT_EQ(t.GetSide(), ' ');
        EXPECT_EQ(t.GetTIFType(), ' ');
        EXPECT_EQ(t.GetPreviousTIFType(), ' ');
        EXPECT_EQ(t.GetTradeType(), ' ');
        EXPECT_EQ(t.GetTrailMode(), ' ');
        EXPECT_EQ(t.GetOptionRight(), ' ');
        EXPECT_EQ(t.GetLiquidityFlag(), ' ');
        // Not every start value is blank: the display flag is N, listed is 1 and the currency is
        // USD. A Reset that merely zeroed the fields would fail on these.
        EXPECT_EQ(t.GetDisplayFlag(), 'N');
        EXPECT_EQ(t.GetListed(), 1);
        EXPECT_STREQ(t.GetCurrency(), "USD");
        EXPECT_STREQ(t.GetOrderId(), "");
        EXPECT_STREQ(t.GetSymbol(), "");
        EXPECT_STREQ(t.GetMessage(), "");
        EXPECT_EQ(t.GetQuantity(), 0);
        EXPECT_EQ(t.GetUnfilledQty(), 0);
        EXPECT_EQ(t.GetPrice(), 0.0);
        EXPECT_EQ(t.GetStopPrice(), 0.0);
        EXPECT_EQ(t.GetReplacePending(), 0);
        EXPECT_EQ(t.GetBullet(), 0);
        // Dirty every kind of field, then reset.
        t.SetOrderKind('S');
        t.SetDisplayFlag('D');
        t.SetListed(0);
        t.SetCurrency("EUR");
        t.SetSymbol("USMSFT");
        t.SetQuantity(5);
        t.SetPrice(1.5);
        t.SetStatus('E');
        t.Reset();
    }
}

TEST_F(OrderTicketTest, TextSettersCutToTheFieldWidth) {
    COrderTicket t;
    // The width includes the terminating NUL, so 5 wide leaves four characters. Longer input is
    // cut without any sign to the caller.
    t.SetRoute("ABCDEFGH");   // 5 wide
    EXPECT_STREQ(t.GetRoute(), "ABCD");
    t.SetOrderId(std::string(100, '7'));   // 36 wide
    EXPECT_EQ(std::string(t.GetOrderId()), std::string(35, '7'));
    t.SetCurrency("USDOLLARS");   // 8 wide
    EXPECT_STREQ(t.GetCurrency(), "USDOLLA");
    t.SetTradeCondition("");
    EXPECT_STREQ(t.GetTradeCondition(), "");
}

TEST_F(OrderTicketTest, CopiesAreIndependentVersions) {
    COrderTicket a;
    a.SetSymbol("USIBM");
    a.SetQuantity(100);
    // The texts are copied with the ticket, so changing the symbol of one leaves the other as it
    // was.
    COrderTicket b = a;
    b.SetSymbol("USMSFT");
    b.SetStatus('A');
    EXPECT_STREQ(a.GetSymbol(), "USIBM");
    EXPECT_EQ(a.GetStatus(), ' ');
    EXPECT_EQ(b.GetQuantity(), 100);
}

TEST_F(OrderTicketTest, OpenQuantityIsQuantityLessEveryFill) {
    COrderTicket t;
    t.SetQuantity(500);
    t.SetUnfilledQty(500);
    // Traced: 500 - 100 - 150 leaves 250 open, and the filled quantity is 500 - 250 = 250.
    t.RecordFill(100);
    t.RecordFill(150);
    EXPECT_EQ(t.GetLastFill(), 150);   // the last fill, not a running sum
    EXPECT_EQ(t.GetUnfilledQty(), 250);
    EXPECT_EQ(t.GetFilledQty(), 250);
    t.RecordFill(400);   // an over-fill leaves nothing open, never a negative quantity
    EXPECT_EQ(t.GetUnfilledQty(), 0);
    // A negative fill must not reopen quantity, so the open amount stays at 0 and does not become
    // 5.
    t.RecordFill(-5);
    EXPECT_EQ(t.GetUnfilledQty(), 0);
}

// The codes are case sensitive: A is a cancel that was sent, a is a finished replace, and S has a
// text while s has none. An unknown code gives an empty text and not an error, so the caller has
// to handle the blank.
TEST_F(OrderTicketTest, StatusTexts) {
    const struct {
        char code;
        const char* text;
    } cases[] = {
        {'4', "マーケットにてキャンセル"}, {'A', "キャンセル送信"}, {'B', "キャンセル確認"},
        {'C', "キャンセル許否"},           {'D', "キャンセル期限切れ"}, {'E', "約定"},
        {'F', "部分的に約定"},             {'G', "保留キャンセル"},   {'H', "BUSTED TRADE"},
        {'J', "許否"},                     {'K', "CORRECT PRICE"},    {'L', "キャンセル済み"},
        {'M', "確認済み"},                 {'O', "ストップ"},         {'P', "保留"},
        {'R', "プレビュー"},               {'S', "送信済み"},         {'T', "トレード終了"},
        {'X', "期限切れ"},                 {'Y', "キャンセル置換送信"}, {'a', "CANCEL REPLACE DONE"},
        {'c', "置換拒否"},                 {'d', "キャンセル置換保留"}, {'m', "キャンセル置換確認"},
        // Codes outside the table have no text.
        {'Z', ""}, {' ', ""}, {'s', ""}, {'\0', ""}, {'I', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(COrderTicket::GetStatusText(c.code), c.text) << c.code;
}

// Zero and the negative codes with an entry have their own text. Codes without one, such as -29
// inside the range or 1 and -1000000 far outside it, all give the database error text, so that
// text does not tell which code came in.
TEST_F(OrderTicketTest, ReasonTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "修正"},
        {-1, "データフォーマットエラー(サーバー許否)"},
        {-19, "注文は約定されました: キャンセルはできません!(サーバー許否)"},
        {-28, "オーダーサーバー接続エラー(サーバー許否)"},
        {-29, "データベースエラー(サーバー許否)"},   // no text of its own
        {-30, "ブレットポジション数を超えています(サーバー許否)"},
        {-31, "データベースの準備が整っていないため、口座にログインできません。"},
        {-35, "この銘柄はショートできません."},
        {-36, "データベースエラー(サーバー許否)"},
        {1, "データベースエラー(サーバー許否)"},
        {-1000000, "データベースエラー(サーバー許否)"},
    };
    for (const auto& c : cases) EXPECT_EQ(COrderTicket::GetReasonText(c.code), c.text) << c.code;
}

}  // namespace
