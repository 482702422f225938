// Executions ('e'): the fill's version and entry status, the windows told, the trade log, and
// the reserve order whose completely filled child sends the next child.
#include "tests/support/OrderGateConditions.h"
#include "tests/trading/engine_fixture.h"

namespace engine_test {
namespace {

using ExecutionTest = EngineTest;

// Builds an 'e' frame. The volume serves twice, as the filled quantity and as part of the ExecID
// (40 gives X40), and unfill is what the frame reports as still open. Status '0' is a fill; the
// others are tried in the status table.
std::string Exec(char status, const std::string& id, const std::string& price, int volume, int unfill,
                 const std::string& mmid = "ARCA", char liquidity = 'T') {
    return "\x01" "e,"s + status + "," + id + ",REF,X" + std::to_string(volume) + "," + price + "," +
           std::to_string(volume) + "," + std::to_string(unfill) + ",1.00,09:40:00," + mmid + "," + liquidity + "\x03";
}

// The unfilled quantity separates partial from complete: 60 left gives version 'F' with the entry
// open, 0 left gives 'E' and ends the entry.
TEST_F(ExecutionTest, PartialThenCompleteFillOfABuy) {
    AddWorking(StockOrder('B', 100, 10.0), "T1");

    Server(Exec('0', "T1", "10.00", 40, 60));
    auto v = Newest("T1");
    EXPECT_EQ(v->GetStatus(), 'F');
    EXPECT_EQ(EntryStatus("T1"), 'P');
    EXPECT_EQ(v->GetLastFill(), 40);
    EXPECT_EQ(v->GetUnfilledQty(), 60);
    EXPECT_EQ(v->GetLiquidityFlag(), 'T');
    Probe& tm = P(WindowKind::TradeManager);
    // For an execution 0x08 comes before the order row, whereas a stock order's confirmation sends
    // it after the row.
    EXPECT_EQ(tm.Types(), "\x08\x04\x06");
    auto row = ReadOrderRow(tm.got[1]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->filled, "40");
    EXPECT_EQ(row->unfilled, "60");
    EXPECT_EQ(row->liquidity, "T");
    // The row formats the price with seven decimals, while the log keeps the field as received,
    // 10.00.
    EXPECT_EQ(row->price, "10.0000000");
    EXPECT_EQ(ReadOpenOrderChange(tm.got[2])->unfilled, 60);

    tm.got.clear();
    Server(Exec('0', "T1", "12.00", 60, 0, ""));
    v = Newest("T1");
    EXPECT_EQ(v->GetStatus(), 'E');
    EXPECT_EQ(EntryStatus("T1"), 'D');
    EXPECT_STREQ(v->GetMMID(), "ARCA");   // an empty MMID keeps the previous one
    // The open quantity after several fills is what all of them left.
    EXPECT_EQ(v->GetFilledQty(), 100);
    EXPECT_EQ(tm.Types(), "\x08\x04\x06\x07");
    EXPECT_EQ(ReadOrderRow(tm.got[3])->filled, "100");
    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("T1")->Count(), 3);

    auto longs = engine->GetStockCashLongs();
    EXPECT_EQ(longs->GetQuantity("USMSFT"), 100);
    // (40 * 10.00 + 60 * 12.00) / 100 = 11.2.
    EXPECT_DOUBLE_EQ(longs->GetAveragePrice("USMSFT"), 11.2);
    // Each fill stays a tranche of its own besides entering the average.
    EXPECT_EQ(longs->GetTranches("USMSFT")->size(), 2u);

    const auto figures = engine->GetAccount()->Snapshot();
    EXPECT_EQ(figures.executedVolume, 100);
    EXPECT_EQ(figures.stockSharesExecuted, 100);
    // Two fills of one symbol make one position.
    EXPECT_EQ(figures.positionsHeld, 1);
    // Account windows and info bars were told of values and volumes.
    EXPECT_EQ(P(WindowKind::AccountManager).OfType('a').size(), 2u);
    const auto counts = P(WindowKind::InfoBarView).OfType(0x04);
    ASSERT_EQ(counts.size(), 2u);
    // The second message holds the running total of both fills, not the 60 of the second one.
    EXPECT_EQ(ReadExecutedCounts(counts[1])->stockShares, 100);
    EXPECT_EQ(P(WindowKind::Stocks).OfType(kWmMarketEvent).size(), 2u);

