/*
 * Talks to the service over a Unix stream socket, sending one request line at a time and waiting
 * for its reply. Incoming bytes take one path: ReadSome appends them to buf_, and Parse cuts whole
 * messages out of it into pushes_ or replies_. So a push that arrives while WaitReply is waiting
 * is kept for WaitPush, and a reply that WaitPush reads is kept in replies_. closed_ records that
 * the wire is finished; the descriptor itself stays open until Close. Replies carry no request
 * number here and are matched by order alone.
 */
#include "platform/dde/DdeClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pf {

DdeClient::~DdeClient() { Close(); }

bool DdeClient::Open(const std::string& socketPath, std::string* error) {
    Close();
    sockaddr_un addr{};
    // sun_path must also hold the closing NUL, which the memcpy below copies, so a path as long as
    // the array is already too long.
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) {
        if (error) *error = "bad socket path " + socketPath;
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The text is built before Close, since closing the descriptor may change errno.
        if (error) *error = "cannot reach the service at " + socketPath + ": " + std::strerror(errno);
        Close();
        return false;
    }
    closed_ = false;
    return true;
}

// pushes_ is not cleared, so values already received can still be taken with WaitPush.
void DdeClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
    buf_.clear();
    replies_.clear();
}

bool DdeClient::Send(const std::string& bytes, std::string* error) {
    for (size_t off = 0; off < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the program.
        const ssize_t n = fd_ < 0 ? -1 : ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = "the service hung up";
            closed_ = true;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

void DdeClient::Parse() {
    for (;;) {
        const size_t nl = buf_.find('\n');
        if (nl == std::string::npos) {
            if (buf_.size() >= kMaxDdeLine) closed_ = true;  // not our service
            return;
        }
        const auto head = ParseDdeReply(std::string_view(buf_).substr(0, nl));
        if (!head) {
            closed_ = true;
            return;
        }
        // Nothing has been erased yet, so the same head is parsed again when more bytes arrive.
        // With the newline at 9 and a size of 5, the message is complete at 15 bytes. The body is
        // taken by count and may contain newlines.
        if (buf_.size() - nl - 1 < head->size) return;  // the body is still coming
        std::string body = buf_.substr(nl + 1, head->size);
        buf_.erase(0, nl + 1 + head->size);
        if (head->kind == DdeReply::Kind::Push)
            pushes_.push_back({head->item, head->format, std::move(body)});
        else
            replies_.push_back({*head, std::move(body)});
    }
}

// Does one poll and at most one recv. False means nothing came in time, poll was interrupted, or
// the wire is closed; true means another call is worthwhile, not that a whole message is there.
bool DdeClient::ReadSome(int timeoutMs) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) return false;
    char tmp[8192];
    const ssize_t n = ::recv(fd_, tmp, sizeof tmp, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        closed_ = true;
        return false;
    }
    if (n > 0) {
        buf_.append(tmp, static_cast<size_t>(n));
        Parse();
    }
    return true;
}

void DdeClient::Pump() {
    while (ReadSome(0)) {
    }
}

std::optional<DdeReply> DdeClient::WaitReply(int timeoutMs, std::string* body, std::string* error) {
    // The deadline is fixed once, so a stream of pushes cannot stretch the wait for a reply.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A reply already in the queue is handed out even if the service has hung up since.
    while (replies_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (closed_ || left <= 0) {
            if (error) *error = closed_ ? "the service hung up" : "no answer from the service";
            return std::nullopt;
        }
        ReadSome(static_cast<int>(left));
    }
    Reply r = std::move(replies_.front());
    replies_.pop_front();
    if (r.head.kind == DdeReply::Kind::Err) {
        // Code "NOSERVICE" with text "no such service" becomes "NOSERVICE no such service".
        if (error) *error = r.head.code + (r.head.text.empty() ? "" : " " + r.head.text);
        return std::nullopt;
    }
    if (body) *body = std::move(r.body);
    return r.head;
}

bool DdeClient::Connect(const std::string& service, const std::string& topic, std::string* error, int timeoutMs) {
    DdeRequest r;
    r.verb = DdeRequest::Verb::Connect;
    r.name = service;
    r.topic = topic;
    return Send(FormatDdeRequest(r), error) && WaitReply(timeoutMs, nullptr, error).has_value();
}

std::optional<std::string> DdeClient::Request(const std::string& item, DdeFormat format, std::string* error,
                                              int timeoutMs) {
    DdeRequest r;
    r.verb = DdeRequest::Verb::Request;
    r.name = item;
    r.format = format;
    std::string body;
    if (!Send(FormatDdeRequest(r), error)) return std::nullopt;
    const auto head = WaitReply(timeoutMs, &body, error);
    if (!head) return std::nullopt;
    // An OK would pass WaitReply too, but it carries no value, so it is refused here.
    if (head->kind != DdeReply::Kind::Data) {
        if (error) *error = "unexpected answer";
        return std::nullopt;
    }
    return body;
}

bool DdeClient::Advise(const std::string& item, DdeFormat format, std::string* error, int timeoutMs) {
    DdeRequest r;
    r.verb = DdeRequest::Verb::Advise;
    r.name = item;
    r.format = format;
    return Send(FormatDdeRequest(r), error) && WaitReply(timeoutMs, nullptr, error).has_value();
}

bool DdeClient::Unadvise(const std::string& item, std::optional<DdeFormat> format, std::string* error,
                         int timeoutMs) {
    DdeRequest r;
    r.verb = DdeRequest::Verb::Unadvise;
    r.name = item;
    r.format = format;
    return Send(FormatDdeRequest(r), error) && WaitReply(timeoutMs, nullptr, error).has_value();
}

// With timeoutMs 0 the deadline has passed at once and nothing is read from the socket: the call
// hands out what is already queued, so Pump has to run first.
std::optional<DdePush> DdeClient::WaitPush(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (pushes_.empty() && !closed_) {
        // poll takes -1 as no time limit, and deadline is then not looked at.
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return std::nullopt;
            wait = static_cast<int>(left);
        }
        ReadSome(wait);
    }
    if (pushes_.empty()) return std::nullopt;
    DdePush p = std::move(pushes_.front());
    pushes_.pop_front();
    return p;
}

}  // namespace pf
