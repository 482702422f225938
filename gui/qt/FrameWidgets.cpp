#include "gui/qt/FrameWidgets.h"
#include "gui/qt/UiTrace.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "gui/qt/DragDropQt.h"
#include "gui/qt/PaintReplayWidget.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/MDIArrange.h"

namespace kvqt {

namespace {

// A bar's or menu's pop-ups are its children, not its actions': filled again, the old ones
// would stay.
void DropPopups(QWidget* owner) {
    for (QAction* a : owner->actions())
        if (QMenu* old = a->menu(); old != nullptr && old->parent() == owner) old->deleteLater();
}

}  // namespace

void FillQMenu(QMenu* qm, const pf::Menu& menu, const std::function<void(unsigned)>& onCommand) {
    DropPopups(qm);
    qm->clear();
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        const uint32_t state = menu.GetMenuState(static_cast<uint32_t>(pos), pf::MF_BYPOSITION);
        const QString text = QString::fromStdString(menu.GetMenuString(static_cast<uint32_t>(pos), pf::MF_BYPOSITION));
        if (state & pf::MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        const bool enabled = (state & (pf::MF_GRAYED | pf::MF_DISABLED)) == 0;
        if (const pf::Menu* sub = menu.GetSubMenu(pos)) {
            QMenu* child = qm->addMenu(text);
            child->setEnabled(enabled);
            FillQMenu(child, *sub, onCommand);
            continue;
        }
        const unsigned id = menu.GetMenuItemID(pos);
        QAction* a = qm->addAction(text);
        a->setData(id);
        a->setEnabled(enabled);
        if (state & pf::MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        QObject::connect(a, &QAction::triggered, qm, [onCommand, id] { onCommand(id); });
    }
}

// ------------------------------------------------------------------ FrameWindow

FrameWindow::FrameWindow(pf::FrameWnd* frame, Presenter& presenter)
    : hwnd_(frame->GetSafeHwnd()), presenter_(presenter), repaintsTo_(&presenter) {
    client_ = new PaintedWidget(frame, this, presenter);
    setCentralWidget(client_);
    setWindowTitle(QString::fromStdString(frame->GetWindowText()));
    setObjectName(QStringLiteral("frame"));
    setAcceptDrops(true);
    RebuildMenuBar();
}

pf::Wnd* FrameWindow::Window() const { return pf::Wnd::FromHandle(hwnd_); }
pf::FrameWnd* FrameWindow::Frame() const { return dynamic_cast<pf::FrameWnd*>(Window()); }

void FrameWindow::WindowChanged(unsigned changes) {
    pf::Wnd* w = Window();
    if (!w) return;
    if (changes & pf::WCH_TEXT) setWindowTitle(QString::fromStdString(w->GetWindowText()));
    client_->WindowChanged(changes);
}

void FrameWindow::WindowInvalidated() { client_->update(); }

bool FrameWindow::MenuOpen() const {
    if (opening_ > 0) return true;
    for (QAction* a : menuBar()->actions())
        if (a->menu() != nullptr && a->menu()->isVisible()) return true;
    return false;
}

void FrameWindow::RebuildWhenMenusClose() {
    QMetaObject::invokeMethod(
        this, [this] {
            if (rebuildPending_ && !MenuOpen()) RebuildMenuBar();
        },
        Qt::QueuedConnection);
}

namespace {

// A menu's items as a string, pop-ups within it included: equal strings show the same.
void AppendItems(std::string& out, const pf::Menu& menu) {
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        out += std::to_string(menu.GetMenuState(static_cast<uint32_t>(pos), pf::MF_BYPOSITION));
        out += ' ';
        out += std::to_string(menu.GetMenuItemID(pos));
        out += ' ';
        out += menu.GetMenuString(static_cast<uint32_t>(pos), pf::MF_BYPOSITION);
        out += '\n';
        if (const pf::Menu* sub = menu.GetSubMenu(pos)) {
            out += "{\n";
            AppendItems(out, *sub);
            out += "}\n";
        }
    }
}

std::string BarTitles(const pf::Menu& menu) {
    std::string out;
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        out += menu.GetSubMenu(pos) ? "+" : std::to_string(menu.GetMenuItemID(pos));
        out += ' ';
        out += menu.GetMenuString(static_cast<uint32_t>(pos), pf::MF_BYPOSITION);
        out += '\n';
    }
    return out;
}

}  // namespace

