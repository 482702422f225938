// Internal window messages: exact layouts, writer/reader round trips, refusals of foreign
// layouts, and delivery to the windows of a kind.
#include "trading/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"

namespace {

using namespace std::string_literals;

// Pins the exact bytes that windows exchange: SOH, a type byte, an optional run of comma-separated
// fields, then ETX. Expected strings are compared with what the writers build, and the same bytes
// are fed to the readers, which answer with an empty optional when the shape is wrong. One type
// byte can carry several layouts, 0x04 being the busiest here, so readers have to tell messages
// apart by shape as well as type. SampleRow is the shared starting row, and the full string in
// OrderRowLayout depends on its values. The delivery test registers windows in shared registries,
// so it resets them first.
COrderRow SampleRow() {
    COrderRow r;
    r.status = 'S';
    r.statusText = "送信済み";
    r.sideAndType = "BUY LMT";
    r.quantity = "100";
    r.filled = "0";
    r.unfilled = "100";
    r.symbol = "USMSFT";
    r.price = RowPrice(12.5);
    r.mmid = "";
    r.route = "ARCA";
    r.qualifier = "";
    r.tif = "DAY";
    r.orderId = "17";
    r.condition = "LMT";
    r.liquidity = "";
    r.stopPrice = RowPrice(0);
    r.currency = "USD";
    return r;
}

TEST(WindowMessages, SignalsAndFixedLayouts) {
    // The s suffix makes a std::string with an explicit length, so the comparison covers every
    // byte, control bytes included. A plain signal is SOH, type and ETX, three bytes in all.
    EXPECT_EQ(WriteSignal(kWmStockPositions), "\x01\x08\x03"s);
    EXPECT_EQ(WriteSignal(kWmStockPositions).size(), 3u);
    EXPECT_EQ(WriteSignal(kWmMarketClock), "\x01M\x03"s);
    // The comma form puts one comma between type and ETX, which makes it a different message from
    // the plain signal of the same type.
    EXPECT_EQ(WriteCommaSignal(0x06), "\x01\x06,\x03"s);
    // Lock-off is a pair of messages. The reader returns the position in the pair: 0 for the 'U'
    // form and 1 for the comma form.
    const auto lockOff = WriteServerLockOff();
    EXPECT_EQ(lockOff[0], "\x01!U\x03"s);
    EXPECT_EQ(lockOff[1], "\x01!,\x03"s);
    EXPECT_EQ(lockOff[0].size(), 4u);
    EXPECT_EQ(lockOff[1].size(), 4u);
    EXPECT_EQ(ReadServerLockOff(lockOff[0]), 0);
    EXPECT_EQ(ReadServerLockOff(lockOff[1]), 1);
    // The literal is split because a hex escape takes every hex digit that follows: "\x01a" would
    // be the single byte 0x1a instead of SOH and 'a'.
    EXPECT_EQ(WriteAccountChange(5), "\x01" "a,\x05\x03"s);
    EXPECT_EQ(ReadAccountChange("\x01" "a,\x06\x03"s), 6);
    // The account value is range-checked: 5 is written and 6 is read back, but 7 gives nullopt.
    EXPECT_EQ(ReadAccountChange("\x01" "a,\x07\x03"s), std::nullopt);
    EXPECT_EQ(WriteHistoryMark('@'), "\x01\x10@,\x03"s);
    EXPECT_EQ(ReadHistoryMark("\x01\x10*,\x03"s), '*');
    EXPECT_EQ(ReadHistoryMark("\x01\x10x,\x03"s), std::nullopt);

    EXPECT_TRUE(IsSignal("\x01\x09\x03"s, kWmReserveOrders));
    // The match is exact in both directions: a comma spoils a plain signal, and a missing comma
    // spoils a comma signal.
    EXPECT_FALSE(IsSignal("\x01\x09,\x03"s, kWmReserveOrders));
    EXPECT_FALSE(IsSignal("\x01\x08\x03"s, kWmReserveOrders));
    EXPECT_TRUE(IsCommaSignal("\x01\x04,\x03"s, 0x04));
    EXPECT_FALSE(IsCommaSignal("\x01\x04\x03"s, 0x04));
    EXPECT_FALSE(IsSignal("\x01\x08"s, kWmStockPositions));   // no ETX
    EXPECT_FALSE(IsSignal(""s, kWmStockPositions));
}

TEST(WindowMessages, OrderRowLayout) {
    const std::string row = WriteOrderRow(SampleRow());
    // Empty fields still take their place between commas, and the last field runs straight into
    // ETX without a comma. Prices carry seven decimals, so RowPrice(12.5) appears as 12.5000000.
    EXPECT_EQ(row, "\x01\x04S,送信済み,BUY LMT,100,0,100,USMSFT,12.5000000,,ARCA,,DAY,,17,,LMT,,0.0000000,USD\x03"s);
    // An empty liquidity field leaves two commas in a row before the stop price.
    EXPECT_NE(row.find(",LMT,,0.0000000,"), std::string::npos);

    // Five message types share the one row layout, so the type byte has to survive the round trip
    // for a receiver to tell them apart.
    for (uint8_t type : {kWmOrderRow, kWmEndRow, kWmHistoryRow, kWmListedOrder, kWmListedEndedOrder}) {
        COrderRow r = SampleRow();
        r.type = type;
        r.liquidity = "A";
        r.serverText = "許否";
        const auto back = ReadOrderRow(WriteOrderRow(r));
        // The assertion ends the test before an empty optional is dereferenced. The cast prints
        // the type as a number, since a uint8_t would be streamed as a character.
        ASSERT_TRUE(back) << int(type);
        EXPECT_EQ(back->type, type);
        EXPECT_EQ(back->status, 'S');
        EXPECT_EQ(back->symbol, "USMSFT");
        EXPECT_EQ(back->liquidity, "A");
        EXPECT_EQ(back->serverText, "許否");
        EXPECT_EQ(back->currency, "USD");
    }
}

TEST(WindowMessages, WritersKeepTextsInsideTheirFields) {
    COrderRow r = SampleRow();
    // Comma, ETX and SOH each turn into one space. Left alone, the comma would add a field and the
    // ETX would end the message early.
    r.serverText = "bad,text\x03with\x01" "separators";
    const auto back = ReadOrderRow(WriteOrderRow(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serverText, "bad text with separators");
    EXPECT_EQ(back->condition, "LMT");   // the fields after it did not move

    // The same replacement applies to ids: "1,2" would otherwise be read as two fields.
    const auto id = ReadAutoOrderRemove(WriteAutoOrderRemove("1,2"));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, "1 2");
}

TEST(WindowMessages, RoundTripsOfEveryLayout) {
    EXPECT_EQ(WriteBulletAvailability("USMSFT"), "\x01\x04,USMSFT,\x03"s);
    EXPECT_EQ(ReadBulletAvailability(WriteBulletAvailability("USMSFT")), "USMSFT");

    // Shares type 0x04 and the leading comma with bullet availability, but holds three numbers and
    // has no trailing comma.
    EXPECT_EQ(WriteExecutedCounts({1200, 3, 40}), "\x01\x04,1200,3,40\x03"s);
    const auto counts = ReadExecutedCounts("\x01\x04,1200,3,40\x03"s);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->stockShares, 1200);
    EXPECT_EQ(counts->futuresContracts, 3);
    EXPECT_EQ(counts->optionContracts, 40);

