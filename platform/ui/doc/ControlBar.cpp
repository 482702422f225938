/*
 * Implements the bars docked along a frame's edges: a common base that creates, registers and
 * forwards, a bar of clickable buttons, and a bar of text panes. CreateBar picks the side and
 * hands the bar to the frame, whose idle message later runs OnUpdateCmdUI, where small CmdUI
 * adapters turn the handlers' answers into button or pane state. A click is tracked from press to
 * release and ends as WM_COMMAND to the frame. Item state sits behind barLock_, a non-recursive
 * mutex, so methods change or copy it under the lock and lay out, repaint or send messages after
 * letting go.
 */
#include "platform/ui/doc/ControlBar.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resource.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/doc/Frame.h"

namespace pf {

namespace {

// Applies an update handler's calls to one tool-bar button.
class ToolCmdUI : public CmdUI {
public:
    // The index goes into the base's m_nIndex, but SetCheck below works by command id, not by
    // index.
    ToolCmdUI(ToolBar* bar, int index, UINT id) : CmdUI(id), bar_(bar) { m_nIndex = static_cast<UINT>(index); }
    void Enable(bool on) override;
    void SetCheck(int c) override;
    void SetRadio(bool on) override { SetCheck(on ? 1 : 0); }
    void SetText(const std::string&) override {}   // buttons have no text

private:
    ToolBar* bar_;
};

// Turns an update handler's calls into pane styles and text. Everything is written straight to the
// bar through its locking setters, so the caller must not hold barLock_.
class StatusCmdUI : public CmdUI {
public:
    StatusCmdUI(StatusBar* bar, int index, UINT id) : CmdUI(id), bar_(bar) { m_nIndex = static_cast<UINT>(index); }
    void Enable(bool on) override {
        CmdUI::Enable(on);
        const int i = static_cast<int>(m_nIndex);
        const UINT style = bar_->GetPaneStyle(i);
        // Disabling keeps the text and only sets a style bit; OnPaint then leaves the text out,
        // and enabling brings it back.
        bar_->SetPaneStyle(i, on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int c) override {
        CmdUI::SetCheck(c);
        const int i = static_cast<int>(m_nIndex);
        const UINT style = bar_->GetPaneStyle(i);
        // A checked pane is drawn raised, an unchecked one sunken. Only the one bit changes, so
        // stretch, border and disabled bits survive.
        bar_->SetPaneStyle(i, c != 0 ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetText(const std::string& t) override {
        CmdUI::SetText(t);
        bar_->SetPaneText(static_cast<int>(m_nIndex), t);
    }

private:
    StatusBar* bar_;
};

// Measures with a throwaway 1 by 1 DC, so no window is needed and SetIndicators can run before the
// bar is created. The font must stay the one StatusBar::OnPaint selects, or the pane widths no
// longer fit the text.
int TextWidth(std::string_view text) {
    RecordingDC dc(1, 1);
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    return dc.GetTextExtent(text).cx;
}

// Length along the bar that SetButtons gives a separator; SetControl or SetButtonInfo can replace
// it.
constexpr int kSeparatorWidth = 8;
constexpr int kStatusHeight = 20;
// Space left and right of a pane's text: PaneRects adds it twice to the width and OnPaint takes it
// off again.
constexpr int kPaneGap = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------
// ControlBar

PF_BEGIN_MESSAGE_MAP(ControlBar, Wnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
PF_END_MESSAGE_MAP()

ControlBar::ControlBar() = default;

// wParam carries the flag for disabling items without a handler. A hidden bar is skipped, so its
// items keep their old state until an idle pass finds it visible.
LRESULT ControlBar::OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM) {
    // The application's idle pass: the items follow their update handlers.
    if (frame_ != nullptr && IsVisible()) OnUpdateCmdUI(frame_, wParam != 0);
    return 0;
}

// Covers a bar deleted while frame_ is still set, so the frame is not left with a pointer to a
// dead bar.
ControlBar::~ControlBar() {
    if (frame_ != nullptr) frame_->RemoveControlBar(this);
}

FrameWnd* ControlBar::GetDockingFrame() const { return frame_; }

// Returns false without a parent or when the window can't be created; in both cases the bar is not
// added to the frame. The window starts with an empty rectangle and relies on RecalcLayout for its
// place, so AddControlBar has to come first.
bool ControlBar::CreateBar(FrameWnd* parent, DWORD style, UINT id, UINT defaultSide) {
    if (parent == nullptr) return false;
    dockSide_ = defaultSide;
    // The first matching bit wins in the order top, bottom, left, right: top and left together
    // dock at the top. With no alignment bit the caller's default side stays. The side is set
    // before the window exists because LayoutButtons reads it to choose its direction.
    if (style & CBRS_ALIGN_TOP) dockSide_ = AFX_IDW_DOCKBAR_TOP;
    else if (style & CBRS_ALIGN_BOTTOM) dockSide_ = AFX_IDW_DOCKBAR_BOTTOM;
    else if (style & CBRS_ALIGN_LEFT) dockSide_ = AFX_IDW_DOCKBAR_LEFT;
    else if (style & CBRS_ALIGN_RIGHT) dockSide_ = AFX_IDW_DOCKBAR_RIGHT;
    // The same bits are kept as the allowed docking sides, so a bar made with CBRS_TOP gets 0x2000
    // here until EnableDocking replaces it.
    dockStyle_ = style & CBRS_ALIGN_ANY;
    // The alignment bits share the low word with the window's own style bits: keep them out.
    if (!Create(parent, RECT{0, 0, 0, 0}, id, (style & ~CBRS_ALIGN_ANY) | WS_CHILD)) return false;
    parent->AddControlBar(this);
    parent->RecalcLayout();
    return true;
}

bool ControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Reflection to our own controls first; then everything goes to the frame.
    if (lParam != 0) {
        LRESULT r = 0;
        // A control that handles its own notification ends the routing here, and the frame does
        // not hear of it.
        if (Wnd* child = FromHandle(HWND::FromLParam(lParam)); child != nullptr && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return true;
    }
    if (FrameWnd* f = frame_) {
        f->SendMessage(WM_COMMAND, wParam, lParam);
        // Reports the command as handled whatever the frame did with it; the base class sees
        // commands only when the bar has no frame.
        return true;
    }
    return Wnd::OnCommand(wParam, lParam);
}

bool ControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (FrameWnd* f = frame_) {
        // The frame's answer is passed back through result, since the control that sent the
        // notification may depend on it.
        const LRESULT r = f->SendMessage(WM_NOTIFY, wParam, lParam);
        if (result != nullptr) *result = r;
        return true;
    }
    return Wnd::OnNotify(wParam, lParam, result);
}

// Leaves the frame before the base class handles the destruction, so the frame stops counting on a
// bar whose window is going away.
void ControlBar::OnDestroy() {
    if (frame_ != nullptr) {
        FrameWnd* f = frame_;
        f->RemoveControlBar(this);
    }
    Wnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// ToolBar

// The enabled state is taken from the record after the update (OnUpdateCmdUI).
void ToolCmdUI::Enable(bool on) { CmdUI::Enable(on); }

void ToolCmdUI::SetCheck(int c) {
    CmdUI::SetCheck(c);
    // Sets the check on each button with this id, not just the one being updated. It takes
    // barLock_, which is why ToolBar::OnUpdateCmdUI runs handlers unlocked.
    bar_->SetCheck(m_nID, c);
}

ToolBar::ToolBar() = default;
ToolBar::~ToolBar() = default;

bool ToolBar::Create(FrameWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id, AFX_IDW_DOCKBAR_TOP); }

// Replaces all buttons, so checks, enabled states and placed controls are forgotten; the control
// windows themselves are not destroyed. A count of 0 empties the bar, while a negative count or a
// null array with a positive count changes nothing and returns false.
bool ToolBar::SetButtons(const UINT* ids, int count) {
    if (count < 0 || (count > 0 && ids == nullptr)) return false;
    {
        std::lock_guard<std::mutex> g(barLock_);
        buttons_.clear();
        int image = 0;
        for (int i = 0; i < count; ++i) {
            Button b;
            b.id = ids[i];
            if (b.id == ID_SEPARATOR) {
                b.style = TBBS_SEPARATOR;
                // For a separator the image field holds its width. Ids {10, 0, 11} give image 0,
                // width 8 and image 1: separators use up no picture of the strip.
                b.image = kSeparatorWidth;
            } else {
                b.image = image++;
            }
            buttons_.push_back(b);
        }
        // controls_ must stay as long as buttons_, because LayoutButtons indexes both with the
        // same i.
        controls_.assign(buttons_.size(), nullptr);
    }
    // Called after the lock is released, since LayoutButtons takes barLock_ itself and locking it
    // twice on one thread is undefined for std::mutex.
    LayoutButtons();
    return true;
}

// Cuts the strip into separate bitmaps before taking the lock, so other threads wait only for the
// swap. A null strip, one without pixels or a non-positive image size leaves the bar without
// images, but the new image size is stored all the same.
void ToolBar::SetBitmap(const Bitmap& strip, SIZE image) {
    std::vector<Bitmap> images;
    if (!strip.IsNull() && image.cx > 0 && image.cy > 0 && !strip.Pixels().empty()) {
        const int w = strip.Width(), h = std::min(strip.Height(), image.cy);
        const auto& px = strip.Pixels();
        // Only whole images are cut: a strip 50 wide with images 16 wide gives three, starting at
        // 0, 16 and 32, and the last 2 columns are dropped. Rows beyond the image height are
        // ignored too.
        for (int x0 = 0; x0 + image.cx <= w; x0 += image.cx) {
            std::vector<COLORREF> part;
            part.reserve(static_cast<size_t>(image.cx * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < image.cx; ++x) part.push_back(px[static_cast<size_t>(y * w + x0 + x)]);
            images.emplace_back(image.cx, h, std::move(part));
        }
    }
    {
        std::lock_guard<std::mutex> g(barLock_);
        images_ = std::move(images);
        image_ = image;
        // Buttons grow to leave 7 around the image but never shrink here: a 16 by 15 image keeps
        // the default 23 by 22, a 24 by 24 image makes them 31 by 31. SetSizes sets exact sizes.
        button_ = SIZE{std::max(button_.cx, image.cx + 7), std::max(button_.cy, image.cy + 7)};
    }
    LayoutButtons();
}

// The buttons are replaced before the bitmap is loaded, so when false comes from a missing bitmap
// the new buttons are already in place.
bool ToolBar::LoadToolBar(UINT bitmapId, const UINT* ids, int count) {
    if (!SetButtons(ids, count)) return false;
    const Bitmap strip = LoadBitmapResource(bitmapId);
    if (strip.IsNull()) return false;
    // Square images of the strip's height, as the system's strips are drawn.
    const int side = strip.Height();
    SetBitmap(strip, SIZE{side, side});
    return true;
}

void ToolBar::SetSizes(SIZE button, SIZE image) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        button_ = button;
        image_ = image;
    }
    LayoutButtons();
}

int ToolBar::GetCount() const {
    std::lock_guard<std::mutex> g(barLock_);
    return static_cast<int>(buttons_.size());
}

int ToolBar::GetImageCount() const {
    std::lock_guard<std::mutex> g(barLock_);
    return static_cast<int>(images_.size());
}

Bitmap ToolBar::GetImage(int image) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (image < 0 || image >= static_cast<int>(images_.size())) return Bitmap();
    return images_[static_cast<size_t>(image)];
}

SIZE ToolBar::GetImageSize() const {
    std::lock_guard<std::mutex> g(barLock_);
    return image_;
}

// Separators are passed over, so looking up id 0 does not find them. With duplicate ids the first
// button wins.
int ToolBar::CommandToIndex(UINT id) const {
    std::lock_guard<std::mutex> g(barLock_);
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].id == id && !(buttons_[i].style & TBBS_SEPARATOR)) return static_cast<int>(i);
    return -1;
}

