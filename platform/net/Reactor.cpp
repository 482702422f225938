/*
 * Watches sockets with one epoll thread and turns their events into messages for the threads that
 * own them, while a second thread looks up host names. Each socket is a SocketCore, found by token
 * and changed under its own lock; its wanted and queued flags decide which events are armed. An
 * event goes from Loop to Handle, which updates the core, collects notes, arms the socket again
 * with Rearm and posts the notes after unlocking. Registrations fire once, so a socket stays
 * silent until Rearm runs again. Tokens tie events, jobs and messages to one connection, and work
 * carrying an outdated token is dropped.
 */
#include "platform/net/Reactor.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "platform/net/AsyncSocket.h"
#include "platform/net/SocketTypes.h"
#include "platform/threads/ShortTurns.h"
#include "platform/threads/ThreadRole.h"
#include "platform/threads/Thread.h"
#include "platform/ui/MessageLoop.h"

namespace pf::detail {

namespace {
constexpr uint32_t kJoinTimeoutMs = 2000;
// Marks the wake descriptor's events in epoll. nextToken starts at 1, so no socket is given this
// value.
constexpr uint64_t kWakeToken = 0;

std::atomic<const ReactorRoundHooks*> g_roundHooks{nullptr};

Note MakeNote(const SocketCore& c, int kind, int error) { return Note{c.target, kind, error, c.token}; }
}  // namespace

// lifeM guards the creation and stopping of both threads, mapM the token table, and resM the job
// queue with its stop flag. Where lifeM and resM are held together, lifeM is taken first.
struct Reactor::Impl {
    std::mutex lifeM;  // start and stop
    // Atomic because Rearm and Forget read it without taking lifeM.
    std::atomic<int> epfd{-1};
    int wakefd = -1;
    std::atomic<bool> stop{false};
    std::unique_ptr<Thread> loop;
    bool exitHookInstalled = false;

    std::mutex mapM;
    std::unordered_map<uint64_t, std::shared_ptr<SocketCore>> cores;
    std::atomic<uint64_t> nextToken{1};

    // The weak pointer lets a socket go away while its name is waiting; the token shows whether
    // the core still stands for the same connection.
    struct Job {
        std::weak_ptr<SocketCore> core;
        uint64_t token;
        std::string host;
        uint16_t port;
    };
    std::mutex resM;
    std::condition_variable resCv;
    std::deque<Job> jobs;
    bool resStop = false;
    std::unique_ptr<Thread> resolver;

    void Loop();
    void Handle(uint64_t token, uint32_t events);
    void ResolverLoop();
};

Reactor& Reactor::Get() {
    // Never destroyed: sockets that are globals of other files close after static
    // destruction began, and must still find the reactor (its threads are stopped at exit).
    static Reactor* r = new Reactor();
    return *r;
}

Reactor::Reactor() : impl_(new Impl()) {}

// May be called again at any time: what already exists is kept. The epoll and wake descriptors
// survive Shutdown, so a later Start only needs a new loop thread.
bool Reactor::Start() {
    Impl& s = *impl_;
    std::lock_guard<std::mutex> lk(s.lifeM);
    if (s.epfd < 0) {
        int ep = ::epoll_create1(EPOLL_CLOEXEC);
        if (ep < 0) {
            WSASetLastError(SocketErrorFromErrno(errno));
            return false;
        }
        int wk = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wk < 0) {
            WSASetLastError(SocketErrorFromErrno(errno));
            ::close(ep);
            return false;
        }
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kWakeToken;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, wk, &e);
        s.epfd = ep;
        s.wakefd = wk;
    }
    if (!s.loop) {
        s.stop = false;
        s.loop = std::make_unique<Thread>([&s] { s.Loop(); }, "socket reactor");
        if (!s.loop->Start()) {
            // Cleared so that the next Start tries again instead of taking the failed thread for a
            // running one.
            s.loop.reset();
            WSASetLastError(WSAENOBUFS);
            return false;
        }
    }
    if (!s.exitHookInstalled) {
        s.exitHookInstalled = true;
        std::atexit([] { Reactor::Get().Shutdown(); });
    }
    return true;
}

