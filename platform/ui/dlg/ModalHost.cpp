/*
 * Brings modal calls to one user-interface thread and picks who answers them. A caller on another
 * thread queues a Job and sends a message to the marshal window, whose handler drains the queue
 * there; RunOnModalUiThread then waits for the job, while PostToModalUiThread leaves the result to
 * a callback. On the user-interface thread itself both run the call directly. DispatchModalRequest
 * asks the responder, then the host, then takes a default. The globals share one non-recursive
 * mutex, which is released before jobs, callbacks or log lines run, since these may take it again.
 */
#include "platform/ui/dlg/ModalHost.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/threads/ThreadRole.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/MessageBox.h"

namespace pf {

namespace {

// One call on its way to the user-interface thread, shared by the queue and the waiting caller so
// that either may let go first. It leaves Queued by a compare-exchange, to Running or to
// Abandoned, so a call cannot both run and be withdrawn.
struct Job {
    enum State { Queued, Running, Done, Abandoned };
    std::function<INT_PTR()> fn;
    std::function<void()> cancel;
    std::function<void(INT_PTR)> then;   // a posted call: nobody waits, this gets the result
    INT_PTR refused = 0;
    INT_PTR result = 0;
    std::atomic<int> state{Queued};
    // Manual reset, so it stays set for the repeated checks in the wait loop.
    Event done{Event::ResetMode::Manual};
};

constexpr UINT kRunJobs = WM_USER + 1;
constexpr UINT kRunCancels = WM_USER + 2;

struct Globals {
    std::mutex lock;
    std::shared_ptr<ModalResponder> responder;
    ModalHost* host = nullptr;
    // The window that receives the wake-up messages; empty until a thread binds itself. uiThread
    // is meaningful only together with it.
    HWND marshal;
    std::thread::id uiThread;
    std::deque<std::shared_ptr<Job>> jobs;
    std::deque<std::function<void()>> cancels;
    std::optional<Event> stop;
    std::shared_ptr<std::function<void(const std::string&)>> sink;
    std::shared_ptr<FeedThreadModalCheck> feedCheck;
};
Globals& G() {
    static Globals g;
    return g;
}

// Drains the whole queue, so one message may run several jobs and later messages may find nothing
// left. The job is taken out under the lock but run without it: the call usually reaches
// DispatchModalRequest, which locks the same mutex.
void RunQueuedJobs() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lk(G().lock);
            if (G().jobs.empty()) return;
            job = G().jobs.front();
            G().jobs.pop_front();
        }
        int expected = Job::Queued;
        // Loses only when the caller withdrew the job first; that caller has already returned, so
        // its call must not run.
        if (!job->state.compare_exchange_strong(expected, Job::Running)) continue;   // abandoned
        // A posted call whose turn comes after the stop is not asked any more.
        job->result = job->then && IsModalStopSet() ? job->refused : job->fn();
        // The result is stored before the state and the event, because the waiting caller reads it
        // as soon as it sees them.
        job->state.store(Job::Done);
        job->done.Set();
        if (job->then) job->then(job->result);
    }
}

void RunQueuedCancels() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lk(G().lock);
            if (G().cancels.empty()) return;
            fn = std::move(G().cancels.front());
            G().cancels.pop_front();
        }
        fn();
    }
}

LRESULT MarshalProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message == kRunJobs) RunQueuedJobs();
    else if (message == kRunCancels) RunQueuedCancels();
    return 0;
}

}  // namespace

const char* ModalKindName(ModalKind kind) {
    switch (kind) {
        case ModalKind::Dialog: return "dialog";
        case ModalKind::PropertySheet: return "property sheet";
        case ModalKind::MessageBox: return "message box";
        case ModalKind::FileOpen: return "file open";
        case ModalKind::FileSave: return "file save";
        case ModalKind::Color: return "colour";
        case ModalKind::Font: return "font";
        case ModalKind::Print: return "print";
        case ModalKind::ContextMenu: return "context menu";
    }
    return "?";
}

// "Text|*.txt|All|*.*||" splits into Text, *.txt, All, *.* and one empty part, giving two pairs;
// the leftover part has no partner and is dropped. A filter without the closing bars works too,
// since the last piece is added after the loop.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;   // the "||" that ends the list
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

// Returns a copy of the former responder so that the caller can put it back. A request already
// under way holds its own reference and finishes with the old one.
ModalResponder SetModalResponder(ModalResponder responder) {
    auto next = responder ? std::make_shared<ModalResponder>(std::move(responder)) : nullptr;
    std::lock_guard lk(G().lock);
    auto prev = std::exchange(G().responder, std::move(next));
    return prev ? *prev : ModalResponder{};
}

// The host is not owned. RunModal is called on it after the lock is released, so it must outlive
// any request that has picked it up.
ModalHost* SetModalHost(ModalHost* host) {
    std::lock_guard lk(G().lock);
    return std::exchange(G().host, host);
}

