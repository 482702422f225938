// The trade manager window: its ".tra" document byte for byte, naming and the one-window limit,
// the four-row frame, the size message before the first update, the subscriptions of the held
// symbols and their removal, the drain of the position signals, and the frames' key capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/Messages.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/DataWindowTest.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrSheet.h"
#include "trademgr/TradeMngActivityLog.h"
#include "trademgr/TradeMngAutoOpenOrder.h"
#include "trademgr/TradeMngChildWnd.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------- the document

// 459 values, each its own position + 10000, so a value read into the wrong field shows.
ArchiveBytes Numbered(int count = kTradeManagerDocInts) {
    ArchiveBytes b;
    for (int p = 0; p < count; ++p) b.i32(10000 + p);
    return b;
}

// Loading a file whose values are all distinct and reading the fields back pins the read order.
// Storing again pins the write order, since a reader and writer that agreed on a wrong order would
// pass a plain round trip.
TEST(TradeManagerDocTest, EveryValueComesFromItsPlaceInTheFileAndGoesBackThere) {
    const ArchiveBytes file = Numbered();
    // 459 values of four bytes each: 459 * 4 = 1836.
    ASSERT_EQ(file.v.size(), 1836u);
    CTradeManagerDoc doc;
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file.v, &err)) << err;
    const TradeManagerSettings& s = doc.Settings();
    auto at = [](int position) { return 10000 + position; };
    EXPECT_EQ(s.alwaysOnTop, at(0));
    EXPECT_EQ(s.RowWidth(0), at(1));
    EXPECT_EQ(s.RowHeight(0), at(2));
    // Rows are stored as width and height pairs after the first value, so row r has its width at 1
    // + 2r and its height at 2 + 2r. For row 3 the height is at 8.
    EXPECT_EQ(s.RowHeight(3), at(8));
    // First part: every page's widths but the Currency column.
    EXPECT_EQ(s.tradeLogWidths[1], at(9));
    // Index 7 is the Currency column here, so the positions run on from 14 to 15 while the index
    // jumps from 6 to 8. Indexes 1 to 18 without 7 are 17 values, at 9 to 25.
    EXPECT_EQ(s.tradeLogWidths[6], at(14));
    EXPECT_EQ(s.tradeLogWidths[8], at(15));
    EXPECT_EQ(s.tradeLogWidths[18], at(25));
    EXPECT_EQ(s.historyWidths[1], at(26));
    EXPECT_EQ(s.historyWidths[18], at(42));
    EXPECT_EQ(s.stockWidths[4], at(46));
    // On the stock, option and futures pages the skipped Currency index is 5, not 7. Stock indexes
    // 1 to 11 without 5 fill 43 to 52.
    EXPECT_EQ(s.stockWidths[6], at(47));
    EXPECT_EQ(s.stockWidths[11], at(52));
    EXPECT_EQ(s.optionWidths[1], at(53));
    EXPECT_EQ(s.optionWidths[12], at(63));
    EXPECT_EQ(s.futuresWidths[1], at(64));
    EXPECT_EQ(s.futuresWidths[11], at(73));
    EXPECT_EQ(s.autoOrderWidths[5], at(78));
    // The auto order page skips index 6, so index 7 follows index 5 directly, at 79.
    EXPECT_EQ(s.autoOrderWidths[7], at(79));
    EXPECT_EQ(s.autoOrderWidths[13], at(85));
    // Fifty rounds of the seven order arrays, interleaved.
    EXPECT_EQ(s.orders[kTmOrderTradeLog][0], at(86));
    // Entry i of array a sits at 86 + 7i + a. History is array 1, so its entry 0 is at 87 and its
    // entry 1 is at 86 + 7 + 1 = 94. The last entry of array 6 is at 86 + 343 + 6 = 435.
    EXPECT_EQ(s.orders[kTmOrderHistory][0], at(87));
    EXPECT_EQ(s.orders[kTmOrderActivityLog][0], at(92));
    EXPECT_EQ(s.orders[kTmOrderHistory][1], at(94));
    EXPECT_EQ(s.orders[kTmOrderAutoOrder][49], at(86 + 49 * 7 + 5));
    EXPECT_EQ(s.orders[kTmOrderActivityLog][49], at(435));
    // The activity log's widths after the orders.
    EXPECT_EQ(s.activityLogWidths[1], at(436));
    EXPECT_EQ(s.activityLogWidths[6], at(441));
    EXPECT_EQ(s.activityLogWidths[8], at(442));
    EXPECT_EQ(s.activityLogWidths[17], at(451));
    // The Currency widths held back to the end.
    EXPECT_EQ(s.tradeLogWidths[7], at(452));
    // The held-back widths do not follow the order of the first part: the activity log and auto
    // order come before stock, option and futures. The last one, at 458, ends the file.
    EXPECT_EQ(s.historyWidths[7], at(453));
    EXPECT_EQ(s.activityLogWidths[7], at(454));
    EXPECT_EQ(s.autoOrderWidths[6], at(455));
    EXPECT_EQ(s.stockWidths[5], at(456));
    EXPECT_EQ(s.optionWidths[5], at(457));
    EXPECT_EQ(s.futuresWidths[5], at(458));

    // Widths above 10000 and order entries far beyond 49 come back unchanged, so neither loading
    // nor storing may clamp or repair values.
    EXPECT_EQ(doc.StoreToBytes(), file.v);
}

