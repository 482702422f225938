// kvsim: the simulated brokerage servers on loopback, for running the client on one machine
// and for scripted end-to-end runs.
//
//   kvsim [--gateway-port N] [--rate N] [--seed N] [--scenario FILE] [--bind 127.0.0.1]
//         [--unknown SYMBOL]... [--refused SYMBOL]... [--quiet]
//         [--user NAME:PASSWORD:ACCOUNT[,ACCOUNT...]]... [--open] [--refuse-login NAME:CODE[:TEXT]]...
//         [--expired NAME]... [--routes ROUTE[,ROUTE...]] [--clock-period MS]
//         [--orders auto|fill|hold|refuse[:REASON]|parts:N:MS] [--top-list-period MS]
//         [--prints-history day|N] [--bad-prints N] [--locked] [--alert-period MS]
//         [--market-rate N] [--stamps FILE] [--stamp-symbol SYMBOL]...
//
// Without --user the one user is "demo" (password "demo", accounts DEMO0001 and DEMO0002);
// --open accepts any user with the account SIM00001. The demo accounts hold a few positions, a
// working order, account figures, bullet grants and baskets of every line kind (the server keeps
// what the client saves of them); marketable orders fill at once, others rest until the
// market reaches them. A prints history is the day so far (--prints-history N: N recent
// prints), and one live trade in 100 of a subscription is a bad print (--bad-prints 0: none).
// DEMO0001 holds general alerts that the market meets now and then (each at most once every
// --alert-period ms, 5,000 by default; 0: only the scenario word "alertevent"), and the NYSE and
// NASDAQ stocks swing enough for a price alert a few cents away to fire within seconds.
//
// --market-rate N feeds N update frames a second over all subscriptions together in place of
// --rate per subscription (the scenario word "rate" changes it while serving). --stamps FILE
// writes a line for every order request the main server reads ("order <ns> <frame>") and every
// live trade of a --stamp-symbol it queues ("trade <ns> <symbol> <frame>"), the time on the
// machine's monotonic clock, so a measuring script can time them against the client's log.
//
// Prints the ports it listens on, one "<server> <port>" line each ("gateway <port>" first;
// --gateway-port 0 takes any free port), then serves until SIGINT or SIGTERM. SIGUSR1 drops
// the main server's client connections (as the scenario word "drop main" does), so another
// process can test the client's reconnect. SIGUSR2 turns the server lock on and off (as the
// scenario word "lock" does; --locked starts with it on), so another process can test the
// order windows' refusals. With --scenario it runs the script once the servers listen and exits with 0 when
// every step passed, 1 otherwise.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/Scenario.h"
#include "sim/SimBaskets.h"
#include "sim/SimProtocol.h"
#include "sim/SimEuroFeed.h"
#include "sim/SimServer.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: kvsim [--gateway-port N] [--rate N] [--seed N] [--scenario FILE] [--bind 127.0.0.1]\n"
                 "             [--unknown SYMBOL]... [--refused SYMBOL]... [--quiet]\n"
                 "             [--user NAME:PASSWORD:ACCOUNT[,ACCOUNT...]]... [--open]\n"
                 "             [--refuse-login NAME:CODE[:TEXT]]... [--expired NAME]...\n"
                 "             [--routes ROUTE[,ROUTE...]] [--clock-period MS]\n"
                 "             [--orders auto|fill|hold|refuse[:REASON]|parts:N:MS] [--top-list-period MS]\n"
                 "             [--prints-history day|N] [--bad-prints N] [--locked] [--alert-period MS]\n"
                 "             [--market-rate N] [--stamps FILE] [--stamp-symbol SYMBOL]...\n"
                 "Prints \"gateway <port>\" (--gateway-port 0: any free port), \"main <port>\", \"option <port>\",\n"
                 "\"chart <port>\". SIGINT or SIGTERM ends it; SIGUSR1 drops the main server's connections;\n"
                 "SIGUSR2 turns the server lock on or off.\n");
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(separator, at);
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

bool ParseUser(const std::string& text, SimUser& out) {
    const auto parts = Split(text, ':');
    if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 20 || parts[1].size() > 20) return false;
    out = SimUser{};
    out.name = parts[0];
    out.password = parts[1];
    for (const auto& account : Split(parts[2], ',')) {
        if (account.empty() || account.size() > 19 || !IsSafeFieldText(account)) return false;
        out.accounts.push_back(account);
    }
    return IsSafeFieldText(out.name) && IsSafeFieldText(out.password);
}

