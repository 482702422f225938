// The ARCA book window driven headless: frames from the main server go through the dispatcher
// into the window, its worker applies them, and the test reads the two lists, the requests
// sent, the message boxes and the link broadcasts.
#include <gtest/gtest.h>

#include "tests/books/arca_fixture.h"

namespace booktest {
namespace {

using Rows_t = std::vector<std::string>;

class ArcaTest : public BookWindowTest {
protected:
    // An ARCA window on USMSFT whose opening snapshot has ended with the given rows.
    CARCA* OpenOnMsft(const std::vector<std::string>& snapshotRows = {}) {
        return OpenWithSnapshot<CARCA>(WindowKind::ARCA, F("NBUSMSFT,@"), snapshotRows);
    }
};

TEST_F(ArcaTest, TypedSymbolSendsItsRequestAndAChangeLeavesTheOldOne) {
    CARCA* v = OpenArca();
    ASSERT_NE(v, nullptr);
    test_support::DrainMainQueue();
    EXPECT_EQ(v->SetSymbol("USMSFT", 0), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,4,1,USMSFT")});
    EXPECT_TRUE(v->IsSnapshotAwaited());
    EXPECT_EQ(v->GetBookDoc()->GetSymbol(), "USMSFT");

    EXPECT_EQ(v->SetSymbol("USIBM", 0), 1);
    // The registry unsubscribes the symbol nothing else uses; then this window's request.
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,4,1,USMSFT"), F("A,4,1,USIBM")}));
    pf::CsGuard g(g_MainSubscriptions.Lock());
    EXPECT_EQ(g_MainSubscriptions.Find("USMSFT"), nullptr);
    EXPECT_NE(g_MainSubscriptions.Find("USIBM"), nullptr);
}

TEST_F(ArcaTest, ASymbolChangeEmptiesTheRingOfTheOldSymbolsMessages) {
    CARCA* v = OpenArca();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    uint64_t taken = 0;
    {
        // Held here, the subscriptions stop the worker inside its refusal of USMSFT (where it
        // leaves them), so the frames behind the refusal wait in the ring. The lock is the
        // holder's to re-enter: the dispatch and the symbol change below still run.
        pf::CsGuard hold(g_MainSubscriptions.Lock());
        ASSERT_TRUE(dispatcher_.DispatchFrame('1', F("NBUSMSFT,*")));
        ASSERT_TRUE(test_support::WaitUntil([&] { return v->Ring()->Pending() == 0; }));
        for (const char* body : {"BUSMSFT,ARCA,10.00,100,,o1,", "SUSMSFT,ARCA,10.10,200,,o2,", "@USMSFT"})
            ASSERT_TRUE(dispatcher_.DispatchFrame('1', F(body)));
        EXPECT_EQ(v->Ring()->Pending(), 3);
        taken = v->Ring()->GetStats().taken;

        ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
        EXPECT_EQ(v->Ring()->Pending(), 0);
    }
    // The worker ends the refusal and finds nothing more of the old symbol.
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->Applied() == taken; }));
    EXPECT_EQ(v->Ring()->GetStats().taken, taken);
    EXPECT_EQ(v->BidList().GetCount() + v->AskList().GetCount(), 0);
    EXPECT_TRUE(v->IsSnapshotAwaited()) << "the new symbol's snapshot is still awaited";
    Feed(v, {F("NBUSIBM,b1,20.00,100"), F("NBUSIBM,@")});
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"b1 20.0000 100"});
}

