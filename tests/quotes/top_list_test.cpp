// The top lists window: the dispatcher's refresh after the AMEX price losers' last row, the
// panes, the change colours by column title, the document's name and file, and windows opened
// and closed while refreshes come from the dispatcher's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/MarketData.h"
#include "net/ServiceHooks.h"
#include "platform/archive/Archive.h"
#include "platform/ui/Input.h"
#include "quotes/QuoteKinds.h"
#include "quotes/TimeAndSale.h"
#include "quotes/TopListCtrl.h"
#include "quotes/TopTenView.h"
#include "quotes/TopTenViewDoc.h"
#include "res/ids/TopList.h"
#include "shell/LinkRegistry.h"
#include "shell/WindowLinks.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

// A 'T' row of the main server.
std::string Row(char list, char market, int row, const std::string& symbol, const std::string& change = "0.10") {
    CTopListMsg m;
    m.list = list;
    m.row = row;
    m.market = market;
    m.symbol = symbol;
    m.texts = {"09:31", "10.00", change, change + "%", "1200"};
    return *ComposeTopList(m);
}

// ---------------------------------------------------------------- the document

// The defaults, byte by byte.
std::vector<uint8_t> DefaultBytes() {
    std::vector<uint8_t> b;
    auto i32 = [&b](int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    b.push_back(128);  // character set
    b.push_back(2);    // clip precision
    i32(0);            // escapement
    const uint8_t face[] = {0x82, 0x6c, 0x82, 0x72, 0x20, 0x82, 0x6f, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4e};
    b.insert(b.end(), std::begin(face), std::end(face));
    b.resize(b.size() + 32 - sizeof face, 0);
    i32(-12);          // height
    b.push_back(0);    // italic
    i32(0);            // orientation
    b.push_back(3);    // output precision
    b.push_back(0x32); // pitch and family
    b.push_back(1);    // quality
    b.push_back(0);    // strike-out
    b.push_back(0);    // underline
    i32(400);          // weight
    i32(0);            // width
    for (int32_t c : {0x000000, 0x808080, 0xBEEDFF, 0xC0C0C0, 0x008000, 0x0000FF}) i32(c);
    i32(2);            // alternation period
    i32(1);            // panes
    i32(-1);           // link id
    i32(0);            // always on top
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 10; ++k) i32(k);
    for (int k = 0; k < 12; ++k) i32(70);
    return b;
}

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

TEST(TopTenViewDoc, WritesTheDefaultsByteForByteAndReadsAHandBuiltFile) {
    CTopTenViewDoc doc;
    const std::vector<uint8_t> fixture = DefaultBytes();
    ASSERT_EQ(fixture.size(), 228u);
    EXPECT_EQ(doc.StoreToBytes(), fixture);

    // Offsets: the font is 60 bytes, then six colours, period 84, panes 88, link 92, top 96,
    // left order 100, right order 140, widths 180.
    std::vector<uint8_t> bytes = fixture;
    PutInt(bytes, 60 + 4 * 5, 0x00FF00FF);   // down colour
    PutInt(bytes, 84, 3);
    PutInt(bytes, 88, 2);
    PutInt(bytes, 92, 7);
    PutInt(bytes, 96, 1);
    PutInt(bytes, 140, 4);                   // right order starts 4 ...
    PutInt(bytes, 140 + 4 * 4, 0);           // ... and has 0 where 4 was
    PutInt(bytes, 180 + 4 * 11, 95);         // the right list's last width
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(bytes, &err)) << err;
    const CTopTenDocData& d = doc.Data();
    EXPECT_EQ(d.downColor, 0x00FF00FFu);
    EXPECT_EQ(d.altPeriod, 3);
    EXPECT_EQ(d.paneCount, 2);
    EXPECT_EQ(d.linkId, 7);
    EXPECT_EQ(d.alwaysOnTop, 1);
    EXPECT_EQ(doc.HeaderOrder(1, 6), (std::vector<int>{4, 1, 2, 3, 0, 5}));
    EXPECT_EQ(doc.HeaderOrder(0, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.widths[11], 95);
    EXPECT_EQ(doc.StoreToBytes(), bytes) << "what was read writes back the same bytes";

    // Values the window cannot use: period 0 would divide, a pane count other than 1 or 2.
    std::vector<uint8_t> odd = fixture;
    PutInt(odd, 84, 0);
    PutInt(odd, 88, 5);
    ASSERT_TRUE(doc.LoadFromBytes(odd, &err));
    EXPECT_EQ(doc.Data().altPeriod, 1);
    EXPECT_EQ(doc.Data().paneCount, 1);

    // Short or long files are refused whole; the document keeps what it had.
    ASSERT_TRUE(doc.LoadFromBytes(bytes, &err));
    for (size_t cut : {size_t{0}, size_t{59}, size_t{227}}) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(doc.LoadFromBytes(shorter, &err)) << cut;
        EXPECT_FALSE(err.empty());
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(doc.LoadFromBytes(longer, &err));
    EXPECT_EQ(doc.StoreToBytes(), bytes);
}

