/*
 * Implements the life of a window and the path of its messages. Create registers a handle, links
 * the window into the tree and sends WM_CREATE; DestroyWindow notifies the subtree, then takes it
 * apart from the leaves up. HandleMessage records the current message and calls WindowProc, which
 * tries the message maps through OnWndMsg and falls back to DefWindowProc. Handlers may destroy
 * windows, so code that sends messages keeps handles and looks them up again afterwards. Fields
 * read by other threads are guarded by lock_, and changes made there come back through one posted
 * message.
 */
#include "platform/ui/Wnd.h"
#include "platform/ui/WndInternal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"

namespace pf {

namespace {

// Guards g_workArea, so that a reader never gets a rectangle with some edges old and others new.
std::mutex g_screenLock;
RECT g_workArea{0, 0, 1920, 1080};

// Turns a stored generic member pointer back into its real type. Pmf must be the very type the map
// entry was made from, which is why callers choose it by the entry's sig.
template <class Pmf>
Pmf As(GenericPmf p) {
    return detail::FromGeneric<Pmf>(p);
}

POINT PointFromLParam(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// Cuts UTF-8 text to at most n bytes without splitting a character.
size_t Utf8Cut(const std::string& s, size_t n) {
    // When the cut lands on a continuation byte (10xxxxxx) it moves back to the start of that
    // character. For "aé", three bytes, n = 2 points at the second byte of é, so the result is 1
    // and only "a" is kept.
    if (n >= s.size()) return s.size();
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

UINT WndStateChangedMessage() {
    // The static local registers the name once, at the first call; later calls only read the
    // number.
    static const UINT msg = RegisterWindowMessage("pf.Wnd.StateChanged");
    return msg;
}

void SetWndObserver(WndObserver* observer) { TI::T().observer = observer; }
WndObserver* GetWndObserver() { return TI::T().observer; }

void SetScreenWorkArea(const RECT& area) {
    std::lock_guard lock(g_screenLock);
    g_workArea = area;
}
RECT GetScreenWorkArea() {
    std::lock_guard lock(g_screenLock);
    return g_workArea;
}

UINT RegisterWindowMessage(std::string_view name) {
    static std::mutex lock;
    static std::map<std::string, UINT, std::less<>> names;
    std::lock_guard guard(lock);
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    // Numbers run from 0xC000 for the first name to 0xFFFE for the 0x3FFF-th, which keeps them
    // within 16 bits. When the table is full a new name gets 0, so callers must treat 0 as "no
    // message".
    if (names.size() >= 0x3FFF) return 0;
    const UINT msg = 0xC000 + static_cast<UINT>(names.size());
    names.emplace(std::string(name), msg);
    return msg;
}

// ---------------------------------------------------------------- message map of Wnd

PF_BEGIN_MESSAGE_MAP(Wnd, CmdTarget)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_ERASEBKGND()
    ON_WM_SHOWWINDOW()
    ON_WM_ENABLE()
    ON_WM_ACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CAPTURECHANGED()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_CHAR()
    ON_WM_SYSCHAR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_CONTEXTMENU()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_GETDLGCODE()
    ON_WM_SYSCOMMAND()
    ON_WM_CTLCOLOR()
PF_END_MESSAGE_MAP()

// ---------------------------------------------------------------- life

Wnd::Wnd() = default;

// Virtual calls made from here reach Wnd's own versions, because the derived part is already gone.
// A class whose overrides must see WM_DESTROY has to destroy its window before this destructor
// runs.
Wnd::~Wnd() {
    if (GetSafeHwnd()) {
        if (OnOwnerThread()) {
            DestroyWindow();
        } else {
            // Wrong thread: at least make sure no message reaches the freed object.
            UnregisterTarget(GetSafeHwnd());
            hwnd_.store(0);
        }
    }
}

// Compares with the thread that last ran Create on this object, since thread_ is set there.
bool Wnd::OnOwnerThread() const { return thread_ == std::this_thread::get_id(); }

bool Wnd::PreCreateWindow(CREATESTRUCT&) { return true; }

bool Wnd::CreateEx(DWORD exStyle, std::string_view text, DWORD style, const RECT& rect, Wnd* parent, UINT id,
                   void* createParams) {
    return Create(parent, rect, id, style, text, exStyle, createParams);
}

bool Wnd::Create(Wnd* parent, const RECT& rect, UINT id, DWORD style, std::string_view text, DWORD exStyle,
                 void* createParams) {
    // One object holds at most one window at a time, and the calling thread needs a message loop
    // to deliver to it. A parent or owner must be a live window of the same thread.
    if (GetSafeHwnd() || MessageLoop::Current() == nullptr) return false;
    if (parent != nullptr && (!parent->GetSafeHwnd() || !parent->OnOwnerThread())) return false;
    if ((style & WS_CHILD) && parent == nullptr) return false;

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.id = id;
    cs.parent = parent;
    cs.hwndParent = parent != nullptr ? parent->GetSafeHwnd() : HWND();
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = style;
    cs.name = std::string(text);
    cs.dwExStyle = exStyle;
    // PreCreateWindow may edit cs, so the steps below read position, style, text and id from cs
    // and not from the arguments. A refusal here leaves nothing to undo, as no handle exists yet.
    if (!PreCreateWindow(cs)) return false;

    const HWND h = RegisterTarget(static_cast<MessageTarget*>(this));
    if (!h) return false;
    thread_ = std::this_thread::get_id();
    {
        CsGuard g(lock_);
        text_ = cs.name;
        // A negative size becomes an empty rectangle instead of an inverted one: x = 10 with cx =
        // -5 gives left 10 and right 10.
        rect_ = RECT{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
        // The minimize and maximize bits are held back here; ShowWindow applies them further down,
        // after rcNormalPosition has been saved for a later restore.
        style_ = cs.style & ~(WS_MINIMIZE | WS_MAXIMIZE);
        exStyle_ = cs.dwExStyle;
        id_ = cs.id;
        redraw_ = true;
        update_ = RECT{};
        erase_ = false;
        picture_.reset();
    }
    placement_ = WINDOWPLACEMENT{};
    placement_.rcNormalPosition = rect_;
    showState_ = SW_SHOWNORMAL;
    destroying_ = false;
    pendingChanges_.store(0);
    // Stored after the fields above, with release order, so a thread that reads the handle with
    // acquire order also sees those fields filled in.
    hwnd_.store(h.Value(), std::memory_order_release);

    // The window is linked before WM_CREATE is sent, so its OnCreate can already reach its parent
    // and make children.
    if (cs.style & WS_CHILD) {
        parent_ = cs.parent;
        CsGuard g(parent_->lock_);
        parent_->children_.push_back(this);
    } else {
        owner_ = cs.parent;
        auto& tops = TI::T().topLevels;
        // A new top-level window goes on top of its group (topmost windows stay above).
        auto pos = tops.begin();
        // The list runs from top to bottom. With a topmost window T followed by A and B, a new
        // ordinary window goes between T and A, while a new topmost one goes before T.
        if (!(exStyle_ & WS_EX_TOPMOST))
            while (pos != tops.end() && ((*pos)->GetExStyle() & WS_EX_TOPMOST)) ++pos;
        tops.insert(pos, this);
    }

    // A result of -1 from OnCreate refuses the window, which is then taken down the normal way,
    // with WM_DESTROY and WM_NCDESTROY.
    if (pf::SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return false;
    }
    if (!IsWindow()) return false;   // destroyed by its own OnCreate
    if (WndObserver* o = TI::T().observer) o->OnWindowCreated(this);
    SendSizeMove(RECT{}, SIZE{-1, -1}, true);
    if (!IsWindow()) return false;
    if (cs.style & WS_MAXIMIZE) ShowWindow(SW_SHOWMAXIMIZED);
    else if (cs.style & WS_MINIMIZE) ShowWindow(SW_SHOWMINNOACTIVE);
    if (!IsWindow()) return false;
    // A visible new top-level window is shown the way ShowWindow(SW_SHOW) would: activated.
    if (!(style_ & WS_CHILD) && (GetStyle() & WS_VISIBLE) && !(exStyle_ & WS_EX_NOACTIVATE) && !IsIconic())
        Activate(WA_ACTIVE, true);
    if (!IsWindow()) return false;
    Invalidate();
    return true;
}

// Flags the whole subtree, so a handler that calls DestroyWindow on one of these windows during
// teardown gets false instead of starting a second teardown.
void Wnd::MarkDestroying() {
    destroying_ = true;
    for (Wnd* c : children_) c->MarkDestroying();
}

bool Wnd::DestroyWindow() {
    const HWND h = GetSafeHwnd();
    // Refuses when there is no window, when teardown is already under way, or on a thread other
    // than the window's own.
    if (!h || destroying_ || !OnOwnerThread()) return false;
    if (GetTarget(h) == nullptr) {
        // The loop is gone: no messages any more, only take the window out of the tree.
        DropWithoutMessages();
        return true;
    }

    // Owned top-level windows go first, entirely; a modal dialog still running outlives its
    // owner (the user answers it) and passes to the owner's owner.
    std::vector<HWND> owned;
    // Only handles are gathered in this loop. Destroying a window changes topLevels, so doing it
    // here would break the iteration.
    for (Wnd* w : TI::T().topLevels) {
        if (w->owner_ != this) continue;
        // The test against this keeps a window from being handed to itself as owner; in that case
        // it ends up with none.
        if (w->OutlivesOwner()) w->owner_ = owner_ != this ? owner_ : nullptr;
        else owned.push_back(w->GetSafeHwnd());
    }
    for (HWND o : owned)
        if (Wnd* w = FromHandle(o)) w->DestroyWindow();
    // A handler of an owned window may have destroyed this one meanwhile; the job is then done and
    // members must not be touched.
    if (!FromHandle(h)) return true;

    MarkDestroying();
    auto& t = TI::T();
    auto inSubtree = [this](HWND x) {
        Wnd* w = FromHandle(x);
        return w != nullptr && (w == this || IsChild(w));
    };
    // Capture and focus are given up while the handles are still registered, so messages about the
    // loss can still reach these windows.
    if (t.capture && inSubtree(t.capture)) ReleaseCapture();
    if (t.focus && inSubtree(t.focus)) pf::SetFocus(nullptr);
    HWND activateAfter;
    if (t.active == h) {
        // The active record is cleared before WM_ACTIVATE goes out, so a handler that asks already
        // finds this window inactive. The owner is named as successor only if it is visible.
        t.active = HWND();
        if (owner_ != nullptr && owner_->IsWindow() && owner_->IsWindowVisible()) activateAfter = owner_->GetSafeHwnd();
        pf::SendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), activateAfter.ToLParam());
    }

    // Two passes: first WM_DESTROY to the subtree while the tree is still whole, then the real
    // removal. A parent's OnDestroy can therefore still read its child controls.
    DestroyNotify();
    FinishDestroy();   // `this` may be gone from here on
    // activateAfter is a copied handle on the stack, so it can be used although this may be
    // deleted. A null or dead handle gives no window and the step is skipped.
    if (Wnd* a = FromHandle(activateAfter)) a->SetActiveWindow();
    return true;
}

// Takes the subtree apart without sending messages: fields and records are reset directly,
// children first.
void Wnd::DropWithoutMessages() {
    // Iterates over a copy, because each child's Detach erases it from children_.
    for (Wnd* c : std::vector<Wnd*>(children_)) c->DropWithoutMessages();
    auto& t = TI::T();
    const HWND h = GetSafeHwnd();
    if (t.focus == h) t.focus = HWND();
    if (t.active == h) t.active = HWND();
    if (t.capture == h) t.capture = HWND();
    // Windows owned by this one stay alive here, so their owner pointers are cleared before they
    // can dangle.
    for (Wnd* w : t.topLevels)
        if (w->owner_ == this) w->owner_ = nullptr;
    UnregisterTarget(h);
    Detach();
    hwnd_.store(0, std::memory_order_release);
    destroying_ = false;
    paintDc_.reset();
}

// Works from the top down: the window hears WM_DESTROY before its children do.
void Wnd::DestroyNotify() {
    const HWND h = GetSafeHwnd();
    if (!h) return;
    pf::SendMessage(h, WM_DESTROY, 0, 0);
    // Children are listed after the handler has run, since it may have added or removed some.
    // Those that vanish while their siblings are notified are skipped by FromHandle.
    std::vector<HWND> kids;
    for (Wnd* c : children_) kids.push_back(c->GetSafeHwnd());
    for (HWND k : kids)
        if (Wnd* c = FromHandle(k)) c->DestroyNotify();
}

// Works from the leaves up, so a window gets WM_NCDESTROY after its children have been removed.
// Callers must not use the object after this returns, because PostNcDestroy is the last step and
// an override may delete it.
void Wnd::FinishDestroy() {
    std::vector<HWND> kids;
    for (Wnd* c : children_) kids.push_back(c->GetSafeHwnd());
    for (HWND k : kids)
        if (Wnd* c = FromHandle(k)) c->FinishDestroy();

    const HWND h = GetSafeHwnd();
    if (!h) return;
    if (WndObserver* o = TI::T().observer) o->OnWindowDestroyed(this);
    // Sent while the handle is still registered; after UnregisterTarget the message would no
    // longer find this object.
    pf::SendMessage(h, WM_NCDESTROY, 0, 0);

    UnregisterTarget(h);
    Detach();
    hwnd_.store(0, std::memory_order_release);
    destroying_ = false;
    paintDc_.reset();
    {
        CsGuard g(lock_);
        update_ = RECT{};
        style_ &= ~WS_VISIBLE;
    }
    // m_pMainWnd is cleared before the quit is posted, so code that runs until the loop ends gets
    // null instead of a dead window.
    if (WinApp* app = GetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    PostNcDestroy();
}

// Unlinks the window from its parent, or from the top-level list when it has no parent, and
// orphans children that are still linked. The parent's lock is released before the window's own is
// taken, so the two are not held together here.
void Wnd::Detach() {
    auto& t = TI::T();
    if (parent_ != nullptr) {
        CsGuard g(parent_->lock_);
        std::erase(parent_->children_, this);
    } else {
        std::erase(t.topLevels, this);
    }
    for (Wnd* c : children_) c->parent_ = nullptr;
    CsGuard g(lock_);
    children_.clear();
    parent_ = nullptr;
    owner_ = nullptr;
}

void Wnd::PostNcDestroy() {}

// A handle may address a message target that is no window; the dynamic_cast then gives null, just
// as a null handle does. Callers use this as the test for whether a window still exists.
Wnd* Wnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    return dynamic_cast<Wnd*>(GetTarget(hwnd));
}

// ---------------------------------------------------------------- messages

LRESULT Wnd::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The test for 0 matters when the name table was full: the registered number is then 0, and an
    // ordinary message 0 would be taken for a state change.
    if (message == WndStateChangedMessage() && message != 0) {
        ApplyCrossThreadChanges();
        return 0;
    }
    auto& t = TI::T();
    // Messages nest when a handler sends another one, so the current message is kept as a stack
    // with the innermost at the back.
    t.current.push_back(MSG{hwnd, message, wParam, lParam});
    LRESULT r = WindowProc(message, wParam, lParam);
    // After WindowProc the object may have been deleted by its own handler, so this line and the
    // return use no member.
    TI::T().current.pop_back();
    return r;
}

const MSG* Wnd::GetCurrentMessage() {
    auto& t = TI::T();
    return t.current.empty() ? nullptr : &t.current.back();
}

LRESULT Wnd::Default() {
    const MSG* m = GetCurrentMessage();
    // Outside a message, or when the innermost message belongs to another window, there is nothing
    // to pass on and the result is 0.
    if (m == nullptr || m->hwnd != GetSafeHwnd()) return 0;
    // Copied because DefWindowProc can send further messages, which push onto the stack and may
    // move the entry that m points at.
    const MSG copy = *m;
    return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

LRESULT Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Returning false means "not handled" and makes WindowProc call DefWindowProc. WM_COMMAND and
// WM_NOTIFY go by command routing; other messages are looked up in the maps, from the most derived
// class to the base, and the first match wins.
bool Wnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return false;
        r = 1;
    } else if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r)) return false;
    } else {
        bool found = false;
        for (const MessageMap* map = GetMessageMap(); map != nullptr && !found;
             map = map->base ? map->base() : nullptr) {
            for (const MsgMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
                if (e->kind != MsgKind::Message) continue;
                // A registered message has no number when the map is built, so the entry points at
                // a variable that is read at each dispatch. While it still holds 0 the entry
                // matches nothing.
                const UINT m = e->registered != nullptr ? *e->registered : e->message;
                if (m != message || (e->registered != nullptr && m == 0)) continue;
                if (!CallWindowEntry(*e, message, wParam, lParam, &r)) return false;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    if (result != nullptr) *result = r;
    return true;
}

// Unpacks wParam and lParam as the entry's signature asks and calls the handler with typed
// arguments. Handlers without a return value leave the message result at 0. A signature not listed
// here gives false, so the message goes on to DefWindowProc.
bool Wnd::CallWindowEntry(const MsgMapEntry& e, UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    LRESULT r = 0;
    switch (e.sig) {
        case Sig::l_wl:
            r = (static_cast<CmdTarget*>(this)->*As<LRESULT (CmdTarget::*)(WPARAM, LPARAM)>(e.pfn))(wp, lp);
            break;
        case Sig::i_Create:
            r = (this->*As<int (Wnd::*)(CREATESTRUCT*)>(e.pfn))(reinterpret_cast<CREATESTRUCT*>(lp));
            break;
        case Sig::v_v_msg:
            (this->*As<void (Wnd::*)()>(e.pfn))();
            break;
        // Sizes are taken as unsigned words: a width of 40000 stays 40000, where the signed
        // reading below would make it negative.
        case Sig::v_wii:
            (this->*As<void (Wnd::*)(UINT, int, int)>(e.pfn))(static_cast<UINT>(wp), LOWORD(static_cast<uintptr_t>(lp)),
                                                                HIWORD(static_cast<uintptr_t>(lp)));
            break;
        // Positions are signed, as a window may lie left of or above the origin: a low word of
        // 0xFFF6 gives x = -10.
        case Sig::v_ii:
            (this->*As<void (Wnd::*)(int, int)>(e.pfn))(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            break;
        case Sig::v_Timer:
            (this->*As<void (Wnd::*)(UINT_PTR)>(e.pfn))(static_cast<UINT_PTR>(wp));
            break;
        case Sig::v_www:
            (this->*As<void (Wnd::*)(UINT, UINT, UINT)>(e.pfn))(static_cast<UINT>(wp), KeyRepeatCount(lp),
                                                                HIWORD(static_cast<uintptr_t>(lp)));
            break;
        case Sig::v_wPt:
            (this->*As<void (Wnd::*)(UINT, POINT)>(e.pfn))(static_cast<UINT>(wp), PointFromLParam(lp));
            break;
        // The result is inverted: a handler that returns true gives 0, false gives 1. The wheel
        // distance is the signed high word, so 0xFF88 arrives as -120.
        case Sig::b_wsPt:
            r = (this->*As<bool (Wnd::*)(UINT, short, POINT)>(e.pfn))(
                    LOWORD(wp), static_cast<short>(GET_WHEEL_DELTA_WPARAM(wp)), PointFromLParam(lp))
                    ? 0
                    : 1;
            break;
        case Sig::v_WndPt:
            (this->*As<void (Wnd::*)(Wnd*, POINT)>(e.pfn))(FromHandle(HWND::FromWParam(wp)), PointFromLParam(lp));
            break;
        case Sig::v_Wnd:
            // WM_CAPTURECHANGED names the new capture window in lParam, the focus messages in wParam.
            (this->*As<void (Wnd::*)(Wnd*)>(e.pfn))(
                FromHandle(message == WM_CAPTURECHANGED ? HWND::FromLParam(lp) : HWND::FromWParam(wp)));
            break;
        case Sig::v_bw:
            (this->*As<void (Wnd::*)(bool, UINT)>(e.pfn))(wp != 0, static_cast<UINT>(lp));
            break;
        case Sig::b_DC:
            r = (this->*As<bool (Wnd::*)(DC*)>(e.pfn))(reinterpret_cast<DC*>(wp)) ? 1 : 0;
            break;
        case Sig::v_wwWnd:
            (this->*As<void (Wnd::*)(UINT, UINT, Wnd*)>(e.pfn))(LOWORD(wp), HIWORD(wp), FromHandle(HWND::FromLParam(lp)));
            break;
        case Sig::v_wWndb:
            (this->*As<void (Wnd::*)(UINT, Wnd*, bool)>(e.pfn))(LOWORD(wp), FromHandle(HWND::FromLParam(lp)),
                                                                HIWORD(wp) != 0);
            break;
        case Sig::v_b:
            (this->*As<void (Wnd::*)(bool)>(e.pfn))(wp != 0);
            break;
        case Sig::w_v:
            r = static_cast<LRESULT>((this->*As<UINT (Wnd::*)()>(e.pfn))());
            break;
        // The handler gets the kind of control as the distance from WM_CTLCOLORMSGBOX, which
        // itself gives 0. The returned brush pointer travels back as the message result.
        case Sig::p_CtlColor:
            r = reinterpret_cast<LRESULT>((this->*As<const Brush* (Wnd::*)(DC*, Wnd*, UINT)>(e.pfn))(
                reinterpret_cast<DC*>(wp), FromHandle(HWND::FromLParam(lp)), message - WM_CTLCOLORMSGBOX));
            break;
        case Sig::v_wl:
            (this->*As<void (Wnd::*)(UINT, LPARAM)>(e.pfn))(static_cast<UINT>(wp), lp);
            break;
        default:
            return false;
    }
    if (result != nullptr) *result = r;
    return true;
}

// Splits the command: wParam 0x03000065 is id 101 with code 0x0300. A null lParam means a menu or
// accelerator, otherwise it is the control that sent it.
bool Wnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const HWND ctrl = HWND::FromLParam(lParam);
    if (!ctrl) {
        // A command its update handler disables is dropped (an accelerator of a grey item).
        CmdUI probe(id);
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        // Returning true counts the disabled command as handled, so it goes no further. If no
        // update handler sets the enabled state, m_bEnableChanged stays false and the command is
        // sent.
        if (probe.m_bEnableChanged && !probe.enabled) return true;
        return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    LRESULT r = 0;
    // The control gets the first chance through its reflected entries; only if it declines does
    // the parent's command route see the notification.
    if (Wnd* child = FromHandle(ctrl); child != nullptr && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
        return true;
    if (id == 0) return false;
    return OnCmdMsg(id, CN_CONTROL(code), nullptr, nullptr);
}

// Offers the notification first to the control named in the header, then to the command route by
// idFrom and code. Both write their answer through res, which points at a local dummy when the
// caller wants none.
bool Wnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr == nullptr) return false;
    LRESULT dummy = 0;
    LRESULT* res = result != nullptr ? result : &dummy;
    if (Wnd* child = FromHandle(hdr->hwndFrom); child != nullptr && child->OnChildNotify(WM_NOTIFY, wParam, lParam, res))
        return true;
    NotifyInfo info{hdr, res};
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), CN_NOTIFY(hdr->code), &info, nullptr);
}

