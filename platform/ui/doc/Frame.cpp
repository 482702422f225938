/*
 * Runs a frame window from creation to close: it loads menu, keys and title, hosts the views, lays
 * out control bars, routes commands and stores placement and bar states in the profile. LoadFrame
 * parks the context and creates the window; OnCreate then builds the client and does the first
 * layout, and InitialUpdateFrame later initialises and activates the views. Layout flows through
 * RecalcLayout, which each change of a bar or of the size must reach. Two thread-local values are
 * shared by the frames of a thread: the observer told of menu and bar changes, and the list of
 * document frames. Closing can delete the frame, so OnClose works from a saved handle.
 */
#include "platform/ui/doc/Frame.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/View.h"

namespace pf {

namespace {

// Per thread and null when nobody listens; the Notify methods check it before each call.
thread_local FrameObserver* t_frameObserver = nullptr;
// Handles of template-made frames in creation order. OnCreate adds them, OnDestroy and the
// destructor take them out, and LoadFrame reads the size to stagger new windows.
thread_local std::vector<HWND> t_docFrames;

// Applies an update handler's calls to one menu item.
class MenuCmdUI : public CmdUI {
public:
    // The base class knows only the command id, so the position goes into m_nIndex here, and the
    // overrides address the item by that position.
    MenuCmdUI(Menu* menu, int pos, UINT id) : CmdUI(id), menu_(menu) { m_nIndex = static_cast<UINT>(pos); }
    void Enable(bool on) override {
        CmdUI::Enable(on);
        menu_->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int c) override {
        CmdUI::SetCheck(c);
        menu_->CheckMenuItem(m_nIndex, MF_BYPOSITION | (c != 0 ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(bool on) override {
        CmdUI::SetRadio(on);
        menu_->CheckMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
    }
    // The state is read first and its grayed, disabled and checked bits are passed back with the
    // new text, so a handler that disables or checks an item and then retitles it keeps both
    // effects. A position that no longer exists leaves the menu alone.
    void SetText(const std::string& t) override {
        CmdUI::SetText(t);
        const uint32_t state = menu_->GetMenuState(m_nIndex, MF_BYPOSITION);
        if (state == kMenuNotFound) return;
        menu_->ModifyMenu(m_nIndex, MF_BYPOSITION | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, t);
    }

private:
    Menu* menu_;
};

bool IsDockSide(UINT side) {
    return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM || side == AFX_IDW_DOCKBAR_LEFT ||
           side == AFX_IDW_DOCKBAR_RIGHT;
}

// Picks one side out of a mask that may allow several, in the order top, bottom, left, right. A
// bar allowed at bottom and left goes to the bottom; a mask without an alignment bit gives the
// top.
UINT SideFromStyle(DWORD style) {
    if (style & CBRS_ALIGN_TOP) return AFX_IDW_DOCKBAR_TOP;
    if (style & CBRS_ALIGN_BOTTOM) return AFX_IDW_DOCKBAR_BOTTOM;
    if (style & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
    if (style & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
    return AFX_IDW_DOCKBAR_TOP;
}

}  // namespace

void SetFrameObserver(FrameObserver* observer) { t_frameObserver = observer; }
FrameObserver* GetFrameObserver() { return t_frameObserver; }

// The bar commands use their id twice, as the command and as the control id of the bar: OnBarCheck
// and OnUpdateControlBarMenu look the bar up by it. Another bar toggled from the menu needs an
// entry for both handlers, with equal ids.
PF_BEGIN_MESSAGE_MAP(FrameWnd, Wnd)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_MESSAGE(WM_DROPFILES, OnDropFilesMsg)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMsg)
PF_END_MESSAGE_MAP()

FrameWnd::FrameWnd() = default;

FrameWnd::~FrameWnd() {
    // Normally OnDestroy has removed the handle already; erasing again does nothing then.
    std::erase(t_docFrames, GetSafeHwnd());
    // The bars are not owned here. Clearing their back pointers keeps a bar that outlives the
    // frame from pointing at a deleted object.
    for (ControlBar* b : bars_) b->frame_ = nullptr;
}

bool FrameWnd::LoadFrame(UINT resourceId, DWORD style, Wnd* parent, CreateContext* context, const RECT& rect) {
    resourceId_ = resourceId;
    Menu m;
    if (m.LoadMenu(resourceId)) menu_ = std::move(m);
    // Set only when a table exists, so a resource without accelerators leaves the earlier table
    // id, or 0 for none.
    if (FindAccelerators(resourceId) != nullptr) accelId_ = resourceId;
    std::string title;
    // The title field of the resource string is tried first, then the whole string. If neither can
    // be used, m_strTitle keeps what it held.
    if (pf::GetDocString(resourceId, windowTitle, title) || !(title = LoadString(resourceId)).empty())
        m_strTitle = title;
    // Must be set before CreateEx, because OnCreate decides by docTemplate_ whether to list the
    // frame. A template assigned earlier wins over the context's.
    if (context != nullptr && context->m_pNewDocTemplate != nullptr && docTemplate_ == nullptr)
        docTemplate_ = context->m_pNewDocTemplate;
    RECT r = rect;
    // With three document frames open the offset is 24 * 3 = 72, giving 72, 72, 712, 552. The
    // remainder by 8 brings the ninth frame back to the corner. An empty rectangle for a child is
    // passed on as it is.
    if (r.IsEmpty() && (style & WS_CHILD) == 0) {
        // A new top-level frame without a place: staggered below the last ones.
        const int off = 24 * static_cast<int>(t_docFrames.size() % 8);
        r = RECT{off, off, off + 640, off + 480};
    }
    // The context reaches OnCreate through this member, valid only while CreateEx runs. It is
    // cleared at once, as it belongs to the caller and may be gone after the return.
    pendingContext_ = context;
    const bool ok = CreateEx(0, m_strTitle, style, r, parent, 0, context);
    pendingContext_ = nullptr;
    return ok;
}

// Returning -1 refuses the creation. The frame is listed only after its client exists, so a
// refused one never enters t_docFrames. The layout comes last because CreateView makes the view
// with an empty rectangle, and RecalcLayout gives it its size.
int FrameWnd::OnCreate(CREATESTRUCT* cs) {
    if (Wnd::OnCreate(cs) == -1) return -1;
    CreateContext* ctx = pendingContext_;
    if (!OnCreateClient(cs, ctx)) return -1;
    if (docTemplate_ != nullptr) t_docFrames.push_back(GetSafeHwnd());
    RecalcLayout();
    return 0;
}

// No context or no view factory is not an error: the frame is created without a view.
bool FrameWnd::OnCreateClient(CREATESTRUCT*, CreateContext* context) {
    if (context == nullptr || !context->m_pNewViewClass) return true;
    return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
}

View* FrameWnd::CreateView(CreateContext* context, UINT id) {
    if (context == nullptr || !context->m_pNewViewClass) return nullptr;
    View* view = context->m_pNewViewClass();
    if (view == nullptr) return nullptr;
    // Not self-deleting until created: a refused OnCreate destroys the window inside
    // Create, and the view must still be ours to free afterwards.
    view->m_bAutoDelete = false;
    if (!view->Create(this, RECT{0, 0, 0, 0}, id, WS_CHILD | WS_VISIBLE, {}, 0, context)) {
        delete view;
        return nullptr;
    }
    view->m_bAutoDelete = true;
    return view;
}

// The active view is kept as a handle and looked up on each call rather than held as a pointer.
// Callers must expect null, also when the handle belongs to a window that is not a View.
View* FrameWnd::GetActiveView() const { return dynamic_cast<View*>(Wnd::FromHandle(activeView_)); }

// The new handle is stored before the notifications, so a handler that asks GetActiveView sees the
// new view. The old view is told first, then the new one; either may be null. Setting the view
// that is already active tells nobody.
void FrameWnd::SetActiveView(View* view, bool notify) {
    View* old = GetActiveView();
    if (old == view) return;
    activeView_ = view != nullptr ? view->GetSafeHwnd() : HWND();
    if (!notify) return;
    if (old != nullptr) old->OnActivateView(false, view, old);
    if (view != nullptr) view->OnActivateView(true, view, old);
}

Document* FrameWnd::GetActiveDocument() const {
    View* v = GetActiveView();
    return v != nullptr ? v->GetDocument() : nullptr;
}

void FrameWnd::InitialUpdateFrame(Document* doc, bool makeVisible) {
    // The first view (the pane with the lowest id) becomes the active one.
    View* first = nullptr;
    // Walks the whole window tree below the frame with an explicit stack, so views nested in a
    // splitter are found too. The views are gathered before any OnInitialUpdate runs, so the walk
    // is not disturbed by windows those handlers create.
    std::vector<Wnd*> stack{this};
    std::vector<View*> views;
    while (!stack.empty()) {
        Wnd* w = stack.back();
        stack.pop_back();
        for (Wnd* c : w->GetChildren()) {
            if (auto* v = dynamic_cast<View*>(c)) views.push_back(v);
            stack.push_back(c);
        }
    }
    std::sort(views.begin(), views.end(), [](View* a, View* b) { return a->GetDlgCtrlID() < b->GetDlgCtrlID(); });
    if (!views.empty()) first = views.front();
    for (View* v : views)
        if (doc == nullptr || v->GetDocument() == doc) v->OnInitialUpdate();
    // Set silently, since the activation call below notifies the view. With makeVisible false the
    // view is active but has not been told so. An active view chosen earlier is kept.
    if (first != nullptr && GetActiveView() == nullptr) SetActiveView(first, false);
    OnUpdateFrameTitle(true);
    if (makeVisible) {
        ShowWindow(SW_SHOW);
        if (IsTopLevel()) SetActiveWindow();
        if (View* v = GetActiveView()) v->OnActivateView(true, v, nullptr);
    }
}

// Each docked bar cuts a strip from what the bars before it left, so the order in bars_ decides
// who gets the corners. In a 640 x 480 client, a top bar of 28, a bottom bar of 20 and then a left
// bar of 50 leave the pane 50, 28, 640, 460; the left bar is 432 high. Hidden bars take no room.
void FrameWnd::RecalcLayout(bool) {
    if (!IsWindow()) return;
    RECT rc = GetClientRect();
    for (ControlBar* bar : bars_) {
        if (!bar->IsWindow() || !bar->IsVisible()) continue;
        switch (bar->dockSide_) {
            case AFX_IDW_DOCKBAR_TOP: {
                const int h = bar->CalcThickness(true);
                bar->MoveWindow(rc.left, rc.top, rc.Width(), h);
                rc.top += h;
                break;
            }
            case AFX_IDW_DOCKBAR_BOTTOM: {
                const int h = bar->CalcThickness(true);
                bar->MoveWindow(rc.left, rc.bottom - h, rc.Width(), h);
                rc.bottom -= h;
                break;
            }
            case AFX_IDW_DOCKBAR_LEFT: {
                const int w = bar->CalcThickness(false);
                bar->MoveWindow(rc.left, rc.top, w, rc.Height());
                rc.left += w;
                break;
            }
            case AFX_IDW_DOCKBAR_RIGHT: {
                const int w = bar->CalcThickness(false);
                bar->MoveWindow(rc.right - w, rc.top, w, rc.Height());
                rc.right -= w;
                break;
            }
            default: {
                // Floating: the bar keeps its own size at its floating point.
                POINT p = bar->floatPt_;
                // The floating point is kept in screen coordinates, while MoveWindow takes the
                // parent's. Nothing is cut from rc, so a floating bar does not shrink the pane.
                ScreenToClient(&p);
                const RECT br = bar->GetRectInParent();
                bar->MoveWindow(p.x, p.y, std::max(br.Width(), 1), bar->CalcThickness(true));
                break;
            }
        }
        // Bars thicker than the room left would turn the rectangle inside out; the clamp makes it
        // empty, so later bars and the pane get zero and not a negative size.
        if (rc.bottom < rc.top) rc.bottom = rc.top;
        if (rc.right < rc.left) rc.right = rc.left;
    }
    inner_ = rc;
    if (Wnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(rc);
}

void FrameWnd::OnSize(UINT type, int cx, int cy) {
    Wnd::OnSize(type, cx, cy);
    // A minimised frame has no useful client area, so bars and pane keep their last places until
    // it is restored.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

// ---- menu ----

void FrameWnd::SetMenu(Menu menu) {
    menu_ = std::move(menu);
    NotifyMenuChanged();
}

void FrameWnd::OnInitMenuPopup(Menu* popup) {
    if (popup == nullptr) return;
    if (DocManager* dm = GetDocManager(); dm != nullptr && dm->GetRecentFileList() != nullptr &&
                                          popup->FindCommand(ID_FILE_MRU_FILE1) != nullptr) {
        // The recent files are refreshed only if their first item sits directly in this pop-up,
        // not deeper. It happens before the update handlers run, so they see the new items, and
        // the loop ends at once because UpdateMenu may change the list being walked.
        for (int i = 0; i < popup->GetMenuItemCount(); ++i)
            if (popup->GetMenuItemID(i) == ID_FILE_MRU_FILE1) {
                dm->GetRecentFileList()->UpdateMenu(*popup);
                break;
            }
    }
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == kMenuNotFound) continue;   // separators and pop-ups
        MenuCmdUI ui(popup, i, id);
        ui.DoUpdate(this, true);
    }
}

LRESULT FrameWnd::OnInitMenuPopupMsg(WPARAM wParam, LPARAM) {
    OnInitMenuPopup(reinterpret_cast<Menu*>(wParam));
    return 0;
}

// The update handlers run against a plain CmdUI, which records the enabled state without touching
// a menu. A command they disable is not sent, and the result is false.
bool FrameWnd::InvokeMenuCommand(UINT id) {
    CmdUI probe(id);
    probe.DoUpdate(this, true);
    if (!probe.enabled) return false;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), 0), 0);
    return true;
}

void FrameWnd::NotifyMenuChanged() {
    if (t_frameObserver != nullptr) t_frameObserver->OnMenuChanged(this);
}

void FrameWnd::NotifyBarsChanged() {
    if (t_frameObserver != nullptr) t_frameObserver->OnControlBarsChanged(this);
}

// ---- accelerators ----

bool FrameWnd::LoadAccelTable(UINT id) {
    // An unknown id leaves the current table in force.
    if (FindAccelerators(id) == nullptr) return false;
    accelId_ = id;
    return true;
}

// Command 0 stands for no match, so an entry with command 0 would never fire.
UINT FrameWnd::TranslateAccelerator(const MSG& msg, UINT tableId) const {
    if (tableId == 0) return 0;
    const std::vector<AccelEntry>* table = FindAccelerators(tableId);
    if (table == nullptr) return 0;
    const AccelEntry* e = TranslateKeyMessage(msg, *table);
    return e != nullptr ? e->cmd : 0;
}

bool FrameWnd::PreTranslateMessage(MSG* msg) {
    // A frame beneath a modal box runs no command of its keys.
    if (!KeyReachesWindow(this)) return Wnd::PreTranslateMessage(msg);
    UINT cmd = TranslateAccelerator(*msg, accelId_);
    if (cmd == 0 && IsTopLevel()) {
        // A floating frame also takes the main frame's keys (the walk stops at a top-level
        // window); the command then routes from here on to the main frame.
        if (auto* main = dynamic_cast<FrameWnd*>(AfxGetMainWnd()); main != nullptr && main != this)
            cmd = TranslateAccelerator(*msg, main->accelId_);
    }
    // The key counts as used once an entry matches, whether or not a handler takes the command.
    // Unlike InvokeMenuCommand, no update handler is asked here.
    if (cmd != 0) {
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(cmd), CMDSRC_ACCELERATOR), 0);
        return true;
    }
    return Wnd::PreTranslateMessage(msg);
}

