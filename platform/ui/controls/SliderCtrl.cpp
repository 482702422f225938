/*
 * Keeps a position inside a range, converts it to and from pixels along the channel, and turns
 * keys and mouse into moves. User input goes through MoveByUser, which stores the position with
 * SetPos and then tells the parent through Notify. The range, position and tics change under mu_,
 * and Changed() is called once the lock is dropped. A drag lasts from OnLButtonDown to
 * OnLButtonUp, with dragging_ marking it for OnMouseMove.
 */
#include "platform/ui/controls/SliderCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

// A maximum below the minimum is raised to it, so min_ <= max_ holds for the clamps here and in
// SetPos. With the position at 80, a new range of 0 to 50 moves it to 50.
void SliderCtrl::SetRange(int minimum, int maximum, bool) {
    {
        std::lock_guard g(mu_);
        min_ = minimum;
        max_ = std::max(minimum, maximum);
        pos_ = std::clamp(pos_, min_, max_);
    }
    Changed();
}

void SliderCtrl::GetRange(int& minimum, int& maximum) const {
    std::lock_guard g(mu_);
    minimum = min_;
    maximum = max_;
}

int SliderCtrl::GetRangeMin() const {
    std::lock_guard g(mu_);
    return min_;
}

int SliderCtrl::GetRangeMax() const {
    std::lock_guard g(mu_);
    return max_;
}

void SliderCtrl::SetRangeMin(int minimum, bool redraw) { SetRange(minimum, GetRangeMax(), redraw); }
// A maximum below the current minimum collapses the range to that minimum.
void SliderCtrl::SetRangeMax(int maximum, bool redraw) { SetRange(GetRangeMin(), maximum, redraw); }

void SliderCtrl::SetPos(int pos) {
    {
        std::lock_guard g(mu_);
        pos_ = std::clamp(pos, min_, max_);
    }
    Changed();
}

int SliderCtrl::GetPos() const {
    std::lock_guard g(mu_);
    return pos_;
}

int SliderCtrl::SetLineSize(int size) {
    std::lock_guard g(mu_);
    // After the swap, size holds the previous value, which is what gets returned.
    std::swap(line_, size);
    return size;
}

int SliderCtrl::GetLineSize() const {
    std::lock_guard g(mu_);
    return line_;
}

int SliderCtrl::SetPageSize(int size) {
    std::lock_guard g(mu_);
    std::swap(page_, size);
    return size;
}

int SliderCtrl::GetPageSize() const {
    std::lock_guard g(mu_);
    return page_;
}

void SliderCtrl::SetTicFreq(int freq) {
    {
        std::lock_guard g(mu_);
        // GetTicArray steps by freq_, so a value below 1 would keep its loop from advancing.
        freq_ = std::max(1, freq);
    }
    Changed();
}

bool SliderCtrl::SetTic(int pos) {
    {
        std::lock_guard g(mu_);
        // A tic outside the range is refused; one already present is kept once and still returns
        // true.
        if (pos < min_ || pos > max_) return false;
        if (std::find(tics_.begin(), tics_.end(), pos) == tics_.end()) tics_.push_back(pos);
        std::sort(tics_.begin(), tics_.end());
    }
    Changed();
    return true;
}

void SliderCtrl::ClearTics(bool) {
    {
        std::lock_guard g(mu_);
        tics_.clear();
    }
    Changed();
}

// Merges the tics set by hand with the automatic ones, without duplicates. With TBS_AUTOTICKS,
// range 0 to 100 and frequency 25, the loop adds 25, 50 and 75.
std::vector<int> SliderCtrl::GetTicArray() const {
    const bool autoTicks = (GetStyle() & TBS_AUTOTICKS) != 0;
    std::lock_guard g(mu_);
    std::vector<int> out = tics_;
    if (autoTicks)
        for (int p = min_ + freq_; p < max_; p += freq_)
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    std::sort(out.begin(), out.end());
    return out;
}

int SliderCtrl::GetNumTics() const {
    if (GetStyle() & TBS_NOTICKS) return 0;
    return static_cast<int>(GetTicArray().size()) + 2;
}

int SliderCtrl::PosToPixel(int pos) const {
    const RECT c = GetClientRect();
    const int len = std::max(1, (Vertical() ? c.Height() : c.Width()) - 2 * kMargin);
    int lo, hi;
    GetRange(lo, hi);
    // An empty range would divide by zero below.
    if (hi <= lo) return kMargin;
    // The product is taken in 64 bits. In a client 216 wide the channel is 200 long, so position
    // 25 of 0 to 100 lands on 8 + 50 = 58.
    return kMargin + static_cast<int>(static_cast<long long>(len) * (pos - lo) / (hi - lo));
}

