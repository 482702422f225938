#pragma once
// The parent side of the GUI end-to-end tests: a private working folder, a private Xvfb, the
// simulator in this process, and the program (this executable with --kv-scenario=<name>) run as
// a child under that display. The child reports its steps on stdout (Driver.h); "SYNC" lines
// are answered by the test, which checks the wire or injects faults meanwhile.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sim/SimServer.h"

namespace gui_e2e {

// The stacks of a live process's threads ("all", or a list such as "1"), read by the debugger
// within a bounded time; a hang says where it waits.
std::string ThreadStacks(pid_t pid, const std::string& threads);

struct ChildRun {
    std::string output;
    bool timedOut = false;
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    bool Passed() const { return !timedOut && signal == 0 && exitCode == 0; }
    std::string Summary() const;
};

// Answers a "SYNC <name> [key=value...]" line: "go" or "fail <why>".
using SyncHandler = std::function<std::string(const std::string& sync)>;

class GuiE2eTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loopback ports chosen freely, the account question, the usual routes, a slow feed.
    static SimConfig BaseConfig();
    void StartSim(SimConfig config);
    // A window manager (openbox) on the test's display, for the scenarios that a desktop's
    // placement, focus and decorations matter to; it runs until the test ends. With
    // KV_E2E_WINDOW_MANAGER=1 in the environment every test starts one at its set-up.
    void StartWindowManager();
    // KestrelvanePRO.ini with the simulator's gateway, and `extra` appended (more sections).
    void WriteIni(const std::string& extra = "");

    struct ChildOptions {
        std::string shots;         // below the artifacts folder; empty: the scenario's name
        std::string arg;           // KV_E2E_ARG
        bool splash = true;        // the start-up picture's two seconds
        bool shotEveryStep = true; // off: a screenshot only of a failing step
        int timeoutSec = 150;
    };
    ChildRun RunChild(const std::string& scenario, const SyncHandler& onSync, const ChildOptions& options);
    ChildRun RunChild(const std::string& scenario, const SyncHandler& onSync = {}) {
        return RunChild(scenario, onSync, ChildOptions{});
    }

    // The child's summary and output with the program's log files of the working folder.
    std::string Report(const ChildRun& run) const;

    // Prints the "SHOWN " lines of the child's output: what the trader was told.
    static void PrintShown(const ChildRun& run);

    // The value of key=value in a SYNC line; empty when absent.
    static std::string SyncValue(const std::string& sync, const std::string& key);
    // Waits (10 s at most) for the main server to get the frame SOH `body` ETX, after request
    // number `after`; the request is copied to `found` when given.
    bool GotMain(const std::string& body, uint64_t after = 0, SimRequest* found = nullptr);
    // "go" when the main server got the Level I request of every key of the SYNC line's
    // comma-separated "symbols=" list; "fail ..." naming the first it did not get.
    std::string SubscribedAll(const std::string& sync);

    std::string dir;
    std::unique_ptr<CSimServer> sim;

private:
    void StartXvfb();
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    int display_ = -1;
};

}  // namespace gui_e2e
