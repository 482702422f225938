/*
 * Passes received frames to one reader through a fixed circular array, with a list beside it for
 * protected frames that find the array full. A put or take moves the plain indexes and notes its
 * results in a Tally; Publish then adds these to the atomic counters and, after a put, wakes a
 * sleeping reader. The indexes, the list and the counter writes rely on the caller's lock, while
 * the sleep flag and the pending count are also used without it, ordered by fences. Wake-ups can
 * be held back per thread until the lock is free.
 */
#include "net/InboundRing.h"

#include <cstring>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "platform/net/SocketWait.h"

CInboundRing g_InboundRing;
pf::CriticalSection g_InboundRingLock;

namespace {
std::atomic<bool> g_lossArmed{true};

// The wake-ups owed while a CInboundWakeAfterUnlock lives on this thread.
struct DeferredWakes {
    // Deferrals open on this thread; wakes are held while it is above 0.
    int depth = 0;
    pf::WakeSignal* owed[2] = {};
    int count = 0;
};
thread_local DeferredWakes t_deferred;
std::atomic<InboundStandIn> g_standIn{nullptr};

// A signal already owed is not added again, since one wake-up is enough for a sleeping reader.
void SignalOrDefer(pf::WakeSignal* w) {
    DeferredWakes& d = t_deferred;
    if (d.depth == 0) {
        w->Signal();
        return;
    }
    for (int i = 0; i < d.count; ++i)
        if (d.owed[i] == w) return;
    if (d.count == 2) {   // more rings than a socket read uses: send the oldest now
        d.owed[0]->Signal();
        d.owed[0] = d.owed[1];
        d.count = 1;
    }
    d.owed[d.count++] = w;
}
}  // namespace

CInboundWakeAfterUnlock::CInboundWakeAfterUnlock() { ++t_deferred.depth; }

namespace {
// Ends one deferral on this thread; the outermost sends what is owed. With `standIn`, a wake owed
// to the global ring's reader goes to the stand-in first.
void EndDeferral(InboundStandIn standIn) {
    DeferredWakes& d = t_deferred;
    if (--d.depth > 0) return;
    const int count = d.count;
    pf::WakeSignal* owed[2] = {d.owed[0], d.owed[1]};
    d.count = 0;
    for (int i = 0; i < count; ++i) {
        if (standIn && owed[i] == g_InboundRing.WakeIfMade() && standIn()) continue;
        owed[i]->Signal();
    }
}
}  // namespace

CInboundWakeAfterUnlock::~CInboundWakeAfterUnlock() { EndDeferral(nullptr); }

void BeginInboundRound() { ++t_deferred.depth; }

void EndInboundRound() { EndDeferral(g_standIn.load(std::memory_order_acquire)); }

void SetInboundStandIn(InboundStandIn standIn) { g_standIn.store(standIn, std::memory_order_release); }

pf::WakeSignal& FrameLossSignal() {
    // Never destroyed: a receive path that notes a loss during exit still finds it.
    static pf::WakeSignal* signal = new pf::WakeSignal;
    return *signal;
}

void NoteFrameLoss() {
    // The plain load keeps a burst of losses cheap; the exchange lets just one of several threads
    // signal until ArmFrameLoss is called.
    if (!g_lossArmed.load(std::memory_order_relaxed)) return;
    if (g_lossArmed.exchange(false, std::memory_order_acq_rel)) FrameLossSignal().Signal();
}

void ArmFrameLoss() { g_lossArmed.store(true, std::memory_order_release); }

CInboundRingCounts CInboundRing::Counts() const {
    CInboundRingCounts c;
    c.received = Received();
    c.taken = Taken();
    c.droppedMarketData = DroppedMarketData();
    c.rejected = RejectedFrames();
    c.deferred = DeferredFrames();
    c.refusedBehind = RefusedBehind();
    c.overflowPeak = OverflowPeak();
    c.pending = Pending();
    return c;
}

// Sizes below 1 become 1, so the index arithmetic has a slot to work on. slotCount_ is declared
// before slots_ and is therefore set when the slots are made.
CInboundRing::CInboundRing(int slots, int overflowLimit)
    : slotCount_(slots > 0 ? slots : 1),
      slots_(MakeZeroedSlots<Slot>(static_cast<size_t>(slotCount_))),
      overflowLimit_(overflowLimit > 0 ? overflowLimit : 1),
      droppedByType_(std::make_unique<std::atomic<uint64_t>[]>(4 * 256)) {}

bool CInboundRing::TakeOverflowFault(char tag) {
    if (tag < '0' || tag > '3') return false;
    std::atomic<bool>& f = overflowFault_[tag - '0'];
    // The load spares the atomic exchange when no mark is set; the exchange hands a mark to one
    // caller only.
    return f.load(std::memory_order_relaxed) && f.exchange(false, std::memory_order_acq_rel);
}

