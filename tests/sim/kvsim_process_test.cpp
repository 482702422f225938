// kvsim as another process uses it: any free gateway port, read from its first line, the main
// server's connections dropped from outside with SIGUSR1, also while a scenario runs, and the
// end of a scenario or a SIGTERM ending it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "SimTestClient.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Built in the same tree: sim/main/kvsim above the test program.
std::string KvsimPath() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    for (fs::path dir = fs::path(self).parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "sim/main/kvsim")) return (dir / "sim/main/kvsim").string();
    return {};
}

class Kvsim {
public:
    explicit Kvsim(const std::vector<std::string>& args) { child_ = test_support::SpawnWithPipes(KvsimPath(), args); }
    ~Kvsim() {
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGTERM);
            int status = 0;
            ::waitpid(child_.pid, &status, 0);
        }
        ::close(child_.in);
        ::close(child_.out);
    }
    // The next line of its output, or "" after `timeout`.
    std::string Line(std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{child_.out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char buf[512];
            const ssize_t n = ::read(child_.out, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }
    pid_t Pid() const { return child_.pid; }
    // Its exit code once it has ended on its own within `timeout` (its output closes then); -1
    // when it has not.
    int WaitExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{child_.out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return -1;
            char buf[512];
            const ssize_t n = ::read(child_.out, buf, sizeof buf);
            if (n < 0) return -1;
            if (n > 0) continue;
            int status = 0;
            if (::waitpid(child_.pid, &status, 0) != child_.pid) return -1;
            child_.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }

private:
    test_support::ChildPipes child_;
    std::string buffer_;
};

// SIGUSR1 until the main connection closes: the server may take a new connection only after
// the signal, and a drop finds nothing to close until it has. The wait is long, so a second
// signal is sent only when the first found nothing (it would drop the next connection).
bool DropUntilClosed(pid_t pid, SimTestClient& client) {
    for (int i = 0; i < 5; ++i) {
        if (::kill(pid, SIGUSR1) != 0) return false;
        if (client.WaitClosed(3000ms)) return true;
    }
    return false;
}

TEST(KvsimProcess, AnyFreeGatewayPortComesFirstAndSigusr1DropsTheMainConnections) {
    if (KvsimPath().empty()) GTEST_SKIP() << "kvsim not built";
    Kvsim sim({"--gateway-port", "0", "--rate", "0", "--quiet"});
    std::map<std::string, int> ports;
    std::string first;
    for (int i = 0; i < 4; ++i) {
        std::istringstream line(sim.Line());
        std::string name;
        int port = 0;
        ASSERT_TRUE(line >> name >> port);
        if (i == 0) first = name;
        ports[name] = port;
    }
    EXPECT_EQ(first, "gateway");
    ASSERT_GT(ports["gateway"], 0);
    ASSERT_GT(ports["main"], 0);

    SimTestClient gateway(ServerConnection::Gateway);
    ASSERT_TRUE(gateway.Connect(ports["gateway"]));
    const auto address = gateway.Next();
    ASSERT_TRUE(address);
    EXPECT_NE(address->find(std::to_string(ports["main"])), std::string::npos) << *address;

    SimTestClient main(ServerConnection::Main), option(ServerConnection::Option);
    ASSERT_TRUE(main.Connect(ports["main"]));
    ASSERT_TRUE(option.Connect(ports["option"]));
    ASSERT_TRUE(main.Send("\x01@\x03"));  // a heartbeat: the connection is being served
    EXPECT_TRUE(DropUntilClosed(sim.Pid(), main));
    EXPECT_FALSE(option.WaitClosed(300ms));  // only the main server's

    // It keeps serving: a new main connection is taken and dropped again on the next signal.
    ASSERT_TRUE(main.Connect(ports["main"]));
    ASSERT_TRUE(main.Send("\x01@\x03"));
    EXPECT_FALSE(main.WaitClosed(300ms));
    EXPECT_TRUE(DropUntilClosed(sim.Pid(), main));
}

// A scenario runs while the signals are served: SIGUSR1 drops the connection the script waits
// for again, and the script's end ends kvsim at once with 0; SIGTERM ends a scenario still
// waiting, which then fails.
TEST(KvsimProcess, SignalsAreServedWhileAScenarioRunsAndItsEndEndsKvsim) {
    if (KvsimPath().empty()) GTEST_SKIP() << "kvsim not built";
    const fs::path dir = fs::temp_directory_path() / ("kvsim_scenario_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string twice = (dir / "twice.txt").string(), forever = (dir / "forever.txt").string();
    {
        std::ofstream(twice) << "connected main 20000\nconnected main 20000\n";
        std::ofstream(forever) << "connected main 600000\n";
    }
    {
        Kvsim sim({"--gateway-port", "0", "--rate", "0", "--quiet", "--scenario", twice});
        std::map<std::string, int> ports;
        for (int i = 0; i < 4; ++i) {
            std::istringstream line(sim.Line());
            std::string name;
            int port = 0;
            ASSERT_TRUE(line >> name >> port);
            ports[name] = port;
        }
        SimTestClient main(ServerConnection::Main);
        ASSERT_TRUE(main.Connect(ports["main"]));
        ASSERT_TRUE(main.Send("\x01@\x03"));
        EXPECT_TRUE(DropUntilClosed(sim.Pid(), main));
        ASSERT_TRUE(main.Connect(ports["main"]));
        EXPECT_EQ(sim.WaitExit(10000ms), 0);
    }
    {
        Kvsim sim({"--gateway-port", "0", "--rate", "0", "--quiet", "--scenario", forever});
        ASSERT_FALSE(sim.Line().empty());
        ASSERT_EQ(::kill(sim.Pid(), SIGTERM), 0);
        EXPECT_EQ(sim.WaitExit(10000ms), 1);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
