// The ADAP book: the five-level grid, the level and snapshot messages, the window's symbol
// changes and subscriptions with frames through the dispatcher, and its ".ada" document.
#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/ADAP.h"
#include "books/ADAPDoc.h"
#include "books/ADAPFeed.h"
#include "books/ADAPKind.h"
#include "books/AdapListCtrl.h"
#include "books/BookColorDlg.h"
#include "net/Dispatcher.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/base/File.h"
#include "platform/threads/Event.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/books/ListTestUtil.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/DropOrders.h"
#include "tests/support/SendQueueDrain.h"

namespace {

namespace fs = std::filesystem;

// Wraps a body in the start byte 0x01 and the end byte 0x03. The same framing serves both
// directions here: messages given to the feed and the dispatcher, and the requests expected in the
// send queue.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// The level cells of one row: bid price, bid depth, ask price, ask depth.
std::vector<std::string> Row(const CAdapListCtrl& grid, int row) {
    // Columns 2 to 5 hold the level data; column 0 has zero width and column 1 holds the "1st" to
    // "5th" label, so neither takes part in the comparisons.
    return {grid.GetCellText(row, 2), grid.GetCellText(row, 3), grid.GetCellText(row, 4), grid.GetCellText(row, 5)};
}
const std::vector<std::string> kBlank{"", "", "", ""};

// ---------------------------------------------------------------- grid

using AdapGridTest = bookstest::ListWindowTest;

// Walks the grid from its freshly set up state through a recolour, a write and a clear. Row 5 is
// checked as the first row past the levels: no label and the default colour.
TEST_F(AdapGridTest, FiveLabelledColouredLevelsInAHundredRows) {
    CAdapListCtrl grid;
    ASSERT_TRUE(grid.Create(&parent_, pf::MakeRect(0, 0, 580, 880), 300, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
    grid.SetupColumns();
    EXPECT_EQ(grid.GetItemCount(), CAdapListCtrl::kRows);
    ASSERT_EQ(grid.GetColumnCount(), CAdapListCtrl::kColumns);
    EXPECT_EQ(grid.GetColumnWidth(0), 0);
    const char* labels[] = {"1st", "2nd", "3rd", "4th", "5th"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(grid.GetCellText(row, 1), labels[row]);
        EXPECT_EQ(grid.GetRowColor(row), CAdapListCtrl::kDefaultLevelColors[row]);
    }
    EXPECT_EQ(grid.GetCellText(5, 1), "");
    EXPECT_EQ(grid.GetRowColor(5), pf::CLR_DEFAULT);

    // The presenter's read path: every cell of a level row painted with its level colour.
    grid.SetLevelColor(2, pf::RGB(1, 2, 3));
    // Side 'A' lands in columns 4 and 5, as the painted cells below show. The text is stored as
    // given; the four decimals are already in the argument.
    ASSERT_TRUE(grid.SetLevel(2, 'A', "10.5000", "900"));
    const std::vector<pf::ListRow> rows = grid.GetRows(0, 7);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[2].cells[4].text, "10.5000");
    EXPECT_EQ(rows[2].cells[5].text, "900");
    EXPECT_EQ(rows[2].cells[1].bkColor, pf::RGB(1, 2, 3));
    EXPECT_EQ(rows[2].cells[5].bkColor, pf::RGB(1, 2, 3));
    // Row 6 lies beyond the five levels, so the colour set for level 2 must not spill over into
    // it.
    EXPECT_NE(rows[6].cells[1].bkColor, pf::RGB(1, 2, 3));

    // Outside the five levels and the two sides nothing is written.
    EXPECT_FALSE(grid.SetLevel(5, 'B', "1", "1"));
    // Refused calls return false. Level 5 is one past the last row, -1 is below the first, and 'S'
    // is neither 'B' nor 'A'.
    EXPECT_FALSE(grid.SetLevel(-1, 'B', "1", "1"));
    EXPECT_FALSE(grid.SetLevel(0, 'S', "1", "1"));
    grid.ClearLevels();
    for (int row = 0; row < 5; ++row) EXPECT_EQ(Row(grid, row), kBlank);
}

TEST_F(AdapGridTest, OnlyTheFiveSizedColumnsTakeAWidthChange) {
    CAdapListCtrl grid;
    ASSERT_TRUE(grid.Create(&parent_, pf::MakeRect(0, 0, 580, 880), 300, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
    grid.SetupColumns();
    // The values sit on both sides of each limit: 1 and 5 are the first and last columns that
    // accept a width, while 0 and 6 are their refused neighbours and 15 lies well beyond.
    for (int col : {0, 1, 5, 6, 15}) {
        SCOPED_TRACE(col);
        pf::NMHEADER nm;
        // The notification is built by hand and sent to the grid as its parent window, which is
        // how a header asks before it changes an item.
        nm.hdr.code = pf::HDN_ITEMCHANGINGW;
        nm.iItem = col;
        // A refused change answers 1 before the header applies it.
        const bool refused = grid.SendMessage(pf::WM_NOTIFY, 0, reinterpret_cast<pf::LPARAM>(&nm)) == 1;
        EXPECT_EQ(refused, col == 0 || col >= 6);
    }
}

// ---------------------------------------------------------------- message handling

struct FeedProbe {
    // The grid is never created as a window here; its cell texts can be written and read without
    // one. It is declared before the feed that holds its address, so it is destroyed after it.
    CAdapListCtrl grid;
    CADAPFeed feed;
    std::vector<std::string> broadcasts, dropped, errors;
    int repaints = 0;
    FeedProbe() {
        CADAPFeed::Hooks h;
        // Each hook captures this and records its argument, so tests can compare exact calls and
        // their number. A copied or moved probe would leave the hooks writing into the old object.
        h.broadcast = [this](const std::string& s) { broadcasts.push_back(s); };
        h.dropSymbol = [this](const std::string& s) { dropped.push_back(s); };
        h.showError = [this](const std::string& s) { errors.push_back(s); };
        h.repaint = [this] { ++repaints; };
        feed.Attach(&grid, h);
    }
    // Handles one message at once on the test thread, bypassing the ring, so the grid can be read
    // as soon as the call returns.
    void Handle(const std::string& body) {
        const std::string m = F(body);
        feed.Handle(m.data(), static_cast<int>(m.size()));
    }
    // Offers a message to the ring only; the result tells whether it was accepted. Nothing in the
    // probe takes it out again, so a test that wants it handled must drain the ring itself.
    bool Intake(const std::string& body) {
        const std::string m = F(body);
        return feed.Intake(m.data(), static_cast<int>(m.size()));
    }
};

// Level updates behind the snapshot overflow the ring: the snapshot's rows and its end are
// kept, so the window stops waiting and shows the book.
TEST(AdapFeedTest, TheSnapshotSurvivesAFullRingOfUpdatesBehindIt) {
    FeedProbe p;
    p.feed.BeginSymbol("USMSFT");
    // Two rows and the end marker "@" go in first, so they are the oldest entries when the ring
    // overflows. Each must be accepted, or the rest of the test would prove nothing.
    for (const char* m : {"GBUSMSFT,\x05,10.5,100", "GAUSMSFT,\x05,10.6,200", "GBUSMSFT,@,,"}) ASSERT_TRUE(p.Intake(m));
    // The result is not checked, because the loop is meant to fill the ring until updates are
    // lost; the dropped count on the next line proves that it did.
    for (int i = 0; i < 1500; ++i) p.Intake("8BUSMSFT,x\x09,10.1,500");
    EXPECT_GT(p.feed.Ring()->GetStats().droppedMarketData, 0u);
    std::string m;
    while (p.feed.Ring()->Take(m)) p.feed.Handle(m.data(), static_cast<int>(m.size()));
    // False only if the end marker came out of the ring, so this is the check that the marker
    // itself was kept and not just the rows before it.
    EXPECT_FALSE(p.feed.SnapshotAwaited());
    EXPECT_EQ(Row(p.grid, 0), (std::vector<std::string>{"10.5000", "100", "10.6000", "200"}));
    // Level byte 9 is row 9 - 5 = 4. This bid comes from the updates, so at least one of them got
    // through beside the snapshot.
    EXPECT_EQ(Row(p.grid, 4), (std::vector<std::string>{"10.1000", "500", "", ""}));
}

TEST(AdapFeedTest, LevelUpdatesWriteTheirRowAndSideAndAZeroSizeEmptiesIt) {
    FeedProbe p;
    // Level bytes valued 5..9 are the second character of the level field.
    p.Handle("8BUSMSFT,x\x05,10.5,100");
    // The row is the byte's value less 5: 9 writes row 4 here, and 7 on the next line writes row
    // 2. Prices are shown with four decimals, so 11.25 becomes "11.2500".
    p.Handle("8AUSMSFT,x\x09,11.25,300");
    p.Handle("8BUSMSFT,x\x07,10.3,700");
    EXPECT_EQ(Row(p.grid, 0), (std::vector<std::string>{"10.5000", "100", "", ""}));
    EXPECT_EQ(Row(p.grid, 4), (std::vector<std::string>{"", "", "11.2500", "300"}));
    EXPECT_EQ(Row(p.grid, 2), (std::vector<std::string>{"10.3000", "700", "", ""}));
    // A bid of size 0 on the third level empties its bid cells only.
    p.Handle("8AUSMSFT,x\x07,10.4,50");
    // The price 10.3 in this message is not written: size 0 blanks both bid cells, and the ask of
    // 10.4 for 50 set just before stays in place.
    p.Handle("8BUSMSFT,x\x07,10.3,0");
    EXPECT_EQ(Row(p.grid, 2), (std::vector<std::string>{"", "", "10.4000", "50"}));
    // The symbol is not compared for level updates.
    p.Handle("8BUSOTHER,x\x06,9,1");
    // Byte 6 is row 1. The feed has not been given a symbol in this test, and the update for
    // USOTHER is still written.
    EXPECT_EQ(Row(p.grid, 1), (std::vector<std::string>{"9.0000", "1", "", ""}));
    EXPECT_EQ(p.feed.GetCounters().droppedLevel, 0u);
}

TEST(AdapFeedTest, LevelBytesOutsideFiveToNineAndUnreadableMessagesAreDroppedAndCounted) {
    FeedProbe p;
    // Byte 4 is just below the range; the characters '5' and ':' have the values 53 and 58, far
    // above 9; 0xff would be negative in a signed char. The next entry has a one-byte level field,
    // so there is no second character, and the one after has an empty field.
    const char* bad[] = {"8BUSMSFT,x\x04,1,1", "8BUSMSFT,x5,1,1", "8BUSMSFT,x:,1,1", "8BUSMSFT,x\xff,1,1", "8BUSMSFT,\x05,1,1",
                         "8BUSMSFT,,1,1", "8"};
    for (const char* body : bad) p.Handle(body);
    // Of the seven bodies, the six that have a side count as bad levels; the lone "8" is counted
    // as malformed instead, hence the minus one.
    EXPECT_EQ(p.feed.GetCounters().droppedLevel, std::size(bad) - 1);
    EXPECT_EQ(p.feed.GetCounters().droppedMalformed, 1u);   // "8": not even a side
    // Another side writes nothing.
    p.Handle("8SUSMSFT,x\x05,1,1");
    for (int row = 0; row < 5; ++row) EXPECT_EQ(Row(p.grid, row), kBlank);
    // Snapshot rows: the first byte of the level field.
    p.feed.BeginSymbol("USMSFT");
    // Here byte 4 stands first in the field, where a snapshot row keeps its level, so it is
    // refused for its value and not for its position.
    p.Handle("GBUSMSFT,\x04,1,1");
    p.Handle("GBUSMSFT,:,1,1");
    // Six from the updates plus these two rows make eight, which is size 7 plus 1. The side 'S'
    // message in between therefore added nothing to this counter.
    EXPECT_EQ(p.feed.GetCounters().droppedLevel, std::size(bad) + 1);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(Row(p.grid, row), kBlank);
}

TEST(AdapFeedTest, SnapshotClearsOnceTakesOnlyItsSymbolAndEndsAtTheMarker) {
    FeedProbe p;
    // Old levels are put in rows 0 and 4, so that the later checks can tell a real clear of the
    // grid from a mere overwrite of the rows the snapshot fills.
    p.Handle("8BUSOLD,x\x05,1,1");
    p.Handle("8AUSOLD,x\x09,2,2");
    p.feed.BeginSymbol("USMSFT");
    // Marks the symbol as one to be broadcast when its snapshot arrives. Without this call the
    // first row would clear the grid but broadcast nothing, as the empty-snapshot test also relies
    // on.
    p.feed.SetBroadcastPending();
    // While the snapshot is awaited its rows are accepted. This one stays in the ring and does not
    // touch the grid, so the old bid is still there in the next check.
    EXPECT_TRUE(p.Intake("GBUSMSFT,\x05,10,100"));

    // A row of another symbol changes nothing, not even the pending clear.
    p.Handle("GBUSIBM,\x05,99,1");
    EXPECT_EQ(Row(p.grid, 0), (std::vector<std::string>{"1.0000", "1", "", ""}));
    EXPECT_EQ(p.feed.GetCounters().otherSymbol, 1u);
    EXPECT_TRUE(p.broadcasts.empty());

    // The first row clears the old levels and broadcasts once; a zero-size row changes nothing.
    p.Handle("GBUSMSFT,\x05,10,100");
    p.Handle("GAUSMSFT,\x06,10.1,0");
    p.Handle("GAUSMSFT,\x05,10.1,200");
    EXPECT_EQ(Row(p.grid, 0), (std::vector<std::string>{"10.0000", "100", "10.1000", "200"}));
    EXPECT_EQ(Row(p.grid, 1), kBlank);
    // The old ask in row 4 was not overwritten by any snapshot row, so only the clear can have
    // removed it.
    EXPECT_EQ(Row(p.grid, 4), kBlank);
    EXPECT_EQ(p.broadcasts, std::vector<std::string>{"USMSFT"});

    // The end marker keeps the rows (only a repaint) and closes the snapshot.
    p.Handle("GBUSMSFT,@,,");
    EXPECT_EQ(p.repaints, 1);
    EXPECT_EQ(Row(p.grid, 0), (std::vector<std::string>{"10.0000", "100", "10.1000", "200"}));
    EXPECT_FALSE(p.feed.SnapshotAwaited());
    EXPECT_FALSE(p.Intake("GBUSMSFT,\x06,9,9"));   // not queued after its end
    // After the end marker only the snapshot type 'G' is shut out; level updates of type '8' are
    // still accepted. Type '9' on the next line is not a message for this feed.
    EXPECT_TRUE(p.Intake("8BUSMSFT,x\x06,9,9"));
    EXPECT_FALSE(p.Intake("9BUSMSFT,1,1,1"));
    EXPECT_EQ(p.broadcasts.size(), 1u);
}

TEST(AdapFeedTest, AnEmptySnapshotClearsTheGridAtItsEnd) {
    FeedProbe p;
    p.Handle("8BUSOLD,x\x05,1,1");
    p.feed.BeginSymbol("USMSFT");
    // With no row before it, the marker finds the clear still pending and carries it out itself.
    // The repaint count stays 0 on this path, while a marker after rows counts 1.
    p.Handle("GBUSMSFT,@,,");
    EXPECT_EQ(Row(p.grid, 0), kBlank);
    EXPECT_EQ(p.repaints, 0);
    EXPECT_TRUE(p.broadcasts.empty());   // a symbol not typed is not broadcast
}

TEST(AdapFeedTest, RefusedSymbolsEndTheSnapshotDropTheSubscriptionAndReportTheirText) {
    struct Case {
        const char* marker;
        std::string text;
    };
    // One entry for each refusal marker: "*" for an unknown symbol and "$" for one that is not
    // permitted. Both texts quote the full key, "US" prefix included.
    const Case cases[] = {
        {"*", "'USXYZ' シンボルが見つかりません..(ADAP)"},
        {"$", "このシンボルのデータは許可されていません 'USXYZ'.(ADAP)"},
    };
    res::RegisterAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        FeedProbe p;
        // Leaves a level of the earlier book in the grid, so the blank row at the end shows that a
        // refusal also carries out the pending clear.
        p.Handle("8BUSXYZ,x\x05,1,1");
        p.feed.BeginSymbol("USXYZ");
        p.Handle(std::string("GBUSXYZ,") + c.marker + ",,");
        EXPECT_EQ(p.errors, std::vector<std::string>{c.text});
        EXPECT_EQ(p.dropped, std::vector<std::string>{"USXYZ"});
        EXPECT_FALSE(p.feed.SnapshotAwaited());
        EXPECT_FALSE(p.feed.ClearPending());
        EXPECT_EQ(Row(p.grid, 0), kBlank);
    }
}

// ---------------------------------------------------------------- document

void Le32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A new window's document with symbol "USMSFT", written out by hand.
std::vector<uint8_t> DefaultFileBytes() {
    std::vector<uint8_t> b = {6, 'U', 'S', 'M', 'S', 'F', 'T'};
    b.push_back(128);   // character set
    b.push_back(2);     // clip precision
    Le32(b, 0);         // escapement
    // "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
    const uint8_t face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    b.insert(b.end(), std::begin(face), std::end(face));
    b.insert(b.end(), 32 - sizeof face, 0);
    Le32(b, -12);       // height
    b.push_back(0);     // italic
    Le32(b, 0);         // orientation
    b.push_back(3);     // output precision
    b.push_back(0x32);  // pitch and family
    b.push_back(1);     // quality
    b.push_back(0);     // strike-out
    b.push_back(0);     // underline
    Le32(b, 400);       // weight
    Le32(b, 0);         // width
    Le32(b, -1);        // link id
    Le32(b, 0);         // always on top
    // Five widths, for grid columns 1 to 5: the width at index 0 belongs to column 1.
    for (int w : {60, 70, 70, 70, 70}) Le32(b, w);
    for (pf::COLORREF c : CAdapListCtrl::kDefaultLevelColors) Le32(b, static_cast<int32_t>(c));
    // Fifty column order entries, each column in its own place by default.
    for (int i = 0; i < 50; ++i) Le32(b, i);
    return b;
}

TEST(AdapDocTest, BytesAreTheHandBuiltFileAndReadBack) {
    CADAPDoc doc;
    doc.SetSymbol("USMSFT");
    const std::vector<uint8_t> expected = DefaultFileBytes();
    // Comparing whole files pins the stored format. A reader and writer changed together would
    // still pass the round trip below, but not this line.
    EXPECT_EQ(doc.StoreToBytes(), expected);

    CADAPDoc changed;
    changed.SetSymbol("FRABC");
    pf::LogFont lf = changed.GetFont();
    lf.faceName = "Arial";
    lf.height = -15;
    lf.italic = 1;
    changed.SetFont(lf);
    changed.SetLinkId(77);
    changed.SetAlwaysOnTop(1);
    changed.SetColumnWidth(4, 33);
    changed.SetLevelColor(3, pf::RGB(9, 8, 7));
    // The two calls swap entries 0 and 2, so the order still names each column once.
    changed.SetColumnOrder(0, 2);
    changed.SetColumnOrder(2, 0);
    CADAPDoc back;
    ASSERT_TRUE(back.LoadFromBytes(changed.StoreToBytes()));
    // Comparing the stored bytes covers each field at once; the getters after it show that the
    // values also landed in the right members.
    EXPECT_EQ(back.StoreToBytes(), changed.StoreToBytes());
    EXPECT_EQ(back.GetFont(), lf);
    EXPECT_EQ(back.GetSymbol(), "FRABC");
    EXPECT_EQ(back.GetColumnOrder(2), 0);
}

TEST(AdapDocTest, TruncatedOrOverlongFilesAreRefusedAsAWhole) {
    const std::vector<uint8_t> whole = DefaultFileBytes();
    CADAPDoc doc;
    doc.SetSymbol("USKEEP");
    // Cut inside the symbol, the face, the link id and the last order entry; one byte extra.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{20}, size_t{62}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(std::span(whole.data(), cut), &err));
        EXPECT_FALSE(err.empty());
    }
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(doc.LoadFromBytes(longer));
    // The old symbol has survived all the refused loads, and the same document then accepts a
    // whole file, so a refusal leaves nothing behind that blocks a later load.
    EXPECT_EQ(doc.GetSymbol(), "USKEEP");
    EXPECT_TRUE(doc.LoadFromBytes(whole));
    EXPECT_EQ(doc.GetSymbol(), "USMSFT");
}

// ---------------------------------------------------------------- the window

class AdapWindowTest : public test_support::DataWindowTest {
protected:
    AdapWindowTest() : DataWindowTest(31730, "AdapTest") {}
    void RegisterKinds() override {
        SetWindowKindFactories(WindowKind::ADAP, AdapKindFactories());
        ResetServiceHooks();
    }

    // The registry lock covers the slot lookup only. The returned pointer is used after it is
    // released, which holds because the tests open and close these windows themselves. An empty
    // slot gives null.
    static CADAP* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::ADAP);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CADAP*>(reg.WindowAtLocked(slot));
    }
    // Finds the new window by comparing the ten slots before and after, since the slot it gets
    // depends on which windows are already open. Returns null if opening fails or no slot changed.
    CADAP* Open() {
        std::vector<CADAP*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        if (OpenNewWindow("ADAP") != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (InSlot(i) != nullptr && InSlot(i) != before[static_cast<size_t>(i)]) return InSlot(i);
        return nullptr;
    }
    // Picks the window by its document's path and not by its slot, so it also works with other
    // windows open. The document pointer is checked because a window may have none.
    CADAP* OpenFile(const std::string& path) {
        if (OpenWindowFile("ADAP", path) != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CADAP* w = InSlot(i))
                if (w->GetAdapDoc() != nullptr && w->GetAdapDoc()->GetFilePath() == path) return w;
        return nullptr;
    }
    // Closes by way of the document, as the tests have no further use for the window. The pointer
    // must not be used after this call.
    static void Close(CADAP* w) { w->GetDocument()->OnCloseDocument(); }

    // A failed ASSERT here ends only this helper: the remaining frames are skipped, but the
    // calling test goes on.
    void Dispatch(const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f)) << f;
    }
    // Gives 0 both when nobody subscribes to the symbol and when this window is not among its
    // subscribers. The lock is held until the mask is read, because the list belongs to the shared
    // table.
    static uint32_t MaskOf(const char* symbol, const CFormViewUpdateWnd* w) {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find(symbol);
        return list != nullptr ? list->MaskOf(w) : 0;
    }

    CPutDataToWindowThread dispatcher_;
};

