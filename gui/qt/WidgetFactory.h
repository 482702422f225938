#pragma once
// The seam between the presenter and the widgets that show the model's windows.
//
// The presenter asks the registered makers, newest first, for a widget for each window it
// learns about; a maker that does not know the window returns null and the next one is
// asked. When none answers, the presenter uses its painted widget (GetPicture() replayed on
// a QPainter), so a new kind of window needs no presenter code.
//
// All calls happen on the Qt thread, which is the windows' user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace pf {
class Wnd;
class InputInjector;
}

namespace kvqt {

// The presenter (Presenter.h) is an InputSink (below) and answers WidgetFor(wnd), the widget
// that shows a window (null when none), e.g. to parent a child's widget or map coordinates.
class Presenter;

// Implemented by every widget the presenter keeps for a window (next to QWidget; the
// presenter finds it with dynamic_cast). The default bodies do what the painted widget does
// not need overriding for.
class WndView {
public:
    virtual ~WndView() = default;
    // The window this widget shows; null after the window died (the widget goes soon).
    virtual pf::Wnd* Window() const = 0;
    // WndChange bits gathered since the last call, at most every 16 ms, on the Qt thread.
    // The presenter has already applied WCH_RECT/WCH_VISIBLE/WCH_ENABLED to the QWidget's
    // geometry, visibility and enabled state before calling (a view may refine them).
    virtual void WindowChanged(unsigned changes) {}
    // The window's update region grew (its picture or state is stale): refresh, coalesced.
    virtual void WindowInvalidated() {}
    // The window is being destroyed; drop every pointer to it now.
    virtual void WindowDestroyed() {}
};

// One maker: a widget for `wnd` under `parent`, or null to pass. The returned widget must also
// derive from WndView. The presenter owns it through Qt's parent chain.
using WidgetMaker = std::function<QWidget*(pf::Wnd* wnd, QWidget* parent, Presenter& presenter)>;

// Makers registered process-wide, usually once at start-up (controls register theirs through
// RegisterControlWidgets or similar). Returns an id for RemoveWidgetMaker (tests).
int RegisterWidgetMaker(WidgetMaker maker);
void RemoveWidgetMaker(int id);
// Tries the makers newest first; null when none answered.
QWidget* MakeRegisteredWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter);

// The generic painted widget (replays the window's picture, sends mouse and keys as the
// model's messages); a maker may return it for windows it wants painted, or subclass-free
// wrap it. Never null.
QWidget* MakePaintedWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter);

// True when `w` is placed by its parent's layout (a control inside a tool bar, a bar in its
// floating frame): the model's rectangle is then not applied to it.
bool PlacedByLayout(const QWidget* w);

// How a widget gives input back to the model. Everything goes through the model's queue
// (posted) so that a nested modal loop sees it in order; the model runs the message maps.
class InputSink {
public:
    virtual ~InputSink() = default;
    // A posted-mode injector for keys and mouse (points in the window's client coordinates).
    virtual pf::InputInjector& Input() = 0;
    // A message posted to the window (notifications such as WM_COMMAND with a control's
    // handle, or a control-specific message the control understands).
    virtual void Post(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
    // A message sent now (the widget needs the answer, e.g. a custom-draw query).
    virtual intptr_t Send(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace kvqt
