// The futures time-and-sales panes: the message parser on its own (prices, volumes, the quote's
// price code, the history window), then the panes headless in a frame shaped like their own
// (an owner view above, the pane in a nested splitter) with messages from a second thread.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "futures/FuturesTimeOfSale.h"
#include "shell/controls/FractionPrice.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ids/FuturesTimeOfSale.h"
#include "tests/support/DataWindowTest.h"

namespace {

using Op = CFuturesPrintOp;
using Ops = std::vector<Op>;

const std::string kSym = "USZBZ6";

// Every message in these tests, of whatever kind, goes between 0x01 and 0x03, so the kind letter
// is at index 1. Feed relies on that when it looks at f[1].
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// One byte per part, each raised by 45: 09:30:05 becomes 54, 75, 50, the characters "6K2". The
// lowest possible byte is 45, one above the comma's 44, so a time can't be mistaken for a field
// separator.
std::string Time(int h, int m, int s) {
    return {static_cast<char>(h + 45), static_cast<char>(m + 45), static_cast<char>(s + 45)};
}

// A trade: sub-kind, price, field 3 (size or day volume), field 5 (day volume).
std::string Trade(char subKind, const std::string& price, const std::string& f3, const std::string& f5 = "0",
                  const std::string& sym = kSym, const std::string& flags = "CBF") {
    // The kind and sub-kind stand directly before the symbol, which is field 0. Flags are field 1,
    // price 2, then f3, the time as field 4 and f5.
    return F(std::string("2") + subKind + sym + "," + flags + "," + price + "," + f3 + "," + Time(9, 30, 5) + "," + f5);
}

// A Level I record with fields by number; `complete` ends it with the 0x04 mark.
std::string Level1(const std::string& flags, std::vector<std::pair<int, std::string>> fields, bool complete,
                   const std::string& sym = kSym) {
    // Fields 0 to 20, blank unless the caller names them. An index above 20 would write past the
    // vector, as nothing checks it. The tests use 6, 7 (bid), 8 (ask) and 11 (the day's volume).
    std::vector<std::string> f(21);
    f[0] = sym;
    f[1] = flags;
    for (auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    // The symbol follows the kind with no comma, so field i comes after exactly i commas.
    for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
    return F(body + (complete ? "\x04" : ""));
}

std::string History(const std::string& flags, const std::string& price, const std::string& size,
                    const std::string& sym = kSym) {
    // Unlike a trade, a history row has its time before its price, then a blank field, then the
    // size as field 5.
    return F("W" + sym + "," + flags + "," + Time(8, 1, 2) + "," + price + ",," + size);
}

// The code says which value is replaced. These tests send 'V' for the day's volume and 'L' to
// start the day over.
std::string FieldUpdate(char code, const std::string& value) { return F(std::string("4") + code + kSym + ",CBF," + value); }

// ---------------------------------------------------------------- the parser

class FuturesPrintFeedTest : public ::testing::Test {
protected:
    // Learned notations are kept outside the feed object, so a new feed_ alone would still read
    // prices by what an earlier test had taught.
    FuturesPrintFeedTest() {
        ForgetFuturesNotations();
        feed_.Reset(kSym);
    }
    // Returns the operations of all frames together, in order. Only the list is new for each call:
    // feed_ keeps its quote, symbol and history window, so a later call carries on from an earlier
    // one.
    Ops Parse(const std::vector<std::string>& frames) {
        Ops out;
        for (const std::string& f : frames) feed_.Parse(f.data(), static_cast<int>(f.size()), out);
        return out;
    }
    CFuturesPrintFeed feed_;
};

// "10516" is 105 and 16/32, which gives 105.5 as the value and "105 16" as the text.
TEST_F(FuturesPrintFeedTest, FractionPricesShowWithTheirBlankAndReadAsTheirValue) {
    // Live: the Level I record's code 'c' (32nds) applies to the trade.
    Ops ops = Parse({Level1("@cF", {}, true), Trade('2', "10516", "5")});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, Op::Kind::AddPrint);
    EXPECT_EQ(ops[0].priceText, "105 16");
    EXPECT_DOUBLE_EQ(ops[0].price, 105.5);
    EXPECT_EQ(ops[0].timeText, "09:30:05");
    // The exchange text is the first two flag characters, "CB" of "CBF" here and " c" for the
    // history row below.
    EXPECT_EQ(ops[0].exchangeText, "CB");

    // History: the record's own code, whatever the quote says.
    feed_.ExpectHistory();
    // The second row's 'g' makes 98.25 a plain decimal although the quote is still in 32nds from
    // the record above.
    ops = Parse({History(" c", "10516", "7"), History(" g", "98.25", "3")});
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].priceText, "105 16");
    EXPECT_DOUBLE_EQ(ops[0].price, 105.5);
    EXPECT_EQ(ops[0].volumeText, "7");
    EXPECT_EQ(ops[0].exchangeText, " c");
    EXPECT_EQ(ops[0].timeText, "08:01:02");
    EXPECT_EQ(ops[1].priceText, "98.25");
    EXPECT_DOUBLE_EQ(ops[1].price, 98.25);
}

