// kvsim for the order windows' end-to-end runs: started locked, the demo session is told so
// after its log-in data, and SIGUSR2 from another process lifts the lock; the demo account
// holds a listed option and may route option orders to SIS.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <climits>
#include <filesystem>
#include <map>
#include <sstream>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/OptionSeries.h"
#include "sim/SimProtocol.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Climbs from the running program's own directory towards the root and returns the first
// sim/main/kvsim found. For /b/tests/sim/t it tries /b/tests/sim, /b/tests, then /b. The empty
// string means not found, which the test turns into a skip. readlink writes no terminator, so the
// buffer starts zeroed and its last byte is kept back.
std::string KvsimPath() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    for (fs::path dir = fs::path(self).parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "sim/main/kvsim")) return (dir / "sim/main/kvsim").string();
    return {};
}

// The type byte is the second byte of a frame; the size check comes first, so a short frame is a
// mismatch and not a read past its end.
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

TEST(KvsimLock, StartsLockedAndSigusr2LiftsIt) {
    if (KvsimPath().empty()) GTEST_SKIP() << "kvsim not built";
    test_support::ChildPipes child = test_support::SpawnWithPipes(KvsimPath(), {"--gateway-port", "0", "--rate", "0", "--quiet", "--locked"});
    ASSERT_GT(child.pid, 0);
    // A failed ASSERT returns from the test at once, so ending and reaping the child is left to a
    // destructor. The signal has to go out before waitpid, which would otherwise block on a server
    // that has no reason to end.
    struct Reaper {
        test_support::ChildPipes& c;
        ~Reaper() {
            ::kill(c.pid, SIGTERM);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            ::close(c.in);
            ::close(c.out);
        }
    } reaper{child};
    // "<server> <port>" lines, four of them.
    std::map<std::string, int> ports;
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ports.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{child.out, POLLIN, 0};
        // The short poll lets the loop look at its deadline again even when the child prints
        // nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(child.out, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        // Only whole lines are parsed and the rest waits in `out`: "main 50" followed by "01\n"
        // gives port 5001, not 50.
        for (size_t nl; (nl = out.find('\n')) != std::string::npos; out.erase(0, nl + 1)) {
            std::istringstream line(out.substr(0, nl));
            std::string name;
            int port = 0;
            if (line >> name >> port) ports[name] = port;
        }
    }
    ASSERT_EQ(ports.size(), 4u);

    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(ports["main"]));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("demo", "demo")));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }));
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("DEMO0001")));
    std::vector<std::string> login;
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) {
        // Each frame offered is kept, the closing 'k' included, because the checks below search
        // the log-in data again.
        login.push_back(f);
        return Type(f, 'k');
    }));
    const std::string held = DemoOptionKey(std::time(nullptr));
    EXPECT_TRUE(std::any_of(login.begin(), login.end(), [&](const std::string& f) {
        return f.find("t,PD," + held + ",USMSFT,") != std::string::npos;
    }));
    CRouteAvailabilityMsg routes;
    EXPECT_TRUE(std::any_of(login.begin(), login.end(), [&](const std::string& f) {
        return Type(f, 'i') && ReadRouteAvailability(f, routes) && routes.flagged[37];  // SIS
    }));

    auto lock = [&] {
        CServerLockMsg m;
        const auto f = main.NextMatching([&](const std::string& x) { return Type(x, '!') && ReadServerLock(x, m); }, 3000ms);
        // nullopt stands for no lock message in time, so a timeout can't pass for an unlocked
        // state.
        return f ? std::optional<bool>(m.locked) : std::nullopt;
    };
    EXPECT_EQ(lock(), std::optional<bool>(true));
    ASSERT_EQ(::kill(child.pid, SIGUSR2), 0);
    EXPECT_EQ(lock(), std::optional<bool>(false));
    // The signal toggles, so a second one locks again. It is sent only after the previous change
    // has been read, since pending signals of one number merge into one.
    ASSERT_EQ(::kill(child.pid, SIGUSR2), 0);
    EXPECT_EQ(lock(), std::optional<bool>(true));
}

}  // namespace
