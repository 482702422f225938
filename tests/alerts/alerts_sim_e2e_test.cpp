// The alert windows end to end: the real main frame logs in to the simulated servers, the alert
// setup window adds alerts through its dialogs as the user fills them, the main server keeps
// them and evaluates the general ones on its feed, and the trade engine fires the specific ones
// on the quotes it streams. Events come back over the wire, through the dispatcher and the trade
// engine to the triggered-alerts window's worker, as in the running program. The test thread is
// the user-interface thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "alerts/AlertKinds.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trading/WindowMessages.h"
#include "res/ResourceIds.h"
#include "net/ConnectionRegistry.h"
#include "alerts/AlertSetupView.h"
#include "alerts/AlertsView.h"
#include "alerts/PriceAlertView.h"
#include "platform/ui/controls/ListBox.h"
#include "res/ids/AlertSetup.h"
#include "res/ids/PriceAlert.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimAlerts.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/AlertRecords.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kAccount = "SIM00001";

// A trade manager as the engine tells it: the activity rows that say a request did not leave.
class CNoticeProbe : public CFormViewUpdateWnd {
public:
    CNoticeProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { RegisterInKind(WindowKind::TradeManager); }
    ~CNoticeProbe() override { UnregisterFromKind(); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        std::lock_guard<std::mutex> g(lock_);
        if (auto row = ReadOrderRow(std::string_view(message, static_cast<size_t>(*length))))
            told_.push_back(row->serverText);
    }
    int Told(const std::string& text) {
        std::lock_guard<std::mutex> g(lock_);
        return static_cast<int>(std::count(told_.begin(), told_.end(), text));
    }

private:
    std::mutex lock_;
    std::vector<std::string> told_;
};

class AlertsSimTest : public e2e::ClientFixture {
protected:
    using Driver = std::function<void(pf::Dialog&)>;

    void RegisterKinds() override { RegisterAlertKinds(); }
    // MSFT swings in trends, so a price a cent away is reached in seconds.
    void Configure(SimConfig& config) override { config.liquidSymbols = {"USMSFT"}; }