SimUser* Named(std::vector<SimUser>& users, const std::string& name) {
    for (auto& u : users)
        if (u.name == name) return &u;
    return nullptr;
}

bool Number(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseOrders(const std::string& text, SimOrderBehaviour& out) {
    const auto parts = Split(text, ':');
    long long a = 0, b = 0;
    out = SimOrderBehaviour{};
    if (parts[0] == "auto" && parts.size() == 1) out.action = SimOrderAction::Auto;
    else if (parts[0] == "fill" && parts.size() == 1) out.action = SimOrderAction::Fill;
    else if (parts[0] == "hold" && parts.size() == 1) out.action = SimOrderAction::Hold;
    else if (parts[0] == "refuse" && parts.size() <= 2) {
        out.action = SimOrderAction::Refuse;
        if (parts.size() == 2) {
            if (!Number(parts[1].c_str(), -1000, 0, a)) return false;
            out.reason = static_cast<int>(a);
        }
    } else if (parts[0] == "parts" && parts.size() == 3 && Number(parts[1].c_str(), 1, 1000, a) &&
               Number(parts[2].c_str(), 0, 600000, b)) {
        out.action = SimOrderAction::FillInParts;
        out.parts = static_cast<int>(a);
        out.delay = std::chrono::milliseconds(b);
    } else {
        return false;
    }
    return true;
}

// What the demo accounts hold at log-in.
void DemoBooks(SimOrderConfig& orders) {
    SimAccountBook& one = orders.accounts["DEMO0001"];
    one.positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false},
                     {"USIBM", "", 54.10, 200, 'M', 'T', "", 'S', false},
                     {"USTSLA", "", 88.40, 50, 'S', 'F', "", 'S', false}};
    SimListedOrder working;
    working.symbol = "USAAPL";
    working.price = 5.00;  // far below the market: it stays open
    working.quantity = 100;
    working.open = 100;
    working.orderId = "600001";
    working.time = "09:30:00";
    one.orders = {working};
    one.accountMessages = {{'B', {"DEMO0001", "Demo Trader", "1 Market St", "000-00-0000", "555-0100", "demo@example.com",
                                  "ARCA", "INET", "NYSE", ""}},
                           {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "M", "5.00", "T"}},
                           {'D', {"100000.00", "50000.00", "200000.00"}},
                           {'S', {"3", "250.00", "15000.00", "1", "20.00"}}};
    one.balance = SimAccountBook::Balance{100000, 200000, 50000};
    one.bulletGrants = {{"USMSFT", 500}, {"USAAPL", 1000}};
    orders.accounts["DEMO0002"].accountMessages = {
        {'B', {"DEMO0002", "Demo Trader", "1 Market St", "000-00-0000", "555-0100", "demo@example.com", "ARCA", "INET", "NYSE", ""}},
        {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}},
        {'D', {"25000.00", "10000.00", "50000.00"}}};
}

