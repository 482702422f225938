// The European box window headless: symbol entry and links, subscriptions, the worker's Level I,
// bid ticks, the five-level book and the repaint switch around book snapshots. Messages come
// from the test thread through OnServerMessage, as the dispatcher sends them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxDoc.h"
#include "eurobox/EuroBoxKinds.h"
#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "platform/threads/Event.h"
#include "platform/ui/doc/Document.h"
#include "res/ids/EuroBox.h"
#include "res/ids/StockFeed.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"

namespace {

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// A Level I record of 26 fields; the full record ends with 0x04 before the ETX.
std::string Level1(const std::string& key, std::vector<std::pair<int, std::string>> fields, bool full) {
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = "P  ";
    for (const auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return Frame(body + (full ? "\x04" : ""));
}

std::string BidAsk(const std::string& key, const std::string& bid, const std::string& ask, const char* head = "XP ") {
    return Frame("3" + key + "," + head + "," + bid + ",100," + ask + ",200");
}

std::string BookRow(const std::string& key, bool snapshot, int level, const std::string& bid, const std::string& ask) {
    CEuroBookMsg m;
    m.snapshot = snapshot;
    m.symbol = key;
    m.level = level;
    m.bid = {bid, bid.empty() ? "" : "500", bid.empty() ? "" : "3"};
    m.ask = {ask, ask.empty() ? "" : "700", ask.empty() ? "" : "4"};
    return ComposeEuroBook(m).value();
}

std::string BookEnd(const std::string& key, char marker) {
    CEuroBookMsg m;
    m.snapshot = true;
    m.symbol = key;
    m.marker = marker;
    return ComposeEuroBook(m).value();
}

class EuroBoxWindowTest : public test_support::DataWindowTest {
protected:
    EuroBoxWindowTest() : DataWindowTest(31977, "EuroBoxWindowTest") {}
    void RegisterKinds() override { RegisterEuroBoxKinds(); }

    CEuroBox* Open(const char* kind) {
        if (OpenNewWindow(kind) == 0) return nullptr;
        loop_.PumpPending();
        CWindowRegistry& reg = GetWindowRegistry(std::string(kind) == "Xetra" ? WindowKind::Xetra : WindowKind::Euronext);
        CEuroBox* box = nullptr;
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < reg.Limit() && box == nullptr; ++i) box = dynamic_cast<CEuroBox*>(reg.WindowAtLocked(i));
        return box;
    }

    // Through the ring and the worker, then the user-interface actions it posted.
    void Feed(CEuroBox* box, const std::vector<std::string>& frames) {
        const uint64_t target = box->Handled() + frames.size();
        for (const std::string& f : frames) {
            short n = static_cast<short>(f.size());
            box->OnServerMessage(f.data(), &n, 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return box->Handled() >= target; }));
        loop_.PumpPending();
    }

    static std::vector<std::string> Column(CEuroBox* box, bool bid, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < 5; ++r) out.push_back((bid ? box->bidList : box->askList).GetCellText(r, column));
        return out;
    }
};

