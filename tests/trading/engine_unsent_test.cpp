// Every request the main server's queue holds, taken unsent by a lost connection: the engine
// ends as the server holds it, the trader is told which request did not leave, and a request
// that did leave keeps what it changed.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <utility>

#include "engine_fixture.h"
#include "res/ResourceIds.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/AlertRecords.h"
#include "trading/CancelReplace.h"
#include "trading/PostOrder.h"

namespace engine_test {
namespace {

class NoChangeDialog : public IOrderChangeDialog {
public:
    COrderChangeValues& Values() override { return values; }
    int RunModal(pf::HWND) override {
        values.quantity = 150;
        values.price = 10.5;
        return 1;
    }
    COrderChangeValues values;
};

class EngineUnsentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GetWindowRegistry(WindowKind::AlertSetupView).Reset();
        GetWindowRegistry(WindowKind::AlertSetupView).SetLimit(4);
        probes[WindowKind::AlertSetupView] = std::make_unique<Probe>(WindowKind::AlertSetupView);
        confirm = false;
        SetCancelReplaceHooks({[this] { return engine->GetWorkingOrders().get(); }, [] { return false; }});
    }
    void TearDown() override {
        SetCancelReplaceHooks({});
        EngineTest::TearDown();
    }

    static CPriceAlert Alert(const char* name, double trigger) {
        CPriceAlert a;
        a.SetName(name);
        a.SetSymbol("USMSFT");
        a.SetPriceKind(kAlertLastTrade);
        a.SetCondition(kAlertIncreasesBy);
        a.SetValue(0.5);
        a.SetTriggerPrice(trigger);
        a.SetMessageFlag('T');
        a.SetAutoOrderFlag('T');
        a.SetSendOrderFlag('T');
        a.SetSide('S');
        a.SetQuantity(300);
        a.SetRoute("ARCA");
        a.SetOrderType("LMT");
        a.SetRefId("900");
        return a;
    }
    static CAlertDefinition General(const char* name, int volume) {
        CAlertDefinition d;
        d.SetName(name);
        d.SetVolume(volume);
        return d;
    }

    // What the client shows of the account: working orders, reserves and both alert lists.
    std::string Held() const {
        std::string s;
        for (const COrderEntryInfo& e : engine->GetWorkingOrders()->Entries()) {
            const CTicketPtr t = e.versions->GetNewest();
            s += "order " + e.id + " " + e.status + t->GetStatus() + " " + std::to_string(t->GetQuantity()) + "@" +
                 RowPrice(t->GetPrice()) + (t->GetReplacePending() ? " replacing" : "") + "\n";
        }
        for (const COrderEntryInfo& e : engine->GetReserveOrders()->Entries()) s += "reserve " + e.id + "\n";
        for (const CPriceAlert& a : engine->GetPriceAlerts())
            s += std::string("alert ") + a.GetName() + " " + RowPrice(a.GetTriggerPrice()) + "\n";
        for (const CAlertDefinition& d : engine->GetGeneralAlerts())
            s += std::string("general ") + d.GetName() + " " + std::to_string(d.GetVolume()) + "\n";
        return s;
    }
    std::vector<COrderTag> Purge() {
        pf::CsGuard g(g_MainSendQueue.Lock());
        return g_MainSendQueue.TakeOrdersBefore(UINT64_MAX);
    }
    // The texts of the trade managers' activity rows that say a request did not leave.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const std::string& m : P(WindowKind::TradeManager).OfType(kWmOrderRow))
            if (auto row = ReadOrderRow(m); row && !row->serverText.empty()) out.push_back(row->serverText);
        return out;
    }

public:
    using EngineTest::engine;

    PostOutcome CancelOrder(const std::string& id) {
        auto versions = engine->GetWorkingOrders()->FindEntry(id);
        COrderTicket cancel = *versions->GetNewest();
        cancel.SetStatus('A');
        PostOutcome out;
        PostWithCancelVersion(*versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); });
        return out;
    }
    void SetUpWorking() {
        COrderTicket t = StockOrder();
        t.SetStatus('M');
        AddWorking(t, "700");
    }
    void SetUpReserve() {
        SetUpWorking();
        COrderTicket r = StockOrder('B', 1000);
        r.SetOrderId("700");
        ASSERT_TRUE(engine->GetReserveOrders()->AddFront(r, "700"));
    }
};

