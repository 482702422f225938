// The Axe window: its table reader on its own, then the window headless with answers through
// the dispatcher (the cells, the timer's requests, symbols per table, the subscriptions two
// tables share, links, the layout) and a stored document reopened.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "quotes/HammerDoc.h"
#include "quotes/HammerTable.h"
#include "quotes/HammerView.h"
#include "quotes/QuoteKinds.h"
#include "res/ids/Axe.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"

namespace {

using Rows_t = std::vector<std::string>;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// An Axe answer for `table` (1..4): row 0 bid ABCD 4 1000, ask WXYZ 0 500; the other rows
// carry the row number as label, 2 as count and 20 * (row + 1) as volume on both sides.
std::string Answer(int table, const std::string& key, const std::string& bid0 = "ABCD") {
    std::vector<std::string> f(30);
    for (int r = 0; r < 5; ++r)
        for (int side = 0; side < 2; ++side) {
            const size_t at = static_cast<size_t>(side * 15 + 3 * r);
            f[at] = "R" + std::to_string(r);
            f[at + 1] = "2";
            f[at + 2] = std::to_string(20 * (r + 1));
        }
    f[0] = bid0, f[1] = "4", f[2] = "1000";
    f[15] = "WXYZ", f[16] = "0", f[17] = "500";
    std::string body = "h0" + std::to_string(table) + "0" + key + ":";
    for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
    return F(body);
}

// ---------------------------------------------------------------- the table reader

TEST(AxeTable, ThePartsExampleFillsRowZero) {
    const std::string msg = Answer(1, "USMSFT");
    CAxeTableMessage m;
    ASSERT_EQ(ReadAxeTable(msg.data(), static_cast<int>(msg.size()), m), AxeRead::Ok);
    EXPECT_EQ(m.table, 0);
    EXPECT_EQ(m.symbol, "USMSFT");
    const auto rows = FormatAxeRows(m);
    EXPECT_EQ(rows[0].bid, "ABCD  4");
    EXPECT_EQ(rows[0].ask, "WXYZ  0");
    // 1000 / 4 on the bid side; a count of 0 makes the ask side's average 0. The separator is
    // the yen sign the font drew for the backslash.
    EXPECT_EQ(rows[0].vol, "250\xC2\xA5" "0");
    EXPECT_EQ(rows[4].bid, "R4  2");
    EXPECT_EQ(rows[4].vol, "50\xC2\xA5" "50");
}

TEST(AxeTable, MalformedAndOverlongMessagesAreReadSafely) {
    struct Case {
        std::string msg;
        AxeRead result;
    };
    const Case cases[] = {
        {F("h010USMSFT,ABCD,4"), AxeRead::NoColon},
        {F("h01"), AxeRead::NoColon},
        {"\x01h", AxeRead::NoColon},
        {F("h010:"), AxeRead::Ok},                  // empty symbol: read, matches no table
        {F("h050USMSFT:A,1,2"), AxeRead::BadTable},
        {F("h0x0USMSFT:A,1,2"), AxeRead::BadTable},
        {F("6USMSFT,Q,1,2"), AxeRead::NotAxe},
    };
    for (const Case& c : cases) {
        CAxeTableMessage m;
        EXPECT_EQ(ReadAxeTable(c.msg.data(), static_cast<int>(c.msg.size()), m), c.result) << c.msg;
    }

    // Symbol and fields cut to 19 characters; missing fields empty; past the thirtieth ignored.
    const std::string longer(40, 'A');
    std::string body = "h020" + longer + ":" + longer + ",12abc,x";
    CAxeTableMessage m;
    std::string msg = F(body);
    ASSERT_EQ(ReadAxeTable(msg.data(), static_cast<int>(msg.size()), m), AxeRead::Ok);
    EXPECT_EQ(m.symbol, std::string(19, 'A'));
    EXPECT_EQ(m.fields[0], std::string(19, 'A'));
    EXPECT_EQ(m.fields[3], "");
    EXPECT_EQ(FormatAxeRows(m)[0].bid, std::string(19, 'A') + "  12abc");
    EXPECT_EQ(FormatAxeRows(m)[0].vol, "0\xC2\xA5" "0") << "x reads as 0";
    std::string many = "h030S:";
    for (int i = 0; i < 40; ++i) many += std::to_string(i) + ",";
    msg = F(many);
    ASSERT_EQ(ReadAxeTable(msg.data(), static_cast<int>(msg.size()), m), AxeRead::Ok);
    EXPECT_EQ(m.fields[29], "29");

    // Counts and volumes: leading digits, bounded so that no division overflows.
    EXPECT_EQ(AxeNumber("12abc"), 12);
    EXPECT_EQ(AxeNumber(" -8"), -8);
    EXPECT_EQ(AxeNumber("abc"), 0);
    EXPECT_EQ(AxeNumber("99999999999999999999"), 2147483647);
    EXPECT_EQ(AxeNumber("-99999999999999999999"), -2147483647);
}

TEST(AxeTable, RequestsCarryTheTableDigitAndOnlyFrameSafeSymbols) {
    EXPECT_EQ(ComposeAxeRequest(0, "USMSFT"), F("H1USMSFT"));
    EXPECT_EQ(ComposeAxeRequest(3, "USIBM"), F("H4USIBM"));
    for (const char* bad : {"", "US,X", "US\x03X", "USABCDEFGHIJKLMNOPQRS"}) EXPECT_EQ(ComposeAxeRequest(0, bad), "") << bad;
    EXPECT_EQ(ComposeAxeRequest(4, "USMSFT"), "");
}

// ---------------------------------------------------------------- the window

class AxeWindowTest : public test_support::DataWindowTest {
protected:
    AxeWindowTest() : DataWindowTest(31877, "AxeWindowTest") {}
    void RegisterKinds() override {
        RegisterQuoteKinds();
    }