TEST_F(EuroBoxWindowTest, SymbolsOfTheBoxsMarketsSubscribeWithBothRequests) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    test_support::DrainMainQueue();
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"XYZ", false}, {"de:sap", false}, {"fr:xyz", true}, {"nl:abc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SymbolEntry e = ParseSymbolEntry(c.typed);
        EXPECT_EQ(box->SetSymbol(e.key.c_str(), e.type), c.taken ? 1 : 0);
        // Leaving the previous symbol cancels it; the requests of the new one follow.
        std::vector<std::string> sent;
        for (const std::string& f : test_support::DrainMainQueue())
            if (f.rfind("\x01" "A,", 0) == 0) sent.push_back(f);
        if (!c.taken) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(sent, (std::vector<std::string>{Frame("A,1,1," + e.key), Frame("A,6,1," + e.key)}));
        EXPECT_EQ(box->CurrentSymbol(), e.key);
        EXPECT_TRUE(g_MainSubscriptions.HasMask(e.key, 0x01));
        EXPECT_TRUE(g_MainSubscriptions.HasMask(e.key, 0x20));
    }
    // The previous symbol was left; the document keeps the new one and its market.
    EXPECT_FALSE(g_MainSubscriptions.HasMask("FRXYZ", 0x21));
    EXPECT_EQ(box->GetEuroDoc()->GetSymbol(), "NLABC");
    EXPECT_EQ(box->GetEuroDoc()->GetCountry(), "NL");

    // The Xetra twin takes German stocks only.
    CEuroBox* xetra = Open("Xetra");
    ASSERT_NE(xetra, nullptr);
    EXPECT_EQ(xetra->SetSymbol("FRXYZ", 0), 0);
    EXPECT_EQ(xetra->SetSymbol("DESAP", 0), 1);
}

TEST_F(EuroBoxWindowTest, LinkedSymbolsOfOtherKindsOrMarketsAreIgnored) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    test_support::DrainMainQueue();
    box->ReceiveLinkedSymbol("NLABC", 1);   // an option
    box->ReceiveLinkedSymbol("USMSFT", 0);
    box->ReceiveLinkedSymbol("DESAP", 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(box->CurrentSymbol(), "");
    box->ReceiveLinkedSymbol("NLABC", 0);
    EXPECT_EQ(test_support::DrainMainQueue().size(), 2u);
    EXPECT_EQ(box->ControlText(IDC_EB_SYMBOL), "NL:ABC");
}

TEST_F(EuroBoxWindowTest, OneFullLevel1PerSymbolThenUpdates) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("FRXYZ", 0);
    const std::string longCode(40, 'C');
    Feed(box, {Level1("FRXYZ", {{2, "10.1"}, {5, "10"}, {6, "10.5"}, {7, "10.4"}, {8, "10.6"}, {20, "XYZ SA"},
                                {21, longCode}, {22, "XPAR"}, {23, "T"}, {25, "TEUR"}}, true),
               Level1("FRXYZ", {{5, "99"}, {6, "99"}, {20, "OTHER"}}, true)});
    {
        pf::CsGuard g(box->BoxLock());
        EXPECT_STREQ(box->quote.securityName, "XYZ SA");
        EXPECT_DOUBLE_EQ(box->quote.last, 10.5);
        EXPECT_STREQ(box->quote.currency, "EUR");
        // An over-long code is cut to its field.
        EXPECT_EQ(std::string(box->quote.instrumentCode1), longCode.substr(0, EuroBoxQuote::kCodeBytes - 1));
        EXPECT_EQ(box->quote.shortSaleIndicator, 'T');
        EXPECT_DOUBLE_EQ(box->order.price, 10.5);
    }
    EXPECT_EQ(box->ControlText(IDC_EB_LAST), "10.5");
    EXPECT_EQ(box->ControlText(IDC_EB_CHANGE), "0.5000");
    EXPECT_EQ(box->ControlText(IDC_EB_CHANGE_PERCENT), "5.0000%");
    EXPECT_EQ(box->ControlText(IDC_EB_PRICE), "10.5");
    EXPECT_FALSE(box->GetDlgItem(IDC_EB_SHORT)->IsWindowEnabled());

    // An update with zero fields changes only what it carries; a zero change is green.
    Feed(box, {Level1("FRXYZ", {{6, "10"}}, false)});
    EXPECT_EQ(box->ControlText(IDC_EB_CHANGE), "0.0000");
    EXPECT_EQ(box->GetChangeColor(), CEuroBox::kChangeUpColor);
    EXPECT_EQ(box->ControlText(IDC_EB_OPEN), "10.1");

    // After a symbol change the next full record is applied.
    box->SetSymbol("FRABC", 0);
    Feed(box, {Level1("FRABC", {{6, "7"}, {20, "ABC"}}, true)});
    pf::CsGuard g(box->BoxLock());
    EXPECT_STREQ(box->quote.securityName, "ABC");
    EXPECT_DOUBLE_EQ(box->quote.last, 7);
}