struct UnsentCase {
    const char* name;
    char kind;                                       // the tag the request goes with
    std::function<void(EngineUnsentTest&)> arrange;  // what the server holds
    std::function<PostOutcome(EngineUnsentTest&)> request;
    uint32_t told;                                   // the text of its activity row
};

}  // namespace

class EngineUnsentTable : public EngineUnsentTest {
public:
    // Each row starts from a fresh engine and windows.
    void Fresh() {
        if (rows_++ == 0) return;
        TearDown();
        SetUp();
    }
    int rows_ = 0;
    static std::vector<UnsentCase> Cases() {
        using T = EngineUnsentTest;
        return {
            {"new order", 'N', [](T&) {},
             [](T& t) {
                 COrderTicket o = StockOrder();
                 o.SetOrderId("701");
                 return PostFollowedOrder(t.engine->GetWorkingOrders(), o);
             },
             IDS_ORDER_NOT_SENT_CONNECTION_LOST},
            {"cancel", 'A', [](T& t) { t.SetUpWorking(); }, [](T& t) { return t.CancelOrder("700"); },
             IDS_CANCEL_NOT_SENT_CONNECTION_LOST},
            {"reserve cancel", 'A', [](T& t) { t.SetUpReserve(); },
             [](T& t) { return t.engine->CancelReserve("700", [&] { return t.CancelOrder("700"); }); },
             IDS_CANCEL_NOT_SENT_CONNECTION_LOST},
            {"change", 'R', [](T& t) { t.SetUpWorking(); },
             [](T&) {
                 NoChangeDialog dialog;
                 PostOutcome out;
                 if (CancelReplaceOrder(pf::HWND{}, dialog, "700") != CancelReplaceResult::Sent)
                     out.result = PostResult::Dropped;
                 return out;
             },
             IDS_CHANGE_NOT_SENT_CONNECTION_LOST},
            {"alert set", 'W', [](T&) {},
             [](T& t) {
                 const CPriceAlert a = Alert("new", 40.0);
                 t.engine->AddPriceAlert(a);
                 return t.engine->PostPriceAlertRequest(*ComposePriceAlertSet(a, "ACC1"), "new", std::nullopt);
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
            {"alert edit", 'W', [](T& t) { t.engine->AddPriceAlert(Alert("exit", 40.0)); },
             [](T& t) {
                 const CPriceAlert before = t.engine->GetPriceAlerts().front();
                 CPriceAlert a = before;
                 a.SetTriggerPrice(41.0);
                 t.engine->UpdatePriceAlert("exit", [&](CPriceAlert& x) { x = a; });
                 return t.engine->PostPriceAlertRequest(*ComposePriceAlertSet(a, "ACC1"), "exit", before);
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
            {"alert delete", 'W', [](T& t) { t.engine->AddPriceAlert(Alert("exit", 40.0)); },
             [](T& t) {
                 PostOutcome out;
                 t.engine->CancelPriceAlerts({"exit"}, &out);
                 return out;
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
            {"general alert set", 'W', [](T&) {},
             [](T& t) {
                 t.engine->AddGeneralAlert(General("vol", 5000));
                 return t.engine->PostGeneralAlertRequest(*ComposeGeneralAlertSet(General("vol", 5000), "ACC1", "", ""),
                                                          "vol", std::nullopt);
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
            {"general alert edit", 'W', [](T& t) { t.engine->AddGeneralAlert(General("vol", 5000)); },
             [](T& t) {
                 t.engine->UpdateGeneralAlert("vol", [](CAlertDefinition& d) { d.SetVolume(9000); });
                 return t.engine->PostGeneralAlertRequest(*ComposeGeneralAlertSet(General("vol", 9000), "ACC1", "", ""),
                                                          "vol", General("vol", 5000));
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
            {"general alert delete", 'W', [](T& t) { t.engine->AddGeneralAlert(General("vol", 5000)); },
             [](T& t) {
                 t.engine->RemoveGeneralAlert("vol");
                 return t.engine->PostGeneralAlertRequest(*ComposeGeneralAlertDelete("ACC1", "vol"), "vol",
                                                          General("vol", 5000));
             },
             IDS_ALERT_NOT_SENT_CONNECTION_LOST},
        };
    }
};

// The table holds a row for every kind a request can be tagged with, so a kind added without
// an outcome fails here.
TEST_F(EngineUnsentTable, EveryTaggedKindHasARow) {
    std::set<char> covered;
    for (const UnsentCase& c : Cases()) covered.insert(c.kind);
    for (char kind : kOrderTagKinds) EXPECT_TRUE(covered.count(kind)) << "no row for kind " << kind;
}

TEST_F(EngineUnsentTable, ARequestTakenUnsentEndsAsTheServerHoldsItAndIsTold) {
    for (const UnsentCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        const std::string server = Held();
        ASSERT_TRUE(c.request(*this).Sent());
        const std::string shown = Held();
        ClearProbes();

        const std::vector<COrderTag> taken = Purge();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].kind, c.kind);
        engine->OnOrdersNotSent(taken);

        if (c.kind == 'N') {
            // The server never saw the order: it ends, and nothing else changed.
            EXPECT_EQ(EntryStatus("701"), 'D');
            EXPECT_EQ(Newest("701")->GetStatus(), 'J');
            engine->GetWorkingOrders()->Remove("701");
        } else {
            EXPECT_NE(shown, server);
        }
        EXPECT_EQ(Held(), server);
        EXPECT_EQ(Told(), std::vector<std::string>{pf::LoadString(c.told)});
        EXPECT_EQ(engine->UnsentUndoCount(), 0u);
    }
}

// A request that left keeps what it changed: the undo kept for it goes unused.
TEST_F(EngineUnsentTable, ARequestThatLeftKeepsItsChange) {
    for (const UnsentCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        ASSERT_TRUE(c.request(*this).Sent());
        const std::string shown = Held();
        const std::vector<COrderTag> taken = Purge();
        ASSERT_EQ(taken.size(), 1u);
        engine->OnOrderSent(taken[0]);
        EXPECT_EQ(engine->UnsentUndoCount(), 0u);
        engine->OnOrdersNotSent({});
        EXPECT_EQ(Held(), shown);
    }
}

// Alert windows are shown what the server holds again: a delete that did not leave lists the
// alert again, a set of a new one takes it out, and the automatic orders are built again.
TEST_F(EngineUnsentTest, AlertWindowsShowTheAlertTheServerStillHolds) {
    engine->AddPriceAlert(Alert("exit", 40.0));
    ASSERT_EQ(engine->CancelPriceAlerts({"exit"}).size(), 1u);
    const CPriceAlert added = Alert("new", 50.0);
    engine->AddPriceAlert(added);
    ASSERT_TRUE(engine->PostPriceAlertRequest(*ComposePriceAlertSet(added, "ACC1"), "new", std::nullopt).Sent());
    ClearProbes();
    engine->OnOrdersNotSent(Purge());
    const std::vector<std::string>& setup = P(WindowKind::AlertSetupView).got;
    ASSERT_EQ(setup.size(), 2u);
    EXPECT_EQ(setup[0], "\x01W,d,s,ACC1,new\x03");          // newest undone first
    EXPECT_EQ(setup[1], *ComposePriceAlertSet(Alert("exit", 40.0), "ACC1"));
    EXPECT_FALSE(P(WindowKind::TradeManager).OfType(kWmReserveOrders).empty());
    // The restored alert watches its symbol again and fires as before.
    EXPECT_NE(test_support::DrainMainQueue(), std::vector<std::string>{});
    engine->CheckAlerts("USMSFT", 40.0, 0, 0);
    EXPECT_EQ(engine->PriceAlertCount(), 0);
}

// Two requests of one alert taken together: it ends as it was before the first.
TEST_F(EngineUnsentTest, SeveralRequestsOfOneAlertEndAsBeforeTheFirst) {
    const CPriceAlert first = Alert("exit", 40.0);
    engine->AddPriceAlert(first);
    CPriceAlert edited = first;
    edited.SetTriggerPrice(41.0);
    engine->UpdatePriceAlert("exit", [&](CPriceAlert& a) { a = edited; });
    ASSERT_TRUE(engine->PostPriceAlertRequest(*ComposePriceAlertSet(edited, "ACC1"), "exit", first).Sent());
    ASSERT_EQ(engine->CancelPriceAlerts({"exit"}).size(), 1u);
    engine->OnOrdersNotSent(Purge());
    const std::vector<CPriceAlert> alerts = engine->GetPriceAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].GetTriggerPrice(), 40.0);
    EXPECT_EQ(Told().size(), 2u);
}

// A fired alert's delete is not undone: the alert has fired. Taken unsent, it goes on the next
// connection behind the log-in, and the server's row of the alert that the log-in still lists
// is not taken, so the alert cannot fire twice; once the delete left, a row of that name is.
TEST_F(EngineUnsentTest, AFiredAlertsDeleteTakenUnsentGoesAgainAndItsRowIsNotListed) {
    const CPriceAlert fired = Alert("exit", 40.0);
    engine->AddPriceAlert(fired);
    engine->CheckAlerts("USMSFT", 40.0, 0, 0);
    ASSERT_EQ(engine->PriceAlertCount(), 0);
    engine->OnOrdersNotSent(Purge());   // the attached order and the delete
    const std::vector<COrderTag> again = Purge();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, 'W');
    EXPECT_STREQ(again[0].orderId, "s:exit");

    std::string row = *ComposePriceAlertSet(fired, "ACC1");
    row[1] = 'w';
    engine->OnSpecificAlertRow(row.data(), static_cast<int>(row.size()));
    EXPECT_EQ(engine->PriceAlertCount(), 0);
    engine->OnOrderSent(again[0]);
    engine->OnSpecificAlertRow(row.data(), static_cast<int>(row.size()));
    EXPECT_EQ(engine->PriceAlertCount(), 1);
    test_support::DrainMainQueue();
}

// A fired alert's delete the queue could not take never left: the server keeps the alert, and
// the next log-in's row of it is listed.
TEST_F(EngineUnsentTest, AFiredAlertsDeleteTheQueueRefusedLeavesTheServersRowListed) {
    const CPriceAlert fired = Alert("exit", 40.0);
    engine->AddPriceAlert(fired);
    test_support::FillMainSendQueue();
    engine->CheckAlerts("USMSFT", 40.0, 0, 0);
    ASSERT_EQ(engine->PriceAlertCount(), 0);
    EXPECT_FALSE(engine->IsFiredAlertDeletePending("exit"));
    test_support::DrainMainQueue();

    std::string row = *ComposePriceAlertSet(fired, "ACC1");
    row[1] = 'w';
    engine->OnSpecificAlertRow(row.data(), static_cast<int>(row.size()));
    EXPECT_EQ(engine->PriceAlertCount(), 1);
}

}  // namespace engine_test

namespace engine_test {
namespace {

std::string FillOf(const std::string& id, int volume) {
    return "\x01" "e,0," + id + ",REF,X1,10.00," + std::to_string(volume) + ",0,1.00,09:40:00,ARCA,T\x03";
}

// A reserve's slice is filled and the next one is before the trader when the trader cancels the
// reserve and the lost connection takes that cancel unsent. Whether the answer comes before the
// undo, after it or after the next log-in, the reserve goes on (its next slice leaves) or ends
// with its row gone; never a reserve row that stays and never sends.
TEST_F(EngineUnsentTest, AReserveCancelledWhileItsNextSliceIsAskedGoesOnOrEnds) {
    enum When { BeforeTheUndo, AfterTheUndo, AfterTheLogIn };
    const struct {
        const char* what;
        pf::INT_PTR answer;
        When when;
    } cases[] = {
        {"yes before the undo", pf::IDYES, BeforeTheUndo}, {"no before the undo", pf::IDNO, BeforeTheUndo},
        {"yes after the undo", pf::IDYES, AfterTheUndo},   {"no after the undo", pf::IDNO, AfterTheUndo},
        {"yes after the log-in", pf::IDYES, AfterTheLogIn}, {"no after the log-in", pf::IDNO, AfterTheLogIn},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        confirm = true;
        answer = c.answer;
        AddReserve(1000, 300, "700");
        // The fill comes on the dispatcher thread: its question waits for this thread's loop.
        std::thread([this] { Server(FillOf("700", 300)); }).join();
        ASSERT_TRUE(engine->CancelReserve("700", [this] { return CancelOrder("700"); }).Sent());
        if (c.when == BeforeTheUndo) loop.PumpPending();
        g_MainConnected.store(0);
        g_LoginDataDone.store(0);
        engine->OnOrdersNotSent(Purge());
        if (c.when == AfterTheUndo) loop.PumpPending();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        engine->OnLogInDataDone();
        loop.PumpPending();   // the question the log-in asks again, if any

        const size_t sent = DrainOrders().size();
        const std::vector<std::string> removed = P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove);
        const bool goesOn = engine->GetReserveOrders()->Count() == 1 && sent == 1;
        const bool ends = engine->GetReserveOrders()->Count() == 0 && sent == 0 && removed.size() == 1 &&
                          ReadAutoOrderRemove(removed[0]) == "700";
        EXPECT_TRUE(goesOn || ends) << engine->GetReserveOrders()->Count() << " reserve(s), " << sent
                                    << " slice(s) sent, " << removed.size() << " row(s) removed";
        EXPECT_EQ(goesOn, c.answer == pf::IDYES && c.when != AfterTheUndo);
        EXPECT_FALSE(Told().empty()) << "the cancel that did not leave is told";
    }
}

// Each report names its own request: requests of one kind and key that leave in another order
// than they were kept, or that keep nothing to undo, never make a report take the undo of
// another request.
TEST_F(EngineUnsentTest, AReportUndoesItsOwnRequestAmongOthersOfTheSameKey) {
    SetUpReserve();
    // A plain cancel of the slice keeps no undo; the reserve's cancel of it, queued next, does.
    ASSERT_TRUE(CancelOrder("700").Sent());
    ASSERT_TRUE(engine->CancelReserve("700", [this] { return CancelOrder("700"); }).Sent());
    std::vector<COrderTag> taken = Purge();
    ASSERT_EQ(taken.size(), 2u);
    engine->OnOrderSent(taken[0]);
    engine->OnOrdersNotSent({taken[1]});
    EXPECT_NE(engine->GetReserveOrders()->FindEntry("700"), nullptr) << "the reserve whose cancel did not leave";
    EXPECT_EQ(engine->UnsentUndoCount(), 0u);

    // The window's edit of an alert, then its firing: the edit leaving is not the fired delete
    // leaving, so the server's row of the alert is still not listed.
    const CPriceAlert exit = Alert("exit", 40.0);
    engine->AddPriceAlert(exit);
    CPriceAlert edited = exit;
    edited.SetTriggerPrice(39.0);
    engine->UpdatePriceAlert("exit", [&](CPriceAlert& a) { a = edited; });
    ASSERT_TRUE(engine->PostPriceAlertRequest(*ComposePriceAlertSet(edited, "ACC1"), "exit", exit).Sent());
    engine->CheckAlerts("USMSFT", 39.0, 0, 0);
    ASSERT_EQ(engine->PriceAlertCount(), 0);
    taken = Purge();
    ASSERT_EQ(taken.size(), 2u);   // the edit, the fired alert's delete
    engine->OnOrderSent(taken[0]);
    EXPECT_TRUE(engine->IsFiredAlertDeletePending("exit"));
    engine->OnOrderSent(taken[1]);
    EXPECT_FALSE(engine->IsFiredAlertDeletePending("exit"));
    EXPECT_EQ(engine->UnsentUndoCount(), 0u);
}

// An alert's edit waits in the queue while the trader switches the account, then the connection
// takes it unsent: the alert belonged to the account it was set for, so the undo leaves the
// account now selected as it is, and the trader is still told.
TEST_F(EngineUnsentTest, AnAlertsUndoAfterAnAccountSwitchStaysWithItsAccount) {
    const CPriceAlert exit = Alert("exit", 40.0);
    engine->AddPriceAlert(exit);
    CPriceAlert edited = exit;
    edited.SetTriggerPrice(41.0);
    engine->UpdatePriceAlert("exit", [&](CPriceAlert& a) { a = edited; });
    ASSERT_TRUE(engine->PostPriceAlertRequest(*ComposePriceAlertSet(edited, "ACC1"), "exit", exit).Sent());
    // The switch: the engine's alerts are the new account's from now on.
    g_SelectedAccount.Set("ACC2");
    engine->ClearPriceAlerts();
    ClearProbes();
    engine->OnOrdersNotSent(Purge());
    EXPECT_EQ(engine->PriceAlertCount(), 0);
    EXPECT_TRUE(P(WindowKind::AlertSetupView).got.empty()) << P(WindowKind::AlertSetupView).got.front();
    EXPECT_EQ(Told(), std::vector<std::string>{pf::LoadString(IDS_ALERT_NOT_SENT_CONNECTION_LOST)});
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "no quote request for the other account's alert";

    // A general alert's set, the same.
    CAlertDefinition wide;
    wide.SetName("wide");
    engine->AddGeneralAlert(wide);
    g_SelectedAccount.Set("ACC1");
    ASSERT_TRUE(engine->PostGeneralAlertRequest(*ComposeGeneralAlertSet(wide, "ACC1", "", ""), "wide", std::nullopt).Sent());
    g_SelectedAccount.Set("ACC2");
    engine->ClearGeneralAlerts();
    CAlertDefinition other;
    other.SetName("wide");
    engine->AddGeneralAlert(other);   // the new account's own alert of that name
    ClearProbes();
    engine->OnOrdersNotSent(Purge());
    EXPECT_EQ(engine->GeneralAlertCount(), 1) << "the new account's alert of that name stays";
    EXPECT_TRUE(P(WindowKind::AlertSetupView).got.empty()) << P(WindowKind::AlertSetupView).got.front();
    EXPECT_EQ(Told(), std::vector<std::string>{pf::LoadString(IDS_ALERT_NOT_SENT_CONNECTION_LOST)});
}

// Two posts of one key from two threads: the one kept first is queued second. The report of
// each finds its own undo, also when it comes before its post returned.
TEST_F(EngineUnsentTest, PostsKeptInOneOrderAndQueuedInAnotherUndoTheirOwn) {
    std::vector<std::string> undone;
    auto post = [](const char* frame) {
        return [frame] { return PostGatedRequest(frame, "s:exit"); };
    };
    auto undo = [&undone](const char* which) { return [&undone, which] { undone.emplace_back(which); }; };
    for (const bool reportEarly : {false, true}) {
        SCOPED_TRACE(reportEarly ? "reported before the posts returned" : "reported after");
        undone.clear();
        std::vector<COrderTag> taken;
        const PostOutcome first = engine->PostUndoable(undo("first"), [&] {
            // Another thread keeps its undo and queues its request meanwhile.
            EXPECT_TRUE(engine->PostUndoable(undo("second"), post("\x01W,d,s,ACC1,exit\x03")).Sent());
            const PostOutcome out = post("\x01W,s,ACC1,exit\x03")();
            if (reportEarly) {
                taken = Purge();
                EXPECT_EQ(taken.size(), 2u);
                if (taken.size() == 2u) {
                    engine->OnOrderSent(taken[0]);
                    engine->OnOrdersNotSent({taken[1]});
                }
            }
            return out;
        });
        ASSERT_TRUE(first.Sent());
        if (!reportEarly) {
            taken = Purge();
            ASSERT_EQ(taken.size(), 2u);
            engine->OnOrderSent(taken[0]);   // the second one kept, queued first
            engine->OnOrdersNotSent({taken[1]});
        }
        EXPECT_EQ(undone, std::vector<std::string>{"first"});
        EXPECT_EQ(engine->UnsentUndoCount(), 0u);
    }
}

}  // namespace
}  // namespace engine_test
