#pragma once
// Views: the windows that show a document inside a frame.
// - View: GetDocument, OnInitialUpdate, OnUpdate, OnDraw (through the paint DC),
//   OnActivateView; commands go on to its document after the view's own map. A context
//   menu set with SetContextMenu is tracked on WM_CONTEXTMENU (the dlg layer's modal
//   context menu) and its command sent to the frame.
// - ScrollView: a scrolled view, kept minimal: SetScrollSizes, GetScrollPosition,
//   ScrollToPosition; OnDraw draws in document coordinates (the DC's origin is moved).
// - FormView: a view made from a form template (DialogTemplate with isForm): its controls
//   are created through CreateControlFromTemplate; DoDataExchange / UpdateData as dialogs.
//   Tab and Shift+Tab move among its tab stops with the dialogs' walk (dlg/Dialog.h); Enter,
//   Esc and every other key stay the window's and its controls'. The focus that comes to the
//   form from outside goes on to the control last typed into (or focused at the last
//   deactivation), else to its first tab stop: the field that shows the caret takes the keys.
//
// Views are made with `new` by templates and frames (m_bAutoDelete) and delete themselves
// when their window is destroyed. Threading: the user-interface thread only.
#include <memory>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"


namespace pf {

class Document;
class FrameWnd;
struct CreateContext;
class DataExchange;

class View : public Wnd {
public:
    View();
    ~View() override;

    Document* GetDocument() const { return m_pDocument; }
    // The frame holding the view (through splitters).
    FrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate();   // default: OnUpdate(nullptr, 0, nullptr)
    virtual void OnUpdate(View* sender, LPARAM hint, Object* hintObject);   // default: Invalidate
    virtual void OnDraw(DC* dc);
    virtual void OnPrepareDC(DC* dc) {}
    virtual void OnActivateView(bool activate, View* activateView, View* deactiveView);
    virtual void OnActivateFrame(UINT state, FrameWnd* frame) {}

    // The pop-up `subMenu` of menu `menuId` becomes the view's context menu.
    void SetContextMenu(UINT menuId, int subMenu = 0);
    // Tracks the context menu at `screenPt`; returns the command chosen (0: none). The
    // command is sent to the parent frame as a menu command.
    virtual UINT TrackContextMenu(POINT screenPt);

    bool m_bAutoDelete = false;

    void OnPaint() override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnSetFocus(Wnd* oldWnd) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnContextMenu(Wnd* wnd, POINT screenPt) override;
    void GetCmdRouteAfter(std::vector<CmdTarget*>& out) override;

protected:
    PF_DECLARE_MESSAGE_MAP()

private:
    friend class Document;
    Document* m_pDocument = nullptr;
    UINT contextMenuId_ = 0;
    int contextSubMenu_ = 0;
};

class ScrollView : public View {
public:
    // mapMode is kept for the framework's signature; only MM_TEXT (1) is meaningful.
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = {0, 0}, SIZE line = {0, 0});
    SIZE GetTotalSize() const { return total_; }
    POINT GetScrollPosition() const { return pos_; }
    // Clamped to what the client area leaves to scroll.
    void ScrollToPosition(POINT pt);
    // The frame (or parent) is sized so that the client area fits the total size.
    void ResizeParentToFit(bool shrinkOnly = true);

    void OnPrepareDC(DC* dc) override;
    void OnHScroll(UINT code, UINT pos, Wnd* bar) override;
    void OnVScroll(UINT code, UINT pos, Wnd* bar) override;
    bool OnMouseWheel(UINT flags, short delta, POINT screenPt) override;
    void OnSize(UINT type, int cx, int cy) override;

protected:
    // After the position changed (the window is already invalidated).
    virtual void OnScrolled();
    void Scroll(bool vertical, UINT code, UINT thumb);
    SIZE total_{0, 0};
    SIZE page_{0, 0};
    SIZE line_{0, 0};
    POINT pos_{0, 0};
};

class FormView : public ScrollView {
public:
    explicit FormView(UINT templateId);
    ~FormView() override;

    UINT GetTemplateId() const { return templateId_; }
    // Runs DoDataExchange: false saves the members into the controls, true reads them back
    // (false when a validation failed).
    bool UpdateData(bool saveAndValidate = true);
    virtual void DoDataExchange(DataExchange* dx) {}
    // The controls made from the template, in template order.
    const std::vector<std::unique_ptr<Wnd>>& GetControls() const { return controls_; }

    int OnCreate(CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDraw(DC* dc) override;
    // A window that overrides it for its own keys calls this one after them.
    bool PreTranslateMessage(MSG* msg) override;
    void OnSetFocus(Wnd* oldWnd) override;
    void OnActivateView(bool activate, View* activateView, View* deactiveView) override;
    void OnSize(UINT type, int cx, int cy) override;

protected:
    void OnScrolled() override;
    // Makes one control of the template (override to use a class of one's own for an id).
    virtual std::unique_ptr<Wnd> CreateFormControl(const ControlTemplate& item, const RECT& pixelRect);
    PF_DECLARE_MESSAGE_MAP()

private:
    void PlaceControls();
    UINT templateId_;
    std::vector<std::unique_ptr<Wnd>> controls_;
    std::vector<RECT> baseRects_;   // control rectangles at scroll position (0, 0)
    HWND lastFocus_;                // the control last typed into or focused at a deactivation
};

}  // namespace pf