TEST(TopTenViewDoc, NamesNewWindowsTopListThenTopTenWithTheNextNumbers) {
    auto usedOf = [](std::vector<std::string> names) {
        return [names](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    };
    EXPECT_EQ(CTopTenView::NewDocumentName(0, usedOf({})), "TopList1");
    EXPECT_EQ(CTopTenView::NewDocumentName(4, usedOf({"TopList1", "TopTen6"})), "TopList5");
    EXPECT_EQ(CTopTenView::NewDocumentName(1, usedOf({"TopList2"})), "TopTen3");
    EXPECT_EQ(CTopTenView::NewDocumentName(1, usedOf({"TopList2", "TopTen3", "TopTen4"})), "TopTen5");
    // "TopList" is tried once only, at slot + 1.
    EXPECT_EQ(CTopTenView::NewDocumentName(0, usedOf({"TopList1", "TopTen2"})), "TopTen3");
}

// ---------------------------------------------------------------- the window

class TopListTest : public test_support::DataWindowTest {
protected:
    TopListTest() : DataWindowTest(31829, "TopListTest") {}
    void RegisterKinds() override {
        g_TopLists.Clear();
        RegisterQuoteKinds();
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_TopLists.Clear();
        SetQuoteWindowService(nullptr);
    }

    static CTopTenView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TopList);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTopTenView*>(reg.WindowAtLocked(slot));
    }
    CTopTenView* Open(const std::string& path = {}) {
        std::vector<CTopTenView*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        const int opened = path.empty() ? OpenNewWindow("TopList") : OpenWindowFile("TopList", path);
        if (opened != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CTopTenView* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    static void Close(CTopTenView* v) { v->GetDocument()->OnCloseDocument(); }

    void Dispatch(const std::string& frame) { ASSERT_TRUE(dispatcher_.DispatchFrame('1', frame)); }
    // Rows 0..19 of a list, symbols <prefix><row>.
    void DispatchList(char list, char market, const std::string& prefix, int lastRow = 19) {
        for (int r = 0; r <= lastRow; ++r) Dispatch(Row(list, market, r, prefix + std::to_string(r)));
    }
    static void PickList(CTopTenView* v, int pane, int listNumber) { v->Combo(pane).PickItem(listNumber); }

    CPutDataToWindowThread dispatcher_;
};

TEST_F(TopListTest, StoredRowsRefreshNoWindowBeforeTheAmexPriceLosersLastRowThenBothPanes) {
    CTopTenView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetPaneCount(), 1);
    EXPECT_EQ(v->Combo(0).GetLBText(10), "AMEX  PerCentage Gainers");
    EXPECT_EQ(v->Combo(1).GetLBText(10), "AMEX Percentage Gainers");
    EXPECT_EQ(v->List(0).GetItemCount(), 20);
    EXPECT_EQ(v->List(0).GetItemText(0, 0), "") << "20 empty rows before any top-list message";

    v->SendMessage(pf::WM_COMMAND, ID_TL_TWO_TABLES, 0);
    EXPECT_EQ(v->GetPaneCount(), 2);
    EXPECT_TRUE(v->List(1).IsWindowVisible());
    PickList(v, 1, 14);   // "AMEX Top Volumes"
    EXPECT_EQ(v->GetListNumber(1), 14);

    // Left: NASDAQ NNM percentage gainers (list 0); right: AMEX top volumes. Every row of both,
    // and the AMEX price losers but their last row: nothing moves on screen.
    DispatchList('G', 'Q', "QG");
    DispatchList('V', 'A', "AV");
    DispatchList('S', 'A', "AS", 18);
    loop_.PumpPending();
    EXPECT_EQ(v->Refreshes(), 0u);
    EXPECT_EQ(v->List(0).GetItemText(0, 0), "");
    EXPECT_EQ(v->List(1).GetItemText(19, 0), "");

    Dispatch(Row('S', 'A', 19, "AS19"));
    ASSERT_TRUE(PumpUntil([&] { return v->Refreshes() == 1; }));
    EXPECT_EQ(v->List(0).GetItemText(0, 0), "QG0");
    EXPECT_EQ(v->List(0).GetItemText(19, 0), "QG19");
    EXPECT_EQ(v->List(0).GetItemText(3, 1), "09:31");
    EXPECT_EQ(v->List(0).GetItemText(3, 5), "1200");
    EXPECT_EQ(v->List(1).GetItemText(19, 0), "AV19");

    // A combo change fills from the table at once; the other pane keeps its list.
    PickList(v, 0, 13);   // "AMEX Price Losers"
    EXPECT_EQ(v->List(0).GetItemText(19, 0), "AS19");
    // One pane hides the right list and keeps its choice for the way back.
    v->SendMessage(pf::WM_COMMAND, ID_TL_ONE_TABLE, 0);
    EXPECT_FALSE(v->List(1).IsWindowVisible());
    EXPECT_EQ(v->GetTopTenDoc()->Data().paneCount, 1);
    v->SendMessage(pf::WM_COMMAND, ID_TL_TWO_TABLES, 0);
    EXPECT_EQ(v->GetListNumber(1), 14);
    EXPECT_EQ(v->List(1).GetItemText(0, 0), "AV0");
}

