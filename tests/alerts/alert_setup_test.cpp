// The alert setup window's general alerts and intake, driven headless as a user drives them:
// the exact set request of an add, cancelled dialogs, edit, delete and delete all against the
// engine's list (also when the list changes while a dialog is open), every refusal of the order
// gate and a set or delete that cannot go, the quote of the alert key and the removal frames of
// fired alerts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alerts/AlertFilterDlg.h"
#include "alerts/GeneralAlertDlg.h"
#include "platform/ui/controls/ComboBox.h"
#include "res/ResourceIds.h"
#include "tests/alerts/alert_setup_fixture.h"
#include "tests/support/OrderGateConditions.h"

namespace {

using namespace alerttest;
using Strings = std::vector<std::string>;

class AlertSetupTest : public AlertSetupWindowTest {
protected:
    AlertSetupTest() : AlertSetupWindowTest(32601, "AlertSetupTest") {}

    // The name dialog types `name` and presses OK.
    void NameWith(const std::string& name) {
        OnDialog(IDD_ALERT_NAME, [name](pf::Dialog& d) {
            d.SetDlgItemText(IDC_AN_NAME, name);
            d.ClickDlgButton(pf::IDOK);
        });
    }
    // The general dialog turns NYSE on in its filter and presses OK.
    void ConfirmGeneralWithNyse() {
        OnDialog(IDD_ALERT_FILTER, [](pf::Dialog& d) {
            d.ClickDlgButton(IDC_AF_NYSE);
            d.ClickDlgButton(pf::IDOK);
        });
        OnDialog(IDD_GENERAL_ALERT, [](pf::Dialog& d) {
            d.ClickDlgButton(IDC_GA_FILTER);
            d.ClickDlgButton(pf::IDOK);
        });
    }
    // The filter dialog has NYSE on (turned on when it is off) and is closed with OK.
    void FilterOnNyse() {
        OnDialog(IDD_ALERT_FILTER, [](pf::Dialog& d) {
            if (d.IsDlgButtonChecked(IDC_AF_NYSE) == 0) d.ClickDlgButton(IDC_AF_NYSE);
            d.ClickDlgButton(pf::IDOK);
        });
    }
    // The engine and the list hold the one general alert "Held", selected; nothing queued or said.
    void HoldOnly(CAlertSetupView* w) {
        engine_->ClearGeneralAlerts();
        engine_->AddGeneralAlert(General("Held"));
        w->GeneralList()->ResetContent();
        w->GeneralList()->AddString("Held");
        ASSERT_TRUE(Select(w->GeneralList(), "Held"));
        test_support::TakeQueuedRequests();
        ClearBoxes();
    }
    void Add(CAlertSetupView* w, const std::string& name) {
        ConfirmGeneralWithNyse();
        NameWith(name);
        Click(w, IDC_AS_GENERAL_ADD);
    }
    Strings EngineNames() const {
        Strings out;
        for (const CAlertDefinition& d : engine_->GetGeneralAlerts()) out.emplace_back(d.GetName());
        return out;
    }
};

TEST_F(AlertSetupTest, AddSendsTheExactSetRequestAndListsTheName) {
    struct Case {
        const char* name;
        std::vector<pf::UINT> checks;   // clicked in the general dialog
        const char* volume;
        const char* up;
        const char* down;
        std::vector<pf::UINT> filterChecks;
        int mode;                       // the filter list's item, -1 untouched
        const char* first;              // typed bounds, null untouched
        const char* second;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Gap", {IDC_GA_CROSSED, IDC_GA_UP_PERCENT}, "5000", "1.5", nullptr, {IDC_AF_NYSE}, 0, "10", "5",
         "\x01W,g,ACC1,Gap,T,F,F,F,5000,1.5000,%,0.0000,P,T,0,10,5,T,F,F,F\x03"},
        // Every condition off and only NYSE on: the bounds go as the "0" the dialog starts with.
        {"Quiet", {}, nullptr, nullptr, nullptr, {IDC_AF_NYSE}, -1, nullptr, nullptr,
         "\x01W,g,ACC1,Quiet,F,F,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F\x03"},
        {"Edges", {IDC_GA_HIGH, IDC_GA_LOW, IDC_GA_DOWN_PERCENT}, nullptr, nullptr, "2", {IDC_AF_OTCBB, IDC_AF_NNM},
         1, "12.50", nullptr, "\x01W,g,ACC1,Edges,F,F,T,T,0,0.0000,P,2.0000,%,T,1,12.50,0,F,T,F,T\x03"},
    };
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnDialog(IDD_ALERT_FILTER, [&](pf::Dialog& d) {
            if (c.mode >= 0) dynamic_cast<pf::ComboBox*>(d.GetDlgItem(IDC_AF_MODE))->PickItem(c.mode);
            if (c.first != nullptr) d.SetDlgItemText(IDC_AF_FIRST, c.first);
            if (c.second != nullptr) d.SetDlgItemText(IDC_AF_SECOND, c.second);
            for (pf::UINT id : c.filterChecks) d.ClickDlgButton(id);
            d.ClickDlgButton(pf::IDOK);
        });
        OnDialog(IDD_GENERAL_ALERT, [&](pf::Dialog& d) {
            for (pf::UINT id : c.checks) d.ClickDlgButton(id);
            if (c.volume != nullptr) d.SetDlgItemText(IDC_GA_VOLUME, c.volume);
            if (c.up != nullptr) d.SetDlgItemText(IDC_GA_UP, c.up);
            if (c.down != nullptr) d.SetDlgItemText(IDC_GA_DOWN, c.down);
            d.ClickDlgButton(IDC_GA_FILTER);
            d.ClickDlgButton(pf::IDOK);
        });
        NameWith(c.name);
        Click(w, IDC_AS_GENERAL_ADD);
        EXPECT_EQ(Sent(), Strings{c.expected});
    }
    EXPECT_EQ(Entries(w->GeneralList()), (Strings{"Edges", "Gap", "Quiet"}));
    EXPECT_EQ(EngineNames(), (Strings{"Gap", "Quiet", "Edges"}));
    // The definition keeps the bounds as numbers.
    const CAlertDefinition gap = engine_->GetGeneralAlerts()[0];
    EXPECT_EQ(gap.GetFirstBound(), 10.0);
    EXPECT_EQ(gap.GetSecondBound(), 5.0);
    EXPECT_EQ(gap.GetUpUnit(), '%');
    EXPECT_EQ(gap.GetFilterMode(), '0');
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AlertSetupTest, CancelledDialogsSendNothingAndAddNothing) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    // The conditions cancelled: no name is asked.
    OnDialog(IDD_GENERAL_ALERT, [](pf::Dialog& d) { d.ClickDlgButton(pf::IDCANCEL); });
    Click(w, IDC_AS_GENERAL_ADD);
    EXPECT_EQ(Opened(IDD_ALERT_NAME), 0);
    // The name cancelled after the conditions were confirmed.
    ConfirmGeneralWithNyse();
    OnDialog(IDD_ALERT_NAME, [](pf::Dialog& d) {
        d.SetDlgItemText(IDC_AN_NAME, "Never");
        d.ClickDlgButton(pf::IDCANCEL);
    });
    Click(w, IDC_AS_GENERAL_ADD);
    EXPECT_EQ(Opened(IDD_ALERT_NAME), 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine_->GeneralAlertCount(), 0);
    EXPECT_TRUE(Entries(w->GeneralList()).empty());
}

