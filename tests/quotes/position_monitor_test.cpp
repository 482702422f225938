// The position monitor: its ".pos" document byte for byte, its list's rows and filters, the
// worker's message handling, and the window headless: positions from the trade engine, the
// subscriptions they make, the level-2 switch and the snapshot's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/PositionMonitorDoc.h"
#include "quotes/PositionMonitorIntake.h"
#include "quotes/PositionMonitorListCtrl.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/QuoteKinds.h"
#include "quotes/TickerSettingsDlg.h"
#include "res/ResourceIds.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/Level1Record.h"
#include "tests/support/WaitUntil.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using namespace std::string_literals;

using Bytes = ArchiveBytes;

// The stored values that tests change. The defaults have to match a freshly built
// CPositionMonitorViewDoc, because the first test compares that document's bytes with Document()
// called without arguments.
struct DocFields {
    int32_t level2 = 0, showBids = 0, minSize = 1, step = 1;
    int32_t mmidAll = 1, mmidOne = 0;
    std::string mmidText;
    std::vector<int32_t> order = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t currencyShown = 0;
};

// Writes the expected file by hand, field by field in stored order, so the loader and the writer
// are both checked against bytes that neither of them produced. Adding, dropping or moving a field
// here also moves kStepAt.
Bytes Document(const DocFields& f = {}) {
    Bytes b;
    // "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
    static const char face[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    char field[32] = {};
    std::memcpy(field, face, sizeof face - 1);
    // The font takes 60 bytes: 6 before the face name, 32 for the name and 22 after it. That is
    // the 60 kStepAt starts from.
    b.u8(128).u8(2).i32(0).raw(field, 32).i32(-12).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
    b.i32(1).i32(f.level2).i32(1).i32(f.showBids).i32(0);   // level 1, level 2, trades, bids, asks
    for (int s : {1, 1, 1, 1, 1, 0}) b.i32(s);                // Symbol, Price, Volume, Time, Exchange, Mmid
    b.i32(f.minSize);
    // Below bid, at bid red; at ask, above ask green; between white; level-1 bid green, ask red.
    for (uint32_t c : {0x0000FFu, 0x0000FFu, 0x00FF00u, 0x00FF00u, 0xFFFFFFu, 0x00FF00u, 0x0000FFu})
        b.i32(static_cast<int32_t>(c));
    b.i32(0x00FF00).i32(0x0000FF).i32(0);                     // level-2 bid, ask; background
    // The MMID text is the one field of variable length, a length byte followed by the characters.
    // With an empty text it takes 1 byte; with "ARCA" all that follows sits 4 bytes later.
    b.i32(f.mmidAll).i32(0).i32(0).i32(f.mmidOne).str(f.mmidText);
    b.i32(-1).i32(0).i32(f.step);                            // link id, always on top, step
    // Mmid comes before Exchange here, while the shown flags above have Exchange before Mmid. The
    // check that the Exchange width is 70 would fail if one order were used for both.
    for (int w : {80, 92, 80, 80, 80, 70}) b.i32(w);          // Symbol, Price, Volume, Time, Mmid, Exchange
    for (int32_t o : f.order) b.i32(o);
    // The currency column's shown flag is stored after the column order, apart from the six flags
    // near the start of the settings.
    b.i32(70).i32(f.currencyShown);
    return b;
}

// Where the step sits in a document with an empty MMID text.
constexpr size_t kStepAt = 60 + 5 * 4 + 6 * 4 + 4 + 10 * 4 + 4 * 4 + 1 + 8;

// ---------------------------------------------------------------- the document

TEST(PositionMonitorDocTest, DefaultsAndChangedSettingsAreTheBytesOfTheFile) {
    CPositionMonitorViewDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), Document().v);

    // Most values differ from the defaults, so a field that is skipped on loading shows up either
    // in the checks below or in the byte comparison at the end.
    DocFields f;
    f.level2 = 1;
    f.showBids = 1;
    f.minSize = 500;
    f.step = 5;
    f.mmidAll = 0;
    f.mmidOne = 1;
    f.mmidText = "ARCA";
    f.order = {0, 2, 1, 3, 4, 5, 7, 6};
    f.currencyShown = 1;
    const Bytes file = Document(f);
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file.v, &err)) << err;
    const PositionMonitorSettings& s = doc.Settings();
    EXPECT_EQ(s.level2, 1);
    EXPECT_EQ(s.minSize, 500);
    EXPECT_EQ(s.priceStep, 5);
    EXPECT_EQ(s.mmidOne, 1);
    EXPECT_EQ(s.mmidText, "ARCA");
    EXPECT_EQ(s.shown[kPmCurrency], 1);
    EXPECT_EQ(s.shown[kPmMmid], 0);
    EXPECT_EQ(s.widths[kPmExchange], 70);
    EXPECT_EQ(s.font.faceName, "ＭＳ Ｐゴシック");
    // Storing right after loading must give back the same bytes, which also covers fields not
    // checked one by one, such as showBids and the column order.
    EXPECT_EQ(doc.StoreToBytes(), file.v);
}

