// The ticker's list and the print filters it shares with the other print lists: which trades
// and quotes make rows (kind, size, participant, price step), trade sizes from cumulative
// volumes, the 1,000 rows as the list draws them, the per-symbol quote table, the header's
// width refusals, and a worker filling the list while the user-interface thread draws it.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PrintListFixture.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "quotes/PrintFilters.h"
#include "quotes/TickerListCtrl.h"
#include "shell/controls/SessionState.h"

namespace {

using pf::COLORREF;
using pf::RGB;
using pf::UINT;

// ---------------------------------------------------------------- shared filters

TEST(PrintFilters, KindSizeAndParticipantFilters) {
    // The letter in row picks the filter call and decides which other fields count: a trade looks
    // only at size, a level-1 quote adds its side and price, a level-2 quote adds the participant
    // as well.
    struct Case {
        const char* what;
        prints::PrintFilter filter;
        char row;             // 'T' trade, 'B'/'A' level-1 quote, 'b'/'a' level-2 quote
        double price;
        long long size;
        const char* mmid;
        bool passes;
    };
    // Only the minimum size is set here. The other defaults come from PrintFilter and are part of
    // the test: the base cases pass trades and level-1 bids and drop level-2 quotes.
    prints::PrintFilter base;
    base.minimumSize = 500;
    // Works on a copy of base, so a change made for one case cannot reach another.
    auto with = [&](auto change) {
        prints::PrintFilter f = base;
        change(f);
        return f;
    };
    // Leaves the participant choice at its default, which lets MSCO through in the "level 2, all"
    // case.
    const auto level2 = with([](prints::PrintFilter& f) { f.level2 = true; });
    // Replaces the whole participant choice by position: all, ECN only, except ECN, one, then the
    // text. The text counts only together with the "one" flag, so in "no choice set" ARCA is
    // dropped although the text names it.
    auto mmid = [&](bool all, bool ecn, bool except, bool one, const char* text) {
        prints::PrintFilter f = level2;
        f.mmid = {all, ecn, except, one, text};
        return f;
    };
    // The minimum is inclusive: 500 passes where 499 fails. A bid priced 0 is dropped even with
    // 900 shares, and a size of -1 is dropped with the minimum at 0. The single participant must
    // match whole and in the same case, so neither "arca" nor "ARCAX" passes for ARCA.
    const Case cases[] = {
        {"trade at the minimum", base, 'T', 10, 500, "", true},
        {"trade under the minimum", base, 'T', 10, 300, "", false},
        {"negative size", with([](auto& f) { f.minimumSize = 0; }), 'T', 10, -1, "", false},
        {"trades hidden", with([](auto& f) { f.showTrades = false; }), 'T', 10, 900, "", false},
        {"bid", base, 'B', 10, 500, "", true},
        {"bid under the minimum", base, 'B', 10, 499, "", false},
        {"bid of 0", base, 'B', 0, 900, "", false},
        {"bids hidden", with([](auto& f) { f.showBids = false; }), 'B', 10, 900, "", false},
        {"asks hidden, bid shown", with([](auto& f) { f.showAsks = false; }), 'B', 10, 900, "", true},
        {"asks hidden", with([](auto& f) { f.showAsks = false; }), 'A', 10, 900, "", false},
        {"level 1 off", with([](auto& f) { f.level1 = false; }), 'A', 10, 900, "", false},
        {"level 2 off", base, 'b', 10, 900, "MSCO", false},
        {"level 2, all", level2, 'a', 10, 900, "MSCO", true},
        {"level 2 under the minimum", level2, 'a', 10, 10, "MSCO", false},
        {"ECN only, an ECN", mmid(false, true, false, false, ""), 'b', 10, 900, "ARCA", true},
        {"ECN only, a dealer", mmid(false, true, false, false, ""), 'b', 10, 900, "MSCO", false},
        {"except ECN, an ECN", mmid(false, false, true, false, ""), 'b', 10, 900, "INET", false},
        {"except ECN, a dealer", mmid(false, false, true, false, ""), 'b', 10, 900, "MSCO", true},
        {"one MMID", mmid(false, false, false, true, "ARCA"), 'b', 10, 900, "ARCA", true},
        {"one MMID, other case", mmid(false, false, false, true, "ARCA"), 'b', 10, 900, "arca", false},
        {"one MMID, a longer one", mmid(false, false, false, true, "ARCA"), 'b', 10, 900, "ARCAX", false},
        {"no choice set", mmid(false, false, false, false, "ARCA"), 'b', 10, 900, "ARCA", false},
    };
    for (const Case& c : cases) {
        bool got = false;
        // The lower-case level-2 letters exist only in this table; they become the 'B' or 'A' that
        // the filter expects.
        switch (c.row) {
            case 'T': got = c.filter.PassesTrade(c.size); break;
            case 'B': case 'A': got = c.filter.PassesLevel1Quote(c.row, c.price, c.size); break;
            default: got = c.filter.PassesLevel2Quote(c.row == 'b' ? 'B' : 'A', c.mmid, c.price, c.size); break;
        }
        EXPECT_EQ(got, c.passes) << c.what;
    }
}

// A price passes when it lies on a multiple of the step, when it is farther from the last price
// than the step, or when there is no last price. With step 5 and last 10.00, 10.03 fails both
// tests (3 cents off the step, 3 cents away), 10.05 is on the step, and 10.08 is off it but 8
// cents away.
TEST(PrintFilters, PriceStepIsInCentsOfRoundedPrices) {
    struct Case {
        int step;
        double last;
        double price;
        bool passes;
    };
    // A negative last price means none is known, so 10.03 passes against -1.0 even with step 10.
    // Steps outside 1 to 99 are clamped first: 0 and -7 act as 1, which puts 20.03 on the step.
    // The last two rows check that a NaN and a price far beyond any integer range still give an
    // answer.
    const Case cases[] = {
        {5, 10.00, 10.03, false},   // off the step and 3 cents away
        {5, 10.00, 10.05, true},    // on the step
        {5, 10.00, 10.08, true},    // off the step, 8 cents away
        {5, 10.00, 9.96, false},
        {5, 10.00, 9.95, true},
        {10, 20.00, 20.40, true},   // 2039.9999999999998 hundredths round to 40 cents
        {10, 20.00, 20.25, true},   // 25 cents away is more than 10 cents (not 10 dollars)
        {10, 20.00, 20.05, false},
        {10, 20.00, -20.25, true},
        {10, -1.0, 10.03, true},    // no last price
        {1, 20.00, 20.01, true},
        {0, 20.00, 20.03, true},    // clamped to 1
        {-7, 20.00, 20.03, true},
        {150, 20.00, 20.50, false}, // clamped to 99: 50 cents is off the step and nearer than 99
        {150, 20.00, 21.00, true},
        {150, 20.00, 21.01, true},  // 101 cents away
        {5, 10.00, std::numeric_limits<double>::quiet_NaN(), true},   // reads as 0 cents
        {5, 10.00, 1e300, true},
    };
    for (const Case& c : cases) {
        // The call takes price, last, step, which is the reverse of the order in the table.
        EXPECT_EQ(prints::PassesPriceStep(c.price, c.last, c.step), c.passes)
            << "step " << c.step << " last " << c.last << " price " << c.price;
    }
    // The range is 1 to 99 at both ends, and the smallest int goes to 1 like any other value below
    // the range.
    EXPECT_EQ(prints::ClampPriceStep(0), 1);
    EXPECT_EQ(prints::ClampPriceStep(100), 99);
    EXPECT_EQ(prints::ClampPriceStep(std::numeric_limits<int>::min()), 1);
}

TEST(PrintFilters, TradeSizesFromCumulativeVolumes) {
    // One call to TradeSize together with the state it must leave behind. Sizes depend on the
    // stored volume, so the steps of a case build on each other.
    struct Step {
        char subKind;
        // For sub-kind '1' field3 is the day's cumulative volume, for '2' it is the trade's own
        // size. Only '2' uses total, where 0 means that none was sent.
        long long field3, total;
        // An empty value means the trade makes no row. That differs from 0, which is what a
        // cumulative trade without growth yields.
        std::optional<long long> size;
        long long storedAfter;
        bool knownAfter;
    };
    struct Case {
        const char* what;
        prints::CumulativeVolume start;
        std::vector<Step> steps;
    };
    // The default state has no known volume. A '1' trade then has nothing to subtract from, and a
    // '2' trade leaves the volume unknown, since adding 200 to an unknown figure would give a
    // false total.
    const prints::CumulativeVolume unknown;
    const prints::CumulativeVolume at5000{5000, true};
    // From 5,000 a cumulative 5,300 gives 300. A cumulative 4,000 gives no size but is still
    // stored, so later growth counts from there. The last case needs guarded arithmetic: the
    // largest value minus the smallest does not fit in a long long, and adding 10 to the largest
    // must leave the stored volume at the maximum while the trade keeps its size of 10.
    const Case cases[] = {
        {"growth since the stored volume", at5000, {{'1', 5300, 0, 300, 5300, true}}},
        {"first cumulative trade only sets the volume", unknown,
         {{'1', 5000, 0, std::nullopt, 5000, true}, {'1', 5300, 0, 300, 5300, true}}},
        {"volume going back makes no row", at5000, {{'1', 4000, 0, std::nullopt, 4000, true}}},
        {"no growth is a size of 0", at5000, {{'1', 5000, 0, 0, 5000, true}}},
        {"sized trade takes the total", at5000, {{'2', 200, 7000, 200, 7000, true}}},
        {"sized trade without total adds", at5000, {{'2', 200, 0, 200, 5200, true}}},
        {"sized trade while unknown", unknown, {{'2', 200, 0, 200, 0, false}}},
        {"negative size", at5000, {{'2', -5, 0, std::nullopt, 5000, true}}},
        {"another sub-kind has no size", at5000,
         {{'2', 300, 0, 300, 5300, true}, {'3', 100, 9000, std::nullopt, 5300, true}}},
        {"huge volumes do not overflow", {std::numeric_limits<long long>::min(), true},
         {{'1', std::numeric_limits<long long>::max(), 0, std::nullopt, std::numeric_limits<long long>::max(), true},
          {'2', 10, 0, 10, std::numeric_limits<long long>::max(), true}}},
    };
    for (const Case& c : cases) {
        // The volume is created per case, outside the step loop, because TradeSize updates it and
        // the next step starts from the result.
        prints::CumulativeVolume v = c.start;
        for (const Step& s : c.steps) {
            EXPECT_EQ(prints::TradeSize(v, s.subKind, s.field3, s.total), s.size) << c.what;
            EXPECT_EQ(v.volume, s.storedAfter) << c.what;
            EXPECT_EQ(v.known, s.knownAfter) << c.what;
        }
    }
    // Report brings in a volume from outside the trades. A report of 0 does not count as known;
    // after 1,200 the cumulative 1,500 yields 300.
    prints::CumulativeVolume v;
    v.Report(0);
    EXPECT_FALSE(v.known);
    v.Report(1200);
    EXPECT_EQ(prints::TradeSize(v, '1', 1500, 0), 300);
}

TEST(PrintFilters, ServerFieldsAndTexts) {
    // Each character of a trade time is its number plus 45, so hour, minute and second take one
    // character each. Fewer than three characters, an hour of 24, or a character below 45 (a
    // negative number) gives an empty text instead of a wrong time.
    EXPECT_EQ(prints::TradeTimeText(std::string{9 + 45, 30 + 45, 5 + 45}), "09:30:05");
    EXPECT_EQ(prints::TradeTimeText(std::string{9 + 45, 30 + 45}), "");
    EXPECT_EQ(prints::TradeTimeText(std::string{24 + 45, 0 + 45, 0 + 45}), "");
    EXPECT_EQ(prints::TradeTimeText(std::string{'\x01', 45, 45}), "");
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit. Text without digits reads as 0, and a number too large stops at the largest long long
    // instead of wrapping.
    EXPECT_EQ(prints::ReadInteger(" -42x"), -42);
    EXPECT_EQ(prints::ReadInteger("abc"), 0);
    EXPECT_EQ(prints::ReadInteger("99999999999999999999999"), std::numeric_limits<long long>::max());
    // A leading "US" is dropped and "JP" is set off with a colon. A key of only two characters has
    // no symbol behind a prefix and is shown unchanged.
    EXPECT_EQ(prints::SymbolText("USMSFT"), "MSFT");
    EXPECT_EQ(prints::SymbolText("JP1234"), "JP:1234");
    EXPECT_EQ(prints::SymbolText("AB"), "AB");
}

// ---------------------------------------------------------------- the list

using namespace quotestest;

// One drawn row as plain text. Both colours are taken from the Symbol cell; Rows checks that the
// other cells have the same text colour.
struct Shown {
    std::string symbol, price, size, time, mmid, exchange, currency;
    COLORREF text;
    COLORREF back;
};

class TickerListTest : public PrintListFixture<CTickerListCtrl> {
protected:
    void SetUp() override {
        // A fatal failure inside CreateList returns only from that function. The wrapper makes it
        // end SetUp too, so the lines after it do not work on a list that was not created.
        ASSERT_NO_FATAL_FAILURE(
            CreateList(580, 1415, {"", "Symbol", "Price", "Volume", "Time", "MMID", "Exchange", "Currency"}));
        // With a different colour for each kind of row, a test can tell from the colour alone
        // which rule was applied.
        UseDistinctColours();
    }
    // The rows as the list draws them; while no other thread changes the list, every cell of a
    // row has the row's colour.
    std::vector<Shown> Rows(bool stable = true) {
        std::vector<Shown> out;
        for (const pf::ListRow& r : list_.GetRows(0, CTickerListCtrl::kRowCount)) {
            EXPECT_EQ(r.cells.size(), 8u);
            // ASSERT cannot be used in a function that returns a value, so the loop is left by
            // hand before it would index cells that do not exist.
            if (r.cells.size() != 8u) break;
            EXPECT_EQ(r.cells[0].text, "");
            out.push_back({r.cells[1].text, r.cells[2].text, r.cells[3].text, r.cells[4].text, r.cells[5].text,
                           r.cells[6].text, r.cells[7].text, r.cells[1].textColor, r.cells[1].bkColor});
            for (size_t c = 0; stable && c < r.cells.size(); ++c) EXPECT_EQ(r.cells[c].textColor, r.cells[1].textColor);
        }
        return out;
    }
    // Index 0 is the newest row. Each call reads the list again, so it shows the state after the
    // latest AddTickerRow.
    Shown Top() { return Rows()[0]; }
    // Kind 'L' is a trade, shown with a 'T' before its price. The result is false when the price
    // step drops the row, which the step tests rely on.
    bool Trade(const char* symbol, const char* price) {
        return list_.AddTickerRow(symbol, price, "100", "09:30:00", "Q", "", 'L');
    }
};

TEST_F(TickerListTest, ThousandRowsNewestOnTopAndTheThousandAndFirstPushesTheOldestOut) {
    list_.SetBackColor(kBack);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1000u);
    // Joining the texts checks in one comparison that all of them are empty.
    EXPECT_EQ(rows[999].price + rows[999].symbol, "");
    EXPECT_EQ(rows[999].text, CTickerListCtrl::kGreen);
    EXPECT_EQ(rows[999].back, kBack);