TEST_F(AlertSetupTest, ListSortsWithoutCaseAndDeleteRemovesTheSelectedDefinition) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    Add(w, "b");
    Add(w, "A");
    Sent();
    EXPECT_EQ(Entries(w->GeneralList()), (Strings{"A", "b"}));
    ASSERT_TRUE(Select(w->GeneralList(), "A"));
    Click(w, IDC_AS_GENERAL_DELETE);
    EXPECT_EQ(Sent(), Strings{"\x01W,d,g,ACC1,A\x03"});
    EXPECT_EQ(Entries(w->GeneralList()), Strings{"b"});
    EXPECT_EQ(EngineNames(), Strings{"b"});

    // A listed name the engine no longer holds (the account switched): nothing goes, the entry stays.
    engine_->ClearGeneralAlerts();
    ASSERT_TRUE(Select(w->GeneralList(), "b"));
    Click(w, IDC_AS_GENERAL_DELETE);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Entries(w->GeneralList()), Strings{"b"});
}

TEST_F(AlertSetupTest, EditRewritesTheDefinitionAndSendsItUnderItsName) {
    CAlertDefinition stored = General("Open");
    stored.SetFirstBound(10);
    stored.SetSecondBound(2.5);
    stored.SetDownUnit('%');
    engine_->AddGeneralAlert(stored);
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);

    // No selection: nothing opens, nothing goes.
    Click(w, IDC_AS_GENERAL_EDIT);
    EXPECT_EQ(Opened(IDD_GENERAL_ALERT), 0);

    std::string shownFirst, shownSecond;
    bool downPercentShown = false;
    OnDialog(IDD_ALERT_FILTER, [&](pf::Dialog& d) {
        shownFirst = d.GetDlgItemText(IDC_AF_FIRST);
        shownSecond = d.GetDlgItemText(IDC_AF_SECOND);
        d.ClickDlgButton(pf::IDOK);
    });
    OnDialog(IDD_GENERAL_ALERT, [&](pf::Dialog& d) {
        downPercentShown = d.IsDlgButtonChecked(IDC_GA_DOWN_PERCENT) != 0;
        d.ClickDlgButton(IDC_GA_LOCKED);
        d.SetDlgItemText(IDC_GA_VOLUME, "250000");
        d.ClickDlgButton(IDC_GA_FILTER);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_TRUE(Select(w->GeneralList(), "Open"));
    Click(w, IDC_AS_GENERAL_EDIT);
    EXPECT_EQ(Opened(IDD_ALERT_NAME), 0);
    EXPECT_TRUE(downPercentShown);
    EXPECT_EQ(shownFirst, "10.0000");
    EXPECT_EQ(shownSecond, "2.5000");
    EXPECT_EQ(Sent(), Strings{"\x01W,g,ACC1,Open,F,T,F,F,250000,0.0000,P,0.0000,%,T,0,10.0000,2.5000,T,F,F,F\x03"});
    ASSERT_EQ(engine_->GeneralAlertCount(), 1);
    const CAlertDefinition now = engine_->GetGeneralAlerts()[0];
    EXPECT_EQ(now.GetLocked(), 1);
    EXPECT_EQ(now.GetVolume(), 250000);
    EXPECT_EQ(Entries(w->GeneralList()), Strings{"Open"});
}

TEST_F(AlertSetupTest, EditOfADefinitionThatLeftWhileTheDialogWasOpenWritesAndSendsNothing) {
    engine_->AddGeneralAlert(General("Gone"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    OnDialog(IDD_GENERAL_ALERT, [&](pf::Dialog& d) {
        engine_->ClearGeneralAlerts();   // the account switch on the dispatcher thread
        d.ClickDlgButton(IDC_GA_CROSSED);
        d.ClickDlgButton(pf::IDOK);
    });
    ASSERT_TRUE(Select(w->GeneralList(), "Gone"));
    Click(w, IDC_AS_GENERAL_EDIT);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine_->GeneralAlertCount(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_ALERT_GONE));
}

TEST_F(AlertSetupTest, DeleteAllTellsTheServerOfEveryDefinitionItRemovesListedOrNot) {
    engine_->AddGeneralAlert(General("Listed"));
    engine_->AddGeneralAlert(General("Stale"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    // After the window opened: one definition it never listed, one listed that went.
    engine_->AddGeneralAlert(General("Unlisted"));
    engine_->RemoveGeneralAlert("Stale");
    Click(w, IDC_AS_GENERAL_DELETE_ALL);
    EXPECT_EQ(Sent(), (Strings{"\x01W,d,g,ACC1,Listed\x03", "\x01W,d,g,ACC1,Unlisted\x03"}));
    EXPECT_EQ(engine_->GeneralAlertCount(), 0);
    EXPECT_TRUE(Entries(w->GeneralList()).empty());

    // Nothing left: nothing goes.
    Click(w, IDC_AS_GENERAL_DELETE_ALL);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AlertSetupTest, EveryGeneralCommandWaitsForTheLogInData) {
    engine_->AddGeneralAlert(General("Held"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Select(w->GeneralList(), "Held"));
    g_LoginDataDone.store(0);
    for (pf::UINT id : {IDC_AS_GENERAL_ADD, IDC_AS_GENERAL_EDIT, IDC_AS_GENERAL_DELETE, IDC_AS_GENERAL_DELETE_ALL}) {
        SCOPED_TRACE(id);
        ClearBoxes();
        Click(w, id);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_LOGIN_DATA_PENDING));
        EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, pf::MB_ICONSTOP);
    }
    EXPECT_EQ(Opened(IDD_GENERAL_ALERT), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine_->GeneralAlertCount(), 1);
    EXPECT_EQ(Entries(w->GeneralList()), Strings{"Held"});
}

// The four general commands against every refusal of the order gate, asked before any dialog
// opens: the box says why, no set or delete goes to the server, the definition and its row are
// as they were, and nothing goes once the connection and the log-in data are back. With the
// gate open each command sends its set or delete.
TEST_F(AlertSetupTest, EveryGeneralCommandIsRefusedByEveryGateConditionAndNothingGoesLater) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    FilterOnNyse();
    OnDialog(IDD_GENERAL_ALERT, [](pf::Dialog& d) {
        d.ClickDlgButton(IDC_GA_FILTER);
        d.ClickDlgButton(pf::IDOK);
    });
    NameWith("New");
    auto click = [this, w](pf::UINT id) { return [this, w, id] { Click(w, id); }; };
    test_support::GateTable table = GateTableOfBoxes();
    table.entries = {
        {"Add", click(IDC_AS_GENERAL_ADD), nullptr},
        {"Edit", click(IDC_AS_GENERAL_EDIT), nullptr},
        {"Delete", click(IDC_AS_GENERAL_DELETE), nullptr},
        {"Delete All", click(IDC_AS_GENERAL_DELETE_ALL), nullptr},
    };
    table.arrange = [this, w] { ASSERT_NO_FATAL_FAILURE(HoldOnly(w)); };
    table.keeps = [this, w](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, w, opened = Opened(IDD_GENERAL_ALERT)] {
            EXPECT_EQ(Opened(IDD_GENERAL_ALERT), opened) << "the gate answers before the dialog opens";
            EXPECT_EQ(EngineNames(), Strings{"Held"});
            EXPECT_EQ(Entries(w->GeneralList()), Strings{"Held"});
        };
    };
    table.sendsWhenOpen = test_support::AllSend;
    test_support::RunGateTable(table);
}

