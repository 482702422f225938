/*
 * Runs four small TCP servers on a loopback address, all served by one network thread that sleeps
 * in poll between passes. Bytes read from a connection are cut into requests, which are counted
 * and logged, shown to the hook and then passed to a handler chosen by server and type letter.
 * Answers and feed updates are scrambled into a queue on the connection and written once they are
 * due. Public methods that touch the thread's state are queued as commands and block until the
 * thread has run them, while the counters are read under a mutex of their own. Start has to
 * succeed before commands do anything, and Stop ends the thread and releases waiting callers. A
 * scenario is a list of steps that drives the same public methods and keeps its own place in the
 * request and connection logs.
 */
#include "sim/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <iterator>
#include <optional>

#include "net/MarketData.h"
#include "net/PasswordTransform.h"
#include "sim/AxeTables.h"
#include "sim/ChartServer.h"
#include "sim/MarketFeed.h"
#include "sim/AccountHistory.h"
#include "sim/OrderHistory.h"
#include "sim/RequestCutter.h"
#include "sim/SimClock.h"
#include "sim/SimProtocol.h"
#include "sim/TopLists.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The size of the per-server arrays, which are indexed by the enum's number through Idx. A further
// server needs an entry here, in kAllServers and in the port list of Start.
constexpr size_t kServers = 4;
// Position i has to hold the server whose Idx is i: the poll loop turns a listener's index into a
// server with this table, and Accept turns the server back into an index.
constexpr ServerConnection kAllServers[] = {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option,
                                            ServerConnection::Chart};
// Updates one subscription may catch up in one pass after the thread was held up.
constexpr int kMaxCatchUp = 50;

size_t Idx(ServerConnection c) { return static_cast<size_t>(c); }

bool IsLoopback(const std::string& address, in_addr& out) {
    if (inet_pton(AF_INET, address.c_str(), &out) != 1) return false;
    return (ntohl(out.s_addr) >> 24) == 127;
}