    // Odd numbers are bids and even ones asks. Afterwards index k holds number 1001 - k: bid 1001
    // on top, ask 1000 below it, and ask 2 at index 999, because number 1 fell off the end.
    for (int i = 1; i <= 1001; ++i) {
        ASSERT_TRUE(list_.AddTickerRow("USMSFT", std::to_string(i), std::to_string(i), "", "", "", i % 2 ? 'B' : 'A'));
    }
    rows = Rows();
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[0].price, "B1001.0000");
    EXPECT_EQ(rows[0].text, kL1Bid);
    EXPECT_EQ(rows[1].price, "A1000.0000");
    EXPECT_EQ(rows[1].text, kL1Ask);
    EXPECT_EQ(rows[999].size, "2");   // row 1 is gone
    EXPECT_EQ(rows[999].text, kL1Ask);

    // Clearing empties the texts but keeps the row count at 1,000 and the colours as they were.
    list_.ClearRows();
    rows = Rows();
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[0].price + rows[0].size + rows[0].symbol + rows[999].price, "");
    EXPECT_EQ(rows[0].text, kL1Bid);   // colours stay
}

TEST_F(TickerListTest, RowFieldsSymbolDisplayAndCurrency) {
    // A currency can be set only for a listed symbol, hence the AddSymbol first. The other two
    // keys of the table are not listed and show an empty currency.
    list_.AddSymbol("JP1234");
    ASSERT_TRUE(list_.SetCurrency("JP1234", "JPY"));
    struct Case {
        const char* key;
        char kind;
        const char* shownSymbol;
        const char* price;
        const char* currency;
    };
    // Prices are rewritten with four decimals and the letter of their kind, so "12.5" becomes
    // "B12.5000". 'Z' is no kind the list knows: it gets no letter and the default green.
    const Case cases[] = {
        {"USMSFT", 'B', "MSFT", "B12.5000", ""},
        {"JP1234", 'A', "JP:1234", "A12.5000", "JPY"},
        {"AB", 'Z', "AB", "12.5000", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list_.AddTickerRow(c.key, "12.5", "300", "", "ISLD", "ARCA", c.kind));
        const Shown top = Top();
        EXPECT_EQ(top.symbol, c.shownSymbol);
        EXPECT_EQ(top.price, c.price);
        EXPECT_EQ(top.size, "300");
        EXPECT_EQ(top.exchange, "ISLD");
        EXPECT_EQ(top.mmid, "ARCA");
        EXPECT_EQ(top.currency, c.currency);
        // The stored row keeps the full key; only the drawn cell has the display form, so "JP1234"
        // and "JP:1234" belong to the same row.
        EXPECT_EQ(std::string(list_.GetRow(0).symbol), c.key);
    }
    EXPECT_EQ(Top().text, CTickerListCtrl::kGreen);

    // Texts from the server are cut to their fields.
    const std::string longText(200, '7');
    ASSERT_TRUE(list_.AddTickerRow(longText, longText, longText, longText, longText, longText, 'L'));
    const CTickerListCtrl::TickerRow row = list_.GetRow(0);
    EXPECT_EQ(std::string(row.symbol).size(), 29u);
    EXPECT_EQ(std::string(row.price).size(), 29u);
    EXPECT_EQ(std::string(row.time).size(), 31u);
    EXPECT_EQ(std::string(row.mmid).size(), 9u);
}