// The gate closes while the dialogs are open (the connection went while the trader typed), or
// the queue fills in the middle of a Delete All: what did not go changes nothing here (no
// definition added or changed, no row added or removed) and the box says why; what went before
// it in the Delete All is gone.
TEST_F(AlertSetupTest, AGeneralSetOrDeleteThatCannotGoChangesNothing) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    std::function<void()> closeGate;
    FilterOnNyse();
    OnDialog(IDD_GENERAL_ALERT, [&closeGate](pf::Dialog& d) {
        d.SetDlgItemText(IDC_GA_VOLUME, "250000");
        d.ClickDlgButton(IDC_GA_FILTER);
        closeGate();
        d.ClickDlgButton(pf::IDOK);
    });
    NameWith("New");
    auto click = [this, w](pf::UINT id) { return [this, w, id] { Click(w, id); }; };
    test_support::GateTable table = GateTableOfBoxes();
    table.entries = {{"Add", click(IDC_AS_GENERAL_ADD), nullptr}, {"Edit", click(IDC_AS_GENERAL_EDIT), nullptr}};
    table.arrange = [this, w] { ASSERT_NO_FATAL_FAILURE(HoldOnly(w)); };
    table.whileAsked = test_support::AskedSlot(closeGate);
    table.keeps = [this, w](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        return [this, w, &r] {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, OrderGateText(r.reason));
            EXPECT_EQ(EngineNames(), Strings{"Held"});
            EXPECT_EQ(engine_->GetGeneralAlerts()[0].GetVolume(), 0);
            EXPECT_EQ(Entries(w->GeneralList()), Strings{"Held"});
        };
    };
    test_support::RunGateTable(table);

    // Room for one request: the first delete goes and its definition with it, the second stays.
    test_support::OpenOrderGate();
    ASSERT_NO_FATAL_FAILURE(HoldOnly(w));
    engine_->AddGeneralAlert(General("Other"));
    w->GeneralList()->AddString("Other");
    test_support::FillMainSendQueue();
    {
        pf::CsGuard g(g_MainSendQueue.Lock());
        g_MainSendQueue.Pop();
    }
    Click(w, IDC_AS_GENERAL_DELETE_ALL);
    EXPECT_EQ(test_support::TakeQueuedServerChanges(), Strings{"\x01W,d,g,ACC1,Held\x03"});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, OrderGateText(OrderGateReason::QueueFull));
    EXPECT_EQ(EngineNames(), Strings{"Other"});
    EXPECT_EQ(Entries(w->GeneralList()), Strings{"Other"});
}