// ---- title ----

void FrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
    std::string text = m_strTitle;
    Document* doc = GetActiveDocument();
    if (addToTitle && doc != nullptr && !doc->GetTitle().empty()) {
        if (m_strTitle.empty())
            text = doc->GetTitle();
        else if (GetStyle() & FWS_PREFIXTITLE)
            text = doc->GetTitle() + " - " + m_strTitle;
        else
            text = m_strTitle + " - " + doc->GetTitle();
    }
    if (GetWindowText() != text) SetWindowText(text);
}

// ---- control bars ----

void FrameWnd::AddControlBar(ControlBar* bar) {
    // A bar listed twice would be laid out twice and take two strips, so duplicates are ignored
    // like null. The layout is not redone here.
    if (bar == nullptr || std::find(bars_.begin(), bars_.end(), bar) != bars_.end()) return;
    bars_.push_back(bar);
    bar->frame_ = this;
}

void FrameWnd::RemoveControlBar(ControlBar* bar) {
    if (std::erase(bars_, bar) == 0) return;
    bar->frame_ = nullptr;
}

ControlBar* FrameWnd::GetControlBar(UINT id) const {
    for (ControlBar* b : bars_)
        if (b->IsWindow() && b->GetDlgCtrlID() == id) return b;
    return nullptr;
}

