#include "shell/controls/MessageRing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

#include "platform/threads/Event.h"
#include "platform/threads/ShortTurns.h"
#include "platform/threads/ThreadRole.h"
#include "platform/threads/WakeWord.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/FrameTally.h"
#include "shell/controls/SessionState.h"

namespace {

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

bool IsRequestAnswer(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kSOH) return false;
    // The first character of the second comma field (the one after the symbol), or 0.
    const auto secondField = [&](int from) -> char {
        for (int i = from; i < length; ++i)
            if (message[i] == ',') return i + 1 < length ? message[i + 1] : '\0';
        return '\0';
    };
    switch (message[1]) {
        case 'G': case 'H': case 'J': case 'K': case 'N': case 'O': case 'h':
            return true;
        case '8':
            return length > 2 && message[2] == 6;
        case '6': {
            int end = length;
            if (end > 2 && message[end - 1] == '\x03') --end;
            if (end > 2 && message[end - 1] == '\x04') return true;
            const char c = secondField(2);
            return c == '*' || c == '$';
        }
        case 'I': case 'W': {
            const char c = secondField(2);
            return c == '@' || c == '*' || c == '$';
        }
        default:
            return false;
    }
}

bool IsQuoteType(unsigned char type) { return type == '3' || type == '4' || type == '6'; }

MessageClass ClassifyMessage(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kSOH) return MessageClass::Protected;
    return IsMarketDataType(static_cast<unsigned char>(message[1])) ? MessageClass::MarketData
                                                                    : MessageClass::Protected;
}

struct CMessageRing::Chunk {
    Chunk* next = nullptr;
    int32_t end = 0;   // bytes written, set when the writer moves on to the next chunk
    char data[kChunkBytes - 16];
};