TEST_F(EuroBoxWindowTest, BidTicksColourTheBestBidAndKeepTheDownTickState) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("FRXYZ", 0);
    struct Step {
        const char* bid;
        pf::COLORREF color;
        bool downTick;
    };
    const Step steps[] = {{"10", CEuroBox::kTickUpColor, false},
                          {"10", CEuroBox::kTickUpColor, false},   // equal: nothing changes
                          {"9.9", CEuroBox::kTickDownColor, true},
                          {"10.2", CEuroBox::kTickUpColor, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bid);
        Feed(box, {BidAsk("FRXYZ", s.bid, "10.5")});
        EXPECT_EQ(box->GetBidTickColor(), s.color);
        pf::CsGuard g(box->BoxLock());
        EXPECT_EQ(box->order.downTick, s.downTick);
    }
    EXPECT_EQ(box->ControlText(IDC_EB_BEST_BID), "10.2000");
    EXPECT_EQ(box->ControlText(IDC_EB_SIZE), "100x200");
    EXPECT_EQ(box->ControlText(IDC_EB_EXCHANGE), "P");
    // A quote whose class is not a blank changes nothing.
    Feed(box, {BidAsk("FRXYZ", "5", "6", "XPO")});
    EXPECT_EQ(box->ControlText(IDC_EB_BEST_BID), "10.2000");
}

