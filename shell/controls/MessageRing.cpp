#include "shell/controls/MessageRing.h"

#include "platform/threads/IdlePacer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/threads/Event.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kSlotSize = 2 + CMessageRing::kSlotBytes;   // 16-bit length, then the bytes
constexpr char kSOH = 0x01;

bool IsMarketDataType(unsigned char type) {
    switch (type) {
        case '2': case '3': case '4': case '6': case '8': case '9':
        case 'B': case 'E': case 'G': case 'H': case 'I': case 'J': case 'K':
        case 'N': case 'O': case 'P': case 'R': case 'S': case 'T': case 'V':
        case 'W': case 'X': case 'Y': case 'h': case ']':
            return true;
        default:
            return false;
    }
}

}  // namespace

MessageClass ClassifyMessage(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kSOH) return MessageClass::Protected;
    return IsMarketDataType(static_cast<unsigned char>(message[1])) ? MessageClass::MarketData
                                                                    : MessageClass::Protected;
}

CMessageRing::CMessageRing(int capacity)
    : capacity_(std::clamp(capacity, kMinCapacity, kMaxCapacity)),
      block_(new char[sizeof(Header) + static_cast<size_t>(capacity_ + 1) * kSlotSize]()),
      classes_(static_cast<size_t>(capacity_ + 1), 0) {
    header_ = reinterpret_cast<Header*>(block_.get());
    header_->write = 0;
    header_->read = 0;
    header_->pending = 0;
}

CMessageRing::~CMessageRing() = default;

char* CMessageRing::SlotAt(int index) const {
    return block_.get() + sizeof(Header) + static_cast<size_t>(index) * kSlotSize;
}

void CMessageRing::SyncRelaxed() {
    pendingRelaxed_.store(header_->pending + static_cast<int>(overflow_.size()), std::memory_order_relaxed);
}

CMessageRing::PutResult CMessageRing::Put(const char* message, int length) {
    return Put(message, length, ClassifyMessage(message, length));
}

CMessageRing::PutResult CMessageRing::Put(const char* message, int length, MessageClass cls) {
    pf::CsGuard guard(lock_);
    if (length < 0 || length > kSlotBytes || (message == nullptr && length > 0)) {
        ++stats_.refusedOversized;
        return PutResult::Refused;
    }
    char* slot = SlotAt(header_->write);
    const int16_t len16 = static_cast<int16_t>(length);
    std::memcpy(slot, &len16, sizeof len16);
    if (length > 0) std::memcpy(slot + 2, message, static_cast<size_t>(length));
    classes_[static_cast<size_t>(header_->write)] = static_cast<uint8_t>(cls);
    ++stats_.put;

    header_->write = (header_->write + 1 == capacity_) ? 0 : header_->write + 1;
    PutResult result = PutResult::Stored;
    if (header_->write == header_->read) {
        // Full: the oldest unread message makes room. Market data is dropped; anything else
        // keeps its place in the order by moving to the overflow list, which Take empties first.
        const int oldest = header_->read;
        if (static_cast<MessageClass>(classes_[static_cast<size_t>(oldest)]) == MessageClass::MarketData) {
            ++stats_.droppedMarketData;
            result = PutResult::StoredDropped;
        } else {
            const char* old = SlotAt(oldest);
            int16_t oldLen = 0;
            std::memcpy(&oldLen, old, sizeof oldLen);
            overflow_.emplace_back(old + 2, static_cast<size_t>(oldLen));
            ++stats_.overflowed;
            stats_.overflowPeak = std::max(stats_.overflowPeak, overflow_.size());
            result = PutResult::StoredOverflowed;
        }
        header_->read = (header_->read + 1 == capacity_) ? 0 : header_->read + 1;
    } else {
        ++header_->pending;
    }
    SyncRelaxed();
    return result;
}

int CMessageRing::Take(char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return -1;
    pf::CsGuard guard(lock_);
    int length = 0;
    if (!overflow_.empty()) {
        const std::string& m = overflow_.front();
        length = static_cast<int>(m.size());
        const int n = std::min(length, bufferSize - 1);
        std::memcpy(buffer, m.data(), static_cast<size_t>(n));
        buffer[n] = '\0';
        overflow_.pop_front();
        length = n;
    } else if (header_->pending > 0) {
        const char* slot = SlotAt(header_->read);
        int16_t len16 = 0;
        std::memcpy(&len16, slot, sizeof len16);
        const int n = std::clamp(static_cast<int>(len16), 0, std::min(kSlotBytes, bufferSize - 1));
        std::memcpy(buffer, slot + 2, static_cast<size_t>(n));
        buffer[n] = '\0';
        header_->read = (header_->read + 1 == capacity_) ? 0 : header_->read + 1;
        --header_->pending;
        length = n;
    } else {
        return -1;
    }
    ++stats_.taken;
    SyncRelaxed();
    return length;
}