// A non-blocking listener on address:port (0: any free port); -1 on failure.
int Listen(const in_addr& address, int port, int& boundPort, std::string& error) {
    // Non-blocking, so that the accept loop ends with an error when nobody is waiting instead of
    // holding up the only network thread. The close-on-exec flag keeps the port from leaking into
    // child processes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Without address reuse, binding the same port again fails while old connections linger in
    // TIME_WAIT, and Reopen does bind the same port again after a refusal period.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = address;
    // The cast loses nothing because Start has checked that the port lies between 0 and 65535, and
    // Reopen passes a port that was bound before.
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 64) != 0) {
        // The message is built before close, which may overwrite errno.
        error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With port 0 the system picks a port at bind, so the real number has to be read back from the
    // socket.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    boundPort = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

// The state behind the public class. Members not guarded by a mutex or atomic belong to the
// network thread while it runs; other threads reach them by handing a function to Call. The
// lambdas given to the order and chart servers keep `this`, so the object must stay at one
// address.
struct CSimServer::Impl {
    // One frame waiting to go out. The bytes are final when queued, so a send that stops halfway
    // can go on from an offset.
    struct OutItem {
        std::string bytes;  // scrambled
        // The time of queuing plus the server's delay at that moment. Write looks at the front
        // item alone, so after a delay is lowered from 500 ms to 0 a new frame still waits behind
        // the older ones and the order holds.
        Clock::time_point due;
    };
    // A symbol fed to one connection. `next` is when its next update is due, and `step` counts the
    // updates made so far, which also paces the foreign ECN messages.
    struct Subscription {
        FeedKind kind;
        std::string symbol;
        Clock::time_point next;
        uint64_t step = 0;
    };
    // One accepted socket with its session state. It is held by pointer in `conns`, so references
    // to it survive growth of the vector. After Close it stays in the list, marked closed, until
    // the loop sweeps it out.
    struct Conn {
        Conn(uint64_t i, ServerConnection s, int f, const CWireScrambler& w) : id(i), server(s), fd(f), cutter(s, w) {}
        uint64_t id;
        ServerConnection server;
        int fd;
        CRequestCutter cutter;
        std::deque<OutItem> out;
        // The summed sizes of the items in `out`. A partly sent front item counts in full until
        // its last byte has gone.
        size_t outBytes = 0;
        // Bytes of the front item that the socket has already taken.
        size_t frontOffset = 0;
        // Set when the socket took less than it was offered. The loop then waits for POLLOUT
        // instead of trying to write on each pass.
        bool wantWrite = false;
        bool closed = false;
        bool loggedIn = false;    // main: log-in accepted; option/chart: session record seen
        bool ticketSent = false;  // main: the session record went out
        bool closeWhenFlushed = false;  // main: the forced log-off is on its way
        std::string user;         // main: the user of the log-in and the password it holds
        std::string password;
        std::string account;      // main: the selected account
        std::string token;        // option/chart: the session record's token ("SIM<main id>")
        // Keyed by the request's kind digit and the symbol, so asking again for the same pair
        // replaces the entry. The same digit can mean another data kind on another server, which
        // is why the kind is stored too.
        std::map<std::pair<char, std::string>, Subscription> subs;
        std::deque<std::string> chartBacklog;  // chart: history replies not yet queued
    };
    // A listening socket and the faults put on its server. The stall and the delay act on the
    // connections already accepted, the refusal on new ones.
    struct Listener {
        // -1 before Start, after Stop and while connects are refused.
        int fd = -1;
        // The port really bound. It is kept while the socket is closed, so that Reopen comes back
        // on the number clients already know.
        int port = 0;
        bool refusing = false;
        Clock::time_point refuseUntil{};
        Clock::time_point stallUntil{};
        milliseconds delay{0};
    };

    // Members are initialised in the order they are declared, not in the order written here. `cfg`
    // has to stay declared before everything built from it, including the top lists and the alert
    // scanner, which take its seed in their own initialisers.
    explicit Impl(SimConfig c)
        : cfg(std::move(c)),
          users(cfg.users),
          scrambler(cfg.wire),
          feed(cfg.seed),
          orders(
              cfg.orders,
              [this](const std::string& symbol) {
                  const auto [bid, ask] = feed.Inside(symbol);
                  return SimInside{bid, ask};
              },
              [this] { return OrderEventTime(); }),
          chart(ChartConfig(cfg),
                [this](const std::string& key) {
                    const CMarketFeed::DayQuote d = feed.Day(key);
                    return SimDayQuote{d.previousClose, d.open, d.last};
                }),
          autoAnswers(cfg.autoAnswers) {
        feed.SetBadPrintEvery(cfg.badPrintEvery);
        feed.SetLiquidSymbols(cfg.liquidSymbols);
        locked = cfg.serverLocked;
        // The options the accounts hold or work are series the option server quotes, so their
        // orders fill at the montage from the start.
        for (const auto& [account, book] : cfg.orders.accounts) {
            for (const SimPosition& p : book.positions)
                if (p.instrument == 'O') feed.AsOption(p.symbol);
            for (const SimListedOrder& o : book.orders)
                if (o.kind == 'O') feed.AsOption(o.symbol);
        }
    }

    // Gives the chart server the same unknown and refused symbols that StatusOf uses, so that both
    // treat a symbol alike. It is static because it runs while the object is still being built.
    static SimChartConfig ChartConfig(const SimConfig& c) {
        SimChartConfig cc;
        cc.unknownSymbols = c.unknownSymbols;
        cc.refusedSymbols = c.refusedSymbols;
        return cc;
    }

    SimConfig cfg;
    std::vector<SimUser> users;  // network thread only: a password change rewrites its entry
    // The earliest time of the next market clock. Start sets it one period ahead, as it does for
    // the top lists.
    Clock::time_point nextClock{};
    Clock::time_point nextTopLists{};
    CSimTopLists topLists{cfg.seed};  // network thread only
    CSimGeneralAlertScanner alertScanner{cfg.seed, cfg.generalAlertPeriod};  // network thread only
    // Not set by Start, so the first pass of the loop with alerts switched on may scan at once.
    Clock::time_point nextAlertScan{};
    CWireScrambler scrambler;
    CMarketFeed feed;
    COrderServer orders;  // network thread only
    CSimChartServer chart;  // network thread only
    // Parsed once by Start and used again by Reopen.
    in_addr bindAddr{};
    std::array<Listener, kServers> listeners;
    // Filled by Start before the thread begins and not written by the thread, so Port reads it
    // without a lock.
    std::array<int, kServers> ports{};
    std::vector<std::unique_ptr<Conn>> conns;  // network thread only
    // Ids begin at 1, which lets 0 stand for "from the first connection" in WaitForConnection and
    // in the scenario cursors.
    uint64_t nextConnId = 1;
    // The two ends of a pipe. A byte written to one makes poll return early, so that a command
    // need not wait for the timeout.
    int wakeRead = -1, wakeWrite = -1;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Atomic because SetAutoAnswers writes it straight from the caller's thread. When it is off,
    // requests are still logged and much of the session state is still kept, but the handlers do
    // not reply by themselves.
    std::atomic<bool> autoAnswers;

    // Guards the command list and the flag that says whether the thread will still run what is put
    // there.
    std::mutex cmdMutex;
    std::vector<std::function<void()>> cmds;
    bool acceptingCommands = false;

    // Guards everything from `connStats` down to `stopped`. Waiters sleep on the condition
    // variable and are woken by new requests, by connections opening or closing, and by the stop.
    mutable std::mutex statsMutex;
    std::condition_variable statsCv;
    // Entries outlive their connections, with `open` cleared, so that a connection which came and
    // went can still be found.
    std::map<uint64_t, SimConnectionStats> connStats;
    std::array<std::array<uint64_t, 256>, kServers> requestCounts{};
    std::array<uint64_t, kServers> heartbeats{};
    std::array<uint64_t, kServers> framesSent{};
    uint64_t malformed = 0;
    std::map<std::string, size_t> printsHistoryRows;
    std::deque<SimRequest> requests;
    // Sequence numbers begin at 1, so a wait with afterSeq 0 takes in the whole log.
    uint64_t nextSeq = 1;
    bool stopped = false;

    std::mutex hookMutex;
    std::function<void(const SimRequest&)> hook;

    void Log(const std::string& line) {
        if (cfg.log) cfg.log(line);
    }

    // ---- commands from other threads ----

    // Runs fn on the network thread and waits for it; false when the thread is not running.
    bool Call(std::function<void()> fn) {
        // The promise is held by shared_ptr because std::function needs a copyable callable and a
        // promise can only be moved. Callers may capture their locals by reference, since Call
        // returns after the function has run. It must not be used on the network thread, which
        // would then wait for itself.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        {
            std::lock_guard<std::mutex> lock(cmdMutex);
            // Checked under the lock that also covers the push. A command that gets in is
            // therefore run, at the latest by the final RunCommands after the loop.
            if (!acceptingCommands) return false;
            cmds.push_back([fn = std::move(fn), done] {
                fn();
                done->set_value();
            });
        }
        Wake();
        future.wait();
        return true;
    }

    void Wake() {
        // The pipe is non-blocking and the result is ignored on purpose: a write fails for lack of
        // room when unread bytes are already there to wake the thread.
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &b, 1);
    }

    void RunCommands() {
        // The list is swapped out so that the commands run without the mutex, and other threads
        // can queue more meanwhile. Those wait for the next pass.
        std::vector<std::function<void()>> todo;
        {
            std::lock_guard<std::mutex> lock(cmdMutex);
            todo.swap(cmds);
        }
        for (auto& f : todo) f();
    }

    // ---- connections ----

    bool Stalled(ServerConnection s, Clock::time_point now) const { return now < listeners[Idx(s)].stallUntil; }

    // Puts one plain frame in the connection's queue, scrambled and stamped with its due time.
    // With maxOutboundBytes at 1000 and 900 bytes waiting, a droppable frame of 150 bytes is
    // counted and thrown away, while an answer of that size is queued; answers go on until the
    // total would pass 4000, which closes the connection.
    void Enqueue(Conn& c, std::string_view frame, bool droppable, Clock::time_point now) {
        if (c.closed || frame.empty()) return;
        if (droppable && c.outBytes + frame.size() > cfg.maxOutboundBytes) {
            std::lock_guard<std::mutex> lock(statsMutex);
            ++connStats[c.id].framesDropped;
            return;
        }
        // Answers are never dropped, but a client that keeps asking without reading is cut off.
        if (c.outBytes + frame.size() > 4 * cfg.maxOutboundBytes) return Close(c, "client does not read its answers");
        // The delay is read here, so changing it later does not move frames that are already
        // queued.
        OutItem item{std::string(frame), now + listeners[Idx(c.server)].delay};
        CWireScrambler::Apply(scrambler.ServerTable(c.server, WireDirection::Receive), item.bytes.data(), item.bytes.size());
        c.outBytes += item.bytes.size();
        c.out.push_back(std::move(item));
    }

    // Closes the socket and marks the connection, but leaves it in `conns` with its subscriptions.
    // Callers can therefore close while walking the list, and the sweep in Run later gives the
    // subscriptions back to the feed. A second call does nothing.
    void Close(Conn& c, const char* why) {
        if (c.closed) return;
        ::close(c.fd);
        c.fd = -1;
        c.closed = true;
        Log(std::string(ServerName(c.server)) + " connection " + std::to_string(c.id) + " closed: " + why);
        {
            std::lock_guard<std::mutex> lock(statsMutex);
            auto& st = connStats[c.id];
            // The entry stays for WaitForConnection and Connections; its subscription count is
            // zeroed here because the connection's own list is dropped without passing through
            // OnSubscription.
            st.open = false;
            st.subscriptions = 0;
        }
        statsCv.notify_all();
    }

    // The feed forgets a kind's quotes of a symbol once no connection is fed them.
    void ReleaseFeed(FeedKind kind, const std::string& symbol) {
        // The caller has to remove its own entry first, or this search would find it and keep the
        // quotes alive. OnSubscription erases before it calls, and Run sweeps the closed
        // connections before it calls.
        for (const auto& other : conns)
            if (!other->closed)
                for (const auto& [key, sub] : other->subs)
                    if (sub.kind == kind && sub.symbol == symbol) return;
        feed.Unsubscribed(kind, symbol);
    }

    // Resting orders of a symbol are checked each time its price moves.
    void PriceMoved(const std::string& symbol, Clock::time_point now) {
        // Collects what the orders have to say about the move and sends it in the same pass, so
        // fills follow right behind the price that caused them.
        std::vector<SimOut> out;
        orders.OnPriceMove(symbol, now, out);
        Deliver(out, now);
    }

    void Accept(ServerConnection server, Clock::time_point now) {
        Listener& l = listeners[Idx(server)];
        // At most 16 connects per pass, so that a rush of clients does not hold up the other
        // connections. Poll reports the listener again while more are waiting.
        for (int i = 0; i < 16 && l.fd >= 0; ++i) {
            const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            // Frames are small, and without this option the system may hold one back to join it
            // with the next.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_unique<Conn>(nextConnId++, server, fd, scrambler);
            {
                // The statistics entry has to exist before the notify, because WaitForConnection
                // looks there and not in `conns`.
                std::lock_guard<std::mutex> lock(statsMutex);
                auto& st = connStats[c->id];
                st.id = c->id;
                st.server = server;
                st.open = true;
            }
            statsCv.notify_all();
            Log(std::string(ServerName(server)) + " connection " + std::to_string(c->id) + " accepted");
            // A gateway client gets its addresses for having connected, without asking. With
            // automatic answers off the connection stays silent until a frame is sent by hand.
            if (server == ServerConnection::Gateway && autoAnswers.load()) SendAddresses(*c, now);
            conns.push_back(std::move(c));
        }
    }

    void SendAddresses(Conn& c, Clock::time_point now) {
        // The two arrays are paired by position: '0' goes with the main server, '1' with the
        // option server and '2' with the chart server.
        const char which[] = {'0', '1', '2'};
        const ServerConnection servers[] = {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart};
        for (int i = 0; i < 3; ++i) {
            CServerAddressMsg m;
            m.which = which[i];
            m.host = cfg.bindAddress;
            // The bound port, not the configured one, so a configuration of port 0 still leads
            // clients to the right place.
            m.port = ports[Idx(servers[i])];
            if (auto f = ComposeServerAddress(m)) Enqueue(c, *f, false, now);
        }
    }

    void Read(Conn& c) {
        char buf[4096];
        // Up to 16 reads of 4096 bytes, so one busy client gets at most 64 KB per pass before the
        // others have their turn. What is left makes poll report the socket again.
        for (int i = 0; i < 16 && !c.closed; ++i) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0) return Close(c, "by the client");
            if (n < 0) {
                // Nothing more to read for now, or a signal came in between. Neither is a fault of
                // the connection, and poll will report later data.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                return Close(c, std::strerror(errno));
            }
            // The cutter only counts overlong requests, so the growth of its counter is turned
            // into one malformed entry apiece: 2 before and 4 after gives two entries.
            const uint64_t overlongBefore = c.cutter.Overlong();
            c.cutter.Feed(buf, static_cast<size_t>(n), [&](std::string_view frame) { OnRequest(c, frame); });
            for (uint64_t k = overlongBefore; k < c.cutter.Overlong(); ++k) Malformed(c, "request longer than 2048 bytes");
            // A read that did not fill the buffer has most likely emptied the socket, which saves
            // a further call that would come back with nothing.
            if (static_cast<size_t>(n) < sizeof buf) return;
        }
    }

    // Sends the frames that are due, in order, until the queue is empty, the front one is not due
    // yet or the socket is full. A stalled server sends nothing and keeps its queue.
    void Write(Conn& c, Clock::time_point now) {
        c.wantWrite = false;
        if (c.closed || Stalled(c.server, now)) return;
        uint64_t sent = 0;
        while (!c.out.empty() && c.out.front().due <= now) {
            OutItem& item = c.out.front();
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
            // could end the whole process.
            const ssize_t n = ::send(c.fd, item.bytes.data() + c.frontOffset, item.bytes.size() - c.frontOffset,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    c.wantWrite = true;
                    break;
                }
                Close(c, std::strerror(errno));
                break;
            }
            c.frontOffset += static_cast<size_t>(n);
            // The rest of the frame stays at the front and goes out when poll says there is room.
            // The frame is not counted as sent until then.
            if (c.frontOffset < item.bytes.size()) {
                c.wantWrite = true;
                break;
            }
            c.outBytes -= item.bytes.size();
            c.frontOffset = 0;
            c.out.pop_front();
            ++sent;
        }
        // Counted in one go after the loop, so the mutex is taken once per call and not once per
        // frame.
        if (sent) {
            std::lock_guard<std::mutex> lock(statsMutex);
            connStats[c.id].framesSent += sent;
            framesSent[Idx(c.server)] += sent;
        }
        // The forced log-off has to reach the client before the socket closes, so the close waits
        // until the queue is empty.
        if (c.closeWhenFlushed && c.out.empty() && !c.closed) Close(c, "forced log-off");
    }

    // ---- requests ----

    void Malformed(Conn& c, const std::string& why) {
        // Logged before the lock is taken, so the log callback runs without the statistics mutex.
        Log(std::string(ServerName(c.server)) + " connection " + std::to_string(c.id) + ": malformed request: " + why);
        std::lock_guard<std::mutex> lock(statsMutex);
        ++malformed;
        ++connStats[c.id].malformed;
    }

    // The order is: record, wake the waiters, call the hook, then answer. A thread woken by
    // WaitForRequest may therefore run before the answer has been queued.
    void OnRequest(Conn& c, std::string_view frame) {
        SimRequest r;
        r.server = c.server;
        r.connection = c.id;
        r.frame = std::string(frame);
        const bool heartbeat = IsHeartbeat(frame);
        {
            std::lock_guard<std::mutex> lock(statsMutex);
            r.seq = nextSeq++;
            // The type goes through unsigned char because a byte of 128 or more could otherwise be
            // a negative index into the 256 counters.
            ++requestCounts[Idx(c.server)][static_cast<unsigned char>(r.Type())];
            auto& st = connStats[c.id];
            ++st.requests;
            if (heartbeat) {
                ++st.heartbeats;
                ++heartbeats[Idx(c.server)];
            }
            // A copy goes into the log, so the hook below can be given `r` without holding the
            // statistics mutex while the log is trimmed or read.
            requests.push_back(r);
            while (requests.size() > cfg.requestLogLimit) requests.pop_front();
        }
        statsCv.notify_all();
        {
            // The mutex is held while the hook runs, so a SetRequestHook from another thread waits
            // for it to finish. The hook runs on the network thread and must not call
            // SetRequestHook or a method that goes through Call, since both would wait for
            // themselves.
            std::lock_guard<std::mutex> lock(hookMutex);
            if (hook) hook(r);
        }
        // A heartbeat is counted, logged and shown to the hook like any request, but it has no
        // handler and gets no reply.
        if (heartbeat) return;
        const Clock::time_point now = Clock::now();
        const char type = r.Type();
        bool ok = true;
        std::string why;
        // One handler per request kind; kinds without one are recorded and left unanswered.
        switch (c.server) {
        // The same letter means different things on different servers: 'L' is an order request
        // here but the session record on the option and chart servers, and 'H' is an Axe request
        // here but a VWAP request on the chart server.
        case ServerConnection::Main:
            switch (type) {
            case 'l': ok = OnLogin(c, frame, now, why); break;
            case 's': ok = OnSelectAccount(c, frame, now, why); break;
            case 'g': OnChangePassword(c, frame, now); break;
            case 'A': case 'D': ok = OnSubscription(c, frame, now, why); break;
            case 'a': case 'd': ok = OnChartLive(c, frame, now, why); break;
            case 'T': ok = OnPrintsHistory(c, frame, now, why); break;
            case 'H': ok = OnAxeRequest(c, frame, now, why); break;
            case 'S': case 'B': case 'O': case 'F': case 'C': case 'L': ok = OnOrderRequest(c, frame, now, why); break;
            case 'Z': ok = OnOrderHistoryQuery(c, frame, now, why); break;
            case 'V': case 'U': ok = OnAccountHistoryQuery(c, frame, now, why); break;
            // A basket save is kept, never answered.
            case 'Q': case 'R': ok = orders.OnBasketSave(c.id, c.ticketSent ? c.account : std::string(), frame, why); break;
            // Alert sets and removals are kept, never answered.
            case 'W': ok = orders.OnAlertRequest(c.ticketSent ? c.account : std::string(), frame, why); break;
            default: break;
            }
            break;
        case ServerConnection::Option:
            switch (type) {
            case 'L': ok = OnSessionRecord(c, frame, why); break;
            case 'A':
                // Chain requests share the letter 'A' with subscriptions and have to be told apart
                // first.
                ok = IsChainRequest(frame) ? OnChainRequest(c, frame, now, why) : OnSubscription(c, frame, now, why);
                break;
            case 'D': ok = OnSubscription(c, frame, now, why); break;
            case 'a': case 'd': ok = OnChartLive(c, frame, now, why); break;
            case 'T': ok = OnPrintsHistory(c, frame, now, why); break;
            default: break;
            }
            break;
        case ServerConnection::Chart:
            if (type == 'L') ok = OnSessionRecord(c, frame, why);
            if (type == 'A') ok = OnChartRequest(c, frame, why);
            if (type == 'H') ok = OnVwapRequest(c, frame, why);
            break;
        case ServerConnection::Gateway:
            break;
        }
        // A handler that returns false has filled in `why`. A request that is well formed but
        // refused by the rules of the session counts as handled.
        if (!ok) Malformed(c, why);
    }

    // The first user of that name wins when a name is configured twice. The pointer goes into
    // `users`, which is not resized after construction, and a password change writes through it.
    SimUser* FindUser(const std::string& name) {
        for (SimUser& u : users)
            if (u.name == name) return &u;
        return nullptr;
    }

    // The accounts the connection's user is offered.
    const std::vector<std::string>& OfferedAccounts(const Conn& c) {
        // With no users configured, everyone is offered the common account list. With users
        // configured, an unknown name is offered nothing.
        if (users.empty()) return cfg.accounts;
        // Static because the function returns a reference, which must outlive the call.
        static const std::vector<std::string> none;
        const SimUser* u = FindUser(c.user);
        return u ? u->accounts : none;
    }

    // Any reply code can be configured; those without a composer go out bare.
    void SendRefusal(Conn& c, char code, const std::string& text, Clock::time_point now) {
        auto f = ComposeRefusal(code, text);
        if (!f) f = ComposeSessionReply(code, {});
        if (f) Enqueue(c, *f, false, now);
        Log(std::string("main connection ") + std::to_string(c.id) + ": log-in of " + c.user + " answered '" + code + "'");
    }

    // Answers a log-in in the order the client is to read it: account entries, a password warning,
    // the acceptance, then either the question for an account or the session itself. A refusal is
    // sent alone.
    bool OnLogin(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        CLoginRequest req;
        if (!ReadLoginRequest(frame, req)) {
            why = "log-in request";
            return false;
        }
        // Stored before the check, because SendRefusal logs the name, and a later password change
        // without configured users is compared with this password. A repeated log-in on the same
        // connection also forgets the selected account.
        c.user = req.user;
        c.password = req.password;
        c.account.clear();
        c.loggedIn = true;
        // With automatic answers off the log-in still counts as accepted, so a later account
        // selection is not reported as coming too early.
        if (!autoAnswers.load()) return true;
        const SimUser* u = FindUser(req.user);
        // With no users configured, every name and password gets in. Otherwise an unknown name and
        // a wrong password both get '2', and a user set up to be refused gets the configured code
        // once the password is right.
        if (!users.empty() && (!u || u->password != req.password || u->refuseWith)) {
            c.loggedIn = false;
            if (!u || u->password != req.password)
                SendRefusal(c, '2', {}, now);
            else
                SendRefusal(c, u->refuseWith, u->refusalText, now);
            return true;
        }
        const std::vector<std::string>& accounts = OfferedAccounts(c);
        for (const auto& account : accounts)
            if (auto f = ComposeAccountEntry(account)) Enqueue(c, *f, false, now);
        // Sent for a positive number of days and before the acceptance. Zero is left out, because
        // a 'D' with "0" says that the password has expired.
        if (u && u->passwordDaysLeft > 0)
            if (auto f = ComposeRefusal('D', std::to_string(u->passwordDaysLeft))) Enqueue(c, *f, false, now);
        SendAccepted(c, now);
        // An expired password does not refuse the log-in: the client is accepted and then asked
        // for an account together with a forced password change.
        const bool expired = u && u->passwordExpired;
        // With no accounts to offer, the client could not answer the question, so the session
        // starts at once without one.
        if ((cfg.askAccountSelection || expired) && !accounts.empty()) {
            Enqueue(c, ComposeAccountSelection(expired), false, now);
        } else {
            // When no question is asked, the first offered account is taken, and it must be set
            // before SendSession reads it for the account's log-in data.
            if (!accounts.empty()) c.account = accounts.front();
            SendSession(c, now);
        }
        return true;
    }

    // An offered account is accepted with '5' and the session (again, when it is a switch).
    bool OnSelectAccount(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        std::string account;
        if (!ReadSelectAccountRequest(frame, account)) {
            why = "account selection";
            return false;
        }
        if (!c.loggedIn) {
            why = "account selection before the log-in";
            return false;
        }
        if (!autoAnswers.load()) return true;
        const auto& accounts = OfferedAccounts(c);
        // The account must be in the list this user was offered. Asking again leaves the log-in
        // open, and an account selected earlier stays as it was.
        if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) {
            Enqueue(c, ComposeAccountSelection(false), false, now);  // not offered: ask again
            return true;
        }
        // A user can have a refusal code for a particular account. The log-in itself remains valid
        // after it, so the client may select another.
        if (const SimUser* u = FindUser(c.user)) {
            const auto refused = u->selectRefusals.find(account);
            if (refused != u->selectRefusals.end()) {
                SendRefusal(c, refused->second, {}, now);
                return true;
            }
        }
        // Set before SendSession, which looks up the log-in data of the connection's current
        // account. On a switch this is what moves later orders and broadcasts to the new account.
        c.account = account;
        SendAccepted(c, now);
        SendSession(c, now);
        return true;
    }

    // 'A' only for the session's own user, one of its accounts and its current password; the
    // password then changes for later log-ins. The passwords are never logged.
    void OnChangePassword(Conn& c, std::string_view frame, Clock::time_point now) {
        if (!autoAnswers.load()) return;
        const std::optional<CPasswordChange> req = ReadChangePasswordRequest(frame);
        const char reply = req ? DecidePasswordChange(c, *req) : 'B';  // unreadable: refused
        if (auto f = ComposeSessionReply(reply, {})) Enqueue(c, *f, false, now);
        Log(std::string("main connection ") + std::to_string(c.id) + ": password change of " + c.user + " answered '" +
            reply + "'");
    }

    // Gives the reply code and makes the change when the answer is 'A'. The user, account, new
    // length and old password are checked in that order, so 'C' is reached only by a request that
    // would have succeeded. A new password has 1 to 20 bytes; 21 gives 'B'.
    char DecidePasswordChange(Conn& c, const CPasswordChange& req) {
        if (!c.loggedIn || req.userName != c.user) return 'B';
        const auto& accounts = OfferedAccounts(c);
        if (std::find(accounts.begin(), accounts.end(), req.account) == accounts.end()) return 'B';
        if (req.newPassword.empty() || req.newPassword.size() > 20) return 'B';
        // With configured users the new password is written to the user's entry, where later
        // log-ins are checked. Without them there is nothing but the password this connection
        // logged in with.
        if (!users.empty()) {
            SimUser* u = FindUser(c.user);
            if (!u || u->password != req.oldPassword) return 'B';
            if (u->passwordChangeFails) return 'C';
            u->password = req.newPassword;
        } else if (req.oldPassword != c.password) {
            return 'B';
        }
        c.password = req.newPassword;
        return 'A';
    }

    // ---- orders ----

    // The order history ('Z'): the day's orders of the session's own account that match.
    bool OnOrderHistoryQuery(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        const auto q = ReadOrderHistoryQuery(frame);
        if (!q) {
            why = "order history query";
            return false;
        }
        if (!autoAnswers.load()) return true;
        const std::tm tm = MarketTime();
        char nowText[40];  // room for any int the compiler cannot rule out
        std::snprintf(nowText, sizeof nowText, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        const std::string account = c.ticketSent ? c.account : std::string();
        const auto book = cfg.orders.accounts.find(account);
        // An order listed in the configuration keeps its own time when that has eight characters,
        // as "09:31:05" does; other orders are given the time of the query.
        auto timeOf = [&](const SimOrderState& o) {
            if (book != cfg.orders.accounts.end())
                for (const SimListedOrder& l : book->second.orders)
                    if (l.orderId == o.tradeId && l.time.size() == 8) return l.time;
            return std::string(nowText);
        };
        for (const std::string& f : ComposeOrderHistoryAnswer(*q, account, orders.Orders(), tm.tm_year + 1900,
                                                              tm.tm_mon + 1, tm.tm_mday, timeOf))
            Enqueue(c, f, false, now);
        return true;
    }

    // "V" and "U": the account's figures or trade statistics of a day, for the session's own
    // account only.
    bool OnAccountHistoryQuery(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        const auto q = ReadAccountHistoryQuery(frame);
        if (!q) {
            why = "account history query";
            return false;
        }
        if (!autoAnswers.load()) return true;
        for (const std::string& f : ComposeAccountHistoryAnswer(*q, c.ticketSent ? c.account : std::string()))
            Enqueue(c, f, false, now);
        return true;
    }

    bool OnOrderRequest(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        if (!autoAnswers.load()) return true;
        // An option order fills at its option's montage, whether or not a window quotes it.
        if (frame.size() > 1 && frame[1] == 'O') {
            COrderRequest r;
            if (ReadOrderRequest(frame, r)) feed.AsOption(r.symbol);
        }
        std::vector<SimOut> out;
        // Until the session record has gone out the account is passed as empty, even if one is
        // already selected. The order history, the account history, baskets and alerts follow the
        // same rule.
        const bool ok = orders.OnRequest(c.id, c.ticketSent ? c.account : std::string(), frame, now, out, why);
        // Whatever the order server produced is delivered even when it reports the request as
        // malformed.
        Deliver(out, now);
        return ok;
    }

    // Sends each answer to the sessions it is meant for; answers to a closed session are lost.
    void Deliver(const std::vector<SimOut>& out, Clock::time_point now) {
        // Connections 3 and 5 both hold account X and 3 places an order: Sender reaches 3,
        // OtherSessions reaches 5, and Account reaches both. The sender gets its Account answers
        // even before its session record has gone out.
        for (const SimOut& o : out) {
            for (auto& c : conns) {
                if (c->server != ServerConnection::Main || c->closed) continue;
                const bool sameAccount = c->ticketSent && c->account == o.account;
                bool to = false;
                switch (o.audience) {
                case SimAudience::Sender: to = c->id == o.connection; break;
                case SimAudience::OtherSessions: to = sameAccount && c->id != o.connection; break;
                case SimAudience::Account: to = sameAccount || c->id == o.connection; break;
                }
                if (to) Enqueue(*c, o.frame, false, now);
            }
        }
    }

    // Delayed order events wait while the main server is stalled or answers are off, and are
    // picked up by the first pass after that.
    void OrdersTick(Clock::time_point now) {
        if (!autoAnswers.load() || Stalled(ServerConnection::Main, now)) return;
        std::vector<SimOut> out;
        orders.Poll(now, out);
        Deliver(out, now);
    }

    // Calls `compose` once per main session with its account, so the frame can differ from one
    // session to the next; an empty result skips the session. The count is of sessions that had a
    // frame queued.
    int SendToSessions(const std::function<std::optional<std::string>(const std::string&)>& compose,
                       Clock::time_point now) {
        int n = 0;
        for (auto& c : conns) {
            if (c->server != ServerConnection::Main || c->closed || !c->ticketSent) continue;
            if (const auto f = compose(c->account)) {
                Enqueue(*c, *f, false, now);
                ++n;
            }
        }
        return n;
    }

    // The time text of the top lists.
    std::string EventTime() const {
        const std::tm tm = MarketTime();
        char buf[40];  // room for any int the compiler cannot rule out
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        return buf;
    }

    // The time of order events, executions and drop copies, as the order windows read it.
    std::string OrderEventTime() const {
        const std::tm tm = MarketTime();
        char buf[64];  // room for any int the compiler cannot rule out
        std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        return buf;
    }

    // The one source of time for frames, in the machine's local zone. A configured fixed clock
    // other than 0 freezes it, which makes the times in the answers repeatable.
    std::tm MarketTime() const {
        const std::time_t t = cfg.fixedClock != 0 ? cfg.fixedClock : SimTimeNow();
        std::tm tm{};
        localtime_r(&t, &tm);
        tm.tm_sec = std::min(tm.tm_sec, 59);  // a leap second has no place on the wire
        return tm;
    }

    void SendAccepted(Conn& c, Clock::time_point now) {
        const std::tm tm = MarketTime();
        CSessionAcceptedMsg m;
        m.hour = tm.tm_hour;
        m.minute = tm.tm_min;
        m.second = tm.tm_sec;
        // A tm counts months from 0 and years from 1900, so January 2024 is held as 0 and 124 and
        // goes out as 1 and 2024.
        m.month = tm.tm_mon + 1;
        m.day = tm.tm_mday;
        m.year = tm.tm_year + 1900;
        m.sessionFlag = cfg.sessionFlag;
        m.sessionClass = cfg.sessionClass;
        m.currency = cfg.currency;
        if (auto f = ComposeSessionAccepted(m)) Enqueue(c, *f, false, now);
    }

    // The session record, the route availability and the end of the log-in data.
    void SendSession(Conn& c, Clock::time_point now) {
        // The order of the frames matters to the client, and the end marker comes after the
        // account data and routes. The same sequence is sent again when the account is switched.
        CSessionTicketMsg m;
        m.permissions = cfg.permissions;
        // The id in the token leads back to this connection: main connection 7 gives "SIM7", which
        // the client forwards to the option and chart servers and SessionAccount looks up.
        m.token = "SIM" + std::to_string(c.id);
        if (auto f = ComposeSessionTicket(m)) Enqueue(c, *f, false, now);
        // The account's identity and route table come first: the client keeps only the
        // available routes that the account may use.
        if (cfg.orders.loginLists)
            for (const std::string& f : orders.LoginFrames(c.account)) Enqueue(c, f, false, now);
        // An empty list sends no availability frame at all, which differs from a frame with no
        // route flagged.
        if (!cfg.availableRoutes.empty()) {
            CRouteAvailabilityMsg routes;
            for (const auto& p : kRouteFlagPositions)
                if (std::find(cfg.availableRoutes.begin(), cfg.availableRoutes.end(), p.route) != cfg.availableRoutes.end())
                    routes.flagged[static_cast<size_t>(p.position)] = true;
            if (auto f = ComposeRouteAvailability(routes)) Enqueue(c, *f, false, now);
        }
        Enqueue(c, ComposeLoginDataDone(), false, now);
        if (locked)
            if (auto f = ComposeServerLock({true})) Enqueue(c, *f, false, now);
        // Set last. From here on the connection counts as a session and takes part in broadcasts,
        // alerts and account messages.
        c.ticketSent = true;
    }

    std::optional<std::string> MarketClockFrame(std::string_view region) const {
        // A region has exactly two letters; anything else gives no frame, and SendClock then
        // reports 0 sessions. The time is the same for every region, with no shift between zones.
        if (region.size() != 2) return std::nullopt;
        const std::tm tm = MarketTime();
        CMarketClockMsg m;
        m.regional = region != "US";
        m.region = std::string(region);
        m.hour = tm.tm_hour;
        m.minute = tm.tm_min;
        m.second = tm.tm_sec;
        m.month = tm.tm_mon + 1;
        m.day = tm.tm_mday;
        m.year = tm.tm_year + 1900;
        return ComposeMarketClock(m);
    }

    bool locked = false;  // the server lock, as the sessions were told
    int SendLock(bool on, Clock::time_point now) {
        // Kept even when no session is there to be told, since SendSession tells later sessions
        // about a lock that is on.
        locked = on;
        const auto f = ComposeServerLock({on});
        if (!f) return 0;
        int n = 0;
        for (auto& c : conns) {
            if (c->server != ServerConnection::Main || c->closed || !c->ticketSent) continue;
            Enqueue(*c, *f, false, now);
            ++n;
        }
        return n;
    }

    int SendClock(std::string_view region, Clock::time_point now) {
        const auto f = MarketClockFrame(region);
        if (!f) return 0;
        int n = 0;
        for (auto& c : conns) {
            if (c->server != ServerConnection::Main || c->closed || !c->ticketSent) continue;
            Enqueue(*c, *f, false, now);
            ++n;
        }
        return n;
    }

    // The next clock is counted from now, so ticks missed while the thread was held up are not
    // made up for. During a stall the clock is skipped, not saved for later.
    void ClockTick(Clock::time_point now) {
        if (cfg.clockPeriod.count() <= 0 || !autoAnswers.load() || now < nextClock) return;
        if (!Stalled(ServerConnection::Main, now))
            for (const auto& region : cfg.clockRegions) SendClock(region, now);
        nextClock = now + cfg.clockPeriod;
    }

    // A whole top-list cycle to every main session, each period.
    void TopListTick(Clock::time_point now) {
        if (cfg.topListPeriod.count() <= 0 || !autoAnswers.load() || now < nextTopLists) return;
        // Moved on before the stall check, so a stalled cycle is skipped and the next comes a
        // whole period later.
        nextTopLists = now + cfg.topListPeriod;
        if (Stalled(ServerConnection::Main, now)) return;
        // With no session to receive it, the cycle is not composed at all.
        bool any = false;
        for (const auto& c : conns) any = any || (c->server == ServerConnection::Main && !c->closed && c->ticketSent);
        if (!any) return;
        const std::vector<std::string> frames = topLists.Cycle(feed, EventTime());
        for (auto& c : conns) {
            if (c->server != ServerConnection::Main || c->closed || !c->ticketSent) continue;
            // Droppable, because a later cycle replaces this one; a slow client loses lists
            // instead of filling its queue until it is cut off.
            for (const std::string& f : frames) Enqueue(*c, f, true, now);
        }
    }

    // ---- general alerts ----

    static constexpr milliseconds kAlertScanEvery{500};

    // Joins the day figures and the inside price of a symbol into the form the alert scanner
    // compares with an alert's conditions.
    SimSymbolQuote AlertQuote(const std::string& symbol) {
        const CMarketFeed::DayQuote d = feed.Day(symbol);
        const auto [bid, ask] = feed.Inside(symbol);
        return SimSymbolQuote{d.previousClose, d.open, d.high, d.low, d.last, bid, ask, d.volume};
    }

    // Each account of a main session once, with its sessions.
    std::map<std::string, std::vector<Conn*>> SessionsByAccount() {
        // The pointers are good for the current pass or command only, because the sweep in Run
        // destroys closed connections.
        std::map<std::string, std::vector<Conn*>> out;
        for (auto& c : conns)
            if (c->server == ServerConnection::Main && !c->closed && c->ticketSent) out[c->account].push_back(c.get());
        return out;
    }

    // The market the general alerts watch moves on whether or not a client is fed it: the stocks
    // nobody is fed trade once a scan, and their resting orders are checked as on any move.
    void MoveUnseenMarket(Clock::time_point now) {
        // Symbols that some connection is fed already move in Tick. Trading them here as well
        // would move them twice and bypass the updates that clients see.
        std::set<std::string> fed;
        for (const auto& c : conns)
            for (const auto& [key, sub] : c->subs) fed.insert(sub.symbol);
        for (const SimListedSymbol& u : GeneralAlertUniverse()) {
            if (fed.count(u.symbol)) continue;
            feed.TradeUnseen(u.symbol);
            PriceMoved(u.symbol, now);
        }
    }

    void AlertsTick(Clock::time_point now) {
        if (cfg.generalAlertPeriod.count() <= 0 || !autoAnswers.load() || now < nextAlertScan) return;
        nextAlertScan = now + kAlertScanEvery;
        if (Stalled(ServerConnection::Main, now)) return;
        // The market moves at most once per scan, however many accounts hold alerts, and stays
        // still when none does. It moves before the first Scan, so the accounts are compared with
        // the same prices.
        bool moved = false;
        const auto quote = [this](const std::string& symbol) { return AlertQuote(symbol); };
        for (const auto& [account, sessions] : SessionsByAccount()) {
            const std::vector<SimGeneralAlert> alerts = orders.Alerts().GeneralAlerts(account);
            if (alerts.empty()) continue;
            if (!moved) MoveUnseenMarket(now);
            moved = true;
            // Scanned once per account and then sent to each of its sessions, so two windows on
            // one account receive the same events.
            for (const std::string& f : alertScanner.Scan(account, alerts, now, quote))
                for (Conn* c : sessions) Enqueue(*c, f, false, now);
        }
    }

    // Sends an event on demand, without waiting for a scan. An empty name takes the account's
    // first general alert. The result counts sessions, so an account with two sessions adds 2.
    int SendAlertEventNow(const std::string& name, Clock::time_point now) {
        int n = 0;
        const auto quote = [this](const std::string& symbol) { return AlertQuote(symbol); };
        for (const auto& [account, sessions] : SessionsByAccount()) {
            const std::vector<SimGeneralAlert> alerts = orders.Alerts().GeneralAlerts(account);
            const auto a = std::find_if(alerts.begin(), alerts.end(),
                                        [&](const SimGeneralAlert& g) { return name.empty() || g.name == name; });
            if (a == alerts.end()) continue;
            const std::optional<std::string> f = alertScanner.EventNow(account, *a, now, quote);
            if (!f) continue;
            for (Conn* c : sessions) Enqueue(*c, *f, false, now);
            n += static_cast<int>(sessions.size());
        }
        return n;
    }

    // Reaches connections that have not logged in as well. They are not closed here: Write closes
    // them after the log-off frame has gone out, which a stall or an answer delay puts off.
    int Logoff(Clock::time_point now) {
        int n = 0;
        for (auto& c : conns) {
            if (c->server != ServerConnection::Main || c->closed) continue;
            Enqueue(*c, ComposeForcedLogoff(), false, now);
            c->closeWhenFlushed = true;
            ++n;
        }
        Log("forced log-off of " + std::to_string(n) + " main connection(s)");
        return n;
    }

    bool OnSessionRecord(Conn& c, std::string_view frame, std::string& why) {
        CSessionTicketMsg m;
        if (!ReadSessionTicket(frame, m)) {
            why = "session record";
            return false;
        }
        c.loggedIn = true;
        // Kept as text and matched with a main connection when the account is needed, so the
        // result follows a later account switch or log-off there.
        c.token = m.token;
        return true;
    }

    // The account of a connection's session: a main connection's selected account, or that of
    // the main connection whose session record an option or chart connection forwarded.
    std::string SessionAccount(const Conn& c) const {
        // A token of "SIM7" gives the account of main connection 7 as long as that is open and has
        // its session; otherwise the result is empty, which callers take as no account.
        if (c.server == ServerConnection::Main) return c.ticketSent ? c.account : std::string();
        for (const auto& m : conns)
            if (m->server == ServerConnection::Main && !m->closed && m->ticketSent && c.token == "SIM" + std::to_string(m->id))
                return m->account;
        return {};
    }

    // The account's own margins of a contract, when the configuration gives it a rate.
    std::optional<std::string> AccountMarginFrame(const Conn& c, const std::string& symbol) const {
        const std::string account = SessionAccount(c);
        const auto rate = cfg.futuresMarginRates.find(account);
        const CMarketFeed::FuturesContract* contract = CMarketFeed::FuturesContractOf(symbol);
        if (account.empty() || rate == cfg.futuresMarginRates.end() || !contract) return std::nullopt;
        CFuturesMarginMsg m;
        m.symbol = symbol;
        m.account = account;
        // The contract's margins are scaled by the account's rate and rounded to whole units: an
        // initial margin of 5001 at a rate of 0.5 is 2500.5 and becomes 2501.
        m.initialMargin = std::round(contract->initial * rate->second);
        m.maintenanceMargin = std::round(contract->maintenance * rate->second);
        return ComposeFuturesMargin(m);
    }

    // A symbol in both sets counts as unknown, because that set is looked at first.
    SymbolStatus StatusOf(const std::string& symbol) const {
        if (cfg.unknownSymbols.count(symbol)) return SymbolStatus::Unknown;
        if (cfg.refusedSymbols.count(symbol)) return SymbolStatus::Refused;
        return SymbolStatus::Known;
    }

    // At most one update per millisecond and subscription, unless a market rate shares its
    // updates out among all subscriptions.
    Clock::duration Period() const {
        // A market rate is a total for the whole server: 200 subscriptions at 1000 updates a
        // second give 1e9 * 200 / 1000 ns, so each is updated every 200 ms. More subscriptions
        // slow every one of them down.
        if (cfg.marketRate > 0) {
            size_t subs = 0;
            for (const auto& c : conns)
                if (!c->closed) subs += c->subs.size();
            // At least one subscription is assumed, to avoid a period of zero, and the cap of one
            // hour keeps a tiny rate from overflowing the integer conversion.
            const double ns = std::min(1e9 * static_cast<double>(std::max<size_t>(subs, 1)) / cfg.marketRate, 3.6e12);
            return std::chrono::nanoseconds(std::max<int64_t>(1000, static_cast<int64_t>(ns)));
        }
        if (!(cfg.ratePerSecond > 0)) return milliseconds(1000);
        // Without a market rate, each subscription has its own pace: 4 a second gives 250 ms and 3
        // a second gives 333 ms, cut to whole milliseconds. Rates above 1000 are held at 1 ms.
        const double ms = std::min(1000.0 / cfg.ratePerSecond, 3600000.0);
        return milliseconds(std::max<int64_t>(1, static_cast<int64_t>(ms)));
    }
    bool Feeding() const { return (cfg.ratePerSecond > 0 || cfg.marketRate > 0) && autoAnswers.load(); }

    bool OnSubscription(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        CSubscriptionRequest req;
        if (!ReadSubscriptionRequest(frame, req)) {
            why = "subscription request";
            return false;
        }
        // The digit is read together with the server, since the same digit can stand for different
        // data on the main and the option server.
        const auto kind = FeedKindOf(c.server, req.kindDigit);
        if (!kind) {
            why = std::string("no data kind ") + req.kindDigit + " on this server";
            return false;
        }
        if (!autoAnswers.load()) return true;
        const auto key = std::make_pair(req.kindDigit, req.symbol);
        if (!req.subscribe) {
            const auto it = c.subs.find(key);
            if (it != c.subs.end()) {
                // Copied because the entry is erased on the next line, and it must be gone before
                // ReleaseFeed looks for other users of the symbol.
                const FeedKind held = it->second.kind;
                c.subs.erase(it);
                ReleaseFeed(held, req.symbol);
            }
        } else {
            const SymbolStatus status = StatusOf(req.symbol);
            // The first answer is sent whatever the status, so an unknown or refused symbol gets
            // the reply that the feed makes for it. Only a known one goes on to be updated.
            for (const auto& f : feed.Subscribed(*kind, req.symbol, status)) Enqueue(c, f, false, now);
            if (*kind == FeedKind::FuturesLevel1 && status == SymbolStatus::Known)
                if (const auto f = AccountMarginFrame(c, req.symbol)) Enqueue(c, *f, false, now);
            // A stock's prior-day figures follow its first Level I snapshot.
            if (*kind == FeedKind::Level1 && status == SymbolStatus::Known && !c.subs.count(key))
                if (const auto f = chart.PriorDayFrame(req.symbol, MarketTime())) Enqueue(c, *f, false, now);
            if (status == SymbolStatus::Known) {
                // Asking again for a symbol already held is allowed at the limit, since it
                // replaces the entry and starts its step count over. Beyond the limit a new symbol
                // has its snapshot but no updates.
                if (c.subs.count(key) || c.subs.size() < cfg.maxSubscriptionsPerConnection) {
                    c.subs[key] = Subscription{*kind, req.symbol, now + Period(), 0};
                } else {
                    Log("subscription limit reached; " + req.symbol + " not fed");
                }
            }
        }
        std::lock_guard<std::mutex> lock(statsMutex);
        connStats[c.id].subscriptions = c.subs.size();
        return true;
    }

    // The option chain request "A,4,<month code>,..."; a subscription has a digit then 0 or 1.
    static bool IsChainRequest(std::string_view frame) { return frame.size() > 4 && frame.substr(1, 4) == "A,4,"; }

    bool OnChainRequest(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        SimChainRequest req;
        if (!ReadOptionChainRequest(frame, req)) {
            why = "option chain request";
            return false;
        }
        if (!autoAnswers.load()) return true;
        for (const auto& f : feed.OptionChain(req, StatusOf(req.underlying))) Enqueue(c, f, false, now);
        return true;
    }

    // ---- chart requests ----

    // The chart's preamble "d,1,1,KEY" is read and ignored; the background live request
    // "a,<kind>,0,KEY" subscribes like 'A'.
    bool OnChartLive(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        // The live request has the form of a subscription with a small letter, so it is read as
        // one after raising the letter. Byte 1 exists, because the caller has just chosen this
        // handler by it.
        std::string upper(frame);
        upper[1] = upper[1] == 'a' ? 'A' : 'D';
        // An 'a' becomes a real subscription. A 'd' is only checked for its form below and removes
        // nothing, so a chart being opened does not end a feed that is running.
        if (frame[1] == 'a') return OnSubscription(c, upper, now, why);
        CSubscriptionRequest req;
        if (ReadSubscriptionRequest(upper, req)) return true;
        why = "chart preamble";
        return false;
    }

    // The replies are queued on the connection and sent in bursts by ChartTick.
    bool OnChartRequest(Conn& c, std::string_view frame, std::string& why) {
        const auto req = ReadChartRequest(frame);
        if (!req) {
            why = "chart request";
            return false;
        }
        if (!autoAnswers.load()) return true;
        // A history can be long. It waits in the backlog, where it does not count towards the
        // limit at which Enqueue cuts a client off.
        for (auto& f : chart.Answer(*req, MarketTime())) c.chartBacklog.push_back(std::move(f));
        return true;
    }

    // The VWAP calculator's range request, answered in turn with the history replies.
    bool OnVwapRequest(Conn& c, std::string_view frame, std::string& why) {
        const auto req = ReadVwapRequest(frame);
        if (!req) {
            why = "VWAP request";
            return false;
        }
        if (!autoAnswers.load()) return true;
        // Put in the same backlog so that it cannot overtake history replies asked for earlier on
        // this connection.
        c.chartBacklog.push_back(chart.VwapReply(*req, MarketTime()));
        return true;
    }

    static constexpr size_t kChartBurst = 256;          // frames per pass of the loop
    static constexpr size_t kChartQueuedBytes = 64 * 1024;  // no more while this much waits

    bool ChartReady(const Conn& c, Clock::time_point now) const {
        return !c.closed && !c.chartBacklog.empty() && c.outBytes < kChartQueuedBytes && !Stalled(c.server, now);
    }

    void ChartTick(Clock::time_point now) {
        for (auto& c : conns) {
            // Asked again before each frame, because Enqueue raises the queued bytes and may close
            // the connection. The burst limit hands the thread back to the other connections in
            // between.
            for (size_t n = 0; n < kChartBurst && ChartReady(*c, now); ++n) {
                Enqueue(*c, c->chartBacklog.front(), false, now);
                c->chartBacklog.pop_front();
            }
        }
    }

    // The Axe table of one request ("H1".."H4"); each answer moves its figures.
    uint64_t axeAnswers = 0;
    bool OnAxeRequest(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        // The counter goes up with each request on any main connection, so repeated requests for a
        // table get different figures.
        const std::optional<std::string> answer = SimAxeAnswer(frame, ++axeAnswers);
        if (!answer) {
            why = "Axe request";
            return false;
        }
        if (autoAnswers.load()) Enqueue(c, *answer, false, now);
        return true;
    }

    bool OnPrintsHistory(Conn& c, std::string_view frame, Clock::time_point now, std::string& why) {
        CPrintsHistoryRequest req;
        // The main server answers stocks ('0') and the option server the other kinds. The two
        // tests have to agree: '1' on the main server and '0' on the option server are both
        // malformed.
        if (!ReadPrintsHistoryRequest(frame, req) || (c.server == ServerConnection::Main) != (req.kind == '0')) {
            why = "prints-history request";
            return false;
        }
        if (!autoAnswers.load()) return true;
        const SymbolStatus status = StatusOf(req.symbol);
        // A configured row count gives a history of that size; otherwise the prints are built on
        // the chart server's path of the day, so that the history and the chart tell the same
        // story.
        const std::vector<std::string> answer =
            cfg.printsHistoryRows > 0
                ? feed.PrintsHistory(req.kind, req.symbol, status, cfg.printsHistoryRows)
                : feed.DayPrintsHistory(req.kind, req.symbol, status, chart.DayPath(ChartPlainKey(req.symbol), MarketTime()));
        for (const auto& f : answer) Enqueue(c, f, false, now);
        {
            std::lock_guard<std::mutex> lock(statsMutex);
            // One frame of the answer is not counted as a row, so the answer has to hold at least
            // one frame. The latest answer for a symbol replaces the figure before it.
            printsHistoryRows[req.symbol] = answer.size() - 1;
        }
        // Checked after the history has been queued, so fills that result reach the client behind
        // it.
        PriceMoved(req.symbol, now);
        return true;
    }

    // ---- feed ----

    // Every eighth update of an ECN book comes with a book message of another ECN for the same
    // symbol, as the real feed interleaves them: only where the connection is fed no book of
    // that ECN for the symbol, so a window that filters by ECN never shows it and none that
    // takes that ECN is there to take it.
    static constexpr uint64_t kForeignEvery = 8;
    std::optional<std::string> ForeignEcn(const Conn& c, const Subscription& sub) {
        struct Ecn {
            FeedKind kind;
            char digit;
            const char* code;
        };
        static constexpr Ecn kEcns[] = {{FeedKind::IsldBook, '3', "ISLD"}, {FeedKind::ArcaBook, '4', "ARCA"}, {FeedKind::IncaBook, '5', "INCA"}};
        // The caller has already raised `step` for the update just made, so the first match comes
        // after the eighth update and not before the first.
        if (sub.step % kForeignEvery != 0) return std::nullopt;
        if (std::none_of(std::begin(kEcns), std::end(kEcns), [&](const Ecn& e) { return e.kind == sub.kind; })) return std::nullopt;
        // The starting point moves on each time: step 8 starts at 1 (ARCA), step 16 at 2 (INCA)
        // and step 24 at 3, which wraps round to ISLD.
        const size_t start = static_cast<size_t>(sub.step / kForeignEvery);
        for (size_t i = 0; i < std::size(kEcns); ++i) {
            const Ecn& e = kEcns[(start + i) % std::size(kEcns)];
            // For an ISLD book at step 8, ARCA is tried first; if the connection is also fed the
            // ARCA book of that symbol, INCA is taken instead. With all three subscribed nothing
            // is sent.
            if (e.kind == sub.kind || c.subs.count({e.digit, sub.symbol})) continue;
            std::string f = feed.ForeignEcnUpdate(sub.symbol, e.code);
            if (!f.empty()) return f;
        }
        return std::nullopt;
    }

    void Tick(Clock::time_point now) {
        if (!Feeding()) return;
        const Clock::duration period = Period();
        // Gathers the symbols so that their resting orders are checked once per pass, after the
        // updates, however many connections are fed the same symbol.
        std::set<std::string> moved;
        for (auto& c : conns) {
            if (c->closed || Stalled(c->server, now)) continue;
            for (auto& [key, sub] : c->subs) {
                int n = 0;
                // Catches up after a delay, within a limit: at a period of 100 ms, a pause of 10
                // seconds leaves about 100 updates due, of which 50 are made.
                while (sub.next <= now && n++ < kMaxCatchUp) {
                    const std::string update = feed.Update(sub.kind, sub.symbol, sub.step++);
                    // Called on the network thread with the plain frame, and also for an update
                    // that Enqueue then drops.
                    if (cfg.feedObserver) cfg.feedObserver(sub.symbol, update);
                    Enqueue(*c, update, true, now);
                    if (const auto foreign = ForeignEcn(*c, sub)) Enqueue(*c, *foreign, true, now);
                    // Counted from the due time and not from now, so small delays of the loop do
                    // not lower the rate.
                    sub.next += period;
                    moved.insert(sub.symbol);
                }
                // What is still overdue after the limit is given up. Otherwise the backlog would
                // keep the thread busy on pass after pass.
                if (sub.next <= now) sub.next = now + period;
            }
        }
        for (const std::string& symbol : moved) PriceMoved(symbol, now);
    }

    // ---- faults (network thread) ----

    void DropAll(ServerConnection server) {
        for (auto& c : conns)
            if (c->server == server) Close(*c, "dropped");
    }

    // Closing the listening socket makes the system turn new connects away, while connections
    // already open go on. A second call during the period sets a new end.
    void Refuse(ServerConnection server, milliseconds d) {
        Listener& l = listeners[Idx(server)];
        if (l.fd >= 0) ::close(l.fd);
        l.fd = -1;
        l.refusing = true;
        l.refuseUntil = Clock::now() + d;
        Log(std::string(ServerName(server)) + " refuses connects for " + std::to_string(d.count()) + " ms");
    }

    void Reopen(Clock::time_point now) {
        for (ServerConnection s : kAllServers) {
            Listener& l = listeners[Idx(s)];
            if (!l.refusing || now < l.refuseUntil) continue;
            std::string error;
            int port = 0;
            // The port bound before is asked for again, not the configured one, so clients that
            // were given this address can come back to it.
            l.fd = Listen(bindAddr, l.port, port, error);
            if (l.fd < 0) {
                Log(std::string(ServerName(s)) + " cannot listen again: " + error);
                // The port may be taken for a moment. The listener stays marked as refusing, so a
                // later pass tries again.
                l.refuseUntil = now + milliseconds(50);
                continue;
            }
            l.refusing = false;
        }
    }

    // ---- the loop ----

    Clock::time_point NextWake(Clock::time_point now) const {
        // Finds the earliest moment at which something is due, at most 100 ms ahead. A timer added
        // to the loop should be added here too, or it may run up to that much late.
        Clock::time_point next = now + milliseconds(100);
        for (const Listener& l : listeners) {
            if (l.refusing) next = std::min(next, l.refuseUntil);
            if (l.stallUntil > now) next = std::min(next, l.stallUntil);
        }
        const bool feeding = Feeding();
        if (cfg.clockPeriod.count() > 0 && autoAnswers.load()) next = std::min(next, nextClock);
        if (cfg.topListPeriod.count() > 0 && autoAnswers.load()) next = std::min(next, nextTopLists);
        if (cfg.generalAlertPeriod.count() > 0 && autoAnswers.load()) next = std::min(next, nextAlertScan);
        if (const auto due = orders.NextDue(); due && autoAnswers.load()) next = std::min(next, *due);
        for (const auto& c : conns) {
            if (c->closed || Stalled(c->server, now)) continue;
            // A connection with a full socket is left out because POLLOUT wakes the thread for it;
            // its front item is overdue and would keep the loop spinning.
            if (!c->out.empty() && !c->wantWrite) next = std::min(next, c->out.front().due);
            if (ChartReady(*c, now)) next = now;
            if (feeding)
                for (const auto& [key, sub] : c->subs) next = std::min(next, sub.next);
        }
        return next;
    }

    // One pass runs commands, makes everything that is due, writes it, sweeps out closed
    // connections and then sleeps until a socket or a timer needs attention. The ticks come before
    // the writes so that their frames leave in the same pass.
    void Run() {
        std::vector<pollfd> pfds;
        std::vector<int> owner;  // -1 wake pipe, -2 - i listener i, else index into conns
        while (!stop.load()) {
            RunCommands();
            Clock::time_point now = Clock::now();
            Reopen(now);
            Tick(now);
            ChartTick(now);
            ClockTick(now);
            TopListTick(now);
            AlertsTick(now);
            OrdersTick(now);
            for (auto& c : conns)
                if (!c->wantWrite) Write(*c, now);
            // The subscriptions are copied out before their connections are destroyed and released
            // afterwards, when ReleaseFeed sees only the connections that remain.
            std::vector<std::pair<FeedKind, std::string>> released;
            for (const auto& c : conns)
                if (c->closed)
                    for (const auto& [key, sub] : c->subs) released.emplace_back(sub.kind, sub.symbol);
            // While the loop runs, this is the one place where connections leave the list, so
            // handlers and commands can hold references to them and the indexes in `owner` stay
            // good until the next pass.
            conns.erase(std::remove_if(conns.begin(), conns.end(), [](const auto& c) { return c->closed; }), conns.end());
            for (const auto& [kind, symbol] : released) ReleaseFeed(kind, symbol);

            pfds.clear();
            owner.clear();
            pfds.push_back({wakeRead, POLLIN, 0});
            owner.push_back(-1);
            for (size_t i = 0; i < kServers; ++i) {
                if (listeners[i].fd < 0) continue;
                pfds.push_back({listeners[i].fd, POLLIN, 0});
                // Listener i is stored as -2 - i, which keeps it apart from the pipe (-1) and from
                // connection indexes: listener 3 becomes -5, and -2 - (-5) gives 3 again below.
                owner.push_back(-2 - static_cast<int>(i));
            }
            for (size_t i = 0; i < conns.size(); ++i) {
                const Conn& c = *conns[i];
                // A stalled connection is not read either. Its requests wait in the system's
                // buffers, as they would with a server that hangs, although new connects are still
                // accepted.
                if (Stalled(c.server, now)) continue;
                short events = POLLIN;
                if (c.wantWrite) events |= POLLOUT;
                pfds.push_back({c.fd, events, 0});
                owner.push_back(static_cast<int>(i));
            }
            const auto wait = std::chrono::duration_cast<milliseconds>(NextWake(now) - now).count();
            // The cast to milliseconds rounds down, so 0.4 ms would become 0 and the loop would
            // spin until the time came. Adding 1 sleeps just past it, and the clamp turns overdue
            // times into 0.
            const int timeout = static_cast<int>(std::clamp<int64_t>(wait + 1, 0, 100));
            if (::poll(pfds.data(), pfds.size(), timeout) < 0 && errno != EINTR) {
                Log(std::string("poll: ") + std::strerror(errno));
                break;
            }
            now = Clock::now();
            for (size_t i = 0; i < pfds.size(); ++i) {
                if (!pfds[i].revents) continue;
                const int o = owner[i];
                if (o == -1) {
                    // Emptied completely, so any number of wake-ups costs a single pass. The pipe
                    // is non-blocking, and the read fails once nothing is left.
                    char drain[64];
                    while (::read(wakeRead, drain, sizeof drain) > 0) {
                    }
                } else if (o <= -2) {
                    Accept(kAllServers[static_cast<size_t>(-2 - o)], now);
                } else {
                    // Accept may have added connections during this loop, but at the end of the
                    // list, so the indexes noted before the poll still fit.
                    Conn& c = *conns[static_cast<size_t>(o)];
                    // Hang-ups and errors go through Read as well, where recv reports the reason
                    // and the connection is closed with it.
                    if (pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(c);
                    // Read may have closed the connection, in which case its descriptor is gone.
                    if (!c.closed && (pfds[i].revents & POLLOUT)) Write(c, now);
                }
            }
        }
        {
            // First no more commands are let in, then those already queued are run, because their
            // callers are blocked until that happens. The connections still exist at that point,
            // so the commands find what they expect.
            std::lock_guard<std::mutex> lock(cmdMutex);
            acceptingCommands = false;
        }
        RunCommands();
        for (auto& c : conns) Close(*c, "server stopping");
        conns.clear();
        for (Listener& l : listeners) {
            if (l.fd >= 0) ::close(l.fd);
            l.fd = -1;
        }
    }
};

CSimServer::CSimServer(SimConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

// The thread uses the Impl object, so it has to be joined before the members are destroyed.
CSimServer::~CSimServer() { Stop(); }

bool CSimServer::Start(std::string* error) {
    Impl& m = *impl_;
    auto fail = [&](const std::string& e) {
        for (auto& l : m.listeners) {
            if (l.fd >= 0) ::close(l.fd);
            l.fd = -1;
        }
        if (error) *error = e;
        return false;
    };
    if (running_.load() || m.thread.joinable()) return fail("already started");
    SetSimClockShift(m.cfg.clockShift);
    if (!IsLoopback(m.cfg.bindAddress, m.bindAddr)) return fail("not a loopback address: " + m.cfg.bindAddress);
    if (!m.cfg.wire.IsValid()) return fail("invalid wire settings");
    // In the order of kAllServers, since position i here sets up listener i.
    const int wanted[] = {m.cfg.gatewayPort, m.cfg.mainPort, m.cfg.optionPort, m.cfg.chartPort};
    for (size_t i = 0; i < kServers; ++i) {
        if (wanted[i] < 0 || wanted[i] > 65535) return fail("bad port");
        std::string e;
        m.listeners[i].fd = Listen(m.bindAddr, wanted[i], m.listeners[i].port, e);
        if (m.listeners[i].fd < 0) return fail(std::string(ServerName(kAllServers[i])) + ": " + e);
        m.ports[i] = m.listeners[i].port;
    }
    int pipeFds[2];
    // Both ends are non-blocking: the reading end so that draining stops when the pipe is empty,
    // the writing end so that a caller of Wake is not held up.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return fail(std::strerror(errno));
    m.wakeRead = pipeFds[0];
    m.wakeWrite = pipeFds[1];
    m.stop = false;
    {
        // Opened before the thread starts. A command that arrives in between waits in the list and
        // is run by the first pass.
        std::lock_guard<std::mutex> lock(m.cmdMutex);
        m.acceptingCommands = true;
    }
    {
        std::lock_guard<std::mutex> lock(m.statsMutex);
        m.stopped = false;
    }
    m.nextClock = Clock::now() + m.cfg.clockPeriod;
    m.nextTopLists = Clock::now() + m.cfg.topListPeriod;
    running_ = true;
    m.thread = std::thread([&m] { m.Run(); });
    return true;
}

// May be called more than once; without a thread to join it returns at once. The server can be
// started again afterwards.
void CSimServer::Stop() {
    Impl& m = *impl_;
    if (!m.thread.joinable()) return;
    // Set before the wake-up, so the loop sees it when poll returns and does not sleep again.
    m.stop = true;
    m.Wake();
    // The thread is joined before the pipe is closed, because until then it may still poll and
    // read it.
    m.thread.join();
    ::close(m.wakeRead);
    ::close(m.wakeWrite);
    m.wakeRead = m.wakeWrite = -1;
    running_ = false;
    {
        // Set under the mutex the waiters hold while they check it, so a wait that is just
        // beginning cannot miss the notify.
        std::lock_guard<std::mutex> lock(m.statsMutex);
        m.stopped = true;
    }
    m.statsCv.notify_all();
}

int CSimServer::Port(ServerConnection server) const { return impl_->ports[Idx(server)]; }

uint64_t CSimServer::Heartbeats(ServerConnection server) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    return impl_->heartbeats[Idx(server)];
}

uint64_t CSimServer::RequestCount(ServerConnection server, char type) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    return impl_->requestCounts[Idx(server)][static_cast<unsigned char>(type)];
}

