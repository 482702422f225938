/*
 * Holds the three request queues, one per target, and the functions that fill them. Each queue is
 * a ring of fixed slots: requests join at tail_ and leave at head_, and count_ tells a full ring
 * from an empty one. The queue's own methods take no lock, so the send functions below hold the
 * queue's Lock() around them. A frame is turned into a request, matched to its queue by target,
 * stored, numbered if it asks for prints history, and the sender is woken.
 */
#include "net/SendQueue.h"

#include "net/PrintsHistoryLedger.h"

#include <algorithm>
#include <cstring>

CSendQueue g_MainSendQueue;
CSendQueue g_OptionSendQueue;
CSendQueue g_ChartSendQueue;

// Auto-reset: several Set calls before a wait release it only once, so whoever waits must look
// through the queues rather than expect one request per wake.
pf::Event& SenderWakeEvent() {
    static pf::Event wake(pf::Event::ResetMode::Auto, false);
    return wake;
}

void WakeSender() { SenderWakeEvent().Set(); }

COrderTag COrderTag::Make(char kind, uint64_t epoch, std::string_view orderId) {
    static std::atomic<uint64_t> serials{0};
    COrderTag tag;
    // Serials start at 1, so a made tag never carries 0. Relaxed order is enough because only
    // uniqueness matters.
    tag.serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    tag.kind = kind;
    tag.epoch = epoch;
    // A longer order id is cut to kIdChars; the terminator takes the byte after them.
    const size_t n = std::min(orderId.size(), kIdChars);
    std::memcpy(tag.orderId, orderId.data(), n);
    tag.orderId[n] = '\0';
    return tag;
}

// The request must already have passed Valid, since its length is trusted for the copy. Bytes of
// text past length are left over from the slot's earlier use.
void CSendQueue::Store(CSendSlot& slot, const CServerRequest& r, int target, const COrderTag& order) {
    slot.length = r.length;
    std::memcpy(slot.text, r.text, static_cast<size_t>(r.length));
    slot.target = static_cast<int16_t>(target);
    slot.order = order;
}

int CSendQueue::Push(const CServerRequest& request, int target, const COrderTag& order) {
    const int count = count_.load(std::memory_order_relaxed);
    if (!Valid(request) || count >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    Store(slots_[tail_], request, target, order);
    tail_ = (tail_ + 1) % kCapacity;
    count_.store(count + 1, std::memory_order_release);
    WakeSender();
    return 1;
}

// Removes whatever is at the head now. If a PushFront came between Peek and Pop, the new request
// would go and the peeked one would stay.
int CSendQueue::Pop() {
    const int count = count_.load(std::memory_order_relaxed);
    if (count <= 0) return 0;
    head_ = (head_ + 1) % kCapacity;
    count_.store(count - 1, std::memory_order_release);
    return 1;
}

int CSendQueue::Peek(CSendSlot& out) const {
    if (count_.load(std::memory_order_relaxed) <= 0) return 0;
    const CSendSlot& s = slots_[head_];
    out.length = s.length;
    std::memcpy(out.text, s.text, static_cast<size_t>(s.length));
    out.target = s.target;
    out.order = s.order;
    return 1;
}

int CSendQueue::PushFront(const CServerRequest& request) {
    if (!Valid(request)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    const int count = count_.load(std::memory_order_relaxed);
    if (count < kCapacity) {
        // Adding kCapacity first keeps the index from going negative: a head of 0 steps back to
        // kCapacity - 1.
        head_ = (head_ + kCapacity - 1) % kCapacity;
        count_.store(count + 1, std::memory_order_release);
    } else {
        dropped_.fetch_add(1, std::memory_order_relaxed);  // the oldest request gives way
    }
    Store(slots_[head_], request, request.target, {});
    WakeSender();
    return 1;
}

namespace {
bool SameBytes(const CSendSlot& s, const CServerRequest& r) {
    // Lengths are compared first, as the bytes past them mean nothing. Target and order tag play
    // no part in the match.
    return s.length == r.length && std::memcmp(s.text, r.text, static_cast<size_t>(s.length)) == 0;
}
}  // namespace

bool CSendQueue::Holds(const CServerRequest& request) const {
    const int count = count_.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        const CSendSlot& s = slots_[(head_ + i) % kCapacity];
        if (SameBytes(s, request)) return true;
    }
    return false;
}

// Takes out every queued copy, then puts one at the front: A X B X becomes A B, then X A B.
// Closing the gaps first frees room, so a full queue loses its oldest request only when it held no
// copy.
int CSendQueue::MoveToFront(const CServerRequest& request) {
    if (!Valid(request)) return PushFront(request);
    const int count = count_.load(std::memory_order_relaxed);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const CSendSlot& s = slots_[(head_ + i) % kCapacity];
        if (SameBytes(s, request)) continue;
        // kept never passes i, so a slot is overwritten only after it has been read.
        if (kept != i) slots_[(head_ + kept) % kCapacity] = s;
        ++kept;
    }
    if (kept != count) {
        tail_ = (head_ + kept) % kCapacity;
        count_.store(kept, std::memory_order_release);
    }
    return PushFront(request);
}