UINT ToolBar::GetItemID(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return 0;
    return buttons_[static_cast<size_t>(index)].id;
}

void ToolBar::GetItemRect(int index, RECT* rect) const { *rect = GetItemRect(index); }

RECT ToolBar::GetItemRect(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return RECT{};
    return buttons_[static_cast<size_t>(index)].rect;
}

UINT ToolBar::GetButtonStyle(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return 0;
    return buttons_[static_cast<size_t>(index)].style;
}

void ToolBar::SetButtonStyle(int index, UINT style) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
        buttons_[static_cast<size_t>(index)].style = style;
    }
    Invalidate();
}

void ToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
        Button& b = buttons_[static_cast<size_t>(index)];
        b.id = id;
        b.style = style;
        b.image = image;
    }
    // A full layout rather than a repaint, because a new style or separator width shifts the
    // buttons after it.
    LayoutButtons();
}

// Hands out a copy, so callers can look at a button without the lock; it may be out of date once
// another thread changes the bar.
ToolBar::Button ToolBar::GetButton(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return Button{};
    return buttons_[static_cast<size_t>(index)];
}

// Accepts only an existing window, a positive width and a separator index; otherwise nothing
// changes. Widening a separator from 8 to 120 moves the later buttons by 112. The raw pointer is
// used at each layout, so the control must live until SetButtons clears it or the bar is gone.
bool ToolBar::SetControl(int index, Wnd* control, int width) {
    if (control == nullptr || !control->IsWindow() || width <= 0) return false;
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(buttons_.size())) return false;
        Button& b = buttons_[static_cast<size_t>(index)];
        if (!(b.style & TBBS_SEPARATOR)) return false;
        b.image = width;
        controls_[static_cast<size_t>(index)] = control;
    }
    // The control must be the bar's child before the layout, as LayoutButtons moves it in the
    // bar's coordinates.
    if (control->GetParent() != this) control->SetParent(this);
    LayoutButtons();
    if (FrameWnd* f = GetDockingFrame()) f->RecalcLayout();
    return true;
}

