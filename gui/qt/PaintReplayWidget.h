#pragma once
// The generic widget: shows a window by replaying its picture and sends mouse and keys to it
// as the model's messages (posted, through the presenter's injector).
#include <QWidget>

#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Types.h"

namespace kvqt {

class PaintedWidget : public QWidget, public WndView {
    Q_OBJECT
public:
    PaintedWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter);
    pf::Wnd* Window() const override;
    void WindowInvalidated() override { update(); }
    void WindowChanged(unsigned changes) override;
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    // Paints count (tests and the bench read it).
    uint64_t Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }   // Tab belongs to the model

private:
    QPoint ClientOrigin() const;
    void SyncGeometryToModel();

    pf::HWND hwnd_;
    Presenter& presenter_;
    uint64_t paints_ = 0;
};

// Key events to the model (shared by every widget that forwards keys itself).
void ForwardKey(Presenter& presenter, QKeyEvent* e, bool down);

}  // namespace kvqt
