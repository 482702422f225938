/*
 * Implements the windows that show a document: a plain view, one that scrolls, and one filled with
 * controls from a dialog template. A view joins its document while its window is created and
 * leaves it when the window is gone, and it keeps the frame's active view in step with focus and
 * clicks. Scrolling requests from bars, wheel and resizing end in ScrollToPosition, which clamps,
 * repaints and calls OnScrolled. The form uses that hook to move its controls, while drawn content
 * follows through the shifted DC origin.
 */
#include "platform/ui/doc/View.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/Frame.h"

namespace pf {

// ---------------------------------------------------------------------------------------------
// View

PF_BEGIN_MESSAGE_MAP(View, Wnd)
PF_END_MESSAGE_MAP()

View::View() = default;

// Covers a view that is deleted while it still belongs to a document, without having gone through
// PostNcDestroy.
View::~View() {
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

// Finds the nearest frame, so a view in an MDI child gets that child and not the main window. The
// walk tests the first top-level window it meets and stops there.
FrameWnd* View::GetParentFrame() const {
    for (Wnd* w = GetParent(); w != nullptr; w = w->IsTopLevel() ? nullptr : w->GetParent())
        if (auto* f = dynamic_cast<FrameWnd*>(w)) return f;
    return nullptr;
}

int View::OnCreate(CREATESTRUCT* cs) {
    if (Wnd::OnCreate(cs) == -1) return -1;
    // lpCreateParams is cast without a check, so whoever creates a view must pass a CreateContext
    // or null as the creation parameter.
    if (auto* ctx = static_cast<CreateContext*>(cs->lpCreateParams); ctx != nullptr && ctx->m_pCurrentDoc != nullptr)
        ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

// Clears the frame's active view while the parent chain can still be walked, so that the frame
// does not keep a pointer to a view about to go.
void View::OnDestroy() {
    if (FrameWnd* f = GetParentFrame(); f != nullptr && f->GetActiveView() == this) f->SetActiveView(nullptr, false);
    Wnd::OnDestroy();
}

void View::PostNcDestroy() {
    // Leaving the document may close it (its last view); do that before deleting ourselves.
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
    // Must stay the last statement, as no member may be touched after it. Views without the flag
    // belong to whoever made them.
    if (m_bAutoDelete) delete this;
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(View*, LPARAM, Object*) { Invalidate(true); }

void View::OnDraw(DC*) {}

void View::OnPaint() {
    PaintDC dc(this);
    // Comes before OnDraw because a scrolled view moves the origin here, and drawing code relies
    // on that.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void View::OnActivateView(bool activate, View* activateView, View*) {
    // Focus already on the view or on one of its children stays put; otherwise activating a form
    // by clicking a field would take the focus away from that field.
    if (activate && activateView == this && GetFocus() != this && !IsChild(GetFocus())) SetFocus();
}

void View::OnSetFocus(Wnd* oldWnd) {
    Wnd::OnSetFocus(oldWnd);
    if (FrameWnd* f = GetParentFrame(); f != nullptr && f->GetActiveView() != this) f->SetActiveView(this, false);
}

void View::OnLButtonDown(UINT flags, POINT pt) {
    // A click activates the view (and through the frame its MDI child).
    if (FrameWnd* f = GetParentFrame(); f != nullptr && f->GetActiveView() != this) f->SetActiveView(this);
    Wnd::OnLButtonDown(flags, pt);
}

void View::SetContextMenu(UINT menuId, int subMenu) {
    contextMenuId_ = menuId;
    contextSubMenu_ = subMenu;
}

// Returns 0 when there is no menu, when it cannot be loaded, when it is dismissed, and when the
// chosen item is disabled.
UINT View::TrackContextMenu(POINT screenPt) {
    if (contextMenuId_ == 0) return 0;
    Menu bar;
    if (!bar.LoadMenu(contextMenuId_)) return 0;
    Menu* popup = bar.GetSubMenu(contextSubMenu_);
    if (popup == nullptr) return 0;
    FrameWnd* frame = GetParentFrame();
    // The menu's items are enabled by the frame's route, which starts at this view.
    if (frame != nullptr && frame->GetActiveView() != this) frame->SetActiveView(this, false);
    // WM_CONTEXTMENU carries (-1, -1) when it comes from the keyboard; the menu then opens at the
    // top left of the client area.
    if (screenPt.x == -1 && screenPt.y == -1) {
        POINT p{0, 0};
        ClientToScreen(&p);
        screenPt = p;
    }
    Wnd* owner = frame != nullptr ? static_cast<Wnd*>(frame) : this;
    // TPM_RETURNCMD makes tracking return the chosen id instead of sending a command, so the
    // command is sent explicitly below.
    const UINT cmd = TrackPopupMenu(*popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPt, owner);
    if (cmd == 0) return 0;
    // Checked after tracking, when the items have the state they were shown with.
    const uint32_t state = popup->GetMenuState(cmd, MF_BYCOMMAND);
    if (state == kMenuNotFound || (state & (MF_GRAYED | MF_DISABLED)) != 0) return 0;
    const HWND self = GetSafeHwnd();
    // The lParam of 0 marks a menu command, which is also what SplitterWnd::OnCommand tests for.
    if (frame != nullptr)
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(cmd), 0), 0);
    else
        pf::SendMessage(self, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(cmd), 0), 0);
    // The command may have destroyed this view, so from the send on only locals are used.
    return cmd;
}

void View::OnContextMenu(Wnd* wnd, POINT screenPt) {
    if (contextMenuId_ == 0) {
        Wnd::OnContextMenu(wnd, screenPt);
        return;
    }
    TrackContextMenu(screenPt);
}

void View::GetCmdRouteAfter(std::vector<CmdTarget*>& out) {
    Wnd::GetCmdRouteAfter(out);
    if (m_pDocument != nullptr) out.push_back(m_pDocument);
}

// ---------------------------------------------------------------------------------------------
// ScrollView

namespace {
// The values are those of the Windows SB_ codes, where left and right share the numbers of up and
// down, so one set serves both directions.
enum : UINT { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
              kTop = 6, kBottom = 7 };
}

// A page or line extent that is not positive gets a default: a tenth of the total and a tenth of
// the page, at least 1. A total height of 2000 gives a page of 200 and a line of 20.
void ScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line) {
    total_ = total;
    page_ = SIZE{page.cx > 0 ? page.cx : std::max(1, total.cx / 10), page.cy > 0 ? page.cy : std::max(1, total.cy / 10)};
    line_ = SIZE{line.cx > 0 ? line.cx : std::max(1, page_.cx / 10), line.cy > 0 ? line.cy : std::max(1, page_.cy / 10)};
    // A smaller total can leave the old position beyond the end; this pulls it back.
    ScrollToPosition(pos_);
}