Wnd* ToolBar::GetControl(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
    return controls_[static_cast<size_t>(index)];
}

// Affects all buttons that share the id; an unknown id changes nothing but still repaints.
void ToolBar::SetCheck(UINT id, int check) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        for (Button& b : buttons_)
            if (b.id == id && !(b.style & TBBS_SEPARATOR)) b.check = check;
    }
    Invalidate();
}

int ToolBar::GetCheck(UINT id) const {
    std::lock_guard<std::mutex> g(barLock_);
    for (const Button& b : buttons_)
        if (b.id == id && !(b.style & TBBS_SEPARATOR)) return b.check;
    return 0;
}

void ToolBar::EnableButton(UINT id, bool enable) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        for (Button& b : buttons_)
            if (b.id == id && !(b.style & TBBS_SEPARATOR)) b.enabled = enable;
    }
    Invalidate();
}

bool ToolBar::IsButtonEnabled(UINT id) const {
    std::lock_guard<std::mutex> g(barLock_);
    for (const Button& b : buttons_)
        if (b.id == id && !(b.style & TBBS_SEPARATOR)) return b.enabled;
    return false;
}

// Places the buttons in a row, or in a column on a left or right dock, starting 2 from the edge.
// With the default 23 by 22 buttons, a button, a separator of 8 and a button span 2 to 25, 25 to
// 33 and 33 to 56. Run it after any change of sizes, widths or order, since painting and hit
// testing rely on the stored rectangles.
void ToolBar::LayoutButtons() {
    // Moves are collected under the lock and made after it: moving a window can run its handlers,
    // which may call back into this bar.
    std::vector<std::pair<Wnd*, RECT>> moves;
    {
        std::lock_guard<std::mutex> g(barLock_);
        const bool horizontal = GetDockSide() != AFX_IDW_DOCKBAR_LEFT && GetDockSide() != AFX_IDW_DOCKBAR_RIGHT;
        int at = 2;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            Button& b = buttons_[i];
            const int len = (b.style & TBBS_SEPARATOR) ? std::max(b.image, 0) : (horizontal ? button_.cx : button_.cy);
            b.rect = horizontal ? RECT{at, 2, at + len, 2 + button_.cy} : RECT{2, at, 2 + button_.cx, at + len};
            at += len;
            if (Wnd* c = controls_[i]) moves.emplace_back(c, b.rect);
        }
    }
    for (auto& [c, r] : moves)
        if (c->IsWindow()) c->MoveWindow(r.left, r.top, r.Width(), c->GetRectInParent().Height() > 0 ? c->GetRectInParent().Height() : r.Height());
    Invalidate();
}

