/*
 * Carries messages to handlers that run only on the thread whose loop owns them. Posted messages,
 * a quit flag and timers wait in a LoopCore until Retrieve picks one, and DispatchMessage then
 * looks the handle up again and calls the target through Deliver. A send from another thread
 * travels as a shared SendRecord: the owner runs it ahead of posted work, and Complete wakes the
 * sender sleeping in WaitReply. Threads that wait here keep handling sends to their own loop, so
 * two threads sending to each other both get on. A loop must exist on a thread before targets are
 * registered there.
 */
#include "platform/ui/MessageLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/threads/Thread.h"

namespace pf {

namespace detail {

// Something a thread sleeps on; a loop is one, a sender without a loop makes its own.
struct Waker {
    std::mutex m;
    std::condition_variable cv;
};

// One cross-thread send, shared by the sender and the owner's queue so that either may let go
// first. With a waker, the state goes Queued, Running, Done; a sender that gives up turns Queued
// into Withdrawn, and a dropped record goes from Queued straight to Done with result 0. Without a
// waker the state is never touched.
struct SendRecord {
    enum class State { Queued, Running, Done, Withdrawn };
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;              // guarded by waker->m
    State state = State::Queued;     // guarded by waker->m
    std::shared_ptr<Waker> waker;    // null when nobody waits (SendNotifyMessage)
};

struct Timer {
    HWND hwnd;
    UINT_PTR id = 0;
    uint32_t elapse = 0;
    // Absolute time on the GetTickCount64 scale, not a remaining time.
    uint64_t due = 0;
};

// The queue of one loop. Lock rule: never hold two loops' locks (nor a loop's lock and a
// waker's) at once; a window entry's lock may be taken inside a loop's lock.
struct LoopCore : Waker {
    std::deque<std::shared_ptr<SendRecord>> sent;
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    // Needed besides the weak pointers to the core: a thread that has already locked one can still
    // hold the core after the loop's destructor ran, and this flag, read under m, turns it away.
    bool alive = true;
    // Makes a sleeping Retrieve go round once more when no message arrived; its wait condition
    // would ignore a bare notify.
    bool wake = false;
    std::function<void()> wakeHook;   // guarded by m; called under it after each wake-up
    size_t sentHandled = 0;  // owner thread only
    std::thread::id thread;