    EXPECT_EQ(WriteOrderIdChange({"desc", "T9", "17", 'M'}), "\x01\x05" "desc,T9,17,M\x03"s);
    const auto idChange = ReadOrderIdChange("\x01\x05" "desc,T9,17,M\x03"s);
    ASSERT_TRUE(idChange);
    EXPECT_EQ(idChange->tradeId, "T9");
    EXPECT_EQ(idChange->tokenId, "17");
    EXPECT_EQ(idChange->status, 'M');

    // The type is part of the struct and becomes the byte after SOH. Type 0x06 is also used by the
    // open-order change below, which has four fields where this has six.
    const std::string bullet = WriteBulletOrderEvent({0x06, 'E', "約定", "100", "USMSFT", "09:30:00", "T9"});
    EXPECT_EQ(bullet, "\x01\x06" "E,約定,100,USMSFT,09:30:00,T9\x03"s);
    const auto bulletBack = ReadBulletOrderEvent(bullet);
    ASSERT_TRUE(bulletBack);
    EXPECT_EQ(bulletBack->type, 0x06);
    EXPECT_EQ(bulletBack->status, 'E');
    EXPECT_EQ(bulletBack->orderId, "T9");

    EXPECT_EQ(WriteOpenOrderChange({kWmOpenOrderChange, "desc", "T9", 'F', 40}), "\x01\x06" "desc,T9,F,40\x03"s);
    // Written with the other type that uses this layout, to show that the reader reports the type
    // it found.
    const auto open = ReadOpenOrderChange(WriteOpenOrderChange({kWmListedOpenOrder, "d", "T9", 'F', 40}));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->type, kWmListedOpenOrder);
    EXPECT_EQ(open->unfilled, 40);

    EXPECT_EQ(WriteAutoOrderIdChange({"17", "T9"}), "\x01\x15,17,T9\x03"s);
    const auto auto1 = ReadAutoOrderIdChange("\x01\x15,17,T9\x03"s);
    ASSERT_TRUE(auto1);
    EXPECT_EQ(auto1->tradeId, "T9");

    EXPECT_EQ(WriteAutoOrderRemove("17"), "\x01\x16,17,\x03"s);
    EXPECT_EQ(WriteReserveContinues({"T9", "18"}), "\x01\x17,T9,18,\x03"s);
    const auto reserve = ReadReserveContinues("\x01\x17,T9,18,\x03"s);
    ASSERT_TRUE(reserve);
    EXPECT_EQ(reserve->newOrderId, "18");

    CAutoOrderRow a;
    a.side = 'B';
    a.quantity = a.quantity2 = "100";
    a.symbol = "USMSFT";
    a.triggerPrice = "25.5000";
    a.route = "ARCA";
    a.orderType = "LMT";
    a.accountKind = 'M';
    a.tif = 'D';
    a.qualifier = "";
    a.referenceId = "42";
    // A fixed 'A' field comes before the side, and the empty qualifier leaves two commas in a row
    // before the reference id 42.
    EXPECT_EQ(WriteAutoOrderAdd(a), "\x01\x1c,A,B,100,100,USMSFT,25.5000,ARCA,LMT,M,D,,42\x03"s);
    const auto aBack = ReadAutoOrderAdd(WriteAutoOrderAdd(a));
    ASSERT_TRUE(aBack);
    EXPECT_EQ(aBack->accountKind, 'M');
    EXPECT_EQ(aBack->referenceId, "42");

    EXPECT_EQ(WriteMarketEvent({'E', "T9", "desc"}), "\x01m" "E,T9,desc\x03"s);
    const auto market = ReadMarketEvent("\x01m" "E,T9,desc\x03"s);
    ASSERT_TRUE(market);
    EXPECT_EQ(market->status, 'E');
    EXPECT_EQ(WriteOrderConfirmEvent({'M', "17", "T9", "desc"}), "\x01oM,17,T9,desc\x03"s);
    const auto confirm = ReadOrderConfirmEvent("\x01oM,17,T9,desc\x03"s);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->tokenId, "17");
    EXPECT_EQ(confirm->description, "desc");
}

