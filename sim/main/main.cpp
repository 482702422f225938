// kvsim: the simulated brokerage servers on loopback, for running the client on one machine
// and for scripted end-to-end runs.
//
//   kvsim [--gateway-port N] [--rate N] [--seed N] [--scenario FILE] [--bind 127.0.0.1]
//         [--unknown SYMBOL]... [--refused SYMBOL]... [--quiet]
//
// Prints the ports it listens on, one "<server> <port>" line each, then serves until SIGINT or
// SIGTERM. With --scenario it runs the script once the servers listen and exits with 0 when
// every step passed, 1 otherwise.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "sim/Scenario.h"
#include "sim/SimServer.h"

namespace {

std::atomic<bool> g_Quit{false};

extern "C" void OnSignal(int) { g_Quit = true; }

void Usage() {
    std::fprintf(stderr,
                 "usage: kvsim [--gateway-port N] [--rate N] [--seed N] [--scenario FILE] [--bind 127.0.0.1]\n"
                 "             [--unknown SYMBOL]... [--refused SYMBOL]... [--quiet]\n");
}

bool Number(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SimConfig config;
    std::string scenarioFile;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long long v = 0;
        if (a == "--gateway-port" && hasValue && Number(argv[i + 1], 0, 65535, v)) {
            config.gatewayPort = static_cast<int>(v);
            ++i;
        } else if (a == "--rate" && hasValue && Number(argv[i + 1], 0, 100000, v)) {
            config.ratePerSecond = static_cast<double>(v);
            ++i;
        } else if (a == "--seed" && hasValue && Number(argv[i + 1], 0, LLONG_MAX, v)) {
            config.seed = static_cast<uint64_t>(v);
            ++i;
        } else if (a == "--scenario" && hasValue) {
            scenarioFile = argv[++i];
        } else if (a == "--bind" && hasValue) {
            config.bindAddress = argv[++i];
        } else if (a == "--unknown" && hasValue) {
            config.unknownSymbols.insert(argv[++i]);
        } else if (a == "--refused" && hasValue) {
            config.refusedSymbols.insert(argv[++i]);
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (!quiet) config.log = [](std::string_view line) { std::cerr << "kvsim: " << line << std::endl; };

    ScenarioScript script;
    if (!scenarioFile.empty()) {
        std::ifstream in(scenarioFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kvsim: cannot open %s\n", scenarioFile.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        script = ParseScenario(text.str());
        if (!script.Ok()) {
            std::fprintf(stderr, "kvsim: %s:%d: %s\n", scenarioFile.c_str(), script.errorLine, script.error.c_str());
            return 2;
        }
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    CSimServer server(config);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "kvsim: %s\n", error.c_str());
        return 1;
    }
    for (ServerConnection s : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart})
        std::printf("%s %d\n", ServerName(s), server.Port(s));
    std::fflush(stdout);

    int rc = 0;
    if (!scenarioFile.empty()) {
        std::atomic<bool> done{false};
        ScenarioResult result;
        std::thread runner([&] {
            result = server.RunScenario(script.steps);
            done = true;
        });
        while (!done.load() && !g_Quit.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!done.load()) server.Stop();  // a signal: waits inside the scenario return at once
        runner.join();
        if (!result.ok) {
            std::fprintf(stderr, "kvsim: scenario failed: %s\n", result.message.c_str());
            rc = 1;
        } else if (!quiet) {
            std::fprintf(stderr, "kvsim: scenario passed\n");
        }
    } else {
        while (!g_Quit.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.Stop();
    return rc;
}
