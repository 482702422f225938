#pragma once
// One message queue per user-interface thread, the handle table that addresses message
// targets (windows) by HWND, posting, sending across threads, and timers.
//
// A MessageLoop is created on the thread it serves and stays bound to it. Targets are
// registered on the calling thread's loop and are only ever called on that thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/threads/Event.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

namespace pf {

namespace detail {
struct LoopCore;
}

class MessageLoop {
public:
    // Binds to the calling thread; one loop per thread (a second one throws std::logic_error).
    MessageLoop();
    // Queued sends to it return 0 to their callers; its windows take no more messages.
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // The loop of the calling thread, or nullptr.
    static MessageLoop* Current();

    // Handles messages until WM_QUIT; returns its exit code.
    int Run();
    // A nested loop (modal dialogs): until done() holds after a message, or WM_QUIT arrives,
    // which is put back for the outer loop (return false).
    bool RunUntil(const std::function<bool()>& done);

    // Waits for the next posted message or due timer, handling sent messages meanwhile.
    // False for WM_QUIT (msg.wParam holds the exit code).
    bool GetMessage(MSG& msg);
    // The same without waiting; false when nothing is there.
    bool PeekMessage(MSG& msg);
    // Gives the pre-translate hook a look, then dispatches unless it took the message.
    void TranslateAndDispatch(MSG& msg);
    LRESULT DispatchMessage(const MSG& msg);

    // Handles everything queued (messages posted meanwhile too) and each timer that is due
    // now, once, without waiting. Stops at WM_QUIT (see QuitReceived). Returns how many
    // messages were handled.
    size_t PumpPending();
    bool QuitReceived() const { return quitReceived_; }
    int ExitCode() const { return exitCode_; }

    // Seen first by every posted message and timer message of this loop (not sent ones);
    // returning true swallows the message.
    void SetPreTranslateHook(std::function<bool(MSG&)> hook) { preTranslate_ = std::move(hook); }
    // Receives posted messages without a window (PostThreadMessage), other than WM_QUIT.
    void SetThreadMessageHandler(std::function<void(const MSG&)> h) { threadHandler_ = std::move(h); }

    std::thread::id ThreadId() const { return threadId_; }
    // Makes a blocked GetMessage look again (after a test moves a manual clock, say).
    void Wake();
    // For an outer event loop that pumps this one (the presenter): called, with the loop's
    // lock held and on any thread, whenever something arrives (posted, sent, quit, a timer
    // set, Wake). It must only signal (write an eventfd, say), never call into the loop.
    void SetWakeHook(std::function<void()> hook);
    // Milliseconds until the earliest timer is due (0: due now), -1 without timers.
    int64_t MsUntilNextTimer() const;

private:
    friend struct detail::LoopCore;
    bool Retrieve(MSG& msg, bool wait, uint64_t timerCutoff, bool useCutoff);

    std::shared_ptr<detail::LoopCore> core_;
    std::thread::id threadId_;
    std::function<bool(MSG&)> preTranslate_;
    std::function<void(const MSG&)> threadHandler_;
    bool quitReceived_ = false;
    int exitCode_ = 0;
};

// Registers a target on the calling thread's loop; null when the thread has no loop.
// The target is not owned and must be unregistered before it is freed.
HWND RegisterTarget(MessageTarget* target);
// The handler is owned by the handle table until the handle is unregistered.
HWND RegisterTarget(MessageHandler handler);
// After this no message reaches the target: queued ones are dropped, its timers die and a
// send waiting on it returns 0. From another thread it also waits until a call that the
// owner thread is making into the target has returned, so the target may be freed after.
bool UnregisterTarget(HWND hwnd);
// True while the handle is registered and its loop lives.
bool IsWindow(HWND hwnd);
// The target, when called on its own thread (null elsewhere or for a dead handle).
MessageTarget* GetTarget(HWND hwnd);
std::thread::id GetWindowThreadId(HWND hwnd);

// False for a dead handle or a loop that is gone.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(std::thread::id thread, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the calling thread's loop once its posted messages are handled.
void PostQuitMessage(int exitCode);

// On the owner thread: a direct call. From another thread: queued ahead of posted messages;
// the caller waits for the result, handling messages sent to its own loop meanwhile.
// Returns 0 at once when the send-abort event is set, and 0 when the window dies first.
// An aborted send may still be running in the owner: its parameters must not point at
// memory the caller frees when it returns early (pass values or shared-owned data).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Like SendMessage, but from another thread the caller does not wait.
bool SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The event that makes blocked cross-thread sends give up (the main frame's stop event).
// The event is copied (events are shared handles); nullptr clears it.
void SetSendAbortEvent(const Event* ev);

// Delivers WM_TIMER (wParam = id) to hwnd every elapse_ms (at least 10 ms), measured with
// pf::GetTickCount64. Setting an id again replaces it. Returns id (1 when id is 0), 0 for a
// dead handle. At most one WM_TIMER of a timer is ever waiting.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms);
bool KillTimer(HWND hwnd, UINT_PTR id);

// Waits for ev (or the time-out) while handling messages sent to the calling thread's loop,
// so a thread that sends to this one while it waits is not deadlocked. Without a loop it is
// a plain wait. Thread::Join and WaitForEnd use it on a thread that has a loop.
WaitResult WaitHandlingSent(Event& ev, uint32_t timeout_ms);
// The same for a condition, looked at every millisecond; true when it held in time.
bool WaitHandlingSent(const std::function<bool()>& done, uint32_t timeout_ms);

}  // namespace pf