TEST_F(TickerListTest, TradesAreColouredByTheirSymbolsBidAndAsk) {
    list_.AddSymbol("USA");
    list_.AddSymbol("USB");
    struct Case {
        const char* what;
        double bid, ask;
        const char* price;
        COLORREF colour;
    };
    // The ask is compared before the bid. A locked market at 10.00 therefore counts as at the ask,
    // and 10.01 in a crossed market (bid 10.02, ask 10.00) as above the ask, though it is also
    // below the bid. Without a quote both sides are 0, so a trade at 10 is above the ask.
    const Case cases[] = {
        {"no quote yet", 0.0, 0.0, "10", kAboveAsk},
        {"locked", 10.00, 10.00, "10.00", kAtAsk},
        {"crossed", 10.02, 10.00, "10.01", kAboveAsk},
        {"below", 10.00, 10.02, "9.99", kBelowBid},
        {"at bid", 10.00, 10.02, "10.00", kAtBid},
        {"between", 10.00, 10.02, "10.01", kBetween},
        {"at ask", 10.00, 10.02, "10.02", kAtAsk},
        {"above", 10.00, 10.02, "10.03", kAboveAsk},
    };
    // Each case overwrites the quote of the same symbol. The asserted trades move by single cents
    // and so depend on the default price step letting such moves through.
    for (const Case& c : cases) {
        ASSERT_TRUE(list_.SetBestBid("USA", c.bid));
        ASSERT_TRUE(list_.SetBestAsk("USA", c.ask));
        ASSERT_TRUE(Trade("USA", c.price));
        EXPECT_EQ(Top().price[0], 'T') << c.what;
        EXPECT_EQ(Top().text, c.colour) << c.what;
    }
    // Another symbol's quote does not colour USB's trade; an unlisted symbol has none.
    ASSERT_TRUE(list_.SetBestBid("USB", 20.0));
    ASSERT_TRUE(list_.SetBestAsk("USB", 20.02));
    ASSERT_TRUE(Trade("USB", "20.01"));
    EXPECT_EQ(Top().text, kBetween);
    ASSERT_TRUE(Trade("USC", "20.01"));
    EXPECT_EQ(Top().text, kAboveAsk);
}