// The price, trade-condition, liquidity and locked/available quantity columns start wide enough
// for their captions and values on screen.
TEST(TradeManagerDocTest, DefaultsAreTheTablesValues) {
    // Nothing is loaded, so the bytes stored below come from the constructor's defaults alone.
    // Changing a default width means changing the matching table here.
    const CTradeManagerDoc doc;
    ArchiveBytes b;
    b.i32(0);
    // Four width and height pairs, one for each row of the frame from the top down.
    for (int v : {300, 190, 300, 90, 300, 90, 300, 100}) b.i32(v);
    for (int v : {120, 80, 70, 70, 70, 80, 100, 105, 60, 60, 75, 40, 70, 100, 100, 110, 200}) b.i32(v);  // trade log
    for (int v : {120, 80, 70, 70, 70, 80, 100, 105, 60, 60, 75, 40, 70, 120, 120, 110, 200}) b.i32(v);  // history
    for (int v : {100, 50, 80, 100, 80, 80, 80, 80, 80, 80}) b.i32(v);                                   // stock
    for (int v : {100, 50, 100, 115, 110, 80, 110, 90, 80, 80, 80}) b.i32(v);                           // option
    for (int v : {100, 50, 100, 115, 110, 100, 110, 90, 100, 100}) b.i32(v);                            // futures
    for (int v : {70, 56, 80, 80, 70, 90, 80, 105, 80, 40, 80, 120}) b.i32(v);                           // auto order
    // Each order array defaults to the identity 0 to 49. As the seven arrays are interleaved, the
    // same i is written seven times before the next one.
    for (int i = 0; i < 50; ++i)
        for (int a = 0; a < 7; ++a) b.i32(i);
    for (int v : {120, 80, 70, 70, 70, 80, 100, 105, 60, 60, 75, 40, 70, 100, 100, 110}) b.i32(v);      // activity
    for (int v : {80, 80, 80, 80, 80, 80, 80}) b.i32(v);                                                 // Currency
    EXPECT_EQ(doc.StoreToBytes(), b.v);
}

TEST(TradeManagerDocTest, AFileOfAnyOtherLengthIsRefusedWhole) {
    const ArchiveBytes good = Numbered();
    // The lengths are 0, 1832, 1835, 1837 and 1840 bytes: empty, then one value or one byte short,
    // and one byte or one value too long.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        Numbered(458).v,
        std::vector<uint8_t>(good.v.begin(), good.v.end() - 1),
        [&] { auto b = good.v; b.push_back(0); return b; }(),
        Numbered(460).v,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CTradeManagerDoc doc;
        // 77 differs from the default of 80 and from anything in the numbered bytes, so it shows
        // both a partial load and a reset to defaults. The order arrays are checked below for the
        // same reason.
        doc.Settings().stockWidths[3] = 77;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(bad[i], &err)) << i;
        EXPECT_FALSE(err.empty()) << i;
        EXPECT_EQ(doc.Settings().stockWidths[3], 77) << i;
        EXPECT_EQ(doc.Settings().orders, TradeManagerSettings::DefaultOrders()) << i;
    }
}

// ---------------------------------------------------------------- the window

