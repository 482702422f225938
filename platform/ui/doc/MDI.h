#pragma once
// The MDI main frame, its client area and its child frames.
// - MDIFrameWnd: the application's main frame. Its client area (MDIClientWnd, id
//   AFX_IDW_PANE_FIRST) holds the MDI child frames; MDIActivate, MDIGetActive, MDICascade,
//   MDITile (rows and columns that keep each window's useful size as far as the area allows;
//   on a tie MDITILE_HORIZONTAL takes fewer columns, MDITILE_VERTICAL more),
//   MDINext/MDIPrev, CloseAllChildren and the window menu (the pop-up holding
//   ID_WINDOW_CASCADE gets one entry per open document frame). Commands go to the active
//   child frame (its view, document, the child) first, then the main frame, then the app.
// - MDIChildWnd: a document frame inside the client area. Activating it activates its view
//   and shows its menu (if it has one) as the main frame's menu.
// Floating document frames are plain FrameWnds made top-level (owned by the main frame):
// they are in the window menu and route their commands on to the main frame.
// Threading: the user-interface thread only.
#include <vector>

#include "platform/ui/doc/Frame.h"

namespace pf {

class MDIChildWnd;
class MDIFrameWnd;

inline constexpr UINT MDITILE_VERTICAL = 0x0000;
inline constexpr UINT MDITILE_HORIZONTAL = 0x0001;
inline constexpr UINT MDITILE_SKIPDISABLED = 0x0002;

class MDIClientWnd : public Wnd {
public:
    explicit MDIClientWnd(MDIFrameWnd* frame) : frame_(frame) {}
    MDIFrameWnd* GetFrame() const { return frame_; }
    // The MDI children in z-order (topmost first), living ones only.
    std::vector<MDIChildWnd*> GetChildFrames() const;
    MDIChildWnd* GetActiveChild() const;
    void SetActiveChild(MDIChildWnd* child);   // no messages; MDIFrameWnd::MDIActivate does those
    void OnSize(UINT type, int cx, int cy) override;

private:
    MDIFrameWnd* frame_;
    HWND active_;
};

class MDIFrameWnd : public FrameWnd {
public:
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    MDIClientWnd& GetClient() { return client_; }
    void MDIActivate(Wnd* child);
    // The active child frame (null when none); *maximized tells whether it is maximised.
    MDIChildWnd* MDIGetActive(bool* maximized = nullptr) const;
    void MDICascade();
    void MDITile(UINT how = MDITILE_HORIZONTAL);
    // Places the visible, not minimised children (of `only`, when given) as windows opened
    // together go: inside the client area, each at least at its useful size, tiled when that
    // fits, else cascaded (ArrangeWindows). Their z-order is kept: in a cascade the front
    // one is placed last, over the others' title bars.
    void MDIArrangeUsable(const std::vector<HWND>* only = nullptr);
    // A child's rectangle in the client area moved and grown to lie inside it at no less than
    // the child's useful size (FitWindow).
    RECT FitChildInClient(const MDIChildWnd* child, const RECT& rect);
    void MDINext();
    void MDIPrev();
    void MDIMaximize(Wnd* child);
    void MDIRestore(Wnd* child);
    // Asks every document (SaveModified) and closes every document frame; false (nothing
    // closed) when one answered Cancel.
    bool CloseAllChildren();

    FrameWnd* GetActiveFrame() override;
    Menu* GetEffectiveMenu() override;
    // The pop-up of the effective menu holding ID_WINDOW_CASCADE; null when none.
    Menu* GetWindowMenuPopup();
    // Refreshes the window menu's document-frame entries (AFX_IDM_FIRST_MDICHILD + n, the
    // active one checked).
    void UpdateWindowMenu();

    bool OnCreateClient(CREATESTRUCT* cs, CreateContext* context) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnClose() override;
    void GetCmdRouteBefore(std::vector<CmdTarget*>& out) override;
    void GetCmdRouteAfter(std::vector<CmdTarget*>& out) override;
    bool PreTranslateMessage(MSG* msg) override;
    void OnInitMenuPopup(Menu* popup) override;

    // Called by children: created, activated, destroyed.
    void OnChildActivated(MDIChildWnd* child);
    void OnChildDestroyed(MDIChildWnd* child);
    void OnDestroy() override;

protected:
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTileHorz() { MDITile(MDITILE_HORIZONTAL); }
    void OnWindowTileVert() { MDITile(MDITILE_VERTICAL); }
    void OnWindowArrange() { MDICascade(); }
    void OnUpdateMDIWindowCmd(CmdUI* ui);
    void OnWindowChoose(UINT id);
    PF_DECLARE_MESSAGE_MAP()

private:
    // The visible children that are not minimised (of `only`, when given), each maximised one restored first.
    std::vector<MDIChildWnd*> ChildrenToArrange(bool skipDisabled, const std::vector<HWND>* only = nullptr);

    MDIClientWnd client_;
    int cascadeStep_ = 24;
    bool closing_ = false;
};

class MDIChildWnd : public FrameWnd {
public:
    MDIChildWnd();
    ~MDIChildWnd() override;

    // Creates the child inside `parent`'s client area (parent: the MDI frame; null: the
    // application's main window).
    bool LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   Wnd* parent = nullptr, CreateContext* context = nullptr,
                   const RECT& rect = RECT{0, 0, 0, 0}) override;
    MDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    // The frame's size at which its view shows all it was made to show: a form's whole size
    // with the frame's edges, and a small window's size for other views.
    SIZE GetUsefulSize() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    // Called when it gains (activate) or loses the MDI activation.
    virtual void OnMDIActivate(bool activate, Wnd* activateWnd, Wnd* deactivateWnd);
    bool IsMDIActive() const;

    void OnUpdateFrameTitle(bool addToTitle) override;
    void InitialUpdateFrame(Document* doc, bool makeVisible) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnSetFocus(Wnd* oldWnd) override;
    bool PreTranslateMessage(MSG* msg) override;
    bool IsDying() const { return dying_; }

protected:
    LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
    PF_DECLARE_MESSAGE_MAP()

private:
    MDIFrameWnd* mdiFrame_ = nullptr;
    bool dying_ = false;
    // Opened without a place: put where a cascade goes, at cascadedAt_, until its first update.
    bool cascaded_ = false;
    POINT cascadedAt_{};
};

}  // namespace pf
