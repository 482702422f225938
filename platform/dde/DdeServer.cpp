/*
 * Serves named data items over a Unix socket to clients of the same user. Start prepares the
 * folder and socket and launches one thread; Loop accepts, reads, calls handlers and sends on that
 * thread alone, so a Conn needs no lock. Other threads change the lists in State under lock, or
 * the atomic interval, and wake the loop through a pipe when it must react. A request goes from
 * Read to HandleLine, its answer through Queue to Flush. PostAdvise just notes what changed;
 * FlushAdvises later fetches the value and pushes it.
 */
#include "platform/dde/DdeServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/threads/Thread.h"

namespace pf {

namespace {

using Clock = std::chrono::steady_clock;

// One advise loop of a client. Item and format together identify it, so a client may advise the
// same item once in each format.
struct Advise {
    StringHandle item;
    std::string name;  // the client's spelling, echoed in its pushes
    DdeFormat format;
};

// State of one client. Setting dead does not close anything yet: the loop calls Close at the end
// of its round, and fd == -1 then marks the entry for removal. The shared handler stays alive for
// the conversation even after its service is unregistered.
struct Conn {
    int fd = -1;
    std::string in;
    std::string out;
    bool connected = false;
    bool closing = false;  // close once `out` is sent
    bool dead = false;     // close now
    StringHandle service;
    StringHandle topic;
    std::shared_ptr<DdeServiceHandler> handler;
    std::vector<Advise> advises;
};

std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// Data already in the wanted format is returned unchanged. Table bytes that cannot be decoded give
// none; the way from text to a table has no failure case here.
std::optional<std::string> ConvertDdeData(const DdeData& data, DdeFormat want) {
    if (data.format == want) return data.bytes;
    if (want == DdeFormat::Text) {
        auto t = DecodeTable(data.bytes);
        if (!t) return std::nullopt;
        return TableToText(*t);
    }
    return EncodeTable(TextToTable(data.bytes));
}

// Shared by DdeServer and the thread's function. The destructor closes the listening socket and
// the pipe, which also cleans up when Start gives up halfway.
struct DdeServer::State {
    DdeServerOptions opt;
    std::string path;
    ino_t inode = 0;
    int listenFd = -1;
    int wakeR = -1;
    int wakeW = -1;
    // Atomic because SetAdviseInterval stores it from outside while the loop reads it.
    std::atomic<uint32_t> interval{1000};

    std::mutex lock;  // guards the three below
    std::unordered_map<StringHandle, std::shared_ptr<DdeServiceHandler>, StringHandleHash> services;
    std::vector<std::pair<StringHandle, StringHandle>> pending;
    // Services unregistered since the last round, whose conversations the loop still has to end.
    std::vector<StringHandle> dropped;

    // Service thread only.
    std::vector<std::unique_ptr<Conn>> conns;
    Clock::time_point lastFlush{};

    ~State() {
        for (int fd : {listenFd, wakeR, wakeW})
            if (fd >= 0) ::close(fd);
    }

    void Wake() const {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeW, &b, 1);  // a full pipe is already a wake-up
    }

    // Sends at once as much as the socket takes; the rest waits in out until poll reports room.
    void Queue(Conn& c, const std::string& bytes) {
        if (c.dead) return;
        // The limit counts the waiting bytes and the new ones together: with 900 waiting and a
        // limit of 1000, 100 more are accepted and 101 end the connection.
        if (c.out.size() + bytes.size() > opt.maxQueuedBytesPerClient) {
            c.dead = true;  // it stopped reading; keeping its backlog would grow without end
            return;
        }
        c.out += bytes;
        Flush(c);
    }