class TradeManagerTest : public test_support::DataWindowTest {
protected:
    TradeManagerTest() : DataWindowTest(31830, "TradeManagerTest") {}
    void RegisterKinds() override {
        RegisterTradeMgrKinds();
        // The option table and its queue are globals that outlive a test, so entries left by an
        // earlier one would upset the exact comparisons made here.
        g_OptionSubscriptions.Clear();
        DrainQueue(g_OptionSendQueue);
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        // Names of closed windows are remembered for the whole process. Without this, a test that
        // expects "TradeManager1" would depend on which tests ran before it.
        CTradeManager::ForgetClosedNames();
        engine_ = std::make_unique<CTradeEngine>();
        // The global only borrows the engine; the fixture owns it and must clear the pointer
        // before releasing it.
        g_TradeEngine = engine_.get();
    }
    void TearDown() override {
        // The base class is torn down while the engine still exists. The global is then cleared
        // before the engine is destroyed, so it never points at a freed object.
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_OptionSubscriptions.Clear();
        DrainQueue(g_OptionSendQueue);
        CTradeManager::ForgetClosedNames();
    }

    // Empties the queue and returns the texts in the order they were taken, holding the queue's
    // lock throughout. Each text is copied by its stored length before Pop, so the result does not
    // depend on a terminator.
    static std::vector<std::string> DrainQueue(CSendQueue& queue) {
        std::vector<std::string> out;
        pf::CsGuard guard(queue.Lock());
        CSendSlot slot;
        while (queue.Peek(slot) == 1) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            queue.Pop();
        }
        return out;
    }
    // Req('1', "USIBM") gives the byte 1, then "A,1,1,USIBM", then the byte 3. The first literal
    // must stay apart from "A,": a hex escape takes every hex digit after it, so "\x01A" would be
    // a single character.
    static std::string Req(char digit, const std::string& key) { return "\x01"s + "A," + digit + ",1," + key + "\x03"; }
    // Looks only at slot 0, which is enough because at most one trade manager can be open. The
    // cast gives null if the slot holds a window of another class.
    static CTradeManager* View() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeManager);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTradeManager*>(reg.WindowAtLocked(0));
    }
    // A result other than 1, such as the 0 returned at the limit, becomes null, so a test can
    // assert on the pointer.
    CTradeManager* Open() { return OpenWindowWithinLimit(WindowKind::TradeManager) == 1 ? View() : nullptr; }
    // Closes through the document and then runs the pending messages, so the close is complete on
    // return. The caller must not use v afterwards.
    void Close(CTradeManager* v) {
        v->GetTradeManagerDoc()->OnCloseDocument();
        loop_.PumpPending();
    }
    // Adds a position of one tranche at a price of 10.0 and sets the symbol's totals to match. The
    // ASSERT needs a void function and ends only this helper, so the calling test carries on after
    // a failure.
    static void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, char kind = 'S') {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.kind = kind;
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, 10.0);
    }
    // Gives 0 when the key has no subscriber list. The lock is held until the mask has been read,
    // because the list belongs to the table.
    static uint32_t MaskOf(CSymbolSubscriptions& table, const std::string& key, const CFormViewUpdateWnd* w) {
        pf::CsGuard g(table.Lock());
        const CSubscriberList* l = table.Find(key);
        return l != nullptr ? l->MaskOf(w) : 0;
    }

    std::unique_ptr<CTradeEngine> engine_;
};

TEST_F(TradeManagerTest, OneWindowNamedAndWrittenAtOnceAndAClosedNameIsNotReused) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsReady());
    EXPECT_EQ(v->GetWindowName(), "TradeManager1");
    EXPECT_EQ(GetWindowRegistry(WindowKind::TradeManager).GetName(v->GetRegistrySlot()), "TradeManager1");
    const auto file = dir_ / "data" / "TradeManager1.tra";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The file has its full length right after opening, with no save requested by the test.
    EXPECT_EQ(std::filesystem::file_size(file), 1836u);
    // At most one trade manager.
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::TradeManager), 0);
    EXPECT_EQ(GetWindowRegistry(WindowKind::TradeManager).OpenCount(), 1);

    Close(v);
    EXPECT_EQ(GetWindowRegistry(WindowKind::TradeManager).OpenCount(), 0);
    CTradeManager* again = Open();
    ASSERT_NE(again, nullptr);
    // The count is back to 0 by now, so the number 2 comes from the remembered name and not from
    // an open window.
    EXPECT_EQ(again->GetWindowName(), "TradeManager2");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "TradeManager2.tra"));
}