bool CMessageRing::Take(std::string& out) {
    char buffer[kTakeBufferSize];
    const int n = Take(buffer, kTakeBufferSize);
    if (n < 0) return false;
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

void CMessageRing::Reset() {
    pf::CsGuard guard(lock_);
    header_->write = 0;
    header_->read = 0;
    header_->pending = 0;
    overflow_.clear();
    SyncRelaxed();
}

int CMessageRing::Pending() const {
    pf::CsGuard guard(lock_);
    return header_->pending + static_cast<int>(overflow_.size());
}

int CMessageRing::OverflowCount() const {
    pf::CsGuard guard(lock_);
    return static_cast<int>(overflow_.size());
}

CMessageRing::Stats CMessageRing::GetStats() const {
    pf::CsGuard guard(lock_);
    return stats_;
}

CMessageRing::PutResult CMessageRing::PutAndPost(pf::HWND hwnd, const char* message, int length) {
    return PutAndPost(hwnd, message, length, ClassifyMessage(message, length));
}

CMessageRing::PutResult CMessageRing::PutAndPost(pf::HWND hwnd, const char* message, int length,
                                                 MessageClass cls) {
    const PutResult r = Put(message, length, cls);
    if (r == PutResult::Refused) return r;
    // One post per burst: the handler clears the flag before it drains, so a message put after
    // that always finds either the drain still running or a new post on its way.
    if (!postOutstanding_.exchange(true, std::memory_order_acq_rel)) {
        if (!pf::PostMessage(hwnd, WM_SERVER_DATA, 0, 0))
            postOutstanding_.store(false, std::memory_order_release);
    }
    return r;
}

int CMessageRing::DrainOnUiThread(const std::function<void(const char* message, int length)>& handler) {
    postOutstanding_.store(false, std::memory_order_release);
    char buffer[kTakeBufferSize];
    int handled = 0;
    for (;;) {
        const int n = Take(buffer, kTakeBufferSize);
        if (n < 0) break;
        if (handler) handler(buffer, n);
        ++handled;
    }
    return handled;
}

// ---------------------------------------------------------------------------------------------

CRingWorker::CRingWorker(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name)
    : state_(std::make_shared<State>()),
      thread_([s = state_](const pf::StopToken& token) { Loop(s, token); },
              name.empty() ? std::string("ring worker") : std::move(name)) {
    state_->ring = std::move(ring);
    state_->handler = std::move(handler);
    thread_.SetPriority(pf::ThreadPriority::Normal);
}

CRingWorker::~CRingWorker() {
    if (!stopCalled_) Stop();
}

bool CRingWorker::Start() {
    return thread_.Start();
}

bool CRingWorker::Stop(uint32_t timeoutMs) {
    stopCalled_ = true;
    if (!thread_.IsStarted()) return true;
    thread_.RequestStop();
    if (thread_.IsDetached()) return false;
    return thread_.Join(timeoutMs);
}

void CRingWorker::Loop(const std::shared_ptr<State>& state, const pf::StopToken& token) {
    if (!state->ring) {
        state->stopped.store(true);
        return;
    }
    pf::Event stopAll = g_StopEvent;   // a handle: shares the one event
    pf::Event stopMine = token.StopEvent();
    char buffer[CMessageRing::kTakeBufferSize];
    CMessageRing& ring = *state->ring;
    // Nothing wakes the worker either: poll briefly while messages flow, then 1 ms waits.
    pf::IdlePacer pacer;
    while (!token.StopRequested()) {
        if (ring.PendingRelaxed() > 0) {
            int n;
            while (!token.StopRequested() && (n = ring.Take(buffer, CMessageRing::kTakeBufferSize)) >= 0) {
                if (state->handler) state->handler(buffer, n);
                state->handled.fetch_add(1, std::memory_order_relaxed);
            }
            pacer.Worked();
            continue;
        }
        if (g_StopEvent.IsSet()) break;
        if (pacer.SleepIfHot()) continue;
        if (pf::Event::WaitAny({&stopAll, &stopMine}, 1) >= 0) break;
    }
    state->stopped.store(true);
}