    bool Start() {
        StartSim();
        if (!LogIn()) {
            ADD_FAILURE() << "log-in";
            return false;
        }
        // The test's own answers: a driver per dialog template, message boxes recorded and
        // answered OK, the log-in of a reconnect answered as before.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes.push_back(r.text.empty() && r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                return pf::ModalDefaultResult(r);
            }
            if (r.dialog == nullptr) return pf::ModalDefaultResult(r);
            if (e2e::AnswerLogIn(r, user, password)) return pf::kModalRunLoop;
            const auto it = drivers_.find(r.templateId);
            if (it != drivers_.end()) it->second(*r.dialog);
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        return true;
    }

    void TearDown() override {
        responder_.reset();
        ClientFixture::TearDown();
    }

    static void Close(CFormViewUpdateWnd* w) {
        if (pf::Wnd* frame = w->GetParentFrame()) frame->SendMessage(pf::WM_CLOSE, 0, 0);
    }

    void OnDialog(pf::UINT id, Driver driver) { drivers_[id] = std::move(driver); }
    // The button's click, as the user makes it.
    void Click(pf::Wnd* w, pf::UINT id) {
        pf::Wnd* button = w->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        button->SendMessage(pf::BM_CLICK, 0, 0);
        loop.PumpPending();
    }

    // The name dialog answered with `name`.
    void NameIs(const std::string& name) {
        OnDialog(IDD_ALERT_NAME, [name](pf::Dialog& d) {
            d.SetDlgItemText(IDC_AN_NAME, name);
            d.ClickDlgButton(pf::IDOK);
        });
    }

    // The specific alert dialog: the symbol typed and confirmed with Enter, its quote waited
    // for, "Increases by" `value` dollars of the last trade, OK.
    void SpecificIs(CAlertSetupView* w, const std::string& symbol, const std::string& value) {
        OnDialog(IDD_SPECIFIC_ALERT, [this, w, symbol, value](pf::Dialog& d) {
            d.SetDlgItemText(IDC_SA_SYMBOL, symbol);
            d.SendMessage(pf::WM_COMMAND, pf::IDOK, 0);
            ASSERT_TRUE(PumpUntil([&] {
                return w->AlertKey() == "US" + symbol && w->Quote().received && w->Quote().last > 0;
            }))
                << "no quote of " << symbol;
            d.SetDlgItemText(IDC_SA_VALUE, value);
            d.ClickDlgButton(IDC_SA_ACCEPT);
        });
    }

    // The kept rows of the account at the server: kind and name.
    std::vector<std::pair<char, std::string>> Kept() const {
        std::vector<std::pair<char, std::string>> out;
        for (const SimAlertRow& r : sim->AlertRows(kAccount))
            if (r.fields.size() > 1) out.emplace_back(r.kind, r.fields[1]);
        return out;
    }
    bool ServerKeeps(char kind, const std::string& name) {
        return PumpUntil([&] {
            const auto kept = Kept();
            return std::find(kept.begin(), kept.end(), std::make_pair(kind, name)) != kept.end();
        });
    }
    int SentToMain(const std::string& prefix) const {
        int n = 0;
        for (const SimRequest& r : sim->Requests())
            n += r.server == ServerConnection::Main && r.frame.rfind("\x01" + prefix, 0) == 0;
        return n;
    }

    // A log-in request after request `after`, pumping meanwhile: the reconnect runs on this
    // thread, and its gateway retries come 10 s apart.
    bool LoggedInAgain(uint64_t after) {
        return PumpUntil([&] {
            return sim->WaitForRequest(
                ServerConnection::Main, [](const SimRequest& r) { return r.frame.size() > 1 && r.frame[1] == 'l'; },
                std::chrono::milliseconds(0), after);
        }, 60000);
    }

    static std::vector<std::string> Entries(const pf::ListBox* list) {
        std::vector<std::string> out;
        for (int i = 0, n = list != nullptr ? list->GetCount() : 0; i < n; ++i) out.push_back(list->GetText(i));
        return out;
    }
    static std::vector<std::string> Rows(CAlertListCtrl& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetRowCount(); ++i) out.push_back(list.GetRow(i).text);
        return out;
    }

    std::vector<std::string> boxes;

private:
    std::map<pf::UINT, Driver> drivers_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

