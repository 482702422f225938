/*
 * Splits a window into a grid of view panes separated by bars the user can drag. The rows and
 * columns carry an ideal, a minimum and a current size; Layout turns the first two into the third,
 * and RecalcLayout moves the panes to match. Painting and hit testing walk the same current sizes,
 * so bars are drawn and grabbed where the last layout left them. A drag changes nothing until the
 * button is released, when it becomes a new ideal size and a new layout. CreateStatic has to come
 * first, because it sizes the arrays the other methods index.
 */
#include "platform/ui/doc/Splitter.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/View.h"

namespace pf {

SplitterWnd::SplitterWnd() = default;

// The window is destroyed here, while the splitter's own members still exist. Left to the base
// destructor, its messages would no longer reach the overrides of this class.
SplitterWnd::~SplitterWnd() {
    if (IsWindow()) DestroyWindow();
}

bool SplitterWnd::CreateStatic(Wnd* parent, int rows, int cols, DWORD style, UINT id) {
    // The limit of 16 columns keeps pane ids unique: with the formula row * 16 + col, a column 16
    // in row 0 would get the same id as pane (1, 0).
    if (rows < 1 || cols < 1 || rows > 16 || cols > 16) return false;
    rows_ = rows;
    cols_ = cols;
    rowInfo_.assign(static_cast<size_t>(rows), Info{});
    colInfo_.assign(static_cast<size_t>(cols), Info{});
    // Cells start empty, and layout tolerates a cell that has no pane.
    panes_.assign(static_cast<size_t>(rows * cols), nullptr);
    RECT rc{0, 0, 0, 0};
    if (parent != nullptr) rc = parent->GetClientRect();
    return Create(parent, rc, id, style | WS_CHILD);
}

bool SplitterWnd::CreateView(int row, int col, const ViewFactory& viewClass, SIZE initial, CreateContext* context) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_ || !viewClass || !IsWindow()) return false;
    const size_t at = static_cast<size_t>(row * cols_ + col);
    if (panes_[at] != nullptr && Wnd::FromHandle(panes_[at]->GetSafeHwnd()) != nullptr) return false;
    // The initial size is the ideal of the pane's row and column (as the framework does).
    if (initial.cx > 0) colInfo_[static_cast<size_t>(col)].ideal = initial.cx;
    // A zero or negative extent leaves the ideal set earlier. When several panes of one row or
    // column pass a positive extent, the last one created wins.
    if (initial.cy > 0) rowInfo_[static_cast<size_t>(row)].ideal = initial.cy;
    View* view = viewClass();
    if (view == nullptr) return false;
    // The view then deletes itself in PostNcDestroy, so panes_ holds pointers it does not own.
    view->m_bAutoDelete = true;
    // The pane sits at the origin with its initial size until RecalcLayout places it. The id given
    // here is what GetPane finds it by later.
    if (!view->Create(this, RECT{0, 0, std::max(initial.cx, 0), std::max(initial.cy, 0)}, IdFromRowCol(row, col),
                      WS_CHILD | WS_VISIBLE, {}, 0, context)) {
        if (!view->GetSafeHwnd()) delete view;
        return false;
    }
    panes_[at] = view;
    return true;
}

Wnd* SplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return nullptr;
    // The lookup goes by child id and not through panes_, so a cell without a window gives null.
    return GetDlgItem(IdFromRowCol(row, col));
}

// Stores the wishes for the next layout; nothing moves until RecalcLayout runs. Negative values
// are raised to 0.
void SplitterWnd::SetRowInfo(int row, int ideal, int min) {
    if (row < 0 || row >= rows_) return;
    rowInfo_[static_cast<size_t>(row)].ideal = std::max(ideal, 0);
    rowInfo_[static_cast<size_t>(row)].min = std::max(min, 0);
}