    const std::string log = Log();
    EXPECT_NE(log.find("Market Execute:0,TradeID:T1,Reference:REF,ExecID:X40,Price:10.00,Volume:40,Unfill:60,"
                       "Commission:1.00,Time:09:40:00,MMID:ARCA\n"),
              std::string::npos);
    EXPECT_NE(log.find("Volume:60,Unfill:0"), std::string::npos);
}

// Codes 2, 4 and T end the entry and send an end row. J does the reverse and takes an ended entry
// back to 'P', while K changes the version and leaves the entry open. For Z the version shows the
// same 'M' the order started with.
TEST_F(ExecutionTest, StatusTable) {
    struct Case {
        char message;
        char version;
        char entryBefore;
        char entryAfter;
        bool endRow;
    } cases[] = {
        {'2', 'X', 'P', 'D', true}, {'4', '4', 'P', 'D', true}, {'J', 'H', 'D', 'P', false},
        {'K', 'K', 'P', 'P', false}, {'T', 'T', 'P', 'D', true}, {'Z', 'M', 'P', 'P', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        engine->ResetWorkingOrders();
        ClearProbes();
        COrderTicket t = StockOrder();
        t.SetStatus('M');
        AddWorking(t, "T2");
        // Set by hand because the J case needs an entry that has already ended.
        engine->GetWorkingOrders()->SetEntryStatus("T2", c.entryBefore);
        // Volume 0 with 50 open: these are reports about the order, not fills.
        Server(Exec(c.message, "T2", "10.00", 0, 50));
        EXPECT_EQ(Newest("T2")->GetStatus(), c.version);
        EXPECT_EQ(EntryStatus("T2"), c.entryAfter);
        EXPECT_EQ(P(WindowKind::TradeManager).OfType(kWmEndRow).size(), c.endRow ? 1u : 0u);
        // Nothing but a status '0' moves positions.
        EXPECT_EQ(engine->GetStockCashLongs()->Count(), 0);
    }
}

// Even a complete fill is just written to the log and reaches no window when its id has no entry.
TEST_F(ExecutionTest, UnknownOrderOnlyLogs) {
    Server(Exec('0', "NOPE", "10.00", 100, 0));
    EXPECT_NE(Log().find("TradeID:NOPE"), std::string::npos);
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty()) << static_cast<int>(k);
}

using ReserveTest = EngineTest;

// A reserve is keyed by its current child. When that child is filled, the next one is sent, the
// reserve's quantity drops by the size of the new child and the entry moves to the new child's id.
TEST_F(ReserveTest, FilledChildSendsTheNextUntilTheTotalIsUsed) {
    // Log-in, log-in data and the main connection are conditions of the order gate, so they are
    // set before a child can be queued.
    g_LoggedIn.store(1);
    g_LoginDataDone.store(1);
    g_MainConnected.store(1);
    AddReserve(1000, 300, "T10");
    Server(Exec('0', "T10", "10.00", 300, 0));

    // The trader gets one box for the next child, and it holds both texts.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(pf::LoadString(318)), std::string::npos);
    EXPECT_NE(questions[0].find(pf::LoadString(319)), std::string::npos);
    const auto sent = DrainOrders();
    ASSERT_EQ(sent.size(), 1u);
    auto reserves = engine->GetReserveOrders();
    EXPECT_EQ(reserves->FindEntry("T10"), nullptr);
    const auto entries = reserves->Entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string child = entries[0].id;
    // Sending the next 300 takes the reserve from 1000 down to 700.
    EXPECT_EQ(entries[0].versions->GetNewest()->GetQuantity(), 700);
    auto c = Newest(child);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetQuantity(), 300);
    EXPECT_EQ(c->GetUnfilledQty(), 300);
    // The commas make the match a whole field, so a longer id that merely contains the child's
    // does not count.
    EXPECT_NE(sent[0].find("," + child + ","), std::string::npos) << sent[0];
    const auto cont = P(WindowKind::TradeManager).OfType(kWmReserveContinues);
    ASSERT_EQ(cont.size(), 1u);
    EXPECT_EQ(ReadReserveContinues(cont[0])->newOrderId, child);

    // Down to 100: the last child takes the rest and the reserve ends.
    reserves->FindEntry(child)->UpdateNewest([](COrderTicket& t) { t.SetQuantity(100); });
    // The usual child is 300, but only 100 is left, so it goes out with 100 and nothing remains to
    // keep the reserve for.
    Server(Exec('0', child, "10.00", 300, 0));
    EXPECT_EQ(reserves->Count(), 0);
    const auto last = DrainOrders();
    ASSERT_EQ(last.size(), 1u);
    const auto working = engine->GetWorkingOrders()->Entries();
    // The order added last stands at the front of the entries.
    EXPECT_EQ(working.front().versions->GetNewest()->GetQuantity(), 100);
}

// A declined child is not held back for later: the reserve is removed together with its row. The
// one working order left is the filled T11.
TEST_F(ReserveTest, DeclinedChildStopsTheReserve) {
    g_LoggedIn.store(1);
    g_LoginDataDone.store(1);
    answer = 7;   // IDNO
    AddReserve(1000, 300, "T11");
    Server(Exec('0', "T11", "10.00", 300, 0));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(DrainOrders().empty());
    EXPECT_EQ(engine->GetReserveOrders()->Count(), 0);
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 1);
    EXPECT_EQ(P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove).size(), 1u);
    EXPECT_TRUE(P(WindowKind::TradeManager).OfType(kWmReserveContinues).empty());
}