TEST_F(TopListTest, TwoPanesAreLaidOutSideBySide) {
    CTopTenView* v = Open();
    ASSERT_NE(v, nullptr);
    v->OnTwoTables();
    v->LayoutPanes(400, 300);
    auto rectOf = [v](pf::Wnd& w) {
        pf::RECT r = w.GetWindowRect();
        v->ScreenToClient(&r);
        return r;
    };
    // M = 400 / 2 - 2 = 198.
    EXPECT_EQ(rectOf(v->Combo(0)), (pf::RECT{2, 0, 198, 20}));
    EXPECT_EQ(rectOf(v->Combo(1)), (pf::RECT{194, 0, 398, 20}));
    EXPECT_EQ(rectOf(v->List(0)), (pf::RECT{2, 21, 198, 300}));
    EXPECT_EQ(rectOf(v->List(1)), (pf::RECT{194, 21, 398, 300}));
    v->OnOneTable();
    v->LayoutPanes(400, 300);
    EXPECT_EQ(rectOf(v->List(0)), (pf::RECT{2, 21, 398, 300}));
    EXPECT_FALSE(v->Combo(1).IsWindowEnabled());
}

TEST_F(TopListTest, ChangeColoursFollowTheChTitlesAfterAColumnDragAndRowsAlternate) {
    CTopTenView* v = Open();
    ASSERT_NE(v, nullptr);
    DispatchList('S', 'A', "X");
    Dispatch(Row('S', 'A', 0, "DOWN", "-0.15"));
    Dispatch(Row('S', 'A', 1, "UP", "0.25"));
    PickList(v, 0, 13);   // AMEX price losers, filled from the table
    ASSERT_EQ(v->List(0).GetItemText(0, CTopListCtrl::kColChange), "-0.15");

    const CTopTenDocData defaults;
    CTopListCtrl& list = v->List(0);
    auto colourOf = [&](int item, int column) {
        const std::vector<pf::ListRow> rows = list.GetRows(item, 1);
        return rows.empty() ? pf::CLR_DEFAULT : rows[0].cells[static_cast<size_t>(column)].textColor;
    };
    auto check = [&](const char* when) {
        EXPECT_EQ(colourOf(0, CTopListCtrl::kColChange), defaults.downColor) << when;
        EXPECT_EQ(colourOf(0, CTopListCtrl::kColPercent), defaults.downColor) << when;
        EXPECT_EQ(colourOf(1, CTopListCtrl::kColChange), defaults.upColor) << when;
        EXPECT_EQ(colourOf(0, CTopListCtrl::kColLast), defaults.textColor) << when;
        EXPECT_EQ(colourOf(0, CTopListCtrl::kColSymbol), defaults.textColor) << when;
    };
    check("as opened");

    // The user drags "Ch" to the front and "%Ch" to the end: the list tells the window.
    const std::vector<int> dragged = {3, 0, 1, 2, 5, 4};
    ASSERT_TRUE(list.SetColumnOrderArray(dragged));
    v->SendMessage(WM_COLUMN_ORDER, 0, 0);
    check("after the drag");
    const auto& stored = v->GetTopTenDoc()->Data().leftOrder;
    EXPECT_EQ(std::vector<int>(stored.begin(), stored.begin() + 6), dragged);

    // Rows 0, 2, 4, ... take the alternate background with N = 2; with N = 3 rows 0, 3, 6.
    auto backOf = [&](int item) { return list.GetRows(item, 1).at(0).cells[2].bkColor; };
    EXPECT_EQ(backOf(0), defaults.altRowBackColor);
    EXPECT_EQ(backOf(1), defaults.rowBackColor);
    EXPECT_EQ(backOf(2), defaults.altRowBackColor);
    list.SetAltRowPeriod(3);
    EXPECT_EQ(backOf(2), defaults.rowBackColor);
    EXPECT_EQ(backOf(3), defaults.altRowBackColor);
    list.SetAltRowPeriod(0);   // guarded: every row alternate, no division by zero
    EXPECT_EQ(backOf(1), defaults.altRowBackColor);
}

