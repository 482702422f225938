/*
 * Steps a number within a range and can mirror it as text in a buddy window. A click or arrow key
 * calls Step, which reads the position through GetPos32, asks the parent with UDN_DELTAPOS, stores
 * the result with SetPos32 and then sends the scroll messages. With UDS_SETBUDDYINT the buddy's
 * text takes part both ways: SetPos32 writes it, and GetPos32 prefers a valid number typed there
 * over pos_. The fields are guarded by mu_, which is released before other windows are called.
 */
#include "platform/ui/controls/SpinButtonCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

// lower may be greater than upper and is stored that way, because Step takes its direction from
// the order. Clamping therefore sorts the two first: std::clamp needs its low bound first.
void SpinButtonCtrl::SetRange32(int lower, int upper) {
    {
        std::lock_guard g(mu_);
        lower_ = lower;
        upper_ = upper;
        pos_ = std::clamp(pos_, std::min(lower, upper), std::max(lower, upper));
    }
    Changed();
}

void SpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    std::lock_guard g(mu_);
    lower = lower_;
    upper = upper_;
}

std::string SpinButtonCtrl::FormatPos(int pos) const {
    char buf[32];
    if (GetBase() == 16) {
        std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(pos));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%d", pos);
    std::string s = buf;
    if (GetStyle() & UDS_NOTHOUSANDS) return s;
    const size_t digitsStart = s[0] == '-' ? 1 : 0;
    // Commas go in from the right, so earlier insertions don't shift later ones. "-1234567" gets
    // one at index 5, then one at 2, giving "-1,234,567"; "-123" gets none because index 1 is
    // where its digits start.
    for (int i = static_cast<int>(s.size()) - 3; i > static_cast<int>(digitsStart); i -= 3)
        s.insert(static_cast<size_t>(i), ",");
    return s;
}

void SpinButtonCtrl::UpdateBuddy(int pos) {
    if (!(GetStyle() & UDS_SETBUDDYINT)) return;
    HWND buddy;
    {
        std::lock_guard g(mu_);
        buddy = buddy_;
    }
    if (!buddy) return;
    // The buddy is a window of the same thread; from another thread its text is set through
    // its handle on the owner thread.
    const std::string text = FormatPos(pos);
    // The handle and text are captured by value, and the window is looked up when the lambda runs,
    // since the buddy may be gone by then.
    RunOnOwner([buddy, text] {
        if (Wnd* w = Wnd::FromHandle(buddy)) w->SetWindowText(text);
    });
}

int SpinButtonCtrl::SetPos32(int pos) {
    int old;
    {
        std::lock_guard g(mu_);
        old = pos_;
        pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
        pos = pos_;
    }
    UpdateBuddy(pos);
    Changed();
    return old;
}

// On the owner thread the buddy's text is parsed first, without storing the result in pos_. Other
// callers get pos_ with no error reported.
int SpinButtonCtrl::GetPos32(bool* error) const {
    if (error != nullptr) *error = false;
    HWND buddy;
    int pos, lo, hi;
    {
        std::lock_guard g(mu_);
        buddy = buddy_;
        pos = pos_;
        lo = std::min(lower_, upper_);
        hi = std::max(lower_, upper_);
    }
    if (buddy && (GetStyle() & UDS_SETBUDDYINT) && IsOwnerThread()) {
        if (Wnd* w = Wnd::FromHandle(buddy)) {
            std::string t = w->GetWindowText();
            // Removes the separators FormatPos inserts, so "1,250" reads as 1250.
            std::erase(t, ',');
            char* end = nullptr;
            const long v = std::strtol(t.c_str(), &end, GetBase() == 16 ? 16 : 10);
            // The whole text must be a number within the range. Empty text, trailing characters or
            // a value outside set the error and fall back to pos_.
            if (end == t.c_str() || *end != '\0' || v < lo || v > hi) {
                if (error != nullptr) *error = true;
            } else {
                return static_cast<int>(v);
            }
        }
    }
    return pos;
}