// Before the pane's own record: a trade names its contract's notation itself, and what another
// window's quotes taught reads a quote that names nothing.
TEST_F(FuturesPrintFeedTest, QuotesBeforeTheOwnRecordReadInTheContractsNotation) {
    Ops ops = Parse({Trade('2', "10508", "5", "0", kSym, "CcF")});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].priceText, "105 08");
    EXPECT_DOUBLE_EQ(ops[0].price, 105.25);
    feed_.Reset("USZNZ6");
    // Teaches the code 'e' for this contract from outside the feed; the trade that follows has a
    // blank code and has to fall back on it.
    NoteFuturesNotation("USZNZ6", "CeF", true);
    ops = Parse({Trade('2', "110127", "5", "0", "USZNZ6", "C F")});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].priceText, "110 127");
    // Under 'e' the last digit is a part of a 32nd: "127" is 12 and the 7 stands for three
    // quarters, so the value is 110 + 12.75/32 = 110.3984375.
    EXPECT_DOUBLE_EQ(ops[0].price, 110 + 12.75 / 32);
}

// A decimal contract's prints keep one notation, the decimals its record names, beside
// history and trades written shorter ("6026" beside "6026.25").
TEST_F(FuturesPrintFeedTest, DecimalPrintsShowTheContractsDecimals) {
    ForgetFuturesNotations();
    const std::string es = "USESZ6";
    feed_.Reset(es);
    feed_.ExpectHistory();
    // The record's code '2' sets two decimals. The later 'g' codes and the shorter "6026" must not
    // change that, so both short prices show as "6026.00".
    const Ops ops = Parse({Level1("C2F", {{6, "6027"}}, true, es), History("Cg", "6026", "2", es),
                           Trade('2', "6026", "5", "0", es, "CgF"), Trade('2', "6026.25", "5", "0", es, "CgF")});
    std::vector<std::string> shown;
    for (const Op& op : ops)
        if (!op.priceText.empty()) shown.push_back(op.priceText);
    EXPECT_EQ(shown, (std::vector<std::string>{"6026.00", "6026.00", "6026.25"}));
    // The notations would outlive this test, since they are not part of the fixture's feed_.
    ForgetFuturesNotations();
}

TEST_F(FuturesPrintFeedTest, VolumesBySubKind) {
    // The frames first set a day volume and end with the trade under test. The expected size is
    // text, because a blank one is a valid result.
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        std::string size;   // of the last print
        long long volume;
    };
    // With 1200 already traded, a '1' carrying 1500 means 1500 - 1200 = 300 for this print. A '2'
    // carrying 5 gives 1205, unless field 5 names a day volume, which then wins. A '1' carrying
    // 1000 would give -200, so the size stays blank while the volume still becomes 1000.
    const Case cases[] = {
        {"'1' carries the day's volume", {Level1("@ F", {{11, "1200"}}, true), Trade('1', "98.5", "1500")}, "300", 1500},
        {"'2' without a day volume adds its size", {FieldUpdate('V', "1200"), Trade('2', "98.5", "5", "0")}, "5", 1205},
        {"'2' with a day volume takes it", {FieldUpdate('V', "1200"), Trade('2', "98.5", "5", "2000")}, "5", 2000},
        {"another sub-kind computes nothing", {FieldUpdate('V', "1200"), Trade('9', "98.5", "5", "2000")}, "", 1200},
        {"a volume gone backwards gives no size", {FieldUpdate('V', "1200"), Trade('1', "98.5", "1000")}, "", 1000},
    };
    for (const Case& c : cases) {
        // Without the reset the volume of one case would be the starting point of the next.
        feed_.Reset(kSym);
        const Ops ops = Parse(c.frames);
        ASSERT_FALSE(ops.empty()) << c.name;
        EXPECT_EQ(ops.back().volumeText, c.size) << c.name;
        EXPECT_EQ(feed_.Quote().volume, c.volume) << c.name;
    }
    // Without a price the volume still moves, and nothing is shown.
    feed_.Reset(kSym);
    // The reset put the volume at 0 and the trade has no day volume, so its size of 4 is added: 0
    // + 4.
    EXPECT_TRUE(Parse({Trade('2', "", "4")}).empty());
    EXPECT_EQ(feed_.Quote().volume, 4);
    // 'V' with 0 changes nothing; 'L' starts the day over.
    Parse({FieldUpdate('V', "0")});
    EXPECT_EQ(feed_.Quote().volume, 4);
    // The update sets a bid of 98 first, so the zero bid checked below can only come from the 'L'
    // that follows it.
    Parse({Level1("@ F", {{7, "98"}, {8, "99"}}, false), FieldUpdate('L', "1")});
    EXPECT_EQ(feed_.Quote().volume, 0);
    EXPECT_EQ(feed_.Quote().bid, 0.0);
}

