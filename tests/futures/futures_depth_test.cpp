// The futures depth ladder: its message parser on its own, then the pane headless in a frame
// shaped like its own (a main view above, the ladder in a nested splitter), fed on the
// user-interface thread and, for the arrival order, from a dispatcher thread of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDomeDoc.h"
#include "tests/futures/FuturesDomeFixture.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/FractionPrice.h"
#include "tests/support/DataWindowTest.h"

namespace {

using Col = CLadderListCtrl::Column;

const std::string kSym = "USZBZ6";

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

std::string Join(const std::vector<std::string>& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s;
}

// A full Level I record; `format` is the product's price format letter or digit. With
// `product` the record carries the product (0x04 before the end).
std::string Level1(char format, const std::string& last, const std::string& tick = "", bool product = true,
                   const std::string& bid = "", const std::string& ask = "", const std::string& sym = kSym) {
    std::vector<std::string> f(26);
    f[0] = sym;
    f[1] = std::string("C") + format + "F";
    f[6] = last;
    f[7] = bid;
    f[8] = ask;
    f[15] = "1500";
    f[16] = "2000";
    f[17] = tick;
    f[19] = "31.25";
    f[20] = "Dec 2026 T-Bond";
    f[25] = "TUSD";
    return F("6" + Join(f) + (product ? "\x04" : ""));
}

std::string Trade(char sub, const std::string& price, const std::string& f3, const std::string& f5 = "0",
                  const std::string& sym = kSym, const std::string& flags = "CcF") {
    return F(std::string("2") + sub + Join({sym, flags, price, f3, "t", f5}));
}

std::string Quote(const std::string& bid, const std::string& bs, const std::string& ask, const std::string& as) {
    return F("3" + Join({kSym, "CcF", bid, bs, ask, as}));
}

// One depth level: sub-kind '1' bid, '2' ask, '3' both.
std::string Depth(char sub, int level, std::vector<std::string> values) {
    std::vector<std::string> f = {kSym, std::string("C") + static_cast<char>(level + 5)};
    for (auto& v : values) f.push_back(v);
    return F(std::string("8") + sub + Join(f));
}

std::string SnapRow(int level, const std::string& bp, const std::string& bs, const std::string& ap,
                    const std::string& as) {
    return F(std::string("J") + static_cast<char>(level + 5) + Join({kSym, bp, bs, ap, as}));
}
std::string SnapEnd(char how = '@') { return F(std::string("J") + how + kSym); }

// ---------------------------------------------------------------- the parser

TEST(FuturesLadderParse, RefusesWhatNeverApplies) {
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"a kind the ladder does not take", F("5" + Join({kSym, "CcF", "1"}))},
        {"another symbol", Trade('2', "105", "1", "0", "USZNZ6")},
        {"a marker other than F", Trade('2', "105", "1", "0", kSym, "CcX")},
        {"an unknown symbol's Level I", F("6" + Join({kSym, "*cF", "", "", "", "", "105"}))},
        {"a refused Level I", F("6" + Join({kSym, "$cF", "", "", "", "", "105"}))},
        {"a depth level past 4", F(std::string("81") + Join({kSym, std::string("C") + char(10), "105", "3"}))},
        {"a depth level below 0", F(std::string("81") + Join({kSym, "C\x04", "105", "3"}))},
        {"a snapshot row past 4", F(std::string("J") + char(10) + Join({kSym, "105", "3", "106", "4"}))},
        {"another account's margins", F("Y" + Join({kSym, "OTHER", "100", "200"}))},
        {"a Level I value of another code", F("4Q" + Join({kSym, "CcF", "7"}))},
        {"no ETX and too short", std::string("\x01" "2")},
    };
    g_SelectedAccount.Set("ACC1");
    for (const Case& c : cases) {
        CLadderParseState st;
        st.symbol = kSym;
        EXPECT_FALSE(ParseLadderMessage(c.message.data(), static_cast<int>(c.message.size()), st, "ACC1"))
            << c.name;
    }
}

