// The alert windows driven as a person drives them, under a private X display against the
// simulator (the child's scripts in AlertScenarios.inc); what the main server received and
// keeps of the account's alerts is checked here. Screenshots of every step:
// <build>/artifacts/gui/alert_setup, .../triggered_alerts and .../outside_alerts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/Scenario.h"
#include "sim/SimAlerts.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";

class AlertsGuiE2e : public GuiE2eTest {
protected:
    void Start(bool demoAlerts) {
        SimConfig c = BaseConfig();
        SimAccountBook& book = c.orders.accounts[kAccount];
        book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
        if (demoAlerts) AddDemoGeneralAlerts(book);
        // MSFT swings in trends: a price a few cents away is mostly reached in seconds.
        c.liquidSymbols = {"USMSFT"};
        StartSim(std::move(c));
        WriteIni();
    }

    // The server's kept row of that kind and name, waited for (10 s at most) to be there or gone.
    bool Kept(char kind, const std::string& name, bool present, std::vector<std::string>* fields = nullptr) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            bool found = false;
            for (const SimAlertRow& r : sim->AlertRows(kAccount))
                if (r.kind == kind && r.fields.size() > 1 && r.fields[1] == name) {
                    found = true;
                    if (fields != nullptr) *fields = r.fields;
                }
            if (found == present) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    int SentToMain(const std::string& prefix) const {
        int n = 0;
        for (const SimRequest& r : sim->Requests())
            n += r.server == ServerConnection::Main && r.frame.rfind("\x01" + prefix, 0) == 0;
        return n;
    }

    // The general alert's exact request, once, and the server's copy of it; no request for a
    // name the name dialog refused.
    std::string General(const std::string& sync) {
        const std::string name = SyncValue(sync, "name");
        const std::string body = name == "Gappers"
                                     ? "W,g,SIM00001,Gappers,T,F,F,F,500000,0.5000,%,0.0000,P,T,1,5,0,T,T,F,F"
                                     : "W,g,SIM00001,Highs,F,F,T,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F";
        if (!GotMain(body)) return "fail the server got no " + body;
        if (SentToMain("W,g,SIM00001," + name + ",") != 1) return "fail " + name + " was sent more than once";
        if (SentToMain("W,g,SIM00001,gappers,") != 0) return "fail the refused name was sent";
        std::vector<std::string> kept;
        if (!Kept('g', name, true, &kept)) return "fail the server keeps no general alert " + name;
        std::string joined;
        for (size_t i = 1; i < kept.size(); ++i) joined += "," + kept[i];
        if ("W,g,SIM00001" + joined != body) return "fail the server keeps " + joined;
        return "go";
    }

    // The specific alert's request: the typed symbol, a message but no sound and no order, the
    // last trade, increases by the typed dollars; the server keeps it.
    std::string Specific(const std::string& sync) {
        const std::string name = SyncValue(sync, "name");
        const std::string head = "W,s,SIM00001," + name + "," + SyncValue(sync, "symbol") + ",F,T,F,0,0,";
        SimRequest found;
        auto isHead = [&](const SimRequest& r) { return r.frame.rfind("\x01" + head, 0) == 0; };
        if (!sim->WaitForRequest(ServerConnection::Main, isHead, 10s, 0, &found))
            return "fail the server got no " + head + "...";
        // Trigger, value, unit, quantity, route, type, TIF, side, order box, send order,
        // qualifier: the order part as the dialog's lists left it, never to be sent.
        std::vector<std::string> f;
        std::string rest = found.frame.substr(1 + head.size());
        rest = rest.substr(0, rest.find('\x03'));
        for (size_t at = 0; at <= rest.size();) {
            const size_t comma = std::min(rest.find(',', at), rest.size());
            f.push_back(rest.substr(at, comma - at));
            at = comma + 1;
        }
        const std::string value = name == "MSFT-up" ? "25.0000" : "0.0100";
        if (f.size() != 11 || !(std::atof(f[0].c_str()) > 1) || f[1] != value || f[2] != "P" || f[3] != "0" ||
            f[7] != "B" || f[8] != "F" || f[9] != "F")
            return "fail the request ends " + rest;
        if (!Kept('s', name, true)) {
            // A market that rose the cent by itself fired the alert already: the server kept
            // it until the client removed it.
            if (name == "MSFT-tick" && SentToMain("W,d,s,SIM00001," + name) > 0) return "go";
            return "fail the server keeps no specific alert " + name;
        }
        // The walk is the same every run, and from some points it takes minutes to come back up
        // a cent: the market is led past the trigger, so the alert fires on the quotes it gets.
        if (name == "MSFT-tick") sim->SteerPrice(SyncValue(sync, "symbol"), std::atof(f[0].c_str()) + 0.10);
        return "go";
    }

    // A fired alert is deleted at the server by the client.
    std::string Fired(const std::string& sync) {
        const std::string name = SyncValue(sync, "name");
        if (!GotMain("W,d,s,SIM00001," + name)) return "fail the server got no removal of " + name;
        if (!Kept('s', name, false)) return "fail the server still keeps " + name;
        return "go";
    }

    // One more general event, on demand.
    std::string Event() {
        const ScenarioScript script = ParseScenario("alert e \"g,c,USIBM,80.10,80.05,,\"");
        if (!script.Ok()) return "fail " + script.error;
        return sim->RunScenario(script.steps).ok ? "go" : "fail the scenario did not run";
    }

    ChildRun Run(const std::string& scenario) {
        ChildOptions o;
        o.timeoutSec = 240;
        return RunChild(scenario, [this](const std::string& sync) -> std::string {
            if (sync.rfind("alert_general", 0) == 0) return General(sync);
            if (sync.rfind("alert_specific", 0) == 0) return Specific(sync);
            if (sync.rfind("alert_fired", 0) == 0) return Fired(sync);
            if (sync == "alert_event") return Event();
            return "fail unexpected sync " + sync;
        }, o);
    }
};

// Two general alerts added through their dialogs (one name refused as in use first) and a
// specific alert on a typed symbol: each request exact, each kept by the server.
TEST_F(AlertsGuiE2e, SetupWindowFromTheMenuAddsGeneralAndSpecificAlerts) {
    Start(false);
    const ChildRun run = Run("alert_setup");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The default layout's triggered-alerts window: the server's general events live, one on
// demand; a specific alert a cent away fires, is deleted at the server and shows below.
TEST_F(AlertsGuiE2e, TriggeredAlertsShowLiveEventsAndAFiredSpecificAlert) {
    Start(true);
    std::ofstream(dir + "/GeneralFile.ini")
        << "[FTP]\nEnable=0\n[DefaultLayout]\nMarketView=0\nStocks=0\nOptions=0\nTopTen=0\nTicker=0\nHammer=0\n"
           "Trademanager=0\nTimeAndSale=0\nChart=0\nAlerts=1\n";
    const ChildRun run = Run("triggered_alerts");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The outside alert window: the account's symbol lists, a picked symbol in a linked stock box,
// its menu entries by a right click.
TEST_F(AlertsGuiE2e, OutsideAlertsListSymbolsAndSendAPickedOneToALinkedWindow) {
    Start(false);
    const ChildRun run = Run("outside_alerts");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
