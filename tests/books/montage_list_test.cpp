// The Level II montage side: sorted rows (a new row below the older ones of its price), price
// levels by step with their colours, market-maker and book-level updates, removals and the
// route pickers against the route-availability table.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "books/MontageListCtrl.h"
#include "net/FieldHelpers.h"
#include "tests/books/ListTestUtil.h"

namespace {

using Montage = CMontageListCtrl;

// Reads the filled rows only, not all 50 items. The columns are 0 key, 1 tick, 2 MMID, 3 price and
// 4 size.
std::vector<std::string> Column(const Montage& m, int col) {
    std::vector<std::string> out;
    for (int i = 0; i < m.GetRowCount(); ++i) out.push_back(m.GetRowText(i, col));
    return out;
}
std::vector<int> Levels(const Montage& m) {
    std::vector<int> out;
    for (int i = 0; i < m.GetRowCount(); ++i) out.push_back(m.GetRowLevel(i));
    return out;
}
// Sends the quotes in the given order with 100 shares each. The order matters, as it decides the
// places of rows with equal prices.
void Quotes(Montage& m, const std::vector<std::pair<const char*, const char*>>& mmidPrice, char side) {
    for (const auto& [mmid, price] : mmidPrice) m.UpdateMarketMaker(mmid, price, "100", side);
}

// The levels a strict top-down pass over the shown prices gives: what every update keeps.
std::vector<int> StrictLevels(const Montage& m, double step) {
    std::vector<int> out;
    double anchor = 0;
    // Prices are compared in whole millionths, so that a difference equal to the step counts in
    // spite of floating-point error: 10.00 to 9.95 gives 50000 against a step of 50000.
    const long long s = std::llround(step * 1e6);
    for (int i = 0; i < m.GetRowCount(); ++i) {
        const double p = std::stod(m.GetRowText(i, 3));
        // The distance is taken from the first price of the current level, not from the row above.
        // With a step of 0.05, the prices 10.00, 9.98, 9.96, 9.94 give 0, 0, 0, 1.
        if (i == 0 || std::llround(std::fabs(p - anchor) * 1e6) >= s) {
            // There are seven level colours, so level 6 is followed by 0.
            out.push_back(i == 0 ? 0 : (out.back() + 1) % 7);
            anchor = p;
        } else {
            out.push_back(out.back());
        }
    }
    return out;
}

TEST(Montage, RowsSortWithNewRowsBelowTheirEqualPrice) {
    Montage bids;
    EXPECT_EQ(bids.GetItemCount(), Montage::kCapacity);
    Quotes(bids, {{"AAAA", "10.01"}, {"BBBB", "10.00"}, {"CCCC", "10.00"}, {"DDDD", "10.00"}}, 'B');
    EXPECT_EQ(Column(bids, 2), (std::vector<std::string>{"AAAA", "BBBB", "CCCC", "DDDD"}));
    bids.UpdateMarketMaker("EEEE", "10.02", "100", 'B');
    EXPECT_EQ(bids.GetRowText(0, 2), "EEEE");
    EXPECT_EQ(bids.GetRowText(0, 3), "10.0200");
    // A new row has no earlier price to compare with, so its tick is "=".
    EXPECT_EQ(bids.GetRowText(0, 1), "=");

    Montage asks;
    // Asks sort upwards. CCCC has the same price as AAAA and came later, so it stands below.
    Quotes(asks, {{"AAAA", "5.02"}, {"BBBB", "5.01"}, {"CCCC", "5.02"}}, 'S');
    EXPECT_EQ(Column(asks, 2), (std::vector<std::string>{"BBBB", "AAAA", "CCCC"}));
}

TEST(Montage, AFullListDropsWorsePricesAndPushesOutItsLast) {
    Montage bids;
    // Fills the list with prices from 100 down to 51.
    for (int i = 0; i < 50; ++i) bids.UpdateMarketMaker("M" + std::to_string(i), std::to_string(100 - i), "100", 'B');
    ASSERT_EQ(bids.GetRowCount(), 50);
    // A price of 1 is worse than the last row's 51, and with no free row it is dropped.
    bids.UpdateMarketMaker("WORSE", "1", "100", 'B');
    EXPECT_EQ(bids.GetRowText(49, 2), "M49");
    // 51.5 belongs between M48 at 52 and M49 at 51, so it takes the last place and M49 falls out.
    bids.UpdateMarketMaker("BETTR", "51.5", "100", 'B');
    EXPECT_EQ(bids.GetRowText(49, 2), "BETTR");
    EXPECT_EQ(bids.GetRowCount(), 50);
    EXPECT_EQ(bids.GetItemCount(), 50);
}

TEST(Montage, MarketMakerUpdates) {
    Montage m;
    std::string shown;
    // The last argument receives the price as the list shows it, with four decimals.
    m.UpdateMarketMaker("NITE", "10.5", "300", 'B', 0.0, &shown);
    EXPECT_EQ(shown, "10.5000");
    m.UpdateMarketMaker("GSCO", "10.40", "200", 'B');

    m.UpdateMarketMaker("GSCO", "10.40", "900", 'B');   // same price: size in place
    EXPECT_EQ(m.GetRowText(1, 4), "900");
    EXPECT_EQ(m.GetRowText(1, 1), "=");
    m.UpdateMarketMaker("GSCO", "10.60", "", 'B');      // higher: moves up, keeps its size
    EXPECT_EQ(m.GetRowText(0, 2), "GSCO");
    EXPECT_EQ(m.GetRowText(0, 1), "+");
    EXPECT_EQ(m.GetRowText(0, 4), "900");
    // Back below NITE's 10.50; the tick compares with the row's own previous price of 10.60.
    m.UpdateMarketMaker("GSCO", "10.10", "100", 'B');
    EXPECT_EQ(m.GetRowText(1, 1), "-");

    m.UpdateMarketMaker("NEWB", "", "500", 'B');        // unknown without a price: nothing
    m.UpdateMarketMaker("NEWC", "10.30", "", 'B');      // unknown without a size: nothing
    // A known market maker with neither price nor size keeps its row, so two rows remain.
    m.UpdateMarketMaker("NITE", "", "", 'B');
    EXPECT_EQ(m.GetRowCount(), 2);

    m.UpdateMarketMaker("NITE", "0", "300", 'B');       // a zero price removes
    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{"GSCO"}));
    m.UpdateMarketMaker("GSCO", "10.10", "0", 'B');     // so does a zero size
    EXPECT_EQ(m.GetRowCount(), 0);

    // The zero price rule also holds for snapshot rows.
    m.InsertQuoteRow("SNAP", "0", "100", "k", 'S');
    EXPECT_EQ(m.GetRowCount(), 0);
    m.InsertQuoteRow("SNAP", "9.9", "100", "k", 'S');
    m.InsertQuoteRow("SNAP", "9.9", "200", "k2", 'S');  // snapshot rows are not merged
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"k", "k2"}));
}

