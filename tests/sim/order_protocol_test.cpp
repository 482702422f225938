// The order requests as the client writes them, read by the simulated order server.
#include <gtest/gtest.h>

#include "sim/OrderProtocol.h"

namespace {

// A stock buy exactly as the client composes it (route suffix and display tag included).
const std::string kClientOrder =
    "\x01S,DEVOW3|ABC,,ACC1,12.5000,100,B,D,0,C,,LMT,XTRA,,0.0000,,trader1, ,17,@0.0000,,?14=0,?19=EUR\x03";

TEST(OrderProtocol, ReadsTheClientsOrderLayout) {
    COrderRequest r;
    ASSERT_TRUE(ReadOrderRequest(kClientOrder, r));
    EXPECT_EQ(r.kind, 'S');
    EXPECT_EQ(r.symbol, "DEVOW3");  // without the route's suffix
    EXPECT_EQ(r.account, "ACC1");
    EXPECT_DOUBLE_EQ(r.price, 12.5);
    EXPECT_EQ(r.quantity, 100);
    EXPECT_EQ(r.side, 'B');
    EXPECT_EQ(r.condition, "LMT");
    EXPECT_EQ(r.route, "XTRA");
    EXPECT_EQ(r.optionRight, ' ');
    EXPECT_EQ(r.orderId, "17");
    EXPECT_EQ(r.currency, "EUR");
    // What the server composes reads back the same, and the cancel-replace wraps it.
    r.symbol = "USMSFT";
    const auto again = ComposeOrderRequest(r);
    ASSERT_TRUE(again);
    COrderRequest back;
    ASSERT_TRUE(ReadOrderRequest(*again, back));
    EXPECT_EQ(back.symbol, "USMSFT");
    EXPECT_EQ(back.orderId, "17");
    ASSERT_TRUE(ReadCancelReplaceRequest(*ComposeCancelReplaceRequest(r), back));
    EXPECT_EQ(back.currency, "EUR");
    EXPECT_FALSE(ReadCancelReplaceRequest(*again, back));
}

TEST(OrderProtocol, BadOrdersKeepTheirIdWhenTheyGotThatFar) {
    struct Case {
        std::string frame;
        std::string id;  // what the failed read still names
    };
    const Case cases[] = {
        {"\x01X,USMSFT,,ACC1,1.0000,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD\x03", "9"},  // kind
        {"\x01S,USMSFT,,ACC1,1.0000,1e,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD\x03", "9"},   // quantity
        {"\x01S,USMSFT,,ACC1,1.0000,100,X,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD\x03", "9"},  // side
        {"\x01S,USMSFT,,ACC1,nan,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD\x03", "9"},     // price
        {"\x01S,USMSFT,,ACC1,1.0000,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,19=USD\x03", "9"},   // tag
        {"\x01S,USMSFT,,,1.0000,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD\x03", "9"},      // account
        {"\x01S,USMSFT,,ACC1,1.0000\x03", ""},
        {"S,USMSFT,,ACC1,1.0000,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,9,@0.0000,,?19=USD", ""},  // not a frame
    };
    for (const Case& c : cases) {
        COrderRequest r;
        EXPECT_FALSE(ReadOrderRequest(c.frame, r)) << c.frame;
        EXPECT_EQ(r.orderId, c.id) << c.frame;
    }
}

TEST(OrderProtocol, CancelsInBothFormsAndComposersRefuseUnsafeText) {
    std::string id;
    EXPECT_TRUE(ReadCancelRequest("\x01" "C,700001,,,,\x03", id));
    EXPECT_EQ(id, "700001");
    EXPECT_TRUE(ReadCancelRequest("\x01" "C,700002,.MSFTAB,25.0000,C,OP\x03", id));  // the option form
    EXPECT_EQ(id, "700002");
    EXPECT_FALSE(ReadCancelRequest("\x01" "C,,,,,\x03", id));
    EXPECT_FALSE(ReadCancelRequest("\x01" "C,1,,,\x03", id));
    EXPECT_FALSE(ComposeOrderConfirm('0', "1,2", "3", 1, 0, "t"));  // a comma would shift the fields
    EXPECT_FALSE(ComposeAccountMessage('B', {std::string(600, 'x')}));  // longer than the client keeps
    EXPECT_FALSE(ComposeBulletGrant("*", 1));  // a list marker, not a symbol
    EXPECT_EQ(*ComposeOrderEcho("\x01" "C,7,,,,\x03", false), "\x01\xC6,C,7,,,,\x03");
}

}  // namespace
