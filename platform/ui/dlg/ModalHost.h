#pragma once
// Who answers modal windows. Every modal call of the window model — dialogs, property sheets,
// message boxes, the common dialogs and context menus — is described by a ModalRequest and
// answered, in this order, by
//   1. the ModalResponder a test installed (headless: it reads the request, may set controls
//      and press buttons of the dialog through the model, and returns the result);
//   2. the ModalHost the presenter installed (it shows the window for real and runs the
//      nested loop, Dialog::RunModalLoop, until the dialog ends);
//   3. nobody: the call returns its documented default (IDCANCEL; a message box without a
//      Cancel button its safest answer, a context menu 0) and one line is logged.
//
// Threading: requests are answered on the user-interface thread. A modal call made on any
// other thread is handed to the user-interface thread (BindModalUiThread) and its caller
// waits for the answer; while the modal stop event is set such a call returns at once with
// the default (IDCANCEL or 0), and a caller already waiting gives up when it is set.
// Responder and host are process-wide and may be installed from any thread.
//
// A feed thread (one with a role, platform/threads/ThreadRole.h: the socket reactor, the
// dispatcher, a window's worker) never waits for a person: a modal call made there is refused
// at once, reported to the feed-thread check (the test programs install one that fails the
// test) and logged. Such a thread asks with PostToModalUiThread instead (MessageBoxAsync).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/threads/Event.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Types.h"

