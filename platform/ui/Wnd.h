#pragma once
// Wnd: a window of the window model. A tree of windows addressed by handles, each bound to
// the user-interface thread that created it, receiving messages through its message map.
//
// Threading contract
// - A window belongs to the thread that created it (which must have a MessageLoop); its
//   handlers run only there. Create, DestroyWindow, the tree, geometry changes, focus,
//   capture, activation, painting and message-map dispatch are for that thread only.
// - Any thread may read the text, rectangles, style, visibility, enabled state and user
//   data, and may call SetWindowText, EnableWindow, ShowWindow(SW_SHOW/SW_HIDE) and
//   Invalidate/InvalidateRect: that state is kept under the window's own lock; the owner
//   thread sends the messages that go with the change (WM_ENABLE, WM_SHOWWINDOW) and tells
//   the presenter when it next handles its messages. No such call waits for the owner.
// - PostMessage/SendMessage/SetTimer go through the handle (see MessageLoop.h): a message to
//   a destroyed window is dropped. Keep the handle (GetSafeHwnd), not the pointer, wherever a
//   window may die first; FromHandle turns it back into a live Wnd on the owner thread.
//
// Framework hooks (virtual): WindowProc, DefWindowProc, OnWndMsg, OnCommand, OnNotify,
// OnChildNotify, OnCmdMsg, PreTranslateMessage, PreCreateWindow, PostNcDestroy.
// Typed handlers (OnCreate, OnSize, OnTimer, OnPaint, OnKeyDown, OnLButtonDown, ...) are
// virtual too and Wnd's own message map already routes their messages to them: overriding
// one is enough. Writing ON_WM_SIZE() etc. in a derived map is accepted and changes nothing;
// a map entry for the same message (ON_MESSAGE(WM_SIZE, ...)) in a derived map wins.
// Each default body does the platform's default processing (Default()), so an override may
// call the base (Wnd::OnSize(type, cx, cy)) first or last.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Types.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"
#include "platform/ui/WndTypes.h"

namespace pf {

class DC;
struct DisplayList;

// What changed in a window, for the presenter.
enum WndChange : unsigned {
    WCH_TEXT = 0x001,
    WCH_RECT = 0x002,      // window or client rectangle (move, size, minimise, maximise)
    WCH_VISIBLE = 0x004,
    WCH_ENABLED = 0x008,
    WCH_STYLE = 0x010,     // style or extended style (topmost among them)
    WCH_ZORDER = 0x020,
    WCH_PARENT = 0x040,
    WCH_FOCUS = 0x080,     // gained or lost the focus
    WCH_ACTIVE = 0x100,    // top-level activation
    WCH_PICTURE = 0x200,   // a new painted picture (GetPicture)
};

// The presenter's view of the window model. Called on the windows' own thread only.
class WndObserver {
public:
    virtual ~WndObserver() = default;
    virtual void OnWindowCreated(Wnd* wnd) {}      // after WM_CREATE succeeded
    virtual void OnWindowDestroyed(Wnd* wnd) {}    // before WM_NCDESTROY; the handle still lives
    virtual void OnWindowChanged(Wnd* wnd, unsigned changes) {}   // WndChange bits
    virtual void OnWindowInvalidated(Wnd* wnd) {}  // the update region grew; paint soon
};
// The observer of the calling thread's windows (null: none). Not owned.
void SetWndObserver(WndObserver* observer);
WndObserver* GetWndObserver();

// Where the top-level windows live: maximising a top-level window fills it.
void SetScreenWorkArea(const RECT& area);
RECT GetScreenWorkArea();

// A message number unique to its name within the process (0xC000..0xFFFF).
UINT RegisterWindowMessage(std::string_view name);

struct PAINTSTRUCT {
    RECT rcPaint;          // the whole client area: painting always redraws all of it
    bool fErase = false;
    Region update;         // what was invalid, for handlers that want to skip work
};

class Wnd : public CmdTarget, public MessageTarget {
public:
    Wnd();
    // Destroys the window if it still exists (PostNcDestroy is then not called).
    ~Wnd() override;

