// The option chain list: rows shown at the end marker, the Level I subscriptions that follow
// the shown rows (exact subscribe and unsubscribe frames), quotes applied to shown rows only,
// the chain and quote readers, and the cell colours.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "options/OptionChainListCtrl.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "shell/controls/FormViewUpdateWnd.h"

using namespace pf;

namespace {

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

std::string Sym(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "MSQ%02dL", i);
    return buf;
}

// An 'O' chain row: underlying MSFT, then the option's Level I fields 1 to 19.
std::string ChainRow(const std::string& symbol, const std::string& last = "2.50", const std::string& prev = "2.00",
                     const std::string& strike = "100", const std::string& expiration = "DEC25") {
    return F("O0USMSFT," + symbol + ",C O,2.10,2.60,2.05," + prev + "," + last +
             ",2.45,2.55,10,12,345,a12,a13," + expiration + ",a15,a16,a17,777," + strike);
}

class ChainListTest : public ::testing::Test {
protected:
    static constexpr int kShown = 4;   // whole rows on the page; the hint covers one more

    void SetUp() override {
        g_OptionSubscriptions.Clear();
        Drain();
        ASSERT_TRUE(parent_.Create(nullptr, MakeRect(0, 0, 600, 400), 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "view"));
        const int h = HeaderCtrl::kDefaultHeight + kShown * ListCtrl::kRowHeight;
        ASSERT_TRUE(list_.Create(&parent_, MakeRect(0, 0, 500, h), 1008, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA));
        const char* heads[] = {"Calls", "Strike", "Expiration", "Last", "Change", "%Change", "Vol",
                               "Bid", "Ask", "Open", "High", "Low", "Open Interest"};
        for (int c = 0; c < 13; ++c) list_.InsertColumn(c, heads[c], c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, 60);
        list_.ReserveRows(1024);
        list_.SetOwnerView(&owner_);
    }
    void TearDown() override {
        list_.DestroyWindow();
        parent_.DestroyWindow();
        g_OptionSubscriptions.Clear();
        Drain();
    }

    void Add(const std::string& frame) { list_.AddRow(frame.data(), static_cast<int>(frame.size())); }
    void Chain(int rows) {
        for (int i = 0; i < rows; ++i) Add(ChainRow(Sym(i)));
        Add(F("O0USMSFT,@"));
    }
    // The list view's cache hint, as the list sends it.
    void Hint(int first, int last) {
        NMLVCACHEHINT h;
        h.hdr.hwndFrom = list_.GetSafeHwnd();
        h.hdr.idFrom = 1008;
        h.hdr.code = LVN_ODCACHEHINT;
        h.iFrom = first;
        h.iTo = last;
        parent_.SendMessage(WM_NOTIFY, 1008, reinterpret_cast<LPARAM>(&h));
    }
    void VScroll(UINT code, int pos = 0) {
        list_.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)), 0);
    }
    void KeyUp(UINT vk) { list_.SendMessage(WM_KEYUP, vk, 0); }

    static std::vector<std::string> Drain() {
        std::vector<std::string> out;
        CsGuard guard(g_OptionSendQueue.Lock());
        CSendSlot slot;
        while (g_OptionSendQueue.Peek(slot) == 1) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            g_OptionSendQueue.Pop();
        }
        return out;
    }
    struct Requests {
        std::set<int> subscribed, unsubscribed;
        int frames = 0;
        bool operator==(const Requests&) const = default;
    };
    // The frames sent since the last call, as row numbers.
    static Requests Sent() {
        Requests r;
        for (const std::string& f : Drain()) {
            ++r.frames;
            const bool sub = f.rfind("\x01" "A,3,0,", 0) == 0, unsub = f.rfind("\x01" "D,3,", 0) == 0;
            const size_t at = f.find("MSQ");
            if ((!sub && !unsub) || at == std::string::npos || f.back() != '\x03') {
                ADD_FAILURE() << "unexpected frame " << f;
                continue;
            }
            const int row = std::stoi(f.substr(at + 3, 2));
            (sub ? r.subscribed : r.unsubscribed).insert(row);
        }
        return r;
    }
    static std::set<int> Rows(int first, int last) {
        std::set<int> s;
        for (int i = first; i <= last; ++i) s.insert(i);
        return s;
    }
    static Requests Expect(std::set<int> sub, std::set<int> unsub) {
        return Requests{sub, unsub, static_cast<int>(sub.size() + unsub.size())};
    }
    int SubscribedRows() {
        int n = 0;
        for (int i = 0; i < list_.GetRowCount(); ++i) {
            CsGuard g(g_OptionSubscriptions.Lock());
            const CSubscriberList* l = g_OptionSubscriptions.Find(list_.GetRow(i)->symbol);
            if (l != nullptr && l->MaskOf(&owner_) == 0x100) ++n;
        }
        return n;
    }
    void Quote(const std::string& frame) { list_.QueueQuote(frame.data(), static_cast<int>(frame.size())); }

    MessageLoop loop_;
    Wnd parent_;
    CFormViewUpdateWnd owner_;
    COptionChainListCtrl list_;
};