// With delay the bar is shown or hidden but the others stay put, so a caller changing several bars
// can lay out once, by calling RecalcLayout at the end.
void FrameWnd::ShowControlBar(ControlBar* bar, bool show, bool delay) {
    if (bar == nullptr) return;
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!delay) RecalcLayout();
    NotifyBarsChanged();
}

void FrameWnd::DockControlBar(ControlBar* bar, UINT dockBarId) {
    if (bar == nullptr) return;
    // Anything but one of the four sides, such as the default 0, falls back to the bar's own
    // docking style.
    const UINT side = IsDockSide(dockBarId) ? dockBarId : SideFromStyle(bar->GetDockingStyle());
    bar->dockSide_ = side;
    RecalcLayout();
    NotifyBarsChanged();
}

void FrameWnd::FloatControlBar(ControlBar* bar, POINT screenPt) {
    if (bar == nullptr) return;
    bar->dockSide_ = AFX_IDW_DOCKBAR_FLOAT;
    bar->floatPt_ = screenPt;
    RecalcLayout();
    NotifyBarsChanged();
}

void FrameWnd::SaveBarState(const std::string& name) const {
    const std::string summary = name + "-Summary";
    int n = 0;
    for (ControlBar* b : bars_) {
        if (!b->IsWindow()) continue;
        // The number advances only for bars that have a window, so the sections run from 0 without
        // gaps, as LoadBarState reads them.
        const std::string section = name + "-Bar" + std::to_string(n++);
        // Neither key nor value: the profile call's form for dropping a whole section, so no key
        // of an earlier save stays behind.
        WriteProfileString(section, std::nullopt, std::nullopt);
        WriteProfileInt(section, "BarID", static_cast<int>(b->GetDlgCtrlID()));
        WriteProfileInt(section, "Visible", b->IsVisible() ? 1 : 0);
        WriteProfileInt(section, "Floating", b->IsFloating() ? 1 : 0);
        WriteProfileInt(section, "DockSide", static_cast<int>(b->IsFloating() ? AFX_IDW_DOCKBAR_FLOAT : b->GetDockSide()));
        WriteProfileInt(section, "XPos", b->GetFloatingPoint().x);
        WriteProfileInt(section, "YPos", b->GetFloatingPoint().y);
    }
    WriteProfileInt(summary, "Bars", n);
    const RECT work = GetScreenWorkArea();
    WriteProfileInt(summary, "ScreenCX", work.Width());
    WriteProfileInt(summary, "ScreenCY", work.Height());
}