// Reports the size the last layout gave, not the ideal; a row out of range reads as 0 and 0.
void SplitterWnd::GetRowInfo(int row, int& cur, int& min) const {
    cur = min = 0;
    if (row < 0 || row >= rows_) return;
    cur = rowInfo_[static_cast<size_t>(row)].cur;
    min = rowInfo_[static_cast<size_t>(row)].min;
}

void SplitterWnd::SetColumnInfo(int col, int ideal, int min) {
    if (col < 0 || col >= cols_) return;
    colInfo_[static_cast<size_t>(col)].ideal = std::max(ideal, 0);
    colInfo_[static_cast<size_t>(col)].min = std::max(min, 0);
}

void SplitterWnd::GetColumnInfo(int col, int& cur, int& min) const {
    cur = min = 0;
    if (col < 0 || col >= cols_) return;
    cur = colInfo_[static_cast<size_t>(col)].cur;
    min = colInfo_[static_cast<size_t>(col)].min;
}

// Hands out `total` from first to last. With total 300, gap 6 and ideals 100 and 250 before the
// last entry, the first gets 100 and leaves 194, the second is cut to 188, and the last gets 0. If
// the second had a minimum of 200 it would collapse to 0 and the last would get the 188.
void SplitterWnd::Layout(std::vector<Info>& infos, int total, int gap) {
    int left = total;
    for (size_t i = 0; i < infos.size(); ++i) {
        Info& in = infos[i];
        if (i + 1 == infos.size()) {
            // What is left can be negative when the bars alone exceed the total, hence the floor
            // of 0.
            in.cur = std::max(left, 0);
            break;
        }
        int size = std::min(in.ideal, std::max(left - gap, 0));
        if (size < in.min) size = 0;   // too small to show: collapsed
        in.cur = size;
        // A collapsed entry still uses up its gap, so its bar stays there to be dragged open
        // again.
        left -= size + gap;
    }
}

// `need` is called for every cell, with null where no pane exists, so it has to accept null. Two
// columns with an ideal of 100 for the first and a need of 200 in the second give 100 + 6 + 200 =
// 306.
SIZE SplitterWnd::GetSizeToShow(const std::function<SIZE(Wnd* pane)>& need) const {
    std::vector<int> widths(static_cast<size_t>(cols_), 0), heights(static_cast<size_t>(rows_), 0);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            const SIZE n = need(GetPane(r, c));
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], n.cx);
            heights[static_cast<size_t>(r)] = std::max(heights[static_cast<size_t>(r)], n.cy);
        }
    const auto sum = [this](const std::vector<Info>& infos, const std::vector<int>& needs) {
        int total = 0;
        for (size_t i = 0; i < needs.size(); ++i)
            total += i + 1 < needs.size() ? infos[i].ideal + gap_ : needs[i];
        return total;
    };
    return SIZE{sum(colInfo_, widths), sum(rowInfo_, heights)};
}

void SplitterWnd::RecalcLayout() {
    if (!IsWindow() || rows_ == 0) return;
    const RECT rc = GetClientRect();
    Layout(colInfo_, rc.Width(), gap_);
    Layout(rowInfo_, rc.Height(), gap_);
    int y = 0;
    for (int r = 0; r < rows_; ++r) {
        const int h = rowInfo_[static_cast<size_t>(r)].cur;
        int x = 0;
        for (int c = 0; c < cols_; ++c) {
            const int w = colInfo_[static_cast<size_t>(c)].cur;
            if (Wnd* pane = GetPane(r, c)) {
                pane->MoveWindow(x, y, w, h);
                // A pane is hidden when either its row or its column collapsed. Its own style bit
                // is compared, so ShowWindow is called just when the state really changes.
                const bool show = w > 0 && h > 0;
                if (show != ((pane->GetStyle() & WS_VISIBLE) != 0)) pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
            }
            x += w + gap_;
        }
        y += h + gap_;
    }
    // The bars have moved as well, and they are painted by the splitter itself.
    Invalidate(true);
}