namespace {
// Asks for the cache line of `p` in a state to be written, without waiting for it.
inline void PrefetchForWrite(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

constexpr int kRecordHeader = 8;   // 16-bit length, class byte, pad, 32-bit put number
constexpr int kChunkData = CMessageRing::kChunkBytes - 16;
static_assert(kRecordHeader + CMessageRing::kSlotBytes <= kChunkData);
}  // namespace

CMessageRing::CMessageRing(int capacity)
    : capacity_(std::clamp(capacity, kMinCapacity, kMaxCapacity)), wake_(std::make_shared<RingWakeWord>()) {
    wakeWord_ = wake_.get();
}

CMessageRing::~CMessageRing() {
    for (Queue* q : {&quotes_, &rest_}) {
        for (Chunk* c = q->head; c != nullptr;) {
            Chunk* next = c->next;
            delete c;
            c = next;
        }
    }
    while (spare_ != nullptr) {
        Chunk* next = spare_->next;
        delete spare_;
        spare_ = next;
    }
}

CMessageRing::Chunk* CMessageRing::NewChunk() {
    Chunk* c = spare_;
    if (c != nullptr) {
        spare_ = c->next;
        --spareCount_;
    } else {
        c = new Chunk;   // the data is not cleared: only what is written is ever read
        ++stats_.chunkAllocations;
        stats_.bytesHeld += kChunkBytes;
        stats_.bytesPeak = std::max(stats_.bytesPeak, stats_.bytesHeld);
    }
    c->next = nullptr;
    c->end = 0;
    ++chunksInUse_;
    burstPeak_ = std::max(burstPeak_, chunksInUse_);
    return c;
}

void CMessageRing::ReleaseChunk(Chunk* chunk) {
    --chunksInUse_;
    chunk->next = spare_;
    spare_ = chunk;
    ++spareCount_;
}

void CMessageRing::FreeChunk(Chunk* chunk) {
    delete chunk;
    stats_.bytesHeld -= kChunkBytes;
}

void CMessageRing::Append(Queue& q, const char* message, int length, MessageClass cls) {
    const int need = kRecordHeader + length;
    if (q.tail == nullptr) {
        // The chunk the other queue kept when it drained, if it is still empty; else a new one.
        Queue& other = Other(q);
        if (other.count == 0 && other.head != nullptr) {
            q.head = q.tail = other.head;
            other = Queue{};
        } else {
            q.head = q.tail = NewChunk();
        }
        q.readOff = q.writeOff = 0;
    } else if (q.writeOff + need > kChunkData) {
        Chunk* c = NewChunk();
        q.tail->end = q.writeOff;
        q.tail->next = c;
        q.tail = c;
        q.writeOff = 0;
    }
    char* p = q.tail->data + q.writeOff;
    // Stored only when it moves: a reader that keeps up leaves it, and its line, alone.
    if (writeHint_.load(std::memory_order_relaxed) != p) writeHint_.store(p, std::memory_order_relaxed);
    const uint16_t len16 = static_cast<uint16_t>(length);
    std::memcpy(p, &len16, sizeof len16);
    p[2] = static_cast<char>(cls);
    p[3] = 0;
    const uint32_t seq = nextSeq_++;
    std::memcpy(p + 4, &seq, sizeof seq);
    if (length > 0) std::memcpy(p + kRecordHeader, message, static_cast<size_t>(length));
    q.writeOff = static_cast<int16_t>(q.writeOff + need);
    ++q.count;
    ++count_;
}

const char* CMessageRing::PopOldest(Queue& q, int& length, MessageClass& cls) {
    const char* p = q.head->data + q.readOff;
    uint16_t len16 = 0;
    std::memcpy(&len16, p, sizeof len16);
    length = len16;
    cls = static_cast<MessageClass>(p[2]);
    q.readOff = static_cast<int16_t>(q.readOff + kRecordHeader + length);
    --q.count;
    --count_;
    // A read-out chunk goes to the spares; its bytes stay untouched until a put takes it again.
    // The last one stays with its queue, which starts over at its first byte, unless the other
    // queue holds one already: a reader that keeps up then shares with the putting thread no
    // chunk bookkeeping, only the queue, and a drained ring holds one chunk as before.
    Queue& other = Other(q);
    if (q.count == 0 && other.head == nullptr) {
        q.readOff = q.writeOff = 0;
    } else if (q.count == 0) {
        ReleaseChunk(q.head);
        q = Queue{};
    } else if (q.head != q.tail && q.readOff == q.head->end) {
        Chunk* done = q.head;
        q.head = q.head->next;
        q.readOff = 0;
        ReleaseChunk(done);
    }
    return p + kRecordHeader;
}

CMessageRing::Queue& CMessageRing::Older() {
    if (quotes_.count == 0) return rest_;
    if (rest_.count == 0) return quotes_;
    uint32_t a = 0;
    uint32_t b = 0;
    std::memcpy(&a, quotes_.head->data + quotes_.readOff + 4, sizeof a);
    std::memcpy(&b, rest_.head->data + rest_.readOff + 4, sizeof b);
    // Put numbers wrap; fewer than 2^31 messages ever wait.
    return static_cast<int32_t>(a - b) < 0 ? quotes_ : rest_;
}

void CMessageRing::CountDrop(const char* message, int length, bool quote) {
    ++stats_.droppedMarketData;
    ++(quote ? stats_.droppedQuotes : stats_.droppedOtherMarketData);
    CountFrame(FrameStage::WindowLost, 0, message, length);
}

void CMessageRing::OnDrained() {
    // Empty: of the chunks held (each queue's last one and the spares) only as many stay as the
    // burst just ended used (one at least, for the next message).
    while (spareCount_ > 0 && spareCount_ + chunksInUse_ > std::max(burstPeak_, 1)) {
        Chunk* c = spare_;
        spare_ = c->next;
        --spareCount_;
        FreeChunk(c);
    }
    // Written only when it changes: the put reads the capacity on this line.
    if (burstPeak_ != chunksInUse_) burstPeak_ = chunksInUse_;
}

void CMessageRing::SyncRelaxed() {
    pendingRelaxed_.store(count_ + overflowCount_, std::memory_order_relaxed);
}

namespace {

// A claimed wake-up of a thread in WaitForMessage.
void Wake(RingWakeWord& w, bool all) {
    w.seq.fetch_add(1);
    pf::WakeWordWaiters(w.seq, all ? INT32_MAX : 1);
}

// Whether a thread of its own (not a strand of the pool) reads the ring.
bool ThreadReads(uint32_t state) { return state == RingWakeWord::NoStrand || state == RingWakeWord::Ended; }

using WakeList = std::vector<std::shared_ptr<RingWakeWord>>;
constexpr size_t kWakeListReserve = 4096;

// The ring waker thread: sleeps until a batch hands it wake-ups, sends them, sleeps again.
// Never destroyed (a batch may end during exit); the thread starts with the first hand-over.
class RingWaker {
public:
    static RingWaker& Get() {
        static RingWaker* waker = new RingWaker;
        return *waker;
    }

