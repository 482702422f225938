/*
 * Keeps the process's clipboard and format names behind mutexes, and runs drags with state that
 * belongs to one user-interface thread. DoDragDrop puts a DragState on its stack, publishes it
 * through t_drag, gives the mouse capture to a tracker window and waits in a nested loop. The
 * tracker's handlers look up the registered target under the mouse, pass it enter, over, leave and
 * drop calls, and set the done flag that ends the loop. File drops take a separate path: they
 * climb the parents to an accepting window and send it a message.
 */
#include "platform/ui/doc/DragDrop.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"

namespace pf {

namespace {

// Guards FormatNames. Both are function-local statics, built on first use, so registering a format
// during static initialization elsewhere works too.
std::mutex& NamesLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<UINT, std::string>& FormatNames() {
    static std::unordered_map<UINT, std::string> m;
    return m;
}

// The lock covers both data and sequence. It is not recursive, so a Clipboard function must not
// call another one while holding it.
struct ClipboardState {
    std::mutex lock;
    DataObject data;
    uint32_t sequence = 0;
};
ClipboardState& Clip() {
    static ClipboardState c;
    return c;
}

// Drop targets by window, per user-interface thread (targets live on their window's thread).
thread_local std::unordered_map<uint64_t, DropTarget*> t_targets;

// The state of one running drag. data points at the caller's object, which stays alive because
// DoDragDrop blocks. effect is the last answer already limited to allowed; result stays none
// unless a target's OnDrop returns true.
struct DragState {
    const DataObject* data = nullptr;
    DROPEFFECT allowed = DROPEFFECT_NONE;
    HWND overTarget;          // the window whose target answered last
    DROPEFFECT effect = DROPEFFECT_NONE;
    bool done = false;
    DROPEFFECT result = DROPEFFECT_NONE;
};
// Set for the whole of DoDragDrop, even after done, and also serves as the guard against a second
// drag on the thread. The tracker's handlers dereference it unchecked, so it must outlive the
// tracker's window.
thread_local DragState* t_drag = nullptr;

std::mutex& HostLock() {
    static std::mutex m;
    return m;
}
DragLoopHost& Host() {
    static DragLoopHost h;
    return h;
}

uint64_t Key(HWND h) { return static_cast<uint64_t>(h.ToLParam()); }

// The window under a screen point: the topmost visible top-level window holding it, then its
// deepest visible child there.
Wnd* WindowFromScreenPoint(POINT screenPt, const Wnd* skip) {
    for (Wnd* top : Wnd::GetTopLevelWindows()) {
        if (top == skip || !top->IsWindowVisible()) continue;
        POINT p = screenPt;
        top->ScreenToClient(&p);
        const RECT rc = top->GetClientRect();
        // Right and bottom are exclusive: a client area 100 wide holds x from 0 to 99. Only client
        // areas count, so a point on a window's border falls through to the windows behind it.
        if (p.x < rc.left || p.y < rc.top || p.x >= rc.right || p.y >= rc.bottom) continue;
        Wnd* w = top->ChildWindowFromPoint(p, true, false);
        return w != nullptr ? w : top;
    }
    return nullptr;
}

// The window that tracks the drag: it holds the mouse capture, so every move and the
// release come to it wherever the mouse is.
class DragTracker : public Wnd {
public:

