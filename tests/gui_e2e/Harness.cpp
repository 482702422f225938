#include "tests/gui_e2e/Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "sim/SimClock.h"
#include "tests/gui_e2e/Driver.h"

extern char** environ;

namespace gui_e2e {

namespace fs = std::filesystem;

namespace {

std::string SelfPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        if (set.count(key) != 0 || key.rfind("KV_", 0) == 0) continue;
        env.push_back(kv);
    }
    for (const auto& [k, v] : set) env.push_back(k + "=" + v);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::string ThreadStacks(pid_t pid, const std::string& threads) {
    const std::string cmd = "timeout 60 gdb -p " + std::to_string(pid) +
                            " -batch -nx -q -ex 'set pagination off' -ex 'thread apply " + threads + " bt 200' 2>&1";
    std::string text;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 200000;) text.append(buf, n);
        ::pclose(f);
    }
    // Only the frames: the debugger's own chatter about symbols says nothing of the hang.
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string l = text.substr(pos, eol - pos);
        // Our own frames and the event loops they run in; the standard library's call plumbing
        // between them says nothing.
        const bool frame = l.rfind("#", 0) == 0 && l.find(" std::") == std::string::npos &&
                           (l.find(" at ../../") != std::string::npos || l.find("exec") != std::string::npos);
        if (l.rfind("Thread ", 0) == 0 || frame) out += l.substr(0, 300) + "\n";
        pos = eol + 1;
    }
    return out.empty() ? "(no stacks: " + text.substr(0, 300) + ")\n" : out;
}

std::string ChildRun::Summary() const {
    std::string s = timedOut ? "the program was killed after the time-out"
                  : signal != 0 ? "the program died of signal " + std::to_string(signal) + " (" + strsignal(signal) + ")"
                                : "the program exited with " + std::to_string(exitCode);
    return s + "\n---- its output ----\n" + output;
}

std::string GuiE2eTest::Report(const ChildRun& run) const {
    std::string out = run.Summary();
    // The program's own logs tell why it ended.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || (e.path().extension() != ".txt" && e.path().extension() != ".log")) continue;
        if (name.rfind("KeyBoard", 0) == 0 || e.path().string().find("/res/") != std::string::npos) continue;
        std::ifstream in(e.path());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        if (lines.empty()) continue;
        out += "---- " + fs::relative(e.path(), dir).string() + " (last lines) ----\n";
        for (size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
    }
    return out;
}

void GuiE2eTest::SetUp() {
    char tmpl[] = "/tmp/kv_gui_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::error_code ec;
    fs::create_directories(dir + "/data");
    fs::create_directories(dir + "/runtime");
    fs::permissions(dir + "/runtime", fs::perms::owner_all, ec);
    // The program reads its pictures from "res" below its working folder.
    fs::create_directory_symlink(std::string(KV_SOURCE_DIR) + "/res", dir + "/res", ec);
    // The simulated brokerage's exchange rates, read after log-in.
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/sim/data/Currency.csv", dir + "/Currency.csv", ec);
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/sim/data/dictionary.ini", dir + "/dictionary.ini", ec);
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/sim/data/FuturesInfo.txt", dir + "/FuturesInfo.txt", ec);
    // No update check against the network; the layout starts empty.
    std::ofstream(dir + "/GeneralFile.ini") << "[FTP]\nEnable=0\n";
    StartXvfb();
    // KV_E2E_WINDOW_MANAGER=1: every scenario runs on a managed desktop, as a trader's is.
    if (const char* wm = std::getenv("KV_E2E_WINDOW_MANAGER"); wm != nullptr && std::string(wm) == "1") StartWindowManager();
}