TEST(PositionMonitorDocTest, DamagedFilesAreRefusedWholeAndStepsClamped) {
    const std::vector<uint8_t> good = Document().v;
    std::vector<uint8_t> longText = Document().v;
    // kStepAt is 173, and the link id and always-on-top fields take the 8 bytes before it, so the
    // length byte is at 164. The file has 241 bytes; a text of 200 starting at 165 would need 365.
    longText[kStepAt - 9] = 200;   // the MMID text's length runs past the end
    // In order: an empty file, a file one byte short, a file with one byte too many, and the text
    // that overruns. The extra byte matters because a load must use up the whole file.
    const std::vector<std::vector<uint8_t>> bad = {
        {}, std::vector<uint8_t>(good.begin(), good.end() - 1), [&] { auto b = good; b.push_back(0); return b; }(), longText};
    for (size_t i = 0; i < bad.size(); ++i) {
        CPositionMonitorViewDoc doc;
        // 77 is neither the default nor a value in the files, so finding it after the failed load
        // shows that the settings were not partly overwritten.
        doc.Settings().minSize = 77;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(bad[i], &err)) << i;
        EXPECT_FALSE(err.empty()) << i;
        EXPECT_EQ(doc.Settings().minSize, 77) << i;
    }
    // Steps are held to 1 through 99: 150 becomes 99, 0 and -3 become 1, and 99 itself stays. An
    // out-of-range step does not make the load fail.
    for (const auto& [stored, taken] : std::vector<std::pair<int, int>>{{150, 99}, {0, 1}, {-3, 1}, {99, 99}}) {
        DocFields f;
        f.step = stored;
        CPositionMonitorViewDoc doc;
        ASSERT_TRUE(doc.LoadFromBytes(Document(f).v));
        EXPECT_EQ(doc.Settings().priceStep, taken) << stored;
    }
    // An order that is not a permutation falls back to the plain one.
    DocFields f;
    // Column 1 appears twice and column 2 is missing. The file still loads, and just the order is
    // replaced.
    f.order = {0, 1, 1, 3, 4, 5, 6, 7};
    CPositionMonitorViewDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes(Document(f).v));
    EXPECT_EQ(doc.ColumnOrder(), (std::array<int32_t, kPmColumnCount>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// ---------------------------------------------------------------- the list

std::string PriceOf(const CPositionMonitorListCtrl& list, int row) { return list.GetRow(row).price; }

TEST(PositionMonitorListTest, RowsTakeTheirKindsColourAndText) {
    // Seven different small numbers stand in for real colours, so a failing check tells which rule
    // picked the colour.
    constexpr pf::COLORREF kBelow = 1, kAtBid = 2, kAtAsk = 3, kAbove = 4, kBetween = 5, kL1Bid = 6, kL1Ask = 7;
    struct Case {
        double bid, ask;
        const char* price;
        char kind;
        pf::COLORREF colour;
        const char* text;
    };
    // Trades, kind L, are coloured by where the price lies against the best bid and ask. At a
    // locked quote of 10 and 10 a trade at 10.00 matches both sides, and the ask colour wins. With
    // no quote both sides are 0, so 10.00 counts as above the ask. Kinds B and A take the level-1
    // colours whatever the price, and an unknown kind gets green and no prefix letter.
    const Case cases[] = {
        {0, 0, "10.00", 'L', kAbove, "T10.0000"},     // no quote yet
        {10, 10, "10.00", 'L', kAtAsk, "T10.0000"},   // locked quote
        {10, 10.1, "9.99", 'L', kBelow, "T9.9900"},
        {10, 10.1, "10.00", 'L', kAtBid, "T10.0000"},
        {10, 10.1, "10.05", 'L', kBetween, "T10.0500"},
        {10, 10.1, "10.25", 'L', kAbove, "T10.2500"},
        {10, 10.1, "10.00", 'B', kL1Bid, "B10.0000"},
        {10, 10.1, "10.10", 'A', kL1Ask, "A10.1000"},
        {10, 10.1, "10.10", 'X', CPositionMonitorListCtrl::kGreen, "10.1000"},
    };
    for (const Case& c : cases) {
        CPositionMonitorListCtrl list;
        list.SetBelowBidColor(kBelow);
        list.SetAtBidColor(kAtBid);
        list.SetAtAskColor(kAtAsk);
        list.SetAboveAskColor(kAbove);
        list.SetBetweenColor(kBetween);
        list.SetLevel1BidColor(kL1Bid);
        list.SetLevel1AskColor(kL1Ask);
        // The symbol has to be in the table before its bid, ask and currency are set; setting a
        // quote for an absent symbol is refused.
        ASSERT_TRUE(list.AddSymbol("USMSFT", 0));
        list.SetBestBid("USMSFT", c.bid);
        list.SetBestAsk("USMSFT", c.ask);
        list.SetCurrency("USMSFT", "USD");
        ASSERT_TRUE(list.AddMonitorRow("USMSFT", c.price, "100", "09:30:00", "Q", "", c.kind));
        EXPECT_EQ(list.GetRowColor(0), c.colour) << c.price << c.kind;
        EXPECT_EQ(PriceOf(list, 0), c.text);
        EXPECT_STREQ(list.GetRow(0).currency, "USD");
    }
}

TEST(PositionMonitorListTest, PriceStepIsInCentsAgainstTheLastShownPrice) {
    CPositionMonitorListCtrl list;
    list.AddSymbol("USMSFT", 0);
    // A price makes a row when it is a whole multiple of the step or at least one step from the
    // last shown price. 10.03 is neither: 1003 cents is no multiple of 5, and it lies 3 cents from
    // 10.00.
    list.SetPriceStep(5);
    EXPECT_TRUE(list.AddMonitorRow("USMSFT", "10.00", "1", "", "", "", 'L'));
    EXPECT_FALSE(list.AddMonitorRow("USMSFT", "10.03", "1", "", "", "", 'L'));   // 3 cents away
    EXPECT_TRUE(list.AddMonitorRow("USMSFT", "10.05", "1", "", "", "", 'L'));    // on the step
    EXPECT_TRUE(list.AddMonitorRow("USMSFT", "10.12", "1", "", "", "", 'L'));    // 7 cents away
    // A price like 10.15 stored as 10.1499999 is still on the step.
    EXPECT_TRUE(list.AddMonitorRow("USMSFT", "10.1499999999", "1", "", "", "", 'L'));
    EXPECT_EQ(PriceOf(list, 0), "T10.1500");
    // The rows from the top are 10.15, 10.12, 10.05 and 10.00. The first price being at index 3
    // shows that the refused 10.03 left no row behind.
    EXPECT_EQ(PriceOf(list, 3), "T10.0000");
    list.SetPriceStep(500);
    EXPECT_EQ(list.GetPriceStep(), 99);
}

TEST(PositionMonitorListTest, FiftyRowsNewestFirstAndSymbolsAsShown) {
    CPositionMonitorListCtrl list;
    // One more row than the list holds. The newest, 51.00, goes on top and the oldest, 1.00, drops
    // off, leaving 2.00 at index 49.
    for (int i = 0; i < 51; ++i) list.AddMonitorRow("USMSFT", std::to_string(i + 1) + ".00", "1", "", "", "", 'L');
    EXPECT_EQ(PriceOf(list, 0), "T51.0000");
    EXPECT_EQ(PriceOf(list, 49), "T2.0000");
    // A US prefix is dropped, another country's prefix is set off with a colon, and a key of just
    // two letters is left whole.
    for (const auto& [key, shown] : std::vector<std::pair<std::string, std::string>>{
             {"USMSFT", "MSFT"}, {"JP1234", "JP:1234"}, {"AB", "AB"}}) {
        list.AddMonitorRow(key, "1.00", "1", "", "", "", 'L');
        pf::LVITEM item;
        item.mask = pf::LVIF_TEXT;
        item.iItem = 0;
        item.iSubItem = 1;
        list.OnGetDispInfo(item);
        EXPECT_EQ(item.text, shown);
    }
    // The table: each symbol once, absent ones answer -1.
    EXPECT_TRUE(list.AddSymbol("USIBM", 0));
    // Adding a symbol again succeeds but keeps the first kind, so the 2 given here does not
    // replace the 0.
    EXPECT_TRUE(list.AddSymbol("USIBM", 2));
    EXPECT_EQ(list.GetKind("USIBM"), 0);
    // The rows added above for USMSFT, JP1234 and AB put nothing in the table; rows and table
    // entries are independent of each other.
    EXPECT_EQ(list.Symbols().size(), 1u);
    EXPECT_EQ(list.GetVolume("USXX"), -1);
    EXPECT_EQ(list.GetBestBid("USXX"), -1.0);
    EXPECT_FALSE(list.SetBestAsk("USXX", 1.0));
    EXPECT_FALSE(list.AddSymbol(std::string(24, 'A'), 0));
}

// ---------------------------------------------------------------- the worker's handling

std::string TimeBytes() { return {static_cast<char>(9 + 45), static_cast<char>(30 + 45), static_cast<char>(5 + 45)}; }

// Builds a trade frame. The sub-kind decides what the size field means: '1' carries the cumulative
// volume, '2' the trade's own size with an optional new total, and '3' a number that is not used
// as a size. Each part of the time is one character, its value plus 45, so 9, 30 and 5 travel as
// 54, 75 and 50 and are shown as 09:30:05.
std::string Trade(char subKind, const std::string& key, const std::string& price, const std::string& size,
                  const std::string& total = "") {
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow it;
    // "\x012" would be a single character. The P in Participant is no hex digit and needs no
    // split.
    return "\x01" "2"s + subKind + key + ",Q," + price + "," + size + "," + TimeBytes() + "," + total + "\x03";
}
std::string BidAsk(const std::string& key, const std::string& bid, const std::string& bidSize, const std::string& ask,
                   const std::string& askSize) {
    return "\x01" "3" + key + ",Q," + bid + "," + bidSize + "," + ask + "," + askSize + "\x03";
}
std::string Participant(const std::string& key, const std::string& mmid) {
    return "\x01P" + key + "," + mmid + ",10.00,100,10.10,200\x03";
}
// Fills just the fields these tests read: 7 is the bid, 8 the ask, 11 the cumulative volume and 25
// the currency. The other fields stay empty but keep their commas, since fields are found by
// position.
std::string Level1Full(const std::string& key, const std::string& volume, const std::string& currency) {
    std::vector<std::string> f(26);
    f[0] = key;
    f[7] = "9.90";
    f[8] = "10.10";
    f[11] = volume;
    f[25] = currency;
    std::string m = "\x01" "6";
    for (size_t i = 0; i < f.size(); ++i) m += (i ? "," : "") + f[i];
    return m + "\x04\x03";
}

// Calls the message handler directly on a list and a filter, with no window, ring or worker
// thread, so each result is there as soon as the call returns. Bids and asks start hidden so that
// trades alone make rows.
struct Intake {
    CPositionMonitorListCtrl list;
    prints::PrintFilter filter;
    Intake() {
        filter.showBids = false;
        filter.showAsks = false;
        list.AddSymbol("USMSFT", 0);
    }
    PositionMonitorAction operator()(const std::string& m) {
        return HandlePositionMonitorMessage(list, filter, m.data(), static_cast<int>(m.size()));
    }
    // Counts from the top to the first row without a price. This works because new rows enter at
    // the top and leave no gaps.
    int Rows() const {
        int n = 0;
        while (n < CPositionMonitorListCtrl::kRowCount && list.GetRow(n).price[0] != '\0') ++n;
        return n;
    }
};

TEST(PositionMonitorIntakeTest, TradeSizesComeFromCumulativeVolumes) {
    Intake in;
    in(Trade('1', "USMSFT", "10.00", "10000"));   // the first cumulative volume only sets it
    EXPECT_EQ(in.Rows(), 0);
    // The size is the rise in cumulative volume, 10300 - 10000 = 300. Without the earlier message
    // there would be nothing to subtract from.
    in(Trade('1', "USMSFT", "10.01", "10300"));
    ASSERT_EQ(in.Rows(), 1);
    EXPECT_STREQ(in.list.GetRow(0).size, "300");
    EXPECT_STREQ(in.list.GetRow(0).time, "09:30:05");
    EXPECT_STREQ(in.list.GetRow(0).exchange, "Q");
    in(Trade('1', "USMSFT", "10.01", "10200"));   // backwards: no size
    in(Trade('3', "USMSFT", "10.01", "999"));     // no size of its own
    EXPECT_EQ(in.Rows(), 1);
    // This trade brings its own size of 200 and also sets the cumulative volume to 10500, so the
    // next '1' message at 10600 gives 100 and not 300.
    in(Trade('2', "USMSFT", "10.02", "200", "10500"));
    EXPECT_EQ(in.list.GetVolume("USMSFT"), 10500);
    in(Trade('1', "USMSFT", "10.03", "10600"));
    EXPECT_STREQ(in.list.GetRow(0).size, "100");

    // Minimum size 500: 300 shares make no row, 500 do; a symbol outside the table still shows.
    in.filter.minimumSize = 500;
    in(Trade('2', "USMSFT", "10.04", "300"));
    in(Trade('2', "USIBM", "120.00", "500"));
    // Four rows so far: sizes 300, 200 and 100 for USMSFT, then 500 for USIBM. The 300-share trade
    // at 10.04 was held back by the minimum size.
    EXPECT_EQ(in.Rows(), 4);
    EXPECT_STREQ(in.list.GetRow(0).symbol, "USIBM");
    in.filter.showTrades = false;
    // 900 shares pass the minimum size, so it is the trade switch alone that stops this row.
    in(Trade('2', "USIBM", "120.00", "900"));
    EXPECT_EQ(in.Rows(), 4);
}

TEST(PositionMonitorIntakeTest, QuotesSetTheTableAndMakeRowsByTheFilter) {
    Intake in;
    // The currency field arrives as TUSD and is kept as USD, without its first character. The
    // record fills the table but makes no row.
    in(Level1Full("USMSFT", "5000", "TUSD"));
    std::string currency;
    ASSERT_TRUE(in.list.GetCurrency("USMSFT", currency));
    EXPECT_EQ(currency, "USD");
    EXPECT_EQ(in.list.GetVolume("USMSFT"), 5000);
    EXPECT_EQ(in.list.GetBestBid("USMSFT"), 9.90);
    EXPECT_EQ(in.Rows(), 0);

    // The filter decides about rows, not about the table: the best ask moves to 10.10 although
    // neither side is shown. Trade colours depend on these values being current.
    in(BidAsk("USMSFT", "10.00", "100", "10.10", "200"));
    EXPECT_EQ(in.Rows(), 0);   // bids and asks not shown
    EXPECT_EQ(in.list.GetBestAsk("USMSFT"), 10.10);
    in.filter.showBids = true;
    in(BidAsk("USMSFT", "10.01", "100", "10.09", "200"));
    ASSERT_EQ(in.Rows(), 1);
    EXPECT_EQ(PriceOf(in.list, 0), "B10.0100");
    EXPECT_STREQ(in.list.GetRow(0).currency, "USD");

    // Participant quotes only in level-2 mode and through the MMID filter.
    in.filter.showAsks = true;
    // Both sides are shown by now, so the missing rows are due to level-2 mode being off.
    in(Participant("USMSFT", "ARCA"));
    EXPECT_EQ(in.Rows(), 1);
    in.filter.level2 = true;
    in.filter.mmid.all = false;
    in.filter.mmid.one = true;
    in.filter.mmid.text = "ARCA";
    in(Participant("USMSFT", "GSCO"));
    in(Participant("USMSFT", "ARCA"));
    // GSCO is stopped by the MMID text. ARCA adds a bid row and then an ask row, 1 + 2 = 3, which
    // leaves the ask on top.
    ASSERT_EQ(in.Rows(), 3);
    EXPECT_STREQ(in.list.GetRow(0).mmid, "ARCA");
    EXPECT_EQ(PriceOf(in.list, 0), "A10.1000");
    in.filter.mmid.one = false;
    in.filter.mmid.ecnOnly = true;
    in(Participant("USMSFT", "GSCO"));
    in(Participant("USMSFT", "INET"));
    // With the ECN filter INET passes and GSCO does not, giving 3 + 2 = 5 rows. Row 1 is INET's
    // bid, below its ask.
    EXPECT_EQ(in.Rows(), 5);
    EXPECT_STREQ(in.list.GetRow(1).mmid, "INET");

    // Of these three only the end mark of the position snapshot asks for the table to be
    // subscribed again. A position row and the end mark of another snapshot ask for nothing.
    EXPECT_EQ(in("\x01t,PD,@\x03"), PositionMonitorAction::SubscribeAll);
    EXPECT_EQ(in("\x01t,PD,USMSFT,10\x03"), PositionMonitorAction::None);
    EXPECT_EQ(in("\x01t,OD,@\x03"), PositionMonitorAction::None);
}

TEST(PositionMonitorIntakeTest, FuturesInFractionsShowAndCompareInDecimals) {
    // The notations learned from records are kept outside the Intake object, so they are cleared
    // here and again at the end; otherwise one test's contract would affect another's.
    ForgetFuturesNotations();
    Intake in;
    in.filter.showBids = true;
    in.list.AddSymbol("USZBZ6", 2);
    // Before the contract's record names its notation nothing of its prices is taken.
    in("\x01" "3USZBZ6,,10508,5,10509,7\x03");
    EXPECT_EQ(in.Rows(), 0);
    // The contract is in the table without a quote, so the answer is 0.0 and not the -1 given for
    // an absent symbol.
    EXPECT_EQ(in.list.GetBestBid("USZBZ6"), 0.0);
    CLevel1Msg record = test_support::Level1Record("USZBZ6", "CcF", 10508, 10509);
    record.volume = 100;
    in(ComposeLevel1(record).value());
    // The last two digits are 32nds: 10508 is 105 + 8/32 = 105.25, and 10509 is 105 + 9/32 =
    // 105.28125.
    EXPECT_DOUBLE_EQ(in.list.GetBestBid("USZBZ6"), 105.25);
    EXPECT_DOUBLE_EQ(in.list.GetBestAsk("USZBZ6"), 105.28125);
    in("\x01" "3USZBZ6,CcF,10509,5,10510,7\x03");
    ASSERT_EQ(in.Rows(), 1);
    // 105.28125 lies exactly halfway between two four-decimal values, and the text shows the even
    // one, 105.2812.
    EXPECT_EQ(PriceOf(in.list, 0), "B105.2812");
    in("\x01" "22USZBZ6,CcF,10516,3," + TimeBytes() + ",\x03");
    ASSERT_EQ(in.Rows(), 2);
    EXPECT_STREQ(in.list.GetRow(0).symbol, "USZBZ6");
    // 10516 is 105 + 16/32 = 105.5. The prefix letter is cut off before the comparison.
    EXPECT_EQ(PriceOf(in.list, 0).substr(1), "105.5000");
    // A stock's prices stay as sent.
    in(BidAsk("USMSFT", "10.01", "100", "10.09", "200"));
    EXPECT_EQ(PriceOf(in.list, 0), "B10.0100");
    ForgetFuturesNotations();
}

// ---------------------------------------------------------------- the window

std::vector<std::string> Drain(CSendQueue& queue) {
    std::vector<std::string> out;
    // The lock is held over the whole loop so that Pop removes the very message Peek returned,
    // even while a worker thread is adding others.
    pf::CsGuard g(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}

// The op is A to subscribe or D to cancel. The digit names the service: 1 for stock level 1, 2 for
// level 2, 3 for option level 1 and 5 for futures level 1. The s suffix makes the first part a
// std::string, so adding op appends a character instead of moving a pointer.
std::string Req(char op, char digit, const std::string& key) { return "\x01"s + op + "," + digit + ",1," + key + "\x03"; }

bool Has(const std::vector<std::string>& frames, const std::string& f) {
    return std::find(frames.begin(), frames.end(), f) != frames.end();
}

// Holds symbols in the tables as another window would.
class OtherWindow : public CFormViewUpdateWnd {
public:
    OtherWindow() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) {}
};

// Runs the real window against a real trade engine, with its hooks wired to the monitor. Requests
// are read back from the send queues, and market data goes in through the dispatcher.
class PositionMonitorTest : public test_support::DataWindowTest {
protected:
    PositionMonitorTest() : DataWindowTest(31781, "PositionMonitorTest") {}
    // The option table and its queue are globals that outlive a test, so what an earlier test left
    // there is removed first.
    void RegisterKinds() override {
        RegisterQuoteKinds();
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        // The base's responder goes first: it would put back no responder when it ends.
        responder_.reset();
        // Dialogs open without a user: when a test has set dialogAction_, it works the dialog's
        // controls before the modal loop runs. Other requests get the default answer.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::Dialog && dialogAction_ && r.dialog != nullptr) {
                dialogAction_(*r.dialog);
                return pf::kModalRunLoop;
            }
            return pf::ModalDefaultResult(r);
        });
        ASSERT_TRUE(g_TradeLog.Open((dir_ / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
        engine_ = std::make_unique<CTradeEngine>();
        // As the application sets them.
        CTradeEngineHooks hooks;
        hooks.confirmOrders = [] { return false; };
        // The engine's hook passes a general window pointer. The cast picks out position monitors,
        // and other windows are passed over.
        hooks.positionMonitorAdd = [](CFormViewUpdateWnd* w, std::string_view symbol, int kind) {
            if (auto* m = dynamic_cast<CPositionMonitorView*>(w)) m->AddSymbol(symbol, kind);
        };
        hooks.positionMonitorRemove = [](CFormViewUpdateWnd* w, std::string_view symbol, int kind) {
            if (auto* m = dynamic_cast<CPositionMonitorView*>(w)) m->RemoveSymbol(symbol, kind);
        };
        engine_->SetHooks(std::move(hooks));
        g_TradeEngine = engine_.get();
        g_SelectedAccount.Set("ACC1");
        g_OrderSnapshotStarted.store(1);   // past the log-in snapshot: fills apply
    }
    void TearDown() override {
        // The base is torn down while g_TradeEngine still points to a live engine. The global is
        // cleared before the engine is destroyed, so it does not dangle in between.
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_OrderSnapshotStarted.store(0);
        g_TradeLog.Close();
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }

    static CPositionMonitorView* Monitor() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Position);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CPositionMonitorView*>(reg.WindowAtLocked(0));
    }
    CPositionMonitorView* Open() { return OpenNewWindow("Position") == 1 ? Monitor() : nullptr; }
    CPositionMonitorView* OpenFile(const Bytes& bytes) {
        const std::string path = (dir_ / "data" / "Position7.pos").string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the window opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.v.data()),
                                                    static_cast<std::streamsize>(bytes.v.size()));
        return OpenWindowFile("Position", path) == 1 ? Monitor() : nullptr;
    }
    // Closes through the document and then runs the pending messages to finish the job. The view
    // pointer must not be used after this.
    void Close(CPositionMonitorView* v) {
        v->GetPositionDoc()->OnCloseDocument();
        loop_.PumpPending();
    }
    // Puts a position straight into an engine list without going through the add hook, so it has
    // to be called before the window opens and collects the held positions.
    void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, char kind = 'S') {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.kind = kind;
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
    }
    void Feed(CPositionMonitorView* v, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f)) << f;
        // Both conditions are needed: the ring is already empty while the worker is still busy
        // with the last message it took. Checking the rows is sound once the handled count has
        // caught up with the taken count.
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Handled() == v->Ring()->GetStats().taken; }));
    }
    void Customize(CPositionMonitorView* v, const std::function<void(pf::Dialog&)>& change) {
        // The action captures the change by reference. That holds because SendMessage returns
        // after the dialog is done, and the action is cleared right afterwards.
        dialogAction_ = [&](pf::Dialog& d) {
            ASSERT_NE(dynamic_cast<CTickerSettingsDlg*>(&d), nullptr);
            change(d);
            EXPECT_TRUE(d.ClickDlgButton(pf::IDOK));
        };
        v->SendMessage(pf::WM_COMMAND, ID_PM_CUSTOMIZE, 0);
        dialogAction_ = nullptr;
    }
    // The lock covers the lookup and the use of the list it returns. A result of 0 stands both for
    // an unknown symbol and for a window that holds nothing on it.
    static uint32_t MaskOf(CSymbolSubscriptions& table, const std::string& key, const CFormViewUpdateWnd* w) {
        pf::CsGuard g(table.Lock());
        const CSubscriberList* l = table.Find(key);
        return l != nullptr ? l->MaskOf(w) : 0;
    }

    CPutDataToWindowThread dispatcher_;
    std::unique_ptr<CTradeEngine> engine_;
    std::function<void(pf::Dialog&)> dialogAction_;
};

