/*
 * Opens a TCP connection to a port on the loopback address and exchanges frames with the server
 * there. Send scrambles a frame for the connection's kind and passes it to SendRaw; Next hands out
 * frames from a queue that Pump fills by giving received bytes to the cutter. One read may
 * complete several frames or none, so queue and cutter carry over from call to call. There is no
 * reader thread: bytes are taken in while Next, NextMatching or WaitClosed runs.
 */
#pragma once
// A client for the simulator tests: plain blocking sockets with time-outs, the wire core's
// scrambling for sends and its frame cutter for what comes back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "net/FrameCutter.h"
#include "net/WireScrambler.h"

class SimTestClient {
public:
    explicit SimTestClient(ServerConnection c, const CWireSettings& settings = {})
        : connection_(c), scrambler_(settings), cutter_(c, scrambler_) {}
    ~SimTestClient() { Close(); }

    bool Connect(int port) {
        // Reconnecting on the same object first gives back the old descriptor.
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            Close();
            return false;
        }
        // Nothing left of an earlier connection, such as queued frames or the closed flag, may mix
        // with the new stream.
        cutter_.Reset();
        frames_.clear();
        closed_ = false;
        return true;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // The -1 makes a second Close harmless and lets SendRaw and Pump return false. Frames
        // already queued stay readable through Next.
        fd_ = -1;
    }
    bool Send(std::string_view frame) { return SendRaw(scrambler_.ScrambleForSend(connection_, frame)); }
    bool SendRaw(const std::string& bytes) {
        // MSG_NOSIGNAL turns a send to a closed peer into a false result instead of a SIGPIPE that
        // ends the test program. A partial send counts as a failure too.
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next frame, or nullopt after `timeout` or when the server closed.
    std::optional<std::string> Next(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (frames_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A rest below one millisecond is cut to 0 and counts as timed out.
            if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return std::nullopt;
        }
        std::string f = std::move(frames_.front());
        frames_.pop_front();
        return f;
    }
    // Skips frames until one satisfies `match`.
    std::optional<std::string> NextMatching(const std::function<bool(const std::string&)>& match,
                                            std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            // Next gets the time that is left, so skipped frames do not extend the wait. They are
            // gone for good, also for later calls.
            auto f = Next(left);
            if (!f) return std::nullopt;
            if (match(*f)) return f;
        }
    }
    // True when the server closed the connection within `timeout`.
    bool WaitClosed(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (closed_) return true;
            // Frames that arrive meanwhile are queued, not lost.
            Pump(20);
        }
        return closed_;
    }
    void Discard() { frames_.clear(); }

private:
    // False means that nothing more can come; a poll that times out returns true, and the caller
    // checks its own deadline.
    bool Pump(int ms) {
        if (fd_ < 0 || closed_) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        cutter_.Feed(buf, static_cast<size_t>(n), [this](const char* f, int len, char) { frames_.emplace_back(f, static_cast<size_t>(len)); });
        return true;
    }

    ServerConnection connection_;
    // Must stay above cutter_, whose constructor takes it: members are built in the order of
    // declaration.
    CWireScrambler scrambler_;
    CFrameCutter cutter_;
    int fd_ = -1;
    bool closed_ = false;
    std::deque<std::string> frames_;
};