TEST_F(TickerListTest, PriceStepFiltersEachSymbolAgainstItsOwnLastRow) {
    list_.AddSymbol("USA");
    list_.AddSymbol("USB");
    list_.SetPriceStep(5);
    // USA's last price becomes 10.00. Then 10.03 is dropped (3 cents away and off the step), 10.05
    // is on the step and becomes the last price, 10.07 is dropped, and 10.11 passes at 6 cents
    // from 10.05.
    ASSERT_TRUE(Trade("USA", "10.00"));
    ASSERT_TRUE(Trade("USB", "10.02"));   // a first row: its last price is 0, far away
    EXPECT_FALSE(Trade("USA", "10.03"));
    EXPECT_EQ(Top().price, "T10.0200");
    EXPECT_EQ(list_.GetLastPrice("USA"), 10.00);   // a dropped row moves nothing
    EXPECT_TRUE(Trade("USA", "10.05"));
    EXPECT_FALSE(list_.AddTickerRow("USA", "10.07", "1", "", "", "", 'B'));   // quotes are filtered too
    EXPECT_TRUE(list_.AddTickerRow("USA", "10.11", "1", "", "", "", 'B'));    // and move the last price
    EXPECT_EQ(list_.GetLastPrice("USA"), 10.11);
    // USB is measured from its own 10.02, so 10.04 is dropped. It must not move the last price:
    // 10.08 passes at 6 cents from 10.02 but would fail at 4 cents from 10.04.
    EXPECT_FALSE(Trade("USB", "10.04"));
    EXPECT_TRUE(Trade("USB", "10.08"));

    struct Clamp {
        int set, kept;
        bool passes;   // 20.50 after 20.00
    };
    for (const Clamp& c : {Clamp{0, 1, true}, Clamp{-3, 1, true}, Clamp{150, 99, false}, Clamp{10, 10, true}}) {
        // With step 1 the 20.00 below is accepted whatever step the previous round left, and it
        // becomes the last price. From there 20.50 is on a step of 1 or 10, but with 99 it is both
        // off the step and too near.
        list_.SetPriceStep(1);
        ASSERT_TRUE(Trade("USA", "20.00"));
        list_.SetPriceStep(c.set);
        EXPECT_EQ(list_.GetPriceStep(), c.kept);
        EXPECT_EQ(Trade("USA", "20.50"), c.passes) << c.set;
    }
}