// Every quote names its contract's notation, a trade before the product record as well; a quote
// that names nothing reads as the contract is known to every window.
TEST(FuturesLadderParse, EveryQuoteSetsTheNotationOfWhatFollows) {
    ForgetFuturesNotations();
    CLadderParseState st;
    st.symbol = kSym;
    const std::string before = Trade('2', "10516", "1");
    auto u = ParseLadderMessage(before.data(), static_cast<int>(before.size()), st, "");
    ASSERT_TRUE(u);
    EXPECT_DOUBLE_EQ(*u->price[0], 105.5);
    EXPECT_EQ(st.fractionFlag, 1);
    EXPECT_EQ(u->readingCode, 'c');
    const std::string plain = Trade('2', "10508", "1", "0", kSym, "C F");
    u = ParseLadderMessage(plain.data(), static_cast<int>(plain.size()), st, "");
    EXPECT_DOUBLE_EQ(*u->price[0], 105.25);

    const std::string product = Level1('c', "10516");
    u = ParseLadderMessage(product.data(), static_cast<int>(product.size()), st, "");
    ASSERT_TRUE(u && u->hasProduct);
    EXPECT_EQ(st.fractionFlag, 1);
    EXPECT_DOUBLE_EQ(*u->price[0], 105.5);      // the record's own last, in its notation
    EXPECT_DOUBLE_EQ(*u->tickSize, 1.0 / 32);
    EXPECT_EQ(u->currency, "USD");

    // A decimal format letter goes back to decimals, for the quotes that name nothing too.
    const std::string decimal = Level1('g', "98.25", "0.25");
    u = ParseLadderMessage(decimal.data(), static_cast<int>(decimal.size()), st, "");
    EXPECT_EQ(st.fractionFlag, 0);
    EXPECT_DOUBLE_EQ(*u->price[0], 98.25);
    const std::string later = Trade('2', "98.5", "1", "0", kSym, "C F");
    u = ParseLadderMessage(later.data(), static_cast<int>(later.size()), st, "");
    EXPECT_DOUBLE_EQ(*u->price[0], 98.5);
    ForgetFuturesNotations();
}

TEST(FuturesLadderParse, AccountMarginsKeepAnEmptyOrNegativeField) {
    CLadderParseState st;
    st.symbol = kSym;
    const std::string y = F("Y" + Join({kSym, "ACC1", "", "250.5"}));
    auto u = ParseLadderMessage(y.data(), static_cast<int>(y.size()), st, "ACC1");
    ASSERT_TRUE(u);
    EXPECT_LT(*u->price[0], 0);   // "keep"
    EXPECT_DOUBLE_EQ(*u->price[1], 250.5);
}

// ---------------------------------------------------------------- the pane in its frame

constexpr pf::UINT kMainTitle = 31971;
constexpr pf::UINT kTemplateId = 31972;

class LadderFrame : public pf::MDIChildWnd {
public:
    pf::SplitterWnd outer, inner;
    bool OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* ctx) override {
        return outer.CreateStatic(this, 2, 1) &&
               outer.CreateView(0, 0, [] { return new CFormViewUpdateWnd; }, pf::SIZE{600, 60}, ctx) &&
               inner.CreateStatic(&outer, 1, 2, pf::WS_CHILD | pf::WS_VISIBLE, outer.IdFromRowCol(1, 0)) &&
               inner.CreateView(0, 0, [] { return new CFuturesDepth; }, pf::SIZE{400, 500}, ctx) &&
               inner.CreateView(0, 1, [] { return new CFormViewUpdateWnd; }, pf::SIZE{100, 500}, ctx);
    }
};

class LadderDoc : public pf::Document {};