uint64_t CSimServer::MalformedRequests() const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    return impl_->malformed;
}

uint64_t CSimServer::FramesSent(ServerConnection server) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    return impl_->framesSent[Idx(server)];
}

// The rows in the latest answer for the symbol, or 0 when none has been sent.
size_t CSimServer::PrintsHistoryRows(const std::string& symbol) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    const auto it = impl_->printsHistoryRows.find(symbol);
    return it == impl_->printsHistoryRows.end() ? 0 : it->second;
}

// Adds up the counts noted at each subscription request. It counts a symbol once for each
// connection and data kind that holds it.
size_t CSimServer::SubscriptionsHeld(ServerConnection server) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    size_t n = 0;
    for (const auto& [id, st] : impl_->connStats)
        if (st.server == server && st.open) n += st.subscriptions;
    return n;
}

size_t CSimServer::OpenConnections(ServerConnection server) const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    size_t n = 0;
    for (const auto& [id, st] : impl_->connStats)
        if (st.server == server && st.open) ++n;
    return n;
}

// Includes connections already closed, in the order they were accepted, because the map is sorted
// by id.
std::vector<SimConnectionStats> CSimServer::Connections() const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    std::vector<SimConnectionStats> out;
    for (const auto& [id, st] : impl_->connStats) out.push_back(st);
    return out;
}