TEST(Montage, LevelsByStep) {
    struct Case {
        double step;
        std::vector<const char*> bids;
        std::vector<int> levels;
        // The levels after RecolorLevels are listed apart, because it starts a new level only when
        // the difference is greater than the step, while an update does so when it is equal.
        std::vector<int> recoloured;
    };
    // In the first case 9.98 is within 0.05 of 10.00, 9.90 starts level 1 and 9.80 level 2. In the
    // third, recolouring leaves 9.9999 with 10.0, one tick away, and starts level 1 at 9.9998, two
    // ticks away. The last case has eight levels and wraps to 0.
    const Case cases[] = {
        {0.05, {"10.00", "9.98", "9.90", "9.80"}, {0, 0, 1, 2}, {0, 0, 1, 2}},
        {0.5, {"10.0", "9.5"}, {0, 1}, {0, 0}},   // a difference equal to the step
        {0, {"10.0", "9.9999", "9.9998"}, {0, 1, 2}, {0, 0, 1}},   // one tick is one step
        {0.01, {"8", "7", "6", "5", "4", "3", "2", "1"}, {0, 1, 2, 3, 4, 5, 6, 0}, {0, 1, 2, 3, 4, 5, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Montage m;
        m.SetLevelStep(c.step);
        int n = 0;
        // Each price gets its own name, as a repeated one would move its row instead of adding
        // another.
        for (const char* p : c.bids) m.UpdateMarketMaker("M" + std::to_string(n++), p, "100", 'B');
        EXPECT_EQ(Levels(m), c.levels);
        for (int i = 0; i < m.GetRowCount(); ++i) EXPECT_EQ(m.GetRowColor(i), Montage::kDefaultLevelColors[c.levels[static_cast<size_t>(i)]]);
        m.RecolorLevels();
        EXPECT_EQ(Levels(m), c.recoloured);
    }
}

TEST(Montage, ColoursFollowTheTablesAndMarkEcnRows) {
    Montage m;
    m.UpdateMarketMaker("NITE", "10.00", "100", 'B');
    m.UpdateBookLevel("arbk", 1, 9.99, 500, 'B');
    for (int l = 0; l < 7; ++l) m.SetLevelColor(l, pf::RGB(l, l, l));
    m.SetEcnColor(pf::RGB(1, 2, 3));
    // The rows were made with the old table; the refresh gives them the new colours by the level
    // they already have.
    m.RefreshLevelColors();
    EXPECT_EQ(m.GetRowColor(1), pf::RGB(1, 1, 1));
    EXPECT_FALSE(m.IsRowEcn(0));
    EXPECT_TRUE(m.IsRowEcn(1));
}

TEST(Montage, BookLevels) {
    Montage m;
    // Less than 100 shares is not enough for a row.
    m.UpdateBookLevel("isbk", 1, 10.0, 99, 'S');
    EXPECT_EQ(m.GetRowCount(), 0);
    // The key is the code followed by the level number, and the size is shown in whole hundreds:
    // 250 shares give 2.
    m.UpdateBookLevel("isbk", 1, 10.0, 250, 'S');
    EXPECT_EQ(m.GetRowText(0, 0), "isbk1");
    EXPECT_EQ(m.GetRowText(0, 2), "isbk");
    EXPECT_EQ(m.GetRowText(0, 4), "2");
    m.UpdateBookLevel("isbk", 1, 10.0, 1200, 'S');
    EXPECT_EQ(m.GetRowText(0, 4), "12");
    m.UpdateMarketMaker("NITE", "10.05", "100", 'S');
    m.UpdateBookLevel("isbk", 1, 10.10, 300, 'S');   // a new price moves the level
    // NITE's 10.05 is now the better ask, so the level stands below it. A market maker's row has
    // an empty key.
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"", "isbk1"}));
    m.UpdateBookLevel("isbk", 1, 10.10, 50, 'S');    // under 100 shares: gone
    EXPECT_EQ(m.GetRowCount(), 1);
    m.UpdateBookLevel("isbk", 2, 10.10, 300, 'S');
    m.UpdateBookLevel("isbk", 2, 10.10, 0, 'S');
    m.UpdateBookLevel("isbk", 3, 0.0, 300, 'S');     // no price: not shown
    // Level 2 was removed again by its 0 shares and level 3 was not added, so only NITE is left.
    EXPECT_EQ(m.GetRowCount(), 1);
}