class FuturesDepthTest : public test_support::DataWindowTest {
protected:
    FuturesDepthTest() : DataWindowTest(kMainTitle, "FuturesDepthTest") {}
    void RegisterKinds() override {
        static bool once = false;
        if (!once) {
            const pf::StringEntry s[] = {{kTemplateId, "\nLadderTest\nLadderTest\n\n\nLadderTest.Document\nLadderTest"}};
            pf::RegisterStrings(s);
            once = true;
        }
        app_->AddDocTemplate(std::make_unique<pf::MultiDocTemplate>(
            kTemplateId, [] { return std::make_unique<LadderDoc>(); }, [] { return new LadderFrame; },
            pf::ViewFactory{}));
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        pf::Document* doc = app_->GetDocManager()->OnFileNew();
        ASSERT_NE(doc, nullptr);
        for (pf::View* v : doc->GetViews())
            if (auto* p = dynamic_cast<CFuturesDepth*>(v)) pane_ = p;
        ASSERT_NE(pane_, nullptr);
        frame_ = dynamic_cast<LadderFrame*>(pane_->GetParentFrame());
        ASSERT_NE(frame_, nullptr);
        frame_->MoveWindow(0, 0, 700, 800);
        pane_->ResetForSymbol(kSym);
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
    }
    void Apply(const std::vector<std::string>& messages) {
        for (const std::string& m : messages) pane_->ApplyMessage(m);
    }
    // Through the dispatcher's hook on a thread of its own; waits until `accepted` more
    // updates are applied on this thread.
    void Feed(const std::vector<std::string>& messages, size_t accepted) {
        const uint64_t target = pane_->Applied() + accepted;
        std::thread dispatcher([&] {
            for (const std::string& m : messages) {
                short n = static_cast<short>(m.size());
                pane_->OnServerMessage(m.data(), &n, 1);
            }
        });
        dispatcher.join();
        ASSERT_TRUE(PumpUntil([&] { return pane_->Applied() >= target; }));
    }
    std::string Cell(int row, int col) { return pane_->Ladder().GetItemText(row, col); }
    // The rows whose cell in `col` is not empty, as row: text.
    std::vector<std::pair<int, std::string>> Filled(int col, int rows = 100) {
        std::vector<std::pair<int, std::string>> out;
        for (int r = 0; r < rows && r < pane_->Ladder().GetItemCount(); ++r)
            if (!Cell(r, col).empty()) out.emplace_back(r, Cell(r, col));
        return out;
    }
    int Half() const { return (pane_->VisibleRowCount() + 1) / 2; }

    CFuturesDepth* pane_ = nullptr;
    LadderFrame* frame_ = nullptr;
};

TEST_F(FuturesDepthTest, OpensWithItsColumnsAndFindsTheMainView) {
    CLadderListCtrl& l = pane_->Ladder();
    EXPECT_EQ(l.GetColumnCount(), 20);
    EXPECT_EQ(l.columnCount, 9);
    EXPECT_EQ(l.GetItemCount(), 100);
    EXPECT_EQ(l.GetColumnWidth(0), 0);
    // The price column (5) takes a five-figure price at its decimals; the others as made.
    for (int c = 1; c <= 8; ++c)
        if (c != 5) EXPECT_EQ(l.GetColumnWidth(c), 40) << c;
    EXPECT_GE(l.GetColumnWidth(5), 60);
    EXPECT_EQ(GetMainPaneView(pane_), frame_->outer.GetPane(0, 0));
    EXPECT_EQ(GetMainPaneView(frame_->outer.GetPane(0, 0)), nullptr);
    EXPECT_EQ(pane_->RowCount(), 0);   // no prices before a product record
    EXPECT_GT(pane_->VisibleRowCount(), 4);
}

TEST_F(FuturesDepthTest, ThirtySecondsCentreExactlyOnTheLastTrade) {
    Apply({Level1('c', "10516"), Trade('2', "10516", "7")});
    ASSERT_EQ(pane_->RowCount(), 100);
    const int half = Half();
    EXPECT_EQ(pane_->RowPrice(half), 105.5);   // exact, not near
    const std::vector<std::pair<int, std::string>> around = {
        {half - 2, "105 18"}, {half - 1, "105 17"}, {half, "105 16"}, {half + 1, "105 15"}, {half + 2, "105 14"}};
    for (const auto& [row, text] : around) EXPECT_EQ(Cell(row, Col::kColPrice), text) << row;
    EXPECT_EQ(Filled(Col::kColLastSize), (std::vector<std::pair<int, std::string>>{{half, "7"}}));
    EXPECT_EQ(pane_->Ladder().lastTradeRow, half);

    // Twenty trades down the ladder, each landing on its own row and clearing the one before.
    for (int k = 1; k <= 20; ++k) {
        const int ticks = 16 - k;   // 105 15, 105 14, ... 104 28
        const int whole = ticks >= 0 ? 105 : 104;
        const int frac = ticks >= 0 ? ticks : 32 + ticks;
        char px[16];
        std::snprintf(px, sizeof px, "%d%02d", whole, frac);
        Apply({Trade('2', px, "3")});
        EXPECT_EQ(Filled(Col::kColLastSize), (std::vector<std::pair<int, std::string>>{{half + k, "3"}})) << px;
    }
}