TEST_F(AdapWindowTest, FramesThroughTheDispatcherFillTheGrid) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SetSymbol("USMSFT", 0), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,6,1,USMSFT")});
    EXPECT_EQ(MaskOf("USMSFT", w), kSubAdapBook);

    // Bytes 5, 9 and 6 fill rows 0, 4 and 1. The closing frame has the character '3', value 51, as
    // its level, so it is dropped on purpose and serves as the sign that the frames before it are
    // done.
    Dispatch({F("GBUSMSFT,\x05,10.5,100"), F("GAUSMSFT,\x05,10.6,200"), F("GBUSMSFT,\x09,10.1,500"),
              F("GBUSIBM,\x06,1,1"), F("GBUSMSFT,@,,"), F("8AUSMSFT,x\x06,10.7,300"), F("8BUSMSFT,x3,1,1")});
    // The last frame is the one dropped: once it is counted, the others are in the grid.
    ASSERT_TRUE(PumpUntil([&] { return w->m_Feed.GetCounters().droppedLevel >= 1; }));
    EXPECT_EQ(Row(w->m_Grid, 0), (std::vector<std::string>{"10.5000", "100", "10.6000", "200"}));
    EXPECT_EQ(Row(w->m_Grid, 1), (std::vector<std::string>{"", "", "10.7000", "300"}));
    EXPECT_EQ(Row(w->m_Grid, 4), (std::vector<std::string>{"10.1000", "500", "", ""}));
    EXPECT_EQ(w->m_Feed.GetCounters().droppedLevel, 1u);
    EXPECT_EQ(w->m_Feed.GetCounters().otherSymbol, 0u);   // another symbol never reaches the window
    EXPECT_EQ(dispatcher_.Malformed(), 0u);
}