TEST_F(TickerListTest, QuoteTableHoldsEachSymbolOnceAndAnswersMinusOneForOthers) {
    list_.AddSymbol("USMSFT");
    list_.AddSymbol("USMSFT");
    list_.AddSymbol("usmsft");   // case counts
    // The comparison fixes the order as well: "usmsft" comes first although it was added last.
    EXPECT_EQ(list_.Symbols(), (std::vector<std::string>{"usmsft", "USMSFT"}));
    // A listed symbol without data answers 0, an unlisted one -1, so callers can tell the two
    // apart. The currency is empty in both cases and cannot serve for that.
    EXPECT_EQ(list_.GetVolume("USMSFT"), 0);
    EXPECT_EQ(list_.GetBestBid("USMSFT"), 0.0);
    EXPECT_EQ(list_.GetCurrency("USMSFT"), "");

    EXPECT_EQ(list_.GetLastPrice("USX"), -1.0);
    EXPECT_EQ(list_.GetVolume("USX"), -1);
    EXPECT_EQ(list_.GetBestBid("USX"), -1.0);
    EXPECT_EQ(list_.GetBestAsk("USX"), -1.0);
    EXPECT_EQ(list_.GetCurrency("USX"), "");
    // A setter on an unlisted symbol fails and does not create the entry; the HasSymbol check
    // below confirms it after all of them have run.
    EXPECT_FALSE(list_.SetLastPrice("USX", 1));
    EXPECT_FALSE(list_.SetVolume("USX", 1));
    EXPECT_FALSE(list_.SetBestBid("USX", 1));
    EXPECT_FALSE(list_.SetBestAsk("USX", 1));
    EXPECT_FALSE(list_.SetCurrency("USX", "USD"));
    // Even a trade that carries its own size gets none while its symbol is not listed.
    EXPECT_EQ(list_.TakeTradeSize("USX", '2', 100, 0), std::nullopt);
    EXPECT_FALSE(list_.HasSymbol("USX"));

    // A currency longer than seven characters is cut, and the call still succeeds.
    EXPECT_TRUE(list_.SetCurrency("USMSFT", "ABCDEFGHIJ"));
    EXPECT_EQ(list_.GetCurrency("USMSFT"), "ABCDEFG");

    // The key was added twice but is held once, so the first removal takes it out and the second
    // finds nothing.
    EXPECT_TRUE(list_.RemoveSymbol("USMSFT"));
    EXPECT_FALSE(list_.RemoveSymbol("USMSFT"));
    EXPECT_EQ(list_.GetVolume("USMSFT"), -1);
}