// Runs the control's own handlers for notifications it sent to its parent. True ends the matter;
// false lets the parent handle it. The first matching entry decides, so a bool handler that
// returns false also ends the search through the base maps.
bool Wnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const NMHDR* hdr = message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam) : nullptr;
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MsgMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
            if (e->kind != MsgKind::Reflect || e->message != message) continue;
            // The code travels in 16 bits of wParam, so only the low 16 bits of the entry's code
            // are compared; an entry code of -1 matches 0xFFFF. WM_NOTIFY below compares the full
            // value.
            if (message == WM_COMMAND && (static_cast<UINT>(e->code) & 0xFFFFu) != HIWORD(wParam)) continue;
            if (message == WM_NOTIFY && (hdr == nullptr || static_cast<UINT>(e->code) != hdr->code)) continue;
            LRESULT dummy = 0;
            LRESULT* res = result != nullptr ? result : &dummy;
            switch (e->sig) {
                case Sig::v_v:
                    (static_cast<CmdTarget*>(this)->*As<void (CmdTarget::*)()>(e->pfn))();
                    return true;
                case Sig::b_v:
                    return (static_cast<CmdTarget*>(this)->*As<bool (CmdTarget::*)()>(e->pfn))();
                case Sig::v_Notify:
                    (static_cast<CmdTarget*>(this)->*As<void (CmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(
                        reinterpret_cast<NMHDR*>(lParam), res);
                    return true;
                case Sig::b_Notify:
                    return (static_cast<CmdTarget*>(this)->*As<bool (CmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(
                        reinterpret_cast<NMHDR*>(lParam), res);
                case Sig::l_wl:
                    *res = (static_cast<CmdTarget*>(this)->*As<LRESULT (CmdTarget::*)(WPARAM, LPARAM)>(e->pfn))(wParam,
                                                                                                            lParam);
                    return true;
                default:
                    return false;
            }
        }
    }
    return false;
}

void Wnd::GetCmdRouteAfter(std::vector<CmdTarget*>& out) {
    CmdTarget::GetCmdRouteAfter(out);
    // Only the main window adds the application to its route, which places it behind the targets
    // that the base class has listed.
    if (WinApp* app = GetApp(); app != nullptr && app->m_pMainWnd == this) out.push_back(app);
}

bool Wnd::PreTranslateMessage(MSG*) { return false; }

// Offers the message to the target window, then to each parent up to and including the top-level
// window, until one swallows it.
bool WalkPreTranslateTree(MSG* msg) {
    for (Wnd* w = Wnd::FromHandle(msg->hwnd); w != nullptr;) {
        // Handle, level and parent are read before the call, because PreTranslateMessage may
        // destroy w. If it did, the walk stops; a parent that has gone gives null and ends the
        // loop too.
        const HWND h = w->GetSafeHwnd();
        const bool top = w->IsTopLevel();
        Wnd* parent = top ? nullptr : w->GetParent();
        const HWND parentH = parent != nullptr ? parent->GetSafeHwnd() : HWND();
        if (w->PreTranslateMessage(msg)) return true;
        if (top || !Wnd::FromHandle(h)) break;
        w = Wnd::FromHandle(parentH);
    }
    return false;
}

// Gives the built-in behaviour for messages that no map entry has handled, or that a handler
// passes on through Default. Messages not listed give 0.
LRESULT Wnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow();
            return 0;
        case WM_SETTEXT: {
            const char* s = reinterpret_cast<const char*>(lParam);
            std::string text = s != nullptr ? s : "";
            {
                CsGuard g(lock_);
                // Setting the same text again succeeds without a repaint or a notice to the
                // observer.
                if (text_ == text) return 1;
                text_ = std::move(text);
            }
            NotifyObserver(WCH_TEXT);
            Invalidate();
            return 1;
        }
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            if (buf == nullptr || wParam == 0) return 0;
            CsGuard g(lock_);
            // wParam counts the terminating zero, so a buffer of 3 takes at most 2 bytes of text.
            // The test for 0 above keeps the subtraction from wrapping around to a huge length.
            const size_t n = Utf8Cut(text_, static_cast<size_t>(wParam) - 1);
            std::memcpy(buf, text_.data(), n);
            buf[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            CsGuard g(lock_);
            // The length is in bytes of UTF-8, not characters, and leaves out the terminating
            // zero: "aé" gives 3.
            return static_cast<LRESULT>(text_.size());
        }
        case WM_SETREDRAW: {
            CsGuard g(lock_);
            redraw_ = wParam != 0;
            return 0;
        }
        case WM_PAINT: {
            PaintDC dc(this);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFONT: {
            if (wParam != 0) {
                CsGuard g(lock_);
                // Assigns the font to the window's own member instead of keeping the sender's
                // pointer. A null wParam leaves the present font as it is.
                font_ = *reinterpret_cast<const Font*>(wParam);
                hasFont_ = true;
            }
            if (lParam != 0) Invalidate();
            return 0;
        }
        case WM_GETFONT: {
            CsGuard g(lock_);
            // The result points into this object, so it must not be used after the window object
            // is gone.
            return hasFont_ ? reinterpret_cast<LRESULT>(&font_) : 0;
        }
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL:
            // An unhandled wheel turn or menu request climbs from child to parent and ends with 0
            // at the top-level window.
            if (!IsTopLevel() && parent_ != nullptr) return pf::SendMessage(parent_->GetSafeHwnd(), message, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            // The click comes in client coordinates, while WM_CONTEXTMENU carries screen ones.
            // Narrowing to 16 bits keeps the sign readable: -10 becomes 0xFFF6, which GET_X_LPARAM
            // turns back into -10.
            POINT pt = PointFromLParam(lParam);
            ClientToScreen(&pt);
            pf::SendMessage(GetSafeHwnd(), WM_CONTEXTMENU, GetSafeHwnd().ToWParam(),
                            MAKELPARAM(static_cast<uint16_t>(pt.x), static_cast<uint16_t>(pt.y)));
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits are masked off, so a command that carries extra bits there still
            // matches its SC_ value.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: pf::SendMessage(GetSafeHwnd(), WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 in a child closes its top-level window. It goes through WM_SYSCOMMAND and
            // then WM_CLOSE, so an OnClose handler can still keep the window open.
            if (wParam == VK_F4 && KeyAltDown(lParam)) {
                if (Wnd* top = GetTopLevelWindow()) pf::SendMessage(top->GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_ACTIVATE:
            // Takes the focus only when the window becomes active and is not minimized (high word
            // 0). A focus already inside the window is left alone, so activation does not pull it
            // away from a child control.
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && !TI::T().activateWithoutFocus) {
                Wnd* f = GetFocus();
                if (f == nullptr || (f != this && !IsChild(f))) SetFocus();
            }
            return 0;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- typed handlers

int Wnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
// These base versions hand the message to DefWindowProc through Default, which uses the recorded
// message and not the arguments. An override that calls its base with changed values therefore
// does not change what the default action sees.
void Wnd::OnDestroy() { Default(); }
void Wnd::OnNcDestroy() { Default(); }
void Wnd::OnSize(UINT, int, int) { Default(); }
void Wnd::OnMove(int, int) { Default(); }
void Wnd::OnTimer(UINT_PTR) { Default(); }
void Wnd::OnPaint() { Default(); }
void Wnd::OnClose() { Default(); }
bool Wnd::OnEraseBkgnd(DC*) { return Default() != 0; }
void Wnd::OnShowWindow(bool, UINT) { Default(); }
void Wnd::OnEnable(bool) { Default(); }
void Wnd::OnActivate(UINT, Wnd*, bool) { Default(); }
void Wnd::OnSetFocus(Wnd*) { Default(); }
void Wnd::OnKillFocus(Wnd*) { Default(); }
void Wnd::OnCaptureChanged(Wnd*) { Default(); }
void Wnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void Wnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void Wnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void Wnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void Wnd::OnChar(UINT, UINT, UINT) { Default(); }
void Wnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void Wnd::OnMouseMove(UINT, POINT) { Default(); }
void Wnd::OnLButtonDown(UINT, POINT) { Default(); }
void Wnd::OnLButtonUp(UINT, POINT) { Default(); }
void Wnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void Wnd::OnRButtonDown(UINT, POINT) { Default(); }
void Wnd::OnRButtonUp(UINT, POINT) { Default(); }
void Wnd::OnRButtonDblClk(UINT, POINT) { Default(); }
void Wnd::OnMButtonDown(UINT, POINT) { Default(); }
void Wnd::OnMButtonUp(UINT, POINT) { Default(); }
bool Wnd::OnMouseWheel(UINT, short, POINT) { return Default() != 0; }
void Wnd::OnContextMenu(Wnd*, POINT) { Default(); }
void Wnd::OnHScroll(UINT, UINT, Wnd*) { Default(); }
void Wnd::OnVScroll(UINT, UINT, Wnd*) { Default(); }
UINT Wnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void Wnd::OnSysCommand(UINT, LPARAM) { Default(); }
const Brush* Wnd::OnCtlColor(DC*, Wnd*, UINT) { return reinterpret_cast<const Brush*>(Default()); }

// ---------------------------------------------------------------- sending

LRESULT Wnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return pf::SendMessage(GetSafeHwnd(), message, wParam, lParam);
}
bool Wnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return pf::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}
UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT elapse_ms) { return pf::SetTimer(GetSafeHwnd(), id, elapse_ms); }
bool Wnd::KillTimer(UINT_PTR id) { return pf::KillTimer(GetSafeHwnd(), id); }

// Sends to each child and, if deep is set, to that child's subtree before the next sibling.
// Handles are collected first, so a handler may destroy windows on the way.
void Wnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, bool deep) {
    std::vector<HWND> kids;
    for (Wnd* c : children_) kids.push_back(c->GetSafeHwnd());
    for (HWND k : kids) {
        pf::SendMessage(k, message, wParam, lParam);
        if (deep)
            if (Wnd* c = FromHandle(k)) c->SendMessageToDescendants(message, wParam, lParam, true);
    }
}