TEST_F(FuturesDepthTest, DecimalTicksMatchByTickIndexNotByEqualDoubles) {
    // 0.1 steps: 100.3 - 0.1 * 3 is not 100.0 in doubles, yet every row must take its trade.
    Apply({Level1('1', "100.3", "0.1")});
    const int half = Half();
    EXPECT_EQ(Cell(half, Col::kColPrice), "100.3");
    EXPECT_EQ(Cell(half + 3, Col::kColPrice), "100.0");
    EXPECT_EQ(Cell(half - 4, Col::kColPrice), "100.7");
    for (const auto& [price, row] : std::vector<std::pair<std::string, int>>{
             {"100.0", half + 3}, {"100.7", half - 4}, {"99.9", half + 4}, {"100.3", half}}) {
        Apply({Trade('2', price, "2", "0", kSym, "C1F")});
        EXPECT_EQ(pane_->Ladder().lastTradeRow, row) << price;
        EXPECT_EQ(Cell(row, Col::kColLastSize), "2") << price;
    }
    // Off the grid or off the ladder: no row, and the old mark goes.
    Apply({Trade('2', "100.35", "2", "0", kSym, "C1F")});
    EXPECT_EQ(pane_->Ladder().lastTradeRow, -1);
    EXPECT_TRUE(Filled(Col::kColLastSize).empty());
    // With two decimals asked for, the point and two digits stay; with 0 the point stays alone.
    Apply({Level1('2', "100.3", "0.1")});
    EXPECT_EQ(Cell(Half(), Col::kColPrice), "100.30");
    Apply({Level1('0', "105", "1")});
    EXPECT_EQ(Cell(Half(), Col::kColPrice), "105.");
}

TEST_F(FuturesDepthTest, TickSizeZeroStepsByOneEverywhere) {
    Apply({Level1('2', "50", "0")});
    const int half = Half();
    EXPECT_EQ(Cell(half, Col::kColPrice), "50.00");
    EXPECT_EQ(Cell(half - 1, Col::kColPrice), "51.00");
    pane_->ScrollUp();
    EXPECT_EQ(Cell(0, Col::kColPrice), std::to_string(50 + half + 1) + ".00");
    EXPECT_EQ(Cell(1, Col::kColPrice), std::to_string(50 + half) + ".00");
    pane_->ScrollDown();
    pane_->ScrollDown();
    EXPECT_EQ(Cell(0, Col::kColPrice), std::to_string(50 + half - 1) + ".00");
    EXPECT_EQ(Cell(1, Col::kColPrice), std::to_string(50 + half - 2) + ".00");
    // After a symbol change, a product record without a last price centres on 0.
    pane_->ResetForSymbol(kSym);
    Apply({Level1('2', "", "0.5")});
    EXPECT_EQ(Cell(Half(), Col::kColPrice), "0.00");
}

TEST_F(FuturesDepthTest, ScrollingMovesTheMarksWithTheirPrices) {
    Apply({Level1('c', "10516", "", true, "10515", "10517"), Quote("", "4", "", "6"), Trade('2', "10516", "9")});
    const int half = Half();
    EXPECT_EQ(Cell(half + 1, Col::kColBidSize), "4");
    pane_->ScrollUp();
    EXPECT_EQ(Cell(half + 2, Col::kColBidSize), "4");
    EXPECT_EQ(Cell(half, Col::kColAskSize), "6");
    EXPECT_EQ(Cell(half + 1, Col::kColLastSize), "9");
    EXPECT_TRUE(Cell(half + 1, Col::kColBidSize).empty());
    EXPECT_EQ(pane_->Ladder().bestBidRow, half + 2);
    EXPECT_EQ(pane_->Ladder().bestAskRow, half);
    EXPECT_EQ(pane_->Ladder().lastTradeRow, half + 1);
    pane_->CentreLadder();
    EXPECT_EQ(pane_->Ladder().lastTradeRow, half);
}