    // ---- creation and destruction ----
    // A child window (WS_CHILD) has `parent` as its parent and `rect` in its client
    // coordinates; without WS_CHILD the window is top-level, owned by `parent`, and `rect`
    // is in screen coordinates. Must run on a thread with a MessageLoop, the parent's.
    // Sends WM_CREATE (OnCreate returning -1 destroys the window and fails), then WM_SIZE
    // and WM_MOVE. False when the window already exists or creation is refused.
    bool Create(Wnd* parent, const RECT& rect, UINT id, DWORD style = WS_CHILD | WS_VISIBLE,
                std::string_view text = {}, DWORD exStyle = 0, void* createParams = nullptr);
    bool CreateEx(DWORD exStyle, std::string_view text, DWORD style, const RECT& rect, Wnd* parent,
                  UINT id, void* createParams = nullptr);
    // Takes the place of an existing window (a control made from a dialog template, so that
    // a member object of a derived class becomes that control): this window is created with
    // its parent, rectangle, id, styles, text and font at its place in the z-order, and the
    // old one is destroyed. Its handle changes. False when this window exists already or
    // there is no such item.
    bool SubclassDlgItem(UINT id, Wnd* parent);
    bool ReplaceWindow(Wnd* existing);
    // Destroys the window and its children. The focus and the capture leave it first; then
    // WM_DESTROY goes to the window and then down to its children (they still exist when the
    // parent's OnDestroy runs); then, children first, each window gets WM_NCDESTROY, loses
    // its handle and gets PostNcDestroy, where a window made with `new` may `delete this`.
    virtual bool DestroyWindow();

    HWND GetSafeHwnd() const { return HWND::FromValue(hwnd_.load(std::memory_order_acquire)); }
    // The live window of a handle on the calling thread; null for a destroyed window, a
    // handle of another thread or one that is not a Wnd.
    static Wnd* FromHandle(HWND hwnd);
    static Wnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }
    std::thread::id GetOwnerThreadId() const { return thread_; }

    // ---- tree (owner thread) ----
    Wnd* GetParent() const;                 // the parent of a child window, the owner of a top-level one
    Wnd* GetOwner() const;                  // the owner if set, else the parent
    // True for a window that is not destroyed with its owner (a modal dialog that runs).
    virtual bool OutlivesOwner() const { return false; }
    void SetOwner(Wnd* owner);
    Wnd* SetParent(Wnd* newParent);         // returns the old parent
    Wnd* GetTopLevelParent() const;         // the top-level window above (through owners too)
    Wnd* GetTopLevelWindow() const;         // the top-level window holding this one (parents only)
    Wnd* GetDlgItem(UINT id) const;         // first direct child with the id
    Wnd* GetDescendantWindow(UINT id) const;   // first with the id anywhere below, breadth first
    UINT GetDlgCtrlID() const;
    UINT SetDlgCtrlID(UINT id);
    // Direct children in z-order, topmost first (a new child goes to the bottom, so this is
    // also the creation and tab order).
    std::vector<Wnd*> GetChildren() const;
    Wnd* GetWindow(UINT cmd) const;         // GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST, GW_OWNER
    Wnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const { return GetWindow(flag); }
    bool IsChild(const Wnd* wnd) const;     // wnd is a descendant of this
    bool IsTopLevel() const { return (GetStyle() & WS_CHILD) == 0; }
    // The top-level windows of the calling thread, topmost first.
    static std::vector<Wnd*> GetTopLevelWindows();

