// The INCA book window driven headless: frames from the main server go through the
// dispatcher into the window, its worker applies them to the two lists; and its ".inc" file,
// byte for byte.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "books/INCA.h"
#include "books/INCADoc.h"
#include "platform/base/File.h"
#include "tests/books/arca_fixture.h"

namespace booktest {
namespace {

using Rows_t = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// A hand-built ".inc" file: the symbol, the default font member by member (the face as 32
// code-page-932 bytes), seven colours, the link id and always on top.
Bytes IncFile(const std::string& symbol, uint32_t firstColor, int32_t linkId, int32_t onTop) {
    Bytes b;
    auto u8 = [&](uint8_t v) { b.push_back(v); };
    // Integers go out low byte first. The cast to unsigned comes before the shift, so a negative
    // value gives its two's complement bytes: -12 becomes F4 FF FF FF.
    auto i32 = [&](int32_t v) {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
    };
    // The length takes one byte and no terminator follows the text, so a symbol must stay under
    // 256 characters. An empty symbol is a lone zero byte.
    u8(static_cast<uint8_t>(symbol.size()));
    b.insert(b.end(), symbol.begin(), symbol.end());
    u8(128);   // character set
    u8(2);     // clip precision
    i32(0);    // escapement
    const Bytes face = {0x82, 0x6c, 0x82, 0x72, 0x20, 0x82, 0x6f, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4e};
    b.insert(b.end(), face.begin(), face.end());
    // The face is already in b, so only the rest of its 32-byte field is added: 15 bytes of text
    // and 17 zeros.
    b.resize(b.size() + 32 - face.size(), 0);
    i32(-12);   // height
    u8(0);      // italic
    i32(0);     // orientation
    u8(3);      // output precision
    u8(0x32);   // pitch and family
    u8(1);      // quality
    u8(0);      // strike-out
    u8(0);      // underline
    i32(400);   // weight
    i32(0);     // width
    i32(static_cast<int32_t>(firstColor));
    for (uint32_t c : {0xDFE1BFu, 0xDFBFBFu, 0xD2FFA6u, 0xA6D2D2u, 0x9F9FFFu, 0xC0C0C0u}) i32(static_cast<int32_t>(c));
    i32(linkId);
    i32(onTop);
    // The fixed part is 97 bytes: 1 for the length, 60 for the font, 28 for the colours and 4 each
    // for the last two fields. With "USMSFT" the file is 103 bytes.
    return b;
}

TEST(IncaDoc, FileHoldsEveryFieldInItsPlaceAndAShortOneIsRefused) {
    // A fresh document must give the same bytes as the helper's defaults: no symbol, link id -1
    // and not on top. This also pins the default font and the other six colours.
    EXPECT_EQ(CREDIDoc().StoreToBytes(), IncFile("", 0xC0C081u, -1, 0));

    CREDIDoc doc;
    doc.SetSymbol("USMSFT");
    doc.SetLevelColor(0, 0x00123456u);
    // Four different bytes, so a wrong byte order in the file would show.
    doc.SetLinkId(0x0A0B0C0D);
    doc.SetAlwaysOnTop(1);
    const Bytes expected = IncFile("USMSFT", 0x00123456u, 0x0A0B0C0D, 1);
    ASSERT_EQ(doc.StoreToBytes(), expected);

    CREDIDoc back;
    ASSERT_TRUE(back.LoadFromBytes(expected));
    EXPECT_EQ(back.GetSymbol(), "USMSFT");
    EXPECT_EQ(back.GetLogFont().faceName, "ＭＳ Ｐゴシック");
    // Storing again compares the fields that have no check of their own here, such as the colours
    // and the link id.
    EXPECT_EQ(back.StoreToBytes(), expected);

    // The cuts fall in different places of the 103 bytes: before the length byte, inside the
    // symbol (4 of its 6 characters), inside the face field, and one byte short of the end.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{30}, expected.size() - 1}) {
        std::string err;
        EXPECT_FALSE(back.LoadFromBytes(Bytes(expected.begin(), expected.begin() + static_cast<long>(cut)), &err)) << cut;
        EXPECT_FALSE(err.empty());
    }
    // The document still held the good file before the four refusals, so equal bytes show that no
    // cut was applied even in part.
    EXPECT_EQ(back.StoreToBytes(), expected) << "a refused file changes nothing";
}

class IncaTest : public BookWindowTest {
protected:
    CREDI* OpenInca() { return Open<CREDI>(WindowKind::INCA); }
    // An INCA window on USMSFT whose opening snapshot has ended with the given rows.
    CREDI* OpenOnMsft(const std::vector<std::string>& snapshotRows = {}) {
        // The frame passed here is the one that ends the snapshot; the given rows are the
        // snapshot's content.
        return OpenWithSnapshot<CREDI>(WindowKind::INCA, F("OBUSMSFT,@"), snapshotRows);
    }
    // Joins the first four columns of each filled row with single spaces. An empty last column
    // leaves a trailing space, which the expected strings must carry.
    static Rows_t Rows(const CRediBookListCtrl& list) {
        Rows_t out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetRowText(i, 0) + " " + list.GetRowText(i, 1) + " " + list.GetRowText(i, 2) + " " +
                          list.GetRowText(i, 3));
        return out;
    }
};

