// The NYSE book window driven headless: frames from the main server go through the dispatcher
// into the window, its worker applies them, and the test reads the lists, the requests sent,
// the message boxes, the link group and the window's file.
#include <gtest/gtest.h>

#include "books/NYSE.h"
#include "platform/base/File.h"
#include "shell/WindowLinks.h"
#include "tests/books/arca_fixture.h"

namespace booktest {
namespace {

using Rows_t = std::vector<std::string>;

class NyseWindowTest : public BookWindowTest {
protected:
    CNYSE* OpenNyse() { return Open<CNYSE>(WindowKind::NYSE); }
    // A NYSE window on USMSFT whose opening snapshot has ended with the given rows.
    CNYSE* OpenOnMsft(const std::vector<std::string>& snapshotRows = {}) {
        return OpenWithSnapshot<CNYSE>(WindowKind::NYSE, F("HBUSMSFT,@"), snapshotRows);
    }
};

TEST_F(NyseWindowTest, OpensAsNyseOneWithItsFileAndSubscribesItsBook) {
    CNYSE* v = OpenNyse();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "NYSE1");
    const fs::path file = dir_ / "data" / "NYSE1.nys";
    ASSERT_TRUE(fs::exists(file));
    auto bytes = pf::ReadFileBytes(file.string());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, v->GetBookDoc()->StoreToBytes());

    test_support::DrainMainQueue();
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,7,1,USMSFT")});
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,7,1,USMSFT"), F("A,7,1,USIBM")}));
    EXPECT_EQ(v->GetBookDoc()->GetSymbol(), "USIBM");
}

TEST_F(NyseWindowTest, ContextMenuAndFormAreTheNyseOnes) {
    const pf::MenuTemplate* menu = pf::FindMenuTemplate(CNYSE::kTraits.contextMenuId);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "NYSE");
    std::vector<std::pair<uint32_t, std::string>> items;
    for (const pf::MenuItemTemplate& i : menu->items[0].items) items.emplace_back(i.id, i.text);
    EXPECT_EQ(items, (std::vector<std::pair<uint32_t, std::string>>{
                         {33207, "フォント"}, {33208, "色..."}, {33209, "常に上部に"}, {57604, "名前を付けて保存..."}}));
    const pf::DialogTemplate* form = pf::FindDialogTemplate(302);
    ASSERT_NE(form, nullptr);
    std::vector<uint32_t> ids;
    for (const pf::ControlTemplate& c : form->controls) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1088, 1091, 1089, 1090})) << "no hidden edit";
}

TEST_F(NyseWindowTest, SnapshotAndLevelEntriesThroughTheDispatcher) {
    CNYSE* v = OpenOnMsft({F("HBUSMSFT,old,9.00,100")});
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 1; }));
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"old 9.0000 100"}) << "the old book stays until the first row";
    // Another symbol's rows are ignored; a marker row comes first and still replaces the book.
    g_MainSubscriptions.Add("USMSFT", v, kSubNyseBook);
    Feed(v, {F("HBUSMSFT,zz,1.00,1"), F("HBUSIBM,-1,20.06,0"), F("HBUSIBM,b1,20.05,300"), F("HBUSIBM,b2,20.03,100"),
             F("HBUSIBM,b3,20.00,200"), F("HAUSIBM,-1,20.08,0"), F("HAUSIBM,a1,20.10,100"), F("HAUSIBM,a2,20.20,100")});
    EXPECT_EQ(Rows(v->BidList()), (Rows_t{"b1 20.0500 300", "b2 20.0300 100", "b3 20.0000 200"}));
    EXPECT_TRUE(PumpUntil([&] { return !v->BidList().IsRedrawEnabled(); })) << "drawing waits for the end";
    Feed(v, {F("HAUSIBM,@")});
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 2; }));
    EXPECT_TRUE(v->BidList().IsRedrawEnabled());
    EXPECT_EQ(v->GetBidMarkerPrice(), 20.06);
    EXPECT_EQ(v->GetAskMarkerPrice(), 20.08);

    // Live entries: a move, a removal, a side byte of the snapshot's kind (ignored), and the
    // markers: a bid marker at 20.02 removes the two bids above it; a priceless ask marker
    // uses the stored 20.08 and keeps the asks above it.
    Feed(v, {F("92USIBM,N,20.15,,a2"), F("92USIBM,N,,0,a1"), F("9BUSIBM,N,20.04,100,x1"),
             F("91USIBM,N,20.02,0,-1"), F("92USIBM,N,0,0,-1")});
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"b3 20.0000 200"});
    EXPECT_EQ(Rows(v->AskList()), Rows_t{"a2 20.1500 100"});
    EXPECT_EQ(v->GetBidMarkerPrice(), 20.02);
}