TEST_F(FuturesPrintFeedTest, Level1PriceCodeAndRefusals) {
    // The code field is what the quote should hold after the frame; a blank goes with decimal
    // prices.
    struct Case {
        const char* name;
        std::string frame;
        bool fraction;
        char code;
    };
    // Each starts from 32nds.
    const Case cases[] = {
        {"an update names its contract's code as a record does", Level1("@eF", {}, false), true, 'e'},
        {"'a' is a decimal contract's", Level1("@aF", {}, true), false, ' '},
        {"a code that names nothing keeps it", Level1("@ F", {}, false), true, 'c'},
        {"'g' turns fractions off", Level1("@gF", {}, true), false, ' '},
        {"'e' is taken", Level1("@eF", {}, true), true, 'e'},
        {"a refused symbol changes nothing", Level1("*gF", {}, true), true, 'c'},
    };
    for (const Case& c : cases) {
        feed_.Reset(kSym);
        // The first record sets 'c', so a case expecting 'c' shows that its frame left the quote
        // alone, and a blank shows that it was turned off.
        Parse({Level1("@cF", {}, true), c.frame});
        EXPECT_EQ(feed_.Quote().fraction, c.fraction) << c.name;
        EXPECT_EQ(feed_.Quote().fractionCode, c.code) << c.name;
    }
    // Bid and ask go to the list as they come, under the quote's code.
    feed_.Reset(kSym);
    // Field 8 is blank in the first record, so its operation has a bid and no ask. The second
    // message has '*' as its first flag and is refused, which is why its ask of 1 adds no
    // operation.
    const Ops ops = Parse({Level1("@cF", {{7, "10508"}, {11, "77"}}, true), Level1("*cF", {{8, "1"}}, false)});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ops[0].hasBid);
    EXPECT_FALSE(ops[0].hasAsk);
    EXPECT_DOUBLE_EQ(ops[0].bid, 105.25);
    EXPECT_EQ(feed_.Quote().volume, 77);
}

TEST_F(FuturesPrintFeedTest, OtherSymbolsClassesAndStaleMessagesAreIgnored) {
    // Four reasons to ignore a message: another symbol, a last flag of 'S' instead of 'F', a kind
    // '3' message with class 'O', and a volume that is not a number.
    const Ops ops = Parse({Trade('2', "98", "1", "0", "USESZ6"), Trade('2', "98", "1", "0", kSym, "CBS"),
                           F("3" + kSym + ",CBO,98,1,99,1"), FieldUpdate('V', "abc")});
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(feed_.Quote().volume, 0);

    // Taken before a reset: dropped even for the same symbol.
    const uint64_t before = feed_.Generation();
    feed_.Reset(kSym);
    const std::string t = Trade('2', "98", "1");
    Ops out;
    feed_.Parse(t.data(), static_cast<int>(t.size()), before, out);
    EXPECT_TRUE(out.empty());
    // No symbol: nothing counts.
    feed_.Reset("");
    // The trade's own symbol can't match an empty one, so it is ignored.
    EXPECT_TRUE(Parse({t}).empty());
}