// The 4 is the margin of 2 on both sides used by LayoutButtons: default buttons give 26 for a
// horizontal bar and 27 for a vertical one.
int ToolBar::CalcThickness(bool horizontal) const {
    std::lock_guard<std::mutex> g(barLock_);
    return (horizontal ? button_.cy : button_.cx) + 4;
}

// Runs each button's handler without the lock, working on a copy, because handlers may call back
// into the bar. Buttons with id 0 are left alone.
void ToolBar::OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const Button b = GetButton(i);
        if ((b.style & TBBS_SEPARATOR) || b.id == 0) continue;
        ToolCmdUI ui(this, i, b.id);
        ui.DoUpdate(target, disableIfNoHandler);
        {
            std::lock_guard<std::mutex> g(barLock_);
            // The handler may have rebuilt the buttons, so the result is stored only if this
            // position still holds the same id.
            if (i < static_cast<int>(buttons_.size()) && buttons_[static_cast<size_t>(i)].id == b.id)
                buttons_[static_cast<size_t>(i)].enabled = ui.enabled;
        }
    }
    Invalidate();
}

int ToolBar::HitTest(POINT pt) const {
    std::lock_guard<std::mutex> g(barLock_);
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (!(buttons_[i].style & TBBS_SEPARATOR) && buttons_[i].rect.Contains(pt)) return static_cast<int>(i);
    return -1;
}