TEST(Montage, Removals) {
    auto fill = [](Montage& m) {
        Quotes(m, {{"NITE", "10.00"}, {"INETX", "10.00"}, {"arbk", "9.99"}, {"nybk", "9.98"}, {"GSCO", "9.97"},
                   {"ARCA", "9.96"}},
               'B');
    };
    Montage a;
    fill(a);
    a.RemoveMarketMakerRows();
    // nybk goes with the market makers although it is a book code, because IsEcnMmid does not
    // count it as an ECN.
    EXPECT_EQ(Column(a, 2), (std::vector<std::string>{"INETX", "arbk", "ARCA"}));
    // The levels are worked out again after a removal. The rows left at 10.00, 9.99 and 9.96 are
    // numbered without gaps.
    EXPECT_EQ(Levels(a), (std::vector<int>{0, 1, 2}));
    a.RemoveMmidRows("INET");   // four characters compared
    EXPECT_EQ(Column(a, 2), (std::vector<std::string>{"arbk", "ARCA"}));

    Montage b;
    fill(b);
    // The two book codes stay without being listed and GSCO stays because it is. INETX and ARCA
    // are removed along with NITE.
    b.RemoveUnlistedMarketMakers({"GSCO"});
    EXPECT_EQ(Column(b, 2), (std::vector<std::string>{"arbk", "nybk", "GSCO"}));
    // Here the names given are the ones removed, and a book code is no exception.
    b.RemoveFilteredMmids({"GSCO", "nybk"});
    EXPECT_EQ(Column(b, 2), (std::vector<std::string>{"arbk"}));
    b.ClearRows();
    EXPECT_EQ(b.GetRowCount(), 0);
    // Reading a row beyond the filled ones gives an empty text.
    EXPECT_EQ(b.GetRowText(0, 2), "");
}