TEST_F(AlertSetupTest, OpeningListsBothKindsOfAlertsAndHoldsTheOneSlot) {
    engine_->AddGeneralAlert(General("zeta"));
    engine_->AddGeneralAlert(General("Alpha"));
    engine_->AddPriceAlert(Specific("up1", "USMSFT"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Entries(w->GeneralList()), (Strings{"Alpha", "zeta"}));
    EXPECT_EQ(Entries(w->SpecificList()), Strings{"up1"});
    EXPECT_TRUE(w->HasSpecificDlg());
    EXPECT_EQ(GetWindowRegistry(WindowKind::AlertSetupView).OpenCount(), 1);
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::AlertSetupView), 0);   // one at a time
    Close(w);
    EXPECT_EQ(GetWindowRegistry(WindowKind::AlertSetupView).OpenCount(), 0);

    // The main menu's entry, which opens it as the window commands do.
    pf::Menu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
    const pf::Menu::Item* item = menu.FindCommand(ID_MF_OPEN_ALERT_SETUP);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "アラーム設定");
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::AlertSetupView), 1);
    loop_.PumpPending();
    EXPECT_NE(Find(), nullptr);
    // ".ale" files are the triggered-alerts window's: this kind does not claim them.
    pf::DocTemplate* t = FindWindowKindTemplate("AlertSetupView");
    ASSERT_NE(t, nullptr);
    pf::Document* open = nullptr;
    EXPECT_EQ(t->MatchDocType("data/Alerts1.ale", &open), pf::DocTemplate::yesAttemptForeign);
}