TEST_F(PositionMonitorTest, HeldPositionsAndAFuturesFillAreSubscribedAndLeftAtClose) {
    Hold(engine_->GetStockCashLongs(), "USIBM", 100);
    Hold(engine_->GetOptionShorts(), "USAB", 2, 'O');
    CPositionMonitorView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->WorkerRunning());
    EXPECT_EQ(v->GetWindowName(), "Position1");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "Position1.pos"));
    EXPECT_EQ(v->List().GetItemCount(), CPositionMonitorListCtrl::kRowCount);
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), kSubLevel1);
    EXPECT_EQ(MaskOf(g_OptionSubscriptions, "USAB", v), kSubOptionLevel1);
    // Comparing the whole queue, not just searching it, shows that the option did not also go to
    // the main server and that nothing was asked for twice.
    EXPECT_EQ(Drain(g_MainSendQueue), std::vector<std::string>{Req('A', '1', "USIBM")});
    EXPECT_EQ(Drain(g_OptionSendQueue), std::vector<std::string>{Req('A', '3', "USAB")});

    // A futures buy fills through the engine: the monitor takes the contract on the option server.
    COrderTicket buy;
    buy.SetOrderKind('F');
    buy.SetSide('B');
    buy.SetTradeType('M');
    buy.SetSymbol("\\ESZ6");
    buy.SetQuantity(2);
    buy.SetUnfilledQty(2);
    buy.SetPrice(4500.0);
    buy.SetTickValue(12.5);
    buy.SetTickSize(0.25);
    buy.SetRoute("ARCA");
    buy.SetTradeCondition("LMT");
    buy.SetQualifier("ANY");
    buy.SetTIFType('D');
    buy.SetStatus('S');
    buy.SetAccount("ACC1");
    buy.SetOrderId("F1");
    // The execution below names the order by its id, F1, so the order has to be among the working
    // ones before the message arrives.
    ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(buy, "F1"));
    const std::string exec = "\x01" "e,0,F1,R,E,4500.00,2,0,0,10:00:00,ARCA,F\x03";
    short length = static_cast<short>(exec.size());
    engine_->OnOrderServerMessage(exec.data(), &length);
    ASSERT_EQ(engine_->GetFuturesLongs()->GetQuantity("\\ESZ6"), 2);
    EXPECT_EQ(MaskOf(g_OptionSubscriptions, "\\ESZ6", v), kSubFuturesLevel1);
    EXPECT_EQ(v->List().GetKind("\\ESZ6"), 2);
    EXPECT_TRUE(Has(Drain(g_OptionSendQueue), Req('A', '5', "\\ESZ6")));

    Close(v);
    EXPECT_EQ(Monitor(), nullptr);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    // Draining empties the queue, so the result is kept for the two checks that follow; a second
    // Drain would find nothing.
    const std::vector<std::string> cancels = Drain(g_OptionSendQueue);
    EXPECT_TRUE(Has(cancels, Req('D', '5', "\\ESZ6")));
    EXPECT_TRUE(Has(cancels, Req('D', '3', "USAB")));
    EXPECT_TRUE(Has(Drain(g_MainSendQueue), Req('D', '1', "USIBM")));
}