    // Returns shared ownership, so the core outlives whatever the caller does with it even if the
    // loop object goes away meanwhile.
    static std::shared_ptr<LoopCore> Of(MessageLoop* loop) { return loop ? loop->core_ : nullptr; }
    static LoopCore* Raw(MessageLoop* loop) { return loop ? loop->core_.get() : nullptr; }
    // With m held: wakes the owner thread, and tells the hook (an outer event loop) too.
    void NotifyLocked() {
        cv.notify_all();
        if (wakeHook) wakeHook();
    }
};

// What a handle stands for. Whoever delivers a message holds a shared pointer to the entry, so the
// entry and an owned handler outlive the call even if the handler unregisters itself.
struct WindowEntry {
    HWND hwnd;
    MessageTarget* target = nullptr;
    std::unique_ptr<MessageTarget> owned;
    // Weak, so a registered window does not keep a dead loop's queue alive; once lock() fails,
    // posts and sends to the window are refused.
    std::weak_ptr<LoopCore> loop;
    std::thread::id owner;
    std::mutex m;
    std::condition_variable cv;
    bool alive = true;     // guarded by m
    // A count and not a flag, because a handler may send to its own window: the inner call raises
    // it to 2, and only the return of the outer one brings it back to 0.
    int dispatching = 0;   // guarded by m: calls into the target under way on the owner thread
};

}  // namespace detail

namespace {

using detail::LoopCore;
using detail::SendRecord;
using detail::Waker;
using detail::WindowEntry;
using SteadyClock = std::chrono::steady_clock;

// A period above zero also matters to Retrieve: a timer rescheduled by 0 ms would be due again at
// once and would never let a pump finish.
constexpr uint32_t kMinTimerMs = 10;
// A loop waiting for a timer looks at the clock at least this often, so a clock that tests
// move by hand is noticed.
constexpr uint64_t kMaxTimerSleepMs = 100;

// Held just for the lookup or the change, never while a handler runs, so handlers are free to
// register and unregister targets.
std::shared_mutex g_tableLock;
std::unordered_map<uint64_t, std::shared_ptr<WindowEntry>> g_table;
// Handles come from a counter that is never wound back, so none is ever handed out twice.
std::atomic<uint64_t> g_nextHandle{0x10000};

std::mutex g_loopsLock;
std::unordered_map<std::thread::id, std::weak_ptr<LoopCore>> g_loops;

std::mutex g_abortLock;
std::optional<Event> g_abortEvent;

thread_local MessageLoop* t_loop = nullptr;

class FunctionTarget final : public MessageTarget {
public:
    explicit FunctionTarget(MessageHandler fn) : fn_(std::move(fn)) {}
    LRESULT HandleMessage(HWND h, UINT m, WPARAM w, LPARAM l) override { return fn_ ? fn_(h, m, w, l) : 0; }

private:
    MessageHandler fn_;
};

// Wakes a waker when an event is set.
class WakeObserver final : public detail::EventObserver {
public:
    // The waker must outlive the observer, and the event must not be set by a thread that already
    // holds the waker's lock, since OnEventSet takes it.
    explicit WakeObserver(Waker& w) : w_(w) {}
    void OnEventSet() override {
        std::lock_guard<std::mutex> lk(w_.m);
        fired = true;
        w_.cv.notify_all();
    }
    bool fired = false;  // guarded by w_.m

private:
    Waker& w_;
};

// Ties the registration to a scope. Declare it after the observer it names: destruction runs in
// reverse, so the event forgets the observer before that is gone.
class ObserverScope {
public:
    ObserverScope(Event& ev, detail::EventObserver* o) : ev_(ev), o_(o) { ev_.AddObserver(o_); }
    ~ObserverScope() { ev_.RemoveObserver(o_); }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

private:
    Event& ev_;
    detail::EventObserver* o_;
};

std::shared_ptr<WindowEntry> Lookup(HWND h) {
    if (!h) return nullptr;
    std::shared_lock<std::shared_mutex> lk(g_tableLock);
    auto it = g_table.find(h.Value());
    return it == g_table.end() ? nullptr : it->second;
}

// True on the thread whose live loop owns the window. Compared by loop, not by thread id:
// ids of ended threads come back, loops do not.
bool OwnedHere(const WindowEntry& e) {
    LoopCore* mine = LoopCore::Raw(t_loop);
    if (!mine) return false;
    auto core = e.loop.lock();
    return core.get() == mine;
}

// Hands out a copy, so no lock is held during the wait, and a send already waiting keeps its event
// when SetSendAbortEvent changes it.
std::optional<Event> AbortEvent() {
    std::lock_guard<std::mutex> lk(g_abortLock);
    return g_abortEvent;
}

// Calls the target on the current thread, which must be the owner. The alive test and the count
// change under one lock, so UnregisterTarget either stops the call here or sees it counted and can
// wait for it. The handler itself runs without the lock.
LRESULT Deliver(WindowEntry& e, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lk(e.m);
        if (!e.alive) return 0;
        ++e.dispatching;
    }
    // A destructor does the counting down, so an exception leaving the handler cannot leave a
    // stale count that UnregisterTarget would wait on for ever.
    struct Leave {
        WindowEntry& e;
        ~Leave() {
            std::lock_guard<std::mutex> lk(e.m);
            if (--e.dispatching == 0) e.cv.notify_all();
        }
    } leave{e};
    return e.target->HandleMessage(e.hwnd, message, wParam, lParam);
}

// Stores the answer and wakes the sender; the first outcome stands, later ones are ignored. It
// locks the sender's waker, which may be another loop, so call it with no loop lock held.
void Complete(const std::shared_ptr<SendRecord>& r, LRESULT result) {
    if (!r->waker) return;
    std::lock_guard<std::mutex> lk(r->waker->m);
    if (r->state == SendRecord::State::Withdrawn || r->state == SendRecord::State::Done) return;
    r->result = result;
    r->state = SendRecord::State::Done;
    r->waker->cv.notify_all();
}

// Runs one record already taken off the queue. Marking it Running under the waker's lock settles
// the race with an aborting sender: either it withdrew first and nothing runs, or the handler runs
// to its end. A window unregistered meanwhile gives 0.
void HandleSent(const std::shared_ptr<SendRecord>& r) {
    if (r->waker) {
        std::lock_guard<std::mutex> lk(r->waker->m);
        if (r->state == SendRecord::State::Withdrawn) return;
        r->state = SendRecord::State::Running;
    }
    LRESULT result = 0;
    auto e = Lookup(r->hwnd);
    if (e && OwnedHere(*e)) result = Deliver(*e, r->message, r->wParam, r->lParam);
    Complete(r, result);
}

// With c.m held through lk: handles the oldest sent message, if any (unlocking meanwhile).
bool HandleOneSentLocked(LoopCore& c, std::unique_lock<std::mutex>& lk) {
    if (c.sent.empty()) return false;
    // The record leaves the queue before the unlock, because the handler may itself wait and
    // handle further sends from this same queue. Callers must look at the queue again afterwards,
    // as it can have changed.
    auto r = std::move(c.sent.front());
    c.sent.pop_front();
    ++c.sentHandled;
    lk.unlock();
    HandleSent(r);
    lk.lock();
    return true;
}

void HandleAllSent(LoopCore& c) {
    std::unique_lock<std::mutex> lk(c.m);
    while (HandleOneSentLocked(c, lk)) {
    }
}

// Waits for a cross-thread send's reply. own is the caller's loop (then w is that loop).
LRESULT WaitReply(const std::shared_ptr<SendRecord>& r, Waker& w, LoopCore* own, std::optional<Event>& abort) {
    std::optional<WakeObserver> obs;
    std::optional<ObserverScope> scope;
    if (abort) {
        obs.emplace(w);
        scope.emplace(*abort, &*obs);
        // Tested after the observer is attached: an event set earlier is seen here, one set later
        // reaches the observer, so no moment is missed.
        if (abort->IsSet()) {
            std::lock_guard<std::mutex> lk(w.m);
            if (r->state == SendRecord::State::Done) return r->result;
            if (r->state == SendRecord::State::Queued) r->state = SendRecord::State::Withdrawn;
            return 0;
        }
    }
    // Declared after scope and so released first: the observer is removed without w.m held.
    std::unique_lock<std::mutex> lk(w.m);
    for (;;) {
        if (r->state == SendRecord::State::Done) return r->result;
        if (obs && obs->fired) {
            // Not yet started: withdrawn, so it never runs. Already running: it finishes on
            // its own; the record is shared, so its late result harms nobody.
            if (r->state == SendRecord::State::Queued) r->state = SendRecord::State::Withdrawn;
            return 0;
        }
        // Handling a send released the lock, so the reply or the abort may have come in meanwhile;
        // both are checked again before sleeping.
        if (own && HandleOneSentLocked(*own, lk)) continue;
        w.cv.wait(lk);
    }
}

// WaitHandlingSent is overloaded; this gives the hook one function with a fixed signature.
WaitResult HookWait(Event& ev, uint32_t timeout_ms) { return WaitHandlingSent(ev, timeout_ms); }

}  // namespace

