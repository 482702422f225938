// Invalidation, painting into a recorded picture, and the dialog-item helpers.
#include <charconv>

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndInternal.h"

namespace pf {

// ---------------------------------------------------------------- painting

void Wnd::Invalidate(bool erase) { InvalidateRect(nullptr, erase); }

// Adds rect, clipped to the client area, to the single rectangle update_; null means the whole
// client area. Since one rectangle holds all damage, invalidating (0,0)-(10,10) and then
// (90,90)-(100,100) leaves (0,0)-(100,100) dirty.
void Wnd::InvalidateRect(const RECT* rect, bool erase) {
    const HWND h = GetSafeHwnd();
    if (!h) return;
    bool grew;
    {
        CsGuard g(lock_);
        if (!redraw_ || !(style_ & WS_VISIBLE)) return;
        const RECT client = ClientRectLocked();
        const RECT r = rect != nullptr ? Intersect(rect->Normalized(), client) : client;
        if (r.IsEmpty()) return;
        const RECT u = Union(update_, r);
        grew = !(u == update_);
        update_ = u;
        erase_ = erase_ || erase;
    }
    // Damage inside the area already dirty raises no second notice, but an erase request made with
    // it has been recorded above.
    if (!grew) return;
    if (OnOwnerThread()) {
        if (WndObserver* o = TI::T().observer) o->OnWindowInvalidated(this);
    } else {
        QueueCrossThreadChange(kChangeInvalidated);
    }
}

// One rectangle cannot have a piece cut out, so a rect that covers only part of update_ leaves it
// unchanged.
void Wnd::ValidateRect(const RECT* rect) {
    CsGuard g(lock_);
    if (rect == nullptr || rect->Contains(update_)) update_ = RECT{};
}

bool Wnd::IsDirty() const {
    CsGuard g(lock_);
    return !update_.IsEmpty();
}

bool Wnd::GetUpdateRect(RECT* rect, bool) const {
    CsGuard g(lock_);
    if (rect != nullptr) *rect = update_;
    return !update_.IsEmpty();
}

Region Wnd::GetUpdateRegion() const {
    CsGuard g(lock_);
    return update_.IsEmpty() ? Region() : Region(update_);
}

void Wnd::SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw ? 1 : 0, 0); }

bool Wnd::IsRedrawEnabled() const {
    CsGuard g(lock_);
    return redraw_;
}

// Paints at once, on the owner thread only; a call from another thread returns without doing
// anything.
void Wnd::UpdateWindow() {
    if (!IsWindow() || !OnOwnerThread() || !IsDirty() || !IsWindowVisible()) return;
    SendMessage(WM_PAINT, 0, 0);
}

bool Wnd::RedrawWindow(const RECT* rect, UINT flags) {
    if (!IsWindow()) return false;
    if (flags & RDW_INVALIDATE) InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(rect);
    // Children get a null rect, so RDW_INVALIDATE dirties their whole client areas whatever rect
    // was. With RDW_UPDATENOW they also paint before this window does.
    if (flags & RDW_ALLCHILDREN)
        for (Wnd* c : GetChildren()) c->RedrawWindow(nullptr, flags);
    if (flags & RDW_UPDATENOW) UpdateWindow();
    return true;
}

void Wnd::UpdateAllWindows() {
    std::vector<HWND> all;
    std::vector<Wnd*> stack = TI::T().topLevels;
    while (!stack.empty()) {
        Wnd* w = stack.back();
        stack.pop_back();
        all.push_back(w->GetSafeHwnd());
        for (Wnd* c : w->children_) stack.push_back(c);
    }
    // Painting runs message handlers that may destroy windows, so handles are collected first and
    // looked up again just before use.
    for (HWND h : all)
        if (Wnd* w = FromHandle(h)) w->UpdateWindow();
}