Wnd* SpinButtonCtrl::SetBuddy(Wnd* buddy) {
    HWND old;
    {
        std::lock_guard g(mu_);
        old = buddy_;
        buddy_ = buddy != nullptr ? buddy->GetSafeHwnd() : HWND();
    }
    if (buddy != nullptr) {
        // buddy_ is already the new window, so a valid number in it is kept and rewritten in this
        // control's format; otherwise pos_ is written.
        UpdateBuddy(GetPos32());
        // Aligned spins sit inside the buddy's edge, which gives up their width.
        const DWORD style = GetStyle();
        // Both rectangles are in parent coordinates, so they can be combined only when the two
        // windows share a parent.
        if (GetSafeHwnd() && IsOwnerThread() && buddy->GetParent() == GetParent() &&
            (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
            RECT b = buddy->GetRectInParent();
            const int w = GetRectInParent().Width();
            if (style & UDS_ALIGNRIGHT) {
                // b was read before either move. For a buddy from 10 to 110 and a spin 16 wide,
                // the spin goes to 94 and the buddy keeps 84.
                MoveWindow(b.right - w, b.top, w, b.Height());
                buddy->MoveWindow(b.left, b.top, std::max(0, b.Width() - w), b.Height());
            } else {
                MoveWindow(b.left, b.top, w, b.Height());
                buddy->MoveWindow(b.left + w, b.top, std::max(0, b.Width() - w), b.Height());
            }
        }
    }
    // On another thread the result is nullptr even if there was a former buddy.
    return IsOwnerThread() ? Wnd::FromHandle(old) : nullptr;
}

Wnd* SpinButtonCtrl::GetBuddy() const {
    std::lock_guard g(mu_);
    return Wnd::FromHandle(buddy_);
}

bool SpinButtonCtrl::SetAccel(const std::vector<UDACCEL>& accel) {
    // Step reads accel_.front(), so an empty list must not be stored.
    if (accel.empty()) return false;
    std::lock_guard g(mu_);
    accel_ = accel;
    return true;
}

std::vector<UDACCEL> SpinButtonCtrl::GetAccel() const {
    std::lock_guard g(mu_);
    return accel_;
}

int SpinButtonCtrl::SetBase(int base) {
    std::lock_guard g(mu_);
    // 0 means refused; otherwise the previous base is returned.
    if (base != 10 && base != 16) return 0;
    std::swap(base_, base);
    return base;
}

int SpinButtonCtrl::GetBase() const {
    std::lock_guard g(mu_);
    return base_;
}

void SpinButtonCtrl::Step(int direction) {
    const HWND self = GetSafeHwnd();
    int lower, upper;
    GetRange32(lower, upper);
    const int pos = GetPos32();
    NMUPDOWN nm;
    nm.iPos = pos;
    {
        std::lock_guard g(mu_);
        nm.iDelta = direction * static_cast<int>(accel_.front().nInc);
    }
    // A range given high to low steps the other way.
    if (lower > upper) nm.iDelta = -nm.iDelta;
    // A nonzero answer from the parent cancels the step. The handler may also have destroyed this
    // control, hence the lookup.
    if (NotifyParent(nm.hdr, UDN_DELTAPOS) != 0 || !FromHandle(self)) return;
    const int lo = std::min(lower, upper), hi = std::max(lower, upper);
    // Uses 64 bits so that a step near the limits of int cannot overflow before the checks.
    long long next = static_cast<long long>(pos) + nm.iDelta;
    // Wrapping goes to the opposite end and drops the excess: in 0 to 10, a step of 5 from 9 gives
    // 0 with UDS_WRAP and 10 without.
    if (next > hi) next = (GetStyle() & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (GetStyle() & UDS_WRAP) ? hi : lo;
    SetPos32(static_cast<int>(next));
    if (Wnd* parent = GetParent()) {
        const UINT msg = (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        pf::SendMessage(parent->GetSafeHwnd(), msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<uint16_t>(next)),
                        self.ToLParam());
        // The first message may have destroyed or detached the control, so both it and its parent
        // are checked again.
        if (FromHandle(self) && GetParent() != nullptr)
            pf::SendMessage(GetParent()->GetSafeHwnd(), msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<uint16_t>(next)),
                            self.ToLParam());
    }
}

int SpinButtonCtrl::OnCreate(CREATESTRUCT* cs) {
    if (Control::OnCreate(cs) == -1) return -1;
    // The buddy is the sibling just before this one in z-order, so it must exist before the spin
    // is created.
    if (cs->style & UDS_AUTOBUDDY)
        if (Wnd* prev = GetWindow(GW_HWNDPREV)) SetBuddy(prev);
    return 0;
}

void SpinButtonCtrl::OnLButtonDown(UINT, POINT pt) {
    const RECT c = GetClientRect();
    // Right or upper half steps by 1, the other by -1, split at the same midpoint that Paint uses.
    if (GetStyle() & UDS_HORZ) Step(pt.x >= c.Width() / 2 ? 1 : -1);
    else Step(pt.y < c.Height() / 2 ? 1 : -1);
}

void SpinButtonCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const bool horz = (GetStyle() & UDS_HORZ) != 0;
    // Arrow keys across the control's direction are left to the base class.
    if (vk == (horz ? VK_RIGHT : VK_UP)) return Step(1);
    if (vk == (horz ? VK_LEFT : VK_DOWN)) return Step(-1);
    Control::OnKeyDown(vk, repeat, flags);
}

void SpinButtonCtrl::Paint(DC& dc) {
    const RECT c = GetClientRect();
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    RECT a = c, b = c;
    if (GetStyle() & UDS_HORZ) a.right = b.left = c.Width() / 2;
    else a.bottom = b.top = c.Height() / 2;
    dc.DrawEdge(&a, EDGE_RAISED, BF_RECT);
    dc.DrawEdge(&b, EDGE_RAISED, BF_RECT);
}

}  // namespace pf