TEST_F(AdapWindowTest, ASymbolChangeLeavesTheOldSymbolEmptiesTheRingAndAsksForTheNew) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SetSymbol("USMSFT", 0), 1);
    test_support::DrainMainQueue();
    // Messages that wait in the ring when the symbol changes are forgotten.
    w->m_Feed.Stop();
    Dispatch({F("8BUSMSFT,x\x05,1,1"), F("8BUSMSFT,x\x06,1,1")});
    EXPECT_EQ(w->m_Feed.Pending(), 2);
    ASSERT_EQ(w->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(w->m_Feed.Pending(), 0);
    // The order matters: the old symbol is given up with "D" before the new one is asked for with
    // "A".
    EXPECT_EQ(test_support::DrainMainQueue(), (std::vector<std::string>{F("D,6,1,USMSFT"), F("A,6,1,USIBM")}));
    EXPECT_EQ(MaskOf("USMSFT", w), 0u);
    EXPECT_EQ(MaskOf("USIBM", w), kSubAdapBook);
    EXPECT_EQ(w->GetAdapDoc()->GetSymbol(), "USIBM");
    // A frame-breaking key is refused before anything changes.
    EXPECT_EQ(w->SetSymbol("US,X", 0), 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

// A feed handler held up inside the window cannot hold its close past the worker's time-out;
// the window is kept for the handler, which finishes once it is let go.
TEST_F(AdapWindowTest, AHandlerHeldInsideTheWindowCannotHoldItsCloseUpPastTheTimeOut) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SetSymbol("USMSFT", 0), 1);
    test_support::DrainMainQueue();
    // Manual-reset events stay set, so neither side misses a signal that was given before it began
    // to wait.
    pf::Event inside(pf::Event::ResetMode::Manual, false);
    pf::Event release(pf::Event::ResetMode::Manual, false);
    std::atomic<bool> closed{false};
    std::atomic<bool> done{false};
    bool closedWhileHeld = false;
    // These hooks replace the window's own. They refer to locals of this test, so the test must
    // not end before the handler has finished with them; setting done is therefore the handler's
    // last step.
    CADAPFeed::Hooks hooks;
    hooks.dropSymbol = [](const std::string&) {};
    hooks.showError = [&](const std::string&) {
        inside.Set();
        // Bounded, so that a close that waits for the handler fails below instead of hanging.
        release.Wait(4 * CRingWorker::kStopTimeoutMs);
        closedWhileHeld = closed.load();
        done.store(true);
    };
    w->m_Feed.Attach(&w->m_Grid, hooks);
    Dispatch({F("GBUSMSFT,*,,")});
    // Waits until the handler is really inside the hook. Closing earlier could find the worker
    // idle and would test nothing.
    ASSERT_EQ(inside.Wait(10000), pf::WaitResult::Signalled);

    // closed is set only after Close has returned, and release only after that. Were Close to wait
    // for the handler, the handler would time out first, find closed still false, and the last
    // check would fail.
    Close(w);
    closed.store(true);
    release.Set();
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_TRUE(closedWhileHeld);
}