    // ---- geometry ----
    // Screen coordinates, as the platform answers (owner thread: it walks the parents).
    void GetWindowRect(RECT* rect) const;
    RECT GetWindowRect() const;
    // In the parent's client coordinates (screen for top-level windows). Any thread.
    RECT GetRectInParent() const;
    void GetClientRect(RECT* rect) const;   // left and top are 0; any thread
    RECT GetClientRect() const;
    // Owner thread. Sends WM_MOVE/WM_SIZE when they change.
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
    void MoveWindow(const RECT& rect, bool repaint = true);
    // insertAfter: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling.
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    bool BringWindowToTop() { return SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
    void ClientToScreen(POINT* pt) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* pt) const;
    void ScreenToClient(RECT* rect) const;
    // Converts from this window's client coordinates to `to`'s (null: the screen).
    void MapWindowPoints(const Wnd* to, POINT* pts, int count) const;
    void MapWindowPoints(const Wnd* to, RECT* rect) const;
    // Centres the window over `alternateOwner`, else its owner or parent, else the work area.
    void CenterWindow(Wnd* alternateOwner = nullptr);
    // The non-client border inside the window rectangle: 1 for WS_BORDER, 2 for
    // WS_EX_CLIENTEDGE, 1 for WS_EX_STATICEDGE, on each side. Top-level windows have none:
    // the presenter draws their frames outside.
    virtual RECT GetNonClientInsets() const;
    // The child window under a point of this window's client area (deepest, visible;
    // `skipDisabled` also passes over disabled ones); this window when no child is there,
    // null when the point is outside.
    Wnd* ChildWindowFromPoint(POINT clientPt, bool deep = true, bool skipDisabled = false) const;

    // ---- text (UTF-8; any thread) ----
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    void GetWindowText(std::string& out) const { out = GetWindowText(); }
    int GetWindowTextLength() const;

    // ---- font (WM_SETFONT: wParam points at a Font, lParam nonzero repaints; WM_GETFONT
    // answers a pointer to the window's Font, or 0, valid on the owner thread until changed) ----
    void SetFont(const Font& font, bool redraw = true);
    Font GetFont() const;                   // the window's font; the default GUI font until set
    bool HasFont() const;

    // ---- visibility and enabling ----
    // SW_* values. Returns whether the window was visible before. SW_SHOW and SW_HIDE may be
    // called from any thread; the rest (minimise, maximise, restore) on the owner thread.
    bool ShowWindow(int cmd);
    // This window and all its parents have WS_VISIBLE (owner thread; elsewhere read
    // GetStyle() & WS_VISIBLE).
    bool IsWindowVisible() const;
    // Returns whether the window was disabled before. Any thread.
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    bool IsWindow() const { return static_cast<bool>(GetSafeHwnd()); }

