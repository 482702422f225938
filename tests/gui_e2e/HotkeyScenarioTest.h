#pragma once
// The scaffolding of the hotkey scenarios: the key files of the working folder written with
// their bindings and templates, and the order and cancel requests the order server got.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "tests/gui_e2e/Harness.h"
#include "tests/support/HotkeyFiles.h"

namespace gui_e2e {

class HotkeyScenarioTest : public GuiE2eTest {
protected:
    // A buy of 100 at the ask on `key`, routed to ARCA, once a press.
    static std::unique_ptr<CAccelOrderOb> BuyAtTheAsk(const std::string& key, const std::string& name) {
        auto t = test_support::AskLimitTemplate(key);
        t->SetName(name);
        t->SetRoute("ARCA");
        t->SetFrequency(1);
        return t;
    }

    // Hotkeys on, confirmations on or off, and the key files with `bindings` and `templates`.
    void WriteHotkeys(bool confirm, const std::vector<test_support::KeyFileBinding>& bindings,
                      const CAccelOrderList& templates) {
        WriteIni(std::string("[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=") + (confirm ? "1" : "0") + "\n");
        ASSERT_TRUE(test_support::WriteKeyFiles(dir, bindings, templates));
    }

    // The order and cancel requests the order server got, one "<type> <frame>" line each.
    std::string OrderRequests() const {
        std::string out;
        for (const SimRequest& r : sim->Requests())
            if (r.server == ServerConnection::Main && std::string("SBOFCL").find(r.Type()) != std::string::npos)
                out += std::string(1, r.Type()) + " " + r.frame + "\n";
        return out;
    }
    static size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

    // "go" once the order server got a request of `type` naming `key` (10 s at most) and holds
    // `count` order and cancel requests in all; else a "fail ..." naming `after` or `only`.
    std::string OrderCame(char type, const std::string& key, size_t count, const std::string& after, const std::string& only) {
        if (!sim->WaitForRequest(ServerConnection::Main,
                                 [&](const SimRequest& q) { return q.Type() == type && q.frame.find(key) != std::string::npos; },
                                 std::chrono::seconds(10)))
            return "fail no order of " + key + " reached the server after " + after + ":\n" + OrderRequests();
        const std::string now = OrderRequests();
        return Lines(now) == count ? "go" : "fail more than " + only + " went out:\n" + now;
    }
};

}  // namespace gui_e2e
