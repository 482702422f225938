#include "platform/ui/dlg/ModalOwner.h"

#include "platform/ui/Wnd.h"

namespace pf {

ModalOwner::ModalOwner(Wnd* owner) {
    Wnd* top = owner != nullptr ? (owner->IsTopLevel() ? owner : owner->GetTopLevelParent()) : nullptr;
    top_ = top != nullptr ? top->GetSafeHwnd() : HWND();
    // Kept before the owner is disabled: a disabled window loses the focus.
    if (Wnd* f = Wnd::GetFocus()) focus_ = f->GetSafeHwnd();
    disabled_ = top != nullptr && top->IsWindowEnabled();
    if (disabled_) top->EnableWindow(false);
}

ModalOwner::~ModalOwner() { Restore(); }

void ModalOwner::Enable() {
    if (enabled_) return;
    enabled_ = true;
    if (disabled_)
        if (Wnd* t = Wnd::FromHandle(top_)) t->EnableWindow(true);
}

void ModalOwner::Restore() {
    Enable();
    if (restored_) return;
    restored_ = true;
    Wnd* top = Wnd::FromHandle(top_);
    if (top == nullptr || !top->IsWindowEnabled() || !top->IsWindowVisible()) return;
    // A window the program brought up meanwhile keeps the keyboard.
    if (Wnd* active = Wnd::GetActiveWindow(); active != nullptr && active != top) return;
    top->SetActiveWindow();
    if (Wnd::GetActiveWindow() != top) return;
    Wnd* f = Wnd::FromHandle(focus_);
    if (f == nullptr || f == Wnd::GetFocus() || (f != top && !top->IsChild(f))) return;
    if (!f->IsWindowVisible()) return;
    // A field inside a disabled group takes no focus either.
    for (Wnd* w = f; w != nullptr && w != top; w = w->GetParent())
        if (!w->IsWindowEnabled()) return;
    f->SetFocus();
}

}  // namespace pf