    static CHammerView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Axe);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CHammerView*>(reg.WindowAtLocked(slot));
    }
    CHammerView* Open(const std::string& path = {}) {
        std::vector<CHammerView*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        const int opened = path.empty() ? OpenNewWindow("Axe") : OpenWindowFile("Axe", path);
        if (opened != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CHammerView* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    static void Close(CHammerView* v) { v->GetDocument()->OnCloseDocument(); }

    // Typed into table `t`'s entry (which makes it current) and Enter.
    static void Enter(CHammerView* v, int t, const std::string& text) {
        v->SymbolEntry(t).SetWindowText(text);
        PressEnter(v->SymbolEntry(t));
    }
    // Enter pressed in the entry: its key-down passes the key path, as a person's does (an
    // Enter whose key-down went elsewhere enters nothing).
    static void PressEnter(CSymbolEdit& e) {
        pf::MSG down;
        down.hwnd = e.GetSafeHwnd();
        down.message = pf::WM_KEYDOWN;
        down.wParam = pf::VK_RETURN;
        e.PreTranslateMessage(&down);
        e.SendMessage(pf::WM_KEYUP, pf::VK_RETURN, 0);
    }
    // Frames from the main server through the dispatcher, then the window's drain.
    void Feed(CHammerView* v, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f));
        const uint64_t put = v->Ring()->GetStats().put;
        ASSERT_TRUE(PumpUntil([&] { return v->Ring()->GetStats().taken >= put && v->Ring()->Pending() == 0; }));
    }
    static Rows_t Row(CHammerView* v, int t, int r) {
        pf::ListCtrl& list = v->List(t);
        return {list.GetItemText(r, CHammerView::kColBid), list.GetItemText(r, CHammerView::kColAsk),
                list.GetItemText(r, CHammerView::kColVol)};
    }
    static void Tick(CHammerView* v) { v->SendMessage(pf::WM_TIMER, CHammerView::kRequestTimer, 0); }
    static uint32_t MaskOf(const std::string& key, const CFormViewUpdateWnd* w) {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find(key);
        return list != nullptr ? list->MaskOf(w) : 0;
    }

    CPutDataToWindowThread dispatcher_;
};