TEST(Montage, RandomUpdatesKeepTheLevelRule) {
    for (double step : {0.0, 0.02, 0.05}) {
        SCOPED_TRACE(step);
        Montage m;
        m.SetLevelStep(step);
        // The seed comes from the step (0, 20 and 50), so a failure comes back on the next run.
        std::mt19937 rng(static_cast<unsigned>(step * 1000));
        // Prices run from 9.80 to 10.20. There are at most 31 market makers and 10 book levels, so
        // 41 rows at once, and the list of 50 does not fill up.
        std::uniform_int_distribution<int> price(980, 1020), who(0, 30), kind(0, 9), level(1, 5);
        for (int i = 0; i < 3000; ++i) {
            const double p = price(rng) / 100.0;
            switch (kind(rng)) {
                case 0: m.UpdateMarketMaker("M" + std::to_string(who(rng)), "0", "", 'S'); break;
                // The shares are 0, 100, 200 or 300, so some of these updates remove their level.
                case 1: m.UpdateBookLevel(who(rng) % 2 ? "isbk" : "arbk", level(rng), p, 100 * (who(rng) % 4), 'S'); break;
                case 2: m.RemoveMmidRows("isbk"); break;
                default: m.UpdateMarketMaker("M" + std::to_string(who(rng)), std::to_string(p), "100", 'S'); break;
            }
            if (i % 25 == 0) {
                // The check works out the levels afresh from the shown prices, so it finds an
                // update that left a level behind. A step of 0 stands for one tick of 0.0001.
                ASSERT_EQ(Levels(m), StrictLevels(m, step == 0 ? 0.0001 : step)) << "after update " << i;
                for (int r = 1; r < m.GetRowCount(); ++r) ASSERT_LE(std::stod(m.GetRowText(r - 1, 3)), std::stod(m.GetRowText(r, 3)));
            }
        }
    }
}

TEST(Montage, IsEcnMmid) {
    // Four leading characters decide and case counts: INETX passes as INET, while INE is too short
    // and inet is in the wrong case.
    const std::pair<const char*, bool> cases[] = {{"INET", true},  {"INETX", true}, {"PACF", true}, {"isbk", true},
                                                  {"nybk", false}, {"NITE", false}, {"INE", false}, {"inet", false}};
    for (const auto& [mmid, ecn] : cases) EXPECT_EQ(Montage::IsEcnMmid(mmid), ecn) << mmid;
}

class RoutePickers : public ::testing::Test {
protected:
    // The route table is shared by the whole program; it is emptied so that one test's routes do
    // not reach the next.
    void TearDown() override { SetAvailableRoutes({}); }
};

TEST_F(RoutePickers, OnlyTheTopPriceCounts) {
    Montage asks;
    asks.UpdateMarketMaker("NITE", "10.00", "500", 'S');
    asks.UpdateMarketMaker("arbk", "10.00", "300", 'S');
    asks.UpdateMarketMaker("isbk", "10.00", "300", 'S');
    // Has the most shares by far but a worse ask price, so no picker may choose it.
    asks.UpdateMarketMaker("INCA", "10.01", "9000", 'S');
    std::string route;
    int shares = -1;

    struct Case {
        std::vector<std::string_view> available;
        bool found;
        const char* route;
    };
    // In the last case INCA is available but not at the top price, and NITE is at the top price
    // but not an ECN, so nothing is found.
    const Case ecn[] = {{{"ARCA", "INET"}, true, "ARCA"},   // equal sizes: the higher row
                        {{"INET"}, true, "INET"},
                        {{"INCA", "NITE"}, false, ""}};
    for (const Case& c : ecn) {
        SetAvailableRoutes(c.available);
        EXPECT_EQ(asks.GetTopEcnRoute(route), c.found);
        // The route still holds INET from the case before, so the last case also checks that a
        // failed search clears it.
        EXPECT_EQ(route, c.route);
    }

    SetAvailableRoutes({});
    // This picker gives an answer even with an empty route table.
    EXPECT_TRUE(asks.GetTopRouteWithMostShares(route, shares));
    EXPECT_EQ(route, "NITE");
    EXPECT_EQ(shares, 500);

    // The other 48 names are empty strings, as the language fills the rest of the array with
    // zeros.
    const char scan[50][8] = {"NITE", "arbk"};
    SetAvailableRoutes({"ARCA"});
    // NITE is in the list and has more shares, but its route is not available, so arbk wins and is
    // returned as ARCA with its 300 shares.
    EXPECT_TRUE(asks.GetTopListedRoute(route, scan, 50, &shares));
    EXPECT_EQ(route, "ARCA");
    EXPECT_EQ(shares, 300);
    SetAvailableRoutes({"ARCA", "NITE"});
    EXPECT_TRUE(asks.GetTopListedRoute(route, std::vector<std::string>{"NITE", "arbk"}));
    EXPECT_EQ(route, "NITE");

    Montage empty;
    EXPECT_FALSE(empty.GetTopEcnRoute(route));
    EXPECT_EQ(route, "");
    EXPECT_FALSE(empty.GetTopRouteWithMostShares(route, shares));
    // The 300 left from the earlier call must be overwritten when nothing is found.
    EXPECT_EQ(shares, 0);
}