TEST_F(FuturesPrintFeedTest, HistoryOnlyBetweenTheOwnRequestAndItsEnd) {
    // A blank first flag marks a row of data and '@' marks the end of the history.
    const std::string row = History(" ", "98", "1");
    EXPECT_TRUE(Parse({row, History("@", "", "")}).empty()) << "nobody asked";
    feed_.ExpectHistory();
    // Rows flagged '*' or '$', and rows of another symbol, give nothing and also leave the window
    // open for the real answer.
    EXPECT_TRUE(Parse({History("*", "98", "1"), History("$", "98", "1"), History(" ", "98", "1", "USESZ6")}).empty());
    EXPECT_TRUE(feed_.IsHistoryPending());
    // The row gives an append, '@' gives a refresh and closes the window, and the last row arrives
    // too late. Three messages make two operations.
    const Ops ops = Parse({row, History("@", "", ""), row});
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, Op::Kind::AppendHistory);
    EXPECT_EQ(ops[1].kind, Op::Kind::Refresh);
    EXPECT_FALSE(feed_.IsHistoryPending());
    // A symbol change closes a window left open.
    feed_.ExpectHistory();
    feed_.Reset(kSym);
    EXPECT_TRUE(Parse({row}).empty());
}

// ---------------------------------------------------------------- the panes

constexpr pf::UINT kMainTitle = 31957;
constexpr pf::UINT kTemplateId = 31958;

// The settings an owner keeps, and what the pane told it.
struct OwnerState {
    int32_t paneWidth = 255, paneHeight = 407;
    // Five columns, while the list has six: entry i here belongs to list column i + 1, because the
    // list's column 0 is a reference column the owner has no setting for.
    std::array<int32_t, 5> width{60, 50, 60, 50, 60};
    std::array<int32_t, 5> shown{1, 1, 1, 0, 1};
    // Zero until SetUp fills it with 0 to 49, the plain order.
    std::array<int32_t, 50> order{};
    int32_t filter = 1;
    pf::LogFont font;
    int32_t enabled = 1;
    std::string symbol;
    CFuturesPrintPane* attached = nullptr;
    int ready = 0;
    int focus = 0;
    std::vector<pf::UINT> commands;
};

// Global because the view factories take no arguments. A test changes it before Open, and the pane
// picks the settings up as it is created.
OwnerState g_Owner;
// Picks the frame's layout and the pane's class; it must be set before Open as well.
bool g_OrderBoxShape = false;

class FakeOwnerView : public CFormViewUpdateWnd, public CFuturesTimeOfSaleOwner {
public:
    // Hands out pointers into g_Owner, not copies, so the pane's changes to widths, order and size
    // can be read there afterwards. The global outlives the views that use the pointers.
    CFuturesTimeOfSaleFields TimeOfSaleFields() override {
        OwnerState& s = g_Owner;
        CFuturesTimeOfSaleFields f;
        f.paneWidth = &s.paneWidth;
        f.paneHeight = &s.paneHeight;
        for (size_t i = 0; i < 5; ++i) {
            f.columnWidth[i] = &s.width[i];
            f.columnShown[i] = &s.shown[i];
        }
        f.columnOrder = s.order.data();
        f.printFilter = &s.filter;
        f.font = &s.font;
        f.enabled = &s.enabled;
        f.symbol = &s.symbol;
        return f;
    }
    void AttachTimeOfSalePane(CFuturesPrintPane* pane) override { g_Owner.attached = pane; }
    void TimeOfSalePaneReady() override { ++g_Owner.ready; }
    void FocusSymbolEntry() override { ++g_Owner.focus; }
    // Puts a mark on one known item, which lets the menu test see that the owner was asked before
    // the menu opened.
    void PrepareTimeOfSaleMenu(pf::Menu& popup) override { popup.CheckMenuItem(33286, pf::MF_CHECKED); }
    void OnTimeOfSaleCommand(pf::UINT id) override { g_Owner.commands.push_back(id); }
};