TEST_F(FuturesDepthTest, DepthCellsFollowTheirLevels) {
    Apply({Level1('c', "10516")});
    const int h = Half();
    const int bidCol = Col::kColBidSize, askCol = Col::kColAskSize;
    using Cells = std::vector<std::pair<int, std::string>>;
    Apply({Quote("10515", "10", "10517", "20"), Depth('1', 1, {"10514", "11"}), Depth('2', 1, {"10518", "21"}),
           Depth('3', 2, {"10513", "12", "10519", "22"})});
    EXPECT_EQ(Filled(bidCol), (Cells{{h + 1, "10"}, {h + 2, "11"}, {h + 3, "12"}}));
    EXPECT_EQ(Filled(askCol), (Cells{{h - 3, "22"}, {h - 2, "21"}, {h - 1, "20"}}));
    EXPECT_EQ(pane_->Ladder().bestBidRow, h + 1);
    EXPECT_EQ(pane_->Ladder().bestAskRow, h - 1);

    // Two levels at one price share the row; when one moves off, the cell shows the other's size.
    Apply({Depth('1', 2, {"10514", "12"})});
    EXPECT_EQ(Filled(bidCol), (Cells{{h + 1, "10"}, {h + 2, "12"}}));
    Apply({Depth('1', 2, {"10512", ""})});   // an empty size keeps 12
    EXPECT_EQ(Filled(bidCol), (Cells{{h + 1, "10"}, {h + 2, "11"}, {h + 4, "12"}}));

    // A size of 0, a price of 0 and a price off the ladder each clear the level's cell.
    Apply({Depth('1', 1, {"", "0"}), Depth('2', 1, {"0", "5"}), Depth('1', 2, {"1000", "9"})});
    EXPECT_EQ(Filled(bidCol), (Cells{{h + 1, "10"}}));
    EXPECT_EQ(Filled(askCol), (Cells{{h - 3, "22"}, {h - 1, "20"}}));
    EXPECT_EQ(pane_->Bid(2).row, -1);
    // The best level leaving the ladder takes its row mark along.
    Apply({Quote("1000", "", "", "")});
    EXPECT_EQ(pane_->Ladder().bestBidRow, -1);
    EXPECT_TRUE(Filled(bidCol).empty());
    EXPECT_EQ(pane_->Snapshot().bid, 10.0);   // "1000" in 32nds
}

TEST_F(FuturesDepthTest, SnapshotRowsShowOnlyAtTheEndMarkUntilTheNextSymbol) {
    Apply({Level1('c', "10516")});
    const int h = Half();
    Feed({SnapRow(0, "10515", "5", "10517", "6"), SnapRow(1, "10514", "7", "", "")}, 2);
    EXPECT_TRUE(Filled(Col::kColBidSize).empty());
    EXPECT_EQ(pane_->SnapshotPending(), 1);
    Feed({SnapEnd()}, 1);
    EXPECT_EQ(pane_->SnapshotPending(), 0);
    EXPECT_EQ(Filled(Col::kColBidSize), (std::vector<std::pair<int, std::string>>{{h + 1, "5"}, {h + 2, "7"}}));
    // An empty field of a row stores 0: that ask level shows nothing.
    EXPECT_EQ(Filled(Col::kColAskSize), (std::vector<std::pair<int, std::string>>{{h - 1, "6"}}));
    // After the mark, rows change nothing.
    Feed({SnapRow(0, "10510", "99", "10520", "98"), SnapEnd()}, 2);
    EXPECT_EQ(pane_->Bid(0).price, 105.0 + 15.0 / 32);
    // A symbol change opens the snapshot again; '*' ends one without placing.
    pane_->ResetForSymbol(kSym);
    EXPECT_TRUE(Filled(Col::kColBidSize).empty());
    EXPECT_EQ(pane_->RowCount(), 0);
    Apply({Level1('c', "10516"), SnapRow(0, "10515", "5", "", ""), SnapEnd('*')});
    EXPECT_EQ(pane_->SnapshotPending(), 0);
    EXPECT_TRUE(Filled(Col::kColBidSize).empty());
}

TEST_F(FuturesDepthTest, TradeSizesByKindAfterAReset) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string trade;
        std::string lastCell;
        int volume;
    };
    const Case cases[] = {
        {"'1' right after a reset reports the whole volume", {}, Trade('1', "10516", "1200"), "1200", 1200},
        {"'1' reports the volume's rise", {Trade('1', "", "1000")}, Trade('1', "10516", "1003"), "3", 1003},
        {"'2' adds its size without a day volume", {Trade('1', "", "100")}, Trade('2', "10516", "5"), "5", 105},
        {"'2' takes a day volume", {Trade('1', "", "100")}, Trade('2', "10516", "5", "400"), "5", 400},
        {"another sub-kind repeats the last size", {Trade('2', "", "8")}, Trade('7', "10516", "99"), "8", 8},
        {"a size of 0 leaves no mark", {Trade('1', "", "50")}, Trade('1', "10516", "50"), "", 50},
    };
    for (const Case& c : cases) {
        pane_->ResetForSymbol(kSym);
        Apply({Level1('c', "10516")});
        Apply(c.before);
        Apply({c.trade});
        EXPECT_EQ(Cell(Half(), Col::kColLastSize), c.lastCell) << c.name;
        EXPECT_EQ(pane_->Snapshot().volume, c.volume) << c.name;
    }
    // 'L' of 0 is ignored like any other code's 0: the quote stays.
    Apply({Quote("10515", "3", "10517", "4"), F("4L" + Join({kSym, "CcF", "0"}))});
    EXPECT_EQ(pane_->Snapshot().bid, 105.46875);
    EXPECT_EQ(pane_->Snapshot().askSize, 4);
    // 'L' starts a new day: bid, ask and volume go to 0; 'J' and 'V' of 0 are ignored.
    Apply({F("4L" + Join({kSym, "CcF", "20261215"})),
           F("4V" + Join({kSym, "CcF", "0"}))});
    EXPECT_EQ(pane_->Snapshot().bid, 0.0);
    EXPECT_EQ(pane_->Snapshot().askSize, 0);
    EXPECT_EQ(pane_->Snapshot().volume, 0);
    Apply({F("4J" + Join({kSym, "CcF", "10520"})), F("4J" + Join({kSym, "CcF", "0"}))});
    EXPECT_EQ(pane_->Snapshot().last, 105.625);
}