std::vector<SimRequest> CSimServer::Requests() const {
    std::lock_guard<std::mutex> lock(impl_->statsMutex);
    return {impl_->requests.begin(), impl_->requests.end()};
}

// An empty function removes the hook. The call waits for a hook that is running, so once it
// returns the old one is no longer in use.
void CSimServer::SetRequestHook(std::function<void(const SimRequest&)> hook) {
    std::lock_guard<std::mutex> lock(impl_->hookMutex);
    impl_->hook = std::move(hook);
}

// Looks through the log before it sleeps, so a request that arrived before the call is found if
// its number is above `afterSeq`. `match` runs with the statistics mutex held and must not call a
// method that takes it again.
bool CSimServer::WaitForRequest(ServerConnection server, const std::function<bool(const SimRequest&)>& match,
                                std::chrono::milliseconds timeout, uint64_t afterSeq, SimRequest* out) {
    Impl& m = *impl_;
    const auto deadline = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m.statsMutex);
    // Remembers how far the log has been searched, so each wake-up offers only the new requests to
    // `match`.
    uint64_t scanned = afterSeq;
    for (;;) {
        for (const SimRequest& r : m.requests) {
            if (r.seq <= scanned) continue;
            scanned = r.seq;
            if (r.server == server && (!match || match(r))) {
                if (out) *out = r;
                return true;
            }
        }
        // Tested after the search, so a request logged just before the stop still counts.
        if (m.stopped) return false;
        if (m.statsCv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // The deadline may pass at the moment a request is logged, in which case the wait
            // reports a timeout although the log has grown.
            for (const SimRequest& r : m.requests) {  // one last look
                if (r.seq > scanned && r.server == server && (!match || match(r))) {
                    if (out) *out = r;
                    return true;
                }
            }
            return false;
        }
    }
}