    // Moves every entry of `list` to the waker (the list is left empty).
    void Hand(WakeList& list) {
        {
            std::lock_guard<std::mutex> g(m_);
            if (!started_) {
                started_ = true;
                std::thread([this] { Loop(); }).detach();
            }
            for (auto& w : list) pending_.push_back(std::move(w));
        }
        list.clear();
        // Pairs with the announcement in Loop: either the waker sees the entries or this sees
        // it asleep.
        if (asleep_.load() && asleep_.exchange(false)) {
            seq_.fetch_add(1);
            pf::WakeWordWaiters(seq_, 1);
        }
    }

    uint64_t Sent() const { return sent_.load(std::memory_order_relaxed); }

private:
    RingWaker() {
        pending_.reserve(kWakeListReserve);
    }

    void Loop() {
        pthread_setname_np(pthread_self(), "ring waker");
        pf::SetFeedThreadRole("ring waker");
        pf::RequestShortTurns();
        WakeList work;
        work.reserve(kWakeListReserve);
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m_);
                work.swap(pending_);
            }
            if (work.empty()) {
                const uint32_t seq = seq_.load();
                asleep_.store(true);
                bool empty;
                {
                    std::lock_guard<std::mutex> g(m_);
                    empty = pending_.empty();
                }
                if (empty) pf::WaitOnWord(seq_, seq);
                asleep_.store(false);
                continue;
            }
            for (auto& w : work) Wake(*w, false);
            sent_.fetch_add(work.size(), std::memory_order_relaxed);
            work.clear();
        }
    }

    std::mutex m_;
    WakeList pending_;
    bool started_ = false;
    std::atomic<bool> asleep_{false};
    std::atomic<uint32_t> seq_{0};
    std::atomic<uint64_t> sent_{0};
};

// The wake-ups collected by the batches of this thread.
struct ThreadWakeBatch {
    int depth = 0;
    WakeList owed;          // threads in WaitForMessage
    WakeList owedStrands;   // strands claimed Owed
    std::vector<RingStrand*> strands;
};
thread_local ThreadWakeBatch t_wakeBatch;

}  // namespace

CRingWakeBatch::CRingWakeBatch() {
    if (t_wakeBatch.depth++ == 0 && t_wakeBatch.owed.capacity() == 0) {
        t_wakeBatch.owed.reserve(kWakeListReserve);
        t_wakeBatch.owedStrands.reserve(kWakeListReserve);
        t_wakeBatch.strands.reserve(kWakeListReserve);
    }
}

CRingWakeBatch::~CRingWakeBatch() {
    ThreadWakeBatch& b = t_wakeBatch;
    if (--b.depth > 0) return;
    // The workers' strands all at once (those a stop has not queued meanwhile).
    if (!b.owedStrands.empty()) {
        for (auto& w : b.owedStrands)
            if (RingStrand* strand = ring_pool::TakeOwed(*w)) b.strands.push_back(strand);
        b.owedStrands.clear();
        ring_pool::Enqueue(b.strands);
    }
    if (b.owed.empty()) return;
    // The first few here and now; the waker starts on the rest meanwhile.
    std::shared_ptr<RingWakeWord> first[kWakeOnCaller];
    int mine = 0;
    if (b.owed.size() <= static_cast<size_t>(kWakeOnCaller)) {
        for (auto& w : b.owed) first[mine++] = std::move(w);
        b.owed.clear();
    } else {
        for (; mine < kWakeOnCaller; ++mine) first[mine] = std::move(b.owed[static_cast<size_t>(mine)]);
        b.owed.erase(b.owed.begin(), b.owed.begin() + kWakeOnCaller);
        RingWaker::Get().Hand(b.owed);
    }
    for (int i = 0; i < mine; ++i) Wake(*first[i], false);
}

uint64_t CRingWakeBatch::WakesByWaker() { return RingWaker::Get().Sent(); }

void CMessageRing::WakeReader() {
    // Looked at after the put left the lock: a strand goes idle under that lock only when the
    // ring is empty, so either its turn takes this message or this finds it idle. Running or
    // queued, it needs nothing.
    RingWakeWord& w = *wakeWord_;
    const uint32_t state = w.state.load();
    if (state == RingWakeWord::Idle) {
        if (t_wakeBatch.depth == 0) ring_pool::Kick(w);
        else if (ring_pool::ClaimForBatch(w)) t_wakeBatch.owedStrands.push_back(wake_);
        return;
    }
    if (!ThreadReads(state)) return;
    // A thread in WaitForMessage had announced its sleep before it looked at the ring, so one
    // of the two always sees the other. The first put that sees the sleep claims the wake-up;
    // the others leave it be.
    if (!w.readerAsleep.load() || !w.readerAsleep.exchange(false)) return;
    if (t_wakeBatch.depth > 0)
        t_wakeBatch.owed.push_back(wake_);
    else
        Wake(w, false);
}