void GuiE2eTest::TearDown() {
    if (wm_ > 0) {
        ::kill(wm_, SIGTERM);
        int st = 0;
        ::waitpid(wm_, &st, 0);
    }
    if (xvfb_ > 0) {
        ::kill(xvfb_, SIGTERM);
        int st = 0;
        ::waitpid(xvfb_, &st, 0);
    }
    if (sim) sim->Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void GuiE2eTest::StartXvfb() {
    // A display nobody uses, picked by Xvfb itself: it writes the number to the pipe once ready.
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 3);
    const std::string log = dir + "/xvfb.log";
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv = Pointers(args);
    const int rc = posix_spawnp(&xvfb_, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(p[1]);
    if (rc != 0) {
        ::close(p[0]);
        xvfb_ = -1;
        FAIL() << "Xvfb could not be started (" << std::strerror(rc) << "); scripts/setup.sh installs it (package xvfb)";
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
        pollfd pf{p[0], POLLIN, 0};
        if (::poll(&pf, 1, 200) <= 0) continue;
        char buf[16];
        const ssize_t n = ::read(p[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(p[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not report its display; see " << log;
    display_ = std::stoi(number);
}

void GuiE2eTest::StartWindowManager() {
    ASSERT_GE(display_, 0) << "no display to manage";
    if (wm_ > 0) return;  // already managed (KV_E2E_WINDOW_MANAGER)
    // Its own configuration folder, so that a user's settings never change what the test sees;
    // the start-up command runs once openbox manages the screen.
    const std::string ready = dir + "/wm_ready";
    const std::string log = dir + "/openbox.log";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<std::string> env = ChildEnvironment({{"DISPLAY", ":" + std::to_string(display_)},
                                                     {"HOME", dir},
                                                     {"XDG_CONFIG_HOME", dir + "/wm_config"},
                                                     {"XDG_RUNTIME_DIR", dir + "/runtime"}});
    std::vector<std::string> args = {"openbox", "--sm-disable", "--startup", "touch " + ready};
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    const int rc = posix_spawnp(&wm_, "openbox", &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        wm_ = -1;
        FAIL() << "openbox could not be started (" << std::strerror(rc) << "); scripts/setup.sh installs it (package openbox)";
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(ready)) {
        int st = 0;
        if (::waitpid(wm_, &st, WNOHANG) == wm_) {
            wm_ = -1;
            FAIL() << "openbox ended before it managed the screen; see " << log;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "openbox did not manage the screen in 30 s; see " << log;
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 50);
    }
}

SimConfig GuiE2eTest::BaseConfig() {
    SimConfig c;
    c.gatewayPort = 0;
    // The market's time of day kept away from the open: there the day's prints are only minutes
    // long and grow during the run, and what a scenario compares would hang on the hour it runs.
    c.clockShift = ClockShiftAwayFromTheOpen(std::time(nullptr));
    c.ratePerSecond = 4;
    // The server asks which account to use, as the real one does, and the user picks it in the
    // account dialog: the client sends orders for the account it requested, never for one the
    // server chose alone.
    c.askAccountSelection = true;
    c.availableRoutes = {"ARCA", "INET", "NITE", "NYSE", "AMEX", "REDI"};
    // The account's identity names the routes it may use, as the demo accounts' does: without
    // it the client keeps none of the available routes.
    for (const std::string& account : {std::string("SIM00001")})
        c.orders.accounts[account].accountMessages = {
            {'B', {account, "GUI Trader", "1 Market St", "000-00-0000", "555-0100", "gui@example.com", "ARCA", "INET", "NYSE", ""}},
            {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "M", "5.00", "T"}},
            {'D', {"100000.00", "50000.00", "200000.00"}}};
    return c;
}

void GuiE2eTest::StartSim(SimConfig config) {
    config.gatewayPort = 0;
    sim = std::make_unique<CSimServer>(std::move(config));
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
}

void GuiE2eTest::WriteIni(const std::string& extra) {
    ASSERT_TRUE(sim);
    std::ofstream ini(dir + "/KestrelvanePRO.ini");
    // Any free link port: suites run side by side.
    ini << "[LinkServer]\nPort=0\n[Gateway]\nCount=1\nHost1=127.0.0.1\nPort1=" << sim->Port(ServerConnection::Gateway) << "\n" << extra;
}

void GuiE2eTest::PrintShown(const ChildRun& run) {
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("SHOWN ", 0) == 0) std::cout << line << "\n";
}

std::string GuiE2eTest::SyncValue(const std::string& sync, const std::string& key) {
    const size_t at = sync.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return sync.substr(from, sync.find(' ', from) - from);
}

bool GuiE2eTest::GotMain(const std::string& body, uint64_t after, SimRequest* found) {
    return sim->WaitForRequest(
        ServerConnection::Main, [&](const SimRequest& r) { return r.frame.find("\x01" + body + "\x03") != std::string::npos; },
        std::chrono::seconds(10), after, found);
}

std::string GuiE2eTest::SubscribedAll(const std::string& sync) {
    const std::string list = SyncValue(sync, "symbols");
    for (size_t at = 0; at < list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string key = list.substr(at, comma - at);
        if (!key.empty() && !GotMain("A,1,1," + key)) return "fail the server got no A,1,1," + key;
        at = comma + 1;
    }
    return "go";
}

ChildRun GuiE2eTest::RunChild(const std::string& scenario, const SyncHandler& onSync, const ChildOptions& options) {
    ChildRun run;
    // KV_E2E_SHOTS moves the pictures elsewhere. A copy of the suite running the same scenario
    // at the same time holds the folder's lock: this run then takes the next free folder beside
    // it (<name>.2, ...) instead of wiping the other's pictures.
    const char* root = std::getenv("KV_E2E_SHOTS");
    const std::string base = std::string(root != nullptr && *root != 0 ? root : KV_E2E_ARTIFACTS) + "/" +
                             (options.shots.empty() ? scenario : options.shots);
    std::error_code ec;
    fs::create_directories(fs::path(base).parent_path(), ec);
    std::string shots = base;
    int shotsLock = -1;
    for (int copy = 1; copy <= 16 && shotsLock < 0; ++copy) {
        shots = copy == 1 ? base : base + "." + std::to_string(copy);
        shotsLock = ::open((shots + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (shotsLock >= 0 && ::flock(shotsLock, LOCK_EX | LOCK_NB) != 0) {
            ::close(shotsLock);
            shotsLock = -1;
        }
    }
    if (shotsLock < 0) shots = base;
    struct CloseLock {
        int fd;
        ~CloseLock() {
            if (fd >= 0) ::close(fd);
        }
    } closeLock{shotsLock};
    fs::remove_all(shots, ec);
    std::vector<std::string> env = ChildEnvironment({
        {"DISPLAY", ":" + std::to_string(display_)},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_RUNTIME_DIR", dir + "/runtime"},
        // Qt's own settings (the file dialog's last folder and view) stay with the test: never
        // shared with a suite running beside it, nor taken from the user's.
        {"XDG_CONFIG_HOME", dir + "/config"},
        {"KV_E2E_SHOTS", shots},
        {"KV_E2E_ARG", options.arg},
        {"KV_E2E_NO_SPLASH", options.splash ? "0" : "1"},
        {"KV_E2E_SHOT_EVERY_STEP", options.shotEveryStep ? "1" : "0"},
    });
    std::vector<std::string> args = {SelfPath(), "--kv-scenario=" + scenario};
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        run.output = "no pipes";
        return run;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        run.output = std::string("spawn failed: ") + std::strerror(rc);
        return run;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSec);
    std::string line;
    bool open = true;
    while (open) {
        if (std::chrono::steady_clock::now() >= end) {
            run.timedOut = true;
            // A program that outlives its time is stuck somewhere: say where before it goes.
            run.output += "---- its threads when the time ran out ----\n" + ThreadStacks(pid, "all");
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            run.output += buf[i];
            if (buf[i] != '\n') {
                line += buf[i];
                continue;
            }
            if (line.rfind("SYNC ", 0) == 0) {
                const std::string sync = line.substr(5);
                std::string answer = onSync ? onSync(sync) : "fail the test expects no sync";
                run.output += "  (test: " + answer + ")\n";
                answer += "\n";
                if (::write(in[1], answer.data(), answer.size()) < 0) open = false;
            }
            line.clear();
        }
    }
    ::close(out[0]);
    ::close(in[1]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) run.exitCode = WEXITSTATUS(st);
    if (WIFSIGNALED(st) && !run.timedOut) run.signal = WTERMSIG(st);
    return run;
}

}  // namespace gui_e2e

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--kv-scenario=", 0) == 0) return gui_e2e::RunChild(a.substr(14), argc, argv);
    }
    // A child that ended early must not take the test down with its closed pipe.
    ::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