// A press on a gap, separator or disabled button goes to the base class and starts nothing.
void ToolBar::OnLButtonDown(UINT flags, POINT pt) {
    const int i = HitTest(pt);
    if (i < 0 || !GetButton(i).enabled) {
        ControlBar::OnLButtonDown(flags, pt);
        return;
    }
    {
        std::lock_guard<std::mutex> g(barLock_);
        pressedIndex_ = i;
        buttons_[static_cast<size_t>(i)].pressed = true;
    }
    // Capture makes the release arrive here even when the mouse has left the bar, so the press can
    // be ended.
    SetCapture();
    Invalidate();
}

// Completes the click only if the mouse is released over the button that was pressed; dragging off
// before letting go cancels it.
void ToolBar::OnLButtonUp(UINT flags, POINT pt) {
    int pressed;
    {
        std::lock_guard<std::mutex> g(barLock_);
        pressed = pressedIndex_;
        // Cleared before the capture is released, so an OnCaptureChanged caused by that release
        // finds no press left to cancel. The lock is gone by then as well, because that handler
        // takes it.
        pressedIndex_ = -1;
        if (pressed >= 0 && pressed < static_cast<int>(buttons_.size())) buttons_[static_cast<size_t>(pressed)].pressed = false;
    }
    if (GetCapture() == this) ReleaseCapture();
    Invalidate();
    if (pressed < 0 || HitTest(pt) != pressed) {
        ControlBar::OnLButtonUp(flags, pt);
        return;
    }
    const Button b = GetButton(pressed);
    // Checked again because an idle update may have disabled the button between press and release.
    if (!b.enabled) return;
    if (b.style & TBBS_CHECKBOX) {
        // A check button flips before the command; a group's member checks itself only.
        std::lock_guard<std::mutex> g(barLock_);
        Button& nb = buttons_[static_cast<size_t>(pressed)];
        // A plain check button turns 0 into 1, and both 1 and 2 into 0; a grouped one always goes
        // to 1. The other members of the group are cleared by their update handlers, not here.
        nb.check = (b.style & TBBS_GROUP) ? 1 : (b.check ? 0 : 1);
    }
    // Sent with no lock held, since the command's handler may change this bar. The id is cut to 16
    // bits to fit the low word, and a bar without a frame sends to its owner instead.
    if (FrameWnd* f = GetDockingFrame())
        f->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(b.id), 0), 0);
    else if (Wnd* o = GetOwner())
        o->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(b.id), 0), 0);
}

// Losing the capture cancels the press: with pressedIndex_ at -1, a later release sends no
// command.
void ToolBar::OnCaptureChanged(Wnd* wnd) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (pressedIndex_ >= 0 && pressedIndex_ < static_cast<int>(buttons_.size()))
            buttons_[static_cast<size_t>(pressedIndex_)].pressed = false;
        pressedIndex_ = -1;
    }
    ControlBar::OnCaptureChanged(wnd);
}

void ToolBar::OnSize(UINT type, int cx, int cy) {
    ControlBar::OnSize(type, cx, cy);
    LayoutButtons();
}