// With a total height of 1000 and a client height of 400 the largest position is 600, so a request
// for 750 ends at 600. Content smaller than the client area stays at 0. An unchanged position
// returns early, without repainting or calling OnScrolled.
void ScrollView::ScrollToPosition(POINT pt) {
    const RECT rc = GetClientRect();
    const int maxX = std::max(0, total_.cx - rc.Width());
    const int maxY = std::max(0, total_.cy - rc.Height());
    const POINT np{std::clamp(pt.x, 0, maxX), std::clamp(pt.y, 0, maxY)};
    if (np.x == pos_.x && np.y == pos_.y) return;
    pos_ = np;
    Invalidate(true);
    OnScrolled();
}

void ScrollView::OnScrolled() {}

// Changes the outer size by the difference between total and client size, so borders and caption
// need not be known. With total 300 x 200, client 400 x 150 and shrinkOnly, the width loses 100
// and the height stays.
void ScrollView::ResizeParentToFit(bool shrinkOnly) {
    Wnd* parent = GetParentFrame();
    if (parent == nullptr) parent = GetParent();
    if (parent == nullptr) return;
    const RECT client = GetClientRect();
    const int dx = total_.cx - client.Width();
    const int dy = total_.cy - client.Height();
    if (shrinkOnly && dx >= 0 && dy >= 0) return;
    const int ddx = shrinkOnly ? std::min(dx, 0) : dx;
    const int ddy = shrinkOnly ? std::min(dy, 0) : dy;
    const RECT r = parent->GetRectInParent();
    parent->MoveWindow(r.left, r.top, r.Width() + ddx, r.Height() + ddy);
}

