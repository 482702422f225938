// The window tree, geometry, text, show state, styles, placement, focus and capture.
#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/ui/Wnd.h"
#include "platform/ui/WndInternal.h"

namespace pf {

namespace {
// Implements the window tree, geometry, show state, focus and capture on two kinds of state:
// per-window fields guarded by lock_, and the per-thread record reached through TI::T(). Position
// changes run through SetWindowPos or SetShowState, which store the new rectangle first and then
// let SendSizeMove report it. Showing, focusing and positioning can end in Activate, which
// switches the active top-level window. Messages are sent synchronously and a handler may destroy
// the window, so methods keep its HWND and look it up again with FromHandle before going on. Text,
// enabling and visibility can also be changed from another thread, which stores the value and
// queues a change instead of sending the message.
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 24;
}  // namespace

// ---------------------------------------------------------------- tree

Wnd* Wnd::GetParent() const { return (GetStyle() & WS_CHILD) ? parent_ : owner_; }
// Falls back to the parent, so a child without an explicit owner still has a window for
// CenterWindow to centre on.
Wnd* Wnd::GetOwner() const { return owner_ != nullptr ? owner_ : parent_; }
void Wnd::SetOwner(Wnd* owner) { owner_ = owner; }

// Moves the window from one sibling list to another and returns the former parent. A null result
// is ambiguous: the call was refused, or the window had no parent before. Passing one of its own
// descendants is refused, because that would close the parent chain into a loop.
Wnd* Wnd::SetParent(Wnd* newParent) {
    if (!IsWindow() || !OnOwnerThread() || newParent == this || (newParent != nullptr && IsChild(newParent)))
        return nullptr;
    Wnd* old = parent_;
    if (old == newParent) return old;
    auto& t = TI::T();
    // A parent's child list is edited under that parent's lock, while the top-level list is
    // thread-local and needs none.
    if (old != nullptr) {
        CsGuard g(old->lock_);
        std::erase(old->children_, this);
    }
    else std::erase(t.topLevels, this);
    parent_ = newParent;
    {
        CsGuard g(lock_);
        // The style bit has to follow parent_, since GetTopLevelWindow, GetWindowRect and
        // IsWindowVisible climb to the parent only while WS_CHILD is set.
        if (newParent != nullptr) style_ = (style_ | WS_CHILD) & ~WS_POPUP;
        else style_ &= ~WS_CHILD;
    }
    if (newParent != nullptr) {
        CsGuard g(newParent->lock_);
        newParent->children_.insert(newParent->children_.begin(), this);
    }
    else t.topLevels.insert(t.topLevels.begin(), this);
    NotifyObserver(WCH_PARENT);
    return old;
}

// Climbs only while WS_CHILD is set, so a window that has a parent but lacks that style counts as
// its own top level.
Wnd* Wnd::GetTopLevelWindow() const {
    const Wnd* w = this;
    while (w->parent_ != nullptr && (w->GetStyle() & WS_CHILD)) w = w->parent_;
    return const_cast<Wnd*>(w);
}

Wnd* Wnd::GetTopLevelParent() const {
    const Wnd* w = GetTopLevelWindow();
    // SetOwner accepts any window without checking for loops, so the walk stops after 64 owners
    // instead of running forever on a circular chain.
    for (int guard = 0; w->owner_ != nullptr && guard < 64; ++guard) w = w->owner_->GetTopLevelWindow();
    return const_cast<Wnd*>(w);
}

// Looks at direct children only, in z-order, so the topmost one wins when an id occurs twice. Each
// child's lock is taken while this window's lock is held, which makes the lock order parent before
// child.
Wnd* Wnd::GetDlgItem(UINT id) const {
    CsGuard g(lock_);
    for (Wnd* c : children_)
        if (c->GetDlgCtrlID() == id) return c;
    return nullptr;
}

bool Wnd::SubclassDlgItem(UINT id, Wnd* parent) {
    return parent != nullptr && ReplaceWindow(parent->GetDlgItem(id));
}

// Creates this object's window as a copy of an existing one and then destroys the original. This
// object must not have a window yet, and the original must belong to the calling thread.
bool Wnd::ReplaceWindow(Wnd* existing) {
    if (existing == nullptr || existing == this || IsWindow() || !existing->IsWindow() || !existing->OnOwnerThread())
        return false;
    const DWORD style = existing->GetStyle();
    // A child passes on its parent and any other window its owner, matching what Create receives
    // as its first argument.
    Wnd* parent = (style & WS_CHILD) ? existing->parent_ : existing->owner_;
    Wnd* above = existing->GetWindow(GW_HWNDPREV);
    // The z-order neighbour, focus and font are read now, while the original still exists.
    // HWND_TOP stands in when nothing lies above it.
    const HWND aboveH = above != nullptr ? above->GetSafeHwnd() : HWND_TOP;
    const bool hadFocus = Wnd::GetFocus() == existing;
    const bool hasFont = existing->HasFont();
    const Font font = existing->GetFont();
    // The minimized and maximized bits are dropped: the new window takes over the current
    // rectangle, not the show state.
    if (!Create(parent, existing->GetRectInParent(), existing->GetDlgCtrlID(), style & ~(WS_MINIMIZE | WS_MAXIMIZE),
                existing->GetWindowText(), existing->GetExStyle()))
        return false;
    if (hasFont) SetFont(font, false);
    SetWindowPos(aboveH, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    existing->DestroyWindow();
    // Destroying the original can run handlers that also end this window, so its existence is
    // tested again here and in the result.
    if (hadFocus && IsWindow()) SetFocus();
    return IsWindow();
}

// Searches level by level, so the match nearest to this window wins: with id 5 on both a
// grandchild and a direct child, the direct child is returned. This window's own id is not tested.
Wnd* Wnd::GetDescendantWindow(UINT id) const {
    std::vector<const Wnd*> level{this};
    while (!level.empty()) {
        std::vector<const Wnd*> next;
        for (const Wnd* w : level) {
            CsGuard g(w->lock_);
            for (Wnd* c : w->children_) {
                if (c->GetDlgCtrlID() == id) return c;
                next.push_back(c);
            }
        }
        level.swap(next);
    }
    return nullptr;
}

UINT Wnd::GetDlgCtrlID() const {
    CsGuard g(lock_);
    return id_;
}

UINT Wnd::SetDlgCtrlID(UINT id) {
    CsGuard g(lock_);
    return std::exchange(id_, id);
}

// Returns a copy, so the caller can loop over it while handlers add, remove or reorder children.
std::vector<Wnd*> Wnd::GetChildren() const {
    CsGuard g(lock_);
    return children_;
}

std::vector<Wnd*> Wnd::GetTopLevelWindows() { return TI::T().topLevels; }

Wnd* Wnd::GetWindow(UINT cmd) const {
    switch (cmd) {
        case GW_CHILD: return children_.empty() ? nullptr : children_.front();
        case GW_OWNER: return owner_;
        default: break;
    }
    // The remaining commands are relative to the window's place among its siblings. The front of
    // the list is topmost, so GW_HWNDNEXT moves down in z-order and GW_HWNDPREV moves up.
    const auto& sib = parent_ != nullptr ? parent_->children_ : TI::T().topLevels;
    auto it = std::find(sib.begin(), sib.end(), this);
    // Happens, for example, when a top-level window is queried from another thread, whose own list
    // does not contain it.
    if (it == sib.end()) return nullptr;
    switch (cmd) {
        case GW_HWNDFIRST: return sib.front();
        case GW_HWNDLAST: return sib.back();
        case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

// Covers descendants at any depth, but a window is not its own child. Callers such as EnableWindow
// therefore test for equality separately.
bool Wnd::IsChild(const Wnd* wnd) const {
    if (wnd == nullptr) return false;
    for (const Wnd* p = wnd->parent_; p != nullptr; p = p->parent_)
        if (p == this) return true;
    return false;
}

// ---------------------------------------------------------------- geometry

RECT Wnd::GetNonClientInsets() const {
    const DWORD style = GetStyle();
    // Only child windows have a frame here; for all others the client area equals the window
    // rectangle.
    if (!(style & WS_CHILD)) return RECT{};
    const DWORD ex = GetExStyle();
    // The edge styles add up: WS_BORDER with WS_EX_CLIENTEDGE gives 3 on every side, so a child
    // 100 wide has a client width of 94.
    int b = 0;
    if (style & WS_BORDER) b += 1;
    if (ex & WS_EX_CLIENTEDGE) b += 2;
    if (ex & WS_EX_STATICEDGE) b += 1;
    return RECT{b, b, b, b};
}

// Call with lock_ held. The style getters used for the insets take the same lock again, so it must
// stay re-entrant.
RECT Wnd::ClientRectLocked() const {
    const RECT in = GetNonClientInsets();
    if (showState_ == SW_SHOWMINIMIZED) return RECT{};
    // Clamped so that a frame larger than the window gives an empty area: width 4 with insets of 3
    // would be -2 and becomes 0.
    return RECT{0, 0, std::max(0, rect_.Width() - in.left - in.right), std::max(0, rect_.Height() - in.top - in.bottom)};
}

void Wnd::GetClientRect(RECT* rect) const { *rect = GetClientRect(); }
RECT Wnd::GetClientRect() const {
    CsGuard g(lock_);
    return ClientRectLocked();
}

RECT Wnd::GetRectInParent() const {
    CsGuard g(lock_);
    return rect_;
}

// Recurses with GetWindowRect up the parent chain. For a parent client origin of (100, 100), a
// child at (10, 20) with insets of 2 has its window corner at (110, 120) and its client origin at
// (112, 122).
POINT Wnd::ClientOriginOnScreen() const {
    const RECT w = GetWindowRect();
    const RECT in = GetNonClientInsets();
    return POINT{w.left + in.left, w.top + in.top};
}

void Wnd::GetWindowRect(RECT* rect) const { *rect = GetWindowRect(); }
RECT Wnd::GetWindowRect() const {
    // A child's rectangle is relative to its parent's client area and still needs shifting; a
    // top-level one is already in screen coordinates.
    RECT r = GetRectInParent();
    if ((GetStyle() & WS_CHILD) && parent_ != nullptr) {
        const POINT o = parent_->ClientOriginOnScreen();
        r.Offset(o.x, o.y);
    }
    return r;
}

void Wnd::ClientToScreen(POINT* pt) const {
    const POINT o = ClientOriginOnScreen();
    pt->x += o.x;
    pt->y += o.y;
}
void Wnd::ClientToScreen(RECT* rect) const {
    const POINT o = ClientOriginOnScreen();
    rect->Offset(o.x, o.y);
}
void Wnd::ScreenToClient(POINT* pt) const {
    const POINT o = ClientOriginOnScreen();
    pt->x -= o.x;
    pt->y -= o.y;
}
void Wnd::ScreenToClient(RECT* rect) const {
    const POINT o = ClientOriginOnScreen();
    rect->Offset(-o.x, -o.y);
}

// Converts by way of the screen, and a null target means screen coordinates. With client origins
// of (112, 122) here and (100, 100) in the target, point (5, 5) becomes (17, 27).
void Wnd::MapWindowPoints(const Wnd* to, POINT* pts, int count) const {
    const POINT from = ClientOriginOnScreen();
    const POINT dest = to != nullptr ? to->ClientOriginOnScreen() : POINT{};
    for (int i = 0; i < count; ++i) {
        pts[i].x += from.x - dest.x;
        pts[i].y += from.y - dest.y;
    }
}
void Wnd::MapWindowPoints(const Wnd* to, RECT* rect) const {
    POINT p[2] = {rect->TopLeft(), rect->BottomRight()};
    MapWindowPoints(to, p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Tries children from topmost down and returns the first hit. Without a hit it returns this window
// if the point is in its client area, else null. With skipDisabled a disabled child is looked
// through, so a sibling behind it can be hit.
Wnd* Wnd::ChildWindowFromPoint(POINT clientPt, bool deep, bool skipDisabled) const {
    const RECT client = GetClientRect();
    for (Wnd* c : children_) {
        const DWORD st = c->GetStyle();
        if (!(st & WS_VISIBLE) || (skipDisabled && (st & WS_DISABLED))) continue;
        const RECT r = c->GetRectInParent();
        if (!r.Contains(clientPt)) continue;
        if (!deep) return c;
        const RECT in = c->GetNonClientInsets();
        // Shifts the point into the child's client area: (50, 40) over a child at (30, 30) with
        // insets of 2 becomes (18, 8).
        const POINT inner{clientPt.x - r.left - in.left, clientPt.y - r.top - in.top};
        Wnd* hit = c->ChildWindowFromPoint(inner, true, skipDisabled);
        return hit != nullptr ? hit : c;   // on the child's border: the child
    }
    return client.Contains(clientPt) ? const_cast<Wnd*>(this) : nullptr;
}

void Wnd::CenterWindow(Wnd* alternateOwner) {
    Wnd* over = alternateOwner != nullptr ? alternateOwner : GetOwner();
    const bool child = (GetStyle() & WS_CHILD) != 0;
    RECT area;   // in the coordinates of this window's rectangle
    if (child && parent_ != nullptr) {
        area = parent_->GetClientRect();
        // A reference window other than the parent is known in screen coordinates, so it is
        // converted to the parent's client area in which this window's rectangle is kept.
        if (over != nullptr && over != parent_) {
            area = over->GetWindowRect();
            parent_->ScreenToClient(&area);
        }
    } else {
        // A hidden or minimized reference window is ignored in favour of the work area.
        area = over != nullptr && over->IsWindowVisible() && !over->IsIconic() ? over->GetWindowRect()
                                                                              : GetScreenWorkArea();
    }
    const RECT r = GetRectInParent();
    // An area 800 wide and a window 200 wide give an offset of 300. A window larger than the area
    // gets a negative offset and overhangs equally on both sides; nothing pulls it back.
    const int x = area.left + (area.Width() - r.Width()) / 2;
    const int y = area.top + (area.Height() - r.Height()) / 2;
    SetWindowPos(HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Wnd::SetFont(const Font& font, bool redraw) {
    if (IsWindow() && OnOwnerThread()) {
        // The message carries the address of the caller's font, valid only during this synchronous
        // call, so a handler has to copy the font to keep it.
        pf::SendMessage(GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(&font), redraw ? 1 : 0);
        return;
    }
    // Without a window, or on a foreign thread, the font is only stored: no message is sent and
    // the redraw argument has no effect.
    CsGuard g(lock_);
    font_ = font;
    hasFont_ = true;
}

Font Wnd::GetFont() const {
    CsGuard g(lock_);
    return hasFont_ ? font_ : StockFont(DEFAULT_GUI_FONT);
}

bool Wnd::HasFont() const {
    CsGuard g(lock_);
    return hasFont_;
}

void Wnd::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
    SetWindowPos(HWND_TOP, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}
void Wnd::MoveWindow(const RECT& r, bool repaint) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }

// Reports a rectangle that is already stored: WM_SIZE if the client size changed, then WM_MOVE if
// the corner moved. SetShowState passes force because the size type changes even when the numbers
// do not.
void Wnd::SendSizeMove(const RECT& oldRect, SIZE oldClient, bool force) {
    const HWND h = GetSafeHwnd();
    RECT rect, client;
    {
        CsGuard g(lock_);
        rect = rect_;
        client = ClientRectLocked();
    }
    const RECT in = GetNonClientInsets();
    if (force || client.Width() != oldClient.cx || client.Height() != oldClient.cy) {
        const UINT type = showState_ == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                          : showState_ == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                           : SIZE_RESTORED;
        pf::SendMessage(h, WM_SIZE, type,
                        MAKELPARAM(static_cast<uint16_t>(client.Width()), static_cast<uint16_t>(client.Height())));
        if (!FromHandle(h)) return;
    }
    if (force || rect.left != oldRect.left || rect.top != oldRect.top) {
        // Reports the client corner, not the window corner. Each coordinate is cut to 16 bits, so
        // -5 travels as 0xFFFB and the receiver must sign-extend it.
        pf::SendMessage(h, WM_MOVE, 0,
                        MAKELPARAM(static_cast<uint16_t>(rect.left + in.left), static_cast<uint16_t>(rect.top + in.top)));
    }
}

// Takes the window out of its sibling list and puts it back at the requested place. Returns true
// if its position or its topmost bit changed, and false if it is not in the list.
bool Wnd::ApplyZOrder(HWND insertAfter) {
    auto& sib = WndInternals::Siblings(this);
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it == sib.end()) return false;
    const size_t oldIndex = static_cast<size_t>(it - sib.begin());
    const DWORD oldEx = GetExStyle();
    const bool top = IsTopLevel();
    if (top && insertAfter == HWND_TOPMOST) {
        CsGuard g(lock_);
        exStyle_ |= WS_EX_TOPMOST;
    } else if (top && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)) {
        CsGuard g(lock_);
        exStyle_ &= ~WS_EX_TOPMOST;
    }
    std::unique_lock<CriticalSection> siblingsLock;   // other threads read a parent's children
    if (!top && parent_ != nullptr) siblingsLock = std::unique_lock<CriticalSection>(parent_->lock_);
    // Removing the window first means idx counts only the other siblings, so it equals oldIndex
    // exactly when the place is unchanged.
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    size_t topmostCount = 0;
    if (top)
        while (topmostCount < sib.size() && (sib[topmostCount]->GetExStyle() & WS_EX_TOPMOST)) ++topmostCount;
    const bool isTopmost = top && (GetExStyle() & WS_EX_TOPMOST);
    size_t idx = 0;
    if (insertAfter == HWND_BOTTOM) {
        idx = sib.size();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        idx = 0;
    } else {
        Wnd* after = FromHandle(insertAfter);
        auto pos = std::find(sib.begin(), sib.end(), after);
        // A handle that is not among the siblings is treated like HWND_TOP.
        idx = pos == sib.end() ? 0 : static_cast<size_t>(pos - sib.begin()) + 1;
    }
    // Keeps topmost windows as one block at the front. With two of them, an ordinary window asking
    // for index 0 lands at 2, and a topmost one asking for 5 also lands at 2.
    if (top) idx = isTopmost ? std::min(idx, topmostCount) : std::max(idx, topmostCount);
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(idx), this);
    // Released before the observer runs, so its code does not execute under the parent's lock.
    if (siblingsLock.owns_lock()) siblingsLock.unlock();
    unsigned changes = 0;
    if (idx != oldIndex) changes |= WCH_ZORDER;
    if (GetExStyle() != oldEx) changes |= WCH_STYLE;
    NotifyObserver(changes);
    return changes != 0;
}

// Applies the rectangle, then the z-order, then sends messages, then shows, hides or activates.
// Returns false only without a window or on a foreign thread; true does not promise that the
// window survived its handlers.
bool Wnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    const HWND h = GetSafeHwnd();
    if (!h || !OnOwnerThread()) return false;
    RECT oldRect, oldClient;
    {
        CsGuard g(lock_);
        oldRect = rect_;
        oldClient = ClientRectLocked();
    }
    RECT nr = oldRect;
    if (!(flags & SWP_NOMOVE)) nr = RECT{x, y, x + oldRect.Width(), y + oldRect.Height()};
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(0, cx);
        nr.bottom = nr.top + std::max(0, cy);
    }
    // Covers a change of size as well as of position.
    const bool moved = !(nr == oldRect);
    if (moved) {
        CsGuard g(lock_);
        rect_ = nr;
    }
    // Only the normal state updates the restore rectangle, so resizing a maximized window does not
    // lose the size to return to.
    if (moved && showState_ == SW_SHOWNORMAL) placement_.rcNormalPosition = nr;
    if (!(flags & SWP_NOZORDER)) ApplyZOrder(insertAfter);
    if (moved) {
        NotifyObserver(WCH_RECT);
        SendSizeMove(oldRect, oldClient.Size(), false);
        if (!FromHandle(h)) return true;
        if (!(flags & SWP_NOREDRAW)) Invalidate();
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    // Either flag alone suppresses activation, so a plain move with SWP_NOZORDER never brings the
    // window forward.
    if (!(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && IsTopLevel() && FromHandle(h) && IsWindowVisible())
        Activate(WA_ACTIVE, true);
    return true;
}

// ---------------------------------------------------------------- text

void Wnd::SetWindowText(std::string_view text) {
    const HWND h = GetSafeHwnd();
    if (h && OnOwnerThread()) {
        // A string_view need not end in a null character, but WM_SETTEXT passes a bare pointer, so
        // a terminated copy is kept alive for the call.
        const std::string s(text);
        pf::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
        return;
    }
    {
        CsGuard g(lock_);
        // Equal text ends here, so no redundant change is queued for the owner thread.
        if (text_ == text) return;
        text_.assign(text);
    }
    if (h) {
        Invalidate();
        QueueCrossThreadChange(WCH_TEXT);
    }
}

std::string Wnd::GetWindowText() const {
    CsGuard g(lock_);
    return text_;
}

int Wnd::GetWindowTextLength() const {
    CsGuard g(lock_);
    return static_cast<int>(text_.size());
}

// ---------------------------------------------------------------- visibility, enabling, style

DWORD Wnd::GetStyle() const {
    CsGuard g(lock_);
    return style_;
}
DWORD Wnd::GetExStyle() const {
    CsGuard g(lock_);
    return exStyle_;
}

// Every window up the child chain must have WS_VISIBLE; a shown child of a hidden parent is not
// visible. Owners do not count.
bool Wnd::IsWindowVisible() const {
    for (const Wnd* w = this; w != nullptr; w = (w->GetStyle() & WS_CHILD) ? w->parent_ : nullptr)
        if (!(w->GetStyle() & WS_VISIBLE)) return false;
    return IsWindow();
}

// Tests only this window's own bit; a disabled parent does not make its children report disabled.
bool Wnd::IsWindowEnabled() const { return IsWindow() && !(GetStyle() & WS_DISABLED); }
bool Wnd::IsIconic() const { return showState_ == SW_SHOWMINIMIZED; }
bool Wnd::IsZoomed() const { return showState_ == SW_SHOWMAXIMIZED; }

// Returns whether the window was disabled before the call, not whether the call succeeded.
bool Wnd::EnableWindow(bool enable) {
    bool wasDisabled;
    {
        CsGuard g(lock_);
        wasDisabled = (style_ & WS_DISABLED) != 0;
        if (wasDisabled == !enable) return wasDisabled;
        if (enable) style_ &= ~WS_DISABLED;
        else style_ |= WS_DISABLED;
    }
    const HWND h = GetSafeHwnd();
    if (!h) return wasDisabled;
    if (!OnOwnerThread()) {
        Invalidate();
        QueueCrossThreadChange(WCH_ENABLED);
        return wasDisabled;
    }
    if (!enable) {
        // A disabled window keeps neither the focus nor the capture.
        auto& t = TI::T();
        Wnd* f = FromHandle(t.focus);
        // Focus is withdrawn from descendants too, whereas the capture is released only if this
        // window itself holds it.
        if (f != nullptr && (f == this || IsChild(f))) pf::SetFocus(nullptr);
        if (t.capture == h) ReleaseCapture();
    }
    pf::SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
    if (!FromHandle(h)) return wasDisabled;
    NotifyObserver(WCH_ENABLED);
    Invalidate();
    return wasDisabled;
}

bool Wnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    bool changed;
    {
        CsGuard g(lock_);
        // Bits are removed before others are added, so a bit present in both arguments ends up
        // set.
        const DWORD ns = (style_ & ~remove) | add;
        changed = ns != style_;
        style_ = ns;
    }
    if (changed) NotifyObserver(WCH_STYLE);
    // The forced flags stop this call from moving, sizing, reordering or activating; of the
    // caller's flags, only others such as SWP_SHOWWINDOW still take effect.
    if (swpFlags != 0) SetWindowPos(HWND_TOP, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return changed;
}

bool Wnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    bool changed;
    {
        CsGuard g(lock_);
        const DWORD ns = (exStyle_ & ~remove) | add;
        changed = ns != exStyle_;
        exStyle_ = ns;
    }
    if (changed) NotifyObserver(WCH_STYLE);
    if (swpFlags != 0) SetWindowPos(HWND_TOP, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return changed;
}

LONG_PTR Wnd::GetWindowLongPtr(int index) const {
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(GetStyle());
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(GetExStyle());
        case GWL_ID: return static_cast<LONG_PTR>(GetDlgCtrlID());
        case GWLP_USERDATA: return GetUserData();
        default: return 0;
    }
}

LONG_PTR Wnd::SetWindowLongPtr(int index, LONG_PTR value) {
    const LONG_PTR old = GetWindowLongPtr(index);
    switch (index) {
        // Removing all bits and then adding the value turns the modification into a full
        // replacement.
        case GWL_STYLE: ModifyStyle(~DWORD{0}, static_cast<DWORD>(value)); break;
        case GWL_EXSTYLE: ModifyStyleEx(~DWORD{0}, static_cast<DWORD>(value)); break;
        case GWL_ID: SetDlgCtrlID(static_cast<UINT>(value)); break;
        case GWLP_USERDATA: SetUserData(value); break;
        default: return 0;
    }
    return old;
}

void Wnd::SetShowState(int state) {
    const HWND h = GetSafeHwnd();
    if (state == showState_) return;
    RECT oldRect, oldClient;
    {
        CsGuard g(lock_);
        oldRect = rect_;
        oldClient = ClientRectLocked();
    }
    // The restore rectangle is saved only on leaving the normal state. Going from maximized to
    // minimized must not overwrite it with the maximized size.
    if (showState_ == SW_SHOWNORMAL) placement_.rcNormalPosition = oldRect;
    if (state == SW_SHOWMINIMIZED) {
        // Remembers the state before minimizing, so that SW_RESTORE in ShowWindow can go back to
        // maximized.
        if (showState_ == SW_SHOWMAXIMIZED) placement_.flags |= WPF_RESTORETOMAXIMIZED;
        else placement_.flags &= ~WPF_RESTORETOMAXIMIZED;
    }
    const int previous = showState_.load();
    showState_ = state;
    RECT nr;
    if (state == SW_SHOWMAXIMIZED) {
        nr = parent_ != nullptr && (GetStyle() & WS_CHILD) ? parent_->GetClientRect() : GetScreenWorkArea();
        const RECT in = GetNonClientInsets();
        // Grown by the insets so the client area fills the space and the frame falls outside:
        // insets of 2 in a 400 by 300 parent give (-2, -2, 402, 302).
        nr = RECT{nr.left - in.left, nr.top - in.top, nr.right + in.right, nr.bottom + in.bottom};
    } else if (state == SW_SHOWMINIMIZED) {
        POINT p = placement_.ptMinPosition;
        // The pair (-1, -1) means no position was chosen; the window then goes to the lower left
        // corner, at y 576 for an area ending at 600.
        if (p.x == -1 && p.y == -1) {
            const RECT area = (GetStyle() & WS_CHILD) && parent_ != nullptr ? parent_->GetClientRect() : GetScreenWorkArea();
            p = POINT{area.left, area.bottom - kMinimizedHeight};
        }
        nr = MakeRect(p.x, p.y, kMinimizedWidth, kMinimizedHeight);
    } else {
        nr = placement_.rcNormalPosition;
    }
    {
        CsGuard g(lock_);
        rect_ = nr;
        // The style bits mirror showState_ and are changed together with the rectangle under one
        // lock.
        style_ &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (state == SW_SHOWMINIMIZED) style_ |= WS_MINIMIZE;
        if (state == SW_SHOWMAXIMIZED) style_ |= WS_MAXIMIZE;
    }
    (void)previous;
    NotifyObserver(WCH_RECT | WCH_STYLE);
    SendSizeMove(oldRect, oldClient.Size(), true);
    if (FromHandle(h)) Invalidate();
}

// Returns whether this window's own WS_VISIBLE bit was set before, without regard to its parents.
bool Wnd::ShowWindow(int cmd) {
    const HWND h = GetSafeHwnd();
    const bool wasVisible = (GetStyle() & WS_VISIBLE) != 0;
    if (!h) return wasVisible;
    if (!OnOwnerThread()) {
        bool show;
        if (cmd == SW_HIDE) show = false;
        else if (cmd == SW_SHOW || cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWNORMAL) show = true;
        else return wasVisible;   // state changes belong to the owner thread
        if (show == wasVisible) return wasVisible;
        {
            CsGuard g(lock_);
            if (show) style_ |= WS_VISIBLE;
            else style_ &= ~WS_VISIBLE;
        }
        QueueCrossThreadChange(WCH_VISIBLE);
        return wasVisible;
    }

    if (cmd == SW_HIDE) {
        if (!wasVisible) return false;
        pf::SendMessage(h, WM_SHOWWINDOW, 0, 0);
        if (!FromHandle(h)) return true;
        {
            CsGuard g(lock_);
            style_ &= ~WS_VISIBLE;
            // A hidden window has nothing to paint, so the pending update area is dropped; showing
            // it again invalidates it.
            update_ = RECT{};
        }
        auto& t = TI::T();
        Wnd* f = FromHandle(t.focus);
        if (f != nullptr && (f == this || IsChild(f))) pf::SetFocus(nullptr);
        Wnd* c = FromHandle(t.capture);
        if (c != nullptr && (c == this || IsChild(c))) ReleaseCapture();
        if (t.active == h) {
            // Cleared before the message so handlers no longer see this window as active. No other
            // window is activated in its place.
            t.active = HWND();
            pf::SendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
        }
        NotifyObserver(WCH_VISIBLE);
        return true;
    }

    // -1 keeps the current show state, so SW_SHOW on a maximized window leaves it maximized.
    int state = -1;
    bool activate = true;
    switch (cmd) {
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT: state = SW_SHOWNORMAL; break;
        case SW_RESTORE:
            state = showState_ == SW_SHOWMINIMIZED && (placement_.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED
                                                                                               : SW_SHOWNORMAL;
            break;
        case SW_SHOWMAXIMIZED: state = SW_SHOWMAXIMIZED; break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: state = SW_SHOWMINIMIZED; activate = false; break;
        case SW_SHOWMINIMIZED: state = SW_SHOWMINIMIZED; break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE: activate = false; break;
        case SW_SHOW: break;
        default: return wasVisible;
    }
    if (!wasVisible) {
        // Sent before the style bit is set, so the handler still finds the window hidden.
        pf::SendMessage(h, WM_SHOWWINDOW, 1, 0);
        if (!FromHandle(h)) return false;
        {
            CsGuard g(lock_);
            style_ |= WS_VISIBLE;
        }
        NotifyObserver(WCH_VISIBLE);
    }
    if (state != -1) SetShowState(state);
    if (!FromHandle(h)) return wasVisible;
    if (!wasVisible) Invalidate();
    // A window being minimized is not activated, even for SW_SHOWMINIMIZED, which leaves the
    // activate flag set.
    if (activate && IsTopLevel() && state != SW_SHOWMINIMIZED) Activate(WA_ACTIVE, true);
    return wasVisible;
}

// ---------------------------------------------------------------- placement

bool Wnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
    if (wp == nullptr || !IsWindow()) return false;
    *wp = placement_;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->showCmd = static_cast<UINT>(showState_);
    // In the normal state the live rectangle is the restore rectangle; otherwise the one saved on
    // leaving that state is reported.
    if (showState_ == SW_SHOWNORMAL) wp->rcNormalPosition = GetRectInParent();
    return true;
}

bool Wnd::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
    if (wp == nullptr || !IsWindow() || !OnOwnerThread()) return false;
    const HWND h = GetSafeHwnd();
    placement_.flags = wp->flags;
    if (wp->flags & WPF_SETMINPOSITION) placement_.ptMinPosition = wp->ptMinPosition;
    placement_.ptMaxPosition = wp->ptMaxPosition;
    placement_.rcNormalPosition = wp->rcNormalPosition;
    // Otherwise the new rectangle is only stored and takes effect when the window returns to
    // normal.
    if (showState_ == SW_SHOWNORMAL) {
        const RECT& r = wp->rcNormalPosition;
        SetWindowPos(HWND_TOP, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FromHandle(h)) return true;
    }
    switch (wp->showCmd) {
        case SW_HIDE: ShowWindow(SW_HIDE); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        // All minimizing commands are reduced to the form that does not activate, while an
        // unlisted command shows the window as normal.
        case SW_SHOWMINNOACTIVE: ShowWindow(SW_SHOWMINNOACTIVE); break;
        case SW_SHOWMAXIMIZED: ShowWindow(SW_SHOWMAXIMIZED); break;
        default: ShowWindow(SW_SHOWNORMAL); break;
    }
    return true;
}

// ---------------------------------------------------------------- focus, activation, capture

Wnd* Wnd::GetFocus() { return FromHandle(TI::T().focus); }
Wnd* Wnd::GetActiveWindow() { return FromHandle(TI::T().active); }
Wnd* Wnd::GetCapture() { return FromHandle(TI::T().capture); }

// Null takes the focus away without giving it to another window. Returns the previous holder, or
// null if there was none or it was destroyed meanwhile.
Wnd* SetFocus(Wnd* wnd) {
    if (wnd != nullptr) return wnd->SetFocus();
    auto& t = TI::T();
    const HWND old = t.focus;
    t.focus = HWND();
    if (Wnd* o = Wnd::FromHandle(old)) {
        pf::SendMessage(old, WM_KILLFOCUS, 0, 0);
        // Looked up again because the WM_KILLFOCUS handler may have destroyed the window.
        if ((o = Wnd::FromHandle(old)) != nullptr) o->NotifyObserver(WCH_FOCUS);
    }
    return Wnd::FromHandle(old);
}

// Returns the previous focus window, or this one if it already had the focus. Null can mean
// refusal, no previous holder, or that a window died in a handler.
Wnd* Wnd::SetFocus() {
    const HWND h = GetSafeHwnd();
    if (!h || !OnOwnerThread() || !IsWindowEnabled()) return nullptr;
    auto& t = TI::T();
    const HWND old = t.focus;
    if (old == h) return this;
    // The focus lives in the active window.
    if (Wnd* top = GetTopLevelWindow(); top != nullptr && t.active != top->GetSafeHwnd()) {
        // Raised during the activation because the focus is set below, on this window and not on
        // the top-level one.
        t.activateWithoutFocus = true;
        top->Activate(WA_ACTIVE, false);
        t.activateWithoutFocus = false;
        if (!FromHandle(h)) return nullptr;
    }
    // A handler run by the activation may already have put the focus here, in which case the
    // messages must not be sent twice.
    if (t.focus == h) return FromHandle(old);
    t.focus = h;
    if (Wnd* o = FromHandle(old)) {
        pf::SendMessage(old, WM_KILLFOCUS, h.ToWParam(), 0);
        if ((o = FromHandle(old)) != nullptr) o->NotifyObserver(WCH_FOCUS);
    }
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed this window;
    // WM_SETFOCUS would then announce a focus it does not have.
    if (t.focus == h && FromHandle(h)) {
        pf::SendMessage(h, WM_SETFOCUS, old.ToWParam(), 0);
        if (FromHandle(h)) NotifyObserver(WCH_FOCUS);
    }
    return FromHandle(old);
}

// Acts on the top-level window above this one, so any descendant can be the starting point. Does
// nothing if that window is already active or is disabled.
void Wnd::Activate(UINT how, bool giveFocus) {
    Wnd* top = GetTopLevelWindow();
    const HWND h = top->GetSafeHwnd();
    auto& t = TI::T();
    if (t.active == h || !top->IsWindowEnabled()) return;
    const HWND old = t.active;
    // Recorded before any message goes out, so a nested call for the same window returns at once.
    t.active = h;
    top->ApplyZOrder(HWND_TOP);
    if (FromHandle(old)) {
        pf::SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), h.ToLParam());
        if (Wnd* o = FromHandle(old)) o->NotifyObserver(WCH_ACTIVE);
    }
    // The deactivation handler may have activated another window or destroyed this one; that later
    // choice stands.
    if (t.active != h || !FromHandle(h)) return;
    const bool saved = t.activateWithoutFocus;
    if (!giveFocus) t.activateWithoutFocus = true;
    pf::SendMessage(h, WM_ACTIVATE, MAKEWPARAM(static_cast<uint16_t>(how), top->IsIconic() ? 1 : 0), old.ToLParam());
    // Restores the earlier value instead of clearing it, since SetFocus may have raised the flag
    // around this call.
    t.activateWithoutFocus = saved;
    if (Wnd* w = FromHandle(h)) w->NotifyObserver(WCH_ACTIVE);
}

// Returns the window active before the call, even when the request is refused.
Wnd* Wnd::SetActiveWindow() {
    Wnd* old = GetActiveWindow();
    if (!IsWindow() || !OnOwnerThread()) return old;
    Activate(WA_ACTIVE, true);
    return old;
}

Wnd* Wnd::SetCapture() {
    const HWND h = GetSafeHwnd();
    if (!h || !OnOwnerThread()) return nullptr;
    auto& t = TI::T();
    const HWND old = t.capture;
    if (old == h) return this;
    // Switched before the old holder is told, so its WM_CAPTURECHANGED handler already sees the
    // new owner.
    t.capture = h;
    if (FromHandle(old)) pf::SendMessage(old, WM_CAPTURECHANGED, 0, h.ToLParam());
    return FromHandle(old);
}

bool ReleaseCapture() {
    auto& t = TI::T();
    const HWND old = t.capture;
    // Cleared before the message, so a handler that captures the mouse again keeps it. The result
    // is true even when nothing was captured.
    t.capture = HWND();
    if (Wnd::FromHandle(old)) pf::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

}  // namespace pf
