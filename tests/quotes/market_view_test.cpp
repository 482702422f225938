// The market view window headless: Level I frames through the dispatcher into its rows and
// cells, the restored document's subscriptions, the commands through the window model, and
// quotes applied while the user adds, deletes and sorts rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "quotes/ColorSettingsDlg.h"
#include "quotes/MarketView.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/QuoteKinds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/Pump.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// Every frame waiting in a send queue, oldest first; the queue is left empty.
std::vector<std::string> Drain(CSendQueue& queue) {
    // The lock is held over the whole loop, so no frame can be queued between a Peek and its Pop.
    // Each text is copied with its own length before the slot is released.
    std::vector<std::string> out;
    pf::CsGuard g(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}

// Expected subscription request. In these tests digit 1 goes with stocks, 3 with options and 5
// with futures. The literal is split after \x01 because the A would otherwise be read as another
// hex digit of the escape.
std::string Sub(const char* digit, const std::string& key) { return std::string("\x01" "A,") + digit + ",1," + key + "\x03"; }

// A '6' record; `fields` sets fields by number, the rest empty.
std::string Level1(const std::string& key, std::vector<std::pair<int, std::string>> fields, bool snapshot) {
    // Field 0 is the key and unset fields stay empty, so a record has 26 comma-separated fields
    // whatever the test fills in.
    std::vector<std::string> f(26);
    f[0] = key;
    for (auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "\x01" "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
    // The \x04 just before the terminator is what makes a record a snapshot; without it the same
    // fields are an ordinary update.
    return body + (snapshot ? "\x04" : "") + "\x03";
}

// A '2' trade at 09:30:05.
std::string Trade(char subKind, const std::string& key, const std::string& price, const std::string& size,
                  const std::string& dayVolume = "") {
    // Hour, minute and second are one character each, the value plus 45: 9, 30 and 5 become codes
    // 54, 75 and 50, the text "6K2".
    const std::string time{static_cast<char>(9 + 45), static_cast<char>(30 + 45), static_cast<char>(5 + 45)};
    std::string m = std::string("\x01" "2") + subKind + key + ",Q," + price + "," + size + "," + time;
    // Without a day volume the field is left out altogether, not sent empty.
    if (!dayVolume.empty()) m += "," + dayVolume;
    return m + "\x03";
}

std::string Field(char code, const std::string& key, const std::string& value) {
    return std::string("\x01" "4") + code + key + ",Q," + value + "\x03";
}

std::string BidAsk(const std::string& key, const std::string& bid, const std::string& bidSize, const std::string& ask,
                   const std::string& askSize) {
    return "\x01" "3" + key + ",Q," + bid + "," + bidSize + "," + ask + "," + askSize + "\x03";
}

// MSFT's first record: open 25, high 26, low 24.5, previous close 25.2, last 25.5.
std::string MsftSnapshot() {
    // Later expectations are computed from these numbers, so changing one means recomputing them.
    // Fields 9 and 10 are bid and ask size, 11 the volume, 12 the year high, 24 the VWAP.
    return Level1("USMSFT", {{1, "Q  "}, {2, "25.00"}, {3, "26.00"}, {4, "24.50"}, {5, "25.20"}, {6, "25.50"},
                             {7, "25.49"}, {8, "25.51"}, {9, "300"}, {10, "200"}, {11, "1000"}, {12, "30.00"},
                             {20, "Microsoft"}, {24, "25.40"}, {25, "TUSD"}},
                  true);
}

// A message box as the responder saw it, kept so that tests can check text and icon afterwards.
struct Box {
    std::string text;
    unsigned flags;
};

// Builds a main window, the window registries and the quote window kinds around a temporary
// directory. Subscriptions, send queues and the stop event are globals, so they are reset to keep
// one test's state out of the next.
class MarketViewTest : public ::testing::Test {
protected:
    static constexpr pf::UINT kMainId = 31720;

    void SetUp() override {
        // Counts the tests of the process, so each one gets a new directory and file numbering
        // starts again at MarketView1.
        static int counter = 0;
        res::RegisterAll();
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kv_mv_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_ / "data");
        // Windows save under a data directory relative to the current one, so the process has to
        // stand in dir_ before a window opens.
        fs::current_path(dir_);
        pf::SetRegistryKey("MarketViewTest", dir_.string());
        static const pf::StringEntry title[] = {{kMainId, "MarketView"}};
        // String registration lasts for the process, so it is done for the first test alone.
        static bool once = false;
        if (!once) {
            once = true;
            pf::RegisterStrings(title);
        }
        app_ = std::make_unique<pf::DocWinApp>("MarketViewTest");
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(kMainId, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 1200, 800}));
        app_->m_pMainWnd = main_.get();
        // Stands in for the user on every modal request. Message boxes are recorded under a lock
        // before they get their default answer.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                std::lock_guard<std::mutex> g(boxLock_);
                boxes_.push_back({r.text, r.flags});
            }
            // The action works on the dialog before its loop runs, and kModalRunLoop then lets the
            // dialog finish normally. With no action set, a dialog gets its default result.
            if (r.kind == pf::ModalKind::Dialog && dialogAction_ && r.dialog != nullptr) {
                dialogAction_(*r.dialog);
                return pf::kModalRunLoop;
            }
            return pf::ModalDefaultResult(r);
        });
        // Old factories and registries go first, then the quote kinds are registered, then the
        // templates are made from the registered kinds.
        ClearWindowKindFactories();
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        RegisterQuoteKinds();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        g_StopEvent.Reset();
        // Requests left over from an earlier test would break the exact comparisons of queue
        // contents.
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
    }

    void TearDown() override {
        // Documents close first, while the main frame, the responder and the registries they use
        // are still there; the pump after it handles what closing posted.
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop_.PumpPending();
        if (main_ && main_->IsWindow()) main_->DestroyWindow();
        // The application must not keep a pointer to the frame that is deleted on the next line.
        app_->m_pMainWnd = nullptr;
        main_.reset();
        responder_.reset();
        app_.reset();
        ClearWindowKindFactories();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
        pf::SetRegistryKey({});
        // Leaves the temporary directory before it is removed.
        fs::current_path(oldDir_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Returns null for an empty slot and for a window of another class. The registry lock covers
    // the lookup, not the later use of the pointer.
    static CMarketView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::MarketView);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CMarketView*>(reg.WindowAtLocked(slot));
    }
    CMarketView* Open() {
        // Remembers the ten slots before opening; the new view is the one whose slot changed. Null
        // means the open failed or no new view appeared.
        std::vector<CMarketView*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        if (OpenNewWindow("MarketView") != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CMarketView* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    CMarketView* OpenFile(const std::string& path) {
        if (OpenWindowFile("MarketView", path) != 1) return nullptr;
        // Matches by the document's path, because the slot a file's window gets is not known
        // beforehand.
        for (int i = 0; i < 10; ++i)
            if (CMarketView* v = InSlot(i); v != nullptr && v->GetMarketViewDoc()->GetFilePath() == path) return v;
        return nullptr;
    }

    // Frames through the dispatcher (tag '1' main, '2' option), then waits until the worker
    // has applied everything its ring holds.
    void Feed(CMarketView* v, const std::vector<std::string>& frames, char tag = '1') {
        // A frame the dispatcher turns away fails the test here, before anything waits for its
        // effect.
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame(tag, f)) << f;
        WaitApplied(v);
    }
    // An empty ring is not enough: the worker may have taken the last message and still be
    // applying it. Comparing applied with taken closes that gap.
    static void WaitApplied(CMarketView* v) {
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Applied() == v->Ring()->GetStats().taken; }));
    }

    static std::string Cell(CMarketView* v, int item, int column) {
        // Tests name columns by their table number; the position in the grid depends on which
        // columns are shown, so it is looked up for each read.
        const int pos = v->ColumnPosition(column);
        return pos < 0 ? std::string("<hidden>") : v->Grid().GetItemText(item, pos);
    }
    // The arrow is the Symbol cell's own picture.
    static int Arrow(CMarketView* v, int item) {
        pf::LVITEM it;
        it.mask = pf::LVIF_IMAGE;
        it.iItem = item;
        it.iSubItem = v->ColumnPosition(kMvSymbol);
        v->Grid().GetItem(&it);
        return it.iImage;
    }
    // Copies the row under the map lock, since the worker may be writing to it. Fields not listed
    // keep the values of a default row, and an unknown key gives such a row as a whole.
    static CMarketViewRow Row(CMarketView* v, const std::string& key) {
        CMarketViewDoc* doc = v->GetMarketViewDoc();
        pf::CsGuard g(doc->MapLock());
        const CMarketViewRow* r = doc->GetSymbolMap().Lookup(key);
        CMarketViewRow copy;
        if (r != nullptr) {
            copy.m_strSymbol = r->m_strSymbol;
            copy.m_nListRow = r->m_nListRow;
            copy.m_dLast = r->m_dLast;
            copy.m_dHigh = r->m_dHigh;
            copy.m_dLow = r->m_dLow;
            copy.m_dOpen = r->m_dOpen;
            copy.m_dBid = r->m_dBid;
            copy.m_dAsk = r->m_dAsk;
            copy.m_nVolume = r->m_nVolume;
            copy.m_strTime = r->m_strTime;
            copy.m_dChangeClose = r->m_dChangeClose;
            copy.m_nFractionPrices = r->m_nFractionPrices;
            copy.m_nSnapshotState = r->m_nSnapshotState;
        }
        return copy;
    }
    std::vector<Box> Boxes() {
        // Returns a copy under the lock, so a test can look through the list while more boxes are
        // being recorded.
        std::lock_guard<std::mutex> g(boxLock_);
        return boxes_;
    }
    bool PumpUntil(const std::function<bool()>& done) { return test_support::PumpUntil(loop_, done); }
    // Sent, not posted, so the command has been carried out when the call returns, including a
    // dialog it opens.
    void Command(CMarketView* v, pf::UINT id) { v->SendMessage(pf::WM_COMMAND, id, 0); }

    pf::MessageLoop loop_;
    CPutDataToWindowThread dispatcher_;
    fs::path oldDir_;
    fs::path dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    // What the next dialog does instead of a user. It stays set until replaced, so tests that open
    // several dialogs clear it after each command.
    std::function<void(pf::Dialog&)> dialogAction_;
    std::mutex boxLock_;
    std::vector<Box> boxes_;
};