// A general alert added in the setup window (crossed or locked quotes on NYSE and NNM stocks):
// the exact request, the server's copy, and the server's events of it in the triggered-alerts
// window and its log. After the connection is lost and the client logs in again, the engine
// holds the server's copy once and a new setup window lists it.
TEST_F(AlertsSimTest, GeneralAlertIsKeptByTheServerItsEventsShowAndItComesBackAtTheNextLogIn) {
    ASSERT_TRUE(Start());
    CAlertsView* alerts = OpenWindowOf<CAlertsView>(WindowKind::Alerts);
    CAlertSetupView* setup = OpenWindowOf<CAlertSetupView>(WindowKind::AlertSetupView);
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(setup, nullptr);

    OnDialog(IDD_GENERAL_ALERT, [](pf::Dialog& d) {
        d.ClickDlgButton(IDC_GA_CROSSED);
        d.ClickDlgButton(IDC_GA_LOCKED);
        d.SetDlgItemText(IDC_GA_VOLUME, "0");
        d.ClickDlgButton(IDC_GA_FILTER);
        d.ClickDlgButton(pf::IDOK);
    });
    OnDialog(IDD_ALERT_FILTER, [](pf::Dialog& d) {
        d.ClickDlgButton(IDC_AF_NYSE);
        d.ClickDlgButton(IDC_AF_NNM);
        d.ClickDlgButton(pf::IDOK);
    });
    NameIs("Wide");
    Click(setup, IDC_AS_GENERAL_ADD);
    ASSERT_EQ(Entries(setup->GeneralList()), std::vector<std::string>{"Wide"}) << ::testing::PrintToString(boxes);
    const std::string body = "W,g,SIM00001,Wide,T,T,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,T,F,F";
    ASSERT_TRUE(sim->WaitForRequest(ServerConnection::Main,
                                    [&](const SimRequest& r) { return r.frame == "\x01" + body + "\x03"; },
                                    std::chrono::milliseconds(e2e::kWaitMs)));
    ASSERT_TRUE(ServerKeeps('g', "Wide"));

    // The server's events of it: crossed or locked quotes, shown with the symbol less its market.
    ASSERT_TRUE(PumpUntil([&] { return alerts->GetList().GetRowCount() > 0; }, 60000)) << "no general event";
    const std::string shown = alerts->GetList().GetRow(0).text;
    EXPECT_TRUE(shown.find(" crossed on bid price ") != std::string::npos ||
                shown.find(" locked on price ") != std::string::npos)
        << shown;
    EXPECT_EQ(shown.rfind("US", 0), std::string::npos) << shown;
    {
        std::ifstream log(dir + "/GeneralAlertEvent.txt");
        std::string line, lines;
        bool event = false;
        while (std::getline(log, line)) {
            lines += line + "\n";
            event = event || line.rfind("\x01w,e,g,", 0) == 0;
        }
        EXPECT_TRUE(event) << lines;
    }

    // A new log-in: the server's copy comes back, once. (The reconnect empties the engine's lists
    // before the server's rows come; emptied here too, the wait below sees only the new rows.)
    Close(setup);
    loop.PumpPending();
    const uint64_t before = sim->Requests().back().seq;
    g_TradeEngine->ClearGeneralAlerts();
    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(LoggedInAgain(before))
        << "no log-in after the drop";
    ASSERT_TRUE(PumpUntil([] {
        if (g_TradeEngine == nullptr || g_LoginDataDone.load() == 0) return false;
        const auto all = g_TradeEngine->GetGeneralAlerts();
        return all.size() == 1 && std::string(all[0].GetName()) == "Wide";
    })) << g_TradeEngine->GeneralAlertCount();
    setup = OpenWindowOf<CAlertSetupView>(WindowKind::AlertSetupView);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(Entries(setup->GeneralList()), std::vector<std::string>{"Wide"});
    const auto all = g_TradeEngine->GetGeneralAlerts();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].GetCrossed(), 1);
    EXPECT_EQ(all[0].GetLocked(), 1);
    EXPECT_EQ(all[0].GetNnm(), 1);
}

// A specific alert set a cent above MSFT's last trade fires on the streamed quotes within
// seconds: the engine deletes it at the server, its row leaves the setup list and its event tops
// the triggered-alerts window's lower pane. A second one far away stays, and is back after a new
// log-in.
TEST_F(AlertsSimTest, SpecificAlertACentAwayFiresLeavesTheSetupListAndShowsBelow) {
    ASSERT_TRUE(Start());
    CAlertsView* alerts = OpenWindowOf<CAlertsView>(WindowKind::Alerts);
    CAlertSetupView* setup = OpenWindowOf<CAlertSetupView>(WindowKind::AlertSetupView);
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(setup, nullptr);
    CSpecificAlertView* lower = alerts->GetSpecificPane();
    ASSERT_NE(lower, nullptr);

    SpecificIs(setup, "MSFT", "100");
    NameIs("Far");
    Click(setup, IDC_AS_SPECIFIC_ADD);
    ASSERT_TRUE(ServerKeeps('s', "Far")) << ::testing::PrintToString(boxes);

    SpecificIs(setup, "MSFT", "0.01");
    NameIs("Tick");
    Click(setup, IDC_AS_SPECIFIC_ADD);
    ASSERT_TRUE(PumpUntil([&] { return SentToMain("W,s,SIM00001,Tick,USMSFT,F,T,F,0,0,") == 1; }))
        << ::testing::PrintToString(boxes) << ::testing::PrintToString(Entries(setup->SpecificList()));

    ASSERT_TRUE(PumpUntil([&] {
        const auto rows = Rows(lower->GetList());
        return !rows.empty() && rows[0].rfind("MSFT Last Trade Increases by 0.0100 Dollars to a price of ", 0) == 0;
    }, 60000)) << ::testing::PrintToString(Rows(lower->GetList()));
    EXPECT_EQ(lower->GetList().GetRow(0).kind, '0');
    EXPECT_TRUE(PumpUntil([&] { return Entries(setup->SpecificList()) == std::vector<std::string>{"Far"}; }));
    EXPECT_TRUE(PumpUntil([&] { return SentToMain("W,d,s,SIM00001,Tick\x03") == 1; }));
    EXPECT_TRUE(PumpUntil([&] {
        const auto kept = Kept();
        return std::count(kept.begin(), kept.end(), std::make_pair('s', std::string("Tick"))) == 0;
    }));
    // Nothing of the general list was touched.
    EXPECT_EQ(alerts->GetList().GetRowCount(), 0);

    Close(setup);
    loop.PumpPending();
    const uint64_t before = sim->Requests().back().seq;
    g_TradeEngine->ClearPriceAlerts();
    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(LoggedInAgain(before));
    ASSERT_TRUE(PumpUntil([] {
        if (g_TradeEngine == nullptr || g_LoginDataDone.load() == 0) return false;
        const auto all = g_TradeEngine->GetPriceAlerts();
        return all.size() == 1 && std::string(all[0].GetName()) == "Far";
    }));
    setup = OpenWindowOf<CAlertSetupView>(WindowKind::AlertSetupView);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(Entries(setup->SpecificList()), std::vector<std::string>{"Far"});
}