void SplitterWnd::OnSize(UINT type, int cx, int cy) {
    Wnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// The ranges are half open: with a first column of 100 and a gap of 6, x from 100 to 105 hits bar
// 0. Where two bars cross, both indexes are set and one drag moves both.
void SplitterWnd::HitBars(POINT pt, int* colBar, int* rowBar) const {
    *colBar = *rowBar = -1;
    int x = 0;
    for (int c = 0; c + 1 < cols_; ++c) {
        x += colInfo_[static_cast<size_t>(c)].cur;
        if (pt.x >= x && pt.x < x + gap_) *colBar = c;
        x += gap_;
    }
    int y = 0;
    for (int r = 0; r + 1 < rows_; ++r) {
        y += rowInfo_[static_cast<size_t>(r)].cur;
        if (pt.y >= y && pt.y < y + gap_) *rowBar = r;
        y += gap_;
    }
}

void SplitterWnd::OnLButtonDown(UINT flags, POINT pt) {
    HitBars(pt, &trackCol_, &trackRow_);
    if (trackCol_ < 0 && trackRow_ < 0) {
        Wnd::OnLButtonDown(flags, pt);
        return;
    }
    trackStart_ = trackPos_ = pt;
    // With the capture, the release arrives here even when the mouse has left the splitter.
    SetCapture();
}

void SplitterWnd::OnMouseMove(UINT flags, POINT pt) {
    if (trackCol_ >= 0 || trackRow_ >= 0) trackPos_ = pt;
    Wnd::OnMouseMove(flags, pt);
}

void SplitterWnd::OnLButtonUp(UINT flags, POINT pt) {
    if (trackCol_ < 0 && trackRow_ < 0) {
        Wnd::OnLButtonUp(flags, pt);
        return;
    }
    // The pane before the bar takes the distance the bar moved.
    if (trackCol_ >= 0) {
        Info& in = colInfo_[static_cast<size_t>(trackCol_)];
        // The distance is added to the current size, not to the old ideal. A column with ideal 250
        // squeezed to 188 and dragged 10 to the left becomes 178, following the bar, where the
        // ideal would have given 240.
        in.ideal = std::max(in.cur + (pt.x - trackStart_.x), 0);
    }
    if (trackRow_ >= 0) {
        Info& in = rowInfo_[static_cast<size_t>(trackRow_)];
        in.ideal = std::max(in.cur + (pt.y - trackStart_.y), 0);
    }
    // The new ideals must be stored before this point, since losing the capture clears the indexes
    // too, through OnCaptureChanged.
    trackCol_ = trackRow_ = -1;
    ReleaseCapture();
    RecalcLayout();
}

// The ideals are untouched here, so a cancelled drag leaves the layout as it was.
void SplitterWnd::OnCaptureChanged(Wnd* wnd) {
    trackCol_ = trackRow_ = -1;   // the drag was cancelled
    Wnd::OnCaptureChanged(wnd);
}

// Has to step through the sizes exactly as HitBars does, or the visible bars and the places that
// react to the mouse would drift apart.
void SplitterWnd::OnPaint() {
    PaintDC dc(this);
    const RECT rc = GetClientRect();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int x = 0;
    for (int c = 0; c + 1 < cols_; ++c) {
        x += colInfo_[static_cast<size_t>(c)].cur;
        dc.FillSolidRect(RECT{x, 0, x + gap_, rc.bottom}, face);
        x += gap_;
    }
    int y = 0;
    for (int r = 0; r + 1 < rows_; ++r) {
        y += rowInfo_[static_cast<size_t>(r)].cur;
        dc.FillSolidRect(RECT{0, y, rc.right, y + gap_}, face);
        y += gap_;
    }
}

bool SplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menu commands (lParam 0) belong to the frame; notifications of the panes' own controls
    // are theirs.
    if (Wnd* p = GetParent(); lParam == 0 && p != nullptr) {
        // The result of the parent is not passed on: a menu command counts as handled here
        // whatever the parent did with it.
        p->SendMessage(WM_COMMAND, wParam, lParam);
        return true;
    }
    return Wnd::OnCommand(wParam, lParam);
}

}  // namespace pf