// ---------------------------------------------------------------- the quote path

TEST_F(MarketViewTest, OpensWithTheDefaultColumnsAndFiftyEmptyItems) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->WorkerRunning());
    CQuoteGridCtrl& grid = v->Grid();
    const std::vector<std::string> expected = {"Refrence", "Symbol", "Last", "Pre_Cls", "Hi", "Low", "Change Close",
                                               "%Change Close", "Change Open", "%Change Open", "Volume", "Ask", "Bid",
                                               "Ask Size", "Bid Size", "Hi App", "Low App", "VWAP"};
    // The grid has spare columns behind the data columns, so its column count exceeds the 18
    // headings. GetDataColumnCount leaves the spare ones out.
    ASSERT_EQ(grid.GetColumnCount(), static_cast<int>(expected.size()) + kMarketViewSpareColumns);
    for (size_t i = 0; i < expected.size(); ++i) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT;
        ASSERT_TRUE(grid.GetColumn(static_cast<int>(i), &col));
        EXPECT_EQ(col.text, expected[i]) << i;
    }
    EXPECT_EQ(grid.GetDataColumnCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(grid.GetItemCount(), 50);
    // The fifty items are blank lines; a row counts as filled once it has a symbol.
    EXPECT_EQ(grid.GetFilledRowCount(), 0);
    // The red down and green up arrows of the Symbol column.
    const pf::ImageList* arrows = grid.GetImageList(pf::LVSIL_SMALL);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->GetImageCount(), 2);
    // The new document is written at once, under the first free name.
    EXPECT_TRUE(fs::exists(dir_ / "data" / "MarketView1.mar"));
}