TEST_F(FuturesDepthTest, AnOldSymbolsMessagesNeverReachTheNewOne) {
    Apply({Level1('c', "10516")});
    const uint64_t before = pane_->Applied();
    // The old symbol's messages still in flight, then the new symbol's.
    Feed({Trade('2', "10516", "5", "0", "USZNZ6"), Level1('c', "11000", "", true, "", "", "USZNZ6"),
          Trade('2', "10517", "4")},
         1);
    EXPECT_EQ(pane_->Applied(), before + 1);
    EXPECT_EQ(pane_->Ladder().lastTradeRow, Half() - 1);
    EXPECT_EQ(pane_->Snapshot().last, 105.0 + 17.0 / 32);
}

TEST_F(FuturesDepthTest, ExtendRowsPricesTheItemsPastTheModelButShowsNothingThere) {
    frame_->MoveWindow(0, 0, 700, 3000);
    pane_->SetButtonsHidden(1);
    Apply({Level1('c', "10516")});
    const int v = pane_->VisibleRowCount();
    ASSERT_GT(v, 110) << "the pane must be taller than the model";
    EXPECT_EQ(pane_->RowCount(), 100);
    EXPECT_TRUE(Cell(105, Col::kColPrice).empty());
    pane_->ExtendRows();
    EXPECT_EQ(pane_->RowCount(), v + 1);
    EXPECT_GE(pane_->Ladder().GetItemCount(), v + 1);
    EXPECT_EQ(pane_->RowTick(105), pane_->RowTick(0) - 105);
    const std::string p105 = pane_->FormatPrice(pane_->RowPrice(105));
    EXPECT_EQ(Cell(105, Col::kColPrice), p105);
    // A level and a trade at row 105's price find no row.
    const double price = pane_->RowPrice(105);
    EXPECT_EQ(pane_->RowOfPrice(price), -1);
    char compact[16];
    std::snprintf(compact, sizeof compact, "%d%02d", static_cast<int>(price),
                  static_cast<int>((price - static_cast<int>(price)) * 32));
    Apply({Depth('1', 0, {compact, "5"}), Trade('2', compact, "6")});
    EXPECT_TRUE(Cell(105, Col::kColBidSize).empty());
    EXPECT_TRUE(Cell(105, Col::kColLastSize).empty());
}

TEST_F(FuturesDepthTest, HeaderRefusesTheHiddenAndFillerColumnsAndStoresTheOthers) {
    CLadderListCtrl& l = pane_->Ladder();
    auto changing = [&](int col) {
        pf::NMHEADER nm{};
        nm.hdr.hwndFrom = l.GetHeaderCtrl()->GetSafeHwnd();
        nm.hdr.code = pf::HDN_ITEMCHANGINGW;
        nm.iItem = col;
        return l.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&nm));
    };
    for (int col : {0, 9, 19}) EXPECT_EQ(changing(col), 1) << col;
    // A refused column posts nothing: a width changed quietly meanwhile stays unstored.
    l.SetColumnWidth(3, 55);
    changing(0);
    loop_.PumpPending();
    EXPECT_EQ(pane_->StoredColumnWidths()[2], 40);

    // A real drag of column 3's divider resizes it and the pane stores the width.
    pf::RECT r{};
    ASSERT_TRUE(l.GetHeaderCtrl()->GetItemRect(3, &r));
    pf::InputInjector in;
    in.MouseDown(l.GetHeaderCtrl(), pf::POINT{r.right, 5});
    in.MouseMove(l.GetHeaderCtrl(), pf::POINT{r.right + 10, 5});
    in.MouseMove(l.GetHeaderCtrl(), pf::POINT{r.right + 20, 5});
    in.MouseUp(l.GetHeaderCtrl(), pf::POINT{r.right + 20, 5});
    loop_.PumpPending();
    EXPECT_EQ(l.GetColumnWidth(3), 75);
    EXPECT_EQ(pane_->StoredColumnWidths()[2], 75);
}