    // ---- styles ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Returns whether anything changed. swpFlags != 0 also calls SetWindowPos with them.
    bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    // GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA.
    LONG_PTR GetWindowLongPtr(int index) const;
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value);
    // Free per-window data (GWLP_USERDATA). Any thread.
    LONG_PTR GetUserData() const { return userData_.load(); }
    void SetUserData(LONG_PTR v) { userData_.store(v); }

    // ---- focus, activation, capture (per user-interface thread) ----
    // Sends WM_KILLFOCUS to the old focus window, then WM_SETFOCUS to this one. Refused (null)
    // for a disabled or destroyed window. Returns the previous focus window.
    Wnd* SetFocus();
    static Wnd* GetFocus();
    // Activates the top-level window (WM_ACTIVATE: WA_INACTIVE to the old one, WA_ACTIVE to
    // this); its default handling gives it the focus unless the focus is already inside.
    Wnd* SetActiveWindow();
    static Wnd* GetActiveWindow();
    Wnd* SetForegroundWindow() { return SetActiveWindow(); }
    // Mouse messages go to the capturing window until release; WM_CAPTURECHANGED tells the
    // window that loses the capture.
    Wnd* SetCapture();
    static Wnd* GetCapture();

    // ---- placement ----
    bool GetWindowPlacement(WINDOWPLACEMENT* wp) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT* wp);

    // ---- painting ----
    // Adds to the update region (client coordinates; null = the whole client area), unless
    // redrawing is off (SetRedraw(false)) or the window is hidden. Any thread.
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT* rect, bool erase = true);
    void ValidateRect(const RECT* rect);
    // Paints now (WM_PAINT) when the update region is not empty (owner thread).
    void UpdateWindow();
    bool RedrawWindow(const RECT* rect = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // WM_SETREDRAW: while off, invalidation is ignored; turning it on does not repaint by
    // itself (call Invalidate after, as the platform wants).
    void SetRedraw(bool redraw = true);
    bool IsRedrawEnabled() const;
    bool IsDirty() const;                   // the update region is not empty
    bool GetUpdateRect(RECT* rect, bool erase = false) const;
    Region GetUpdateRegion() const;
    // WM_PAINT's own calls (PaintDC wraps them): the DC records the whole client area; at
    // EndPaint the picture replaces the previous one and the update region is emptied.
    DC* BeginPaint(PAINTSTRUCT* ps);
    void EndPaint(const PAINTSTRUCT* ps);
    // The last painted picture of the client area (null before the first paint). Any thread.
    std::shared_ptr<const DisplayList> GetPicture() const;
    // UpdateWindow for every dirty, visible window of the calling thread (the presenter's
    // paint pass).
    static void UpdateAllWindows();

    // ---- dialog-item helpers (any thread: the child lookup takes this window's lock) ----
    void SetDlgItemText(int id, std::string_view text);
    std::string GetDlgItemText(int id) const;
    int GetDlgItemText(int id, std::string& out) const;
    void SetDlgItemInt(int id, UINT value, bool isSigned = true);
    // Reads the child's text as a decimal number (blanks around it allowed).
    UINT GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms);
    bool KillTimer(UINT_PTR id);
    // Sends to every child (and with deep, their children), not to this window.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, bool deep = true);
    // Default processing of the message being handled (DefWindowProc with its parameters).
    LRESULT Default();
    // The message being handled on the calling thread (null outside a handler).
    static const MSG* GetCurrentMessage();

    // ---- framework hooks ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The platform's default processing: WM_CLOSE destroys the window; WM_SETTEXT/GETTEXT,
    // WM_SETREDRAW, WM_ENABLE state; WM_PAINT validates; WM_CONTEXTMENU and WM_MOUSEWHEEL
    // go on to the parent; WM_SYSCOMMAND SC_CLOSE/MINIMIZE/MAXIMIZE/RESTORE; WM_ACTIVATE
    // gives the focus; WM_ERASEBKGND returns 1.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Message-map dispatch: WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify, the rest to the
    // map chain. True when a handler took the message (*result holds its result).
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_COMMAND. lParam 0: a menu, tool-bar (code 0) or accelerator (code 1) command: its
    // update handler is asked first and a disabled command is dropped; then OnCmdMsg with
    // CN_COMMAND. lParam = a child control's handle: reflected to the control first
    // (OnChildNotify), then OnCmdMsg with CN_CONTROL(code).
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY (lParam points at an NMHDR): reflected to the control first, then OnCmdMsg
    // with CN_NOTIFY(code) and a NotifyInfo.
    virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification this control sent to its parent, offered back to it first (its
    // ON_CONTROL_REFLECT / ON_NOTIFY_REFLECT entries). True: the parent does not see it.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Sees each input message (keys, mouse) meant for this window or a descendant before it
    // is dispatched, innermost window first. True swallows the message.
    virtual bool PreTranslateMessage(MSG* msg);
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // The last call on a window, after its handle is gone. A window made with `new` that
    // is not owned elsewhere may `delete this` here.
    virtual void PostNcDestroy();
    // A plain top-level window that is the application's main window routes commands on to
    // the application after its own map.
    void GetCmdRouteAfter(std::vector<CmdTarget*>& out) override;

    // ---- typed handlers (virtual; see the top of this file) ----
    virtual int OnCreate(CREATESTRUCT* cs);               // -1 refuses the creation
    virtual void OnDestroy();
    virtual void OnNcDestroy();                           // the handle dies after it, then PostNcDestroy
    virtual void OnSize(UINT type, int cx, int cy);       // SIZE_RESTORED/MINIMIZED/MAXIMIZED, client size
    virtual void OnMove(int x, int y);                    // client origin in the parent
    virtual void OnTimer(UINT_PTR id);                    // UINT_PTR, as SetTimer's id
    virtual void OnPaint();
    virtual void OnClose();                               // default: DestroyWindow
    virtual bool OnEraseBkgnd(DC* dc);
    virtual void OnShowWindow(bool show, UINT status);
    virtual void OnEnable(bool enable);
    virtual void OnActivate(UINT state, Wnd* other, bool minimized);
    virtual void OnSetFocus(Wnd* oldWnd);
    virtual void OnKillFocus(Wnd* newWnd);
    virtual void OnCaptureChanged(Wnd* wnd);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);     // flags = HIWORD(lParam)
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);        // ch: a Unicode code point
    virtual void OnSysChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnMouseMove(UINT flags, POINT pt);               // flags: MK_*; pt: client coordinates
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnLButtonDblClk(UINT flags, POINT pt);
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnRButtonUp(UINT flags, POINT pt);
    virtual void OnRButtonDblClk(UINT flags, POINT pt);
    virtual void OnMButtonDown(UINT flags, POINT pt);
    virtual void OnMButtonUp(UINT flags, POINT pt);
    virtual bool OnMouseWheel(UINT flags, short delta, POINT screenPt);   // true: handled
    virtual void OnContextMenu(Wnd* wnd, POINT screenPt);   // (-1, -1): from the keyboard
    virtual void OnHScroll(UINT code, UINT pos, Wnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, Wnd* scrollBar);
    virtual UINT OnGetDlgCode();
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    // WM_CTLCOLOR* (sent by a control to its parent before it paints, wParam = its DC,
    // lParam = its handle): set the DC's colours and return the background brush, which
    // the window keeps alive; null keeps the control's defaults.
    virtual const Brush* OnCtlColor(DC* dc, Wnd* wnd, UINT ctlColor);

    // MessageTarget: the handle table's entry point; calls WindowProc.
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Handles a message-map entry of a window-message signature.
    bool CallWindowEntry(const MsgMapEntry& e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    PF_DECLARE_MESSAGE_MAP()

private:
    friend class PaintDC;
    friend struct WndInternals;
    friend Wnd* SetFocus(Wnd* wnd);
    bool OnOwnerThread() const;
    void NotifyObserver(unsigned changes);
    void QueueCrossThreadChange(unsigned changes);
    void ApplyCrossThreadChanges();
    void SendSizeMove(const RECT& oldRect, SIZE oldClient, bool force);
    void DestroyNotify();                 // WM_DESTROY down the tree
    void FinishDestroy();                 // WM_NCDESTROY, children first
    void MarkDestroying();
    void DropWithoutMessages();
    void Detach();
    bool ApplyZOrder(HWND insertAfter);
    void SetShowState(int state);         // normal, minimised, maximised
    void Activate(UINT how, bool giveFocus);
    void BeginPaintInto(PAINTSTRUCT* ps, DC* dc);
    void EndPaintFrom(DC* dc);
    RECT ClientRectLocked() const;
    POINT ClientOriginOnScreen() const;

    std::atomic<uint64_t> hwnd_{0};
    std::thread::id thread_;
    Wnd* parent_ = nullptr;
    Wnd* owner_ = nullptr;
    std::vector<Wnd*> children_;          // z-order, top first
    std::atomic<LONG_PTR> userData_{0};
    std::atomic<unsigned> pendingChanges_{0};
    bool destroying_ = false;
    std::atomic<int> showState_{SW_SHOWNORMAL};   // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
    WINDOWPLACEMENT placement_;           // normal rectangle and min/max positions
    std::unique_ptr<DC> paintDc_;         // BeginPaint's DC until EndPaint

    // Guarded by lock_: what other threads may read or set.
    mutable CriticalSection lock_;
    std::string text_;
    RECT rect_;                           // in the parent's client coordinates (screen when top-level)
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    UINT id_ = 0;
    bool redraw_ = true;
    RECT update_;                         // bounding box of the invalid part (client coordinates)
    Font font_;
    bool hasFont_ = false;
    bool erase_ = false;
    std::shared_ptr<const DisplayList> picture_;
};