// The owner above; below, a nested splitter with the pane in its last column.
class PaneFrame : public pf::MDIChildWnd {
public:
    pf::SplitterWnd outer, inner;
    bool OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* ctx) override {
        // The order box layout has one more plain view to the left of the pane.
        const int cols = g_OrderBoxShape ? 3 : 2;
        // The order matters: the inner splitter is a child of the outer one and takes the id of
        // its lower cell, so the outer must exist first. The || chain stops at the first failure,
        // and the frame is then not created.
        if (!outer.CreateStatic(this, 2, 1) ||
            !outer.CreateView(0, 0, [] { return new FakeOwnerView; }, pf::SIZE{600, 100}, ctx) ||
            !inner.CreateStatic(&outer, 1, cols, pf::WS_CHILD | pf::WS_VISIBLE, outer.IdFromRowCol(1, 0)))
            return false;
        // Fills each column but the last, which is kept for the pane.
        for (int c = 0; c + 1 < cols; ++c)
            if (!inner.CreateView(0, c, [] { return new CFormViewUpdateWnd; }, pf::SIZE{150, 300}, ctx)) return false;
        // Both lambdas are wrapped in ViewFactory because they have different types, and ?: needs
        // one common type.
        const pf::ViewFactory pane = g_OrderBoxShape ? pf::ViewFactory([] { return new CFutureTimeOfSale; })
                                                     : pf::ViewFactory([] { return new CFuturesTimeOfSale; });
        return inner.CreateView(0, cols - 1, pane, pf::SIZE{250, 300}, ctx);
    }
};

class PaneDoc : public pf::Document {};

class FuturesTimeOfSalePaneTest : public test_support::DataWindowTest {
protected:
    FuturesTimeOfSalePaneTest() : DataWindowTest(kMainTitle, "FuturesTimeOfSaleTest") {}
    void RegisterKinds() override {
        // The strings are registered once per process, while the template is added for each test's
        // app_.
        static bool once = false;
        if (!once) {
            const pf::StringEntry s[] = {{kTemplateId, "\nFtsTest\nFtsTest\n\n\nFtsTest.Document\nFtsTest"}};
            pf::RegisterStrings(s);
            once = true;
        }
        // The template's own view factory is empty, since PaneFrame creates the views itself.
        app_->AddDocTemplate(std::make_unique<pf::MultiDocTemplate>(
            kTemplateId, [] { return std::make_unique<PaneDoc>(); }, [] { return new PaneFrame; }, pf::ViewFactory{}));
    }
    void SetUp() override {
        // Everything global goes back to its defaults before the base class starts the window, so
        // no setting leaks in from the test before.
        g_Owner = OwnerState{};
        for (int i = 0; i < 50; ++i) g_Owner.order[static_cast<size_t>(i)] = i;
        g_OrderBoxShape = false;
        DataWindowTest::SetUp();
        g_OptionSubscriptions.Clear();
        // Drops whatever is queued by now, so a test that drains the queue sees just what its own
        // pane sent.
        DrainOptionQueue();
    }
    void TearDown() override {
        // The base goes first, so anything queued or subscribed while the windows close is cleared
        // too.
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
        DrainOptionQueue();
    }
    // Returns the waiting messages, oldest first, and leaves the queue empty, so a second call
    // shows only what was sent in between. The lock is held throughout, and each text is copied by
    // its length before Pop removes it.
    static std::vector<std::string> DrainOptionQueue() {
        std::vector<std::string> out;
        pf::CsGuard guard(g_OptionSendQueue.Lock());
        CSendSlot slot;
        while (g_OptionSendQueue.Peek(slot) == 1) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            g_OptionSendQueue.Pop();
        }
        return out;
    }
    // Opens the frame; the pane it made.
    template <class Pane>
    Pane* Open() {
        // Returns null if the document can't be made or no view has the wanted class, so callers
        // assert on the result before using it.
        doc_ = app_->GetDocManager()->OnFileNew();
        if (doc_ == nullptr) return nullptr;
        // Room for the pane inside the main window, where the mouse finds it.
        doc_->GetFirstView()->GetParentFrame()->MoveWindow(0, 0, 800, 600);
        for (pf::View* v : doc_->GetViews())
            if (auto* p = dynamic_cast<Pane*>(v)) return p;
        return nullptr;
    }
    // Messages through the dispatcher's hook from a thread of their own; waits until the
    // user-interface thread has handled them all.
    void Feed(CFuturesTimeOfSale* pane, const std::vector<std::string>& frames) {
        // The count must be read before the thread starts. Read later, it could already include
        // some of these messages, and the target would never be reached. Kinds the pane does not
        // queue are left out for the same reason.
        uint64_t target = pane->Handled();
        for (const std::string& f : frames) target += CFuturesPrintFeed::IsQueuedKind(f[1]) ? 1 : 0;
        std::thread dispatcher([&] {
            for (const std::string& f : frames) {
                short n = static_cast<short>(f.size());
                pane->OnServerMessage(f.data(), &n, 1);
            }
        });
        // The join comes before any pumping, so OnServerMessage has to return without waiting for
        // this thread.
        dispatcher.join();
        // The count rises only while the pane's trade feed is on; with it off, this wait would
        // fail.
        ASSERT_TRUE(PumpUntil([&] { return pane->Handled() >= target; }));
    }
    static std::vector<std::string> Prices(CPrintListCtrl& list, int n) {
        // A row with nothing in it gives an empty string, so callers can also check where the
        // prints end.
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(list.GetRow(i).price);
        return out;
    }
    static std::vector<int> Widths(CPrintListCtrl& list) {
        std::vector<int> out;
        for (int c = 0; c < 6; ++c) out.push_back(list.GetColumnWidth(c));
        return out;
    }
    pf::Document* doc_ = nullptr;
};