// May be called repeatedly: with a live marshal window it only reports whether this thread is the
// bound one. It fails on a thread without a message loop, which could never receive the wake-up
// messages.
bool BindModalUiThread() {
    if (MessageLoop::Current() == nullptr) return false;
    {
        std::lock_guard lk(G().lock);
        if (G().marshal && IsWindow(G().marshal)) return G().uiThread == std::this_thread::get_id();
    }
    const HWND h = RegisterTarget(MessageHandler(&MarshalProc));
    if (!h) return false;
    std::lock_guard lk(G().lock);
    G().marshal = h;
    G().uiThread = std::this_thread::get_id();
    // Calls queued for an earlier thread that went away are run here.
    if (!G().jobs.empty()) PostMessage(h, kRunJobs, 0, 0);
    return true;
}

// Does nothing on a thread other than the bound one. Clearing the marshal and taking the queue
// under one lock means that a later call finds no window and is refused instead of being queued
// where nobody would run it.
void UnbindModalUiThread() {
    HWND h;
    std::deque<std::shared_ptr<Job>> left;
    {
        std::lock_guard lk(G().lock);
        if (G().uiThread != std::this_thread::get_id()) return;
        h = std::exchange(G().marshal, HWND());
        G().uiThread = {};
        left.swap(G().jobs);
        G().cancels.clear();
    }
    UnregisterTarget(h);
    // Nobody is left to answer: the waiting callers get their refusal, posted calls too.
    for (auto& job : left) {
        int expected = Job::Queued;
        // Abandoned, not Done, tells the waiting caller to return its refusal value. Jobs whose
        // caller already withdrew them are skipped.
        if (job->state.compare_exchange_strong(expected, Job::Abandoned)) {
            job->result = job->refused;
            job->done.Set();
            if (job->then) job->then(job->refused);
        }
    }
}

void SetModalStopEvent(const Event* ev) {
    std::lock_guard lk(G().lock);
    if (ev) G().stop = *ev;
    else G().stop.reset();
}

// Takes the lock itself, so code already holding it must read the stop event directly, as the two
// calls below do.
bool IsModalStopSet() {
    std::lock_guard lk(G().lock);
    return G().stop && G().stop->IsSet();
}

void SetModalLogSink(std::function<void(const std::string&)> sink) {
    auto next = sink ? std::make_shared<std::function<void(const std::string&)>>(std::move(sink)) : nullptr;
    std::lock_guard lk(G().lock);
    G().sink = std::move(next);
}

// Must not be called with the lock held. The sink is copied out and runs unlocked, so it may
// itself log or be replaced meanwhile.
void ModalLog(const std::string& line) {
    std::shared_ptr<std::function<void(const std::string&)>> sink;
    {
        std::lock_guard lk(G().lock);
        sink = G().sink;
    }
    if (sink) (*sink)(line);
    else std::fprintf(stderr, "[modal] %s\n", line.c_str());
}

INT_PTR ModalDefaultResult(const ModalRequest& request) {
    switch (request.kind) {
        case ModalKind::MessageBox:
            // Yes/No and Abort/Retry/Ignore have no Cancel button, so they need an answer of their
            // own from among their buttons.
            switch (request.flags & MB_TYPEMASK) {
                case MB_OK: return IDOK;
                case MB_YESNO: return IDNO;
                case MB_ABORTRETRYIGNORE: return IDABORT;
                default: return IDCANCEL;
            }
        case ModalKind::ContextMenu:
            return 0;
        default:
            return IDCANCEL;
    }
}

namespace detail {
// The installed responder and host, read once per request.
std::shared_ptr<ModalResponder> CurrentResponder() {
    std::lock_guard lk(G().lock);
    return G().responder;
}
ModalHost* CurrentHost() {
    std::lock_guard lk(G().lock);
    return G().host;
}
}  // namespace detail

INT_PTR DispatchModalRequest(ModalRequest& request) {
    const ModalKeyScope keys(nullptr);
    if (auto r = detail::CurrentResponder()) {
        const INT_PTR answer = (*r)(request);
        // A request dispatched here has no dialog loop to run, so a responder asking for one gets
        // the default answer instead.
        return answer == kModalRunLoop ? ModalDefaultResult(request) : answer;
    }
    if (ModalHost* host = detail::CurrentHost()) return host->RunModal(request);
    const INT_PTR def = ModalDefaultResult(request);
    ModalLog(std::string("unanswered ") + ModalKindName(request.kind) + " \"" +
             (request.text.empty() ? request.caption : request.text) + "\": " + std::to_string(def));
    return def;
}

// Once a marshal window lives, only its thread qualifies. Before that, any thread with a message
// loop does, and the first such thread to make a modal call is bound by it.
bool IsModalUiThread() {
    std::lock_guard lk(G().lock);
    if (G().marshal && IsWindow(G().marshal)) return G().uiThread == std::this_thread::get_id();
    return MessageLoop::Current() != nullptr;
}