TEST_F(ArcaTest, RefusedSymbolsAreNotTaken) {
    CARCA* v = OpenArca();
    ASSERT_NE(v, nullptr);
    test_support::DrainMainQueue();
    for (const char* key : {"", "USMS,FT", "US\x01X", "USAVERYLONGSYMBOLKEY1"}) EXPECT_EQ(v->SetSymbol(key, 0), 0) << key;
    EXPECT_EQ(v->SetSymbol("USMSFT", 1), 0) << "an option";
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

TEST_F(ArcaTest, SnapshotReplacesTheBookAtItsFirstRowAndRepaintsAndBroadcastsOnceAtItsEnd) {
    CARCA* v = OpenOnMsft({F("NBUSMSFT,o1,10.00,100")});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->LinkBroadcasts(), 1);
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 1; }));

    // A new symbol: the old book stays until the new snapshot's first row.
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(Rows(v->BidList()), Rows_t{"o1 10.0000 100"});
    Feed(v, {F("NBUSIBM,b1,20.10,300"), F("NAUSIBM,a1,20.20,100"), F("NBUSIBM,b2,20.00,200"),
             F("NXUSIBM,zz,1,1")});
    EXPECT_EQ(Rows(v->BidList()), (Rows_t{"b1 20.1000 300", "b2 20.0000 200"}));
    EXPECT_EQ(Rows(v->AskList()), Rows_t{"a1 20.2000 100"}) << "an unknown side is ignored";
    EXPECT_EQ(v->LinkBroadcasts(), 2) << "broadcast at the first row";
    Feed(v, {F("NBUSIBM,@")});
    EXPECT_FALSE(v->IsSnapshotAwaited());
    ASSERT_TRUE(PumpUntil([&] { return v->SnapshotRepaints() == 2; }));
    EXPECT_TRUE(v->BidList().IsRedrawEnabled());
    EXPECT_TRUE(v->AskList().IsRedrawEnabled());
    EXPECT_EQ(v->LinkBroadcasts(), 2) << "once per symbol change";

    // Snapshot rows after the end are not taken.
    Feed(v, {F("NBUSIBM,late,30.00,1")});
    EXPECT_EQ(v->BidList().GetCount(), 2);
}

TEST_F(ArcaTest, AnEmptySnapshotClearsBothListsAndStillBroadcasts) {
    CARCA* v = OpenOnMsft({F("NBUSMSFT,o1,10.00,100"), F("NAUSMSFT,o2,10.10,100")});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    Feed(v, {F("NBUSIBM,@")});
    EXPECT_EQ(v->BidList().GetCount(), 0);
    EXPECT_EQ(v->AskList().GetCount(), 0);
    EXPECT_EQ(v->LinkBroadcasts(), 2);
}

TEST_F(ArcaTest, OrderMessagesBySide) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        Rows_t bids, asks;
    };
    const std::vector<std::string> book = {F("NBUSMSFT,b1,10.00,100"), F("NBUSMSFT,b2,9.90,200"),
                                           F("NAUSMSFT,a1,10.10,300")};
    const Case cases[] = {
        {"add bid", {F("BUSMSFT,ARCA,10.05,50,,n1,B")}, {"n1 10.0500 50", "b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 300"}},
        {"add ask", {F("SUSMSFT,ARCA,10.20,50,,n2,S")}, {"b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 300", "n2 10.2000 50"}},
        {"replace with side", {F("RUSMSFT,ARCA,,75,,b2,B")}, {"b1 10.0000 100", "b2 9.9000 75"}, {"a1 10.1000 300"}},
        {"replace, empty side finds the ask", {F("RUSMSFT,ARCA,,10,,a1,")}, {"b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 10"}},
        {"replace with nothing given", {F("RUSMSFT,ARCA,,,,b1,B")}, {"b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 300"}},
        {"remove with side", {F("XUSMSFT,ARCA,,0,,b1,B")}, {"b2 9.9000 200"}, {"a1 10.1000 300"}},
        {"remove, empty side only the ask holds", {F("XUSMSFT,ARCA,,0,,a1,")}, {"b1 10.0000 100", "b2 9.9000 200"}, {}},
        {"remove part", {F("XUSMSFT,ARCA,,-50,,b2,")}, {"b1 10.0000 100", "b2 9.9000 150"}, {"a1 10.1000 300"}},
        {"another ECN", {F("BUSMSFT,INET,10.05,50,,n1,B"), F("XUSMSFT,INET,,0,,b1,B")}, {"b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 300"}},
        {"another symbol", {F("BUSIBM,ARCA,10.05,50,,n1,B")}, {"b1 10.0000 100", "b2 9.9000 200"}, {"a1 10.1000 300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CARCA* v = OpenOnMsft(book);
        ASSERT_NE(v, nullptr);
        // Another window holds USIBM, so its messages reach the dispatcher's routing.
        g_MainSubscriptions.Add("USIBM", v, kSubArcaBook);
        Feed(v, c.frames);
        EXPECT_EQ(Rows(v->BidList()), c.bids);
        EXPECT_EQ(Rows(v->AskList()), c.asks);
        Close(v);
        loop_.PumpPending();
        g_MainSubscriptions.Clear();
    }
}

TEST_F(ArcaTest, ClearMessageEmptiesTheBook) {
    CARCA* v = OpenOnMsft({F("NBUSMSFT,b1,10.00,100"), F("NAUSMSFT,a1,10.10,300")});
    ASSERT_NE(v, nullptr);
    // The main server's '@' reaches the window through its hook.
    const std::string clear = F("@USMSFT");
    short n = static_cast<short>(clear.size());
    v->OnServerMessage(clear.data(), &n, 0);
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->BidList().GetCount() == 0 && v->AskList().GetCount() == 0; }));
}