// Bars must be added and created before this call, as GetControlBar finds only those with a
// window. Missing keys mean visible, not floating and docked at the top. Layout and notification
// come once after the loop, not for each bar.
void FrameWnd::LoadBarState(const std::string& name) {
    // The profile is outside input: unknown bars, sides and counts are skipped.
    const int n = std::clamp(GetProfileInt(name + "-Summary", "Bars", 0), 0, 256);
    for (int i = 0; i < n; ++i) {
        const std::string section = name + "-Bar" + std::to_string(i);
        const int id = GetProfileInt(section, "BarID", 0);
        ControlBar* bar = id > 0 ? GetControlBar(static_cast<UINT>(id)) : nullptr;
        if (bar == nullptr) continue;
        const bool visible = GetProfileInt(section, "Visible", 1) != 0;
        const bool floating = GetProfileInt(section, "Floating", 0) != 0;
        const UINT side = static_cast<UINT>(GetProfileInt(section, "DockSide", static_cast<int>(AFX_IDW_DOCKBAR_TOP)));
        if (floating) {
            bar->dockSide_ = AFX_IDW_DOCKBAR_FLOAT;
            // Both coordinates are held to the signed 16-bit range, so a damaged entry such as
            // 9999999 becomes 32767.
            bar->floatPt_ = POINT{std::clamp(GetProfileInt(section, "XPos", 0), -32768, 32767),
                                  std::clamp(GetProfileInt(section, "YPos", 0), -32768, 32767)};
        } else if (IsDockSide(side)) {
            bar->dockSide_ = side;
        }
        bar->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    RecalcLayout();
    NotifyBarsChanged();
}

StatusBar* FrameWnd::GetMessageBar() const { return dynamic_cast<StatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)); }

