#pragma once
// The outside end of the quote-exchange wire: what kvdde and the tests use. One socket, one
// conversation; used by one thread.
#include <deque>
#include <optional>
#include <string>

#include "platform/dde/DdeWire.h"

namespace pf {

struct DdePush {
    std::string item;
    DdeFormat format = DdeFormat::Text;
    std::string bytes;
};

class DdeClient {
public:
    DdeClient() = default;
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    bool Open(const std::string& socketPath, std::string* error);
    void Close();
    // Each waits up to timeoutMs for its reply; *error holds "CODE words" of an ERR reply
    // or why the wire failed.
    bool Connect(const std::string& service, const std::string& topic, std::string* error, int timeoutMs = 5000);
    std::optional<std::string> Request(const std::string& item, DdeFormat format, std::string* error,
                                       int timeoutMs = 5000);
    bool Advise(const std::string& item, DdeFormat format, std::string* error, int timeoutMs = 5000);
    bool Unadvise(const std::string& item, std::optional<DdeFormat> format, std::string* error, int timeoutMs = 5000);

    // The next advised value, waiting up to timeoutMs (negative: no limit). None on time-out
    // or when the service hung up (Closed() then says so).
    std::optional<DdePush> WaitPush(int timeoutMs);
    // Reads what has arrived without waiting (for callers that poll Fd() themselves).
    void Pump();
    bool HasPush() const { return !pushes_.empty(); }
    bool Closed() const { return closed_; }
    int Fd() const { return fd_; }

private:
    bool Send(const std::string& bytes, std::string* error);
    // Reads and sorts what arrives until a reply is there or the time is up.
    std::optional<DdeReply> WaitReply(int timeoutMs, std::string* body, std::string* error);
    bool ReadSome(int timeoutMs);
    // Takes whole messages off the buffer: pushes to the queue, replies to replies_.
    void Parse();

    struct Reply {
        DdeReply head;
        std::string body;
    };
    int fd_ = -1;
    bool closed_ = false;
    std::string buf_;
    std::deque<DdePush> pushes_;
    std::deque<Reply> replies_;
};

}  // namespace pf