TEST_F(MarketViewTest, SnapshotThenTradeBidAskAndFieldUpdatesWriteValuesAndCells) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbolAndLink("USMSFT", 0);
    EXPECT_EQ(Drain(g_MainSendQueue), std::vector<std::string>{Sub("1", "USMSFT")});
    // The cell shows the key without its US prefix; messages and the map use the full key.
    EXPECT_EQ(Cell(v, 0, kMvSymbol), "MSFT");
    // The link waits for the symbol's first record and is cleared when that record is applied.
    EXPECT_TRUE(v->IsLinkPending());

    Feed(v, {MsftSnapshot()});
    EXPECT_FALSE(v->IsLinkPending());
    EXPECT_EQ(Cell(v, 0, kMvLast), "25.5000");
    EXPECT_EQ(Cell(v, 0, kMvPreCls), "25.2000");
    EXPECT_EQ(Cell(v, 0, kMvChangeClose), "0.3000");
    // 25.50 - 25.20 = 0.30, and 0.30 / 25.20 is 1.1905 percent.
    EXPECT_EQ(Cell(v, 0, kMvPctChangeClose), "1.1905");
    EXPECT_EQ(Cell(v, 0, kMvChangeOpen), "0.5000");
    // Last minus high, 25.50 - 26.00; the cell below it is last minus low, 25.50 - 24.50.
    EXPECT_EQ(Cell(v, 0, kMvHiApp), "-0.5000");
    EXPECT_EQ(Cell(v, 0, kMvLowApp), "1.0000");
    EXPECT_EQ(Cell(v, 0, kMvVolume), "1000");
    EXPECT_EQ(Cell(v, 0, kMvVWAP), "25.4000");
    // The last price is above the previous close (25.50 over 25.20), so the arrow points up.
    EXPECT_EQ(Arrow(v, 0), CMarketView::kArrowUp);
    {
        // It is drawn in the Symbol cell; the hidden first column has none.
        const std::vector<pf::ListRow> rows = v->Grid().GetRows(0, 1);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells[static_cast<size_t>(v->ColumnPosition(kMvSymbol))].image, CMarketView::kArrowUp);
        EXPECT_EQ(rows[0].cells[0].image, -1);
    }
    {
        CMarketViewDoc* doc = v->GetMarketViewDoc();
        pf::CsGuard g(doc->MapLock());
        const CMarketViewRow* r = doc->GetSymbolMap().Lookup("USMSFT");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_strName, "Microsoft");
        // The record's currency field reads "TUSD"; the row keeps the part after the first letter.
        EXPECT_EQ(r->GetCurrency(), "USD");
        EXPECT_DOUBLE_EQ(r->m_dYearHigh, 30.0);
    }

    // A trade of 100 without a day volume adds to the volume; the hidden Time still stores.
    Feed(v, {Trade('2', "USMSFT", "26.50", "100")});
    EXPECT_EQ(Cell(v, 0, kMvLast), "26.5000");
    // The trade at 26.50 is above the old high of 26.00 and becomes the new high, which makes last
    // minus high zero.
    EXPECT_EQ(Cell(v, 0, kMvHi), "26.5000");
    // 1000 from the snapshot plus the traded 100.
    EXPECT_EQ(Cell(v, 0, kMvVolume), "1100");
    EXPECT_EQ(Cell(v, 0, kMvChangeClose), "1.3000");
    EXPECT_EQ(Cell(v, 0, kMvHiApp), "0.0000");
    EXPECT_EQ(Row(v, "USMSFT").m_strTime, "09:30:05");
    // Sub-kind '1' carries the day volume itself; an empty price keeps the last.
    Feed(v, {Trade('1', "USMSFT", "", "5000")});
    EXPECT_EQ(Cell(v, 0, kMvVolume), "5000");
    EXPECT_DOUBLE_EQ(Row(v, "USMSFT").m_dLast, 26.5);

    // Bid and ask: a change below the threshold leaves the cell's text; a zero size is no size.
    Feed(v, {BidAsk("USMSFT", "26.40", "500", "26.60", "0")});
    EXPECT_EQ(Cell(v, 0, kMvBid), "26.4000");
    EXPECT_EQ(Cell(v, 0, kMvAsk), "26.6000");
    EXPECT_EQ(Cell(v, 0, kMvBidSize), "500");
    // The message gave an ask size of 0, so the 200 from the snapshot stays.
    EXPECT_EQ(Cell(v, 0, kMvAskSize), "200");
    Feed(v, {BidAsk("USMSFT", "26.4000000001", "500", "26.6", "0")});
    EXPECT_EQ(Cell(v, 0, kMvBid), "26.4000");
    EXPECT_EQ(Cell(v, 0, kMvAsk), "26.6000");

    // '4': the previous close above the last turns the arrow down; empty and zero carry nothing.
    Feed(v, {Field('I', "USMSFT", "27.00"), Field('V', "USMSFT", "6000"), Field('W', "USMSFT", "26.10"),
             Field('E', "USMSFT", "27.50"), Field('G', "USMSFT", ""), Field('G', "USMSFT", "0"),
             Field('Z', "USMSFT", "1.00")});
    EXPECT_EQ(Cell(v, 0, kMvPreCls), "27.0000");
    // The last price is still 26.50, so a previous close of 27.00 gives -0.50, and the arrow turns
    // with the sign.
    EXPECT_EQ(Cell(v, 0, kMvChangeClose), "-0.5000");
    EXPECT_EQ(Arrow(v, 0), CMarketView::kArrowDown);
    EXPECT_EQ(Cell(v, 0, kMvVolume), "6000");
    EXPECT_EQ(Cell(v, 0, kMvVWAP), "26.1000");
    EXPECT_EQ(Cell(v, 0, kMvHi), "27.5000");
    // The new high of 27.50 has to reach the derived column too: 26.50 - 27.50.
    EXPECT_EQ(Cell(v, 0, kMvHiApp), "-1.0000");
    // Neither an empty nor a zero 'G' replaces the open of 25.00 from the snapshot.
    EXPECT_DOUBLE_EQ(Row(v, "USMSFT").m_dOpen, 25.0);

    // A second snapshot is ignored until the document is stored again.
    const std::string second = Level1("USMSFT", {{1, "Q  "}, {6, "40.00"}, {5, "39.00"}}, true);
    Feed(v, {second});
    // The snapshot's 40.00 was not applied. Storing resets the row's snapshot state, after which
    // the same frame is accepted.
    EXPECT_EQ(Cell(v, 0, kMvLast), "26.5000");
    (void)v->GetMarketViewDoc()->StoreToBytes();
    Feed(v, {second});
    EXPECT_EQ(Cell(v, 0, kMvLast), "40.0000");
    EXPECT_EQ(Arrow(v, 0), CMarketView::kArrowUp);
}

TEST_F(MarketViewTest, SubDollarFirstTradeAndOtherKeys) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USPNY", 0);
    // The first trade of a row with nothing yet sets high, low and open.
    Feed(v, {Trade('2', "USPNY", "0.90", "100")});
    const CMarketViewRow r = Row(v, "USPNY");
    EXPECT_DOUBLE_EQ(r.m_dHigh, 0.9);
    EXPECT_DOUBLE_EQ(r.m_dLow, 0.9);
    EXPECT_DOUBLE_EQ(r.m_dOpen, 0.9);
    // A price of 0 takes the open.
    Feed(v, {Trade('2', "USPNY", "0", "100")});
    EXPECT_EQ(Cell(v, 0, kMvLast), "0.9000");
    // Sub-dollar updates apply.
    Feed(v, {Field('A', "USPNY", "0.95"), Field('F', "USPNY", "0.85")});
    EXPECT_EQ(Cell(v, 0, kMvLast), "0.9500");
    // No high was sent: the last of 0.95 passed the old high of 0.90 and raised it.
    EXPECT_EQ(Cell(v, 0, kMvHi), "0.9500");
    EXPECT_EQ(Cell(v, 0, kMvLow), "0.8500");
    // 0.95 - 0.85, computed again after the low arrived.
    EXPECT_EQ(Cell(v, 0, kMvLowApp), "0.1000");
    // Messages of keys not shown, and other message kinds, touch nothing.
    Feed(v, {Trade('2', "USIBM", "100.00", "5"), "\x01" "P" "USPNY,ARCA,1,1,1,1\x03"});
    // The trade for USIBM did not create a row; rows come from adding symbols, not from messages.
    EXPECT_EQ(v->Grid().GetFilledRowCount(), 1);
    EXPECT_EQ(Cell(v, 0, kMvLast), "0.9500");
}

