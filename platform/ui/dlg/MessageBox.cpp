/*
 * Turns message box calls into modal requests for the user-interface thread. The public functions
 * copy their text and reduce the owner to a handle; BoxCall packs these into a closure that builds
 * the request, dispatches it and checks the answer against the box's buttons. ShowBox waits for
 * that closure's result, while PostBox hands it to a callback. Both give IDCANCEL when the call is
 * refused before it runs.
 */
#include "platform/ui/dlg/MessageBox.h"

#include <memory>

#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalOwner.h"

namespace pf {

std::vector<int> MessageBoxButtons(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// MB_YESNO | MB_DEFBUTTON2 is 0x104: the masked 0x100 shifted by 8 gives index 1, IDNO. MB_OK |
// MB_DEFBUTTON3 gives index 2 in a list of one, so the first button, IDOK, is taken.
int MessageBoxDefaultButton(unsigned flags) {
    const auto buttons = MessageBoxButtons(flags);
    const size_t n = (flags & MB_DEFMASK) >> 8;
    return buttons[n < buttons.size() ? n : 0];
}

std::string GetAppTitle() {
    std::string title = LoadString(AFX_IDS_APP_TITLE);
    if (title.empty())
        if (WinApp* app = GetApp()) title = app->AppName();
    return title;
}

namespace {

// The box as a call for the user-interface thread. It owns copies: a caller on another thread
// may give up and return first, or never wait at all.
std::function<INT_PTR()> BoxCall(HWND owner, std::string text, std::string caption, unsigned flags, uint32_t stringId) {
    // Resolved while the closure is built, so on the calling thread and not when the box is shown.
    if (caption.empty()) caption = GetAppTitle();
    return [owner, text = std::move(text), caption = std::move(caption), flags, stringId]() -> INT_PTR {
        ModalRequest req;
        req.kind = ModalKind::MessageBox;
        req.templateId = stringId;
        req.text = text;
        req.caption = caption;
        req.flags = flags;
        // The handle is looked up only now, on the thread that shows the box; an owner that has
        // gone since the call is replaced by the active window.
        req.owner = Wnd::FromHandle(owner);
        if (req.owner == nullptr) req.owner = Wnd::GetActiveWindow();
        INT_PTR r;
        {
            const ModalOwner hold(req.owner);
            r = DispatchModalRequest(req);
        }
        // A responder or host may return any number. Callers switch on the button ids, so an
        // answer such as IDCANCEL to a Yes/No box is logged and replaced by the default, here
        // IDNO.
        const auto buttons = MessageBoxButtons(flags);
        bool valid = false;
        for (int b : buttons) valid = valid || b == r;
        if (!valid) {
            ModalLog("message box answered with " + std::to_string(r) + ", not one of its buttons");
            r = ModalDefaultResult(req);
        }
        return r;
    };
}

int ShowBox(HWND owner, std::string text, std::string caption, unsigned flags, uint32_t stringId) {
    // RunOnModalUiThread makes the same check, but doing it here first puts the box's text in the
    // log line. The text must be read before it is moved below.
    if (RefuseModalOnFeedThread("message box \"" + text + "\"")) return IDCANCEL;
    // Refused across threads (stop event): IDCANCEL, whatever the buttons.
    return static_cast<int>(RunOnModalUiThread(BoxCall(owner, std::move(text), std::move(caption), flags, stringId), IDCANCEL));
}

void PostBox(HWND owner, std::string text, std::string caption, unsigned flags, uint32_t stringId, MessageBoxAnswer then) {
    // An empty callback stays an empty function; wrapping it regardless would call an empty `then`
    // later and throw.
    auto done = then ? std::function<void(INT_PTR)>([then = std::move(then)](INT_PTR r) { then(static_cast<int>(r)); })
                     : std::function<void(INT_PTR)>{};
    // A refusal skips the button check in BoxCall, so `then` can receive IDCANCEL even for a box
    // that has no Cancel button.
    PostToModalUiThread(BoxCall(owner, std::move(text), std::move(caption), flags, stringId), IDCANCEL, std::move(done));
}

std::string StringText(uint32_t stringId) {
    std::string text;
    if (!LoadString(stringId, text)) text = std::to_string(stringId);
    return text;
}

}  // namespace

int MessageBox(Wnd* owner, std::string_view text, std::string_view caption, unsigned flags) {
    // Only the handle crosses threads: the owner may die before the box is shown.
    const HWND h = owner != nullptr ? owner->GetSafeHwnd() : HWND();
    return ShowBox(h, std::string(text), std::string(caption), flags, 0);
}

int AfxMessageBox(std::string_view text, unsigned flags) { return ShowBox(HWND(), std::string(text), {}, flags, 0); }

// The id travels along as the request's templateId, so whoever answers can recognise the box
// without comparing its text.
int AfxMessageBox(uint32_t stringId, unsigned flags) { return ShowBox(HWND(), StringText(stringId), {}, flags, stringId); }

void MessageBoxAsync(Wnd* owner, std::string_view text, std::string_view caption, unsigned flags, MessageBoxAnswer then) {
    const HWND h = owner != nullptr ? owner->GetSafeHwnd() : HWND();
    PostBox(h, std::string(text), std::string(caption), flags, 0, std::move(then));
}

void AfxMessageBoxAsync(std::string_view text, unsigned flags, MessageBoxAnswer then) {
    PostBox(HWND(), std::string(text), {}, flags, 0, std::move(then));
}

void AfxMessageBoxAsync(uint32_t stringId, unsigned flags, MessageBoxAnswer then) {
    PostBox(HWND(), StringText(stringId), {}, flags, stringId, std::move(then));
}

}  // namespace pf
