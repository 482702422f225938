#pragma once
// The quote-exchange service: outside programs on this machine connect to a service and
// topic, request items, and hold advise loops (hot links) that the owner feeds by posting
// advises. It listens on a local socket in a folder only the user can open (0700, the
// socket 0600), and refuses peers of another user.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dde/DdeString.h"
#include "platform/dde/DdeTable.h"
#include "platform/dde/DdeWire.h"

namespace pf {

class Thread;

struct DdeData {
    DdeFormat format = DdeFormat::Text;
    std::string bytes;

    static DdeData Text(std::string s) { return {DdeFormat::Text, std::move(s)}; }
    static DdeData FromTable(const Table& t) { return {DdeFormat::Table, EncodeTable(t)}; }
};

// The data in the format a client asked for: tables become tab/CR LF text and text becomes
// a table of string cells. None when a table block does not decode.
std::optional<std::string> ConvertDdeData(const DdeData& data, DdeFormat want);

// One service's answers. Every call runs on the service thread.
class DdeServiceHandler {
public:
    virtual ~DdeServiceHandler() = default;
    virtual bool OnConnect(const StringHandle& topic) = 0;
    // Starting an advise loop on (topic, item) in a format; false refuses it.
    virtual bool OnAdviseStart(const StringHandle& topic, const StringHandle& item, DdeFormat format) = 0;
    // Each accepted start gets one stop: on UNADVISE, on disconnect, on Stop or unregister.
    virtual void OnAdviseStop(const StringHandle& topic, const StringHandle& item) {}
    // The data pushed for an advised item; asked once per posted round and format. None
    // pushes nothing.
    virtual std::optional<DdeData> OnAdviseData(const StringHandle& topic, const StringHandle& item, DdeFormat format) {
        return std::nullopt;
    }
    // A one-off request; by default the same data as an advise.
    virtual std::optional<DdeData> OnRequest(const StringHandle& topic, const StringHandle& item, DdeFormat format) {
        return OnAdviseData(topic, item, format);
    }
    virtual void OnDisconnect(const StringHandle& topic) {}
};

struct DdeServerOptions {
    std::string socketPath;           // empty: DefaultDdeSocketPath()
    uint32_t adviseIntervalMs = 1000; // pushes of one item at most this often
    size_t maxClients = 64;
    size_t maxAdvisesPerClient = 4096;
    size_t maxQueuedBytesPerClient = 8u << 20;  // a client that reads no more is dropped
};

class DdeServer {
public:
    DdeServer();
    ~DdeServer();  // Stop()
    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    // Prepares the folder (created 0700, or tightened to 0700 when ours; refused when it is
    // someone else's or not a folder), replaces a stale socket (refuses when a live service
    // answers on it or the path is not a socket) and starts the service thread.
    bool Start(const DdeServerOptions& options, std::string* error);
    // Ends every conversation (handlers hear their stops), removes the socket, joins.
    void Stop();
    bool Running() const;
    const std::string& SocketPath() const { return path_; }

    // Any thread. Service names are compared without regard to case; false when taken.
    bool RegisterService(std::string_view name, std::shared_ptr<DdeServiceHandler> handler);
    // Ends the service's conversations (on the service thread) and forgets it.
    void UnregisterService(std::string_view name);

    // Any thread: the clients holding an advise loop on (topic, item), in any service, get
    // new data at the next round. Posts within one interval are pushed once.
    void PostAdvise(const StringHandle& topic, const StringHandle& item);
    void SetAdviseInterval(uint32_t ms);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<Thread> thread_;
    std::string path_;
};

}  // namespace pf
