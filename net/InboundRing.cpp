#include "net/InboundRing.h"

#include <cstring>

#include "net/ServerFrame.h"
#include "platform/net/SocketWait.h"

CInboundRing g_InboundRing;
pf::CriticalSection g_InboundRingLock;

namespace {
std::atomic<bool> g_lossArmed{true};
}  // namespace

pf::WakeSignal& FrameLossSignal() {
    // Never destroyed: a receive path that notes a loss during exit still finds it.
    static pf::WakeSignal* signal = new pf::WakeSignal;
    return *signal;
}

void NoteFrameLoss() {
    if (!g_lossArmed.load(std::memory_order_relaxed)) return;
    if (g_lossArmed.exchange(false, std::memory_order_acq_rel)) FrameLossSignal().Signal();
}

void ArmFrameLoss() { g_lossArmed.store(true, std::memory_order_release); }

void CInboundRing::Lost(std::atomic<uint64_t>& counter) {
    counter.fetch_add(1, std::memory_order_relaxed);
    if (reportLosses_.load(std::memory_order_relaxed)) NoteFrameLoss();
}

CInboundRingCounts CInboundRing::Counts() const {
    CInboundRingCounts c;
    c.received = Received();
    c.taken = Taken();
    c.droppedMarketData = DroppedMarketData();
    c.rejected = RejectedFrames();
    c.deferred = DeferredFrames();
    c.pending = Pending();
    return c;
}

CInboundRing::CInboundRing(int slots) : slotCount_(slots > 0 ? slots : 1) {}

void CInboundRing::CopyOut(CInboundMessage& out, int16_t length, char tag, const char* bytes) {
    out.length = length;
    out.tag = tag;
    std::memcpy(out.text, bytes, static_cast<size_t>(length));
    out.text[length] = '\0';
}

RingPut CInboundRing::Put(const char* bytes, int length, char tag) {
    Bump(received_);
    if (!bytes || length <= 0 || length > kInboundSlotBytes) {
        Lost(rejected_);
        return RingPut::Rejected;
    }
    const auto type = static_cast<unsigned char>(length > 1 ? bytes[1] : 0);
    const bool isProtected = IsProtectedFrame(tag, type);

    if (isProtected && (inRing_ == slotCount_ || !overflow_.empty())) {
        Waiting& w = overflow_.emplace_back();
        w.length = static_cast<int16_t>(length);
        w.tag = tag;
        std::memcpy(w.bytes, bytes, static_cast<size_t>(length));
        overflowCount_.fetch_add(1, std::memory_order_relaxed);
        deferred_.fetch_add(1, std::memory_order_relaxed);
        pending_.fetch_add(1, std::memory_order_release);
        return RingPut::Deferred;
    }
    if (inRing_ == slotCount_) {
        if (slots_[read_].isProtected) {
            Lost(droppedMarketData_);
            return RingPut::Dropped;
        }
        // The oldest unread frame is market data: the fresher one takes its place.
        read_ = read_ + 1 == slotCount_ ? 0 : read_ + 1;
        --inRing_;
        pending_.fetch_sub(1, std::memory_order_relaxed);
        Lost(droppedMarketData_);
    }
    if (!slots_) slots_ = std::make_unique<Slot[]>(static_cast<size_t>(slotCount_));
    Slot& s = slots_[write_];
    s.length = static_cast<int16_t>(length);
    s.tag = tag;
    s.isProtected = isProtected;
    std::memcpy(s.bytes, bytes, static_cast<size_t>(length));
    write_ = write_ + 1 == slotCount_ ? 0 : write_ + 1;
    ++inRing_;
    if (isProtected) ++protectedInRing_;
    pending_.fetch_add(1, std::memory_order_release);
    return RingPut::Stored;
}

bool CInboundRing::Take(CInboundMessage& out) {
    if (!overflow_.empty() && protectedInRing_ == 0) {
        const Waiting& w = overflow_.front();
        CopyOut(out, w.length, w.tag, w.bytes);
        overflow_.pop_front();
        overflowCount_.fetch_sub(1, std::memory_order_relaxed);
        Bump(taken_);
        pending_.fetch_sub(1, std::memory_order_release);
        return true;
    }
    if (inRing_ == 0) return false;
    const Slot& s = slots_[read_];
    CopyOut(out, s.length, s.tag, s.bytes);
    if (s.isProtected) --protectedInRing_;
    read_ = read_ + 1 == slotCount_ ? 0 : read_ + 1;
    --inRing_;
    Bump(taken_);
    pending_.fetch_sub(1, std::memory_order_release);
    return true;
}

RingPut PutInboundFrame(const char* bytes, int length, char tag) {
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Put(bytes, length, tag);
}

CInboundRingCounts ReadInboundRingCounts() {
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Counts();
}

bool TakeInboundFrame(CInboundMessage& out) {
    if (g_InboundRing.Pending() <= 0) return false;
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Take(out);
}
