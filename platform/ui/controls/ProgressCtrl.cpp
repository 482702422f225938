/*
 * Keeps a position clamped to a range and paints it as a filled share of the client area. The
 * fields are touched under mu_, and where a method calls Changed it does so after the lock is
 * released. Paint goes through the locking getters, draws the background first and then the bar
 * over it.
 */
#include "platform/ui/controls/ProgressCtrl.h"

#include <algorithm>

#include "platform/gdi/DC.h"

namespace pf {

void ProgressCtrl::SetRange32(int lower, int upper) {
    {
        std::lock_guard g(mu_);
        lower_ = lower;
        // An upper bound below the lower one collapses to it: (10, 5) becomes 10..10. std::clamp
        // needs bounds in order.
        upper_ = std::max(lower, upper);
        pos_ = std::clamp(pos_, lower_, upper_);
    }
    Changed();
}

void ProgressCtrl::GetRange(int& lower, int& upper) const {
    std::lock_guard g(mu_);
    lower = lower_;
    upper = upper_;
}

int ProgressCtrl::SetPos(int pos) {
    int old;
    {
        std::lock_guard g(mu_);
        old = pos_;
        pos_ = std::clamp(pos, lower_, upper_);
    }
    Changed();
    return old;
}

int ProgressCtrl::GetPos() const {
    std::lock_guard g(mu_);
    return pos_;
}

int ProgressCtrl::OffsetPos(int delta) {
    std::lock_guard g(mu_);
    const int old = pos_;
    pos_ = std::clamp(pos_ + delta, lower_, upper_);
    return old;
}

int ProgressCtrl::SetStep(int step) {
    std::lock_guard g(mu_);
    std::swap(step_, step);
    return step;
}

int ProgressCtrl::StepIt() {
    int old;
    {
        std::lock_guard g(mu_);
        old = pos_;
        // Added in 64 bits, since position plus step may not fit an int.
        long long next = static_cast<long long>(pos_) + step_;
        // In 0..100 with step 10, position 95 gives 105 and wraps to 5.
        if (next > upper_) next = lower_ + (next - upper_);
        if (next < lower_) next = upper_ - (lower_ - next);
        // A step longer than the range still overshoots after one wrap: from 0, step 250 gives
        // 150, held at 100.
        pos_ = std::clamp(static_cast<int>(next), lower_, upper_);
    }
    Changed();
    return old;
}

COLORREF ProgressCtrl::SetBarColor(COLORREF c) {
    std::lock_guard g(mu_);
    std::swap(bar_, c);
    return c;
}

COLORREF ProgressCtrl::GetBarColor() const {
    std::lock_guard g(mu_);
    return bar_;
}

COLORREF ProgressCtrl::SetBkColor(COLORREF c) {
    std::lock_guard g(mu_);
    std::swap(bk_, c);
    return c;
}

COLORREF ProgressCtrl::GetBkColor() const {
    std::lock_guard g(mu_);
    return bk_;
}

void ProgressCtrl::Paint(DC& dc) {
    const RECT c = GetClientRect();
    int lo, hi;
    GetRange(lo, hi);
    const int pos = GetPos();
    const COLORREF bk = GetBkColor(), bar = GetBarColor();
    dc.FillSolidRect(c, bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : bk);
    // An empty range shows background only and would otherwise divide by zero below.
    if (hi <= lo) return;
    RECT filled = c;
    const long long span = static_cast<long long>(hi) - lo;
    if (GetStyle() & PBS_VERTICAL) filled.top = c.bottom - static_cast<int>(c.Height() * (pos - lo) / span);
    else filled.right = static_cast<int>(c.Width() * (static_cast<long long>(pos) - lo) / span);
    dc.FillSolidRect(filled, bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : bar);
}

}  // namespace pf