TEST_F(NyseWindowTest, SymbolChangeTellsTheGroupAtOnceAndForgetsTheMarkers) {
    CNYSE* v = OpenOnMsft({F("HBUSMSFT,-1,10.02,0"), F("HBUSMSFT,b1,10.00,100")});
    ASSERT_NE(v, nullptr);
    CARCA* member = OpenArca();
    ASSERT_NE(member, nullptr);
    // The ARCA window's symbol dropped on the book: the book takes it and the ARCA window
    // joins the book's group.
    ASSERT_TRUE(DropLinkedSymbol(v, MakeSymbolDragData(member, "USMSFT", "ARCA", 0), "NYSE"));
    EXPECT_EQ(v->GetBidMarkerPrice(), 10.02);

    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(member->GetSymbol(), "USIBM") << "before any snapshot row";
    EXPECT_EQ(v->GetBidMarkerPrice(), 0.0);

    // No marker is known for the new symbol: a priceless marker removes nothing.
    Feed(v, {F("HBUSIBM,b1,20.00,100"), F("HBUSIBM,@"), F("91USIBM,N,0,100,-1")});
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"b1 20.0000 100"});
    EXPECT_EQ(v->LinkBroadcasts(), 0) << "the snapshot does not tell the group again";

    // A linked symbol forgets the markers too.
    Feed(v, {F("91USIBM,N,19.00,0,-1")});
    EXPECT_EQ(v->GetBidMarkerPrice(), 19.0);
    v->ReceiveLinkedSymbol("USAAPL", 0);
    EXPECT_EQ(v->GetBidMarkerPrice(), 0.0);
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "AAPL");
}

TEST_F(NyseWindowTest, UnknownAndRefusedSymbolsEndTheSubscriptionWithABox) {
    struct Case {
        const char* marker;
        std::string text;
    };
    const Case cases[] = {
        {"*", "'USZZZZ' シンボルが見つかりません..(NYSE)"},
        {"$", "このシンボルのデータは許可されていません 'USZZZZ'.(NYSE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        CNYSE* v = OpenOnMsft({F("HBUSMSFT,b1,10.00,100")});
        ASSERT_NE(v, nullptr);
        ClearBoxes();
        ASSERT_EQ(v->SetSymbol("USZZZZ", 0), 1);
        test_support::DrainMainQueue();
        Feed(v, {F(std::string("HBUSZZZZ,") + c.marker)});
        EXPECT_FALSE(v->IsSnapshotAwaited());
        EXPECT_EQ(v->BidList().GetCount(), 0);
        EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,7,1,USZZZZ")});
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].flags, pf::MB_OK | pf::MB_ICONERROR);
        Close(v);
        loop_.PumpPending();
    }
}

TEST_F(NyseWindowTest, ReopenedFileShowsItsSymbolWithoutTheMarketCode) {
    const std::string path = (dir_ / "data" / "NYSE7.nys").string();
    {
        CNYSEDoc doc;
        doc.SetSymbol("FRABC");
        doc.SetLevelColor(2, 0x00010203u);
        ASSERT_TRUE(doc.WriteToFile(path));
    }
    test_support::DrainMainQueue();
    CNYSE* v = OpenFile<CNYSE>(WindowKind::NYSE, path);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "NYSE7");
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "ABC");
    EXPECT_EQ(v->BidList().GetLevelColor(2), 0x00010203u);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,7,1,FRABC")});
}

TEST_F(NyseWindowTest, DamagedFileOpensTheWindowFromDefaultsAndLeavesTheFile) {
    const std::string path = (dir_ / "data" / "NYSE7.nys").string();
    CNYSEDoc doc;
    doc.SetSymbol("USIBM");
    std::vector<uint8_t> cut = doc.StoreToBytes();
    cut.resize(cut.size() - 3);
    ASSERT_TRUE(pf::WriteFileAtomic(path, cut));
    test_support::DrainMainQueue();

    ASSERT_EQ(OpenWindowFile(GetWindowKindInfo(WindowKind::NYSE).kindName, path), 1);
    CNYSE* v = InSlot<CNYSE>(WindowKind::NYSE, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSymbol(), "");
    EXPECT_EQ(v->GetWindowName(), "NYSE1");
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("NYSE7.nys"), std::string::npos) << Boxes()[0].text;
    EXPECT_EQ(pf::ReadFileBytes(path), std::optional<std::vector<uint8_t>>(cut));
}

TEST_F(NyseWindowTest, ClosingStopsTheWorkerAndLeavesNoSubscription) {
    CNYSE* v = OpenOnMsft({F("HBUSMSFT,b1,10.00,100")});
    ASSERT_NE(v, nullptr);
    CloseAndExpectNothingLeft(v, WindowKind::NYSE, F("D,7,1,USMSFT"));
}

}  // namespace
}  // namespace booktest