TEST_F(FuturesDepthTest, LadderDrawsItsMarksColoursAndFonts) {
    pf::LogFont lf = pane_->paneLogFont;
    lf.weight = 700;
    pane_->ApplyFonts(lf);
    EXPECT_EQ(pane_->Ladder().lastPriceFont.lf.weight, 300);
    EXPECT_EQ(pane_->Ladder().cellFont.lf.weight, 700);
    lf.weight = 400;
    pane_->ApplyFonts(lf);
    EXPECT_EQ(pane_->Ladder().lastPriceFont.lf.weight, 700);

    // Last trade and best ask at one price; the best bid one tick below.
    Apply({Level1('c', "10516", "", true, "10515", "10516"), Quote("", "3", "", "4"), Trade('2', "10516", "2"),
           Depth('1', 1, {"10514", "8"})});
    CLadderListCtrl& l = pane_->Ladder();
    pane_->SetColumnWidths({80, 60, 60, 60, 60, 80, 60, 80});   // the prices whole, not cut short
    l.RedrawWindow();
    const auto picture = l.GetPicture();
    ASSERT_NE(picture, nullptr);
    auto text = [&](const std::string& t) -> const pf::TextCmd* {
        for (const pf::TextCmd* c : pf::FindText(*picture, t))
            if (c->text == t) return c;
        return nullptr;
    };
    struct Case {
        const char* text;
        pf::COLORREF color;
        int weight;
    };
    const Case cases[] = {
        {"105 16", pf::RGB(255, 0, 0), 700},   // best ask over last trade: red, last-price font
        {"105 15", pf::RGB(0, 0, 255), 400},   // best bid: blue
        {"105 14", pf::GetSysColor(pf::COLOR_WINDOWTEXT), 400},
        {"2", pf::RGB(0, 128, 0), 400},        // the last size
    };
    for (const Case& c : cases) {
        const pf::TextCmd* t = text(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->color, c.color) << c.text;
        EXPECT_EQ(t->font.lf.weight, c.weight) << c.text;
    }
    // Size columns keep their backgrounds, shown or not.
    EXPECT_EQ(text("3")->bkColor, pf::RGB(187, 187, 255));
    EXPECT_EQ(text("4")->bkColor, pf::RGB(255, 207, 185));
    const int h = Half();
    EXPECT_EQ(l.CellBkColor(h + 10, Col::kColBidSize), pf::RGB(187, 187, 255));
    EXPECT_EQ(l.CellBkColor(h + 10, Col::kColAskSize), pf::RGB(255, 207, 185));
    // Last trade and best bid in one row: blue wins.
    l.bestBidRow = l.lastTradeRow;
    EXPECT_EQ(l.CellTextColor(l.lastTradeRow, Col::kColPrice), pf::RGB(0, 0, 255));
    EXPECT_EQ(l.CellFont(l.lastTradeRow, Col::kColPrice), &l.lastPriceFont);
    EXPECT_EQ(l.CellTextColor(0, Col::kColBuyOrders), pf::RGB(0, 128, 0));
    EXPECT_EQ(l.CellTextColor(0, 12), CLadderListCtrl::kDefaultColor);
}

// ---------------------------------------------------------------- in the DOM frame

constexpr pf::UINT kFrameTitle = 31973;

class FuturesDepthInDomeTest : public futures_dome_test::DomeWindowTest {
protected:
    FuturesDepthInDomeTest() : DomeWindowTest(kFrameTitle, "FuturesDepthInDome", true) {}
};