TEST_F(FuturesTimeOfSalePaneTest, OpensWithTheOwnersSettingsSubscribesAndRequestsHistory) {
    g_Owner.symbol = kSym;
    g_Owner.filter = 0;                     // below 1 counts as 1
    g_Owner.width = {70, 0, 55, 40, 30};    // Volume shown at 0 comes back at 48
    g_Owner.order[1] = 3;
    g_Owner.order[3] = 1;
    g_Owner.font.faceName = "Courier";
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(g_Owner.attached, pane);
    EXPECT_EQ(g_Owner.ready, 1);
    EXPECT_TRUE(pane->IsTradeFeedEnabled());

    CPrintListCtrl& list = pane->PrintList();
    // Column 0 is the reference column at 0, the blank Volume width becomes 48, and the fourth
    // setting shows as 0 because that column is hidden, though its stored width is 40.
    EXPECT_EQ(Widths(list), (std::vector<int>{0, 70, 48, 55, 0, 30}));
    EXPECT_EQ(g_Owner.width[1], 48);
    EXPECT_EQ(list.GetPriceStep(), 1);
    // The owner's swapped entries 1 and 3 reach the list; of the 50 entries it takes the first
    // six.
    EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{0, 3, 2, 1, 4, 5}));
    EXPECT_EQ(pane->GetLogFont().faceName, "Courier");
    ASSERT_NE(pane->Caption(), nullptr);
    EXPECT_EQ(pane->Caption()->GetWindowText(), "タイムオブセール");
    EXPECT_EQ(pane->Caption()->GetRectInParent().Height(), CFuturesPrintPane::kCaptionHeight);
    EXPECT_EQ(list.GetRectInParent().top, CFuturesPrintPane::kCaptionHeight);

    // The subscription goes out before the history request, each once.
    EXPECT_EQ(DrainOptionQueue(), (std::vector<std::string>{F("A,5,1," + kSym), F("T2" + kSym)}));
    // Held to the end of the test, because subs points into the shared table.
    pf::CsGuard g(g_OptionSubscriptions.Lock());
    const CSubscriberList* subs = g_OptionSubscriptions.Find(kSym);
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(subs->MaskOf(pane), CFuturesTimeOfSale::kSubscriptionMask);
}

TEST_F(FuturesTimeOfSalePaneTest, SwitchedOffItAsksNothing) {
    g_Owner.symbol = kSym;
    g_Owner.enabled = 0;
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->IsTradeFeedEnabled());
    EXPECT_TRUE(DrainOptionQueue().empty());
    pf::CsGuard g(g_OptionSubscriptions.Lock());
    EXPECT_EQ(g_OptionSubscriptions.Find(kSym), nullptr);
}

TEST_F(FuturesTimeOfSalePaneTest, PrintsFromAnotherThreadShowInArrivalOrder) {
    g_Owner.symbol = kSym;
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    CPrintListCtrl& list = pane->PrintList();
    // Eight messages. Trades are put on top, newest first and marked with "T"; history rows go
    // underneath in the order they come. So the trades at 10516 and 10524 stand above 105 12 and
    // 105 04.
    Feed(pane, {Level1("@cF", {{7, "10508"}, {8, "10524"}}, true), History(" c", "10512", "4"),
                History(" c", "10504", "2"), History("@", "", ""), Trade('2', "10516", "5"),
                Trade('2', "10500", "1", "0", "USESZ6"), Trade('2', "10524", "3"), F("9" + kSym + ",CBF")});
    EXPECT_EQ(Prices(list, 4), (std::vector<std::string>{"T105 24", "T105 16", "105 12", "105 04"}));
    EXPECT_EQ(std::string(list.GetRow(0).volume), "3");
    EXPECT_EQ(std::string(list.GetRow(0).time), "09:30:05");
    EXPECT_DOUBLE_EQ(list.GetBestBid(), 105.25);
    EXPECT_DOUBLE_EQ(list.GetBestAsk(), 105.75);
    EXPECT_EQ(list.GetHistoryCount(), 2);
    // The unknown kind never reached the ring.
    EXPECT_EQ(pane->Parsed(), 7u);

    // A history nobody asked for again is not taken.
    Feed(pane, {History(" c", "10500", "9"), History("@", "", "")});
    EXPECT_EQ(list.GetHistoryCount(), 2);
    // Until the pane asks.
    pane->RequestPrintsHistory(kSym);
    EXPECT_EQ(DrainOptionQueue().back(), F("T2" + kSym));
    Feed(pane, {History(" c", "10500", "9")});
    EXPECT_EQ(list.GetHistoryCount(), 3);
}

