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

int ShowBox(HWND owner, std::string text, std::string caption, unsigned flags, uint32_t stringId) {
    if (caption.empty()) caption = GetAppTitle();
    // The request owns copies: a caller on another thread may give up and return first.
    auto run = [owner, text = std::move(text), caption = std::move(caption), flags, stringId]() -> INT_PTR {
        ModalRequest req;
        req.kind = ModalKind::MessageBox;
        req.templateId = stringId;
        req.text = text;
        req.caption = caption;
        req.flags = flags;
        req.owner = Wnd::FromHandle(owner);
        if (req.owner == nullptr) req.owner = Wnd::GetActiveWindow();
        INT_PTR r;
        {
            const ModalOwner hold(req.owner);
            r = DispatchModalRequest(req);
        }
        const auto buttons = MessageBoxButtons(flags);
        bool valid = false;
        for (int b : buttons) valid = valid || b == r;
        if (!valid) {
            ModalLog("message box answered with " + std::to_string(r) + ", not one of its buttons");
            r = ModalDefaultResult(req);
        }
        return r;
    };
    // Refused across threads (stop event): IDCANCEL, whatever the buttons.
    return static_cast<int>(RunOnModalUiThread(std::move(run), IDCANCEL));
}

}  // namespace

int MessageBox(Wnd* owner, std::string_view text, std::string_view caption, unsigned flags) {
    // Only the handle crosses threads: the owner may die before the box is shown.
    const HWND h = owner != nullptr ? owner->GetSafeHwnd() : HWND();
    return ShowBox(h, std::string(text), std::string(caption), flags, 0);
}

int AfxMessageBox(std::string_view text, unsigned flags) { return ShowBox(HWND(), std::string(text), {}, flags, 0); }

int AfxMessageBox(uint32_t stringId, unsigned flags) {
    std::string text;
    if (!LoadString(stringId, text)) text = std::to_string(stringId);
    return ShowBox(HWND(), std::move(text), {}, flags, stringId);
}

}  // namespace pf