void Reactor::Shutdown() {
    Impl& s = *impl_;
    // Filled under the locks but handled after they are released, so no core's lock is taken while
    // lifeM or resM is held.
    std::deque<Impl::Job> dropped;
    {
        std::lock_guard<std::mutex> lk(s.lifeM);
        if (s.loop) {
            // Set before the wake is written: the loop waits without a time-out, and once woken it
            // must find the flag already true.
            s.stop = true;
            uint64_t one = 1;
            [[maybe_unused]] ssize_t w = ::write(s.wakefd, &one, sizeof one);
            s.loop->Join(kJoinTimeoutMs);
            s.loop.reset();
        }
        {
            std::lock_guard<std::mutex> rl(s.resM);
            // Changed under resM, so the resolver cannot miss it between testing its condition and
            // going to sleep.
            s.resStop = true;
            dropped.swap(s.jobs);
        }
        s.resCv.notify_all();
        if (s.resolver) {
            // A resolver stuck in a name look-up is left behind (detached), never killed.
            s.resolver->Join(kJoinTimeoutMs);
            s.resolver.reset();
        }
        std::lock_guard<std::mutex> rl(s.resM);
        s.resStop = false;
    }
    // A connect that was still waiting for its name fails rather than hanging for ever.
    for (auto& j : dropped) {
        auto c = j.core.lock();
        if (!c) continue;
        Notes notes;
        {
            std::lock_guard<std::mutex> cl(c->m);
            // A socket closed or reopened since the job was queued has another token or state, and
            // must not get this failure.
            if (c->token != j.token || c->state != SockState::Resolving) continue;
            c->state = SockState::Created;
            notes.push_back(MakeNote(*c, kFdConnect, WSAENETDOWN));
        }
        Post(notes);
    }
}

uint64_t Reactor::NewToken() { return impl_->nextToken.fetch_add(1); }

void Reactor::Add(uint64_t token, const std::shared_ptr<SocketCore>& core) {
    std::lock_guard<std::mutex> lk(impl_->mapM);
    impl_->cores[token] = core;
}

void Reactor::Remove(uint64_t token) {
    std::lock_guard<std::mutex> lk(impl_->mapM);
    impl_->cores.erase(token);
}

// Works out the epoll mask from the core's flags; c.m must be held. A connected socket wanting
// both directions gets EPOLLIN, EPOLLRDHUP and EPOLLOUT; while its read notice is queued, only
// EPOLLOUT. Leaving out what is already queued keeps a slow owner from being sent the same notice
// repeatedly.
uint32_t WantedEvents(const SocketCore& c) {
    switch (c.state) {
    case SockState::Connecting:
        return uint32_t{EPOLLOUT};
    case SockState::Listening:
        return (c.acceptWanted && !c.acceptQueued) ? uint32_t{EPOLLIN} : 0u;
    case SockState::Connected: {
        uint32_t m = 0;
        // After the close was noted the socket would stay readable for good, so reading is no
        // longer armed.
        if (c.readWanted && !c.readQueued && !c.closeNotified) m |= EPOLLIN | EPOLLRDHUP;
        if (c.writeWanted && !c.writeQueued) m |= EPOLLOUT;
        return m;
    }
    default:
        return 0;
    }
}

void Reactor::Rearm(SocketCore& c) {
    if (c.fd < 0 || impl_->epfd < 0) return;
    uint32_t want = WantedEvents(c);
    // An interest that is no longer wanted may still fire once; the event is then ignored and
    // nothing is armed again, which is cheaper than a system call for every change.
    if (want == 0 || want == c.armed) return;
    epoll_event e{};
    // One shot: after firing, the kernel keeps the registration but reports nothing more until the
    // next EPOLL_CTL_MOD.
    e.events = want | EPOLLONESHOT;
    e.data.u64 = c.token;
    int r = ::epoll_ctl(impl_->epfd, c.inEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e);
    if (r == 0) {
        c.inEpoll = true;
        c.armed = want;
    }
}

// Has to run while c.fd is still open, since the kernel finds the registration by descriptor.
// Clearing inEpoll makes the next Rearm add the socket anew.
void Reactor::Forget(SocketCore& c) {
    if (c.inEpoll && c.fd >= 0 && impl_->epfd >= 0) ::epoll_ctl(impl_->epfd, EPOLL_CTL_DEL, c.fd, nullptr);
    c.inEpoll = false;
    c.armed = 0;
}