// ---------------------------------------------------------------- observer and other threads

void Wnd::NotifyObserver(unsigned changes) {
    // Reports only from the window's own thread; changes made on another one reach the observer
    // through QueueCrossThreadChange.
    if (changes == 0 || !GetSafeHwnd() || !OnOwnerThread()) return;
    if (WndObserver* o = TI::T().observer) o->OnWindowChanged(this, changes);
}

void Wnd::QueueCrossThreadChange(unsigned changes) {
    // Gathers changes in one bit mask and posts only when the mask was empty. Two quick changes
    // from another thread thus cost one message: the first finds 0 and posts, the second only adds
    // its bit.
    const unsigned before = pendingChanges_.fetch_or(changes);
    if (before == 0) pf::PostMessage(GetSafeHwnd(), WndStateChangedMessage(), 0, 0);
}

void Wnd::ApplyCrossThreadChanges() {
    // The mask is emptied before the work starts, so a change that arrives meanwhile finds 0 and
    // posts a new message instead of being lost.
    const unsigned changes = pendingChanges_.exchange(0);
    const HWND h = GetSafeHwnd();
    if (changes & WCH_ENABLED) {
        // Sends the state as it is now, not as it was when queued: a disable followed quickly by
        // an enable gives one WM_ENABLE with 1.
        pf::SendMessage(h, WM_ENABLE, IsWindowEnabled() ? 1 : 0, 0);
        if (!FromHandle(h)) return;
    }
    if (changes & WCH_VISIBLE) {
        const bool visible = (GetStyle() & WS_VISIBLE) != 0;
        pf::SendMessage(h, WM_SHOWWINDOW, visible ? 1 : 0, 0);
        if (!FromHandle(h)) return;
        // A window that has been hidden must not go on receiving keys or mouse input, so focus and
        // capture are withdrawn from it and its descendants.
        if (!visible) {
            auto& t = TI::T();
            Wnd* f = FromHandle(t.focus);
            if (f != nullptr && (f == this || IsChild(f))) pf::SetFocus(nullptr);
            if (t.capture == h || (FromHandle(t.capture) != nullptr && IsChild(FromHandle(t.capture)))) ReleaseCapture();
        } else {
            Invalidate();
        }
        if (!FromHandle(h)) return;
    }
    // The invalidated bit is stripped because it has a callback of its own below,
    // OnWindowInvalidated. If it was the only bit, nothing is left and NotifyObserver returns at
    // once.
    NotifyObserver(changes & ~kChangeInvalidated);
    if (changes & kChangeInvalidated)
        if (WndObserver* o = TI::T().observer) o->OnWindowInvalidated(this);
}

}  // namespace pf