TEST_F(FuturesDepthInDomeTest, TakesTheDocumentsSettingsAndFollowsTheDomesSymbol) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dome->GetDepthPane() != nullptr; }));
    CFuturesDepth* pane = dome->GetDepthPane();
    CFuturesDomeDoc* doc = dome->GetDomeDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(pane->GetDome(), dome);
    EXPECT_EQ(pane->GetDomeDoc(), doc);
    // The document's widths are the stored ones; on screen the columns fit the pane.
    EXPECT_EQ(pane->StoredColumnWidths(), doc->ladderColumnWidth);
    EXPECT_EQ(pane->paneLogFont, doc->ladderFont);
    EXPECT_EQ(pane->orderEntryEnabled, doc->ladderOrderEntry);
    EXPECT_EQ(pane->workingOrders, dome->workingOrders.get());

    dome->PickContract("ZBZ6");
    EXPECT_EQ(MaskOf("USZBZ6", pane) & 0x600u, 0x600u);
    EXPECT_EQ(pane->GetSymbol(), "USZBZ6");
    EXPECT_EQ(pane->SnapshotPending(), 1);

    // The ladder's own feed, from the dispatcher's thread.
    const std::vector<std::string> frames = {
        futures_dome_test::Level1("USZBZ6", "OcF", {{6, "10516"}, {7, "10515"}, {9, "12"}}, true),
        futures_dome_test::Trade("USZBZ6", '2', "10516", "3")};
    const uint64_t target = pane->Applied() + frames.size();
    std::thread dispatcher([&] {
        for (const std::string& f : frames) {
            short n = static_cast<short>(f.size());
            pane->OnServerMessage(f.data(), &n, 1);
        }
    });
    dispatcher.join();
    ASSERT_TRUE(PumpUntil([&] { return pane->Applied() >= target; }));
    const int half = pane->RowOfPrice(105.5);
    ASSERT_GE(half, 0);
    EXPECT_EQ(pane->Ladder().GetItemText(half, Col::kColPrice), "105 16");
    EXPECT_EQ(pane->Ladder().GetItemText(half, Col::kColLastSize), "3");
    EXPECT_EQ(pane->Ladder().GetItemText(half + 1, Col::kColBidSize), "12");

    // Another contract: the ladder starts over and the old one's subscription is gone.
    dome->PickContract("ZNZ6");
    EXPECT_EQ(MaskOf("USZBZ6", pane) & 0x600u, 0u);
    EXPECT_EQ(MaskOf("USZNZ6", pane) & 0x600u, 0x600u);
    EXPECT_EQ(pane->RowCount(), 0);
    EXPECT_TRUE(pane->Ladder().GetItemText(half, Col::kColPrice).empty());

    // Its size and its real columns' widths go into the document.
    pane->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(333, 444));
    EXPECT_EQ(doc->depthPaneWidth, 333);
    EXPECT_EQ(doc->depthPaneHeight, 444);
    pane->Ladder().SetColumnWidth(4, 77);
    pane->SendMessage(CLadderListCtrl::WM_LADDER_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(doc->ladderColumnWidth[3], 77);

    // Closing leaves no subscription of the ladder behind.
    dome->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop_.PumpPending();
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

// The ladder's columns as shown: the price column at least a price's room, and past the room
// beside the scroll bar the other columns give in proportion, down to their captions.
TEST(FitLadderColumns, ThePriceColumnKeepsAPriceAndTheOthersGiveDownToTheirCaptions) {
    using W = std::array<int32_t, 8>;
    const W least{70, 40, 60, 40, 40, 70, 40, 70};
    struct Case {
        W stored;
        int room;
        W shown;
    };
    const Case cases[] = {
        {{80, 60, 60, 60, 60, 80, 60, 80}, 1000, {80, 60, 60, 60, 72, 80, 60, 80}},   // fits: only the price widens
        {{80, 60, 60, 60, 72, 80, 60, 80}, 532, {77, 55, 60, 56, 72, 78, 56, 78}},    // 20 px past: the others give
        {{80, 60, 60, 60, 72, 80, 60, 80}, 300, {70, 40, 60, 40, 72, 70, 40, 70}},    // no more than their captions
        {{30, 60, 60, 60, 0, 80, 60, 80}, 200, {30, 40, 60, 40, 0, 70, 40, 70}},      // narrower kept, hidden price stays
    };
    for (const Case& c : cases) {
        const W shown = FitLadderColumns(c.stored, least, 4, 72, c.room);
        int total = 0;
        for (int32_t w : shown) total += w;
        EXPECT_EQ(shown, c.shown) << "room " << c.room;
        if (c.room == 532) EXPECT_EQ(total, c.room);
    }
}

}  // namespace