TEST_F(PositionMonitorTest, TheSnapshotsEndSubscribesTheTableAgain) {
    CPositionMonitorView* v = Open();
    ASSERT_NE(v, nullptr);
    // The log-in snapshot brings a position; its end asks for the whole table again.
    const std::string row = "\x01t,PD,USIBM,0,10.00,100,C,T,OP,S,F\x03";
    short length = static_cast<short>(row.size());
    engine_->OnPositionSnapshot(row.data(), &length);
    ASSERT_TRUE(v->List().HasSymbol("USIBM"));
    // Throws away the request made when the row added the symbol. What is found later must then
    // come from the snapshot's end.
    Drain(g_MainSendQueue);
    const std::string end = "\x01t,PD,@\x03";
    length = static_cast<short>(end.size());
    engine_->OnPositionSnapshot(end.data(), &length);
    std::vector<std::string> sent;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        // The new request arrives in the worker's own time and each Drain removes what it reads,
        // so the frames are gathered over all the polls.
        for (auto& f : Drain(g_MainSendQueue)) sent.push_back(f);
        return Has(sent, Req('A', '1', "USIBM"));
    }));
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), kSubLevel1);
}

TEST_F(PositionMonitorTest, Level2SwitchesSubscribeAndCancelOnlyWhatNobodyElseHolds) {
    Hold(engine_->GetStockCashLongs(), "USIBM", 100);
    Hold(engine_->GetStockShorts(), "USMSFT", 100);
    OtherWindow other;
    // The other window holds both levels of USMSFT, which is what later keeps the monitor from
    // cancelling level 2 for that stock.
    g_MainSubscriptions.Add("USMSFT", &other, kSubLevel1 | kSubLevel2);
    CPositionMonitorView* v = Open();
    ASSERT_NE(v, nullptr);
    Drain(g_MainSendQueue);

    Customize(v, [](pf::Dialog& d) {
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL2));
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_SHOW_BID));
    });
    ASSERT_TRUE(v->Level2());
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), kSubLevel1 | kSubLevel2);
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USMSFT", v), kSubLevel1 | kSubLevel2);
    std::vector<std::string> sent = Drain(g_MainSendQueue);
    EXPECT_TRUE(Has(sent, Req('A', '2', "USIBM")));
    // The add is sent although the other window already has level 2 for this stock. Other holders
    // matter for cancels, not for adds.
    EXPECT_TRUE(Has(sent, Req('A', '2', "USMSFT")));
    EXPECT_EQ(v->GetPositionDoc()->Settings().level2, 1);

    // A linked stock is held by the setting.
    v->ReceiveLinkedSymbol("USAAPL", 0);
    v->ReceiveLinkedSymbol("USAB", 1);   // only stocks are taken
    EXPECT_FALSE(v->List().HasSymbol("USAB"));
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USAAPL", v), kSubLevel1 | kSubLevel2);
    sent = Drain(g_MainSendQueue);
    // The whole queue is compared, so this fixes the order too: level 1 is asked for before level
    // 2, and the refused USAB sends nothing.
    EXPECT_EQ(sent, (std::vector<std::string>{Req('A', '1', "USAAPL"), Req('A', '2', "USAAPL")}));

    // Participant quotes now make rows.
    Feed(v, {"\x01PUSIBM,GSCO,120.00,500,120.10,600\x03"});
    EXPECT_STREQ(v->List().GetRow(0).mmid, "GSCO");

    Customize(v, [](pf::Dialog& d) { EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL1)); });
    ASSERT_FALSE(v->Level2());
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), kSubLevel1);
    // The monitor gives up its own level 2 on USMSFT here too; the other holder affects the cancel
    // request, not the monitor's mask.
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USMSFT", v), kSubLevel1);
    sent = Drain(g_MainSendQueue);
    EXPECT_TRUE(Has(sent, Req('D', '2', "USIBM")));
    EXPECT_TRUE(Has(sent, Req('D', '2', "USAAPL")));
    EXPECT_FALSE(Has(sent, Req('D', '2', "USMSFT")));   // the other window still holds it

    // A closed position leaves the table and the subscription.
    v->RemoveSymbol("USIBM", 0);
    EXPECT_FALSE(v->List().HasSymbol("USIBM"));
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), 0u);
    Close(v);
    // The table knows the other window by its address, so the entry has to go before the local
    // object does.
    g_MainSubscriptions.Remove("USMSFT", &other, kSubLevel1 | kSubLevel2);
}

TEST_F(PositionMonitorTest, RowsFollowTheDocumentsFilters) {
    // The held position makes the monitor subscribe to USIBM, and that is how the dispatcher finds
    // this window for the frames below.
    Hold(engine_->GetStockCashLongs(), "USIBM", 100);
    DocFields f;
    f.minSize = 500;
    f.step = 150;
    CPositionMonitorView* v = OpenFile(Document(f));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "Position7");
    EXPECT_EQ(v->Filter().minimumSize, 500);
    EXPECT_EQ(v->List().GetPriceStep(), 99);
    Feed(v, {Trade('2', "USIBM", "120.00", "300"), Trade('2', "USIBM", "120.00", "500"),
             // Participant quotes are not taken while level 2 is off.
             "\x01PUSIBM,GSCO,120.00,500,120.10,600\x03"});
    EXPECT_STREQ(v->List().GetRow(0).size, "500");
    EXPECT_STREQ(v->List().GetRow(1).size, "");
    // Three frames were dispatched and two were put in the ring, so the participant quote is
    // dropped before the ring and not by the worker.
    EXPECT_EQ(v->Ring()->GetStats().put, 2u);
}

}  // namespace