TEST_F(TradeManagerTest, AFileFromALayoutKeepsItsNameAndABadOneIsRefused) {
    ArchiveBytes b = Numbered();
    const auto path = dir_ / "data" / "TradeManager3.tra";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the window opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.v.data()), 1836);
    ASSERT_EQ(OpenWindowFile("TradeManager", path.string()), 1);
    CTradeManager* v = View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "TradeManager3");
    // Stock is array 2 of the first round, at 86 + 2 = 88. The default there is 0, so 10088 proves
    // that the file was read.
    EXPECT_EQ(v->GetTradeManagerDoc()->Settings().orders[kTmOrderStock][0], 10088);
    Close(v);

    const auto bad = dir_ / "data" / "TradeManager4.tra";
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(b.v.data()), 1000);
    OpenWindowFile("TradeManager", bad.string());
    // Anything the refused open left in the message queue must run before the windows are counted.
    loop_.PumpPending();
    EXPECT_EQ(GetWindowRegistry(WindowKind::TradeManager).OpenCount(), 0);
    EXPECT_EQ(std::filesystem::file_size(bad), 1000u);   // left as it was
}

TEST_F(TradeManagerTest, FourRowsWithTheViewOnTopAndTheOpenOrderPaneActive) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    auto* splitter = v->GetParentSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetRowCount(), 4);
    EXPECT_EQ(splitter->GetPane(0, 0), v);
    EXPECT_NE(dynamic_cast<CTradeMngOpenOrder*>(splitter->GetPane(1, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CTradeMngActivityLog*>(splitter->GetPane(2, 0)), nullptr);
    auto* autoPane = dynamic_cast<CTradeMngAutoOpenOrder*>(splitter->GetPane(3, 0));
    ASSERT_NE(autoPane, nullptr);
    EXPECT_TRUE(autoPane->IsInitialised());
    auto* frame = dynamic_cast<CTradeMngChildWnd*>(v->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    // Two notions of view are kept apart: the active pane is the open order row, while the frame's
    // core still refers to the trade manager in row 0.
    EXPECT_EQ(frame->GetActiveView(), splitter->GetPane(1, 0));
    EXPECT_EQ(frame->Core().GetView(), v);
    // The frame's key text goes with a hotkey command; 255 only empties it.
    frame->Core().KeyText() = "Ctrl+A";
    frame->SendMessage(pf::WM_COMMAND, 255, 0);
    EXPECT_EQ(frame->GetKeyText(), "");
    // The sheet fills the view and every page's window exists, page 0 active.
    EXPECT_EQ(v->GetSheet()->GetActiveIndex(), 0);
    // Page 6 has its window although page 0 is the active one, so pages are not created on first
    // display.
    EXPECT_NE(v->GetSheet()->m_page6.GetSafeHwnd(), pf::HWND{});
}

TEST_F(TradeManagerTest, ASizeBeforeTheFirstUpdateChangesNothingInTheDocument) {
    // The window is built by hand here, without the registry, so that a size message can be sent
    // before OnInitialUpdate. The document is on the stack and has to outlive the view.
    CTradeManagerDoc doc;
    pf::Wnd parent;
    ASSERT_TRUE(parent.Create(nullptr, pf::RECT{0, 0, 600, 400}, 0, pf::WS_OVERLAPPEDWINDOW));
    pf::CreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    auto* view = new CTradeManager;
    ASSERT_TRUE(view->Create(&parent, pf::RECT{0, 0, 500, 300}, pf::AFX_IDW_PANE_FIRST, pf::WS_CHILD | pf::WS_VISIBLE,
                             {}, 0, &ctx));
    // The view was made with new and is set to delete itself with its window, so destroying the
    // parent below is enough and the test has no delete.
    view->m_bAutoDelete = true;
    view->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(444, 222));
    EXPECT_EQ(doc.Settings(), TradeManagerSettings());
    // From here on the same message is recorded: the low word 444 becomes the width of row 0 and
    // the high word 222 its height.
    view->OnInitialUpdate();
    view->SendMessage(pf::WM_SIZE, 0, pf::MAKELPARAM(444, 222));
    EXPECT_EQ(doc.Settings().RowWidth(0), 444);
    EXPECT_EQ(doc.Settings().RowHeight(0), 222);
    parent.DestroyWindow();
    loop_.PumpPending();
}

TEST_F(TradeManagerTest, HeldSymbolsAreSubscribedByKindAndLeftAtClose) {
    // The positions exist before the window opens, so the subscriptions checked below come from
    // opening it and not from a later signal.
    Hold(engine_->GetStockCashLongs(), "USIBM", 100);
    Hold(engine_->GetStockShorts(), "USTSLA", 50);
    Hold(engine_->GetOptionShorts(), "USAB", 2, 'O');
    Hold(engine_->GetFuturesLongs(), "USES", 1, 'O');
    // Removes earlier requests, so that the comparison below sees only what opening the window
    // sends.
    test_support::DrainMainQueue();
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USIBM", v), kSubLevel1);
    EXPECT_EQ(MaskOf(g_MainSubscriptions, "USTSLA", v), kSubLevel1);
    EXPECT_EQ(MaskOf(g_OptionSubscriptions, "USAB", v), kSubOptionLevel1);
    EXPECT_EQ(MaskOf(g_OptionSubscriptions, "USES", v), kSubFuturesLevel1);
    // Comparing whole vectors also fixes the count and the order: one request for each symbol, the
    // cash long before the short. In the option queue, options ('3') come before futures ('5').
    EXPECT_EQ(test_support::DrainMainQueue(), (std::vector<std::string>{Req('1', "USIBM"), Req('1', "USTSLA")}));
    EXPECT_EQ(DrainQueue(g_OptionSendQueue), (std::vector<std::string>{Req('3', "USAB"), Req('5', "USES")}));

    Close(v);
    // The window was the only subscriber, so its leaving removes the whole entry for the symbol
    // and not just its mask.
    for (const char* s : {"USIBM", "USTSLA"}) EXPECT_EQ(g_MainSubscriptions.Find(s), nullptr) << s;
    for (const char* s : {"USAB", "USES"}) EXPECT_EQ(g_OptionSubscriptions.Find(s), nullptr) << s;
}

TEST_F(TradeManagerTest, PositionSignalsAndQuotesReachThePositionPage) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    CTradeMgrPage2& stocks = v->GetSheet()->m_page2;
    EXPECT_EQ(stocks.m_list.m_realRows, 0);
    Hold(engine_->GetStockCashLongs(), "USMSFT", 300);
    // Other kinds of message stay out of the ring.
    std::string other = "\x01" "Q,x\x03";
    // The length travels separately through a pointer to short, so n has to be set again for each
    // message.
    short n = static_cast<short>(other.size());
    v->OnServerMessage(other.data(), &n, 0);
    EXPECT_EQ(v->Ring()->Pending(), 0);

    std::string signal = "\x01\x08,\x03";
    n = static_cast<short>(signal.size());
    v->OnServerMessage(signal.data(), &n, 0);
    // The signal is handled later, from the message loop, so the test pumps until the row appears
    // instead of checking at once.
    ASSERT_TRUE(PumpUntil([&] { return stocks.m_list.m_realRows == 1; }));
    // The cell shows the symbol without the "US" prefix that the position list uses as part of its
    // key.
    EXPECT_EQ(stocks.m_list.GetItemText(0, 1), "MSFT");

    // A bid/ask quote of the held stock reaches the position list and the row.
    std::string quote = "\x01" "3USMSFT,   ,11.0000,100,11.5000,200\x03";
    n = static_cast<short>(quote.size());
    v->OnServerMessage(quote.data(), &n, 0);
    ASSERT_TRUE(PumpUntil([&] { return stocks.m_list.GetItemText(0, 10) == "11.0000"; }));
    EXPECT_EQ(stocks.m_list.GetItemText(0, 8), "300.0000");
}