TEST_F(MarketViewTest, FractionPricedFutureParsesAndShowsFractions) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USZB", 2);
    // A future is requested through the option queue with digit 5, and the main queue must stay
    // empty.
    EXPECT_EQ(Drain(g_OptionSendQueue), std::vector<std::string>{Sub("5", "USZB")});
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    // Code 'c' (32nds): 10516 is 105 16/32.
    Feed(v, {Level1("USZB", {{1, "QcF"}, {2, "10500"}, {3, "10600"}, {4, "10400"}, {5, "10500"}, {6, "10516"}}, true)},
         '2');
    EXPECT_EQ(Row(v, "USZB").m_nFractionPrices, 1);
    // The figure 10516 splits into 105 and 16/32, which is 105.5.
    EXPECT_DOUBLE_EQ(Row(v, "USZB").m_dLast, 105.5);
    EXPECT_EQ(Cell(v, 0, kMvLast), "105 16");
    EXPECT_EQ(Cell(v, 0, kMvChangeClose), "0 16");
    // Differences are shown in 32nds as well: 105 16/32 minus 104 is 1 16/32.
    EXPECT_EQ(Cell(v, 0, kMvLowApp), "1 16");
    Feed(v, {Trade('2', "USZB", "10608", "3")}, '2');
    // 10608 is 106 8/32; minus the previous close of 105 that leaves 1 8/32.
    EXPECT_EQ(Cell(v, 0, kMvChangeClose), "1 08");
    // The VWAP is a decimal average in every notation.
    Feed(v, {Field('W', "USZB", "105.2345")}, '2');
    EXPECT_EQ(Cell(v, 0, kMvVWAP), "105.2345");
    // A rewrite of the whole grid keeps the fraction notation.
    v->RefreshRows();
    // RefreshRows writes the cells from the stored doubles, so the row's notation has to be
    // applied again on the way out: 106.25 becomes "106 08".
    EXPECT_EQ(Cell(v, 0, kMvLast), "106 08");
    EXPECT_EQ(Cell(v, 0, kMvPreCls), "105 00");
    EXPECT_EQ(Cell(v, 0, kMvSymbol), "ZB");
}

// A futures row reads its quotes as every futures window does, before its own record too: in
// the notation the quote names, or the table learnt from another window's record; while
// nobody knows it the prices are left alone rather than shown as their raw figures.
TEST_F(MarketViewTest, FuturesQuotesBeforeTheRowsRecordGoThroughTheNotationTable) {
    // The notation table is shared by the whole process. An entry left by another test would make
    // the first quotes below readable.
    ForgetFuturesNotations();
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USZBZ6", 2);
    v->AddSymbol("USZNZ6", 2);
    v->AddSymbol("USESZ6", 2);
    // The helpers above always write Q as the second field; this one takes the whole body, so a
    // quote can name its notation there.
    auto frame = [](char kind, const std::string& body) { return std::string("\x01") + kind + body + "\x03"; };
    // Nobody knows ZB yet and the quote names nothing.
    Feed(v, {BidAsk("USZBZ6", "10508", "5", "10510", "7"), Trade('2', "USZBZ6", "10508", "3")}, '2');
    // With the notation unknown, 10508 is neither stored nor shown; taking it as a plain number
    // would put the price near ten thousand.
    EXPECT_EQ(Row(v, "USZBZ6").m_dBid, 0.0);
    EXPECT_EQ(Cell(v, 0, kMvBid), "");
    EXPECT_EQ(Cell(v, 0, kMvLast), "");
    // Another window's record taught the table 32nds.
    NoteFuturesNotation("USZBZ6", "CcF", true);
    Feed(v, {BidAsk("USZBZ6", "10508", "5", "10510", "7"), Trade('2', "USZBZ6", "10509", "3")}, '2');
    // 8/32 is 0.25 and 9/32 is 0.28125, so the bid and last are 105.25 and 105.28125.
    EXPECT_DOUBLE_EQ(Row(v, "USZBZ6").m_dBid, 105.25);
    EXPECT_DOUBLE_EQ(Row(v, "USZBZ6").m_dLast, 105.28125);
    EXPECT_EQ(Cell(v, 0, kMvBid), "105 08");
    EXPECT_EQ(Cell(v, 0, kMvAsk), "105 10");
    EXPECT_EQ(Cell(v, 0, kMvLast), "105 09");
    // A quote that names its notation itself (quarter 32nds), and a decimal contract.
    Feed(v, {frame('3', "USZNZ6,OeF,112255,5,112260,7"), frame('2', "2USZNZ6,OeF,112257,3,\x36\x4b\x32"),
             frame('3', "USESZ6,C2F,6026.75,5,6027,7")}, '2');
    // In quarter 32nds the figure has one more digit: 112255 is 112 and 25.5/32, shown as "112
    // 255".
    EXPECT_DOUBLE_EQ(Row(v, "USZNZ6").m_dBid, 112.0 + 25.5 / 32);
    EXPECT_EQ(Cell(v, 1, kMvBid), "112 255");
    EXPECT_EQ(Cell(v, 1, kMvLast), "112 257");
    // A decimal contract is read as written and shown with four decimals, next to rows in
    // fractions.
    EXPECT_EQ(Cell(v, 2, kMvBid), "6026.7500");
    EXPECT_EQ(Cell(v, 2, kMvAsk), "6027.0000");
    // The row's own record keeps the notation the quotes were read in.
    Feed(v, {Level1("USZBZ6", {{1, "C F"}, {5, "10500"}, {6, "10512"}, {7, "10511"}, {8, "10513"}}, true)}, '2');
    // The record's own notation field has a blank where the code would be, yet 10512 is still read
    // as 105 12/32.
    EXPECT_DOUBLE_EQ(Row(v, "USZBZ6").m_dLast, 105.375);
    EXPECT_EQ(Cell(v, 0, kMvLast), "105 12");
    // Empties the shared table again so that later tests do not inherit these entries.
    ForgetFuturesNotations();
}

