#pragma once
// FrameWnd: a frame around a view (or a splitter, or the MDI client): its menu bar, its
// accelerators, its control bars (tool bars, status bar) and its title with the document's.
//
// - Menus: LoadFrame loads the menu, the accelerators and the title of the resource id. The
//   presenter shows GetEffectiveMenu() (an MDI frame shows its active child's menu) and,
//   when a pop-up opens, calls OnInitMenuPopup so that ON_UPDATE_COMMAND_UI handlers enable,
//   check and retitle its items; choosing an item sends WM_COMMAND (lParam 0).
// - Accelerators: PreTranslateMessage turns a matching key into WM_COMMAND (code 1) to the
//   frame; a document frame inside an MDI frame uses its own table, then the main frame's.
// - Routing: the active view first (which goes on to its document), then the frame's map,
//   then for the main window the application; a child frame gives way to the main frame's map
//   when the main frame routed to it, and a floating document frame goes on to the main frame.
// - Placement: SaveWindowPlacement / RestoreWindowPlacement keep the normal rectangle, the
//   minimised or maximised state and "always on top" in the profile.
//
// Frames made by templates are `new` and delete themselves when destroyed (m_bAutoDelete).
// Threading: the user-interface thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/DragDrop.h"

namespace pf {

class ControlBar;
class Document;
class View;
class StatusBar;

// What a frame needs to make its view (WM_CREATE's lpCreateParams of frames and views).
struct CreateContext {
    ViewFactory m_pNewViewClass;
    Document* m_pCurrentDoc = nullptr;
    DocTemplate* m_pNewDocTemplate = nullptr;
    View* m_pLastView = nullptr;
    FrameWnd* m_pCurrentFrame = nullptr;
};

// The presenter's hook for frame state the window observer does not cover.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void OnMenuChanged(FrameWnd* frame) {}        // a new menu bar (or the window menu)
    virtual void OnControlBarsChanged(FrameWnd* frame) {} // shown, hidden, docked, floated
};
void SetFrameObserver(FrameObserver* observer);   // per thread; not owned
FrameObserver* GetFrameObserver();

// A stored window rectangle, "left top right bottom" as SaveWindowPlacement writes it. False
// for anything else: fewer than four numbers, an empty or inverted rectangle, coordinates
// beyond +-2^20.
bool ParseWindowRectText(std::string_view text, RECT* out);

class FrameWnd : public Wnd {
public:
    FrameWnd();
    ~FrameWnd() override;