TEST_F(EuroBoxWindowTest, BookSnapshotAndUpdatesFillFiveRows) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("FRXYZ", 0);
    Feed(box, {BookRow("FRXYZ", true, 0, "10.00", "10.05"), BookRow("FRXYZ", true, 4, "9.80", "10.25")});
    EXPECT_FALSE(box->IsRedrawEnabled());
    Feed(box, {BookEnd("FRXYZ", '@')});
    EXPECT_TRUE(box->IsRedrawEnabled());
    EXPECT_FALSE(box->IsSnapshotExpected());
    EXPECT_EQ(Column(box, true, 2), (std::vector<std::string>{"10.00", "", "", "", "9.80"}));
    EXPECT_EQ(Column(box, false, 4), (std::vector<std::string>{"4", "", "", "", "4"}));
    EXPECT_EQ(Column(box, true, 1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    // Updates write what they carry; level 1 also moves the best bid and ask.
    Feed(box, {BookRow("FRXYZ", false, 2, "9.90", ""), BookRow("FRXYZ", false, 0, "10.01", "10.04")});
    EXPECT_EQ(Column(box, true, 2), (std::vector<std::string>{"10.01", "", "9.90", "", "9.80"}));
    EXPECT_EQ(Column(box, false, 2), (std::vector<std::string>{"10.04", "", "", "", "10.25"}));
    EXPECT_EQ(box->ControlText(IDC_EB_BEST_BID), "10.0100");

    // Level bytes outside 5..9 and a snapshot row after the end change no row.
    std::string low = BookRow("FRXYZ", false, 1, "1", "2");
    std::string high = low;
    low[low.find(",0\x06") + 2] = '\x04';
    high[high.find(",0\x06") + 2] = '\x0A';
    Feed(box, {low, high});
    EXPECT_EQ(Column(box, true, 2)[1], "");
    short n = static_cast<short>(BookRow("FRXYZ", true, 1, "1", "2").size());
    const std::string late = BookRow("FRXYZ", true, 1, "1", "2");
    box->OnServerMessage(late.data(), &n, 0);
    EXPECT_EQ(box->Ring()->Pending(), 0);
}

TEST_F(EuroBoxWindowTest, SnapshotWithoutRowsEndsWithClearedLevels) {
    CEuroBox* box = Open("Xetra");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("DESAP", 0);
    Feed(box, {BookRow("DESAP", false, 3, "1", "2"), BookEnd("DESAP", '@')});
    EXPECT_EQ(Column(box, true, 2), (std::vector<std::string>(5, "")));
    EXPECT_EQ(Column(box, true, 1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// Repaint comes back whichever way a snapshot ends, and when the symbol changes in the middle.
TEST_F(EuroBoxWindowTest, RepaintComesBackAfterEveryEndOfASnapshot) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    for (const char marker : {'*', '$'}) {
        SCOPED_TRACE(marker);
        ClearBoxes();
        box->SetSymbol("FRXYZ", 0);
        Feed(box, {BookRow("FRXYZ", true, 0, "10", "11")});
        EXPECT_FALSE(box->IsRedrawEnabled());
        Feed(box, {BookEnd("FRXYZ", marker)});
        EXPECT_TRUE(box->IsRedrawEnabled());
        EXPECT_EQ(Column(box, true, 2)[0], "");
        EXPECT_FALSE(g_MainSubscriptions.HasMask("FRXYZ", 0x21));
        const auto boxes = Boxes();
        if (marker == '$') {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_DATA_NOT_PERMITTED) + " 'FRXYZ'.(EURONEXT)");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        box->SetSymbol("FRABC", 0);   // leaves the symbol so the next round subscribes anew
    }

    box->SetSymbol("FRXYZ", 0);
    Feed(box, {BookRow("FRXYZ", true, 0, "10", "11")});
    EXPECT_FALSE(box->IsRedrawEnabled());
    box->SetSymbol("FRABC", 0);
    loop_.PumpPending();
    EXPECT_TRUE(box->IsRedrawEnabled());
    EXPECT_TRUE(box->IsSnapshotExpected());
}

TEST_F(EuroBoxWindowTest, Level1RefusalsShowTheirBoxAndClear) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("FRXYZ", 0);
    Feed(box, {Level1("FRXYZ", {{6, "10"}}, false), BookRow("FRXYZ", false, 0, "10", "11")});
    Feed(box, {Frame("6FRXYZ,$")});
    EXPECT_TRUE(g_MainSubscriptions.HasMask("FRXYZ", 0x21));
    EXPECT_EQ(box->ControlText(IDC_EB_LAST), "");
    EXPECT_EQ(box->ControlText(IDC_EB_PRICE), "0");
    Feed(box, {Frame("6FRXYZ,*")});
    EXPECT_FALSE(g_MainSubscriptions.HasMask("FRXYZ", 0x21));
    EXPECT_EQ(Column(box, true, 2)[0], "");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_DATA_NOT_PERMITTED) + " 'FRXYZ'(Level 1)");
    EXPECT_EQ(boxes[1].text, "'FRXYZ' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND));
}

TEST_F(EuroBoxWindowTest, OrderLinesOfOtherOrdersChangeOnlyTheColour) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    {
        pf::CsGuard g(box->BoxLock());
        CopyToField(box->order.lastReferenceId, "77");
        CopyToField(box->order.lastTradeId, "77");
    }
    Feed(box, {Frame("oC,55,T9,refused")});
    EXPECT_EQ(box->GetMessageColor(), pf::RGB(255, 0, 0));
    EXPECT_EQ(box->ControlText(IDC_EB_MESSAGE), "");
    // The trade engine writes these lines in the program's own text: shown as they are.
    Feed(box, {Frame("oA,77,T1,accepted"), Frame("mL,T1,約定 BUY  LMT FR:XYZ  10")});
    EXPECT_EQ(box->GetMessageColor(), pf::RGB(0, 128, 0));
    EXPECT_EQ(box->ControlText(IDC_EB_MESSAGE), "約定 BUY  LMT FR:XYZ  10");
    pf::CsGuard g(box->BoxLock());
    EXPECT_STREQ(box->order.lastTradeId, "T1");
}