TEST_F(AlertSetupTest, KeepsTheQuoteOfTheAlertKeyOnly) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetAlertKey("USMSFT");
    Feed(w, Level1Stock("USIBM", "99", "98", "100"));   // another symbol
    EXPECT_FALSE(w->Quote().received);
    Feed(w, Level1Stock("USMSFT", "25.00", "24.90", "25.10"));
    EXPECT_EQ(w->Quote().last, 25.0);
    EXPECT_EQ(w->Quote().bid, 24.9);
    EXPECT_EQ(w->Quote().ask, 25.1);
    EXPECT_EQ(w->Quote().currency, "USD");
    EXPECT_TRUE(w->Quote().received);
    Feed(w, Trade("USMSFT", "25.50"));
    EXPECT_EQ(w->Quote().last, 25.5);
    // A side quoted at 0 keeps its price; the other side moves.
    Feed(w, BidAsk("USMSFT", "0", "25.60"));
    EXPECT_EQ(w->Quote().bid, 24.9);
    EXPECT_EQ(w->Quote().ask, 25.6);
    // Level I takes its zeros; a record without the end mark leaves the currency alone.
    Feed(w, Level1("USMSFT", "Q  ", {{6, "0"}, {7, "1"}, {8, "2"}, {25, "FJPY"}}, false));
    EXPECT_EQ(w->Quote().last, 0.0);
    EXPECT_EQ(w->Quote().currency, "USD");
    Feed(w, Level1("USMSFT", "Q  ", {{25, "FJPYLONGER"}}));
    EXPECT_EQ(w->Quote().currency, "JPYLON");
    // A new key forgets the old one's quote.
    w->SetAlertKey("USAAPL");
    EXPECT_FALSE(w->Quote().received);
    EXPECT_EQ(w->Quote().last, 0.0);
    EXPECT_TRUE(w->Quote().currency.empty());
}