FeedThreadModalCheck SetFeedThreadModalCheck(FeedThreadModalCheck check) {
    auto next = check ? std::make_shared<FeedThreadModalCheck>(std::move(check)) : nullptr;
    std::lock_guard lk(G().lock);
    auto prev = std::exchange(G().feedCheck, std::move(next));
    return prev ? *prev : FeedThreadModalCheck{};
}

bool RefuseModalOnFeedThread(const std::string& what) {
    const char* role = FeedThreadRole();
    if (role == nullptr) return false;
    std::shared_ptr<FeedThreadModalCheck> check;
    {
        std::lock_guard lk(G().lock);
        check = G().feedCheck;
    }
    // Runs before the log line and outside the lock, so the check may log or install another
    // check.
    if (check) (*check)(role, what);
    ModalLog(std::string(what) + " refused on the " + role + " thread: nobody waits for a person there");
    return true;
}

void PostToModalUiThread(std::function<INT_PTR()> fn, INT_PTR refused, std::function<void(INT_PTR)> then) {
    if (IsModalUiThread()) {
        if (MessageLoop::Current() != nullptr) BindModalUiThread();
        const INT_PTR r = fn();
        if (then) then(r);
        return;
    }
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    job->refused = refused;
    // RunQueuedJobs recognises a posted call by a non-empty `then`, so a missing callback is
    // replaced by one that does nothing.
    job->then = then ? std::move(then) : [](INT_PTR) {};
    HWND marshal;
    bool stopped;
    {
        // Testing the window and queueing the job under one lock leaves no gap for
        // UnbindModalUiThread: it either finds the job in the queue or has already cleared the
        // window.
        std::lock_guard lk(G().lock);
        stopped = G().stop && G().stop->IsSet();
        marshal = G().marshal && IsWindow(G().marshal) ? G().marshal : HWND();
        if (marshal && !stopped) G().jobs.push_back(job);
    }
    if (!marshal && !stopped) ModalLog("posted modal call from a thread with no user-interface thread to answer it");
    if (!marshal || stopped) {
        // Called after the lock is released and on the calling thread, before this function
        // returns.
        job->then(refused);
        return;
    }
    SendNotifyMessage(marshal, kRunJobs, 0, 0);
}

// Waits for the answer, or until the stop event is set. Without cancelRunning, `fn` may still be
// running after the return, so it must own what it uses; with it, the wait lasts until `fn` has
// finished.
INT_PTR RunOnModalUiThread(std::function<INT_PTR()> fn, INT_PTR refused, std::function<void()> cancelRunning) {
    if (RefuseModalOnFeedThread("a modal call")) return refused;
    if (IsModalUiThread()) {
        if (MessageLoop::Current() != nullptr) BindModalUiThread();
        return fn();
    }
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    job->refused = refused;
    std::optional<Event> stop;
    HWND marshal;
    {
        std::lock_guard lk(G().lock);
        stop = G().stop;
        marshal = G().marshal;
        if (stop && stop->IsSet()) return refused;
        if (!marshal || !IsWindow(marshal)) marshal = HWND();
        else G().jobs.push_back(job);
    }
    if (!marshal) {
        ModalLog("modal call from a thread with no user-interface thread to answer it");
        return refused;
    }
    // A sent message: the user-interface thread handles it even while it waits for a thread.
    SendNotifyMessage(marshal, kRunJobs, 0, 0);

    auto stopped = [&] { return stop && stop->IsSet(); };
    // Waits in slices of at most 100 ms and then tests both conditions again. A caller with a
    // message loop of its own keeps handling sent messages meanwhile, so a thread that sends to it
    // is not blocked in turn.
    auto waitDone = [&](bool watchStop) {
        while (!job->done.IsSet() && !(watchStop && stopped())) {
            if (MessageLoop::Current() != nullptr) {
                WaitHandlingSent([&] { return job->done.IsSet() || (watchStop && stopped()); }, 100);
            } else if (watchStop && stop) {
                Event done = job->done;
                Event st = *stop;
                Event::WaitAny({&done, &st}, 100);
            } else {
                job->done.Wait(100);
            }
        }
    };
    waitDone(true);
    // The event is also set when the user-interface thread unbinds; the state is then Abandoned
    // and the result is not an answer.
    if (job->done.IsSet()) return job->state.load() == Job::Done ? job->result : refused;

    // Stopped while waiting. A job still queued is withdrawn here; if the exchange fails, it is
    // already running or has just finished.
    int expected = Job::Queued;
    if (job->state.compare_exchange_strong(expected, Job::Abandoned)) return refused;
    if (!cancelRunning) return refused;   // the call owns its data; its answer is dropped
    {
        std::lock_guard lk(G().lock);
        // The cancel has to run on the user-interface thread, which is busy inside `fn`, so it is
        // reached only if `fn` handles sent messages.
        G().cancels.push_back(std::move(cancelRunning));
    }
    SendNotifyMessage(marshal, kRunCancels, 0, 0);
    // The stop is already set and would end the wait at once, so it is no longer watched: `fn` may
    // use the caller's objects and must finish first. Its result is dropped for the refusal.
    waitDone(false);
    return refused;
}

}  // namespace pf
