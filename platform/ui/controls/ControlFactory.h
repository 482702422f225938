#pragma once
// Making controls from dialog and form templates. Dialogs and form views walk their
// template's controls and call CreateControlFromTemplate for each; the control gets the
// template's id, text and style (plus WS_CHILD) at the rectangle already mapped to pixels.
// Custom controls are looked up by the template's class name among the registered classes.
//
// Threading: create on the parent's user-interface thread. The class registry may be used
// from any thread (registration is meant for start-up).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Types.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"

namespace pf {

// Makes an uncreated window object of a custom class; CreateControlFromTemplate then creates
// it (Wnd::Create) with the template's id, text, style and rectangle.
using ControlClassFactory = std::function<std::unique_ptr<Wnd>()>;

// Registers (or replaces) a custom control class by name; names match without regard to case.
void RegisterControlClass(std::string_view className, ControlClassFactory factory);
bool UnregisterControlClass(std::string_view className);
bool IsControlClassRegistered(std::string_view className);

// The control the template describes, created as a child of `parent` at `pixelRect` (the
// parent's client coordinates). Null when the class of a custom control is not registered or
// the creation is refused. The caller owns the result (a dialog keeps it alive as long as it
// lives); destroying the object destroys the window.
std::unique_ptr<Wnd> CreateControlFromTemplate(const ControlTemplate& item, Wnd* parent,
                                               const RECT& pixelRect);

// The object a template kind is made as, before creation (for code that subclasses a
// template's control with its own class and wants the default otherwise).
std::unique_ptr<Wnd> MakeControlObject(const ControlTemplate& item);

}  // namespace pf
