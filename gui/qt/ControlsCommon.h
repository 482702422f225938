#pragma once
// What the control widgets share: the view base that follows one model control (told of state
// changed on any thread by the control's invalidation, never by a clock), fonts and colours
// from the model's values.
//
// Every widget here reads the model on the Qt thread (the controls' owner thread) and gives the
// user's input back through the control's own user paths (Click, PickItem, mouse messages...),
// so the parent gets the notifications it would get from a real user. Pushing the model's state
// into a widget blocks the widget's signals: a refresh never comes back as input.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "gui/qt/WidgetFactory.h"
#pragma GCC diagnostic pop
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/ui/Types.h"

namespace pf {
class Wnd;
}

namespace kvqt {

// The widget font for a model font: the pixel height the model's metrics use (the 9-point
// dialog font is 12 pixels, whose 6 x 12 base units made the template rectangles), so text
// keeps its proportions to the rectangles.
QFont QtFontFor(const pf::Font& font);

// A model colour; invalid for CLR_DEFAULT / CLR_NONE.
QColor QtColor(pf::COLORREF c);

// The widget for a model control, or null when the control is left to the painted fallback
// (custom windows, owner-drawn buttons, a header that stands alone) or is not a control.
// The widget also derives from WndView. Needs no presenter, so tests make widgets directly.
QWidget* MakeControlWidget(pf::Wnd* wnd, QWidget* parent);

// Registers MakeControlWidget with the presenter's registry. Called once at start-up.
int RegisterControlWidgets();

// A widget with this property set true hands its keys to the model itself (a list's or tree's
// own key path, a multi-line editor that Qt edits): the input router leaves them to it.
inline constexpr const char* kOwnKeysProperty = "kvOwnKeys";

// While one lives the presenter is putting the model's changes on screen: focus that Qt moves
// meanwhile (a sub-window it activates gives its first control the focus, as if by Tab) is
// Qt's own doing, not the user's, and stays out of the model.
class ApplyingModelScope {
public:
    ApplyingModelScope();
    ~ApplyingModelScope();
    ApplyingModelScope(const ApplyingModelScope&) = delete;
    ApplyingModelScope& operator=(const ApplyingModelScope&) = delete;
    static bool Active();
};

// The base of every control widget's view.
class ControlView : public WndView {
public:
    ControlView(pf::Wnd* wnd, QWidget* widget);
    ~ControlView() override;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    pf::Wnd* Window() const override;
    void WindowChanged(unsigned changes) override;
    void WindowInvalidated() override;
    void WindowDestroyed() override;

    // Pulls the model's state into the widget now (signals blocked).
    void Sync();
    // Syncs when the change counter or the text moved (the control was invalidated).
    void Poll();

    // Runs every view's Poll now (radio groups, buddies and tests).
    static void PollAll();

protected:
    virtual void Refresh(pf::Wnd* wnd) = 0;
    // Geometry, visibility, enabled state and font from the model.
    void ApplyCommon(pf::Wnd* wnd);
    // After the view showed the control's state: lets the model paint a dirty control, which
    // re-arms its notice of the next change.
    virtual void Shown(pf::Wnd* wnd);
    // Adjusts the font or rectangle so that the control's one-line text shows whole.
    void FitText(const std::string& text, QFont& f, QRect& r) const;
    // True while Sync runs: widget signals that still arrive are the program's, not the user's.
    bool syncing() const { return syncing_ != 0; }
    // The control's change count the view showed last.
    uint64_t shownChanges() const { return shownChanges_; }
    QWidget* widget() const { return widget_; }

private:
    QWidget* widget_;
    pf::HWND hwnd_;
    uint64_t shownChanges_ = ~uint64_t{0};
    std::string shownText_;
    // The last fit: the rectangle placed, the model's font, what of the text the fit reads, and
    // what they gave.
    struct Fit {
        QRect placed;
        pf::Font font;
        std::string text;
        QRect rect;
        QFont qfont;
    };
    std::optional<Fit> fit_;
    int syncing_ = 0;
};

}  // namespace kvqt
