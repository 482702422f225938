#pragma once
// A plain blocking TCP socket for the local services: a listener on loopback that accepts one
// client at a time with a time-out, readable-with-time-out waits, receives and whole sends.
// Also a blocking connect, for clients and tests.
//
// Threading: one thread uses a BlockingSocket at a time. A server that must stop promptly
// waits with time-outs (WaitReadable, Accept) and looks at its stop flag between them.
#include <cstdint>
#include <string>

#include "platform/net/SocketTypes.h"

namespace pf {

enum class WaitStatus { Ready, TimedOut, Error };

class BlockingSocket {
public:
    // The local services listen on loopback unless told otherwise.
    static constexpr const char* kLoopback = "127.0.0.1";

    BlockingSocket() = default;
    ~BlockingSocket();
    BlockingSocket(BlockingSocket&& other) noexcept;
    BlockingSocket& operator=(BlockingSocket&& other) noexcept;
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;

    // Binds address:port (SO_REUSEADDR, so a restart does not wait out old connections) and
    // listens. A dotted address is used as is ("0.0.0.0" is every interface, only when asked
    // for), a name is resolved; port 0 takes any free port (see LocalPort). Closes what was
    // open before. False with WSAGetLastError set on failure.
    bool Listen(const std::string& address, uint16_t port, int backlog = 5);
    bool Listen(uint16_t port) { return Listen(kLoopback, port); }

    // Waits up to timeout_ms for a client and accepts it into `client` (closing what it held).
    WaitStatus Accept(BlockingSocket& client, uint32_t timeout_ms, std::string* peerAddress = nullptr);

    // Connects within timeout_ms (a dotted address or a name, IPv4).
    bool Connect(const std::string& host, uint16_t port, uint32_t timeout_ms = 5000);

    // Ready when a receive will not block: data, the peer's close or an error is there.
    WaitStatus WaitReadable(uint32_t timeout_ms);

    // One receive: bytes read, 0 when the peer closed, SOCKET_ERROR on failure.
    int Receive(void* buf, int len);
    // Sends every byte, calling again after a partial write. False on an error or when a send
    // time-out (SetSendTimeout) passes without progress; `sent` then says how far it got.
    bool Send(const void* data, size_t len, size_t* sent = nullptr);
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }

    // SO_SNDTIMEO / SO_RCVTIMEO in ms; 0 waits for ever.
    bool SetSendTimeout(uint32_t ms);
    bool SetReceiveTimeout(uint32_t ms);
    bool SetReceiveBuffer(int bytes);
    // TCP_NODELAY: each small send goes out at once instead of waiting for the last one's ACK.
    bool SetNoDelay(bool on = true);
    // Half-close: the peer then reads 0 after the data already sent.
    bool ShutdownSend();

    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    SOCKET Handle() const { return fd_; }
    // The bound port (after Listen with port 0), or 0.
    uint16_t LocalPort() const;

private:
    explicit BlockingSocket(int fd) : fd_(fd) {}
    WaitStatus WaitFor(short events, uint32_t timeout_ms);
    int fd_ = INVALID_SOCKET;
};

}  // namespace pf