TEST_F(TradeManagerTest, OrderRowsGoToTheTopOrTheEndOfTheTradeLog) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    pf::ListCtrl& log = v->GetSheet()->m_page1.m_list;
    // Rows are counted relative to this, so the test does not assume that the log starts empty.
    const int before = log.GetItemCount();
    auto send = [&](uint8_t type, const char* symbol) {
        COrderRow row;
        row.type = type;
        row.status = 'S';
        row.symbol = symbol;
        row.quantity = "100";
        const std::string m = WriteOrderRow(row);
        short n = static_cast<short>(m.size());
        v->OnServerMessage(m.data(), &n, 0);
    };
    send(kWmListedOrder, "USAAPL");   // 25: appended
    send(kWmOrderRow, "USIBM");       // 4: on top
    send(kWmListedOrder, "USTSLA");
    // If the log starts empty, AAPL lands in row 0, IBM goes on top and pushes it to row 1, and
    // TSLA is added as row 2. The wait covers all three, since the rows arrive through the message
    // loop.
    ASSERT_TRUE(PumpUntil([&] { return log.GetItemCount() == before + 3; }));
    EXPECT_EQ(log.GetItemText(0, 6), "IBM");
    EXPECT_EQ(log.GetItemText(before + 1, 6), "AAPL");
    EXPECT_EQ(log.GetItemText(before + 2, 6), "TSLA");
}

}  // namespace