// Finds the lowest matching id above `afterId`, so passing the id just found leads to the next
// connection. With `evenIfClosed` a connection that has already ended counts too.
bool CSimServer::WaitForConnection(ServerConnection server, std::chrono::milliseconds timeout, uint64_t afterId,
                                   uint64_t* id, bool evenIfClosed) {
    Impl& m = *impl_;
    std::unique_lock<std::mutex> lock(m.statsMutex);
    const bool found = m.statsCv.wait_for(lock, timeout, [&] {
        // Ends the wait when the server stops. The return value below turns this into false, and
        // `id` is then left alone.
        if (m.stopped) return true;
        for (const auto& [cid, st] : m.connStats) {
            if (cid > afterId && st.server == server && (st.open || evenIfClosed)) {
                if (id) *id = cid;
                return true;
            }
        }
        return false;
    });
    return found && !m.stopped;
}

// Takes the plain frame, which Enqueue scrambles, and sends it to every open connection of the
// server, logged in or not. It returns 0 when nobody is connected and also when the thread is not
// running.
int CSimServer::SendFrame(ServerConnection server, std::string_view frame) {
    int n = 0;
    const std::string copy(frame);
    impl_->Call([&] {
        const auto now = Clock::now();
        for (auto& c : impl_->conns) {
            if (c->server != server || c->closed) continue;
            impl_->Enqueue(*c, copy, false, now);
            ++n;
        }
    });
    return n;
}

