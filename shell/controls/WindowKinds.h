#pragma once
// The window kinds' document templates and the functions that open windows by kind name.
//
// The 39 kinds are registered as templates in a fixed order. Each kind's document, view and
// frame classes are supplied by the code that builds the kind (SetWindowKindFactories);
// RegisterWindowKindTemplates then adds, in the fixed order, a template for every kind that
// has its factories and none yet. A kind without factories has no template, and OpenNewWindow
// returns 0 for it.
//
// Threading: the user-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/doc/DocTemplate.h"
#include "shell/controls/WindowRegistry.h"

// The factories of one kind. `floatingFrame` is the floating variant of the frame (used when
// floating windows are on); without it the MDI frame serves both.
struct WindowKindFactories {
    pf::DocFactory document;
    pf::FrameFactory mdiFrame;
    pf::FrameFactory floatingFrame;
    pf::ViewFactory view;
};

// The kinds in template registration order (the table's order).
const std::vector<WindowKind>& WindowKindTemplateOrder();

// Supplies (or replaces, before its template is registered) the factories of `kind`.
void SetWindowKindFactories(WindowKind kind, WindowKindFactories factories);
bool HasWindowKindFactories(WindowKind kind);
// Forgets every kind's factories and which templates were added (for tests).
void ClearWindowKindFactories();

// The seven-field document string of a kind: "\n<kind>\n<kind>\n<kind> Files (*<ext>)\n<ext>\n
// <kind>.Document\n<kind> Document".
std::string MakeWindowKindDocString(WindowKind kind);

// Adds to the document manager, in the table's order, a template for every kind that has
// factories and no template yet; with `floatingWindows` the floating frames are used. A kind
// whose document string the resources lack gets the one above. Returns how many it added.
int RegisterWindowKindTemplates(bool floatingWindows);

// The first template (in registration order) whose document name equals `kindName` exactly;
// null when none.
pf::DocTemplate* FindWindowKindTemplate(std::string_view kindName);

// Opens a new untitled document of the kind, visible: 1 when a template has that kind name,
// 0 otherwise. The limit is not looked at; the callers do that.
int OpenNewWindow(std::string_view kindName);
// The same; used by the main frame's window requests and the layout restore.
int OpenWindowOfKind(std::string_view kindName);
// Opens document file `path` with the kind's template, visible: 1 when the template was
// found, 0 otherwise.
int OpenWindowFile(std::string_view kindName, const std::string& path);
// The window commands: opens a window of `kind` only while its open count is below its limit;
// 1 when one was opened.
int OpenWindowWithinLimit(WindowKind kind);