// Needs c.m held and an open non-blocking descriptor. Notes go to `out` so that the caller can
// post them after unlocking.
void Reactor::StartConnect(SocketCore& c, const sockaddr_in& addr, Notes& out) {
    int r = ::connect(c.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (r == 0) {
        c.state = SockState::Connected;
        c.readWanted = true;
        // The ready-to-send note is made right here, so it is marked as queued and EPOLLOUT is not
        // armed for it as well.
        c.writeQueued = true;
        out.push_back(MakeNote(c, kFdConnect, 0));
        out.push_back(MakeNote(c, kFdWrite, 0));
        Rearm(c);
    } else if (errno == EINPROGRESS || errno == EINTR) {
        c.state = SockState::Connecting;
        Rearm(c);
    } else {
        c.state = SockState::Created;
        out.push_back(MakeNote(c, kFdConnect, SocketErrorFromErrno(errno)));
    }
}

// Queues the look-up and starts the resolver thread on first use. The core must be in state
// Resolving with this token by the time the answer comes, or the answer is dropped.
void Reactor::Resolve(std::weak_ptr<SocketCore> core, uint64_t token, std::string host, uint16_t port) {
    Impl& s = *impl_;
    {
        std::lock_guard<std::mutex> lk(s.lifeM);
        if (!s.resolver) {
            s.resolver = std::make_unique<Thread>([&s] { s.ResolverLoop(); }, "socket resolver");
            s.resolver->Start();
        }
    }
    {
        std::lock_guard<std::mutex> lk(s.resM);
        s.jobs.push_back(Impl::Job{std::move(core), token, std::move(host), port});
    }
    s.resCv.notify_one();
}

void Reactor::Post(const Notes& notes) {
    for (const Note& n : notes) {
        // Packs both values into one word, the kind in the low 8 bits and the error above: kind 2
        // with error 5 gives 2 + 5 * 256 = 1282. A kind must therefore stay below 256.
        auto wp = static_cast<WPARAM>(static_cast<unsigned>(n.kind) | (static_cast<WPARAM>(n.error) << 8));
        PostMessage(n.target, kSocketNotifyMessage, wp, static_cast<LPARAM>(n.token));
    }
}

void Reactor::Impl::Loop() {
    // Every frame crosses this thread: woken on a busy core, it should not wait out another's turn.
    RequestShortTurns();
    SetFeedThreadRole("socket reactor");
    // At most 64 events are taken per round; further ready sockets are reported by the next wait.
    epoll_event evs[64];
    while (!stop.load()) {
        int n = ::epoll_wait(epfd, evs, 64, -1);
        if (n < 0) {
            // A lasting error would otherwise turn this loop into a busy spin.
            if (errno != EINTR) ::usleep(1000);
            continue;
        }
        // Once per round: its begin and end come from the same registration.
        const ReactorRoundHooks* const hooks = g_roundHooks.load(std::memory_order_acquire);
        if (hooks && hooks->begin) hooks->begin();
        for (int i = 0; i < n; ++i) {
            if (evs[i].data.u64 == kWakeToken) {
                uint64_t v;
                // Resets the eventfd's counter. It is registered without one-shot, so an unread
                // counter would end every following wait at once.
                [[maybe_unused]] ssize_t r = ::read(wakefd, &v, sizeof v);
                continue;
            }
            Handle(evs[i].data.u64, evs[i].events);
        }
        if (hooks && hooks->end) hooks->end();
    }
}

namespace {

// Reads what the socket holds into its reader (c.m held); the close, when the peer closed or
// the connection failed, is noted after the last byte.
void ReadToReader(SocketCore& c, Notes& notes) {
    // Allocated on the first read and kept with the core, so sockets without a reader cost no
    // buffer.
    if (!c.readerBuf) c.readerBuf = std::make_unique<char[]>(kReaderReadBytes);
    // The limit keeps one fast sender from holding up the other sockets. Data left over is not
    // lost: arming again reports a socket that is still readable.
    for (int i = 0; i < kReaderReadsPerEvent; ++i) {
        const ssize_t r = ::recv(c.fd, c.readerBuf.get(), kReaderReadBytes, MSG_DONTWAIT);
        if (r > 0) {
            c.reader(c.readerBuf.get(), static_cast<int>(r));
            // After the reader: the bytes are handed on first, the acknowledgement right after.
            if (c.quickAck) {
                const int one = 1;
                ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            }
            // A short read emptied the socket; the next event says when more comes.
            if (r < kReaderReadBytes) return;
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.closeNotified = true;
        notes.push_back(MakeNote(c, kFdClose, r == 0 ? 0 : SocketErrorFromErrno(errno)));
        return;
    }
}

}  // namespace

// Holds mapM just for the look-up; the shared pointer then keeps the core alive while its own lock
// is taken. The state is checked afresh under that lock, because the event may be older than the
// last change.
void Reactor::Impl::Handle(uint64_t token, uint32_t ev) {
    std::shared_ptr<SocketCore> c;
    {
        std::lock_guard<std::mutex> lk(mapM);
        auto it = cores.find(token);
        if (it == cores.end()) return;
        c = it->second;
    }
    Notes notes;
    {
        std::lock_guard<std::mutex> lk(c->m);
        if (c->token != token || c->fd < 0) return;  // closed (and maybe reopened) meanwhile
        // The one-shot registration is now spent. Without this reset Rearm could find the wanted
        // mask equal to the old one, skip the system call and leave the socket silent.
        c->armed = 0;
        switch (c->state) {
        case SockState::Connecting:
            if (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
                int err = 0;
                socklen_t len = sizeof err;
                if (::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                if (err == 0) {
                    c->state = SockState::Connected;
                    c->readWanted = true;
                    c->writeQueued = true;
                    notes.push_back(MakeNote(*c, kFdConnect, 0));
                    notes.push_back(MakeNote(*c, kFdWrite, 0));
                } else {
                    // Back to Created, for which WantedEvents returns 0, so the failed socket is
                    // not armed again.
                    c->state = SockState::Created;
                    notes.push_back(MakeNote(*c, kFdConnect, SocketErrorFromErrno(err)));
                }
            }
            break;
        case SockState::Listening:
            if ((ev & (EPOLLIN | EPOLLERR | EPOLLHUP)) && c->acceptWanted && !c->acceptQueued) {
                // The pair allows one accept notice at a time: a listener is not armed again until
                // acceptWanted is set and acceptQueued cleared.
                c->acceptQueued = true;
                c->acceptWanted = false;
                notes.push_back(MakeNote(*c, kFdAccept, 0));
            }
            break;
        case SockState::Connected:
            if ((ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && c->readWanted && !c->readQueued &&
                !c->closeNotified && c->reader) {
                ReadToReader(*c, notes);
            } else if ((ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && c->readWanted && !c->readQueued &&
                       !c->closeNotified) {
                // Data still unread is reported before the close, as the platform does.
                char b;
                // Peeking tells data, an orderly close and an error apart while leaving the byte
                // for the owner's own Receive.
                ssize_t r = ::recv(c->fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
                if (r > 0) {
                    c->readQueued = true;
                    c->readWanted = false;
                    notes.push_back(MakeNote(*c, kFdRead, 0));
                } else if (r == 0) {
                    c->closeNotified = true;
                    notes.push_back(MakeNote(*c, kFdClose, 0));
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    c->closeNotified = true;
                    notes.push_back(MakeNote(*c, kFdClose, SocketErrorFromErrno(errno)));
                }
            }
            // Separate from the read branch, since one event can carry both directions.
            if ((ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)) && c->writeWanted && !c->writeQueued) {
                c->writeWanted = false;
                c->writeQueued = true;
                notes.push_back(MakeNote(*c, kFdWrite, 0));
            }
            break;
        default:
            break;
        }
        Reactor::Get().Rearm(*c);
    }
    // Posted once the core's lock is released, so PostMessage does not run under it.
    Reactor::Post(notes);
}

void Reactor::Impl::ResolverLoop() {
    for (;;) {
        Job j;
        {
            std::unique_lock<std::mutex> lk(resM);
            resCv.wait(lk, [&] { return resStop || !jobs.empty(); });
            // Tested before the queue, so stopping does not wait for the remaining jobs.
            if (resStop) return;
            j = std::move(jobs.front());
            jobs.pop_front();
        }
        sockaddr_in addr{};
        // Runs with no lock held, because a name server may take seconds to answer. Names are
        // looked up one at a time, so a slow one delays those behind it.
        int err = ResolveIPv4(j.host, j.port, addr, false);
        auto c = j.core.lock();
        if (!c) continue;
        Notes notes;
        {
            std::lock_guard<std::mutex> lk(c->m);
            // The socket may have been closed or reused during the look-up; connecting it now
            // would act on the wrong connection.
            if (c->token != j.token || c->state != SockState::Resolving) continue;
            if (err != 0) {
                c->state = SockState::Created;
                notes.push_back(MakeNote(*c, kFdConnect, err));
            } else {
                Reactor::Get().StartConnect(*c, addr, notes);
            }
        }
        Reactor::Post(notes);
    }
}

// Returns 0 or a WSA error code. Family and port are filled in even on failure, so `out` counts
// only when 0 comes back.
int ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out, bool numericOnly) {
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (host.empty()) return WSAEINVAL;
    if (::inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return 0;
    // Tells the caller that the host is a name and needs a look-up that may block.
    if (numericOnly) return WSAEWOULDBLOCK;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int g = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (g != 0) return SocketErrorFromGai(g);
    // Stands if the list holds no usable IPv4 entry; otherwise the first such entry wins.
    int err = WSANO_DATA;
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
            out.sin_addr = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr;
            err = 0;
            break;
        }
    }
    ::freeaddrinfo(res);
    return err;
}

}  // namespace pf::detail

namespace pf {

// The release store pairs with the acquire load in Loop, so the reactor sees the object's fields
// filled in. A round already under way still finishes with the former object, even after null is
// set.
void SetReactorRoundHooks(const ReactorRoundHooks* hooks) { detail::g_roundHooks.store(hooks, std::memory_order_release); }

}  // namespace pf