TEST(WindowMessages, ReadersRefuseOtherLayoutsOfTheSameType) {
    const std::string bullet = WriteBulletAvailability("USMSFT");
    const std::string counts = WriteExecutedCounts({1, 2, 3});
    const std::string hours = WriteCommaSignal(0x04);
    const std::string refresh = WriteSignal(0x04);
    const std::string row = WriteOrderRow(SampleRow());
    // Each reader gets the four other layouts of type 0x04; its own layout is left out of the
    // list.
    for (const std::string& m : {bullet, hours, refresh, row}) EXPECT_FALSE(ReadExecutedCounts(m)) << m;
    for (const std::string& m : {counts, hours, refresh, row}) EXPECT_FALSE(ReadBulletAvailability(m)) << m;
    for (const std::string& m : {bullet, counts, hours, refresh}) EXPECT_FALSE(ReadOrderRow(m)) << m;
    // A type-5 id change is not a bullet event and the other way round.
    EXPECT_FALSE(ReadBulletOrderEvent("\x01\x05" "desc,T9,17,M\x03"s));
    EXPECT_FALSE(ReadOrderIdChange(WriteBulletOrderEvent({0x05, 'E', "t", "1", "s", "x", "T9"})));
    // Field counts and numbers are checked.
    EXPECT_FALSE(ReadOpenOrderChange("\x01\x06" "desc,T9,F,4x\x03"s));
    // A status is exactly one character, so "FF" is refused although the field count is right.
    EXPECT_FALSE(ReadOpenOrderChange("\x01\x06" "desc,T9,FF,4\x03"s));
    // The first field must be the 'A' that the writer puts there; here it is 'B'.
    EXPECT_FALSE(ReadAutoOrderAdd("\x01\x1c,B,B,100,100,USMSFT,25.5000,ARCA,LMT,M,D,,42\x03"s));
    EXPECT_FALSE(ReadOrderRow(row.substr(0, row.size() - 1)));
    // Bytes no writer puts inside a message.
    std::string withNul = row;
    // The byte is overwritten in place, so length and field count stay the same and only the NUL
    // can cause the refusal.
    withNul[row.find("USMSFT")] = '\0';
    EXPECT_FALSE(ReadOrderRow(withNul));
    // An ETX before the end is refused even though the message also ends in one. The literal is
    // split so that the 7 does not join the hex escape.
    EXPECT_FALSE(ReadAutoOrderRemove("\x01\x16,1\x03" "7,\x03"s));
}