// The route list refilled after the full Level I does not give back the short button of a
// symbol that may not be sold short; the next symbol's record does.
TEST_F(EuroBoxWindowTest, RouteRefillKeepsTheShortButtonOfAnUnshortableSymbolGreyed) {
    SetAvailableRoutes({"ENXT"});
    struct Restore {
        ~Restore() { SetAvailableRoutes({}); }
    } restore;
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    box->SetSymbol("FRNSXYZ", 0);
    Feed(box, {Level1("FRNSXYZ", {{6, "10"}, {23, "T"}}, true)});
    EXPECT_TRUE(box->GetDlgItem(IDC_EB_BUY)->IsWindowEnabled());
    EXPECT_FALSE(box->GetDlgItem(IDC_EB_SHORT)->IsWindowEnabled());
    box->SetSymbol("FRXYZ", 0);
    Feed(box, {Level1("FRXYZ", {{6, "10"}}, true)});
    EXPECT_TRUE(box->GetDlgItem(IDC_EB_SHORT)->IsWindowEnabled());
}

// The Xetra form starts with its exchanged fields: the price "0", the display text limited to
// four characters; the Euronext form exchanges nothing.
TEST_F(EuroBoxWindowTest, XetraFormStartsWithItsExchangedFields) {
    CEuroBox* xetra = Open("Xetra");
    ASSERT_NE(xetra, nullptr);
    EXPECT_EQ(xetra->ControlText(IDC_EB_PRICE), "0");
    EXPECT_EQ(xetra->ControlText(IDC_EB_MESSAGE), "");
    auto* display = dynamic_cast<pf::Edit*>(xetra->GetDlgItem(IDC_EB_DISPLAY));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetLimitText(), 4u);
    // The start values the box itself gives still follow the exchange.
    EXPECT_EQ(xetra->ControlText(IDC_EB_SHARES), "100");
    EXPECT_EQ(xetra->ControlText(IDC_EB_MINUTES), "3");

    CEuroBox* euronext = Open("Euronext");
    ASSERT_NE(euronext, nullptr);
    EXPECT_EQ(euronext->ControlText(IDC_EB_PRICE), "");
}

// The title-update message shows the last window text, position included, not the bare name.
TEST_F(EuroBoxWindowTest, TitleUpdateKeepsThePositionText) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    const std::string name = box->GetCaptionBase();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(box->GetDocument()->GetTitle(), name);
    box->SetSymbol("FRXYZ", 0);
    Feed(box, {Level1("FRXYZ", {{6, "10"}, {20, "XYZ SA"}}, true)});
    const std::string withPosition = name + " -- " + " XYZ SA";
    EXPECT_EQ(box->GetDocument()->GetTitle(), withPosition);
    box->SendMessage(CEuroBox::WM_UPDATE_TITLE, 0, 0);
    EXPECT_EQ(box->GetDocument()->GetTitle(), withPosition);
}

}  // namespace