// The machine's monotonic clock, which the client's stamps read too.
long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    SimConfig config;
    config.clockPeriod = std::chrono::seconds(60);
    config.topListPeriod = std::chrono::seconds(3);
    config.printsHistoryRows = 0;  // the day so far
    config.badPrintEvery = 100;
    config.availableRoutes = {"ARCA", "INET", "NITE", "NYSE", "AMEX", "REDI", "CME", "CBOT", "SIS", "ENXT", "XTRA", "BULL"};
    // The demo trader's own futures margins: half the exchange's.
    config.futuresMarginRates["DEMO0001"] = 0.5;
    std::string scenarioFile;
    std::string stampFile;
    std::set<std::string> stampSymbols;
    bool quiet = false;
    bool open = false;
    std::vector<SimUser> users;
    std::vector<std::pair<std::string, std::string>> refusals;  // name, CODE[:TEXT]
    std::vector<std::string> expired;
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
        } else if (a == "--market-rate" && hasValue && Number(argv[i + 1], 0, 10000000, v)) {
            config.marketRate = static_cast<double>(v);
            ++i;
        } else if (a == "--stamps" && hasValue) {
            stampFile = argv[++i];
        } else if (a == "--stamp-symbol" && hasValue) {
            stampSymbols.insert(argv[++i]);
        } else if (a == "--seed" && hasValue && Number(argv[i + 1], 0, LLONG_MAX, v)) {
            config.seed = static_cast<uint64_t>(v);
            ++i;
        } else if (a == "--prints-history" && hasValue && std::strcmp(argv[i + 1], "day") == 0) {
            config.printsHistoryRows = 0;
            ++i;
        } else if (a == "--prints-history" && hasValue && Number(argv[i + 1], 1, 1000, v)) {
            config.printsHistoryRows = static_cast<int>(v);
            ++i;
        } else if (a == "--bad-prints" && hasValue && Number(argv[i + 1], 0, 1000000, v)) {
            config.badPrintEvery = static_cast<int>(v);
            ++i;
        } else if (a == "--scenario" && hasValue) {
            scenarioFile = argv[++i];
        } else if (a == "--bind" && hasValue) {
            config.bindAddress = argv[++i];
        } else if (a == "--unknown" && hasValue) {
            config.unknownSymbols.insert(argv[++i]);
        } else if (a == "--refused" && hasValue) {
            config.refusedSymbols.insert(argv[++i]);
        } else if (a == "--locked") {
            config.serverLocked = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--user" && hasValue) {
            SimUser u;
            if (!ParseUser(argv[++i], u)) {
                std::fprintf(stderr, "kvsim: --user wants NAME:PASSWORD:ACCOUNT[,ACCOUNT...]\n");
                return 2;
            }
            users.push_back(u);
        } else if (a == "--open") {
            open = true;
        } else if (a == "--refuse-login" && hasValue) {
            const std::string v = argv[++i];
            const size_t colon = v.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 >= v.size()) {
                Usage();
                return 2;
            }
            refusals.emplace_back(v.substr(0, colon), v.substr(colon + 1));
        } else if (a == "--expired" && hasValue) {
            expired.push_back(argv[++i]);
        } else if (a == "--routes" && hasValue) {
            config.availableRoutes.clear();
            const std::string v = argv[++i];
            if (!v.empty())
                for (const auto& route : Split(v, ',')) config.availableRoutes.push_back(route);
        } else if (a == "--orders" && hasValue) {
            if (!ParseOrders(argv[++i], config.orders.defaultBehaviour)) {
                Usage();
                return 2;
            }
        } else if (a == "--clock-period" && hasValue && Number(argv[i + 1], 0, 86400000, v)) {
            config.clockPeriod = std::chrono::milliseconds(v);
            ++i;
        } else if (a == "--top-list-period" && hasValue && Number(argv[i + 1], 0, 86400000, v)) {
            config.topListPeriod = std::chrono::milliseconds(v);
            ++i;
        } else if (a == "--alert-period" && hasValue && Number(argv[i + 1], 0, 86400000, v)) {
            config.generalAlertPeriod = std::chrono::milliseconds(v);
            ++i;
        } else {
            Usage();
            return 2;
        }
    }
    if (users.empty() && !open) {
        SimUser demo;
        demo.name = "demo";
        demo.password = "demo";
        demo.accounts = {"DEMO0001", "DEMO0002"};
        users.push_back(demo);
    }
    for (const auto& [name, spec] : refusals) {
        SimUser* u = Named(users, name);
        const auto parts = Split(spec, ':');
        if (!u || parts[0].size() != 1 || !IsRefusalCode(parts[0][0]) || parts.size() > 2) {
            std::fprintf(stderr, "kvsim: --refuse-login %s:%s: no such user or not a refusal code\n", name.c_str(),
                         spec.c_str());
            return 2;
        }
        u->refuseWith = parts[0][0];
        if (parts.size() == 2) u->refusalText = parts[1];
    }
    for (const auto& name : expired) {
        SimUser* u = Named(users, name);
        if (!u) {
            std::fprintf(stderr, "kvsim: --expired %s: no such user\n", name.c_str());
            return 2;
        }
        u->passwordExpired = true;
    }
    if (!open) config.users = users;
    DemoBooks(config.orders);
    AddAlertWithOrder(config.orders.accounts["DEMO0001"]);
    AddDemoGeneralAlerts(config.orders.accounts["DEMO0001"]);
    for (const SimListedSymbol& u : GeneralAlertUniverse())
        if (u.listing == SimListing::Nyse || u.listing == SimListing::Nnm) config.liquidSymbols.insert(u.symbol);
    config.liquidSymbols.insert("USTSLA");
    AddMultiAssetPositions(config.orders.accounts["DEMO0001"]);
    AddFuturesRoutes(config, false);
    AddOptionRoutes(config, false);
    AddEuroRoutes(config, false);
    AddBulletRoutes(config, false);
    AddEuroPositions(config.orders.accounts["DEMO0001"]);
    for (const char* account : {"DEMO0001", "DEMO0002"}) AddDemoBaskets(config.orders.accounts[account], config.seed);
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

    // The signals kvsim answers are blocked in every thread (the server's threads inherit the
    // mask) and taken one at a time by the main thread with sigwait, so no work runs in a
    // handler. The scenario's runner wakes the main thread with kScenarioDone when it ends.
    const int kScenarioDone = SIGRTMIN;
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, kScenarioDone}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Both stamp sources run on the server's network thread.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stamps(nullptr, std::fclose);
    if (!stampFile.empty()) {
        stamps.reset(std::fopen(stampFile.c_str(), "w"));
        if (!stamps) {
            std::fprintf(stderr, "kvsim: cannot write %s\n", stampFile.c_str());
            return 2;
        }
        std::setvbuf(stamps.get(), nullptr, _IOLBF, 0);
        config.feedObserver = [&stamps, &stampSymbols](std::string_view symbol, std::string_view frame) {
            if (frame.size() < 3 || frame[1] != '2' || !stampSymbols.count(std::string(symbol))) return;
            std::fprintf(stamps.get(), "trade %lld %.*s %.*s\n", MonotonicNs(), static_cast<int>(symbol.size()), symbol.data(),
                         static_cast<int>(frame.size() - 2), frame.data() + 1);
        };
    }
    CSimServer server(config);
    if (stamps)
        server.SetRequestHook([&stamps](const SimRequest& r) {
            if (r.server != ServerConnection::Main || r.Type() != 'S' || r.frame.size() < 3 || r.frame[2] != ',') return;
            std::fprintf(stamps.get(), "order %lld %.*s\n", MonotonicNs(), static_cast<int>(r.frame.size() - 2), r.frame.data() + 1);
        });
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "kvsim: %s\n", error.c_str());
        return 1;
    }
    for (ServerConnection s : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart})
        std::printf("%s %d\n", ServerName(s), server.Port(s));
    std::fflush(stdout);

    // Serves the signals until SIGINT or SIGTERM (true) or until `done` holds (false).
    auto serveSignals = [&](const std::atomic<bool>* done) {
        for (;;) {
            if (done != nullptr && done->load()) return false;
            int sig = 0;
            if (sigwait(&signals, &sig) != 0) continue;
            if (sig == SIGINT || sig == SIGTERM) return true;
            if (sig == SIGUSR1) server.DropConnections(ServerConnection::Main);
            // Each SIGUSR2 turns the lock over once.
            else if (sig == SIGUSR2) server.SetServerLock(!server.ServerLocked());
        }
    };

    // What each connection was sent and what of the feed it could not take, for the stamps' reader.
    auto writeConnections = [&] {
        if (!stamps) return;
        for (const SimConnectionStats& c : server.Connections())
            std::fprintf(stamps.get(), "connection %llu %s sent %llu dropped %llu subscriptions %zu\n",
                         static_cast<unsigned long long>(c.id), ServerName(c.server), static_cast<unsigned long long>(c.framesSent),
                         static_cast<unsigned long long>(c.framesDropped), c.subscriptions);
    };
    int rc = 0;
    if (!scenarioFile.empty()) {
        std::atomic<bool> done{false};
        ScenarioResult result;
        const pthread_t mainThread = pthread_self();
        std::thread runner([&] {
            result = server.RunScenario(script.steps);
            done = true;
            pthread_kill(mainThread, kScenarioDone);
        });
        if (serveSignals(&done)) {
            writeConnections();
            server.Stop();  // a quit: waits inside the scenario return at once
        }
        runner.join();
        if (!result.ok) {
            std::fprintf(stderr, "kvsim: scenario failed: %s\n", result.message.c_str());
            rc = 1;
        } else if (!quiet) {
            std::fprintf(stderr, "kvsim: scenario passed\n");
        }
    } else {
        serveSignals(nullptr);
        writeConnections();
    }
    server.Stop();
    return rc;
}