// A column shows every value one way, whatever form the message wrote it in: the record's
// shortest texts, the updates' four decimals and the computed values alike.
TEST_F(MarketViewTest, EachPriceColumnKeepsOneFormatOverSnapshotAndUpdates) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USIBM", 0);
    Feed(v, {Level1("USIBM", {{1, "Q  "}, {2, "36.5"}, {3, "36.9"}, {4, "36.4"}, {5, "36.6"}, {6, "36.85"},
                              {7, "36.84"}, {8, "36.86"}, {9, "3"}, {10, "4"}, {11, "1000"}, {24, "36.7"}},
                     true)});
    // The default columns (Open is not among them).
    const int columns[] = {kMvLast, kMvHi, kMvLow, kMvPreCls, kMvBid, kMvAsk, kMvVWAP};
    // Keeps the texts shown after the record, so a later mismatch can report what the cell held
    // before.
    std::map<int, std::string> snapshot;
    for (int c : columns) snapshot[c] = Cell(v, 0, c);
    // The record wrote 36.85 with two decimals; the cell shows four like the updates do.
    EXPECT_EQ(snapshot[kMvLast], "36.8500");
    EXPECT_EQ(snapshot[kMvVWAP], "36.7000");
    // The order matters for Last: the trade at 36.91 follows the 'A' update of 36.88. The trade
    // stays below the high of 36.95, so Hi keeps the value from 'E'.
    Feed(v, {Field('A', "USIBM", "36.8800"), Field('E', "USIBM", "36.9500"), Field('W', "USIBM", "36.7100"),
             BidAsk("USIBM", "36.87", "5", "36.8900", "6"), Trade('2', "USIBM", "36.91", "100"),
             Field('F', "USIBM", "36.3"), Field('G', "USIBM", "36.45"), Field('I', "USIBM", "36.55")});
    const std::map<int, std::string> expected = {
        {kMvLast, "36.9100"}, {kMvHi, "36.9500"}, {kMvLow, "36.3000"}, {kMvPreCls, "36.5500"}, {kMvBid, "36.8700"}, {kMvAsk, "36.8900"}, {kMvVWAP, "36.7100"}};
    for (int c : columns) EXPECT_EQ(Cell(v, 0, c), expected.at(c)) << c << " after " << snapshot[c];
}

TEST_F(MarketViewTest, UnknownOrRefusedSymbolRemovesTheRowAndTellsTheUser) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    for (const char* key : {"USAAA", "USBBB", "USCCC", "USDDD"}) v->AddSymbol(key, 0);
    Drain(g_MainSendQueue);
    // In field 1, "*" reports an unknown symbol and "$" one without permission. The second refusal
    // of USDDD arrives when its removal may still be waiting to run.
    Feed(v, {Level1("USBBB", {{1, "*"}}, true), Level1("USDDD", {{1, "$"}}, false), Level1("USDDD", {{1, "$"}}, false)});
    // The rows go, and the boxes come, on the user-interface thread; a repeated refusal adds
    // none (the worker posted all three before Feed returned).
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
    // Gives a third box the chance to appear, so that the count of 2 is checked after the queue
    // has been emptied.
    loop_.PumpPending();
    ASSERT_EQ(Boxes().size(), 2u);
    CQuoteGridCtrl& grid = v->Grid();
    EXPECT_EQ(grid.GetFilledRowCount(), 2);
    // The removed items are made up at the end, so the grid stays at fifty.
    EXPECT_EQ(grid.GetItemCount(), 50);
    EXPECT_EQ(Cell(v, 0, kMvSymbol), "AAA");
    EXPECT_EQ(Cell(v, 1, kMvSymbol), "CCC");
    EXPECT_EQ(Cell(v, 2, kMvSymbol), "");
    // USCCC was on item 2 and moved up when USBBB went; its stored item number has to move with
    // it, or later quotes would land on the wrong line.
    EXPECT_EQ(Row(v, "USCCC").m_nListRow, 1);
    // The removed rows also gave up their subscriptions, so the list holds just the two that
    // remain.
    EXPECT_EQ(g_MainSubscriptions.Symbols(), (std::vector<std::string>{"USAAA", "USCCC"}));
    EXPECT_EQ(Boxes()[0].text, "'USBBB' シンボルが見つかりません.");
    EXPECT_EQ(Boxes()[1].text, "このシンボルのデータは許可されていません 'USDDD'");
    EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONERROR, pf::MB_ICONERROR);
}

// ---------------------------------------------------------------- restored document

TEST_F(MarketViewTest, RestoredRowsAreRequestedFiveFramesToARequest) {
    std::string path;
    {
        // Writes a file of 14 rows with items 0 to 13: twelve stocks, one option and one future.
        // The block ends before the file is opened, so nothing is shared with the view but the
        // file.
        CMarketViewDoc doc;
        int item = 0;
        for (int i = 0; i < 12; ++i)
            doc.GetSymbolMap().Add(std::make_unique<CMarketViewRow>("USS" + std::to_string(i), item++, 0));
        doc.GetSymbolMap().Add(std::make_unique<CMarketViewRow>("USMSQ", item++, 1));
        doc.GetSymbolMap().Add(std::make_unique<CMarketViewRow>("USESZ4", item++, 2));
        path = (dir_ / "data" / "MarketView7.mar").string();
        ASSERT_TRUE(doc.WriteToFile(path));
    }
    CMarketView* v = OpenFile(path);
    ASSERT_NE(v, nullptr);
    // The window is named after the file, without directory or extension.
    EXPECT_EQ(v->GetWindowName(), "MarketView7");
    EXPECT_EQ(v->Grid().GetFilledRowCount(), 14);

    const std::vector<std::string> main = Drain(g_MainSendQueue);
    // Twelve stock keys at five to a request make three requests of 5, 5 and 2 frames.
    ASSERT_EQ(main.size(), 3u);
    // Each frame ends in \x03, so counting that character counts the frames of a joined request.
    auto frames = [](const std::string& request) {
        int n = 0;
        for (char c : request) n += c == '\x03';
        return n;
    };
    EXPECT_EQ(frames(main[0]), 5);
    EXPECT_EQ(frames(main[1]), 5);
    EXPECT_EQ(frames(main[2]), 2);
    // Twelve different keys in twelve frames prove that none was requested twice or left out. The
    // search text is 6 characters long, which is the offset used to cut out the key.
    std::set<std::string> keys;
    for (const std::string& r : main)
        for (size_t p = r.find("A,1,1,"); p != std::string::npos; p = r.find("A,1,1,", p + 1))
            keys.insert(r.substr(p + 6, r.find('\x03', p) - p - 6));
    EXPECT_EQ(keys.size(), 12u);
    // The option and the future share one request on the option queue, since together they are
    // under five frames.
    EXPECT_EQ(Drain(g_OptionSendQueue).size(), 1u);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 2);
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 12);

    // Closing leaves every subscription.
    v->GetDocument()->OnCloseDocument();
    // The close is finished by messages it posts, so they are pumped before the subscriptions are
    // counted.
    loop_.PumpPending();
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

// ---------------------------------------------------------------- commands