TEST_F(RoutePickers, BookCodesMapToTheirRoutes) {
    const std::pair<const char*, const char*> mostShares[] = {
        {"isbk", "INET"}, {"CINN", "INET"}, {"arbk", "ARCA"}, {"inbk", "INCA"}, {"nybk", "NYSE"}, {"PACF", "PACF"}};
    for (const auto& [code, want] : mostShares) {
        // A new list for each code leaves that code as the only candidate at the top price.
        Montage m;
        m.UpdateMarketMaker(code, "1", "100", 'B');
        std::string route;
        int shares = 0;
        EXPECT_TRUE(m.GetTopRouteWithMostShares(route, shares));
        EXPECT_EQ(route, want) << code;
    }
    Montage m;
    m.UpdateMarketMaker("PACF", "1", "100", 'B');
    SetAvailableRoutes({"ARCA"});
    std::string route;
    EXPECT_TRUE(m.GetTopListedRoute(route, std::vector<std::string>{"PACF"}));
    // The listed picker turns PACF into ARCA, whereas the table above expects PACF unchanged from
    // the most-shares picker.
    EXPECT_EQ(route, "ARCA");
}

class MontageWindow : public bookstest::ListWindowTest {};

TEST_F(MontageWindow, EcnRowsShowTheirMmidOnTheEcnColour) {
    Montage m;
    Make(m, 6);
    m.SetEcnColor(pf::RGB(9, 9, 9));
    m.UpdateMarketMaker("NITE", "10.00", "100", 'B');
    m.UpdateMarketMaker("ARCA", "9.00", "100", 'B');
    // One row more than is filled, to see how an unused row is drawn.
    const auto rows = m.GetRows(0, 3);
    const pf::COLORREF l0 = Montage::kDefaultLevelColors[0], l1 = Montage::kDefaultLevelColors[1];
    for (int c = 0; c < 6; ++c) EXPECT_EQ(rows[0].cells[static_cast<size_t>(c)].bkColor, l0);
    EXPECT_EQ(rows[1].cells[2].bkColor, pf::RGB(9, 9, 9));
    // The MMID cell swaps its colours: ECN colour behind, the row's level colour as text.
    EXPECT_EQ(rows[1].cells[2].textColor, l1);
    EXPECT_EQ(rows[1].cells[3].bkColor, l1);
    EXPECT_EQ(rows[1].cells[3].text, "9.0000");
    EXPECT_EQ(rows[2].cells[2].bkColor, pf::GetSysColor(pf::COLOR_WINDOW));
}

