/*
 * Runs a real service on a Unix socket and talks to it as its users do: through the kvdde program
 * in a child process, and once with raw bytes. The fixture gives the service a socket in a private
 * folder and registers the handler as "alice"; requests and advise loops then reach the handler,
 * whose answers come back as lines on the child's output. Atomic counters in the handler let a
 * test see how often the service called it. The service must be started before a client connects
 * and is stopped before the folder is removed.
 */
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeServer.h"


namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A quote service in miniature: "quote" and "clock" topics; "bid" is text, "grid" a 2x2
// table, "price" a counter the test raises; items starting with "x" refuse advise loops.
class TestHandler : public pf::DdeServiceHandler {
public:
    // Atomic because threads share them: one test raises price from a thread of its own while the
    // service asks for data, and the counters are read while the service is running.
    std::atomic<int> starts{0}, stops{0}, dataCalls{0}, disconnects{0}, price{0};

    bool OnConnect(const pf::StringHandle& topic) override { return topic.Is("quote") || topic.Is("clock"); }
    bool OnAdviseStart(const pf::StringHandle&, const pf::StringHandle& item, pf::DdeFormat) override {
        // Relies on a non-empty item name, as front() on an empty string is undefined.
        if (item.Str().front() == 'x') return false;
        ++starts;
        return true;
    }
    void OnAdviseStop(const pf::StringHandle&, const pf::StringHandle&) override { ++stops; }
    void OnDisconnect(const pf::StringHandle&) override { ++disconnects; }
    std::optional<pf::DdeData> OnAdviseData(const pf::StringHandle&, const pf::StringHandle& item, pf::DdeFormat) override {
        // Counts the call before looking at the item, so calls for unknown items, which end in
        // nullopt, are included.
        ++dataCalls;
        if (item.Is("bid")) return pf::DdeData::Text("12.5");
        if (item.Is("grid"))
            return pf::DdeData::FromTable({2, 2, {pf::TableCell::Text("a"), pf::TableCell::Text("b"),
                                                  pf::TableCell::Number(1), pf::TableCell::Number(2.25)}});
        if (item.Is("price")) return pf::DdeData::FromTable(pf::Table::OneText(std::to_string(price.load())));
        return std::nullopt;
    }
};

// A status of -1 means that the child didn't exit by itself, for example because a signal ended
// it.
struct CliResult {
    int status = -1;
    std::string out;  // standard output and error
};

// Returns complete lines; text after the last newline is dropped, so a caller who wants that tail
// has to add a newline.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(s.substr(start, nl - start));
    return out;
}