TEST_F(TickerListTest, ASymbolsFirstCumulativeTradeMakesNoRowUntilAVolumeIsKnown) {
    list_.AddSymbol("USMSFT");
    list_.AddSymbol("USIBM");
    // No volume yet: the first cumulative report only sets it.
    EXPECT_EQ(list_.TakeTradeSize("USMSFT", '1', 5000, 0), std::nullopt);
    EXPECT_EQ(list_.GetVolume("USMSFT"), 5000);
    EXPECT_EQ(list_.TakeTradeSize("USMSFT", '1', 5300, 0), 300);
    EXPECT_EQ(list_.GetVolume("USMSFT"), 5300);
    // A level-1 volume makes the next one count; a level-1 volume of 0 says nothing.
    EXPECT_TRUE(list_.SetVolume("USIBM", 0));
    // Had the volume of 0 counted as known, this trade would have had a size of 700.
    EXPECT_EQ(list_.TakeTradeSize("USIBM", '1', 700, 0), std::nullopt);
    // The level-1 volume replaces the 700 stored by the trade above, so the next size is 1,250 -
    // 1,000 = 250 and not 550.
    EXPECT_TRUE(list_.SetVolume("USIBM", 1000));
    EXPECT_EQ(list_.TakeTradeSize("USIBM", '1', 1250, 0), 250);
    // After the symbol is listed again it starts unknown.
    list_.RemoveSymbol("USMSFT");
    // Removing the symbol drops its volume too. If the old 5,300 had survived, the trade below
    // would report 3,700.
    list_.AddSymbol("USMSFT");
    EXPECT_EQ(list_.TakeTradeSize("USMSFT", '1', 9000, 0), std::nullopt);
}