    void Flush(Conn& c) {
        while (!c.out.empty() && !c.dead) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket is full for now. What remains in out makes Loop ask for POLLOUT,
                // which leads back here.
                return;
            } else {
                c.dead = true;
            }
        }
    }

    void EndConversation(Conn& c) {
        if (!c.handler) return;
        // Both members are emptied before the handler is called, so a second call for the same
        // Conn returns at once. The handler hears an OnAdviseStop for each loop still running
        // first, then OnDisconnect.
        auto handler = std::move(c.handler);
        std::vector<Advise> advises = std::move(c.advises);
        c.advises.clear();
        for (const Advise& a : advises) handler->OnAdviseStop(c.topic, a.item);
        if (c.connected) handler->OnDisconnect(c.topic);
        c.connected = false;
    }

    void Close(Conn& c) {
        EndConversation(c);
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
    }

    // Takes a line without its '\n' and queues one answer. A conversation must begin with a
    // successful Connect; other verbs before it get a STATE error. The handler is called without
    // holding lock, so it may call PostAdvise, which takes that lock itself.
    void HandleLine(Conn& c, std::string_view line) {
        std::string why;
        const auto req = ParseDdeRequest(line, &why);
        if (!req) return Queue(c, FormatDdeError("BADREQ", why));
        if (req->verb == DdeRequest::Verb::Connect) {
            if (c.connected) return Queue(c, FormatDdeError("STATE", "already connected"));
            const StringHandle service = StringHandle::Create(req->name);
            std::shared_ptr<DdeServiceHandler> handler;
            {
                std::lock_guard<std::mutex> l(lock);
                auto it = services.find(service);
                // The copy keeps the handler alive if another thread unregisters the service right
                // after the lock is released.
                if (it != services.end()) handler = it->second;
            }
            if (!handler) return Queue(c, FormatDdeError("NOSERVICE", "no such service"));
            const StringHandle topic = StringHandle::Create(req->topic);
            // The Conn is not changed until the handler agrees, so a refused client can try
            // another service or topic on the same socket.
            if (!handler->OnConnect(topic)) return Queue(c, FormatDdeError("REFUSED", "topic refused"));
            c.connected = true;
            c.service = service;
            c.topic = topic;
            c.handler = std::move(handler);
            return Queue(c, "OK\n");
        }
        if (!c.connected) return Queue(c, FormatDdeError("STATE", "not connected"));
        const StringHandle item = StringHandle::Create(req->name);
        switch (req->verb) {
            case DdeRequest::Verb::Request: {
                const DdeFormat f = req->format.value_or(DdeFormat::Text);
                const auto data = c.handler->OnRequest(c.topic, item, f);
                // The handler may answer in a format other than the one asked for; the conversion
                // evens that out. No data, a failed conversion and an oversized result all become
                // NODATA.
                const auto bytes = data ? ConvertDdeData(*data, f) : std::nullopt;
                if (!bytes || bytes->size() > kMaxDdeData) return Queue(c, FormatDdeError("NODATA", "no data"));
                return Queue(c, FormatDdeData(false, req->name, f, *bytes));
            }
            case DdeRequest::Verb::Advise: {
                const DdeFormat f = req->format.value_or(DdeFormat::Text);
                // Repeating an advise is answered with OK but not reported to the handler, so one
                // OnAdviseStart matches one later OnAdviseStop.
                for (const Advise& a : c.advises)
                    if (a.item == item && a.format == f) return Queue(c, "OK\n");
                if (c.advises.size() >= opt.maxAdvisesPerClient)
                    return Queue(c, FormatDdeError("LIMIT", "too many advise loops"));
                if (!c.handler->OnAdviseStart(c.topic, item, f)) return Queue(c, FormatDdeError("REFUSED", "advise refused"));
                c.advises.push_back({item, req->name, f});
                return Queue(c, "OK\n");
            }
            case DdeRequest::Verb::Unadvise: {
                std::vector<Advise> stopped;
                // Moves the loops to be stopped to the end. Without a format in the request both
                // formats of the item match, and the handler gets one OnAdviseStop for each.
                auto keep = std::partition(c.advises.begin(), c.advises.end(), [&](const Advise& a) {
                    return !(a.item == item && (!req->format || a.format == *req->format));
                });
                stopped.assign(keep, c.advises.end());
                c.advises.erase(keep, c.advises.end());
                if (stopped.empty()) return Queue(c, FormatDdeError("NOADVISE", "no such advise loop"));
                for (const Advise& a : stopped) c.handler->OnAdviseStop(c.topic, a.item);
                return Queue(c, "OK\n");
            }
            case DdeRequest::Verb::Connect: break;
        }
    }

    // Reads until the socket is drained, handling complete lines as they appear and leaving an
    // unfinished one in c.in for the next call. End of stream marks the Conn dead, and a last line
    // without '\n' is dropped.
    void Read(Conn& c) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n == 0) {
                c.dead = true;
                return;
            }
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) c.dead = true;
                return;
            }
            c.in.append(buf, static_cast<size_t>(n));
            size_t start = 0;
            for (size_t nl; !c.closing && !c.dead && (nl = c.in.find('\n', start)) != std::string::npos; start = nl + 1) {
                // Leaves an overlong line in the buffer, where the length test after the loop
                // finds it and answers TOOLONG.
                if (nl - start >= kMaxDdeLine) break;
                HandleLine(c, std::string_view(c.in).substr(start, nl - start));
            }
            // Removes the handled lines in one go. From "ab\ncd\ne" the loop takes "ab" and "cd",
            // start is then 6, and "e" remains.
            c.in.erase(0, start);
            if (c.closing || c.dead) return;
            const size_t nl = c.in.find('\n');
            if ((nl == std::string::npos ? c.in.size() : nl) >= kMaxDdeLine) {
                // An endless line: say why and hang up; nothing more of it is read.
                c.in.clear();
                Queue(c, FormatDdeError("TOOLONG", "request line too long"));
                c.closing = true;
                return;
            }
        }
    }

    void Accept() {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            ucred cred{};
            socklen_t len = sizeof cred;
            // A peer running as another user, or one above the client limit, is closed without an
            // answer.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid() ||
                conns.size() >= opt.maxClients) {
                ::close(fd);
                continue;
            }
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            conns.push_back(std::move(c));
        }
    }

    // Pushes the current value of each posted item to the conversations that advise it. A post
    // names no service, so if two services have conversations on the same topic, both handlers are
    // asked.
    void FlushAdvises() {
        std::vector<std::pair<StringHandle, StringHandle>> round;
        {
            std::lock_guard<std::mutex> l(lock);
            // Taking the whole list lets go of the lock before handlers run; what they post
            // meanwhile lands in the emptied list and waits for a later flush.
            round.swap(pending);
        }
        lastFlush = Clock::now();
        std::vector<std::pair<StringHandle, StringHandle>> seen;
        for (const auto& ti : round) {
            if (std::find(seen.begin(), seen.end(), ti) != seen.end()) continue;
            seen.push_back(ti);
            struct Cached {
                DdeServiceHandler* handler;
                DdeFormat format;
                std::optional<DdeData> data;
            };
            // One answer for each handler and format, valid for this item in this round: three
            // clients advising it as text cost one OnAdviseData call. An answer of none is
            // remembered too.
            std::vector<Cached> cache;
            for (auto& cp : conns) {
                Conn& c = *cp;
                if (!c.connected || c.dead || !(c.topic == ti.first)) continue;
                for (size_t k = 0; k < c.advises.size(); ++k) {
                    const Advise a = c.advises[k];
                    if (!(a.item == ti.second) || !c.handler) continue;
                    auto it = std::find_if(cache.begin(), cache.end(), [&](const Cached& x) {
                        return x.handler == c.handler.get() && x.format == a.format;
                    });
                    if (it == cache.end()) {
                        cache.push_back({c.handler.get(), a.format, c.handler->OnAdviseData(ti.first, ti.second, a.format)});
                        it = cache.end() - 1;
                    }
                    if (!it->data) continue;
                    const auto bytes = ConvertDdeData(*it->data, a.format);
                    if (bytes && bytes->size() <= kMaxDdeData) Queue(c, FormatDdeData(true, a.name, a.format, *bytes));
                }
            }
        }
    }

    // One round waits in poll, empties the wake-up pipe, marks the clients of dropped services,
    // serves the sockets, flushes advises when due, and finally closes dead connections. Handlers
    // run inside the round, so a slow one delays all clients.
    void Loop(const StopToken& stop) {
        while (!stop.StopRequested()) {
            int timeout = 1000;
            {
                std::lock_guard<std::mutex> l(lock);
                if (!pending.empty()) {
                    const auto due = lastFlush + std::chrono::milliseconds(interval.load());
                    const auto now = Clock::now();
                    // Rounded up so that poll does not return too early: with 699.8 ms left it
                    // waits 700. Cutting 0.4 ms down to 0 would make the loop spin until the time
                    // is reached.
                    timeout = due <= now ? 0
                                         : static_cast<int>(
                                               std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
                }
            }
            std::vector<pollfd> fds;
            fds.push_back({wakeR, POLLIN, 0});
            fds.push_back({listenFd, POLLIN, 0});
            // A closing connection is no longer polled for input; its unread bytes would otherwise
            // wake poll again and again.
            for (auto& c : conns)
                fds.push_back({c->fd, static_cast<short>((c->closing ? 0 : POLLIN) | (c->out.empty() ? 0 : POLLOUT)), 0});
            const int n = ::poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR) break;
            if (fds[0].revents & POLLIN) {
                char buf[256];
                // The pipe is emptied completely, so many wake-ups cost one round. This comes
                // before the lists are read: a change made after that leaves a new byte and starts
                // another round.
                while (::read(wakeR, buf, sizeof buf) > 0) {
                }
            }
            std::vector<StringHandle> gone;
            {
                std::lock_guard<std::mutex> l(lock);
                gone.swap(dropped);
            }
            // Marked before the sockets are served, so no further request reaches the handler of a
            // dropped service. Close still tells it about the stops and the disconnect.
            for (auto& c : conns)
                if (c->connected && std::find(gone.begin(), gone.end(), c->service) != gone.end()) c->dead = true;
            if (fds[1].revents & POLLIN) Accept();
            // Accept may have appended to conns, but fds still has its old size. Entry i belongs
            // to conns[i - 2] because nothing is removed before the end of the round; new clients
            // are polled from the next round on.
            for (size_t i = 2; i < fds.size(); ++i) {
                Conn& c = *conns[i - 2];
                if (fds[i].revents & (POLLERR | POLLNVAL)) c.dead = true;
                // A hang-up is read as well, since requests may still be waiting in front of the
                // end of the stream.
                if (!c.dead && (fds[i].revents & (POLLIN | POLLHUP)) && !c.closing) Read(c);
                if (!c.dead && (fds[i].revents & POLLOUT)) Flush(c);
                // The last error text gets its chance to go out; when it is sent, or the client
                // has gone, the connection ends.
                if (!c.dead && c.closing && (c.out.empty() || (fds[i].revents & POLLHUP))) c.dead = true;
            }
            bool due = false;
            {
                std::lock_guard<std::mutex> l(lock);
                due = !pending.empty() &&
                      Clock::now() >= lastFlush + std::chrono::milliseconds(interval.load());
            }
            if (due) FlushAdvises();
            for (auto& c : conns)
                if (c->dead) Close(*c);
            conns.erase(std::remove_if(conns.begin(), conns.end(), [](const auto& c) { return c->fd < 0; }), conns.end());
        }
        // On a stop the remaining conversations end here, on the service thread, so handlers get
        // their closing calls before Join returns in Stop.
        for (auto& c : conns) Close(*c);
        conns.clear();
    }
};

