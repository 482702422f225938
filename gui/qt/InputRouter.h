#pragma once
// Input on the way from Qt to the model, for every window the model owns.
//
// Keys: the model's controls, dialogs and frames own the keyboard (Tab between a dialog's
// fields, Enter in a symbol edit, a frame's accelerators, an edit's caret and selection), so
// every key pressed or released in a widget that shows a model window goes to the model as its
// key messages, in order with everything else, and Qt does nothing more with it. Qt's own
// windows (message boxes, file dialogs, menus and drop-down lists) keep Qt's keyboard.
//
// Disabled windows: the model disables a window's owner while a modal box runs. Qt would
// disable every child window with it (the box included), so a disabled top-level is never
// disabled in Qt: its input is dropped here instead, while its owned windows stay usable.
//
// Owned windows: without a window manager nothing keeps an owned window above its owner, so
// whenever an owner is raised or activated its visible owned windows are raised after it.
#include <QObject>

class QWidget;

namespace pf {
class Wnd;
}

namespace kvqt {

class Presenter;

class InputRouter : public QObject {
public:
    explicit InputRouter(Presenter& presenter);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The model window whose keys `w` takes, or null when Qt keeps them (a Qt-only window,
    // a menu, a widget of no model window).
    static pf::Wnd* KeyWindowOf(QWidget* w);
    // The model top-level window shown by `w`'s window, or null.
    static pf::Wnd* TopLevelOf(QWidget* w);
    // Raises the visible windows `w` owns above it (and theirs above them).
    static void RaiseOwned(QWidget* w);

private:
    Presenter& presenter_;
    bool raising_ = false;
};

}  // namespace kvqt