// ---------------------------------------------------------------------------------------
// MessageLoop

MessageLoop::MessageLoop() : core_(std::make_shared<LoopCore>()), threadId_(std::this_thread::get_id()) {
    // Thrown before anything is registered, so the existing loop and its entry in g_loops stay as
    // they are.
    if (t_loop) throw std::logic_error("a message loop already serves this thread");
    core_->thread = threadId_;
    {
        std::lock_guard<std::mutex> lk(g_loopsLock);
        g_loops[threadId_] = core_;
    }
    t_loop = this;
    // Each loop installs the same function, which finds the calling thread's loop itself when a
    // wait begins.
    detail::SetBlockingWaitHook(&HookWait);
}

MessageLoop::~MessageLoop() {
    {
        std::lock_guard<std::mutex> lk(g_loopsLock);
        auto it = g_loops.find(threadId_);
        // Compares the core as well as the thread id, so an entry belonging to another loop under
        // the same id is left alone.
        if (it != g_loops.end() && it->second.lock() == core_) g_loops.erase(it);
    }
    std::deque<std::shared_ptr<SendRecord>> pending;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        // Set in the same locked step that empties the queues: senders test it under this lock, so
        // nothing can be added to a queue that no one will read again.
        core_->alive = false;
        pending.swap(core_->sent);
        core_->posted.clear();
        core_->timers.clear();
    }
    // Answered after the loop's lock is released, since Complete takes the senders' locks and two
    // loops' locks must not be held at once.
    for (auto& r : pending) Complete(r, 0);
    if (t_loop == this) t_loop = nullptr;
}

