#include "platform/ui/controls/Control.h"

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"

namespace pf {

namespace {
UINT RunMessage() {
    static const UINT m = RegisterWindowMessage("pf.Control.RunOnOwner");
    return m;
}
}  // namespace

Control::~Control() = default;

bool Control::IsOwnerThread() const {
    return !GetSafeHwnd() || std::this_thread::get_id() == GetOwnerThreadId();
}

void Control::NotifyCommand(UINT code) {
    Wnd* parent = GetParent();
    if (parent == nullptr) return;
    pf::SendMessage(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(GetDlgCtrlID()),
                                                                  static_cast<uint16_t>(code)),
                    GetSafeHwnd().ToLParam());
}

LRESULT Control::NotifyParent(NMHDR& hdr, UINT code) {
    hdr.hwndFrom = GetSafeHwnd();
    hdr.idFrom = GetDlgCtrlID();
    hdr.code = code;
    Wnd* parent = GetParent();
    if (parent == nullptr) return 0;
    return pf::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void Control::RunOnOwner(std::function<void()> fn) {
    if (IsOwnerThread()) {
        fn();
        return;
    }
    bool first;
    {
        std::lock_guard g(runMu_);
        first = pendingRuns_.empty();
        pendingRuns_.push_back(std::move(fn));
    }
    if (first) pf::PostMessage(GetSafeHwnd(), RunMessage(), 0, 0);
}

void Control::Changed() {
    changes_.fetch_add(1, std::memory_order_acq_rel);
    if (!repaintPending_.exchange(true, std::memory_order_acq_rel)) {
        if (GetSafeHwnd()) Invalidate(false);
        else repaintPending_.store(false);
    }
}

void Control::MarkShown(uint64_t shown) {
    // Clean first, then re-armed: a change in between re-arming and cleaning would find the
    // window still dirty, tell nobody, and leave its pending mark to silence every later change.
    ValidateRect(nullptr);
    repaintPending_.store(false, std::memory_order_release);
    // A change since `shown` found the notice still pending and told nobody.
    if (GetChangeCount() != shown && !repaintPending_.exchange(true, std::memory_order_acq_rel)) Invalidate(false);
}

const Brush* Control::QueryCtlColor(UINT message, DC* dc) {
    Wnd* parent = GetParent();
    if (parent == nullptr) return nullptr;
    const COLORREF t0 = dc->GetTextColor(), b0 = dc->GetBkColor();
    LRESULT r = pf::SendMessage(parent->GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc),
                                GetSafeHwnd().ToLParam());
    // An owner that does not answer leaves the question to the control itself (reflected).
    if (r == 0 && dc->GetTextColor() == t0 && dc->GetBkColor() == b0) {
        LRESULT own = 0;
        if (OnChildNotify(message, reinterpret_cast<WPARAM>(dc), GetSafeHwnd().ToLParam(), &own)) r = own;
    }
    const auto* brush = reinterpret_cast<const Brush*>(r);
    ctlText_.store(dc->GetTextColor() != t0 || brush != nullptr ? dc->GetTextColor() : CLR_DEFAULT);
    ctlBk_.store(dc->GetBkColor() != b0 || brush != nullptr ? dc->GetBkColor() : CLR_DEFAULT);
    return brush;
}

bool Control::SendDrawItem(DRAWITEMSTRUCT& dis) {
    dis.CtlID = GetDlgCtrlID();
    dis.hwndItem = GetSafeHwnd();
    Wnd* parent = GetParent();
    if (parent != nullptr &&
        pf::SendMessage(parent->GetSafeHwnd(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)) != 0)
        return true;
    LRESULT r = 0;
    return OnChildNotify(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis), &r);
}

LRESULT Control::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RunMessage() && message != 0) {
        std::vector<std::function<void()>> runs;
        {
            std::lock_guard g(runMu_);
            runs.swap(pendingRuns_);
        }
        const HWND h = GetSafeHwnd();
        for (auto& fn : runs) {
            if (!FromHandle(h)) break;
            fn();
        }
        return 0;
    }
    if (message == WM_SETREDRAW && wParam != 0) {
        const LRESULT r = Wnd::WindowProc(message, wParam, lParam);
        // A change made while drawing was off found nothing to invalidate; without this its
        // pending mark would silence every later change.
        if (repaintPending_.load(std::memory_order_acquire)) Invalidate(false);
        return r;
    }
    return Wnd::WindowProc(message, wParam, lParam);
}

void Control::OnPaint() {
    PaintDC dc(this);
    // Re-armed once clean (as in MarkShown); a change from here on is painted now or told.
    repaintPending_.store(false, std::memory_order_release);
    Paint(dc);
}

void Control::Paint(DC& dc) {
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
}

// ---------------------------------------------------------------- UTF-8 helpers

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

size_t Utf8Offset(std::string_view s, size_t cp) {
    if (cp == 0) return 0;
    size_t i = 0;
    // Stray continuation bytes at the start belong to the first character, as Utf8Length counts.
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    while (i < s.size() && cp > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --cp;
    }
    return i;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return AsciiLower(text.substr(0, prefix.size())) == AsciiLower(prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

}  // namespace pf
