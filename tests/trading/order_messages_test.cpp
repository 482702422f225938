// Order wire messages (new order, cancel, cancel-replace), their refusals, and the order texts.
#include "trading/OrderMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "res/Resources.h"
#include "trading/OrderTicket.h"

namespace {

// The example ticket: a stock buy of 100 USMSFT at 12.5 on ARCA.
COrderTicket StockBuy() {
    // Fields not set here keep the ticket's start values, and some of them show in the expected
    // frames. The option right stays a space, which gives the lone blank in "trader1, ,17", and
    // the strike stays 0, which gives "@0.0000" with no contract text before it.
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetSymbol("USMSFT");
    t.SetPrice(12.5);
    t.SetQuantity(100);
    t.SetUnfilledQty(100);
    t.SetSide('B');
    t.SetTIFType('D');
    t.SetTradeType('C');
    t.SetTradeCondition("LMT");
    t.SetRoute("ARCA");
    t.SetUserName("trader1");
    t.SetOrderId("17");
    return t;
}

COrderTicket OptionBuy() {
    COrderTicket t = StockBuy();
    t.SetOrderKind('O');
    t.SetSymbol(".MSFTA");
    t.SetUnderlying("USMSFT");
    t.SetPrice(1.25);
    t.SetQuantity(3);
    t.SetRoute("CBOE");
    t.SetOpenCloseCode("OP");
    t.SetOptionRight('1');
    t.SetContractText("MSFT JAN 30 C");
    t.SetStrike(30);
    t.SetSecondPrice(0.5);
    return t;
}

using Edit = std::function<void(COrderTicket&)>;

// A frame opens with SOH, ends with ETX and separates its fields by commas. After the order id
// come contract text and strike joined by "@", then the second price, then the ?NN= tags with the
// currency, ?19, as the last one. Fields are found by position, so an unset one still leaves its
// comma. Stock frames print price and stop with four decimals and leave the second price empty;
// option and futures frames use seven decimals and print it.
TEST(OrderFrame, EveryKindAndVariant) {
    // The tags depend on route and condition. INET adds the display flag as ?10. XTRA, ENXT and
    // SGRD add the display type as ?14, even when it is 0, and so does the reserve order on ARCA.
    // The one-cancels-other conditions on stocks add price, text and second price as ?16 to ?18.
    // The option case with OCO shows that options get none of these, only ?19.
    const struct {
        const char* name;
        // A function rather than a ready ticket, so each case starts from a fresh one and no edit
        // can leak into the next case.
        COrderTicket (*base)();
        Edit edit;
        // With flag 1 a stock order for NYSE goes out as SIAC and one for NYS+ as SIA+. Other
        // routes pass unchanged, as ARCA and INET show, and an option keeps NYSE even with the
        // flag set.
        int sessionFlag;
        // Some literals are split after "\x01" because a hex escape takes in every hex digit that
        // follows. "\x01B" would be read as the single character 0x1B, while S, O and L are no hex
        // digits and can follow directly. The frames also show two rewrites: a stock sale of trade
        // type S with the bullet flag goes out as kind B with trade type M, and the suffix "#ABC"
        // is joined to the symbol as "|ABC".
        const char* frame;
    } cases[] = {
        {"stock limit", StockBuy, [](COrderTicket&) {}, 0,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"bullet sell", StockBuy,
         [](COrderTicket& t) { t.SetSide('S'), t.SetTradeType('S'), t.SetBullet(1), t.SetRoute("NITE"); }, 0,
         "\x01" "B,USMSFT,,ACC1,12.5000,100,S,D,0,M,,LMT,NITE,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"short sale is not a bullet", StockBuy, [](COrderTicket& t) { t.SetSide('S'), t.SetTradeType('S'); }, 0,
         "\x01S,USMSFT,,ACC1,12.5000,100,S,D,0,S,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"bullet buy", StockBuy, [](COrderTicket& t) { t.SetOrderKind('B'), t.SetBullet(1); }, 0,
         "\x01" "B,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"NYSE, flag 0", StockBuy, [](COrderTicket& t) { t.SetRoute("NYSE"); }, 0,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,NYSE,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"NYSE, flag 1", StockBuy, [](COrderTicket& t) { t.SetRoute("NYSE"); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,SIAC,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"NYS+, flag 1, MIN 5, MMID, qualifier", StockBuy,
         [](COrderTicket& t) { t.SetRoute("NYS+"), t.SetTIFType('M'), t.SetTIFPeriod(5), t.SetMMID("GSCO"),
                               t.SetQualifier("AON"); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,M,5,C,GSCO,LMT,SIA+,AON,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"ARCA reserve, flag 1", StockBuy,
         [](COrderTicket& t) { t.SetTradeCondition("RSL"), t.SetDisplayType(300), t.SetQuantity(1000); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,1000,B,D,0,C,,RSL,ARCA,,0.0000,,trader1, ,17,@0.0000,,?14=300,?19=USD\x03"},
        {"INET display flag", StockBuy, [](COrderTicket& t) { t.SetRoute("INET"), t.SetDisplayFlag('D'); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,LMT,INET,,0.0000,,trader1, ,17,@0.0000,,?10=D,?19=USD\x03"},
        {"INET one-cancels-other", StockBuy,
         [](COrderTicket& t) { t.SetRoute("INET"), t.SetTradeCondition("OCO"), t.SetStopPrice(12.25),
                               t.SetOcoPrice(13), t.SetOcoText("LMT"), t.SetOcoSecondPrice(13.1),
                               t.SetOpenCloseCode("ST"); }, 0,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,OCO,INET,,12.2500,ST,trader1, ,17,@0.0000,,?10=N,"
         "?16=13.0000,?17=LMT,?18=13.1000,?19=USD\x03"},
        {"Xetra suffix", StockBuy,
         [](COrderTicket& t) { t.SetSymbol("DEBMW"), t.SetRoute("XTRA"), t.SetSymbolSuffix("#ABC"),
                               t.SetDisplayType(5), t.SetCurrency("EUR"); }, 1,
         "\x01S,DEBMW|ABC,,ACC1,12.5000,100,B,D,0,C,,LMT,XTRA,,0.0000,,trader1, ,17,@0.0000,,?14=5,?19=EUR\x03"},
        {"Euronext without suffix", StockBuy, [](COrderTicket& t) { t.SetSymbol("FRBNP"), t.SetRoute("ENXT"); }, 0,
         "\x01S,FRBNP,,ACC1,12.5000,100,B,D,0,C,,LMT,ENXT,,0.0000,,trader1, ,17,@0.0000,,?14=0,?19=USD\x03"},
        {"SGRD one-cancels-other limit", StockBuy,
         [](COrderTicket& t) { t.SetRoute("SGRD"), t.SetTradeCondition("OCL"), t.SetOcoPrice(14),
                               t.SetOcoText("MKT"); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,OCL,SGRD,,0.0000,,trader1, ,17,@0.0000,,?14=0,"
         "?16=14.0000,?17=MKT,?18=0.0000,?19=USD\x03"},
        {"NYSE trailing one-cancels-other, flag 1", StockBuy,
         [](COrderTicket& t) { t.SetRoute("NYSE"), t.SetTradeCondition("OCT"), t.SetOcoPrice(11); }, 1,
         "\x01S,USMSFT,,ACC1,12.5000,100,B,D,0,C,,OCT,SIAC,,0.0000,,trader1, ,17,@0.0000,,"
         "?16=11.0000,?17=,?18=0.0000,?19=USD\x03"},
        {"market order at price 0", StockBuy, [](COrderTicket& t) { t.SetTradeCondition("MKT"), t.SetPrice(0); }, 0,
         "\x01S,USMSFT,,ACC1,0.0000,100,B,D,0,C,,MKT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03"},
        {"option", OptionBuy, [](COrderTicket&) {}, 1,
         "\x01O,.MSFTA,USMSFT,ACC1,1.2500000,3,B,D,0,C,,LMT,CBOE,,0.0000000,OP,trader1,1,17,"
         "MSFT JAN 30 C@30.0000,0.5000,?19=USD\x03"},
        {"option on NYSE keeps its route and takes no tags", OptionBuy,
         [](COrderTicket& t) { t.SetRoute("NYSE"), t.SetTradeCondition("OCO"), t.SetOcoPrice(2); }, 1,
         "\x01O,.MSFTA,USMSFT,ACC1,1.2500000,3,B,D,0,C,,OCO,NYSE,,0.0000000,OP,trader1,1,17,"
         "MSFT JAN 30 C@30.0000,0.5000,?19=USD\x03"},
        {"futures with seven decimals", StockBuy,
         [](COrderTicket& t) { t.SetOrderKind('F'), t.SetSymbol("\\ESZ6"), t.SetUnderlying("ES"),
                               t.SetPrice(4512.25), t.SetStopPrice(4500.123456789), t.SetRoute("CME"); }, 0,
         "\x01" "F,\\ESZ6,ES,ACC1,4512.2500000,100,B,D,0,C,,LMT,CME,,4500.1234568,,trader1, ,17,@0.0000,0.0000,"
         "?19=USD\x03"},
    };
    for (const auto& c : cases) {
        COrderTicket t = c.base();
        c.edit(t);
        const char* composed = t.ComposeMessage("ACC1", c.sessionFlag);
        // A null pointer must stop the test here, since the next line builds a std::string from
        // it. ASSERT leaves the whole test, so the cases after a refused one do not run.
        ASSERT_NE(composed, nullptr) << c.name;
        EXPECT_EQ(std::string(composed), c.frame) << c.name;
        // On two char pointers EXPECT_EQ compares addresses, not text. The returned pointer is the
        // ticket's own message buffer, so it is good only as long as the ticket lives and must not
        // be freed by the caller.
        EXPECT_EQ(composed, t.GetMessage()) << c.name;
    }
}

// The argument picks the form of the cancel and is separate from the ticket's order kind. Both
// forms have six fields: form 0 leaves the last four empty, and form 1 fills them with contract
// text, strike, option right and open/close code.
TEST(OrderFrame, CancelForms) {
    COrderTicket stock = StockBuy();
    ASSERT_NE(stock.ComposeCancel(0), nullptr);
    EXPECT_STREQ(stock.GetMessage(), "\x01" "C,17,,,,\x03");
    COrderTicket option = OptionBuy();
    ASSERT_NE(option.ComposeCancel(1), nullptr);
    EXPECT_STREQ(option.GetMessage(), "\x01" "C,17,MSFT JAN 30 C,30.0000,1,OP\x03");
    // Any other kind leaves the buffer as it was.
    EXPECT_EQ(option.ComposeCancel(2), nullptr);
    // After a refusal GetMessage still returns the earlier cancel. A caller has to test the
    // returned pointer, because the buffer alone would look like a valid new message.
    EXPECT_STREQ(option.GetMessage(), "\x01" "C,17,MSFT JAN 30 C,30.0000,1,OP\x03");
    // The Build function names the reason for a refusal, where the Compose function only returns
    // null. The value -1 checks the other side of the valid range 0 to 1.
    EXPECT_EQ(BuildCancelFrame(option, -1).refusal, OrderRefusal::UnknownKind);
}

// The replace message is SOH, "L," and then the new order from its kind letter on, so there is one
// SOH and one ETX in the whole frame. A second SOH in the middle would look like the start of
// another message.
TEST(OrderFrame, CancelReplaceIsLAndTheNewOrderWithoutItsSoh) {
    COrderTicket t = StockBuy();
    // Only the total quantity changes and the unfilled quantity stays at 100. The frame shows 200,
    // so it is the total that is sent.
    t.SetQuantity(200);
    ASSERT_NE(t.ComposeCancelReplace("ACC1", 1), nullptr);
    EXPECT_STREQ(t.GetMessage(),
                 "\x01L,S,USMSFT,,ACC1,12.5000,200,B,D,0,C,,LMT,ARCA,,0.0000,,trader1, ,17,@0.0000,,?19=USD\x03");
}

// The refused characters are the ones the frame uses as structure: comma between fields, SOH and
// ETX around the message, "|" before a suffix and "@" before the strike. A tab or a NUL is refused
// as well. An MMID of "GS,C" would otherwise become two fields and push the condition, route and
// all later fields one place on.
TEST(OrderFrame, RefusesWhatWouldShiftTheServersFields) {
    const struct {
        const char* name;
        COrderTicket (*base)();
        Edit edit;
        // Price rules depend on the condition. A limit, a LOS stop or an option at 0 is BadPrice,
        // while the frame test above accepts a market order at 0. NaN and infinity are BadNumber.
        // The TooLong case uses finite values that pass that check: 1e300 with four decimals takes
        // 306 characters, and price, stop, strike and OCO price together take 1224. Its OCO
        // condition is needed to bring the fourth number into the frame.
        OrderRefusal refusal;
        // Names the field at fault. The OCO text is checked even on a plain limit order, whose
        // frame has no ?17 tag, so a bad value left over in the ticket blocks the order.
        const char* field;
    } cases[] = {
        {"comma in MMID", StockBuy, [](COrderTicket& t) { t.SetMMID("GS,C"); }, OrderRefusal::UnsafeField, "MMID"},
        {"ETX in symbol", StockBuy, [](COrderTicket& t) { t.SetSymbol("USM\x03SFT"); }, OrderRefusal::UnsafeField,
         "symbol"},
        {"SOH in user name", StockBuy, [](COrderTicket& t) { t.SetUserName("a\x01" "b"); },
         OrderRefusal::UnsafeField, "user name"},
        {"bar in symbol", StockBuy, [](COrderTicket& t) { t.SetSymbol("USA|B"); }, OrderRefusal::UnsafeField,
         "symbol"},
        {"comma in suffix", StockBuy, [](COrderTicket& t) { t.SetRoute("XTRA"), t.SetSymbolSuffix("#A,B"); },
         OrderRefusal::UnsafeField, "symbol suffix"},
        {"at sign in contract", OptionBuy, [](COrderTicket& t) { t.SetContractText("MSFT@30"); },
         OrderRefusal::UnsafeField, "contract text"},
        {"comma as side", StockBuy, [](COrderTicket& t) { t.SetSide(','); }, OrderRefusal::UnsafeField, "side"},
        {"NUL trade type", StockBuy, [](COrderTicket& t) { t.SetTradeType('\0'); }, OrderRefusal::UnsafeField,
         "trade type"},
        {"comma in OCO text", StockBuy, [](COrderTicket& t) { t.SetOcoText("L,T"); }, OrderRefusal::UnsafeField,
         "OCO text"},
        {"tab in currency", StockBuy, [](COrderTicket& t) { t.SetCurrency("U\tD"); }, OrderRefusal::UnsafeField,
         "currency"},
        {"limit at 0", StockBuy, [](COrderTicket& t) { t.SetPrice(0); }, OrderRefusal::BadPrice, "price"},
        {"sell limit below 0", StockBuy, [](COrderTicket& t) { t.SetSide('S'), t.SetPrice(-0.01); },
         OrderRefusal::BadPrice, "price"},
        {"stop at 0", StockBuy, [](COrderTicket& t) { t.SetTradeCondition("LOS"), t.SetPrice(0); },
         OrderRefusal::BadPrice, "price"},
        {"option at 0", OptionBuy, [](COrderTicket& t) { t.SetPrice(0); }, OrderRefusal::BadPrice, "price"},
        {"price not a number", StockBuy, [](COrderTicket& t) { t.SetPrice(std::nan("")); }, OrderRefusal::BadNumber,
         "price"},
        {"infinite stop", StockBuy, [](COrderTicket& t) { t.SetStopPrice(INFINITY); }, OrderRefusal::BadNumber,
         "stop price"},
        {"too long for the buffer", StockBuy,
         [](COrderTicket& t) { t.SetTradeCondition("OCO"), t.SetPrice(1e300), t.SetStopPrice(1e300),
                               t.SetStrike(1e300), t.SetOcoPrice(1e300); },
         OrderRefusal::TooLong, "message"},
        {"unknown kind", StockBuy, [](COrderTicket& t) { t.SetOrderKind('X'); }, OrderRefusal::UnknownKind, "kind"},
    };
    for (const auto& c : cases) {
        COrderTicket t = c.base();
        c.edit(t);
        // A marker in the message buffer, so that the check at the end of the loop can tell an
        // untouched buffer from one that was cleared or partly written.
        t.SetMessageText("before");
        // The Build function hands back refusal, field and text in its own result, while
        // ComposeMessage below works on the ticket's buffer. Running both on one ticket shows that
        // they refuse the same input.
        const OrderFrame f = BuildOrderFrame(t, "ACC1", 0);
        EXPECT_EQ(f.refusal, c.refusal) << c.name;
        EXPECT_STREQ(f.field, c.field) << c.name;
        EXPECT_TRUE(f.text.empty()) << c.name;
        EXPECT_EQ(t.ComposeMessage("ACC1", 0), nullptr) << c.name;
        EXPECT_STREQ(t.GetMessage(), "before") << c.name;   // nothing half-formed is left behind
    }
    // The account goes on the wire too.
    EXPECT_EQ(BuildOrderFrame(StockBuy(), "AC,C1", 0).refusal, OrderRefusal::UnsafeField);
    // A cancel checks what it carries.
    COrderTicket t = StockBuy();
    // The order id is the one ticket field that both cancel forms carry, so a comma in it is
    // refused even in the plain form.
    t.SetOrderId("1,7");
    EXPECT_EQ(BuildCancelFrame(t, 0).refusal, OrderRefusal::UnsafeField);
    COrderTicket o = OptionBuy();
    // An ETX inside a field would end the message early for the receiver.
    o.SetOpenCloseCode("\x03");
    EXPECT_EQ(BuildCancelFrame(o, 1).refusal, OrderRefusal::UnsafeField);
    EXPECT_TRUE(BuildCancelFrame(o, 0).Ok());   // the plain form does not carry it
}

// The text is a side word, a space and a condition word. An unknown side gives an empty word but
// keeps the space, hence " LMT". The open/close code "ST" puts STOP before LMT, PNP, OCO and OCL
// on stocks, but the futures LMT ignores it. OCP and OCT say STOP without it, and TSS reads TRAIL
// with it. STP is shown as it is for a stock and as STOP MKT for an option.
TEST(OrderTexts, SideAndTypeWords) {
    const struct {
        char kind, side, tradeType;
        int bullet;
        const char* condition;
        const char* openClose;
        const char* text;
    } cases[] = {
        {'S', 'B', 'C', 0, "LMT", "", "BUY LMT"},
        {'S', 'S', 'C', 0, "MKT", "", "SELL MKT"},
        {'S', 'S', 'S', 0, "LMT", "", "SELL SHORT LMT"},
        {'S', 'S', 'S', 1, "LMT", "", "BULLET SELL LMT"},
        {'O', 'S', 'S', 0, "LMT", "", "SELL LMT"},   // only stocks sell short
        {'S', 'X', 'C', 0, "LMT", "", " LMT"},
        {'S', 'B', 'C', 0, "RSL", "", "BUY RESERVE LMT"},
        {'S', 'B', 'C', 0, "RSM", "", "BUY RESERVE MKT"},
        {'S', 'S', 'C', 0, "TSS", "ST", "SELL TRAIL"},
        {'S', 'S', 'C', 0, "LOS", "ST", "SELL STOP MKT"},
        {'S', 'B', 'C', 0, "PNP", "ST", "BUY STOP PNP"},
        {'S', 'B', 'C', 0, "PNP", "", "BUY PNP"},
        {'S', 'B', 'C', 0, "OCO", "ST", "BUY STOP OCO"},
        {'S', 'B', 'C', 0, "OCL", "ST", "BUY STOP OCO LMT"},
        {'S', 'B', 'C', 0, "OCP", "", "BUY STOP OCO PNP"},
        {'S', 'B', 'C', 0, "OCT", "", "BUY STOP OCO TRAIL"},
        {'S', 'B', 'C', 0, "LMT", "ST", "BUY STOP LMT"},
        {'S', 'B', 'C', 0, "STP", "", "BUY STP"},
        {'O', 'B', 'C', 0, "STP", "", "BUY STOP MKT"},
        {'F', 'S', 'C', 0, "STL", "", "SELL STOP LMT"},
        {'F', 'S', 'C', 0, "LMT", "ST", "SELL LMT"},
    };
    for (const auto& c : cases) {
        // Starts from an empty ticket instead of StockBuy, so the text can depend only on the six
        // values of the case and the start values.
        COrderTicket t;
        t.SetOrderKind(c.kind);
        t.SetSide(c.side);
        t.SetTradeType(c.tradeType);
        t.SetBullet(c.bullet);
        t.SetTradeCondition(c.condition);
        t.SetOpenCloseCode(c.openClose);
        EXPECT_EQ(t.GetSideAndTypeText(), c.text) << c.kind << c.side << c.tradeType << c.condition;
    }
}

// The static hook runs once before the first test of the suite. The ticket member is built anew
// for each test, and the tests edit copies of it, so every expectation starts from the same sent
// order.
class OrderDescription : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    COrderTicket t = [] {
        COrderTicket x = StockBuy();
        x.SetStatus('S');
        x.SetStatusTime("01-02-2026 09:30:00");
        return x;
    }();
};

TEST_F(OrderDescription, OneLineCases) {
    // The spacing is part of the format. This price form has two spaces after the side and around
    // the quantity, and the blank liquidity flag still takes its place, which makes three spaces
    // after ARCA. The country code US is dropped from the symbol.
    EXPECT_STREQ(t.FormatDescription(), "送信済み BUY  LMT MSFT  100  @ 12.5000000 ARCA   01-02-2026 09:30:00 17");

    COrderTicket m = t;
    m.SetTradeCondition("MKT");
    // The flag is translated for display: T is shown as A and F as R, while X stays X.
    m.SetLiquidityFlag('T');
    EXPECT_STREQ(m.FormatDescription(), "送信済み BUY MKT MSFT 100 @ MKT ARCA A 01-02-2026 09:30:00 17");
    // Only a market order with nothing filled reads "@ MKT". With 60 of 100 open the line goes
    // back to the wider price form, and still shows the total of 100.
    m.SetUnfilledQty(60);   // partly filled: the price form
    EXPECT_STREQ(m.FormatDescription(), "送信済み BUY  MKT MSFT  100  @ 12.5000000 ARCA A 01-02-2026 09:30:00 17");

    COrderTicket trail = t;
    trail.SetSide('S');
    trail.SetTradeCondition("TSS");
    trail.SetOpenCloseCode("ST");
    // A trailing order shows its stop price in place of the limit price, so 0.1 appears and not
    // 12.5.
    trail.SetStopPrice(0.1);
    // A country code other than US is kept and set off by a colon, so JPSONY becomes JP:SONY.
    trail.SetSymbol("JPSONY");
    trail.SetLiquidityFlag('F');
    EXPECT_STREQ(trail.FormatDescription(), "送信済み SELL TRAIL JP:SONY 100 @ 0.1000000 ARCA R 01-02-2026 09:30:00 17");

    COrderTicket cancelled = t;
    cancelled.SetStatus('L');
    // A cancelled order shows the open quantity, here 40, because that is the part the cancel took
    // away. The other statuses in this test show the total.
    cancelled.SetUnfilledQty(40);
    cancelled.SetLiquidityFlag('X');
    EXPECT_STREQ(cancelled.FormatDescription(),
                 "キャンセル済み BUY LMT MSFT 40 @ 12.5000000 ARCA X 01-02-2026 09:30:00 17");
}

// The fill is worked out as total less unfilled, here 100 - 40 = 60, and not read from the last
// fill. Unlike the one-line description, this text ends with the time and leaves out the order id.
TEST_F(OrderDescription, FillCases) {
    COrderTicket p = t;
    p.SetStatus('F');
    p.SetUnfilledQty(40);
    p.SetLiquidityFlag('F');
    EXPECT_STREQ(p.FormatFillDescription(),
                 "部分的に約定 BUY LMT MSFT  total:100 fill:60 unfill:40 @ 12.5000000 ARCA R 01-02-2026 09:30:00");
    COrderTicket m = t;
    // MOC keeps its own word after the side, but its price is shown as MKT like that of a plain
    // market order.
    m.SetTradeCondition("MOC");
    EXPECT_STREQ(m.FormatFillDescription(),
                 "送信済み BUY MOC MSFT  total:100 fill:0 unfill:100 @ MKT ARCA   01-02-2026 09:30:00");
    COrderTicket trail = t;
    trail.SetTradeCondition("TSS");
    trail.SetStopPrice(0.25);
    trail.SetSymbol("US");   // too short to carry a code: shown as it is
    EXPECT_STREQ(trail.FormatFillDescription(),
                 "送信済み BUY TRAIL US  total:100 fill:0 unfill:100 @ 0.2500000 ARCA   01-02-2026 09:30:00");
}

}  // namespace