void CInboundRing::CountDropped(char tag, char type) {
    if (tag < '0' || tag > '3') return;
    // Row by tag, column by type: tag '2' with type 'A' (65) lands at 2 * 256 + 65 = 577. The cast
    // keeps type bytes above 127 from giving a negative offset.
    auto& n = droppedByType_[static_cast<size_t>(tag - '0') * 256 + static_cast<unsigned char>(type)];
    n.store(n.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

uint64_t CInboundRing::DroppedOfType(char tag, unsigned char type) const {
    if (tag < '0' || tag > '3') return 0;
    return droppedByType_[static_cast<size_t>(tag - '0') * 256 + type].load(std::memory_order_relaxed);
}

CInboundRing::~CInboundRing() { delete wake_.load(std::memory_order_acquire); }

void CInboundRing::CopyOut(CInboundMessage& out, int16_t length, char tag, const char* bytes) {
    out.length = length;
    out.tag = tag;
    // A block copy writes up to the next multiple of 16. 494 bytes end at 496, inside the 510 of
    // text; 500 would end at 512, so longer frames are copied exactly.
    if (length <= static_cast<int>(sizeof out.text) - 16) CopyFrameBlocks(out.text, bytes, length);
    else std::memcpy(out.text, bytes, static_cast<size_t>(length));
    // Written after the copy, which may have put padding bytes here.
    out.text[length] = '\0';
}

RingPut CInboundRing::PutOne(const char* bytes, int length, char tag, bool padded, Tally& t) {
    // Counted before the checks, so a rejected frame is in the received total too and the sums
    // balance.
    ++t.received;
    if (!bytes || length <= 0 || length > kInboundSlotBytes) {
        ++t.rejected;
        return RingPut::Rejected;
    }
    const auto type = static_cast<unsigned char>(length > 1 ? bytes[1] : 0);
    const bool isProtected = IsProtectedInboundFrame(tag, bytes, length);

    // A protected frame joins a non-empty list even when the ring has room again: in the ring it
    // would raise protectedInRing_ and be taken before the older frames in the list.
    if (isProtected && (inRing_ == slotCount_ || !overflow_.empty())) {
        if (static_cast<int>(overflow_.size()) >= overflowLimit_) {
            ++t.refused;
            if (tag >= '0' && tag <= '3') overflowFault_[tag - '0'].store(true, std::memory_order_release);
            return RingPut::RefusedBehind;
        }
        Waiting& w = overflow_.emplace_back();
        w.length = static_cast<int16_t>(length);
        w.tag = tag;
        std::memcpy(w.bytes, bytes, static_cast<size_t>(length));
        overflowCount_.fetch_add(1, std::memory_order_relaxed);
        if (static_cast<int>(overflow_.size()) > overflowPeak_.load(std::memory_order_relaxed))
            overflowPeak_.store(static_cast<int>(overflow_.size()), std::memory_order_relaxed);
        ++t.deferred;
        return RingPut::Deferred;
    }
    // Only market data gets here with a full ring, because a protected frame was deferred or
    // refused above.
    if (inRing_ == slotCount_) {
        ++t.dropped;
        // Only the oldest slot is looked at. With protected, market, market in three slots, the
        // arriving frame is lost; with market, protected, market, the first one gives way.
        if (slots_[read_].isProtected) {
            CountDropped(tag, static_cast<char>(type));
            return RingPut::Dropped;
        }
        CountDropped(slots_[read_].tag, slots_[read_].length > 1 ? slots_[read_].bytes[1] : 0);
        // The oldest unread frame is market data: the fresher one takes its place.
        read_ = read_ + 1 == slotCount_ ? 0 : read_ + 1;
        // protectedInRing_ stays as it is, since the frame pushed out is not protected.
        --inRing_;
    }
    Slot& s = slots_[write_];
    s.length = static_cast<int16_t>(length);
    s.tag = tag;
    s.isProtected = isProtected;
    if (padded) CopyFrameBlocks(s.bytes, bytes, length);
    else std::memcpy(s.bytes, bytes, static_cast<size_t>(length));
    write_ = write_ + 1 == slotCount_ ? 0 : write_ + 1;
    ++inRing_;
    if (isProtected) ++protectedInRing_;
    return RingPut::Stored;
}

// Runs once per put or take call, after the indexes have moved and still under the lock, so a
// batch of 40 frames costs one round of counter writes and at most one wake.
void CInboundRing::Publish(const Tally& t) {
    Add(received_, t.received);
    Add(taken_, t.taken);
    Add(droppedMarketData_, t.dropped);
    Add(rejected_, t.rejected);
    Add(deferred_, t.deferred);
    Add(refusedBehind_, t.refused);
    const int pending = inRing_ + static_cast<int>(overflow_.size());
    // Must come before the fence below, or a reader about to sleep could miss these frames.
    pending_.store(pending, std::memory_order_release);
    if ((t.dropped || t.rejected || t.refused) && reportLosses_.load(std::memory_order_relaxed)) NoteFrameLoss();
    // The sender thread treats the faulted connection as lost.
    if (t.refused) SenderWakeEvent().Set();
    if (t.received && pending > 0) {
        // Pairs with the fence in PrepareToSleep: either the reader sees the frames pending or
        // this sees the reader asleep.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // The exchange lowers the flag, so later puts send no further signal until the reader says
        // again that it sleeps.
        if (readerSleeps_.load(std::memory_order_relaxed) && readerSleeps_.exchange(false, std::memory_order_acq_rel))
            if (pf::WakeSignal* w = wake_.load(std::memory_order_acquire)) SignalOrDefer(w);
    }
}

RingPut CInboundRing::Put(const char* bytes, int length, char tag) {
    Tally t;
    const RingPut r = PutOne(bytes, length, tag, false, t);
    Publish(t);
    return r;
}

// A dropped, refused or rejected frame does not stop the batch; it is only left out of the
// returned count.
int CInboundRing::PutBatch(const CFrameBatch& batch, char tag) {
    Tally t;
    int kept = 0;
    for (int i = 0; i < batch.Count(); ++i) {
        const RingPut r = PutOne(batch.Frame(i), batch.Length(i), tag, true, t);
        if (r == RingPut::Stored || r == RingPut::Deferred) ++kept;
    }
    Publish(t);
    return kept;
}

bool CInboundRing::TakeOne(CInboundMessage& out) {
    // With P1 and M1 in the ring and P2 in the list, where P is protected, the takes give P1, P2,
    // M1: the list may overtake older market data but no protected frame.
    if (!overflow_.empty() && protectedInRing_ == 0) {
        const Waiting& w = overflow_.front();
        CopyOut(out, w.length, w.tag, w.bytes);
        overflow_.pop_front();
        overflowCount_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }
    if (inRing_ == 0) return false;
    const Slot& s = slots_[read_];
    CopyOut(out, s.length, s.tag, s.bytes);
    if (s.isProtected) --protectedInRing_;
    --inRing_;
    if (inRing_ == 0) {
        // Empty: start again at the first slot, which is still in the cache.
        read_ = write_ = 0;
    } else {
        read_ = read_ + 1 == slotCount_ ? 0 : read_ + 1;
    }
    return true;
}

bool CInboundRing::Take(CInboundMessage& out) {
    Tally t;
    if (!TakeOne(out)) return false;
    t.taken = 1;
    Publish(t);
    return true;
}

int CInboundRing::TakeBatch(CInboundMessage* out, int max) {
    Tally t;
    int n = 0;
    while (n < max && TakeOne(out[n])) ++n;
    if (n == 0) return 0;
    t.taken = static_cast<uint64_t>(n);
    Publish(t);
    return n;
}

pf::WakeSignal* CInboundRing::Wake() {
    pf::WakeSignal* w = wake_.load(std::memory_order_acquire);
    if (w) return w;
    // Only the one reader makes it.
    w = new pf::WakeSignal;
    wake_.store(w, std::memory_order_release);
    return w;
}

int CInboundRing::WakeHandle() {
    pf::WakeSignal* w = Wake();
    return w->Valid() ? w->Handle() : -1;
}

bool CInboundRing::PrepareToSleep() {
    // The signal must exist before the flag is raised: Publish lowers the flag first and then has
    // nobody to wake if it finds no signal.
    Wake();
    readerSleeps_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (pending_.load(std::memory_order_relaxed) > 0) {
        readerSleeps_.store(false, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void CInboundRing::ReaderStaysAsleep() {
    readerSleeps_.store(true, std::memory_order_relaxed);
    // As in PrepareToSleep: a put after the fence sees the reader asleep and wakes it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Whichever of this call and a put lowers the flag first sends the wake, so it is sent once.
    if (pending_.load(std::memory_order_relaxed) > 0 && readerSleeps_.exchange(false, std::memory_order_acq_rel))
        Wake()->Signal();
}

// PrepareToSleep must have run before, because it makes the signal used here. Puts after the flag
// is lowered send no wake, so the reader has to look for frames after this call.
void CInboundRing::EndSleep() {
    readerSleeps_.store(false, std::memory_order_relaxed);
    wake_.load(std::memory_order_acquire)->Consume();
}

RingPut PutInboundFrame(const char* bytes, int length, char tag) {
    // Declared before the guard and so destroyed after it: the lock is released first, then the
    // wake is sent.
    const CInboundWakeAfterUnlock wake;
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Put(bytes, length, tag);
}

CInboundRingCounts ReadInboundRingCounts() {
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Counts();
}

bool TakeInboundFrame(CInboundMessage& out) {
    // Spares the lock when the ring is empty. A frame put just after this look stays pending for
    // the next call.
    if (g_InboundRing.Pending() <= 0) return false;
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.Take(out);
}

// `out` needs room for `max` messages; a `max` of 0 takes nothing.
int TakeInboundFrames(CInboundMessage* out, int max) {
    if (g_InboundRing.Pending() <= 0) return 0;
    pf::CsGuard guard(g_InboundRingLock);
    return g_InboundRing.TakeBatch(out, max);
}
