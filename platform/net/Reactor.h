#pragma once
// Internal to platform/net: the state an AsyncSocket shares with the reactor thread, and the
// reactor itself. One epoll reactor thread serves every socket of the process; it never calls
// a handler, it posts notifications to the socket's message target. It does run, on its own
// thread, the readers sockets set (SetReader) and the round hooks (SetReactorRoundHooks); what
// they reach must never wait, or every socket stops being read.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "platform/ui/Types.h"

namespace pf::detail {

// Notification kinds (the platform's FD_* bits).
inline constexpr int kFdRead = 0x01;
inline constexpr int kFdWrite = 0x02;
inline constexpr int kFdAccept = 0x08;
inline constexpr int kFdConnect = 0x10;
inline constexpr int kFdClose = 0x20;

enum class SockState { Closed, Created, Resolving, Connecting, Connected, Listening };

// Everything below is guarded by m. The fd is only used under m, so Close on one thread can
// never race a send on another into a freed or reused descriptor.
struct SocketCore {
    std::mutex m;
    int fd = -1;
    // Fresh for every opened descriptor. Notifications and reactor events carry it; one that
    // does not match belongs to an earlier connection and is dropped.
    uint64_t token = 0;
    HWND target;
    SockState state = SockState::Closed;
    bool inEpoll = false;
    uint32_t armed = 0;  // the one-shot interest set in the kernel; 0 when none is pending

    // At most one queued notification per kind. A read (accept) notification is armed again
    // only after Receive (Accept) was called, so a handler that does not read is not flooded.
    bool readQueued = false;
    bool readWanted = true;
    bool acceptQueued = false;
    bool acceptWanted = true;
    bool writeQueued = false;
    bool writeWanted = false;  // a send would block; report when writable
    bool closeNotified = false;
    bool sendShut = false;

    // Set: the reactor reads the bytes itself and hands them to the reader (under m) instead
    // of posting read notifications. Kept across Close and Create.
    std::function<void(const char* bytes, int length)> reader;
    std::unique_ptr<char[]> readerBuf;
    bool quickAck = false;   // acknowledge at once after each read (with a reader)
};

// What one readable event reads at most for a socket with a reader, so one busy socket cannot
// hold the reactor from the others.
inline constexpr int kReaderReadBytes = 16384;
inline constexpr int kReaderReadsPerEvent = 8;

struct Note {
    HWND target;
    int kind = 0;
    int error = 0;
    uint64_t token = 0;
};
using Notes = std::vector<Note>;

// The message number the notifications travel as (private to the socket's own target).
inline constexpr UINT kSocketNotifyMessage = 0x8000 + 0x3A51;

class Reactor {
public:
    static Reactor& Get();

    // Idempotent; false when epoll or its threads cannot be made.
    bool Start();
    void Shutdown();

    uint64_t NewToken();
    void Add(uint64_t token, const std::shared_ptr<SocketCore>& core);
    void Remove(uint64_t token);

    // Makes the kernel's interest match the core's state (c.m held).
    void Rearm(SocketCore& c);
    // Takes the descriptor out of epoll (c.m held, before it is closed).
    void Forget(SocketCore& c);

    // Starts a non-blocking connect (c.m held); queues the notifications it owes.
    void StartConnect(SocketCore& c, const sockaddr_in& addr, Notes& out);
    // Resolves a host name off the caller's thread, then connects (or notes the failure).
    void Resolve(std::weak_ptr<SocketCore> core, uint64_t token, std::string host, uint16_t port);

    static void Post(const Notes& notes);

    struct Impl;

private:
    Reactor();
    Impl* impl_;
};

// Resolves an IPv4 address on the calling thread: dotted text directly, else by name.
// Returns 0 or a socket error.
int ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out, bool numericOnly);

// Maps a one-shot interest from the state (c.m held).
uint32_t WantedEvents(const SocketCore& c);

}  // namespace pf::detail