TEST_F(ChainListTest, RowsShowAtTheEndMarkerAndTheShownRowsAreSubscribed) {
    for (int i = 0; i < 10; ++i) Add(ChainRow(Sym(i)));
    EXPECT_EQ(list_.GetRowCount(), 10);
    EXPECT_EQ(list_.GetItemCount(), 0);
    EXPECT_EQ(Sent().frames, 0);
    Add(F("O0USMSFT,@"));
    EXPECT_EQ(list_.GetItemCount(), 10);
    EXPECT_EQ(Sent(), Expect(Rows(0, kShown), {}));
    EXPECT_EQ(Drain().size(), 0u);
    EXPECT_EQ(SubscribedRows(), kShown + 1);
    EXPECT_EQ(list_.GetItemText(3, 0), Sym(3));
    EXPECT_EQ(list_.GetItemText(3, 1), "100");
    EXPECT_EQ(list_.GetItemText(3, 2), "DEC25");
    EXPECT_EQ(list_.GetItemText(3, 8), "2.55");
    EXPECT_EQ(list_.GetItemText(3, 12), "777");

    list_.ClearRows();
    EXPECT_EQ(Sent(), Expect({}, Rows(0, kShown)));
    EXPECT_EQ(list_.GetItemCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

TEST_F(ChainListTest, AOneRowChainGetsItsQuotes) {
    Chain(1);
    EXPECT_EQ(Sent(), Expect({0}, {}));
    Quote(F("4A" + Sym(0) + ",C O,3.10"));
    loop_.PumpPending();
    EXPECT_STREQ(list_.GetRow(0)->Field(COptionChainRow::kLast), "3.10");
}

// An option's prices keep one notation in its row, whatever form the chain and the quotes
// wrote them in: "24.1" and the computed change alike; texts that are no number stay.
TEST_F(ChainListTest, ARowShowsEveryPriceInOneNotation) {
    Add(ChainRow(Sym(0), "24.6", "25.1", "35"));
    Add(F("O0USMSFT,@"));
    Quote(F("4A" + Sym(0) + ",C O,24.1"));
    Quote(F("3" + Sym(0) + ",C O,24.05,3,24.2500,4"));
    loop_.PumpPending();
    const std::vector<std::pair<int, std::string>> want = {
        {1, "35"}, {3, "24.10"}, {4, "-0.50"}, {7, "24.05"}, {8, "24.25"},
        {9, "2.10"},  {10, "2.60"}, {11, "2.05"}, {2, "DEC25"}, {6, "345"}, {12, "777"}};
    for (const auto& [col, text] : want) EXPECT_EQ(list_.GetItemText(0, col), text) << col;
    EXPECT_STREQ(list_.GetRow(0)->Field(COptionChainRow::kLast), "24.1");   // kept as sent
}

// The list the view hides (its check box off) shows no rows, so it asks for no quotes until shown.
TEST_F(ChainListTest, AHiddenListSubscribesOnlyOnceShown) {
    list_.ShowWindow(SW_HIDE);
    Chain(10);
    EXPECT_EQ(Sent().frames, 0);
    list_.ShowWindow(SW_SHOW);
    EXPECT_EQ(Sent(), Expect(Rows(0, kShown), {}));
}

TEST_F(ChainListTest, EndAndErrorMarkersWithoutRows) {
    Add(F("O0USMSFT,@"));
    EXPECT_EQ(list_.GetItemCount(), 0);
    EXPECT_EQ(list_.GetCurrentRange(), (COptionChainListCtrl::Range{0, 0}));
    EXPECT_TRUE(list_.GetSubscribedRange().Empty());
    EXPECT_EQ(Sent().frames, 0);

    // An error after rows empties the view and stops their quotes; the rows stay until cleared.
    Chain(3);
    EXPECT_EQ(Sent(), Expect(Rows(0, 2), {}));
    for (const char* marker : {"*", "$"}) {
        Add(F(std::string("O0USMSFT,") + marker));
        EXPECT_EQ(list_.GetItemCount(), 0) << marker;
        EXPECT_EQ(list_.GetRowCount(), 3) << marker;
    }
    EXPECT_EQ(Sent(), Expect({}, Rows(0, 2)));
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

// Scrolling with the bar: nothing is requested during the drag; the end of the scroll requests
// exactly the rows that came into view and cancels exactly the ones that left.
TEST_F(ChainListTest, ScrollBarScrollingSettlesAtTheEnd) {
    Chain(20);
    Sent();
    VScroll(SB_THUMBTRACK, 2);
    VScroll(SB_THUMBTRACK, 3);
    EXPECT_EQ(Sent().frames, 0);
    EXPECT_TRUE(list_.IsDownwardScrollPending());
    VScroll(SB_ENDSCROLL);
    EXPECT_EQ(Sent(), Expect(Rows(5, 7), Rows(0, 2)));
    EXPECT_EQ(list_.GetSubscribedRange(), (COptionChainListCtrl::Range{3, 7}));

    VScroll(SB_THUMBTRACK, 15);   // a jump past the whole page
    VScroll(SB_ENDSCROLL);
    EXPECT_EQ(Sent(), Expect(Rows(15, 19), Rows(3, 7)));

    VScroll(SB_THUMBTRACK, 13);   // up
    EXPECT_EQ(Sent().frames, 0);
    VScroll(SB_ENDSCROLL);
    EXPECT_EQ(Sent(), Expect(Rows(13, 14), Rows(18, 19)));
    EXPECT_EQ(SubscribedRows(), kShown + 1);

    VScroll(SB_ENDSCROLL);   // nothing moved
    EXPECT_EQ(Sent().frames, 0);
}

TEST_F(ChainListTest, KeyReleasesSettleKeyScrolling) {
    Chain(20);
    Sent();
    Hint(1, 5);   // Down held at the bottom row
    EXPECT_EQ(Sent().frames, 0);
    KeyUp(VK_DOWN);
    EXPECT_EQ(Sent(), Expect({5}, {0}));
    Hint(5, 9);   // Page Down
    EXPECT_TRUE(list_.IsDownwardScrollPending());
    KeyUp(VK_NEXT);
    EXPECT_EQ(Sent(), Expect(Rows(6, 9), Rows(1, 4)));
    KeyUp(VK_NEXT);   // the flag outlives the release; the settled rows are not asked for again
    EXPECT_EQ(Sent().frames, 0);
    Hint(6, 9);   // a hint within the range is what clears it
    EXPECT_FALSE(list_.IsDownwardScrollPending());
    EXPECT_EQ(Sent().frames, 0);
    Hint(4, 8);   // Up: the row that came in from above is requested at the release
    EXPECT_EQ(Sent().frames, 0);
    KeyUp(VK_UP);
    EXPECT_EQ(Sent(), Expect({4}, {9}));
    Hint(3, 7);   // held Up: with the key-scroll flag set the next hint settles at once
    EXPECT_EQ(Sent(), Expect({3}, {8}));
    KeyUp(VK_LEFT);   // other keys change nothing
    EXPECT_EQ(Sent().frames, 0);
}

// A taller page grows the range: every added row is requested, above and below.
TEST_F(ChainListTest, ARangeGrownBothWaysSubscribesTheWholeDifference) {
    Chain(30);
    Sent();
    Hint(10, 14);
    VScroll(SB_ENDSCROLL);
    EXPECT_EQ(Sent(), Expect(Rows(10, 14), Rows(0, 4)));
    Hint(7, 18);
    EXPECT_EQ(Sent(), Expect({7, 8, 9, 15, 16, 17, 18}, {}));
    Hint(8, 12);   // a smaller hint inside the range changes nothing
    EXPECT_EQ(Sent().frames, 0);
    EXPECT_EQ(SubscribedRows(), 12);
}

TEST_F(ChainListTest, QuotesReachOnlyTheShownRows) {
    Chain(20);
    Sent();
    Quote(F("4A" + Sym(2) + ",C O,3.10"));
    Quote(F("4A" + Sym(10) + ",C O,3.20"));
    Quote(F("3" + Sym(4) + ",C O,2.40,5,2.70,6"));
    Quote(F("8A" + Sym(2) + ",C O,9.99"));   // not a quote kind
    loop_.PumpPending();
    EXPECT_EQ(list_.GetItemText(2, 3), "3.10");
    EXPECT_EQ(list_.GetItemText(10, 3), "2.50");
    EXPECT_EQ(list_.GetItemText(4, 7), "2.40");
    EXPECT_EQ(list_.GetItemText(4, 8), "2.70");
    EXPECT_EQ(list_.QuoteRing().Pending(), 0);

    // After scrolling the same row is out of range, and one further down in it.
    VScroll(SB_THUMBTRACK, 10);
    VScroll(SB_ENDSCROLL);
    Quote(F("4A" + Sym(2) + ",C O,4.00"));
    Quote(F("4A" + Sym(10) + ",C O,4.10"));
    loop_.PumpPending();
    EXPECT_EQ(list_.GetItemText(2, 3), "3.10");
    EXPECT_EQ(list_.GetItemText(10, 3), "4.10");
}

TEST_F(ChainListTest, CellColoursAndTheSwallowedWheel) {
    Add(ChainRow(Sym(0), "1.50", "2.00"));   // change -0.5
    Add(ChainRow(Sym(1), "2.00", "2.00"));   // change 0
    for (int i = 2; i < 12; ++i) Add(ChainRow(Sym(i)));
    Add(F("O0USMSFT,@"));
    const std::vector<ListRow> rows = list_.GetRows(0, 2);
    ASSERT_EQ(rows.size(), 2u);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 128, 0), black = RGB(0, 0, 0);
    EXPECT_EQ(rows[0].cells[4].text, "-0.50");
    EXPECT_EQ(rows[0].cells[4].textColor, red);
    EXPECT_EQ(rows[0].cells[5].textColor, red);
    EXPECT_EQ(rows[1].cells[4].text, "0.00");
    EXPECT_EQ(rows[1].cells[4].textColor, green);
    EXPECT_EQ(rows[1].cells[5].textColor, green);
    for (int c : {0, 1, 3, 8, 12}) EXPECT_EQ(rows[0].cells[static_cast<size_t>(c)].textColor, black) << c;
    EXPECT_EQ(rows[0].cells[3].bkColor, RGB(255, 255, 255));
    EXPECT_EQ(rows[1].cells[3].bkColor, RGB(255, 237, 190));

    InputInjector in;
    in.Wheel(&list_, POINT{20, 40}, -120);
    loop_.PumpPending();
    EXPECT_EQ(list_.GetTopIndex(), 0);
}

TEST_F(ChainListTest, DestroyingTheListCancelsItsSubscriptions) {
    Chain(8);
    EXPECT_EQ(Sent(), Expect(Rows(0, kShown), {}));
    list_.DestroyWindow();
    EXPECT_EQ(Sent(), Expect({}, Rows(0, kShown)));
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

// ---------------------------------------------------------------- the readers

TEST(OptionChainReaders, ChainRowFieldsChangeAndCuts) {
    COptionChainRow row;
    std::string f = ChainRow("MSQ01L", "1.25", "2.50");
    ASSERT_EQ(ReadOptionChainRow(f.data(), static_cast<int>(f.size()), row), ChainRowKind::Row);
    EXPECT_STREQ(row.symbol, "MSQ01L");
    EXPECT_STREQ(row.exchange, "C O");
    EXPECT_STREQ(row.Field(COptionChainRow::kOpen), "2.10");
    EXPECT_STREQ(row.Field(COptionChainRow::kStrike), "100");
    EXPECT_STREQ(row.change, "-1.2500");
    EXPECT_STREQ(row.percentChange, "-50.00");

    struct Case { std::string last, prev, change, percent; };
    for (const Case& c : {Case{"0", "2.00", "0.0000", "0.00"}, Case{"3.00", "0", "3.0000", "0.00"},
                          Case{"", "", "0.0000", "0.00"}}) {
        f = ChainRow("MSQ01L", c.last, c.prev);
        ReadOptionChainRow(f.data(), static_cast<int>(f.size()), row);
        EXPECT_STREQ(row.change, c.change.c_str()) << c.last << "/" << c.prev;
        EXPECT_STREQ(row.percentChange, c.percent.c_str()) << c.last << "/" << c.prev;
    }

    // Over-long fields are cut to their slots.
    f = F("O0USMSFT," + std::string(150, 'S') + ",ABCDEFG," + std::string(40, '9') + ",1");
    ASSERT_EQ(ReadOptionChainRow(f.data(), static_cast<int>(f.size()), row), ChainRowKind::Row);
    EXPECT_EQ(std::strlen(row.symbol), 99u);
    EXPECT_STREQ(row.exchange, "ABC");
    EXPECT_EQ(std::strlen(row.Field(COptionChainRow::kOpen)), 19u);
    EXPECT_STREQ(row.Field(COptionChainRow::kHigh), "1");
    EXPECT_STREQ(row.Field(COptionChainRow::kStrike), "");

    struct Kind { std::string frame; ChainRowKind kind; };
    for (const Kind& k : {Kind{F("O0USMSFT,@"), ChainRowKind::End}, Kind{F("O0USMSFT,*"), ChainRowKind::UnknownSymbol},
                          Kind{F("O0USMSFT,$x"), ChainRowKind::NotPermitted}, Kind{F("O0USMSFT,"), ChainRowKind::NotARow},
                          Kind{F("O0USMSFT"), ChainRowKind::NotARow}, Kind{F("60USMSFT,A"), ChainRowKind::NotARow},
                          Kind{"O", ChainRowKind::NotARow}})
        EXPECT_EQ(ReadOptionChainRow(k.frame.data(), static_cast<int>(k.frame.size()), row), k.kind) << k.frame;
}

TEST(OptionChainReaders, QuoteKindsWriteTheirFields) {
    using R = COptionChainRow;
    const std::string base = ChainRow("MSQ01L", "2.50", "2.00", "105", "JAN26");
    struct Case {
        std::string frame;
        int field;          // Level I field looked at, or 0 for the exchange code
        std::string value;  // its text afterwards
        bool applied;
    };
    const std::vector<Case> cases = {
        // '2': f1 market centre, f2 price, f3 size, f4 time, f5 the day's volume
        {F("22MSQ01L,X O,2.75,3,ABC,900"), R::kLast, "2.75", true},
        {F("22MSQ01L,X O,2.75,3,ABC,900"), R::kVolume, "900", true},
        {F("22MSQ01L,X O,2.75,3,ABC,900"), 0, "X O", true},
        {F("22MSQ01L,X O,2.75,3,ABC"), R::kVolume, "345", true},   // no day's volume: kept
        {F("21MSQ01L,X O,2.75,1200"), R::kVolume, "1200", true},   // sub-kind 1: the size is the volume
        // '3': bid, bid size, ask, ask size
        {F("3MSQ01L,C O,2.40,7,2.60,8,ignored"), R::kAskSize, "8", true},
        {F("3MSQ01L,C O,2.40,7,2.60,8"), R::kBidSize, "7", true},
        {F("3MSQ01L,C O,,7,2.60,8"), R::kBid, "2.45", true},   // an empty field keeps the value
        // '4': last only for 'A' and 'J'; the other codes their own field
        {F("4AMSQ01L,C O,2.90"), R::kLast, "2.90", true},
        {F("4JMSQ01L,C O,2.95"), R::kLast, "2.95", true},
        {F("4EMSQ01L,C O,3.10"), R::kLast, "2.50", true},
        {F("4EMSQ01L,C O,3.10"), R::kHigh, "3.10", true},
        {F("4VMSQ01L,C O,999"), R::kVolume, "999", true},
        {F("4WMSQ01L,C O,3.10"), R::kLast, "2.50", false},
        // '6': everything but expiration and strike
        {F("6MSQ01L,C O,1,2,3,4,5,6,7,8,9,10,11,12,EXP,15,16,17,18,999,UND,21,22,23,24,T\x04"), R::kLast, "5", true},
        {F("6MSQ01L,C O,1,2,3,4,5,6,7,8,9,10,11,12,EXP,15,16,17,18,999,UND,21,22,23,24,T\x04"), R::kOpenInterest, "18", true},
        {F("6MSQ01L,C O,1,2,3,4,5,6,7,8,9,10,11,12,EXP,15,16,17,18,999,UND,21,22,23,24,T\x04"), R::kStrike, "105", true},
        {F("6MSQ01L,C O,1,2,3,4,5,6,7,8,9,10,11,12,EXP,15,16,17,18,999,UND,21,22,23,24,T\x04"), R::kExpiration, "JAN26", true},
        {F("6MSQ01L,C O,,0,3.3"), R::kHigh, "2.60", true},    // partial: 0 and empty mean unchanged
        {F("6MSQ01L,C O,,0,3.3"), R::kLow, "3.3", true},
        {F("6MSQ01L,*"), R::kLast, "2.50", false},            // unknown symbol
        {F("5MSQ01L,C O,1"), R::kLast, "2.50", false},        // not a quote kind
        {F("4AMSQ01L"), R::kLast, "2.50", false},             // no fields
    };
    for (const Case& c : cases) {
        R row;
        ReadOptionChainRow(base.data(), static_cast<int>(base.size()), row);
        EXPECT_EQ(ApplyOptionQuote(c.frame.data(), static_cast<int>(c.frame.size()), row), c.applied) << c.frame;
        EXPECT_STREQ(c.field == 0 ? row.exchange : row.Field(c.field), c.value.c_str()) << c.frame;
    }
}

TEST(OptionChainReaders, ALastUpdateLeavesTheChangeUntilAFullQuote) {
    COptionChainRow row;
    const std::string base = ChainRow("MSQ01L", "2.50", "2.00");
    ReadOptionChainRow(base.data(), static_cast<int>(base.size()), row);
    ASSERT_STREQ(row.change, "0.5000");
    std::string q = F("4AMSQ01L,C O,3.00");
    ApplyOptionQuote(q.data(), static_cast<int>(q.size()), row);
    EXPECT_STREQ(row.Field(COptionChainRow::kLast), "3.00");
    EXPECT_STREQ(row.change, "0.5000");
    q = F("6MSQ01L,C O,2.1,3.2,2.0,2.00,3.00,2.9,3.1,1,1,50,,,X,,,,,1,UND");
    ApplyOptionQuote(q.data(), static_cast<int>(q.size()), row);
    EXPECT_STREQ(row.change, "1.0000");
    EXPECT_STREQ(row.percentChange, "50.00");
}

TEST(OptionChainReaders, QuoteSymbolByKind) {
    struct Case { std::string frame, symbol; };
    for (const Case& c : {Case{F("22MSQ01L,X,1"), "MSQ01L"}, Case{F("4AMSQ01L,X,1"), "MSQ01L"},
                          Case{F("3MSQ01L,X,1"), "MSQ01L"}, Case{F("6MSQ01L,X"), "MSQ01L"},
                          Case{F("6MSQ01L"), ""}, Case{F("8AMSQ01L,X"), ""}, Case{"\x01" "2", ""}}) {
        EXPECT_EQ(OptionQuoteSymbol(c.frame.data(), static_cast<int>(c.frame.size())), c.symbol) << c.frame;
    }
}

}  // namespace