TEST_F(IncaTest, OpensAsINCAnWithItsFileAndSubscribesTheINCABook) {
    CREDI* v = OpenInca();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "INCA1");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "INCA1.inc"));
    // Opening may queue messages of its own; they are dropped so that the next drain shows only
    // what SetSymbol sends.
    test_support::DrainMainQueue();
    EXPECT_EQ(v->SetSymbol("USMSFT", 0), 1);
    // There was no symbol before, so no "D" message comes ahead of the "A".
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,5,1,USMSFT")});
    // The item count is 50 although no order has arrived; the filled rows are counted by GetCount.
    EXPECT_EQ(v->BidList().GetItemCount(), 50);
    EXPECT_EQ(v->BidList().GetColumnCount(), 10);
    // Price, shares and the routed mark share the width: a sixth of the window each, within the
    // list (its form gives it no scroll bar, so none is kept room for).
    const pf::RECT rc = v->GetClientRect();
    const int room = v->AskList().GetClientRect().Width();
    EXPECT_EQ(CEcnBookView::RoomBesideScrollBar(v->AskList()), room);
    // The cap of a third of the room keeps the three columns inside the list. With a window 600
    // wide and 290 of room, each gets min(100, 96) = 96, and the total of 288 fits.
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(v->AskList().GetColumnWidth(c), std::min((rc.right - rc.left) / 6, room / 3)) << c;
    int total = 0;
    for (int c = 1; c <= 3; ++c) total += v->AskList().GetColumnWidth(c);
    EXPECT_LE(total, room);
    // The order key sits in column 0 as data only, so it gets no width.
    EXPECT_EQ(v->AskList().GetColumnWidth(0), 0);
}

TEST_F(IncaTest, SnapshotAndOrdersWithTheirFlags) {
    // A price of 0 is shown as OPNG. The flags "TO" give the X mark, while "  b" and "  1" add (f)
    // and (1) to the shares. The row for USIBM is of another symbol and must not appear.
    CREDI* v = OpenOnMsft({F("OBUSMSFT,r1,0,100,TO"), F("OBUSMSFT,r2,10.00,12000,  b"), F("OAUSMSFT,r3,10.10,2000,  1"),
                           F("OAUSIBM,x,1,1,")});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Rows(v->BidList()), (Rows_t{"r1 OPNG 100 X", "r2 10.0000 12000(f) "}));
    EXPECT_EQ(Rows(v->AskList()), (Rows_t{"r3 10.1000 2000(1) "}));
    EXPECT_EQ(v->LinkBroadcasts(), 1);
    // The repaint after the snapshot is waited for by pumping the loop; only then is redraw
    // checked to be on again.
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 1; }));
    EXPECT_TRUE(v->IsRedrawEnabled());

    // The ARCA order is left out. X takes 1500 from r3's 2000, leaving 500 without its (1). R
    // moves b1 from 10.00 to 9.99 and, with its share field empty, keeps the 500. The new OPNG
    // order stands above r1, and s1 goes below r3 at the same price.
    Feed(v, {F("BUSMSFT,INCA,10.00,500,,b1,Ta"), F("BUSMSFT,ARCA,10.05,100,,a1,"), F("BUSMSFT,INCA,OPNG,100,,o1,"),
             F("SUSMSFT,INCA,10.10,300,,s1,"), F("XUSMSFT,INCA,,-1500,,r3,"), F("RUSMSFT,INCA,9.99,,,b1,,T")});
    EXPECT_EQ(Rows(v->BidList()), (Rows_t{"o1 OPNG 100 ", "r1 OPNG 100 X", "r2 10.0000 12000(f) ", "b1 9.9900 500 X"}));
    EXPECT_EQ(Rows(v->AskList()), (Rows_t{"r3 10.1000 500 ", "s1 10.1000 300 "}));
    // The clear reaches the window through its hook.
    const std::string clear = F("@USMSFT");
    short n = static_cast<short>(clear.size());
    v->OnServerMessage(clear.data(), &n, 0);
    // The worker applies the clear on its own thread, so the lists are polled instead of being
    // read at once.
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->BidList().GetCount() == 0 && v->AskList().GetCount() == 0; }));
}