void FrameWnd::SetMessageText(const std::string& text) {
    if (StatusBar* sb = GetMessageBar()) sb->SetPaneText(0, text);
}

void FrameWnd::SetMessageText(UINT id) {
    std::string text = LoadString(id);
    if (text.empty() && id == AFX_IDS_IDLEMESSAGE) text = "Ready";
    // A menu prompt string may carry "prompt\ntip": the pane shows the prompt.
    if (const size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    SetMessageText(text);
}

// The string id in wParam wins over the text in lParam; with both 0 the idle message returns. The
// text is copied, so the sender's buffer need last only for the call.
LRESULT FrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    if (wParam != 0)
        SetMessageText(static_cast<UINT>(wParam));
    else if (lParam != 0)
        SetMessageText(std::string(reinterpret_cast<const char*>(lParam)));
    else
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    return 0;
}

void FrameWnd::OnIdleUpdateCmdUI() {
    // Works on a copy, because an update handler may add or remove bars and so invalidate
    // iterators into bars_.
    const std::vector<ControlBar*> bars = bars_;
    for (ControlBar* b : bars)
        if (b->IsWindow() && b->IsVisible()) b->OnUpdateCmdUI(this, true);
}

bool FrameWnd::OnBarCheck(UINT id) {
    ControlBar* bar = GetControlBar(id);
    // False tells the routing that the command was not handled, so a later target may take it.
    if (bar == nullptr) return false;
    ShowControlBar(bar, !bar->IsVisible());
    return true;
}