TEST_F(AdapWindowTest, ASecondWindowOfTheSameSymbolSendsItsOwnRequestAndClosingLeavesNoSubscription) {
    CADAP* a = Open();
    CADAP* b = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    EXPECT_NE(a->GetWindowName(), b->GetWindowName());
    a->SetSymbol("USMSFT", 0);
    b->SetSymbol("USMSFT", 0);
    // Two identical requests: the second window asks for itself although the symbol is already
    // subscribed. Giving up is different, as "D" is sent only when the last window goes.
    EXPECT_EQ(test_support::DrainMainQueue(), (std::vector<std::string>{F("A,6,1,USMSFT"), F("A,6,1,USMSFT")}));
    Close(a);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());   // the other window still uses the symbol
    Close(b);
    loop_.PumpPending();
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("D,6,1,USMSFT")});
    pf::CsGuard g(g_MainSubscriptions.Lock());
    // The symbol's entry itself is gone from the table, not merely left with an empty list of
    // subscribers.
    EXPECT_EQ(g_MainSubscriptions.Find("USMSFT"), nullptr);
}

TEST_F(AdapWindowTest, AnUnknownSymbolIsReportedOnTheUserInterfaceThreadAndUnsubscribed) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetSymbol("USXYZ", 0);
    // Removes the "A" request from the queue, so the later check sees only what the refusal sends.
    test_support::DrainMainQueue();
    Dispatch({F("GBUSXYZ,*,,")});
    // The box is reported on this thread, so the message loop has to run before it can appear.
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "'USXYZ' シンボルが見つかりません..(ADAP)");
    EXPECT_EQ(MaskOf("USXYZ", w), 0u);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("D,6,1,USXYZ")});
}