namespace pf {

class Wnd;
class Dialog;
using INT_PTR = intptr_t;

enum class ModalKind {
    Dialog,          // a Dialog from a template (request.dialog)
    PropertySheet,   // a PropertySheet (request.dialog is the sheet)
    MessageBox,
    FileOpen,
    FileSave,
    Color,
    Font,
    Print,
    ContextMenu,
};
const char* ModalKindName(ModalKind kind);

// The common dialogs' in/out records: the caller fills the first part, whoever answers fills
// the result part and returns IDOK (or IDCANCEL, leaving the result alone).
struct FileDialogData {
    std::string title;          // empty: the platform's "Open" / "Save As"
    std::string filter;         // "Text (*.txt)|*.txt|All (*.*)|*.*||"
    int filterIndex = 1;        // 1-based, in and out
    std::string defaultExt;     // without the dot; added to a result name that has none
    std::string initialDir;
    std::string fileName;       // proposed name in; the chosen path out (the first one)
    bool multiSelect = false;
    unsigned flags = 0;         // OFN_*
    std::vector<std::string> paths;   // out: every chosen path (multi-select)
};
// "Text (*.txt)|*.txt||" taken apart: (description, patterns) pairs.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter);

struct ColorDialogData {
    COLORREF color = 0;                      // initial, and the chosen one
    std::array<COLORREF, 16> custom{};       // the custom colours, in and out
    unsigned flags = 0;                      // CC_*
};

struct FontDialogData {
    LogFont font;            // initial, and the chosen one
    COLORREF color = 0;      // with CF_EFFECTS
    int pointSizeTenths = 0; // out: the chosen size in tenths of a point
    unsigned flags = 0;      // CF_*
};

struct PrintDialogData {
    std::string printer;     // out: the printer's name
    int copies = 1;
    bool landscape = false;
    int fromPage = 0, toPage = 0;
    int minPage = 0, maxPage = 0;
    unsigned flags = 0;      // PD_*
};

struct ContextMenuData {
    const Menu* menu = nullptr;   // the pop-up shown
    POINT screenPt;
    unsigned flags = 0;           // TPM_*
};

// Everything the answerer gets to see about one modal call.
struct ModalRequest {
    ModalKind kind = ModalKind::Dialog;
    uint32_t templateId = 0;   // dialogs: the template; AfxMessageBox: the string id
    std::string caption;       // dialog caption, message-box caption
    std::string text;          // message-box text
    unsigned flags = 0;        // MB_* for message boxes
    Wnd* owner = nullptr;
    Dialog* dialog = nullptr;  // Dialog and PropertySheet kinds: the live dialog
    FileDialogData* file = nullptr;
    ColorDialogData* color = nullptr;
    FontDialogData* font = nullptr;
    PrintDialogData* print = nullptr;
    ContextMenuData* menu = nullptr;
};

// A responder's answer that means "I acted on the dialog (or did nothing); run its modal
// loop until it ends itself". For kinds without a loop it stands for the default answer.
inline constexpr INT_PTR kModalRunLoop = INT32_MIN;

// Returns the result of the modal call: a dialog's EndDialog code (a dialog the responder
// ended itself keeps its own code), a message box's IDOK/IDYES/..., IDOK/IDCANCEL for the
// common dialogs (filling the data record), a menu's command id or 0.
using ModalResponder = std::function<INT_PTR(ModalRequest&)>;
// Installs the responder (empty: none); returns the previous one.
ModalResponder SetModalResponder(ModalResponder responder);

class ScopedModalResponder {
public:
    explicit ScopedModalResponder(ModalResponder r) : prev_(SetModalResponder(std::move(r))) {}
    ~ScopedModalResponder() { SetModalResponder(std::move(prev_)); }
    ScopedModalResponder(const ScopedModalResponder&) = delete;
    ScopedModalResponder& operator=(const ScopedModalResponder&) = delete;

private:
    ModalResponder prev_;
};

// The presenter's side. RunModal is called on the user-interface thread with the dialog
// (Dialog kinds) already created, initialised and its owner disabled; it shows the window
// and returns dialog->RunModalLoop(). For the other kinds it asks the user and returns the
// answer, filling the data record.
class ModalHost {
public:
    virtual ~ModalHost() = default;
    virtual INT_PTR RunModal(ModalRequest& request) = 0;
};
// Not owned; null removes it. Returns the previous host.
ModalHost* SetModalHost(ModalHost* host);

// Where modal calls of other threads go: the calling thread (which has a MessageLoop)
// becomes the user-interface thread that answers them. The first thread that makes a modal
// call with a loop binds itself when none is bound. Unbind before its loop ends.
bool BindModalUiThread();
void UnbindModalUiThread();

// The event that refuses modal calls of other threads (the application's stop event). The
// event is copied (events are shared handles); nullptr clears it.
void SetModalStopEvent(const Event* ev);
bool IsModalStopSet();

// Where "nobody answered" and refusals are reported (default: a line on stderr).
void SetModalLogSink(std::function<void(const std::string&)> sink);
void ModalLog(const std::string& line);

// The default answer of a request nobody answers.
INT_PTR ModalDefaultResult(const ModalRequest& request);

// Answers the request on the calling (user-interface) thread: responder, host, default.
// The Dialog kinds are run through Dialog::DoModal instead; this is for the others.
INT_PTR DispatchModalRequest(ModalRequest& request);

// Runs `fn` on the bound user-interface thread and returns its result. On that thread (or
// when none is bound and the caller has a loop) it is a direct call. From another thread the
// caller waits; when the stop event is set before or while it waits, it returns `refused`
// at once and `fn` is skipped if it has not started (it must therefore own what it uses).
// With `cancelRunning`, a call that has already started is instead asked to end (the
// function runs on the user-interface thread) and waited for: for callers whose `fn` uses
// objects of the caller's (a Dialog on the caller's stack).
INT_PTR RunOnModalUiThread(std::function<INT_PTR()> fn, INT_PTR refused,
                           std::function<void()> cancelRunning = {});
// True on the bound user-interface thread (or a loop thread when none is bound).
bool IsModalUiThread();

// Runs `fn` on the user-interface thread without waiting for it; `then` (may be empty) gets
// its result there, exactly once. On that thread (or a loop thread when none is bound) both run
// at once, before this returns. `fn` is skipped and `then` gets `refused` instead when nobody
// can run it: at once on the calling thread while the stop event is set or no user-interface
// thread is bound; on the user-interface thread when the stop event is set before its turn
// comes or the thread unbinds first. Both must own what they use. Any thread, feed threads too.
void PostToModalUiThread(std::function<INT_PTR()> fn, INT_PTR refused, std::function<void(INT_PTR)> then);

// Called with the thread's role and what was asked when a modal call is refused on a feed
// thread (after that the call returns its refusal and one line goes to the modal log). Empty
// removes it; returns the previous one. Process-wide, any thread.
using FeedThreadModalCheck = std::function<void(const char* role, const std::string& what)>;
FeedThreadModalCheck SetFeedThreadModalCheck(FeedThreadModalCheck check);
// True, after the check and the log line, when the calling thread is a feed thread: the modal
// call `what` describes must then return its refusal without waiting.
bool RefuseModalOnFeedThread(const std::string& what);

}  // namespace pf