// Paints from copies taken under the lock, so drawing never holds up a thread that sets button
// state.
void ToolBar::OnPaint() {
    PaintDC dc(this);
    std::vector<Button> buttons;
    std::vector<Bitmap> images;
    SIZE image;
    {
        std::lock_guard<std::mutex> g(barLock_);
        buttons = buttons_;
        images = images_;
        image = image_;
    }
    const RECT rc = GetClientRect();
    dc.FillSolidRect(rc, GetSysColor(COLOR_BTNFACE));
    for (const Button& b : buttons) {
        if (b.style & TBBS_SEPARATOR) continue;
        // Only check value 1 looks pressed; the indeterminate value 2 is drawn like an unchecked
        // button.
        const bool down = b.pressed || b.check == 1;
        if (down)
            dc.Draw3dRect(b.rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        // Centres the image and shifts it by 1 when down. A 16 wide image in a 23 wide button at
        // left 2 starts at 5, or at 6 when pressed.
        const int x = b.rect.left + (b.rect.Width() - image.cx) / 2 + (down ? 1 : 0);
        const int y = b.rect.top + (b.rect.Height() - image.cy) / 2 + (down ? 1 : 0);
        // An index outside the cut images, such as the default -1, draws no picture.
        if (b.image >= 0 && b.image < static_cast<int>(images.size())) dc.DrawBitmap(x, y, images[static_cast<size_t>(b.image)]);
        if (!b.enabled)   // greyed: a veil of the face colour over the image
            dc.FillSolidRect(RECT{x, y, x + image.cx, y + image.cy}, GetSysColor(COLOR_BTNFACE));
    }
}

// ---------------------------------------------------------------------------------------------
// StatusBar

StatusBar::StatusBar() = default;
StatusBar::~StatusBar() = default;

bool StatusBar::Create(FrameWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id, AFX_IDW_DOCKBAR_BOTTOM); }

// Rebuilds all panes. A normal pane is as wide as its string at this moment; later text changes do
// not measure it again, so use SetPaneInfo for text that needs more room.
bool StatusBar::SetIndicators(const UINT* ids, int count) {
    if (count < 0 || (count > 0 && ids == nullptr)) return false;
    {
        std::lock_guard<std::mutex> g(barLock_);
        panes_.clear();
        for (int i = 0; i < count; ++i) {
            Pane p;
            p.id = ids[i];
            if (p.id == ID_SEPARATOR) {
                p.style = SBPS_NOBORDERS | SBPS_STRETCH;
            } else {
                p.text = LoadString(p.id);
                p.width = TextWidth(p.text);
            }
            panes_.push_back(std::move(p));
        }
        // Only a separator in first place gets the idle message, with "Ready" when the string
        // table gives an empty one; other separators start without text.
        if (!panes_.empty() && panes_[0].id == ID_SEPARATOR) {
            std::string idle = LoadString(AFX_IDS_IDLEMESSAGE);
            panes_[0].text = idle.empty() ? "Ready" : idle;
        }
    }
    Invalidate();
    return true;
}

int StatusBar::GetCount() const {
    std::lock_guard<std::mutex> g(barLock_);
    return static_cast<int>(panes_.size());
}

// Unlike the tool bar's lookup this one counts separators, so id 0 finds the first stretching
// pane.
int StatusBar::CommandToIndex(UINT id) const {
    std::lock_guard<std::mutex> g(barLock_);
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return static_cast<int>(i);
    return -1;
}

UINT StatusBar::GetItemID(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(panes_.size())) return 0;
    return panes_[static_cast<size_t>(index)].id;
}

void StatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    std::lock_guard<std::mutex> g(barLock_);
    // The outputs are zeroed first, so a bad index gives zeros rather than leaving the caller's
    // old values.
    id = style = 0;
    width = 0;
    if (index < 0 || index >= static_cast<int>(panes_.size())) return;
    const Pane& p = panes_[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void StatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(panes_.size())) return;
        Pane& p = panes_[static_cast<size_t>(index)];
        p.id = id;
        p.style = style;
        // A negative width becomes 0, which keeps the sums in PaneRects from going backwards. The
        // pane's text is left as it is.
        p.width = std::max(width, 0);
    }
    Invalidate();
}

UINT StatusBar::GetPaneStyle(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(panes_.size())) return 0;
    return panes_[static_cast<size_t>(index)].style;
}

void StatusBar::SetPaneStyle(int index, UINT style) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(panes_.size())) return;
        // Update handlers set styles on each idle pass; stopping here when nothing changed avoids
        // a repaint every time.
        if (panes_[static_cast<size_t>(index)].style == style) return;
        panes_[static_cast<size_t>(index)].style = style;
    }
    Invalidate();
}