// Hands the dirty state to ps and clears it under one lock before drawing starts, so damage
// reported during the paint counts as new instead of being lost.
void Wnd::BeginPaintInto(PAINTSTRUCT* ps, DC* dc) {
    {
        CsGuard g(lock_);
        // rcPaint is the whole client area, not just the damage, because EndPaintFrom replaces the
        // whole picture; ps->update has the damaged part.
        ps->rcPaint = ClientRectLocked();
        ps->update = update_.IsEmpty() ? Region() : Region(update_);
        ps->fErase = erase_;
        update_ = RECT{};
        erase_ = false;
    }
    if (ps->fErase && dc != nullptr) pf::SendMessage(GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

// Publishes the recording as the window's picture. Readers that took the previous one from
// GetPicture keep it alive through their shared pointer.
void Wnd::EndPaintFrom(DC* dc) {
    if (dc == nullptr) return;
    auto pic = dc->Snapshot();
    {
        CsGuard g(lock_);
        picture_ = std::move(pic);
    }
    NotifyObserver(WCH_PICTURE);
}

// The window owns the returned DC until EndPaint. A second BeginPaint before that destroys the
// first DC and its recording.
DC* Wnd::BeginPaint(PAINTSTRUCT* ps) {
    if (ps == nullptr || !IsWindow()) return nullptr;
    const RECT c = GetClientRect();
    paintDc_ = std::make_unique<RecordingDC>(SIZE{c.Width(), c.Height()});
    BeginPaintInto(ps, paintDc_.get());
    return paintDc_.get();
}

void Wnd::EndPaint(const PAINTSTRUCT*) {
    if (!paintDc_) return;
    EndPaintFrom(paintDc_.get());
    paintDc_.reset();
}

std::shared_ptr<const DisplayList> Wnd::GetPicture() const {
    CsGuard g(lock_);
    return picture_;
}

PaintDC::PaintDC(Wnd* wnd) : RecordingDC(wnd->GetClientRect().Size()), wnd_(wnd) { wnd_->BeginPaintInto(&m_ps, this); }

// The window may have been destroyed while painting, in which case nothing is published. The Wnd
// object itself must outlive this DC.
PaintDC::~PaintDC() {
    if (wnd_->IsWindow()) wnd_->EndPaintFrom(this);
}

// ---------------------------------------------------------------- dialog items

void Wnd::SetDlgItemText(int id, std::string_view text) {
    if (Wnd* w = GetDlgItem(static_cast<UINT>(id))) w->SetWindowText(text);
}

std::string Wnd::GetDlgItemText(int id) const {
    Wnd* w = GetDlgItem(static_cast<UINT>(id));
    return w != nullptr ? w->GetWindowText() : std::string();
}

int Wnd::GetDlgItemText(int id, std::string& out) const {
    out = GetDlgItemText(id);
    return static_cast<int>(out.size());
}

// The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
void Wnd::SetDlgItemInt(int id, UINT value, bool isSigned) {
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value));
}

// The whole text, apart from spaces and tabs around it, must be a number: " +42 " gives 42, "12a"
// gives 0. Only translated tells a real 0 from a failure.
UINT Wnd::GetDlgItemInt(int id, bool* translated, bool isSigned) const {
    if (translated != nullptr) *translated = false;
    Wnd* w = GetDlgItem(static_cast<UINT>(id));
    if (w == nullptr) return 0;
    const std::string s = w->GetWindowText();
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (b == e) return 0;
    const char* first = s.data() + b;
    const char* last = s.data() + e;
    // std::from_chars does not accept a leading plus sign.
    if (*first == '+') ++first;
    if (isSigned) {
        int32_t v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last) return 0;
        if (translated != nullptr) *translated = true;
        // A negative number comes back as its bit pattern: -5 is returned as 4294967291, and the
        // caller casts it back to int.
        return static_cast<UINT>(v);
    }
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    // ec must be tested first: for the text "+" first equals last, and *first would read past the
    // number.
    if (ec != std::errc() || p != last || *first == '-') return 0;
    if (translated != nullptr) *translated = true;
    return v;
}

}  // namespace pf