void FrameWindow::RebuildMenuBar() {
    // A bar rebuilt under an open pop-up would leave it open with what the bar no longer has
    // (the window menu brought up to date as it opens would show its old list).
    if (MenuOpen()) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    pf::FrameWnd* f = Frame();
    QMenuBar* bar = menuBar();
    pf::Menu* now = f ? f->GetEffectiveMenu() : nullptr;
    // The same titles: only the pop-ups whose items changed are filled again (a window menu
    // follows every title that carries a price; the whole bar built again each time cost more
    // than the windows' own painting).
    if (now && now == shownMenu_ && !bar->isHidden() && static_cast<size_t>(bar->actions().size()) == shownPopups_.size() &&
        BarTitles(*now) == shownTitles_) {
        const auto acts = bar->actions();
        for (int pos = 0; pos < now->GetMenuItemCount(); ++pos) {
            const pf::Menu* sub = now->GetSubMenu(pos);
            if (!sub || !acts[pos]->menu()) continue;
            std::string items;
            AppendItems(items, *sub);
            if (items == shownPopups_[static_cast<size_t>(pos)]) continue;
            FillPopup(acts[pos]->menu(), *sub);
            shownPopups_[static_cast<size_t>(pos)] = std::move(items);
        }
        return;
    }
    shownTitles_.clear();
    shownPopups_.clear();
    DropPopups(bar);
    bar->clear();
    pf::Menu* m = f ? f->GetEffectiveMenu() : nullptr;
    shownMenu_ = m;
    if (!m) {
        bar->hide();
        return;
    }
    for (int pos = 0; pos < m->GetMenuItemCount(); ++pos) {
        const QString text = QString::fromStdString(m->GetMenuString(static_cast<uint32_t>(pos), pf::MF_BYPOSITION));
        if (m->GetSubMenu(pos)) {
            QMenu* qm = bar->addMenu(text);
            qm->setProperty("kvPos", pos);
            connect(qm, &QMenu::aboutToShow, this, [this, pos] { PrepareMenu({pos}); });
            connect(qm, &QMenu::aboutToHide, this, [this] { RebuildWhenMenusClose(); });
            // Filled once now so that shortcuts and tests see the items before it opens.
            std::string items;
            if (const pf::Menu* sub = m->GetSubMenu(pos)) {
                FillPopup(qm, *sub);
                AppendItems(items, *sub);
            }
            shownPopups_.push_back(std::move(items));
        } else {
            shownPopups_.emplace_back();
            const unsigned id = m->GetMenuItemID(pos);
            QAction* a = bar->addAction(text);
            connect(a, &QAction::triggered, this, [this, id] { PostCommand(id); });
        }
    }
    shownTitles_ = BarTitles(*m);
    bar->show();
}

void FrameWindow::FillPopup(QMenu* qm, const pf::Menu& menu) {
    FillQMenu(qm, menu, [this](unsigned id) { PostCommand(id); });
}

void FrameWindow::PostCommand(unsigned id) {
    if (pf::Wnd* w = Window()) presenter_.Post(w, pf::WM_COMMAND, id, 0);
}

bool FrameWindow::TitlesChanged() const {
    pf::FrameWnd* f = Frame();
    const pf::Menu* now = f ? f->GetEffectiveMenu() : nullptr;
    if (!now || !shownMenu_) return now != shownMenu_;
    return BarTitles(*now) != shownTitles_;
}

void FrameWindow::RebuildMenuBarIfReplaced() {
    pf::FrameWnd* f = Frame();
    if (f && f->GetEffectiveMenu() != shownMenu_) RebuildMenuBar();
}