int CSimServer::ForceLogoff() {
    int n = 0;
    impl_->Call([&] { n = impl_->Logoff(Clock::now()); });
    return n;
}

int CSimServer::SendMarketClock(std::string_view region) {
    int n = 0;
    const std::string copy(region);
    impl_->Call([&] { n = impl_->SendClock(copy, Clock::now()); });
    return n;
}

// The lock is remembered for later log-ins, so a result of 0 does not mean it had no effect.
int CSimServer::SetServerLock(bool on) {
    int n = 0;
    impl_->Call([&] { n = impl_->SendLock(on, Clock::now()); });
    return n;
}

// Goes through the thread that owns the flag, and so reports false when the server is not running,
// whatever was set.
bool CSimServer::ServerLocked() const {
    bool on = false;
    impl_->Call([&] { on = impl_->locked; });
    return on;
}

int CSimServer::SendToAccount(std::string_view account, std::string_view frame) {
    const std::string a(account), f(frame);
    return SendToSessions([&](const std::string& session) -> std::optional<std::string> {
        // An empty account stands for every session.
        if (!a.empty() && session != a) return std::nullopt;
        return f;
    });
}

// `compose` runs on the network thread, so it must not use methods that wait for that thread.
int CSimServer::SendToSessions(const std::function<std::optional<std::string>(const std::string& account)>& compose) {
    int n = 0;
    impl_->Call([&] { n = impl_->SendToSessions(compose, Clock::now()); });
    return n;
}