CMessageRing::PutResult CMessageRing::Put(const char* message, int length) {
    return Put(message, length, ClassifyMessage(message, length));
}

namespace {
std::atomic<CMessageRing::PutObserver> g_putObserver{nullptr};
}  // namespace

void CMessageRing::SetPutObserver(PutObserver observer) { g_putObserver.store(observer, std::memory_order_release); }

CMessageRing::PutResult CMessageRing::Put(const char* message, int length, MessageClass cls) {
    PutResult result = PutResult::Stored;
    if (cls == MessageClass::MarketData && IsRequestAnswer(message, length)) cls = MessageClass::Protected;
    // The reader last wrote the queues' line and its strand's state: both are fetched while the
    // lock's own line comes, instead of one after the other behind it.
    PrefetchForWrite(&quotes_);
    PrefetchForWrite(&wakeWord_->state);
    // Where the last message went: a reader that keeps up has the next one written over it,
    // a backlog just after it. Its lines come in the same wait, not after the queue's.
    if (const char* hint = writeHint_.load(std::memory_order_relaxed)) {
        PrefetchForWrite(hint);
        PrefetchForWrite(hint + 64);
    }
    {
        pf::CsGuard guard(lock_);
        if (length < 0 || length > kSlotBytes || (message == nullptr && length > 0)) {
            ++stats_.refusedOversized;
            CountFrame(FrameStage::WindowLost, 0, message, length);
            return PutResult::Refused;
        }
        const bool quote =
            cls == MessageClass::MarketData && length >= 2 && IsQuoteType(static_cast<unsigned char>(message[1]));
        if (count_ == capacity_ - 1) {
            // Full: the oldest quote makes room, the new one included; without one, the oldest
            // unread message. Market data is dropped; anything else keeps its place in the
            // order by moving to the overflow list, which Take empties first.
            if (quotes_.count == 0 && quote) {
                ++putCount_;
                CountDrop(message, length, true);
                return PutResult::Dropped;
            }
            Queue& victim = quotes_.count > 0 ? quotes_ : rest_;
            if (&victim == &rest_ && overflowCount_ >= kOverflowLimit &&
                static_cast<MessageClass>(rest_.head->data[rest_.readOff + 2]) == MessageClass::Protected) {
                // The oldest may not move on: the reader is behind for good.
                if (cls == MessageClass::MarketData) {
                    ++putCount_;
                    CountDrop(message, length, false);
                    return PutResult::Dropped;
                }
                ++stats_.refusedBehind;
                CountFrame(FrameStage::WindowLost, 0, message, length);
                return PutResult::RefusedBehind;
            }
            int oldLen = 0;
            MessageClass oldCls = MessageClass::MarketData;
            const char* old = PopOldest(victim, oldLen, oldCls);
            if (oldCls == MessageClass::MarketData) {
                CountDrop(old, oldLen, &victim == &quotes_);
                result = PutResult::StoredDropped;
            } else {
                overflow_.emplace_back(old, static_cast<size_t>(oldLen));
                ++overflowCount_;
                ++stats_.overflowed;
                stats_.overflowPeak = std::max(stats_.overflowPeak, overflow_.size());
                result = PutResult::StoredOverflowed;
            }
        }
        Append(quote ? quotes_ : rest_, message, length, cls);
        ++putCount_;
        SyncRelaxed();
    }
    WakeReader();
    if (PutObserver observe = g_putObserver.load(std::memory_order_relaxed)) observe(this, message, length, cls);
    return result;
}

int CMessageRing::Take(char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return -1;
    pf::CsGuard guard(lock_);
    return TakeLocked(buffer, bufferSize);
}

int CMessageRing::TakeOrIdle(char* buffer, int bufferSize, const std::atomic<bool>& stop) {
    pf::CsGuard guard(lock_);
    if (count_ > 0 || overflowCount_ > 0) return TakeLocked(buffer, bufferSize);
    if (stop.load()) return kStopAsked;
    wakeWord_->state.store(RingWakeWord::Idle);
    return kWentIdle;
}