TEST_F(AxeWindowTest, ATypedSymbolIsAskedAtOnceAndOnEveryTickAndItsAnswerFillsTheTable) {
    CHammerView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTableCount(), 1);
    Tick(v);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "an empty window asks nothing";
    EXPECT_EQ(Row(v, 0, 0), (Rows_t{"", "", ""}));

    Enter(v, 0, "msft");
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("H1USMSFT")});
    EXPECT_EQ(v->GetTableSymbol(0), "USMSFT");
    EXPECT_EQ(v->GetHammerDoc()->Data().symbols[0], "USMSFT");
    EXPECT_EQ(MaskOf("USMSFT", v), kSubAxe);
    EXPECT_EQ(CHammerView::kRequestPeriodMs, 30000u);
    Tick(v);
    Tick(v);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("H1USMSFT"), F("H1USMSFT")}));

    Feed(v, {Answer(1, "USMSFT")});
    EXPECT_EQ(Row(v, 0, 0), (Rows_t{"ABCD  4", "WXYZ  0", "250\xC2\xA5" "0"}));
    EXPECT_EQ(Row(v, 0, 2), (Rows_t{"R2  2", "R2  2", "30\xC2\xA5" "30"}));
    EXPECT_EQ(v->Applied(), 1u);

    // Another table's digit, another symbol, and an answer without ':' (counted) leave it.
    Feed(v, {Answer(2, "USMSFT", "NOPE"), Answer(1, "USIBM", "NOPE")});
    const std::string noColon = F("h010USMSFT,NOPE,1,1");
    short n = static_cast<short>(noColon.size());
    v->OnServerMessage(noColon.data(), &n, 0);
    ASSERT_TRUE(PumpUntil([&] { return v->Malformed() == 1; }));
    EXPECT_EQ(Row(v, 0, 0)[0], "ABCD  4");

    // A new symbol empties the table; a late answer of the old one is ignored.
    Enter(v, 0, "ibm");
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("H1USIBM")});
    EXPECT_EQ(Row(v, 0, 0), (Rows_t{"", "", ""}));
    EXPECT_EQ(MaskOf("USMSFT", v), 0u);
    Feed(v, {Answer(1, "USIBM", "IBMX")});
    EXPECT_EQ(Row(v, 0, 0)[0], "IBMX  4");
}

TEST_F(AxeWindowTest, EachEntryFeedsItsOwnTableAndTheTimerAsksTheShownTablesInOrder) {
    CHammerView* v = Open();
    ASSERT_NE(v, nullptr);
    v->SendMessage(pf::WM_COMMAND, ID_AXE_TWO_TABLES, 0);
    EXPECT_EQ(v->GetTableCount(), 2);
    EXPECT_EQ(v->GetHammerDoc()->Data().tableCount, 2);
    Enter(v, 1, "ibm");
    Enter(v, 0, "msft");
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("H2USIBM"), F("H1USMSFT")}));
    Tick(v);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("H1USMSFT"), F("H2USIBM")}));
    Feed(v, {Answer(2, "USIBM", "IBMX"), Answer(1, "USMSFT")});
    EXPECT_EQ(Row(v, 0, 0)[0], "ABCD  4");
    EXPECT_EQ(Row(v, 1, 0)[0], "IBMX  4");

    // Typed text without Enter makes its table current: Enter in another entry applies there.
    v->SymbolEntry(0).SetWindowText("AAPL");
    v->SymbolEntry(1).SetWindowText("X");
    EXPECT_EQ(v->GetCurrentTable(), 1);
    PressEnter(v->SymbolEntry(0));
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("H2USAAPL")});
    EXPECT_EQ(v->GetTableSymbol(1), "USAAPL");
    EXPECT_EQ(v->GetTableSymbol(0), "USMSFT");

    // One table shown: only it is asked; the hidden one keeps its symbol and cells.
    v->SendMessage(pf::WM_COMMAND, ID_AXE_ONE_TABLE, 0);
    Tick(v);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("H1USMSFT")});
    EXPECT_FALSE(v->List(1).IsWindowVisible());
    EXPECT_FALSE(v->SymbolEntry(1).IsWindowEnabled());
    EXPECT_EQ(v->GetTableSymbol(1), "USAAPL");
}

TEST_F(AxeWindowTest, TwoTablesOnOneKeyKeepItUntilBothLetGo) {
    CHammerView* v = Open();
    CHammerView* other = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(other, nullptr);
    v->SendMessage(pf::WM_COMMAND, ID_AXE_TWO_TABLES, 0);
    Enter(v, 0, "msft");
    Enter(v, 1, "msft");
    Enter(other, 0, "msft");
    test_support::DrainMainQueue();

    // Table 1 moves on: table 2 still gets USMSFT's answers.
    Enter(v, 0, "ibm");
    EXPECT_EQ(MaskOf("USMSFT", v), kSubAxe);
    Feed(v, {Answer(2, "USMSFT")});
    EXPECT_EQ(Row(v, 1, 0)[0], "ABCD  4");

    // Table 2 moves on too: this window leaves USMSFT, the other Axe window keeps it.
    Enter(v, 1, "aapl");
    EXPECT_EQ(MaskOf("USMSFT", v), 0u);
    EXPECT_EQ(MaskOf("USMSFT", other), kSubAxe);
    EXPECT_EQ(MaskOf("USIBM", v), kSubAxe);
    Feed(other, {Answer(1, "USMSFT", "OTHR")});
    EXPECT_EQ(Row(other, 0, 0)[0], "OTHR  4");
    EXPECT_TRUE(test_support::DrainMainQueue() == (Rows_t{F("H1USIBM"), F("H2USAAPL")}))
        << "leaving the Axe mask asks the server nothing";

    Close(v);
    loop_.PumpPending();
    EXPECT_EQ(MaskOf("USIBM", v), 0u);
    EXPECT_EQ(MaskOf("USMSFT", other), kSubAxe);
}