// A window of a kind that records what its OnServerMessage receives.
class Recorder : public CFormViewUpdateWnd {
public:
    explicit Recorder(WindowKind kind) : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { RegisterInKind(kind); }
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        // Copies by the given length and must run before that length is set to zero below.
        received.emplace_back(message, static_cast<size_t>(*length));
        // Looks one byte past the message, so delivery has to hand over a buffer with a
        // terminating NUL there.
        terminated.push_back(message[*length] == '\0');
        sources.push_back(source);
        *length = 0;   // a careless receiver must not change what the next one gets
    }
    std::vector<std::string> received;
    std::vector<bool> terminated;
    std::vector<int> sources;
};

TEST(WindowMessages, DeliveryReachesEveryWindowOfTheKindOnly) {
    CWindowRegistry& stocks = GetWindowRegistry(WindowKind::Stocks);
    // Registries are looked up by kind and outlive this test's windows, so both are emptied and
    // given limits before any Recorder registers.
    stocks.Reset();
    stocks.SetLimit(100);
    GetWindowRegistry(WindowKind::Bullet).Reset();
    GetWindowRegistry(WindowKind::Bullet).SetLimit(1);
    Recorder a(WindowKind::Stocks), b(WindowKind::Stocks), other(WindowKind::Bullet);
    const std::string msg = WriteCommaSignal(0x04);
    // The result is the number of windows reached: the two stock windows, not the bullet one.
    EXPECT_EQ(DeliverToWindows(WindowKind::Stocks, msg), 2);
    for (Recorder* r : {&a, &b}) {
        // Both windows must hold the whole four-byte message, although whichever ran first set its
        // length to zero.
        EXPECT_EQ(r->received, std::vector<std::string>{msg});
        EXPECT_EQ(r->terminated, std::vector<bool>{true});
        EXPECT_EQ(r->sources, std::vector<int>{0});
    }
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(DeliverToWindows(WindowKind::Stocks, ""), 0);
    // The length travels as a short, which ends at 32767 on the usual platforms, so 40000 bytes
    // are refused and reach no window.
    EXPECT_EQ(DeliverToWindows(WindowKind::Stocks, std::string(40000, 'x')), 0);
}

}  // namespace