// Free functions of the platform, for code written against them.
inline Wnd* GetFocus() { return Wnd::GetFocus(); }
inline Wnd* GetActiveWindow() { return Wnd::GetActiveWindow(); }
inline Wnd* GetCapture() { return Wnd::GetCapture(); }
// Gives the focus to wnd, or takes it from every window (null). Returns the previous one.
Wnd* SetFocus(Wnd* wnd);
// Releases the mouse capture of the calling thread (WM_CAPTURECHANGED to the window).
bool ReleaseCapture();

// Walks PreTranslateMessage from msg->hwnd's window up through its parents to its top-level
// window (inclusive). True when one of them swallowed the message.
bool WalkPreTranslateTree(MSG* msg);

}  // namespace pf

// Typed entries, kept for code written in the framework's style (see the top of this file).
#define PF_WM_ENTRY_(msg, sig, type, fn) \
    PF_MSG_ENTRY_(Message, msg, 0, 0, 0, sig, type, fn)
#define ON_WM_CREATE() PF_WM_ENTRY_(::pf::WM_CREATE, i_Create, int (::pf::Wnd::*)(::pf::CREATESTRUCT*), OnCreate)
#define ON_WM_DESTROY() PF_WM_ENTRY_(::pf::WM_DESTROY, v_v_msg, void (::pf::Wnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() PF_WM_ENTRY_(::pf::WM_NCDESTROY, v_v_msg, void (::pf::Wnd::*)(), OnNcDestroy)
#define ON_WM_SIZE() PF_WM_ENTRY_(::pf::WM_SIZE, v_wii, void (::pf::Wnd::*)(::pf::UINT, int, int), OnSize)
#define ON_WM_MOVE() PF_WM_ENTRY_(::pf::WM_MOVE, v_ii, void (::pf::Wnd::*)(int, int), OnMove)
#define ON_WM_TIMER() PF_WM_ENTRY_(::pf::WM_TIMER, v_Timer, void (::pf::Wnd::*)(::pf::UINT_PTR), OnTimer)
#define ON_WM_PAINT() PF_WM_ENTRY_(::pf::WM_PAINT, v_v_msg, void (::pf::Wnd::*)(), OnPaint)
#define ON_WM_CLOSE() PF_WM_ENTRY_(::pf::WM_CLOSE, v_v_msg, void (::pf::Wnd::*)(), OnClose)
#define ON_WM_ERASEBKGND() PF_WM_ENTRY_(::pf::WM_ERASEBKGND, b_DC, bool (::pf::Wnd::*)(::pf::DC*), OnEraseBkgnd)
#define ON_WM_SHOWWINDOW() PF_WM_ENTRY_(::pf::WM_SHOWWINDOW, v_bw, void (::pf::Wnd::*)(bool, ::pf::UINT), OnShowWindow)
#define ON_WM_ENABLE() PF_WM_ENTRY_(::pf::WM_ENABLE, v_b, void (::pf::Wnd::*)(bool), OnEnable)
#define ON_WM_ACTIVATE() \
    PF_WM_ENTRY_(::pf::WM_ACTIVATE, v_wWndb, void (::pf::Wnd::*)(::pf::UINT, ::pf::Wnd*, bool), OnActivate)