void FrameWnd::OnUpdateControlBarMenu(CmdUI* ui) {
    ControlBar* bar = GetControlBar(ui->m_nID);
    if (bar == nullptr) {
        ui->m_bContinueRouting = true;
        return;
    }
    ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

void FrameWnd::OnUpdateKeyIndicator(CmdUI* ui) {
    UINT vk = VK_CAPITAL;
    if (ui->m_nID == ID_INDICATOR_NUM) vk = VK_NUMLOCK;
    if (ui->m_nID == ID_INDICATOR_SCRL) vk = VK_SCROLL;
    // The low bit of GetKeyState is the toggle state; the high bit would only tell whether the key
    // is held down. The pane is enabled while the lock is on.
    ui->Enable((GetKeyState(static_cast<int>(vk)) & 1) != 0);
}

// ---- placement ----

void FrameWnd::SaveWindowPlacement(const std::string& section) const {
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(&wp)) return;
    const RECT& r = wp.rcNormalPosition;
    char buf[64];
    // The normal rectangle is stored even while the frame is minimised or maximised, so that
    // restoring has a size to return to. A frame at 10, 20, 650, 500 gives "0010 0020 0650 0500 ",
    // the form ParseWindowRectText accepts.
    std::snprintf(buf, sizeof buf, "%04d %04d %04d %04d ", r.left, r.top, r.right, r.bottom);
    WriteProfileString(section, "Rectangle", buf);
    WriteProfileInt(section, "Iconized", wp.showCmd == SW_SHOWMINIMIZED ? 1 : 0);
    // A frame minimised from the maximised state counts as both. RestoreWindowPlacement turns the
    // pair back into a minimised window that returns to maximised.
    WriteProfileInt(section, "Maximized",
                    wp.showCmd == SW_SHOWMAXIMIZED ||
                            (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED) != 0)
                        ? 1
                        : 0);
    WriteProfileInt(section, "AlwaysOnTop", IsAlwaysOnTop() ? 1 : 0);
}