// False means only a bad index; setting the same text again succeeds without a repaint. With
// update false the text is stored and shows at the next paint.
bool StatusBar::SetPaneText(int index, const std::string& text, bool update) {
    {
        std::lock_guard<std::mutex> g(barLock_);
        if (index < 0 || index >= static_cast<int>(panes_.size())) return false;
        if (panes_[static_cast<size_t>(index)].text == text) return true;
        panes_[static_cast<size_t>(index)].text = text;
    }
    if (update) Invalidate();
    return true;
}

std::string StatusBar::GetPaneText(int index) const {
    std::lock_guard<std::mutex> g(barLock_);
    if (index < 0 || index >= static_cast<int>(panes_.size())) return {};
    return panes_[static_cast<size_t>(index)].text;
}

int StatusBar::CalcThickness(bool) const { return kStatusHeight; }

// Works out the pane rectangles from left to right on a copy of the panes. GetItemRect and OnPaint
// both use it, so what is reported matches what is drawn.
std::vector<RECT> StatusBar::PaneRects() const {
    std::vector<Pane> panes;
    {
        std::lock_guard<std::mutex> g(barLock_);
        panes = panes_;
    }
    const RECT rc = GetClientRect();
    // Fixed panes keep their widths from the right; stretching ones share what is left.
    int fixed = 0, stretch = 0;
    for (const Pane& p : panes) {
        if (p.style & SBPS_STRETCH)
            ++stretch;
        else
            fixed += p.width + 2 * kPaneGap;
    }
    // Fixed panes wider than the bar leave 0 for the stretching ones and run past the right edge.
    const int room = std::max(rc.Width() - fixed, 0);
    std::vector<RECT> out;
    int x = 0, nStretch = 0;
    for (const Pane& p : panes) {
        int w = p.width + 2 * kPaneGap;
        if (p.style & SBPS_STRETCH) {
            // The remainder goes one each to the first stretching panes, so no pixel is lost: a
            // room of 237 for two panes gives 119 and 118. The division is reached only when
            // stretch is at least 1.
            w = room / stretch + (nStretch < room % stretch ? 1 : 0);
            ++nStretch;
        }
        out.push_back(RECT{x, 0, x + w, rc.Height()});
        x += w;
    }
    return out;
}

RECT StatusBar::GetItemRect(int index) const {
    const std::vector<RECT> rects = PaneRects();
    if (index < 0 || index >= static_cast<int>(rects.size())) return RECT{};
    return rects[static_cast<size_t>(index)];
}

void StatusBar::OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) {
    const int n = GetCount();
    // Pane 0 with ID_SEPARATOR is the message pane: nothing to update.
    for (int i = 0; i < n; ++i) {
        const UINT id = GetItemID(i);
        // The test is on the id, so a separator at any position is skipped, not just the first.
        if (id == ID_SEPARATOR) continue;
        StatusCmdUI ui(this, i, id);
        // Nothing is copied back afterwards, unlike in the tool bar, because StatusCmdUI has
        // already written to the pane.
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void StatusBar::OnPaint() {
    PaintDC dc(this);
    std::vector<Pane> panes;
    {
        std::lock_guard<std::mutex> g(barLock_);
        panes = panes_;
    }
    // PaneRects takes its own copy of the panes, so another thread may have changed their number
    // in between; the loop therefore stops at the shorter list.
    const std::vector<RECT> rects = PaneRects();
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < panes.size() && i < rects.size(); ++i) {
        RECT r = rects[i];
        if (!(panes[i].style & SBPS_NOBORDERS)) {
            if (panes[i].style & SBPS_POPOUT)
                dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            else
                dc.Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        // A disabled indicator shows no text (CAP when Caps Lock is off).
        if (panes[i].style & SBPS_DISABLED) continue;
        r.Inflate(-kPaneGap, 0);
        dc.DrawText(panes[i].text, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
}

void StatusBar::OnSize(UINT type, int cx, int cy) {
    ControlBar::OnSize(type, cx, cy);
    // The stretching panes depend on the client width, so a new size moves the panes after them
    // and the whole bar is redrawn.
    Invalidate();
}

}  // namespace pf