DdeServer::DdeServer() = default;

DdeServer::~DdeServer() { Stop(); }


// Builds everything in a local State and hands it to the members at the very end, so a failed
// Start leaves the object stopped and it can be called again. Once bind has created the socket
// file, the failure paths below remove it.
bool DdeServer::Start(const DdeServerOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (state_) return fail("already started");
    auto st = std::make_shared<State>();
    st->opt = options;
    st->interval.store(options.adviseIntervalMs);
    st->path = options.socketPath.empty() ? DefaultDdeSocketPath() : options.socketPath;
    const std::string& path = st->path;
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return fail("socket path too long: " + path);

    const size_t slash = path.rfind('/');
    // "dde.sock" gives ".", "/dde.sock" gives "/" and "/run/x/dde.sock" gives "/run/x". mkdir
    // makes just this last level; its parent must exist.
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(Errno("cannot create", dir));
    struct stat ds {};
    // lstat looks at the entry itself, so a link to a folder is refused by the next test.
    if (::lstat(dir.c_str(), &ds) != 0) return fail(Errno("cannot read", dir));
    if (!S_ISDIR(ds.st_mode)) return fail(dir + " is not a folder");
    if (ds.st_uid != ::geteuid()) return fail(dir + " belongs to another user");
    // Any right for group or others is taken away: mode 0755 masked with 077 leaves 055, so the
    // folder is set to 0700.
    if ((ds.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return fail(Errno("cannot restrict", dir));

    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat ps {};
    if (::lstat(path.c_str(), &ps) == 0) {
        if (!S_ISSOCK(ps.st_mode)) return fail(path + " exists and is not a socket");
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A socket file outlives its process. If a connection succeeds, a service still listens
        // there; otherwise the file is taken as a leftover and removed, because bind fails on an
        // existing name.
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return fail("another service is listening on " + path);
        ::unlink(path.c_str());
    }
    st->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (st->listenFd < 0) return fail(Errno("cannot make a socket for", path));
    if (::bind(st->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(Errno("cannot bind", path));
    // The folder already keeps others out; the socket's own mode says the same.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(st->listenFd, 16) != 0) {
        ::unlink(path.c_str());
        return fail(Errno("cannot listen on", path));
    }
    // Remembered so that Stop can tell this socket file from one created later under the same
    // name.
    if (::lstat(path.c_str(), &ps) == 0) st->inode = ps.st_ino;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::unlink(path.c_str());
        return fail(Errno("cannot make a wake-up pipe for", path));
    }
    st->wakeR = pipeFds[0];
    st->wakeW = pipeFds[1];

    // The function holds its own reference to the State, so what Loop uses cannot disappear while
    // the function exists.
    auto thread = std::make_unique<Thread>([st](const StopToken& stop) { st->Loop(stop); }, "dde service");
    if (!thread->Start()) {
        ::unlink(path.c_str());
        return fail("cannot start the service thread");
    }
    thread_ = std::move(thread);
    path_ = path;
    state_ = std::move(st);
    return true;
}

bool DdeServer::Running() const { return state_ != nullptr; }

void DdeServer::Stop() {
    if (!state_) return;
    if (auto thread = std::move(thread_)) {
        // The stop request comes before the wake-up, so the woken loop finds it set. Join must
        // finish before state_ is reset below.
        thread->RequestStop();
        state_->Wake();
        thread->Join();
    }
    // Only our own socket goes; a later service may already have taken the name.
    struct stat ps {};
    if (::lstat(state_->path.c_str(), &ps) == 0 && ps.st_ino == state_->inode) ::unlink(state_->path.c_str());
    state_.reset();
}

// Works only between Start and Stop, and the services go away with the State, so they have to be
// registered again after a restart. A name already taken gives false and keeps its first handler.
bool DdeServer::RegisterService(std::string_view name, std::shared_ptr<DdeServiceHandler> handler) {
    if (!state_ || !handler || name.empty()) return false;
    std::lock_guard<std::mutex> l(state_->lock);
    return state_->services.emplace(StringHandle::Create(name), std::move(handler)).second;
}

// Returns without waiting for the service thread: new connects fail from here on, but running
// conversations end in the loop's next round, and the handler can still be called until then.
void DdeServer::UnregisterService(std::string_view name) {
    if (!state_) return;
    const StringHandle h = StringHandle::Create(name);
    {
        std::lock_guard<std::mutex> l(state_->lock);
        if (state_->services.erase(h) == 0) return;
        state_->dropped.push_back(h);
    }
    state_->Wake();
}

// Carries no value: the handler is asked for it at the flush, so clients get the value of that
// moment and not of the post. The wake-up lets the loop work out how long it still has to wait.
void DdeServer::PostAdvise(const StringHandle& topic, const StringHandle& item) {
    if (!state_ || !topic || !item) return;
    {
        std::lock_guard<std::mutex> l(state_->lock);
        // Many posts of one item within an interval are one push; the list stays small.
        if (std::find(state_->pending.begin(), state_->pending.end(), std::make_pair(topic, item)) ==
            state_->pending.end())
            state_->pending.emplace_back(topic, item);
    }
    state_->Wake();
}

void DdeServer::SetAdviseInterval(uint32_t ms) {
    if (state_) {
        state_->interval.store(ms);
        // The loop may be waiting in poll by the old interval; waking it makes a shorter one count
        // at once for posts already pending.
        state_->Wake();
    }
}

}  // namespace pf
