// The European book message '8' (sub-kind 5 update, 6 snapshot row or end): hand-built frames
// against records, both ways, and the frames and records that must be refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/MarketData.h"

namespace {

// SOH, the type '8', one raw sub-kind byte, the body, then ETX. The literal is split because a hex
// escape takes each hex digit that follows, so "\x018" would be a single escape. The sub-kind is a
// byte value, not a digit: Frame(7, ...) sends byte 7, while Frame('5', ...) sends 0x35.
std::string Frame(char sub, const std::string& body) { return std::string("\x01" "8") + sub + body + "\x03"; }

// Builds an update or snapshot row, leaving marker and head at their defaults; the expected frames
// show that default head as '0'. Level counts from 0 and travels as level plus 5, so level 0 is
// byte 0x05 and level 4 is 0x09. A class of ' ' is the stock class, and 0 leaves the class byte
// out of the frame.
CEuroBookMsg Row(bool snapshot, int level, CEuroBookSide bid, CEuroBookSide ask, char cls = ' ') {
    CEuroBookMsg m;
    m.snapshot = snapshot;
    m.symbol = "FRXYZ";
    m.level = level;
    m.instrumentClass = cls;
    m.bid = std::move(bid);
    m.ask = std::move(ask);
    return m;
}

// An end carries a symbol and a marker but no level or cells. It has to be a snapshot, since the
// composer refuses a marker on an update.
CEuroBookMsg End(char marker) {
    CEuroBookMsg m;
    m.snapshot = true;
    m.symbol = "FRXYZ";
    m.marker = marker;
    return m;
}

// Each pair is composed from the record and read back from the frame, so an error made alike in
// both directions still fails against the hand-written bytes. The six commas after the head are
// there even when the cells are empty.
TEST(EuroBook, FramesAndRecordsMatchBothWays) {
    struct Case {
        const char* name;
        CEuroBookMsg record;
        std::string frame;
    };
    const Case cases[] = {
        {"update, both sides of the top level",
         Row(false, 0, {"23.450", "1200", "3"}, {"23.460", "800", "2"}),
         Frame(kEuroBookUpdate, "FRXYZ,0\x05 ,23.450,1200,3,23.460,800,2")},
        {"update of one volume: the other cells empty",
         Row(false, 4, {"", "75", ""}, {}),
         Frame(kEuroBookUpdate, "FRXYZ,0\x09 ,,75,,,,")},
        {"snapshot row of level 3", Row(true, 2, {"9.998", "15", "1"}, {"10.004", "40", "7"}),
         Frame(kEuroBookSnapshot, "FRXYZ,0\x07 ,9.998,15,1,10.004,40,7")},
        {"update of another instrument class", Row(false, 1, {"1.5", "1", "1"}, {}, 'O'),
         Frame(kEuroBookUpdate, "FRXYZ,0\x06O,1.5,1,1,,,")},
        {"head without a class", Row(false, 1, {}, {}, 0), Frame(kEuroBookUpdate, "FRXYZ,0\x06,,,,,,")},
        {"snapshot end", End('@'), Frame(kEuroBookSnapshot, "FRXYZ,@")},
        {"snapshot unknown symbol", End('*'), Frame(kEuroBookSnapshot, "FRXYZ,*")},
        {"snapshot not permitted", End('$'), Frame(kEuroBookSnapshot, "FRXYZ,$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto composed = ComposeEuroBook(c.record);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(composed);
        EXPECT_EQ(*composed, c.frame);
        EXPECT_TRUE(IsEuroBookFrame(c.frame));
        CEuroBookMsg read;
        ASSERT_TRUE(ReadEuroBook(c.frame, read));
        // Compares the whole record, so a field the frame does not carry must come back at its
        // default.
        EXPECT_EQ(read, c.record);
    }
}

TEST(EuroBook, ReaderKeepsCellsAsSentAndReadsAShortFrameAsEmptyCells) {
    CEuroBookMsg m;
    // The body stops after the bid volume, leaving four of the six cells unsent. Such a frame is
    // accepted.
    ASSERT_TRUE(ReadEuroBook(Frame(kEuroBookUpdate, "NLABC,0\x05 ,12.5,300"), m));
    EXPECT_EQ(m.symbol, "NLABC");
    EXPECT_TRUE(m.IsStockClass());
    EXPECT_EQ(m.bid.price, "12.5");  // the box shows it as it came
    EXPECT_DOUBLE_EQ(*m.bid.Price(), 12.5);
    EXPECT_EQ(*m.bid.Volume(), 300);
    EXPECT_EQ(m.bid.participants, "");
    // An empty cell yields no value instead of zero, so callers must test the result before
    // dereferencing it.
    EXPECT_FALSE(m.ask.Price());
    EXPECT_FALSE(m.ask.Volume());

    // An update is never an end: its head is read for its level, whatever its first character.
    ASSERT_TRUE(ReadEuroBook(Frame(kEuroBookUpdate, "NLABC,@\x05 ,1,1,1"), m));
    EXPECT_EQ(m.marker, 0);
    EXPECT_EQ(m.head, '@');

    // Participants are a text, cut to its width.
    ASSERT_TRUE(ReadEuroBook(Frame(kEuroBookSnapshot, "NLABC,0\x05 ,1,1," + std::string(80, 'p') + ",2,2,2"), m));
    // 80 characters are sent and kTextWidth are kept. An over-long price is treated differently:
    // the whole frame is refused.
    EXPECT_EQ(m.bid.participants.size(), kTextWidth);
}

// Each frame breaks one rule of the layout. Level bytes 4 and 10 lie just outside the accepted 5
// to 9. Literals such as "\x05" "FRXYZ" are split because F is a hex digit too.
TEST(EuroBook, BadFramesAreRefusedAndCounted) {
    const struct {
        const char* name;
        std::string frame;
    } cases[] = {
        {"ADAP side in place of the sub-kind", "\x01" "8BFRXYZ,0\x05,1,2\x03"},
        {"sub-kind 7", Frame(7, "FRXYZ,0\x05 ,1,1,1,2,2,2")},
        {"sub-kind as a digit", Frame('5', "FRXYZ,0\x05 ,1,1,1,2,2,2")},
        {"another type", "\x01" "6\x05" "FRXYZ,0\x05 ,1,1,1,2,2,2\x03"},
        {"level byte 4", Frame(kEuroBookUpdate, "FRXYZ,0\x04 ,1,1,1,2,2,2")},
        {"level byte 10", Frame(kEuroBookUpdate, "FRXYZ,0\x0a ,1,1,1,2,2,2")},
        {"level as a digit", Frame(kEuroBookUpdate, "FRXYZ,05 ,1,1,1,2,2,2")},
        {"no level byte", Frame(kEuroBookUpdate, "FRXYZ,0")},
        {"marker on an update", Frame(kEuroBookUpdate, "FRXYZ,@")},
        {"only a symbol", Frame(kEuroBookSnapshot, "FRXYZ")},
        {"empty symbol", Frame(kEuroBookSnapshot, ",@")},
        {"price text", Frame(kEuroBookUpdate, "FRXYZ,0\x05 ,abc,1,1,2,2,2")},
        {"ask volume with decimals", Frame(kEuroBookUpdate, "FRXYZ,0\x05 ,1,1,1,2,2.5,2")},
        {"price past its width", Frame(kEuroBookUpdate, "FRXYZ,0\x05 ," + std::string(70, '1') + ",1,1,2,2,2")},
        {"no ETX", "\x01" "8\x05" "FRXYZ,0\x05 ,1,1,1,2,2,2"},
        {"too short", "\x01" "8\x03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reject counter is shared by the whole process, so it is sampled before each frame
        // and only the difference is checked. A refusal has to count exactly once.
        const uint64_t before = MarketDataRejects();
        CEuroBookMsg m;
        EXPECT_FALSE(ReadEuroBook(c.frame, m));
        EXPECT_EQ(MarketDataRejects(), before + 1);
    }
    // The two '8' kinds of the main server never read each other's frames.
    CBookLevelMsg adap;
    // The byte after the '8' tells the kinds apart: 'B' here for the one, 5 or 6 for the other.
    EXPECT_FALSE(ReadBookLevel(Frame(kEuroBookUpdate, "FRXYZ,0\x05 ,1,1,1,2,2,2"), adap));
    EXPECT_FALSE(IsEuroBookFrame("\x01" "8BFRXYZ,0\x05,1,2\x03"));
}

// Composing must fail wherever the reader would refuse the frame or see another record. A price of
// "1,5", for instance, would split in two and shift each later cell by one, and a snapshot head of
// '@' would be taken for an end marker.
TEST(EuroBook, ComposerRefusesWhatWouldNotReadBack) {
    auto row = Row(false, 0, {"1", "1", "1"}, {"2", "2", "2"});
    const struct {
        const char* name;
        std::function<void(CEuroBookMsg&)> spoil;
    } cases[] = {
        {"level 5", [](CEuroBookMsg& m) { m.level = 5; }},
        {"level -1", [](CEuroBookMsg& m) { m.level = -1; }},
        {"comma in participants", [](CEuroBookMsg& m) { m.ask.participants = "A,B"; }},
        {"price text", [](CEuroBookMsg& m) { m.bid.price = "1,5"; }},
        {"volume with decimals", [](CEuroBookMsg& m) { m.bid.volume = "1.5"; }},
        {"empty symbol", [](CEuroBookMsg& m) { m.symbol.clear(); }},
        {"marker on an update", [](CEuroBookMsg& m) { m.marker = '@'; }},
        {"a marker that is none", [](CEuroBookMsg& m) { m.snapshot = true; m.marker = 'X'; }},
        {"snapshot row whose head reads as an end", [](CEuroBookMsg& m) { m.snapshot = true; m.head = '@'; }},
        {"control byte as the class", [](CEuroBookMsg& m) { m.instrumentClass = '\x04'; }},
    };
    // The unspoiled row has to compose, or the refusals below would prove nothing about the single
    // change each case makes.
    ASSERT_TRUE(ComposeEuroBook(row));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one spoiled field from causing the next refusal.
        CEuroBookMsg m = row;
        c.spoil(m);
        EXPECT_FALSE(ComposeEuroBook(m));
    }
}

}  // namespace
