#pragma once
// What a modal window does to its owner, shared by the message boxes and Dialog::DoModal (and so
// by property sheets and whatever a presenter's host shows for them). The owner's top-level
// window takes no input while the modal window is up; the window that had the focus is kept and
// gets it back when the modal window ends: the owner is enabled again, then activated, then the
// focus restored, if that window still exists, is visible and enabled and is inside the owner.
// A trader who answers a confirmation with Enter types on into the field he was in.
// User-interface thread only.
#include "platform/ui/Types.h"

namespace pf {

class Wnd;

class ModalOwner {
public:
    // `owner`: any window of the owner's tree (null: none); its top-level window is disabled.
    explicit ModalOwner(Wnd* owner);
    ~ModalOwner();
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;

    // Enables the owner again (a dialog does it before its window goes, so that the owner is
    // the window activated after it). Once; the destructor calls it if nobody did.
    void Enable();
    // Enable, then activate the owner (unless the program activated another window meanwhile)
    // and give the kept focus back. Once; the destructor calls it if nobody did.
    void Restore();

private:
    HWND top_;
    HWND focus_;
    bool disabled_ = false;
    bool enabled_ = false;
    bool restored_ = false;
};

}  // namespace pf