QMenu* FrameWindow::PrepareMenu(const std::vector<int>& path) {
    pf::FrameWnd* f = Frame();
    if (!f || path.empty()) return nullptr;
    auto walk = [&]() -> pf::Menu* {
        pf::Menu* m = f->GetEffectiveMenu();
        for (int pos : path) {
            if (!m) return nullptr;
            m = m->GetSubMenu(pos);
        }
        return m;
    };
    pf::Menu* sub = walk();
    if (!sub) return nullptr;
    // The pop-up that opens is filled, whatever the handlers change in the bar meanwhile.
    const auto bars = menuBar()->actions();
    if (path[0] >= bars.size() || !bars[path[0]]->menu()) return nullptr;
    QPointer<QMenu> qm = bars[path[0]]->menu();
    for (size_t i = 1; i < path.size() && qm; ++i) {
        QMenu* next = nullptr;
        const auto acts = qm->actions();
        if (path[i] < acts.size()) next = acts[path[i]]->menu();
        qm = next;
    }
    if (!qm) return nullptr;
    ++opening_;
    f->OnInitMenuPopup(sub);
    --opening_;
    if (rebuildPending_) RebuildWhenMenusClose();
    sub = walk();   // the handlers may have changed the menu
    if (!sub || !qm) return nullptr;
    FillPopup(qm, *sub);
    // The bar's own record of that pop-up: what was filled now, or not known (a nested one).
    if (static_cast<size_t>(path[0]) < shownPopups_.size()) {
        std::string items;
        if (path.size() == 1) AppendItems(items, *sub);
        shownPopups_[static_cast<size_t>(path[0])] = std::move(items);
    }
    return qm;
}

void FrameWindow::PlaceClient(const QRect& rect) {
    const int extra = menuBar()->actions().isEmpty() ? 0 : menuBar()->sizeHint().height();
    setGeometry(rect.x(), rect.y() - extra, rect.width(), rect.height() + extra);
}

bool FrameWindow::event(QEvent* e) {
    if (e->type() != QEvent::UpdateRequest) return QMainWindow::event(e);
    const int64_t start = UiTrace::Now();
    const bool done = QMainWindow::event(e);
    if (UiTrace::On()) UiTrace::Span("repaint", start);
    if (repaintsTo_) repaintsTo_->RepaintDone(this, UiTrace::Now() - start);
    return done;
}

void FrameWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (pf::Wnd* w = Window()) presenter_.Post(w, pf::WM_CLOSE, 0, 0);
}

// The user's (or the window manager's) maximise, minimise or restore is the model's system
// command, sent at once so that the size change that comes with it finds the model's frame in
// that state; the frame then lays out its bars and window area at the size it has on screen.
void FrameWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    pf::Wnd* w = Window();
    if (applying_ || !w) return;
    unsigned command = 0;
    if (isMinimized()) command = w->IsIconic() ? 0 : pf::SC_MINIMIZE;
    else if (isMaximized()) command = w->IsZoomed() ? 0 : pf::SC_MAXIMIZE;
    else if (w->IsIconic() || w->IsZoomed()) command = pf::SC_RESTORE;
    if (command) presenter_.Send(w, pf::WM_SYSCOMMAND, command, 0);
    SyncToModel();
}

void FrameWindow::SyncToModel() {
    pf::Wnd* w = Window();
    // Maximised too: the model's frame has the size the screen gives it, not the one it asked.
    if (applying_ || !w || !isVisible() || isMinimized() || w->IsIconic() || isMaximized() != w->IsZoomed()) return;
    const QRect g(client_->mapToGlobal(QPoint(0, 0)), client_->size());
    const pf::RECT r = w->GetRectInParent();
    if (g.x() == r.left && g.y() == r.top && g.width() == r.right - r.left && g.height() == r.bottom - r.top) return;
    w->MoveWindow(g.x(), g.y(), g.width(), g.height());
}

void FrameWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    SyncToModel();
}

void FrameWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    SyncToModel();
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (!HandleDragEnter(Window(), e)) e->ignore();
}

void FrameWindow::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

// Files dropped anywhere on the frame go to the model's drop-files path at that point.
void FrameWindow::dropEvent(QDropEvent* e) {
    const QPoint client = client_->mapFrom(this, e->position().toPoint());
    if (!HandleDrop(Window(), e, client)) e->ignore();
}