TEST_F(FuturesTimeOfSalePaneTest, ResetForSymbolEmptiesEverythingAndTheOldSymbolStopsCounting) {
    g_Owner.symbol = kSym;
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    Feed(pane, {Trade('2', "98.5", "5")});
    EXPECT_EQ(std::string(pane->PrintList().GetRow(0).price), "T98.5");

    // Switched off: the worker leaves the ring alone; the newest 1,000 of 1,001 wait.
    pane->SetTradeFeedEnabled(false);
    // Calls the hook directly instead of through Feed, which would wait for messages that stay in
    // the ring while the feed is off. Prices run from 100 to 1100.
    for (int i = 0; i < 1001; ++i) {
        const std::string t = Trade('2', std::to_string(100 + i), "1");
        short n = static_cast<short>(t.size());
        pane->OnServerMessage(t.data(), &n, 1);
    }
    EXPECT_EQ(pane->Ring().Pending(), CFuturesTimeOfSale::kRingMessages);
    std::string oldest;
    {
        pf::CsGuard g(pane->Ring().Lock());
        ASSERT_TRUE(pane->Ring().Take(oldest));
    }
    // The message at 100 was pushed out by the 1,001st, so the oldest left is 101. The commas keep
    // the match to a whole field.
    EXPECT_NE(oldest.find(",101,"), std::string::npos);

    pane->ResetForSymbol("USESZ6");
    EXPECT_EQ(pane->Ring().Pending(), 0);
    EXPECT_EQ(pane->PrintList().GetRow(0).price[0], '\0');
    EXPECT_EQ(pane->Feed().Symbol(), "USESZ6");
    pane->SetTradeFeedEnabled(true);
    // Both messages are handled, but the old symbol's trade at 97 gives no row, so the second row
    // stays empty.
    Feed(pane, {Trade('2', "97", "1"), Trade('2', "4500.25", "2", "0", "USESZ6")});
    EXPECT_EQ(Prices(pane->PrintList(), 2), (std::vector<std::string>{"T4500.25", ""}));
}