#define ON_WM_SETFOCUS() PF_WM_ENTRY_(::pf::WM_SETFOCUS, v_Wnd, void (::pf::Wnd::*)(::pf::Wnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() PF_WM_ENTRY_(::pf::WM_KILLFOCUS, v_Wnd, void (::pf::Wnd::*)(::pf::Wnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() \
    PF_WM_ENTRY_(::pf::WM_CAPTURECHANGED, v_Wnd, void (::pf::Wnd::*)(::pf::Wnd*), OnCaptureChanged)
#define PF_KEY_ENTRY_(msg, fn) \
    PF_WM_ENTRY_(msg, v_www, void (::pf::Wnd::*)(::pf::UINT, ::pf::UINT, ::pf::UINT), fn)
#define ON_WM_KEYDOWN() PF_KEY_ENTRY_(::pf::WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() PF_KEY_ENTRY_(::pf::WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() PF_KEY_ENTRY_(::pf::WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() PF_KEY_ENTRY_(::pf::WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() PF_KEY_ENTRY_(::pf::WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() PF_KEY_ENTRY_(::pf::WM_SYSCHAR, OnSysChar)
#define PF_MOUSE_ENTRY_(msg, fn) PF_WM_ENTRY_(msg, v_wPt, void (::pf::Wnd::*)(::pf::UINT, ::pf::POINT), fn)
#define ON_WM_MOUSEMOVE() PF_MOUSE_ENTRY_(::pf::WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() PF_MOUSE_ENTRY_(::pf::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() PF_MOUSE_ENTRY_(::pf::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() PF_MOUSE_ENTRY_(::pf::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() PF_MOUSE_ENTRY_(::pf::WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() PF_MOUSE_ENTRY_(::pf::WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() PF_MOUSE_ENTRY_(::pf::WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() PF_MOUSE_ENTRY_(::pf::WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() PF_MOUSE_ENTRY_(::pf::WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() \
    PF_WM_ENTRY_(::pf::WM_MOUSEWHEEL, b_wsPt, bool (::pf::Wnd::*)(::pf::UINT, short, ::pf::POINT), OnMouseWheel)
