#pragma once
// The three bounded send queues. Any thread pushes (SendToServer); the sender thread peeks,
// sends outside the lock and pops only after a successful send, so nothing pushed in the
// meantime is lost. A request that finds its queue full is dropped and counted. Every stored
// request sets the sender's wake event, on which the sender sleeps while it has nothing to do.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "net/ServerFrame.h"
#include "net/ZeroedSlots.h"
#include "platform/threads/CriticalSection.h"
#include "platform/threads/Event.h"

// An order, cancel or change remembers the main server's connection it was let out on: it
// goes on that connection or not at all, never on a later one after a new log-in.
struct COrderTag {
    static constexpr size_t kIdChars = 35;
    char kind = 0;          // 0 not an order; 'N' a new order, 'A' a cancel, 'R' a cancel-replace,
                            // 'W' an alert's set, change or delete (no working order to mark)
    uint64_t epoch = 0;     // ConnectEpoch(ServerConnection::Main) when it was let out
    char orderId[kIdChars + 1] = {};
    uint64_t serial = 0;    // this request's own identity, never 0 and never reused: requests of
                            // one kind and id may be reported in another order than they were made

    static COrderTag Make(char kind, uint64_t epoch, std::string_view orderId);
};

// Every kind a tagged request may carry. A request of each kind that a lost connection takes
// unsent has its own outcome (ITradeEngineService::OnOrdersNotSent); a new kind goes here first.
inline constexpr char kOrderTagKinds[] = {'N', 'A', 'R', 'W'};

struct CSendSlot {
    int16_t length = 0;
    char text[kMaxRequestLength] = {};
    int16_t target = 0;
    COrderTag order;
};

class CSendQueue {
public:
    static constexpr int kCapacity = 5000;

    CSendQueue() = default;
    virtual ~CSendQueue() = default;
    CSendQueue(const CSendQueue&) = delete;
    CSendQueue& operator=(const CSendQueue&) = delete;

    // The queue's lock; Push, Pop, Peek and PushFront expect the caller to hold it.
    pf::CriticalSection& Lock() { return lock_; }

    // 1 when stored; 0 when kCapacity requests are held or the request is malformed (length
    // outside 1..2048), counted in DroppedCount.
    int Push(const CServerRequest& request, int target, const COrderTag& order = {});
    // 1 when the oldest request was removed, 0 when empty.
    int Pop();
    // 1 and a copy of the oldest request, 0 when empty. The request stays.
    int Peek(CSendSlot& out) const;
    // Puts a request ahead of all others. On a full queue it takes the oldest one's place,
    // which is lost (and counted). 0 only for a malformed request.
    int PushFront(const CServerRequest& request);
    // PushFront, after taking out every queued copy of the same bytes: the one request that
    // must lead a new connection goes once, whoever queued it first.
    int MoveToFront(const CServerRequest& request);
    // True when a request of the same bytes waits.
    bool Holds(const CServerRequest& request) const;
    // Takes out every order request let out on a connection before `epoch` (all of them for
    // UINT64_MAX) and returns their tags, oldest first; counted in StaleOrderCount.
    std::vector<COrderTag> TakeOrdersBefore(uint64_t epoch);

    // Read without the lock (a hint for the sender's loop).
    int Count() const { return count_.load(std::memory_order_acquire); }
    uint64_t DroppedCount() const { return dropped_.load(std::memory_order_relaxed); }
    uint64_t StaleOrderCount() const { return staleOrders_.load(std::memory_order_relaxed); }

private:
    static bool Valid(const CServerRequest& r) { return r.length > 0 && r.length <= kMaxRequestLength; }
    static void Store(CSendSlot& slot, const CServerRequest& r, int target, const COrderTag& order);

    pf::CriticalSection lock_;
    int head_ = 0;
    int tail_ = 0;
    CZeroedSlots<CSendSlot> slots_ = MakeZeroedSlots<CSendSlot>(kCapacity);
    std::atomic<int> count_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> staleOrders_{0};
};

extern CSendQueue g_MainSendQueue;    // target 1
extern CSendQueue g_OptionSendQueue;  // target 2
extern CSendQueue g_ChartSendQueue;   // target 3

// Auto reset; set when a request is stored in any queue and by WakeSender. The sender waits on it.
pf::Event& SenderWakeEvent();
// Makes the sender look at its queues and connections again (a connection became usable).
void WakeSender();

// The queue of a target (1, 2 or 3), or nullptr.
CSendQueue* SendQueueFor(int target);

// Queues `request` for its target under that queue's lock. Callable from any thread.
// false when the target is unknown or the request was dropped.
bool SendToServer(CServerRequest request);
// The same for a composed frame.
bool SendFrameToServer(std::string_view frame, int target);
// An order frame for the main server, tagged with the connection it was let out on.
bool SendOrderFrameToServer(std::string_view frame, const COrderTag& order);
// As SendFrameToServer, unless the same bytes already wait in the target's queue (true then).
bool SendFrameToServerOnce(std::string_view frame, int target);
// A prints-history request ("T0", "T1", "T2"): its number among the symbol's requests to that
// server (net/PrintsHistoryLedger.h), or nullopt when it was not queued. Every other send path
// numbers such a request too.
std::optional<uint64_t> SendPrintsHistoryRequest(std::string_view frame, int target);