// ------------------------------------------------------------------ MDI

MdiAreaView::MdiAreaView(pf::Wnd* client, QWidget* parent, Presenter& presenter)
    : QMdiArea(parent), hwnd_(client->GetSafeHwnd()), presenter_(presenter) {
    setObjectName(QStringLiteral("mdiarea"));
    // The model places the windows it opens together (a layout) before any of them is shown:
    // it learns the room a sub-window's title and edges take from one made for the purpose.
    {
        QMdiSubWindow probe(this);
        probe.setWidget(new QWidget);
        probe.ensurePolished();
        const QMargins m = probe.contentsMargins();
        if (!m.isNull()) pf::SetMDIChildDecoration(pf::RECT{m.left(), m.top(), m.right(), m.bottom()});
    }
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (activating_) return;
        // Qt activates a sub-window it restores or shows: that is no choice of the user's, and
        // the model may just have activated another one (a window opened from this one).
        if (presenter_.ApplyingModel()) {
            qtActivated_ = true;
            return;
        }
        ActivateInModel(sub);
    });
}

pf::Wnd* MdiAreaView::Window() const { return pf::Wnd::FromHandle(hwnd_); }

void MdiAreaView::ActivateInModel(QMdiSubWindow* sub) {
    auto* view = dynamic_cast<MdiSubWindow*>(sub);
    auto* client = dynamic_cast<pf::MDIClientWnd*>(Window());
    if (!view || !client) return;
    pf::Wnd* child = view->Window();
    if (child && client->GetActiveChild() != child && client->GetFrame()) {
        activating_ = true;
        client->GetFrame()->MDIActivate(child);
        activating_ = false;
    }
}

MdiSubWindow* MdiAreaView::ModelActiveSubWindow() const {
    auto* client = dynamic_cast<pf::MDIClientWnd*>(Window());
    pf::MDIChildWnd* child = client ? client->GetActiveChild() : nullptr;
    auto* sub = child ? dynamic_cast<MdiSubWindow*>(presenter_.FindWidget(child)) : nullptr;
    return sub && sub->isVisible() ? sub : nullptr;
}

void MdiAreaView::FollowModelStacking() {
    auto* client = dynamic_cast<pf::MDIClientWnd*>(Window());
    if (client == nullptr) return;
    // The model's children front first; Qt's stacking order back first.
    std::vector<QMdiSubWindow*> want;
    for (pf::MDIChildWnd* c : client->GetChildFrames())
        if (auto* sub = dynamic_cast<MdiSubWindow*>(presenter_.FindWidget(c)); sub != nullptr && sub->isVisible())
            want.push_back(sub);
    // As they lie on screen (the viewport's children, back first).
    std::vector<QMdiSubWindow*> shown;
    for (QObject* o : viewport()->children())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o); std::find(want.begin(), want.end(), sub) != want.end())
            shown.insert(shown.begin(), sub);
    if (shown == want) return;
    for (auto it = want.rbegin(); it != want.rend(); ++it) (*it)->raise();
}

bool MdiAreaView::FollowModelActivation() {
    const bool qtActivated = std::exchange(qtActivated_, false);
    if (!dynamic_cast<pf::MDIClientWnd*>(Window())) return false;
    // A cascade the model placed reads front to back on screen as in the model.
    FollowModelStacking();
    MdiSubWindow* sub = ModelActiveSubWindow();
    if (!sub) {
        // The model has no active child to show: the one Qt chose becomes the model's.
        if (qtActivated && activeSubWindow()) ActivateInModel(activeSubWindow());
        return false;
    }
    if (activeSubWindow() == sub) return false;
    activating_ = true;
    setActiveSubWindow(sub);
    activating_ = false;
    return true;
}