TEST_F(FuturesTimeOfSalePaneTest, ColumnWidthsFollowTheUsersDragsWithinTheirLimits) {
    g_Owner.shown = {1, 1, 1, 1, 1};
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    CPrintListCtrl& list = pane->PrintList();
    pf::HeaderCtrl* header = list.GetHeaderCtrl();
    pf::InputInjector in;
    // Drags a column's divider by dx; the list tells the pane, which runs on the next pump.
    auto drag = [&](int column, int dx) {
        // Read afresh for each drag, since an earlier one may have moved the dividers to its
        // right.
        pf::RECT r;
        header->GetItemRect(column, &r);
        in.MouseDown(header, pf::POINT{r.right, 10});
        in.MouseMove(header, pf::POINT{r.right + dx, 10});
        in.MouseUp(header, pf::POINT{r.right + dx, 10});
        loop_.PumpPending();
    };
    drag(0, 40);     // the reference column never widens
    drag(4, 30);     // nor does the market maker's
    drag(1, 30);     // Price 60 -> 90
    drag(3, -60);    // Time to nothing: kept at 8, so it can be found again
    EXPECT_EQ(Widths(list), (std::vector<int>{0, 90, 50, 8, 50, 60}));
    // The same widths without the reference column: what the user dragged is stored with the
    // owner, including the 8 that replaced 60 - 60 = 0.
    EXPECT_EQ(g_Owner.width, (std::array<int32_t, 5>{90, 50, 8, 50, 60}));
    EXPECT_EQ(pane->SendMessage(WM_COLUMN_WIDTHS, 0, 0), 1);

    // Columns shown again after being stored at 0 come back at their widths.
    g_Owner.shown = {1, 1, 1, 1, 1};
    g_Owner.width = {0, 0, 0, 0, 0};
    pane->ApplyColumns();
    // A stored 0 gives each column its own default, and those defaults are written back to the
    // owner as well.
    EXPECT_EQ(Widths(list), (std::vector<int>{0, 72, 48, 60, 50, 58}));
    EXPECT_EQ(g_Owner.width, (std::array<int32_t, 5>{72, 48, 60, 50, 58}));

    // A size change is stored; the header order goes to the owner.
    pane->GetParentFrame()->MoveWindow(0, 0, 700, 500);
    EXPECT_EQ(g_Owner.paneWidth, pane->GetClientRect().Width());
    EXPECT_EQ(g_Owner.paneHeight, pane->GetClientRect().Height());
    list.SetColumnOrderArray(std::vector<int>{0, 5, 1, 2, 3, 4});
    EXPECT_EQ(pane->SendMessage(WM_COLUMN_ORDER, 0, 0), 1);
    // Only the six entries the list has are replaced; entry 6 still holds the 6 from SetUp.
    EXPECT_EQ(std::vector<int>(g_Owner.order.begin(), g_Owner.order.begin() + 7),
              (std::vector<int>{0, 5, 1, 2, 3, 4, 6}));
}

TEST_F(FuturesTimeOfSalePaneTest, ClicksAndCommandsGoToTheOwner) {
    auto* pane = Open<CFuturesTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    pf::NMHDR hdr{};
    hdr.hwndFrom = pane->PrintList().GetSafeHwnd();
    hdr.idFrom = IDC_FTS_LIST;
    hdr.code = pf::NM_CLICK;
    pane->SendMessage(pf::WM_NOTIFY, IDC_FTS_LIST, reinterpret_cast<pf::LPARAM>(&hdr));
    EXPECT_EQ(g_Owner.focus, 1);
    // The third id is not one of the pane's commands, so it must not reach the owner.
    for (pf::UINT id : {33286u, 33218u, 12345u}) pane->SendMessage(pf::WM_COMMAND, id, 0);
    EXPECT_EQ(g_Owner.commands, (std::vector<pf::UINT>{33286, 33218}));

    // The DOM window's menu, with its marks; the choice runs as the window's.
    uint32_t state = 0;
    // Reset first on purpose: in the assignment alone the new responder would be built before the
    // old one was destroyed, and the two would overlap.
    responder_.reset();
    // Stands in for the user: it reads the mark while the menu exists and then answers with 33294
    // as the chosen item. Other modal requests get 0.
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::ContextMenu || r.menu == nullptr || r.menu->menu == nullptr) return 0;
        state = r.menu->menu->GetMenuState(33286, pf::MF_BYCOMMAND);
        return 33294;
    });
    // The position is packed with y = 40 in the high word and x = 30 in the low word.
    pane->SendMessage(pf::WM_CONTEXTMENU, 0, (40 << 16) | 30);
    ASSERT_NE(state, pf::kMenuNotFound) << "menu 180 holds the switch";
    EXPECT_NE(state & pf::MF_CHECKED, 0u);
    EXPECT_EQ(g_Owner.commands.back(), 33294u);
}

TEST_F(FuturesTimeOfSalePaneTest, TheOrderBoxPaneAttachesAndIsFilledByItsBox) {
    g_OrderBoxShape = true;
    g_Owner.shown = {1, 1, 1, 1, 0};
    auto* pane = Open<CFutureTimeOfSale>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(g_Owner.attached, pane);
    EXPECT_EQ(Widths(pane->PrintList()), (std::vector<int>{0, 60, 50, 60, 50, 0}));
    // This pane sends no subscription or history request; its rows come from direct calls like the
    // one below.
    EXPECT_TRUE(DrainOptionQueue().empty());
    pane->PrintList().AddPrintRowDouble("105 16", 105.5, "3", "09:30:05", "CB", "", 0, 'L');
    EXPECT_EQ(std::string(pane->PrintList().GetRow(0).price), "T105 16");
    pane->Reset();
    EXPECT_EQ(pane->PrintList().GetRow(0).price[0], '\0');
}

}  // namespace