namespace {

class EuroBoxListTest : public test_support::DataWindowTest {
protected:
    EuroBoxListTest() : DataWindowTest(31978, "EuroBoxListTest") {}
    void RegisterKinds() override { RegisterEuroBoxKinds(); }
};

TEST_F(EuroBoxListTest, LevelRowsTakeTheDocumentsColoursAndOnlyColumnsOneToFourResize) {
    ASSERT_EQ(OpenNewWindow("Euronext"), 1);
    loop_.PumpPending();
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Euronext);
    CEuroBox* box = nullptr;
    {
        pf::CsGuard g(reg.Lock());
        box = dynamic_cast<CEuroBox*>(reg.WindowAtLocked(0));
    }
    ASSERT_NE(box, nullptr);
    CEuroBoxDoc* doc = box->GetEuroDoc();
    EXPECT_EQ(box->bidList.GetRowColor(0), pf::RGB(129, 192, 192));
    EXPECT_EQ(box->askList.GetRowColor(4), pf::RGB(210, 210, 166));
    EXPECT_EQ(box->bidList.GetRowColor(5), pf::CLR_DEFAULT);
    EXPECT_EQ(box->bidList.GetRowColor(49), pf::CLR_DEFAULT);
    // What is drawn: each level row's cells in its colour, the row below in the list's own.
    const pf::COLORREF kLevelColours[5] = {pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223),
                                           pf::RGB(166, 255, 210), pf::RGB(210, 210, 166)};
    for (CBookLevelListCtrl* list : {&box->bidList, &box->askList}) {
        const std::vector<pf::ListRow> rows = list->GetRows(0, 6);
        ASSERT_EQ(rows.size(), 6u);
        for (int level = 0; level < 5; ++level)
            for (int col = 1; col <= 4; ++col)
                EXPECT_EQ(rows[level].cells[col].bkColor, kLevelColours[level]) << "level " << level + 1 << " column " << col;
        EXPECT_NE(rows[5].cells[2].bkColor, kLevelColours[4]);
    }
    EXPECT_EQ(box->bidList.GetItemCount(), 50);
    EXPECT_EQ(box->bidList.GetItemText(0, 2), "");
    EXPECT_EQ(box->askList.GetItemText(4, 1), "5");

    // The header asks before a width changes: column 0 and the spare columns are refused;
    // column 2 may change, and the box then stores the widths of columns 1-4.
    auto ask = [&](int column) {
        pf::NMHEADER nm;
        nm.hdr.hwndFrom = box->bidList.GetHeaderCtrl()->GetSafeHwnd();
        nm.hdr.code = pf::HDN_ITEMCHANGINGW;
        nm.iItem = column;
        return box->bidList.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&nm));
    };
    EXPECT_EQ(ask(0), 1);
    EXPECT_EQ(ask(6), 1);
    box->bidList.SetColumnWidth(2, 83);
    box->bidList.SetColumnWidth(0, 50);
    EXPECT_EQ(ask(2), 0);
    loop_.PumpPending();
    EXPECT_EQ(doc->bidColumnWidths[2], 83);
    EXPECT_EQ(doc->bidColumnWidths[0], 0);
}

}  // namespace

namespace {

// A feed handler held up inside the box (here by the box's lock, which another thread holds)
// cannot hold the box's close up past the stop's time-out; the box is not freed under the
// handler, which finishes once it is let go.
TEST_F(EuroBoxWindowTest, AFeedHandlerHeldInsideTheBoxCannotHoldItsCloseUpPastTheTimeOut) {
    CEuroBox* box = Open("Euronext");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("FRXYZ", 0), 1);
    pf::Event held(pf::Event::ResetMode::Manual, false);
    pf::Event release(pf::Event::ResetMode::Manual, false);
    std::atomic<bool> closed{false};
    bool closedWhileHeld = false;
    std::thread holder([&] {
        pf::CsGuard g(box->BoxLock());
        held.Set();
        // Bounded, so that a close that waits for it fails below instead of hanging the test.
        release.Wait(4 * CRingWorker::kStopTimeoutMs);
        closedWhileHeld = closed.load();
    });
    ASSERT_EQ(held.Wait(10000), pf::WaitResult::Signalled);
    const std::string quote = BidAsk("FRXYZ", "10.5", "10.6");
    short n = static_cast<short>(quote.size());
    box->OnServerMessage(quote.data(), &n, 0);
    ASSERT_TRUE(PumpUntil([&] { return box->FeedHandlerInside(); }));

    // Held by the box and by its worker: alone here once the box is freed and the worker done.
    std::shared_ptr<CMessageRing> ring = box->Ring();
    const auto start = std::chrono::steady_clock::now();
    box->DestroyWindow();
    closed.store(true);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    release.Set();
    holder.join();
    EXPECT_TRUE(closedWhileHeld) << "the close took " << took.count() << " ms";
    // The handler ends in the box that was kept for it; then the box goes.
    box = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return ring.use_count() == 1; })) << ring.use_count();
}

}  // namespace