TEST_F(MarketViewTest, TypedSymbolsBecomeRowsOfTheirKindOnce) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    CQuoteGridCtrl& grid = v->Grid();
    const int symbolPos = v->ColumnPosition(kMvSymbol);
    // Does what typing into the grid does: puts the text in the first empty item, then sends the
    // notification with the item and column.
    auto type = [&](const std::string& text) {
        const int item = grid.GetFilledRowCount();
        grid.SetItemText(item, symbolPos, text);
        v->SendMessage(WM_GRID_SYMBOL_ENTERED, static_cast<pf::WPARAM>(item), symbolPos);
    };
    // The prefix decides the kind and is not part of the key: a backslash makes a future, a dot an
    // option, and "FR:" replaces the default US market prefix. Lower case is raised.
    type("\\esz4");
    type(".MSQ");
    type("FR:XYZ");
    type("MSFT");
    type("ZNZ6");
    // A key a row holds already adds nothing and says why, also when the row holds it as another
    // kind; a bare prefix adds nothing; a separator never reaches a frame.
    type("MSFT");
    type("\\ZNZ6");
    type("\\");
    type("A,B");
    // Three boxes from four refused entries: the duplicate, the same key as another kind, and the
    // comma. The bare backslash is ignored without a message.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].text, "'MSFT' は既に表示されています.");
    EXPECT_EQ(Boxes()[1].text, "'ZNZ6' は既に株式として表示されているため追加できません. 先にその行を削除してください.");
    EXPECT_EQ(Boxes()[2].text, pf::LoadString(IDS_SYMBOL_BAD_CHARS));
    for (const auto& box : Boxes()) EXPECT_EQ(box.flags & pf::MB_ICONERROR, pf::MB_ICONERROR);
    EXPECT_EQ(grid.GetFilledRowCount(), 5);
    EXPECT_EQ(Cell(v, 0, kMvSymbol), "ESZ4");
    EXPECT_EQ(Row(v, "USESZ4").m_nListRow, 0);
    EXPECT_EQ(Row(v, "USMSQ").m_nListRow, 1);
    EXPECT_EQ(Row(v, "FRXYZ").m_nListRow, 2);
    EXPECT_EQ(Row(v, "USMSFT").m_nListRow, 3);
    // Frames leave in the order of typing, the future with digit 5 and the option with digit 3.
    // The refused entries left nothing in either queue.
    EXPECT_EQ(Drain(g_OptionSendQueue), (std::vector<std::string>{Sub("5", "USESZ4"), Sub("3", "USMSQ")}));
    EXPECT_EQ(Row(v, "USZNZ6").m_nKind, CMarketViewRow::kKindStock);
    EXPECT_EQ(Drain(g_MainSendQueue),
              (std::vector<std::string>{Sub("1", "FRXYZ"), Sub("1", "USMSFT"), Sub("1", "USZNZ6")}));
    EXPECT_TRUE(v->IsLinkPending());
    EXPECT_GE(grid.GetItemCount(), 50);
}

TEST_F(MarketViewTest, DeleteKeepsFiftyItemsAndRenumbersTheRowsBelow) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    for (const char* key : {"USAAA", "USBBB", "USCCC"}) v->AddSymbol(key, 0);
    // The message carries the item to delete, here 0, the row of USAAA. The two rows below move up
    // by one.
    v->SendMessage(WM_GRID_DELETE_KEY, 0, 0);
    EXPECT_EQ(v->Grid().GetFilledRowCount(), 2);
    EXPECT_EQ(v->Grid().GetItemCount(), 50);
    EXPECT_EQ(Row(v, "USBBB").m_nListRow, 0);
    EXPECT_EQ(Row(v, "USCCC").m_nListRow, 1);
    // Deleting a row gives up its subscription as well.
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 2);
    // No item: nothing changes.
    v->SendMessage(WM_GRID_DELETE_KEY, static_cast<pf::WPARAM>(-1), 0);
    Command(v, ID_MV_DELETE_ROW);
    EXPECT_EQ(v->Grid().GetFilledRowCount(), 2);
}

TEST_F(MarketViewTest, ColumnChoiceRebuildsInTableOrderAtStoredWidths) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USMSFT", 0);
    Feed(v, {MsftSnapshot()});
    // Simulates a dragged column. The message that follows makes the view take the widths from the
    // grid, so the 123 outlives the removal of the column.
    v->Grid().SetColumnWidth(v->ColumnPosition(kMvLast), 123);
    v->SendMessage(WM_COLUMN_WIDTHS, 0, 0);

    // Check boxes in the order of the column table, so that the index is the column number; a
    // column added to the table needs its box at the same place.
    const uint32_t boxes[kMarketViewColumns] = {
        IDC_SC_SYMBOL, IDC_SC_NAME, IDC_SC_LAST, IDC_SC_PRE_CLS, IDC_SC_OPEN, IDC_SC_HI, IDC_SC_LOW,
        IDC_SC_CHANGE_CLOSE, IDC_SC_PCT_CHANGE_CLOSE, IDC_SC_CHANGE_OPEN, IDC_SC_PCT_CHANGE_OPEN, IDC_SC_VOLUME,
        IDC_SC_ASK, IDC_SC_BID, IDC_SC_ASK_SIZE, IDC_SC_BID_SIZE, IDC_SC_HI_APP, IDC_SC_LOW_APP, IDC_SC_TIME,
        IDC_SC_YR_HIGH, IDC_SC_YR_LOW, IDC_SC_EARN_SHR, IDC_SC_PE, IDC_SC_MKT_CAP, IDC_SC_DIV_SHR, IDC_SC_YIELD,
        IDC_SC_AVG_VOL, IDC_SC_VWAP, IDC_SC_CURRENCY};
    // Opens the column dialog with each box set by the given function and confirms it. The dialog
    // is over when Command returns, so the action can be cleared straight after it.
    auto choose = [&](std::function<bool(int)> shown) {
        dialogAction_ = [&, shown](pf::Dialog& d) {
            for (int c = 0; c < kMarketViewColumns; ++c) d.CheckDlgButton(static_cast<int>(boxes[c]), shown(c) ? 1 : 0);
            d.ClickDlgButton(pf::IDOK);
        };
        Command(v, ID_MV_COLUMNS);
        dialogAction_ = nullptr;
    };
    choose([](int c) { return c == kMvSymbol; });
    // The hidden first column remains beside Symbol, hence 2.
    EXPECT_EQ(v->Grid().GetDataColumnCount(), 2);
    EXPECT_EQ(v->Grid().GetColumnCount(), 2 + kMarketViewSpareColumns);
    // A hidden column has position -1, which callers must check before using it as a grid index.
    EXPECT_EQ(v->ColumnPosition(kMvLast), -1);
    EXPECT_EQ(v->GetMarketViewDoc()->GetShowFlag(kMvLast), 0);

    choose([](int) { return true; });
    EXPECT_EQ(v->Grid().GetDataColumnCount(), 1 + kMarketViewColumns);
    for (int c = 0; c < kMarketViewColumns; ++c) {
        // Position 0 belongs to the hidden first column, so with all columns shown each stands one
        // place after its table number.
        EXPECT_EQ(v->ColumnPosition(c), c + 1);
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT;
        ASSERT_TRUE(v->Grid().GetColumn(c + 1, &col));
        EXPECT_EQ(col.text, kMarketViewColumnTable[static_cast<size_t>(c)].title);
    }
    // The width set before the column was hidden is used again; Name, not shown before, gets its
    // default of 180.
    EXPECT_EQ(v->Grid().GetColumnWidth(v->ColumnPosition(kMvLast)), 123);
    EXPECT_EQ(v->Grid().GetColumnWidth(v->ColumnPosition(kMvName)), 180);
    // The rows are written again into the new layout.
    EXPECT_EQ(Cell(v, 0, kMvName), "Microsoft");
    EXPECT_EQ(Cell(v, 0, kMvLast), "25.5000");
    EXPECT_EQ(Cell(v, 0, kMvCurrency), "USD");
}