void ScrollView::OnPrepareDC(DC* dc) {
    // At scroll position 480, something drawn at document y 500 appears at client y 20.
    dc->SetViewportOrg(-pos_.x, -pos_.y);
}

void ScrollView::Scroll(bool vertical, UINT code, UINT thumb) {
    POINT p = pos_;
    // Refers to the local copy, so pos_ itself changes in ScrollToPosition alone and its
    // comparison with the old position still works.
    int& v = vertical ? p.y : p.x;
    const int line = vertical ? line_.cy : line_.cx;
    const int page = vertical ? page_.cy : page_.cx;
    const int total = vertical ? total_.cy : total_.cx;
    switch (code) {
        case kLineUp: v -= line; break;
        case kLineDown: v += line; break;
        case kPageUp: v -= page; break;
        case kPageDown: v += page; break;
        case kThumbPosition:
        case kThumbTrack: v = static_cast<int>(thumb); break;
        case kTop: v = 0; break;
        // Deliberately too far: the clamp turns it into the last valid position.
        case kBottom: v = total; break;
        default: return;
    }
    ScrollToPosition(p);
}

void ScrollView::OnHScroll(UINT code, UINT pos, Wnd* bar) {
    // A non-null bar is a scroll bar control inside the view, not the view's own bar, and its
    // messages must not scroll the view.
    if (bar != nullptr) {
        View::OnHScroll(code, pos, bar);
        return;
    }
    Scroll(false, code, pos);
}

void ScrollView::OnVScroll(UINT code, UINT pos, Wnd* bar) {
    if (bar != nullptr) {
        View::OnVScroll(code, pos, bar);
        return;
    }
    Scroll(true, code, pos);
}

bool ScrollView::OnMouseWheel(UINT flags, short delta, POINT screenPt) {
    const RECT rc = GetClientRect();
    if (total_.cy <= rc.Height()) return View::OnMouseWheel(flags, delta, screenPt);
    // One wheel notch is 120 and moves three lines: with a line of 20, a delta of 120 scrolls up
    // by 60.
    ScrollToPosition(POINT{pos_.x, pos_.y - delta / 120 * 3 * line_.cy});
    return true;
}

void ScrollView::OnSize(UINT type, int cx, int cy) {
    View::OnSize(type, cx, cy);
    const POINT keep = pos_;
    // A clamped position is at least 0, so -1 differs from it and the early return cannot be
    // taken. With a total of 1000, a client height growing from 400 to 700 moves position 600 to
    // 300.
    pos_ = POINT{-1, -1};   // force the clamp to apply and the controls to follow
    ScrollToPosition(keep);
}

// ---------------------------------------------------------------------------------------------
// FormView

PF_BEGIN_MESSAGE_MAP(FormView, ScrollView)
PF_END_MESSAGE_MAP()

FormView::FormView(UINT templateId) : templateId_(templateId) {}

FormView::~FormView() {
    // The controls are children: destroy them while this window still exists.
    controls_.clear();
}

std::unique_ptr<Wnd> FormView::CreateFormControl(const ControlTemplate& item, const RECT& pixelRect) {
    return CreateControlFromTemplate(item, this, pixelRect);
}