TEST_F(AlertSetupTest, UnknownOrForbiddenSymbolIsReportedAndTheRestStillHandled) {
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetAlertKey("USXYZ");
    for (const char* status : {"*", "$"}) {
        SCOPED_TRACE(status);
        ClearBoxes();
        // The refusal and a trade behind it, put before the window drains.
        const std::string level1 = Level1("USXYZ", status, {{6, "7"}});
        const std::string trade = Trade("USXYZ", "3.25");
        for (const std::string* f : {&level1, &trade}) {
            short n = static_cast<short>(f->size());
            w->OnServerMessage(f->data(), &n, 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return w->Pending() == 0; }));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, *status == '*' ? "'USXYZ' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND)
                                                  : pf::LoadString(IDS_DATA_NOT_PERMITTED) + ", 'USXYZ'");
        EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, pf::MB_ICONSTOP);
        EXPECT_EQ(w->Quote().last, 3.25);
        Feed(w, Trade("USXYZ", "0"));
    }
}

TEST_F(AlertSetupTest, FiredAlertFrameRemovesItsRowEvenBehindAFullRing) {
    engine_->AddPriceAlert(Specific("up", "USMSFT"));
    engine_->AddPriceAlert(Specific("Up", "USMSFT"));
    engine_->AddPriceAlert(Specific("down", "USMSFT"));
    engine_->AddPriceAlert(Specific("急騰", "USMSFT"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetAlertKey("USMSFT");
    // The removals, then far more quotes than the ring holds: the oldest quotes may go, the
    // removals may not. The engine's frame carries the name as it went to the server.
    std::vector<std::string> frames = {FiredAlert("ACC1", "up"), FiredAlert("ACC1", "unknown"),
                                       ComposePriceAlertDelete("ACC1", "急騰").value()};
    for (int i = 1; i <= 3 * CAlertSetupView::kRingSlots; ++i) frames.push_back(Trade("USMSFT", std::to_string(i)));
    for (const std::string& f : frames) {
        short n = static_cast<short>(f.size());
        w->OnServerMessage(f.data(), &n, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return w->Pending() == 0; }));
    // Only the exact name goes; an unlisted one changes nothing.
    EXPECT_EQ(Entries(w->SpecificList()), (Strings{"down", "Up"}));
    EXPECT_EQ(w->Quote().last, 3.0 * CAlertSetupView::kRingSlots);
    EXPECT_GT(w->Ring()->GetStats().droppedMarketData, 0u);
}

}  // namespace