bool CSimServer::FillOrder(const std::string& tradeId, int shares, double price) {
    bool ok = false;
    impl_->Call([&] {
        // The fill and its messages are handled in one command, so the frames are queued by the
        // time the call returns.
        std::vector<SimOut> out;
        ok = impl_->orders.Fill(tradeId, shares, price, out);
        impl_->Deliver(out, Clock::now());
    });
    return ok;
}

int CSimServer::SendDropCopy(CDropCopyMsg m) {
    int n = 0;
    impl_->Call([&] {
        // Given once, before the sessions are visited, so that they all receive the same trade
        // number. The account is filled in per session.
        if (m.tradeId.empty()) m.tradeId = impl_->orders.NextTradeId();
        n = impl_->SendToSessions(
            [&](const std::string& account) {
                m.account = account;
                return ComposeDropCopy(m);
            },
            Clock::now());
    });
    return n;
}

bool CSimServer::CancelOrderAtMarket(const std::string& tradeId) {
    bool ok = false;
    impl_->Call([&] {
        std::vector<SimOut> out;
        ok = impl_->orders.CancelAtMarket(tradeId, out);
        impl_->Deliver(out, Clock::now());
    });
    return ok;
}

void CSimServer::SetOrderBehaviour(std::optional<SimOrderBehaviour> behaviour) {
    impl_->Call([&] { impl_->orders.SetOverride(behaviour); });
}

std::vector<SimOrderState> CSimServer::Orders() const {
    std::vector<SimOrderState> v;
    impl_->Call([&] { v = impl_->orders.Orders(); });
    return v;
}

namespace {

void AddRoutes(SimConfig& config, bool available, const std::vector<const char*>& routesToAdd) {
    auto has = [](const std::vector<std::string>& v, const char* r) { return std::find(v.begin(), v.end(), r) != v.end(); };
    // An empty list is left empty. It makes SendSession send no availability frame, and adding one
    // route would turn that into a frame with just this route available.
    if (available && !config.availableRoutes.empty())
        for (const char* r : routesToAdd)
            if (!has(config.availableRoutes, r)) config.availableRoutes.push_back(r);
    for (auto& [account, book] : config.orders.accounts)
        for (auto& m : book.accountMessages) {
            // Exactly six fields are enough: the route list then starts at the end of the vector
            // and is empty.
            if (m.kind != 'B' || m.fields.size() < 6) continue;
            // Routes run from field 6 up to the first empty one.
            auto end = std::find(m.fields.begin() + 6, m.fields.end(), std::string());
            std::vector<std::string> routes(m.fields.begin() + 6, end);
            for (const char* r : routesToAdd)
                if (!has(routes, r)) routes.push_back(r);
            // The list is rebuilt in place: "ARCA", "ISLD", "" with CME added becomes "ARCA",
            // "ISLD", "CME", "". The empty field that ends the list is kept, and fields behind it
            // move along.
            m.fields.erase(m.fields.begin() + 6, end);
            m.fields.insert(m.fields.begin() + 6, routes.begin(), routes.end());
        }
}

}  // namespace

// These helpers change the configuration, so they have to be called before the server is built
// from it; the server works on its own copy.
void AddFuturesRoutes(SimConfig& config, bool available) { AddRoutes(config, available, {"CME", "CBOT"}); }
void AddOptionRoutes(SimConfig& config, bool available) { AddRoutes(config, available, {"SIS"}); }
void AddEuroRoutes(SimConfig& config, bool available) { AddRoutes(config, available, {"ENXT", "XTRA"}); }
void AddBulletRoutes(SimConfig& config, bool available) { AddRoutes(config, available, {"BULL"}); }

std::vector<std::vector<std::string>> CSimServer::BasketCopy(const std::string& account) const {
    std::optional<std::vector<SimBasketLine>> copy;
    impl_->Call([&] { copy = impl_->orders.BasketCopy(account); });
    // An account without a stored copy and a server that is not running both give an empty list.
    return copy.value_or(std::vector<SimBasketLine>{});
}

int CSimServer::GrantBullets(const std::string& symbol, int shares) {
    // Tried once before anything is changed, so figures that do not make a frame leave the
    // accounts untouched.
    if (!ComposeBulletGrant(symbol, shares)) return 0;
    int n = 0;
    impl_->Call([&] {
        const auto now = Clock::now();
        std::map<std::string, std::vector<std::string>> lists;  // per account: granted once
        for (auto& c : impl_->conns) {
            if (c->server != ServerConnection::Main || c->closed || !c->ticketSent) continue;
            auto it = lists.find(c->account);
            // The order server is asked once per account. With two sessions on one account, a
            // grant of 500 shares is added once, both sessions receive the same frames, and the
            // result is 2.
            if (it == lists.end()) it = lists.emplace(c->account, impl_->orders.GrantBullets(c->account, symbol, shares)).first;
            for (const std::string& f : it->second) impl_->Enqueue(*c, f, false, now);
            // The client rebuilds its bullet figures at the end of the log-in data.
            impl_->Enqueue(*c, ComposeLoginDataDone(), false, now);
            ++n;
        }
    });
    return n;
}