MdiSubWindow::MdiSubWindow(pf::Wnd* child, MdiAreaView* area, Presenter& presenter)
    : QMdiSubWindow(area), hwnd_(child->GetSafeHwnd()), presenter_(presenter) {
    client_ = new PaintedWidget(child, this, presenter);
    setWidget(client_);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromStdString(child->GetWindowText()));
    setObjectName(QStringLiteral("mdichild"));
    area->addSubWindow(this);
    // The user's maximise, minimise or restore (title-bar buttons, the system menu) is the
    // model's system command: the model sizes the frame and its views follow.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        pf::Wnd* w = Window();
        if (applying_ || !w) return;
        unsigned command = 0;
        if (now & Qt::WindowMinimized) command = w->IsIconic() ? 0 : pf::SC_MINIMIZE;
        else if (now & Qt::WindowMaximized) command = w->IsZoomed() ? 0 : pf::SC_MAXIMIZE;
        else if (w->IsIconic() || w->IsZoomed()) command = pf::SC_RESTORE;
        if (command) presenter_.Post(w, pf::WM_SYSCOMMAND, command, 0);
    });
}

MdiSubWindow::~MdiSubWindow() {
    // The base's destructor still reports a state change, after this part is gone.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
}

pf::Wnd* MdiSubWindow::Window() const { return pf::Wnd::FromHandle(hwnd_); }

void MdiSubWindow::ApplyModelRect() {
    pf::Wnd* w = Window();
    if (!w) return;
    applying_ = true;
    if (w->IsIconic()) {
        showMinimized();
    } else if (w->IsZoomed()) {
        showMaximized();
    } else {
        if (isMaximized() || isMinimized()) showNormal();
        const pf::RECT r = w->GetRectInParent();
        const QRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The sub-window's own frame and title go outside the model's rectangle (the
        // sub-window keeps them as its contents margins once polished).
        ensurePolished();
        const QMargins m = contentsMargins();
        QRect outer = want.adjusted(-m.left(), -m.top(), m.right(), m.bottom());
        // A child placed at the area's edge would have its title bar outside it, where the
        // user can neither see it nor drag or close the window: it moves in, and the model
        // learns where its client went.
        const bool moved = outer.top() < 0 || outer.left() < 0;
        if (outer.top() < 0) outer.moveTop(0);
        if (outer.left() < 0) outer.moveLeft(0);
        // The model places windows it opens together with room for these edges.
        if (!m.isNull()) pf::SetMDIChildDecoration(pf::RECT{m.left(), m.top(), m.right(), m.bottom()});
        setGeometry(outer);
        if (moved) {
            applying_ = false;
            w->MoveWindow(outer.left() + m.left(), outer.top() + m.top(), want.width(), want.height());
            return;
        }
    }
    applying_ = false;
}

void MdiSubWindow::WindowChanged(unsigned changes) {
    pf::Wnd* w = Window();
    if (!w) return;
    if (changes & pf::WCH_TEXT) setWindowTitle(QString::fromStdString(w->GetWindowText()));
    if (changes & pf::WCH_RECT) ApplyModelRect();
    client_->WindowChanged(changes);
}

void MdiSubWindow::WindowInvalidated() { client_->update(); }

void MdiSubWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (pf::Wnd* w = Window()) presenter_.Post(w, pf::WM_CLOSE, 0, 0);
}

void MdiSubWindow::moveEvent(QMoveEvent* e) {
    QMdiSubWindow::moveEvent(e);
    pf::Wnd* w = Window();
    if (applying_ || !w || isMaximized() || isMinimized() || !isVisible()) return;
    const QRect inner = client_->geometry().translated(pos());
    const pf::RECT r = w->GetRectInParent();
    if (inner.x() != r.left || inner.y() != r.top) w->MoveWindow(inner.x(), inner.y(), r.right - r.left, r.bottom - r.top);
}

void MdiSubWindow::resizeEvent(QResizeEvent* e) {
    QMdiSubWindow::resizeEvent(e);
    pf::Wnd* w = Window();
    if (applying_ || !w || isMaximized() || isMinimized() || !isVisible()) return;
    const QSize s = client_->size();
    const pf::RECT r = w->GetRectInParent();
    if (s.width() != r.right - r.left || s.height() != r.bottom - r.top) w->MoveWindow(r.left, r.top, s.width(), s.height());
}

}  // namespace kvqt