// Takes out the tagged orders of earlier epochs and returns their tags in queue order. With epoch
// 3, an order of epoch 2 goes, while one of epoch 3 and any request of kind 0 stay, in their old
// order.
std::vector<COrderTag> CSendQueue::TakeOrdersBefore(uint64_t epoch) {
    std::vector<COrderTag> taken;
    const int count = count_.load(std::memory_order_relaxed);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const CSendSlot& s = slots_[(head_ + i) % kCapacity];
        if (s.order.kind != 0 && s.order.epoch < epoch) {
            taken.push_back(s.order);
            continue;
        }
        if (kept != i) slots_[(head_ + kept) % kCapacity] = s;
        ++kept;
    }
    if (kept != count) {
        tail_ = (head_ + kept) % kCapacity;
        count_.store(kept, std::memory_order_release);
        staleOrders_.fetch_add(taken.size(), std::memory_order_relaxed);
    }
    return taken;
}

CSendQueue* SendQueueFor(int target) {
    switch (target) {
    case kTargetMain: return &g_MainSendQueue;
    case kTargetOption: return &g_OptionSendQueue;
    case kTargetChart: return &g_ChartSendQueue;
    default: return nullptr;
    }
}

namespace {

// Under the queue's lock, so that a prints-history request's number is its place in the queue.
bool PushNumbered(CSendQueue& q, const CServerRequest& request, uint64_t* historyNumber) {
    // Numbering comes after a successful push. A refused request that took a number would get no
    // end row, and the answers to later requests would be matched to the wrong numbers.
    if (q.Push(request, request.target) != 1) return false;
    if (const auto key = PrintsHistoryRequestOf(request.Frame(), request.target)) {
        const uint64_t number = NotePrintsHistoryRequest(key->server, key->symbol);
        if (historyNumber != nullptr) *historyNumber = number;
    }
    return true;
}

}  // namespace

bool SendToServer(CServerRequest request) {
    CSendQueue* q = SendQueueFor(request.target);
    if (!q) return false;
    pf::CsGuard guard(q->Lock());
    return PushNumbered(*q, request, nullptr);
}

bool SendFrameToServer(std::string_view frame, int target) {
    auto r = CServerRequest::Make(frame, target);
    if (!r) return false;
    return SendToServer(*r);
}

std::optional<uint64_t> SendPrintsHistoryRequest(std::string_view frame, int target) {
    auto r = CServerRequest::Make(frame, target);
    CSendQueue* q = SendQueueFor(target);
    // Checked before the push, so that success always fills in number. Failure needs nullopt
    // because 0 is a real number, that of a symbol's first request.
    if (!r || q == nullptr || !PrintsHistoryRequestOf(r->Frame(), target)) return std::nullopt;
    uint64_t number = 0;
    pf::CsGuard guard(q->Lock());
    if (!PushNumbered(*q, *r, &number)) return std::nullopt;
    return number;
}

bool SendOrderFrameToServer(std::string_view frame, const COrderTag& order) {
    auto r = CServerRequest::Make(frame, kTargetMain);
    if (!r) return false;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    // Pushed directly, since PushNumbered has no way to pass the order tag on.
    return g_MainSendQueue.Push(*r, kTargetMain, order) == 1;
}

bool SendFrameToServerOnce(std::string_view frame, int target) {
    auto r = CServerRequest::Make(frame, target);
    CSendQueue* queue = SendQueueFor(target);
    if (!r || queue == nullptr) return false;
    pf::CsGuard guard(queue->Lock());
    // Search and push share one lock, or two threads could both find the frame absent and queue it
    // twice. A frame already popped is not seen here and is queued again.
    if (queue->Holds(*r)) return true;
    return PushNumbered(*queue, *r, nullptr);
}