// The live picture: ECN quotes among the market makers' of a Level II snapshot. Every row
// stays in price order and every cell stays readable: an ECN row shows its tick, price and
// size in the plain text colour on its level colour, only its MMID on the ECN colour.
TEST_F(MontageWindow, EcnRowsKeepTheirPlaceAndShowEveryCell) {
    Montage m;
    Make(m, 6);
    m.SetLevelStep(0.01);
    const char* snapshot[][3] = {{"NITE", "36.65", "900"}, {"GSCO", "36.65", "1000"}, {"MLCO", "36.63", "100"},
                                 {"SBSH", "36.64", "400"}, {"ARCA", "36.65", "300"},  {"NYSE", "36.63", "600"},
                                 {"CINN", "36.66", "200"}, {"AMEX", "36.65", "1000"}};
    // The quotes arrive out of price order, so the list has to place each one itself.
    for (const auto& q : snapshot) m.InsertQuoteRow(q[0], q[1], q[2], "", 'B');
    // An ECN without a price has no row: none is made, and a price of 0 takes its row away.
    m.UpdateMarketMaker("INET", "", "500", 'B');
    m.InsertQuoteRow("BRUT", "", "500", "", 'B');
    m.InsertQuoteRow("BTRD", "0", "500", "", 'B');
    EXPECT_EQ(m.GetRowCount(), 8);
    m.UpdateMarketMaker("ARCA", "0", "", 'B');
    // Removed and added again, ARCA counts as new and goes below SBSH, the older row at 36.64.
    m.UpdateMarketMaker("ARCA", "36.64", "300", 'B');

    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{"CINN", "NITE", "GSCO", "AMEX", "SBSH", "ARCA", "MLCO", "NYSE"}));
    EXPECT_EQ(Column(m, 3), (std::vector<std::string>{"36.6600", "36.6500", "36.6500", "36.6500", "36.6400", "36.6400",
                                                       "36.6300", "36.6300"}));
    const pf::COLORREF ecn = m.GetEcnColor(), text = pf::GetSysColor(pf::COLOR_WINDOWTEXT);
    // One level for each price from 36.66 down to 36.63, a step of 0.01 apart.
    const int levels[] = {0, 1, 1, 1, 2, 2, 3, 3};
    const auto rows = m.GetRows(0, 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto& cells = rows[static_cast<size_t>(i)].cells;
        const pf::COLORREF level = Montage::kDefaultLevelColors[levels[i]];
        // Rows 0 and 5 are CINN and ARCA.
        const bool isEcn = i == 0 || i == 5;
        EXPECT_EQ(m.IsRowEcn(i), isEcn);
        for (int c = 1; c < 5; ++c) {
            SCOPED_TRACE(c);
            const auto& cell = cells[static_cast<size_t>(c)];
            if (isEcn && c == 2) {
                EXPECT_EQ(cell.bkColor, ecn);
                EXPECT_EQ(cell.textColor, level);
            } else {
                EXPECT_EQ(cell.bkColor, level);
                EXPECT_EQ(cell.textColor, text);
            }
        }
    }

    // The list's own text colour is the plain one when it has one.
    m.SetTextColor(pf::RGB(0, 0, 128));
    const auto again = m.GetRows(0, 1);
    EXPECT_EQ(again[0].cells[3].textColor, pf::RGB(0, 0, 128));
    // The list's own text colour does not reach the MMID cell of an ECN row, which keeps its level
    // colour.
    EXPECT_EQ(again[0].cells[2].textColor, Montage::kDefaultLevelColors[0]);
}

// The threads interleave differently on each run, so only the row limit is checked at the end; the
// rest of the test is that the calls finish.
TEST(MontageThreads, WorkersAndTheUserInterfaceShareTheList) {
    Montage m;
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        std::string route;
        int shares = 0;
        // Mixes reads with calls that change the step and the levels of all rows while both
        // writers are busy.
        while (!stop.load()) {
            m.GetTopRouteWithMostShares(route, shares);
            m.SetLevelStep(0.02);
            m.RecolorLevels();
            (void)m.GetItemText(1, 3);
        }
    });
    std::thread books([&] {
        // Shares run from 0 to 500, so the five levels keep being added, moved and removed.
        for (int i = 0; i < 20000; ++i) m.UpdateBookLevel("arbk", 1 + i % 5, 10 + (i % 7) * 0.01, 100 * (i % 6), 'B');
    });
    for (int i = 0; i < 20000; ++i) m.UpdateMarketMaker("M" + std::to_string(i % 23), std::to_string(10 + (i % 11) * 0.01), "100", 'B');
    books.join();
    // Set only after both writers have finished, so the reader runs beside them to the end;
    // without it the join below would wait forever.
    stop = true;
    ui.join();
    EXPECT_LE(m.GetRowCount(), 50);
}

}  // namespace
