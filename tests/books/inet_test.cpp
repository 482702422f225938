// The INET book window: where it differs from the ARCA book (its ECN code "ISLD", snapshot
// kind 'K', request, ring size, message boxes, file names, whole-view redraw, link records).
#include <gtest/gtest.h>

#include "shell/LinkRegistry.h"
#include "tests/books/arca_fixture.h"

namespace booktest {
namespace {

using Rows_t = std::vector<std::string>;

class InetTest : public BookWindowTest {
protected:
    // Returns with the subscription message still in the queue, so a test has to check or drain
    // it. No snapshot is fed here.
    CECNBooksISLDView* OpenOnMsft() {
        CECNBooksISLDView* v = OpenInet();
        // ASSERT_NE works only in functions returning void, so the failure is recorded here and
        // null is returned for the caller to stop on.
        EXPECT_NE(v, nullptr);
        if (v == nullptr) return nullptr;
        test_support::DrainMainQueue();
        EXPECT_EQ(v->SetSymbol("USMSFT", 0), 1);
        return v;
    }
};

TEST_F(InetTest, SubscribesItsOwnBookAndTakesOnlyIsldMessages) {
    CECNBooksISLDView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,3,1,USMSFT")});
    EXPECT_EQ(v->GetWindowName(), "INET1");
    EXPECT_TRUE(fs::exists(dir_ / "data" / "INET1.isl"));
    EXPECT_EQ(v->Ring()->Capacity(), 2000);

    // The N row is skipped though it has the right symbol. The K rows go to the bid or ask list by
    // their second letter, and "@" ends the snapshot.
    Feed(v, {F("NBUSMSFT,x1,9.00,1"), F("KBUSMSFT,b1,10.00,100"), F("KAUSMSFT,a1,10.10,300"), F("KBUSMSFT,@")});
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"b1 10.0000 100"}) << "ARCA's snapshot kind is not INET's";
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 1; }));
    EXPECT_TRUE(v->IsRedrawEnabled()) << "the whole view was frozen and is drawn again";

    // At 10.05 the ARCA order would lead the bids if it were taken. The ISLD order at 10.02 goes
    // above b1, and the X with 0 shares removes a1, the only ask.
    Feed(v, {F("BUSMSFT,ARCA,10.05,50,,n1,B"), F("BUSMSFT,ISLD,10.02,60,,n2,B"), F("XUSMSFT,ISLD,,0,,a1,")});
    EXPECT_EQ(Rows(v->BidList()), (Rows_t{"n2 10.0200 60", "b1 10.0000 100"}));
    EXPECT_EQ(v->AskList().GetCount(), 0);
}

TEST_F(InetTest, RefusedSnapshotBoxes) {
    struct Case {
        const char* marker;
        std::string text;
        unsigned flags;
    };
    // The two refusals differ in their icon as well as in their text.
    const Case cases[] = {
        {"*", "'USMSFT' シンボルが見つかりません..", pf::MB_OK | pf::MB_ICONERROR},
        {"$", "このシンボルのデータは許可されていません 'USMSFT'.(ISLAND)", pf::MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        ClearBoxes();
        CECNBooksISLDView* v = OpenOnMsft();
        ASSERT_NE(v, nullptr);
        test_support::DrainMainQueue();
        // The marker comes on an ask frame here; a refusal does not depend on the bid side.
        Feed(v, {F(std::string("KAUSMSFT,") + c.marker)});
        EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,3,1,USMSFT")});
        // Stops the test if no box comes, which keeps the reads of Boxes()[0] valid.
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].flags, c.flags);
        Close(v);
        loop_.PumpPending();
    }
}

TEST_F(InetTest, ALinkedSymbolIsKeptInTheWindowsLinkRecords) {
    CECNBooksISLDView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    v->ReceiveLinkedSymbol("USIBM", 0);
    EXPECT_EQ(v->GetSymbol(), "USIBM");
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "IBM");
    // The window's own group record keeps the symbol, so a saved layout shows it again.
    std::string stored;
    // The window's own record is the one whose parent carries its link id. If there is none,
    // stored stays empty and the check below fails.
    for (const LinkGroupCopy& g : g_LinkRegistry.Snapshot())
        if (g.parent.window == v->GetLinkId()) stored = g.parent.symbol;
    EXPECT_EQ(stored, "USIBM");
}

TEST_F(InetTest, ClosingLeavesNoSubscriptionAndStopsTheWorker) {
    CECNBooksISLDView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    test_support::DrainMainQueue();
    // A weak pointer does not keep the ring alive, and it can be tested after the window is gone.
    // It expires only when every owner has let go of the ring.
    const std::weak_ptr<CMessageRing> ring = v->Ring();
    Close(v);
    loop_.PumpPending();
    EXPECT_TRUE(ring.expired());
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,3,1,USMSFT")});
}

}  // namespace
}  // namespace booktest