bool FrameWnd::RestoreWindowPlacement(const std::string& section, bool show) {
    RECT rc;
    // Checked before anything is changed: without a usable rectangle the window is left as it is,
    // and the caller can choose a default place.
    if (!ParseWindowRectText(GetProfileString(section, "Rectangle"), &rc)) return false;
    WINDOWPLACEMENT wp;
    // Fills the fields that are not stored, such as the minimised and maximised positions, with
    // the window's current values.
    GetWindowPlacement(&wp);
    wp.rcNormalPosition = rc;
    const bool iconic = GetProfileInt(section, "Iconized", 0) != 0;
    const bool zoomed = GetProfileInt(section, "Maximized", 0) != 0;
    wp.flags = (iconic && zoomed) ? WPF_RESTORETOMAXIMIZED : 0;
    // Minimised goes before maximised when both are stored; the flag above remembers the second.
    if (!show)
        wp.showCmd = SW_HIDE;
    else
        wp.showCmd = iconic ? SW_SHOWMINIMIZED : zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(&wp);
    SetAlwaysOnTop(GetProfileInt(section, "AlwaysOnTop", 0) != 0);
    return true;
}

// Skips blanks, then reads an optional sign and one to nine digits, four times over. Nine digits
// cannot overflow, and a tenth makes the text fail, as does a missing number or anything but
// blanks at the end. Right must exceed left and bottom must exceed top. On failure *out is not
// written; a null out just checks the text.
bool ParseWindowRectText(std::string_view text, RECT* out) {
    // Four decimal numbers separated by blanks; nothing else but blanks around them.
    long long v[4];
    size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        bool neg = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
        const size_t start = i;
        long long x = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9) x = x * 10 + (text[i++] - '0');
        if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9')) return false;
        v[n] = neg ? -x : x;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return false;
    constexpr long long kLimit = 1 << 20;
    for (long long x : v)
        if (x > kLimit || x < -kLimit) return false;
    if (v[2] <= v[0] || v[3] <= v[1]) return false;
    if (out != nullptr)
        *out = RECT{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    return true;
}

