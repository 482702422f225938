#pragma once
// Frames: a top-level FrameWnd (the main frame, a floating document frame) as a QMainWindow
// whose central widget paints the frame's client and holds its children; the MDI client as a
// QMdiArea; MDI child frames as QMdiSubWindows. Menus come from the frame's pf::Menu, with the
// update handlers run (OnInitMenuPopup) just before a pop-up opens.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <string>
#include <vector>

#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Types.h"

class QMenu;

namespace pf {
class FrameWnd;
class Menu;
}

namespace kvqt {

class PaintedWidget;
class MdiSubWindow;

// Fills `qm` with the items of `menu` (check marks, grey state, sub-menus). `onCommand` is
// called with an item's id when chosen; `onOpen(sub, path)` before a sub-menu opens.
void FillQMenu(QMenu* qm, const pf::Menu& menu, const std::function<void(unsigned)>& onCommand);

class FrameWindow : public QMainWindow, public WndView {
    Q_OBJECT
public:
    FrameWindow(pf::FrameWnd* frame, Presenter& presenter);
    pf::Wnd* Window() const override;
    void WindowChanged(unsigned changes) override;
    void WindowInvalidated() override;
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    PaintedWidget* Client() const { return client_; }
    // Rebuilds the menu bar from the frame's effective menu; while one of its pop-ups opens or is
    // open, once the pop-ups have closed (the open one keeps its items, filled as it opened).
    void RebuildMenuBar();
    // Rebuilds it when the effective menu is another one now (an MDI child activated or gone):
    // the bar's titles are always those of the menu whose pop-ups they open.
    void RebuildMenuBarIfReplaced();
    // True when the bar's titles are no longer the effective menu's (another menu, titles
    // added, gone or renamed); a change to pop-ups' items alone leaves them.
    bool TitlesChanged() const;
    // Opens the pop-up at `path` (positions from the menu bar) as the user would: runs the
    // update handlers and fills the QMenu. Returns it (null for a bad path).
    QMenu* PrepareMenu(const std::vector<int>& path);
    // Places the window so that its client area is `rect` (screen coordinates); the menu bar
    // lies outside the model's rectangle, above it.
    void PlaceClient(const QRect& rect);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void SyncToModel();
    pf::FrameWnd* Frame() const;
    bool MenuOpen() const;
    void RebuildWhenMenusClose();
    // Fills a pop-up of the bar from the model's menu; its items post their commands to the frame.
    void FillPopup(QMenu* qm, const pf::Menu& menu);
    void PostCommand(unsigned id);
    int opening_ = 0;              // update handlers of an opening pop-up are running
    bool rebuildPending_ = false;
    pf::HWND hwnd_;
    Presenter& presenter_;
    // The presenter hears of each repaint while it lives (a frame's widget may outlive it).
    QPointer<Presenter> repaintsTo_;
    PaintedWidget* client_;
    const pf::Menu* shownMenu_ = nullptr;
    // What the bar shows: its titles, and each pop-up's items as last filled (empty: not known).
    std::string shownTitles_;
    std::vector<std::string> shownPopups_;
public:
    bool applying_ = false;   // the presenter is applying the model's geometry
};

class MdiAreaView : public QMdiArea, public WndView {
    Q_OBJECT
public:
    MdiAreaView(pf::Wnd* client, QWidget* parent, Presenter& presenter);
    pf::Wnd* Window() const override;
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    // After the model's changes are applied: the model's active child is the active
    // sub-window. True when Qt's active sub-window had to change.
    bool FollowModelActivation();
    // The sub-window of the model's active child, when it is shown.
    MdiSubWindow* ModelActiveSubWindow() const;
    // The shown sub-windows stacked as the model orders its children.
    void FollowModelStacking();

private:
    void ActivateInModel(QMdiSubWindow* sub);

    pf::HWND hwnd_;
    Presenter& presenter_;
    bool activating_ = false;
    bool qtActivated_ = false;   // Qt activated a sub-window of its own while changes were applied
};

class MdiSubWindow : public QMdiSubWindow, public WndView {
    Q_OBJECT
public:
    MdiSubWindow(pf::Wnd* child, MdiAreaView* area, Presenter& presenter);
    ~MdiSubWindow() override;
    pf::Wnd* Window() const override;
    void WindowChanged(unsigned changes) override;
    void WindowInvalidated() override;
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    PaintedWidget* Client() const { return client_; }
    // Places the sub-window so that its inner widget has the model's rectangle.
    void ApplyModelRect();

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    pf::HWND hwnd_;
    Presenter& presenter_;
    PaintedWidget* client_;
    bool applying_ = false;
};

}  // namespace kvqt