int FormView::OnCreate(CREATESTRUCT* cs) {
    if (ScrollView::OnCreate(cs) == -1) return -1;
    const DialogTemplate* t = FindDialogTemplate(templateId_);
    // Without its template the form refuses to be created.
    if (t == nullptr) return -1;
    const DialogBaseUnits base = GetDialogBaseUnits(*t);
    for (const ControlTemplate& item : t->controls) {
        const RECT r = MapDialogRect(item.rect, base);
        std::unique_ptr<Wnd> ctrl = CreateFormControl(item, r);
        if (!ctrl) continue;   // a custom class nobody registered: the form shows without it
        // The rectangle is read back from the control, so it records where the control really
        // ended up. Both vectors grow together, since PlaceControls pairs them by index.
        baseRects_.push_back(ctrl->GetRectInParent());
        controls_.push_back(std::move(ctrl));
    }
    const RECT size = MapDialogRect(DlgRect{0, 0, t->rect.cx, t->rect.cy}, base);
    SetScrollSizes(1, SIZE{size.Width(), size.Height()});
    return 0;
}

void FormView::OnInitialUpdate() {
    // The controls are filled first, so an OnUpdate override already finds them holding the
    // members' values.
    UpdateData(false);
    ScrollView::OnInitialUpdate();
}

// A failed validation leaves DoDataExchange by exception, so members read before the failing item
// keep their new values and later ones stay unchanged.
bool FormView::UpdateData(bool saveAndValidate) {
    DataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void FormView::OnDraw(DC*) {}

bool FormView::PreTranslateMessage(MSG* msg) {
    if (msg == nullptr) return ScrollView::PreTranslateMessage(msg);
    // Keys go to the focus: the control typed into is the one to come back to.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->hwnd != GetSafeHwnd())
        if (Wnd* target = FromHandle(msg->hwnd); target != nullptr && IsChild(target)) lastFocus_ = msg->hwnd;
    // Tab is taken before the base class sees the message, so it moves the focus and does not
    // reach the control as input.
    if (HandleTabKey(this, *msg)) return true;
    return ScrollView::PreTranslateMessage(msg);
}

// Remembers the focused control while it still has the focus, so that OnSetFocus can return to it
// later.
void FormView::OnActivateView(bool activate, View* activateView, View* deactiveView) {
    if (!activate)
        if (Wnd* f = GetFocus(); f != nullptr && IsChild(f)) lastFocus_ = f->GetSafeHwnd();
    ScrollView::OnActivateView(activate, activateView, deactiveView);
}

void FormView::OnSetFocus(Wnd* oldWnd) {
    // The base call may activate the view and move the focus on the way, which is why the focus is
    // queried afresh below.
    ScrollView::OnSetFocus(oldWnd);
    // Only a focus from outside: the window itself may focus its form to take keys there.
    if (GetFocus() != this || (oldWnd != nullptr && IsChild(oldWnd))) return;
    Wnd* last = FromHandle(lastFocus_);
    // The control may have been destroyed, hidden or disabled since it was remembered.
    if (last != nullptr && IsChild(last) && last->IsWindowVisible() && last->IsWindowEnabled()) {
        last->SetFocus();
        return;
    }
    GotoTabItem(NextTabItem(this, nullptr));
}

void FormView::OnSize(UINT type, int cx, int cy) { ScrollView::OnSize(type, cx, cy); }

void FormView::OnScrolled() { PlaceControls(); }

// Positions are derived from the unscrolled rectangles, not from the current ones, so repeated
// scrolling adds up no error. A control based at (20, 100) stands at (20, 40) when the scroll
// position is (0, 60).
void FormView::PlaceControls() {
    const POINT p = GetScrollPosition();
    for (size_t i = 0; i < controls_.size() && i < baseRects_.size(); ++i) {
        if (!controls_[i]->IsWindow()) continue;
        RECT r = baseRects_[i];
        r.Offset(-p.x, -p.y);
        const RECT cur = controls_[i]->GetRectInParent();
        // Just the corner is compared, but the move applies the whole base rectangle, so a control
        // resized elsewhere returns to its template size at the next scroll.
        if (cur.left != r.left || cur.top != r.top) controls_[i]->MoveWindow(r, true);
    }
}

}  // namespace pf
