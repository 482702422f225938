#pragma once
// A frame's control bars as Qt bars: a tool bar as a QToolBar (its buttons as actions with
// the strip's images, check and enabled state as the update handlers left them, a control
// placed at a separator as that control's widget inside the bar), a status bar as a
// QStatusBar with one label per pane (text, width, border style). A click on a button is the
// model's click on it, so the check flips and WM_COMMAND goes to the frame as it would.
// The bars sit at the model's rectangles inside the frame; a floating bar moves into a small
// tool window of its own, above its frame, at the bar's floating point.
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <vector>

#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Types.h"

class QAction;
class QLabel;

namespace pf {
class ControlBar;
}

namespace kvqt {

// Docked or floating, shown or hidden, as the model's bar is. Shared by both bars.
class BarPlacement {
public:
    BarPlacement(QWidget* bar, pf::HWND hwnd, Presenter& presenter) : bar_(bar), hwnd_(hwnd), presenter_(presenter) {}
    ~BarPlacement();
    void Update();
    // The small frame of a floating bar (null while docked).
    QWidget* FloatFrame() const { return floatFrame_.data(); }

private:
    QWidget* bar_;
    pf::HWND hwnd_;
    Presenter& presenter_;
    QPointer<QWidget> floatFrame_;
};

class ToolBarView : public QToolBar, public WndView {
    Q_OBJECT
public:
    ToolBarView(pf::Wnd* bar, QWidget* parent, Presenter& presenter);
    pf::Wnd* Window() const override;
    void WindowChanged(unsigned changes) override;
    void WindowInvalidated() override { Refresh(); }
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    // Pulls the buttons' state (rebuilding when the buttons changed) now.
    void Refresh();
    // The action of button `index` (null for a separator or a bad index).
    QAction* ActionAt(int index) const;
    QWidget* FloatFrame() const { return placement_.FloatFrame(); }

private:
    struct Shape {
        pf::UINT id, style;
        int image;
        pf::Wnd* control;
        bool operator==(const Shape&) const = default;
    };
    void Rebuild(const std::vector<Shape>& shape);
    void Clicked(int index);
    void ShowPrompt(pf::UINT id);

protected:
    void leaveEvent(QEvent* e) override;

private:

    pf::HWND hwnd_;
    Presenter& presenter_;
    BarPlacement placement_;
    std::vector<Shape> shape_;
    std::vector<QAction*> actions_;   // per button, null for a separator
};

class StatusBarView : public QStatusBar, public WndView {
    Q_OBJECT
public:
    StatusBarView(pf::Wnd* bar, QWidget* parent, Presenter& presenter);
    pf::Wnd* Window() const override;
    void WindowChanged(unsigned changes) override;
    void WindowInvalidated() override { Refresh(); }
    void WindowDestroyed() override { hwnd_ = pf::HWND(); }
    void Refresh();
    QLabel* Pane(int index) const;
    QWidget* FloatFrame() const { return placement_.FloatFrame(); }

private:
    pf::HWND hwnd_;
    BarPlacement placement_;
    std::vector<QLabel*> panes_;
};

// The bar widget for a tool bar or status bar of the model; null for other windows.
QWidget* MakeBarWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter);

}  // namespace kvqt