// A double-click passes the row's symbol as "US" + symbol to the window's group; an empty row
// passes nothing.
TEST_F(TopListTest, ADoubleClickedRowGoesToTheLinkGroup) {
    CTopTenView* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(OpenNewWindow("TimeOfSale"), 1);
    CTimeAndSaleView* member = nullptr;
    {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TimeOfSale);
        pf::CsGuard g(reg.Lock());
        member = dynamic_cast<CTimeAndSaleView*>(reg.WindowAtLocked(0));
    }
    ASSERT_NE(member, nullptr);
    LinkWindows(LinkIdOf(v), LinkIdOf(member), "", CTimeAndSaleView::kKindName);

    Dispatch(Row('G', 'Q', 0, "MSFT"));
    PickList(v, 0, 1);
    PickList(v, 0, 0);
    CTopListCtrl& list = v->List(0);
    pf::InputInjector in;
    auto rowPoint = [&](int item) {
        pf::RECT r{};
        EXPECT_TRUE(list.GetItemRect(item, &r, pf::LVIR_BOUNDS));
        return pf::POINT{r.left + 10, (r.top + r.bottom) / 2};
    };
    in.DoubleClick(&list, rowPoint(5));
    loop_.PumpPending();
    EXPECT_EQ(member->GetSymbol(), "") << "an empty row";
    in.DoubleClick(&list, rowPoint(0));
    loop_.PumpPending();
    EXPECT_EQ(member->GetSymbol(), "USMSFT");
}

TEST_F(TopListTest, ANewWindowFallsBackToTopTenWhenItsTopListNameIsTaken) {
    // A file named for slot 2 opens in slot 1; the next new window (slot 2) cannot be "TopList2".
    {
        CTopTenViewDoc doc;
        ASSERT_TRUE(doc.WriteToFile((dir_ / "data" / "TopList2.top").string()));
    }
    CTopTenView* first = Open((dir_ / "data" / "TopList2.top").string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWindowName(), "TopList2");
    CTopTenView* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetRegistrySlot(), 1);
    EXPECT_EQ(second->GetWindowName(), "TopTen3");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "TopTen3.top"));
    EXPECT_EQ(GetWindowRegistry(WindowKind::TopList).GetName(1), "TopTen3");
    CTopTenView* third = Open();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetWindowName(), "TopList3");
}

// The dispatcher refreshes from its own thread while the user opens and closes windows: no
// deadlock, no refresh reaches a closed window, and an open one still refreshes afterwards.
TEST_F(TopListTest, WindowsOpenAndCloseWhileTheDispatcherRefreshes) {
    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    std::thread dispatcher([&] {
        CPutDataToWindowThread worker;
        while (!stop.load()) {
            for (int r = 0; r <= 19; ++r) worker.DispatchFrame('1', Row('S', 'A', r, "S" + std::to_string(cycles.load())));
            cycles.fetch_add(1);
        }
    });
    std::vector<CTopTenView*> open;
    for (int round = 0; round < 30; ++round) {
        CTopTenView* v = Open();
        ASSERT_NE(v, nullptr);
        open.push_back(v);
        const int seen = cycles.load();
        ASSERT_TRUE(PumpUntil([&] { return cycles.load() > seen + 1; }));
        loop_.PumpPending();
        if (round % 3 != 2) {
            Close(open.front());
            open.erase(open.begin());
        }
    }
    ASSERT_FALSE(open.empty());
    CTopTenView* last = open.back();
    PickList(last, 0, 13);
    const uint64_t before = last->Refreshes();
    ASSERT_TRUE(PumpUntil([&] { return last->Refreshes() > before; }));
    stop.store(true);
    dispatcher.join();
    loop_.PumpPending();
    EXPECT_FALSE(last->List(0).GetItemText(19, 0).empty());
}

}  // namespace