void FrameWnd::SetAlwaysOnTop(bool onTop) {
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE: only the stacking changes, and
    // the window is not activated.
    SetWindowPos(onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- dropped files ----

void FrameWnd::DragAcceptFiles(bool accept) { pf::DragAcceptFiles(this, accept); }

// Here wParam points to a DropFilesInfo that stays the sender's; a null one is ignored.
LRESULT FrameWnd::OnDropFilesMsg(WPARAM wParam, LPARAM) {
    const auto* drop = reinterpret_cast<const DropFilesInfo*>(wParam);
    if (drop != nullptr) OnDropFiles(*drop);
    return 0;
}

void FrameWnd::OnDropFiles(const DropFilesInfo& drop) {
    if (IsTopLevel()) SetActiveWindow();
    DocManager* dm = GetDocManager();
    for (const std::string& f : drop.files) dm->OpenDocumentFile(f);
}

// ---- life ----

void FrameWnd::OnClose() {
    // Taken first, because closing the documents can destroy and delete this frame. After that
    // only the local handle is used, and FromHandle tells whether a window is still there to
    // destroy.
    const HWND self = GetSafeHwnd();
    WinApp* app = GetApp();
    if (app != nullptr && app->m_pMainWnd == this) {
        // The main window: every document is asked first; then they all close.
        if (DocManager* dm = GetDocManager()) {
            // A refusal here ends the close before any document is closed, so the application
            // stays as it was.
            if (!dm->SaveAllModified()) return;
            dm->CloseAllDocuments(false);
        }
        if (Wnd* w = FromHandle(self)) w->DestroyWindow();
        return;
    }
    if (Document* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this)) return;
        // A document also shown in another frame stays open, and only this frame goes. When all
        // its views are in this frame, the document closes with it.
        bool otherFrame = false;
        for (View* v : doc->GetViews())
            if (v->GetParentFrame() != this) otherFrame = true;
        if (!otherFrame) {
            doc->PreCloseFrame(this);
            doc->OnCloseDocument();   // destroys this frame too
            if (Wnd* w = FromHandle(self)) w->DestroyWindow();
            return;
        }
    }
    DestroyWindow();
}

void FrameWnd::OnDestroy() {
    // Done while the handle is still known, so GetDocumentFrames stops listing the frame from here
    // on.
    std::erase(t_docFrames, GetSafeHwnd());
    Wnd::OnDestroy();
}

void FrameWnd::PostNcDestroy() {
    // Follows the last message of the window. Nothing may touch the object after this call, so an
    // override must call it last.
    if (m_bAutoDelete) delete this;
}

// The frame passes the keyboard on to its active view. With no view, or a disabled one, it keeps
// the focus itself.
void FrameWnd::OnSetFocus(Wnd* oldWnd) {
    if (View* v = GetActiveView(); v != nullptr && v->IsWindowEnabled()) {
        v->SetFocus();
        return;
    }
    Wnd::OnSetFocus(oldWnd);
}

void FrameWnd::OnActivate(UINT state, Wnd* other, bool minimized) {
    Wnd::OnActivate(state, other, minimized);
    if (View* v = GetActiveView(); v != nullptr && state != WA_INACTIVE)
        v->OnActivateFrame(state, this);
}

// ---- routing ----

void FrameWnd::GetCmdRouteBefore(std::vector<CmdTarget*>& out) {
    if (View* v = GetActiveView()) out.push_back(v);
    Wnd::GetCmdRouteBefore(out);
}

void FrameWnd::GetCmdRouteAfter(std::vector<CmdTarget*>& out) {
    // The comparison with this keeps the main window from adding itself to its own route, which
    // would send the command round in circles.
    Wnd::GetCmdRouteAfter(out);
    // A frame that is not the main window goes on to it (and through it to the application).
    if (Wnd* main = AfxGetMainWnd(); main != nullptr && main != this) out.push_back(main);
}

std::vector<FrameWnd*> FrameWnd::GetDocumentFrames() {
    std::vector<FrameWnd*> out;
    // Handles that no longer lead to a FrameWnd are skipped. The result is a separate list, so a
    // caller may close frames while walking it, though the pointers of closed ones may then be
    // dead.
    for (HWND h : t_docFrames)
        if (auto* f = dynamic_cast<FrameWnd*>(Wnd::FromHandle(h))) out.push_back(f);
    return out;
}

}  // namespace pf