    // Creates the frame with the menu, accelerators and title of `resourceId` (the title is
    // the first field of its string). Without WS_CHILD the frame is top-level, owned by parent.
    virtual bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           Wnd* parent = nullptr, CreateContext* context = nullptr,
                           const RECT& rect = RECT{0, 0, 640, 480});

    // ---- views and documents ----
    View* GetActiveView() const;
    void SetActiveView(View* view, bool notify = true);
    Document* GetActiveDocument() const;
    // The frame whose view is active: an MDI frame answers its active child.
    virtual FrameWnd* GetActiveFrame() { return this; }
    View* CreateView(CreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Makes the client: by default the context's view. A frame with a splitter overrides it.
    virtual bool OnCreateClient(CREATESTRUCT* cs, CreateContext* context);
    // OnInitialUpdate of every view below the frame, activation, showing.
    virtual void InitialUpdateFrame(Document* doc, bool makeVisible);
    // Is this frame one of a document (made by a template)?
    bool IsDocumentFrame() const { return docTemplate_ != nullptr; }
    DocTemplate* GetDocTemplate() const { return docTemplate_; }

    // ---- layout ----
    // Control bars along the edges (in the order added), the AFX_IDW_PANE_FIRST child in
    // the rest.
    virtual void RecalcLayout(bool notify = true);
    RECT GetInnerClientRect() const { return inner_; }

    // ---- menu ----
    Menu& GetMenu() { return menu_; }
    const Menu& GetMenu() const { return menu_; }
    void SetMenu(Menu menu);
    bool HasMenu() const { return menu_.GetMenuItemCount() > 0; }
    virtual Menu* GetEffectiveMenu() { return HasMenu() ? &menu_ : nullptr; }
    // Runs the update handlers over the items of `popup` (not its pop-ups: those update
    // when they open); the presenter calls it (or sends WM_INITMENUPOPUP with the Menu* as
    // wParam) when a pop-up opens.
    virtual void OnInitMenuPopup(Menu* popup);
    // Chooses a menu item as the user would: WM_COMMAND (code 0) unless it is disabled.
    bool InvokeMenuCommand(UINT id);

    // ---- accelerators ----
    bool LoadAccelTable(UINT id);
    UINT GetAccelTableId() const { return accelId_; }

    // ---- title ----
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }
    // With FWS_ADDTOTITLE: "document - title" (FWS_PREFIXTITLE) or "title - document".
    virtual void OnUpdateFrameTitle(bool addToTitle);

    // ---- control bars and status text ----
    void AddControlBar(ControlBar* bar);
    void RemoveControlBar(ControlBar* bar);
    ControlBar* GetControlBar(UINT id) const;
    const std::vector<ControlBar*>& GetControlBars() const { return bars_; }
    void ShowControlBar(ControlBar* bar, bool show, bool delay = false);
    void EnableDocking(DWORD dockStyle) { dockStyle_ = dockStyle; }
    // Docks at a side (AFX_IDW_DOCKBAR_TOP / BOTTOM / LEFT / RIGHT).
    void DockControlBar(ControlBar* bar, UINT dockBarId = 0);
    // Floats the bar at a screen point (the presenter shows it in a small frame).
    void FloatControlBar(ControlBar* bar, POINT screenPt);
    // Bar states (visible, docking side, floating point) in the profile, sections
    // "<name>-Summary" and "<name>-Bar<n>". Bars are matched by control id.
    void SaveBarState(const std::string& profileName) const;
    void LoadBarState(const std::string& profileName);
    // The status bar's idle pane: a text, or a string id (AFX_IDS_IDLEMESSAGE: "Ready").
    void SetMessageText(const std::string& text);
    void SetMessageText(UINT id);
    StatusBar* GetMessageBar() const;
    // ON_UPDATE_COMMAND_UI over every control bar (the presenter calls it when idle).
    virtual void OnIdleUpdateCmdUI();

    // ---- placement ----
    void SaveWindowPlacement(const std::string& section) const;
    bool RestoreWindowPlacement(const std::string& section, bool show = true);
    void SetAlwaysOnTop(bool onTop);
    bool IsAlwaysOnTop() const { return (GetExStyle() & WS_EX_TOPMOST) != 0; }

    // ---- files dropped from outside ----
    void DragAcceptFiles(bool accept = true);
    // Default: opens each file through the document manager.
    virtual void OnDropFiles(const DropFilesInfo& drop);

    // The document frames of the calling thread (MDI children and floating ones), oldest first.
    static std::vector<FrameWnd*> GetDocumentFrames();

    bool m_bAutoDelete = false;
    std::string m_strTitle;

    // ---- framework hooks ----
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnSetFocus(Wnd* oldWnd) override;
    void OnActivate(UINT state, Wnd* other, bool minimized) override;
    bool PreTranslateMessage(MSG* msg) override;
    void GetCmdRouteBefore(std::vector<CmdTarget*>& out) override;
    void GetCmdRouteAfter(std::vector<CmdTarget*>& out) override;

protected:
    // Accelerator lookup of a key message; 0 when no entry matches.
    UINT TranslateAccelerator(const MSG& msg, UINT tableId) const;
    void NotifyMenuChanged();
    void NotifyBarsChanged();

    void OnUpdateControlBarMenu(CmdUI* ui);
    bool OnBarCheck(UINT id);
    void OnUpdateKeyIndicator(CmdUI* ui);
    LRESULT OnDropFilesMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam);   // wParam: the Menu*
    PF_DECLARE_MESSAGE_MAP()

    Menu menu_;
    UINT accelId_ = 0;
    UINT resourceId_ = 0;
    DWORD dockStyle_ = 0;
    RECT inner_{};

private:
    friend class DocTemplate;
    friend class View;
    HWND activeView_;
    CreateContext* pendingContext_ = nullptr;
    DocTemplate* docTemplate_ = nullptr;
    std::vector<ControlBar*> bars_;
};

// WM_SETMESSAGESTRING of the framework: wParam a string id, or lParam a const char*.
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;

}  // namespace pf