MessageLoop* MessageLoop::Current() { return t_loop; }

void MessageLoop::Wake() {
    std::lock_guard<std::mutex> lk(core_->m);
    core_->wake = true;
    core_->NotifyLocked();
}

void MessageLoop::SetWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lk(core_->m);
    // The hook is both called and replaced under this lock, so once this returns the old hook is
    // not running and will not be called again.
    core_->wakeHook = std::move(hook);
}

int64_t MessageLoop::MsUntilNextTimer() const {
    std::lock_guard<std::mutex> lk(core_->m);
    if (core_->timers.empty()) return -1;
    uint64_t earliest = UINT64_MAX;
    for (auto& t : core_->timers) earliest = std::min(earliest, t.due);
    const uint64_t now = GetTickCount64();
    // With the earliest timer due at 1500, a clock at 1200 gives 300. At 1600 the answer is 0,
    // where the unsigned subtraction would have wrapped round.
    return earliest > now ? static_cast<int64_t>(earliest - now) : 0;
}

// Fetches one message, in strict order: sent messages are run on the spot, then come posted ones,
// then quit, then timers. With wait set it returns only when it has a message. useCutoff limits
// timers to those due by timerCutoff.
bool MessageLoop::Retrieve(MSG& msg, bool wait, uint64_t timerCutoff, bool useCutoff) {
    auto& c = *core_;
    std::unique_lock<std::mutex> lk(c.m);
    for (;;) {
        if (HandleOneSentLocked(c, lk)) continue;
        if (!c.posted.empty()) {
            msg = c.posted.front();
            c.posted.pop_front();
            return true;
        }
        // Looked at only when posted is empty, so messages posted before or after PostQuitMessage
        // still come out ahead of WM_QUIT.
        if (c.quitPending) {
            c.quitPending = false;
            msg = MSG{HWND(), WM_QUIT, static_cast<WPARAM>(c.quitCode), 0};
            return true;
        }
        const uint64_t now = GetTickCount64();
        // Lets PumpPending end. With a cutoff of 1000, a 10 ms timer due at 990 and taken at 1005
        // is next due at 1015, past the cutoff, so this pump does not take it twice.
        const uint64_t limit = useCutoff ? std::min(timerCutoff, now) : now;
        detail::Timer* next = nullptr;
        for (auto& t : c.timers)
            if (t.due <= limit && (!next || t.due < next->due)) next = &t;
        // The timer with the earliest due time wins. A 50 ms timer due at 1000 but seen at 1230
        // yields one message and moves to 1280; the missed periods are not made up.
        if (next) {
            // Rescheduled from now, not from when it was due: a late loop gets one WM_TIMER.
            next->due = now + next->elapse;
            msg = MSG{next->hwnd, WM_TIMER, next->id, 0};
            return true;
        }
        if (!wait) return false;
        // Every change to these fields is made under the loop's lock, so testing them before
        // sleeping cannot miss one. New timers are not listed, which is why SetTimer also sets
        // wake.
        auto ready = [&] { return !c.sent.empty() || !c.posted.empty() || c.quitPending || c.wake; };
        if (c.timers.empty()) {
            c.cv.wait(lk, ready);
        } else {
            uint64_t earliest = UINT64_MAX;
            for (auto& t : c.timers) earliest = std::min(earliest, t.due);
            // Limited to 100 ms: a timer 5000 ms away is reached in steps, each of which reads the
            // clock again.
            uint64_t ms = earliest > now ? std::min(earliest - now, kMaxTimerSleepMs) : 0;
            c.cv.wait_for(lk, std::chrono::milliseconds(ms), ready);
        }
        c.wake = false;
    }
}

bool MessageLoop::GetMessage(MSG& msg) {
    // The result needs no test, as a waiting Retrieve returns only with a message.
    Retrieve(msg, true, 0, false);
    if (msg.message == WM_QUIT) {
        quitReceived_ = true;
        exitCode_ = static_cast<int>(msg.wParam);
        return false;
    }
    return true;
}

bool MessageLoop::PeekMessage(MSG& msg) {
    if (!Retrieve(msg, false, 0, false)) return false;
    // Unlike GetMessage, this returns true for WM_QUIT, so the caller has to look at the message
    // or at QuitReceived.
    if (msg.message == WM_QUIT) {
        quitReceived_ = true;
        exitCode_ = static_cast<int>(msg.wParam);
    }
    return true;
}

