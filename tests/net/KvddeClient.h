#pragma once
// kvdde, the quote-exchange command-line client, run as a separate process by the tests: its
// path in the build tree and a small driver for its command mode.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvdde_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline std::string KvddePath() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    // The client is built in the same tree: platform/dde/client/kvdde above the test program.
    for (fs::path dir = fs::path(self).parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "platform/dde/client/kvdde";
        if (fs::exists(candidate)) return candidate.string();
    }
    return "kvdde";
}

// kvdde in its command mode; stdin is a pipe.
class Cli {
public:
    Cli(const std::string& socket, const std::string& topic, const std::string& service = "alice") {
        path_ = KvddePath();
        const auto child = test_support::SpawnWithPipes(path_, {"-s", socket, service, topic});
        pid_ = child.pid;
        in_ = child.in;
        out_ = child.out;
    }
    ~Cli() {
        ::close(in_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        ::close(out_);
    }
    void Send(const std::string& line) {
        const std::string s = line + "\n";
        ASSERT_EQ(::write(in_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    // The next line that starts with `prefix`, calling `idle` (the main frame's timer) while
    // waiting; lines before it are skipped.
    std::optional<std::string> WaitFor(const std::string& prefix, const std::function<void()>& idle = {},
                                       std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t nl; (nl = buf_.find('\n')) != std::string::npos;) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            if (idle) idle();
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                char b[4096];
                const ssize_t n = ::read(out_, b, sizeof b);
                if (n <= 0) return std::nullopt;
                buf_.append(b, static_cast<size_t>(n));
            }
        }
    }
    // True once a one-off request of an item answers `value`. An advised item's own updates
    // share the answer's form, so a stale update still in the pipe is skipped, not taken.
    bool RequestIs(const std::string& item, const std::string& value) {
        Send("request " + item);
        const auto deadline = std::chrono::steady_clock::now() + 5000ms;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const auto line = WaitFor(item + "\t", {}, left);
            if (!line) return false;
            if (*line == item + "\t" + value) return true;
        }
        return false;
    }
    // A one-off value of an item.
    std::string Request(const std::string& item) {
        Send("request " + item);
        auto line = WaitFor(item + "\t");
        return line ? line->substr(item.size() + 1) : "<none>";
    }

private:
    std::string path_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buf_;
};

}  // namespace kvdde_test