TEST_F(AdapWindowTest, ALinkedSymbolIsTakenQuietlyAndNeverBroadcastBack) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    w->ReceiveLinkedSymbol(".MSFQA", 1);   // an option changes nothing
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    w->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,6,1,USMSFT")});
    // The edit shows the symbol without its "US" prefix, while the request above carries the full
    // key.
    EXPECT_EQ(w->m_SymbolEdit.GetWindowText(), "MSFT");
    EXPECT_FALSE(w->m_Feed.BroadcastPending());
    w->ReceiveLinkedSymbol("USMSFT", 0);   // the same symbol again: nothing
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    // A typed symbol waits for its snapshot to be broadcast.
    w->SetSymbol("USIBM", 0);
    EXPECT_TRUE(w->m_Feed.BroadcastPending());
}

TEST_F(AdapWindowTest, OpeningAStoredDocumentRestoresItAndADamagedOneStartsFromDefaults) {
    CADAPDoc stored;
    stored.SetSymbol("USMSFT");
    stored.SetLevelColor(0, pf::RGB(1, 1, 1));
    stored.SetColumnWidth(1, 99);
    const std::string good = (dir_ / "data" / "ADAP7.ada").string();
    ASSERT_TRUE(stored.WriteToFile(good));
    CADAP* w = OpenFile(good);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWindowName(), "ADAP7");
    EXPECT_EQ(w->m_SymbolEdit.GetWindowText(), "MSFT");
    EXPECT_EQ(w->m_Grid.GetLevelColor(0), pf::RGB(1, 1, 1));
    // The document's width index 1 is the grid's column 2, since the hidden column 0 has no stored
    // width.
    EXPECT_EQ(w->m_Grid.GetColumnWidth(2), 99);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,6,1,USMSFT")});
    EXPECT_EQ(MaskOf("USMSFT", w), kSubAdapBook);

    std::vector<uint8_t> cut = stored.StoreToBytes();
    // Three bytes less leaves the last four-byte order entry incomplete, so the load is refused
    // although the symbol at the front is intact.
    cut.resize(cut.size() - 3);
    const std::string bad = (dir_ / "data" / "ADAP8.ada").string();
    ASSERT_TRUE(pf::WriteFileAtomic(bad, cut));
    OpenWindowFile("ADAP", bad);
    loop_.PumpPending();
    EXPECT_FALSE(Boxes().empty());   // the refusal is reported
    // No request goes out: the symbol in the damaged file was not taken over.
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