void MessageLoop::TranslateAndDispatch(MSG& msg) {
    if (preTranslate_ && preTranslate_(msg)) return;
    DispatchMessage(msg);
}

LRESULT MessageLoop::DispatchMessage(const MSG& msg) {
    if (!msg.hwnd) {
        if (threadHandler_) threadHandler_(msg);
        return 0;
    }
    auto e = Lookup(msg.hwnd);
    // The window may have been unregistered after the message was queued; the message is then
    // dropped with result 0.
    if (!e || !OwnedHere(*e)) return 0;
    return Deliver(*e, msg.message, msg.wParam, msg.lParam);
}

int MessageLoop::Run() {
    // Cleared so that a loop which has already quit once can be run again.
    quitReceived_ = false;
    MSG msg;
    while (GetMessage(msg)) TranslateAndDispatch(msg);
    return exitCode_;
}

bool MessageLoop::RunUntil(const std::function<bool()>& done) {
    MSG msg;
    // Tested before the first fetch too, so a condition that already holds takes no message off
    // the queue.
    while (!done()) {
        if (!GetMessage(msg)) {
            // Fetching WM_QUIT used up the pending flag. Posting it again with the same exit code
            // lets the enclosing loop end as well, and quitReceived_ stays false until that loop
            // sees it.
            quitReceived_ = false;
            PostQuitMessage(exitCode_);
            return false;
        }
        TranslateAndDispatch(msg);
    }
    return true;
}

size_t MessageLoop::PumpPending() {
    // Sent messages run inside Retrieve and never reach the loop below, so they are counted by
    // difference: two posted and one sent message give 3. WM_QUIT itself is not counted.
    const size_t sentBefore = core_->sentHandled;
    const uint64_t cutoff = GetTickCount64();
    size_t handled = 0;
    MSG msg;
    while (Retrieve(msg, false, cutoff, true)) {
        if (msg.message == WM_QUIT) {
            quitReceived_ = true;
            exitCode_ = static_cast<int>(msg.wParam);
            break;
        }
        TranslateAndDispatch(msg);
        ++handled;
    }
    return handled + (core_->sentHandled - sentBefore);
}

// ---------------------------------------------------------------------------------------
// Handles

namespace {
HWND Register(std::unique_ptr<MessageTarget> owned, MessageTarget* target) {
    auto core = LoopCore::Of(t_loop);
    // Without a loop or a target the result is a null handle, and an owned target passed in is
    // destroyed on return.
    if (!core || !target) return HWND();
    auto e = std::make_shared<WindowEntry>();
    e->hwnd = HWND::FromValue(g_nextHandle.fetch_add(1));
    e->target = target;
    e->owned = std::move(owned);
    e->loop = core;
    e->owner = std::this_thread::get_id();
    // The entry is filled in completely before it enters the table, so a lookup from another
    // thread cannot find it half built.
    std::unique_lock<std::shared_mutex> lk(g_tableLock);
    g_table.emplace(e->hwnd.Value(), e);
    return e->hwnd;
}
}  // namespace

HWND RegisterTarget(MessageTarget* target) { return Register(nullptr, target); }

HWND RegisterTarget(MessageHandler handler) {
    auto owned = std::make_unique<FunctionTarget>(std::move(handler));
    // Taken in a statement of its own: within the call, the argument order is unspecified and
    // owned might already be empty when read.
    MessageTarget* raw = owned.get();
    return Register(std::move(owned), raw);
}