int CMessageRing::TakeLocked(char* buffer, int bufferSize) {
    int length = 0;
    if (overflowCount_ > 0) {
        const std::string& m = overflow_.front();
        length = static_cast<int>(m.size());
        const int n = std::min(length, bufferSize - 1);
        std::memcpy(buffer, m.data(), static_cast<size_t>(n));
        buffer[n] = '\0';
        overflow_.pop_front();
        --overflowCount_;
        length = n;
    } else if (count_ > 0) {
        int len = 0;
        MessageClass cls = MessageClass::MarketData;
        const char* p = PopOldest(Older(), len, cls);
        const int n = std::clamp(len, 0, std::min(kSlotBytes, bufferSize - 1));
        std::memcpy(buffer, p, static_cast<size_t>(n));
        buffer[n] = '\0';
        length = n;
        if (count_ == 0) OnDrained();
    } else {
        return -1;
    }
    ++takenCount_;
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
    // One chunk stays for the new symbol's messages; the old symbol's bursts tell nothing.
    for (Queue* q : {&quotes_, &rest_}) {
        for (Chunk* c = q->head; c != nullptr;) {
            Chunk* next = c->next;
            ReleaseChunk(c);
            c = next;
        }
        *q = Queue{};
    }
    count_ = 0;
    overflow_.clear();
    overflowCount_ = 0;
    burstPeak_ = 0;
    OnDrained();
    SyncRelaxed();
}

void CMessageRing::Trim() {
    pf::CsGuard guard(lock_);
    // An empty queue's chunk and every spare are free to go.
    for (Queue* q : {&quotes_, &rest_})
        if (q->count == 0 && q->head != nullptr) {
            FreeChunk(q->head);
            --chunksInUse_;
            *q = Queue{};
        }
    while (spare_ != nullptr) {
        Chunk* c = spare_;
        spare_ = c->next;
        FreeChunk(c);
    }
    spareCount_ = 0;
    burstPeak_ = chunksInUse_;
}

size_t CMessageRing::MemoryBytes() const {
    pf::CsGuard guard(lock_);
    return stats_.bytesHeld;
}

int CMessageRing::Pending() const {
    pf::CsGuard guard(lock_);
    return count_ + overflowCount_;
}

int CMessageRing::OverflowCount() const {
    pf::CsGuard guard(lock_);
    return overflowCount_;
}

CMessageRing::Stats CMessageRing::GetStats() const {
    pf::CsGuard guard(lock_);
    Stats st = stats_;
    st.put = putCount_;
    st.taken = takenCount_;
    return st;
}

void CMessageRing::WaitForMessage(const std::function<bool()>& stopped) {
    // The wake count first, then the announcement, then the looks: a put or an interrupt that
    // comes after the looks changes the count, and the wait returns at once.
    // The caller's thread names its own role: a test's main thread may wait here too.
    RingWakeWord& w = *wake_;
    const uint32_t seq = w.seq.load();
    w.readerAsleep.store(true);
    if (Pending() == 0 && !(stopped && stopped())) pf::WaitOnWord(w.seq, seq);
    w.readerAsleep.store(false);
}

void CMessageRing::Interrupt() {
    if (ThreadReads(wake_->state.load())) Wake(*wake_, true);
    else ring_pool::Kick(*wake_);
}

bool CMessageRing::ReaderSleeps() const {
    const uint32_t state = wake_->state.load();
    return ThreadReads(state) ? wake_->readerAsleep.load() : state == RingWakeWord::Idle;
}

CMessageRing::PutResult CMessageRing::PutAndPost(pf::HWND hwnd, const char* message, int length) {
    return PutAndPost(hwnd, message, length, ClassifyMessage(message, length));
}

CMessageRing::PutResult CMessageRing::PutAndPost(pf::HWND hwnd, const char* message, int length,
                                                 MessageClass cls) {
    const PutResult r = Put(message, length, cls);
    if (r == PutResult::Refused || r == PutResult::RefusedBehind) return r;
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
    : state_(std::make_shared<RingStrand>()) {
    state_->ring = std::move(ring);
    state_->handler = std::move(handler);
    state_->name = name.empty() ? std::string("ring worker") : std::move(name);
}

CRingWorker::~CRingWorker() {
    if (!stopCalled_) Stop();
}

bool CRingWorker::Start() {
    if (started_) return false;
    started_ = true;
    if (!state_->ring) {
        state_->ended.store(true);
        state_->endedEvent.Set();
        return true;
    }
    ring_pool::Attach(state_);
    return true;
}

bool CRingWorker::Stop(uint32_t timeoutMs) {
    stopCalled_ = true;
    if (!started_) return true;
    return ring_pool::Stop(state_, timeoutMs);
}

bool CRingWorker::HasEnded() const { return state_->ended.load(); }

uint64_t CRingWorker::Handled() const { return state_->handled.load(std::memory_order_relaxed); }

const std::shared_ptr<CMessageRing>& CRingWorker::Ring() const { return state_->ring; }

RingPoolStats CRingWorker::PoolStats() { return ring_pool::Stats(); }