int SliderCtrl::PixelToPos(int pixel) const {
    const RECT c = GetClientRect();
    const int len = std::max(1, (Vertical() ? c.Height() : c.Width()) - 2 * kMargin);
    int lo, hi;
    GetRange(lo, hi);
    const long long off = std::clamp(pixel - kMargin, 0, len);
    // Adding len / 2 rounds to the nearest position: with len 200 and range 0 to 100, offset 51
    // gives 5200 / 200 = 26. Pixels beyond the channel were clamped to its ends.
    return lo + static_cast<int>((off * (hi - lo) + len / 2) / len);
}

// The message carries only the low 16 bits of the position; a parent with a larger range has to
// ask GetPos.
void SliderCtrl::Notify(UINT code, int pos) {
    Wnd* parent = GetParent();
    if (parent == nullptr) return;
    pf::SendMessage(parent->GetSafeHwnd(), Vertical() ? WM_VSCROLL : WM_HSCROLL,
                    MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)), GetSafeHwnd().ToLParam());
}

void SliderCtrl::MoveByUser(UINT code, int pos) {
    SetPos(pos);
    // GetPos is read back so that the parent hears the clamped value: a page of 20 from 95 in 0 to
    // 100 reports 100, not 115.
    Notify(code, GetPos());
}

void SliderCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const int pos = GetPos();
    switch (vk) {
        case VK_LEFT:
        case VK_UP: return MoveByUser(TB_LINEUP, pos - GetLineSize());
        case VK_RIGHT:
        case VK_DOWN: return MoveByUser(TB_LINEDOWN, pos + GetLineSize());
        case VK_PRIOR: return MoveByUser(TB_PAGEUP, pos - GetPageSize());
        case VK_NEXT: return MoveByUser(TB_PAGEDOWN, pos + GetPageSize());
        case VK_HOME: return MoveByUser(TB_TOP, GetRangeMin());
        case VK_END: return MoveByUser(TB_BOTTOM, GetRangeMax());
        default: return Control::OnKeyDown(vk, repeat, flags);
    }
}

// Only the keys that OnKeyDown turns into moves end a track here.
void SliderCtrl::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
    switch (vk) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
            Notify(TB_ENDTRACK, GetPos());
            return;
        default: return Control::OnKeyUp(vk, repeat, flags);
    }
}

void SliderCtrl::OnLButtonDown(UINT, POINT pt) {
    const HWND self = GetSafeHwnd();
    SetFocus();
    // A focus change runs other handlers, which may destroy this control, so its handle is looked
    // up before members are used again.
    if (!FromHandle(self)) return;
    const int along = Vertical() ? pt.y : pt.x;
    const int thumb = PosToPixel(GetPos());
    // Within 5 pixels of the thumb's centre the press starts a drag; farther away it moves one
    // page toward the click.
    if (std::abs(along - thumb) <= 5) {
        dragging_ = true;
        SetCapture();
        return;
    }
    const int pos = GetPos();
    if (along < thumb) MoveByUser(TB_PAGEUP, pos - GetPageSize());
    else MoveByUser(TB_PAGEDOWN, pos + GetPageSize());
    // The parent may have destroyed the control while handling the page move.
    if (FromHandle(self)) Notify(TB_ENDTRACK, GetPos());
}

void SliderCtrl::OnMouseMove(UINT, POINT pt) {
    if (!dragging_) return;
    const int pos = PixelToPos(Vertical() ? pt.y : pt.x);
    // Mouse moves that stay on the same position send nothing.
    if (pos != GetPos()) MoveByUser(TB_THUMBTRACK, pos);
}

void SliderCtrl::OnLButtonUp(UINT, POINT pt) {
    if (!dragging_) return;
    // Cleared before the calls below, so a mouse move arriving during them no longer counts as
    // dragging.
    dragging_ = false;
    if (GetCapture() == this) ReleaseCapture();
    const HWND self = GetSafeHwnd();
    MoveByUser(TB_THUMBPOSITION, PixelToPos(Vertical() ? pt.y : pt.x));
    if (FromHandle(self)) Notify(TB_ENDTRACK, GetPos());
}

void SliderCtrl::Paint(DC& dc) {
    const RECT c = GetClientRect();
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    // The middle across the channel; t is the thumb's centre along it, from the same mapping the
    // mouse handlers use.
    const int mid = (Vertical() ? c.Width() : c.Height()) / 2;
    const int t = PosToPixel(GetPos());
    if (Vertical()) {
        RECT ch{mid - 2, kMargin, mid + 2, c.bottom - kMargin};
        dc.DrawEdge(&ch, EDGE_SUNKEN, BF_RECT);
        RECT th{mid - 8, t - 4, mid + 8, t + 4};
        dc.DrawEdge(&th, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else {
        RECT ch{kMargin, mid - 2, c.right - kMargin, mid + 2};
        dc.DrawEdge(&ch, EDGE_SUNKEN, BF_RECT);
        RECT th{t - 4, mid - 8, t + 4, mid + 8};
        dc.DrawEdge(&th, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

}  // namespace pf