TEST_F(MarketViewTest, SortingMovesRowsWithTheirItems) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    // Chosen so that numeric and text order differ: as text, "100.00" would come before "9.00".
    const std::vector<std::pair<std::string, std::string>> lasts = {{"USAAA", "30.00"}, {"USBBB", "9.00"}, {"USCCC", "100.00"}};
    for (const auto& [key, last] : lasts) v->AddSymbol(key, 0);
    for (const auto& [key, last] : lasts) Feed(v, {Level1(key, {{6, last}, {5, "50.00"}}, true)});
    const int lastPos = v->ColumnPosition(kMvLast);
    v->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(lastPos), 0);
    EXPECT_EQ(Row(v, "USBBB").m_nListRow, 0);
    EXPECT_EQ(Row(v, "USAAA").m_nListRow, 1);
    EXPECT_EQ(Row(v, "USCCC").m_nListRow, 2);
    // A second click on the same heading reverses the order.
    v->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(lastPos), 0);
    EXPECT_EQ(Row(v, "USCCC").m_nListRow, 0);
    EXPECT_EQ(Row(v, "USBBB").m_nListRow, 2);
    // Later quotes land on the row's new item, arrow included.
    Feed(v, {Trade('2', "USBBB", "60.00", "1")});
    EXPECT_EQ(Cell(v, 2, kMvLast), "60.0000");
    EXPECT_EQ(Cell(v, 2, kMvSymbol), "BBB");
    // The trade lifted USBBB from 9 to 60, above its previous close of 50. USCCC at 100 is also
    // up, and USAAA at 30 is down.
    EXPECT_EQ(Arrow(v, 2), CMarketView::kArrowUp);
    EXPECT_EQ(Arrow(v, 0), CMarketView::kArrowUp);
    EXPECT_EQ(Arrow(v, 1), CMarketView::kArrowDown);
}

TEST_F(MarketViewTest, GridLinesPrintAndAlwaysOnTopCommands) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Grid().GetExtendedStyle() & pf::LVS_EX_GRIDLINES, 0u);
    Command(v, ID_MV_GRID_LINES);
    EXPECT_EQ(v->Grid().GetExtendedStyle() & pf::LVS_EX_GRIDLINES, 0u);
    EXPECT_EQ(v->GetMarketViewDoc()->GetGridLines(), 0);
    // "常に上部に" works only with floating frames.
    Command(v, ID_MV_ALWAYS_ON_TOP);
    EXPECT_EQ(v->GetMarketViewDoc()->GetAlwaysOnTop(), 0);
    // The flag is global, so its old value is kept and put back right after the command.
    const int floating = g_FloatingWindows.exchange(1);
    Command(v, ID_MV_ALWAYS_ON_TOP);
    g_FloatingWindows.store(floating);
    EXPECT_EQ(v->GetMarketViewDoc()->GetAlwaysOnTop(), 1);
    for (pf::UINT id : {ID_MV_PRINT, ID_MV_PRINT_DIRECT, ID_MV_PRINT_PREVIEW}) Command(v, id);
    // One box for each of the three print commands.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_MV_PRINT_NOT_AVAILABLE));
}

TEST_F(MarketViewTest, AddSymbolDialogAddsToItsViewAndLinksTheFirstRecord) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    Command(v, ID_MV_ADD_SYMBOL);
    // The dialog object is shared between views; what ties it to this one is its target, checked
    // below.
    CAddSymbolDlg& dlg = GetAddSymbolDlg();
    ASSERT_TRUE(dlg.IsWindow());
    EXPECT_EQ(dlg.GetTarget(), static_cast<IAddSymbolTarget*>(v));
    // Blanks and lower case test the clean-up of the entry: the row must be found under USIBM.
    dlg.SetDlgItemText(IDC_AS_SYMBOL, " ibm ");
    ASSERT_TRUE(dlg.ClickDlgButton(IDC_AS_ADD));
    EXPECT_EQ(Row(v, "USIBM").m_nListRow, 0);
    EXPECT_EQ(Drain(g_MainSendQueue), std::vector<std::string>{Sub("1", "USIBM")});
    EXPECT_TRUE(v->IsLinkPending());
    // A record with little more than a last price is enough to complete the pending link.
    Feed(v, {Level1("USIBM", {{6, "100.00"}}, true)});
    EXPECT_FALSE(v->IsLinkPending());
    // Closing the view takes the dialog's window with it.
    v->GetDocument()->OnCloseDocument();
    loop_.PumpPending();
    EXPECT_FALSE(dlg.IsWindow());
    // The target is cleared too, so the shared dialog keeps no pointer to a view that is gone.
    EXPECT_EQ(dlg.GetTarget(), nullptr);
}

TEST_F(MarketViewTest, ColoursCommandReachesGridAndDocument) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    // Writes the chosen values straight into the dialog's members and ends it with OK. The
    // reference cast throws if the command opened some other dialog.
    dialogAction_ = [](pf::Dialog& d) {
        auto& c = dynamic_cast<CColorSettingsDlg&>(d);
        c.m_upColor = pf::RGB(0, 0, 255);
        c.m_altPeriod = 3;
        c.EndDialog(pf::IDOK);
    };
    Command(v, ID_MV_COLORS);
    EXPECT_EQ(v->Grid().GetColors().period, 3);
    EXPECT_EQ(v->GetMarketViewDoc()->GetPeriod(), 3);
    EXPECT_EQ(v->GetMarketViewDoc()->GetUptickColor(), pf::RGB(0, 0, 255));
}

// ---------------------------------------------------------------- threads