std::vector<SimAlertRow> CSimServer::AlertRows(const std::string& account) const {
    std::vector<SimAlertRow> rows;
    impl_->Call([&] { rows = impl_->orders.Alerts().Rows(account); });
    return rows;
}

int CSimServer::SendGeneralAlertEvent(const std::string& name) {
    int n = 0;
    impl_->Call([&] { n = impl_->SendAlertEventNow(name, Clock::now()); });
    return n;
}

void CSimServer::SteerPrice(const std::string& symbol, double price) {
    impl_->Call([&] { impl_->feed.SteerTo(symbol, price); });
}

void CSimServer::SetMarketRate(double perSecond) {
    impl_->Call([&] {
        // A rate of 0 or less goes back to the rate per subscription in the configuration.
        impl_->cfg.marketRate = std::max(0.0, perSecond);
        // Each subscription starts on the new period now, not after the old one ran out.
        const Clock::time_point next = Clock::now() + impl_->Period();
        // The nearer time wins. With 800 ms left and a new period of 100 ms the next update comes
        // in 100 ms, while one due in 20 ms keeps its time.
        for (auto& c : impl_->conns)
            for (auto& [key, sub] : c->subs) sub.next = std::min(sub.next, next);
        impl_->Log("market rate " + std::to_string(static_cast<long long>(impl_->cfg.marketRate)) + " a second");
    });
}

int CSimServer::NewTradingDay(const std::string& symbol) {
    int n = 0;
    impl_->Call([&] {
        const auto now = Clock::now();
        const std::string frame = impl_->feed.NewTradingDay(symbol);
        if (frame.empty()) return;
        for (auto& c : impl_->conns) {
            if (c->closed) continue;
            // The digit alone does not settle it, since '5' is also the INCA book elsewhere, so
            // the stored kind is checked as well.
            const auto it = c->subs.find({'5', symbol});
            if (it == c->subs.end() || it->second.kind != FeedKind::FuturesLevel1) continue;
            impl_->Enqueue(*c, frame, false, now);
            ++n;
        }
    });
    return n;
}

// Sends the amounts as given, without the account's rate. They go to every connection fed the
// contract, whichever account it uses, with the account named in the frame.
int CSimServer::SendFuturesMargins(const std::string& symbol, const std::string& account, double initial,
                                   double maintenance) {
    CFuturesMarginMsg m;
    m.symbol = symbol;
    m.account = account;
    m.initialMargin = initial;
    m.maintenanceMargin = maintenance;
    const auto frame = ComposeFuturesMargin(m);
    if (!frame) return 0;
    int n = 0;
    impl_->Call([&] {
        const auto now = Clock::now();
        for (auto& c : impl_->conns) {
            if (c->closed) continue;
            const auto it = c->subs.find({'5', symbol});
            if (it == c->subs.end() || it->second.kind != FeedKind::FuturesLevel1) continue;
            impl_->Enqueue(*c, *frame, false, now);
            ++n;
        }
    });
    return n;
}

SimInside CSimServer::Quote(const std::string& symbol) const {
    SimInside q;
    impl_->Call([&] {
        const auto [bid, ask] = impl_->feed.Inside(symbol);
        q = SimInside{bid, ask};
    });
    return q;
}

void CSimServer::DropConnections(ServerConnection server) {
    impl_->Call([&] { impl_->DropAll(server); });
}

void CSimServer::RefuseConnects(ServerConnection server, std::chrono::milliseconds duration) {
    impl_->Call([&] { impl_->Refuse(server, duration); });
}

// Reading, writing and feeding stop for this server while its sockets stay open. A new call
// replaces the end of the old stall, so a duration of 0 ends it.
void CSimServer::Stall(ServerConnection server, std::chrono::milliseconds duration) {
    impl_->Call([&] { impl_->listeners[Idx(server)].stallUntil = Clock::now() + duration; });
}

// Applies to frames queued from now on; those already waiting keep their due time.
void CSimServer::SetAnswerDelay(ServerConnection server, std::chrono::milliseconds delay) {
    impl_->Call([&] { impl_->listeners[Idx(server)].delay = delay; });
}

void CSimServer::SetAutoAnswers(bool on) {
    // Written directly, so the setting also holds for a server that is not running yet.
    impl_->autoAnswers = on;
    impl_->Call([] {});  // the thread recomputes its wake-up with the new setting
}

ScenarioResult CSimServer::RunScenario(const std::vector<ScenarioStep>& steps) {
    // One cursor per server. An expectation takes the first match after the last one: if it finds
    // number 12, the next search starts at 13, and requests passed over on the way are not
    // considered again.
    std::array<uint64_t, kServers> requestCursor{};
    std::array<uint64_t, kServers> connectionCursor{};
    auto failAt = [](const ScenarioStep& s, std::string message) {
        return ScenarioResult{false, s.line, "line " + std::to_string(s.line) + ": " + message};
    };
    for (const ScenarioStep& s : steps) {
        if (!Running()) return failAt(s, "server stopped");
        const size_t i = Idx(s.server);
        switch (s.op) {
        case ScenarioOp::Send:
            if (SendFrame(s.server, s.text) == 0) return failAt(s, std::string("no client on the ") + ServerName(s.server) + " server");
            break;
        case ScenarioOp::Expect: {
            // Receives the request found, whose number moves the cursor. A request that came in
            // before the step began counts too, so the script need not be faster than the client.
            SimRequest r;
            const std::string pattern = s.text;
            if (!WaitForRequest(
                    s.server, [&pattern](const SimRequest& q) { return MatchPattern(pattern, FrameBody(q.frame)); },
                    milliseconds(s.ms), requestCursor[i], &r))
                return failAt(s, "no request like \"" + pattern + "\" on the " + ServerName(s.server) + " server within " +
                                     std::to_string(s.ms) + " ms");
            requestCursor[i] = r.seq;
            break;
        }
        case ScenarioOp::Connected: {
            uint64_t id = 0;
            // A connection dropped before this step looked (a signal from outside) still came.
            if (!WaitForConnection(s.server, milliseconds(s.ms), connectionCursor[i], &id, true))
                return failAt(s, std::string("no connection to the ") + ServerName(s.server) + " server");
            connectionCursor[i] = id;
            break;
        }
        case ScenarioOp::Drop: DropConnections(s.server); break;
        case ScenarioOp::Refuse: RefuseConnects(s.server, milliseconds(s.ms)); break;
        case ScenarioOp::Stall: Stall(s.server, milliseconds(s.ms)); break;
        case ScenarioOp::Slow: SetAnswerDelay(s.server, milliseconds(s.ms)); break;
        case ScenarioOp::Auto: SetAutoAnswers(s.on); break;
        case ScenarioOp::Logoff:
            if (ForceLogoff() == 0) return failAt(s, "no client on the main server");
            break;
        case ScenarioOp::Clock:
            if (SendMarketClock(s.text) == 0) return failAt(s, "no session on the main server");
            break;
        case ScenarioOp::Lock: SetServerLock(s.on); break;
        case ScenarioOp::Grant:
            if (GrantBullets(s.text, s.count) == 0) return failAt(s, "no session on the main server");
            break;
        case ScenarioOp::AlertEvent:
            if (SendGeneralAlertEvent(s.text) == 0)
                return failAt(s, "no session holds a general alert" + (s.text.empty() ? std::string() : " \"" + s.text + "\"") +
                                     " that a stock meets");
            break;
        case ScenarioOp::Steer: SteerPrice(s.text, s.numbers[0]); break;
        case ScenarioOp::Rate: SetMarketRate(s.numbers[0]); break;
        case ScenarioOp::Orders: {
            // Left empty for "default", which removes the override. Any other word sets one, and a
            // word not named below means filling in parts.
            std::optional<SimOrderBehaviour> b;
            if (s.text != "default") {
                b.emplace();
                if (s.text == "auto") b->action = SimOrderAction::Auto;
                else if (s.text == "fill") b->action = SimOrderAction::Fill;
                else if (s.text == "hold") b->action = SimOrderAction::Hold;
                else if (s.text == "refuse") b->action = SimOrderAction::Refuse;
                else if (s.text == "market-refuse") b->action = SimOrderAction::MarketRefuse;
                else b->action = SimOrderAction::FillInParts;
                // The step's count means the number of parts here and the reason code for the
                // other actions, where 0 keeps the preset reason.
                if (b->action == SimOrderAction::FillInParts) {
                    b->parts = s.count;
                    b->delay = milliseconds(s.ms);
                } else if (s.count) {
                    b->reason = s.count;
                }
            }
            SetOrderBehaviour(b);
            break;
        }
        case ScenarioOp::Fill:
            if (!FillOrder(s.text, s.count, s.numbers[0])) return failAt(s, "no open order " + (s.text.empty() ? std::string("left") : s.text));
            break;
        case ScenarioOp::Expire:
            if (!CancelOrderAtMarket(s.text)) return failAt(s, "no open order " + s.text);
            break;
        case ScenarioOp::Account:
        case ScenarioOp::Alert:
        case ScenarioOp::Basket:
        case ScenarioOp::Balance:
        case ScenarioOp::Bullet: {
            // Tells two failures apart that both end with no frame sent: if fields do not fit, the
            // function ran and cleared this; if there is no session, it did not run at all.
            bool composed = true;
            const int n = SendToSessions([&](const std::string& account) -> std::optional<std::string> {
                std::optional<std::string> f;
                // Split anew for each session, because the account inserted below differs between
                // them.
                std::vector<std::string> fields = SplitFields(s.text);
                switch (s.op) {
                case ScenarioOp::Account: f = ComposeAccountMessage(s.letter, fields); break;
                case ScenarioOp::Alert:
                    // Alert messages other than 'e' have the session's account as their first
                    // field, which the script leaves out.
                    if (s.letter != 'e') fields.insert(fields.begin(), account);
                    f = ComposeAlertMessage(s.letter, fields);
                    break;
                case ScenarioOp::Basket: f = ComposeBasketLine(fields); break;
                case ScenarioOp::Balance: f = ComposeAccountBalance(account, s.numbers[0], s.numbers[1], s.numbers[2]); break;
                default: f = ComposeBulletGrant(s.text, s.count); break;
                }
                if (!f) composed = false;
                return f;
            });
            if (!composed) return failAt(s, "the fields do not make a frame");
            if (n == 0) return failAt(s, "no session on the main server");
            break;
        }
        case ScenarioOp::DropCopy: {
            // The trade number stays empty, so SendDropCopy takes the next one from the order
            // server.
            CDropCopyMsg m;
            m.operation = s.letter;
            m.symbol = s.text;
            m.side = s.side;
            m.condition = "LMT";
            m.price = s.numbers[0];
            m.shares = s.count;
            m.route = "ARCA";
            m.time = impl_->OrderEventTime();
            if (SendDropCopy(m) == 0) return failAt(s, "no session on the main server");
            break;
        }
        case ScenarioOp::Wait: {
            // Sleeps in slices of at most 20 ms, so that a server stopped from another thread ends
            // the wait early and the next step reports it.
            const auto end = Clock::now() + milliseconds(s.ms);
            while (Running() && Clock::now() < end)
                std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(20), end - Clock::now()));
            break;
        }
        }
    }
    return {};
}