#define ON_WM_CONTEXTMENU() \
    PF_WM_ENTRY_(::pf::WM_CONTEXTMENU, v_WndPt, void (::pf::Wnd::*)(::pf::Wnd*, ::pf::POINT), OnContextMenu)
#define ON_WM_HSCROLL() \
    PF_WM_ENTRY_(::pf::WM_HSCROLL, v_wwWnd, void (::pf::Wnd::*)(::pf::UINT, ::pf::UINT, ::pf::Wnd*), OnHScroll)
#define ON_WM_VSCROLL() \
    PF_WM_ENTRY_(::pf::WM_VSCROLL, v_wwWnd, void (::pf::Wnd::*)(::pf::UINT, ::pf::UINT, ::pf::Wnd*), OnVScroll)
#define ON_WM_GETDLGCODE() PF_WM_ENTRY_(::pf::WM_GETDLGCODE, w_v, ::pf::UINT (::pf::Wnd::*)(), OnGetDlgCode)
#define PF_CTLCOLOR_ENTRY_(msg) \
    PF_WM_ENTRY_(msg, p_CtlColor, const ::pf::Brush* (::pf::Wnd::*)(::pf::DC*, ::pf::Wnd*, ::pf::UINT), OnCtlColor)
#define ON_WM_CTLCOLOR()                                 \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORMSGBOX)          \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLOREDIT)            \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORLISTBOX)         \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORBTN)             \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORDLG)             \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORSCROLLBAR)       \
    PF_CTLCOLOR_ENTRY_(::pf::WM_CTLCOLORSTATIC)
#define ON_WM_SYSCOMMAND() \
    PF_WM_ENTRY_(::pf::WM_SYSCOMMAND, v_wl, void (::pf::Wnd::*)(::pf::UINT, ::pf::LPARAM), OnSysCommand)