// Quotes stream in from another thread while the user adds, deletes and sorts rows: every
// row still shows its own symbol on its own item, and the items are the rows 0..F-1.
TEST_F(MarketViewTest, QuotesAppliedWhileRowsAreAddedDeletedAndSorted) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    // Twenty keys are quoted but ten are rows at the start, so the worker also meets messages for
    // keys that are not, or not yet, in the map.
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) keys.push_back("USK" + std::to_string(i));
    for (int i = 0; i < 10; ++i) v->AddSymbol(keys[static_cast<size_t>(i)], 0);

    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    // Cycles through trades, bid/ask messages and records until told to stop. Periods 20, 37, 3
    // and 7 share no factor, so keys, prices and message kinds keep meeting in new combinations.
    std::thread feeder([&] {
        int n = 0;
        while (!done.load()) {
            const std::string& key = keys[static_cast<size_t>(n % 20)];
            const std::string price = std::to_string(10 + n % 37) + ".25";
            const std::string frame = n % 3 == 0   ? Trade('2', key, price, "10")
                                      : n % 3 == 1 ? BidAsk(key, price, "100", price, "200")
                                                   : Level1(key, {{6, price}, {5, "20.00"}}, n % 7 == 0);
            dispatcher_.DispatchFrame('1', frame);
            sent.fetch_add(1);
            ++n;
        }
    });
    // Wait for quotes to flow before the user starts.
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->Applied() > 50; }));
    const int lastPos = v->ColumnPosition(kMvLast);
    // Each round adds one of the other ten keys, sorts by Last or by Symbol in turn, and deletes
    // one of the first five items, all while the worker writes cells.
    for (int round = 0; round < 30; ++round) {
        v->AddSymbol(keys[static_cast<size_t>(10 + round % 10)], 0);
        v->SendMessage(WM_LIST_COLUMN_CLICK, static_cast<pf::WPARAM>(round % 2 ? lastPos : 1), 0);
        v->SendMessage(WM_GRID_DELETE_KEY, static_cast<pf::WPARAM>(round % 5), 0);
        loop_.PumpPending();
    }
    // Stop, join, then wait: once the feeder has ended no message can be added, so the state
    // checked below is final.
    done.store(true);
    feeder.join();
    WaitApplied(v);

    CMarketViewDoc* doc = v->GetMarketViewDoc();
    // The row pointers returned by Rows belong to the map, so the lock is held for as long as they
    // are used.
    pf::CsGuard g(doc->MapLock());
    const std::vector<CMarketViewRow*> rows = doc->GetSymbolMap().Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), v->Grid().GetFilledRowCount());
    std::set<int> items;
    for (const CMarketViewRow* r : rows) {
        items.insert(r->m_nListRow);
        EXPECT_EQ(Cell(v, r->m_nListRow, kMvSymbol), CFormViewUpdateWnd::DisplaySymbol(r->m_strSymbol));
    }
    // Distinct item numbers, as many as there are rows and with the highest at count minus one,
    // leave no gap and no shared line. The guard below avoids reading the last element of an empty
    // set.
    EXPECT_EQ(items.size(), rows.size());
    if (!items.empty()) {
        EXPECT_EQ(*items.rbegin(), static_cast<int>(rows.size()) - 1);
    }
    EXPECT_GE(v->Grid().GetItemCount(), 50);
}

}  // namespace

namespace {

// Quotes keep coming while the user changes the shown columns again and again: every cell
// under every heading holds that column's own value, during the change and after it.
TEST_F(MarketViewTest, ColumnChangesWhileQuotesFlowKeepEveryValueUnderItsHeading) {
    CMarketView* v = Open();
    ASSERT_NE(v, nullptr);
    v->AddSymbol("USIBM", 0);
    v->AddSymbol("USMSFT", 0);
    // Each field of IBM has its own value, the same in every message.
    const std::vector<std::pair<int, std::string>> ibm = {{2, "170.10"}, {3, "175.59"}, {4, "169.20"}, {5, "171.30"},
                                                           {6, "172.40"}, {7, "172.39"}, {8, "172.41"}, {12, "180.44"},
                                                           {13, "120.15"}};
    // Fills both rows before the feeder starts, so there is a value under each heading from the
    // first round on.
    Feed(v, {Level1("USIBM", ibm, true), MsftSnapshot()});
    // The feeder repeats these same values, so a cell with a different number can come only from
    // another column, not from a newer quote.
    const std::map<int, std::string> expected = {{kMvOpen, "170.10"}, {kMvHi, "175.59"}, {kMvLow, "169.20"},
                                                 {kMvPreCls, "171.30"}, {kMvLast, "172.40"}, {kMvBid, "172.39"},
                                                 {kMvAsk, "172.41"}, {kMvYrHigh, "180.44"}, {kMvYrLow, "120.15"}};
    // Accepts the value as sent or with two more zeros, so "170.10" matches "170.1000". A column
    // that is hidden in the current round counts as correct.
    auto same = [](const std::string& cell, const std::string& value) {
        return cell == value || cell == value + "00" || cell == "<hidden>";
    };

    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int n = 0; !done.load(); ++n)
            dispatcher_.DispatchFrame('1', n % 2 ? Level1("USIBM", ibm, false) : Field('E', "USIBM", "175.59"));
    });
    // Waits until quotes are really flowing, so the first layout change already competes with the
    // worker.
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->Applied() > 20; }));
    // These columns stand between others in the table, so switching them shifts the positions of
    // those behind them.
    const uint32_t boxes[] = {IDC_SC_OPEN, IDC_SC_PRE_CLS, IDC_SC_NAME, IDC_SC_CHANGE_CLOSE, IDC_SC_VOLUME};
    for (int round = 0; round < 12; ++round) {
        dialogAction_ = [&](pf::Dialog& d) {
            // The parity of round plus id flips each of the five boxes from one round to the next,
            // and the ids' own parity decides which start out shown.
            for (uint32_t id : boxes) d.CheckDlgButton(static_cast<int>(id), (round + static_cast<int>(id)) % 2);
            d.ClickDlgButton(pf::IDOK);
        };
        Command(v, ID_MV_COLUMNS);
        dialogAction_ = nullptr;
        const int item = Row(v, "USIBM").m_nListRow;
        // Checked while the feeder is still running: the rebuilt grid must be right at once, not
        // after later quotes have overwritten it.
        for (const auto& [column, value] : expected)
            EXPECT_TRUE(same(Cell(v, item, column), value))
                << "round " << round << ": column " << column << " shows " << Cell(v, item, column);
        loop_.PumpPending();
    }
    done.store(true);
    feeder.join();
    // The last queued messages were applied to the final layout, so the values are compared once
    // more when nothing is moving.
    WaitApplied(v);
    const int item = Row(v, "USIBM").m_nListRow;
    for (const auto& [column, value] : expected) EXPECT_TRUE(same(Cell(v, item, column), value)) << column;
}

}  // namespace
