/*
 * Shows one model window as a plain Qt widget and carries the user's input back to it. A change in
 * the model only queues an update; paintEvent then brings the window's picture up to date and
 * replays it. Mouse and key events go to the presenter, and a move or resize of a top-level widget
 * is written back to the model's rectangle. The window is looked up from its handle on every use,
 * so events that arrive after its destruction find null and do nothing to the model.
 */
#include "gui/qt/PaintReplayWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "gui/qt/PaintReplay.h"
#include "gui/qt/Presenter.h"
#include "gui/qt/PresenterKeys.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Wnd.h"

namespace kvqt {
namespace {

// Any button other than right or middle, extra side buttons included, counts as left.
pf::MouseButton ToButton(Qt::MouseButton b) {
    if (b == Qt::RightButton) return pf::MB_RIGHT;
    if (b == Qt::MiddleButton) return pf::MB_MIDDLE;
    return pf::MB_LEFT;
}

pf::POINT ToPoint(QPoint p) { return pf::POINT{p.x(), p.y()}; }

}  // namespace

PaintedWidget::PaintedWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter)
    : QWidget(parent), hwnd_(wnd->GetSafeHwnd()), presenter_(presenter) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("painted"));
}

pf::Wnd* PaintedWidget::Window() const { return pf::Wnd::FromHandle(hwnd_); }

void PaintedWidget::WindowChanged(unsigned changes) {
    if (changes & (pf::WCH_PICTURE | pf::WCH_RECT | pf::WCH_STYLE)) update();
}

// Added when painting and subtracted from mouse positions: with insets of 4 and 23, a press at
// (10, 30) reaches the model as (6, 7).
QPoint PaintedWidget::ClientOrigin() const {
    pf::Wnd* w = Window();
    // A maximised child frame's border lies outside its parent, off screen.
    if (!w || w->IsZoomed()) return {};
    const pf::RECT in = w->GetNonClientInsets();
    return QPoint(in.left, in.top);
}

void PaintedWidget::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    pf::Wnd* w = Window();
    if (!w) return;
    if (w->IsDirty()) w->UpdateWindow();
    const QPoint in = ClientOrigin();
    if (in.x() > 0 || in.y() > 0) {
        p.setPen(QColor(128, 128, 128));
        // A one-pixel outline is drawn at x + width, so a widget 100 wide needs 99 here to keep
        // its right edge visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (auto pic = w->GetPicture()) {
        // A window that does not erase its background leaves the recorder's black "never
        // painted" fill; on screen such a window shows the platform's face colour instead.
        const pf::RECT cr = w->GetClientRect();
        const size_t from = SkipUnpaintedFill(*pic, QSize(cr.right - cr.left, cr.bottom - cr.top));
        // Filled before the translation below, hence the origin in the rectangle.
        if (from > 0) p.fillRect(QRect(in.x(), in.y(), cr.right - cr.left, cr.bottom - cr.top), ToQColor(pf::GetSysColor(pf::COLOR_BTNFACE)));
        p.translate(in.x(), in.y());
        ReplayDisplayList(p, *pic, from);
    }
}

void PaintedWidget::mousePressEvent(QMouseEvent* e) {
    if (pf::Wnd* w = Window()) presenter_.Input().MouseDown(w, ToPoint(e->position().toPoint() - ClientOrigin()), ToButton(e->button()));
}
void PaintedWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (pf::Wnd* w = Window()) presenter_.Input().MouseUp(w, ToPoint(e->position().toPoint() - ClientOrigin()), ToButton(e->button()));
}
// The model makes double clicks from two presses itself.
void PaintedWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void PaintedWidget::mouseMoveEvent(QMouseEvent* e) {
    if (pf::Wnd* w = Window()) presenter_.Input().MouseMove(w, ToPoint(e->position().toPoint() - ClientOrigin()));
}
void PaintedWidget::wheelEvent(QWheelEvent* e) {
    // Only vertical turning is passed on, in Qt's units of 120 for a usual wheel notch.
    if (pf::Wnd* w = Window())
        presenter_.Input().Wheel(w, ToPoint(e->position().toPoint() - ClientOrigin()), e->angleDelta().y());
}

void ForwardKey(Presenter& presenter, QKeyEvent* e, bool down) {
    const KeyMapping k = MapQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (k.vk == 0) {
        // Text without a key of the US layout (an input method's Japanese): characters only.
        if (down && !e->text().isEmpty()) presenter.PostText(e->text().toStdString());
        return;
    }
    // Repeated presses of a held key all go through, but releases marked as auto-repeat are
    // dropped, so the model sees the key go up once.
    if (down) presenter.PostKey(k.vk, true, k.extended);
    else if (!e->isAutoRepeat()) presenter.PostKey(k.vk, false, k.extended);
}

void PaintedWidget::keyPressEvent(QKeyEvent* e) { ForwardKey(presenter_, e, true); }
void PaintedWidget::keyReleaseEvent(QKeyEvent* e) { ForwardKey(presenter_, e, false); }

void PaintedWidget::closeEvent(QCloseEvent* e) {
    // The model decides (a dialog ends with IDCANCEL, a frame may ask to save).
    e->ignore();
    if (pf::Wnd* w = Window()) presenter_.Post(w, pf::WM_CLOSE, 0, 0);
}

void PaintedWidget::SyncGeometryToModel() {
    pf::Wnd* w = Window();
    if (!w || !isWindow() || !isVisible()) return;
    const pf::RECT r = w->GetRectInParent();
    const QRect g = geometry();
    // When the presenter has just applied the model's rectangle, both sides agree and the echo
    // stops here.
    if (g.x() == r.left && g.y() == r.top && g.width() == r.right - r.left && g.height() == r.bottom - r.top) return;
    // A minimised window keeps the rectangle the model has for it.
    if (w->IsIconic()) return;
    w->MoveWindow(g.x(), g.y(), g.width(), g.height());
}

void PaintedWidget::resizeEvent(QResizeEvent*) { SyncGeometryToModel(); }
void PaintedWidget::moveEvent(QMoveEvent*) { SyncGeometryToModel(); }

}  // namespace kvqt