TEST_F(ArcaTest, UnknownAndRefusedSymbolsEndTheSubscriptionWithABoxAndTheWorkerGoesOn) {
    struct Case {
        const char* marker;
        std::string text;
        unsigned flags;
    };
    const Case cases[] = {
        {"*", "'USZZZZ' シンボルが見つかりません.", pf::MB_OK | pf::MB_ICONERROR},
        {"$", "このシンボルのデータは許可されていません 'USZZZZ'.(ARCA)", pf::MB_OK | pf::MB_ICONERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        CARCA* v = OpenOnMsft({F("NBUSMSFT,b1,10.00,100")});
        ASSERT_NE(v, nullptr);
        ClearBoxes();
        ASSERT_EQ(v->SetSymbol("USZZZZ", 0), 1);
        test_support::DrainMainQueue();
        Feed(v, {F(std::string("NBUSZZZZ,") + c.marker)});
        EXPECT_FALSE(v->IsSnapshotAwaited());
        EXPECT_EQ(v->BidList().GetCount(), 0);
        EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,4,1,USZZZZ")});
        {
            pf::CsGuard g(g_MainSubscriptions.Lock());
            EXPECT_EQ(g_MainSubscriptions.Find("USZZZZ"), nullptr);
        }
        // The box is shown by the user-interface thread; the worker has gone on already.
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].flags, c.flags);

        // A new symbol subscribes again and awaits its snapshot.
        ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
        EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,4,1,USMSFT")});
        Feed(v, {F("NBUSMSFT,b9,11.00,100"), F("NBUSMSFT,@")});
        EXPECT_EQ(Rows(v->BidList()), Rows_t{"b9 11.0000 100"});
        Close(v);
        loop_.PumpPending();
    }
}

TEST_F(ArcaTest, LinkedSymbols) {
    CARCA* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    v->ReceiveLinkedSymbol("USIBM", 1);
    v->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "an option and the same symbol change nothing";

    v->ReceiveLinkedSymbol("USIBM", 0);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,4,1,USMSFT"), F("A,4,1,USIBM")}));
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "IBM");
    EXPECT_EQ(v->GetSymbol(), "USIBM");
    Feed(v, {F("NBUSIBM,@")});
    EXPECT_EQ(v->LinkBroadcasts(), 1) << "a linked symbol is not sent back to the group";
}

TEST_F(ArcaTest, ClosingStopsTheWorkerAndLeavesNoSubscription) {
    CARCA* v = OpenOnMsft({F("NBUSMSFT,b1,10.00,100")});
    ASSERT_NE(v, nullptr);
    CloseAndExpectNothingLeft(v, WindowKind::ARCA, F("D,4,1,USMSFT"));
}

TEST_F(ArcaTest, MessagesBeforeTheInitialUpdateWaitInTheRing) {
    CARCA view;
    const std::string m = F("@USMSFT");
    short n = static_cast<short>(m.size());
    for (int i = 0; i < 3; ++i) view.OnServerMessage(m.data(), &n, 0);
    EXPECT_EQ(view.Ring()->Pending(), 3);
    EXPECT_FALSE(view.WorkerRunning());
    EXPECT_EQ(view.Ring()->Capacity(), 1000);
}

}  // namespace
}  // namespace booktest