TEST_F(IncaTest, ASymbolChangeEmptiesBothListsAtOnce) {
    CREDI* v = OpenOnMsft({F("OBUSMSFT,r1,10.00,100,"), F("OAUSMSFT,r2,10.10,100,")});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    // Nothing is pumped between the call and these checks, so SetSymbol itself has to empty the
    // lists.
    EXPECT_EQ(v->BidList().GetCount(), 0);
    EXPECT_EQ(v->AskList().GetCount(), 0);
    // The old symbol is given up before the new one is requested.
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,5,1,USMSFT"), F("A,5,1,USIBM")}));

    // Puts a row in the list again, so that the linked change has something to empty.
    Feed(v, {F("OBUSIBM,b1,20.00,100,"), F("OBUSIBM,@")});
    // A symbol from a link takes the same path as a typed one: lists emptied, "D" then "A" sent.
    // The entry shows it without its market prefix.
    v->ReceiveLinkedSymbol("USAAPL", 0);
    EXPECT_EQ(v->BidList().GetCount(), 0);
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "AAPL");
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,5,1,USIBM"), F("A,5,1,USAAPL")}));
}

TEST_F(IncaTest, RefusalsEndTheSubscriptionWithAPlainBoxAndKeepTheLists) {
    struct Case {
        const char* marker;
        std::string text;
    };
    const Case cases[] = {{"*", "'USZZZZ' シンボルが見つかりません."},
                          {"$", "このシンボルのデータは許可されていません 'USZZZZ'.(INCA)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        CREDI* v = OpenOnMsft();
        ASSERT_NE(v, nullptr);
        // Boxes from opening are dropped, so the single box counted below belongs to the refusal.
        ClearBoxes();
        ASSERT_EQ(v->SetSymbol("USZZZZ", 0), 1);
        // Removes the "D" and "A" of the symbol change; what is drained later can then only come
        // from the refusal.
        test_support::DrainMainQueue();
        // k1 is a live order sent while the snapshot is still awaited and r1 is a snapshot row.
        // Exactly one row is expected once the marker has been handled.
        Feed(v, {F("BUSZZZZ,INCA,5.00,100,,k1,"), F("OBUSZZZZ,r1,5.00,100,"), F(std::string("OBUSZZZZ,") + c.marker)});
        EXPECT_FALSE(v->IsSnapshotAwaited());
        EXPECT_EQ(v->BidList().GetCount(), 1) << "the lists are left as they are";
        EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,5,1,USZZZZ")});
        // Both conditions are awaited, because the refusal must show its box and also turn drawing
        // back on.
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty() && v->IsRedrawEnabled(); }));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].flags, pf::MB_OK) << "no icon";
        // The window is closed before the next marker, so each case starts on a new one.
        Close(v);
        loop_.PumpPending();
    }
}

TEST_F(IncaTest, ReopenedFromItsFileWithTheSymbolShownWithoutMarket) {
    const std::string path = (dir_ / "data" / "INCA7.inc").string();
    ASSERT_TRUE(pf::WriteFileAtomic(path, IncFile("FRABC", 0x11u, -1, 0)));
    CREDI* v = OpenFile<CREDI>(WindowKind::INCA, path);
    ASSERT_NE(v, nullptr);
    // The number comes from the file name, not from the first free slot.
    EXPECT_EQ(v->GetWindowName(), "INCA7");
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "ABC");
    EXPECT_EQ(v->GetSymbol(), "FRABC");
    EXPECT_EQ(v->BidList().GetLevelColor(0), 0x11u);
    // Opening the file is enough to subscribe; the test makes no SetSymbol call.
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,5,1,FRABC")});

}

TEST_F(IncaTest, AShortFileIsReportedAndTheWindowStartsFromDefaults) {
    const std::string bad = (dir_ / "data" / "INCA8.inc").string();
    const Bytes full = IncFile("USIBM", 0x11u, -1, 1);
    // Two bytes are missing from the last field only, so the symbol and the colours are complete
    // in the file. The checks below show that they are still not taken over.
    ASSERT_TRUE(pf::WriteFileAtomic(bad, Bytes(full.begin(), full.end() - 2)));
    OpenWindowFile("INCA", bad);
    loop_.PumpPending();
    CREDI* v = InSlot<CREDI>(WindowKind::INCA, 0);
    // The window is looked up in the first slot, as OpenWindowFile is called here without using a
    // result.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSymbol(), "");
    EXPECT_EQ(v->BidList().GetLevelColor(0), CRediBookListCtrl::kDefaultLevelColors[0]);
    EXPECT_EQ(v->GetWindowName(), "INCA1") << "a new window";
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "nothing subscribed";
    EXPECT_FALSE(Boxes().empty()) << "the refusal is reported";
}

TEST_F(IncaTest, ClosingStopsTheWorkerAndLeavesNoSubscription) {
    CREDI* v = OpenOnMsft({F("OBUSMSFT,b1,10.00,100,")});
    ASSERT_NE(v, nullptr);
    // The last argument is the unsubscribe message that closing is expected to leave in the queue.
    CloseAndExpectNothingLeft(v, WindowKind::INCA, F("D,5,1,USMSFT"));
}

}  // namespace
}  // namespace booktest
