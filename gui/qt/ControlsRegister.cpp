// The control widgets' entry in the presenter's registry (kept apart so that tests which
// make widgets directly do not need the presenter's registry).
#include "gui/qt/ControlsCommon.h"

namespace kvqt {

int RegisterControlWidgets() {
    return RegisterWidgetMaker([](pf::Wnd* wnd, QWidget* parent, Presenter&) { return MakeControlWidget(wnd, parent); });
}

}  // namespace kvqt
