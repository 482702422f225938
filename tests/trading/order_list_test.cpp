// Working-order lists: entries by id with duplicates, renaming, status, the pending sums, the
// versions of an order, and what a caller keeps after the list changed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "trading/OrderList.h"

namespace {

COrderTicket Ticket(char kind, char side, char tradeType, int quantity, const char* symbol = "USMSFT",
                    const char* openClose = "", int bullet = 0, const char* underlying = "") {
    COrderTicket t;
    t.SetOrderKind(kind);
    t.SetSide(side);
    t.SetTradeType(tradeType);
    t.SetQuantity(quantity);
    t.SetUnfilledQty(quantity);
    t.SetSymbol(symbol);
    t.SetOpenCloseCode(openClose);
    t.SetBullet(bullet);
    t.SetUnderlying(underlying);
    return t;
}

TEST(OrderListTest, DuplicateIdsRenameAndStatus) {
    COrderList l;
    COrderTicket older = Ticket('S', 'B', 'C', 100);
    COrderTicket newer = Ticket('S', 'S', 'C', 200);
    ASSERT_TRUE(l.AddFront(older, "17"));
    ASSERT_TRUE(l.AddFront(newer, "17"));  // nearer the head
    EXPECT_EQ(l.Count(), 2);

    EXPECT_EQ(l.FindEntry("17")->GetNewest()->GetQuantity(), 200);
    l.SetEntryStatus("17", 'X');  // both
    for (const auto& e : l.Entries()) EXPECT_EQ(e.status, 'X');
    ASSERT_EQ(l.RenameEntry("17", "T900"), 1);  // the head one
    EXPECT_EQ(l.FindEntry("T900")->GetNewest()->GetQuantity(), 200);
    EXPECT_EQ(l.FindEntry("17")->GetNewest()->GetQuantity(), 100);
    EXPECT_EQ(l.GetFirstId("T900"), "17");
    EXPECT_EQ(l.RenameEntry("nope", "x"), 0);

    // Status: the entry nearest the tail answers.
    COrderList two;
    two.AddFront(older, "5");
    two.AddFront(newer, "5");
    two.RenameEntry("5", "tmp");
    two.SetEntryStatus("5", 'C');  // the tail entry
    two.RenameEntry("tmp", "5");
    EXPECT_EQ(two.GetEntryStatus("5"), 'C');
    EXPECT_EQ(two.GetEntryStatus("none"), ' ');

    EXPECT_TRUE(two.Remove("5"));  // the head one (status 'P')
    EXPECT_EQ(two.Count(), 1);
    EXPECT_EQ(two.GetEntryStatus("5"), 'C');
    EXPECT_FALSE(two.Remove("6"));

    // AppendEntry goes to the tail; ids that do not fit are refused.
    two.AppendEntry(newer, "tail");
    EXPECT_EQ(two.Entries().back().id, "tail");
    EXPECT_FALSE(two.AddFront(older, ""));
    EXPECT_FALSE(two.AddFront(older, std::string(36, '9')));
    EXPECT_TRUE(two.AddFront(older, std::string(35, '9')));
    EXPECT_EQ(two.RenameEntry("tail", std::string(36, '1')), 0);
    EXPECT_TRUE(two.FindEntry("tail"));
}

TEST(OrderListTest, PendingSumsByInstrumentSideAndTradeType) {
    COrderList l;
    l.AddFront(Ticket('S', 'S', 'C', 100), "1");
    l.AddFront(Ticket('S', 'S', 'M', 200), "2");
    l.AddFront(Ticket('S', 'S', 'S', 400), "3");                 // a short: not a sell of held shares
    l.AddFront(Ticket('S', 'B', 'C', 800), "4");
    l.AddFront(Ticket('S', 'S', 'C', 1000, "USIBM"), "5");      // other symbol
    l.AddFront(Ticket('S', 'S', 'C', 3000), "6");
    l.SetEntryStatus("6", 'F');                                 // done: adds nothing
    COrderTicket filled = Ticket('S', 'S', 'C', 500);
    filled.RecordFill(200);                                     // 300 still open
    l.AddFront(filled, "7");
    // Options.
    l.AddFront(Ticket('O', 'S', 'C', 3, ".MSFAD", "CL"), "o1");
    l.AddFront(Ticket('O', 'S', 'M', 5, ".MSFAD", "CL"), "o2");
    l.AddFront(Ticket('O', 'S', 'C', 7, ".MSFAD", "OP"), "o3");
    l.AddFront(Ticket('O', 'S', 'C', 11, ".MSFAD", "CV", 0, "USMSFT"), "o4");
    l.AddFront(Ticket('O', 'B', 'C', 13, ".MSFAD", "CV"), "o5");
    l.AddFront(Ticket('O', 'B', 'C', 17, ".MSFAD", "OP"), "o6");
    // Futures.
    l.AddFront(Ticket('F', 'S', 'C', 2, "\\ESZ6"), "f1");
    l.AddFront(Ticket('F', 'S', 'M', 4, "\\ESZ6"), "f2");
    l.AddFront(Ticket('F', 'B', 'M', 8, "\\ESZ6"), "f3");
    // Bullets.
    l.AddFront(Ticket('S', 'S', 'S', 60, "USMSFT", "", 1), "b1");

    struct Case {
        const char* name;
        int (COrderList::*sum)(std::string_view, int, int) const;
        const char* symbol;
        int instrument;
        int expected;
    };
    const Case cases[] = {
        {"stock sells", &COrderList::SumPendingSells, "USMSFT", 0, 100 + 200 + 300},
        {"stock cash sells", &COrderList::SumPendingCashSells, "USMSFT", 0, 100 + 300},
        {"stock margin sells", &COrderList::SumPendingMarginSells, "USMSFT", 0, 200},
        {"stock buys", &COrderList::SumPendingBuys, "USMSFT", 0, 800},
        {"option sells", &COrderList::SumPendingSells, ".MSFAD", 1, 3 + 5},
        {"option cash sells", &COrderList::SumPendingCashSells, ".MSFAD", 1, 3},
        {"option margin sells", &COrderList::SumPendingMarginSells, ".MSFAD", 1, 5},
        {"option buys", &COrderList::SumPendingBuys, ".MSFAD", 1, 13},
        {"futures sells", &COrderList::SumPendingSells, "\\ESZ6", 3, 6},
        {"futures cash sells", &COrderList::SumPendingCashSells, "\\ESZ6", 3, 2},
        {"futures buys", &COrderList::SumPendingBuys, "\\ESZ6", 3, 8},
        {"instrument 2", &COrderList::SumPendingSells, "USMSFT", 2, 0},
        {"stock kind on the option row", &COrderList::SumPendingSells, "USMSFT", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((l.*c.sum)(c.symbol, c.instrument, 0), c.expected) << c.name;
        EXPECT_EQ((l.*c.sum)(c.symbol, c.instrument, 10), c.expected + 10) << c.name << " adds to the total";
    }
    EXPECT_EQ(l.SumPendingCoveredCallsCash("USMSFT", 0), 1100);
    EXPECT_EQ(l.SumPendingCoveredCallsMargin("USMSFT", 0), 0);
    EXPECT_EQ(l.SumPendingBulletSells("USMSFT", 5), 65);

    // The newest version decides: a cancel-sent version with nothing open adds nothing.
    COrderTicket gone = Ticket('S', 'S', 'C', 100);
    gone.SetUnfilledQty(0);
    l.FindEntry("1")->AddFront(gone);
    EXPECT_EQ(l.SumPendingCashSells("USMSFT", 0, 0), 300);
}

TEST(OrderListTest, VersionsStayValidAndUnchangedForTheirHolders) {
    COrderList l;
    l.AddFront(Ticket('S', 'B', 'C', 100), "1");
    std::shared_ptr<CTicketList> versions = l.FindEntry("1");
    ASSERT_TRUE(versions);
    COrderTicket echoed = Ticket('S', 'B', 'C', 100);
    echoed.SetStatus('O');
    versions->AddFront(echoed);
    COrderTicket first = Ticket('S', 'B', 'C', 100);
    first.SetStatus('Q');
    versions->AddBack(first);
    EXPECT_EQ(versions->Count(), 3);
    EXPECT_EQ(versions->GetNewest()->GetStatus(), 'O');
    EXPECT_EQ(versions->GetOldest()->GetStatus(), 'Q');

    const CTicketPtr seen = versions->GetNewest();
    versions->AddQuantity(50);  // a drop copy: every version grows
    for (const auto& v : versions->Versions()) {
        EXPECT_EQ(v->GetQuantity(), 150);
        EXPECT_EQ(v->GetUnfilledQty(), 150);
    }
    EXPECT_EQ(seen->GetQuantity(), 100) << "a ticket handed out is a stable copy";
    ASSERT_TRUE(versions->UpdateNewest([](COrderTicket& t) { t.SetQuantity(70); }));
    EXPECT_EQ(versions->GetNewest()->GetQuantity(), 70);
    EXPECT_EQ(versions->Count(), 3);

    // Removing the entry (or deleting the list) leaves the caller's versions alive.
    EXPECT_TRUE(l.Remove("1"));
    EXPECT_EQ(l.FindEntry("1"), nullptr);
    EXPECT_EQ(versions->GetNewest()->GetQuantity(), 70);
    auto list = std::make_unique<COrderList>();
    list->AddFront(Ticket('S', 'B', 'C', 1), "2");
    auto kept = list->FindEntry("2");
    list.reset();
    EXPECT_EQ(kept->GetNewest()->GetQuantity(), 1);
}

// Order windows add and sum while the dispatcher renames, versions and removes (run under the
// thread sanitizer too).
TEST(OrderListTest, ConcurrentWritersAndSums) {
    COrderList l;
    std::atomic<bool> stop{false};
    std::thread summer([&] {
        while (!stop.load()) {
            (void)l.SumPendingSells("USMSFT", 0, 0);
            for (const auto& e : l.Entries()) (void)e.versions->GetNewest();
        }
    });
    std::thread windows([&] {
        for (int i = 0; i < 1000; ++i) l.AddFront(Ticket('S', 'S', 'C', 1), "w" + std::to_string(i));
    });
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "w" + std::to_string(i);
        if (auto v = l.FindEntry(id)) {
            v->AddFront(Ticket('S', 'S', 'C', 2));
            v->AddQuantity(1);
            l.RenameEntry(id, "T" + std::to_string(i));
            l.Remove("T" + std::to_string(i));
        }
    }
    windows.join();
    stop = true;
    summer.join();
    EXPECT_GE(l.Count(), 0);
}

}  // namespace

// A cancel's version is in place before the cancel leaves, so a server answer applied at once
// lands on top of it; a cancel that did not leave takes its version back.
TEST(OrderListTest, ACancelVersionComesBeforeTheCancelAndGoesWhenItDidNotLeave) {
    CTicketList versions;
    COrderTicket working;
    working.SetStatus('O');
    versions.AddFront(working);
    COrderTicket cancel = working;
    cancel.SetStatus('A');

    EXPECT_TRUE(PostWithCancelVersion(versions, cancel, [&] {
        COrderTicket answer = cancel;   // the server's answer, applied while the cancel is sent
        answer.SetStatus('L');
        versions.AddFront(answer);
        return true;
    }));
    EXPECT_EQ(versions.GetNewest()->GetStatus(), 'L');
    EXPECT_EQ(versions.Count(), 3);

    CTicketList refused;
    refused.AddFront(working);
    EXPECT_FALSE(PostWithCancelVersion(refused, cancel, [] { return false; }));
    EXPECT_EQ(refused.GetNewest()->GetStatus(), 'O');
    EXPECT_EQ(refused.Count(), 1);
    EXPECT_FALSE(refused.Withdraw(nullptr));
}