    // Handles one mouse event: find the target, tell the old one it was left, ask the current one
    // for its effect, and on release drop or give up. Points are converted to the client
    // coordinates of the owner, the window that registered the target, which may be a parent of
    // the one under the mouse.
    void Track(UINT keyState, POINT clientPt, bool release) {
        POINT screen = clientPt;
        ClientToScreen(&screen);
        DragState& s = *t_drag;
        Wnd* under = WindowFromScreenPoint(screen, this);
        Wnd* owner = nullptr;
        DropTarget* target = under != nullptr ? FindDropTarget(under, &owner) : nullptr;
        const HWND targetH = owner != nullptr ? owner->GetSafeHwnd() : HWND();
        // Compares registered windows, not the ones directly under the mouse, so moving between
        // children of one registered parent counts as staying on it. Handles are compared because
        // the old window may have been destroyed since the last move.
        if (s.overTarget != targetH) {
            if (Wnd* old = FromHandle(s.overTarget))
                if (DropTarget* t = FindDropTarget(old)) t->OnDragLeave(old);
            s.overTarget = targetH;
            s.effect = DROPEFFECT_NONE;
            if (target != nullptr) {
                POINT p = screen;
                owner->ScreenToClient(&p);
                // The mask holds a target to what the source allows: an answer of DROPEFFECT_COPY
                // (1) to a move-only source (2) gives 1 & 2 = 0, which is none.
                s.effect = target->OnDragEnter(owner, *s.data, keyState, p) & s.allowed;
            }
        } else if (target != nullptr) {
            POINT p = screen;
            owner->ScreenToClient(&p);
            s.effect = target->OnDragOver(owner, *s.data, keyState, p) & s.allowed;
        }
        if (!release) return;
        // Set before the target is called, so that losing the capture inside OnDrop, for instance
        // to a message box, reaches Cancel and returns there without another OnDragLeave.
        s.done = true;
        s.result = DROPEFFECT_NONE;
        if (target == nullptr) return;
        // A target that refused still had an OnDragEnter, so it gets the matching OnDragLeave.
        // After an OnDrop no leave is sent; the target must clear its own drag feedback there.
        if (s.effect == DROPEFFECT_NONE) {
            target->OnDragLeave(owner);
            return;
        }
        POINT p = screen;
        owner->ScreenToClient(&p);
        // The effect is the one the keys say at the moment of the release.
        const DROPEFFECT effect = s.effect;
        if (target->OnDrop(owner, *s.data, effect, p)) s.result = effect;
    }

    // Shared by Esc, the right button, a lost capture and an early end of the loop. Once the drag
    // is done it does nothing, so the capture released during cleanup cannot wipe out the result.
    void Cancel() {
        DragState& s = *t_drag;
        if (s.done) return;
        if (Wnd* old = FromHandle(s.overTarget))
            if (DropTarget* t = FindDropTarget(old)) t->OnDragLeave(old);
        s.done = true;
        s.result = DROPEFFECT_NONE;
    }