// Works in stages: remove the handle so lookups fail, mark the entry dead so later deliveries
// return 0, clear what the loop has queued, then wait for a call under way. Of two callers with
// the same handle, only the one that removes it gets true.
bool UnregisterTarget(HWND hwnd) {
    std::shared_ptr<WindowEntry> e;
    {
        std::unique_lock<std::shared_mutex> lk(g_tableLock);
        auto it = g_table.find(hwnd.Value());
        if (it == g_table.end()) return false;
        e = std::move(it->second);
        g_table.erase(it);
    }
    {
        std::lock_guard<std::mutex> lk(e->m);
        e->alive = false;
    }
    std::vector<std::shared_ptr<SendRecord>> dropped;
    if (auto core = e->loop.lock()) {
        std::lock_guard<std::mutex> lk(core->m);
        std::erase_if(core->timers, [&](const detail::Timer& t) { return t.hwnd == hwnd; });
        std::erase_if(core->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
        for (auto it = core->sent.begin(); it != core->sent.end();) {
            if ((*it)->hwnd == hwnd) {
                // Collected here and answered after the loop's lock is released, because Complete
                // locks the waiting sender's waker.
                dropped.push_back(std::move(*it));
                it = core->sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& r : dropped) Complete(r, 0);

    // On the owner thread there is nothing to wait for: a call under way would be one further up
    // this very stack, and waiting for it would never end.
    if (!OwnedHere(*e)) {
        // The owner may be inside the target right now; the caller frees it after we return.
        auto own = LoopCore::Of(t_loop);
        std::unique_lock<std::mutex> lk(e->m);
        while (e->dispatching > 0) {
            // A short timed wait, since a send to the caller's own loop does not signal e->cv. The
            // running handler may be blocked on just such a send, so the caller must keep
            // answering or neither would finish.
            e->cv.wait_for(lk, std::chrono::milliseconds(1));
            if (own && e->dispatching > 0) {
                lk.unlock();
                HandleAllSent(*own);
                lk.lock();
            }
        }
    }
    return true;
}

bool IsWindow(HWND hwnd) {
    auto e = Lookup(hwnd);
    if (!e) return false;
    auto core = e->loop.lock();
    if (!core) return false;
    // The core can briefly outlive its loop, so a successful lock() is not enough and alive is
    // asked as well.
    std::lock_guard<std::mutex> lk(core->m);
    return core->alive;
}

MessageTarget* GetTarget(HWND hwnd) {
    auto e = Lookup(hwnd);
    if (!e || !OwnedHere(*e)) return nullptr;
    return e->target;
}

std::thread::id GetWindowThreadId(HWND hwnd) {
    auto e = Lookup(hwnd);
    return e ? e->owner : std::thread::id();
}

// ---------------------------------------------------------------------------------------
// Posting and sending

namespace {
bool Enqueue(const std::shared_ptr<LoopCore>& core, const MSG& msg) {
    std::lock_guard<std::mutex> lk(core->m);
    if (!core->alive) return false;
    core->posted.push_back(msg);
    core->NotifyLocked();
    return true;
}
}  // namespace

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto e = Lookup(hwnd);
    if (!e) return false;
    auto core = e->loop.lock();
    if (!core) return false;
    return Enqueue(core, MSG{hwnd, message, wParam, lParam});
}

bool PostThreadMessage(std::thread::id thread, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<LoopCore> core;
    {
        std::lock_guard<std::mutex> lk(g_loopsLock);
        auto it = g_loops.find(thread);
        // Turned into a shared pointer under g_loopsLock, which is then released before Enqueue
        // takes the loop's own lock.
        if (it != g_loops.end()) core = it->second.lock();
    }
    if (!core) return false;
    return Enqueue(core, MSG{HWND(), message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
    auto core = LoopCore::Of(t_loop);
    if (!core) return;
    std::lock_guard<std::mutex> lk(core->m);
    // A flag and not a queued message: calling with 1 and then with 2 before the loop looks yields
    // one WM_QUIT carrying 2.
    core->quitPending = true;
    core->quitCode = exitCode;
    core->NotifyLocked();
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto e = Lookup(hwnd);
    if (!e) return 0;
    auto core = e->loop.lock();
    if (!core) return 0;
    if (core.get() == LoopCore::Raw(t_loop)) return Deliver(*e, message, wParam, lParam);
    auto abort = AbortEvent();
    if (abort && abort->IsSet()) return 0;

    auto own = LoopCore::Of(t_loop);
    // A sender with a loop sleeps on that loop itself, so a reply and an incoming send both wake
    // it. A thread without one gets a waker just for this call.
    std::shared_ptr<Waker> waker = own ? std::static_pointer_cast<Waker>(own) : std::make_shared<Waker>();
    auto r = std::make_shared<SendRecord>();
    r->hwnd = hwnd;
    r->message = message;
    r->wParam = wParam;
    r->lParam = lParam;
    r->waker = waker;
    {
        std::lock_guard<std::mutex> lk(core->m);
        // A loop that ended since the lookup refuses the record here; queued later, it would leave
        // the sender waiting for an answer no one gives.
        if (!core->alive) return 0;
        core->sent.push_back(r);
        core->NotifyLocked();
    }
    return WaitReply(r, *waker, own.get(), abort);
}

bool SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto e = Lookup(hwnd);
    if (!e) return false;
    auto core = e->loop.lock();
    if (!core) return false;
    if (core.get() == LoopCore::Raw(t_loop)) {
        Deliver(*e, message, wParam, lParam);
        return true;
    }
    // The waker stays null, so the handler's result is dropped and no sender is woken.
    auto r = std::make_shared<SendRecord>();
    r->hwnd = hwnd;
    r->message = message;
    r->wParam = wParam;
    r->lParam = lParam;
    std::lock_guard<std::mutex> lk(core->m);
    if (!core->alive) return false;
    core->sent.push_back(std::move(r));
    core->NotifyLocked();
    return true;
}

void SetSendAbortEvent(const Event* ev) {
    std::lock_guard<std::mutex> lk(g_abortLock);
    if (ev) g_abortEvent = *ev;
    else g_abortEvent.reset();
}

// ---------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms) {
    auto e = Lookup(hwnd);
    if (!e) return 0;
    auto core = e->loop.lock();
    if (!core) return 0;
    const uint32_t elapse = std::max<uint32_t>(elapse_ms, kMinTimerMs);
    const uint64_t due = GetTickCount64() + elapse;
    std::lock_guard<std::mutex> lk(core->m);
    if (!core->alive) return 0;
    {
        // Checked under the loop's lock: a window dying now either is seen dead here or
        // has its timers removed after we add this one.
        std::lock_guard<std::mutex> el(e->m);
        if (!e->alive) return 0;
    }
    auto it = std::find_if(core->timers.begin(), core->timers.end(),
                           [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != core->timers.end()) {
        // Replacing restarts the period from now: a 100 ms timer set again after 60 ms fires 100
        // ms after the second call.
        it->elapse = elapse;
        it->due = due;
    } else {
        core->timers.push_back(detail::Timer{hwnd, id, elapse, due});
    }
    // The loop may be asleep until a later timer or with none at all; this makes it work out its
    // sleep again with the new one.
    core->wake = true;
    core->NotifyLocked();
    return id ? id : 1;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    auto e = Lookup(hwnd);
    if (!e) return false;
    auto core = e->loop.lock();
    if (!core) return false;
    std::lock_guard<std::mutex> lk(core->m);
    // Only the timer list needs clearing, because Retrieve makes WM_TIMER when it is fetched and
    // never stores it in posted. The loop is not woken; at worst it wakes early and finds nothing
    // due.
    return std::erase_if(core->timers, [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

// ---------------------------------------------------------------------------------------
// Waiting on the user-interface thread

WaitResult WaitHandlingSent(Event& ev, uint32_t timeout_ms) {
    auto own = LoopCore::Of(t_loop);
    if (!own) return ev.Wait(timeout_ms);
    const auto deadline = timeout_ms == kInfinite ? SteadyClock::time_point::max()
                                                  : SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
    WakeObserver obs(*own);
    ObserverScope scope(ev, &obs);
    for (;;) {
        // Asked without own->m held, because the observer takes that lock when the event is set.
        if (ev.Wait(0) == WaitResult::Signalled) return WaitResult::Signalled;
        std::unique_lock<std::mutex> lk(own->m);
        if (HandleOneSentLocked(*own, lk)) continue;
        // The flag says only that the event was set at some point; the test at the top of the loop
        // decides whether the wait is over.
        if (obs.fired) {
            obs.fired = false;
            continue;
        }
        if (SteadyClock::now() >= deadline) {
            lk.unlock();
            // A last look, so an event set right at the deadline still counts. With a time-out of
            // 0 the queued sends are handled first and then this answers.
            return ev.Wait(0);
        }
        if (timeout_ms == kInfinite) own->cv.wait(lk);
        else own->cv.wait_until(lk, deadline);
    }
}

bool WaitHandlingSent(const std::function<bool()>& done, uint32_t timeout_ms) {
    auto own = LoopCore::Of(t_loop);
    const auto deadline = timeout_ms == kInfinite ? SteadyClock::time_point::max()
                                                  : SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) return true;
        if (SteadyClock::now() >= deadline) return done();
        if (own) {
            std::unique_lock<std::mutex> lk(own->m);
            if (HandleOneSentLocked(*own, lk)) continue;
            // Nothing signals a change in the condition, hence the 1 ms limit; an arriving send
            // ends the sleep sooner.
            own->cv.wait_for(lk, std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

}  // namespace pf