TEST_F(AxeWindowTest, FourTablesInFourHundredByThreeHundred) {
    CHammerView* v = Open();
    ASSERT_NE(v, nullptr);
    v->SendMessage(pf::WM_COMMAND, ID_AXE_FOUR_TABLES, 0);
    v->MoveWindow(0, 0, 400, 300);
    const pf::RECT list4 = v->List(3).GetRectInParent();
    EXPECT_EQ(list4, (pf::RECT{200, 171, 400, 300}));
    EXPECT_EQ(v->List(3).GetColumnWidth(CHammerView::kColVol), 65);
    EXPECT_EQ(v->SymbolEntry(3).GetRectInParent(), (pf::RECT{200, 150, 280, 170}));
    EXPECT_EQ(v->List(0).GetRectInParent(), (pf::RECT{0, 21, 200, 150}));

    // Three tables side by side: the last takes what the division leaves.
    v->SendMessage(pf::WM_COMMAND, ID_AXE_THREE_TABLES, 0);
    EXPECT_EQ(v->List(2).GetRectInParent(), (pf::RECT{266, 21, 400, 300}));
    EXPECT_EQ(v->List(1).GetColumnWidth(CHammerView::kColBid), 42);
    EXPECT_FALSE(v->List(3).IsWindowVisible());
    EXPECT_TRUE(v->List(2).IsWindowVisible());
}

TEST_F(AxeWindowTest, LinkedSymbolsGoToTableOneAndOnlyStocks) {
    CHammerView* v = Open();
    ASSERT_NE(v, nullptr);
    v->SendMessage(pf::WM_COMMAND, ID_AXE_FOUR_TABLES, 0);
    v->SymbolEntry(2).SetWindowText("X");
    ASSERT_EQ(v->GetCurrentTable(), 2);
    v->ReceiveLinkedSymbol("USMSFT", 1);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "an option changes nothing";
    v->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("H1USMSFT")});
    EXPECT_EQ(v->GetTableSymbol(0), "USMSFT");
    EXPECT_EQ(v->SymbolEntry(0).GetWindowText(), "MSFT");
    EXPECT_EQ(v->GetCurrentTable(), 0);
    v->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "the same symbol again";
}

TEST_F(AxeWindowTest, AStoredDocumentOpensItsTablesWithTheLastShownCurrent) {
    CHammerDoc stored;
    CHammerDocData& d = stored.Data();
    d.tableCount = 2;
    d.symbols = {"USMSFT", "USIBM", "USAAPL", ""};
    d.linkId = 12;
    d.background = pf::RGB(1, 2, 3);
    const std::string path = (dir_ / "data" / "Axe7.ham").string();
    ASSERT_TRUE(stored.WriteToFile(path));

    CHammerView* v = Open(path);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("H1USMSFT"), F("H2USIBM")})) << "the hidden table is not asked";
    EXPECT_EQ(v->GetCurrentTable(), 1);
    EXPECT_EQ(v->SymbolEntry(1).GetWindowText(), "IBM");
    EXPECT_EQ(v->SymbolEntry(2).GetWindowText(), "");
    EXPECT_EQ(v->GetBackColor(), pf::RGB(128, 128, 128)) << "colours are not stored";
    EXPECT_EQ(v->GetWindowName(), "Axe7");

    // Shown later, the third table is entered for its symbol, so its answers reach it.
    v->SendMessage(pf::WM_COMMAND, ID_AXE_THREE_TABLES, 0);
    EXPECT_EQ(v->GetCurrentTable(), 1);
    EXPECT_EQ(MaskOf("USAAPL", v), kSubAxe);
    Tick(v);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("H1USMSFT"), F("H2USIBM"), F("H3USAAPL")}));
    Feed(v, {Answer(3, "USAAPL")});
    EXPECT_EQ(Row(v, 2, 0)[0], "ABCD  4");
}

}  // namespace