TEST_F(ReserveTest, NoQuestionWithoutConfirmationAndNothingWhileTheServerIsLocked) {
    g_LoggedIn.store(1);
    g_LoginDataDone.store(1);
    confirm = false;
    AddReserve(600, 300, "T12");
    g_ServerLock.store(1);
    // While the lock is on, the fill neither sends a child nor ends the reserve; the entry stays
    // under T12.
    Server(Exec('0', "T12", "10.00", 300, 0));
    EXPECT_TRUE(DrainOrders().empty());
    EXPECT_NE(engine->GetReserveOrders()->FindEntry("T12"), nullptr);

    g_ServerLock.store(0);
    // The reserve kept its key, so the same report sent again finds it and now sends the child.
    Server(Exec('0', "T12", "10.00", 300, 0));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(DrainOrders().size(), 1u);
    // 600 at 300: the child took 300, the reserve goes on with 300 under the child's id.
    EXPECT_EQ(engine->GetReserveOrders()->Entries().at(0).versions->GetNewest()->GetQuantity(), 300);
}

// Code 2 ends the child with no volume in the report, and the reserve goes with it. The removal
// message names T13, the key both share.
TEST_F(ReserveTest, EndedChildDropsTheReserve) {
    AddReserve(1000, 300, "T13");
    Server(Exec('2', "T13", "0", 0, 300));
    EXPECT_EQ(engine->GetReserveOrders()->Count(), 0);
    const auto removed = P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(ReadAutoOrderRemove(removed[0]), "T13");
}

TEST_F(ReserveTest, BuyBelowTheMarginThresholdGoesOutAsCash) {
    g_LoggedIn.store(1);
    g_LoginDataDone.store(1);
    confirm = false;
    AddReserve(600, 300, "T14");
    // The change is made on the reserve and not on the working child, since the next child takes
    // its terms from there.
    engine->GetReserveOrders()->FindEntry("T14")->UpdateNewest([](COrderTicket& t) {
        t.SetPrice(3.0);
        t.SetTradeCondition("MKT");
    });
    // A market child is judged by the fill's price: 4.00 is below the threshold of 5.
    Server(Exec('0', "T14", "4.00", 300, 0));
    const auto entries = engine->GetWorkingOrders()->Entries();
    // The child just sent is at the front, and its trade type is the cash type 'C'.
    EXPECT_EQ(entries.front().versions->GetNewest()->GetTradeType(), 'C');
}

// The next child of a reserve against every refusal of the order gate: nothing is queued, no
// child stays among the working orders, the trade log and a box tell the trader why and the
// reserve ends with its row (the lock holds the reserve without a word, as every reserve step
// waits for it), and nothing goes once the connection and the log-in data are back.
TEST_F(ReserveTest, NextChildIsRefusedByEveryGateConditionAndNothingGoesLater) {
    // Turns the question off, so a box that appears is the notice of a refusal. The locals below
    // are captured by reference, which holds because RunGateTable uses the callbacks while this
    // test is still running.
    confirm = false;
    int n = 0;
    std::string child;
    size_t logged = 0;
    test_support::GateTable table;
    // The entry pairs an action, the fill that calls for the next child, with a step that makes
    // the order itself unacceptable by setting the reserve's price to 0.
    table.entries = {{"next child", [this, &child] { Server(Exec('0', child, "10.00", 300, 0)); },
                      [this, &child] {
                          engine->GetReserveOrders()->FindEntry(child)->UpdateNewest([](COrderTicket& t) { t.SetPrice(0); });
                      }}};
    table.arrange = [this, &n, &child, &logged] {
        engine->ResetWorkingOrders();
        engine->ResetReserveOrders();
        child = "G" + std::to_string(++n);
        AddReserve(1000, 300, child);
        // What the setup leaves behind is removed after AddReserve: queued orders, log text,
        // questions and messages. Doing this earlier could count the setup's own output as a
        // result of the refusal.
        test_support::TakeQueuedOrders();
        logged = Log().size();
        questions.clear();
        ClearProbes();
    };
    // The log is not cleared, so only the text after the length remembered in arrange is taken.
    // The boxes' texts are added, which lets one search cover both places where the trader is
    // told.
    table.said = [this, &logged] {
        std::string said = Log().substr(logged);
        for (const std::string& q : questions) said += q + "\n";
        return said;
    };
    // The lock holds the reserve without a word.
    table.texts = [](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        // An empty list means that no text is expected.
        return r.reason == OrderGateReason::ServerLocked ? std::vector<std::string>{}
                                                         : std::vector<std::string>{OrderGateText(r.reason)};
    };
    table.pump = [this] { loop.PumpPending(); };
    table.keeps = [this](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        // The flag is worked out now and stored by value, so the returned check does not depend on
        // r when it runs later.
        return [this, locked = r.reason == OrderGateReason::ServerLocked] {
            EXPECT_EQ(engine->GetWorkingOrders()->Count(), 1) << "only the filled child";
            EXPECT_EQ(questions.size(), locked ? 0u : 1u) << "told once, asked nothing";
            // Under the lock the reserve is kept and can go on with a later report; the other
            // refusals end it and remove its row.
            EXPECT_EQ(engine->GetReserveOrders()->Count(), locked ? 1 : 0);
            EXPECT_EQ(P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove).size(), locked ? 0u : 1u)
                << "the ended reserve's row goes";
        };
    };
    // The callbacks do their work inside this call, so the table must be complete before it.
    test_support::RunGateTable(table);
}

}  // namespace
}  // namespace engine_test