// kvdde as its own process; stdin is a pipe the test may write to.
class Cli {
public:
    // Takes over the child's process id and both pipe ends, which the destructor gives back.
    explicit Cli(std::vector<std::string> args) {
        const auto child = test_support::SpawnWithPipes(KVDDE_PATH, args);
        pid_ = child.pid;
        in_ = child.in;
        out_ = child.out;
    }
    // Covers a test that leaves early with the child still running: without the kill, Wait could
    // block for as long as the child lives. After Finish both in_ and pid_ are -1, so nothing is
    // closed twice and no signal goes to an id that may belong to another process by then.
    ~Cli() {
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(out_);
    }
    void Write(const std::string& s) { ASSERT_EQ(::write(in_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    // The next output line, waiting up to timeout.
    std::optional<std::string> Line(std::chrono::milliseconds timeout = 5000ms) {
        // Fixed once, so output that trickles in without a newline can't stretch the wait: a later
        // poll gets just the time that is left.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t nl = buf_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                // One read may bring several lines; the rest stays in the buffer for the next
                // call.
                buf_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char b[4096];
            const ssize_t n = ::read(out_, b, sizeof b);
            // At the end of the output an unfinished line stays in buf_, where Finish picks it up.
            if (n <= 0) return std::nullopt;
            buf_.append(b, static_cast<size_t>(n));
        }
    }
    // Closing standard input first tells the child that no more commands come. Its output is then
    // read to the end before Wait, because a child blocked on a full pipe wouldn't exit. The 10
    // seconds apply to one line, not to the whole run.
    CliResult Finish() {
        ::close(in_);
        in_ = -1;
        CliResult r;
        while (auto l = Line(10000ms)) r.out += *l + "\n";
        r.out += buf_;
        r.status = Wait();
        return r;
    }

private:
    int Wait() {
        int st = 0;
        ::waitpid(pid_, &st, 0);
        // The process has been reaped and its id may be used again, so it must not be signalled or
        // waited for after this.
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buf_;
};

class DdeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test programs that run side by side out of each other's
        // folder; what an earlier run left there is removed first.
        dir_ = fs::temp_directory_path() / ("kv_dde_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The folder "run" isn't created here, so the service has to make it when it starts.
        opts_.socketPath = (dir_ / "run/dde.sock").string();
        opts_.adviseIntervalMs = 200;
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Stops the service before its folder, socket included, is deleted underneath it.
        server_.Stop();
        fs::remove_all(dir_);
    }
    void StartService() {
        std::string err;
        ASSERT_TRUE(server_.Start(opts_, &err)) << err;
        ASSERT_TRUE(server_.RegisterService("alice", handler_));
    }
    CliResult Run(std::vector<std::string> args) {
        // The socket option goes in front of whatever the test passes, its own options included.
        args.insert(args.begin(), {"-s", opts_.socketPath});
        return Cli(args).Finish();
    }

    fs::path dir_;
    pf::DdeServerOptions opts_;
    pf::DdeServer server_;
    std::shared_ptr<TestHandler> handler_ = std::make_shared<TestHandler>();
};

// Service and topic names match in any case. As a table, tabs part the cells and newlines the
// rows, while the text form keeps a table on one line with ';' between rows, so two items give two
// lines. An item without data ends in status 3.
TEST_F(DdeServiceTest, CliRequestsTextAndTable) {
    StartService();
    CliResult r = Run({"ALICE", "Quote", "request", "bid"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "12.5\n");
    r = Run({"-f", "table", "alice", "quote", "request", "grid"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "a\tb\n1\t2.25\n");
    r = Run({"-f", "text", "alice", "quote", "request", "grid", "bid"});  // a table asked as text, two items
    EXPECT_EQ(r.out, "a\tb;1\t2.25\n12.5\n");
    r = Run({"alice", "quote", "request", "nothing"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("NODATA"), std::string::npos) << r.out;
}

// The refusals come from different places: "bob" isn't registered, "acct2" is turned down by
// OnConnect and "xbad" by OnAdviseStart. A call with too few words ends with status 1 and the
// usage text.
TEST_F(DdeServiceTest, WrongServiceOrTopicIsRefused) {
    StartService();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"bob", "quote", "request", "bid"}, 3, "NOSERVICE"},
        {{"alice", "acct2", "request", "bid"}, 3, "REFUSED"},
        {{"alice", "quote", "watch", "xbad"}, 3, "REFUSED"},
        {{"alice"}, 1, "usage"},
    };
    for (const Case& c : cases) {
        CliResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // The service still listens but no longer knows the name, hence 3 for a refusal; after Stop
    // nobody answers the connection, and the status is 2.
    server_.UnregisterService("alice");
    CliResult r = Run({"alice", "quote", "request", "bid"});
    EXPECT_EQ(r.status, 3);
    server_.Stop();
    r = Run({"alice", "quote", "request", "bid"});
    EXPECT_EQ(r.status, 2) << r.out;  // nobody listens
}

TEST_F(DdeServiceTest, AdvisePushesAtMostOncePerInterval) {
    StartService();
    std::atomic<bool> done{false};
    const auto topic = pf::StringHandle::Create("quote"), item = pf::StringHandle::Create("PRICE");
    // Posts about every 2 ms against an interval of 200 ms, so roughly a hundred posts fall into
    // one interval and have to be merged into one push.
    std::thread poster([&] {
        while (!done) {
            ++handler_->price;
            server_.PostAdvise(topic, item);
            std::this_thread::sleep_for(2ms);
        }
    });
    Cli cli({"-s", opts_.socketPath, "-f", "table", "-n", "4", "-t", "10", "alice", "quote", "watch", "price"});
    std::vector<std::chrono::steady_clock::time_point> at;
    std::vector<int> values;
    while (auto line = cli.Line()) {
        at.push_back(std::chrono::steady_clock::now());
        // "price" and the tab are six characters, so the number starts at index 6.
        ASSERT_EQ(line->rfind("price\t", 0), 0u) << *line;
        values.push_back(std::stoi(line->substr(6)));
    }
    done = true;
    poster.join();
    ASSERT_EQ(values.size(), 4u);
    for (size_t i = 1; i < values.size(); ++i) {
        EXPECT_GT(values[i], values[i - 1]);  // fresh data each round
        // Less than the interval of 200 ms, because the times are taken where the line is read and
        // two deliveries may be delayed by different amounts.
        EXPECT_GE(at[i] - at[i - 1], 150ms);  // not one push per post
    }
    // Data is asked for when a push is due, not at every post: four pushes may take a few calls
    // more than four, but not hundreds.
    EXPECT_LE(handler_->dataCalls.load(), 6);
}

TEST_F(DdeServiceTest, UnadviseEndsTheLoopAndDisconnectEndsTheRest) {
    StartService();
    Cli cli({"-s", opts_.socketPath, "alice", "quote"});
    cli.Write("advise bid\nadvise grid table\n");
    // Waits for both confirmations before posting, since a post made before the loop exists would
    // reach nobody.
    EXPECT_EQ(cli.Line(), "OK advise bid");
    EXPECT_EQ(cli.Line(), "OK advise grid");
    server_.PostAdvise(pf::StringHandle::Create("quote"), pf::StringHandle::Create("bid"));
    EXPECT_EQ(cli.Line(), "bid\t12.5");
    cli.Write("unadvise bid\nunadvise bid\nrequest bid\n");
    EXPECT_EQ(cli.Line(), "OK unadvise bid");
    // The loop is already gone, so the second unadvise is an error, but the conversation goes on
    // and the request after it is answered.
    EXPECT_EQ(cli.Line()->rfind("ERR bid NOADVISE", 0), 0u);
    EXPECT_EQ(cli.Line(), "bid\t12.5");
    EXPECT_EQ(handler_->stops.load(), 1);
    // Posts the stopped item first, so that a push for it would show up where the line for grid is
    // expected.
    server_.PostAdvise(pf::StringHandle::Create("quote"), pf::StringHandle::Create("bid"));
    server_.PostAdvise(pf::StringHandle::Create("quote"), pf::StringHandle::Create("grid"));
    EXPECT_EQ(cli.Line(), "grid\ta\tb;1\t2.25");  // the stopped loop pushes nothing
    cli.Write("quit\n");
    EXPECT_EQ(cli.Finish().status, 0);
    // The child may exit before the service has noticed the hang-up, so the test polls for up to a
    // second, 200 times 5 ms.
    for (int i = 0; i < 200 && handler_->disconnects.load() == 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(handler_->starts.load(), 2);
    EXPECT_EQ(handler_->stops.load(), 2);  // grid's loop ended with the conversation
    EXPECT_EQ(handler_->disconnects.load(), 1);
}

TEST_F(DdeServiceTest, SocketOnlyTheUserCanOpen) {
    // Creates the folder beforehand, open to others, to show that the service narrows an existing
    // folder to 0700 and not just one it makes itself.
    fs::create_directories(dir_ / "run");
    ::chmod((dir_ / "run").c_str(), 0755);
    StartService();
    struct stat ds {}, ss {};
    ASSERT_EQ(::stat((dir_ / "run").c_str(), &ds), 0);
    ASSERT_EQ(::lstat(opts_.socketPath.c_str(), &ss), 0);
    EXPECT_EQ(ds.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(ss.st_mode));
    EXPECT_EQ(ss.st_mode & 0777, 0600u);

    // The first service still answers on this path, so a second one must not take the socket over.
    // Once the first is stopped, its socket file has to be gone.
    pf::DdeServer second;
    std::string err;
    EXPECT_FALSE(second.Start(opts_, &err));
    EXPECT_NE(err.find("another service"), std::string::npos) << err;
    server_.Stop();
    EXPECT_FALSE(fs::exists(opts_.socketPath));

    // An ordinary file at the path isn't a leftover socket: the start fails and the file stays.
    std::ofstream(opts_.socketPath) << "precious";
    EXPECT_FALSE(second.Start(opts_, &err));
    EXPECT_NE(err.find("not a socket"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(opts_.socketPath));
    fs::remove(opts_.socketPath);

    // A socket left by a service that died is replaced.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, opts_.socketPath.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(stale);
    EXPECT_TRUE(second.Start(opts_, &err)) << err;
}

// Raw bytes on the wire: what a broken or hostile client gets.
TEST_F(DdeServiceTest, BrokenAndOverlongRequestsAreAnsweredOrDropped) {
    StartService();
    auto open = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, opts_.socketPath.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    };
    // Reads until enough bytes or the wanted text have arrived, and gives up after 3 seconds of
    // silence or at the end of the stream, so a missing answer fails the test and doesn't hang it.
    auto readAll = [](int fd, size_t want, const std::string& until = {}) {
        std::string got;
        char b[4096];
        while (got.size() < want && (until.empty() || got.find(until) == std::string::npos)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) break;
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n <= 0) break;
            got.append(b, static_cast<size_t>(n));
        }
        return got;
    };
    const int fd = open();
    // Nine requests in a single write, which the service has to split by itself and answer in
    // order. The first comes before any CONNECT and the second CONNECT after a successful one, so
    // both give STATE; an unknown word, a missing topic, an unknown format, a broken escape and an
    // escaped NUL give BADREQ. None of these errors ends the connection, as the last request still
    // gets its data.
    const std::string bad = "REQUEST bid\nHELLO\nCONNECT alice\nCONNECT alice quote\nREQUEST bid TEXTY\n"
                            "REQUEST %zz\nREQUEST a%00b\nCONNECT alice quote\nREQUEST bid\n";
    ASSERT_EQ(::write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
    const std::vector<std::string> expectStart = {"ERR STATE", "ERR BADREQ", "ERR BADREQ", "OK", "ERR BADREQ",
                                                  "ERR BADREQ", "ERR BADREQ", "ERR STATE", "DATA bid TEXT 4"};
    // The added newline closes the payload "12.5", because Lines drops a tail without one. The 4
    // in the line before it matches the payload's four characters.
    const auto lines = Lines(readAll(fd, 1 << 20, "DATA bid TEXT 4\n12.5") + "\n");
    ASSERT_GE(lines.size(), expectStart.size());
    for (size_t i = 0; i < expectStart.size(); ++i) EXPECT_EQ(lines[i].rfind(expectStart[i], 0), 0u) << i << ": " << lines[i];
    EXPECT_EQ(lines.back(), "12.5");

    // An endless line gets one error and the hang-up; the service goes on for others.
    const std::string flood(5000, 'A');
    (void)::write(fd, flood.data(), flood.size());
    std::string rest = readAll(fd, 1 << 20, "\n");
    EXPECT_EQ(rest.rfind("ERR TOOLONG", 0), 0u) << rest.substr(0, 80);
    char b;
    EXPECT_LE(::read(fd, &b, 1), 0);  // hung up (a reset, when flood bytes were left unread)
    ::close(fd);
    // A new client gets its answer, so the hang-up affected that one connection and not the
    // service.
    EXPECT_EQ(Run({"alice", "quote", "request", "bid"}).out, "12.5\n");
}

}  // namespace