// A delete the user made just after the server dropped the connection: the socket is closed
// but the loss is noticed only when the sender's next send fails, so the gate lets the delete
// out and the lost connection takes it unsent. The setup window and the engine list the alert
// again at once, the trader is told, and after the new log-in the client holds what the server
// holds. (Should the loss be noticed at the close already, the gate refuses the delete and says
// so: the alert stays all the same.)
TEST_F(AlertsSimTest, ADeleteTheLostConnectionTookUnsentLeavesTheAlertAsTheServerKeepsIt) {
    ASSERT_TRUE(Start());
    CNoticeProbe manager;
    CAlertSetupView* setup = OpenWindowOf<CAlertSetupView>(WindowKind::AlertSetupView);
    ASSERT_NE(setup, nullptr);
    SpecificIs(setup, "MSFT", "100");
    NameIs("Keep");
    Click(setup, IDC_AS_SPECIFIC_ADD);
    ASSERT_TRUE(ServerKeeps('s', "Keep")) << ::testing::PrintToString(boxes);
    const uint64_t before = sim->Requests().back().seq;

    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(PumpUntil([] { return !g_MainSocket->IsOpen(); }));
    pf::ListBox* list = setup->SpecificList();
    ASSERT_NE(list, nullptr);
    list->SetCurSel(list->FindStringExact(-1, "Keep"));
    Click(setup, IDC_AS_SPECIFIC_DELETE);
    // The row leaves only with a delete the gate let out.
    if (Entries(list).empty()) {
        EXPECT_TRUE(PumpUntil([&] { return Entries(list) == std::vector<std::string>{"Keep"}; }))
            << ::testing::PrintToString(Entries(list));
        EXPECT_TRUE(PumpUntil([&] { return manager.Told(pf::LoadString(IDS_ALERT_NOT_SENT_CONNECTION_LOST)) == 1; }));
    }
    ASSERT_TRUE(LoggedInAgain(before));
    ASSERT_TRUE(PumpUntil([] { return g_LoginDataDone.load() != 0 && g_TradeEngine->PriceAlertCount() == 1; }));
    EXPECT_EQ(SentToMain("W,d,s,SIM00001,Keep\x03"), 0);
    EXPECT_EQ(Kept(), (std::vector<std::pair<char, std::string>>{{'s', "Keep"}}));
    EXPECT_STREQ(g_TradeEngine->GetPriceAlerts().at(0).GetName(), "Keep");
    EXPECT_EQ(Entries(list), std::vector<std::string>{"Keep"});
}

}  // namespace