    void OnMouseMove(UINT flags, POINT pt) override { Track(flags, pt, false); }
    void OnLButtonUp(UINT flags, POINT pt) override { Track(flags, pt, true); }
    void OnRButtonDown(UINT, POINT) override { Cancel(); }
    void OnCaptureChanged(Wnd*) override { Cancel(); }
    void OnKeyDown(UINT ch, UINT, UINT) override {
        if (ch == VK_ESCAPE) Cancel();
    }
};

}  // namespace

UINT RegisterClipboardFormat(std::string_view name) {
    // Names arrive with other programs' drops and stay for the process's life; the platform
    // too refuses names past 255 characters.
    if (name.empty() || name.size() > kMaxClipboardFormatName) return 0;
    const UINT id = RegisterWindowMessage(name);
    if (id != 0) {
        std::lock_guard<std::mutex> g(NamesLock());
        // emplace leaves an existing entry alone, so registering a known format again changes
        // nothing here.
        FormatNames().emplace(id, std::string(name));
    }
    return id;
}

std::string GetClipboardFormatName(UINT format) {
    std::lock_guard<std::mutex> g(NamesLock());
    auto it = FormatNames().find(format);
    return it == FormatNames().end() ? std::string() : it->second;
}

// An exact match over the names recorded by RegisterClipboardFormat; a name given only to
// RegisterWindowMessage is not found. The scan is linear.
UINT FindClipboardFormat(std::string_view name) {
    std::lock_guard<std::mutex> g(NamesLock());
    for (const auto& [id, known] : FormatNames())
        if (known == name) return id;
    return 0;
}

// ---- DataObject ----

void DataObject::SetData(UINT format, std::vector<uint8_t> bytes) { data_[format] = std::move(bytes); }

void DataObject::SetText(std::string_view utf8) { SetData(CF_TEXT, std::vector<uint8_t>(utf8.begin(), utf8.end())); }

// Returns a copy. A format stored with no bytes gives an empty vector, while a missing one gives
// nullopt.
std::optional<std::vector<uint8_t>> DataObject::GetData(UINT format) const {
    auto it = data_.find(format);
    if (it == data_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DataObject::GetText() const {
    auto it = data_.find(CF_TEXT);
    if (it == data_.end()) return std::nullopt;
    return std::string(it->second.begin(), it->second.end());
}

// The map is ordered, so formats come in ascending number, not in the order they were set: 13
// stored before 1 still gives 1, 13.
std::vector<UINT> DataObject::GetFormats() const {
    std::vector<UINT> out;
    for (const auto& [f, b] : data_) out.push_back(f);
    return out;
}

// ---- Clipboard ----

namespace Clipboard {
void Empty() {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    c.data.Empty();
    ++c.sequence;
}
// Replaces the bytes of this format and leaves the others, so a fresh copy starts with Empty. Each
// call locks separately: another thread can read the clipboard between the Empty and the SetData
// that follows.
void SetData(UINT format, std::vector<uint8_t> bytes) {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    c.data.SetData(format, std::move(bytes));
    ++c.sequence;
}
// Takes no lock itself, because SetData does and a second lock on the same thread would hang.
void SetText(std::string_view utf8) { SetData(CF_TEXT, std::vector<uint8_t>(utf8.begin(), utf8.end())); }
std::optional<std::vector<uint8_t>> GetData(UINT format) {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    return c.data.GetData(format);
}
std::optional<std::string> GetText() {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    return c.data.GetText();
}
bool IsFormatAvailable(UINT format) {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    return c.data.IsDataAvailable(format);
}
// Copies all formats under one lock, which gives a consistent picture that separate GetData calls
// would not.
DataObject GetContents() {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    return c.data;
}
uint32_t GetSequenceNumber() {
    auto& c = Clip();
    std::lock_guard<std::mutex> g(c.lock);
    return c.sequence;
}
}  // namespace Clipboard

// ---- DropTarget ----

DropTarget::~DropTarget() { Revoke(); }

// A null or dead window is refused before Revoke, so the earlier registration stands. Otherwise
// the target moves to the new window, since it serves one at a time.
bool DropTarget::Register(Wnd* wnd) {
    if (wnd == nullptr || !wnd->IsWindow()) return false;
    Revoke();
    hwnd_ = wnd->GetSafeHwnd();
    t_targets[Key(hwnd_)] = this;
    return true;
}

void DropTarget::Revoke() {
    if (!hwnd_) return;
    auto it = t_targets.find(Key(hwnd_));
    // Another target may have replaced this one: if A and then B register for the same window, A's
    // Revoke finds B in the entry and must leave it.
    if (it != t_targets.end() && it->second == this) t_targets.erase(it);
    hwnd_ = HWND();
}

Wnd* DropTarget::GetWindow() const { return Wnd::FromHandle(hwnd_); }

// Ctrl states a wish, not a demand. With allowed = copy (1) and no Ctrl, want is move (2), 1 & 2
// is 0, and the fallback returns copy. A source that allows only link gets none.
DROPEFFECT DropTarget::DefaultEffect(DWORD keyState, DROPEFFECT allowed) {
    const DROPEFFECT want = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if (allowed & want) return want;
    // What the source allows otherwise (a copy-only source still copies without Ctrl).
    if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    return DROPEFFECT_NONE;
}

// Goes through the virtual OnDragOver, so a target that overrides only that one answers the same
// on entry.
DROPEFFECT DropTarget::OnDragEnter(Wnd* wnd, const DataObject& data, DWORD keyState, POINT pt) {
    return OnDragOver(wnd, data, keyState, pt);
}

// The allowed effects come from this thread's running drag; called outside one, it answers none.
DROPEFFECT DropTarget::OnDragOver(Wnd*, const DataObject& data, DWORD keyState, POINT) {
    if (!CanAccept(data)) return DROPEFFECT_NONE;
    return DefaultEffect(keyState, GetDragAllowedEffects());
}

// The search stops at a top-level window, so a popup does not take the target of its parent. owner
// receives the window that holds the registration, or null when there is none.
DropTarget* FindDropTarget(Wnd* wnd, Wnd** owner) {
    for (Wnd* w = wnd; w != nullptr; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        // A registration whose window died never matches: handles are not reused.
        auto it = t_targets.find(Key(w->GetSafeHwnd()));
        if (it != t_targets.end()) {
            if (owner != nullptr) *owner = w;
            return it->second;
        }
    }
    if (owner != nullptr) *owner = nullptr;
    return nullptr;
}

DROPEFFECT GetDragAllowedEffects() { return t_drag != nullptr ? t_drag->allowed : DROPEFFECT_NONE; }

// Already false while OnDrop runs, although GetDragAllowedEffects still answers there.
bool IsDragging() { return t_drag != nullptr && !t_drag->done; }

// Refuses with none, before any window is made, when the source is null or dead, the data is
// empty, nothing is allowed, a drag already runs on this thread, or the thread has no message
// loop.
DROPEFFECT DoDragDrop(Wnd* source, const DataObject& data, DROPEFFECT allowed) {
    if (source == nullptr || !source->IsWindow() || t_drag != nullptr || data.IsEmpty() || allowed == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    MessageLoop* loop = MessageLoop::Current();
    if (loop == nullptr) return DROPEFFECT_NONE;
    DragState state;
    state.data = &data;
    state.allowed = allowed;
    t_drag = &state;
    DragTracker tracker;
    // Top-level at the screen origin with no size: its client coordinates are screen ones.
    if (!tracker.CreateEx(WS_EX_TOOLWINDOW, {}, WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0)) {
        t_drag = nullptr;
        return DROPEFFECT_NONE;
    }
    // The tracker takes the keys too (Esc cancels); the focus goes back afterwards.
    const HWND oldFocus = GetFocus() != nullptr ? GetFocus()->GetSafeHwnd() : HWND();
    tracker.SetFocus();
    tracker.SetCapture();
    // The window check is needed because a destroyed tracker gets no more input, so nothing would
    // ever set done and the loop would not end.
    const auto ended = [&] { return state.done || !tracker.IsWindow(); };
    // The host is copied out so the lock is not held through the drag; SetDragLoopHost can then be
    // called meanwhile without blocking.
    DragLoopHost host;
    {
        std::lock_guard<std::mutex> g(HostLock());
        host = Host();
    }
    // Taking the focus and the capture can run handlers that end the drag at once, in which case
    // no loop is entered.
    if (!ended()) {
        if (host) host(ended);
        else loop->RunUntil(ended);
    }
    // Left early (the program quits): the target under the mouse hears that the drag is over.
    if (!state.done && tracker.IsWindow()) tracker.Cancel();
    // The capture may have passed to another window, which must keep it.
    if (GetCapture() == &tracker) ReleaseCapture();
    tracker.DestroyWindow();
    if (Wnd* f = Wnd::FromHandle(oldFocus)) f->SetFocus();
    // Cleared only after the capture and the window are gone, since both steps can still call the
    // tracker's handlers.
    t_drag = nullptr;
    return state.done ? state.result : DROPEFFECT_NONE;
}

// Returns the previous host, so a caller can put it back later with a second call.
DragLoopHost SetDragLoopHost(DragLoopHost host) {
    std::lock_guard<std::mutex> g(HostLock());
    return std::exchange(Host(), std::move(host));
}

// ---- files from outside ----

UINT DragQueryFile(const DropFilesInfo* drop, UINT index, std::string* out) {
    if (drop == nullptr) return 0;
    // Tested before the range check, which would turn this index into 0. With two files it returns
    // 2, index 1 gives the byte length of the second path, and index 2 gives 0 and leaves out
    // unchanged.
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size()) return 0;
    if (out != nullptr) *out = drop->files[index];
    return static_cast<UINT>(drop->files[index].size());
}

void DragAcceptFiles(Wnd* wnd, bool accept) {
    if (wnd == nullptr) return;
    // The first argument is the style to remove and the second the style to add, so exactly one of
    // them is set.
    wnd->ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}

// Keeps the point in screen coordinates while climbing, then converts it for the window that
// accepts. A null window gives false.
bool DropFilesOn(Wnd* wnd, const std::vector<std::string>& paths, POINT clientPt) {
    POINT screen = clientPt;
    if (wnd != nullptr) wnd->ClientToScreen(&screen);
    for (Wnd* w = wnd; w != nullptr; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if ((w->GetExStyle() & WS_EX_ACCEPTFILES) == 0) continue;
        DropFilesInfo info;
        info.files = paths;
        info.pt = screen;
        w->ScreenToClient(&info.pt);
        // info lives on this stack and the message is sent, not posted, so the receiver must copy
        // the paths it wants to keep. True means only that a window accepting files was sent the
        // message, whatever it did with them.
        w->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&info), 0);
        return true;
    }
    return false;
}

bool DropFiles(POINT screenPt, const std::vector<std::string>& paths) {
    Wnd* w = WindowFromScreenPoint(screenPt, nullptr);
    if (w == nullptr) return false;
    POINT p = screenPt;
    w->ScreenToClient(&p);
    return DropFilesOn(w, paths, p);
}

}  // namespace pf