TEST_F(TickerListTest, HeaderRefusesWidthChangesOfColumnZeroAndHiddenColumns) {
    // Marks column 4 as hidden. Its width stays at 50 here, so its divider can still be caught at
    // 250 and the refusal is really put to the test.
    list_.SetColumnShown(CTickerListCtrl::kColTime, 0);
    // Dividers at 50 (column 0), 100 (1), 250 (4), each dragged 20 pixels right.
    DragDivider(50);
    EXPECT_EQ(list_.GetColumnWidth(0), 50);
    DragDivider(250);
    EXPECT_EQ(list_.GetColumnWidth(4), 50);
    // A refused drag must not tell the parent either; only the accepted one on column 1 adds a
    // message.
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 0);
    DragDivider(100);
    EXPECT_EQ(list_.GetColumnWidth(1), 70);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 1);
    list_.SetColumnShown(CTickerListCtrl::kColTime, 1);
    // Column 1 is now 20 pixels wider, which moves this divider from 250 to 270.
    DragDivider(270);
    EXPECT_EQ(list_.GetColumnWidth(4), 70);
}

TEST_F(TickerListTest, AWorkerFillsTheListWhileTheInterfaceThreadDrawsAndEditsIt) {
    list_.AddSymbol("USA");
    std::atomic<bool> done{false};
    // No fatal assertion stands between here and the join: leaving the test with the thread still
    // joinable would end the whole program.
    std::thread worker([&] {
        for (int i = 0; i < 3000; ++i) {
            list_.SetBestBid("USA", 10.0);
            list_.SetBestAsk("USA", 10.02);
            // The cumulative volume is the loop counter, so the last value, 2,999, shows at the
            // end whether an update was lost.
            list_.TakeTradeSize("USA", '1', i, 0);
            list_.AddTickerRow("USA", "10", "100", "", "Q", "", 'B');
            list_.AddTickerRow("USA", "10.01", "300", "09:30:00", "Q", "", 'L');
        }
        done = true;
    });
    int draws = 0;
    // Requires at least three draws even if the worker finishes first, so the clearing at draw 1
    // happens in any case.
    while (!done || draws < 3) {
        // Colours are not compared between cells here, as the worker may recolour a row while it
        // is being read.
        for (const Shown& r : Rows(false)) {
            // A row may be empty or hold one of the two complete prices. Any other text would be a
            // mix of two writes.
            const bool known = r.price.empty() || r.price == "B10.0000" || r.price == "T10.0100";
            EXPECT_TRUE(known) << r.price;
            if (!known) break;
        }
        // Clears the rows and changes the symbol table under the worker's hands. Only USB comes
        // and goes, so USA's quote and volume must survive.
        if (draws % 4 == 1) {
            list_.ClearRows();
            list_.AddSymbol("USB");
            list_.RemoveSymbol("USB");
        }
        loop_.PumpPending();
        ++draws;
    }
    // The checks below need a list that no other thread changes; Top also compares the colours of
    // all cells again.
    worker.join();
    EXPECT_EQ(list_.GetVolume("USA"), 2999);
    ASSERT_TRUE(list_.AddTickerRow("USA", "10.01", "300", "09:30:00", "Q", "", 'L'));
    EXPECT_EQ(Top().text, kBetween);
}

}  // namespace