TEST_F(AdapWindowTest, EveryOpenWindowTakesDropsWhicheverOthersOpenAndClose) {
    // Opened before the check starts, so there is a window to drag from that is not one of those
    // the check opens through the callbacks below.
    CADAP* source = Open();
    ASSERT_NE(source, nullptr);
    test_support::CheckDropsInEveryCloseOrder<CADAP>(
        [this] { return Open(); }, [](CADAP* w) { Close(w); }, [](CADAP* w) { return &w->m_Grid; },
        [](CADAP* w) { return w->GetEntryKey(); }, source, CADAP::kKindName);
}

TEST_F(AdapWindowTest, FontAndAlwaysOnTopCommandsReachTheGridAndTheDocument) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    std::string initialFace;
    // Answers the font dialog in place of a user for as long as the object lives. The face is
    // noted before it is overwritten, and other dialogs get their default answer.
    pf::ScopedModalResponder fonts([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::Font) return pf::ModalDefaultResult(r);
        initialFace = r.font->font.faceName;
        r.font->font.faceName = "Arial";
        r.font->font.height = -16;
        return pf::IDOK;
    });
    w->SendMessage(pf::WM_COMMAND, ID_ADAP_FONT, 0);
    EXPECT_EQ(initialFace, "ＭＳ Ｐゴシック");   // the dialog starts from the current font
    EXPECT_EQ(w->GetAdapDoc()->GetFont().faceName, "Arial");
    EXPECT_EQ(w->GetAdapDoc()->GetFont().height, -16);
    EXPECT_EQ(w->m_Grid.GetFont().lf.faceName, "Arial");

    // "常に上部に" is a command of floating frames only.
    w->SendMessage(pf::WM_COMMAND, ID_ADAP_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(w->GetAdapDoc()->GetAlwaysOnTop(), 0);
    // The flag is global to the process, so it is set back to 0 at the end; left at 1, it would
    // change the menu and this command for later tests.
    g_FloatingWindows.store(1);
    w->SendMessage(pf::WM_COMMAND, ID_ADAP_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(w->GetAdapDoc()->GetAlwaysOnTop(), 1);
    EXPECT_EQ(w->GetAlwaysOnTop(), 1);
    g_FloatingWindows.store(0);
}

TEST_F(AdapWindowTest, TheContextMenuOpensTheBookColourDialogWithTheGridsColours) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> items;
    uint32_t topState = 0;
    pf::COLORREF shownFirst = 0;
    // Serves two requests in a row: first the menu, where the returned id acts as the chosen
    // command, then the colour dialog which that command opens.
    pf::ScopedModalResponder menu([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::ContextMenu) {
            const pf::Menu* m = r.menu->menu;
            for (int i = 0; i < m->GetMenuItemCount(); ++i) items.push_back(m->GetMenuString(i, pf::MF_BYPOSITION));
            topState = m->GetMenuState(ID_ADAP_ALWAYS_ON_TOP, pf::MF_BYCOMMAND);
            return ID_ADAP_COLORS;
        }
        if (r.kind == pf::ModalKind::Dialog && r.templateId == IDD_BOOK_COLOR) {
            auto* dlg = dynamic_cast<CBookColorDlg*>(r.dialog);
            if (dlg == nullptr) return pf::IDCANCEL;
            shownFirst = dlg->m_Colors[0];
            dlg->m_Colors[2] = pf::RGB(5, 6, 7);
            return pf::IDOK;
        }
        return pf::ModalDefaultResult(r);
    });
    w->OnContextMenu(w, pf::POINT{10, 10});
    EXPECT_EQ(items, (std::vector<std::string>{"フォント", "色...", "常に上部に", "", "名前をつけて 保存..."}));
    EXPECT_NE(topState & pf::MF_GRAYED, 0u);   // no floating frames here
    EXPECT_EQ(shownFirst, CAdapListCtrl::kDefaultLevelColors[0]);
    EXPECT_EQ(w->m_Grid.GetLevelColor(2), pf::RGB(5, 6, 7));
    // The new colour must reach both places: the grid for what is shown now, and the document for
    // what is stored.
    EXPECT_EQ(w->GetAdapDoc()->GetLevelColor(2), pf::RGB(5, 6, 7));
}

TEST_F(AdapWindowTest, ANewWindowWritesItsDocumentAndAColumnOrderOutOfRangeIsNotApplied) {
    CADAP* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWindowName(), "ADAP1");
    EXPECT_TRUE(fs::exists(dir_ / "data" / "ADAP1.ada"));
    CADAPDoc doc;
    doc.SetColumnOrder(3, 99);
    EXPECT_FALSE(w->ApplyColumnOrder(doc));
    // Replaces the 99, giving 0, 1, 2, 1, 4 at the start: each entry is in range, but column 1
    // appears twice and column 3 is missing.
    doc.SetColumnOrder(3, 1);   // a repeated column
    EXPECT_FALSE(w->ApplyColumnOrder(doc));
    doc.SetColumnOrder(3, 4);
    // Together with the line above this swaps columns 3 and 4, so each column is named once again
    // and the order is accepted.
    doc.SetColumnOrder(4, 3);
    EXPECT_TRUE(w->ApplyColumnOrder(doc));
    EXPECT_EQ(w->m_Grid.GetColumnOrderArray()[3], 4);
}

}  // namespace
